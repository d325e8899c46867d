/*
 * Carries the application shell's launch, frame, pause and shutdown calls into the engine core,
 * and holds the small state both sides share: the shell's callbacks, the pending platform events,
 * the log callback and the mounted asset catalog. Launch installs the player service hooks before
 * the engine starts, and one of them is the delivery of platform events. Shell reports such as
 * resign-active or a banner click only set a flag; DeliverQueuedPlatformEvents later turns the
 * flags into script calls or pause messages. A quit request seen after a frame leads through
 * EntryShutdown to the shell's quit callback.
 */
#include "Runtime/iOS/Shell/CoreEntries.h"

#include "Platform/iOS/UIKit/RenderingAPI.h"
#include "Runtime/Files/FileSystem/FileSystem.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Math/ColorSpace.h"
#include "Runtime/Foundation/Paths/PathNameUtility.h"
#include "Runtime/Gfx/GfxDevice/GfxDevice.h"
#include "Runtime/Gfx/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Mono/Scripting/CommonScriptingClasses.h"
#include "Runtime/Mono/Scripting/ScriptingInvocation.h"
#include "Runtime/Mono/Scripting/ScriptingRuntime.h"
#include "Runtime/Objects/BaseClasses/GameObjectUtility.h"
#include "Runtime/Objects/BaseClasses/MessageHandler.h"
#include "Runtime/Objects/BaseClasses/MessageIdentifier.h"
#include "Runtime/Player/Loop/PlayerLoop.h"
#include "Runtime/Player/Loop/PlayerLoopHooks.h"
#include "Runtime/Player/PlayerStartup.h"
#include "Runtime/Player/Splash/SplashScreen.h"
#include "Runtime/Player/Settings/InputManager.h"
#include "Runtime/Player/Settings/PlayerSettings.h"
#include "Runtime/Player/Settings/QualitySettings.h"
#include "Runtime/Player/Settings/ScreenManager.h"
#include "Runtime/iOS/Files/AssetCatalogFileSystemHandler.h"
#include "Runtime/iOS/Keyboard/KeyboardEntries.h"
#include "Runtime/iOS/Stats/HardwareStats.h"
#include "Runtime/iOS/Input/SensorServices.h"
#include "Runtime/iOS/Input/TouchInput.h"
#include "Runtime/iOS/Messages/SendMessageQueue.h"
#include "Platform/iOS/Foundation/DataAsset.h"

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace
{
ShellCallbacks s_ShellCallbacks = {nullptr, nullptr};
PlatformEventFlags s_PlatformEvents = {};
EntryLogCallback s_LogCallback = nullptr;
bool s_ShutDown = false;
AssetCatalogFileSystemHandler* s_AssetCatalog = nullptr;

// A start-up stage failed: its line, then out at once. The engine is half
// started, so nothing is cleaned up and no exit handlers run.
[[noreturn]] void FailStartup(const char* reason)
{
    PrintConsole("   %s\n", reason);
    // _exit does not flush the C streams, so buffered output, the reason above included, could be
    // lost without this.
    std::fflush(nullptr);
    _exit(1);
}

int ForwardToLogCallback(int level, const char* format, va_list args)
{
    return s_LogCallback != nullptr ? s_LogCallback(level, format, args) : 1;
}

void InvokeStatic(ScriptingMethodPtr method)
{
    if (method == nullptr)
        return;
    ScriptingInvocation invocation(method);
    ScriptingExceptionPtr exception = nullptr;
    // A throwing script is logged by the invocation; the other events still go out.
    invocation.Invoke(&exception);
}

void BroadcastPause(bool paused)
{
    MessageData data;
    data.kind = kMessageParameterBool;
    data.value = paused ? 1 : 0;
    BroadcastMessageToActiveGameObjects(kOnApplicationPause, data);
}

const PlayerSettings* Settings()
{
    return GetPlayerSettingsPtr();
}
} // namespace

ShellCallbacks& GetShellCallbacks()
{
    return s_ShellCallbacks;
}

PlatformEventFlags& GetPlatformEventFlags()
{
    return s_PlatformEvents;
}

void SetPlatformEventPending(PlatformEvent event)
{
    // One flag per event, not a count: two banner clicks reported before the next delivery reach
    // the scripts as one.
    s_PlatformEvents.pending[event] = 1;
}

void EntryInitRuntimeAndEngine(const char* bundlePath)
{
    const EngineString dataPath = AppendPathName(bundlePath, "Data");
    const EngineString managedPath = AppendPathName(dataPath.c_str(), "Managed");
    const char* runtimeArguments[] = {""};
    if (!InitializeScriptingRuntime(managedPath.c_str(), managedPath.c_str(), 1, runtimeArguments))
        FailStartup("ZEMBLA intialization failed");

    // The asset catalog of the bundle, searched before the other file systems.
    if (ios::GetDataAssetFolder().empty())
        ios::SetDataAssetFolder(AppendPathName(bundlePath, "DataAssets").c_str());
    // The null test keeps a repeated launch from mounting a second handler; EntryShutdown resets
    // the pointer, so a launch after it mounts again.
    if (GetFileSystem() != nullptr && s_AssetCatalog == nullptr)
    {
        s_AssetCatalog = new AssetCatalogFileSystemHandler("res:");
        GetFileSystem()->Mount(s_AssetCatalog);
    }

    // The hooks are filled before PlayerInitEngineNoGraphics below, so they are in place from the
    // engine's first stage on.
    GetPlayerServiceHooks().dispatchPlatformEvents = &DeliverQueuedPlatformEvents;
    // The plug-in message queue exists before any plug-in can send to it.
    GetSendMessageQueue();
    GetPlayerServiceHooks().runPluginMessages = &DispatchQueuedMessages;
    GetPlayerServiceHooks().reportHardwareStats = &ReportHardwareStats;
    GetPlayerServiceHooks().cancelHardwareStats = &ReleaseHardwareStatsRequest;
    GetPlayerServiceHooks().drawSplashScreen = &DrawSplashScreen;
    GetPlayerServiceHooks().initScreenManager = &InitScreenManager;
    // Cleared before the engine starts, so a shutdown from here on runs the full clean-up.
    s_ShutDown = false;
    if (!PlayerInitEngineNoGraphics(dataPath.c_str(), bundlePath))
        FailStartup("engine intialization failed");

    ScreenManager* screen = GetScreenManagerPtr();
    const PlayerSettings* settings = Settings();
    if (screen == nullptr || settings == nullptr)
        return;
    screen->SetupOrientationFromPlayerSettings();
    // The setting's 4 is automatic rotation; 0 to 3 are the fixed orientations.
    if (settings->defaultScreenOrientation == 4)
        screen->RequestOrientation(kAutoRotation);
    else
        screen->RequestDefaultOrientation(settings->defaultScreenOrientation);
}

void EntryInitGraphics()
{
    // The order matters: the shell hears of the device once it exists and can set up its rendering
    // before the engine's graphics stage runs. Sensors and input come last, when both stages have
    // succeeded.
    if (InitializeGfxDevice(0) == nullptr)
        FailStartup("gfx device intialization failed");
    if (s_ShellCallbacks.gfxInited != nullptr)
        s_ShellCallbacks.gfxInited();
    if (!PlayerInitEngineGraphics())
        FailStartup("gfx intialization failed");
    GetSensorServices().startMotionSensors();
    ResetInput();
}

void EntryStartFirstScene()
{
    PlayerStartFirstScene();
    if (IsGfxDevice())
        GetGfxDevice().BeginFrameStats();
}

void EntryShutdown()
{
    // The catalog goes before the s_ShutDown test, so one that is still mounted is released either
    // way. It is unmounted before the delete, because the file system would otherwise keep a
    // handler that no longer exists.
    if (s_AssetCatalog != nullptr)
    {
        if (GetFileSystem() != nullptr)
            GetFileSystem()->Unmount(s_AssetCatalog);
        delete s_AssetCatalog;
        s_AssetCatalog = nullptr;
    }
    if (s_ShutDown)
        return;
    // Set before the clean-up calls, so a nested EntryShutdown made from inside them returns at
    // the test above instead of cleaning up twice.
    s_ShutDown = true;
    ShutdownInput();
    PlayerCleanup(true);
    RuntimeCleanup();
}

void EntryUpdateInput()
{
    // Sensors and touches are sampled only while the player runs.
    if (GetPlayerPause() != 0)
        return;
    GetSensorServices().sampleMotionSensors();
    PublishTouches();
}

void TerminateImmediately()
{
    std::fflush(nullptr);
    std::_Exit(1);
}

void RunFrameAndHandleQuit()
{
    PlayerLoop();
    const InputManager* input = GetInputManagerPtr();
    if (input == nullptr || !input->ShouldQuit())
        return;
    // The core is shut down first, then the shell's callback is left to end the process. With no
    // callback std::exit does it, and unlike _Exit it runs exit handlers and static destructors.
    EntryShutdown();
    if (s_ShellCallbacks.quitApplication != nullptr)
        s_ShellCallbacks.quitApplication();
    else
    {
        std::fflush(nullptr);
        std::exit(0);
    }
}

void EntryRunFrame()
{
    RunFrameAndHandleQuit();
}

void EntryBeforeRepaint()
{
    ShowPendingKeyboard();
}

void EntrySetPaused(int paused)
{
    // A non-zero argument becomes pause value 2, the value EntryIsPaused compares with; zero
    // resumes the player. The defaults are synchronized on resume as well as on pause.
    SetPlayerPause(paused != 0 ? 2 : 0, true);
    if (GetPlayerServiceHooks().synchronizeUserDefaults != nullptr)
        GetPlayerServiceHooks().synchronizeUserDefaults();
}

bool EntryIsPaused()
{
    return GetPlayerPause() == 2;
}

void EntrySetFocus(int focused)
{
    NotifyApplicationFocus(focused != 0);
}

int EntryWillResignActive(int backgroundBehavior)
{
    // Scripts do not hear of the pause here; the flag waits for the next
    // DeliverQueuedPlatformEvents. The player's own pause value is set through EntrySetPaused.
    SetPlatformEventPending(kPlatformEventApplicationPause);
    return backgroundBehavior;
}

void EntryDidBecomeActive()
{
    SetPlatformEventPending(kPlatformEventApplicationResume);
}

namespace
{
void (*s_StopMoviePlaybackHandler)() = nullptr;
} // namespace

void SetStopMoviePlaybackHandler(void (*handler)())
{
    s_StopMoviePlaybackHandler = handler;
}

void EntryStopMoviePlayback()
{
    if (s_StopMoviePlaybackHandler != nullptr)
        s_StopMoviePlaybackHandler();
}

void EntryStopMovies()
{
    EntryStopMoviePlayback();
}

void EntrySetLogCallback(EntryLogCallback callback)
{
    // The pointer is stored before the console hook goes in, so the first forwarded line already
    // finds it. Passing null removes the hook again.
    s_LogCallback = callback;
    SetConsoleCallback(callback != nullptr ? &ForwardToLogCallback : nullptr);
}

// The pointer argument is ignored, and the EntryAD functions below set the same flags; a click
// reported through both before the next delivery still arrives once.
void EntryBannerActionFinished(void*)
{
    SetPlatformEventPending(kPlatformEventBannerWasClicked);
}
void EntryBannerLoaded(void*)
{
    SetPlatformEventPending(kPlatformEventBannerWasLoaded);
}
void EntryBannerFailed(void*)
{
    SetPlatformEventPending(kPlatformEventBannerFailedToLoad);
}
void EntryInterstitialLoaded(void*)
{
    SetPlatformEventPending(kPlatformEventInterstitialWasLoaded);
}
void EntryInterstitialActionFinished(void*)
{
    SetPlatformEventPending(kPlatformEventInterstitialWasViewed);
}
void EntryADBannerClicked()
{
    SetPlatformEventPending(kPlatformEventBannerWasClicked);
}
void EntryADBannerLoaded()
{
    SetPlatformEventPending(kPlatformEventBannerWasLoaded);
}
void EntryADBannerFailed()
{
    SetPlatformEventPending(kPlatformEventBannerFailedToLoad);
}
void EntryADInterstitialLoaded()
{
    SetPlatformEventPending(kPlatformEventInterstitialWasLoaded);
}
void EntryADInterstitialViewed()
{
    SetPlatformEventPending(kPlatformEventInterstitialWasViewed);
}

bool GetDisableDepthAndStencil()
{
    return Settings() != nullptr && Settings()->disableDepthAndStencilBuffers;
}
bool GetUseOSAutorotation()
{
    return Settings() != nullptr && Settings()->useOSAutorotation;
}
int GetAccelerometerFrequency()
{
    return Settings() != nullptr ? Settings()->accelerometerFrequency : 0;
}
int GetAppInBackgroundBehavior()
{
    return Settings() != nullptr ? Settings()->iosAppInBackgroundBehavior : 0;
}

int GetAntiAliasingSampleCount(int defaultSampleCount)
{
    // The default counts just when no quality level exists, and it passes through the same clamp.
    // A level asking for 8 gives 4, and a default of -1 gives 0.
    const QualitySettings* quality = GetQualitySettingsIfExists();
    int samples = defaultSampleCount;
    if (quality != nullptr && quality->GetQualitySettingsCount() > 0)
        samples = quality->GetCurrent().antiAliasing;
    return samples < 0 ? 0 : samples > 4 ? 4 : samples;
}

bool IsLinearColorSpace()
{
    return GetActiveColorSpace() == 1;
}

int GetDisplayLinkFrameRate()
{
    const int rate = GetTargetFrameRate();
    return rate <= 0 ? 30 : rate > 60 ? 60 : rate;
}

int GetSelectedRenderingApi()
{
    return ios::OrvexSelectedRenderingAPI();
}
bool IsDisplayRendered(int displayIndex)
{
    return displayIndex == 0;
}
int GetMainGyroIndex()
{
    return 0;
}
void SetGyroEnabled(bool enabled)
{
    if (enabled)
        GetSensorServices().startMotionSensors();
    else
        GetSensorServices().stopGyroscopeUpdates();
}
int PlatformCoreInitHook()
{
    return 1;
}

void DeliverQueuedPlatformEvents()
{
    uint8_t* pending = s_PlatformEvents.pending;
    for (int event = 0; event < kPlatformEventCount; ++event)
    {
        if (pending[event] != 1)
            continue;
        // Cleared before the delivery, so a script that triggers the same event again has it kept
        // for the next call. An event with a higher number set during this pass is still delivered
        // in it.
        pending[event] = 0;
        if (event <= kPlatformEventInterstitialWasViewed)
        {
            const CommonScriptingClasses& classes = GetCommonScriptingClasses();
            // Indexed by the enum value, so the order must match PlatformEvent:
            // kPlatformEventBannerWasLoaded is 2 and picks the third entry. The test above admits
            // 0 to 5, the table's six entries; a new script event needs both changed.
            // kPlatformEventUnloadAssetsCompleted, 6, matches no branch and is just cleared.
            const ScriptingMethodPtr methods[] = {
                classes.displayFireDisplaysUpdated,
                classes.adBannerViewFireBannerWasClicked,
                classes.adBannerViewFireBannerWasLoaded,
                classes.adBannerViewFireBannerFailedToLoad,
                classes.adInterstitialAdFireInterstitialWasLoaded,
                classes.adInterstitialAdFireInterstitialWasViewed,
            };
            InvokeStatic(methods[event]);
        }
        else if (event == kPlatformEventApplicationPause)
            BroadcastPause(true);
        else if (event == kPlatformEventApplicationResume)
            BroadcastPause(false);
    }
}
