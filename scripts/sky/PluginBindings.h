#pragma once

// The managed bindings of the application's native plugins. Each call goes on
// to its plugin only when the application runs on the device (platform 8);
// elsewhere it does nothing.

#include "Platform/Zembla/corlib/String.h"
#include "managed/OrvexEngine/Component.h"

namespace app_scripts
{
class LocalNotificationPlugin final : public zembla::Object
{
    ZEMBLA_CLASS(LocalNotificationPlugin, zembla::Object)
public:
    // Once, seconds from now; no launch image when it is null or empty.
    static void ScheduleNotification(int32_t seconds, zembla::Ref<zembla::String> text,
                                     zembla::Ref<zembla::String> action, int32_t badge,
                                     zembla::Ref<zembla::String> soundName,
                                     zembla::Ref<zembla::String> launchImage);
    static void CancelAllNotifications();
};

class AdsPlugin final : public zembla::Object
{
    ZEMBLA_CLASS(AdsPlugin, zembla::Object)
public:
    // Kind 0 the ordinary banner; atBottom false puts it at the top.
    static void CreateBanner(bool atBottom, int32_t kind);
};

class WebReviewPlugin final : public zembla::Object
{
    ZEMBLA_CLASS(WebReviewPlugin, zembla::Object)
public:
    // The page over the application, its controls shown or hidden.
    static void ShowWebPage(zembla::Ref<zembla::String> url, bool showControls);
    // The store's review prompt for the application of that identifier.
    static void AskForReview(zembla::Ref<zembla::String> title, zembla::Ref<zembla::String> message,
                             zembla::Ref<zembla::String> storeAppId);
};
} // namespace app_scripts
