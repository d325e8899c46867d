#include "Runtime/Foundation/Logging/LogAssert.h"

#include "Runtime/Foundation/Logging/LogContext.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Strings/EngineString.h"
#include "Runtime/Foundation/Threads/Thread.h"
#include "Runtime/Foundation/Utilities/DeferredStatic.h"
#include "Runtime/Foundation/Callbacks/GlobalCallbacks.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <set>

namespace
{
LogPreprocessCallback gLogPreprocessCallback = nullptr;
ConsoleCallback gConsoleCallback = nullptr;
int32_t gStackTraceLogType = kStackTraceLogScriptOnly;
FILE* gConsoleOutput = nullptr;

// Constant-initialised, so a thread that logs during static initialisation
// already has a valid guard.
thread_local bool tInsideLogSink = false;
// The context object of the message this thread is handing to the listeners.
thread_local int32_t tDispatchInstanceID = 0;

template <class T> struct UtilityAllocator
{
    typedef T value_type;
    UtilityAllocator() = default;
    template <class U> UtilityAllocator(const UtilityAllocator<U>&) {}
    T* allocate(size_t count)
    {
        return static_cast<T*>(MemoryManagerAllocate(count * sizeof(T), alignof(T), kMemUtility,
                                                     kAllocateOptionNone, __FILE__, __LINE__));
    }
    void deallocate(T* ptr, size_t) { MemoryManagerFree(ptr, kMemUtility); }
    template <class U> bool operator==(const UtilityAllocator<U>&) const { return true; }
};

// One entry of the once-only filter; owns a copy of the text under Utility.
struct LogMessageKey
{
    char* text;
    size_t length;
    uint32_t mode;
    int32_t instanceID;

    LogMessageKey(const char* message, uint32_t mode_, int32_t instanceID_)
        : text(nullptr), length(strlen(message)), mode(mode_), instanceID(instanceID_)
    {
        text = static_cast<char*>(ORVEX_MALLOC_ALIGNED(kMemUtility, length + 1, 1));
        memcpy(text, message, length + 1);
    }
    LogMessageKey(LogMessageKey&& other) noexcept
        : text(other.text), length(other.length), mode(other.mode), instanceID(other.instanceID)
    {
        other.text = nullptr;
    }
    LogMessageKey(const LogMessageKey&) = delete;
    LogMessageKey& operator=(const LogMessageKey&) = delete;
    ~LogMessageKey()
    {
        if (text != nullptr)
            ORVEX_FREE(kMemUtility, text);
    }
};

// A probe with the same ordering, so look-ups allocate nothing.
struct LogMessageProbe
{
    const char* text;
    size_t length;
    uint32_t mode;
    int32_t instanceID;
};

template <class A, class B> bool LogMessageLess(const A& a, const B& b)
{
    if (a.instanceID != b.instanceID)
        return a.instanceID < b.instanceID;
    if (a.mode != b.mode)
        return a.mode < b.mode;
    int order = memcmp(a.text, b.text, a.length < b.length ? a.length : b.length);
    if (order != 0)
        return order < 0;
    return a.length < b.length;
}

struct LogMessageOrder
{
    typedef void is_transparent;
    bool operator()(const LogMessageKey& a, const LogMessageKey& b) const { return LogMessageLess(a, b); }
    bool operator()(const LogMessageKey& a, const LogMessageProbe& b) const { return LogMessageLess(a, b); }
    bool operator()(const LogMessageProbe& a, const LogMessageKey& b) const { return LogMessageLess(a, b); }
};

typedef std::set<LogMessageKey, LogMessageOrder, UtilityAllocator<LogMessageKey>> LogMessageSet;

DeferredStatic<LogMessageSet> gLogMessages("LogMessages", "Logging", kMemUtility, 16,
                                           kDeferredStaticCreateAtInit, 0);

int PrintConsoleLevel(int level, const char* format, ...) __attribute__((format(printf, 2, 3)));
int PrintConsoleLevel(int level, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    PrintConsoleV(level, format, args);
    va_end(args);
    return 0;
}

void WriteToConsole(const char* message, const char* secondTrace, int errorNum, const char* file, int line,
                    uint32_t mode)
{
    int level = LogModeToConsoleLevel(mode);
    if (errorNum == 0 && gStackTraceLogType == kStackTraceLogNone && (mode & 0x300u) == 0)
    {
        PrintConsoleLevel(level, "%s\n", message);
        return;
    }

    size_t messageLength = strlen(message);
    size_t traceLength = strlen(secondTrace);
    char* consoleText =
        static_cast<char*>(ORVEX_MALLOC_ALIGNED(kMemTempAlloc, messageLength + traceLength + 2, 1));
    // The console's hooks get one text of the message and the trace under the
    // one format; the second copy brings the terminator.
    // NOLINTNEXTLINE(bugprone-not-null-terminated-result): the trace follows the message
    memcpy(consoleText, message, messageLength);
    consoleText[messageLength] = '\n';
    memcpy(consoleText + messageLength + 1, secondTrace, traceLength + 1);

    if (errorNum != 0)
        PrintConsoleLevel(level, "%s \n(Error: %i Filename: %s Line: %i)\n\n", consoleText, errorNum, file,
                          line);
    else
        PrintConsoleLevel(level, "%s \n(Filename: %s Line: %i)\n\n", consoleText, file, line);
    ORVEX_FREE(kMemTempAlloc, consoleText);
}

// Steps shared by ReportLogMessage and DispatchLogMessage; the caller holds the guard.
void DispatchGuarded(const char* message, const char* firstTrace, const char* secondTrace, int errorNum,
                     const char* file, int line, uint32_t mode, int32_t instanceID)
{
    LogType type = LogModeToLogType(mode);
    bool onMainThread = CurrentThread::IsMainThread();
    GlobalCallbacks::LogMessageList& callbacks = GetGlobalCallbacks().logMessage;
    tDispatchInstanceID = instanceID;
    for (unsigned i = 0; i < callbacks.size(); ++i)
        callbacks[i](message, firstTrace, type, onMainThread);
    tDispatchInstanceID = 0;

    WriteToConsole(message, secondTrace, errorNum, file, line, mode);
}
} // namespace

LogType LogModeToLogType(uint32_t mode)
{
    if (mode & 0x20000u)
        return kLogTypeException;
    if (mode & 0x102951u)
        return kLogTypeError;
    if (mode & 0x200002u)
        return kLogTypeAssert;
    if (mode & 0x1280u)
        return kLogTypeWarning;
    return kLogTypeLog;
}

int LogModeToConsoleLevel(uint32_t mode)
{
    if (mode & 0x404u)
        return 3;
    if (mode & 0x280u)
        return 2;
    if (mode & 0x200002u)
        return 1;
    return 0;
}

void ReportLogMessage(const char* message, int errorNum, const char* file, int line, uint32_t mode,
                      int32_t instanceID, int32_t, intptr_t)
{
    // The guard is taken before the preprocess hook, not after it: a hook that
    // logs would otherwise re-enter the sink without end.
    if (tInsideLogSink)
        return;
    tInsideLogSink = true;

    if (message == nullptr)
        message = "";
    EngineString firstTrace;
    EngineString secondTrace;
    EngineString fileName(file != nullptr ? file : "");
    int adjustedLine = line;
    if (gLogPreprocessCallback != nullptr)
        gLogPreprocessCallback(message, firstTrace, secondTrace, errorNum, fileName, &adjustedLine, mode,
                               instanceID);
    if (gStackTraceLogType == kStackTraceLogNone)
    {
        firstTrace.clear();
        secondTrace.clear();
    }

    DispatchGuarded(message, firstTrace.c_str(), secondTrace.c_str(), errorNum, fileName.c_str(),
                    adjustedLine, mode, instanceID);
    tInsideLogSink = false;
}

void DispatchLogMessage(const char* message, const char* firstTrace, const char* secondTrace, int errorNum,
                        const char* file, int line, uint32_t mode, int32_t instanceID, int32_t, intptr_t)
{
    if (tInsideLogSink)
        return;
    tInsideLogSink = true;
    DispatchGuarded(message != nullptr ? message : "", firstTrace != nullptr ? firstTrace : "",
                    secondTrace != nullptr ? secondTrace : "", errorNum, file != nullptr ? file : "", line,
                    mode, instanceID);
    tInsideLogSink = false;
}

void ReportLogMessageOnce(const char* message, uint32_t mode, int32_t instanceID)
{
    if (message == nullptr)
        message = "";
    LogMessageSet* messages = gLogMessages.Get();
    if (messages != nullptr)
    {
        LogMessageProbe probe = {message, strlen(message), mode, instanceID};
        if (messages->find(probe) != messages->end())
            return;
        messages->emplace(message, mode, instanceID);
    }
    ReportLogMessage(message, 0, "", 0, mode, instanceID, 0, 0);
}

void ClearLogMessages()
{
    if (LogMessageSet* messages = gLogMessages.Get())
        messages->clear();
}

void SetLogPreprocessCallback(LogPreprocessCallback callback)
{
    gLogPreprocessCallback = callback;
}

int32_t GetLogMessageContextInstanceID()
{
    return tDispatchInstanceID;
}

void SetConsoleCallback(ConsoleCallback callback)
{
    gConsoleCallback = callback;
}

void SetStackTraceLogType(int32_t type)
{
    gStackTraceLogType = type;
}

int32_t GetStackTraceLogType()
{
    return gStackTraceLogType;
}

void PrintConsoleV(int level, const char* format, va_list args)
{
    if (gConsoleCallback != nullptr)
    {
        // The hook consumes its own copy: the arguments may still be printed below.
        va_list hookArgs;
        va_copy(hookArgs, args);
        int result = gConsoleCallback(level, format, hookArgs);
        va_end(hookArgs);
        if (result == 0)
            return;
    }
    if (gConsoleOutput == nullptr)
        gConsoleOutput = stdout;
    if (gConsoleOutput == nullptr)
        return;
    vfprintf(gConsoleOutput, format, args);
    fflush(gConsoleOutput);
}

void PrintConsole(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    PrintConsoleV(5, format, args);
    va_end(args);
}

void PrintConsoleInLines(const char* text, int maxPieceLength)
{
    if (text == nullptr)
        return;
    if (maxPieceLength < 0)
        maxPieceLength = 1023;
    // A zero piece length would never advance.
    if (maxPieceLength == 0)
        return;
    const char* cursor = text;
    while (*cursor == '\r' || *cursor == '\n')
        ++cursor;
    size_t textLength = strlen(cursor);
    size_t bufferLength = textLength < static_cast<size_t>(maxPieceLength) ? textLength : maxPieceLength;
    char* piece = static_cast<char*>(ORVEX_MALLOC_ALIGNED(kMemTempAlloc, bufferLength + 1, 1));
    while (*cursor != '\0')
    {
        const char* lineEnd = cursor + strcspn(cursor, "\r\n");
        while (cursor < lineEnd)
        {
            size_t pieceLength = static_cast<size_t>(lineEnd - cursor);
            if (pieceLength > bufferLength)
                pieceLength = bufferLength;
            memcpy(piece, cursor, pieceLength);
            piece[pieceLength] = '\0';
            PrintConsole("%s\n", piece);
            cursor += pieceLength;
        }
        while (*cursor == '\r' || *cursor == '\n')
            ++cursor;
    }
    ORVEX_FREE(kMemTempAlloc, piece);
}
