#pragma once

#include <cstdarg>
#include <cstdint>

// The engine core's plain entry points for the application shell. The shell
// never calls the core directly: it launches, starts graphics, loads the
// first scene, runs frames, pauses, reports focus and shuts down through
// these, in that order. Main thread only.

// What the core asks of the shell. The shell fills this at start-up; an
// empty entry is skipped (quit without a shell ends the process with status 0).
struct ShellCallbacks
{
    // The graphics device exists: the shell sets up its rendering.
    void (*gfxInited)();
    // The core shut down after a quit request: the shell ends the process.
    void (*quitApplication)();
};
ShellCallbacks& GetShellCallbacks();

// Launch: managed runtime, the "res:" file system, the engine without
// graphics, then the default orientation. A failed stage prints its line and
// ends the process with status 1.
void EntryInitRuntimeAndEngine(const char* bundlePath);
// Graphics start: the device for the selected API, the shell told, the
// engine's graphics stage, sensors and input. Fails like the launch.
void EntryInitGraphics();
void EntryStartFirstScene();
// Unmounts "res:" (once), then the player's clean-up. Safe to call twice.
void EntryShutdown();
// The process ends at once with status 1, without exit handlers or static
// destructors, once pending output is written: the stop after an unhandled
// managed exception on the main thread.
[[noreturn]] void TerminateImmediately();
// One frame of the player loop; after a frame in which a quit was requested,
// EntryShutdown and the shell's quit.
void RunFrameAndHandleQuit();
// The shell's frame step into the core: RunFrameAndHandleQuit.
void EntryRunFrame();
void EntryUpdateInput();
void EntryBeforeRepaint();
void EntrySetPaused(int paused);
bool EntryIsPaused();
void EntrySetFocus(int focused);
// Answers the shell's background behaviour unchanged; sets the pause event.
int EntryWillResignActive(int backgroundBehavior);
void EntryDidBecomeActive();
void EntryStopMovies();
typedef int (*EntryLogCallback)(int level, const char* format, va_list args);
void EntrySetLogCallback(EntryLogCallback callback);
void EntryBannerActionFinished(void* banner);
void EntryBannerLoaded(void* banner);
void EntryBannerFailed(void* banner);
void EntryInterstitialLoaded(void* interstitial);
void EntryInterstitialActionFinished(void* interstitial);
// The ad views' reports, queued for the scripts' next frame.
void EntryADBannerClicked();
void EntryADBannerLoaded();
void EntryADBannerFailed();
void EntryADInterstitialLoaded();
void EntryADInterstitialViewed();
// Ends a full-screen movie through the front end's handler (set at launch).
void EntryStopMoviePlayback();
void SetStopMoviePlaybackHandler(void (*handler)());

// Settings the shell configures itself with, read on each call.
bool GetDisableDepthAndStencil();
bool GetUseOSAutorotation();
int GetAccelerometerFrequency();
int GetAppInBackgroundBehavior();
// The current quality level's anti-aliasing (else the default), clamped to 0..4.
int GetAntiAliasingSampleCount(int defaultSampleCount);
bool IsLinearColorSpace();
// The target frame rate for the display link: 0 or less gives 30, above 60 gives 60.
int GetDisplayLinkFrameRate();

// Entries the core calls itself.
int GetSelectedRenderingApi();
bool IsDisplayRendered(int displayIndex);
int GetMainGyroIndex();
void SetGyroEnabled(bool enabled);
int PlatformCoreInitHook();

// Shell events that scripts see inside the next frame, in delivery order.
enum PlatformEvent
{
    kPlatformEventDisplaysUpdated,
    kPlatformEventBannerWasClicked,
    kPlatformEventBannerWasLoaded,
    kPlatformEventBannerFailedToLoad,
    kPlatformEventInterstitialWasLoaded,
    kPlatformEventInterstitialWasViewed,
    kPlatformEventUnloadAssetsCompleted,
    kPlatformEventApplicationPause,
    kPlatformEventApplicationResume,
    kPlatformEventCount
};
struct PlatformEventFlags
{
    uint8_t pending[kPlatformEventCount];
};
PlatformEventFlags& GetPlatformEventFlags();
void SetPlatformEventPending(PlatformEvent event);
// PlayerLoop's platform-event stage, right after the time update: each
// pending event is delivered once and cleared.
void DeliverQueuedPlatformEvents();
