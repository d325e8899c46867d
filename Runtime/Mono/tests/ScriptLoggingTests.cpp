/*
 * Follows a log entry from the managed logging classes to the engine's log, and checks what an
 * unhandled managed exception does on a worker thread and on the main thread. Most tests watch the
 * native end with a LogCapture, on which the expected text is announced before the call that logs
 * it. The filter test puts a managed output behind the Logger instead and reads back a static
 * string. The last test leaves logging aside and compares attributes by value.
 */
#include <thread>

#include <gtest/gtest.h>

#include "Platform/Zembla/Zembla.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Mono/tests/MonoTestSupport.h"
#include "Testing/LogCapture.h"
#include "managed/OrvexEngine/Attributes.h"
#include "managed/OrvexEngine/Debug.h"

using namespace mono_test;
using OrvexEngine::Debug;
using OrvexEngine::DebugLogHandler;
using OrvexEngine::ILogOutput;
using OrvexEngine::Logger;
using ManagedLogType = OrvexEngine::LogType;
using zembla::New;

namespace mono_test
{
// Records the types that reach it.
class RecordingOutput : public zembla::Object, public ILogOutput
{
    ZEMBLA_CLASS(RecordingOutput, zembla::Object)
public:
    void LogFormat(ManagedLogType type, Ref<OrvexEngine::Object>, Ref<String>,
                   Ref<zembla::Array<Ref<zembla::Object>>>) override
    {
        // One digit per entry, in order of arrival. This stays readable only while the type
        // numbers are below 10.
        s_Received += std::to_string(static_cast<int32_t>(type));
    }
    void LogException(Ref<zembla::Exception>, Ref<OrvexEngine::Object>) override { s_Received += "x"; }
    // Static, so the test can read it after handing the object itself over to the Logger.
    static std::string s_Received;
};
std::string RecordingOutput::s_Received;

void ZemblaDescribe(zembla::ClassBuilder<RecordingOutput>& c)
{
    c.Name("AppScripts", "RecordingOutput").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
    c.Implements<ILogOutput>();
}
ZEMBLA_REGISTER(RecordingOutput);
} // namespace mono_test

// The numbers 0 to 4 each have a kind of their own. 7 and -1 lie outside that range and arrive as
// asserts, so a bad number from a script still gives an entry.
TEST(ScriptLogging, InternalLogMapsLogTypesToTheSinksKinds)
{
    StartMonoTestRuntime();
    struct Case
    {
        int32_t type;
        int logType;
    };
    for (const Case& c :
         {Case{0, kLogTypeError}, Case{1, kLogTypeAssert}, Case{2, kLogTypeWarning}, Case{3, kLogTypeLog},
          Case{4, kLogTypeException}, Case{7, kLogTypeAssert}, Case{-1, kLogTypeAssert}})
    {
        // A fresh capture for each case keeps Messages()[0] the entry of that case.
        LogCapture capture;
        if (c.logType != kLogTypeLog)
            capture.Expect("typed line");
        DebugLogHandler::Internal_Log(static_cast<ManagedLogType>(c.type), String::FromUtf8("typed line"),
                                      nullptr);
        ASSERT_EQ(capture.Messages().size(), 1u);
        EXPECT_EQ(capture.Messages()[0].logType, c.logType) << c.type;
    }
}

TEST(ScriptLogging, LoggerFiltersByTypeAndEnabledFlag)
{
    StartMonoTestRuntime();
    Ref<Logger> logger = New<Logger>(Ref<ILogOutput>(New<RecordingOutput>()));
    auto sendAll = [&]
    {
        RecordingOutput::s_Received.clear();
        for (int32_t type = 0; type <= 4; ++type)
            logger->Log(static_cast<ManagedLogType>(type), String::FromUtf8("text"));
        logger->LogException(New<zembla::Exception>(), nullptr);
        return RecordingOutput::s_Received;
    };
    EXPECT_EQ(sendAll(), "01234x");
    // The filter is no plain numeric limit: with Warning (2) only 3 drops out, while 4, the
    // exception type, still passes. With Error (0) just 0 and 4 are left. LogException gets past
    // both filters, and only the enabled flag stops it.
    logger->set_filterLogType(ManagedLogType::Warning);
    EXPECT_EQ(sendAll(), "0124x");
    logger->set_filterLogType(ManagedLogType::Error);
    EXPECT_EQ(sendAll(), "04x");
    logger->set_logEnabled(false);
    EXPECT_EQ(sendAll(), "");
}

TEST(ScriptLogging, DebugLogsNullAndWarningsThroughTheEngineLog)
{
    StartMonoTestRuntime();
    LogCapture capture;
    capture.Expect("Null");
    Debug::LogWarning(nullptr);
    // The braces must come out unchanged: Log takes its text as a value and not as a format
    // string.
    Debug::Log(String::FromUtf8("{0} stays as written"));
    EXPECT_EQ(capture.Count("{0} stays as written"), 1);
    EXPECT_EQ(capture.Messages()[0].logType, kLogTypeWarning);
}

namespace
{
Ref<zembla::Exception> NestedException()
{
    Ref<zembla::Exception> inner = New<zembla::Exception>(String::FromUtf8("inner cause"));
    return New<zembla::Exception>(String::FromUtf8("outer failure"), inner);
}
} // namespace

TEST(ScriptLogging, UnhandledExceptionOnAWorkerThreadLogsEachExceptionAndEndsNothing)
{
    StartMonoTestRuntime();
    LogCapture capture;
    capture.Expect("Unhandled Exception: ");
    capture.Expect("Inner Exception: ");
    std::thread worker(
        []
        {
            // The thread attaches before it makes managed objects, and detaches with the record it
            // got here.
            zembla::ManagedThread* thread = zembla_thread_attach(ScriptingGetDomain());
            zembla_unhandled_exception(NestedException().Get());
            zembla_thread_detach(thread);
        });
    // Joining first means that all entries are in before they are counted. Getting past it also
    // shows that the process lived on.
    worker.join();
    EXPECT_EQ(capture.Count("outer failure"), 1);
    EXPECT_EQ(capture.Count("inner cause"), 2);
}

TEST(ScriptLoggingDeathTest, UnhandledExceptionOnTheMainThreadEndsTheProcess)
{
    // In this style the child process runs the test binary anew instead of continuing from a fork,
    // so it starts a runtime of its own inside the statement.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            StartMonoTestRuntime();
            zembla_unhandled_exception(NestedException().Get());
        },
        testing::ExitedWithCode(1), "");
}

TEST(EngineAttributes, ValueAttributesCompareByTheirValues)
{
    StartMonoTestRuntime();
    using OrvexEngine::ValueAttribute;
    // Two separate strings with the same text, so equality and hash code must come from the
    // content and not from the reference.
    Ref<ValueAttribute> falseText = New<ValueAttribute>(Ref<zembla::Object>(String::FromUtf8("false")));
    Ref<ValueAttribute> sameText = New<ValueAttribute>(Ref<zembla::Object>(String::FromUtf8("false")));
    Ref<ValueAttribute> otherText = New<ValueAttribute>(Ref<zembla::Object>(String::FromUtf8("null")));
    Ref<ValueAttribute> none = New<ValueAttribute>(Ref<zembla::Object>());
    Ref<ValueAttribute> alsoNone = New<ValueAttribute>(Ref<zembla::Object>());
    EXPECT_TRUE(falseText->Equals(sameText));
    EXPECT_EQ(falseText->GetHashCode(), sameText->GetHashCode());
    EXPECT_FALSE(falseText->Equals(otherText));
    // An attribute does not equal the bare value it holds.
    EXPECT_FALSE(falseText->Equals(String::FromUtf8("false")));
    // A null value must work on either side: two nulls are equal, and null against a text is a
    // plain false.
    EXPECT_TRUE(none->Equals(alsoNone));
    EXPECT_FALSE(none->Equals(falseText));
}
