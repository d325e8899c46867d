// The sky view's kit labels through the player: a second in, the loading
// panel's title and step text drawn in the sample Data's distance-field
// font, probed on a 256 x 256 shot: white glyph ink in each text's band,
// centred on the panel, the title's run wider than the step's, and none
// between the lines or off the panel.
#include "Classes/tests/PlayerShotSupport.h"
#include "Tools/SampleData/SampleData.h"
#include "Tools/SampleData/SkyScene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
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

bool IsInk(const uint8_t* pixel)
{
    return std::min({pixel[0], pixel[1], pixel[2]}) >= 200;
}

struct InkRun
{
    int count = 0;
    int left = kShotSize;
    int right = -1;
};

// The white ink in rows [top, bottom].
InkRun InkBetween(const Image& image, int top, int bottom)
{
    InkRun run;
    for (int y = std::max(top, 0); y <= std::min(bottom, image.height - 1); ++y)
        for (int x = 0; x < image.width; ++x)
            if (IsInk(At(image, x, y)))
            {
                ++run.count;
                run.left = std::min(run.left, x);
                run.right = std::max(run.right, x);
            }
    return run;
}

int Row(double unitsAboveCentre)
{
    return static_cast<int>(kShotSize * 0.5 - unitsAboveCentre * kPixelsPerUnit);
}

TEST(PlayerLabelShot, TheLoadingPanelShowsItsTitleAndStepInTheKitFont)
{
    TemporaryFolder home;
    fs::create_directories(home.Path() / "orvex3d" / "Documents");
    std::string out;
    const int status = RunPlayer({"-bundlePath", fs::path(ORVEX_SAMPLE_DATA_DIR).parent_path().string(), "-frames",
                                  "30", "-screenSize", "256x256", "-screenshot", "labels.png", "-virtualClock"},
                                 home.Path(), out);
    ASSERT_EQ(status, 0) << out;
    EXPECT_EQ(std::vector<std::string>{}, ErrorLines(out)) << out;
    if (GoldenKey(out).empty())
        GTEST_SKIP() << "the player ran without an OpenGL ES device:\n" << out;
    Image shot;
    ASSERT_TRUE(ReadPng(home.Path() / "orvex3d" / "Documents" / "labels.png", shot)) << out;
    ASSERT_EQ(kShotSize, shot.width);
    ASSERT_EQ(kShotSize, shot.height);

    const InkRun title = InkBetween(shot, Row(kLabelOffset + kBandHalfHeight), Row(kLabelOffset - kBandHalfHeight));
    const InkRun step = InkBetween(shot, Row(-kLabelOffset + kBandHalfHeight), Row(-kLabelOffset - kBandHalfHeight));
    EXPECT_GT(title.count, 100) << "the title's glyphs";
    EXPECT_GT(step.count, 60) << "the step text's glyphs";
    // Centred on the panel (middle-centre alignment), within a few pixels.
    for (const InkRun* run : {&title, &step})
        EXPECT_NEAR(kShotSize * 0.5, (run->left + run->right + 1) * 0.5, 4.0);
    // "Preparing the sky" runs wider than "Connecting".
    EXPECT_GT(title.right - title.left, step.right - step.left + 20);
    // Nothing between the lines, nor above or below the panel.
    EXPECT_EQ(0, InkBetween(shot, Row(0.1), Row(-0.1)).count) << "between the lines";
    const double panelHalf = kSkyLoadingPanelSize[1] * 0.5;
    EXPECT_EQ(0, InkBetween(shot, 0, Row(panelHalf)).count) << "above the panel";
    EXPECT_EQ(0, InkBetween(shot, Row(-panelHalf), kShotSize - 1).count) << "below the panel";
}
} // namespace
