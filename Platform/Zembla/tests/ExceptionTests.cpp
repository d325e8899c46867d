/*
 * Calls script methods of Thrower through zembla_runtime_invoke and checks what a throw leaves
 * behind: the exception's class and message, its stack trace text, and native frames unwound on
 * the way out. Exceptions with no caller to return to are followed to the domain's
 * UnhandledException event, where HandlerScope subscribes a Listener for the length of a block.
 * The last tests follow binding slots to the functions registered with zembla_add_internal_call.
 * Registrations and TestState() outlive a single test, so tests reset the counters they read and
 * must not register the name that the missing-binding test expects to be absent.
 */
#include "Platform/Zembla/Zembla.h"
#include "Platform/Zembla/corlib/StackTrace.h"
#include "Platform/Zembla/tests/ScriptClasses.h"
#include "Platform/Zembla/tests/TestClasses.h"
#include "Platform/Zembla/tests/ZemblaTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <sstream>
#include <string>

using namespace zembla;
using zembla_test::Listener;
using zembla_test::TestState;
using zembla_test::Thrower;

namespace
{
// Splits at newlines. A final newline adds no empty line and empty text gives an empty vector, so
// for a trace the size is the number of frames: "a\nb\n" gives 2.
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);)
        lines.push_back(line);
    return lines;
}

// The cast is unchecked, so the argument must be an Exception. A missing trace becomes an empty
// string, which Lines turns into zero frames and a failed size check.
std::string StackTraceOf(Object* exception)
{
    String* trace = zembla_exception_get_stack_trace(static_cast<Exception*>(exception));
    return trace ? trace->ToUtf8() : std::string();
}

// A count of -1 accepts a method with any number of parameters and flags of 0 filter nothing, so
// the first method of that name is found.
Method* ThrowerMethod(const char* name)
{
    return zembla_class_find_method(ClassOf<Thrower>(), name, -1, 0);
}

// Counts its own destruction. As a local of a native function, it shows whether the destructors of
// that frame ran when an exception passed through.
struct NativeGuard
{
    ~NativeGuard() { ++TestState().guardsDestroyed; }
};

// The body of the Native_Fail binding. The guard is built before the raise, so unwinding has a
// destructor to run in this frame; code 7 gives the message "native failure 7".
void NativeFail(int32_t code)
{
    NativeGuard guard;
    std::string text = "native failure " + std::to_string(code);
    RaiseArgumentException(text.c_str());
}

// A subscription to the domain's unhandled-exception event for one test.
class HandlerScope
{
public:
    // The method must be one of Listener's with two parameters, the shape the event's delegate
    // calls. A strong GC handle keeps the delegate reachable, since the scope itself stores just a
    // number.
    HandlerScope(Listener* listener, const char* method)
        : m_Handle(zembla_gchandle_new(
              NewDelegate<UnhandledExceptionEventHandler>(
                  Ref<Object>(listener), zembla_class_find_method(ClassOf<Listener>(), method, 2, 0))
                  .Get(),
              false))
    {
        AppDomain::get_CurrentDomain()->add_UnhandledException(Handler());
    }
    // Unsubscribing comes first because Handler() reads the delegate through the handle, and a
    // freed handle has a null target. Going through the handle also hands the event the same
    // delegate object that was added.
    ~HandlerScope()
    {
        AppDomain::get_CurrentDomain()->remove_UnhandledException(Handler());
        zembla_gchandle_free(m_Handle);
    }

private:
    // The unchecked conversion holds because the constructor made the handle's target as this very
    // delegate type.
    Ref<UnhandledExceptionEventHandler> Handler() const
    {
        return Ref<UnhandledExceptionEventHandler>::FromObjectUnchecked(zembla_gchandle_get_target(m_Handle));
    }
    uint32_t m_Handle;
};
} // namespace

TEST(ManagedExceptions, DeepScriptExceptionComesBackWithMessageAndTheFramesAboveTheCall)
{
    // A frame of the caller's own: the trace must stop at the invocation.
    static constexpr FrameSite kCallerSite{&ClassOf<Thrower>, "Caller", "caller.cpp", 1};
    ManagedFrame caller(&kCallerSite);
    int32_t depth = 1;
    // A value argument is passed as the address of its storage, so depth has to stay alive until
    // the invocation returns.
    void* args[] = {&depth};
    Object* exception = nullptr;
    EXPECT_EQ(zembla_runtime_invoke(ThrowerMethod("Outer"), nullptr, args, &exception), nullptr);
    ASSERT_NE(exception, nullptr);
    EXPECT_EQ(zembla_object_get_class(exception), ClassOf<ArgumentException>());
    EXPECT_EQ(zembla_exception_get_message(static_cast<Exception*>(exception))->ToUtf8(),
              "failed at depth 3");

    const std::vector<std::string> lines = Lines(StackTraceOf(exception));
    // Three lines and not four: the Caller frame pushed above is outside the invocation. This is
    // an ASSERT because the lines are indexed next.
    ASSERT_EQ(lines.size(), 3u) << StackTraceOf(exception);
    // rfind with position 0 can match just at the start, so this is a prefix test. What follows "
    // in " is a source path and line number that depend on the build, so it is left out of the
    // comparison.
    EXPECT_EQ(lines[0].rfind("  at AppScripts.Thrower.Deep() in ", 0), 0u) << lines[0];
    EXPECT_EQ(lines[1].rfind("  at AppScripts.Thrower.Middle(System.Int32) in ", 0), 0u) << lines[1];
    EXPECT_EQ(lines[2].rfind("  at AppScripts.Thrower.Outer(System.Int32) in ", 0), 0u) << lines[2];
    EXPECT_NE(lines[0].find("ScriptClasses.cpp:"), std::string::npos);

    // The same trace read as objects instead of text. Frame 0 is the innermost one, matching
    // lines[0], and the true argument asks for file and line information.
    Ref<StackTrace> trace = New<StackTrace>(Ref<Exception>(static_cast<Exception*>(exception)), true);
    ASSERT_EQ(trace->get_FrameCount(), 3);
    Ref<StackFrame> top = trace->GetFrame(0);
    auto* method = static_cast<MethodInfo*>(top->GetMethod().Get());
    EXPECT_EQ(method->get_Name()->ToUtf8(), "Deep");
    EXPECT_EQ(method->get_DeclaringType()->get_Namespace()->ToUtf8(), "AppScripts");
    EXPECT_GT(top->GetFileLineNumber(), 0);
    // ToString must put the trace straight after the message, with one newline and no blank line
    // between them.
    EXPECT_NE(
        static_cast<Exception*>(exception)->ToString()->ToUtf8().find("failed at depth 3\n  at AppScripts"),
        std::string::npos);
}

TEST(ManagedExceptions, NullDereferenceInScriptRaisesNullReferenceException)
{
    // For a reference parameter the slot holds the object itself rather than an address, so this
    // passes a null Thrower.
    void* args[] = {nullptr};
    Object* exception = nullptr;
    zembla_runtime_invoke(ThrowerMethod("ReadThroughNull"), nullptr, args, &exception);
    ASSERT_NE(exception, nullptr);
    EXPECT_EQ(zembla_object_get_class(exception), ClassOf<NullReferenceException>());
    EXPECT_EQ(Lines(StackTraceOf(exception))
                  .front()
                  .rfind("  at AppScripts.Thrower.ReadThroughNull(AppScripts.Thrower)", 0),
              0u);
}

TEST(ManagedExceptions, BindingExceptionUnwindsNativeFramesToTheManagedCaller)
{
    // Registered under the name without a parameter list. This must happen before the invocation,
    // or the call would end in a missing-method exception instead of reaching NativeFail.
    zembla_add_internal_call("AppScripts.Thrower::Native_Fail", reinterpret_cast<const void*>(&NativeFail));
    // The counter is shared with other tests, so it starts from zero here.
    TestState().guardsDestroyed = 0;
    int32_t code = 7;
    void* args[] = {&code};
    Object* exception = nullptr;
    zembla_runtime_invoke(ThrowerMethod("CallFailingBinding"), nullptr, args, &exception);
    // Exactly one guard: the exception left NativeFail through ordinary C++ unwinding, which
    // destroyed its local once.
    EXPECT_EQ(TestState().guardsDestroyed, 1);
    ASSERT_NE(exception, nullptr);
    EXPECT_EQ(static_cast<Exception*>(exception)->get_Message()->ToUtf8(), "native failure 7");
    const std::vector<std::string> lines = Lines(StackTraceOf(exception));
    ASSERT_EQ(lines.size(), 2u);
    // These lines are compared whole: neither the binding's frame nor its caller's carries the "
    // in file:line" part that the frames of Deep, Middle and Outer have.
    EXPECT_EQ(lines[0], "  at AppScripts.Thrower.Native_Fail(System.Int32)");
    EXPECT_EQ(lines[1], "  at AppScripts.Thrower.CallFailingBinding(System.Int32)");
}

TEST(ManagedExceptions, UnregisteredBindingRaisesMissingMethodExceptionNamingIt)
{
    // This test depends on no code in the process having registered Native_Missing. The exception
    // is raised when the binding is called, and its message gives the name with its parameter
    // list.
    Object* exception = nullptr;
    zembla_runtime_invoke(ThrowerMethod("CallMissingBinding"), nullptr, nullptr, &exception);
    ASSERT_NE(exception, nullptr);
    EXPECT_EQ(zembla_object_get_class(exception), ClassOf<MissingMethodException>());
    EXPECT_NE(static_cast<Exception*>(exception)->get_Message()->ToUtf8().find(
                  "AppScripts.Thrower::Native_Missing()"),
              std::string::npos);
}

TEST(ManagedExceptions, NeverCrossACCallbackAndReachTheUnhandledExceptionEvent)
{
    Ref<Listener> listener = New<Listener>();
    HandlerScope scope(listener.Get(), "HearException");
    int values[] = {3, 1, 2};
    // qsort is C: the comparator must not let the exception into it.
    std::qsort(values, 3, sizeof(int),
               [](const void* a, const void* b) -> int
               {
                   // The boundary has to swallow the exception and pass it to the
                   // UnhandledException event, then return normally so that the comparator can
                   // still give an answer.
                   RunAtCallbackBoundary("comparator",
                                         []
                                         {
                                             void* args[] = {nullptr};
                                             // With a null out parameter the invocation throws
                                             // ManagedThrow instead of returning the exception,
                                             // which is what puts a C++ exception in flight inside
                                             // the callback.
                                             zembla_runtime_invoke(ThrowerMethod("ReadThroughNull"), nullptr,
                                                                   args, nullptr);
                                         });
                   // The order is still computed after the failure, so the sort completes and 1
                   // ends up first. The values are small, so the subtraction cannot overflow.
                   return *static_cast<const int*>(a) - *static_cast<const int*>(b);
               });
    EXPECT_EQ(values[0], 1);
    // How many comparisons qsort makes is up to the C library, so the number of reports has a
    // lower bound and no exact value.
    EXPECT_GE(listener->heard, 1);
    EXPECT_EQ(listener->log->ToUtf8(), "Object reference not set to an instance of an object.");
}

TEST(ManagedExceptions, UnhandledExceptionEventRunsEveryHandlerAndReportsWithoutOne)
{
    Ref<Exception> exception = New<ArgumentException>(String::FromUtf8("lost"));
    // The result is dropped on purpose: error text left by earlier tests must not satisfy the
    // searches below.
    zembla::testing::TakeRuntimeErrors();
    {
        Ref<Listener> thrower = New<Listener>();
        Ref<Listener> listener = New<Listener>();
        // The throwing handler is subscribed before the hearing one. In this order, a count of 1
        // from the second shows that the first one's exception did not end the round.
        HandlerScope failing(thrower.Get(), "ThrowOnException");
        HandlerScope hearing(listener.Get(), "HearException");
        zembla_unhandled_exception(exception.Get());
        EXPECT_EQ(listener->heard, 1);
        EXPECT_EQ(listener->log->ToUtf8(), "lost");
        // An exception thrown by a handler is itself reported as a runtime error, and does not
        // come back out of zembla_unhandled_exception.
        EXPECT_NE(zembla::testing::TakeRuntimeErrors().find("handler failed"), std::string::npos);
    }
    // Both scopes have ended, so no handler from this test is left and the exception must be
    // written to the runtime errors, with its full class name and message.
    zembla_unhandled_exception(exception.Get());
    EXPECT_NE(
        zembla::testing::TakeRuntimeErrors().find("Unhandled Exception: System.ArgumentException: lost"),
        std::string::npos);
}

TEST(ManagedExceptions, ResolutionNameFindsTheBindingRegisteredWithoutParameters)
{
    // A static, because a lambda converted to a plain function pointer can have no captures. It is
    // reset by hand since its value would carry over into a repeated run.
    static int32_t s_Calls;
    s_Calls = 0;
    zembla_add_internal_call("OrvexEngine.Transform::INTERNAL_get_position",
                             reinterpret_cast<const void*>(+[](Object*, zembla_test::Vector3* out)
                                                           {
                                                               ++s_Calls;
                                                               *out = zembla_test::Vector3{1, 2, 3};
                                                           }));
    // The slot asks for the name with its parameter list while the registration above has none, so
    // resolving must also try the shorter form.
    static constinit BindingSlot<void (*)(Object*, zembla_test::Vector3*)> s_Slot{
        "OrvexEngine.Transform::INTERNAL_get_position(OrvexEngine.Vector3&)"};
    zembla_test::Vector3 position{};
    // The first call resolves the slot and the second goes through the resolved pointer. Both must
    // reach the function, hence a count of 2.
    s_Slot(nullptr, &position);
    s_Slot(nullptr, &position);
    EXPECT_TRUE(s_Slot.IsResolved());
    EXPECT_EQ(s_Calls, 2);
    EXPECT_EQ(position.z, 3.0f);
}

// Three functions with different results, so the number a slot returns tells which registration it
// reached.
int32_t FirstAnswer()
{
    return 1;
}
int32_t SecondAnswer()
{
    return 2;
}
int32_t ThirdAnswer()
{
    return 3;
}

TEST(ManagedExceptions, AResolvedSlotCallsWhatIsRegisteredLaterUnderEitherOfItsNames)
{
    // A registration stays for the process: each run binds a class of its own
    // (and a slot that lives on, as slots do), so a repeat starts unregistered.
    static std::deque<std::string> s_Names;
    // A deque leaves existing elements where they are when it grows at the end. The slot is built
    // from a pointer into its name, so neither strings nor slots may move between runs.
    static std::deque<BindingSlot<int32_t (*)()>> s_Slots;
    // The size is read before the new slot is added, so it numbers the run: the first one binds
    // "ZemblaTests.Rebound0::get_answer", the next one Rebound1.
    const std::string shortName = "ZemblaTests.Rebound" + std::to_string(s_Slots.size()) + "::get_answer";
    const std::string& name = s_Names.emplace_back(shortName + "()");
    BindingSlot<int32_t (*)()>& slot = s_Slots.emplace_back(name.c_str());
    zembla_add_internal_call(shortName.c_str(), reinterpret_cast<const void*>(&FirstAnswer));
    EXPECT_EQ(slot(), 1);
    EXPECT_TRUE(slot.IsResolved());
    // The slot is already resolved here, so a new registration has to reach slots that hold the
    // old function.
    zembla_add_internal_call(shortName.c_str(), reinterpret_cast<const void*>(&SecondAnswer));
    EXPECT_EQ(slot(), 2);
    // The same slot is now rebound under the full name, the one ending in "()". The later
    // registration wins over the one under the short name.
    zembla_add_internal_call(name.c_str(), reinterpret_cast<const void*>(&ThirdAnswer));
    EXPECT_EQ(slot(), 3);
}
