#pragma once

// The frame clock as scripts read it. Only the time step is here so far: the
// value types' damping functions take their default step from it.

#include "Runtime/Mono/Scripting/NativeBinding.h"

namespace OrvexEngine
{
ORVEX_NATIVE_BINDING(Time_get_deltaTime, float (*)());

struct Time
{
    // Seconds of game time since the last frame.
    static float get_deltaTime();
};
} // namespace OrvexEngine
