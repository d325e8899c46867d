/*
 * Forwards a script's remaining-distance query to the navigation core through a named binding slot
 * and describes the sealed class to the runtime.
 */
#include "managed/OrvexEngine/Physics/NavMeshAgent.h"

#include "Platform/Zembla/BindingSlot.h"
#include "Platform/Zembla/ClassBuilder.h"

namespace OrvexEngine
{
float NavMeshAgent::get_remainingDistance()
{
    static constinit zembla::BindingSlot<NavMeshAgent_get_remainingDistance::Function> s_Binding{
        "OrvexEngine.NavMeshAgent::get_remainingDistance()"};
    // The agent is the only argument; it converts to the Behaviour pointer that the binding's
    // signature takes.
    return s_Binding(this);
}

void ZemblaDescribe(zembla::ClassBuilder<NavMeshAgent>& c)
{
    c.Name("OrvexEngine", "NavMeshAgent")
        .Image("OrvexEngine")
        .Flags(zembla::kTypeAttrPublic | zembla::kTypeAttrSealed);
    c.Method<&NavMeshAgent::get_remainingDistance>(
        "get_remainingDistance", zembla::kMethodAttrPublic | zembla::kMethodAttrSpecialName);
}
ZEMBLA_REGISTER(NavMeshAgent);
} // namespace OrvexEngine
