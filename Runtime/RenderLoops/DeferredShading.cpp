/*
 * Renders a camera's opaque queue in deferred fashion: surface data and stencil marks go into a
 * G-buffer first, then reflections and lights are worked out from it. RenderDeferredShading drives
 * the frame and hands one DeferredRun to the stages. A job sorts indices over the queue, and
 * RenderGBufferPass walks them, producing the targets, the left-over objects and the bounds of
 * shadow receivers. Those results feed the light list, the depth work and the lighting, so the
 * stages depend on their order. They also share the device state and the global pass context,
 * whose properties carry textures from one stage to the next.
 */
#include "Runtime/RenderLoops/DeferredShading.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Camera/Blit.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CommandBuffers/CommandBufferList.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/RenderBufferManager.h"
#include "Runtime/RenderLoops/CameraRenderEvent.h"
#include "Runtime/RenderLoops/DeferredLighting.h"
#include "Runtime/RenderLoops/DeferredReflections.h"
#include "Runtime/RenderLoops/DeferredShadingSupport.h"
#include "Runtime/Camera/DrawBatcher.h"
#include "Runtime/RenderLoops/DrawState.h"
#include "Runtime/RenderLoops/PrePassRenderLoop.h"
#include "Runtime/RenderLoops/RenderLoop.h"
#include "Runtime/RenderLoops/RenderObjectSorting.h"
#include "Runtime/Lighting/Light/RenderNodeHelpers.h"
#include "Runtime/Foundation/Geometry/AABB.h"
#include "Runtime/Foundation/Jobs/JobSystem.h"
#include "Runtime/Gfx/GfxDevice/GfxDevice.h"
#include "Runtime/Gfx/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Gfx/GraphicsCaps/GraphicsCaps.h"
#include "Runtime/Lighting/LightProbes.h"
#include "Runtime/Lighting/Light/LightmapSettings.h"
#include "Runtime/Lighting/ReflectionProbes.h"
#include "Runtime/Player/Settings/GraphicsSettings.h"
#include "Runtime/Shaders/Material/Material.h"
#include "Runtime/Gfx/PropertySheet/ShaderPropertySheet.h"
#include "Runtime/Shaders/Runtime/RuntimeShader.h"
#include "Runtime/Shaders/Runtime/ShaderPass.h"
#include "Runtime/Shaders/Runtime/SubShader.h"
#include "Runtime/Shaders/Shader/Shader.h"
#include "Runtime/Textures/Builtin/BuiltinTextures.h"
#include "Runtime/Shaders/GraphicsHelper/GraphicsHelper.h"
#include "Runtime/Textures/RenderTexture/RenderTexture.h"
#include "Runtime/Textures/Texture2D/Texture2D.h"

namespace
{
// The cached materials of the two built-in deferred shaders (kept for the
// program's lifetime, re-targeted when the settings name another shader).
Object* s_DeferredShadingMaterial = nullptr;
Object* s_DeferredReflectionsMaterial = nullptr;

// The setting fills or replaces the material in `slot`, and the slot is then checked rather than
// assumed. A material is returned only if it is built on the very shader the setting names now, so
// one left over from an earlier shader yields null instead of being used.
Material* GetBuiltinPathMaterial(int kind, int requiredPasses, Object*& slot)
{
    GraphicsSettings* settings = GetGraphicsSettingsPtr();
    if (settings == nullptr)
        return nullptr;
    const BuiltinShaderSettings& setting = settings->GetBuiltinShaderSettings(kind);
    Object* shader = static_cast<Object*>(setting.shader);
    if (shader == nullptr)
        return nullptr;
    setting.GetMaterial(slot, requiredPasses);
    auto* material = dynamic_cast<Material*>(slot);
    // A shader with too few passes leaves the slot as it was.
    if (material == nullptr || material->GetShaderInstanceID() != shader->GetInstanceID())
        return nullptr;
    return material;
}

// Holds borrowed pointers only. The queue, the index array and the job itself must outlive the
// job, which RenderDeferredShading ensures by syncing the fence before it uses the order.
struct DeferredSortJob
{
    const RenderObjectData* queue;
    int32_t* indices;
    size_t count;
    bool opaqueSort;
};

// Job entry point. The queue is const here, so the sort permutes the indices and leaves the
// objects where they are.
void RunDeferredSortJob(void* userData)
{
    const DeferredSortJob& job = *static_cast<DeferredSortJob*>(userData);
    SortRenderObjectsParallel(job.queue, job.indices, job.count, job.opaqueSort);
}

// Stencil bits the G-buffer pass writes.
constexpr uint8_t kGBufferStencilWriteMask = 0xEF;

// Layers of 32 and above are not looked up and give -1, which ComputeGBufferStencilReference takes
// as "no layer bit".
int LayerStencilBitOf(const LayerStencilTable& table, uint32_t layer)
{
    return layer < 32 ? table.stencilBits[layer] : -1;
}
} // namespace

// Two passes are required because RenderDeferredFinalPass blits with pass index 1.
Material* GetDeferredShadingMaterial()
{
    return GetBuiltinPathMaterial(GraphicsSettings::kDeferredShading, 2, s_DeferredShadingMaterial);
}

// A null result turns the reflection stage off, and RenderGBufferPass then pushes reflection
// probes per object instead.
Material* GetDeferredReflectionsMaterial()
{
    return GetBuiltinPathMaterial(GraphicsSettings::kDeferredReflections, 1, s_DeferredReflectionsMaterial);
}

// The G-buffer pass writes the stencil reference it is given wherever it draws.
static DeviceStencilState* CreateGBufferStencilState(GfxDevice& device)
{
    // The write mask 0xEF covers exactly the bits ComputeGBufferStencilReference can set: 128 + 64
    // + 32 + 8 + 4 + 2 + 1 = 239. Bit 16 keeps its value in the stencil buffer whatever the
    // reference holds, so a new mark needs both the mask and that function changed.
    const GfxStencilState gbufferStencilDesc{1,
                                             0xFF,
                                             kGBufferStencilWriteMask,
                                             kStencilCompareAlways,
                                             kStencilOpReplace,
                                             kStencilOpKeep,
                                             kStencilOpKeep,
                                             kStencilCompareAlways,
                                             kStencilOpReplace,
                                             kStencilOpKeep,
                                             kStencilOpKeep};
    DeviceStencilState* gbufferStencil = device.CreateStencilState(gbufferStencilDesc);
    return gbufferStencil;
}

// The G-buffer targets at the camera's pixel size (RT3 the camera target
// when asked), bound with the camera target's depth and cleared.
static void CreateAndBindGBuffer(RenderLoop& loop, GfxDevice& device, ShaderPassContext& context,
                                 RenderTexture* cameraTarget,
                                 RenderTexture* outTargets[kDeferredGBufferCount], bool rt3IsCameraTarget)
{
    Camera& camera = *loop.camera;
    const GraphicsCaps& caps = GetGraphicsCaps();
    // The cast truncates, so a camera 0.6 pixels wide would come out as 0; the lower limit of 1
    // keeps the targets from having an empty size.
    const int width = std::max(1, static_cast<int>(camera.GetPixelWidth()));
    const int height = std::max(1, static_cast<int>(camera.GetPixelHeight()));
    // No back end here asks for a linear G-buffer: RT0 and RT1 follow the
    // colour space.
    const int readWrite01 = 0;
    // RT2 and RT3 share one format and drop to 0, the value RT0 and RT1 use, where the normals
    // format cannot be rendered to.
    const int format23 =
        caps.SupportsRenderTextureFormat(kDeferredNormalsFormat) ? kDeferredNormalsFormat : 0;
    const int colorFormats[kDeferredGBufferCount] = {0, 0, format23, format23};
    const int readWrites[kDeferredGBufferCount] = {readWrite01, readWrite01, 1, 1};
    const int temporaries = rt3IsCameraTarget ? 3 : 4;
    if (rt3IsCameraTarget)
    {
        // The camera target gets the camera's own clear while it is active by itself. It is left
        // out of the zero clear further down, which would wipe what this clear put there.
        RenderTexture::SetActive(cameraTarget);
        camera.Clear(true);
        outTargets[3] = cameraTarget;
    }
    RenderBufferManager& buffers = GetRenderBufferManager();
    for (int i = 0; i < temporaries; ++i)
    {
        RenderTexture* texture =
            buffers.GetTempBuffer(width, height, 0, colorFormats[i], 0, readWrites[i], 1);
        if (texture != nullptr)
        {
            texture->SetName("Deferred GBuffer");
            texture->SetFilterMode(0);
            texture->Create();
        }
        // The slot is set even when no texture was obtained, so it does not keep one from an
        // earlier run. With three temporaries only slots 10 to 12 are written.
        loop.SetRenderTextureSlot(kDeferredGBufferFirstSlot + i, texture);
        outTargets[i] = texture;
    }

    // Bound with the camera target's depth, then cleared.
    RenderSurfaceBase* depth =
        cameraTarget != nullptr ? cameraTarget->GetDepthSurface() : device.GetBackBufferDepthSurface();
    // A camera that clears nothing relies on the depth already in the target, so that depth is
    // loaded and only colour is cleared. Otherwise neither needs loading, since the clear below
    // overwrites both.
    const bool clearNothing = camera.GetClearFlags() == Camera::kClearNothing;
    uint32_t bindFlags = kRTActivateDontLoadColor;
    if (!clearNothing)
        bindFlags |= kRTActivateDontLoadDepth;
    BindDeferredTargets(outTargets, temporaries, depth, bindFlags, width, height);
    GraphicsHelper::Clear(clearNothing ? kGfxClearColor : kGfxClearAll, ColorRGBA(0.0f, 0.0f, 0.0f, 0.0f),
                          1.0f, 0, &context.properties);
    // RT3 joins only after the clear. Flags of 0 drop the "don't load" hints, so the three cleared
    // targets, the depth and the camera's background all keep their contents.
    if (rt3IsCameraTarget)
        BindDeferredTargets(outTargets, kDeferredGBufferCount, depth, 0, width, height);
}

// Walks the sorted indices and gathers objects into batches. The batcher holds objects that are
// not drawn yet, so the pattern throughout is to flush, change the device state, then add the next
// object; a state change without the flush would also hit the objects still waiting. `run.order`
// must be fully sorted before the call.
void RenderGBufferPass(DeferredRun& run, RenderTexture* cameraTarget, const LayerStencilTable& stencilTable,
                       RenderObjectDataQueue& leftovers, bool& outLeftoverReceivers,
                       MinMaxAABB& receiverBounds, RenderTexture* outTargets[kDeferredGBufferCount],
                       bool rt3IsCameraTarget, bool reflectionsEnabled)
{
    outLeftoverReceivers = false;
    // Cleared before the device check, so the caller sees null targets rather than stale pointers
    // after an early return.
    for (int i = 0; i < kDeferredGBufferCount; ++i)
        outTargets[i] = nullptr;
    if (!IsGfxDevice())
        return;
    RenderLoop& loop = *run.loop;
    Camera& camera = *loop.camera;
    GfxDevice& device = GetGfxDevice();
    ShaderPassContext& context = GlobalPassContext();

    // 1. State.
    device.SetOddNegativeScale(false);
    DeviceStencilState* gbufferStencil = CreateGBufferStencilState(device);

    // 2. Targets, bound and cleared.
    CreateAndBindGBuffer(loop, device, context, cameraTarget, outTargets, rt3IsCameraTarget);

    // 3. View and event.
    device.SetViewMatrix(loop.worldToCamera);
    RunDeferredCameraEvent(camera, kCameraEventBeforeGBuffer);

    // 4. Per-pass state.
    DrawBatcher batcher(device, 0);
    LightmapSTSetter lightmapST(batcher, 0);
    const LightmapSettings* lightmaps = GetLightmapSettingsPtr();
    // With the reflection stage on, objects sample a black cube so that reflections are not
    // counted both here and in RenderDeferredReflections. With it off, the scene's default
    // reflection is the starting value, and the loop below pushes the probes of each object.
    if (reflectionsEnabled)
        SetReflectionProbeGlobals(device, nullptr, GetBuiltinBlackCubeTextureID(),
                                  Vector4f(1.0f, 1.0f, 0.0f, 0.0f));
    else
        SetReflectionProbeGlobals(device, nullptr, GetReflectionProbes().defaultReflection.texture,
                                  GetReflectionProbes().defaultReflection.hdrDecode);

    // The light-probe and reflection-probe records last pushed. Usage 1 needs
    // the scene's probes with their baked light, usage 2 the probes alone.
    PushedProbeRecords pushed;
    const SHProperties noProbeLight;
    const LightProbes* lightProbes = GetLightProbes();
    const bool probesExist = lightProbes != nullptr && lightProbes->GetProbePositionCount() > 0;
    const bool probesBaked = probesExist && lightProbes->HasBakedCoefficients();

    // 5. Left-overs.
    leftovers.reserve(leftovers.size() + run.count / 16);

    // 6. Objects in sorted order.
    const float shadowDistance = camera.GetShadowDistance();
    const Matrix4x4f& view = loop.worldToCamera;
    // The absolute values of the view matrix's row 2, dotted with a box's extent, give how far the
    // box reaches along the view direction. For an axis of (0, 0.6, 0.8) and an extent of (1, 2,
    // 1) that is 1.2 + 0.8 = 2.
    const Vector3f viewAxis(std::fabs(view.Get(2, 0)), std::fabs(view.Get(2, 1)), std::fabs(view.Get(2, 2)));
    RenderObjectData* queue = run.queue->data();
    DrawState lastState;
    bool haveLastState = false;
    // Pass indices start at 0 and references at 128, so -1 matches neither. The first deferred
    // pass therefore counts as changed, and `applied` is filled before it is first used.
    int lastPassIndex = -1;
    int lastReference = -1;
    AppliedPass applied;
    for (size_t i = 0; i < run.count; ++i)
    {
        RenderObjectData& object = queue[run.order[i]];
        VisibleNode& node = *object.visibleNode;
        BaseRenderer& renderer = *node.renderer;
        Shader* shader = object.shader;
        const Tintforge::RuntimeShader* runtime = shader != nullptr ? shader->GetRuntimeShader() : nullptr;
        int subShader = object.GetSubShaderIndex();
        // An object without a chosen subshader takes the one its shader names for the deferred
        // path. A missing shader, an index of -1 or one past the end all leave `sub` null, which
        // sends the object to the left-overs.
        if (subShader == kSubShaderIndexUnset)
            subShader = runtime != nullptr ? runtime->renderPathSubShader[Tintforge::kPathDeferred] : -1;
        const Tintforge::SubShader* sub =
            runtime != nullptr && subShader >= 0 && subShader < static_cast<int>(runtime->subShaders.size())
                ? runtime->subShaders[static_cast<size_t>(subShader)]
                : nullptr;

        const AABB& bounds = node.transformInfo.worldAABB;
        const Vector3f& extent = bounds.GetExtent();
        const float projectedExtent = viewAxis.x * extent.x + viewAxis.y * extent.y + viewAxis.z * extent.z;
        // Compares the near side of the box, not its centre. With a shadow distance of 50 and a
        // reach of 3, an object at 52 still counts as within (49), while one at 54 is beyond (51).
        const bool beyondShadows = shadowDistance < object.distanceAlongView - projectedExtent;
        const bool receiver = !beyondShadows && renderer.m_ReceiveShadows;
        // Done before the left-over test, so receivers that will be drawn forward widen the bounds
        // too.
        if (receiver)
        {
            receiverBounds.Encapsulate(bounds.GetMin());
            receiverBounds.Encapsulate(bounds.GetMax());
        }
        // Past this test `shader` and `runtime` are known to be non-null, since `sub` was found
        // through them; the code below uses both unchecked.
        if (sub == nullptr)
        {
            if (receiver)
                outLeftoverReceivers = true;
            leftovers.push_back(object);
            continue;
        }

        DrawState state = MakeDrawState(object);
        // Stores the resolved subshader and keeps the odd-scale bit. An object that fell back to
        // subshader 0 and one that named 0 outright thus compare equal on this field and need no
        // state change between them.
        state.subShaderIndex = static_cast<uint16_t>((object.subShaderIndex & kSubShaderOddNegativeScaleBit) |
                                                     static_cast<uint16_t>(subShader));
        bool changed = !haveLastState || DrawStateChanged(state, lastState);
        if (changed)
        {
            // The waiting objects belong to the old state, and the LOD fade and transform sign set
            // below are device-wide, so they have to be drawn first.
            batcher.Flush();
            lastState = state;
            haveLastState = true;
            SetLODFade(device, context, state.lodFade);
            SetWorldTransformSign(device, object.HasOddNegativeScale());
        }
        else if (shader->IsBatchingDisabled(state.lodFade))
            batcher.Flush();

        lightmapST.Apply(renderer, object.staticBatchKey);
        SHProperties sh;
        const bool useProbes = ShouldUseLightProbes(renderer, probesBaked, probesExist);
        GetNodeLightProbeSH(node, noProbeLight.coefficients, useProbes, sh.coefficients);
        pushed.PushSH(sh, batcher, device);
        if (!reflectionsEnabled)
            pushed.PushReflectionProbes(
                ReflectionProbeProperties::GetNodeReflectionProbes(renderer, node.transformInfo.worldAABB),
                batcher, device);

        const bool allowsBatching = runtime->GetBatchingMode() != Tintforge::kBatchingDisabled;
        const uint16_t lightmapIndices[2] = {object.GetStaticLightmapIndex(),
                                             object.GetDynamicLightmapIndex()};
        const int reference =
            ComputeGBufferStencilReference(renderer, object.GetStaticLightmapIndex(), beyondShadows,
                                           LayerStencilBitOf(stencilTable, renderer.GetLayer()));
        const int passCount = sub->GetPassCount();
        for (int k = 0; k < passCount; ++k)
        {
            Tintforge::Pass* pass = sub->GetPass(k);
            if (pass->GetLightMode() != Tintforge::kPassDeferred)
                continue;
            // With a single deferred pass, neighbours with equal state and reference stay in one
            // batch. With two, `k` alternates 0, 1, 0, 1, so each step flushes and such objects do
            // not batch with each other.
            const bool passChanged = k != lastPassIndex || reference != lastReference;
            if (passChanged)
                batcher.Flush();
            // If only `changed` is set, the flush at the state change has already emptied the
            // batcher, so applying the pass here cannot affect a waiting object.
            if (changed || passChanged)
            {
                SetupNodeLightmaps(lightmaps, lightmapIndices, context);
                applied = AppliedPass{object.material->SetPassWithShader(*pass, context, *shader, subShader),
                                      allowsBatching};
                // Set after the material pass so that the G-buffer's own stencil state is the one
                // in force for the draw. The device's reference bits are merged in rather than
                // replaced.
                device.SetStencilState(gbufferStencil, reference | device.GetStencilRefBits());
                lastPassIndex = k;
                lastReference = reference;
                changed = false;
            }
            batcher.AddRenderer(renderer, node.transformInfo, object.subsetIndex, applied);
        }
    }

    // 7. Done.
    batcher.Flush();
    // Comes after the last flush, so command buffers attached to this event find every batched
    // object already drawn.
    RunDeferredCameraEvent(camera, kCameraEventAfterGBuffer);
}

// Used only without HDR, when the lighting went into a temporary RT3. A missing material or device
// returns before any state is touched.
void RenderDeferredFinalPass(DeferredRun& run, RenderTexture* cameraTarget, RenderTexture* lightBuffer)
{
    Material* material = GetDeferredShadingMaterial();
    if (material == nullptr || !IsGfxDevice())
        return;
    Camera& camera = *run.loop->camera;
    GfxDevice& device = GetGfxDevice();
    ShaderPropertySheet& globals = GlobalPassContext().properties;

    RenderTexture::SetActive(cameraTarget);
    // Wireframe would reduce the full-screen blit to the outlines of its triangles, so it is
    // switched off here and put back at the end.
    const bool wireframe = device.GetWireframe();
    device.SetWireframe(false);

    // 128 is the bit present in every reference from ComputeGBufferStencilReference, so it tells
    // pixels covered by a G-buffer object from the background.
    globals.SetFloat(DeferredPropertyID("_StencilNonBackground"), false, 128.0f);
    camera.Clear(true);

    const float scale[2] = {1.0f, 1.0f};
    const float offset[2] = {0.0f, 0.0f};
    // The buffer is null when no temporary could be obtained for RT3; white is bound then, so the
    // property does not keep an older texture.
    Texture* lightTexture = lightBuffer;
    if (lightTexture == nullptr)
        lightTexture = GetBuiltinWhiteTexture();
    globals.SetTextureWithScaleAndOffset(DeferredPropertyID("_LightBuffer"), lightTexture, scale, offset);

    RunDeferredCameraEvent(camera, kCameraEventBeforeFinalPass);
    // No source is passed because the input travels through the `_LightBuffer` global set above.
    BlitMaterial(nullptr, cameraTarget, material, 1, false, -1, Vector2f(1.0f, 1.0f), Vector2f(0.0f, 0.0f));
    RunDeferredCameraEvent(camera, kCameraEventAfterFinalPass);

    device.SetWireframe(wireframe);
}

// Receiver bounds that hold anything grow by a margin on every side.
static void WidenReceiverBounds(MinMaxAABB& receiverBounds)
{
    // Bounds that nothing was added to still have a minimum of +infinity and a maximum of
    // -infinity, so one differing component is enough to show that they hold something. The margin
    // gives flat receivers some thickness: a floor with y from 0 to 0 becomes -0.01 to 0.01.
    const float inf = std::numeric_limits<float>::infinity();
    if (receiverBounds.m_Min.x != inf || receiverBounds.m_Min.y != inf || receiverBounds.m_Min.z != inf ||
        receiverBounds.m_Max.x != -inf || receiverBounds.m_Max.y != -inf || receiverBounds.m_Max.z != -inf)
    {
        const Vector3f widen(0.01f, 0.01f, 0.01f);
        receiverBounds.m_Min = receiverBounds.m_Min - widen;
        receiverBounds.m_Max = receiverBounds.m_Max + widen;
    }
}

// The position in the name list is the target index. With HDR, entry 3 is the camera target
// itself.
static void SetGBufferGlobals(ShaderPropertySheet& globals,
                              RenderTexture* const gbuffer[kDeferredGBufferCount])
{
    static const char* const kGBufferNames[kDeferredGBufferCount] = {
        "_CameraGBufferTexture0", "_CameraGBufferTexture1", "_CameraGBufferTexture2",
        "_CameraGBufferTexture3"};
    for (int i = 0; i < kDeferredGBufferCount; ++i)
        globals.SetTexture(DeferredPropertyID(kGBufferNames[i]), gbuffer[i]);
}

// Both early returns lie after the outputs are reset and before the sort job is scheduled, so they
// leave no job to wait for and no state to restore. Code added between the scheduling and the sync
// must not return early either.
void RenderDeferredShading(RenderLoop& loop, RenderObjectDataQueue& queue, RenderObjectDataQueue& leftovers,
                           RenderTexture*& outDepthTexture, RenderTexture*& outDepthNormalsTexture,
                           bool& outDepthFromLoop)
{
    leftovers.resize_uninitialized(0);
    outDepthTexture = nullptr;
    outDepthNormalsTexture = nullptr;
    outDepthFromLoop = false;
    if (!IsGfxDevice())
        return;

    // 1. Material.
    if (GetDeferredShadingMaterial() == nullptr)
        return;
    Camera& camera = *loop.camera;
    GfxDevice& device = GetGfxDevice();
    const GraphicsCaps& caps = GetGraphicsCaps();
    ShaderPassContext& context = GlobalPassContext();

    // 2. The sort, on a job while the set-up runs.
    const size_t count = queue.size();
    dynamic_array<int32_t> order(kMemRenderer);
    order.resize_uninitialized(count);
    // The array comes uninitialized, and the sort only permutes what it finds, so it has to start
    // as 0, 1, 2 and so on, with each object named once.
    for (size_t i = 0; i < count; ++i)
        order[i] = static_cast<int32_t>(i);
    const int opaqueSortMode = camera.GetOpaqueSortMode();
    DeferredSortJob sortJob{queue.data(), order.data(), count, opaqueSortMode == 0 || opaqueSortMode == 1};
    JobWaitHandle sortFence;
    // From here to the sync the job uses `sortJob`, `order` and the queue, two of which live on
    // this stack frame. None of them may be resized, changed or left behind in between.
    ScheduleJob(sortFence, &RunDeferredSortJob, &sortJob);

    // 3-4. Fades and ambient.
    const DeferredFadeValues fades = ComputeDeferredFadeValues(camera);
    SetBuiltinVectorByName(device, "orvex_ShadowFadeCenterAndType", fades.centerAndType);
    SetBuiltinVectorByName(device, "orvex_Ambient", GetDeferredAmbientColor());

    // 5. Target and layer table.
    RenderTexture* cameraTarget = camera.GetCurrentRenderTarget();
    // A null target means the back buffer, whose depth surface is asked of the device instead. A
    // real one is created now because the G-buffer pass binds its depth.
    if (cameraTarget != nullptr)
        cameraTarget->Create();
    // Built once and given to both the G-buffer pass and the lights, so the bits written for a
    // layer are the same ones the lights are told about.
    LayerStencilTable stencilTable;
    BuildLayerStencilTable(stencilTable, GetLayersExcludedByLights());

    // 6. Reflections.
    GraphicsSettings* settings = GetGraphicsSettingsPtr();
    const bool reflectionsEnabled =
        settings != nullptr &&
        settings->GetBuiltinShaderSettings(GraphicsSettings::kDeferredReflections).mode != 0 &&
        GetDeferredReflectionsMaterial() != nullptr;

    // 7. The loop owns the stencil bits from here on.
    const bool savedPassStencil = context.stencil;
    context.stencil = false;
    // While the G-buffer is drawn, z and w are 1 instead of the shadow distance and its inverse;
    // the full fade values are set just before the lights.
    SetBuiltinVectorByName(device, "orvex_LightmapFade", Vector4f(fades.fade.x, fades.fade.y, 1.0f, 1.0f));

    // 8-9. G-buffer.
    SyncFence(sortFence);
    const bool hdr = camera.GetIsHDRActiveForRender();
    DeferredRun run;
    run.loop = &loop;
    run.queue = &queue;
    run.order = order.data();
    run.count = count;
    run.hdr = hdr;
    RenderTexture* gbuffer[kDeferredGBufferCount] = {};
    bool leftoverReceivers = false;
    MinMaxAABB receiverBounds;
    RenderGBufferPass(run, cameraTarget, stencilTable, leftovers, leftoverReceivers, receiverBounds, gbuffer,
                      hdr, reflectionsEnabled);
    outDepthTexture = gbuffer[0];

    // 10-11. Lights.
    WidenReceiverBounds(receiverBounds);
    CullResults* results = loop.cullResults;
    // Gives the reference below something to bind to when there are no cull results; the visible
    // light list then simply stays empty.
    static const CulledLightSet kNoLights;
    const CulledLightSet& activeLights = results != nullptr ? results->activeLights : kNoLights;
    VisibleLightList lights;
    if (results != nullptr)
        PrepareVisibleLightList(lights, activeLights, *results, loop.shadowCullData, AABB(receiverBounds));

    // 12. Left-over objects into the depth.
    RenderSurfaceBase* targetDepth =
        cameraTarget != nullptr ? cameraTarget->GetDepthSurface() : device.GetBackBufferDepthSurface();
    // The mode is a set of bits: 1 asks for the depth texture and 2 for depth-normals, so a mode
    // of 3 gets both.
    const bool wantsDepthTexture = (camera.GetDepthTextureMode() & 1) != 0;
    // The left-overs were not drawn into the G-buffer, so the depth lacks them. They are added
    // when the camera wants a depth texture or when the main light is directional with shadows.
    if (caps.nativeDepthTextures &&
        (wantsDepthTexture || MainLightIsDirectionalWithShadows(activeLights, results)))
    {
        RenderSurfaceBase* color = gbuffer[0] != nullptr ? gbuffer[0]->GetColorSurface() : nullptr;
        RenderLeftoverShadowDepth(loop, cameraTarget, &leftovers, color, targetDepth, wantsDepthTexture);
        if (hdr)
            RenderTexture::SetActive(cameraTarget);
    }

    // 13. Depth resolve.
    RenderTexture* resolvedDepth = nullptr;
    TextureID resolvedDepthID = 0;
    bool depthFromLoop = false;
    const int depthFormat = cameraTarget != nullptr ? cameraTarget->GetDepthFormat() : kDepthFormat24;
    // Runs after the left-overs were added, so that the resolved depth includes them. If nothing
    // is resolved, the caller keeps RT0 as the depth output and `outDepthFromLoop` stays false.
    ResolveDeferredDepth(device, loop, depthFormat, resolvedDepth, resolvedDepthID, depthFromLoop);
    if (resolvedDepth != nullptr)
    {
        outDepthTexture = resolvedDepth;
        outDepthFromLoop = depthFromLoop;
    }

    // 14-15. Globals.
    ShaderPropertySheet& globals = context.properties;
    if (caps.nativeDepthTextures)
        SetCameraDepthTextureGlobals(globals, resolvedDepth, cameraTarget, camera);
    // Must precede the reflection and light stages, which follow with these textures as their
    // input.
    SetGBufferGlobals(globals, gbuffer);

    // 16. Reflections.
    if (reflectionsEnabled)
    {
        RenderTexture* reflections = nullptr;
        RenderDeferredReflections(run, cameraTarget, reflections);
        // Reflections are merged into RT3, the same target the final pass copies from, or the
        // camera target itself with HDR.
        CombineDeferredReflections(run, reflections, gbuffer[3]);
    }

    // 17-18. Lighting.
    SetBuiltinVectorByName(device, "orvex_LightmapFade", fades.fade);
    RenderDeferredLights(loop, GetDeferredShadingMaterial(), lights, cameraTarget, gbuffer, fades.fade,
                         stencilTable, leftoverReceivers);
    // No return lies between the save and this line, so the caller's value comes back on each path
    // that changed it.
    context.stencil = savedPassStencil;

    // 19. Final pass (with HDR the camera target already holds the light).
    if (hdr)
    {
        // There is nothing to copy with HDR, but the two events are still raised so that command
        // buffers attached to them run in either mode.
        RunDeferredCameraEvent(camera, kCameraEventBeforeFinalPass);
        RunDeferredCameraEvent(camera, kCameraEventAfterFinalPass);
    }
    else
        RenderDeferredFinalPass(run, cameraTarget, gbuffer[3]);

    // 20. Depth-normals.
    if ((camera.GetDepthTextureMode() & 2) != 0)
        outDepthNormalsTexture = RenderCameraDepthNormals(loop);

    // 21-22. Back to the camera target.
    RenderTexture::SetActive(cameraTarget);
    // The stencil may still hold the G-buffer's marks, which could disturb later draws that use
    // it. Only the stencil is cleared, so the colour and depth arguments have no effect.
    if (camera.GetClearStencilAfterLighting())
        GraphicsHelper::Clear(kGfxClearStencil, ColorRGBA(0.0f, 0.0f, 0.0f, 0.0f), 1.0f, 0, &globals);

    // 23. Restore.
    device.SetViewMatrix(loop.worldToCamera);
    device.SetOddNegativeScale(false);
    SetWorldTransformSign(device, false);
    ReleaseVisibleLightList(lights);
}
