#pragma once

// System.DateTime: a count of 100 ns ticks since 0001-01-01 00:00:00 with a
// kind (unspecified, UTC or local) in the top two bits of the same 64-bit
// word, built from its parts, from ticks or from the clock, moved by seconds
// and time spans, compared by ticks alone (the kind plays no part), converted
// between local time and UTC through the C library's time zone (TZ over
// tzdata, daylight saving included), read back in parts, and written and
// parsed as texts of the current culture (DateTimeText.h).
//
// The current time comes from one clock: the system's real time, or an
// instant set by whoever drives time (a test world). Setting it is for the
// main thread while nothing else reads it; reading it is safe anywhere.

#include "Platform/Zembla/ClassBuilder.h"
#include "Platform/Zembla/Object.h"
#include "Platform/Zembla/corlib/String.h"
#include "Platform/Zembla/corlib/TimeSpan.h"

#include <compare>
#include <cstdint>

namespace zembla
{
enum class DateTimeKind : int32_t
{
    Unspecified = 0,
    Utc = 1,
    Local = 2,
};
ZEMBLA_ENUM(DateTimeKind);

// System.DayOfWeek.
enum class DayOfWeek : int32_t
{
    Sunday = 0,
    Monday,
    Tuesday,
    Wednesday,
    Thursday,
    Friday,
    Saturday,
};
ZEMBLA_ENUM(DayOfWeek);

struct DateTime
{
    ZEMBLA_VALUE_TYPE(DateTime)

    static constexpr int64_t kTicksPerSecond = 10000000;
    static constexpr int64_t kTicksPerDay = kTicksPerSecond * 86400;
    static constexpr int64_t kMaxTicks = 3155378975999999999;
    // Ticks of 1970-01-01 00:00:00.
    static constexpr int64_t kUnixEpochTicks = 621355968000000000;

    // Parts outside their ranges raise ArgumentException.
    void Ctor(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute, int32_t second,
              int32_t millisecond);
    void Ctor(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute, int32_t second,
              DateTimeKind kind);
    // Ticks outside 0 .. kMaxTicks raise ArgumentException.
    void Ctor(int64_t ticks);
    void Ctor(int64_t ticks, DateTimeKind kind);
    static DateTime FromTicks(int64_t ticks, DateTimeKind kind = DateTimeKind::Unspecified);
    // The clock's instant in local time, of kind local.
    static DateTime get_Now();
    // The clock's instant, of kind UTC.
    static DateTime get_UtcNow();
    static DateTime get_MinValue() { return FromTicks(0); }

    // The clock: a fixed UTC instant (ticks) in place of real time, moved on
    // by hand, and back to real time.
    static void SetClock(int64_t utcTicks);
    static void AdvanceClock(int64_t ticks);
    static void UseRealClock();
    // Whether a fixed instant stands in for real time.
    static bool IsClockSet();

    // Rounded to whole milliseconds, as the class library does; the kind stays.
    DateTime AddSeconds(double seconds) const;
    DateTime AddDays(double days) const;
    // Outside 0001 .. 9999 raise ArgumentException; the kind stays.
    DateTime Add(TimeSpan span) const;
    TimeSpan Subtract(DateTime other) const { return TimeSpan::FromTicks(get_Ticks() - other.get_Ticks()); }
    static DateTime op_Addition(DateTime d, TimeSpan span) { return d.Add(span); }
    static DateTime op_Subtraction(DateTime d, TimeSpan span)
    {
        return d.Add(TimeSpan::FromTicks(-span.get_Ticks()));
    }
    static TimeSpan op_Subtraction(DateTime a, DateTime b) { return a.Subtract(b); }
    static bool op_Equality(DateTime a, DateTime b) { return a == b; }
    static bool op_Inequality(DateTime a, DateTime b) { return !(a == b); }
    static bool op_LessThan(DateTime a, DateTime b) { return a < b; }
    static bool op_GreaterThan(DateTime a, DateTime b) { return a > b; }
    static bool op_LessThanOrEqual(DateTime a, DateTime b) { return a <= b; }
    static bool op_GreaterThanOrEqual(DateTime a, DateTime b) { return a >= b; }
    int32_t CompareTo(DateTime other) const { return *this < other ? -1 : *this > other ? 1 : 0; }
    int64_t get_Ticks() const { return static_cast<int64_t>(dateData & 0x3FFFFFFFFFFFFFFFull); }
    DateTimeKind get_Kind() const { return static_cast<DateTimeKind>(dateData >> 62); }
    // A UTC time stays; a local or unspecified one is taken as local time.
    DateTime ToUniversalTime() const;
    // A local time stays; a UTC or unspecified one is taken as UTC.
    DateTime ToLocalTime() const;
    int32_t get_Year() const;
    int32_t get_Month() const;
    int32_t get_Day() const;
    int32_t get_Hour() const { return static_cast<int32_t>(get_Ticks() / (kTicksPerSecond * 3600) % 24); }
    int32_t get_Minute() const { return static_cast<int32_t>(get_Ticks() / (kTicksPerSecond * 60) % 60); }
    int32_t get_Second() const { return static_cast<int32_t>(get_Ticks() / kTicksPerSecond % 60); }
    int32_t get_Millisecond() const { return static_cast<int32_t>(get_Ticks() / 10000 % 1000); }
    DayOfWeek get_DayOfWeek() const { return static_cast<DayOfWeek>((get_Ticks() / kTicksPerDay + 1) % 7); }
    // Midnight of the same day, of the same kind.
    DateTime get_Date() const { return FromTicks(get_Ticks() - get_Ticks() % kTicksPerDay, get_Kind()); }
    // The current culture's general form ("G"), and a standard or custom
    // format of it (DateTimeText.h).
    Ref<String> ToString() const;
    Ref<String> ToString(Ref<String> format) const;
    // The current culture's general date parser; unspecified kind.
    static DateTime Parse(Ref<String> text);
    // Equal instants by ticks, whatever their kinds, as the class library compares them.
    bool operator==(const DateTime& other) const { return get_Ticks() == other.get_Ticks(); }
    std::strong_ordering operator<=>(const DateTime& other) const
    {
        return get_Ticks() <=> other.get_Ticks();
    }

    uint64_t dateData;
};
static_assert(sizeof(DateTime) == 8, "a date-time is one 64-bit word");

inline TimeSpan operator-(DateTime a, DateTime b)
{
    return a.Subtract(b);
}
inline DateTime operator+(DateTime d, TimeSpan span)
{
    return d.Add(span);
}
inline DateTime operator-(DateTime d, TimeSpan span)
{
    return DateTime::op_Subtraction(d, span);
}
} // namespace zembla
