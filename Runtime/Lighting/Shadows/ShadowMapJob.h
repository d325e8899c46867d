#pragma once

#include <cstdint>

#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/DrawItem.h"
#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Foundation/Geometry/AABB.h"
#include "Runtime/Foundation/Jobs/JobQueue.h"
#include "Runtime/Foundation/Math/Matrix4x4f.h"
#include "Runtime/Gfx/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Lighting/Culling/ShadowCasterCulling.h"
#include "Runtime/Lighting/ShadowMaps.h"
#include "Runtime/Lighting/Shadows/ShadowMapPlanning.h"
#include "Runtime/Gfx/PropertySheet/ShaderPropertySheet.h"

class RenderTexture;
class Shader;
class SharedMaterialData;
struct ShadowedLightCulling;

// One material of a caster that has a shadow-caster pass.
struct ShadowCasterPart
{
    int32_t subsetIndex = 0;
    int32_t subShaderIndex = 0;
    Shader* shader = nullptr;
    SharedMaterialData* material = nullptr;
};

// One caster of the light (a node of the job's queue): its parts
// [partsBegin, partsEnd), LOD fade, and the cascades it is drawn into.
struct ShadowCasterNodeRecord
{
    int32_t nodeIndex = 0;
    int32_t partsBegin = 0;
    int32_t partsEnd = 0;
    float lodFade = 0.0f;
    uint32_t cascadeMask = 1;
};

// What the set-up job copies out of the light's shared data.
struct ShadowLightSnapshot
{
    int32_t type = 0;
    float range = 0.0f;
    int32_t shadowType = 0;
    float bias = 0.0f;
    float normalBias = 0.0f;
    Vector3f position{0.0f, 0.0f, 0.0f};
    Vector3f forward{0.0f, 0.0f, 1.0f};
};

// One cascade of a directional light's map as the set-up fitted it.
struct ShadowCascadeSetup
{
    bool zeroMatrix = false;
    Matrix4x4f view;
    Matrix4x4f projection;
    Matrix4x4f shadowMatrix;
    Vector3f sphereCenter{0.0f, 0.0f, 0.0f};
    float sphereRadius = 0.0f;
    float texelWidth = 0.0f;
    float texelHeight = 0.0f;
    float nearDistance = 0.0f;
    float farDistance = 0.0f;
    bool used = false;
};

// The shadow map of one light for one camera: planned on the main thread,
// filled by its set-up job, drawn on the device thread. One allocation under
// kMemTempJobAlloc with fixed arrays for cascades and faces; the render loops
// release it after the camera (ReleaseShadowMapJob).
class ShadowMapJobHeader : public GfxDeviceAsyncCommand::Arg
{
public:
    ShadowMapJobHeader() = default;
    // Waits for the set-up job and drops the nodes' references.
    ~ShadowMapJobHeader() override;

    const CullResults* cullResults = nullptr;
    const CulledLight* activeLight = nullptr;
    ShadowCullData cullData;
    // The bounds of the light's casters that the render loop passed.
    MinMaxAABB casterBounds;
    int32_t width = 0;
    int32_t height = 0;
    bool cube = false;
    int32_t resolutionShift = 0;
    int32_t format = 0;
    // Directional lights: the casters in the camera's shadow-distance frustum.
    MinMaxAABB visibleCasterBox;
    dynamic_array<ShadowCasterNodeRecord> casters{kMemTempJobAlloc};
    ShadowLightSnapshot light;
    dynamic_array<ShadowCasterPart> parts{kMemTempJobAlloc};
    RenderNodeQueue nodes{kMemTempJobAlloc};
    Matrix4x4f worldToShadow[kMaxShadowCascades];
    RenderTexture* shadowMap = nullptr;
    ShaderPassContext passContext;
    JobWaitHandle setupFence;
    ShadowCascadeSetup cascades[kMaxShadowCascades];
    ShadowCascadeSplits splits;
    Vector4f splitSpheres[kMaxShadowCascades];
    int32_t columns = 1;
    int32_t rows = 1;
    int32_t cascadeWidth = 0;
    int32_t cascadeHeight = 0;
    int32_t nextCascade = 0;
    Matrix4x4f faceViews[6];
    Vector3f faceDirections[6];
    Matrix4x4f faceProjection;
    Matrix4x4f spotView;
    Matrix4x4f spotProjection;
};

// Plans the light's shadow map and schedules its set-up job; null (nothing
// scheduled) for empty caster bounds, a light without visible casters, a
// point light the device cannot shadow, or a map that cannot shrink into the
// memory budget. Main thread.
ShadowMapJobHeader* PrepareShadowMap(const CullResults& cullResults, const CulledLight& activeLight,
                                     const MinMaxAABB& casterBounds);

// The job function of the set-up (scheduled by PrepareShadowMap).
void ShadowMapSetupJob(void* header);
// The set-up itself: the light snapshot, the caster parts, the light's
// matrices. cullCascades false leaves every caster of a directional light in
// cascade 0 only (the benchmark's baseline); the job always culls.
void RunShadowMapSetup(ShadowMapJobHeader& header, bool cullCascades);

// The directional part of the set-up: fits every cascade to the camera's
// slice and the casters, culls the casters per cascade and packs the atlas
// matrices. The header's casters, nodes, splits and layout must be set.
// cullCascades false leaves every caster in cascade 0 only (the benchmark's
// baseline); the set-up job always culls.
void SetupDirectionalShadowCascades(ShadowMapJobHeader& header, const SharedLightData& lightData,
                                    bool cullCascades = true);

// Calls the per-renderer-kind hooks of the global callbacks with the light's
// visible casters of that kind.
void InvokeShadowCasterHooks(const ShadowedLightCulling& lightCulling, const ShadowCullData& cullData);

// The same over an explicit shadow culling record of the camera.
ShadowMapJobHeader* PrepareShadowMapWithCullData(const ShadowCullData& cullData,
                                                 const CulledLight& activeLight,
                                                 const MinMaxAABB& casterBounds);

// The bounds of the light's visible casters (empty without any); waits for
// the light's caster culling.
MinMaxAABB ComputeShadowCasterBounds(const CulledLight& activeLight);
// Whether the light's caster culling found any caster (the record's own
// flag, else its culled lists); waits for that culling.
bool LightHasVisibleShadowCasters(const CulledLight& activeLight);
