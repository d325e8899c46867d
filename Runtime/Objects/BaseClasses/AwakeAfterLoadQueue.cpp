#include "Runtime/Objects/BaseClasses/AwakeAfterLoadQueue.h"

#include <algorithm>

#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/InstanceIDMap.h"
#include "Runtime/Objects/BaseClasses/Object.h"
#include "Runtime/Objects/BaseClasses/ScriptComponentHooks.h"

AwakeAfterLoadQueue::AwakeAfterLoadQueue(MemoryLabel label)
{
    for (ItemArray& bucket : m_Buckets)
        bucket = ItemArray(label);
}

int AwakeAfterLoadQueue::GetAwakeAfterLoadBucket(int classID)
{
    if (classID == 95)
        return 8;
    if (classID == 114)
        return 9;
    if (classID == 156)
        return 1;
    if (classID == 50 || classID == 54)
        return 5;
    if (IsDerivedFrom(classID, 53))
        return 6;
    if (classID == 1)
        return 7;
    if (classID == 223)
        return 3;
    if (classID == 224)
        return 4;
    if (IsDerivedFrom(classID, 2))
        return 7;
    if (IsDerivedFrom(classID, 9))
        return 0;
    return 2;
}

void AwakeAfterLoadQueue::Reserve(size_t count)
{
    for (int bucket = 1; bucket < kBucketCount; ++bucket)
        m_Buckets[bucket].reserve(count);
}

void AwakeAfterLoadQueue::Add(Object& object)
{
    const int classID = object.GetClassID();
    m_Buckets[GetAwakeAfterLoadBucket(classID)].push_back(Item{&object, object.GetInstanceID(), classID});
}

void AwakeAfterLoadQueue::RegisterObjects()
{
    LockInstanceIDMap();
    for (ItemArray& bucket : m_Buckets)
    {
        for (Item& item : bucket)
            RegisterObjectNoLock(item.object);
    }
    UnlockInstanceIDMap();
}

void AwakeAfterLoadQueue::AwakeAll(int awakeMode, bool checkConsistency)
{
    for (int index = 0; index < kBucketCount; ++index)
    {
        ItemArray& bucket = m_Buckets[index];
        if (index == 9)
        {
            // Behaviours wake in their scripts' execution order, equal orders
            // the higher instance ID first.
            const ScriptComponentHooks* hooks = GetScriptComponentHooks();
            auto order = [hooks](const Item& item)
            {
                Object* object = GetInstanceIDMap()->Find(item.instanceID);
                return hooks != nullptr && object != nullptr && object->IsScriptComponent()
                           ? hooks->executionOrder(*object)
                           : 0;
            };
            std::stable_sort(bucket.begin(), bucket.end(),
                             [&order](const Item& a, const Item& b)
                             {
                                 const int32_t orderA = order(a);
                                 const int32_t orderB = order(b);
                                 return orderA != orderB ? orderA < orderB : a.instanceID > b.instanceID;
                             });
        }
        if (checkConsistency)
        {
            for (size_t i = 0; i < bucket.size(); ++i)
            {
                if (Object* object = GetInstanceIDMap()->Find(bucket[i].instanceID))
                    object->CheckConsistency();
            }
        }
        for (size_t i = 0; i < bucket.size(); ++i)
        {
            if (Object* object = GetInstanceIDMap()->Find(bucket[i].instanceID))
                AwakeObjectAfterLoad(*object, awakeMode);
        }
    }
}

void AwakeAfterLoadQueue::AwakeAllByInstanceID()
{
    constexpr int kAwakeModeByInstanceID = 3;
    for (ItemArray& bucket : m_Buckets)
    {
        std::stable_sort(bucket.begin(), bucket.end(),
                         [](const Item& a, const Item& b) { return a.instanceID < b.instanceID; });
        for (size_t i = 0; i < bucket.size(); ++i)
        {
            if (Object* object = GetInstanceIDMap()->Find(bucket[i].instanceID))
                AwakeObjectAfterLoad(*object, kAwakeModeByInstanceID);
        }
    }
}

void AwakeAfterLoadQueue::Clear()
{
    for (ItemArray& bucket : m_Buckets)
        bucket = ItemArray(bucket.label());
}

void AwakeObjectAfterLoad(Object& object, int awakeMode)
{
    object.AwakeAfterLoad(awakeMode);
}
