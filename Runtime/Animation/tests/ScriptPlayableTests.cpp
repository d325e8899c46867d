/*
 * Tests managed playables, script objects that each have a native node behind m_Ptr, from their
 * creation to the shutdown of the scripting runtime. Playing a node walks it once, and later
 * ExecuteStage calls prepare and process it; these calls reach the script overrides, which note
 * what they got in s_Calls. The director manager keeps the list of script playables and a cache of
 * the methods found for their classes. Releasing an object clears m_Ptr at once, while the
 * manager's list catches up at the next stage, so many tests run a stage before they look at it.
 * The counters and the manager are shared state, which the fixture or the test itself has to
 * reset.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "Platform/Zembla/ManagedThrow.h"
#include "Platform/Zembla/MetadataManifest.h"
#include "Platform/Zembla/corlib/Exception.h"
#include "Runtime/Animation/Director/DirectorGraph.h"
#include "Runtime/Animation/Director/DirectorManager.h"
#include "Runtime/Animation/Director/Playable.h"
#include "Runtime/Animation/tests/DirectorTestSupport.h"
#include "Runtime/Animation/tests/ScriptTestSupport.h"
#include "Runtime/Foundation/Callbacks/GlobalCallbacks.h"
#include "Runtime/Foundation/Jobs/JobSystem.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Mono/Scripting/CommonScriptingClasses.h"
#include "Runtime/Mono/Scripting/MonoManager.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Player/Scene/LoadSceneOperation.h"
#include "Runtime/Mono/Scripting/ScriptingInvocation.h"
#include "Runtime/Mono/Scripting/ScriptingRuntime.h"
#include "Testing/FreshProcess.h"
#include "Testing/LogCapture.h"
#include "managed/OrvexEngine/Director/Playable.h"

namespace director_scripts
{
using OrvexEngine::Experimental::Director::FrameData;
using OrvexEngine::Experimental::Director::PlayState;
using ManagedPlayable = OrvexEngine::Experimental::Director::Playable;

// What the script methods received.
struct ScriptCalls
{
    int prepare = 0;
    int process = 0;
    FrameData lastFrame = {};
    // Kept as a plain number, so noting the address does not keep the player data alive.
    uintptr_t lastPlayerData = 0;
    // No test passes -1 as a time, so this value means that OnSetTime was not called.
    float lastTime = -1.0f;
    // The paused state is 0, so 0 could not stand for no call; -1 can.
    int32_t lastState = -1;
};
// Shared by all script instances, so a count is the sum over them and does not say which one was
// called.
ScriptCalls s_Calls;

// Overrides all four callbacks, so each slot of its method record can be filled.
class CountingPlayable : public ManagedPlayable
{
    ZEMBLA_CLASS(CountingPlayable, ManagedPlayable)
public:
    void PrepareFrame(FrameData frame) override
    {
        ++s_Calls.prepare;
        s_Calls.lastFrame = frame;
    }
    void ProcessFrame(FrameData frame, zembla::Ref<zembla::Object> playerData) override
    {
        ++s_Calls.process;
        s_Calls.lastFrame = frame;
        s_Calls.lastPlayerData = reinterpret_cast<uintptr_t>(playerData.Get());
    }
    void OnSetTime(float time) override { s_Calls.lastTime = time; }
    void OnSetPlayState(PlayState state) override { s_Calls.lastState = state; }
};

// Adds no callback of its own. What is found for it must come from CountingPlayable, which lets a
// test check that the two share one record.
class DerivedCountingPlayable : public CountingPlayable
{
    ZEMBLA_CLASS(DerivedCountingPlayable, CountingPlayable)
};

// Has no callbacks and serves where only the node and its links matter.
class PlainPlayable : public ManagedPlayable
{
    ZEMBLA_CLASS(PlainPlayable, ManagedPlayable)
};

// Overrides a single callback, to show that the others stay empty in the method record.
class ProcessOnlyPlayable : public ManagedPlayable
{
    ZEMBLA_CLASS(ProcessOnlyPlayable, ManagedPlayable)
public:
    void ProcessFrame(FrameData frame, zembla::Ref<zembla::Object>) override
    {
        ++s_Calls.process;
        s_Calls.lastFrame = frame;
    }
};

// The overrides are registered by name here, since the method cache looks callbacks up in the
// runtime's class and not in the C++ one.
void ZemblaDescribe(zembla::ClassBuilder<CountingPlayable>& c)
{
    c.Name("AppScripts", "CountingPlayable").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
    c.Method<&CountingPlayable::PrepareFrame>("PrepareFrame", zembla::kMethodAttrPublic);
    c.Method<&CountingPlayable::ProcessFrame>("ProcessFrame", zembla::kMethodAttrPublic);
    c.Method<&CountingPlayable::OnSetTime>("OnSetTime", zembla::kMethodAttrPublic);
    c.Method<&CountingPlayable::OnSetPlayState>("OnSetPlayState", zembla::kMethodAttrPublic);
}
// Names no methods, so a lookup has to go on to the base class to find some.
void ZemblaDescribe(zembla::ClassBuilder<DerivedCountingPlayable>& c)
{
    c.Name("AppScripts", "DerivedCountingPlayable").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
}
void ZemblaDescribe(zembla::ClassBuilder<PlainPlayable>& c)
{
    c.Name("AppScripts", "PlainPlayable").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
}
ZEMBLA_REGISTER(CountingPlayable);
ZEMBLA_REGISTER(DerivedCountingPlayable);
void ZemblaDescribe(zembla::ClassBuilder<ProcessOnlyPlayable>& c)
{
    c.Name("AppScripts", "ProcessOnlyPlayable").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
    c.Method<&ProcessOnlyPlayable::ProcessFrame>("ProcessFrame",
                                                 zembla::kMethodAttrPublic | zembla::kMethodAttrVirtual);
}
ZEMBLA_REGISTER(PlainPlayable);
ZEMBLA_REGISTER(ProcessOnlyPlayable);

// How many playables the growing playable's PrepareFrame connects to its
// parent, and how many it has connected.
struct Growth
{
    int count = 0;
    int connected = 0;
};
Growth s_Growth;

// Connects new inputs to its own parent while the walk is going over that parent's inputs.
class GrowingPlayable : public ManagedPlayable
{
    ZEMBLA_CLASS(GrowingPlayable, ManagedPlayable)
public:
    void PrepareFrame(FrameData) override
    {
        // Output 0 leads to the parent, so the node must be connected before it is prepared.
        zembla::Ref<ManagedPlayable> parent = GetOutput(0);
        // The progress is kept in s_Growth and not in the object, so a later PrepareFrame finds
        // the count reached and connects nothing more.
        for (; s_Growth.connected < s_Growth.count; ++s_Growth.connected)
            ManagedPlayable::Connect(zembla::New<CountingPlayable>(), parent);
    }
};

void ZemblaDescribe(zembla::ClassBuilder<GrowingPlayable>& c)
{
    c.Name("AppScripts", "GrowingPlayable").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
    c.Method<&GrowingPlayable::PrepareFrame>("PrepareFrame", zembla::kMethodAttrPublic);
}
ZEMBLA_REGISTER(GrowingPlayable);

::Playable* NodeOf(ManagedPlayable* playable)
{
    // The leading colons select the native class. After a release m_Ptr is null, and so is the
    // result.
    return static_cast<::Playable*>(playable->m_Ptr);
}

class ScriptPlayableTest : public DirectorTest
{
protected:
    void SetUp() override
    {
        // Scripting has to run before a test can create managed objects. s_Growth is not reset
        // here; the test that uses it sets it.
        StartScriptingOnce();
        DirectorTest::SetUp();
        s_Calls = ScriptCalls{};
    }
};
} // namespace director_scripts

using namespace director_scripts;

TEST_F(ScriptPlayableTest, ManagedClassIsTheBridgesRequiredPlayable)
{
    ScriptingClassPtr klass = GetCommonScriptingClasses().playable;
    ASSERT_NE(nullptr, klass);
    EXPECT_STREQ("OrvexEngine.Experimental.Director", ScriptingClassGetNamespace(klass));
    // Both sides are pointers to the runtime's class under different types, so this compares
    // identity and not just names.
    EXPECT_EQ(zembla::ClassOf<ManagedPlayable>(), reinterpret_cast<zembla::Class*>(klass));
}

TEST_F(ScriptPlayableTest, ScriptMethodsGetTheFrameDataAndThePlayerData)
{
    zembla::Ref<CountingPlayable> script = zembla::New<CountingPlayable>();
    ::Playable* node = NodeOf(script.Get());
    ASSERT_NE(nullptr, node);
    // Real indices start at 1, and -1 means that the class has no script methods.
    EXPECT_GE(node->GetScriptMethodIndex(), 1);
    // A node with script methods refuses jobs, so its scripts are prepared on the main thread; the
    // prepare list checked below follows from this.
    EXPECT_FALSE(node->CanPrepareInJob());
    // The cast goes to the object base first, because the reinterpret_cast must start from that
    // address.
    EXPECT_EQ(reinterpret_cast<ScriptingObjectPtr>(static_cast<zembla::Object*>(script.Get())),
              ::Playable::GetManagedObject(node));

    zembla::Ref<PlainPlayable> playerData = zembla::New<PlainPlayable>();
    RecordingDirectorPlayer& player = MakePlayer();
    player.Play(node, reinterpret_cast<ScriptingObjectPtr>(static_cast<zembla::Object*>(playerData.Get())));
    EXPECT_EQ(1, s_Calls.prepare) << "the bind walk prepares";
    EXPECT_FALSE(player.GetGraph()->GetFrameData().prepareInJobs);
    EXPECT_EQ(1u, GetDirectorManager().GetMainThreadPrepareList(2).size());

    // Two advances before one stage: the clock goes from 0 to 0.25 and then to 0.75, so the frame
    // has update 2, time 0.75 and last time 0.25. The stage prepares and processes once, not once
    // for each advance.
    player.GetGraph()->AdvanceTime(0.25f);
    player.GetGraph()->AdvanceTime(0.5f);
    GetDirectorManager().ExecuteStage(2);
    EXPECT_EQ(2, s_Calls.prepare);
    EXPECT_EQ(1, s_Calls.process);
    EXPECT_EQ(2, s_Calls.lastFrame.m_UpdateId);
    EXPECT_EQ(0.75, s_Calls.lastFrame.m_Time);
    EXPECT_EQ(0.25, s_Calls.lastFrame.m_LastTime);
    EXPECT_EQ(1.0f, s_Calls.lastFrame.m_TimeScale);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(playerData.Get()), s_Calls.lastPlayerData);
    EXPECT_EQ(2u, GetDirectorManager().GetScriptPlayables().size()) << "the player data is a playable too";

    // The managed setter passes through the node and comes back to the script as a float; 2.5 has
    // an exact float value, so equality is fine.
    script->set_time(2.5);
    EXPECT_EQ(2.5f, s_Calls.lastTime);
    script->set_state(OrvexEngine::Experimental::Director::kPlayStatePaused);
    EXPECT_EQ(0, s_Calls.lastState);
    EXPECT_EQ(OrvexEngine::Experimental::Director::kPlayStatePaused, script->get_state());
    // The player stops before the objects are released, so it no longer plays a node that is going
    // away.
    player.Stop();
    script->Dispose();
    playerData->Dispose();
}

TEST_F(ScriptPlayableTest, MethodCacheKeepsMinusOneForNoMethodsAndSharesABasesRecord)
{
    zembla::Ref<PlainPlayable> plain = zembla::New<PlainPlayable>();
    // A class without callbacks gets -1 and takes no place in the cache, so its node may still be
    // prepared in a job.
    EXPECT_EQ(-1, NodeOf(plain.Get())->GetScriptMethodIndex());
    EXPECT_TRUE(NodeOf(plain.Get())->CanPrepareInJob());
    EXPECT_EQ(0u, GetDirectorManager().GetScriptMethodCacheSize());

    zembla::Ref<CountingPlayable> base = zembla::New<CountingPlayable>();
    zembla::Ref<DerivedCountingPlayable> derived = zembla::New<DerivedCountingPlayable>();
    // The derived class has no methods of its own and ends up with its base's index, so the cache
    // still holds one record. The search goes up through script classes but does not take
    // callbacks from the engine's own Playable.
    EXPECT_EQ(NodeOf(base.Get())->GetScriptMethodIndex(), NodeOf(derived.Get())->GetScriptMethodIndex());
    EXPECT_EQ(1u, GetDirectorManager().GetScriptMethodCacheSize());
    const DirectorManager::ScriptMethods* methods =
        GetDirectorManager().GetScriptMethods(NodeOf(base.Get())->GetScriptMethodIndex());
    ASSERT_NE(nullptr, methods);
    for (ScriptingMethodPtr method : methods->method)
        EXPECT_NE(nullptr, method);
    plain->Dispose();
    base->Dispose();
    derived->Dispose();
}

TEST_F(ScriptPlayableTest, AnOverrideOfProcessFrameAloneIsCalledWhileTheBaseCallbacksDoNothing)
{
    zembla::Ref<ProcessOnlyPlayable> script = zembla::New<ProcessOnlyPlayable>();
    ::Playable* node = NodeOf(script.Get());
    const DirectorManager::ScriptMethods* methods =
        GetDirectorManager().GetScriptMethods(node->GetScriptMethodIndex());
    ASSERT_NE(nullptr, methods);
    // An empty slot means that the director skips the call. The inherited PrepareFrame does exist,
    // but entering it would cost a call that does nothing.
    EXPECT_EQ(nullptr, methods->method[DirectorManager::kPrepareFrame]) << "the base class is not searched";
    EXPECT_NE(nullptr, methods->method[DirectorManager::kProcessFrame]);
    EXPECT_EQ(nullptr, methods->method[DirectorManager::kOnSetTime]);

    RecordingDirectorPlayer& player = MakePlayer();
    player.Play(node, nullptr);
    // One advance from 0 gives update 1 and time 0.5, the values the single process call must have
    // seen.
    player.GetGraph()->AdvanceTime(0.5f);
    GetDirectorManager().ExecuteStage(2);
    EXPECT_EQ(1, s_Calls.process);
    EXPECT_EQ(1, s_Calls.lastFrame.m_UpdateId);
    EXPECT_EQ(0.5, s_Calls.lastFrame.m_Time);
    // The inherited callbacks are empty: calling them changes nothing of the
    // node, its graph's clock or what the director calls next.
    const ::FrameData clock = player.GetGraph()->GetFrameData();
    script->PrepareFrame(s_Calls.lastFrame);
    script->OnSetTime(1.0f);
    // Calling the callback directly only tells the script about a state; it is set_state that
    // changes the node. The node therefore still plays below.
    script->OnSetPlayState(OrvexEngine::Experimental::Director::kPlayStatePaused);
    EXPECT_EQ(::kPlayStatePlaying, node->GetPlayState());
    EXPECT_EQ(clock.updateId, player.GetGraph()->GetFrameData().updateId);
    EXPECT_EQ(clock.time, player.GetGraph()->GetFrameData().time);
    EXPECT_EQ(1, s_Calls.process);
    script->set_time(3.0);
    EXPECT_EQ(-1.0f, s_Calls.lastTime) << "no OnSetTime of the base class is looked up";
    // The second advance gives update 2, and the process count goes up with it, which shows the
    // direct calls above did not disturb the node.
    player.GetGraph()->AdvanceTime(0.25f);
    GetDirectorManager().ExecuteStage(2);
    EXPECT_EQ(2, s_Calls.process) << "the node still plays";
    EXPECT_EQ(2, s_Calls.lastFrame.m_UpdateId);
    player.Stop();
    script->Dispose();
}

TEST_F(ScriptPlayableTest, ReleasedObjectThrowsGetRefAndReleaseQueuesTheNode)
{
    zembla::Ref<PlainPlayable> script = zembla::New<PlainPlayable>();
    // A stage is needed before the new node shows up in the list; without it the count of 1 could
    // not be expected.
    GetDirectorManager().ExecuteStage(2);
    EXPECT_EQ(1u, GetDirectorManager().GetScriptPlayables().size());
    script->Dispose();
    EXPECT_EQ(nullptr, script->m_Ptr);
    // A second release finds m_Ptr null and must do nothing. The node leaves the manager's list
    // only in the stage that follows.
    script->Dispose();
    GetDirectorManager().ExecuteStage(2);
    EXPECT_TRUE(GetDirectorManager().GetScriptPlayables().empty());

    // The exception's type and its text, which names the failed step GetRef; the accessors below
    // share it.
    const std::pair<std::string, std::string> expected = {"System.NullReferenceException", "GetRef"};
    EXPECT_EQ(expected, RaisedBy([&] { script->get_inputCount(); }));
    EXPECT_EQ(expected, RaisedBy([&] { script->get_time(); }));
    EXPECT_EQ(expected, RaisedBy([&] { script->GetInput(0); }));
    EXPECT_EQ(expected, RaisedBy([&] { script->GetUniqueIDInternal(); }));
    // Connecting and disconnecting pass a null node on.
    EXPECT_TRUE(ManagedPlayable::ConnectInternal(script, nullptr, -1, -1));
    // Unlike the accessors, this accepts a released object and does not throw.
    ManagedPlayable::DisconnectInternal(script, 0);
}

TEST_F(ScriptPlayableTest, InputsAndOutputsReachTheTwins)
{
    zembla::Ref<PlainPlayable> mixer = zembla::New<PlainPlayable>();
    zembla::Ref<PlainPlayable> clip = zembla::New<PlainPlayable>();
    ASSERT_TRUE(ManagedPlayable::Connect(clip, mixer));
    // A null source appends an empty input, so the mixer has two slots with only the first one
    // filled.
    ASSERT_TRUE(ManagedPlayable::ConnectInternal(nullptr, mixer, -1, -1));
    EXPECT_EQ(2, mixer->get_inputCount());
    EXPECT_EQ(1, clip->get_outputCount());
    EXPECT_EQ(clip.Get(), mixer->GetInput(0).Get());
    // Index 2 is one past the end. The managed getter answers null for it and for -1 and does not
    // throw, so null does not tell an empty slot from a missing one.
    EXPECT_EQ(nullptr, mixer->GetInput(2).Get());
    EXPECT_EQ(nullptr, mixer->GetInput(-1).Get());
    EXPECT_EQ(mixer.Get(), clip->GetOutput(0).Get());
    mixer->SetInputWeightInternal(0, 0.5f);
    EXPECT_EQ(0.5f, mixer->GetInputWeightInternal(0));

    // The array keeps the empty slot as a null entry, so positions in it match the input indices.
    zembla::Ref<zembla::Array<zembla::Ref<ManagedPlayable>>> inputs = mixer->GetInputs();
    ASSERT_EQ(2, inputs->Length());
    EXPECT_EQ(clip.Get(), inputs->Data()[0].Get());
    EXPECT_EQ(nullptr, inputs->Data()[1].Get());

    zembla::Ref<zembla::List<zembla::Ref<ManagedPlayable>>> list =
        zembla::New<zembla::List<zembla::Ref<ManagedPlayable>>>(8);
    // The list already holds an entry before it is filled. A count of 2 and not 3 afterwards shows
    // that old contents are replaced; the outputs then replace them again.
    list->Add(clip);
    mixer->GetInputsInternal(list);
    ASSERT_EQ(2, list->get_Count());
    EXPECT_EQ(clip.Get(), list->get_Item(0).Get());
    clip->GetOutputsInternal(list);
    ASSERT_EQ(1, list->get_Count());
    EXPECT_EQ(mixer.Get(), list->get_Item(0).Get());
    EXPECT_EQ(
        (std::pair<std::string, std::string>{"System.ArgumentException", "The results list cannot be null"}),
        RaisedBy([&] { mixer->GetInputsInternal(nullptr); }));

    // Disconnecting empties the slot, while ClearInputs below removes the slots altogether and the
    // mixer's output with them.
    ManagedPlayable::Disconnect(mixer, 0);
    EXPECT_EQ(nullptr, mixer->GetInput(0).Get());
    mixer->ClearInputs();
    EXPECT_EQ(0, mixer->get_inputCount());
    EXPECT_EQ(0, mixer->get_outputCount());
    mixer->Dispose();
    clip->Dispose();
}

TEST_F(ScriptPlayableTest, ResetUnderARegisteredGraphLeavesNoSlotToAFreedNode)
{
    RecordingDirectorPlayer& player = MakePlayer();
    Playable* root = Node("root");
    zembla::Ref<PlainPlayable> script = zembla::New<PlainPlayable>();
    // A script node becomes the input of a native one, so a node that Reset leaves alone points at
    // a node that Reset destroys.
    ASSERT_TRUE(ConnectPlayables(NodeOf(script.Get()), root, -1, -1));
    player.Play(root, nullptr);
    // Runs a stage first, so the script node is registered and not merely waiting when the manager
    // is reset.
    GetDirectorManager().ExecuteStage(2);

    GetDirectorManager().Reset();
    EXPECT_TRUE(GetDirectorManager().GetScriptPlayables().empty());
    EXPECT_EQ(nullptr, script->m_Ptr);
    EXPECT_EQ(0u, GetDirectorManager().GetScriptMethodCacheSize());
    // The parent's slot was cleared together with the node, so the next walk does not follow a
    // pointer to freed memory.
    EXPECT_EQ(nullptr, root->GetInput(0).playable);
    // Playing and the first stage have logged already; only what the next stage does should be
    // compared.
    DirectorTestLog().clear();
    GetDirectorManager().ExecuteStage(2);
    // The graph survives the reset and still runs, now with root alone.
    EXPECT_EQ((std::vector<std::string>{"prepare:root", "process:root:0"}), DirectorTestLog());
    EXPECT_EQ((std::pair<std::string, std::string>{"System.NullReferenceException", "GetRef"}),
              RaisedBy([&] { script->get_outputCount(); }));
}

TEST_F(ScriptPlayableTest, EveryOrderOfReleaseAndResetDestroysTheNodeOnce)
{
    // Live means that a stage has taken the node into the list; queued means that it is released
    // before any stage has run. In the last order the manager destroys the node before the object
    // is released.
    enum Order
    {
        kReleaseLiveThenReset,
        kReleaseQueuedThenReset,
        kResetThenRelease,
    };
    for (Order order : {kReleaseLiveThenReset, kReleaseQueuedThenReset, kResetThenRelease})
    {
        SCOPED_TRACE(order);
        // A new node takes one record of class 0. The number is read before it is made and must be
        // the same again at the end.
        const int32_t inUse = PlayableConnectionPool::GetInUse(0);
        zembla::Ref<PlainPlayable> script = zembla::New<PlainPlayable>();
        if (order != kReleaseQueuedThenReset)
            GetDirectorManager().ExecuteStage(2);
        if (order != kResetThenRelease)
            script->Dispose();
        GetDirectorManager().Reset();
        // Reset has already cleared m_Ptr, so this release must find nothing left to destroy.
        if (order == kResetThenRelease)
            script->Dispose();
        GetDirectorManager().ExecuteStage(2);
        EXPECT_TRUE(GetDirectorManager().GetScriptPlayables().empty());
        EXPECT_EQ(nullptr, script->m_Ptr);
        // A node destroyed twice would leave the count one too low, and a node never destroyed
        // would leave it one too high.
        EXPECT_EQ(inUse, PlayableConnectionPool::GetInUse(0))
            << "the node's connection record went back once";
    }
}

TEST_F(ScriptPlayableTest, ASingleLoadDropsTheScenesScriptPlayablesAndTheMethodCache)
{
    // The scene's own player, destroyed with the scene.
    GameObject& object = CreateGameObjectWithHideFlags("ScenePlayer", true, 0, "Transform", nullptr);
    // The player is a component of an object in the scene and not one from MakePlayer, so that
    // destroying the scene destroys it too.
    RecordingDirectorPlayer& player = *static_cast<RecordingDirectorPlayer*>(
        AddComponentByName(object, "RecordingDirectorPlayer", nullptr));
    zembla::Ref<CountingPlayable> script = zembla::New<CountingPlayable>();
    player.Play(NodeOf(script.Get()), nullptr);
    GetDirectorManager().ExecuteStage(2);
    ASSERT_EQ(1, s_Calls.process);
    ASSERT_EQ(1u, GetDirectorManager().GetScriptMethodCacheSize());

    LoadSceneOperation::DestroySceneObjects();
    // The script reference still holds the managed object; only its node is gone, and the
    // conversion to bool reports that.
    EXPECT_FALSE(ManagedPlayable::op_Implicit(script)) << "the managed playable equals null";
    EXPECT_TRUE(GetDirectorManager().GetScriptPlayables().empty());
    EXPECT_EQ(0u, GetDirectorManager().GetScriptMethodCacheSize());
    // Starts the counts again, so calls made after the scene was destroyed show up as more than 0.
    s_Calls = ScriptCalls{};
    for (int frame = 0; frame < 2; ++frame)
        GetDirectorManager().ExecuteStage(2);
    EXPECT_EQ(0, s_Calls.prepare);
    EXPECT_EQ(0, s_Calls.process);

    zembla::Ref<CountingPlayable> next = zembla::New<CountingPlayable>();
    // Indices start at 1 again after the cache was dropped, so an index must not be kept across a
    // single load.
    EXPECT_EQ(1, NodeOf(next.Get())->GetScriptMethodIndex());
    EXPECT_EQ(1u, GetDirectorManager().GetScriptMethodCacheSize()) << "the class is looked up again";
    next->Dispose();
}

// Inputs connected to a parent while the walk visits one of its inputs move
// the parent's connections: to a record of a larger class (2 inputs before),
// or to arrays of their own that the next doubling frees (128 before). The
// walk goes on over what the parent holds then, the new inputs included.
TEST_F(ScriptPlayableTest, InputsConnectedToTheParentDuringTheWalkAreWalkedToo)
{
    for (int before : {2, 128})
    {
        s_Calls = ScriptCalls{};
        // Both numbers are set each time round. With connected left at 70, the second round would
        // add no inputs.
        s_Growth = Growth{70, 0};
        zembla::Ref<PlainPlayable> root = zembla::New<PlainPlayable>();
        zembla::Ref<GrowingPlayable> grower = zembla::New<GrowingPlayable>();
        // The growing node is connected first, so the inputs already there come after it and are
        // reached only once the connections have changed.
        ASSERT_TRUE(ManagedPlayable::Connect(grower, root));
        for (int i = 1; i < before; ++i)
            ASSERT_TRUE(ManagedPlayable::Connect(zembla::New<CountingPlayable>(), root));

        RecordingDirectorPlayer& player = MakePlayer();
        player.Play(NodeOf(root.Get()), nullptr);
        // The walk made by Play is enough to grow the tree. With 2 inputs before there are now 72,
        // of which 71 count their calls, since the growing node does not; with 128 there are 198
        // and 197.
        EXPECT_EQ(before + 70, root->get_inputCount()) << before;
        EXPECT_EQ(before - 1 + 70, s_Calls.prepare) << "every counting input is prepared once, " << before;
        player.Stop();

        // Takes the inputs into an array of references first, so releasing them one by one does
        // not change what the loop goes over.
        zembla::Ref<zembla::Array<zembla::Ref<ManagedPlayable>>> inputs = root->GetInputs();
        for (int32_t i = 0; i < inputs->Length(); ++i)
            inputs->Data()[i]->Dispose();
        root->Dispose();
    }
}

TEST(ScriptPlayableQuit, PlayerQuitOrderWithALiveScriptPlayableEndsCleanly)
{
    // The shutdown below ends scripting for the whole process, so it runs in a child process. The
    // threadsafe style starts that child afresh and does not continue a copy of a process that may
    // have threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_IN_A_FRESH_PROCESS(
        []
        {
            StartScriptingOnce();
            // Replaces any manager that already exists, so the quit starts with a new one.
            DestroyDirectorManager();
            CreateDirectorManager();
            zembla::Ref<CountingPlayable> script = zembla::New<CountingPlayable>();
            zembla::Ref<PlainPlayable> queued = zembla::New<PlainPlayable>();
            // Sets up three states for the quit: script has been through a stage, queued is
            // released after it with no further stage, and unstaged is made too late for it.
            GetDirectorManager().ExecuteStage(2);
            zembla::Ref<PlainPlayable> unstaged = zembla::New<PlainPlayable>();
            queued->Dispose();
            // The player's quit: its quit list, the engine's clean-up (its
            // workers end), the scripting runtime's shutdown (every finalizer),
            // then the clean-up table's director.
            const GlobalCallbacks::CallbackList& quit = GetGlobalCallbacks().playerQuit;
            for (size_t i = 0; i < quit.size(); ++i)
                quit[i]();
            // After the quit list no object has a node left, so finalizers that run later find
            // m_Ptr null.
            EXPECT_TRUE(GetDirectorManager().GetScriptPlayables().empty());
            EXPECT_EQ(nullptr, script->m_Ptr);
            EXPECT_EQ(nullptr, unstaged->m_Ptr);
            // These locals would otherwise outlive the runtime's shutdown and let go of their
            // objects only after it.
            script = nullptr;
            queued = nullptr;
            unstaged = nullptr;
            // The quit list may have ended the job queue already, so it is destroyed only if it
            // still exists.
            if (JobQueueExists())
                DestroyJobQueue();
            ShutdownScriptingRuntime();
            // The manager goes last, because finalizers run during the shutdown and may still need
            // it.
            DestroyDirectorManager();
        });
}
