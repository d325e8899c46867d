#pragma once

// UTF-8 and UTF-16 conversion for managed strings. Both directions are
// lenient: a malformed UTF-8 sequence (bad lead or continuation byte, overlong
// form, encoded surrogate, code point above U+10FFFF, truncation) and an
// unpaired UTF-16 surrogate each become U+FFFD.

#include <cstddef>

namespace zembla
{
// Units the UTF-8 text needs in UTF-16.
size_t Utf16LengthOfUtf8(const char* utf8, size_t byteCount);
// Writes Utf16LengthOfUtf8 units to `out`; returns that count.
size_t Utf8ToUtf16(const char* utf8, size_t byteCount, char16_t* out);
// Writes at most `capacity` bytes, never a partial sequence; returns the
// bytes written. 3 bytes per unit always suffice.
size_t Utf16ToUtf8(const char16_t* units, size_t length, char* out, size_t capacity);
} // namespace zembla
