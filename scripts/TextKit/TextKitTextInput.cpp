#include "scripts/TextKit/TextKitTextInput.h"

#include "managed/OrvexEngine/Math/Mathf.h"
#include "scripts/TextKit/TextKitUtilities.h"

#include <algorithm>
#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace text_kit
{
namespace
{
bool IsHighSurrogate(char16_t unit)
{
    return unit >= 0xD800 && unit <= 0xDBFF;
}

bool IsLowSurrogate(char16_t unit)
{
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

int32_t JoinSurrogates(char16_t high, char16_t low)
{
    return ((static_cast<int32_t>(high) - 0xD800) << 10) + (static_cast<int32_t>(low) - 0xDC00) + 0x10000;
}

constexpr int32_t kBlock = 16;

#if defined(__SSE2__)

// Widens a block of units into codes and gives kBlock when none of them is
// the escape character or a surrogate; otherwise gives the position of the
// first such unit. The codes from that position on are written too, and are
// for the caller to write again (they hold the special unit and what follows
// it widened as they stand). The block's sixteen codes must fit.
inline int32_t WidenPlainBlock(const char16_t* units, int32_t* codes, __m128i escapes)
{
    const __m128i surrogateMask = _mm_set1_epi16(static_cast<short>(0xF800));
    const __m128i surrogate = _mm_set1_epi16(static_cast<short>(0xD800));
    const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(units));
    const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(units + 8));
    const __m128i zero = _mm_setzero_si128();
    __m128i* out = reinterpret_cast<__m128i*>(codes);
    _mm_storeu_si128(out, _mm_unpacklo_epi16(low, zero));
    _mm_storeu_si128(out + 1, _mm_unpackhi_epi16(low, zero));
    _mm_storeu_si128(out + 2, _mm_unpacklo_epi16(high, zero));
    _mm_storeu_si128(out + 3, _mm_unpackhi_epi16(high, zero));
    const __m128i special =
        _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi16(low, escapes),
                                  _mm_cmpeq_epi16(_mm_and_si128(low, surrogateMask), surrogate)),
                     _mm_or_si128(_mm_cmpeq_epi16(high, escapes),
                                  _mm_cmpeq_epi16(_mm_and_si128(high, surrogateMask), surrogate)));
    if (const int mask = _mm_movemask_epi8(special); mask != 0)
        return __builtin_ctz(static_cast<unsigned>(mask)) / 2;
    return kBlock;
}
#else
// Widens a block of units into codes when none of them is the escape
// character or a surrogate and gives kBlock; otherwise gives the position of
// the first such unit, with the codes before it written.
inline int32_t WidenPlainBlock(const char16_t* units, int32_t* codes, char16_t escape)
{
    for (int32_t k = 0; k < kBlock; ++k)
    {
        if (units[k] == escape || (units[k] & 0xF800) == 0xD800)
            return k;
        codes[k] = units[k];
    }
    return kBlock;
}
#endif

// Makes the buffer long enough for n characters and their ending 0.
void EnsureCodeBuffer(zembla::Ref<zembla::Array<int32_t>>& buffer, int32_t characters)
{
    if (buffer == nullptr || characters >= buffer->Length())
        buffer = zembla::Array<int32_t>::New(TextKitTextInput::CodeBufferLength(characters));
}

// Writes characters into the formatted buffer, dropping those past its last
// usable slot.
class FormattedWriter
{
public:
    explicit FormattedWriter(char16_t* chars) : m_Chars(chars) {}
    void Put(char16_t unit)
    {
        if (m_Length < TextKitTextInput::kFormattedCapacity - 1)
            m_Chars[m_Length++] = unit;
    }
    void AppendInteger(int64_t value)
    {
        if (value < 0)
        {
            Put(u'-');
            value = -value;
        }
        // Least significant first, then reversed.
        char16_t digits[20];
        int count = 0;
        do
        {
            digits[count++] = static_cast<char16_t>(u'0' + value % 10);
            value /= 10;
        } while (value > 0 && count < 20);
        while (count > 0)
            Put(digits[--count]);
    }
    void AppendFloat(float value, int32_t decimals)
    {
        // Not a number writes 0; magnitudes past the 64-bit range are clamped.
        double number = std::isnan(value) ? 0.0 : static_cast<double>(value);
        if (number < 0.0)
        {
            Put(u'-');
            number = -number;
        }
        number += static_cast<double>(TextKitTextInput::kRoundingAddends[std::min(9, decimals)]);
        constexpr double kLargest = 9.0e18;
        const int64_t whole =
            number >= kLargest ? static_cast<int64_t>(kLargest) : static_cast<int64_t>(number);
        AppendInteger(whole);
        if (decimals <= 0)
            return;
        Put(u'.');
        double fraction = number >= kLargest ? 0.0 : number - static_cast<double>(whole);
        for (int32_t i = 0; i < decimals; ++i)
        {
            fraction *= 10.0;
            const int digit = std::min(9, static_cast<int>(fraction));
            Put(static_cast<char16_t>(u'0' + digit));
            fraction -= digit;
        }
    }
    int32_t Length() const { return m_Length; }
    void End() { m_Chars[m_Length] = 0; }

private:
    char16_t* m_Chars;
    int32_t m_Length = 0;
};
} // namespace

const float TextKitTextInput::kRoundingAddends[10] = {5e-1f, 5e-2f, 5e-3f, 5e-4f, 5e-5f,
                                                      5e-6f, 5e-7f, 5e-8f, 5e-9f, 5e-10f};

int32_t TextKitTextInput::CodeBufferLength(int32_t characters)
{
    return characters > 1024 ? characters + 256 : OrvexEngine::Mathf::NextPowerOfTwo(characters + 1);
}

int32_t TextKitTextInput::ReadHex4(const char16_t* units, int32_t index)
{
    int32_t value = 0;
    for (int32_t i = 0; i < 4; ++i)
        value = (value << 4) + TextKitUtilities::HexDigitValue(units[index + i]);
    return value;
}

int32_t TextKitTextInput::ReadHex8(const char16_t* units, int32_t index)
{
    uint32_t value = 0;
    for (int32_t i = 0; i < 8; ++i)
        value = (value << 4) + static_cast<uint32_t>(TextKitUtilities::HexDigitValue(units[index + i]));
    return static_cast<int32_t>(value);
}

void TextKitTextInput::StringToCodeBuffer(zembla::Ref<zembla::String> text,
                                          zembla::Ref<zembla::Array<int32_t>>& buffer, bool parseEscapes)
{
    if (text == nullptr)
    {
        EnsureCodeBuffer(buffer, 0);
        buffer->Data()[0] = 0;
        return;
    }
    const int32_t length = text->Length();
    EnsureCodeBuffer(buffer, length);
    const char16_t* units = text->Chars();
    int32_t* codes = buffer->Data();
    int32_t j = 0;
    // Whole blocks are widened while they hold no backslash and no
    // surrogate; the units up to the first such unit are kept, and from it
    // the units go one at a time until a block fits again (escapes may read
    // past a block).
    const char16_t escape = parseEscapes ? u'\\' : char16_t{0xD800};
#if defined(__SSE2__)
    const __m128i escapes = _mm_set1_epi16(static_cast<short>(escape));
#else
    const char16_t escapes = escape;
#endif
    for (int32_t i = 0; i < length; ++i)
    {
        while (i + kBlock <= length)
        {
            const int32_t plain = WidenPlainBlock(units + i, codes + j, escapes);
            i += plain;
            j += plain;
            if (plain != kBlock)
                break;
        }
        if (i >= length)
            break;
        const char16_t unit = units[i];
        if (parseEscapes && unit == u'\\' && i + 1 < length)
        {
            const char16_t next = units[i + 1];
            if (next == u'U' && i + 9 < length)
            {
                codes[j++] = ReadHex8(units, i + 2);
                i += 9;
                continue;
            }
            if (next == u'u' && i + 5 < length)
            {
                codes[j++] = static_cast<int32_t>(static_cast<char16_t>(ReadHex4(units, i + 2)));
                i += 5;
                continue;
            }
            if (next == u'\\' && i + 2 < length)
            {
                codes[j++] = u'\\';
                codes[j++] = units[i + 2];
                i += 2;
                continue;
            }
            if (next == u'n' || next == u'r' || next == u't')
            {
                codes[j++] = next == u'n' ? 10 : next == u'r' ? 13 : 9;
                i += 1;
                continue;
            }
        }
        if (IsHighSurrogate(unit) && i + 1 < length && IsLowSurrogate(units[i + 1]))
        {
            codes[j++] = JoinSurrogates(unit, units[i + 1]);
            i += 1;
            continue;
        }
        codes[j++] = unit;
    }
    codes[j] = 0;
}

void TextKitTextInput::CopyInputBuffer(zembla::Ref<zembla::Array<char16_t>> chars, int32_t length,
                                       zembla::Ref<zembla::Array<int32_t>>& buffer)
{
    length = chars == nullptr ? 0 : std::clamp(length, 0, chars->Length());
    EnsureCodeBuffer(buffer, length);
    int32_t* codes = buffer->Data();
    int32_t j = 0;
    for (int32_t i = 0; i < length; ++i)
    {
        const char16_t unit = chars->Data()[i];
        if (IsHighSurrogate(unit) && i + 1 < length && IsLowSurrogate(chars->Data()[i + 1]))
        {
            codes[j++] = JoinSurrogates(unit, chars->Data()[i + 1]);
            ++i;
        }
        else
        {
            codes[j++] = unit;
        }
    }
    codes[j] = 0;
}

bool TextKitTextInput::CharactersToCodeBuffer(zembla::Ref<zembla::Array<char16_t>> chars,
                                              zembla::Ref<zembla::Array<int32_t>>& buffer)
{
    if (chars == nullptr || chars->Length() == 0)
        return false;
    const int32_t length = chars->Length();
    if (buffer == nullptr || length >= buffer->Length())
        buffer = zembla::Array<int32_t>::New(OrvexEngine::Mathf::NextPowerOfTwo(length + 1));
    const char16_t* units = chars->Data();
    int32_t* codes = buffer->Data();
    int32_t j = 0;
    for (int32_t i = 0; i < length; ++i)
    {
        const char16_t unit = units[i];
        if (unit == u'\\' && i + 1 < length)
        {
            const char16_t next = units[i + 1];
            if (next == u'r' || next == u't' || next == u'n')
            {
                codes[j++] = next == u'r' ? 13 : next == u't' ? 9 : 10;
                ++i;
                continue;
            }
        }
        codes[j++] = unit;
    }
    codes[j] = 0;
    return true;
}

TextKitTextInput::FormatResult TextKitTextInput::FormatValues(zembla::Ref<zembla::String> format,
                                                              float value0, float value1, float value2,
                                                              zembla::Ref<zembla::Array<char16_t>> chars)
{
    FormatResult result{0, 0};
    if (chars == nullptr || chars->Length() < kFormattedCapacity)
        return result;
    FormattedWriter writer(chars->Data());
    const int32_t length = format == nullptr ? 0 : format->Length();
    const char16_t* units = format == nullptr ? nullptr : format->Chars();
    int32_t decimals = 0;
    for (int32_t i = 0; i < length; ++i)
    {
        const char16_t unit = units[i];
        // A placeholder needs its value number and the character closing it.
        if (unit != u'{' || i + 2 >= length)
        {
            writer.Put(unit);
            continue;
        }
        const char16_t number = units[i + 1];
        if (units[i + 2] == u':' && i + 3 < length)
        {
            decimals = std::max(0, static_cast<int32_t>(units[i + 3]) - u'0');
            i += 4;
        }
        else
        {
            i += 2;
        }
        if (number >= u'0' && number <= u'2')
        {
            const int32_t k = number - u'0';
            writer.AppendFloat(k == 0 ? value0 : k == 1 ? value1 : value2, decimals);
            result.writtenValues |= 1u << k;
        }
    }
    writer.End();
    result.length = writer.Length();
    return result;
}
} // namespace text_kit
