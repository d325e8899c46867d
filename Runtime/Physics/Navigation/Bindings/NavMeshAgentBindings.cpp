// Native side of NavMeshAgent: unwrap the agent (null or destroyed raises
// NullReferenceException) and answer from the component.

#include "Runtime/Mono/Scripting/NativeBinding.h"
#include "Runtime/Mono/Scripting/NativeBindingRegistry.h"
#include "Runtime/Mono/Scripting/ScriptingWrappers.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Physics/Navigation/NavMeshAgent.h"
#include "managed/OrvexEngine/Physics/NavMeshAgent.h"

namespace OrvexEngine
{
namespace
{
float NavMeshAgent_CUSTOM_get_remainingDistance(Behaviour* self)
{
    ::Object* native = ScriptingSelfUnwrap<::Object>(FromManagedObject(self));
    // The parameter is only a Behaviour, and static_cast checks nothing at run time, so the class
    // ID has to be tested before the cast. Without this test another kind of component would be
    // read as an agent.
    if (!IsDerivedFrom(native->GetClassID(), ::NavMeshAgent::kClassID))
        RaiseArgumentException("%s", "The object is not a NavMeshAgent");
    return static_cast<::NavMeshAgent*>(native)->GetRemainingDistance();
}
} // namespace

void RegisterNavMeshAgentBindings()
{
    // The string names the managed getter, and the function pointer is the native code that
    // answers it.
    RegisterNativeBinding<NavMeshAgent_get_remainingDistance>(
        "OrvexEngine.NavMeshAgent::get_remainingDistance", &NavMeshAgent_CUSTOM_get_remainingDistance);
}

ORVEX_NATIVE_BINDING_UNIT(NavMeshAgentBindings);
} // namespace OrvexEngine
