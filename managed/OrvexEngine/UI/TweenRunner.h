#pragma once

// Starts a colour or float tween as a coroutine on a component: the runner
// remembers the component it runs on, and Start makes the tween's coroutine
// object over a copy of the tween record. The tween step (the coroutine's
// MoveNext) belongs to the canvas UI, which instantiates the runner over its
// tween records.

#include "Platform/Zembla/ManagedThrow.h"
#include "managed/OrvexEngine/Component.h"

namespace OrvexEngine
{
zembla::Class* TweenRunnerDefinition();
zembla::Class* TweenCoroutineDefinition();

// The coroutine object of one tween over record type R.
template<class R>
class TweenCoroutine final : public zembla::Object
{
public:
    using ZemblaSelf = TweenCoroutine;
    using ZemblaParent = zembla::Object;
    zembla::Class* GetManagedClass() const override { return zembla::ClassOf<TweenCoroutine>(); }

    static constexpr int32_t kFinished = -1;

    zembla::Ref<zembla::Object> get_Current() { return m_Current; }
    void Dispose() { m_State = kFinished; }
    void Reset() { zembla::RaiseNotSupportedException("A tween coroutine cannot be reset."); }

    R m_TweenInfo;
    float m_ElapsedTime;
    float m_Percentage;
    int32_t m_State;
    zembla::Ref<zembla::Object> m_Current;
    R m_SavedTweenInfo;

private:
    friend void ZemblaDescribe(zembla::ClassBuilder<TweenCoroutine>& c)
    {
        c.Name("OrvexEngine.UI", "TweenCoroutine`1")
            .Image("OrvexEngine")
            .Flags(zembla::kTypeAttrSealed)
            .GenericInstanceOf(TweenCoroutineDefinition(), {zembla::TypeClassOf<R>()});
        ZEMBLA_FIELD(c, TweenCoroutine, m_TweenInfo, zembla::kFieldAttrPublic);
        ZEMBLA_FIELD(c, TweenCoroutine, m_ElapsedTime, zembla::kFieldAttrPrivate);
        ZEMBLA_FIELD(c, TweenCoroutine, m_Percentage, zembla::kFieldAttrPrivate);
        ZEMBLA_FIELD(c, TweenCoroutine, m_State, zembla::kFieldAttrPrivate);
        ZEMBLA_FIELD(c, TweenCoroutine, m_Current, zembla::kFieldAttrPrivate);
        ZEMBLA_FIELD(c, TweenCoroutine, m_SavedTweenInfo, zembla::kFieldAttrPrivate);
        constexpr uint32_t kVirtual = zembla::kMethodAttrPublic | zembla::kMethodAttrVirtual | zembla::kMethodAttrFinal;
        c.template Method<&TweenCoroutine::get_Current>("get_Current", kVirtual | zembla::kMethodAttrSpecialName);
        c.template Method<&TweenCoroutine::Dispose>("Dispose", kVirtual);
        c.template Method<&TweenCoroutine::Reset>("Reset", kVirtual);
    }
};

template<class R>
class TweenRunner final : public zembla::Object
{
public:
    using ZemblaSelf = TweenRunner;
    using ZemblaParent = zembla::Object;
    zembla::Class* GetManagedClass() const override { return zembla::ClassOf<TweenRunner>(); }

    void Init(zembla::Ref<MonoBehaviour> coroutineContainer) { m_CoroutineContainer = coroutineContainer; }
    zembla::Ref<MonoBehaviour> GetCoroutineContainer() { return m_CoroutineContainer; }
    // The tween's coroutine object with the record in its tween and saved fields.
    static zembla::Ref<TweenCoroutine<R>> Start(R tweenInfo)
    {
        zembla::Ref<TweenCoroutine<R>> coroutine = zembla::New<TweenCoroutine<R>>();
        coroutine->m_TweenInfo = tweenInfo;
        coroutine->m_SavedTweenInfo = tweenInfo;
        return coroutine;
    }

    zembla::Ref<MonoBehaviour> m_CoroutineContainer;

private:
    friend void ZemblaDescribe(zembla::ClassBuilder<TweenRunner>& c)
    {
        c.Name("OrvexEngine.UI", "TweenRunner`1")
            .Image("OrvexEngine")
            .Flags(zembla::kTypeAttrPublic)
            .GenericInstanceOf(TweenRunnerDefinition(), {zembla::TypeClassOf<R>()});
        ZEMBLA_FIELD(c, TweenRunner, m_CoroutineContainer, zembla::kFieldAttrFamily);
        c.template Method<&TweenRunner::Init>("Init", zembla::kMethodAttrPublic);
        c.template Method<&TweenRunner::Start>("Start", zembla::kMethodAttrPrivate);
    }
};
} // namespace OrvexEngine
