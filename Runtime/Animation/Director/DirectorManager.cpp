/*
 * Drives registered playable graphs from the player loop: the hooks advance graph clocks in jobs,
 * then run numbered stages that walk the listed roots, tell players of topology changes and invoke
 * frame callbacks. RegisterGraph spreads one graph over a step list, a prepare list and callback
 * records, and UnregisterGraph has to clear the same places. Graph removals and script playables
 * arrive through atomic queues, which a stage drains before it walks a list. Script method lookups
 * are cached per class and handed out as 1-based indices.
 */
#include "Runtime/Animation/Director/DirectorManager.h"

#include <algorithm>

#include "Runtime/Animation/Animator/Animator.h"
#include "Runtime/Animation/Avatar/Avatar.h"
#include "Runtime/Animation/Controller/AnimatorController.h"
#include "Runtime/Animation/Clips/AnimationClip.h"
#include "Runtime/Animation/Director/DirectorGraph.h"
#include "Runtime/Animation/Director/DirectorPlayer.h"
#include "Runtime/Animation/Director/Playable.h"
#include "Runtime/Foundation/Callbacks/GlobalCallbacks.h"
#include "Runtime/Foundation/Jobs/JobSystem.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Threads/AtomicContainers.h"
#include "Runtime/Foundation/Utilities/InitCleanup.h"
#include "Runtime/Mono/Scripting/CommonScriptingClasses.h"
#include "Runtime/Objects/BaseClasses/GameManagerTable.h"
#include "Runtime/Objects/BaseClasses/PlayerClassCallbacks.h"
#include "Runtime/Player/Loop/PlayerLoopHooks.h"
#include "Runtime/Player/Scene/LoadSceneOperation.h"
#include "Runtime/Player/Settings/TimeManager.h"

namespace
{
// Null until CreateDirectorManager has finished and again after DestroyDirectorManager. The loop
// hooks dereference it without a test, which holds because the constructor installs them and the
// destructor clears them.
DirectorManager* s_DirectorManager = nullptr;

// The three queues; their nodes (label Director) carry one pointer each.
AtomicStack s_GraphUnregisterQueue;
// A playable on this queue is deleted when popped, so it may sit here once at most.
AtomicStack s_PlayableDestroyQueue;
AtomicStack s_NewScriptPlayableQueue;

// The deltas copied from the time manager: scaled (for time modes 1 and 0),
// unscaled, fixed step.
float s_ScaledDelta = 0.0f;
// AdvanceTime gives this the same value as s_ScaledDelta, so time modes 0 and 1 currently advance
// alike.
float s_ScaledDeltaMode0 = 0.0f;
// AdvanceTime writes the variable-step deltas before it schedules its jobs, and the jobs only read
// them, so they need no lock.
float s_UnscaledDelta = 0.0f;
float s_FixedDelta = 0.0f;

// The order has to match ScriptMethodSlot, because GetScriptMethodsIndex uses the position here as
// the slot: "OnSetTime" at position 2 fills method[kOnSetTime].
const char* const kScriptMethodNames[DirectorManager::kScriptMethodCount] = {"PrepareFrame", "ProcessFrame",
                                                                             "OnSetTime", "OnSetPlayState"};

// Allocates a node per push, which PopPointer frees. Both sides have to use the same memory label.
void PushPointer(AtomicStack& queue, void* pointer)
{
    AtomicNode* node = ORVEX_NEW(AtomicNode, kMemDirector)();
    node->_next = nullptr;
    node->data[0] = pointer;
    node->data[1] = nullptr;
    node->data[2] = nullptr;
    queue.Push(node);
}

// Null when the queue is empty.
void* PopPointer(AtomicStack& queue, bool& popped)
{
    AtomicNode* node = queue.Pop();
    // Kept apart from the return value, so a loop ends on an empty queue and not on the pointer it
    // received.
    popped = node != nullptr;
    if (node == nullptr)
        return nullptr;
    // Read before the delete, since the pointer is stored inside the node.
    void* pointer = node->data[0];
    ORVEX_DELETE(node, kMemDirector);
    return pointer;
}

// Removes the matching elements without keeping the order. The last element fills the gap and the
// index stays put, so the moved element is tested too: removing A from [A, B, C] gives [C, B], and
// C is looked at next.
template <class Array, class Predicate> void SwapRemoveAll(Array& array, Predicate matches)
{
    for (size_t i = 0; i < array.size();)
    {
        if (matches(array[i]))
        {
            array[i] = array[array.size() - 1];
            array.resize_uninitialized(array.size() - 1);
        }
        else
        {
            ++i;
        }
    }
}

// Removes one occurrence at most and reports whether it found one. UnregisterGraph uses the result
// to learn whether the graph was listed at all.
template <class T> bool SwapRemoveFirst(dynamic_array<T>& array, const T& value)
{
    for (size_t i = 0; i < array.size(); ++i)
    {
        if (array[i] == value)
        {
            array[i] = array[array.size() - 1];
            array.resize_uninitialized(array.size() - 1);
            return true;
        }
    }
    return false;
}

// Advances the graph at this index by the delta its time mode selects.
void AdvanceTimeJob(void* userData, unsigned index)
{
    DirectorGraph* graph = static_cast<DirectorGraph**>(userData)[index];
    float delta = 0.0f;
    switch (graph->GetTimeMode())
    {
    case kDirectorTimeModeUnscaled:
        delta = s_UnscaledDelta;
        break;
    case kDirectorTimeModeGameTime:
        delta = s_ScaledDelta;
        break;
    case kDirectorTimeModeScaled:
        delta = s_ScaledDeltaMode0;
        break;
    // Manual mode ends up here: the graph is still advanced, but by 0.
    default:
        break;
    }
    graph->AdvanceTime(delta);
}

// The time mode plays no part here: a fixed-step graph moves by the fixed delta even in manual
// mode.
void AdvanceFixedTimeJob(void* userData, unsigned index)
{
    static_cast<DirectorGraph**>(userData)[index]->AdvanceTime(s_FixedDelta);
}

// The prepare walks of a stage's parallel list, a few contiguous ranges of
// entries per job: one job per graph costs more than a small graph's walk.
constexpr int kPrepareRanges = 16;
constexpr int kEntriesPerPrepareJob = 4;
// Shared by the jobs of one wave. It lives on the stack of ExecuteStage and points into the
// storage of the prepare list, so the stage has to wait for the jobs before it returns or lets the
// list grow.
struct PrepareWave
{
    PrepareEntry* entries;
    BlockRange ranges[kPrepareRanges];
};

void PrepareRangeJob(void* userData, unsigned index)
{
    const PrepareWave& wave = *static_cast<const PrepareWave*>(userData);
    const BlockRange& range = wave.ranges[index];
    // The end is exclusive: startIndex 8 with rangeSize 4 walks entries 8 to 11.
    for (int64_t i = range.startIndex; i < range.startIndex + range.rangeSize; ++i)
        DirectorManager::PrepareEntryWalk(wave.entries[i]);
}

// The hooks of the player loop; the fixed-step ones and stages 3 and 4 run
// only while the application plays.
void HookAdvanceTime()
{
    // Not tied to play mode, and neither are stages 2, 5 and 6, so variable-step graphs also
    // advance while the application is not playing.
    GetDirectorManager().AdvanceTime();
}
void HookAdvanceFixedTime()
{
    if (IsApplicationPlaying())
        GetDirectorManager().AdvanceFixedTime();
}
void HookStage0()
{
    if (IsApplicationPlaying())
        GetDirectorManager().ExecuteStage(0);
}
void HookStage1()
{
    if (IsApplicationPlaying())
        GetDirectorManager().ExecuteStage(1);
}
void HookStage2()
{
    GetDirectorManager().ExecuteStage(2);
}
void HookStage3()
{
    if (IsApplicationPlaying())
        GetDirectorManager().ExecuteStage(3);
}
void HookStage4()
{
    if (IsApplicationPlaying())
        GetDirectorManager().ExecuteStage(4);
}
void HookStage5()
{
    GetDirectorManager().ExecuteStage(5);
}
void HookStage6()
{
    GetDirectorManager().ExecuteStage(6);
}

// A plain function, so the same pointer can be registered with three callback lists and later
// unregistered from them. The null test covers a callback that fires while no manager exists.
void ResetDirector()
{
    if (s_DirectorManager != nullptr)
        s_DirectorManager->Reset();
}

void InitializeDirector(void*)
{
    CreateDirectorManager();
}
void CleanupDirector(void*)
{
    DestroyDirectorManager();
}

// Its constructor runs during static initialization and hands over the pair of functions; the
// manager itself is made later, when InitializeDirector is called.
InitAndCleanupRegistration s_DirectorRegistration(&InitializeDirector, &CleanupDirector, 0);

// The player classes, the motions and the avatar are installed from here: whatever links
// the director reaches this unit, so the class list gets their code with it.
struct DirectorPlayerClassRegistration
{
    // Runs during static initialization, whose order between translation units is not fixed, so
    // nothing in here may depend on another unit's dynamically initialized objects.
    DirectorPlayerClassRegistration()
    {
        InstallPlayerClassCallbacks(DirectorPlayer::kClassID, &DirectorPlayer::RegisterClass, nullptr,
                                    nullptr, nullptr);
        InstallPlayerClassCallbacks(Motion::kClassID, &Motion::RegisterClass, nullptr, nullptr, nullptr);
        InstallPlayerClassCallbacks(AnimationClip::kClassID, &AnimationClip::RegisterClass,
                                    &AnimationClip::InitializeClass, nullptr, nullptr);
        InstallPlayerClassCallbacks(Avatar::kClassID, &Avatar::RegisterClass, nullptr, nullptr, nullptr);
        InstallPlayerClassCallbacks(RuntimeAnimatorController::kClassID,
                                    &RuntimeAnimatorController::RegisterClass, nullptr, nullptr, nullptr);
        InstallPlayerClassCallbacks(AnimatorController::kClassID, &AnimatorController::RegisterClass,
                                    &AnimatorController::InitializeClass, nullptr, nullptr);
        InstallPlayerClassCallbacks(Animator::kClassID, &Animator::RegisterClass, &Animator::InitializeClass,
                                    nullptr, nullptr);
    }
} s_DirectorPlayerClassRegistration;
} // namespace

// Requires an existing manager. Code that may run before creation or after destruction should use
// GetDirectorManagerPtr and test for null.
DirectorManager& GetDirectorManager()
{
    return *s_DirectorManager;
}
DirectorManager* GetDirectorManagerPtr()
{
    return s_DirectorManager;
}

// A second call keeps the existing manager. To get a fresh one, call DestroyDirectorManager first.
void CreateDirectorManager()
{
    if (s_DirectorManager != nullptr)
        return;
    PlayableConnectionPool::SetGrowthFactor(1.0f);
    // The pointer is set only once the constructor has returned, so code called from the
    // constructor cannot reach the manager through GetDirectorManager.
    s_DirectorManager = ORVEX_NEW(DirectorManager, kMemDirector)();
}

void DestroyDirectorManager()
{
    if (s_DirectorManager == nullptr)
        return;
    // The global pointer still names the manager while its destructor runs and is cleared
    // afterwards.
    ORVEX_DELETE(s_DirectorManager, kMemDirector);
    s_DirectorManager = nullptr;
}

DirectorManager::DirectorManager()
    : m_VariableStepGraphs(kMemDirector), m_FixedStepGraphs(kMemDirector), m_ScriptMethodCache(kMemDirector),
      m_ScriptPlayables(kMemDirector)
{
    for (int s = 0; s < kStageCount; ++s)
    {
        // The list arrays are default-constructed, so each element is assigned a list made with
        // the director's memory label.
        m_ParallelPrepare[s] = DirectorRecordList(kMemDirector);
        m_MainThreadPrepare[s] = DirectorRecordList(kMemDirector);
    }
    PlayerLoopHooks& hooks = GetPlayerLoopHooks();
    // A hook set here needs its matching reset in the destructor; one left behind would go through
    // a null manager after shutdown.
    hooks.DirectorBeforeFixedUpdate = &HookAdvanceTime;
    hooks.DirectorFixedStepBegin = &HookAdvanceFixedTime;
    hooks.DirectorFixedUpdate = &HookStage0;
    hooks.DirectorAfterFixedPhysics = &HookStage1;
    hooks.DirectorUpdate = &HookStage2;
    hooks.DirectorStage3 = &HookStage3;
    hooks.DirectorStage4 = &HookStage4;
    hooks.DirectorLateUpdate = &HookStage5;
    hooks.DirectorPreRender = &HookStage6;
    // Script playables and the method cache belong to one scene: a single
    // load drops them once the previous scene's objects are gone. The
    // player's quit drops them while the scripting runtime still runs.
    GetAfterSceneUnloadCallbacks().Register(&ResetDirector);
    GlobalCallbacks& callbacks = GetGlobalCallbacks();
    callbacks.exitPlayMode.Register(&ResetDirector);
    callbacks.playerQuit.Register(&ResetDirector);
}

DirectorManager::~DirectorManager()
{
    // Leaving graphs go first, then the playables, whose removal still searches the graph lists.
    // The connection pool is cleaned up only after the playables have been detached and deleted.
    FlushGraphQueue();
    DestroyScriptPlayablesWithoutRuntime();
    PlayableConnectionPool::Cleanup();
    GetAfterSceneUnloadCallbacks().Unregister(&ResetDirector);
    GlobalCallbacks& callbacks = GetGlobalCallbacks();
    callbacks.exitPlayMode.Unregister(&ResetDirector);
    callbacks.playerQuit.Unregister(&ResetDirector);
    PlayerLoopHooks& hooks = GetPlayerLoopHooks();
    hooks.DirectorBeforeFixedUpdate = nullptr;
    hooks.DirectorFixedStepBegin = nullptr;
    hooks.DirectorFixedUpdate = nullptr;
    hooks.DirectorAfterFixedPhysics = nullptr;
    hooks.DirectorUpdate = nullptr;
    hooks.DirectorStage3 = nullptr;
    hooks.DirectorStage4 = nullptr;
    hooks.DirectorLateUpdate = nullptr;
    hooks.DirectorPreRender = nullptr;
}

// ---- queues -------------------------------------------------------------------

void DirectorManager::QueueGraphUnregister(DirectorGraph* graph)
{
    // Keeps a graph to one node on the queue. With two, the first pop could free a released graph
    // and the second would hand back a dangling pointer.
    if (graph->IsQueued())
        return;
    graph->SetQueued(true);
    PushPointer(s_GraphUnregisterQueue, graph);
}

void DirectorManager::QueuePlayableDestroy(Playable* playable)
{
    // Nothing here filters duplicates: the caller must queue a playable once, since the flush
    // deletes what it pops.
    PushPointer(s_PlayableDestroyQueue, playable);
}

void DirectorManager::QueueNewScriptPlayable(Playable* playable)
{
    // The playable joins m_ScriptPlayables at the next flush, so the creating thread never touches
    // that list itself.
    PushPointer(s_NewScriptPlayableQueue, playable);
}

// Takes queued graphs out of the lists and frees those that have been released.
void DirectorManager::FlushGraphQueue()
{
    bool popped = true;
    for (;;)
    {
        DirectorGraph* graph = static_cast<DirectorGraph*>(PopPointer(s_GraphUnregisterQueue, popped));
        if (!popped)
            break;
        // Cleared before the graph is handled, so one that survives the flush can be queued again
        // later.
        graph->SetQueued(false);
        UnregisterGraph(graph);
        // A graph that was not released still belongs to its player: it is only unlisted and can
        // be registered again.
        if (graph->IsReleased())
            ORVEX_DELETE(graph, kMemDirector);
    }
}

// New playables are taken in before destroyed ones go. A playable made and released between two
// stages is on both queues; in the opposite order it would be deleted first and then added to the
// live list as a dangling pointer.
void DirectorManager::FlushPlayableQueues()
{
    bool popped = true;
    for (;;)
    {
        Playable* playable = static_cast<Playable*>(PopPointer(s_NewScriptPlayableQueue, popped));
        if (!popped)
            break;
        m_ScriptPlayables.push_back(playable);
    }
    for (;;)
    {
        Playable* playable = static_cast<Playable*>(PopPointer(s_PlayableDestroyQueue, popped));
        if (!popped)
            break;
        DestroyPlayable(playable);
    }
}

void DirectorManager::DestroyPlayable(Playable* playable)
{
    // Finds nothing when the playable is not on the live list, which is harmless.
    SwapRemoveFirst(m_ScriptPlayables, playable);
    // No peer slot and no registered graph may reach the node once it is gone.
    playable->DetachFromPeers();
    ForgetGraphsOfRoot(playable);
    // Has to come before the delete. On the shutdown path AbandonScriptSide has already run by
    // this point.
    playable->ReleaseScriptHandle();
    ORVEX_DELETE(playable, kMemDirector);
}

// Takes out whole graphs: if one of a graph's roots dies, its other roots also stop being walked
// until the graph is registered again.
void DirectorManager::ForgetGraphsOfRoot(const Playable* root)
{
    for (dynamic_array<DirectorGraph*>* list : {&m_VariableStepGraphs, &m_FixedStepGraphs})
    {
        for (size_t i = 0; i < list->size();)
        {
            DirectorGraph* graph = (*list)[i];
            if (!graph->HasRoot(root))
            {
                ++i;
                continue;
            }
            // This also ends the loop, since it shrinks the list being walked; skipping it for a
            // matching graph would leave the index on the same graph.
            UnregisterGraph(graph);
            graph->ForgetRoot(root);
            // The graph left this list by a swap: look at index i again.
        }
    }
}

void DirectorManager::Reset()
{
    // The map and the cache have to be dropped together, because the map's values are positions in
    // the cache.
    m_ScriptMethodMap.clear();
    // Swapping with a temporary hands the old storage to the temporary, which frees it at the end
    // of the statement.
    dynamic_array<ScriptMethods>(kMemDirector).swap(m_ScriptMethodCache);
    // A node released since the last stage is queued already and still on
    // the live list: it goes first, so that queuing the live list cannot
    // destroy it a second time. Playables still on the creation queue join
    // the live list on the way.
    FlushPlayableQueues();
    // This loop only queues. Destroying a playable here would remove it from the list being
    // iterated.
    for (Playable* playable : m_ScriptPlayables)
    {
        // The managed object can outlive the node, so its pointer to the node is cleared before
        // the node is freed.
        if (ScriptingObjectPtr twin = playable->GetTwin())
            SetManagedPlayableNode(twin, nullptr);
        playable->DetachTwin();
        QueuePlayableDestroy(playable);
    }
    FlushPlayableQueues();
}

// Does the work of Reset at shutdown, but each playable abandons its script side before
// DestroyPlayable reaches the handle release.
void DirectorManager::DestroyScriptPlayablesWithoutRuntime()
{
    m_ScriptMethodMap.clear();
    dynamic_array<ScriptMethods>(kMemDirector).swap(m_ScriptMethodCache);
    bool popped = true;
    // Creation queue first, as in FlushPlayableQueues, so a playable on both queues is listed
    // before it is destroyed and then leaves the list with its deletion.
    for (;;)
    {
        Playable* playable = static_cast<Playable*>(PopPointer(s_NewScriptPlayableQueue, popped));
        if (!popped)
            break;
        m_ScriptPlayables.push_back(playable);
    }
    for (;;)
    {
        Playable* playable = static_cast<Playable*>(PopPointer(s_PlayableDestroyQueue, popped));
        if (!popped)
            break;
        playable->AbandonScriptSide();
        DestroyPlayable(playable);
    }
    // DestroyPlayable removes the playable from this list, so each pass shortens it and the loop
    // ends. Taking the last element avoids iterating over a list that changes.
    while (!m_ScriptPlayables.empty())
    {
        Playable* playable = m_ScriptPlayables[m_ScriptPlayables.size() - 1];
        playable->AbandonScriptSide();
        DestroyPlayable(playable);
    }
}

// ---- graphs -------------------------------------------------------------------

void DirectorManager::RegisterGraph(DirectorGraph* graph)
{
    // A graph started again while its unregistration is still queued is
    // still listed: one listing only, or the queue would free a listed graph.
    UnregisterGraph(graph);
    // The prepare stage also picks the clock: stage 0 graphs advance with the fixed step, the
    // others with the variable step. A graph with stage 2 goes to m_VariableStepGraphs and its
    // entries to the prepare lists at index 2. The value has to be below kStageCount.
    const uint32_t stage = graph->GetPrepareStage();
    if (stage != 0)
        m_VariableStepGraphs.push_back(graph);
    else
        m_FixedStepGraphs.push_back(graph);
    dynamic_array<DirectorFrameCallbackRequest> requests(kMemTempAlloc);
    for (size_t j = 0; j < graph->GetPlayerCount(); ++j)
    {
        // Both hashes start at the graph's stored hash, so the first check reports a change only
        // if the walk computes a different one.
        const PrepareEntry entry = {graph,
                                    graph->GetPlayer(j),
                                    graph->GetOutputIndex(j),
                                    graph->GetRoot(j),
                                    graph->GetTopologyHash(j),
                                    graph->GetTopologyHash(j)};
        // Read once per registration: changing prepareInJobs later does not move existing entries
        // between the lists.
        if (graph->GetFrameData().prepareInJobs)
            m_ParallelPrepare[stage].push_back(entry);
        else
            m_MainThreadPrepare[stage].push_back(entry);

        // One array serves all players, so it is emptied before the next player adds its requests.
        requests.resize_uninitialized(0);
        entry.player->GetFrameCallbacks(requests);
        for (const DirectorFrameCallbackRequest& request : requests)
        {
            // Records are grouped by stage and callback function. Two players asking for the same
            // callback in stage 5 share one entry with two records, and the callback runs once for
            // both.
            std::vector<FrameCallbackEntry>& entries = m_FrameCallbacks[request.stage];
            FrameCallbackEntry* found = nullptr;
            for (FrameCallbackEntry& candidate : entries)
                if (candidate.callback == request.callback)
                    found = &candidate;
            if (found == nullptr)
            {
                entries.push_back(FrameCallbackEntry{request.callback, DirectorRecordList(kMemDynamicArray)});
                // Fetched after the push, because growing the vector may move its elements.
                found = &entries.back();
            }
            // This is a copy of the prepare entry; the prepare walk updates the hashes in the
            // prepare list, not here.
            found->records.push_back(entry);
        }
    }
}

// Does nothing for a graph that is not listed, so RegisterGraph can call it unconditionally. It
// never frees the graph; FlushGraphQueue does that.
void DirectorManager::UnregisterGraph(DirectorGraph* graph)
{
    // Both lists are searched rather than one chosen by prepare stage, since the stage may have
    // changed after registration.
    const bool wasVariable = SwapRemoveFirst(m_VariableStepGraphs, graph);
    const bool wasFixed = SwapRemoveFirst(m_FixedStepGraphs, graph);
    if (!wasVariable && !wasFixed)
        return;
    // Every stage: the prepare stage may have changed once the graph asked
    // to leave, before the queue took it out.
    auto ofGraph = [graph](const PrepareEntry& entry) { return entry.graph == graph; };
    for (int stage = 0; stage < kStageCount; ++stage)
    {
        SwapRemoveAll(m_ParallelPrepare[stage], ofGraph);
        SwapRemoveAll(m_MainThreadPrepare[stage], ofGraph);
    }
    // The callback entry stays even when its last record goes, so a callback has to cope with an
    // empty record list.
    for (std::vector<FrameCallbackEntry>& entries : m_FrameCallbacks)
        for (FrameCallbackEntry& entry : entries)
            SwapRemoveAll(entry.records, ofGraph);
}

// Unlists variable-step graphs whose sole player is this one; a graph shared with other players
// stays.
void DirectorManager::RemovePlayer(DirectorPlayer* player)
{
    for (size_t i = 0; i < m_VariableStepGraphs.size();)
    {
        DirectorGraph* graph = m_VariableStepGraphs[i];
        if (graph->GetPlayerCount() == 1 && graph->GetPlayer(0) == player)
            UnregisterGraph(graph);
        else
            ++i;
    }
}

// ---- frames -------------------------------------------------------------------

void DirectorManager::ExecuteStage(int stage)
{
    // Both queues are drained before any walk, so graphs and playables queued for removal by then
    // are gone from the lists this stage uses.
    FlushGraphQueue();
    FlushPlayableQueues();
    DirectorRecordList& parallel = m_ParallelPrepare[stage];
    if (!parallel.empty())
    {
        // The graphs that allow it prepare on the workers; their players
        // hear of topology changes here on the main thread, in list order.
        // The main-thread walks run after them, so that a script's
        // preparation never meets a graph a worker is walking.
        PrepareWave wave{parallel.data(), {}};
        const int count = int(parallel.size());
        // Capped at kPrepareRanges because the wave's range array has that fixed size.
        const int jobs = std::min(CalculateJobCount(count, kEntriesPerPrepareJob), kPrepareRanges);
        const int ranges = BuildJobRanges(wave.ranges, count, jobs);
        JobWaitHandle fence = {};
        ScheduleJobForEach(fence, &PrepareRangeJob, &wave, uint32_t(ranges), nullptr);
        // The wait protects the wave on this stack frame and makes the prepared hashes ready for
        // the checks below.
        SyncFence(fence);
        // A player told of a change may start graphs of this stage: walk by
        // index (a new entry holds its own hash, so it reads as unchanged).
        for (size_t i = 0; i < parallel.size(); ++i)
            NotifyTopologyChange(parallel[i]);
    }
    for (PrepareEntry& entry : m_MainThreadPrepare[stage])
        RunPrepareEntry(entry);
    // A callback may register graphs of this stage; walk by index.
    std::vector<FrameCallbackEntry>& entries = m_FrameCallbacks[stage];
    // The size is read again on each pass, so a callback entry appended during this loop still
    // runs in the same stage.
    for (size_t i = 0; i < entries.size(); ++i)
        entries[i].callback(&entries[i].records);
}

// Walks and checks back to back, so a player hears of its change before the next entry is walked.
// The parallel list instead finishes its walks before any player is told.
void DirectorManager::RunPrepareEntry(PrepareEntry& entry)
{
    PrepareEntryWalk(entry);
    NotifyTopologyChange(entry);
}

void DirectorManager::PrepareEntryWalk(PrepareEntry& entry)
{
    // The result goes to preparedHash and lastHash is left alone, so the main thread can compare
    // the two afterwards. An entry without a root keeps its old hash.
    if (entry.root != nullptr)
        entry.preparedHash = entry.graph->ComputeTopologyHash(entry.root);
}

// Tells the player once per change. With lastHash 5 and preparedHash 9 the player is told and
// lastHash becomes 9; if the next walk gives 9 again, nothing happens.
void DirectorManager::NotifyTopologyChange(PrepareEntry& entry)
{
    if (entry.root == nullptr)
        return;
    const uint64_t hash = entry.preparedHash;
    if (hash == entry.lastHash)
        return;
    FrameData& frameData = entry.graph->GetFrameData();
    // Set before the player is called, so the flag is visible in the frame data it receives. Other
    // flags are kept.
    frameData.frameFlags |= FrameData::kTopologyChanged;
    entry.player->OnGraphTopologyChanged(frameData, entry.root, entry.outputIndex);
    entry.lastHash = hash;
}

void DirectorManager::AdvanceTime()
{
    // Comes before the early return, so the pool is refilled even when no variable-step graph is
    // registered.
    PlayableConnectionPool::Refill();
    if (m_VariableStepGraphs.empty())
        return;
    // Without a time manager the deltas are 0, and the graphs are still advanced by that amount.
    const TimeManager* time = GetTimeManagerPtr();
    s_ScaledDelta = time != nullptr ? time->GetDeltaTime() : 0.0f;
    s_ScaledDeltaMode0 = s_ScaledDelta;
    s_UnscaledDelta = time != nullptr ? float(time->GetUnscaledDeltaTime()) : 0.0f;
    JobWaitHandle fence = {};
    ScheduleJobForEach(fence, &AdvanceTimeJob, m_VariableStepGraphs.data(),
                       uint32_t(m_VariableStepGraphs.size()), nullptr);
    // The jobs read the list's storage directly, so the list must not change until they are done.
    SyncFence(fence);
}

// Same pattern as AdvanceTime with a single delta and no pool refill.
void DirectorManager::AdvanceFixedTime()
{
    if (m_FixedStepGraphs.empty())
        return;
    const TimeManager* time = GetTimeManagerPtr();
    s_FixedDelta = time != nullptr ? time->GetFixedDeltaTime() : 0.0f;
    JobWaitHandle fence = {};
    ScheduleJobForEach(fence, &AdvanceFixedTimeJob, m_FixedStepGraphs.data(),
                       uint32_t(m_FixedStepGraphs.size()), nullptr);
    SyncFence(fence);
}

// ---- script methods -------------------------------------------------------------

namespace
{
ScriptingClassPtr GetManagedPlayableClass()
{
    return GetCommonScriptingClasses().playable;
}

// A class and its runtime variants (generic instances) map to one key, never
// past the managed Playable class.
ScriptingClassPtr NormalizeScriptClass(ScriptingClassPtr klass, ScriptingClassPtr playableClass)
{
    // Climbs until it meets a class that is not inflated or the managed Playable class. A null
    // class comes back as null.
    while (klass != nullptr && klass != playableClass && ScriptingClassIsInflated(klass))
    {
        ScriptingClassPtr parent = ScriptingClassGetParent(klass);
        // Without a parent the current class stays the key, so a non-null class never normalizes
        // to null.
        if (parent == nullptr)
            break;
        klass = parent;
    }
    return klass;
}
} // namespace

// Looks up the class as given, then its normalized form, and builds a record only if both miss.
// The result is stored under the normalized class.
int16_t DirectorManager::GetScriptMethodsIndex(ScriptingClassPtr klass)
{
    auto found = m_ScriptMethodMap.find(klass);
    if (found != m_ScriptMethodMap.end())
        return found->second;
    const ScriptingClassPtr playableClass = GetManagedPlayableClass();
    const ScriptingClassPtr normalized = NormalizeScriptClass(klass, playableClass);
    found = m_ScriptMethodMap.find(normalized);
    if (found != m_ScriptMethodMap.end())
        return found->second;

    // A class that declares none of the methods itself shares the record of
    // its base (or its -1), so subclasses of one script reuse one record.
    bool declaresAny = false;
    for (const char* name : kScriptMethodNames)
        declaresAny = declaresAny || ScriptingClassFindMethod(normalized, name, -1,
                                                              kScriptingSearchThisClassOnly) != nullptr;
    ScriptingClassPtr parent = normalized != nullptr ? ScriptingClassGetParent(normalized) : nullptr;
    if (!declaresAny)
    {
        // The recursion climbs one base at a time and stores a result for the classes it passes.
        // If Base declares PrepareFrame and has index 1, a Derived that declares none of the
        // methods also gets 1. Reaching the managed Playable class or running out of parents gives
        // -1.
        const int16_t inherited =
            parent != nullptr && parent != playableClass ? GetScriptMethodsIndex(parent) : int16_t(-1);
        m_ScriptMethodMap[normalized] = inherited;
        return inherited;
    }

    // Zeroed, so a slot whose method is not found keeps a null method and flag 0.
    ScriptMethods record = {};
    for (int slot = 0; slot < kScriptMethodCount; ++slot)
    {
        // Each slot is searched on its own and the nearest declaration wins. If Derived declares
        // ProcessFrame and its base PrepareFrame, the record takes slot 1 from Derived and slot 0
        // from the base.
        for (ScriptingClassPtr search = normalized; search != nullptr && search != playableClass;
             search = ScriptingClassGetParent(search))
        {
            ScriptingMethodPtr method =
                ScriptingClassFindMethod(search, kScriptMethodNames[slot], -1, kScriptingSearchThisClassOnly);
            if (method != nullptr)
            {
                record.method[slot] = method;
                record.flag[slot] = 1;
                break;
            }
        }
    }
    m_ScriptMethodCache.push_back(record);
    // Taken after the push, so the first record gets index 1.
    const int16_t index = int16_t(m_ScriptMethodCache.size());
    m_ScriptMethodMap[normalized] = index;
    return index;
}

// Index 1 maps to element 0; -1, 0 and values past the end give null. The pointer refers to the
// cache's own storage, so do not keep it across a call that may add a record or reset the cache.
const DirectorManager::ScriptMethods* DirectorManager::GetScriptMethods(int16_t index) const
{
    if (index < 1 || size_t(index) > m_ScriptMethodCache.size())
        return nullptr;
    return &m_ScriptMethodCache[size_t(index) - 1];
}
