#pragma once

// The local-notification plugin: schedules a notification of the platform a
// number of seconds after the current moment, once (no repeat), and cancels
// all of the application's scheduled notifications. Main thread only.

#include <cstdint>
#include <string>

namespace plugins
{
// A missing text (null) becomes the empty text; an empty launch image sets
// none. A delay of zero or less is kept: the notification is due at once.
void ScheduleLocalNotification(int32_t seconds, const char* text, const char* action, int32_t badge,
                               const char* soundName, const char* launchImage);
void CancelAllLocalNotifications();
} // namespace plugins
