#pragma once

class EnlightenRuntimeManager;

// The realtime GI module: at engine start-up it installs the kit's allocator,
// creates the runtime manager, publishes it as the GI module interface and
// fills the player loop's GI hook; at engine clean-up (the first global
// callback list the clean-up runs) it undoes all of it. Main thread.

// Registered in the start-up table (order 0) when this unit is linked.
void InitializeGIRuntimeModule(void* userData = nullptr);
void CleanupGIRuntimeModule();
// The player loop's GI hook: the live manager's frame, nothing without one.
void GIRuntimeUpdateHook();

EnlightenRuntimeManager* GetGIRuntimeManager();
bool IsGIRuntimeAvailable();
