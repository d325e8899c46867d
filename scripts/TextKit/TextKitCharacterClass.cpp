/*
 * Classifies characters through ICU: most tests fetch the general category once and compare it
 * with the categories they accept, while white space and case mapping call ICU's own functions. No
 * state is kept, so calls are independent of each other.
 */
#include "scripts/TextKit/TextKitCharacterClass.h"

#include <unicode/uchar.h>

namespace text_kit::character_class
{
namespace
{
int32_t Category(int32_t c)
{
    return static_cast<int32_t>(u_charType(static_cast<UChar32>(c)));
}
} // namespace

bool IsWhiteSpace(int32_t c)
{
    // The ASCII white space (tab to carriage return, and the space) without
    // the property look-up: the layout asks for every character.
    if (c >= 0 && c < 0x80)
        return c == 0x20 || (c >= 0x09 && c <= 0x0D);
    // Tab and line feed are white space here but control characters by category, so IsSeparator
    // answers false for them.
    return u_isUWhiteSpace(static_cast<UChar32>(c)) != 0;
}

bool IsSeparator(int32_t c)
{
    const int32_t category = Category(c);
    return category == U_SPACE_SEPARATOR || category == U_LINE_SEPARATOR || category == U_PARAGRAPH_SEPARATOR;
}

bool IsControl(int32_t c)
{
    return Category(c) == U_CONTROL_CHAR;
}

// Symbols are left out: '+' and '$' have symbol categories, so they are not punctuation.
bool IsPunctuation(int32_t c)
{
    switch (Category(c))
    {
    case U_DASH_PUNCTUATION:
    case U_START_PUNCTUATION:
    case U_END_PUNCTUATION:
    case U_CONNECTOR_PUNCTUATION:
    case U_OTHER_PUNCTUATION:
    case U_INITIAL_PUNCTUATION:
    case U_FINAL_PUNCTUATION:
        return true;
    default:
        return false;
    }
}

// Of the numbers just decimal digits pass: superscript two (U+00B2) and Roman numeral one (U+2160)
// are refused.
bool IsLetterOrDigit(int32_t c)
{
    switch (Category(c))
    {
    case U_UPPERCASE_LETTER:
    case U_LOWERCASE_LETTER:
    case U_TITLECASE_LETTER:
    case U_MODIFIER_LETTER:
    case U_OTHER_LETTER:
    case U_DECIMAL_DIGIT_NUMBER:
        return true;
    default:
        return false;
    }
}

bool IsUpper(int32_t c)
{
    return Category(c) == U_UPPERCASE_LETTER;
}

bool IsLower(int32_t c)
{
    return Category(c) == U_LOWERCASE_LETTER;
}

int32_t ToUpper(int32_t c)
{
    return static_cast<int32_t>(u_toupper(static_cast<UChar32>(c)));
}

int32_t ToLower(int32_t c)
{
    return static_cast<int32_t>(u_tolower(static_cast<UChar32>(c)));
}
} // namespace text_kit::character_class
