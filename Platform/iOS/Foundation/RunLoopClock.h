#pragma once

#include <functional>

namespace ios
{
// The main run loop's clock and its timers. The clock reads the monotonic
// system time, or, once a test switches to the virtual clock, a time that
// moves only when the run loop jumps to its next deadline: every frame and
// timer then runs at its exact time without waiting.
//
// Main thread only.

// Seconds since the clock's origin (the first read, or the switch).
double CurrentMediaTime();
// Switches to the virtual clock at time 0 (true) or back to system time.
void UseVirtualClock(bool useVirtual);
bool IsVirtualClock();
// Waits until `time`: sleeps on system time (turning the main queue so that
// queued tasks and network sources are not held up), jumps on the virtual clock.
void WaitUntil(double time);

// A run-loop timer: the task runs on the main thread once its time comes
// (a delay of 0 runs it in the run loop's next pass).
void ScheduleMainTimer(double delaySeconds, std::function<void()> task);
// Runs the timers whose time has come, in time order; whether any ran.
bool RunDueMainTimers();
// The earliest pending timer's time; infinity when there is none.
double NextMainTimerTime();
// Drops every pending timer (a new run of the application in tests).
void CancelMainTimers();
} // namespace ios
