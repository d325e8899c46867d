// The application controller's view handling: the window's view hierarchy,
// the root view controllers and orientation changes, whether the device
// turned or a script asked for an orientation.
#include "Classes/OrvexAppController.h"

#include "Classes/Orvex/DisplayManager.h"
#include "Classes/OrvexView.h"
#include "Classes/UI/Keyboard.h"
#include "Classes/UI/SplashScreen.h"
#include "Classes/UI/OrientationHelpers.h"
#include "Classes/UI/OrvexViewController.h"
#include "Platform/iOS/UIKit/ViewController.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/iOS/Screen/ScreenManagerIPhone.h"
#include "Runtime/iOS/Shell/DisplayEntries.h"

namespace
{
// UIKit's flexible width (2) and flexible height (16) bits together.
constexpr int kFlexibleWidthAndHeight = 18;

// The scripts' orientation; while the core knows none yet (no size reported
// with an orientation), the interface's own.
int RequestedOrientation()
{
    const int requested = GetEffectiveRequestedOrientation();
    return requested >= 1 ? ClampOrientation(requested) : ClampOrientation(ios::GetStatusBarOrientation());
}
} // namespace

OrvexView* OrvexAppController::createOrvexView()
{
    return OrvexView::initFromMainScreen();
}

OrvexViewControllerBase* OrvexAppController::createAutorotatingOrvexViewController()
{
    return new OrvexDefaultViewController();
}

OrvexViewControllerBase* OrvexAppController::createOrvexViewControllerForOrientation(int orientation)
{
    switch (orientation)
    {
    case 1:
        return new OrvexPortraitOnlyViewController();
    case 2:
        return new OrvexPortraitUpsideDownOnlyViewController();
    case 3:
        return new OrvexLandscapeRightOnlyViewController();
    case 4:
        return new OrvexLandscapeLeftOnlyViewController();
    default:
        ErrorString("bad UIInterfaceOrientation provided");
        return nullptr;
    }
}

// Builds the controller for a fixed orientation on first use and keeps it in its slot, so later
// requests get the same pointer. The array owns it; callers must not delete it. Values outside 1
// to 4 are logged and give null, which also guards the array index.
OrvexViewControllerBase* OrvexAppController::createRootViewControllerForOrientation(int orientation)
{
    if (orientation < 1 || orientation > 4)
    {
        ErrorString("Bad UIInterfaceOrientation provided");
        return nullptr;
    }
    if (_viewControllerForOrientation[orientation] == nullptr)
        _viewControllerForOrientation[orientation].reset(
            createOrvexViewControllerForOrientation(orientation));
    return _viewControllerForOrientation[orientation].get();
}

OrvexViewControllerBase* OrvexAppController::viewControllerForOrientation(int slot) const
{
    return slot >= 0 && slot <= 4 ? _viewControllerForOrientation[slot].get() : nullptr;
}

OrvexViewControllerBase* OrvexAppController::createRootViewController()
{
    OrvexViewControllerBase* controller = nullptr;
    // Slot 0 holds the autorotating controller, apart from the fixed ones in 1 to 4. Other methods
    // tell the two modes apart by comparing _rootController with this slot.
    if (IsAutorotationRequested())
    {
        if (_viewControllerForOrientation[0] == nullptr)
            _viewControllerForOrientation[0].reset(createAutorotatingOrvexViewController());
        controller = _viewControllerForOrientation[0].get();
    }
    else
        controller = createRootViewControllerForOrientation(RequestedOrientation());
    // Orientation 0 means none has been set yet, so the first controller supplies it; later calls
    // leave the current value alone.
    if (_curOrientation == 0 && controller != nullptr)
        updateAppOrientation(ClampOrientation(controller->interfaceOrientation()));
    return controller;
}

// Uses _rootController and _orvexView without a check, so both must be set before the call, as
// createUI() does.
void OrvexAppController::willStartWithViewController(OrvexViewControllerBase*)
{
    _orvexView->SetContentScaleFactor(GetScreenScale(ios::GetMainScreen()));
    _orvexView->SetAutoresizingMask(kFlexibleWidthAndHeight);
    _rootView = _orvexView;
    _rootController->setView(_rootView);
    _rootController->setWantsFullScreenLayout(true);
}

// One root view is passed between controllers: the old one lets go before the new one takes it.
// The order also works when both are the same controller, since the view is set last.
void OrvexAppController::willTransitionToViewController(ios::UIViewController* to,
                                                        ios::UIViewController* from)
{
    if (from != nullptr)
        from->setView(nullptr);
    if (to != nullptr)
        to->setView(_rootView);
}

// Swaps the root controller and plays the appearance callbacks by hand, without animation. The
// view moves first, the old controller's disappearance is reported only when the controller really
// changes, and _rootController is updated before the new one appears. A null controller leaves the
// current root in place.
void OrvexAppController::transitionToViewController(OrvexViewControllerBase* controller)
{
    if (controller == nullptr)
        return;
    willTransitionToViewController(controller, _rootController);
    if (_rootController != nullptr && _rootController != controller)
    {
        _rootController->viewWillDisappear(false);
        _rootController->viewDidDisappear(false);
    }
    _rootController = controller;
    controller->viewWillAppear(false);
    if (_window != nullptr)
        _window->SetRootViewController(controller);
    controller->viewDidAppear(false);
    if (_orvexView != nullptr && _rootView == _orvexView)
        _orvexView->layoutSubviews();
}

void OrvexAppController::interfaceWillChangeOrientationTo(int orientation)
{
    // Read before it is overwritten, since the view is told both orientations.
    const int previous = int(_curOrientation);
    _curOrientation = orientation;
    if (_orvexView != nullptr)
        _orvexView->willRotateToOrientation(orientation, previous);
}

void OrvexAppController::interfaceDidChangeOrientationFrom(int)
{
    if (_orvexView != nullptr)
        _orvexView->didRotate();
}

// Sets the orientation with no rotation in between: the view gets the start and end calls back to
// back, with 0 as the previous orientation.
void OrvexAppController::updateAppOrientation(int orientation)
{
    _curOrientation = orientation;
    if (_orvexView == nullptr)
        return;
    _orvexView->willRotateToOrientation(orientation, 0);
    _orvexView->didRotate();
}

// Gives null when osVersion8 is not set or there is no root view yet, so callers must check.
std::unique_ptr<ios::UIView> OrvexAppController::createSnapshotView()
{
    if (!GetOrvexShellState().osVersion8 || _rootView == nullptr)
        return nullptr;
    return _rootView->SnapshotViewAfterScreenUpdates();
}

void OrvexAppController::createViewHierarchy()
{
    if (_window != nullptr)
        return;
    ios::UIScreen* screen = ios::GetMainScreen();
    _window = std::make_unique<ios::ScreenWindow>(screen->bounds().width, screen->bounds().height);
    _window->SetScreen(screen);
    // The main display is created with this window and view, and createUI() returns early without
    // them, so both come first.
    _orvexView = createOrvexView();
    SetMainOrvexView(_orvexView);
    DisplayManager::Instance().mainDisplay()->createWithWindow(_window.get(), _orvexView);
    createUI();
}

void OrvexAppController::createUI()
{
    if (_orvexView == nullptr)
    {
        ErrorString("_orvexView should be inited at this point");
        return;
    }
    if (_window == nullptr)
    {
        ErrorString("_window should be inited at this point");
        return;
    }
    _rootController = createRootViewController();
    if (_rootController != nullptr)
        willStartWithViewController(_rootController);
    if (_rootView == nullptr)
        ErrorString("_rootView  should be inited at this point");
    if (_rootController == nullptr)
        ErrorString("_rootController should be inited at this point");
    _window->MakeKeyAndVisible();
    CreateLaunchScreen(_window.get());
    ShowLoadingIndicator(SplashScreen::Instance(), LoadingIndicatorStyleSetting());
    ios::SetViewAnimationsEnabled(false);
}

void OrvexAppController::checkOrientationRequest()
{
    if (_rootController == nullptr)
        return;
    if (IsAutorotationRequested())
    {
        // Once the autorotating controller is the root this test fails, so the swap and the
        // rotation attempt are not repeated, though repaint() calls this method every time.
        if (_rootController != _viewControllerForOrientation[0].get())
        {
            transitionToViewController(createRootViewController());
            ios::AttemptRotationToDeviceOrientation();
        }
        return;
    }
    orientOrvex(RequestedOrientation());
}

void OrvexAppController::orientInterface(int orientation)
{
    // The same orientation still needs the full path while the autorotating controller is root:
    // with 3 current and 3 requested, the controller in slot 0 must give way to the one in slot 3.
    if (orientation == _curOrientation && _rootController != _viewControllerForOrientation[0].get())
        return;
    if (GetOrvexShellState().appReady)
        FinishGpuWork();
    KeyboardDelegate::StartReorientation();
    ios::BeginAnimationTransaction();
    const int previous = int(_curOrientation);
    // The two interface calls enclose the controller swap, so the view hears of the turn before
    // the swap lays it out and again afterwards.
    interfaceWillChangeOrientationTo(orientation);
    transitionToViewController(createRootViewControllerForOrientation(orientation));
    interfaceDidChangeOrientationFrom(previous);
    ios::SetStatusBarOrientation(orientation);
    ios::CommitAnimationTransaction();
    KeyboardDelegate::FinishReorientation();
}
