/*
 * Describes StateMachineBehaviour and SharedBetweenAnimatorsAttribute to the Zembla type system,
 * giving each its managed name, image and flags. The behaviour is public and abstract with
 * overridable callbacks, so scripts derive from it, while the attribute is sealed. The callback
 * bodies are the empty ones in the header.
 */
#include "managed/OrvexEngine/StateMachineBehaviour.h"

namespace OrvexEngine
{
using zembla::Ref;

void ZemblaDescribe(zembla::ClassBuilder<StateMachineBehaviour>& c)
{
    c.Name("OrvexEngine", "StateMachineBehaviour")
        .Image("OrvexEngine")
        .Flags(zembla::kTypeAttrPublic | zembla::kTypeAttrAbstract);
    constexpr uint32_t kCallback = zembla::kMethodAttrPublic | zembla::kMethodAttrVirtual;
    using S = StateMachineBehaviour;
    using Controller = S::Controller;
    using StateShort = void (S::*)(Ref<Animator>, AnimatorStateInfo, int32_t);
    using StateLong = void (S::*)(Ref<Animator>, AnimatorStateInfo, int32_t, Controller);
    using MachineShort = void (S::*)(Ref<Animator>, int32_t);
    using MachineLong = void (S::*)(Ref<Animator>, int32_t, Controller);
// Registers both forms of a callback under one name, so only the parameter lists tell them apart.
// The casts are required: &S::Name alone is ambiguous between the two overloads. OnStateEnter, for
// example, yields one entry with three parameters and one with four.
#define ORVEX_STATE_CALLBACK(Short, Long, Name)                                                              \
    c.Method<static_cast<Short>(&S::Name)>(#Name, kCallback);                                                \
    c.Method<static_cast<Long>(&S::Name)>(#Name, kCallback);
    ORVEX_STATE_CALLBACK(StateShort, StateLong, OnStateEnter)
    ORVEX_STATE_CALLBACK(StateShort, StateLong, OnStateExit)
    ORVEX_STATE_CALLBACK(StateShort, StateLong, OnStateUpdate)
    ORVEX_STATE_CALLBACK(StateShort, StateLong, OnStateMove)
    ORVEX_STATE_CALLBACK(StateShort, StateLong, OnStateIK)
    ORVEX_STATE_CALLBACK(MachineShort, MachineLong, OnStateMachineEnter)
    ORVEX_STATE_CALLBACK(MachineShort, MachineLong, OnStateMachineExit)
#undef ORVEX_STATE_CALLBACK
}
ZEMBLA_REGISTER(StateMachineBehaviour);

void ZemblaDescribe(zembla::ClassBuilder<SharedBetweenAnimatorsAttribute>& c)
{
    c.Name("OrvexEngine", "SharedBetweenAnimatorsAttribute")
        .Image("OrvexEngine")
        .Flags(zembla::kTypeAttrPublic | zembla::kTypeAttrSealed);
}
ZEMBLA_REGISTER(SharedBetweenAnimatorsAttribute);
} // namespace OrvexEngine
