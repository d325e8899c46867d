/*
 * Keeps what is known of each class ID (base, factory, name, size) and answers type questions
 * about IDs and live objects. Callbacks may be collected before or after the containers are
 * created, but both must come before InitializeClassRegistry, which runs the register-class
 * callbacks and then flattens the base pointers into a bitset. IsDerivedFrom and the searches
 * built on it read that bitset, so they find nothing until this step is done. The callbacks table
 * and the registry have separate lifetimes: RunClassCleanupCallbacks frees the first,
 * DestroyClassRegistryContainers the second.
 */
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Objects/BaseClasses/InstanceIDMap.h"

namespace
{
constexpr int kDerivationBitCount = kClassIDCount * kClassIDCount;
constexpr int kDerivationWordCount = (kDerivationBitCount + 31) / 32;
constexpr int kRegisteredWordCount = (kClassIDCount + 31) / 32;
static_assert(kDerivationWordCount == 3342, "the derivation bitset takes 13368 bytes");

// One row of the callbacks table, indexed by class ID. A row with four null pointers counts as
// free; growing the table leaves such rows for the IDs it skips.
struct ClassCallbacks
{
    ClassCallback registerClass;
    ClassCallback init;
    ClassCallback postInit;
    ClassCallback cleanup;
};

struct NameEntry
{
    // The caller's pointer, not a copy: the string has to outlive the registry.
    const char* name;
    int32_t classID;
};

// Created by the Object unit's start-up callback under BaseObject; read
// without locks once start-up has finished.
struct ClassRegistryContainers
{
    ClassInfo* classes[kClassIDCount] = {};
    // Kept in strcmp order, which the binary search in LowerBoundName relies on.
    dynamic_array<NameEntry> names{kMemBaseObject};
    // One row of kClassIDCount bits per derived class, one column per base. Component (2) against
    // itself is bit 2 + 2 * 327 = 656, that is bit 16 of word 20.
    uint32_t derivation[kDerivationWordCount] = {};
    uint32_t registered[kRegisteredWordCount] = {};
};

ClassRegistryContainers* s_Registry = nullptr;
dynamic_array<ClassCallbacks>* s_ClassCallbacks = nullptr;

inline bool IsValidClassID(int classID)
{
    // A negative ID becomes a huge unsigned value, so one comparison rejects both ends of the
    // range.
    return static_cast<unsigned>(classID) < static_cast<unsigned>(kClassIDCount);
}

inline bool TestBit(const uint32_t* words, int bit)
{
    return (words[bit >> 5] >> (bit & 31)) & 1u;
}

inline void SetBit(uint32_t* words, int bit, bool value)
{
    if (value)
        words[bit >> 5] |= 1u << (bit & 31);
    else
        words[bit >> 5] &= ~(1u << (bit & 31));
}

dynamic_array<ClassCallbacks>& GetClassCallbacks()
{
    // Made on first use, so callbacks can be registered without any set-up call before them.
    if (s_ClassCallbacks == nullptr)
        s_ClassCallbacks = ORVEX_NEW(dynamic_array<ClassCallbacks>, kMemBaseObject)(kMemBaseObject);
    return *s_ClassCallbacks;
}

NameEntry* LowerBoundName(const char* name)
{
    dynamic_array<NameEntry>& names = s_Registry->names;
    // Gives the first entry not less than the name, possibly end(), so callers must still compare
    // for equality. It is also the insertion point: with "Camera" and "Light" stored, "Component"
    // yields the entry of "Light", and inserting there keeps the order.
    return std::lower_bound(names.begin(), names.end(), name,
                            [](const NameEntry& entry, const char* key)
                            { return std::strcmp(entry.name, key) < 0; });
}
} // namespace

void CreateClassRegistryContainers()
{
    if (s_Registry == nullptr)
        s_Registry = ORVEX_NEW(ClassRegistryContainers, kMemBaseObject)();
}

void DestroyClassRegistryContainers()
{
    if (s_Registry == nullptr)
        return;
    // The infos are separate allocations under another label and only the registry lists them, so
    // they go first. Pointers handed out by FindClassInfo dangle from here on.
    for (ClassInfo*& info : s_Registry->classes)
    {
        if (info != nullptr)
            ORVEX_DELETE(info, kMemPermanent);
    }
    ORVEX_DELETE(s_Registry, kMemBaseObject);
}

void RegisterClassCallbacks(int classID, ClassCallback registerClass, ClassCallback init,
                            ClassCallback postInit, ClassCallback cleanup)
{
    if (classID < 0)
        return;
    dynamic_array<ClassCallbacks>& table = GetClassCallbacks();
    if (table.size() < static_cast<size_t>(classID) + 1)
        table.resize_fill(static_cast<size_t>(classID) + 1, ClassCallbacks{});
    ClassCallbacks& entry = table[classID];
    if (entry.registerClass != nullptr || entry.init != nullptr || entry.postInit != nullptr ||
        entry.cleanup != nullptr)
    {
        char message[512];
        std::snprintf(message, sizeof(message),
                      "ClassID: %d is already registered. ClassID's have to be unique", classID);
        ReportLogMessage(message, 0, __FILE__, __LINE__, kLogModeOutOfMemory, 0);
    }
    // After a duplicate has been reported, the later registration replaces all four callbacks of
    // the earlier one.
    entry = ClassCallbacks{registerClass, init, postInit, cleanup};
}

void RegisterObjectClass(int classID, int baseClassID, const char* name, int instanceSize,
                         ClassFactory factory, bool isAbstract)
{
    if (s_Registry == nullptr)
        return;
    if (!IsValidClassID(classID))
    {
        // The bitsets are indexed by class ID: a larger one would write past them.
        char message[256];
        std::snprintf(message, sizeof(message),
                      "Class \"%s\" has class ID %d, outside 0 to %d; not registered", name, classID,
                      kClassIDCount - 1);
        ErrorString(message);
        return;
    }
    // The first registration of an ID wins. A base that a derived class has already pulled in is
    // therefore left alone when InitializeClassRegistry reaches its own callback.
    if (s_Registry->classes[classID] != nullptr)
        return;
    ClassInfo* info = ORVEX_NEW(ClassInfo, kMemPermanent)();
    // The base is looked up once, now. If it is not registered yet the link stays null and the
    // chain ends at this class, which is why register-class callbacks call
    // RegisterBaseClassIfNeeded first.
    info->base = IsValidClassID(baseClassID) ? s_Registry->classes[baseClassID] : nullptr;
    info->factory = factory;
    info->classID = classID;
    info->name = name;
    info->instanceSize = instanceSize;
    info->isAbstract = isAbstract;
    s_Registry->classes[classID] = info;

    NameEntry* at = LowerBoundName(name);
    // When two class IDs share a name, the name leads to the one registered last; both keep their
    // own ClassInfo.
    if (at != s_Registry->names.end() && std::strcmp(at->name, name) == 0)
        at->classID = classID;
    else
        s_Registry->names.insert(at, NameEntry{name, classID});
}

void RegisterBaseClassIfNeeded(int baseClassID)
{
    if (FindClassInfo(baseClassID) != nullptr)
        return;
    if (baseClassID == Object::kClassID)
    {
        Object::RegisterClass();
        return;
    }
    // The base's callback asks for its own base in the same way, so a chain is registered from the
    // root down whatever the numeric order of the IDs. A base without a callback stays
    // unregistered.
    dynamic_array<ClassCallbacks>& table = GetClassCallbacks();
    if (baseClassID > 0 && static_cast<size_t>(baseClassID) < table.size() &&
        table[baseClassID].registerClass != nullptr)
        table[baseClassID].registerClass();
}

void InitializeClassRegistry()
{
    if (s_Registry == nullptr)
        return;
    dynamic_array<ClassCallbacks>& table = GetClassCallbacks();
    for (size_t classID = 0; classID < table.size(); ++classID)
    {
        if (table[classID].registerClass != nullptr)
            table[classID].registerClass();
    }

    // The bitset is a snapshot of the base links. A class registered after this point is found by
    // ID and name, but derives from nothing, not even itself, until this function runs again.
    std::fill(std::begin(s_Registry->derivation), std::end(s_Registry->derivation), 0u);
    for (int i = 0; i < kClassIDCount; ++i)
        SetBit(s_Registry->registered, i, s_Registry->classes[i] != nullptr);

    for (int derived = 0; derived < kClassIDCount; ++derived)
    {
        const ClassInfo* derivedInfo = s_Registry->classes[derived];
        if (derivedInfo == nullptr)
            continue;
        for (int base = 0; base < kClassIDCount; ++base)
        {
            const ClassInfo* baseInfo = s_Registry->classes[base];
            if (baseInfo == nullptr)
                continue;
            bool derives = false;
            // The walk starts at the class itself, so every registered class counts as derived
            // from itself.
            for (const ClassInfo* walk = derivedInfo; walk != nullptr; walk = walk->base)
            {
                if (walk == baseInfo)
                {
                    derives = true;
                    break;
                }
            }
            SetBit(s_Registry->derivation, base + derived * kClassIDCount, derives);
        }
    }
}

// Runs one kind of callback, chosen by the member pointer, in ascending class ID order. Clean-up
// uses the same order, not the reverse.
static void RunClassCallbacks(ClassCallback ClassCallbacks::*which)
{
    if (s_ClassCallbacks == nullptr)
        return;
    for (size_t classID = 0; classID < s_ClassCallbacks->size(); ++classID)
    {
        if (ClassCallback callback = (*s_ClassCallbacks)[classID].*which)
            callback();
    }
}

void RunClassInitCallbacks()
{
    RunClassCallbacks(&ClassCallbacks::init);
}

void RunClassPostInitCallbacks()
{
    RunClassCallbacks(&ClassCallbacks::postInit);
}

void RunClassCleanupCallbacks()
{
    RunClassCallbacks(&ClassCallbacks::cleanup);
    ORVEX_DELETE(s_ClassCallbacks, kMemBaseObject);
}

const ClassInfo* FindClassInfo(int classID)
{
    if (s_Registry == nullptr || !IsValidClassID(classID))
        return nullptr;
    return s_Registry->classes[classID];
}

bool IsClassRegistered(int classID)
{
    return FindClassInfo(classID) != nullptr;
}

bool IsDerivedFrom(int derivedClassID, int baseClassID)
{
    // Both IDs need the check: base 327 with derived 0 would be bit 327, which belongs to the row
    // of derived class 1.
    if (s_Registry == nullptr || !IsValidClassID(derivedClassID) || !IsValidClassID(baseClassID))
        return false;
    return TestBit(s_Registry->derivation, baseClassID + derivedClassID * kClassIDCount);
}

void FindAllDerivedClassIDs(int baseClassID, dynamic_array<int32_t>& classIDs, bool skipAbstract)
{
    if (s_Registry == nullptr)
        return;
    // Appends in ascending order without clearing the list. The base class itself is included when
    // it is registered, unless it is abstract and skipAbstract is set.
    for (int classID = 0; classID < kClassIDCount; ++classID)
    {
        const ClassInfo* info = s_Registry->classes[classID];
        if (info == nullptr || !IsDerivedFrom(classID, baseClassID))
            continue;
        if (skipAbstract && info->isAbstract)
            continue;
        classIDs.push_back(classID);
    }
}

const char* ClassIDToName(int classID)
{
    const ClassInfo* info = FindClassInfo(classID);
    return info != nullptr ? info->name : "";
}

const char* GetObjectClassName(const Object* object)
{
    // Uses the ID cached in the object instead of the virtual GetClassID, so the cached ID must
    // have been set before; the object must not be null.
    return ClassIDToName(object->GetCachedClassID());
}

int StringToClassID(const char* name)
{
    // -1 stands for a null or unknown name. The match is exact, including case.
    if (s_Registry == nullptr || name == nullptr)
        return -1;
    NameEntry* at = LowerBoundName(name);
    if (at != s_Registry->names.end() && std::strcmp(at->name, name) == 0)
        return at->classID;
    return -1;
}

int GetBaseClassID(int classID)
{
    const ClassInfo* info = FindClassInfo(classID);
    // 0 is returned for an unknown ID as well as for a class without a base; use IsClassRegistered
    // to tell them apart.
    return info != nullptr && info->base != nullptr ? info->base->classID : 0;
}

Object* ProduceObject(int classID, int32_t instanceID, MemoryLabel label, CreationMode mode)
{
    const ClassInfo* info = FindClassInfo(classID);
    // A missing factory is what stops creation here; isAbstract is not consulted.
    if (info == nullptr || info->factory == nullptr)
        return nullptr;
    Object* object = info->factory(label, mode);
    if (object == nullptr)
        return nullptr;

    // The caller chose the ID. It is set before the object enters the map, because the insert is
    // given only the object and has to take the key from it. In modes other than the two
    // registering ones the object gets its ID but is not put in the map here.
    if (instanceID != 0)
    {
        object->SetInstanceID(instanceID);
        object->SetCachedClassID(object->GetClassID());
        if (mode == kCreationModeRegisterNoLock)
            InstanceIDMapInsert(object);
        else if (mode == kCreationModeRegister)
            RegisterObjectLocked(object);
        return object;
    }
    // No ID given: this mode draws the next one and registers through the NoLock functions, while
    // the others leave both steps to AllocateInstanceID.
    if (mode == kCreationModeRegisterNoLock)
    {
        object->SetInstanceID(NextInstanceIDNoLock());
        RegisterObjectNoLock(object);
        return object;
    }
    return AllocateInstanceID(object);
}

void FindObjectsOfClassID(int classID, dynamic_array<Object*>& objects, bool sort)
{
    // Remembers where the new results begin, so sorting leaves entries the caller already had in
    // place. It is an index because push_back may move the storage.
    const size_t first = objects.size();
    GetInstanceIDMap()->ForEach(
        [&](int32_t, Object* object)
        {
            // The map can hold null entries, such as those left by ClearLoadedInstanceIDs.
            if (object != nullptr && IsDerivedFrom(object->GetCachedClassID(), classID))
                objects.push_back(object);
        });
    if (sort)
        std::sort(objects.begin() + first, objects.end(),
                  [](const Object* a, const Object* b) { return a->GetInstanceID() < b->GetInstanceID(); });
}

void FindObjectIDsOfClassID(int classID, dynamic_array<int32_t>& instanceIDs, bool sort)
{
    const size_t first = instanceIDs.size();
    GetInstanceIDMap()->ForEach(
        [&](int32_t instanceID, Object* object)
        {
            // Collects the map's key, so the object is needed only for its class.
            if (object != nullptr && IsDerivedFrom(object->GetCachedClassID(), classID))
                instanceIDs.push_back(instanceID);
        });
    if (sort)
        std::sort(instanceIDs.begin() + first, instanceIDs.end());
}

void ClearLoadedInstanceIDs(const int32_t* instanceIDs, int count)
{
    GetInstanceIDMap()->ClearEntries(instanceIDs, count);
}
