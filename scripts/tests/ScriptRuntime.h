#pragma once

// Starts the managed runtime alone (no engine) for the tests and benchmarks
// of scripts that use only the class library, with a metadata file listing
// the core library and the scripts' image in a temporary data folder.

namespace app_scripts::testing
{
// False, with the runtime's reports on standard error, when it did not start.
bool StartScriptRuntime();
void StopScriptRuntime();
} // namespace app_scripts::testing
