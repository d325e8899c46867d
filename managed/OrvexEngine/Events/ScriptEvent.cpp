#include "managed/OrvexEngine/Events/ScriptEvent.h"

#include "managed/OrvexEngine/Attributes.h"
#include "managed/OrvexEngine/EngineApiString.h"
#include "managed/OrvexEngine/Events/StoredCall.h"
#include "managed/OrvexEngine/Math/Color.h"
#include "managed/OrvexEngine/Math/Vector.h"

namespace OrvexEngine
{
using zembla::Class;
using zembla::Ref;

namespace
{
constexpr uint32_t kGenericFlags = zembla::kTypeAttrPublic | zembla::kTypeAttrBeforeFieldInit;

Class* Definition(Class* (&definitions)[5], int arity, const char* name, Class* parent)
{
    if (arity < 1 || arity > 4)
        return nullptr;
    std::lock_guard<std::recursive_mutex> lock(zembla::ClassDefinitionMutex());
    if (definitions[arity] == nullptr)
    {
        const std::string generic = std::string(name) + "`" + std::to_string(arity);
        definitions[arity] = zembla::NewGenericDefinition("OrvexEngine", "OrvexEngine.Events",
                                                          generic.c_str(), parent, kGenericFlags);
    }
    return definitions[arity];
}
} // namespace

Class* ScriptActionDefinition(int arity)
{
    static Class* s_Definitions[5] = {};
    return Definition(s_Definitions, arity, "ScriptAction", zembla::ClassOf<zembla::MulticastDelegate>());
}

Class* ListenerDefinition(int arity)
{
    static Class* s_Definitions[5] = {};
    return Definition(s_Definitions, arity, "Listener", zembla::ClassOf<ListenerBase>());
}

Class* ScriptEventDefinition(int arity)
{
    static Class* s_Definitions[5] = {};
    return Definition(s_Definitions, arity, "ScriptEvent", zembla::ClassOf<ScriptEventBase>());
}

Class* PresetArgumentListenerDefinition()
{
    static Class* s_Definition = zembla::NewGenericDefinition(
        "OrvexEngine", "OrvexEngine.Events", "PresetArgumentListener`1", zembla::ClassOf<ListenerBase>(),
        kGenericFlags | zembla::kTypeAttrSealed);
    return s_Definition;
}

// ---- DelegateHelpers -----------------------------------------------------------

Ref<zembla::Delegate> DelegateHelpers::CreateDelegate(Ref<zembla::MethodInfo> method,
                                                      Ref<zembla::SystemType> type,
                                                      Ref<zembla::Object> target)
{
    return zembla::Delegate::CreateDelegate(type, target, method);
}

Ref<zembla::MethodInfo> DelegateHelpers::GetMethodInfo(Ref<zembla::Delegate> action)
{
    return action->get_Method();
}

// ---- ListenerBase -------------------------------------------------------------

void ListenerBase::Ctor(Ref<zembla::Object> target, Ref<zembla::MethodInfo> method)
{
    if (target.IsNull())
        zembla::RaiseArgumentNullException("target");
    if (method.IsNull())
        zembla::RaiseArgumentNullException("function");
}

bool ListenerBase::AllowInvoke(Ref<zembla::Delegate> action)
{
    return TargetAllowsInvoke(action.Get());
}

bool ListenerBase::TargetClassIsEngineObject(zembla::Object* target)
{
    s_LastTargetIsEngineObject =
        zembla::ClassIsSubclassOf(target->GetManagedClass(), zembla::ClassOf<::OrvexEngine::Object>(), false);
    s_LastTargetClassWord = ClassWordOf(target);
    return s_LastTargetIsEngineObject;
}

void ListenerBase::RaiseWrongArgumentType(Ref<zembla::Object> argument, Class* expected)
{
    Ref<ObjectArray> types = ObjectArray::New(2);
    types->Data()[0] = argument->GetType();
    types->Data()[1] = zembla::GetSystemType(expected);
    Ref<zembla::String> message =
        EngineApiString::Format("Passed argument 'args' is of the wrong type. Type:{0} Expected:{1}", types);
    zembla::RaiseArgumentException(message->ToUtf8().c_str());
}

void ListenerBase::RaiseWrongArgumentCount()
{
    zembla::RaiseArgumentException("Passed argument 'args' is of the wrong size for this listener.");
}

bool ListenerBase::FindDelegate(zembla::Delegate* action, zembla::Object* target, zembla::MethodInfo* method)
{
    // A listener made from a null action has no delegate and calls nothing.
    if (action == nullptr)
        return false;
    return action->m_target.AsObject() == target && method != nullptr && action->m_method == method->m_Method;
}

void ZemblaDescribe(zembla::ClassBuilder<ListenerBase>& c)
{
    c.Name("OrvexEngine.Events", "ListenerBase")
        .Image("OrvexEngine")
        .Flags(zembla::kTypeAttrPublic | zembla::kTypeAttrAbstract);
    constexpr uint32_t kVirtual =
        zembla::kMethodAttrPublic | zembla::kMethodAttrVirtual | zembla::kMethodAttrAbstract;
    c.Method<&ListenerBase::Invoke>("Invoke", kVirtual);
    c.Method<&ListenerBase::Find>("Find", kVirtual);
    c.Method<&ListenerBase::AllowInvoke>("AllowInvoke", zembla::kMethodAttrFamily);
}
ZEMBLA_REGISTER(ListenerBase);

// ---- ListenerList ---------------------------------------------------------------

void ListenerList::Ctor()
{
    m_StoredListeners = zembla::New<Listeners>();
    m_RuntimeListeners = zembla::New<Listeners>();
    m_ExecutingListeners = zembla::New<Listeners>();
    m_NeedsUpdate = true;
}

void ListenerList::AddStoredListener(Ref<ListenerBase> listener)
{
    m_StoredListeners->Add(listener);
    m_NeedsUpdate = true;
}

void ListenerList::AddListener(Ref<ListenerBase> listener)
{
    m_RuntimeListeners->Add(listener);
    m_NeedsUpdate = true;
}

void ListenerList::RemoveListener(Ref<zembla::Object> target, Ref<zembla::MethodInfo> method)
{
    Ref<Listeners> found = zembla::New<Listeners>();
    for (int32_t i = 0; i < m_RuntimeListeners->get_Count(); ++i)
    {
        Ref<ListenerBase> listener = m_RuntimeListeners->get_Item(i);
        if (listener->Find(target, method))
            found->Add(listener);
    }
    Ref<Listeners> kept = zembla::New<Listeners>();
    for (int32_t i = 0; i < m_RuntimeListeners->get_Count(); ++i)
    {
        Ref<ListenerBase> listener = m_RuntimeListeners->get_Item(i);
        bool removed = false;
        for (int32_t j = 0; j < found->get_Count() && !removed; ++j)
            removed = found->get_Item(j) == listener;
        if (!removed)
            kept->Add(listener);
    }
    m_RuntimeListeners->Clear();
    for (int32_t i = 0; i < kept->get_Count(); ++i)
        m_RuntimeListeners->Add(kept->get_Item(i));
    m_NeedsUpdate = true;
}

void ListenerList::ClearStoredListeners()
{
    m_StoredListeners->Clear();
    m_NeedsUpdate = true;
}

ListenerList::Listeners* ListenerList::PrepareExecutingListeners()
{
    if (m_NeedsUpdate)
    {
        m_ExecutingListeners->Clear();
        for (int32_t i = 0; i < m_StoredListeners->get_Count(); ++i)
            m_ExecutingListeners->Add(m_StoredListeners->get_Item(i));
        for (int32_t i = 0; i < m_RuntimeListeners->get_Count(); ++i)
            m_ExecutingListeners->Add(m_RuntimeListeners->get_Item(i));
        m_NeedsUpdate = false;
    }
    return m_ExecutingListeners.Get();
}

void ListenerList::Invoke(Ref<ObjectArray> args)
{
    // The count is read again at every step: a nested invocation may rebuild the list.
    Listeners* executing = PrepareExecutingListeners();
    for (int32_t i = 0; i < executing->_size; ++i)
        ExecutingListenerAt(executing, i)->Invoke(args);
}

void ZemblaDescribe(zembla::ClassBuilder<ListenerList>& c)
{
    c.Name("OrvexEngine.Events", "ListenerList").Image("OrvexEngine").Flags(zembla::kTypeAttrSealed);
    ZEMBLA_FIELD(c, ListenerList, m_StoredListeners, zembla::kFieldAttrPrivate);
    ZEMBLA_FIELD(c, ListenerList, m_RuntimeListeners, zembla::kFieldAttrPrivate);
    ZEMBLA_FIELD(c, ListenerList, m_ExecutingListeners, zembla::kFieldAttrPrivate);
    ZEMBLA_FIELD(c, ListenerList, m_NeedsUpdate, zembla::kFieldAttrPrivate);
    c.Method<&ListenerList::AddStoredListener>("AddStoredListener", zembla::kMethodAttrPublic);
    c.Method<&ListenerList::AddListener>("AddListener", zembla::kMethodAttrPublic);
    c.Method<&ListenerList::RemoveListener>("RemoveListener", zembla::kMethodAttrPublic);
    c.Method<&ListenerList::ClearStoredListeners>("ClearStoredListeners", zembla::kMethodAttrPublic);
    c.Method<static_cast<void (ListenerList::*)(Ref<ObjectArray>)>(&ListenerList::Invoke)>(
        "Invoke", zembla::kMethodAttrPublic);
}
ZEMBLA_REGISTER(ListenerList);

// ---- ScriptEventBase ----------------------------------------------------------

void ScriptEventBase::Ctor()
{
    m_CallsDirty = true;
    m_Calls = zembla::New<ListenerList>();
    m_PersistentCalls = zembla::New<StoredCallList>();
    m_TypeName = zembla::String::FromUtf8(zembla::AssemblyQualifiedName(GetManagedClass()));
}

void ScriptEventBase::AddCall(Ref<ListenerBase> listener)
{
    m_Calls->AddListener(listener);
}

void ScriptEventBase::RemoveListener(Ref<zembla::Object> target, Ref<zembla::MethodInfo> method)
{
    m_Calls->RemoveListener(target, method);
}

void ScriptEventBase::Invoke(Ref<ObjectArray> args)
{
    RebuildStoredListenersIfNeeded();
    m_Calls->Invoke(args);
}

void ScriptEventBase::RebuildStoredListenersIfNeeded()
{
    if (!m_CallsDirty)
        return;
    m_PersistentCalls->BuildListeners(m_Calls, this);
    m_CallsDirty = false;
}

void ScriptEventBase::MarkStoredCallsDirty()
{
    m_Calls->ClearStoredListeners();
    m_CallsDirty = true;
}

void ScriptEventBase::OnAfterDeserialize()
{
    MarkStoredCallsDirty();
    m_TypeName = zembla::String::FromUtf8(zembla::AssemblyQualifiedName(GetManagedClass()));
}

Ref<zembla::MethodInfo> ScriptEventBase::ResolveMethod(Ref<StoredCall> call)
{
    Ref<StoredCallArguments> arguments = call->m_Arguments;
    Class* type = arguments->FindObjectArgumentType();
    return ResolveMethod(call->m_MethodName, call->m_Target, call->m_Mode, zembla::GetSystemType(type));
}

Ref<zembla::MethodInfo> ScriptEventBase::ResolveMethod(Ref<zembla::String> name, Ref<zembla::Object> target,
                                                       StoredCallMode mode,
                                                       Ref<zembla::SystemType> argumentType)
{
    switch (mode)
    {
    case StoredCallMode::UseEventArguments:
        return ResolveMethodForEvent(name, target);
    case StoredCallMode::NoArguments:
        return FindValidMethod(target, name, {});
    case StoredCallMode::ObjectArgument:
        return FindValidMethod(
            target, name, {argumentType ? argumentType->m_Class : zembla::ClassOf<::OrvexEngine::Object>()});
    case StoredCallMode::IntArgument:
        return FindValidMethod(target, name, {zembla::ClassOf<int32_t>()});
    case StoredCallMode::FloatArgument:
        return FindValidMethod(target, name, {zembla::ClassOf<float>()});
    case StoredCallMode::StringArgument:
        return FindValidMethod(target, name, {zembla::ClassOf<zembla::String>()});
    case StoredCallMode::BoolArgument:
        return FindValidMethod(target, name, {zembla::ClassOf<bool>()});
    }
    return nullptr;
}

Ref<zembla::MethodInfo>
ScriptEventBase::FindValidMethod(Ref<zembla::Object> target, Ref<zembla::String> name,
                                 Ref<zembla::Array<Ref<zembla::SystemType>>> argumentTypes)
{
    if (target.IsNull() || argumentTypes.IsNull())
        zembla::RaiseNullReferenceException();
    std::vector<Class*> types;
    for (int32_t i = 0; i < argumentTypes->Length(); ++i)
        types.push_back(argumentTypes->Data()[i]->m_Class);
    Class* root = zembla::ClassOf<zembla::Object>();
    const std::string methodName = name.IsNull() ? std::string() : name->ToUtf8();
    for (Class* klass = target->GetManagedClass(); klass != nullptr && klass != root; klass = klass->parent)
    {
        zembla::Method* method = zembla::FindMethodByParameterTypes(
            klass, methodName.c_str(),
            zembla::kBindingInstance | zembla::kBindingPublic | zembla::kBindingNonPublic, types);
        if (method == nullptr)
            continue;
        bool accepted = true;
        for (size_t i = 0; i < types.size() && accepted; ++i)
        {
            const bool requestedPrimitive = types[i]->isValueType && types[i]->kind != zembla::kTypeValueType;
            const Class* parameter = method->parameters[i]->klass;
            const bool parameterPrimitive =
                parameter->isValueType && parameter->kind != zembla::kTypeValueType;
            accepted = requestedPrimitive == parameterPrimitive;
        }
        if (accepted)
            return zembla::GetMethodInfo(method);
    }
    return nullptr;
}

Ref<zembla::MethodInfo> ScriptEventBase::FindValidMethod(Ref<zembla::Object> target, Ref<zembla::String> name,
                                                         std::initializer_list<Class*> argumentClasses)
{
    Ref<zembla::Array<Ref<zembla::SystemType>>> types =
        zembla::Array<Ref<zembla::SystemType>>::New(static_cast<int32_t>(argumentClasses.size()));
    int32_t index = 0;
    for (Class* klass : argumentClasses)
        types->Data()[index++] = zembla::GetSystemType(klass);
    return FindValidMethod(target, name, types);
}

Ref<zembla::String> ScriptEventBase::ToString()
{
    return zembla::String::FromUtf8(zembla::Object::ToString()->ToUtf8() + " " +
                                    zembla::ClassFullName(GetManagedClass()));
}

void ZemblaDescribe(zembla::ClassBuilder<ScriptEventBase>& c)
{
    c.Name("OrvexEngine.Events", "ScriptEventBase")
        .Image("OrvexEngine")
        .Flags(zembla::kTypeAttrPublic | zembla::kTypeAttrAbstract | zembla::kTypeAttrSerializable);
    c.Implements<ISerializationCallbackReceiver>();
    ZEMBLA_FIELD(c, ScriptEventBase, m_Calls, zembla::kFieldAttrPrivate | zembla::kFieldAttrNotSerialized);
    ZEMBLA_FIELD(c, ScriptEventBase, m_PersistentCalls, zembla::kFieldAttrPrivate)
        .Attribute<SerializeField>()
        .Attribute<FormerlySerializedAsAttribute>("m_PersistentListeners");
    ZEMBLA_FIELD(c, ScriptEventBase, m_TypeName, zembla::kFieldAttrPrivate).Attribute<SerializeField>();
    ZEMBLA_FIELD(c, ScriptEventBase, m_CallsDirty,
                 zembla::kFieldAttrPrivate | zembla::kFieldAttrNotSerialized);
    constexpr uint32_t kPublic = zembla::kMethodAttrPublic;
    constexpr uint32_t kInterface =
        zembla::kMethodAttrPublic | zembla::kMethodAttrVirtual | zembla::kMethodAttrFinal;
    c.Method<&ScriptEventBase::AddCall>("AddCall", zembla::kMethodAttrFamily);
    c.Method<static_cast<void (ScriptEventBase::*)(Ref<zembla::Object>, Ref<zembla::MethodInfo>)>(
        &ScriptEventBase::RemoveListener)>("RemoveListener", zembla::kMethodAttrFamily);
    c.Method<static_cast<void (ScriptEventBase::*)(Ref<ObjectArray>)>(&ScriptEventBase::Invoke)>(
        "Invoke", zembla::kMethodAttrFamily);
    c.Method<&ScriptEventBase::RebuildStoredListenersIfNeeded>("RebuildStoredListenersIfNeeded", kPublic);
    c.Method<&ScriptEventBase::MarkStoredCallsDirty>("MarkStoredCallsDirty", kPublic);
    c.Method<&ScriptEventBase::OnBeforeSerialize>("OnBeforeSerialize", kInterface);
    c.Method<&ScriptEventBase::OnAfterDeserialize>("OnAfterDeserialize", kInterface);
    c.Method<&ScriptEventBase::ToString>("ToString", kPublic | zembla::kMethodAttrVirtual);
}
ZEMBLA_REGISTER(ScriptEventBase);

ZEMBLA_ENUM(StoredCallMode)
{
    c.Name("OrvexEngine.Events", "StoredCallMode").Image("OrvexEngine").Flags(zembla::kTypeAttrPublic);
}

// ---- the instances the system uses --------------------------------------------

ZEMBLA_REGISTER(ScriptAction<>);
ZEMBLA_REGISTER(Listener<>);
ZEMBLA_REGISTER(ScriptEvent<>);
ZEMBLA_REGISTER(ScriptEvent<bool>);
ZEMBLA_REGISTER(ScriptEvent<int32_t>);
ZEMBLA_REGISTER(ScriptEvent<float>);
ZEMBLA_REGISTER(ScriptEvent<Color>);
ZEMBLA_REGISTER(ScriptEvent<Vector2>);
ZEMBLA_REGISTER(ScriptEvent<Ref<zembla::Object>>);
using ObjectRef = Ref<zembla::Object>;
using ScriptEvent2 = ScriptEvent<ObjectRef, ObjectRef>;
using ScriptEvent3 = ScriptEvent<ObjectRef, ObjectRef, ObjectRef>;
using ScriptEvent4 = ScriptEvent<ObjectRef, ObjectRef, ObjectRef, ObjectRef>;
ZEMBLA_REGISTER(ScriptEvent2);
ZEMBLA_REGISTER(ScriptEvent3);
ZEMBLA_REGISTER(ScriptEvent4);
ZEMBLA_REGISTER(Listener<bool>);
ZEMBLA_REGISTER(Listener<int32_t>);
ZEMBLA_REGISTER(Listener<float>);
ZEMBLA_REGISTER(Listener<Color>);
ZEMBLA_REGISTER(Listener<Vector2>);
ZEMBLA_REGISTER(Listener<Ref<zembla::Object>>);
ZEMBLA_REGISTER(PresetArgumentListener<bool>);
ZEMBLA_REGISTER(PresetArgumentListener<int32_t>);
ZEMBLA_REGISTER(PresetArgumentListener<float>);
ZEMBLA_REGISTER(SharedPresetArgumentListener);
} // namespace OrvexEngine
