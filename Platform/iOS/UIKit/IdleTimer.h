#pragma once

namespace ios
{
// The application's idle timer: while it is enabled the system dims and then
// locks the screen after a stretch without touches; disabling it keeps the
// screen on. Enabled when the application starts. Any thread may use it.
bool IsIdleTimerDisabled();
void SetIdleTimerDisabled(bool disabled);
} // namespace ios
