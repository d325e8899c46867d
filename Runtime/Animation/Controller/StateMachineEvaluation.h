#pragma once

#include <cstdint>

#include "Runtime/Animation/Kinetra/Controller/StateMachine.h"

class AnimationMixerPlayable;
class AnimationPlayable;

// One update of a state machine over its playables: the current state's
// (and during a transition the destination's) blend playables hang below the
// state machine's motion-set mixers, input 0 and input 1. The update advances
// their times, runs the transitions and sets the mixers' weights; the
// decisions themselves are the kernel's (StateMachine.h).

namespace kinetra
{
void EvaluateStateMachine(const StateMachineConstant& machine, const StateMachineInput& input,
                          StateMachineOutput& output, StateMachineMemory& memory,
                          StateMachineWorkspace& workspace);

// Advances the current (isCurrent) or destination state's time and hands it
// to its clips. gotoStarted: a goto transition to this destination started in
// this update.
void UpdateStateTime(const StateMachineConstant& machine, const StateConstant& state,
                     const StateMachineInput& input, StateMachineOutput& output, StateMachineMemory& memory,
                     StateMachineWorkspace& workspace, bool isCurrent, bool gotoStarted);
// Weighs the state's clips by its blend trees; the duration of one
// normalized unit blended over the motion sets by their timing weights.
float ApplyStateBlendTree(const StateMachineConstant& machine, const StateConstant& state,
                          const StateMachineInput& input, StateMachineOutput& output,
                          StateMachineWorkspace& workspace, bool isCurrent);

void SetStateMessageMask(uint32_t mask, const StateMachineMemory& memory, StateMachineOutput& output,
                         bool isCurrent);
// How many of the state's blend inputs weigh anything (1 for a frozen source).
uint32_t HasActiveMotion(const StateMachineOutput& output, const StateMachineMemory& memory,
                         uint32_t motionSet, bool isCurrent);

// A mixer with one clip playable per clip node of the state's tree, in node
// order, so that input i belongs to the i-th clip node; a node whose clip is
// missing gets a clip playable without clip. Null when the allocator refuses.
AnimationMixerPlayable* CreateStateBlendPlayable(const StateConstant& state, uint32_t motionSet,
                                                 const StateMachineInput& input);
void ConnectStateBlendPlayables(const StateConstant& state, const StateMachineInput& input,
                                StateMachineOutput& output, bool isCurrent);
void SwapFinishedTransition(StateMachineOutput& output, StateMachineMemory& memory,
                            memory::Allocator& allocator);

// The state's blend playable under motion set i, null when not connected.
AnimationPlayable* GetStateBlendPlayable(const StateMachineOutput& output, uint32_t motionSet,
                                         bool isCurrent);
} // namespace kinetra
