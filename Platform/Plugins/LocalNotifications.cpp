#include "Platform/Plugins/LocalNotifications.h"

#include "Platform/iOS/UIKit/LocalNotification.h"

namespace plugins
{
void ScheduleLocalNotification(int32_t seconds, const char* text, const char* action, int32_t badge,
                               const char* soundName, const char* launchImage)
{
    ios::UILocalNotification notification;
    notification.fireDate = ios::CurrentDateSinceReferenceDate() + static_cast<double>(seconds);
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
