#pragma once

// The scripting manager: the link between the native class registry and the
// managed classes. It maps native class IDs to managed classes and back,
// holds the core library's frequently used classes and methods, keeps the
// shared script caches, and offers the name look-ups that binding units and
// modules fill their managed-class caches with. MonoManager derives from it;
// both are the game manager of slot 5.
//
// Threading: filled on the main thread at start-up (before any loading
// thread runs) and read afterwards; the map of script caches changes only on
// the main thread.

#include <cstdint>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "Platform/Zembla/Class.h"
#include "Runtime/Foundation/Containers/FixedCallbackList.h"
#include "Runtime/Foundation/Strings/EngineString.h"
#include "Runtime/Mono/Scripting/ScriptingRuntime.h"
#include "Runtime/Objects/BaseClasses/GameManager.h"
#include "Runtime/Objects/BaseClasses/GameManagerTable.h"
#include "Runtime/Objects/BaseClasses/PPtr.h"
#include "Runtime/Serialize/Transfer/SerializeTypeName.h"

class MonoScript;
struct MonoScriptCache;

ORVEX_SERIALIZE_TYPE_NAME(PPtr<MonoScript>, "PPtr<MonoScript>");

// Class IDs of managed-only types whose script parameters are matched like engine classes.
enum ScriptingPseudoClassID : int32_t
{
    kScriptingInt32ClassID = 100000,
    kScriptingBooleanClassID = 100001,
    kScriptingSingleClassID = 100002,
    kScriptingCollisionClassID = 100004,
    kScriptingCollision2DClassID = 100007,
};

// The core library's classes and methods the bridge uses most.
struct ScriptingCoreClasses
{
    ScriptingImagePtr engineImage;
    ScriptingClassPtr enumClass;
    ScriptingClassPtr iEnumerator;
    ScriptingClassPtr systemObject;
    ScriptingClassPtr intPtr;
    ScriptingClassPtr uInt16;
    ScriptingClassPtr uInt32;
    ScriptingClassPtr int16;
    ScriptingClassPtr int64;
    ScriptingClassPtr boolean;
    ScriptingClassPtr multicastDelegate;
    ScriptingClassPtr hashtable;
    ScriptingClassPtr arrayList;
    ScriptingClassPtr dateTime;
    ScriptingClassPtr iDictionary;
    ScriptingClassPtr iList;
    ScriptingClassPtr byteClass;
    ScriptingClassPtr charClass;
    ScriptingClassPtr int32;
    ScriptingClassPtr string;
    ScriptingClassPtr single;
    ScriptingClassPtr singleArray;
    ScriptingClassPtr doubleClass;
    ScriptingMethodPtr moveNext;
    ScriptingMethodPtr getCurrent;
    ScriptingMethodPtr dispose;
};

using ScriptingClassCacheCallback = void (*)();

class ScriptingManager : public GlobalGameManager
{
public:
    struct ScriptOrder
    {
        bool operator()(const PPtr<MonoScript>& a, const PPtr<MonoScript>& b) const
        {
            return a.GetInstanceID() < b.GetInstanceID();
        }
    };
    // Every script asset of the build, by ascending instance ID.
    typedef std::set<PPtr<MonoScript>, ScriptOrder> ScriptSet;

    // Registers itself in game-manager slot 5.
    ScriptingManager(MemoryLabel label, CreationMode mode);
    ~ScriptingManager() override;

    // The managed class of the native class (or of its nearest base that has
    // one); null for an ID outside the table.
    ScriptingClassPtr ClassIDToScriptingClass(int classID) const
    {
        return classID >= 0 && static_cast<size_t>(classID) < m_ClassIDToClass.size()
                   ? m_ClassIDToClass[classID]
                   : nullptr;
    }
    // The class ID of exactly this managed class; -1 when it has none. The
    // answer is kept on the class record with the generation of these tables,
    // so later calls read it there until the tables are rebuilt.
    int32_t ScriptingClassToClassID(ScriptingClassPtr klass) const
    {
        if (klass != nullptr)
        {
            const uint64_t kept = klass->hostLookupWord.load(std::memory_order_relaxed);
            if (static_cast<uint32_t>(kept >> 32) == m_ClassTableGeneration)
                return static_cast<int32_t>(static_cast<uint32_t>(kept));
        }
        return LookUpClassID(klass);
    }
    // The managed class that stands for a class ID in the reverse table (pseudo IDs included); null when
    // none.
    ScriptingClassPtr ScriptingClassForMappedClassID(int32_t classID) const;
    // Rebuilds both class tables from the class registry and the loaded assemblies.
    virtual void RebuildClassIDToScriptingClass();

    ScriptingCoreClasses& GetCoreClasses() { return m_CoreClasses; }
    // "System"."MulticastDelegate": from the core classes once filled, else looked up in the core library.
    ScriptingClassPtr GetMulticastDelegateClass();

    // The first registered script (ascending instance ID) whose managed class
    // is the class, or whose class name is the text; null when none. Entries
    // whose script can no longer be found or loaded are dropped on the way.
    MonoScript* FindScriptForClass(ScriptingClassPtr klass);
    MonoScript* FindScriptByClassName(const char* className);
    // The instance ID of FindScriptForClass's script, 0 when none.
    int32_t FindScriptInstanceIDForClass(ScriptingClassPtr klass);
    void RegisterScript(MonoScript& script);

    ScriptSet& GetScripts() { return m_Scripts; }

    // The shared script caches by key hash; the map holds one reference to each.
    MonoScriptCache* FindScriptCache(uint32_t keyHash) const;
    // Enters the record under its hash unless one is there already.
    void RegisterScriptCache(MonoScriptCache* cache);
    // Drops the map's entry and reference when nobody else holds the record.
    void ReleaseScriptCacheEntry(uint32_t keyHash);
    size_t GetScriptCacheCount() const { return m_ScriptCaches.size(); }

protected:
    ScriptSet m_Scripts;

private:
    template <class Match> MonoScript* FindScript(Match match);
    // Reads the tables and keeps the answer on the class record.
    int32_t LookUpClassID(ScriptingClassPtr klass) const;

    std::map<uint32_t, MonoScriptCache*> m_ScriptCaches;
    ScriptingCoreClasses m_CoreClasses;
    std::vector<ScriptingClassPtr> m_ClassIDToClass;
    std::vector<std::pair<ScriptingClassPtr, int32_t>> m_ClassToClassID;
    // Unique among all managers and all builds of their tables, never 0.
    uint32_t m_ClassTableGeneration;
};

// Slot 5.
inline ScriptingManager& GetScriptingManager()
{
    return *static_cast<ScriptingManager*>(GetGameManagerPtrFromSlot(kMonoManagerSlot));
}

// Runs every registered fill callback, then fills the core classes.
void FillCommonCoreClasses(ScriptingCoreClasses& coreClasses);
// Module class caches: fill re-creates a module's record, clear frees it.
// Each list holds at most 64 callbacks.
void RegisterScriptingClassCacheCallbacks(ScriptingClassCacheCallback fill,
                                          ScriptingClassCacheCallback clear);
void RunScriptingClassCacheClearCallbacks();

// By namespace and name in the core library, then in each loaded assembly;
// the assembly name does not narrow the search. The Require forms log the
// missing class or method.
ScriptingClassPtr LookupScriptingClass(const char* assemblyName, const char* namespaze,
                                       const char* className);
ScriptingClassPtr RequireScriptingClass(const char* assemblyName, const char* namespaze,
                                        const char* className);
ScriptingMethodHandle LookupScriptingMethod(const char* assemblyName, const char* namespaze,
                                            const char* className, const char* methodName);
ScriptingMethodHandle RequireScriptingMethod(const char* assemblyName, const char* namespaze,
                                             const char* className, const char* methodName);

// From the class up its bases, each searched alone, stopping before stopClass.
ScriptingMethodHandle FindScriptingMethodBelow(const char* methodName, ScriptingClassPtr klass,
                                               ScriptingClassPtr stopClass);
ScriptingClassPtr SkipGenericScriptingClasses(ScriptingClassPtr klass, ScriptingClassPtr stopClass);
bool MethodMatchesSearchFlags(int32_t flags, bool isInstance, int32_t parameterCount);
inline bool SearchFlagsNeedFiltering(int32_t flags)
{
    return (flags &
            (kScriptingSearchInstanceOnly | kScriptingSearchStaticOnly | kScriptingSearchNoParameters)) != 0;
}
ScriptingObjectPtr NewScriptingObjectOfClass(ScriptingClassPtr klass);
// The native class ID that stands for a managed class; -1 when none.
int32_t GetClassIDForScriptingClass(ScriptingClassPtr klass);
