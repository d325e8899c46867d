#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/DelayedCallManager.h"
#include "Runtime/Objects/BaseClasses/GameManagerTable.h"
#include "Runtime/Objects/BaseClasses/GameObjectUtility.h"
#include "Runtime/Player/Settings/TimeManager.h"

namespace
{
double s_Now = 0.0;
double FakeNow() { return s_Now; }

// A time manager in slot 7 on a hand-moved real-time clock.
class TimeManagerTest : public testing::Test
{
protected:
    void SetUp() override
    {
        s_Now = 100.0;
        TimeManager::SetRealtimeSource(&FakeNow);
        m_Time = static_cast<TimeManager*>(ProduceObject(TimeManager::kClassID, 0, kMemBaseObject,
                                                         kCreationModeRegister));
        ASSERT_NE(nullptr, m_Time) << "the player installs the time manager's class";
        m_Time->Reset();
        m_Time->ResetTime();
        SetGameManagerInSlot(kTimeManagerSlot, m_Time);
    }

    void TearDown() override
    {
        DestroyObjectImmediate(m_Time, 0);
        TimeManager::SetRealtimeSource(nullptr);
    }

    void Frame(double seconds)
    {
        s_Now += seconds;
        m_Time->Update();
    }

    TimeManager* m_Time = nullptr;
};
}

TEST_F(TimeManagerTest, FramesAfterAResetCountThenStepByTheResetDeltaThenFollowTheClock)
{
    Frame(0.5);
    EXPECT_EQ(1, m_Time->GetFrameCount());
    EXPECT_EQ(0.0, m_Time->GetCurTime());
    EXPECT_FLOAT_EQ(0.02f, m_Time->GetDeltaTime());
    EXPECT_FLOAT_EQ(50.0f, m_Time->GetInvDeltaTime());

    Frame(0.5);
    EXPECT_NEAR(0.02, m_Time->GetCurTime(), 1e-7);
    Frame(0.1);
    EXPECT_NEAR(0.12, m_Time->GetCurTime(), 1e-6);
    EXPECT_NEAR(0.1, m_Time->GetDeltaTime(), 1e-6);
    EXPECT_EQ(3, m_Time->GetFrameCount());
}

TEST_F(TimeManagerTest, ALongFrameIsClampedAndYieldsItsFixedSteps)
{
    Frame(0.0);
    Frame(0.0);
    ASSERT_TRUE(m_Time->StepFixedTime()) << "the first step after a reset runs at time 0";
    EXPECT_EQ(0.0, m_Time->GetCurTime());
    while (m_Time->StepFixedTime())
    {
    }
    const double fixedBefore = m_Time->GetFixedTime();

    Frame(2.0);
    EXPECT_NEAR(0.02 + 0.33333334, m_Time->GetCurTime(), 1e-6);
    int steps = 0;
    while (m_Time->StepFixedTime())
    {
        ++steps;
        EXPECT_EQ(m_Time->GetFixedTime(), m_Time->GetCurTime()) << "readers see the fixed clock during a step";
    }
    EXPECT_EQ(16, steps);
    EXPECT_EQ(m_Time->GetFrameTime(), m_Time->GetCurTime()) << "and the frame clock after the loop";
    EXPECT_NEAR(fixedBefore + 16 * 0.02, m_Time->GetFixedTime(), 1e-6);
}

TEST_F(TimeManagerTest, TimeScaleScalesTheGameClock)
{
    m_Time->SetTimeScale(0.5f);
    Frame(0.1);
    Frame(0.1);
    const double before = m_Time->GetCurTime();
    Frame(0.1);
    EXPECT_NEAR(0.05, m_Time->GetCurTime() - before, 1e-6);

    m_Time->SetTimeScale(0.0f);
    Frame(0.1);
    EXPECT_EQ(0.0f, m_Time->GetDeltaTime());
    EXPECT_EQ(1.0f, m_Time->GetInvDeltaTime());
}

namespace
{
int s_Runs = 0;
void CountRun(Object*, void*) { ++s_Runs; }
}

TEST_F(TimeManagerTest, DelayedCallsReadTheTimeManagersClocks)
{
    DelayedCallManager* calls = static_cast<DelayedCallManager*>(
        ProduceObject(DelayedCallManager::kClassID, 0, kMemBaseObject, kCreationModeRegister));
    SetGameManagerInSlot(kDelayedCallManagerSlot, calls);
    s_Runs = 0;

    Frame(0.1);
    ScheduleDelayedCall(&CountRun, m_Time->GetInstanceID(), nullptr, nullptr, 10, 0.0f, 0.0f);
    calls->UpdateAfterScripts();
    EXPECT_EQ(0, s_Runs) << "waits for the next frame";
    Frame(0.1);
    calls->UpdateAfterScripts();
    EXPECT_EQ(1, s_Runs);

    ScheduleDelayedCall(&CountRun, m_Time->GetInstanceID(), nullptr, nullptr, 1, 0.0f, 0.0f);
    calls->UpdateAfterScripts();
    EXPECT_EQ(1, s_Runs);
    ASSERT_TRUE(m_Time->StepFixedTime());
    calls->UpdateFixedStep();
    EXPECT_EQ(2, s_Runs) << "a call waiting for the fixed step runs in the fixed-step pass";
    DestroyObjectImmediate(calls, 0);
}
