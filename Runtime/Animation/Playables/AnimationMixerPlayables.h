#pragma once

#include "Runtime/Animation/Playables/AnimationPlayable.h"

// The blending kinds: a weighted average of the inputs, inputs applied as
// override or additive layers with masks, and a replay of a captured pose.

class AnimationMixerPlayable : public AnimationPlayable
{
public:
    void Evaluate(const AnimationPlayableConstant& constant, const AnimationPlayableInput& input,
                  kinetra::PlayableEvalOutput& output) override;
};

struct LayerMixerLayer
{
    bool m_RootMotion = false;
    bool m_Additive = false;
    // Null: the layer writes every value.
    const kinetra::ValueArrayMask* m_ValueMask = nullptr;
    // Null: the input's mask.
    const kinetra::HumanPoseMask* m_HumanPoseMask = nullptr;
};

class AnimationLayerMixerPlayable : public AnimationPlayable
{
public:
    AnimationLayerMixerPlayable();
    ~AnimationLayerMixerPlayable() override;

    bool SetInput(Playable* playable, int32_t index) override;
    void ReleaseScriptHandle() override;
    void AllocateMemory(const AnimationPlayableConstant& constant) override;
    void Evaluate(const AnimationPlayableConstant& constant, const AnimationPlayableInput& input,
                  kinetra::PlayableEvalOutput& output) override;

    // The layer of an input slot (null past the slots).
    LayerMixerLayer* GetLayer(int32_t index);
    const LayerMixerLayer* GetLayer(int32_t index) const;
    // The persistent output of a layer, once allocated.
    kinetra::PlayableEvalOutput* GetLayerOutput(int32_t index) const;

private:
    void FreeLayerOutputs();

    dynamic_array<kinetra::PlayableEvalOutput*> m_LayerOutputs{kMemDynamicArray};
    dynamic_array<LayerMixerLayer> m_Layers{kMemDynamicArray};
    bool m_KeepLayerOutputs = true;
};

class AnimationPosePlayable : public AnimationPlayable
{
public:
    ~AnimationPosePlayable() override;

    void ReleaseScriptHandle() override;
    void AllocateMemory(const AnimationPlayableConstant& constant) override;
    void PrepareEvaluation(const AnimationPlayableConstant& constant,
                           kinetra::PlayableEvalOutput* output) override;
    void Evaluate(const AnimationPlayableConstant& constant, const AnimationPlayableInput& input,
                  kinetra::PlayableEvalOutput& output) override;

    // Set by the state machine right after it builds the playable.
    bool m_CaptureRequested = false;
    const kinetra::PlayableEvalOutput* GetCapturedOutput() const { return m_Captured; }

private:
    kinetra::PlayableEvalOutput* m_Captured = nullptr;
};
