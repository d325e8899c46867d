#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/Animation/Clips/AnimationEvent.h"
#include "Runtime/Animation/Kinetra/Controller/ControllerMemory.h"
#include "Runtime/Animation/Kinetra/Controller/StateMachine.h"
#include "Runtime/Animation/Playables/AnimationClipPlayable.h"

class RuntimeAnimatorController;
class AnimationLayerMixerPlayable;

// Parameter access results, as bits.
enum ParameterResult : int32_t
{
    kParameterDone = 1,
    kParameterOtherType = 2,
    kParameterMissing = 4,
    kParameterNotValid = 8,
    kParameterCurveDriven = 16,
};

// Runs one controller for one animator: the per-animator controller state,
// a layer mixer below itself whose input i is layer i's two-input mixer (the
// state machines hang the state playables under those), one state machine
// advance per frame, the layer weights, parameters, state queries and state
// jumps. Main thread, but for the evaluation on the animator's job.
class AnimatorControllerPlayable : public AnimationPlayable, public kinetra::StateMachineMessageSender
{
public:
    // The per-animator controller state.
    class Memory
    {
    public:
        virtual ~Memory() = default;
        const kinetra::ControllerConstant* m_Constant = nullptr;
        kinetra::ControllerEvalInput* m_EvalInput = nullptr;
        kinetra::ControllerMemory* m_ControllerMemory = nullptr;
        kinetra::ControllerWorkspace* m_Workspace = nullptr;
        // 0: the memory is not packed.
        uint64_t m_PackedSize = 0;
    };

    AnimatorControllerPlayable();
    ~AnimatorControllerPlayable() override;

    void PrepareFrame(const FrameData& frameData) override;
    void ReleaseScriptHandle() override;
    void AllocateMemory(const AnimationPlayableConstant& constant) override;
    void Evaluate(const AnimationPlayableConstant& constant, const AnimationPlayableInput& input,
                  kinetra::PlayableEvalOutput& output) override;
    // The controller's clips (null for an entry that does not resolve).
    void CollectAnimationClips(dynamic_array<AnimationClip*>& clips) override;
    // Pose playables under layer i capture that layer's previous output; the
    // layers take their body masks.
    void PrepareEvaluation(const AnimationPlayableConstant& constant, kinetra::PlayableEvalOutput* output) override;
    void CollectControllerPlayables(dynamic_array<AnimatorControllerPlayable*>& playables) override;
    void DeallocateMemory() override;
    void AddObjectLinks(ObjectLinkList& links) override;
    Object* GetAsset() const override;

    void SetAnimatorController(RuntimeAnimatorController* controller);
    RuntimeAnimatorController* GetAnimatorController() const { return m_Controller; }
    void Rebuild();
    void ReleaseMemory();
    void CheckControllerConstant();
    void UpdateStateMachines(float deltaTime);
    // The memory packed into one block of the allocator (the packed size
    // remembers it); false when no block can be had.
    bool PackMemory(kinetra::memory::Allocator& allocator);
    // Takes a recorded memory for playback; the state playables go.
    bool RestoreMemory(const kinetra::ControllerMemory& recorded, kinetra::memory::Allocator& allocator);
    void AdvanceFirstEval();

    virtual int32_t GetFloat(uint32_t id, float& value) const;
    virtual int32_t SetFloat(uint32_t id, const float* value);
    virtual int32_t GetInteger(uint32_t id, int32_t& value) const;
    virtual int32_t SetInteger(uint32_t id, const int32_t* value);
    virtual int32_t GetBool(uint32_t id, bool& value) const;
    virtual int32_t SetBool(uint32_t id, const bool* value);
    virtual int32_t ResetTrigger(uint32_t id);
    virtual int32_t SetTrigger(uint32_t id);

    // The sender's side: valid while a memory exists.
    bool IsValid() const override { return m_Memory.m_ControllerMemory != nullptr; }
    bool HasStateMachineBehaviours() const override { return !m_BehaviourInstances.empty(); }
    void SendStateMachineMessage(uint32_t message, uint32_t fullPathID, int32_t layerIndex) override;

    int32_t GetLayerCount() const;
    // The layer asks for the inverse-kinematics pass ("m_IKPass"); false out of range.
    bool HasIKPass(int32_t layer) const;
    // A layer's state of the last update wants IK on the feet.
    bool GetIKOnFeet() const;
    bool ValidateLayerIndex(int32_t layer) const;
    kinetra::StateMachineMemory* GetLayerStateMachineMemory(int32_t layer) const;
    bool IsInTransition(int32_t layer) const;
    // which: 0 current, 1 next (during a transition), 2 exit.
    bool GetAnimatorStateInfo(int32_t layer, int32_t which, ClipStateInformation& info) const;
    bool GetStateInfo(int32_t layer, uint32_t stateIndex, ClipStateInformation& info) const;
    bool FindStateInLayers(uint32_t stateID, int32_t& layer, int32_t& stateIndex) const;
    bool ValidateGotoState(int32_t& layer, uint32_t stateID) const;
    bool GotoState(int32_t layer, uint32_t stateID, float normalizedTime, float transitionDuration,
                   float transitionTime);

    const Memory& GetMemory() const { return m_Memory; }
    AnimationLayerMixerPlayable* GetLayerMixer() const;

private:
    void BuildGraph();
    void DestroyInputTree(AnimationPlayable* mixer, int32_t index);
    int32_t FindParameter(uint32_t id, uint32_t type, bool setter, const kinetra::ValueConstant*& entry) const;

    RuntimeAnimatorController* m_Controller = nullptr;
    Memory m_Memory;
    dynamic_array<int32_t> m_BehaviourInstances{kMemDynamicArray};
    // The controller's clips and their muscle clips by clip index.
    dynamic_array<AnimationClip*> m_Clips{kMemDynamicArray};
    dynamic_array<const kinetra::ClipMuscleConstant*> m_ClipMuscles{kMemDynamicArray};
    int32_t m_LastFrameCounter = -1;
};
