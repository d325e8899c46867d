#include "managed/OrvexEngine/WallClock.h"

namespace OrvexEngine
{
zembla::DateTime WallClock::epoch = zembla::DateTime::FromTicks(zembla::DateTime::kUnixEpochTicks, zembla::DateTimeKind::Utc);

void ZemblaDescribe(zembla::ClassBuilder<WallClock>& c)
{
    c.Name("OrvexEngine", "WallClock").Image("OrvexEngine").Flags(zembla::kTypeAttrSealed);
    c.StaticField("epoch", &WallClock::epoch, zembla::kFieldAttrPublic | zembla::kFieldAttrInitOnly);
    c.Method<&WallClock::get_now>("get_now", zembla::kMethodAttrPublic | zembla::kMethodAttrSpecialName);
}
ZEMBLA_REGISTER(WallClock);
} // namespace OrvexEngine
