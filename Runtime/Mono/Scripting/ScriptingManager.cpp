/*
 * Keeps two class tables in step: a vector indexed by native class ID, and class and ID pairs
 * sorted by class pointer for binary search. A rebuild fills both from the class registry and then
 * takes a new generation number, which makes the answers stored on class records stale. The core
 * classes have to be filled before a rebuild, because three of the pseudo IDs take their classes
 * from them. Beside the tables are a set of scripts that is pruned while it is searched,
 * reference-counted script caches, and name look-ups in which the Require forms add an error log
 * to the plain ones.
 */
#include "Runtime/Mono/Scripting/ScriptingManager.h"

#include <algorithm>
#include <atomic>

#include "Platform/Zembla/Class.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Strings/StringFormat.h"
#include "Runtime/Mono/Scripting/CommonScriptingClasses.h"
#include "Runtime/Mono/Scripting/MonoScriptCache.h"
#include "Runtime/Mono/Scripts/MonoScript.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/GameManagerTable.h"

namespace
{
// Gives table builds their distinct numbers. The counter is shared by all managers, so an answer
// that one manager stored on a class record does not pass for another's.
uint32_t NextClassTableGeneration()
{
    static std::atomic<uint32_t> s_Generation{0};
    // fetch_add returns the value before the addition, so the first call yields 1. Relaxed order
    // is enough because only the uniqueness of the number matters. After 4294967295 the sum wraps
    // to 0, and the loop below draws once more.
    uint32_t generation = s_Generation.fetch_add(1, std::memory_order_relaxed) + 1;
    // 0 is the word of a class nobody has looked up.
    while (generation == 0)
        generation = s_Generation.fetch_add(1, std::memory_order_relaxed) + 1;
    return generation;
}

constexpr const char* kEngineAssembly = "OrvexEngine.dll";
constexpr const char* kCorlibAssembly = "mscorlib.dll";
constexpr int kMonoBehaviourClassID = 114;

// A function-local static is constructed on first use, so a registration that runs during static
// initialization of another unit still finds a valid list.
FixedCallbackList<ScriptingClassCacheCallback>& FillCallbacks()
{
    static FixedCallbackList<ScriptingClassCacheCallback> s_List;
    return s_List;
}

FixedCallbackList<ScriptingClassCacheCallback>& ClearCallbacks()
{
    static FixedCallbackList<ScriptingClassCacheCallback> s_List;
    return s_List;
}

// Reporting does not stop the caller: the Require functions log here and still return null.
void LogLookupError(const EngineString& message)
{
    ReportLogMessage(message.c_str(), 0, "", 0, kLogModeError, 0);
}

// The engine class named like a native class, in the namespaces the engine's
// managed classes live in; only classes derived from the engine's Object count.
ScriptingClassPtr FindEngineClassNamed(const char* name, ScriptingClassPtr engineObject)
{
    static const char* const kNamespaces[] = {"OrvexEngine", "OrvexEngine.Audio",
                                              "OrvexEngine.Experimental.Director"};
    for (const char* namespaze : kNamespaces)
    {
        // A class with the right name but outside the engine's Object hierarchy does not end the
        // search; the next namespace is tried. When several namespaces have a fitting class, the
        // earlier one in the list wins.
        ScriptingClassPtr klass = FindScriptingClass(kEngineAssembly, namespaze, name);
        if (klass != nullptr && ScriptingClassIsSubclassOf(klass, engineObject))
            return klass;
    }
    return nullptr;
}

// Does without the base class test of FindEngineClassNamed, so it can also return classes that do
// not derive from the engine's Object. The rebuild uses it for the two collision classes.
ScriptingClassPtr FindClassInEngineNamespaces(const char* name)
{
    static const char* const kNamespaces[] = {"OrvexEngine", "OrvexEngine.Audio",
                                              "OrvexEngine.Experimental.Director"};
    for (const char* namespaze : kNamespaces)
    {
        if (ScriptingClassPtr klass = FindScriptingClass(kEngineAssembly, namespaze, name))
            return klass;
    }
    return nullptr;
}
} // namespace

// A generation is taken at once, although the tables are still empty. Until the first rebuild each
// look-up therefore answers -1 or null, and that rebuild's new generation discards any -1 kept
// meanwhile.
ScriptingManager::ScriptingManager(MemoryLabel label, CreationMode mode)
    : GlobalGameManager(label, mode), m_CoreClasses{}, m_ClassTableGeneration(NextClassTableGeneration())
{
    SetGameManagerInSlot(kMonoManagerSlot, this);
}

ScriptingManager::~ScriptingManager()
{
    m_Scripts.clear();
    for (auto& entry : m_ScriptCaches)
    {
        MonoScriptCache* cache = entry.second;
        entry.second = nullptr;
        // fetch_sub returns the count before the decrement, so 1 means the map held the last
        // reference. With a count of 3 the record lives on with 2, and its other holders free it
        // later.
        if (cache != nullptr && cache->refCount.fetch_sub(1) == 1)
            delete cache;
    }
    m_ScriptCaches.clear();
    m_ClassIDToClass.clear();
    m_ClassToClassID.clear();
    // Another manager may have taken the slot since this one registered; its entry must survive
    // this destructor.
    if (GetGameManagerPtrFromSlot(kMonoManagerSlot) == this)
        SetGameManagerInSlot(kMonoManagerSlot, nullptr);
}

int32_t ScriptingManager::LookUpClassID(ScriptingClassPtr klass) const
{
    if (klass == nullptr)
        return -1;
    // Binary search relies on the order the rebuild leaves behind. The comparison here must stay
    // the same as the one used for sorting there.
    auto found =
        std::lower_bound(m_ClassToClassID.begin(), m_ClassToClassID.end(), klass,
                         [](const std::pair<ScriptingClassPtr, int32_t>& entry, ScriptingClassPtr key)
                         { return std::less<ScriptingClassPtr>()(entry.first, key); });
    const int32_t classID = found == m_ClassToClassID.end() || found->first != klass ? -1 : found->second;
    // Packs the generation into the high 32 bits and the ID into the low ones: generation 5 and ID
    // 114 give 0x0000000500000072. The cast to uint32_t stops -1 from being sign-extended over the
    // generation. One 64-bit store keeps both halves together for a concurrent reader, and a -1 is
    // remembered like any other answer.
    klass->hostLookupWord.store((static_cast<uint64_t>(m_ClassTableGeneration) << 32) |
                                    static_cast<uint32_t>(classID),
                                std::memory_order_relaxed);
    return classID;
}

ScriptingClassPtr ScriptingManager::ScriptingClassForMappedClassID(int32_t classID) const
{
    // The table is ordered by class pointer, not by ID, so this direction needs a linear scan.
    for (const auto& entry : m_ClassToClassID)
    {
        if (entry.second == classID)
            return entry.first;
    }
    return nullptr;
}

void ScriptingManager::RebuildClassIDToScriptingClass()
{
    dynamic_array<int32_t> classIDs(kMemTempAlloc);
    FindAllDerivedClassIDs(0, classIDs, false);
    int32_t highest = -1;
    for (int32_t classID : classIDs)
        highest = std::max(highest, classID);
    // IDs are used directly as indexes, so a highest ID of 114 needs 115 slots. With no IDs at
    // all, highest stays -1 and the table still gets one null slot.
    m_ClassIDToClass.assign(static_cast<size_t>(highest + 1 > 0 ? highest + 1 : 1), nullptr);
    m_ClassToClassID.clear();

    // If this class cannot be found, the forward table stays null throughout and the reverse table
    // gets at most the pseudo entries.
    ScriptingClassPtr engineObject = FindScriptingClass(kEngineAssembly, "OrvexEngine", "Object");
    for (int32_t classID : classIDs)
    {
        ScriptingClassPtr exact =
            engineObject != nullptr ? FindEngineClassNamed(ClassIDToName(classID), engineObject) : nullptr;
        ScriptingClassPtr found = exact;
        // Climbs the native bases until one has a managed class. ID 0 is still tried as the last
        // base, and the break after it keeps the loop from asking for a base beyond the root.
        for (int base = GetBaseClassID(classID); found == nullptr && engineObject != nullptr;
             base = GetBaseClassID(base))
        {
            if (base < 0)
                break;
            found = FindEngineClassNamed(ClassIDToName(base), engineObject);
            if (base == 0)
                break;
        }
        m_ClassIDToClass[static_cast<size_t>(classID)] = found;
        // Only exact matches enter the reverse table. If native class D has no managed class and
        // borrows that of its base B, the forward table maps D to B's class, but B's class must
        // still map back to B alone.
        if (exact != nullptr)
            m_ClassToClassID.emplace_back(exact, classID);
    }

    // The boolean, int32 and single entries are null until the core classes are filled; a rebuild
    // before that simply leaves them out.
    const std::pair<ScriptingClassPtr, int32_t> pseudo[] = {
        {FindClassInEngineNamespaces("Collision"), kScriptingCollisionClassID},
        {FindClassInEngineNamespaces("Collision2D"), kScriptingCollision2DClassID},
        {m_CoreClasses.boolean, kScriptingBooleanClassID},
        {m_CoreClasses.int32, kScriptingInt32ClassID},
        {m_CoreClasses.single, kScriptingSingleClassID},
    };
    for (const auto& entry : pseudo)
    {
        if (entry.first != nullptr)
            m_ClassToClassID.push_back(entry);
    }
    // Sorting by pointer makes the binary search in LookUpClassID possible. Stability matters for
    // the step after it: of two entries for one class, the one added first stays in front.
    std::stable_sort(
        m_ClassToClassID.begin(), m_ClassToClassID.end(),
        [](const std::pair<ScriptingClassPtr, int32_t>& a, const std::pair<ScriptingClassPtr, int32_t>& b)
        { return std::less<ScriptingClassPtr>()(a.first, b.first); });
    // Leaves one ID per class. With (K, 7) from the registry and (K, 100004) from the pseudo list,
    // 7 remains because registry entries were added earlier.
    m_ClassToClassID.erase(std::unique(m_ClassToClassID.begin(), m_ClassToClassID.end(),
                                       [](const auto& a, const auto& b) { return a.first == b.first; }),
                           m_ClassToClassID.end());
    // The answers kept on class records came from the old tables.
    m_ClassTableGeneration = NextClassTableGeneration();
}

ScriptingClassPtr ScriptingManager::GetMulticastDelegateClass()
{
    // A failed look-up leaves the field null, so the next call tries again.
    if (m_CoreClasses.multicastDelegate == nullptr)
        m_CoreClasses.multicastDelegate =
            ScriptingClassFromName(ScriptingGetCorlib(), "System", "MulticastDelegate");
    return m_CoreClasses.multicastDelegate;
}

// Shared walk of the public script searches; it prunes dead entries as it goes. It stops at the
// first match, so entries behind that one are neither resolved nor pruned by this call.
template <class Match> MonoScript* ScriptingManager::FindScript(Match match)
{
    for (auto it = m_Scripts.begin(); it != m_Scripts.end();)
    {
        Object* object = DereferenceInstanceID(it->GetInstanceID());
        // The class ID is compared before the cast because an instance ID may resolve to an object
        // of another type; such an entry is treated as dead.
        MonoScript* script = object != nullptr && object->GetClassID() == MonoScript::kClassID
                                 ? static_cast<MonoScript*>(object)
                                 : nullptr;
        if (script == nullptr)
        {
            // erase returns the following iterator, which keeps the walk valid after the removal.
            it = m_Scripts.erase(it);
            continue;
        }
        if (match(*script))
            return script;
        ++it;
    }
    return nullptr;
}

MonoScript* ScriptingManager::FindScriptForClass(ScriptingClassPtr klass)
{
    // Without this test a null argument would match the first script that has no managed class.
    if (klass == nullptr)
        return nullptr;
    return FindScript([klass](MonoScript& script) { return script.GetScriptClass() == klass; });
}

MonoScript* ScriptingManager::FindScriptByClassName(const char* className)
{
    // Scripts with equal names resolve to the one with the lowest instance ID, since the set is
    // walked in that order.
    return FindScript([className](MonoScript& script) { return script.GetScriptClassName() == className; });
}

int32_t ScriptingManager::FindScriptInstanceIDForClass(ScriptingClassPtr klass)
{
    MonoScript* script = FindScriptForClass(klass);
    return script != nullptr ? script->GetInstanceID() : 0;
}

void ScriptingManager::RegisterScript(MonoScript& script)
{
    // Stores the instance ID, not the address, so the entry can outlive the object. Registering
    // the same script twice leaves one entry.
    m_Scripts.insert(PPtr<MonoScript>(script.GetInstanceID()));
}

// The returned pointer is borrowed: no reference is added for the caller.
MonoScriptCache* ScriptingManager::FindScriptCache(uint32_t keyHash) const
{
    auto found = m_ScriptCaches.find(keyHash);
    return found != m_ScriptCaches.end() ? found->second : nullptr;
}

void ScriptingManager::RegisterScriptCache(MonoScriptCache* cache)
{
    // operator[] creates a null slot for a new hash, and the reference lets it be filled in place.
    // The count is not raised, so on success the map takes over a reference that already exists;
    // if the slot is taken, the argument is left untouched.
    MonoScriptCache*& slot = m_ScriptCaches[cache->keyHash];
    if (slot == nullptr)
        slot = cache;
}

void ScriptingManager::ReleaseScriptCacheEntry(uint32_t keyHash)
{
    auto found = m_ScriptCaches.find(keyHash);
    if (found == m_ScriptCaches.end() || found->second == nullptr)
        return;
    MonoScriptCache* cache = found->second;
    // A count above 1 means someone besides the map still uses the record, so the entry stays
    // available for sharing.
    if (cache->refCount.load() > 1)
        return;
    // The entry goes first, so the map does not hold a pointer to a record that Release may free.
    m_ScriptCaches.erase(found);
    cache->Release();
}

void FillCommonCoreClasses(ScriptingCoreClasses& core)
{
    // Callbacks run before any field below is assigned, so one that reads these core classes sees
    // their earlier values.
    FixedCallbackList<ScriptingClassCacheCallback>& fills = FillCallbacks();
    for (size_t i = 0; i < fills.size(); ++i)
        fills[i]();

    core.engineImage = ScriptingClassGetImage(GetCommonScriptingClasses().engineObject);
    // A missing class is logged and leaves its field null, and filling goes on. Code that uses a
    // field has to allow for null.
    core.iEnumerator = RequireScriptingClass(kCorlibAssembly, "System.Collections", "IEnumerator");
    core.systemObject = RequireScriptingClass(kCorlibAssembly, "System", "Object");
    core.string = RequireScriptingClass(kCorlibAssembly, "System", "String");
    core.int32 = RequireScriptingClass(kCorlibAssembly, "System", "Int32");
    core.single = RequireScriptingClass(kCorlibAssembly, "System", "Single");
    core.doubleClass = RequireScriptingClass(kCorlibAssembly, "System", "Double");
    core.byteClass = RequireScriptingClass(kCorlibAssembly, "System", "Byte");
    core.charClass = RequireScriptingClass(kCorlibAssembly, "System", "Char");
    core.intPtr = RequireScriptingClass(kCorlibAssembly, "System", "IntPtr");
    core.uInt16 = RequireScriptingClass(kCorlibAssembly, "System", "UInt16");
    core.uInt32 = RequireScriptingClass(kCorlibAssembly, "System", "UInt32");
    core.int16 = RequireScriptingClass(kCorlibAssembly, "System", "Int16");
    core.int64 = RequireScriptingClass(kCorlibAssembly, "System", "Int64");
    core.boolean = RequireScriptingClass(kCorlibAssembly, "System", "Boolean");
    core.multicastDelegate = RequireScriptingClass(kCorlibAssembly, "System", "MulticastDelegate");
    core.hashtable = RequireScriptingClass(kCorlibAssembly, "System.Collections", "Hashtable");
    core.arrayList = RequireScriptingClass(kCorlibAssembly, "System.Collections", "ArrayList");
    core.iList = RequireScriptingClass(kCorlibAssembly, "System.Collections", "IList");
    core.iDictionary = RequireScriptingClass(kCorlibAssembly, "System.Collections", "IDictionary");
    core.dateTime = RequireScriptingClass(kCorlibAssembly, "System", "DateTime");
    // These three are interface methods. ScriptingObjectGetVirtualMethod turns them into the
    // implementation of a particular object.
    core.moveNext = RequireScriptingMethod(kCorlibAssembly, "System.Collections", "IEnumerator", "MoveNext");
    core.getCurrent =
        RequireScriptingMethod(kCorlibAssembly, "System.Collections", "IEnumerator", "get_Current");
    core.dispose = RequireScriptingMethod(kCorlibAssembly, "System", "IDisposable", "Dispose");
    core.enumClass = RequireScriptingClass(kCorlibAssembly, "System", "Enum");
    // Depends on core.single being set above; if that is null, the array class is null too.
    core.singleArray = ScriptingArrayClassOf(core.single, 1);
}

void RegisterScriptingClassCacheCallbacks(ScriptingClassCacheCallback fill, ScriptingClassCacheCallback clear)
{
    FillCallbacks().Register(fill);
    ClearCallbacks().Register(clear);
}

void RunScriptingClassCacheClearCallbacks()
{
    FixedCallbackList<ScriptingClassCacheCallback>& clears = ClearCallbacks();
    for (size_t i = 0; i < clears.size(); ++i)
        clears[i]();
}

ScriptingClassPtr LookupScriptingClass(const char* assemblyName, const char* namespaze, const char* className)
{
    return FindScriptingClass(assemblyName, namespaze, className);
}

ScriptingClassPtr RequireScriptingClass(const char* assemblyName, const char* namespaze,
                                        const char* className)
{
    // For mscorlib.dll, System and Int32 the logged text would be "Unable to find type
    // [mscorlib.dll]System.Int32".
    ScriptingClassPtr klass = LookupScriptingClass(assemblyName, namespaze, className);
    if (klass == nullptr)
        LogLookupError(FormatString("Unable to find type [%s]%s.%s", assemblyName, namespaze, className));
    return klass;
}

ScriptingMethodHandle LookupScriptingMethod(const char* assemblyName, const char* namespaze,
                                            const char* className, const char* methodName)
{
    ScriptingClassPtr klass = LookupScriptingClass(assemblyName, namespaze, className);
    return klass != nullptr ? ScriptingClassGetMethod(klass, methodName, -1) : nullptr;
}

ScriptingMethodHandle RequireScriptingMethod(const char* assemblyName, const char* namespaze,
                                             const char* className, const char* methodName)
{
    // A missing class and a missing method both arrive here as null, so they produce the same
    // message.
    ScriptingMethodHandle method = LookupScriptingMethod(assemblyName, namespaze, className, methodName);
    if (method == nullptr)
        LogLookupError(FormatString("Unable to find method %s in [%s]%s.%s", methodName, assemblyName,
                                    namespaze, className));
    return method;
}

ScriptingMethodHandle FindScriptingMethodBelow(const char* methodName, ScriptingClassPtr klass,
                                               ScriptingClassPtr stopClass)
{
    // Searching one class at a time lets the walk end before stopClass. The most derived
    // declaration wins, and a null stopClass means the walk goes up to the root.
    for (; klass != nullptr && klass != stopClass; klass = ScriptingClassGetParent(klass))
    {
        if (ScriptingMethodPtr method =
                ScriptingClassFindMethod(klass, methodName, -1, kScriptingSearchThisClassOnly))
            return method;
    }
    return nullptr;
}

// The result can be stopClass itself, even if that is generic, or null when the bases run out. A
// class that is not generic comes back unchanged.
ScriptingClassPtr SkipGenericScriptingClasses(ScriptingClassPtr klass, ScriptingClassPtr stopClass)
{
    while (klass != nullptr && klass != stopClass && ScriptingClassIsGeneric(klass))
        klass = ScriptingClassGetParent(klass);
    return klass;
}

// Each flag can only exclude, so flags of 0 accept every method and setting both the static and
// the instance flag accepts none. With the no-parameters flag, a count of 0 passes and 1 fails.
bool MethodMatchesSearchFlags(int32_t flags, bool isInstance, int32_t parameterCount)
{
    if ((flags & kScriptingSearchStaticOnly) != 0 && isInstance)
        return false;
    if ((flags & kScriptingSearchInstanceOnly) != 0 && !isInstance)
        return false;
    if ((flags & kScriptingSearchNoParameters) != 0 && parameterCount > 0)
        return false;
    return true;
}

// Allocates only; running the constructor is a separate step for the caller.
ScriptingObjectPtr NewScriptingObjectOfClass(ScriptingClassPtr klass)
{
    return klass != nullptr ? ScriptingObjectNew(klass) : nullptr;
}

int32_t GetClassIDForScriptingClass(ScriptingClassPtr klass)
{
    const CommonScriptingClasses& common = GetCommonScriptingClasses();
    // Climbs from the class towards the engine's Object until a name fits a native class. For
    // Enemy deriving from MonoBehaviour, "Enemy" is no native name, so its parent supplies the ID.
    while (klass != nullptr && ScriptingClassIsSubclassOf(klass, common.engineObject))
    {
        // Scriptable objects are represented by the native MonoBehaviour class, so their base is
        // looked up under that name.
        const bool isScriptableObject = klass == common.scriptableObject;
        const int32_t named =
            StringToClassID(isScriptableObject ? "MonoBehaviour" : ScriptingClassGetName(klass));
        int32_t classID = named >= 0 ? named : -1;
        const bool scriptKind = ScriptingClassIsSubclassOf(klass, common.monoBehaviour) ||
                                ScriptingClassIsSubclassOf(klass, common.scriptableObject);
        // A name match counts only if both sides agree on being a script. A user script that
        // happens to be called like a native component is rejected here, and the walk goes on to
        // its parent.
        if (classID >= 0 && IsDerivedFrom(classID, kMonoBehaviourClassID) != scriptKind)
            classID = -1;
        if (classID >= 0)
            return classID;
        ScriptingClassPtr parent = ScriptingClassGetParent(klass);
        if (parent == nullptr)
            return classID;
        klass = parent;
    }
    return -1;
}
