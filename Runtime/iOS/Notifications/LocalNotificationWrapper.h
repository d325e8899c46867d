#pragma once

// Scripts' local notifications: a wrapper cell holding one platform local
// notification (or none, on a system without the class). Every getter
// answers 0, false or null and every setter does nothing for a wrapper
// without a notification. Text getters answer null for an unset property;
// text setters clear the property for null. Main thread only.

#include "Platform/iOS/UIKit/LocalNotification.h"
#include "Runtime/Mono/Scripting/ScriptingRuntime.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

struct LocalNotificationWrapper
{
    std::shared_ptr<ios::UILocalNotification> notification;
};

// The calendar table: numbers 0 to 10 for the calendar identifiers
// (Gregorian, Buddhist, Chinese, Hebrew, Islamic, Islamic civil, Japanese,
// Republic of China, Persian, Indian, ISO 8601); the last four only on a
// system version of "4.0" or later.
int GetCalendarTableSize();
// Null beyond the table.
const char* CalendarIdentifierForNumber(int number);
// -1 for an identifier outside the table.
int CalendarNumberForIdentifier(const char* identifier);

// A new wrapper with a new notification (none when the class is absent).
LocalNotificationWrapper* CreateLocalNotification();
// Releases the notification and frees the wrapper; null does nothing.
void DestroyLocalNotification(LocalNotificationWrapper* wrapper);

// Seconds since 2001-01-01 00:00:00 UTC; 0 without a fire date.
double GetLocalNotificationFireDate(const LocalNotificationWrapper* wrapper);
void SetLocalNotificationFireDate(LocalNotificationWrapper* wrapper, double seconds);
// The zone's name, null without one; an unknown name (or null) clears it.
const char* GetLocalNotificationTimeZone(const LocalNotificationWrapper* wrapper);
void SetLocalNotificationTimeZone(LocalNotificationWrapper* wrapper, const char* name);
uint32_t GetLocalNotificationRepeatInterval(const LocalNotificationWrapper* wrapper);
void SetLocalNotificationRepeatInterval(LocalNotificationWrapper* wrapper, uint32_t interval);
// The table number of the repeat calendar, else of the user's current
// calendar (0 for a calendar outside the table).
int GetLocalNotificationRepeatCalendar(const LocalNotificationWrapper* wrapper);
// A number at or beyond the table's size changes nothing.
void SetLocalNotificationRepeatCalendar(LocalNotificationWrapper* wrapper, int number);

enum LocalNotificationText
{
    kLocalNotificationAlertBody,
    kLocalNotificationAlertAction,
    kLocalNotificationAlertLaunchImage,
    kLocalNotificationSoundName,
};
const char* GetLocalNotificationText(const LocalNotificationWrapper* wrapper, LocalNotificationText which);
void SetLocalNotificationText(LocalNotificationWrapper* wrapper, LocalNotificationText which,
                              const char* text);

bool GetLocalNotificationHasAction(const LocalNotificationWrapper* wrapper);
void SetLocalNotificationHasAction(LocalNotificationWrapper* wrapper, bool hasAction);
int32_t GetLocalNotificationBadgeNumber(const LocalNotificationWrapper* wrapper);
void SetLocalNotificationBadgeNumber(LocalNotificationWrapper* wrapper, int32_t badge);
// "UILocalNotificationDefaultSoundName", null when the class is absent.
const char* GetLocalNotificationDefaultSoundName();

// The user info as a new Hashtable; null for a wrapper without a notification.
ScriptingObjectPtr GetLocalNotificationUserInfo(const LocalNotificationWrapper* wrapper);
// Converts the managed dictionary (null clears the user info).
void SetLocalNotificationUserInfo(LocalNotificationWrapper* wrapper, ScriptingObjectPtr dictionary);
