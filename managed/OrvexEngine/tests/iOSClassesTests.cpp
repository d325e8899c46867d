/*
 * Checks the managed iOS classes against their native counterparts: notifications, ads, device
 * generation and vibration. The tests set a value through one side and read it back through the
 * same object, the native state or a log that the handlers fill. Several of them touch
 * process-wide state, namely the time zone, the current calendar, the static banner callback, the
 * handler log and the sound counter. Such a test restores that state, clears it first or compares
 * against a value taken beforehand, so that the order of the tests does not matter. Objects made
 * with New are given an explicit Destroy where they own a native part.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "Platform/iOS/Foundation/NSObject.h"
#include "Platform/iOS/UIKit/Device.h"
#include "Platform/iOS/UIKit/LocalNotification.h"
#include "Platform/Zembla/corlib/Collections.h"
#include "Platform/Zembla/corlib/DateTime.h"
#include "Platform/Zembla/corlib/Delegate.h"
#include "Runtime/Mono/Scripting/ScriptingRuntime.h"
#include "Runtime/iOS/Device/DeviceServices.h"
#include "Runtime/iOS/Notifications/NotificationValueConversion.h"
#include "Runtime/iOS/Notifications/RemoteNotificationRecord.h"
#include "Runtime/iOS/Shell/CoreEntries.h"
#include "managed/OrvexEngine/Handheld.h"
#include "managed/OrvexEngine/iOS/AdClasses.h"
#include "managed/OrvexEngine/iOS/Device.h"
#include "managed/OrvexEngine/iOS/Notifications.h"
#include "managed/OrvexEngine/tests/ManagedTestSupport.h"

namespace
{
using OrvexEngine::iOS::ADBannerView;
using OrvexEngine::iOS::ADInterstitialAd;
using OrvexEngine::iOS::CalendarIdentifier;
using OrvexEngine::iOS::LocalNotification;
using OrvexEngine::iOS::RemoteNotification;
using zembla::Ref;
using zembla::String;

Ref<String> Text(const char* utf8)
{
    return String::FromUtf8(utf8);
}

// The log is a function-local static, so the static handler, the instance handler and the test all
// reach the same vector. It keeps its entries from one test to the next, so a test that reads it
// has to clear it first.
std::vector<std::string>& HandlerLog()
{
    static std::vector<std::string> s_Log;
    return s_Log;
}

// Handlers for the ad callbacks.
class AdHandlers final : public zembla::Object
{
    ZEMBLA_CLASS(AdHandlers, zembla::Object)
public:
    static void First() { HandlerLog().push_back("first"); }
    void Second() { HandlerLog().push_back("second"); }
};

void ZemblaDescribe(zembla::ClassBuilder<AdHandlers>& c)
{
    c.Name("AppScripts", "AdHandlers").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
    // The names given here are the ones the banner test passes to ScriptingClassGetMethod, so
    // renaming a handler means changing both places.
    c.Method<&AdHandlers::First>("First", zembla::kMethodAttrPublic);
    c.Method<&AdHandlers::Second>("Second", zembla::kMethodAttrPublic);
}
ZEMBLA_REGISTER(AdHandlers);

// Adds nothing to NSObject: the ad test needs only an object of its own whose retain count it can
// read.
class CountedAd final : public ios::NSObject
{
};

// Runs with the zone of the C library set to the name.
class ScopedTimeZone
{
public:
    explicit ScopedTimeZone(const char* zone)
    {
        // The value is copied into a string at once, because the pointer from getenv may no longer
        // be valid after setenv changes the same variable.
        if (const char* previous = std::getenv("TZ"))
            m_Previous = previous;
        setenv("TZ", zone, 1);
        // The C library keeps the zone it has already worked out; tzset makes it read TZ again.
        tzset();
    }
    ~ScopedTimeZone()
    {
        // A variable that was not set before is removed again, so that the system's own zone
        // applies once more.
        if (m_Previous.empty())
            unsetenv("TZ");
        else
            setenv("TZ", m_Previous.c_str(), 1);
        tzset();
    }

private:
    std::string m_Previous;
};

// Checks the exact class of the box before reading it. The value alone would not tell the types
// apart: 0.5f and 0.5 compare equal, so a float that came back as a double would otherwise go
// unnoticed.
template <class T> T Unboxed(const Ref<zembla::Object>& box)
{
    EXPECT_EQ(box->GetManagedClass(), zembla::ClassOf<T>());
    return *static_cast<T*>(ScriptingUnbox(FromManagedObject(box.AsObject())));
}

TEST(ManagedLocalNotification, AFreshNotificationHasNoFireDateUntilOneIsSet)
{
    Ref<LocalNotification> notification = zembla::New<LocalNotification>();
    ASSERT_NE(notification->nativeWrapper, nullptr);
    EXPECT_EQ(notification->GetFireDate(), 0.0);
    // Ticks are units of 100 nanoseconds counted from the year 1: 730485 days of 864000000000
    // ticks give this number. A fire date of 0.0 seconds is therefore the start of 2001, not an
    // empty DateTime.
    EXPECT_EQ(notification->get_fireDate().get_Ticks(), 631139040000000000) << "2001-01-01 00:00:00";
    notification->SetFireDate(3600.5);
    EXPECT_EQ(notification->GetFireDate(), 3600.5);
    notification->Destroy();
    EXPECT_EQ(notification->nativeWrapper, nullptr);
    // The first Destroy has already cleared nativeWrapper, so a second one must find nothing to
    // free, and the getters must cope with the null wrapper.
    notification->Destroy();
    EXPECT_EQ(notification->GetFireDate(), 0.0) << "a destroyed notification answers neutral values";
}

TEST(ManagedLocalNotification, ALocalFireDateIsConvertedToUniversalTime)
{
    // The zone has to be in force before the local date is converted, and it stays so until the
    // end of the test.
    ScopedTimeZone tokyo("Asia/Tokyo");
    Ref<LocalNotification> notification = zembla::New<LocalNotification>();
    zembla::DateTime local;
    local.Ctor(2001, 1, 1, 9, 0, 30, zembla::DateTimeKind::Local);
    notification->set_fireDate(local);
    EXPECT_EQ(notification->GetFireDate(), 30.0) << "09:00:30 in Tokyo is 00:00:30 UTC";
    zembla::DateTime utc;
    utc.Ctor(2001, 1, 2, 0, 0, 0, zembla::DateTimeKind::Utc);
    notification->set_fireDate(utc);
    // A date of kind Utc is not shifted, although the zone is still Tokyo: one day after the start
    // of 2001 is 24 * 3600 = 86400 seconds.
    EXPECT_EQ(notification->GetFireDate(), 86400.0);
    // The getter answers in universal time. A local answer would be nine hours, or 324000000000
    // ticks, larger here.
    EXPECT_EQ(notification->get_fireDate().get_Ticks(), utc.get_Ticks());
    notification->Destroy();
}

TEST(ManagedLocalNotification, TimeZonesCalendarsAndTextsCrossTheBindings)
{
    Ref<LocalNotification> notification = zembla::New<LocalNotification>();
    notification->set_timeZone(nullptr);
    EXPECT_TRUE(notification->get_timeZone().IsNull());
    notification->set_timeZone(Text("America/New_York"));
    EXPECT_EQ(notification->get_timeZone()->ToUtf8(), "America/New_York");
    // An unknown zone name leaves no zone at all; the earlier New York zone does not survive it.
    notification->set_timeZone(Text("Nowhere/Atlantis"));
    EXPECT_TRUE(notification->get_timeZone().IsNull());

    // No repeat calendar has been set yet, so the getter reports the current calendar. That one is
    // process-wide, hence the reset to null right after the check.
    ios::SetCurrentCalendarIdentifier(ios::NSJapaneseCalendar);
    EXPECT_EQ(notification->get_repeatCalendar(), CalendarIdentifier::JapaneseCalendar);
    ios::SetCurrentCalendarIdentifier(nullptr);
    notification->set_repeatCalendar(CalendarIdentifier::PersianCalendar);
    // A value outside the known identifiers is ignored and the Persian calendar set just before
    // stays.
    notification->set_repeatCalendar(static_cast<CalendarIdentifier>(11));
    EXPECT_EQ(notification->get_repeatCalendar(), CalendarIdentifier::PersianCalendar);

    EXPECT_TRUE(notification->get_alertBody().IsNull());
    notification->set_alertBody(Text("Moonrise"));
    notification->set_alertAction(Text("Look"));
    notification->set_soundName(Text("chime.caf"));
    notification->set_alertLaunchImage(Text("Sky.png"));
    EXPECT_EQ(notification->get_alertBody()->ToUtf8(), "Moonrise");
    EXPECT_EQ(notification->get_alertAction()->ToUtf8(), "Look");
    EXPECT_EQ(notification->get_soundName()->ToUtf8(), "chime.caf");
    EXPECT_EQ(notification->get_alertLaunchImage()->ToUtf8(), "Sky.png");
    // Null clears a text that was set, and the getter then gives null again as on a fresh
    // notification.
    notification->set_alertBody(nullptr);
    EXPECT_TRUE(notification->get_alertBody().IsNull());
    EXPECT_TRUE(notification->get_hasAction());
    notification->set_hasAction(false);
    EXPECT_FALSE(notification->get_hasAction());
    notification->set_applicationIconBadgeNumber(9);
    EXPECT_EQ(notification->get_applicationIconBadgeNumber(), 9);
    notification->set_repeatInterval(OrvexEngine::iOS::CalendarUnit::Day);
    EXPECT_EQ(notification->get_repeatInterval(), OrvexEngine::iOS::CalendarUnit::Day);
    EXPECT_EQ(LocalNotification::get_defaultSoundName()->ToUtf8(), "UILocalNotificationDefaultSoundName");
    notification->Destroy();
}

TEST(ManagedLocalNotification, UserInfoKeepsNumberTypesAndRefusesNonStringKeys)
{
    Ref<LocalNotification> notification = zembla::New<LocalNotification>();
    Ref<zembla::Hashtable> info = zembla::New<zembla::Hashtable>();
    float single = 0.5f;
    double number = 0.5;
    // One half is exact in both float and double, so the checks below can compare for equality and
    // only the class of the box differs.
    info->Add(Ref<zembla::Object>(Text("single").AsObject()),
              Ref<zembla::Object>(zembla::BoxValue(zembla::ClassOf<float>(), &single)));
    info->Add(Ref<zembla::Object>(Text("double").AsObject()),
              Ref<zembla::Object>(zembla::BoxValue(zembla::ClassOf<double>(), &number)));
    notification->set_userInfo(Ref<zembla::IDictionary>(info.Get()));
    Ref<zembla::IDictionary> back = notification->get_userInfo();
    ASSERT_FALSE(back.IsNull());
    auto* table = static_cast<zembla::Hashtable*>(back.AsObject());
    EXPECT_EQ(Unboxed<float>(table->get_Item(Ref<zembla::Object>(Text("single").AsObject()))), 0.5f);
    EXPECT_EQ(Unboxed<double>(table->get_Item(Ref<zembla::Object>(Text("double").AsObject()))), 0.5);

    Ref<zembla::Hashtable> bad = zembla::New<zembla::Hashtable>();
    // Only the key is at fault here: it is a boxed double, while the value is an ordinary string.
    bad->Add(Ref<zembla::Object>(zembla::BoxValue(zembla::ClassOf<double>(), &number)),
             Ref<zembla::Object>(Text("x").AsObject()));
    const auto raised = OrvexEngine::testing::RaisedException(
        [&] { notification->set_userInfo(Ref<zembla::IDictionary>(bad.Get())); });
    EXPECT_EQ(raised.first, "OrvexEngine.OrvexException");
    EXPECT_EQ(raised.second, "Invalid key/value type.");
    notification->Destroy();
}

TEST(ManagedRemoteNotification, ReadsTheRecordMadeFromThePayload)
{
    auto aps = std::make_shared<ios::NSMutableDictionary>();
    aps->Set("alert", ios::MakeString("Meteor shower"));
    aps->Set("badge", ios::NumberValue::WithInt(2));
    auto payload = std::make_shared<ios::NSMutableDictionary>();
    // The entries under "aps" feed the notification's own properties, while "id" stands beside
    // them as custom data.
    payload->Set("aps", aps);
    payload->Set("id", ios::NumberValue::WithInt(7));
    Ref<RemoteNotification> notification = zembla::New<RemoteNotification>();
    notification->nativeRecord = CreateRemoteNotificationRecord(payload.get());

    EXPECT_EQ(notification->get_alertBody()->ToUtf8(), "Meteor shower");
    EXPECT_TRUE(notification->get_hasAction());
    EXPECT_EQ(notification->get_applicationIconBadgeNumber(), 2);
    EXPECT_EQ(notification->get_soundName()->ToUtf8(), "");
    auto* info = static_cast<zembla::Hashtable*>(notification->get_userInfo().AsObject());
    // Only "id" is left in the user info: the "aps" dictionary is not passed on. The count is
    // asserted because the lookup below relies on the entry.
    ASSERT_EQ(info->get_Count(), 1);
    EXPECT_EQ(Unboxed<int32_t>(info->get_Item(Ref<zembla::Object>(Text("id").AsObject()))), 7);
    notification->Destroy();
    EXPECT_EQ(notification->nativeRecord, nullptr);
    notification->Destroy();
}

TEST(ManagedAds, CombinedBannerHandlersRunInOrderWhenTheBannerIsClicked)
{
    HandlerLog().clear();
    zembla::Class* handlers = zembla::ClassOf<AdHandlers>();
    Ref<AdHandlers> target = zembla::New<AdHandlers>();
    // First is static and so takes no target, while Second is bound to an instance. The combined
    // delegate has to handle both kinds.
    auto first = zembla::NewDelegate<OrvexEngine::iOS::BannerWasClickedCallback>(
        nullptr, ScriptingClassGetMethod(handlers, "First", 0));
    auto second = zembla::NewDelegate<OrvexEngine::iOS::BannerWasClickedCallback>(
        Ref<zembla::Object>(target.AsObject()), ScriptingClassGetMethod(handlers, "Second", 0));
    // Combine returns the base Delegate type. The unchecked cast back holds because both parts are
    // BannerWasClickedCallback delegates.
    ADBannerView::bannerWasClickedCallbacks =
        Ref<OrvexEngine::iOS::BannerWasClickedCallback>::FromObjectUnchecked(
            zembla::Delegate::Combine(Ref<zembla::Delegate>(first.Get()), Ref<zembla::Delegate>(second.Get()))
                .AsObject());

    EntryBannerActionFinished(nullptr);
    EntryBannerLoaded(nullptr);
    DeliverQueuedPlatformEvents();
    EXPECT_EQ(HandlerLog(), (std::vector<std::string>{"first", "second"})) << "loaded has no handler";
    // The callback is static, so without this reset the handlers would stay attached for later
    // tests.
    ADBannerView::bannerWasClickedCallbacks = nullptr;
    DeliverQueuedPlatformEvents();
    EXPECT_EQ(HandlerLog().size(), 2u) << "each event is delivered once";
}

TEST(ManagedAds, FinalizersReleaseTheirAdObjects)
{
    auto* banner = new CountedAd();
    // The second reference keeps the ad alive through Finalize. The count goes from 2 to 1, which
    // can still be read because the object has not been freed.
    banner->Retain();
    Ref<ADBannerView> view = zembla::New<ADBannerView>();
    view->bannerPtr = static_cast<ios::NSObject*>(banner);
    view->Finalize();
    EXPECT_EQ(banner->GetRetainCount(), 1);
    // The collector finalizes the view once more when it goes: not the freed ad.
    view->bannerPtr = nullptr;
    // Gives up the test's own reference, the last one, now that the view no longer points at the
    // ad.
    banner->Release();

    Ref<ADInterstitialAd> interstitial = zembla::New<ADInterstitialAd>();
    interstitial->Finalize(); // a null ad: nothing to release
    EXPECT_EQ(interstitial->interstitialPtr, nullptr);
}

TEST(ManagedDevice, GenerationOfTheDeviceAndOfUnknownModels)
{
    EXPECT_EQ(OrvexEngine::iOS::Device::get_generation(), QueryDeviceGeneration());
    // A model that is not known by itself falls back on its family: "iPhone99,1" gives 10001,
    // "iPad99,1" 10002 and "iPod99,1" 10003. A name from none of these families, such as
    // "Watch9,1", gives 0.
    const struct
    {
        const char* model;
        int generation;
    } cases[] = {{"iPhone99,1", 10001}, {"iPad99,1", 10002}, {"iPod99,1", 10003}, {"Watch9,1", 0}, {"", 0}};
    for (const auto& test : cases)
        EXPECT_EQ(DeviceGenerationForModel(test.model), test.generation) << test.model;
}

TEST(ManagedHandheld, VibratePlaysTheVibrationSound)
{
    // The counter runs for the whole process, so the test checks that it grows by one rather than
    // its absolute value.
    const int before = ios::GetSystemSoundCount();
    OrvexEngine::Handheld::Vibrate();
    EXPECT_EQ(ios::GetSystemSoundCount(), before + 1);
    EXPECT_EQ(ios::GetLastSystemSound(), 4095u);
}
} // namespace
