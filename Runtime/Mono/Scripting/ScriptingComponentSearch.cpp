#include "Runtime/Mono/Scripting/ScriptingComponentSearch.h"

#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Mono/Behaviours/MonoBehaviour.h"
#include "Runtime/Mono/Scripting/CommonScriptingClasses.h"
#include "Runtime/Mono/Scripting/ScriptingManager.h"
#include "Runtime/Mono/Scripting/ScriptingWrappers.h"
#include "Runtime/Mono/Scripts/MonoScript.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/GameObject.h"
#include "Runtime/Objects/Transform/Transform.h"

namespace
{
constexpr int kComponentClassID = 2;

enum SearchKind
{
    kSearchNothing,
    kSearchEngineClass,
    kSearchScriptClass,
    kSearchInterface,
};

struct SearchTarget
{
    SearchKind kind = kSearchNothing;
    ScriptingClassPtr klass = nullptr;
    int32_t classID = -1;
};

SearchTarget ChooseSearch(ScriptingClassPtr klass)
{
    SearchTarget target;
    target.klass = klass;
    if (klass == nullptr)
        return target;
    target.classID = GetScriptingManager().ScriptingClassToClassID(klass);
    if (target.classID != -1)
        target.kind = kSearchEngineClass;
    else if (ScriptingClassIsInterface(klass))
        target.kind = kSearchInterface;
    else if (!ScriptingClassIsValueType(klass))
        target.kind = kSearchScriptClass;
    return target;
}

bool Matches(const SearchTarget& target, int32_t classID, Component& component)
{
    switch (target.kind)
    {
    case kSearchEngineClass:
        return IsDerivedFrom(classID, target.classID);
    case kSearchScriptClass:
    {
        if (classID != MonoBehaviour::kClassID)
            return false;
        ScriptingClassPtr scriptClass = static_cast<MonoBehaviour&>(component).GetScriptClass();
        return scriptClass != nullptr && ScriptingClassHasParent(scriptClass, target.klass);
    }
    case kSearchInterface:
    {
        ScriptingClassPtr managed = classID == MonoBehaviour::kClassID
                                        ? static_cast<MonoBehaviour&>(component).GetScriptClass()
                                        : GetScriptingManager().ClassIDToScriptingClass(classID);
        return managed != nullptr && ScriptingClassIsSubclassOf(managed, target.klass);
    }
    case kSearchNothing:
        break;
    }
    return false;
}

// Appends the game object's matches; true when a single search is done.
bool CollectFrom(GameObject& gameObject, const SearchTarget& target, bool single,
                 dynamic_array<Component*>& found)
{
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        Component& component = gameObject.GetComponentAtIndex(i);
        if (!Matches(target, gameObject.GetComponentClassIDAtIndex(i), component))
            continue;
        found.push_back(&component);
        if (single)
            return true;
    }
    return false;
}

bool CollectDownwards(GameObject& gameObject, const SearchTarget& target, bool single, bool includeInactive,
                      dynamic_array<Component*>& found)
{
    if (CollectFrom(gameObject, target, single, found))
        return true;
    Transform* transform = gameObject.GetTransformPtr();
    if (transform == nullptr)
        return false;
    for (int i = 0; i < transform->GetChildrenCount(); ++i)
    {
        GameObject* child = transform->GetChild(i).GetGameObjectPtr();
        if (child == nullptr || (!child->IsActive() && !includeInactive))
            continue;
        if (CollectDownwards(*child, target, single, includeInactive, found))
            return true;
    }
    return false;
}

void CollectUpwards(GameObject& start, const SearchTarget& target, bool single, bool includeInactive,
                    dynamic_array<Component*>& found)
{
    for (GameObject* gameObject = &start; gameObject != nullptr;)
    {
        if ((includeInactive || gameObject->IsActiveInHierarchy()) &&
            CollectFrom(*gameObject, target, single, found))
            return;
        Transform* transform = gameObject->GetTransformPtr();
        Transform* parent = transform != nullptr ? transform->GetParent() : nullptr;
        gameObject = parent != nullptr ? parent->GetGameObjectPtr() : nullptr;
    }
}

// A generic list's item array, count and version, read at the items field's
// place: the count and the version follow the item array.
struct ListFields
{
    ScriptingArrayPtr items;
    int32_t size;
    int32_t version;
};

void FillList(ScriptingObjectPtr list, const dynamic_array<Component*>& found, ScriptingClassPtr elementClass)
{
    ScriptingClassPtr listClass = ScriptingObjectGetClass(list);
    if (!ScriptingClassIsGenericList(listClass))
        RaiseArgumentException("The result list must be a generic List.");
    auto* fields = reinterpret_cast<ListFields*>(reinterpret_cast<char*>(list) +
                                                 ScriptingFieldGetOffset(ScriptingListItemsField(listClass)));
    const int32_t count = static_cast<int32_t>(found.size());
    if (fields->items == nullptr || ScriptingArrayLength(fields->items) < count)
        fields->items = ScriptingArrayNew(elementClass, sizeof(ScriptingObjectPtr), count);
    const int32_t length = ScriptingArrayLength(fields->items);
    for (int32_t i = 0; i < length; ++i)
        ScriptingArraySetRef(fields->items, i, i < count ? ScriptingWrapperFor(found[i]) : nullptr);
    fields->size = count;
    ++fields->version;
}

GameObject* GameObjectWithInstanceID(int32_t instanceID)
{
    Object* object = DereferenceInstanceID(instanceID);
    return object != nullptr && object->GetClassID() == GameObject::kClassID
               ? static_cast<GameObject*>(object)
               : nullptr;
}

ScriptingClassPtr ComponentClass()
{
    return GetCommonScriptingClasses().component;
}
} // namespace

ScriptingObjectPtr ScriptingGetComponentsOfType(const ComponentSearchRequest& request)
{
    if (request.type == nullptr)
        RaiseArgumentException("Type cannot be null.");
    const SearchTarget target = ChooseSearch(ScriptingClassFromSystemType(request.type));
    const bool single = request.single != 0;
    const bool includeInactive = request.includeInactive != 0;

    dynamic_array<Component*> found(kMemTempAlloc);
    if (request.gameObject != nullptr && target.kind != kSearchNothing)
    {
        if (request.recursive == 0)
            CollectFrom(*request.gameObject, target, single, found);
        else if (request.direction == kComponentSearchUpwards)
            CollectUpwards(*request.gameObject, target, single, includeInactive, found);
        else
            CollectDownwards(*request.gameObject, target, single, includeInactive, found);
    }

    if (single)
        return found.empty() ? nullptr : ScriptingWrapperFor(found[0]);
    ScriptingClassPtr elementClass =
        request.generic != 0 && target.klass != nullptr ? target.klass : ComponentClass();
    if (request.resultList != nullptr)
    {
        FillList(request.resultList, found, elementClass);
        return nullptr;
    }
    const int32_t count = static_cast<int32_t>(found.size());
    ScriptingArrayPtr array = ScriptingArrayNew(elementClass, sizeof(ScriptingObjectPtr), count);
    for (int32_t i = 0; i < count; ++i)
        ScriptingArraySetRef(array, i, ScriptingWrapperFor(found[i]));
    return reinterpret_cast<ScriptingObjectPtr>(array);
}

ScriptingObjectPtr ScriptingGetComponentFastPathSearch(GameObject& gameObject, ScriptingObjectPtr type)
{
    if (ScriptingClassFromSystemType(type) == nullptr)
        RaiseArgumentException("Type cannot be null.");
    ComponentSearchRequest request;
    request.gameObject = &gameObject;
    request.type = type;
    request.single = 1;
    request.includeInactive = 1;
    request.generic = 1;
    return ScriptingGetComponentsOfType(request);
}

Component* FindComponentByClassOrScript(GameObject& gameObject, int classID, const MonoScript* script)
{
    if (classID != MonoBehaviour::kClassID)
        return gameObject.FindComponentDerivedFrom(classID);
    ScriptingClassPtr klass = script != nullptr ? script->GetScriptClass() : nullptr;
    if (klass == nullptr)
        return nullptr;
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        MonoBehaviour* behaviour = DynamicCastToMonoBehaviour(&gameObject.GetComponentAtIndex(i));
        if (behaviour != nullptr && behaviour->GetInstance() != nullptr &&
            ScriptingClassHasParent(behaviour->GetScriptClass(), klass))
            return behaviour;
    }
    return nullptr;
}

ScriptingObjectPtr GetComponentByName(GameObject& gameObject, const char* name)
{
    const int classID = StringToClassID(name);
    if (classID != -1 && IsDerivedFrom(classID, kComponentClassID))
        return ScriptingWrapperFor(gameObject.FindComponentDerivedFrom(classID));

    ScriptingClassPtr klass = nullptr;
    if (MonoScript* script = GetScriptingManager().FindScriptByClassName(name))
        klass = script->GetScriptClass();
    else if (name[0] == '\0')
        return nullptr;
    else
    {
        for (int i = 0; i < gameObject.GetComponentCount(); ++i)
        {
            if (!IsDerivedFrom(gameObject.GetComponentClassIDAtIndex(i), MonoBehaviour::kClassID))
                continue;
            auto& behaviour = static_cast<MonoBehaviour&>(gameObject.GetComponentAtIndex(i));
            if (behaviour.GetScriptFullName() == name)
                klass = behaviour.GetScriptClass();
        }
    }
    if (klass == nullptr)
        return nullptr;
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        if (gameObject.GetComponentClassIDAtIndex(i) != MonoBehaviour::kClassID)
            continue;
        auto& behaviour = static_cast<MonoBehaviour&>(gameObject.GetComponentAtIndex(i));
        ScriptingObjectPtr instance = behaviour.GetInstance();
        if (instance != nullptr && ScriptingClassHasParent(behaviour.GetScriptClass(), klass))
            return instance;
    }
    return nullptr;
}

bool SendMessageToGameObject(GameObject& gameObject, const char* methodName, ScriptingObjectPtr argument)
{
    if (!gameObject.IsActiveInHierarchy() || gameObject.GetComponentCount() == 0)
        return false;
    const int32_t gameObjectID = gameObject.GetInstanceID();
    bool received = false;
    // The count is re-read every step: receivers may add or remove components.
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        if (gameObject.GetComponentClassIDAtIndex(i) != MonoBehaviour::kClassID)
            continue;
        auto& behaviour = static_cast<MonoBehaviour&>(gameObject.GetComponentAtIndex(i));
        if (behaviour.GetInstance() == nullptr)
            continue;
        ScriptingMethodPtr method = behaviour.FindMethod(methodName);
        if (method == nullptr)
            continue;
        received = true;
        behaviour.InvokeMethodOrCoroutine(method, argument);
        if (DereferenceInstanceID(gameObjectID) == nullptr)
            return true;
    }
    return received;
}

bool SendMessageToGameObject(GameObject& gameObject, const EngineString& methodName,
                             ScriptingObjectPtr argument)
{
    return SendMessageToGameObject(gameObject, methodName.c_str(), argument);
}

bool SendMessageUpwardsFromGameObject(GameObject& gameObject, const char* methodName,
                                      ScriptingObjectPtr argument)
{
    dynamic_array<int32_t> chain(kMemTempAlloc);
    for (Transform* transform = gameObject.GetTransformPtr(); transform != nullptr;
         transform = transform->GetParent())
    {
        if (GameObject* owner = transform->GetGameObjectPtr())
            chain.push_back(owner->GetInstanceID());
    }
    if (chain.empty())
        chain.push_back(gameObject.GetInstanceID());
    bool received = false;
    for (int32_t instanceID : chain)
    {
        auto* current = GameObjectWithInstanceID(instanceID);
        if (current != nullptr)
            received |= SendMessageToGameObject(*current, methodName, argument);
    }
    return received;
}

bool SendMessageUpwardsFromGameObject(GameObject& gameObject, const EngineString& methodName,
                                      ScriptingObjectPtr argument)
{
    return SendMessageUpwardsFromGameObject(gameObject, methodName.c_str(), argument);
}

bool BroadcastMessageToHierarchy(GameObject& gameObject, const char* methodName, ScriptingObjectPtr argument)
{
    const int32_t gameObjectID = gameObject.GetInstanceID();
    bool received = SendMessageToGameObject(gameObject, methodName, argument);
    if (DereferenceInstanceID(gameObjectID) == nullptr)
        return received;
    dynamic_array<int32_t> children(kMemTempAlloc);
    if (Transform* transform = gameObject.GetTransformPtr())
    {
        for (int i = 0; i < transform->GetChildrenCount(); ++i)
            if (GameObject* child = transform->GetChild(i).GetGameObjectPtr())
                children.push_back(child->GetInstanceID());
    }
    for (int32_t childID : children)
    {
        auto* child = GameObjectWithInstanceID(childID);
        if (child != nullptr)
            received |= BroadcastMessageToHierarchy(*child, methodName, argument);
    }
    return received;
}

bool BroadcastMessageToHierarchy(GameObject& gameObject, const EngineString& methodName,
                                 ScriptingObjectPtr argument)
{
    return BroadcastMessageToHierarchy(gameObject, methodName.c_str(), argument);
}
