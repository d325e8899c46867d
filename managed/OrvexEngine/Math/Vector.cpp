/*
 * Holds the vector members that are not inline: checked indexing, interpolation, hashing, exact
 * equality, text and the descriptions given to the script runtime. The three types follow one
 * pattern, with each further component adding a term or a case. The index error helper declared in
 * ValueTypeSupport.h is defined here too, so other users of that helper depend on this code being
 * linked. Spherical interpolation goes through a binding, and the short SmoothDamp form supplies
 * its defaults from the frame time.
 */
#include "managed/OrvexEngine/Math/Vector.h"

#include "managed/OrvexEngine/Math/MathBindingSignatures.h"
#include "Platform/Zembla/ManagedThrow.h"
#include "managed/OrvexEngine/EngineApiString.h"
#include "managed/OrvexEngine/Math/Mathf.h"
#include "managed/OrvexEngine/Time.h"

#include <cmath>
#include <limits>

namespace OrvexEngine
{
void RaiseIndexOutOfRange(const char* message)
{
    // Raise must not return, as this function is declared noreturn and the indexers below have no
    // return statement after their default case.
    zembla::Raise(zembla::New<zembla::IndexOutOfRangeException>(String::FromUtf8(message)));
}

// ---- Vector2 ----------------------------------------------------------------

float Vector2::get_Item(int32_t index) const
{
    // A switch, rather than pointer arithmetic from x, sends negative and too large indices alike
    // to the exception.
    switch (index)
    {
    case 0:
        return x;
    case 1:
        return y;
    default:
        RaiseIndexOutOfRange("Vector2 index out of range (0 to 1)");
    }
}

void Vector2::set_Item(int32_t index, float value)
{
    // A bad index raises before anything is stored, so the vector keeps its old values.
    switch (index)
    {
    case 0:
        x = value;
        break;
    case 1:
        y = value;
        break;
    default:
        RaiseIndexOutOfRange("Vector2 index out of range (0 to 1)");
    }
}

Vector2 Vector2::Lerp(Vector2 a, Vector2 b, float t)
{
    // t goes through Clamp01 before it is used. With a.x = 2, b.x = 10 and t = 0.25 the result is
    // 2 + 8 * 0.25 = 4. At t = 1 rounding can leave the result slightly off b when the two differ
    // greatly in size.
    t = Mathf::Clamp01(t);
    return Vector2(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t);
}

void Vector2::Normalize()
{
    const float m = get_magnitude();
    // The length is read once, before x changes; recomputing it between the divisions would skew
    // y. A NaN length fails this test as well and ends in the zero branch.
    if (m > kNormalizeThreshold)
    {
        x = x / m;
        y = y / m;
    }
    else
    {
        x = 0.0f;
        y = 0.0f;
    }
}

Vector2 Vector2::get_normalized() const
{
    // Works on a copy, so the vector itself is left as it was.
    Vector2 copy = *this;
    copy.Normalize();
    return copy;
}

Ref<String> Vector2::ToString() const
{
    return EngineApiString::Format("({0}, {1})", BoxArguments(x, y));
}

int32_t Vector2::GetHashCode() const
{
    // Shifting y keeps swapped components apart: (1, 0) hashes to 0x3F800000 and (0, 1) to
    // 0xFE000000.
    return FloatHash(x) ^ HashShiftLeft(FloatHash(y), 2);
}

bool Vector2::Equals(Ref<zembla::Object> other) const
{
    // A null or a box of another type, such as a Vector3, gives a null pointer and so false.
    // Unlike op_Equality this allows no tolerance, but it does treat two NaNs as equal.
    const Vector2* v = UnboxExactly<Vector2>(other);
    return v != nullptr && FloatEquals(x, v->x) && FloatEquals(y, v->y);
}

float Vector2::get_magnitude() const
{
    return std::sqrt(x * x + y * y);
}

void ZemblaDescribe(zembla::ClassBuilder<Vector2>& c)
{
    c.Name("OrvexEngine", "Vector2")
        .Image("OrvexEngine")
        .Flags(zembla::kTypeAttrPublic | zembla::kTypeAttrSerializable);
    ZEMBLA_FIELD(c, Vector2, x, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, Vector2, y, zembla::kFieldAttrPublic);
}
ZEMBLA_REGISTER(Vector2);

// ---- Vector3 ----------------------------------------------------------------

Vector3 Vector3::Lerp(Vector3 a, Vector3 b, float t)
{
    t = Mathf::Clamp01(t);
    return Vector3(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t);
}

void Vector3::INTERNAL_CALL_Slerp(Vector3& a, Vector3& b, float t, Vector3& result)
{
    // The slot is constant-initialised, and its signature text must keep the parameter order of
    // the call below.
    static constinit zembla::BindingSlot<Vector3_INTERNAL_CALL_Slerp::Function> s_Binding{
        "OrvexEngine.Vector3::INTERNAL_CALL_Slerp(OrvexEngine.Vector3&,OrvexEngine.Vector3&,System.Single,OrvexEngine.Vector3&)"};
    s_Binding(&a, &b, t, &result);
}

Vector3 Vector3::Slerp(Vector3 a, Vector3 b, float t)
{
    // Zeros give the result a defined value before the binding writes through the reference.
    Vector3 result{0.0f, 0.0f, 0.0f};
    INTERNAL_CALL_Slerp(a, b, t, result);
    return result;
}

Vector3 Vector3::SmoothDamp(Vector3 current, Vector3 target, Vector3& currentVelocity, float smoothTime)
{
    // Infinite speed disables the limit: the largest allowed change is then infinite too, and no
    // finite distance exceeds it. The step length is the current frame's deltaTime, so call this
    // once per frame for each tracked value.
    return SmoothDamp(current, target, currentVelocity, smoothTime, std::numeric_limits<float>::infinity(),
                      Time::get_deltaTime());
}

float Vector3::get_Item(int32_t index) const
{
    switch (index)
    {
    case 0:
        return x;
    case 1:
        return y;
    case 2:
        return z;
    default:
        RaiseIndexOutOfRange("Vector3 index out of range (0 to 2)");
    }
}

void Vector3::set_Item(int32_t index, float value)
{
    switch (index)
    {
    case 0:
        x = value;
        break;
    case 1:
        y = value;
        break;
    case 2:
        z = value;
        break;
    default:
        RaiseIndexOutOfRange("Vector3 index out of range (0 to 2)");
    }
}

int32_t Vector3::GetHashCode() const
{
    // The right shift is arithmetic, so a negative z fills the top bits with ones: -1, 0xBF800000,
    // contributes 0xEFE00000. For (1, 1, 1) the three terms combine to 0xCE600000.
    return FloatHash(x) ^ HashShiftLeft(FloatHash(y), 2) ^ HashShiftRight(FloatHash(z), 2);
}

bool Vector3::Equals(Ref<zembla::Object> other) const
{
    const Vector3* v = UnboxExactly<Vector3>(other);
    return v != nullptr && FloatEquals(x, v->x) && FloatEquals(y, v->y) && FloatEquals(z, v->z);
}

Ref<String> Vector3::ToString() const
{
    // The placeholders must match the number of boxed arguments, one for each component.
    return EngineApiString::Format("({0}, {1}, {2})", BoxArguments(x, y, z));
}

float Vector3::Angle(Vector3 from, Vector3 to)
{
    // Rounding can push the dot product of two unit vectors just past 1, where acos returns NaN,
    // hence the clamp. A vector too short to normalise becomes zero, which makes the dot product 0
    // and the angle 90 degrees.
    const float d = Mathf::Clamp(Dot(Normalize(from), Normalize(to)), -1.0f, 1.0f);
    // From (1, 0, 0) to (1, 1, 0) the dot product is about 0.7071, acos gives 0.7854 and the
    // result is about 45. The angle is unsigned, from 0 to 180.
    return std::acos(d) * kRadiansToDegrees;
}

float Vector3::Distance(Vector3 a, Vector3 b)
{
    const Vector3 d(a.x - b.x, a.y - b.y, a.z - b.z);
    return std::sqrt((d.x * d.x + d.y * d.y) + d.z * d.z);
}

void ZemblaDescribe(zembla::ClassBuilder<Vector3>& c)
{
    c.Name("OrvexEngine", "Vector3")
        .Image("OrvexEngine")
        .Flags(zembla::kTypeAttrPublic | zembla::kTypeAttrSerializable);
    ZEMBLA_FIELD(c, Vector3, x, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, Vector3, y, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, Vector3, z, zembla::kFieldAttrPublic);
}
ZEMBLA_REGISTER(Vector3);

// ---- Vector4 ----------------------------------------------------------------

float Vector4::get_Item(int32_t index) const
{
    // There is no return after the switch; the default case leaves by exception.
    switch (index)
    {
    case 0:
        return x;
    case 1:
        return y;
    case 2:
        return z;
    case 3:
        return w;
    default:
        RaiseIndexOutOfRange("Vector4 index out of range (0 to 3)");
    }
}

void Vector4::set_Item(int32_t index, float value)
{
    switch (index)
    {
    case 0:
        x = value;
        break;
    case 1:
        y = value;
        break;
    case 2:
        z = value;
        break;
    case 3:
        w = value;
        break;
    default:
        RaiseIndexOutOfRange("Vector4 index out of range (0 to 3)");
    }
}

int32_t Vector4::GetHashCode() const
{
    // Same mix as Quaternion::GetHashCode, w being shifted by one where z is shifted by two.
    return FloatHash(x) ^ HashShiftLeft(FloatHash(y), 2) ^ HashShiftRight(FloatHash(z), 2) ^
           HashShiftRight(FloatHash(w), 1);
}

bool Vector4::Equals(Ref<zembla::Object> other) const
{
    // Requires a boxed Vector4 exactly; a boxed Quaternion has the same four floats but is still
    // unequal.
    const Vector4* v = UnboxExactly<Vector4>(other);
    return v != nullptr && FloatEquals(x, v->x) && FloatEquals(y, v->y) && FloatEquals(z, v->z) &&
           FloatEquals(w, v->w);
}

Ref<String> Vector4::ToString() const
{
    return EngineApiString::Format(kFourComponentFormat, BoxArguments(x, y, z, w));
}

void ZemblaDescribe(zembla::ClassBuilder<Vector4>& c)
{
    c.Name("OrvexEngine", "Vector4")
        .Image("OrvexEngine")
        .Flags(zembla::kTypeAttrPublic | zembla::kTypeAttrSerializable);
    // Listed in storage order; a component added to the struct needs a line here and also changes
    // the size asserted in the header.
    ZEMBLA_FIELD(c, Vector4, x, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, Vector4, y, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, Vector4, z, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, Vector4, w, zembla::kFieldAttrPublic);
}
ZEMBLA_REGISTER(Vector4);
} // namespace OrvexEngine
