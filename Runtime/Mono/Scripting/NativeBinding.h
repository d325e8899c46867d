#pragma once

// Native bindings: the native callbacks behind members of the managed engine
// API, registered with the managed runtime under "Namespace.Class::Member".
//
// Each binding is declared once with its C++ signature, shared by the managed
// member's slot and the native registrar, so that a callback whose type
// differs from the slot's does not compile:
//
//   ORVEX_NATIVE_BINDING(Time_get_time, float (*)());
//   // managed side:
//   static constinit zembla::BindingSlot<Time_get_time::Function> s_Slot{"OrvexEngine.Time::get_time()"};
//   // the unit's registrar, announced to the registry (NativeBindingRegistry.h):
//   void RegisterTimeBindings()
//   {
//       RegisterNativeBinding<Time_get_time>("OrvexEngine.Time::get_time", &Time_Get_Custom_PropTime);
//   }
//   ORVEX_NATIVE_BINDING_UNIT(TimeBindings);
//
// Callback conventions: booleans arrive as 32-bit integers, strings as
// managed strings (ScriptingStringToCpp; null is the empty text), engine
// objects as their managed handles. A callback on an engine object unwraps it
// with ScriptingSelfUnwrap, which raises NullReferenceException with an empty
// message for a null or destroyed object before anything else happens.
//
// Threading: registration runs once on the main thread while the runtime
// starts; afterwards the registry is only read.

#include "Platform/Zembla/BindingSlot.h"
#include "Runtime/Mono/Scripting/NativeBindingRegistry.h"
#include "Runtime/Mono/Scripting/ScriptingRuntime.h"

#define ORVEX_NATIVE_BINDING(Name, Signature)                                                                \
    struct Name                                                                                              \
    {                                                                                                        \
        using Function = Signature;                                                                          \
    }

// Adds the pair to the runtime's table and the registry's list; a second
// registration under the same name replaces the first.
void RegisterNativeBinding(const char* name, const void* callback);

template <class Binding> void RegisterNativeBinding(const char* name, typename Binding::Function callback)
{
    RegisterNativeBinding(name, reinterpret_cast<const void*>(callback));
}

// The native object behind an engine-object handle; raises
// "System"."NullReferenceException" with an empty message when the handle is
// null or its native object is gone.
template <class T> T* ScriptingSelfUnwrap(ScriptingObjectPtr handle)
{
    ::Object* native = ScriptingObjectGetCachedPtr(handle);
    if (native == nullptr)
        RaiseNullReferenceException(handle);
    return static_cast<T*>(native);
}
