/*
 * Checks what the launch screen shows for a given screen size, system version and bundle: a nib or
 * an image, its name, its rotation and the loading indicator on top. Each test sets up the
 * screens, writes a temporary bundle, makes the window visible and then calls CreateLaunchScreen,
 * which picks its content from that state. The controller, splash and indicator are reached
 * through Instance(), which returns null once they are removed. Since all of this is global,
 * TearDown takes everything down again and resets the screens, version and bundle path.
 */
#include "Classes/UI/SplashScreen.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "Platform/iOS/Foundation/Bundle.h"
#include "Platform/iOS/UIKit/Application.h"
#include "Platform/iOS/UIKit/Device.h"
#include "Platform/iOS/UIKit/Image.h"
#include "Platform/iOS/UIKit/ViewController.h"

namespace
{
// A bundle folder with an Info.plist and the given resource files. Every
// bundle names the phone's launch nib (the storyboard name is read once).
class SplashScreenTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The process id keeps test processes that run side by side apart. Tests within one
        // process share the path, which is why TearDown deletes the folder.
        m_Folder = std::filesystem::temp_directory_path() / ("orvex-splash-" + std::to_string(::getpid()));
        std::filesystem::create_directories(m_Folder);
        ios::ResetInterfaceState();
        ios::SetHardwareModel("iPhone8,1");
    }
    void TearDown() override
    {
        // The indicator goes before the splash, which is its parent. Both calls also run when a
        // test showed no indicator or has already removed the launch screen, so they have to
        // accept that.
        HideLoadingIndicator();
        RemoveLaunchScreen();
        ios::ResetScreens(320, 480, 2);
        ios::ResetInterfaceState();
        ios::SetSystemVersion("9.3");
        ios::SetMainBundlePath("");
        std::filesystem::remove_all(m_Folder);
    }
    // extraKeys is pasted unescaped into the plist's dictionary and must consist of whole key and
    // value elements. A second call in the same test replaces Info.plist but leaves resource files
    // from the first call in the folder.
    void WriteBundle(const std::vector<std::string>& orientations, const char* extraKeys,
                     const std::vector<std::string>& files)
    {
        std::ofstream plist(m_Folder / "Info.plist");
        plist << "<?xml version=\"1.0\"?>\n<plist version=\"1.0\"><dict>\n"
              << "<key>UILaunchStoryboardName</key><string>LaunchScreen-iPhone</string>\n"
              << "<key>UISupportedInterfaceOrientations</key><array>";
        for (const std::string& orientation : orientations)
            plist << "<string>" << orientation << "</string>";
        plist << "</array>\n" << extraKeys << "</dict></plist>\n";
        for (const std::string& file : files)
        {
            std::ofstream out(m_Folder / file, std::ios::binary);
            // The name alone decides the content: a .png gets a real image of 3 * 2 pixels with 4
            // bytes each, hence the 24 bytes, and other files get a single byte, enough to exist.
            if (file.ends_with(".png"))
            {
                // A 3 x 2 image, so that the image view's size shows it was read.
                const std::vector<uint8_t> png = ios::UIImagePNGRepresentation(
                    ios::UIImage::FromPixels(3, 2, std::vector<uint8_t>(24, 255)));
                out.write(reinterpret_cast<const char*>(png.data()),
                          static_cast<std::streamsize>(png.size()));
            }
            else
                out << "x";
        }
        ios::SetMainBundlePath(m_Folder.c_str());
    }

    std::filesystem::path m_Folder;
    // Stays 320 x 568 whatever size a test gives the screen; the indicator test depends on that
    // difference.
    ios::ScreenWindow m_Window{320, 568};
};

const std::vector<std::string> kLandscapeOnly = {"UIInterfaceOrientationLandscapeRight",
                                                 "UIInterfaceOrientationLandscapeLeft"};
const std::vector<std::string> kAll = {
    "UIInterfaceOrientationPortrait", "UIInterfaceOrientationPortraitUpsideDown",
    "UIInterfaceOrientationLandscapeRight", "UIInterfaceOrientationLandscapeLeft"};
} // namespace

TEST_F(SplashScreenTest, LandscapeOnlyPhoneShowsTheNibTurnedToLandscapeRight)
{
    ios::ResetScreens(320, 568, 2);
    WriteBundle(kLandscapeOnly, "", {"LaunchScreen-iPhone.nib"});
    m_Window.MakeKeyAndVisible();
    CreateLaunchScreen(&m_Window);

    SplashScreenController* controller = SplashScreenController::Instance();
    SplashScreen* splash = SplashScreen::Instance();
    ASSERT_NE(controller, nullptr);
    ASSERT_NE(splash, nullptr);
    // The mask has bit 1 << orientation set, so 8 is landscape right (3) alone, although the plist
    // lists landscape left (16) too.
    EXPECT_EQ(controller->supportedInterfaceOrientations(), 8);
    EXPECT_EQ(m_Window.rootViewController(), controller);
    EXPECT_EQ(ios::GetStatusBarOrientation(), 3);
    EXPECT_TRUE(splash->HasXibView());
    EXPECT_EQ(splash->XibName(), "LaunchScreen-iPhone");
    EXPECT_FALSE(splash->HasImageView());
    // The window already turned to landscape right, so the view needs no turn.
    EXPECT_NEAR(splash->Transform().a, 1.0, 1e-9);
    EXPECT_EQ(splash->ContentScaleFactor(), 2.0);
    ASSERT_EQ(m_Window.subviews().size(), 1u);
    EXPECT_EQ(m_Window.subviews()[0], splash);

    // The controller and splash pointers taken above are not used after this call; the checks go
    // through Instance() and the window.
    RemoveLaunchScreen();
    EXPECT_EQ(SplashScreen::Instance(), nullptr);
    EXPECT_EQ(SplashScreenController::Instance(), nullptr);
    EXPECT_TRUE(m_Window.subviews().empty());
    EXPECT_EQ(m_Window.rootViewController(), nullptr);
}

TEST_F(SplashScreenTest, RotatingScreenLooksUpTheImageOfEachOrientation)
{
    ios::ResetScreens(414, 736, 3);
    // The plist names a nib, but no nib file is written, so the splash falls back to an image.
    // Just the portrait image exists, which makes the lookup after the turn miss.
    WriteBundle(kAll, "", {"LaunchImage-800-Portrait-736h@3x.png"});
    m_Window.MakeKeyAndVisible();
    CreateLaunchScreen(&m_Window);
    SplashScreen* splash = SplashScreen::Instance();
    ASSERT_NE(splash, nullptr);
    // 18 is 2 + 16, flexible width and flexible height, so the splash follows its parent's size.
    EXPECT_EQ(splash->AutoresizingMask(), 18);
    EXPECT_EQ(splash->ImageName(), "LaunchImage-800-Portrait-736h@3x");
    ASSERT_TRUE(splash->HasImage());
    // The image view shows the file's image.
    EXPECT_EQ(splash->ImageView()->image()->GetWidth(), 3.0);
    EXPECT_EQ(splash->ImageView()->image()->GetHeight(), 2.0);

    // The device turns: the image of the new orientation is looked up; it is
    // missing, so the image view stays empty and nothing is reported.
    ios::RotateDevice(3);
    EXPECT_EQ(ios::GetStatusBarOrientation(), 3);
    // The name is that of the image looked for, and it changes even though no such file is found.
    EXPECT_EQ(splash->ImageName(), "LaunchImage-800-Landscape-736h@3x");
    EXPECT_FALSE(splash->HasImage());
    EXPECT_TRUE(splash->HasImageView());
}

// A launch image file that holds no PNG shows no image (the view stays empty).
TEST_F(SplashScreenTest, ALaunchImageFileThatHoldsNoPngShowsNoImage)
{
    ios::ResetScreens(320, 568, 2);
    // Written as .txt so that WriteBundle stores its single byte rather than a real PNG; the
    // rename then gives it the name the lookup expects.
    WriteBundle(kAll, "", {"LaunchImage-700-568h@2x.txt"});
    std::filesystem::rename(m_Folder / "LaunchImage-700-568h@2x.txt",
                            m_Folder / "LaunchImage-700-568h@2x.png");
    m_Window.MakeKeyAndVisible();
    CreateLaunchScreen(&m_Window);
    SplashScreen* splash = SplashScreen::Instance();
    ASSERT_NE(splash, nullptr);
    EXPECT_EQ(splash->ImageName(), "LaunchImage-700-568h@2x");
    EXPECT_TRUE(splash->HasImageView());
    EXPECT_FALSE(splash->HasImage());
}

// Layout gives the nib view (else the image view) the splash's bounds; the
// views go when the subviews are freed.
TEST_F(SplashScreenTest, LayoutSizesTheShownSubviewAndFreeingDropsBoth)
{
    ios::ResetScreens(320, 568, 2);
    WriteBundle(kAll, "", {"LaunchImage-700-568h@2x.png"});
    m_Window.MakeKeyAndVisible();
    CreateLaunchScreen(&m_Window);
    SplashScreen* splash = SplashScreen::Instance();
    ASSERT_NE(splash, nullptr);
    ASSERT_TRUE(splash->HasImageView());
    // Differs from the window's 320 x 568, so the subview can only have this size through
    // layoutSubviews.
    splash->SetBounds(300, 500);
    splash->layoutSubviews();
    EXPECT_EQ(splash->SubviewWidth(), 300);
    EXPECT_EQ(splash->SubviewHeight(), 500);

    splash->FreeSubviews();
    EXPECT_FALSE(splash->HasImageView());
    EXPECT_FALSE(splash->HasXibView());
    EXPECT_EQ(splash->SubviewWidth(), 0);
    // Layout without subviews has to do nothing, and the reported size stays 0.
    splash->layoutSubviews();
    EXPECT_EQ(splash->SubviewHeight(), 0);
}

TEST_F(SplashScreenTest, FixedPortraitScreenIsTurnedBackAfterARotation)
{
    ios::ResetScreens(320, 480, 2);
    ios::SetSystemVersion("7.1");
    WriteBundle(kAll, "", {});
    m_Window.MakeKeyAndVisible();
    CreateLaunchScreen(&m_Window);
    SplashScreen* splash = SplashScreen::Instance();
    ASSERT_NE(splash, nullptr);
    EXPECT_EQ(splash->ImageName(), "LaunchImage-700@2x");
    // 6 is 2 + 4: portrait and upside down, without the landscape bits, although the plist lists
    // all four orientations.
    EXPECT_EQ(SplashScreenController::Instance()->supportedInterfaceOrientations(), 6);
    // Upside down is supported; the screen does not rotate its launch
    // screen, so after the turn the view is set to portrait's rotation again.
    ios::RotateDevice(2);
    EXPECT_EQ(ios::GetStatusBarOrientation(), 2);
    // a is the cosine and b the sine of the rotation. A half turn would leave b at 0 as well, so
    // it is a that tells it apart, with -1.
    EXPECT_NEAR(splash->Transform().a, 1.0, 1e-9);
    EXPECT_NEAR(splash->Transform().b, 0.0, 1e-9);
}

TEST_F(SplashScreenTest, LoadingIndicatorFollowsItsStyleAndShowsOnce)
{
    ios::ResetScreens(320, 480, 2);
    WriteBundle(kAll, "<key>Orvex_LoadingActivityIndicatorStyle</key><integer>2</integer>\n", {});
    EXPECT_EQ(LoadingIndicatorStyleSetting(), 2);
    m_Window.MakeKeyAndVisible();
    CreateLaunchScreen(&m_Window);
    ShowLoadingIndicator(SplashScreen::Instance(), LoadingIndicatorStyleSetting());
    ActivityIndicator* indicator = ActivityIndicator::Instance();
    ASSERT_NE(indicator, nullptr);
    EXPECT_EQ(indicator->Style(), 2);
    EXPECT_TRUE(indicator->IsAnimating());
    EXPECT_EQ(indicator->Parent(), SplashScreen::Instance());
    // Half the width of 320. The height below is half of the window's 568; half of the screen's
    // 480 would give 240.
    EXPECT_EQ(indicator->CenterX(), 160.0);
    // The splash took the window's size as the root controller's view.
    EXPECT_EQ(indicator->CenterY(), 284.0);
    EXPECT_EQ(indicator->ContentScaleFactor(), 2.0);
    // A second call while an indicator exists changes nothing: the same object stays, and the new
    // style 0 is not used to make another.
    ShowLoadingIndicator(SplashScreen::Instance(), 0);
    EXPECT_EQ(ActivityIndicator::Instance(), indicator);
    HideLoadingIndicator();
    EXPECT_EQ(ActivityIndicator::Instance(), nullptr);

    WriteBundle(kAll, "", {});
    // Without the key the setting is -1, which stands for no indicator. The value was 2 before the
    // plist was rewritten, so it is read again on each call.
    EXPECT_EQ(LoadingIndicatorStyleSetting(), -1);
    ShowLoadingIndicator(SplashScreen::Instance(), -1);
    EXPECT_EQ(ActivityIndicator::Instance(), nullptr);
}
