#pragma once

#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Foundation/Strings/EngineString.h"

// The process's command line, handed over once at start on the main thread.
// The vector is kept, not copied: it must outlive every query. Options are
// written "-name" and matched without regard to ASCII case.

// Stores the arguments, sets the "batchmode", "automated" and "runNativeTests"
// flags and applies "-stackTraceLogType None|ScriptOnly|Full" to the log.
void SetupArgv(int argc, const char** argv);

bool HasCommandLineArgument(const char* name);
// The arguments after the first "-name", up to the next one starting with "-".
dynamic_array<EngineString> GetCommandLineValues(const char* name);
// The first of those, or an empty string.
EngineString GetFirstCommandLineValue(const char* name);

// Neither "batchmode" nor "automated" was given.
bool IsInteractiveSession();
bool ShouldRunNativeTests();
