/*
 * Implements the date-time value: calendar arithmetic, the clock, conversion between local time
 * and UTC, and the description that registers the type. Parts are checked, turned into a day count
 * and then into ticks; the year, month and day getters run the inverse on each call. Constructors
 * end in FromTicks, which packs ticks and kind into one word unchecked, so the code here brings
 * ticks into range first: constructors and additions raise, while the clock and the zone
 * conversions clamp. The only mutable shared state is one atomic holding the set clock.
 */
#include "Platform/Zembla/corlib/DateTime.h"

#include "Platform/Zembla/ManagedThrow.h"
#include "Platform/Zembla/corlib/DateTimeText.h"

#include <atomic>
#include <cmath>
#include <cstdio>
#include <ctime>

namespace zembla
{
namespace
{
// Days since 0001-01-01 of a proleptic Gregorian date, and back.
int64_t DaysFromCivil(int64_t year, int64_t month, int64_t day)
{
    // Years are counted from March, so January and February belong to the year before and the leap
    // day falls at the end, where it shifts no later month.
    year -= month <= 2;
    const int64_t era = year / 400;
    const int64_t yearOfEra = year - era * 400;
    // Months run from 0 for March to 11 for February, and (153 * m + 2) / 5 gives the days before
    // month m: 0 for March, 31 for April, 61 for May. For 1970-01-01 the year becomes 1969,
    // dayOfYear is 306 and the result is 719162, which times kTicksPerDay is kUnixEpochTicks.
    const int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    // 0000-03-01 is day 0 of this count; 0001-01-01 is day 306.
    return era * 146097 + dayOfEra - 306;
}

void CivilFromDays(int64_t days, int32_t& year, int32_t& month, int32_t& day)
{
    // Expects a count of zero or more, as ticks in range give, because the divisions below
    // truncate. Adding 306 moves day 0 back to 0000-03-01.
    days += 306;
    const int64_t era = days / 146097;
    const int64_t dayOfEra = days - era * 146097;
    // Takes out the leap days passed so far, so that dividing by 365 gives whole years. On the
    // last day of an era, 146096, the final term keeps the result at 399 instead of 400.
    const int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const int64_t monthIndex = (5 * dayOfYear + 2) / 153;
    day = static_cast<int32_t>(dayOfYear - (153 * monthIndex + 2) / 5 + 1);
    month = static_cast<int32_t>(monthIndex < 10 ? monthIndex + 3 : monthIndex - 9);
    // Reads the month set just above, so the year must be assigned last: January and February
    // return to the following calendar year.
    year = static_cast<int32_t>(yearOfEra + era * 400 + (month <= 2));
}

bool IsLeapYear(int32_t year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int64_t FloorDivide(int64_t value, int64_t divisor)
{
    // C++ division truncates towards zero; the step down makes it a floor, so that half a second
    // before 1970 falls in second -1 and not 0.
    int64_t quotient = value / divisor;
    if (value % divisor != 0 && (value < 0) != (divisor < 0))
        --quotient;
    return quotient;
}

// The set clock's UTC ticks, or kRealTime.
constexpr int64_t kRealTime = -1;
// A set instant cannot be mistaken for the marker, because SetClock clamps it to 0 or more.
// Relaxed order is enough, as no other data is published with the value.
std::atomic<int64_t> g_ClockTicks{kRealTime};

int64_t ClampTicks(int64_t ticks)
{
    return ticks < 0 ? 0 : ticks > DateTime::kMaxTicks ? DateTime::kMaxTicks : ticks;
}

// The local zone's offset from UTC, in seconds, at a UTC instant.
int64_t LocalOffsetAtUtc(int64_t utcSeconds)
{
    const time_t instant = static_cast<time_t>(utcSeconds);
    std::tm local{};
    // A failed conversion counts as UTC, with offset 0.
    if (localtime_r(&instant, &local) == nullptr)
        return 0;
    return local.tm_gmtoff;
}

// The offset of a local wall-clock time (a time that occurs twice takes the
// first; a time the clocks skip takes the offset before the skip). The zone's
// offsets a day either side are the candidates: one whose UTC instant reads
// back as this wall-clock time holds. Only localtime_r is asked, which, unlike
// mktime, does not look the zone up again on every call.
int64_t LocalOffsetAtLocal(int64_t localSeconds)
{
    constexpr int64_t kDay = 86400;
    // Both probes read the wall-clock seconds as if they were UTC; a day's margin outweighs the
    // zone's own offset, so they land on either side of a nearby change.
    const int64_t before = LocalOffsetAtUtc(localSeconds - kDay);
    const int64_t after = LocalOffsetAtUtc(localSeconds + kDay);
    // One offset either side is the answer whether or not it reads back.
    if (before == after)
        return before;
    const int64_t utcBefore = localSeconds - before;
    const int64_t utcAfter = localSeconds - after;
    // Take a change from +1 h to +2 h at 02:00 and the skipped time 02:30: the candidates are
    // 01:30 and 00:30 UTC, where the real offsets are +2 h and +1 h, so neither holds and +1 h is
    // returned. When the clocks go back, 02:30 occurs twice, both hold, and the smaller UTC
    // instant wins.
    const bool beforeHolds = LocalOffsetAtUtc(utcBefore) == before;
    const bool afterHolds = LocalOffsetAtUtc(utcAfter) == after;
    if (beforeHolds && afterHolds)
        return utcBefore <= utcAfter ? before : after;
    if (afterHolds)
        return after;
    return before;
}

// Ticks of the parts; raises for parts outside their ranges.
int64_t TicksOfParts(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute, int32_t second,
                     int32_t millisecond)
{
    static constexpr int32_t kDaysInMonth[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The month is tested before it indexes the table, so the order of these conditions matters.
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 ||
        day > kDaysInMonth[month - 1] + (month == 2 && IsLeapYear(year) ? 1 : 0) || hour < 0 || hour > 23 ||
        minute < 0 || minute > 59 || second < 0 || second > 59 || millisecond < 0 || millisecond > 999)
        RaiseArgumentException("Parameters describe an unrepresentable DateTime.");
    // The seconds of a day fit 32 bits; 1000LL widens the product before it grows to ticks.
    // 01:00:00.500 gives 3600500 milliseconds, or 36005000000 ticks.
    return DaysFromCivil(year, month, day) * DateTime::kTicksPerDay +
           ((hour * 3600 + minute * 60 + second) * 1000LL + millisecond) * 10000;
}
} // namespace

void DateTime::Ctor(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute, int32_t second,
                    int32_t millisecond)
{
    *this = FromTicks(TicksOfParts(year, month, day, hour, minute, second, millisecond));
}

void DateTime::Ctor(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute, int32_t second,
                    DateTimeKind kind)
{
    *this = FromTicks(TicksOfParts(year, month, day, hour, minute, second, 0), kind);
}

void DateTime::Ctor(int64_t ticks)
{
    Ctor(ticks, DateTimeKind::Unspecified);
}

void DateTime::Ctor(int64_t ticks, DateTimeKind kind)
{
    // Must come before FromTicks, where a negative count would spill into the kind bits.
    if (ticks < 0 || ticks > kMaxTicks)
        RaiseArgumentException("ticks");
    *this = FromTicks(ticks, kind);
}

DateTime DateTime::FromTicks(int64_t ticks, DateTimeKind kind)
{
    DateTime result;
    // kMaxTicks is below 2^62, so ticks in range leave the two top bits free: Utc sets bit 62,
    // Local bit 63.
    result.dateData = static_cast<uint64_t>(ticks) | (static_cast<uint64_t>(kind) << 62);
    return result;
}

DateTime DateTime::get_UtcNow()
{
    // Read once, so that the test and the returned instant agree even if the clock changes in
    // between.
    const int64_t set = g_ClockTicks.load(std::memory_order_relaxed);
    if (set != kRealTime)
        return FromTicks(set, DateTimeKind::Utc);
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    const int64_t ticks =
        kUnixEpochTicks + static_cast<int64_t>(now.tv_sec) * kTicksPerSecond + now.tv_nsec / 100;
    return FromTicks(ClampTicks(ticks), DateTimeKind::Utc);
}

DateTime DateTime::get_Now()
{
    return get_UtcNow().ToLocalTime();
}

void DateTime::SetClock(int64_t utcTicks)
{
    g_ClockTicks.store(ClampTicks(utcTicks), std::memory_order_relaxed);
}

void DateTime::AdvanceClock(int64_t ticks)
{
    const int64_t set = g_ClockTicks.load(std::memory_order_relaxed);
    // Advancing from real time fixes the clock at the present instant plus the step; it no longer
    // runs by itself. Load and store are separate, so calls must not overlap or a step is lost.
    SetClock((set == kRealTime ? get_UtcNow().get_Ticks() : set) + ticks);
}

void DateTime::UseRealClock()
{
    g_ClockTicks.store(kRealTime, std::memory_order_relaxed);
}

bool DateTime::IsClockSet()
{
    return g_ClockTicks.load(std::memory_order_relaxed) != kRealTime;
}

DateTime DateTime::AddSeconds(double seconds) const
{
    // Half a millisecond away from zero makes the truncating cast round to nearest: 0.0016 s
    // becomes 2.1 and then 2 ms, and -0.0016 s becomes -2 ms.
    const double milliseconds = seconds * 1000.0 + (seconds >= 0 ? 0.5 : -0.5);
    const double limit = 315537897600000.0;
    // The limit is kMaxTicks + 1 in milliseconds. The negated test also refuses NaN, and the bound
    // keeps the cast and the sum in ticks from overflowing.
    if (!(milliseconds > -limit && milliseconds < limit))
        RaiseArgumentException("Value to add was out of range.");
    const int64_t result = get_Ticks() + static_cast<int64_t>(milliseconds) * 10000;
    if (result < 0 || result > kMaxTicks)
        RaiseArgumentException("The added or subtracted value results in an un-representable DateTime.");
    return FromTicks(result, get_Kind());
}

DateTime DateTime::AddDays(double days) const
{
    // Takes over the rounding to milliseconds and the errors of AddSeconds; 0.5 days becomes 43200
    // seconds.
    return AddSeconds(days * 86400.0);
}

DateTime DateTime::Add(TimeSpan span) const
{
    const int64_t ticks = get_Ticks();
    const int64_t by = span.get_Ticks();
    // Tested before the sum is taken, the upper bound as a difference from kMaxTicks, so that a
    // large positive span cannot overflow the addition.
    if ((by > 0 && ticks > kMaxTicks - by) || (by < 0 && ticks < -by))
        RaiseArgumentException("The added or subtracted value results in an un-representable DateTime.");
    return FromTicks(ticks + by, get_Kind());
}

DateTime DateTime::ToUniversalTime() const
{
    if (get_Kind() == DateTimeKind::Utc)
        return *this;
    // Only whole seconds go into the zone lookup; the offset is then applied to the full ticks, so
    // the fraction of a second survives.
    const int64_t localSeconds = FloorDivide(get_Ticks() - kUnixEpochTicks, kTicksPerSecond);
    return FromTicks(ClampTicks(get_Ticks() - LocalOffsetAtLocal(localSeconds) * kTicksPerSecond),
                     DateTimeKind::Utc);
}

DateTime DateTime::ToLocalTime() const
{
    if (get_Kind() == DateTimeKind::Local)
        return *this;
    // A UTC instant has exactly one offset, so this direction needs none of the candidates that
    // LocalOffsetAtLocal compares.
    const int64_t utcSeconds = FloorDivide(get_Ticks() - kUnixEpochTicks, kTicksPerSecond);
    return FromTicks(ClampTicks(get_Ticks() + LocalOffsetAtUtc(utcSeconds) * kTicksPerSecond),
                     DateTimeKind::Local);
}

int32_t DateTime::get_Year() const
{
    int32_t year, month, day;
    // The kind is already masked off, so the division leaves whole days since 0001-01-01 and drops
    // the time of day.
    CivilFromDays(get_Ticks() / kTicksPerDay, year, month, day);
    return year;
}

int32_t DateTime::get_Month() const
{
    int32_t year, month, day;
    CivilFromDays(get_Ticks() / kTicksPerDay, year, month, day);
    return month;
}

int32_t DateTime::get_Day() const
{
    int32_t year, month, day;
    CivilFromDays(get_Ticks() / kTicksPerDay, year, month, day);
    return day;
}

Ref<String> DateTime::ToString() const
{
    return FormatDateTime(*this, u"G", CurrentDateTimeFormat());
}

Ref<String> DateTime::ToString(Ref<String> format) const
{
    // A null format becomes an empty view, which DateTimeText takes as "G".
    return FormatDateTime(*this, format == nullptr ? std::u16string_view() : format->View(),
                          CurrentDateTimeFormat());
}

DateTime DateTime::Parse(Ref<String> text)
{
    if (text == nullptr)
        RaiseArgumentNullException("s");
    return ParseDateTime(text->View(), CurrentDateTimeFormat());
}

void ZemblaDescribe(ClassBuilder<DateTimeKind>& c)
{
    c.Name("System", "DateTimeKind").Image(kCorlibAssemblyName).Flags(kTypeAttrPublic);
}
ZEMBLA_REGISTER(DateTimeKind);

void ZemblaDescribe(ClassBuilder<DayOfWeek>& c)
{
    c.Name("System", "DayOfWeek").Image(kCorlibAssemblyName).Flags(kTypeAttrPublic);
}
ZEMBLA_REGISTER(DayOfWeek);

void ZemblaDescribe(ClassBuilder<DateTime>& c)
{
    c.Name("System", "DateTime")
        .Image(kCorlibAssemblyName)
        .Flags(kTypeAttrPublic | kTypeAttrSealed | kTypeAttrSerializable);
    ZEMBLA_FIELD(c, DateTime, dateData, kFieldAttrPrivate);
    constexpr uint32_t kConstructor = kMethodAttrPublic | kMethodAttrSpecialName | kMethodAttrRTSpecialName;
    // The casts each pick one overload of Ctor; the bare name would be ambiguous as a template
    // argument.
    c.Method<static_cast<void (DateTime::*)(int64_t)>(&DateTime::Ctor)>(".ctor", kConstructor);
    c.Method<static_cast<void (DateTime::*)(int64_t, DateTimeKind)>(&DateTime::Ctor)>(".ctor", kConstructor);
    c.Method<static_cast<void (DateTime::*)(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t,
                                            DateTimeKind)>(&DateTime::Ctor)>(".ctor", kConstructor);
    c.Method<&DateTime::AddSeconds>("AddSeconds", kMethodAttrPublic);
    c.Method<&DateTime::get_Ticks>("get_Ticks", kMethodAttrPublic | kMethodAttrSpecialName);
    c.Method<&DateTime::get_Kind>("get_Kind", kMethodAttrPublic | kMethodAttrSpecialName);
    c.Method<&DateTime::get_Now>("get_Now", kMethodAttrPublic | kMethodAttrSpecialName);
    c.Method<&DateTime::ToUniversalTime>("ToUniversalTime", kMethodAttrPublic);
    c.Method<&DateTime::ToLocalTime>("ToLocalTime", kMethodAttrPublic);
    constexpr uint32_t kGetter = kMethodAttrPublic | kMethodAttrSpecialName;
    constexpr uint32_t kOperator = kMethodAttrPublic | kMethodAttrStatic | kMethodAttrSpecialName;
    c.Method<&DateTime::get_UtcNow>("get_UtcNow", kGetter | kMethodAttrStatic);
    c.Method<&DateTime::get_MinValue>("get_MinValue", kGetter | kMethodAttrStatic);
    c.Method<&DateTime::get_Date>("get_Date", kGetter);
    c.Method<&DateTime::get_Year>("get_Year", kGetter);
    c.Method<&DateTime::get_Month>("get_Month", kGetter);
    c.Method<&DateTime::get_Day>("get_Day", kGetter);
    c.Method<&DateTime::get_Hour>("get_Hour", kGetter);
    c.Method<&DateTime::get_Minute>("get_Minute", kGetter);
    c.Method<&DateTime::get_Second>("get_Second", kGetter);
    c.Method<&DateTime::get_Millisecond>("get_Millisecond", kGetter);
    c.Method<&DateTime::get_DayOfWeek>("get_DayOfWeek", kGetter);
    c.Method<&DateTime::AddDays>("AddDays", kMethodAttrPublic);
    c.Method<&DateTime::Add>("Add", kMethodAttrPublic);
    c.Method<&DateTime::Subtract>("Subtract", kMethodAttrPublic);
    c.Method<&DateTime::CompareTo>("CompareTo", kMethodAttrPublic);
    c.Method<&DateTime::op_Addition>("op_Addition", kOperator);
    // Both subtractions are described under one name and differ only in their signatures: a span
    // gives a date-time, another date-time gives a span.
    c.Method<static_cast<DateTime (*)(DateTime, TimeSpan)>(&DateTime::op_Subtraction)>("op_Subtraction",
                                                                                       kOperator);
    c.Method<static_cast<TimeSpan (*)(DateTime, DateTime)>(&DateTime::op_Subtraction)>("op_Subtraction",
                                                                                       kOperator);
    c.Method<&DateTime::op_Equality>("op_Equality", kOperator);
    c.Method<&DateTime::op_Inequality>("op_Inequality", kOperator);
    c.Method<&DateTime::op_LessThan>("op_LessThan", kOperator);
    c.Method<&DateTime::op_GreaterThan>("op_GreaterThan", kOperator);
    c.Method<&DateTime::op_LessThanOrEqual>("op_LessThanOrEqual", kOperator);
    c.Method<&DateTime::op_GreaterThanOrEqual>("op_GreaterThanOrEqual", kOperator);
    c.Method<static_cast<Ref<String> (DateTime::*)(Ref<String>) const>(&DateTime::ToString)>(
        "ToString", kMethodAttrPublic);
    c.Method<&DateTime::Parse>("Parse", kMethodAttrPublic | kMethodAttrStatic);
}
ZEMBLA_REGISTER(DateTime);
} // namespace zembla
