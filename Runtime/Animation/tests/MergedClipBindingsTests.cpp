/*
 * Builds small animation clips, merges their bindings into one set and checks how each clip's
 * curves map onto the shared values. The merged result says which transforms are animated and
 * which are stored once as constants, while a value map per clip gives the curve that feeds each
 * value, or -1 for none. Further tests cover controller parameters, layer masks and the sampling
 * states made from the merged set. Curve numbers in the checks follow the order in which a test
 * lists its bindings.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "Runtime/Animation/Bindings/MergedClipBindings.h"
#include "Runtime/Animation/Kinetra/Names/KnownNames.h"
#include "Runtime/Animation/tests/AnimationSetTestSupport.h"
#include "Runtime/Animation/Kinetra/tests/KinetraControllerBuilder.h"

using namespace animation_testing;
using kinetra_testing::ClipBuilder;

namespace
{
// Path identifiers; kHips is greater than the root path 0, which puts the hips second in the layer
// mask test.
constexpr uint32_t kHips = 0x1234;
constexpr uint32_t kSpine = 0x5678;

// Holds one merged set at a time. TearDown runs before the members are destroyed, so the clips and
// the allocator are still alive when the set is freed, also after a failed ASSERT has left a test
// early.
struct SetTest : testing::Test
{
    ClipOwner clips;
    kinetra::memory::KinetraAllocator allocator{kMemAnimation};
    MergedClipBindings* merged = nullptr;

    void TearDown() override { DestroyMergedClipBindings(merged, allocator); }

    MergedClipBindings* Merge(std::vector<AnimationClip*> list)
    {
        // Overwrites the pointer without freeing the old set, so a test that merges again must
        // destroy the previous one first.
        merged = CreateMergedClipBindingsForClips(list.data(), static_cast<uint32_t>(list.size()), allocator);
        return merged;
    }
    // Entries keep the order of the merged list, so Clip(1) belongs to the second clip passed in.
    const AnimationSetClip& Clip(uint32_t i) const { return merged->m_SetBindings->m_Clips[i]; }
};

// A clip holding the hips position constant at (x, 2, 3) after `dense` animated float curves.
AnimationClip* ConstantHips(ClipOwner& owner, float x, uint32_t dense = 0)
{
    std::vector<GenericBinding> bindings;
    for (uint32_t i = 0; i < dense; ++i)
        bindings.push_back(FloatProperty(324, 100 + i));
    // Bound after the floats because the constants come after the dense curves. With dense = 1 the
    // float is curve 0 and the hips take curves 1 to 3, four in all.
    bindings.push_back(TransformChannel(kHips, kBindTransformPosition));
    ClipBuilder builder;
    if (dense != 0)
        builder.Dense(dense, 1, 1, 0, std::vector<float>(dense, 0.5f));
    builder.Constants({x, 2, 3});
    return owner.Keep(BuildAnimationClip(builder, bindings));
}
} // namespace

TEST_F(SetTest, TwoClipsHoldingOnePositionAtOneValueShareOneConstantStoredOnce)
{
    // With a second x of 1 both clips hold (1, 2, 3), so nothing is animated and three constant
    // values are stored. With 7 the clips disagree, so the transform counts as animated and no
    // constants are stored.
    struct Case
    {
        float second;
        size_t animated;
        size_t constantValues;
    } cases[] = {{1, 0, 3}, {7, 1, 0}};
    for (const Case& c : cases)
    {
        Merge({ConstantHips(clips, 1), ConstantHips(clips, c.second)});
        ASSERT_NE(merged, nullptr);
        ASSERT_EQ(merged->m_TransformBindingCount, 1u);
        EXPECT_EQ(merged->m_TransformBindings[0].m_Path, kHips);
        EXPECT_EQ(merged->m_AnimatedTransformCount, c.animated) << c.second;
        ASSERT_EQ(merged->m_ConstantValueCount, c.constantValues);
        if (c.constantValues != 0)
        {
            EXPECT_EQ(merged->m_ConstantValues[0], 1.0f);
            EXPECT_EQ(merged->m_ConstantValues[2], 3.0f);
        }
        // Both clips' position arrays point at their constant curve.
        for (uint32_t i = 0; i < 2; ++i)
        {
            ASSERT_NE(Clip(i).m_ValueMap, nullptr);
            EXPECT_EQ(Clip(i).m_ValueMap->m_PositionIndex[0], 0);
            // A constant entry is not sampled; an animated one is, constants included.
            EXPECT_EQ(Clip(i).m_CurveCount, c.animated != 0 ? 3 : 0);
        }
        const kinetra::ValueArrayConstant& constant = *merged->m_SetBindings->m_Constant;
        // The position is one value here, not three, and is listed whether it ended up constant or
        // animated.
        ASSERT_EQ(constant.m_Count, 1u);
        EXPECT_EQ(constant.m_ValueArray[0].m_ID, kHips);
        EXPECT_EQ(constant.m_ValueArray[0].m_Type, kinetra::kPositionType);
        DestroyMergedClipBindings(merged, allocator);
        // Cleared so that TearDown does not get the freed set after the last pass.
        merged = nullptr;
    }
}

TEST_F(SetTest, AClipSamplesItsConstantCurvesOnlyWhenAnAnimatedBindingLiesBeyondThem)
{
    // The first clip holds the hips constant after one float curve; the
    // second animates the hips, so the entry is animated for both.
    AnimationClip* animatedHips =
        clips.Keep(BuildAnimationClip(ClipBuilder().Dense(3, 2, 1, 0, {0, 0, 0, 1, 1, 1}),
                                      {TransformChannel(kHips, kBindTransformPosition)}));
    Merge({ConstantHips(clips, 1, 1), animatedHips});
    ASSERT_NE(merged, nullptr);
    EXPECT_EQ(merged->m_AnimatedTransformCount, 1u);
    // The hips are animated for the set, so this clip must be sampled through curve 3: one float
    // plus x, y and z makes 4.
    EXPECT_EQ(Clip(0).m_CurveCount, 4);
    EXPECT_EQ(Clip(0).m_ValueMap->m_PositionIndex[0], 1);
    EXPECT_EQ(Clip(0).m_ValueMap->m_FloatIndex[0], 0);
    EXPECT_EQ(Clip(1).m_CurveCount, 3);
    // The second clip has no curve for the float that the first one brings in.
    EXPECT_EQ(Clip(1).m_ValueMap->m_FloatIndex[0], -1);

    // Alone, the constant hips are set apart and only the float is sampled.
    DestroyMergedClipBindings(merged, allocator);
    Merge({ConstantHips(clips, 1, 1)});
    EXPECT_EQ(merged->m_AnimatedTransformCount, 0u);
    // One of the clip's four curves is left to sample, the float at 0; the three constants behind
    // it are skipped.
    EXPECT_EQ(Clip(0).m_CurveCount, 1);
}

TEST_F(SetTest, AQuaternionAndAnEulerRotationOfOnePathShareOneRotationValue)
{
    AnimationClip* quaternion = clips.Keep(BuildAnimationClip(
        ClipBuilder().Dense(4, 1, 1, 0, {0, 0, 0, 1}), {TransformChannel(kSpine, kBindTransformRotation)}));
    // The float takes curve 0, so the Euler angles start at curve 1 and end at 3, which gives the
    // curve count of 4 checked below.
    AnimationClip* euler = clips.Keep(
        BuildAnimationClip(ClipBuilder().Dense(4, 1, 1, 0, {0, 0, 0, 0}),
                           {FloatProperty(324, 9), TransformChannel(kSpine, kBindTransformEuler, 12)}));
    Merge({quaternion, euler});
    ASSERT_NE(merged, nullptr);
    ASSERT_EQ(merged->m_TransformBindingCount, 1u);
    const kinetra::ClipValueIndexMap& first = *Clip(0).m_ValueMap;
    const kinetra::ClipValueIndexMap& second = *Clip(1).m_ValueMap;
    ASSERT_EQ(first.m_QuaternionCount, 1u);
    // Index 0 in these arrays is the one shared rotation. Each clip fills the array for its own
    // kind of rotation and has -1 in the other.
    EXPECT_EQ(first.m_QuaternionIndex[0], 0);
    EXPECT_EQ(first.m_EulerIndex[0], -1);
    EXPECT_EQ(second.m_QuaternionIndex[0], -1);
    EXPECT_EQ(second.m_EulerIndex[0], 1);
    EXPECT_EQ(second.m_EulerOrder[0], 2);
    EXPECT_EQ(Clip(1).m_CurveCount, 4);
    const kinetra::ValueArrayConstant& constant = *merged->m_SetBindings->m_Constant;
    ASSERT_EQ(constant.m_Count, 2u);
    EXPECT_EQ(constant.m_ValueArray[1].m_Type, kinetra::kQuaternionType);
    // m_Index counts within a type: the rotation is the second value of the set but the first
    // quaternion, hence 0.
    EXPECT_EQ(constant.m_ValueArray[1].m_Index, 0u);
}

TEST_F(SetTest, FloatsObjectsHumanCurvesAndTheGravityWeight)
{
    const uint32_t gravity = kinetra::GetKnownNameID(kinetra::kKnownNameGravityWeight);
    const uint32_t speed = kinetra::ComputeNameID("Speed");
    GenericBinding object = FloatProperty(324, 77);
    object.isPPtrCurve = 1;
    // Bindings take the curves in order: speed 0, the object 1, gravity weight 2, the human curve
    // 3 and the last float 4.
    AnimationClip* clip =
        clips.Keep(BuildAnimationClip(ClipBuilder().Dense(5, 1, 1, 0, {0, 0, 0, 0, 0}).Index(42, 3),
                                      {FloatProperty(95, speed), object, FloatProperty(95, gravity),
                                       FloatProperty(95, 555, 0, 8), FloatProperty(324, 5)}));
    // The clip refers to itself, which gives the test an instance ID it can compare with the
    // table.
    clip->m_PPtrCurveMapping.push_back(PPtr<Object>(clip));

    kinetra::memory::KinetraAllocator blob{kMemAnimation};
    std::vector<kinetra_testing::ValueSpec> parameters = {{kinetra::ComputeNameID("Other"), 1}, {speed, 1}};
    kinetra::ValueArrayConstant* controller = kinetra_testing::BuildValueConstant(parameters, blob);
    AnimationClip* list[] = {clip, nullptr};
    merged = CreateMergedClipBindings(list, 2, 1, controller, allocator);
    ASSERT_NE(merged, nullptr);
    // Three floats (the human curve takes no value), one object reference.
    ASSERT_EQ(merged->m_GenericBindingCount, 3u);
    ASSERT_EQ(merged->m_PPtrBindingCount, 1u);
    const AnimationSetBindings& set = *merged->m_SetBindings;
    // Positions are searched by attribute, so the test does not depend on the order in which the
    // merge puts the floats.
    int32_t speedPosition = -1, gravityPosition = -1;
    for (size_t i = 0; i < merged->m_GenericBindingCount; ++i)
    {
        if (merged->m_GenericBindings[i].attribute == speed)
            speedPosition = static_cast<int32_t>(i);
        if (merged->m_GenericBindings[i].attribute == gravity)
            gravityPosition = static_cast<int32_t>(i);
    }
    ASSERT_EQ(set.m_ParameterCount, 2u);
    // No clip binds "Other", so that parameter maps to -1, while "Speed" maps to its place among
    // the generic bindings.
    EXPECT_EQ(set.m_ParameterMap[0], -1);
    EXPECT_EQ(set.m_ParameterMap[1], speedPosition);
    EXPECT_EQ(set.m_GravityWeightIndex, gravityPosition);
    EXPECT_EQ(set.m_IntTableStride, 4u);
    // A null clip keeps its entry, with neither clip nor value map, so the indices of the list
    // still hold.
    EXPECT_EQ(set.m_Clips[1].m_Clip, nullptr);
    EXPECT_EQ(set.m_Clips[1].m_ValueMap, nullptr);
    // The object table holds the mapping's instance IDs; the object curve feeds integer 0.
    const kinetra::ClipValueIndexMap& map = *set.m_Clips[0].m_ValueMap;
    int32_t id = 0;
    std::memcpy(&id, map.m_IntTable, 4);
    EXPECT_EQ(id, clip->GetInstanceID());
    // This is the curve number within the clip: the object was bound second.
    EXPECT_EQ(map.m_IntIndex[0], 1);
    // The human curve index reaches past the animated bindings.
    EXPECT_EQ(set.m_Clips[0].m_CurveCount, 5);
    kinetra::DestroyValueArrayConstant(controller, blob);
}

TEST_F(SetTest, ControllerLayersMaskTheirSkeletonPaths)
{
    // A null controller yields no set, so there is nothing to keep or free here.
    EXPECT_EQ(CreateMergedClipBindingsForController(
                  nullptr, dynamic_array<PPtr<AnimationClip>>(kMemTempAlloc), allocator),
              nullptr);
    AnimationClip* clip = clips.Keep(
        BuildAnimationClip(ClipBuilder().Dense(7, 1, 1, 0, {0, 0, 0, 0, 0, 0, 0}),
                           {TransformChannel(0, kBindTransformPosition),
                            TransformChannel(kHips, kBindTransformPosition), FloatProperty(324, 5)}));
    kinetra_testing::ControllerBuilder builder;
    // Layer 0 has no mask, layer 1 names the hips with weight 1 and layer 2 names them with weight
    // 0.
    builder.layers.resize(3);
    builder.layers[1].mask = {{kHips, 1.0f}};
    builder.layers[2].mask = {{kHips, 0.0f}};
    builder.machines.resize(1);
    kinetra::memory::ChainedAllocator blob;
    kinetra::ControllerConstant* controller = builder.Build(blob);
    dynamic_array<PPtr<AnimationClip>> list(kMemTempAlloc);
    list.push_back(PPtr<AnimationClip>(clip));
    merged = CreateMergedClipBindingsForController(controller, list, allocator);
    ASSERT_NE(merged, nullptr);
    const AnimationSetBindings& set = *merged->m_SetBindings;
    ASSERT_EQ(set.m_LayerMaskCount, 3u);
    // The masks name just the hips, yet the root's position is on in layer 1 and off in layer 2
    // along with them. The float stays on in all three layers.
    struct Expect
    {
        uint8_t root, hips, floatValue;
    } expected[] = {{1, 1, 1}, {1, 1, 1}, {0, 0, 1}};
    for (uint32_t layer = 0; layer < 3; ++layer)
    {
        const kinetra::ValueArrayMask& mask = *set.m_LayerMasks[layer];
        ASSERT_EQ(mask.m_PositionCount, 2u);
        // Positions in path order: the root path 0, then the hips.
        EXPECT_EQ(mask.m_PositionValues[0], expected[layer].root) << layer;
        EXPECT_EQ(mask.m_PositionValues[1], expected[layer].hips) << layer;
        EXPECT_EQ(mask.m_FloatValues[0], expected[layer].floatValue) << layer;
    }
    // Frees the memory the controller was built in, so it has to come after the last use of the
    // controller.
    blob.Release();
}

TEST_F(SetTest, SamplingStatesFollowTheEntriesOrTheWholeClips)
{
    // The first clip samples 1 of its 4 curves (the hips stay constant); the
    // second has no muscle clip.
    AnimationClip* unbound = clips.Keep(NewAnimationClip("unbound"));
    Merge({ConstantHips(clips, 1, 1), unbound});
    ASSERT_NE(merged, nullptr);
    // Following the entry samples just the float: no constants and a buffer of 1. Taking the whole
    // clip adds the three hips constants, so the buffer holds 1 + 3 = 4.
    for (bool useEntry : {true, false})
    {
        ClipSamplingStates* states = CreateClipSamplingStates(*merged->m_SetBindings, useEntry, allocator);
        ASSERT_NE(states, nullptr);
        ASSERT_EQ(states->m_Count, 2u);
        ASSERT_NE(states->m_States[0], nullptr);
        // A clip without a muscle clip still counts in m_Count but has a null state, so users of
        // the array must check each element.
        EXPECT_EQ(states->m_States[1], nullptr);
        EXPECT_EQ(states->m_States[0]->m_ConstantCount, useEntry ? 0u : 3u) << useEntry;
        ASSERT_NE(states->m_Buffer, nullptr);
        EXPECT_EQ(states->m_Buffer->m_Count, useEntry ? 1u : 4u) << useEntry;
        // Freed in each pass, while the set the states were made from is still alive; TearDown
        // destroys that one.
        DestroyClipSamplingStates(states, allocator);
    }
}
