#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/Animation/Clips/AnimationEvent.h"
#include "Runtime/Animation/Kinetra/Controller/ControllerMemory.h"
#include "Runtime/Animation/Kinetra/Controller/StateMachine.h"
#include "Runtime/Animation/Playables/AnimationClipPlayable.h"

class RuntimeAnimatorController;
class AnimationLayerMixerPlayable;
class Animator;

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
class AnimatorControllerPlayable : public AnimationPlayable, public kinetra::IStateMachineBehaviourSender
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
    // A controller playable with a managed twin: the long forms of the
    // behaviours' callbacks receive that twin.
    explicit AnimatorControllerPlayable(ScriptingObjectPtr twin);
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
    void PrepareEvaluation(const AnimationPlayableConstant& constant,
                           kinetra::PlayableEvalOutput* output) override;
    void CollectControllerPlayables(dynamic_array<AnimatorControllerPlayable*>& playables) override;
    // One instance per listed behaviour: a clone (hide flags 61) per
    // animator, or the listed behaviour itself when its class is shared
    // between animators.
    void CreateStateMachineBehaviours(Animator* animator) override;
    // Clones go at once (or once the messages being delivered are through);
    // shared behaviours stay.
    void DestroyStateMachineBehaviours() override;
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
    // Called by the state machines during their update, which may run on a
    // worker: the message waits for DeliverStateMachineMessages (the next
    // update drops what was not delivered).
    void SendStateMachineMessage(uint32_t message, uint32_t fullPathID, int32_t layerIndex) override;

    // Main thread. The behaviours of the context's playable listed for the
    // state (key: state or state machine ID and layer) get the message's
    // callback with the context's animator, then the state information by
    // value and the layer index (state messages, info not null) or the
    // argument (the state machine's path), the playable's managed twin
    // appended for callbacks that take one more; true when a call ran
    // without exception. Stops once the context is no longer valid.
    static bool SendStateMachineBehaviourMessage(const kinetra::StateMachineBehaviourContext& context,
                                                 uint32_t stateID, int32_t layer,
                                                 const ClipStateInformation* info, int32_t argument,
                                                 uint32_t message);
    static bool SendStateMessage(const kinetra::StateMachineBehaviourContext& context,
                                 const ClipStateInformation& info, int32_t layer, uint32_t message);
    static bool SendStateMachineMessageNow(const kinetra::StateMachineBehaviourContext& context,
                                           uint32_t pathID, int32_t layer, uint32_t message);
    // Main thread, after the update: the queued state machine messages (with
    // the enter, update and exit kinds), then for each layer the recorded
    // message masks of the state the update began in and of its
    // destination, each bit within mask in turn. True when a behaviour
    // implemented a delivered callback.
    bool DeliverStateMachineMessages(uint32_t mask);
    const dynamic_array<int32_t>& GetBehaviourInstances() const { return m_BehaviourInstances; }
    const kinetra::StateMachineBehaviourContext& GetBehaviourContext() const { return m_BehaviourContext; }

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
    int32_t FindParameter(uint32_t id, uint32_t type, bool setter,
                          const kinetra::ValueConstant*& entry) const;

    RuntimeAnimatorController* m_Controller = nullptr;
    Memory m_Memory;
    dynamic_array<int32_t> m_BehaviourInstances{kMemDynamicArray};
    // The controller's clips and their muscle clips by clip index.
    dynamic_array<AnimationClip*> m_Clips{kMemDynamicArray};
    dynamic_array<const kinetra::ClipMuscleConstant*> m_ClipMuscles{kMemDynamicArray};
    int32_t m_LastFrameCounter = -1;

    kinetra::StateMachineBehaviourContext m_BehaviourContext;
    struct PendingMachineMessage
    {
        uint32_t message;
        uint32_t pathID;
        int32_t layer;
    };
    dynamic_array<PendingMachineMessage> m_PendingMachineMessages{kMemDynamicArray};
    // Per state machine, after its last update: the state its current
    // message mask belongs to and the one of its next mask (-1: none).
    struct MessageStates
    {
        int32_t current = -1;
        int32_t next = -1;
    };
    dynamic_array<MessageStates> m_MessageStates{kMemDynamicArray};
    // Clones released while messages were delivered, destroyed after.
    dynamic_array<int32_t> m_DoomedBehaviours{kMemDynamicArray};
    int32_t m_Delivering = 0;
    void DestroyDoomedBehaviours();
    void RecordMessageStates(uint32_t machine, const kinetra::StateMachineOutput& output,
                             const kinetra::StateMachineMemory& memory);
};
