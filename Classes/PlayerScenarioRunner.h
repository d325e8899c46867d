#pragma once

// A scenario applied to the running player: the launch settings before the
// runtime starts, the timeline as steps of the platform's application loop,
// each reaching the application the way the device's own events do (touches
// to the game view, sensors and location through their managers, life-cycle
// events through the application delegate), and the class library's clock
// following the frames. Main thread only.

#include "Classes/PlayerScenario.h"

#include <cstdint>

namespace ios
{
struct Scenario;
}

// Zone, clock, culture, device, screen, network, location services, sensors
// and preferences; before the runtime starts. Under `virtualClock` the class
// library's clock reads the start time at launch and one display interval
// more each frame; otherwise it runs on from the start time with real time.
void ApplyScenarioLaunchSettings(const PlayerScenario& scenario, bool virtualClock);
// The timeline's steps (after `launchTime` on the run-loop clock for the
// timed ones, on the scenario's frame count for the others) and the clock's
// update in every turn of the run loop.
void AddScenarioSteps(const PlayerScenario& scenario, double launchTime, ios::Scenario& platform);
// The frames a scenario counts: the frames the shell drew as it showed the
// game view (the first of them never presented), then one a display-link
// firing, so that frame N is the engine's Nth frame while nothing pauses it.
int64_t ScenarioFrameCount();

// The state report of a step: lines "scenario report: ..." in the player's log.
void LogScenarioReport(const PlayerScenarioStep& step);
// Whether the core's renderer (a managed renderer's native object) is
// enabled, which the managed API does not read.
bool ScenarioRendererEnabled(const void* nativeRenderer);
