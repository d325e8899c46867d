/*
 * Fixes the C++ function type of each native callback behind Behaviour, MonoBehaviour and
 * ScriptableObject, so that both ends of a call are compiled against one declaration. A changed
 * parameter here has to be followed on both sides.
 */
#pragma once

// The native callbacks behind the members of Behaviour and MonoBehaviour,
// shared by the managed slots and the native registrar.

#include "Runtime/Mono/Scripting/NativeBinding.h"
#include "managed/OrvexEngine/Component.h"
#include "managed/OrvexEngine/YieldInstructions.h"

namespace OrvexEngine
{
// Booleans travel as int32_t in both directions, and the object the call is made on is the first
// parameter.
ORVEX_NATIVE_BINDING(Behaviour_get_enabled, int32_t (*)(Behaviour*));
ORVEX_NATIVE_BINDING(Behaviour_set_enabled, void (*)(Behaviour*, int32_t));
ORVEX_NATIVE_BINDING(Behaviour_get_isActiveAndEnabled, int32_t (*)(Behaviour*));
// Method names are passed as managed strings by raw pointer, and the floats are plain values.
ORVEX_NATIVE_BINDING(MonoBehaviour_Invoke, void (*)(MonoBehaviour*, zembla::String*, float));
ORVEX_NATIVE_BINDING(MonoBehaviour_InvokeRepeating, void (*)(MonoBehaviour*, zembla::String*, float, float));
ORVEX_NATIVE_BINDING(MonoBehaviour_CancelInvoke, void (*)(MonoBehaviour*, zembla::String*));
ORVEX_NATIVE_BINDING(MonoBehaviour_IsInvoking, int32_t (*)(MonoBehaviour*, zembla::String*));
// The forms for all pending invokes are bindings of their own without a name, not the named ones
// called with null.
ORVEX_NATIVE_BINDING(MonoBehaviour_Internal_CancelInvokeAll, void (*)(MonoBehaviour*));
ORVEX_NATIVE_BINDING(MonoBehaviour_Internal_IsInvokingAll, int32_t (*)(MonoBehaviour*));
// The routine is typed as a plain Object; the returned Coroutine is the handle that
// MonoBehaviour_StopCoroutine_Auto takes.
ORVEX_NATIVE_BINDING(MonoBehaviour_StartCoroutine_Auto, Coroutine* (*)(MonoBehaviour*, zembla::Object*));
ORVEX_NATIVE_BINDING(MonoBehaviour_Internal_StartCoroutineWithoutHandle,
                     void (*)(MonoBehaviour*, zembla::Object*));
ORVEX_NATIVE_BINDING(MonoBehaviour_StartCoroutine,
                     Coroutine* (*)(MonoBehaviour*, zembla::String*, zembla::Object*));
ORVEX_NATIVE_BINDING(MonoBehaviour_StopCoroutine, void (*)(MonoBehaviour*, zembla::String*));
// Coroutines can be stopped by method name, by routine object or by handle, each through its own
// binding.
ORVEX_NATIVE_BINDING(MonoBehaviour_StopCoroutineViaEnumerator_Auto,
                     void (*)(MonoBehaviour*, zembla::Object*));
ORVEX_NATIVE_BINDING(MonoBehaviour_StopCoroutine_Auto, void (*)(MonoBehaviour*, Coroutine*));
ORVEX_NATIVE_BINDING(MonoBehaviour_StopAllCoroutines, void (*)(MonoBehaviour*));
ORVEX_NATIVE_BINDING(MonoBehaviour_get_useGUILayout, int32_t (*)(MonoBehaviour*));
ORVEX_NATIVE_BINDING(MonoBehaviour_set_useGUILayout, void (*)(MonoBehaviour*, int32_t));
// Takes an object that already exists and returns nothing, while the two CreateInstance bindings
// return the object.
ORVEX_NATIVE_BINDING(ScriptableObject_Internal_CreateScriptableObject, void (*)(ScriptableObject*));
ORVEX_NATIVE_BINDING(ScriptableObject_CreateInstance, ScriptableObject* (*)(zembla::String*));
ORVEX_NATIVE_BINDING(ScriptableObject_CreateInstanceFromType, ScriptableObject* (*)(zembla::Object*));
} // namespace OrvexEngine
