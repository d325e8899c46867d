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

class Camera;
class Shader;
struct CullingSourceArrays;

// The shadow culling record of one camera (PrepareShadowCullData fills it;
// each shadowed light gets a copy).
struct ShadowCullData
{
    const Camera* camera = nullptr;
    // Inverse of cullingWorldToClip.
    Matrix4x4f clipToWorld;
    // The camera's world-to-clip, or a regular perspective rebuilt from its
    // field of view when its projection does not come from the eye.
    Matrix4x4f cullingWorldToClip;
    Matrix4x4f cameraWorldToClip;
    // The eye position.
    Vector3f cameraPosition{0.0f, 0.0f, 0.0f};
    Vector3f viewDirection{0.0f, 0.0f, 0.0f};
    float pixelWidth = 0.0f;
    float pixelHeight = 0.0f;
    // The camera's layer cull distances (0: none) and whether they are
    // spherical; planar ones are measured along planarLayerCullPlane's normal
    // from planarBaseDistance.
    float layerShadowCullDistances[kCullingLayerCount] = {};
    bool useSphericalShadowCulling = false;
    Plane planarLayerCullPlane;
    float planarBaseDistance = 0.0f;
    // The far plane's offset of the camera's plane set-up.
    float farPlaneOffset = 0.0f;
    // The shadow-distance frustum (left, right, bottom, top, near, far), and
    // the copy that per-cascade culling edits.
    Plane cameraCullPlanes[6];
    float farPlaneDistance = 0.0f;
    Plane shadowCullPlanes[6];
    Vector3f shadowCullCenter{0.0f, 0.0f, 0.0f};
    float shadowCullRadius = 0.0f;
    float shadowCullSquareRadius = 0.0f;
    bool useShadowCullSphere = false;
    float shadowDistance = 0.0f;
    float cameraNear = 0.0f;
    float cameraFar = 0.0f;
    float shadowDistanceOverFar = 0.0f;
    // The scene's five node lists, and the replacement shader and tag of the
    // cull (null and -1: none).
    const CullingSourceArrays* sceneNodeData = nullptr;
    Shader* replacementShader = nullptr;
    int32_t replacementTagID = -1;
    // The camera's LOD data, which the nodes' LOD fades are read from (null:
    // no LOD groups).
    const LODDataEntry* lodDataArray = nullptr;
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
// top, near, far), inside facing: the culling code's name for
// ExtractFrustumPlanes.
void ExtractProjectionPlanes(const Matrix4x4f& clip, Plane planes[6]);
