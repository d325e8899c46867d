#pragma once

// System.DateTime, as far as the engine API needs it: a count of 100 ns ticks
// since 0001-01-01 00:00:00 without a time-zone kind, built from its parts or
// from the local clock, moved by seconds, read back in parts and printed in
// the invariant form "MM/dd/yyyy HH:mm:ss".

#include "Platform/Zembla/Object.h"
#include "Platform/Zembla/corlib/String.h"

#include <cstdint>

namespace zembla
{
struct DateTime
{
    ZEMBLA_VALUE_TYPE(DateTime)

    static constexpr int64_t kTicksPerSecond = 10000000;
    static constexpr int64_t kTicksPerDay = kTicksPerSecond * 86400;

    // Parts outside their ranges raise ArgumentException.
    void Ctor(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute, int32_t second,
              int32_t millisecond);
    static DateTime FromTicks(int64_t ticks);
    static DateTime get_Now();
    static DateTime get_MinValue() { return FromTicks(0); }

    // Rounded to whole milliseconds, as the class library does.
    DateTime AddSeconds(double seconds) const;
    int64_t get_Ticks() const { return ticks; }
    int32_t get_Year() const;
    int32_t get_Month() const;
    int32_t get_Day() const;
    int32_t get_Hour() const { return static_cast<int32_t>(ticks / (kTicksPerSecond * 3600) % 24); }
    int32_t get_Minute() const { return static_cast<int32_t>(ticks / (kTicksPerSecond * 60) % 60); }
    int32_t get_Second() const { return static_cast<int32_t>(ticks / kTicksPerSecond % 60); }
    Ref<String> ToString() const;
    bool operator==(const DateTime& other) const { return ticks == other.ticks; }

    int64_t ticks;
};
static_assert(sizeof(DateTime) == 8, "a date-time is one 64-bit count");
} // namespace zembla
