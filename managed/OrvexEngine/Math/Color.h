/*
 * Defines two colour value types that convert into each other, with the arithmetic and comparison
 * operators forwarding to static op_ methods. Color borrows its hash and its == from Vector4 by
 * converting itself first, so a change in Vector4's rules changes colours too. The conversions
 * share the name op_Implicit and are told apart by argument type.
 */
#pragma once

// Color (four float channels, never clamped here) and Color32 (four bytes,
// r the low byte of the 32-bit word): twins of the core's ColorRGBA and
// ColorRGBA32.

#include "managed/OrvexEngine/Math/Vector.h"

namespace OrvexEngine
{
struct Color
{
    ZEMBLA_VALUE_TYPE(Color)

    float r;
    float g;
    float b;
    float a;

    // Color c; leaves the channels unset, while Color() sets them to zero.
    Color() = default;
    Color(float inR, float inG, float inB, float inA) : r(inR), g(inG), b(inB), a(inA) {}
    // Without an alpha argument the colour is opaque.
    Color(float inR, float inG, float inB) : r(inR), g(inG), b(inB), a(1.0f) {}

    Ref<String> ToString() const;
    // The argument is a Color, so overload resolution picks the Vector4 conversion.
    int32_t GetHashCode() const { return op_Implicit(*this).GetHashCode(); }
    bool Equals(Ref<zembla::Object> other) const;
    static Color Lerp(Color a, Color b, float t);
    static Color get_red() { return Color(1.0f, 0.0f, 0.0f, 1.0f); }
    static Color get_green() { return Color(0.0f, 1.0f, 0.0f, 1.0f); }
    static Color get_blue() { return Color(0.0f, 0.0f, 1.0f, 1.0f); }
    static Color get_white() { return Color(1.0f, 1.0f, 1.0f, 1.0f); }
    static Color get_black() { return Color(0.0f, 0.0f, 0.0f, 1.0f); }
    // Not pure (1, 1, 0): green is 235/255 and blue is 4/255.
    static Color get_yellow() { return Color(1.0f, 0.921568632f, 0.0156862754f, 1.0f); }
    static Color get_cyan() { return Color(0.0f, 1.0f, 1.0f, 1.0f); }
    static Color get_gray() { return Color(0.5f, 0.5f, 0.5f, 1.0f); }
    static Color get_grey() { return Color(0.5f, 0.5f, 0.5f, 1.0f); }
    // Differs from black only in alpha, 0 here and 1 there.
    static Color get_clear() { return Color(0.0f, 0.0f, 0.0f, 0.0f); }
    static Color op_Multiply(Color a, Color b) { return Color(a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a); }
    // Alpha is scaled with the rest: white times 0.5 is (0.5, 0.5, 0.5, 0.5).
    static Color op_Multiply(Color a, float d) { return Color(a.r * d, a.g * d, a.b * d, a.a * d); }
    static Color op_Multiply(float d, Color a) { return Color(a.r * d, a.g * d, a.b * d, a.a * d); }
    static bool op_Equality(Color lhs, Color rhs)
    {
        // Equality is whatever Vector4 calls equal; Equals in Color.cpp compares the channels with
        // FloatEquals instead.
        return Vector4::op_Equality(op_Implicit(lhs), op_Implicit(rhs));
    }
    static bool op_Inequality(Color lhs, Color rhs) { return !op_Equality(lhs, rhs); }
    static Vector4 op_Implicit(Color c) { return Vector4(c.r, c.g, c.b, c.a); }
};

struct Color32
{
    ZEMBLA_VALUE_TYPE(Color32)

    uint8_t r;
    uint8_t g;
    uint8_t b;
    uint8_t a;

    Color32() = default;
    Color32(uint8_t inR, uint8_t inG, uint8_t inB, uint8_t inA) : r(inR), g(inG), b(inB), a(inA) {}

    Ref<String> ToString() const;
    // Each channel: 0 below 0 (and for NaN), 255 above 1, else c * 255 truncated.
    static Color32 op_Implicit(Color c);
    static Color op_Implicit(Color32 c)
    {
        // Maps 0..255 onto 0..1: 0 gives 0, 255 gives 1 and 51 gives about 0.2.
        return Color(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f);
    }
};

inline Color operator*(Color a, Color b)
{
    return Color::op_Multiply(a, b);
}
inline Color operator*(Color a, float d)
{
    return Color::op_Multiply(a, d);
}
inline Color operator*(float d, Color a)
{
    return Color::op_Multiply(d, a);
}
inline bool operator==(Color a, Color b)
{
    return Color::op_Equality(a, b);
}

// Pins four packed floats with alpha at byte 12; adding a field or moving alpha stops the build.
static_assert(kIsBindingValue<Color> && sizeof(Color) == 16 && offsetof(Color, a) == 12);
static_assert(kIsBindingValue<Color32> && sizeof(Color32) == 4 && offsetof(Color32, a) == 3);
} // namespace OrvexEngine
