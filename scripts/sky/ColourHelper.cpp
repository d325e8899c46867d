/*
 * Turns colours into six-digit hexadecimal text and applies palette entries to fade effects. Awake
 * publishes the component as the shared instance, which SetPaletteColour reads, so Awake has to
 * run before the first palette colour is applied. HexFromRgb builds each channel from two HexDigit
 * lookups.
 */
#include "scripts/sky/ColourHelper.h"

#include "Platform/Zembla/ManagedThrow.h"
#include "scripts/sky/FadeTweenEffect.h"
#include "scripts/sky/SkyConstants.h"

#include <cmath>

namespace app_scripts
{
zembla::Ref<ColourHelper> ColourHelper::instance;

void ColourHelper::Awake()
{
    instance = this;
}

// Channels are expected in 0 to 1. For 0.2 the scaled value is 51: 51 / 16 floors to 3 and the
// remainder is 3, giving 33. A negative channel gives a high digit below 0, and HexDigit throws.
zembla::Ref<zembla::String> ColourHelper::HexFromRgb(float r, float g, float b)
{
    zembla::Ref<zembla::String> text = zembla::String::FromUtf8("");
    for (const float channel : {r, g, b})
    {
        const float value = channel * 255.0f;
        int32_t high = static_cast<int32_t>(std::floor(value * 0.0625f));
        // The truncated remainder, rounded half to even.
        int32_t low = static_cast<int32_t>(std::nearbyint(std::fmod(value, 16.0f)));
        // Without the carry a 16 would reach HexDigit and throw. At 0.5 the value 127.5 splits
        // into 7 and 15.5.
        if (low == 16)
        {
            low = 0;
            ++high;
        }
        text = zembla::String::Concat(text, HexDigit(high), HexDigit(low));
    }
    return text;
}

zembla::Ref<zembla::String> ColourHelper::HexDigit(int32_t value)
{
    if (value < 0 || value >= static_cast<int32_t>(kHexDigitChars.size()))
        zembla::RaiseIndexOutOfRangeException();
    return zembla::String::FromUtf16(kHexDigitChars.substr(static_cast<size_t>(value), 1));
}

void SetPaletteColour(FadeTweenEffect& effect, int32_t index)
{
    const OrvexEngine::Color colour = (*ColourHelper::instance->palette)[index];
    effect.SetColour(colour.r, colour.g, colour.b, colour.a);
}

void ZemblaDescribe(zembla::ClassBuilder<ColourHelper>& c)
{
    constexpr uint32_t kVirtual = zembla::kMethodAttrPublic | zembla::kMethodAttrVirtual;
    c.Name("", "ColourHelper").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
    c.StaticField("instance", &ColourHelper::instance, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, ColourHelper, palette, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, ColourHelper, lineColourIndex, zembla::kFieldAttrPublic);
    c.Method<&ColourHelper::Awake>("Awake", kVirtual);
    c.Method<&ColourHelper::HexFromRgb>("HexFromRgb", kVirtual);
    c.Method<&ColourHelper::HexDigit>("HexDigit", kVirtual);
}
ZEMBLA_REGISTER(ColourHelper);
} // namespace app_scripts
