#pragma once

// A time manager in game-manager slot 7 on a hand-moved real-time clock, for
// the tests that read the frame clock through the Time bindings.

#include "Runtime/Player/Settings/TimeManager.h"

namespace OrvexEngine::testing
{
class TestFrameClock
{
public:
    TestFrameClock();
    ~TestFrameClock();
    TestFrameClock(const TestFrameClock&) = delete;
    TestFrameClock& operator=(const TestFrameClock&) = delete;

    // Moves real time on by the seconds and runs one frame of the time manager.
    void Frame(double seconds);
    // Moves real time on without a frame.
    void Advance(double seconds);
    TimeManager& Manager() { return *m_Time; }

private:
    TimeManager* m_Time = nullptr;
};
} // namespace OrvexEngine::testing
