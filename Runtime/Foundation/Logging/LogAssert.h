#pragma once

#include <cstdarg>
#include <cstdint>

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

// The sink: every error, warning and log line of the engine ends here.
void ReportLogMessage(const char* message, int errorNum, const char* file, int line, uint32_t mode,
                      int32_t instanceID, int32_t identifier = 0, intptr_t extra = 0);

// Plain printf-style console output (console level 5).
void PrintConsole(const char* format, ...) __attribute__((format(printf, 1, 2)));
void PrintConsoleV(int level, const char* format, va_list args);

#define ErrorStringObject(message, instanceID)                                                               \
    ReportLogMessage((message), 0, __FILE__, __LINE__, kLogModeError, (instanceID))
#define ErrorString(message) ErrorStringObject((message), 0)
#define WarningStringObject(message, instanceID)                                                             \
    ReportLogMessage((message), 0, __FILE__, __LINE__, kLogModeWarning, (instanceID))
#define WarningString(message) WarningStringObject((message), 0)
#define LogString(message) ReportLogMessage((message), 0, __FILE__, __LINE__, kLogModeLog, 0)
#define FoundationErrorString(message) ReportLogMessage((message), 0, "", 0, kLogModeFoundationError, 0)

// Check, log, return: keeps call sites to one line.
#define ErrorIf(condition, message)                                                                          \
    do                                                                                                       \
    {                                                                                                        \
        if (condition)                                                                                       \
            ErrorString(message);                                                                            \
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
