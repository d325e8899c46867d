#pragma once

#include <cstddef>
#include <cstdint>

// Text conversion between UTF-8 and UTF-16. Characters above U+FFFF become the
// single unit U+FFFD on the way to UTF-16, so the UTF-16 side always has one
// unit per character and at most one unit per UTF-8 byte; callers size their
// buffers on that.

enum ConversionResult
{
    kConversionOK = 0,
    kConversionSourceExhausted = 1, // a sequence is cut off by the end of the source
    kConversionTargetExhausted = 2,
    kConversionSourceIllegal = 3,
};

// Whether one UTF-8 sequence of `length` bytes is legal.
bool IsLegalUtf8Sequence(const uint8_t* bytes, int length);

// Converts and advances both cursors. The target is not bounded: it must hold
// at least one unit per source byte. Strict mode stops at a value that is no
// character; lenient mode writes U+FFFD for it.
ConversionResult Utf8ToUtf16(const uint8_t** sourceCursor, const uint8_t* sourceEnd, uint16_t** targetCursor,
                             bool lenient);
// Converts and advances both cursors; a lone surrogate stops strict mode and is
// encoded by itself in lenient mode.
ConversionResult Utf16ToUtf8(const uint16_t** sourceCursor, const uint16_t* sourceEnd, uint8_t** targetCursor,
                             uint8_t* targetEnd, bool lenient);

// Whole-range lenient conversions. False with a count of 0 for illegal input;
// a truncated last sequence is dropped and counts as success.
// `target` holds at least `byteCount` units.
bool Utf8ToUtf16Lenient(const char* bytes, size_t byteCount, uint16_t* target, size_t& outUnitCount);
// `target` holds at least 4 x `unitCount` bytes.
bool Utf16ToUtf8Lenient(const uint16_t* units, size_t unitCount, char* target, size_t& outByteCount);
