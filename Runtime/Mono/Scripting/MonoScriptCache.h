#pragma once

// What the engine keeps per managed script class: the class, what kind of
// script it is (or why it cannot be used), the method handles of the built-in
// callbacks followed by one per engine message, and the command lists built
// for serializing its instances (null until the first transfer asks; they
// belong to the serialization layer, which installs how they are freed).
//
// Caches are shared: every script asset and script component of one class
// holds the same record, found through the scripting manager's map by the
// hash of the class's full name. The map keeps one reference; the last user's
// release drops it.
//
// Threading: built and looked up on the main thread; the reference count is
// atomic; the command-list pointer is published once with a compare-and-swap
// and read by any thread afterwards.

#include <atomic>
#include <cstdint>

#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Foundation/Strings/EngineString.h"
#include "Runtime/Mono/Scripting/ScriptingRuntime.h"

struct ScriptCommandCache;

// Script types: what a class can be used as.
enum MonoScriptType : int32_t
{
    kScriptTypeMonoBehaviourDerived = 0,
    kScriptTypeScriptableObjectDerived = 1,
    kScriptTypeNotInitialized = -1,
    kScriptTypeClassNotDerived = -2,
    kScriptTypeClassIsAbstract = -4,
    kScriptTypeClassIsGeneric = -6,
    kScriptTypeClassMissing = -7,
};

// The built-in entries of the method table, in table order.
enum MonoScriptMethod : int32_t
{
    kUpdate = 0,
    kLateUpdate,
    kFixedUpdate,
    kAwake,
    kStart,
    kMain,
    kRenderObject,
    kAddToManager,              // "OnEnable"
    kRemoveFromManager,         // "OnDisable"
    kRemoveFromManagerInternal, // "OnDisableINTERNAL"
    kCoroutineStart,
    kCoroutineMain,
    kRenderImageFilter,
    kDrawGizmos,
    kGUI,
    kValidateProperties,
    kSerializeNetView,
    kNetworkInstantiate,
    kOnDestroy,
    kAudioFilterRead,
    kDidApplyAnimationProperties,
    kStateEnter,
    kStateExit,
    kStateUpdate,
    kStateMove,
    kStateIK,
    kStateMachineEnter,
    kStateMachineExit,
    kMethodCount,
};
static_assert(kMethodCount == 28, "28 built-in entries precede the engine messages");

struct MonoScriptCache
{
    explicit MonoScriptCache(ScriptingClassPtr scriptClass);
    ~MonoScriptCache();
    MonoScriptCache(const MonoScriptCache&) = delete;
    MonoScriptCache& operator=(const MonoScriptCache&) = delete;

    // Takes a reference and enters the record in the scripting manager's map.
    void Retain();
    // Drops a reference; the map's reference goes with the last user's.
    void Release();

    std::atomic<int32_t> refCount;
    ScriptingClassPtr klass;
    dynamic_array<ScriptingMethodPtr> methods;
    int32_t scriptType;
    uint32_t keyHash;
    bool isStateMachineBehaviour;
    bool sharedBetweenAnimators;
    std::atomic<ScriptCommandCache*> commandCache;
};

using ScriptCommandCacheDeleter = void (*)(ScriptCommandCache* cache);
void SetScriptCommandCacheDeleter(ScriptCommandCacheDeleter deleter);

// "assembly:namespace:class" (nested classes as "Outer+Inner"); "ClassNotFound" without class.
EngineString GetScriptCacheKey(ScriptingClassPtr klass);
uint32_t HashScriptCacheKey(const EngineString& key);

// The shared cache of the class, found in the map or newly built (count 1,
// the map's). The caller takes its own reference with Retain.
// `askingInstanceID` names the object in the "Script error" messages.
MonoScriptCache* GetOrCreateScriptCache(ScriptingClassPtr klass, int32_t askingInstanceID = 0);
MonoScriptCache* BuildScriptCache(const EngineString& key, ScriptingClassPtr klass,
                                  int32_t askingInstanceID = 0);

EngineString FormatScriptTypeError(int32_t scriptType, const char* scriptName);
inline bool IsValidScriptType(int32_t scriptType)
{
    return scriptType == kScriptTypeMonoBehaviourDerived || scriptType == kScriptTypeScriptableObjectDerived;
}

// Called for every instance method that carries the "RPC" attribute while a cache is built.
using ScriptRPCMethodCallback = void (*)(const char* methodName, bool flag);
void SetScriptRPCMethodCallback(ScriptRPCMethodCallback callback);

// Whether the method takes exactly the expected classes (or System.Object);
// refusals are logged as "Script error" messages.
bool CheckMethodSignature(ScriptingMethodPtr method, ScriptingClassPtr klass,
                          const ScriptingClassPtr* expected, int32_t count, int32_t askingInstanceID);
