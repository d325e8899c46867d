/*
 * Converts text between UTF-8 and UTF-16 one character at a time, through cursors supplied by the
 * caller. When a conversion stops early, the source cursor is left at the start of the unconverted
 * character and the target cursor just past the last complete output. The whole-range functions
 * run these loops in lenient mode and turn the cursor distance into a count.
 */
#include "Runtime/Foundation/Strings/UnicodeConversion.h"

namespace
{
constexpr uint32_t kReplacementCharacter = 0xFFFD;
constexpr uint32_t kMaxBmp = 0xFFFF;
constexpr uint32_t kMaxLegalCodePoint = 0x10FFFF;
constexpr uint32_t kHighSurrogateStart = 0xD800;
constexpr uint32_t kHighSurrogateEnd = 0xDBFF;
constexpr uint32_t kLowSurrogateStart = 0xDC00;
constexpr uint32_t kLowSurrogateEnd = 0xDFFF;

// Classifies by the lead byte alone and does not validate. A stray continuation byte such as 0x85
// yields 0, and leads from 0xF8 up yield 4 or 5; IsLegalUtf8Sequence then rejects the resulting
// lengths or leads.
int TrailingByteCount(uint8_t lead)
{
    if (lead < 0xC0)
        return 0;
    if (lead < 0xE0)
        return 1;
    if (lead < 0xF0)
        return 2;
    if (lead < 0xF8)
        return 3;
    if (lead < 0xFC)
        return 4;
    return 5;
}

// What the shifted accumulation of a sequence of n + 1 bytes carries besides
// the code point: the lead marks and the continuation marks.
constexpr uint32_t kOffsetsFromUtf8[6] = {0x00000000, 0x00003080, 0x000E2080,
                                          0x03C82080, 0xFA082080, 0x82082080};
// Indexed by the total byte count of the encoded character; a one-byte character needs no mark.
constexpr uint8_t kFirstByteMark[5] = {0x00, 0x00, 0xC0, 0xE0, 0xF0};
} // namespace

bool IsLegalUtf8Sequence(const uint8_t* bytes, int length)
{
    if (length < 1 || length > 4)
        return false;
    uint8_t lead = bytes[0];
    if (length >= 2)
    {
        // Checks the third and fourth bytes only, because the range allowed for the second depends
        // on the lead.
        for (int i = length - 1; i >= 2; --i)
        {
            if (bytes[i] < 0x80 || bytes[i] > 0xBF)
                return false;
        }
        uint8_t second = bytes[1];
        if (second >= 0xC0)
            return false;
        // The narrowed ranges keep out overlong forms (after E0 and F0), surrogates (after ED) and
        // values above U+10FFFF (after F4). For example, ED A0 80 would decode to 0xD800.
        switch (lead)
        {
        case 0xE0:
            if (second < 0xA0)
                return false;
            break;
        case 0xED:
            if (second >= 0xA0)
                return false;
            break;
        case 0xF0:
            if (second < 0x90)
                return false;
            break;
        case 0xF4:
            if (second >= 0x90)
                return false;
            break;
        default:
            if (second < 0x80)
                return false;
            break;
        }
    }
    // C0 and C1 could only start overlong forms of characters below 0x80, and 0x80 to 0xBF cannot
    // start a sequence.
    return lead < 0x80 || (lead >= 0xC2 && lead <= 0xF4);
}

ConversionResult Utf8ToUtf16(const uint8_t** sourceCursor, const uint8_t* sourceEnd, uint16_t** targetCursor,
                             bool lenient)
{
    ConversionResult result = kConversionOK;
    const uint8_t* source = *sourceCursor;
    uint16_t* target = *targetCursor;
    while (source < sourceEnd)
    {
        // A byte below 0x80 is a whole, legal sequence of its own.
        if (*source < 0x80)
        {
            *target++ = *source++;
            continue;
        }
        int trailing = TrailingByteCount(*source);
        // The length test must come first, since the legality check reads all the trailing bytes.
        // With only E2 82 left, trailing is 2 and so is the remainder, so the source stays at E2.
        if (trailing >= sourceEnd - source)
        {
            result = kConversionSourceExhausted;
            break;
        }
        // This applies in lenient mode too: malformed bytes stop the conversion instead of being
        // replaced.
        if (!IsLegalUtf8Sequence(source, trailing + 1))
        {
            result = kConversionSourceIllegal;
            break;
        }
        const uint8_t* lead = source;
        uint32_t value = 0;
        // Adds whole bytes, marks included, and removes the marks in one subtraction afterwards.
        // E2 82 AC accumulates to 0xE412C, and taking away 0xE2080 leaves 0x20AC.
        for (int i = 0; i <= trailing; ++i)
        {
            value <<= 6;
            value += *source++;
        }
        value -= kOffsetsFromUtf8[trailing];

        if (value > kMaxBmp && value <= kMaxLegalCodePoint)
        {
            *target++ = static_cast<uint16_t>(kReplacementCharacter);
        }
        else if (value > kMaxLegalCodePoint || (value >= kHighSurrogateStart && value <= kLowSurrogateEnd))
        {
            if (!lenient)
            {
                source = lead;
                result = kConversionSourceIllegal;
                break;
            }
            *target++ = static_cast<uint16_t>(kReplacementCharacter);
        }
        else
        {
            *target++ = static_cast<uint16_t>(value);
        }
    }
    *sourceCursor = source;
    *targetCursor = target;
    return result;
}

ConversionResult Utf16ToUtf8(const uint16_t** sourceCursor, const uint16_t* sourceEnd, uint8_t** targetCursor,
                             uint8_t* targetEnd, bool lenient)
{
    ConversionResult result = kConversionOK;
    const uint16_t* source = *sourceCursor;
    uint8_t* target = *targetCursor;
    while (source < sourceEnd)
    {
        // Remembered so that a stop can step back over the whole character, including both halves
        // of a surrogate pair.
        const uint16_t* unitStart = source;
        uint32_t value = *source++;
        if (value >= kHighSurrogateStart && value <= kHighSurrogateEnd)
        {
            if (source < sourceEnd)
            {
                uint32_t next = *source;
                if (next >= kLowSurrogateStart && next <= kLowSurrogateEnd)
                {
                    // Each half contributes ten bits: D83D DE00 gives 0xF400 + 0x200 + 0x10000 =
                    // 0x1F600.
                    value = ((value - kHighSurrogateStart) << 10) + (next - kLowSurrogateStart) + 0x10000;
                    ++source;
                }
                else if (!lenient)
                {
                    source = unitStart;
                    result = kConversionSourceIllegal;
                    break;
                }
            }
        }
        else if (!lenient && value >= kLowSurrogateStart && value <= kLowSurrogateEnd)
        {
            source = unitStart;
            result = kConversionSourceIllegal;
            break;
        }

        int byteCount = value < 0x80 ? 1 : value < 0x800 ? 2 : value < 0x10000 ? 3 : 4;
        // Checked before any byte is written, so the target never ends in a partial character.
        if (byteCount > targetEnd - target)
        {
            source = unitStart;
            result = kConversionTargetExhausted;
            break;
        }
        // The bytes are filled in from last to first, six bits at a time, while value shrinks to
        // what the lead byte holds. 0x20AC writes AC, then 82, then E2.
        target += byteCount;
        uint8_t* out = target;
        for (int i = byteCount; i > 1; --i)
        {
            *--out = static_cast<uint8_t>((value | 0x80) & 0xBF);
            value >>= 6;
        }
        *--out = static_cast<uint8_t>(value | kFirstByteMark[byteCount]);
    }
    *sourceCursor = source;
    *targetCursor = target;
    return result;
}

bool Utf8ToUtf16Lenient(const char* bytes, size_t byteCount, uint16_t* target, size_t& outUnitCount)
{
    const uint8_t* source = reinterpret_cast<const uint8_t*>(bytes);
    uint16_t* cursor = target;
    // Only illegal input counts as failure. Units converted before the illegal sequence remain in
    // the target, but the count is reported as 0.
    if (Utf8ToUtf16(&source, source + byteCount, &cursor, true) == kConversionSourceIllegal)
    {
        outUnitCount = 0;
        return false;
    }
    outUnitCount = static_cast<size_t>(cursor - target);
    return true;
}

bool Utf16ToUtf8Lenient(const uint16_t* units, size_t unitCount, char* target, size_t& outByteCount)
{
    const uint16_t* source = units;
    uint8_t* begin = reinterpret_cast<uint8_t*>(target);
    uint8_t* cursor = begin;
    // A single unit needs at most three bytes and a surrogate pair four, so four bytes per unit
    // cannot run out.
    if (Utf16ToUtf8(&source, source + unitCount, &cursor, begin + 4 * unitCount, true) ==
        kConversionSourceIllegal)
    {
        outByteCount = 0;
        return false;
    }
    outByteCount = static_cast<size_t>(cursor - begin);
    return true;
}
