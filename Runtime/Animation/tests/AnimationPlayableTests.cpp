/*
 * Checks what clip, mixer, layer mixer and pose playables write, and how clips advance their time
 * and report event sweeps. Each test builds a GraphBuilder over its clips and registers a tree. A
 * bare Evaluate shows a playable's own values and mask, while Run also completes the output with
 * the defaults, so the two are not interchangeable in the mask checks. Tests that go through
 * several cases share a graph or an output only where the previous case leaves nothing behind or
 * is reset.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "Runtime/Animation/Director/DirectorGraph.h"
#include "Runtime/Animation/Kinetra/Human/HumanPoseOps.h"
#include "Runtime/Animation/Kinetra/Names/KnownNames.h"
#include "Runtime/Animation/tests/AnimationGraphTestSupport.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Animation/Kinetra/tests/KinetraAvatarBuilder.h"

using namespace animation_testing;

namespace
{
constexpr uint32_t kA = 1001;
constexpr uint32_t kB = 1002;
constexpr uint32_t kC = 1003;

// Bytes the calling thread holds from its temporary allocator.
size_t LiveTempAllocations()
{
    // This is a total of bytes, so it is compared with an earlier reading and not with zero.
    return GetMemoryManager().GetAllocatorForLabel(kMemTempAlloc)->GetUsedBytes();
}

// Writes one float and records how it was evaluated.
class ProbePlayable : public AnimationPlayable
{
public:
    void Evaluate(const AnimationPlayableConstant&, const AnimationPlayableInput&,
                  kinetra::PlayableEvalOutput& output) override
    {
        // The address tells whether the mixer passed its own output on or a temporary one.
        seenOutput = &output;
        // Read during the evaluation, because the mixer has freed its temporaries by the time it
        // returns.
        tempAllocationsSeen = LiveTempAllocations();
        // The whole mask is set although one value is written, so a mixer above sees an input that
        // wrote everything.
        kinetra::FillValueArrayMask(*output.m_ValuesMask, true);
        output.m_Values->m_FloatValues[0] = 8;
        ++evaluations;
    }
    kinetra::PlayableEvalOutput* seenOutput = nullptr;
    size_t tempAllocationsSeen = 0;
    int evaluations = 0;
};

// As a fixture member the owner outlives the GraphBuilder in a test's body, so clips are destroyed
// after the playables that refer to them.
struct AnimationPlayableTest : testing::Test
{
    ClipOwner clips;
};
} // namespace

// With a total weight of 0 no input is evaluated, and the mixer itself has to clear the mask, the
// motion and both poses. Each checked field is dirtied first, so that a mixer which left the
// output alone would fail.
TEST_F(AnimationPlayableTest, AMixerWithNothingWeightedWritesNothingAndResetsTheMotion)
{
    GraphBuilder graph({clips.Keep(FloatClip({kA}, {2}))});
    // Set before Output, which passes the flag on when it creates the output whose human poses are
    // dirtied below.
    graph.constant.m_Humanoid = true;
    ProbePlayable* probe = graph.Node<ProbePlayable>();
    auto* mixer = graph.Mix<AnimationMixerPlayable>({{probe, 0.0f}, {graph.ClipPlayable(nullptr), 0.0f}});
    graph.Root(mixer);
    kinetra::PlayableEvalOutput* output = graph.Output();
    kinetra::FillValueArrayMask(*output->m_ValuesMask, true);
    output->m_RootMotion->m_Velocity = {5, 5, 5, 0};
    output->m_RootMotion->m_MotionX.t = {3, 3, 3, 0};
    output->m_HumanPose->m_DoFArray[4] = 2;
    output->m_SecondHumanPose->m_RootX.t = {1, 1, 1, 0};
    mixer->Evaluate(graph.constant, graph.input, *output);
    EXPECT_EQ(probe->evaluations, 0);
    EXPECT_EQ(graph.Written(*output, kA), 0);
    EXPECT_EQ(output->m_RootMotion->m_Velocity.x, 0.0f);
    EXPECT_EQ(output->m_RootMotion->m_MotionX.t.x, 0.0f);
    EXPECT_EQ(output->m_HumanPose->m_DoFArray[4], 0.0f);
    EXPECT_EQ(output->m_SecondHumanPose->m_RootX.t.x, 0.0f);
}

// One input at weight 1 needs no blending, so the mixer can hand its own output down. The probe's
// recorded address and the unchanged byte count both show it.
TEST_F(AnimationPlayableTest, AMixerEvaluatesOneFullWeightInputStraightIntoTheOutput)
{
    GraphBuilder graph({clips.Keep(FloatClip({kA}, {2}))});
    ProbePlayable* probe = graph.Node<ProbePlayable>();
    auto* mixer = graph.Mix<AnimationMixerPlayable>({{probe, 1.0f}, {graph.ClipPlayable(nullptr), 0.0f}});
    graph.Root(mixer);
    kinetra::PlayableEvalOutput* output = graph.Output();
    // Taken after the tree and the output exist, so a later difference comes from the evaluation
    // alone.
    const size_t before = LiveTempAllocations();
    mixer->Evaluate(graph.constant, graph.input, *output);
    EXPECT_EQ(probe->seenOutput, output);
    EXPECT_EQ(probe->tempAllocationsSeen, before) << "the mixer took no temporaries";
    EXPECT_EQ(LiveTempAllocations(), before);

    // Below full weight the input goes through the accumulation.
    Playable::SetInputWeight(mixer, 0, 0.5f);
    // At 0.5 the probe writes to a temporary output that is then blended, hence the other address
    // and the higher byte count while it runs.
    mixer->Evaluate(graph.constant, graph.input, *output);
    EXPECT_NE(probe->seenOutput, output);
    EXPECT_GT(probe->tempAllocationsSeen, before);
    EXPECT_EQ(LiveTempAllocations(), before) << "every temporary is freed";
}

// The one input covers half of the weight, and the default 10 covers the other half: 1 + 5 = 6.
TEST_F(AnimationPlayableTest, AMixerCompletesMissingWeightWithTheDefaults)
{
    AnimationClip* clip = clips.Keep(FloatClip({kA}, {2}));
    GraphBuilder graph({clip});
    graph.SetDefault(kA, 10);
    auto* mixer = graph.Mix<AnimationMixerPlayable>({{graph.ClipPlayable(clip), 0.5f}});
    graph.Root(mixer);
    kinetra::PlayableEvalOutput* output = graph.Output();
    graph.Run(mixer, *output);
    EXPECT_FLOAT_EQ(graph.Value(*output, kA), 0.5f * 2 + 0.5f * 10);
}

TEST_F(AnimationPlayableTest, AnAdditiveSecondLayerAddsItsWeightedValues)
{
    AnimationClip* base = clips.Keep(FloatClip({kA}, {2}));
    AnimationClip* additive = clips.Keep(FloatClip({kA, kB}, {4, 6}));
    // This clip is in the set but in no layer, which gives C a slot that nothing writes.
    AnimationClip* other = clips.Keep(FloatClip({kC}, {9}));
    GraphBuilder graph({base, additive, other});
    // The base clip has no curve for B, so the additive layer adds to this default: 1 + 0.5 * 6 =
    // 4. A starts from the base layer's 2 and also ends at 4.
    graph.SetDefault(kB, 1);
    graph.SetDefault(kC, 3);
    auto* layers = graph.Mix<AnimationLayerMixerPlayable>(
        {{graph.ClipPlayable(base), 1.0f}, {graph.ClipPlayable(additive), 0.5f}});
    layers->GetLayer(1)->m_Additive = true;
    graph.Root(layers);
    kinetra::PlayableEvalOutput* output = graph.Output();
    graph.Run(layers, *output);
    EXPECT_FLOAT_EQ(graph.Value(*output, kA), 2 + 0.5f * 4);
    EXPECT_FLOAT_EQ(graph.Value(*output, kB), 1 + 0.5f * 6);
    // No layer wrote C: its default, and after the finish a set entry marks it.
    EXPECT_FLOAT_EQ(graph.Value(*output, kC), 3);
    EXPECT_EQ(graph.Written(*output, kC), 1);
    EXPECT_EQ(graph.Written(*output, kA), 0);
}

// With a single slot the weight has no say: at weight 0 the clip's 2 still arrives in full and is
// marked as written.
TEST_F(AnimationPlayableTest, AOneSlotLayerMixerIgnoresTheWeightAndAnEmptySlotWritesNothing)
{
    AnimationClip* clip = clips.Keep(FloatClip({kA}, {2}));
    GraphBuilder graph({clip});
    auto* layers = graph.Mix<AnimationLayerMixerPlayable>({{graph.ClipPlayable(clip), 0.0f}});
    graph.Root(layers);
    kinetra::PlayableEvalOutput* output = graph.Output();
    layers->Evaluate(graph.constant, graph.input, *output);
    EXPECT_EQ(graph.Value(*output, kA), 2.0f);
    EXPECT_EQ(graph.Written(*output, kA), 1);
    // The layer's output keeps the result.
    EXPECT_EQ(layers->GetLayerOutput(0)->m_Values->m_FloatValues[graph.FloatIndex(kA)], 2.0f);

    // Changed between the two halves, so that the tree and the output created from here on are
    // allocated with root motion.
    graph.constant.m_RootMotion = true;
    auto* empty = graph.Mix<AnimationLayerMixerPlayable>({{nullptr, 1.0f}});
    graph.Root(empty);
    kinetra::PlayableEvalOutput* emptyOutput = graph.Output();
    // Mask and velocity are dirtied to show that the empty slot clears them and does not just skip
    // its work.
    kinetra::FillValueArrayMask(*emptyOutput->m_ValuesMask, true);
    emptyOutput->m_RootMotion->m_Velocity = {1, 1, 1, 0};
    empty->Evaluate(graph.constant, graph.input, *emptyOutput);
    EXPECT_EQ(graph.Written(*emptyOutput, kA), 0);
    EXPECT_EQ(emptyOutput->m_RootMotion->m_Velocity.x, 0.0f);
}

// The unbound clip has no curves to sample. It copies the base values just when defaults are not
// to be written and a base is given; in the other two cases the mask stays clear.
TEST_F(AnimationPlayableTest, AClipWithoutMuscleClipKeepsTheBaseValuesOrWritesNothing)
{
    AnimationClip* clip = clips.Keep(FloatClip({kA}, {2}));
    AnimationClip* unbound = clips.Keep(NewAnimationClip("unbound"));
    GraphBuilder graph({clip});
    AnimationClipPlayable* playable = graph.ClipPlayable(unbound);
    graph.Root(playable);
    kinetra::PlayableEvalOutput* output = graph.Output();
    kinetra::memory::KinetraAllocator tempValues{kMemAnimation};
    kinetra::ValueArray* base = kinetra::CreateValueArray(*graph.constant.m_Values, tempValues);
    base->m_FloatValues[graph.FloatIndex(kA)] = 7;
    struct Case
    {
        bool writeDefaults;
        bool withBase;
        uint8_t written;
        float value;
    } cases[] = {{true, true, 0, 0}, {false, true, 1, 7}, {false, false, 0, 0}};
    for (const Case& c : cases)
    {
        // The output is shared by the cases: without this reset the third would still find the 7
        // that the second wrote.
        output->m_Values->m_FloatValues[graph.FloatIndex(kA)] = 0;
        playable->m_WriteDefaults = c.writeDefaults;
        // A copy for each case keeps the base pointer out of the graph's own input.
        AnimationPlayableInput input = graph.input;
        input.m_BaseValues = c.withBase ? base : nullptr;
        playable->Evaluate(graph.constant, input, *output);
        EXPECT_EQ(graph.Written(*output, kA), c.written) << c.writeDefaults << c.withBase;
        EXPECT_EQ(graph.Value(*output, kA), c.value) << c.writeDefaults << c.withBase;
    }
    kinetra::DestroyValueArray(base, tempValues);
}

// A frame moves the clip by its time step times the speed: (1.25 - 1.0) * 2 = 0.5. The update id
// decides whether a frame is new.
TEST_F(AnimationPlayableTest, AClipAdvancesOncePerFrame)
{
    AnimationClip* clip = clips.Keep(FloatClip({kA}, {2}));
    GraphBuilder graph({clip});
    AnimationClipPlayable* playable = graph.ClipPlayable(clip);
    graph.Root(playable);
    FrameData frame;
    frame.updateId = 5;
    frame.lastTime = 1.0;
    frame.time = 1.25;
    // The paused call does not use the frame up: once playing, the clip still advances for the
    // same id 5.
    playable->SetPlayState(kPlayStatePaused);
    playable->PrepareFrame(frame);
    EXPECT_EQ(playable->GetTime(), 0.0) << "paused";
    playable->SetPlayState(kPlayStatePlaying);
    playable->m_Speed = 2;
    playable->PrepareFrame(frame);
    // The second call with id 5 changes nothing. Had it advanced, the time would be 1.0 and the
    // previous time 0.5.
    playable->PrepareFrame(frame);
    EXPECT_DOUBLE_EQ(playable->GetTime(), 0.5);
    EXPECT_EQ(playable->GetPreviousTime(), 0.0f);
    frame.updateId = 6;
    // Only the id is new. The frame's times are the same, so the step is again 0.5.
    playable->PrepareFrame(frame);
    EXPECT_DOUBLE_EQ(playable->GetTime(), 1.0);
    EXPECT_EQ(playable->GetPreviousTime(), 0.5f);
}

TEST_F(AnimationPlayableTest, AClipEnteringAtItsStartRecordsAPreviousTimeJustBeforeIt)
{
    AnimationClip* clip = clips.Keep(FloatClip({kA}, {2}));
    clip->m_Events.push_back(AnimationEvent());
    GraphBuilder graph({clip});
    AnimationClipPlayable* playable = graph.ClipPlayable(clip);
    graph.Root(playable);
    dynamic_array<ClipEventRecord> events(kMemTempAlloc);
    playable->CollectAnimationEvents(events, 0);
    EXPECT_TRUE(events.empty()) << "no weight and no enter or exit message";
    // With this mask set the clip is reported as entering its state.
    playable->SetMessageMask(1);
    playable->m_StateInfo.m_SpeedMultiplier = 2;
    playable->CollectAnimationEvents(events, 0.5f);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].m_Time, 0.0f);
    // Time and previous time would both be 0 here; the small step back keeps the sweep from being
    // empty.
    EXPECT_EQ(events[0].m_PreviousTime, -0.000001f);
    EXPECT_EQ(events[0].m_Weight, 0.5f);
    EXPECT_EQ(events[0].m_Speed, 2.0f);
    EXPECT_EQ(events[0].m_ClipInstanceID, clip->GetInstanceID());
    // Later in the clip the sweep is the frame's.
    events.clear();
    // Each SetTime turns the current time into the previous one, so two calls are needed to define
    // a sweep from 0.25 to 0.5.
    playable->SetTime(0.25);
    playable->SetTime(0.5);
    playable->CollectAnimationEvents(events, 1);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].m_PreviousTime, 0.25f);
    EXPECT_EQ(events[0].m_Time, 0.5f);
}

// The curve runs from 2 to 4, so the layer holds 3 at time 0.5 and 4 at time 1. The pose must go
// on giving 3 after the layer's output has changed to 4, which shows that it holds a copy.
TEST_F(AnimationPlayableTest, APosePlayableReplaysTheLayerOutputItCaptured)
{
    AnimationClip* clip = clips.Keep(FloatClip({kA}, {2}, {4}));
    GraphBuilder graph({clip});
    AnimationClipPlayable* playing = graph.ClipPlayable(clip, 0.5f);
    auto* layers = graph.Mix<AnimationLayerMixerPlayable>({{playing, 1.0f}, {nullptr, 0.0f}});
    graph.Root(layers);
    kinetra::PlayableEvalOutput* output = graph.Output();
    graph.Run(layers, *output);
    EXPECT_FLOAT_EQ(graph.Value(*output, kA), 3);

    AnimationPosePlayable* pose = graph.Node<AnimationPosePlayable>();
    graph.Root(pose);
    // The request lasts for one preparation: the pose takes the output passed to it and clears the
    // flag.
    pose->m_CaptureRequested = true;
    pose->PrepareEvaluation(graph.constant, layers->GetLayerOutput(0));
    EXPECT_FALSE(pose->m_CaptureRequested);
    playing->SetTime(1.0);
    graph.Run(layers, *output);
    EXPECT_FLOAT_EQ(graph.Value(*output, kA), 4);
    kinetra::PlayableEvalOutput* replay = graph.Output();
    // Run prepares the pose again with no output to capture, and since no request is pending the
    // captured values stay.
    graph.Run(pose, *replay);
    EXPECT_FLOAT_EQ(graph.Value(*replay, kA), 3);
}

// A curve in the clip wins. Without one, the weight is 1 unless the avatar has a root motion bone
// and the clip does not loop-blend its Y position, which gives 0.
TEST_F(AnimationPlayableTest, TheGravityWeightComesFromItsCurveOrFromTheClipSettings)
{
    const uint32_t gravity = kinetra::GetKnownNameID(kinetra::kKnownNameGravityWeight);
    AnimationClip* withCurve = clips.Keep(FloatClip({gravity}, {0.25f}));
    AnimationClip* without = clips.Keep(FloatClip({kA}, {2}));
    // Both clips share one set, so the gravity slot exists even while the clip without that curve
    // plays.
    GraphBuilder graph({withCurve, without});
    graph.constant.m_RootMotion = true;
    kinetra::AvatarConstant avatar;
    struct Case
    {
        AnimationClip* clip;
        bool bone;
        bool loopBlendY;
        float expected;
    } cases[] = {{withCurve, true, false, 0.25f},
                 {without, true, true, 1.0f},
                 {without, true, false, 0.0f},
                 {without, false, false, 1.0f}};
    for (const Case& c : cases)
    {
        // Each case gets its own playable and output, so no weight from an earlier case can be
        // read.
        AnimationClipPlayable* playable = graph.ClipPlayable(c.clip);
        graph.Root(playable);
        // One clip serves three of the cases, so the flag is written every time, also when it is
        // false.
        const_cast<kinetra::ClipMuscleConstant*>(c.clip->GetMuscleClipConstant())->m_LoopBlendPositionY =
            c.loopBlendY;
        avatar.m_RootMotionBoneIndex = c.bone ? 0 : -1;
        graph.constant.m_Avatar = &avatar;
        kinetra::PlayableEvalOutput* output = graph.Output();
        playable->Evaluate(graph.constant, graph.input, *output);
        EXPECT_EQ(output->m_RootMotion->m_GravityWeight, c.expected) << c.bone << c.loopBlendY;
    }
}

TEST_F(AnimationPlayableTest, TheRootMotionBoneIsExpressedRelativeToTheExtractedMotion)
{
    kinetra::memory::ChainedAllocator blob;
    const int32_t bone = 2;
    kinetra::AvatarConstant* avatar = kinetra_testing::BuildGenericAvatar(blob, bone);
    const uint32_t bonePath = avatar->m_AvatarSkeleton->m_ID[bone];
    // The bone's position held at (0.5, 0.25, 0); the motion moves 1 along x.
    kinetra_testing::ClipBuilder builder;
    // Two equal frames of four curves. The first three are the bone's position, bound below; the
    // fourth has no generic binding and is reached through Index(0, 3) as the motion's x, held at
    // 1.
    builder.Dense(4, 2, 1, 0, {0.5f, 0.25f, 0, 1, 0.5f, 0.25f, 0, 1})
        .Index(0, 3)
        .Deltas({{0.5f, 0.5f}, {0.25f, 0.25f}, {0, 0}, {1, 1}});
    AnimationClip* clip =
        clips.Keep(BuildAnimationClip(builder, {TransformChannel(bonePath, kBindTransformPosition)}));
    GraphBuilder graph({clip});
    // One entry per skeleton node; just the bone gets a slot, the first position value.
    std::vector<kinetra::SkeletonValueMap> map(avatar->m_AvatarSkeleton->m_Count);
    map[bone].m_PositionIndex = 0;
    graph.constant.m_RootMotion = true;
    graph.constant.m_Avatar = avatar;
    graph.constant.m_SkeletonValueMap = map.data();
    AnimationClipPlayable* playable = graph.ClipPlayable(clip, 0.5f);
    graph.Root(playable);
    kinetra::PlayableEvalOutput* output = graph.Output();
    playable->Evaluate(graph.constant, graph.input, *output);

    const kinetra::SkeletonPose& defaults = *avatar->m_DefaultPose;
    // The curve animates the position alone, so the bone's rotation and scale come from the
    // default pose.
    kinetra::xform local = defaults.m_X[bone];
    local.t = {0.5f, 0.25f, 0, 0};
    // Where the bone stands before extraction, composed from node 0 down to the bone.
    const kinetra::xform global =
        kinetra::ComposeXform(kinetra::ComposeXform(defaults.m_X[0], defaults.m_X[1]), local);
    kinetra::xform motion;
    motion.t = {1, 0, 0, 0};
    EXPECT_NEAR(output->m_RootMotion->m_MotionX.t.x, 1.0f, 1e-6f);
    // The motion takes the place of node 0 in the chain. The written local pose must lead from
    // this new parent to the same global pose, so what the motion carries is not applied twice.
    const kinetra::xform parent = kinetra::ComposeXform(motion, defaults.m_X[1]);
    const kinetra::xform expected = kinetra::RelativeXform(parent, global);
    const kinetra::float4 written = output->m_Values->m_PositionValues[0];
    EXPECT_NEAR(written.x, expected.t.x, 1e-4f);
    EXPECT_NEAR(written.y, expected.t.y, 1e-4f);
    EXPECT_NEAR(written.z, expected.t.z, 1e-4f);
    // Guards against a check that passes by itself: an unconverted bone would still have x at 0.5.
    EXPECT_GT(std::fabs(written.x - 0.5f), 1e-3f) << "the bone moved into the motion's frame";
    blob.Release();
}

TEST_F(AnimationPlayableTest, AdditiveClipsSubtractTheirReferenceAndLoopBlendingAddsWholeCycles)
{
    struct Case
    {
        bool additive;
        bool loopBlend;
        float time;
        float expected;
    } cases[] = {
        {false, false, 0.5f, 5},        // the sample
        {true, false, 0.5f, 5 - 1},     // less the start, the reference without a reference pose
        {false, true, 2.5f, 5 + 2 * 2}, // two whole cycles of stop - start
        {false, true, 0.5f, 5},         // within the first cycle
    };
    for (const Case& c : cases)
    {
        // The samples are 5 throughout, while the start 1 and stop 3 are given apart from them.
        // Each correction therefore shows as its own difference: 5 - 1 = 4 for the additive case,
        // and 5 + 2 * (3 - 1) = 9 at time 2.5. The clip is built anew per case because the loop
        // flags are stored in it.
        AnimationClip* clip = clips.Keep(FloatClip({kA}, {5}, {}, {{1, 3}}));
        kinetra::ClipMuscleConstant* muscle = clip->GetMuscleClip();
        muscle->m_LoopTime = c.loopBlend;
        muscle->m_LoopBlend = c.loopBlend;
        GraphBuilder graph({clip});
        AnimationClipPlayable* playable = graph.ClipPlayable(clip, c.time);
        graph.Root(playable);
        kinetra::PlayableEvalOutput* output = graph.Output();
        AnimationPlayableInput input = graph.input;
        input.m_Additive = c.additive;
        playable->Evaluate(graph.constant, input, *output);
        EXPECT_FLOAT_EQ(graph.Value(*output, kA), c.expected) << c.additive << c.loopBlend << c.time;
    }
}

// The transition ends at 0.25 + 0.5 = 0.75, before the sweep from 0.8 to 0.9 begins. Both ends are
// lowered to 0.75, so the sweep is empty and does not run backwards.
TEST_F(AnimationPlayableTest, ALoopingClipLeavingItsStateEndsItsSweepAtTheTransitionsEnd)
{
    AnimationClip* clip = clips.Keep(FloatClip({kA}, {2}));
    clip->m_Events.push_back(AnimationEvent());
    clip->GetMuscleClip()->m_LoopTime = true;
    GraphBuilder graph({clip});
    AnimationClipPlayable* playable = graph.ClipPlayable(clip);
    graph.Root(playable);
    kinetra::StateMachineMemory state;
    state.m_TransitionStartTime = 0.25f;
    state.m_TransitionDuration = 0.5f;
    // The playable holds a pointer, so the state has to stay alive until the events are collected.
    playable->m_StateMemory = &state;
    playable->SetMessageMask(2);
    playable->SetTime(0.8);
    playable->SetTime(0.9);
    dynamic_array<ClipEventRecord> events(kMemTempAlloc);
    playable->CollectAnimationEvents(events, 1);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_FLOAT_EQ(events[0].m_Time, 0.75f);
    EXPECT_FLOAT_EQ(events[0].m_PreviousTime, 0.75f) << "lowered to the transition's end";
}

TEST_F(AnimationPlayableTest, AHumanClipFillsBothPosesAndAnAdditiveOneMovesNothing)
{
    // Root T.x 0 -> 2 and the first muscle 0.2 -> 0.6 over the clip.
    kinetra_testing::ClipBuilder builder;
    // Samples are stored by frame: {0, 0.2} and then {2, 0.6}. The Index calls tie the root's x to
    // curve 0 and the muscle to curve 1.
    builder.Dense(2, 2, 1, 0, {0, 0.2f, 2, 0.6f}).Index(7, 0).Index(42, 1).Deltas({{0, 2}, {0.2f, 0.6f}});
    AnimationClip* clip = clips.Keep(BuildAnimationClip(builder, {}));
    clip->GetMuscleClip()->m_KeepOriginalPositionY = false;
    GraphBuilder graph({clip});
    graph.constant.m_Humanoid = true;
    for (bool additive : {false, true})
    {
        // The clip is created at 0.25 and then moved to 0.5, which gives the previous time that
        // the velocity needs. The root's x goes from 0.5 to 1.0 and the delta time is 1, so the
        // velocity is 0.5.
        AnimationClipPlayable* playable = graph.ClipPlayable(clip, 0.25f);
        playable->SetTime(0.5);
        graph.Root(playable);
        kinetra::PlayableEvalOutput* output = graph.Output();
        AnimationPlayableInput input = graph.input;
        input.m_Additive = additive;
        playable->Evaluate(graph.constant, input, *output);
        const kinetra::HumanPose& pose = *output->m_HumanPose;
        const kinetra::RootMotionRecord& record = *output->m_RootMotion;
        if (!additive)
        {
            EXPECT_NEAR(pose.m_DoFArray[0], 0.4f, 1e-5f);
            // The body moved 0.5 along x in a quarter of the clip; velocities are per evaluation here.
            EXPECT_NEAR(record.m_Velocity.x, 0.5f, 1e-4f);
            EXPECT_NEAR(record.m_MotionX.t.x, 1.0f, 1e-4f);
            EXPECT_NEAR(pose.m_RootX.t.x, 0.0f, 1e-4f) << "the root relative to the motion";
        }
        else
        {
            // The reference is the clip's start, 0.2, so the half-way sample 0.4 leaves 0.2.
            EXPECT_NEAR(pose.m_DoFArray[0], 0.4f - 0.2f, 1e-5f) << "less the reference pose";
            EXPECT_EQ(record.m_Velocity.x, 0.0f);
            EXPECT_EQ(pose.m_GoalArray[0].m_X.t.x, 0.0f);
            EXPECT_NEAR(pose.m_RootX.t.x, 1.0f, 1e-4f) << "the motion put back, less the reference root at 0";
        }
        EXPECT_EQ(output->m_SecondHumanPose->m_DoFArray[0], pose.m_DoFArray[0]);
    }
}
