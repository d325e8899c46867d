/*
 * Holds all that one depth-only pass needs between its preparation and its drawing: sorted
 * entries, the render nodes they index, a private shader context and the fence of the sort. The
 * two free functions allocate a pass, fill it from visible nodes or from a queue of render
 * objects, and submit it.
 */
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>

#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/DrawItem.h"
#include "Runtime/Camera/PassCommon.h"
#include "Runtime/RenderLoops/RenderObjectData.h"
#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Foundation/Jobs/JobQueue.h"
#include "Runtime/Foundation/Math/Matrix4x4f.h"
#include "Runtime/Gfx/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Gfx/PropertySheet/ShaderPropertySheet.h"

class BaseRenderer;
class Material;
class Shader;
struct ShaderReplaceData;

// Draws the shadow-caster pass of every opaque object (queue up to 2500)
// into the active target, the camera depth texture. Prepared on the main
// thread, sorted by a job, executed by the device's asynchronous commands.
// Allocated under kMemTempJobAlloc with one reference.
class DepthPass : public GfxDeviceAsyncCommand::Arg
{
public:
    // One draw, meaning one material slot of one renderer. Shader and sub-shader are settled at
    // prepare time, so Execute does not repeat the replacement logic.
    struct Entry
    {
        uint32_t key;
        // Index into m_Nodes.nodes, valid until Execute clears the queue.
        int32_t nodeIndex;
        int32_t subShaderIndex;
        Shader* shader;
        int32_t materialIndex;
        float lodFade;
    };

    DepthPass();
    ~DepthPass() override;

    // replaceData null or without a shader: each material's own shader.
    void PrepareFromNodes(const dynamic_array<VisibleNode>& nodes, const ShaderReplaceData* replaceData,
                          bool batching);
    void PrepareFromQueue(const RenderObjectDataQueue& queue, const ShaderReplaceData* replaceData,
                          bool batching);
    // Comes after one of the Prepare calls, as it schedules the sort over the entries they left.
    void Submit(ShaderPassContext& context);
    // Clears the nodes at its end, so one preparation serves one drawing.
    void Execute();

    const dynamic_array<Entry>& GetEntries() const { return m_Entries; }
    RenderNodeQueue& GetNodes() { return m_Nodes; }

    static bool EntryLess(const Entry& a, const Entry& b) { return a.key < b.key; }

    RenderNodeQueue m_Nodes{kMemTempJobAlloc};
    ShaderPassContext m_PassContext;
    ShaderPropertySheet m_Properties{kMemTempJobAlloc};
    int32_t m_Flag = 1;
    dynamic_array<Entry> m_Entries{kMemTempJobAlloc};
    // Waited on by Execute and again by the destructor, because the sort job works on m_Entries.
    JobWaitHandle m_SortFence;
    Matrix4x4f m_WorldToCamera;
    // 1 or 0. When 1, a node without the batchable flag flushes the batcher before it is added,
    // even if its state matches the last one.
    int32_t m_Batching = 0;

private:
    // Lives for one Prepare call and is handed to AddPassRenderNode for each accepted material.
    typedef std::map<BaseRenderer*, int32_t> NodeMap;
    void Begin(size_t reserve, bool batching);
    void AddObject(const VisibleNode& node, Material* material, int materialIndex, float distance,
                   float lodFade, Shader* replacementShader, int32_t tagID, NodeMap& nodeMap);
    static void ExecuteCallback(void* userData);

    PassSortJobs<Entry, &DepthPass::EntryLess> m_Sort;
};

void RenderDepthPassForNodes(const dynamic_array<VisibleNode>& nodes, const ShaderReplaceData* replaceData,
                             bool batching, ShaderPassContext& context);
void RenderDepthPassForQueue(const RenderObjectDataQueue& queue, const ShaderReplaceData* replaceData,
                             bool batching, ShaderPassContext& context);
