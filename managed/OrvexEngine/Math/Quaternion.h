/*
 * Declares a plain 16-byte rotation value and the operators that forward to its static members.
 * Values are passed by copy, while the wrappers take references because a binding works on
 * addresses. Construction does not normalise, so the rotation of a point and the != test depend on
 * the caller supplying unit quaternions.
 */
#pragma once

// Quaternion: the scripting API's rotation, (x, y, z) the vector part and w
// the scalar part, twin of the core's Quaternionf. Products and the rotation
// of a point run here; look rotation, interpolation, inversion and the Euler
// conversions are bindings into the core.

#include "managed/OrvexEngine/Math/Vector.h"

namespace OrvexEngine
{
struct Quaternion
{
    ZEMBLA_VALUE_TYPE(Quaternion)

    float x;
    float y;
    float z;
    float w;

    // Leaves all four floats unset when default-initialised, which keeps the type trivially
    // copyable and free to create; use get_identity for a neutral rotation.
    Quaternion() = default;
    Quaternion(float inX, float inY, float inZ, float inW) : x(inX), y(inY), z(inZ), w(inW) {}

    static Quaternion get_identity() { return Quaternion(0.0f, 0.0f, 0.0f, 1.0f); }
    // For unit quaternions this is the cosine of half the angle between the two rotations.
    static float Dot(Quaternion a, Quaternion b) { return ((a.x * b.x + a.y * b.y) + a.z * b.z) + a.w * b.w; }
    static Quaternion LookRotation(Vector3 forward);
    static Quaternion LookRotation(Vector3 forward, Vector3 upwards);
    static Quaternion Slerp(Quaternion a, Quaternion b, float t);
    static Quaternion Lerp(Quaternion a, Quaternion b, float t);
    static Quaternion Inverse(Quaternion rotation);
    Ref<String> ToString() const;
    Vector3 get_eulerAngles() const;
    static Quaternion Euler(float x, float y, float z);
    static Quaternion Euler(Vector3 euler);
    static Vector3 Internal_ToEulerRad(Quaternion rotation);
    static Quaternion Internal_FromEulerRad(Vector3 euler);
    int32_t GetHashCode() const;
    bool Equals(Ref<zembla::Object> other) const;
    static Quaternion op_Multiply(Quaternion lhs, Quaternion rhs);
    static Vector3 op_Multiply(Quaternion rotation, Vector3 point);
    // Rotations less than about 0.16 degrees apart count as the same: the half angle whose cosine
    // is 0.999999 is about 0.081 degrees. The sign matters, so q and -q, which rotate points
    // identically, have a dot product of -1 and count as different.
    static bool op_Inequality(Quaternion lhs, Quaternion rhs) { return Dot(lhs, rhs) <= 0.999999f; }

    // Binding wrappers.
    static void INTERNAL_CALL_LookRotation(Vector3& forward, Vector3& upwards, Quaternion& result);
    // References are not const because the binding receives plain addresses; pass copies, as the
    // public functions do.
    static void INTERNAL_CALL_Slerp(Quaternion& a, Quaternion& b, float t, Quaternion& result);
    static void INTERNAL_CALL_Lerp(Quaternion& a, Quaternion& b, float t, Quaternion& result);
    static void INTERNAL_CALL_Inverse(Quaternion& rotation, Quaternion& result);
    static void INTERNAL_CALL_Internal_ToEulerRad(Quaternion& rotation, Vector3& result);
    static void INTERNAL_CALL_Internal_FromEulerRad(Vector3& euler, Quaternion& result);
};

inline Quaternion operator*(Quaternion lhs, Quaternion rhs)
{
    return Quaternion::op_Multiply(lhs, rhs);
}
inline Vector3 operator*(Quaternion rotation, Vector3 point)
{
    return Quaternion::op_Multiply(rotation, point);
}
inline bool operator!=(Quaternion lhs, Quaternion rhs)
{
    return Quaternion::op_Inequality(lhs, rhs);
}

// A binding reads these bytes in place, so adding or moving a field breaks the contract and must
// stop the build.
static_assert(kIsBindingValue<Quaternion> && sizeof(Quaternion) == 16 && offsetof(Quaternion, w) == 12);
} // namespace OrvexEngine
