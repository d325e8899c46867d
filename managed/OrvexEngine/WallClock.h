#pragma once

// The clock of the immediate-mode GUI's repeat timing, and a stored Unix
// epoch. The timing measures intervals, so the clock is a steady one: steps of
// the system clock and daylight-saving changes do not move it. While a test
// has set the runtime's clock (zembla::DateTime::SetClock), it reads that
// instant instead, which moves only when the test moves it.

#include "Platform/Zembla/corlib/DateTime.h"

namespace OrvexEngine
{
class WallClock final : public zembla::Object
{
    ZEMBLA_CLASS(WallClock, zembla::Object)
public:
    // 1970-01-01 00:00:00, of kind UTC.
    static zembla::DateTime epoch;

    // Of kind UTC; starts at the real time of its first reading and then
    // advances with the steady clock.
    static zembla::DateTime get_now();
};
} // namespace OrvexEngine
