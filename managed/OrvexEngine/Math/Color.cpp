/*
 * Implements text, boxed equality, blending and float-to-byte conversion for two colour structs,
 * and describes each to the runtime with its name, image, flags and public fields. Both text forms
 * box the four channels and pass them to the same formatter. Conversion to bytes sends each
 * channel through ChannelToByte, so out-of-range floats saturate instead of wrapping.
 */
#include "managed/OrvexEngine/Math/Color.h"

#include "managed/OrvexEngine/EngineApiString.h"
#include "managed/OrvexEngine/Math/Mathf.h"

namespace OrvexEngine
{
Ref<String> Color::ToString() const
{
    return EngineApiString::Format("rgba({0}, {1}, {2}, {3})", BoxArguments(r, g, b, a));
}

bool Color::Equals(Ref<zembla::Object> other) const
{
    // A null result here makes the answer false before any channel is read.
    const Color* c = UnboxExactly<Color>(other);
    return c != nullptr && FloatEquals(r, c->r) && FloatEquals(g, c->g) && FloatEquals(b, c->b) &&
           FloatEquals(a, c->a);
}

Color Color::Lerp(Color a, Color b, float t)
{
    // t is limited to 0..1, the channels are not: red 0.2 to 0.6 at t = 0.5 gives 0.4, and t = 2
    // gives b.
    t = Mathf::Clamp01(t);
    return Color(a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t);
}

void ZemblaDescribe(zembla::ClassBuilder<Color>& c)
{
    c.Name("OrvexEngine", "Color")
        .Image("OrvexEngine")
        .Flags(zembla::kTypeAttrPublic | zembla::kTypeAttrSerializable);
    ZEMBLA_FIELD(c, Color, r, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, Color, g, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, Color, b, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, Color, a, zembla::kFieldAttrPublic);
}
ZEMBLA_REGISTER(Color);

namespace
{
uint8_t ChannelToByte(float c)
{
    // Large values must leave before the cast, because converting a float that does not fit the
    // byte is undefined in C++.
    if (c > 1.0f)
        return 255;
    // 0.5 becomes 127.5 and is cut to 127; exactly 1 gives 255.
    if (c >= 0.0f)
        return static_cast<uint8_t>(c * 255.0f);
    return 0; // below 0, or NaN
}
} // namespace

Color32 Color32::op_Implicit(Color c)
{
    return Color32(ChannelToByte(c.r), ChannelToByte(c.g), ChannelToByte(c.b), ChannelToByte(c.a));
}

Ref<String> Color32::ToString() const
{
    return EngineApiString::Format("rgba32({0}, {1}, {2}, {3})", BoxArguments(r, g, b, a));
}

void ZemblaDescribe(zembla::ClassBuilder<Color32>& c)
{
    c.Name("OrvexEngine", "Color32")
        .Image("OrvexEngine")
        .Flags(zembla::kTypeAttrPublic | zembla::kTypeAttrSerializable);
    ZEMBLA_FIELD(c, Color32, r, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, Color32, g, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, Color32, b, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, Color32, a, zembla::kFieldAttrPublic);
}
ZEMBLA_REGISTER(Color32);
} // namespace OrvexEngine
