/*
 * Converts text between UTF-8 and UTF-16 in buffers supplied by the caller, without allocating or
 * reporting errors. The counting and writing functions for UTF-8 input share DecodeUtf8, so they
 * split malformed bytes alike and a caller can count, allocate and then write. The opposite
 * direction has no counting pass and stops when the next character does not fit.
 */
#include "Platform/Zembla/corlib/StringConversion.h"

#include <cstdint>

namespace zembla
{
namespace
{
constexpr char32_t kReplacement = 0xFFFD;

// Decodes one code point at bytes[index], advancing index past it.
char32_t DecodeUtf8(const unsigned char* bytes, size_t count, size_t& index)
{
    // The caller must ensure index < count. At least this byte is consumed, so the loops that call
    // this make progress even on bad input.
    const unsigned char lead = bytes[index++];
    if (lead < 0x80)
        return lead;
    int continuation;
    char32_t codePoint;
    char32_t minimum;
    if (lead == 0xC0 || lead == 0xC1 || lead > 0xF4)
        return kReplacement; // can only start overlong or out-of-range forms
    // Leads above F4 are already gone, so what matches none of these patterns is a stray
    // continuation byte, 80 to BF.
    if ((lead & 0xE0) == 0xC0)
    {
        continuation = 1;
        codePoint = lead & 0x1F;
        minimum = 0x80;
    }
    else if ((lead & 0xF0) == 0xE0)
    {
        continuation = 2;
        codePoint = lead & 0x0F;
        // The smallest value that needs three bytes; E0 80 80 decodes to 0, falls below it and is
        // rejected as overlong.
        minimum = 0x800;
    }
    else if ((lead & 0xF8) == 0xF0)
    {
        continuation = 3;
        codePoint = lead & 0x07;
        minimum = 0x10000;
    }
    else
        return kReplacement;
    for (int i = 0; i < continuation; ++i)
    {
        // A missing or wrong continuation byte ends the bad sequence before it.
        if (index >= count || (bytes[index] & 0xC0) != 0x80)
            return kReplacement;
        // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
        codePoint = (codePoint << 6) | (bytes[index++] & 0x3F);
    }
    // The whole sequence has been consumed by now, so ED A0 80, which encodes the surrogate D800,
    // yields a single replacement for its three bytes.
    if (codePoint < minimum || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF))
        return kReplacement;
    return codePoint;
}
} // namespace

size_t Utf16LengthOfUtf8(const char* utf8, size_t byteCount)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(utf8);
    size_t units = 0;
    // The loop has no increment because DecodeUtf8 moves index.
    for (size_t index = 0; index < byteCount;)
        units += DecodeUtf8(bytes, byteCount, index) >= 0x10000 ? 2 : 1;
    return units;
}

size_t Utf8ToUtf16(const char* utf8, size_t byteCount, char16_t* out)
{
    // There is no bounds check on out; it must have room for the count Utf16LengthOfUtf8 gives for
    // the same bytes.
    const auto* bytes = reinterpret_cast<const unsigned char*>(utf8);
    size_t units = 0;
    for (size_t index = 0; index < byteCount;)
    {
        const char32_t codePoint = DecodeUtf8(bytes, byteCount, index);
        if (codePoint >= 0x10000)
        {
            // The 20-bit offset is split into two halves: U+1F600 gives 0xF600, hence D83D and
            // DE00.
            const char32_t offset = codePoint - 0x10000;
            out[units++] = static_cast<char16_t>(0xD800 + (offset >> 10));
            out[units++] = static_cast<char16_t>(0xDC00 + (offset & 0x3FF));
        }
        else
            out[units++] = static_cast<char16_t>(codePoint);
    }
    return units;
}

size_t Utf16ToUtf8(const char16_t* units, size_t length, char* out, size_t capacity)
{
    size_t written = 0;
    for (size_t i = 0; i < length; ++i)
    {
        char32_t codePoint = units[i];
        // The length test must come before the look at the next unit, so a high surrogate at the
        // end counts as unpaired.
        if (codePoint >= 0xD800 && codePoint <= 0xDBFF && i + 1 < length && units[i + 1] >= 0xDC00 &&
            units[i + 1] <= 0xDFFF)
        {
            // Reverses the split above. The extra ++i skips the low half, which would otherwise be
            // read again as an unpaired surrogate.
            codePoint = 0x10000 + ((codePoint - 0xD800) << 10) + (units[i + 1] - 0xDC00);
            ++i;
        }
        else if (codePoint >= 0xD800 && codePoint <= 0xDFFF)
            codePoint = kReplacement;

        unsigned char encoded[4];
        size_t size;
        if (codePoint < 0x80)
        {
            encoded[0] = static_cast<unsigned char>(codePoint);
            size = 1;
        }
        else if (codePoint < 0x800)
        {
            encoded[0] = static_cast<unsigned char>(0xC0 | (codePoint >> 6));
            encoded[1] = static_cast<unsigned char>(0x80 | (codePoint & 0x3F));
            size = 2;
        }
        else if (codePoint < 0x10000)
        {
            encoded[0] = static_cast<unsigned char>(0xE0 | (codePoint >> 12));
            encoded[1] = static_cast<unsigned char>(0x80 | ((codePoint >> 6) & 0x3F));
            encoded[2] = static_cast<unsigned char>(0x80 | (codePoint & 0x3F));
            size = 3;
        }
        else
        {
            encoded[0] = static_cast<unsigned char>(0xF0 | (codePoint >> 18));
            encoded[1] = static_cast<unsigned char>(0x80 | ((codePoint >> 12) & 0x3F));
            encoded[2] = static_cast<unsigned char>(0x80 | ((codePoint >> 6) & 0x3F));
            encoded[3] = static_cast<unsigned char>(0x80 | (codePoint & 0x3F));
            size = 4;
        }
        // Checked for the whole character before any byte is copied. written never exceeds
        // capacity, so the subtraction cannot wrap.
        if (capacity - written < size)
            break;
        for (size_t b = 0; b < size; ++b)
            out[written++] = static_cast<char>(encoded[b]);
    }
    return written;
}
} // namespace zembla
