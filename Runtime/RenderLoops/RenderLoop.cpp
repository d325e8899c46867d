/*
 * Turns one camera's visible renderers into draw entries and drives the order in which they reach
 * the device. DoRenderLoop prepares the loop's per-frame state, then BuildRenderObjectQueues
 * splits the entries into an opaque and a transparent queue. The opaque queue goes through the
 * loop of the rendering path, and objects that loop can't draw follow in a forward pass. Skybox,
 * after-opaque image effects and the transparent queue come next, in that order. The cull results
 * are only borrowed for the duration of the call, while render textures placed in the loop's slots
 * stay there until ReleaseRenderTextures hands them back.
 */
#include "Runtime/RenderLoops/RenderLoop.h"

#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/RenderBufferManager.h"
#include "Runtime/Camera/CommandBuffers/CommandBufferList.h"
#include "Runtime/RenderLoops/DepthPass.h"
#include "Runtime/Camera/ImageFilters.h"
#include "Runtime/RenderLoops/CameraRenderEvent.h"
#include "Runtime/RenderLoops/DeferredShading.h"
#include "Runtime/RenderLoops/ForwardRenderLoop.h"
#include "Runtime/RenderLoops/PrePassRenderLoop.h"
#include "Runtime/Lighting/Light/RenderNodeHelpers.h"
#include "Runtime/RenderLoops/ReplacementPass.h"
#include "Runtime/Foundation/Math/ColorSpace.h"
#include "Runtime/Gfx/GfxDevice/GfxDevice.h"
#include "Runtime/Gfx/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Gfx/GraphicsCaps/GraphicsCaps.h"
#include "Runtime/Shaders/ScriptMapper/ScriptMapper.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Shaders/Material/Material.h"
#include "Runtime/Shaders/Runtime/RuntimeShader.h"
#include "Runtime/Shaders/Runtime/SubShader.h"
#include "Runtime/Shaders/Shader/Shader.h"
#include "Runtime/Textures/RenderTexture/RenderTexture.h"

RenderLoop::RenderLoop(Camera& owner)
    : camera(&owner), opaqueQueue(kMemDynamicArray), transparentQueue(kMemDynamicArray)
{
    worldToCamera.SetIdentity();
}

RenderLoop::~RenderLoop()
{
    ReleaseRenderTextures();
}

// Must run before BuildRenderObjectQueues, which appends to the queues emptied here and measures
// distances with the matrix, camera position and sort mode copied here. The copies are taken once,
// so a camera moved later in the frame doesn't affect the sorting.
void RenderLoop::PrepareFrame(int flag, bool replacement)
{
    callerFlag = static_cast<uint8_t>(flag);
    hasReplacementShader = replacement;
    opaqueQueue.resize_uninitialized(0);
    transparentQueue.resize_uninitialized(0);
    worldToCamera = camera->GetWorldToCameraMatrix();
    cameraPosition = camera->GetCameraToWorldMatrix().GetPosition();
    targetRect = camera->GetRenderTargetRect();
    imageFilters = camera->GetImageFilters();
    // Mode 2 forces sorting by depth along the view axis and mode 1 by distance from the camera
    // position. Any other mode follows the projection: view depth for an orthographic camera,
    // distance for a perspective one.
    switch (camera->GetTransparencySortMode())
    {
    case 2:
        orthographicDistance = true;
        break;
    case 1:
        orthographicDistance = false;
        break;
    default:
        orthographicDistance = camera->GetOrthographic();
        break;
    }
}

// Overwrites the pointer only: a texture already in the slot is not handed back to the buffer
// manager here. An index outside the array is ignored.
void RenderLoop::SetRenderTextureSlot(int slot, RenderTexture* texture)
{
    if (slot < 0 || slot >= kRenderTextureSlotCount)
        return;
    renderTextures[slot] = texture;
}

RenderTexture* RenderLoop::GetRenderTextureSlot(int slot) const
{
    // Tested before the range check because this index stands for whatever texture is active at
    // the time of the call, not for an element of the array.
    if (slot == kActiveRenderTextureSlot)
        return RenderTexture::GetActive();
    if (slot < 0 || slot >= kRenderTextureSlotCount)
        return nullptr;
    return renderTextures[slot];
}

void RenderLoop::ReleaseRenderTextures()
{
    RenderBufferManager* manager = GetRenderBufferManagerPtr();
    // Iterates by reference so that clearing the variable clears the slot itself. A second call,
    // such as the destructor's after an explicit release, then finds nothing to give back. Without
    // a manager the pointers are merely dropped.
    for (RenderTexture*& texture : renderTextures)
    {
        if (texture == nullptr)
            continue;
        if (manager != nullptr)
            manager->ReleaseTempBuffer(texture);
        texture = nullptr;
    }
}

namespace
{
// Makes the colour surface (of `owner`) and the depth surface the target.
void ActivateSurfaces(RenderSurfaceBase* color, RenderSurfaceBase* depth, RenderTexture* owner)
{
    RenderTargetSetup setup;
    SetRenderTargetSurfaces(setup, 1, &color, depth, 0, -1, 0);
    RenderTexture* textures[1] = {owner};
    ApplyRenderTargetSetup(setup, textures);
}

Shader* FindDepthNormalsShader()
{
    ScriptMapper* mapper = GetScriptMapperPtr();
    return mapper != nullptr ? mapper->FindShader("Hidden/Camera-DepthNormalTexture") : nullptr;
}

void RunCameraEvent(Camera& camera, int event)
{
    if (CommandBufferList* list = camera.GetCommandBuffers())
        ExecuteCommandBuffers(list, event, GlobalPassContext());
}
} // namespace

// Any stage other than kStageAfterOpaque is treated as the final one. The before and after camera
// events run even when the camera has no image filters, so command buffers attached to them don't
// depend on filters being present.
void RenderLoop::RenderImageEffectsStage(RenderTexture* targetTexture, int stage)
{
    const bool afterOpaque = stage == kStageAfterOpaque;
    RunCameraEvent(*camera,
                   afterOpaque ? kCameraEventBeforeImageEffectsOpaque : kCameraEventBeforeImageEffects);
    ImageFilterRecord* filters = camera->GetImageFilters();
    if (filters != nullptr)
    {
        const bool intermediate = camera->HasImageEffects();
        // A camera that draws straight to the display leaves no texture for the filters to read,
        // so their input has to be grabbed from the screen first. With an empty filter list the
        // grab is skipped.
        const bool copy = camera->RendersStraightToDisplay(intermediate) && !filters->IsEmpty();
        if (copy)
        {
            // Stays null in the after-opaque stage when no filter is registered for it, which
            // skips the grab.
            RenderTexture* destination = nullptr;
            if (afterOpaque)
                destination =
                    filters->GetAfterOpaqueFilters().empty() ? nullptr : filters->GetFirstTemporary();
            else
                destination = filters->GetStageSource(intermediate, true);
            if (destination != nullptr && IsGfxDevice())
            {
                const Rectf pixels = camera->GetPixelRect();
                // The casts drop fractions, so a pixel rectangle 640.5 wide is grabbed as 640.
                const RectInt rect{static_cast<int>(pixels.x), static_cast<int>(pixels.y),
                                   static_cast<int>(pixels.width), static_cast<int>(pixels.height)};
                GetGfxDevice().SetViewport(rect);
                destination->GrabPixels(rect.x, rect.y, rect.width, rect.height);
                Texture::SetUVVerticalFlip(destination, false);
            }
        }
        filters->RunStage(targetTexture, intermediate,
                          afterOpaque ? kImageFilterStageAfterOpaque : kImageFilterStageFinal, copy,
                          camera->IsHDRActive());
        // When nothing was copied, the camera's current target becomes the filters' stage source
        // before DoRenderLoop goes on to the transparent queue. In the copy case the camera keeps
        // the target it had.
        if (!copy && afterOpaque)
            camera->SetCurrentRenderTarget(filters->GetStageSource(intermediate, false));
    }
    RunCameraEvent(*camera,
                   afterOpaque ? kCameraEventAfterImageEffectsOpaque : kCameraEventAfterImageEffects);
}

// The result must go back through DeleteRenderLoop, which frees it under the same memory label.
// Its destructor also releases the textures still held in slots.
RenderLoop* CreateRenderLoop(Camera& camera)
{
    return ORVEX_NEW(RenderLoop, kMemRenderer)(camera);
}

void DeleteRenderLoop(RenderLoop* loop)
{
    ORVEX_DELETE(loop, kMemRenderer);
}

namespace
{
// The first rule that applies wins: the material's own queue, then 2000 when there is no runtime
// shader, then the queue of the chosen replacement subshader, then the shader's queue. A material
// with custom queue 3000 therefore stays at 3000 even when a replacement shader is in use.
int ComputeQueueIndex(const Material& material, const Shader* shader, bool replacement,
                      int replacementSubShader)
{
    if (material.GetCustomRenderQueue() >= 0)
        return material.GetCustomRenderQueue();
    const Tintforge::RuntimeShader* runtime = shader != nullptr ? shader->GetRuntimeShader() : nullptr;
    if (runtime == nullptr)
        return 2000;
    // The index is never negative here, since BuildRenderObjectQueues drops objects without a
    // matching replacement subshader before asking for a queue.
    if (replacement)
        return runtime->GetRenderQueue(replacementSubShader);
    return runtime->renderQueue;
}
} // namespace

// Adds one entry per material of each renderer, so a renderer with an opaque and a transparent
// material appears in both queues. Entries store the address of their node, so the node array must
// neither move nor be freed while the queues are in use.
void BuildRenderObjectQueues(RenderLoop& loop, VisibleNode* nodes, size_t nodeCount,
                             Shader* replacementShader, int32_t replacementTagID)
{
    const Matrix4x4f& view = loop.worldToCamera;
    const Tintforge::RuntimeShader* replacementRuntime =
        replacementShader != nullptr ? replacementShader->GetRuntimeShader() : nullptr;
    Material* defaultMaterial = nullptr;
    // Neighbouring renderers mostly share materials: the last material
    // reference and the last material's shader are looked up once.
    int32_t lastMaterialID = 0;
    Material* lastMaterial = nullptr;
    Material* lastShaderOwner = nullptr;
    Shader* lastShader = nullptr;
    // The renderers are scattered in memory: those a few nodes ahead are
    // fetched early (their virtual table pointer, settings and material list).
    constexpr size_t kLookahead = 8;
    for (size_t n = 0; n < nodeCount; ++n)
    {
        // The bound keeps the lookahead inside the array: with 10 nodes only the first two
        // iterations prefetch, for nodes 8 and 9.
        if (n + kLookahead < nodeCount)
            if (const BaseRenderer* ahead = nodes[n + kLookahead].renderer)
            {
                const char* bytes = reinterpret_cast<const char*>(ahead);
                __builtin_prefetch(bytes);
                __builtin_prefetch(bytes + 64);
                __builtin_prefetch(bytes + 128);
                __builtin_prefetch(bytes + 192);
                // Offset 255 rather than 256 reaches the last of the first 256 bytes. When the
                // object doesn't start on a 64-byte boundary, those bytes span five cache lines,
                // and the four offsets before this one touch only four of them.
                __builtin_prefetch(bytes + 255);
            }
        VisibleNode& node = nodes[n];
        BaseRenderer* renderer = node.renderer;
        // Renderers that only cast shadows get no entry, so the loops that draw from these queues
        // never see them.
        if (renderer == nullptr || renderer->m_CastShadows == kShadowCastingShadowsOnly)
            continue;
        const Vector3f& center = node.transformInfo.worldAABB.GetCenter();
        // Only the z row of the matrix is applied, since the view-space x and y of the centre
        // aren't needed.
        const float viewZ = view.Get(2, 0) * center.x + view.Get(2, 1) * center.y +
                            view.Get(2, 2) * center.z + view.Get(2, 3);
        float baseDistance;
        // Both measures are negative in front of the camera and rise towards zero as an object
        // gets nearer. With an identity view matrix and the camera at the origin, a centre at (3,
        // 0, -4) gives -4 by view depth and -(9 + 0 + 16) = -25 by distance. The distance stays
        // squared because that keeps the same order without a square root.
        if (loop.orthographicDistance)
            baseDistance = viewZ;
        else
        {
            const Vector3f d(center.x - loop.cameraPosition.x, center.y - loop.cameraPosition.y,
                             center.z - loop.cameraPosition.z);
            baseDistance = -(d.x * d.x + d.y * d.y + d.z * d.z);
        }
        // A positive fudge makes the object count as farther away. It is applied in the units of
        // the chosen measure: a fudge of 2 turns -4 into -6 by view depth, but -25 into -27 by
        // squared distance.
        const float sortDistance = baseDistance - renderer->GetSortingFudge();
        const uint32_t staticBatchKey = renderer->GetStaticBatchKey();
        // This bit shares a 16-bit field with the subshader index and is combined with it when the
        // entry is built, so code reading the index has to separate the two.
        const uint16_t negativeBit =
            (node.transformInfo.transformType & 4) != 0 ? kSubShaderOddNegativeScaleBit : uint16_t(0);
        const int materialCount = renderer->GetMaterialCount();
        for (int i = 0; i < materialCount; ++i)
        {
            const PPtr<Material> reference = renderer->GetMaterial(i);
            Material* material;
            // ID 0 is also the starting value of lastMaterialID, so it is kept from counting as a
            // match. A reference that resolved to null is remembered like any other, which spares
            // repeated lookups of a missing material.
            if (reference.GetInstanceID() != 0 && reference.GetInstanceID() == lastMaterialID)
                material = lastMaterial;
            else
            {
                material = reference;
                lastMaterialID = reference.GetInstanceID();
                lastMaterial = material;
            }
            if (material == nullptr)
            {
                // Fetched on the first material slot that needs it and reused for the rest of the
                // call. If there is no default material either, the slot produces no entry.
                if (defaultMaterial == nullptr)
                    defaultMaterial = Material::GetDefaultMaterial();
                material = defaultMaterial;
                if (material == nullptr)
                    continue;
            }
            // Compares the resolved material rather than the reference's ID, so the cache also
            // holds for the default material. The material can't be null at this point, so the
            // initial null never matches.
            if (material != lastShaderOwner)
            {
                lastShader = material->GetShader();
                lastShaderOwner = material;
            }
            Shader* shader = lastShader;
            int replacementSubShader = -1;
            if (replacementShader != nullptr)
            {
                const Tintforge::RuntimeShader* runtime =
                    shader != nullptr ? shader->GetRuntimeShader() : nullptr;
                // A negative tag ID means no tag was given to match on, and -1 is then passed in
                // place of the material's tag value.
                replacementSubShader = GetReplacementSubShaderIndex(
                    runtime, replacementRuntime, replacementTagID,
                    replacementTagID >= 0 ? material->GetTag(replacementTagID) : -1);
                // Without a matching subshader the object is left out of the frame's queues
                // altogether instead of falling back to its own shader.
                if (replacementSubShader < 0)
                    continue;
            }
            const int16_t queueIndex = static_cast<int16_t>(
                ComputeQueueIndex(*material, replacementShader != nullptr ? replacementShader : shader,
                                  replacementShader != nullptr, replacementSubShader));
            // Built in place in its queue: an entry assembled field by field
            // and then copied would be read back wide right after its
            // narrow writes, which stalls.
            RenderObjectDataQueue& target =
                queueIndex > kQueueIndexMaxOpaque ? loop.transparentQueue : loop.opaqueQueue;
            // The lightmap indices share one 32-bit value, the static one in the low half and the
            // dynamic one in the high half: 3 and 1 give 3 + 65536 = 65539. This relies on the
            // first index fitting in 16 bits. The view depth is negated, so a centre at view z -5
            // is stored as 5.
            target.emplace_back(material, queueIndex, static_cast<int16_t>(renderer->GetSubsetIndex(i)),
                                static_cast<uint16_t>((replacementShader != nullptr
                                                           ? static_cast<uint16_t>(replacementSubShader)
                                                           : kSubShaderIndexUnset) |
                                                      negativeBit),
                                static_cast<int16_t>(i),
                                static_cast<uint32_t>(renderer->m_LightmapIndex) |
                                    (static_cast<uint32_t>(renderer->m_DynamicLightmapIndex) << 16),
                                staticBatchKey, sortDistance, -viewZ, &node,
                                replacementShader != nullptr ? replacementShader : shader,
                                static_cast<uint16_t>(renderer->GetExtraSortKey()), renderer->m_SortingKey);
        }
    }
}

// Without a graphics device the queues are still built, but nothing is drawn. The pointers set on
// the loop here are valid only until the function returns.
void DoRenderLoop(RenderLoop& loop, int renderingPath, CullResults& cullResults,
                  CameraShadowMapCache* shadowMapCache, int flag)
{
    loop.cullResults = &cullResults;
    loop.shadowCullData = cullResults.shadowCullData;
    loop.shadowMapCache = shadowMapCache;
    const bool hasDevice = IsGfxDevice();
    // Remembered before any pass or command buffer runs and put back at the end, so a change made
    // in between doesn't outlast this camera.
    const bool wireframe = hasDevice && GetGfxDevice().GetWireframe();
    const ShaderReplaceData& replace = cullResults.shaderReplaceData;
    loop.PrepareFrame(flag, replace.replacementShader != nullptr);
    BuildRenderObjectQueues(loop, cullResults.visibleNodes.data(), cullResults.visibleNodes.size(),
                            replace.replacementShader, replace.replacementTagID);

    if (hasDevice)
    {
        GetGfxDevice().SetSRGBWrite(GetActiveColorSpace() == 1);

        // Paths 3 and 2 run their own loop where the device has it (the
        // capabilities of this system report no deferred shading, so the
        // player's cameras render forward); their left-overs and depth
        // textures follow. The forward path produces no depth textures inside
        // the loop.
        loop.queueStart = 0;
        // The same value ends the opaque range and later starts the transparent one, so the end is
        // exclusive. With opaque queues up to 2500, the opaque range runs from 0 to just below
        // 2501.
        loop.queueEnd = kQueueIndexMaxOpaque + 1;
        const GraphicsCaps& caps = GetGraphicsCaps();
        RenderObjectDataQueue leftovers(kMemRenderer);
        // Both textures stay null on the forward path, so the RenderDepthTexturesForQueue call
        // after the transparent objects returns at once.
        RenderTexture* depthTexture = nullptr;
        RenderTexture* depthNormalsTexture = nullptr;
        bool depthFromLoop = false;
        if (renderingPath == Camera::kRenderPathDeferred && caps.deferredShading)
        {
            RenderDeferredShading(loop, loop.opaqueQueue, leftovers, depthTexture, depthNormalsTexture,
                                  depthFromLoop);
            RenderLeftoverObjects(renderingPath, loop, cullResults, depthFromLoop, depthTexture,
                                  depthNormalsTexture, leftovers);
        }
        else if (renderingPath == Camera::kRenderPathPrePass && caps.deferredLighting)
        {
            DoPrePassRenderLoop(loop, loop.opaqueQueue, leftovers, depthTexture, depthNormalsTexture,
                                cullResults.shadowCullData, depthFromLoop);
            RenderLeftoverObjects(renderingPath, loop, cullResults, depthFromLoop, depthTexture,
                                  depthNormalsTexture, leftovers);
        }
        else
            DoForwardRenderLoop(loop, loop.opaqueQueue, true, false, cullResults.activeLights, true, 0);

        // Has to follow the opaque objects and precede the transparent ones, which blend over
        // whatever is already in the target. The after-opaque image effects come later still, so
        // they run on a frame that includes the sky.
        loop.camera->ClearSkybox();
        loop.RenderImageEffectsStage(loop.camera->GetTargetTexture(), RenderLoop::kStageAfterOpaque);

        loop.queueStart = kQueueIndexMaxOpaque + 1;
        loop.queueEnd = 5000;
        DoForwardRenderLoop(loop, loop.transparentQueue, false, false, cullResults.activeLights, false, 0);
        RenderDepthTexturesForQueue(*loop.camera, depthTexture, depthNormalsTexture, loop.transparentQueue,
                                    replace, depthFromLoop, false, false, GlobalPassContext());
        GetGfxDevice().SetWireframe(wireframe);
    }

    // The cull results belong to the caller, so the loop must not keep pointing at them. The
    // queues are not emptied until the next PrepareFrame, and their entries must not be read once
    // the visible nodes are gone.
    loop.cullResults = nullptr;
    loop.shadowCullData = nullptr;
    loop.shadowMapCache = nullptr;
}

// Must run after the path's own loop, which fills the leftover queue and the depth textures. The
// objects are drawn forward first, then added to the depth-normals texture. Because skipDepth is
// passed as true, the depth texture itself is not touched.
void RenderLeftoverObjects(int renderingPath, RenderLoop& loop, CullResults& cullResults, bool depthFromLoop,
                           RenderTexture* depthTexture, RenderTexture* depthNormalsTexture,
                           RenderObjectDataQueue& leftovers)
{
    (void)renderingPath;
    if (leftovers.empty())
        return;
    DoForwardRenderLoop(loop, leftovers, true, true, cullResults.activeLights, false,
                        kRenderFlagNoTargetCopy);
    RenderDepthTexturesForQueue(*loop.camera, depthTexture, depthNormalsTexture, leftovers,
                                cullResults.shaderReplaceData, depthFromLoop, true, true,
                                GlobalPassContext());
}

// Adds a queue's objects to the camera's depth textures, each in a separate pass. Every pass
// switches the render target and then calls SetupRender to restore the camera's own state, so the
// caller can go on drawing.
void RenderDepthTexturesForQueue(Camera& camera, RenderTexture* depthTexture,
                                 RenderTexture* depthNormalsTexture, RenderObjectDataQueue& queue,
                                 const ShaderReplaceData& replaceData, bool depthFromLoop, bool skipDepth,
                                 bool afterLeftovers, ShaderPassContext& globalProperties)
{
    // A null depth texture also rules out the depth-normals pass, even when that texture exists.
    if (depthTexture == nullptr || queue.empty() || !IsGfxDevice())
        return;
    GfxDevice& device = GetGfxDevice();
    const int setupFlags = afterLeftovers ? kRenderFlagSetRenderTarget
                                          : (kRenderFlagSetRenderTarget | kRenderFlagSecondaryFilterTarget);
    // Bit 1 of the mode asks for depth and bit 2 for depth and normals, so mode 3 can run both
    // passes in one call.
    if (!skipDepth && GetGraphicsCaps().nativeDepthTextures && (camera.GetDepthTextureMode() & 1) != 0)
    {
        // A depth texture made by the loop is activated whole, with its own surfaces. Otherwise
        // only its colour surface is used, paired with the depth surface active at this moment,
        // which must be read before the target changes.
        if (depthFromLoop)
            RenderTexture::SetActive(depthTexture);
        else
            ActivateSurfaces(depthTexture->GetColorSurface(), device.GetActiveRenderDepthSurface(),
                             depthTexture);
        RenderDepthPassForQueue(queue, &replaceData, false, globalProperties);
        camera.SetupRender(globalProperties, camera.GetMatricesSnapshot(), setupFlags);
    }
    if (depthNormalsTexture != nullptr && (camera.GetDepthTextureMode() & 2) != 0)
    {
        Shader* shader = FindDepthNormalsShader();
        if (shader != nullptr && shader->IsSupported())
        {
            // The active depth surface is queried afresh because the depth pass above may have
            // switched targets, and its SetupRender call has since restored the camera's.
            ActivateSurfaces(depthNormalsTexture->GetColorSurface(), device.GetActiveRenderDepthSurface(),
                             depthNormalsTexture);
            RenderReplacementPassForQueue(queue, shader, "RenderType", globalProperties);
            camera.SetupRender(globalProperties, camera.GetMatricesSnapshot(), setupFlags);
        }
    }
}
