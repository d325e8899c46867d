// Value stacks, action lists, the array growth rule and the instance search.

#include "Testing/ScriptWorld/TextKitFixtures.h"
#include "managed/OrvexEngine/tests/ManagedTestSupport.h"
#include "scripts/TextKit/TextKitActionList.h"
#include "scripts/TextKit/TextKitArrays.h"
#include "scripts/TextKit/TextKitValueStack.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using OrvexEngine::ScriptAction;
using text_kit::TextKitActionList;
using text_kit::TextKitArrays;
using text_kit::TextKitValueStack;
using zembla::Array;
using zembla::Ref;

// ---- value stacks ----------------------------------------------------------------

TextKitValueStack<float> FloatStack(int32_t capacity = 16)
{
    // The array handed over fixes the capacity, since the stack never grows it.
    return TextKitValueStack<float>(Array<float>::New(capacity));
}

// Remove returns the item below the popped one, not the popped one. After the default and two
// pushes the items are 36, 48, 20 with index 3; popping 20 gives 48, popping 48 gives 36, and
// index ends at 1 with the default still in place.
TEST(TextKitValueStack, RemoveGivesTheValueInForceAfterThePop)
{
    TextKitValueStack<float> stack = FloatStack();
    stack.SetDefault(36.0f);
    stack.Add(48.0f);
    stack.Add(20.0f);
    EXPECT_EQ(48.0f, stack.Remove());
    EXPECT_EQ(36.0f, stack.Remove());
    EXPECT_EQ(1, stack.index);
}

// No default is set, so the pushes fill items[0] to items[15] and the seventeenth finds no room.
// It is dropped without moving index, so the pop steps from 16 to 15 and returns items[14].
TEST(TextKitValueStack, PushesPastTheCapacityAreDropped)
{
    TextKitValueStack<float> stack = FloatStack();
    for (int32_t i = 1; i <= 17; ++i)
        stack.Add(static_cast<float>(i));
    EXPECT_EQ(16, stack.index);
    EXPECT_EQ(16.0f, (*stack.items)[15]);
    // The value now on top is the fifteenth.
    EXPECT_EQ(15.0f, stack.Remove());
}

// index never goes below 0, so surplus pops are harmless to the array access and return items[0].
// On a new stack that is the zero of a fresh array.
TEST(TextKitValueStack, PopsAtTheBottomKeepReturningTheFirstItem)
{
    TextKitValueStack<float> stack = FloatStack();
    // Only cleared: whatever items[0] holds.
    EXPECT_EQ(0.0f, stack.Remove());
    stack.SetDefault(12.0f);
    EXPECT_EQ(12.0f, stack.Remove());
    // The pop took index from 1 to 0, so the default no longer counts as an item although its
    // value is still returned.
    EXPECT_EQ(0, stack.index);
    EXPECT_EQ(12.0f, stack.Remove());
    EXPECT_EQ(0, stack.index);
    // A push now writes items[0], replacing the default.
    stack.Add(7.0f);
    EXPECT_EQ(7.0f, (*stack.items)[0]);
    EXPECT_EQ(1, stack.index);
    stack.Clear();
    EXPECT_EQ(0, stack.index);
    // Clear resets only index; the old value stays in the array until it is overwritten.
    EXPECT_EQ(7.0f, (*stack.items)[0]);
}

TEST(TextKitValueStack, ColoursAndTheManagedRecord)
{
    TextKitValueStack<OrvexEngine::Color32> colors(Array<OrvexEngine::Color32>::New(16));
    colors.SetDefault(OrvexEngine::Color32(1, 2, 3, 4));
    colors.Add(OrvexEngine::Color32(9, 9, 9, 9));
    EXPECT_EQ(1, colors.Remove().r);
    zembla::Class* klass = zembla::ClassOf<TextKitValueStack<int32_t>>();
    EXPECT_EQ(std::string("TextKitValueStack`1"), klass->name);
    // Each instantiation has its own class record, and all of them point to one shared generic
    // definition.
    EXPECT_EQ(text_kit::TextKitValueStackDefinition(), klass->genericDefinition);
}

// ---- action lists ------------------------------------------------------------------

std::vector<std::string>& CallLog()
{
    static std::vector<std::string> s_Log;
    return s_Log;
}

// A managed class, because the callbacks are delegates that need a managed target and a method
// found by name.
class ListListener final : public zembla::Object
{
    ZEMBLA_CLASS(ListListener, zembla::Object)
public:
    void A() { CallLog().push_back("a"); }
    void B() { CallLog().push_back("b"); }
    void C() { CallLog().push_back("c"); }
    // Removes its own callback from the list it is called from.
    void RemoveSelf()
    {
        CallLog().push_back("self");
        // Runs while the list is walking its callbacks, so both list and self must be set before
        // the list is called.
        list->Remove(self);
    }
    // Folds all three arguments into one string, so a lost or swapped argument shows: 2, 3.0 and
    // true give 5+.
    void Sum(int32_t a, float b, bool c)
    {
        CallLog().push_back(std::to_string(a + static_cast<int32_t>(b)) + (c ? "+" : "-"));
    }

    Ref<TextKitActionList<>> list;
    Ref<ScriptAction<>> self;
};

// Callback looks methods up by the names given here, so a method used in a test must be registered
// under the same string.
void ZemblaDescribe(zembla::ClassBuilder<ListListener>& c)
{
    c.Name("", "TextKitTestListListener").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
    ZEMBLA_FIELD(c, ListListener, list, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, ListListener, self, zembla::kFieldAttrPublic);
    c.Method<&ListListener::A>("A", zembla::kMethodAttrPublic);
    c.Method<&ListListener::B>("B", zembla::kMethodAttrPublic);
    c.Method<&ListListener::C>("C", zembla::kMethodAttrPublic);
    c.Method<&ListListener::RemoveSelf>("RemoveSelf", zembla::kMethodAttrPublic);
    c.Method<&ListListener::Sum>("Sum", zembla::kMethodAttrPublic);
}
ZEMBLA_REGISTER(ListListener);

// Makes a new delegate on each call, so tests using it for a removal rely on equality of target
// and method, not on identity. The number of type arguments picks the method's parameter count:
// none for A, three for Sum.
template <class... T> Ref<ScriptAction<T...>> Callback(Ref<ListListener> target, const char* method)
{
    return zembla::NewDelegate<ScriptAction<T...>>(
        Ref<zembla::Object>(target.AsObject()),
        zembla::FindMethod(zembla::ClassOf<ListListener>(), method, static_cast<int32_t>(sizeof...(T)), 1));
}

class TextKitActionListTest : public ::testing::Test
{
protected:
    void SetUp() override { CallLog().clear(); }
    void TearDown() override { CallLog().clear(); }
    // Clears the log first and returns a copy, so each result covers exactly one call of the list.
    // It only takes lists without arguments.
    std::vector<std::string> Calls(Ref<TextKitActionList<>> list)
    {
        CallLog().clear();
        list->Call();
        return CallLog();
    }
};

TEST_F(TextKitActionListTest, CallsInRegistrationOrderAndAfterARemoval)
{
    Ref<ListListener> target = zembla::New<ListListener>();
    Ref<TextKitActionList<>> list = zembla::New<TextKitActionList<>>();
    list->Add(Callback(target, "A"));
    list->Add(Callback(target, "B"));
    list->Add(Callback(target, "C"));
    EXPECT_EQ((std::vector<std::string>{"a", "b", "c"}), Calls(list));
    // An equal callback (a new delegate over the same target and method) removes it.
    list->Remove(Callback(target, "B"));
    EXPECT_EQ((std::vector<std::string>{"a", "c"}), Calls(list));
    EXPECT_EQ(2, list->get_Count());
}

// The second add is ignored, not counted, so a single removal at the end is enough to empty the
// list. Removing null or a callback that was never added is allowed and has no effect.
TEST_F(TextKitActionListTest, ADoubleAddCallsOnceAndUnknownRemovalsChangeNothing)
{
    Ref<ListListener> target = zembla::New<ListListener>();
    Ref<ListListener> other = zembla::New<ListListener>();
    Ref<TextKitActionList<>> list = zembla::New<TextKitActionList<>>();
    list->Add(Callback(target, "A"));
    list->Add(Callback(target, "A"));
    EXPECT_EQ(std::vector<std::string>{"a"}, Calls(list));
    // Same method, other target: a different callback, never added.
    list->Remove(Callback(other, "A"));
    list->Remove(Callback(target, "C"));
    list->Remove(nullptr);
    EXPECT_EQ(std::vector<std::string>{"a"}, Calls(list));
    list->Remove(Callback(target, "A"));
    EXPECT_EQ(0, list->get_Count());
    EXPECT_TRUE(Calls(list).empty());
}

TEST_F(TextKitActionListTest, ACallbackThatRemovesItselfDoesNotStopTheWalk)
{
    Ref<ListListener> target = zembla::New<ListListener>();
    Ref<ListListener> remover = zembla::New<ListListener>();
    Ref<TextKitActionList<>> list = zembla::New<TextKitActionList<>>();
    remover->list = list;
    // The same delegate is kept for the removal and added to the list below.
    remover->self = Callback(remover, "RemoveSelf");
    list->Add(Callback(target, "A"));
    list->Add(remover->self);
    list->Add(Callback(target, "B"));
    list->Add(Callback(target, "C"));
    // The callback still runs in the walk that removes it, and the two behind it are neither
    // skipped nor called twice. The next walk no longer contains it.
    EXPECT_EQ((std::vector<std::string>{"a", "self", "b", "c"}), Calls(list));
    EXPECT_EQ((std::vector<std::string>{"a", "b", "c"}), Calls(list));
}

// Each callback has its own target, so none of the 40 adds counts as a duplicate. Ten are then
// removed, at 0, 4 and so on up to 36, and the remaining 30 must run as b, a, b repeated ten
// times.
TEST_F(TextKitActionListTest, ManyCallbacksKeepTheirOrderThroughTheTableGrowing)
{
    Ref<TextKitActionList<>> list = zembla::New<TextKitActionList<>>();
    std::vector<Ref<ListListener>> targets;
    for (int i = 0; i < 40; ++i)
    {
        targets.push_back(zembla::New<ListListener>());
        list->Add(Callback(targets.back(), i % 2 == 0 ? "A" : "B"));
    }
    for (int i = 0; i < 40; i += 4)
        list->Remove(Callback(targets[static_cast<size_t>(i)], "A"));
    std::vector<std::string> expected;
    for (int i = 0; i < 40; ++i)
        if (i % 4 != 0)
            expected.push_back(i % 2 == 0 ? "a" : "b");
    EXPECT_EQ(expected, Calls(list));
}

TEST_F(TextKitActionListTest, ArgumentsReachTheCallbacks)
{
    Ref<ListListener> target = zembla::New<ListListener>();
    Ref<TextKitActionList<int32_t, float, bool>> list =
        zembla::New<TextKitActionList<int32_t, float, bool>>();
    list->Add(Callback<int32_t, float, bool>(target, "Sum"));
    // Called directly because Calls has no arguments to pass; the log is still empty from SetUp.
    list->Call(2, 3.0f, true);
    EXPECT_EQ(std::vector<std::string>{"5+"}, CallLog());
    using Three = TextKitActionList<int32_t, float, bool>;
    EXPECT_EQ(std::string("TextKitActionList`3"), zembla::ClassOf<Three>()->name);
}

// ---- arrays ---------------------------------------------------------------------------

TEST(TextKitArrays, GrowArrayRoundsToPowersOfTwoThenGrowsBy256)
{
    struct Case
    {
        int32_t needed;
        int32_t length;
    };
    for (Case c : {Case{5, 8}, Case{1024, 1024}, Case{1025, 1281}, Case{3000, 3256}})
    {
        Ref<Array<int32_t>> array = Array<int32_t>::New(3);
        (*array)[2] = 42;
        // The variable passed in ends up with the longer array, and the old items must survive at
        // their indices; the 42 sits in the last old slot to catch a copy that stops short.
        TextKitArrays::GrowArray(array, c.needed);
        EXPECT_EQ(c.length, array->Length()) << c.needed;
        EXPECT_EQ(42, (*array)[2]) << c.needed;
    }
}

// The list is b, a, a, so a is found at 1 and not 2. An empty list or an instance that has been
// removed gives -1.
TEST(TextKitArrays, IndexOfInstanceGivesTheFirstOfTwo)
{
    using text_kit::TextKitFontAsset;
    Ref<TextKitFontAsset> a =
        text_kit::testing::MakeGridFont(text_kit::testing::GridFontOptions({'A'}).Unbuilt());
    Ref<TextKitFontAsset> b =
        text_kit::testing::MakeGridFont(text_kit::testing::GridFontOptions({'B'}).Unbuilt());
    Ref<zembla::List<Ref<TextKitFontAsset>>> list = zembla::New<zembla::List<Ref<TextKitFontAsset>>>();
    EXPECT_EQ(-1, TextKitArrays::IndexOfInstance(list, a));
    list->Add(b);
    list->Add(a);
    list->Add(a);
    EXPECT_EQ(1, TextKitArrays::IndexOfInstance(list, a));
    EXPECT_EQ(0, TextKitArrays::IndexOfInstance(list, b));
    list->RemoveAt(0);
    EXPECT_EQ(-1, TextKitArrays::IndexOfInstance(list, b));
    // The fonts are destroyed by hand here; dropping them from the list does not do it.
    text_kit::testing::DestroyGridFont(a);
    text_kit::testing::DestroyGridFont(b);
}
} // namespace
