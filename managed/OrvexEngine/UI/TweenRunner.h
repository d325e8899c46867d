#pragma once

// Plays a colour or float tween as a coroutine on a host component, one at a
// time: the runner remembers its host (Init), Start makes the tween's
// coroutine object over a copy of the tween record, and Run stops the tween
// still running and starts the new one (on an inactive host the value jumps
// to its end at once). The records are the canvas UI's (ColorTween,
// FloatTween): the coroutine calls their ApplyProgress, get_duration,
// get_ignoreTimeScale and HasTarget.
//
// Run keeps one coroutine object and gives it each new record: the engine
// steps the coroutine still waiting for its next frame again in place of
// stopping it and starting another, and keeps no handle for it, so a tween
// started while another runs allocates nothing. A Run from inside the
// tween's own step (a receiver starting the next fade) stops that coroutine
// and plays the new record on a coroutine object of its own.
//
// Each step adds the frame's delta time (the unscaled one when the record
// ignores the time scale) and sends the clamped progress, the first one in
// the frame of Run; the step after the duration is reached sends 1 once more
// and ends. A record without a receiver ends at once.
//
// Main thread only.

#include "Platform/Zembla/ManagedThrow.h"
#include "Platform/Zembla/corlib/Interfaces.h"
#include "Platform/Zembla/corlib/String.h"
#include "managed/OrvexEngine/Component.h"
#include "managed/OrvexEngine/Debug.h"
#include "managed/OrvexEngine/GameObjectActivity.h"
#include "managed/OrvexEngine/Time.h"

namespace OrvexEngine
{
zembla::Class* TweenRunnerDefinition();
zembla::Class* TweenCoroutineDefinition();
// Starts the routine on the host without a coroutine handle (the engine's
// start for its own callers).
void StartTweenRoutine(MonoBehaviour* host, zembla::Object* routine);

// The coroutine object of one tween over record type R.
template <class R> class TweenCoroutine final : public zembla::Object, public zembla::IEnumerator
{
public:
    using ZemblaSelf = TweenCoroutine;
    using ZemblaParent = zembla::Object;
    zembla::Class* GetManagedClass() const override { return zembla::ClassOf<TweenCoroutine>(); }

    static constexpr int32_t kFinished = -1;

    static constexpr int32_t kStepping = 1;

    bool MoveNext() override
    {
        if (m_State == kFinished)
            return false;
        struct StepMark
        {
            bool& stepping;
            explicit StepMark(bool& flag) : stepping(flag) { stepping = true; }
            ~StepMark() { stepping = false; }
        } mark(m_InStep);
        if (m_State != kStepping)
        {
            if (!m_TweenInfo.HasTarget())
            {
                m_State = kFinished;
                return false;
            }
            m_ElapsedTime = 0.0f;
            m_State = kStepping;
        }
        const float duration = m_TweenInfo.get_duration();
        if (m_ElapsedTime < duration)
        {
            m_ElapsedTime +=
                m_TweenInfo.get_ignoreTimeScale() ? Time::get_unscaledDeltaTime() : Time::get_deltaTime();
            const float progress = m_ElapsedTime / duration;
            m_Percentage = progress < 0.0f ? 0.0f : (progress > 1.0f ? 1.0f : progress);
            m_TweenInfo.ApplyProgress(m_Percentage);
            m_Current = zembla::Ref<zembla::Object>();
            return true;
        }
        m_TweenInfo.ApplyProgress(1.0f);
        m_State = kFinished;
        return false;
    }
    zembla::Ref<zembla::Object> get_Current() override { return m_Current; }
    void Dispose() { m_State = kFinished; }
    void Reset() override { zembla::RaiseNotSupportedException("A tween coroutine cannot be reset."); }

    // Back to its first step over a new record, as Start makes it.
    void Retarget(const R& tweenInfo)
    {
        RetargetWritten([&](R& record) { record = tweenInfo; });
    }
    // The same over the record that write makes (it sets every field of the
    // record it is handed): both copies are written in place.
    template <class Write> [[gnu::always_inline]] void RetargetWritten(const Write& write)
    {
        write(m_TweenInfo);
        write(m_SavedTweenInfo);
        m_ElapsedTime = 0.0f;
        m_Percentage = 0.0f;
        m_State = 0;
        m_Current = zembla::Ref<zembla::Object>();
    }
    bool IsInStep() const { return m_InStep; }

    R m_TweenInfo;
    float m_ElapsedTime;
    float m_Percentage;
    int32_t m_State;
    zembla::Ref<zembla::Object> m_Current;
    R m_SavedTweenInfo;

private:
    // Set while MoveNext runs (objects start zeroed).
    bool m_InStep;

    friend void ZemblaDescribe(zembla::ClassBuilder<TweenCoroutine>& c)
    {
        c.Name("OrvexEngine.UI", "TweenCoroutine`1")
            .Image("OrvexEngine")
            .Flags(zembla::kTypeAttrSealed)
            .GenericInstanceOf(TweenCoroutineDefinition(), {zembla::TypeClassOf<R>()});
        c.template Implements<zembla::IEnumerator>();
        ZEMBLA_FIELD(c, TweenCoroutine, m_TweenInfo, zembla::kFieldAttrPublic);
        ZEMBLA_FIELD(c, TweenCoroutine, m_ElapsedTime, zembla::kFieldAttrPrivate);
        ZEMBLA_FIELD(c, TweenCoroutine, m_Percentage, zembla::kFieldAttrPrivate);
        ZEMBLA_FIELD(c, TweenCoroutine, m_State, zembla::kFieldAttrPrivate);
        ZEMBLA_FIELD(c, TweenCoroutine, m_Current, zembla::kFieldAttrPrivate);
        ZEMBLA_FIELD(c, TweenCoroutine, m_SavedTweenInfo, zembla::kFieldAttrPrivate);
        constexpr uint32_t kVirtual =
            zembla::kMethodAttrPublic | zembla::kMethodAttrVirtual | zembla::kMethodAttrFinal;
        c.template Method<&TweenCoroutine::MoveNext>("MoveNext", kVirtual);
        c.template Method<&TweenCoroutine::get_Current>("get_Current",
                                                        kVirtual | zembla::kMethodAttrSpecialName);
        c.template Method<&TweenCoroutine::Dispose>("Dispose", kVirtual);
        c.template Method<&TweenCoroutine::Reset>("Reset", kVirtual);
    }
};

template <class R> class TweenRunner final : public zembla::Object
{
public:
    using ZemblaSelf = TweenRunner;
    using ZemblaParent = zembla::Object;
    zembla::Class* GetManagedClass() const override { return zembla::ClassOf<TweenRunner>(); }

    void Init(zembla::Ref<MonoBehaviour> coroutineContainer) { m_CoroutineContainer = coroutineContainer; }
    zembla::Ref<MonoBehaviour> GetCoroutineContainer() { return m_CoroutineContainer; }
    // The tween's coroutine object with the record in its tween and saved fields.
    static zembla::Ref<TweenCoroutine<R>> MakeTweenRoutine(R tweenInfo)
    {
        zembla::Ref<TweenCoroutine<R>> coroutine = zembla::New<TweenCoroutine<R>>();
        coroutine->m_TweenInfo = tweenInfo;
        coroutine->m_SavedTweenInfo = tweenInfo;
        return coroutine;
    }

    // Stops the tween still running on the host and plays this one.
    void Run(R tweenInfo)
    {
        RunWritten([&](R& record) { record = tweenInfo; });
    }
    // Run over the record that write makes (it sets every field of the record
    // it is handed). A fade started while another runs has write fill the
    // coroutine's records themselves: a caller that builds its record from
    // values in registers copies nothing through the stack.
    template <class Write> [[gnu::always_inline]] void RunWritten(const Write& write)
    {
        MonoBehaviour* host = m_CoroutineContainer.Get();
        if (!OrvexEngine::Object::op_Implicit(host))
        {
            Debug::LogWarning(zembla::String::FromUtf8(
                "The tween runner has no host component: call Init with the component to run on before Run."));
            return;
        }
        // Only this runner sets the field, always to its own coroutine type.
        auto* routine = static_cast<TweenCoroutine<R>*>(m_Tween.AsObject());
        const bool active = IsGameObjectActiveInHierarchy(host);
        if (routine != nullptr && (!active || routine->IsInStep()))
        {
            host->StopCoroutine(m_Tween);
            m_Tween = zembla::Ref<zembla::IEnumerator>();
            routine = nullptr;
        }
        if (!active || routine == nullptr)
        {
            R tweenInfo{};
            write(tweenInfo);
            if (!active)
            {
                tweenInfo.ApplyProgress(1.0f);
                return;
            }
            m_Tween = zembla::Ref<zembla::IEnumerator>::FromObject(MakeTweenRoutine(tweenInfo).AsObject());
        }
        else
            routine->RetargetWritten(write);
        StartTweenRoutine(host, m_Tween.AsObject());
    }

    zembla::Ref<MonoBehaviour> m_CoroutineContainer;
    zembla::Ref<zembla::IEnumerator> m_Tween;

private:
    friend void ZemblaDescribe(zembla::ClassBuilder<TweenRunner>& c)
    {
        c.Name("OrvexEngine.UI", "TweenRunner`1")
            .Image("OrvexEngine")
            .Flags(zembla::kTypeAttrPublic)
            .GenericInstanceOf(TweenRunnerDefinition(), {zembla::TypeClassOf<R>()});
        ZEMBLA_FIELD(c, TweenRunner, m_CoroutineContainer, zembla::kFieldAttrFamily);
        ZEMBLA_FIELD(c, TweenRunner, m_Tween, zembla::kFieldAttrFamily);
        c.template Method<&TweenRunner::Init>("Init", zembla::kMethodAttrPublic);
        c.template Method<&TweenRunner::Run>("Run", zembla::kMethodAttrPublic);
        c.template Method<&TweenRunner::MakeTweenRoutine>("Start", zembla::kMethodAttrPrivate);
    }
};
} // namespace OrvexEngine
