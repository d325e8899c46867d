/*
 * Routes each message of the engine's log either to the innermost live capture or, outside any
 * capture, to a test failure when it is more than a plain log line. Live captures form a linked
 * list from gInnermostCapture through m_Outer, and one mutex guards both the list and the recorded
 * messages. Expectations are only collected while a capture lives; its destructor unlinks it and
 * then judges what it recorded. InstallTestLogListener has to run first, or nothing reaches the
 * captures.
 */
#include "Testing/LogCapture.h"

#include "Runtime/Foundation/Callbacks/GlobalCallbacks.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Logging/LogContext.h"

#include <gtest/gtest.h>

#include <cstring>
#include <mutex>

namespace
{
// Guards the chain of live captures and the messages they hold; the listener
// runs on whichever thread logs.
std::mutex gCaptureMutex;
LogCapture* gInnermostCapture = nullptr;

// Case-sensitive. An empty substring is found at position 0 of any text, so an empty expectation
// matches every message.
bool Contains(const std::string& text, const std::string& substring)
{
    return text.find(substring) != std::string::npos;
}

const char* LogTypeName(int logType)
{
    switch (logType)
    {
    case kLogTypeError:
        return "error";
    case kLogTypeAssert:
        return "assert";
    case kLogTypeWarning:
        return "warning";
    case kLogTypeException:
        return "exception";
    default:
        return "log";
    }
}

void TestLogListener(const char* message, const char*, int logType, bool mainThread)
{
    {
        // Held across the recording, so a capture cannot unlink itself and be destroyed while
        // another thread appends to it. The scope ends before the failure below is reported, which
        // therefore runs without the lock.
        std::lock_guard<std::mutex> lock(gCaptureMutex);
        if (gInnermostCapture != nullptr)
        {
            RecordCapturedLogMessage(*gInnermostCapture, message, logType, mainThread,
                                     GetLogMessageContextInstanceID());
            return;
        }
    }
    if (logType != kLogTypeLog)
        ADD_FAILURE() << "Unexpected " << LogTypeName(logType) << " logged outside a LogCapture: " << message;
}

// Sink output (levels 0 to 3) is kept off the console while captured; direct
// console printing (level 5) always goes through.
int TestConsoleHook(int level, const char*, va_list)
{
    // Decided before taking the lock, as the answer doesn't depend on a capture. A result of 1
    // lets the text through, 0 holds it back.
    if (level == 5)
        return 1;
    std::lock_guard<std::mutex> lock(gCaptureMutex);
    return gInnermostCapture != nullptr ? 0 : 1;
}

bool IsListenerRegistered()
{
    // Scans the callback list itself instead of keeping a flag, so the answer stays right if the
    // listener was unregistered elsewhere.
    GlobalCallbacks::LogMessageList& list = GetGlobalCallbacks().logMessage;
    for (unsigned i = 0; i < list.size(); ++i)
        if (list[i] == &TestLogListener)
            return true;
    return false;
}
} // namespace

// Takes no lock itself: the caller must hold gCaptureMutex, as TestLogListener does. A null
// message is stored as empty text.
void RecordCapturedLogMessage(LogCapture& capture, const char* message, int logType, bool mainThread,
                              int32_t contextInstanceID)
{
    capture.m_Messages.push_back(
        CapturedLogMessage{message != nullptr ? message : "", logType, mainThread, contextInstanceID});
}

LogCapture::LogCapture()
{
    std::lock_guard<std::mutex> lock(gCaptureMutex);
    m_Outer = gInnermostCapture;
    gInnermostCapture = this;
}

LogCapture::~LogCapture()
{
    std::vector<CapturedLogMessage> messages;
    {
        std::lock_guard<std::mutex> lock(gCaptureMutex);
        // Walks the links rather than the captures, so the head and an inner m_Outer are rewritten
        // the same way. This also lets captures end out of order: with C inside B inside A, ending
        // B first makes C point to A and leaves C innermost.
        LogCapture** link = &gInnermostCapture;
        while (*link != nullptr && *link != this)
            link = &(*link)->m_Outer;
        if (*link == this)
            *link = m_Outer;
        // Taking the messages out under the lock lets the checks below run without it, so a
        // failure report that logs cannot deadlock on the mutex.
        messages.swap(m_Messages);
    }

    for (const Expectation& expectation : m_Expectations)
    {
        int found = 0;
        for (const CapturedLogMessage& captured : messages)
            found += Contains(captured.message, expectation.substring) ? 1 : 0;
        // A negative count comes from Allow and puts no demand on the number found. Expect with a
        // count of 0 demands that none arrive.
        if (expectation.count >= 0 && found != expectation.count)
            ADD_FAILURE() << "Expected " << expectation.count << " log message(s) containing \""
                          << expectation.substring << "\", captured " << found;
    }
    for (const CapturedLogMessage& captured : messages)
    {
        if (captured.logType == kLogTypeLog)
            continue;
        bool expected = false;
        // One matching expectation covers a message, and one message may count towards several
        // expectations. With Expect("disk") and Expect("disk full"), a single "disk full" error
        // satisfies both.
        for (const Expectation& expectation : m_Expectations)
            expected = expected || Contains(captured.message, expectation.substring);
        if (!expected)
            ADD_FAILURE() << "Unexpected " << LogTypeName(captured.logType)
                          << " captured: " << captured.message;
    }
}

void LogCapture::Expect(const char* substring, int count)
{
    m_Expectations.push_back(Expectation{substring != nullptr ? substring : "", count});
}

void LogCapture::Allow(const char* substring)
{
    m_Expectations.push_back(Expectation{substring != nullptr ? substring : "", -1});
}

int LogCapture::Count(const char* substring) const
{
    std::string wanted = substring != nullptr ? substring : "";
    std::lock_guard<std::mutex> lock(gCaptureMutex);
    int found = 0;
    for (const CapturedLogMessage& captured : m_Messages)
        found += Contains(captured.message, wanted) ? 1 : 0;
    return found;
}

std::vector<CapturedLogMessage> LogCapture::Messages() const
{
    std::lock_guard<std::mutex> lock(gCaptureMutex);
    return m_Messages;
}

void InstallTestLogListener()
{
    // A second registration would deliver each message twice, so it is skipped; the console hook
    // is set every time because that merely replaces the previous one.
    if (!IsListenerRegistered())
        GetGlobalCallbacks().logMessage.Register(&TestLogListener);
    SetConsoleCallback(&TestConsoleHook);
}

void RemoveTestLogListener()
{
    GetGlobalCallbacks().logMessage.Unregister(&TestLogListener);
    SetConsoleCallback(nullptr);
}
