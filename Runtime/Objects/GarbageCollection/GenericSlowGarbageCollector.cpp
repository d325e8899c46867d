/*
 * Frees loaded objects that nothing alive refers to, by marking and sweeping over the instance ID
 * map. UnloadUnusedAssets copies the live objects into a snapshot, marks the first roots, maps the
 * IDs of the rest to snapshot indices, lets the collector mark what it can reach, and deletes the
 * entries left unmarked. Both share one GarbageCollectorState, whose roots, counter and map have
 * to be filled before Drain runs. Class walkers and the managed heap marker are hooks that stay
 * installed between collections.
 */
#include "Runtime/Objects/GarbageCollection/GenericSlowGarbageCollector.h"

#include "Runtime/Foundation/Callbacks/GlobalCallbacks.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Platform/PlatformTime.h"
#include "Runtime/Foundation/Runtime/TicksToNanoseconds.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/GameManager.h"
#include "Runtime/Objects/BaseClasses/GameManagerTable.h"
#include "Runtime/Objects/BaseClasses/GameObject.h"
#include "Runtime/Objects/GarbageCollection/BatchDelete.h"
#include "Runtime/Objects/Transform/Transform.h"

namespace
{
constexpr uint32_t kCollectorRemapFlags = 0x2002000;
constexpr int kAssetBundleClassID = 142;
// Read from the object's flags word and carried into the snapshot as kKeptBit, which makes an
// entry a root whatever its class.
constexpr uint32_t kKeptFlagBit = 1u << 19;

float TicksToMilliseconds(uint64_t ticks)
{
    return static_cast<float>(static_cast<double>(TicksToNanoseconds(ticks)) / 1e9) * 1000.0f;
}

size_t CountLiveObjects()
{
    return GetInstanceIDMap()->size();
}

struct ClassWalker
{
    int classID;
    ClassReferenceWalker walker;
};
constexpr size_t kMaxClassWalkers = 16;
ClassWalker s_ClassWalkers[kMaxClassWalkers] = {};

ClassReferenceWalker FindClassWalker(int classID)
{
    for (const ClassWalker& entry : s_ClassWalkers)
    {
        if (entry.walker != nullptr && entry.classID == classID)
            return entry.walker;
    }
    return nullptr;
}
} // namespace

void SetClassReferenceWalker(int classID, ClassReferenceWalker walker)
{
    // The class's own slot is looked for first because removal leaves holes: with slot 0 freed and
    // this class in slot 1, taking the first free slot would register it twice.
    for (ClassWalker& entry : s_ClassWalkers)
    {
        if (entry.walker != nullptr && entry.classID == classID)
        {
            entry.walker = walker;
            return;
        }
    }
    if (walker == nullptr)
        return;
    for (ClassWalker& entry : s_ClassWalkers)
    {
        if (entry.walker == nullptr)
        {
            entry = ClassWalker{classID, walker};
            return;
        }
    }
    ErrorString("Too many class reference walks registered");
}

// Derived classes are not covered by a listed ID. References held by a listed class are not
// followed, so a class belongs here only if it holds none that must keep another object alive.
bool IsGarbageCollectorLeafClass(int classID)
{
    switch (classID)
    {
    case 27:
    case 28:
    case 43:
    case 78:
    case 84:
    case 89:
    case 115:
    case 117:
    case 142:
    case 147:
    case 149:
    case 150:
    case 158:
    case 171:
        return true;
    default:
        return false;
    }
}

GarbageCollectorState::GarbageCollectorState()
    : objects(kMemTempAlloc), roots(kMemDynamicArray), rootCounter(0), walkManagedHeap(false)
{
    // dense_hash_map needs its empty key before the first insert and its deleted key before an
    // erase.
    indexMap.set_empty_key(InstanceIDMap::kEmptyKey);
    indexMap.set_deleted_key(InstanceIDMap::kDeletedKey);
}

GenericSlowGarbageCollector::GenericSlowGarbageCollector(GarbageCollectorState& state)
    : m_State(state), m_Pending(kMemDynamicArray), m_Remap(kCollectorRemapFlags, false)
{
    // MarkIndex queues an index at most once, so this capacity covers the whole marking.
    m_Pending.reserve(state.objects.size());
    m_Remap.SetGenerateIDFunctor(this);
}

void GenericSlowGarbageCollector::MarkIndex(int32_t index)
{
    GCObjectEntry& entry = m_State.objects[index];
    if (entry.IsReachable())
        return;
    // The bit is set before the index is queued, so two objects that refer to each other are
    // scanned once each and the walk ends.
    entry.bits |= GCObjectEntry::kReachableBit;
    if (!IsGarbageCollectorLeafClass(entry.ClassID()))
        m_Pending.push_back(index);
}

void GenericSlowGarbageCollector::MarkReachable(int32_t instanceID)
{
    if (instanceID == 0)
        return;
    // An ID can be absent because its object was already marked when the map was built, was left
    // out of the snapshot, or is not loaded. In each case there is nothing to mark.
    GarbageCollectorState::IndexMap::const_iterator it = m_State.indexMap.find(instanceID);
    if (it != m_State.indexMap.end())
        MarkIndex(it->second);
}

void GenericSlowGarbageCollector::MarkReachable(int32_t instanceID, GenericSlowGarbageCollector& collector)
{
    collector.MarkReachable(instanceID);
}

int32_t GenericSlowGarbageCollector::GenerateInstanceID(int32_t instanceID, uint32_t /*metaFlags*/)
{
    MarkReachable(instanceID);
    return instanceID;
}

// Unlike MarkReachable, this adds to the root list and raises rootCounter with it. Drain uses the
// counter as an index into roots, so the two must agree, and new roots must be added before Drain
// starts.
void GenericSlowGarbageCollector::MarkRootByInstanceID(int32_t instanceID)
{
    if (instanceID == 0)
        return;
    GarbageCollectorState::IndexMap::const_iterator it = m_State.indexMap.find(instanceID);
    if (it == m_State.indexMap.end())
        return;
    GCObjectEntry& entry = m_State.objects[it->second];
    if (entry.IsReachable())
        return;
    entry.bits |= GCObjectEntry::kReachableBit;
    if (!IsGarbageCollectorLeafClass(entry.ClassID()))
    {
        m_State.roots.push_back(it->second);
        m_State.rootCounter.fetch_add(1);
    }
}

void GenericSlowGarbageCollector::ScanObjectReferences(int32_t index)
{
    const GCObjectEntry entry = m_State.objects[index];
    Object& object = *entry.object;
    switch (entry.ClassID())
    {
    case GameObject::kClassID:
        // A game object in a scene keeps nothing alive by itself: its
        // components are roots of their own.
        if (entry.IsPersistent())
            static_cast<const GameObject&>(object).CollectReferences(*this);
        return;
    default:
        // Classes with a walk of their own (materials) use it. Every other
        // class (transforms with their children and parent, components with
        // their game object) marks what it serializes; the renderers,
        // filters, colliders and script behaviours have no walks of their own
        // in the engine yet and take this path too.
        if (ClassReferenceWalker walker = FindClassWalker(entry.ClassID()))
        {
            walker(object, *this);
            return;
        }
        object.TransferRemap(m_Remap);
        return;
    }
}

void GenericSlowGarbageCollector::Drain()
{
    for (;;)
    {
        // fetch_sub returns the old value, so three roots give indices 2, 1 and 0, and the fourth
        // pass gets -1 and stops.
        const int32_t next = m_State.rootCounter.fetch_sub(1) - 1;
        if (next < 0)
            break;
        ScanObjectReferences(m_State.roots[next]);
        while (!m_Pending.empty())
        {
            const int32_t index = m_Pending.back();
            m_Pending.pop_back();
            ScanObjectReferences(index);
        }
    }
    // With no roots the loop above leaves at once; this one then handles objects that callbacks or
    // the managed heap marker queued before Drain.
    while (!m_Pending.empty())
    {
        const int32_t index = m_Pending.back();
        m_Pending.pop_back();
        ScanObjectReferences(index);
    }
}

namespace
{
ManagedHeapMarker s_ManagedHeapMarker = nullptr;

void MarkFromManagedHeap(GenericSlowGarbageCollector& collector, size_t objectCount)
{
    if (s_ManagedHeapMarker != nullptr)
        s_ManagedHeapMarker(collector, static_cast<int32_t>(objectCount));
}
} // namespace

void SetManagedHeapMarker(ManagedHeapMarker marker)
{
    s_ManagedHeapMarker = marker;
}

void UnloadUnusedAssets(bool walkManagedHeap)
{
    const uint64_t startTicks = PlatformGetTicks();
    const size_t liveBefore = CountLiveObjects();

    GarbageCollectorState state;
    state.walkManagedHeap = walkManagedHeap;

    // Find live objects and choose roots.
    state.objects.reserve(liveBefore);
    GetInstanceIDMap()->ForEach(
        [&](int32_t, Object* object)
        {
            if (object == nullptr)
                return;
            const uint32_t flags = object->GetFlagsWord();
            // The class ID takes the low 29 bits and the flags the top three, so a persistent
            // object of class 28 becomes 0x4000001C.
            uint32_t bits = static_cast<uint32_t>(object->GetCachedClassID());
            if ((flags & kObjectPersistentBit) != 0)
                bits |= GCObjectEntry::kPersistentBit;
            if ((flags & kKeptFlagBit) != 0)
                bits |= GCObjectEntry::kKeptBit;
            state.objects.push_back(GCObjectEntry{object, bits});
        });
    size_t count = state.objects.size();
    for (size_t i = 0; i < count;)
    {
        GCObjectEntry& entry = state.objects[i];
        const int classID = entry.ClassID();
        const bool persistent = entry.IsPersistent();
        // Entries dropped here are neither marked nor listed for deletion, and references to them
        // are ignored.
        if ((!persistent && (classID == GameObject::kClassID || classID == Transform::kClassID)) ||
            classID == kAssetBundleClassID)
        {
            // The last entry fills the gap and i stays put so that it is tested too: dropping slot
            // 1 of 5 moves entry 4 there and leaves 4 entries. Indices already in roots are below
            // i and do not move.
            entry = state.objects[count - 1];
            --count;
            continue;
        }
        const bool componentRoot = !persistent && IsDerivedFrom(classID, Component::kClassID);
        if (componentRoot || entry.IsKept())
        {
            entry.bits |= GCObjectEntry::kReachableBit;
            if (!IsGarbageCollectorLeafClass(classID))
                state.roots.push_back(static_cast<int32_t>(i));
        }
        ++i;
    }
    state.objects.resize_uninitialized(count);
    state.rootCounter.store(static_cast<int32_t>(state.roots.size()));
    const uint64_t foundTicks = PlatformGetTicks();

    // Object mapping of the candidates.
    state.indexMap.resize(count * 2 > 32 ? count * 2 : 32);
    // Entries already marked are not mapped, since missing them in a lookup has the same effect as
    // finding them marked. Objects marked later stay in the map, where their reachable bit stops a
    // second visit.
    for (size_t i = 0; i < count; ++i)
    {
        if (!state.objects[i].IsReachable())
            state.indexMap.insert(GarbageCollectorState::IndexMap::value_type(
                state.objects[i].object->GetInstanceID(), static_cast<int32_t>(i)));
    }
    const uint64_t mappedTicks = PlatformGetTicks();

    // Mark.
    {
        GenericSlowGarbageCollector collector(state);
        GameManagerTable& table = GetGameManagerTable();
        for (int slot = 0; slot < kGlobalGameManagerSlotCount; ++slot)
        {
            if (table.managers[slot] != nullptr)
                collector.MarkRootByInstanceID(table.managers[slot]->GetInstanceID());
        }
        GlobalCallbacks::MarkRootsList& rootCallbacks = GetGlobalCallbacks().unusedAssetCollectionRoots;
        for (size_t i = 0; i < rootCallbacks.size(); ++i)
            rootCallbacks[i](collector);
        if (walkManagedHeap)
            MarkFromManagedHeap(collector, count);
        collector.Drain();
    }
    const uint64_t markedTicks = PlatformGetTicks();

    // Following references must not load anything. An object that appeared meanwhile is not in the
    // snapshot, so it is not deleted below.
    if (CountLiveObjects() != liveBefore)
        ErrorString(
            "UnloadUnusedAssets incorrect caused some assets to load. This can easily cause deadlocks or "
            "crashes.");

    // Delete the unmarked objects.
    dynamic_array<int32_t> unused(kMemTempAlloc);
    // All IDs are gathered before the batch runs, so no snapshot pointer is read once deletion
    // begins.
    for (const GCObjectEntry& entry : state.objects)
    {
        if (!entry.IsReachable())
            unused.push_back(entry.object->GetInstanceID());
    }
    BatchDeleteObjects(unused.data(), unused.size());
    const size_t liveAfter = CountLiveObjects();
    const uint64_t endTicks = PlatformGetTicks();

    // The first number is the drop in live objects, not the length of unused: 500 before and 420
    // after prints 80.
    PrintConsole("\nUnloading %d unused Assets to reduce memory usage. Loaded Objects now: %d.\n",
                 static_cast<int>(liveBefore - liveAfter), static_cast<int>(liveAfter));
    PrintConsole(
        "Total: %f ms (FindLiveObjects: %f ms CreateObjectMapping: %f ms MarkObjects: %f ms  DeleteObjects: "
        "%f ms)\n\n",
        TicksToMilliseconds(endTicks - startTicks), TicksToMilliseconds(foundTicks - startTicks),
        TicksToMilliseconds(mappedTicks - foundTicks), TicksToMilliseconds(markedTicks - mappedTicks),
        TicksToMilliseconds(endTicks - markedTicks));
}
