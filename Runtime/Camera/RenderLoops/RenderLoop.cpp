/*
 * Turns the nodes that culling found visible into two queues of draw entries, opaque and
 * transparent, held by a per-camera loop object. A frame first refreshes the loop's camera
 * snapshot and empties the queues, then walks the nodes and their materials; the order matters
 * because entry distances are computed from that snapshot. Pointers to the cull results and shadow
 * cache stay in the loop only for the length of the frame call. The loop also keeps a table of
 * temporary render textures by slot, which goes back to the render buffer manager when the loop is
 * destroyed.
 */
#include "Runtime/Camera/RenderLoops/RenderLoop.h"

#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/RenderBufferManager.h"
#include "Runtime/Camera/RenderNodeHelpers.h"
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

// Takes the snapshot that the queue building reads, so it has to run before
// BuildRenderObjectQueues in each frame.
void RenderLoop::PrepareFrame(int flag, bool replacement)
{
    callerFlag = static_cast<uint8_t>(flag);
    hasReplacementShader = replacement;
    // Entries of the previous frame point at that frame's nodes, so they must go before new ones
    // are appended.
    opaqueQueue.resize_uninitialized(0);
    transparentQueue.resize_uninitialized(0);
    worldToCamera = camera->GetWorldToCameraMatrix();
    cameraPosition = camera->GetCameraToWorldMatrix().GetPosition();
    targetRect = camera->GetRenderTargetRect();
    imageFilters = camera->GetImageFilters();
    // Mode 2 forces sorting by depth along the view, mode 1 by distance from the camera point;
    // other values follow the camera's projection.
    switch (camera->GetTransparencySortMode())
    {
    case 2: orthographicDistance = true; break;
    case 1: orthographicDistance = false; break;
    default: orthographicDistance = camera->GetOrthographic(); break;
    }
}

void RenderLoop::SetRenderTextureSlot(int slot, RenderTexture* texture)
{
    if (slot < 0 || slot >= kRenderTextureSlotCount)
        return;
    // The slot's old pointer is overwritten, not released. A texture stored here is later passed
    // to ReleaseTempBuffer, so it should be one that the buffer manager handed out.
    renderTextures[slot] = texture;
}

RenderTexture* RenderLoop::GetRenderTextureSlot(int slot) const
{
    // This slot is answered from the current render target and not from the table, so the test
    // comes before the range check.
    if (slot == kActiveRenderTextureSlot)
        return RenderTexture::GetActive();
    if (slot < 0 || slot >= kRenderTextureSlotCount)
        return nullptr;
    return renderTextures[slot];
}

void RenderLoop::ReleaseRenderTextures()
{
    RenderBufferManager* manager = GetRenderBufferManagerPtr();
    // Iterates by reference so that the null written below lands in the table; a second call then
    // finds nothing to release twice.
    for (RenderTexture*& texture : renderTextures)
    {
        if (texture == nullptr)
            continue;
        // The slot is cleared even when there is no manager left to take the texture.
        if (manager != nullptr)
            manager->ReleaseTempBuffer(texture);
        texture = nullptr;
    }
}

void RenderLoop::RenderImageEffectsStage(RenderTexture* targetTexture, int stage)
{
    (void)targetTexture;
    (void)stage;
}

RenderLoop* CreateRenderLoop(Camera& camera)
{
    return ORVEX_NEW(RenderLoop, kMemRenderer)(camera);
}

void DeleteRenderLoop(RenderLoop* loop)
{
    // Uses the same memory label as CreateRenderLoop; the two calls form a pair.
    ORVEX_DELETE(loop, kMemRenderer);
}

namespace
{
int ComputeQueueIndex(const Material& material, const Shader* shader, bool replacement, int replacementSubShader)
{
    // A queue set on the material wins over both its own shader and a replacement shader; a
    // negative value means none is set.
    if (material.GetCustomRenderQueue() >= 0)
        return material.GetCustomRenderQueue();
    const Tintforge::RuntimeShader* runtime = shader != nullptr ? shader->GetRuntimeShader() : nullptr;
    // Without a runtime shader the entry gets 2000, which lies in the opaque range.
    if (runtime == nullptr)
        return 2000;
    // The index must already be a valid match; the caller drops materials with a negative one
    // before it gets here.
    if (replacement)
        return runtime->GetRenderQueue(replacementSubShader);
    return runtime->renderQueue;
}
} // namespace

// Appends one entry per material of each visible renderer, so a renderer with three materials can
// yield three entries that share a distance and batch key. Nothing is sorted here.
void BuildRenderObjectQueues(RenderLoop& loop, VisibleNode* nodes, size_t nodeCount, Shader* replacementShader,
                             int32_t replacementTagID)
{
    const Matrix4x4f& view = loop.worldToCamera;
    const Tintforge::RuntimeShader* replacementRuntime =
        replacementShader != nullptr ? replacementShader->GetRuntimeShader() : nullptr;
    // Fetched only when the first empty material slot turns up, then reused for the rest of the
    // walk.
    Material* defaultMaterial = nullptr;
    for (size_t n = 0; n < nodeCount; ++n)
    {
        VisibleNode& node = nodes[n];
        BaseRenderer* renderer = node.renderer;
        if (renderer == nullptr || renderer->m_CastShadows == kShadowCastingShadowsOnly)
            continue;
        const Vector3f& center = node.transformInfo.worldAABB.GetCenter();
        // Only the third row of the view matrix is needed, as it alone gives the view-space z of
        // the bounds' centre.
        const float viewZ = view.Get(2, 0) * center.x + view.Get(2, 1) * center.y + view.Get(2, 2) * center.z +
                            view.Get(2, 3);
        float baseDistance;
        if (loop.orthographicDistance)
            baseDistance = viewZ;
        else
        {
            const Vector3f d(center.x - loop.cameraPosition.x, center.y - loop.cameraPosition.y,
                             center.z - loop.cameraPosition.z);
            // The squared length is enough for ordering and saves a square root. It is negated so
            // that nearer means larger: an offset of (3, 0, 4) gives -25, one of (6, 0, 8) gives
            // -100.
            baseDistance = -(d.x * d.x + d.y * d.y + d.z * d.z);
        }
        // A positive fudge makes the entry sort as if it were farther away: -25 with a fudge of 3
        // becomes -28.
        const float sortDistance = baseDistance - renderer->GetSortingFudge();
        const uint32_t staticBatchKey = renderer->GetStaticBatchKey();
        const uint16_t negativeBit =
            (node.transformInfo.transformType & 4) != 0 ? kSubShaderOddNegativeScaleBit : uint16_t(0);
        const int materialCount = renderer->GetMaterialCount();
        for (int i = 0; i < materialCount; ++i)
        {
            Material* material = renderer->GetMaterial(i);
            if (material == nullptr)
            {
                if (defaultMaterial == nullptr)
                    defaultMaterial = Material::GetDefaultMaterial();
                material = defaultMaterial;
                if (material == nullptr)
                    continue;
            }
            Shader* shader = material->GetShader();
            int replacementSubShader = -1;
            if (replacementShader != nullptr)
            {
                const Tintforge::RuntimeShader* runtime = shader != nullptr ? shader->GetRuntimeShader() : nullptr;
                // A material's own tag value is passed when a tag is in use; -1 makes the helper
                // look at the shader's active sub-shader instead.
                replacementSubShader = GetReplacementSubShaderIndex(
                    runtime, replacementRuntime, replacementTagID,
                    replacementTagID >= 0 ? material->GetTag(replacementTagID) : -1);
                // With a replacement shader in force, a material without a matching sub-shader is
                // left out of both queues.
                if (replacementSubShader < 0)
                    continue;
            }
            RenderObjectData entry;
            entry.material = material;
            entry.queueIndex = static_cast<int16_t>(
                ComputeQueueIndex(*material, replacementShader != nullptr ? replacementShader : shader,
                                  replacementShader != nullptr, replacementSubShader));
            entry.subsetIndex = static_cast<int16_t>(renderer->GetSubsetIndex(i));
            // The sub-shader index and the negative-scale flag share one 16-bit field. Without a
            // replacement the index part holds the unset marker.
            entry.subShaderIndex = static_cast<uint16_t>(
                (replacementShader != nullptr ? static_cast<uint16_t>(replacementSubShader) : kSubShaderIndexUnset) |
                negativeBit);
            entry.materialIndex = static_cast<int16_t>(i);
            // Static index in the low half, dynamic index in the high half: static 3 with dynamic
            // 1 gives 0x00010003. The sorts compare this as one number, which groups entries that
            // use the same pair of lightmaps.
            entry.lightmapIndex = static_cast<uint32_t>(renderer->m_LightmapIndex) |
                                  (static_cast<uint32_t>(renderer->m_DynamicLightmapIndex) << 16);
            entry.staticBatchKey = staticBatchKey;
            entry.distance = sortDistance;
            entry.distanceAlongView = -viewZ;
            // Points into the caller's node array, which must neither move nor be freed while the
            // queues are in use.
            entry.visibleNode = &node;
            entry.shader = replacementShader != nullptr ? replacementShader : shader;
            entry.extraSortKey = static_cast<uint16_t>(renderer->GetExtraSortKey());
            entry.sortingKey = renderer->m_SortingKey;
            // The limit itself still counts as opaque; only higher queue indices go to the
            // transparent queue.
            if (entry.queueIndex > kQueueIndexMaxOpaque)
                loop.transparentQueue.push_back(entry);
            else
                loop.opaqueQueue.push_back(entry);
        }
    }
}

void DoRenderLoop(RenderLoop& loop, int renderingPath, CullResults& cullResults,
                  ShadowTextureCache* shadowTextureCache, int flag)
{
    (void)renderingPath;
    loop.cullResults = &cullResults;
    loop.shadowTextureCache = shadowTextureCache;
    loop.shadowCullData = cullResults.shadowCullData;
    const ShaderReplaceData& replace = cullResults.shaderReplaceData;
    loop.PrepareFrame(flag, replace.replacementShader != nullptr);
    BuildRenderObjectQueues(loop, cullResults.visibleNodes.data(), cullResults.visibleNodes.size(),
                            replace.replacementShader, replace.replacementTagID);
    // The loop outlives this call but does not own these objects, so it must not keep pointers to
    // them.
    loop.cullResults = nullptr;
    loop.shadowCullData = nullptr;
    loop.shadowTextureCache = nullptr;
}

void RenderLeftoverObjects(int renderingPath, RenderLoop& loop, CullResults& cullResults, bool depthFromLoop,
                           RenderTexture* depthTexture, RenderTexture* depthNormalsTexture,
                           RenderObjectDataQueue& leftovers)
{
    (void)renderingPath, (void)loop, (void)cullResults, (void)depthFromLoop, (void)depthTexture,
        (void)depthNormalsTexture, (void)leftovers;
}

void RenderDepthTexturesForQueue(Camera& camera, RenderTexture* depthTexture, RenderTexture* depthNormalsTexture,
                                 RenderObjectDataQueue& queue, const ShaderReplaceData& replaceData,
                                 bool depthFromLoop, bool skipDepth, bool afterLeftovers,
                                 ShaderPassContext& globalProperties)
{
    (void)camera, (void)depthTexture, (void)depthNormalsTexture, (void)queue, (void)replaceData,
        (void)depthFromLoop, (void)skipDepth, (void)afterLeftovers, (void)globalProperties;
}
