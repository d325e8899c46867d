#pragma once

// System.DateTime, as far as the engine API needs it: a count of 100 ns ticks
// since 0001-01-01 00:00:00 with a kind (unspecified, UTC or local) in the top
// two bits of the same 64-bit word, built from its parts, from ticks or from
// the local clock, moved by seconds, converted between local time and UTC
// through the C library's time zone (TZ), read back in parts and printed in
// the invariant form "MM/dd/yyyy HH:mm:ss".

#include "Platform/Zembla/ClassBuilder.h"
#include "Platform/Zembla/Object.h"
#include "Platform/Zembla/corlib/String.h"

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
    // The local clock, of kind local.
    static DateTime get_Now();
    static DateTime get_MinValue() { return FromTicks(0); }

    // Rounded to whole milliseconds, as the class library does; the kind stays.
    DateTime AddSeconds(double seconds) const;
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
    Ref<String> ToString() const;
    // Equal instants by ticks, whatever their kinds, as the class library compares them.
    bool operator==(const DateTime& other) const { return get_Ticks() == other.get_Ticks(); }

    uint64_t dateData;
};
static_assert(sizeof(DateTime) == 8, "a date-time is one 64-bit word");
} // namespace zembla
