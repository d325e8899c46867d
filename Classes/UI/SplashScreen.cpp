/*
 * Builds, turns and takes down the view shown while the engine starts, and runs a spinner that can
 * be shown with it. CreateLaunchScreen makes the controller, whose create fills the shared setting
 * and then the flags, because the picture, the orientation mask and the rotation handlers read
 * them. A later rotation reaches the handlers below: a rotating screen looks up its picture again,
 * any other has one fixed orientation applied again. RemoveLaunchScreen undoes the links between
 * window, controller and view before it frees the objects.
 */
#include "Classes/UI/SplashScreen.h"

#include "Platform/iOS/Foundation/Bundle.h"
#include "Platform/iOS/UIKit/Application.h"
#include "Platform/iOS/UIKit/Device.h"
#include "Runtime/iOS/Device/DeviceServices.h"

namespace
{
// These own the objects; the window and the controller are handed plain pointers to them, so the
// links must be cut before a reset.
std::unique_ptr<SplashScreenController> s_Controller;
std::unique_ptr<SplashScreen> s_Splash;
std::unique_ptr<ActivityIndicator> s_Indicator;
LaunchScreenSetting s_Setting;
LaunchScreenFlags s_Flags;

// The orientation for a launch screen whose flags say it does not rotate: 3 when it is fixed to
// landscape, else 1.
int FixedOrientation()
{
    return s_Flags.fixedLandscape ? 3 : 1;
}

AffineTransform FromPlatform(const ios::CGAffineTransform& t)
{
    return AffineTransform{t.a, t.b, t.c, t.d, t.tx, t.ty};
}
// The launch screen's rotation handlers, each followed by the platform's own
// handling.
void SplashWillRotate(ios::UIViewController* self, int orientation, double duration)
{
    // The new picture is looked up before the platform's handling. Clamping turns a value outside
    // the four orientations, such as 5, into 1.
    if (s_Flags.rotates && s_Splash != nullptr)
        s_Splash->updateOrientation(ClampOrientation(orientation));
    self->ios::UIViewController::willRotateToInterfaceOrientation(orientation, duration);
}

void SplashDidRotate(ios::UIViewController* self, int orientation)
{
    // The platform has turned the interface by now, so a screen that must not rotate gets its
    // fixed orientation applied again.
    if (!s_Flags.rotates && s_Splash != nullptr)
        ApplyOrientationToView(self, *s_Splash, FixedOrientation());
    self->ios::UIViewController::didRotateFromInterfaceOrientation(orientation);
}

void SplashWillTransition(ios::UIViewController* self, ios::CGSize size,
                          ios::UIViewControllerTransitionCoordinator* coordinator)
{
    if (coordinator != nullptr)
    {
        // The coordinator gives a transform, not an orientation, so the target is worked out from
        // the current one: 1 turned by 90 degrees gives 3.
        const int target = OrientationAfterTransform(ControllerOrientation(self),
                                                     FromPlatform(coordinator->targetTransform()));
        if (s_Flags.rotates && s_Splash != nullptr)
            s_Splash->updateOrientation(target);
        coordinator->animateAlongsideTransition(nullptr,
                                                [self]
                                                {
                                                    // This runs after the handler has returned, when
                                                    // RemoveLaunchScreen may already have released the
                                                    // splash, so the pointer is tested again.
                                                    if (!s_Flags.rotates && s_Splash != nullptr)
                                                        ApplyOrientationToView(self, *s_Splash,
                                                                               FixedOrientation());
                                                });
    }
    self->ios::UIViewController::viewWillTransitionToSize(size, coordinator);
}
} // namespace

SplashScreen::SplashScreen(double width, double height) : TransformableView(width, height) {}

SplashScreen::~SplashScreen()
{
    // RemoveLaunchScreen clears m_Window first, so this acts when the splash is destroyed some
    // other way, and the window keeps no pointer to it.
    if (m_Window != nullptr)
        m_Window->RemoveSubview(this);
}

SplashScreen* SplashScreen::Instance()
{
    return s_Splash.get();
}

void SplashScreen::updateOrientation(int orientation)
{
    const std::string nib = LaunchNibName(s_Setting.iPad);
    // The flag alone is not enough: when the bundle lacks the nib, the launch image is used
    // instead.
    if (s_Flags.usesLaunchNib && ios::BundleHasResource(nib, "nib"))
    {
        // The nib view does not depend on the orientation: it is made once, with no size until
        // layoutSubviews, and later calls change nothing.
        if (m_XibView == nullptr)
        {
            m_XibView = std::make_unique<ios::UIView>(0.0, 0.0);
            m_XibName = nib;
        }
        return;
    }
    // No asset catalog holds a "LaunchImage" here: the bundle's file is used.
    m_ImageName = LaunchImageFileName(s_Setting, s_Flags, orientation);
    // A file the bundle lacks gives a null image. The image view is still made or emptied, so the
    // previous orientation's picture does not stay, and m_ImageName keeps the name that was tried.
    ios::UIImagePtr image =
        ios::BundleHasResource(m_ImageName, "png")
            ? ios::UIImage::WithContentsOfFile(ios::BundleResourcePath(m_ImageName, "png"))
            : nullptr;
    if (m_ImageView == nullptr)
        m_ImageView = std::make_unique<ios::UIImageView>(std::move(image));
    else
        m_ImageView->setImage(std::move(image));
}

ios::UIView* SplashScreen::LaidOutSubview() const
{
    return m_XibView != nullptr ? m_XibView.get() : m_ImageView.get();
}

void SplashScreen::layoutSubviews()
{
    if (ios::UIView* subview = LaidOutSubview())
        subview->SetBounds(BoundsWidth(), BoundsHeight());
}

double SplashScreen::SubviewWidth() const
{
    const ios::UIView* subview = LaidOutSubview();
    return subview != nullptr ? subview->BoundsWidth() : 0.0;
}

double SplashScreen::SubviewHeight() const
{
    const ios::UIView* subview = LaidOutSubview();
    return subview != nullptr ? subview->BoundsHeight() : 0.0;
}

void SplashScreen::FreeSubviews()
{
    // The names go with the views, so XibName and ImageName do not report something already freed.
    m_XibView.reset();
    m_ImageView.reset();
    m_XibName.clear();
    m_ImageName.clear();
}

SplashScreenController::SplashScreenController()
{
    // The base constructor has run by now; this call puts the launch screen's handlers into this
    // class's own record and leaves the base's record alone.
    InstallRotationHandlers(Class(), &SplashWillRotate, &SplashDidRotate, &SplashWillTransition);
}

ios::ViewControllerClass* SplashScreenController::Class()
{
    static ios::ViewControllerClass klass("SplashScreenController", OrvexViewControllerBase::Class());
    return &klass;
}

SplashScreenController* SplashScreenController::Instance()
{
    return s_Controller.get();
}

const LaunchScreenFlags& SplashScreenController::Flags()
{
    return s_Flags;
}
const LaunchScreenSetting& SplashScreenController::Setting()
{
    return s_Setting;
}

void SplashScreenController::create(ios::ScreenWindow* window)
{
    ios::UIScreen* screen = ios::GetMainScreen();
    // Starting from a fresh value keeps nothing from an earlier launch screen.
    s_Setting = LaunchScreenSetting{};
    s_Setting.supportedOrientations = ios::GetInfoDictionaryStringArray("UISupportedInterfaceOrientations");
    s_Setting.iPad = ios::GetUserInterfaceIdiom() != 0;
    s_Setting.boundsWidth = screen->bounds().width;
    s_Setting.boundsHeight = screen->bounds().height;
    s_Setting.scale = screen->scale();
    s_Setting.systemVersion = SystemVersionNumber(ios::GetSystemVersion());
    const char* storyboard = GetLaunchStoryboardName();
    // GetLaunchStoryboardName may give null, which a std::string cannot be assigned from.
    s_Setting.launchStoryboardName = storyboard != nullptr ? storyboard : "";
    // The flags come with the landscape flags already cleared for a launch
    // screen that does not rotate.
    s_Flags = ComputeLaunchScreenFlags(s_Setting);

    s_Splash = std::make_unique<SplashScreen>(s_Setting.boundsWidth, s_Setting.boundsHeight);
    SplashScreen& splash = *s_Splash;
    splash.SetContentScaleFactor(s_Setting.scale);
    if (s_Flags.rotates)
        splash.SetAutoresizingMask(18);

    setView(&splash);
    setWantsFullScreenLayout(true);
    if (window != nullptr)
    {
        // The splash remembers its window so that RemoveLaunchScreen and the destructor can detach
        // it. With a null window the view is still built, just not attached.
        splash.SetWindow(window);
        window->AddSubview(&splash);
        window->SetRootViewController(this);
        window->BringSubviewToFront(&splash);
    }
    const int orientation = ControllerOrientation(this);
    splash.updateOrientation(orientation);
    // A fixed screen is turned to its own orientation, whatever the controller reports; a rotating
    // one follows the controller.
    ApplyOrientationToView(this, splash, s_Flags.rotates ? orientation : FixedOrientation());
    // Layout comes last: updateOrientation has to make the subview first, and the subview copies
    // the splash's bounds.
    splash.layoutSubviews();
}

int SplashScreenController::supportedInterfaceOrientations() const
{
    return LaunchScreenOrientationMask(s_Flags);
}

ActivityIndicator::ActivityIndicator(int style) : ios::UIActivityIndicatorView(37.0, 37.0, style) {}

ActivityIndicator* ActivityIndicator::Instance()
{
    return s_Indicator.get();
}

void ActivityIndicator::show(ios::UIView* parent)
{
    // The parent is set before the layout, which reads its bounds: a 320 x 480 parent puts the
    // centre at (160, 240).
    m_Parent = parent;
    startAnimating();
    layoutSubviews();
}

void ActivityIndicator::layoutSubviews()
{
    if (m_Parent == nullptr)
        return;
    m_CenterX = m_Parent->BoundsWidth() / 2.0;
    m_CenterY = m_Parent->BoundsHeight() / 2.0;
}

void CreateLaunchScreen(ios::ScreenWindow* window)
{
    s_Controller = std::make_unique<SplashScreenController>();
    s_Controller->create(window);
}

void RemoveLaunchScreen()
{
    if (s_Splash != nullptr)
    {
        if (ios::ScreenWindow* window = s_Splash->Window())
        {
            window->RemoveSubview(s_Splash.get());
            // The window must not keep a controller that is going away.
            if (window->rootViewController() == s_Controller.get())
                window->SetRootViewController(nullptr);
            // With the window forgotten, the splash's destructor does not remove it a second time.
            s_Splash->SetWindow(nullptr);
        }
        s_Splash->FreeSubviews();
    }
    // The controller drops its pointer to the view before the view is destroyed.
    if (s_Controller != nullptr)
        s_Controller->setView(nullptr);
    s_Splash.reset();
    s_Controller.reset();
}

void ShowLoadingIndicator(ios::UIView* parent, int style)
{
    // The -1 that LoadingIndicatorStyleSetting gives for a missing key ends here, so without the
    // key no spinner appears.
    if (s_Indicator != nullptr || style < 0)
        return;
    s_Indicator = std::make_unique<ActivityIndicator>(style);
    s_Indicator->SetContentScaleFactor(ios::GetMainScreen()->scale());
    s_Indicator->show(parent);
}

void HideLoadingIndicator()
{
    if (s_Indicator == nullptr)
        return;
    s_Indicator->stopAnimating();
    s_Indicator->removeFromSuperview();
    // Releasing the object is what lets a later ShowLoadingIndicator make a new one, perhaps with
    // another style.
    s_Indicator.reset();
}

int LoadingIndicatorStyleSetting()
{
    const std::optional<long> style = ios::GetInfoDictionaryInteger("Orvex_LoadingActivityIndicatorStyle");
    // The test is for presence, not for a nonzero value: a stored 0 is returned as style 0.
    return style.has_value() ? static_cast<int>(*style) : -1;
}
