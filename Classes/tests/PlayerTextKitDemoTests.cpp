// The text kit's demo Data through the player: ten frames headless on a
// 256 x 256 screen with nothing in the output that reports an error or a
// missing demo font, and a screenshot of the last frame probed. The corner
// label's white glyphs stand in the view's bottom-left corner, over the
// ground; the other corners hold none (the frame-rate readings come only
// after seconds); the ground shows below the horizon and the clear colour
// above it.
#include "Classes/tests/PlayerShotSupport.h"
#include "Tools/SampleData/TextKitDemoData.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

namespace
{
namespace fs = std::filesystem;
using namespace player_shot;

constexpr int kShotSize = 256;
// The boxes probed: a sixteenth of the view, each at a corner or the middle.
constexpr int kCornerBox = kShotSize / 4;
// The label's glyphs are a few pixels high at 100 units: their ink is lighter
// in every channel than the ground's and the clear colour's darkest.
constexpr int kInk = 100;

// The glyphs' ink in rows [top, bottom] and columns [left, right]: the count
// and the ink's bounds.
struct Ink
{
    int count = 0;
    int left = kShotSize;
    int right = -1;
    int top = kShotSize;
    int bottom = -1;
};

Ink InkBetween(const Image& image, int top, int bottom, int left, int right)
{
    Ink ink;
    for (int y = std::max(top, 0); y <= std::min(bottom, image.height - 1); ++y)
        for (int x = std::max(left, 0); x <= std::min(right, image.width - 1); ++x)
        {
            const uint8_t* p = At(image, x, y);
            if (std::min({p[0], p[1], p[2]}) < kInk)
                continue;
            ++ink.count;
            ink.left = std::min(ink.left, x);
            ink.right = std::max(ink.right, x);
            ink.top = std::min(ink.top, y);
            ink.bottom = std::max(ink.bottom, y);
        }
    return ink;
}

TEST(PlayerTextKitDemo, TheDemoRunsTenFramesAndShowsItsCornerLabel)
{
    TemporaryFolder home;
    const fs::path documents = home.Path() / "orvex3d" / "Documents";
    fs::create_directories(documents);
    const fs::path bundle = fs::path(ORVEX_SAMPLE_DATA_DIR).parent_path() / kTextKitDemoBundleName;
    ASSERT_TRUE(fs::exists(bundle / "Data" / "level0")) << bundle;
    std::string out;
    const int status = RunPlayer({"-bundlePath", bundle.string(), "-frames", "10", "-screenSize", "256x256",
                                  "-screenshot", "demo.png", "-virtualClock"},
                                 home.Path(), out);
    ASSERT_EQ(status, 0) << out;
    EXPECT_EQ(std::vector<std::string>{}, ErrorLines(out)) << out;
    // The demos found their font and material in the resources.
    EXPECT_EQ(std::string::npos, out.find("found no")) << out;
    EXPECT_EQ(std::string::npos, out.find("no font asset")) << out;
    if (GoldenKey(out).empty())
        GTEST_SKIP() << "the player ran without an OpenGL ES device:\n" << out;
    Image shot;
    ASSERT_TRUE(ReadPng(documents / "demo.png", shot)) << out;
    ASSERT_EQ(kShotSize, shot.width);
    ASSERT_EQ(kShotSize, shot.height);

    // The label hangs from the bottom-left corner: its glyphs in the
    // corner's box, starting near the left edge; none in the other corners'
    // boxes nor in the middle of the view.
    const Ink label = InkBetween(shot, kShotSize - kCornerBox, kShotSize - 1, 0, kCornerBox * 2);
    EXPECT_GT(label.count, 40) << "the corner label's glyphs";
    EXPECT_LE(label.left, 3) << "the label starts at the left edge";
    EXPECT_GE(label.bottom, kShotSize - 12) << "the label sits at the bottom edge";
    // "Glyphora Text" runs wider than it is high.
    EXPECT_GT(label.right - label.left, 2 * (label.bottom - label.top));
    struct Box
    {
        const char* where;
        int top;
        int left;
    };
    for (const Box& box : {Box{"top left", 0, 0}, Box{"top right", 0, kShotSize - kCornerBox},
                           Box{"bottom right", kShotSize - kCornerBox, kShotSize - kCornerBox},
                           Box{"middle", (kShotSize - kCornerBox) / 2, (kShotSize - kCornerBox) / 2}})
        EXPECT_EQ(
            0, InkBetween(shot, box.top, box.top + kCornerBox - 1, box.left, box.left + kCornerBox - 1).count)
            << box.where;

    // The ground at the bottom right (the camera looks down on it) and the
    // clear colour above the ground's far edge.
    const float* ground = kTextKitDemoGroundColour;
    ExpectColor(shot, kShotSize - 10, kShotSize - 10, Channel(ground[0]), Channel(ground[1]),
                Channel(ground[2]), 2, "the ground");
    const float* clear = kTextKitDemoBackground;
    ExpectColor(shot, kShotSize / 2, 4, Channel(clear[0]), Channel(clear[1]), Channel(clear[2]), 2,
                "the clear colour");
}
} // namespace
