/*
 * Tests the time manager against a clock that moves when a test says so. Frame adds seconds to
 * s_Now and calls Update, after which the tests read the frame clock, the fixed clock and the
 * deltas. The first two frames after a reset do not follow the real clock, so tests that measure
 * elapsed time spend two frames first. Further tests check that delayed calls follow these clocks,
 * and that the settings survive being written and read in both byte orders.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/DelayedCallManager.h"
#include "Runtime/Objects/BaseClasses/GameManagerTable.h"
#include "Runtime/Objects/BaseClasses/GameObjectUtility.h"
#include "Runtime/Player/Settings/TimeManager.h"
#include "Runtime/Serialize/Transfer/StreamRead.h"
#include "Runtime/Serialize/Transfer/SwappedStreamRead.h"
#include "Runtime/Serialize/Transfer/TypeTreeBuild.h"
#include "Runtime/Serialize/TypeTree/TypeTree.h"
#include "Runtime/Serialize/tests/SerializeTestSupport.h"

namespace
{
// FakeNow is handed over as a plain function pointer and can carry no state of its own, so the
// current time is a global.
double s_Now = 0.0;
double FakeNow()
{
    return s_Now;
}

// A time manager in slot 7 on a hand-moved real-time clock.
class TimeManagerTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The start is not zero, so a game clock that copied the real time instead of counting
        // from the reset would show up at once.
        s_Now = 100.0;
        // Installed before the manager is created and reset, so that its reference time comes from
        // the fake clock and not the machine's.
        TimeManager::SetRealtimeSource(&FakeNow);
        m_Time = static_cast<TimeManager*>(
            ProduceObject(TimeManager::kClassID, 0, kMemBaseObject, kCreationModeRegister));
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

    // The clock moves before Update, so the given seconds are the real time that this update sees.
    void Frame(double seconds)
    {
        s_Now += seconds;
        m_Time->Update();
    }

    TimeManager* m_Time = nullptr;
};
} // namespace

TEST_F(TimeManagerTest, FramesAfterAResetCountThenStepByTheResetDeltaThenFollowTheClock)
{
    Frame(0.5);
    EXPECT_EQ(1, m_Time->GetFrameCount());
    // The half second is ignored: the first frame stays at time 0 and reports the reset delta of
    // 0.02, whose inverse is 50.
    EXPECT_EQ(0.0, m_Time->GetCurTime());
    EXPECT_FLOAT_EQ(0.02f, m_Time->GetDeltaTime());
    EXPECT_FLOAT_EQ(50.0f, m_Time->GetInvDeltaTime());

    // The second frame also ignores its half second and advances by 0.02. From the third on real
    // time counts: 0.02 + 0.1 = 0.12.
    Frame(0.5);
    EXPECT_NEAR(0.02, m_Time->GetCurTime(), 1e-7);
    Frame(0.1);
    EXPECT_NEAR(0.12, m_Time->GetCurTime(), 1e-6);
    EXPECT_NEAR(0.1, m_Time->GetDeltaTime(), 1e-6);
    EXPECT_EQ(3, m_Time->GetFrameCount());
}

TEST_F(TimeManagerTest, ALongFrameIsClampedAndYieldsItsFixedSteps)
{
    // Two frames without elapsed time use up the frames after the reset and leave the frame clock
    // at 0.02.
    Frame(0.0);
    Frame(0.0);
    ASSERT_TRUE(m_Time->StepFixedTime()) << "the first step after a reset runs at time 0";
    EXPECT_EQ(0.0, m_Time->GetCurTime());
    // Drains the steps already due, so that the count below belongs to the long frame alone.
    while (m_Time->StepFixedTime())
    {
    }
    const double fixedBefore = m_Time->GetFixedTime();

    Frame(2.0);
    // Two seconds passed, but the frame advances by the maximum delta of 0.33333334, which puts
    // the clock at about 0.3533.
    EXPECT_NEAR(0.02 + 0.33333334, m_Time->GetCurTime(), 1e-6);
    int steps = 0;
    while (m_Time->StepFixedTime())
    {
        ++steps;
        EXPECT_EQ(m_Time->GetFixedTime(), m_Time->GetCurTime())
            << "readers see the fixed clock during a step";
    }
    // From 0.02, sixteen steps of 0.02 reach 0.34; a seventeenth would reach 0.36, beyond the
    // frame clock. The remainder stays for later frames.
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
    // Measured as a difference after the two reset frames: 0.1 seconds of real time at scale 0.5
    // gives 0.05.
    EXPECT_NEAR(0.05, m_Time->GetCurTime() - before, 1e-6);

    m_Time->SetTimeScale(0.0f);
    Frame(0.1);
    EXPECT_EQ(0.0f, m_Time->GetDeltaTime());
    // A delta of zero has no inverse, so 1 is reported instead of dividing by zero.
    EXPECT_EQ(1.0f, m_Time->GetInvDeltaTime());
}

namespace
{
// The callback gets no access to the test object, so the runs are counted in a global that the
// test resets itself.
int s_Runs = 0;
void CountRun(Object*, void*)
{
    ++s_Runs;
}
} // namespace

TEST_F(TimeManagerTest, DelayedCallsReadTheTimeManagersClocks)
{
    DelayedCallManager* calls = static_cast<DelayedCallManager*>(
        ProduceObject(DelayedCallManager::kClassID, 0, kMemBaseObject, kCreationModeRegister));
    SetGameManagerInSlot(kDelayedCallManagerSlot, calls);
    s_Runs = 0;

    Frame(0.1);
    ScheduleDelayedCall(&CountRun, m_Time->GetInstanceID(), nullptr, nullptr, 10, 0.0f, 0.0f);
    // Runs in the same frame in which the call was scheduled, so the call must still be waiting.
    // Only the later Frame makes it due.
    calls->UpdateAfterScripts();
    EXPECT_EQ(0, s_Runs) << "waits for the next frame";
    Frame(0.1);
    calls->UpdateAfterScripts();
    EXPECT_EQ(1, s_Runs);

    ScheduleDelayedCall(&CountRun, m_Time->GetInstanceID(), nullptr, nullptr, 1, 0.0f, 0.0f);
    // This pass must leave the second call alone: it was scheduled with 1 instead of 10 and
    // belongs to UpdateFixedStep.
    calls->UpdateAfterScripts();
    EXPECT_EQ(1, s_Runs);
    ASSERT_TRUE(m_Time->StepFixedTime());
    calls->UpdateFixedStep();
    EXPECT_EQ(2, s_Runs) << "a call waiting for the fixed step runs in the fixed-step pass";
    // The fixture knows nothing of this manager, so the test destroys it itself.
    DestroyObjectImmediate(calls, 0);
}

TEST_F(TimeManagerTest, UpdatesWithinTenMicrosecondsAdvanceByTheMinimumGapTimesTheScale)
{
    Frame(0.0);
    Frame(0.0);
    m_Time->SetTimeScale(2.0f);
    const double before = m_Time->GetCurTime();
    Frame(0.000004);
    // Four microseconds lie below the minimum gap of ten, so the gap is used before scaling: 2 *
    // 0.00001 = 0.00002, where the true time would give 0.000008.
    EXPECT_NEAR(2.0f * 0.00001f, m_Time->GetCurTime() - before, 1e-9);
    EXPECT_GT(m_Time->GetDeltaTime(), 0.0f);
}

TEST_F(TimeManagerTest, SettingsAreStoredAsThreeFlaggedFloats)
{
    TypeTree tree;
    GenerateTypeTree(*m_Time, tree, 0);
    TypeTreeCursor root = tree.Root();
    EXPECT_STREQ("Base", root.Name());
    EXPECT_STREQ("TimeManager", root.Type());
    const char* const names[] = {"Fixed Timestep", "Maximum Allowed Timestep", "m_TimeScale"};
    size_t index = 0;
    for (TypeTreeCursor field = root.FirstChild(); field.IsValid(); field = field.NextSibling(), ++index)
    {
        // Stops before names is read past its end if a fourth field appears; the check after the
        // loop catches a missing one.
        ASSERT_LT(index, 3u);
        EXPECT_STREQ(names[index], field.Name());
        EXPECT_STREQ("float", field.Type());
        EXPECT_EQ(0x800u, field.MetaFlags());
    }
    EXPECT_EQ(3u, index);

    m_Time->SetFixedDeltaTime(0.05f);
    m_Time->SetMaximumDeltaTime(0.25f);
    m_Time->SetTimeScale(1.5f);
    MemoryStream stream;
    stream.Write(*m_Time);
    const std::vector<uint8_t> bytes = stream.Bytes();
    // Three floats of four bytes, with no header or padding between them.
    ASSERT_EQ(12u, bytes.size());

    TimeManager* read = static_cast<TimeManager*>(
        ProduceObject(TimeManager::kClassID, 0, kMemBaseObject, kCreationModeRegister));
    StreamRead transfer(0);
    stream.Read(*read, transfer);
    EXPECT_EQ(0.05f, read->GetFixedDeltaTime());
    EXPECT_EQ(0.25f, read->GetMaximumDeltaTime());
    EXPECT_EQ(1.5f, read->GetTimeScale());

    // The same values from a file of the other byte order.
    std::vector<uint8_t> swapped = bytes;
    // Reverses each group of four bytes, so b0 b1 b2 b3 becomes b3 b2 b1 b0. This works on the
    // whole stream because it holds nothing but four-byte values.
    for (size_t i = 0; i < swapped.size(); i += 4)
        std::swap(swapped[i], swapped[i + 3]), std::swap(swapped[i + 1], swapped[i + 2]);
    MemoryStream other;
    other.SetBytes(swapped);
    // Clears the values of the first read, so that they cannot pass for the result of the second.
    read->Reset();
    SwappedStreamRead swappedTransfer(kTransferOtherByteOrder);
    other.Read(*read, swappedTransfer);
    EXPECT_EQ(0.05f, read->GetFixedDeltaTime());
    EXPECT_EQ(1.5f, read->GetTimeScale());
    DestroyObjectImmediate(read, 0);
}

TEST_F(TimeManagerTest, StoredFixedTimestepsOutOfRangeAreClamped)
{
    struct Case
    {
        float stored;
        float expected;
    };
    // The cases lie below, above and inside the range: 0 is raised to 0.0001, 100 is lowered to
    // 10, and 0.05 stays as it is.
    for (const Case& c : {Case{0.0f, 0.0001f}, Case{100.0f, 10.0f}, Case{0.05f, 0.05f}})
    {
        m_Time->SetFixedDeltaTime(c.stored);
        m_Time->SetMaximumDeltaTime(0.33333334f);
        m_Time->CheckConsistency();
        EXPECT_EQ(c.expected, m_Time->GetFixedDeltaTime()) << c.stored;
        // With 100 stored the fixed step becomes 10, so the maximum of 0.33333334 has to be raised
        // to at least 10 as well.
        EXPECT_GE(m_Time->GetMaximumDeltaTime(), m_Time->GetFixedDeltaTime()) << c.stored;
    }
}
