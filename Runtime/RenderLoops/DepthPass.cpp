/*
 * Collects the shadow-caster draws of opaque objects, sorts them in a job and issues them on the
 * device to lay down camera depth. A Prepare call filters objects into entries and adds a render
 * node for what survives; Submit copies the shader context and schedules the sort; Execute runs
 * later through the callback, waits for the sort and walks the entries. Entries refer to nodes by
 * index, so both lists have to stay intact until Execute is done. The order of calls is therefore
 * Prepare, Submit, Execute.
 */
#include "Runtime/RenderLoops/DepthPass.h"

#include <cmath>

#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/RenderLoops/ReplacementPass.h"
#include "Runtime/Camera/DrawBatcher.h"
#include "Runtime/Lighting/Light/RenderNodeHelpers.h"
#include "Runtime/Gfx/GfxDevice/GfxDevice.h"
#include "Runtime/Gfx/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Gfx/Keywords/ShaderKeywords.h"
#include "Runtime/Shaders/Material/Material.h"
#include "Runtime/Shaders/Runtime/RuntimeShader.h"
#include "Runtime/Shaders/Runtime/ShaderPass.h"
#include "Runtime/Shaders/Runtime/SubShader.h"
#include "Runtime/Shaders/Shader/Shader.h"

namespace
{
// Queue indices above this one are transparent and cast no depth.
constexpr int kMaxDepthPassQueue = 2500;

// The shadow keywords of a directional light with hard shadows.
void SetDirectionalHardShadowKeywords(ShaderKeywordSet& keywords)
{
    // Keywords left on by an earlier light would select another variant of the shadow-caster pass,
    // so they are cleared before SHADOWS_DEPTH goes on.
    static const char* const kOff[] = {"SHADOWS_OFF", "SHADOWS_SCREEN", "SHADOWS_CUBE", "SHADOWS_SOFT",
                                       "SHADOWS_NATIVE"};
    for (const char* name : kOff)
    {
        const int index = GetShaderKeywordIndex(name);
        // A keyword is one bit in an array of 64-bit words: index 70 is bit 6 of word 1. A
        // negative index is skipped, since it would address memory in front of the array.
        if (index >= 0)
            keywords.bits[index / 64] &= ~(uint64_t(1) << (index % 64));
    }
    const int depth = GetShaderKeywordIndex("SHADOWS_DEPTH");
    if (depth >= 0)
        keywords.Enable(depth);
}
} // namespace

DepthPass::DepthPass() = default;

DepthPass::~DepthPass()
{
    // The sort job works on m_Entries, so it has to finish before the members are destroyed. This
    // matters when the pass is dropped without Execute having waited.
    SyncFence(m_SortFence);
    m_Nodes.Clear();
}

void DepthPass::Begin(size_t reserve, bool batching)
{
    // Taken once at prepare time: the distances in the sort keys come from this matrix and Execute
    // draws with the same one.
    m_WorldToCamera = GetPassWorldToCamera();
    m_Batching = batching ? 1 : 0;
    m_Entries.reserve(reserve);
}

void DepthPass::AddObject(const VisibleNode& node, Material* material, int materialIndex, float distance,
                          float lodFade, Shader* replacementShader, int32_t tagID, NodeMap& nodeMap)
{
    // The limit is inclusive: queue 2500 is still drawn, 2501 is dropped. The material's own queue
    // decides, even when a replacement shader is in force.
    if (material->GetActualRenderQueue() > kMaxDepthPassQueue)
        return;
    Shader* own = material->GetShader();
    Tintforge::RuntimeShader* ownRuntime = own != nullptr ? own->GetRuntimeShader() : nullptr;
    Shader* shader = own;
    int subShader;
    if (replacementShader != nullptr)
    {
        Tintforge::RuntimeShader* replacement = replacementShader->GetRuntimeShader();
        // A replacement shader without sub-shaders drops the object; there is no return to the
        // material's own shader.
        if (replacement == nullptr || replacement->subShaders.empty())
            return;
        shader = replacementShader;
        // With a tag, the material's value for it picks the matching replacement sub-shader, and a
        // negative result leaves the object out. Without a tag (tagID -1), sub-shader 0 serves
        // every material.
        subShader =
            tagID >= 0 ? GetReplacementSubShaderIndex(ownRuntime, replacement, tagID, material->GetTag(tagID))
                       : 0;
        if (subShader < 0)
            return;
    }
    else
    {
        if (own == nullptr)
            return;
        subShader = own->GetActiveSubShaderIndex();
    }
    int passIndex = -1;
    // Tested before a node is added, so a material that has no shadow-caster pass costs nothing
    // later. The pass index is dropped here because Execute looks the pass up again.
    if (shader->GetShadowCasterPassToUse(subShader, passIndex) == nullptr)
        return;
    const int32_t nodeIndex = AddPassRenderNode(m_Nodes, node, tagID, nodeMap);
    if (nodeIndex < 0)
        return;
    Entry entry;
    // EntryLess compares nothing but this key, so whatever should sit together in draw order
    // (sub-shader, static batch, distance, material) has to be packed into its 32 bits.
    entry.key =
        MakePassDrawKey(subShader, node.renderer->GetStaticBatchKey(), distance, material->GetInstanceID());
    entry.nodeIndex = nodeIndex;
    entry.subShaderIndex = subShader;
    entry.shader = shader;
    entry.materialIndex = materialIndex;
    entry.lodFade = lodFade;
    m_Entries.push_back(entry);
}

void DepthPass::PrepareFromNodes(const dynamic_array<VisibleNode>& nodes,
                                 const ShaderReplaceData* replaceData, bool batching)
{
    // Half the node count is just a starting capacity; the array grows when more entries arrive,
    // for instance from renderers with several materials.
    Begin(nodes.size() / 2, batching);
    Shader* replacement = replaceData != nullptr ? replaceData->replacementShader : nullptr;
    const int32_t tagID = replaceData != nullptr ? replaceData->replacementTagID : -1;
    NodeMap nodeMap;
    for (const VisibleNode& node : nodes)
    {
        BaseRenderer* renderer = node.renderer;
        // A shadows-only renderer is not seen by the camera, so its depth would hide or shade
        // things with a surface that never appears in the image.
        if (renderer == nullptr || renderer->m_CastShadows == kShadowCastingShadowsOnly)
            continue;
        // One distance per renderer, taken from its world bounds and shared by the keys of all its
        // materials.
        const float distance = GetPassViewZ(m_WorldToCamera, node.transformInfo.worldAABB);
        const int materialCount = renderer->GetMaterialCount();
        for (int i = 0; i < materialCount; ++i)
        {
            // Empty material slots are skipped but still counted: i must stay the real slot
            // number, because Execute indexes the node's material and subset arrays with it.
            if (Material* material = renderer->GetMaterial(i))
                AddObject(node, material, i, distance, node.lodFade, replacement, tagID, nodeMap);
        }
    }
}

void DepthPass::PrepareFromQueue(const RenderObjectDataQueue& queue, const ShaderReplaceData* replaceData,
                                 bool batching)
{
    Begin(queue.size() / 2, batching);
    Shader* replacement = replaceData != nullptr ? replaceData->replacementShader : nullptr;
    const int32_t tagID = replaceData != nullptr ? replaceData->replacementTagID : -1;
    NodeMap nodeMap;
    for (const RenderObjectData& object : queue)
    {
        // A queue item already stands for one material of one object and brings its own distance,
        // so there is no inner loop over materials as in PrepareFromNodes.
        if (object.visibleNode == nullptr || object.visibleNode->renderer == nullptr ||
            object.material == nullptr)
            continue;
        AddObject(*object.visibleNode, object.material, object.materialIndex, object.distance,
                  object.visibleNode->lodFade, replacement, tagID, nodeMap);
    }
}

void DepthPass::ExecuteCallback(void* userData)
{
    static_cast<DepthPass*>(userData)->Execute();
}

void DepthPass::Submit(ShaderPassContext& context)
{
    // The caller's context can change before the device gets to Execute, so the pass keeps its own
    // copy. Execute also edits the keywords in that copy.
    m_PassContext.CopyFrom(context);
    m_Sort.Schedule(m_SortFence, m_Entries);
    SubmitPassToDevice(*this, &ExecuteCallback, m_SortFence);
}

void DepthPass::Execute()
{
    // Until the sort is done the entries may be read half ordered, so the wait comes before
    // anything else.
    SyncFence(m_SortFence);
    GfxDevice& device = GetGfxDevice();
    device.SetViewMatrix(m_WorldToCamera);
    SetDirectionalHardShadowKeywords(m_PassContext.keywords);
    DrawBatcher batcher(device, 0);
    batcher.SetNodeQueue(&m_Nodes);

    // What two neighbouring entries must share to go on under the same applied pass. A difference
    // in one of these ends the batch.
    struct State
    {
        float fade = 0.0f;
        SharedMaterialData* material = nullptr;
        Shader* shader = nullptr;
        int subShader = -1;
        uint8_t nodeFlags = 0;
    } previous;
    const VertexChannelBindings* bindings = nullptr;
    bool havePrevious = false;
    for (const Entry& entry : m_Entries)
    {
        const uint32_t nodeIndex = static_cast<uint32_t>(entry.nodeIndex);
        RenderNode& node = m_Nodes.nodes[nodeIndex];
        // The slot was recorded at prepare time and is checked against the node's own material
        // count, so the arrays below are not read past their end.
        if (entry.materialIndex < 0 || entry.materialIndex >= node.materialCount)
            continue;
        SharedMaterialData* shared = m_Nodes.GetMaterials(node)[entry.materialIndex].sharedMaterial;
        if (shared == nullptr)
            continue;
        const uint8_t batchFlag = node.flags & kRenderNodeBatchable;
        const bool same = havePrevious && LODFadesDrawAlike(previous.fade, entry.lodFade) &&
                          previous.material == shared && previous.shader == entry.shader &&
                          previous.subShader == entry.subShaderIndex && previous.nodeFlags == batchFlag;
        if (!same)
        {
            // Waiting draws depend on the pass now applied, so they go out before ApplyPass
            // replaces it.
            batcher.Flush();
            previous = State{entry.lodFade, shared, entry.shader, entry.subShaderIndex, batchFlag};
            havePrevious = true;
            int passIndex = -1;
            Tintforge::Pass* pass = entry.shader->GetShadowCasterPassToUse(entry.subShaderIndex, passIndex);
            // Stays null when the sub-shader yields no pass. This entry and the following ones of
            // equal state are then skipped by the test below without another lookup.
            bindings = nullptr;
            if (pass != nullptr)
            {
                // The material's keywords (indices 0 to 127, in two words) count for this one
                // ApplyPass. Restoring the saved set keeps them from leaking into the next
                // material's variant.
                const ShaderKeywordSet saved = m_PassContext.keywords;
                m_PassContext.keywords.bits[0] |= shared->keywords.bits[0];
                m_PassContext.keywords.bits[1] |= shared->keywords.bits[1];
                bindings = pass->ApplyPass(shared->stateKey, &shared->properties, m_PassContext, entry.shader,
                                           entry.subShaderIndex);
                m_PassContext.keywords = saved;
            }
        }
        else if (m_Batching != 0 && batchFlag == 0)
        {
            // The state matches but the node cannot be merged, so it starts a batch of its own.
            // The pass stays applied, which is why the bindings are kept.
            batcher.Flush();
        }
        if (bindings == nullptr)
            continue;
        const AppliedPass applied{bindings, !entry.shader->IsBatchingDisabled(entry.lodFade)};
        batcher.AddNode(entry.nodeIndex, m_Nodes.GetSubsetIndices(node)[entry.materialIndex], applied);
    }
    batcher.Flush();
    // The node data is needed no longer once the last flush has issued its draws, so it is given
    // up here and not held until the destructor.
    m_Nodes.Clear();
}

void RenderDepthPassForNodes(const dynamic_array<VisibleNode>& nodes, const ShaderReplaceData* replaceData,
                             bool batching, ShaderPassContext& context)
{
    // On the heap because the device may call Execute after this function has returned.
    DepthPass* pass = ORVEX_NEW(DepthPass, kMemTempJobAlloc)();
    pass->PrepareFromNodes(nodes, replaceData, batching);
    pass->Submit(context);
}

void RenderDepthPassForQueue(const RenderObjectDataQueue& queue, const ShaderReplaceData* replaceData,
                             bool batching, ShaderPassContext& context)
{
    DepthPass* pass = ORVEX_NEW(DepthPass, kMemTempJobAlloc)();
    pass->PrepareFromQueue(queue, replaceData, batching);
    pass->Submit(context);
}
