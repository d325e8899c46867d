/*
 * Turns strings and character arrays into code buffers ended by a 0, and formats up to three
 * numbers into a fixed character array. StringToCodeBuffer sizes the buffer, then runs a converter
 * chosen once for the processor: it widens runs of plain units in bulk and leaves escapes,
 * surrogates and short tails to ConvertUnit. The conversions rely on writing no more codes than
 * they read units, so a buffer one longer than the input holds the codes and the 0. FormatValues
 * works apart from them, walking the format and sending its output through FormattedWriter, which
 * enforces the capacity.
 */
#include "scripts/TextKit/TextKitTextInput.h"

#include "managed/OrvexEngine/Math/Mathf.h"
#include "scripts/TextKit/TextKitUtilities.h"

#include <algorithm>
#include <cmath>

#if defined(__x86_64__)
#include <immintrin.h>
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

// Each half carries ten bits above its base, and pairs count from 0x10000: 0xD83D with 0xDE00
// gives (0x3D << 10) + 0x200 + 0x10000 = 0x1F600. Both units must already have passed the
// surrogate tests.
int32_t JoinSurrogates(char16_t high, char16_t low)
{
    return ((static_cast<int32_t>(high) - 0xD800) << 10) + (static_cast<int32_t>(low) - 0xDC00) + 0x10000;
}

// Writes the code of the unit at i, read as an escape or a surrogate pair
// where it starts one, and gives the index of the last unit it read.
[[gnu::always_inline]] inline int32_t ConvertUnit(const char16_t* units, int32_t length, int32_t i,
                                                  int32_t* codes, int32_t& j, bool parseEscapes)
{
    const char16_t unit = units[i];
    // A backslash that ends the text, or stands before a unit not handled below, falls through and
    // is written as itself.
    if (parseEscapes && unit == u'\\' && i + 1 < length)
    {
        const char16_t next = units[i + 1];
        // The escape spans ten units, i to i + 9, so its last digit must lie inside the text
        // before ReadHex8 reads it unchecked.
        if (next == u'U' && i + 9 < length)
        {
            codes[j++] = TextKitTextInput::ReadHex8(units, i + 2);
            return i + 9;
        }
        if (next == u'u' && i + 5 < length)
        {
            codes[j++] =
                static_cast<int32_t>(static_cast<char16_t>(TextKitTextInput::ReadHex4(units, i + 2)));
            return i + 5;
        }
        // The unit after the two backslashes is consumed here as well, so it cannot complete an
        // escape: two backslashes and an n give a backslash and an n, not a line feed.
        if (next == u'\\' && i + 2 < length)
        {
            codes[j++] = u'\\';
            codes[j++] = units[i + 2];
            return i + 2;
        }
        if (next == u'n' || next == u'r' || next == u't')
        {
            codes[j++] = next == u'n' ? 10 : next == u'r' ? 13 : 9;
            return i + 1;
        }
    }
    if (IsHighSurrogate(unit) && i + 1 < length && IsLowSurrogate(units[i + 1]))
    {
        codes[j++] = JoinSurrogates(unit, units[i + 1]);
        return i + 1;
    }
    codes[j++] = unit;
    return i;
}

// A plain unit is neither the escape character nor a surrogate. The
// conversions widen runs of plain units a step at a time: a step widens all
// its units with no branch, then tests them at once and ends the run at its
// first unit that is not plain (the codes written from there on are written
// again). From that unit the units go one at a time until a step fits again,
// as escapes may read past a step; so do the last few units, fewer than the
// shortest step. Each gives the number of codes written.
using ConvertUnitsFunction = int32_t (*)(const char16_t* units, int32_t length, int32_t* codes,
                                         bool parseEscapes);
constexpr int32_t kShortestStep = 8;

// Without parsed escapes, the escape character tested is a surrogate.
char16_t EscapeCharacter(bool parseEscapes)
{
    // 0xD800 already fails the surrogate test, so comparing with it changes no result and the
    // converters need no second form without escapes.
    return parseEscapes ? u'\\' : char16_t{0xD800};
}

#if defined(__x86_64__)

// The constants of the plain test, set once per conversion. Masking with 0xF800 keeps the top five
// bits, which equal 0xD800 for exactly 0xD800 to 0xDFFF, so one compare finds both surrogate
// halves.
struct PlainTestSse2
{
    __m128i escapes;
    __m128i surrogateMask;
    __m128i surrogate;
};

// Lanes of all ones where a unit is not plain.
[[gnu::always_inline]] inline __m128i NotPlainSse2(const PlainTestSse2& test, __m128i block)
{
    return _mm_or_si128(_mm_cmpeq_epi16(block, test.escapes),
                        _mm_cmpeq_epi16(_mm_and_si128(block, test.surrogateMask), test.surrogate));
}

// Steps of sixteen units and a last one of eight; gives the number of plain
// units widened from the start of `units`.
[[gnu::always_inline]] inline int32_t WidenPlainRunSse2(const PlainTestSse2& test, const char16_t* units,
                                                        int32_t available, int32_t* codes)
{
    const __m128i zero = _mm_setzero_si128();
    int32_t n = 0;
    for (; n + 16 <= available; n += 16)
    {
        const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(units + n));
        const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(units + n + 8));
        __m128i* out = reinterpret_cast<__m128i*>(codes + n);
        _mm_storeu_si128(out, _mm_unpacklo_epi16(low, zero));
        _mm_storeu_si128(out + 1, _mm_unpackhi_epi16(low, zero));
        _mm_storeu_si128(out + 2, _mm_unpacklo_epi16(high, zero));
        _mm_storeu_si128(out + 3, _mm_unpackhi_epi16(high, zero));
        // Packing turns each 16-bit lane into a byte, so the mask has one bit per unit and its
        // lowest set bit is the unit's index in the step.
        const __m128i notPlain = _mm_packs_epi16(NotPlainSse2(test, low), NotPlainSse2(test, high));
        if (const int mask = _mm_movemask_epi8(notPlain); mask != 0)
            return n + __builtin_ctz(static_cast<unsigned>(mask));
    }
    if (n + 8 <= available)
    {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(units + n));
        __m128i* out = reinterpret_cast<__m128i*>(codes + n);
        _mm_storeu_si128(out, _mm_unpacklo_epi16(block, zero));
        _mm_storeu_si128(out + 1, _mm_unpackhi_epi16(block, zero));
        // Unpacked lanes give two mask bits per unit, hence the halving: if unit 3 is the first
        // not plain, it sets bits 6 and 7, and 6 / 2 = 3.
        if (const int mask = _mm_movemask_epi8(NotPlainSse2(test, block)); mask != 0)
            return n + __builtin_ctz(static_cast<unsigned>(mask)) / 2;
        n += 8;
    }
    return n;
}

int32_t ConvertUnitsSse2(const char16_t* units, int32_t length, int32_t* codes, bool parseEscapes)
{
    const PlainTestSse2 test{_mm_set1_epi16(static_cast<short>(EscapeCharacter(parseEscapes))),
                             _mm_set1_epi16(static_cast<short>(0xF800)),
                             _mm_set1_epi16(static_cast<short>(0xD800))};
    int32_t j = 0;
    for (int32_t i = 0; i < length; ++i)
    {
        if (i + kShortestStep <= length)
        {
            // A step stores all its codes even when the run ends early. ConvertUnit never writes
            // more codes than it reads units, so j never passes i, and a step that fits the units
            // left also fits the buffer.
            const int32_t plain = WidenPlainRunSse2(test, units + i, length - i, codes + j);
            i += plain;
            j += plain;
            if (i >= length)
                break;
        }
        // Takes the unit that ended the run or one of a short tail, and leaves i on the last unit
        // read for the loop's ++i.
        i = ConvertUnit(units, length, i, codes, j, parseEscapes);
    }
    return j;
}

#define TEXT_KIT_AVX2_INLINE __attribute__((target("avx2"), always_inline)) inline

struct PlainTestAvx2
{
    __m256i escapes;
    __m256i surrogateMask;
    __m256i surrogate;
};

// Lanes of all ones where a unit is not plain.
TEXT_KIT_AVX2_INLINE __m256i NotPlainAvx2(const PlainTestAvx2& test, __m256i block)
{
    return _mm256_or_si256(_mm256_cmpeq_epi16(block, test.escapes),
                           _mm256_cmpeq_epi16(_mm256_and_si256(block, test.surrogateMask), test.surrogate));
}

// Sixteen units, loaded once: widened into their codes, and given back for
// the test (loading them again for it took about a sixth of a conversion's
// time on a 1,000-character text).
TEXT_KIT_AVX2_INLINE __m256i WidenSixteenAvx2(const char16_t* units, int32_t* codes)
{
    const __m256i block = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(units));
    auto* out = reinterpret_cast<__m256i*>(codes);
    _mm256_storeu_si256(out, _mm256_cvtepu16_epi32(_mm256_castsi256_si128(block)));
    _mm256_storeu_si256(out + 1, _mm256_cvtepu16_epi32(_mm256_extracti128_si256(block, 1)));
    return block;
}

// Steps of thirty-two units and last ones of sixteen and eight: about half
// the instructions per unit of the SSE2 steps.
TEXT_KIT_AVX2_INLINE int32_t WidenPlainRunAvx2(const PlainTestAvx2& test, const char16_t* units,
                                               int32_t available, int32_t* codes)
{
    // The steps shrink from 32 to 16 to 8: 60 plain units take one of each and return 56, leaving
    // four to the caller.
    int32_t n = 0;
    for (; n + 32 <= available; n += 32)
    {
        // One test for the step; the mask is made only for the step that
        // ends the run.
        const __m256i first = NotPlainAvx2(test, WidenSixteenAvx2(units + n, codes + n));
        const __m256i second = NotPlainAvx2(test, WidenSixteenAvx2(units + n + 16, codes + n + 16));
        const __m256i either = _mm256_or_si256(first, second);
        if (!_mm256_testz_si256(either, either))
        {
            // Each half's mask goes through uint32_t first, since a negative int would extend its
            // sign over the upper 32 bits. With two bits per unit, a first hit at unit 20 sets
            // bits 40 and 41, and 40 / 2 = 20.
            const uint64_t mask = static_cast<uint32_t>(_mm256_movemask_epi8(first)) |
                                  static_cast<uint64_t>(static_cast<uint32_t>(_mm256_movemask_epi8(second)))
                                      << 32;
            return n + __builtin_ctzll(mask) / 2;
        }
    }
    if (n + 16 <= available)
    {
        const __m256i notPlain = NotPlainAvx2(test, WidenSixteenAvx2(units + n, codes + n));
        if (const int mask = _mm256_movemask_epi8(notPlain); mask != 0)
            return n + __builtin_ctz(static_cast<unsigned>(mask)) / 2;
        n += 16;
    }
    if (n + 8 <= available)
    {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(units + n));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(codes + n), _mm256_cvtepu16_epi32(block));
        const __m128i notPlain =
            _mm_or_si128(_mm_cmpeq_epi16(block, _mm256_castsi256_si128(test.escapes)),
                         _mm_cmpeq_epi16(_mm_and_si128(block, _mm256_castsi256_si128(test.surrogateMask)),
                                         _mm256_castsi256_si128(test.surrogate)));
        if (const int mask = _mm_movemask_epi8(notPlain); mask != 0)
            return n + __builtin_ctz(static_cast<unsigned>(mask)) / 2;
        n += 8;
    }
    return n;
}
#undef TEXT_KIT_AVX2_INLINE

// Must give the same codes as ConvertUnitsSse2, since the processor alone decides which of the two
// runs.
__attribute__((target("avx2"))) int32_t ConvertUnitsAvx2(const char16_t* units, int32_t length,
                                                         int32_t* codes, bool parseEscapes)
{
    const PlainTestAvx2 test{_mm256_set1_epi16(static_cast<short>(EscapeCharacter(parseEscapes))),
                             _mm256_set1_epi16(static_cast<short>(0xF800)),
                             _mm256_set1_epi16(static_cast<short>(0xD800))};
    int32_t j = 0;
    for (int32_t i = 0; i < length; ++i)
    {
        if (i + kShortestStep <= length)
        {
            const int32_t plain = WidenPlainRunAvx2(test, units + i, length - i, codes + j);
            i += plain;
            j += plain;
            if (i >= length)
                break;
        }
        i = ConvertUnit(units, length, i, codes, j, parseEscapes);
    }
    return j;
}

// Chosen once, by what the processor runs.
ConvertUnitsFunction SelectConvertUnits()
{
    // SSE2 belongs to every x86-64 processor, so the fallback needs no test of its own.
    return __builtin_cpu_supports("avx2") ? &ConvertUnitsAvx2 : &ConvertUnitsSse2;
}
#else
int32_t ConvertUnitsScalar(const char16_t* units, int32_t length, int32_t* codes, bool parseEscapes)
{
    const char16_t escape = EscapeCharacter(parseEscapes);
    int32_t j = 0;
    for (int32_t i = 0; i < length; ++i)
    {
        for (; i < length && units[i] != escape && (units[i] & 0xF800) != 0xD800; ++i)
            codes[j++] = units[i];
        if (i >= length)
            break;
        i = ConvertUnit(units, length, i, codes, j, parseEscapes);
    }
    return j;
}

ConvertUnitsFunction SelectConvertUnits()
{
    return &ConvertUnitsScalar;
}
#endif

// Makes the buffer long enough for n characters and their ending 0.
void EnsureCodeBuffer(zembla::Ref<zembla::Array<int32_t>>& buffer, int32_t characters)
{
    // Equal lengths also need a new array, because the ending 0 takes a slot: a buffer of 8 holds
    // 7 characters, and 8 characters bring one of 16. The old codes are not copied, and the
    // caller's reference moves to the new array.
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
        // Index 254 is the last one written here, which leaves slot 255 for End however long the
        // output grows.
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
        // The body runs once even for 0, which so writes its single digit. A 64-bit value has at
        // most 19 digits, so the 20 slots suffice.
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
        // Adding half a unit of the last place rounds the value, and doing so before the split
        // lets a carry reach the whole part: 1.996 with 2 decimals becomes 2.001 and writes 2.00.
        // Past 9 decimals the last addend is used.
        number += static_cast<double>(TextKitTextInput::kRoundingAddends[std::min(9, decimals)]);
        // Just below the largest int64_t, about 9.22e18, so the cast stays in range; infinity is
        // caught by the same test.
        constexpr double kLargest = 9.0e18;
        const int64_t whole =
            number >= kLargest ? static_cast<int64_t>(kLargest) : static_cast<int64_t>(number);
        AppendInteger(whole);
        if (decimals <= 0)
            return;
        Put(u'.');
        // A clamped number gets zeros for decimals, as infinity minus the whole part would still
        // be infinite.
        double fraction = number >= kLargest ? 0.0 : number - static_cast<double>(whole);
        for (int32_t i = 0; i < decimals; ++i)
        {
            fraction *= 10.0;
            // Multiplying by 10 can round up to 10.0, and the limit keeps the result a single
            // digit.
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

// Leaves room for the ending 0 under both rules: 1024 characters give 2048 slots, 1025 give 1281.
int32_t TextKitTextInput::CodeBufferLength(int32_t characters)
{
    return characters > 1024 ? characters + 256 : OrvexEngine::Mathf::NextPowerOfTwo(characters + 1);
}

// Reads four units without knowing the text's length, so the caller checks the range. The digits
// 00E9 build up as 0, 0, 14, then 14 * 16 + 9 = 233.
int32_t TextKitTextInput::ReadHex4(const char16_t* units, int32_t index)
{
    int32_t value = 0;
    for (int32_t i = 0; i < 4; ++i)
        value = (value << 4) + TextKitUtilities::HexDigitValue(units[index + i]);
    return value;
}

int32_t TextKitTextInput::ReadHex8(const char16_t* units, int32_t index)
{
    // Unsigned, so a first digit of 8 or more can reach the top bit without signed overflow;
    // FFFFFFFF comes out as -1.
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
        // Older codes may remain further on in a reused buffer; the 0 in the first slot is what
        // makes the text empty.
        EnsureCodeBuffer(buffer, 0);
        buffer->Data()[0] = 0;
        return;
    }
    const int32_t length = text->Length();
    EnsureCodeBuffer(buffer, length);
    const char16_t* units = text->Chars();
    int32_t* codes = buffer->Data();
    static const ConvertUnitsFunction s_ConvertUnits = SelectConvertUnits();
    codes[s_ConvertUnits(units, length, codes, parseEscapes)] = 0;
}

void TextKitTextInput::CopyInputBuffer(zembla::Ref<zembla::Array<char16_t>> chars, int32_t length,
                                       zembla::Ref<zembla::Array<int32_t>>& buffer)
{
    // A null array counts as empty, and a length below 0 or past the array is pulled into range,
    // which bounds the reads below.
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
    // Powers of two apply at every length here, where EnsureCodeBuffer changes rule past 1024:
    // 2000 characters give 2048 slots, not 2256.
    if (buffer == nullptr || length >= buffer->Length())
        buffer = zembla::Array<int32_t>::New(OrvexEngine::Mathf::NextPowerOfTwo(length + 1));
    const char16_t* units = chars->Data();
    int32_t* codes = buffer->Data();
    int32_t j = 0;
    for (int32_t i = 0; i < length; ++i)
    {
        const char16_t unit = units[i];
        // Other backslashes are kept, and a doubled one has no meaning of its own: two backslashes
        // and an n give a backslash and a 10. Surrogates are not joined either, so a pair stays
        // two codes.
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
    // FormattedWriter checks against kFormattedCapacity and not the array's length, so a shorter
    // array is refused before anything is written.
    if (chars == nullptr || chars->Length() < kFormattedCapacity)
        return result;
    FormattedWriter writer(chars->Data());
    const int32_t length = format == nullptr ? 0 : format->Length();
    const char16_t* units = format == nullptr ? nullptr : format->Chars();
    // Kept outside the loop so that a count carries over: with values 1.5 and 2.25, {0:2} {1}
    // writes 1.50 2.25.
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
            // Moves to the place of the closing character, which is not compared with anything,
            // and the loop's ++i steps over it.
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
