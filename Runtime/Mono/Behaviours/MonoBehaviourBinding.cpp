// Which script a behaviour runs: acquiring the class's cache, creating and
// linking the managed instance, rebuilding it when the script changes, and the
// behaviour's serialized form, which wraps the instance's own fields.
#include "Runtime/Mono/Behaviours/MonoBehaviour.h"

#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Strings/StringFormat.h"
#include "Runtime/Mono/Behaviours/MonoBehaviourPropertyBinding.h"
#include "Runtime/Mono/Scripting/CommonScriptingClasses.h"
#include "Runtime/Mono/Scripting/MonoManager.h"
#include "Runtime/Mono/Scripting/ScriptingInvocation.h"
#include "Runtime/Mono/Scripting/ScriptingManager.h"
#include "Runtime/Mono/Scripts/MonoScript.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/GameObject.h"
#include "Runtime/Objects/BaseClasses/InstanceIDMap.h"
#include "Runtime/Objects/BaseClasses/MessageHandler.h"
#include "Runtime/Objects/BaseClasses/ScriptComponentHooks.h"
#include "Runtime/Serialize/PPtrTransfer.h"
#include "Runtime/Mono/ScriptFields/TransferScriptObject.h"
#include "Runtime/Serialize/SerializeTraits.h"
#include "Runtime/Serialize/Transfer/ConvertingRead.h"
#include "Runtime/Serialize/Transfer/PPtrRemap.h"
#include "Runtime/Serialize/Transfer/StreamRead.h"
#include "Runtime/Serialize/Transfer/StreamWrite.h"
#include "Runtime/Serialize/Transfer/SwappedStreamRead.h"
#include "Runtime/Serialize/Transfer/TypeTreeBuild.h"

namespace
{
// TransferNativeFields passes this for the name alone, so reads, writes and the type tree all see
// m_Name with the same flags.
constexpr uint32_t kNameMetaFlags = kHiddenFieldFlag;

// The script asset of an instance ID, loading it when needed; null when the
// object is missing or is no script.
MonoScript* ResolveScript(int32_t instanceID)
{
    // Instance ID 0 names no object, so an unset m_Script is answered without a lookup.
    if (instanceID == 0)
        return nullptr;
    Object* object = DereferenceInstanceID(instanceID);
    // The class ID is compared before the cast because a stored reference can name an object of
    // another class. Such a reference then counts as a missing script.
    return object != nullptr && object->GetClassID() == MonoScript::kClassID
               ? static_cast<MonoScript*>(object)
               : nullptr;
}

// Without loading, under the instance-ID map lock.
MonoScript* FindLoadedScript(int32_t instanceID)
{
    // The name getters use this lookup rather than ResolveScript, so asking for a script's name,
    // for instance while formatting a warning, does not set off a load.
    if (instanceID == 0)
        return nullptr;
    LockInstanceIDMap();
    Object* object = GetInstanceIDMap()->Find(instanceID);
    UnlockInstanceIDMap();
    return object != nullptr && object->GetClassID() == MonoScript::kClassID
               ? static_cast<MonoScript*>(object)
               : nullptr;
}

// The Object hooks here cast without a check, so callers must pass only objects that are
// MonoBehaviours.
EngineString HookScriptClassName(const Object& behaviour)
{
    return static_cast<const MonoBehaviour&>(behaviour).GetScriptFullName();
}

int32_t HookExecutionOrder(const Object& behaviour)
{
    return static_cast<const MonoBehaviour&>(behaviour).GetScriptExecutionOrder();
}

// Fills the description from the script asset of a class. On false the description is left
// untouched, because both exits come before the first assignment.
bool HookDescribeScript(void* scriptClass, ScriptDescription& description)
{
    // The manager pointer is tested first because the scripting manager is used just below, and
    // the hook can be called while no manager exists.
    if (scriptClass == nullptr || GetMonoManagerPtr() == nullptr)
        return false;
    MonoScript* script =
        GetScriptingManager().FindScriptForClass(static_cast<ScriptingClassPtr>(scriptClass));
    if (script == nullptr)
        return false;
    description.name = script->GetName();
    // An asset without a name is described by its class name instead.
    if (description.name.empty())
        description.name = script->GetScriptClassName();
    description.scriptType = script->GetScriptType();
    description.isEditorScript = script->IsEditorScript();
    return true;
}

// True means that a script asset with that class name was found. The class handed back can still
// be null when the asset has no class, so callers must test it as well.
bool HookFindScriptClassByName(const char* className, void*& scriptClass)
{
    if (GetMonoManagerPtr() == nullptr)
        return false;
    MonoScript* script = GetScriptingManager().FindScriptByClassName(className);
    if (script == nullptr)
        return false;
    scriptClass = script->GetScriptClass();
    return true;
}

// With no instance passed, SetScriptFromClass ends in RebuildInstance creating a new managed
// object for the behaviour. A null class changes nothing and at most logs the missing-script
// warning.
void HookBindScript(Object& behaviour, void* scriptClass)
{
    static_cast<MonoBehaviour&>(behaviour).SetScriptFromClass(static_cast<ScriptingClassPtr>(scriptClass),
                                                              nullptr);
}

// The managed array of the types the class's attributes require (the managed
// attribute helper's answer), null when there is none or the helper threw.
ScriptingArrayPtr GetRequiredComponentsOfScriptClass(ScriptingClassPtr scriptClass)
{
    ScriptingMethodPtr method = GetCommonScriptingClasses().attributeHelperEngineGetRequiredComponents;
    if (scriptClass == nullptr || method == nullptr || GetMonoManagerPtr() == nullptr)
        return nullptr;
    ScriptingInvocation invocation(method);
    invocation.AddObject(ScriptingClassGetSystemType(scriptClass));
    ScriptingExceptionPtr exception = nullptr;
    ScriptingObjectPtr types = invocation.InvokeObject(&exception);
    // An exception in the helper is treated like an empty answer and is not logged here, so the
    // component is handled as if it required nothing.
    if (types == nullptr || exception != nullptr)
        return nullptr;
    return reinterpret_cast<ScriptingArrayPtr>(types);
}

// The types the script's managed attribute helper reports: a script type
// with its script asset as a behaviour of that class (one without an asset
// cannot be bound and is left out), any other as its engine class.
int32_t HookRequiredComponents(void* scriptClass, ScriptRequirement* out, int32_t capacity)
{
    // Writes at most capacity entries, in the order of the attribute helper's array, and returns
    // how many were written. For an engine type, a script with an asset and a script without one,
    // the result is 2: the engine class ID with a null class, then the MonoBehaviour ID with the
    // script's class. Requirements beyond capacity are dropped without a report.
    ScriptingArrayPtr array = GetRequiredComponentsOfScriptClass(static_cast<ScriptingClassPtr>(scriptClass));
    if (array == nullptr)
        return 0;
    int32_t count = 0;
    for (int32_t i = 0; i < ScriptingArrayLength(array) && count < capacity; ++i)
    {
        ScriptingObjectPtr type = ScriptingArrayGetRef(array, i);
        if (type == nullptr)
            continue;
        ScriptingClassPtr required = ScriptingClassFromSystemType(type);
        const int32_t classID = GetScriptingManager().ScriptingClassToClassID(required);
        // A managed class that maps to no engine class gives -1, and one that maps to
        // MonoBehaviour itself gives that ID. Both go through the script asset check, and
        // everything else is taken as an engine component.
        const bool isScript = classID == -1 || classID == MonoBehaviour::kClassID;
        if (isScript && required != nullptr && GetScriptingManager().FindScriptForClass(required) != nullptr)
            out[count++] = ScriptRequirement{MonoBehaviour::kClassID, required};
        else if (!isScript)
            out[count++] = ScriptRequirement{classID, nullptr};
    }
    return count;
}

bool HookBehaviourIsOfScriptClass(const Object& behaviour, void* scriptClass)
{
    // A behaviour with no script bound has a null class and matches nothing. The test also keeps
    // null out of the subclass call.
    ScriptingClassPtr bound = static_cast<const MonoBehaviour&>(behaviour).GetScriptClass();
    return bound != nullptr &&
           (bound == scriptClass ||
            ScriptingClassIsSubclassOf(bound, static_cast<ScriptingClassPtr>(scriptClass)));
}

bool HookScriptClassDerivesFrom(void* scriptClass, void* baseClass)
{
    // A class counts as deriving from itself, so equality is tested before the subclass query.
    return scriptClass == baseClass || ScriptingClassIsSubclassOf(static_cast<ScriptingClassPtr>(scriptClass),
                                                                  static_cast<ScriptingClassPtr>(baseClass));
}

// The class of the script's ancestry that allows a single instance, from the
// managed attribute helper; a behaviour of the game object whose script is
// that class or derives from it stands in the way.
bool FindDisallowMultipleConflict(GameObject& gameObject, void* scriptClass, EngineString* error)
{
    // Returns true when the script may not be added. With no class, helper method or manager, or
    // when the helper throws or names no class, the answer is false and the script can be added.
    ScriptingMethodPtr method =
        GetCommonScriptingClasses().attributeHelperEngineGetParentTypeDisallowingMultipleInclusion;
    if (scriptClass == nullptr || method == nullptr || GetMonoManagerPtr() == nullptr)
        return false;
    ScriptingInvocation invocation(method);
    invocation.AddObject(ScriptingClassGetSystemType(static_cast<ScriptingClassPtr>(scriptClass)));
    ScriptingExceptionPtr exception = nullptr;
    ScriptingObjectPtr type = invocation.InvokeObject(&exception);
    if (type == nullptr || exception != nullptr)
        return false;
    // This is the class carrying the restriction, which may be a base of the one being added. If A
    // is restricted and B derives from A, adding B gives A here, so an existing A, B or other
    // subclass of A conflicts.
    ScriptingClassPtr single = ScriptingClassFromSystemType(type);
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        // Only components derived from MonoBehaviour may be cast below; engine components are
        // skipped by class ID first.
        if (!IsDerivedFrom(gameObject.GetComponentClassIDAtIndex(i), MonoBehaviour::kClassID))
            continue;
        ScriptingClassPtr existing =
            static_cast<MonoBehaviour&>(gameObject.GetComponentAtIndex(i)).GetScriptClass();
        if (existing == nullptr || (existing != single && !ScriptingClassIsSubclassOf(existing, single)))
            continue;
        // The text is optional: a caller that only needs the yes or no passes null, and the script
        // lookup and formatting are skipped.
        if (error != nullptr)
        {
            MonoScript* script =
                GetScriptingManager().FindScriptForClass(static_cast<ScriptingClassPtr>(scriptClass));
            const EngineString added =
                script != nullptr
                    ? script->GetScriptClassName()
                    : EngineString(ScriptingClassGetName(static_cast<ScriptingClassPtr>(scriptClass)));
            *error =
                existing == single
                    ? FormatString("Can't add '%s' to %s because a '%s' is already added to the game object!",
                                   added.c_str(), gameObject.GetName(), ScriptingClassGetName(existing))
                    : FormatString(
                          "Can't add '%s' to %s because a '%s' is already added to the game object!\nA "
                          "GameObject can only contain one '%s' component.",
                          added.c_str(), gameObject.GetName(), ScriptingClassGetName(existing),
                          ScriptingClassGetName(single));
        }
        // The first conflicting component decides; later ones are not examined or reported.
        return true;
    }
    return false;
}

// The type-tree builder's second range: the managed instance, header included.
ScriptInstanceRange HookScriptInstanceRange(Object& object)
{
    ScriptingObjectPtr instance = static_cast<MonoBehaviour&>(object).GetInstance();
    // Without an instance the range is empty, so only the native part of the object is covered.
    if (instance == nullptr)
        return ScriptInstanceRange{};
    const int32_t size = ScriptingClassGetInstanceSize(ScriptingObjectGetClass(instance));
    // The size is signed, and a negative value cast to size_t would become a huge range, so
    // anything not above zero gives an empty one.
    return ScriptInstanceRange{instance, size > 0 ? static_cast<size_t>(size) : 0};
}

// The entries are matched by position, so their order must follow the members of
// ScriptComponentHooks. The table has static storage because InitializeClass hands out its
// address.
const ScriptComponentHooks kScriptComponentHooks = {&HookScriptClassName,
                                                    &HookExecutionOrder,
                                                    &HookDescribeScript,
                                                    &HookFindScriptClassByName,
                                                    &HookBindScript,
                                                    &HookRequiredComponents,
                                                    &FindDisallowMultipleConflict,
                                                    &HookBehaviourIsOfScriptClass,
                                                    &HookScriptClassDerivesFrom};

void ReportBindingMessage(const EngineString& message, int line, uint32_t mode, int32_t instanceID)
{
    ReportLogMessage(message.c_str(), 0, __FILE__, line, mode, instanceID);
}
} // namespace

// Changes the script by asset ID. If the ID is the one already held, nothing is rebuilt, the
// instance argument goes unused and only the missing-script check runs. Callers that have already
// overwritten m_Script must therefore restore it first, as the reading transfers do.
void MonoBehaviour::SetScript(int32_t scriptInstanceID, ScriptingObjectPtr instance)
{
    if (scriptInstanceID == m_Script.GetInstanceID())
    {
        CheckScriptPresent();
        return;
    }
    // The field must change before the rebuild, because RebuildInstanceWithClass resolves the
    // script asset from m_Script again.
    m_Script = PPtr<MonoScript>(scriptInstanceID);
    MonoScript* script = ResolveScript(scriptInstanceID);
    // A missing asset still goes through the rebuild with a null class, so the instance of the
    // previous script is released rather than left running under the new ID.
    RebuildInstanceWithClass(script != nullptr ? script->GetScriptClass() : nullptr, instance);
}

// Changes the script by managed class. When an asset with a usable class exists, binding goes
// through SetScript so that m_Script records it and the choice can be serialized. Otherwise the
// class is bound directly and m_Script keeps its value.
void MonoBehaviour::SetScriptFromClass(ScriptingClassPtr klass, ScriptingObjectPtr instance)
{
    if (klass == nullptr)
    {
        CheckScriptPresent();
        return;
    }
    if (MonoScript* script = GetScriptingManager().FindScriptForClass(klass))
    {
        const int32_t type = script->GetScriptType();
        // Only script types 0, 1 and 2 can be bound through their asset. Any other type is
        // reported, and control then continues to the direct rebuild at the end.
        if (type != 0 && type != 1 && type != 2)
            ReportBindingMessage(
                FormatString("Instance of %s couldn't be created. The the script class needs to derive "
                             "from ScriptableObject.",
                             ScriptingClassGetName(klass)),
                1593, kLogModeError, 0);
        else if (script->GetScriptClass() != nullptr)
        {
            SetScript(script->GetInstanceID(), instance);
            return;
        }
        else
            ReportBindingMessage(
                FormatString("Instance of %s couldn't be created. All script needs to successfully "
                             "compile first!",
                             ScriptingClassGetName(klass)),
                1599, kLogModeError, 0);
    }
    RebuildInstanceWithClass(klass, instance);
}

// Copies the choice of script, not the instance: the null argument makes this behaviour create its
// own object, and field values are not carried over. The class is used only when the other
// behaviour's asset cannot be resolved.
void MonoBehaviour::CopyScriptFrom(const MonoBehaviour& other)
{
    if (MonoScript* script = ResolveScript(other.m_Script.GetInstanceID()))
        SetScript(script->GetInstanceID(), nullptr);
    else
        SetScriptFromClass(other.GetScriptClass(), nullptr);
}

// Wraps RebuildInstance for a behaviour that may already be in its managers. It leaves them while
// the old instance and method table still exist, and joins again with the new ones, since list
// membership depends on the script's methods.
void MonoBehaviour::RebuildInstanceWithClass(ScriptingClassPtr klass, ScriptingObjectPtr instance)
{
    const bool wasAdded = IsAddedToManager();
    if (wasAdded)
        RemoveFromManager();
    RebuildInstance(klass, instance, ResolveScript(m_Script.GetInstanceID()));
    // The state is read again because RebuildInstance can run the script's constructor. A
    // behaviour that no longer counts as added by then is not put back.
    if (wasAdded && IsAddedToManager())
        AddToManager();
}

// Replaces the cache, method table and managed instance. True means an instance is linked; false
// leaves the new cache held but no instance. It does not touch the managers, so a caller whose
// behaviour is in them must go through RebuildInstanceWithClass.
bool MonoBehaviour::RebuildInstance(ScriptingClassPtr klass, ScriptingObjectPtr instance, MonoScript* script)
{
    ReleaseInstance();
    GameObject::ComponentClassChanged();
    // The asset takes precedence: when a script is given, its class is used even if klass differs,
    // and klass counts only without one.
    ScriptingClassPtr cacheClass = script != nullptr ? script->GetScriptClass() : klass;
    m_ScriptCache = GetOrCreateScriptCache(cacheClass, GetInstanceID());
    // This reference is paired with the Release in ReleaseInstance, which also runs at the start
    // of the next rebuild.
    m_ScriptCache->Retain();
    // On this exit m_Methods stays null from ReleaseInstance, so GetMethod answers null for every
    // index and no script method is found through it.
    if (!IsValidScriptType(m_ScriptCache->scriptType))
    {
        ReportBindingMessage(FormatScriptTypeError(m_ScriptCache->scriptType, GetScriptFullName().c_str()),
                             1498, kLogModeWarning, GetInstanceID());
        return false;
    }
    // Points into the cache rather than copying it, so it is valid only while the reference taken
    // above is held.
    m_Methods = &m_ScriptCache->methods;
    if (instance != nullptr)
    {
        LockInstanceIDMap();
        // A managed object handed in is linked both ways: it receives the native pointer and the
        // ID, and the behaviour receives the object. An object already linked is kept. No
        // constructor is run, because the instance was made by the caller.
        if (GetCachedScriptingObject() == nullptr)
        {
            ScriptingObjectSetCachedPtr(instance, this);
            ScriptingObjectSetInstanceID(instance, GetInstanceID());
            SetCachedScriptingObject(instance);
        }
        UnlockInstanceIDMap();
        return true;
    }
    ScriptingObjectPtr created = ScriptingObjectNew(m_ScriptCache->klass);
    if (created == nullptr)
    {
        ReportBindingMessage(
            FormatString("The script behaviour '%s' could not be instantiated!", GetScriptFullName().c_str()),
            1522, kLogModeWarning, GetInstanceID());
        return false;
    }
    // The link is made before the constructor runs, so script code in the constructor that calls
    // back into the engine already finds this behaviour. Constructing first would run that code on
    // an object with no native side.
    LockInstanceIDMap();
    ScriptingObjectSetCachedPtr(created, this);
    ScriptingObjectSetInstanceID(created, GetInstanceID());
    SetCachedScriptingObject(created);
    UnlockInstanceIDMap();
    ScriptingExceptionPtr exception = nullptr;
    ScriptingObjectInitWithException(created, &exception);
    // A throwing constructor is logged but does not undo the binding: the instance stays linked
    // and the rebuild still counts as successful.
    if (exception != nullptr)
        LogScriptingException(exception, GetInstanceID(), "");
    return true;
}

// Drops the link to the managed object and the cache reference. It may be called when nothing is
// bound, which is how the first RebuildInstance uses it.
void MonoBehaviour::ReleaseInstance()
{
    SetCachedScriptingObject(nullptr);
    // Cleared before the cache is released, because the table belongs to the cache and may go away
    // with it.
    m_Methods = nullptr;
    if (m_ScriptCache != nullptr)
        m_ScriptCache->Release();
    m_ScriptCache = nullptr;
}

void MonoBehaviour::CheckScriptPresent()
{
    // A cache can exist for a null class, so holding one is not enough: the class decides whether
    // a script is present. This method only warns and changes no state.
    if (m_ScriptCache != nullptr && m_ScriptCache->klass != nullptr)
        return;
    GameObject* gameObject = GetGameObjectPtr();
    ReportBindingMessage(
        FormatString("The referenced script on this Behaviour (Game Object '%s') is missing!",
                     gameObject != nullptr ? gameObject->GetName() : "<null>"),
        1655, kLogModeWarning, GetInstanceID());
}

// Sets m_Script directly, without SetScript's comparison or the manager handling, so it suits a
// behaviour that is not yet in any list. With a null class the ID is still kept, so the reference
// survives being written out again.
void MonoBehaviour::SetupScript(int32_t scriptInstanceID, ScriptingClassPtr klass, MonoScript* script)
{
    m_Script = PPtr<MonoScript>(scriptInstanceID);
    if (klass == nullptr)
        return;
    RebuildInstance(klass, nullptr, script);
}

// Prefers the name held by the loaded asset and falls back to the bound class. An empty string
// means neither is available.
EngineString MonoBehaviour::GetScriptClassName() const
{
    if (MonoScript* script = FindLoadedScript(m_Script.GetInstanceID()))
        return script->GetScriptClassName();
    if (ScriptingClassPtr klass = GetScriptClass())
        return EngineString(ScriptingClassGetName(klass));
    return EngineString();
}

EngineString MonoBehaviour::GetScriptFullName() const
{
    if (MonoScript* script = FindLoadedScript(m_Script.GetInstanceID()))
        return script->GetFullName();
    if (ScriptingClassPtr klass = GetScriptClass())
    {
        const char* namespaze = ScriptingClassGetNamespace(klass);
        // The namespace is tested so that a global class gets no leading dot: "Game" and "Player"
        // give "Game.Player", while an empty namespace gives "Player".
        if (namespaze[0] == '\0')
            return EngineString(ScriptingClassGetName(klass));
        return FormatString("%s.%s", namespaze, ScriptingClassGetName(klass));
    }
    return EngineString();
}

int32_t MonoBehaviour::GetScriptExecutionOrder() const
{
    // Unlike the name getters, this may load the script asset. A missing script counts as order 0.
    MonoScript* script = ResolveScript(m_Script.GetInstanceID());
    return script != nullptr ? script->GetExecutionOrder() : 0;
}

// The order of these two fields is part of the serialized layout. Writing, reading and the type
// tree share this function so that they cannot drift apart.
template <class TransferFunction> void MonoBehaviour::TransferNativeFields(TransferFunction& transfer)
{
    transfer.Transfer(m_Script, "m_Script");
    transfer.Transfer(m_Name, "m_Name", kNameMetaFlags);
}

void MonoBehaviour::TransferWrite(StreamWrite& transfer)
{
    Behaviour::TransferWrite(transfer);
    TransferNativeFields(transfer);
    // The script's own fields follow the native ones and need a live instance. Without one, only
    // the native part is written.
    if (GetInstance() != nullptr)
        TransferScriptObject(transfer, GetInstance(), GetScriptClass(), m_ScriptCache);
}

void MonoBehaviour::TransferTypeTree(TypeTreeBuild& transfer)
{
    Behaviour::TransferTypeTree(transfer);
    TransferNativeFields(transfer);
    // Describes the same sequence as TransferWrite, under the same condition, so the tree matches
    // the data written for this behaviour.
    if (GetInstance() != nullptr)
        TransferScriptObject(transfer, GetInstance(), GetScriptClass(), m_ScriptCache);
}

template <class TransferFunction> void MonoBehaviour::TransferReadWithScript(TransferFunction& transfer)
{
    // The transfer overwrites m_Script, yet SetScript needs the old ID to notice a change. With 0
    // before and 120 read, the field goes back to 0 and SetScript(120) builds the instance.
    // Without the restore it would see 120 already set and build nothing.
    const int32_t before = m_Script.GetInstanceID();
    TransferNativeFields(transfer);
    const int32_t read = m_Script.GetInstanceID();
    m_Script = PPtr<MonoScript>(before);
    SetScript(read);
    // This must come after SetScript, since the script's fields are read into the instance it
    // made. If the ID did not change, the existing instance is kept and its fields are
    // overwritten.
    if (GetInstance() != nullptr)
        TransferScriptObject(transfer, GetInstance(), GetScriptClass(), m_ScriptCache);
}

void MonoBehaviour::TransferRead(StreamRead& transfer)
{
    Behaviour::TransferRead(transfer);
    TransferReadWithScript(transfer);
}

void MonoBehaviour::TransferSwappedRead(SwappedStreamRead& transfer)
{
    Behaviour::TransferSwappedRead(transfer);
    TransferReadWithScript(transfer);
}

void MonoBehaviour::TransferConvertingRead(ConvertingRead& transfer)
{
    Behaviour::TransferConvertingRead(transfer);
    TransferReadWithScript(transfer);
}

// Visits the references only, so the name is left out. The script's own fields are passed on at
// the end because they can hold references too.
void MonoBehaviour::TransferRemap(PPtrRemap& transfer)
{
    Behaviour::TransferRemap(transfer);
    const int32_t before = m_Script.GetInstanceID();
    transfer.Transfer(m_Script, "m_Script");
    // A remap that writes back can change the script, so it uses the same restore-and-SetScript
    // step as reading and may replace the instance. In the other case the field is put back,
    // leaving the behaviour as it was.
    if (transfer.IsWriteBack())
    {
        const int32_t remapped = m_Script.GetInstanceID();
        m_Script = PPtr<MonoScript>(before);
        SetScript(remapped);
    }
    else
        m_Script = PPtr<MonoScript>(before);
    if (GetInstance() != nullptr)
        TransferScriptObject(transfer, GetInstance(), GetScriptClass(), m_ScriptCache);
}

void MonoBehaviour::RegisterClass()
{
    // The base must be known before this class can be registered under its ID.
    RegisterBaseClassIfNeeded(Behaviour::kClassID);
    RegisterObjectClass(kClassID, Behaviour::kClassID, "MonoBehaviour", sizeof(MonoBehaviour),
                        &ProduceObjectOfClass<MonoBehaviour>, false);
}

void MonoBehaviour::InitializeClass()
{
    RegisterGeneralMessageHandler(kClassID, &MonoBehaviour::HandleEngineMessage,
                                  &MonoBehaviour::CanHandleEngineMessage);
    RegisterFieldRename("GUISkin", "customStyles", "m_CustomStyles");
    RegisterFieldRename("MonoBehaviour", "m_EditorClassIdentifier", "m_ScriptingClassIdentifier");
    // From here on the object code reaches scripts through these hooks, so it needs no direct
    // knowledge of MonoBehaviour.
    SetScriptComponentHooks(&kScriptComponentHooks);
    SetScriptInstanceRangeHook(&HookScriptInstanceRange);
    InstallScriptCoroutineStarter();
    InitializeMonoBehaviourAnimationBinding();
}

void MonoBehaviour::CleanupClass()
{
    // Takes back the hooks and the coroutine starter set by InitializeClass. Without the starter,
    // an enumerator returned by a script method no longer starts a coroutine.
    SetScriptComponentHooks(nullptr);
    SetScriptInstanceRangeHook(nullptr);
    SetScriptCoroutineStarter(nullptr);
    CleanupMonoBehaviourAnimationBinding();
}
