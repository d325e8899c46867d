/*
 * Turns the application delegate's calls into calls to the engine core and keeps the shell's
 * process-wide state. Finishing the launch sets up the runtime and builds the views; the first
 * activation puts startOrvex on a main-loop timer, which starts graphics and the first scene,
 * shows the game view and then creates the display link. The constructor publishes the controller
 * in s_Controller, where the plain functions registered as core callbacks find it. The appReady
 * flag divides the life cycle: until it is set an activation schedules the start, afterwards
 * activating and resigning resume, pause and change focus.
 */
#include "Classes/OrvexAppController.h"

#include "Classes/OrvexSensors.h"
#include "Classes/OrvexView.h"
#include "Classes/WebViewController.h"
#include "Classes/Orvex/DisplayManager.h"
#include "Classes/Orvex/OrvexDisplaySurfaceMTL.h"
#include "Classes/UI/Keyboard.h"
#include "Classes/Orvex/FullScreenVideoPlayer.h"
#include "Classes/UI/SplashScreen.h"
#include "Platform/iOS/AVFoundation/Capture.h"
#include "Classes/UI/OrvexViewController.h"

#include "Platform/iOS/Foundation/Bundle.h"
#include "Platform/iOS/Foundation/RunLoopClock.h"
#include "Platform/iOS/Foundation/SystemLog.h"
#include "Platform/iOS/UIKit/RenderingAPI.h"
#include "Platform/iOS/UIKit/Device.h"
#include "Runtime/Foundation/CommandLine/CommandLine.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Memory/LowLevelAllocator.h"
#include "Runtime/Foundation/Platform/PlatformFolders.h"
#include "Runtime/Gfx/GfxDevice/GfxDevice.h"
#include "Runtime/Gfx/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Player/PlayerStartup.h"
#include "Runtime/iOS/Device/AppDelegateListener.h"
#include "Runtime/iOS/Input/TouchInput.h"
#include "Runtime/iOS/Notifications/ReceivedNotifications.h"
#include "Runtime/iOS/Shell/CoreEntries.h"
#include "Runtime/iOS/Shell/RenderingEntries.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cxxabi.h>
#include <exception>
#include <execinfo.h>
#include <map>
#include <string>
#include <typeinfo>
#include <unistd.h>

namespace
{
// Value-initialised, so every flag is false until code sets it.
OrvexShellState s_State = {};
// Set by the constructor and cleared by the destructor; code that can run outside that span has to
// test it for null.
OrvexAppController* s_Controller = nullptr;
bool s_GyroscopeEnabled = false;

int ForwardLogToSystemLog(int, const char* format, va_list args)
{
    ios::SystemLogV(format, args);
    // The console printer still writes the message to standard output.
    return 1;
}

// The callback slot takes a plain function without an object, so the controller is looked up at
// each call. The null test covers a present that comes after the controller is gone.
void NotifyPresent(const OrvexFrameStats* stats)
{
    if (s_Controller != nullptr)
        s_Controller->callbackPresent(stats);
}

void NotifyGfxInited()
{
    if (s_Controller != nullptr)
        s_Controller->callbackGfxInited();
}

// Null when InstallUncaughtExceptionHandler found no handler to remember; HandleUncaughtException
// then goes straight to abort.
std::terminate_handler s_PreviousUncaughtExceptionHandler = nullptr;

// The handler may run when memory is short: its texts live in fixed buffers.
// The type's readable name when the runtime can give one, else its own.
void CopyExceptionTypeName(const std::type_info& type, char* name, size_t capacity)
{
    int status = 0;
    // The runtime allocates the returned text with malloc and gives null on failure. The single
    // free below serves both cases, since freeing null does nothing.
    char* readable = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::snprintf(name, capacity, "%s", status == 0 && readable != nullptr ? readable : type.name());
    std::free(readable);
}

// One line per frame of the calling thread's stack.
void CopyCallStackSymbols(char* text, size_t capacity)
{
    // At most the 64 innermost frames are written; the outer frames of a deeper stack are left
    // out.
    void* frames[64];
    const int count = backtrace(frames, 64);
    char** symbols = backtrace_symbols(frames, count);
    text[0] = '\0';
    if (symbols == nullptr)
        return;
    size_t used = 0;
    // snprintf returns the length it wanted to write, so a cut-off line can push used past
    // capacity. The loop condition then ends the loop before capacity - used could wrap around to
    // a huge size.
    for (int i = 0; i < count && used + 1 < capacity; ++i)
    {
        const int written = std::snprintf(text + used, capacity - used, "%s\n", symbols[i]);
        if (written < 0)
            break;
        used += static_cast<size_t>(written);
    }
    // backtrace_symbols returns one block holding both the pointers and their texts, so the
    // entries must not be freed singly.
    std::free(symbols);
}

// Fills the caller's static pointer on the first call that finds a folder. The text is copied
// because the string passed in may be a temporary, and the copy is kept for good, so callers may
// hold the pointer. An empty folder leaves the cache null, and the next call tries again.
const char* CacheFolder(const char*& cached, const EngineString& folder)
{
    if (cached == nullptr && !folder.empty())
        cached = strdup(folder.c_str());
    return cached;
}
} // namespace

// Flushed at once, so that the line keeps its place among the engine's console lines.
static void PrintLifeCycleLine(const char* line)
{
    std::puts(line);
    std::fflush(stdout);
}

OrvexShellState& GetOrvexShellState()
{
    return s_State;
}

OrvexAppController* GetAppController()
{
    return s_Controller;
}

OrvexViewControllerBase* GetRootViewController()
{
    return s_Controller != nullptr ? s_Controller->rootViewController() : nullptr;
}

// Returns -1, 0 or 1, decided by the first part that differs. For "8.10" and "8.2" the parts 8 and
// 8 match, the dots are skipped, and 10 against 2 gives 1, where a plain text comparison would put
// "8.10" first.
int CompareVersionTexts(const char* a, const char* b)
{
    // Missing parts count as 0 ("9" equals "9.0"); text that is no number ends the comparison.
    while (*a != '\0' || *b != '\0')
    {
        char* endA = nullptr;
        char* endB = nullptr;
        const long partA = std::strtol(a, &endA, 10);
        const long partB = std::strtol(b, &endB, 10);
        if (partA != partB)
            return partA < partB ? -1 : 1;
        // Neither text gave a number, so another round would read the same characters again and
        // never end.
        if (endA == a && endB == b)
            break;
        a = *endA == '.' ? endA + 1 : endA;
        b = *endB == '.' ? endB + 1 : endB;
        // An end pointer equal to the new position means that no dot was skipped. If text is left
        // there, as in "9b1" after the 9, the parts compared so far decide, so "9b1" and "9" count
        // as equal.
        if ((endA == a && *a != '\0') || (endB == b && *b != '\0'))
            break;
    }
    return 0;
}

void InstallUncaughtExceptionHandler()
{
    const std::terminate_handler previous = std::set_terminate(&HandleUncaughtException);
    // Remembering this very handler would make HandleUncaughtException call itself without end
    // after a second installation.
    if (previous != &HandleUncaughtException)
        s_PreviousUncaughtExceptionHandler = previous;
}

void HandleUncaughtException()
{
    static char s_Name[256];
    static char s_Reason[1024];
    static char s_CallStack[16384];
    // This name stays when terminate was called with no exception in flight, because the block
    // below is then skipped.
    std::snprintf(s_Name, sizeof(s_Name), "%s", "unknown");
    s_Reason[0] = '\0';
    if (const std::exception_ptr exception = std::current_exception())
    {
        // Rethrown here only to be read: every kind is caught again.
        try
        {
            std::rethrow_exception(exception);
        }
        catch (const std::exception& caught)
        {
            // typeid on a reference to a polymorphic class gives the dynamic type, so the log
            // names the class actually thrown and not std::exception.
            CopyExceptionTypeName(typeid(caught), s_Name, sizeof(s_Name));
            std::snprintf(s_Reason, sizeof(s_Reason), "%s", caught.what());
        }
        catch (...)
        {
            // Reached for thrown values outside the std::exception family, such as an int. They
            // have no text to ask for, so the reason stays empty.
            if (const std::type_info* type = abi::__cxa_current_exception_type())
                CopyExceptionTypeName(*type, s_Name, sizeof(s_Name));
        }
    }
    CopyCallStackSymbols(s_CallStack, sizeof(s_CallStack));
    ios::SystemLog("Uncaught exception: %s: %s\n%s", s_Name, s_Reason, s_CallStack);
    // Runs after the log line is written, because a terminate handler normally ends the process
    // and nothing after it would run.
    if (s_PreviousUncaughtExceptionHandler != nullptr)
        s_PreviousUncaughtExceptionHandler();
    std::abort();
}

void InitPlatformShell()
{
    InstallUncaughtExceptionHandler();
    const char* version = ios::GetSystemVersion().c_str();
    // The flags are cumulative: on version 9.0 the first five are true and only osVersion91 is
    // false. Code testing for an exact release has to combine two of them.
    s_State.osVersion7 = CompareVersionTexts(version, "7.0") >= 0;
    s_State.osVersion8 = CompareVersionTexts(version, "8.0") >= 0;
    s_State.osVersion81 = CompareVersionTexts(version, "8.1") >= 0;
    s_State.osVersion82 = CompareVersionTexts(version, "8.2") >= 0;
    s_State.osVersion9 = CompareVersionTexts(version, "9.0") >= 0;
    s_State.osVersion91 = CompareVersionTexts(version, "9.1") >= 0;
    std::fputs("\n", stdout);
    std::fflush(stdout);
    // Standard output that is no file (a terminal, a pipe) is not kept: the
    // console goes to the system log as well.
    if (lseek(STDOUT_FILENO, 0, SEEK_CUR) < 0)
        SetConsoleCallback(&ForwardLogToSystemLog);
}

void SetFeatureSwitches()
{
    s_GyroscopeEnabled = true;
    SetStylusTouchSupport(false);
}

bool IsGyroscopeEnabled()
{
    return s_GyroscopeEnabled;
}

void ProcessStart(int argc, const char** argv)
{
    RuntimeInitialize(argc, argv);
    SetupArgv(argc, argv);
}

// The user object travels as a bare pointer. The delegate methods below pass the address of their
// own argument, so a listener that needs the item later must copy it.
void PostAppNotification(const char* name, const void* userObject,
                         const std::map<std::string, std::string>& userInfo)
{
    ios::Notification notification{name, s_Controller, userInfo};
    notification.userObject = userObject;
    ios::PostNotification(notification);
}

void QuitApplication()
{
    // Set before the handler runs, so the shell already counts as inactive when the process goes
    // on under a quit handler.
    s_State.didResignActive = true;
    if (s_Controller != nullptr && s_Controller->quitHandler())
    {
        s_Controller->quitHandler()();
        return;
    }
    std::fflush(nullptr);
    std::exit(0);
}

// The controller is published before the callbacks are registered, so a callback arriving at once
// already finds it.
OrvexAppController::OrvexAppController() : _curOrientation(0), m_PresentCount(0)
{
    s_Controller = this;
    GetShellCallbacks().gfxInited = &NotifyGfxInited;
    GetShellCallbacks().quitApplication = &QuitApplication;
    SetPresentCallback(&NotifyPresent);
    RegisterSensorServices();
}

OrvexAppController::~OrvexAppController()
{
    // The main display's surface points at this controller's view and window.
    HideLoadingIndicator();
    RemoveLaunchScreen();
    DisplayManager::Destroy();
    // Another controller may have registered itself since; its pointer must not be wiped by the
    // older one's end.
    if (s_Controller == this)
        s_Controller = nullptr;
}

bool OrvexAppController::respondsToSelector(const char*) const
{
    return false;
}

bool OrvexAppController::willFinishLaunching(const ios::LaunchOptions&)
{
    struct DeprecatedOverride
    {
        const char* selector;
        const char* message;
    };
    static const DeprecatedOverride kDeprecatedOverrides[] = {
        {"createOrvexViewImpl",
         "createOrvexViewImpl is deprecated and will not be called. Override createOrvexView"},
        {"createViewHierarchyImpl",
         "createViewHierarchyImpl is deprecated and will not be called. Override willStartWithViewController"},
    };
    // This class answers false to every name, so the loop reports nothing unless a subclass claims
    // one of them. A claimed name is only logged, and launching goes on.
    for (const DeprecatedOverride& deprecated : kDeprecatedOverrides)
        if (respondsToSelector(deprecated.selector))
            ReportLogMessage(deprecated.message, 0, __FILE__, __LINE__, kLogModeAssert, 0);
    return true;
}

bool OrvexAppController::didFinishLaunching(const ios::LaunchOptions& options)
{
    PrintLifeCycleLine("-> applicationDidFinishLaunching()");
    // A notification that launched the application is queued for the
    // scripts; plug-ins are not told of it.
    if (options.localNotification.has_value())
        QueueReceivedLocalNotification(*options.localNotification);
    if (options.remoteNotification != nullptr)
        QueueReceivedRemoteNotification(*options.remoteNotification);
    // Started only when not already running, so a relaunch within the process does not begin the
    // notifications a second time.
    if (!ios::IsGeneratingDeviceOrientationNotifications())
        ios::BeginGeneratingDeviceOrientationNotifications();
    // A missing path becomes an empty text, so the calls below receive a valid string in either
    // case.
    const char* bundle = GetAppBundlePath() != nullptr ? GetAppBundlePath() : "";
    ios::SetMainBundlePath(bundle);
    // Plug-ins find the shell's own controllers by name.
    RegisterWebViewControllerClass();
    // Brings up the runtime and the engine without graphics; initGraphics does the other half
    // after the first activation.
    EntryInitRuntimeAndEngine(bundle);
    // The keyboard outlives relaunches within one process: made once.
    if (KeyboardDelegate::InstanceIfExists() == nullptr)
        KeyboardDelegate::Initialize();
    InstallKeyboardController(true);
    SetStopMoviePlaybackHandler(&FinishFullScreenMovie);
    // The API is chosen first, then the view class is set up for it, and only then is the
    // hierarchy with its view built. Changing this order would create the view before its class
    // knows the API.
    selectRenderingAPI();
    OrvexRenderingView::InitializeForAPI(ios::OrvexSelectedRenderingAPI());
    createViewHierarchy();
    preStartOrvex();
    return true;
}

void OrvexAppController::didBecomeActive()
{
    PrintLifeCycleLine("-> applicationDidBecomeActive()");
    // Destroying the snapshot takes it out of the root view.
    _snapshotView.reset();
    if (s_State.appReady)
    {
        // An engine that was not paused on resigning, because its background behavior was neither
        // 0 nor 1, skips the resume calls and only regains focus.
        if (EntryIsPaused())
        {
            EntrySetPaused(0);
            EntryDidBecomeActive();
        }
        EntrySetFocus(1);
    }
    else if (!s_State.startScheduled)
    {
        // Marked before the timer fires, so a second activation in between does not schedule
        // another start.
        s_State.startScheduled = true;
        // The zero delay lets this callback return to the run loop before the long start-up work
        // begins. The timer captures this, so the controller has to outlive it.
        ios::ScheduleMainTimer(0.0, [this] { startOrvex(); });
    }
    s_State.didResignActive = false;
}

void OrvexAppController::willResignActive()
{
    PrintLifeCycleLine("-> applicationWillResignActive()");
    // Before the engine is ready there is nothing to pause, and only the flag at the end changes.
    if (s_State.appReady)
    {
        EntryStopMovies();
        EntrySetFocus(0);
        // The cast turns a negative behavior into a very large number, so the one comparison below
        // lets through exactly 0 and 1; -1 becomes 4294967295 and is left unpaused.
        const unsigned behavior = static_cast<unsigned>(GetAppInBackgroundBehavior());
        if (behavior <= 1)
        {
            EntryWillResignActive(static_cast<int>(behavior));
            // The pause message is delivered inside this frame.
            repaint();
            // Pausing waits until the repaint has delivered the message. The snapshot follows, so
            // that it can show that last frame.
            EntrySetPaused(1);
            _snapshotView = createSnapshotView();
            if (_snapshotView != nullptr)
                _rootView->AddSubview(_snapshotView.get());
        }
    }
    s_State.didResignActive = true;
}

// Only a trace: the system makes the application resign first, and willResignActive has done the
// pausing by then.
void OrvexAppController::didEnterBackground()
{
    PrintLifeCycleLine("-> applicationDidEnterBackground()");
}

// Only a trace: resuming waits for didBecomeActive, which follows.
void OrvexAppController::willEnterForeground()
{
    PrintLifeCycleLine("-> applicationWillEnterForeground()");
}

void OrvexAppController::didReceiveMemoryWarning()
{
    PrintLifeCycleLine("WARNING -> applicationDidReceiveMemoryWarning()");
    // Large freed regions kept for reuse go back to the system first.
    LowLevelAllocator::ReleaseRetainedRegions();
}

void OrvexAppController::willTerminate()
{
    PrintLifeCycleLine("-> applicationWillTerminate()");
    // The displays' buffers go while the graphics device is still there. A
    // render thread first hands the device back to this thread for good: the
    // shutdown destroys it here, after the displays' contexts.
    if (IsGfxDevice() && !IsRealGfxDeviceThreadOwner())
        GetGfxDevice().AcquireThreadOwnership();
    DisplayManager::Destroy();
    EntryShutdown();
    StopMotionSensors();
}

bool OrvexAppController::openURL(const std::string& url, const std::string& sourceApplication,
                                 const std::string& annotation)
{
    // Empty parts get no key at all, so a listener tells a missing value by the missing key and
    // not by an empty text.
    std::map<std::string, std::string> info;
    if (!url.empty())
        info["url"] = url;
    if (!sourceApplication.empty())
        info["sourceApplication"] = sourceApplication;
    if (!annotation.empty())
        info["annotation"] = annotation;
    PostAppNotification(kOrvexOnOpenURL, nullptr, info);
    return true;
}

void OrvexAppController::didReceiveLocalNotification(const ios::UILocalNotification& notification)
{
    PostAppNotification(kOrvexDidReceiveLocalNotification, &notification);
    QueueReceivedLocalNotification(notification);
}

void OrvexAppController::didReceiveRemoteNotification(const ios::NSMutableDictionary& payload)
{
    PostAppNotification(kOrvexDidReceiveRemoteNotification, &payload);
    QueueReceivedRemoteNotification(payload);
}

void OrvexAppController::didRegisterForRemoteNotifications(const std::vector<uint8_t>& deviceToken)
{
    PostAppNotification(kOrvexDidRegisterForRemoteNotificationsWithDeviceToken, &deviceToken);
    StoreDeviceToken(deviceToken);
}

void OrvexAppController::didFailToRegisterForRemoteNotifications(const std::string& errorDescription)
{
    PostAppNotification(kOrvexDidFailToRegisterForRemoteNotificationsWithError, &errorDescription);
    StoreRegistrationError(errorDescription.c_str());
}

// Both sets of hooks are installed whichever API was selected, and before the device starts, so
// that it finds them in place.
void OrvexAppController::initGraphics()
{
    InstallDisplayHooksGLES();
    InstallMetalLayerHooks();
    EntryInitGraphics();
}

// Runs from the timer set in didBecomeActive. The order matters: the scene needs graphics,
// showGameUI draws its frames directly, and the display link comes after it so that no link-driven
// frame mixes with those.
void OrvexAppController::startOrvex()
{
    if (s_State.appReady)
    {
        ErrorString("[OrvexAppController startOrvex:] called after Orvex has been initialized");
        return;
    }
    initGraphics();
    EntryStartFirstScene();
    showGameUI();
    createDisplayLink();
    EntrySetFocus(1);
}

void OrvexAppController::showGameUI()
{
    // Also called while launching, so createViewHierarchy must cope with a hierarchy that already
    // exists.
    createViewHierarchy();
    HideLoadingIndicator();
    RemoveLaunchScreen();
    _orvexView->recreateGLESSurface();
    _window->AddSubview(_rootView);
    _window->SetRootViewController(_rootController);
    _window->BringSubviewToFront(_rootView);
    // Taken before either frame below, so that the difference at the end counts only frames drawn
    // here.
    const int64_t framesBefore = GetRenderedFrameCount();
    // From here on activation and resignation treat the engine as running, and a second startOrvex
    // is refused.
    s_State.appReady = true;
    // The first frame is drawn but not shown; the repaint's is the first on screen.
    s_State.skipPresent = true;
    if (!EntryIsPaused())
        RepaintFrame();
    s_State.skipPresent = false;
    repaint();
    m_GameUIFrameCount = GetRenderedFrameCount() - framesBefore;
    ios::SetViewAnimationsEnabled(true);
}

const char* GetAppBundlePath()
{
    static const char* s_Path = nullptr;
    return CacheFolder(s_Path, GetBundlePath());
}

const char* GetDocumentsPath()
{
    static const char* s_Path = nullptr;
    return CacheFolder(s_Path, GetDocumentsFolderPath());
}

const char* GetLibraryPath()
{
    static const char* s_Path = nullptr;
    // Without a documents folder the empty text is passed on, so the result is null and not a path
    // made of the relative part alone.
    const EngineString documents = GetDocumentsFolderPath();
    // The library folder sits beside the documents folder.
    return CacheFolder(s_Path,
                       documents.empty() ? documents : AppendPathName(documents.c_str(), "../Library"));
}

const char* GetCachesPath()
{
    static const char* s_Path = nullptr;
    return CacheFolder(s_Path, GetUserCachesFolder());
}

// A reader finds the end only by the closing null, so new names go before it.
const char* const* GetFallbackFontNames()
{
    static const char* const kFonts[] = {"Hiragino Kaku Gothic ProN",
                                         "Heiti TC",
                                         "Heiti SC",
                                         "AppleSDGothic Neo",
                                         "Apple SD Gothic Neo",
                                         ".Sukhumvit Set UI",
                                         "AppleGothic",
                                         "Noto Sans Yi",
                                         "Helvetica",
                                         "Helvetica Neue",
                                         "Arial Hebrew",
                                         "Kohinoor Devanagari",
                                         "Kohinoor Bangla",
                                         "Kohinoor Telugu",
                                         ".LastResort",
                                         nullptr};
    return kFonts;
}

int GetCaptureAuthorizationStatus(int kind)
{
    // Kinds other than video (1) and audio (2) are denied.
    return ios::GetCaptureAuthorization(kind);
}
