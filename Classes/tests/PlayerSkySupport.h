#pragma once

// What the tests of the sky view in the player share: a run of the player on
// the sample Data against sample services of its own, following a scenario.

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "Classes/tests/PlayerRunSupport.h"
#include "Classes/tests/PlayerShotSupport.h"
#include "Testing/Sky/SkyServicesProcess.h"

// The launch of the tour's evening (18:00 UTC on 2026-03-20 in the Helsinki
// zone, over Zurich found by the network) on the tour's square phone screen
// with every sensor: the first lines of a scenario, its steps to follow.
inline constexpr const char* kTourLaunch = R"(start 2026-03-20T18:00:00Z
zone Europe/Helsinki
culture en-US
device iPhone8,1
screen 512x512 1 163
network wifi
location-services off
sensors compass gyroscope accelerometer
)";

namespace player_shot
{
// Starts the sample services, then runs the player on the sample Data on the
// virtual clock for `frames` frames, following `scenarioText` with the
// services' root put first; with `captureAudio` the mix is written to
// "mix.wav" in the documents folder; with `threadedRendering` the player
// renders through the device client and its render thread. `read` is
// handed the run's documents folder and the services, still running, before
// both go. The player's exit status, or -1 when the services did not start
// (a test failure).
inline int RunSkyScenario(
    const std::string& scenarioText, int frames, std::string& out,
    const std::function<void(const fs::path& documents, sky_services_test::ServicesProcess& services)>& read,
    bool captureAudio = false, bool threadedRendering = false)
{
    sky_services_test::ServicesProcess services({"-data", ORVEX_SKY_SERVICES_DATA_DIR});
    if (services.Port() == 0)
    {
        ADD_FAILURE() << "the sky services did not start: " << services.Errors();
        return -1;
    }
    TemporaryFolder home;
    const fs::path documents = home.Path() / "orvex3d" / "Documents";
    fs::create_directories(documents);
    const fs::path scenario = home.Path() / "run.scenario";
    std::ofstream(scenario) << "preference SkyServiceRoot http://127.0.0.1:" << services.Port() << "\n"
                            << scenarioText;
    std::vector<std::pair<std::string, std::string>> variables;
    if (captureAudio)
        variables.emplace_back("ORVEX_AUDIO_CAPTURE", (documents / "mix.wav").string());
    std::vector<std::string> arguments{
        "-bundlePath",         fs::path(ORVEX_SAMPLE_DATA_DIR).parent_path().string(),
        "-scenario",           scenario.string(),
        "-virtualClock",       "-frames",
        std::to_string(frames)};
    if (threadedRendering)
        arguments.push_back("-threadedRendering");
    const int status = RunPlayer(arguments, home.Path(), out, variables);
    if (read)
        read(documents, services);
    return status;
}
} // namespace player_shot
