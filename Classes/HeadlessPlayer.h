#pragma once

// The player without a shell or a graphics device: the core's start-up in the
// order the application shell uses, a fixed number of frames, and shutdown.
// Main thread only; one start-up per process.
//
// Command line (with the options the core reads itself; --help lists them all):
//   -bundlePath <folder>   the application folder holding "Data" (default:
//                          the folder of the executable)
//   -frames <count>        frames to run before quitting (default 120)
//   -screenshot <name>     a screenshot of the last frame, saved as a script's
//                          screenshot is (in the user documents folder)
//   -shotEvery <n>         a screenshot every n frames ("frame-000060.png",
//                          numbered by frame, in the same folder); 0: none
//   -screenSize <w>x<h>    the main screen's size in pixels (scale 1)
//   -scene <index>         the build index of the first scene (default 0)
//   -scenario <file>       launch settings and a timeline of touches, sensors,
//                          location, network, life-cycle events, screenshots
//                          and state reports (PlayerScenario.h)
//   -threadedRendering     the device client with its render thread in front
//                          of the OpenGL ES device (also when the environment
//                          sets ORVEX_THREADED_RENDERING to anything but 0)

#include <string>

struct HeadlessPlayerOptions
{
    std::string bundlePath;
    int frames = 120;
    // The build index of the first scene.
    int firstScene = 0;
    std::string screenshot;
    int shotEvery = 0;
    int screenWidth = 0;
    int screenHeight = 0;
    // Frames on a virtual clock, the display link's interval apart whatever they take.
    bool virtualClock = false;
    // The scenario file; empty when none.
    std::string scenario;
    // Rendering through the device client and its render thread.
    bool threadedRendering = false;
};

// Runtime start, then the command line handed to the core (which keeps the
// vector for the whole run).
void HeadlessPlayerStartRuntime(int argc, const char** argv);

enum class HeadlessPlayerCommand
{
    kRun,
    kHelp,
    kError,
};
// Checks the whole command line before anything starts: every option must be
// one the player or the core takes, with a well-formed value; the first of a
// repeated option counts. kError with the reason, naming the option.
HeadlessPlayerCommand ParseHeadlessPlayerCommandLine(int argc, const char** argv,
                                                     HeadlessPlayerOptions& options, std::string& error);
// The text of --help: the options and the environment variables read.
std::string HeadlessPlayerUsage();
// Managed runtime, engine without and with graphics, first scene. A failed
// stage prints "   <reason>\n" on the console and ends the process with
// status 1, leaving the half-started engine as it is.
void HeadlessPlayerStartEngine(const std::string& bundlePath);
// Up to `frames` frames of PlayerLoop, each starting 1/60 s after the one
// before when `paced`; stops early once a script asked to quit. Returns the
// number of frames run.
int HeadlessPlayerRunFrames(int frames, bool paced);
// PlayerCleanup(true), then RuntimeCleanup.
void HeadlessPlayerShutdown();

// The whole run: main() of orvex-player. Exit status 0 on success.
int RunHeadlessPlayer(int argc, const char** argv);
