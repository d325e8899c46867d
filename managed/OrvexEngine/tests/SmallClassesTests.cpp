/*
 * Exercises small engine classes through the managed object model: an indexed set, a tween
 * coroutine, attributes, native pointer references, the wall clock, state machine callbacks, a
 * transform tracker and a stack. The helper types at the top are made known to the runtime by the
 * ZemblaDescribe overloads, which lets the tests create them as managed objects and find methods
 * by name. Failures are read as the name of the raised managed exception, with an empty name for
 * none.
 */
#include "managed/OrvexEngine/Attributes.h"
#include "managed/OrvexEngine/EngineStack.h"
#include "managed/OrvexEngine/NativeObjectRef.h"
#include "managed/OrvexEngine/RectTransform.h"
#include "managed/OrvexEngine/StateMachineBehaviour.h"
#include "managed/OrvexEngine/UI/TweenRunner.h"
#include "managed/OrvexEngine/UI/UIIndexedSet.h"
#include "managed/OrvexEngine/WallClock.h"
#include "managed/OrvexEngine/tests/ManagedTestSupport.h"

#include "Platform/Zembla/corlib/Reflection.h"

#include <gtest/gtest.h>

#include <cstring>

namespace OrvexEngine::testing
{
using zembla::Ref;

namespace
{
using NameList = UIIndexedSet<Ref<zembla::String>>;

Ref<zembla::String> Text(const char* text)
{
    return zembla::String::FromUtf8(text);
}

// Joins the elements in index order with no separator, so one string shows both membership and
// order. This is unambiguous because the texts used with it are one letter long; an empty list
// gives an empty string.
std::string Contents(Ref<NameList> list)
{
    std::string text;
    for (int32_t i = 0; i < list->get_Count(); ++i)
        text += list->get_Item(i)->ToUtf8();
    return text;
}

// A tween record that animates nothing: its duration is zero and it reports no target. The two
// fields are there to show where the record has been copied to.
struct TestTween
{
    ZEMBLA_VALUE_TYPE(TestTween)
    float start;
    float target;
    // What the runner's coroutine steps; this record has no receiver.
    void ApplyProgress(float) {}
    bool get_ignoreTimeScale() { return false; }
    float get_duration() { return 0.0f; }
    bool HasTarget() { return false; }
};

// Compares texts backwards, for sorting.
class TextComparer final : public zembla::Object
{
    ZEMBLA_CLASS(TextComparer, zembla::Object)
public:
    // The operands are swapped: comparing "a" with "c" evaluates "c" against "a" and gives a
    // positive number, so "c" sorts ahead of "a".
    int32_t Compare(Ref<zembla::String> a, Ref<zembla::String> b) { return b->ToUtf8().compare(a->ToUtf8()); }
};

// Overrides none of the callbacks.
class IdleState final : public StateMachineBehaviour
{
    ZEMBLA_CLASS(IdleState, StateMachineBehaviour)
};

// The three overloads are told apart by the builder's type argument. Each gives the runtime a
// name, an image and the members that reflection is to see.
void ZemblaDescribe(zembla::ClassBuilder<TestTween>& c)
{
    c.Name("OrvexEngine.EventTests", "TestTween").Image("OrvexEngine");
    ZEMBLA_FIELD(c, TestTween, start, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, TestTween, target, zembla::kFieldAttrPublic);
}
void ZemblaDescribe(zembla::ClassBuilder<TextComparer>& c)
{
    c.Name("OrvexEngine.EventTests", "TextComparer").Image("OrvexEngine");
    // The sort test finds this method by name to build its delegate, so the entry has to stay in
    // step with that lookup.
    c.Method<&TextComparer::Compare>("Compare", zembla::kMethodAttrPublic);
}
void ZemblaDescribe(zembla::ClassBuilder<IdleState>& c)
{
    // No method is listed, so the message lookups on this class have to reach the callbacks of its
    // base class.
    c.Name("OrvexEngine.EventTests", "IdleState").Image("OrvexEngine");
}
} // namespace

TEST(UIIndexedSet, RemovalMovesTheLastElementIntoTheGap)
{
    Ref<zembla::String> a = Text("a"), b = Text("b"), c = Text("c");
    struct Case
    {
        Ref<zembla::String> removed;
        const char* expected;
    };
    // Middle, first and last position. From a, b, c, removing b moves c into slot 1 and gives
    // "ac"; removing a moves c into slot 0 and gives "cb"; removing c leaves nothing to move and
    // gives "ab".
    for (const Case& testCase : {Case{b, "ac"}, Case{a, "cb"}, Case{c, "ab"}})
    {
        Ref<NameList> list = zembla::New<NameList>();
        list->Add(a);
        list->Add(b);
        list->Add(c);
        EXPECT_TRUE(list->Remove(testCase.removed));
        EXPECT_EQ(Contents(list), testCase.expected);
        // The moved element needs a new index in the map too: once a is removed, IndexOf(c) has to
        // be 0 and no longer 2.
        for (int32_t i = 0; i < list->get_Count(); ++i)
            EXPECT_EQ(list->IndexOf(list->get_Item(i)), i);
        EXPECT_FALSE(list->Contains(testCase.removed));
        // Removing an absent element is answered with false, not with an exception.
        EXPECT_FALSE(list->Remove(testCase.removed));
    }
}

// The two ways to add differ on a duplicate: AddUnique returns false and leaves the count at 1,
// while Add raises. Add also raises for null, with an exception of its own.
TEST(UIIndexedSet, AddUniqueRefusesAnElementAlreadyThere)
{
    Ref<zembla::String> a = Text("a");
    Ref<NameList> list = zembla::New<NameList>();
    EXPECT_TRUE(list->AddUnique(a));
    EXPECT_FALSE(list->AddUnique(a));
    EXPECT_EQ(list->get_Count(), 1);
    EXPECT_EQ(RaisedException([&] { list->Add(a); }).first, "System.ArgumentException");
    EXPECT_EQ(RaisedException([&] { list->Add(nullptr); }).first, "System.ArgumentNullException");
}

TEST(UIIndexedSet, InsertAlwaysFailsAndEnumerationIsNotImplemented)
{
    Ref<NameList> list = zembla::New<NameList>();
    // Index 0 would be a valid place in an empty list, while 1 and -1 would not. All three raise
    // the same exception, so the refusal does not depend on the range.
    for (int32_t index : {0, 1, -1})
        EXPECT_EQ(RaisedException([&] { list->Insert(index, Text("x")); }).first,
                  "System.NotSupportedException");
    EXPECT_EQ(RaisedException([&] { list->GetEnumerator(); }).first, "System.NotImplementedException");
    EXPECT_FALSE(list->get_IsReadOnly());
}

TEST(UIIndexedSet, SortAndIndexerKeepTheMapInStep)
{
    Ref<zembla::String> a = Text("a"), b = Text("b"), c = Text("c"), d = Text("d");
    Ref<NameList> list = zembla::New<NameList>();
    list->Add(a);
    list->Add(c);
    list->Add(b);
    Ref<TextComparer> comparer = zembla::New<TextComparer>();
    // Added as a, c, b and sorted backwards, so neither the insertion order nor an ascending sort
    // could pass for "cba".
    list->Sort(zembla::NewDelegate<zembla::Comparison<Ref<zembla::String>>>(
        comparer, zembla::FindMethod(zembla::ClassOf<TextComparer>(), "Compare", 2, 1)));
    EXPECT_EQ(Contents(list), "cba");
    for (int32_t i = 0; i < list->get_Count(); ++i)
        EXPECT_EQ(list->IndexOf(list->get_Item(i)), i);
    // Slot 0 holds c after the sort. The assignment has to enter d in the map and drop c as well,
    // or Contains(c) would still be true.
    list->set_Item(0, d);
    EXPECT_EQ(list->IndexOf(d), 0);
    EXPECT_FALSE(list->Contains(c));
    // With three elements, 3 is the first index past the end.
    EXPECT_EQ(RaisedException([&] { list->get_Item(3); }).first, "System.IndexOutOfRangeException");
}

// The routine is made but not stepped, so only its bookkeeping is seen: state 0 when new, -1 after
// Dispose, and an exception from Reset.
TEST(TweenRunner, StartCopiesTheRecordAndTheCoroutineDisposesButDoesNotReset)
{
    Ref<TweenCoroutine<TestTween>> coroutine =
        TweenRunner<TestTween>::MakeTweenRoutine(TestTween{1.0f, 3.0f});
    // One field is read from each of the coroutine's two records, to show that both are filled at
    // creation.
    EXPECT_EQ(coroutine->m_TweenInfo.target, 3.0f);
    EXPECT_EQ(coroutine->m_SavedTweenInfo.start, 1.0f);
    EXPECT_EQ(coroutine->m_State, 0);
    coroutine->Dispose();
    EXPECT_EQ(coroutine->m_State, -1);
    EXPECT_EQ(RaisedException([&] { coroutine->Reset(); }).first, "System.NotSupportedException");
    Ref<TweenRunner<TestTween>> runner = zembla::New<TweenRunner<TestTween>>();
    // A null container is accepted and simply kept.
    runner->Init(nullptr);
    EXPECT_TRUE(runner->GetCoroutineContainer().IsNull());
}

// Distinct arguments show which field each one lands in: 5.5 is the second of its pair and comes
// back as max, 3 is the first of its pair and comes back as low.
TEST(SmallEngineClasses, GapAttributeDefaultsToHeightEight)
{
    EXPECT_EQ(zembla::New<GapAttribute>()->height, 8.0f);
    EXPECT_EQ(zembla::New<GapAttribute>(6.0f)->height, 6.0f);
    EXPECT_EQ(zembla::New<ValueRangeAttribute>(0.25f, 5.5f)->max, 5.5f);
    EXPECT_EQ(zembla::New<LineRangeAttribute>(3, 10)->low, 3);
}

TEST(SmallEngineClasses, NativeObjectRefsCompareByPointer)
{
    // Only the address of this variable matters. Two references hold it, and the third is left
    // with a null pointer.
    int native = 0;
    Ref<NativeObjectRef> first = zembla::New<NativeObjectRef>();
    Ref<NativeObjectRef> second = zembla::New<NativeObjectRef>();
    Ref<NativeObjectRef> empty = zembla::New<NativeObjectRef>();
    first->nativePtr = &native;
    second->nativePtr = &native;
    EXPECT_TRUE(NativeObjectRef::op_Equality(first, second));
    EXPECT_TRUE(first->Equals(second));
    // Equal references must hash alike, or they would be lost as keys in a hash table.
    EXPECT_EQ(first->GetHashCode(), second->GetHashCode());
    EXPECT_FALSE(NativeObjectRef::op_Equality(first, empty));
    // A null reference equals one whose native pointer is null, so comparing with null also
    // detects an object with nothing behind it.
    EXPECT_TRUE(NativeObjectRef::op_Equality(nullptr, empty));
    EXPECT_TRUE(NativeObjectRef::op_Equality(nullptr, nullptr));
    // An object of another type is merely unequal; the comparison does not raise.
    EXPECT_FALSE(first->Equals(zembla::String::FromUtf8("x")));
}

TEST(SmallEngineClasses, WallClockEpochIsTheUnixEpochInUtc)
{
    EXPECT_EQ(WallClock::epoch.get_Year(), 1970);
    EXPECT_EQ(WallClock::epoch.get_Ticks(), zembla::DateTime::kUnixEpochTicks);
    // Ticks alone do not say which zone they are counted in, so the kind is checked besides them.
    EXPECT_EQ(WallClock::epoch.get_Kind(), zembla::DateTimeKind::Utc);
}

// Each callback is found by name and invoked in both of its argument counts; the inherited bodies
// have to accept null and zero arguments without raising.
TEST(SmallEngineClasses, StateMachineBehaviourSubclassIgnoresEveryMessage)
{
    zembla::Object* behaviour = zembla::AllocateObject(zembla::ClassOf<IdleState>());
    ASSERT_NE(behaviour, nullptr);
    int32_t sent = 0;
    // State messages: (animator, state information, layer[, controller]);
    // state machine messages: (animator, path hash[, controller]).
    const OrvexEngine::AnimatorStateInfo info{};
    const int32_t layer = 0;
    zembla::Object* boxedLayer = zembla::BoxValue(zembla::ClassOf<int32_t>(), &layer);
    zembla::Object* boxedInfo = zembla::BoxValue(zembla::ClassOf<OrvexEngine::AnimatorStateInfo>(), &info);
    for (const char* message : {"OnStateEnter", "OnStateExit", "OnStateUpdate", "OnStateMove", "OnStateIK",
                                "OnStateMachineEnter", "OnStateMachineExit"})
    {
        // 14 is the length of "OnStateMachine". A shorter prefix could be wrong: "OnStateMove"
        // shares the first eight letters.
        const bool machine = std::strncmp(message, "OnStateMachine", 14) == 0;
        for (int32_t count : {machine ? 2 : 3, machine ? 3 : 4})
        {
            zembla::Method* method = zembla::FindMethod(zembla::ClassOf<IdleState>(), message, count, 1);
            ASSERT_NE(method, nullptr) << message;
            // Both arrays are laid out for the longer form; with the smaller count the null
            // controller at the end is left out. The boxed zero serves as the layer in one and as
            // the path hash in the other.
            zembla::Object* stateArguments[] = {nullptr, boxedInfo, boxedLayer, nullptr};
            zembla::Object* machineArguments[] = {nullptr, boxedLayer, nullptr};
            zembla::Object** arguments = machine ? machineArguments : stateArguments;
            EXPECT_EQ(RaisedException(
                          [&] { zembla::InvokeWithBoxedArguments(method, behaviour, arguments, count); })
                          .first,
                      "");
            ++sent;
        }
    }
    // Seven messages in two forms each. The count shows that the loops went through all of them.
    EXPECT_EQ(sent, 14);
}

TEST(SmallEngineClasses, TheSharedBehaviourMarkIsAnEngineAttribute)
{
    zembla::Class* found = zembla::FindClassInAnyImage("OrvexEngine", "SharedBetweenAnimatorsAttribute");
    // The lookup by name and the C++ type must lead to the same class object, not to two classes
    // of equal name.
    ASSERT_EQ(found, zembla::ClassOf<SharedBetweenAnimatorsAttribute>());
    EXPECT_TRUE(zembla::ClassIsSubclassOf(found, zembla::ClassOf<zembla::Attribute>(), false));
    EXPECT_EQ(zembla::ClassFullName(found), "OrvexEngine.SharedBetweenAnimatorsAttribute");
}

TEST(SmallEngineClasses, DrivenTransformTrackerWithNullsDoesNothing)
{
    DrivenTransformTracker tracker{};
    tracker.Add(nullptr, nullptr, kDrivenTransformPropertiesAll);
    tracker.Clear();
    EXPECT_EQ(tracker.m_Unused, 0);
}
TEST(EngineStack, IsAnEmptyClassLibraryStackWithRoomForSixteen)
{
    Ref<EngineStack> stack = zembla::New<EngineStack>();
    EXPECT_EQ(stack->get_Count(), 0);
    EXPECT_EQ(stack->Capacity(), 16);
    EXPECT_TRUE(zembla::ClassIsSubclassOf(stack->GetManagedClass(), zembla::ClassOf<zembla::Stack>(), false));
    EXPECT_EQ(zembla::ClassFullName(stack->GetManagedClass()), "OrvexEngine.EngineStack");
    stack->Push(Text("a"));
    stack->Push(Text("b"));
    // Pop hands back a plain object, so the text is cast without a check; that holds because only
    // strings were pushed. The last one pushed comes off first, which leaves "a".
    EXPECT_EQ(static_cast<zembla::String*>(stack->Pop().AsObject())->ToUtf8(), "b");
    EXPECT_EQ(stack->get_Count(), 1);
}
} // namespace OrvexEngine::testing
