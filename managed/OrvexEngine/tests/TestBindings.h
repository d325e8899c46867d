#pragma once

// Registers the maths bindings under their names, and a frame time step the
// damping functions read by default.

namespace OrvexEngine::testing
{
void RegisterMathBindings();
// The value "OrvexEngine.Time::get_deltaTime()" answers.
void SetTestDeltaTime(float seconds);
} // namespace OrvexEngine::testing
