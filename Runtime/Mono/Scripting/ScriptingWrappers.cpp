/*
 * Joins native objects to managed ones and serves the script-facing calls that create, find and
 * destroy them. An instance ID is resolved to a native object, whose wrapper is made on first
 * demand and then cached on it. Script objects go the other way: a native MonoBehaviour is
 * produced, bound to its class, and then reset and awoken. Searches collect native objects by
 * class ID, then filter them by mode and by managed type. Foreign threads are counted in a small
 * fixed table.
 */
#include "Runtime/Mono/Scripting/ScriptingWrappers.h"

#include <mutex>
#include <pthread.h>

#include "Platform/Zembla/Zembla.h"
#include "Runtime/Objects/BaseClasses/RendererBounds.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Strings/StringFormat.h"
#include "Runtime/Mono/Behaviours/MonoBehaviour.h"
#include "Runtime/Mono/Scripting/ScriptingManager.h"
#include "Runtime/Mono/Scripts/MonoScript.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/GameManagerTable.h"
#include "Runtime/Objects/BaseClasses/GameObject.h"
#include "Runtime/Objects/BaseClasses/GameObjectUtility.h"
#include "Runtime/Objects/BaseClasses/InstanceIDMap.h"
#include "Runtime/Objects/Transform/Transform.h"

namespace
{
constexpr uint32_t kThreadedLoadFlag = 0x800000;
constexpr int kHideFlagDontSave = 4;
constexpr int kStackResultCount = 248;
constexpr int kAttachTableSize = 4;

// A function-local static is built on first use, so the mutex is ready even for a caller that runs
// during static initialization.
std::mutex& WrapperMutex()
{
    static std::mutex s_Mutex;
    return s_Mutex;
}

// An entry is free when its count is 0. Thread and handle mean something only while the count is
// positive, because pthread_t has no portable value for "no thread"; test the count first.
struct AttachEntry
{
    pthread_t thread;
    ScriptingThreadPtr handle;
    int32_t count;
};
// Guards every read and write of s_AttachTable.
std::mutex s_AttachMutex;
AttachEntry s_AttachTable[kAttachTableSize];

// The new behaviour has no script yet: callers set one before they awake it or ask for its
// instance.
MonoBehaviour* NewScriptBehaviour()
{
    return static_cast<MonoBehaviour*>(
        ProduceObject(MonoBehaviour::kClassID, 0, kMemBaseObject, kCreationModeRegister));
}

void DisableBehavioursOf(GameObject& gameObject)
{
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        if (IsDerivedFrom(gameObject.GetComponentClassIDAtIndex(i), Behaviour::kClassID))
            static_cast<Behaviour&>(gameObject.GetComponentAtIndex(i)).SetEnabled(false);
    }
}

// Decides whether a search result survives the mode. An object with hide flag 4 is dropped in
// modes 0 and 1 and kept in 2; an inactive game object without that flag is kept in 0 and dropped
// in 1.
bool KeepFoundObject(Object& object, int32_t mode)
{
    if (mode != 2 && (object.GetHideFlags() & kHideFlagDontSave) != 0)
        return false;
    if (mode != 1)
        return true;
    if (object.IsPersistent())
        return false;
    const int classID = object.GetClassID();
    if (classID == GameObject::kClassID)
        return static_cast<GameObject&>(object).IsActiveInHierarchy();
    // What is neither a game object nor a component has no active state to test, so not being
    // persistent is enough.
    if (!IsDerivedFrom(classID, Component::kClassID))
        return true;
    // Script-only objects share the MonoBehaviour class ID but belong to no game object. Without
    // this case the test below would drop them.
    if (classID == MonoBehaviour::kClassID &&
        static_cast<MonoBehaviour&>(object).GetScriptType() == kScriptTypeScriptableObjectDerived)
        return true;
    GameObject* gameObject = static_cast<Component&>(object).GetGameObjectPtr();
    return gameObject != nullptr && gameObject->IsActiveInHierarchy();
}
} // namespace

ScriptingObjectPtr ScriptingWrapperForUncached(::Object* native)
{
    // A behaviour's managed object is the instance of its script class, obtained with GetInstance,
    // so no plain wrapper is made for it.
    if (IsDerivedFrom(native->GetClassID(), MonoBehaviour::kClassID))
        return nullptr;
    // Made before the lock is taken, so the mutex is not held during a managed allocation. The
    // price is that two threads may each create one for the same native object.
    ScriptingObjectPtr object = NewScriptingObjectForClassID(native->GetClassID());
    if (object == nullptr)
        return nullptr;
    std::lock_guard<std::mutex> lock(WrapperMutex());
    // Another thread may have linked its wrapper in the meantime. That one wins; the object made
    // here was never linked and is left to the collector.
    if (ScriptingObjectPtr won = native->GetCachedScriptingObject())
        return won;
    // Pointer and ID are filled in before the native object caches the wrapper, so whoever finds
    // it there gets a complete one.
    ScriptingObjectSetCachedPtr(object, native);
    ScriptingObjectSetInstanceID(object, native->GetInstanceID());
    native->SetCachedScriptingObject(object);
    return object;
}

ScriptingObjectPtr InstanceIDToScriptingWrapper(int32_t instanceID)
{
    if (instanceID == 0)
        return nullptr;
    return ScriptingWrapperFor(DereferenceInstanceID(instanceID));
}

ScriptingObjectPtr InstanceIDToScriptingObject(int32_t instanceID, uint32_t transferFlags)
{
    if (instanceID == 0)
        return nullptr;
    if ((transferFlags & kThreadedLoadFlag) == 0)
        return ScriptingWrapperFor(DereferenceInstanceID(instanceID));
    return ScriptingWrapperFor(ResolveReadInstanceID(instanceID, true));
}

void DestroyObjectDelayedChecked(int32_t instanceID, float delay)
{
    if (!IsApplicationPlaying())
    {
        ErrorString(
            "Destroy may not be called from edit mode! Use DestroyImmediate instead.\nAlso think twice if you "
            "really want to destroy something in edit mode. Since this will destroy objects permanently.");
        return;
    }
    Object* object = DereferenceInstanceID(instanceID);
    if (object == nullptr)
        return;
    // Without a delay the affected behaviours are disabled now, before the destroy request. With a
    // positive delay, say 2 seconds, they stay enabled meanwhile.
    if (delay <= 0.0f)
    {
        const int classID = object->GetClassID();
        if (IsDerivedFrom(classID, Behaviour::kClassID))
            static_cast<Behaviour*>(object)->SetEnabled(false);
        else if (classID == GameObject::kClassID)
        {
            GameObject& gameObject = static_cast<GameObject&>(*object);
            DisableBehavioursOf(gameObject);
            if (Transform* transform = gameObject.GetTransformPtr())
            {
                // Reaches direct children only: for a chain A, B, C, destroying A disables the
                // behaviours on A and B here.
                for (int i = 0; i < transform->GetChildrenCount(); ++i)
                {
                    if (GameObject* child = transform->GetChild(i).GetGameObjectPtr())
                        DisableBehavioursOf(*child);
                }
            }
        }
    }
    DestroyObjectDelayed(object, delay);
}

void DestroyObjectImmediateUnchecked(Object* object, bool)
{
    DestroyObjectImmediate(object, 0);
}

void UnloadAssetNow(Object* object)
{
    if (object == nullptr)
        return;
    // DeleteObjectLocked relies on its caller to hold the instance ID map lock.
    LockInstanceIDMap();
    DeleteObjectLocked(object);
    UnlockInstanceIDMap();
}

ScriptingObjectPtr CreateScriptableObjectFromType(ScriptingObjectPtr systemType, bool awake)
{
    ScriptingClassPtr klass = ScriptingClassFromSystemType(systemType);
    if (klass == nullptr)
        return nullptr;
    MonoBehaviour* behaviour = NewScriptBehaviour();
    // The second argument is the managed object to bind; there is none yet, unlike in
    // AdoptScriptableObjectCreatedWithNew.
    behaviour->SetScriptFromClass(klass, nullptr);
    // With awake false the object is returned bound to its class but neither reset nor awoken.
    if (awake)
        ResetAndAwakeObject(*behaviour, true);
    return behaviour->GetInstance();
}

ScriptingObjectPtr CreateScriptableObjectByName(const char* className)
{
    // The three checks below run before anything is produced, so a failure returns null with no
    // native object to clean up.
    MonoScript* script = GetScriptingManager().FindScriptByClassName(className);
    if (script == nullptr)
    {
        ErrorString(
            FormatString("Instance of %s couldn't be created because there is no script with that name.",
                         className)
                .c_str());
        return nullptr;
    }
    if (script->GetScriptType() != kScriptTypeScriptableObjectDerived)
    {
        ErrorString(
            FormatString("Instance of %s couldn't be created. The the script class needs to derive from "
                         "ScriptableObject.",
                         className)
                .c_str());
        return nullptr;
    }
    if (script->GetScriptClass() == nullptr)
    {
        ErrorString(FormatString(
                        "Instance of %s couldn't be created. All script needs to successfully compile first!",
                        className)
                        .c_str());
        return nullptr;
    }
    MonoBehaviour* behaviour = NewScriptBehaviour();
    behaviour->SetScript(script->GetInstanceID(), nullptr);
    ResetAndAwakeObject(*behaviour, true);
    return behaviour->GetInstance();
}

void AdoptScriptableObjectCreatedWithNew(ScriptingObjectPtr object)
{
    // A nonzero instance ID means the object already has its native side; adopting it again would
    // give it a second one.
    if (object == nullptr || ScriptingObjectGetInstanceID(object) != 0)
        return;
    ScriptingClassPtr klass = ScriptingObjectGetClass(object);
    const char* namespaze = ScriptingClassGetNamespace(klass);
    const char* name = ScriptingClassGetName(klass);
    // Class Foo in namespace Game reads "Game.Foo must be instantiated ... instead of new Foo.";
    // without a namespace the dot goes too.
    WarningString(
        FormatString(
            "%s%s%s must be instantiated using the ScriptableObject.CreateInstance method instead of "
            "new %s.",
            namespaze, namespaze[0] != '\0' ? "." : "", name, name)
            .c_str());
    MonoBehaviour* behaviour = NewScriptBehaviour();
    // Binds the object the script already holds instead of creating another instance.
    behaviour->SetScriptFromClass(klass, object);
    ResetAndAwakeObject(*behaviour, true);
}

ScriptingArrayPtr NewScriptingArrayOfObjects(ScriptingObjectPtr* objects, int32_t count,
                                             ScriptingClassPtr elementClass)
{
    ScriptingArrayPtr array = ScriptingArrayNew(elementClass, sizeof(ScriptingObjectPtr), count);
    for (int32_t i = 0; i < count; ++i)
        ScriptingArraySetRef(array, i, objects[i]);
    return array;
}

ScriptingArrayPtr FindObjectsOfTypeWithMode(ScriptingObjectPtr systemType, int32_t mode)
{
    ScriptingClassPtr klass = ScriptingClassFromSystemType(systemType);
    if (klass == nullptr)
    {
        ErrorString("FindAllObjectsOfType: Invalid Type");
        return nullptr;
    }
    const int32_t classID = GetClassIDForScriptingClass(klass);
    if (classID < 0)
    {
        ErrorString(
            FormatString("FindAllObjectsOfType: The type has to be derived from OrvexEngine.Object. Type is "
                         "%s.",
                         ScriptingClassGetName(klass))
                .c_str());
        return nullptr;
    }
    dynamic_array<Object*> found(kMemTempAlloc);
    FindObjectsOfClassID(classID, found, true);

    ScriptingObjectPtr onStack[kStackResultCount];
    dynamic_array<ScriptingObjectPtr> onHeap(kMemTempAlloc);
    ScriptingObjectPtr* results = onStack;
    // Up to 248 candidates fit on the stack; 249 move to the heap. Each candidate adds at most one
    // result, so the loop below needs no bounds check.
    if (found.size() > static_cast<size_t>(kStackResultCount))
    {
        onHeap.resize_uninitialized(found.size());
        results = onHeap.data();
    }
    int32_t count = 0;
    for (Object* object : found)
    {
        if (!KeepFoundObject(*object, mode))
            continue;
        ScriptingObjectPtr wrapper = ScriptingWrapperFor(object);
        // The class ID can be broader than the requested type: all script classes share that of
        // MonoBehaviour. So the managed class decides.
        if (wrapper != nullptr && ScriptingClassIsSubclassOf(ScriptingObjectGetClass(wrapper), klass))
            results[count++] = wrapper;
    }
    return NewScriptingArrayOfObjects(results, count, klass);
}

// Returns the object behind the slot's handle, or makes one when the slot is 0 or its target is
// gone. The slot must keep its address while the object lives, because the object stores it.
ScriptingObjectPtr GetOrCreateManagedObjectInHandle(ScriptingGCHandle* slot, ScriptingClassPtr klass)
{
    if (slot == nullptr)
        return nullptr;
    if (*slot != 0)
    {
        if (ScriptingObjectPtr alive = ScriptingGCHandleGetTarget(*slot))
            return alive;
        // The old handle is released before the slot is reused; overwriting it would leak the
        // handle.
        ScriptingGCHandleFree(*slot);
        *slot = 0;
    }
    ScriptingObjectPtr object = ScriptingObjectNew(klass);
    if (object == nullptr)
        return nullptr;
    *slot = zembla_gchandle_new(ToManagedObject(object), false);
    // The slot's address goes into the first bytes after the object header, so klass needs a
    // pointer-sized field there.
    void* slotAddress = slot;
    std::memcpy(reinterpret_cast<char*>(object) + kScriptingObjectHeaderSize, &slotAddress,
                sizeof(slotAddress));
    return object;
}

ScriptingThreadPtr ScriptingAttachCurrentThread(ScriptingDomainPtr domain)
{
    const pthread_t self = pthread_self();
    std::lock_guard<std::mutex> lock(s_AttachMutex);
    for (AttachEntry& entry : s_AttachTable)
    {
        if (entry.count > 0 && pthread_equal(entry.thread, self))
        {
            ++entry.count;
            return entry.handle;
        }
        if (entry.count == 0)
        {
            entry.thread = self;
            entry.handle = ScriptingThreadAttach(domain);
            entry.count = 1;
            return entry.handle;
        }
    }
    // Reached only when all four entries are held by other threads; nothing was attached.
    return nullptr;
}

bool ScriptingDetachCurrentThread()
{
    const pthread_t self = pthread_self();
    std::lock_guard<std::mutex> lock(s_AttachMutex);
    for (AttachEntry& entry : s_AttachTable)
    {
        if (entry.count == 0 || !pthread_equal(entry.thread, self))
            continue;
        // A count of 2 drops to 1 and the runtime attachment stays. Only at 0 is the thread
        // detached and the entry cleared for reuse.
        if (--entry.count == 0)
        {
            ScriptingThreadDetach(entry.handle);
            entry = AttachEntry{};
        }
        return true;
    }
    // The calling thread has no entry here, so nothing is detached.
    return false;
}
