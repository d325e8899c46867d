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

// The 32-bit sort key of a pass entry: bits 27-31 the subshader index, 19-26
// the low byte of the renderer's static batch key, 9-18 bits 22-31 of the
// distance's float bits (a coarse distance), 4-8 bits 1-5 of the material's
// instance ID, 0-3 zero.
using PassDrawKey = uint32_t;
PassDrawKey MakePassDrawKey(int subShaderIndex, uint32_t staticBatchKey, float distance,
                            int32_t materialInstanceID);

// Draws a set of objects with a subshader of a replacement shader chosen by
// a tag. Prepared on the main thread, sorted by a job, executed by the
// device's asynchronous commands (the render thread behind a threaded
// device). Allocated under kMemTempJobAlloc with one reference.
class ReplacementPass : public GfxDeviceAsyncCommand::Arg
{
public:
    struct Entry
    {
        PassDrawKey key;
        int32_t nodeIndex;
        int32_t subShaderIndex;
        Shader* shader;
        int32_t materialIndex;
        float lodFade;
        uint32_t sortingKey;
        int16_t extraSortKey;
    };

    ReplacementPass();
    ~ReplacementPass() override;

    // Fills the pass; tagName null or empty means no tag.
    void PrepareFromNodes(const dynamic_array<VisibleNode>& nodes, Shader* shader, const char* tagName);
    void PrepareFromQueue(const RenderObjectDataQueue& queue, Shader* shader, const char* tagName);
    // Schedules the sort and hands the pass to the device; gives up the
    // caller's reference.
    void Submit(ShaderPassContext& context);
    // Device side: draws every entry in sorted order.
    void Execute();

    const dynamic_array<Entry>& GetEntries() const { return m_Entries; }
    RenderNodeQueue& GetNodes() { return m_Nodes; }

    // Orders entries: sorting key ascending, key ascending, extra sort key
    // descending.
    static bool EntryLess(const Entry& a, const Entry& b);

    RenderNodeQueue m_Nodes{kMemTempJobAlloc};
    ShaderPassContext m_PassContext;
    ShaderPropertySheet m_Properties{kMemTempJobAlloc};
    int32_t m_Flag = 1;
    dynamic_array<Entry> m_Entries{kMemTempJobAlloc};
    JobWaitHandle m_SortFence;
    Matrix4x4f m_WorldToCamera;

private:
    typedef std::map<BaseRenderer*, int32_t> NodeMap;
    void Begin(size_t reserve);
    void AddObject(const VisibleNode& node, Material* material, int materialIndex, float distance,
                   float lodFade, Shader* shader, int32_t tagID, NodeMap& nodeMap);
    static void ExecuteCallback(void* userData);

    PassSortJobs<Entry, &ReplacementPass::EntryLess> m_Sort;
};

// Draws the visible nodes / the queue with the replacement shader, choosing
// subshaders by the tag (null or empty: no tag, subshader 0 for all).
void RenderReplacementPassForNodes(const dynamic_array<VisibleNode>& nodes, Shader* shader,
                                   const char* tagName, ShaderPassContext& context);
void RenderReplacementPassForQueue(const RenderObjectDataQueue& queue, Shader* shader, const char* tagName,
                                   ShaderPassContext& context);
