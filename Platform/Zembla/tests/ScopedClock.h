#pragma once

// Test pins of the current time: the local zone (TZ) and the class library's
// clock, each put back when the pin goes.

#include "Platform/Zembla/corlib/DateTime.h"

#include <cstdlib>
#include <ctime>
#include <string>

namespace zembla::testing
{
class ScopedTimeZone
{
public:
    explicit ScopedTimeZone(const char* zone)
    {
        if (const char* previous = std::getenv("TZ"))
        {
            m_HadZone = true;
            m_Previous = previous;
        }
        setenv("TZ", zone, 1);
        tzset();
    }
    ~ScopedTimeZone()
    {
        if (m_HadZone)
            setenv("TZ", m_Previous.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }
    ScopedTimeZone(const ScopedTimeZone&) = delete;
    ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;

private:
    bool m_HadZone = false;
    std::string m_Previous;
};

// The clock stands at a UTC instant given in whole seconds since 1970.
class ScopedClock
{
public:
    explicit ScopedClock(int64_t unixSeconds) { Set(unixSeconds); }
    ~ScopedClock() { DateTime::UseRealClock(); }
    ScopedClock(const ScopedClock&) = delete;
    ScopedClock& operator=(const ScopedClock&) = delete;

    void Set(int64_t unixSeconds)
    {
        DateTime::SetClock(DateTime::kUnixEpochTicks + unixSeconds * DateTime::kTicksPerSecond);
    }
    void AdvanceSeconds(double seconds)
    {
        DateTime::AdvanceClock(
            static_cast<int64_t>(seconds * static_cast<double>(DateTime::kTicksPerSecond)));
    }
};
} // namespace zembla::testing
