#pragma once

// Engine threads that may touch managed objects (the job workers, the loading
// thread) attach to the runtime's domain through these hooks, which registers
// them with the collector. Installed on the main thread once the domain
// exists, before those threads start; removed after they ended.
void InstallScriptingThreadHooks();
void RemoveScriptingThreadHooks();
