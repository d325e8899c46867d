/*
 * Implements GameObject as thin wrappers over native functions. Most of the methods hold a static
 * slot built from a managed signature string and pass this as the leading argument; the static
 * ones, such as Find and CreatePrimitive, pass no object. Construction runs through a file-local
 * helper that hands the new managed object to the native side, and components can be added after
 * that. The three array queries share GetComponentsInternal and differ in the flags they give it.
 */
#include "Platform/Zembla/BindingSlot.h"
#include "managed/OrvexEngine/Component.h"
#include "managed/OrvexEngine/EngineObjectBindingSignatures.h"

namespace OrvexEngine
{
using zembla::BindingSlot;

namespace
{
// Takes the managed object as an explicit argument because the native function is declared
// static-style, with self as its first parameter. Both constructors ignore the returned pointer,
// since they already hold the object.
GameObject* Internal_CreateGameObject(GameObject* self, zembla::String* name)
{
    static constinit BindingSlot<GameObject_Internal_CreateGameObject::Function> s_Binding{
        "OrvexEngine.GameObject::Internal_CreateGameObject(OrvexEngine.GameObject,System.String)"};
    return s_Binding(self, name);
}
} // namespace

void GameObject::Ctor(zembla::String* name)
{
    Internal_CreateGameObject(this, name);
}

// The native object is created before the array is looked at, so a null array raises
// NullReferenceException with the creation call already made. An empty array gives the same result
// as the constructor that takes a name alone.
void GameObject::Ctor(zembla::String* name, zembla::Array<zembla::Ref<zembla::SystemType>>* components)
{
    Internal_CreateGameObject(this, name);
    if (components == nullptr)
        zembla::RaiseNullReferenceException();
    // Adds in array order: for two types, index 0 is added first, then index 1. An element is
    // passed on without a null test, and the returned component is dropped.
    for (int32_t i = 0; i < components->Length(); ++i)
        AddComponent(components->Data()[i].Get());
}

// Returns a raw pointer taken from a temporary Ref, which ends with this statement.
GameObject* GameObject::New(zembla::String* name)
{
    return zembla::New<GameObject>(name).Get();
}

// Converts the UTF-8 text to a managed string, then takes the same path as the overload above.
GameObject* GameObject::New(const char* name)
{
    return New(zembla::String::FromUtf8(name).Get());
}

GameObject* GameObject::CreatePrimitive(PrimitiveType type)
{
    static constinit BindingSlot<GameObject_CreatePrimitive::Function> s_Binding{
        "OrvexEngine.GameObject::CreatePrimitive(OrvexEngine.PrimitiveType)"};
    return s_Binding(type);
}

GameObject* GameObject::Find(zembla::String* name)
{
    static constinit BindingSlot<GameObject_Find::Function> s_Binding{
        "OrvexEngine.GameObject::Find(System.String)"};
    return s_Binding(name);
}

uint64_t GameObject::GetComponentEntriesEpoch()
{
    static constinit BindingSlot<GameObject_GetComponentEntriesEpoch::Function> s_Binding{
        "OrvexEngine.GameObject::GetComponentEntriesEpoch()"};
    return s_Binding();
}

Component* GameObject::GetComponent(zembla::SystemType* type)
{
    static constinit BindingSlot<GameObject_GetComponent::Function> s_Binding{
        "OrvexEngine.GameObject::GetComponent(System.Type)"};
    return s_Binding(this, type);
}

Component* GameObject::GetComponent(zembla::String* typeName)
{
    // The native entry has a name of its own, GetComponentByName, although the C++ method is an
    // overload of GetComponent.
    static constinit BindingSlot<GameObject_GetComponentByName::Function> s_Binding{
        "OrvexEngine.GameObject::GetComponentByName(System.String)"};
    return s_Binding(this, typeName);
}

Component* GameObject::GetComponentInChildren(zembla::SystemType* type, bool includeInactive)
{
    static constinit BindingSlot<GameObject_GetComponentInChildren::Function> s_Binding{
        "OrvexEngine.GameObject::GetComponentInChildren(System.Type,System.Boolean)"};
    // Spelled out as 1 or 0 because the flag travels as an integer.
    return s_Binding(this, type, includeInactive ? 1 : 0);
}

Component* GameObject::GetComponentInParent(zembla::SystemType* type)
{
    static constinit BindingSlot<GameObject_GetComponentInParent::Function> s_Binding{
        "OrvexEngine.GameObject::GetComponentInParent(System.Type)"};
    return s_Binding(this, type);
}

// Common route of the array queries below. They pass false for useSearchTypeAsArrayReturnType and
// null for resultList, and take the answer from the return value, which is a plain Object that
// still has to be cast.
zembla::Object* GameObject::GetComponentsInternal(zembla::SystemType* type,
                                                  bool useSearchTypeAsArrayReturnType, bool recursive,
                                                  bool includeInactive, bool reverse,
                                                  zembla::Object* resultList)
{
    static constinit BindingSlot<GameObject_GetComponentsInternal::Function> s_Binding{
        "OrvexEngine.GameObject::GetComponentsInternal(System.Type,System.Boolean,System.Boolean,System.Boolean,"
        "System.Boolean,System.Object)"};
    return s_Binding(this, type, useSearchTypeAsArrayReturnType, recursive, includeInactive, reverse,
                     resultList);
}

ManagedArray<Component>* GameObject::GetComponents(zembla::SystemType* type)
{
    // Flags in order: no search-type array, not recursive, inactive included, not reversed.
    // Inactive is fixed at true here, while the two queries below let the caller choose.
    return detail::CastToArrayOf<Component>(GetComponentsInternal(type, false, false, true, false, nullptr));
}

ManagedArray<Component>* GameObject::GetComponentsInChildren(zembla::SystemType* type, bool includeInactive)
{
    return detail::CastToArrayOf<Component>(
        GetComponentsInternal(type, false, true, includeInactive, false, nullptr));
}

ManagedArray<Component>* GameObject::GetComponentsInParent(zembla::SystemType* type, bool includeInactive)
{
    // Same flags as GetComponentsInChildren except for reverse, which is true here; that one flag
    // separates the two searches.
    return detail::CastToArrayOf<Component>(
        GetComponentsInternal(type, false, true, includeInactive, true, nullptr));
}

Component* GameObject::AddComponent(zembla::SystemType* type)
{
    static constinit BindingSlot<GameObject_Internal_AddComponentWithType::Function> s_Binding{
        "OrvexEngine.GameObject::Internal_AddComponentWithType(System.Type)"};
    return s_Binding(this, type);
}

Transform* GameObject::get_transform()
{
    static constinit BindingSlot<GameObject_get_transform::Function> s_Binding{
        "OrvexEngine.GameObject::get_transform()"};
    return s_Binding(this);
}

int32_t GameObject::get_layer()
{
    // get_int describes just the shape of the function, not the property; the string is what
    // selects the layer getter.
    static constinit BindingSlot<GameObject_get_int::Function> s_Binding{
        "OrvexEngine.GameObject::get_layer()"};
    return s_Binding(this);
}

void GameObject::set_layer(int32_t layer)
{
    static constinit BindingSlot<GameObject_set_int::Function> s_Binding{
        "OrvexEngine.GameObject::set_layer(System.Int32)"};
    s_Binding(this, layer);
}

void GameObject::SetActive(bool active)
{
    // Shares the integer setter type with set_layer, so the bool is sent as 1 or 0 while the
    // signature string still says System.Boolean.
    static constinit BindingSlot<GameObject_set_int::Function> s_Binding{
        "OrvexEngine.GameObject::SetActive(System.Boolean)"};
    s_Binding(this, active ? 1 : 0);
}

bool GameObject::get_activeSelf()
{
    static constinit BindingSlot<GameObject_get_bool::Function> s_Binding{
        "OrvexEngine.GameObject::get_activeSelf()"};
    return s_Binding(this);
}

bool GameObject::get_activeInHierarchy()
{
    static constinit BindingSlot<GameObject_get_bool::Function> s_Binding{
        "OrvexEngine.GameObject::get_activeInHierarchy()"};
    return s_Binding(this);
}

zembla::String* GameObject::get_tag()
{
    static constinit BindingSlot<GameObject_get_tag::Function> s_Binding{"OrvexEngine.GameObject::get_tag()"};
    return s_Binding(this);
}

void GameObject::set_tag(zembla::String* tag)
{
    static constinit BindingSlot<GameObject_set_tag::Function> s_Binding{
        "OrvexEngine.GameObject::set_tag(System.String)"};
    s_Binding(this, tag);
}

void GameObject::SendMessage(zembla::String* methodName, zembla::Object* value, SendMessageOptions options)
{
    static constinit BindingSlot<GameObject_SendMessage::Function> s_Binding{
        "OrvexEngine.GameObject::SendMessage(System.String,System.Object,OrvexEngine.SendMessageOptions)"};
    // The options enum crosses as its int32_t value, though the signature string names the enum
    // type.
    s_Binding(this, methodName, value, static_cast<int32_t>(options));
}

// Sealed means that no managed class can derive from GameObject.
void ZemblaDescribe(zembla::ClassBuilder<GameObject>& c)
{
    c.Name("OrvexEngine", "GameObject")
        .Image("OrvexEngine")
        .Flags(zembla::kTypeAttrPublic | zembla::kTypeAttrSealed);
}
ZEMBLA_REGISTER(GameObject);
} // namespace OrvexEngine
