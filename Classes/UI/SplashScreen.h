#pragma once

#include <memory>
#include <string>

#include "Classes/UI/LaunchScreen.h"
#include "Classes/UI/OrientationHelpers.h"
#include "Classes/UI/OrvexViewController.h"
#include "Platform/iOS/UIKit/ActivityIndicatorView.h"
#include "Platform/iOS/UIKit/ImageView.h"
#include "Platform/iOS/UIKit/Screen.h"

// The launch screen shown while the engine starts: a copy of the launch nib
// or of the launch image matching the screen, turned within the supported
// orientations, with an optional loading indicator over it. Main thread only.

// The launch screen's view. Its subviews are the launch nib's first view or
// the image view of the launch image (the bundle's file, looked up by name).
class SplashScreen : public TransformableView
{
public:
    SplashScreen(double width, double height);
    ~SplashScreen() override;

    // The instance while the launch screen exists, else null.
    static SplashScreen* Instance();

    void updateOrientation(int orientation);
    void layoutSubviews();
    void FreeSubviews();

    bool HasXibView() const { return m_XibView != nullptr; }
    const std::string& XibName() const { return m_XibName; }
    bool HasImageView() const { return m_ImageView != nullptr; }
    // The launch image file last looked up (without ".png"), and whether the
    // bundle has it.
    const std::string& ImageName() const { return m_ImageName; }
    bool HasImage() const { return m_ImageView != nullptr && m_ImageView->image() != nullptr; }
    // The view showing the launch image (null until the first lookup).
    const ios::UIImageView* ImageView() const { return m_ImageView.get(); }
    // The frame of the nib view, or of the image view when there is none (0
    // without either).
    double SubviewWidth() const;
    double SubviewHeight() const;

    // The window the splash was added to (null once removed).
    ios::ScreenWindow* Window() const { return m_Window; }
    void SetWindow(ios::ScreenWindow* window) { m_Window = window; }

private:
    ios::ScreenWindow* m_Window = nullptr;
    // The first view of the launch nib, and the view showing the launch image.
    std::unique_ptr<ios::UIView> m_XibView;
    std::unique_ptr<ios::UIImageView> m_ImageView;
    std::string m_XibName;
    std::string m_ImageName;

    // The nib view, else the image view; null without either.
    ios::UIView* LaidOutSubview() const;
};

class SplashScreenController : public OrvexViewControllerBase
{
public:
    // The base's handlers, then the launch screen's own rotation handlers
    // installed in this class's record.
    SplashScreenController();
    static ios::ViewControllerClass* Class();
    ios::ViewControllerClass* GetClass() const override { return Class(); }
    // The instance while the launch screen exists, else null.
    static SplashScreenController* Instance();

    // Reads the orientation flags, makes the splash and shows it in `window`
    // with this controller as the window's root view controller.
    void create(ios::ScreenWindow* window);
    bool shouldAutorotate() const override { return true; }
    int supportedInterfaceOrientations() const override;

    // The process-wide launch-screen flags as `create` set them.
    static const LaunchScreenFlags& Flags();
    static const LaunchScreenSetting& Setting();
};

// The spinning loading indicator, one at most.
class ActivityIndicator : public ios::UIActivityIndicatorView
{
public:
    explicit ActivityIndicator(int style);
    static ActivityIndicator* Instance();

    void show(ios::UIView* parent);
    void layoutSubviews();
    void removeFromSuperview() { m_Parent = nullptr; }

    ios::UIView* Parent() const { return m_Parent; }
    double CenterX() const { return m_CenterX; }
    double CenterY() const { return m_CenterY; }

private:
    ios::UIView* m_Parent = nullptr;
    double m_CenterX = 0.0;
    double m_CenterY = 0.0;
};

void CreateLaunchScreen(ios::ScreenWindow* window);
void RemoveLaunchScreen();
// Nothing when an indicator exists or the style is below 0.
void ShowLoadingIndicator(ios::UIView* parent, int style);
void HideLoadingIndicator();
// The Info.plist "Orvex_LoadingActivityIndicatorStyle", -1 when missing.
int LoadingIndicatorStyleSetting();
