#pragma once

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
// The same over draw items that name nodes of the queue.
void SubmitBatchedRenderNodes(RenderNodeQueue& queue, const DrawRun& run, const VertexChannelBindings& pass,
                              bool sharedProperties);

// One DrawBuffers over the sub-meshes of consecutive items of one static batch.
void DrawStaticBatch(Mesh& mesh, const MeshBuffers& buffers, const DrawItem* items, uint32_t count,
                     const VertexChannelBindings& pass);
void DrawStaticBatch(const RenderNode& node, const DrawItem* items, uint32_t count,
                     const VertexChannelBindings& pass);
