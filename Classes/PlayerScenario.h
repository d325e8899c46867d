#pragma once

// The player's scenario file (orvex-player -scenario FILE): the launch
// settings of the device the application runs on and a timeline of what
// happens to it, read and checked whole before anything starts. The format
// is in Classes/README.md; Classes/tests/scenarios/every-key.scenario shows
// every key.
//
// Parsing is pure: nothing here touches the platform or the engine
// (PlayerScenarioRunner.h applies a scenario).

#include "Platform/iOS/UIKit/Device.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

enum class ScenarioAction
{
    kTouch,
    kCompass,
    kGyroscope,
    kAcceleration,
    kLocation,
    kLocationError,
    kReachability,
    kResignActive,
    kEnterBackground,
    kEnterForeground,
    kBecomeActive,
    kKeyboardText,
    kKeyboardReturn,
    kScreenshot,
    kReport,
    kQuit,
};

enum class ScenarioReport
{
    kCamera,
    kTexts,
    kInput,
    kClock,
    kPreference,
    kNotifications,
    kTransform,
    kLayout,
};

struct PlayerScenarioStep
{
    // The line of the file, for messages.
    int line = 0;
    // After `frame` frames, or `seconds` after launch on the run-loop clock.
    bool atFrame = true;
    int64_t frame = 0;
    double seconds = 0.0;
    ScenarioAction action = ScenarioAction::kQuit;
    // Touches: finger, phase (the platform's touch phase numbers), position in
    // screen pixels from the top left, tap count.
    int finger = 0;
    int phase = 0;
    int tapCount = 1;
    // Compass: magnetic and true heading (degrees). Gyroscope:
    // rotation rate x, y, z (radians a second). Acceleration: x, y, z (g).
    // Location: latitude, longitude, altitude, horizontal and vertical
    // accuracy (degrees, metres). Touch: x, y.
    double values[5] = {};
    // Location errors: the platform's error code.
    int errorCode = 0;
    ios::Reachability reachability = ios::Reachability::kWiFi;
    ScenarioReport report = ScenarioReport::kCamera;
    // Keyboard text, screenshot name, preference key or object path of a report.
    std::string text;
};

struct PlayerScenario
{
    std::string file;
    // UTC start time as class-library ticks (100 ns since 0001-01-01).
    bool hasStartTime = false;
    int64_t startTicks = 0;
    // An IANA zone name; empty keeps the process's zone.
    std::string zone;
    // Empty keeps the configured model.
    std::string deviceModel;
    // The main screen in pixels, its scale (pixels a point) and dots per
    // inch; a width of 0 keeps the screen, a DPI of 0 the model's.
    int screenWidth = 0;
    int screenHeight = 0;
    double screenScale = 1.0;
    double screenDpi = 0.0;
    bool hasReachability = false;
    ios::Reachability reachability = ios::Reachability::kWiFi;
    bool hasLocationServices = false;
    bool locationServicesOn = false;
    // Whether the system asks for when-in-use authorisation (systems from 8.0).
    bool hasAuthorization = false;
    bool asksWhenInUseAuthorization = true;
    bool hasSensors = false;
    bool compass = true;
    bool gyroscope = true;
    bool accelerometer = true;
    // Keys and texts, in file order.
    std::vector<std::pair<std::string, std::string>> preferences;
    std::vector<PlayerScenarioStep> steps;
};

// Reads and checks the file: false with "FILE:LINE: KEY: reason" (or "FILE:
// reason" when the file cannot be read) at the first fault.
bool ParsePlayerScenario(const std::string& path, PlayerScenario& scenario, std::string& error);
// Checks every touch against the main screen's size in pixels (the
// scenario's own, or the one the player runs with); false with the message
// of the first touch outside it.
bool CheckScenarioTouchesOnScreen(const PlayerScenario& scenario, int widthPixels, int heightPixels,
                                  std::string& error);
