/*
 * Turns the interface between orientations and delivers the rotation messages through run-time
 * class records. RotateDevice and AttemptRotationToDeviceOrientation both end in TurnInterface,
 * which asks the key window's root controller for consent, sends the messages, stores the new
 * orientation and has the window resize its root view. The Send functions look the implementation
 * up in the controller's class chain at every call. The orientations, animation flag, transaction
 * count and key window are plain file-wide variables without locking.
 */
#include "Platform/iOS/UIKit/ViewController.h"

#include <cmath>
#include <numbers>

#include "Platform/iOS/UIKit/Application.h"

namespace ios
{
namespace
{
int s_StatusBarOrientation = 1;
int s_DeviceOrientation = 1;
bool s_AnimationsEnabled = true;
int s_OpenTransactions = 0;
ScreenWindow* s_KeyWindow = nullptr;

double OrientationAngle(int orientation)
{
    switch (orientation)
    {
    case 2:
        return std::numbers::pi;
    case 3:
        return std::numbers::pi / 2.0;
    case 4:
        return -std::numbers::pi / 2.0;
    default:
        return 0.0;
    }
}

bool IsLandscape(int orientation)
{
    return orientation == 3 || orientation == 4;
}

bool SystemVersionAtLeast8()
{
    // Compared as a number, not as text: atof reads up to a second dot and gives 0 for text that
    // starts with no number, which selects the older message pair.
    return std::atof(GetSystemVersion().c_str()) >= 8.0;
}

// Leaves everything unchanged when there is no key window or root controller, when the interface
// already has this orientation, or when the controller declines.
void TurnInterface(int to)
{
    UIViewController* root = s_KeyWindow != nullptr ? s_KeyWindow->rootViewController() : nullptr;
    const int from = s_StatusBarOrientation;
    // The default mask 30 is 2 + 4 + 8 + 16, so orientations 1 to 4 all pass. With mask 2,
    // orientation 3 tests bit 8 and is refused.
    if (root == nullptr || to == from || !root->shouldAutorotate() ||
        (root->supportedInterfaceOrientations() & (1 << to)) == 0)
        return;
    if (SystemVersionAtLeast8())
    {
        // From 1 to 3 the angle is pi/2, so a and d are about 0, b is 1 and c is -1. From 3 to 4
        // it is -pi, a half turn.
        const double angle = OrientationAngle(to) - OrientationAngle(from);
        CGAffineTransform transform;
        transform.a = std::cos(angle);
        transform.b = std::sin(angle);
        transform.c = -transform.b;
        transform.d = transform.a;
        UIViewControllerTransitionCoordinator coordinator(transform);
        // Read before the window is resized, so the sides must be swapped here when portrait and
        // landscape change places: 320 by 480 is announced as 480 by 320. Turning from 3 to 4
        // keeps the size.
        CGSize size = s_KeyWindow->bounds();
        if (IsLandscape(from) != IsLandscape(to))
            size = CGSize{size.height, size.width};
        // The controller still sees the old orientation during this message. The coordinator is a
        // local, so a receiver may add steps to it but must not keep the pointer.
        SendViewWillTransitionToSize(root, size, &coordinator);
        s_StatusBarOrientation = to;
        s_KeyWindow->ResizeRootView(to);
        // Runs after the orientation and the root view have changed, so the registered steps see
        // the new state.
        coordinator.Finish();
        return;
    }
    // The first message names the orientation to come and is sent before the change; the last
    // names the one left behind and is sent after it.
    SendWillRotateToInterfaceOrientation(root, to, 0.3);
    s_StatusBarOrientation = to;
    s_KeyWindow->ResizeRootView(to);
    SendDidRotateFromInterfaceOrientation(root, from);
}
// An IMP is a plain function pointer and cannot hold a member function, so free functions with an
// explicit self stand in the class record.
void PlatformViewWillTransitionToSize(UIViewController* self, CGSize size,
                                      UIViewControllerTransitionCoordinator* coordinator)
{
    self->UIViewController::viewWillTransitionToSize(size, coordinator);
}

void PlatformWillRotateToInterfaceOrientation(UIViewController* self, int orientation, double duration)
{
    self->UIViewController::willRotateToInterfaceOrientation(orientation, duration);
}

void PlatformDidRotateFromInterfaceOrientation(UIViewController* self, int fromOrientation)
{
    self->UIViewController::didRotateFromInterfaceOrientation(fromOrientation);
}

// The implementation the controller's class chain holds for the selector,
// as the selector's own type. UIViewController's record defines all three,
// so every controller finds one.
template <class T> T Lookup(UIViewController* controller, const char* selector)
{
    // Looked up anew for each message, so an implementation replaced between two sends is used by
    // the second. T must match the selector's real signature, because the call goes through the
    // cast pointer.
    Method* method = controller->GetClass()->GetInstanceMethod(selector);
    return reinterpret_cast<T>(method->implementation);
}
} // namespace

const char* const kViewWillTransitionToSizeSelector = "viewWillTransitionToSize:withTransitionCoordinator:";
const char* const kWillRotateToInterfaceOrientationSelector = "willRotateToInterfaceOrientation:duration:";
const char* const kDidRotateFromInterfaceOrientationSelector = "didRotateFromInterfaceOrientation:";

Method* ViewControllerClass::GetOwnInstanceMethod(const char* selector)
{
    for (Method& method : m_Methods)
        if (method.selector == selector)
            return &method;
    return nullptr;
}

Method* ViewControllerClass::GetInstanceMethod(const char* selector)
{
    for (ViewControllerClass* klass = this; klass != nullptr; klass = klass->m_Superclass)
        if (Method* method = klass->GetOwnInstanceMethod(selector))
            return method;
    return nullptr;
}

// Checks this class alone, so a selector that is merely inherited can be added and then hides the
// superclass's method. Null types are stored as an empty string.
bool ViewControllerClass::AddMethod(const char* selector, IMP implementation, const char* types)
{
    if (GetOwnInstanceMethod(selector) != nullptr)
        return false;
    m_Methods.push_back(Method{selector, types != nullptr ? types : "", implementation});
    return true;
}

// Changes the record the method belongs to. A Method found through GetInstanceMethod may be a
// superclass's, and then every class inheriting it is affected; add an own method first to limit
// the change to one class.
IMP SetMethodImplementation(Method* method, IMP implementation)
{
    const IMP previous = method->implementation;
    method->implementation = implementation;
    return previous;
}

ViewControllerClass* UIViewController::Class()
{
    // Built on the first call, with the three methods added once, so the record is complete before
    // a caller can look anything up in it.
    static ViewControllerClass* const klass = []
    {
        static ViewControllerClass record("UIViewController", nullptr);
        record.AddMethod(kViewWillTransitionToSizeSelector,
                         reinterpret_cast<IMP>(&PlatformViewWillTransitionToSize), "v@:{CGSize=dd}@");
        record.AddMethod(kWillRotateToInterfaceOrientationSelector,
                         reinterpret_cast<IMP>(&PlatformWillRotateToInterfaceOrientation), "v@:qd");
        record.AddMethod(kDidRotateFromInterfaceOrientationSelector,
                         reinterpret_cast<IMP>(&PlatformDidRotateFromInterfaceOrientation), "v@:q");
        return &record;
    }();
    return klass;
}

void SendViewWillTransitionToSize(UIViewController* controller, CGSize size,
                                  UIViewControllerTransitionCoordinator* coordinator)
{
    Lookup<ViewWillTransitionToSizeIMP>(controller, kViewWillTransitionToSizeSelector)(controller, size,
                                                                                       coordinator);
}

void SendWillRotateToInterfaceOrientation(UIViewController* controller, int orientation, double duration)
{
    Lookup<WillRotateToInterfaceOrientationIMP>(controller, kWillRotateToInterfaceOrientationSelector)(
        controller, orientation, duration);
}

void SendDidRotateFromInterfaceOrientation(UIViewController* controller, int fromOrientation)
{
    Lookup<DidRotateFromInterfaceOrientationIMP>(controller, kDidRotateFromInterfaceOrientationSelector)(
        controller, fromOrientation);
}

void UIViewControllerTransitionCoordinator::animateAlongsideTransition(std::function<void()> alongside,
                                                                       std::function<void()> completion)
{
    // Empty functions are dropped here because Finish calls each stored step unchecked, and
    // calling an empty std::function throws.
    if (alongside)
        m_Alongside.push_back(std::move(alongside));
    if (completion)
        m_Completions.push_back(std::move(completion));
}

void UIViewControllerTransitionCoordinator::Finish()
{
    for (auto& step : m_Alongside)
        step();
    for (auto& step : m_Completions)
        step();
    // Emptied so that a second Finish does not run the same steps again.
    m_Alongside.clear();
    m_Completions.clear();
}

int UIViewController::interfaceOrientation() const
{
    return s_StatusBarOrientation;
}

int GetStatusBarOrientation()
{
    return s_StatusBarOrientation;
}
// Sets the value alone: no controller is asked or told, and the root view is not resized.
void SetStatusBarOrientation(int orientation)
{
    s_StatusBarOrientation = orientation;
}
int GetDeviceOrientation()
{
    return s_DeviceOrientation;
}
bool AreViewAnimationsEnabled()
{
    return s_AnimationsEnabled;
}
void SetViewAnimationsEnabled(bool enabled)
{
    s_AnimationsEnabled = enabled;
}
void BeginAnimationTransaction()
{
    ++s_OpenTransactions;
}
void CommitAnimationTransaction()
{
    --s_OpenTransactions;
}
int GetOpenAnimationTransactions()
{
    return s_OpenTransactions;
}
ScreenWindow* GetKeyScreenWindow()
{
    return s_KeyWindow;
}
void SetKeyScreenWindow(ScreenWindow* window)
{
    s_KeyWindow = window;
}

void RotateDevice(int orientation)
{
    if (orientation < 1 || orientation > 4)
        return;
    // Recorded even if the interface then stays as it is. A controller that refuses orientation 3
    // now can allow it later, and AttemptRotationToDeviceOrientation will catch up.
    s_DeviceOrientation = orientation;
    TurnInterface(orientation);
}

void AttemptRotationToDeviceOrientation()
{
    TurnInterface(s_DeviceOrientation);
}

// Sends no rotation messages and merely forgets the key window, without destroying it.
void ResetInterfaceState()
{
    s_StatusBarOrientation = s_DeviceOrientation = 1;
    s_AnimationsEnabled = true;
    s_OpenTransactions = 0;
    s_KeyWindow = nullptr;
}
} // namespace ios
