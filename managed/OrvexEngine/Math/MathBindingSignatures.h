/*
 * Ties each binding name to one C++ function type, from which Mathf.cpp and Matrix4x4.cpp take the
 * type of their binding slots. A signature changed here therefore changes the slot type as well,
 * and a call that no longer fits fails to compile.
 */
#pragma once

// The C++ signatures of the maths and curve bindings, shared by the managed
// members' slots and the native registrars so that the two cannot differ.

#include "Runtime/Mono/Scripting/NativeBinding.h"
#include "managed/OrvexEngine/Math/AnimationCurve.h"
#include "managed/OrvexEngine/Math/Matrix4x4.h"

namespace OrvexEngine
{
// Used only through pointers below, so a forward declaration is enough.
class Gradient;

// In the INTERNAL_CALL group structs cross as pointers and the functions return nothing;
// Matrix4x4.cpp passes its result as the last pointer.
ORVEX_NATIVE_BINDING(Vector3_INTERNAL_CALL_Slerp, void (*)(Vector3*, Vector3*, float, Vector3*));
ORVEX_NATIVE_BINDING(Quaternion_INTERNAL_CALL_LookRotation, void (*)(Vector3*, Vector3*, Quaternion*));
ORVEX_NATIVE_BINDING(Quaternion_INTERNAL_CALL_Slerp, void (*)(Quaternion*, Quaternion*, float, Quaternion*));
ORVEX_NATIVE_BINDING(Quaternion_INTERNAL_CALL_Lerp, void (*)(Quaternion*, Quaternion*, float, Quaternion*));
ORVEX_NATIVE_BINDING(Quaternion_INTERNAL_CALL_Inverse, void (*)(Quaternion*, Quaternion*));
ORVEX_NATIVE_BINDING(Quaternion_INTERNAL_CALL_Internal_ToEulerRad, void (*)(Quaternion*, Vector3*));
ORVEX_NATIVE_BINDING(Quaternion_INTERNAL_CALL_Internal_FromEulerRad, void (*)(Vector3*, Quaternion*));
ORVEX_NATIVE_BINDING(Matrix4x4_INTERNAL_CALL_Inverse, void (*)(Matrix4x4*, Matrix4x4*));
ORVEX_NATIVE_BINDING(Matrix4x4_INTERNAL_CALL_TRS, void (*)(Vector3*, Quaternion*, Vector3*, Matrix4x4*));
// Plain integers need no pointer: the argument and the result both go by value.
ORVEX_NATIVE_BINDING(Mathf_NextPowerOfTwo, int32_t (*)(int32_t));

ORVEX_NATIVE_BINDING(AnimationCurve_Init, void (*)(AnimationCurve*, Array<Keyframe>*));
ORVEX_NATIVE_BINDING(AnimationCurve_Cleanup, void (*)(AnimationCurve*));
ORVEX_NATIVE_BINDING(AnimationCurve_Evaluate, float (*)(AnimationCurve*, float));
ORVEX_NATIVE_BINDING(AnimationCurve_get_length, int32_t (*)(AnimationCurve*));
ORVEX_NATIVE_BINDING(AnimationCurve_INTERNAL_CALL_GetKey_Internal,
                     void (*)(AnimationCurve*, int32_t, Keyframe*));
// Returns the key array as a raw pointer, not as a Ref.
ORVEX_NATIVE_BINDING(AnimationCurve_GetKeys, Array<Keyframe>* (*)(AnimationCurve*));
ORVEX_NATIVE_BINDING(Gradient_Init, void (*)(Gradient*));
ORVEX_NATIVE_BINDING(Gradient_Cleanup, void (*)(Gradient*));
} // namespace OrvexEngine
