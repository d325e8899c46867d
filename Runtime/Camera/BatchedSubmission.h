#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/Camera/DrawItem.h"

class Mesh;
struct VertexChannelBindings;

// Batched submission of a run of draw items for one pass: items of one static
// batch are drawn with one DrawBuffers over their sub-meshes, consecutive
// small meshes are transformed into one dynamic batch (the device's dynamic
// batching, Runtime/Gfx/Batching/Batching.h), everything else is drawn alone.
// Items without a mesh or buffers are skipped. Draws through the current
// device.
void SubmitBatchedDraws(const DrawRun& run, const VertexChannelBindings& pass, bool sharedProperties);

// Where, from an item's DrawItemRenderer, the renderer keeps the fields the
// submission reads of it (its own pointer to the answers' table first). The
// items come in draw order, not memory order: with these the walk requests
// the renderers' lines a few items ahead instead of waiting on each one. The
// offsets are taken from one renderer of the run's class; on a renderer of
// another layout they only request lines that are not read (a prefetch
// never faults), and the draws stay the same.
struct DrawItemRendererFields
{
    static constexpr int kMaxOffsets = 4;
    std::ptrdiff_t offsets[kMaxOffsets] = {};
    int count = 0;
};
void SubmitBatchedDraws(const DrawRun& run, const VertexChannelBindings& pass, bool sharedProperties,
                        const DrawItemRendererFields& fields);
// The same over draw items that name nodes of the queue.
void SubmitBatchedRenderNodes(RenderNodeQueue& queue, const DrawRun& run, const VertexChannelBindings& pass,
                              bool sharedProperties);

// One DrawBuffers over the sub-meshes of consecutive items of one static batch.
void DrawStaticBatch(Mesh& mesh, const MeshBuffers& buffers, const DrawItem* items, uint32_t count,
                     const VertexChannelBindings& pass);
void DrawStaticBatch(const RenderNode& node, const DrawItem* items, uint32_t count,
                     const VertexChannelBindings& pass);
