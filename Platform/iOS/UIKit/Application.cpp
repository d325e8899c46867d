/*
 * Runs an application on one loop: UIApplicationMain launches the delegate, then repeats passes
 * until the shared stop flag is set or no deadline is left. A pass runs the per-turn hook, queued
 * main-loop work, due scenario steps, due timers and last the display links, and it waits on the
 * clock only if none of them did anything. Send turns a step into its delegate call, posting a
 * notification for the four activity changes. Callbacks end the loop through the state behind
 * App(), which TerminateApplication and StopApplicationLoop change.
 */
#include "Platform/iOS/UIKit/Application.h"
#include "Platform/iOS/UIKit/Screen.h"

#include "Platform/iOS/Foundation/MainQueue.h"
#include "Platform/iOS/Foundation/NotificationCenter.h"
#include "Platform/iOS/Foundation/RunLoopClock.h"
#include "Platform/iOS/QuartzCore/DisplayLink.h"
#include "Platform/iOS/UIKit/ViewController.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace ios
{
namespace
{
struct ApplicationState
{
    UIApplicationDelegate* delegate = nullptr;
    bool stopped = false;
    std::string systemVersion = "9.3";
};

// Allocated on first use and never freed, so code running during process exit can still reach the
// state.
ApplicationState& App()
{
    static ApplicationState* state = new ApplicationState();
    return *state;
}

// After the delegate, the application posts the event's notification.
void Post(const char* name)
{
    PostNotification(Notification{name, nullptr, {}});
}

void Send(UIApplicationDelegate& delegate, const ScenarioStep& step)
{
    switch (step.event)
    {
    case ApplicationEvent::kResignActive:
        delegate.willResignActive();
        Post("UIApplicationWillResignActiveNotification");
        break;
    case ApplicationEvent::kEnterBackground:
        delegate.didEnterBackground();
        Post("UIApplicationDidEnterBackgroundNotification");
        break;
    case ApplicationEvent::kEnterForeground:
        delegate.willEnterForeground();
        Post("UIApplicationWillEnterForegroundNotification");
        break;
    case ApplicationEvent::kBecomeActive:
        delegate.didBecomeActive();
        Post("UIApplicationDidBecomeActiveNotification");
        break;
    case ApplicationEvent::kMemoryWarning:
        delegate.didReceiveMemoryWarning();
        break;
    case ApplicationEvent::kOpenURL:
        delegate.openURL(step.url, step.sourceApplication, step.annotation);
        break;
    case ApplicationEvent::kTerminate:
        TerminateApplication();
        break;
    case ApplicationEvent::kRotateDevice:
        RotateDevice(step.orientation);
        break;
    case ApplicationEvent::kPerform:
        if (step.perform)
            step.perform();
        break;
    }
}
} // namespace

extern int64_t g_DisplayLinkFirings;

int64_t GetDisplayLinkFiringCount()
{
    return g_DisplayLinkFirings;
}

UIApplicationDelegate* GetApplicationDelegate()
{
    return App().delegate;
}

const std::string& GetSystemVersion()
{
    return App().systemVersion;
}

void SetSystemVersion(const std::string& version)
{
    App().systemVersion = version;
}

void TerminateApplication()
{
    ApplicationState& app = App();
    if (app.stopped)
        return;
    // Set before the delegate is told, so a willTerminate that calls this function again returns
    // at once instead of recursing.
    app.stopped = true;
    if (app.delegate != nullptr)
    {
        app.delegate->willTerminate();
        Post("UIApplicationWillTerminateNotification");
    }
}

void StopApplicationLoop()
{
    App().stopped = true;
}

int UIApplicationMain(UIApplicationDelegate& delegate, const Scenario& scenario)
{
    ApplicationState& app = App();
    app.delegate = &delegate;
    // Clears a stop left from an earlier run. A stop requested during launch, below, still holds:
    // it skips activation and the loop.
    app.stopped = false;
    app.systemVersion = scenario.systemVersion;
    if (scenario.mainScreenWidth > 0.0 && scenario.mainScreenHeight > 0.0)
        ResetScreens(scenario.mainScreenWidth, scenario.mainScreenHeight, scenario.mainScreenScale);
    // One flag per step, by index, because the scenario is const; a step is sent at most once.
    std::vector<bool> sent(scenario.steps.size(), false);

    // A false from willFinishLaunching skips didFinishLaunching, and a false from either skips the
    // notification.
    if (delegate.willFinishLaunching(scenario.launchOptions) &&
        delegate.didFinishLaunching(scenario.launchOptions))
        Post("UIApplicationDidFinishLaunchingNotification");
    if (!app.stopped)
    {
        delegate.didBecomeActive();
        Post("UIApplicationDidBecomeActiveNotification");
    }

    while (!app.stopped)
    {
        if (scenario.eachTurn)
            scenario.eachTurn();
        bool ran = RunMainLoopOnce(0.0);
        // Read once per pass, before the steps, so all steps of a pass compare with the same
        // count. Links fire at the end of a pass, so a step waiting for their firings goes out in
        // a later pass.
        const int64_t frames = scenario.frameCount ? scenario.frameCount() : g_DisplayLinkFirings;
        double nextStep = std::numeric_limits<double>::infinity();
        bool waitsForFrames = false;
        for (size_t i = 0; i < scenario.steps.size() && !app.stopped; ++i)
        {
            if (sent[i])
                continue;
            const ScenarioStep& step = scenario.steps[i];
            // A non-negative afterFrames wins over atTime. The small tolerance lets a wake-up that
            // lands a rounding error before atTime count as due.
            const bool due =
                step.afterFrames >= 0 ? frames >= step.afterFrames : CurrentMediaTime() + 1e-9 >= step.atTime;
            if (due)
            {
                sent[i] = true;
                Send(delegate, step);
                ran = true;
            }
            else if (step.afterFrames >= 0)
                waitsForFrames = true;
            else
                nextStep = std::min(nextStep, step.atTime);
        }
        if (app.stopped)
            break;
        // Events first: a delayed perform runs after the events of its pass.
        ran = RunDueMainTimers() || ran;
        if (app.stopped)
            break;
        // The links stand left of the || so that they fire even when ran is already true. After
        // any work the loop turns again without waiting, since that work may have queued tasks or
        // made a step due.
        if (FireDueDisplayLinks(CurrentMediaTime()) || ran)
            continue;
        // The earliest deadline wins: a timer at 2.0, a link at 1.5 and no timed step give 1.5.
        // Steps waiting for frames add no deadline of their own.
        const double next = std::min({NextMainTimerTime(), NextDisplayLinkTime(), nextStep});
        if (std::isinf(next))
        {
            // No timer, frame or scheduled event can come: only the network
            // could still wake the loop, and only a step waiting for frames
            // would care; without a display link that never comes either.
            (void)waitsForFrames;
            break;
        }
        WaitUntil(next);
    }
    // The delegate belongs to the caller, so the pointer must not outlive this call.
    app.delegate = nullptr;
    return 0;
}
} // namespace ios
