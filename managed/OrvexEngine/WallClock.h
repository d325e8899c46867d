#pragma once

// The clock of the immediate-mode GUI's repeat timing: the local current time,
// and a stored Unix epoch.

#include "Platform/Zembla/corlib/DateTime.h"

namespace OrvexEngine
{
class WallClock final : public zembla::Object
{
    ZEMBLA_CLASS(WallClock, zembla::Object)
public:
    // 1970-01-01 00:00:00, of kind UTC.
    static zembla::DateTime epoch;

    static zembla::DateTime get_now() { return zembla::DateTime::get_Now(); }
};
} // namespace OrvexEngine
