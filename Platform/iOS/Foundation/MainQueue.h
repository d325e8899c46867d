#pragma once

#include <functional>

namespace ios
{
// The main dispatch queue and the main run loop, reduced to what this
// process needs: tasks queued from any thread run on the main thread, in
// queue order, each time the main thread turns its run loop once. Sources
// (URL loading) are advanced in the same turn, so everything they report
// arrives on the main thread.
//
// The main thread is the thread that ran the program's static
// initialisation.

bool IsMainThread();

// Any thread. Wakes a main thread that waits in RunMainLoopOnce.
void DispatchAsyncMain(std::function<void()> task);

// Main thread only. Runs the queued tasks, then advances every source. When
// nothing was due it waits up to timeoutSeconds for activity (a queued task or
// network traffic) and advances again. Returns whether anything ran.
bool RunMainLoopOnce(double timeoutSeconds);

// A source that the main run loop advances. Perform runs pending work and
// returns whether there was any; Wait blocks up to the timeout until there may
// be work; Wake makes a blocked Wait return early (any thread); Busy (may be
// null) tells whether work it started will still report, soon enough to be
// waited for.
struct RunLoopSource
{
    bool (*perform)();
    void (*wait)(double timeoutSeconds);
    void (*wake)();
    bool (*busy)();
};
// Main thread; one source per kind, installed once.
void AddMainRunLoopSource(const RunLoopSource* source);
// Main thread. Whether any source is busy.
bool MainRunLoopSourcesBusy();
} // namespace ios
