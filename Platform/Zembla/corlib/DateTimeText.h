#pragma once

// Date-time texts of the class library for the invariant and en-US cultures
// (the current culture is en-US, as for numbers in NumberText.h):
// - the standard formats d, D, t, T, f, F, g, G and s, each a pattern of the
//   culture;
// - custom formats of these specifiers: d dd (day), ddd dddd (day name),
//   M MM (month), MMM MMMM (month name), y yy yyy.. (year), h hh (12-hour),
//   H HH (24-hour), m mm, s ss, f.. F.. (fractions of a second, F without
//   trailing zeros), t tt (designator), ":" and "/" (the culture's
//   separators), quoted literals '..' and "..", a backslash escaping one
//   character and "%" before a lone specifier; any other character stands for
//   itself;
// - the general date parser: a date in the culture's month/day/year order
//   (or year-first with "-"), a time h:mm[:ss[.fffffff]] with an optional
//   AM/PM designator, either one alone (a time alone is on today's date, a
//   date alone at midnight), white space around and between them. The result
//   has the unspecified kind.
// A format that is neither a standard one nor valid raises FormatException; a
// text the parser does not take raises FormatException too.

#include "Platform/Zembla/corlib/DateTime.h"

#include <string>
#include <string_view>

namespace zembla
{
struct DateTimeFormat
{
    std::u16string_view shortDatePattern;
    std::u16string_view longDatePattern;
    std::u16string_view shortTimePattern;
    std::u16string_view longTimePattern;
    std::u16string_view amDesignator;
    std::u16string_view pmDesignator;
    std::u16string_view dateSeparator;
    std::u16string_view timeSeparator;
    const std::u16string_view* dayNames; // 7, from Sunday
    const std::u16string_view* abbreviatedDayNames;
    const std::u16string_view* monthNames; // 12, from January
    const std::u16string_view* abbreviatedMonthNames;
};

const DateTimeFormat& InvariantDateTimeFormat();
const DateTimeFormat& EnUsDateTimeFormat();
const DateTimeFormat& CurrentDateTimeFormat();

// An empty format is "G".
std::u16string DateTimeText(DateTime value, std::u16string_view format, const DateTimeFormat& culture);
Ref<String> FormatDateTime(DateTime value, std::u16string_view format, const DateTimeFormat& culture);
DateTime ParseDateTime(std::u16string_view text, const DateTimeFormat& culture);
// The parser without raising: false for text it does not take.
bool TryParseDateTime(std::u16string_view text, const DateTimeFormat& culture, DateTime& value);
} // namespace zembla
