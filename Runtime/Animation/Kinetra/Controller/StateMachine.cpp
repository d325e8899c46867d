/*
 * Decides when a state machine leaves its state and where it goes. ScanTransitions walks one
 * transition list in order, tests each entry's exit time and conditions against the parameter
 * values, and on the first that fires follows selectors to a real state and writes the transition
 * into StateMachineMemory. The pass functions at the end tell which lists to scan, in what order
 * and how far into each, given the transition already running. Condition tests only read the
 * parameter values; a trigger that was used is marked in the workspace's consumed bytes instead.
 */
#include "Runtime/Animation/Kinetra/Controller/StateMachine.h"

#include <cmath>

namespace kinetra
{
namespace
{
// Null when the id names no parameter, which callers treat as a condition that does not hold.
const ValueConstant* FindParameter(const ValueArrayConstant& constant, uint32_t id)
{
    const int32_t index = FindValueIndex(&constant, id);
    return index < 0 ? nullptr : &constant.m_ValueArray[static_cast<uint32_t>(index)];
}

// Leaves value untouched and returns false when the index is out of range, so callers must check
// the result before using value.
bool ReadBool(const ValueConstant& entry, const ValueArray& values, bool& value)
{
    if (entry.m_Index >= values.m_BoolCount)
        return false;
    value = values.m_BoolValues[entry.m_Index];
    return true;
}

// An int read as a float, or a float; false for any other type.
bool ReadNumber(const ValueConstant& entry, const ValueArray& values, bool intOnly, float& value)
{
    if (entry.m_Type == kIntType && entry.m_Index < values.m_IntCount)
    {
        value = static_cast<float>(values.m_IntValues[entry.m_Index]);
        return true;
    }
    if (!intOnly && entry.m_Type == kFloatType && entry.m_Index < values.m_FloatCount)
    {
        value = values.m_FloatValues[entry.m_Index];
        return true;
    }
    return false;
}

// Zero conditions count as holding, because the loop finds nothing that fails.
bool ConditionsHold(const OffsetPtr<ConditionConstant>* conditions, uint32_t count,
                    const ValueArrayConstant& constant, const ValueArray& values)
{
    for (uint32_t i = 0; i < count; ++i)
        if (!EvaluateCondition(*conditions[i].Get(), constant, values))
            return false;
    return true;
}

// Truncation goes toward zero, so the sign is kept: 2.25 gives 0.25, -0.25 stays -0.25, and a
// whole number gives 0.
float Fraction(float time)
{
    return time - std::trunc(time);
}

// Whether the exit time lies in (previous, current], across a loop boundary
// for exit times within the first loop; overshoot is how far past it.
bool ReachesExitTime(float exitTime, float previous, float current, float& overshoot)
{
    // An exit time beyond the first loop is compared with the unwrapped times, so it is met once
    // as time runs forward. One of 1 or less is compared with fractions and can be met again in
    // every loop.
    if (exitTime > 1)
    {
        overshoot = current - exitTime;
        return previous < exitTime && exitTime <= current;
    }
    const float p = Fraction(previous);
    const float c = Fraction(current);
    // A fraction that went down means the step crossed a loop boundary. The step is then laid out
    // twice, once ending in the new loop (pBefore to c) and once starting in the old one (p to
    // cAfter), and the exit time may lie in either.
    const bool wrapped = p > c;
    const float pBefore = wrapped ? p - 1 : p;
    const float cAfter = wrapped ? c + 1 : c;
    // Exit time just after the boundary: for 0.05 and a step from 0.9 to 1.1, pBefore is -0.1 and
    // c is 0.1, so it is reached with an overshoot of 0.05.
    if (pBefore < exitTime && exitTime <= c)
    {
        overshoot = c - exitTime;
        return true;
    }
    // Exit time just before the boundary: for 0.9 and a step from 0.8 to 1.1, cAfter is 1.1, so it
    // is reached with an overshoot of 0.2. An exit time of exactly 1 is also caught here, since c
    // alone stays below 1.
    if (p < exitTime && exitTime <= cAfter)
    {
        overshoot = cAfter - exitTime;
        return true;
    }
    return false;
}
} // namespace

// An unknown mode, a missing parameter or a parameter of the wrong type makes the condition false
// whatever the mode, so IfFalse and NotEqualTo do not hold for a missing parameter either.
bool EvaluateCondition(const ConditionConstant& condition, const ValueArrayConstant& constant,
                       const ValueArray& values)
{
    const uint32_t mode = condition.m_ConditionMode;
    if (mode != IfTrue && mode != IfFalse && mode != GreaterThan && mode != LessThan && mode != EqualTo &&
        mode != NotEqualTo)
        return false;
    const ValueConstant* entry = FindParameter(constant, condition.m_EventID);
    if (entry == nullptr)
        return false;
    const float threshold = condition.m_EventThreshold;
    if (mode == IfTrue || mode == IfFalse)
    {
        bool value = false;
        if ((entry->m_Type != kBoolType && entry->m_Type != kTriggerType) || !ReadBool(*entry, values, value))
            return false;
        return mode == IfTrue ? value : !value;
    }
    // Equality is tested on int parameters only; a float parameter fails both EqualTo and
    // NotEqualTo. The ordering modes take either type.
    const bool intOnly = mode == EqualTo || mode == NotEqualTo;
    float value = 0;
    if (!ReadNumber(*entry, values, intOnly, value))
        return false;
    switch (mode)
    {
    case GreaterThan:
        return value > threshold;
    case LessThan:
        return value < threshold;
    case EqualTo:
        return value == threshold;
    // Only NotEqualTo gets here, as the check at the top turned away unknown modes and the bool
    // modes have returned.
    default:
        return value != threshold;
    }
}

void EvaluateTransition(const TransitionConstant& transition, const TransitionTimes& times,
                        TransitionResult& result, const ValueArrayConstant& constant)
{
    // With neither conditions nor an exit time a transition never fires. With an exit time this
    // start value is overwritten, so an exit time alone is enough.
    result.m_Fire = transition.m_ConditionCount != 0;
    result.m_ExitTimeOvershoot = 0;
    if (transition.m_HasExitTime)
    {
        float overshoot = 0;
        result.m_Fire =
            ReachesExitTime(transition.m_ExitTime, times.m_PreviousTime, times.m_CurrentTime, overshoot);
        if (!result.m_Fire)
            return;
        result.m_ExitTimeOvershoot = overshoot;
    }
    const OffsetPtr<ConditionConstant>* conditions = transition.m_ConditionConstantArray.Get();
    for (uint32_t i = 0; i < transition.m_ConditionCount; ++i)
    {
        // Without parameter values every condition fails, so only transitions that have no
        // conditions can fire, on their exit time.
        result.m_Fire =
            times.m_Values != nullptr && EvaluateCondition(*conditions[i].Get(), constant, *times.m_Values);
        if (!result.m_Fire)
            return;
    }
}

// Unlike EvaluateTransition, a selector transition without conditions is taken, so one placed last
// in the list works as the default way out.
bool AllConditionsTrue(const SelectorTransitionConstant& transition, const ValueArrayConstant& constant,
                       const ValueArray& values)
{
    return ConditionsHold(transition.m_ConditionConstantArray.Get(), transition.m_ConditionCount, constant,
                          values);
}

// Expects the conditions to have just held, since it tests neither their values nor the index.
// Only triggers required by IfTrue are marked; plain bools and IfFalse conditions are skipped. The
// parameter value itself is left as it is.
void ConsumeTriggers(const OffsetPtr<ConditionConstant>* conditions, uint32_t count,
                     const ValueArrayConstant& constant, StateMachineWorkspace& workspace)
{
    if (workspace.m_ConsumedTriggers == nullptr)
        return;
    for (uint32_t i = 0; i < count; ++i)
    {
        const ConditionConstant& condition = *conditions[i].Get();
        if (condition.m_ConditionMode != IfTrue)
            continue;
        const ValueConstant* entry = FindParameter(constant, condition.m_EventID);
        if (entry != nullptr && entry->m_Type == kTriggerType)
            workspace.m_ConsumedTriggers[entry->m_Index] = 1;
    }
}

// Follows selectors until a state index comes out. State 0 is the fallback for every failure: no
// destination, an index out of range, no open transition, a chain that loops or a requested stop.
// The result alone therefore does not tell a stop from a real state 0, and ScanTransitions asks
// MustStopEvaluation again.
uint32_t ResolveSelectorDestination(const StateMachineConstant& machine, const ValueArrayConstant& constant,
                                    const ValueArray& values, uint32_t destination,
                                    const StateMachineInput& input, StateMachineMemory& memory,
                                    StateMachineWorkspace& workspace)
{
    // Selectors whose first open transitions lead into each other would
    // never reach a state: past one visit of every selector the chain is
    // given up like any other destination without a state.
    for (uint32_t hops = 0; hops <= machine.m_SelectorStateCount; ++hops)
    {
        if (MustStopEvaluation(input) || destination == kNoIndex)
            return 0;
        if (destination < kSelectorStateBase)
            return destination < machine.m_StateCount ? destination : 0;
        const uint32_t index = GetSelectorIndex(destination);
        if (index >= machine.m_SelectorStateCount)
            return 0;
        const SelectorStateConstant& selector = *machine.m_SelectorStateConstantArray[index].Get();
        // Flags add up along the chain, so passing both kinds of selector leaves both set. The
        // caller has to reset the type first.
        memory.m_TransitionType |= selector.m_IsEntry ? kThroughEntrySelector : kThroughExitSelector;
        IStateMachineBehaviourSender* sender =
            input.m_BehaviourContext != nullptr ? input.m_BehaviourContext->m_Sender : nullptr;
        if (sender != nullptr && sender->HasStateMachineBehaviours())
        {
            sender->SendStateMachineMessage(selector.m_IsEntry ? kStateMachineEnterMessage
                                                               : kStateMachineExitMessage,
                                            selector.m_FullPathID, input.m_LayerIndex);
            // Behaviours may react to the message by ending the evaluation, so this is checked
            // again before the selector's transitions are read and triggers consumed.
            if (MustStopEvaluation(input))
                return 0;
        }
        const SelectorTransitionConstant* taken = nullptr;
        // List order is priority: the first transition whose conditions hold is taken.
        for (uint32_t i = 0; i < selector.m_TransitionCount && taken == nullptr; ++i)
        {
            const SelectorTransitionConstant& transition = *selector.m_TransitionConstantArray[i].Get();
            if (AllConditionsTrue(transition, constant, values))
                taken = &transition;
        }
        if (taken == nullptr)
            return 0;
        ConsumeTriggers(taken->m_ConditionConstantArray.Get(), taken->m_ConditionCount, constant, workspace);
        destination = taken->m_Destination;
    }
    return 0;
}

// Returns true when a transition was taken, and also when evaluation had to stop during selector
// resolution. In that case stopped is set and the memory is only partly updated: the flags, type
// and next state are written, but not the index, source, times or request. Callers must look at
// stopped before relying on the rest.
bool ScanTransitions(const OffsetPtr<TransitionConstant>* list, uint32_t count, const TransitionTimes& times,
                     TransitionResult& result, const StateMachineConstant& machine,
                     const StateMachineInput& input, StateMachineOutput& output, StateMachineMemory& memory,
                     StateMachineWorkspace& workspace, int32_t sourceIndex, bool& stopped)
{
    stopped = false;
    const ValueArrayConstant& constant = *workspace.m_Parameters;
    for (uint32_t i = 0; i < count; ++i)
    {
        const TransitionConstant& transition = *list[i].Get();
        EvaluateTransition(transition, times, result, constant);
        if (!result.m_Fire)
            continue;
        // Compares the destination as stored, before selectors are resolved, so a selector leading
        // back to the current state is not held back here. During a transition the test does not
        // apply.
        if (transition.m_DestinationState == memory.m_CurrentStateIndex &&
            !transition.m_CanTransitionToSelf && !memory.m_InTransition)
        {
            // Cleared so that a skipped last entry does not leave the result saying that a
            // transition fired.
            result.m_Fire = 0;
            continue;
        }
        ConsumeTriggers(transition.m_ConditionConstantArray.Get(), transition.m_ConditionCount, constant,
                        workspace);
        // Must come before m_InTransition is set, since it records whether another transition was
        // already running.
        memory.m_InInterruptedTransition = memory.m_InTransition;
        memory.m_InTransition = true;
        memory.m_TransitionType = kPlainTransition;
        memory.m_NextStateIndex =
            input.m_Values == nullptr
                ? 0
                : ResolveSelectorDestination(machine, constant, *input.m_Values,
                                             transition.m_DestinationState, input, memory, workspace);
        if (MustStopEvaluation(input))
        {
            stopped = true;
            return true;
        }
        // The position in the list and sourceIndex together identify the transition;
        // GetActiveTransition uses the pair to find it again, with a negative source meaning the
        // any-state list.
        memory.m_TransitionIndex = static_cast<int32_t>(i);
        memory.m_TransitionSourceStateIndex = sourceIndex;
        memory.m_TransitionDuration = transition.m_TransitionDuration;
        memory.m_TransitionOffset = transition.m_TransitionOffset;
        memory.m_TransitionTime = 0;
        memory.m_TransitionStartTime = transition.m_HasExitTime ? transition.m_ExitTime : times.m_CurrentTime;
        memory.m_ActiveGotoState = true;
        memory.m_FixedTransition = transition.m_HasFixedDuration;
        if (GotoStateRequest* request = input.m_GotoStateRequest)
        {
            request->m_StateID = 0;
            request->m_NormalizedTime = transition.m_TransitionOffset;
            // The overshoot is a fraction of the current state's duration, so multiplying gives
            // time: 0.2 past the exit in a state of duration 2 gives 0.4. An infinite duration
            // would give infinity or NaN, hence the 0.
            request->m_TimeOffset = std::isinf(memory.m_CurrentStateDuration)
                                        ? 0.0f
                                        : result.m_ExitTimeOvershoot * memory.m_CurrentStateDuration;
        }
        output.m_NextStateMessageMask = kStateEnteredMask;
        return true;
    }
    return false;
}

// Accepts any of the three ids. When several states match, the lowest index wins; -1 means none
// does.
int32_t FindStateIndexByID(const StateMachineConstant& machine, uint32_t id)
{
    for (uint32_t i = 0; i < machine.m_StateCount; ++i)
    {
        const StateConstant& state = *machine.m_StateConstantArray[i].Get();
        if (state.m_FullPathID == id || state.m_PathID == id || state.m_NameID == id)
            return static_cast<int32_t>(i);
    }
    return -1;
}

// Looks up what ScanTransitions stored: index 2 with source 1 is the third transition of state 1.
// Null when no transition is recorded or an index lies outside its list, as the running transition
// may not come from a list at all.
const TransitionConstant* GetActiveTransition(const StateMachineConstant& machine,
                                              const StateMachineMemory& memory)
{
    if (memory.m_TransitionIndex < 0)
        return nullptr;
    const uint32_t index = static_cast<uint32_t>(memory.m_TransitionIndex);
    if (memory.m_TransitionSourceStateIndex < 0)
        return index < machine.m_AnyStateTransitionCount
                   ? machine.m_AnyStateTransitionConstantArray[index].Get()
                   : nullptr;
    const uint32_t source = static_cast<uint32_t>(memory.m_TransitionSourceStateIndex);
    if (source >= machine.m_StateCount)
        return nullptr;
    const StateConstant& state = *machine.m_StateConstantArray[source].Get();
    return index < state.m_TransitionCount ? state.m_TransitionConstantArray[index].Get() : nullptr;
}

// Goes through the state's index array, so motion sets can share a tree. Null when the motion set
// has no entry or its index points to no tree.
const BlendTreeConstant* GetStateBlendTree(const StateConstant& state, uint32_t motionSet)
{
    if (motionSet >= state.m_BlendTreeIndexCount)
        return nullptr;
    const int32_t index = state.m_BlendTreeConstantIndexArray[motionSet];
    if (index < 0 || static_cast<uint32_t>(index) >= state.m_BlendTreeCount)
        return nullptr;
    return state.m_BlendTreeConstantArray[static_cast<uint32_t>(index)].Get();
}

// Number of lists to scan, to be used with GetTransitionPassList. With nothing running these are
// the any-state and current state lists. A running transition with no interruption source gives 0,
// so even any-state transitions cannot interrupt it.
uint32_t GetTransitionPassCount(const TransitionConstant* running)
{
    if (running == nullptr)
        return 2;
    switch (running->m_InterruptionSource)
    {
    case InterruptBySource:
    case InterruptByDestination:
        return 2;
    case InterruptBySourceFirst:
    case InterruptByDestinationFirst:
        return 3;
    default:
        return 0;
    }
}

// Any-state transitions come first in each case. The switch has to agree with
// GetTransitionPassCount and GetOrderedInterruptionLimit, which count passes in this same order.
TransitionList GetTransitionPassList(const TransitionConstant* running, uint32_t pass)
{
    if (pass == 0)
        return kAnyStateList;
    if (running == nullptr)
        return kCurrentStateList;
    switch (running->m_InterruptionSource)
    {
    case InterruptByDestination:
        return kDestinationStateList;
    case InterruptBySourceFirst:
        return pass == 1 ? kCurrentStateList : kDestinationStateList;
    case InterruptByDestinationFirst:
        return pass == 1 ? kDestinationStateList : kCurrentStateList;
    default:
        return kCurrentStateList;
    }
}

// 0 for the any-state list, 1 for the current state's list, 2 for the list of some other state.
uint32_t GetTransitionSourceKind(const StateMachineMemory& memory)
{
    if (memory.m_TransitionSourceStateIndex < 0)
        return 0;
    return static_cast<uint32_t>(memory.m_TransitionSourceStateIndex) == memory.m_CurrentStateIndex ? 1 : 2;
}

// Gives the pass in which the running transition's own list is scanned, or -1 when no pass limits
// the scan. For InterruptBySourceFirst, a transition from the current state sits in pass 1 and one
// from another state in pass 2.
int32_t GetOrderedInterruptionLimit(const TransitionConstant& running, uint32_t sourceKind)
{
    if (sourceKind == 0)
        return 0;
    switch (running.m_InterruptionSource)
    {
    case InterruptBySource:
        return sourceKind == 1 ? 1 : -1;
    case InterruptByDestination:
        return sourceKind == 2 ? 1 : -1;
    case InterruptBySourceFirst:
        return sourceKind == 1 ? 1 : 2;
    case InterruptByDestinationFirst:
        return sourceKind == 2 ? 1 : 2;
    default:
        return -1;
    }
}

// With ordered interruption, only transitions ranked ahead of the running one may interrupt it. If
// it is entry 2 of the current state and the source is InterruptBySource, pass 0 scans its whole
// list and pass 1 only entries 0 and 1. If it is entry 2 of the any-state list, pass 0 scans two
// entries and pass 1 none.
uint32_t GetPassEntryCount(const TransitionConstant* running, bool wasRunning, uint32_t sourceKind,
                           const StateMachineMemory& memory, uint32_t pass, uint32_t listLength)
{
    if (running == nullptr || !wasRunning || !running->m_OrderedInterruption)
        return listLength;
    const int32_t limit = GetOrderedInterruptionLimit(*running, sourceKind);
    if (limit < 0)
        return listLength;
    const uint32_t limitPass = static_cast<uint32_t>(limit);
    if (pass > limitPass)
        return 0;
    // Source kind 2 is not cut at the running index, so its limiting pass covers the full list.
    if (pass == limitPass && sourceKind != 2 && memory.m_TransitionIndex >= 0)
    {
        const uint32_t ahead = static_cast<uint32_t>(memory.m_TransitionIndex);
        return ahead < listLength ? ahead : listLength;
    }
    return listLength;
}
} // namespace kinetra
