/*
 * Plans, creates, removes and destroys components and game objects, with a few lookups, a message
 * broadcast and path formatting for scene objects. Adding runs in two phases: CheckAddComponent
 * builds an ordered plan that includes required components, and only when the whole plan passes
 * does AddComponentInternal create the entries one by one. Destroying a game object deactivates
 * it, prepares its hierarchy, then collects children before parents into delete batches. Script
 * behaviours are handled through optional hooks, so the hook pointers are tested before the
 * planning code uses them. Callbacks run in the middle of several operations and may destroy the
 * object in hand, which is why instance IDs are looked up again afterwards.
 */
#include "Runtime/Objects/BaseClasses/GameObjectUtility.h"

#include <cstdarg>
#include <cstring>

#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Strings/StringFormat.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/ComponentRequirement.h"
#include "Runtime/Objects/BaseClasses/GameObject.h"
#include "Runtime/Objects/BaseClasses/InstanceIDMap.h"
#include "Runtime/Objects/BaseClasses/MessageHandler.h"
#include "Runtime/Objects/BaseClasses/PersistentManagerInterface.h"
#include "Runtime/Objects/BaseClasses/ScriptComponentHooks.h"
#include "Runtime/Objects/GarbageCollection/BatchDelete.h"
#include "Runtime/Objects/Transform/Transform.h"

namespace
{
constexpr int kAssetBundleClassID = 142;
constexpr int kRectTransformClassID = 224;
// Script behaviours are all planned under this one class ID; the scriptClass pointer stored beside
// it in an AddComponentEntry tells them apart.
constexpr int kMonoBehaviourClassID = 114;
// Engine classes one script class may require (three per attribute).
constexpr int32_t kMaxScriptRequirements = 32;
// CheckAddComponent compares against the whole mask, so an object with just one of the two bits
// set can still be changed.
constexpr uint32_t kGeneratedPrefabBits = (1u << 17) | kObjectPersistentBit;
constexpr const char* kEnginePrefix = "OrvexEngine.";
// Must equal the length of kEnginePrefix, its final dot included: AddComponentByName uses it both
// to compare and to step past the prefix.
constexpr size_t kEnginePrefixLength = 12;
constexpr const char* kDestroyedTwice =
    "Destroying object multiple times. Don't use DestroyImmediate on the same object in OnDisable or OnDestroy.";
constexpr const char* kGameObjectActivating =
    "Cannot destroy GameObject while it is being activated or deactivated.";

void ReportObjectError(const char* message, int32_t instanceID)
{
    ReportLogMessage(message, 0, __FILE__, __LINE__, kLogModeError, instanceID);
}

// The error string is optional for callers; a null pointer means the text is dropped. An existing
// text is replaced, not extended.
void SetError(EngineString* error, const EngineString& message)
{
    if (error != nullptr)
        *error = message;
}

// Compares addresses and never reads through the object pointer, so it may be called with a
// pointer whose object a callback has already destroyed. The instance ID has to be fetched before
// that callback runs.
bool StillTheSameObject(int32_t instanceID, const Object* object)
{
    return GetInstanceIDMap()->Find(instanceID) == object;
}

// A planned subclass satisfies a requirement for its base class, just as an attached one does in
// FindComponentDerivedFrom.
bool PendingDerivesFrom(const AddComponentList& pending, int classID)
{
    for (const AddComponentEntry& entry : pending)
    {
        if (IsDerivedFrom(entry.classID, classID))
            return true;
    }
    return false;
}

// "'AudioListener' or 'AudioSource'": the concrete classes derived from the
// abstract one, ascending.
EngineString JoinConcreteDerivedNames(int classID)
{
    dynamic_array<int32_t> derived(kMemTempAlloc);
    FindAllDerivedClassIDs(classID, derived, true);
    EngineString names;
    for (size_t i = 0; i < derived.size(); ++i)
    {
        if (i != 0)
            names += " or ";
        names += "'";
        names += ClassIDToName(derived[i]);
        names += "'";
    }
    return names;
}

// An abstract requirement can't be created, and nothing here can choose among its concrete
// subclasses, so the user is told which ones to add first. A class ID with no class info passes
// here.
bool CheckRequiredClassNotAbstract(GameObject& gameObject, int classID, EngineString* error)
{
    const ClassInfo* info = FindClassInfo(classID);
    if (info == nullptr || !info->isAbstract)
        return true;
    SetError(error, FormatString(
                        "Adding component failed. Add required component of type %s to the game object '%s' "
                        "first.",
                        JoinConcreteDerivedNames(classID).c_str(), gameObject.GetName()));
    return false;
}

// Why a script asset can't be added as a behaviour; empty when it can.
EngineString ScriptBehaviourRefusal(const ScriptDescription& script)
{
    const char* name = script.name.c_str();
    // Type 0 is the accepted case and is tested first; the editor-script flag matters only for the
    // other values.
    if (script.scriptType == 0)
        return EngineString();
    if (script.isEditorScript)
        return FormatString(
            "Can't add script behaviour %s because it is an editor script. To attach a script it needs "
            "to be outside the 'Editor' folder.",
            name);
    switch (script.scriptType)
    {
    case -4:
        return FormatString("Can't add script behaviour %s. The script class can't be abstract!", name);
    case -6:
        return FormatString("Can't add script behaviour %s. Generic MonoBehaviours are not supported!", name);
    case -7:
        return FormatString(
            "Script %s has not finished compilation yet. Please wait until compilation of the script "
            "has finished and try again.",
            name);
    default:
        return FormatString("Can't add script behaviour %s. The script needs to derive from MonoBehaviour!",
                            name);
    }
}

// Passes when no hook can describe scripts or the hook has no description for this class, so a
// refusal needs positive information from the script side.
bool CheckScriptBehaviour(void* scriptClass, EngineString* error)
{
    const ScriptComponentHooks* hooks = GetScriptComponentHooks();
    if (hooks == nullptr || hooks->describeScript == nullptr)
        return true;
    ScriptDescription script{EngineString(), 0, false};
    if (!hooks->describeScript(scriptClass, script))
        return true;
    const EngineString refusal = ScriptBehaviourRefusal(script);
    if (refusal.empty())
        return true;
    SetError(error, refusal);
    return false;
}

// Creates one planned component and brings it to life. The order matters: attach, bind the script,
// reset, repair the transform entries, announce, awake. Returns null with an error text when the
// component can't be made, and null without one when the script destroyed its own component while
// being bound.
Component* AddComponentInternal(GameObject& gameObject, int classID, void* scriptClass, EngineString& error)
{
    // Only an exact Transform blocks another one. A RectTransform may be added beside a plain
    // Transform, and the two are reduced to one further down.
    if (classID == Transform::kClassID &&
        gameObject.FindComponentByExactClassID(Transform::kClassID) != nullptr)
    {
        error =
            FormatString("Can't add a %s component because one is already added.", ClassIDToName(classID));
        return nullptr;
    }
    Object* object = ProduceObject(classID, 0, kMemBaseObject, kCreationModeRegister);
    if (object == nullptr)
    {
        error = FormatString("Can't add component because the component '%s' can't be produced.",
                             ClassIDToName(classID));
        return nullptr;
    }
    Component* component = static_cast<Component*>(object);
    component->Reset();
    gameObject.AttachComponent(*component);
    if (component->IsScriptComponent())
    {
        // Read before binding, because afterwards the component pointer may no longer be valid to
        // read from.
        const int32_t instanceID = component->GetInstanceID();
        const ScriptComponentHooks* hooks = GetScriptComponentHooks();
        if (hooks != nullptr && hooks->bindScript != nullptr)
            hooks->bindScript(*component, scriptClass);
        // The script's constructor may have destroyed its own component.
        if (GetInstanceIDMap()->Find(instanceID) != component)
            return nullptr;
    }
    // The first Reset ran before a script was bound; this second one runs on the component with
    // its script in place.
    component->Reset();
    component->SmartReset();
    // Either transform class can now be a second transform entry, so the repair runs at once. Its
    // first argument favours the class just added: true for a plain Transform, false for a
    // RectTransform.
    if (classID == Transform::kClassID || classID == kRectTransformClassID)
        gameObject.EnsureSingleTransform(classID == Transform::kClassID, true);

    // Handlers on the game object receive the new component's address as the value. The message
    // goes out once the component is attached and reset but before it is awakened.
    MessageData data;
    data.kind = Component::kClassID;
    data.value = reinterpret_cast<intptr_t>(component);
    gameObject.DispatchMessage(kOnDidAddComponent, data);
    component->AwakeAfterLoad(4);
    return component;
}

// Gives a script behaviour as its script name followed by " (Script)"; a behaviour without a
// script name falls back to the engine class name.
EngineString ComponentDisplayName(const Component& component)
{
    if (component.IsScriptComponent())
    {
        const ScriptComponentHooks* hooks = GetScriptComponentHooks();
        const EngineString scriptName = hooks != nullptr ? hooks->scriptClassName(component) : EngineString();
        if (!scriptName.empty())
            return scriptName + " (Script)";
    }
    return EngineString(ClassIDToName(component.GetClassID()));
}

// Takes the destroyed transform out of the hierarchy: it leaves its parent's
// list and its children become roots, so that no transform keeps a pointer
// to it.
void DetachTransformForDestroy(Transform& transform)
{
    // Taking the last child each time needs no index bookkeeping while the list shrinks. The loop
    // ends because a detached child leaves the list.
    while (transform.GetChildrenCount() > 0)
        transform.GetChild(transform.GetChildrenCount() - 1).DetachFromParent(true);
    transform.DetachFromParent(true);
}

// Readies a game object and its descendants for destruction and returns how many objects that
// covers, which sizes the first delete batch. An object with 3 components and one child with 2
// components gives (3 + 1) + (2 + 1) = 7. An object that is being activated reports an error and
// adds 0, and the walk does not go below it.
size_t PrepareGameObjectDestroy(GameObject& gameObject)
{
    if (gameObject.IsActivating())
    {
        ReportObjectError(kGameObjectActivating, gameObject.GetInstanceID());
        return 0;
    }
    // Runs before the components are counted, so the count reflects the list as this call leaves
    // it.
    gameObject.WillDestroyGameObject();
    size_t count = static_cast<size_t>(gameObject.GetComponentCount()) + 1;
    if (Transform* transform = gameObject.GetTransformPtr())
    {
        for (int i = 0; i < transform->GetChildrenCount(); ++i)
        {
            if (GameObject* child = transform->GetChild(i).GetGameObjectPtr())
                count += PrepareGameObjectDestroy(*child);
        }
    }
    return count;
}

// Holds one open delete batch for the length of a scope. The constructor opens it and the
// destructor commits whatever has been gathered, so an early return in the collecting code still
// hands over the objects added so far.
class DestroyBatchBuilder
{
public:
    explicit DestroyBatchBuilder(size_t count) { CreateDeleteBatch(m_Batch, count); }
    ~DestroyBatchBuilder() { CommitDeleteBatch(m_Batch); }

    void AddToDestroyBatch(Object& object)
    {
        // An object stored in a file is unbound from it while its instance ID can still be read,
        // before the batch takes over the object.
        if (object.IsPersistent())
        {
            if (IPersistentManager* persistentManager = GetPersistentManagerInterface())
                persistentManager->UnbindObjectFromFile(object.GetInstanceID(), 1);
        }
        // The count given to the constructor is a starting size, not a limit: a full batch is
        // committed and a fresh one takes the next object.
        if (m_Batch.count == m_Batch.capacity)
        {
            CommitDeleteBatch(m_Batch);
            CreateDeleteBatch(m_Batch, DeleteBatch::kMaxObjects);
        }
        m_Batch.slots[m_Batch.count++] = &object;
    }

private:
    DeleteBatch m_Batch;
};

// Adds a hierarchy in post-order: children first, then the components of this object, then the
// object itself. The object comes after its components because they are reached through its
// component list.
void CollectGameObjectForDestroy(GameObject& gameObject, DestroyBatchBuilder& batch)
{
    if (Transform* transform = gameObject.GetTransformPtr())
    {
        for (int i = 0; i < transform->GetChildrenCount(); ++i)
        {
            Transform& child = transform->GetChild(i);
            // A transform without a game object has nothing to collect and stays in the list, so
            // the index simply moves on.
            if (child.GetGameObjectPtr() == nullptr)
                continue;
            // With three children where the one at index 1 detaches itself, the count falls from 3
            // to 2, i drops to 0 and the loop's increment brings it back to 1, where the former
            // third child now sits.
            const int before = transform->GetChildrenCount();
            CollectGameObjectForDestroy(child.GetGameObject(), batch);
            // A surviving child left the list: the same index holds the next one.
            if (transform->GetChildrenCount() < before)
                --i;
        }
    }
    if (gameObject.IsActivating())
    {
        // It stays alive: it must not keep a pointer to the parent that goes.
        if (Transform* transform = gameObject.GetTransformPtr())
            transform->DetachFromParent(true);
        ReportObjectError(kGameObjectActivating, gameObject.GetInstanceID());
        return;
    }
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
        batch.AddToDestroyBatch(gameObject.GetComponentAtIndex(i));
    batch.AddToDestroyBatch(gameObject);
}

// Recurses to the root before writing, so names come out root first: a child B of root A gives
// "A/B". A transform without a game object adds no name but keeps its separator, so A, a nameless
// transform and C give "A//C".
void AppendPathOf(const Transform* transform, EngineString& path)
{
    if (transform->GetParent() != nullptr)
    {
        AppendPathOf(transform->GetParent(), path);
        path += "/";
    }
    if (transform->GetGameObjectPtr() != nullptr)
        path += transform->GetGameObject().GetName();
}
} // namespace

// ---- Adding components ------------------------------------------------------

namespace
{
// Plans a component that another one requires, unless one of its class is on
// the object or already planned.
bool PlanRequiredComponent(GameObject& gameObject, int32_t requiredID, AddComponentList& addList,
                           AddComponentList& pending, EngineString* error)
{
    // Both tests accept derived classes, so a requirement for a base class is met by any of its
    // subclasses, whether attached or only planned. Nothing is added to the plan in that case.
    if (gameObject.FindComponentDerivedFrom(requiredID) != nullptr || PendingDerivesFrom(pending, requiredID))
        return true;
    if (!CheckRequiredClassNotAbstract(gameObject, requiredID, error))
        return false;
    return CheckAddComponent(gameObject, requiredID, nullptr, addList, pending, error);
}

// True when the component is a behaviour whose script is the class or derives from it.
bool ComponentMatchesScriptClass(const Component& component, void* scriptClass,
                                 const ScriptComponentHooks& hooks)
{
    return component.IsScriptComponent() && hooks.behaviourIsOfScriptClass != nullptr &&
           hooks.behaviourIsOfScriptClass(component, scriptClass);
}

// A behaviour on the object, or a planned one, whose script is the class or
// derives from it.
bool HasOrPlansScript(GameObject& gameObject, void* scriptClass, const AddComponentList& pending,
                      const ScriptComponentHooks& hooks)
{
    for (const AddComponentEntry& entry : pending)
    {
        // Engine components and behaviours planned without a script can't satisfy a script
        // requirement.
        if (entry.classID != kMonoBehaviourClassID || entry.scriptClass == nullptr)
            continue;
        // The direct pointer comparison works even when the hook for script inheritance is absent;
        // without that hook, just the same class counts among planned entries.
        if (entry.scriptClass == scriptClass ||
            (hooks.scriptClassDerivesFrom != nullptr &&
             hooks.scriptClassDerivesFrom(entry.scriptClass, scriptClass)))
            return true;
    }
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
        if (ComponentMatchesScriptClass(gameObject.GetComponentAtIndex(i), scriptClass, hooks))
            return true;
    return false;
}

// Plans what a script requires: an engine class as another component's
// requirement, a script once, before the script that requires it.
bool PlanScriptRequirement(GameObject& gameObject, const ScriptRequirement& required,
                           AddComponentList& addList, AddComponentList& pending, EngineString* error,
                           const ScriptComponentHooks& hooks)
{
    // A requirement without a script class names an engine class through its classID field.
    if (required.scriptClass == nullptr)
        return PlanRequiredComponent(gameObject, required.classID, addList, pending, error);
    // Covers planned scripts as well as attached ones, so two scripts that require each other
    // don't plan one another endlessly.
    if (HasOrPlansScript(gameObject, required.scriptClass, pending, hooks))
        return true;
    return CheckAddComponent(gameObject, kMonoBehaviourClassID, required.scriptClass, addList, pending,
                             error);
}
} // namespace

namespace
{
// No component of the class (or derived from it) yet, or the class may be added more than once.
bool CanAddOneMoreComponent(GameObject& gameObject, int classID)
{
    // Subclasses count as well, so an attached derived component blocks its base class unless that
    // base class allows several.
    return gameObject.CountComponentsDerivedFrom(classID) == 0 || IsMultipleComponentAllowed(classID);
}
} // namespace

// Decides whether a component may be added and, if so, appends it and what it requires to addList
// in creation order. The pending list holds each class accepted so far in this plan, including
// those whose requirements are still being worked out. On failure both lists may be partly filled,
// so a caller must discard them, as AddComponent does by leaving its plan unused.
bool CheckAddComponent(GameObject& gameObject, int classID, void* scriptClass, AddComponentList& addList,
                       AddComponentList& pending, EngineString* error)
{
    if (gameObject.IsDestroying())
    {
        SetError(error, EngineString("Can't add component to object that is being destroyed."));
        return false;
    }
    const char* className = ClassIDToName(classID);
    if (!IsDerivedFrom(classID, Component::kClassID))
    {
        SetError(error,
                 FormatString("Can't add component because '%s' is not derived from Component.", className));
        return false;
    }
    // Conflicts are looked for twice: here against the attached components, and below against the
    // ones that this same plan would create. Without the second pass, two requirements that
    // exclude each other would both be created.
    if (Component* conflicting = gameObject.FindComponentDerivedFromAny(classID))
    {
        const int index = gameObject.GetComponentIndex(conflicting);
        SetError(error,
                 FormatString("Can't add component '%s' to %s because it conflicts with the existing '%s' "
                              "derived component!",
                              className, gameObject.GetName(),
                              ClassIDToName(gameObject.GetComponentClassIDAtIndex(index))));
        return false;
    }
    const ComponentClassIDSet& conflicts = GetConflictingComponentClasses(classID);
    for (const AddComponentEntry& entry : pending)
    {
        for (int32_t conflict : conflicts)
        {
            if (!IsDerivedFrom(entry.classID, conflict))
                continue;
            // Names the conflicting class from the rule here, while the check against attached
            // components names the class of the existing entry.
            SetError(error,
                     FormatString("Can't add component '%s' to %s because it conflicts with the '%s' derived "
                                  "component!",
                                  className, gameObject.GetName(), ClassIDToName(conflict)));
            return false;
        }
    }
    if (!CanAddOneMoreComponent(gameObject, classID))
    {
        SetError(error,
                 FormatString("Can't add component '%s' to %s because such a component is already added to "
                              "the game object!",
                              className, gameObject.GetName()));
        return false;
    }
    // The comparison with the full mask requires both bits; a plain non-zero test would also
    // refuse objects that have just one of them.
    if ((gameObject.GetFlagsWord() & kGeneratedPrefabBits) == kGeneratedPrefabBits)
    {
        SetError(error,
                 FormatString("Can't add component '%s' to %s because the game object is a generated prefab "
                              "and can only be modified through an AssetPostprocessor.",
                              className, gameObject.GetName()));
        return false;
    }
    const ClassInfo* info = FindClassInfo(classID);
    if (info != nullptr && info->isAbstract)
    {
        SetError(error, FormatString(
                            "Cannot add component of type '%s' because it is abstract. Add component of type "
                            "that is derived from '%s' instead.",
                            className, className));
        return false;
    }
    // Entered before the requirements are followed, so a circular requirement stops. If A requires
    // B and B requires A, pending holds A, then A and B; when B asks for A, it is found there and
    // the recursion ends.
    pending.push_back(AddComponentEntry{classID, scriptClass});

    const ComponentClassIDSet& required = GetRequiredComponentClasses(classID);
    for (size_t i = 0; i < required.size(); ++i)
        if (!PlanRequiredComponent(gameObject, required[i], addList, pending, error))
            return false;
    // Comes after the class's own engine requirements are planned. That order costs nothing on
    // refusal, since no component has been created yet.
    if (classID == kMonoBehaviourClassID && !CheckScriptBehaviour(scriptClass, error))
        return false;
    if (classID == kMonoBehaviourClassID && scriptClass != nullptr)
    {
        const ScriptComponentHooks* hooks = GetScriptComponentHooks();
        // Receives the caller's error string directly, so no message is set here when it reports a
        // conflict.
        if (hooks != nullptr && hooks->findSingleInstanceConflict != nullptr &&
            hooks->findSingleInstanceConflict(gameObject, scriptClass, error))
            return false;
        ScriptRequirement scriptRequired[kMaxScriptRequirements];
        // Stays 0 when the hook is missing, so the loop below dereferences hooks only when they
        // exist.
        const int32_t count =
            hooks != nullptr && hooks->requiredComponents != nullptr
                ? hooks->requiredComponents(scriptClass, scriptRequired, kMaxScriptRequirements)
                : 0;
        // The second bound keeps the loop inside the local array even when the returned count is
        // larger than the array.
        for (int32_t i = 0; i < count && i < kMaxScriptRequirements; ++i)
            if (!PlanScriptRequirement(gameObject, scriptRequired[i], addList, pending, error, *hooks))
                return false;
    }
    // Added only after the requirements have added themselves, so they are created first. For A
    // requiring B, pending reads A, B while addList reads B, A.
    addList.push_back(AddComponentEntry{classID, scriptClass});
    return true;
}

Component* AddComponent(GameObject& gameObject, int classID, EngineString* error)
{
    return AddComponent(gameObject, classID, nullptr, error);
}

// Nothing is created unless the whole plan passes, so a refused requirement leaves the game object
// as it was. The error text is written only on failure and is not cleared on success; creation
// errors are appended to what the string already holds.
Component* AddComponent(GameObject& gameObject, int classID, void* scriptClass, EngineString* error)
{
    AddComponentPlan plan;
    if (!CheckAddComponent(gameObject, classID, scriptClass, plan.add, plan.pending, error))
        return nullptr;
    Component* last = nullptr;
    for (const AddComponentEntry& entry : plan.add)
    {
        EngineString creationError;
        last = AddComponentInternal(gameObject, entry.classID, entry.scriptClass, creationError);
        if (!creationError.empty() && error != nullptr)
            *error += creationError;
    }
    // The requested component is the last entry of the plan, so this is its result and not that of
    // a requirement. A failed requirement does not stop the later entries.
    return last;
}

// Resolves a name as an engine component class first and as a script class second. A name that
// belongs to an engine class which is not a component still gets the script lookup, and the final
// error tells the two failures apart. The name must not be null.
Component* AddComponentByName(GameObject& gameObject, const char* className, EngineString* error)
{
    if (std::strncmp(className, kEnginePrefix, kEnginePrefixLength) == 0)
        className += kEnginePrefixLength;
    const int classID = StringToClassID(className);
    if (classID != -1 && IsDerivedFrom(classID, Component::kClassID))
        return AddComponent(gameObject, classID, error);
    const ScriptComponentHooks* hooks = GetScriptComponentHooks();
    void* scriptClass = nullptr;
    if (hooks != nullptr && hooks->findScriptClassByName != nullptr &&
        hooks->findScriptClassByName(className, scriptClass))
        return AddComponent(gameObject, kMonoBehaviourClassID, scriptClass, error);
    if (classID == -1)
        SetError(error, FormatString("Can't add component because class '%s' doesn't exist!", className));
    else
        SetError(error,
                 FormatString("Can't add component because '%s' is not derived from Component.", className));
    return nullptr;
}

// One name that fails is logged and the rest are still tried, in the given order.
void AddComponentsByNameList(GameObject& gameObject, const char* const* names, int count)
{
    for (int i = 0; i < count; ++i)
    {
        EngineString error;
        if (AddComponentByName(gameObject, names[i], &error) == nullptr)
            ReportLogMessage(error.c_str(), 0, __FILE__, __LINE__, kLogModeError, 0);
    }
}

namespace
{
constexpr int kMaxComponentNames = 32;

// Gathers the variadic names up to the first null pointer, so callers must end their list with
// one. No more than kMaxComponentNames are stored, which keeps writes inside the array; a null
// first name gives 0.
int CollectNames(const char* first, va_list args, const char* (&names)[kMaxComponentNames])
{
    int count = 0;
    for (const char* name = first; name != nullptr && count < kMaxComponentNames;
         name = va_arg(args, const char*))
        names[count++] = name;
    return count;
}

// Hide flags are applied straight after creation, before the object is reset, named, awakened or
// given components.
GameObject& NewGameObject(bool setHideFlags, int hideFlags)
{
    Object* object = ProduceObject(GameObject::kClassID, 0, kMemBaseObject, kCreationModeRegister);
    GameObject& gameObject = *static_cast<GameObject*>(object);
    if (setHideFlags)
        gameObject.SetHideFlags(hideFlags);
    return gameObject;
}

// The name is set after Reset and before AwakeAfterLoad, so the awake step already sees it. The
// object is not activated here.
void ResetAndName(GameObject& gameObject, const char* name)
{
    gameObject.Reset();
    gameObject.SetName(name);
    gameObject.AwakeAfterLoad(4);
}

void ResetNameAndActivate(GameObject& gameObject, const char* name)
{
    ResetAndName(gameObject, name);
    gameObject.Activate();
}
} // namespace

void AddComponentsByName(GameObject& gameObject, const char* firstName, ...)
{
    const char* names[kMaxComponentNames];
    va_list args;
    va_start(args, firstName);
    const int count = CollectNames(firstName, args, names);
    va_end(args);
    AddComponentsByNameList(gameObject, names, count);
}

GameObject& CreateGameObject(const char* name, const char* firstComponent, ...)
{
    const char* names[kMaxComponentNames];
    va_list args;
    va_start(args, firstComponent);
    const int count = CollectNames(firstComponent, args, names);
    va_end(args);
    // The object is activated before any component is added, so the components join an object that
    // is already active.
    GameObject& gameObject = NewGameObject(false, 0);
    ResetNameAndActivate(gameObject, name);
    AddComponentsByNameList(gameObject, names, count);
    return gameObject;
}

// Brings the dialog object in line with the request: creates it when wanted and absent, reuses it
// when present, destroys it when no longer wanted. The state keeps an instance ID instead of a
// pointer, so a dialog destroyed elsewhere is found to be gone and a new one is made.
Component* UpdateUserAuthorizationDialog(UserAuthorizationDialogState& state)
{
    Object* existing = state.instanceID != 0 ? GetInstanceIDMap()->Find(state.instanceID) : nullptr;
    GameObject* dialog = DynamicCastToGameObject(existing);
    if (!state.requested)
    {
        if (dialog != nullptr)
            DestroyObjectImmediate(dialog, 0);
        state.instanceID = 0;
        return nullptr;
    }
    if (dialog == nullptr)
    {
        dialog = &CreateGameObject("", "Transform", "UserAuthorizationDialog", nullptr);
        state.instanceID = dialog->GetInstanceID();
        dialog->SetHideFlags(1);
    }
    // Returns the first behaviour on the dialog object, or null when it has none.
    return dialog->FindComponentDerivedFrom(kMonoBehaviourClassID);
}

GameObject& CreateGameObjectWithHideFlags(const char* name, bool activate, int hideFlags,
                                          const char* firstComponent, ...)
{
    const char* names[kMaxComponentNames];
    va_list args;
    va_start(args, firstComponent);
    const int count = CollectNames(firstComponent, args, names);
    va_end(args);
    GameObject& gameObject = NewGameObject(true, hideFlags);
    // Without activation the object is still reset, named and awakened; just the Activate call is
    // left out, and the components are then added to an object that was not activated here.
    if (activate)
        ResetNameAndActivate(gameObject, name);
    else
        ResetAndName(gameObject, name);
    AddComponentsByNameList(gameObject, names, count);
    return gameObject;
}

GameObject& CreateGameObjectWithName(const char* name)
{
    // The trailing null pointer ends the name list that CollectNames reads.
    return CreateGameObject(name != nullptr ? name : "New Game Object", "Transform", nullptr);
}

// ---- Removing and destroying ------------------------------------------------

bool CanRemoveComponent(Component& component, EngineString* error)
{
    GameObject* gameObject = component.GetGameObjectPtr();
    // The one refusal that leaves the error string untouched: the component has no game object, or
    // the game object has no entry for it.
    if (gameObject == nullptr || gameObject->GetComponentIndex(&component) == -1)
        return false;
    const int classID = component.GetClassID();
    if (classID == Transform::kClassID)
    {
        SetError(error,
                 FormatString("Can't destroy Transform component of '%s'. If you want to destroy the game "
                              "object, please call 'Destroy' on the game object instead. Destroying the "
                              "transform component is not allowed.",
                              gameObject->GetName()));
        return false;
    }
    // Dependents matter only when this is the last component of its exact class. With two of the
    // class attached, sameKind is 2 and one may go even if others depend on it; with one left, any
    // dependent blocks the removal and is named in the message.
    EngineString dependents;
    int sameKind = 0;
    for (const ComponentPair& pair : gameObject->GetComponentContainer())
    {
        if (DoesComponentRequireClass(pair.classID, classID))
        {
            if (!dependents.empty())
                dependents += ", ";
            dependents += ClassIDToName(pair.classID);
        }
        if (pair.classID == classID)
            ++sameKind;
    }
    if (sameKind == 1 && !dependents.empty())
    {
        SetError(error, FormatString("Can't remove %s because %s depends on it",
                                     ComponentDisplayName(component).c_str(), dependents.c_str()));
        return false;
    }
    // Clears the text on success, so a string reused by the caller doesn't keep an older message.
    SetError(error, EngineString());
    return true;
}

// Destroys a game object with its descendants, without the permission checks that
// DestroyObjectImmediate makes first. Deactivation comes first, while the hierarchy is still
// whole; then the objects are prepared and counted, the root leaves its parent, and the collected
// objects go to the delete batches.
void DestroyGameObjectHierarchy(GameObject& gameObject)
{
    gameObject.Deactivate(2);
    const size_t count = PrepareGameObjectDestroy(gameObject);
    if (Transform* transform = gameObject.GetTransformPtr())
        transform->RemoveFromParent(true);
    // A prepared object counts at least itself, so 0 means the root was refused because it is
    // being activated.
    if (count == 0)
        return;
    // The last batch is committed when this local goes out of scope, after the collecting walk has
    // finished with the hierarchy.
    DestroyBatchBuilder batch(count);
    CollectGameObjectForDestroy(gameObject, batch);
}

// Handles three kinds of object: components, which are checked, deactivated and unlinked one at a
// time; game objects, which take their hierarchy with them; and other objects, which are freed
// directly except for asset bundles. Null is accepted and does nothing. A refusal is logged and
// leaves the object in place.
void DestroyObjectImmediate(Object* object, int force)
{
    if (object == nullptr)
        return;
    const int classID = object->GetClassID();

    if (IsDerivedFrom(classID, Component::kClassID))
    {
        Component& component = static_cast<Component&>(*object);
        GameObject* gameObject = component.GetGameObjectPtr();
        // A component that belongs to no game object has no entry, activation state or dependents
        // to consider, so it skips the checks below.
        if (gameObject == nullptr)
        {
            component.WillDestroyComponent();
            DestroyAndFreeObject(&component);
            return;
        }
        if (IsImmediateDestroyForbidden())
        {
            ReportObjectError(
                "Destroying components immediately is not permitted during physics trigger/contact, "
                "animation event callbacks or OnValidate. You must use Destroy instead.",
                component.GetInstanceID());
            return;
        }
        if (gameObject->IsDestroying())
        {
            ReportObjectError(kDestroyedTwice, 0);
            return;
        }
        if (gameObject->IsActivating())
        {
            ReportObjectError("Cannot destroy Component while GameObject is being activated or deactivated.",
                              gameObject->GetInstanceID());
            return;
        }
        // Forcing skips just the dependency and Transform rules of CanRemoveComponent. The checks
        // above it and the RectTransform refusal below it still apply.
        if ((force & kDestroyObjectForced) == 0)
        {
            EngineString error;
            if (!CanRemoveComponent(component, &error))
            {
                ReportObjectError(error.c_str(), component.GetInstanceID());
                return;
            }
        }
        if (classID == kRectTransformClassID)
        {
            ReportObjectError(
                FormatString("Can't destroy RectTransform component of '%s'. If you want to destroy the "
                             "game object, please call 'Destroy' on the game object instead. Destroying "
                             "the RectTransform component is not allowed.",
                             gameObject->GetName())
                    .c_str(),
                component.GetInstanceID());
            return;
        }
        // Kept because Deactivate and WillDestroyComponent may each end with the component already
        // destroyed. After each of them the ID is looked up again, and the function stops if it no
        // longer leads to this component, which prevents a second free.
        const int32_t instanceID = component.GetInstanceID();
        if (gameObject->IsActiveInHierarchy())
        {
            component.Deactivate(1);
            if (!StillTheSameObject(instanceID, &component))
                return;
        }
        component.WillDestroyComponent();
        if (!StillTheSameObject(instanceID, &component))
            return;
        // Reached for a plain Transform only when forced, since CanRemoveComponent refuses it
        // otherwise.
        if (classID == Transform::kClassID)
            DetachTransformForDestroy(static_cast<Transform&>(component));
        // Looked up after the callbacks, because they may have changed the component list and
        // moved the entry. The entry goes before the component is freed, so the list doesn't keep
        // a dangling pointer.
        const int index = gameObject->GetComponentIndex(&component);
        if (index == -1)
            ErrorString("Component Removing internal failure");
        else
            gameObject->RemoveComponentAtIndex(index);
        DestroyAndFreeObject(&component);
        return;
    }

    // The exact class is compared, so only a GameObject itself continues to the hierarchy code
    // below.
    if (classID != GameObject::kClassID)
    {
        if (IsDerivedFrom(classID, kAssetBundleClassID))
        {
            ReportObjectError(
                "Destroying AssetBundle directly is not permitted.\nUse AssetBundle.UnloadBundle to "
                "destroy an AssetBundle.",
                object->GetInstanceID());
            return;
        }
        DestroyAndFreeObject(object);
        return;
    }

    GameObject& gameObject = static_cast<GameObject&>(*object);
    if (IsImmediateDestroyForbidden())
    {
        ReportObjectError(
            "Destroying GameObjects immediately is not permitted during physics trigger/contact, "
            "animation event callbacks or OnValidate. You must use Destroy instead.",
            gameObject.GetInstanceID());
        return;
    }
    if (gameObject.IsDestroying())
    {
        ReportObjectError(kDestroyedTwice, 0);
        return;
    }
    // The parent matters too: destroying this object takes it out of the parent's child list,
    // which must not change while the parent's activation walk is under way.
    Transform* transform = gameObject.GetTransformPtr();
    Transform* parent = transform != nullptr ? transform->GetParent() : nullptr;
    if (gameObject.IsActivating() || (parent != nullptr && parent->GetGameObjectPtr() != nullptr &&
                                      parent->GetGameObject().IsActivating()))
    {
        ReportObjectError(kGameObjectActivating, gameObject.GetInstanceID());
        return;
    }
    DestroyGameObjectHierarchy(gameObject);
}

// Puts an existing object back to its defaults and then awakens it, so the awake step works from
// the reset values.
void ResetAndAwake(Object& object)
{
    object.Reset();
    object.SmartReset();
    object.AwakeAfterLoad(0);
}

// ---- Services -----------------------------------------------------------------

EngineString ObjectToString(const Object* object)
{
    if (object == nullptr)
        return EngineString("null");
    // A script behaviour is shown with its script class in the brackets. Without a script name it
    // falls through to the engine form, which puts the engine prefix before the class name.
    if (object->IsScriptComponent())
    {
        const ScriptComponentHooks* hooks = GetScriptComponentHooks();
        const EngineString scriptName = hooks != nullptr ? hooks->scriptClassName(*object) : EngineString();
        if (!scriptName.empty())
            return FormatString("%s (%s)", object->GetName(), scriptName.c_str());
    }
    return FormatString("%s (OrvexEngine.%s)", object->GetName(), ClassIDToName(object->GetClassID()));
}

// Appends matches to the caller's array without clearing it. Only active objects are in these
// lists, and objects with tag 0 are in the other one, so a search for tag 0 finds nothing.
void FindGameObjectsWithTag(uint16_t tag, dynamic_array<GameObject*>& gameObjects)
{
    GameObjectList* lists = GetActiveGameObjectLists();
    if (lists == nullptr)
        return;
    GameObjectList& tagged = lists[kActiveTaggedGameObjects];
    for (GameObjectList::Node* node = tagged.begin(); node != tagged.end(); node = node->GetNext())
    {
        if (node->GetData()->GetTag() == tag)
            gameObjects.push_back(node->GetData());
    }
}

// Works from a snapshot of instance IDs because handlers may create or destroy game objects while
// the message is going round. Each ID is looked up again at its turn, so destroyed objects are
// skipped, and ones created meanwhile don't receive the message.
void BroadcastMessageToActiveGameObjects(const MessageIdentifier& message, MessageData& data)
{
    dynamic_array<int32_t> instanceIDs(kMemTempAlloc);
    FindObjectIDsOfClassID(GameObject::kClassID, instanceIDs, false);
    InstanceIDMap* map = GetInstanceIDMap();
    for (int32_t instanceID : instanceIDs)
    {
        Object* object = map->Find(instanceID);
        if (object == nullptr || object->GetClassID() != GameObject::kClassID)
            continue;
        GameObject& gameObject = static_cast<GameObject&>(*object);
        // Tested at delivery time, so an object that an earlier handler deactivated is passed
        // over.
        if (gameObject.IsActiveInHierarchy())
            gameObject.DispatchMessage(message, data);
    }
}

// Searches the object itself, then its ancestors from the nearest up. Subclasses don't match, and
// inactive objects are searched as well.
Component* FindComponentInParentsByExactClassID(const GameObject& gameObject, int classID)
{
    if (Component* component = gameObject.FindComponentByExactClassID(classID))
        return component;
    const Transform* transform = gameObject.GetTransformPtr();
    for (const Transform* ancestor = transform != nullptr ? transform->GetParent() : nullptr;
         ancestor != nullptr; ancestor = ancestor->GetParent())
    {
        if (ancestor->GetGameObjectPtr() == nullptr)
            continue;
        if (Component* component = ancestor->GetGameObject().FindComponentByExactClassID(classID))
            return component;
    }
    return nullptr;
}

// Accepts a game object or a component, which stands for its game object. Null, another kind of
// object or a component without a game object gives an empty path.
EngineString GetSceneHierarchyPath(const Object* object)
{
    const GameObject* gameObject = nullptr;
    if (object != nullptr && IsDerivedFrom(object->GetClassID(), GameObject::kClassID))
        gameObject = static_cast<const GameObject*>(object);
    else if (object != nullptr && IsDerivedFrom(object->GetClassID(), Component::kClassID))
        gameObject = static_cast<const Component*>(object)->GetGameObjectPtr();
    EngineString path;
    if (gameObject == nullptr)
        return path;
    const Transform* transform = gameObject->GetTransformPtr();
    // With no transform there is no hierarchy to follow, so the path is just the object's own
    // name.
    if (transform == nullptr)
        return EngineString(gameObject->GetName());
    AppendPathOf(transform, path);
    return path;
}

EngineString FormatSceneHierarchyPath(const Object* object)
{
    EngineString path = GetSceneHierarchyPath(object);
    // Passes the empty path on unchanged instead of wrapping it in a message with empty quotes.
    if (path.empty())
        return path;
    return FormatString("Scene hierarchy path \"%s\"", path.c_str());
}
