/*
 * Runs the player one frame at a time. PlayerLoop advances the clock, refuses nested calls and
 * hands over to RunPlayerLoop, which goes in a fixed order from input through fixed steps,
 * behaviours, late behaviours and canvases to drawing, present and clean-up. Optional subsystems
 * are reached through two tables of function pointers, where a null entry is skipped. The timings
 * of a frame are summed in a static record that Present moves aside. Pause, focus, quit and the
 * target frame rate have entry points of their own outside this sequence.
 */
#include "Runtime/Player/Loop/PlayerLoop.h"

#include <cmath>

#include <cstring>

#include "Runtime/Foundation/Callbacks/GlobalCallbacks.h"
#include "Runtime/Files/Loading/PreloadManager.h"
#include "Runtime/Files/WWW/WWWBundleStream.h"
#include "Runtime/Foundation/Jobs/BackgroundWorkers.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Platform/PlatformTime.h"
#include "Runtime/Foundation/Runtime/MainThreadCallQueue.h"
#include "Runtime/Foundation/Runtime/VersionNumber.h"
#include "Runtime/Foundation/Threads/Thread.h"
#include "Runtime/Player/Loop/UpdateAsyncResourceUpload.h"
#include "Runtime/Shaders/Procedural/SubstanceSystem.h"
#include "Runtime/Gfx/GfxDevice/GfxDevice.h"
#include "Runtime/Gfx/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Textures/RenderTexture/RenderTexture.h"
#include "Runtime/Mono/Scripting/CommonScriptingClasses.h"
#include "Runtime/Mono/Scripting/ScriptingInvocation.h"
#include "Runtime/Objects/BaseClasses/BehaviourManager.h"
#include "Runtime/Objects/BaseClasses/DelayedCallManager.h"
#include "Runtime/Objects/BaseClasses/GameManager.h"
#include "Runtime/Objects/BaseClasses/GameManagerTable.h"
#include "Runtime/Objects/BaseClasses/GameObjectUtility.h"
#include "Runtime/Objects/BaseClasses/MessageHandler.h"
#include "Runtime/Objects/GUI/GUIEventManager.h"
#include "Runtime/Player/Loop/PlayerLoopHooks.h"
#include "Runtime/Objects/Modules/ModuleInterfaces.h"
#include "Runtime/Player/Settings/BuildSettings.h"
#include "Runtime/Player/Settings/InputManager.h"
#include "Runtime/Player/Settings/PlayerSettings.h"
#include "Runtime/Player/Settings/QualitySettings.h"
#include "Runtime/Player/Settings/ScreenManager.h"
#include "Runtime/Player/Settings/TimeManager.h"
#include "Runtime/Files/BuiltinResources/ShaderRuntimeHooks.h"

namespace
{
constexpr int kRuntimePlatform = 8;
// These four select which delayed calls a pass runs. The after-scripts mask is used twice a frame,
// the fixed-step mask once per fixed step and the other two once.
constexpr int kFrameDelayedCalls = kDelayedCallFrameStart;
constexpr int kFixedStepDelayedCalls = kDelayedCallFixedClock;
constexpr int kAfterScriptsDelayedCalls = kDelayedCallFrameClock;
constexpr int kEndOfFrameDelayedCalls = kDelayedCallEndOfFrame;

// Sums of the frame in progress. They become the record below when the frame is presented.
FrameTimingStats s_FrameTimingStats = {};
FrameTimingStats s_LastFrameTimingStats = {};
// 0 means running. Both 1 and 2 pause the audio, but only 2 releases the cursor and is reported to
// the callbacks as a pause.
int32_t s_PlayerPause = 0;
bool s_InsidePlayerLoop = false;
// Holds -1 until a rate is set.
int32_t s_TargetFrameRate = -1;
TargetFrameRateListener s_TargetFrameRateListener = nullptr;

// Expects a variable called hooks in the calling scope. The do-while form makes the expansion a
// single statement, so it can stand under an if without braces.
#define CALL_HOOK(name)                                                                                      \
    do                                                                                                       \
    {                                                                                                        \
        if (hooks.name != nullptr)                                                                           \
            hooks.name();                                                                                    \
    } while (0)

// The same for a variable called services.
#define CALL_SERVICE(name)                                                                                   \
    do                                                                                                       \
    {                                                                                                        \
        if (services.name != nullptr)                                                                        \
            services.name();                                                                                 \
    } while (0)

// Adds the ticks from its construction to its end to one timing field.
class ScopedFrameTiming
{
public:
    // Keeps a reference to the field, which must outlive the scope.
    explicit ScopedFrameTiming(uint64_t& sum) : m_Sum(sum), m_Start(PlatformGetTicks()) {}
    // Adds instead of assigning because a field can be timed several times in a frame:
    // behaviourTime covers both the normal and the late behaviours.
    ~ScopedFrameTiming() { m_Sum += PlatformGetTicks() - m_Start; }
    // A copy would add its span of time a second time.
    ScopedFrameTiming(const ScopedFrameTiming&) = delete;
    ScopedFrameTiming& operator=(const ScopedFrameTiming&) = delete;

private:
    uint64_t& m_Sum;
    uint64_t m_Start;
};

bool IsDeviceValid()
{
    // The existence test must come first, since the device is only fetched after it.
    return IsGfxDevice() && GetGfxDevice().IsValidState();
}

void UpdateDelayedCalls(int modeMask)
{
    if (DelayedCallManager* calls = GetDelayedCallManagerPtr())
        calls->Update(modeMask);
}

// Takes the getter, not the manager, so that no manager is fetched before the managers are known
// to exist.
void UpdateBehaviours(BaseBehaviourManager& (*manager)())
{
    if (BehaviourManagersExist())
        manager().Update();
}

void NetworkFrameUpdate()
{
    // Either slot may be empty, and the other manager is still updated.
    for (int slot : {kNetworkManagerSlot, kMasterServerInterfaceSlot})
    {
        if (GameManager* manager = GetGameManagerPtrFromSlot(slot))
            manager->FrameUpdate();
    }
}

void SendMouseEvents()
{
    ScriptingMethodPtr method = GetCommonScriptingClasses().sendMouseEventsDoSendMouseEvents;
    if (method == nullptr)
        return;
    ScriptingInvocation invocation(method);
    invocation.AddInt(1);
    // An exception from the script is received in this local, and the frame goes on.
    ScriptingExceptionPtr exception = nullptr;
    invocation.Invoke(&exception);
}

// The device's present runs the shell's display work (its surfaces, the
// screenshot) on the calling thread: with a render thread this thread holds
// the device for it, once the frame queued before it has been drawn.
void PresentDeviceFrame(GfxDevice& device)
{
    GfxDeviceOwnershipScope owner;
    device.PresentFrame();
}

// The timing record is moved on even when there is no device to present.
void Present()
{
    if (IsGfxDevice())
    {
        GfxDevice& device = GetGfxDevice();
        device.SetInvertProjectionMatrix(false);
        PresentDeviceFrame(device);
    }
    // The copy has to precede the clearing, or the finished frame's figures would be lost.
    s_LastFrameTimingStats = s_FrameTimingStats;
    std::memset(&s_FrameTimingStats, 0, sizeof(s_FrameTimingStats));
}

// Clears the loop's re-entry flag on every way out.
struct PlayerLoopGuard
{
    ~PlayerLoopGuard() { s_InsidePlayerLoop = false; }
};

// The fixed-time steps due this frame: behaviours, physics and delayed calls
// per step; returns the count of steps.
int32_t RunFixedSteps(PlayerLoopHooks& hooks, TimeManager* time, IAudio* audio, FrameTimingStats& timing)
{
    int32_t fixedSteps = 0;
    // Each pass is one step, so a frame may run none, one or several. Without a time manager there
    // are none.
    while (time != nullptr && time->StepFixedTime())
    {
        ++fixedSteps;
        CALL_HOOK(DirectorFixedStepBegin);
        // Done once per frame, ahead of the first step's physics, and not at all in a frame
        // without steps.
        if (fixedSteps == 1)
            CALL_HOOK(PhysicsResetInterpolatedPoses);
        if (audio != nullptr)
            audio->FixedUpdate();
        {
            // Within a step the behaviours run before the physics, so what they change is seen by
            // the physics of the same step.
            ScopedFrameTiming scope(timing.fixedBehaviourTime);
            UpdateBehaviours(&GetFixedBehaviourManager);
            CALL_HOOK(DirectorFixedUpdate);
        }
        {
            ScopedFrameTiming scope(timing.fixedPhysicsTime);
            CALL_HOOK(PhysicsFixedUpdate);
            CALL_HOOK(Physics2DFixedUpdate);
        }
        CALL_HOOK(DirectorAfterFixedPhysics);
        {
            ScopedFrameTiming scope(timing.delayedCallTime);
            // Timed into the same field as the delayed calls of the rest of the frame.
            UpdateDelayedCalls(kFixedStepDelayedCalls);
        }
    }
    return fixedSteps;
}

// After the present: the pending resolution, the input frame end, the
// frame's clean-ups and the dynamic geometry's next frame.
void EndPlayerFrame(PlayerServiceHooks& services, InputManager* input)
{
    CALL_SERVICE(rendererSceneEndFrame);
    if (ScreenManager* screen = GetScreenManagerPtr())
        screen->ApplyPendingResolution();
    // Comes after scripts and drawing, so the frame's input stays readable until both are done.
    if (input != nullptr)
        input->InputEndFrame();
    GetGUIEventManager().Clear();
    ProcessPendingShaderDeletions();
    GetMemoryManager().MaintainAllocators(0);
    CALL_SERVICE(dispatchGameServicesCallbacks);
    // New chunk frame: handles minted from here on carry the next stamp.
    const uint32_t dynamicGeometryFrame = AdvanceDynamicVBOFrame();
    // The frame number above advances even without a device.
    if (IsGfxDevice())
    {
        GfxDevice& device = GetGfxDevice();
        // Only the low 16 bits are kept, so the stamp wraps: frame 65535 gives 65535, 65536 gives
        // 0 and 65537 gives 1.
        device.DynamicVBOEndFrame(static_cast<uint16_t>(dynamicGeometryFrame));
        device.ResetFrameStats();
    }
}

void RunPlayerLoop()
{
    PlayerLoopHooks& hooks = GetPlayerLoopHooks();
    PlayerServiceHooks& services = GetPlayerServiceHooks();
    FrameTimingStats& timing = s_FrameTimingStats;

    // Having no device at all does not stop the frame; game logic then runs without drawing. Only
    // a device in an invalid state that HandleInvalidState cannot put right skips the frame,
    // clean-up included.
    if (IsGfxDevice() && !GetGfxDevice().IsValidState() && !GetGfxDevice().HandleInvalidState())
    {
        WarningString("Skipped frame because GfxDevice is in invalid state (device lost)");
        return;
    }

    GetBackgroundWorkers().ExecuteMainThreadCallbacks();
    InputManager* input = GetInputManagerPtr();
    if (ScreenManager* screen = GetScreenManagerPtr(); screen != nullptr && input != nullptr)
    {
        const Vector2f& mouse = input->GetMousePosition();
        // Both edges count as inside: with a width of 800, x = 0 and x = 800 pass and x = 801 does
        // not.
        screen->SetCursorInsideWindow(mouse.x >= 0.0f && mouse.y >= 0.0f && mouse.x <= screen->GetWidth() &&
                                      mouse.y <= screen->GetHeight());
    }
    CALL_SERVICE(processWebRequests);
    UpdateWWWBundleStreams();
    GetPreloadManager().UpdateStep();
    CALL_SERVICE(rendererSceneFrameUpdate);
    CALL_SERVICE(garbageCollectRenderBuffers);
    CALL_HOOK(TextGeneratorCleanup);
    CALL_HOOK(CanvasUpdateAll);
    // Input is processed before the fixed steps and the behaviours, so both see this frame's
    // state.
    if (input != nullptr)
        input->ProcessInput();
    {
        ScopedFrameTiming scope(timing.delayedCallTime);
        UpdateDelayedCalls(kFrameDelayedCalls);
    }
    CALL_SERVICE(dispatchPlatformEvents);
    RunMainThreadCalls();
    CALL_HOOK(DirectorBeforeFixedUpdate);

    TimeManager* time = GetTimeManagerPtr();
    // A tolerance instead of a test for exact zero: scales of 0 and 0.0000005 both call the hook,
    // 0.01 does not.
    if (time != nullptr && std::fabs(time->GetTimeScale()) <= 1e-6f)
        CALL_HOOK(PhysicsZeroTimeScale);
    IAudio* audio = GetIAudio();
    // Assigned, not added, because the fixed steps run in one batch per frame.
    timing.fixedStepCount = RunFixedSteps(hooks, time, audio, timing);

    // Follows the fixed steps, so interpolation works from the newest poses.
    CALL_HOOK(PhysicsInterpolation);
    CALL_HOOK(Physics2DInterpolation);
    CALL_HOOK(IMGUIProcessEvents);
    const BuildSettings* buildSettings = GetBuildSettingsPtr();
    if (buildSettings != nullptr && buildSettings->usesOnMouseEvents)
        SendMouseEvents();
    CALL_HOOK(WindUpdate);
    {
        ScopedFrameTiming scope(timing.behaviourTime);
        UpdateBehaviours(&GetBehaviourManager);
        CALL_HOOK(DirectorUpdate);
    }
    {
        ScopedFrameTiming scope(timing.delayedCallTime);
        // Runs between the normal and the late behaviours. The same mask is served again after the
        // late ones.
        UpdateDelayedCalls(kAfterScriptsDelayedCalls);
    }
    {
        // The network managers' update is counted in this field too.
        ScopedFrameTiming scope(timing.directorStagesTime);
        CALL_HOOK(DirectorStage3);
        CALL_HOOK(DirectorStage4);
        NetworkFrameUpdate();
    }
    CALL_HOOK(ParticlesUpdate);
    {
        ScopedFrameTiming scope(timing.behaviourTime);
        // Late behaviours run after the normal ones, the first pass of delayed calls and the
        // particle hook, so they see those results.
        UpdateBehaviours(&GetLateBehaviourManager);
        CALL_HOOK(DirectorLateUpdate);
    }
    {
        ScopedFrameTiming scope(timing.delayedCallTime);
        UpdateDelayedCalls(kAfterScriptsDelayedCalls);
    }
    // The second canvas update of the frame. The first ran before input, so changes made by
    // scripts since then are picked up here before drawing.
    CALL_HOOK(CanvasUpdateAll);
    CALL_HOOK(CanvasCameraSpaceUpdate);
    CALL_HOOK(CanvasWillRender);
    if (audio != nullptr)
        audio->Update();
    if (IsDeviceValid())
        CALL_HOOK(PhysicsFrameUpdate);
    CALL_HOOK(ParticlesLateUpdate);
    // The processing system exists only once procedural materials were enabled.
    if (SubstanceSystem* substances = GetSubstanceSystem())
        substances->Update(false);
    if (IParticleSystem* particles = GetIParticleSystem())
        particles->UpdateAll();
    CALL_SERVICE(updateRendererSceneMembership);
    CALL_HOOK(GIUpdate);
    {
        ScopedFrameTiming scope(timing.skinningTime);
        // The scope is opened outside the test, so the field is written even when no skinning is
        // done.
        if (IsDeviceValid())
            CALL_SERVICE(prepareSkinnedMeshes);
    }
    CALL_SERVICE(runPluginMessages);
    UpdateBehaviours(&GetUpdateManager);
    if (IsDeviceValid())
        CALL_HOOK(DirectorPreRender);
    CALL_HOOK(CanvasWorldSpaceRender);
    CALL_HOOK(CanvasCameraSpaceRender);
    {
        ScopedFrameTiming scope(timing.renderTime);
        // Called without presenting, because the end-of-frame delayed calls must run after the
        // drawing and before the device's frame is closed.
        RenderFrame(false);
        UpdateDelayedCalls(kEndOfFrameDelayedCalls);
        if (IsGfxDevice())
            GetGfxDevice().EndFrame();
        // Present zeroes the sums, this one included; the scope adds the
        // present's own time to the fresh record.
        Present();
    }
    // Lies outside the timed scopes, so the clean-up counts towards no field.
    EndPlayerFrame(services, input);
}

void GUIPass(int displayIndex)
{
    GfxDevice& device = GetGfxDevice();
    // The caller's setting is saved and put back at the end, since GUI and splash screen are drawn
    // with sRGB writing off.
    const bool sRGBWrite = device.GetSRGBWrite();
    device.SetSRGBWrite(false);
    if (GetPlayerLoopHooks().IMGUIRender != nullptr)
        GetPlayerLoopHooks().IMGUIRender(displayIndex);
    // Drawn after the GUI and therefore over it.
    if (GetPlayerServiceHooks().drawSplashScreen != nullptr)
        GetPlayerServiceHooks().drawSplashScreen();
    device.SetSRGBWrite(sRGBWrite);
}
} // namespace

// Read in the middle of a frame, this gives partial sums. Use the last-frame record for complete
// figures.
const FrameTimingStats& GetFrameTimingStats()
{
    return s_FrameTimingStats;
}
const FrameTimingStats& GetLastFrameTimingStats()
{
    return s_LastFrameTimingStats;
}

void PlayerLoop()
{
    // The clock and the upload step run ahead of the re-entry check, so they also take place in a
    // call that is then refused.
    if (TimeManager* time = GetTimeManagerPtr())
        time->Update();
    UpdateAsyncResourceUpload();

    if (s_InsidePlayerLoop)
    {
        ErrorString(
            "An abnormal situation has occurred: the PlayerLoop internal function has been called "
            "recursively. Please contact Customer Support with a sample project so that we can reproduce "
            "the problem and troubleshoot it.");
        return;
    }
    s_InsidePlayerLoop = true;
    // Created only after the check. A refused nested call therefore has no guard and leaves the
    // outer call's flag set.
    PlayerLoopGuard guard;
    RunPlayerLoop();
}

// With presentNow the function closes and presents the frame itself, without touching the timing
// record. Without it the caller has to do both, as RunPlayerLoop does.
void RenderFrame(bool presentNow)
{
    // Without a device there is nothing to draw into.
    if (!IsGfxDevice())
        return;
    GfxDevice& device = GetGfxDevice();
    if (!device.IsValidState() && !device.HandleInvalidState())
    {
        WarningString("Skipped rendering frame because GfxDevice is in invalid state (device lost)");
        return;
    }
    PlayerServiceHooks& services = GetPlayerServiceHooks();
    // Offscreen cameras come first, so that the display cameras can use the textures they draw
    // into.
    CALL_SERVICE(renderOffscreenCameras);
    RenderTexture::SetActive(nullptr, 0, -1, 0);
    // A frame may already be open at this point and must not be begun twice.
    if (!device.IsInsideFrame())
        device.BeginFrame();
    // This platform draws only its first display in the main frame.
    const int displayIndex = 0;
    // Later layers cover earlier ones: cameras, then overlay canvases, then the GUI pass.
    if (services.renderDisplayCameras != nullptr)
        services.renderDisplayCameras(displayIndex);
    if (GetPlayerLoopHooks().CanvasOverlayRender != nullptr)
        GetPlayerLoopHooks().CanvasOverlayRender(displayIndex);
    GUIPass(displayIndex);
    // Geometry jobs still running have to finish before the frame can be closed.
    device.SyncAllGeometryJobs();
    RenderTexture::SetActive(nullptr, 0, -1, 0);
    if (presentNow)
    {
        device.EndFrame();
        device.SetInvertProjectionMatrix(false);
        PresentDeviceFrame(device);
    }
}

int32_t GetPlayerPause()
{
    return s_PlayerPause;
}

// Stores the state and nothing else: audio, clock, cursor and callbacks are untouched.
// SetPlayerPause is the full transition.
void SetPlayerPauseState(int32_t state)
{
    s_PlayerPause = state;
}

void SetPlayerPause(int32_t state, bool runCallbacks)
{
    // Ignored are a repeat of the current state, a step from 2 down to 1, and any request made
    // before there are build settings. From 2 the only way out is 0, while 0 to 1 and 1 to 2 both
    // go through.
    if (state == s_PlayerPause || (state == 1 && s_PlayerPause == 2) || GetBuildSettingsPtr() == nullptr)
        return;
    if (IAudio* audio = GetIAudio())
        audio->SetPaused(state != 0);
    // Done on every accepted change, on entering a pause as well as on leaving it.
    if (TimeManager* time = GetTimeManagerPtr())
        time->ResetDeltaAfterPause();
    if (state == 2)
    {
        if (ScreenManager* screen = GetScreenManagerPtr())
        {
            screen->SetCursorInsideWindow(false);
            screen->SetAllowCursorLock(false);
        }
    }
    // Stored before the callbacks run, so one that calls GetPlayerPause sees the new state.
    s_PlayerPause = state;
    // State 1 is silent. Going from 1 to 0 still reports false, although no pause was announced.
    if (runCallbacks && (state == 0 || state == 2))
    {
        GlobalCallbacks::PauseChangedList& callbacks = GetGlobalCallbacks().playerPauseChanged;
        // The size is read again on each pass, so a callback appended during the run is called as
        // well.
        for (size_t i = 0; i < callbacks.size(); ++i)
            callbacks[i](state == 2);
    }
}

void NotifyApplicationFocus(bool focused)
{
    const BuildSettings* buildSettings = GetBuildSettingsPtr();
    if (buildSettings == nullptr)
        return;
    // Content built before focus messages existed never receives them.
    static const bool s_SendsFocus = buildSettings->GetVersionNumber() > VersionStringToNumber("2.6.1f3");
    // Decided once, at the first call that finds build settings, and kept for the rest of the
    // process. The comparison is strict, so version 2.6.1f3 itself gets no message.
    if (!s_SendsFocus)
        return;
    MessageData data;
    data.kind = kMessageParameterBool;
    data.value = focused ? 1 : 0;
    BroadcastMessageToActiveGameObjects(kOnApplicationFocus, data);
}

// Returns whether the player may quit. False means that a script called it off, and then nothing
// has been shut down.
bool NotifyApplicationQuit(bool force)
{
    // Without player settings quitting is allowed at once and no message is sent.
    if (GetPlayerSettingsPtr() == nullptr)
        return true;
    InputManager* input = GetInputManagerPtr();
    // Set before the broadcast so that a script can take it back in its quit handler; the flag is
    // read again afterwards.
    if (input != nullptr)
        input->SetShouldQuit(true);
    MessageData data;
    BroadcastMessageToActiveGameObjects(kOnApplicationQuit, data);
    // A forced quit still sends the message but ignores the answer.
    if (!force && input != nullptr && !input->ShouldQuit())
        return false;
    // From here on the quit is final, which is why the managers get their notice only now.
    for (int slot : {kNetworkManagerSlot, kMasterServerInterfaceSlot})
    {
        if (GameManager* manager = GetGameManagerPtrFromSlot(slot))
            manager->QuitNotice();
    }
    if (ScreenManager* screen = GetScreenManagerPtr())
    {
        screen->SetShowCursor(true);
        screen->SetCursorInsideWindow(false);
        screen->SetCursorLockState(0);
        screen->SetAllowCursorLock(false);
    }
    // Loading is stopped last, after the scripts and managers have had their turn.
    StopPreloadManager();
    return true;
}

int32_t GetTargetFrameRate()
{
    return s_TargetFrameRate;
}

void SetTargetFrameRate(int32_t frameRate)
{
    // Stored before the listener is told, so a listener that reads the rate back gets the new one.
    // The value is passed on as given, without a range check.
    s_TargetFrameRate = frameRate;
    if (s_TargetFrameRateListener != nullptr)
        s_TargetFrameRateListener(frameRate);
}

void SetTargetFrameRateListener(TargetFrameRateListener listener)
{
    // There is room for one listener: a new one replaces the old, null removes it, and the current
    // rate is not reported on setting.
    s_TargetFrameRateListener = listener;
}

int GetRuntimePlatform()
{
    return kRuntimePlatform;
}

void SleepTenMilliseconds()
{
    // The argument is in seconds: 0.01 is ten milliseconds.
    Thread::Sleep(0.01);
}
