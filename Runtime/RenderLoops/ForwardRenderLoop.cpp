/*
 * Draws a queue of objects with forward lighting. DoForwardRenderLoop walks the queue once to
 * choose sub-shaders, build light blocks, gather shadow receivers and list the usable passes, then
 * sorts the passes and hands them to RenderForwardPasses. That function renders shadow maps first,
 * as they take over the render target, then draws the passes in order and batches neighbours of
 * equal state. Light blocks lie in one byte array and are found through one offset per queue
 * position. Shadow records belong to a single run, which gives back their jobs and the textures it
 * owns at its end.
 */
#include "Runtime/RenderLoops/ForwardRenderLoop.h"

#include <cstring>
#include <limits>
#include <map>

#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraRenderRegistry.h"
#include "Runtime/Camera/CameraShadowMapCache.h"
#include "Runtime/Camera/RenderBufferManager.h"
#include "Runtime/Camera/CommandBuffers/CommandBufferList.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/Culling/NodeCulling.h"
#include "Runtime/RenderLoops/CameraRenderEvent.h"
#include "Runtime/Camera/DrawBatcher.h"
#include "Runtime/RenderLoops/DrawState.h"
#include "Runtime/RenderLoops/RenderLoop.h"
#include "Runtime/RenderLoops/RenderObjectSorting.h"
#include "Runtime/Lighting/Light/RenderNodeHelpers.h"
#include "Runtime/Foundation/Jobs/JobSystem.h"
#include "Runtime/Gfx/GfxDevice/GfxDevice.h"
#include "Runtime/Gfx/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Gfx/GraphicsCaps/GraphicsCaps.h"
#include "Runtime/RenderLoops/PrePassRenderLoop.h"
#include "Runtime/Lighting/Light/ForwardLights.h"
#include "Runtime/Lighting/Light/LightmapSettings.h"
#include "Runtime/Lighting/Light/RenderSettings.h"
#include "Runtime/Lighting/ShadowMaps.h"
#include "Runtime/Lighting/Shadows/ScreenSpaceShadows.h"
#include "Runtime/Lighting/Shadows/ShadowMapJob.h"
#include "Runtime/Lighting/Shadows/ShadowShaderState.h"
#include "Runtime/Player/Settings/ScreenManager.h"
#include "Runtime/Player/Settings/QualitySettings.h"
#include "Runtime/Shaders/Material/Material.h"
#include "Runtime/Gfx/Properties/FastPropertyName.h"
#include "Runtime/Shaders/Runtime/RuntimeShader.h"
#include "Runtime/Shaders/Runtime/ShaderPass.h"
#include "Runtime/Shaders/Runtime/SubShader.h"
#include "Runtime/Shaders/Shader/Shader.h"
#include "Runtime/Textures/RenderTexture/RenderTexture.h"

// Decides whether a pass draws for an object. Both walks in AppendForwardPasses call it with the
// same arguments, so the count of usable passes and the passes listed agree.
bool IsForwardPassUsable(uint32_t qualityOptions, uint32_t passRequiredOptions, int lightMode,
                         bool lightmapped, bool rgbmCapable, bool vertexLit, bool hasAdditionalLights)
{
    // All required bits must be on in the quality options: required 1 against quality 0 gives 0,
    // which is not 1, so the pass is refused. A requirement of 0 is met by any quality.
    if ((passRequiredOptions & qualityOptions) != passRequiredOptions)
        return false;
    if (vertexLit)
    {
        // The three vertex modes exclude each other. Without a lightmap kPassVertex fits; with
        // one, rgbmCapable picks between the other two. A shader that carries all three is thus
        // lit by one of them and not drawn three times over.
        switch (lightMode)
        {
        case Tintforge::kPassAlways:
            return true;
        case Tintforge::kPassVertex:
            return !lightmapped;
        case Tintforge::kPassVertexLM:
            return lightmapped && !rgbmCapable;
        case Tintforge::kPassVertexLMRGBM:
            return lightmapped && rgbmCapable;
        default:
            return false;
        }
    }
    switch (lightMode)
    {
    case Tintforge::kPassAlways:
    case Tintforge::kPassForwardBase:
        return true;
    case Tintforge::kPassForwardAdd:
        // The additive pass loops over the object's pixel lights, so with none there is nothing
        // for it to draw.
        return hasAdditionalLights;
    default:
        return false;
    }
}

namespace
{
// A light whose shadows fall on objects of this run, with the bounds of the
// objects that receive them.
struct ForwardShadowLightRecord
{
    // Null marks a record that is not in use, which the main record is until a shadow-casting
    // light is met.
    const CulledLight* light = nullptr;
    // First the shadow map, later perhaps the screen-space texture collected from it. While it is
    // null, receivers of this light draw unshadowed.
    RenderTexture* shadowTexture = nullptr;
    Matrix4x4f worldToShadow;
    // Minimum x, y, z, then maximum x, y, z. Starting inside out means the first box added becomes
    // the bounds as it is: the smaller of infinity and 3 is 3.
    float receiverBounds[6] = {
        std::numeric_limits<float>::infinity(),  std::numeric_limits<float>::infinity(),
        std::numeric_limits<float>::infinity(),  -std::numeric_limits<float>::infinity(),
        -std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity()};
    // The map an earlier stage of the camera's render kept for the light.
    bool hasPrecomputedData = false;
    // Set when no kept map was found. It is held until the end of the run, because the collect
    // step reads its cascade matrices and splits.
    ShadowMapJobHeader* job = nullptr;
    // True when this run has to return the texture to the buffer manager. It stays false for a map
    // taken from the cache or stored there.
    bool releaseTexture = false;
    // The texture is the light's screen-space shadow texture.
    bool screenSpace = false;
};

// Built-in values of the forward shadow receivers.
constexpr BuiltinShaderVectorParam kShadowVecLightPositionRangeSlot =
    static_cast<BuiltinShaderVectorParam>(42);
constexpr BuiltinShaderVectorParam kShadowVecLightmapFade = static_cast<BuiltinShaderVectorParam>(44);
// First of four slots in a row, 45 to 48, which take one sampling offset each.
constexpr BuiltinShaderVectorParam kShadowVecShadowOffsets0 = static_cast<BuiltinShaderVectorParam>(45);
constexpr BuiltinShaderVectorParam kShadowVecLightShadowData = static_cast<BuiltinShaderVectorParam>(49);
constexpr BuiltinShaderVectorParam kShadowVecFadeCenterAndType = static_cast<BuiltinShaderVectorParam>(59);
constexpr BuiltinShaderMatrixParam kShadowMatWorldToShadow = static_cast<BuiltinShaderMatrixParam>(5);

// The camera's shadow fade of one run.
struct ForwardShadowFade
{
    // RenderForwardShadows fills this before the first map is drawn; every receiver of the run
    // then reads the same values.
    float shadowDistance = 0.0f;
    float cullDistance = 0.0f;
    float cameraFar = 0.0f;
};

// Two object light lists that name the same lights in the same order with
// the same scores (the fades of a block come from its scores).
bool SameObjectLightList(const LightImportance* a, int aCount, const LightImportance* b, int bCount)
{
    if (aCount != bCount)
        return false;
    // The scores are compared by their bits, which is stricter than ==: 0.0 and -0.0 count as
    // different. A needless mismatch costs one more block build and no wrong lighting.
    for (int i = 0; i < aCount; ++i)
        if (a[i].index != b[i].index || std::memcmp(&a[i].importance, &b[i].importance, sizeof(float)) != 0)
            return false;
    return true;
}

void GrowBounds(float bounds[6], const AABB& box)
{
    const Vector3f& c = box.GetCenter();
    const Vector3f& e = box.GetExtent();
    // The box is stored as centre and half size: centre 5 with extent 2 covers 3 to 7.
    const float lo[3] = {c.x - e.x, c.y - e.y, c.z - e.z};
    const float hi[3] = {c.x + e.x, c.y + e.y, c.z + e.z};
    for (int i = 0; i < 3; ++i)
    {
        bounds[i] = lo[i] < bounds[i] ? lo[i] : bounds[i];
        bounds[3 + i] = hi[i] > bounds[3 + i] ? hi[i] : bounds[3 + i];
    }
}

bool LightCastsShadows(const CulledLight* light)
{
    // Also serves as the null guard for its callers: after a true result they use light->lightData
    // without testing it again.
    return light != nullptr && light->lightData != nullptr && light->lightData->m_Shadows.m_Type != 0;
}

// Adds an object's box to the record of its light and opens a record on the light's first
// receiver. The light must have light data, which LightCastsShadows has checked by then.
void AddShadowReceiverBounds(const AABB& bounds, const CulledLight& light,
                             dynamic_array<ForwardShadowLightRecord>& records,
                             const Matrix4x4f& worldToCamera, float shadowDistance)
{
    // Records are matched by the light's address, so a light seen from many objects keeps one
    // record and one shadow map.
    for (ForwardShadowLightRecord& record : records)
        if (record.light == &light)
        {
            GrowBounds(record.receiverBounds, bounds);
            return;
        }
    // Directional lights have no place in the scene to measure from, so the distance test leaves
    // them out.
    if (light.lightData->m_Type != kLightDirectional)
    {
        const Vector3f& p = light.lightData->m_WorldPosition;
        // The third row of the view matrix gives view-space z, which is negative in front of the
        // camera; the minus sign turns it into a depth.
        const float viewDepth = -(worldToCamera.Get(2, 0) * p.x + worldToCamera.Get(2, 1) * p.y +
                                  worldToCamera.Get(2, 2) * p.z + worldToCamera.Get(2, 3));
        // Compares the near edge of the light's range with the shadow distance. A light at depth
        // 60 with range 10 begins at 50: a shadow distance of 40 drops it, 55 keeps it.
        if (viewDepth - light.lightData->m_Range > shadowDistance)
            return;
    }
    // Growing the array may move its elements, so this reference is not kept beyond the call.
    ForwardShadowLightRecord& record = records.emplace_back();
    record.light = &light;
    GrowBounds(record.receiverBounds, bounds);
}

// A light's map comes from what an earlier stage of the camera's render kept
// for it, else from a shadow job over the receivers' bounds (the job fits the
// map to the bounds of the light's visible casters).
void PrepareShadowLightRecord(ForwardShadowLightRecord& record, const CameraShadowMapCache* cache)
{
    record.hasPrecomputedData = false;
    record.job = nullptr;
    const SharedLightData& data = *record.light->lightData;
    // Looked up by the instance ID of the light's owner, not by the address of the culled light.
    const CachedShadowMap* cached =
        cache != nullptr ? CameraShadowMapCache::Find(*cache, data.m_OwnerInstanceID) : nullptr;
    if (cached != nullptr && cached->shadowMap != nullptr)
    {
        record.hasPrecomputedData = true;
        record.shadowTexture = cached->shadowMap;
        // A record has room for one matrix, so the first of the kept ones is used.
        record.worldToShadow = cached->worldToShadow[0];
        return;
    }
    // The margin gives flat receivers a volume. A ground plane from height 0 to 0 becomes -0.01 to
    // 0.01, where bounds of no thickness would degenerate.
    for (int i = 0; i < 3; ++i)
    {
        record.receiverBounds[i] -= 0.01f;
        record.receiverBounds[3 + i] += 0.01f;
    }
    const float* b = record.receiverBounds;
    MinMaxAABB receivers(Vector3f(b[0], b[1], b[2]), Vector3f(b[3], b[4], b[5]));
    // The result may be null; the callers treat that as a light with no shadow to draw.
    record.job = PrepareShadowMapJob(*record.light, AABB(receivers));
}

void PrepareForwardShadowLights(ForwardShadowLightRecord& main,
                                dynamic_array<ForwardShadowLightRecord>& additional,
                                const CameraShadowMapCache* cache)
{
    if (main.light != nullptr)
    {
        PrepareShadowLightRecord(main, cache);
        // With neither map nor job the record is switched off by clearing its light, and
        // FindShadowRecord no longer finds it.
        if (!main.hasPrecomputedData && main.job == nullptr)
            main.light = nullptr;
    }
    // Additional records without map or job stay in the list. RenderForwardShadows passes over
    // them, and their null texture makes ApplyReceiverShadows return false.
    for (ForwardShadowLightRecord& record : additional)
        PrepareShadowLightRecord(record, cache);
}

bool IsStereoScreen()
{
    const ScreenManager* screen = GetScreenManagerPtr();
    return screen != nullptr && screen->IsStereoRendering();
}

int EffectiveShadowType(const SharedLightData& light)
{
    // A quality level with shadows set to 1 lowers every casting light to type 1: a light of type
    // 2 comes out as 1, while type 0 stays 0.
    const QualitySetting* quality = GetCurrentShadowQuality();
    return quality != nullptr && quality->shadows == 1 && light.m_Shadows.m_Type != 0
               ? 1
               : light.m_Shadows.m_Type;
}

// What a receiver of the light samples: its map or screen-space texture,
// world-to-shadow matrix, fade and texel offsets.
void SetForwardShadowProperties(const SharedLightData& light, RenderTexture* texture,
                                const Matrix4x4f& worldToShadow, const ForwardShadowFade& fade,
                                ShaderPassContext& context)
{
    static const int32_t shadowMapTextureID = FastPropertyName::LookupOrRegister("_ShadowMapTexture");
    BuiltinShaderParamValues& values = GetGfxDevice().GetBuiltinParamValues();
    values.GetMatrix(kShadowMatWorldToShadow) = worldToShadow;
    context.properties.SetTextureNoScaleOffset(shadowMapTextureID, texture);
    // Written for point lights alone, with the inverse of the range in w: range 8 gives 0.125. A
    // range of 0 gives 0 and avoids the division.
    if (light.m_Type == kLightPoint)
        values.GetVector(kShadowVecLightPositionRangeSlot) =
            Vector4f(light.m_WorldPosition.x, light.m_WorldPosition.y, light.m_WorldPosition.z,
                     light.m_Range != 0.0f ? 1.0f / light.m_Range : 0.0f);
    Vector4f fadeVector;
    ComputeShadowFadeVector(fade.cameraFar, fadeVector, light.m_Shadows.m_Strength, fade.shadowDistance,
                            fade.cullDistance);
    values.GetVector(kShadowVecLightmapFade) = fadeVector;
    values.GetVector(kShadowVecLightShadowData) = fadeVector;
    // Half a texel in texture coordinates: a width of 1024 gives about 0.000488. A missing or
    // empty texture gives 0, so the four samples fall together.
    const float a =
        texture != nullptr && texture->GetWidth() > 0 ? 0.5f / static_cast<float>(texture->GetWidth()) : 0.0f;
    const float b = texture != nullptr && texture->GetHeight() > 0
                        ? 0.5f / static_cast<float>(texture->GetHeight())
                        : 0.0f;
    // The four offsets are the corners of a square one texel wide around the sample point, in the
    // order left-low, right-low, left-high, right-high.
    values.GetVector(kShadowVecShadowOffsets0) = Vector4f(-a, -b, 0.0f, 0.0f);
    values.GetVector(static_cast<BuiltinShaderVectorParam>(kShadowVecShadowOffsets0 + 1)) =
        Vector4f(a, -b, 0.0f, 0.0f);
    values.GetVector(static_cast<BuiltinShaderVectorParam>(kShadowVecShadowOffsets0 + 2)) =
        Vector4f(-a, b, 0.0f, 0.0f);
    values.GetVector(static_cast<BuiltinShaderVectorParam>(kShadowVecShadowOffsets0 + 3)) =
        Vector4f(a, b, 0.0f, 0.0f);
}

RenderTexture* CollectForwardScreenSpaceShadows(Camera& camera, ForwardShadowLightRecord& record,
                                                const ForwardShadowFade& fade, ShaderPassContext& context)
{
    const SharedLightData& light = *record.light->lightData;
    // Drawing the map has changed the view, so the camera is set up again before the shadows are
    // collected from its point of view.
    camera.SetupRender(context, camera.GetMatricesSnapshot(), 0);
    SetForwardShadowProperties(light, record.shadowTexture, record.worldToShadow, fade, context);
    // The cascade matrices, splits and spheres come from the job. A kept map has no job, and the
    // cascade values are then left as they stand.
    if (record.job != nullptr)
    {
        ShadowMapJobHeader& job = *record.job;
        SetCascadeShaderParams(GetGfxDevice().GetBuiltinParamValues(), job.worldToShadow, job.splits.count,
                               job.splits.distances, job.splitSpheres, context.keywords);
    }
    SetupAddLightConstants(GetGfxDevice(), light, context, 1.0f);
    return CollectScreenSpaceShadows(camera, light, record.shadowTexture, EffectiveShadowType(light),
                                     context);
}

// Draws (or takes) the light's shadow map; a directional light's cascades
// are collected into screen space when the project uses cascaded shadows.
void RenderForwardShadowMap(Camera& camera, ForwardShadowLightRecord& record, const ForwardShadowFade& fade,
                            bool softAllowed, CameraShadowMapCache* cache, ShaderPassContext& context)
{
    // Leaves the record with the texture receivers will sample, or null, and settles who releases
    // that texture.
    const SharedLightData& light = *record.light->lightData;
    const int shadowType = EffectiveShadowType(light);
    SetShadowKeywords(context.keywords, light.m_Type, shadowType, false, softAllowed);
    GetGfxDevice().SetViewMatrix(camera.GetWorldToCameraMatrix());
    const bool stereo = IsStereoScreen();
    LightShadowData data;
    // A kept map skips this. Otherwise the job supplies texture and matrix, and data is held on to
    // because the cache may store it below.
    if (!record.hasPrecomputedData && record.job != nullptr)
    {
        RenderShadowMapFromJob(*record.job, data);
        record.shadowTexture = data.shadowMap;
        record.worldToShadow = data.worldToShadow;
    }
    const bool cascades = AreCascadedShadowMapsOn() && light.m_Type == kLightDirectional;
    // With cascades, a kept map counts as already collected into screen space, unless the screen
    // is stereo; then it goes through the collect step below.
    record.screenSpace = cascades && record.hasPrecomputedData && !stereo;
    if (cascades && record.shadowTexture != nullptr && (stereo || !record.hasPrecomputedData))
    {
        RenderTexture* screen = CollectForwardScreenSpaceShadows(camera, record, fade, context);
        if (screen != nullptr)
        {
            // From here on receivers sample the collected texture. In stereo it is marked for
            // release at the end of the run, which also keeps it out of the cache below.
            record.shadowTexture = screen;
            record.screenSpace = true;
            record.releaseTexture = stereo;
        }
        else
        {
            // Without the collect pass the light draws unshadowed.
            if (RenderBufferManager* buffers = GetRenderBufferManagerPtr();
                buffers != nullptr && !record.hasPrecomputedData)
                buffers->ReleaseTempBuffer(record.shadowTexture);
            // The release above leaves out a kept map, because this run did not create it.
            record.shadowTexture = nullptr;
        }
    }
    // The keywords set for drawing the map must not reach the objects; receivers turn on their own
    // later, one light at a time.
    SetShadowsOffKeywords(context.keywords);
    // Settles ownership of a texture made in this run. With a cache it is stored and outlives the
    // run; without one it is flagged, and ReleaseForwardShadowJobs returns it. Kept maps and
    // textures already flagged are passed by.
    if (!record.hasPrecomputedData && record.shadowTexture != nullptr && !record.releaseTexture)
    {
        if (cache != nullptr)
        {
            // The cache keeps what receivers sample: the screen-space texture
            // once the map was collected.
            data.light = &light;
            data.shadowMap = record.shadowTexture;
            data.worldToShadow = record.worldToShadow;
            StoreShadowData(cache, data);
        }
        else
            record.releaseTexture = true;
    }
}

// The light's shadow record of this run, or null.
ForwardShadowLightRecord* FindShadowRecord(const CulledLight* light, ForwardShadowLightRecord& main,
                                           dynamic_array<ForwardShadowLightRecord>& additional)
{
    // The null test has to come first: an unused main record also has a null light and would
    // otherwise match.
    if (light == nullptr)
        return nullptr;
    if (main.light == light)
        return &main;
    for (ForwardShadowLightRecord& record : additional)
        if (record.light == light)
            return &record;
    return nullptr;
}

void ReleaseForwardShadowJobs(ForwardShadowLightRecord& main,
                              dynamic_array<ForwardShadowLightRecord>& additional)
{
    RenderBufferManager* buffers = GetRenderBufferManagerPtr();
    // Clears the texture pointer even when nothing is released, since the texture then belongs to
    // someone else and the record must not reach it again.
    auto release = [buffers](ForwardShadowLightRecord& record)
    {
        if (record.releaseTexture && record.shadowTexture != nullptr && buffers != nullptr)
            buffers->ReleaseTempBuffer(record.shadowTexture);
        record.shadowTexture = nullptr;
        ReleaseShadowMapJob(record.job);
        record.job = nullptr;
    };
    release(main);
    for (ForwardShadowLightRecord& record : additional)
        release(record);
}

void RunCameraEvent(Camera& camera, int event, ShaderPassContext& context)
{
    if (CommandBufferList* list = camera.GetCommandBuffers())
        ExecuteCommandBuffers(list, event, context);
}

using RenderableMap = std::multimap<int32_t, Renderable*>;

// The state of one call of the loop. Its pointers borrow objects of DoForwardRenderLoop, so it
// must not outlive that call.
struct ForwardLoopState
{
    RenderLoop* loop;
    RenderObjectDataQueue* queue;
    bool opaque;
    bool leftover;
    bool clear;
    int extraFlags;
    const RenderableMap* renderables;
    // Next custom renderable to draw; it means something only while renderables is not null.
    RenderableMap::const_iterator nextRenderable;
    // Highest queue index reached so far. Renderables up to and including it have had their turn.
    int32_t queuePosition;
    ForwardShadowLightRecord* mainShadow = nullptr;
    dynamic_array<ForwardShadowLightRecord>* additionalShadows = nullptr;
};

// The shadow step of a run: every light whose shadows fall on the run's
// objects gets its map (collected into screen space where that applies);
// true when any light has shadows.
bool RenderForwardShadows(ForwardLoopState& run, ShaderPassContext& context, bool softAllowed,
                          ForwardShadowFade& fade)
{
    RenderLoop& loop = *run.loop;
    Camera& camera = *loop.camera;
    Vector4f sphere;
    // Fills the distances of fade, which every map and receiver below depends on, so it comes
    // before the first light.
    ComputeShadowFadeSphere(camera, sphere, fade.shadowDistance, fade.cullDistance);
    fade.cameraFar = camera.GetFar();
    GetGfxDevice().GetBuiltinParamValues().GetVector(kShadowVecFadeCenterAndType) = sphere;

    bool any = false;
    ForwardShadowLightRecord& main = *run.mainShadow;
    if (main.light != nullptr && (main.hasPrecomputedData || main.job != nullptr))
    {
        RenderForwardShadowMap(camera, main, fade, softAllowed, loop.shadowMapCache, context);
        // Counts textures and not lights: if no job produced a map, the run goes on as unshadowed
        // and skips the shadow tests per object.
        any |= main.shadowTexture != nullptr;
    }
    for (ForwardShadowLightRecord& record : *run.additionalShadows)
        if (record.hasPrecomputedData || record.job != nullptr)
        {
            RenderForwardShadowMap(camera, record, fade, softAllowed, loop.shadowMapCache, context);
            any |= record.shadowTexture != nullptr;
        }
    if (any)
    {
        // Drawing and collecting the maps bound other targets and matrices. The camera's own are
        // set again here, with the caller's flags, before the first object is drawn.
        camera.SetupRender(context, camera.GetMatricesSnapshot(),
                           run.extraFlags | kRenderFlagSetRenderTarget);
        SetShadowsOffKeywords(context.keywords);
    }
    return any;
}

// Sets a receiver's shadow values and keywords for the light; false when the
// light has no shadow texture in this run.
bool ApplyReceiverShadows(ForwardLoopState& run, const CulledLight* light, const ForwardShadowFade& fade,
                          bool softAllowed, ShaderPassContext& context)
{
    ForwardShadowLightRecord* record = FindShadowRecord(light, *run.mainShadow, *run.additionalShadows);
    // On this path neither values nor keywords are touched, so the object draws with whatever
    // shadow state is already set.
    if (record == nullptr || record->shadowTexture == nullptr)
        return false;
    const SharedLightData& data = *light->lightData;
    SetForwardShadowProperties(data, record->shadowTexture, record->worldToShadow, fade, context);
    // The record's screenSpace flag decides whether the shader samples a collected screen texture
    // or the shadow map itself.
    SetShadowKeywords(context.keywords, data.m_Type, EffectiveShadowType(data), record->screenSpace,
                      softAllowed);
    return true;
}

void DrawRenderablesUpTo(ForwardLoopState& run, int32_t lastQueue, bool inclusive)
{
    if (run.renderables == nullptr || run.loop->callerFlag != 0)
        return;
    Camera& camera = *run.loop->camera;
    // The iterator moves forward only, so a renderable is drawn at most once in a run however
    // often this is called.
    while (run.nextRenderable != run.renderables->end())
    {
        const int32_t queue = run.nextRenderable->first;
        // With lastQueue 2450, the inclusive form draws queue 2450 and stops at 2451; the other
        // form already stops at 2450.
        if (inclusive ? queue > lastQueue : queue >= lastQueue)
            break;
        if (queue >= run.loop->queueStart)
            run.nextRenderable->second->Render(camera);
        ++run.nextRenderable;
    }
}

// What every pass of a run reads: the device, the global properties, the
// shadow fade and the scissor to return to.
struct ForwardPassFrame
{
    // Holds references, so the objects they name must live as long as the frame; all of them are
    // locals of RenderForwardPasses or global state.
    GfxDevice& device;
    ShaderPassContext& context;
    const ForwardShadowFade& shadowFade;
    bool softShadows;
    Rectf cameraPixelRect;
    // Local lights change the scissor while they draw. This flag and the rectangle below are what
    // each of them returns to.
    bool scissorWasOn;
    RectInt savedScissor;
    const LightmapSettings* lightmaps;
};

// Objects are drawn in sorted order, not in memory order: the nodes,
// renderers and light records of the objects a few passes ahead are
// fetched early. Inlined by force: the compiler sees a prefetch as free of
// side effects, so a called function made only of them counts as pure and
// its call, returning nothing, is deleted.
constexpr size_t kNodeLookahead = 32;
// Half the node distance on purpose: the renderer's address is read from the node, which was
// requested 16 passes earlier and should have arrived by now.
constexpr size_t kRendererLookahead = 16;

[[gnu::always_inline]] inline void PrefetchPassesAhead(const ForwardPassEntry* passes, size_t passCount,
                                                       size_t p, const RenderObjectData* queue,
                                                       const dynamic_array<int32_t>& lightOffsets,
                                                       const dynamic_array<uint8_t>& lightData)
{
    // Near the end of the list there is no pass this far ahead, and the test keeps the index
    // inside the array.
    if (p + kNodeLookahead < passCount)
    {
        const int32_t ahead = passes[p + kNodeLookahead].objectIndex;
        // The whole node: its matrix and transform type are copied into
        // the draw, its renderer pointer leads to the renderer.
        const char* node = reinterpret_cast<const char*>(queue[ahead].visibleNode);
        __builtin_prefetch(node);
        __builtin_prefetch(node + 64);
        __builtin_prefetch(node + 128);
        // The last byte covers a tail that the steps of 64 bytes do not reach.
        __builtin_prefetch(node + sizeof(VisibleNode) - 1);
        __builtin_prefetch(lightData.data() + lightOffsets[ahead]);
    }
    if (p + kRendererLookahead < passCount)
    {
        const char* renderer = reinterpret_cast<const char*>(
            queue[passes[p + kRendererLookahead].objectIndex].visibleNode->renderer);
        __builtin_prefetch(renderer);
        __builtin_prefetch(renderer + 64);
        __builtin_prefetch(renderer + 128);
        __builtin_prefetch(renderer + 192);
    }
}

// An additive pass: drawn once per pixel light, with the light's shadows
// and, for local lights, its scissor rectangle.
void DrawForwardAddLights(ForwardLoopState& run, const ForwardPassFrame& frame, DrawBatcher& batcher,
                          RenderObjectData& object, Tintforge::Pass& pass, int subShaderIndex,
                          const ObjectLightBlock& lights, bool allowsBatching, bool receivesShadows)
{
    // Works on its own, outside the batcher's queue. The caller has flushed before, and must apply
    // its next pass in full because the light constants and pass have changed here.
    VisibleNode& node = *object.visibleNode;
    BaseRenderer& renderer = *node.renderer;
    Shader& shader = *object.shader;
    const int count = lights.pixelLightCount;
    for (int i = 0; i < count; ++i)
    {
        const CulledLight* light = lights.GetPixelLights()[i];
        if (light->lightData == nullptr)
            continue;
        // The last pixel light is drawn with its own fade, the others at full strength: of three
        // lights, 0 and 1 get 1.0 and light 2 gets lastPixelLightFade.
        SetupAddLightConstants(frame.device, *light->lightData, frame.context,
                               i == count - 1 ? lights.lastPixelLightFade : 1.0f);
        if (receivesShadows && LightCastsShadows(light))
            ApplyReceiverShadows(run, light, frame.shadowFade, frame.softShadows, frame.context);
        // Spot and point lights cover a limited part of the screen, so drawing is cut to their
        // rectangle. Other lights draw without this limit.
        const bool local = light->type == kLightSpot || light->type == kLightPoint;
        if (local)
            SetLightScissorRect(light->screenRect, frame.cameraPixelRect, false, frame.device);
        // The pass is set again for each light, after the light's constants and shadow keywords,
        // since these feed the variant and values it picks up.
        const VertexChannelBindings* channels =
            object.material->SetPassWithShader(pass, frame.context, shader, subShaderIndex);
        // Drawn at once and not queued: the next light overwrites the constants this draw depends
        // on.
        batcher.DrawRendererNow(renderer, node.transformInfo, object.subsetIndex,
                                AppliedPass{channels, allowsBatching});
        // Restored after each light, so a directional light that follows a spot light is not cut
        // to the spot's rectangle.
        if (local)
            RestoreScissorRect(frame.scissorWasOn, frame.savedScissor, frame.device);
    }
    // Shadow keywords of the last light would otherwise carry over into the next object's pass.
    SetShadowsOffKeywords(frame.context.keywords);
    if (frame.scissorWasOn)
        frame.device.SetScissorRect(frame.savedScissor);
    else
        frame.device.DisableScissor();
}

// The lights and lightmaps of a pass of the object's light mode, then its
// ambient SH when it differs from the last one sent.
void SetupPassLights(ForwardLoopState& run, const ForwardPassFrame& frame, RenderObjectData& object,
                     int lightMode, const ObjectLightBlock& lights, bool receivesShadows,
                     SHProperties& lastSH, bool& haveSH)
{
    // Must run before the pass is applied, because it sets keywords as well as constants. The SH
    // parameters carry the last values sent from one object to the next.
    const uint16_t lightmapIndices[2] = {object.GetStaticLightmapIndex(), object.GetDynamicLightmapIndex()};
    switch (lightMode)
    {
    case Tintforge::kPassVertex:
    case Tintforge::kPassVertexLM:
    case Tintforge::kPassVertexLMRGBM:
    {
        SetupNodeLightmaps(frame.lightmaps, lightmapIndices, frame.context);
        VertexLightRecord packed[kMaxVertexLitLights];
        // Vertex-lit passes make no difference between pixel and vertex lights; both counts are
        // added and the lights are packed as one list.
        const int packedCount =
            PackVertexLitLights(lights.pixelLightCount + lights.vertexLightCount, lights.GetLights(), packed);
        SetupVertexLitLights(frame.device, packedCount, packed, frame.context.keywords);
        break;
    }
    case Tintforge::kPassForwardBase:
        SetupForwardBaseLights(frame.device, lights, frame.context);
        SetupNodeLightmaps(frame.lightmaps, lightmapIndices, frame.context);
        // The base pass takes its shadows from the main light. The other pixel lights bring theirs
        // in the additive pass.
        if (receivesShadows)
            ApplyReceiverShadows(run, lights.mainLight, frame.shadowFade, frame.softShadows, frame.context);
        break;
    default:
        // Passes of other modes are set up with zero vertex lights, so they do not inherit the
        // lights of an earlier vertex-lit object.
        SetupVertexLitLights(frame.device, 0, nullptr, frame.context.keywords);
        SetupNodeLightmaps(frame.lightmaps, lightmapIndices, frame.context);
        break;
    }
    // The object's ambient SH, sent when it differs from the last.
    if (lightMode != Tintforge::kPassAlways &&
        (!haveSH || std::memcmp(lastSH.coefficients, lights.sh.sh, sizeof(lastSH.coefficients)) != 0))
    {
        // The copy keeps the exact bits sent, which the memcmp above compares with the next
        // object. kPassAlways passes skip this and leave the last values standing.
        std::memcpy(lastSH.coefficients, lights.sh.sh, sizeof(lastSH.coefficients));
        lastSH.Apply(frame.device);
        haveSH = true;
    }
}

// Draws the sorted passes of one run. The fixed order is shadow maps, clear, before-event, objects
// mixed with custom renderables, after-event, release.
void RenderForwardPasses(ForwardLoopState& run, const ForwardPassEntry* passes, size_t passCount,
                         dynamic_array<int32_t>& lightOffsets, dynamic_array<uint8_t>& lightData)
{
    RenderLoop& loop = *run.loop;
    Camera& camera = *loop.camera;
    GfxDevice& device = GetGfxDevice();
    ShaderPassContext& context = GlobalPassContext();

    SetShadowsOffKeywords(context.keywords);
    // Read before any light can change it, so the run can hand the device back with the scissor as
    // it was found.
    const bool scissorWasOn = device.IsScissorEnabled();
    const RectInt savedScissor = device.GetScissorRect();
    const bool softShadows = AreSoftShadowsEnabled();
    ForwardShadowFade shadowFade;
    // Goes ahead of the clear and the first draw, because it binds other targets and afterwards
    // sets the camera's target again.
    const bool shadowsExist = RenderForwardShadows(run, context, softShadows, shadowFade);

    const LightmapSettings* lightmaps = GetLightmapSettingsPtr();
    SetLightmapDecodeValues(lightmaps, context);
    device.SetViewMatrix(loop.worldToCamera);
    // Clearing after the shadow maps makes sure that the camera's target is cleared and not a
    // shadow map.
    if (run.clear)
        camera.Clear();
    RunCameraEvent(camera, run.opaque ? kCameraEventBeforeForwardOpaque : kCameraEventBeforeForwardAlpha,
                   context);

    DrawBatcher batcher(device, 0);
    // Consecutive objects of one state batch: up to every pass may wait in
    // the batcher at once (capped: past it the list grows as it fills).
    constexpr size_t kMaxPendingReserve = 4096;
    // A reservation and no limit: 10000 passes reserve 4096 places and the list grows if more
    // draws wait at once.
    batcher.ReservePending(passCount < kMaxPendingReserve ? passCount : kMaxPendingReserve);
    LightmapSTSetter lightmapST(batcher, 0);

    const CameraRenderRegistry* registry = GetCameraRenderRegistryPtr();
    run.renderables = registry != nullptr ? &registry->GetRenderables() : nullptr;
    // Starts at the first renderable whose queue is not below the run's range.
    if (run.renderables != nullptr)
        run.nextRenderable = run.renderables->lower_bound(loop.queueStart);
    // One below the start, so an object in the very first queue already counts as a step forward
    // and lets the renderables of that queue draw.
    run.queuePosition = loop.queueStart - 1;

    DrawState lastState;
    bool haveLastState = false;
    bool lastReceivesShadows = false;
    // Null means that no known pass is in force, which makes the next object apply its own.
    const Tintforge::Pass* lastAppliedPass = nullptr;
    AppliedPass applied;
    RenderObjectData* queue = run.queue->data();
    ReflectionProbeProperties lastProbes;
    bool haveProbes = false;
    const bool probesVary = ReflectionProbeProperties::VaryByObject();
    SHProperties lastSH;
    bool haveSH = false;
    const Rectf cameraPixelRect = camera.GetPixelRect();
    const ForwardPassFrame frame{device,          context,      shadowFade,   softShadows,
                                 cameraPixelRect, scissorWasOn, savedScissor, lightmaps};

    for (size_t p = 0; p < passCount; ++p)
    {
        PrefetchPassesAhead(passes, passCount, p, queue, lightOffsets, lightData);
        const ForwardPassEntry& passEntry = passes[p];
        RenderObjectData& object = queue[passEntry.objectIndex];
        VisibleNode& node = *object.visibleNode;
        BaseRenderer& renderer = *node.renderer;
        Shader& shader = *object.shader;
        Tintforge::Pass& pass = *passEntry.pass;
        const int lightMode = ForwardPassLightMode(passEntry);
        // The offset goes by object and not by pass, so all passes of an object read one block.
        // Several objects may also share an offset.
        const ObjectLightBlock& lights = *reinterpret_cast<const ObjectLightBlock*>(
            lightData.data() + lightOffsets[passEntry.objectIndex]);

        if (object.queueIndex > run.queuePosition)
        {
            // Renderables draw immediately, so queued objects of the earlier queue have to go out
            // first or the order would turn around. Renderables of the new queue then come before
            // its objects.
            batcher.Flush();
            DrawRenderablesUpTo(run, object.queueIndex, true);
            run.queuePosition = object.queueIndex;
        }

        // Skips the range test when the run has no shadow texture at all. An object outside the
        // shadow range draws with the cheaper unshadowed variant.
        const bool receivesShadows = shadowsExist && renderer.m_ReceiveShadows &&
                                     loop.shadowCullData != nullptr &&
                                     IsAABBInShadowRange(*loop.shadowCullData, node.transformInfo.worldAABB);

        DrawState state = MakeDrawState(object);
        state.lights = &lights;
        // Shadow reception is not part of DrawState, so it is compared separately; it changes the
        // keywords and with them the variant.
        const bool sameState = haveLastState && ForwardDrawStateEqual(state, lastState) &&
                               receivesShadows == lastReceivesShadows;
        bool changed = !sameState;
        if (lightMode != Tintforge::kPassForwardAdd && sameState)
        {
            // Equal state normally lets the object join the batch. One with several passes, or in
            // a leftover run, stays apart unless it is statically batched, as does one whose
            // shader refuses batching at this fade. The flush separates the draws without applying
            // the state again.
            const bool multiPass = (passEntry.key & kForwardPassMultiple) != 0;
            if ((object.staticBatchKey == 0 && (multiPass || run.leftover)) ||
                shader.IsBatchingDisabled(state.lodFade))
                batcher.Flush();
        }
        else
        {
            // For a new state or an additive pass the waiting draws go out first, because the fade
            // and transform sign set below are device values they still rely on.
            batcher.Flush();
            lastState = state;
            lastReceivesShadows = receivesShadows;
            haveLastState = true;
            SetLODFade(device, context, state.lodFade);
            SetWorldTransformSign(device, object.HasOddNegativeScale());
            changed = true;
        }

        // Placed before the pass is applied; it may flush the batcher when the object has lightmap
        // values of its own.
        lightmapST.Apply(renderer, object.staticBatchKey);
        const bool allowsBatching =
            shader.GetRuntimeShader() == nullptr ||
            shader.GetRuntimeShader()->GetBatchingMode() != Tintforge::kBatchingDisabled;
        const int subShaderIndex = object.GetSubShaderIndex();

        if (lightMode == Tintforge::kPassForwardAdd)
        {
            DrawForwardAddLights(run, frame, batcher, object, pass, subShaderIndex, lights, allowsBatching,
                                 receivesShadows);
            // The additive draws left their own pass and light constants on the device. Forgetting
            // the last pass forces the next object to apply its own, even with equal state.
            lastAppliedPass = nullptr;
            continue;
        }

        // The object's reflection probes, pushed when they differ from the
        // last applied ones; taken once when every object has the same.
        if (!haveProbes || probesVary)
        {
            const ReflectionProbeProperties probes =
                ReflectionProbeProperties::GetNodeReflectionProbes(renderer, node.transformInfo.worldAABB);
            if (!haveProbes || !(probes == lastProbes))
            {
                // Probe values are set on the device and not stored with a draw, so waiting draws
                // are issued while the old ones still hold.
                if (batcher.HasPendingDraws())
                    batcher.Flush();
                probes.Apply(device);
                lastProbes = probes;
                haveProbes = true;
            }
        }

        // When state and pass both match the previous draw, everything set for it is still valid
        // and the object just joins the batcher.
        if (changed || lastAppliedPass != &pass)
        {
            SetupPassLights(run, frame, object, lightMode, lights, receivesShadows, lastSH, haveSH);
            // Follows SetupPassLights because the keywords chosen there decide which variant this
            // call selects.
            applied = AppliedPass{object.material->SetPassWithShader(pass, context, shader, subShaderIndex),
                                  allowsBatching};
            lastAppliedPass = &pass;
            // The variant is chosen by now, so the keywords can go off at once; a following pass
            // of another mode then starts without shadows.
            if (lightMode == Tintforge::kPassForwardBase)
                SetShadowsOffKeywords(context.keywords);
        }
        batcher.AddRenderer(renderer, node.transformInfo, object.subsetIndex, applied);
    }

    batcher.Flush();
    SetShadowsOffKeywords(context.keywords);
    if (scissorWasOn)
        device.SetScissorRect(savedScissor);
    else
        device.DisableScissor();
    // Draws the renderables left over after the last object, up to but not including queueEnd.
    // With an empty pass list this call draws all of the run's renderables.
    DrawRenderablesUpTo(run, loop.queueEnd, false);

    // Custom renderables may have set a view of their own, so the loop's matrix is put back before
    // the command buffers of the after-event run.
    device.SetViewMatrix(loop.worldToCamera);
    RunCameraEvent(camera, run.opaque ? kCameraEventAfterForwardOpaque : kCameraEventAfterForwardAlpha,
                   context);
    // Comes last, so the shadow textures are still there for command buffers of the after-event.
    ReleaseForwardShadowJobs(*run.mainShadow, *run.additionalShadows);
}

// The sub-shader the object draws with (the forward one, else the vertex-lit
// one, which makes the object vertex lit); -1 when the shader has none.
int ForwardSubShaderIndex(const RenderObjectData& object, const Tintforge::RuntimeShader* runtime,
                          bool lightmapped, bool& vertexLit)
{
    int subShader = object.GetSubShaderIndex();
    // An index already chosen for the object is used as it is and leaves vertexLit alone.
    if (subShader == kSubShaderIndexUnset)
    {
        subShader = -1;
        if (runtime != nullptr)
        {
            if (!vertexLit)
                subShader = runtime->renderPathSubShader[Tintforge::kPathForward];
            // Reached in two ways: the shader has no forward sub-shader, or the object was vertex
            // lit from the start and the forward lookup was skipped.
            if (subShader < 0)
            {
                subShader = runtime->renderPathSubShader[lightmapped ? Tintforge::kPathVertexLitLightmaps
                                                                     : Tintforge::kPathVertexLit];
                // Tells the caller to treat this one object as vertex lit for light flags and pass
                // choice, even in a forward run.
                vertexLit = true;
            }
        }
    }
    return subShader;
}

// The scored lights the culling found for the object's node.
void FindObjectLights(const PerObjectLightCullingOutput* lightCulling, const VisibleNode* nodesBase,
                      size_t nodeCount, const RenderObjectData& object, const LightImportance*& objectLights,
                      int& objectLightCount)
{
    // The node must lie inside the culling results' array for its index to mean anything.
    // Otherwise the outputs are not written, so the caller has to preset them to null and 0.
    if (lightCulling != nullptr && nodesBase != nullptr && object.visibleNode >= nodesBase &&
        object.visibleNode < nodesBase + nodeCount)
    {
        const size_t nodeIndex = static_cast<size_t>(object.visibleNode - nodesBase);
        // The lights of node i run from offsets[i] to offsets[i + 1], so the entry after it must
        // exist. Offsets 4 and 7 mean three lights starting at 4.
        if (nodeIndex + 1 < lightCulling->offsets.size())
        {
            const int32_t begin = lightCulling->offsets[nodeIndex];
            objectLights = lightCulling->lights.data() + begin;
            objectLightCount = lightCulling->offsets[nodeIndex + 1] - begin;
        }
    }
}

// The object's bounds join the receivers of its main light and, where the
// sub-shader's additive passes take shadows, of its other pixel lights.
void CollectShadowReceivers(const RenderLoop& loop, const RenderObjectData& object,
                            const ObjectLightBlock& lights, const Tintforge::SubShader* sub,
                            bool collectReceivers, bool additionalShadows, float shadowDistance,
                            ForwardShadowLightRecord& mainShadow,
                            dynamic_array<ForwardShadowLightRecord>& additionalShadowRecords)
{
    // The bounds gathered here are the region the shadow jobs have to cover, so an object missed
    // here could lie outside its light's map.
    BaseRenderer* renderer = object.visibleNode->renderer;
    if (collectReceivers && renderer->m_ReceiveShadows && loop.shadowCullData != nullptr &&
        IsAABBInShadowRange(*loop.shadowCullData, object.visibleNode->transformInfo.worldAABB))
    {
        const AABB& bounds = object.visibleNode->transformInfo.worldAABB;
        if (LightCastsShadows(lights.mainLight))
        {
            // The first shadow-casting main light met in the queue takes the main record. Objects
            // with another main light have it recorded among the additional lights.
            if (mainShadow.light == nullptr)
                mainShadow.light = lights.mainLight;
            if (mainShadow.light == lights.mainLight)
                GrowBounds(mainShadow.receiverBounds, bounds);
            else
                AddShadowReceiverBounds(bounds, *lights.mainLight, additionalShadowRecords,
                                        loop.worldToCamera, shadowDistance);
        }
        // Without shadow support in the additive pass, a map for the other pixel lights would be
        // drawn and then not sampled by this object.
        if (additionalShadows && sub->forwardAddSupportsShadows)
            for (int k = 0; k < lights.pixelLightCount; ++k)
            {
                const CulledLight* light = lights.GetPixelLights()[k];
                if (LightCastsShadows(light) && light != mainShadow.light)
                    AddShadowReceiverBounds(bounds, *light, additionalShadowRecords, loop.worldToCamera,
                                            shadowDistance);
            }
    }
}

// The object's usable passes in sub-shader order, the first marked and
// each marked multiple when more than one is usable.
void AppendForwardPasses(dynamic_array<ForwardPassEntry>& passes, const Tintforge::SubShader* sub, size_t i,
                         uint32_t qualityOptions, bool lightmapped, bool rgbmCapable, bool vertexLit,
                         const ObjectLightBlock& lights)
{
    const bool hasAdditional = lights.pixelLightCount > 0;
    const int passCount = sub->GetPassCount();
    int accepted = 0;
    // This walk only has to tell one usable pass from several, so it stops at the second.
    for (int k = 0; k < passCount && accepted < 2; ++k)
    {
        const Tintforge::Pass* pass = sub->GetPass(k);
        if (IsForwardPassUsable(qualityOptions,
                                pass->RequiresSoftVegetation() ? kForwardOptionSoftVegetation : 0u,
                                pass->GetLightMode(), lightmapped, rgbmCapable, vertexLit, hasAdditional))
            ++accepted;
    }
    bool first = true;
    for (int k = 0; k < passCount; ++k)
    {
        Tintforge::Pass* pass = sub->GetPass(k);
        const int lightMode = pass->GetLightMode();
        if (!IsForwardPassUsable(qualityOptions,
                                 pass->RequiresSoftVegetation() ? kForwardOptionSoftVegetation : 0u,
                                 lightMode, lightmapped, rgbmCapable, vertexLit, hasAdditional))
            continue;
        ForwardPassEntry entry;
        entry.pass = pass;
        entry.objectIndex = static_cast<int32_t>(i);
        // The pass index takes the low 8 bits and the light mode the next 8: index 3 with mode 2
        // gives 0x0203, to which the flags are added.
        entry.key = (k & 0xFF) | ((lightMode & 0xFF) << 8) | (first ? kForwardPassFirst : 0) |
                    (accepted > 1 ? kForwardPassMultiple : 0);
        passes.push_back(entry);
        first = false;
    }
}
} // namespace

void DoForwardRenderLoop(RenderLoop& loop, RenderObjectDataQueue& queue, bool opaque, bool leftover,
                         const CulledLightSet& activeLights, bool clear, int extraCameraSetupFlags)
{
    if (!IsGfxDevice())
        return;
    Camera& camera = *loop.camera;
    CullResults* results = loop.cullResults;

    // Quality level and shadows.
    int pixelLightCount = 4;
    // Without quality settings the run goes on with four pixel lights, no options and a shadow
    // distance of 0.
    uint32_t qualityOptions = 0;
    float shadowDistance = 0.0f;
    if (QualitySettings* quality = GetQualitySettingsIfExists())
    {
        const QualitySetting& level = quality->GetCurrent();
        pixelLightCount = level.pixelLightCount;
        qualityOptions = GetSoftVegetationSetting() ? kForwardOptionSoftVegetation : 0u;
        shadowDistance = level.shadowDistance;
    }
    // Other runs gather no receivers, so they get no shadow records, draw no maps and leave their
    // objects unshadowed.
    const bool collectReceivers = opaque && camera.CanUseScreenSpaceShadowDepth();
    const bool additionalShadows = collectReceivers;
    const GraphicsCaps& caps = GetGraphicsCaps();
    const bool rgbmCapable = caps.shaderLevel >= 30;

    // The path the scene was culled with wins over the camera's present one, so the lights found
    // by culling fit the way they are used.
    const int renderingPath =
        results != nullptr ? results->sceneCullParameters.renderingPath : camera.GetRenderingPath();
    const bool vertexLitPath = renderingPath == Camera::kRenderPathVertexLit;
    // With no pixel lights allowed, vertex-lit rendering has no use for additive passes.
    if (vertexLitPath)
        pixelLightCount = 0;

    // The light lists are written by culling jobs; reading them below without this wait would race
    // with the writers.
    if (results != nullptr)
        SyncFence(results->lightCullingFence);

    dynamic_array<int32_t>& lightOffsets = loop.forwardLightOffsets;
    dynamic_array<uint8_t>& lightData = loop.forwardLightData;
    dynamic_array<ForwardPassEntry>& passes = loop.forwardPasses;
    // The three arrays belong to the loop object and are emptied for this run, so offsets start
    // again from 0.
    lightOffsets.resize_uninitialized(0);
    lightData.resize_uninitialized(0);
    passes.resize_uninitialized(0);

    ForwardShadowLightRecord mainShadow;
    dynamic_array<ForwardShadowLightRecord> additionalShadowRecords(kMemTempAlloc);

    const VisibleNode* nodesBase = results != nullptr ? results->visibleNodes.data() : nullptr;
    const size_t nodeCount = results != nullptr ? results->visibleNodes.size() : 0;
    const PerObjectLightCullingOutput* lightCulling = results != nullptr ? &results->lightCulling : nullptr;

    ForwardLightSettings lightSettings;
    lightSettings.pixelLightCount = pixelLightCount;
    if (const RenderSettings* renderSettings = GetRenderSettings())
        lightSettings.ambientSH = renderSettings->GetEffectiveAmbientProbe();
    uint32_t probeFlags = 0;
    if (const LightmapSettings* lightmapSettings = GetLightmapSettingsPtr())
    {
        if (lightmapSettings->HasLightProbeTetrahedra())
            probeFlags |= kForwardLightsProbeTetrahedra;
        if (lightmapSettings->HasLightProbes())
            probeFlags |= kForwardLightsProbes;
    }

    // -1 says that there is no earlier block to share, which makes the first object build its own.
    int32_t previousLightOffset = -1;
    uint32_t previousLightFlags = 0;
    bool previousSHFromObject = false;
    const LightImportance* previousObjectLights = nullptr;
    int previousObjectLightCount = 0;
    for (size_t i = 0; i < queue.size(); ++i)
    {
        RenderObjectData& object = queue[i];
        const uint16_t staticLightmap = object.GetStaticLightmapIndex();
        const bool lightmapped = staticLightmap < kLightmapIndexNotLightmapped;
        const Tintforge::RuntimeShader* runtime =
            object.shader != nullptr ? object.shader->GetRuntimeShader() : nullptr;
        // Reset for every object, since ForwardSubShaderIndex may turn it on for a shader that has
        // just a vertex-lit sub-shader.
        bool vertexLit = vertexLitPath;
        const int subShader = ForwardSubShaderIndex(object, runtime, lightmapped, vertexLit);
        // Every object keeps a light record so the passes can index them by position.
        const Tintforge::SubShader* sub =
            runtime != nullptr && subShader >= 0 && subShader < static_cast<int>(runtime->subShaders.size())
                ? runtime->subShaders[static_cast<size_t>(subShader)]
                : nullptr;
        // Stores the chosen index without losing the mirror flag: with bit 15 set and sub-shader 2
        // the result is 0x8002.
        if (sub != nullptr)
            object.subShaderIndex = static_cast<uint16_t>(
                (object.subShaderIndex & kSubShaderOddNegativeScaleBit) | static_cast<uint16_t>(subShader));

        uint32_t flags = 0;
        if (lightmapped)
            flags |= kForwardLightsLightmapped;
        if (vertexLit)
            flags |= kForwardLightsVertexLit;
        else if (sub != nullptr && !sub->hasLitPass)
            flags |= kForwardLightsNoPixelLights;
        const LightImportance* objectLights = nullptr;
        int objectLightCount = 0;
        FindObjectLights(lightCulling, nodesBase, nodeCount, object, objectLights, objectLightCount);
        // Objects lit alike share one block: the draw loop then compares
        // blocks that stay in cache. Unless its SH comes from the object's
        // place (its probes, or local lights folded in), a block depends only
        // on the object's flags and scored light list, so an object with the
        // same ones as the one before takes its block without building it.
        const bool usesProbes = object.visibleNode->renderer != nullptr &&
                                ShouldUseLightProbes(*object.visibleNode->renderer,
                                                     (probeFlags & kForwardLightsProbeTetrahedra) != 0,
                                                     (probeFlags & kForwardLightsProbes) != 0);
        // A byte offset and no pointer, because lightData may move in memory when a later block is
        // appended.
        int32_t offset;
        if (previousLightOffset >= 0 && flags == previousLightFlags && !previousSHFromObject && !usesProbes &&
            SameObjectLightList(objectLights, objectLightCount, previousObjectLights,
                                previousObjectLightCount))
            offset = previousLightOffset;
        else
        {
            // The probe flags are the same for the whole run, so the comparison above can leave
            // them out and look at the object's flags alone.
            lightSettings.flags = flags | probeFlags;
            offset = BuildObjectLightBlock(lightData, objectLights, objectLightCount, activeLights,
                                           *object.visibleNode, lightSettings, &previousSHFromObject);
            if (previousLightOffset >= 0 &&
                SameObjectLightBlocks(
                    *reinterpret_cast<const ObjectLightBlock*>(lightData.data() + previousLightOffset),
                    *reinterpret_cast<const ObjectLightBlock*>(lightData.data() + offset)))
            {
                // The block just built equals the previous one. It is the last in the array, so
                // cutting the array back to its start removes it, and the object takes the earlier
                // offset.
                lightData.resize_uninitialized(static_cast<size_t>(offset));
                offset = previousLightOffset;
            }
        }
        previousLightOffset = offset;
        previousLightFlags = flags;
        previousObjectLights = objectLights;
        previousObjectLightCount = objectLightCount;
        // Pushed before objects without a sub-shader are skipped, so that entry i always belongs
        // to queue[i].
        lightOffsets.push_back(offset);
        if (sub == nullptr)
            continue;
        // Valid until the next block is built, which may move the array; it is used within this
        // turn of the loop only.
        const ObjectLightBlock& lights =
            *reinterpret_cast<const ObjectLightBlock*>(lightData.data() + offset);

        // Shadow receivers.
        CollectShadowReceivers(loop, object, lights, sub, collectReceivers, additionalShadows, shadowDistance,
                               mainShadow, additionalShadowRecords);

        // Passes.
        AppendForwardPasses(passes, sub, i, qualityOptions, lightmapped, rgbmCapable, vertexLit, lights);
    }

    // Waits until the whole queue has been walked, because a job is prepared from the finished
    // receiver bounds of its light.
    PrepareForwardShadowLights(mainShadow, additionalShadowRecords, loop.shadowMapCache);

    const int opaqueSortMode = camera.GetOpaqueSortMode();
    SortForwardPasses(queue.data(), passes.data(), passes.size(), opaque,
                      opaqueSortMode == 0 || opaqueSortMode == 1, loop.forwardSortBuffers);

    // Filled by position, so the order must follow the members of ForwardLoopState. The iterator
    // and queue position get their working values in RenderForwardPasses.
    ForwardLoopState run{&loop,
                         &queue,
                         opaque,
                         leftover,
                         clear,
                         extraCameraSetupFlags,
                         nullptr,
                         {},
                         0,
                         &mainShadow,
                         &additionalShadowRecords};
    // Called even when no pass was listed: the clear, the camera events and the custom renderables
    // still have to happen.
    RenderForwardPasses(run, passes.data(), passes.size(), lightOffsets, lightData);
}
