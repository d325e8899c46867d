#pragma once

// The scene graph as scripts see it: Component (anything attached to a game
// object), GameObject and Transform, and the engine classes that scripts
// derive from. None adds managed fields beyond the engine handle: all state is
// native and reached through bindings.
//
// Members that only pass defaults (Space.Self, the up vector, includeInactive
// false, SendMessageOptions.RequireReceiver) are default arguments of one
// member and share its binding slot.

#include "Platform/Zembla/BindingSlot.h"
#include "Platform/Zembla/corlib/List.h"
#include "managed/OrvexEngine/EngineObjectBindingSignatures.h"
#include "managed/OrvexEngine/Math/Matrix4x4.h"
#include "managed/OrvexEngine/Math/Quaternion.h"
#include "managed/OrvexEngine/Math/Vector.h"
#include "managed/OrvexEngine/Object.h"

namespace zembla
{
class IEnumerator;
class String;
} // namespace zembla

namespace OrvexEngine
{
class GameObject;
class Transform;

enum class SendMessageOptions : int32_t
{
    RequireReceiver = 0,
    DontRequireReceiver = 1,
};

enum Space : int32_t
{
    kSpaceWorld = 0,
    kSpaceSelf = 1,
};

enum PrimitiveType : int32_t
{
    kPrimitiveSphere = 0,
    kPrimitiveCapsule = 1,
    kPrimitiveCylinder = 2,
    kPrimitiveCube = 3,
    kPrimitivePlane = 4,
    kPrimitiveQuad = 5,
};

template <class T> using ManagedArray = zembla::Array<zembla::Ref<T>>;
template <class T> using ManagedList = zembla::List<zembla::Ref<T>>;

// Word 0 receives the fast path's result; the binding is given the address of
// word 1 and writes into the word just before it.
struct ComponentResultSlot
{
    void* result;
    void* marker;
};

class Component : public Object
{
    ZEMBLA_CLASS(Component, Object)
public:
    Transform* get_transform();
    GameObject* get_gameObject();

    Component* GetComponent(zembla::SystemType* type);
    Component* GetComponent(zembla::String* typeName);
    // First component of class T on the game object; no array, no cast.
    template <class T> T* GetComponent();
    Component* GetComponentFastPath(zembla::SystemType* type, void* slot);
    // The same search for T's class as the generic form knows it: no type object to resolve.
    Component* GetComponentFastPathForClass(zembla::Class* klass, void* slot);
    Component* GetComponentInChildren(zembla::SystemType* type, bool includeInactive = false);
    template <class T> T* GetComponentInChildren(bool includeInactive = false);
    Component* GetComponentInParent(zembla::SystemType* type);
    template <class T> T* GetComponentInParent();
    ManagedArray<Component>* GetComponents(zembla::SystemType* type);
    void GetComponents(zembla::SystemType* type, ManagedList<Component>* results);
    template <class T> ManagedArray<T>* GetComponents();
    template <class T> void GetComponents(ManagedList<T>* results);
    ManagedArray<Component>* GetComponentsInChildren(zembla::SystemType* type, bool includeInactive = false);
    template <class T> ManagedArray<T>* GetComponentsInChildren(bool includeInactive = false);
    template <class T> void GetComponentsInChildren(bool includeInactive, ManagedList<T>* results);
    ManagedArray<Component>* GetComponentsInParent(zembla::SystemType* type, bool includeInactive = false);
    template <class T> ManagedArray<T>* GetComponentsInParent(bool includeInactive = false);
    void GetComponentsForListInternal(zembla::SystemType* type, zembla::Object* list);

    zembla::String* get_tag();
    void set_tag(zembla::String* tag);
    bool CompareTag(zembla::String* tag);

    void SendMessage(zembla::String* methodName, zembla::Object* value = nullptr,
                     SendMessageOptions options = SendMessageOptions::RequireReceiver);
    void SendMessage(zembla::String* methodName, SendMessageOptions options)
    {
        SendMessage(methodName, nullptr, options);
    }
    void SendMessageUpwards(zembla::String* methodName, zembla::Object* value = nullptr,
                            SendMessageOptions options = SendMessageOptions::RequireReceiver);
    void SendMessageUpwards(zembla::String* methodName, SendMessageOptions options)
    {
        SendMessageUpwards(methodName, nullptr, options);
    }
    void BroadcastMessage(zembla::String* methodName, zembla::Object* value = nullptr,
                          SendMessageOptions options = SendMessageOptions::RequireReceiver);
    void BroadcastMessage(zembla::String* methodName, SendMessageOptions options)
    {
        BroadcastMessage(methodName, nullptr, options);
    }

private:
    // "Game object first": the owning game object, NullReferenceException when there is none.
    GameObject* GameObjectOrRaise();
};

class Coroutine;

class Behaviour : public Component
{
    ZEMBLA_CLASS(Behaviour, Component)
public:
    // Members (Behaviour.cpp).
    bool get_enabled();
    void set_enabled(bool enabled);
    bool get_isActiveAndEnabled();
};

// The base of every script component.
class MonoBehaviour : public Behaviour
{
    ZEMBLA_CLASS(MonoBehaviour, Behaviour)
public:
    // Invocations and coroutines (MonoBehaviour.cpp).
    void Invoke(zembla::Ref<zembla::String> methodName, float time);
    void InvokeRepeating(zembla::Ref<zembla::String> methodName, float time, float repeatRate);
    void CancelInvoke(zembla::Ref<zembla::String> methodName);
    void CancelInvoke();
    bool IsInvoking(zembla::Ref<zembla::String> methodName);
    bool IsInvoking();
    zembla::Ref<Coroutine> StartCoroutine(zembla::Ref<zembla::IEnumerator> routine);
    // The name compiled scripts call for StartCoroutine(IEnumerator): the same start.
    zembla::Ref<Coroutine> StartCoroutine_Auto(zembla::Ref<zembla::IEnumerator> routine)
    {
        return StartCoroutine(routine);
    }
    zembla::Ref<Coroutine> StartCoroutine(zembla::Ref<zembla::String> methodName,
                                          zembla::Ref<zembla::Object> value);
    zembla::Ref<Coroutine> StartCoroutine(zembla::Ref<zembla::String> methodName);
    void StopCoroutine(zembla::Ref<zembla::String> methodName);
    void StopCoroutine(zembla::Ref<zembla::IEnumerator> routine);
    void StopCoroutine(zembla::Ref<Coroutine> routine);
    void StopAllCoroutines();
    bool get_useGUILayout();
    void set_useGUILayout(bool use);
    static void print(zembla::Ref<zembla::Object> message);
};

// The base of script-only objects, which have no game object.
class ScriptableObject : public Object
{
    ZEMBLA_CLASS(ScriptableObject, Object)
public:
    // Creation (ScriptableObject.cpp).
    static void Internal_CreateScriptableObject(zembla::Ref<ScriptableObject> self);
    static zembla::Ref<ScriptableObject> CreateInstance(zembla::Ref<zembla::String> className);
    static zembla::Ref<ScriptableObject> CreateInstanceFromType(zembla::Ref<zembla::Object> type);
};

class GameObject : public Object
{
    ZEMBLA_CLASS(GameObject, Object)
public:
    // Creates the native game object ("New Game Object" for a null name) with its transform.
    void Ctor() { Ctor(nullptr); }
    void Ctor(zembla::String* name);
    // Then adds each type in order; a null array raises after the game object exists.
    void Ctor(zembla::String* name, zembla::Array<zembla::Ref<zembla::SystemType>>* components);
    // A new game object, constructed as the managed constructor would.
    static GameObject* New(zembla::String* name = nullptr);
    static GameObject* New(const char* name);

    static GameObject* CreatePrimitive(PrimitiveType type);
    static GameObject* Find(zembla::String* name);
    // A count that moves whenever the component entries of any game object
    // change (a component added, removed, replaced or reordered), so that a
    // component search kept from one game object can tell it may be stale.
    static uint64_t GetComponentEntriesEpoch();

    Component* GetComponent(zembla::SystemType* type);
    Component* GetComponent(zembla::String* typeName);
    template <class T> T* GetComponent();
    Component* GetComponentFastPath(zembla::SystemType* type, void* slot);
    // The same search for T's class as the generic form knows it: no type object to resolve.
    Component* GetComponentFastPathForClass(zembla::Class* klass, void* slot);
    Component* GetComponentInChildren(zembla::SystemType* type, bool includeInactive = false);
    template <class T> T* GetComponentInChildren(bool includeInactive = false);
    Component* GetComponentInParent(zembla::SystemType* type);
    template <class T> T* GetComponentInParent();
    zembla::Object* GetComponentsInternal(zembla::SystemType* type, bool useSearchTypeAsArrayReturnType,
                                          bool recursive, bool includeInactive, bool reverse,
                                          zembla::Object* resultList);
    ManagedArray<Component>* GetComponents(zembla::SystemType* type);
    template <class T> ManagedArray<T>* GetComponents();
    template <class T> void GetComponents(ManagedList<T>* results);
    ManagedArray<Component>* GetComponentsInChildren(zembla::SystemType* type, bool includeInactive = false);
    template <class T> ManagedArray<T>* GetComponentsInChildren(bool includeInactive = false);
    template <class T> void GetComponentsInChildren(bool includeInactive, ManagedList<T>* results);
    ManagedArray<Component>* GetComponentsInParent(zembla::SystemType* type, bool includeInactive = false);
    template <class T> ManagedArray<T>* GetComponentsInParent(bool includeInactive = false);
    template <class T> void GetComponentsInParent(bool includeInactive, ManagedList<T>* results);

    Component* AddComponent(zembla::SystemType* type);
    // Null when the added component is not a T.
    template <class T> T* AddComponent();

    Transform* get_transform();
    GameObject* get_gameObject() { return this; }
    int32_t get_layer();
    void set_layer(int32_t layer);
    void SetActive(bool active);
    bool get_activeSelf();
    bool get_activeInHierarchy();
    zembla::String* get_tag();
    void set_tag(zembla::String* tag);
    void SendMessage(zembla::String* methodName, zembla::Object* value = nullptr,
                     SendMessageOptions options = SendMessageOptions::RequireReceiver);
};

class TransformEnumerator;

class Transform : public Component
{
    ZEMBLA_CLASS(Transform, Component)
public:
    Vector3 get_position();
    void set_position(Vector3 value);
    Vector3 get_localPosition();
    void set_localPosition(Vector3 value);
    Quaternion get_rotation();
    void set_rotation(Quaternion value);
    Quaternion get_localRotation();
    void set_localRotation(Quaternion value);
    Vector3 get_localEulerAngles();
    void set_localEulerAngles(Vector3 value);
    Vector3 get_eulerAngles();
    void set_eulerAngles(Vector3 value);
    Vector3 get_localScale();
    void set_localScale(Vector3 value);
    Vector3 get_lossyScale();
    Vector3 get_right();
    Vector3 get_up();
    Vector3 get_forward();
    void set_forward(Vector3 value);
    Matrix4x4 get_worldToLocalMatrix();
    Matrix4x4 get_localToWorldMatrix();

    Transform* get_parent();
    void set_parent(Transform* parent);
    void SetParent(Transform* parent, bool worldPositionStays = true);
    Transform* get_parentInternal();
    void set_parentInternal(Transform* parent);

    void Translate(Vector3 translation, Space relativeTo = kSpaceSelf);
    void Translate(float x, float y, float z, Space relativeTo = kSpaceSelf)
    {
        Translate(Vector3(x, y, z), relativeTo);
    }
    void Rotate(Vector3 eulerAngles, Space relativeTo = kSpaceSelf);
    void Rotate(float x, float y, float z, Space relativeTo = kSpaceSelf)
    {
        Rotate(Vector3(x, y, z), relativeTo);
    }
    void LookAt(Transform* target, Vector3 worldUp = Vector3(0.0f, 1.0f, 0.0f));
    void LookAt(Vector3 worldPosition, Vector3 worldUp = Vector3(0.0f, 1.0f, 0.0f));
    Vector3 TransformDirection(Vector3 direction);
    Vector3 TransformDirection(float x, float y, float z) { return TransformDirection(Vector3(x, y, z)); }
    Vector3 TransformPoint(Vector3 position);
    Vector3 InverseTransformPoint(Vector3 position);

    int32_t get_childCount();
    // OrvexException "Transform child out of bounds" outside 0 to childCount - 1.
    Transform* GetChild(int32_t index);
    void SetAsFirstSibling();
    bool IsChildOf(Transform* parent);
    bool get_hasChanged();
    void set_hasChanged(bool value);
    TransformEnumerator* GetEnumerator();
};

class TransformEnumerator : public zembla::Object
{
    ZEMBLA_CLASS(TransformEnumerator, zembla::Object)
public:
    bool MoveNext();
    Transform* get_Current();
    void Reset() { currentIndex = -1; }

    zembla::Ref<Transform> outer;
    int32_t currentIndex;
};

// ---- generic forms ----------------------------------------------------------

// The fast paths' slots live in these inline members, so that a script's
// GetComponent<T> calls its binding directly.
inline Component* Component::GetComponentFastPath(zembla::SystemType* type, void* slot)
{
    static constinit zembla::BindingSlot<Component_GetComponentFastPath::Function> s_Binding{
        "OrvexEngine.Component::GetComponentFastPath(System.Type,System.IntPtr)"};
    return s_Binding(this, type, slot);
}

inline Component* GameObject::GetComponentFastPath(zembla::SystemType* type, void* slot)
{
    static constinit zembla::BindingSlot<GameObject_GetComponentFastPath::Function> s_Binding{
        "OrvexEngine.GameObject::GetComponentFastPath(System.Type,System.IntPtr)"};
    return s_Binding(this, type, slot);
}

inline Component* Component::GetComponentFastPathForClass(zembla::Class* klass, void* slot)
{
    static constinit zembla::BindingSlot<Component_GetComponentFastPathForClass::Function> s_Binding{
        "OrvexEngine.Component::GetComponentFastPathForClass(System.IntPtr,System.IntPtr)"};
    return s_Binding(this, klass, slot);
}

inline Component* GameObject::GetComponentFastPathForClass(zembla::Class* klass, void* slot)
{
    static constinit zembla::BindingSlot<GameObject_GetComponentFastPathForClass::Function> s_Binding{
        "OrvexEngine.GameObject::GetComponentFastPathForClass(System.IntPtr,System.IntPtr)"};
    return s_Binding(this, klass, slot);
}

// The generic forms know T's class where they are written, so they hand the
// class itself to the search rather than its type object.
template <class T> T* Component::GetComponent()
{
    ComponentResultSlot slot{};
    // A null instance has already raised at the script's EngineRef.
    GetComponentFastPathForClass(zembla::ClassOf<T>(), &slot.marker);
    return static_cast<T*>(static_cast<Object*>(slot.result));
}

template <class T> T* GameObject::GetComponent()
{
    ComponentResultSlot slot{};
    // A null instance has already raised at the script's EngineRef.
    GetComponentFastPathForClass(zembla::ClassOf<T>(), &slot.marker);
    return static_cast<T*>(static_cast<Object*>(slot.result));
}

template <class T> T* Component::GetComponentInChildren(bool includeInactive)
{
    return zembla::Ref<T>::FromObject(GetComponentInChildren(TypeOf<T>(), includeInactive)).Get();
}

template <class T> T* Component::GetComponentInParent()
{
    return zembla::Ref<T>::FromObject(GetComponentInParent(TypeOf<T>())).Get();
}

template <class T> ManagedArray<T>* Component::GetComponents()
{
    return GameObjectOrRaise()->template GetComponents<T>();
}

template <class T> void Component::GetComponents(ManagedList<T>* results)
{
    GetComponentsForListInternal(TypeOf<T>(), results);
}

template <class T> ManagedArray<T>* Component::GetComponentsInChildren(bool includeInactive)
{
    return GameObjectOrRaise()->template GetComponentsInChildren<T>(includeInactive);
}

template <class T> void Component::GetComponentsInChildren(bool includeInactive, ManagedList<T>* results)
{
    GameObjectOrRaise()->template GetComponentsInChildren<T>(includeInactive, results);
}

template <class T> ManagedArray<T>* Component::GetComponentsInParent(bool includeInactive)
{
    return GameObjectOrRaise()->template GetComponentsInParent<T>(includeInactive);
}

template <class T> T* GameObject::GetComponentInChildren(bool includeInactive)
{
    return zembla::Ref<T>::FromObject(GetComponentInChildren(TypeOf<T>(), includeInactive)).Get();
}

template <class T> T* GameObject::GetComponentInParent()
{
    return zembla::Ref<T>::FromObject(GetComponentInParent(TypeOf<T>())).Get();
}

namespace detail
{
// The runtime's cast of a search result to an array of T.
template <class T> ManagedArray<T>* CastToArrayOf(zembla::Object* result)
{
    if (result == nullptr)
        return nullptr;
    zembla::Class* expected = zembla::ArrayClassOf(zembla::ClassOf<T>(), 1);
    zembla::Class* actual = result->GetManagedClass();
    if (actual != expected && !zembla::ClassIsSubclassOf(actual, expected, true))
        zembla::RaiseInvalidCastException();
    // Arrays of references share one layout whatever their element class.
    return reinterpret_cast<ManagedArray<T>*>(result);
}
} // namespace detail

template <class T> ManagedArray<T>* GameObject::GetComponents()
{
    return detail::CastToArrayOf<T>(GetComponentsInternal(TypeOf<T>(), true, false, true, false, nullptr));
}

template <class T> void GameObject::GetComponents(ManagedList<T>* results)
{
    GetComponentsInternal(TypeOf<T>(), false, false, true, false, results);
}

template <class T> ManagedArray<T>* GameObject::GetComponentsInChildren(bool includeInactive)
{
    return detail::CastToArrayOf<T>(
        GetComponentsInternal(TypeOf<T>(), true, true, includeInactive, false, nullptr));
}

template <class T> void GameObject::GetComponentsInChildren(bool includeInactive, ManagedList<T>* results)
{
    GetComponentsInternal(TypeOf<T>(), true, true, includeInactive, false, results);
}

template <class T> ManagedArray<T>* GameObject::GetComponentsInParent(bool includeInactive)
{
    return detail::CastToArrayOf<T>(
        GetComponentsInternal(TypeOf<T>(), true, true, includeInactive, true, nullptr));
}

template <class T> void GameObject::GetComponentsInParent(bool includeInactive, ManagedList<T>* results)
{
    GetComponentsInternal(TypeOf<T>(), true, true, includeInactive, true, results);
}

template <class T> T* GameObject::AddComponent()
{
    Component* added = AddComponent(TypeOf<T>());
    if (added == nullptr || !zembla::ClassIsSubclassOf(added->GetManagedClass(), zembla::ClassOf<T>(), true))
        return nullptr;
    return static_cast<T*>(added);
}
} // namespace OrvexEngine
