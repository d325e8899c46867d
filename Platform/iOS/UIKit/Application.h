#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Platform/iOS/Foundation/FoundationValues.h"
#include "Platform/iOS/UIKit/LocalNotification.h"

namespace ios
{
// The application object and its main loop. UIApplicationMain launches the
// delegate, makes the application active, then turns the main run loop:
// queued main-thread tasks and network sources, due timers, the scenario's
// due life-cycle events and the display links, waiting on the run-loop
// clock (RunLoopClock.h) for the next deadline in between. It returns when
// the application terminates (the scenario's last event or TerminateApplication)
// or when nothing is left that could ever run.
//
// Main thread only.

struct LaunchOptions
{
    // The local notification or the remote-notification payload that
    // launched the application; none when absent.
    std::optional<UILocalNotification> localNotification;
    std::shared_ptr<NSMutableDictionary> remoteNotification;
};

class UIApplicationDelegate
{
public:
    virtual ~UIApplicationDelegate() = default;
    virtual bool willFinishLaunching(const LaunchOptions&) { return true; }
    virtual bool didFinishLaunching(const LaunchOptions&) { return true; }
    virtual void didBecomeActive() {}
    virtual void willResignActive() {}
    virtual void didEnterBackground() {}
    virtual void willEnterForeground() {}
    virtual void didReceiveMemoryWarning() {}
    virtual void willTerminate() {}
    // Empty texts stand for absent values.
    virtual bool openURL(const std::string& url, const std::string& sourceApplication,
                         const std::string& annotation)
    {
        (void)url, (void)sourceApplication, (void)annotation;
        return false;
    }
    // Notifications that reach the running application.
    virtual void didReceiveLocalNotification(const UILocalNotification&) {}
    virtual void didReceiveRemoteNotification(const NSMutableDictionary&) {}
    virtual void didRegisterForRemoteNotifications(const std::vector<uint8_t>& deviceToken)
    {
        (void)deviceToken;
    }
    // The error's localized description; empty when it has none.
    virtual void didFailToRegisterForRemoteNotifications(const std::string& errorDescription)
    {
        (void)errorDescription;
    }
};

enum class ApplicationEvent
{
    kResignActive,
    kEnterBackground,
    kEnterForeground,
    kBecomeActive,
    kMemoryWarning,
    kOpenURL,
    kTerminate,
    // The device turns to `orientation` (the interface follows when supported).
    kRotateDevice,
    // Whatever else the platform does at that moment (a touch, a sensor
    // reading): the step's `perform` runs.
    kPerform,
};

// One life-cycle event the platform sends: at a time on the run-loop clock,
// or once the scenario's frame count (Scenario::frameCount) reaches a number.
struct ScenarioStep
{
    ApplicationEvent event;
    double atTime = -1.0;
    int64_t afterFrames = -1;
    std::string url;
    std::string sourceApplication;
    std::string annotation;
    int orientation = 0;
    std::function<void()> perform;
};

struct Scenario
{
    LaunchOptions launchOptions;
    std::vector<ScenarioStep> steps;
    // The system version the device reports (e.g. "9.3").
    std::string systemVersion = "9.3";
    // The main screen in points and its scale; a width of 0 keeps the
    // screens as they are.
    double mainScreenWidth = 0.0;
    double mainScreenHeight = 0.0;
    double mainScreenScale = 1.0;
    // Runs at the start of every turn of the main loop, before its due
    // events and display links (what follows the run, such as a clock);
    // empty when none.
    std::function<void()> eachTurn;
    // The frames the steps' afterFrames count; empty: the display links' firings.
    std::function<int64_t()> frameCount;
};

// Runs the application until it terminates; returns 0.
int UIApplicationMain(UIApplicationDelegate& delegate, const Scenario& scenario);
// The delegate of the running application, null outside UIApplicationMain.
UIApplicationDelegate* GetApplicationDelegate();
// Sends willTerminate to the delegate and ends UIApplicationMain after this pass.
void TerminateApplication();
// Ends UIApplicationMain after this pass without telling the delegate.
void StopApplicationLoop();
// The system version text of the running scenario ("9.3" outside one).
const std::string& GetSystemVersion();
// Sets it outside a scenario (tests of version-dependent behaviour).
void SetSystemVersion(const std::string& version);
// Times every display link fired since the process started.
int64_t GetDisplayLinkFiringCount();
} // namespace ios
