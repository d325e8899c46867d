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
    using Short = void (S::*)(Ref<Object>, int32_t);
    using Long = void (S::*)(Ref<Object>, int32_t, Ref<Object>);
#define ORVEX_STATE_CALLBACK(Name)                                                   \
    c.Method<static_cast<Short>(&S::Name)>(#Name, kCallback);                        \
    c.Method<static_cast<Long>(&S::Name)>(#Name, kCallback);
    ORVEX_STATE_CALLBACK(OnStateEnter)
    ORVEX_STATE_CALLBACK(OnStateExit)
    ORVEX_STATE_CALLBACK(OnStateUpdate)
    ORVEX_STATE_CALLBACK(OnStateMove)
    ORVEX_STATE_CALLBACK(OnStateIK)
    ORVEX_STATE_CALLBACK(OnStateMachineEnter)
    ORVEX_STATE_CALLBACK(OnStateMachineExit)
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
