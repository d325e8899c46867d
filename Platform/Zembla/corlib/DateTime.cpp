#include "Platform/Zembla/corlib/DateTime.h"

#include "Platform/Zembla/ManagedThrow.h"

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
    year -= month <= 2;
    const int64_t era = year / 400;
    const int64_t yearOfEra = year - era * 400;
    const int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    // 0000-03-01 is day 0 of this count; 0001-01-01 is day 306.
    return era * 146097 + dayOfEra - 306;
}

void CivilFromDays(int64_t days, int32_t& year, int32_t& month, int32_t& day)
{
    days += 306;
    const int64_t era = days / 146097;
    const int64_t dayOfEra = days - era * 146097;
    const int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const int64_t monthIndex = (5 * dayOfYear + 2) / 153;
    day = static_cast<int32_t>(dayOfYear - (153 * monthIndex + 2) / 5 + 1);
    month = static_cast<int32_t>(monthIndex < 10 ? monthIndex + 3 : monthIndex - 9);
    year = static_cast<int32_t>(yearOfEra + era * 400 + (month <= 2));
}

bool IsLeapYear(int32_t year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}
} // namespace

void DateTime::Ctor(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute, int32_t second,
                    int32_t millisecond)
{
    static constexpr int32_t kDaysInMonth[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 ||
        day > kDaysInMonth[month - 1] + (month == 2 && IsLeapYear(year) ? 1 : 0) || hour < 0 || hour > 23 ||
        minute < 0 || minute > 59 || second < 0 || second > 59 || millisecond < 0 || millisecond > 999)
        RaiseArgumentException("Parameters describe an unrepresentable DateTime.");
    ticks = DaysFromCivil(year, month, day) * kTicksPerDay +
            ((hour * 3600 + minute * 60 + second) * 1000LL + millisecond) * 10000;
}

DateTime DateTime::FromTicks(int64_t value)
{
    DateTime result;
    result.ticks = value;
    return result;
}

DateTime DateTime::get_Now()
{
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    std::tm local{};
    const time_t seconds = now.tv_sec;
    localtime_r(&seconds, &local);
    DateTime result;
    result.Ctor(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                local.tm_sec < 60 ? local.tm_sec : 59, static_cast<int32_t>(now.tv_nsec / 1000000));
    return result;
}

DateTime DateTime::AddSeconds(double seconds) const
{
    const double milliseconds = seconds * 1000.0 + (seconds >= 0 ? 0.5 : -0.5);
    const double limit = 315537897600000.0;
    if (!(milliseconds > -limit && milliseconds < limit))
        RaiseArgumentException("Value to add was out of range.");
    const int64_t result = ticks + static_cast<int64_t>(milliseconds) * 10000;
    if (result < 0 || result > DaysFromCivil(10000, 1, 1) * kTicksPerDay - 1)
        RaiseArgumentException("The added or subtracted value results in an un-representable DateTime.");
    return FromTicks(result);
}

int32_t DateTime::get_Year() const
{
    int32_t year, month, day;
    CivilFromDays(ticks / kTicksPerDay, year, month, day);
    return year;
}

int32_t DateTime::get_Month() const
{
    int32_t year, month, day;
    CivilFromDays(ticks / kTicksPerDay, year, month, day);
    return month;
}

int32_t DateTime::get_Day() const
{
    int32_t year, month, day;
    CivilFromDays(ticks / kTicksPerDay, year, month, day);
    return day;
}

Ref<String> DateTime::ToString() const
{
    int32_t year, month, day;
    CivilFromDays(ticks / kTicksPerDay, year, month, day);
    char text[32];
    std::snprintf(text, sizeof(text), "%02d/%02d/%04d %02d:%02d:%02d", month, day, year, get_Hour(), get_Minute(),
                  get_Second());
    return String::FromUtf8(text);
}

void ZemblaDescribe(ClassBuilder<DateTime>& c)
{
    c.Name("System", "DateTime").Image(kCorlibAssemblyName).Flags(kTypeAttrPublic | kTypeAttrSealed);
    ZEMBLA_FIELD(c, DateTime, ticks, kFieldAttrPrivate);
    c.Method<&DateTime::AddSeconds>("AddSeconds", kMethodAttrPublic);
    c.Method<&DateTime::get_Ticks>("get_Ticks", kMethodAttrPublic | kMethodAttrSpecialName);
    c.Method<&DateTime::get_Now>("get_Now", kMethodAttrPublic | kMethodAttrSpecialName);
}
ZEMBLA_REGISTER(DateTime);
} // namespace zembla
