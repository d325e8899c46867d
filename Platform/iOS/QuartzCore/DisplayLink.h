#pragma once

#include <cstdint>

namespace ios
{
// The display's refresh timer: the screen refreshes 60 times a second on the
// run loop's clock, and a link fires its action on every frameInterval-th
// refresh once it is added to the main run loop. A paused link skips its
// refreshes. The main run loop (UIApplicationMain) fires the links; one
// firing never overlaps another.
//
// Main thread only.
class CADisplayLink
{
public:
    static constexpr double kRefreshRate = 60.0;

    typedef void (*Action)(void* target);
    CADisplayLink(void* target, Action action);
    ~CADisplayLink();
    CADisplayLink(const CADisplayLink&) = delete;
    CADisplayLink& operator=(const CADisplayLink&) = delete;

    // Values below 1 are taken as 1.
    void SetFrameInterval(int interval);
    int GetFrameInterval() const { return m_FrameInterval; }
    void SetPaused(bool paused) { m_Paused = paused; }
    bool IsPaused() const { return m_Paused; }
    // Starts firing from the next refresh.
    void AddToMainRunLoop();
    bool IsScheduled() const { return m_Scheduled; }
    // The time of the link's next firing (infinity while not scheduled).
    double NextFireTime() const;
    // Fires when its time has come; whether it fired.
    bool FireIfDue(double now);

private:
    void* m_Target;
    Action m_Action;
    int m_FrameInterval;
    bool m_Paused;
    bool m_Scheduled;
    // The refresh at which the link fires next.
    int64_t m_NextRefresh;
};

// The links added to the main run loop, for UIApplicationMain.
bool FireDueDisplayLinks(double now);
double NextDisplayLinkTime();
} // namespace ios
