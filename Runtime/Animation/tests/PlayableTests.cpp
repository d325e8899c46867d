/*
 * Exercises native playable nodes on three levels: the links that SetOutput, SetInput and
 * ConnectPlayables make, the pooled records that hold those links, and the walk TraversePlayables
 * makes from a root down its inputs. A link is stored twice, as an input slot of the parent and an
 * output slot of the child, and several tests change one side alone to see what happens to the
 * other. The walk tests read the log the recording nodes write and the hash left in the traversal
 * state. The log and the pool outlive a single test, so a test clears the log before the walk it
 * checks and compares pool counters with values it took itself. The id test needs a counter nobody
 * has used and runs in a process of its own.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/Animation/Director/DirectorGraph.h"
#include "Runtime/Animation/Director/Playable.h"
#include "Runtime/Animation/tests/DirectorTestSupport.h"
#include "Testing/FreshProcess.h"
#include "Testing/LogCapture.h"

namespace
{
// The expected log text for an output that already leads to a node. It has to follow the wording
// of the message that SetOutput logs.
const char kAlreadyConnected[] =
    "Cannot connect output 0, it is already connected, the tree topology will be invalid. Disconnect it first";
// The spelling is part of the expected text: correcting it here alone would make it differ from
// the logged message.
const char kNoSuchPort[] = "attempting to explicitely set an output connection to a non-existing port";

// Adds nothing to DirectorTest; it only gives these tests a suite name of their own.
class PlayableTest : public DirectorTest
{
};
} // namespace

TEST_F(PlayableTest, NewNodeHasNoInputsAndOneFreeOutputThatConnectsOnce)
{
    Playable* source = Node("source");
    Playable* first = Node("first");
    Playable* second = Node("second");
    EXPECT_EQ(0, source->GetInputCount());
    ASSERT_EQ(1, source->GetOutputCount());
    EXPECT_EQ(nullptr, source->GetOutput(0).playable);
    EXPECT_EQ(kPlayStatePlaying, source->GetPlayState());
    EXPECT_TRUE(source->CanPrepareInJob());

    // Port -1 leaves the choice of output to the node; with a single free output the link lands in
    // output 0, as the last check shows.
    EXPECT_TRUE(source->SetOutput(first, -1));
    LogCapture capture;
    capture.Expect(kAlreadyConnected);
    EXPECT_FALSE(source->SetOutput(second, -1));
    // A refused SetOutput changes nothing, so the first link is still there.
    EXPECT_EQ(first, source->GetOutput(0).playable);
}

TEST_F(PlayableTest, OutputOfAMissingPortIsRefusedWithTheMessage)
{
    Playable* source = Node("source");
    LogCapture capture;
    capture.Expect(kNoSuchPort);
    // Port 3 lies past the single output of a new node. The outputs do not grow to reach it,
    // unlike the inputs, which SetInput can append to.
    EXPECT_FALSE(source->SetOutput(Node("target"), 3));
}

TEST_F(PlayableTest, OutputHoldingThePlayerMarkMayBeReconnected)
{
    Playable* source = Node("source");
    // The mark is a value other than a node that an output can hold. It does not count as a
    // connection, so the next SetOutput overwrites it without the already-connected message.
    EXPECT_TRUE(source->SetOutput(kPlayerMark, -1));
    EXPECT_TRUE(source->SetOutput(Node("target"), 0));
}

TEST_F(PlayableTest, SetInputAppendsOrReplacesAndRefusesBadIndicesSilently)
{
    Playable* mixer = Node("mixer");
    Playable* a = Node("a");
    Playable* b = Node("b");
    EXPECT_TRUE(mixer->SetInput(a, -1));
    ASSERT_EQ(1, mixer->GetInputCount());
    EXPECT_EQ(1.0f, mixer->GetInput(0).weight);
    // A new input starts with weight 1, so a weight of 0.25 shows whether replacing the node keeps
    // the slot's weight or starts the slot afresh.
    Playable::SetInputWeight(mixer, 0, 0.25f);
    EXPECT_TRUE(mixer->SetInput(b, 0));
    EXPECT_EQ(b, mixer->GetInput(0).playable);
    EXPECT_EQ(0.25f, mixer->GetInput(0).weight);
    // With one input, -2 lies below the append value -1, and 1 is one past the end: an index equal
    // to the count is refused and does not append. No log message is expected for these.
    for (int32_t index : {-2, 1, 7})
        EXPECT_FALSE(mixer->SetInput(a, index)) << index;
    EXPECT_EQ(1, mixer->GetInputCount());
}

TEST_F(PlayableTest, ConnectWithANullEndSetsOnlyTheOtherSide)
{
    Playable* source = Node("source");
    Playable* target = Node("target");
    // The call succeeds although no link results: the source's output stays null, and a node that
    // is not named in the call is not touched.
    EXPECT_TRUE(ConnectPlayables(source, nullptr, -1, -1));
    EXPECT_EQ(0, target->GetInputCount());
    EXPECT_EQ(nullptr, source->GetOutput(0).playable);

    // A null source still appends a slot to the target. The count becomes 1 while the slot holds
    // no node, so code that goes over inputs must expect null entries.
    EXPECT_TRUE(ConnectPlayables(nullptr, target, -1, -1));
    ASSERT_EQ(1, target->GetInputCount());
    EXPECT_EQ(nullptr, target->GetInput(0).playable);

    // The third argument is the output port and the fourth the input index. Index 0 fills the
    // empty slot made above; -1 would have appended a second one.
    EXPECT_TRUE(ConnectPlayables(source, target, -1, 0));
    EXPECT_EQ(source, target->GetInput(0).playable);
    EXPECT_EQ(target, source->GetOutput(0).playable);
}

TEST_F(PlayableTest, FailedOutputKeepsTheInputAlreadyMade)
{
    Playable* source = Node("source");
    Playable* first = Node("first");
    Playable* second = Node("second");
    ASSERT_TRUE(ConnectPlayables(source, first, -1, -1));
    LogCapture capture;
    capture.Expect(kAlreadyConnected);
    // The input side is made first and is not undone when the output side fails. Afterwards second
    // lists source as an input while source's output still leads to first, so a false result does
    // not mean that nothing changed.
    EXPECT_FALSE(ConnectPlayables(source, second, -1, -1));
    ASSERT_EQ(1, second->GetInputCount());
    EXPECT_EQ(source, second->GetInput(0).playable);
}

TEST_F(PlayableTest, DisconnectClearsOutputZeroOfTheInputEvenWhenItPointsElsewhere)
{
    Playable* child = Node("child");
    Playable* parent = Node("parent");
    Playable* other = Node("other");
    // The two sides are set separately to disagree: the child's output leads to other, while
    // parent holds the child as an input.
    ASSERT_TRUE(child->SetOutput(other, 0));
    ASSERT_TRUE(parent->SetInput(child, -1));
    // Disconnecting clears the child's output 0 without comparing it with the parent, so the link
    // to other is lost too.
    Playable::DisconnectInput(parent, 0);
    EXPECT_EQ(nullptr, parent->GetInput(0).playable);
    // The slot itself stays, empty and with weight 1, so disconnecting does not shift the indices
    // of other inputs.
    EXPECT_EQ(1.0f, parent->GetInput(0).weight);
    EXPECT_EQ(nullptr, child->GetOutput(0).playable);

    // The parent has one slot, so 1 is past the end, and -1 has no append meaning here. Both are
    // reported with their index; for the null parent no message is expected.
    LogCapture capture;
    capture.Expect("Attempt to disconnect invalid input (1)");
    capture.Expect("Attempt to disconnect invalid input (-1)");
    Playable::DisconnectInput(parent, 1);
    Playable::DisconnectInput(parent, -1);
    Playable::DisconnectInput(nullptr, 0);
}

TEST_F(PlayableTest, ClearInputsLeavesNoInputsAndNoOutputs)
{
    Playable* parent = Node("parent");
    Playable* child = Node("child");
    ASSERT_TRUE(ConnectPlayables(child, parent, -1, -1));
    ASSERT_TRUE(ConnectPlayables(Node("other"), parent, -1, -1));
    // Clearing takes the parent's own outputs as well as its inputs, and it also clears the output
    // of a child that led to the parent.
    Playable::ClearInputs(parent);
    EXPECT_EQ(0, parent->GetInputCount());
    EXPECT_EQ(0, parent->GetOutputCount());
    EXPECT_EQ(nullptr, child->GetOutput(0).playable);
    EXPECT_EQ(0u, parent->GetConnections().sizeClass);
    // Port -1 finds output 0 on a new node, but after the clearing there is no output to choose,
    // so the same call now ends in the missing-port message.
    LogCapture capture;
    capture.Expect(kNoSuchPort);
    EXPECT_FALSE(parent->SetOutput(child, -1));
}

TEST_F(PlayableTest, WeightsRefuseNegativesAndMissingInputsSilentlyAndKeepNaN)
{
    Playable* mixer = Node("mixer");
    ASSERT_TRUE(mixer->SetInput(Node("a"), -1));
    Playable::SetInputWeight(mixer, 0, 0.5f);
    // The negative weight and the weight for the missing input 1 are both dropped, so the 0.5 set
    // before must still be read below.
    Playable::SetInputWeight(mixer, 0, -0.5f);
    Playable::SetInputWeight(mixer, 1, 0.75f);
    EXPECT_EQ(0.5f, Playable::GetInputWeight(mixer, 0));
    // For a missing input the getter returns -1. Since SetInputWeight refuses negative values,
    // this answer cannot be confused with a weight set through it.
    EXPECT_EQ(-1.0f, Playable::GetInputWeight(mixer, 1));
    EXPECT_EQ(-1.0f, Playable::GetInputWeight(mixer, -1));
    Playable::SetInputWeight(mixer, 0, std::numeric_limits<float>::quiet_NaN());
    // NaN is kept as given. It is unequal to itself, so an equality check would fail even for the
    // stored value, and isnan is needed.
    EXPECT_TRUE(std::isnan(Playable::GetInputWeight(mixer, 0)));
}

// A record of class c has room for 4 << c inputs, from 4 in class 0 to 64 in class 4. It is left
// as soon as an append would fill it: 3 inputs stay in class 0, and the fourth moves them to class
// 1 with room for 8. Class 4 is the last, so the 64th input doubles the array to 128 while the
// class stays 4.
TEST_F(PlayableTest, AppendingMovesThroughTheSizeClassesAndDoublesTheLast)
{
    Playable* mixer = Node("mixer");
    Playable* child = Node("child");
    // (inputs after the append, size class, input capacity)
    const struct
    {
        int count;
        uint32_t sizeClass;
        size_t capacity;
    } steps[] = {{3, 0, 4},   {4, 1, 8},   {7, 1, 8},    {8, 2, 16},  {16, 3, 32},
                 {32, 4, 64}, {63, 4, 64}, {64, 4, 128}, {65, 4, 128}};
    // Counts on across the steps, so one mixer grows through the whole table and the counts in it
    // must not fall.
    int appended = 0;
    for (const auto& step : steps)
    {
        while (appended < step.count)
        {
            // The same child can be appended again and again because SetInput sets only the
            // parent's side. ConnectPlayables would be refused from the second time on, the
            // child's output being taken.
            ASSERT_TRUE(mixer->SetInput(child, -1));
            ++appended;
        }
        EXPECT_EQ(step.sizeClass, mixer->GetConnections().sizeClass) << step.count;
        EXPECT_EQ(step.capacity, mixer->GetConnections().inputs.capacity()) << step.count;
        EXPECT_EQ(step.count, mixer->GetInputCount());
        EXPECT_EQ(1, mixer->GetOutputCount()) << "outputs move with the inputs";
    }
    // The inputs were moved several times on the way to 65, so the early slots are read again as
    // well as the last ones.
    for (int i = 0; i < mixer->GetInputCount(); ++i)
        ASSERT_EQ(child, mixer->GetInput(i).playable);
}

TEST(PlayableConnectionPoolTest, ReleasedRecordsAreReusedAndRefillDoublesADryClass)
{
    // Refill leaves RanDry false. If the flag were still set from earlier use, the loop below
    // would not run, and held[0] further down would read an empty vector.
    PlayableConnectionPool::Refill();
    // Take records until one had to be made: the free list is then empty.
    std::vector<PlayableConnections*> held;
    while (!PlayableConnectionPool::RanDry())
        held.push_back(PlayableConnectionPool::Acquire(3));
    const int32_t total = PlayableConnectionPool::GetTotal(3);
    const int32_t inUse = PlayableConnectionPool::GetInUse(3);
    // A class that ran dry gets as many new records as it already had: a total of 9 would become
    // 18. The new ones are free, so the in-use count stays.
    PlayableConnectionPool::Refill();
    EXPECT_EQ(2 * total, PlayableConnectionPool::GetTotal(3));
    EXPECT_EQ(inUse, PlayableConnectionPool::GetInUse(3));
    EXPECT_FALSE(PlayableConnectionPool::RanDry());

    // Leaves an input in the record before it is released, so that the size check below shows that
    // a reused record comes back empty.
    held[0]->inputs.push_back(PlayableConnection{1.0f, nullptr});
    PlayableConnectionPool::Release(held[0]);
    EXPECT_EQ(inUse - 1, PlayableConnectionPool::GetInUse(3));
    // The released pointer must not be used any more, so its place in held is taken by the new
    // record. The capacity is still 32, which is 4 << 3, so a reused record needs no new storage
    // for its inputs.
    held[0] = PlayableConnectionPool::Acquire(3);
    EXPECT_EQ(0u, held[0]->inputs.size());
    EXPECT_EQ(32u, held[0]->inputs.capacity());
    EXPECT_FALSE(PlayableConnectionPool::RanDry());
    EXPECT_EQ(2 * total, PlayableConnectionPool::GetTotal(3));
    // The counters belong to the whole process; records kept here would stay counted as in use
    // after the test.
    for (PlayableConnections* record : held)
        PlayableConnectionPool::Release(record);
}

// The main thread keeps what it releases for itself; what another thread
// releases goes to the shared lists, where the main thread finds it once its
// own list is empty. The counters add up across threads, and a clean-up frees
// the free records of both lists.
TEST(PlayableConnectionPoolTest, RecordsReleasedOnAnyThreadAreCountedReusedAndFreed)
{
    constexpr uint32_t kClass = 2;
    const int32_t inUse = PlayableConnectionPool::GetInUse(kClass);
    PlayableConnections* fromMain = PlayableConnectionPool::Acquire(kClass);
    PlayableConnections* fromWorker = nullptr;
    // The worker takes one record and gives back the one the main thread took. With two taken and
    // one returned, the in-use count ends one above the start, whichever thread did which.
    std::thread worker(
        [&]
        {
            fromWorker = PlayableConnectionPool::Acquire(kClass);
            PlayableConnectionPool::Release(fromMain);
        });
    // The join must come before fromWorker is read, because the worker writes it without a lock.
    worker.join();
    ASSERT_NE(nullptr, fromWorker);
    EXPECT_EQ(inUse + 1, PlayableConnectionPool::GetInUse(kClass));

    PlayableConnectionPool::Release(fromWorker);
    EXPECT_EQ(inUse, PlayableConnectionPool::GetInUse(kClass));
    EXPECT_EQ(fromWorker, PlayableConnectionPool::Acquire(kClass))
        << "the main thread's own list comes first";

    // Empty the main thread's own list: the record the worker released is
    // then the next one, taken without making a new record.
    PlayableConnectionPool::Refill();
    // Starts with the record just taken again, since it is in use and must be counted and released
    // with the others.
    std::vector<PlayableConnections*> held{fromWorker};
    // Ends either at the worker's released record or at the first newly made one. The second
    // condition keeps the loop finite if the shared list were not searched; the checks below then
    // fail.
    while (held.back() != fromMain && !PlayableConnectionPool::RanDry())
        held.push_back(PlayableConnectionPool::Acquire(kClass));
    EXPECT_EQ(fromMain, held.back());
    EXPECT_FALSE(PlayableConnectionPool::RanDry());
    EXPECT_EQ(inUse + int32_t(held.size()), PlayableConnectionPool::GetInUse(kClass));

    for (PlayableConnections* record : held)
        PlayableConnectionPool::Release(record);
    PlayableConnectionPool::Cleanup();
    // With the free records gone, each class counts only records in use. Those held by nodes
    // elsewhere survive the clean-up.
    for (int c = 0; c < PlayableConnectionPool::kClassCount; ++c)
        EXPECT_EQ(PlayableConnectionPool::GetInUse(c), PlayableConnectionPool::GetTotal(c)) << c;
}

// ---- walks ----------------------------------------------------------------------

namespace
{
// What one walk left behind, copied out so that two walks can be compared.
struct WalkResult
{
    std::vector<std::string> visited;
    uint64_t hash;
    bool prepareInJobs;
};

// Walks from root with the prepare visitor and weight 1. The flag decides whether playing inputs
// of weight 0 are walked.
WalkResult Walk(Playable* root, bool followPlayingInputs)
{
    DirectorTestLog().clear();
    FrameData frameData;
    // False and 12345 are starting values the walk must replace: a walk can end with prepareInJobs
    // true, and a lone leaf ends with hash 0. Results left from an earlier walk therefore do not
    // leak into the next.
    PlayableTraverseState<> state = {&PreparePlayableVisitor, false, 12345, followPlayingInputs};
    TraversePlayables(state, frameData, root, nullptr, nullptr, 0, nullptr, 1.0f);
    return {DirectorTestLog(), state.hash, state.prepareInJobs};
}
} // namespace

// The tree is root over a and b, with c below a. Both inputs of root have weight 0, b is paused,
// and a answers no when asked whether it can prepare in a job.
TEST_F(PlayableTest, ZeroWeightInputsAreWalkedOnlyWhenPlayingAndFollowed)
{
    RecordingPlayable* root = Node("root");
    RecordingPlayable* a = Node("a", false);
    RecordingPlayable* b = Node("b");
    RecordingPlayable* grandChild = Node("c");
    ASSERT_TRUE(ConnectPlayables(a, root, -1, -1));
    ASSERT_TRUE(ConnectPlayables(b, root, -1, -1));
    ASSERT_TRUE(ConnectPlayables(grandChild, a, -1, -1));
    Playable::SetInputWeight(root, 0, 0.0f);
    Playable::SetInputWeight(root, 1, 0.0f);
    b->SetPlayState(kPlayStatePaused);

    // Neither input is walked, so a is never asked and its refusal does not count: the walk still
    // allows jobs.
    WalkResult unfollowed = Walk(root, false);
    EXPECT_EQ(std::vector<std::string>{"prepare:root"}, unfollowed.visited);
    EXPECT_EQ(0, a->askedCanPrepare);
    EXPECT_TRUE(unfollowed.prepareInJobs);

    // Now a is walked, which means it is asked and its input hashed, yet it is not prepared: the
    // log still names only root.
    WalkResult followed = Walk(root, true);
    EXPECT_EQ(std::vector<std::string>{"prepare:root"}, followed.visited);
    EXPECT_EQ(1, a->askedCanPrepare);
    EXPECT_EQ(0, b->askedCanPrepare) << "a paused input is not walked";
    EXPECT_EQ(0, grandChild->askedCanPrepare) << "asking stops once one node said no";
    EXPECT_FALSE(followed.prepareInJobs);
    EXPECT_NE(unfollowed.hash, followed.hash) << "the grandchild is hashed only when a is walked";
}

TEST_F(PlayableTest, ParentsAreVisitedBeforeTheirInputsInOrder)
{
    Playable* root = Node("root");
    Playable* a = Node("a");
    Playable* b = Node("b");
    ASSERT_TRUE(ConnectPlayables(a, root, -1, -1));
    ASSERT_TRUE(ConnectPlayables(b, root, -1, -1));
    // The node below a tells the two possible orders apart: going level by level would visit b
    // before a1.
    ASSERT_TRUE(ConnectPlayables(Node("a1"), a, -1, -1));
    EXPECT_EQ((std::vector<std::string>{"prepare:root", "prepare:a", "prepare:a1", "prepare:b"}),
              Walk(root, true).visited);
    // A null root must be accepted; there is no result to check.
    Walk(nullptr, true);
}

TEST_F(PlayableTest, HashFollowsInputPositionsNotWeights)
{
    Playable* root = Node("root");
    Playable* a = Node("a");
    Playable* b = Node("b");
    ASSERT_TRUE(root->SetInput(a, -1));
    ASSERT_TRUE(root->SetInput(b, -1));
    const uint64_t before = Walk(root, true).hash;
    EXPECT_NE(0u, before);
    Playable::SetInputWeight(root, 0, 0.5f);
    EXPECT_EQ(before, Walk(root, true).hash);
    // Swaps the inputs one slot at a time, from a, b to b, b and then to b, a. SetInput leaves the
    // children's outputs alone, so holding b twice for a moment is allowed.
    ASSERT_TRUE(root->SetInput(b, 0));
    ASSERT_TRUE(root->SetInput(a, 1));
    EXPECT_NE(before, Walk(root, true).hash);
    Playable* leaf = Node("leaf");
    // A node without inputs adds nothing to the hash, so 0 stands for a tree of one node.
    EXPECT_EQ(0u, Walk(leaf, true).hash);
}

namespace
{
// The inputs the growing visitor connects to one node while it visits it.
struct VisitGrowth
{
    Playable* node;
    std::vector<Playable*> inputs;
};

// Acts as the normal prepare visitor and, at one chosen node, also connects new inputs. The growth
// arrives through the visitor's first free argument.
void GrowingVisitor(const FrameData& frameData, Playable* node, Playable* parent, void* a, intptr_t b,
                    void* c)
{
    // Comes first so that the node is in the log before its new inputs are.
    PreparePlayableVisitor(frameData, node, parent, a, b, c);
    VisitGrowth& growth = *static_cast<VisitGrowth*>(a);
    if (node != growth.node)
        return;
    for (Playable* input : growth.inputs)
        ConnectPlayables(input, node, -1, -1);
    // The inputs are connected now; emptying the list keeps another visit of the node from
    // connecting them again.
    growth.inputs.clear();
}
} // namespace

TEST_F(PlayableTest, InputsConnectedToANodeWithoutInputsWhileItIsVisitedAreWalked)
{
    // Either root itself starts without inputs and grows, or a leaf does that has a sibling after
    // it. The second case shows that the new inputs are walked below the leaf before the walk
    // moves on to the sibling.
    struct Case
    {
        bool growRoot;
        std::vector<std::string> visited;
    };
    const Case cases[] = {
        {true, {"prepare:root", "prepare:new0", "prepare:new1"}},
        {false, {"prepare:root", "prepare:leaf", "prepare:new0", "prepare:new1", "prepare:sibling"}},
    };
    for (const Case& test : cases)
    {
        Playable* root = Node("root");
        Playable* leaf = root;
        if (!test.growRoot)
        {
            leaf = Node("leaf");
            ASSERT_TRUE(ConnectPlayables(leaf, root, -1, -1));
            ASSERT_TRUE(ConnectPlayables(Node("sibling"), root, -1, -1));
        }
        VisitGrowth growth = {leaf, {Node("new0"), Node("new1")}};
        DirectorTestLog().clear();
        FrameData frameData;
        PlayableTraverseState<> state = {&GrowingVisitor, true, 0, true};
        TraversePlayables(state, frameData, root, nullptr, &growth, 0, nullptr, 1.0f);
        EXPECT_EQ(test.visited, DirectorTestLog()) << test.growRoot;
        // Walks the finished tree once more without growth. Equal hashes mean that the first walk
        // saw the tree as it stood after the change.
        EXPECT_EQ(Walk(root, true).hash, state.hash) << "the grown inputs are hashed, " << test.growRoot;
    }
}

TEST_F(PlayableTest, EveryInputIsWalkedWhetherItsRecordHoldsItOrTheLastClassDoubled)
{
    // Inputs in the record's own storage (3, 40) and past the last class,
    // whose doubled storage is the array's own (70).
    for (int count : {3, 40, 70})
    {
        // The counts cover three layouts: 3 fits the room for 4 in class 0, 40 fits the 64 of
        // class 4, and 70 needs that class doubled to 128.
        Playable* root = Node("root");
        std::vector<std::string> names;
        for (int i = 0; i < count; ++i)
            names.push_back("in" + std::to_string(i));
        std::vector<std::string> expected = {"prepare:root"};
        for (const std::string& name : names)
        {
            ASSERT_TRUE(ConnectPlayables(Node(name.c_str()), root, -1, -1));
            expected.push_back("prepare:" + name);
        }
        EXPECT_EQ(expected, Walk(root, true).visited) << count;
    }
}

TEST_F(PlayableTest, PlayStateAndTimeReachConnectedInputs)
{
    Playable* root = Node("root");
    Playable* child = Node("child");
    ASSERT_TRUE(root->SetInput(child, -1));
    // An empty slot after the child checks that passing on the state and the time skips null
    // inputs.
    ASSERT_TRUE(root->SetInput(nullptr, -1));
    root->SetPlayState(kPlayStatePaused);
    EXPECT_EQ(kPlayStatePaused, child->GetPlayState());
    root->SetTime(2.0);
    // The time handed to SetTime is not kept by this node: GetTime still gives 0.
    EXPECT_EQ(0.0, root->GetTime());
    // A native node without a script has no managed object. The player mark and null are no nodes
    // to read from, so they must give null as well.
    EXPECT_EQ(nullptr, Playable::GetManagedObject(root));
    EXPECT_EQ(nullptr, Playable::GetManagedObject(kPlayerMark));
    EXPECT_EQ(nullptr, Playable::GetManagedObject(nullptr));
}

TEST(PlayableUniqueIdTest, EightThreadsDrawDistinctIdsOneToTheirTotal)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The ids come from a counter shared by the process. Nodes made by other tests would already
    // have drawn some, and the range check from 1 to the total would fail.
    EXPECT_IN_A_FRESH_PROCESS(
        []
        {
            constexpr int kThreads = 8;
            constexpr int kDraws = 10000;
            // Sized before the threads start, so the outer vector never moves while they run, and
            // each thread writes only its own list without a lock.
            std::vector<std::vector<int32_t>> drawn(kThreads);
            std::vector<std::thread> threads;
            for (int t = 0; t < kThreads; ++t)
            {
                // The index is captured by value because the loop variable changes while the
                // threads are starting.
                threads.emplace_back(
                    [&drawn, t]
                    {
                        drawn[t].reserve(kDraws);
                        for (int i = 0; i < kDraws; ++i)
                            drawn[t].push_back(GeneratePlayableUniqueId());
                    });
            }
            for (std::thread& thread : threads)
                thread.join();
            // Ids start at 1, so 80000 ids need 80001 places; place 0 stays unused.
            std::vector<bool> seen(kThreads * kDraws + 1, false);
            int distinct = 0;
            for (const std::vector<int32_t>& ids : drawn)
            {
                for (int32_t id : ids)
                {
                    // The range is asserted before the id is used as an index, so a bad id ends
                    // the test instead of reading past seen.
                    ASSERT_GE(id, 1);
                    ASSERT_LE(id, kThreads * kDraws);
                    distinct += seen[id] ? 0 : 1;
                    seen[id] = true;
                }
            }
            // 80000 draws, all between 1 and 80000 and all different, mean that no id was skipped
            // either.
            EXPECT_EQ(kThreads * kDraws, distinct);
        });
}
