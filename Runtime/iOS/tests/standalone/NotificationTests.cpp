// Local and remote notifications and the conversions of their user info:
// its own process, with the managed runtime and the engine assembly.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>

#include <unistd.h>

#include "Platform/Zembla/ManagedThrow.h"
#include "Platform/Zembla/MetadataManifest.h"
#include "Platform/Zembla/Zembla.h"
#include "Platform/Zembla/corlib/Collections.h"
#include "Platform/Zembla/corlib/DateTime.h"
#include "Platform/Zembla/corlib/Exception.h"
#include "Platform/Zembla/corlib/String.h"
#include "Platform/iOS/UIKit/Application.h"
#include "Platform/iOS/UIKit/LocalNotification.h"
#include "Runtime/Mono/Scripting/MonoManager.h"
#include "Runtime/Mono/Scripting/ScriptingInvocation.h"
#include "Runtime/Mono/Scripting/ScriptingRuntime.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/GameManagerTable.h"
#include "Runtime/Objects/BaseClasses/GameObjectUtility.h"
#include "Runtime/Objects/BaseClasses/MessageHandler.h"
#include "Runtime/iOS/Notifications/LocalNotificationWrapper.h"
#include "Runtime/iOS/Notifications/NotificationValueConversion.h"
#include "Runtime/iOS/Notifications/ReceivedNotifications.h"
#include "Runtime/iOS/Notifications/RemoteNotificationRecord.h"
#include "Testing/LogCapture.h"
#include "Testing/Scripting/ScriptingRuntimeStart.h"
#include "Testing/TestSupport.h"

namespace
{
using ios::NSMutableDictionary;
using ios::NumberValue;
using zembla::Ref;

// The entries are set in the order given. A caller that passes the result on with `.get()` inside
// one expression may use a temporary, since the shared pointer lives until the end of the full
// statement.
std::shared_ptr<NSMutableDictionary>
Dictionary(std::initializer_list<std::pair<const char*, ios::ValueRef>> entries)
{
    auto dictionary = std::make_shared<NSMutableDictionary>();
    for (const auto& [key, value] : entries)
        dictionary->Set(key, value);
    return dictionary;
}

// The class name and message of the managed exception the body raises.
template <class F> std::pair<std::string, std::string> Raised(F&& body)
{
    // Only a managed exception is turned into a pair. Any other C++ exception passes through to
    // the test framework, which reports it as a failure of the test.
    try
    {
        body();
    }
    catch (const zembla::ManagedThrow& thrown)
    {
        zembla::Exception* exception = thrown.GetException();
        Ref<zembla::String> message = exception->get_Message();
        return {zembla::ClassFullName(exception->GetManagedClass()),
                message.IsNull() ? "" : message->ToUtf8()};
    }
    // A body that raises nothing gives two empty strings, so a comparison with an expected class
    // name and message fails instead of passing unnoticed.
    return {};
}

// The cast at the end does no check of its own, so the class is compared first. It must be exactly
// Hashtable: a converter that returned some other dictionary class would be reported here.
zembla::Hashtable* AsHashtable(ScriptingObjectPtr object)
{
    zembla::Object* managed = ToManagedObject(object);
    EXPECT_NE(managed, nullptr);
    EXPECT_EQ(managed->GetManagedClass(), zembla::ClassOf<zembla::Hashtable>());
    return static_cast<zembla::Hashtable*>(managed);
}

// Each lookup makes a new managed string, so an entry is found by the text of its key and not by
// the identity of the key object.
Ref<zembla::Object> Entry(zembla::Hashtable* table, const char* key)
{
    return table->get_Item(Ref<zembla::Object>(zembla::String::FromUtf8(key).AsObject()));
}

// The template argument picks the managed class of the box, which is what the converters go by.
// Callers therefore name it: `Boxed<uint8_t>(1)` and `Boxed<int32_t>(1)` hold the same number but
// are converted differently.
template <class T> Ref<zembla::Object> Boxed(T value)
{
    return Ref<zembla::Object>(zembla::BoxValue(zembla::ClassOf<T>(), &value));
}

// The value is read straight out of the box's memory, so T has to match the boxed class exactly.
// An int64 read as an int32 would otherwise yield part of its bytes without complaint; the check
// also makes each use a test of the type the converter chose.
template <class T> T Unboxed(const Ref<zembla::Object>& box)
{
    EXPECT_EQ(box->GetManagedClass(), zembla::ClassOf<T>());
    return *static_cast<T*>(ScriptingUnbox(FromManagedObject(box.AsObject())));
}

TEST(RemoteNotification, PayloadFieldsFillTheRecordAndTheRestIsUserInfo)
{
    // The alert comes in two forms. This is the dictionary form, where "show-view" set to false
    // turns the action off; the plain string form follows further down.
    const auto alert =
        Dictionary({{"body", ios::MakeString("B")}, {"show-view", NumberValue::WithBool(false)}});
    const auto payload = Dictionary({{"aps", Dictionary({{"alert", alert},
                                                         {"badge", NumberValue::WithInt(3)},
                                                         {"sound", ios::MakeString("chime")}})},
                                     {"id", NumberValue::WithInt(7)}});
    // One record is used for all three payloads, so the later parses also show that fields left
    // from an earlier payload are reset.
    RemoteNotificationRecord record;
    ParseRemoteNotification(record, payload.get());
    EXPECT_EQ(record.alertBody, "B");
    EXPECT_FALSE(record.hasAction);
    EXPECT_EQ(record.badge, 3);
    EXPECT_EQ(record.soundName, "chime");
    ASSERT_NE(record.userInfo, nullptr);
    // The "aps" entry is taken out of the user info, and only the sender's own key "id" is left.
    EXPECT_TRUE(ios::ValuesEqual(*record.userInfo, *Dictionary({{"id", NumberValue::WithInt(7)}})));

    // With a plain string as the alert there is no "show-view", so hasAction goes from false back
    // to true. Nothing stands beside "aps", and the user info is then null rather than an empty
    // dictionary.
    ParseRemoteNotification(record,
                            Dictionary({{"aps", Dictionary({{"alert", ios::MakeString("text")}})}}).get());
    EXPECT_EQ(record.alertBody, "text");
    EXPECT_TRUE(record.hasAction);
    EXPECT_EQ(record.userInfo, nullptr);

    // A payload without "aps" still resets the record: the body "text" from the parse before must
    // be gone, and the action is on by default.
    ParseRemoteNotification(record, Dictionary({{"other", ios::MakeString("x")}}).get());
    EXPECT_TRUE(record.hasAction);
    EXPECT_EQ(record.badge, 0);
    EXPECT_EQ(record.alertBody, "");
    EXPECT_EQ(record.soundName, "");
}

TEST(NotificationValues, PlatformValuesBecomeManagedValuesByKind)
{
    auto numbers = std::make_shared<ios::NSArray>();
    numbers->Add(NumberValue::WithDouble(2.5));
    numbers->Add(NumberValue::WithEncoding("s", 4)); // no counterpart: left out
    // 1 << 40 does not fit in 32 bits, so this value survives only if the converter picks the
    // 64-bit managed integer.
    numbers->Add(NumberValue::WithInteger(1LL << 40));
    const auto dictionary =
        Dictionary({{"flag", NumberValue::WithBool(true)},
                    {"single", NumberValue::WithFloat(0.25f)},
                    {"int", NumberValue::WithInt(-3)},
                    {"list", numbers},
                    {"bytes", std::make_shared<ios::DataValue>(std::vector<uint8_t>{1, 2, 3})},
                    {"date", std::make_shared<ios::DateValue>(1.5)},
                    {"text", ios::MakeString("t")},
                    {"skipped", NumberValue::WithEncoding("s", 1)}});
    zembla::Hashtable* table = AsHashtable(NSDictionaryToHashtable(dictionary.get()));
    // Eight entries go in and seven come out: the number with encoding "s" is dropped together
    // with its key, not stored as null.
    EXPECT_EQ(table->get_Count(), 7);
    EXPECT_TRUE(Unboxed<bool>(Entry(table, "flag")));
    EXPECT_EQ(Unboxed<float>(Entry(table, "single")), 0.25f);
    EXPECT_EQ(Unboxed<int32_t>(Entry(table, "int")), -3);
    auto* list = static_cast<zembla::ArrayList*>(Entry(table, "list").AsObject());
    ASSERT_EQ(list->GetManagedClass(), zembla::ClassOf<zembla::ArrayList>());
    // Of three numbers the middle one is left out and the list closes up, so the 64-bit value
    // moves from index 2 to index 1.
    ASSERT_EQ(list->get_Count(), 2);
    EXPECT_EQ(Unboxed<double>(list->get_Item(0)), 2.5);
    EXPECT_EQ(Unboxed<int64_t>(list->get_Item(1)), 1LL << 40);
    // Raw data arrives as an ArrayList with one boxed byte per element, not as a managed byte
    // array.
    auto* bytes = static_cast<zembla::ArrayList*>(Entry(table, "bytes").AsObject());
    ASSERT_EQ(bytes->get_Count(), 3);
    EXPECT_EQ(Unboxed<uint8_t>(bytes->get_Item(2)), 3);
    const auto date = Unboxed<zembla::DateTime>(Entry(table, "date"));
    // A tick is 100 nanoseconds, so 1.5 seconds after the reference date are 1.5 * 10,000,000 =
    // 15,000,000 ticks.
    EXPECT_EQ(date.get_Ticks(), kReferenceDateTicks + 15000000);
    EXPECT_EQ(static_cast<zembla::String*>(Entry(table, "text").AsObject())->ToUtf8(), "t");
    // A null dictionary gives an empty table, so the caller gets an object it can use without a
    // null check.
    EXPECT_EQ(AsHashtable(NSDictionaryToHashtable(nullptr))->get_Count(), 0);
}

TEST(NotificationValues, ManagedValuesRoundTripWithTheirTypes)
{
    Ref<zembla::Hashtable> table = zembla::New<zembla::Hashtable>();
    Ref<zembla::ArrayList> bytes = zembla::New<zembla::ArrayList>();
    // A list whose elements are all boxed bytes is the managed form of raw data; the element type
    // alone decides that it becomes data and not an array.
    for (uint8_t byte : {1, 2, 3})
        bytes->Add(Boxed<uint8_t>(byte));
    Ref<zembla::ArrayList> mixed = zembla::New<zembla::ArrayList>();
    mixed->Add(Boxed<int64_t>(5));
    // A null inside a list is left out just like a null table value, so the converted array holds
    // one element, the 5.
    mixed->Add(nullptr);
    const auto key = [](const char* text)
    { return Ref<zembla::Object>(zembla::String::FromUtf8(text).AsObject()); };
    table->Add(key("single"), Boxed<float>(1.5f));
    table->Add(key("double"), Boxed<double>(1.5));
    table->Add(key("bytes"), Ref<zembla::Object>(bytes.AsObject()));
    table->Add(key("mixed"), Ref<zembla::Object>(mixed.AsObject()));
    table->Add(key("nothing"), nullptr);

    std::shared_ptr<NSMutableDictionary> platform =
        IDictionaryToNSDictionary(FromManagedObject(table.AsObject()));
    EXPECT_EQ(platform->GetCount(), 4u) << "a null value is left out";
    ios::ValueRef data = platform->Get("bytes");
    ASSERT_EQ(data->GetKind(), ios::ValueKind::kData);
    EXPECT_EQ(static_cast<ios::DataValue&>(*data).GetBytes(), (std::vector<uint8_t>{1, 2, 3}));
    // "f" is the Objective-C type code for float. "single" and "double" both hold 1.5, so only
    // this code keeps them apart and lets each return as its own managed type.
    EXPECT_STREQ(static_cast<NumberValue&>(*platform->Get("single")).GetObjCType(), "f");
    ASSERT_EQ(platform->Get("mixed")->GetKind(), ios::ValueKind::kArray);
    EXPECT_EQ(static_cast<ios::NSArray&>(*platform->Get("mixed")).GetCount(), 1u);

    zembla::Hashtable* back = AsHashtable(NSDictionaryToHashtable(platform.get()));
    EXPECT_EQ(Unboxed<float>(Entry(back, "single")), 1.5f);
    EXPECT_EQ(Unboxed<double>(Entry(back, "double")), 1.5);
    // The data value turns back into a list of boxed bytes, which closes the round trip with the
    // type it started from.
    auto* list = static_cast<zembla::ArrayList*>(Entry(back, "bytes").AsObject());
    ASSERT_EQ(list->GetManagedClass(), zembla::ClassOf<zembla::ArrayList>());
    ASSERT_EQ(list->get_Count(), 3);
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_EQ(Unboxed<uint8_t>(list->get_Item(i)), i + 1);
}

TEST(NotificationValues, DatesCountSecondsFromTheReferenceDate)
{
    zembla::DateTime reference;
    reference.Ctor(2001, 1, 1, 0, 0, 0, zembla::DateTimeKind::Utc);
    // This ties the constant used by the converters to the tick count that the managed DateTime
    // computes for midnight UTC on 1 January 2001.
    EXPECT_EQ(reference.get_Ticks(), kReferenceDateTicks);
    ios::ValueRef date = ManagedToFoundation(ScriptingBox(zembla::ClassOf<zembla::DateTime>(), &reference));
    ASSERT_EQ(date->GetKind(), ios::ValueKind::kDate);
    EXPECT_EQ(static_cast<ios::DateValue&>(*date).GetTimeIntervalSinceReferenceDate(), 0.0);

    // One minute after the reference date must come out as 60.0, which shows that the unit is
    // seconds and that later dates are positive.
    zembla::DateTime later;
    later.Ctor(2001, 1, 1, 0, 1, 0, zembla::DateTimeKind::Utc);
    date = ManagedToFoundation(ScriptingBox(zembla::ClassOf<zembla::DateTime>(), &later));
    EXPECT_EQ(static_cast<ios::DateValue&>(*date).GetTimeIntervalSinceReferenceDate(), 60.0);
}

TEST(NotificationValues, KeysAndValuesWithoutCounterpartRaise)
{
    auto nonStringKey = std::make_shared<NSMutableDictionary>();
    nonStringKey->Set(NumberValue::WithInt(1), ios::MakeString("x"));
    Ref<zembla::Hashtable> managedNonStringKey = zembla::New<zembla::Hashtable>();
    managedNonStringKey->Add(Boxed<int32_t>(1), Boxed<int32_t>(2));
    // The key is a valid string here, so the exception can only come from the 16-bit value. In
    // this direction a number without counterpart raises, while the platform numbers with encoding
    // "s" are silently left out.
    Ref<zembla::Hashtable> managedBadValue = zembla::New<zembla::Hashtable>();
    managedBadValue->Add(Ref<zembla::Object>(zembla::String::FromUtf8("k").AsObject()), Boxed<int16_t>(2));
    // The first element is a byte, which makes the list look like raw data; the int32 after it
    // must then raise instead of being cut down to a byte or skipped.
    Ref<zembla::ArrayList> notOnlyBytes = zembla::New<zembla::ArrayList>();
    notOnlyBytes->Add(Boxed<uint8_t>(1));
    notOnlyBytes->Add(Boxed<int32_t>(2));

    // Bad keys, bad values and mixed byte lists all raise the same class and message, in both
    // directions of conversion.
    const std::pair<std::string, std::string> expected{"OrvexEngine.OrvexException",
                                                       "Invalid key/value type."};
    EXPECT_EQ(Raised([&] { NSDictionaryToHashtable(nonStringKey.get()); }), expected);
    EXPECT_EQ(Raised([&] { FoundationToManaged(std::make_shared<ios::OtherValue>("NSNull")); }), expected);
    EXPECT_EQ(Raised([&] { IDictionaryToNSDictionary(FromManagedObject(managedNonStringKey.AsObject())); }),
              expected);
    EXPECT_EQ(Raised([&] { IDictionaryToNSDictionary(FromManagedObject(managedBadValue.AsObject())); }),
              expected);
    EXPECT_EQ(Raised([&] { ManagedToFoundation(FromManagedObject(notOnlyBytes.AsObject())); }), expected);
}

// Whether the notification class exists and which calendar is current are settings of the whole
// process, not of the wrapper. The fixture puts both back after each test, so that a test which
// changes them cannot affect the next one.
class LocalNotificationTest : public testing::Test
{
protected:
    void SetUp() override { m_Wrapper = CreateLocalNotification(); }
    void TearDown() override
    {
        // The wrapper goes first and the settings are restored after it, so a test that switched
        // the class off has its wrapper destroyed while the class is still off.
        DestroyLocalNotification(m_Wrapper);
        ios::SetLocalNotificationClassAvailable(true);
        ios::SetCurrentCalendarIdentifier(nullptr);
    }
    LocalNotificationWrapper* m_Wrapper = nullptr;
};

TEST_F(LocalNotificationTest, FieldsReadBackWhatWasSet)
{
    EXPECT_EQ(GetLocalNotificationFireDate(m_Wrapper), 0.0);
    SetLocalNotificationFireDate(m_Wrapper, 12.5);
    EXPECT_EQ(GetLocalNotificationFireDate(m_Wrapper), 12.5);
    // A text that was never set reads as null, not as an empty string, and setting null later
    // returns the field to this state.
    EXPECT_EQ(GetLocalNotificationText(m_Wrapper, kLocalNotificationAlertBody), nullptr);
    SetLocalNotificationText(m_Wrapper, kLocalNotificationAlertBody, "Wake up");
    EXPECT_STREQ(GetLocalNotificationText(m_Wrapper, kLocalNotificationAlertBody), "Wake up");
    SetLocalNotificationText(m_Wrapper, kLocalNotificationAlertBody, nullptr);
    EXPECT_EQ(GetLocalNotificationText(m_Wrapper, kLocalNotificationAlertBody), nullptr);
    // Nothing has set this field: a new notification has an action by default.
    EXPECT_TRUE(GetLocalNotificationHasAction(m_Wrapper));
    SetLocalNotificationBadgeNumber(m_Wrapper, 4);
    EXPECT_EQ(GetLocalNotificationBadgeNumber(m_Wrapper), 4);
    SetLocalNotificationRepeatInterval(m_Wrapper, 16);
    EXPECT_EQ(GetLocalNotificationRepeatInterval(m_Wrapper), 16u);
    EXPECT_STREQ(GetLocalNotificationDefaultSoundName(), "UILocalNotificationDefaultSoundName");
}

TEST_F(LocalNotificationTest, TimeZonesComeFromTheZoneDatabase)
{
    SetLocalNotificationTimeZone(m_Wrapper, "Europe/Paris");
    EXPECT_STREQ(GetLocalNotificationTimeZone(m_Wrapper), "Europe/Paris");
    // The names cover a zone that does not exist, relative and absolute paths, the empty string,
    // and a path with ".." that would end at a real zone. None of them counts as a zone name.
    for (const char* unknown :
         {"Mars/Olympus", "../../etc/passwd", "/usr/share/zoneinfo/UTC", "", "Europe/../UTC"})
    {
        // A valid zone is set before each bad name. The null read afterwards thus shows that an
        // unknown name clears the earlier zone, and not merely that none was ever set.
        SetLocalNotificationTimeZone(m_Wrapper, "UTC");
        SetLocalNotificationTimeZone(m_Wrapper, unknown);
        EXPECT_EQ(GetLocalNotificationTimeZone(m_Wrapper), nullptr) << unknown;
    }
    SetLocalNotificationTimeZone(m_Wrapper, "UTC");
    SetLocalNotificationTimeZone(m_Wrapper, nullptr);
    EXPECT_EQ(GetLocalNotificationTimeZone(m_Wrapper), nullptr);
}

TEST_F(LocalNotificationTest, RepeatCalendarsAreTableNumbers)
{
    EXPECT_EQ(GetLocalNotificationRepeatCalendar(m_Wrapper), 0) << "the current calendar, Gregorian";
    // No repeat calendar has been set on the wrapper yet, so the getter follows the current
    // calendar and its answer changes from 0 to 3.
    ios::SetCurrentCalendarIdentifier(ios::NSHebrewCalendar);
    EXPECT_EQ(GetLocalNotificationRepeatCalendar(m_Wrapper), 3);
    // A calendar set explicitly takes precedence over the current one, which is still the Hebrew
    // calendar. 10 is the last valid number of a table with 11 entries.
    SetLocalNotificationRepeatCalendar(m_Wrapper, 10);
    EXPECT_EQ(GetLocalNotificationRepeatCalendar(m_Wrapper), 10);
    SetLocalNotificationRepeatCalendar(m_Wrapper, 11);
    EXPECT_EQ(GetLocalNotificationRepeatCalendar(m_Wrapper), 10) << "beyond the table: unchanged";
    // The lower bound is checked too: a negative number is ignored and the 10 stays.
    SetLocalNotificationRepeatCalendar(m_Wrapper, -1);
    EXPECT_EQ(GetLocalNotificationRepeatCalendar(m_Wrapper), 10);
    EXPECT_EQ(GetCalendarTableSize(), 11);
}

TEST_F(LocalNotificationTest, WithoutTheClassEveryOperationIsNeutral)
{
    ios::SetLocalNotificationClassAvailable(false);
    // Creation still returns a wrapper when the class is missing, so callers can use the same
    // functions without asking first. Setters then have no effect and getters return zero, false
    // or null.
    LocalNotificationWrapper* empty = CreateLocalNotification();
    ASSERT_NE(empty, nullptr);
    SetLocalNotificationFireDate(empty, 3.0);
    SetLocalNotificationText(empty, kLocalNotificationSoundName, "s");
    SetLocalNotificationBadgeNumber(empty, 2);
    EXPECT_EQ(GetLocalNotificationFireDate(empty), 0.0);
    EXPECT_EQ(GetLocalNotificationText(empty, kLocalNotificationSoundName), nullptr);
    EXPECT_EQ(GetLocalNotificationBadgeNumber(empty), 0);
    // This differs from a wrapper made while the class is available, where the action is on by
    // default.
    EXPECT_FALSE(GetLocalNotificationHasAction(empty));
    EXPECT_EQ(GetLocalNotificationUserInfo(empty), nullptr);
    EXPECT_EQ(GetLocalNotificationDefaultSoundName(), nullptr);
    // The fixture destroys only its own wrapper, so this second one has to be released here.
    DestroyLocalNotification(empty);
}

TEST_F(LocalNotificationTest, AUserInfoWithABadValueLeavesTheOldOne)
{
    Ref<zembla::Hashtable> good = zembla::New<zembla::Hashtable>();
    good->Add(Ref<zembla::Object>(zembla::String::FromUtf8("id").AsObject()), Boxed<int32_t>(7));
    SetLocalNotificationUserInfo(m_Wrapper, FromManagedObject(good.AsObject()));
    // The bad table pairs a valid entry, id 8, with a key that is not a string. The whole table
    // must be converted before anything is stored; otherwise the 8 could replace the old 7 before
    // the exception is raised, depending on which entry is visited first.
    Ref<zembla::Hashtable> bad = zembla::New<zembla::Hashtable>();
    bad->Add(Ref<zembla::Object>(zembla::String::FromUtf8("id").AsObject()), Boxed<int32_t>(8));
    bad->Add(Boxed<int32_t>(1), Boxed<int32_t>(2));
    EXPECT_EQ(
        Raised([&] { SetLocalNotificationUserInfo(m_Wrapper, FromManagedObject(bad.AsObject())); }).second,
        "Invalid key/value type.");
    zembla::Hashtable* info = AsHashtable(GetLocalNotificationUserInfo(m_Wrapper));
    EXPECT_EQ(Unboxed<int32_t>(Entry(info, "id")), 7);
}

TEST(ReceivedNotifications, ShellHandOversAreKeptAsCopies)
{
    // The received notifications are kept for the whole process, so the test starts by emptying
    // them to make the counts below exact.
    ClearReceivedNotifications();
    ios::UILocalNotification local;
    local.alertBody = "one";
    QueueReceivedLocalNotification(local);
    // The change comes after the hand-over, so the queued notification must still read "one"; a
    // queue that kept a reference would show "changed".
    local.alertBody = "changed";
    auto payload = Dictionary({{"aps", Dictionary({{"badge", NumberValue::WithInt(2)}})}});
    QueueReceivedRemoteNotification(*payload);
    StoreDeviceToken({0xAB, 0xCD});
    // A registration error without a description is stored as the text "unknown error", so it can
    // be told from having no error text.
    StoreRegistrationError(nullptr);

    ASSERT_EQ(GetReceivedLocalNotificationCount(), 1);
    EXPECT_STREQ(GetLocalNotificationText(GetReceivedLocalNotification(0), kLocalNotificationAlertBody),
                 "one");
    ASSERT_EQ(GetReceivedRemoteNotificationCount(), 1);
    EXPECT_EQ(GetReceivedRemoteNotification(0)->badge, 2);
    EXPECT_EQ(GetDeviceToken(), (std::vector<uint8_t>{0xAB, 0xCD}));
    EXPECT_EQ(GetRegistrationError(), "unknown error");
    StoreRegistrationError("The network is down.");
    EXPECT_EQ(GetRegistrationError(), "The network is down.");
    ClearReceivedNotifications();
    EXPECT_EQ(GetReceivedLocalNotificationCount(), 0);
}

TEST(ScheduledNotifications, TheSystemKeepsACopyOfEachScheduledNotification)
{
    ios::CancelAllLocalNotifications();
    ios::UILocalNotification notification;
    notification.fireDate = 60.0;
    notification.userInfo = Dictionary({{"id", NumberValue::WithInt(1)}});
    ios::ScheduleLocalNotification(notification);
    // The notification holds its user info by pointer, so copying the fields alone would leave
    // both sharing one dictionary and the scheduled one would read 2. The expected 1 requires the
    // dictionary to be copied as well.
    notification.userInfo->Set("id", NumberValue::WithInt(2));
    ASSERT_EQ(ios::GetScheduledLocalNotifications().size(), 1u);
    // This reference points into the system's list, so it is used only before the cancel call
    // below empties that list.
    const ios::UILocalNotification& scheduled = *ios::GetScheduledLocalNotifications()[0];
    EXPECT_EQ(scheduled.fireDate, 60.0);
    EXPECT_EQ(static_cast<NumberValue&>(*scheduled.userInfo->Get("id")).IntValue(), 1);
    ios::CancelAllLocalNotifications();
    EXPECT_TRUE(ios::GetScheduledLocalNotifications().empty());
}

TEST(CalendarTable, NumbersAndIdentifiersMapBothWays)
{
    EXPECT_EQ(CalendarNumberForIdentifier(ios::NSISO8601Calendar), 10);
    // The table ends at 10. A number outside it gives null, and an identifier that is not in it
    // gives -1, which cannot be mistaken for the valid number 0.
    EXPECT_EQ(CalendarIdentifierForNumber(11), nullptr);
    EXPECT_EQ(CalendarNumberForIdentifier("coptic"), -1);
}
} // namespace

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    // The engine is brought up by hand in dependency order: classes are registered before the
    // registry is built, and the message tables are built after the class callbacks have run. The
    // manager object produced further down needs all of this.
    OrvexTestRuntimeInitialize();
    InitNativeClassRegistrations();
    InitializeClassRegistry();
    CreateMessageHandler();
    InitializeGameManagerClassIDs();
    RunClassInitCallbacks();
    RunClassPostInitCallbacks();
    BuildMessageHandlerTables();

    // The conversions create managed objects, so without a running managed runtime no test could
    // work, and the process ends with a failure code.
    if (!StartTestScriptingRuntime("notifications", {"mscorlib.dll", "OrvexEngine.dll"}))
        return 1;
    // Several tests raise managed exceptions on purpose and catch them in Raised, so such an
    // exception must not end the process.
    SetScriptExceptionsFatal(false);
    auto* scripts = static_cast<MonoManager*>(
        ProduceObject(MonoManager::kClassID, 0, kMemBaseObject, kCreationModeRegister));
    scripts->GetAssemblyNames() = {EngineString("OrvexEngine.dll")};
    // While the assemblies load, the log listener is taken off and console output is swallowed, so
    // messages from loading do not count against the tests. Both are put back before the first
    // test runs.
    RemoveTestLogListener();
    SetConsoleCallback([](int, const char*, va_list) { return 0; });
    scripts->AwakeAfterLoad(0);
    SetConsoleCallback(nullptr);
    InstallTestLogListener();

    // The result is kept in a variable because the teardown must run before the process returns
    // it.
    const int result = RUN_ALL_TESTS();

    // Teardown runs roughly in reverse of the start: the script manager is destroyed while the
    // managed runtime still exists, and the runtime is shut down before the class cleanup
    // callbacks.
    DestroyObjectImmediate(scripts, 0);
    ShutdownScriptingRuntime();
    RunClassCleanupCallbacks();
    DestroyMessageHandler();
    OrvexTestRuntimeCleanup();
    return result;
}
