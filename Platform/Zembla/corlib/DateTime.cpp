#include "Platform/Zembla/corlib/DateTime.h"

#include "Platform/Zembla/ManagedThrow.h"

#include <ctime>

namespace zembla
{
namespace
{
bool IsLeapYear(int32_t year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int64_t FloorDivide(int64_t value, int64_t divisor)
{
    int64_t quotient = value / divisor;
    if ((value % divisor != 0) && ((value < 0) != (divisor < 0)))
        --quotient;
    return quotient;
}

// The local zone's offset from UTC, in seconds, at a UTC instant.
int64_t LocalOffsetAtUtc(int64_t utcSeconds)
{
    const time_t instant = static_cast<time_t>(utcSeconds);
    struct tm local = {};
    if (localtime_r(&instant, &local) == nullptr)
        return 0;
    return local.tm_gmtoff;
}

// The offset of a local wall-clock time (ambiguous times take the first).
int64_t LocalOffsetAtLocal(int64_t localSeconds)
{
    const time_t wall = static_cast<time_t>(localSeconds);
    struct tm fields = {};
    if (gmtime_r(&wall, &fields) == nullptr)
        return 0;
    fields.tm_isdst = -1;
    const time_t utc = mktime(&fields);
    if (utc == static_cast<time_t>(-1))
        return 0;
    return localSeconds - static_cast<int64_t>(utc);
}
} // namespace

bool DateTime::DateToTicks(int32_t year, int32_t month, int32_t day, int64_t* ticks)
{
    static const int32_t kDaysBeforeMonth[] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334, 365};
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1)
        return false;
    const int32_t monthDays = kDaysBeforeMonth[month] - kDaysBeforeMonth[month - 1] + (month == 2 && IsLeapYear(year) ? 1 : 0);
    if (day > monthDays)
        return false;
    const int64_t y = year - 1;
    int64_t days = y * 365 + y / 4 - y / 100 + y / 400 + kDaysBeforeMonth[month - 1] + day - 1;
    if (month > 2 && IsLeapYear(year))
        ++days;
    *ticks = days * 86400 * kTicksPerSecond;
    return true;
}

DateTime DateTime::FromTicks(int64_t ticks, DateTimeKind kind)
{
    DateTime value;
    value._dateData = static_cast<uint64_t>(ticks) | (static_cast<uint64_t>(kind) << 62);
    return value;
}

void DateTime::Ctor(int64_t ticks) { Ctor(ticks, DateTimeKind::Unspecified); }

void DateTime::Ctor(int64_t ticks, DateTimeKind kind)
{
    if (ticks < 0 || ticks > kMaxTicks)
        RaiseArgumentException("ticks");
    *this = FromTicks(ticks, kind);
}

void DateTime::Ctor(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute, int32_t second,
                    DateTimeKind kind)
{
    int64_t ticks = 0;
    if (!DateToTicks(year, month, day, &ticks) || hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 ||
        second > 59)
        RaiseArgumentException("Parameters describe an unrepresentable DateTime.");
    ticks += ((static_cast<int64_t>(hour) * 60 + minute) * 60 + second) * kTicksPerSecond;
    *this = FromTicks(ticks, kind);
}

DateTime DateTime::ToUniversalTime() const
{
    if (get_Kind() == DateTimeKind::Utc)
        return *this;
    const int64_t localSeconds = FloorDivide(get_Ticks() - kUnixEpochTicks, kTicksPerSecond);
    int64_t ticks = get_Ticks() - LocalOffsetAtLocal(localSeconds) * kTicksPerSecond;
    ticks = ticks < 0 ? 0 : ticks > kMaxTicks ? kMaxTicks : ticks;
    return FromTicks(ticks, DateTimeKind::Utc);
}

DateTime DateTime::ToLocalTime() const
{
    if (get_Kind() == DateTimeKind::Local)
        return *this;
    const int64_t utcSeconds = FloorDivide(get_Ticks() - kUnixEpochTicks, kTicksPerSecond);
    int64_t ticks = get_Ticks() + LocalOffsetAtUtc(utcSeconds) * kTicksPerSecond;
    ticks = ticks < 0 ? 0 : ticks > kMaxTicks ? kMaxTicks : ticks;
    return FromTicks(ticks, DateTimeKind::Local);
}

void ZemblaDescribe(ClassBuilder<DateTimeKind>& c)
{
    c.Name("System", "DateTimeKind").Image(kCorlibAssemblyName).Flags(kTypeAttrPublic);
}
ZEMBLA_REGISTER(DateTimeKind);

void ZemblaDescribe(ClassBuilder<DateTime>& c)
{
    c.Name("System", "DateTime").Image(kCorlibAssemblyName).Flags(kTypeAttrPublic | kTypeAttrSerializable);
    ZEMBLA_FIELD(c, DateTime, _dateData, kFieldAttrPrivate);
    constexpr uint32_t kConstructor = kMethodAttrPublic | kMethodAttrSpecialName | kMethodAttrRTSpecialName;
    c.Method<static_cast<void (DateTime::*)(int64_t)>(&DateTime::Ctor)>(".ctor", kConstructor);
    c.Method<static_cast<void (DateTime::*)(int64_t, DateTimeKind)>(&DateTime::Ctor)>(".ctor", kConstructor);
    c.Method<static_cast<void (DateTime::*)(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, DateTimeKind)>(
        &DateTime::Ctor)>(".ctor", kConstructor);
    c.Method<&DateTime::get_Ticks>("get_Ticks", kMethodAttrPublic | kMethodAttrSpecialName);
    c.Method<&DateTime::get_Kind>("get_Kind", kMethodAttrPublic | kMethodAttrSpecialName);
    c.Method<&DateTime::ToUniversalTime>("ToUniversalTime", kMethodAttrPublic);
    c.Method<&DateTime::ToLocalTime>("ToLocalTime", kMethodAttrPublic);
}
ZEMBLA_REGISTER(DateTime);
} // namespace zembla
