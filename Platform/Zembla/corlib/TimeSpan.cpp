/*
 * Builds a time span from hours, minutes and seconds, writes it as text and describes the type to
 * the runtime. The state is one signed tick count, so both directions are plain arithmetic on the
 * tick constants of the header, done in 64 bits.
 */
#include "Platform/Zembla/corlib/TimeSpan.h"

#include "Platform/Zembla/ManagedThrow.h"

#include <cstdio>
#include <cstdlib>

namespace zembla
{
void TimeSpan::Ctor(int32_t hours, int32_t minutes, int32_t seconds)
{
    const int64_t totalSeconds =
        static_cast<int64_t>(hours) * 3600 + static_cast<int64_t>(minutes) * 60 + seconds;
    // The limit is tested in seconds, before the multiplication, because a signed overflow there
    // would be undefined. The bound is 922337203685 seconds either way; 1 h 30 min gives 5400
    // seconds and passes as 54000000000 ticks.
    if (totalSeconds > INT64_MAX / kTicksPerSecond || totalSeconds < INT64_MIN / kTicksPerSecond)
        RaiseArgumentException("TimeSpan overflowed because the duration is too long.");
    _ticks = totalSeconds * kTicksPerSecond;
}

Ref<String> TimeSpan::ToString() const
{
    char text[64];
    const int64_t days = _ticks / kTicksPerDay;
    // Only the remainder is made positive, never _ticks itself, so the lowest int64 value formats
    // without overflow.
    const int64_t within = std::llabs(_ticks % kTicksPerDay);
    const int hours = static_cast<int>(within / kTicksPerHour);
    const int minutes = static_cast<int>(within / kTicksPerMinute % 60);
    const int seconds = static_cast<int>(within / kTicksPerSecond % 60);
    const int fraction = static_cast<int>(within % kTicksPerSecond);
    // The sign is written apart from the days, which may be zero: minus 30 seconds gives
    // "-00:00:30", minus 36 hours "-1.12:00:00".
    int length = std::snprintf(text, sizeof(text), "%s", _ticks < 0 ? "-" : "");
    if (days != 0)
        length += std::snprintf(text + length, sizeof(text) - static_cast<size_t>(length), "%lld.",
                                static_cast<long long>(std::llabs(days)));
    length += std::snprintf(text + length, sizeof(text) - static_cast<size_t>(length), "%02d:%02d:%02d",
                            hours, minutes, seconds);
    // The remainder is below 10000000, so seven digits hold it: 15000000 ticks end in
    // "01.5000000".
    if (fraction != 0)
        std::snprintf(text + length, sizeof(text) - static_cast<size_t>(length), ".%07d", fraction);
    return String::FromUtf8(text);
}

void ZemblaDescribe(ClassBuilder<TimeSpan>& c)
{
    c.Name("System", "TimeSpan")
        .Image(kCorlibAssemblyName)
        .Flags(kTypeAttrPublic | kTypeAttrSealed | kTypeAttrSerializable);
    ZEMBLA_FIELD(c, TimeSpan, _ticks, kFieldAttrPrivate);
    constexpr uint32_t kConstructor = kMethodAttrPublic | kMethodAttrSpecialName | kMethodAttrRTSpecialName;
    constexpr uint32_t kGetter = kMethodAttrPublic | kMethodAttrSpecialName;
    // The casts pick one of the two Ctor overloads; the bare name would be ambiguous.
    c.Method<static_cast<void (TimeSpan::*)(int64_t)>(&TimeSpan::Ctor)>(".ctor", kConstructor);
    c.Method<static_cast<void (TimeSpan::*)(int32_t, int32_t, int32_t)>(&TimeSpan::Ctor)>(".ctor",
                                                                                          kConstructor);
    c.Method<&TimeSpan::get_Ticks>("get_Ticks", kGetter);
    c.Method<&TimeSpan::get_Days>("get_Days", kGetter);
    c.Method<&TimeSpan::get_Hours>("get_Hours", kGetter);
    c.Method<&TimeSpan::get_Minutes>("get_Minutes", kGetter);
    c.Method<&TimeSpan::get_Seconds>("get_Seconds", kGetter);
    c.Method<&TimeSpan::get_TotalSeconds>("get_TotalSeconds", kGetter);
    c.Method<&TimeSpan::get_TotalMinutes>("get_TotalMinutes", kGetter);
}
ZEMBLA_REGISTER(TimeSpan);
} // namespace zembla
