#include "managed/OrvexEngine/WallClock.h"

#include <chrono>

namespace OrvexEngine
{
zembla::DateTime WallClock::epoch =
    zembla::DateTime::FromTicks(zembla::DateTime::kUnixEpochTicks, zembla::DateTimeKind::Utc);

namespace
{
// 100 ns ticks of the steady clock.
int64_t SteadyTicks()
{
    using Ticks = std::chrono::duration<int64_t, std::ratio<1, zembla::DateTime::kTicksPerSecond>>;
    return std::chrono::duration_cast<Ticks>(std::chrono::steady_clock::now().time_since_epoch()).count();
}
} // namespace

zembla::DateTime WallClock::get_now()
{
    if (zembla::DateTime::IsClockSet())
        return zembla::DateTime::get_UtcNow();
    static const int64_t s_Origin = zembla::DateTime::get_UtcNow().get_Ticks() - SteadyTicks();
    return zembla::DateTime::FromTicks(s_Origin + SteadyTicks(), zembla::DateTimeKind::Utc);
}

void ZemblaDescribe(zembla::ClassBuilder<WallClock>& c)
{
    c.Name("OrvexEngine", "WallClock").Image("OrvexEngine").Flags(zembla::kTypeAttrSealed);
    c.StaticField("epoch", &WallClock::epoch, zembla::kFieldAttrPublic | zembla::kFieldAttrInitOnly);
    c.Method<&WallClock::get_now>("get_now", zembla::kMethodAttrPublic | zembla::kMethodAttrSpecialName);
}
ZEMBLA_REGISTER(WallClock);
} // namespace OrvexEngine
