/*
 * Checks the order in which Stack, Dictionary and Hashtable give back their items, and that an
 * open walk refuses to go on once its collection has changed. The walk tests share a pattern: open
 * an enumerator, step onto an item, change the collection, then compare the class name of the
 * raised exception.
 */
#include "Platform/Zembla/ManagedThrow.h"
#include "Platform/Zembla/corlib/Collections.h"
#include "Platform/Zembla/corlib/Dictionary.h"
#include "Platform/Zembla/corlib/Stack.h"
#include "Platform/Zembla/tests/ZemblaTestSupport.h"

#include <gtest/gtest.h>

#include <string>

using namespace zembla;
using zembla::testing::RaisedClassName;

namespace
{
Ref<String> S(const char* text)
{
    return String::FromUtf8(text);
}
} // namespace

TEST(Stack, TakesLastInFirstOutGrowsFromSixteenAndRefusesToTakeFromEmpty)
{
    Ref<Stack> stack = New<Stack>();
    EXPECT_EQ(stack->Capacity(), 16);
    EXPECT_EQ(stack->get_Count(), 0);
    for (int i = 0; i < 20; ++i)
        stack->Push(S(std::to_string(i).c_str()));
    // Null is a legal item and counts like the others: 20 strings and the null make 21, past the
    // first 16 slots, so the capacity is 32.
    stack->Push(nullptr);
    EXPECT_EQ(stack->get_Count(), 21);
    EXPECT_EQ(stack->Capacity(), 32);
    EXPECT_TRUE(stack->Contains(nullptr));
    EXPECT_TRUE(stack->Contains(S("7")));
    EXPECT_TRUE(stack->Pop().IsNull());
    // Peek leaves the item in place, so the Pop after it returns "19" again. Two pops in all bring
    // the count from 21 to 19.
    EXPECT_EQ(static_cast<String*>(stack->Peek().AsObject())->ToUtf8(), "19");
    EXPECT_EQ(static_cast<String*>(stack->Pop().AsObject())->ToUtf8(), "19");
    EXPECT_EQ(stack->get_Count(), 19);
    stack->Clear();
    EXPECT_EQ(stack->get_Count(), 0);
    EXPECT_EQ(RaisedClassName([&] { stack->Pop(); }), "System.InvalidOperationException");
    EXPECT_EQ(RaisedClassName([&] { stack->Peek(); }), "System.InvalidOperationException");
    EXPECT_EQ(RaisedClassName([] { New<Stack>(-1); }), "System.ArgumentException");
}

TEST(Stack, WalksFromTheTopAndFailsAfterAChange)
{
    Ref<Stack> stack = New<Stack>();
    stack->Push(S("a"));
    stack->Push(S("b"));
    stack->Push(S("c"));
    Ref<IEnumerator> walk = stack->GetEnumerator();
    std::string seen;
    while (walk->MoveNext())
        seen += static_cast<String*>(walk->get_Current().AsObject())->ToUtf8();
    EXPECT_EQ(seen, "cba");
    // Reset starts the walk over after it has run out. The step that follows must succeed, so the
    // later failure can come only from the push.
    walk->Reset();
    ASSERT_TRUE(walk->MoveNext());
    stack->Push(S("d"));
    EXPECT_EQ(RaisedClassName([&] { walk->MoveNext(); }), "System.InvalidOperationException");
}

TEST(Dictionary, WalksPairsInOrderAndFailsAfterAnyChangeOrARestart)
{
    using Map = Dictionary<Ref<String>, int32_t>;
    // Each call builds a fresh map, so one change cannot affect the next case. "b" goes in before
    // "a" to tell insertion order from sorted order.
    const auto make = []
    {
        Ref<Map> map = New<Map>();
        map->Add(S("b"), 1);
        map->Add(S("a"), 2);
        return map;
    };
    Ref<Map> map = make();
    auto walk = map->GetEnumerator();
    std::string seen;
    while (walk->MoveNext())
    {
        seen += walk->Key()->ToUtf8() + "=" + std::to_string(walk->Value()) + ";";
        Ref<Object> boxed = walk->get_Current();
        EXPECT_EQ(boxed->GetManagedClass(), ClassOf<DictionaryEntry>());
    }
    EXPECT_EQ(seen, "b=1;a=2;");
    // A finished walk stays finished, and its key can no longer be read.
    EXPECT_FALSE(walk->MoveNext());
    EXPECT_EQ(RaisedClassName([&] { walk->Key(); }), "System.InvalidOperationException");

    // The replacing cases matter most: they leave the count at 2, so a walk that compared only
    // counts would miss them.
    const struct
    {
        const char* name;
        void (*change)(const Ref<Map>& map);
    } changes[] = {
        {"add", [](const Ref<Map>& m) { m->Add(S("c"), 3); }},
        {"replace", [](const Ref<Map>& m) { m->set_Item(S("a"), 9); }},
        {"remove", [](const Ref<Map>& m) { m->Remove(S("b")); }},
        {"remove at", [](const Ref<Map>& m) { m->RemoveAt(0); }},
        {"set value at", [](const Ref<Map>& m) { m->SetValueAt(1, 5); }},
        {"clear", [](const Ref<Map>& m) { m->Clear(); }},
    };
    for (const auto& change : changes)
    {
        Ref<Map> changed = make();
        auto open = changed->GetEnumerator();
        ASSERT_TRUE(open->MoveNext());
        change.change(changed);
        EXPECT_EQ(RaisedClassName([&] { open->MoveNext(); }), "System.InvalidOperationException")
            << change.name;
        // Reading the value must fail too, although the walk stood on a valid pair before the
        // change.
        EXPECT_EQ(RaisedClassName([&] { open->Value(); }), "System.InvalidOperationException") << change.name;
    }
    // Restarting is refused even though this map was never changed, unlike Stack, whose walk can
    // be reset.
    auto restarted = make()->GetEnumerator();
    EXPECT_EQ(RaisedClassName([&] { restarted->Reset(); }), "System.NotSupportedException");
    // A failed look-up changes nothing: a walk goes on.
    Ref<Map> unchanged = make();
    auto going = unchanged->GetEnumerator();
    ASSERT_TRUE(going->MoveNext());
    EXPECT_FALSE(unchanged->Remove(S("zz")));
    EXPECT_TRUE(going->MoveNext());
}

TEST(Hashtable, RemovesAndClearsAndItsWalkFailsAfterAChange)
{
    Ref<Hashtable> table = New<Hashtable>();
    table->set_Item(S("a"), S("1"));
    table->set_Item(S("b"), S("2"));
    table->set_Item(S("c"), S("3"));
    table->Remove(S("b"));
    table->Remove(S("missing"));
    ASSERT_EQ(table->get_Count(), 2);
    // "c" has moved up to index 1, so the removal of "b" left no gap.
    EXPECT_EQ(static_cast<String*>(table->KeyAt(1).AsObject())->ToUtf8(), "c");
    EXPECT_TRUE(table->Contains(S("a")));

    Ref<IDictionaryEnumerator> walk = table->GetEnumerator();
    // The same enumerator seen through its other interface: stepping is done here, reading the
    // value through walk.
    auto* steps = dynamic_cast<IEnumerator*>(walk.AsObject());
    ASSERT_TRUE(steps->MoveNext());
    // Replaces the value of a key already present, so the count stays at 2 and the walk must still
    // fail.
    table->set_Item(S("a"), S("changed"));
    EXPECT_EQ(RaisedClassName([&] { steps->MoveNext(); }), "System.InvalidOperationException");
    EXPECT_EQ(RaisedClassName([&] { walk->get_Value(); }), "System.InvalidOperationException");
    table->Clear();
    EXPECT_EQ(table->get_Count(), 0);
    // Looking up an absent key gives null and raises nothing.
    EXPECT_TRUE(table->get_Item(S("a")).IsNull());
}
