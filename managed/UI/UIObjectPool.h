#pragma once

// Pools of short-lived managed objects, so that rebuilding layouts and meshes
// allocates nothing once warm. UIObjectPool<T> hands out idle elements last
// released first and creates one only when none is idle; UIListPool<T> is the
// process-wide pool of lists of one element type, each list emptied as it is
// given back (its capacity stays).
//
// The idle elements live in a managed list held by the pool, and every
// UIListPool<T>'s pool in a managed static, so the collector sees them all.
//
// Main thread only; nothing is locked.

#include "Platform/Zembla/corlib/Delegate.h"
#include "Platform/Zembla/corlib/List.h"
#include "managed/OrvexEngine/Math/Color.h"
#include "managed/OrvexEngine/Math/Vector.h"

namespace OrvexEngine
{
zembla::Class* UIObjectPoolDefinition();
zembla::Class* UIListPoolDefinition();
zembla::Class* UIPoolActionDefinition();

// Logs the repeated-release error (kept out of line: it reaches Debug).
void ReportRepeatedPoolRelease();

// The pools' callbacks: a delegate taking one element.
template <class T> class UIPoolAction final : public zembla::MulticastDelegate
{
public:
    using ZemblaSelf = UIPoolAction;
    using ZemblaParent = zembla::MulticastDelegate;
    zembla::Class* GetManagedClass() const override { return zembla::ClassOf<UIPoolAction>(); }

    void Invoke(zembla::Ref<T> element)
    {
        void* arguments[] = {zembla::DelegateArgument(element)};
        InvokeWithArguments(arguments);
    }

private:
    friend void ZemblaDescribe(zembla::ClassBuilder<UIPoolAction>& c)
    {
        c.Name("OrvexEngine.UI", "UIPoolAction`1")
            .Image("OrvexEngine.UI")
            .Flags(zembla::kTypeAttrPublic | zembla::kTypeAttrSealed)
            .GenericInstanceOf(UIPoolActionDefinition(), {zembla::TypeClassOf<zembla::Ref<T>>()});
        c.template Method<&UIPoolAction::Invoke>("Invoke",
                                                 zembla::kMethodAttrPublic | zembla::kMethodAttrVirtual);
    }
};

// T is a managed reference class with a parameterless construction
// (zembla::New<T>()).
template <class T> class UIObjectPool final : public zembla::Object
{
public:
    using ZemblaSelf = UIObjectPool;
    using ZemblaParent = zembla::Object;
    zembla::Class* GetManagedClass() const override { return zembla::ClassOf<UIObjectPool>(); }

    using Action = UIPoolAction<T>;
    // The pools of this library pass plain functions: no delegate is made
    // or invoked on their paths.
    using NativeAction = void (*)(zembla::Ref<T>);

    void Ctor(zembla::Ref<Action> actionOnGet, zembla::Ref<Action> actionOnRelease)
    {
        m_Stack = zembla::New<zembla::List<zembla::Ref<T>>>();
        m_ActionOnGet = actionOnGet;
        m_ActionOnRelease = actionOnRelease;
        m_CreatedCount = 0;
    }
    void Ctor(NativeAction actionOnGet, NativeAction actionOnRelease)
    {
        Ctor(zembla::Ref<Action>(), zembla::Ref<Action>());
        m_NativeOnGet = actionOnGet;
        m_NativeOnRelease = actionOnRelease;
    }

    int32_t get_createdCount() { return m_CreatedCount; }
    int32_t get_countInactive() { return m_Stack->get_Count(); }

    zembla::Ref<T> Get()
    {
        zembla::Ref<T> element;
        const int32_t idle = m_Stack->get_Count();
        if (idle == 0)
        {
            element = zembla::New<T>();
            ++m_CreatedCount;
        }
        else
        {
            element = m_Stack->get_Item(idle - 1);
            m_Stack->RemoveAt(idle - 1);
        }
        if (m_NativeOnGet != nullptr)
            m_NativeOnGet(element);
        if (!m_ActionOnGet.IsNull())
            m_ActionOnGet->Invoke(element);
        return element;
    }

    // An element given back twice in a row is reported and not stored again:
    // stored twice, it would be handed out to two takers.
    void Release(zembla::Ref<T> element)
    {
        const int32_t idle = m_Stack->get_Count();
        if (idle > 0 && m_Stack->get_Item(idle - 1) == element)
        {
            ReportRepeatedPoolRelease();
            return;
        }
        if (m_NativeOnRelease != nullptr)
            m_NativeOnRelease(element);
        if (!m_ActionOnRelease.IsNull())
            m_ActionOnRelease->Invoke(element);
        m_Stack->Add(element);
    }

    zembla::Ref<zembla::List<zembla::Ref<T>>> m_Stack;
    zembla::Ref<Action> m_ActionOnGet;
    zembla::Ref<Action> m_ActionOnRelease;
    int32_t m_CreatedCount;
    NativeAction m_NativeOnGet;
    NativeAction m_NativeOnRelease;

private:
    friend void ZemblaDescribe(zembla::ClassBuilder<UIObjectPool>& c)
    {
        c.Name("OrvexEngine.UI", "UIObjectPool`1")
            .Image("OrvexEngine.UI")
            .Flags(zembla::kTypeAttrSealed)
            .GenericInstanceOf(UIObjectPoolDefinition(), {zembla::TypeClassOf<zembla::Ref<T>>()});
        ZEMBLA_FIELD(c, UIObjectPool, m_Stack, zembla::kFieldAttrPrivate | zembla::kFieldAttrInitOnly);
        ZEMBLA_FIELD(c, UIObjectPool, m_ActionOnGet, zembla::kFieldAttrPrivate | zembla::kFieldAttrInitOnly);
        ZEMBLA_FIELD(c, UIObjectPool, m_ActionOnRelease,
                     zembla::kFieldAttrPrivate | zembla::kFieldAttrInitOnly);
        ZEMBLA_FIELD(c, UIObjectPool, m_CreatedCount, zembla::kFieldAttrPrivate);
        constexpr uint32_t kAccessor = zembla::kMethodAttrPublic | zembla::kMethodAttrSpecialName;
        c.template Method<&UIObjectPool::get_createdCount>("get_createdCount", kAccessor);
        c.template Method<&UIObjectPool::get_countInactive>("get_countInactive", kAccessor);
        c.template Method<&UIObjectPool::Get>("Get", zembla::kMethodAttrPublic);
        c.template Method<&UIObjectPool::Release>("Release", zembla::kMethodAttrPublic);
    }
};

// The lists of one element type E (a value type or a Ref).
template <class E> class UIListPool final : public zembla::Object
{
public:
    using ZemblaSelf = UIListPool;
    using ZemblaParent = zembla::Object;
    zembla::Class* GetManagedClass() const override { return zembla::ClassOf<UIListPool>(); }

    using ListType = zembla::List<E>;

    static zembla::Ref<ListType> Get() { return Pool()->Get(); }
    static void Release(zembla::Ref<ListType> list) { Pool()->Release(list); }
    static int32_t CreatedCount() { return Pool()->get_createdCount(); }
    // The lists given back and not yet taken again.
    static int32_t IdleCount() { return Pool()->get_countInactive(); }

    // Made at the first use of the element type, and kept.
    static zembla::Ref<UIObjectPool<ListType>> s_ListPool;

private:
    static void ClearList(zembla::Ref<ListType> list) { list->Clear(); }
    static UIObjectPool<ListType>* Pool()
    {
        if (s_ListPool.IsNull())
        {
            s_ListPool = zembla::New<UIObjectPool<ListType>>(
                static_cast<typename UIObjectPool<ListType>::NativeAction>(nullptr), &ClearList);
        }
        return s_ListPool.Get();
    }

    friend void ZemblaDescribe(zembla::ClassBuilder<UIListPool>& c)
    {
        c.Name("OrvexEngine.UI", "UIListPool`1")
            .Image("OrvexEngine.UI")
            .Flags(zembla::kTypeAttrAbstract | zembla::kTypeAttrSealed)
            .GenericInstanceOf(UIListPoolDefinition(), {zembla::TypeClassOf<E>()});
        c.StaticField("s_ListPool", &UIListPool::s_ListPool,
                      zembla::kFieldAttrPrivate | zembla::kFieldAttrInitOnly);
        constexpr uint32_t kStatic = zembla::kMethodAttrPublic | zembla::kMethodAttrStatic;
        c.template Method<&UIListPool::Get>("Get", kStatic);
        c.template Method<&UIListPool::Release>("Release", kStatic);
    }
};

template <class E> zembla::Ref<UIObjectPool<zembla::List<E>>> UIListPool<E>::s_ListPool;

// A list of the pool held for one scope and given back when the scope ends,
// also when a managed exception leaves it.
template <class E> class PooledListScope
{
public:
    PooledListScope() : m_List(UIListPool<E>::Get()) {}
    explicit PooledListScope(zembla::Ref<zembla::List<E>> list) : m_List(list) {}
    ~PooledListScope() { UIListPool<E>::Release(m_List); }
    PooledListScope(const PooledListScope&) = delete;
    PooledListScope& operator=(const PooledListScope&) = delete;

    zembla::List<E>* operator->() const { return m_List.Get(); }
    zembla::List<E>* Get() const { return m_List.Get(); }

private:
    zembla::Ref<zembla::List<E>> m_List;
};
} // namespace OrvexEngine
