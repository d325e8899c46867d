#pragma once

#include <atomic>
#include <cstdint>
#include <utility>
#include <vector>

#include <sparsehash/dense_hash_map>

#include "Runtime/Foundation/Memory/LabelledAllocator.h"
#include "Runtime/Foundation/Threads/SharedReadGate.h"

class Object;

// Robert Jenkins' 32-bit integer mix; the map masks it by its bucket count.
struct InstanceIDHash
{
    size_t operator()(int32_t key) const
    {
        uint32_t a = static_cast<uint32_t>(key);
        a = (a + 0x7ed55d16) + (a << 12);
        a = (a ^ 0xc761c23c) ^ (a >> 19);
        a = (a + 0x165667b1) + (a << 5);
        a = (a + 0xd3a2646c) ^ (a << 9);
        a = (a + 0xfd7046c5) + (a << 3);
        a = (a ^ 0xb55a4f09) ^ (a >> 16);
        return a;
    }
};

// The process-wide map from instance ID to object.
//
// Threading contract: every change (Insert, Erase, Clear) is made by a thread
// that holds the instance-ID map mutex (LockInstanceIDMap). Find and ForEach
// may run on any thread without that mutex: they read through a shared read
// gate, so a change (a rehash included) never runs under a reader's feet;
// when the gate is closed by a writer, they take the mutex instead. ForEach
// holds the gate only while it copies the entries, never while it calls back.
class InstanceIDMap
{
public:
    static constexpr int32_t kEmptyKey = -1;
    static constexpr int32_t kDeletedKey = -2;
    static constexpr size_t kInitialBucketCount = 131072;

    typedef google::dense_hash_map<int32_t, Object*, InstanceIDHash, std::equal_to<int32_t>,
                                   LabelledAllocator<std::pair<const int32_t, Object*>, kMemSTL>>
        Map;

    InstanceIDMap();
    ~InstanceIDMap();

    Object* Find(int32_t instanceID);
    // An ID already present keeps its first object.
    void Insert(int32_t instanceID, Object* object);
    void Erase(int32_t instanceID);
    // Sets to null every listed entry the map holds.
    void ClearEntries(const int32_t* instanceIDs, int count);

    // Calls fn(instanceID, object) for every entry in bucket order, walking a
    // copy of the entries taken first. fn may take the map mutex and may change
    // the map: an entry removed or replaced after the copy was taken is not
    // passed to fn any more, and entries added after it are not visited.
    template <class Fn> void ForEach(Fn&& fn);

    // Grows with every change (Insert, Erase, ClearEntries), across maps
    // too: a map made after another starts past the last one's count. While
    // it reads the same, a pointer found earlier still names the live object
    // of its instance ID, so a caller may keep what it resolved.
    uint64_t GetChangeCount() const { return m_ChangeCount.load(std::memory_order_acquire); }

    size_t size() const { return m_Map.size(); }
    size_t bucket_count() const { return m_Map.bucket_count(); }

private:
    Object* FindUnderMutex(int32_t instanceID);

    Map m_Map;
    SharedReadGate m_Gate;
    // Counts changes, so that a walk notices one made during its callbacks.
    std::atomic<uint64_t> m_ChangeCount{0};
};

// Null before the Object unit's start-up callback ran and after its cleanup.
InstanceIDMap* GetInstanceIDMap();
void CreateInstanceIDMap();
void DestroyInstanceIDMap();

void LockInstanceIDMap();
void UnlockInstanceIDMap();
// Inserts (the object's instance ID, the object) without taking the mutex; an
// ID already in the map keeps its entry.
void InstanceIDMapInsert(Object* object);

template <class Fn> void InstanceIDMap::ForEach(Fn&& fn)
{
    typedef std::pair<int32_t, Object*> Entry;
    std::vector<Entry, LabelledAllocator<Entry, kMemTempAlloc>> entries;
    uint64_t changeCount;
    {
        SharedReadScope read(m_Gate);
        if (!read.Entered())
            LockInstanceIDMap();
        entries.reserve(m_Map.size());
        for (Map::const_iterator it = m_Map.begin(); it != m_Map.end(); ++it)
            entries.emplace_back(it->first, it->second);
        changeCount = m_ChangeCount.load(std::memory_order_acquire);
        if (!read.Entered())
            UnlockInstanceIDMap();
    }
    for (const Entry& entry : entries)
    {
        // Once the map changed, each entry is checked against it again.
        if (m_ChangeCount.load(std::memory_order_acquire) != changeCount && Find(entry.first) != entry.second)
            continue;
        fn(entry.first, entry.second);
    }
}
