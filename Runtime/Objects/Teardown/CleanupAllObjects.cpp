#include "Runtime/Objects/Teardown/CleanupAllObjects.h"

#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/GameManager.h"
#include "Runtime/Objects/BaseClasses/GameManagerTable.h"
#include "Runtime/Objects/BaseClasses/GameObject.h"
#include "Runtime/Objects/BaseClasses/GameObjectUtility.h"
#include "Runtime/Objects/BaseClasses/InstanceIDMap.h"
#include "Runtime/Objects/BaseClasses/Object.h"
#include "Runtime/Objects/BaseClasses/PersistentManagerInterface.h"

namespace
{
const uint32_t kKeptObjectMark = 1u << 16;
const int kMaterialClassID = 21;

TeardownHooks s_Hooks = {};

// Every live instance ID, unsorted; objects are looked up again one by one
// because destroying one may take others with it.
void CollectLiveInstanceIDs(dynamic_array<int32_t>& ids)
{
    ids.clear();
    if (InstanceIDMap* map = GetInstanceIDMap())
        map->ForEach(
            [&ids](int32_t id, Object* object)
            {
                if (object != nullptr)
                    ids.push_back(id);
            });
}

Object* FindLive(int32_t id)
{
    InstanceIDMap* map = GetInstanceIDMap();
    return map != nullptr ? map->Find(id) : nullptr;
}

bool IsLiveObject(const Object* candidate)
{
    bool live = false;
    if (InstanceIDMap* map = GetInstanceIDMap())
        map->ForEach([&](int32_t, Object* object) { live = live || object == candidate; });
    return live;
}

template <class Predicate> void DestroyPass(Predicate wanted)
{
    dynamic_array<int32_t> ids(kMemTempAlloc);
    CollectLiveInstanceIDs(ids);
    for (size_t i = 0; i < ids.size(); ++i)
    {
        Object* object = FindLive(ids[i]);
        if (object != nullptr && wanted(*object))
            DestroyObjectImmediate(object, 0);
    }
}

// The caller holds the instance-ID map lock.
template <class Predicate> void DeletePass(Predicate wanted)
{
    dynamic_array<int32_t> ids(kMemTempAlloc);
    CollectLiveInstanceIDs(ids);
    for (size_t i = 0; i < ids.size(); ++i)
    {
        Object* object = FindLive(ids[i]);
        if (object != nullptr && wanted(*object))
            DeleteObjectInternal(object);
    }
}

bool IsKept(const Object& object)
{
    return (object.GetFlagsWord() & kKeptObjectMark) != 0;
}
} // namespace

void SetTeardownHooks(const TeardownHooks& hooks)
{
    s_Hooks = hooks;
}

const TeardownHooks& GetTeardownHooks()
{
    return s_Hooks;
}

void CleanupAllObjects()
{
    if (s_Hooks.beforeTeardown != nullptr)
        s_Hooks.beforeTeardown();

    DestroyPass(
        [](Object& object)
        {
            return !IsKept(object) && !object.IsPersistent() &&
                   IsDerivedFrom(object.GetClassID(), GameObject::kClassID);
        });
    DestroyPass([](Object& object) { return !object.IsPersistent(); });

    // The managers leave their files before the map is locked: the persistent
    // manager's lock is always taken before the map's, never inside it.
    GameManagerTable& table = GetGameManagerTable();
    if (IPersistentManager* persistent = GetPersistentManagerInterface())
    {
        for (int slot = kGameManagerSlotCount - 1; slot >= 1; --slot)
        {
            GameManager* manager = table.managers[slot];
            if (manager != nullptr && IsLiveObject(manager))
                persistent->UnbindObjectFromFile(manager->GetInstanceID(), 0);
        }
    }

    LockInstanceIDMap();
    if (s_Hooks.clearTextGeneratorCache != nullptr)
        s_Hooks.clearTextGeneratorCache();
    if (s_Hooks.deletePooledRenderTextures != nullptr)
        s_Hooks.deletePooledRenderTextures();
    if (s_Hooks.clearShaderCachedState != nullptr)
        s_Hooks.clearShaderCachedState();

    DeletePass([](Object& object)
               { return !IsDerivedFrom(object.GetClassID(), GameManager::kClassID) && !IsKept(object); });
    DeletePass([](Object& object) { return !IsDerivedFrom(object.GetClassID(), GameManager::kClassID); });

    // Slot 0 (the player settings) is left to the last pass, still bound to its file.
    for (int slot = kGameManagerSlotCount - 1; slot >= 1; --slot)
    {
        GameManager* manager = table.managers[slot];
        if (manager == nullptr)
            continue;
        table.managers[slot] = nullptr;
        // A manager that belongs to no file went in pass 2 and left its slot
        // stale: the pointer is only compared, never followed, until it is
        // known to be live.
        if (!IsLiveObject(manager))
            continue;
        DeleteObjectInternal(manager);
    }
    DeletePass([](Object&) { return true; });
    // Pass 5 deleted slot 0's manager; the slot must not keep pointing at it.
    table.managers[0] = nullptr;

    if (s_Hooks.releaseMaterialRenderData != nullptr)
    {
        dynamic_array<int32_t> ids(kMemTempAlloc);
        CollectLiveInstanceIDs(ids);
        for (size_t i = 0; i < ids.size(); ++i)
        {
            Object* object = FindLive(ids[i]);
            if (object != nullptr && IsDerivedFrom(object->GetClassID(), kMaterialClassID))
                s_Hooks.releaseMaterialRenderData(*object);
        }
    }
    if (s_Hooks.waitForScreenshotThread != nullptr)
        s_Hooks.waitForScreenshotThread();
    UnlockInstanceIDMap();
}
