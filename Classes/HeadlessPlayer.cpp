#include "Classes/HeadlessPlayer.h"

#include "Classes/OrvexAppController.h"
#include "Runtime/Player/ClassList/PlayerClassList.h"
#include "Classes/PlayerScenario.h"
#include "Classes/PlayerScenarioRunner.h"
#include "Platform/AudioKit/AudioKit.h"
#include "Platform/iOS/Foundation/RunLoopClock.h"
#include "Platform/iOS/OpenGLES/EAGLContext.h"
#include "Platform/iOS/UIKit/Application.h"
#include "Platform/iOS/UIKit/RenderingAPI.h"
#include "Platform/iOS/UIKit/Screen.h"
#include "Runtime/Gfx/GLES/GfxDeviceGLES.h"
#include "Runtime/Gfx/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Foundation/Platform/PlatformFolders.h"
#include "Runtime/iOS/Shell/CoreEntries.h"
#include "Runtime/iOS/Input/SensorServices.h"
#include "Runtime/iOS/Input/TouchInput.h"
#include "Runtime/Lighting/GI/GIRuntimeModule.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Paths/PathNameUtility.h"
#include "Runtime/Mono/Scripting/ScriptingRuntime.h"
#include "Runtime/Player/Loop/PlayerLoop.h"
#include "Runtime/Player/PlayerStartup.h"
#include "Runtime/Player/Screenshot/Screenshot.h"
#include "Runtime/Player/Settings/InputManager.h"
#include "Runtime/Player/Settings/TimeManager.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>
#include <strings.h>
#include <unistd.h>
#include <vector>

namespace
{
constexpr std::chrono::nanoseconds kFrameInterval(1000000000 / 60);

// The realtime GI module registers its start-up in the start-up table from its
// own unit, which nothing else in the player names: the start-up is read here
// through a volatile pointer so that the unit stays in the program.
void (*const volatile s_GIRuntimeStartUp)(void*) = &InitializeGIRuntimeModule;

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

namespace
{
enum class OptionValue
{
    kNone,
    kCount,
    kSize,
    kText,
    kStackTraceType,
};

struct PlayerOption
{
    const char* name;
    OptionValue value;
    const char* valueName;
    const char* help;
};

// Every option the player takes, its own and the ones the core reads.
const PlayerOption kPlayerOptions[] = {
    {"bundlePath", OptionValue::kText, "<folder>",
     "the application folder holding \"Data\" (default: the executable's folder)"},
    {"frames", OptionValue::kCount, "<count>", "frames to run before quitting (default 120)"},
    {"scene", OptionValue::kCount, "<index>", "the build index of the first scene (default 0)"},
    {"shotEvery", OptionValue::kCount, "<n>",
     "a screenshot every n frames (frame-000060.png ...) in the documents folder; 0: none (default)"},
    {"screenshot", OptionValue::kText, "<name>", "a screenshot of the last frame, in the documents folder"},
    {"scenario", OptionValue::kText, "<file>",
     "launch settings and a timeline of touches, sensors, location, network, life-cycle events, screenshots and "
     "reports (format: Classes/README.md)"},
    {"screenSize", OptionValue::kSize, "<w>x<h>",
     "the main screen's size in pixels, 1 to 16384 each (scale 1)"},
    {"stackTraceLogType", OptionValue::kStackTraceType, "None|ScriptOnly|Full",
     "the stack traces logged with messages"},
    {"virtualClock", OptionValue::kNone, "",
     "run on a virtual clock: each frame one display-link interval after the last, however long it takes (repeatable runs)"},
    {"threadedRendering", OptionValue::kNone, "",
     "render through the device client and its render thread (OpenGL ES)"},
    {"batchmode", OptionValue::kNone, "", "not an interactive session"},
    {"automated", OptionValue::kNone, "", "not an interactive session (automated run)"},
    {"runNativeTests", OptionValue::kNone, "", "flags the run as a native test run"},
    {"no-extensions", OptionValue::kNone, "", "OpenGL ES: use no extension"},
    {"force-clamped", OptionValue::kNone, "", "OpenGL ES: clamp every render state"},
    {"force-desktop-glcontext", OptionValue::kNone, "", "OpenGL ES: treat the context as a desktop one"},
};

const char* const kEnvironmentHelp[][2] = {
    {"ORVEX_DEVICE_MODEL", "the device model reported (\"iPad...\" gives the tablet idiom)"},
    {"ORVEX_REACHABILITY", "the network reachability: wifi (default), cellular or none"},
    {"ORVEX_DATA_ASSETS", "the folder of the application's named data assets"},
    {"ORVEX_SYSTEM_LOG", "the file the system log appends to (default: standard error)"},
    {"XDG_DATA_HOME", "the user data folder (default: $HOME/.local/share); the player's is its orvex3d/"},
    {"ORVEX_GIVE_CHANCE_TO_ATTACH_DEBUGGER", "set: wait at start for a debugger to attach"},
    {"ORVEX_THREADED_RENDERING", "set and not 0: as -threadedRendering"},
};

const PlayerOption* FindPlayerOption(const char* name)
{
    for (const PlayerOption& option : kPlayerOptions)
        if (strcasecmp(option.name, name) == 0)
            return &option;
    return nullptr;
}

bool ParseCount(const char* text, int& count)
{
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(text, &end, 10);
    if (text[0] == '\0' || *end != '\0' || errno != 0 || value < 0 || value > 1000000000)
        return false;
    count = static_cast<int>(value);
    return true;
}

bool ParseSize(const char* text, int& width, int& height)
{
    char extra = 0;
    return std::sscanf(text, "%dx%d%c", &width, &height, &extra) == 2 && width >= 1 && height >= 1 &&
           width <= 16384 && height <= 16384 && std::isdigit(static_cast<unsigned char>(text[0]));
}

// Checks one option's value and keeps what the player itself reads.
bool ApplyPlayerOption(const PlayerOption& option, const char* text, HeadlessPlayerOptions& options,
                       std::string& error)
{
    const std::string name = std::string("-") + option.name;
    switch (option.value)
    {
    case OptionValue::kNone:
        if (strcasecmp(option.name, "virtualClock") == 0)
            options.virtualClock = true;
        else if (strcasecmp(option.name, "threadedRendering") == 0)
            options.threadedRendering = true;
        return true;
    case OptionValue::kCount:
    {
        int count = 0;
        if (!ParseCount(text, count))
        {
            error =
                name +
                (strcasecmp(option.name, "scene") == 0 ? " needs a build index" : " needs a frame count") +
                " from 0 to 1000000000, not '" + text + "'";
            return false;
        }
        (strcasecmp(option.name, "frames") == 0  ? options.frames
         : strcasecmp(option.name, "scene") == 0 ? options.firstScene
                                                 : options.shotEvery) = count;
        return true;
    }
    case OptionValue::kSize:
        if (!ParseSize(text, options.screenWidth, options.screenHeight))
        {
            error = name + " needs <width>x<height> from 1 to 16384, not '" + text + "'";
            return false;
        }
        return true;
    case OptionValue::kText:
        (strcasecmp(option.name, "bundlePath") == 0 ? options.bundlePath
         : strcasecmp(option.name, "scenario") == 0 ? options.scenario
                                                    : options.screenshot) = text;
        return true;
    case OptionValue::kStackTraceType:
        if (std::strcmp(text, "None") != 0 && std::strcmp(text, "ScriptOnly") != 0 &&
            std::strcmp(text, "Full") != 0)
        {
            error = name + " needs None, ScriptOnly or Full, not '" + text + "'";
            return false;
        }
        return true;
    }
    return true;
}
} // namespace

HeadlessPlayerCommand ParseHeadlessPlayerCommandLine(int argc, const char** argv,
                                                     HeadlessPlayerOptions& options, std::string& error)
{
    // The core finds an option by its first occurrence, so the first one counts here too.
    std::vector<const PlayerOption*> seen;
    for (int i = 1; i < argc; ++i)
    {
        const char* argument = argv[i];
        if (std::strcmp(argument, "-h") == 0 || std::strcmp(argument, "--help") == 0)
            return HeadlessPlayerCommand::kHelp;
        const PlayerOption* option = argument[0] == '-' ? FindPlayerOption(argument + 1) : nullptr;
        if (option == nullptr)
        {
            error = argument[0] == '-' ? std::string("unknown option '") + argument + "'"
                                       : std::string("unexpected argument '") + argument + "'";
            return HeadlessPlayerCommand::kError;
        }
        // An option without a value is handed the empty text.
        const char* value = "";
        if (option->value != OptionValue::kNone)
        {
            if (i + 1 >= argc || argv[i + 1][0] == '-' || argv[i + 1][0] == '\0')
            {
                error = std::string(argument) + " needs a value: " + option->valueName;
                return HeadlessPlayerCommand::kError;
            }
            value = argv[++i];
        }
        const bool first = std::find(seen.begin(), seen.end(), option) == seen.end();
        seen.push_back(option);
        HeadlessPlayerOptions ignored;
        if (!ApplyPlayerOption(*option, value, first ? options : ignored, error))
            return HeadlessPlayerCommand::kError;
    }
    if (options.bundlePath.empty())
        options.bundlePath = ExecutableFolder(argc > 0 ? argv[0] : nullptr);
    const char* threaded = std::getenv("ORVEX_THREADED_RENDERING");
    if (threaded != nullptr && threaded[0] != '\0' && std::strcmp(threaded, "0") != 0)
        options.threadedRendering = true;
    return HeadlessPlayerCommand::kRun;
}

std::string HeadlessPlayerUsage()
{
    std::string text = "Usage: orvex-player [option ...]\n"
                       "Runs the application on its Data folder, headless.\n\nOptions:\n";
    auto line = [&text](const std::string& left, const char* help)
    {
        text += "  " + left;
        text +=
            left.size() < 38 ? std::string(38 - left.size(), ' ') : std::string("\n") + std::string(40, ' ');
        text += help;
        text += "\n";
    };
    for (const PlayerOption& option : kPlayerOptions)
        line(std::string("-") + option.name + (option.value != OptionValue::kNone ? " " : "") +
                 option.valueName,
             option.help);
    line("-h, --help", "this text");
    text += "\nEnvironment:\n";
    for (const auto& variable : kEnvironmentHelp)
        line(variable[0], variable[1]);
    text +=
        "\nExit status: 0 on success, 1 when start-up fails, 2 for a malformed command line or scenario.\n";
    return text;
}

void HeadlessPlayerStartRuntime(int argc, const char** argv)
{
    LinkPlayerClasses();
    static_cast<void>(s_GIRuntimeStartUp);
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

void HeadlessPlayerShutdown()
{
    EntryShutdown();
}

namespace
{
// The device's present step ends every frame, the first one too, which the
// shell draws without presenting: nothing is captured in it, and a request
// made for it waits for the next frame (where a newer one replaces it).
// The screenshot of the last frame: asked for once the frame before it has
// ended (at once when only one frame runs), captured by the main display at
// the end of the last frame.
std::string s_ScreenshotName;
int s_FramesBeforeScreenshot = -1;
// Periodic screenshots: every s_ShotEvery frames, counted from 1.
int s_ShotEvery = 0;
int s_FramesEnded = 0;
bool s_ThreadedRendering = false;
void (*s_ShellPresentFrame)(const GfxDeviceStats&) = nullptr;

// Asks for the screenshots due at the end of the next frame (the periodic
// one first, so that the last frame's own name wins when both fall on it).
void RequestScreenshotsIfDue()
{
    const int nextFrame = s_FramesEnded + 1;
    if (s_ShotEvery > 0 && nextFrame % s_ShotEvery == 0)
    {
        char name[32];
        std::snprintf(name, sizeof name, "frame-%06d.png", nextFrame);
        RequestScreenshot(name, 1);
    }
    if (s_FramesBeforeScreenshot == 0 && !s_ScreenshotName.empty())
        RequestScreenshot(s_ScreenshotName.c_str(), 1);
}

void PresentFrameAndCount(const GfxDeviceStats& stats)
{
    if (s_ShellPresentFrame != nullptr)
        s_ShellPresentFrame(stats);
    ++s_FramesEnded;
    if (s_FramesBeforeScreenshot > 0)
        --s_FramesBeforeScreenshot;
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
            if (s_ThreadedRendering)
                RequestRenderingThreadMode(1);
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

// The scenario read and checked whole, its touches against the screen the
// player will run with (the -screenSize option over the file's own).
bool LoadScenario(const HeadlessPlayerOptions& options, PlayerScenario& scenario, std::string& error)
{
    if (!ParsePlayerScenario(options.scenario, scenario, error))
        return false;
    int width = options.screenWidth, height = options.screenHeight;
    if (width == 0 && scenario.screenWidth > 0)
        width = scenario.screenWidth, height = scenario.screenHeight;
    if (width == 0)
    {
        const ios::UIScreen* screen = ios::GetMainScreen();
        width = static_cast<int>(screen->bounds().width * screen->scale());
        height = static_cast<int>(screen->bounds().height * screen->scale());
    }
    return CheckScenarioTouchesOnScreen(scenario, width, height, error);
}
} // namespace

int RunHeadlessPlayer(int argc, const char** argv)
{
    HeadlessPlayerOptions options;
    std::string error;
    switch (ParseHeadlessPlayerCommandLine(argc, argv, options, error))
    {
    case HeadlessPlayerCommand::kHelp:
        std::fputs(HeadlessPlayerUsage().c_str(), stdout);
        return 0;
    case HeadlessPlayerCommand::kError:
        std::fprintf(stderr, "orvex-player: %s (see orvex-player --help)\n", error.c_str());
        return 2;
    case HeadlessPlayerCommand::kRun:
        break;
    }
    PlayerScenario file;
    if (!options.scenario.empty() && !LoadScenario(options, file, error))
    {
        std::fprintf(stderr, "orvex-player: %s\n", error.c_str());
        return 2;
    }
    InitPlatformShell();
    if (options.virtualClock)
    {
        // The display link fires on the virtual clock, and the engine's real
        // time is read from it too, so every frame's delta is the link's interval.
        // A captured mix follows it as well: each frame writes its own span.
        ios::UseVirtualClock(true);
        TimeManager::SetRealtimeSource(&ios::CurrentMediaTime);
        audiokit::SetWavWriterClock(&ios::CurrentMediaTime);
    }
    if (!options.scenario.empty())
        ApplyScenarioLaunchSettings(file, options.virtualClock);
    HeadlessPlayerStartRuntime(argc, argv);
    SetFeatureSwitches();
    // A closed connection must fail the write, not end the process.
    std::signal(SIGPIPE, SIG_IGN);
    SetBundlePath(options.bundlePath.c_str());
    SetPlayerFirstSceneIndex(options.firstScene);
    s_ScreenshotName = options.screenshot;
    s_FramesBeforeScreenshot = options.frames - 1;
    s_ShotEvery = options.shotEvery;
    s_ThreadedRendering = options.threadedRendering;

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
    else if (file.screenWidth > 0)
    {
        scenario.mainScreenWidth = file.screenWidth / file.screenScale;
        scenario.mainScreenHeight = file.screenHeight / file.screenScale;
        scenario.mainScreenScale = file.screenScale;
    }
    if (!options.scenario.empty())
        AddScenarioSteps(file, ios::CurrentMediaTime(), scenario);
    ios::ScenarioStep terminate;
    terminate.event = ios::ApplicationEvent::kTerminate;
    terminate.afterFrames = options.frames;
    scenario.steps.push_back(terminate);
    scenario.frameCount = &ScenarioFrameCount;
    HeadlessAppController controller;
    return ios::UIApplicationMain(controller, scenario);
}
