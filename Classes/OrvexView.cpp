/*
 * Turns the view's bounds and scale into a pixel size for the core and keeps the orientation the
 * core hands back for the next report. A layout change only marks the surface; the rebuild itself
 * comes later, from didRotate or recreateGLESSurfaceIfNeeded, both through recreateGLESSurface,
 * which clears the mark. Touches go straight on to the core's entries. The free functions at the
 * end own the one game view and keep the touch store pointed at the same object.
 */
#include "Classes/OrvexView.h"

#include "Classes/Orvex/DisplayManager.h"
#include "Classes/OrvexAppController.h"
#include "Classes/UI/OrientationHelpers.h"
#include "Platform/iOS/UIKit/RenderingAPI.h"
#include "Platform/Metal/Metal.h"
#include "Runtime/Gfx/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/iOS/Input/TouchInput.h"
#include "Runtime/iOS/Screen/ScreenManagerIPhone.h"
#include "Runtime/iOS/Shell/CoreEntries.h"
#include "Runtime/iOS/Shell/DisplayEntries.h"

namespace
{
// Kept until replaced: the store may still point at it while the process ends.
OrvexView* s_MainView = nullptr;

// Read afresh on each call, so the comparison in recreateGLESSurfaceIfNeeded and the rebuild
// itself work from the same set of fields.
RenderingSurfaceParams CurrentRequest()
{
    RenderingSurfaceParams params{};
    params.msaaSampleCount = GetAntiAliasingSampleCount(0);
    int width = 0, height = 0;
    GetRequestedSurfaceSize(&width, &height);
    params.renderW = width;
    params.renderH = height;
    params.srgb = IsLinearColorSpace() ? 1 : 0;
    params.disableDepthAndStencil = GetDisableDepthAndStencil() ? 1 : 0;
    params.useCVTextureCache = 0;
    return params;
}
} // namespace

OrvexView::OrvexView(double width, double height, double scale) : OrvexRenderingView(width, height)
{
    SetMultipleTouchEnabled(true);
    SetExclusiveTouch(true);
    SetContentScaleFactor(scale);
    SetIsAccessibilityElement(true);
    SetAccessibilityTraits(ios::UIAccessibilityTraitAllowsDirectInteraction);
    // A framebuffer-only Metal drawable can serve just as a render target; clearing the flag lets
    // its texture be read or copied as well.
    if (metalLayer() != nullptr)
        metalLayer()->framebufferOnly = false;
    // Has to follow SetContentScaleFactor, since the pixel size is points times that factor: 375 x
    // 667 at scale 2 is reported as 750 x 1334.
    onUpdateSurfaceSize(width, height);
}

OrvexView* OrvexView::initFromMainScreen()
{
    ios::UIScreen* screen = ios::GetMainScreen();
    return new OrvexView(screen->bounds().width, screen->bounds().height, GetScreenScale(screen));
}

void OrvexView::TouchesBegan(const ios::UITouchRef* touches, int count, const ios::UIEvent& event)
{
    EntryTouchesBegan(touches, count, event);
}

void OrvexView::TouchesMoved(const ios::UITouchRef* touches, int count, const ios::UIEvent& event)
{
    EntryTouchesMoved(touches, count, event);
}

void OrvexView::TouchesEnded(const ios::UITouchRef* touches, int count, const ios::UIEvent& event)
{
    EntryTouchesEnded(touches, count, event);
}

void OrvexView::TouchesCancelled(const ios::UITouchRef* touches, int count, const ios::UIEvent& event)
{
    EntryTouchesCancelled(touches, count, event);
}

void OrvexView::onUpdateSurfaceSize(double width, double height)
{
    _surfaceSize.width = width;
    _surfaceSize.height = height;
    // The casts cut fractions off: 100.5 points at scale 3 is 301.5 and becomes 301. The core and
    // the Metal layer get the same whole numbers.
    const unsigned pixelWidth = static_cast<unsigned>(width * ContentScaleFactor());
    const unsigned pixelHeight = static_cast<unsigned>(height * ContentScaleFactor());
    _curOrientation = OnUpdateSurfaceSize(int(pixelWidth), int(pixelHeight), _curOrientation);
    if (metalLayer() != nullptr)
    {
        metalLayer()->drawableWidth = pixelWidth;
        metalLayer()->drawableHeight = pixelHeight;
    }
}

void OrvexView::layoutSubviews()
{
    // Compared before onUpdateSurfaceSize stores the new size; the other way round the two would
    // be equal and no change would be marked.
    if (_surfaceSize.width != BoundsWidth() || _surfaceSize.height != BoundsHeight())
        _recreateView = true;
    onUpdateSurfaceSize(BoundsWidth(), BoundsHeight());
}

void OrvexView::willRotateToOrientation(int to, int from)
{
    const int next = ClampOrientation(to);
    const int previous = ClampOrientation(from);
    // With 0 there is no orientation to turn from, so the target is taken as it stands. Otherwise
    // the turn between the two is applied to the current content orientation instead of replacing
    // it.
    if (from == 0)
        _curOrientation = next;
    else
        _curOrientation =
            OrientationAfterTransform(_curOrientation, RotationBetweenOrientations(previous, next));
}

void OrvexView::didRotate()
{
    if (!_recreateView)
        return;
    recreateGLESSurface();
    // A frame drawn inside the rebuild runs with skipPresent set; this one runs after the flag is
    // cleared.
    if (GetOrvexShellState().appReady && !EntryIsPaused())
        RepaintFrame();
}

void OrvexView::recreateGLESSurfaceIfNeeded()
{
    DisplayConnection* main = DisplayManager::Instance().mainDisplay();
    const OrvexDisplaySurfaceBase* surface = main != nullptr ? main->surface() : nullptr;
    const RenderingSurfaceParams request = CurrentRequest();
    // The sample count is left out where the display has no MSAA; a count the surface can't take
    // on would otherwise force a rebuild on each call.
    if (surface != nullptr && !_recreateView && surface->targetW == uint32_t(request.renderW) &&
        surface->targetH == uint32_t(request.renderH) &&
        surface->disableDepthAndStencil == request.disableDepthAndStencil &&
        (!GetDisplayCapabilities().msaaSupported || surface->msaaSamples == request.msaaSampleCount) &&
        surface->srgb == request.srgb)
        return;
    recreateGLESSurface();
}

void OrvexView::recreateGLESSurface()
{
    OrvexShellState& state = GetOrvexShellState();
    DisplayConnection* main = DisplayManager::Instance().mainDisplay();
    // Without a graphics device or main display there is nothing to rebuild. The mark is dropped
    // as well, so didRotate does nothing until another size change sets it.
    if (!state.gfxInited || main == nullptr)
    {
        _recreateView = false;
        return;
    }
    RenderingSurfaceParams request = CurrentRequest();
    OrvexAppController* controller = GetAppController();
    // The controller gets the request by pointer before it is used, so what it changes there goes
    // into the new surface.
    if (controller != nullptr)
        controller->onBeforeMainDisplaySurfaceRecreate(&request);
    {
        // The new surfaces become the real device's back buffer while this
        // thread holds the device.
        GfxDeviceOwnershipScope owner;
        main->recreateSurface(request);
        EntrySetMainDisplaySurfaces(main->surface()->engineColorBuffer, main->surface()->engineDepthBuffer);
    }
    if (controller != nullptr)
        controller->onAfterMainDisplaySurfaceRecreate();
    if (state.appReady)
    {
        // Set around this one repaint, which draws into the new surface, and cleared again at once
        // so that later frames are unaffected.
        state.skipPresent = true;
        if (!EntryIsPaused())
            RepaintFrame();
        state.skipPresent = false;
    }
    _recreateView = false;
}

OrvexView& CreateMainOrvexView(double width, double height)
{
    // The size counts on the first call; later calls return the existing view unchanged.
    if (s_MainView == nullptr)
    {
        s_MainView = new OrvexView(width, height, 1.0);
        SetMainTouchView(s_MainView);
    }
    return *s_MainView;
}

OrvexView* GetGameView()
{
    return s_MainView;
}

void SetMainOrvexView(OrvexView* view)
{
    // Takes ownership of the view. Without this test, passing the current view again would delete
    // it and then keep the dead pointer.
    if (view == s_MainView)
        return;
    // The store moves to the new view before the old one is deleted, so it isn't left holding a
    // freed view.
    SetMainTouchView(view);
    delete s_MainView;
    s_MainView = view;
}

void DestroyMainOrvexView()
{
    if (s_MainView == nullptr)
        return;
    SetMainTouchView(nullptr);
    delete s_MainView;
    s_MainView = nullptr;
}
