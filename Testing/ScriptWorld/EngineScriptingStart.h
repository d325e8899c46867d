#pragma once

// Starts the engine's scripting runtime for a program with a main of its own
// (the benchmarks of the script world): the class registry and message
// tables, the module callbacks, the managed runtime with a metadata file in a
// throw-away folder, and the scripting manager with the engine assembly (and
// the application's, for a program that reads its script assets from files).
// Once per process, main thread; false when the runtime does not start.
bool StartEngineScriptingRuntime(const char* programName, bool openApplicationImage = false);
