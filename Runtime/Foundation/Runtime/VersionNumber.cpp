/*
 * Reads a version text left to right with one cursor and packs each field into its own nibble. The
 * text may stop after any field; missing numbers stay 0, and malformed text is not rejected.
 */
#include "Runtime/Foundation/Runtime/VersionNumber.h"

namespace
{
inline bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

inline uint32_t DigitValue(char c)
{
    return IsDigit(c) ? static_cast<uint32_t>(c - '0') : 0u;
}

uint32_t ReleaseTypeNibble(char letter)
{
    switch (letter)
    {
    case 'a':
    case 'A':
        return 4;
    case 'b':
    case 'B':
        return 6;
    case 'd':
    case 'D':
        return 2;
    case 'f':
    case 'F':
        return 8;
    case 'p':
    case 'P':
        return 10;
    case 'r':
    case 'R':
        return 8;
    default:
        return 0;
    }
}
} // namespace

uint32_t VersionStringToNumber(const char* text)
{
    if (text == nullptr || text[0] == '\0')
        return 0;

    const char* cursor = text;
    // A first character that is not a digit counts as 0 but is still consumed.
    uint32_t major = DigitValue(*cursor++);
    // A second major digit is 0 to 8 only: the format never reached 19.
    if (*cursor >= '0' && *cursor <= '8')
        major = major * 10 + DigitValue(*cursor++);

    uint32_t minor = 0;
    uint32_t fix = 0;
    if (*cursor == '.')
    {
        ++cursor;
        if (*cursor != '\0')
            minor = DigitValue(*cursor++);
        if (*cursor == '.')
        {
            ++cursor;
            if (*cursor != '\0')
                fix = DigitValue(*cursor++);
        }
    }

    // Text that ends before a type letter counts as a release, so "5.3" and "5.3.0r0" both give
    // 0x05308000.
    uint32_t type = ReleaseTypeNibble('r');
    uint32_t release[3] = {0, 0, 0};
    if (*cursor != '\0')
    {
        type = ReleaseTypeNibble(*cursor++);
        uint32_t digits[3];
        int count = 0;
        // At most three release digits are read and the rest of the text is ignored.
        while (count < 3 && IsDigit(*cursor))
            digits[count++] = DigitValue(*cursor++);
        // Most significant first: right-align into hundreds, tens, units.
        for (int i = 0; i < count; ++i)
            release[3 - count + i] = digits[i];
    }

    // "12.1.3f45" gives 0x12138045.
    return ((major / 10) % 10) << 28 | (major % 10) << 24 | (minor % 10) << 20 | (fix % 10) << 16 |
           (type & 0xF) << 12 | release[0] << 8 | release[1] << 4 | release[2];
}
