#include "Classes/UI/OrvexViewController.h"

#include <optional>
#include <string>

#include "Classes/OrvexAppController.h"
#include "Classes/OrvexView.h"
#include "Classes/UI/Keyboard.h"
#include "Classes/UI/OrientationHelpers.h"
#include "Platform/iOS/Foundation/Bundle.h"
#include "Platform/iOS/UIKit/Application.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Player/Loop/PlayerLoopHooks.h"
#include "Runtime/iOS/Screen/ScreenManagerIPhone.h"
#include "Runtime/iOS/Shell/CoreEntries.h"

const char* const kOrvexViewWillAppear = "kOrvexViewWillAppear";
const char* const kOrvexViewDidAppear = "kOrvexViewDidAppear";
const char* const kOrvexViewWillDisappear = "kOrvexViewWillDisappear";
const char* const kOrvexViewDidDisappear = "kOrvexViewDidDisappear";
const char* const kOrvexInterfaceWillChangeOrientation = "kOrvexInterfaceWillChangeOrientation";
const char* const kOrvexInterfaceDidChangeOrientation = "kOrvexInterfaceDidChangeOrientation";

namespace
{
std::optional<bool> s_StatusBarHidden;
std::optional<int> s_StatusBarStyle;

AffineTransform FromPlatform(const ios::CGAffineTransform& t)
{
    return AffineTransform{t.a, t.b, t.c, t.d, t.tx, t.ty};
}

void UpdateAppOrientation(int orientation)
{
    if (OrvexAppController* controller = GetAppController())
        controller->updateAppOrientation(orientation);
}

void LayoutView(ios::UIView* view)
{
    if (OrvexView* game = dynamic_cast<OrvexView*>(view))
        game->layoutSubviews();
}

// The rotation handlers of OrvexViewControllerBase, installed in its class
// record. On system version 8.0 and later only the size transition:
void ViewWillTransitionToSize(ios::UIViewController* self, ios::CGSize size,
                              ios::UIViewControllerTransitionCoordinator* coordinator)
{
    const int current = ClampOrientation(self->interfaceOrientation());
    const AffineTransform transform = coordinator != nullptr ? FromPlatform(coordinator->targetTransform())
                                                             : AffineTransform{0, 0, 0, 0, 0, 0};
    const int next = ClampOrientation(OrientationAfterTransform(current, transform));
    // A rotation to an orientation this controller does not take is ignored,
    // without the platform's own handling.
    if ((self->supportedInterfaceOrientations() & (1 << next)) == 0)
        return;
    ios::SetViewAnimationsEnabled(GetUseOSAutorotation());
    KeyboardDelegate::StartReorientation();
    if (OrvexAppController* app = GetAppController())
        app->interfaceWillChangeOrientationTo(next);
    if (coordinator != nullptr)
        coordinator->animateAlongsideTransition(nullptr,
                                                [self, current]
                                                {
                                                    LayoutView(self->view());
                                                    if (OrvexAppController* controller = GetAppController())
                                                        controller->interfaceDidChangeOrientationFrom(
                                                            current);
                                                    KeyboardDelegate::FinishReorientation();
                                                    ios::SetViewAnimationsEnabled(true);
                                                });
    self->ios::UIViewController::viewWillTransitionToSize(size, coordinator);
}

// Before 8.0 the will and did rotate handlers, which post the orientation
// notifications.
void WillRotateToInterfaceOrientation(ios::UIViewController* self, int orientation, double duration)
{
    ios::SetViewAnimationsEnabled(GetUseOSAutorotation());
    if (OrvexAppController* app = GetAppController())
        app->interfaceWillChangeOrientationTo(orientation);
    KeyboardDelegate::StartReorientation();
    PostViewControllerNotification(kOrvexInterfaceWillChangeOrientation);
    self->ios::UIViewController::willRotateToInterfaceOrientation(orientation, duration);
}

void DidRotateFromInterfaceOrientation(ios::UIViewController* self, int orientation)
{
    LayoutView(self->view());
    if (OrvexAppController* app = GetAppController())
        app->interfaceDidChangeOrientationFrom(orientation);
    KeyboardDelegate::FinishReorientation();
    ios::SetViewAnimationsEnabled(true);
    PostViewControllerNotification(kOrvexInterfaceDidChangeOrientation);
    self->ios::UIViewController::didRotateFromInterfaceOrientation(orientation);
}

void Dispatch(void* observer, const ios::Notification& notification)
{
    OrvexViewControllerListener* listener = static_cast<OrvexViewControllerListener*>(observer);
    const struct
    {
        const char* name;
        OrvexViewControllerListener::Handler handler;
    } routes[] = {
        {kOrvexViewDidDisappear, listener->viewDidDisappear},
        {kOrvexViewWillDisappear, listener->viewWillDisappear},
        {kOrvexViewDidAppear, listener->viewDidAppear},
        {kOrvexViewWillAppear, listener->viewWillAppear},
        {kOrvexInterfaceWillChangeOrientation, listener->interfaceWillChangeOrientation},
        {kOrvexInterfaceDidChangeOrientation, listener->interfaceDidChangeOrientation},
    };
    for (const auto& route : routes)
        if (route.handler != nullptr && notification.name == route.name)
            route.handler(listener, notification);
}
} // namespace

void ObjCSetKnownInstanceMethod(ios::ViewControllerClass* klass, const char* selector,
                                ios::IMP implementation)
{
    ios::Method* method = klass != nullptr ? klass->GetInstanceMethod(selector) : nullptr;
    if (method == nullptr)
    {
        ErrorString("m");
        return;
    }
    if (!klass->AddMethod(selector, implementation, method->types.c_str()))
        ios::SetMethodImplementation(method, implementation);
}

void InstallRotationHandlers(ios::ViewControllerClass* klass,
                             ios::WillRotateToInterfaceOrientationIMP willRotate,
                             ios::DidRotateFromInterfaceOrientationIMP didRotate,
                             ios::ViewWillTransitionToSizeIMP transition)
{
    if (transition != nullptr && CompareVersionTexts(ios::GetSystemVersion().c_str(), "8.0") >= 0)
    {
        ObjCSetKnownInstanceMethod(klass, ios::kViewWillTransitionToSizeSelector,
                                   reinterpret_cast<ios::IMP>(transition));
        return;
    }
    // A missing handler leaves the class's present one.
    if (willRotate != nullptr)
        ObjCSetKnownInstanceMethod(klass, ios::kWillRotateToInterfaceOrientationSelector,
                                   reinterpret_cast<ios::IMP>(willRotate));
    if (didRotate != nullptr)
        ObjCSetKnownInstanceMethod(klass, ios::kDidRotateFromInterfaceOrientationSelector,
                                   reinterpret_cast<ios::IMP>(didRotate));
}

void PostViewControllerNotification(const char* name)
{
    ios::PostNotification(ios::Notification{name, GetRootViewController(), {}});
}

OrvexViewControllerBase::OrvexViewControllerBase()
{
    InstallRotationHandlers(Class(), &WillRotateToInterfaceOrientation, &DidRotateFromInterfaceOrientation,
                            &ViewWillTransitionToSize);
}

ios::ViewControllerClass* OrvexViewControllerBase::Class()
{
    static ios::ViewControllerClass klass("OrvexViewControllerBase", ios::UIViewController::Class());
    return &klass;
}

ios::ViewControllerClass* OrvexDefaultViewController::Class()
{
    static ios::ViewControllerClass klass("OrvexDefaultViewController", OrvexViewControllerBase::Class());
    return &klass;
}

ios::ViewControllerClass* OrvexPortraitOnlyViewController::Class()
{
    static ios::ViewControllerClass klass("OrvexPortraitOnlyViewController",
                                          OrvexViewControllerBase::Class());
    return &klass;
}

ios::ViewControllerClass* OrvexPortraitUpsideDownOnlyViewController::Class()
{
    static ios::ViewControllerClass klass("OrvexPortraitUpsideDownOnlyViewController",
                                          OrvexViewControllerBase::Class());
    return &klass;
}

ios::ViewControllerClass* OrvexLandscapeLeftOnlyViewController::Class()
{
    static ios::ViewControllerClass klass("OrvexLandscapeLeftOnlyViewController",
                                          OrvexViewControllerBase::Class());
    return &klass;
}

ios::ViewControllerClass* OrvexLandscapeRightOnlyViewController::Class()
{
    static ios::ViewControllerClass klass("OrvexLandscapeRightOnlyViewController",
                                          OrvexViewControllerBase::Class());
    return &klass;
}

bool OrvexViewControllerBase::prefersStatusBarHidden() const
{
    if (!s_StatusBarHidden.has_value())
        s_StatusBarHidden = ios::GetInfoDictionaryBool("UIStatusBarHidden").value_or(true);
    return *s_StatusBarHidden;
}

int OrvexViewControllerBase::preferredStatusBarStyle() const
{
    if (!s_StatusBarStyle.has_value())
    {
        const std::string style = ios::GetInfoDictionaryString("UIStatusBarStyle").value_or("");
        s_StatusBarStyle =
            style == "UIStatusBarStyleBlackOpaque" || style == "UIStatusBarStyleBlackTranslucent" ? 1 : 0;
    }
    return *s_StatusBarStyle;
}

void OrvexViewControllerBase::ResetStatusBarCache()
{
    s_StatusBarHidden.reset();
    s_StatusBarStyle.reset();
}

void OrvexViewControllerBase::viewWillAppear(bool)
{
    PostViewControllerNotification(kOrvexViewWillAppear);
}
void OrvexViewControllerBase::viewDidAppear(bool)
{
    PostViewControllerNotification(kOrvexViewDidAppear);
}
void OrvexViewControllerBase::viewWillDisappear(bool)
{
    PostViewControllerNotification(kOrvexViewWillDisappear);
}
void OrvexViewControllerBase::viewDidDisappear(bool)
{
    PostViewControllerNotification(kOrvexViewDidDisappear);
}

int OrvexDefaultViewController::supportedInterfaceOrientations() const
{
    if (!IsAutorotationRequested())
        ErrorString("OrvexDefaultViewController should be used only if orvex is set to autorotate");
    int mask = 0;
    for (int orientation = 1; orientation <= 4; ++orientation)
        if (IsOrientationEnabled(orientation))
            mask |= 1 << orientation;
    return mask;
}

void OrvexPortraitOnlyViewController::viewWillAppear(bool animated)
{
    UpdateAppOrientation(1);
    OrvexViewControllerBase::viewWillAppear(animated);
}

void OrvexPortraitUpsideDownOnlyViewController::viewWillAppear(bool animated)
{
    UpdateAppOrientation(2);
    OrvexViewControllerBase::viewWillAppear(animated);
}

void OrvexLandscapeLeftOnlyViewController::viewWillAppear(bool animated)
{
    UpdateAppOrientation(4);
    OrvexViewControllerBase::viewWillAppear(animated);
}

void OrvexLandscapeRightOnlyViewController::viewWillAppear(bool animated)
{
    UpdateAppOrientation(3);
    OrvexViewControllerBase::viewWillAppear(animated);
}

void RegisterViewControllerListener(OrvexViewControllerListener* listener)
{
    if (listener == nullptr)
        return;
    const struct
    {
        OrvexViewControllerListener::Handler handler;
        const char* name;
    } routes[] = {
        {listener->viewDidDisappear, kOrvexViewDidDisappear},
        {listener->viewWillDisappear, kOrvexViewWillDisappear},
        {listener->viewDidAppear, kOrvexViewDidAppear},
        {listener->viewWillAppear, kOrvexViewWillAppear},
        {listener->interfaceWillChangeOrientation, kOrvexInterfaceWillChangeOrientation},
        {listener->interfaceDidChangeOrientation, kOrvexInterfaceDidChangeOrientation},
    };
    for (const auto& route : routes)
        if (route.handler != nullptr)
            ios::AddObserver(listener, route.name, &Dispatch);
}

void UnregisterViewControllerListener(OrvexViewControllerListener* listener)
{
    ios::RemoveObserver(listener);
}

void AttemptRotationToDeviceOrientation()
{
    ios::AttemptRotationToDeviceOrientation();
}

namespace
{
// The screen manager reaches the entry through the player's service hooks.
struct RotationEntryInstaller
{
    RotationEntryInstaller()
    {
        GetPlayerServiceHooks().attemptRotationToDeviceOrientation = &AttemptRotationToDeviceOrientation;
    }
} s_RotationEntryInstaller;
} // namespace
