/*
 * Keeps the process-wide table from instance ID to object pointer, and the mutex its writers must
 * hold. A lookup tries the read gate first and falls back to the mutex when the gate is closed; a
 * change closes the gate itself but leaves locking the mutex to its caller. Changes also raise a
 * count, carried on from one map to the next, by which callers tell that a pointer they kept may
 * be stale.
 */
#include "Runtime/Objects/BaseClasses/InstanceIDMap.h"

#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Threads/Mutex.h"

static Mutex& GetInstanceIDMapMutex()
{
    static Mutex mutex;
    return mutex;
}

// Constructed before main so that the mutex exists before any thread starts.
static Mutex& s_InstanceIDMapMutexAtStart = GetInstanceIDMapMutex();

void LockInstanceIDMap()
{
    GetInstanceIDMapMutex().Lock();
}

void UnlockInstanceIDMap()
{
    GetInstanceIDMapMutex().Unlock();
}

// The highest change count a destroyed map reached: a new one starts past it.
static std::atomic<uint64_t> s_LastChangeCount{0};

// Expected items just under half the bucket count: the map grows at half full.
InstanceIDMap::InstanceIDMap() : m_Map(kInitialBucketCount / 2 - 1)
{
    // dense_hash_map needs the empty key before the first insert and the deleted key before the
    // first erase; neither value can then serve as an instance ID.
    m_Map.set_empty_key(kEmptyKey);
    m_Map.set_deleted_key(kDeletedKey);
    m_ChangeCount.store(s_LastChangeCount.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
}

InstanceIDMap::~InstanceIDMap()
{
    const uint64_t reached = GetChangeCount();
    uint64_t last = s_LastChangeCount.load(std::memory_order_relaxed);
    // A failed exchange reloads last, so the stored maximum is never lowered: with 9 stored, a map
    // that reached 7 writes nothing.
    while (last < reached &&
           !s_LastChangeCount.compare_exchange_weak(last, reached, std::memory_order_relaxed))
    {
    }
}

Object* InstanceIDMap::Find(int32_t instanceID)
{
    if (!m_Gate.TryEnterRead())
        return FindUnderMutex(instanceID);
    Map::const_iterator it = m_Map.find(instanceID);
    Object* object = it == m_Map.end() ? nullptr : it->second;
    m_Gate.ExitRead();
    return object;
}

Object* InstanceIDMap::FindUnderMutex(int32_t instanceID)
{
    ScopedMutexLock lock(GetInstanceIDMapMutex());
    Map::const_iterator it = m_Map.find(instanceID);
    return it == m_Map.end() ? nullptr : it->second;
}

void InstanceIDMap::Insert(int32_t instanceID, Object* object)
{
    m_Gate.BeginWrite();
    m_Map.insert(Map::value_type(instanceID, object));
    // Counted before the gate reopens, so a reader let in afterwards sees the new count.
    m_ChangeCount.fetch_add(1, std::memory_order_release);
    m_Gate.EndWrite();
}

void InstanceIDMap::Erase(int32_t instanceID)
{
    m_Gate.BeginWrite();
    m_Map.erase(instanceID);
    m_ChangeCount.fetch_add(1, std::memory_order_release);
    m_Gate.EndWrite();
}

void InstanceIDMap::ClearEntries(const int32_t* instanceIDs, int count)
{
    m_Gate.BeginWrite();
    for (int i = 0; i < count; ++i)
    {
        Map::iterator it = m_Map.find(instanceIDs[i]);
        // The key stays in the map with a null pointer, so a later Insert of that ID changes
        // nothing until Erase has removed the entry.
        if (it != m_Map.end())
            it->second = nullptr;
    }
    m_ChangeCount.fetch_add(1, std::memory_order_release);
    m_Gate.EndWrite();
}

static InstanceIDMap* s_InstanceIDMap = nullptr;

InstanceIDMap* GetInstanceIDMap()
{
    return s_InstanceIDMap;
}

void CreateInstanceIDMap()
{
    if (s_InstanceIDMap == nullptr)
        s_InstanceIDMap = ORVEX_NEW(InstanceIDMap, kMemBaseObject)();
}

void DestroyInstanceIDMap()
{
    ORVEX_DELETE(s_InstanceIDMap, kMemBaseObject);
}
