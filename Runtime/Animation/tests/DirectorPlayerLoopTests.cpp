/*
 * Runs whole player-loop frames on a fake clock and checks where the director's seven stages land
 * among the loop's other hooks, and which of them still run while the application is not playing.
 * Hooks, stage callbacks and playables append to the one DirectorTestLog, so the order of entries
 * is the order of calls. The fixture replaces program-wide state (hooks, realtime source, time
 * manager slot) and puts it back or clears it in TearDown. Both tests spend a first frame before
 * moving the clock and clearing the log, so the checks look at later frames.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "Runtime/Animation/tests/DirectorTestSupport.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/GameManagerTable.h"
#include "Runtime/Player/Loop/PlayerLoop.h"
#include "Runtime/Player/Loop/PlayerLoopHooks.h"
#include "Runtime/Player/Settings/TimeManager.h"
#include "Testing/Graphics/RecordingGfxDevice.h"

namespace
{
double s_Now = 0.0;
double FakeNow()
{
    return s_Now;
}

// The stage is a template argument because the callback receives just the records; stage 2 called
// with one record logs "stage2:1".
template <int kStage> void LogStage(DirectorRecordList* records)
{
    DirectorTestLog().push_back("stage" + std::to_string(kStage) + ":" + std::to_string(records->size()));
}

// A player-loop frame on a hand-moved clock, with the director's hooks in
// place and three neighbouring hooks that mark where the stages fall.
class DirectorPlayerLoopTest : public DirectorTest
{
protected:
    void SetUp() override
    {
        DirectorTest::SetUp();
        // Copied before the three hooks below are overwritten, so that TearDown can restore the
        // whole table.
        m_SavedHooks = GetPlayerLoopHooks();
        PlayerLoopHooks& hooks = GetPlayerLoopHooks();
        hooks.PhysicsFixedUpdate = [] { DirectorTestLog().push_back("physics"); };
        hooks.WindUpdate = [] { DirectorTestLog().push_back("before-scripts"); };
        hooks.ParticlesUpdate = [] { DirectorTestLog().push_back("after-stage4"); };
        s_Now = 10.0;
        TimeManager::SetRealtimeSource(&FakeNow);
        m_Time = static_cast<TimeManager*>(
            ProduceObject(TimeManager::kClassID, 0, kMemBaseObject, kCreationModeRegister));
        m_Time->Reset();
        m_Time->ResetTime();
        // The tests move the clock by 0.05 a frame, which is more than one 0.02 step, so a playing
        // frame has fixed steps to run.
        m_Time->SetFixedDeltaTime(0.02f);
        SetGameManagerInSlot(kTimeManagerSlot, m_Time);
    }
    void TearDown() override
    {
        // The slot is emptied before the object dies, so it never holds a destroyed manager.
        SetGameManagerInSlot(kTimeManagerSlot, nullptr);
        DestroyObjectImmediate(m_Time, 0);
        TimeManager::SetRealtimeSource(nullptr);
        GetPlayerLoopHooks() = m_SavedHooks;
        DirectorTest::TearDown();
    }

    // A player without the director's own stage callbacks that logs each of
    // the seven stages instead.
    RecordingDirectorPlayer& MakeStageLoggingPlayer()
    {
        RecordingDirectorPlayer& player = MakePlayer();
        player.useBaseCallbacks = false;
        player.extraCallbacks = {{&LogStage<0>, 0}, {&LogStage<1>, 1}, {&LogStage<2>, 2}, {&LogStage<3>, 3},
                                 {&LogStage<4>, 4}, {&LogStage<5>, 5}, {&LogStage<6>, 6}};
        return player;
    }

    PlayerLoopHooks m_SavedHooks = {};
    TimeManager* m_Time = nullptr;
};
} // namespace

TEST_F(DirectorPlayerLoopTest, StagesFallAtTheirPlacesInAFrame)
{
    RecordingGfxDevice device;
    ScopedGfxDevice scope(&device);
    RecordingDirectorPlayer& player = MakeStageLoggingPlayer();
    player.Play(Node("root"), nullptr);
    PlayerLoop();
    s_Now += 0.05;
    DirectorTestLog().clear();
    PlayerLoop();

    const std::vector<std::string>& log = DirectorTestLog();
    // The number of fixed steps is read from the log, not assumed; two steps would make the
    // expected log open with stage0, physics, stage1 twice over.
    const auto physics = std::count(log.begin(), log.end(), "physics");
    ASSERT_GE(physics, 1);
    EXPECT_EQ(physics, std::count(log.begin(), log.end(), "stage0:1"));
    EXPECT_EQ(physics, std::count(log.begin(), log.end(), "stage1:1"));
    // Each fixed step: stage 0, the physics, stage 1; then the frame's stages.
    std::vector<std::string> expected;
    for (int step = 0; step < physics; ++step)
        expected.insert(expected.end(), {"stage0:1", "physics", "stage1:1"});
    expected.insert(expected.end(), {"before-scripts", "prepare:root", "stage2:1", "stage3:1", "stage4:1",
                                     "after-stage4", "stage5:1", "stage6:1"});
    EXPECT_EQ(expected, log);
    EXPECT_GE(player.GetGraph()->GetFrameData().updateId, 2) << "the frame clock advanced each frame";
}

TEST_F(DirectorPlayerLoopTest, FixedStepsAndStagesZeroOneThreeAndFourRunOnlyWhileTheApplicationPlays)
{
    RecordingGfxDevice device;
    ScopedGfxDevice scope(&device);
    RecordingDirectorPlayer& player = MakeStageLoggingPlayer();
    player.Play(Node("root"), nullptr);
    // A graph prepared in the fixed step advances by the fixed clock.
    RecordingDirectorPlayer& fixed = MakePlayer("Fixed");
    // With no callbacks of its own this player adds no records, so the stage entries keep the
    // count 1.
    fixed.useBaseCallbacks = false;
    fixed.prepareStage = 0;
    fixed.Play(Node("fixed"), nullptr);
    PlayerLoop();

    struct Case
    {
        bool playing;
        std::vector<std::string> stages;
    };
    const Case cases[] = {
        {true, {"stage0:1", "stage1:1", "stage2:1", "stage3:1", "stage4:1", "stage5:1", "stage6:1"}},
        {false, {"stage2:1", "stage5:1", "stage6:1"}},
    };
    const bool playing = IsApplicationPlaying();
    for (const Case& row : cases)
    {
        SCOPED_TRACE(row.playing ? "playing" : "not playing");
        // Both times are read before the frame, as the checks below compare against them.
        const double frameTime = player.GetGraph()->GetFrameData().time;
        const double fixedTime = fixed.GetGraph()->GetFrameData().time;
        s_Now += 0.05;
        DirectorTestLog().clear();
        SetApplicationPlaying(row.playing);
        PlayerLoop();
        SetApplicationPlaying(playing);
        std::vector<std::string> stages;
        for (const std::string& entry : DirectorTestLog())
        {
            // Several fixed steps log stages 0 and 1 repeatedly, so just the first of equal
            // entries is kept; "physics" and "prepare:" entries fail the prefix test.
            if (entry.rfind("stage", 0) == 0 &&
                std::find(stages.begin(), stages.end(), entry) == stages.end())
                stages.push_back(entry);
        }
        EXPECT_EQ(row.stages, stages);
        EXPECT_GT(player.GetGraph()->GetFrameData().time, frameTime) << "the frame's time advance runs";
        // Checks both directions: the fixed graph's time must grow in the playing row and must not
        // grow in the other.
        EXPECT_EQ(row.playing, fixed.GetGraph()->GetFrameData().time > fixedTime) << "the fixed time advance";
    }
}
