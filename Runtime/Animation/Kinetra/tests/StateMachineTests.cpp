/*
 * Checks the state machine's steps one function at a time rather than through whole updates:
 * evaluating conditions and exit times, resolving selectors, scanning transition lists, choosing
 * interruption passes and finding states. The Machine fixture builds a controller from a spec,
 * copies its default parameter values into a live array and connects memory, workspace, input and
 * a recording message sender. A test then changes a value, a flag or a memory field and calls the
 * function under test with the fixture's parts. Memory, goto request, consumed marks and sent
 * messages last as long as the fixture, so later steps of a test start from what earlier calls
 * left behind.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "Runtime/Animation/Kinetra/Controller/StateMachine.h"
#include "Runtime/Animation/Kinetra/tests/KinetraControllerBuilder.h"

using namespace kinetra;
using kinetra_testing::ConditionSpec;
using kinetra_testing::ControllerBuilder;
using kinetra_testing::MachineSpec;
using kinetra_testing::SelectorSpec;
using kinetra_testing::StateSpec;
using kinetra_testing::TransitionSpec;

namespace
{
constexpr uint32_t kFloat = 0x100;
constexpr uint32_t kInt = 0x200;
constexpr uint32_t kBool = 0x300;
constexpr uint32_t kTrigger = 0x400;
// No parameter is built with this id, so a condition on it goes through the failed lookup.
constexpr uint32_t kAbsent = 0x999;

struct SentMessage
{
    uint32_t message;
    uint32_t fullPathID;
    int32_t layer;
};

// Answers the state machine's questions from plain flags that a test can flip between calls, and
// keeps the messages in the order they were sent.
class RecordingSender final : public IStateMachineBehaviourSender
{
public:
    bool IsValid() const override { return valid; }
    bool HasStateMachineBehaviours() const override { return behaviours; }
    void SendStateMachineMessage(uint32_t message, uint32_t fullPathID, int32_t layerIndex) override
    {
        sent.push_back({message, fullPathID, layerIndex});
        // The message is recorded before the flag drops, so a test still sees it. From then on
        // IsValid answers false, as if a behaviour had ended the update from inside its own
        // callback.
        if (stopOnSend)
            valid = false;
    }

    bool valid = true;
    bool behaviours = true;
    bool stopOnSend = false;
    std::vector<SentMessage> sent;
};

// One state machine over a float, an int, a bool and a trigger parameter,
// with the memory, workspace, output and input an update works on.
struct Machine
{
    // The controller, the value array and the memory are all created with this allocator, and the
    // fixture destroys none of them one by one. Being declared first, it is also destroyed last.
    memory::ChainedAllocator allocator;
    ControllerConstant* controller = nullptr;
    const StateMachineConstant* machine = nullptr;
    ValueArray* values = nullptr;
    StateMachineMemory* memory = nullptr;
    StateMachineWorkspace workspace;
    StateMachineOutput output;
    GotoStateRequest request;
    StateMachineInput input;
    RecordingSender sender;
    StateMachineBehaviourContext context;
    // Indexed by bool slot, not by parameter position: kBool has slot 0 and kTrigger slot 1.
    // Nothing in the fixture resets it, so a mark made by one call is still there for the next.
    uint8_t consumed[8] = {};

    // The order matters, since the machine, the values and the memory are all derived from the
    // built controller. Workspace, input and context then receive addresses of this object's own
    // members, so a Machine has to stay where it was constructed; a copy would still point into
    // the first one.
    explicit Machine(const MachineSpec& spec)
    {
        ControllerBuilder builder;
        // Each entry is id, type and default value. The expected results of the condition cases
        // are worked out from these numbers, so a change here shifts them in several tests.
        builder.parameters = {{kFloat, kFloatType, 0.5f},
                              {kInt, kIntType, 2},
                              {kBool, kBoolType, 1},
                              {kTrigger, kTriggerType, 1}};
        builder.layers = {kinetra_testing::LayerSpec()};
        builder.machines = {spec};
        controller = builder.Build(allocator);
        machine = controller->m_StateMachineArray[0].Get();
        values = CreateValueArray(*controller->m_Values, allocator);
        // A new value array starts with zeros and false. Without this copy the bool and the
        // trigger would be unset and the conditions would see 0 instead of 0.5 and 2.
        CopyValueArray(*controller->m_DefaultValues, *values);
        memory = CreateStateMachineMemory(*machine, allocator);
        workspace.m_Parameters = controller->m_Values.Get();
        workspace.m_ConsumedTriggers = consumed;
        input.m_Values = values;
        input.m_GotoStateRequest = &request;
        context.m_Sender = &sender;
        input.m_BehaviourContext = &context;
        input.m_LayerIndex = 3;
    }

    const ValueArrayConstant& Parameters() const { return *controller->m_Values; }
    const StateConstant& State(uint32_t i) const { return *machine->m_StateConstantArray[i].Get(); }
    // The bool slot of the trigger parameter (after the bool).
    bool TriggerConsumed() const { return consumed[1] != 0; }

    // Runs one transition list against the fixture and returns whether a transition fired. The
    // source is the index of the state that owns the list, and it ends up in
    // m_TransitionSourceStateIndex. The stopped flag is dropped here, so a test that needs it
    // calls ScanTransitions itself.
    bool Scan(const OffsetPtr<TransitionConstant>* list, uint32_t count, float previous, float current,
              TransitionResult& result, int32_t source = -1)
    {
        bool stopped = false;
        // TransitionTimes takes the current time before the previous one, the reverse of this
        // function's parameters.
        TransitionTimes times{values, current, previous};
        return ScanTransitions(list, count, times, result, *machine, input, output, *memory, workspace,
                               source, stopped);
    }
};

// Sets just the name. The builder derives the path as name + 1 and the full path as name + 2, so
// names closer than 3 apart can share ids.
StateSpec NamedState(uint32_t name, std::vector<TransitionSpec> transitions = {})
{
    StateSpec state;
    state.nameID = name;
    state.transitions = std::move(transitions);
    return state;
}

// The destination is a state index, or kSelectorStateBase plus a selector index. Each condition is
// a mode, a parameter id and a threshold; exit time, duration and the other settings are changed
// on the returned spec.
TransitionSpec To(uint32_t destination, std::vector<ConditionSpec> conditions = {})
{
    TransitionSpec transition;
    transition.destination = destination;
    transition.conditions = std::move(conditions);
    return transition;
}
} // namespace

TEST(KinetraStateMachine, ExitTimesFireOnceTheStateTimeCrossesThem)
{
    struct Case
    {
        float exitTime, previous, current;
        bool fires;
        float overshoot;
    };
    // A transition fires when previous < exit point <= current, and the overshoot is current minus
    // that point. Exit times up to 1 recur in each loop: 0.75 between 1.70 and 2.10 is met at
    // 1.75, which leaves 0.35. Larger exit times are one absolute point, so 2.0 is met on arriving
    // at 2.0 but not when starting from it.
    const Case cases[] = {
        {0.75f, 1.70f, 2.10f, true, 0.35f}, // across a loop boundary
        {2.0f, 1.9f, 2.0f, true, 0.0f},     // beyond the first loop: reaching it is enough
        {2.0f, 2.0f, 2.1f, false, 0},       // already past it
        {0.5f, 0.2f, 0.6f, true, 0.1f},     // within one loop
        {0.5f, 0.6f, 0.9f, false, 0},
        {0.5f, 3.2f, 3.6f, true, 0.1f}, // every loop for exit times up to 1
        {1.0f, 0.9f, 1.0f, true, 0.0f},
    };
    // The transitions are made by hand below, so a default machine is enough; it lends its
    // parameters and values.
    Machine fixture{MachineSpec()};
    for (const Case& c : cases)
    {
        TransitionConstant transition;
        transition.m_HasExitTime = true;
        transition.m_ExitTime = c.exitTime;
        TransitionResult result;
        EvaluateTransition(transition, TransitionTimes{fixture.values, c.current, c.previous}, result,
                           fixture.Parameters());
        const std::string label = std::to_string(c.exitTime) + " " + std::to_string(c.previous) + " -> " +
                                  std::to_string(c.current);
        EXPECT_EQ(result.m_Fire != 0, c.fires) << label;
        // The overshoot is compared just for rows that fire; the others make no claim about it.
        if (c.fires)
        {
            EXPECT_NEAR(result.m_ExitTimeOvershoot, c.overshoot, 1e-5f) << label;
        }
    }
}

TEST(KinetraStateMachine, ConditionsDecideAfterTheExitTimeAndAloneNeedAtLeastOne)
{
    MachineSpec spec;
    spec.states = {NamedState(10)};
    Machine fixture(spec);
    TransitionResult result;
    TransitionConstant plain;
    // The time runs from 0 to 5, several whole loops, and still nothing fires, because this
    // transition has neither an exit time nor a condition.
    EvaluateTransition(plain, TransitionTimes{fixture.values, 5, 0}, result, fixture.Parameters());
    EXPECT_EQ(result.m_Fire, 0) << "no exit time and no condition never fires";

    // Both conditions hold with the defaults, as 0.5 > 0.25 and the bool is true. Destination 0 is
    // the state itself, yet the transition can fire here: EvaluateTransition judges times and
    // conditions, and passing over self transitions is left to ScanTransitions.
    kinetra_testing::TransitionSpec spec2 = To(0, {{GreaterThan, kFloat, 0.25f}, {IfTrue, kBool, 0}});
    spec2.hasExitTime = true;
    spec2.exitTime = 0.5f;
    MachineSpec withTransition;
    withTransition.states = {NamedState(10, {spec2})};
    Machine conditioned(withTransition);
    const TransitionConstant& transition = *conditioned.State(0).m_TransitionConstantArray[0].Get();
    EvaluateTransition(transition, TransitionTimes{conditioned.values, 0.6f, 0.4f}, result,
                       conditioned.Parameters());
    EXPECT_EQ(result.m_Fire, 1);
    EXPECT_NEAR(result.m_ExitTimeOvershoot, 0.1f, 1e-6f);
    // Bool slot 0 is kBool. The result object still holds the fire from the call above, so the
    // next check also needs EvaluateTransition to write m_Fire back to 0.
    conditioned.values->m_BoolValues[0] = false;
    EvaluateTransition(transition, TransitionTimes{conditioned.values, 0.6f, 0.4f}, result,
                       conditioned.Parameters());
    EXPECT_EQ(result.m_Fire, 0) << "the last condition is false";
    conditioned.values->m_BoolValues[0] = true;
    // The step from 0.4 to 0.45 ends short of the exit time of 0.5.
    EvaluateTransition(transition, TransitionTimes{conditioned.values, 0.45f, 0.4f}, result,
                       conditioned.Parameters());
    EXPECT_EQ(result.m_Fire, 0) << "conditions hold but the exit time is not reached";
}

TEST(KinetraStateMachine, ConditionModesHoldOnlyForTheirParameterTypes)
{
    struct Case
    {
        uint32_t mode, id;
        float threshold;
        bool holds;
    };
    // float 0.5, int 2, bool true, trigger set.
    const Case cases[] = {
        {IfTrue, kBool, 0, true},
        {IfFalse, kBool, 0, false},
        {IfTrue, kTrigger, 0, true},
        {IfFalse, kTrigger, 0, false},
        {IfTrue, kFloat, 0, false},
        {IfTrue, kInt, 0, false},
        {GreaterThan, kFloat, 0.25f, true},
        {GreaterThan, kFloat, 0.5f, false},
        {LessThan, kFloat, 0.75f, true},
        {GreaterThan, kInt, 1.5f, true},
        {LessThan, kInt, 2.0f, false},
        {GreaterThan, kBool, -1.0f, false},
        {EqualTo, kInt, 2.0f, true},
        {NotEqualTo, kInt, 2.0f, false},
        {NotEqualTo, kInt, 3.0f, true},
        {EqualTo, kFloat, 0.5f, false},
        {NotEqualTo, kFloat, 1.0f, false},
        {EqualTo, kTrigger, 1.0f, false},
        {0, kBool, 0, false},
        {5, kInt, 2.0f, false},
        {8, kBool, 0, false},
        {IfTrue, kAbsent, 0, false},
        {LessThan, kAbsent, 10.0f, false},
    };
    Machine fixture{MachineSpec()};
    for (const Case& c : cases)
    {
        ConditionConstant condition;
        condition.m_ConditionMode = c.mode;
        condition.m_EventID = c.id;
        condition.m_EventThreshold = c.threshold;
        EXPECT_EQ(EvaluateCondition(condition, fixture.Parameters(), *fixture.values), c.holds)
            << "mode " << c.mode << " on parameter " << std::hex << c.id;
    }
}

TEST(KinetraStateMachine, AnEntrySelectorMarksTheTransitionAndTellsTheBehaviours)
{
    MachineSpec spec;
    spec.states = {NamedState(10), NamedState(20), NamedState(30)};
    SelectorSpec entry;
    entry.fullPathID = 0xE17;
    // Entries are tried in order. The bool is true, so IfFalse fails on the first; the trigger is
    // set, so the second leads to state 2 and the unconditional third is not reached.
    entry.transitions = {{1, {{IfFalse, kBool, 0}}}, {2, {{IfTrue, kTrigger, 0}}}, {0, {}}};
    spec.selectors = {entry};
    Machine fixture(spec);
    // Destinations from kSelectorStateBase upwards name selectors, so this one is selector 0;
    // smaller numbers are state indices.
    const uint32_t state =
        ResolveSelectorDestination(*fixture.machine, fixture.Parameters(), *fixture.values,
                                   kSelectorStateBase, fixture.input, *fixture.memory, fixture.workspace);
    EXPECT_EQ(state, 2u) << "the first selector transition whose conditions hold";
    EXPECT_EQ(fixture.memory->m_TransitionType, kPlainTransition | kThroughEntrySelector);
    ASSERT_EQ(fixture.sender.sent.size(), 1u);
    EXPECT_EQ(fixture.sender.sent[0].message, uint32_t(kStateMachineEnterMessage));
    EXPECT_EQ(fixture.sender.sent[0].fullPathID, 0xE17u);
    EXPECT_EQ(fixture.sender.sent[0].layer, 3);
    EXPECT_TRUE(fixture.TriggerConsumed());
    EXPECT_TRUE(fixture.values->m_BoolValues[1]) << "a consumed trigger stays set until all layers ran";

    // Without behaviours nothing is sent; a plain state resolves to itself.
    fixture.sender.behaviours = false;
    // The sender still holds the message of the first call, which would make the emptiness check
    // below fail.
    fixture.sender.sent.clear();
    // The trigger was already marked as consumed, but its value is still set, so the same entry
    // holds again and the answer is unchanged.
    EXPECT_EQ(ResolveSelectorDestination(*fixture.machine, fixture.Parameters(), *fixture.values,
                                         kSelectorStateBase, fixture.input, *fixture.memory,
                                         fixture.workspace),
              2u);
    EXPECT_TRUE(fixture.sender.sent.empty());
    EXPECT_EQ(ResolveSelectorDestination(*fixture.machine, fixture.Parameters(), *fixture.values, 1,
                                         fixture.input, *fixture.memory, fixture.workspace),
              1u);
}

TEST(KinetraStateMachine, SelectorsThatLeadNowhereGiveTheFirstState)
{
    MachineSpec spec;
    spec.states = {NamedState(10), NamedState(20)};
    SelectorSpec exit;
    // Makes this an exit selector, which sends the exit message and sets the exit flag instead of
    // the entry ones.
    exit.entry = false;
    exit.fullPathID = 0xE21;
    exit.transitions = {{1, {{IfFalse, kBool, 0}}}};
    SelectorSpec loopA; // two selectors that send each other back and forth
    // Selector 1 points at selector 2, and selector 2 points back at 1.
    loopA.transitions = {{kSelectorStateBase + 2, {}}};
    SelectorSpec loopB;
    loopB.transitions = {{kSelectorStateBase + 1, {}}};
    spec.selectors = {exit, loopA, loopB};
    Machine fixture(spec);
    auto resolve = [&](uint32_t destination)
    {
        return ResolveSelectorDestination(*fixture.machine, fixture.Parameters(), *fixture.values,
                                          destination, fixture.input, *fixture.memory, fixture.workspace);
    };
    EXPECT_EQ(resolve(kSelectorStateBase), 0u) << "no selector transition holds";
    EXPECT_EQ(fixture.memory->m_TransitionType & kThroughExitSelector, kThroughExitSelector);
    // The selector announces itself even though none of its transitions holds.
    ASSERT_FALSE(fixture.sender.sent.empty());
    EXPECT_EQ(fixture.sender.sent[0].message, uint32_t(kStateMachineExitMessage));
    EXPECT_EQ(resolve(kNoIndex), 0u);
    EXPECT_EQ(resolve(kSelectorStateBase + 9), 0u) << "no such selector";
    // Following destinations has to be bounded, or this call would not return.
    EXPECT_EQ(resolve(kSelectorStateBase + 1), 0u) << "selectors in a ring end";

    // With the bool cleared the selector's IfFalse entry holds and would lead to state 1. The
    // sender turns invalid on the selector's message, so resolution gives up and falls back to
    // state 0.
    fixture.values->m_BoolValues[0] = false;
    fixture.sender.stopOnSend = true;
    EXPECT_EQ(resolve(kSelectorStateBase), 0u) << "a behaviour stopped the update";
}

TEST(KinetraStateMachine, AFiringTransitionStartsAndWritesTheGotoRequest)
{
    // This is the second entry in state 0's list. It needs the trigger set and the step from 0.4
    // to 0.55 to cross the exit time of 0.5.
    TransitionSpec toB = To(1, {{IfTrue, kTrigger, 0}});
    toB.hasExitTime = true;
    toB.exitTime = 0.5f;
    toB.duration = 0.3f;
    toB.offset = 0.2f;
    toB.fixedDuration = true;
    MachineSpec spec;
    spec.states = {NamedState(10, {To(0, {{IfTrue, kBool, 0}}), toB}), NamedState(20)};
    Machine fixture(spec);
    fixture.memory->m_CurrentStateDuration = 2.0f;
    const StateConstant& a = fixture.State(0);
    TransitionResult result;
    ASSERT_TRUE(fixture.Scan(a.m_TransitionConstantArray.Get(), a.m_TransitionCount, 0.4f, 0.55f, result, 0))
        << "the self transition is passed over, the next fires";
    // A reference, so the checks after the second scan read the updated memory.
    const StateMachineMemory& memory = *fixture.memory;
    EXPECT_TRUE(memory.m_InTransition);
    EXPECT_FALSE(memory.m_InInterruptedTransition);
    EXPECT_EQ(memory.m_NextStateIndex, 1u);
    EXPECT_EQ(memory.m_TransitionIndex, 1);
    EXPECT_EQ(memory.m_TransitionSourceStateIndex, 0);
    EXPECT_FLOAT_EQ(memory.m_TransitionDuration, 0.3f);
    EXPECT_FLOAT_EQ(memory.m_TransitionOffset, 0.2f);
    // The start is the exit point, 0.5, not the current time of 0.55. The remaining 0.05 of a loop
    // becomes the request's time offset once multiplied by the state duration of 2, which gives
    // 0.1.
    EXPECT_FLOAT_EQ(memory.m_TransitionStartTime, 0.5f);
    EXPECT_TRUE(memory.m_ActiveGotoState);
    EXPECT_TRUE(memory.m_FixedTransition);
    // The destination is carried by m_NextStateIndex; this field is 0 although the transition goes
    // to state 1.
    EXPECT_EQ(fixture.request.m_StateID, 0u);
    EXPECT_FLOAT_EQ(fixture.request.m_NormalizedTime, 0.2f);
    EXPECT_NEAR(fixture.request.m_TimeOffset, 0.05f * 2.0f, 1e-5f);
    EXPECT_EQ(fixture.output.m_NextStateMessageMask, kStateEnteredMask);
    EXPECT_TRUE(fixture.TriggerConsumed());
    // The active transition is found again from the stored source state and index, here entry 1 of
    // state 0.
    EXPECT_EQ(GetActiveTransition(*fixture.machine, memory), a.m_TransitionConstantArray[1].Get());

    // While it runs the self transition may fire, and a still state's
    // duration leaves no time offset.
    fixture.memory->m_CurrentStateDuration = std::numeric_limits<float>::infinity();
    // A count of 1 offers just the self transition. It was passed over while the machine was idle,
    // but a transition is running now, so it may fire and counts as an interruption.
    ASSERT_TRUE(fixture.Scan(a.m_TransitionConstantArray.Get(), 1, 0.4f, 0.55f, result, 0));
    EXPECT_TRUE(memory.m_InInterruptedTransition);
    EXPECT_EQ(memory.m_NextStateIndex, 0u);
    EXPECT_EQ(memory.m_TransitionIndex, 0);
    EXPECT_FLOAT_EQ(memory.m_TransitionStartTime, 0.55f) << "without exit time it starts where the state is";
    // An infinite duration times an overshoot would give infinity, or NaN for an overshoot of 0.
    // The offset must be a plain 0, which also replaces the 0.1 left by the first scan.
    EXPECT_EQ(fixture.request.m_TimeOffset, 0.0f);
}

TEST(KinetraStateMachine, ASelfTransitionWithLeaveFiresFromIdle)
{
    TransitionSpec self = To(0, {{IfTrue, kBool, 0}});
    // Without this flag the entry would be passed over when no transition is running.
    self.canTransitionToSelf = true;
    MachineSpec spec;
    spec.states = {NamedState(10, {self})};
    Machine fixture(spec);
    const StateConstant& a = fixture.State(0);
    TransitionResult result;
    EXPECT_TRUE(fixture.Scan(a.m_TransitionConstantArray.Get(), 1, 0, 0.1f, result, 0));
    EXPECT_FALSE(fixture.TriggerConsumed()) << "a bool is not consumed";

    fixture.sender.valid = false;
    // Puts these two fields back to idle by hand, so a start that went through would show as a
    // changed index.
    fixture.memory->m_InTransition = false;
    fixture.memory->m_TransitionIndex = -1;
    bool stopped = false;
    TransitionTimes times{fixture.values, 0.1f, 0};
    // The return value says that a transition fired, not that its start was completed. A caller
    // has to look at stopped as well before relying on the memory.
    EXPECT_TRUE(ScanTransitions(a.m_TransitionConstantArray.Get(), 1, times, result, *fixture.machine,
                                fixture.input, fixture.output, *fixture.memory, fixture.workspace, 0,
                                stopped));
    EXPECT_TRUE(stopped);
    EXPECT_EQ(fixture.memory->m_TransitionIndex, -1) << "left as far as it got";
}

TEST(KinetraStateMachine, InterruptionSourcesChooseThePassesAndLists)
{
    struct Case
    {
        int32_t source;
        uint32_t passes;
        // Expected lists for passes 1 and 2. They are compared only when the pass count reaches
        // them, so in the other rows they are filler.
        TransitionList pass1, pass2;
    };
    const Case cases[] = {
        {InterruptNone, 0, kCurrentStateList, kCurrentStateList},
        {InterruptBySource, 2, kCurrentStateList, kCurrentStateList},
        {InterruptByDestination, 2, kDestinationStateList, kDestinationStateList},
        {InterruptBySourceFirst, 3, kCurrentStateList, kDestinationStateList},
        {InterruptByDestinationFirst, 3, kDestinationStateList, kCurrentStateList},
        {5, 0, kCurrentStateList, kCurrentStateList},
    };
    // A null pointer means that no transition is running: the any-state list is scanned first,
    // then the current state's own.
    EXPECT_EQ(GetTransitionPassCount(nullptr), 2u);
    EXPECT_EQ(GetTransitionPassList(nullptr, 0), kAnyStateList);
    EXPECT_EQ(GetTransitionPassList(nullptr, 1), kCurrentStateList);
    for (const Case& c : cases)
    {
        TransitionConstant running;
        running.m_InterruptionSource = c.source;
        EXPECT_EQ(GetTransitionPassCount(&running), c.passes) << c.source;
        EXPECT_EQ(GetTransitionPassList(&running, 0), kAnyStateList) << c.source;
        if (c.passes > 1)
        {
            EXPECT_EQ(GetTransitionPassList(&running, 1), c.pass1) << c.source;
        }
        if (c.passes > 2)
        {
            EXPECT_EQ(GetTransitionPassList(&running, 2), c.pass2) << c.source;
        }
    }
}

TEST(KinetraStateMachine, OrderedInterruptionLetsOnlyHigherTransitionsIn)
{
    StateMachineMemory memory;
    memory.m_CurrentStateIndex = 4;
    memory.m_TransitionIndex = 2;
    memory.m_TransitionSourceStateIndex = 4;
    // The kind comes from the source index: the current state's index gives 1, -1 gives 0 for
    // any-state, and another state gives 2.
    EXPECT_EQ(GetTransitionSourceKind(memory), 1u);
    TransitionConstant running;
    running.m_InterruptionSource = InterruptBySourceFirst;
    running.m_OrderedInterruption = true;
    // Its own list (pass 1) only ahead of it; the destination's (pass 2) not at all.
    EXPECT_EQ(GetPassEntryCount(&running, true, 1, memory, 0, 6), 6u);
    // The running transition has index 2, so entries 0 and 1 are left.
    EXPECT_EQ(GetPassEntryCount(&running, true, 1, memory, 1, 6), 2u);
    EXPECT_EQ(GetPassEntryCount(&running, true, 1, memory, 2, 6), 0u);
    EXPECT_EQ(GetPassEntryCount(&running, false, 1, memory, 2, 6), 6u) << "it started in this update";
    running.m_OrderedInterruption = false;
    EXPECT_EQ(GetPassEntryCount(&running, true, 1, memory, 2, 6), 6u);

    // An any-state transition: only the any-state entries ahead of it.
    running.m_OrderedInterruption = true;
    memory.m_TransitionSourceStateIndex = -1;
    EXPECT_EQ(GetTransitionSourceKind(memory), 0u);
    EXPECT_EQ(GetPassEntryCount(&running, true, 0, memory, 0, 6), 2u);
    EXPECT_EQ(GetPassEntryCount(&running, true, 0, memory, 1, 6), 0u);

    memory.m_TransitionSourceStateIndex = 1;
    EXPECT_EQ(GetTransitionSourceKind(memory), 2u);
    EXPECT_EQ(GetOrderedInterruptionLimit(running, 2), 2);
    // For a transition from the destination's list, pass 2 offers all 6 entries; it is not cut at
    // index 2 as pass 1 was above.
    EXPECT_EQ(GetPassEntryCount(&running, true, 2, memory, 2, 6), 6u);
    running.m_InterruptionSource = InterruptBySource;
    // InterruptBySource has no pass over the destination's list, and the limit for kind 2 is then
    // -1.
    EXPECT_EQ(GetOrderedInterruptionLimit(running, 2), -1);
}

TEST(KinetraStateMachine, StatesAreFoundByFullPathPathOrName)
{
    MachineSpec spec;
    spec.states = {NamedState(10), NamedState(20), NamedState(12)};
    Machine fixture(spec);
    // Names n have path n + 1 and full path n + 2: 12 is state 0's full path.
    EXPECT_EQ(FindStateIndexByID(*fixture.machine, 12), 0);
    EXPECT_EQ(FindStateIndexByID(*fixture.machine, 21), 1);
    EXPECT_EQ(FindStateIndexByID(*fixture.machine, 20), 1);
    EXPECT_EQ(FindStateIndexByID(*fixture.machine, 14), 2);
    EXPECT_EQ(FindStateIndexByID(*fixture.machine, 99), -1);

    EXPECT_EQ(GetActiveTransition(*fixture.machine, *fixture.memory), nullptr);
    // The source state is still at its initial value, so index 0 refers to the any-state list.
    // That list is empty here, and the lookup has to check the range before it forms a pointer.
    fixture.memory->m_TransitionIndex = 0;
    EXPECT_EQ(GetActiveTransition(*fixture.machine, *fixture.memory), nullptr) << "no any-state transition 0";
    EXPECT_EQ(GetStateBlendTree(fixture.State(0), 0), nullptr);
}
