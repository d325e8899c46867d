// Native side of the scripts' CullingGroup: disposing of the native group
// (explicitly or from the finalizer) and handing the group's visibility
// changes to its managed object.

#include "Runtime/Camera/CullingGroup.h"
#include "Runtime/Mono/Scripting/NativeBinding.h"
#include "Runtime/Mono/Scripting/NativeBindingRegistry.h"
#include "Runtime/Mono/Scripting/ScriptingInvocation.h"
#include "Runtime/Mono/Scripting/ScriptingRuntime.h"
#include "managed/OrvexEngine/CullingGroup.h"

namespace OrvexEngine
{
namespace
{
// The native group the managed object holds, taken out of it: the managed
// object names no group once it was disposed of.
::CullingGroup* TakeNativeGroup(CullingGroup* self)
{
    if (self == nullptr)
        RaiseNullReferenceException();
    ::CullingGroup* group = static_cast<::CullingGroup*>(self->m_Ptr);
    self->m_Ptr = nullptr;
    return group;
}

void CullingGroup_CUSTOM_Dispose(CullingGroup* self)
{
    if (::CullingGroup* group = TakeNativeGroup(self))
        ::CullingGroup::Dispose(group);
}

void CullingGroup_CUSTOM_FinalizerFailure(CullingGroup* self)
{
    if (::CullingGroup* group = TakeNativeGroup(self))
        ::CullingGroup::FinalizerFailure(group);
}

// The group's changes to CullingGroup.SendEvents on its managed object (held
// through the group's GC handle); a handler's exception is logged.
void SendEventsToScripts(::CullingGroup& group, const ::CullingGroupEvent* events, size_t count)
{
    if (count == 0 || group.GetManagedHandle() == 0)
        return;
    ScriptingObjectPtr target = ScriptingGCHandleGetTarget(group.GetManagedHandle());
    if (target == nullptr)
        return;
    ScriptingInvocation invocation("OrvexEngine", "OrvexEngine", "CullingGroup", "SendEvents");
    if (invocation.method == nullptr)
        return;
    invocation.AddObject(target);
    invocation.AddIntPtr(const_cast<::CullingGroupEvent*>(events));
    invocation.AddInt(static_cast<int32_t>(count));
    invocation.logException = true;
    ScriptingExceptionPtr exception = nullptr;
    invocation.Invoke(&exception);
}

void FreeScriptHandle(uint32_t handle)
{
    ScriptingGCHandleFree(handle);
}
} // namespace

void RegisterCullingGroupBindings()
{
    RegisterNativeBinding<CullingGroup_NoArgs>("OrvexEngine.CullingGroup::Dispose()",
                                               &CullingGroup_CUSTOM_Dispose);
    RegisterNativeBinding<CullingGroup_NoArgs>("OrvexEngine.CullingGroup::FinalizerFailure()",
                                               &CullingGroup_CUSTOM_FinalizerFailure);
    CullingGroupScriptingHooks& hooks = GetCullingGroupScriptingHooks();
    hooks.sendEvents = &SendEventsToScripts;
    hooks.freeHandle = &FreeScriptHandle;
}

ORVEX_NATIVE_BINDING_UNIT(CullingGroupBindings);
} // namespace OrvexEngine
