/*
 * Drives a TestFrameClock through frames of chosen length and checks that the static Time getters
 * agree with the TimeManager the clock hands out. Each test sets scale and cap before the first
 * frame, since these decide how long the later steps become. The last test builds no clock and
 * expects zeros.
 */
#include <gtest/gtest.h>

#include "managed/OrvexEngine/Time.h"
#include "managed/OrvexEngine/tests/TestFrameClock.h"

using OrvexEngine::Time;
using OrvexEngine::testing::TestFrameClock;

TEST(Time, GettersReadTheTimeManagersCurrentFrame)
{
    TestFrameClock clock;
    TimeManager& manager = clock.Manager();
    manager.SetTimeScale(0.5f);
    manager.SetMaximumDeltaTime(0.25f);
    clock.Frame(0.0);
    clock.Frame(0.0);
    // 0.1 s is under the 0.25 cap, so only the scale acts: 0.1 * 0.5 = 0.05, while the unscaled
    // getters keep 0.1.
    clock.Frame(0.1);

    EXPECT_EQ(Time::get_frameCount(), 3);
    EXPECT_EQ(Time::get_deltaTime(), manager.GetDeltaTime());
    EXPECT_NEAR(Time::get_deltaTime(), 0.05f, 1e-6f) << "scaled by the time scale";
    EXPECT_EQ(Time::get_unscaledDeltaTime(), 0.1f);
    EXPECT_EQ(Time::get_unscaledTime(), 0.1f);
    EXPECT_EQ(Time::get_fixedDeltaTime(), 0.02f);
    EXPECT_EQ(Time::get_maximumDeltaTime(), 0.25f);
    EXPECT_EQ(Time::get_timeScale(), 0.5f);

    // Real time moves on without a new frame: 0.1 + 12.25 = 12.35.
    clock.Advance(12.25);
    EXPECT_EQ(Time::get_realtimeSinceStartup(), 12.35f);
}

TEST(Time, GameTimeAndTimeSinceLevelLoadAreConvertedFromDoubles)
{
    TestFrameClock clock;
    TimeManager& manager = clock.Manager();
    // A long game: the float of the game time has a step of 2^-6 s.
    manager.SetMaximumDeltaTime(1.0e6f);
    clock.Frame(0.0);
    clock.Frame(0.0);
    clock.Frame(200000.0);
    EXPECT_EQ(Time::get_time(), static_cast<float>(manager.GetCurTime()));

    manager.NotifyLevelLoaded();
    clock.Frame(0.0);
    clock.Frame(0.0);
    clock.Frame(0.5);
    EXPECT_EQ(Time::get_time(), static_cast<float>(manager.GetCurTime()));
    // Added as doubles, then converted: 0.52 exactly to float precision, which
    // the difference of the two floats could not give.
    EXPECT_EQ(Time::get_timeSinceLevelLoad(), static_cast<float>(manager.GetTimeSinceLevelLoad()));
    EXPECT_NEAR(Time::get_timeSinceLevelLoad(), 0.52f, 1e-6f);
    // Near 200000 the two floats differ by a multiple of 0.015625, so their difference can be
    // 0.515625 or 0.53125 but not 0.52.
    EXPECT_NE(Time::get_timeSinceLevelLoad(),
              static_cast<float>(manager.GetCurTime()) - static_cast<float>(manager.GetCurTime() - 0.52));
}

TEST(Time, WithoutATimeManagerEveryGetterAnswersZero)
{
    EXPECT_EQ(Time::get_time(), 0.0f);
    EXPECT_EQ(Time::get_deltaTime(), 0.0f);
    EXPECT_EQ(Time::get_frameCount(), 0);
    EXPECT_EQ(Time::get_realtimeSinceStartup(), 0.0f);
}
