/*
 * Exercises the managed Hashtable and ArrayList, then how DateTime is built and how it converts
 * between local time and UTC. Collection tests pass text in through Key and read it back by
 * casting the stored objects to String. Expected failures run inside RaisedMessage, which turns a
 * thrown managed exception into its message for an ordinary string comparison. The zone tests set
 * Europe/Paris before converting, and measure an offset as the tick difference between a local
 * value and its UTC form.
 */
#include "Platform/Zembla/ManagedThrow.h"
#include "Platform/Zembla/Zembla.h"
#include "Platform/Zembla/corlib/Collections.h"
#include "Platform/Zembla/corlib/DateTime.h"
#include "Platform/Zembla/corlib/Exception.h"
#include "Platform/Zembla/tests/ScopedClock.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

using namespace zembla;

namespace
{
// Wraps text as a plain Object reference, the form the collections take for both keys and values.
Ref<Object> Key(const char* text)
{
    return Ref<Object>(String::FromUtf8(text).AsObject());
}

// Takes a plain function pointer, so the lambdas passed in cannot capture and must build their own
// objects. A null message becomes an empty string, while a body that throws nothing gives "nothing
// raised", so the two outcomes stay distinct.
std::string RaisedMessage(void (*body)())
{
    try
    {
        body();
    }
    catch (const ManagedThrow& thrown)
    {
        Ref<String> message = thrown.GetException()->get_Message();
        return message.IsNull() ? "" : message->ToUtf8();
    }
    return "nothing raised";
}

using zembla::testing::ScopedTimeZone;
} // namespace

TEST(Hashtable, KeysCompareByValueAndEnumerateInInsertionOrder)
{
    Ref<Hashtable> table = New<Hashtable>();
    table->Add(Key("b"), Key("1"));
    table->Add(Key("a"), Key("2"));
    // Setting an existing key replaces its value in place: the count stays 2, and "b" is still
    // enumerated ahead of "a".
    table->set_Item(Key("b"), Key("3"));
    EXPECT_EQ(table->get_Count(), 2);
    EXPECT_TRUE(table->ContainsKey(Key("a")));
    // Reading an absent key gives null instead of raising, unlike adding a key twice.
    EXPECT_TRUE(table->get_Item(Key("missing")).IsNull());
    EXPECT_EQ(RaisedMessage(
                  []
                  {
                      Ref<Hashtable> twice = New<Hashtable>();
                      twice->Add(Key("k"), nullptr);
                      twice->Add(Key("k"), nullptr);
                  }),
              "Item has already been added.");
    EXPECT_EQ(RaisedMessage([] { New<Hashtable>()->Add(nullptr, nullptr); }), "Key cannot be null.");

    Ref<IDictionaryEnumerator> entries = table->GetEnumerator();
    // The key and value getters are called on the concrete enumerator, so the interface reference
    // is cast down. The cast is unchecked and relies on Hashtable handing out a
    // HashtableEnumerator.
    auto* enumerator = static_cast<HashtableEnumerator*>(entries.AsObject());
    std::string seen;
    while (enumerator->MoveNext())
        seen += static_cast<String*>(enumerator->get_Key().AsObject())->ToUtf8() + "=" +
                static_cast<String*>(enumerator->get_Value().AsObject())->ToUtf8() + " ";
    EXPECT_EQ(seen, "b=3 a=2 ");
    EXPECT_TRUE(ClassIsSubclassOf(ClassOf<Hashtable>(), ClassOf<IDictionary>(), true));
}

TEST(ArrayList, AddsInOrderAndChecksIndexes)
{
    Ref<ArrayList> list = New<ArrayList>();
    // Add returns the index the item landed on, so the five calls must return 0 to 4.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(list->Add(Key(std::to_string(i).c_str())), i);
    EXPECT_EQ(list->get_Count(), 5);
    Ref<IEnumerator> items = list->GetEnumerator();
    std::string seen;
    while (items->MoveNext())
        seen += static_cast<String*>(items->get_Current().AsObject())->ToUtf8();
    EXPECT_EQ(seen, "01234");
    // Index 0 is already out of range in an empty list. Any managed exception satisfies this
    // check, whatever its message.
    EXPECT_NE(RaisedMessage([] { New<ArrayList>()->get_Item(0); }), "nothing raised");
    EXPECT_TRUE(ClassIsSubclassOf(ClassOf<ArrayList>(), ClassOf<IList>(), true));
}

TEST(DateTime, FieldsTicksAndKinds)
{
    DateTime reference;
    reference.Ctor(2001, 1, 1, 0, 0, 0, DateTimeKind::Utc);
    EXPECT_EQ(reference.get_Ticks(), 631139040000000000);
    EXPECT_EQ(reference.get_Kind(), DateTimeKind::Utc);
    DateTime leap;
    leap.Ctor(2024, 2, 29, 23, 59, 59, DateTimeKind::Unspecified);
    DateTime epoch;
    epoch.Ctor(1970, 1, 1, 0, 0, 0, DateTimeKind::Utc);
    EXPECT_EQ(epoch.get_Ticks(), DateTime::kUnixEpochTicks);
    // Leap day counts in full: 1709251199 is one second before 2024-03-01 00:00:00 in Unix
    // seconds. The Unspecified kind does not shift the ticks.
    EXPECT_EQ(leap.get_Ticks() - epoch.get_Ticks(), 1709251199LL * DateTime::kTicksPerSecond);
    EXPECT_EQ(RaisedMessage(
                  []
                  {
                      DateTime bad;
                      bad.Ctor(2023, 2, 29, 0, 0, 0, DateTimeKind::Utc);
                  }),
              "Parameters describe an unrepresentable DateTime.");
    EXPECT_EQ(RaisedMessage(
                  []
                  {
                      // The single-argument constructor takes raw ticks, and a negative count is
                      // refused with the parameter's name as the message.
                      DateTime bad;
                      bad.Ctor(-1);
                  }),
              "ticks");
}

TEST(DateTime, LocalTimesFollowTheZoneAndItsSummerTime)
{
    ScopedTimeZone paris("Europe/Paris");
    DateTime winter;
    winter.Ctor(2021, 1, 15, 12, 0, 0, DateTimeKind::Local);
    DateTime summer;
    summer.Ctor(2021, 7, 15, 12, 0, 0, DateTimeKind::Local);
    const int64_t hour = 3600 * DateTime::kTicksPerSecond;
    // Noon in January becomes 11:00 UTC and noon in July 10:00 UTC, so the offset must come from
    // the date being converted, not from today's.
    EXPECT_EQ(winter.get_Ticks() - winter.ToUniversalTime().get_Ticks(), hour);
    EXPECT_EQ(summer.get_Ticks() - summer.ToUniversalTime().get_Ticks(), 2 * hour);
    EXPECT_EQ(summer.ToUniversalTime().ToLocalTime().get_Ticks(), summer.get_Ticks());
    EXPECT_EQ(summer.ToUniversalTime().get_Kind(), DateTimeKind::Utc);
    // A value already marked Utc must pass through unchanged; otherwise the two hours would be
    // subtracted twice.
    EXPECT_EQ(summer.ToUniversalTime().ToUniversalTime().get_Ticks(), summer.ToUniversalTime().get_Ticks());
}

TEST(DateTime, WallClockTimesAroundTheSummerTimeChangesTakeTheEarlierOffset)
{
    // Paris skips 02:00-03:00 on 2021-03-28 and repeats 02:00-03:00 on
    // 2021-10-31: a skipped time keeps the winter offset, a repeated one the
    // first (summer) offset.
    ScopedTimeZone paris("Europe/Paris");
    struct Case
    {
        int32_t month, day, hour, minute;
        int64_t offsetHours;
    };
    // The skipped 02:30 in March maps to 01:30 UTC using offset 1, and the repeated 02:30 in
    // October to 00:30 UTC using offset 2. The neighbouring rows pin the exact minute at which the
    // offset switches.
    const Case cases[] = {
        {3, 28, 1, 59, 1},  {3, 28, 2, 30, 1},  {3, 28, 3, 0, 2},
        {10, 31, 1, 59, 2}, {10, 31, 2, 30, 2}, {10, 31, 3, 0, 1},
    };
    const int64_t hour = 3600 * DateTime::kTicksPerSecond;
    for (const Case& c : cases)
    {
        DateTime local;
        local.Ctor(2021, c.month, c.day, c.hour, c.minute, 0, DateTimeKind::Local);
        EXPECT_EQ(c.offsetHours * hour, local.get_Ticks() - local.ToUniversalTime().get_Ticks())
            << c.month << "-" << c.day << " " << c.hour << ":" << c.minute;
    }
}
