#pragma once

// The frame clock as scripts read it. Only the time step is here so far: the
// value types' damping functions take their default step from it.

namespace OrvexEngine
{
struct Time
{
    // Seconds of game time since the last frame (binding "OrvexEngine.Time::get_deltaTime()").
    static float get_deltaTime();
};
} // namespace OrvexEngine
