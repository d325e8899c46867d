#include "Classes/HeadlessPlayer.h"

#include "Classes/OrvexAppController.h"
#include "Classes/PlayerClassList.h"
#include "Platform/iOS/OpenGLES/EAGLContext.h"
#include "Platform/iOS/UIKit/Application.h"
#include "Platform/iOS/UIKit/RenderingAPI.h"
#include "Runtime/Gfx/GLES/GfxDeviceGLES.h"
#include "Runtime/Gfx/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Foundation/Platform/PlatformFolders.h"
#include "Runtime/iOS/Shell/CoreEntries.h"
#include "Runtime/iOS/Input/SensorServices.h"
#include "Runtime/iOS/Input/TouchInput.h"
#include "Runtime/Foundation/CommandLine/CommandLine.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Paths/PathNameUtility.h"
#include "Runtime/Mono/Scripting/ScriptingRuntime.h"
#include "Runtime/Player/Loop/PlayerLoop.h"
#include "Runtime/Player/PlayerStartup.h"
#include "Runtime/Player/Screenshot/Screenshot.h"
#include "Runtime/Player/Settings/InputManager.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <thread>
#include <unistd.h>

namespace
{
constexpr std::chrono::nanoseconds kFrameInterval(1000000000 / 60);

// A start-up stage failed: the line the shell prints, then out at once.
// Nothing is cleaned up (the engine is half started), so neither are exit
// handlers run.
[[noreturn]] void FailStartup(const char* reason)
{
    PrintConsole("   %s\n", reason);
    std::fflush(nullptr);
    _exit(1);
}

std::string ExecutableFolder(const char* executablePath)
{
    std::error_code failure;
    std::filesystem::path path = std::filesystem::read_symlink("/proc/self/exe", failure);
    if (failure)
        path = std::filesystem::absolute(executablePath != nullptr ? executablePath : ".", failure);
    return path.parent_path().string();
}

bool QuitRequested()
{
    const InputManager* input = GetInputManagerPtr();
    return input != nullptr && input->ShouldQuit();
}
} // namespace

bool ReadHeadlessPlayerOptions(const char* executablePath, HeadlessPlayerOptions& options, std::string& error)
{
    const EngineString bundle = GetFirstCommandLineValue("bundlePath");
    options.bundlePath = bundle.empty() ? ExecutableFolder(executablePath) : std::string(bundle.c_str());
    if (HasCommandLineArgument("frames"))
    {
        const EngineString text = GetFirstCommandLineValue("frames");
        char* end = nullptr;
        const long frames = std::strtol(text.c_str(), &end, 10);
        if (text.empty() || *end != '\0' || frames < 0 || frames > 1000000000)
        {
            error =
                "-frames needs a frame count from 0 to 1000000000, not '" + std::string(text.c_str()) + "'";
            return false;
        }
        options.frames = static_cast<int>(frames);
    }
    if (HasCommandLineArgument("shotEvery"))
    {
        const EngineString text = GetFirstCommandLineValue("shotEvery");
        char* end = nullptr;
        const long every = std::strtol(text.c_str(), &end, 10);
        if (text.empty() || *end != '\0' || every < 0 || every > 1000000000)
        {
            error = "-shotEvery needs a frame count from 0 to 1000000000, not '" + std::string(text.c_str()) + "'";
            return false;
        }
        options.shotEvery = static_cast<int>(every);
    }
    if (HasCommandLineArgument("screenSize"))
    {
        const EngineString text = GetFirstCommandLineValue("screenSize");
        int width = 0, height = 0;
        char extra = 0;
        if (std::sscanf(text.c_str(), "%dx%d%c", &width, &height, &extra) != 2 || width < 1 || height < 1 ||
            width > 16384 || height > 16384)
        {
            error = "-screenSize needs <width>x<height> from 1 to 16384, not '" + std::string(text.c_str()) + "'";
            return false;
        }
        options.screenWidth = width;
        options.screenHeight = height;
    }
    if (HasCommandLineArgument("screenshot"))
    {
        options.screenshot = GetFirstCommandLineValue("screenshot").c_str();
        if (options.screenshot.empty())
        {
            error = "-screenshot needs a file name";
            return false;
        }
    }
    return true;
}

void HeadlessPlayerStartRuntime(int argc, const char** argv)
{
    LinkPlayerClasses();
    ProcessStart(argc, argv);
}

void HeadlessPlayerStartEngine(const std::string& bundlePath)
{
    EntryInitRuntimeAndEngine(bundlePath.c_str());
    // No graphics device yet: the engine runs its graphics stage without one.
    if (!PlayerInitEngineGraphics())
        FailStartup("gfx intialization failed");
    EntryStartFirstScene();
}

int HeadlessPlayerRunFrames(int frames, bool paced)
{
    auto nextFrame = std::chrono::steady_clock::now();
    int run = 0;
    while (run < frames)
    {
        if (paced)
        {
            std::this_thread::sleep_until(nextFrame);
            nextFrame += kFrameInterval;
        }
        PlayerLoop();
        ++run;
        if (QuitRequested())
            break;
    }
    return run;
}

void HeadlessPlayerShutdown() { EntryShutdown(); }

namespace
{
// The screenshot of the last frame: asked for once the frame before it has
// been presented (at once when only one frame runs), captured by the main
// display at the end of the last frame.
std::string s_ScreenshotName;
int s_PresentsBeforeScreenshot = -1;
// Periodic screenshots: every s_ShotEvery frames, counted from 1.
int s_ShotEvery = 0;
int s_Presents = 0;
void (*s_ShellPresentFrame)(const GfxDeviceStats&) = nullptr;

// Asks for the screenshots due at the end of the next frame (the periodic
// one first, so that the last frame's own name wins when both fall on it).
void RequestScreenshotsIfDue()
{
    const int nextFrame = s_Presents + 1;
    if (s_ShotEvery > 0 && nextFrame % s_ShotEvery == 0)
    {
        char name[32];
        std::snprintf(name, sizeof name, "frame-%06d.png", nextFrame);
        RequestScreenshot(name, 1);
    }
    if (s_PresentsBeforeScreenshot == 0 && !s_ScreenshotName.empty())
        RequestScreenshot(s_ScreenshotName.c_str(), 1);
}

void PresentFrameAndCount(const GfxDeviceStats& stats)
{
    if (s_ShellPresentFrame != nullptr)
        s_ShellPresentFrame(stats);
    ++s_Presents;
    if (s_PresentsBeforeScreenshot > 0)
        --s_PresentsBeforeScreenshot;
    RequestScreenshotsIfDue();
}

// The shell on this machine: the OpenGL ES device on the software
// rasteriser when a rendering context could be made, otherwise without a
// graphics device (the engine's graphics stage runs without one); everything
// else as on the device.
class HeadlessAppController : public OrvexAppController
{
protected:
    void initGraphics() override
    {
        const int api = ios::OrvexSelectedRenderingAPI();
        if (ios::GetMainEAGLContext() != nullptr && (api == ios::apiOpenGLES2 || api == ios::apiOpenGLES3))
        {
            InstallDisplayHooksGLES();
            if (!s_ScreenshotName.empty() || s_ShotEvery > 0)
            {
                DisplayHooksGLES& hooks = GetDisplayHooksGLES();
                s_ShellPresentFrame = hooks.presentFrame;
                hooks.presentFrame = &PresentFrameAndCount;
                RequestScreenshotsIfDue();
            }
            if (InitializeGfxDevice(0) != nullptr)
                callbackGfxInited();
            else
                GetDisplayHooksGLES() = DisplayHooksGLES();
        }
        if (!PlayerInitEngineGraphics())
            FailStartup("gfx intialization failed");
        GetSensorServices().startMotionSensors();
        ResetInput();
    }
};
} // namespace

int RunHeadlessPlayer(int argc, const char** argv)
{
    InitPlatformShell();
    HeadlessPlayerStartRuntime(argc, argv);
    HeadlessPlayerOptions options;
    std::string error;
    if (!ReadHeadlessPlayerOptions(argc > 0 ? argv[0] : nullptr, options, error))
    {
        std::fprintf(stderr, "orvex-player: %s\n", error.c_str());
        RuntimeCleanup();
        return 2;
    }
    EnableGyroscope();
    // A closed connection must fail the write, not end the process.
    std::signal(SIGPIPE, SIG_IGN);
    SetBundlePath(options.bundlePath.c_str());
    s_ScreenshotName = options.screenshot;
    s_PresentsBeforeScreenshot = options.frames - 1;
    s_ShotEvery = options.shotEvery;

    // The application runs until it has drawn the frames asked for; the
    // platform then terminates it (the engine shuts down), or a script quits
    // it earlier.
    ios::Scenario scenario;
    if (options.screenWidth > 0)
    {
        scenario.mainScreenWidth = options.screenWidth;
        scenario.mainScreenHeight = options.screenHeight;
        scenario.mainScreenScale = 1.0;
    }
    ios::ScenarioStep terminate;
    terminate.event = ios::ApplicationEvent::kTerminate;
    terminate.afterFirings = options.frames;
    scenario.steps.push_back(terminate);
    HeadlessAppController controller;
    return ios::UIApplicationMain(controller, scenario);
}
