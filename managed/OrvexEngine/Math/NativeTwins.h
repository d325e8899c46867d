/*
 * Maps each listed value type to the core type that shares its layout, and converts between the
 * two by copying bytes. ToNative and FromNative both find the partner type through NativeTwin, and
 * compile-time checks on sizes and field offsets stop the build when a checked layout drifts.
 */
#pragma once

// The maths values of the scripting API seen as the core's own types: the
// same bytes, converted with std::bit_cast where a binding hands a value to
// the core's maths and back.

#include "Runtime/Foundation/Geometry/AABB.h"
#include "Runtime/Foundation/Math/AnimationCurve.h"
#include "Runtime/Foundation/Math/ColorRGBA.h"
#include "Runtime/Foundation/Math/Matrix4x4f.h"
#include "Runtime/Foundation/Math/Quaternionf.h"
#include "Runtime/Foundation/Math/Vector3f.h"
#include "managed/OrvexEngine/Math/AnimationCurve.h"
#include "managed/OrvexEngine/Math/Color.h"
#include "managed/OrvexEngine/Math/Geometry.h"
#include "managed/OrvexEngine/Math/Matrix4x4.h"

#include <bit>
#include <type_traits>

namespace OrvexEngine
{
// Declared without a body, so converting a type that has no specialisation below, such as Vector2,
// fails to compile.
template <class Managed> struct NativeTwin;
template <> struct NativeTwin<Vector3>
{
    using Type = Vector3f;
};
template <> struct NativeTwin<Quaternion>
{
    using Type = Quaternionf;
};
template <> struct NativeTwin<Matrix4x4>
{
    using Type = Matrix4x4f;
};
template <> struct NativeTwin<Color>
{
    using Type = ColorRGBA;
};
template <> struct NativeTwin<Color32>
{
    using Type = ColorRGBA32;
};
// The leading :: picks the core's global Keyframe; inside this namespace the bare name means the
// scripting one.
template <> struct NativeTwin<Keyframe>
{
    using Type = ::Keyframe;
};
template <> struct NativeTwin<Bounds>
{
    using Type = AABB;
};

template <class Managed> using NativeTwinOf = typename NativeTwin<Managed>::Type;

template <class Managed> NativeTwinOf<Managed> ToNative(const Managed& value)
{
    static_assert(sizeof(Managed) == sizeof(NativeTwinOf<Managed>) &&
                      std::is_trivially_copyable_v<NativeTwinOf<Managed>>,
                  "a value and its native twin are the same bytes");
    return std::bit_cast<NativeTwinOf<Managed>>(value);
}

// Managed cannot be deduced from NativeTwinOf, so callers must name it, as in
// FromNative<Vector3>(v).
template <class Managed> Managed FromNative(const NativeTwinOf<Managed>& value)
{
    return std::bit_cast<Managed>(value);
}

// Equal sizes would not reveal reordered fields, so these pin a field of the pair to the same
// offset as well.
static_assert(offsetof(Vector3, z) == offsetof(Vector3f, z));
static_assert(offsetof(Quaternion, w) == offsetof(Quaternionf, w));
static_assert(offsetof(Color, a) == offsetof(ColorRGBA, a));
static_assert(offsetof(Color32, a) == offsetof(ColorRGBA32, a));
static_assert(offsetof(Keyframe, outSlope) == offsetof(::Keyframe, outSlope));
static_assert(offsetof(Bounds, m_Extent) == offsetof(AABB, m_Extent));
} // namespace OrvexEngine
