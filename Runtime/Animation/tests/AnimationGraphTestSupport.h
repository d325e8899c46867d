/*
 * Merges the bindings of a test's clips into one set and drives small playable trees over it.
 * GraphBuilder turns the set into a shared constant and makes nodes, trees and outputs from its
 * own allocator. A test creates and joins nodes, registers the top one with Root, takes an Output,
 * then calls Run or evaluates a node directly. Flags on the constant are set before Root and
 * Output, because both use it when they allocate. Results are read by attribute, through the slot
 * the set gave it.
 */
#pragma once

// Playable graphs over built clips: the clips' set from
// CreateMergedClipBindingsForClips gives the constant, so no Animator is needed.

#include <vector>

#include "Runtime/Animation/Bindings/MergedClipBindings.h"
#include "Runtime/Animation/Playables/AnimationClipPlayable.h"
#include "Runtime/Animation/Playables/AnimationMixerPlayables.h"
#include "Runtime/Animation/tests/AnimationSetTestSupport.h"

namespace animation_testing
{
// A clip of dense float curves on class 324, one per attribute, holding
// `values` over frames 0 and 1 (start values as its value deltas).
inline AnimationClip* FloatClip(const std::vector<uint32_t>& attributes, const std::vector<float>& values,
                                const std::vector<float>& later = {},
                                const std::vector<kinetra::ValueDelta>& startsAndStops = {})
{
    // Without `later` the second frame repeats the first and the curve is flat. With {2} and {4}
    // it rises, and a sample at 0.5 gives 3.
    const std::vector<float>& second = later.empty() ? values : later;
    std::vector<float> samples(values);
    // Samples go frame by frame, not curve by curve: {4, 6} without `later` becomes {4, 6, 4, 6}.
    // So `values` needs one entry per attribute.
    samples.insert(samples.end(), second.begin(), second.end());
    std::vector<GenericBinding> bindings;
    std::vector<kinetra::ValueDelta> deltas;
    for (size_t i = 0; i < attributes.size(); ++i)
    {
        bindings.push_back(FloatProperty(324, attributes[i]));
        // Curves past the end of `startsAndStops` get a start and stop of 0, so there is still one
        // delta per curve.
        deltas.push_back(i < startsAndStops.size() ? startsAndStops[i] : kinetra::ValueDelta{0, 0});
    }
    kinetra_testing::ClipBuilder builder;
    builder.Dense(static_cast<uint32_t>(attributes.size()), 2, 1, 0, samples).Deltas(deltas).Times(0, 1);
    return BuildAnimationClip(builder, bindings);
}

class GraphBuilder
{
public:
    explicit GraphBuilder(std::vector<AnimationClip*> clips) : m_Clips(std::move(clips))
    {
        m_Set = CreateMergedClipBindingsForClips(m_Clips.data(), static_cast<uint32_t>(m_Clips.size()),
                                                 m_Allocator);
        const AnimationSetBindings& set = *m_Set->m_SetBindings;
        m_Defaults = kinetra::CreateValueArray(*set.m_Constant, m_Allocator);
        constant.m_Values = set.m_Constant;
        // SetDefault writes to this same array, so a default changed after construction is seen by
        // the next evaluation.
        constant.m_DefaultValues = m_Defaults;
        constant.m_ClipBindings = set.m_Clips;
        constant.m_ClipCount = set.m_ClipCount;
        constant.m_GravityWeightIndex = set.m_GravityWeightIndex;
        constant.m_IntegerCurveStride = set.m_IntTableStride;
        evalInput.m_DeltaTime = 1;
        input.m_EvalInput = &evalInput;
    }
    ~GraphBuilder()
    {
        // A node is destroyed through its root, so it belongs in exactly one registered tree.
        for (AnimationPlayable* root : m_Roots)
        {
            ReleaseAnimationPlayableTree(root);
            root->DestroyTree(m_Allocator);
        }
        for (kinetra::PlayableEvalOutput* output : m_Outputs)
            kinetra::DestroyPlayableEvalOutput(output, m_Allocator);
        kinetra::DestroyValueArray(m_Defaults, m_Allocator);
        DestroyMergedClipBindings(m_Set, m_Allocator);
    }

    // The float slot of an attribute, or -1.
    int32_t FloatIndex(uint32_t attribute) const
    {
        // The position in the set's value array is not yet the slot: the entry found there holds
        // the index into the float values.
        const int32_t position = kinetra::FindValueIndex(constant.m_Values, attribute);
        return position < 0 ? -1 : static_cast<int32_t>(constant.m_Values->m_ValueArray[position].m_Index);
    }
    void SetDefault(uint32_t attribute, float value)
    {
        // The attribute has to be one of the set's, as FloatIndex gives -1 for others.
        m_Defaults->m_FloatValues[FloatIndex(attribute)] = value;
    }

    AnimationClipPlayable* ClipPlayable(AnimationClip* clip, float time = 0)
    {
        AnimationClipPlayable* playable = NewAnimationPlayable<AnimationClipPlayable>(m_Allocator);
        playable->SetClip(clip);
        playable->SetTime(time);
        return playable;
    }
    template <class T> T* Node() { return NewAnimationPlayable<T>(m_Allocator); }
    // Inputs connected in order with their weights.
    template <class T> T* Mix(std::vector<std::pair<AnimationPlayable*, float>> inputs)
    {
        T* mixer = Node<T>();
        for (size_t i = 0; i < inputs.size(); ++i)
        {
            // An empty slot is still added, so that input i and weight i stay in step.
            if (inputs[i].first != nullptr)
                ConnectAnimationPlayables(inputs[i].first, mixer, -1, -1);
            else
                mixer->SetInput(nullptr, -1);
            Playable::SetInputWeight(mixer, static_cast<int32_t>(i), inputs[i].second);
        }
        return mixer;
    }
    // The tree is released and destroyed with the builder.
    AnimationPlayable* Root(AnimationPlayable* root)
    {
        m_Roots.push_back(root);
        AllocateAnimationPlayableTree(root, constant);
        return root;
    }
    kinetra::PlayableEvalOutput* Output()
    {
        m_Outputs.push_back(kinetra::CreatePlayableEvalOutput(*constant.m_Values, constant.m_RootMotion,
                                                              constant.m_Humanoid, constant.m_NoSecondPose,
                                                              m_Allocator));
        return m_Outputs.back();
    }
    // Prepare, evaluate and finish a tree into the output.
    void Run(AnimationPlayable* root, kinetra::PlayableEvalOutput& output)
    {
        root->PrepareEvaluation(constant, nullptr);
        PrepareAnimationOutput(constant, input, output);
        root->Evaluate(constant, input, output);
        FinishAnimationOutput(constant, input, output);
    }
    float Value(const kinetra::PlayableEvalOutput& output, uint32_t attribute) const
    {
        return output.m_Values->m_FloatValues[FloatIndex(attribute)];
    }
    uint8_t Written(const kinetra::PlayableEvalOutput& output, uint32_t attribute) const
    {
        // After a bare Evaluate, 1 means that the tree wrote the value. After Run the sense is
        // reversed: 1 marks a value that was filled from the defaults.
        return output.m_ValuesMask->m_FloatValues[FloatIndex(attribute)];
    }

    AnimationPlayableConstant constant;
    kinetra::AvatarEvalInput evalInput;
    AnimationPlayableInput input;

private:
    kinetra::memory::KinetraAllocator m_Allocator{kMemAnimation};
    std::vector<AnimationClip*> m_Clips;
    MergedClipBindings* m_Set = nullptr;
    kinetra::ValueArray* m_Defaults = nullptr;
    std::vector<AnimationPlayable*> m_Roots;
    std::vector<kinetra::PlayableEvalOutput*> m_Outputs;
};
} // namespace animation_testing
