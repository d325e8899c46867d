#pragma once

// The player as a process for the screenshot tests: a run with its user data
// folder in a temporary home, its screenshots read back, compared exactly
// with the golden image of the renderer and GL version the player reported
// (Testing/GoldenImage.h: run-length text files in golden/,
// ORVEX_WRITE_GOLDEN=1 writes the one of this machine), pixel probes and the
// output's error lines.
#include <gtest/gtest.h>

#include <png.h>

#include "Classes/tests/PlayerRunSupport.h"
#include "Testing/GoldenImage.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <utility>
#include <unistd.h>
#include <vector>

namespace player_shot
{
namespace fs = std::filesystem;

struct Image
{
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb; // rows top first
};

using player_run::ReadWhole;

// A run's temporary home.
class TemporaryFolder : public player_run::TemporaryFolder
{
public:
    TemporaryFolder() : player_run::TemporaryFolder("orvex-screenshot-") {}
};

// Gives a run's home its documents folder and the sky view's service-root
// preference: `root` is a server's address, its closing slash left out.
inline void PrepareSkyHome(const fs::path& home, std::string root)
{
    if (!root.empty() && root.back() == '/')
        root.pop_back();
    fs::create_directories(home / "orvex3d" / "Documents");
    std::ofstream(home / "orvex3d" / "UserDefaults")
        << "orvex-user-defaults 2\n@\tSkyServiceRoot=" << root << "\n";
}

// Runs the player with the user data folder in `home` and the environment
// variables given as name and value; its standard output.
inline int RunPlayer(const std::vector<std::string>& arguments, const fs::path& home, std::string& out,
                     const std::vector<std::pair<std::string, std::string>>& environment = {})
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
        for (const auto& [name, value] : environment)
            setenv(name.c_str(), value.c_str(), 1);
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child)
        return -1;
    out = ReadWhole(outPath);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// A run of the player in a home of its own, kept with the home whose
// screenshots a test reads.
struct ShotRun
{
    TemporaryFolder home;
    int status = -1;
    std::string out;
};

// Runs the player with `arguments` in a new home with its documents folder
// (a device has one; here the run makes it).
inline std::unique_ptr<ShotRun> RunWithShots(const std::vector<std::string>& arguments)
{
    auto run = std::make_unique<ShotRun>();
    fs::create_directories(run->home.Path() / "orvex3d" / "Documents");
    run->status = RunPlayer(arguments, run->home.Path(), run->out);
    return run;
}

inline bool ReadPng(const fs::path& path, Image& image)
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

// The shot as the text of its golden (runs of equal pixels per row).
inline std::string ImageText(const Image& image)
{
    return GoldenImageText(GoldenImage::FromRgb(image.rgb.data(), image.width, image.height),
                           GoldenForm::Runs);
}

// The value after `prefix` up to the end of its line, or empty.
inline std::string LineValue(const std::string& text, const std::string& prefix)
{
    const size_t at = text.find(prefix);
    if (at == std::string::npos)
        return "";
    const size_t from = at + prefix.size();
    return text.substr(from, text.find('\n', from) - from);
}

// The renderer and GL version the player's output names (its driver
// description).
inline GoldenRenderer PlayerRenderer(const std::string& out)
{
    return GoldenRendererOf(LineValue(out, "Renderer: "), LineValue(out, "Version:  "));
}

// "<renderer>_<GL version>" as the output names them; empty when the output
// names no renderer.
inline std::string GoldenKey(const std::string& out)
{
    const GoldenRenderer renderer = PlayerRenderer(out);
    return renderer.renderer.empty() || renderer.version.empty() ? ""
                                                                 : renderer.renderer + "_" + renderer.version;
}

constexpr int kScreenSize = 64;

// The shot against the golden of the renderer the player's output names
// (written first with ORVEX_WRITE_GOLDEN set). A renderer without a golden
// skips the comparison, visibly: CTest lists the test as skipped, and the
// output names the renderer. The software rasteriser is deterministic: every
// pixel as recorded.
inline void CompareWithGolden(const Image& shot, const std::string& out, const char* name)
{
    GoldenFile golden;
    golden.folder = ORVEX_GOLDEN_DIR;
    golden.name = name;
    golden.renderer = PlayerRenderer(out);
    EXPECT_MATCHES_GOLDEN(GoldenImage::FromRgb(shot.rgb.data(), shot.width, shot.height), golden);
}

inline const uint8_t* At(const Image& image, int x, int y)
{
    return image.rgb.data() + (size_t(y) * image.width + x) * 3;
}

inline int Channel(float value)
{
    return static_cast<int>(std::lround(value * 255.0f));
}

inline void ExpectColor(const Image& image, int x, int y, int r, int g, int b, int tolerance,
                        const char* what)
{
    const uint8_t* p = At(image, x, y);
    EXPECT_NEAR(r, p[0], tolerance) << what << " at " << x << "," << y;
    EXPECT_NEAR(g, p[1], tolerance) << what << " at " << x << "," << y;
    EXPECT_NEAR(b, p[2], tolerance) << what << " at " << x << "," << y;
}

// The lines of the player's output that report an error or an exception
// (the renderer's extension list names one, "GL_KHR_no_error", and is left out).
inline std::vector<std::string> ErrorLines(const std::string& out)
{
    std::vector<std::string> lines;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);)
        if ((line.find("rror") != std::string::npos || line.find("Exception") != std::string::npos) &&
            line.find("GL_") == std::string::npos)
            lines.push_back(line);
    return lines;
}
} // namespace player_shot
