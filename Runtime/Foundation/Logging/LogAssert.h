#pragma once

#include <cstdarg>
#include <cstdint>

#include "Runtime/Foundation/Memory/MemoryLabel.h"

template <MemoryLabel kLabel> class LabelledString;
using EngineString = LabelledString<kMemString>;

// Mode bits handed to the log sink with every message.
enum LogMode : uint32_t
{
    kLogModeError = 1,
    kLogModeAssert = 2,
    kLogModeLog = 4,
    kLogModeFoundationError = 17,
    kLogModeWarning = 512,
    kLogModeOutOfMemory = 32785,
    kLogModeScriptException = 131332,
};

// What the log callbacks are told about a message (derived from its mode).
enum LogType : int
{
    kLogTypeError = 0,
    kLogTypeAssert = 1,
    kLogTypeWarning = 2,
    kLogTypeLog = 3,
    kLogTypeException = 4,
};

// Stack-trace log types: 0 drops trace texts, 1 script traces (default), 2 full.
enum StackTraceLogType : int32_t
{
    kStackTraceLogNone = 0,
    kStackTraceLogScriptOnly = 1,
    kStackTraceLogFull = 2,
};

// Threading contract: any thread may log; the sink takes no lock. A thread that
// logs while already inside the sink (from a hook or a log callback) has that
// message dropped. The hooks and the stack-trace log type are set on the main
// thread at start-up and shut-down only.

// Lets the scripting bridge attach stack traces and adjust the reported file
// and line before the message is dispatched.
typedef void (*LogPreprocessCallback)(const char* message, EngineString& firstTrace,
                                      EngineString& secondTrace, int errorNum, EngineString& file, int* line,
                                      uint32_t mode, int32_t instanceID);
// Called before the console is written; returning 0 means "handled, do not print".
typedef int (*ConsoleCallback)(int level, const char* format, va_list args);

// The sink: every error, warning and log line of the engine ends here. The
// identifier and extra value are carried for callers only; nothing reads them.
void ReportLogMessage(const char* message, int errorNum, const char* file, int line, uint32_t mode,
                      int32_t instanceID, int32_t identifier = 0, intptr_t extra = 0);
// The sink without the preprocess hook and the stack-trace switch, for callers
// that built their trace texts themselves (script exceptions).
void DispatchLogMessage(const char* message, const char* firstTrace, const char* secondTrace, int errorNum,
                        const char* file, int line, uint32_t mode, int32_t instanceID, int32_t identifier = 0,
                        intptr_t extra = 0);
// Logs a (message, mode, instance ID) combination once until ClearLogMessages;
// before the start-up callbacks have run every call logs. Main thread only.
void ReportLogMessageOnce(const char* message, uint32_t mode, int32_t instanceID);
void ClearLogMessages();

LogType LogModeToLogType(uint32_t mode);
int LogModeToConsoleLevel(uint32_t mode);

void SetLogPreprocessCallback(LogPreprocessCallback callback);
void SetConsoleCallback(ConsoleCallback callback);
void SetStackTraceLogType(int32_t type);
int32_t GetStackTraceLogType();

// Plain printf-style console output (console level 5).
void PrintConsole(const char* format, ...) __attribute__((format(printf, 1, 2)));
void PrintConsoleV(int level, const char* format, va_list args);
// Prints text line by line, cutting lines longer than maxPieceLength (-1: 1023).
void PrintConsoleInLines(const char* text, int maxPieceLength = -1);

#define ErrorStringObject(message, instanceID)                                                               \
    ReportLogMessage((message), 0, __FILE__, __LINE__, kLogModeError, (instanceID))
#define ErrorString(message) ErrorStringObject((message), 0)
#define WarningStringObject(message, instanceID)                                                             \
    ReportLogMessage((message), 0, __FILE__, __LINE__, kLogModeWarning, (instanceID))
#define WarningString(message) WarningStringObject((message), 0)
#define LogStringObject(message, instanceID)                                                                 \
    ReportLogMessage((message), 0, __FILE__, __LINE__, kLogModeLog, (instanceID))
#define LogString(message) LogStringObject((message), 0)
#define FoundationErrorString(message) ReportLogMessage((message), 0, "", 0, kLogModeFoundationError, 0)
#define ErrorStringOnce(message, instanceID) ReportLogMessageOnce((message), kLogModeError, (instanceID))
#define WarningStringOnce(message, instanceID) ReportLogMessageOnce((message), kLogModeWarning, (instanceID))

// Check, log, return: keeps call sites to one line.
#define ErrorIf(condition, message)                                                                          \
    do                                                                                                       \
    {                                                                                                        \
        if (condition)                                                                                       \
            ErrorString(message);                                                                            \
    } while (0)
#define ErrorIfObject(condition, message, instanceID)                                                        \
    do                                                                                                       \
    {                                                                                                        \
        if (condition)                                                                                       \
            ErrorStringObject((message), (instanceID));                                                      \
    } while (0)
#define ErrorAndReturnIf(condition, message)                                                                 \
    do                                                                                                       \
    {                                                                                                        \
        if (condition)                                                                                       \
        {                                                                                                    \
            ErrorString(message);                                                                            \
            return;                                                                                          \
        }                                                                                                    \
    } while (0)
#define ErrorAndReturnValueIf(condition, message, value)                                                     \
    do                                                                                                       \
    {                                                                                                        \
        if (condition)                                                                                       \
        {                                                                                                    \
            ErrorString(message);                                                                            \
            return (value);                                                                                  \
        }                                                                                                    \
    } while (0)
#define ErrorObjectAndReturnIf(condition, message, instanceID)                                               \
    do                                                                                                       \
    {                                                                                                        \
        if (condition)                                                                                       \
        {                                                                                                    \
            ErrorStringObject((message), (instanceID));                                                      \
            return;                                                                                          \
        }                                                                                                    \
    } while (0)
#define ErrorObjectAndReturnValueIf(condition, message, instanceID, value)                                   \
    do                                                                                                       \
    {                                                                                                        \
        if (condition)                                                                                       \
        {                                                                                                    \
            ErrorStringObject((message), (instanceID));                                                      \
            return (value);                                                                                  \
        }                                                                                                    \
    } while (0)
#define WarningAndReturnIf(condition, message)                                                               \
    do                                                                                                       \
    {                                                                                                        \
        if (condition)                                                                                       \
        {                                                                                                    \
            WarningString(message);                                                                          \
            return;                                                                                          \
        }                                                                                                    \
    } while (0)
