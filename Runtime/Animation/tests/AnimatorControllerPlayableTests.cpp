/*
 * Drives a controller playable frame by frame and checks what its state machines, mixers,
 * parameters and script behaviours do. A controller is built as a description, stored to bytes and
 * read back into a registered object, so the tests start from loaded data. The playable then takes
 * that controller and is stepped with frames whose update ID and time the fixture advances. In the
 * behaviour tests a frame only records messages, and a separate delivery call runs the script
 * callbacks, which write to static logs that the test reads. Playables let go of their controller
 * before the controllers, clips and scripts are destroyed.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "Runtime/Animation/Controller/AnimatorController.h"
#include "Runtime/Animation/Animator/Animator.h"
#include "Runtime/Animation/Controller/AnimatorControllerPlayable.h"
#include "Runtime/Animation/Director/DirectorGraph.h"
#include "Runtime/Animation/Director/DirectorManager.h"
#include "Runtime/Animation/Playables/AnimationMixerPlayables.h"
#include "Runtime/Animation/tests/AnimationGraphTestSupport.h"
#include "Runtime/Animation/tests/ControllerTestSupport.h"
#include "Runtime/Animation/tests/ScriptTestSupport.h"
#include "Runtime/Mono/Behaviours/MonoBehaviour.h"
#include "Runtime/Mono/Scripting/CommonScriptingClasses.h"
#include "Runtime/Mono/Scripting/ScriptingManager.h"
#include "Runtime/Mono/Scripting/ScriptingRuntime.h"
#include "Runtime/Mono/Scripts/MonoScript.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/GameObject.h"
#include "Runtime/Objects/BaseClasses/GameObjectUtility.h"
#include "Testing/LogCapture.h"
#include "Testing/ObjectModel/ObjectTransferBytes.h"
#include "managed/OrvexEngine/StateMachineBehaviour.h"

using namespace animation_testing;

namespace
{
// Parameter IDs handed straight to the setters and getters. An ID outside these three, such as
// 0x1234 below, is a missing parameter.
constexpr uint32_t kSpeed = 0x77;
constexpr uint32_t kJump = 0x78;
constexpr uint32_t kCount = 0x79;

// Two layers on two state machines: layer 0 a walk (name 10) and a run
// (name 20) that a trigger leads to, layer 1 one idle state (name 30).
kinetra_testing::ControllerBuilder TwoLayers(uint32_t secondMotionSet = 0, uint32_t secondMachine = 1)
{
    // With the defaults, layer 1 plays motion set 0 of its own machine. TwoLayers(1, 0) points it
    // at machine 0 with motion set 1 instead, which makes it a layer synchronised with layer 0.
    kinetra_testing::ControllerBuilder builder;
    // The parameter tests read these defaults back: 0.5 for the float, 3 for the integer and false
    // for the trigger, so a change here has to be carried over there.
    builder.parameters = {{kSpeed, kinetra::kFloatType, 0.5f},
                          {kJump, kinetra::kTriggerType, 0},
                          {kCount, kinetra::kIntType, 3}};
    kinetra_testing::LayerSpec second;
    second.machine = secondMachine;
    second.motionSet = secondMotionSet;
    second.weight = 0.5f;
    kinetra_testing::LayerSpec first;
    // Kept different from 1 so that a test can tell that layer 0 plays at full weight whatever
    // weight is stored for it.
    first.weight = 0.25f;
    builder.layers = {first, second};
    kinetra_testing::MachineSpec walking;
    kinetra_testing::StateSpec walk;
    walk.nameID = 10;
    walk.trees = {{kinetra_testing::Leaf(0)}};
    kinetra_testing::TransitionSpec toRun;
    toRun.destination = 1;
    // A duration of 0 lets the transition begin and finish within one frame. Tests that set the
    // trigger rely on the run state being current after the next Frame.
    toRun.duration = 0;
    toRun.conditions = {{kinetra::IfTrue, kJump, 0}};
    walk.transitions = {toRun};
    kinetra_testing::StateSpec run;
    run.nameID = 20;
    run.trees = {{kinetra_testing::Leaf(0)}};
    walking.states = {walk, run};
    // A machine needs one motion set for each set its layers name. When layer 1 uses set 1 of this
    // machine, two sets are required; otherwise set 0 is enough.
    walking.motionSets = secondMotionSet != 0 ? 2 : 1;
    kinetra_testing::MachineSpec idling;
    kinetra_testing::StateSpec idle;
    idle.nameID = 30;
    idle.trees = {{kinetra_testing::Leaf(0)}};
    idling.states = {idle};
    builder.machines = {walking, idling};
    return builder;
}

// Owns one playable, the objects made for it and a running clock. Objects added to m_Objects are
// destroyed in TearDown, so a test adds whatever it creates there instead of freeing it itself.
class AnimatorControllerPlayableTest : public testing::Test
{
protected:
    // The order matters: the playable drops its controller first, then is destroyed, and only then
    // do the controllers, clips and behaviours go. Destroying the objects first would leave the
    // playable holding a controller that no longer exists.
    void TearDown() override
    {
        if (m_Playable != nullptr)
        {
            m_Playable->SetAnimatorController(nullptr);
            m_Playable->DestroyTree(m_Heap);
        }
        for (Object* object : m_Objects)
            DestroyAndFreeObject(object);
    }
    // Loads a controller from stored bytes instead of filling its fields. AwakeAfterLoad comes
    // last because it works on the data just read, and the object is handed to TearDown before any
    // check can fail.
    AnimatorController* Controller(const kinetra_testing::ControllerBuilder& builder)
    {
        auto* controller = static_cast<AnimatorController*>(
            ProduceObject(AnimatorController::kClassID, 0, kMemBaseObject, kCreationModeRegister));
        m_Objects.push_back(controller);
        const std::vector<uint8_t> bytes = StoredController(0, {}, {}, {}, builder);
        // The read has to consume exactly the number of bytes stored. A smaller or larger count
        // means the writer in the test support and the controller's transfer disagree about the
        // layout.
        EXPECT_EQ(ReadObjectTransfer(*controller, bytes), bytes.size());
        controller->AwakeAfterLoad(0);
        return controller;
    }
    // Created on first use, so a test that builds its own playable can do so beforehand, and
    // TearDown skips the destruction when none was made. Later calls return the same object.
    AnimatorControllerPlayable& Playable()
    {
        if (m_Playable == nullptr)
            m_Playable = NewAnimationPlayable<AnimatorControllerPlayable>(m_Heap);
        return *m_Playable;
    }
    // Steps the playable by dt seconds under a new update ID. Two calls of Frame(0.1) give update
    // 1 from 0 to 0.1, then update 2 from 0.1 to 0.2.
    void Frame(double dt)
    {
        FrameData frame;
        // Incremented before use, so the first frame carries ID 1. The ID must change for each
        // step, because a frame with an ID already handled does not advance the states.
        frame.updateId = ++m_Update;
        frame.lastTime = m_Time;
        m_Time += dt;
        frame.time = m_Time;
        Playable().PrepareFrame(frame);
    }

    // Backs the playable and is passed to DestroyTree, so the playable has to be gone before the
    // fixture's members are destroyed. TearDown sees to that.
    kinetra::memory::KinetraAllocator m_Heap{kMemAnimation};
    AnimatorControllerPlayable* m_Playable = nullptr;
    std::vector<Object*> m_Objects;
    // The ID of the last frame sent. A test can reuse it to prepare the same frame a second time.
    int32_t m_Update = 0;
    double m_Time = 0;
};
} // namespace

// The outer mixer has one input per layer, and each of those is a mixer with two inputs of its
// own. The inner inputs are still empty here because no frame has been prepared.
TEST_F(AnimatorControllerPlayableTest, TwoLayersOnTwoMachinesBuildALayerMixerOfTwoMixers)
{
    AnimatorController* controller = Controller(TwoLayers());
    Playable().SetAnimatorController(controller);
    ASSERT_TRUE(Playable().IsValid());
    AnimationLayerMixerPlayable* layers = Playable().GetLayerMixer();
    ASSERT_NE(layers, nullptr);
    ASSERT_EQ(layers->GetInputCount(), 2);
    for (int32_t i = 0; i < 2; ++i)
    {
        AnimationPlayable* mixer = layers->GetAnimationInput(i);
        ASSERT_NE(dynamic_cast<AnimationMixerPlayable*>(mixer), nullptr);
        EXPECT_EQ(mixer->GetInputCount(), 2);
        EXPECT_EQ(mixer->GetAnimationInput(0), nullptr);
        EXPECT_EQ(mixer->GetAnimationInput(1), nullptr);
    }
    // Equal addresses before and after the second call show that setting the same controller again
    // keeps both the memory and the mixer tree, and with them the progress of the states.
    const kinetra::ControllerMemory* memory = Playable().GetMemory().m_ControllerMemory;
    Playable().SetAnimatorController(controller);
    EXPECT_EQ(Playable().GetMemory().m_ControllerMemory, memory) << "the same controller does not rebuild";
    EXPECT_EQ(Playable().GetLayerMixer(), layers);
}

TEST_F(AnimatorControllerPlayableTest, ParametersAnswerWithTheirResultCodes)
{
    // Starts at 7 so that the check for 0 below proves the getter writes its output even when it
    // fails. Callers can therefore read a defined value without a controller.
    float value = 7;
    EXPECT_EQ(Playable().SetTrigger(kJump), kParameterNotValid);
    EXPECT_EQ(Playable().GetFloat(kSpeed, value), kParameterNotValid);
    EXPECT_EQ(value, 0.0f);
    Playable().SetAnimatorController(Controller(TwoLayers()));
    // With a controller set, the codes tell two failures apart: kSpeed exists but is a float,
    // while 0x1234 is not in the table at all.
    EXPECT_EQ(Playable().SetTrigger(kSpeed), kParameterOtherType);
    EXPECT_EQ(Playable().SetTrigger(0x1234), kParameterMissing);
    EXPECT_EQ(Playable().GetFloat(kSpeed, value), kParameterDone);
    EXPECT_EQ(value, 0.5f);
    const float faster = 2.0f;
    EXPECT_EQ(Playable().SetFloat(kSpeed, &faster), kParameterDone);
    EXPECT_EQ(Playable().GetFloat(kSpeed, value), kParameterDone);
    EXPECT_EQ(value, 2.0f);
    int32_t count = 0;
    EXPECT_EQ(Playable().GetInteger(kCount, count), kParameterDone);
    EXPECT_EQ(count, 3);
    // Starts true, so reading false shows that the unset trigger was really fetched.
    bool flag = true;
    EXPECT_EQ(Playable().GetBool(kJump, flag), kParameterDone) << "bool access takes triggers";
    EXPECT_FALSE(flag);
    // A type mismatch also clears the output: count held 3 from the read above and is 0
    // afterwards.
    EXPECT_EQ(Playable().GetInteger(kSpeed, count), kParameterOtherType);
    EXPECT_EQ(count, 0);
}

TEST_F(AnimatorControllerPlayableTest, OneFrameAdvancesTheStatesAndTheTriggerIsConsumedAfterAllLayers)
{
    Playable().SetAnimatorController(Controller(TwoLayers()));
    Frame(0.1);
    // These pointers stay in use across the later frames, which holds because nothing between them
    // packs, restores or rebuilds the controller memory.
    const kinetra::StateMachineMemory* walking = Playable().GetLayerStateMachineMemory(0);
    const kinetra::StateMachineMemory* idling = Playable().GetLayerStateMachineMemory(1);
    ASSERT_NE(walking, nullptr);
    EXPECT_FLOAT_EQ(walking->m_CurrentStatePreviousTime, 0.1f);
    EXPECT_FLOAT_EQ(idling->m_CurrentStatePreviousTime, 0.1f);
    EXPECT_EQ(Playable().GetMemory().m_ControllerMemory->m_FirstEval, 1);

    // A second visit within the same update, as when a node is reached through two outputs. The
    // time of 5 is far off on purpose: had the states advanced, the previous time would no longer
    // be 0.1.
    FrameData same;
    same.updateId = m_Update;
    same.lastTime = 0;
    same.time = 5;
    Playable().PrepareFrame(same);
    EXPECT_FLOAT_EQ(walking->m_CurrentStatePreviousTime, 0.1f) << "reached twice in a frame, advanced once";

    // The first frame left the counter at 1, and this step moves it to 2. It is a call of its own,
    // separate from PrepareFrame.
    Playable().AdvanceFirstEval();
    EXPECT_EQ(Playable().GetMemory().m_ControllerMemory->m_FirstEval, 2);
    EXPECT_EQ(Playable().SetTrigger(kJump), kParameterDone);
    Frame(0.1);
    EXPECT_EQ(walking->m_CurrentStateIndex, 1u) << "a zero-length transition completes at once";
    // Starts true so that the false read below comes from the playable. The transition was taken
    // in the same frame, so the trigger was cleared only after it had been used.
    bool jump = true;
    Playable().GetBool(kJump, jump);
    EXPECT_FALSE(jump) << "cleared after the update";

    // Layer 0 weighs 1 whatever its weight; layer 1 its weight times its motion.
    AnimationLayerMixerPlayable* layers = Playable().GetLayerMixer();
    // Layer 0 was built with 0.25 and still reads 1. Layer 1 was built with 0.5 and reads 0.5, its
    // motion counting fully.
    EXPECT_FLOAT_EQ(Playable::GetInputWeight(layers, 0), 1.0f);
    EXPECT_FLOAT_EQ(Playable::GetInputWeight(layers, 1), 0.5f);
}

// A constant read without its parameter table (as a damaged file can give)
// plays as one without parameters: the frame neither reads nor clears any.
TEST_F(AnimatorControllerPlayableTest, AConstantWithoutItsParameterTablePlaysAsOneWithoutParameters)
{
    AnimatorController* controller = Controller(TwoLayers());
    // The controller hands out its constant as const, so the cast is needed to change it. This has
    // to happen before SetAnimatorController, so that the playable builds its memory from the
    // constant without the table.
    auto* constant = const_cast<kinetra::ControllerConstant*>(controller->GetControllerConstant());
    ASSERT_NE(constant, nullptr);
    constant->m_Values.Set(nullptr);
    Playable().SetAnimatorController(controller);
    Frame(0.1);
    Frame(0.1);
    const kinetra::StateMachineMemory* walking = Playable().GetLayerStateMachineMemory(0);
    ASSERT_NE(walking, nullptr);
    // Two frames of 0.1 add up to 0.2, so the states still advance. The walk stays current because
    // its only way out depends on the trigger, which is gone with the table.
    EXPECT_FLOAT_EQ(walking->m_CurrentStatePreviousTime, 0.2f);
    EXPECT_EQ(walking->m_CurrentStateIndex, 0u);
}

TEST_F(AnimatorControllerPlayableTest, GotoStateChecksItsLayerAndState)
{
    Playable().SetAnimatorController(Controller(TwoLayers()));
    Frame(0.1);
    // State 10 is already current, and minus infinity asks for no particular time, so there is
    // nothing to change. The call succeeds without leaving an active request.
    EXPECT_TRUE(Playable().GotoState(0, 10, -std::numeric_limits<float>::infinity(), 0, 0))
        << "the current state at minus infinity";
    EXPECT_FALSE(Playable().GetLayerStateMachineMemory(0)->m_ActiveGotoState);

    {
        // Layer -1 means searching the layers for the state. 999 is in none of them, so the layer
        // stays -1 and a second message about the index follows the first.
        LogCapture log;
        log.Expect("Animator.GotoState: State could not be found");
        log.Expect("Invalid Layer Index '-1'");
        EXPECT_FALSE(Playable().GotoState(-1, 999, 0, 0, 0));
    }
    // State 30 exists only in layer 1, so the search settles on that layer and the request is
    // stored there.
    EXPECT_TRUE(Playable().GotoState(-1, 30, 0.5f, 0.25f, 0)) << "found in layer 1";
    EXPECT_TRUE(Playable().GetLayerStateMachineMemory(1)->m_ActiveGotoState);
    Frame(0.1);
    // The idle state is the only one in its machine, so the next state has index 0, the same as
    // the current one. The transition flag is what shows that the request was taken up.
    EXPECT_EQ(Playable().GetLayerStateMachineMemory(1)->m_NextStateIndex, 0u);
    EXPECT_TRUE(Playable().IsInTransition(1));

    // Index 0 asks for the current state and index 1 for the next one. Layer 0 was not touched by
    // the request for layer 1, so it has a current state but no next.
    ClipStateInformation info;
    ASSERT_TRUE(Playable().GetAnimatorStateInfo(0, 0, info));
    EXPECT_EQ(info.m_NameID, 10u);
    EXPECT_FALSE(Playable().GetAnimatorStateInfo(0, 1, info)) << "no transition on layer 0";
}

TEST_F(AnimatorControllerPlayableTest, GotoStateRefusesASynchronisedLayer)
{
    // Layer 1 shares machine 0 here, so state 10 does exist for it. The refusal is therefore due
    // to the layer following another one, not to an unknown state.
    Playable().SetAnimatorController(Controller(TwoLayers(1, 0)));
    {
        LogCapture log;
        log.Expect("Calling Animator.GotoState on Synchronize layer");
        EXPECT_FALSE(Playable().GotoState(1, 10, 0, 0, 0));
    }
}

TEST_F(AnimatorControllerPlayableTest, GotoStateOnALayerNamingAMachinePastTheCountWarnsAndRequestsNothing)
{
    // Loading drops a constant whose layer names a machine past the count, so
    // the built one is changed in place: its second layer names machine 5 of 2.
    Playable().SetAnimatorController(Controller(TwoLayers()));
    ASSERT_TRUE(Playable().IsValid());
    auto& layer = const_cast<kinetra::LayerConstant&>(*Playable().GetMemory().m_Constant->m_LayerArray[1]);
    // The real index is kept and put back right after the call, because the checks below and the
    // teardown work with the same constant.
    const uint32_t machine = layer.m_StateMachineIndex;
    layer.m_StateMachineIndex = 5;
    {
        LogCapture log;
        log.Expect("Animator.GotoState: Cannot find statemachine");
        EXPECT_FALSE(Playable().GotoState(1, 30, 0.5f, 0.25f, 0));
    }
    layer.m_StateMachineIndex = machine;
    // A state ID of 0 in a layer's request slot means nothing was asked for. Both layers are
    // checked, so a request written to the wrong slot would be noticed too.
    for (uint32_t index = 0; index < 2; ++index)
        EXPECT_EQ(0u, Playable().GetMemory().m_EvalInput->m_GotoStateRequests[index].m_StateID)
            << "layer " << index;
    EXPECT_FALSE(Playable().GetLayerStateMachineMemory(0)->m_ActiveGotoState);
    EXPECT_FALSE(Playable().GetLayerStateMachineMemory(1)->m_ActiveGotoState);
}

TEST_F(AnimatorControllerPlayableTest, ARestoredMemoryPlaysBackAndStandsStill)
{
    Playable().SetAnimatorController(Controller(TwoLayers()));
    Frame(0.1);
    Frame(0.1);
    // The first call replaces the memory with a packed copy. The second finds it packed already
    // and keeps its address, so a pointer taken in between stays usable.
    ASSERT_TRUE(Playable().PackMemory(m_Heap));
    const kinetra::ControllerMemory* packed = Playable().GetMemory().m_ControllerMemory;
    ASSERT_TRUE(Playable().PackMemory(m_Heap));
    EXPECT_EQ(Playable().GetMemory().m_ControllerMemory, packed) << "repacked in place";
    EXPECT_NEAR(Playable().GetLayerStateMachineMemory(0)->m_CurrentStatePreviousTime, 0.2f, 1e-6f);

    // The recording gets an allocator of its own, so its life is independent of the playable's
    // heap.
    kinetra::memory::KinetraAllocator recorder(kMemAnimation);
    size_t size = 0;
    kinetra::ControllerMemory* recorded = kinetra::PackControllerMemory(*packed, recorder, size);
    ASSERT_NE(recorded, nullptr);
    // Moves the live memory on to 0.3 after the recording was taken at 0.2. Without this frame a
    // restore that did nothing would pass the time check below.
    Frame(0.1);
    ASSERT_TRUE(Playable().RestoreMemory(*recorded, m_Heap));
    // Freed straight after the restore and before the next frame. From here on the playable has to
    // run on its own copy, not on the recorded block.
    recorder.Deallocate(recorded);
    // The playback flag is what freezes the memory: the frame below passes 0.1 more and the time
    // stays at 0.2.
    EXPECT_TRUE(Playable().GetMemory().m_ControllerMemory->m_InPlayback);
    AnimationPlayable* mixer = Playable().GetLayerMixer()->GetAnimationInput(0);
    EXPECT_EQ(mixer->GetAnimationInput(0), nullptr) << "the state playables went";
    EXPECT_EQ(mixer->GetAnimationInput(1), nullptr);
    Frame(0.1);
    EXPECT_NEAR(Playable().GetLayerStateMachineMemory(0)->m_CurrentStatePreviousTime, 0.2f, 1e-6f)
        << "a playing-back memory stands still";
}

TEST_F(AnimatorControllerPlayableTest, PackingKeepsAFinishedTransitionsMixerSwap)
{
    Playable().SetAnimatorController(Controller(TwoLayers()));
    Frame(0.1);
    // The transition has no length, so after the next frame the run state is already current while
    // its playable still sits at input 1 of the mixer. The pending flag carries the swap over to
    // the following frame.
    Playable().SetTrigger(kJump);
    Frame(0.1);
    ASSERT_TRUE(Playable().GetLayerStateMachineMemory(0)->m_PendingInputSwap);
    ASSERT_TRUE(Playable().PackMemory(m_Heap));
    EXPECT_TRUE(Playable().GetLayerStateMachineMemory(0)->m_PendingInputSwap);
    ASSERT_TRUE(Playable().PackMemory(m_Heap));
    EXPECT_TRUE(Playable().GetLayerStateMachineMemory(0)->m_PendingInputSwap) << "and when repacked";
    AnimationPlayable* mixer = Playable().GetLayerMixer()->GetAnimationInput(0);
    // Taken after both packs and before the swap, so the final check compares the very same
    // playable at its new place.
    AnimationPlayable* destination = mixer->GetAnimationInput(1);
    ASSERT_NE(destination, nullptr);
    // This frame carries out the pending swap. If packing lost the flag, the run state would stay
    // at input 1, although the state machine already treats it as current.
    Frame(0.1);
    EXPECT_EQ(mixer->GetAnimationInput(0), destination) << "the run state moved to the first input";
}

TEST_F(AnimatorControllerPlayableTest, PreparingTheEvaluationGivesEachLayerItsBodyMask)
{
    Playable().SetAnimatorController(Controller(TwoLayers()));
    Frame(0.1);
    AnimationPlayableConstant constant;
    Playable().PrepareEvaluation(constant, nullptr);
    AnimationLayerMixerPlayable* layers = Playable().GetLayerMixer();
    const kinetra::ControllerConstant* controller = Playable().GetMemory().m_Constant;
    for (int32_t i = 0; i < 2; ++i)
    {
        ASSERT_NE(layers->GetLayer(i), nullptr);
        // Compares addresses, not contents: the mixer layer points into the controller constant,
        // so the constant must outlive its use by the mixer.
        EXPECT_EQ(layers->GetLayer(i)->m_HumanPoseMask,
                  &controller->m_LayerArray[static_cast<uint32_t>(i)]->m_BodyMask);
    }
    // Preparing the evaluation also settles the topology, for the playable itself and for its
    // layer mixer.
    EXPECT_FALSE(Playable().IsTopologyDirty());
    EXPECT_FALSE(layers->IsTopologyDirty());
}

TEST_F(AnimatorControllerPlayableTest, TheControllersClipsAreCollectedUnresolvedOnesAsNull)
{
    dynamic_array<AnimationClip*> clips(kMemTempAlloc);
    Playable().CollectAnimationClips(clips);
    EXPECT_TRUE(clips.empty()) << "no controller";
    AnimatorController* controller = Controller(TwoLayers());
    AnimationClip* clip = animation_testing::FloatClip({1}, {0.5f});
    m_Objects.push_back(clip);
    // The lists are filled on the controller before it is set. The empty reference stands for a
    // clip that cannot be resolved.
    controller->m_AnimationClips.push_back(PPtr<AnimationClip>(clip));
    controller->m_AnimationClips.push_back(PPtr<AnimationClip>());
    Playable().SetAnimatorController(controller);
    Playable().CollectAnimationClips(clips);
    ASSERT_EQ(clips.size(), 2u);
    EXPECT_EQ(clips[0], clip);
    // An unresolved clip keeps its slot as null instead of being dropped, so a position in the
    // collected list matches the same position in the controller's list.
    EXPECT_EQ(clips[1], nullptr);
}

// ---- state machine behaviours ----------------------------------------------

namespace controller_behaviour_scripts
{
using zembla::Ref;

// The callbacks run on clones made by the playable, which the test does not hold, so the results
// go through function-level statics. They outlive a single test, and the fixture's SetUp empties
// them.
std::vector<std::string>& CallLog()
{
    static std::vector<std::string> log;
    return log;
}
// Returns a reference to the pointer, so a test can assign the playable that
// ReleasingStateBehaviour will act on.
AnimatorControllerPlayable*& ReleasedPlayable()
{
    static AnimatorControllerPlayable* playable = nullptr;
    return playable;
}

// The instance ID of the animator each state entry was sent for (0: none).
std::vector<int32_t>& AnimatorLog()
{
    static std::vector<int32_t> log;
    return log;
}

// The state information of each state message, in the call log's order.
std::vector<OrvexEngine::AnimatorStateInfo>& StateInfoLog()
{
    static std::vector<OrvexEngine::AnimatorStateInfo> log;
    return log;
}

// Implements state enter, state exit and machine enter, but neither update nor move. Tests use
// that gap to see a delivery return false when no callback is there to run.
class RecordingStateBehaviour : public OrvexEngine::StateMachineBehaviour
{
    ZEMBLA_CLASS(RecordingStateBehaviour, OrvexEngine::StateMachineBehaviour)
public:
    void OnStateEnter(Ref<OrvexEngine::Animator> animator, OrvexEngine::AnimatorStateInfo info,
                      int32_t layer) override
    {
        CallLog().push_back("enter:" + std::to_string(layer));
        StateInfoLog().push_back(info);
        // Only state entries write to this log, so its positions do not line up with those of the
        // call log once an exit has been recorded.
        AnimatorLog().push_back(animator.IsNull() ? 0 : animator->GetInstanceID());
    }
    void OnStateExit(Ref<OrvexEngine::Animator>, OrvexEngine::AnimatorStateInfo info, int32_t layer) override
    {
        CallLog().push_back("exit:" + std::to_string(layer));
        StateInfoLog().push_back(info);
    }
    void OnStateMachineEnter(Ref<OrvexEngine::Animator>, int32_t path, Controller controller) override
    {
        // Adds ":twin" only when a controller object is passed. A playable without a managed twin
        // gives plain "machine-enter:12" for path 12.
        CallLog().push_back("machine-enter:" + std::to_string(path) + (controller.IsNull() ? "" : ":twin"));
    }
};

// Takes the controller away from the playable while that playable is still delivering messages.
// ReleasedPlayable() must be set before the delivery, because the callback uses it without a
// check.
class ReleasingStateBehaviour : public OrvexEngine::StateMachineBehaviour
{
    ZEMBLA_CLASS(ReleasingStateBehaviour, OrvexEngine::StateMachineBehaviour)
public:
    void OnStateEnter(Ref<OrvexEngine::Animator>, OrvexEngine::AnimatorStateInfo, int32_t) override
    {
        // Logged before the release, so the call is on record whatever the release does to the
        // remaining delivery.
        CallLog().push_back("release");
        ReleasedPlayable()->SetAnimatorController(nullptr);
    }
};

class ThrowingStateBehaviour : public OrvexEngine::StateMachineBehaviour
{
    ZEMBLA_CLASS(ThrowingStateBehaviour, OrvexEngine::StateMachineBehaviour)
public:
    void OnStateEnter(Ref<OrvexEngine::Animator>, OrvexEngine::AnimatorStateInfo, int32_t) override
    {
        // Logged before raising, since the exception ends the callback at the next line.
        CallLog().push_back("throw");
        zembla::RaiseInvalidOperationException("thrown on enter");
    }
};

// Has no callbacks. What sets it apart is the attribute added in its description below, which
// makes the playable use the original instead of a clone.
class SharedStateBehaviour : public OrvexEngine::StateMachineBehaviour
{
    ZEMBLA_CLASS(SharedStateBehaviour, OrvexEngine::StateMachineBehaviour)
};

// The twin each long-form state entry received (null: none).
std::vector<zembla::Object*>& TwinLog()
{
    static std::vector<zembla::Object*> log;
    return log;
}

// Takes the long form of "OnStateEnter": the controller playable's twin last.
class TwinStateBehaviour : public OrvexEngine::StateMachineBehaviour
{
    ZEMBLA_CLASS(TwinStateBehaviour, OrvexEngine::StateMachineBehaviour)
public:
    void OnStateEnter(Ref<OrvexEngine::Animator>, OrvexEngine::AnimatorStateInfo info, int32_t layer,
                      Controller controller) override
    {
        CallLog().push_back("enter:" + std::to_string(layer));
        StateInfoLog().push_back(info);
        // Stored as a plain pointer and only compared by address with the expected twin; the
        // object is not read through it.
        TwinLog().push_back(controller.Get());
    }
};

// Makes the callbacks known to the scripting runtime under their names. A callback that overrides
// the base but is not described here would be missing from the class's method table, so a new one
// needs its line as well.
void ZemblaDescribe(zembla::ClassBuilder<RecordingStateBehaviour>& c)
{
    constexpr uint32_t kCallback = zembla::kMethodAttrPublic | zembla::kMethodAttrVirtual;
    using R = RecordingStateBehaviour;
    c.Name("AppScripts", "RecordingStateBehaviour").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
    c.Method<&R::OnStateEnter>("OnStateEnter", kCallback);
    c.Method<&R::OnStateExit>("OnStateExit", kCallback);
    c.Method<&R::OnStateMachineEnter>("OnStateMachineEnter", kCallback);
}
void ZemblaDescribe(zembla::ClassBuilder<ReleasingStateBehaviour>& c)
{
    c.Name("AppScripts", "ReleasingStateBehaviour").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
    c.Method<&ReleasingStateBehaviour::OnStateEnter>("OnStateEnter",
                                                     zembla::kMethodAttrPublic | zembla::kMethodAttrVirtual);
}
void ZemblaDescribe(zembla::ClassBuilder<ThrowingStateBehaviour>& c)
{
    c.Name("AppScripts", "ThrowingStateBehaviour").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
    c.Method<&ThrowingStateBehaviour::OnStateEnter>("OnStateEnter",
                                                    zembla::kMethodAttrPublic | zembla::kMethodAttrVirtual);
}
void ZemblaDescribe(zembla::ClassBuilder<TwinStateBehaviour>& c)
{
    c.Name("AppScripts", "TwinStateBehaviour").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
    // Registers the four-parameter form under the same name as the short one, so the number of
    // parameters decides whether the playable passes its twin.
    c.Method<&TwinStateBehaviour::OnStateEnter>("OnStateEnter",
                                                zembla::kMethodAttrPublic | zembla::kMethodAttrVirtual);
}
void ZemblaDescribe(zembla::ClassBuilder<SharedStateBehaviour>& c)
{
    c.Name("AppScripts", "SharedStateBehaviour").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
    // CreateStateMachineBehaviours reacts to this attribute: the instance ID it lists is that of
    // the original, and destroying the behaviours leaves the object alive.
    c.Attribute<OrvexEngine::SharedBetweenAnimatorsAttribute>();
}
ZEMBLA_REGISTER(RecordingStateBehaviour);
ZEMBLA_REGISTER(ReleasingStateBehaviour);
ZEMBLA_REGISTER(ThrowingStateBehaviour);
ZEMBLA_REGISTER(SharedStateBehaviour);
ZEMBLA_REGISTER(TwinStateBehaviour);
} // namespace controller_behaviour_scripts

namespace
{
using namespace controller_behaviour_scripts;

// The walk state of TwoLayers has full path 12, the run state 22.
constexpr uint32_t kWalkPath = 12;
// A path here is the name ID plus 2: 10 gives 12 and 20 gives 22. A test that renames the run
// state has to compute its path in the same way.
constexpr uint32_t kRunPath = 22;

// Adds script behaviours to the playable fixture. Controllers and behaviours go into m_Objects and
// are destroyed by the base, while script assets are kept apart because they have to go later.
class StateMachineBehaviourTest : public AnimatorControllerPlayableTest
{
protected:
    // Scripting is started once and shared by the tests, and so are the logs, so each test begins
    // by clearing what an earlier one recorded.
    void SetUp() override
    {
        StartScriptingOnce();
        CallLog().clear();
        StateInfoLog().clear();
        AnimatorLog().clear();
        TwinLog().clear();
    }
    // The base destroys the playable and the behaviours first, and the scripts follow, since a
    // behaviour refers to its script for as long as it lives. The released pointer is reset so it
    // does not outlast the playable.
    void TearDown() override
    {
        ReleasedPlayable() = nullptr;
        AnimatorControllerPlayableTest::TearDown();
        for (Object* script : m_Scripts)
            DestroyAndFreeObject(script);
    }
    // A behaviour with a script asset, as a controller's file holds it.
    MonoBehaviour* Behaviour(zembla::Class* klass)
    {
        // A script asset is created only for a class that has none yet, so two behaviours of one
        // class share a single script and it is destroyed once.
        if (GetScriptingManager().FindScriptForClass(klass) == nullptr)
            m_Scripts.push_back(CreateMonoScriptForClass(klass));
        auto* behaviour = static_cast<MonoBehaviour*>(
            ProduceObject(MonoBehaviour::kClassID, 0, kMemBaseObject, kCreationModeRegister));
        behaviour->SetScriptFromClass(klass, nullptr);
        // Runs after the script is set, so the behaviour wakes up with its class already known.
        ResetAndAwakeObject(*behaviour, true);
        m_Objects.push_back(behaviour);
        return behaviour;
    }
    // Behaviours by list index; ranges over the index list.
    AnimatorController* WithBehaviours(const std::vector<MonoBehaviour*>& listed,
                                       const std::vector<Range>& ranges, const std::vector<uint32_t>& indices,
                                       const kinetra_testing::ControllerBuilder& builder = TwoLayers())
    {
        auto* controller = static_cast<AnimatorController*>(
            ProduceObject(AnimatorController::kClassID, 0, kMemBaseObject, kCreationModeRegister));
        m_Objects.push_back(controller);
        // A range starts with a state path and ends with a count over the index list. With indices
        // {0, 1}, {kRunPath, 0, 0, 2} reaches both behaviours, while {kWalkPath, 0, 0, 1} reaches
        // only the first.
        const std::vector<uint8_t> bytes = StoredController(0, {}, ranges, indices, builder);
        EXPECT_EQ(ReadObjectTransfer(*controller, bytes), bytes.size());
        // Added after the read, which fills the controller from bytes, and before AwakeAfterLoad,
        // so the controller wakes with its full list. A null behaviour becomes a reference that
        // does not resolve.
        for (MonoBehaviour* behaviour : listed)
            controller->m_StateMachineBehaviours.push_back(PPtr<MonoBehaviour>(behaviour));
        controller->AwakeAfterLoad(0);
        return controller;
    }
    std::vector<Object*> m_Scripts;
};
} // namespace

TEST_F(StateMachineBehaviourTest, ClonesPerAnimatorAndSharedBehavioursKept)
{
    MonoBehaviour* recording = Behaviour(zembla::ClassOf<RecordingStateBehaviour>());
    MonoBehaviour* shared = Behaviour(zembla::ClassOf<SharedStateBehaviour>());
    Playable().SetAnimatorController(WithBehaviours({recording, shared, nullptr}, {}, {}));
    Playable().CreateStateMachineBehaviours(nullptr);

    const dynamic_array<int32_t>& instances = Playable().GetBehaviourInstances();
    // Three entries are listed and two instances result. Positions in the instance list can thus
    // differ from those in the controller's list when an entry is empty.
    ASSERT_EQ(instances.size(), 2u) << "an entry that does not resolve appends nothing";
    EXPECT_NE(instances[0], recording->GetInstanceID());
    Object* clone = InstanceIDToObject(instances[0], 0);
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->GetHideFlags(), 61);
    EXPECT_EQ(instances[1], shared->GetInstanceID());
    EXPECT_TRUE(Playable().HasStateMachineBehaviours());

    // Copied out because instances refers to the playable's live list, which the next call
    // empties.
    const int32_t cloneID = instances[0];
    Playable().DestroyStateMachineBehaviours();
    EXPECT_EQ(InstanceIDToObject(cloneID, 0), nullptr) << "the clone goes";
    EXPECT_EQ(InstanceIDToObject(shared->GetInstanceID(), 0), shared) << "the shared one stays";
    EXPECT_FALSE(Playable().HasStateMachineBehaviours());
}

TEST_F(StateMachineBehaviourTest, RecordedMasksAndQueuedMachineMessagesReachTheBehaviours)
{
    MonoBehaviour* recording = Behaviour(zembla::ClassOf<RecordingStateBehaviour>());
    MonoBehaviour* other = Behaviour(zembla::ClassOf<RecordingStateBehaviour>());
    Playable().SetAnimatorController(
        WithBehaviours({recording, other}, {{kWalkPath, 0, 0, 1}, {kRunPath, 0, 0, 2}}, {0, 1}));
    Playable().CreateStateMachineBehaviours(nullptr);
    Frame(0.1);
    // The entry into the first state is delivered after this step, as the log shows with a single
    // "enter:0" for the one behaviour on the walk path.
    Playable().AdvanceFirstEval();
    EXPECT_TRUE(Playable().DeliverStateMachineMessages(7));
    EXPECT_EQ(CallLog(), (std::vector<std::string>{"enter:0"})) << "the first evaluation enters the walk";
    CallLog().clear();
    Frame(0.1);
    EXPECT_FALSE(Playable().DeliverStateMachineMessages(7))
        << "an update of the walk: no callback implemented";

    // A zero-length transition exits the walk and enters the run at once.
    Playable().SetTrigger(kJump);
    Frame(0.1);
    EXPECT_TRUE(CallLog().empty()) << "nothing is called during the update";
    // Sent after the frame that recorded the exit and the entries, yet delivered ahead of them.
    // The message only joins a queue here; no callback runs until the delivery.
    Playable().SendStateMachineMessage(kinetra::kStateMachineEnterMessage, kWalkPath, 0);
    EXPECT_TRUE(Playable().DeliverStateMachineMessages(7));
    // The walk path covers one behaviour, giving one machine entry and one exit. The run path
    // covers two, giving two entries. All of them report layer 0.
    EXPECT_EQ(CallLog(), (std::vector<std::string>{"machine-enter:12", "exit:0", "enter:0", "enter:0"}));
    CallLog().clear();
    EXPECT_FALSE(Playable().DeliverStateMachineMessages(8)) << "move: not implemented";
    EXPECT_TRUE(CallLog().empty());

    ClipStateInformation info;
    ASSERT_TRUE(Playable().GetAnimatorStateInfo(0, 0, info));
    LogCapture log;
    // The run state is current and has two behaviours, so the unknown ID is reported twice. No
    // callback runs, and the result is false.
    log.Expect("Unknow Message ID: 3", 2);
    EXPECT_FALSE(Playable().SendStateMessage(Playable().GetBehaviourContext(), info, 0, 3))
        << "once per behaviour, no call";
}

TEST_F(StateMachineBehaviourTest, ABehaviourReleasingTheControllerInOnStateEnterStopsTheDelivery)
{
    MonoBehaviour* releasing = Behaviour(zembla::ClassOf<ReleasingStateBehaviour>());
    MonoBehaviour* recording = Behaviour(zembla::ClassOf<RecordingStateBehaviour>());
    Playable().SetAnimatorController(WithBehaviours({releasing, recording}, {{kRunPath, 0, 0, 2}}, {0, 1}));
    Playable().CreateStateMachineBehaviours(nullptr);
    // Has to be set before the delivery, which is when the callback reads it.
    ReleasedPlayable() = &Playable();
    // Both IDs are taken now because the release empties the instance list. They are the only way
    // left to ask afterwards whether the clones still exist.
    const int32_t releasingClone = Playable().GetBehaviourInstances()[0];
    const int32_t recordingClone = Playable().GetBehaviourInstances()[1];
    Frame(0.1);
    Playable().SetTrigger(kJump);
    Frame(0.1);
    // True because one callback did run, even though the controller was gone when it returned. The
    // second behaviour on the same state is skipped.
    EXPECT_TRUE(Playable().DeliverStateMachineMessages(7));
    EXPECT_EQ(CallLog(), (std::vector<std::string>{"release"})) << "the later behaviour gets no call";
    EXPECT_FALSE(Playable().IsValid());
    EXPECT_EQ(InstanceIDToObject(releasingClone, 0), nullptr) << "destroyed once its call returned";
    EXPECT_EQ(InstanceIDToObject(recordingClone, 0), nullptr);
    // A playable without a controller still accepts a frame; it records nothing, so the delivery
    // has nothing to call.
    Frame(0.1);
    EXPECT_FALSE(Playable().DeliverStateMachineMessages(7));
}

TEST_F(StateMachineBehaviourTest, AThrowingBehaviourIsLoggedAndTheNextStillRuns)
{
    MonoBehaviour* throwing = Behaviour(zembla::ClassOf<ThrowingStateBehaviour>());
    MonoBehaviour* recording = Behaviour(zembla::ClassOf<RecordingStateBehaviour>());
    Playable().SetAnimatorController(WithBehaviours({throwing, recording}, {{kRunPath, 0, 0, 2}}, {0, 1}));
    Playable().CreateStateMachineBehaviours(nullptr);
    Frame(0.1);
    Playable().SetTrigger(kJump);
    Frame(0.1);
    // Set up just before the delivery, since the exception is turned into a log message there and
    // does not reach the test.
    LogCapture log;
    log.Expect("thrown on enter");
    EXPECT_TRUE(Playable().DeliverStateMachineMessages(7)) << "the second call ran";
    EXPECT_EQ(CallLog(), (std::vector<std::string>{"throw", "enter:0"}));
}

TEST_F(StateMachineBehaviourTest, StateMessagesCarryTheStateInformationAsGetStateInfoGivesIt)
{
    // The state gets a hashed name instead of 20 so that IsName can be checked against readable
    // text. The second argument is the length of the text: 3 for "Run" and 4 for "Fast".
    const uint32_t runName = uint32_t(::Animator::StringToHash("Run", 3));
    const uint32_t fastTag = uint32_t(::Animator::StringToHash("Fast", 4));
    kinetra_testing::ControllerBuilder builder = TwoLayers();
    builder.machines[0].states[1].nameID = runName;
    builder.machines[0].states[1].tagID = fastTag;
    // Follows the same rule as kRunPath: the path is the name ID plus 2. The range below has to
    // carry this value, or the run state would find no behaviour.
    const uint32_t runPath = runName + 2;
    MonoBehaviour* recording = Behaviour(zembla::ClassOf<RecordingStateBehaviour>());
    Playable().SetAnimatorController(
        WithBehaviours({recording}, {{kWalkPath, 0, 0, 1}, {runPath, 0, 0, 1}}, {0}, builder));
    Playable().CreateStateMachineBehaviours(nullptr);
    Frame(0.1);
    Playable().AdvanceFirstEval();
    Frame(0.1);
    // Delivers what the entry into the walk left behind, and the logs are then cleared, so only
    // the messages of the jump are counted below.
    Playable().DeliverStateMachineMessages(7);
    CallLog().clear();
    StateInfoLog().clear();

    Playable().SetTrigger(kJump);
    Frame(0.1);
    Playable().SendStateMachineMessage(kinetra::kStateMachineEnterMessage, kWalkPath, 0);
    EXPECT_TRUE(Playable().DeliverStateMachineMessages(7));
    ASSERT_EQ(CallLog(), (std::vector<std::string>{"machine-enter:12", "exit:0", "enter:0"}));
    // Three calls but two state records, because a machine entry carries a path and no state
    // information.
    ASSERT_EQ(StateInfoLog().size(), 2u);

    ClipStateInformation left;
    ClipStateInformation entered;
    // Index 2 asks for the state that was just left and index 0 for the current one, which match
    // the exit and the entry in the log.
    ASSERT_TRUE(Playable().GetAnimatorStateInfo(0, 2, left));
    ASSERT_TRUE(Playable().GetAnimatorStateInfo(0, 0, entered));
    const OrvexEngine::AnimatorStateInfo& exit = StateInfoLog()[0];
    // Comparing raw bytes relies on the script structure having the same layout as
    // ClipStateInformation. A field added to one of them has to be added to the other at the same
    // place.
    EXPECT_EQ(0, std::memcmp(&exit, &left, sizeof(left))) << "the state it leaves, as GetStateInfo gives it";
    EXPECT_EQ(uint32_t(exit.m_FullPath), kWalkPath);

    const OrvexEngine::AnimatorStateInfo& enter = StateInfoLog()[1];
    EXPECT_EQ(0, std::memcmp(&enter, &entered, sizeof(entered)));
    EXPECT_EQ(uint32_t(enter.get_fullPathHash()), runPath);
    EXPECT_EQ(enter.get_length(), entered.m_Length);
    EXPECT_EQ(uint32_t(enter.get_tagHash()), fastTag);
    EXPECT_TRUE(enter.IsName(zembla::String::FromUtf8("Run")));
    EXPECT_FALSE(enter.IsName(zembla::String::FromUtf8("Walk")));
}

TEST_F(StateMachineBehaviourTest, TheBehaviourContextCarriesItsAnimatorToTheBehavioursMessages)
{
    // Held by reference, so each later check sees how the playable changes its context. The sender
    // is present from the start, while the animator and the playable are filled in when the
    // behaviours are created.
    const kinetra::StateMachineBehaviourContext& context = Playable().GetBehaviourContext();
    EXPECT_EQ(context.m_Sender, static_cast<kinetra::IStateMachineBehaviourSender*>(&Playable()));
    EXPECT_EQ(context.m_Animator, nullptr);
    EXPECT_EQ(context.m_Playable, nullptr);

    GameObject& first = CreateGameObjectWithHideFlags("First", true, 0, "Transform", nullptr);
    GameObject& second = CreateGameObjectWithHideFlags("Second", true, 0, "Transform", nullptr);
    auto* animator = static_cast<::Animator*>(AddComponentByName(first, "Animator", nullptr));
    // A second animator, on an object of its own, lets the test tell whether a message follows the
    // context or the animator the behaviours were created for.
    auto* other = static_cast<::Animator*>(AddComponentByName(second, "Animator", nullptr));
    ASSERT_NE(animator, nullptr);
    ASSERT_NE(other, nullptr);

    MonoBehaviour* recording = Behaviour(zembla::ClassOf<RecordingStateBehaviour>());
    Playable().SetAnimatorController(WithBehaviours({recording}, {{kWalkPath, 0, 0, 1}}, {0}));
    Playable().CreateStateMachineBehaviours(animator);
    EXPECT_EQ(context.m_Animator, animator);
    EXPECT_EQ(context.m_Playable, &Playable());
    EXPECT_TRUE(context.IsValid());

    Frame(0.1);
    Playable().AdvanceFirstEval();
    EXPECT_TRUE(Playable().DeliverStateMachineMessages(kinetra::kStateEnterMessage));
    ASSERT_EQ(CallLog(), (std::vector<std::string>{"enter:0"}));
    EXPECT_EQ(AnimatorLog(), (std::vector<int32_t>{animator->GetInstanceID()}))
        << "the animator they were made for";

    // A message goes out for the context it is given.
    ClipStateInformation info;
    ASSERT_TRUE(Playable().GetAnimatorStateInfo(0, 0, info));
    // A copy, so that changing the animator leaves the playable's own context as it was.
    kinetra::StateMachineBehaviourContext elsewhere = context;
    elsewhere.m_Animator = other;
    // Called without an object: the context supplies the playable whose behaviours are run, and
    // its animator is what they receive.
    EXPECT_TRUE(
        AnimatorControllerPlayable::SendStateMessage(elsewhere, info, 0, kinetra::kStateEnterMessage));
    EXPECT_EQ(AnimatorLog().back(), other->GetInstanceID());

    Playable().DestroyStateMachineBehaviours();
    EXPECT_EQ(context.m_Animator, nullptr);
    EXPECT_EQ(context.m_Playable, nullptr);
    EXPECT_FALSE(AnimatorControllerPlayable::SendStateMessage(context, info, 0, kinetra::kStateEnterMessage))
        << "no behaviours, no playable to send for";
    // Still the two entries from before, one for each animator. The call on the cleared context
    // added none.
    EXPECT_EQ(AnimatorLog().size(), 2u);

    // A released controller ends the context's messages.
    Playable().SetAnimatorController(nullptr);
    EXPECT_FALSE(context.IsValid());
    // The game objects are not in m_Objects, so the test destroys them, along with their
    // animators. The behaviours and the controller were released first, so nothing in the playable
    // still points at the animator.
    DestroyObjectImmediate(&first, 0);
    DestroyObjectImmediate(&second, 0);
}

// A controller playable with a managed twin (as a script-built graph holds
// one): a behaviour whose callback takes one parameter more than the
// message supplies receives the state information by value and, last, the
// twin its script handle pins; without a twin the same callback gets null.
TEST_F(StateMachineBehaviourTest, TheLongFormOfAStateCallbackReceivesTheStateAndTheControllersTwin)
{
    ScriptingObjectPtr twin = ScriptingObjectNew(GetCommonScriptingClasses().playable);
    ASSERT_NE(nullptr, twin);
    // Built directly because its constructor takes the twin. It does not come from m_Heap and is
    // not m_Playable, so TearDown does not touch it and the test has to dispose of it.
    auto* twinned = ORVEX_NEW(AnimatorControllerPlayable, kMemDirector)(twin);
    // The handle must be set and lead back to the same object, since the playable finds its twin
    // through it when a callback asks for the long form.
    ASSERT_NE(0u, twinned->GetScriptHandle());
    ASSERT_EQ(twin, ScriptingGCHandleGetTarget(twinned->GetScriptHandle()));
    // The same steps run for both playables, and only the last argument of the callback may
    // differ: the twin for the first, null for the second.
    for (AnimatorControllerPlayable* playable : {twinned, &Playable()})
    {
        SCOPED_TRACE(playable == twinned ? "with a twin" : "native");
        CallLog().clear();
        StateInfoLog().clear();
        TwinLog().clear();
        MonoBehaviour* behaviour = Behaviour(zembla::ClassOf<TwinStateBehaviour>());
        playable->SetAnimatorController(WithBehaviours({behaviour}, {{kRunPath, 0, 0, 1}}, {0}));
        playable->CreateStateMachineBehaviours(nullptr);
        // Built by hand because Frame() drives the fixture's own playable only. The two IDs have
        // to differ, or the second frame would not advance the states and the jump would never
        // happen.
        FrameData frame;
        frame.updateId = 1;
        frame.time = 0.1;
        playable->PrepareFrame(frame);
        playable->SetTrigger(kJump);
        frame.updateId = 2;
        frame.lastTime = 0.1;
        frame.time = 0.2;
        playable->PrepareFrame(frame);
        EXPECT_TRUE(playable->DeliverStateMachineMessages(kinetra::kStateEnterMessage));
        ASSERT_EQ(CallLog(), (std::vector<std::string>{"enter:0"}));
        ClipStateInformation entered;
        ASSERT_TRUE(playable->GetAnimatorStateInfo(0, 0, entered));
        ASSERT_EQ(1u, StateInfoLog().size());
        EXPECT_EQ(0, std::memcmp(&StateInfoLog()[0], &entered, sizeof(entered)));
        EXPECT_EQ(kRunPath, uint32_t(StateInfoLog()[0].m_FullPath));
        ASSERT_EQ(1u, TwinLog().size());
        EXPECT_EQ(playable == twinned ? reinterpret_cast<zembla::Object*>(twin) : nullptr, TwinLog()[0]);
        // Releases the controller in each pass, so the twinned playable holds none by the time
        // TearDown destroys the controllers.
        playable->SetAnimatorController(nullptr);
    }
    // A node with a twin is the director's: it goes through its queue.
    GetDirectorManager().QueuePlayableDestroy(twinned);
    // Queuing alone only marks the node for destruction. Flushing here carries it out within the
    // test, so nothing is left in the director's queue for the next one.
    GetDirectorManager().FlushPlayableQueues();
}
