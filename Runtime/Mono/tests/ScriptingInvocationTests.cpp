/*
 * Takes ScriptingInvocation through a whole call: arguments go into fixed slots, the method runs,
 * and a result or an exception comes back. The tests read the effects from static fields of the
 * managed Calls class, which outlive a single test, so they reset them or compare with an earlier
 * value. An exception can be logged, handed back to the caller or end the process, depending on
 * the settings tried here.
 */
#include <gtest/gtest.h>

#include "Runtime/Mono/Scripting/ScriptingInvocation.h"
#include "Runtime/Mono/tests/MonoTestSupport.h"
#include "Testing/LogCapture.h"

using namespace mono_test;
using zembla::ClassOf;

TEST(ScriptingArgumentList, ScalarsPointAtTheirOwnValueSlots)
{
    ScriptingArgumentList list;
    list.AddBool(true);
    list.AddFloat(1.5f);
    EXPECT_EQ(list.GetCount(), 2);
    EXPECT_EQ(list.types[0], kScriptingArgumentBool);
    EXPECT_EQ(list.types[1], kScriptingArgumentFloat);
    // The argument pointers lead into the list's own storage, so they hold only as long as the
    // list does, and a memberwise copy would still point into the source.
    EXPECT_EQ(list.arguments[0], &list.values[0]);
    EXPECT_EQ(list.arguments[1], &list.values[1]);
    EXPECT_TRUE(*static_cast<bool*>(list.arguments[0]));
    EXPECT_EQ(*static_cast<float*>(list.arguments[1]), 1.5f);
}

TEST(ScriptingInvocation, PassesArgumentsAndBoxedResults)
{
    StartMonoTestRuntime();
    ScriptingInvocation add(ClassOf<Calls>(), "Add");
    add.AddInt(40);
    add.AddInt(2);
    ScriptingExceptionPtr exception = nullptr;
    EXPECT_EQ(add.InvokeInt(&exception), 42);
    // The arguments stay in place after a call, so the same invocation can run again and give 42
    // once more.
    EXPECT_EQ(add.InvokeInt(&exception, true), 42);

    ScriptingInvocation isTrue(ClassOf<Calls>(), "IsTrue");
    isTrue.AddBool(true);
    EXPECT_TRUE(isTrue.InvokeBool(&exception));

    ScriptingInvocationNoArgs none(ScriptingClassGetMethod(ClassOf<Calls>(), "NoParameters"));
    // Other tests may have raised the counter already, so only the difference counts.
    const int32_t before = Calls::s_Calls;
    EXPECT_NE(none.Invoke(&exception), nullptr);
    EXPECT_EQ(Calls::s_Calls, before + 1);

    // An empty method does nothing.
    ScriptingInvocation missing("OrvexEngine.dll", "AppScripts", "Calls", "NotThere");
    EXPECT_EQ(missing.method, nullptr);
    EXPECT_EQ(missing.Invoke(&exception), nullptr);
    EXPECT_EQ(exception, nullptr);
}

TEST(ScriptingInvocation, ThrowingMethodHandsTheExceptionBackWhenNotFatal)
{
    StartMonoTestRuntime();
    // Handing the exception back does not depend on logging it: both rounds return it, and only
    // the first leaves an entry.
    for (bool logException : {true, false})
    {
        LogCapture capture;
        if (logException)
            capture.Expect("ArgumentException: boom");
        ScriptingInvocation invocation(ClassOf<Calls>(), "Throw");
        invocation.logException = logException;
        ScriptingExceptionPtr exception = nullptr;
        EXPECT_EQ(invocation.Invoke(&exception), nullptr);
        ASSERT_NE(exception, nullptr);
        EXPECT_EQ(invocation.lastException, exception);
        EXPECT_EQ(capture.Messages().size(), logException ? 1u : 0u);
    }

    ScriptingExceptionPtr exception = nullptr;
    ScriptingInvocation throwBool(ClassOf<Calls>(), "ThrowBool");
    throwBool.logException = false;
    // After a throw the typed calls give false and 0, which are also valid results. Only the
    // exception tells the caller which it was.
    EXPECT_FALSE(throwBool.InvokeBool(&exception));
    EXPECT_NE(exception, nullptr);
    ScriptingInvocation throwInt(ClassOf<Calls>(), "ThrowInt");
    throwInt.logException = false;
    EXPECT_EQ(throwInt.InvokeInt(&exception), 0);
    EXPECT_NE(exception, nullptr);
}

TEST(ScriptingInvocation, CheckRefusesAnArgumentCountThatDiffers)
{
    StartMonoTestRuntime();
    ScriptingInvocation invocation(ClassOf<Calls>(), "TakesOne");
    invocation.AddInt(5);
    invocation.AddInt(6);
    EXPECT_FALSE(invocation.Check());
    Calls::s_Received = 0;
    // With two arguments for one parameter the method is not entered, so the field keeps its 0.
    EXPECT_EQ(invocation.InvokeIfArgumentsMatch(), nullptr);
    EXPECT_EQ(Calls::s_Received, 0);

    // Surplus arguments go from the end: of 5 and 6 the first stays, and the method then receives
    // 5.
    invocation.AdjustArgumentsToMatchMethod();
    EXPECT_EQ(invocation.Arguments().GetCount(), 1);
    EXPECT_TRUE(invocation.Check());
    invocation.InvokeIfArgumentsMatch();
    EXPECT_EQ(Calls::s_Received, 5);

    ScriptingInvocation none(ClassOf<Calls>(), "NoParameters");
    none.AddInt(1);
    none.AdjustArgumentsToMatchMethod();
    EXPECT_EQ(none.Arguments().GetCount(), 0);
}

TEST(ScriptingInvocation, PrefixComesStraightBeforeTheMessage)
{
    StartMonoTestRuntime();
    ScriptingInvocation invocation(ClassOf<Calls>(), "Throw");
    // Keeps this call silent, so the one entry in the capture comes from the direct call below.
    invocation.logException = false;
    ScriptingExceptionPtr exception = nullptr;
    invocation.Invoke(&exception);
    LogCapture capture;
    capture.Expect("Prefix: ArgumentException: boom");
    LogScriptingException(exception, 0, "Prefix: ");
}

TEST(ScriptingInvocationDeathTest, FatalSettingEndsTheProcessAfterTheLogEntry)
{
    StartMonoTestRuntime();
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The statement runs in a child process, so the fatal setting and the removed listener do not
    // carry over to later tests.
    EXPECT_EXIT(
        {
            SetScriptExceptionsFatal(true);
            RemoveTestLogListener();
            ScriptingInvocation invocation(ClassOf<Calls>(), "Throw");
            ScriptingExceptionPtr exception = nullptr;
            invocation.Invoke(&exception);
        },
        ::testing::ExitedWithCode(1), "");
}
