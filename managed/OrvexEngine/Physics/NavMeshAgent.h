#pragma once

// NavMeshAgent: the scripts' handle on the core's navigation agent.

#include "Runtime/Mono/Scripting/NativeBinding.h"
#include "managed/OrvexEngine/Component.h"

namespace OrvexEngine
{
ORVEX_NATIVE_BINDING(NavMeshAgent_get_remainingDistance, float (*)(Behaviour*));

class NavMeshAgent final : public Behaviour
{
    ZEMBLA_CLASS(NavMeshAgent, Behaviour)
public:
    // The distance left along the agent's path, as the navigation core
    // reports it.
    float get_remainingDistance();
};
} // namespace OrvexEngine
