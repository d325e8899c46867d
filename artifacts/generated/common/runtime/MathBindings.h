#pragma once

// Native side of the maths bindings of the scripting API: Vector3,
// Quaternion, Matrix4x4 and Mathf. Values cross by address and are read as
// the core's maths types.

#include "managed/OrvexEngine/Math/Matrix4x4.h"

namespace OrvexEngine
{
void Vector3_INTERNAL_CALL_Slerp(Vector3* a, Vector3* b, float t, Vector3* result);
void Quaternion_INTERNAL_CALL_LookRotation(Vector3* forward, Vector3* upwards, Quaternion* result);
void Quaternion_INTERNAL_CALL_Slerp(Quaternion* a, Quaternion* b, float t, Quaternion* result);
void Quaternion_INTERNAL_CALL_Lerp(Quaternion* a, Quaternion* b, float t, Quaternion* result);
void Quaternion_INTERNAL_CALL_Inverse(Quaternion* rotation, Quaternion* result);
void Quaternion_INTERNAL_CALL_Internal_ToEulerRad(Quaternion* rotation, Vector3* result);
void Quaternion_INTERNAL_CALL_Internal_FromEulerRad(Vector3* euler, Quaternion* result);
void Matrix4x4_INTERNAL_CALL_Inverse(Matrix4x4* m, Matrix4x4* result);
void Matrix4x4_INTERNAL_CALL_TRS(Vector3* pos, Quaternion* q, Vector3* s, Matrix4x4* result);
int32_t Mathf_NextPowerOfTwo(int32_t value);
} // namespace OrvexEngine
