/*
 * Keeps the argument vector in file-level state and answers option queries by scanning it afresh
 * on each call. SetupArgv has to run first: it stores the vector, then caches three flags through
 * the same lookup, so IsInteractiveSession and ShouldRunNativeTests only read booleans. Until then
 * the count is zero and lookups find nothing.
 */
#include "Runtime/Foundation/CommandLine/CommandLine.h"

#include <cstring>

#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Runtime/StringUtility.h"

namespace
{
int s_Argc = 0;
const char** s_Argv = nullptr;
bool s_BatchMode = false;
bool s_Automated = false;
bool s_RunNativeTests = false;

// Index of the first argument equal to "-name" (ASCII case ignored), or -1.
int FindOption(const char* name)
{
    for (int i = 0; i < s_Argc; ++i)
    {
        const char* argument = s_Argv[i];
        // The first match wins, so values given after a repeated option are not seen.
        if (argument != nullptr && argument[0] == '-' && CompareStringNoCase(argument + 1, name) == 0)
            return i;
    }
    return -1;
}
} // namespace

void SetupArgv(int argc, const char** argv)
{
    // A null vector forces the count to zero, which keeps the scan off it. Both fields must be set
    // before the lookups below.
    s_Argc = argv != nullptr && argc > 0 ? argc : 0;
    s_Argv = argv;
    s_BatchMode = HasCommandLineArgument("batchmode");
    s_Automated = HasCommandLineArgument("automated");
    s_RunNativeTests = HasCommandLineArgument("runNativeTests");

    if (HasCommandLineArgument("stackTraceLogType"))
    {
        EngineString type = GetFirstCommandLineValue("stackTraceLogType");
        if (type == "None")
            SetStackTraceLogType(kStackTraceLogNone);
        else if (type == "ScriptOnly")
            SetStackTraceLogType(kStackTraceLogScriptOnly);
        else if (type == "Full")
            SetStackTraceLogType(kStackTraceLogFull);
    }
}

bool HasCommandLineArgument(const char* name)
{
    return FindOption(name) >= 0;
}

dynamic_array<EngineString> GetCommandLineValues(const char* name)
{
    dynamic_array<EngineString> values;
    int option = FindOption(name);
    if (option < 0)
        return values;
    for (int i = option + 1; i < s_Argc; ++i)
    {
        const char* argument = s_Argv[i];
        // With "-a x y -b z", asking for "a" yields x and y. A value such as -5 also ends the
        // list.
        if (argument == nullptr || argument[0] == '-')
            break;
        values.push_back(EngineString(argument));
    }
    return values;
}

EngineString GetFirstCommandLineValue(const char* name)
{
    dynamic_array<EngineString> values = GetCommandLineValues(name);
    return values.empty() ? EngineString() : values[0];
}

bool IsInteractiveSession()
{
    return !s_BatchMode && !s_Automated;
}

bool ShouldRunNativeTests()
{
    return s_RunNativeTests;
}
