#include "scripts/sky/PluginBindings.h"

#include "Platform/Plugins/AdBanner.h"
#include "Platform/Plugins/LocalNotifications.h"
#include "Platform/Plugins/WebPageAndReview.h"
#include "managed/OrvexEngine/Application.h"

#include <optional>
#include <string>

namespace app_scripts
{
namespace
{
constexpr int32_t kDevicePlatform = 8;
constexpr uint32_t kStatic = zembla::kMethodAttrPublic | zembla::kMethodAttrStatic;

bool OnDevice()
{
    return OrvexEngine::Application::get_platform() == kDevicePlatform;
}

std::optional<std::string> Utf8(const zembla::Ref<zembla::String>& text)
{
    if (text.IsNull())
        return std::nullopt;
    return text->ToUtf8();
}

const char* Chars(const std::optional<std::string>& text)
{
    return text ? text->c_str() : nullptr;
}
} // namespace

void LocalNotificationPlugin::ScheduleNotification(int32_t seconds, zembla::Ref<zembla::String> text,
                                                   zembla::Ref<zembla::String> action, int32_t badge,
                                                   zembla::Ref<zembla::String> soundName,
                                                   zembla::Ref<zembla::String> launchImage)
{
    if (!OnDevice())
        return;
    const std::optional<std::string> body = Utf8(text), actionText = Utf8(action), sound = Utf8(soundName),
                                     image = Utf8(launchImage);
    plugins::ScheduleLocalNotification(seconds, Chars(body), Chars(actionText), badge, Chars(sound),
                                       Chars(image));
}

void LocalNotificationPlugin::CancelAllNotifications()
{
    if (OnDevice())
        plugins::CancelAllLocalNotifications();
}

void AdsPlugin::CreateBanner(bool atBottom, int32_t kind)
{
    if (OnDevice())
        plugins::CreateBanner(atBottom, kind);
}

void WebReviewPlugin::ShowWebPage(zembla::Ref<zembla::String> url, bool showControls)
{
    if (!OnDevice())
        return;
    const std::optional<std::string> address = Utf8(url);
    plugins::ShowWebPage(Chars(address), showControls);
}

void WebReviewPlugin::AskForReview(zembla::Ref<zembla::String> title, zembla::Ref<zembla::String> message,
                                   zembla::Ref<zembla::String> storeAppId)
{
    if (!OnDevice())
        return;
    const std::optional<std::string> titleText = Utf8(title), messageText = Utf8(message),
                                     appId = Utf8(storeAppId);
    plugins::AskForReview(Chars(titleText), Chars(messageText), Chars(appId));
}

void ZemblaDescribe(zembla::ClassBuilder<LocalNotificationPlugin>& c)
{
    c.Name("", "LocalNotificationPlugin")
        .Image("AppScripts")
        .Flags(zembla::kTypeAttrPublic | zembla::kTypeAttrSealed);
    c.Method<&LocalNotificationPlugin::ScheduleNotification>("ScheduleNotification", kStatic);
    c.Method<&LocalNotificationPlugin::CancelAllNotifications>("CancelAllNotifications", kStatic);
}
ZEMBLA_REGISTER(LocalNotificationPlugin);

void ZemblaDescribe(zembla::ClassBuilder<AdsPlugin>& c)
{
    c.Name("", "AdsPlugin").Image("AppScripts").Flags(zembla::kTypeAttrPublic | zembla::kTypeAttrSealed);
    c.Method<&AdsPlugin::CreateBanner>("CreateBanner", kStatic);
}
ZEMBLA_REGISTER(AdsPlugin);

void ZemblaDescribe(zembla::ClassBuilder<WebReviewPlugin>& c)
{
    c.Name("", "WebReviewPlugin")
        .Image("AppScripts")
        .Flags(zembla::kTypeAttrPublic | zembla::kTypeAttrSealed);
    c.Method<&WebReviewPlugin::ShowWebPage>("ShowWebPage", kStatic);
    c.Method<&WebReviewPlugin::AskForReview>("AskForReview", kStatic);
}
ZEMBLA_REGISTER(WebReviewPlugin);
} // namespace app_scripts
