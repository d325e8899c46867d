/*
 * Carries out a component's calls either by a native binding that takes the component itself or by
 * handing them to its game object. The second route goes through GameObjectOrRaise, so a missing
 * game object raises there instead of being dereferenced. Nothing is cached on the component, and
 * each binding slot is a static local of its method. The end describes the base classes that
 * scripts derive from to the runtime.
 */
#include "managed/OrvexEngine/Component.h"

#include "Platform/Zembla/BindingSlot.h"
#include "managed/OrvexEngine/EngineObjectBindingSignatures.h"
#include "managed/OrvexEngine/GameObjectActivity.h"

namespace OrvexEngine
{
using zembla::BindingSlot;

Transform* Component::get_transform()
{
    static constinit BindingSlot<Component_get_transform::Function> s_Binding{
        "OrvexEngine.Component::get_transform()"};
    return s_Binding(this);
}

GameObject* Component::get_gameObject()
{
    static constinit BindingSlot<Component_get_gameObject::Function> s_Binding{
        "OrvexEngine.Component::get_gameObject()"};
    return s_Binding(this);
}

bool IsGameObjectActiveInHierarchy(Component* component)
{
    static constinit BindingSlot<Component_IsGameObjectActiveInHierarchy::Function> s_Binding{
        "OrvexEngine.Component::INTERNAL_CALL_IsGameObjectActiveInHierarchy()"};
    // The binding returns a number rather than a bool, so any non-zero value counts as active.
    return s_Binding(component) != 0;
}

// Looks the game object up afresh on every call and raises when there is none. Callers can
// therefore use the result without a check, unlike that of get_gameObject, which passes a null on.
GameObject* Component::GameObjectOrRaise()
{
    GameObject* gameObject = get_gameObject();
    if (gameObject == nullptr)
        zembla::RaiseNullReferenceException();
    return gameObject;
}

Component* Component::GetComponent(zembla::SystemType* type)
{
    return GameObjectOrRaise()->GetComponent(type);
}

// Unlike the search by type, this one goes straight to a binding of Component and does not fetch
// the game object first.
Component* Component::GetComponent(zembla::String* typeName)
{
    static constinit BindingSlot<Component_GetComponentByName::Function> s_Binding{
        "OrvexEngine.Component::GetComponent(System.String)"};
    return s_Binding(this, typeName);
}

Component* Component::GetComponentInChildren(zembla::SystemType* type, bool includeInactive)
{
    return GameObjectOrRaise()->GetComponentInChildren(type, includeInactive);
}

Component* Component::GetComponentInParent(zembla::SystemType* type)
{
    return GameObjectOrRaise()->GetComponentInParent(type);
}

ManagedArray<Component>* Component::GetComponents(zembla::SystemType* type)
{
    return GameObjectOrRaise()->GetComponents(type);
}

// Fills the caller's list instead of returning an array, and does so without going through
// GameObjectOrRaise, unlike the form above.
void Component::GetComponents(zembla::SystemType* type, ManagedList<Component>* results)
{
    GetComponentsForListInternal(type, results);
}

ManagedArray<Component>* Component::GetComponentsInChildren(zembla::SystemType* type, bool includeInactive)
{
    return GameObjectOrRaise()->GetComponentsInChildren(type, includeInactive);
}

ManagedArray<Component>* Component::GetComponentsInParent(zembla::SystemType* type, bool includeInactive)
{
    return GameObjectOrRaise()->GetComponentsInParent(type, includeInactive);
}

// The list is taken as a plain object because the generic GetComponents passes lists of differing
// element types through this one binding; type says what to search for.
void Component::GetComponentsForListInternal(zembla::SystemType* type, zembla::Object* list)
{
    static constinit BindingSlot<Component_GetComponentsForListInternal::Function> s_Binding{
        "OrvexEngine.Component::GetComponentsForListInternal(System.Type,System.Object)"};
    s_Binding(this, type, list);
}

zembla::String* Component::get_tag()
{
    return GameObjectOrRaise()->get_tag();
}

void Component::set_tag(zembla::String* tag)
{
    GameObjectOrRaise()->set_tag(tag);
}

// Compares in the binding, so no tag string is handed back to the caller as get_tag would do.
bool Component::CompareTag(zembla::String* tag)
{
    static constinit BindingSlot<Component_CompareTag::Function> s_Binding{
        "OrvexEngine.Component::CompareTag(System.String)"};
    return s_Binding(this, tag);
}

// The overload without a value arrives here with null. The options travel as a 32-bit integer, 0
// to require a receiver and 1 not to, so the enum's numbers are part of the contract with the
// binding.
void Component::SendMessage(zembla::String* methodName, zembla::Object* value, SendMessageOptions options)
{
    static constinit BindingSlot<Component_SendMessage::Function> s_Binding{
        "OrvexEngine.Component::SendMessage(System.String,System.Object,OrvexEngine.SendMessageOptions)"};
    s_Binding(this, methodName, value, static_cast<int32_t>(options));
}

void Component::SendMessageUpwards(zembla::String* methodName, zembla::Object* value,
                                   SendMessageOptions options)
{
    // The function type is the one SendMessage uses, as it is for BroadcastMessage; only the
    // slot's text selects which of the three runs.
    static constinit BindingSlot<Component_SendMessage::Function> s_Binding{
        "OrvexEngine.Component::SendMessageUpwards(System.String,System.Object,OrvexEngine.SendMessageOptions)"};
    s_Binding(this, methodName, value, static_cast<int32_t>(options));
}

void Component::BroadcastMessage(zembla::String* methodName, zembla::Object* value,
                                 SendMessageOptions options)
{
    static constinit BindingSlot<Component_SendMessage::Function> s_Binding{
        "OrvexEngine.Component::BroadcastMessage(System.String,System.Object,OrvexEngine.SendMessageOptions)"};
    s_Binding(this, methodName, value, static_cast<int32_t>(options));
}

// Gives only name, image and visibility. There are no fields to list, because a component's state
// is native and reached through bindings.
void ZemblaDescribe(zembla::ClassBuilder<Component>& c)
{
    c.Name("OrvexEngine", "Component").Image("OrvexEngine").Flags(zembla::kTypeAttrPublic);
}
void ZemblaDescribe(zembla::ClassBuilder<Behaviour>& c)
{
    c.Name("OrvexEngine", "Behaviour").Image("OrvexEngine").Flags(zembla::kTypeAttrPublic);
}
void ZemblaDescribe(zembla::ClassBuilder<MonoBehaviour>& c)
{
    c.Name("OrvexEngine", "MonoBehaviour").Image("OrvexEngine").Flags(zembla::kTypeAttrPublic);
}
void ZemblaDescribe(zembla::ClassBuilder<ScriptableObject>& c)
{
    c.Name("OrvexEngine", "ScriptableObject").Image("OrvexEngine").Flags(zembla::kTypeAttrPublic);
}
ZEMBLA_REGISTER(Component);
ZEMBLA_REGISTER(Behaviour);
ZEMBLA_REGISTER(MonoBehaviour);
ZEMBLA_REGISTER(ScriptableObject);
} // namespace OrvexEngine
