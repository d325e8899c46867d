#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "Platform/iOS/UIKit/Screen.h"

namespace ios
{
class UIView;

// View controllers and interface rotation. The platform turns the interface
// when the device turns (RotateDevice) or when asked to follow the device
// (AttemptRotationToDeviceOrientation), asking the key window's root view
// controller which orientations it supports: on system version 8.0 and later
// through viewWillTransitionToSize with a transition coordinator whose
// completions run when the rotation ends, before 8.0 through
// willRotateToInterfaceOrientation and didRotateFromInterfaceOrientation.
// The status bar's orientation is the interface orientation (1 portrait, 2
// upside down, 3 landscape right, 4 landscape left). Main thread only.
struct CGAffineTransform
{
    double a = 1.0, b = 0.0, c = 0.0, d = 1.0, tx = 0.0, ty = 0.0;
};

class UIViewControllerTransitionCoordinator
{
public:
    explicit UIViewControllerTransitionCoordinator(const CGAffineTransform& transform)
        : m_Transform(transform)
    {
    }
    // The rotation from the current interface orientation to the new one.
    CGAffineTransform targetTransform() const { return m_Transform; }
    void animateAlongsideTransition(std::function<void()> alongside, std::function<void()> completion);
    // The platform ends the transition: alongside animations, then completions.
    void Finish();

private:
    CGAffineTransform m_Transform;
    std::vector<std::function<void()>> m_Alongside;
    std::vector<std::function<void()>> m_Completions;
};

class UIViewController;

// The object runtime's records of view-controller classes. A class record
// names its superclass and holds the instance methods the class defines
// itself; a method found for a selector is the one of the nearest class up
// the chain. The platform sends the rotation messages through these records
// (the Send functions below), so an implementation added to a class at run
// time answers for the class and every subclass that does not define its own.
// UIViewController's record defines the three rotation methods with the
// platform's own implementations. Main thread only.
typedef void (*IMP)();
typedef void (*ViewWillTransitionToSizeIMP)(UIViewController* self, CGSize size,
                                            UIViewControllerTransitionCoordinator* coordinator);
typedef void (*WillRotateToInterfaceOrientationIMP)(UIViewController* self, int orientation, double duration);
typedef void (*DidRotateFromInterfaceOrientationIMP)(UIViewController* self, int fromOrientation);

extern const char* const
    kViewWillTransitionToSizeSelector; // "viewWillTransitionToSize:withTransitionCoordinator:"
extern const char* const
    kWillRotateToInterfaceOrientationSelector; // "willRotateToInterfaceOrientation:duration:"
extern const char* const kDidRotateFromInterfaceOrientationSelector; // "didRotateFromInterfaceOrientation:"

struct Method
{
    std::string selector;
    std::string types;
    IMP implementation;
};

class ViewControllerClass
{
public:
    ViewControllerClass(const char* name, ViewControllerClass* superclass)
        : m_Name(name), m_Superclass(superclass)
    {
    }
    ViewControllerClass(const ViewControllerClass&) = delete;
    ViewControllerClass& operator=(const ViewControllerClass&) = delete;

    const std::string& name() const { return m_Name; }
    ViewControllerClass* superclass() const { return m_Superclass; }
    // The method of this class or of the nearest superclass defining the
    // selector; null when none does.
    Method* GetInstanceMethod(const char* selector);
    // The method this class defines itself, null when it only inherits one.
    Method* GetOwnInstanceMethod(const char* selector);
    // Adds a method to this class; false, and nothing changes, when the class
    // already defines the selector itself.
    bool AddMethod(const char* selector, IMP implementation, const char* types);
    size_t OwnMethodCount() const { return m_Methods.size(); }

private:
    std::string m_Name;
    ViewControllerClass* m_Superclass;
    // Stable addresses: a Method* stays valid while methods are added.
    std::deque<Method> m_Methods;
};

// Replaces the method's implementation; answers the previous one.
IMP SetMethodImplementation(Method* method, IMP implementation);

class UIViewController
{
public:
    // UIViewController's own class record.
    static ViewControllerClass* Class();
    // The record of this object's class; subclasses with a record of their
    // own answer it.
    virtual ViewControllerClass* GetClass() const { return Class(); }

    UIViewController() = default;
    virtual ~UIViewController() = default;
    UIViewController(const UIViewController&) = delete;
    UIViewController& operator=(const UIViewController&) = delete;

    UIView* view() const { return m_View; }
    void setView(UIView* view) { m_View = view; }
    // Mask of 1 << orientation.
    virtual int supportedInterfaceOrientations() const { return 30; }
    virtual bool shouldAutorotate() const { return true; }
    virtual bool prefersStatusBarHidden() const { return false; }
    virtual int preferredStatusBarStyle() const { return 0; }
    virtual void viewWillAppear(bool) {}
    virtual void viewDidAppear(bool) {}
    virtual void viewWillDisappear(bool) {}
    virtual void viewDidDisappear(bool) {}
    // The platform's own implementations of the rotation messages, which
    // UIViewController's class record holds; a class's installed
    // implementation calls them as its base behaviour. They do nothing here.
    void viewWillTransitionToSize(CGSize, UIViewControllerTransitionCoordinator*) {}
    void willRotateToInterfaceOrientation(int, double) {}
    void didRotateFromInterfaceOrientation(int) {}
    // The interface's (status bar's) orientation.
    int interfaceOrientation() const;
    bool wantsFullScreenLayout() const { return m_WantsFullScreenLayout; }
    void setWantsFullScreenLayout(bool wants) { m_WantsFullScreenLayout = wants; }

private:
    UIView* m_View = nullptr;
    bool m_WantsFullScreenLayout = false;
};

// Send a rotation message: the implementation the receiver's class chain
// holds for the selector is called.
void SendViewWillTransitionToSize(UIViewController* controller, CGSize size,
                                  UIViewControllerTransitionCoordinator* coordinator);
void SendWillRotateToInterfaceOrientation(UIViewController* controller, int orientation, double duration);
void SendDidRotateFromInterfaceOrientation(UIViewController* controller, int fromOrientation);

int GetStatusBarOrientation();
void SetStatusBarOrientation(int orientation);
int GetDeviceOrientation();
bool AreViewAnimationsEnabled();
void SetViewAnimationsEnabled(bool enabled);
// Core-animation transactions begun and committed (counted).
void BeginAnimationTransaction();
void CommitAnimationTransaction();
int GetOpenAnimationTransactions();
// The window made key last, null before.
ScreenWindow* GetKeyScreenWindow();
void SetKeyScreenWindow(ScreenWindow* window);

// The device turned: the interface follows when the root controller supports
// the orientation (a flat or unknown orientation, 0 or above 4, is ignored).
void RotateDevice(int orientation);
// Turns the interface to the device's orientation now, when supported.
void AttemptRotationToDeviceOrientation();
// Back to portrait, animations on, no key window (tests).
void ResetInterfaceState();
} // namespace ios
