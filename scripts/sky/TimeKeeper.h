#pragma once

// The time keeper: the application's notion of the current time. While its
// clock runs it refreshes once a second the UTC and local times in every form
// other components read (date-times, parts, second and fraction of the day,
// Unix seconds, the zone offset); it converts and writes times as texts (clock
// times, day words, minutes until, the coloured countdown of a listed event),
// fires the 20-second and 1-second alerts of an event, stops the clock on
// pause and reloads the first scene after a long one.
//
// Main thread only: engine messages, the repeating tick and the coroutines
// that the alerts start all run from the player loop.

#include "Platform/Zembla/Iterator.h"
#include "Platform/Zembla/corlib/DateTime.h"
#include "managed/OrvexEngine/Component.h"
#include "scripts/sky/FadeTweenEffect.h"

namespace app_scripts
{
// Marks an object whose countdown uses a fixed palette position.
class PaletteIndexTag : public OrvexEngine::MonoBehaviour
{
    ZEMBLA_CLASS(PaletteIndexTag, OrvexEngine::MonoBehaviour)
public:
    int32_t paletteIndex;
};

class TimeKeeper : public OrvexEngine::MonoBehaviour
{
    ZEMBLA_CLASS(TimeKeeper, OrvexEngine::MonoBehaviour)
public:
    using DateTime = zembla::DateTime;
    using String = zembla::String;

    void Ctor();

    // In the order of their slots.
    virtual void Awake();
    virtual int32_t ToSecondOfDay(int32_t hour, int32_t minute, int32_t second);
    virtual int32_t SecondOfDayAt20h(DateTime d);
    virtual float HoursToSeconds(float hours);
    virtual void StartClock();
    virtual void StopClock();
    virtual void Idle();
    virtual void Tick();
    virtual void Refresh();
    virtual float DayFractionOf(DateTime d);
    virtual DateTime LocalTimeFromUnix(int32_t seconds);
    virtual zembla::Ref<String> FormatUnixTime(int32_t seconds);
    virtual zembla::Ref<String> DayWordAndTime(DateTime t);
    virtual zembla::Ref<String> ClockTimeText(DateTime t);
    virtual zembla::Ref<String> DayWordEvening(DateTime t);
    virtual zembla::Ref<String> DayWordAfternoon(DateTime t);
    virtual zembla::Ref<String> SeparatedClockTime(DateTime t);
    virtual DateTime UtcFromUnix(int32_t seconds);
    virtual zembla::Ref<String> TimeUntilText(int32_t seconds);
    virtual zembla::Ref<String> LogTimeComparison(DateTime v);
    // Null at an hour or more ahead.
    virtual zembla::Ref<String> MinutesUntilText(DateTime target);
    virtual int32_t MinutesUntil(DateTime target);
    virtual int32_t SecondsUntil(DateTime target);
    virtual zembla::Ref<String> CountdownText(zembla::Ref<OrvexEngine::Component> owner, DateTime target,
                                              int32_t paletteIndex);
    // The object and the number after the end time are not read.
    virtual zembla::Ref<String> CountdownWithAlerts(DateTime target, DateTime end,
                                                    zembla::Ref<zembla::Object> unused, int32_t unusedNumber,
                                                    int32_t paletteIndex, int32_t entry,
                                                    zembla::Ref<FadeTweenEffect> effect);
    virtual int32_t UnixSecondsOf(DateTime d);
    virtual zembla::Ref<String> FormatClockTime(DateTime d, bool compact);
    virtual zembla::Ref<String> MeridiemText(DateTime d);
    virtual void OnApplicationPause(bool pausing);

    static zembla::Ref<TimeKeeper> instance;

    bool clockRunning;
    DateTime localNow;
    int32_t localHour;
    int32_t localMinute;
    int32_t localSecond;
    int32_t localSecondOfDay;
    float localDayFraction;
    int32_t utcOffsetHours;
    zembla::TimeSpan utcOffset;
    DateTime zoneNow;
    DateTime utcNow;
    int32_t unixSeconds;
    int32_t utcSecondOfDay;
    int32_t utcHour;
    int32_t utcMinute;
    int32_t utcSecond;
    float utcDayFraction;
    zembla::Ref<String> utcNowText;
    int32_t textUnixSeconds;
    zembla::Ref<String> nowText;
    DateTime pauseStartTime;
    bool paused;

private:
    zembla::Ref<String> DayWord(DateTime t, int32_t thresholdHour);
    zembla::Ref<String> Countdown(DateTime target, int32_t paletteIndex);
    void StartAlertEffects(zembla::Ref<FadeTweenEffect> effect);
};
} // namespace app_scripts
