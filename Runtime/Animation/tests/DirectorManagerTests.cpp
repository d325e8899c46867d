/*
 * Checks how the director manager registers graphs, advances their clocks and runs their work
 * stage by stage. A player's Play builds and starts a graph; AdvanceTime and AdvanceFixedTime then
 * move the clocks, and ExecuteStage prepares and processes what is listed for one stage. Stop,
 * Release and QueuePlayableDestroy leave work in queues that the next ExecuteStage flushes first,
 * which is why several tests end with a stage run. Results are read from the manager's lists and
 * from the shared DirectorTestLog.
 */
#include <gtest/gtest.h>

#include "Runtime/Animation/Director/DirectorGraph.h"
#include "Runtime/Animation/Director/DirectorManager.h"
#include "Runtime/Animation/tests/DirectorTestSupport.h"
#include "Runtime/Foundation/Callbacks/GlobalCallbacks.h"
#include "Runtime/Foundation/Jobs/JobSystem.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/GameManagerTable.h"
#include "Runtime/Player/Loop/PlayerLoopHooks.h"
#include "Runtime/Player/Scene/LoadSceneOperation.h"
#include "Runtime/Player/Settings/TimeManager.h"
#include "Testing/LogCapture.h"

namespace
{
// The callback is a plain function without state of its own, so it reports through these. Calls
// and records are counted apart, to tell one call with three records from three calls with one.
int s_SharedCalls = 0;
std::vector<std::pair<DirectorPlayer*, DirectorGraph*>> s_SharedRecords;

void SharedCallback(DirectorRecordList* records)
{
    ++s_SharedCalls;
    for (const PrepareEntry& record : *records)
        s_SharedRecords.emplace_back(record.player, record.graph);
}

template <int kStage> void StageCallback(DirectorRecordList* records)
{
    DirectorTestLog().push_back("stage" + std::to_string(kStage) + ":" + std::to_string(records->size()));
}

class DirectorManagerTest : public DirectorTest
{
protected:
    void SetUp() override
    {
        DirectorTest::SetUp();
        // The statics outlive a test, so each test has to start them from zero.
        s_SharedCalls = 0;
        s_SharedRecords.clear();
    }
    DirectorManager& Manager() { return GetDirectorManager(); }
};
} // namespace

TEST_F(DirectorManagerTest, ManagerFillsTheNineHooksAndTheResetLists)
{
    const PlayerLoopHooks& hooks = GetPlayerLoopHooks();
    for (PlayerLoopHooks::Hook hook :
         {hooks.DirectorBeforeFixedUpdate, hooks.DirectorFixedStepBegin, hooks.DirectorFixedUpdate,
          hooks.DirectorAfterFixedPhysics, hooks.DirectorUpdate, hooks.DirectorStage3, hooks.DirectorStage4,
          hooks.DirectorLateUpdate, hooks.DirectorPreRender})
        EXPECT_NE(nullptr, hook);
    // Other code may have entries in these lists too, so the test compares with the sizes found
    // here and expects a difference of exactly one.
    const size_t exitCount = GetGlobalCallbacks().exitPlayMode.size();
    const size_t quitCount = GetGlobalCallbacks().playerQuit.size();
    const size_t unloadCount = GetAfterSceneUnloadCallbacks().size();
    DestroyDirectorManager();
    EXPECT_EQ(nullptr, GetPlayerLoopHooks().DirectorUpdate);
    EXPECT_EQ(exitCount - 1, GetGlobalCallbacks().exitPlayMode.size());
    EXPECT_EQ(quitCount - 1, GetGlobalCallbacks().playerQuit.size());
    EXPECT_EQ(unloadCount - 1, GetAfterSceneUnloadCallbacks().size());
    // The manager is created again not only to check that its entries return, but also because
    // later tests use it.
    CreateDirectorManager();
    EXPECT_EQ(exitCount, GetGlobalCallbacks().exitPlayMode.size());
    EXPECT_EQ(quitCount, GetGlobalCallbacks().playerQuit.size());
    EXPECT_EQ(unloadCount, GetAfterSceneUnloadCallbacks().size());
}

TEST_F(DirectorManagerTest, FirstUniqueIdIsOne)
{
    // The counter is shared by the whole process and earlier tests may have moved it, so the first
    // ID can only be checked after a reset.
    ResetPlayableUniqueIdForTests();
    EXPECT_EQ(1, GeneratePlayableUniqueId());
    EXPECT_EQ(2, GeneratePlayableUniqueId());
}

TEST_F(DirectorManagerTest, PlayRegistersTheGraphAndStopReleasesItAtTheNextStage)
{
    RecordingDirectorPlayer& player = MakePlayer();
    Playable* root = Node("root");
    player.Play(root, nullptr);
    DirectorGraph* graph = player.GetGraph();
    ASSERT_NE(nullptr, graph);
    EXPECT_TRUE(graph->IsRegistered());
    // The output of a root leads to no other node. It holds the player mark instead, and its index
    // is the graph's output number.
    EXPECT_EQ(kPlayerMark, root->GetOutput(0).playable);
    EXPECT_EQ(0, graph->GetOutputIndex(0));
    // With the default prepare stage 2 the graph advances with the variable step and has one
    // prepare entry and one frame callback, both at stage 2.
    ASSERT_EQ(1u, Manager().GetVariableStepGraphs().size());
    ASSERT_EQ(1u, Manager().GetParallelPrepareList(2).size());
    ASSERT_EQ(1u, Manager().GetFrameCallbacks(2).size());
    EXPECT_EQ(&DirectorPlayer::ProcessGraphs, Manager().GetFrameCallbacks(2)[0].callback);

    EXPECT_EQ(std::vector<std::string>{"prepare:root"}, DirectorTestLog()) << "the bind walk prepares";
    DirectorTestLog().clear();
    // The root is prepared once more in the stage itself, before it is processed; the prepare
    // during Play does not replace this one.
    Manager().ExecuteStage(2);
    EXPECT_EQ((std::vector<std::string>{"prepare:root", "process:root:0"}), DirectorTestLog());
    EXPECT_EQ(&player, static_cast<RecordingPlayable*>(root)->lastPlayer);

    player.Stop();
    // The player lets go of its graph at once, while the manager keeps it listed until the queue
    // is flushed.
    EXPECT_EQ(nullptr, player.GetGraph());
    EXPECT_EQ(1u, Manager().GetVariableStepGraphs().size()) << "the graph leaves through the queue";
    DirectorTestLog().clear();
    // The flush comes before the stage's work, so the stopped graph gets no last prepare or
    // process call and the log stays empty.
    Manager().ExecuteStage(2);
    EXPECT_TRUE(Manager().GetVariableStepGraphs().empty());
    EXPECT_TRUE(Manager().GetParallelPrepareList(2).empty());
    // The number of callback entries is therefore no measure of live players; only the records
    // inside an entry are.
    ASSERT_EQ(1u, Manager().GetFrameCallbacks(2).size()) << "an emptied entry stays";
    EXPECT_TRUE(Manager().GetFrameCallbacks(2)[0].records.empty());
    EXPECT_TRUE(DirectorTestLog().empty());
}

TEST_F(DirectorManagerTest, ManualGraphNeverAdvancesAndIsInNoList)
{
    RecordingDirectorPlayer& player = MakePlayer();
    player.timeMode = kDirectorTimeModeManual;
    player.Play(Node("root"), nullptr);
    DirectorGraph* graph = player.GetGraph();
    ASSERT_NE(nullptr, graph);
    EXPECT_TRUE(graph->IsRegistered());
    EXPECT_TRUE(Manager().GetVariableStepGraphs().empty());
    EXPECT_TRUE(Manager().GetFixedStepGraphs().empty());
    EXPECT_TRUE(Manager().GetParallelPrepareList(2).empty());
    // Neither clock reaches a manual graph: its update ID stays 0, and its time moves only through
    // SetTime.
    Manager().AdvanceTime();
    Manager().AdvanceFixedTime();
    EXPECT_EQ(0, graph->GetFrameData().updateId);
    player.SetTime(1.5);
    EXPECT_EQ(1.5, player.GetTime());
    DirectorTestLog().clear();
    Manager().ExecuteStage(2);
    EXPECT_TRUE(DirectorTestLog().empty());
    player.Stop();
    // Stop has only queued the graph, so one more stage is run to let it go within this test.
    Manager().ExecuteStage(2);
}

TEST_F(DirectorManagerTest, PlayersSharingACallbackShareOneEntryInRegistrationOrder)
{
    RecordingDirectorPlayer& first = MakePlayer("first");
    RecordingDirectorPlayer& second = MakePlayer("second");
    for (RecordingDirectorPlayer* player : {&first, &second})
    {
        // Without the base callbacks, the entry at stage 3 can come only from SharedCallback.
        player->useBaseCallbacks = false;
        player->extraCallbacks = {{&SharedCallback, 3}};
    }
    // The first player registers the same pair twice, and duplicates are kept: 2 records from it
    // and 1 from the second player make 3, all handed over in a single call.
    first.extraCallbacks.push_back({&SharedCallback, 3});
    first.Play(Node("a"), nullptr);
    second.Play(Node("b"), nullptr);
    ASSERT_EQ(1u, Manager().GetFrameCallbacks(3).size());
    EXPECT_EQ(3u, Manager().GetFrameCallbacks(3)[0].records.size());
    Manager().ExecuteStage(3);
    EXPECT_EQ(1, s_SharedCalls);
    const std::vector<std::pair<DirectorPlayer*, DirectorGraph*>> expected = {
        {&first, first.GetGraph()}, {&first, first.GetGraph()}, {&second, second.GetGraph()}};
    EXPECT_EQ(expected, s_SharedRecords);
}

TEST_F(DirectorManagerTest, PrepareStageChangedAfterStartWaitsForTheNextPlay)
{
    RecordingDirectorPlayer& player = MakePlayer();
    Playable* root = Node("root");
    player.Play(root, nullptr);
    // The graph has started, so the new stage is ignored: it still reports 2 and stays in the list
    // of stage 2.
    player.GetGraph()->SetPrepareStage(5);
    EXPECT_EQ(2u, player.GetGraph()->GetPrepareStage());
    EXPECT_EQ(1u, Manager().GetParallelPrepareList(2).size());

    player.prepareStage = 0;
    Playable::ClearInputs(root);
    player.Play(Node("root2"), nullptr);
    // The graph of the first Play is still queued, and running any stage flushes it. Only then can
    // the lists of stage 2 be expected empty.
    Manager().ExecuteStage(0);
    EXPECT_EQ(0u, player.GetGraph()->GetPrepareStage());
    // Prepare stage 0 puts a graph among the fixed-step graphs, where stage 2 put the earlier one
    // among the variable-step graphs.
    EXPECT_EQ(1u, Manager().GetFixedStepGraphs().size());
    EXPECT_TRUE(Manager().GetVariableStepGraphs().empty());
    EXPECT_EQ(1u, Manager().GetParallelPrepareList(0).size());
    EXPECT_TRUE(Manager().GetParallelPrepareList(2).empty());
}

TEST_F(DirectorManagerTest, TimeModesAdvanceByTheirDeltas)
{
    TimeManager* time = static_cast<TimeManager*>(
        ProduceObject(TimeManager::kClassID, 0, kMemBaseObject, kCreationModeRegister));
    time->Reset();
    // A scale other than 1 lets scaled and unscaled time differ, so a graph that takes the wrong
    // delta can be noticed.
    time->SetTimeScale(0.5f);
    time->SetFixedDeltaTime(0.02f);
    SetGameManagerInSlot(kTimeManagerSlot, time);

    RecordingDirectorPlayer& scaled = MakePlayer("scaled");
    RecordingDirectorPlayer& unscaled = MakePlayer("unscaled");
    RecordingDirectorPlayer& fixed = MakePlayer("fixed");
    unscaled.timeMode = kDirectorTimeModeUnscaled;
    // Stage 0 makes this a fixed-step graph. Its unscaled mode is set on purpose, to show that the
    // mode does not change the delta it gets.
    fixed.prepareStage = 0;
    fixed.timeMode = kDirectorTimeModeUnscaled;
    scaled.Play(Node("a"), nullptr);
    unscaled.Play(Node("b"), nullptr);
    fixed.Play(Node("c"), nullptr);

    Manager().AdvanceTime();
    Manager().AdvanceFixedTime();
    EXPECT_EQ(double(time->GetDeltaTime()), scaled.GetTime());
    // The delta is narrowed to float and widened again because the graph's clock steps by a float.
    // The comparison is exact, so the same rounding has to be applied here, just as double(0.02f)
    // is not equal to 0.02.
    EXPECT_EQ(double(float(time->GetUnscaledDeltaTime())), unscaled.GetTime());
    EXPECT_EQ(double(0.02f), fixed.GetTime()) << "fixed-step graphs take the fixed delta whatever their mode";
    const FrameData& frame = scaled.GetGraph()->GetFrameData();
    // Both advances have run, yet the ID is 1: the fixed advance leaves variable-step graphs
    // alone.
    EXPECT_EQ(1, frame.updateId);
    EXPECT_EQ(0.5f, frame.timeScale);
    EXPECT_EQ(0.0, frame.lastTime);
    EXPECT_EQ(0u, frame.frameNumber);

    // The graphs are stopped and flushed while the time manager still exists. The slot is then
    // cleared before the object is destroyed, so that it never points to a dead manager.
    scaled.Stop();
    unscaled.Stop();
    fixed.Stop();
    Manager().ExecuteStage(2);
    SetGameManagerInSlot(kTimeManagerSlot, nullptr);
    DestroyObjectImmediate(time, 0);
}

TEST_F(DirectorManagerTest, TopologyChangeSetsTheFlagAndTellsThePlayerOnce)
{
    RecordingDirectorPlayer& player = MakePlayer();
    Playable* root = Node("root");
    player.Play(root, nullptr);
    Manager().ExecuteStage(2);
    // Building the graph in Play does not count as a change; only the later connection does.
    EXPECT_EQ(0, player.topologyChanges);

    ASSERT_TRUE(ConnectPlayables(Node("child"), root, -1, -1));
    Manager().ExecuteStage(2);
    // The second run shows that the notice is used up by the first and not repeated while the
    // topology stays the same.
    Manager().ExecuteStage(2);
    EXPECT_EQ(1, player.topologyChanges);
    EXPECT_EQ(FrameData::kTopologyChanged, player.lastChangeFlags & FrameData::kTopologyChanged);
    EXPECT_EQ(root, player.lastChangedRoot);
    EXPECT_EQ(0, player.lastChangedOutput);
    Manager().AdvanceTime();
    // The next advance starts a new frame with clear flags, so the topology flag lasts for one
    // frame only.
    EXPECT_EQ(0u, player.GetGraph()->GetFrameData().frameFlags);
}

TEST_F(DirectorManagerTest, GraphReachingANodeThatCannotPrepareInJobsIsPreparedOnTheMainThread)
{
    RecordingDirectorPlayer& player = MakePlayer();
    Playable* root = Node("root");
    // Only the child is unable to prepare in jobs. One such node anywhere below the root is enough
    // to move the whole graph to the main-thread list.
    ASSERT_TRUE(ConnectPlayables(Node("script", false), root, -1, -1));
    player.Play(root, nullptr);
    EXPECT_FALSE(player.GetGraph()->GetFrameData().prepareInJobs);
    EXPECT_TRUE(Manager().GetParallelPrepareList(2).empty());
    EXPECT_EQ(1u, Manager().GetMainThreadPrepareList(2).size());
}

TEST_F(DirectorManagerTest, BindWithoutRootOrPlayerLogsAndAddsNoEntries)
{
    RecordingDirectorPlayer& player = MakePlayer();
    {
        LogCapture capture;
        capture.Expect("The playable you are trying to bind is null.");
        player.Play(nullptr, nullptr);
    }
    // Play has made and started a graph even though the bind failed, so the player holds a graph
    // that counts no players.
    EXPECT_EQ(0u, player.GetGraph()->GetPlayerCount());
    EXPECT_EQ(1u, Manager().GetVariableStepGraphs().size()) << "the graph is still registered";
    EXPECT_TRUE(Manager().GetParallelPrepareList(2).empty());
    EXPECT_TRUE(Manager().GetFrameCallbacks(2).empty());

    DirectorGraph* graph = ORVEX_NEW(DirectorGraph, kMemDirector)();
    {
        LogCapture capture;
        capture.Expect("The player you are trying to bind is null.");
        graph->Bind(Node("root"), nullptr, -1, nullptr);
    }
    EXPECT_EQ(0u, graph->GetPlayerCount());
    // This graph was never started and belongs to no player, so the test releases it itself and
    // the stage below flushes it.
    graph->Release();
    Manager().ExecuteStage(2);
}

TEST_F(DirectorManagerTest, DestroyingAPlayerUnregistersItsGraphAtOnce)
{
    GameObject& object = CreateGameObjectWithHideFlags("Doomed", true, 0, "Transform", nullptr);
    auto* player =
        static_cast<RecordingDirectorPlayer*>(AddComponentByName(object, "RecordingDirectorPlayer", nullptr));
    player->Play(Node("root"), nullptr);
    DestroyObjectImmediate(&object, 0);
    // Unlike after Stop, no stage has run yet: destruction cannot wait for the queue, since the
    // listed entries would still refer to the dead player.
    EXPECT_TRUE(Manager().GetVariableStepGraphs().empty());
    EXPECT_TRUE(Manager().GetParallelPrepareList(2).empty());
    Manager().ExecuteStage(2);
}

TEST_F(DirectorManagerTest, DestroyedNodeLeavesNoSlotOrGraphThatReachesIt)
{
    RecordingDirectorPlayer& player = MakePlayer();
    RecordingDirectorPlayer& other = MakePlayer("other");
    Playable* root = Node("root");
    Playable* leaf = Node("leaf");
    // Not taken from Node, because the manager destroys this node once it is queued. It is used
    // twice: as the root of the other player's graph and as the middle of the chain from leaf to
    // root.
    Playable* doomed = NewRecordingPlayable("doomed");
    other.Play(doomed, nullptr);
    ASSERT_TRUE(ConnectPlayables(doomed, root, -1, -1)) << "an output holding the player mark reconnects";
    ASSERT_TRUE(ConnectPlayables(leaf, doomed, -1, -1));
    player.Play(root, nullptr);

    Manager().QueuePlayableDestroy(doomed);
    DirectorTestLog().clear();
    Manager().ExecuteStage(2);
    EXPECT_EQ(nullptr, root->GetInput(0).playable);
    EXPECT_EQ(nullptr, leaf->GetOutput(0).playable);
    // Two graphs were registered and one is left. The other player still holds its graph object,
    // but the root in it is now null.
    EXPECT_EQ(1u, Manager().GetVariableStepGraphs().size()) << "the graph rooted at the node is gone";
    EXPECT_EQ(nullptr, other.GetGraph()->GetRoot(0));
    // The leaf was cut off together with the doomed node, so only the root is prepared and
    // processed.
    EXPECT_EQ((std::vector<std::string>{"prepare:root", "process:root:0"}), DirectorTestLog());
}

TEST_F(DirectorManagerTest, StageWithoutEntriesOnlyFlushesTheQueues)
{
    Playable* doomed = NewRecordingPlayable("doomed");
    Manager().QueuePlayableDestroy(doomed);
    // The first pass flushes the queue and the later ones find it empty; no stage may call into a
    // node on the way.
    for (int stage = 0; stage < DirectorManager::kStageCount; ++stage)
        Manager().ExecuteStage(stage);
    EXPECT_TRUE(DirectorTestLog().empty());
}

TEST_F(DirectorManagerTest, ThePlayerClassIsAbstractWithTheBehaviourForm)
{
    const ClassInfo* info = FindClassInfo(DirectorPlayer::kClassID);
    ASSERT_NE(nullptr, info);
    EXPECT_TRUE(info->isAbstract);
    ASSERT_NE(nullptr, info->base);
    EXPECT_EQ(Behaviour::kClassID, info->base->classID);
    EXPECT_STREQ("DirectorPlayer", info->name);
    EXPECT_TRUE(IsDerivedFrom(RecordingDirectorPlayer::kClassID, DirectorPlayer::kClassID));
}

TEST_F(DirectorManagerTest, ClocksAndPreparesRunOnWorkersWithTheSameResults)
{
    // The other tests here rely on no job queue, so this one creates its own workers and destroys
    // them at the end.
    ASSERT_FALSE(JobQueueExists());
    CreateJobQueue("Director Test Jobs", "Director Worker", 3);
    // Plain nodes: their prepare calls run on the workers.
    auto plainNode = [this]
    {
        Playable* node = ORVEX_NEW(Playable, kMemDirector)();
        m_Playables.push_back(node);
        return node;
    };
    std::vector<RecordingDirectorPlayer*> players;
    std::vector<Playable*> roots;
    for (int i = 0; i < 16; ++i)
    {
        RecordingDirectorPlayer& player = MakePlayer("worker");
        Playable* root = plainNode();
        // Even players use game time and odd ones unscaled time, eight of each, so both modes are
        // advanced in the same run.
        player.timeMode = i % 2 == 0 ? kDirectorTimeModeGameTime : kDirectorTimeModeUnscaled;
        player.useBaseCallbacks = false;
        player.Play(root, nullptr);
        players.push_back(&player);
        roots.push_back(root);
    }
    ASSERT_EQ(16u, Manager().GetParallelPrepareList(2).size());
    // Connecting after Play gives each of the 16 graphs one topology change, which its player must
    // hear of exactly once.
    for (Playable* root : roots)
        ASSERT_TRUE(ConnectPlayables(plainNode(), root, -1, -1));
    Manager().AdvanceTime();
    Manager().ExecuteStage(2);
    for (RecordingDirectorPlayer* player : players)
    {
        EXPECT_EQ(1, player->GetGraph()->GetFrameData().updateId);
        EXPECT_EQ(1, player->topologyChanges);
        EXPECT_EQ(0, player->offMainThreadChanges) << "players hear of topology changes on the main thread";
    }
    DestroyJobQueue();
}

TEST_F(DirectorManagerTest, GraphQueuedTwiceIsFreedOnce)
{
    DirectorGraph* graph = ORVEX_NEW(DirectorGraph, kMemDirector)();
    RecordingDirectorPlayer& player = MakePlayer();
    graph->Bind(Node("root"), &player, -1, nullptr);
    graph->Start();
    // The graph asks to leave, is started again and is then released, so two requests reach the
    // queue before any flush.
    graph->RequestUnregister();
    graph->Start();
    graph->Release();
    EXPECT_TRUE(graph->IsQueued());
    Manager().ExecuteStage(2);
    EXPECT_TRUE(Manager().GetVariableStepGraphs().empty());
    // A second flush would touch the freed graph again if the first had left an entry behind.
    Manager().ExecuteStage(2);
}
