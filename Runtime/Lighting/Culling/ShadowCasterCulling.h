#pragma once

#include <cstdint>

#include "Runtime/Camera/Culling/CullingParameters.h"
#include "Runtime/Camera/Culling/ShadowedLightCulling.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Foundation/Jobs/JobQueue.h"
#include "Runtime/Lighting/Culling/CascadeCasterLanes.h"

class Camera;
class SharedLightData;

// Shadow casters need not be visible: for every shadowed light the scene's
// five node lists are culled against planes that bound the volume between the
// camera's shadow-distance frustum and the light, by jobs of at least this
// many nodes per block.
constexpr int kMinimumNodesPerShadowCasterBlock = 4096;

// What the shadow-caster culling of a camera reads besides the lights.
struct ShadowCasterCullingInput
{
    const CullingSourceArrays* sources = nullptr;
    uint32_t cameraCullingMask = 0xFFFFFFFFu;
    bool shadowsRequested = true;
    // Casters baked into lightmaps cast no realtime shadow of a baked light.
    bool excludeLightmappedShadowCasters = false;
    SceneCullingBlockCallback blockCallback = nullptr;
    void* blockCallbackUserData = nullptr;
    // The cull's occlusion context when it uses occlusion culling (null:
    // none); the main shadowed lights then cull through occlusion queries.
    void* occlusionContext = nullptr;
};

// Fills the camera's record: eye, view direction, matrices (a projection
// that does not come from the eye is rebuilt as a regular one for culling),
// the shadow-distance planes, the cull sphere of stable fit, the layer
// distances, the scene lists and the replacement shader.
void PrepareShadowCullData(const Camera& camera, const Vector3f& eyePosition,
                           const ShaderReplaceData& replacement, const CullingSourceArrays* sceneNodeData,
                           ShadowCullData& data);

// 0.4 for an orthographic camera; else 0.4 x (1 - fieldOfView / 180) within
// [0, 0.4].
float GetCascadeSphereShift(const Camera& camera);
// Stable fit ("shadowProjection" 1): the sphere the casters must touch, moved
// forward by the sphere shift. False, inputs unchanged, for close fit.
bool ComputeStableFitCullSphere(const Camera& camera, Vector3f& center, float& distance);

// The light's culling planes, at most kMaxCullingPlanes: the frame planes
// that face the light (those not skipped) and the silhouette planes through
// the frame's edges and the light. Plane order: left, right, bottom, top,
// near, far; light type 1 takes a direction, the others a position.
int BuildShadowCasterCullPlanes(bool orthographic, const Plane framePlanes[6], const Matrix4x4f& clipToWorld,
                                const Vector3f& eye, int lightType, const Vector3f& lightDirectionOrPosition,
                                Plane outPlanes[kMaxCullingPlanes], const bool skipPlanes[6], float nearScale,
                                float farScale);
// The plane through the frame edge between planes a and b (c gives the
// edge's direction), containing the light or, for a directional light, its
// direction; false when the light runs parallel to the edge.
bool BuildEdgePlane(bool orthographic, const Plane framePlanes[6], const Matrix4x4f& clipToWorld,
                    const Vector3f& eye, int a, int b, int c, float nearScale, float farScale, int lightType,
                    const Vector3f& lightDirectionOrPosition, Plane& outPlane);
// Copies the light's view of the camera record into the light's culling and
// returns its plane count.
int SetupLightCullPlanes(const SharedLightData& light, const ShadowCullData& cameraData,
                         ShadowedLightCulling& lightCulling);

// Schedules the caster culling of lights [0, count) (each light's jobs end
// in its fence). Nothing when count is 0 or shadows are not requested; a
// light whose lists are all empty schedules no job. Main thread.
void CullShadowCastersForLights(int count, const ShadowCasterCullingInput& input,
                                const ShadowCullData& cameraData, ShadowedLightCulling* lights);
// The same for the lights [first, end) found after the first pass.
void CullShadowCastersForExtraLights(int first, int end, const ShadowCasterCullingInput& input,
                                     const ShadowCullData& cameraData, ShadowedLightCulling* lights);

// One cascade of a directional light's shadow map as its set-up fitted it.
struct ShadowCascadeRecord
{
    bool used = false;
    float nearDistance = 0.0f;
    float farDistance = 0.0f;
    Vector3f splitSphereCenter{0.0f, 0.0f, 0.0f};
    float splitSphereRadius = 0.0f;
};

// One caster of a directional light: its bounds and the cascades it is
// drawn into (bit k for cascade k).
struct ShadowCasterCascadeRecord
{
    AABB worldAABB;
    uint32_t cascadeMask = 1;
};

// Whether CullCascadeCasters changes any mask for this many cascades: more
// than one, or one under stable fit.
bool CascadeCasterCullingRuns(int cascadeCount);

// Gives every caster the mask of the cascades it can reach. lightAxes: the
// light's right, up and forward axes; lightDirection the direction its light
// travels (the forward axis).
void CullCascadeCasters(ShadowCasterCascadeRecord* casters, int casterCount,
                        const ShadowCascadeRecord* cascades, int cascadeCount, const Vector3f lightAxes[3],
                        const Vector3f& lightDirection, const ShadowCullData& cameraData);

// The same culling made ready once (the cascades' planes, already in lanes,
// and their split spheres in light space) for casters handed over in batches
// of any size: a caster's mask does not depend on its batch. About 16 KB:
// one a set-up, on the stack; only PrepareCascadeCasterCulling fills it.
struct CascadeCasterCuller
{
    static constexpr int kMaxCascades = kCascadeLaneMaxCascades;
    static constexpr size_t kFourPlaneBytes = 7 * 16;

    int cascadeCount;
    bool stableFit;
    bool wide;
    bool four;
    ShadowCascadeRecord cascades[kMaxCascades];
    Vector3f axes[2];
    float centers[kMaxCascades][2];
    Plane planes[kMaxCascades][kMaxCullingPlanes];
    int planeCounts[kMaxCascades];
    CascadeLaneInput laneInput;
    CascadeLanePlanes widePlanes;
    // The planes in four lanes, for the casters the eight-wide test leaves.
    alignas(16) unsigned char fourPlanes[kMaxCascades * kMaxCullingPlanes * kFourPlaneBytes];
};

// Makes `out` ready for CullCascadeCasterBatch; false when the culling
// changes no mask (no cascade, or one without stable fit), `out` unused then.
bool PrepareCascadeCasterCulling(const ShadowCascadeRecord* cascades, int cascadeCount,
                                 const Vector3f lightAxes[3], const Vector3f& lightDirection,
                                 const ShadowCullData& cameraData, CascadeCasterCuller& out);
// Gives each of the casters the mask of the cascades it can reach.
void CullCascadeCasterBatch(const CascadeCasterCuller& culler, ShadowCasterCascadeRecord* casters,
                            int casterCount);
// The same for the first casterCount (at most kCascadeLaneBatch) casters of
// `lanes`, whose masks it sets.
void CullCascadeCasterLanes(const CascadeCasterCuller& culler, CascadeCasterLanes& lanes, int casterCount);
