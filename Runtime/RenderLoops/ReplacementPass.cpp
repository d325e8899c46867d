/*
 * Gathers object materials as entries, has a job sort them, and draws them with subshaders of one
 * replacement shader. Both prepare methods capture the camera matrix and feed AddObject, which
 * picks the subshader, stores a render node and packs the sort key. Submit copies the shader
 * context, schedules the sort and queues the pass behind its fence; Execute, reached through the
 * static callback, then draws the entries in order and clears the nodes. Entries and nodes are
 * shared between the two sides, so the preparing code must leave the pass alone after Submit.
 */
#include "Runtime/RenderLoops/ReplacementPass.h"

#include <cstring>

#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Camera/DrawBatcher.h"
#include "Runtime/Lighting/Light/RenderNodeHelpers.h"
#include "Runtime/Gfx/GfxDevice/GfxDevice.h"
#include "Runtime/Gfx/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Shaders/Material/Material.h"
#include "Runtime/Shaders/Parser/ShaderTags.h"
#include "Runtime/Shaders/Runtime/RuntimeShader.h"
#include "Runtime/Shaders/Runtime/ShaderPass.h"
#include "Runtime/Shaders/Runtime/SubShader.h"
#include "Runtime/Shaders/Shader/Shader.h"

PassDrawKey MakePassDrawKey(int subShaderIndex, uint32_t staticBatchKey, float distance,
                            int32_t materialInstanceID)
{
    // The float's bits are compared as an integer, which keeps non-negative distances in order.
    // Ten bits leave two steps per power of two: 1.0 gives 254, 1.5 gives 255 and 2.0 gives 256.
    // Subshader 1, batch key 3, distance 1.0 and instance ID 10 pack to 0x0819FC50. An index of 32
    // wraps to 0 here, but the entry keeps the full index for drawing.
    uint32_t distanceBits;
    std::memcpy(&distanceBits, &distance, sizeof(distanceBits));
    return (static_cast<uint32_t>(subShaderIndex & 0x1F) << 27) | ((staticBatchKey & 0xFFu) << 19) |
           ((distanceBits >> 22) << 9) | (((static_cast<uint32_t>(materialInstanceID) >> 1) & 0x1Fu) << 4);
}

ReplacementPass::ReplacementPass() = default;

ReplacementPass::~ReplacementPass()
{
    // The sort job works on m_Entries, so it must finish before the members are destroyed.
    SyncFence(m_SortFence);
    m_Nodes.Clear();
}

bool ReplacementPass::EntryLess(const Entry& a, const Entry& b)
{
    if (a.sortingKey != b.sortingKey)
        return a.sortingKey < b.sortingKey;
    if (a.key != b.key)
        return a.key < b.key;
    // Entries equal in all three keys compare false both ways, as a strict ordering requires.
    return a.extraSortKey > b.extraSortKey;
}

void ReplacementPass::Begin(size_t reserve)
{
    // Captured now because Execute runs later, when the current camera may have changed.
    m_WorldToCamera = GetPassWorldToCamera();
    m_Entries.reserve(reserve);
}

void ReplacementPass::AddObject(const VisibleNode& node, Material* material, int materialIndex,
                                float distance, float lodFade, Shader* shader, int32_t tagID,
                                NodeMap& nodeMap)
{
    BaseRenderer* renderer = node.renderer;
    Tintforge::RuntimeShader* replacement = shader->GetRuntimeShader();
    if (replacement == nullptr || replacement->subShaders.empty())
        return;
    int subShader = 0;
    // A negative tag ID skips the lookup and keeps subshader 0; with a tag, a material without a
    // matching subshader is left out.
    if (tagID >= 0)
    {
        Shader* own = material->GetShader();
        subShader = GetReplacementSubShaderIndex(own != nullptr ? own->GetRuntimeShader() : nullptr,
                                                 replacement, tagID, material->GetTag(tagID));
        if (subShader < 0)
            return;
    }
    // Done after the subshader choice, so rejected materials add no node.
    const int32_t nodeIndex = AddPassRenderNode(m_Nodes, node, tagID, nodeMap);
    if (nodeIndex < 0)
        return;
    Entry entry;
    entry.key =
        MakePassDrawKey(subShader, renderer->GetStaticBatchKey(), distance, material->GetInstanceID());
    entry.nodeIndex = nodeIndex;
    entry.subShaderIndex = subShader;
    entry.shader = shader;
    entry.materialIndex = materialIndex;
    entry.lodFade = lodFade;
    entry.sortingKey = renderer->m_SortingKey;
    entry.extraSortKey = static_cast<int16_t>(renderer->GetExtraSortKey());
    m_Entries.push_back(entry);
}

static int32_t TagIDOfName(const char* tagName)
{
    return tagName != nullptr && tagName[0] != '\0' ? GetShaderTagID(tagName) : -1;
}

void ReplacementPass::PrepareFromNodes(const dynamic_array<VisibleNode>& nodes, Shader* shader,
                                       const char* tagName)
{
    Begin(nodes.size() / 4);
    if (shader == nullptr)
        return;
    const int32_t tagID = TagIDOfName(tagName);
    NodeMap nodeMap;
    for (const VisibleNode& node : nodes)
    {
        BaseRenderer* renderer = node.renderer;
        if (renderer == nullptr)
            continue;
        // One distance per renderer, shared by all its materials.
        const float distance = GetPassViewZ(m_WorldToCamera, node.transformInfo.worldAABB);
        const int materialCount = renderer->GetMaterialCount();
        for (int i = 0; i < materialCount; ++i)
        {
            Material* material = renderer->GetMaterial(i);
            // An empty slot falls back to the default material here, whereas PrepareFromQueue
            // skips objects without one.
            if (material == nullptr)
                material = Material::GetDefaultMaterial();
            if (material != nullptr)
                AddObject(node, material, i, distance, node.lodFade, shader, tagID, nodeMap);
        }
    }
}

void ReplacementPass::PrepareFromQueue(const RenderObjectDataQueue& queue, Shader* shader,
                                       const char* tagName)
{
    Begin(queue.size() / 4);
    if (shader == nullptr)
        return;
    const int32_t tagID = TagIDOfName(tagName);
    NodeMap nodeMap;
    for (const RenderObjectData& object : queue)
    {
        if (object.visibleNode == nullptr || object.visibleNode->renderer == nullptr ||
            object.material == nullptr)
            continue;
        AddObject(*object.visibleNode, object.material, object.materialIndex, object.distance,
                  object.visibleNode->lodFade, shader, tagID, nodeMap);
    }
}

void ReplacementPass::ExecuteCallback(void* userData)
{
    static_cast<ReplacementPass*>(userData)->Execute();
}

void ReplacementPass::Submit(ShaderPassContext& context)
{
    // Execute may run after the caller has changed its context, so the pass keeps its own copy.
    m_PassContext.CopyFrom(context);
    // Must come before the hand-over, which takes the fence set here.
    m_Sort.Schedule(m_SortFence, m_Entries);
    SubmitPassToDevice(*this, &ExecuteCallback, m_SortFence);
}

void ReplacementPass::Execute()
{
    SyncFence(m_SortFence);
    GfxDevice& device = GetGfxDevice();
    device.SetViewMatrix(m_WorldToCamera);
    DrawBatcher batcher(device, 0);
    batcher.SetNodeQueue(&m_Nodes);
    for (const Entry& entry : m_Entries)
    {
        const uint32_t nodeIndex = static_cast<uint32_t>(entry.nodeIndex);
        RenderNode& node = m_Nodes.nodes[nodeIndex];
        if (entry.materialIndex < 0 || entry.materialIndex >= node.materialCount)
            continue;
        SharedMaterialData* shared = m_Nodes.GetMaterials(node)[entry.materialIndex].sharedMaterial;
        Tintforge::RuntimeShader* runtime = entry.shader->GetRuntimeShader();
        // The runtime shader is fetched again rather than carried over from AddObject, so the
        // stored index is checked against its current subshader count.
        if (shared == nullptr || runtime == nullptr ||
            entry.subShaderIndex >= static_cast<int>(runtime->subShaders.size()))
            continue;
        const int subset = m_Nodes.GetSubsetIndices(node)[entry.materialIndex];
        // Holds just the batching decision, made once per entry; the bindings differ per pass and
        // are filled in at the draw.
        const AppliedPass applied{nullptr, !entry.shader->IsBatchingDisabled(entry.lodFade)};
        Tintforge::SubShader& subShader = *runtime->subShaders[static_cast<size_t>(entry.subShaderIndex)];
        for (int p = 0; p < subShader.GetPassCount(); ++p)
        {
            // The material's keywords are added for one ApplyPass call and then taken back, so
            // they don't leak into later passes or entries.
            const ShaderKeywordSet saved = m_PassContext.keywords;
            m_PassContext.keywords.bits[0] |= shared->keywords.bits[0];
            m_PassContext.keywords.bits[1] |= shared->keywords.bits[1];
            const VertexChannelBindings* bindings = subShader.GetPass(p)->ApplyPass(
                shared->stateKey, &shared->properties, m_PassContext, entry.shader, entry.subShaderIndex);
            m_PassContext.keywords = saved;
            // Without bindings this pass is skipped, but the subshader's remaining passes are
            // still tried.
            if (bindings != nullptr)
                batcher.DrawNodeNow(entry.nodeIndex, subset, AppliedPass{bindings, applied.allowsBatching});
        }
    }
    // The batcher refers to m_Nodes, so it is flushed before they are cleared.
    batcher.Flush();
    m_Nodes.Clear();
}

void RenderReplacementPassForNodes(const dynamic_array<VisibleNode>& nodes, Shader* shader,
                                   const char* tagName, ShaderPassContext& context)
{
    // Submit gives up the reference created here, so the pass is neither released nor used
    // afterwards. A null shader still submits a pass, with no entries.
    ReplacementPass* pass = ORVEX_NEW(ReplacementPass, kMemTempJobAlloc)();
    pass->PrepareFromNodes(nodes, shader, tagName);
    pass->Submit(context);
}

void RenderReplacementPassForQueue(const RenderObjectDataQueue& queue, Shader* shader, const char* tagName,
                                   ShaderPassContext& context)
{
    ReplacementPass* pass = ORVEX_NEW(ReplacementPass, kMemTempJobAlloc)();
    pass->PrepareFromQueue(queue, shader, tagName);
    pass->Submit(context);
}
