/*
 * Answers the engine's delta time from a variable that starts at 0.02 seconds; it is read on each
 * call, so a later change needs no new registration.
 */
#include "managed/OrvexEngine/tests/TestBindings.h"

#include "managed/OrvexEngine/Time.h"

namespace OrvexEngine::testing
{
namespace
{
float s_DeltaTime = 0.02f;
float TestDeltaTime() { return s_DeltaTime; }
} // namespace

void SetTestDeltaTime(float seconds)
{
    s_DeltaTime = seconds;
}

void RegisterTestTimeBinding()
{
    RegisterNativeBinding<Time_get_deltaTime>("OrvexEngine.Time::get_deltaTime", &TestDeltaTime);
}
} // namespace OrvexEngine::testing
