/*
 * Serializes clip events and, when one fires, calls the named script method on the receiver's game
 * object. DispatchAnimationEvent walks the components and, for each script that has the method,
 * sets the three dispatch pointers on the event, lets AddEventArgument pick an argument from the
 * method's parameter, and invokes. A method that takes the event itself gets a managed object
 * filled by NewManagedEvent, which reads those pointers, so they have to be set before the
 * argument is chosen.
 */
#include "Runtime/Animation/Clips/AnimationEvent.h"

#include <cstring>

#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Strings/StringFormat.h"
#include "Runtime/Mono/Behaviours/MonoBehaviour.h"
#include "Runtime/Mono/Scripting/CommonScriptingClasses.h"
#include "Runtime/Mono/Scripting/ScriptingInvocation.h"
#include "Runtime/Mono/Scripting/ScriptingManager.h"
#include "Runtime/Mono/Scripting/ScriptingRuntime.h"
#include "Runtime/Objects/BaseClasses/GameObject.h"
#include "Runtime/Serialize/PPtrTransfer.h"
#include "Runtime/Serialize/TransferInstantiation.h"

// The call order is the stream layout, so moving a field changes how stored events are read back.
// Each string is followed by an align because its length varies. The three dispatch pointers are
// left out: they hold only during a dispatch.
template <class TransferFunction> void AnimationEvent::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(time, "time");
    transfer.Transfer(functionName, "functionName");
    transfer.Align();
    transfer.Transfer(data, "data");
    transfer.Align();
    transfer.Transfer(objectReferenceParameter, "objectReferenceParameter");
    transfer.Transfer(floatParameter, "floatParameter");
    transfer.Transfer(intParameter, "intParameter");
    transfer.Transfer(messageOptions, "messageOptions");
}

ORVEX_INSTANTIATE_TRANSFER(AnimationEvent);

namespace
{
// The first %s takes the method's name and the second the script's class name.
constexpr const char* kUnsupportedParameters =
    "Failed to call AnimationEvent %s of class %s.\nThe function must have either 0 or 1 parameters and the "
    "parameter can only be: string, float, int, enum, Object and AnimationEvent.";

// NewManagedEvent writes these numbers into the managed m_Source field as 32-bit values, so
// renumbering them changes what scripts see.
enum EventSource : int32_t
{
    kEventSourceNone = 0,
    kEventSourceLegacy = 1,
    kEventSourceAnimator = 2,
};

ScriptingClassPtr ManagedAnimationEventClass()
{
    return FindScriptingClass("OrvexEngine.dll", "OrvexEngine", "AnimationEvent");
}

// A null on either side gives false, so a class that was not found matches nothing. The equality
// test lets a class match itself without relying on the subclass call.
bool IsSameOrSubclass(ScriptingClassPtr klass, ScriptingClassPtr base)
{
    return klass != nullptr && base != nullptr && (klass == base || ScriptingClassIsSubclassOf(klass, base));
}

// Copies raw bytes to the field's offset inside the managed object. A field that is missing or has
// a negative offset is skipped silently and keeps its initial value. The size has to be that of
// the managed field, as nothing here compares the two.
void SetField(ScriptingObjectPtr object, ScriptingClassPtr klass, const char* name, const void* value,
              size_t size)
{
    ScriptFieldHandle field = ScriptingClassGetField(klass, name);
    if (field == nullptr)
        return;
    const int32_t offset = ScriptingFieldGetOffset(field);
    if (offset >= 0)
        std::memcpy(reinterpret_cast<char*>(object) + offset, value, size);
}

// The size comes from the argument's static type, so the native type has to match the managed
// field: a float writes 4 bytes, and a ScriptingObjectPtr writes the reference, not the object.
template <class T>
void SetField(ScriptingObjectPtr object, ScriptingClassPtr klass, const char* name, const T& value)
{
    SetField(object, klass, name, &value, sizeof(T));
}

// A new managed AnimationEvent holding the argument record; null when the
// class is missing.
ScriptingObjectPtr NewManagedEvent(const AnimationEvent& event, ScriptingObjectPtr objectArgument)
{
    ScriptingClassPtr klass = ManagedAnimationEventClass();
    ScriptingObjectPtr managed = klass != nullptr ? ScriptingObjectNew(klass) : nullptr;
    if (managed == nullptr)
        return nullptr;
    // The legacy sender is tested first, so an event carrying both a sender and clip information
    // counts as legacy; with neither it has no source.
    const int32_t source = event.stateSender != nullptr ? kEventSourceLegacy
                           : event.clipInfo != nullptr  ? kEventSourceAnimator
                                                        : kEventSourceNone;
    // Zeroed first, so a dispatch without state information gives the script zeros and not
    // leftover stack bytes.
    AnimatorStateInfo stateInfo = {};
    if (event.stateInfo != nullptr)
        stateInfo = *event.stateInfo;
    AnimatorClipInfo clipInfo = {};
    if (event.clipInfo != nullptr)
    {
        // The look-up only tests that the clip is alive; the object is not kept.
        clipInfo.clipInstanceID = InstanceIDToObject(event.clipInfo->clipInstanceID, 0) != nullptr
                                      ? event.clipInfo->clipInstanceID
                                      : 0;
        // The weight is kept even when the clip is gone and its ID was set to 0.
        clipInfo.weight = event.clipInfo->weight;
    }
    SetField(managed, klass, "m_Time", event.time);
    SetField(managed, klass, "m_FunctionName", ScriptingStringNew(event.functionName.c_str()));
    SetField(managed, klass, "m_StringParameter", ScriptingStringNew(event.data.c_str()));
    SetField(managed, klass, "m_ObjectReferenceParameter", objectArgument);
    SetField(managed, klass, "m_FloatParameter", event.floatParameter);
    SetField(managed, klass, "m_IntParameter", event.intParameter);
    SetField(managed, klass, "m_MessageOptions", event.messageOptions);
    SetField(managed, klass, "m_Source", source);
    SetField(managed, klass, "m_AnimatorStateInfo", stateInfo);
    SetField(managed, klass, "m_AnimatorClipInfo", clipInfo);
    return managed;
}

// Chooses the argument for the method's parameters; false when the method's
// parameter list is not one an event can call.
bool AddEventArgument(ScriptingInvocation& invocation, ScriptingMethodPtr method, const AnimationEvent& event)
{
    const int32_t count = ScriptingMethodGetParamCount(method);
    // Nothing is added, and the method is called without arguments.
    if (count == 0)
        return true;
    if (count > 1)
        return false;
    ScriptingClassPtr parameter = ScriptingTypeGetClass(ScriptingMethodGetParamType(method, 0));
    const ScriptingCoreClasses& core = GetScriptingManager().GetCoreClasses();
    // Resolved before the parameter is examined because two branches need the wrapper: the managed
    // event and the engine object. A reference to no living object gives a null wrapper, which
    // both accept.
    Object* object = InstanceIDToObject(event.objectReferenceParameter.GetInstanceID(), 0);
    ScriptingObjectPtr wrapper = object != nullptr ? ScriptingWrapperFor(object) : nullptr;
    // The parameter's class alone picks the event field; an enum shares intParameter with int. An
    // engine object parameter accepts a null wrapper, but a wrapper of an unrelated class fails
    // that branch, then the enum test, and ends as false, so a method never receives an object of
    // the wrong class.
    if (parameter == core.single)
        invocation.AddFloat(event.floatParameter);
    else if (parameter == core.int32)
        invocation.AddInt(event.intParameter);
    else if (parameter == core.string)
        invocation.AddString(event.data.c_str());
    else if (parameter != nullptr && parameter == ManagedAnimationEventClass())
        invocation.AddObject(NewManagedEvent(event, wrapper));
    else if (IsSameOrSubclass(parameter, GetCommonScriptingClasses().engineObject) &&
             (wrapper == nullptr || IsSameOrSubclass(ScriptingObjectGetClass(wrapper), parameter)))
        invocation.AddObject(wrapper);
    else if (parameter != nullptr && ScriptingClassIsEnum(parameter))
        invocation.AddEnum(event.intParameter);
    else
        return false;
    return true;
}
} // namespace

void DispatchAnimationEvent(AnimationEvent& event, Component& receiver, const void* legacyState,
                            const AnimatorStateInfo* stateInfo, const AnimatorClipInfo* clipInfo)
{
    GameObject* gameObject = receiver.GetGameObjectPtr();
    if (gameObject == nullptr || !gameObject->IsActiveInHierarchy())
        return;
    // The count is read again on each pass, so the loop follows a component list that a called
    // script has changed.
    for (int i = 0; i < gameObject->GetComponentCount(); ++i)
    {
        Component& component = gameObject->GetComponentAtIndex(i);
        // The class ID check is what makes the static_cast below valid.
        if (component.GetClassID() != MonoBehaviour::kClassID)
            continue;
        MonoBehaviour& behaviour = static_cast<MonoBehaviour&>(component);
        ScriptingObjectPtr instance = behaviour.GetInstance();
        ScriptingMethodPtr method = behaviour.FindMethod(event.functionName.c_str());
        // A script without an instance or without the method is passed over silently, so an event
        // that no script handles logs nothing here.
        if (instance == nullptr || method == nullptr)
            continue;

        ScriptingInvocation invocation(method);
        invocation.object = instance;
        invocation.contextInstanceID = behaviour.GetInstanceID();
        invocation.logException = true;
        event.stateSender = legacyState;
        event.stateInfo = stateInfo;
        event.clipInfo = clipInfo;
        if (AddEventArgument(invocation, method, event))
        {
            // The earlier setting is restored instead of plain false, so a dispatch nested in
            // another does not lift the outer ban. The ban matters because the loop goes on using
            // the game object and the behaviour after the call.
            const bool wasForbidden = IsImmediateDestroyForbidden();
            SetImmediateDestroyForbidden(true);
            ScriptingExceptionPtr exception = nullptr;
            ScriptingObjectPtr result = invocation.Invoke(&exception);
            SetImmediateDestroyForbidden(wasForbidden);
            if (result != nullptr)
                StartCoroutineIfEnumerator(behaviour, method, result);
        }
        else
        {
            // The error names this script only; the loop still goes on to the next one.
            ErrorStringObject(FormatString(kUnsupportedParameters, ScriptingMethodGetName(method),
                                           behaviour.GetScriptClassName().c_str())
                                  .c_str(),
                              behaviour.GetInstanceID());
        }
        // The pointers refer to the caller's data, which may not outlive the dispatch while the
        // event does, so they are cleared whether or not the call was made.
        event.stateSender = nullptr;
        event.stateInfo = nullptr;
        event.clipInfo = nullptr;
    }
}
