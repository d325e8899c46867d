#pragma once

// The notification scheduler: turns a reminder into a local notification of
// the device, due the settings screen's lead time before its event as seen
// from the time keeper's last refresh, and clears all pending ones. Main
// thread only.

#include "Platform/Zembla/corlib/DateTime.h"
#include "managed/OrvexEngine/Component.h"

namespace app_scripts
{
class NotificationScheduler : public OrvexEngine::MonoBehaviour
{
    ZEMBLA_CLASS(NotificationScheduler, OrvexEngine::MonoBehaviour)
public:
    virtual void Awake();
    virtual void ScheduleReminder(zembla::Ref<zembla::String> text, zembla::DateTime eventTime);
    virtual void CancelAllReminders();

    static zembla::Ref<NotificationScheduler> instance;
};
} // namespace app_scripts
