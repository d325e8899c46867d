#pragma once

#include <cstdint>

// An 8-byte time stamp of whole seconds since 1970: the seconds count is 48 bits
// wide, split around a 16-bit fraction that this system always leaves at 0.
struct DateTime
{
    uint16_t m_HighSeconds = 0;
    uint16_t m_Fraction = 0;
    uint32_t m_LowSeconds = 0;

    DateTime() = default;

    static DateTime FromUnixSeconds(uint64_t seconds)
    {
        DateTime time;
        time.m_HighSeconds = static_cast<uint16_t>((seconds >> 32) & 0xFFFF);
        time.m_LowSeconds = static_cast<uint32_t>(seconds & 0xFFFFFFFFu);
        return time;
    }

    uint64_t GetUnixSeconds() const { return (static_cast<uint64_t>(m_HighSeconds) << 32) | m_LowSeconds; }
    bool IsZero() const { return m_HighSeconds == 0 && m_Fraction == 0 && m_LowSeconds == 0; }
    bool operator==(const DateTime& other) const
    {
        return m_HighSeconds == other.m_HighSeconds && m_Fraction == other.m_Fraction &&
               m_LowSeconds == other.m_LowSeconds;
    }
};

static_assert(sizeof(DateTime) == 8, "DateTime is an 8-byte record");
