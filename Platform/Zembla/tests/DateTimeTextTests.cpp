/*
 * Covers TimeSpan components, the DateTime clock and arithmetic, and the conversion of dates to
 * and from text in the invariant and en-US cultures. At builds the expected dates and Text renders
 * a value to UTF-8, so most checks are plain comparisons, many of them driven by tables. DateTime
 * equality compares the ticks and ignores the kind, which lets a UTC value from At stand as the
 * expectation for local and unspecified results. Tests that depend on the current time install a
 * ScopedClock first.
 */
#include "Platform/Zembla/corlib/CompositeFormat.h"
#include "Platform/Zembla/corlib/Convert.h"
#include "Platform/Zembla/corlib/DateTime.h"
#include "Platform/Zembla/corlib/DateTimeText.h"
#include "Platform/Zembla/corlib/TimeSpan.h"
#include "Platform/Zembla/tests/ScopedClock.h"
#include "Platform/Zembla/tests/ZemblaTestSupport.h"

#include <gtest/gtest.h>

#include <string>

using namespace zembla;
using zembla::testing::RaisedClassName;
using zembla::testing::ScopedClock;
using zembla::testing::ScopedTimeZone;

namespace
{
// The kind defaults to Utc; callers pass another one when the test is about the kind itself.
DateTime At(int year, int month, int day, int hour, int minute, int second,
            DateTimeKind kind = DateTimeKind::Utc)
{
    DateTime value;
    value.Ctor(year, month, day, hour, minute, second, kind);
    return value;
}

// Leaving out the culture uses the current one, looked up at each call.
std::string Text(DateTime value, const char16_t* format,
                 const DateTimeFormat& culture = CurrentDateTimeFormat())
{
    return FormatDateTime(value, format, culture)->ToUtf8();
}

constexpr int64_t kSecond = TimeSpan::kTicksPerSecond;
} // namespace

TEST(TimeSpan, ComponentsTruncateTowardZeroAndTotalsAreDoubles)
{
    struct Case
    {
        int64_t seconds;
        int days, hours, minutes, secs;
        const char* text;
    };
    // A negative span carries its sign into each nonzero component, but its text has a single
    // leading minus. For example, -90061 seconds is -(86400 + 3600 + 60 + 1), giving -1 in all
    // four components and "-1.01:01:01". The day part is left out of the text when it is zero.
    const Case cases[] = {
        {86400 + 300, 1, 0, 5, 0, "1.00:05:00"},
        {3599, 0, 0, 59, 59, "00:59:59"},
        {-61, 0, 0, -1, -1, "-00:01:01"},
        {-90061, -1, -1, -1, -1, "-1.01:01:01"},
        {0, 0, 0, 0, 0, "00:00:00"},
    };
    for (const Case& c : cases)
    {
        const TimeSpan span = TimeSpan::FromTicks(c.seconds * kSecond);
        EXPECT_EQ(span.get_Days(), c.days) << c.seconds;
        EXPECT_EQ(span.get_Hours(), c.hours) << c.seconds;
        EXPECT_EQ(span.get_Minutes(), c.minutes) << c.seconds;
        EXPECT_EQ(span.get_Seconds(), c.secs) << c.seconds;
        EXPECT_EQ(span.ToString()->ToUtf8(), c.text);
    }
    // Minus 1.5 seconds, computed in whole ticks. The Seconds component truncates toward zero to
    // -1, where flooring would give -2, while the total keeps the fraction. The text shows
    // fractions with seven digits, one per decimal place of a tick.
    const TimeSpan half = TimeSpan::FromTicks(-15 * kSecond / 10);
    EXPECT_DOUBLE_EQ(half.get_TotalSeconds(), -1.5);
    EXPECT_DOUBLE_EQ(TimeSpan::FromTicks(90 * kSecond).get_TotalMinutes(), 1.5);
    EXPECT_EQ(half.get_Seconds(), -1);
    EXPECT_EQ(half.ToString()->ToUtf8(), "-00:00:01.5000000");
    TimeSpan parts;
    // Components may be out of range or negative and are simply summed: 90000 - 60 + 30 = 89970
    // seconds.
    parts.Ctor(25, -1, 30);
    EXPECT_EQ(parts.get_Ticks(), (25 * 3600 - 60 + 30) * kSecond);
}

TEST(DateTime, NowAndUtcNowReadTheOneClockInTheirZone)
{
    ScopedTimeZone berlin("Europe/Berlin");
    ScopedClock clock(1477224030); // 2016-10-23 12:00:30 UTC, summer time in Berlin
    const DateTime utc = DateTime::get_UtcNow();
    EXPECT_EQ(utc.get_Kind(), DateTimeKind::Utc);
    EXPECT_EQ(utc, At(2016, 10, 23, 12, 0, 30));
    const DateTime local = DateTime::get_Now();
    EXPECT_EQ(local.get_Kind(), DateTimeKind::Local);
    // Subtraction works on the raw ticks without converting kinds, so local minus UTC yields the
    // zone's offset, here two hours.
    EXPECT_EQ((local - utc).get_TotalSeconds(), 7200.0);
    // Seven days later is 30 October, after the change that night, so the same zone is now one
    // hour ahead.
    clock.AdvanceSeconds(7 * 86400); // past the end of summer time
    EXPECT_EQ((DateTime::get_Now() - DateTime::get_UtcNow()).get_TotalSeconds(), 3600.0);
    // After the switch to the real clock, the time must no longer be the 2016 one set above.
    DateTime::UseRealClock();
    const DateTime real = DateTime::get_UtcNow();
    EXPECT_GT(real, At(2020, 1, 1, 0, 0, 0));
}

TEST(DateTime, ArithmeticDateAndOrderingIgnoreTheKind)
{
    // The same wall-clock fields with different kinds: they compare equal although as instants
    // they would usually differ.
    const DateTime utc = At(2016, 2, 29, 23, 59, 59);
    const DateTime local = At(2016, 2, 29, 23, 59, 59, DateTimeKind::Local);
    EXPECT_TRUE(DateTime::op_Equality(utc, local));
    EXPECT_FALSE(DateTime::op_LessThan(utc, local));
    EXPECT_TRUE(DateTime::op_LessThanOrEqual(utc, local));
    // One second past 23:59:59 on 29 February rolls over to 1 March, and the result keeps the kind
    // of the value added to.
    const DateTime next = utc.Add(TimeSpan::FromTicks(kSecond));
    EXPECT_EQ(next, At(2016, 3, 1, 0, 0, 0));
    EXPECT_EQ(next.get_Kind(), DateTimeKind::Utc);
    EXPECT_TRUE(DateTime::op_GreaterThan(next, local));
    EXPECT_EQ(next.CompareTo(utc), 1);
    EXPECT_EQ((DateTime::op_Subtraction(utc, next)).get_TotalSeconds(), -1.0);
    EXPECT_EQ(DateTime::op_Subtraction(next, TimeSpan::FromTicks(kSecond)), utc);
    EXPECT_EQ(local.get_Date(), At(2016, 2, 29, 0, 0, 0));
    EXPECT_EQ(local.get_Date().get_Kind(), DateTimeKind::Local);
    EXPECT_EQ(utc.AddDays(1.0).get_Day(), 1);
    EXPECT_EQ(utc.get_DayOfWeek(), DayOfWeek::Monday);
    // The minimum value has zero ticks, so taking one away leaves the valid range and raises.
    EXPECT_EQ(RaisedClassName([] { DateTime::get_MinValue().Add(TimeSpan::FromTicks(-1)); }),
              "System.ArgumentException");
}

TEST(DateTimeText, StandardAndCustomFormatsOfBothCultures)
{
    const DateTime afternoon = At(2016, 10, 23, 14, 5, 9);
    const DateTime morning = At(2016, 1, 2, 0, 7, 3);
    struct Case
    {
        DateTime value;
        const char16_t* format;
        bool invariant;
        const char* text;
    };
    // A lone letter selects a standard format, so a single custom field needs a leading percent
    // sign: "%h" gives the hour "2". In the 12-hour fields, 14 becomes 02 and 0 becomes 12. Quoted
    // text and a character after a backslash are copied literally. Trailing zeros are kept by
    // "fff", while "FFF" drops them together with the dot before them, giving "09". An empty
    // format acts like "G".
    const Case cases[] = {
        {afternoon, u"G", false, "10/23/2016 2:05:09 PM"},
        {afternoon, u"", false, "10/23/2016 2:05:09 PM"},
        {afternoon, u"G", true, "10/23/2016 14:05:09"},
        {morning, u"G", false, "1/2/2016 12:07:03 AM"},
        {morning, u"G", true, "01/02/2016 00:07:03"},
        {morning, u"d", false, "1/2/2016"},
        {morning, u"D", false, "Saturday, January 2, 2016"},
        {morning, u"t", false, "12:07 AM"},
        {afternoon, u"T", true, "14:05:09"},
        {afternoon, u"s", false, "2016-10-23T14:05:09"},
        {afternoon, u"hh", false, "02"},
        {morning, u"hh", false, "12"},
        {afternoon, u"%h", false, "2"},
        {afternoon, u"HH:mm", false, "14:05"},
        {morning, u"%H", false, "0"},
        {afternoon, u"mm", false, "05"},
        {afternoon, u"tt", false, "PM"},
        {morning, u"%t", false, "A"},
        {afternoon, u"ddd", false, "Sun"},
        {afternoon, u"dddd d MMM yy", false, "Sunday 23 Oct 16"},
        {afternoon, u"'at' h\\h", false, "at 2h"},
        {afternoon, u"ss.fff", false, "09.000"},
        {afternoon, u"ss.FFF", false, "09"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Text(c.value, c.format, c.invariant ? InvariantDateTimeFormat() : EnUsDateTimeFormat()),
                  c.text)
            << std::string(c.format, c.format + std::char_traits<char16_t>::length(c.format));
    // Without arguments, ToString gives the same text as "G" in en-US.
    EXPECT_EQ(afternoon.ToString()->ToUtf8(), "10/23/2016 2:05:09 PM");
    EXPECT_EQ(afternoon.ToString(String::FromUtf8("yyyy"))->ToUtf8(), "2016");
    // In order: an unknown standard letter, an unclosed quote, a percent sign with nothing after
    // it, and more fraction digits than a tick can hold.
    for (const char16_t* bad : {u"Q", u"'open", u"%", u"fffffffff"})
        EXPECT_EQ(RaisedClassName([&] { Text(afternoon, bad); }), "System.FormatException");
}

TEST(DateTimeText, TheGeneralParserReadsBackTheGeneralTextToTheSecond)
{
    // The samples include noon, an hour just after midnight, and the first and last years. These
    // are the places where the AM/PM conversion or the year's padding could lose information.
    for (const DateTime value :
         {At(2016, 10, 23, 14, 5, 9), At(2016, 1, 2, 0, 7, 3), At(2016, 12, 31, 12, 0, 0),
          At(1, 1, 1, 0, 0, 0), At(9999, 12, 31, 23, 59, 59)})
    {
        for (const DateTimeFormat* culture : {&InvariantDateTimeFormat(), &EnUsDateTimeFormat()})
        {
            const DateTime back = ParseDateTime(DateTimeText(value, u"G", *culture), *culture);
            EXPECT_EQ(back, value) << Text(value, u"G", *culture);
            // The text carries no zone, so the parsed value cannot recover the original Utc kind;
            // the equality above passes because kinds are ignored.
            EXPECT_EQ(back.get_Kind(), DateTimeKind::Unspecified);
        }
    }
    struct Case
    {
        const char16_t* text;
        DateTime value;
    };
    // Surrounding spaces, a two-digit year, a lower-case "pm" and the year-first form are
    // accepted. Month comes before day, so 3/4 is 4 March, and 12:00:00 AM is midnight, not noon.
    const Case cases[] = {
        {u"  3/4/2017 ", At(2017, 3, 4, 0, 0, 0)},
        {u"3/4/17 1:02 pm", At(2017, 3, 4, 13, 2, 0)},
        {u"2017-03-04T05:06:07", At(2017, 3, 4, 5, 6, 7)},
        {u"2017-03-04 05:06:07.5", At(2017, 3, 4, 5, 6, 7).AddSeconds(0.5)},
        {u"12/31/1999 12:00:00 AM", At(1999, 12, 31, 0, 0, 0)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseDateTime(c.text, EnUsDateTimeFormat()), c.value);
    {
        // A time without a date takes today's local date. The fixed clock keeps the parser's today
        // and the expected one the same, even if the test runs around midnight. 6:30 is 6.5 * 3600
        // = 23400 seconds into the day.
        ScopedClock clock(1477224030);
        EXPECT_EQ(ParseDateTime(u"6:30", EnUsDateTimeFormat()),
                  DateTime::get_Now().get_Date().AddSeconds(6.5 * 3600));
    }
    // Covers empty text, impossible dates, hour 24, a 24-hour value combined with PM, trailing
    // text, a date without a year, and a word. The try form reports these by returning false.
    for (const char16_t* bad : {u"", u"2/30/2016", u"13/1/2016", u"1/1/2016 24:00", u"1/1/2016 13:00 PM",
                                u"1/1/2016 x", u"1/1", u"noon"})
    {
        DateTime ignored;
        EXPECT_FALSE(TryParseDateTime(bad, EnUsDateTimeFormat(), ignored))
            << std::string(bad, bad + std::char_traits<char16_t>::length(bad));
    }
    EXPECT_EQ(RaisedClassName([] { DateTime::Parse(String::FromUtf8("soon")); }), "System.FormatException");
    // Null is treated differently by the two entry points: Parse raises, while Convert returns the
    // minimum date.
    EXPECT_EQ(RaisedClassName([] { DateTime::Parse(nullptr); }), "System.ArgumentNullException");
    EXPECT_EQ(Convert::ToDateTime(nullptr), DateTime::get_MinValue());
    EXPECT_EQ(Convert::ToDateTime(String::FromUtf8("10/23/2016 2:05:09 PM")), At(2016, 10, 23, 14, 5, 9));
}
