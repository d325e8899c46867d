/*
 * Implements the life of an engine object: its flags word, event list, instance ID, lookup and
 * deletion. A new object has ID 0 and is unknown to the instance-ID map until a register function
 * enters it. Lookups try the map first and then, depending on the call, turn to the persistent
 * manager, which may be absent. Deletion runs in a fixed order: event callbacks, removal from the
 * map, the cleanup hook, release of the script handle, then destructor and free. The map and the
 * class registry exist only between this unit's initialise and cleanup functions.
 */
#include "Runtime/Objects/BaseClasses/Object.h"

#include <atomic>
#include <vector>

#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Utilities/InitCleanup.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/EventEntryPool.h"
#include "Runtime/Objects/BaseClasses/InstanceIDMap.h"
#include "Runtime/Foundation/Memory/LabelledAllocator.h"
#include "Runtime/Objects/BaseClasses/PersistentManagerInterface.h"

// IDs -2 to -10 are never handed out; the first runtime ID is -12.
static int32_t s_RuntimeInstanceIDCounter = -10;
// The deletion functions below do not consult this; code that wants to destroy at once has to ask
// IsImmediateDestroyForbidden itself.
static std::atomic<bool> s_ImmediateDestroyForbidden{false};

Object::Object(MemoryLabel label, CreationMode /*mode*/)
    : m_InstanceID(0),
      // The class bits are written at registration; they start cleared so that
      // an object that was never registered reads as class 0, not as garbage.
      m_ObjectFlags(static_cast<uint32_t>(label) & kObjectMemoryLabelMask), m_EventList(nullptr),
      m_GCHandle(0), m_ScriptingObject(nullptr)
{
}

Object::~Object() = default;

void Object::SetHideFlags(int flags)
{
    // Six bits are kept, so 0x41 is stored as 1. Without the second mask its bit 6 would be
    // shifted to bit 20 and mark the object persistent.
    m_ObjectFlags = (m_ObjectFlags & ~kObjectHideFlagsMask) |
                    ((static_cast<uint32_t>(flags) << kObjectHideFlagsShift) & kObjectHideFlagsMask);
}

void Object::SetIsPersistent(bool persistent)
{
    if (persistent)
        m_ObjectFlags |= kObjectPersistentBit;
    else
        m_ObjectFlags &= ~kObjectPersistentBit;
}

void Object::SetCachedClassID(int classID)
{
    // The field has 11 bits, so class IDs must stay within 0 to 2047. Class 130 is stored as 130
    // << 21 = 0x10400000.
    m_ObjectFlags = (m_ObjectFlags & ~kObjectClassIDMask) |
                    ((static_cast<uint32_t>(classID) << kObjectClassIDShift) & kObjectClassIDMask);
}

void Object::SetCachedScriptingObject(ScriptingObjectPtr object)
{
    IScriptingObjectBridge* bridge = GetScriptingObjectBridge();
    if (object != nullptr)
    {
        // The pinned handle keeps the managed object alive and in place while the raw pointer is
        // cached; without a bridge the handle is 0.
        m_GCHandle = bridge != nullptr ? bridge->GCHandleNewPinned(object) : 0;
        m_ScriptingObject = object;
        return;
    }
    if (m_ScriptingObject == nullptr)
        return;
    if (bridge != nullptr)
    {
        // The native pointer is cleared before the handle is freed, while the handle still keeps
        // the managed object valid.
        bridge->SetCachedPtr(m_ScriptingObject, nullptr);
        bridge->GCHandleFree(m_GCHandle);
    }
    m_GCHandle = 0;
    m_ScriptingObject = nullptr;
}

void Object::RegisterClass()
{
    if (FindClassInfo(kClassID) == nullptr)
        RegisterObjectClass(kClassID, -1, "Object", sizeof(Object), nullptr, true);
}

void Object::AddEventCallback(ObjectEventCallback* callback, void* userData)
{
    EventCallbackEntry* entry = AllocateEventCallbackEntry();
    entry->userData = userData;
    entry->callback = callback;
    // New entries go to the front, so callbacks run newest first. Adding the same pair twice gives
    // two entries.
    entry->next = m_EventList;
    m_EventList = entry;
}

void Object::RemoveEventCallback(ObjectEventCallback* callback, void* userData)
{
    // Walking the links instead of the entries lets the head be removed like any other entry. Only
    // the first match goes, which for duplicates is the one added last.
    for (EventCallbackEntry** link = &m_EventList; *link != nullptr; link = &(*link)->next)
    {
        EventCallbackEntry* entry = *link;
        if (entry->callback == callback && entry->userData == userData)
        {
            *link = entry->next;
            FreeEventCallbackEntry(entry);
            return;
        }
    }
}

bool Object::HasEventCallback(ObjectEventCallback* callback, void* userData) const
{
    for (const EventCallbackEntry* entry = m_EventList; entry != nullptr; entry = entry->next)
    {
        if (entry->callback == callback && entry->userData == userData)
            return true;
    }
    return false;
}

void Object::InvokeEventCallbacks(int eventKind)
{
    // A callback may remove any entry, its own or another, and so return it to
    // the pool: the walk keeps copies of the entries it has yet to call and
    // calls each only while it is still listed.
    struct Pending
    {
        ObjectEventCallback* callback;
        void* userData;
    };
    int count = 0;
    for (EventCallbackEntry* entry = m_EventList; entry != nullptr; entry = entry->next)
        ++count;
    // Up to 16 callbacks are copied to the stack; with 17 or more the whole copy goes to the
    // temporary allocator.
    constexpr int kInlineCount = 16;
    Pending inlinePending[kInlineCount];
    std::vector<Pending, LabelledAllocator<Pending, kMemTempAlloc>> spilled(count > kInlineCount ? count : 0);
    Pending* pending = count > kInlineCount ? spilled.data() : inlinePending;
    int index = 0;
    // Entries that a callback adds later are not in this copy, so they are first called at the
    // next event.
    for (EventCallbackEntry* entry = m_EventList; entry != nullptr; entry = entry->next)
        pending[index++] = Pending{entry->callback, entry->userData};
    for (int i = 0; i < count; ++i)
    {
        // The first call needs no check: nothing has run yet.
        if (i == 0 || HasEventCallback(pending[i].callback, pending[i].userData))
            pending[i].callback(pending[i].userData, this, eventKind);
    }
}

void Object::ReleaseEventList()
{
    EventCallbackEntry* entry = m_EventList;
    // The list is detached before its entries are freed, so the object never points at a freed
    // entry.
    m_EventList = nullptr;
    while (entry != nullptr)
    {
        // Read before the entry goes back to the pool, after which its fields must not be used.
        EventCallbackEntry* next = entry->next;
        FreeEventCallbackEntry(entry);
        entry = next;
    }
}

// ---- Instance IDs ----------------------------------------------------------

Object* AllocateInstanceID(Object* object)
{
    // The mutex covers the counter as well as the map, so two threads cannot draw the same ID.
    LockInstanceIDMap();
    // Steps by two, so runtime IDs stay even: -10 becomes -12, then -14.
    s_RuntimeInstanceIDCounter -= 2;
    object->SetInstanceID(s_RuntimeInstanceIDCounter);
    // GetClassID is virtual, so the object must be fully constructed here; inside a base
    // constructor it would report the base class.
    object->SetCachedClassID(object->GetClassID());
    GetInstanceIDMap()->Insert(object->GetInstanceID(), object);
    UnlockInstanceIDMap();
    return object;
}

void InstanceIDMapInsert(Object* object)
{
    GetInstanceIDMap()->Insert(object->GetInstanceID(), object);
}

void RegisterObjectNoLock(Object* object)
{
    // The caller holds the map mutex and has already given the object its instance ID.
    object->SetCachedClassID(object->GetClassID());
    InstanceIDMapInsert(object);
}

void RegisterObjectLocked(Object* object)
{
    // Uses the ID the object already has; none is drawn from the counter.
    LockInstanceIDMap();
    GetInstanceIDMap()->Insert(object->GetInstanceID(), object);
    UnlockInstanceIDMap();
}

int32_t NextInstanceIDNoLock()
{
    // Shares the counter with AllocateInstanceID, so the caller must hold the map mutex.
    s_RuntimeInstanceIDCounter -= 2;
    return s_RuntimeInstanceIDCounter;
}

void SkipLowRuntimeInstanceIDs()
{
    // After the jump the next ID is -10002. A counter already at -10000 or lower stays put, since
    // raising it would hand out used IDs again.
    if (s_RuntimeInstanceIDCounter >= -9999)
        s_RuntimeInstanceIDCounter = -10000;
}

int32_t GetRuntimeInstanceIDCounter()
{
    return s_RuntimeInstanceIDCounter;
}

// ---- Lookup ----------------------------------------------------------------

Object* LoadObjectByInstanceID(int32_t instanceID)
{
    // Runtime IDs are negative and 0 means no object, so only positive IDs can be loaded.
    if (instanceID < 1)
        return nullptr;
    IPersistentManager* persistentManager = GetPersistentManagerInterface();
    return persistentManager != nullptr ? persistentManager->LoadObject(instanceID) : nullptr;
}

Object* DereferenceInstanceID(int32_t instanceID)
{
    // No map before the Object unit starts or after its cleanup: nothing to find.
    InstanceIDMap* map = GetInstanceIDMap();
    if (instanceID == 0 || map == nullptr)
        return nullptr;
    if (Object* object = map->Find(instanceID))
        return object;
    // A miss may load the object, so this lookup can do far more work than a map search.
    return LoadObjectByInstanceID(instanceID);
}

Object* InstanceIDToObject(int32_t instanceID, int flags)
{
    // Without the flag the map is searched without taking the mutex, and a miss may load.
    if ((flags & kInstanceIDToObjectThreadSafe) == 0)
        return DereferenceInstanceID(instanceID);
    if (instanceID == 0)
        return nullptr;
    LockInstanceIDMap();
    InstanceIDMap* map = GetInstanceIDMap();
    Object* object = map != nullptr ? map->Find(instanceID) : nullptr;
    const bool started = map != nullptr;
    // Released before the persistent manager is asked, so its call does not run under the map
    // mutex.
    UnlockInstanceIDMap();
    if (!started)
        return nullptr;
    if (object != nullptr)
        return object;
    IPersistentManager* persistentManager = GetPersistentManagerInterface();
    return persistentManager != nullptr ? persistentManager->FindObjectBeingIntegrated(instanceID) : nullptr;
}

bool IsInstanceIDAvailable(int32_t instanceID)
{
    InstanceIDMap* map = GetInstanceIDMap();
    if (map == nullptr)
        return false;
    // ID 0 never matches in the map; the answer is then left to the persistent manager.
    if (instanceID != 0 && map->Find(instanceID) != nullptr)
        return true;
    IPersistentManager* persistentManager = GetPersistentManagerInterface();
    return persistentManager != nullptr && persistentManager->IsObjectAvailable(instanceID);
}

Object* ResolveReadInstanceID(int32_t instanceID, bool threaded)
{
    // A threaded read leaves the whole lookup to the persistent manager and does not touch the map
    // here.
    if (!threaded)
        return DereferenceInstanceID(instanceID);
    IPersistentManager* persistentManager = GetPersistentManagerInterface();
    return persistentManager != nullptr ? persistentManager->LoadObjectThreaded(instanceID) : nullptr;
}

int32_t FileIDAndPathIDToInstanceID(int32_t fileID, int64_t pathID)
{
    IPersistentManager* persistentManager = GetPersistentManagerInterface();
    return persistentManager != nullptr ? persistentManager->FileIDAndPathIDToInstanceID(fileID, pathID) : 0;
}

void InstanceIDToFileIDAndPathID(int32_t instanceID, int32_t& fileID, int64_t& pathID)
{
    // Both outputs are set first, so ID 0 or an absent manager yields 0 and 0, not stale values.
    fileID = 0;
    pathID = 0;
    IPersistentManager* persistentManager = GetPersistentManagerInterface();
    if (instanceID != 0 && persistentManager != nullptr)
        persistentManager->InstanceIDToFileIDAndPathID(instanceID, fileID, pathID);
}

// ---- Deletion --------------------------------------------------------------

void PrepareObjectForDelete(Object* object)
{
    if (object->m_EventList != nullptr)
    {
        // Callbacks run while the object still has its ID and its map entry, so listeners can
        // still identify it.
        object->InvokeEventCallbacks(kObjectEventWillDestroy);
        object->ReleaseEventList();
    }
    // Needs the ID, so it must come before SetInstanceID(0). The caller holds the map mutex, as
    // DeleteObjectLocked does.
    GetInstanceIDMap()->Erase(object->GetInstanceID());
    object->CleanupBeforeDestroy();
    object->SetInstanceID(0);
    // The managed handle loses its native pointer and keeps its instance ID:
    // a dead handle still names the object it stood for.
    object->SetCachedScriptingObject(nullptr);
}

void DestructAndFreeObject(Object* object)
{
    // The label is stored inside the object, so it must be read before the destructor ends the
    // object's life.
    const MemoryLabel label = object->GetMemoryLabel();
    object->~Object();
    MemoryManagerFree(object, label);
}

void DeleteObjectInternal(Object* object)
{
    PrepareObjectForDelete(object);
    DestructAndFreeObject(object);
}

void DeleteObjectLocked(Object* object)
{
    if (object == nullptr)
        return;
    // Held for the whole deletion, so event callbacks, the cleanup hook and the destructor also
    // run under the mutex.
    LockInstanceIDMap();
    DeleteObjectInternal(object);
    UnlockInstanceIDMap();
}

void DestroyAndFreeObject(Object* object)
{
    if (object == nullptr)
        return;
    // Unbinding needs the instance ID, which the deletion below resets to 0, so it has to happen
    // first.
    if (object->IsPersistent())
    {
        if (IPersistentManager* persistentManager = GetPersistentManagerInterface())
            persistentManager->UnbindObjectFromFile(object->GetInstanceID(), 1);
    }
    DeleteObjectLocked(object);
}

void UnloadObjectByInstanceID(int32_t instanceID)
{
    if (IPersistentManager* persistentManager = GetPersistentManagerInterface())
        persistentManager->UnbindObjectFromFile(instanceID, 0);
    // An ID that is not loaded gives null, which DeleteObjectLocked ignores.
    DeleteObjectLocked(GetInstanceIDMap()->Find(instanceID));
}

void SetImmediateDestroyForbidden(bool forbidden)
{
    s_ImmediateDestroyForbidden.store(forbidden);
}

bool IsImmediateDestroyForbidden()
{
    return s_ImmediateDestroyForbidden.load();
}

ColorRGBA32 ConvertColorToRGBA32(float r, float g, float b, float a)
{
    auto convert = [](float channel) -> uint8_t
    {
        // Written so that NaN clamps to 0 instead of reaching the conversion.
        channel = channel > 0.0f ? (channel < 1.0f ? channel : 1.0f) : 0.0f;
        // Adding 0.5 rounds to nearest: 0.5 gives 127.5 + 0.5 = 128, and 1.0 gives 255.5, cut to
        // 255, so the result fits a byte.
        return static_cast<uint8_t>(channel * 255.0f + 0.5f);
    };
    return ColorRGBA32(convert(r), convert(g), convert(b), convert(a));
}

// ---- Start-up and cleanup of the unit --------------------------------------

static void ObjectUnitInitialize(void*)
{
    CreateClassRegistryContainers();
    CreateInstanceIDMap();
}

static void ObjectUnitCleanup(void*)
{
    // Torn down in the reverse order of creation. Afterwards GetInstanceIDMap gives null, which
    // the lookups that check for it treat as nothing found.
    DestroyInstanceIDMap();
    DestroyClassRegistryContainers();
}

// Constructed during static initialisation; it only registers the two functions, so objects must
// not be registered before initialisation has run.
static InitAndCleanupRegistration s_ObjectUnitRegistration(ObjectUnitInitialize, ObjectUnitCleanup, 0);
