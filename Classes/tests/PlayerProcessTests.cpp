// orvex-player as a process on the sample Data folder and on copies of it
// with one file missing: exit status and console lines.
#include <gtest/gtest.h>

#include "Classes/tests/PlayerRunSupport.h"
#include "Tools/SampleData/SampleData.h"

#include "Testing/Sky/LoopbackHttpServer.h"
#include "Testing/Sky/SkyServiceReplies.h"

#include <algorithm>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace
{
namespace fs = std::filesystem;

struct ProcessResult
{
    int status = -1;
    std::string out;
    std::string err;
};

using player_run::ReadWhole;
using player_run::TemporaryFolder;

ProcessResult RunPlayer(const std::vector<std::string>& arguments)
{
    TemporaryFolder outputs;
    const fs::path outPath = outputs.Path() / "out", errPath = outputs.Path() / "err";
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(ORVEX_PLAYER_PATH));
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    ProcessResult result;
    const pid_t child = fork();
    if (child == 0)
    {
        const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (out < 0 || err < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0)
            _exit(127);
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child)
        return result;
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    result.out = ReadWhole(outPath);
    result.err = ReadWhole(errPath);
    return result;
}

// The application folder of the sample Data.
fs::path SampleBundle()
{
    return fs::path(ORVEX_SAMPLE_DATA_DIR).parent_path();
}

// The sample scene's build index, as the player option takes it.
std::string SampleScene()
{
    return std::to_string(kSampleSceneBuildIndex);
}

TEST(PlayerProcess, RunsTenFramesOnTheSampleDataAndExitsWithStatusZero)
{
    const ProcessResult result =
        RunPlayer({"-bundlePath", SampleBundle().string(), "-scene", SampleScene(), "-frames", "10"});
    EXPECT_EQ(result.status, 0) << result.out << result.err;
    EXPECT_NE(result.out.find("Initialize engine version: 5.3.0p0\n"), std::string::npos) << result.out;
    EXPECT_EQ(result.out.find("intialization failed"), std::string::npos) << result.out;
    EXPECT_EQ(result.err, "");
    // The sample behaviour on the first scene's root wakes, starts, and updates once a frame.
    const size_t awake = result.out.find("Sample: Awake\n");
    const size_t start = result.out.find("Sample: Start\n");
    EXPECT_NE(awake, std::string::npos) << result.out;
    EXPECT_NE(start, std::string::npos) << result.out;
    EXPECT_LT(awake, start);
    size_t updates = 0;
    for (size_t at = result.out.find("Sample: Update\n"); at != std::string::npos;
         at = result.out.find("Sample: Update\n", at + 1))
        ++updates;
    EXPECT_EQ(updates, 10u);
}

// With the render thread the device client carries the frames: the sky view
// (canvas, text, dynamic batches) runs, presents through the display and shuts
// down (the device handed back to the main thread first) without a report.
TEST(PlayerProcess, WithTheRenderThreadTheSkyViewRunsThroughTheDeviceClientAndEndsCleanly)
{
    const ProcessResult result = RunPlayer(
        {"-bundlePath", SampleBundle().string(), "-frames", "30", "-virtualClock", "-threadedRendering"});
    EXPECT_EQ(result.status, 0) << result.out << result.err;
    EXPECT_EQ(result.err, "");
    if (result.out.find("Creating OpenGL ES") == std::string::npos)
        GTEST_SKIP() << "the player ran without an OpenGL ES device:\n" << result.out;
    EXPECT_NE(result.out.find("GfxDevice: creating device client; threaded=1\n"), std::string::npos)
        << result.out;
    EXPECT_EQ(result.out.find("OpenGLES error"), std::string::npos) << result.out;
    EXPECT_EQ(result.out.find("Gfx command not handled"), std::string::npos) << result.out;
}

struct MissingFileCase
{
    const char* file;
    std::vector<std::string> lines;
};

TEST(PlayerProcess, StartUpWithoutARequiredFilePrintsWhyAndExitsWithStatusOne)
{
    const MissingFileCase cases[] = {
        {"Managed/Metadata/global-metadata.dat", {"   ZEMBLA intialization failed\n"}},
        {"globalgamemanagers",
         {"No GlobalGameManagers file was found, quitting player!\n", "   engine intialization failed\n"}},
        {"globalgamemanagers.assets",
         {"PlayerInitEngineGraphics: PreloadData is missing. It should always be there.\n",
          "   gfx intialization failed\n"}},
    };
    for (const MissingFileCase& test : cases)
    {
        SCOPED_TRACE(test.file);
        TemporaryFolder bundle;
        fs::copy(ORVEX_SAMPLE_DATA_DIR, bundle.Path() / "Data", fs::copy_options::recursive);
        ASSERT_TRUE(fs::remove(bundle.Path() / "Data" / test.file));

        const ProcessResult result = RunPlayer({"-bundlePath", bundle.Path().string(), "-frames", "10"});
        EXPECT_EQ(result.status, 1);
        size_t at = 0;
        for (const std::string& line : test.lines)
        {
            const size_t found = result.out.find(line, at);
            EXPECT_NE(found, std::string::npos) << "missing, or out of order: " << line << "in:\n"
                                                << result.out;
            at = found == std::string::npos ? at : found + line.size();
        }
    }
}

TEST(PlayerProcess, HelpListsTheOptionsAndEnvironmentAndExitsWithStatusZero)
{
    for (const char* help : {"--help", "-h"})
    {
        SCOPED_TRACE(help);
        const ProcessResult result = RunPlayer({"-frames", "3", help});
        EXPECT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(result.err, "");
        EXPECT_EQ(result.out.rfind("Usage: orvex-player", 0), 0u) << result.out;
        for (const char* name :
             {"-bundlePath <folder>", "-frames <count>", "-scene <index>", "-shotEvery <n>",
              "-screenshot <name>", "-scenario <file>", "-threadedRendering", "-screenSize <w>x<h>",
              "-stackTraceLogType", "ORVEX_DEVICE_MODEL", "ORVEX_REACHABILITY", "ORVEX_DATA_ASSETS",
              "ORVEX_SYSTEM_LOG", "XDG_DATA_HOME"})
            EXPECT_NE(result.out.find(name), std::string::npos) << name << " missing from:\n" << result.out;
        EXPECT_EQ(result.out.find("Initialize engine version"), std::string::npos);
    }
}

TEST(PlayerProcess, AnUnknownOptionOrMalformedValueIsRefusedBeforeStartUpWithStatusTwo)
{
    const struct
    {
        std::vector<std::string> arguments;
        const char* message;
    } cases[] = {
        {{"-frames", "ten"}, "-frames needs a frame count from 0 to 1000000000, not 'ten'"},
        {{"-frames", "abc"}, "-frames needs a frame count from 0 to 1000000000, not 'abc'"},
        {{"-frames", "99999999999999999999"}, "-frames needs a frame count"},
        {{"-shotEvery", "2x"}, "-shotEvery needs a frame count from 0 to 1000000000, not '2x'"},
        {{"-scene", "-1"}, "-scene needs a value: <index>"},
        {{"-scene", "one"}, "-scene needs a build index from 0 to 1000000000, not 'one'"},
        {{"-screenSize", "0x0"}, "-screenSize needs <width>x<height> from 1 to 16384, not '0x0'"},
        {{"-screenSize", "640x480x2"}, "-screenSize needs <width>x<height>"},
        {{"-stackTraceLogType", "Some"}, "-stackTraceLogType needs None, ScriptOnly or Full, not 'Some'"},
        {{"-frames"}, "-frames needs a value: <count>"},
        {{"-frames", "-shotEvery", "2"}, "-frames needs a value: <count>"},
        {{"-frame", "3"}, "unknown option '-frame'"},
        {{"--frames", "3"}, "unknown option '--frames'"},
        {{"stray"}, "unexpected argument 'stray'"},
    };
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.message);
        std::vector<std::string> arguments = {"-bundlePath", SampleBundle().string()};
        arguments.insert(arguments.end(), test.arguments.begin(), test.arguments.end());
        const ProcessResult result = RunPlayer(arguments);
        EXPECT_EQ(result.status, 2);
        EXPECT_EQ(result.err.rfind(std::string("orvex-player: ") + test.message, 0), 0u) << result.err;
        EXPECT_EQ(result.out, "");
    }
}
} // namespace

namespace
{
// The built-in shaders of the sample Data have programs at both OpenGL ES
// levels: the player runs OpenGL ES 3 (listed first) where the context has
// it, OpenGL ES 2 on a 2.0 context, and no built-in shader is unsupported.
TEST(PlayerProcess, BuiltInShadersHaveProgramsAtBothOpenGLESLevels)
{
    const struct
    {
        const char* override;
        const char* line;
    } cases[] = {{nullptr, "OPENGL LOG: Creating OpenGL ES 3."},
                 {"2.0", "OPENGL LOG: Creating OpenGL ES 2.0"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.override != nullptr ? c.override : "newest");
        if (c.override != nullptr)
            setenv("MESA_GLES_VERSION_OVERRIDE", c.override, 1);
        else
            unsetenv("MESA_GLES_VERSION_OVERRIDE");
        const ProcessResult result =
            RunPlayer({"-bundlePath", SampleBundle().string(), "-scene", SampleScene(), "-frames", "2"});
        unsetenv("MESA_GLES_VERSION_OVERRIDE");
        EXPECT_EQ(result.status, 0) << result.out << result.err;
        if (result.out.find("OPENGL LOG: Creating OpenGL") == std::string::npos)
            GTEST_SKIP() << "no OpenGL ES context on this machine";
        EXPECT_NE(result.out.find(c.line), std::string::npos) << result.out;
        // The image effects' shaders and the depth-normals pass they read,
        // the text kit's distance-field shader and the particle shader are
        // written for OpenGL ES 3 only: on a 2.0 context they are unsupported
        // (the effects switch themselves off); every other shader, the line
        // kit's among them, has a program there.
        std::istringstream lines(result.out);
        for (std::string line; std::getline(lines, line);)
        {
            if (line.find("Shader Unsupported") == std::string::npos)
                continue;
            EXPECT_TRUE(c.override != nullptr &&
                        (line.find("'Hidden/Effects/") != std::string::npos ||
                         line.find("'Hidden/Camera-DepthNormalTexture'") != std::string::npos ||
                         line.find("'TextKit/Distance Field'") != std::string::npos ||
                         line.find("'Particles/Sheet Blend'") != std::string::npos))
                << line;
        }
    }
}
} // namespace

namespace
{
// A user data folder for one run, with one preference set (the sample's
// "SampleURL", the sky view's service root); the variable is restored afterwards.
class UserDataWithPreference
{
public:
    UserDataWithPreference(const char* key, const std::string& value)
    {
        fs::create_directories(m_Folder.Path() / "orvex3d");
        std::ofstream(m_Folder.Path() / "orvex3d" / "UserDefaults")
            << "orvex-user-defaults 2\n@\t" << key << "=" << value << "\n";
        const char* previous = std::getenv("XDG_DATA_HOME");
        m_HadPrevious = previous != nullptr;
        m_Previous = previous != nullptr ? previous : "";
        setenv("XDG_DATA_HOME", m_Folder.Path().c_str(), 1);
    }
    ~UserDataWithPreference()
    {
        if (m_HadPrevious)
            setenv("XDG_DATA_HOME", m_Previous.c_str(), 1);
        else
            unsetenv("XDG_DATA_HOME");
    }

private:
    TemporaryFolder m_Folder;
    std::string m_Previous;
    bool m_HadPrevious = false;
};

TEST(PlayerProcess, TheSampleFetchesThePageItsPreferenceNamesOrLogsWhyNotAndGoesOn)
{
    LoopbackHttpServer server;
    ASSERT_TRUE(server.Start());
    LoopbackHttpResponse page;
    page.headers = {{"Content-Type", "text/plain"}};
    page.body = "hello from the loopback server";
    server.Serve("/sample.txt", page);
    // A port nothing listens on any more.
    std::string closedURL;
    {
        LoopbackHttpServer closed;
        ASSERT_TRUE(closed.Start());
        closedURL = closed.Url("/sample.txt");
        closed.Stop();
    }
    const struct
    {
        std::string url;
        const char* line;
    } cases[] = {
        {server.Url("/sample.txt"), "Sample: fetched hello from the loopback server"},
        {closedURL, "Sample: fetch failed: "},
    };
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.url);
        UserDataWithPreference userData("SampleURL", test.url);
        const ProcessResult result =
            RunPlayer({"-bundlePath", SampleBundle().string(), "-scene", SampleScene(), "-frames", "240"});
        EXPECT_EQ(result.status, 0) << result.out << result.err;
        EXPECT_NE(result.out.find("Sample: fetching " + test.url), std::string::npos) << result.out;
        EXPECT_NE(result.out.find(test.line), std::string::npos) << result.out;
        size_t updates = 0;
        for (size_t at = result.out.find("Sample: Update\n"); at != std::string::npos;
             at = result.out.find("Sample: Update\n", at + 1))
            ++updates;
        EXPECT_EQ(updates, 240u) << "the run goes on after the request";
    }
    EXPECT_EQ(server.RequestCount("/sample.txt"), 1u);
}

// The sky view asks its services under the root its setting names: the
// address service's key first; this machine has no positioning device (its
// location services are off), so the location step asks the network
// location service with that key at once, inside the step's window. Nothing
// on the way reports an error.
TEST(PlayerProcess, TheSkyViewAsksTheServicesItsSettingNamesAndLocatesThroughTheNetworkWithoutADevice)
{
    LoopbackHttpServer server;
    ASSERT_TRUE(server.Start());
    LoopbackHttpResponse key;
    key.body = sky_replies::AddressKeyReply("K42");
    server.Serve(sky_replies::kAddressKeyPath, key);
    LoopbackHttpResponse located;
    located.headers = {{"Content-Type", "application/json"}};
    located.body = sky_replies::NetworkLocationReply("Berlin", "Berlin", "52.52", "13.40");
    server.ServePrefix(sky_replies::kNetworkLocatePath, located);
    std::string root = server.Url("");
    if (!root.empty() && root.back() == '/')
        root.pop_back();
    UserDataWithPreference userData("SkyServiceRoot", root);
    // One second: both requests are answered within it.
    const ProcessResult result =
        RunPlayer({"-bundlePath", SampleBundle().string(), "-frames", "30", "-virtualClock"});
    EXPECT_EQ(result.status, 0) << result.out << result.err;
    // The information panel's download, the web probe, the settings'
    // picture and the components' own requests run beside the steps.
    std::vector<std::string> targets;
    for (const LoopbackHttpRequest& request : server.Requests())
        if (request.target != sky_replies::kInfoLinesPath && request.target != sky_replies::kWebProbePath &&
            !sky_replies::IsComponentRequest(request.target))
            targets.push_back(request.target);
    ASSERT_GE(targets.size(), 2u) << result.out;
    EXPECT_EQ(targets[0], sky_replies::kAddressKeyPath);
    EXPECT_EQ(targets[1].rfind(std::string(sky_replies::kNetworkLocatePath), 0), 0u) << targets[1];
    EXPECT_NE(targets[1].find("K42"), std::string::npos) << targets[1];
    const size_t disabled = result.out.find("Location services are disabled\n");
    EXPECT_NE(disabled, std::string::npos) << result.out;
    EXPECT_LT(disabled, result.out.find("Locating through the network\n")) << result.out;
    EXPECT_EQ(result.out.find("No location within the time limit"), std::string::npos) << result.out;
    std::istringstream lines(result.out);
    for (std::string line; std::getline(lines, line);)
    {
        const bool reported =
            line.find("rror") != std::string::npos || line.find("Exception") != std::string::npos;
        EXPECT_FALSE(reported && line.find("GL_") == std::string::npos) << line;
    }
}
} // namespace
