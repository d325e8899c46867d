#pragma once

// The platform's local notification with the time zones and calendars it
// refers to. Time zones come from the system's time-zone database
// (/usr/share/zoneinfo); a name it does not hold gives no time zone.
// Notifications handed to ScheduleLocalNotification are recorded, not shown.
// Main thread only.

#include "Platform/iOS/Foundation/FoundationValues.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ios
{
class TimeZone
{
public:
    // Null for a name the database does not hold (or that is no plain zone name).
    static std::shared_ptr<TimeZone> WithName(const char* name);
    explicit TimeZone(std::string name) : m_Name(std::move(name)) {}
    const std::string& GetName() const { return m_Name; }

private:
    std::string m_Name;
};

// Calendar identifiers.
extern const char* const NSGregorianCalendar;
extern const char* const NSBuddhistCalendar;
extern const char* const NSChineseCalendar;
extern const char* const NSHebrewCalendar;
extern const char* const NSIslamicCalendar;
extern const char* const NSIslamicCivilCalendar;
extern const char* const NSJapaneseCalendar;
extern const char* const NSRepublicOfChinaCalendar;
extern const char* const NSPersianCalendar;
extern const char* const NSIndianCalendar;
extern const char* const NSISO8601Calendar;

class Calendar
{
public:
    // Null for an identifier that is none of the above.
    static std::shared_ptr<Calendar> WithIdentifier(const char* identifier);
    // The user's calendar: Gregorian unless SetCurrentCalendarIdentifier chose another.
    static std::shared_ptr<Calendar> Current();
    explicit Calendar(std::string identifier) : m_Identifier(std::move(identifier)) {}
    const std::string& GetIdentifier() const { return m_Identifier; }

private:
    std::string m_Identifier;
};
void SetCurrentCalendarIdentifier(const char* identifier);

// "UILocalNotificationDefaultSoundName".
extern const char* const kLocalNotificationDefaultSoundName;

struct UILocalNotification
{
    // Seconds since 2001-01-01 00:00:00 UTC; none until set.
    std::optional<double> fireDate;
    std::shared_ptr<TimeZone> timeZone;
    // Calendar-unit bits; 0 repeats never.
    uint32_t repeatInterval = 0;
    std::shared_ptr<Calendar> repeatCalendar;
    std::optional<std::string> alertBody;
    std::optional<std::string> alertAction;
    std::optional<std::string> alertLaunchImage;
    std::optional<std::string> soundName;
    bool hasAction = true;
    int32_t applicationIconBadgeNumber = 0;
    std::shared_ptr<NSMutableDictionary> userInfo;

    // A copy whose user info is a copy too.
    std::shared_ptr<UILocalNotification> Copy() const;
};

// The notification class looked up by its name ("UILocalNotification");
// tests take it away to run as on a system without it.
bool LocalNotificationClassAvailable();
void SetLocalNotificationClassAvailable(bool available);
// A new notification, null when the class is not available.
std::shared_ptr<UILocalNotification> NewLocalNotification();

// The current moment in seconds since 2001-01-01 00:00:00 UTC, as a date
// made "from now" reads it: the system's clock, or the clock a host gave
// (the player's scenario clock, so that a run's dates repeat).
double CurrentDateSinceReferenceDate();
// The host's clock in seconds since 1970-01-01 00:00:00 UTC; null goes back
// to the system's.
void SetCurrentDateSource(double (*unixSecondsNow)());

// Schedules a copy; the copies in order, and clearing them.
void ScheduleLocalNotification(const UILocalNotification& notification);
const std::vector<std::shared_ptr<UILocalNotification>>& GetScheduledLocalNotifications();
void CancelAllLocalNotifications();
} // namespace ios
