#include "scripts/TextKit/TextKitValues.h"

#include "managed/OrvexEngine/Math/Mathf.h"

#include <string>

namespace text_kit
{
using zembla::Ref;
using zembla::String;

namespace
{
uint8_t ChannelProduct(uint8_t c, uint8_t d)
{
    const float product = static_cast<float>(c) / 255.0f * (static_cast<float>(d) / 255.0f) * 255.0f;
    return static_cast<uint8_t>(OrvexEngine::TruncateToInt32(product));
}

uint8_t ScaledChannel(uint8_t c, float factor)
{
    float scaled = static_cast<float>(c) / 255.0f * factor * 255.0f;
    // NaN fails both tests and is taken as 0.
    scaled = scaled > 255.0f ? 255.0f : (scaled > 0.0f ? scaled : 0.0f);
    return static_cast<uint8_t>(OrvexEngine::TruncateToInt32(scaled));
}

int32_t Scaled(float value, float accuracy)
{
    return OrvexEngine::TruncateToInt32(value * accuracy);
}
} // namespace

Ref<String> TextKitValues::CharsToText(Ref<zembla::Array<char16_t>> chars)
{
    std::u16string text;
    if (chars == nullptr)
        return String::Empty();
    for (int32_t i = 0; i < chars->Length() && (*chars)[i] != 0; ++i)
        text.push_back((*chars)[i]);
    return String::FromUtf16(text);
}

bool TextKitValues::SameColor32(Color32 a, Color32 b)
{
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

bool TextKitValues::SameRgb32(Color32 a, Color32 b)
{
    return a.r == b.r && a.g == b.g && a.b == b.b;
}

bool TextKitValues::SameColor(Color a, Color b)
{
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

bool TextKitValues::SameRgb(Color a, Color b)
{
    return a.r == b.r && a.g == b.g && a.b == b.b;
}

OrvexEngine::Color32 TextKitValues::MultiplyColor32(Color32 a, Color32 b)
{
    return Color32(ChannelProduct(a.r, b.r), ChannelProduct(a.g, b.g), ChannelProduct(a.b, b.b),
                   ChannelProduct(a.a, b.a));
}

OrvexEngine::Color32 TextKitValues::ScaleColor32(Color32 c, float factor)
{
    return Color32(ScaledChannel(c.r, factor), ScaledChannel(c.g, factor), ScaledChannel(c.b, factor),
                   ScaledChannel(c.a, factor));
}

bool TextKitValues::SameVector3(OrvexEngine::Vector3 a, OrvexEngine::Vector3 b, int32_t accuracy)
{
    const float scale = static_cast<float>(accuracy);
    return Scaled(a.x, scale) == Scaled(b.x, scale) && Scaled(a.y, scale) == Scaled(b.y, scale) &&
           Scaled(a.z, scale) == Scaled(b.z, scale);
}

bool TextKitValues::SameRotation(OrvexEngine::Quaternion a, OrvexEngine::Quaternion b, int32_t accuracy)
{
    const float scale = static_cast<float>(accuracy);
    return Scaled(a.x, scale) == Scaled(b.x, scale) && Scaled(a.y, scale) == Scaled(b.y, scale) &&
           Scaled(a.z, scale) == Scaled(b.z, scale) && Scaled(a.w, scale) == Scaled(b.w, scale);
}

bool TextKitValues::NearlyEqual(float a, float b)
{
    constexpr float kTolerance = 0.00001f;
    return b - kTolerance < a && a < b + kTolerance;
}

void ZemblaDescribe(zembla::ClassBuilder<TextKitValues>& c)
{
    using V = TextKitValues;
    c.Name("", "TextKitValues")
        .Image("AppScripts")
        .Flags(zembla::kTypeAttrPublic | zembla::kTypeAttrAbstract | zembla::kTypeAttrSealed);
    constexpr uint32_t kStatic = zembla::kMethodAttrPublic | zembla::kMethodAttrStatic;
    c.Method<&V::CharsToText>("CharsToText", kStatic);
    c.Method<&V::SameColor32>("SameColor32", kStatic);
    c.Method<&V::SameRgb32>("SameRgb32", kStatic);
    c.Method<&V::SameColor>("SameColor", kStatic);
    c.Method<&V::SameRgb>("SameRgb", kStatic);
    c.Method<&V::MultiplyColor32>("MultiplyColor32", kStatic);
    c.Method<&V::ModulateColor32>("ModulateColor32", kStatic);
    c.Method<&V::ScaleColor32>("ScaleColor32", kStatic);
    c.Method<&V::SameVector3>("SameVector3", kStatic);
    c.Method<&V::SameRotation>("SameRotation", kStatic);
    c.Method<&V::NearlyEqual>("NearlyEqual", kStatic);
}

ZEMBLA_REGISTER(TextKitValues);
} // namespace text_kit
