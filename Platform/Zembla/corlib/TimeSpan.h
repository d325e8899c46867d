#pragma once

// System.TimeSpan: a signed count of 100 ns ticks. Its components (days,
// hours, minutes, seconds) are truncated toward zero, so a negative span has
// negative components; the totals are the ticks in that unit as a double.

#include "Platform/Zembla/ClassBuilder.h"
#include "Platform/Zembla/Object.h"
#include "Platform/Zembla/corlib/String.h"

#include <compare>
#include <cstdint>

namespace zembla
{
struct TimeSpan
{
    ZEMBLA_VALUE_TYPE(TimeSpan)

    static constexpr int64_t kTicksPerSecond = 10000000;
    static constexpr int64_t kTicksPerMinute = kTicksPerSecond * 60;
    static constexpr int64_t kTicksPerHour = kTicksPerMinute * 60;
    static constexpr int64_t kTicksPerDay = kTicksPerHour * 24;

    void Ctor(int64_t ticks) { _ticks = ticks; }
    // Raises ArgumentException when the parts overflow the ticks.
    void Ctor(int32_t hours, int32_t minutes, int32_t seconds);
    static TimeSpan FromTicks(int64_t ticks)
    {
        TimeSpan span;
        span._ticks = ticks;
        return span;
    }

    int64_t get_Ticks() const { return _ticks; }
    int32_t get_Days() const { return static_cast<int32_t>(_ticks / kTicksPerDay); }
    int32_t get_Hours() const { return static_cast<int32_t>(_ticks / kTicksPerHour % 24); }
    int32_t get_Minutes() const { return static_cast<int32_t>(_ticks / kTicksPerMinute % 60); }
    int32_t get_Seconds() const { return static_cast<int32_t>(_ticks / kTicksPerSecond % 60); }
    double get_TotalSeconds() const
    {
        return static_cast<double>(_ticks) / static_cast<double>(kTicksPerSecond);
    }
    double get_TotalMinutes() const
    {
        return static_cast<double>(_ticks) / static_cast<double>(kTicksPerMinute);
    }
    // "[-][d.]hh:mm:ss[.fffffff]".
    Ref<String> ToString() const;

    bool operator==(const TimeSpan& other) const { return _ticks == other._ticks; }
    std::strong_ordering operator<=>(const TimeSpan& other) const { return _ticks <=> other._ticks; }

    int64_t _ticks;
};
static_assert(sizeof(TimeSpan) == 8, "a time span is one 64-bit word");
} // namespace zembla
