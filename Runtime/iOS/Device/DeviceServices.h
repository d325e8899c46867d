#pragma once

// Device queries and system services the core reads from the platform layer.

// The screen's dots per inch, looked up once from the device generation and
// cached; 0 for a device whose generation is not recognised.
float GetScreenDpi();

// The application's idle timer (enabled = the screen may dim and lock).
bool IsIdleTimerEnabled();
void SetIdleTimerEnabled(bool enabled);
