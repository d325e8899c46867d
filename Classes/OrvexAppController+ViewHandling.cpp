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
constexpr int kFlexibleWidthAndHeight = 18;

// The scripts' orientation; while the core knows none yet (no size reported
// with an orientation), the interface's own.
int RequestedOrientation()
{
    const int requested = GetEffectiveRequestedOrientation();
    return requested >= 1 ? ClampOrientation(requested) : ClampOrientation(ios::GetStatusBarOrientation());
}
} // namespace

OrvexView* OrvexAppController::createOrvexView() { return OrvexView::initFromMainScreen(); }

OrvexViewControllerBase* OrvexAppController::createAutorotatingOrvexViewController()
{
    return new OrvexDefaultViewController();
}

OrvexViewControllerBase* OrvexAppController::createOrvexViewControllerForOrientation(int orientation)
{
    switch (orientation)
    {
    case 1: return new OrvexPortraitOnlyViewController();
    case 2: return new OrvexPortraitUpsideDownOnlyViewController();
    case 3: return new OrvexLandscapeRightOnlyViewController();
    case 4: return new OrvexLandscapeLeftOnlyViewController();
    default:
        ErrorString("bad UIInterfaceOrientation provided");
        return nullptr;
    }
}

OrvexViewControllerBase* OrvexAppController::createRootViewControllerForOrientation(int orientation)
{
    if (orientation < 1 || orientation > 4)
    {
        ErrorString("Bad UIInterfaceOrientation provided");
        return nullptr;
    }
    if (m_ViewControllerForOrientation[orientation] == nullptr)
        m_ViewControllerForOrientation[orientation].reset(createOrvexViewControllerForOrientation(orientation));
    return m_ViewControllerForOrientation[orientation].get();
}

OrvexViewControllerBase* OrvexAppController::viewControllerForOrientation(int slot) const
{
    return slot >= 0 && slot <= 4 ? m_ViewControllerForOrientation[slot].get() : nullptr;
}

OrvexViewControllerBase* OrvexAppController::createRootViewController()
{
    OrvexViewControllerBase* controller = nullptr;
    if (IsAutorotationRequested())
    {
        if (m_ViewControllerForOrientation[0] == nullptr)
            m_ViewControllerForOrientation[0].reset(createAutorotatingOrvexViewController());
        controller = m_ViewControllerForOrientation[0].get();
    }
    else
        controller = createRootViewControllerForOrientation(RequestedOrientation());
    if (m_CurOrientation == 0 && controller != nullptr)
        updateAppOrientation(ClampOrientation(controller->interfaceOrientation()));
    return controller;
}

void OrvexAppController::willStartWithViewController(OrvexViewControllerBase*)
{
    m_OrvexView->SetContentScaleFactor(GetScreenScale(ios::GetMainScreen()));
    m_OrvexView->SetAutoresizingMask(kFlexibleWidthAndHeight);
    m_RootView = m_OrvexView;
    m_RootController->setView(m_RootView);
    m_RootController->setWantsFullScreenLayout(true);
}

void OrvexAppController::willTransitionToViewController(ios::UIViewController* to, ios::UIViewController* from)
{
    if (from != nullptr)
        from->setView(nullptr);
    if (to != nullptr)
        to->setView(m_RootView);
}

void OrvexAppController::transitionToViewController(OrvexViewControllerBase* controller)
{
    if (controller == nullptr)
        return;
    willTransitionToViewController(controller, m_RootController);
    if (m_RootController != nullptr && m_RootController != controller)
    {
        m_RootController->viewWillDisappear(false);
        m_RootController->viewDidDisappear(false);
    }
    m_RootController = controller;
    controller->viewWillAppear(false);
    if (m_Window != nullptr)
        m_Window->SetRootViewController(controller);
    controller->viewDidAppear(false);
    if (m_OrvexView != nullptr && m_RootView == m_OrvexView)
        m_OrvexView->layoutSubviews();
}

void OrvexAppController::interfaceWillChangeOrientationTo(int orientation)
{
    const int previous = int(m_CurOrientation);
    m_CurOrientation = orientation;
    if (m_OrvexView != nullptr)
        m_OrvexView->willRotateToOrientation(orientation, previous);
}

void OrvexAppController::interfaceDidChangeOrientationFrom(int)
{
    if (m_OrvexView != nullptr)
        m_OrvexView->didRotate();
}

void OrvexAppController::updateAppOrientation(int orientation)
{
    m_CurOrientation = orientation;
    if (m_OrvexView == nullptr)
        return;
    m_OrvexView->willRotateToOrientation(orientation, 0);
    m_OrvexView->didRotate();
}

void OrvexAppController::createViewHierarchy()
{
    if (m_Window != nullptr)
        return;
    ios::UIScreen* screen = ios::GetMainScreen();
    m_Window = std::make_unique<ios::ScreenWindow>(screen->bounds().width, screen->bounds().height);
    m_Window->SetScreen(screen);
    m_OrvexView = createOrvexView();
    SetMainOrvexView(m_OrvexView);
    DisplayManager::Instance().mainDisplay()->createWithWindow(m_Window.get(), m_OrvexView);
    createUI();
}

void OrvexAppController::createUI()
{
    if (m_OrvexView == nullptr)
    {
        ErrorString("_orvexView should be inited at this point");
        return;
    }
    if (m_Window == nullptr)
    {
        ErrorString("_window should be inited at this point");
        return;
    }
    m_RootController = createRootViewController();
    if (m_RootController != nullptr)
        willStartWithViewController(m_RootController);
    if (m_RootView == nullptr)
        ErrorString("_rootView  should be inited at this point");
    if (m_RootController == nullptr)
        ErrorString("_rootController should be inited at this point");
    m_Window->MakeKeyAndVisible();
    CreateLaunchScreen(m_Window.get());
    ShowLoadingIndicator(SplashScreen::Instance(), LoadingIndicatorStyleSetting());
    ios::SetViewAnimationsEnabled(false);
}

void OrvexAppController::checkOrientationRequest()
{
    if (m_RootController == nullptr)
        return;
    if (IsAutorotationRequested())
    {
        if (m_RootController != m_ViewControllerForOrientation[0].get())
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
    if (orientation == m_CurOrientation && m_RootController != m_ViewControllerForOrientation[0].get())
        return;
    if (GetOrvexShellState().appReady)
        EntryFinishRendering();
    KeyboardDelegate::StartReorientation();
    ios::BeginAnimationTransaction();
    const int previous = int(m_CurOrientation);
    interfaceWillChangeOrientationTo(orientation);
    transitionToViewController(createRootViewControllerForOrientation(orientation));
    interfaceDidChangeOrientationFrom(previous);
    ios::SetStatusBarOrientation(orientation);
    ios::CommitAnimationTransaction();
    KeyboardDelegate::FinishReorientation();
}
