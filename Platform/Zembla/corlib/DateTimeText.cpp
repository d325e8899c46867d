/*
 * Writes date-times as text and reads them back, using constant culture tables. For writing, a
 * one-character format is first expanded into a pattern, and AppendCustom then walks the pattern
 * and appends to the output; malformed formats raise FormatException. For reading, a Scanner moves
 * through the text once, first through an optional date and then an optional time, and
 * TryParseDateTime joins the two into ticks. ParseDateTime is the same with an exception in place
 * of false. The clock matters only for text that has a time but no date.
 */
#include "Platform/Zembla/corlib/DateTimeText.h"

#include "Platform/Zembla/ManagedThrow.h"
#include "Platform/Zembla/corlib/CompositeFormat.h"

#include <cstdio>

namespace zembla
{
namespace
{
// Indexed by the value of DayOfWeek, so Sunday must stay first.
constexpr std::u16string_view kDayNames[] = {u"Sunday",   u"Monday", u"Tuesday", u"Wednesday",
                                             u"Thursday", u"Friday", u"Saturday"};
constexpr std::u16string_view kAbbreviatedDayNames[] = {u"Sun", u"Mon", u"Tue", u"Wed",
                                                        u"Thu", u"Fri", u"Sat"};
// Indexed by month - 1.
constexpr std::u16string_view kMonthNames[] = {u"January",   u"February", u"March",    u"April",
                                               u"May",       u"June",     u"July",     u"August",
                                               u"September", u"October",  u"November", u"December"};
constexpr std::u16string_view kAbbreviatedMonthNames[] = {u"Jan", u"Feb", u"Mar", u"Apr", u"May", u"Jun",
                                                          u"Jul", u"Aug", u"Sep", u"Oct", u"Nov", u"Dec"};

// The initialisers are positional: short date, long date, short time, long time, AM and PM, date
// and time separators, then the four name tables. They must follow the member order of
// DateTimeFormat.
const DateTimeFormat kInvariant = {
    u"MM/dd/yyyy", u"dddd, dd MMMM yyyy", u"HH:mm",    u"HH:mm:ss",           u"AM", u"PM", u"/", u":",
    kDayNames,     kAbbreviatedDayNames,  kMonthNames, kAbbreviatedMonthNames};
const DateTimeFormat kEnUs = {
    u"M/d/yyyy", u"dddd, MMMM d, yyyy", u"h:mm tt",  u"h:mm:ss tt",         u"AM", u"PM", u"/", u":",
    kDayNames,   kAbbreviatedDayNames,  kMonthNames, kAbbreviatedMonthNames};

[[noreturn]] void RaiseFormat(const char* message)
{
    Raise(New<FormatException>(String::FromUtf8(message)));
}

// The width is a minimum: 7 in two digits gives "07", but 2024 in two digits stays "2024", so
// callers shorten the value themselves.
void AppendNumber(std::u16string& out, int64_t value, int digits)
{
    char text[32];
    const int length = std::snprintf(text, sizeof(text), "%0*lld", digits, static_cast<long long>(value));
    for (int i = 0; i < length; ++i)
        out.push_back(static_cast<char16_t>(text[i]));
}

// How often the character at the position repeats.
size_t RunLength(std::u16string_view format, size_t at)
{
    // The position must lie inside the format. The result is at least 1, which keeps the loop in
    // AppendCustom moving.
    size_t count = 1;
    while (at + count < format.size() && format[at + count] == format[at])
        ++count;
    return count;
}

void AppendCustom(std::u16string& out, DateTime value, std::u16string_view format,
                  const DateTimeFormat& culture)
{
    int32_t year, month, day;
    year = value.get_Year();
    month = value.get_Month();
    day = value.get_Day();
    const int32_t hour = value.get_Hour();
    // The loop header does not advance i; each case must step over what it consumed, or the loop
    // would not end.
    for (size_t i = 0; i < format.size();)
    {
        const char16_t c = format[i];
        const size_t run = RunLength(format, i);
        switch (c)
        {
        case u'd':
            // One or two letters give the number, three the short name, four or more the full
            // name; months work the same way.
            if (run <= 2)
                AppendNumber(out, day, static_cast<int>(run));
            else
                out += (run == 3 ? culture.abbreviatedDayNames
                                 : culture.dayNames)[static_cast<int>(value.get_DayOfWeek())];
            i += run;
            break;
        case u'M':
            if (run <= 2)
                AppendNumber(out, month, static_cast<int>(run));
            else
                out += (run == 3 ? culture.abbreviatedMonthNames : culture.monthNames)[month - 1];
            i += run;
            break;
        case u'y':
            // For 2005, "y" gives 5, "yy" gives 05, and three or more letters give the whole year,
            // padded to the run's length.
            if (run <= 2)
                AppendNumber(out, year % 100, static_cast<int>(run));
            else
                AppendNumber(out, year, static_cast<int>(run));
            i += run;
            break;
        case u'h':
            // On the 12-hour clock, hours 0 and 12 both read 12, and 13 reads 1.
            AppendNumber(out, hour % 12 == 0 ? 12 : hour % 12, run >= 2 ? 2 : 1);
            i += run;
            break;
        case u'H':
            AppendNumber(out, hour, run >= 2 ? 2 : 1);
            i += run;
            break;
        case u'm':
            AppendNumber(out, value.get_Minute(), run >= 2 ? 2 : 1);
            i += run;
            break;
        case u's':
            AppendNumber(out, value.get_Second(), run >= 2 ? 2 : 1);
            i += run;
            break;
        case u'f':
        case u'F':
        {
            // A tick is the seventh decimal of a second, so there are no further digits to write.
            if (run > 7)
                RaiseFormat("Input string was not in a correct format.");
            int64_t fraction = value.get_Ticks() % DateTime::kTicksPerSecond;
            // Cuts digits off without rounding: with three letters, 1234567 becomes 123. The
            // padding below restores leading zeros, so 0050000 becomes 5 and then "005".
            for (size_t drop = run; drop < 7; ++drop)
                fraction /= 10;
            std::u16string digits;
            AppendNumber(digits, fraction, static_cast<int>(run));
            // Capital F drops trailing zeros: half a second under "FFF" is first "500" and then
            // "5".
            if (c == u'F')
            {
                while (!digits.empty() && digits.back() == u'0')
                    digits.pop_back();
                // A dot before nothing goes with it.
                if (digits.empty() && !out.empty() && out.back() == u'.')
                    out.pop_back();
            }
            out += digits;
            i += run;
            break;
        }
        case u't':
        {
            const std::u16string_view designator = hour < 12 ? culture.amDesignator : culture.pmDesignator;
            out += run == 1 ? designator.substr(0, 1) : designator;
            i += run;
            break;
        }
        // Separators are taken one at a time and replaced by the culture's own, so a literal colon
        // or slash has to be quoted or escaped.
        case u':':
            out += culture.timeSeparator;
            ++i;
            break;
        case u'/':
            out += culture.dateSeparator;
            ++i;
            break;
        case u'\'':
        case u'"':
        {
            // Copies up to the same kind of quote, so the other kind may stand inside. A backslash
            // takes the next character literally, even a closing quote.
            size_t end = i + 1;
            while (end < format.size() && format[end] != c)
            {
                if (format[end] == u'\\' && end + 1 < format.size())
                    ++end;
                out.push_back(format[end]);
                ++end;
            }
            if (end >= format.size())
                RaiseFormat("Cannot find a matching quote character for the character '''.");
            i = end + 1;
            break;
        }
        case u'\\':
            if (i + 1 >= format.size())
                RaiseFormat("Input string was not in a correct format.");
            out.push_back(format[i + 1]);
            i += 2;
            break;
        case u'%':
            // The percent sign writes nothing. It makes a lone letter two characters long, so that
            // "%d" reaches this function as the custom day number and not as the standard short
            // date.
            if (i + 1 >= format.size() || format[i + 1] == u'%')
                RaiseFormat("Input string was not in a correct format.");
            ++i;
            break;
        default:
            out.push_back(c);
            ++i;
            break;
        }
    }
}

// The pattern of a one-character standard format, or empty for none.
std::u16string StandardPattern(char16_t format, const DateTimeFormat& culture)
{
    auto join = [](std::u16string_view a, std::u16string_view b)
    {
        std::u16string pattern(a);
        pattern += u' ';
        pattern += b;
        return pattern;
    };
    switch (format)
    {
    case u'd':
        return std::u16string(culture.shortDatePattern);
    case u'D':
        return std::u16string(culture.longDatePattern);
    case u't':
        return std::u16string(culture.shortTimePattern);
    case u'T':
        return std::u16string(culture.longTimePattern);
    case u'f':
        return join(culture.longDatePattern, culture.shortTimePattern);
    case u'F':
        return join(culture.longDatePattern, culture.longTimePattern);
    case u'g':
        return join(culture.shortDatePattern, culture.shortTimePattern);
    case u'G':
        return join(culture.shortDatePattern, culture.longTimePattern);
    case u's':
        // Does not depend on the culture: the quotes keep the dashes, the T and the colons from
        // being read as format characters or replaced by its separators.
        return u"yyyy'-'MM'-'dd'T'HH':'mm':'ss";
    default:
        return {};
    }
}

// ---- parsing ----

struct Scanner
{
    // The position never passes the end of the text, which substr in Take relies on. A method here
    // that returns false leaves the position where it was, but ParseDate and ParseTime may fail
    // part way through.
    std::u16string_view text;
    size_t at = 0;

    void SkipWhite()
    {
        while (at < text.size() && (text[at] == u' ' || text[at] == u'\t'))
            ++at;
    }
    bool Take(std::u16string_view token)
    {
        // An empty token is refused, so a culture without a separator cannot match everywhere.
        // Near the end substr returns a shorter piece, which fails the comparison.
        if (token.empty() || text.substr(at, token.size()) != token)
            return false;
        at += token.size();
        return true;
    }
    // 1 to maxDigits decimal digits.
    bool Number(int64_t& value, size_t maxDigits, size_t* digitCount = nullptr)
    {
        size_t count = 0;
        value = 0;
        // Stops at maxDigits and leaves further digits in the text: "12345" with a limit of 4
        // reads 1234 and leaves the 5 for the next step to reject.
        while (at < text.size() && text[at] >= u'0' && text[at] <= u'9' && count < maxDigits)
        {
            value = value * 10 + (text[at] - u'0');
            ++at;
            ++count;
        }
        if (digitCount != nullptr)
            *digitCount = count;
        return count > 0;
    }
    bool TakeDesignator(std::u16string_view designator)
    {
        // The length is checked before the characters are indexed.
        if (at + designator.size() > text.size() || designator.empty())
            return false;
        for (size_t i = 0; i < designator.size(); ++i)
        {
            char16_t a = text[at + i], b = designator[i];
            // Folds ASCII letters only, so "pm" matches "PM"; other characters must match exactly.
            if (a >= u'a' && a <= u'z')
                a = static_cast<char16_t>(a - 32);
            if (b >= u'a' && b <= u'z')
                b = static_cast<char16_t>(b - 32);
            if (a != b)
                return false;
        }
        at += designator.size();
        return true;
    }
    bool AtEnd() const { return at == text.size(); }
};

bool ValidDate(int64_t year, int64_t month, int64_t day)
{
    // February has 29 here and the leap-year test follows. Running this before DateTime::Ctor lets
    // a bad date end in false instead of an ArgumentException.
    static constexpr int kDaysInMonth[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > kDaysInMonth[month - 1])
        return false;
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return !(month == 2 && day == 29 && !leap);
}

// month/day/year, or year-month-day.
bool ParseDate(Scanner& in, const DateTimeFormat& culture, int64_t& year, int64_t& month, int64_t& day)
{
    const size_t start = in.at;
    int64_t first = 0;
    size_t firstDigits = 0;
    if (!in.Number(first, 4, &firstDigits))
        return false;
    // Exactly four digits and a dash select year-month-day; otherwise the first number is the
    // month, so "3/4/2024" is March 4.
    if (firstDigits == 4 && in.Take(u"-"))
    {
        year = first;
        return in.Number(month, 2) && in.Take(u"-") && in.Number(day, 2);
    }
    if (!in.Take(culture.dateSeparator))
    {
        // Gives the digits back, since "14:30" starts like a date but is a time.
        in.at = start;
        return false;
    }
    month = first;
    // The digits are counted because the value alone cannot tell "24", which becomes 2024, from
    // "0024", which stays year 24.
    size_t yearDigits = 0;
    if (!(in.Number(day, 2) && in.Take(culture.dateSeparator) && in.Number(year, 4, &yearDigits)))
        return false;
    // Two-digit years fall in 1930 .. 2029, as the class library's calendar
    // reads them.
    if (yearDigits <= 2)
        year += year < 30 ? 2000 : 1900;
    return true;
}

bool ParseTime(Scanner& in, const DateTimeFormat& culture, int64_t& ticksOfDay)
{
    int64_t hour = 0, minute = 0, second = 0, fraction = 0;
    size_t fractionDigits = 0;
    // Hour and minute are both required, so a lone number is not a time.
    if (!(in.Number(hour, 2) && in.Take(culture.timeSeparator) && in.Number(minute, 2)))
        return false;
    if (in.Take(culture.timeSeparator))
    {
        if (!in.Number(second, 2))
            return false;
        // Reads at most seven digits; an eighth stays in the text and makes the whole parse fail.
        if (in.Take(u".") && !in.Number(fraction, 7, &fractionDigits))
            return false;
    }
    // Scales the fraction to ticks: ".5" reads as 5 with one digit, and six multiplications give
    // 5000000, half a second.
    for (size_t d = fractionDigits; d < 7; ++d)
        fraction *= 10;
    in.SkipWhite();
    if (in.TakeDesignator(culture.pmDesignator))
    {
        if (hour < 1 || hour > 12)
            return false;
        // 12 PM stays 12 and 1 PM becomes 13; below, 12 AM becomes 0. A designator after hour 0 or
        // 13 is refused.
        hour = hour % 12 + 12;
    }
    else if (in.TakeDesignator(culture.amDesignator))
    {
        if (hour < 1 || hour > 12)
            return false;
        hour %= 12;
    }
    // Runs after the 12-hour conversion, so it checks the final hour; 24:00 is refused.
    if (hour > 23 || minute > 59 || second > 59)
        return false;
    ticksOfDay = ((hour * 60 + minute) * 60 + second) * DateTime::kTicksPerSecond + fraction;
    return true;
}
} // namespace

const DateTimeFormat& InvariantDateTimeFormat()
{
    return kInvariant;
}

const DateTimeFormat& EnUsDateTimeFormat()
{
    return kEnUs;
}

const DateTimeFormat& CurrentDateTimeFormat()
{
    // Fixed to the en-US table, whatever the locale of the process.
    return kEnUs;
}

std::u16string DateTimeText(DateTime value, std::u16string_view format, const DateTimeFormat& culture)
{
    std::u16string out;
    if (format.empty())
        format = u"G";
    // Length decides the meaning: under en-US, "d" expands to "M/d/yyyy" and gives 3/5/2024 for 5
    // March 2024, while "dd" is a custom format and gives 05. The expanded pattern goes straight
    // to AppendCustom and is not tested for length again.
    if (format.size() == 1)
    {
        const std::u16string pattern = StandardPattern(format[0], culture);
        if (pattern.empty())
            RaiseFormat("Input string was not in a correct format.");
        AppendCustom(out, value, pattern, culture);
    }
    else
    {
        AppendCustom(out, value, format, culture);
    }
    return out;
}

Ref<String> FormatDateTime(DateTime value, std::u16string_view format, const DateTimeFormat& culture)
{
    return String::FromUtf16(DateTimeText(value, format, culture));
}

bool TryParseDateTime(std::u16string_view text, const DateTimeFormat& culture, DateTime& value)
{
    Scanner in{text};
    in.SkipWhite();
    int64_t year = 0, month = 0, day = 0, ticksOfDay = 0;
    const size_t start = in.at;
    const bool hasDate = ParseDate(in, culture, year, month, day);
    // A date that failed part way has moved the scanner, so the time must start again from the
    // saved position.
    if (!hasDate)
        in.at = start;
    else
    {
        if (!ValidDate(year, month, day))
            return false;
        // Year-first dates may carry the time after a "T".
        if (!in.Take(u"T"))
            in.SkipWhite();
    }
    bool hasTime = false;
    // Whatever follows a date must be a time; with nothing left, ticksOfDay stays 0 and the result
    // is midnight.
    if (!in.AtEnd())
    {
        hasTime = ParseTime(in, culture, ticksOfDay);
        if (!hasTime)
            return false;
    }
    in.SkipWhite();
    // Refuses trailing text, and also blank text, which reaches the end without a date or a time.
    if (!in.AtEnd() || (!hasDate && !hasTime))
        return false;
    int64_t dateTicks;
    if (hasDate)
    {
        DateTime midnight;
        midnight.Ctor(static_cast<int32_t>(year), static_cast<int32_t>(month), static_cast<int32_t>(day), 0,
                      0, 0, DateTimeKind::Unspecified);
        dateTicks = midnight.get_Ticks();
    }
    else
    {
        // A time alone falls on today's local date by the DateTime clock, so a set clock decides
        // the day.
        dateTicks = DateTime::get_Now().get_Date().get_Ticks();
    }
    // ticksOfDay is less than one day, so the sum stays on the parsed date and within kMaxTicks.
    // The output is written only here, so a failed parse leaves it untouched.
    value = DateTime::FromTicks(dateTicks + ticksOfDay, DateTimeKind::Unspecified);
    return true;
}

DateTime ParseDateTime(std::u16string_view text, const DateTimeFormat& culture)
{
    DateTime value;
    if (!TryParseDateTime(text, culture, value))
        RaiseFormat("String was not recognized as a valid DateTime.");
    return value;
}
} // namespace zembla
