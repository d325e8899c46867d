#pragma once

#include <cstdint>

// One frame of the whole engine, the frame render driver, and the player's
// pause, focus and quit notifications. Main thread only.

// Sums of platform ticks over the frames since the last present (the first
// eight values the platform layer's present callback receives).
struct FrameTimingStats
{
    uint64_t fixedBehaviourTime;
    uint64_t fixedPhysicsTime;
    uint64_t behaviourTime;
    uint64_t delayedCallTime;
    uint64_t skinningTime;
    uint64_t directorStagesTime;
    uint64_t renderTime;
    // Fixed steps of the last frame (overwritten each frame).
    int32_t fixedStepCount;
};

const FrameTimingStats& GetFrameTimingStats();
// The sums of the frame last presented, as they stood before the present
// started the next record (the present's own time is in the next one).
const FrameTimingStats& GetLastFrameTimingStats();

void PlayerLoop();
void RenderFrame(bool presentNow);

// 0 running, 1 paused, 2 fully paused (in the background or quitting).
int32_t GetPlayerPause();
void SetPlayerPause(int32_t state, bool runCallbacks);
// Sets the state without the audio, time and callback side effects.
void SetPlayerPauseState(int32_t state);
void NotifyApplicationFocus(bool focused);
// True when quitting goes ahead; a script may refuse a quit that is not forced.
bool NotifyApplicationQuit(bool force);

int32_t GetTargetFrameRate();
void SetTargetFrameRate(int32_t frameRate);
// Told of every target frame rate change (the display-link frame driver).
typedef void (*TargetFrameRateListener)(int32_t frameRate);
void SetTargetFrameRateListener(TargetFrameRateListener listener);

// This platform's number.
int GetRuntimePlatform();
void SleepTenMilliseconds();
