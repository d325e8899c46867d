#include "Classes/Orvex/tests/DisplayTestSupport.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "Classes/OrvexAppController.h"
#include "Classes/OrvexView.h"
#include "Classes/UI/OrvexViewController.h"
#include "Classes/UI/SplashScreen.h"
#include "Platform/iOS/Foundation/Bundle.h"
#include "Platform/iOS/Foundation/RunLoopClock.h"
#include "Platform/iOS/UIKit/Application.h"
#include "Runtime/iOS/Device/AppDelegateListener.h"
#include "Platform/iOS/UIKit/ViewController.h"
#include "Runtime/Player/Settings/ScreenManager.h"
#include "Testing/LogCapture.h"

namespace
{
std::vector<std::string> s_Posted;
std::vector<const void*> s_PostedObjects;

void Record(OrvexViewControllerListener*, const ios::Notification& notification)
{
    s_Posted.push_back(notification.name);
    s_PostedObjects.push_back(notification.object);
}

// The application controller's view handling on the test displays, with
// graphics started (the surface is real) but no engine frames.
class ViewControllerTest : public DisplayFixture
{
protected:
    void SetUp() override
    {
        DisplayFixture::SetUp();
        ios::ResetInterfaceState();
        GetOrvexShellState() = OrvexShellState();
        GetOrvexShellState().osVersion8 = true;
        GetOrvexShellState().gfxInited = true;
        m_Controller = std::make_unique<OrvexAppController>();
        m_Controller->createViewHierarchy();
        m_Controller->showGameUI();
        GetOrvexShellState().appReady = false;
        s_Posted.clear();
        s_PostedObjects.clear();
        m_Listener.interfaceWillChangeOrientation = &Record;
        m_Listener.interfaceDidChangeOrientation = &Record;
        m_Listener.viewWillAppear = &Record;
        RegisterViewControllerListener(&m_Listener);
    }
    void TearDown() override
    {
        UnregisterViewControllerListener(&m_Listener);
        m_Controller.reset();
        GetOrvexShellState() = OrvexShellState();
        ios::ResetInterfaceState();
        DisplayFixture::TearDown();
    }
    OrvexView& View() { return *m_Controller->orvexView(); }
    OrvexDisplaySurfaceGLES* MainSurface() { return DisplayManager::Instance().mainDisplay()->surfaceGLES(); }

    std::unique_ptr<OrvexAppController> m_Controller;
    OrvexViewControllerListener m_Listener;
};
} // namespace

TEST_F(ViewControllerTest, LaunchInstallsThePortraitControllerAroundTheGameView)
{
    EXPECT_NE(dynamic_cast<OrvexPortraitOnlyViewController*>(m_Controller->rootViewController()), nullptr);
    EXPECT_EQ(m_Controller->rootView(), m_Controller->orvexView());
    EXPECT_EQ(m_Controller->window()->rootViewController(), m_Controller->rootViewController());
    EXPECT_EQ(View().contentOrientation(), 1);
    EXPECT_EQ(View().AutoresizingMask(), 18);
    ASSERT_NE(MainSurface(), nullptr);
    EXPECT_EQ(MainSurface()->systemW, 640u);
    EXPECT_EQ(MainSurface()->systemH, 960u);
}

// The game view takes several touches at once, keeps them to itself, and lets
// accessibility hand touches straight through.
TEST_F(ViewControllerTest, TheGameViewIsOneAccessibleElementOfDirectInteractionWithItsOwnTouches)
{
    EXPECT_TRUE(View().IsMultipleTouchEnabled());
    EXPECT_TRUE(View().IsExclusiveTouch());
    EXPECT_TRUE(View().IsAccessibilityElement());
    EXPECT_EQ(View().AccessibilityTraits(), ios::UIAccessibilityTraitAllowsDirectInteraction);
}

TEST_F(ViewControllerTest, ScriptAskingLandscapeRightUnderPortraitInstallsTheLandscapeControllerAndRebuilds)
{
    GetScreenManager().RequestOrientation(3);
    m_Controller->checkOrientationRequest();
    EXPECT_NE(dynamic_cast<OrvexLandscapeRightOnlyViewController*>(m_Controller->rootViewController()),
              nullptr);
    EXPECT_EQ(ios::GetStatusBarOrientation(), 3);
    EXPECT_EQ(View().contentOrientation(), 3);
    EXPECT_FALSE(View().recreateView());
    EXPECT_EQ(MainSurface()->systemW, 960u);
    EXPECT_EQ(MainSurface()->systemH, 640u);
    EXPECT_EQ(ios::GetOpenAnimationTransactions(), 0);

    // The same orientation again does nothing.
    OrvexViewControllerBase* controller = m_Controller->rootViewController();
    const uint32_t systemFB = MainSurface()->systemFB;
    s_Posted.clear();
    m_Controller->checkOrientationRequest();
    EXPECT_EQ(m_Controller->rootViewController(), controller);
    EXPECT_EQ(MainSurface()->systemFB, systemFB);
    EXPECT_TRUE(s_Posted.empty());
}

TEST_F(ViewControllerTest, AutomaticRotationInstallsTheAutorotatingControllerOnceAndFollowsTheDevice)
{
    // Orientations 1, 3 and 4 (bit 1 << (orientation - 1)).
    GetScreenManager().SetAllowedOrientation(1 | 4 | 8, true);
    ios::RotateDevice(4); // the portrait-only controller does not follow
    EXPECT_EQ(ios::GetStatusBarOrientation(), 1);
    GetScreenManager().RequestOrientation(kAutoRotation);
    m_Controller->checkOrientationRequest();
    OrvexViewControllerBase* autorotating = m_Controller->rootViewController();
    EXPECT_NE(dynamic_cast<OrvexDefaultViewController*>(autorotating), nullptr);
    EXPECT_EQ(autorotating, m_Controller->viewControllerForOrientation(0));
    EXPECT_EQ(autorotating->supportedInterfaceOrientations(), 2 | 8 | 16);
    // The platform was asked to rotate to the device: landscape left.
    EXPECT_EQ(ios::GetStatusBarOrientation(), 4);
    EXPECT_EQ(View().contentOrientation(), 4);
    EXPECT_EQ(MainSurface()->systemW, 960u);
    m_Controller->checkOrientationRequest();
    EXPECT_EQ(m_Controller->rootViewController(), autorotating);
}

TEST_F(ViewControllerTest, AllowingAnOrientationTurnsTheInterfaceToTheDeviceAtOnce)
{
    // A fresh screen manager allows no orientation.
    GetScreenManager().SetAllowedOrientation(kAutorotateToPortrait, true);
    GetScreenManager().RequestOrientation(kAutoRotation);
    m_Controller->checkOrientationRequest();
    ASSERT_NE(dynamic_cast<OrvexDefaultViewController*>(m_Controller->rootViewController()), nullptr);
    ios::RotateDevice(3); // landscape right is not allowed yet
    EXPECT_EQ(ios::GetStatusBarOrientation(), 1);
    EXPECT_EQ(View().contentOrientation(), 1);

    GetScreenManager().SetAllowedOrientation(kAutorotateToLandscapeLeft, true);
    EXPECT_EQ(ios::GetStatusBarOrientation(), 3);
    EXPECT_EQ(View().contentOrientation(), 3);
    EXPECT_EQ(MainSurface()->systemW, 960u);

    // Taking it away again leaves the interface where it is until the device turns.
    GetScreenManager().SetAllowedOrientation(kAutorotateToLandscapeLeft, false);
    EXPECT_EQ(ios::GetStatusBarOrientation(), 3);
    ios::RotateDevice(1);
    EXPECT_EQ(ios::GetStatusBarOrientation(), 1);
}

TEST_F(ViewControllerTest, BoundsChangeWithoutRotationSetsRecreateViewAndTheNextCheckRebuilds)
{
    View().SetBounds(320.0, 460.0);
    View().layoutSubviews();
    EXPECT_TRUE(View().recreateView());
    View().recreateGLESSurfaceIfNeeded();
    EXPECT_FALSE(View().recreateView());
    EXPECT_EQ(MainSurface()->systemH, 920u);
}

TEST_F(ViewControllerTest, ARequestedLowerResolutionRebuildsTheSurfaceWithATargetSmallerThanTheScreen)
{
    GetScreenManager().RequestResolution(320, 480, 1, 60);
    View().recreateGLESSurfaceIfNeeded();
    OrvexDisplaySurfaceGLES* surface = MainSurface();
    EXPECT_EQ(surface->targetW, 320u);
    EXPECT_EQ(surface->targetH, 480u);
    EXPECT_EQ(surface->systemW, 640u);
    EXPECT_NE(surface->targetColorRT, 0u);
    // The engine renders into the target; the screen's surfaces receive it.
    ASSERT_NE(surface->systemColorBuffer, nullptr);
    EXPECT_EQ(surface->engineColorBuffer->width, 320);
    EXPECT_EQ(GetScreenManager().GetWidth(), 320);
}

TEST_F(ViewControllerTest, RotationOnVersion8PostsNoWillChangeOrientation)
{
    GetScreenManager().RequestOrientation(kAutoRotation);
    GetScreenManager().SetAllowedOrientation(15, true);
    m_Controller->checkOrientationRequest();
    s_Posted.clear();
    ios::RotateDevice(3);
    EXPECT_EQ(View().contentOrientation(), 3);
    for (const std::string& name : s_Posted)
    {
        EXPECT_NE(name, kOrvexInterfaceWillChangeOrientation);
        EXPECT_NE(name, kOrvexInterfaceDidChangeOrientation);
    }
}

TEST_F(ViewControllerTest, RotationBeforeVersion8PostsBothOrientationNotifications)
{
    GetOrvexShellState().osVersion8 = false;
    // NOLINTNEXTLINE(performance-unnecessary-copy-initialization): kept to restore; the next line changes it
    const std::string version = ios::GetSystemVersion();
    ios::SetSystemVersion("7.1");
    GetScreenManager().RequestOrientation(kAutoRotation);
    GetScreenManager().SetAllowedOrientation(15, true);
    m_Controller->checkOrientationRequest();
    s_Posted.clear();
    s_PostedObjects.clear();
    ios::RotateDevice(3);
    ios::SetSystemVersion(version);
    EXPECT_EQ(s_Posted, (std::vector<std::string>{kOrvexInterfaceWillChangeOrientation,
                                                  kOrvexInterfaceDidChangeOrientation}));
    // Plug-ins are handed the root view controller as the notifications' object.
    const void* root = GetRootViewController();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(s_PostedObjects, (std::vector<const void*>{root, root}));
    EXPECT_EQ(View().contentOrientation(), 3);
}

TEST_F(ViewControllerTest, StatusBarAnswersComeFromTheInfoPlist)
{
    const std::filesystem::path bundle =
        std::filesystem::temp_directory_path() / ("orvex-bundle-" + std::to_string(::getpid()));
    std::filesystem::create_directories(bundle);
    // NOLINTNEXTLINE(performance-unnecessary-copy-initialization): kept to restore; the next line changes it
    const std::string previous = ios::GetMainBundlePath();
    ios::SetMainBundlePath(bundle.c_str());
    OrvexPortraitOnlyViewController controller;

    std::ofstream(bundle / "Info.plist") << "<plist><dict></dict></plist>";
    OrvexViewControllerBase::ResetStatusBarCache();
    EXPECT_TRUE(controller.prefersStatusBarHidden());
    EXPECT_EQ(controller.preferredStatusBarStyle(), 0);

    std::ofstream(bundle / "Info.plist")
        << "<plist><dict><key>UIStatusBarHidden</key><false/>"
           "<key>UIStatusBarStyle</key><string>UIStatusBarStyleBlackOpaque</string>"
           "</dict></plist>";
    EXPECT_TRUE(controller.prefersStatusBarHidden()); // kept from the first answer
    OrvexViewControllerBase::ResetStatusBarCache();
    EXPECT_FALSE(controller.prefersStatusBarHidden());
    EXPECT_EQ(controller.preferredStatusBarStyle(), 1);

    OrvexViewControllerBase::ResetStatusBarCache();
    ios::SetMainBundlePath(previous.c_str());
    std::filesystem::remove_all(bundle);
}

TEST_F(ViewControllerTest, FixedControllersAnswerTheirOrientationMasks)
{
    const struct
    {
        int orientation, mask;
    } cases[] = {{1, 2}, {2, 4}, {3, 8}, {4, 16}};
    for (const auto& c : cases)
    {
        OrvexViewControllerBase* controller =
            m_Controller->createRootViewControllerForOrientation(c.orientation);
        ASSERT_NE(controller, nullptr);
        EXPECT_EQ(controller->supportedInterfaceOrientations(), c.mask);
        EXPECT_EQ(m_Controller->createRootViewControllerForOrientation(c.orientation), controller);
    }
    LogCapture log;
    log.Expect("Bad UIInterfaceOrientation provided");
    log.Expect("bad UIInterfaceOrientation provided");
    EXPECT_EQ(m_Controller->createRootViewControllerForOrientation(0), nullptr);
    delete m_Controller->createOrvexViewControllerForOrientation(7);
}

namespace
{
std::vector<std::string> s_LifeCycle;

void LifeCycle(AppDelegateListener*, const ios::Notification& notification)
{
    s_LifeCycle.push_back(notification.name);
}

struct PlainDelegate : ios::UIApplicationDelegate
{
};
} // namespace

TEST(ApplicationNotificationTest, ListenersHearTheLifeCycleAndTheScenarioTurnsTheDevice)
{
    ios::UseVirtualClock(true);
    ios::ResetInterfaceState();
    ios::ScreenWindow window(320.0, 480.0);
    ios::UIViewController controller;
    window.MakeKeyAndVisible();
    window.SetRootViewController(&controller);

    AppDelegateListener listener;
    listener.didFinishLaunching = &LifeCycle;
    listener.didBecomeActive = &LifeCycle;
    listener.willTerminate = &LifeCycle;
    RegisterAppDelegateListener(&listener);
    s_LifeCycle.clear();

    ios::Scenario scenario;
    ios::ScenarioStep rotate;
    rotate.event = ios::ApplicationEvent::kRotateDevice;
    rotate.orientation = 4;
    rotate.atTime = 0.5;
    ios::ScenarioStep terminate;
    terminate.event = ios::ApplicationEvent::kTerminate;
    terminate.atTime = 1.0;
    scenario.steps = {rotate, terminate};
    PlainDelegate delegate;
    ios::UIApplicationMain(delegate, scenario);
    UnregisterAppDelegateListener(&listener);
    ios::UseVirtualClock(false);

    EXPECT_EQ(s_LifeCycle, (std::vector<std::string>{"UIApplicationDidFinishLaunchingNotification",
                                                     "UIApplicationDidBecomeActiveNotification",
                                                     "UIApplicationWillTerminateNotification"}));
    EXPECT_EQ(ios::GetDeviceOrientation(), 4);
    EXPECT_EQ(ios::GetStatusBarOrientation(), 4);
    ios::ResetInterfaceState();
}

TEST_F(ViewControllerTest, LaunchScreenAndItsIndicatorShowUntilTheGameViewShows)
{
    m_Controller.reset();
    const std::filesystem::path bundle =
        std::filesystem::temp_directory_path() / ("orvex-launch-" + std::to_string(::getpid()));
    std::filesystem::create_directories(bundle);
    // NOLINTNEXTLINE(performance-unnecessary-copy-initialization): kept to restore; the next line changes it
    const std::string previous = ios::GetMainBundlePath();
    ios::SetMainBundlePath(bundle.c_str());
    std::ofstream(bundle / "Info.plist")
        << "<plist><dict><key>UISupportedInterfaceOrientations</key><array>"
           "<string>UIInterfaceOrientationPortrait</string></array>"
           "<key>Orvex_LoadingActivityIndicatorStyle</key><integer>1</integer></dict></plist>";

    m_Controller = std::make_unique<OrvexAppController>();
    m_Controller->createViewHierarchy();
    SplashScreen* splash = SplashScreen::Instance();
    ASSERT_NE(splash, nullptr);
    EXPECT_EQ(m_Controller->window()->rootViewController(), SplashScreenController::Instance());
    ASSERT_NE(ActivityIndicator::Instance(), nullptr);
    EXPECT_EQ(ActivityIndicator::Instance()->Style(), 1);
    EXPECT_EQ(ActivityIndicator::Instance()->Parent(), splash);
    EXPECT_EQ(splash->ImageName(), "LaunchImage-700@2x");

    m_Controller->showGameUI();
    GetOrvexShellState().appReady = false;
    EXPECT_EQ(SplashScreen::Instance(), nullptr);
    EXPECT_EQ(ActivityIndicator::Instance(), nullptr);
    EXPECT_EQ(m_Controller->window()->rootViewController(), m_Controller->rootViewController());
    const auto& views = m_Controller->window()->subviews();
    EXPECT_EQ(std::count(views.begin(), views.end(), static_cast<ios::UIView*>(m_Controller->rootView())), 1);
    EXPECT_EQ(views.size(), 1u);

    ios::SetMainBundlePath(previous.c_str());
    std::filesystem::remove_all(bundle);
}
