/*
 * Works out how many whole seconds lie between the time keeper's clock and a reminder's due time
 * and hands that delay to the notification plugin. It keeps no list of what it has scheduled, so
 * cancelling clears all notifications at once.
 */
#include "scripts/sky/NotificationScheduler.h"

#include "managed/OrvexEngine/Math/Mathf.h"
#include "scripts/sky/ClockTexts.h"
#include "scripts/sky/PluginBindings.h"
#include "scripts/sky/SettingsScreen.h"
#include "scripts/sky/TimeKeeper.h"

namespace app_scripts
{
zembla::Ref<NotificationScheduler> NotificationScheduler::instance;

void NotificationScheduler::Awake()
{
    instance = this;
}

// For an event at 12:00:00, a lead of 600 s and a clock at 11:30:00, the due time is 11:50:00 and
// the delay 1200 s. The event time must be in UTC, since it is compared with utcNow; fractions of
// a second are cut off.
void NotificationScheduler::ScheduleReminder(zembla::Ref<zembla::String> text, zembla::DateTime eventTime)
{
    const zembla::DateTime fire =
        eventTime.AddSeconds(-static_cast<double>(SettingsScreen::instance->reminderLeadSeconds));
    // Against the time keeper's last refresh, not a fresh reading.
    const int32_t delay =
        OrvexEngine::TruncateToInt32((fire - TimeKeeper::instance->utcNow).get_TotalSeconds());
    LocalNotificationPlugin::ScheduleNotification(delay, text, zembla::String::FromUtf16(kReminderActionText),
                                                  0, zembla::String::FromUtf16(kReminderSoundName), nullptr);
}

void NotificationScheduler::CancelAllReminders()
{
    LocalNotificationPlugin::CancelAllNotifications();
}

// Registers the instance field and the three methods by name.
void ZemblaDescribe(zembla::ClassBuilder<NotificationScheduler>& c)
{
    constexpr uint32_t kVirtual = zembla::kMethodAttrPublic | zembla::kMethodAttrVirtual;
    c.Name("", "NotificationScheduler").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
    c.StaticField("instance", &NotificationScheduler::instance, zembla::kFieldAttrPublic);
    c.Method<&NotificationScheduler::Awake>("Awake", kVirtual);
    c.Method<&NotificationScheduler::ScheduleReminder>("ScheduleReminder", kVirtual);
    c.Method<&NotificationScheduler::CancelAllReminders>("CancelAllReminders", kVirtual);
}
ZEMBLA_REGISTER(NotificationScheduler);
} // namespace app_scripts
