// Native side of the Object, Component and GameObject bindings of the
// scripting API: cloning, finding and destroying engine objects, names and
// hide flags, the way from a component to its game object and transform,
// component search and messages. Every callback on its own object unwraps it
// first (null or destroyed: NullReferenceException, nothing changed).

#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Strings/StringFormat.h"
#include "Runtime/Mono/Behaviours/MonoBehaviour.h"
#include "Runtime/Mono/Scripting/NativeBindingRegistry.h"
#include "Runtime/Mono/Scripting/ScriptingComponentSearch.h"
#include "Runtime/Mono/Scripting/ScriptingManager.h"
#include "Runtime/Mono/Scripting/ScriptingWrappers.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/GameObject.h"
#include "Runtime/Objects/BaseClasses/GameObjectUtility.h"
#include "Runtime/Objects/BaseClasses/InstanceIDMap.h"
#include "Runtime/Objects/BaseClasses/PersistentManagerInterface.h"
#include "Runtime/Objects/BaseClasses/TagManager.h"
#include "Runtime/Objects/Cloning/CloneObject.h"
#include "Runtime/Objects/Primitives/PrimitiveFactory.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "managed/OrvexEngine/Component.h"
#include "managed/OrvexEngine/EngineObjectBindingSignatures.h"
#include "managed/OrvexEngine/GameObjectActivity.h"
#include "managed/OrvexEngine/Math/NativeTwins.h"

namespace OrvexEngine
{
namespace
{
// Handles cross as plain pointers: this unit reads them only through the
// bridge, so it needs nothing of the managed classes but their names.
template <class H> ScriptingObjectPtr Handle(H* object)
{
    return reinterpret_cast<ScriptingObjectPtr>(object);
}

template <class T, class H> T* Self(H* handle)
{
    return ScriptingSelfUnwrap<T>(Handle(handle));
}

template <class H>::Object* CachedPtr(H* handle)
{
    return ScriptingObjectGetCachedPtr(Handle(handle));
}

// The managed result of a binding typed as the handle class it returns.
template <class T> T* As(ScriptingObjectPtr object)
{
    return reinterpret_cast<T*>(object);
}

template <class T> T* WrapperAs(::Object* native)
{
    return As<T>(ScriptingWrapperFor(native));
}

::GameObject& OwnerOrRaise(::Component& component)
{
    ::GameObject* gameObject = component.GetGameObjectPtr();
    if (gameObject == nullptr)
        RaiseOrvexException("The component is not attached to any game object!");
    return *gameObject;
}

// The options of the message-sending members: RequireReceiver (0) makes a
// message that no script received an error; DontRequireReceiver (1) drops it.
// A message nobody received ran no script, so the game object still exists.
void ReportMissingReceiver(bool received, int32_t options, ::GameObject& gameObject,
                           const EngineString& method)
{
    if (received || options != static_cast<int32_t>(SendMessageOptions::RequireReceiver))
        return;
    ErrorStringObject(FormatString("SendMessage: object %s does not have receiver for function %s!",
                                   gameObject.GetName(), method.c_str())
                          .c_str(),
                      gameObject.GetInstanceID());
}

int32_t TagNameToIDOrThrow(String* name)
{
    if (name == nullptr)
        RaiseOrvexException("Tag name must not be null.");
    const EngineString text = ScriptingStringToCpp(name);
    TagManager* tags = GetTagManagerPtr();
    const int32_t tag = tags != nullptr ? tags->StringToTag(text.c_str()) : -1;
    if (tag == -1)
        RaiseOrvexException("Tag: %s is not defined.", text.c_str());
    return tag;
}

// ---- Object ----

Object* Object_CUSTOM_Internal_CloneSingle(Object* original)
{
    return WrapperAs<Object>(CloneObject(*Self<::Object>(original)));
}

Object* Object_CUSTOM_INTERNAL_CALL_Internal_InstantiateSingle(Object* original, Vector3* position,
                                                               Quaternion* rotation)
{
    ::Object& source = *Self<::Object>(original);
    return WrapperAs<Object>(InstantiateObject(source, ToNative(*position), ToNative(*rotation)));
}

void Object_CUSTOM_Destroy(Object* object, float delay)
{
    DestroyObjectDelayedChecked(object != nullptr ? ScriptingObjectGetInstanceID(Handle(object)) : 0, delay);
}

void Object_CUSTOM_DestroyImmediate(Object* object, int32_t allowDestroyingAssets)
{
    ::Object* native = CachedPtr(object);
    DestroyObjectImmediateUnchecked(native, allowDestroyingAssets != 0);
}

ArrayBase* Object_CUSTOM_FindObjectsOfType(SystemType* type)
{
    return FindObjectsOfTypeWithMode(Handle(type), 1);
}

ArrayBase* Object_CUSTOM_FindObjectsOfTypeIncludingAssets(SystemType* type)
{
    return FindObjectsOfTypeWithMode(Handle(type), 0);
}

String* Object_Get_Custom_PropName(Object* self)
{
    return ScriptingStringNew(Self<::Object>(self)->GetName());
}

void Object_Set_Custom_PropName(Object* self, String* name)
{
    ::Object* native = Self<::Object>(self);
    native->SetName(ScriptingStringToCpp(name).c_str());
}

int32_t Object_Get_Custom_PropHideFlags(Object* self)
{
    return Self<::Object>(self)->GetHideFlags();
}

void Object_Set_Custom_PropHideFlags(Object* self, int32_t flags)
{
    Self<::Object>(self)->SetHideFlags(flags);
}

String* Object_CUSTOM_ToString(Object* self)
{
    ::Object* native = CachedPtr(self);
    const EngineString text = ObjectToString(native);
    return ScriptingStringNewWithLength(text.c_str(), text.size());
}

bool Object_CUSTOM_DoesObjectWithInstanceIDExist(int32_t instanceID)
{
    if (instanceID == 0)
        return false;
    LockInstanceIDMap();
    InstanceIDMap* map = GetInstanceIDMap();
    const bool live = map != nullptr && map->Find(instanceID) != nullptr;
    UnlockInstanceIDMap();
    if (live)
        return true;
    IPersistentManager* persistent = GetPersistentManagerInterface();
    return persistent != nullptr && persistent->IsObjectAvailable(instanceID);
}

// ---- Component ----

Transform* Component_Get_Custom_PropTransform(Component* self)
{
    ::GameObject& gameObject = OwnerOrRaise(*Self<::Component>(self));
    return WrapperAs<Transform>(gameObject.GetTransformPtr());
}

GameObject* Component_Get_Custom_PropGameObject(Component* self)
{
    return WrapperAs<GameObject>(Self<::Component>(self)->GetGameObjectPtr());
}

// As get_gameObject, then get_activeInHierarchy on what it gave.
int32_t Component_CUSTOM_INTERNAL_CALL_IsGameObjectActiveInHierarchy(Component* self)
{
    ::GameObject* gameObject = Self<::Component>(self)->GetGameObjectPtr();
    if (gameObject == nullptr)
        RaiseNullReferenceException();
    return gameObject->IsActiveInHierarchy() ? 1 : 0;
}

// Writes the result into the word before `slot`, and clears it before raising.
Component* FastPath(::GameObject* gameObject, SystemType* type, void* slot)
{
    auto* result = reinterpret_cast<ScriptingObjectPtr*>(slot) - 1;
    ScriptingObjectPtr found = ScriptingGetComponentFastPath(*gameObject, Handle(type));
    *result = found;
    return As<Component>(found);
}

// The same for a managed class, as the generic forms give it.
Component* FastPathForClass(::GameObject* gameObject, zembla::Class* klass, void* slot)
{
    auto* result = reinterpret_cast<ScriptingObjectPtr*>(slot) - 1;
    ScriptingObjectPtr found = ScriptingGetComponentFastPathForClass(*gameObject, klass);
    *result = found;
    return As<Component>(found);
}

// The native object of a fast path's target; clears the result and raises when it is gone.
template <class H>::Object& FastPathTarget(H* self, void* slot)
{
    ::Object* native = CachedPtr(self);
    if (native == nullptr)
    {
        *(reinterpret_cast<ScriptingObjectPtr*>(slot) - 1) = nullptr;
        RaiseNullReferenceException();
    }
    return *native;
}

Component* Component_CUSTOM_GetComponentFastPath(Component* self, SystemType* type, void* slot)
{
    ::Component& component = static_cast<::Component&>(FastPathTarget(self, slot));
    return FastPath(&OwnerOrRaise(component), type, slot);
}

Component* Component_CUSTOM_GetComponentFastPathForClass(Component* self, zembla::Class* klass, void* slot)
{
    ::Component& component = static_cast<::Component&>(FastPathTarget(self, slot));
    return FastPathForClass(&OwnerOrRaise(component), klass, slot);
}

Component* Component_CUSTOM_GetComponent(Component* self, String* name)
{
    ::GameObject& gameObject = OwnerOrRaise(*Self<::Component>(self));
    return As<Component>(GetComponentByName(gameObject, ScriptingStringToCpp(name).c_str()));
}

void Component_CUSTOM_GetComponentsForListInternal(Component* self, SystemType* type, zembla::Object* list)
{
    ComponentSearchRequest request;
    request.gameObject = &OwnerOrRaise(*Self<::Component>(self));
    request.type = Handle(type);
    request.resultList = Handle(list);
    request.includeInactive = 1;
    ScriptingGetComponentsOfType(request);
}

bool Component_CUSTOM_CompareTag(Component* self, String* tag)
{
    ::GameObject& gameObject = OwnerOrRaise(*Self<::Component>(self));
    return TagNameToIDOrThrow(tag) == gameObject.GetTag();
}

void Component_CUSTOM_SendMessage(Component* self, String* name, zembla::Object* value, int32_t options)
{
    ::GameObject& gameObject = OwnerOrRaise(*Self<::Component>(self));
    const EngineString method = ScriptingStringToCpp(name);
    ReportMissingReceiver(SendMessageToGameObject(gameObject, method, Handle(value)), options, gameObject,
                          method);
}

void Component_CUSTOM_SendMessageUpwards(Component* self, String* name, zembla::Object* value,
                                         int32_t options)
{
    ::GameObject& gameObject = OwnerOrRaise(*Self<::Component>(self));
    const EngineString method = ScriptingStringToCpp(name);
    ReportMissingReceiver(SendMessageUpwardsFromGameObject(gameObject, method, Handle(value)), options,
                          gameObject, method);
}

void Component_CUSTOM_BroadcastMessage(Component* self, String* name, zembla::Object* value, int32_t options)
{
    ::GameObject& gameObject = OwnerOrRaise(*Self<::Component>(self));
    const EngineString method = ScriptingStringToCpp(name);
    ReportMissingReceiver(BroadcastMessageToHierarchy(gameObject, method, Handle(value)), options, gameObject,
                          method);
}

// ---- GameObject ----

GameObject* GameObject_CUSTOM_CreatePrimitive(int32_t kind)
{
    return WrapperAs<GameObject>(CreatePrimitive(kind));
}

Component* GameObject_CUSTOM_GetComponent(GameObject* self, SystemType* type)
{
    ComponentSearchRequest request;
    request.gameObject = Self<::GameObject>(self);
    request.type = Handle(type);
    request.single = 1;
    request.includeInactive = 1;
    request.generic = 1;
    return As<Component>(ScriptingGetComponentsOfType(request));
}

Component* GameObject_CUSTOM_GetComponentFastPath(GameObject* self, SystemType* type, void* slot)
{
    return FastPath(&static_cast<::GameObject&>(FastPathTarget(self, slot)), type, slot);
}

Component* GameObject_CUSTOM_GetComponentFastPathForClass(GameObject* self, zembla::Class* klass, void* slot)
{
    return FastPathForClass(&static_cast<::GameObject&>(FastPathTarget(self, slot)), klass, slot);
}

Component* GameObject_CUSTOM_GetComponentByName(GameObject* self, String* name)
{
    return As<Component>(GetComponentByName(*Self<::GameObject>(self), ScriptingStringToCpp(name).c_str()));
}

Component* GameObject_CUSTOM_GetComponentInChildren(GameObject* self, SystemType* type,
                                                    int32_t includeInactive)
{
    ComponentSearchRequest request;
    request.gameObject = Self<::GameObject>(self);
    request.type = Handle(type);
    request.single = 1;
    request.recursive = 1;
    request.includeInactive = includeInactive != 0 ? 1 : 0;
    request.generic = 1;
    return As<Component>(ScriptingGetComponentsOfType(request));
}

Component* GameObject_CUSTOM_GetComponentInParent(GameObject* self, SystemType* type)
{
    ComponentSearchRequest request;
    request.gameObject = Self<::GameObject>(self);
    request.type = Handle(type);
    request.single = 1;
    request.recursive = 1;
    request.direction = kComponentSearchUpwards;
    request.generic = 1;
    return As<Component>(ScriptingGetComponentsOfType(request));
}

zembla::Object* GameObject_CUSTOM_GetComponentsInternal(GameObject* self, SystemType* type, int32_t generic,
                                                        int32_t recursive, int32_t includeInactive,
                                                        int32_t reverse, zembla::Object* resultList)
{
    ComponentSearchRequest request;
    request.gameObject = Self<::GameObject>(self);
    request.type = Handle(type);
    request.resultList = Handle(resultList);
    request.generic = generic != 0 ? 1 : 0;
    request.recursive = recursive != 0 ? 1 : 0;
    request.includeInactive = includeInactive != 0 ? 1 : 0;
    request.direction = reverse != 0 ? kComponentSearchUpwards : kComponentSearchDownwards;
    return As<zembla::Object>(ScriptingGetComponentsOfType(request));
}

Component* GameObject_CUSTOM_Internal_AddComponentWithType(GameObject* self, SystemType* type)
{
    ::GameObject& gameObject = *Self<::GameObject>(self);
    ScriptingClassPtr klass = ScriptingClassFromSystemType(Handle(type));
    if (klass == nullptr)
        RaiseArgumentException("Type cannot be null.");
    const int32_t classID = GetScriptingManager().ScriptingClassToClassID(klass);
    if (classID != -1)
    {
        EngineString error;
        ::Component* added = AddComponent(gameObject, classID, &error);
        if (added == nullptr && !error.empty())
            ErrorStringObject(error.c_str(), gameObject.GetInstanceID());
        return WrapperAs<Component>(added);
    }
    ScriptingClassPtr behaviourClass =
        GetScriptingManager().ClassIDToScriptingClass(::MonoBehaviour::kClassID);
    if (ScriptingClassIsAbstract(klass) || !ScriptingClassHasParent(klass, behaviourClass))
    {
        ErrorStringObject(
            FormatString("AddComponent asking for invalid type \"%s\"", ScriptingClassGetName(klass)).c_str(),
            gameObject.GetInstanceID());
        return nullptr;
    }
    // Script components go through the same planner as engine ones: rules,
    // required components and the script's own refusals.
    EngineString error;
    ::Component* added = AddComponent(gameObject, ::MonoBehaviour::kClassID, klass, &error);
    if (added == nullptr)
    {
        if (!error.empty())
            ErrorStringObject(error.c_str(), gameObject.GetInstanceID());
        return nullptr;
    }
    return As<Component>(static_cast<::MonoBehaviour*>(added)->GetInstance());
}

Transform* GameObject_Get_Custom_PropTransform(GameObject* self)
{
    return WrapperAs<Transform>(Self<::GameObject>(self)->GetTransformPtr());
}

int32_t GameObject_Get_Custom_PropLayer(GameObject* self)
{
    return static_cast<int32_t>(Self<::GameObject>(self)->GetLayer());
}

void GameObject_Set_Custom_PropLayer(GameObject* self, int32_t layer)
{
    Self<::GameObject>(self)->SetLayer(static_cast<uint32_t>(layer));
}

void GameObject_CUSTOM_SetActive(GameObject* self, int32_t active)
{
    Self<::GameObject>(self)->SetActive(active != 0);
}

bool GameObject_Get_Custom_PropActiveSelf(GameObject* self)
{
    return Self<::GameObject>(self)->IsActive();
}

bool GameObject_Get_Custom_PropActiveInHierarchy(GameObject* self)
{
    return Self<::GameObject>(self)->IsActiveInHierarchy();
}

String* GameObject_Get_Custom_PropTag(GameObject* self)
{
    ::GameObject& gameObject = *Self<::GameObject>(self);
    TagManager* tags = GetTagManagerPtr();
    const EngineString name = tags != nullptr ? tags->TagIDToName(gameObject.GetTag()) : EngineString();
    if (name.empty())
        RaiseOrvexException("GameObject has undefined tag!");
    return ScriptingStringNew(name.c_str());
}

void GameObject_Set_Custom_PropTag(GameObject* self, String* tag)
{
    ::GameObject& gameObject = *Self<::GameObject>(self);
    gameObject.SetTag(static_cast<uint16_t>(TagNameToIDOrThrow(tag)));
}

void GameObject_CUSTOM_SendMessage(GameObject* self, String* name, zembla::Object* value, int32_t options)
{
    ::GameObject& gameObject = *Self<::GameObject>(self);
    const EngineString method = ScriptingStringToCpp(name);
    ReportMissingReceiver(SendMessageToGameObject(gameObject, method, Handle(value)), options, gameObject,
                          method);
}

GameObject* GameObject_CUSTOM_Internal_CreateGameObject(GameObject* self, String* name)
{
    const EngineString text = name != nullptr ? ScriptingStringToCpp(name) : EngineString();
    ::GameObject& gameObject = CreateGameObjectWithName(name != nullptr ? text.c_str() : nullptr);
    ScriptingObjectPtr handle = Handle(self);
    if (handle != nullptr)
    {
        ScriptingObjectSetCachedPtr(handle, &gameObject);
        ScriptingObjectSetInstanceID(handle, gameObject.GetInstanceID());
        gameObject.SetCachedScriptingObject(handle);
    }
    return self;
}

uint64_t GameObject_CUSTOM_GetComponentEntriesEpoch()
{
    return ::GameObject::GetComponentEntriesEpoch();
}

GameObject* GameObject_CUSTOM_Find(String* path)
{
    ::Transform* found = FindGameObjectByPath(ScriptingStringToCpp(path).c_str());
    return found != nullptr ? WrapperAs<GameObject>(found->GetGameObjectPtr()) : nullptr;
}
} // namespace

void RegisterEngineObjectBindings()
{
    RegisterNativeBinding<Object_Internal_CloneSingle>("OrvexEngine.Object::Internal_CloneSingle",
                                                       &Object_CUSTOM_Internal_CloneSingle);
    RegisterNativeBinding<Object_INTERNAL_CALL_Internal_InstantiateSingle>(
        "OrvexEngine.Object::INTERNAL_CALL_Internal_InstantiateSingle",
        &Object_CUSTOM_INTERNAL_CALL_Internal_InstantiateSingle);
    RegisterNativeBinding<Object_Destroy>("OrvexEngine.Object::Destroy", &Object_CUSTOM_Destroy);
    RegisterNativeBinding<Object_Destroy>("OrvexEngine.Object::DestroyObject", &Object_CUSTOM_Destroy);
    RegisterNativeBinding<Object_DestroyImmediate>("OrvexEngine.Object::DestroyImmediate",
                                                   &Object_CUSTOM_DestroyImmediate);
    RegisterNativeBinding<Object_FindObjectsOfType>("OrvexEngine.Object::FindObjectsOfType",
                                                    &Object_CUSTOM_FindObjectsOfType);
    RegisterNativeBinding<Object_FindObjectsOfType>("OrvexEngine.Object::FindSceneObjectsOfType",
                                                    &Object_CUSTOM_FindObjectsOfType);
    RegisterNativeBinding<Object_FindObjectsOfType>("OrvexEngine.Object::FindObjectsOfTypeIncludingAssets",
                                                    &Object_CUSTOM_FindObjectsOfTypeIncludingAssets);
    RegisterNativeBinding<Object_get_name>("OrvexEngine.Object::get_name", &Object_Get_Custom_PropName);
    RegisterNativeBinding<Object_set_name>("OrvexEngine.Object::set_name", &Object_Set_Custom_PropName);
    RegisterNativeBinding<Object_get_hideFlags>("OrvexEngine.Object::get_hideFlags",
                                                &Object_Get_Custom_PropHideFlags);
    RegisterNativeBinding<Object_set_hideFlags>("OrvexEngine.Object::set_hideFlags",
                                                &Object_Set_Custom_PropHideFlags);
    RegisterNativeBinding<Object_ToString>("OrvexEngine.Object::ToString", &Object_CUSTOM_ToString);
    RegisterNativeBinding<Object_DoesObjectWithInstanceIDExist>(
        "OrvexEngine.Object::DoesObjectWithInstanceIDExist", &Object_CUSTOM_DoesObjectWithInstanceIDExist);

    RegisterNativeBinding<Component_get_transform>("OrvexEngine.Component::get_transform",
                                                   &Component_Get_Custom_PropTransform);
    RegisterNativeBinding<Component_get_gameObject>("OrvexEngine.Component::get_gameObject",
                                                    &Component_Get_Custom_PropGameObject);
    RegisterNativeBinding<Component_IsGameObjectActiveInHierarchy>(
        "OrvexEngine.Component::INTERNAL_CALL_IsGameObjectActiveInHierarchy",
        &Component_CUSTOM_INTERNAL_CALL_IsGameObjectActiveInHierarchy);
    RegisterNativeBinding<Component_GetComponentFastPath>("OrvexEngine.Component::GetComponentFastPath",
                                                          &Component_CUSTOM_GetComponentFastPath);
    RegisterNativeBinding<Component_GetComponentFastPathForClass>(
        "OrvexEngine.Component::GetComponentFastPathForClass",
        &Component_CUSTOM_GetComponentFastPathForClass);
    RegisterNativeBinding<Component_GetComponentByName>("OrvexEngine.Component::GetComponent",
                                                        &Component_CUSTOM_GetComponent);
    RegisterNativeBinding<Component_GetComponentsForListInternal>(
        "OrvexEngine.Component::GetComponentsForListInternal",
        &Component_CUSTOM_GetComponentsForListInternal);
    RegisterNativeBinding<Component_CompareTag>("OrvexEngine.Component::CompareTag",
                                                &Component_CUSTOM_CompareTag);
    RegisterNativeBinding<Component_SendMessage>("OrvexEngine.Component::SendMessage",
                                                 &Component_CUSTOM_SendMessage);
    RegisterNativeBinding<Component_SendMessage>("OrvexEngine.Component::SendMessageUpwards",
                                                 &Component_CUSTOM_SendMessageUpwards);
    RegisterNativeBinding<Component_SendMessage>("OrvexEngine.Component::BroadcastMessage",
                                                 &Component_CUSTOM_BroadcastMessage);

    RegisterNativeBinding<GameObject_CreatePrimitive>("OrvexEngine.GameObject::CreatePrimitive",
                                                      &GameObject_CUSTOM_CreatePrimitive);
    RegisterNativeBinding<GameObject_GetComponent>("OrvexEngine.GameObject::GetComponent",
                                                   &GameObject_CUSTOM_GetComponent);
    RegisterNativeBinding<GameObject_GetComponentFastPath>("OrvexEngine.GameObject::GetComponentFastPath",
                                                           &GameObject_CUSTOM_GetComponentFastPath);
    RegisterNativeBinding<GameObject_GetComponentFastPathForClass>(
        "OrvexEngine.GameObject::GetComponentFastPathForClass",
        &GameObject_CUSTOM_GetComponentFastPathForClass);
    RegisterNativeBinding<GameObject_GetComponentByName>("OrvexEngine.GameObject::GetComponentByName",
                                                         &GameObject_CUSTOM_GetComponentByName);
    RegisterNativeBinding<GameObject_GetComponentInChildren>("OrvexEngine.GameObject::GetComponentInChildren",
                                                             &GameObject_CUSTOM_GetComponentInChildren);
    RegisterNativeBinding<GameObject_GetComponentInParent>("OrvexEngine.GameObject::GetComponentInParent",
                                                           &GameObject_CUSTOM_GetComponentInParent);
    RegisterNativeBinding<GameObject_GetComponentsInternal>("OrvexEngine.GameObject::GetComponentsInternal",
                                                            &GameObject_CUSTOM_GetComponentsInternal);
    RegisterNativeBinding<GameObject_Internal_AddComponentWithType>(
        "OrvexEngine.GameObject::Internal_AddComponentWithType",
        &GameObject_CUSTOM_Internal_AddComponentWithType);
    RegisterNativeBinding<GameObject_get_transform>("OrvexEngine.GameObject::get_transform",
                                                    &GameObject_Get_Custom_PropTransform);
    RegisterNativeBinding<GameObject_get_int>("OrvexEngine.GameObject::get_layer",
                                              &GameObject_Get_Custom_PropLayer);
    RegisterNativeBinding<GameObject_set_int>("OrvexEngine.GameObject::set_layer",
                                              &GameObject_Set_Custom_PropLayer);
    RegisterNativeBinding<GameObject_set_int>("OrvexEngine.GameObject::SetActive",
                                              &GameObject_CUSTOM_SetActive);
    RegisterNativeBinding<GameObject_get_bool>("OrvexEngine.GameObject::get_activeSelf",
                                               &GameObject_Get_Custom_PropActiveSelf);
    RegisterNativeBinding<GameObject_get_bool>("OrvexEngine.GameObject::get_activeInHierarchy",
                                               &GameObject_Get_Custom_PropActiveInHierarchy);
    RegisterNativeBinding<GameObject_get_tag>("OrvexEngine.GameObject::get_tag",
                                              &GameObject_Get_Custom_PropTag);
    RegisterNativeBinding<GameObject_set_tag>("OrvexEngine.GameObject::set_tag",
                                              &GameObject_Set_Custom_PropTag);
    RegisterNativeBinding<GameObject_SendMessage>("OrvexEngine.GameObject::SendMessage",
                                                  &GameObject_CUSTOM_SendMessage);
    RegisterNativeBinding<GameObject_Internal_CreateGameObject>(
        "OrvexEngine.GameObject::Internal_CreateGameObject", &GameObject_CUSTOM_Internal_CreateGameObject);
    RegisterNativeBinding<GameObject_Find>("OrvexEngine.GameObject::Find", &GameObject_CUSTOM_Find);
    RegisterNativeBinding<GameObject_GetComponentEntriesEpoch>(
        "OrvexEngine.GameObject::GetComponentEntriesEpoch", &GameObject_CUSTOM_GetComponentEntriesEpoch);
}

ORVEX_NATIVE_BINDING_UNIT(EngineObjectBindings);
} // namespace OrvexEngine
