/*
 * Implements rotation in two layers. The public functions take their arguments by value and pass
 * those copies, with a local result, to an INTERNAL_CALL wrapper, which forwards the addresses
 * through its own binding slot. Products, hashing and exact comparison are computed directly here.
 * The Euler functions convert units at the edge: callers see degrees, while the bindings work in
 * radians.
 */
#include "managed/OrvexEngine/Math/Quaternion.h"

#include "managed/OrvexEngine/Math/MathBindingSignatures.h"
#include "managed/OrvexEngine/EngineApiString.h"

namespace OrvexEngine
{
void Quaternion::INTERNAL_CALL_LookRotation(Vector3& forward, Vector3& upwards, Quaternion& result)
{
    // constinit forces the slot to be initialised at compile time, so this function-local static
    // needs no guard or start-up code. The signature text lists the parameter types in the order
    // the pointers are passed below; change the text, the function type and the call together.
    static constinit zembla::BindingSlot<Quaternion_INTERNAL_CALL_LookRotation::Function> s_Binding{
        "OrvexEngine.Quaternion::INTERNAL_CALL_LookRotation(OrvexEngine.Vector3&,OrvexEngine.Vector3&,OrvexEngine.Quaternion&)"};
    s_Binding(&forward, &upwards, &result);
}

void Quaternion::INTERNAL_CALL_Slerp(Quaternion& a, Quaternion& b, float t, Quaternion& result)
{
    static constinit zembla::BindingSlot<Quaternion_INTERNAL_CALL_Slerp::Function> s_Binding{
        "OrvexEngine.Quaternion::INTERNAL_CALL_Slerp(OrvexEngine.Quaternion&,OrvexEngine.Quaternion&,System.Single,OrvexEngine.Quaternion&)"};
    s_Binding(&a, &b, t, &result);
}

void Quaternion::INTERNAL_CALL_Lerp(Quaternion& a, Quaternion& b, float t, Quaternion& result)
{
    static constinit zembla::BindingSlot<Quaternion_INTERNAL_CALL_Lerp::Function> s_Binding{
        "OrvexEngine.Quaternion::INTERNAL_CALL_Lerp(OrvexEngine.Quaternion&,OrvexEngine.Quaternion&,System.Single,OrvexEngine.Quaternion&)"};
    s_Binding(&a, &b, t, &result);
}

void Quaternion::INTERNAL_CALL_Inverse(Quaternion& rotation, Quaternion& result)
{
    static constinit zembla::BindingSlot<Quaternion_INTERNAL_CALL_Inverse::Function> s_Binding{
        "OrvexEngine.Quaternion::INTERNAL_CALL_Inverse(OrvexEngine.Quaternion&,OrvexEngine.Quaternion&)"};
    s_Binding(&rotation, &result);
}

void Quaternion::INTERNAL_CALL_Internal_ToEulerRad(Quaternion& rotation, Vector3& result)
{
    static constinit zembla::BindingSlot<Quaternion_INTERNAL_CALL_Internal_ToEulerRad::Function> s_Binding{
        "OrvexEngine.Quaternion::INTERNAL_CALL_Internal_ToEulerRad(OrvexEngine.Quaternion&,OrvexEngine.Vector3&)"};
    s_Binding(&rotation, &result);
}

void Quaternion::INTERNAL_CALL_Internal_FromEulerRad(Vector3& euler, Quaternion& result)
{
    static constinit zembla::BindingSlot<Quaternion_INTERNAL_CALL_Internal_FromEulerRad::Function> s_Binding{
        "OrvexEngine.Quaternion::INTERNAL_CALL_Internal_FromEulerRad(OrvexEngine.Vector3&,OrvexEngine.Quaternion&)"};
    s_Binding(&euler, &result);
}

Quaternion Quaternion::LookRotation(Vector3 forward)
{
    // Without an explicit up direction, (0, 1, 0) is used.
    return LookRotation(forward, Vector3::get_up());
}

Quaternion Quaternion::LookRotation(Vector3 forward, Vector3 upwards)
{
    // The default constructor leaves the floats unset, so the result starts from known zeros
    // before the binding fills it in through the reference. All zeros is a placeholder and not a
    // rotation; the identity has w = 1.
    Quaternion result{0.0f, 0.0f, 0.0f, 0.0f};
    INTERNAL_CALL_LookRotation(forward, upwards, result);
    return result;
}

Quaternion Quaternion::Slerp(Quaternion a, Quaternion b, float t)
{
    Quaternion result{0.0f, 0.0f, 0.0f, 0.0f};
    INTERNAL_CALL_Slerp(a, b, t, result);
    return result;
}

Quaternion Quaternion::Lerp(Quaternion a, Quaternion b, float t)
{
    Quaternion result{0.0f, 0.0f, 0.0f, 0.0f};
    INTERNAL_CALL_Lerp(a, b, t, result);
    return result;
}

Quaternion Quaternion::Inverse(Quaternion rotation)
{
    Quaternion result{0.0f, 0.0f, 0.0f, 0.0f};
    INTERNAL_CALL_Inverse(rotation, result);
    return result;
}

Vector3 Quaternion::Internal_ToEulerRad(Quaternion rotation)
{
    Vector3 result{0.0f, 0.0f, 0.0f};
    INTERNAL_CALL_Internal_ToEulerRad(rotation, result);
    return result;
}

Quaternion Quaternion::Internal_FromEulerRad(Vector3 euler)
{
    Quaternion result{0.0f, 0.0f, 0.0f, 0.0f};
    INTERNAL_CALL_Internal_FromEulerRad(euler, result);
    return result;
}

Ref<String> Quaternion::ToString() const
{
    return EngineApiString::Format(kFourComponentFormat, BoxArguments(x, y, z, w));
}

Vector3 Quaternion::get_eulerAngles() const
{
    // The binding answers in radians, so a component of 1.5707964 comes back as about 90.
    return Internal_ToEulerRad(*this) * kRadiansToDegrees;
}

Quaternion Quaternion::Euler(float x, float y, float z)
{
    // Degrees in, radians to the binding: Euler(0, 90, 0) passes (0, 1.5707963, 0).
    return Internal_FromEulerRad(Vector3(x, y, z) * kDegreesToRadians);
}

Quaternion Quaternion::Euler(Vector3 euler)
{
    return Internal_FromEulerRad(euler * kDegreesToRadians);
}

int32_t Quaternion::GetHashCode() const
{
    // The shifts make the hash depend on which component holds a value. The identity has bits only
    // in w, 0x3F800000, and hashes to 0x1FC00000 after the shift by one.
    return FloatHash(x) ^ HashShiftLeft(FloatHash(y), 2) ^ HashShiftRight(FloatHash(z), 2) ^
           HashShiftRight(FloatHash(w), 1);
}

bool Quaternion::Equals(Ref<zembla::Object> other) const
{
    // Null or a box of another type yields null here and so compares unequal. The comparison has
    // no tolerance, unlike op_Inequality, which works on the dot product.
    const Quaternion* q = UnboxExactly<Quaternion>(other);
    return q != nullptr && FloatEquals(x, q->x) && FloatEquals(y, q->y) && FloatEquals(z, q->z) &&
           FloatEquals(w, q->w);
}

Quaternion Quaternion::op_Multiply(Quaternion lhs, Quaternion rhs)
{
    // The product applies rhs first and then lhs, so swapping the operands generally gives another
    // rotation. A quarter turn about z, (0, 0, 0.7071, 0.7071), times itself gives about (0, 0, 1,
    // 0), a half turn. Nothing is renormalised: the length of the product is the product of the
    // lengths, so rounding drift builds up over long chains.
    return Quaternion(((lhs.w * rhs.x + lhs.x * rhs.w) + lhs.y * rhs.z) - lhs.z * rhs.y,
                      ((lhs.w * rhs.y + lhs.y * rhs.w) + lhs.z * rhs.x) - lhs.x * rhs.z,
                      ((lhs.w * rhs.z + lhs.z * rhs.w) + lhs.x * rhs.y) - lhs.y * rhs.x,
                      ((lhs.w * rhs.w - lhs.x * rhs.x) - lhs.y * rhs.y) - lhs.z * rhs.z);
}

Vector3 Quaternion::op_Multiply(Quaternion rotation, Vector3 point)
{
    // Expands the rotation into the terms of a 3x3 matrix. The doubling is folded in here, so xx
    // below stands for 2*x*x and wz for 2*w*z.
    const float x2 = rotation.x + rotation.x;
    const float y2 = rotation.y + rotation.y;
    const float z2 = rotation.z + rotation.z;
    const float xx = rotation.x * x2;
    const float yy = rotation.y * y2;
    const float zz = rotation.z * z2;
    const float xy = rotation.x * y2;
    const float xz = rotation.x * z2;
    const float yz = rotation.y * z2;
    const float wx = rotation.w * x2;
    const float wy = rotation.w * y2;
    const float wz = rotation.w * z2;
    Vector3 result;
    // This form holds for unit quaternions, as no length is divided out. For the quarter turn
    // about z, zz and wz are both about 1, so the point (1, 0, 0) goes to about (0, 1, 0). A
    // quaternion of all zeros leaves the point unchanged.
    result.x = ((1.0f - (yy + zz)) * point.x + (xy - wz) * point.y) + (xz + wy) * point.z;
    result.y = ((xy + wz) * point.x + (1.0f - (xx + zz)) * point.y) + (yz - wx) * point.z;
    result.z = ((xz - wy) * point.x + (yz + wx) * point.y) + (1.0f - (xx + yy)) * point.z;
    return result;
}

void ZemblaDescribe(zembla::ClassBuilder<Quaternion>& c)
{
    c.Name("OrvexEngine", "Quaternion")
        .Image("OrvexEngine")
        .Flags(zembla::kTypeAttrPublic | zembla::kTypeAttrSerializable);
    // The fields are described in storage order, the same x, y, z, w order that the header's
    // layout checks rely on.
    ZEMBLA_FIELD(c, Quaternion, x, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, Quaternion, y, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, Quaternion, z, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, Quaternion, w, zembla::kFieldAttrPublic);
}
ZEMBLA_REGISTER(Quaternion);
} // namespace OrvexEngine
