// orvex-player as a process on the sample Data folder: a screenshot of the
// last frame on a 64 x 64 screen, checked at points computed from the sample
// scene (clear colour in the corners, the opaque quad at its projected
// centre, the blend of both quads where they overlap, the label's glyphs, the
// kit sprites' atlas texels and tint, the lit quad's N.L and ambient) and
// compared exactly
// with a golden image of the renderer and GL version the player reported;
// and the animated quad followed shot by shot; the sky view (the first scene)
// on its loading panel, with no error reported. The player runs on its
// virtual clock, so every run draws the same frames.
// Goldens live in golden/ beside this file as text (run length coded rows);
// ORVEX_WRITE_GOLDEN=1 writes the one of this machine.
#include "Classes/tests/PlayerRunsAhead.h"
#include "Classes/tests/PlayerShotSupport.h"

#include <tuple>

#include "Tools/SampleData/SampleData.h"
#include "Tools/SampleData/SkyScene.h"
#include "scripts/Sample/SampleSlide.h"
#include "scripts/Sample/SampleSprites.h"

namespace
{
using namespace player_shot;

// The sample scene's build index, as the player option takes it.
const std::string kSampleScene = std::to_string(kSampleSceneBuildIndex);

// The pixel (column from the left, row from the top) where the sample
// camera sees a point: 60 degrees vertical field of view, square screen.
struct Pixel
{
    double x, y;
};
Pixel Project(double x, double y, double z)
{
    const double t = std::tan(kSampleCameraFov * 0.5 * 3.14159265358979323846 / 180.0);
    return {(x / (z * t) + 1.0) * 0.5 * kScreenSize, (1.0 - y / (z * t)) * 0.5 * kScreenSize};
}

double SrgbToLinear(double x)
{
    return x <= 0.04045 ? x / 12.92 : std::pow((x + 0.055) / 1.055, 2.4);
}

// On the virtual clock frames 1 and 2 are drawn at launch, together, as the
// game view is shown (the first is never presented); the display link's
// first firing, one refresh later, draws frame 3, and each later frame comes
// the link's interval at the default target frame rate of 30 after the one
// before.
constexpr double kRefreshSeconds = 1.0 / 60.0;
constexpr double kFrameSeconds = 1.0 / 30.0;

// The opaque quad's world x in the shot of a frame (counted from 1): the
// script plays "Slide" in its update of frame kSampleSlideUpdate, whose
// animator pass evaluates it at time 0; each later frame adds its delta.
static_assert(kSampleSlideUpdate == 2, "the slide starts in the second of the frames drawn at launch");
double OpaqueQuadX(int frame)
{
    const double seconds = frame <= kSampleSlideUpdate ? 0.0 : kRefreshSeconds + (frame - 3) * kFrameSeconds;
    return kSampleQuads[0].position[0] + SampleSlideX(static_cast<float>(seconds));
}

// The first kit sprite at its centre: white until the sample script tints it
// (from its third update on), then the tint.
void ExpectTintedSprite(const Image& image, bool tinted)
{
    const SampleSprite& sprite = kSampleSprites[0];
    const Pixel centre = Project(sprite.position[0], sprite.position[1], sprite.position[2]);
    const float* tint = kSampleSpriteTint;
    if (tinted)
        ExpectColor(image, int(centre.x), int(centre.y), Channel(tint[0]), Channel(tint[1]), Channel(tint[2]),
                    1, "tinted sprite");
    else
        ExpectColor(image, int(centre.x), int(centre.y), 255, 255, 255, 0, "sprite before its tint");
}

// The runs of the tests below, each made once a process when its test is
// selected, beside the others (one or two seconds each in a ci build).
constexpr int kLastFrame = 4;
constexpr int kSlideFrames = 8;
bool ScreenshotSelected(const char* test)
{
    return player_runs::Selected("PlayerScreenshot", test);
}
const player_runs::Plan<ShotRun> kLastFrameRun(
    "screenshot last frame",
    []
    {
        return RunWithShots({"-bundlePath", fs::path(ORVEX_SAMPLE_DATA_DIR).parent_path().string(), "-scene",
                             kSampleScene, "-frames", std::to_string(kLastFrame), "-screenSize", "64x64",
                             "-screenshot", "last-frame.png", "-virtualClock"});
    },
    [] { return ScreenshotSelected("TheLastFrameOfTheSampleSceneMatchesTheGoldenOfTheRenderer"); }, 1);
const player_runs::Plan<ShotRun> kSlideRun(
    "screenshot slide",
    []
    {
        return RunWithShots({"-bundlePath", fs::path(ORVEX_SAMPLE_DATA_DIR).parent_path().string(), "-scene",
                             kSampleScene, "-frames", std::to_string(kSlideFrames), "-screenSize", "64x64",
                             "-shotEvery", "1", "-virtualClock"});
    },
    [] { return ScreenshotSelected("TheAnimatedQuadFollowsItsClipInEveryShot"); }, 1);
const player_runs::Plan<ShotRun> kPeriodicRun(
    "screenshot periodic",
    []
    {
        return RunWithShots({"-bundlePath", fs::path(ORVEX_SAMPLE_DATA_DIR).parent_path().string(), "-scene",
                             kSampleScene, "-frames", "5", "-screenSize", "64x64", "-shotEvery", "2"});
    },
    [] { return ScreenshotSelected("PeriodicScreenshotsAreNumberedByFrame"); }, 1);
const player_runs::Plan<ShotRun> kSkyLoadingRun(
    "screenshot sky loading",
    []
    {
        return RunWithShots({"-bundlePath", fs::path(ORVEX_SAMPLE_DATA_DIR).parent_path().string(), "-frames",
                             "45", "-screenSize", "64x64", "-screenshot", "sky.png", "-virtualClock"});
    },
    [] { return ScreenshotSelected("TheSkySceneOpensOnItsLoadingPanelOverTheSky"); }, 2);

TEST(PlayerScreenshot, TheLastFrameOfTheSampleSceneMatchesTheGoldenOfTheRenderer)
{
    const ShotRun& run = kLastFrameRun.Get();
    const TemporaryFolder& home = run.home;
    const std::string& out = run.out;
    constexpr int kFrames = kLastFrame;
    const int status = run.status;
    ASSERT_EQ(status, 0) << out;
    const std::string key = GoldenKey(out);
    if (key.empty())
        GTEST_SKIP() << "the player ran without an OpenGL ES device:\n" << out;
    Image shot;
    ASSERT_TRUE(ReadPng(home.Path() / "orvex3d" / "Documents" / "last-frame.png", shot)) << out;
    ASSERT_EQ(kScreenSize, shot.width);
    ASSERT_EQ(kScreenSize, shot.height);

    // The clear colour in the corners.
    const int clear[3] = {Channel(kSampleBackground[0]), Channel(kSampleBackground[1]),
                          Channel(kSampleBackground[2])};
    for (const auto& [x, y] :
         {std::pair{0, 0}, {kScreenSize - 1, 0}, {0, kScreenSize - 1}, {kScreenSize - 1, kScreenSize - 1}})
        ExpectColor(shot, x, y, clear[0], clear[1], clear[2], 0, "clear colour");
    // The opaque quad at its projected centre, where its slide has taken it.
    SampleQuad opaque = kSampleQuads[0];
    opaque.position[0] = static_cast<float>(OpaqueQuadX(kFrames));
    const SampleQuad& transparent = kSampleQuads[1];
    const Pixel centre = Project(opaque.position[0], opaque.position[1], opaque.position[2]);
    ExpectColor(shot, int(centre.x), int(centre.y), Channel(opaque.color[0]), Channel(opaque.color[1]),
                Channel(opaque.color[2]), 0, "opaque quad");
    // Both where they overlap: the transparent colour over the opaque one.
    const double h = kSampleQuadHalfSize;
    const Pixel opaqueMin = Project(opaque.position[0] - h, opaque.position[1] + h, opaque.position[2]);
    const Pixel opaqueMax = Project(opaque.position[0] + h, opaque.position[1] - h, opaque.position[2]);
    const Pixel frontMin =
        Project(transparent.position[0] - h, transparent.position[1] + h, transparent.position[2]);
    const Pixel frontMax =
        Project(transparent.position[0] + h, transparent.position[1] - h, transparent.position[2]);
    const double left = std::max(opaqueMin.x, frontMin.x), right = std::min(opaqueMax.x, frontMax.x);
    const double top = std::max(opaqueMin.y, frontMin.y), bottom = std::min(opaqueMax.y, frontMax.y);
    ASSERT_LT(left + 2, right);
    ASSERT_LT(top + 2, bottom);
    const float alpha = transparent.color[3];
    int blend[3];
    for (int c = 0; c < 3; ++c)
        blend[c] = Channel(transparent.color[c] * alpha + opaque.color[c] * (1.0f - alpha));
    ExpectColor(shot, int((left + right) / 2), int((top + bottom) / 2), blend[0], blend[1], blend[2], 1,
                "overlap");

    // The label hangs from its upper-left corner: glyph coverage (lighter than
    // the clear colour) inside a rectangle one unit wide and a quarter unit
    // tall, and the clear colour on a ring two pixels outside it.
    const float* at = kSampleLabelPosition;
    const Pixel labelMin = Project(at[0], at[1], at[2]);
    const Pixel labelMax = Project(at[0] + 1.0, at[1] - 0.25, at[2]);
    int covered = 0;
    for (int y = int(labelMin.y); y <= int(labelMax.y); ++y)
        for (int x = int(labelMin.x); x <= int(labelMax.x); ++x)
            covered += At(shot, x, y)[2] > clear[2] + 16 ? 1 : 0;
    EXPECT_GT(covered, 4) << "glyph pixels of the label";
    const int ringLeft = int(labelMin.x) - 2, ringRight = int(labelMax.x) + 2;
    const int ringTop = int(labelMin.y) - 2, ringBottom = int(labelMax.y) + 2;
    ASSERT_GE(ringLeft, 0);
    ASSERT_LT(ringBottom, kScreenSize);
    for (int x = ringLeft; x <= ringRight; ++x)
    {
        ExpectColor(shot, x, ringTop, clear[0], clear[1], clear[2], 0, "above the label");
        ExpectColor(shot, x, ringBottom, clear[0], clear[1], clear[2], 0, "below the label");
    }
    for (int y = ringTop; y <= ringBottom; ++y)
    {
        ExpectColor(shot, ringLeft, y, clear[0], clear[1], clear[2], 0, "left of the label");
        ExpectColor(shot, ringRight, y, clear[0], clear[1], clear[2], 0, "right of the label");
    }

    // The kit sprites: the tinted one in its tint over the white cell, the
    // other with the checker's colours in its quarters, and clear colour
    // beside and above both.
    ExpectTintedSprite(shot, true);
    const SampleSprite& checker = kSampleSprites[1];
    const double q = 0.5 * kSampleSpriteHalfSize;
    for (const auto& [dx, dy, index] : {std::tuple{-q, -q, 0}, {q, -q, 1}, {-q, q, 1}, {q, q, 0}})
    {
        const Pixel p = Project(checker.position[0] + dx, checker.position[1] + dy, checker.position[2]);
        const uint8_t* c = kSampleCheckerColors[index];
        ExpectColor(shot, int(p.x), int(p.y), c[0], c[1], c[2], 0, "checker sprite");
    }
    for (const SampleSprite& sprite : kSampleSprites)
    {
        const double s = kSampleSpriteHalfSize;
        const Pixel min = Project(sprite.position[0] - s, sprite.position[1] + s, sprite.position[2]);
        const Pixel max = Project(sprite.position[0] + s, sprite.position[1] - s, sprite.position[2]);
        for (int y = int(min.y) - 1; y <= int(max.y); ++y)
        {
            ExpectColor(shot, int(min.x) - 1, y, clear[0], clear[1], clear[2], 0, "left of a sprite");
            ExpectColor(shot, int(max.x) + 1, y, clear[0], clear[1], clear[2], 0, "right of a sprite");
        }
        for (int x = int(min.x) - 1; x <= int(max.x) + 1; ++x)
            ExpectColor(shot, x, int(min.y) - 1, clear[0], clear[1], clear[2], 0, "above a sprite");
    }

    // The lit quad at its centre: N.L times the sun's colour plus the flat
    // ambient, which the scene's ambient probe holds in linear space.
    const float* lit = kSampleLitQuadPosition;
    const Pixel litCentre = Project(lit[0], lit[1], lit[2]);
    const double nDotL = std::cos(kSampleSunPitch);
    int litColour[3];
    for (int c = 0; c < 3; ++c)
        litColour[c] = Channel(static_cast<float>(nDotL * kSampleSunColor[c] * kSampleSunIntensity +
                                                  SrgbToLinear(kSampleAmbientColor[c])));
    ExpectColor(shot, int(litCentre.x), int(litCentre.y), litColour[0], litColour[1], litColour[2], 1,
                "lit quad");

    CompareWithGolden(shot, out, "PlayerLastFrame");
}

TEST(PlayerScreenshot, TheAnimatedQuadFollowsItsClipInEveryShot)
{
    const ShotRun& run = kSlideRun.Get();
    const TemporaryFolder& home = run.home;
    constexpr int kFrames = kSlideFrames;
    const std::string& out = run.out;
    const int status = run.status;
    ASSERT_EQ(status, 0) << out;
    const std::string key = GoldenKey(out);
    if (key.empty())
        GTEST_SKIP() << "the player ran without an OpenGL ES device:\n" << out;
    const SampleQuad& opaque = kSampleQuads[0];
    const SampleQuad& transparent = kSampleQuads[1];
    const float alpha = transparent.color[3];
    int overlap[3];
    for (int c = 0; c < 3; ++c)
        overlap[c] = Channel(transparent.color[c] * alpha + opaque.color[c] * (1.0f - alpha));
    const int row = int(Project(0, opaque.position[1], opaque.position[2]).y);
    // The first frame is never on the screen: no shot of it.
    EXPECT_FALSE(fs::exists(home.Path() / "orvex3d" / "Documents" / "frame-000001.png"));
    Image shot;
    for (int frame = 2; frame <= kFrames; ++frame)
    {
        char name[32];
        std::snprintf(name, sizeof name, "frame-%06d.png", frame);
        ASSERT_TRUE(ReadPng(home.Path() / "orvex3d" / "Documents" / name, shot)) << name << "\n" << out;
        ASSERT_EQ(kScreenSize, shot.width);
        // Along the row through its centre the quad shows in its own colour
        // from its left edge, and under the transparent one up to its right
        // edge: its centre lies halfway between the two.
        int left = -1, right = -1;
        for (int x = 0; x < kScreenSize; ++x)
        {
            const uint8_t* p = At(shot, x, row);
            if (left < 0 && p[0] == Channel(opaque.color[0]) && p[1] == Channel(opaque.color[1]) &&
                p[2] == Channel(opaque.color[2]))
                left = x;
            if (std::abs(p[0] - overlap[0]) <= 1 && std::abs(p[1] - overlap[1]) <= 1 &&
                std::abs(p[2] - overlap[2]) <= 1)
                right = x + 1;
        }
        ASSERT_GE(left, 0) << name;
        ASSERT_GT(right, left) << name;
        const double expected = Project(OpaqueQuadX(frame), opaque.position[1], opaque.position[2]).x;
        EXPECT_NEAR(expected, 0.5 * (left + right), 0.75) << name << ": the quad's centre";
    }
    // The slide is under way by the last shot: more than two pixels moved.
    EXPECT_GT(Project(OpaqueQuadX(kFrames), 0, opaque.position[2]).x -
                  Project(OpaqueQuadX(2), 0, opaque.position[2]).x,
              2.0);

    CompareWithGolden(shot, out, "PlayerSlideFrame8");
}

TEST(PlayerScreenshot, PeriodicScreenshotsAreNumberedByFrame)
{
    const ShotRun& run = kPeriodicRun.Get();
    const TemporaryFolder& home = run.home;
    const std::string& out = run.out;
    const int status = run.status;
    ASSERT_EQ(status, 0) << out;
    if (GoldenKey(out).empty())
        GTEST_SKIP() << "the player ran without an OpenGL ES device:\n" << out;
    const fs::path documents = home.Path() / "orvex3d" / "Documents";
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(documents))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ((std::vector<std::string>{"frame-000002.png", "frame-000004.png"}), names) << out;
    // The script tints the sprite at its third update: after the second
    // frame's shot, before the fourth's.
    Image before, shot;
    ASSERT_TRUE(ReadPng(documents / "frame-000002.png", before));
    ASSERT_TRUE(ReadPng(documents / "frame-000004.png", shot));
    ASSERT_EQ(kScreenSize, before.width);
    ASSERT_EQ(kScreenSize, shot.width);
    ExpectTintedSprite(before, false);
    ExpectTintedSprite(shot, true);
}

// The sky view, the first scene, three quarters of a second in: its loading panel
// faded in at the centre over the sky camera's clear colour, and nothing
// reported on the way.
TEST(PlayerScreenshot, TheSkySceneOpensOnItsLoadingPanelOverTheSky)
{
    const ShotRun& run = kSkyLoadingRun.Get();
    const TemporaryFolder& home = run.home;
    const std::string& out = run.out;
    const int status = run.status;
    ASSERT_EQ(status, 0) << out;
    EXPECT_EQ(std::vector<std::string>{}, ErrorLines(out)) << out;
    const std::string key = GoldenKey(out);
    if (key.empty())
        GTEST_SKIP() << "the player ran without an OpenGL ES device:\n" << out;
    Image shot;
    ASSERT_TRUE(ReadPng(home.Path() / "orvex3d" / "Documents" / "sky.png", shot)) << out;
    ASSERT_EQ(kScreenSize, shot.width);
    ASSERT_EQ(kScreenSize, shot.height);
    // The sky's clear colour in the corners, outside the panel.
    for (const auto& [x, y] :
         {std::pair{0, 0}, {kScreenSize - 1, 0}, {0, kScreenSize - 1}, {kScreenSize - 1, kScreenSize - 1}})
        ExpectColor(shot, x, y, Channel(kSkyBackground[0]), Channel(kSkyBackground[1]),
                    Channel(kSkyBackground[2]), 0, "the sky's clear colour");
    // The panel covers the centre (the interface camera sees 2 x 5 units,
    // the panel is 6 wide and 3 high): not the clear colour there.
    const size_t centre = (size_t(kScreenSize / 2) * kScreenSize + kScreenSize / 2) * 3;
    EXPECT_NE(std::vector<uint8_t>(shot.rgb.begin() + centre, shot.rgb.begin() + centre + 3),
              (std::vector<uint8_t>{uint8_t(Channel(kSkyBackground[0])), uint8_t(Channel(kSkyBackground[1])),
                                    uint8_t(Channel(kSkyBackground[2]))}));
    CompareWithGolden(shot, out, "PlayerSkyLoading");
}

TEST(PlayerScreenshot, MalformedScreenOptionsAreRefused)
{
    TemporaryFolder home;
    for (const auto& [option, value] :
         {std::pair{"-screenSize", "64"}, {"-screenSize", "0x4"}, {"-shotEvery", "x"}})
    {
        std::string out;
        const int status = RunPlayer({"-bundlePath", fs::path(ORVEX_SAMPLE_DATA_DIR).parent_path().string(),
                                      "-frames", "1", option, value},
                                     home.Path(), out);
        EXPECT_EQ(2, status) << option << " " << value << ": " << out;
        EXPECT_NE(std::string::npos, out.find(std::string(option) + " needs")) << out;
    }
}
} // namespace
