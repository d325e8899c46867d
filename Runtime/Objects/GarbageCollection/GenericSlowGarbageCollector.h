#pragma once

#include <atomic>
#include <cstdint>

#include <sparsehash/dense_hash_map>

#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Objects/BaseClasses/InstanceIDMap.h"
#include "Runtime/Foundation/Memory/LabelledAllocator.h"
#include "Runtime/Serialize/Transfer/PPtrRemap.h"

class Object;

// One object of the collection's snapshot.
struct GCObjectEntry
{
    enum : uint32_t
    {
        kClassIDMask = 0x1FFFFFFFu,
        kReachableBit = 1u << 29,
        kPersistentBit = 1u << 30,
        kKeptBit = 1u << 31,
    };

    Object* object;
    uint32_t bits;

    int ClassID() const { return static_cast<int>(bits & kClassIDMask); }
    bool IsReachable() const { return (bits & kReachableBit) != 0; }
    bool IsPersistent() const { return (bits & kPersistentBit) != 0; }
    bool IsKept() const { return (bits & kKeptBit) != 0; }
};

// The state of one collection: the snapshot of live objects, the roots, and
// the map from instance ID to snapshot index of the objects not yet marked.
struct GarbageCollectorState
{
    typedef google::dense_hash_map<int32_t, int32_t, InstanceIDHash, std::equal_to<int32_t>,
                                   LabelledAllocator<std::pair<const int32_t, int32_t>, kMemTempAlloc>>
        IndexMap;

    GarbageCollectorState();

    dynamic_array<GCObjectEntry> objects;
    dynamic_array<int32_t> roots;
    std::atomic<int32_t> rootCounter;
    IndexMap indexMap;
    bool walkManagedHeap;
};

// Marks everything reachable from the roots. Marking is iterative: a newly
// marked object that can hold references goes onto the pending stack, and
// the drain scans roots and pending objects until both are exhausted.
// Main thread; one collection at a time.
class GenericSlowGarbageCollector : public GenerateIDFunctor
{
public:
    explicit GenericSlowGarbageCollector(GarbageCollectorState& state);
    ~GenericSlowGarbageCollector() override = default;

    // Called by reference walks: marks the object of the ID when it is an
    // unmarked object of the snapshot (other IDs are ignored).
    static void MarkReachable(int32_t instanceID, GenericSlowGarbageCollector& collector);
    void MarkReachable(int32_t instanceID);
    // Marks and answers the ID unchanged (the collector's remap writes nothing back).
    int32_t GenerateInstanceID(int32_t instanceID, uint32_t metaFlags) override;

    // Marks the ID as a root (used for the game managers).
    void MarkRootByInstanceID(int32_t instanceID);
    void Drain();

private:
    void ScanObjectReferences(int32_t index);
    void MarkIndex(int32_t index);

    GarbageCollectorState& m_State;
    dynamic_array<int32_t> m_Pending;
    PPtrRemap m_Remap;
};

// Objects of these exact classes are marked but never scanned.
bool IsGarbageCollectorLeafClass(int classID);

// The reference walk of a class whose code sits above the object model
// (materials, for one): the collector calls it for every reachable object of
// that exact class instead of walking the object's serialized references.
typedef void (*ClassReferenceWalker)(Object& object, GenericSlowGarbageCollector& collector);
// Installed at start-up; null removes the walk. At most 16 classes.
void SetClassReferenceWalker(int classID, ClassReferenceWalker walker);

// The managed heap's part of marking, installed by the scripting bridge while
// the managed runtime runs: marks the native objects of the managed engine
// objects reachable from the managed statics (at most maxCount of them).
typedef void (*ManagedHeapMarker)(GenericSlowGarbageCollector& collector, int32_t maxCount);
void SetManagedHeapMarker(ManagedHeapMarker marker);

// One full collection: every loaded object that nothing alive refers to is
// deleted through deletion batches, and the result is printed to the console.
// The managed heap walk needs the scripting runtime; without it the flag only
// selects which reference walks would run.
void UnloadUnusedAssets(bool walkManagedHeap);
