#pragma once

// System.DateTime: 100-nanosecond ticks since 0001-01-01 00:00:00 with a
// kind (unspecified, UTC or local) in the top two bits of one 64-bit word.
// Local times convert through the C library's time zone (TZ).

#include "Platform/Zembla/ClassBuilder.h"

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

struct DateTime
{
    ZEMBLA_VALUE_TYPE(DateTime)

    static constexpr int64_t kTicksPerSecond = 10000000;
    static constexpr int64_t kMaxTicks = 3155378975999999999;
    // Ticks of 1970-01-01 00:00:00.
    static constexpr int64_t kUnixEpochTicks = 621355968000000000;

    uint64_t _dateData;

    // Ticks outside 0 .. kMaxTicks raise ArgumentException.
    void Ctor(int64_t ticks);
    void Ctor(int64_t ticks, DateTimeKind kind);
    // Fields out of range raise ArgumentException.
    void Ctor(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute, int32_t second,
              DateTimeKind kind);

    int64_t get_Ticks() const { return static_cast<int64_t>(_dateData & 0x3FFFFFFFFFFFFFFFull); }
    DateTimeKind get_Kind() const { return static_cast<DateTimeKind>(_dateData >> 62); }
    // A UTC time stays; a local or unspecified one is taken as local time.
    DateTime ToUniversalTime() const;
    // A local time stays; a UTC or unspecified one is taken as UTC.
    DateTime ToLocalTime() const;

    static DateTime FromTicks(int64_t ticks, DateTimeKind kind);
    // Ticks of the date at midnight; false for fields out of range.
    static bool DateToTicks(int32_t year, int32_t month, int32_t day, int64_t* ticks);
};
static_assert(sizeof(DateTime) == 8, "one word of ticks and kind");
} // namespace zembla
