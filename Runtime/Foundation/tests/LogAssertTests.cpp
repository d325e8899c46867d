/*
 * Drives the log sink and checks what comes out at its two ends, the registered message callbacks
 * and the console callback. The fixture swaps the usual listener for two recorders that append to
 * global vectors, so a test logs something and then reads the vectors. Tests set the preprocess
 * hook, the console callback or the stack trace type as they need, and teardown resets the hook
 * and the trace type. The vectors have no lock, so a worker thread has to be joined before they
 * are read.
 */
#include <gtest/gtest.h>

#include "Runtime/Foundation/Callbacks/GlobalCallbacks.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Strings/EngineString.h"
#include "Testing/LogCapture.h"

#include <cstdio>
#include <string>
#include <thread>
#include <vector>

namespace
{
struct ConsoleLine
{
    int level;
    std::string format;
    std::string text;
};

struct LoggedMessage
{
    std::string message;
    std::string stackTrace;
    int logType;
    bool mainThread;
};

std::vector<ConsoleLine> gConsole;
std::vector<LoggedMessage> gLogged;
// Handed back to the sink by RecordConsole: with 0 standard output gets nothing, with 1 the text
// is printed there as well.
int gConsoleResult = 0;

// Keeps the raw format beside the expanded text, so a test can check which format the sink picked
// and not only what it produced. The buffer cuts a text off after 4095 characters, and args is
// used up by the one vsnprintf call.
int RecordConsole(int level, const char* format, va_list args)
{
    char buffer[4096];
    vsnprintf(buffer, sizeof(buffer), format, args);
    gConsole.push_back(ConsoleLine{level, format, buffer});
    return gConsoleResult;
}

void RecordLogMessage(const char* message, const char* stackTrace, int logType, bool mainThread)
{
    gLogged.push_back(LoggedMessage{message, stackTrace, logType, mainThread});
}

// Sees the sink's raw output: the test listener is swapped for recorders.
class LogSinkTest : public testing::Test
{
protected:
    // The listener has to go before anything is logged: it fails a test for an error logged
    // outside a capture, and these tests log errors on purpose.
    void SetUp() override
    {
        RemoveTestLogListener();
        gConsole.clear();
        gLogged.clear();
        gConsoleResult = 0;
        GetGlobalCallbacks().logMessage.Register(&RecordLogMessage);
        SetConsoleCallback(&RecordConsole);
    }
    // Hook and trace type outlive a test, so values left behind would change the console texts the
    // next one expects.
    void TearDown() override
    {
        GetGlobalCallbacks().logMessage.Unregister(&RecordLogMessage);
        SetLogPreprocessCallback(nullptr);
        SetStackTraceLogType(kStackTraceLogScriptOnly);
        InstallTestLogListener();
    }
};

TEST_F(LogSinkTest, ConsoleFormatsFollowErrorNumberTraceTypeAndMode)
{
    struct Case
    {
        int errorNum;
        const char* file;
        uint32_t mode;
        int32_t traceType;
        const char* expected;
        int level;
    };
    // With mode 1 the location part depends on the trace type: 1 prints it, 0 leaves just
    // "Failed\n". A nonzero error number, negative ones included, brings it back even with trace
    // type 0. Modes 512 and 0x100 print it with trace type 0 too, while mode 4 needs a nonzero
    // type. An empty file name is printed as it is, leaving two spaces before "Line".
    const Case cases[] = {
        {0, "foo", 1, 1, "Failed\n \n(Filename: foo Line: 12)\n\n", 0},
        {0, "foo", 1, 0, "Failed\n", 0},
        {0, "foo", 512, 0, "Failed\n \n(Filename: foo Line: 12)\n\n", 2},
        {0, "foo", 0x100, 0, "Failed\n \n(Filename: foo Line: 12)\n\n", 0},
        {0, "foo", 4, 2, "Failed\n \n(Filename: foo Line: 12)\n\n", 3},
        {0, "foo", 4, 0, "Failed\n", 3},
        {42, "foo", 1, 0, "Failed\n \n(Error: 42 Filename: foo Line: 12)\n\n", 0},
        {-3, "foo", 2, 1, "Failed\n \n(Error: -3 Filename: foo Line: 12)\n\n", 1},
        {0, "", 1, 1, "Failed\n \n(Filename:  Line: 12)\n\n", 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.expected);
        // Emptied for each row, so that the size check proves one console call per message and
        // index 0 belongs to this row.
        gConsole.clear();
        SetStackTraceLogType(c.traceType);
        ReportLogMessage("Failed", c.errorNum, c.file, 12, c.mode, 0);
        ASSERT_EQ(1u, gConsole.size());
        EXPECT_EQ(c.expected, gConsole[0].text);
        EXPECT_EQ(c.level, gConsole[0].level);
    }
}

// Type and level are read from the same bits but with different priorities. 0x82 holds 0x80 and 2:
// the type lets 2 win and gives an assert, the level lets 0x80 win and gives 2. 131332 is 0x20104,
// where 0x20000 makes the type an exception while bit 4 sets level 3.
TEST(LogModeTable, LogTypeAndConsoleLevelFollowModeBitsInPriorityOrder)
{
    struct Case
    {
        uint32_t mode;
        LogType type;
        int level;
    };
    const Case cases[] = {
        {0x20001, kLogTypeException, 0}, {131332, kLogTypeException, 3},
        {1, kLogTypeError, 0},           {17, kLogTypeError, 0},
        {32785, kLogTypeError, 0},       {2052, kLogTypeError, 3},
        {0x100000, kLogTypeError, 0},    {0x2002, kLogTypeError, 1},
        {2, kLogTypeAssert, 1},          {0x200000, kLogTypeAssert, 1},
        {0x80, kLogTypeWarning, 2},      {512, kLogTypeWarning, 2},
        {0x1000, kLogTypeWarning, 0},    {4, kLogTypeLog, 3},
        {0x400, kLogTypeLog, 3},         {0, kLogTypeLog, 0},
        {0x404, kLogTypeLog, 3},         {0x82, kLogTypeAssert, 2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "mode 0x" << std::hex << c.mode);
        EXPECT_EQ(c.type, LogModeToLogType(c.mode));
        EXPECT_EQ(c.level, LogModeToConsoleLevel(c.mode));
    }
}

TEST_F(LogSinkTest, CallbacksReceiveMessageTraceTypeAndMainThreadFlag)
{
    ReportLogMessage("from main", 0, "f.cpp", 1, kLogModeWarning, 7);
    std::thread worker([] { ReportLogMessage("from worker", 0, "f.cpp", 2, 0x20001, 7); });
    // Joining first fixes the order of the two entries and keeps the unlocked vectors to one
    // thread at a time.
    worker.join();

    ASSERT_EQ(2u, gLogged.size());
    EXPECT_EQ("from main", gLogged[0].message);
    EXPECT_EQ("", gLogged[0].stackTrace);
    EXPECT_EQ(kLogTypeWarning, gLogged[0].logType);
    EXPECT_TRUE(gLogged[0].mainThread);
    EXPECT_EQ("from worker", gLogged[1].message);
    EXPECT_EQ(kLogTypeException, gLogged[1].logType);
    EXPECT_FALSE(gLogged[1].mainThread);
}

// The two traces differ so that a test can tell their destinations apart: the first reaches the
// message callbacks, the second the console text. File and line are overwritten in place,
// replacing what the caller reported.
void FillTracesAndMoveLocation(const char*, EngineString& firstTrace, EngineString& secondTrace, int,
                               EngineString& file, int* line, uint32_t, int32_t)
{
    firstTrace.assign("first trace");
    secondTrace.assign("second trace");
    file.assign("Assets/Script.cs");
    *line = 99;
}

TEST_F(LogSinkTest, PreprocessHookSuppliesTracesFileAndLine)
{
    SetLogPreprocessCallback(&FillTracesAndMoveLocation);
    ReportLogMessage("Boom", 0, "native.cpp", 5, kLogModeError, 0);
    ASSERT_EQ(1u, gLogged.size());
    EXPECT_EQ("first trace", gLogged[0].stackTrace);
    ASSERT_EQ(1u, gConsole.size());
    EXPECT_EQ("Boom\nsecond trace \n(Filename: Assets/Script.cs Line: 99)\n\n", gConsole[0].text);
    // The trace has no placeholder of its own: message, newline and second trace are already
    // joined into the text for the first %s.
    EXPECT_EQ("%s \n(Filename: %s Line: %i)\n\n", gConsole[0].format);

    // Without stack traces the texts the hook built are dropped.
    SetStackTraceLogType(kStackTraceLogNone);
    // The hook still runs here, since its file and line show up in the output; just its traces are
    // discarded.
    ReportLogMessage("Boom", 0, "native.cpp", 5, kLogModeWarning, 0);
    ASSERT_EQ(2u, gLogged.size());
    EXPECT_EQ("", gLogged[1].stackTrace);
    EXPECT_EQ("Boom\n \n(Filename: Assets/Script.cs Line: 99)\n\n", gConsole[1].text);
}

TEST_F(LogSinkTest, DispatchSkipsHookAndKeepsGivenTraces)
{
    SetLogPreprocessCallback(&FillTracesAndMoveLocation);
    SetStackTraceLogType(kStackTraceLogNone);
    DispatchLogMessage("NullReferenceException", "managed first", "managed second", 0, "", 0,
                       kLogModeScriptException, 0);
    ASSERT_EQ(1u, gLogged.size());
    EXPECT_EQ("managed first", gLogged[0].stackTrace);
    EXPECT_EQ(kLogTypeException, gLogged[0].logType);
    ASSERT_EQ(1u, gConsole.size());
    EXPECT_EQ("NullReferenceException\nmanaged second \n(Filename:  Line: 0)\n\n", gConsole[0].text);
    EXPECT_EQ(3, gConsole[0].level);
}

void LogAgainFromCallback(const char* message, const char*, int, bool)
{
    ReportLogMessage("nested from callback", 0, "", 0, kLogModeError, 0);
    (void)message;
}

void LogAgainFromHook(const char*, EngineString&, EngineString&, int, EngineString&, int*, uint32_t, int32_t)
{
    ReportLogMessage("nested from hook", 0, "", 0, kLogModeError, 0);
}

// Logs before passing args on, so the nested call happens while the sink is still in the middle of
// the outer message.
int LogAgainFromConsole(int level, const char* format, va_list args)
{
    ReportLogMessage("nested from console", 0, "", 0, kLogModeError, 0);
    return RecordConsole(level, format, args);
}

// Logs again from each of the three places where the sink calls out. Without a guard each nested
// report would call out again and never end; with it just "outer" reaches the recorders.
TEST_F(LogSinkTest, MessagesLoggedFromInsideTheSinkAreDropped)
{
    GetGlobalCallbacks().logMessage.Register(&LogAgainFromCallback);
    SetLogPreprocessCallback(&LogAgainFromHook);
    SetConsoleCallback(&LogAgainFromConsole);
    ReportLogMessage("outer", 0, "", 0, kLogModeError, 0);
    // Teardown removes RecordLogMessage alone, so this callback is taken out here, ahead of the
    // ASSERT lines that could leave the test early.
    GetGlobalCallbacks().logMessage.Unregister(&LogAgainFromCallback);

    ASSERT_EQ(1u, gLogged.size());
    EXPECT_EQ("outer", gLogged[0].message);
    ASSERT_EQ(1u, gConsole.size());

    // The guard is released afterwards.
    ReportLogMessage("next", 0, "", 0, kLogModeLog, 0);
    // Hook and console callback are still the ones that log again, so a count of 2 shows "next"
    // got through and its nested reports were dropped too.
    EXPECT_EQ(2u, gLogged.size());
}

TEST_F(LogSinkTest, ReportOnceFiltersByTextModeAndInstance)
{
    // Forgets texts that were already reported, which would otherwise be filtered here as repeats.
    ClearLogMessages();
    ReportLogMessageOnce("Missing", kLogModeWarning, 1);
    ReportLogMessageOnce("Missing", kLogModeWarning, 1);
    ReportLogMessageOnce("Missing", kLogModeWarning, 2);
    ReportLogMessageOnce("Missing", kLogModeError, 1);
    ReportLogMessageOnce("Miss", kLogModeWarning, 1);
    ReportLogMessageOnce("Missing!", kLogModeWarning, 1);
    ReportLogMessageOnce("Miss", kLogModeWarning, 1);
    // Seven calls give five messages: the second and the last repeat an earlier text, mode and
    // instance. "Miss" and "Missing!" pass because whole texts are compared, not prefixes.
    EXPECT_EQ(5u, gLogged.size());
    ASSERT_FALSE(gConsole.empty());
    EXPECT_EQ("Missing\n \n(Filename:  Line: 0)\n\n", gConsole[0].text);

    ClearLogMessages();
    ReportLogMessageOnce("Missing", kLogModeWarning, 1);
    EXPECT_EQ(6u, gLogged.size());
    ClearLogMessages();
}

// Empty lines vanish, and each printed piece gets its own newline. "abcdefg" with a limit of 3
// gives "abc", "def" and "g", while "abcdef" leaves no empty piece at the end. A limit of 0 prints
// nothing instead of looping forever.
TEST_F(LogSinkTest, PrintConsoleInLinesSplitsLinesAndLongPieces)
{
    struct Case
    {
        const char* text;
        int maxPiece;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"\r\n\nfirst\r\n\r\nsecond\nthird", -1, {"first\n", "second\n", "third\n"}},
        {"abcdefg\nhi", 3, {"abc\n", "def\n", "g\n", "hi\n"}},
        {"abcdef", 3, {"abc\n", "def\n"}},
        {"\n\r\n", -1, {}},
        {"", -1, {}},
        {"never advances", 0, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        gConsole.clear();
        PrintConsoleInLines(c.text, c.maxPiece);
        std::vector<std::string> printed;
        for (const ConsoleLine& line : gConsole)
        {
            EXPECT_EQ(5, line.level);
            EXPECT_EQ("%s\n", line.format);
            printed.push_back(line.text);
        }
        EXPECT_EQ(c.lines, printed);
    }

    gConsole.clear();
    std::string longLine(2500, 'x');
    PrintConsoleInLines(longLine.c_str());
    ASSERT_EQ(3u, gConsole.size());
    EXPECT_EQ(1024u, gConsole[0].text.size());
    // The default limit is 1023 characters plus a newline, hence 1024 for the first piece. Two
    // full pieces use up 2046 characters, and the remaining 454 with their newline make 455.
    EXPECT_EQ(2500u - 2046u + 1u, gConsole[2].text.size());
}

TEST_F(LogSinkTest, ConsoleHookResultDecidesWhetherStandardOutputGetsTheText)
{
    gConsoleResult = 0;
    testing::internal::CaptureStdout();
    PrintConsole("handled %d", 1);
    EXPECT_EQ("", testing::internal::GetCapturedStdout());

    gConsoleResult = 1;
    // Reading the captured output ended the first capture, so a second one is started.
    testing::internal::CaptureStdout();
    PrintConsole("also printed %d", 2);
    EXPECT_EQ("also printed 2", testing::internal::GetCapturedStdout());
    ASSERT_EQ(2u, gConsole.size());
    EXPECT_EQ("also printed 2", gConsole[1].text);
}
} // namespace
