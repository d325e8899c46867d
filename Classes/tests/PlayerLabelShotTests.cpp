// The kit labels through the player, probed on 256 x 256 shots. The sky
// view a second in: the loading panel's title and step text drawn in the
// sample Data's distance-field font, white glyph ink in each text's band,
// centred on the panel, the title's run wider than the step's, and none
// between the lines or off the panel. The sample scene: its sprite-kit label
// in the bitmap font, at its projected corner, its "Seconds: " unchanged and
// its count changed between the shots at 1.5 s and 3 s; and its 3D kit label
// in the distance-field font, centred below the path line, counting too.
#include "Classes/tests/PlayerRunsAhead.h"
#include "Classes/tests/PlayerShotSupport.h"
#include "Tools/SampleData/SampleData.h"
#include "Tools/SampleData/SkyScene.h"
#include "scripts/Sample/SampleKitLabel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace
{
namespace fs = std::filesystem;
using namespace player_shot;

constexpr int kShotSize = 256;
// Screen pixels per unit of the interface camera.
constexpr double kPixelsPerUnit = kShotSize / (2.0 * kSkyInterfaceHalfHeight);
// The title stands this far above the loading panel's centre, the step text
// as far below; each is centred on its position.
constexpr double kLabelOffset = 0.6;
// A band of this half-height (units) around a line holds its glyphs.
constexpr double kBandHalfHeight = 0.35;

bool IsInk(const uint8_t* pixel, int threshold = 200)
{
    return std::min({pixel[0], pixel[1], pixel[2]}) >= threshold;
}

struct InkRun
{
    int count = 0;
    int left = kShotSize;
    int right = -1;
};

// The white ink in rows [top, bottom], columns [left, right].
InkRun InkBetween(const Image& image, int top, int bottom, int left = 0, int right = kShotSize - 1,
                  int threshold = 200)
{
    InkRun run;
    for (int y = std::max(top, 0); y <= std::min(bottom, image.height - 1); ++y)
        for (int x = std::max(left, 0); x <= std::min(right, image.width - 1); ++x)
            if (IsInk(At(image, x, y), threshold))
            {
                ++run.count;
                run.left = std::min(run.left, x);
                run.right = std::max(run.right, x);
            }
    return run;
}

// Each made once a process when its test is selected, beside the others
// (about two seconds each in a ci build).
const player_runs::Plan<ShotRun> kLoadingPanelRun(
    "label shot loading panel",
    []
    {
        return RunWithShots({"-bundlePath", fs::path(ORVEX_SAMPLE_DATA_DIR).parent_path().string(), "-frames",
                             "32", "-screenSize", "256x256", "-screenshot", "labels.png", "-virtualClock"});
    },
    []
    { return player_runs::Selected("PlayerLabelShot", "TheLoadingPanelShowsItsTitleAndStepInTheKitFont"); },
    2);
const player_runs::Plan<ShotRun> kKitLabelRun(
    "label shot kit label",
    []
    {
        return RunWithShots({"-bundlePath", fs::path(ORVEX_SAMPLE_DATA_DIR).parent_path().string(), "-scene",
                             std::to_string(kSampleSceneBuildIndex), "-frames", "90", "-shotEvery", "45",
                             "-screenSize", "256x256", "-virtualClock"});
    },
    [] { return player_runs::Selected("PlayerLabelShot", "TheSampleScenesKitLabelCountsTheSeconds"); }, 2);

int Row(double unitsAboveCentre)
{
    return static_cast<int>(kShotSize * 0.5 - unitsAboveCentre * kPixelsPerUnit);
}

// The panel fades in on real time, which the two frames drawn together as
// the game view shows do not move on: by frame 32 it stands as 30 frames of
// the display link alone would show it.
TEST(PlayerLabelShot, TheLoadingPanelShowsItsTitleAndStepInTheKitFont)
{
    const ShotRun& run = kLoadingPanelRun.Get();
    const TemporaryFolder& home = run.home;
    const std::string& out = run.out;
    const int status = run.status;
    ASSERT_EQ(status, 0) << out;
    EXPECT_EQ(std::vector<std::string>{}, ErrorLines(out)) << out;
    if (GoldenKey(out).empty())
        GTEST_SKIP() << "the player ran without an OpenGL ES device:\n" << out;
    Image shot;
    ASSERT_TRUE(ReadPng(home.Path() / "orvex3d" / "Documents" / "labels.png", shot)) << out;
    ASSERT_EQ(kShotSize, shot.width);
    ASSERT_EQ(kShotSize, shot.height);

    const InkRun title =
        InkBetween(shot, Row(kLabelOffset + kBandHalfHeight), Row(kLabelOffset - kBandHalfHeight));
    const InkRun step =
        InkBetween(shot, Row(-kLabelOffset + kBandHalfHeight), Row(-kLabelOffset - kBandHalfHeight));
    // The labels' size fits a line of about 30 characters across a phone's
    // screen: at 256 pixels for the interface's 10 units, a few dozen inked
    // pixels a line.
    EXPECT_GT(title.count, 20) << "the title's glyphs";
    EXPECT_GT(step.count, 10) << "the step text's glyphs";
    // Centred on the panel (middle-centre alignment), within a few pixels.
    for (const InkRun* run : {&title, &step})
        EXPECT_NEAR(kShotSize * 0.5, (run->left + run->right + 1) * 0.5, 4.0);
    // "Preparing the sky" runs wider than "Connecting".
    EXPECT_GT(title.right - title.left, step.right - step.left + 20);
    // Nothing between the lines (the panel's ring is open in its middle), nor
    // above the panel or below it down to the tab bar, where the selected
    // tab shows its icon's light strokes.
    EXPECT_EQ(0, InkBetween(shot, Row(0.1), Row(-0.1)).count) << "between the lines";
    const double panelHalf = kSkyLoadingPanelSize[1] * 0.5;
    constexpr double kTabBarTop = -3.8;
    EXPECT_EQ(0, InkBetween(shot, 0, Row(panelHalf)).count) << "above the panel";
    EXPECT_EQ(0, InkBetween(shot, Row(-panelHalf), Row(kTabBarTop)).count) << "below the panel";
    EXPECT_GT(InkBetween(shot, Row(kTabBarTop), kShotSize - 1).count, 10) << "the selected tab's icon";
}
// The sample camera (60 degrees vertical, square screen) sees a point at
// this column or row of the shot.
double SampleColumn(double x, double z)
{
    return (x / (z * std::tan(kSampleCameraFov * 0.5 * 3.14159265358979323846 / 180.0)) + 1.0) * 0.5 *
           kShotSize;
}
double SampleRow(double y, double z)
{
    return (1.0 - y / (z * std::tan(kSampleCameraFov * 0.5 * 3.14159265358979323846 / 180.0))) * 0.5 *
           kShotSize;
}

TEST(PlayerLabelShot, TheSampleScenesKitLabelCountsTheSeconds)
{
    const ShotRun& run = kKitLabelRun.Get();
    const fs::path documents = run.home.Path() / "orvex3d" / "Documents";
    const std::string& out = run.out;
    const int status = run.status;
    ASSERT_EQ(status, 0) << out;
    EXPECT_EQ(std::vector<std::string>{}, ErrorLines(out)) << out;
    if (GoldenKey(out).empty())
        GTEST_SKIP() << "the player ran without an OpenGL ES device:\n" << out;
    Image early, late;
    ASSERT_TRUE(ReadPng(documents / "frame-000045.png", early)) << out;
    ASSERT_TRUE(ReadPng(documents / "frame-000090.png", late)) << out;
    ASSERT_EQ(kShotSize, early.width);
    ASSERT_EQ(kShotSize, late.width);

    // The text stands on its baseline at the label's position, left
    // aligned; its capitals are about 0.7 of the font's pixel size high.
    const float* at = kSampleKitLabelPosition;
    const int left = static_cast<int>(SampleColumn(at[0], at[2]));
    const int baseline = static_cast<int>(SampleRow(at[1], at[2]));
    const int top =
        static_cast<int>(SampleRow(at[1] + kSampleBitmapFontPixels * kSampleKitLabelScale, at[2]));
    // The glyphs' coverage on the scene's clear colour: light grey or white.
    constexpr int kInk = 170;
    const InkRun first = InkBetween(early, top, baseline + 1, 0, kShotSize - 1, kInk);
    const InkRun second = InkBetween(late, top, baseline + 1, 0, kShotSize - 1, kInk);
    EXPECT_GT(first.count, 60) << "the label's glyphs at 1.5 s";
    EXPECT_GT(second.count, 60) << "the label's glyphs at 3 s";
    EXPECT_NEAR(left, first.left, 3) << "the text starts at the label's position";
    EXPECT_EQ(0, InkBetween(early, baseline + 3, baseline + 10, left, first.right, kInk).count)
        << "nothing below the baseline";
    // "Seconds: " is the same in both shots, the count after it is not.
    const int prefixRight = first.left + (first.right - first.left) * 3 / 4;
    bool prefixSame = true;
    bool countSame = true;
    for (int y = top; y <= baseline + 1; ++y)
        for (int x = first.left; x <= std::max(first.right, second.right); ++x)
        {
            const bool same = std::equal(At(early, x, y), At(early, x, y) + 3, At(late, x, y));
            (x < prefixRight ? prefixSame : countSame) &= same;
        }
    EXPECT_TRUE(prefixSame) << "the prefix stays";
    EXPECT_FALSE(countSame) << "the count changes";

    // The distance-field kit label below the path line, centred on its
    // position, shows the same count: ink around its middle row in both
    // shots, and the two differ there.
    const float* text = kSampleKitText3DPosition;
    const int middle = static_cast<int>(SampleRow(text[1], text[2]));
    const int centre = static_cast<int>(SampleColumn(text[0], text[2]));
    const InkRun earlyText = InkBetween(early, middle - 10, middle + 10, 0, kShotSize - 1, kInk);
    const InkRun lateText = InkBetween(late, middle - 10, middle + 10, 0, kShotSize - 1, kInk);
    EXPECT_GT(earlyText.count, 60) << "the 3D label's glyphs at 1.5 s";
    EXPECT_GT(lateText.count, 60) << "the 3D label's glyphs at 3 s";
    const int textMiddle = (earlyText.left + earlyText.right) / 2;
    EXPECT_NEAR(centre, textMiddle, 4) << "the text is centred on the label";
    EXPECT_EQ(0, InkBetween(early, middle + 13, kShotSize - 1, earlyText.left, earlyText.right, kInk).count)
        << "nothing below its line";
    bool textSame = true;
    for (int y = middle - 10; y <= middle + 10; ++y)
        for (int x = 0; x < kShotSize; ++x)
            textSame &= std::equal(At(early, x, y), At(early, x, y) + 3, At(late, x, y));
    EXPECT_FALSE(textSame) << "the 3D label's count changes";
}
} // namespace
