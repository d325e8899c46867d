#pragma once

// OrvexEngine.iOS.LocalNotification (a scriptable local notification) and
// RemoteNotification (a received remote notification). Neither is an engine
// object: each keeps the address of its native part in its first field and
// frees it in Destroy and in its finalizer.

#include "Platform/Zembla/corlib/Collections.h"
#include "Platform/Zembla/FieldOffset.h"
#include "Platform/Zembla/corlib/DateTime.h"
#include "Platform/Zembla/corlib/String.h"

#include <cstddef>
#include <cstdint>

namespace OrvexEngine::iOS
{
// The system's calendar-unit bits, passed through unchanged.
enum class CalendarUnit : int32_t
{
    Era = 2,
    Year = 4,
    Month = 8,
    Day = 16,
    Hour = 32,
    Minute = 64,
    Second = 128,
    Week = 256,
    Weekday = 512,
    WeekdayOrdinal = 1024,
    Quarter = 2048,
};
ZEMBLA_ENUM(CalendarUnit);

// The calendar table's numbers.
enum class CalendarIdentifier : int32_t
{
    GregorianCalendar = 0,
    BuddhistCalendar = 1,
    ChineseCalendar = 2,
    HebrewCalendar = 3,
    IslamicCalendar = 4,
    IslamicCivilCalendar = 5,
    JapaneseCalendar = 6,
    RepublicOfChinaCalendar = 7,
    PersianCalendar = 8,
    IndianCalendar = 9,
    ISO8601Calendar = 10,
};
ZEMBLA_ENUM(CalendarIdentifier);

class LocalNotification final : public zembla::Object
{
    ZEMBLA_CLASS(LocalNotification, zembla::Object)
public:
    void Ctor() { InitWrapper(); }
    void Finalize() { Destroy(); }

    // Without a fire date: 2001-01-01 00:00:00.
    zembla::DateTime get_fireDate();
    // Converted to UTC first.
    void set_fireDate(zembla::DateTime value);
    zembla::Ref<zembla::String> get_timeZone();
    void set_timeZone(zembla::Ref<zembla::String> value);
    CalendarUnit get_repeatInterval();
    void set_repeatInterval(CalendarUnit value);
    CalendarIdentifier get_repeatCalendar();
    void set_repeatCalendar(CalendarIdentifier value);
    zembla::Ref<zembla::String> get_alertBody();
    void set_alertBody(zembla::Ref<zembla::String> value);
    zembla::Ref<zembla::String> get_alertAction();
    void set_alertAction(zembla::Ref<zembla::String> value);
    bool get_hasAction();
    void set_hasAction(bool value);
    zembla::Ref<zembla::String> get_alertLaunchImage();
    void set_alertLaunchImage(zembla::Ref<zembla::String> value);
    int32_t get_applicationIconBadgeNumber();
    void set_applicationIconBadgeNumber(int32_t value);
    zembla::Ref<zembla::String> get_soundName();
    void set_soundName(zembla::Ref<zembla::String> value);
    static zembla::Ref<zembla::String> get_defaultSoundName();
    zembla::Ref<zembla::IDictionary> get_userInfo();
    void set_userInfo(zembla::Ref<zembla::IDictionary> value);

    // Binding wrappers.
    void InitWrapper();
    double GetFireDate();
    void SetFireDate(double seconds);
    void Destroy();

    // The native wrapper; null once destroyed.
    void* nativeWrapper;
    // Ticks of 2001-01-01 00:00:00 UTC.
    static int64_t referenceDateTicks;
};
static_assert(ZEMBLA_FIELD_OFFSET(LocalNotification, nativeWrapper) == zembla::kObjectHeaderSize,
              "the native-handle field comes first");

class RemoteNotification final : public zembla::Object
{
    ZEMBLA_CLASS(RemoteNotification, zembla::Object)
public:
    void Finalize() { Destroy(); }

    zembla::Ref<zembla::String> get_alertBody();
    bool get_hasAction();
    int32_t get_applicationIconBadgeNumber();
    zembla::Ref<zembla::String> get_soundName();
    zembla::Ref<zembla::IDictionary> get_userInfo();
    void Destroy();

    // The native record, made when the notification was received.
    void* nativeRecord;
};
static_assert(ZEMBLA_FIELD_OFFSET(RemoteNotification, nativeRecord) == zembla::kObjectHeaderSize,
              "the native-handle field comes first");
} // namespace OrvexEngine::iOS
