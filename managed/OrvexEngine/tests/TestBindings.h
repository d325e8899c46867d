#pragma once

// The frame time step the damping functions read by default, answered by a
// test binding under "OrvexEngine.Time::get_deltaTime".

namespace OrvexEngine::testing
{
void RegisterTestTimeBinding();
void SetTestDeltaTime(float seconds);
} // namespace OrvexEngine::testing
