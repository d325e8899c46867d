#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Mono/Scripting/ScriptingRuntime.h"

class DirectorGraph;
class DirectorPlayer;
class Playable;

// One root of a registered graph, as a stage walks it.
struct PrepareEntry
{
    DirectorGraph* graph;
    DirectorPlayer* player;
    int32_t outputIndex;
    Playable* root;
    uint64_t lastHash;
    // The hash of the entry's last prepare walk (written by the walk's job,
    // read on the main thread after it).
    uint64_t preparedHash = 0;
};

typedef dynamic_array<PrepareEntry> DirectorRecordList;
typedef void (*DirectorFrameCallback)(DirectorRecordList* records);

struct FrameCallbackEntry
{
    DirectorFrameCallback callback;
    DirectorRecordList records;
};

// The director: drives the registered playable graphs from nine hooks of the
// player loop (two clock advances and stages 0 to 6), caches the script
// methods of playable classes and owns the queues through which graphs leave
// and script playables come and go.
//
// Main thread, except the queue operations (any thread) and the clock and
// prepare jobs it schedules and waits for within one call.
class DirectorManager
{
public:
    static constexpr int kStageCount = 7;
    enum ScriptMethodSlot
    {
        kPrepareFrame = 0,
        kProcessFrame = 1,
        kOnSetTime = 2,
        kOnSetPlayState = 3,
        kScriptMethodCount = 4,
    };
    struct ScriptMethods
    {
        ScriptingMethodPtr method[kScriptMethodCount];
        uint8_t flag[kScriptMethodCount];
    };

    DirectorManager();
    virtual ~DirectorManager();
    DirectorManager(const DirectorManager&) = delete;
    DirectorManager& operator=(const DirectorManager&) = delete;

    void ExecuteStage(int stage);
    void AdvanceTime();
    void AdvanceFixedTime();

    void RegisterGraph(DirectorGraph* graph);
    void UnregisterGraph(DirectorGraph* graph);
    void RemovePlayer(DirectorPlayer* player);

    // 1-based index into the script method cache, or -1 when the class has
    // none of the four methods.
    int16_t GetScriptMethodsIndex(ScriptingClassPtr klass);
    const ScriptMethods* GetScriptMethods(int16_t index) const;
    size_t GetScriptMethodCacheSize() const { return m_ScriptMethodCache.size(); }

    // Safe from any thread; applied at the start of the next stage.
    void QueueGraphUnregister(DirectorGraph* graph);
    void QueuePlayableDestroy(Playable* playable);
    void QueueNewScriptPlayable(Playable* playable);

    void FlushGraphQueue();
    void FlushPlayableQueues();
    // Forgets the script method cache and destroys every script playable.
    void Reset();

    const DirectorRecordList& GetParallelPrepareList(int stage) const { return m_ParallelPrepare[stage]; }
    const DirectorRecordList& GetMainThreadPrepareList(int stage) const { return m_MainThreadPrepare[stage]; }
    const std::vector<FrameCallbackEntry>& GetFrameCallbacks(int stage) const
    {
        return m_FrameCallbacks[stage];
    }
    const dynamic_array<DirectorGraph*>& GetVariableStepGraphs() const { return m_VariableStepGraphs; }
    const dynamic_array<DirectorGraph*>& GetFixedStepGraphs() const { return m_FixedStepGraphs; }
    const dynamic_array<Playable*>& GetScriptPlayables() const { return m_ScriptPlayables; }

    // The prepare walk of one entry, then its topology check.
    static void RunPrepareEntry(PrepareEntry& entry);
    // Every node of the entry's graph prepares its frame (any thread).
    static void PrepareEntryWalk(PrepareEntry& entry);
    // Main thread, after the walk: a changed topology is told to the player.
    static void NotifyTopologyChange(PrepareEntry& entry);

private:
    void DestroyPlayable(Playable* playable);
    // The destructor's reset: it runs after the scripting runtime is gone
    // (the clean-up table comes last), so it frees the nodes without
    // touching their twins or GC handles.
    void DestroyScriptPlayablesWithoutRuntime();
    void ForgetGraphsOfRoot(const Playable* root);

    DirectorRecordList m_ParallelPrepare[kStageCount];
    DirectorRecordList m_MainThreadPrepare[kStageCount];
    std::vector<FrameCallbackEntry> m_FrameCallbacks[kStageCount];
    dynamic_array<DirectorGraph*> m_VariableStepGraphs;
    dynamic_array<DirectorGraph*> m_FixedStepGraphs;
    std::map<ScriptingClassPtr, int16_t> m_ScriptMethodMap;
    dynamic_array<ScriptMethods> m_ScriptMethodCache;
    dynamic_array<Playable*> m_ScriptPlayables;
};

DirectorManager& GetDirectorManager();
DirectorManager* GetDirectorManagerPtr();

// Made at engine start (init order 0) and destroyed at shutdown; tests that
// need a fresh manager recreate it through these.
void CreateDirectorManager();
void DestroyDirectorManager();
