#pragma once

#include <cstdint>

#include "Runtime/Foundation/Geometry/Intersection.h"
#include "Runtime/Foundation/Geometry/Plane.h"
#include "Runtime/Foundation/Math/Matrix4x4f.h"
#include "Runtime/Foundation/Math/Vector3f.h"
#include "Runtime/Foundation/Math/Vector4f.h"

constexpr int kMaxCullingPlanes = 10;
constexpr int kMaxCullingPlaneBlocks = (kMaxCullingPlanes + 3) / 4;
constexpr int kCullingLayerCount = 32;

// Layer cull modes.
enum LayerCullMode : int32_t
{
    kLayerCullNone = 0,
    kLayerCullPlanar = 1,
    kLayerCullSpherical = 2,
};

// One entry of the LOD table: the active LOD mask byte of each LOD group.
struct LODDataEntry
{
    const uint8_t* activeLODMasks = nullptr;
    // One fade per LOD group, beside its mask.
    const float* lodFades = nullptr;
};

// What the node tests read of one camera's cull. SetCullingPlanes keeps the
// planes and their four-wide packs in step.
struct SceneCullingParameters
{
    Plane cullingPlanes[kMaxCullingPlanes];
    int32_t cullingPlaneCount = 0;
    PlaneBlockSoA planePacks[kMaxCullingPlaneBlocks];
    // Lanes in planePacks: the plane count rounded up to a multiple of 4.
    int32_t planePackLanes = 0;
    uint32_t cullingMask = 0xFFFFFFFFu;
    float layerCullDistances[kCullingLayerCount] = {};
    int32_t layerCullMode = kLayerCullNone;
    Vector3f cameraPosition{0.0f, 0.0f, 0.0f};
    // The far plane's normal (the distance is the layer's, per test).
    Plane layerFarCullPlane;
    const LODDataEntry* lodDataArray = nullptr;
    int32_t renderingPath = 1;
    bool cullLights = true;

    void SetCullingPlanes(const Plane* planes, int count);
};

// The shadow culling record of one camera.
struct ShadowCullData
{
    Vector3f cameraPosition{0.0f, 0.0f, 0.0f};
    float layerShadowCullDistances[kCullingLayerCount] = {};
    bool useSphericalShadowCulling = false;
    Plane planarLayerCullPlane;
    float planarBaseDistance = 0.0f;
    Vector3f shadowCullCenter{0.0f, 0.0f, 0.0f};
    float shadowCullRadius = 0.0f;
    float shadowCullSquareRadius = 0.0f;
    bool useShadowCullSphere = false;
};

// The pre-test input of one light's shadow-caster culling.
struct ShadowCasterCullingParams
{
    const ShadowCullData* shadowCullData = nullptr;
    bool skipLightmappedCasters = false;
    uint32_t casterCullingMask = 0xFFFFFFFFu;
    // Point lights: position and range.
    Vector4f lightSphere;
    // Spot lights.
    Matrix4x4f lightProjection;
    Matrix4x4f worldToLight;
    Plane spotPlanes[6];
};

// The six normalised frustum planes of a clip matrix (left, right, bottom,
// top, near, far), inside facing.
void ExtractProjectionPlanes(const Matrix4x4f& clip, Plane planes[6]);
