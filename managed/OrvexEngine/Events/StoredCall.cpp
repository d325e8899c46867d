/*
 * Turns the stored calls of a script event into listeners and describes the record classes to the
 * runtime. StoredCallList::BuildListeners walks the records in order, and each record that names a
 * target and a method is asked for a listener, which is appended to the stored part of the event's
 * ListenerList. StoredCall::CreateListener has the event resolve the method by reflection, then
 * picks the listener class by mode, taking a fixed argument from StoredCallArguments. An object
 * argument takes a longer path, because its type is known only as a stored name and the listener's
 * class must be made at run time.
 */
#include "managed/OrvexEngine/Events/StoredCall.h"

#include "Platform/Zembla/corlib/Regex.h"
#include "managed/OrvexEngine/Attributes.h"

namespace OrvexEngine
{
using zembla::Class;
using zembla::Ref;

namespace
{
// The assembly parts the type look-up ignores.
constexpr const char* kTypeNamePatterns[] = {
    ", Version=[^],]*",
    ", Culture=[^],]*",
    ", PublicKeyToken=[^],]*",
};

bool IsNullOrEmpty(const Ref<zembla::String>& text)
{
    return text.IsNull() || text->get_Length() == 0;
}
} // namespace

// ---- StoredCallArguments --------------------------------------------------------

void StoredCallArguments::TidyTypeName()
{
    // A missing name stays as it is; FindObjectArgumentType reads it as the engine's Object class.
    if (IsNullOrEmpty(m_ObjectArgumentAssemblyTypeName))
        return;
    for (const char* pattern : kTypeNamePatterns)
        m_ObjectArgumentAssemblyTypeName = zembla::Regex::Replace(
            m_ObjectArgumentAssemblyTypeName, zembla::String::FromUtf8(pattern), zembla::String::Empty());
}

// Falls back to the engine's Object class when there is no name or no look-up succeeds, so the
// caller has a type to build a listener class with.
Class* StoredCallArguments::FindObjectArgumentType()
{
    Class* engineObject = zembla::ClassOf<::OrvexEngine::Object>();
    if (IsNullOrEmpty(m_ObjectArgumentAssemblyTypeName))
        return engineObject;
    const std::string stored = m_ObjectArgumentAssemblyTypeName->ToUtf8();
    // A name without an assembly is tried in the engine's own assembly first; one that names its
    // assembly is used unchanged.
    const std::string qualified = zembla::TypeNameNamesAssembly(stored)
                                      ? stored
                                      : stored + ", " + zembla::AssemblyFullName(engineObject->image);
    if (Class* found = zembla::FindTypeByName(qualified))
        return found;
    // Second try with the bare name, for a type that is not in the engine's assembly.
    if (Class* found = zembla::FindTypeByName(stored))
        return found;
    return engineObject;
}

void ZemblaDescribe(zembla::ClassBuilder<StoredCallArguments>& c)
{
    c.Name("OrvexEngine.Events", "StoredCallArguments")
        .Image("OrvexEngine")
        .Flags(zembla::kTypeAttrSealed | zembla::kTypeAttrSerializable);
    c.Implements<ISerializationCallbackReceiver>();
    ZEMBLA_FIELD(c, StoredCallArguments, m_ObjectArgument, zembla::kFieldAttrPrivate)
        .Attribute<SerializeField>()
        .Attribute<FormerlySerializedAsAttribute>("objectArgument");
    ZEMBLA_FIELD(c, StoredCallArguments, m_ObjectArgumentAssemblyTypeName, zembla::kFieldAttrPrivate)
        .Attribute<SerializeField>()
        .Attribute<FormerlySerializedAsAttribute>("objectArgumentAssemblyTypeName");
    ZEMBLA_FIELD(c, StoredCallArguments, m_IntArgument, zembla::kFieldAttrPrivate)
        .Attribute<SerializeField>()
        .Attribute<FormerlySerializedAsAttribute>("intArgument");
    ZEMBLA_FIELD(c, StoredCallArguments, m_FloatArgument, zembla::kFieldAttrPrivate)
        .Attribute<SerializeField>()
        .Attribute<FormerlySerializedAsAttribute>("floatArgument");
    ZEMBLA_FIELD(c, StoredCallArguments, m_StringArgument, zembla::kFieldAttrPrivate)
        .Attribute<SerializeField>()
        .Attribute<FormerlySerializedAsAttribute>("stringArgument");
    ZEMBLA_FIELD(c, StoredCallArguments, m_BoolArgument, zembla::kFieldAttrPrivate)
        .Attribute<SerializeField>();
    constexpr uint32_t kGetter = zembla::kMethodAttrPublic | zembla::kMethodAttrSpecialName;
    c.Method<&StoredCallArguments::get_objectArgument>("get_objectArgument", kGetter);
    c.Method<&StoredCallArguments::get_objectArgumentAssemblyTypeName>("get_objectArgumentAssemblyTypeName",
                                                                       kGetter);
    c.Method<&StoredCallArguments::get_intArgument>("get_intArgument", kGetter);
    c.Method<&StoredCallArguments::get_floatArgument>("get_floatArgument", kGetter);
    c.Method<&StoredCallArguments::get_stringArgument>("get_stringArgument", kGetter);
    c.Method<&StoredCallArguments::get_boolArgument>("get_boolArgument", kGetter);
    c.Method<&StoredCallArguments::TidyTypeName>("TidyTypeName", zembla::kMethodAttrPrivate);
    // The runtime's usual flags for a method that implements an interface and cannot be
    // overridden.
    constexpr uint32_t kInterface =
        zembla::kMethodAttrPublic | zembla::kMethodAttrVirtual | zembla::kMethodAttrFinal;
    c.Method<&StoredCallArguments::OnBeforeSerialize>("OnBeforeSerialize", kInterface);
    c.Method<&StoredCallArguments::OnAfterDeserialize>("OnAfterDeserialize", kInterface);
}
ZEMBLA_REGISTER(StoredCallArguments);

// ---- StoredCall -------------------------------------------------------------------

void StoredCall::Ctor()
{
    m_Mode = StoredCallMode::UseEventArguments;
    // CreateListener reads the fixed arguments through this object, so a new record gets one at
    // once, even though the default mode does not use it.
    m_Arguments = zembla::New<StoredCallArguments>();
    m_CallState = kStoredCallStateRuntimeOnly;
}

bool StoredCall::IsValid()
{
    // An engine object can be dead while the reference to it is not null, hence the engine's
    // comparison instead of a plain null test. Whether the method exists is not checked here; that
    // shows when CreateListener resolves it.
    return !::OrvexEngine::Object::compareEngineObjects(m_Target.Get(), nullptr) &&
           !IsNullOrEmpty(m_MethodName);
}

// Returns null when the call yields no listener: no event, state off, a method that cannot be
// resolved or an unknown mode. BuildListeners skips such a record and goes on.
Ref<ListenerBase> StoredCall::CreateListener(Ref<ScriptEventBase> event)
{
    if (event.IsNull() || m_CallState == kStoredCallStateOff)
        return nullptr;
    Ref<zembla::MethodInfo> method = event->ResolveMethod(this);
    if (method.IsNull())
        return nullptr;
    switch (m_Mode)
    {
    // The event's virtual CreateListener supplies the matching arity: a ScriptEvent<int32_t,
    // float> makes a Listener<int32_t, float>.
    case StoredCallMode::UseEventArguments:
        return event->CreateListener(m_Target, method);
    // Listener<> never looks at the argument array, so it fits an event of any arity.
    case StoredCallMode::NoArguments:
        return zembla::New<Listener<>>(m_Target, method);
    case StoredCallMode::ObjectArgument:
        return CreateObjectArgumentListener(m_Target, method, m_Arguments);
    // The value is boxed into the listener when it is constructed; changing m_IntArgument later
    // has no effect on a listener already built. The float and bool modes work the same way.
    case StoredCallMode::IntArgument:
        return zembla::New<PresetArgumentListener<int32_t>>(m_Target, method, m_Arguments->m_IntArgument);
    case StoredCallMode::FloatArgument:
        return zembla::New<PresetArgumentListener<float>>(m_Target, method, m_Arguments->m_FloatArgument);
    // Strings use the instance shared by reference types, so the argument is handed over as a
    // plain object reference.
    case StoredCallMode::StringArgument:
        return zembla::New<SharedPresetArgumentListener>(m_Target, method,
                                                         Ref<zembla::Object>(m_Arguments->m_StringArgument));
    case StoredCallMode::BoolArgument:
        return zembla::New<PresetArgumentListener<bool>>(m_Target, method, m_Arguments->m_BoolArgument);
    }
    // Reached only with a mode outside the enum, such as a stored 7.
    return nullptr;
}

// The argument's type is not known at compile time, so no template instance can be named here: the
// class is made from the generic definition and its constructor is found and called through
// reflection.
Ref<ListenerBase> StoredCall::CreateObjectArgumentListener(Ref<::OrvexEngine::Object> target,
                                                           Ref<zembla::MethodInfo> method,
                                                           Ref<StoredCallArguments> arguments)
{
    Class* type = arguments->FindObjectArgumentType();
    // Called for its effect, not its result: the shared reference-type instance is resolved before
    // MakeGenericType is asked for a class based on it.
    zembla::ClassOf<SharedPresetArgumentListener>();
    Class* listenerClass = zembla::MakeGenericType(PresetArgumentListenerDefinition(), {type});
    zembla::Method* constructor =
        listenerClass == nullptr
            ? nullptr
            : zembla::FindConstructor(listenerClass, {zembla::ClassOf<::OrvexEngine::Object>(),
                                                      zembla::ClassOf<zembla::MethodInfo>(), type});
    // Covers both a class that could not be made and a constructor that was not found. The
    // exception also ends the walk in BuildListeners.
    if (constructor == nullptr)
        zembla::RaiseNullReferenceException();
    Ref<::OrvexEngine::Object> argument = arguments->m_ObjectArgument;
    // An unusable argument becomes null rather than cancelling the call: with a stored type of
    // Texture and a Material in the field, the method is called with null. The null comparison
    // must come first, since the class check dereferences the argument.
    if (::OrvexEngine::Object::compareEngineObjects(argument.Get(), nullptr) ||
        !zembla::ClassIsSubclassOf(argument->GetManagedClass(), type, true))
        argument = nullptr;
    zembla::Object* listener = zembla::AllocateObject(listenerClass);
    if (listener == nullptr)
        zembla::RaiseOutOfMemoryException();
    // The order must match the parameter types given to FindConstructor. All three are references,
    // so nothing needs boxing.
    zembla::Object* constructorArguments[] = {target.AsObject(), method.AsObject(), argument.AsObject()};
    zembla::InvokeWithBoxedArguments(constructor, listener, constructorArguments, 3);
    // The class was made at run time, so its base is checked before the unchecked conversion
    // below.
    if (!zembla::ClassIsSubclassOf(listener->GetManagedClass(), zembla::ClassOf<ListenerBase>(), false))
        return nullptr;
    return Ref<ListenerBase>::FromObjectUnchecked(listener);
}

void ZemblaDescribe(zembla::ClassBuilder<StoredCall>& c)
{
    c.Name("OrvexEngine.Events", "StoredCall")
        .Image("OrvexEngine")
        .Flags(zembla::kTypeAttrSealed | zembla::kTypeAttrSerializable);
    ZEMBLA_FIELD(c, StoredCall, m_Target, zembla::kFieldAttrPrivate)
        .Attribute<SerializeField>()
        .Attribute<FormerlySerializedAsAttribute>("instance");
    ZEMBLA_FIELD(c, StoredCall, m_MethodName, zembla::kFieldAttrPrivate)
        .Attribute<SerializeField>()
        .Attribute<FormerlySerializedAsAttribute>("methodName");
    ZEMBLA_FIELD(c, StoredCall, m_Mode, zembla::kFieldAttrPrivate)
        .Attribute<SerializeField>()
        .Attribute<FormerlySerializedAsAttribute>("mode");
    ZEMBLA_FIELD(c, StoredCall, m_Arguments, zembla::kFieldAttrPrivate)
        .Attribute<SerializeField>()
        .Attribute<FormerlySerializedAsAttribute>("arguments");
    // The field carries two former names, so data written under either one can be matched to it.
    ZEMBLA_FIELD(c, StoredCall, m_CallState, zembla::kFieldAttrPrivate)
        .Attribute<SerializeField>()
        .Attribute<FormerlySerializedAsAttribute>("enabled")
        .Attribute<FormerlySerializedAsAttribute>("m_Enabled");
    constexpr uint32_t kGetter = zembla::kMethodAttrPublic | zembla::kMethodAttrSpecialName;
    c.Method<&StoredCall::get_target>("get_target", kGetter);
    c.Method<&StoredCall::get_methodName>("get_methodName", kGetter);
    c.Method<&StoredCall::get_mode>("get_mode", kGetter);
    c.Method<&StoredCall::get_arguments>("get_arguments", kGetter);
    c.Method<&StoredCall::IsValid>("IsValid", zembla::kMethodAttrPublic);
    c.Method<&StoredCall::CreateListener>("CreateListener", zembla::kMethodAttrPublic);
}
ZEMBLA_REGISTER(StoredCall);

ZEMBLA_ENUM(StoredCallState)
{
    c.Name("OrvexEngine.Events", "StoredCallState").Image("OrvexEngine").Flags(zembla::kTypeAttrPublic);
}

// ---- StoredCallList ----------------------------------------------------------------

void StoredCallList::Ctor()
{
    m_Calls = zembla::New<Calls>();
}

// Only appends: listeners from an earlier build have to be cleared first, or they would be called
// twice. Of three records with the second switched off, the first and third are added, in that
// order, which is also their calling order.
void StoredCallList::BuildListeners(Ref<ListenerList> list, Ref<ScriptEventBase> event)
{
    // An exception leaves the walk with the listeners added so far kept.
    for (int32_t i = 0; i < m_Calls->get_Count(); ++i)
    {
        Ref<StoredCall> call = m_Calls->get_Item(i);
        if (!call->IsValid())
            continue;
        Ref<ListenerBase> listener = call->CreateListener(event);
        if (listener)
            list->AddStoredListener(listener);
    }
}

void ZemblaDescribe(zembla::ClassBuilder<StoredCallList>& c)
{
    c.Name("OrvexEngine.Events", "StoredCallList")
        .Image("OrvexEngine")
        .Flags(zembla::kTypeAttrSealed | zembla::kTypeAttrSerializable);
    ZEMBLA_FIELD(c, StoredCallList, m_Calls, zembla::kFieldAttrPrivate)
        .Attribute<SerializeField>()
        .Attribute<FormerlySerializedAsAttribute>("m_Listeners");
    c.Method<&StoredCallList::BuildListeners>("BuildListeners", zembla::kMethodAttrPublic);
}
ZEMBLA_REGISTER(StoredCallList);
} // namespace OrvexEngine
