#pragma once

// TextKitValues: the kit's small value operations: colour and vector
// comparisons, colour products and scaling, and the character-array-to-text
// conversion.

#include "Platform/Zembla/corlib/Array.h"
#include "Platform/Zembla/corlib/String.h"
#include "managed/OrvexEngine/Math/Color.h"
#include "managed/OrvexEngine/Math/Quaternion.h"
#include "managed/OrvexEngine/Math/Vector.h"

#include <cstdint>

namespace text_kit
{
class TextKitValues : public zembla::Object
{
    ZEMBLA_CLASS(TextKitValues, zembla::Object)
public:
    using Color = OrvexEngine::Color;
    using Color32 = OrvexEngine::Color32;

    // The characters up to, not including, the first 0 (or to the end).
    static zembla::Ref<zembla::String> CharsToText(zembla::Ref<zembla::Array<char16_t>> chars);

    static bool SameColor32(Color32 a, Color32 b);
    // Alpha ignored.
    static bool SameRgb32(Color32 a, Color32 b);
    static bool SameColor(Color a, Color b);
    static bool SameRgb(Color a, Color b);
    // Per channel (c / 255) * (d / 255) * 255 in single precision, truncated.
    static Color32 MultiplyColor32(Color32 a, Color32 b);
    static Color32 ModulateColor32(Color32 a, Color32 b) { return MultiplyColor32(a, b); }
    // Every channel, alpha included, times the factor, clamped to 0..255.
    static Color32 ScaleColor32(Color32 c, float factor);
    // The components agree once scaled by the accuracy and truncated.
    static bool SameVector3(OrvexEngine::Vector3 a, OrvexEngine::Vector3 b, int32_t accuracy);
    static bool SameRotation(OrvexEngine::Quaternion a, OrvexEngine::Quaternion b, int32_t accuracy);
    // b - 0.00001 < a < b + 0.00001.
    static bool NearlyEqual(float a, float b);
};
} // namespace text_kit
