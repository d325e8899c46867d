/*
 * Checks how delegates combine, are removed, compare equal and refuse invalid targets. Hearing
 * binds a Listener's Hear method, and invoking it appends the listener's id to the order string in
 * TestState, so a call sequence reads as digits. That state is shared between tests, which is why
 * it is reset before each measured invocation.
 */
#include "Platform/Zembla/Zembla.h"
#include "Platform/Zembla/tests/ScriptClasses.h"

#include <gtest/gtest.h>

using namespace zembla;
using zembla_test::Listener;
using zembla_test::TestState;

namespace
{
Method* ListenerMethod(const char* name)
{
    return zembla_class_find_method(ClassOf<Listener>(), name, -1, 0);
}

Ref<Listener> NewListener(int32_t id)
{
    Ref<Listener> listener = New<Listener>();
    listener->id = id;
    return listener;
}

Ref<Action> Hearing(Ref<Listener> listener)
{
    return NewDelegate<Action>(listener, ListenerMethod("Hear"));
}

// Combine and Remove return the base Delegate type; this brings the result back to Action so it
// can be invoked.
Ref<Action> AsAction(Ref<Delegate> d)
{
    return Ref<Action>::FromObject(d.AsObject());
}
} // namespace

TEST(Delegates, CombinedDelegatesRunInOrderAndRemoveTakesTheLastOccurrence)
{
    Ref<Listener> first = NewListener(1);
    Ref<Listener> second = NewListener(2);
    Ref<Action> a = Hearing(first);
    Ref<Action> b = Hearing(second);
    // The third part is a separately made delegate for the first listener. It equals "a", which is
    // what lets Remove match it later.
    Ref<Action> all = AsAction(Delegate::Combine(Delegate::Combine(a, b), Hearing(first)));
    TestState().order.clear();
    all->Invoke();
    EXPECT_EQ(TestState().order, "121");
    EXPECT_EQ(all->GetInvocationList()->Length(), 3);

    TestState().order.clear();
    // Of the sequence 1, 2, 1 the last 1 goes, leaving "12"; removing the first match would give
    // "21".
    AsAction(Delegate::Remove(all, a))->Invoke();
    EXPECT_EQ(TestState().order, "12");

    // Starts again from the full list, which the earlier Remove left unchanged. Taking away 1, 2
    // and 1 empties it, and an empty delegate is null, not an object with no parts.
    Ref<Delegate> left = Delegate::Remove(Delegate::Remove(Delegate::Remove(all, a), b), a);
    EXPECT_TRUE(left.IsNull());
    EXPECT_EQ(Delegate::Remove(a, b).AsObject(), a.AsObject())
        << "removing what is not there changes nothing";
    EXPECT_EQ(Delegate::Combine(nullptr, b).AsObject(), b.AsObject());
}

TEST(Delegates, EqualWhenTargetAndMethodAreTheSame)
{
    Ref<Listener> listener = NewListener(1);
    Ref<Listener> other = NewListener(2);
    Ref<Action> hear = Hearing(listener);
    EXPECT_TRUE(hear->Equals(Hearing(listener)));
    EXPECT_FALSE(hear->Equals(Hearing(other)));
    EXPECT_FALSE(hear->Equals(NewDelegate<Action>(nullptr, ListenerMethod("HearStatic"))));
    // Combined delegates are equal when their parts match in order, even though they are separate
    // objects.
    EXPECT_TRUE(Delegate::Combine(hear, Hearing(other))
                    ->Equals(Delegate::Combine(Hearing(listener), Hearing(other))));
    // Equal delegates must have equal hash codes to work as keys.
    EXPECT_EQ(hear->GetHashCode(), Hearing(listener)->GetHashCode());
}

TEST(Delegates, StaticAndInstanceTargetsAndRefusals)
{
    TestState().staticHeard = 0;
    // A static method also accepts a non-null target, and the call still reaches it.
    NewDelegate<Action>(NewListener(1), ListenerMethod("HearStatic"))->Invoke();
    EXPECT_EQ(TestState().staticHeard, 1);

    struct Case
    {
        const char* what;
        Object* (*make)();
    };
    const Case cases[] = {
        {"instance method without target",
         [] { return NewDelegate<Action>(nullptr, ListenerMethod("Hear")).AsObject(); }},
        {"target of another class",
         [] { return NewDelegate<Action>(String::FromUtf8("x"), ListenerMethod("Hear")).AsObject(); }},
        {"delegates of two types",
         []
         {
             Ref<Listener> listener = NewListener(3);
             return Delegate::Combine(Hearing(listener), NewDelegate<UnhandledExceptionEventHandler>(
                                                             listener, ListenerMethod("HearException")))
                 .AsObject();
         }},
    };
    for (const Case& c : cases)
    {
        // Reset for each case, so an exception left from the previous one cannot make this one
        // pass.
        Object* exception = nullptr;
        CatchManaged(&exception, c.make);
        ASSERT_NE(exception, nullptr) << c.what;
        // Compares the exact class, so an exception derived from ArgumentException would fail
        // here.
        EXPECT_EQ(zembla_object_get_class(exception), ClassOf<ArgumentException>()) << c.what;
    }
}
