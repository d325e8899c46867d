/*
 * Keeps the current time in UTC and local form as fields, and turns instants into clock texts, day
 * words and countdowns. StartClock stores the zone offset and starts a repeating call once a
 * second; Refresh reads the clock, derives the other fields and then has SceneController update
 * its text. The day-word and clock-text methods take UTC instants and add the stored `utcOffset`,
 * and day words also compare with `zoneNow`, so the clock must have started and refreshed before
 * they are used. The countdown methods read the time afresh instead of using the fields. A pause
 * stops the clock, and a resume starts it again with a newly read offset.
 */
#include "scripts/sky/TimeKeeper.h"

#include "Platform/Zembla/corlib/CompositeFormat.h"
#include "Platform/Zembla/corlib/DateTimeText.h"
#include "Platform/Zembla/corlib/NumberText.h"
#include "managed/OrvexEngine/Application.h"
#include "managed/OrvexEngine/Handheld.h"
#include "managed/OrvexEngine/Math/Mathf.h"
#include "scripts/sky/CameraRig.h"
#include "scripts/sky/ClockTexts.h"
#include "scripts/sky/ColourHelper.h"
#include "scripts/sky/EntryListPresenter.h"
#include "scripts/sky/PathLineView.h"
#include "scripts/sky/SceneController.h"
#include "scripts/sky/SceneUtilities.h"
#include "scripts/sky/SettingsScreen.h"

#include <string>

namespace app_scripts
{
using zembla::DateTime;
using zembla::DateTimeKind;
using zembla::Ref;
using zembla::String;
using zembla::TimeSpan;

namespace
{
// A quarter of an hour.
constexpr double kLongPauseSeconds = 900.0;
constexpr float kClockInterval = 1.0f;
// How long before its start an entry gives its first alert; the second comes at kStartSeconds.
constexpr double kNearStartSeconds = 20.0;
constexpr double kStartSeconds = 1.0;
constexpr int32_t kAlertCurve = 4;
constexpr float kAlertTweenSeconds = 0.75f;
constexpr uint32_t kVirtual = zembla::kMethodAttrPublic | zembla::kMethodAttrVirtual;
constexpr uint32_t kField = zembla::kFieldAttrPublic;

// The UTC kind carries over to what AddSeconds returns, so ToLocalTime converts these instants and
// ToUniversalTime leaves them as they are.
const DateTime kEpoch = DateTime::FromTicks(DateTime::kUnixEpochTicks, DateTimeKind::Utc);

Ref<String> Text(std::u16string_view text)
{
    return String::FromUtf16(text);
}

std::u16string Formatted(DateTime d, std::u16string_view format)
{
    return zembla::DateTimeText(d, format, zembla::CurrentDateTimeFormat());
}

// Seconds of a span as an int32, truncated toward zero; a span beyond the
// int32 range (a date a reply names decades away) gives the runtime's
// integer-indefinite value.
int32_t WholeSeconds(TimeSpan span)
{
    return OrvexEngine::TruncateToInt32(span.get_TotalSeconds());
}

// The offset of the current zone from UTC at the instant.
TimeSpan ZoneOffsetAt(DateTime utc)
{
    // Subtracting two DateTime values compares their clock readings and ignores their kinds, so
    // the difference is the offset itself, including any daylight saving in force at that instant.
    return utc.ToLocalTime() - utc;
}

std::u16string ColourTag(int32_t paletteIndex)
{
    // `paletteIndex` counts from 0 and must lie within the palette.
    const OrvexEngine::Color colour = (*ColourHelper::instance->palette)[paletteIndex];
    std::u16string tag(kColourTagStart);
    tag += ColourHelper::instance->HexFromRgb(colour.r, colour.g, colour.b)->View();
    tag += kColourTagEnd;
    return tag;
}

// The alerts' bounce of the effect, on the scene controller's fifth curve.
Ref<zembla::IEnumerator> SettleTween(const Ref<FadeTweenEffect>& effect)
{
    return effect->SettleScaleTween((*SceneController::instance->curves)[kAlertCurve], 0.0f,
                                    kAlertTweenSeconds, 1.0f);
}

Ref<zembla::Object> Boxed(int32_t value)
{
    return Ref<zembla::Object>::FromObjectUnchecked(zembla::BoxResult<int32_t>(value));
}
} // namespace

Ref<TimeKeeper> TimeKeeper::instance;

void TimeKeeper::Ctor()
{
    // Made once here and handed out by CountdownWithAlerts whenever an entry has started.
    nowText = Text(kCountdownNowText);
}

void TimeKeeper::Awake()
{
    instance = this;
}

// 01:01:01 gives 3661; a valid time of day gives 0 to 86399.
int32_t TimeKeeper::ToSecondOfDay(int32_t hour, int32_t minute, int32_t second)
{
    return hour * 3600 + minute * 60 + second;
}

int32_t TimeKeeper::SecondOfDayAt20h(DateTime d)
{
    // 72000 is 20 hours in seconds. The hour of the argument is not used: 13:05:10 gives 72000 +
    // 310 = 72310.
    return d.get_Minute() * 60 + d.get_Second() + 72000;
}

float TimeKeeper::HoursToSeconds(float hours)
{
    return hours * 60.0f * 60.0f;
}

// Can be called while the clock runs: the offset and its text are renewed, but no second repeating
// call is added.
void TimeKeeper::StartClock()
{
    utcNow = DateTime::get_UtcNow();
    utcOffset = ZoneOffsetAt(utcNow);
    // Whole hours only: an offset of +05:30 gives 5, while `utcOffset` keeps the half hour for the
    // time calculations.
    utcOffsetHours = utcOffset.get_Hours();
    SetComponentText(
        UiTextRefs::instance->zoneOffsetText,
        String::Concat(zembla::Int32ToString(ZoneOffsetAt(utcNow).get_Hours()), Text(kUnitHours)));
    // Without this guard each further call would add another repeating call, and Refresh would run
    // several times a second.
    if (!clockRunning)
    {
        clockRunning = true;
        InvokeRepeating(Text(kClockTickMethod), 0.0f, kClockInterval);
    }
}

void TimeKeeper::StopClock()
{
    CancelInvoke(Text(kClockTickMethod));
    // Has to be cleared along with the cancelled call, or the next StartClock would take the clock
    // for running and schedule nothing.
    clockRunning = false;
}

void TimeKeeper::Idle() {}

void TimeKeeper::Tick()
{
    Refresh();
}

void TimeKeeper::Refresh()
{
    // One reading serves all the UTC fields, so hour, minute and second belong to the same instant
    // even when a minute turns over during the method.
    const DateTime now = DateTime::get_UtcNow();
    utcNow = now;
    unixSeconds = WholeSeconds(now - kEpoch);
    utcHour = now.get_Hour();
    utcMinute = now.get_Minute();
    utcSecond = now.get_Second();
    utcSecondOfDay = ToSecondOfDay(utcHour, utcMinute, utcSecond);
    // The share of the day gone by: noon is 43200 / 86400 = 0.5. The division is done in double
    // and only the result is narrowed.
    utcDayFraction = static_cast<float>(static_cast<double>(utcSecondOfDay) / 86400.0);
    utcNowText = now.ToString();
    textUnixSeconds = UnixSecondsOf(DateTime::Parse(utcNowText));
    localNow = DateTime::get_Now();
    localHour = localNow.get_Hour();
    localMinute = localNow.get_Minute();
    localSecond = localNow.get_Second();
    localSecondOfDay = ToSecondOfDay(localHour, localMinute, localSecond);
    localDayFraction = static_cast<float>(static_cast<double>(localSecondOfDay) / 86400.0);
    // Uses the offset stored by StartClock, the same one DayWord adds to its argument, so both
    // sides of its date comparison are shifted alike.
    zoneNow = utcNow + utcOffset;
    // Comes last so that whatever reads the fields from here finds all of them updated.
    SceneController::instance->UpdateClockText();
}

float TimeKeeper::DayFractionOf(DateTime d)
{
    // 18:00:00 gives 0.75; the result stays below 1, since the last second of the day is 86399.
    return static_cast<float>(
        static_cast<double>(ToSecondOfDay(d.get_Hour(), d.get_Minute(), d.get_Second())) / 86400.0);
}

DateTime TimeKeeper::LocalTimeFromUnix(int32_t seconds)
{
    // ToLocalTime applies the zone's rule for the instant itself, unlike the methods that add the
    // stored `utcOffset`.
    return kEpoch.AddSeconds(seconds).ToLocalTime();
}

Ref<String> TimeKeeper::FormatUnixTime(int32_t seconds)
{
    const DateTime d = LocalTimeFromUnix(seconds);
    std::u16string text = Formatted(d, kDateFormat);
    text += kPartSeparator;
    text += Formatted(d, kUnixTextFormat2);
    text += kPartSeparator;
    text += Formatted(d, kUnixTextFormat3);
    // The text ends with a separator too, not only its inner parts.
    text += kPartSeparator;
    return String::FromUtf16(text);
}

// Names the day of a UTC instant as seen in the stored zone. With an offset of two hours, 22:30
// UTC becomes 00:30 on the next date and is judged by that date. On the current date, a threshold
// of 18 gives kDayWordToday up to 17:59 and kDayWordLater from 18:00.
Ref<String> TimeKeeper::DayWord(DateTime t, int32_t thresholdHour)
{
    const DateTime shifted = t + utcOffset;
    const DateTime day = shifted.get_Date();
    const DateTime today = zoneNow.get_Date();
    if (day == today)
        return Text(shifted.get_Hour() >= thresholdHour ? kDayWordLater : kDayWordToday);
    // AddDays carries over month and year ends, which comparing day numbers would not.
    if (day == today.AddDays(1.0))
        return Text(kDayWordTomorrow);
    // Reached for past dates as well as for those after tomorrow.
    return String::FromUtf16(Formatted(shifted, kDateFormat));
}

Ref<String> TimeKeeper::DayWordAndTime(DateTime t)
{
    // Takes the unshifted instant, because DayWord adds the offset itself; FormatClockTime does
    // not, so it gets the shifted one below.
    const Ref<String> word = DayWord(t, 18);
    std::u16string text(word->View());
    text += kPartSeparator;
    text += FormatClockTime(t + utcOffset, true)->View();
    text += kPartSeparator;
    return String::FromUtf16(text);
}

Ref<String> TimeKeeper::ClockTimeText(DateTime t)
{
    return String::Concat(FormatClockTime(t + utcOffset, false), Text(kPartSeparator));
}

Ref<String> TimeKeeper::DayWordEvening(DateTime t)
{
    return DayWord(t, 18);
}

Ref<String> TimeKeeper::DayWordAfternoon(DateTime t)
{
    // Same as DayWordEvening except that the later word already starts at noon.
    return DayWord(t, 12);
}

Ref<String> TimeKeeper::SeparatedClockTime(DateTime t)
{
    return String::Concat(Text(kPartSeparator), FormatClockTime(t + utcOffset, false), Text(kPartSeparator));
}

DateTime TimeKeeper::UtcFromUnix(int32_t seconds)
{
    return kEpoch.AddSeconds(seconds);
}

Ref<String> TimeKeeper::TimeUntilText(int32_t seconds)
{
    // Both sides are local times, so the difference is the real time left as long as the zone
    // offset is the same at both.
    const TimeSpan span = LocalTimeFromUnix(seconds) - DateTime::get_Now();
    Ref<zembla::Array<Ref<zembla::Object>>> values;
    // The parts are components, not totals: 90 minutes are 1 hour, 30 minutes and 0 seconds. With
    // no hours the shorter format is used, with minutes as argument 0 and seconds as argument 1.
    // An instant in the past also comes here, with negative values.
    if (span.get_Hours() <= 0)
    {
        values = zembla::Array<Ref<zembla::Object>>::New(2);
        (*values)[0] = Boxed(span.get_Minutes());
        (*values)[1] = Boxed(span.get_Seconds());
        return zembla::FormatComposite(Text(kTimeUntilFormatMS), values);
    }
    values = zembla::Array<Ref<zembla::Object>>::New(3);
    (*values)[0] = Boxed(span.get_Hours());
    (*values)[1] = Boxed(span.get_Minutes());
    (*values)[2] = Boxed(span.get_Seconds());
    return zembla::FormatComposite(Text(kTimeUntilFormatHMS), values);
}

// Writes the argument and the current UTC time to the log; the returned text is fixed and does not
// depend on how they compare.
Ref<String> TimeKeeper::LogTimeComparison(DateTime v)
{
    print(String::Concat(v.ToString(), Text(kTimeComparisonJoiner), DateTime::get_UtcNow().ToString()));
    return Text(kTimeComparisonResult);
}

Ref<String> TimeKeeper::MinutesUntilText(DateTime target)
{
    const TimeSpan span = target - DateTime::get_UtcNow();
    // Null means that the hours component is above zero, as for a target 75 minutes ahead; a
    // caller has to expect it.
    if (span.get_Hours() > 0)
        return nullptr;
    const int32_t minutes = span.get_Minutes();
    // Less than a minute either side of the target counts as now, since the component truncates
    // toward zero.
    if (minutes == 0)
        return Text(kMinutesNowText);
    std::u16string text;
    // Only a target ahead gets the prefix; a past one keeps the minus sign of its number. 1 and -1
    // both take the singular unit.
    if (minutes > 0)
        text = kMinutesAheadPrefix;
    text += zembla::Int32Text(minutes);
    text += (minutes == 1 || minutes == -1) ? kUnitMinute : kUnitMinutes;
    return String::FromUtf16(text);
}

int32_t TimeKeeper::MinutesUntil(DateTime target)
{
    // The minutes component, from -59 to 59, not a total: 75 minutes ahead gives 15. SecondsUntil
    // counts the whole span.
    return (target - DateTime::get_UtcNow()).get_Minutes();
}

int32_t TimeKeeper::SecondsUntil(DateTime target)
{
    return WholeSeconds(target - DateTime::get_UtcNow());
}

Ref<String> TimeKeeper::Countdown(DateTime target, int32_t paletteIndex)
{
    const TimeSpan span = target - DateTime::get_UtcNow();
    // Numbers take the colour at `paletteIndex` and units the next one, so `paletteIndex` + 1 must
    // be in the palette too.
    const std::u16string unitTag = ColourTag(paletteIndex + 1);
    const std::u16string numberTag = ColourTag(paletteIndex);
    struct Unit
    {
        int32_t value;
        std::u16string_view singular;
        std::u16string_view plural;
    };
    const Unit units[] = {
        {span.get_Days(), kUnitDay, kUnitDays},
        {span.get_Hours(), kUnitHour, kUnitHours},
        {span.get_Minutes(), kUnitMinute, kUnitMinutes},
        {span.get_Seconds(), kUnitSecond, kUnitSeconds},
    };
    std::u16string text;
    for (const Unit& unit : units)
    {
        // Units at zero are left out: 1 day, 0 hours, 5 minutes and 12 seconds show three units.
        // Once the target has passed, no component is positive and the text is empty.
        if (unit.value <= 0)
            continue;
        const std::u16string number = zembla::Int32Text(unit.value, kCountdownNumberFormat);
        text += kPartSeparator;
        text += numberTag;
        // A one-digit value shows only the second character of the formatted number, so
        // kCountdownNumberFormat has to put the digit there, as 05 does for 5.
        text += unit.value <= 9 ? std::u16string_view(number).substr(1, 1) : std::u16string_view(number);
        text += kCountdownNumberEnd;
        text += unitTag;
        text += unit.value == 1 ? unit.singular : unit.plural;
    }
    return String::FromUtf16(text);
}

Ref<String> TimeKeeper::CountdownText(Ref<OrvexEngine::Component> owner, DateTime target,
                                      int32_t paletteIndex)
{
    const Ref<String> tagName = Text(kPaletteIndexTagName);
    const Ref<OrvexEngine::Component> tag = owner->get_gameObject()->GetComponent(tagName.Get());
    int32_t k = paletteIndex;
    // The tag counts from 1: a tag of 3 gives k = 2, so numbers use palette entry 2 and units
    // entry 3. The cast is unchecked and relies on kPaletteIndexTagName naming the PaletteIndexTag
    // component. Without a tag the argument is used as it is.
    if (OrvexEngine::Object::op_Inequality(tag.Get(), nullptr))
        k = static_cast<PaletteIndexTag*>(tag.Get())->paletteIndex - 1;
    return Countdown(target, k);
}

void TimeKeeper::StartAlertEffects(Ref<FadeTweenEffect> effect)
{
    StartCoroutine(SceneController::instance->FlashAlert());
    OrvexEngine::Handheld::Vibrate();
    StartCoroutine(SettleTween(effect));
}

// Meant to be called again and again for a running entry: the flags in its EntryRecord make each
// alert happen once. At 15 seconds before the target the first alert fires and the countdown text
// stays; from one second before, the second fires and the text becomes `nowText`; after `end` the
// text is empty. A first call made after the target has passed fires both alerts at once. `entry`
// must be a valid index into the presenter's entries.
Ref<String> TimeKeeper::CountdownWithAlerts(DateTime target, DateTime end, Ref<zembla::Object>, int32_t,
                                            int32_t paletteIndex, int32_t entry, Ref<FadeTweenEffect> effect)
{
    Ref<String> text = Countdown(target, paletteIndex);
    const Ref<EntryListPresenter> presenter = EntryListPresenter::instance;
    const Ref<EntryRecord> record = (*presenter->entries)[entry];
    if (target < DateTime::get_UtcNow().AddSeconds(kNearStartSeconds))
    {
        if (record->nearStartAlerted == 0)
        {
            // Set before the effects start, so later calls skip them; only `markerProgress` is
            // reset on each call from here on.
            record->nearStartAlerted = 1;
            StartAlertEffects(effect);
            record->eventActive = 1;
            PathLineView::instance->ShowPathMarker(true, false);
        }
        presenter->markerProgress = 0.0f;
    }
    if (target < DateTime::get_UtcNow().AddSeconds(kStartSeconds))
    {
        if (record->startAlerted == 0)
        {
            record->startAlerted = 1;
            OrvexEngine::Handheld::Vibrate();
            StartCoroutine(SceneController::instance->FlashAlert());
            StartCoroutine(SettleTween(effect));
        }
        presenter->markerProgress = 0.0f;
        text = nowText;
    }
    // Tested last so that it replaces the `nowText` set above, since an entry past its end is also
    // past its start.
    if (end < DateTime::get_UtcNow())
    {
        text = String::Empty();
        if (record->eventActive == 1)
            record->eventActive = 0;
    }
    return text;
}

int32_t TimeKeeper::UnixSecondsOf(DateTime d)
{
    // Converted to UTC first, so a local time and a UTC time of the same instant give the same
    // number. A time of unspecified kind is taken as local.
    return WholeSeconds(d.ToUniversalTime() - kEpoch);
}

// Formats `d` as it stands, so the caller has to shift it into the zone to be shown. `compact`
// matters only on the 12-hour clock, where it leaves out the prefix and suffix around the
// meridiem.
Ref<String> TimeKeeper::FormatClockTime(DateTime d, bool compact)
{
    const bool use24 = SettingsScreen::instance->use24HourClock != 0;
    std::u16string hour;
    if (use24)
    {
        hour = Formatted(d, kHourFormat24);
    }
    else
    {
        hour = Formatted(d, kHourFormat12);
        // Drops the pad character of a two-character hour, so a padded 9 becomes a single digit.
        // The 24-hour form keeps its hour as formatted.
        if (hour.size() >= 2 && hour[0] == kHourPadChar[0])
            hour = hour.substr(1, 1);
    }
    std::u16string text = hour;
    text += kClockSeparator;
    text += Formatted(d, kMinuteFormat);
    if (use24)
        return String::FromUtf16(text);
    if (compact)
    {
        text += Formatted(d, kMeridiemFormat);
    }
    else
    {
        text += kMeridiemPrefix;
        text += Formatted(d, kMeridiemFormat);
        text += kMeridiemSuffix;
    }
    return String::FromUtf16(text);
}

Ref<String> TimeKeeper::MeridiemText(DateTime d)
{
    // Does not look at the 24-hour setting, unlike FormatClockTime.
    return String::FromUtf16(Formatted(d, kMeridiemFormat));
}

void TimeKeeper::OnApplicationPause(bool pausing)
{
    if (pausing)
    {
        pauseStartTime = DateTime::get_Now();
        paused = true;
        StopClock();
        return;
    }
    // A resume with no pause before it has no start time to measure from, so it goes straight to
    // StartClock.
    if (paused)
    {
        const double elapsed = (DateTime::get_Now() - pauseStartTime).get_TotalSeconds();
        print(String::Concat(Text(kPauseLogPrefix), zembla::DoubleToString(elapsed), Text(kUnitSeconds)));
        // Exactly 900 seconds is still a short pause. After a longer one the camera is hidden
        // first and then level 0 is loaded; the method still goes on to start the clock.
        if (elapsed > kLongPauseSeconds)
        {
            CameraRig::instance->HideCamera();
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
            OrvexEngine::Application::LoadLevel(0);
#pragma GCC diagnostic pop
        }
    }
    // The device may have changed zone or daylight saving during the pause, and StartClock reads
    // the offset again. StopClock cleared `clockRunning`, so the repeating call is scheduled anew.
    StartClock();
}

void ZemblaDescribe(zembla::ClassBuilder<PaletteIndexTag>& c)
{
    c.Name("", "PaletteIndexTag").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
    ZEMBLA_FIELD(c, PaletteIndexTag, paletteIndex, kField);
}
ZEMBLA_REGISTER(PaletteIndexTag);

void ZemblaDescribe(zembla::ClassBuilder<TimeKeeper>& c)
{
    using T = TimeKeeper;
    c.Name("", "TimeKeeper").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
    c.StaticField("instance", &T::instance, kField);
    ZEMBLA_FIELD(c, T, clockRunning, kField);
    ZEMBLA_FIELD(c, T, localNow, kField);
    ZEMBLA_FIELD(c, T, localHour, kField);
    ZEMBLA_FIELD(c, T, localMinute, kField);
    ZEMBLA_FIELD(c, T, localSecond, kField);
    ZEMBLA_FIELD(c, T, localSecondOfDay, kField);
    ZEMBLA_FIELD(c, T, localDayFraction, kField);
    ZEMBLA_FIELD(c, T, utcOffsetHours, kField);
    ZEMBLA_FIELD(c, T, utcOffset, kField);
    ZEMBLA_FIELD(c, T, zoneNow, kField);
    ZEMBLA_FIELD(c, T, utcNow, kField);
    ZEMBLA_FIELD(c, T, unixSeconds, kField);
    ZEMBLA_FIELD(c, T, utcSecondOfDay, kField);
    ZEMBLA_FIELD(c, T, utcHour, kField);
    ZEMBLA_FIELD(c, T, utcMinute, kField);
    ZEMBLA_FIELD(c, T, utcSecond, kField);
    ZEMBLA_FIELD(c, T, utcDayFraction, kField);
    ZEMBLA_FIELD(c, T, utcNowText, kField);
    ZEMBLA_FIELD(c, T, textUnixSeconds, kField);
    ZEMBLA_FIELD(c, T, nowText, kField);
    ZEMBLA_FIELD(c, T, pauseStartTime, kField);
    ZEMBLA_FIELD(c, T, paused, kField);
    // DayWord, Countdown and StartAlertEffects are not registered, so they are reached only from
    // C++. StartClock and StopClock pass their method to the engine by name, so kClockTickMethod
    // has to agree with a name listed here.
    c.Method<&T::Awake>("Awake", kVirtual);
    c.Method<&T::ToSecondOfDay>("ToSecondOfDay", kVirtual);
    c.Method<&T::SecondOfDayAt20h>("SecondOfDayAt20h", kVirtual);
    c.Method<&T::HoursToSeconds>("HoursToSeconds", kVirtual);
    c.Method<&T::StartClock>("StartClock", kVirtual);
    c.Method<&T::StopClock>("StopClock", kVirtual);
    c.Method<&T::Idle>("Idle", kVirtual);
    c.Method<&T::Tick>("Tick", kVirtual);
    c.Method<&T::Refresh>("Refresh", kVirtual);
    c.Method<&T::DayFractionOf>("DayFractionOf", kVirtual);
    c.Method<&T::LocalTimeFromUnix>("LocalTimeFromUnix", kVirtual);
    c.Method<&T::FormatUnixTime>("FormatUnixTime", kVirtual);
    c.Method<&T::DayWordAndTime>("DayWordAndTime", kVirtual);
    c.Method<&T::ClockTimeText>("ClockTimeText", kVirtual);
    c.Method<&T::DayWordEvening>("DayWordEvening", kVirtual);
    c.Method<&T::DayWordAfternoon>("DayWordAfternoon", kVirtual);
    c.Method<&T::SeparatedClockTime>("SeparatedClockTime", kVirtual);
    c.Method<&T::UtcFromUnix>("UtcFromUnix", kVirtual);
    c.Method<&T::TimeUntilText>("TimeUntilText", kVirtual);
    c.Method<&T::LogTimeComparison>("LogTimeComparison", kVirtual);
    c.Method<&T::MinutesUntilText>("MinutesUntilText", kVirtual);
    c.Method<&T::MinutesUntil>("MinutesUntil", kVirtual);
    c.Method<&T::SecondsUntil>("SecondsUntil", kVirtual);
    c.Method<&T::CountdownText>("CountdownText", kVirtual);
    c.Method<&T::CountdownWithAlerts>("CountdownWithAlerts", kVirtual);
    c.Method<&T::UnixSecondsOf>("UnixSecondsOf", kVirtual);
    c.Method<&T::FormatClockTime>("FormatClockTime", kVirtual);
    c.Method<&T::MeridiemText>("MeridiemText", kVirtual);
    c.Method<&T::OnApplicationPause>("OnApplicationPause", kVirtual);
}
ZEMBLA_REGISTER(TimeKeeper);
} // namespace app_scripts
