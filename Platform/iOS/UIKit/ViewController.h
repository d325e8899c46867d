#pragma once

#include <functional>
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
    explicit UIViewControllerTransitionCoordinator(const CGAffineTransform& transform) : m_Transform(transform) {}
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

class UIViewController
{
public:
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
    virtual void viewWillTransitionToSize(CGSize, UIViewControllerTransitionCoordinator*) {}
    virtual void willRotateToInterfaceOrientation(int, double) {}
    virtual void didRotateFromInterfaceOrientation(int) {}
    // The interface's (status bar's) orientation.
    int interfaceOrientation() const;
    bool wantsFullScreenLayout() const { return m_WantsFullScreenLayout; }
    void setWantsFullScreenLayout(bool wants) { m_WantsFullScreenLayout = wants; }

private:
    UIView* m_View = nullptr;
    bool m_WantsFullScreenLayout = false;
};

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
