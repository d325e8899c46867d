/*
 * Converts colours between forms: float channels to bytes, HTML-style text to bytes, and gamma to
 * linear values and back. ParseHtmlColor sends text starting with # to the hex parser and looks
 * other text up in a fixed name table. The colour overloads of the transfer functions run the
 * scalar ones on r, g and b.
 */
#include "Runtime/Foundation/Math/ColorRGBA.h"

#include <cmath>
#include <cstring>

ColorRGBA32::ColorRGBA32(const ColorRGBA& c)
{
    // With 0.5 added, the truncating cast rounds: a channel of 0.5 becomes 127.5 + 0.5 = 128.
    for (int i = 0; i < 4; ++i)
        (*this)[i] = static_cast<uint8_t>(clamp01(c[i]) * 255.0f + 0.5f);
}

namespace
{
int HexDigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

char ToLowerAscii(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool EqualsIgnoringAsciiCase(const char* a, const char* b)
{
    for (; *a && *b; ++a, ++b)
        if (ToLowerAscii(*a) != ToLowerAscii(*b))
            return false;
    // True only if both strings ended together, so a mere prefix does not match.
    return *a == *b;
}

struct NamedColor
{
    const char* name;
    uint8_t r, g, b, a;
};

const NamedColor kNamedColors[] = {
    {"red", 255, 0, 0, 255},       {"cyan", 0, 255, 255, 255},        {"blue", 0, 0, 255, 255},
    {"darkblue", 0, 0, 160, 255},  {"lightblue", 173, 216, 230, 255}, {"purple", 128, 0, 128, 255},
    {"yellow", 255, 255, 0, 255},  {"lime", 0, 255, 0, 255},          {"fuchsia", 255, 0, 255, 255},
    {"white", 255, 255, 255, 255}, {"silver", 192, 192, 192, 255},    {"grey", 128, 128, 128, 255},
    {"black", 0, 0, 0, 255},       {"orange", 255, 165, 0, 255},      {"brown", 165, 42, 42, 255},
    {"maroon", 128, 0, 0, 255},    {"green", 0, 128, 0, 255},         {"olive", 128, 128, 0, 255},
    {"navy", 0, 0, 128, 255},      {"teal", 0, 128, 128, 255},        {"aqua", 0, 255, 255, 255},
    {"magenta", 255, 0, 255, 255},
};

// length counts the leading #. Digits are all checked before out is written, so bad text leaves it
// as the caller set it, and alpha keeps its preset value when the text has none.
bool ParseHexColor(const char* text, size_t length, ColorRGBA32& out)
{
    if (length > 9 || !(length == 4 || length == 5 || length == 7 || length == 9))
        return false;
    char digits[8];
    size_t digitCount = 0;
    for (size_t i = 1; i < length; ++i)
    {
        if (HexDigitValue(text[i]) < 0)
            return false;
        if (length <= 5)
        {
            // Short forms double each digit, so #F80 reads as FF8800, or 255, 136, 0.
            digits[digitCount++] = text[i];
            digits[digitCount++] = text[i];
        }
        else
            digits[digitCount++] = text[i];
    }
    size_t byteCount = digitCount / 2;
    for (size_t i = 0; i < byteCount; ++i)
        out[static_cast<int>(i)] =
            static_cast<uint8_t>(HexDigitValue(digits[2 * i]) * 16 + HexDigitValue(digits[2 * i + 1]));
    return true;
}
} // namespace

bool ParseHtmlColor(const char* text, ColorRGBA32& out)
{
    out.SetUInt32(0xFFFFFFFFu);
    if (text == nullptr)
        return false;
    if (text[0] == '#')
        return ParseHexColor(text, std::strlen(text), out);
    for (const NamedColor& named : kNamedColors)
        if (EqualsIgnoringAsciiCase(text, named.name))
        {
            out = ColorRGBA32(named.r, named.g, named.b, named.a);
            return true;
        }
    return false;
}

// Linear near zero, an offset power curve up to 1 and a plain 2.2 power above; 0.5 gives about
// 0.214. Exactly 1 is returned without pow, so full channels stay exact.
float GammaToLinearSpace(float value)
{
    if (value <= 0.04045f)
        return value / 12.92f;
    if (value < 1.0f)
        return std::pow((value + 0.055f) / 1.055f, 2.4f);
    if (value == 1.0f)
        return 1.0f;
    return std::pow(value, 2.2f);
}

float LinearToGammaSpace(float value)
{
    // Negative input becomes 0 here, whereas GammaToLinearSpace scales it linearly.
    if (value <= 0.0f)
        return 0.0f;
    if (value <= 0.0031308f)
        return 12.92f * value;
    if (value < 1.0f)
        return 1.055f * std::pow(value, 0.4166667f) - 0.055f;
    if (value == 1.0f)
        return 1.0f;
    return std::pow(value, 0.45454547f);
}

ColorRGBA GammaToLinearSpace(const ColorRGBA& c)
{
    return ColorRGBA(GammaToLinearSpace(c.r), GammaToLinearSpace(c.g), GammaToLinearSpace(c.b), c.a);
}

ColorRGBA LinearToGammaSpace(const ColorRGBA& c)
{
    return ColorRGBA(LinearToGammaSpace(c.r), LinearToGammaSpace(c.g), LinearToGammaSpace(c.b), c.a);
}
