#pragma once

// TextKitTextInput: how text becomes the code buffer a text lays out, one
// UTF-32 code per character ended by a 0, and the formatted-number input that
// writes digits into a fixed character buffer without making strings.
//
// Code buffer growth: for n input characters the buffer becomes n + 256 long
// when n > 1024, else the next power of two of n + 1; it grows only when n is
// at least its length and never shrinks.

#include "Platform/Zembla/corlib/Array.h"
#include "Platform/Zembla/corlib/String.h"

#include <cstdint>

namespace text_kit
{
class TextKitTextInput
{
public:
    // The formatted characters: 255 at most, then the ending 0.
    static constexpr int32_t kFormattedCapacity = 256;
    // The value a missing value of the one- and two-value formats writes.
    static constexpr float kMissingValue = 255.0f;

    static int32_t CodeBufferLength(int32_t characters);

    // The text's codes: with parseEscapes, \n \r \t, \uXXXX, \UXXXXXXXX and a
    // doubled backslash (which keeps the character after it as it is) are
    // read; a sequence cut short by the end stays as typed. Surrogate pairs
    // become one code, a lone surrogate passes unchanged. A null text gives an
    // empty buffer (a null buffer is made).
    static void StringToCodeBuffer(zembla::Ref<zembla::String> text,
                                   zembla::Ref<zembla::Array<int32_t>>& buffer, bool parseEscapes);
    // The first `length` characters, surrogate pairs joined, no escapes.
    static void CopyInputBuffer(zembla::Ref<zembla::Array<char16_t>> chars, int32_t length,
                                zembla::Ref<zembla::Array<int32_t>>& buffer);
    // One code per character, a backslash before r, t or n read as that
    // control character. False, the buffer unchanged, for a null or empty
    // array; a buffer too short becomes the next power of two of length + 1.
    static bool CharactersToCodeBuffer(zembla::Ref<zembla::Array<char16_t>> chars,
                                       zembla::Ref<zembla::Array<int32_t>>& buffer);

    struct FormatResult
    {
        // Characters written before the ending 0.
        int32_t length;
        // Bit k set when value k was written.
        uint32_t writtenValues;
    };
    // Copies the format into chars (kFormattedCapacity long), a placeholder
    // {k} or {k:d} written as value k (0 to 2; another k writes nothing)
    // with d decimals, which stay in force for later placeholders until
    // another colon sets them (a count below 0 counts as 0; rounding stops at 9).
    // A `{` with no room for its value number and closer is written as text;
    // characters past 255 are dropped. Ends the characters with a 0.
    static FormatResult FormatValues(zembla::Ref<zembla::String> format, float value0, float value1,
                                     float value2, zembla::Ref<zembla::Array<char16_t>> chars);
    // The value of 4 (or 8) hexadecimal digits from `index`, most significant
    // first; a unit that is no digit counts 15.
    static int32_t ReadHex4(const char16_t* units, int32_t index);
    static int32_t ReadHex8(const char16_t* units, int32_t index);

    // Added to a non-negative value before its digits are written: 0.5 x 10^-d
    // for d decimals (0 to 9).
    static const float kRoundingAddends[10];
};
} // namespace text_kit
