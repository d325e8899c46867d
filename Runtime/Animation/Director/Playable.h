#pragma once

#include <atomic>
#include <bit>
#include <cstdint>

#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Foundation/Threads/AtomicContainers.h"
#include "Runtime/Mono/Scripting/ScriptingRuntime.h"

class Playable;
class AnimationPlayable;
class DirectorPlayer;
struct FrameData;

enum PlayState : int32_t
{
    kPlayStatePaused = 0,
    kPlayStatePlaying = 1,
};

// One weighted slot of a node's inputs or outputs. A null playable is a free
// slot; kPlayerMark stands for a DirectorPlayer and is never dereferenced.
struct PlayableConnection
{
    float weight;
    Playable* playable;
};

Playable* const kPlayerMark = reinterpret_cast<Playable*>(uintptr_t(2));

inline bool IsRealPlayable(const Playable* playable)
{
    return playable != nullptr && playable != kPlayerMark;
}

// A node's connection storage, pooled in five size classes: a record of class
// c reserves 4 << c connections in each array. The AtomicNode base is the
// free-list link while the record sits in the pool.
struct PlayableConnections : AtomicNode
{
    dynamic_array<PlayableConnection> inputs;
    dynamic_array<PlayableConnection> outputs;
    uint32_t sizeClass;

    explicit PlayableConnections(uint32_t c)
        : AtomicNode{}, inputs(kMemDynamicArray), outputs(kMemDynamicArray), sizeClass(c)
    {
    }

    // The pool makes each record in one block with the storage its arrays
    // borrow: past the record, from a line boundary, inputs first.
    static constexpr size_t kStorageOffset = 128;
    PlayableConnection* OwnStorage()
    {
        return reinterpret_cast<PlayableConnection*>(reinterpret_cast<char*>(this) + kStorageOffset);
    }
    // The inputs, found from the record's address while they are in its own
    // storage: the walk reads them without waiting for the array's pointer.
    const PlayableConnection* InputData() const
    {
        return inputs.owns_data() ? inputs.data()
                                  : reinterpret_cast<const PlayableConnection*>(
                                        reinterpret_cast<const char*>(this) + kStorageOffset);
    }
};
static_assert(sizeof(PlayableConnections) <= PlayableConnections::kStorageOffset,
              "a connection record's storage follows the record");

// The process-wide pool of connection records. Acquire and Release may be
// called from any thread: counters change by atomic additions and the free
// lists are lock-free stacks. Refill and Cleanup belong to the main thread.
// The main thread, which makes and destroys nearly every node, keeps the
// records it releases on free lists of its own, which it alone touches: its
// acquire and release then take no locked instruction. It falls back on the
// shared stacks when its own list is empty, and records released on other
// threads go there. A class's free records are both lists together.
class PlayableConnectionPool
{
public:
    static constexpr int kClassCount = 5;

    static PlayableConnections* Acquire(uint32_t sizeClass);
    static void Release(PlayableConnections* record);
    // Moves the record to the next size class (copying inputs, then outputs),
    // or doubles both arrays in place for the last class.
    static PlayableConnections* Grow(PlayableConnections* record);
    // Once a frame: every class that ran dry and has an empty free list gets
    // total x growth factor new free records.
    static void Refill();
    // Frees every free record; in-use records stay with their nodes.
    static void Cleanup();

    static void SetGrowthFactor(float factor) { s_GrowthFactor = factor; }
    static int32_t GetTotal(int c) { return s_Total[c].load(std::memory_order_relaxed); }
    static int32_t GetInUse(int c)
    {
        return s_InUse[c].load(std::memory_order_relaxed) + s_MainInUse[c].load(std::memory_order_relaxed);
    }
    static bool RanDry() { return s_RanDry.load(std::memory_order_relaxed) != 0; }

private:
    static PlayableConnections* Create(uint32_t sizeClass);
    static void Destroy(PlayableConnections* record);

    static float s_GrowthFactor;
    static std::atomic<int32_t> s_RanDry;
    static std::atomic<int32_t> s_Total[kClassCount];
    // In use: changes made on other threads, and those made on the main
    // thread (written by it alone, so a load and a store serve).
    static std::atomic<int32_t> s_InUse[kClassCount];
    static std::atomic<int32_t> s_MainInUse[kClassCount];
    static AtomicStack s_FreeLists[kClassCount];
    // The main thread's own free lists, linked through the records' nodes.
    static AtomicNode* s_MainFree[kClassCount];
};

// The frame data handed to script methods by value.
struct PlayableFrameData
{
    int32_t updateId;
    int32_t padding0;
    double time;
    double lastTime;
    float timeScale;
    int32_t padding1;
};
static_assert(sizeof(PlayableFrameData) == 32, "script frame data is 32 bytes");
static_assert(offsetof(PlayableFrameData, time) == 8 && offsetof(PlayableFrameData, lastTime) == 16 &&
                  offsetof(PlayableFrameData, timeScale) == 24,
              "script frame data layout");

// A node of a playable graph: ordered weighted inputs and ordered outputs.
// Script playables have a managed twin that holds a pointer back to the node;
// native playables (built without a class) have none.
//
// Graphs are built and changed on the main thread; the director's prepare
// jobs only read connections.
class Playable
{
public:
    // A node without a twin.
    Playable();
    // A node of the managed twin (may be null): pinned, its class's script
    // methods looked up, queued as a new script playable.
    explicit Playable(ScriptingObjectPtr twin);
    // A node whose twin is made from the class without a constructor; null
    // gives a node without a twin.
    explicit Playable(ScriptingClassPtr klass);
    Playable(const Playable&) = delete;
    Playable& operator=(const Playable&) = delete;
    virtual ~Playable();

    // The walk reads this base answer from the node itself; a class that
    // overrides it calls AskCanPrepareInJob in its constructors so that the
    // walk asks the override instead.
    virtual bool CanPrepareInJob() const { return m_ScriptMethodIndex == -1; }
    // The node as an animation playable, or null for other kinds.
    virtual AnimationPlayable* AsAnimationPlayable() { return nullptr; }
    virtual void PrepareFrame(const FrameData& frameData);
    virtual void SetTime(double time);
    virtual double GetTime() const { return 0.0; }
    virtual void SetPlayState(PlayState state);
    virtual PlayState GetPlayState() const { return m_PlayState; }
    virtual void ForwardToInputs(void* first, void* second);
    virtual void ProcessFrame(int32_t outputIndex, const FrameData& frameData, DirectorPlayer* player,
                              void* reserved);
    virtual void ReleaseScriptHandle();
    virtual bool SetInput(Playable* playable, int32_t index);
    virtual bool SetOutput(Playable* playable, int32_t index);

    static void DisconnectInput(Playable* node, int32_t index);
    static void ClearInputs(Playable* node);
    static void SetInputWeight(Playable* node, int32_t index, float weight);
    static float GetInputWeight(const Playable* node, int32_t index);
    static ScriptingObjectPtr GetManagedObject(const Playable* node);

    int32_t GetInputCount() const { return int32_t(m_Connections->inputs.size()); }
    int32_t GetOutputCount() const { return int32_t(m_Connections->outputs.size()); }
    const PlayableConnection& GetInput(int32_t i) const { return m_Connections->inputs[i]; }
    const PlayableConnection& GetOutput(int32_t i) const { return m_Connections->outputs[i]; }
    const PlayableConnections& GetConnections() const { return *m_Connections; }

    ScriptingObjectPtr GetTwin() const { return m_Twin; }
    // The twin forgets the node; the node keeps its handle until destroyed.
    void DetachTwin();
    // Once the scripting runtime is gone: the node forgets its twin and the
    // handle that went with the runtime, so destroying it frees neither.
    void AbandonScriptSide();
    int16_t GetScriptMethodIndex() const { return m_ScriptMethodIndex; }
    ScriptingGCHandle GetScriptHandle() const { return m_ScriptHandle; }

    // Frees every slot of a peer that points at this node (the outputs of its
    // inputs and the inputs of its outputs), so that no graph reaches it.
    void DetachFromPeers();

protected:
    void AskCanPrepareInJob() { m_AsksCanPrepareInJob = true; }

private:
    template <typename Visitor> friend struct PlayableWalk;
    void AttachTwin(ScriptingObjectPtr twin, ScriptingClassPtr klass);
    // The cached method of slot 0..3 of this node's script record, or null.
    ScriptingMethodPtr GetScriptMethod(int slot) const;

    // Points the input view at the connection record's inputs; called after
    // every change of the inputs' array (a push, a grown or a new record).
    void RefreshInputView();

    ScriptingObjectPtr m_Twin;
    PlayableConnections* m_Connections;
    // The inputs as the walk reads them, on the node's own line next to its
    // play state: the walk of a child finds its inputs without first waiting
    // for the connection record.
    const PlayableConnection* m_InputData;
    uint32_t m_InputCount;
    PlayState m_PlayState;
    int16_t m_ScriptMethodIndex;
    // Set when the node's class overrides CanPrepareInJob: the walk calls
    // the virtual only then, and otherwise tests the script method index.
    bool m_AsksCanPrepareInJob;
    ScriptingGCHandle m_ScriptHandle;
};

bool ConnectPlayables(Playable* source, Playable* target, int32_t sourceOutputPort, int32_t targetInputPort);

// The walk of a playable tree, parents before their inputs. The walk is a
// template over the visitor's type: with a visitor type of its own (the
// director's visitors through StaticPlayableVisitor) the compiler sees the
// call and makes it directly or inline; a plain function pointer works too.
typedef void (*PlayableVisitor)(const FrameData& frameData, Playable* node, Playable* parent, void* a,
                                intptr_t b, void* c);

template <PlayableVisitor kVisitor> struct StaticPlayableVisitor
{
    void operator()(const FrameData& frameData, Playable* node, Playable* parent, void* a, intptr_t b,
                    void* c) const
    {
        kVisitor(frameData, node, parent, a, b, c);
    }
};

template <typename Visitor = PlayableVisitor> struct PlayableTraverseState
{
    Visitor visitor;
    bool prepareInJobs;
    uint64_t hash;
    bool followPlayingInputs;
};

template <typename Visitor>
void TraversePlayables(PlayableTraverseState<Visitor>& state, const FrameData& frameData, Playable* node,
                       Playable* parent, void* a, intptr_t b, void* c, float weight);

// The two visitors of the director.
void PreparePlayableVisitor(const FrameData& frameData, Playable* node, Playable* parent, void* a, intptr_t b,
                            void* c);
void ProcessPlayableVisitor(const FrameData& frameData, Playable* node, Playable* parent, void* a, intptr_t b,
                            void* c);

// The node pointer a managed Playable object holds (its "m_Ptr" field).
Playable* GetManagedPlayableNode(ScriptingObjectPtr twin);
void SetManagedPlayableNode(ScriptingObjectPtr twin, Playable* node);

// Atomically increments the process-wide counter; the first ID is 1.
int32_t GeneratePlayableUniqueId();
void ResetPlayableUniqueIdForTests();

// The recursion of TraversePlayables, with the arguments that stay the same
// through one walk and its prepare-in-job answer, which a visitor cannot
// reach. It reads the stored play state of the inputs it considers. An input
// is visited in its parent's loop and the walk recurses only into inputs that
// have inputs of their own, so the leaves, most nodes of a tree, cost no
// call. The hash goes in and comes back by value, in a register for the
// whole walk.
template <typename Visitor> struct PlayableWalk
{
    const Visitor& visitor;
    const FrameData& frameData;
    void* a;
    intptr_t b;
    void* c;
    bool followPlayingInputs;
    bool prepareInJobs;

    void Visit(Playable* node, Playable* parent, float weight)
    {
        if (prepareInJobs &&
            !(node->m_AsksCanPrepareInJob ? node->CanPrepareInJob() : node->m_ScriptMethodIndex == -1))
            prepareInJobs = false;
        if (weight > 0.0f)
            visitor(frameData, node, parent, a, b, c);
    }

    // Kept out of line, also at the walk's top: inlined into its caller, the
    // loop's index, node and weights live on the stack across the recursive
    // call and each input waits on their reloads; in its own function they
    // stay in registers.
    [[gnu::noinline]] uint64_t WalkInputs(Playable* node, float weight, uint64_t hash)
    {
        // The input view is read again for each input: a visited input (a
        // script's PrepareFrame) may connect more inputs to this node, which
        // moves its record to a larger one or reallocates the last class's
        // arrays.
        for (uint32_t k = 0; k < node->m_InputCount; ++k)
        {
            const PlayableConnection& input = node->m_InputData[k];
            Playable* child = input.playable;
            const float inputWeight = input.weight;
            hash ^=
                std::rotl(uint64_t(reinterpret_cast<uintptr_t>(child)) * 0x106689D45497FDB5ull, int(k + 1));
            if (!IsRealPlayable(child))
                continue;
            if ((followPlayingInputs && child->m_PlayState == kPlayStatePlaying) || inputWeight > 0.0f)
            {
                const float childWeight = weight * inputWeight;
                Visit(child, node, childWeight);
                // Counted after the visit, which may have connected inputs to the child.
                if (child->m_InputCount != 0)
                    hash = WalkInputs(child, childWeight, hash);
            }
        }
        return hash;
    }
};

template <typename Visitor>
void TraversePlayables(PlayableTraverseState<Visitor>& state, const FrameData& frameData, Playable* node,
                       Playable* parent, void* a, intptr_t b, void* c, float weight)
{
    if (node == nullptr)
        return;
    if (parent == nullptr)
    {
        state.hash = 0;
        state.prepareInJobs = true;
    }
    PlayableWalk<Visitor> walk = {state.visitor,      frameData, a, b, c, state.followPlayingInputs,
                                  state.prepareInJobs};
    walk.Visit(node, parent, weight);
    state.hash = walk.WalkInputs(node, weight, state.hash);
    state.prepareInJobs = walk.prepareInJobs;
}
