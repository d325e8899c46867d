/*
 * Gathers consecutive draws that share an applied pass and renderer kind and submits them as one
 * run. AddRenderer and AddNode both pass through BeginDraw, which flushes the pending run when the
 * new draw cannot join it and says whether to queue the draw or issue it at once. Flush offers a
 * run of two or more to the batched draw of its first item and falls back to DrawOne for each
 * item. The two pending lists are parallel and must grow and empty together.
 */
#include "Runtime/Camera/DrawBatcher.h"

#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Gfx/GfxDevice/GfxDevice.h"
#include "Runtime/Gfx/GpuPrograms/VertexChannelBindings.h"
#include "Runtime/Player/Settings/BuildSettings.h"

namespace
{
constexpr size_t kInitialPendingCapacity = 128;

bool DynamicBatchingEnabled()
{
    // With no build settings available, dynamic batching counts as off.
    const BuildSettings* settings = GetBuildSettingsPtr();
    return settings != nullptr && settings->enableDynamicBatching;
}
} // namespace

// A batcher lives for one loop stage: its sheet and pending lists take the
// thread's temporary memory, so a frame's batching allocates nothing on the
// heap.
DrawBatcher::DrawBatcher(GfxDevice& device, int callerValue)
    : ShaderPropertySheet(kMemTempAlloc), m_Device(&device), m_BuiltinValues(&device.GetBuiltinParamValues()),
      m_CallerValue(callerValue), m_Pending(kMemTempAlloc), m_PendingRenderers(kMemTempAlloc)
{
    m_Pending.reserve(kInitialPendingCapacity);
    m_PendingRenderers.reserve(kInitialPendingCapacity);
}

DrawBatcher::~DrawBatcher()
{
    // Draws still pending are issued here, so the device, the node queue, the pending renderers
    // and the current pass's channel bindings must outlive the batcher.
    Flush();
}

void DrawBatcher::ApplyProperties()
{
    m_Device->SetShaderPropertiesCopied(*this);
    Clear(true);
}

bool DrawBatcher::BeginDraw(const AppliedPass& pass, uint8_t rendererKind, bool supportsBatching)
{
    ApplyPropertiesIfAny();
    const bool batch = pass.allowsBatching && supportsBatching;
    // A draw that cannot batch also flushes, which keeps the draw order: what was queued earlier
    // goes out before the caller issues this one. With passes A, A, B, the third draw submits the
    // two A items first.
    if (!m_HasCurrentPass || !(pass == m_CurrentPass) || rendererKind != m_CurrentRendererKind || !batch)
    {
        // Must come before the assignments below, because Flush draws the pending items with
        // m_CurrentPass.
        Flush();
        m_CurrentPass = pass;
        m_HasCurrentPass = true;
        m_CurrentRendererKind = rendererKind;
    }
    return batch;
}

void DrawBatcher::AddRenderer(BaseRenderer& renderer, const TransformInfo& transform, int subsetIndex,
                              const AppliedPass& pass)
{
    const bool batch = BeginDraw(pass, renderer.GetRendererType(), renderer.SupportsBatching());
    if (!batch)
    {
        if (pass.channels == nullptr)
            return;
        m_Device->SetWorldMatrixAndType(transform.worldMatrix, transform.transformType);
        renderer.Render(subsetIndex, *pass.channels);
        return;
    }
    // Built in place from its fields: a default-constructed item would
    // first be cleared and given an identity matrix, only to be overwritten.
    m_Pending.emplace_back(transform.worldMatrix, AsDrawItemRenderer(renderer), int32_t(-1),
                           int32_t(subsetIndex), DrawItemFlagsOf(transform.transformType),
                           transform.transformType);
    // One entry per pending item, in the same order; DrawOne and Flush look up both lists with one
    // index.
    m_PendingRenderers.push_back(&renderer);
}

DrawItemRenderer* DrawBatcher::AsDrawItemRenderer(BaseRenderer& renderer)
{
    // The distance between the two base parts is the same in every object of one dynamic type, so
    // it can be added without a new dynamic_cast. Classes A, A, A cost one cast; A, B, A cost
    // three, because just the last type is remembered. A failed cast is remembered too, through
    // m_CastIsDrawItem.
    const std::type_info& type = typeid(renderer);
    if (m_CastType != nullptr && *m_CastType == type)
        return m_CastIsDrawItem
                   ? reinterpret_cast<DrawItemRenderer*>(reinterpret_cast<char*>(&renderer) + m_CastOffset)
                   : nullptr;
    DrawItemRenderer* item = dynamic_cast<DrawItemRenderer*>(&renderer);
    m_CastType = &type;
    m_CastIsDrawItem = item != nullptr;
    m_CastOffset = item != nullptr ? reinterpret_cast<char*>(item) - reinterpret_cast<char*>(&renderer) : 0;
    return item;
}

void DrawBatcher::DrawRendererNow(BaseRenderer& renderer, const TransformInfo& transform, int subsetIndex,
                                  const AppliedPass& pass)
{
    ApplyPropertiesIfAny();
    if (pass.channels == nullptr)
        return;
    m_Device->SetWorldMatrixAndType(transform.worldMatrix, transform.transformType);
    renderer.Render(subsetIndex, *pass.channels);
}

void DrawBatcher::AddNode(int nodeIndex, int subsetIndex, const AppliedPass& pass)
{
    // Without a queue, or with an index outside it, the draw is dropped before it can disturb the
    // pending run.
    if (m_NodeQueue == nullptr || nodeIndex < 0 ||
        static_cast<size_t>(nodeIndex) >= m_NodeQueue->nodes.size())
        return;
    const RenderNode& node = m_NodeQueue->nodes[static_cast<size_t>(nodeIndex)];
    const bool batch =
        BeginDraw(pass, static_cast<uint8_t>(node.rendererType), (node.flags & kRenderNodeBatchable) != 0);
    if (!batch)
    {
        DrawNodeNow(nodeIndex, subsetIndex, pass);
        return;
    }
    // The item stores a node index and is resolved against m_NodeQueue at flush time, so the queue
    // must not be replaced or cleared while node draws are pending.
    m_Pending.emplace_back(node.worldMatrix, static_cast<DrawItemRenderer*>(nullptr), int32_t(nodeIndex),
                           int32_t(subsetIndex), DrawItemFlagsOf(node.transformType), node.transformType);
    m_PendingRenderers.push_back(nullptr);
}

void DrawBatcher::DrawNodeNow(int nodeIndex, int subsetIndex, const AppliedPass& pass)
{
    ApplyPropertiesIfAny();
    if (m_NodeQueue == nullptr || pass.channels == nullptr || nodeIndex < 0 ||
        static_cast<size_t>(nodeIndex) >= m_NodeQueue->nodes.size())
        return;
    const RenderNode& node = m_NodeQueue->nodes[static_cast<size_t>(nodeIndex)];
    m_Device->SetWorldMatrixAndType(node.worldMatrix, node.transformType);
    // The node's own callback takes precedence over its renderer. The renderer is held as void*,
    // and casting it back adjusts no address, so it must have been stored from a BaseRenderer
    // pointer.
    if (node.renderCallback != nullptr)
        node.renderCallback(*m_NodeQueue, static_cast<uint32_t>(nodeIndex), *pass.channels, subsetIndex);
    else if (node.renderer != nullptr)
        static_cast<BaseRenderer*>(node.renderer)->Render(subsetIndex, *pass.channels);
}

// Relies on Flush having checked that the current pass has channels; it dereferences them without
// a test.
void DrawBatcher::DrawOne(size_t index)
{
    const DrawItem& item = m_Pending[index];
    const VertexChannelBindings& channels = *m_CurrentPass.channels;
    m_Device->SetWorldMatrixAndType(item.worldMatrix, item.renderLoopData);
    // A null entry marks an item added by AddNode, which is drawn through its queue index instead.
    if (BaseRenderer* renderer = m_PendingRenderers[index])
    {
        renderer->Render(item.subMeshIndex, channels);
        return;
    }
    const RenderNode& node = m_NodeQueue->nodes[static_cast<size_t>(item.nodeIndex)];
    if (node.renderCallback != nullptr)
        node.renderCallback(*m_NodeQueue, static_cast<uint32_t>(item.nodeIndex), channels, item.subMeshIndex);
    else if (node.renderer != nullptr)
        static_cast<BaseRenderer*>(node.renderer)->Render(item.subMeshIndex, channels);
}

void DrawBatcher::Flush()
{
    const size_t count = m_Pending.size();
    if (count == 0)
        return;
    if (m_CurrentPass.channels != nullptr)
    {
        // A single item gains nothing from batched submission and takes the direct path.
        if (count == 1)
            DrawOne(0);
        else
        {
            DrawRun run;
            run.items = m_Pending.data();
            run.count = static_cast<uint32_t>(count);
            run.dynamicBatching = m_BatchingAllowed && DynamicBatchingEnabled();
            bool handled = false;
            // The first entry picks the path for the whole run.
            if (BaseRenderer* first = m_PendingRenderers[0])
            {
                // Batched submission reads items through their DrawItemRenderer.
                bool allDrawItems = true;
                for (size_t i = 0; i < count && allDrawItems; ++i)
                    allDrawItems = m_Pending[i].renderer != nullptr;
                // RenderMultiple may decline by returning false; the run is then drawn item by
                // item below.
                if (allDrawItems)
                    handled = first->RenderMultiple(run, *m_CurrentPass.channels);
            }
            else
            {
                const RenderNode& node = m_NodeQueue->nodes[static_cast<size_t>(m_Pending[0].nodeIndex)];
                if (node.renderMultipleCallback != nullptr)
                {
                    // The callback returns nothing, so a run given to it counts as drawn.
                    node.renderMultipleCallback(*m_NodeQueue, run, *m_CurrentPass.channels);
                    handled = true;
                }
            }
            if (!handled)
                for (size_t i = 0; i < count; ++i)
                    DrawOne(i);
        }
    }
    // Emptied even when the pass had no channels and nothing was drawn, so skipped items do not
    // leak into the next run.
    m_Pending.resize_uninitialized(0);
    m_PendingRenderers.resize_uninitialized(0);
}
