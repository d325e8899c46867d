#pragma once

#include <cstdint>

#include "Runtime/Animation/Kinetra/Clip/ClipMuscle.h"
#include "Runtime/Animation/Kinetra/Clip/ClipSampling.h"
#include "Runtime/Animation/Kinetra/Controller/ControllerMemory.h"
#include "Runtime/Animation/Playables/AnimationPlayable.h"

// The state of the clip's state as the state machine last wrote it; copied
// into event records.
struct ClipStateInformation
{
    uint32_t m_NameID = 0;
    uint32_t m_PathID = 0;
    uint32_t m_FullPathID = 0;
    float m_NormalizedTime = 0;
    float m_Length = 0;
    float m_Speed = 0;
    float m_SpeedMultiplier = 0;
    uint32_t m_TagID = 0;
    int32_t m_Loop = 0;
};
static_assert(sizeof(ClipStateInformation) == sizeof(AnimatorStateInfo),
              "the state information scripts receive");

// Samples one clip: its time advances with the graph (or the state machine
// writes it), and each evaluation writes the clip's values, root motion and
// human pose.
class AnimationClipPlayable : public AnimationPlayable
{
public:
    // What binding the clip to the animator's set found.
    struct Memory
    {
        ~Memory() = default;
        const kinetra::ClipMuscleConstant* m_Muscle = nullptr;
        const AnimationSetClip* m_Binding = nullptr;
        kinetra::ClipSamplingState* m_State = nullptr;
    };

    AnimationClipPlayable() = default;
    ~AnimationClipPlayable() override;

    void PrepareFrame(const FrameData& frameData) override;
    void SetTime(double time) override;
    double GetTime() const override { return static_cast<double>(m_Time); }
    void ReleaseScriptHandle() override;

    void AllocateMemory(const AnimationPlayableConstant& constant) override;
    void Evaluate(const AnimationPlayableConstant& constant, const AnimationPlayableInput& input,
                  kinetra::PlayableEvalOutput& output) override;
    void CollectAnimationClips(dynamic_array<AnimationClip*>& clips) override;
    void CollectAnimationEvents(dynamic_array<ClipEventRecord>& events, float weight) override;
    void DeallocateMemory() override;
    Object* GetAsset() const override;
    void SetMessageMask(uint32_t mask) override { m_MessageMask = mask; }

    void SetClip(AnimationClip* clip) { m_Clip = clip; }
    AnimationClip* GetClip() const { return m_Clip; }
    const Memory& GetMemory() const { return m_Memory; }
    float GetPreviousTime() const { return m_PreviousTime; }

    float m_TimeScale = 1.0f;
    bool m_Mirror = false;
    float m_CycleOffset = 0;
    bool m_WriteDefaults = true;
    uint32_t m_MessageMask = 128;
    const kinetra::StateMachineMemory* m_StateMemory = nullptr;
    ClipStateInformation m_StateInfo;
    float m_Speed = 1.0f;

private:
    void FreeSamplingState();

    Memory m_Memory;
    float m_Time = 0;
    float m_PreviousTime = 0;
    AnimationClip* m_Clip = nullptr;
    int32_t m_LastFrameCounter = -1;
};
