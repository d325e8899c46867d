#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/Animation/Kinetra/Blob/OffsetPtr.h"
#include "Runtime/Animation/Kinetra/Controller/BlendTree.h"
#include "Runtime/Animation/Kinetra/Controller/ControllerConstant.h"
#include "Runtime/Animation/Kinetra/Memory/Allocator.h"
#include "Runtime/Animation/Kinetra/Values/ValueArray.h"

class AnimationMixerPlayable;
class PackedBlobWriter;

// What one animator's state machines are doing: per state machine its
// current, next and exit state, the transition in progress and the times;
// per layer a weight; the parameter values. The memory is position
// independent, so a whole controller memory packs into one block that is
// copied, recorded and compared byte for byte.

namespace kinetra
{
struct StateMachineMemory
{
    uint32_t m_MotionSetCount = 0;
    OffsetPtr<float> m_MotionSetAutoWeightArray;
    uint32_t m_CurrentStateIndex = 0;
    uint32_t m_NextStateIndex = 0;
    uint32_t m_ExitStateIndex = 0;
    int32_t m_TransitionIndex = -1;
    int32_t m_TransitionSourceStateIndex = -1;
    uint32_t m_TransitionType = 1;
    float m_CurrentStatePreviousTime = 0;
    float m_NextStatePreviousTime = 0;
    float m_CurrentStateDuration = 0;
    float m_NextStateDuration = 0;
    float m_ExitStateDuration = 0;
    float m_CurrentStateSpeedModifier = 0;
    float m_NextStateSpeedModifier = 0;
    float m_ExitStateSpeedModifier = 0;
    float m_TransitionStartTime = 0;
    float m_TransitionTime = 0;
    float m_TransitionDuration = 0;
    float m_TransitionOffset = 0;
    bool m_InInterruptedTransition = false;
    bool m_InTransition = false;
    bool m_InDynamicTransition = false;
    bool m_ActiveGotoState = false;
    bool m_FixedTransition = false;
    // Not stored: a transition completed and the motion-set mixers still
    // have to move its destination to their first input.
    bool m_PendingInputSwap = false;
};

struct ControllerMemory
{
    uint32_t m_StateMachineCount = 0;
    OffsetPtr<OffsetPtr<StateMachineMemory>> m_StateMachineMemory;
    uint32_t m_LayerCount = 0;
    OffsetPtr<float> m_LayerWeights;
    OffsetPtr<ValueArray> m_Values;
    // 0 never advanced, 1 first advancing update, 2 later updates.
    int32_t m_FirstEval = 0;
    bool m_InPlayback = false;
};

// A request to jump to a state at the layer's next update.
struct GotoStateRequest
{
    uint32_t m_StateID = 0;
    float m_NormalizedTime = 0;
    float m_TransitionDuration = 0;
    float m_TransitionTime = 0;
    float m_TimeOffset = 0;
    uint8_t m_FixedDuration = 0;
};

struct ControllerEvalInput
{
    float m_Speed = 1;
    uint64_t m_Words[2] = {0, 0};
    uint32_t m_LayerCount = 0;
    GotoStateRequest* m_GotoStateRequests = nullptr;
};

// Per motion set of one state machine: a blend-tree input, output and
// workspace sized for the machine's largest tree.
struct StateMachineWorkspace
{
    uint32_t m_MotionSetCount = 0;
    BlendTreeInput** m_BlendTreeInputs = nullptr;
    BlendTreeOutput** m_BlendTreeOutputs = nullptr;
    BlendTreeWorkspace** m_BlendTreeWorkspaces = nullptr;
    const ValueArrayConstant* m_Parameters = nullptr;
    // One byte per bool or trigger parameter, owned by the controller playable.
    uint8_t* m_ConsumedTriggers = nullptr;
};

struct StateMachineOutput
{
    uint8_t m_IKOnFeet = 0;
    uint32_t m_CurrentStateMessageMask = 128;
    uint32_t m_NextStateMessageMask = 128;
    uint32_t m_MotionSetCount = 0;
    AnimationMixerPlayable** m_MotionSetMixers = nullptr;
    uint8_t m_Interrupted = 0;
};

struct ControllerWorkspace
{
    StateMachineWorkspace** m_StateMachineWorkspaces = nullptr;
    StateMachineOutput** m_StateMachineOutputs = nullptr;
    uint32_t m_ConsumedTriggerCount = 0;
    uint8_t* m_ConsumedTriggers = nullptr;
    uint32_t m_StateMachineCount = 0;
    uint32_t m_MotionSetCount = 0;
    float* m_MotionSetTimingWeights = nullptr;
    // Some layer's current or next state wants IK on the feet (the last update's).
    bool m_IKOnFeet = false;
};

StateMachineMemory* CreateStateMachineMemory(const StateMachineConstant& machine,
                                             memory::Allocator& allocator);
void DestroyStateMachineMemory(StateMachineMemory* memory, memory::Allocator& allocator);
ControllerMemory* CreateControllerMemory(const ControllerConstant& constant, memory::Allocator& allocator);
void DestroyControllerMemory(ControllerMemory* memory, memory::Allocator& allocator);

ControllerEvalInput* CreateControllerEvalInput(const ControllerConstant& constant,
                                               memory::Allocator& allocator);
void DestroyControllerEvalInput(ControllerEvalInput* input, memory::Allocator& allocator);

// The largest node count among the trees of every state and motion set.
uint32_t GetMaxBlendTreeNodeCount(const StateMachineConstant& machine);
StateMachineWorkspace* CreateStateMachineWorkspace(uint32_t nodeCount, uint32_t motionSetCount,
                                                   memory::Allocator& allocator);
void DestroyStateMachineWorkspace(StateMachineWorkspace* workspace, memory::Allocator& allocator);
StateMachineOutput* CreateStateMachineOutput(uint32_t motionSetCount, memory::Allocator& allocator);
void DestroyStateMachineOutput(StateMachineOutput* output, memory::Allocator& allocator);

ControllerWorkspace* CreateControllerWorkspace(const ControllerConstant& constant,
                                               memory::Allocator& allocator);
void DestroyControllerWorkspace(ControllerWorkspace* workspace, memory::Allocator& allocator);

// The packed form (offsets at the writer's width, aligned 8; null as 0).
// The size passes give each block's size for the writer's offset width.
size_t GetPackedControllerMemorySize(size_t offsetWidth);
size_t GetPackedStateMachineMemorySize(size_t offsetWidth);
size_t GetPackedValueArraySize(size_t offsetWidth);
void WriteControllerMemory(const ControllerMemory& memory, PackedBlobWriter& writer);

// The packed form written straight into a block (aligned 16) of at least
// GetPackedControllerMemoryBytes, without a buffer in between: the bytes
// WriteControllerMemory gives for this process. The memory may be the
// block's own packed memory (repacking in place, which keeps the block's
// layout). Null when it does not fit.
size_t GetPackedControllerMemoryBytes(const ControllerMemory& memory);
ControllerMemory* PackControllerMemoryInto(void* block, size_t blockSize, const ControllerMemory& memory);

// Packs a memory into one block of the allocator (aligned 16), as this
// process reads it; null when no block can be had. size receives its bytes.
ControllerMemory* PackControllerMemory(const ControllerMemory& memory, memory::Allocator& allocator,
                                       size_t& size);
// Packs a snapshot over a packed block: in place when it fits the block's
// size, else into a new block after the old one is given back. The result
// (null when no block can be had) is marked as playing back.
ControllerMemory* RestoreControllerMemory(ControllerMemory* block, size_t& blockSize,
                                          const ControllerMemory& snapshot, memory::Allocator& allocator);
} // namespace kinetra
