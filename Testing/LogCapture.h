#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Test helper: while a LogCapture is alive, every message that reaches the log
// sink (from any thread) is recorded instead of printed. Declare the messages a
// test provokes with Expect; when the capture ends, an expectation whose count
// was not met, or any captured error, assert, warning or exception that no
// expectation covers, fails the running test. Plain log lines never fail.
//
// Captures nest: the innermost live capture receives the messages. Outside any
// capture, an error or warning logged during a test fails that test (see
// InstallTestLogListener).
struct CapturedLogMessage
{
    std::string message;
    int logType;
    bool mainThread;
    // The object the message is about (its context); 0 for none.
    int32_t contextInstanceID;
};

class LogCapture
{
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // Exactly `count` captured messages must contain `substring`.
    void Expect(const char* substring, int count = 1);
    // Messages containing `substring` are covered however many arrive (none
    // too): for a report the code makes once a process, which a test may or
    // may not be the first to provoke.
    void Allow(const char* substring);
    // How many captured messages so far contain `substring`.
    int Count(const char* substring) const;
    std::vector<CapturedLogMessage> Messages() const;

private:
    friend void RecordCapturedLogMessage(LogCapture& capture, const char* message, int logType,
                                         bool mainThread, int32_t contextInstanceID);

    struct Expectation
    {
        std::string substring;
        int count;
    };
    std::vector<CapturedLogMessage> m_Messages;
    std::vector<Expectation> m_Expectations;
    LogCapture* m_Outer;
};

// Hooks the test runtime into the log sink: registers the log listener that
// feeds LogCapture (and fails tests on uncaptured errors and warnings) and the
// console hook that keeps captured messages off standard output. Idempotent;
// call it again to restore the console hook after a test replaced it.
void InstallTestLogListener();
void RemoveTestLogListener();
