/*
 * Gives access to a heap-allocated wrapper around a local notification, with calendars passed as
 * table numbers and texts picked by an enum. The wrapper accessors reach the notification through
 * NotificationOf, so with a null or empty wrapper writes are ignored and reads give zero, false or
 * null; only the repeat calendar falls back to the current one. CreateLocalNotification and
 * DestroyLocalNotification bracket a wrapper's life. Alert and sound texts are returned as
 * pointers into the notification's own strings, so they last only until that field is set again or
 * the notification goes away.
 */
#include "Runtime/iOS/Notifications/LocalNotificationWrapper.h"

#include "Platform/iOS/UIKit/Application.h"
#include "Runtime/iOS/Notifications/NotificationValueConversion.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace
{
// The position is the number callers pass and get back, so entries must keep their order: 0 is
// Gregorian, 6 Japanese, 7 Republic of China. The entries from 7 on are offered only from system
// version 4, and the full size, 11, is repeated in GetCalendarTableSize and has to change with the
// table.
const char* const kCalendarTable[] = {
    ios::NSGregorianCalendar, ios::NSBuddhistCalendar,        ios::NSChineseCalendar,
    ios::NSHebrewCalendar,    ios::NSIslamicCalendar,         ios::NSIslamicCivilCalendar,
    ios::NSJapaneseCalendar,  ios::NSRepublicOfChinaCalendar, ios::NSPersianCalendar,
    ios::NSIndianCalendar,    ios::NSISO8601Calendar,
};
constexpr int kCalendarsBeforeVersion4 = 7;

// "4.0" or later, comparing the version's numbers in turn.
bool SystemVersionIsAtLeast4()
{
    const std::string& version = ios::GetSystemVersion();
    // strtol stops at the first dot, and the leading number alone settles the question: "3.2"
    // gives 3 and fails, "10.1" gives 10 and passes, where a plain text comparison would sort
    // "10.1" before "4".
    return std::strtol(version.c_str(), nullptr, 10) >= 4;
}

// Hands out the field itself, so that the getter and the setter share one mapping. A value outside
// the enum gives null, which both callers check.
std::optional<std::string>* TextField(ios::UILocalNotification& notification, LocalNotificationText which)
{
    switch (which)
    {
    case kLocalNotificationAlertBody:
        return &notification.alertBody;
    case kLocalNotificationAlertAction:
        return &notification.alertAction;
    case kLocalNotificationAlertLaunchImage:
        return &notification.alertLaunchImage;
    case kLocalNotificationSoundName:
        return &notification.soundName;
    }
    return nullptr;
}

// Takes a const wrapper but returns a mutable notification, which lets getters and setters share
// this one null check.
ios::UILocalNotification* NotificationOf(const LocalNotificationWrapper* wrapper)
{
    return wrapper != nullptr ? wrapper->notification.get() : nullptr;
}
} // namespace

int GetCalendarTableSize()
{
    return SystemVersionIsAtLeast4() ? 11 : kCalendarsBeforeVersion4;
}

// Null for a negative number or one past what this system offers: 8 is Persian from version 4 on,
// but null before it.
const char* CalendarIdentifierForNumber(int number)
{
    return number >= 0 && number < GetCalendarTableSize() ? kCalendarTable[number] : nullptr;
}

// The reverse lookup searches the same range, so an identifier from the later part of the table
// gives -1 on an older system, just as an unknown or null one does.
int CalendarNumberForIdentifier(const char* identifier)
{
    if (identifier == nullptr)
        return -1;
    for (int number = 0; number < GetCalendarTableSize(); ++number)
        if (std::strcmp(kCalendarTable[number], identifier) == 0)
            return number;
    return -1;
}

LocalNotificationWrapper* CreateLocalNotification()
{
    auto* wrapper = new LocalNotificationWrapper();
    wrapper->notification = ios::NewLocalNotification();
    return wrapper;
}

void DestroyLocalNotification(LocalNotificationWrapper* wrapper)
{
    delete wrapper;
}

// A result of 0.0 is ambiguous: it stands for no notification, no date set, or a stored date of
// exactly 0.
double GetLocalNotificationFireDate(const LocalNotificationWrapper* wrapper)
{
    const ios::UILocalNotification* notification = NotificationOf(wrapper);
    return notification != nullptr && notification->fireDate.has_value() ? *notification->fireDate : 0.0;
}

void SetLocalNotificationFireDate(LocalNotificationWrapper* wrapper, double seconds)
{
    // Passing 0.0 stores a date of 0; it does not clear the field.
    if (ios::UILocalNotification* notification = NotificationOf(wrapper))
        notification->fireDate = seconds;
}

const char* GetLocalNotificationTimeZone(const LocalNotificationWrapper* wrapper)
{
    const ios::UILocalNotification* notification = NotificationOf(wrapper);
    return notification != nullptr && notification->timeZone != nullptr
               ? notification->timeZone->GetName().c_str()
               : nullptr;
}

void SetLocalNotificationTimeZone(LocalNotificationWrapper* wrapper, const char* name)
{
    // A null name clears the time zone, and the getter then returns null again.
    if (ios::UILocalNotification* notification = NotificationOf(wrapper))
        notification->timeZone = name != nullptr ? ios::TimeZone::WithName(name) : nullptr;
}

uint32_t GetLocalNotificationRepeatInterval(const LocalNotificationWrapper* wrapper)
{
    const ios::UILocalNotification* notification = NotificationOf(wrapper);
    return notification != nullptr ? notification->repeatInterval : 0;
}

void SetLocalNotificationRepeatInterval(LocalNotificationWrapper* wrapper, uint32_t interval)
{
    if (ios::UILocalNotification* notification = NotificationOf(wrapper))
        notification->repeatInterval = interval;
}

int GetLocalNotificationRepeatCalendar(const LocalNotificationWrapper* wrapper)
{
    const ios::UILocalNotification* notification = NotificationOf(wrapper);
    std::shared_ptr<ios::Calendar> calendar =
        notification != nullptr ? notification->repeatCalendar : nullptr;
    // With no calendar set, or no notification at all, the answer is the number of the user's
    // current calendar.
    if (calendar == nullptr)
        calendar = ios::Calendar::Current();
    const int number = CalendarNumberForIdentifier(calendar->GetIdentifier().c_str());
    // A calendar that the table does not offer is reported as 0, the same number as Gregorian, so
    // callers never see -1 here.
    return number >= 0 ? number : 0;
}

void SetLocalNotificationRepeatCalendar(LocalNotificationWrapper* wrapper, int number)
{
    ios::UILocalNotification* notification = NotificationOf(wrapper);
    const char* identifier = CalendarIdentifierForNumber(number);
    // A number outside the table, such as -1 or 11, keeps the calendar that was set before.
    if (notification != nullptr && identifier != nullptr)
        notification->repeatCalendar = ios::Calendar::WithIdentifier(identifier);
}

const char* GetLocalNotificationText(const LocalNotificationWrapper* wrapper, LocalNotificationText which)
{
    ios::UILocalNotification* notification = NotificationOf(wrapper);
    if (notification == nullptr)
        return nullptr;
    const std::optional<std::string>* field = TextField(*notification, which);
    // An unset field gives null while a field set to an empty text gives "", so callers can tell
    // the two apart.
    return field != nullptr && field->has_value() ? (*field)->c_str() : nullptr;
}

void SetLocalNotificationText(LocalNotificationWrapper* wrapper, LocalNotificationText which,
                              const char* text)
{
    ios::UILocalNotification* notification = NotificationOf(wrapper);
    if (notification == nullptr)
        return;
    if (std::optional<std::string>* field = TextField(*notification, which))
    {
        // The new string is built in full before the field is assigned, so the text may even be
        // the pointer that the getter returned for this field. Null unsets the field; "" stores an
        // empty text.
        if (text != nullptr)
            *field = std::string(text);
        else
            field->reset();
    }
}

bool GetLocalNotificationHasAction(const LocalNotificationWrapper* wrapper)
{
    const ios::UILocalNotification* notification = NotificationOf(wrapper);
    return notification != nullptr && notification->hasAction;
}

void SetLocalNotificationHasAction(LocalNotificationWrapper* wrapper, bool hasAction)
{
    if (ios::UILocalNotification* notification = NotificationOf(wrapper))
        notification->hasAction = hasAction;
}

int32_t GetLocalNotificationBadgeNumber(const LocalNotificationWrapper* wrapper)
{
    const ios::UILocalNotification* notification = NotificationOf(wrapper);
    return notification != nullptr ? notification->applicationIconBadgeNumber : 0;
}

void SetLocalNotificationBadgeNumber(LocalNotificationWrapper* wrapper, int32_t badge)
{
    if (ios::UILocalNotification* notification = NotificationOf(wrapper))
        notification->applicationIconBadgeNumber = badge;
}

const char* GetLocalNotificationDefaultSoundName()
{
    return ios::LocalNotificationClassAvailable() ? ios::kLocalNotificationDefaultSoundName : nullptr;
}

ScriptingObjectPtr GetLocalNotificationUserInfo(const LocalNotificationWrapper* wrapper)
{
    const ios::UILocalNotification* notification = NotificationOf(wrapper);
    if (notification == nullptr)
        return nullptr;
    // An unset user info reaches the conversion as a null pointer, so its result for that case is
    // what the script receives.
    return NSDictionaryToHashtable(notification->userInfo.get());
}

void SetLocalNotificationUserInfo(LocalNotificationWrapper* wrapper, ScriptingObjectPtr dictionary)
{
    ios::UILocalNotification* notification = NotificationOf(wrapper);
    if (notification == nullptr)
        return;
    // Converted in full before it replaces the old one: a bad value leaves the
    // user info as it was.
    std::shared_ptr<ios::NSMutableDictionary> converted =
        dictionary != nullptr ? IDictionaryToNSDictionary(dictionary) : nullptr;
    // A null dictionary arrives here as a null pointer and so clears the user info.
    notification->userInfo = std::move(converted);
}
