/*
 * Builds what the path tests share: managed arrays from literal lists, ephemeris replies made by
 * an external Python script, and a small scene with a clock, an angle component and a palette. The
 * fixture's SetUp runs the line kit's set-up first, then selects the camera and adds the scene to
 * the world, keeping the clock for the tests. The replies need no world: they pass through a
 * temporary directory and come back as plain strings.
 */
#include "scripts/sky/tests/PathSceneSupport.h"

#include "scripts/sky/ColourHelper.h"
#include "scripts/sky/SkyAngleMath.h"
#include "scripts/sky/tests/SkyTestScene.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <unistd.h>

namespace sky_test
{
using OrvexEngine::Color;
using OrvexEngine::Vector3;

zembla::Ref<zembla::Array<int32_t>> Ints(std::initializer_list<int32_t> values)
{
    auto array = zembla::Array<int32_t>::New(static_cast<int32_t>(values.size()));
    int32_t i = 0;
    for (int32_t v : values)
        (*array)[i++] = v;
    return array;
}

zembla::Ref<zembla::Array<Vector3>> Vectors(std::initializer_list<Vector3> values)
{
    auto array = zembla::Array<Vector3>::New(static_cast<int32_t>(values.size()));
    int32_t i = 0;
    for (Vector3 v : values)
        (*array)[i++] = v;
    return array;
}

namespace
{
// A file that cannot be opened gives an empty string, the same as an empty file, and raises no
// error here.
std::string ReadFile(const std::filesystem::path& file)
{
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}
} // namespace

EphemerisReplies WriteEphemerisReplies()
{
    EphemerisReplies replies;
    std::string python;
    // The first interpreter that can import the module wins. system gives 0 only when the shell
    // ran the command and it succeeded, so a missing interpreter and a missing module both lead to
    // the next candidate.
    for (const char* candidate : {"python3", "/usr/bin/python3"})
        if (std::system((std::string(candidate) + " -c 'import ephem' > /dev/null 2>&1").c_str()) == 0)
        {
            python = candidate;
            break;
        }
    if (python.empty())
        return replies;
    // The process id keeps test runs that overlap in time out of each other's directory.
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("sky-ephemeris-" + std::to_string(::getpid()));
    const std::string command =
        python + " " + ORVEX_SCRIPT_SOURCE_DIR + "/../../Testing/sky_ephemeris_replies.py " + dir.string();
    if (std::system(command.c_str()) != 0)
    {
        ADD_FAILURE() << command;
        return replies;
    }
    replies.path = ReadFile(dir / "path.txt");
    replies.labels = ReadFile(dir / "labels.txt");
    replies.events = ReadFile(dir / "events.txt");
    replies.expected = ReadFile(dir / "expected.txt");
    std::filesystem::remove_all(dir);
    replies.written = true;
    return replies;
}

Color PaletteEntry(int32_t k)
{
    // Dividing by 32 is exact in a float, so the entries can be compared without a tolerance: k =
    // 8 gives red 0.25, k = 21 gives 0.65625.
    return Color(static_cast<float>(k) / 32.0f, 0.5f, 0.25f, 1.0f);
}

app_scripts::TimeKeeper* InstallPathScene(script_world::ScriptWorld& world)
{
    auto* clock = world.AddScript<app_scripts::TimeKeeper>(world.NewObject("Clock"));
    clock->set_enabled(false);
    world.AddScript<app_scripts::SkyAngleMath>(world.NewObject("Angles"));
    auto* colours = world.AddScript<app_scripts::ColourHelper>(world.NewObject("Colours"));
    colours->set_enabled(false);
    app_scripts::ColourHelper::instance = colours;
    colours->palette = zembla::Array<Color>::New(22);
    for (int32_t k = 0; k < 22; ++k)
        (*colours->palette)[k] = PaletteEntry(k);
    return clock;
}

void PathSceneTest::SetUp()
{
    LineKitTest::SetUp();
    m_Camera = SetUpCameras();
    line_kit::LineObject::SelectCamera3D(m_Camera);
    m_Clock = InstallPathScene(World());
}

void PathSceneTest::TearDown()
{
    ForgetInstances();
    LineKitTest::TearDown();
    FinalizeCurves();
}
} // namespace sky_test
