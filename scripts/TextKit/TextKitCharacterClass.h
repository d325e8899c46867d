#pragma once

// Unicode character classes and case mapping for the layout, under the
// invariant culture: simple one-to-one case mappings, no locale rules.
// White space is the Unicode property, so the no-break space (0xA0) counts.

#include <cstdint>

namespace text_kit::character_class
{
bool IsWhiteSpace(int32_t c);
// Space, line and paragraph separators (categories Zs, Zl, Zp).
bool IsSeparator(int32_t c);
bool IsControl(int32_t c);
bool IsPunctuation(int32_t c);
bool IsLetterOrDigit(int32_t c);
bool IsUpper(int32_t c);
bool IsLower(int32_t c);
int32_t ToUpper(int32_t c);
int32_t ToLower(int32_t c);
} // namespace text_kit::character_class
