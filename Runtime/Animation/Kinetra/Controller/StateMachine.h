#pragma once

#include <cstdint>

#include "Runtime/Animation/Kinetra/Controller/ControllerConstant.h"
#include "Runtime/Animation/Kinetra/Controller/ControllerMemory.h"
#include "Runtime/Animation/Kinetra/Values/ValueArray.h"

// The decisions of a state machine update: conditions, exit times, selector
// resolution, trigger consumption and the transition scan with the passes an
// interruption source allows. Everything here reads the constant through its
// offset pointers and writes only the memory, the output's message masks and
// the layer's goto request; nothing is allocated.

class AnimationClip;
class Animator;
class AnimatorControllerPlayable;

namespace kinetra
{
// A clip of the controller replaced for one animator (by instance ID).
struct ClipOverridePair
{
    int32_t m_InstanceID = 0;
    // Null: the replacement does not resolve and the clip stays.
    AnimationClip* m_Clip = nullptr;
};

// The state machine behaviour messages, as bits of a message mask.
enum StateMessage : uint32_t
{
    kStateEnterMessage = 1,
    kStateExitMessage = 2,
    kStateUpdateMessage = 4,
    kStateMoveMessage = 8,
    kStateIKMessage = 16,
    kStateMachineEnterMessage = 32,
    kStateMachineExitMessage = 64,
    kNoStateMessage = 128,
};
// The three combinations a state is given: entering, leaving and staying.
constexpr uint32_t kStateEnteredMask = kStateEnterMessage | kStateMoveMessage | kStateIKMessage;
constexpr uint32_t kStateExitedMask = kStateExitMessage | kStateMoveMessage | kStateIKMessage;
constexpr uint32_t kStateUpdatedMask = kStateUpdateMessage | kStateMoveMessage | kStateIKMessage;

// m_TransitionType bits: every transition is plain; selectors add theirs.
constexpr uint32_t kPlainTransition = 1;
constexpr uint32_t kThroughEntrySelector = 2;
constexpr uint32_t kThroughExitSelector = 4;

// Where the state machine reports state machine messages and learns that a
// behaviour destroyed or changed its animator. The controller playable
// implements it over its behaviours.
class IStateMachineBehaviourSender
{
public:
    virtual ~IStateMachineBehaviourSender() = default;
    // False once the update must stop at once.
    virtual bool IsValid() const = 0;
    virtual bool HasStateMachineBehaviours() const = 0;
    // message is kStateMachineEnterMessage or kStateMachineExitMessage.
    virtual void SendStateMachineMessage(uint32_t message, uint32_t fullPathID, int32_t layerIndex) = 0;
};

// What the behaviours' messages are sent for and through: the animator and
// the controller playable whose behaviours they are (both set when the
// behaviours are made), and the sender, the playable's side the state
// machines talk to (set when the playable is made).
struct StateMachineBehaviourContext
{
    ::Animator* m_Animator = nullptr;
    ::AnimatorControllerPlayable* m_Playable = nullptr;
    IStateMachineBehaviourSender* m_Sender = nullptr;

    // False once a behaviour took the controller away: nothing more is sent.
    bool IsValid() const { return m_Sender != nullptr && m_Sender->IsValid(); }
};

// What one state machine's update reads besides its constant and memory.
struct StateMachineInput
{
    float m_DeltaTime = 0;
    float m_Speed = 1;
    const ValueArray* m_Values = nullptr;
    // Per motion set; entry 0 is 1.
    const float* m_MotionSetTimingWeights = nullptr;
    GotoStateRequest* m_GotoStateRequest = nullptr;
    int32_t m_FirstEval = 0;
    // Null: nothing hears the state machine's messages, and it is never stopped.
    const StateMachineBehaviourContext* m_BehaviourContext = nullptr;
    int32_t m_LayerIndex = 0;
    // The controller's clips by m_ClipID (an entry may be null), their muscle
    // clips for the blend trees' durations, and this animator's overrides.
    AnimationClip* const* m_Clips = nullptr;
    uint32_t m_ClipCount = 0;
    BlendTreeClipTable m_ClipMuscles;
    const ClipOverridePair* m_ClipOverrides = nullptr;
    uint32_t m_ClipOverrideCount = 0;
    // Where the state playables are made.
    memory::Allocator* m_PlayableAllocator = nullptr;
};

// A state's normalized times around this update's advance.
struct TransitionTimes
{
    const ValueArray* m_Values = nullptr;
    float m_CurrentTime = 0;
    float m_PreviousTime = 0;
};

struct TransitionResult
{
    uint8_t m_Fire = 0;
    float m_ExitTimeOvershoot = 0;
};

bool EvaluateCondition(const ConditionConstant& condition, const ValueArrayConstant& constant,
                       const ValueArray& values);
void EvaluateTransition(const TransitionConstant& transition, const TransitionTimes& times,
                        TransitionResult& result, const ValueArrayConstant& constant);
bool AllConditionsTrue(const SelectorTransitionConstant& transition, const ValueArrayConstant& constant,
                       const ValueArray& values);
// Marks the trigger parameters that IfTrue conditions of the list read.
void ConsumeTriggers(const OffsetPtr<ConditionConstant>* conditions, uint32_t count,
                     const ValueArrayConstant& constant, StateMachineWorkspace& workspace);

// Follows selectors from destination to a state; 0 when none can be had or
// the sender stops the update.
uint32_t ResolveSelectorDestination(const StateMachineConstant& machine, const ValueArrayConstant& constant,
                                    const ValueArray& values, uint32_t destination,
                                    const StateMachineInput& input, StateMachineMemory& memory,
                                    StateMachineWorkspace& workspace);

// True when the sender says the update must stop.
inline bool MustStopEvaluation(const StateMachineInput& input)
{
    return input.m_BehaviourContext != nullptr && !input.m_BehaviourContext->IsValid();
}

// Tests the first count transitions of a list in order and starts the first
// that fires. sourceIndex is the state whose list it is, -1 the any-state
// list. stopped is set when the sender ended the update.
bool ScanTransitions(const OffsetPtr<TransitionConstant>* list, uint32_t count, const TransitionTimes& times,
                     TransitionResult& result, const StateMachineConstant& machine,
                     const StateMachineInput& input, StateMachineOutput& output, StateMachineMemory& memory,
                     StateMachineWorkspace& workspace, int32_t sourceIndex, bool& stopped);

// The first state, in array order, whose full path, then path, then name ID
// is the ID; -1 when none.
int32_t FindStateIndexByID(const StateMachineConstant& machine, uint32_t id);
// The running transition, null when none runs or a goto started it.
const TransitionConstant* GetActiveTransition(const StateMachineConstant& machine,
                                              const StateMachineMemory& memory);
const BlendTreeConstant* GetStateBlendTree(const StateConstant& state, uint32_t motionSet);

// The transition passes of an update while transition (null: none) runs.
// Pass 0 is always the any-state list.
enum TransitionList : uint8_t
{
    kAnyStateList = 0,
    kCurrentStateList = 1,
    kDestinationStateList = 2,
};
uint32_t GetTransitionPassCount(const TransitionConstant* running);
TransitionList GetTransitionPassList(const TransitionConstant* running, uint32_t pass);
// How the list holding the running transition relates to the update: 0 the
// any-state list, 1 the current state's list, 2 another state's list.
uint32_t GetTransitionSourceKind(const StateMachineMemory& memory);
// The pass whose list holds the running transition under ordered
// interruption (-1 when no pass is limited).
int32_t GetOrderedInterruptionLimit(const TransitionConstant& running, uint32_t sourceKind);
// How many entries of pass's list may interrupt: every one, only those
// ahead of the running transition, or none past the limit.
uint32_t GetPassEntryCount(const TransitionConstant* running, bool wasRunning, uint32_t sourceKind,
                           const StateMachineMemory& memory, uint32_t pass, uint32_t listLength);
} // namespace kinetra
