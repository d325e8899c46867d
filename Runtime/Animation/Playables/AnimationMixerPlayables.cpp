/*
 * Blends or replays what connected playables produce into one PlayableEvalOutput, whose
 * m_ValuesMask marks the values that were written. The weighted mixer evaluates its inputs one by
 * one into a scratch output and sums them. The layer mixer applies its inputs in slot order, later
 * over earlier, and can keep the output of each layer between evaluations. The pose playable
 * copies an output once and replays it. The persistent outputs exist only after AllocateMemory;
 * without them layers evaluate into scratch and the pose playable writes nothing.
 */
#include "Runtime/Animation/Playables/AnimationMixerPlayables.h"

#include "Runtime/Animation/Kinetra/Human/HumanPoseOps.h"
#include "Runtime/Animation/Kinetra/RootMotion/RootMotionRecord.h"

using namespace kinetra;

namespace
{
// Returns a copy, so a caller can clear bits (the layer mixer does for missing hands) without
// changing the shared mask. Null means no restriction.
HumanPoseMask MaskOf(const HumanPoseMask* mask)
{
    return mask != nullptr ? *mask : FullHumanPoseMask();
}

// A temporary output of the constant's shape, freed with the scope.
struct TemporaryOutput
{
    // Held by reference and used by the destructor, so the allocator must be declared before this
    // object and outlive it.
    memory::Allocator& allocator;
    PlayableEvalOutput* output = nullptr;
    // Created on first use and then reused, so an evaluation whose layers all have their own
    // outputs allocates nothing here. The contents carry over between uses. After a failed
    // creation it returns null, and the next call tries again.
    PlayableEvalOutput* Get(const AnimationPlayableConstant& constant)
    {
        if (output == nullptr)
            output = CreatePlayableEvalOutput(AnimationValueCounts(constant), constant.m_RootMotion,
                                              constant.m_Humanoid, constant.m_NoSecondPose, allocator);
        return output;
    }
    ~TemporaryOutput() { DestroyPlayableEvalOutput(output, allocator); }
};

// The values themselves stay as they are; only the mask says they are not written, and
// FinishAnimationOutput later puts defaults where nothing is marked.
void WriteNothing(const AnimationPlayableConstant& constant, PlayableEvalOutput& output)
{
    FillValueArrayMask(*output.m_ValuesMask, false);
    ResetAnimationOutputMotion(constant, output);
}
} // namespace

// The first pass only counts usable inputs, so the simple cases return before anything is
// allocated; the second evaluates and accumulates. With inputs at 0.25 and 0.5 the sum ends at
// 0.75, while a value that only the second input writes has gathered 0.5, which is why weights are
// tracked per value as well as in total.
void AnimationMixerPlayable::Evaluate(const AnimationPlayableConstant& constant,
                                      const AnimationPlayableInput& input, PlayableEvalOutput& output)
{
    // 1. The weighted inputs.
    int32_t weighted = 0;
    AnimationPlayable* single = nullptr;
    float singleWeight = 0;
    for (int32_t i = 0; i < GetInputCount(); ++i)
    {
        AnimationPlayable* node = GetAnimationInput(i);
        const float w = GetInput(i).weight;
        // The negated test also skips a NaN weight, along with zero and negative ones. The second
        // pass must use the same condition, or it would add inputs that were not counted here.
        if (node == nullptr || !(w > 0))
            continue;
        ++weighted;
        single = node;
        singleWeight = w;
    }
    // 2. None: nothing written.
    if (weighted == 0)
    {
        WriteNothing(constant, output);
        return;
    }
    // 3. One at full weight: straight into the output.
    if (weighted == 1 && singleWeight == 1.0f)
    {
        // A lone input at 0.5 does not take this path: its missing half has to come from the
        // defaults in step 5.
        single->Evaluate(constant, input, output);
        return;
    }

    // 4. The weighted sum.
    const bool motion = (constant.m_RootMotion || constant.m_Humanoid) && output.m_RootMotion != nullptr;
    const bool humanoid = constant.m_Humanoid && output.m_HumanPose != nullptr;
    const HumanPoseMask mask = MaskOf(input.m_HumanPoseMask);
    memory::KinetraAllocator temp(kMemTempAlloc);
    ValueArrayWeight* weights = CreateValueArrayWeight(AnimationValueCounts(constant), temp);
    TemporaryOutput scratch{temp};
    PlayableEvalOutput* evaluated = scratch.Get(constant);
    if (weights == nullptr || evaluated == nullptr)
    {
        // The weights have no owning object, so this exit and the normal one both free them by
        // hand. The scratch output is freed by its destructor, which runs before temp is destroyed
        // because scratch was declared later.
        DestroyValueArrayWeight(weights, temp);
        WriteNothing(constant, output);
        return;
    }
    // The accumulate calls below add to what output already holds, so everything they touch has to
    // be cleared first, under the same conditions.
    ClearValueArrayMask(*output.m_ValuesMask);
    if (motion)
        ClearRootMotionRecord(*output.m_RootMotion);
    if (humanoid)
    {
        ClearHumanPoseAccumulator(*output.m_HumanPose);
        if (output.m_SecondHumanPose != nullptr)
            ClearHumanPoseAccumulator(*output.m_SecondHumanPose);
    }
    float sum = 0;
    for (int32_t i = 0; i < GetInputCount(); ++i)
    {
        AnimationPlayable* node = GetAnimationInput(i);
        const float w = GetInput(i).weight;
        if (node == nullptr || !(w > 0))
            continue;
        // The same scratch output serves all inputs, so its result must be accumulated before the
        // next iteration overwrites it.
        node->Evaluate(constant, input, *evaluated);
        AccumulateValueArray(*output.m_Values, *weights, *output.m_ValuesMask, *evaluated->m_Values,
                             *evaluated->m_ValuesMask, w);
        if (motion && evaluated->m_RootMotion != nullptr)
            AccumulateRootMotionRecord(*output.m_RootMotion, *evaluated->m_RootMotion, constant.m_RootMotion,
                                       constant.m_Humanoid, mask, w);
        if (humanoid && evaluated->m_HumanPose != nullptr)
        {
            AccumulateHumanPose(*output.m_HumanPose, *evaluated->m_HumanPose, w);
            if (output.m_SecondHumanPose != nullptr && evaluated->m_SecondHumanPose != nullptr)
                AccumulateHumanPose(*output.m_SecondHumanPose, *evaluated->m_SecondHumanPose, w);
        }
        sum += w;
    }

    // 5. Missing weight filled with the defaults.
    CompleteValueArray(*output.m_Values, *output.m_ValuesMask, *weights, constant.m_DefaultValues);
    // The sum is above 0 here, because step 2 has already returned when no input had a positive
    // weight.
    if (motion)
        FinishAccumulatedRootMotion(*output.m_RootMotion, constant.m_RootMotion, constant.m_Humanoid, mask,
                                    sum);
    if (humanoid)
    {
        NormalizeHumanPoseAccumulator(*output.m_HumanPose, sum);
        if (output.m_SecondHumanPose != nullptr)
            NormalizeHumanPoseAccumulator(*output.m_SecondHumanPose, sum);
    }
    DestroyValueArrayWeight(weights, temp);
}

AnimationLayerMixerPlayable::AnimationLayerMixerPlayable() = default;

AnimationLayerMixerPlayable::~AnimationLayerMixerPlayable()
{
    FreeLayerOutputs();
}

// Emptying the array keeps a later call, such as the destructor's after ReleaseScriptHandle, from
// freeing the same outputs again, and makes AllocateMemory see a size mismatch and build new ones.
void AnimationLayerMixerPlayable::FreeLayerOutputs()
{
    for (PlayableEvalOutput* output : m_LayerOutputs)
        DestroyPlayableEvalOutput(output, m_Allocator);
    m_LayerOutputs.clear();
}

// Keeps one layer entry per input slot. The persistent outputs are not resized here: a slot added
// after allocation evaluates into scratch until the memory is released and allocated again.
bool AnimationLayerMixerPlayable::SetInput(Playable* playable, int32_t index)
{
    const bool connected = AnimationPlayable::SetInput(playable, index);
    if (connected)
        m_Layers.resize_initialized(static_cast<size_t>(GetInputCount()));
    return connected;
}

void AnimationLayerMixerPlayable::ReleaseScriptHandle()
{
    // Has to be tested before the base call, which resets m_MemoryAllocated.
    if (m_MemoryAllocated)
        FreeLayerOutputs();
    AnimationPlayable::ReleaseScriptHandle();
}

// The pointer leads into m_Layers, so do not hold it across SetInput, which resizes that array.
LayerMixerLayer* AnimationLayerMixerPlayable::GetLayer(int32_t index)
{
    return index >= 0 && static_cast<size_t>(index) < m_Layers.size() ? &m_Layers[index] : nullptr;
}

const LayerMixerLayer* AnimationLayerMixerPlayable::GetLayer(int32_t index) const
{
    return index >= 0 && static_cast<size_t>(index) < m_Layers.size() ? &m_Layers[index] : nullptr;
}

// Also null when creating that layer's output failed.
PlayableEvalOutput* AnimationLayerMixerPlayable::GetLayerOutput(int32_t index) const
{
    return index >= 0 && static_cast<size_t>(index) < m_LayerOutputs.size() ? m_LayerOutputs[index] : nullptr;
}

void AnimationLayerMixerPlayable::AllocateMemory(const AnimationPlayableConstant& constant)
{
    if (m_KeepLayerOutputs && !m_MemoryAllocated)
    {
        if (m_LayerOutputs.size() != static_cast<size_t>(GetInputCount()))
        {
            FreeLayerOutputs();
            // A failed creation is stored as null, so that index and input slot stay aligned;
            // Evaluate tests for it.
            for (int32_t i = 0; i < GetInputCount(); ++i)
                m_LayerOutputs.push_back(CreatePlayableEvalOutput(*constant.m_Values, constant.m_RootMotion,
                                                                  constant.m_Humanoid,
                                                                  constant.m_NoSecondPose, m_Allocator));
        }
        // Layer 0's values are handed to the inputs as m_BaseValues before any evaluation has
        // filled them, so they start from the defaults.
        for (PlayableEvalOutput* output : m_LayerOutputs)
            if (output != nullptr && constant.m_DefaultValues != nullptr)
                CopyValueArray(*constant.m_DefaultValues, *output->m_Values);
    }
    m_MemoryAllocated = true;
}

// With no slots, or none of positive weight among several, the mask goes from all true in step 2
// to all false in step 6, the same result as WriteNothing.
void AnimationLayerMixerPlayable::Evaluate(const AnimationPlayableConstant& constant,
                                           const AnimationPlayableInput& input, PlayableEvalOutput& output)
{
    // Layer 0's output also supplies the base values, so if it is missing no persistent output is
    // used and all layers go through scratch.
    const bool keep = m_KeepLayerOutputs && !m_LayerOutputs.empty() && m_LayerOutputs[0] != nullptr;
    auto layerInput = [&](const LayerMixerLayer& layer)
    {
        AnimationPlayableInput derived;
        derived.m_EvalInput = input.m_EvalInput;
        derived.m_Additive = layer.m_Additive;
        derived.m_HumanPoseMask =
            layer.m_HumanPoseMask != nullptr ? layer.m_HumanPoseMask : input.m_HumanPoseMask;
        // When layer 0 starts evaluating, this still holds its result from the previous
        // evaluation, or the defaults. Later layers see what layer 0 has just written, or its last
        // result if it has no weight now.
        derived.m_BaseValues = keep ? m_LayerOutputs[0]->m_Values : nullptr;
        return derived;
    };
    const bool humanoid = constant.m_Humanoid && output.m_HumanPose != nullptr;
    // Used for a slot without a layer entry: override, no masks of its own and no root motion.
    const LayerMixerLayer noLayer;

    // 1. One slot: its input straight into the output, whatever its weight.
    if (GetInputCount() == 1)
    {
        const LayerMixerLayer& layer = m_Layers.empty() ? noLayer : m_Layers[0];
        AnimationPlayable* node = GetAnimationInput(0);
        if (node == nullptr)
        {
            WriteNothing(constant, output);
            return;
        }
        const AnimationPlayableInput derived = layerInput(layer);
        node->Evaluate(constant, derived, output);
        // Here a set entry already means written, as the input left it, so the layer mask applies
        // directly and no inversion follows.
        if (layer.m_ValueMask != nullptr)
            AndValueArrayMask(*output.m_ValuesMask, *layer.m_ValueMask);
        const HumanPoseMask mask = MaskOf(derived.m_HumanPoseMask);
        if (humanoid)
            ApplyHumanPoseMask(*output.m_HumanPose, mask);
        // Copied only after the node has evaluated, since until then m_BaseValues has to show the
        // previous result.
        if (keep)
            CopyPlayableEvalOutput(output, *m_LayerOutputs[0], constant.m_RootMotion, constant.m_Humanoid,
                                   mask);
        return;
    }

    // 2. A set mask entry marks a value no layer has written yet.
    FillValueArrayMask(*output.m_ValuesMask, true);
    ResetAnimationOutputMotion(constant, output);

    const Human* human = constant.m_Avatar != nullptr ? constant.m_Avatar->m_Human.Get() : nullptr;
    memory::KinetraAllocator temp(kMemTempAlloc);
    TemporaryOutput scratch{temp};
    for (int32_t i = 0; i < GetInputCount(); ++i)
    {
        AnimationPlayable* node = GetAnimationInput(i);
        const float w = GetInput(i).weight;
        if (node == nullptr || !(w > 0))
            continue;
        const LayerMixerLayer& layer = static_cast<size_t>(i) < m_Layers.size() ? m_Layers[i] : noLayer;
        // Layers without an output of their own can share scratch because each is blended into
        // output before the next one evaluates.
        PlayableEvalOutput* target =
            keep && static_cast<size_t>(i) < m_LayerOutputs.size() && m_LayerOutputs[i]
                ? m_LayerOutputs[i]
                : scratch.Get(constant);
        if (target == nullptr)
            continue;

        // 3. The layer's values over what earlier layers wrote.
        const AnimationPlayableInput derived = layerInput(layer);
        node->Evaluate(constant, derived, *target);
        // In the target a set entry means written, the opposite of output's mask during this loop.
        // Masking before the blend leaves the excluded values open to later layers.
        if (layer.m_ValueMask != nullptr)
            AndValueArrayMask(*target->m_ValuesMask, *layer.m_ValueMask);
        BlendValueArrayLayer(*constant.m_DefaultValues, *target->m_Values, *target->m_ValuesMask,
                             layer.m_Additive, *output.m_Values, *output.m_ValuesMask, w);

        // 4. Override layers blend the motion; additive ones add none.
        HumanPoseMask mask = MaskOf(derived.m_HumanPoseMask);
        const bool layerRootMotion = constant.m_RootMotion && layer.m_RootMotion;
        // A humanoid's record is blended even if the layer carries no root motion; layerRootMotion
        // is then passed as false.
        if (!layer.m_Additive && (layerRootMotion || constant.m_Humanoid) && output.m_RootMotion != nullptr &&
            target->m_RootMotion != nullptr)
            BlendRootMotionRecord(*output.m_RootMotion, *target->m_RootMotion, layerRootMotion,
                                  constant.m_Humanoid, mask, w);

        // 5. The pose, with the hands the avatar has.
        if (humanoid && target->m_HumanPose != nullptr)
        {
            // Cleared only after the root motion blend has used the full mask. Without a human
            // both hands are dropped.
            if (human == nullptr || !human->m_HasLeftHand)
                mask.Set(HumanPoseMask::kLeftHandBit, false);
            if (human == nullptr || !human->m_HasRightHand)
                mask.Set(HumanPoseMask::kRightHandBit, false);
            auto blend = layer.m_Additive ? &BlendHumanPoseAdditive : &BlendHumanPoseOverride;
            blend(*output.m_HumanPose, *target->m_HumanPose, mask, w);
            // The second pose follows the root bit: a layer that masks the root out leaves what
            // earlier layers put there.
            if (output.m_SecondHumanPose != nullptr && target->m_SecondHumanPose != nullptr &&
                mask.Test(HumanPoseMask::kRootBit))
                blend(*output.m_SecondHumanPose, *target->m_SecondHumanPose, mask, w);
        }
    }
    // 6. A set entry marks a written value again.
    InvertValueArrayMask(*output.m_ValuesMask);
}

AnimationPosePlayable::~AnimationPosePlayable()
{
    DestroyPlayableEvalOutput(m_Captured, m_Allocator);
}

void AnimationPosePlayable::ReleaseScriptHandle()
{
    if (m_MemoryAllocated)
    {
        DestroyPlayableEvalOutput(m_Captured, m_Allocator);
        // The destructor destroys m_Captured too, and AllocateMemory creates a new one only when
        // it is null.
        m_Captured = nullptr;
    }
    AnimationPlayable::ReleaseScriptHandle();
}

// The flag is set even if the creation fails, so it is not tried again until a release clears the
// flag; meanwhile Evaluate writes nothing.
void AnimationPosePlayable::AllocateMemory(const AnimationPlayableConstant& constant)
{
    if (!m_MemoryAllocated && m_Captured == nullptr)
        m_Captured = CreatePlayableEvalOutput(*constant.m_Values, constant.m_RootMotion, constant.m_Humanoid,
                                              constant.m_NoSecondPose, m_Allocator);
    m_MemoryAllocated = true;
}

// A request stays pending while output or m_Captured is null. The first call that has both serves
// it and drops the flag, so later calls leave the captured pose unchanged.
void AnimationPosePlayable::PrepareEvaluation(const AnimationPlayableConstant& constant,
                                              PlayableEvalOutput* output)
{
    if (m_CaptureRequested && output != nullptr && m_Captured != nullptr)
    {
        // Captured with the full mask because Evaluate applies the input's mask at replay, so one
        // capture can serve different masks.
        CopyPlayableEvalOutput(*output, *m_Captured, constant.m_RootMotion, constant.m_Humanoid,
                               FullHumanPoseMask());
        m_CaptureRequested = false;
    }
    AnimationPlayable::PrepareEvaluation(constant, output);
}

void AnimationPosePlayable::Evaluate(const AnimationPlayableConstant& constant,
                                     const AnimationPlayableInput& input, PlayableEvalOutput& output)
{
    if (m_Captured == nullptr)
    {
        WriteNothing(constant, output);
        return;
    }
    CopyPlayableEvalOutput(*m_Captured, output, constant.m_RootMotion, constant.m_Humanoid,
                           MaskOf(input.m_HumanPoseMask));
}
