#include "Platform/Plugins/LocalNotifications.h"

#include "Platform/iOS/UIKit/LocalNotification.h"

#include <chrono>

namespace plugins
{
namespace
{
// Seconds from 1970-01-01 to 2001-01-01, the platform's reference date.
constexpr double kReferenceDateUnixSeconds = 978307200.0;

double NowSinceReferenceDate()
{
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    return std::chrono::duration<double>(now).count() - kReferenceDateUnixSeconds;
}
} // namespace

void ScheduleLocalNotification(int32_t seconds, const char* text, const char* action, int32_t badge,
                               const char* soundName, const char* launchImage)
{
    ios::LocalNotification notification;
    notification.fireDate = NowSinceReferenceDate() + static_cast<double>(seconds);
    notification.alertBody = text != nullptr ? text : "";
    if (action != nullptr)
        notification.alertAction = action;
    notification.applicationIconBadgeNumber = badge;
    if (soundName != nullptr)
        notification.soundName = soundName;
    if (launchImage != nullptr && launchImage[0] != '\0')
        notification.alertLaunchImage = launchImage;
    ios::ScheduleLocalNotification(notification);
}

void CancelAllLocalNotifications()
{
    ios::CancelAllLocalNotifications();
}
} // namespace plugins
