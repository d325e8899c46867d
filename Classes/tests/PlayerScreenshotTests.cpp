// orvex-player as a process on the sample Data folder: a screenshot of the
// last frame on a 64 x 64 screen, checked at points computed from the sample
// scene (clear colour in the corners, the opaque quad at its projected
// centre, the blend of both quads where they overlap, the label's glyphs, the
// kit sprites' atlas texels and tint) and compared exactly
// with a golden image of the renderer and GL version the player reported;
// and the animated quad followed shot by shot; the sky view (the first scene)
// on its loading panel, with no error reported. The player runs on its
// virtual clock, so every run draws the same frames.
// Goldens live in golden/ beside this file as text (run length coded rows);
// ORVEX_WRITE_GOLDEN=1 writes the one of this machine.
#include <gtest/gtest.h>

#include <png.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <tuple>
#include <vector>

#include "Tools/SampleData/SampleData.h"
#include "Tools/SampleData/SkyScene.h"
#include "scripts/Sample/SampleSlide.h"
#include "scripts/Sample/SampleSprites.h"

namespace
{
namespace fs = std::filesystem;

struct Image
{
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb; // rows top first
};

std::string ReadWhole(const fs::path& path)
{
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

class TemporaryFolder
{
public:
    TemporaryFolder()
    {
        std::string pattern = (fs::temp_directory_path() / "orvex-screenshot-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr)
            std::abort();
        m_Path = pattern;
    }
    ~TemporaryFolder()
    {
        std::error_code ignored;
        fs::remove_all(m_Path, ignored);
    }
    const fs::path& Path() const { return m_Path; }

private:
    fs::path m_Path;
};

// Runs the player with the user data folder in `home`; its standard output.
int RunPlayer(const std::vector<std::string>& arguments, const fs::path& home, std::string& out)
{
    const fs::path outPath = home / "out";
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(ORVEX_PLAYER_PATH));
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    const pid_t child = fork();
    if (child == 0)
    {
        const int file = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (file < 0 || dup2(file, 1) < 0 || dup2(file, 2) < 0)
            _exit(127);
        setenv("XDG_DATA_HOME", home.c_str(), 1);
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child)
        return -1;
    out = ReadWhole(outPath);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

bool ReadPng(const fs::path& path, Image& image)
{
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&png, path.c_str()))
        return false;
    png.format = PNG_FORMAT_RGB;
    image.width = static_cast<int>(png.width);
    image.height = static_cast<int>(png.height);
    image.rgb.resize(PNG_IMAGE_SIZE(png));
    const bool read = png_image_finish_read(&png, nullptr, image.rgb.data(), 0, nullptr) != 0;
    png_image_free(&png);
    return read;
}

// "width height" and per row the runs "count:rrggbb".
std::string ImageText(const Image& image)
{
    std::string text = std::to_string(image.width) + " " + std::to_string(image.height) + "\n";
    char run[32];
    for (int y = 0; y < image.height; ++y)
    {
        const uint8_t* row = image.rgb.data() + size_t(y) * image.width * 3;
        for (int x = 0; x < image.width;)
        {
            int count = 1;
            while (x + count < image.width && std::equal(row + x * 3, row + x * 3 + 3, row + (x + count) * 3))
                ++count;
            std::snprintf(run, sizeof run, "%s%d:%02x%02x%02x", x == 0 ? "" : " ", count, row[x * 3],
                          row[x * 3 + 1], row[x * 3 + 2]);
            text += run;
            x += count;
        }
        text += "\n";
    }
    return text;
}

bool ParseImageText(const std::string& text, Image& image)
{
    std::istringstream in(text);
    if (!(in >> image.width >> image.height) || image.width <= 0 || image.height <= 0)
        return false;
    image.rgb.clear();
    std::string run;
    while (in >> run)
    {
        unsigned count = 0, r = 0, g = 0, b = 0;
        if (std::sscanf(run.c_str(), "%u:%2x%2x%2x", &count, &r, &g, &b) != 4)
            return false;
        for (unsigned i = 0; i < count; ++i)
            image.rgb.insert(image.rgb.end(), {uint8_t(r), uint8_t(g), uint8_t(b)});
    }
    return image.rgb.size() == size_t(image.width) * image.height * 3;
}

// The value after `prefix` up to the end of its line, or empty.
std::string LineValue(const std::string& text, const std::string& prefix)
{
    const size_t at = text.find(prefix);
    if (at == std::string::npos)
        return "";
    const size_t from = at + prefix.size();
    return text.substr(from, text.find('\n', from) - from);
}

// "<renderer's first word>_<API and version>", e.g. "llvmpipe_ES3.2".
std::string GoldenKey(const std::string& out)
{
    std::string renderer = LineValue(out, "Renderer: ");
    renderer = renderer.substr(0, renderer.find(' '));
    std::string version = LineValue(out, "OPENGL LOG: Creating OpenGL ");
    version = version.substr(0, version.find(" graphics device"));
    for (char& c : version)
        c = c == ' ' ? '_' : c;
    version.erase(0, version.find_first_not_of('_'));
    if (renderer.empty() || version.empty())
        return "";
    for (std::string* part : {&renderer, &version})
        for (char& c : *part)
            if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '_')
                c = '-';
    return renderer + "_" + version;
}

fs::path GoldenPath(const std::string& key, const char* name)
{
    return fs::path(ORVEX_GOLDEN_DIR) / (std::string(name) + "_" + key + ".txt");
}

constexpr int kScreenSize = 64;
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

// The shot against the golden of the renderer the player's output names
// (written first with ORVEX_WRITE_GOLDEN set). A renderer without a golden
// skips the comparison, visibly: CTest lists the test as skipped, and the
// output names the renderer.
void CompareWithGolden(const Image& shot, const std::string& out, const char* name)
{
    const std::string key = GoldenKey(out);
    const fs::path golden = GoldenPath(key, name);
    if (std::getenv("ORVEX_WRITE_GOLDEN") != nullptr)
        std::ofstream(golden) << ImageText(shot);
    if (!fs::exists(golden))
        GTEST_SKIP() << "no golden image for the renderer \"" << LineValue(out, "Renderer: ") << "\" (key " << key
                     << ", " << golden << "); the checks above passed; ORVEX_WRITE_GOLDEN=1 writes it";
    Image expected;
    ASSERT_TRUE(ParseImageText(ReadWhole(golden), expected)) << golden;
    ASSERT_EQ(shot.width, expected.width);
    ASSERT_EQ(shot.height, expected.height);
    // The software rasteriser is deterministic: every pixel as recorded.
    EXPECT_EQ(ImageText(expected), ImageText(shot)) << "the shot differs from " << golden;
}

// On the virtual clock a frame is the display link's interval at the default
// target frame rate of 30 after the one before.
constexpr double kFrameSeconds = 1.0 / 30.0;

// The opaque quad's world x in the shot of a frame (counted from 1): the
// script plays "Slide" in its update of frame kSampleSlideUpdate, whose
// animator pass evaluates it at time 0; each later frame adds its delta.
double OpaqueQuadX(int frame)
{
    const double seconds = (frame - kSampleSlideUpdate) * kFrameSeconds;
    return kSampleQuads[0].position[0] + SampleSlideX(static_cast<float>(seconds));
}

const uint8_t* At(const Image& image, int x, int y)
{
    return image.rgb.data() + (size_t(y) * image.width + x) * 3;
}

int Channel(float value) { return static_cast<int>(std::lround(value * 255.0f)); }

void ExpectColor(const Image& image, int x, int y, int r, int g, int b, int tolerance, const char* what)
{
    const uint8_t* p = At(image, x, y);
    EXPECT_NEAR(r, p[0], tolerance) << what << " at " << x << "," << y;
    EXPECT_NEAR(g, p[1], tolerance) << what << " at " << x << "," << y;
    EXPECT_NEAR(b, p[2], tolerance) << what << " at " << x << "," << y;
}

// The first kit sprite at its centre: white until the sample script tints it
// (from its third update on), then the tint.
void ExpectTintedSprite(const Image& image, bool tinted)
{
    const SampleSprite& sprite = kSampleSprites[0];
    const Pixel centre = Project(sprite.position[0], sprite.position[1], sprite.position[2]);
    const float* tint = kSampleSpriteTint;
    if (tinted)
        ExpectColor(image, int(centre.x), int(centre.y), Channel(tint[0]), Channel(tint[1]), Channel(tint[2]), 1,
                    "tinted sprite");
    else
        ExpectColor(image, int(centre.x), int(centre.y), 255, 255, 255, 0, "sprite before its tint");
}

TEST(PlayerScreenshot, TheLastFrameOfTheSampleSceneMatchesTheGoldenOfTheRenderer)
{
    TemporaryFolder home;
    // The documents folder exists on a device; here the test makes it.
    fs::create_directories(home.Path() / "orvex3d" / "Documents");
    std::string out;
    constexpr int kFrames = 4;
    const int status = RunPlayer({"-bundlePath", fs::path(ORVEX_SAMPLE_DATA_DIR).parent_path().string(), "-scene", kSampleScene, "-frames",
                                  std::to_string(kFrames), "-screenSize", "64x64", "-screenshot", "last-frame.png",
                                  "-virtualClock"},
                                 home.Path(), out);
    ASSERT_EQ(status, 0) << out;
    const std::string key = GoldenKey(out);
    if (key.empty())
        GTEST_SKIP() << "the player ran without an OpenGL ES device:\n" << out;
    Image shot;
    ASSERT_TRUE(ReadPng(home.Path() / "orvex3d" / "Documents" / "last-frame.png", shot)) << out;
    ASSERT_EQ(kScreenSize, shot.width);
    ASSERT_EQ(kScreenSize, shot.height);

    // The clear colour in the corners.
    const int clear[3] = {Channel(kSampleBackground[0]), Channel(kSampleBackground[1]), Channel(kSampleBackground[2])};
    for (const auto& [x, y] : {std::pair{0, 0}, {kScreenSize - 1, 0}, {0, kScreenSize - 1}, {kScreenSize - 1, kScreenSize - 1}})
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
    const Pixel frontMin = Project(transparent.position[0] - h, transparent.position[1] + h, transparent.position[2]);
    const Pixel frontMax = Project(transparent.position[0] + h, transparent.position[1] - h, transparent.position[2]);
    const double left = std::max(opaqueMin.x, frontMin.x), right = std::min(opaqueMax.x, frontMax.x);
    const double top = std::max(opaqueMin.y, frontMin.y), bottom = std::min(opaqueMax.y, frontMax.y);
    ASSERT_LT(left + 2, right);
    ASSERT_LT(top + 2, bottom);
    const float alpha = transparent.color[3];
    int blend[3];
    for (int c = 0; c < 3; ++c)
        blend[c] = Channel(transparent.color[c] * alpha + opaque.color[c] * (1.0f - alpha));
    ExpectColor(shot, int((left + right) / 2), int((top + bottom) / 2), blend[0], blend[1], blend[2], 1, "overlap");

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

    CompareWithGolden(shot, out, "PlayerLastFrame");
}

TEST(PlayerScreenshot, TheAnimatedQuadFollowsItsClipInEveryShot)
{
    TemporaryFolder home;
    fs::create_directories(home.Path() / "orvex3d" / "Documents");
    constexpr int kFrames = 8;
    std::string out;
    const int status = RunPlayer({"-bundlePath", fs::path(ORVEX_SAMPLE_DATA_DIR).parent_path().string(), "-scene", kSampleScene, "-frames",
                                  std::to_string(kFrames), "-screenSize", "64x64", "-shotEvery", "1", "-virtualClock"},
                                 home.Path(), out);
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
    Image shot;
    for (int frame = 1; frame <= kFrames; ++frame)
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
            if (std::abs(p[0] - overlap[0]) <= 1 && std::abs(p[1] - overlap[1]) <= 1 && std::abs(p[2] - overlap[2]) <= 1)
                right = x + 1;
        }
        ASSERT_GE(left, 0) << name;
        ASSERT_GT(right, left) << name;
        const double expected = Project(OpaqueQuadX(frame), opaque.position[1], opaque.position[2]).x;
        EXPECT_NEAR(expected, 0.5 * (left + right), 0.75) << name << ": the quad's centre";
    }
    // The slide is under way by the last shot: more than two pixels moved.
    EXPECT_GT(Project(OpaqueQuadX(kFrames), 0, opaque.position[2]).x - Project(OpaqueQuadX(1), 0, opaque.position[2]).x,
              2.0);

    CompareWithGolden(shot, out, "PlayerSlideFrame8");
}

TEST(PlayerScreenshot, PeriodicScreenshotsAreNumberedByFrame)
{
    TemporaryFolder home;
    fs::create_directories(home.Path() / "orvex3d" / "Documents");
    std::string out;
    const int status = RunPlayer({"-bundlePath", fs::path(ORVEX_SAMPLE_DATA_DIR).parent_path().string(), "-scene", kSampleScene, "-frames",
                                  "5", "-screenSize", "64x64", "-shotEvery", "2"},
                                 home.Path(), out);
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

// The lines of the player's output that report an error or an exception
// (the renderer's extension list names one, "GL_KHR_no_error", and is left out).
std::vector<std::string> ErrorLines(const std::string& out)
{
    std::vector<std::string> lines;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);)
        if ((line.find("rror") != std::string::npos || line.find("Exception") != std::string::npos) &&
            line.find("GL_") == std::string::npos)
            lines.push_back(line);
    return lines;
}

// The sky view, the first scene, three quarters of a second in: its loading panel
// faded in at the centre over the sky camera's clear colour, and nothing
// reported on the way.
TEST(PlayerScreenshot, TheSkySceneOpensOnItsLoadingPanelOverTheSky)
{
    TemporaryFolder home;
    fs::create_directories(home.Path() / "orvex3d" / "Documents");
    std::string out;
    const int status = RunPlayer({"-bundlePath", fs::path(ORVEX_SAMPLE_DATA_DIR).parent_path().string(), "-frames",
                                  "45", "-screenSize", "64x64", "-screenshot", "sky.png", "-virtualClock"},
                                 home.Path(), out);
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
    for (const auto& [x, y] : {std::pair{0, 0}, {kScreenSize - 1, 0}, {0, kScreenSize - 1}, {kScreenSize - 1, kScreenSize - 1}})
        ExpectColor(shot, x, y, Channel(kSkyBackground[0]), Channel(kSkyBackground[1]), Channel(kSkyBackground[2]), 0,
                    "the sky's clear colour");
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
    for (const auto& [option, value] : {std::pair{"-screenSize", "64"}, {"-screenSize", "0x4"}, {"-shotEvery", "x"}})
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
