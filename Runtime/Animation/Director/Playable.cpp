/*
 * Implements the nodes of a playable graph and the pool that holds their connections. A node takes
 * a record from the pool when built, trades it for a larger one as inputs are added, and gives it
 * back when destroyed. Time and play state are pushed from a node down through its inputs, while
 * the frame visitors call one node at a time and leave the descent to the walk. Nodes with a
 * managed twin forward these calls to script methods found through an index that the director
 * manager hands out. Whatever changes the inputs array must refresh the node's cached input view,
 * because the walk reads only that view.
 */
#include "Runtime/Animation/Director/Playable.h"

#include <cstring>
#include <new>

#include "Runtime/Animation/Director/DirectorGraph.h"
#include "Runtime/Animation/Director/DirectorManager.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Strings/StringFormat.h"
#include "Runtime/Foundation/Threads/Thread.h"
#include "Runtime/Mono/Scripting/CommonScriptingClasses.h"
#include "Runtime/Mono/Scripting/ScriptingInvocation.h"
#include "Runtime/Mono/Scripting/ScriptingRuntime.h"

// ---- pool ---------------------------------------------------------------------

float PlayableConnectionPool::s_GrowthFactor = 1.0f;
// Set to 1 when Acquire has to allocate, and cleared by Refill; while it is 0, Refill returns at
// once.
std::atomic<int32_t> PlayableConnectionPool::s_RanDry{0};
// Counts the records that exist, free or in use; Create adds one and Cleanup subtracts one for
// each record it destroys.
std::atomic<int32_t> PlayableConnectionPool::s_Total[kClassCount] = {};
std::atomic<int32_t> PlayableConnectionPool::s_InUse[kClassCount] = {};
std::atomic<int32_t> PlayableConnectionPool::s_MainInUse[kClassCount] = {};
AtomicStack PlayableConnectionPool::s_FreeLists[kClassCount];
AtomicNode* PlayableConnectionPool::s_MainFree[kClassCount] = {};

namespace
{
// A counter only the calling thread writes: a load and a store, no locked
// instruction.
inline void AddOwned(std::atomic<int32_t>& counter, int32_t delta)
{
    counter.store(counter.load(std::memory_order_relaxed) + delta, std::memory_order_relaxed);
}
} // namespace

// A record and the storage its two arrays reserve are one block: a walk that
// reads a node's record goes on to its inputs, which lie right behind it,
// instead of chasing a pointer to another allocation. The arrays borrow that
// storage; a last-class record that doubles moves to storage of its own.
PlayableConnections* PlayableConnectionPool::Create(uint32_t sizeClass)
{
    // The size covers both arrays. Class 2 gives 4 << 2 = 16 connections each, so 32 connections
    // are reserved behind the record.
    const size_t capacity = size_t(4) << sizeClass;
    void* block = ORVEX_MALLOC_ALIGNED(
        kMemDirector, PlayableConnections::kStorageOffset + 2 * capacity * sizeof(PlayableConnection), 64);
    PlayableConnections* record = new (block) PlayableConnections(sizeClass);
    PlayableConnection* storage = record->OwnStorage();
    record->inputs.set_borrowed(storage, capacity);
    record->outputs.set_borrowed(storage + capacity, capacity);
    s_Total[sizeClass].fetch_add(1, std::memory_order_relaxed);
    return record;
}

void PlayableConnectionPool::Destroy(PlayableConnections* record)
{
    // The record was built by placement new in a raw block, so its destructor is run by hand
    // before the block is freed.
    record->~PlayableConnections();
    ORVEX_FREE(kMemDirector, record);
}

// Tries the main thread's own list first when called there, then the shared stack, and allocates
// only if both give nothing. The result has empty arrays with their reserved capacity intact.
PlayableConnections* PlayableConnectionPool::Acquire(uint32_t sizeClass)
{
    const bool mainThread = CurrentThread::IsMainThread();
    PlayableConnections* record = nullptr;
    if (mainThread && s_MainFree[sizeClass] != nullptr)
    {
        record = static_cast<PlayableConnections*>(s_MainFree[sizeClass]);
        s_MainFree[sizeClass] = record->Next(__ATOMIC_RELAXED);
    }
    else
    {
        record = static_cast<PlayableConnections*>(s_FreeLists[sizeClass].Pop());
        if (record == nullptr)
        {
            record = Create(sizeClass);
            // Raises the flag only if it is still 0, so further misses before the next Refill
            // leave it as it is.
            int32_t expected = 0;
            s_RanDry.compare_exchange_strong(expected, 1, std::memory_order_relaxed);
        }
    }
    if (mainThread)
        AddOwned(s_MainInUse[sizeClass], 1);
    else
        s_InUse[sizeClass].fetch_add(1, std::memory_order_relaxed);
    // A released record keeps its old entries while it is free, so both arrays are emptied here.
    // Only the sizes change; the storage stays.
    record->inputs.resize_uninitialized(0);
    record->outputs.resize_uninitialized(0);
    return record;
}

// The releasing thread picks the list and the counter, whichever thread acquired the record. One
// acquired on the main thread and released on a worker leaves +1 in s_MainInUse and -1 in s_InUse;
// only their sum, as GetInUse returns it, is meaningful.
void PlayableConnectionPool::Release(PlayableConnections* record)
{
    const uint32_t sizeClass = record->sizeClass;
    if (CurrentThread::IsMainThread())
    {
        AddOwned(s_MainInUse[sizeClass], -1);
        record->Link(s_MainFree[sizeClass], __ATOMIC_RELAXED);
        s_MainFree[sizeClass] = record;
        return;
    }
    s_InUse[sizeClass].fetch_sub(1, std::memory_order_relaxed);
    s_FreeLists[sizeClass].Push(record);
}

// The caller must replace its pointer with the result, as the old record may already be back in
// the pool. It must also refresh its input view, since the inputs have moved.
PlayableConnections* PlayableConnectionPool::Grow(PlayableConnections* record)
{
    // Class 4 is the last of the five: its record stays and only its arrays are enlarged, from 64
    // connections to 128 the first time.
    if (record->sizeClass + 1 >= uint32_t(kClassCount))
    {
        record->inputs.reserve(record->inputs.capacity() * 2);
        record->outputs.reserve(record->outputs.capacity() * 2);
        return record;
    }
    PlayableConnections* grown = Acquire(record->sizeClass + 1);
    // Both copies must be done before Release, after which another user may take the old record
    // and empty it.
    grown->inputs.assign(record->inputs.begin(), record->inputs.end());
    grown->outputs.assign(record->outputs.begin(), record->outputs.end());
    Release(record);
    return grown;
}

void PlayableConnectionPool::Refill()
{
    if (s_RanDry.load(std::memory_order_relaxed) == 0)
        return;
    // The main thread's own lists are looked at only there.
    const bool mainThread = CurrentThread::IsMainThread();
    // One miss in one class raises the flag for all, so each class is checked again. A class that
    // never made a record, or still has a free one, is left alone.
    for (int c = 0; c < kClassCount; ++c)
    {
        const int32_t total = s_Total[c].load(std::memory_order_relaxed);
        if (total < 1 || (mainThread && s_MainFree[c] != nullptr) || !s_FreeLists[c].IsEmpty())
            continue;
        // With 8 records and a factor of 1.0, 8 more are made and the total becomes 16. The
        // product is cut to a whole number, so 1 record at a factor of 0.5 adds none.
        const int32_t count = int32_t(float(total) * s_GrowthFactor);
        for (int32_t i = 0; i < count; ++i)
            s_FreeLists[c].Push(Create(uint32_t(c)));
    }
    s_RanDry.store(0, std::memory_order_relaxed);
}

void PlayableConnectionPool::Cleanup()
{
    // The main thread's own lists are freed only there.
    const bool mainThread = CurrentThread::IsMainThread();
    for (int c = 0; c < kClassCount; ++c)
    {
        while (AtomicNode* node = mainThread ? s_MainFree[c] : nullptr)
        {
            // The link lies inside the record, so the next node has to be read before Destroy
            // frees the block.
            s_MainFree[c] = node->Next(__ATOMIC_RELAXED);
            Destroy(static_cast<PlayableConnections*>(node));
            s_Total[c].fetch_sub(1, std::memory_order_relaxed);
        }
        while (AtomicNode* node = s_FreeLists[c].Pop())
        {
            Destroy(static_cast<PlayableConnections*>(node));
            s_Total[c].fetch_sub(1, std::memory_order_relaxed);
        }
    }
}

// ---- unique IDs ---------------------------------------------------------------

namespace
{
std::atomic<int32_t> s_PlayableUniqueId{0};
}

// A full barrier: an ID drawn on one thread orders the writes made before
// it against any thread that sees a later ID.
int32_t GeneratePlayableUniqueId()
{
    // fetch_add returns the value before the addition; adding 1 makes the first ID 1 and leaves 0
    // unused.
    return s_PlayableUniqueId.fetch_add(1, std::memory_order_seq_cst) + 1;
}

void ResetPlayableUniqueIdForTests()
{
    s_PlayableUniqueId.store(0, std::memory_order_relaxed);
}

// ---- nodes --------------------------------------------------------------------

Playable::Playable()
    : m_Twin(nullptr), m_Connections(PlayableConnectionPool::Acquire(0)), m_InputData(nullptr),
      m_InputCount(0), m_PlayState(kPlayStatePlaying), m_ScriptMethodIndex(-1), m_AsksCanPrepareInJob(false),
      m_ScriptHandle(0)
{
    // A new node has no inputs but one free output slot, which is the port that SetOutput fills
    // for index -1 or 0.
    m_Connections->outputs.push_back(PlayableConnection{0.0f, nullptr});
    RefreshInputView();
}

void Playable::RefreshInputView()
{
    m_InputData = m_Connections->InputData();
    m_InputCount = uint32_t(m_Connections->inputs.size());
}

// The delegated constructor has already set up the connections and the script index of -1, so a
// null twin leaves a complete native node.
Playable::Playable(ScriptingObjectPtr twin) : Playable()
{
    if (twin != nullptr)
        AttachTwin(twin, ScriptingObjectGetClass(twin));
}

Playable::Playable(ScriptingClassPtr klass) : Playable()
{
    if (klass == nullptr)
        return;
    ScriptingObjectPtr twin = ScriptingObjectNew(klass);
    if (twin != nullptr)
        AttachTwin(twin, klass);
}

// Replaces the index of -1 with the manager's answer for the class. The base CanPrepareInJob is
// true only for -1, so a node given any other index is kept out of prepare jobs.
void Playable::AttachTwin(ScriptingObjectPtr twin, ScriptingClassPtr klass)
{
    m_Twin = twin;
    // Pinning keeps the managed object alive and at a fixed address, which the raw pointer in
    // m_Twin depends on.
    m_ScriptHandle = ScriptingGCHandleNewPinned(twin);
    DirectorManager& manager = GetDirectorManager();
    m_ScriptMethodIndex = manager.GetScriptMethodsIndex(klass);
    manager.QueueNewScriptPlayable(this);
}

// Returns only the connection record. Slots of peers that still point here are not touched, so a
// linked node needs DetachFromPeers beforehand.
Playable::~Playable()
{
    PlayableConnectionPool::Release(m_Connections);
}

void Playable::ReleaseScriptHandle()
{
    if (m_ScriptHandle != 0)
        ScriptingGCHandleFree(m_ScriptHandle);
    // Zero means no handle, so a second call frees nothing.
    m_ScriptHandle = 0;
}

void Playable::DetachTwin()
{
    // Without a twin GetScriptMethod returns null and the script calls stop. The method index
    // stays, so the base CanPrepareInJob answer does not change.
    m_Twin = nullptr;
}

void Playable::AbandonScriptSide()
{
    m_Twin = nullptr;
    // The handle is dropped without being freed, and the zero makes a later ReleaseScriptHandle
    // skip the call into the runtime.
    m_ScriptHandle = 0;
}

// Clears the slots in the peers' records but leaves this node's own slots as they were. Peer slots
// are nulled, not removed, so the other ports keep their indices and weights.
void Playable::DetachFromPeers()
{
    for (PlayableConnection& input : m_Connections->inputs)
    {
        if (!IsRealPlayable(input.playable))
            continue;
        for (PlayableConnection& peerOutput : input.playable->m_Connections->outputs)
            if (peerOutput.playable == this)
                peerOutput.playable = nullptr;
    }
    for (PlayableConnection& output : m_Connections->outputs)
    {
        if (!IsRealPlayable(output.playable))
            continue;
        for (PlayableConnection& peerInput : output.playable->m_Connections->inputs)
            if (peerInput.playable == this)
                peerInput.playable = nullptr;
    }
}

ScriptingMethodPtr Playable::GetScriptMethod(int slot) const
{
    // Script records are numbered from 1. Both -1, the value of a node without a twin, and 0 give
    // no method.
    if (m_ScriptMethodIndex < 1 || m_Twin == nullptr)
        return nullptr;
    DirectorManager* manager = GetDirectorManagerPtr();
    if (manager == nullptr)
        return nullptr;
    const DirectorManager::ScriptMethods* methods = manager->GetScriptMethods(m_ScriptMethodIndex);
    return methods != nullptr ? methods->method[slot] : nullptr;
}

namespace
{
PlayableFrameData MakeScriptFrameData(const FrameData& frameData)
{
    // Zeroes the whole struct, so the two padding fields reach the script with a defined value.
    PlayableFrameData data = {};
    data.updateId = frameData.updateId;
    data.time = frameData.time;
    data.lastTime = frameData.lastTime;
    data.timeScale = frameData.timeScale;
    return data;
}
} // namespace

void Playable::PrepareFrame(const FrameData& frameData)
{
    ScriptingMethodPtr method = GetScriptMethod(DirectorManager::kPrepareFrame);
    if (method == nullptr)
        return;
    PlayableFrameData data = MakeScriptFrameData(frameData);
    ScriptingInvocation invocation(method);
    invocation.object = m_Twin;
    invocation.AddStruct(&data);
    ScriptingExceptionPtr exception = nullptr;
    invocation.Invoke(&exception);
}

void Playable::ProcessFrame(int32_t, const FrameData& frameData, DirectorPlayer*, void*)
{
    // An index of 0 means that the earlier lookup gave no usable record, so it is tried again
    // here, before the method is fetched. Nodes without a twin stay at -1 and never enter this
    // branch.
    if (m_ScriptMethodIndex == 0 && m_Twin != nullptr)
        m_ScriptMethodIndex = GetDirectorManager().GetScriptMethodsIndex(ScriptingObjectGetClass(m_Twin));
    ScriptingMethodPtr method = GetScriptMethod(DirectorManager::kProcessFrame);
    if (method == nullptr)
        return;
    PlayableFrameData data = MakeScriptFrameData(frameData);
    ScriptingInvocation invocation(method);
    invocation.object = m_Twin;
    invocation.AddStruct(&data);
    invocation.AddObject(frameData.playerData);
    ScriptingExceptionPtr exception = nullptr;
    invocation.Invoke(&exception);
}

// Calls this node's script method first and then its inputs, depth first. The script receives the
// time narrowed to float, while the inputs are passed the full double.
void Playable::SetTime(double time)
{
    if (ScriptingMethodPtr method = GetScriptMethod(DirectorManager::kOnSetTime))
    {
        ScriptingInvocation invocation(method);
        invocation.object = m_Twin;
        invocation.AddFloat(float(time));
        ScriptingExceptionPtr exception = nullptr;
        invocation.Invoke(&exception);
    }
    for (PlayableConnection& input : m_Connections->inputs)
        if (IsRealPlayable(input.playable))
            input.playable->SetTime(time);
}

void Playable::SetPlayState(PlayState state)
{
    // Stored before the script call, so a script that reads the state back sees the new one. The
    // walk reads this field directly and not through GetPlayState.
    m_PlayState = state;
    if (ScriptingMethodPtr method = GetScriptMethod(DirectorManager::kOnSetPlayState))
    {
        ScriptingInvocation invocation(method);
        invocation.object = m_Twin;
        invocation.AddEnum(int32_t(state));
        ScriptingExceptionPtr exception = nullptr;
        invocation.Invoke(&exception);
    }
    for (PlayableConnection& input : m_Connections->inputs)
        if (IsRealPlayable(input.playable))
            input.playable->SetPlayState(state);
}

// The base version does no work of its own and only passes the two pointers down, so that
// overrides deeper in the tree are reached.
void Playable::ForwardToInputs(void* first, void* second)
{
    for (PlayableConnection& input : m_Connections->inputs)
        if (IsRealPlayable(input.playable))
            input.playable->ForwardToInputs(first, second);
}

bool Playable::SetInput(Playable* playable, int32_t index)
{
    if (index == -1)
    {
        // Grows one slot early: a class 0 record holds 4, and adding the fourth input, with size
        // 3, already moves it to a class 1 record of 8.
        if (m_Connections->inputs.size() + 1 >= m_Connections->inputs.capacity())
            m_Connections = PlayableConnectionPool::Grow(m_Connections);
        m_Connections->inputs.push_back(PlayableConnection{1.0f, playable});
        // The push changed the count and may have moved the array; without this the walk would
        // miss the new input or read a record that went back to the pool.
        RefreshInputView();
        return true;
    }
    if (index < 0 || index >= GetInputCount())
        return false;
    PlayableConnection& slot = m_Connections->inputs[index];
    if (slot.playable == kPlayerMark)
        return false;
    // Only the pointer changes and the slot keeps its weight. The array neither moves nor changes
    // size, so the input view stays valid.
    slot.playable = playable;
    return true;
}

bool Playable::SetOutput(Playable* playable, int32_t index)
{
    if (index == -1)
        index = 0;
    if (index < 0 || index >= GetOutputCount())
    {
        ErrorString("attempting to explicitely set an output connection to a non-existing port");
        return false;
    }
    PlayableConnection& slot = m_Connections->outputs[index];
    // A free slot or one holding the player mark may be taken; a slot that points at a real node
    // must be disconnected first.
    if (slot.playable == nullptr || slot.playable == kPlayerMark)
    {
        slot.playable = playable;
        return true;
    }
    ErrorString(
        FormatString("Cannot connect output %d, it is already connected, the tree topology will be invalid. "
                     "Disconnect it first",
                     index)
            .c_str());
    return false;
}

// Sets the target's input before the source's output, so a refused input leaves the source
// untouched. A null or player-mark target has no inputs to set and is only recorded in the
// source's output; a null source sets an empty input.
bool ConnectPlayables(Playable* source, Playable* target, int32_t sourceOutputPort, int32_t targetInputPort)
{
    if (IsRealPlayable(target) && !target->SetInput(source, targetInputPort))
        return false;
    if (source != nullptr && !source->SetOutput(target, sourceOutputPort))
        return false;
    return true;
}

void Playable::DisconnectInput(Playable* node, int32_t index)
{
    if (node == nullptr)
        return;
    if (index < 0 || index >= node->GetInputCount())
    {
        ErrorString(FormatString("Attempt to disconnect invalid input (%d)", index).c_str());
        return;
    }
    PlayableConnection& slot = node->m_Connections->inputs[index];
    // Output 0 is cleared whichever output pointed here; DetachFromPeers keeps
    // a stale output from outliving its peer.
    if (IsRealPlayable(slot.playable) && slot.playable->GetOutputCount() > 0)
        slot.playable->m_Connections->outputs[0].playable = nullptr;
    slot.playable = nullptr;
}

void Playable::ClearInputs(Playable* node)
{
    if (node == nullptr)
        return;
    // Disconnecting nulls slots without shrinking the array, so the count holds still during the
    // loop. It has to come before the release, while the record still names the peers.
    for (int32_t i = 0; i < node->GetInputCount(); ++i)
        DisconnectInput(node, i);
    PlayableConnectionPool::Release(node->m_Connections);
    node->m_Connections = PlayableConnectionPool::Acquire(0);
    node->RefreshInputView();
}

void Playable::SetInputWeight(Playable* node, int32_t index, float weight)
{
    // Negative weights are refused, which lets GetInputWeight return -1 for a bad node or index
    // without confusion with a stored weight.
    if (node == nullptr || weight < 0.0f || index < 0 || index >= node->GetInputCount())
        return;
    node->m_Connections->inputs[index].weight = weight;
}

float Playable::GetInputWeight(const Playable* node, int32_t index)
{
    if (node == nullptr || index < 0 || index >= node->GetInputCount())
        return -1.0f;
    return node->m_Connections->inputs[index].weight;
}

ScriptingObjectPtr Playable::GetManagedObject(const Playable* node)
{
    return IsRealPlayable(node) ? node->m_Twin : nullptr;
}

namespace
{
// Offset of the node pointer in a managed Playable object, -1 when the class lacks it.
int32_t ManagedNodeFieldOffset()
{
    ScriptingClassPtr playableClass = GetCommonScriptingClasses().playable;
    if (playableClass == nullptr)
        return -1;
    ScriptFieldHandle field = ScriptingClassGetField(playableClass, "m_Ptr");
    return field != nullptr ? ScriptingFieldGetOffset(field) : -1;
}
} // namespace

Playable* GetManagedPlayableNode(ScriptingObjectPtr twin)
{
    const int32_t offset = twin != nullptr ? ManagedNodeFieldOffset() : -1;
    if (offset < 0)
        return nullptr;
    Playable* node = nullptr;
    // Copies the pointer's bytes at the field's offset, since the managed object has no C++ type
    // through which the field could be read.
    std::memcpy(&node, reinterpret_cast<const char*>(twin) + offset, sizeof(node));
    return node;
}

void SetManagedPlayableNode(ScriptingObjectPtr twin, Playable* node)
{
    const int32_t offset = twin != nullptr ? ManagedNodeFieldOffset() : -1;
    if (offset >= 0)
        std::memcpy(reinterpret_cast<char*>(twin) + offset, &node, sizeof(node));
}

void PreparePlayableVisitor(const FrameData& frameData, Playable* node, Playable*, void*, intptr_t, void*)
{
    node->PrepareFrame(frameData);
}

void ProcessPlayableVisitor(const FrameData& frameData, Playable* node, Playable*, void* a, intptr_t b,
                            void* c)
{
    // Unpacks the walk's untyped arguments: a must be the DirectorPlayer pointer and b the output
    // index, in the order ProcessGraphs passes them.
    node->ProcessFrame(int32_t(b), frameData, static_cast<DirectorPlayer*>(a), c);
}
