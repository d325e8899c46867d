#pragma once

// Whether the engine runtime is up: set at the end of its initialisation
// (after the built-in resources exist), cleared by CleanupEngineRuntime.
bool IsEngineRuntimeInitialized();
void SetEngineRuntimeInitialized(bool initialized);

// Releases the shader runtime's default state and the built-in resources and
// clears the flag; nothing when the runtime is not initialised, so a second
// call deletes nothing. Main thread, at shutdown.
void CleanupEngineRuntime();
