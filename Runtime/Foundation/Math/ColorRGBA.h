#pragma once

#include <cstdint>

#include "Runtime/Foundation/Math/MathUtilities.h"

// Four float channels.
struct ColorRGBA
{
    float r, g, b, a;

    ColorRGBA() : r(0.0f), g(0.0f), b(0.0f), a(0.0f) {}
    ColorRGBA(float inR, float inG, float inB, float inA = 1.0f) : r(inR), g(inG), b(inB), a(inA) {}

    float& operator[](int i) { return (&r)[i]; }
    const float& operator[](int i) const { return (&r)[i]; }

    bool operator==(const ColorRGBA& c) const { return r == c.r && g == c.g && b == c.b && a == c.a; }
    bool operator!=(const ColorRGBA& c) const { return !(*this == c); }
    ColorRGBA& operator+=(const ColorRGBA& c)
    {
        r += c.r;
        g += c.g;
        b += c.b;
        a += c.a;
        return *this;
    }
    ColorRGBA& operator*=(float s)
    {
        r *= s;
        g *= s;
        b *= s;
        a *= s;
        return *this;
    }
};

// The float colour as the texture code names it.
using ColorRGBAf = ColorRGBA;

inline ColorRGBA operator+(const ColorRGBA& x, const ColorRGBA& y)
{
    return ColorRGBA(x.r + y.r, x.g + y.g, x.b + y.b, x.a + y.a);
}
inline ColorRGBA operator-(const ColorRGBA& x, const ColorRGBA& y)
{
    return ColorRGBA(x.r - y.r, x.g - y.g, x.b - y.b, x.a - y.a);
}
inline ColorRGBA operator*(const ColorRGBA& x, const ColorRGBA& y)
{
    return ColorRGBA(x.r * y.r, x.g * y.g, x.b * y.b, x.a * y.a);
}
inline ColorRGBA operator*(const ColorRGBA& x, float s)
{
    return ColorRGBA(x.r * s, x.g * s, x.b * s, x.a * s);
}
inline ColorRGBA Lerp(const ColorRGBA& from, const ColorRGBA& to, float t)
{
    return from + (to - from) * t;
}

// Four bytes r, g, b, a; as one 32-bit word r is the low byte.
struct ColorRGBA32
{
    uint8_t r, g, b, a;

    ColorRGBA32() : r(0), g(0), b(0), a(0) {}
    ColorRGBA32(uint8_t inR, uint8_t inG, uint8_t inB, uint8_t inA) : r(inR), g(inG), b(inB), a(inA) {}
    explicit ColorRGBA32(uint32_t word) { SetUInt32(word); }
    // Each channel clamped to [0, 1] and rounded to the nearest byte value.
    explicit ColorRGBA32(const ColorRGBA& c);

    uint32_t GetUInt32() const
    {
        return static_cast<uint32_t>(r) | (static_cast<uint32_t>(g) << 8) | (static_cast<uint32_t>(b) << 16) |
               (static_cast<uint32_t>(a) << 24);
    }
    void SetUInt32(uint32_t word)
    {
        r = static_cast<uint8_t>(word);
        g = static_cast<uint8_t>(word >> 8);
        b = static_cast<uint8_t>(word >> 16);
        a = static_cast<uint8_t>(word >> 24);
    }
    ColorRGBA ToColorRGBA() const { return ColorRGBA(r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f); }

    uint8_t& operator[](int i) { return reinterpret_cast<uint8_t*>(this)[i]; }
    const uint8_t& operator[](int i) const { return reinterpret_cast<const uint8_t*>(this)[i]; }
    bool operator==(const ColorRGBA32& c) const { return GetUInt32() == c.GetUInt32(); }
    bool operator!=(const ColorRGBA32& c) const { return !(*this == c); }
};
static_assert(sizeof(ColorRGBA32) == 4, "ColorRGBA32 is handled as one 32-bit word");

// The tint of particle colours: per channel (c * (d + 1)) >> 8, so that a
// white tint leaves a colour exactly as it is.
inline ColorRGBA32 operator*(const ColorRGBA32& c, const ColorRGBA32& d)
{
    ColorRGBA32 result;
    for (int i = 0; i < 4; ++i)
        result[i] =
            static_cast<uint8_t>((static_cast<uint32_t>(c[i]) * (static_cast<uint32_t>(d[i]) + 1u)) >> 8);
    return result;
}
static_assert(sizeof(ColorRGBA) == 16, "ColorRGBA is four packed floats");

// "#RGB", "#RGBA", "#RRGGBB", "#RRGGBBAA" or one of the 22 colour names
// (ASCII case ignored). out starts as opaque white; false when the text is
// neither.
bool ParseHtmlColor(const char* text, ColorRGBA32& out);

// sRGB transfer curves, also defined above 1 (a power curve) for HDR values.
float GammaToLinearSpace(float value);
float LinearToGammaSpace(float value);
ColorRGBA GammaToLinearSpace(const ColorRGBA& c); // alpha unchanged
ColorRGBA LinearToGammaSpace(const ColorRGBA& c); // alpha unchanged
