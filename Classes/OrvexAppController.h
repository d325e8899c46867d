#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Classes/Orvex/DisplaySurface.h"
#include "Platform/iOS/QuartzCore/DisplayLink.h"
#include "Platform/iOS/UIKit/Application.h"
#include "Platform/iOS/UIKit/Screen.h"

class OrvexView;
class OrvexViewControllerBase;
class RenderPluginDelegate;
namespace ios
{
class UIViewController;
class UIView;
} // namespace ios

// The application delegate: launches the engine core in two halves (without
// graphics when launching finishes, with graphics on the first activation),
// follows the application's state, and drives every frame from the display
// link once the engine runs. It reaches the core only through its entry
// points. One instance; main thread only.
class OrvexAppController : public ios::UIApplicationDelegate
{
public:
    OrvexAppController();
    ~OrvexAppController() override;

    bool willFinishLaunching(const ios::LaunchOptions& options) override;
    bool didFinishLaunching(const ios::LaunchOptions& options) override;
    void didBecomeActive() override;
    void willResignActive() override;
    void didEnterBackground() override;
    void willEnterForeground() override;
    void didReceiveMemoryWarning() override;
    void willTerminate() override;
    bool openURL(const std::string& url, const std::string& sourceApplication,
                 const std::string& annotation) override;
    // Each posts its notification for plug-ins, then hands the item to the
    // core for the scripts.
    void didReceiveLocalNotification(const ios::UILocalNotification& notification) override;
    void didReceiveRemoteNotification(const ios::NSMutableDictionary& payload) override;
    void didRegisterForRemoteNotifications(const std::vector<uint8_t>& deviceToken) override;
    void didFailToRegisterForRemoteNotifications(const std::string& errorDescription) override;
    // Interface orientations supported by the window: all four (mask 30).
    int supportedInterfaceOrientations() const { return 30; }

    // Graphics start-up, once, from the run loop after the first activation.
    void startOrvex();
    // Hooks for subclasses and plugins.
    virtual void shouldAttachRenderDelegate() {}
    virtual void preStartOrvex() {}
    // Whether this controller implements the operation of that name. The
    // shell answers none of the overrides that earlier shells called; a
    // subclass that still carries one answers for it and is told so when the
    // application first turns to it (willFinishLaunching), the earliest point
    // at which a subclass's overrides are known.
    virtual bool respondsToSelector(const char* selector) const;

    // Replaces process exit on quit; the application then keeps running
    // without frames.
    void setQuitHandler(std::function<void()> handler) { _quitHandler = std::move(handler); }
    const std::function<void()>& quitHandler() const { return _quitHandler; }
    int64_t interfaceOrientation() const { return _curOrientation; }

    // Rendering (OrvexAppController+Rendering.cpp).
    void selectRenderingAPI();
    int renderingAPI() const;
    void createDisplayLink();
    ios::CADisplayLink* displayLink() const { return _displayLink.get(); }
    void repaintDisplayLink();
    void repaint();
    void callbackGfxInited();
    void callbackPresent(const struct OrvexFrameStats* stats);
    void callbackFramerateChange(int32_t frameRate);
    // Presents made since launch (skipped presents are not counted).
    int64_t presentCount() const { return m_PresentCount; }

    // The game view is shown and the engine fully started: one frame drawn
    // without present, then a repaint (no frame at all while paused).
    void showGameUI();
    // The frames showGameUI drew, before the display link existed (0 to 2).
    int64_t gameUIFrameCount() const { return m_GameUIFrameCount; }

    // View handling (OrvexAppController+ViewHandling.cpp): the window's view
    // hierarchy, the root view controllers and orientation changes.
    OrvexView* createOrvexView();
    OrvexViewControllerBase* createAutorotatingOrvexViewController();
    OrvexViewControllerBase* createOrvexViewControllerForOrientation(int orientation);
    OrvexViewControllerBase* createRootViewControllerForOrientation(int orientation);
    OrvexViewControllerBase* createRootViewController();
    void willStartWithViewController(OrvexViewControllerBase* controller);
    void willTransitionToViewController(ios::UIViewController* to, ios::UIViewController* from);
    void transitionToViewController(OrvexViewControllerBase* controller);
    void interfaceWillChangeOrientationTo(int orientation);
    void interfaceDidChangeOrientationFrom(int orientation);
    void updateAppOrientation(int orientation);
    // On system version 8.0 or later a snapshot of the root view, taken once
    // pending screen updates are drawn; else (or without a root view) null.
    std::unique_ptr<ios::UIView> createSnapshotView();
    // The window, game view and main display at launch, then the root controller.
    void createViewHierarchy();
    void createUI();
    void orientInterface(int orientation);
    void orientOrvex(int orientation) { orientInterface(orientation); }
    // At the start of every repaint: a script's orientation request or a
    // switch to or from automatic rotation.
    void checkOrientationRequest();
    ios::ScreenWindow* window() const { return _window.get(); }
    OrvexView* orvexView() const { return _orvexView; }
    ios::UIView* rootView() const { return _rootView; }
    OrvexViewControllerBase* rootViewController() const { return _rootController; }
    OrvexViewControllerBase* viewControllerForOrientation(int slot) const;

    // The optional rendering plug-in's delegate (a subclass or plug-in sets
    // it, in shouldAttachRenderDelegate at the latest); held strongly.
    RenderPluginDelegate* renderDelegate() const { return _renderDelegate.get(); }
    void setRenderDelegate(std::shared_ptr<RenderPluginDelegate> delegate)
    {
        _renderDelegate = std::move(delegate);
    }
    // The render delegate's hooks around the main display's surface and at
    // present, passed on when it answers them; the request may be changed.
    virtual void onBeforeMainDisplaySurfaceRecreate(RenderingSurfaceParams* params);
    virtual void onAfterMainDisplaySurfaceRecreate();
    virtual void onFrameResolved();

protected:
    // The engine's graphics start; the headless player starts it without a device.
    virtual void initGraphics();

private:
    std::unique_ptr<ios::CADisplayLink> _displayLink;
    int64_t _curOrientation;
    std::unique_ptr<ios::ScreenWindow> _window;
    OrvexView* _orvexView = nullptr;
    ios::UIView* _rootView = nullptr;
    OrvexViewControllerBase* _rootController = nullptr;
    // Covers the root view while the application is inactive; else null.
    std::unique_ptr<ios::UIView> _snapshotView;
    // Slot 0 the autorotating controller, 1 to 4 the fixed ones.
    std::unique_ptr<OrvexViewControllerBase> _viewControllerForOrientation[5];
    std::function<void()> _quitHandler;
    int64_t m_PresentCount;
    int64_t m_GameUIFrameCount = 0;
    std::shared_ptr<RenderPluginDelegate> _renderDelegate;
};

// Process-wide state of the shell, read and written on the main thread.
struct OrvexShellState
{
    bool osVersion7, osVersion8, osVersion81, osVersion82, osVersion9, osVersion91;
    bool gfxInited;
    bool appReady;
    bool skipPresent;
    bool didResignActive;
    bool startScheduled;
};
OrvexShellState& GetOrvexShellState();

// The application delegate of the running application (null outside it).
OrvexAppController* GetAppController();
// The application delegate's root view controller, for plug-ins (null
// outside the application or before the controller exists).
OrvexViewControllerBase* GetRootViewController();

// Shell set-up, called first by main: the uncaught-exception handler, the
// OS-version flags, one newline on standard output, and the console routed to
// the system log as well when standard output is no file.
void InitPlatformShell();
// Makes HandleUncaughtException the process's handler of an exception nobody
// catches, remembering the handler installed before (installing twice keeps
// the first one remembered).
void InstallUncaughtExceptionHandler();
// Writes "Uncaught exception: <type>: <reason>" and the call stack to the
// system log, then runs the handler installed before; the process ends (it
// aborts should that handler return).
[[noreturn]] void HandleUncaughtException();
// The feature switches, set before the application starts: the motion
// sensors may start the gyroscope; stylus readings stay off.
void SetFeatureSwitches();
bool IsGyroscopeEnabled();
// The runtime's once-only start and the core's command-line options.
void ProcessStart(int argc, const char** argv);

// Called by the core after a frame in which a quit was requested.
void QuitApplication();
// Posts a notification of that name whose object is the application delegate
// and whose user-info slot carries the given object and texts.
void PostAppNotification(const char* name, const void* userObject,
                         const std::map<std::string, std::string>& userInfo = {});
// One engine frame (also drawn by the view code after a surface rebuild).
void RepaintFrame();
// The frames RepaintFrame has drawn since the process started.
int64_t GetRenderedFrameCount();
// The OpenGL ES device's display hooks: start rendering on the main
// display's context, present through the display manager.
void InstallDisplayHooksGLES();

// Folders, cached for the process's life; null when the platform has none.
const char* GetAppBundlePath();
const char* GetDocumentsPath();
const char* GetLibraryPath();
const char* GetCachesPath();
// The system font families the font system falls back on, null-terminated.
const char* const* GetFallbackFontNames();
// 1 video, 2 audio -> 0 not determined, 1 authorized, 2 denied; any other kind 2.
int GetCaptureAuthorizationStatus(int kind);

// Compares two version texts numerically, part by part ("8.10" > "8.2").
int CompareVersionTexts(const char* a, const char* b);

// The display link's frame interval when it is created (the display-link
// rate, 0 or less counting as 30 and above 60 as 60) and after a change of
// the target frame rate (1 below a rate of 1).
int DisplayLinkIntervalForStart(int rate);
int DisplayLinkIntervalForChange(int rate);
// The first API of the list that can be created on a system of that version.
int SelectRenderingApiFrom(const int* apis, int count, const char* systemVersion);
