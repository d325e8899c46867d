#pragma once

// Script events: fields of components that call back into scripts. An event
// has runtime listeners (ScriptAction delegates added by scripts) and stored
// calls (records loaded with the component, naming a target object, a method
// and how arguments are passed). The first invocation after construction or
// loading turns every usable stored call into a listener through reflection;
// an invocation calls the stored listeners first, then the runtime ones, each
// in the order they were added.
//
// The generic families take their arity from the parameter pack:
// ScriptAction<> is the delegate without arguments, ScriptAction<T0> to
// ScriptAction<T0,T1,T2,T3> the generic ones, and likewise for Listener and
// ScriptEvent. Reference-type arguments are Ref<T>.
//
// Main thread only; nothing is locked. Listeners that add or remove listeners
// during an invocation take effect from the next invocation.

#include "Platform/Zembla/ManagedThrow.h"
#include "Platform/Zembla/corlib/Delegate.h"
#include "Platform/Zembla/corlib/List.h"
#include "Platform/Zembla/corlib/Reflection.h"
#include "managed/OrvexEngine/Object.h"
#include "managed/OrvexEngine/Serialization.h"

#include <cstring>
#include <string>
#include <tuple>
#include <utility>

namespace OrvexEngine
{
class StoredCall;
class StoredCallList;
class ScriptEventBase;

using ObjectArray = zembla::Array<zembla::Ref<zembla::Object>>;

// The open generic classes of the family ("ScriptAction`1" ...), by arity.
zembla::Class* ScriptActionDefinition(int arity);
zembla::Class* ListenerDefinition(int arity);
zembla::Class* ScriptEventDefinition(int arity);
zembla::Class* PresetArgumentListenerDefinition();

template <class C, class... T>
void NameGenericFamilyMember(zembla::ClassBuilder<C>& c, const char* name, zembla::Class* (*definition)(int))
{
    if constexpr (sizeof...(T) == 0)
        c.Name("OrvexEngine.Events", name);
    else
    {
        std::string generic = std::string(name) + "`" + std::to_string(sizeof...(T));
        // The builder keeps the text: it copies it into the class record.
        c.Name("OrvexEngine.Events", generic.c_str());
        c.GenericInstanceOf(definition(static_cast<int>(sizeof...(T))), {zembla::TypeClassOf<T>()...});
    }
    c.Image("OrvexEngine");
}

// ---- delegates ---------------------------------------------------------------

template <class... T> class ScriptAction final : public zembla::MulticastDelegate
{
public:
    using ZemblaSelf = ScriptAction;
    using ZemblaParent = zembla::MulticastDelegate;
    zembla::Class* GetManagedClass() const override { return zembla::ClassOf<ScriptAction>(); }

    // Calls the combined parts in the order they were combined.
    void Invoke(T... values)
    {
        if constexpr (sizeof...(T) == 0)
            InvokeWithArguments(nullptr);
        else
        {
            void* arguments[] = {zembla::DelegateArgument(values)...};
            InvokeWithArguments(arguments);
        }
    }

private:
    friend void ZemblaDescribe(zembla::ClassBuilder<ScriptAction>& c)
    {
        NameGenericFamilyMember<ScriptAction, T...>(c, "ScriptAction", &ScriptActionDefinition);
        c.Flags(zembla::kTypeAttrPublic | zembla::kTypeAttrSealed);
        c.template Method<&ScriptAction::Invoke>("Invoke",
                                                 zembla::kMethodAttrPublic | zembla::kMethodAttrVirtual);
    }
};

// DelegateHelpers: delegate creation and the method of a delegate.
struct DelegateHelpers
{
    // A delegate of the type bound to the target, through the runtime's delegate creation.
    static zembla::Ref<zembla::Delegate> CreateDelegate(zembla::Ref<zembla::MethodInfo> method,
                                                        zembla::Ref<zembla::SystemType> type,
                                                        zembla::Ref<zembla::Object> target);
    static zembla::Ref<zembla::MethodInfo> GetMethodInfo(zembla::Ref<zembla::Delegate> action);
};

// ---- listeners -----------------------------------------------------------------

// An object's class word, the first word every new object gets (its C++
// vtable): objects other than arrays with equal words are of the same class
// (arrays of references share one word, and none is an engine object).
inline const void* ClassWordOf(const zembla::Object* object)
{
    const void* word;
    std::memcpy(&word, static_cast<const void*>(object), sizeof(word));
    return word;
}

class ListenerBase : public zembla::Object
{
    ZEMBLA_CLASS(ListenerBase, zembla::Object)
public:
    void Ctor() {}
    // ArgumentNullException for a null target, then for a null method.
    void Ctor(zembla::Ref<zembla::Object> target, zembla::Ref<zembla::MethodInfo> method);

    virtual void Invoke(zembla::Ref<ObjectArray> args) = 0;
    // Whether this listener calls that very method on that very target.
    virtual bool Find(zembla::Ref<zembla::Object> target, zembla::Ref<zembla::MethodInfo> method) = 0;

    // True for a static delegate, a target that is not an engine object, or
    // an engine object that is alive; a null delegate raises NullReferenceException.
    static bool AllowInvoke(zembla::Ref<zembla::Delegate> action);
    static bool TargetAllowsInvoke(zembla::Delegate* action)
    {
        if (action == nullptr)
            zembla::RaiseNullReferenceException();
        zembla::Object* target = action->get_Target().AsObject();
        if (target == nullptr)
            return true;
        // Listeners are called from the main thread only, mostly on the same
        // target class over and over: the last answer is kept.
        const bool isEngineObject = ClassWordOf(target) == s_LastTargetClassWord
                                        ? s_LastTargetIsEngineObject
                                        : TargetClassIsEngineObject(target);
        return !isEngineObject || static_cast<::OrvexEngine::Object*>(target)->m_CachedPtr != nullptr;
    }
    // Returns for null or a T; otherwise ArgumentException naming both types.
    template <class T> static void CheckArgument(zembla::Ref<zembla::Object> argument);

protected:
    // Fills the kept answer of AllowInvoke for the target's class.
    static bool TargetClassIsEngineObject(zembla::Object* target);
    static inline const void* s_LastTargetClassWord = nullptr;
    static inline bool s_LastTargetIsEngineObject = false;

    [[noreturn]] static void RaiseWrongArgumentType(zembla::Ref<zembla::Object> argument,
                                                    zembla::Class* expected);
    [[noreturn]] static void RaiseWrongArgumentCount();
    static bool FindDelegate(zembla::Delegate* action, zembla::Object* target, zembla::MethodInfo* method);
};

template <class T> zembla::Class* ArgumentClassOf()
{
    return zembla::TypeClassOf<T>();
}

template <class T> void ListenerBase::CheckArgument(zembla::Ref<zembla::Object> argument)
{
    if (argument.IsNull())
        return;
    zembla::Class* klass = argument->GetManagedClass();
    zembla::Class* expected = ArgumentClassOf<T>();
    if constexpr (zembla::IsRef<T>::value)
    {
        if (zembla::ClassIsSubclassOf(klass, expected, true))
            return;
    }
    else if (klass == expected)
        return;
    RaiseWrongArgumentType(argument, expected);
}

// An argument array element as T: a checked cast for a reference, unboxing
// for a value (null raises NullReferenceException).
template <class T> T ArgumentAs(zembla::Object* argument)
{
    if constexpr (zembla::IsRef<T>::value)
        return T::FromObject(argument);
    else
    {
        if (argument == nullptr)
            zembla::RaiseNullReferenceException();
        if (argument->GetManagedClass() != zembla::ClassOf<T>())
            zembla::RaiseInvalidCastException();
        return static_cast<zembla::Boxed<T>*>(argument)->m_Value;
    }
}

// An argument array element already known to be a T (null for a reference).
template <class T> T UncheckedArgumentAs(zembla::Object* argument)
{
    if constexpr (zembla::IsRef<T>::value)
        return T::FromObjectUnchecked(argument);
    else
        return static_cast<zembla::Boxed<T>*>(argument)->m_Value;
}

// The class CheckArgument<T> and ArgumentAs<T> both accept, resolved once:
// a base of the argument's class for a reference, exactly its class for a
// value (null when no value could pass both).
template <class T> zembla::Class* AcceptedArgumentClass()
{
    static zembla::Class* const s_Class = []
    {
        if constexpr (zembla::IsRef<T>::value)
            return ArgumentClassOf<T>();
        else
            return ArgumentClassOf<T>() == zembla::ClassOf<T>() ? ArgumentClassOf<T>() : nullptr;
    }();
    return s_Class;
}

// Whether an argument array element passes CheckArgument<T> and ArgumentAs<T>.
template <class T> bool ArgumentIsA(zembla::Object* argument)
{
    zembla::Class* accepted = AcceptedArgumentClass<T>();
    if constexpr (zembla::IsRef<T>::value)
        return argument == nullptr || zembla::ClassIsSubclassOf(argument->GetManagedClass(), accepted, true);
    else
        return argument != nullptr && accepted != nullptr && argument->GetManagedClass() == accepted;
}

// The object an argument array holds for a value: the reference itself, or a box.
template <class T> zembla::Object* BoxArgument(const T& value)
{
    if constexpr (zembla::IsRef<T>::value)
        return value.AsObject();
    else
        return zembla::BoxResult<T>(value);
}

template <class... T> class Listener : public ListenerBase
{
public:
    using ZemblaSelf = Listener;
    using ZemblaParent = ListenerBase;
    using Action = ScriptAction<T...>;
    zembla::Class* GetManagedClass() const override { return zembla::ClassOf<Listener>(); }

    void Ctor(zembla::Ref<zembla::Object> target, zembla::Ref<zembla::MethodInfo> method)
    {
        ListenerBase::Ctor(target, method);
        zembla::Ref<zembla::Delegate> created =
            DelegateHelpers::CreateDelegate(method, zembla::GetSystemType(zembla::ClassOf<Action>()), target);
        m_Delegate =
            zembla::Ref<Action>::FromObject(zembla::Delegate::Combine(m_Delegate, created).AsObject());
    }
    void Ctor(zembla::Ref<Action> action)
    {
        m_Delegate =
            zembla::Ref<Action>::FromObject(zembla::Delegate::Combine(m_Delegate, action).AsObject());
    }

    void Invoke(zembla::Ref<ObjectArray> args) override
    {
        if constexpr (sizeof...(T) == 0)
        {
            if (AllowInvoke(m_Delegate))
                m_Delegate->Invoke();
        }
        else
            InvokeWith(args, std::index_sequence_for<T...>{});
    }
    bool Find(zembla::Ref<zembla::Object> target, zembla::Ref<zembla::MethodInfo> method) override
    {
        return FindDelegate(m_Delegate.Get(), target.AsObject(), method.Get());
    }
    // Invoke of a listener of exactly this class, for an array the caller has
    // checked holds sizeof...(T) arguments that pass ArgumentIsA.
    void InvokeCheckedArguments(ObjectArray* args) { InvokeChecked(args, std::index_sequence_for<T...>{}); }

    zembla::Ref<Action> m_Delegate;

private:
    template <size_t... I> void InvokeChecked([[maybe_unused]] ObjectArray* args, std::index_sequence<I...>)
    {
        Action* action = m_Delegate.Get();
        if (!TargetAllowsInvoke(action))
            return;
        action->Invoke(UncheckedArgumentAs<T>(args->Data()[I].AsObject())...);
    }

    template <size_t... I> void InvokeWith(zembla::Ref<ObjectArray> args, std::index_sequence<I...>)
    {
        if (args.IsNull())
            zembla::RaiseNullReferenceException();
        if (args->Length() != static_cast<int32_t>(sizeof...(T)))
            RaiseWrongArgumentCount();
        zembla::Ref<zembla::Object>* elements = args->Data();
        (CheckArgument<T>(elements[I]), ...);
        if (!AllowInvoke(m_Delegate))
            return;
        // A braced list converts left to right.
        std::tuple<T...> values{ArgumentAs<T>(elements[I].AsObject())...};
        m_Delegate->Invoke(std::get<I>(values)...);
    }

    friend void ZemblaDescribe(zembla::ClassBuilder<Listener>& c)
    {
        NameGenericFamilyMember<Listener, T...>(c, "Listener", &ListenerDefinition);
        c.Flags(zembla::kTypeAttrPublic);
        ZEMBLA_FIELD(c, Listener, m_Delegate, zembla::kFieldAttrPrivate);
        constexpr uint32_t kCtor =
            zembla::kMethodAttrPublic | zembla::kMethodAttrSpecialName | zembla::kMethodAttrRTSpecialName;
        c.template Method<static_cast<void (Listener::*)(
            zembla::Ref<zembla::Object>, zembla::Ref<zembla::MethodInfo>)>(&Listener::Ctor)>(".ctor", kCtor);
        c.template Method<static_cast<void (Listener::*)(zembla::Ref<Action>)>(&Listener::Ctor)>(".ctor",
                                                                                                 kCtor);
        c.template Method<&Listener::Invoke>("Invoke",
                                             zembla::kMethodAttrPublic | zembla::kMethodAttrVirtual);
        c.template Method<&Listener::Find>("Find", zembla::kMethodAttrPublic | zembla::kMethodAttrVirtual);
    }
};

// A one-argument listener that always passes the argument fixed at
// construction, whatever the event passes.
template <class T> class PresetArgumentListener final : public Listener<T>
{
public:
    using ZemblaSelf = PresetArgumentListener;
    using ZemblaParent = Listener<T>;
    zembla::Class* GetManagedClass() const override { return zembla::ClassOf<PresetArgumentListener>(); }

    void Ctor(zembla::Ref<::OrvexEngine::Object> target, zembla::Ref<zembla::MethodInfo> method, T argument)
    {
        m_Arguments = ObjectArray::New(1);
        Listener<T>::Ctor(target, method);
        m_Arguments->Data()[0] = BoxArgument<T>(argument);
    }
    void Invoke(zembla::Ref<ObjectArray>) override { Listener<T>::Invoke(m_Arguments); }

    zembla::Ref<ObjectArray> m_Arguments;

private:
    friend void ZemblaDescribe(zembla::ClassBuilder<PresetArgumentListener>& c)
    {
        c.Name("OrvexEngine.Events", "PresetArgumentListener`1")
            .Image("OrvexEngine")
            .Flags(zembla::kTypeAttrPublic | zembla::kTypeAttrSealed)
            .GenericInstanceOf(PresetArgumentListenerDefinition(), {zembla::TypeClassOf<T>()});
        ZEMBLA_FIELD(c, PresetArgumentListener, m_Arguments, zembla::kFieldAttrPrivate);
        c.template Method<static_cast<void (PresetArgumentListener::*)(zembla::Ref<::OrvexEngine::Object>,
                                                                       zembla::Ref<zembla::MethodInfo>, T)>(
            &PresetArgumentListener::Ctor)>(".ctor", zembla::kMethodAttrPublic |
                                                         zembla::kMethodAttrSpecialName |
                                                         zembla::kMethodAttrRTSpecialName);
        c.template Method<&PresetArgumentListener::Invoke>("Invoke", zembla::kMethodAttrPublic |
                                                                         zembla::kMethodAttrVirtual);
    }
};

// The reference-type instance every reference type shares (see zembla::MakeGenericType).
using SharedPresetArgumentListener = PresetArgumentListener<zembla::Ref<zembla::Object>>;

// ---- the listener list -------------------------------------------------------

class ListenerList final : public zembla::Object
{
    ZEMBLA_CLASS(ListenerList, zembla::Object)
public:
    using Listeners = zembla::List<zembla::Ref<ListenerBase>>;

    void Ctor();
    void AddStoredListener(zembla::Ref<ListenerBase> listener);
    void AddListener(zembla::Ref<ListenerBase> listener);
    // Removes every runtime listener that finds the pair; stored ones stay.
    void RemoveListener(zembla::Ref<zembla::Object> target, zembla::Ref<zembla::MethodInfo> method);
    void ClearStoredListeners();
    // Rebuilds the executing list when needed, then calls each listener; the
    // count is re-read at every step and nothing is caught.
    void Invoke(zembla::Ref<ObjectArray> args);
    // The executing list, rebuilt first when needed; callers walking it
    // re-read its count at every step.
    Listeners* PrepareExecutingListeners();
    // Its element; NullReferenceException for a null one.
    static ListenerBase* ExecutingListenerAt(Listeners* executing, int32_t index)
    {
        ListenerBase* listener = executing->_items->Data()[index].Get();
        if (listener == nullptr)
            zembla::RaiseNullReferenceException();
        return listener;
    }

    zembla::Ref<Listeners> m_StoredListeners;
    zembla::Ref<Listeners> m_RuntimeListeners;
    zembla::Ref<Listeners> m_ExecutingListeners;
    bool m_NeedsUpdate;
};

// ---- events -----------------------------------------------------------------

enum class StoredCallMode : int32_t
{
    UseEventArguments = 0,
    NoArguments = 1,
    ObjectArgument = 2,
    IntArgument = 3,
    FloatArgument = 4,
    StringArgument = 5,
    BoolArgument = 6,
};
ZEMBLA_ENUM(StoredCallMode);

class ScriptEventBase : public zembla::Object, public ISerializationCallbackReceiver
{
    ZEMBLA_CLASS(ScriptEventBase, zembla::Object)
public:
    void Ctor();

    void AddCall(zembla::Ref<ListenerBase> listener);
    void RemoveListener(zembla::Ref<zembla::Object> target, zembla::Ref<zembla::MethodInfo> method);
    void Invoke(zembla::Ref<ObjectArray> args);
    void RebuildStoredListenersIfNeeded();
    void MarkStoredCallsDirty();
    void OnBeforeSerialize() override {}
    void OnAfterDeserialize() override;

    zembla::Ref<zembla::MethodInfo> ResolveMethod(zembla::Ref<StoredCall> call);
    zembla::Ref<zembla::MethodInfo> ResolveMethod(zembla::Ref<zembla::String> name,
                                                  zembla::Ref<zembla::Object> target, StoredCallMode mode,
                                                  zembla::Ref<zembla::SystemType> argumentType);
    // The instance method with exactly these parameter types, searched from
    // the target's class up to (not including) the root object class.
    static zembla::Ref<zembla::MethodInfo>
    FindValidMethod(zembla::Ref<zembla::Object> target, zembla::Ref<zembla::String> name,
                    zembla::Ref<zembla::Array<zembla::Ref<zembla::SystemType>>> argumentTypes);
    zembla::Ref<zembla::String> ToString() override;

    virtual zembla::Ref<zembla::MethodInfo> ResolveMethodForEvent(zembla::Ref<zembla::String> name,
                                                                  zembla::Ref<zembla::Object> target) = 0;
    virtual zembla::Ref<ListenerBase> CreateListener(zembla::Ref<zembla::Object> target,
                                                     zembla::Ref<zembla::MethodInfo> method) = 0;

    zembla::Ref<StoredCallList> GetStoredCalls() { return m_PersistentCalls; }

    zembla::Ref<ListenerList> m_Calls;
    zembla::Ref<StoredCallList> m_PersistentCalls;
    zembla::Ref<zembla::String> m_TypeName;
    bool m_CallsDirty;

protected:
    // The type array of ResolveMethodForEvent for the argument classes.
    static zembla::Ref<zembla::MethodInfo>
    FindValidMethod(zembla::Ref<zembla::Object> target, zembla::Ref<zembla::String> name,
                    std::initializer_list<zembla::Class*> argumentClasses);
};

template <class... T> class ScriptEvent : public ScriptEventBase
{
public:
    using ZemblaSelf = ScriptEvent;
    using ZemblaParent = ScriptEventBase;
    using Action = ScriptAction<T...>;
    zembla::Class* GetManagedClass() const override { return zembla::ClassOf<ScriptEvent>(); }

    void Ctor()
    {
        m_InvokeArray = ObjectArray::New(static_cast<int32_t>(sizeof...(T)));
        ScriptEventBase::Ctor();
    }

    void AddListener(zembla::Ref<Action> action) { AddCall(CreateListener(action)); }
    // Removes every runtime listener with the action's target and method.
    void RemoveListener(zembla::Ref<Action> action)
    {
        if (action.IsNull())
            zembla::RaiseNullReferenceException();
        ScriptEventBase::RemoveListener(action->get_Target(), DelegateHelpers::GetMethodInfo(action));
    }
    static zembla::Ref<ListenerBase> CreateListener(zembla::Ref<Action> action)
    {
        return zembla::New<Listener<T...>>(action);
    }

    zembla::Ref<zembla::MethodInfo> ResolveMethodForEvent(zembla::Ref<zembla::String> name,
                                                          zembla::Ref<zembla::Object> target) override
    {
        return ScriptEventBase::FindValidMethod(target, name, {zembla::TypeClassOf<T>()...});
    }
    zembla::Ref<ListenerBase> CreateListener(zembla::Ref<zembla::Object> target,
                                             zembla::Ref<zembla::MethodInfo> method) override
    {
        return zembla::New<Listener<T...>>(target, method);
    }

    // Stores the values in the event's one argument array (a value keeps its
    // box from the previous invocation when slot 0 still holds it, so an
    // invocation allocates nothing), then invokes.
    void Invoke(T... values)
    {
        if constexpr (sizeof...(T) > 0)
            StoreArguments(std::index_sequence_for<T...>{}, values...);
        if (!ArgumentsAreChecked(std::index_sequence_for<T...>{}))
        {
            ScriptEventBase::Invoke(m_InvokeArray);
            return;
        }
        // As ListenerList::Invoke, but the arguments are checked once here, not
        // again by each listener of this event's own kind.
        static const void* const s_ListenerClassWord = zembla::ClassOf<Listener<T...>>()->objectVTable;
        RebuildStoredListenersIfNeeded();
        ObjectArray* args = m_InvokeArray.Get();
        ListenerList::Listeners* executing = m_Calls->PrepareExecutingListeners();
        for (int32_t i = 0; i < executing->_size; ++i)
        {
            ListenerBase* listener = ListenerList::ExecutingListenerAt(executing, i);
            if (ClassWordOf(listener) == s_ListenerClassWord)
                static_cast<Listener<T...>*>(listener)->InvokeCheckedArguments(args);
            else
                listener->Invoke(m_InvokeArray);
        }
    }

    zembla::Ref<ObjectArray> m_InvokeArray;

private:
    template <class V> void StoreArgument(int32_t index, const V& value)
    {
        // Bounds-checked: the array is a field reflection can replace.
        zembla::Ref<zembla::Object>& slot = (*m_InvokeArray)[index];
        if constexpr (!zembla::IsRef<V>::value)
        {
            zembla::Object* box = slot.AsObject();
            if (box != nullptr && box == m_Boxes[index] && box->GetManagedClass() == zembla::ClassOf<V>())
            {
                static_cast<zembla::Boxed<V>*>(box)->m_Value = value;
                return;
            }
            slot = BoxArgument<V>(value);
            m_Boxes[index] = slot.AsObject();
        }
        else
            slot = value;
    }
    template <size_t... I> void StoreArguments(std::index_sequence<I...>, const T&... values)
    {
        (StoreArgument<T>(static_cast<int32_t>(I), values), ...);
    }
    // Whether the slot StoreArgument<V> has just filled passes ArgumentIsA<V>:
    // for a value it holds a box of exactly V's class, which passes whenever
    // any value can.
    template <class V> static bool StoredArgumentIsA(zembla::Object* argument)
    {
        if constexpr (zembla::IsRef<V>::value)
            return ArgumentIsA<V>(argument);
        else
            return AcceptedArgumentClass<V>() != nullptr;
    }
    template <size_t... I> bool ArgumentsAreChecked(std::index_sequence<I...>)
    {
        ObjectArray* args = m_InvokeArray.Get();
        return args != nullptr && args->Length() == static_cast<int32_t>(sizeof...(T)) &&
               (StoredArgumentIsA<T>(args->Data()[I].AsObject()) && ...);
    }

    // The boxes this event made, compared by address only: the array keeps them alive.
    zembla::Object* m_Boxes[sizeof...(T) > 0 ? sizeof...(T) : 1];

    friend void ZemblaDescribe(zembla::ClassBuilder<ScriptEvent>& c)
    {
        NameGenericFamilyMember<ScriptEvent, T...>(c, "ScriptEvent", &ScriptEventDefinition);
        c.Flags(zembla::kTypeAttrPublic | zembla::kTypeAttrSerializable);
        ZEMBLA_FIELD(c, ScriptEvent, m_InvokeArray, zembla::kFieldAttrPrivate);
        c.template Method<&ScriptEvent::Ctor>(".ctor", zembla::kMethodAttrPublic |
                                                           zembla::kMethodAttrSpecialName |
                                                           zembla::kMethodAttrRTSpecialName);
        c.template Method<static_cast<void (ScriptEvent::*)(zembla::Ref<Action>)>(&ScriptEvent::AddListener)>(
            "AddListener", zembla::kMethodAttrPublic);
        c.template Method<static_cast<void (ScriptEvent::*)(zembla::Ref<Action>)>(
            &ScriptEvent::RemoveListener)>("RemoveListener", zembla::kMethodAttrPublic);
        c.template Method<static_cast<void (ScriptEvent::*)(T...)>(&ScriptEvent::Invoke)>(
            "Invoke", zembla::kMethodAttrPublic);
        c.template Method<&ScriptEvent::ResolveMethodForEvent>(
            "ResolveMethodForEvent", zembla::kMethodAttrFamily | zembla::kMethodAttrVirtual);
        c.template Method<static_cast<zembla::Ref<ListenerBase> (ScriptEvent::*)(
            zembla::Ref<zembla::Object>, zembla::Ref<zembla::MethodInfo>)>(&ScriptEvent::CreateListener)>(
            "CreateListener", zembla::kMethodAttrFamily | zembla::kMethodAttrVirtual);
    }
};
} // namespace OrvexEngine
