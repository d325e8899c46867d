/*
 * Drives the banner and interstitial ad wrappers through a simulated ad framework and checks where
 * the banner sits, which platform events are raised and when the player pauses. A test plays the
 * ad network's part by calling Load, Fail, Tap, Unload or FinishAction on the wrapped object. It
 * then reads the outcome from the view, the pending event flags and the player's pause state. The
 * flags and the pause state outlive a test, so the fixture clears them before and after each one.
 */
#include "Classes/OrvexADBanner.h"

#include <gtest/gtest.h>

#include <cstring>

#include "Platform/iOS/Foundation/MainQueue.h"
#include "Runtime/Player/Loop/PlayerLoop.h"
#include "Runtime/iOS/Shell/CoreEntries.h"
#include "Classes/tests/PlayerPauseSupport.h"
#include "Testing/ConsoleCapture.h"
#include "Testing/ObjectModel/ObjectModelTestEnvironment.h"

namespace
{
// Registered during static initialisation, so it is in place before the tests run. Googletest
// takes ownership of the object, so nothing here may delete it.
testing::Environment* const s_Environment = testing::AddGlobalTestEnvironment(new ObjectModelTestEnvironment);

class ADViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::memset(GetPlatformEventFlags().pending, 0, sizeof(GetPlatformEventFlags().pending));
        SetPlayerPauseState(0);
    }
    void TearDown() override
    {
        // Drains the main loop without waiting, so that a block queued by this test cannot run
        // during the next. The flags are cleared after this because a late block could still raise
        // one.
        while (ios::RunMainLoopOnce(0.0))
        {
        }
        std::memset(GetPlatformEventFlags().pending, 0, sizeof(GetPlatformEventFlags().pending));
        SetPlayerPauseState(0);
    }
    static bool Pending(PlatformEvent event) { return GetPlatformEventFlags().pending[event] != 0; }

    ScopedPlayerBuildSettings m_BuildSettings;
    // The 320 x 480 size is the base of the expected centres below. Banners are locals of the test
    // bodies, so they are gone before this parent is.
    ios::UIView m_Parent{320, 480};
};

struct Center
{
    double x, y;
};
Center CenterOf(const OrvexADBanner& banner)
{
    return {banner.view()->Center().x, banner.view()->Center().y};
}
} // namespace

TEST_F(ADViewTest, BannerSitsWhereItsLayoutSaysOnceShown)
{
    // Layout 1 is the bottom edge. Before the first show the centre rests a whole parent height
    // below the screen, 480 + 480 = 960; a banner hidden later rests only its own height below,
    // 480 + 50 = 530.
    OrvexADBanner banner(&m_Parent, 1);
    EXPECT_FALSE(banner.adVisible());
    // Made hidden below the screen, already at the standard banner's size.
    EXPECT_EQ(CenterOf(banner).y, 480.0 + 480.0);
    EXPECT_EQ(banner.view()->BoundsWidth(), 320.0);
    EXPECT_EQ(banner.view()->BoundsHeight(), 50.0);
    EXPECT_EQ(banner.view()->Superview(), &m_Parent);
    EXPECT_EQ(banner.view()->AutoresizingMask(), 18);

    banner.showBanner(true);
    EXPECT_TRUE(banner.adVisible());
    EXPECT_EQ(CenterOf(banner).x, 160.0);
    EXPECT_EQ(CenterOf(banner).y, 455.0);
    // A new layout moves a visible banner at once, with no second showBanner: the top edge gives
    // 50 / 2 = 25.
    banner.layoutBanner(0);
    EXPECT_EQ(CenterOf(banner).y, 25.0);
    banner.showBanner(false);
    EXPECT_EQ(CenterOf(banner).y, 480.0 + 50.0);
    // Hiding works by position alone; the view's own hidden flag stays off.
    EXPECT_FALSE(banner.view()->IsHidden());
}

TEST_F(ADViewTest, MediumRectangleAtBottomRightAndManualCentre)
{
    OrvexADBanner banner(&m_Parent, 5, 1);
    banner.showBanner(true);
    EXPECT_EQ(CenterOf(banner).x, 320.0 - 300.0 / 2.0);
    EXPECT_EQ(CenterOf(banner).y, 480.0 - 250.0 / 2.0);
    // With layout -1 a medium rectangle takes both coordinates from the user's point. A standard
    // banner would keep its x centred at 160.
    banner.layoutBanner(-1);
    banner.positionForUserLayout(ios::CGPoint{100, 200});
    EXPECT_EQ(CenterOf(banner).x, 100.0);
    EXPECT_EQ(CenterOf(banner).y, 200.0);
}

TEST_F(ADViewTest, LoadFailureHidesTheBannerBelowTheScreen)
{
    OrvexADBanner banner(&m_Parent, 1);
    banner.view()->Load();
    EXPECT_TRUE(Pending(kPlatformEventBannerWasLoaded));
    // Shown first, so that the failure has a visible banner to hide.
    banner.showBanner(true);
    ConsoleCapture console;
    banner.view()->Fail(ios::NSError{3, "no ad inventory"});
    EXPECT_EQ(console.text(), "ADBannerView error: no ad inventory\n");
    EXPECT_FALSE(banner.adVisible());
    EXPECT_EQ(CenterOf(banner).y, 480.0 + 50.0);
    EXPECT_TRUE(Pending(kPlatformEventBannerFailedToLoad));
}

TEST_F(ADViewTest, BannerActionPausesThePlayerUntilItFinishes)
{
    OrvexADBanner banner(&m_Parent, 1);
    EXPECT_TRUE(banner.view()->Tap(false));
    EXPECT_TRUE(EntryIsPaused());
    // The click is reported when the action finishes, not at the tap.
    EXPECT_FALSE(Pending(kPlatformEventBannerWasClicked));
    banner.view()->FinishAction();
    EXPECT_FALSE(EntryIsPaused());
    EXPECT_TRUE(Pending(kPlatformEventBannerWasClicked));
    // An action that leaves the application does not pause.
    EXPECT_TRUE(banner.view()->Tap(true));
    EXPECT_FALSE(EntryIsPaused());
}

TEST_F(ADViewTest, InterstitialReloadsOnlyWithAutoReload)
{
    OrvexViewControllerBase controller;
    OrvexInterstitialAd manual(&controller, false);
    ASSERT_NE(manual.interstitial(), nullptr);
    manual.interstitial()->Load();
    EXPECT_TRUE(Pending(kPlatformEventInterstitialWasLoaded));
    manual.interstitial()->Unload();
    EXPECT_EQ(manual.interstitial(), nullptr);

    OrvexInterstitialAd automatic(&controller, true);
    // With auto-reload the unloaded ad is replaced within the call, and the replacement has not
    // loaded yet.
    automatic.interstitial()->Unload();
    ASSERT_NE(automatic.interstitial(), nullptr);
    EXPECT_FALSE(automatic.interstitial()->IsLoaded());

    // An error is printed and a fresh interstitial is loaded, auto-reload or not.
    ConsoleCapture console;
    OrvexInterstitialAd failing(&controller, false);
    const ios::ADInterstitialAd* before = failing.interstitial();
    failing.interstitial()->Fail(ios::NSError{1, "server down"});
    EXPECT_EQ(console.text(), "ADInterstitialAd error: server down\n");
    ASSERT_NE(failing.interstitial(), nullptr);
    // Counting shows that replaced ads were destroyed, which an address could not, since a new
    // object may reuse the old one's memory. The two left belong to automatic and failing; manual
    // holds none.
    EXPECT_EQ(ios::ADInterstitialAd::LiveCount(), 2);
    (void)before;
}

TEST_F(ADViewTest, ShownInterstitialPausesWhileItCoversTheGame)
{
    OrvexViewControllerBase controller;
    OrvexInterstitialAd ad(&controller, true);
    ad.interstitial()->Load();
    ad.show();
    EXPECT_TRUE(ad.interstitial()->IsPresented());
    EXPECT_TRUE(EntryIsPaused());
    EXPECT_TRUE(ad.interstitial()->BeginAction());
    EXPECT_TRUE(Pending(kPlatformEventInterstitialWasViewed));
    // Kept only for comparing addresses; the reload below may destroy the object, so it must not
    // be dereferenced after that.
    const ios::ADInterstitialAd* shown = ad.interstitial();
    ad.interstitial()->FinishAction();
    EXPECT_FALSE(EntryIsPaused());
    // The reload comes on the next turn of the main run loop.
    EXPECT_EQ(ad.interstitial(), shown);
    ios::RunMainLoopOnce(0.0);
    ASSERT_NE(ad.interstitial(), nullptr);
    EXPECT_FALSE(ad.interstitial()->IsLoaded());
    // The listener is gone: covering the view again does not pause.
    controller.viewDidDisappear(false);
    EXPECT_FALSE(EntryIsPaused());
}
