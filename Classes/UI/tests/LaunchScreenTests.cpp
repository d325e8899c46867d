/*
 * Checks the calculations behind the launch screen without any view or window. The LaunchScreen
 * tests fill a setting by hand, derive the flags from it and compare the image name, first
 * orientation or orientation mask that follows. The OrientationHelpers tests feed in rotations and
 * compare the orientation, matrix or size reached, including the answers for angles and
 * orientations that are not valid.
 */
#include "Classes/UI/LaunchScreen.h"
#include "Classes/UI/OrientationHelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "Testing/ConsoleCapture.h"
#include "Testing/LogCapture.h"

namespace
{
const std::vector<std::string> kAllOrientations = {
    "UIInterfaceOrientationPortrait", "UIInterfaceOrientationPortraitUpsideDown",
    "UIInterfaceOrientationLandscapeRight", "UIInterfaceOrientationLandscapeLeft"};
const std::vector<std::string> kLandscapeOnly = {"UIInterfaceOrientationLandscapeRight",
                                                 "UIInterfaceOrientationLandscapeLeft"};
} // namespace

TEST(LaunchScreen, ImageFileNamesFollowDeviceScreenScaleVersionAndOrientation)
{
    struct Case
    {
        bool iPad;
        double width;
        double height;
        double scale;
        double version;
        int orientation;
        std::vector<std::string> orientations;
        const char* expected;
    };
    // The parts of a name vary separately. The number is 800 for the 667 and 736 high phones at
    // 9.0, but the 480 high one at 9.0 still gets 700, and versions below 7 get none. The 667 row
    // ends in @2x although its scale is 3.
    const Case cases[] = {
        {false, 375, 667, 3, 9.0, 1, kAllOrientations, "LaunchImage-800-667h@2x"},
        {false, 414, 736, 3, 9.0, 3, kAllOrientations, "LaunchImage-800-Landscape-736h@3x"},
        {false, 414, 736, 3, 9.0, 1, kAllOrientations, "LaunchImage-800-Portrait-736h@3x"},
        {true, 768, 1024, 2, 7.0, 1, kAllOrientations, "LaunchImage-700-Portrait@2x~ipad"},
        {true, 768, 1024, 1, 6.1, 4, kLandscapeOnly, "LaunchImage-Landscape~ipad"},
        {false, 320, 480, 1, 6.0, 1, kAllOrientations, "LaunchImage"},
        {false, 320, 568, 2, 7.1, 1, kAllOrientations, "LaunchImage-700-568h@2x"},
        {false, 320, 480, 2, 9.0, 1, kAllOrientations, "LaunchImage-700@2x"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.expected);
        LaunchScreenSetting setting;
        setting.supportedOrientations = c.orientations;
        setting.iPad = c.iPad;
        setting.boundsWidth = c.width;
        setting.boundsHeight = c.height;
        setting.scale = c.scale;
        setting.systemVersion = c.version;
        EXPECT_EQ(LaunchImageFileName(setting, ComputeLaunchScreenFlags(setting), c.orientation), c.expected);
    }
}

TEST(LaunchScreen, LandscapeOnlyWithTheLaunchNibTurnsToLandscapeRight)
{
    LaunchScreenSetting setting;
    setting.supportedOrientations = kLandscapeOnly;
    setting.boundsWidth = 320;
    setting.boundsHeight = 568;
    setting.launchStoryboardName = "LaunchScreen-iPhone";
    const LaunchScreenFlags flags = ComputeLaunchScreenFlags(setting);
    EXPECT_TRUE(flags.usesLaunchNib);
    EXPECT_TRUE(flags.fixedLandscape);
    // The 1 passed in is overruled: a fixed landscape screen starts at 3, and its mask is that
    // single orientation's bit, 1 << 3 = 8.
    EXPECT_EQ(LaunchScreenInitialOrientation(flags, 1), 3);
    EXPECT_EQ(LaunchScreenOrientationMask(flags), 8);
}

TEST(LaunchScreen, NibNeedsItsFamilysNameAndSystemEight)
{
    LaunchScreenSetting setting;
    setting.supportedOrientations = kAllOrientations;
    setting.launchStoryboardName = "LaunchScreen-iPad";
    // One setting is changed step by step, so each answer hangs on one condition: the iPad name
    // fails on a phone, passes on an iPad, and fails again at system 7.1.
    EXPECT_FALSE(ComputeLaunchScreenFlags(setting).usesLaunchNib);
    setting.iPad = true;
    EXPECT_TRUE(ComputeLaunchScreenFlags(setting).usesLaunchNib);
    setting.systemVersion = 7.1;
    EXPECT_FALSE(ComputeLaunchScreenFlags(setting).usesLaunchNib);
}

TEST(LaunchScreen, PhoneThatDoesNotRotateKeepsPortraitOnly)
{
    LaunchScreenSetting setting;
    setting.supportedOrientations = kAllOrientations;
    const LaunchScreenFlags flags = ComputeLaunchScreenFlags(setting);
    EXPECT_FALSE(flags.rotates);
    // Although four orientations are listed, the phone's mask holds the two portrait ones, 2 + 4 =
    // 6, and a request for 3 gives 1. The iPad gets all four: 2 + 4 + 8 + 16 = 30.
    EXPECT_EQ(LaunchScreenOrientationMask(flags), 6);
    EXPECT_EQ(LaunchScreenInitialOrientation(flags, 3), 1);
    setting.iPad = true;
    EXPECT_EQ(LaunchScreenOrientationMask(ComputeLaunchScreenFlags(setting)), 30);
}

TEST(OrientationHelpers, TransformsOfQuarterTurnsGiveTheOrientationReached)
{
    struct Case
    {
        int current;
        double degrees;
        int expected;
    };
    // A turn of 90 degrees steps through 1, 3, 2, 4 and back to 1; a negative angle goes the other
    // way. So 1 turned by 180 gives 2, and 3 turned by -180 gives 4.
    const Case cases[] = {{3, 90, 2},  {1, 90, 3},   {1, -90, 4}, {4, -90, 2},
                          {1, 180, 2}, {3, -180, 4}, {2, 0, 2}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.current * 1000 + c.degrees);
        const AffineTransform transform = AffineTransform::Rotation(c.degrees * std::numbers::pi / 180.0);
        EXPECT_EQ(OrientationAfterTransform(c.current, transform), c.expected);
    }
}

TEST(OrientationHelpers, AngleOtherThanQuarterTurnsAsserts)
{
    LogCapture capture;
    capture.Expect("rotDeg == 0 || rotDeg == 90 || rotDeg == -90 || rotDeg == 180 || rotDeg == -180");
    // 45 degrees is no quarter turn: the assertion is logged and the orientation passed in comes
    // back.
    EXPECT_EQ(OrientationAfterTransform(1, AffineTransform::Rotation(std::numbers::pi / 4.0)), 1);
}

TEST(OrientationHelpers, UnknownOrientationIsReportedAndKept)
{
    ConsoleCapture console;
    // Here the angle is valid and the orientation is not, which is reported on the console instead
    // of in the log.
    EXPECT_EQ(OrientationAfterTransform(7, AffineTransform::Rotation(std::numbers::pi / 2.0)), 7);
    EXPECT_NE(console.text().find("rotation unhandled: 90\n"), std::string::npos);
}

TEST(OrientationHelpers, RotationsClampingAndViewSizes)
{
    const AffineTransform right = RotationForOrientation(3);
    // At 90 degrees b is the sine, 1, and a the cosine, 0. The tolerance is needed because the
    // cosine of a rounded pi / 2 is not exactly 0.
    EXPECT_NEAR(right.b, 1.0, 1e-12);
    EXPECT_NEAR(right.a, 0.0, 1e-12);
    EXPECT_NEAR(RotationForOrientation(2).a, -1.0, 1e-12);
    // An unknown orientation gives no rotation, so a stays 1.
    EXPECT_EQ(RotationForOrientation(9).a, 1.0);
    const AffineTransform between = RotationBetweenOrientations(3, 4);
    // From 3 to 4 is a half turn, whose cosine is -1.
    EXPECT_NEAR(between.a, -1.0, 1e-12);
    EXPECT_EQ(ClampOrientation(4), 4);
    EXPECT_EQ(ClampOrientation(5), 1);
    // The long argument checks that clamping also works for that type.
    EXPECT_EQ(ClampOrientation(5L), 1L);
    // Going from no rotation to a quarter turn swaps the sides: 320 x 480 becomes 480 x 320.
    const ViewSize size = SizeAfterTransform(320, 480, AffineTransform{}, right);
    EXPECT_NEAR(size.width, 480, 1e-9);
    EXPECT_NEAR(size.height, 320, 1e-9);
}
