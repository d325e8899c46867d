/*
 * Picks the rendering API, drives frames from the display link and connects the graphics device to
 * the displays. Unless the app has resigned active, a link tick runs repaint(), which settles
 * orientation and surface changes before RepaintFrame() takes the core through input, rendering
 * and commit. Presenting comes in separately through callbackPresent(), which hands over to
 * DisplayManager. selectRenderingAPI() has to run before renderingAPI() is read, and its choice is
 * made once for the process.
 */
#include "Classes/OrvexAppController.h"
#include "Runtime/iOS/Shell/OrvexFrameStats.h"

#include <algorithm>

#include "Classes/Orvex/DisplayManager.h"
#include "Classes/Orvex/OrvexDisplaySurfaceGLES.h"
#include "Classes/Orvex/OrvexDisplaySurfaceMTL.h"
#include "Classes/OrvexView.h"
#include "Runtime/Gfx/GLES/GfxDeviceGLES.h"
#include "Runtime/Gfx/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/iOS/Device/RenderPluginDelegate.h"
#include "Runtime/iOS/Shell/DisplayEntries.h"

#include "Platform/iOS/Foundation/MainQueue.h"
#include "Platform/iOS/OpenGLES/EAGLContext.h"
#include "Platform/iOS/UIKit/LocalNotification.h"
#include "Platform/iOS/UIKit/RenderingAPI.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Platform/PlatformInfo.h"
#include "Runtime/Player/Loop/PlayerLoop.h"
#include "Runtime/iOS/Shell/CoreEntries.h"
#include "Runtime/iOS/Shell/GLESEntries.h"
#include "Runtime/iOS/Shell/RenderingEntries.h"

namespace
{
// Set when the display link is made; lets RepaintFrame() run the main loop once after a frame to
// take in waiting input.
bool s_AcceptInputEveryFrame = false;
int64_t s_RenderedFrames = 0;
// The moment of the first frame (seconds since the reference date), kept for
// the process's life: the frames after it accept input before it, that is
// without waiting.
double s_InputPollDate = 0.0;
bool s_InputPollDateSet = false;
bool s_ApiSelected = false;

void RepaintDisplayLinkAction(void* target)
{
    static_cast<OrvexAppController*>(target)->repaintDisplayLink();
}

// The listener is a plain function with no target, so the controller is looked up on each call and
// a missing one is skipped.
void NotifyFramerateChange(int32_t rate)
{
    if (OrvexAppController* controller = GetAppController())
        controller->callbackFramerateChange(rate);
}
} // namespace

// Turns frames per second into display link ticks per frame. A rate of 0 or less counts as 30 and
// gives 2; rates over 60 are cut to 60, so the result is at least 1. The division rounds down: 45
// gives 1, 25 gives 2.
int DisplayLinkIntervalForStart(int rate)
{
    if (rate <= 0)
        rate = 30;
    if (rate > 60)
        rate = 60;
    return static_cast<int>(60.0f / static_cast<float>(rate));
}

// Here a rate below 1 means every tick, unlike at start, where it counts as 30. A rate such as 120
// would truncate to 0, so the result is raised to 1.
int DisplayLinkIntervalForChange(int rate)
{
    const int interval = rate < 1 ? 1 : static_cast<int>(60.0f / static_cast<float>(rate));
    return interval < 1 ? 1 : interval;
}

// The first entry that works wins, so the order of the list is the order of preference. An OpenGL
// ES entry works when a context can be created for it, and version 3 also needs system 7.0 or
// later; when no entry works the result is apiNone.
int SelectRenderingApiFrom(const int* apis, int count, const char* systemVersion)
{
    for (int i = 0; i < count; ++i)
    {
        switch (apis[i])
        {
        case ios::apiMetal:
            // This platform has no Metal framework bundle: no device, try the next.
            break;
        case ios::apiOpenGLES3:
            if (CompareVersionTexts(systemVersion, "7.0") >= 0 && ios::CreateEAGLContext(ios::apiOpenGLES3))
                return ios::apiOpenGLES3;
            break;
        case ios::apiOpenGLES2:
            if (ios::CreateEAGLContext(ios::apiOpenGLES2))
                return ios::apiOpenGLES2;
            break;
        default:
            break;
        }
    }
    return ios::apiNone;
}

void OrvexAppController::selectRenderingAPI()
{
    // A second call is logged and keeps the first choice.
    if (s_ApiSelected)
    {
        ErrorString("[OrvexAppController selectRenderingApi] called twice");
        return;
    }
    int apis[3] = {};
    const int count = ListRenderingApis(3, apis);
    ios::SetSelectedRenderingAPI(SelectRenderingApiFrom(apis, count, ios::GetSystemVersion().c_str()));
    s_ApiSelected = true;
}

// Logs but still returns when nothing was selected, so callers must be ready for apiNone.
int OrvexAppController::renderingAPI() const
{
    const int api = ios::OrvexSelectedRenderingAPI();
    if (!s_ApiSelected || api == ios::apiNone)
        ErrorString(
            "[OrvexAppController renderingAPI] called before [OrvexAppController selectRenderingApi]");
    return s_ApiSelected ? api : ios::apiNone;
}

void OrvexAppController::createDisplayLink()
{
    const int interval = DisplayLinkIntervalForStart(GetDisplayLinkFrameRate());
    _displayLink = std::make_unique<ios::CADisplayLink>(this, &RepaintDisplayLinkAction);
    _displayLink->SetFrameInterval(interval);
    _displayLink->AddToMainRunLoop();
    s_AcceptInputEveryFrame = interval == 1 && GetProcessorCount() > 1;
    SetTargetFrameRateListener(&NotifyFramerateChange);
}

void OrvexAppController::repaintDisplayLink()
{
    // RepaintFrame() may run the main loop, on which this link is scheduled; pausing the link
    // keeps a new tick from starting a frame inside this one.
    _displayLink->SetPaused(true);
    if (!GetOrvexShellState().didResignActive)
        repaint();
    _displayLink->SetPaused(false);
}

void OrvexAppController::repaint()
{
    // Orientation and surface work comes before the pause check, so it still happens while the
    // player is paused.
    checkOrientationRequest();
    if (_orvexView != nullptr)
        _orvexView->recreateGLESSurfaceIfNeeded();
    EntryBeforeRepaint();
    if (EntryIsPaused())
        return;
    RepaintFrame();
}

void RepaintFrame()
{
    DisplayConnection* main = DisplayManager::Instance().mainDisplay();
    // The frame runs on the main display's context (nothing changes under Metal).
    EAGLContextScope scope(main != nullptr ? main->surface() : nullptr);
    EntryUpdateInput();
    EntryBeginFrame(GetMainDisplayColorBuffer(), GetMainDisplayDepthBuffer());
    StartDisplayFrameRendering();
    EntryRunFrame();
    DisplayManager::Instance().endFrameRendering();
    EntryCommitFrame();
    ++s_RenderedFrames;
    if (!s_InputPollDateSet)
    {
        s_InputPollDate = ios::CurrentDateSinceReferenceDate();
        s_InputPollDateSet = true;
    }
    // Pending input is handled once before the next frame: the poll date is
    // in the past, so the run loop does not wait.
    if (s_AcceptInputEveryFrame)
        ios::RunMainLoopOnce(std::max(0.0, s_InputPollDate - ios::CurrentDateSinceReferenceDate()));
}

int64_t GetRenderedFrameCount()
{
    return s_RenderedFrames;
}

void OrvexAppController::callbackGfxInited()
{
    GetOrvexShellState().gfxInited = true;
    const int api = ios::OrvexSelectedRenderingAPI();
    if (api == ios::apiMetal)
        InitRenderingMTL();
    else if (ios::GetMainEAGLContext() != nullptr)
    {
        // Prefers the main display's own context and falls back to the main EAGL context when the
        // display has none.
        EAGLContextScope scope(GetMainDisplayEAGLContext() != nullptr ? GetMainDisplayEAGLContext()
                                                                      : ios::GetMainEAGLContext());
        InitRenderingGLES();
    }
    // Comes first so that a delegate attached by this call also gets mainDisplayInited().
    shouldAttachRenderDelegate();
    DisplayConnection* main = DisplayManager::Instance().mainDisplay();
    if (_renderDelegate != nullptr)
        _renderDelegate->mainDisplayInited(main != nullptr ? main->surface() : nullptr);
    // Pending screenshots are captured from the main display only.
    if (main != nullptr)
        if (OrvexDisplaySurfaceBase* surface = main->surface())
            surface->allowScreenshot = 1;
}

void OrvexAppController::onBeforeMainDisplaySurfaceRecreate(RenderingSurfaceParams* params)
{
    if (_renderDelegate != nullptr && _renderDelegate->answersBeforeMainDisplaySurfaceRecreate())
        _renderDelegate->onBeforeMainDisplaySurfaceRecreate(params);
}

void OrvexAppController::onAfterMainDisplaySurfaceRecreate()
{
    if (_renderDelegate != nullptr && _renderDelegate->answersAfterMainDisplaySurfaceRecreate())
        _renderDelegate->onAfterMainDisplaySurfaceRecreate();
}

void OrvexAppController::onFrameResolved()
{
    if (_renderDelegate != nullptr && _renderDelegate->answersFrameResolved())
        _renderDelegate->onFrameResolved();
}

void OrvexAppController::callbackPresent(const OrvexFrameStats*)
{
    const OrvexShellState& state = GetOrvexShellState();
    // Frames skipped here are left out of m_PresentCount as well.
    if (state.skipPresent || state.didResignActive)
        return;
    ++m_PresentCount;
    DisplayManager::Instance().present();
}

namespace
{
bool GLESDeviceStartHook(int)
{
    // A blit program of an earlier device belongs to its context.
    ClearGLESBlitState();
    // The display's rendering is set up first because its context is read right after; without a
    // context the hook reports that the device cannot start.
    InitMainDisplayRendering();
    ios::EAGLContext* context = GetMainDisplayEAGLContext();
    if (context == nullptr)
        return false;
    MakeEAGLContextCurrent(context);
    return true;
}

void PresentFrameGLES(const GfxDeviceStats&)
{
    PresentFrameToShell();
}

void GLESMakeContextCurrent()
{
    MakeEAGLContextCurrent(GetMainDisplayEAGLContext());
}

void GLESClearContext()
{
    MakeEAGLContextCurrent(nullptr);
}

// The shell keeps its context for the life of the display: the device state
// is always valid, and recovering never makes the context anew.
bool GLESDeviceIsValid()
{
    return true;
}

bool GLESRecoverDevice(int* recreated)
{
    *recreated = 0;
    return true;
}
} // namespace

void InstallDisplayHooksGLES()
{
    DisplayHooksGLES& hooks = GetDisplayHooksGLES();
    hooks.startRendering = &GLESDeviceStartHook;
    hooks.presentFrame = &PresentFrameGLES;
    hooks.makeMainContextCurrent = &GLESMakeContextCurrent;
    hooks.clearContext = &GLESClearContext;
    hooks.releaseResources = &ReleaseGLESBlitState;
    hooks.isDeviceValid = &GLESDeviceIsValid;
    hooks.recoverDevice = &GLESRecoverDevice;
}

void OrvexAppController::callbackFramerateChange(int32_t frameRate)
{
    if (_displayLink != nullptr)
        _displayLink->SetFrameInterval(DisplayLinkIntervalForChange(frameRate));
}
