#pragma once

// The frame clock as scripts read it: every member is a binding over the
// time manager's values for the current frame.

#include "Runtime/Mono/Scripting/NativeBinding.h"

namespace OrvexEngine
{
ORVEX_NATIVE_BINDING(Time_get_time, float (*)());
ORVEX_NATIVE_BINDING(Time_get_timeSinceLevelLoad, float (*)());
ORVEX_NATIVE_BINDING(Time_get_deltaTime, float (*)());
ORVEX_NATIVE_BINDING(Time_get_unscaledTime, float (*)());
ORVEX_NATIVE_BINDING(Time_get_unscaledDeltaTime, float (*)());
ORVEX_NATIVE_BINDING(Time_get_fixedDeltaTime, float (*)());
ORVEX_NATIVE_BINDING(Time_get_maximumDeltaTime, float (*)());
ORVEX_NATIVE_BINDING(Time_get_timeScale, float (*)());
ORVEX_NATIVE_BINDING(Time_get_frameCount, int32_t (*)());
ORVEX_NATIVE_BINDING(Time_get_realtimeSinceStartup, float (*)());

struct Time
{
    // Seconds of game time at the start of this frame.
    static float get_time();
    // Game time counted from the last scene load.
    static float get_timeSinceLevelLoad();
    // Seconds of game time since the last frame.
    static float get_deltaTime();
    static float get_unscaledTime();
    static float get_unscaledDeltaTime();
    static float get_fixedDeltaTime();
    // The largest step the time manager allows.
    static float get_maximumDeltaTime();
    static float get_timeScale();
    // Frames since start.
    static int32_t get_frameCount();
    // Seconds of real time since start-up.
    static float get_realtimeSinceStartup();
};
} // namespace OrvexEngine
