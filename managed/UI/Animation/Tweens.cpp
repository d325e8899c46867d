/*
 * Computes the intermediate values of colour and float tweens, delivers them to listeners, and
 * describes the tween types to the managed runtime. A progress value is clamped, turned into a
 * colour or float between start and target, and sent through the record's changed event. A colour
 * event may instead hand the value directly to one renderer, a shortcut that SendStraightTo sets
 * up and GetStraightReceiver checks again for each value. The event exists only once a listener
 * has been added; until then applying progress does nothing.
 */
#include "managed/UI/Animation/Tweens.h"

#include "managed/OrvexEngine/CanvasRenderer.h"

namespace OrvexEngine
{
using zembla::Ref;

namespace
{
// Limits progress to the range 0 to 1, so -0.2 becomes 0 and 1.3 becomes 1. A NaN fails both
// comparisons and comes back unchanged.
float Clamp01(float value)
{
    return value < 0.0f ? 0.0f : (value > 1.0f ? 1.0f : value);
}
} // namespace

void ColorTween::ApplyProgress(float progress)
{
    if (changed.IsNull())
        return;
    // The colour interpolation written out: the same operations as
    // Color::Lerp, without the call.
    const float t = Clamp01(progress);
    // With a start red of 0.2, a target of 1.0 and progress of 0.25, red becomes 0.2 + 0.8 * 0.25
    // = 0.4. All four channels are computed first, and the mode then puts back those it leaves
    // out.
    Color value(
        startColor.r + (targetColor.r - startColor.r) * t, startColor.g + (targetColor.g - startColor.g) * t,
        startColor.b + (targetColor.b - startColor.b) * t, startColor.a + (targetColor.a - startColor.a) * t);
    // Channels outside the mode hold the start colour for the whole tween, at full progress too;
    // their target values are never used.
    if (mode == ColorTweenMode::AlphaOnly)
    {
        value.r = startColor.r;
        value.g = startColor.g;
        value.b = startColor.b;
    }
    else if (mode == ColorTweenMode::RGBOnly)
        value.a = startColor.a;
    if (CanvasRenderer* renderer = changed->GetStraightReceiver())
    {
        // As the listener would: a destroyed renderer is skipped.
        if (::OrvexEngine::Object::op_Implicit(renderer))
            renderer->SetColorAt(value);
        // Returns even when the renderer was destroyed and skipped. Going on to Invoke would send
        // the value through the listener as well.
        return;
    }
    changed->Invoke(value);
}

// Records the renderer together with the one listener it stands for, so the listener has to be
// added before this call. Adding another listener later does not need a call here, since
// GetStraightReceiver notices the change.
void ColorTweenCallback::SendStraightTo(Ref<CanvasRenderer> renderer)
{
    // The listener lists as an invocation leaves them: stored calls built
    // (none on a new event), the executing list current.
    RebuildStoredListenersIfNeeded();
    ListenerList::Listeners* executing = m_Calls->PrepareExecutingListeners();
    m_Straight = renderer;
    // With no listener or several, null is stored, which keeps the shortcut off: values then reach
    // the listeners through Invoke.
    m_StraightListener = executing->_size == 1 ? executing->_items->Data()[0] : Ref<ListenerBase>();
}

// Only reads state and never rebuilds the lists, so it is cheap enough to run for each value. Any
// doubt about the listeners gives null, and the caller falls back on the ordinary invocation.
CanvasRenderer* ColorTweenCallback::GetStraightReceiver()
{
    // A listener added or removed since marks the list for a rebuild, and the
    // rebuild (by the next ordinary invocation) leaves it with other entries;
    // so do stored calls marked for a rebuild.
    if (m_Straight.IsNull() || m_StraightListener.IsNull() || m_CallsDirty)
        return nullptr;
    const ListenerList* calls = m_Calls.Get();
    if (calls == nullptr || calls->m_NeedsUpdate)
        return nullptr;
    // The count alone is not enough: if the recorded listener was removed and another added, there
    // is still one entry. Comparing the pointers catches that case.
    const ListenerList::Listeners* executing = calls->m_ExecutingListeners.Get();
    if (executing == nullptr || executing->_size != 1 ||
        executing->_items->Data()[0].Get() != m_StraightListener.Get())
        return nullptr;
    return m_Straight.Get();
}

// The first listener creates the event, and from then on HasTarget is true. The record is a value
// type holding a reference, so copies made afterwards share the event and its listeners, while a
// copy made before has none.
void ColorTween::AddChangedListener(Ref<ScriptAction<Color>> callback)
{
    if (changed.IsNull())
        changed = zembla::New<ColorTweenCallback>();
    changed->AddListener(callback);
}

void FloatTween::ApplyProgress(float progress)
{
    if (changed.IsNull())
        return;
    // From 2 to 10 at progress 0.25 this sends 2 + 8 * 0.25 = 4. Progress above 1 sends the same
    // value as 1, so the tween cannot overshoot.
    changed->Invoke(startValue + (targetValue - startValue) * Clamp01(progress));
}

void FloatTween::AddChangedListener(Ref<ScriptAction<float>> callback)
{
    if (changed.IsNull())
        changed = zembla::New<FloatTweenCallback>();
    changed->AddListener(callback);
}

void ZemblaDescribe(zembla::ClassBuilder<ITweenValue>& c)
{
    using V = ITweenValue;
    c.Name("OrvexEngine.UI", "ITweenValue").Image("OrvexEngine.UI").Flags(zembla::kTypeAttrNotPublic);
    constexpr uint32_t kAbstract =
        zembla::kMethodAttrPublic | zembla::kMethodAttrVirtual | zembla::kMethodAttrAbstract;
    c.Method<&V::ApplyProgress>("ApplyProgress", kAbstract);
    // The special-name flag marks the accessors of a property, which sets them apart from ordinary
    // methods such as ApplyProgress.
    c.Method<&V::get_ignoreTimeScale>("get_ignoreTimeScale", kAbstract | zembla::kMethodAttrSpecialName);
    c.Method<&V::get_duration>("get_duration", kAbstract | zembla::kMethodAttrSpecialName);
    c.Method<&V::HasTarget>("HasTarget", kAbstract);
}
ZEMBLA_REGISTER(ITweenValue);

void ZemblaDescribe(zembla::ClassBuilder<ColorTweenMode>& c)
{
    c.Name("OrvexEngine.UI", "ColorTweenMode").Image("OrvexEngine.UI").Flags(zembla::kTypeAttrPublic);
}
ZEMBLA_REGISTER(ColorTweenMode);

void ZemblaDescribe(zembla::ClassBuilder<ColorTweenCallback>& c)
{
    c.Name("OrvexEngine.UI", "ColorTweenCallback")
        .Image("OrvexEngine.UI")
        .Flags(zembla::kTypeAttrPublic | zembla::kTypeAttrSerializable);
    // Since neither field is serialized, a loaded callback has no shortcut until SendStraightTo is
    // called again; GetStraightReceiver gives null and values go through Invoke.
    constexpr uint32_t kPrivate = zembla::kFieldAttrPrivate | zembla::kFieldAttrNotSerialized;
    ZEMBLA_FIELD(c, ColorTweenCallback, m_Straight, kPrivate);
    ZEMBLA_FIELD(c, ColorTweenCallback, m_StraightListener, kPrivate);
}
ZEMBLA_REGISTER(ColorTweenCallback);

void ZemblaDescribe(zembla::ClassBuilder<FloatTweenCallback>& c)
{
    c.Name("OrvexEngine.UI", "FloatTweenCallback")
        .Image("OrvexEngine.UI")
        .Flags(zembla::kTypeAttrPublic | zembla::kTypeAttrSerializable);
}
ZEMBLA_REGISTER(FloatTweenCallback);

// Builds the accessor names from the property's name, so T must have both get_ and set_ members
// spelled that way. It expands to two statements and leaves the last semicolon to the place of
// use, so it must not be the body of an if without braces.
#define ORVEX_TWEEN_PROPERTY(T, Type, name)                                                                  \
    c.Method<&T::get_##name>("get_" #name, zembla::kMethodAttrPublic | zembla::kMethodAttrSpecialName);      \
    c.Method<&T::set_##name>("set_" #name, zembla::kMethodAttrPublic | zembla::kMethodAttrSpecialName)

void ZemblaDescribe(zembla::ClassBuilder<ColorTween>& c)
{
    using T = ColorTween;
    c.Name("OrvexEngine.UI", "ColorTween").Image("OrvexEngine.UI").Flags(zembla::kTypeAttrNotPublic);
    // The fields are private to the runtime although the C++ struct leaves them public; managed
    // code goes through the accessors registered below.
    ZEMBLA_FIELD(c, T, changed, zembla::kFieldAttrPrivate);
    ZEMBLA_FIELD(c, T, startColor, zembla::kFieldAttrPrivate);
    ZEMBLA_FIELD(c, T, targetColor, zembla::kFieldAttrPrivate);
    ZEMBLA_FIELD(c, T, mode, zembla::kFieldAttrPrivate);
    ZEMBLA_FIELD(c, T, duration, zembla::kFieldAttrPrivate);
    ZEMBLA_FIELD(c, T, ignoreTimeScale, zembla::kFieldAttrPrivate);
    ORVEX_TWEEN_PROPERTY(T, Color, startColor);
    ORVEX_TWEEN_PROPERTY(T, Color, targetColor);
    ORVEX_TWEEN_PROPERTY(T, ColorTweenMode, mode);
    ORVEX_TWEEN_PROPERTY(T, float, duration);
    ORVEX_TWEEN_PROPERTY(T, bool, ignoreTimeScale);
    c.Method<&T::ApplyProgress>("ApplyProgress", zembla::kMethodAttrPublic);
    c.Method<&T::AddChangedListener>("AddChangedListener", zembla::kMethodAttrPublic);
    c.Method<&T::HasTarget>("HasTarget", zembla::kMethodAttrPublic);
}
ZEMBLA_REGISTER(ColorTween);

void ZemblaDescribe(zembla::ClassBuilder<FloatTween>& c)
{
    using T = FloatTween;
    c.Name("OrvexEngine.UI", "FloatTween").Image("OrvexEngine.UI").Flags(zembla::kTypeAttrNotPublic);
    // The event is described as a private field without an accessor, so listeners are attached
    // through AddChangedListener.
    ZEMBLA_FIELD(c, T, changed, zembla::kFieldAttrPrivate);
    ZEMBLA_FIELD(c, T, startValue, zembla::kFieldAttrPrivate);
    ZEMBLA_FIELD(c, T, targetValue, zembla::kFieldAttrPrivate);
    ZEMBLA_FIELD(c, T, duration, zembla::kFieldAttrPrivate);
    ZEMBLA_FIELD(c, T, ignoreTimeScale, zembla::kFieldAttrPrivate);
    ORVEX_TWEEN_PROPERTY(T, float, startValue);
    ORVEX_TWEEN_PROPERTY(T, float, targetValue);
    ORVEX_TWEEN_PROPERTY(T, float, duration);
    ORVEX_TWEEN_PROPERTY(T, bool, ignoreTimeScale);
    c.Method<&T::ApplyProgress>("ApplyProgress", zembla::kMethodAttrPublic);
    c.Method<&T::AddChangedListener>("AddChangedListener", zembla::kMethodAttrPublic);
    c.Method<&T::HasTarget>("HasTarget", zembla::kMethodAttrPublic);
}
ZEMBLA_REGISTER(FloatTween);
#undef ORVEX_TWEEN_PROPERTY

// The runners the canvas UI plays its tweens on, and their coroutines.
ZEMBLA_REGISTER(TweenRunner<ColorTween>);
// Each instantiation of a template is a class of its own to the runtime, so each record type has
// its own runner and coroutine registrations.
ZEMBLA_REGISTER(TweenRunner<FloatTween>);
ZEMBLA_REGISTER(TweenCoroutine<ColorTween>);
ZEMBLA_REGISTER(TweenCoroutine<FloatTween>);
} // namespace OrvexEngine
