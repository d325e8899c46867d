// Native side of Behaviour, MonoBehaviour, Coroutine and AsyncOperation:
// unwrap, check and convert, then hand over to the behaviour's invocation and
// coroutine services.

#include <cstdlib>
#include <cstring>

#include "Runtime/Files/Loading/AsyncOperation.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Mono/Behaviours/Coroutine.h"
#include "Runtime/Mono/Behaviours/MonoBehaviour.h"
#include "Runtime/Mono/Scripting/NativeBindingRegistry.h"
#include "Runtime/Mono/Scripting/ScriptingWrappers.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "managed/OrvexEngine/BehaviourBindingSignatures.h"

namespace OrvexEngine
{
namespace
{
// Inside this namespace the unqualified Behaviour, MonoBehaviour, Coroutine and AsyncOperation are
// the managed types, and the same names with a leading :: are the native ones. This helper turns a
// managed reference into the handle that the scripting functions take.
ScriptingObjectPtr Handle(zembla::Object* object)
{
    return FromManagedObject(object);
}

::Behaviour* UnwrapBehaviour(Behaviour* self)
{
    return ScriptingSelfUnwrap<::Behaviour>(Handle(self));
}

::MonoBehaviour* UnwrapMonoBehaviour(MonoBehaviour* self)
{
    return ScriptingSelfUnwrap<::MonoBehaviour>(Handle(self));
}

// The unwrapped object is a script component; raises the argument exception otherwise.
::MonoBehaviour* UnwrapScriptComponent(MonoBehaviour* self, const char* refusal)
{
    ::Object* native = ScriptingSelfUnwrap<::Object>(Handle(self));
    // An instance ID of 0 is refused along with foreign classes. The refusal is passed as an
    // argument to "%s", so its text is never read as a format string.
    if (native->GetInstanceID() == 0 || !IsDerivedFrom(native->GetClassID(), ::MonoBehaviour::kClassID))
        RaiseArgumentException("%s", refusal);
    // The downcast rests on the class check above, and so on the raise not returning.
    return static_cast<::MonoBehaviour*>(native);
}

// Shared by the start bindings, so that they refuse with the same text; the stop bindings that
// take a routine share the one below.
constexpr const char* kStartRefusal = "Coroutines can only be started from a MonoBehaviour";
constexpr const char* kStopRefusal = "Coroutines can only be stopped on a MonoBehaviour";

// Booleans cross the managed boundary as int32_t in this unit: getters return exactly 1 or 0, and
// setters take any non-zero value as true.
int32_t Behaviour_CUSTOM_get_enabled(Behaviour* self)
{
    return UnwrapBehaviour(self)->GetEnabled() ? 1 : 0;
}

void Behaviour_CUSTOM_set_enabled(Behaviour* self, int32_t enabled)
{
    UnwrapBehaviour(self)->SetEnabled(enabled != 0);
}

int32_t Behaviour_CUSTOM_get_isActiveAndEnabled(Behaviour* self)
{
    // Answers from the behaviour's registration with its manager, not from the flag that
    // get_enabled reads, so the two can differ.
    return UnwrapBehaviour(self)->IsAddedToManager() ? 1 : 0;
}

void MonoBehaviour_CUSTOM_Invoke(MonoBehaviour* self, zembla::String* methodName, float time)
{
    // The repeat rate of 0 is the one value at or below the minimum that InvokeDelayed accepts.
    UnwrapMonoBehaviour(self)->InvokeDelayed(methodName, time, 0.0f);
}

void MonoBehaviour_CUSTOM_InvokeRepeating(MonoBehaviour* self, zembla::String* methodName, float time,
                                          float rate)
{
    // The rate is checked in InvokeDelayed, not here. A rate of 0 makes this the same call as
    // Invoke.
    UnwrapMonoBehaviour(self)->InvokeDelayed(methodName, time, rate);
}

void MonoBehaviour_CUSTOM_CancelInvoke(MonoBehaviour* self, zembla::String* methodName)
{
    ::MonoBehaviour* behaviour = UnwrapMonoBehaviour(self);
    // The converted string is a temporary that lives until the end of this full expression, so the
    // pointer is valid during the call but must not be kept by the callee.
    behaviour->CancelInvoke(ScriptingStringToCpp(methodName).c_str());
}

int32_t MonoBehaviour_CUSTOM_IsInvoking(MonoBehaviour* self, zembla::String* methodName)
{
    ::MonoBehaviour* behaviour = UnwrapMonoBehaviour(self);
    return behaviour->IsInvoking(ScriptingStringToCpp(methodName).c_str()) ? 1 : 0;
}

void MonoBehaviour_CUSTOM_Internal_CancelInvokeAll(MonoBehaviour* self)
{
    // Touches named invocations only; the behaviour's coroutines keep running.
    UnwrapMonoBehaviour(self)->CancelAllInvokes();
}

int32_t MonoBehaviour_CUSTOM_Internal_IsInvokingAll(MonoBehaviour* self)
{
    return UnwrapMonoBehaviour(self)->IsInvokingAny() ? 1 : 0;
}

// A cast of an existing managed reference, not a conversion: the native coroutine must already
// have been wrapped, as StartCoroutineFromEnumerator and StartCoroutineManaged do.
Coroutine* ManagedCoroutine(ScriptingObjectPtr wrapped)
{
    return reinterpret_cast<Coroutine*>(wrapped);
}

Coroutine* MonoBehaviour_CUSTOM_StartCoroutine_Auto(MonoBehaviour* self, zembla::Object* routine)
{
    // The routine is checked before self, so a call with both invalid reports the missing routine
    // first.
    ScriptingNullCheck(routine);
    ::MonoBehaviour* behaviour = UnwrapScriptComponent(self, kStartRefusal);
    // An inactive behaviour isn't an exception: the native method logs an error and returns null,
    // which the script receives as its coroutine.
    return ManagedCoroutine(behaviour->StartCoroutineFromEnumerator(Handle(routine)));
}

// For scripts that don't keep the returned coroutine. No managed wrapper is made, and an
// enumerator that is already running may be stepped again instead of started anew.
void MonoBehaviour_CUSTOM_Internal_StartCoroutineWithoutHandle(MonoBehaviour* self, zembla::Object* routine)
{
    ScriptingNullCheck(routine);
    UnwrapScriptComponent(self, kStartRefusal)->StartCoroutineWithoutHandle(Handle(routine));
}

// Starts by method name, with value handed to the method as its argument. The script gets null
// when the start is refused, the method throws or it isn't declared as an enumerator method.
Coroutine* MonoBehaviour_CUSTOM_StartCoroutine(MonoBehaviour* self, zembla::String* methodName,
                                               zembla::Object* value)
{
    ScriptingNullCheck(methodName);
    ::MonoBehaviour* behaviour = UnwrapScriptComponent(self, kStartRefusal);
    const EngineString name = ScriptingStringToCpp(methodName);
    // The name needs to last only for the start itself, where it is used for the method lookup and
    // the log messages. Coroutine::Create is given the method, not this text, so the buffer can be
    // freed straight afterwards.
    char* copy = static_cast<char*>(std::malloc(name.size() + 1));
    std::memcpy(copy, name.c_str(), name.size() + 1);
    ScriptingObjectPtr result = behaviour->StartCoroutineManaged(copy, Handle(value));
    std::free(copy);
    // The cast comes after the free, but result is a managed reference and does not point into the
    // freed buffer.
    return ManagedCoroutine(result);
}

// No type check and no refusal: a handle on anything but a script component
// has no coroutines to stop.
void MonoBehaviour_CUSTOM_StopCoroutine(MonoBehaviour* self, zembla::String* methodName)
{
    ::Object* native = ScriptingSelfUnwrap<::Object>(Handle(self));
    if (IsDerivedFrom(native->GetClassID(), ::MonoBehaviour::kClassID))
        static_cast<::MonoBehaviour*>(native)->StopCoroutineByName(ScriptingStringToCpp(methodName).c_str());
}

void MonoBehaviour_CUSTOM_StopCoroutineViaEnumerator_Auto(MonoBehaviour* self, zembla::Object* routine)
{
    ScriptingNullCheck(routine);
    // Matches by enumerator identity, so the script must pass the same enumerator object it
    // started with; a second one from the same method is a different object and stops nothing.
    UnwrapScriptComponent(self, kStopRefusal)->StopCoroutineByEnumerator(Handle(routine));
}

// Stops through the handle that a start returned, and so works for coroutines started by name as
// well as from an enumerator.
void MonoBehaviour_CUSTOM_StopCoroutine_Auto(MonoBehaviour* self, Coroutine* routine)
{
    // Covers both a missing handle and one whose native pointer was cleared by ReleaseCoroutine.
    // The test must come before the cast below, which would pass the null on.
    if (routine == nullptr || routine->m_Ptr == nullptr)
        RaiseNullReferenceExceptionFormat("(null)");
    // The coroutine may belong to another behaviour than self; the native method cancels the wait
    // under the coroutine's own owner.
    UnwrapScriptComponent(self, kStopRefusal)->StopCoroutine(static_cast<::Coroutine*>(routine->m_Ptr));
}

void MonoBehaviour_CUSTOM_StopAllCoroutines(MonoBehaviour* self)
{
    // Uses the plain unwrap, without the class check and refusal text of the bindings that take a
    // single routine.
    UnwrapMonoBehaviour(self)->StopAllCoroutines();
}

int32_t MonoBehaviour_CUSTOM_get_useGUILayout(MonoBehaviour* self)
{
    return UnwrapMonoBehaviour(self)->GetUseGUILayout() ? 1 : 0;
}

void MonoBehaviour_CUSTOM_set_useGUILayout(MonoBehaviour* self, int32_t use)
{
    UnwrapMonoBehaviour(self)->SetUseGUILayout(use != 0);
}

void Coroutine_CUSTOM_ReleaseCoroutine(Coroutine* self)
{
    // Releasing an empty handle is a no-op rather than an exception, so a repeated release does no
    // harm.
    if (self == nullptr || self->m_Ptr == nullptr)
        return;
    ::Coroutine::ReleaseFromManaged(static_cast<::Coroutine*>(self->m_Ptr));
    // Clearing the pointer is what makes a second release return early and a later StopCoroutine
    // on this handle raise instead of using the old address.
    self->m_Ptr = nullptr;
}

::AsyncOperation* UnwrapOperation(AsyncOperation* self)
{
    // Every property accessor of AsyncOperation goes through here, so using one after
    // InternalDestroy raises a null reference exception.
    if (self == nullptr || self->m_Ptr == nullptr)
        RaiseNullReferenceExceptionFormat("GetRef");
    return static_cast<::AsyncOperation*>(self->m_Ptr);
}

// Gives up the reference held by the managed object. Unlike the accessors it accepts a null or
// already emptied handle silently.
void AsyncOperation_CUSTOM_InternalDestroy(AsyncOperation* self)
{
    if (self == nullptr || self->m_Ptr == nullptr)
        return;
    static_cast<::AsyncOperation*>(self->m_Ptr)->Release();
    // Must follow Release, since the call above still reads the pointer; afterwards it keeps the
    // reference from being released twice.
    self->m_Ptr = nullptr;
}

int32_t AsyncOperation_CUSTOM_get_isDone(AsyncOperation* self)
{
    return UnwrapOperation(self)->IsDone() ? 1 : 0;
}

float AsyncOperation_CUSTOM_get_progress(AsyncOperation* self)
{
    return UnwrapOperation(self)->GetProgress();
}

int32_t AsyncOperation_CUSTOM_get_priority(AsyncOperation* self)
{
    return UnwrapOperation(self)->GetPriority();
}

void AsyncOperation_CUSTOM_set_priority(AsyncOperation* self, int32_t priority)
{
    ::AsyncOperation* operation = UnwrapOperation(self);
    // A negative priority is reported and clamped, not refused: -5 logs an error and is stored as
    // 0, while 0 itself passes without a message. The operation was unwrapped first, so an empty
    // handle raises before anything is logged.
    if (priority < 0)
    {
        ReportLogMessage("Priority can't be set to negative value", 0, "", 0, kLogModeError, 0);
        priority = 0;
    }
    operation->SetPriority(priority);
}

int32_t AsyncOperation_CUSTOM_get_allowSceneActivation(AsyncOperation* self)
{
    return UnwrapOperation(self)->GetAllowSceneActivation() ? 1 : 0;
}

void AsyncOperation_CUSTOM_set_allowSceneActivation(AsyncOperation* self, int32_t allow)
{
    UnwrapOperation(self)->SetAllowSceneActivation(allow != 0);
}
// The managed object already exists here, made by the script with new, and is only handed over.
// The two functions below create the object themselves and return it.
void ScriptableObject_CUSTOM_Internal_CreateScriptableObject(ScriptableObject* self)
{
    AdoptScriptableObjectCreatedWithNew(Handle(self));
}

ScriptableObject* ScriptableObject_CUSTOM_CreateInstance(zembla::String* className)
{
    // The creation function returns a general handle, and the cast only gives it the managed type
    // that the signature asks for.
    return reinterpret_cast<ScriptableObject*>(
        CreateScriptableObjectByName(ScriptingStringToCpp(className).c_str()));
}

ScriptableObject* ScriptableObject_CUSTOM_CreateInstanceFromType(zembla::Object* type)
{
    return reinterpret_cast<ScriptableObject*>(CreateScriptableObjectFromType(Handle(type), true));
}
} // namespace

// Ties each function above to its managed method by three things that must agree: the signature
// type, the full managed name and the function address. The functions sit in an unnamed namespace,
// so other units can reach them only through the addresses passed here, and a new binding needs
// its own entry.
void RegisterBehaviourBindings()
{
    RegisterNativeBinding<ScriptableObject_Internal_CreateScriptableObject>(
        "OrvexEngine.ScriptableObject::Internal_CreateScriptableObject",
        &ScriptableObject_CUSTOM_Internal_CreateScriptableObject);
    RegisterNativeBinding<ScriptableObject_CreateInstance>("OrvexEngine.ScriptableObject::CreateInstance",
                                                           &ScriptableObject_CUSTOM_CreateInstance);
    RegisterNativeBinding<ScriptableObject_CreateInstanceFromType>(
        "OrvexEngine.ScriptableObject::CreateInstanceFromType",
        &ScriptableObject_CUSTOM_CreateInstanceFromType);
    RegisterNativeBinding<Behaviour_get_enabled>("OrvexEngine.Behaviour::get_enabled",
                                                 &Behaviour_CUSTOM_get_enabled);
    RegisterNativeBinding<Behaviour_set_enabled>("OrvexEngine.Behaviour::set_enabled",
                                                 &Behaviour_CUSTOM_set_enabled);
    RegisterNativeBinding<Behaviour_get_isActiveAndEnabled>("OrvexEngine.Behaviour::get_isActiveAndEnabled",
                                                            &Behaviour_CUSTOM_get_isActiveAndEnabled);
    RegisterNativeBinding<MonoBehaviour_Invoke>("OrvexEngine.MonoBehaviour::Invoke",
                                                &MonoBehaviour_CUSTOM_Invoke);
    RegisterNativeBinding<MonoBehaviour_InvokeRepeating>("OrvexEngine.MonoBehaviour::InvokeRepeating",
                                                         &MonoBehaviour_CUSTOM_InvokeRepeating);
    RegisterNativeBinding<MonoBehaviour_CancelInvoke>("OrvexEngine.MonoBehaviour::CancelInvoke",
                                                      &MonoBehaviour_CUSTOM_CancelInvoke);
    RegisterNativeBinding<MonoBehaviour_IsInvoking>("OrvexEngine.MonoBehaviour::IsInvoking",
                                                    &MonoBehaviour_CUSTOM_IsInvoking);
    RegisterNativeBinding<MonoBehaviour_Internal_CancelInvokeAll>(
        "OrvexEngine.MonoBehaviour::Internal_CancelInvokeAll",
        &MonoBehaviour_CUSTOM_Internal_CancelInvokeAll);
    RegisterNativeBinding<MonoBehaviour_Internal_IsInvokingAll>(
        "OrvexEngine.MonoBehaviour::Internal_IsInvokingAll", &MonoBehaviour_CUSTOM_Internal_IsInvokingAll);
    // The _Auto entry takes an enumerator, while StartCoroutine further down takes a method name;
    // swapping the two would hand a string to code that expects an enumerator.
    RegisterNativeBinding<MonoBehaviour_StartCoroutine_Auto>("OrvexEngine.MonoBehaviour::StartCoroutine_Auto",
                                                             &MonoBehaviour_CUSTOM_StartCoroutine_Auto);
    RegisterNativeBinding<MonoBehaviour_Internal_StartCoroutineWithoutHandle>(
        "OrvexEngine.MonoBehaviour::Internal_StartCoroutineWithoutHandle",
        &MonoBehaviour_CUSTOM_Internal_StartCoroutineWithoutHandle);
    RegisterNativeBinding<MonoBehaviour_StartCoroutine>("OrvexEngine.MonoBehaviour::StartCoroutine",
                                                        &MonoBehaviour_CUSTOM_StartCoroutine);
    RegisterNativeBinding<MonoBehaviour_StopCoroutine>("OrvexEngine.MonoBehaviour::StopCoroutine",
                                                       &MonoBehaviour_CUSTOM_StopCoroutine);
    RegisterNativeBinding<MonoBehaviour_StopCoroutineViaEnumerator_Auto>(
        "OrvexEngine.MonoBehaviour::StopCoroutineViaEnumerator_Auto",
        &MonoBehaviour_CUSTOM_StopCoroutineViaEnumerator_Auto);
    // Takes the Coroutine handle; the two entries before it take a method name and an enumerator.
    RegisterNativeBinding<MonoBehaviour_StopCoroutine_Auto>("OrvexEngine.MonoBehaviour::StopCoroutine_Auto",
                                                            &MonoBehaviour_CUSTOM_StopCoroutine_Auto);
    RegisterNativeBinding<MonoBehaviour_StopAllCoroutines>("OrvexEngine.MonoBehaviour::StopAllCoroutines",
                                                           &MonoBehaviour_CUSTOM_StopAllCoroutines);
    RegisterNativeBinding<MonoBehaviour_get_useGUILayout>("OrvexEngine.MonoBehaviour::get_useGUILayout",
                                                          &MonoBehaviour_CUSTOM_get_useGUILayout);
    RegisterNativeBinding<MonoBehaviour_set_useGUILayout>("OrvexEngine.MonoBehaviour::set_useGUILayout",
                                                          &MonoBehaviour_CUSTOM_set_useGUILayout);
    // This and InternalDestroy below are the entries that give up native references, by way of
    // m_Ptr.
    RegisterNativeBinding<Coroutine_ReleaseCoroutine>("OrvexEngine.Coroutine::ReleaseCoroutine",
                                                      &Coroutine_CUSTOM_ReleaseCoroutine);
    RegisterNativeBinding<AsyncOperation_InternalDestroy>("OrvexEngine.AsyncOperation::InternalDestroy",
                                                          &AsyncOperation_CUSTOM_InternalDestroy);
    RegisterNativeBinding<AsyncOperation_get_isDone>("OrvexEngine.AsyncOperation::get_isDone",
                                                     &AsyncOperation_CUSTOM_get_isDone);
    RegisterNativeBinding<AsyncOperation_get_progress>("OrvexEngine.AsyncOperation::get_progress",
                                                       &AsyncOperation_CUSTOM_get_progress);
    RegisterNativeBinding<AsyncOperation_get_priority>("OrvexEngine.AsyncOperation::get_priority",
                                                       &AsyncOperation_CUSTOM_get_priority);
    RegisterNativeBinding<AsyncOperation_set_priority>("OrvexEngine.AsyncOperation::set_priority",
                                                       &AsyncOperation_CUSTOM_set_priority);
    RegisterNativeBinding<AsyncOperation_get_allowSceneActivation>(
        "OrvexEngine.AsyncOperation::get_allowSceneActivation",
        &AsyncOperation_CUSTOM_get_allowSceneActivation);
    RegisterNativeBinding<AsyncOperation_set_allowSceneActivation>(
        "OrvexEngine.AsyncOperation::set_allowSceneActivation",
        &AsyncOperation_CUSTOM_set_allowSceneActivation);
}

ORVEX_NATIVE_BINDING_UNIT(BehaviourBindings);
} // namespace OrvexEngine
