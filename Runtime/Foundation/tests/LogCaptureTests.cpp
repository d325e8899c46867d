/*
 * Checks the capture object that tests use to declare which log messages they expect. A capture
 * collects messages while it is alive and judges them when its scope ends, so the failing cases
 * build it in a block inside EXPECT_NONFATAL_FAILURE, which passes on exactly one failure with the
 * given text. With no capture alive, an error or warning fails the test as soon as it is logged.
 */
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Testing/LogCapture.h"

#include <thread>

namespace
{
TEST(LogCapture, ExpectedMessagesAreCountedAndKeptInOrder)
{
    LogCapture capture;
    // Expectations match on part of the text, so this one covers both 'a' and 'b', whatever their
    // log type.
    capture.Expect("Missing texture", 2);
    ErrorString("Missing texture 'a'");
    WarningString("Missing texture 'b'");
    LogString("plain line");
    EXPECT_EQ(2, capture.Count("Missing texture"));
    EXPECT_EQ(1, capture.Count("plain"));
    EXPECT_EQ(0, capture.Count("absent"));
    std::vector<CapturedLogMessage> messages = capture.Messages();
    ASSERT_EQ(3u, messages.size());
    EXPECT_EQ("Missing texture 'a'", messages[0].message);
    EXPECT_EQ(kLogTypeError, messages[0].logType);
    EXPECT_EQ(kLogTypeWarning, messages[1].logType);
    EXPECT_EQ(kLogTypeLog, messages[2].logType);
    EXPECT_TRUE(messages[0].mainThread);
}

TEST(LogCapture, UnmetExpectationFailsTheTest)
{
    EXPECT_NONFATAL_FAILURE(
        {
            LogCapture capture;
            capture.Expect("never logged");
        },
        "Expected 1 log message(s) containing \"never logged\", captured 0");
    // The count is exact, not a minimum: one message is expected by default, so a second match
    // fails as well.
    EXPECT_NONFATAL_FAILURE(
        {
            LogCapture capture;
            capture.Expect("twice");
            ErrorString("twice");
            ErrorString("twice");
        },
        "captured 2");
}

TEST(LogCapture, UncoveredErrorsAndWarningsFailButPlainLogsDoNot)
{
    EXPECT_NONFATAL_FAILURE(
        {
            LogCapture capture;
            WarningString("surprise");
        },
        "Unexpected warning captured: surprise");
    // One failure is allowed, so this also proves that "known" is covered and just the exception
    // is reported.
    EXPECT_NONFATAL_FAILURE(
        {
            LogCapture capture;
            capture.Expect("known");
            ErrorString("known");
            ReportLogMessage("thrown", 0, "", 0, kLogModeScriptException, 0);
        },
        "Unexpected exception captured: thrown");
    {
        LogCapture capture;
        LogString("just information");
    }
}

TEST(LogCapture, ErrorOutsideAnyCaptureFailsTheTest)
{
    EXPECT_NONFATAL_FAILURE(ErrorString("stray error"),
                            "Unexpected error logged outside a LogCapture: stray error");
    EXPECT_NONFATAL_FAILURE(WarningString("stray warning"), "stray warning");
}

TEST(LogCapture, InnermostCaptureReceivesMessages)
{
    LogCapture outer;
    outer.Expect("outer");
    {
        LogCapture inner;
        inner.Expect("inner");
        // Were this to reach the outer capture too, it would be an uncovered error there and fail
        // the test.
        ErrorString("inner");
    }
    // The inner capture is gone by now, so the outer one receives messages again.
    ErrorString("outer");
    EXPECT_EQ(0, outer.Count("inner"));
}

TEST(LogCapture, MessagesFromOtherThreadsAreCaptured)
{
    LogCapture capture;
    capture.Expect("from worker");
    std::thread worker([] { ErrorString("from worker"); });
    // The message must have arrived before the list is copied and before the capture goes out of
    // scope.
    worker.join();
    std::vector<CapturedLogMessage> messages = capture.Messages();
    ASSERT_EQ(1u, messages.size());
    EXPECT_FALSE(messages[0].mainThread);
}

TEST(LogCapture, CapturedMessagesAreNotPrinted)
{
    testing::internal::CaptureStdout();
    {
        LogCapture capture;
        capture.Expect("quiet");
        ErrorString("quiet");
        LogString("hushed line");
    }
    // Printed after the capture has ended, this shows that standard output was really being
    // recorded, so the missing "quiet" and "hushed line" mean they were held back.
    PrintConsole("direct %d", 5);
    EXPECT_EQ("direct 5", testing::internal::GetCapturedStdout());
}
} // namespace
