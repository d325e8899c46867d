#pragma once

#include "Platform/iOS/Foundation/NotificationCenter.h"
#include "Platform/iOS/UIKit/ViewController.h"

// The root view controllers of the game view: they answer the platform's
// orientation and status-bar questions from the project's settings and
// announce their appearance and the interface's rotations to plugins.
// OrvexDefaultViewController rotates with the device among the orientations
// the scripts enable; the four others hold one orientation each. Main
// thread only.

// Notification names the controllers post.
extern const char* const kOrvexViewWillAppear;
extern const char* const kOrvexViewDidAppear;
extern const char* const kOrvexViewWillDisappear;
extern const char* const kOrvexViewDidDisappear;
extern const char* const kOrvexInterfaceWillChangeOrientation;
extern const char* const kOrvexInterfaceDidChangeOrientation;
void PostViewControllerNotification(const char* name);

class OrvexViewControllerBase : public ios::UIViewController
{
public:
    // Installs the rotation handlers in this class's record (at every
    // construction): on system version 8.0 and later the size transition,
    // before it the will and did rotate handlers (which alone post the
    // orientation notifications).
    OrvexViewControllerBase();
    static ios::ViewControllerClass* Class();
    ios::ViewControllerClass* GetClass() const override { return Class(); }
    bool shouldAutorotate() const override { return true; }
    // The Info.plist "UIStatusBarHidden", YES when missing (kept after the first answer).
    bool prefersStatusBarHidden() const override;
    // 1 (light content) for "UIStatusBarStyleBlackOpaque" or
    // "UIStatusBarStyleBlackTranslucent", else 0 (kept after the first answer).
    int preferredStatusBarStyle() const override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    // Forgets the cached status-bar answers (tests).
    static void ResetStatusBarCache();
};

class OrvexDefaultViewController : public OrvexViewControllerBase
{
public:
    static ios::ViewControllerClass* Class();
    ios::ViewControllerClass* GetClass() const override { return Class(); }
    int supportedInterfaceOrientations() const override;
};

class OrvexPortraitOnlyViewController : public OrvexViewControllerBase
{
public:
    static ios::ViewControllerClass* Class();
    ios::ViewControllerClass* GetClass() const override { return Class(); }
    int supportedInterfaceOrientations() const override { return 2; }
    void viewWillAppear(bool animated) override;
};

class OrvexPortraitUpsideDownOnlyViewController : public OrvexViewControllerBase
{
public:
    static ios::ViewControllerClass* Class();
    ios::ViewControllerClass* GetClass() const override { return Class(); }
    int supportedInterfaceOrientations() const override { return 4; }
    void viewWillAppear(bool animated) override;
};

class OrvexLandscapeLeftOnlyViewController : public OrvexViewControllerBase
{
public:
    static ios::ViewControllerClass* Class();
    ios::ViewControllerClass* GetClass() const override { return Class(); }
    int supportedInterfaceOrientations() const override { return 16; }
    void viewWillAppear(bool animated) override;
};

class OrvexLandscapeRightOnlyViewController : public OrvexViewControllerBase
{
public:
    static ios::ViewControllerClass* Class();
    ios::ViewControllerClass* GetClass() const override { return Class(); }
    int supportedInterfaceOrientations() const override { return 8; }
    void viewWillAppear(bool animated) override;
};

// A plugin's listener of the controllers' notifications: each handler that is
// set is registered for its notification (any sender).
struct OrvexViewControllerListener
{
    typedef void (*Handler)(OrvexViewControllerListener* listener, const ios::Notification& notification);
    Handler viewDidDisappear = nullptr;
    Handler viewWillDisappear = nullptr;
    Handler viewDidAppear = nullptr;
    Handler viewWillAppear = nullptr;
    Handler interfaceWillChangeOrientation = nullptr;
    Handler interfaceDidChangeOrientation = nullptr;
};
void RegisterViewControllerListener(OrvexViewControllerListener* listener);
void UnregisterViewControllerListener(OrvexViewControllerListener* listener);

// Puts an implementation into a class's record: the class must answer the
// selector (an error "m" otherwise); the implementation is added to the class
// with the found method's types, or replaces the class's own.
void ObjCSetKnownInstanceMethod(ios::ViewControllerClass* klass, const char* selector,
                                ios::IMP implementation);
// With a transition handler on system version 8.0 or later, installs it as
// the class's size transition; otherwise the other two as its will and did
// rotate handlers.
void InstallRotationHandlers(ios::ViewControllerClass* klass,
                             ios::WillRotateToInterfaceOrientationIMP willRotate,
                             ios::DidRotateFromInterfaceOrientationIMP didRotate,
                             ios::ViewWillTransitionToSizeIMP transition);
// Asks the platform to turn the interface to the device's orientation now;
// the screen manager calls it (through the player's service hooks) when the
// allowed orientations change.
void AttemptRotationToDeviceOrientation();
