#pragma once

// Helpers shared by the maths value types of the scripting API: the float
// hash and equality their GetHashCode and Equals use, the index-out-of-range
// exception of their indexers, and the layout checks of binding values.

#include "Platform/Zembla/Object.h"
#include "Platform/Zembla/corlib/Array.h"
#include "Platform/Zembla/corlib/String.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <type_traits>

namespace OrvexEngine
{
using zembla::Array;
using zembla::Ref;
using zembla::String;

// The squared difference below which two vectors compare equal.
constexpr float kVectorEqualityTolerance = 9.99999944E-11f;
// A vector no longer than this has no direction and normalises to zero.
constexpr float kNormalizeThreshold = 1E-05f;
constexpr float kDegreesToRadians = 0.0174532924f;
constexpr float kRadiansToDegrees = 57.29578f;
// The text of four-component values (Vector4, Quaternion).
constexpr const char* kFourComponentFormat = "({0}, {1}, {2}, {3})";

// A float's bit pattern read as a signed 32-bit integer.
inline int32_t FloatHash(float value)
{
    return std::bit_cast<int32_t>(value);
}

// Shifts of hashes as 32-bit two's complement words.
inline int32_t HashShiftLeft(int32_t value, int shift)
{
    return static_cast<int32_t>(static_cast<uint32_t>(value) << shift);
}
inline int32_t HashShiftRight(int32_t value, int shift)
{
    return value >> shift; // arithmetic
}

// Equal when they compare equal (0 and -0 included) or are both NaN.
inline bool FloatEquals(float a, float b)
{
    return a == b || (std::isnan(a) && std::isnan(b));
}

// Raises System.IndexOutOfRangeException with the message.
[[noreturn]] void RaiseIndexOutOfRange(const char* message);

// The value inside a boxed object when it is a box of exactly V, else null.
template <class V> const V* UnboxExactly(Ref<zembla::Object> boxed)
{
    zembla::Object* object = boxed.AsObject();
    if (object == nullptr || object->GetManagedClass() != zembla::ClassOf<V>())
        return nullptr;
    return &static_cast<zembla::Boxed<V>*>(object)->m_Value;
}

// A new object array of boxed values, for the composite formatting of ToString.
template <class... V> Ref<Array<Ref<zembla::Object>>> BoxArguments(const V&... values)
{
    Ref<Array<Ref<zembla::Object>>> arguments = Array<Ref<zembla::Object>>::New(sizeof...(V));
    int32_t index = 0;
    ((arguments->Data()[index++] = Ref<zembla::Object>::FromObjectUnchecked(zembla::BoxResult<V>(values))),
     ...);
    return arguments;
}

// A binding value: the same bytes on both sides of the binding boundary.
template <class V>
inline constexpr bool kIsBindingValue = std::is_standard_layout_v<V>&& std::is_trivially_copyable_v<V>;
} // namespace OrvexEngine
