// The canvas demo's Data through the player: a stored overlay canvas with
// its scaler and raycaster, a button (an image with a button whose click
// calls the demo's script) and the event system with its standalone input
// module; and a script drawing a screen-space line without a material.
// Every stored canvas-UI component finds its script, the button is drawn in
// its image's colour over the camera's clear colour, a tap on it calls the
// script once, a tap beside it calls nothing, and the line shows in its
// vertex colour (the line kit's shader, as the sample Data carries it).
#include "Classes/tests/PlayerShotSupport.h"
#include "Tools/SampleData/CanvasDemoData.h"
#include "scripts/Sample/SampleCanvasDemoTexts.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace
{
namespace fs = std::filesystem;
using namespace player_shot;

constexpr int kShotSize = 256;

// How often the text stands in the output.
int Occurrences(const std::string& out, const std::string& text)
{
    int count = 0;
    for (size_t at = out.find(text); at != std::string::npos; at = out.find(text, at + text.size()))
        ++count;
    return count;
}

TEST(PlayerCanvasDemo, TheStoredButtonIsDrawnAndATapOnItCallsTheScript)
{
    TemporaryFolder home;
    const fs::path documents = home.Path() / "orvex3d" / "Documents";
    fs::create_directories(documents);
    const fs::path bundle = fs::path(ORVEX_SAMPLE_DATA_DIR).parent_path() / kCanvasDemoBundleName;
    ASSERT_TRUE(fs::exists(bundle / "Data" / "level0")) << bundle;
    // A shot before any touch, a tap in the button's middle, then one in a
    // corner of the screen, away from it.
    const fs::path scenario = home.Path() / "tap.scenario";
    std::ofstream(scenario) << "frame 4 screenshot button.png\n"
                               "frame 8 touch 0 began 128 128\n"
                               "frame 10 touch 0 ended 128 128\n"
                               "frame 14 touch 0 began 8 8\n"
                               "frame 16 touch 0 ended 8 8\n"
                               "frame 20 quit\n";
    std::string out;
    const int status = RunPlayer({"-bundlePath", bundle.string(), "-screenSize", "256x256", "-scenario",
                                  scenario.string(), "-virtualClock"},
                                 home.Path(), out);
    ASSERT_EQ(status, 0) << out;
    EXPECT_EQ(std::vector<std::string>{}, ErrorLines(out)) << out;
    EXPECT_EQ(std::string::npos, out.find("is missing!")) << "every stored component has its script:\n"
                                                          << out;
    EXPECT_EQ(1, Occurrences(out, kSampleCanvasButtonPressedLog)) << out;
    EXPECT_NE(std::string::npos, out.find(std::string(kSampleCanvasButtonPressedLog) + "1")) << out;

    if (GoldenKey(out).empty())
        GTEST_SKIP() << "the player ran without an OpenGL ES device:\n" << out;
    Image shot;
    ASSERT_TRUE(ReadPng(documents / "button.png", shot)) << out;
    ASSERT_EQ(kShotSize, shot.width);
    ASSERT_EQ(kShotSize, shot.height);
    // The button fills its rect in the middle of the screen; the clear colour
    // stands just outside it and in the corners.
    const float* button = kCanvasDemoButtonColour;
    const float* clear = kCanvasDemoBackground;
    const int halfWidth = static_cast<int>(kCanvasDemoButtonSize[0]) / 2;
    const int halfHeight = static_cast<int>(kCanvasDemoButtonSize[1]) / 2;
    const int middle = kShotSize / 2;
    struct Probe
    {
        int x;
        int y;
        bool onButton;
        const char* what;
    };
    for (const Probe& probe :
         {Probe{middle, middle, true, "the button's middle"},
          Probe{middle - halfWidth + 2, middle - halfHeight + 2, true, "inside its top left"},
          Probe{middle + halfWidth - 3, middle + halfHeight - 3, true, "inside its bottom right"},
          Probe{middle - halfWidth - 3, middle, false, "left of it"},
          Probe{middle, middle + halfHeight + 2, false, "below it"},
          Probe{4, 4, false, "the top left corner"}})
    {
        const float* colour = probe.onButton ? button : clear;
        ExpectColor(shot, probe.x, probe.y, Channel(colour[0]), Channel(colour[1]), Channel(colour[2]), 2,
                    probe.what);
    }
    // The line built without a material, in its vertex colour across the
    // screen: its rows are the width's about its height above the bottom
    // edge, with the clear colour just beyond them.
    const float* line = kSampleScreenLineColour;
    const int lineRow = kShotSize - static_cast<int>(kSampleScreenLineHeight);
    const int halfLine = static_cast<int>(kSampleScreenLineWidth) / 2;
    for (const int x : {2, middle, kShotSize - 3})
    {
        ExpectColor(shot, x, lineRow, Channel(line[0]), Channel(line[1]), Channel(line[2]), 2, "on the line");
        ExpectColor(shot, x, lineRow - halfLine + 1, Channel(line[0]), Channel(line[1]), Channel(line[2]), 2,
                    "on the line's upper half");
        ExpectColor(shot, x, lineRow - halfLine - 2, Channel(clear[0]), Channel(clear[1]), Channel(clear[2]),
                    2, "above the line");
        ExpectColor(shot, x, lineRow + halfLine + 1, Channel(clear[0]), Channel(clear[1]), Channel(clear[2]),
                    2, "below the line");
    }
}
} // namespace
