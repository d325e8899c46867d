#include "Platform/iOS/Foundation/RunLoopClock.h"

#include "Platform/iOS/Foundation/MainQueue.h"

#include <chrono>
#include <limits>
#include <map>

namespace ios
{
namespace
{
struct ClockState
{
    bool isVirtual = false;
    double virtualNow = 0.0;
    std::chrono::steady_clock::time_point origin = std::chrono::steady_clock::now();
    // Ordered by time, then by scheduling order.
    std::multimap<double, std::function<void()>> timers;
};

ClockState& Clock()
{
    static ClockState* state = new ClockState();
    return *state;
}
} // namespace

double CurrentMediaTime()
{
    ClockState& clock = Clock();
    if (clock.isVirtual)
        return clock.virtualNow;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - clock.origin).count();
}

void UseVirtualClock(bool useVirtual)
{
    ClockState& clock = Clock();
    clock.isVirtual = useVirtual;
    clock.virtualNow = 0.0;
    clock.origin = std::chrono::steady_clock::now();
}

bool IsVirtualClock()
{
    return Clock().isVirtual;
}

void WaitUntil(double time)
{
    ClockState& clock = Clock();
    if (clock.isVirtual)
    {
        // The jump takes no system time, so what the network reports would
        // reach the application at whichever turn the machine's load let it
        // arrive by. The transfers in flight are waited for first: a reply
        // reaches the application at the same turn from run to run.
        RunMainLoopOnce(0.0);
        while (MainRunLoopSourcesBusy())
            RunMainLoopOnce(0.005);
        if (time > clock.virtualNow)
            clock.virtualNow = time;
        return;
    }
    for (;;)
    {
        const double remaining = time - CurrentMediaTime();
        if (remaining <= 0.0)
            return;
        // Network traffic and queued tasks are handled while waiting.
        RunMainLoopOnce(remaining);
    }
}

void ScheduleMainTimer(double delaySeconds, std::function<void()> task)
{
    const double at = CurrentMediaTime() + (delaySeconds > 0.0 ? delaySeconds : 0.0);
    Clock().timers.emplace(at, std::move(task));
}

bool RunDueMainTimers()
{
    ClockState& clock = Clock();
    const double now = CurrentMediaTime();
    bool ran = false;
    // Timers a task schedules wait for the next pass.
    auto end = clock.timers.upper_bound(now);
    std::multimap<double, std::function<void()>> due;
    due.insert(clock.timers.begin(), end);
    clock.timers.erase(clock.timers.begin(), end);
    for (auto& timer : due)
    {
        timer.second();
        ran = true;
    }
    return ran;
}

double NextMainTimerTime()
{
    const ClockState& clock = Clock();
    return clock.timers.empty() ? std::numeric_limits<double>::infinity() : clock.timers.begin()->first;
}

void CancelMainTimers()
{
    Clock().timers.clear();
}
} // namespace ios
