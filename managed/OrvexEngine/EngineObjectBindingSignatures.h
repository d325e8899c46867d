#pragma once

// The C++ signatures of the Object, Component, GameObject and Transform
// bindings, shared by the managed members' slots and the native registrar.
// Booleans arrive as 32-bit integers; engine objects as their handles.

#include "Runtime/Mono/Scripting/NativeBinding.h"
#include "managed/OrvexEngine/Math/Matrix4x4.h"
#include "managed/OrvexEngine/Math/Quaternion.h"
#include "managed/OrvexEngine/Math/Vector.h"

namespace OrvexEngine
{
class Object;
class Component;
class GameObject;
class Transform;
using zembla::ArrayBase;
using zembla::String;
using zembla::SystemType;

ORVEX_NATIVE_BINDING(Object_Internal_CloneSingle, Object* (*)(Object*));
ORVEX_NATIVE_BINDING(Object_INTERNAL_CALL_Internal_InstantiateSingle,
                     Object* (*)(Object*, Vector3*, Quaternion*));
ORVEX_NATIVE_BINDING(Object_Destroy, void (*)(Object*, float));
ORVEX_NATIVE_BINDING(Object_DestroyImmediate, void (*)(Object*, int32_t));
ORVEX_NATIVE_BINDING(Object_DontDestroyOnLoad, void (*)(Object*));
ORVEX_NATIVE_BINDING(Object_FindObjectsOfType, ArrayBase* (*)(SystemType*));
ORVEX_NATIVE_BINDING(Object_get_name, String* (*)(Object*));
ORVEX_NATIVE_BINDING(Object_set_name, void (*)(Object*, String*));
ORVEX_NATIVE_BINDING(Object_get_hideFlags, int32_t (*)(Object*));
ORVEX_NATIVE_BINDING(Object_set_hideFlags, void (*)(Object*, int32_t));
ORVEX_NATIVE_BINDING(Object_ToString, String* (*)(Object*));
ORVEX_NATIVE_BINDING(Object_DoesObjectWithInstanceIDExist, bool (*)(int32_t));

ORVEX_NATIVE_BINDING(Component_get_transform, Transform* (*)(Component*));
ORVEX_NATIVE_BINDING(Component_get_gameObject, GameObject* (*)(Component*));
ORVEX_NATIVE_BINDING(Component_GetComponentFastPath, Component* (*)(Component*, SystemType*, void*));
ORVEX_NATIVE_BINDING(Component_GetComponentFastPathForClass,
                     Component* (*)(Component*, zembla::Class*, void*));
ORVEX_NATIVE_BINDING(Component_GetComponentByName, Component* (*)(Component*, String*));
ORVEX_NATIVE_BINDING(Component_GetComponentsForListInternal,
                     void (*)(Component*, SystemType*, zembla::Object*));
ORVEX_NATIVE_BINDING(Component_CompareTag, bool (*)(Component*, String*));
ORVEX_NATIVE_BINDING(Component_SendMessage, void (*)(Component*, String*, zembla::Object*, int32_t));

ORVEX_NATIVE_BINDING(GameObject_CreatePrimitive, GameObject* (*)(int32_t));
ORVEX_NATIVE_BINDING(GameObject_GetComponent, Component* (*)(GameObject*, SystemType*));
ORVEX_NATIVE_BINDING(GameObject_GetComponentFastPath, Component* (*)(GameObject*, SystemType*, void*));
ORVEX_NATIVE_BINDING(GameObject_GetComponentFastPathForClass,
                     Component* (*)(GameObject*, zembla::Class*, void*));
ORVEX_NATIVE_BINDING(GameObject_GetComponentByName, Component* (*)(GameObject*, String*));
ORVEX_NATIVE_BINDING(GameObject_GetComponentInChildren, Component* (*)(GameObject*, SystemType*, int32_t));
ORVEX_NATIVE_BINDING(GameObject_GetComponentInParent, Component* (*)(GameObject*, SystemType*));
ORVEX_NATIVE_BINDING(GameObject_GetComponentsInternal,
                     zembla::Object* (*)(GameObject*, SystemType*, int32_t, int32_t, int32_t, int32_t,
                                         zembla::Object*));
ORVEX_NATIVE_BINDING(GameObject_Internal_AddComponentWithType, Component* (*)(GameObject*, SystemType*));
ORVEX_NATIVE_BINDING(GameObject_get_transform, Transform* (*)(GameObject*));
ORVEX_NATIVE_BINDING(GameObject_get_int, int32_t (*)(GameObject*));
ORVEX_NATIVE_BINDING(GameObject_set_int, void (*)(GameObject*, int32_t));
ORVEX_NATIVE_BINDING(GameObject_get_bool, bool (*)(GameObject*));
ORVEX_NATIVE_BINDING(GameObject_get_tag, String* (*)(GameObject*));
ORVEX_NATIVE_BINDING(GameObject_set_tag, void (*)(GameObject*, String*));
ORVEX_NATIVE_BINDING(GameObject_SendMessage, void (*)(GameObject*, String*, zembla::Object*, int32_t));
ORVEX_NATIVE_BINDING(GameObject_Internal_CreateGameObject, GameObject* (*)(GameObject*, String*));
ORVEX_NATIVE_BINDING(GameObject_Find, GameObject* (*)(String*));
ORVEX_NATIVE_BINDING(GameObject_GetComponentEntriesEpoch, uint64_t (*)());

ORVEX_NATIVE_BINDING(Transform_Vector3Property, void (*)(Transform*, Vector3*));
ORVEX_NATIVE_BINDING(Transform_QuaternionProperty, void (*)(Transform*, Quaternion*));
ORVEX_NATIVE_BINDING(Transform_MatrixProperty, void (*)(Transform*, Matrix4x4*));
ORVEX_NATIVE_BINDING(Transform_get_parentInternal, Transform* (*)(Transform*));
ORVEX_NATIVE_BINDING(Transform_set_parentInternal, void (*)(Transform*, Transform*));
ORVEX_NATIVE_BINDING(Transform_SetParent, void (*)(Transform*, Transform*, int32_t));
ORVEX_NATIVE_BINDING(Transform_VectorCall, void (*)(Transform*, Vector3*, Vector3*));
ORVEX_NATIVE_BINDING(Transform_get_childCount, int32_t (*)(Transform*));
ORVEX_NATIVE_BINDING(Transform_SetAsFirstSibling, void (*)(Transform*));
ORVEX_NATIVE_BINDING(Transform_IsChildOf, bool (*)(Transform*, Transform*));
ORVEX_NATIVE_BINDING(Transform_get_hasChanged, bool (*)(Transform*));
ORVEX_NATIVE_BINDING(Transform_set_hasChanged, void (*)(Transform*, int32_t));
ORVEX_NATIVE_BINDING(Transform_GetChild, Transform* (*)(Transform*, int32_t));
} // namespace OrvexEngine
