/*
 * Steps small state machines through time and checks what each update leaves in their memory,
 * output and mixer weights. A test describes states and transitions in a MachineSpec, hands it to
 * a StateMachineRun, sets parameters or a goto request, and calls Update with a delta. The states
 * that play here last 1.0, so expected state times are plain sums of the deltas. Order matters
 * within a test: a parameter set before an Update is seen by that Update.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Runtime/Animation/tests/StateMachineTestSupport.h"

using namespace kinetra;
using kinetra_testing::ConditionSpec;
using kinetra_testing::ControllerBuilder;
using kinetra_testing::Leaf;
using kinetra_testing::MachineSpec;
using kinetra_testing::NodeSpec;
using kinetra_testing::StateSpec;
using kinetra_testing::TransitionSpec;

namespace
{
using namespace animation_testing;

// Builds a state with a single leaf, or with a blend over several leaves driven by kBlend. For
// clips = 3 the root gets children 1, 2, 3 and thresholds 0, 1, 2, so a kBlend of 2 selects the
// third leaf alone.
StateSpec ClipState(uint32_t name, std::vector<TransitionSpec> transitions = {}, uint32_t clips = 1)
{
    StateSpec state;
    state.nameID = name;
    state.transitions = std::move(transitions);
    if (clips == 1)
        state.trees = {{Leaf(0)}};
    else
    {
        NodeSpec root;
        root.eventX = kBlend;
        for (uint32_t i = 0; i < clips; ++i)
        {
            // Children are positions in the node list. The root takes position 0, so leaf i sits
            // at i + 1.
            root.children.push_back(i + 1);
            root.thresholds.push_back(static_cast<float>(i));
        }
        std::vector<NodeSpec> nodes = {root};
        for (uint32_t i = 0; i < clips; ++i)
            nodes.push_back(Leaf(i));
        state.trees = {nodes};
    }
    return state;
}

// The destination is a position in the spec's state list, not a state's name ID: 1 means the
// second state, whatever its name.
TransitionSpec OnBool(uint32_t destination, uint32_t parameter, float duration,
                      int32_t interruption = InterruptNone)
{
    TransitionSpec transition;
    transition.destination = destination;
    transition.conditions = {ConditionSpec{IfTrue, parameter, 0}};
    transition.duration = duration;
    transition.interruption = interruption;
    return transition;
}
} // namespace

TEST(StateMachineEvaluation, OneFrameAdvancesTheStateByItsDeltaTime)
{
    MachineSpec spec;
    spec.states = {ClipState(10)};
    StateMachineRun run(spec);
    run.Update(0.1f);
    ASSERT_NE(run.Blend(true), nullptr) << "the current state's playables are built on the first update";
    EXPECT_EQ(run.Blend(true)->GetInputCount(), 1);
    // The first update already moves time, from 0 to 0.1; the next one adds 0.25 to reach 0.35.
    EXPECT_FLOAT_EQ(run.memory->m_CurrentStatePreviousTime, 0.1f);
    EXPECT_FLOAT_EQ(run.memory->m_CurrentStateDuration, 1.0f);
    EXPECT_EQ(run.output->m_CurrentStateMessageMask, kStateEnteredMask);
    EXPECT_FLOAT_EQ(run.MixerWeight(0), 1.0f);
    EXPECT_FLOAT_EQ(run.memory->m_MotionSetAutoWeightArray[0], 1.0f);

    // The pointer is kept to show that the second update reuses the same playable.
    AnimationPlayable* built = run.Blend(true);
    run.Update(0.25f);
    EXPECT_EQ(run.Blend(true), built) << "built once";
    EXPECT_FLOAT_EQ(run.memory->m_CurrentStatePreviousTime, 0.35f);
    EXPECT_EQ(run.output->m_CurrentStateMessageMask, kStateUpdatedMask);
}

TEST(StateMachineEvaluation, AStillStateLastsForeverAndKeepsItsTime)
{
    MachineSpec spec;
    StateSpec state = ClipState(10);
    state.speed = 0;
    spec.states = {state};
    StateMachineRun run(spec);
    run.Update(0.5f);
    run.Update(0.5f);
    // With speed 0 the state never ends, so two steps of 0.5 add exactly nothing and the time can
    // be compared without a tolerance.
    EXPECT_TRUE(std::isinf(run.memory->m_CurrentStateDuration));
    EXPECT_EQ(run.memory->m_CurrentStatePreviousTime, 0.0f);
}

TEST(StateMachineEvaluation, AZeroDurationTransitionCompletesInTheUpdateThatStartsIt)
{
    MachineSpec spec;
    // The destination has three clips and the source one, so the input count tells which state's
    // playable sits on an input.
    spec.states = {ClipState(10, {OnBool(1, kGo, 0)}), ClipState(20, {}, 3)};
    StateMachineRun run(spec);
    run.Update(0.1f);
    run.SetBool(kGo, true);
    run.Update(0.1f);
    // Memory already names the destination as current, while the output masks still use the roles
    // held during the transition: the source is "current" and exited, the destination is "next"
    // and entered.
    EXPECT_EQ(run.memory->m_CurrentStateIndex, 1u);
    EXPECT_EQ(run.memory->m_ExitStateIndex, 0u);
    EXPECT_FALSE(run.memory->m_InTransition);
    EXPECT_EQ(run.output->m_NextStateMessageMask, kStateEnteredMask);
    EXPECT_EQ(run.output->m_CurrentStateMessageMask, kStateExitedMask);
    // The mixer inputs are not swapped yet, so the destination plays at full weight on input 1
    // until the following update moves it to input 0.
    EXPECT_TRUE(run.memory->m_PendingInputSwap);
    EXPECT_FLOAT_EQ(run.MixerWeight(1), 1.0f);

    run.SetBool(kGo, false);
    run.Update(0.1f);
    EXPECT_FALSE(run.memory->m_PendingInputSwap);
    ASSERT_NE(run.Blend(true), nullptr);
    EXPECT_EQ(run.Blend(true)->GetInputCount(), 3) << "the destination moved to input 0";
    EXPECT_EQ(run.Blend(false), nullptr);
    EXPECT_FLOAT_EQ(run.MixerWeight(0), 1.0f);
}

TEST(StateMachineEvaluation, ATransitionBlendsOverItsDuration)
{
    MachineSpec spec;
    spec.states = {ClipState(10, {OnBool(1, kGo, 0.5f)}), ClipState(20)};
    StateMachineRun run(spec);
    // Set before the first update, so the transition starts in that very update.
    run.SetBool(kGo, true);
    run.Update(0.1f);
    ASSERT_TRUE(run.memory->m_InTransition);
    EXPECT_EQ(run.memory->m_NextStateIndex, 1u);
    EXPECT_EQ(run.memory->m_TransitionTime, 0.0f) << "the update that starts it does not advance it";
    EXPECT_FLOAT_EQ(run.MixerWeight(0), 1.0f);
    EXPECT_FLOAT_EQ(run.MixerWeight(1), 0.0f);
    EXPECT_EQ(run.memory->m_NextStatePreviousTime, 0.0f) << "the destination starts at the offset";
    run.SetBool(kGo, false);
    run.Update(0.2f);
    // Transition time is a fraction of the duration: 0.2 / 0.5 = 0.4, which is also the
    // destination's weight. The next step gives 0.8, and the third would reach 1.2, past 1, so it
    // completes the transition.
    EXPECT_NEAR(run.memory->m_TransitionTime, 0.4f, 1e-6f);
    EXPECT_NEAR(run.MixerWeight(0), 0.6f, 1e-6f);
    EXPECT_NEAR(run.MixerWeight(1), 0.4f, 1e-6f);
    EXPECT_NEAR(run.memory->m_NextStatePreviousTime, 0.2f, 1e-6f);
    run.Update(0.2f);
    EXPECT_NEAR(run.memory->m_TransitionTime, 0.8f, 1e-6f);
    run.Update(0.2f);
    EXPECT_FALSE(run.memory->m_InTransition);
    EXPECT_EQ(run.memory->m_CurrentStateIndex, 1u);
    // The destination's time runs on through the blend and its completion: three steps of 0.2 give
    // 0.6.
    EXPECT_NEAR(run.memory->m_CurrentStatePreviousTime, 0.6f, 1e-6f);
}

TEST(StateMachineEvaluation, UnderInterruptNoneNotEvenAnyStateTransitionsRun)
{
    // The two passes differ only in the interruption setting of the running transition, so the
    // different outcome comes from that setting.
    for (int32_t source : {int32_t(InterruptNone), int32_t(InterruptBySource)})
    {
        MachineSpec spec;
        // A duration of 1 keeps the first transition running when kAny is set one update later.
        spec.states = {ClipState(10, {OnBool(1, kGo, 1, source)}), ClipState(20), ClipState(30)};
        spec.anyState = {OnBool(2, kAny, 1)};
        StateMachineRun run(spec);
        run.SetBool(kGo, true);
        run.Update(0.1f);
        ASSERT_EQ(run.memory->m_NextStateIndex, 1u);
        run.SetBool(kAny, true);
        run.Update(0.1f);
        if (source == InterruptNone)
        {
            EXPECT_EQ(run.memory->m_NextStateIndex, 1u);
            EXPECT_EQ(run.output->m_Interrupted, 0);
        }
        else
        {
            EXPECT_EQ(run.memory->m_NextStateIndex, 2u) << "the any-state transition interrupts";
            EXPECT_EQ(run.output->m_Interrupted, 1);
            EXPECT_TRUE(run.memory->m_InInterruptedTransition);
            // The frozen pose takes the current side, and the blend towards state 2 starts from
            // it.
            EXPECT_NE(dynamic_cast<AnimationPosePlayable*>(run.Blend(true)), nullptr)
                << "the interrupted blend is frozen into a pose";
        }
    }
}

TEST(StateMachineEvaluation, AGotoToNoStateStaysPendingAndOneToAStateStartsAtItsTime)
{
    MachineSpec spec;
    spec.states = {ClipState(10), ClipState(20)};
    StateMachineRun run(spec);
    run.Update(0.1f);
    // No state is named 999, so the request finds no target.
    run.request.m_StateID = 999;
    // The flag marks the request as active. It is set once here and is still set when the second
    // request below is filled in.
    run.memory->m_ActiveGotoState = true;
    run.Update(0.1f);
    EXPECT_TRUE(run.memory->m_ActiveGotoState);
    EXPECT_FALSE(run.memory->m_InTransition);

    run.request.m_StateID = 20; // state 1 by name
    run.request.m_NormalizedTime = 0.5f;
    run.request.m_TransitionDuration = 0.25f;
    run.Update(0.1f);
    EXPECT_FALSE(run.memory->m_ActiveGotoState);
    EXPECT_TRUE(run.memory->m_InDynamicTransition);
    EXPECT_EQ(run.memory->m_NextStateIndex, 1u);
    // A goto follows no transition of the spec, so there is no index to record.
    EXPECT_EQ(run.memory->m_TransitionIndex, -1);
    // The destination sits exactly at the requested 0.5; the 0.1 of the starting update is not
    // added.
    EXPECT_NEAR(run.memory->m_NextStatePreviousTime, 0.5f, 1e-6f);
    EXPECT_EQ(run.output->m_NextStateMessageMask, kStateEnteredMask);
}

TEST(StateMachineEvaluation, ANodeWithoutItsClipKeepsTheLaterLeavesOnTheirInputs)
{
    MachineSpec spec;
    spec.states = {ClipState(10, {}, 3)};
    StateMachineRun run(spec);
    run.SetFloat(kBlend, 2.0f); // all weight on the third leaf
    run.Update(0.1f);
    AnimationPlayable* blend = run.Blend(true);
    ASSERT_NE(blend, nullptr);
    ASSERT_EQ(blend->GetInputCount(), 3);
    for (int32_t i = 0; i < 3; ++i)
    {
        // Each leaf keeps its own input even without a clip. If empty leaves were skipped, the
        // third leaf's weight would land on another input than 2.
        auto* clip = dynamic_cast<AnimationClipPlayable*>(blend->GetAnimationInput(i));
        ASSERT_NE(clip, nullptr);
        EXPECT_EQ(clip->GetClip(), nullptr);
        EXPECT_EQ(clip->GetPlayState(), kPlayStatePaused);
        EXPECT_FLOAT_EQ(Playable::GetInputWeight(blend, i), i == 2 ? 1.0f : 0.0f) << i;
    }
    EXPECT_EQ(HasActiveMotion(*run.output, *run.memory, 0, true), 1u);
}

TEST(StateMachineEvaluation, TheSpeedParameterScalesTheState)
{
    MachineSpec spec;
    spec.states = {ClipState(10)};
    StateMachineRun run(spec);
    // The parameter ID is written into the built constant, and this must happen before the first
    // update evaluates the state.
    const_cast<StateConstant*>(run.machine->m_StateConstantArray[0].Get())->m_SpeedParamID = kSpeedParam;
    run.SetFloat(kSpeedParam, 2.0f);
    run.input.m_Speed = 0.5f;
    run.Update(0.2f);
    EXPECT_FLOAT_EQ(run.memory->m_CurrentStateSpeedModifier, 2.0f);
    EXPECT_FLOAT_EQ(run.memory->m_CurrentStateDuration, 1.0f);
    // The parameter's 2.0 and the input's 0.5 cancel out: 0.2 * 2.0 * 0.5 = 0.2. The stored
    // modifier holds the parameter's share alone.
    EXPECT_FLOAT_EQ(run.memory->m_CurrentStatePreviousTime, 0.2f);
}
