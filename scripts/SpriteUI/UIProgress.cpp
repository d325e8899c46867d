/*
 * Shows a fraction on a progress bar and animates the scale of a pressed UI item. For the bar,
 * set_Value does the work: it stores the clamped value, updates one fill and reports completion
 * behind a latch, and Start runs it once on the stored value. For the item, the press and lift
 * handlers set a target through TweenTo, and one coroutine, ScaleOverTime, moves the scale towards
 * whatever target is current. The m_scaling flag ties the two together, so that a second coroutine
 * is not started while one runs.
 */
#include "scripts/SpriteUI/UIProgress.h"

#include "Platform/Zembla/ClassBuilder.h"
#include "managed/OrvexEngine/Application.h"
#include "managed/OrvexEngine/Math/Mathf.h"
#include "scripts/SpriteKit/KitObjects.h"
#include "scripts/SpriteUI/UITouchRecord.h"

namespace sprite_ui
{
using OrvexEngine::Vector2;
using OrvexEngine::Vector3;
using sprite_kit::IsLive;
using zembla::Action;
using zembla::Ref;

// ---- zorpUIProgressBar ----

void zorpUIProgressBar::Ctor()
{
    m_completedMessage = zembla::String::Empty();
}

void zorpUIProgressBar::Start()
{
    // The sizes have to be known before the value is shown. A stored value of 1 that was not yet
    // reported as complete is reported from here.
    TakeSliceSizes();
    set_Value(m_fraction);
}

void zorpUIProgressBar::TakeSliceSizes()
{
    if (m_sliceSizesTaken)
        return;
    // Measuring once matters because set_Value resizes this same sprite: a second measurement
    // would take a partly filled width for the full one.
    m_sliceSizesTaken = true;
    sprite_kit::zorpSlicedSprite* sliced = m_slicedFill.Get();
    if (!IsLive(sliced))
        return;
    m_fullSliceSize = sliced->get_SizeInTexels();
    // The empty width stays 0 when the sprite definition cannot give the cap widths, so such a bar
    // grows from nothing. Otherwise the box width in units times the inset shares, divided by the
    // units per texel, gives texels: 2 * (0.25 + 0.25) / 0.02 = 50.
    m_emptySliceSize = Vector2(0.0f, m_fullSliceSize.y);
    // The empty bar is as wide as its two end caps.
    if (Ref<sprite_kit::zorpSpriteEntry> entry = sliced->get_CurrentDefinition();
        entry != nullptr && entry->trimmedBox != nullptr && entry->trimmedBox->Length() > 1 &&
        entry->unitsPerTexel.x != 0.0f)
        m_emptySliceSize.x =
            (*entry->trimmedBox)[1].x * (sliced->insetLeft + sliced->insetRight) / entry->unitsPerTexel.x;
}

void zorpUIProgressBar::set_Value(float value)
{
    m_fraction = OrvexEngine::Mathf::Clamp01(value);
    // Outside play the value is just stored, so neither the fill nor the completion state changes.
    if (!OrvexEngine::Application::get_isPlaying())
        return;
    if (IsLive(m_clippedFill.Get()))
        m_clippedFill->set_ClipMax(Vector2(m_fraction, 1.0f));
    else if (IsLive(m_scaledFill.Get()))
    {
        const Vector3 scale = m_scaledFill->get_localScale();
        m_scaledFill->set_localScale(Vector3(m_fraction, scale.y, scale.z));
    }
    else if (IsLive(m_slicedFill.Get()))
    {
        // set_Value may be called before Start, so the sizes are made sure of here too.
        TakeSliceSizes();
        // With an empty width of 20, a full width of 120 and a fraction of 0.25, the bar is 45
        // texels wide.
        m_currentSliceSize = Vector2(
            OrvexEngine::Mathf::Lerp(m_emptySliceSize.x, m_fullSliceSize.x, m_fraction), m_fullSliceSize.y);
        m_slicedFill->set_SizeInTexels(m_currentSliceSize);
    }
    // While the latch is set nothing is reported; a value below 1 opens it again for the next
    // time.
    if (m_completed)
    {
        if (m_fraction < 1.0f)
            m_completed = false;
        return;
    }
    // The exact comparison works because clamping turns anything from 1 upwards into exactly 1.
    if (m_fraction != 1.0f)
        return;
    // Set before the handlers run, so a handler that sets the value to 1 again does not cause a
    // second report.
    m_completed = true;
    RaisePlain(completed);
    SendNamedMessage(m_ownMessageTarget.Get(), m_completedMessage, this);
}

// ---- zorpUITweenItem ----

void zorpUITweenItem::Ctor()
{
    m_pressedScale = Vector3(0.9f, 0.9f, 0.9f);
    m_scaleTime = 0.1f;
    m_holdsWhilePressed = true;
    m_scaleTarget = Vector3(1.0f, 1.0f, 1.0f);
    m_scaleStart = Vector3(1.0f, 1.0f, 1.0f);
}

// Takes the object's own scale as the rest scale, replacing a stored one. OnEnable writes it back,
// so it has to be taken first.
void zorpUITweenItem::Awake()
{
    m_restScale = get_transform()->get_localScale();
}

void zorpUITweenItem::Subscribe(bool add)
{
    zorpUIItem* item = LiveItem();
    if (item == nullptr)
        return;
    Ref<Action> pressed = MethodHandler<Action>(this, "OnItemPressed");
    Ref<Action> lifted = MethodHandler<Action>(this, "OnItemLifted");
    if (add)
    {
        item->add_PressBegan(pressed);
        // An item that does not hold gets no lift handler, because ScaleOverTime brings it back up
        // by itself.
        if (m_holdsWhilePressed)
            m_liftOnRelease ? item->add_TouchReleased(lifted) : item->add_PressEnded(lifted);
    }
    else
    {
        // Off both events: the choices may have changed since the enable.
        item->remove_PressBegan(pressed);
        item->remove_TouchReleased(lifted);
        item->remove_PressEnded(lifted);
    }
}

void zorpUITweenItem::OnEnable()
{
    if (LiveItem() == nullptr)
        return;
    Subscribe(true);
    // A tween cut short would leave the flag set, and TweenTo would then aim but start nothing.
    m_scaling = false;
    m_scaleElapsed = 0.0f;
    get_transform()->set_localScale(m_restScale);
}

void zorpUITweenItem::OnDisable()
{
    Subscribe(false);
}

// Re-aiming does not restart the elapsed time, so a re-aimed tween ends when the first one would
// have.
void zorpUITweenItem::TweenTo(Vector3 target)
{
    m_scaleTarget = target;
    m_scaleStart = get_transform()->get_localScale();
    if (m_scaling)
        return;
    m_scaling = true;
    StartCoroutine(ScaleOverTime());
}

void zorpUITweenItem::OnItemPressed()
{
    if (m_scaleTime <= 0.0f)
    {
        get_transform()->set_localScale(m_pressedScale);
        return;
    }
    // Starting from the rest scale gives a press its full movement even when the item was still
    // growing back.
    get_transform()->set_localScale(m_restScale);
    TweenTo(m_pressedScale);
}

void zorpUITweenItem::OnItemLifted()
{
    if (m_scaleTime <= 0.0f)
    {
        get_transform()->set_localScale(m_restScale);
        return;
    }
    TweenTo(m_restScale);
}

// With a scale time of 0.1 and frames of 0.04 the shares are 0, 0.4 and 0.8; at 0.12 the loop ends
// and the target is set exactly.
Ref<zembla::IEnumerator> zorpUITweenItem::ScaleOverTime()
{
    m_scaleElapsed = 0.0f;
    while (m_scaleElapsed < m_scaleTime)
    {
        get_transform()->set_localScale(
            Vector3::Lerp(m_scaleStart, m_scaleTarget, m_scaleElapsed / m_scaleTime));
        co_yield nullptr;
        m_scaleElapsed += zorpUIClock::get_deltaTime();
    }
    get_transform()->set_localScale(m_scaleTarget);
    // Has to be cleared before TweenTo below, which would otherwise return without starting the
    // way back.
    m_scaling = false;
    // A button that cannot be held goes back up at once, once: a tween that
    // has just brought it up ends there.
    if (m_holdsWhilePressed || m_scaleTarget == m_restScale)
        co_return;
    // The scale time is tested again because it may have been changed while the tween ran.
    if (m_scaleTime <= 0.0f)
        get_transform()->set_localScale(m_restScale);
    else
        TweenTo(m_restScale);
}

namespace
{
constexpr uint32_t kPublic = zembla::kFieldAttrPublic;
constexpr uint32_t kRuntime = zembla::kFieldAttrPublic | zembla::kFieldAttrNotSerialized;
constexpr uint32_t kMethod = zembla::kMethodAttrPublic;
constexpr uint32_t kMessage = zembla::kMethodAttrPublic | zembla::kMethodAttrVirtual;
} // namespace

void ZemblaDescribe(zembla::ClassBuilder<zorpUIProgressBar>& c)
{
    using K = zorpUIProgressBar;
    c.Name("", "zorpUIProgressBar").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
    ZEMBLA_FIELD(c, K, m_scaledFill, kPublic);
    ZEMBLA_FIELD(c, K, m_clippedFill, kPublic);
    ZEMBLA_FIELD(c, K, m_slicedFill, kPublic);
    ZEMBLA_FIELD(c, K, m_sliceSizesTaken, kPublic);
    ZEMBLA_FIELD(c, K, m_emptySliceSize, kPublic);
    ZEMBLA_FIELD(c, K, m_fullSliceSize, kPublic);
    ZEMBLA_FIELD(c, K, m_currentSliceSize, kPublic);
    ZEMBLA_FIELD(c, K, m_fraction, kPublic);
    ZEMBLA_FIELD(c, K, m_completed, kPublic);
    ZEMBLA_FIELD(c, K, m_ownMessageTarget, kPublic);
    ZEMBLA_FIELD(c, K, m_completedMessage, kPublic);
    // Handlers are run-time state and are not saved, while the latch and the slice sizes above
    // are.
    ZEMBLA_FIELD(c, K, completed, kRuntime);
    c.Method<&K::Start>("Start", kMessage);
}

void ZemblaDescribe(zembla::ClassBuilder<zorpUITweenItem>& c)
{
    using K = zorpUITweenItem;
    c.Name("", "zorpUITweenItem").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
    ZEMBLA_FIELD(c, K, m_restScale, kPublic);
    ZEMBLA_FIELD(c, K, m_pressedScale, kPublic);
    ZEMBLA_FIELD(c, K, m_scaleTime, kPublic);
    ZEMBLA_FIELD(c, K, m_holdsWhilePressed, kPublic);
    ZEMBLA_FIELD(c, K, m_liftOnRelease, kPublic);
    ZEMBLA_FIELD(c, K, m_scaling, kPublic);
    ZEMBLA_FIELD(c, K, m_scaleTarget, kPublic);
    ZEMBLA_FIELD(c, K, m_scaleStart, kPublic);
    ZEMBLA_FIELD(c, K, m_scaleElapsed, kPublic);
    // Subscribe looks these two up by the same strings, so a rename has to change both places.
    c.Method<&K::OnItemPressed>("OnItemPressed", kMethod);
    c.Method<&K::OnItemLifted>("OnItemLifted", kMethod);
    c.Method<&K::Awake>("Awake", kMessage);
    c.Method<&K::OnEnable>("OnEnable", kMessage);
    c.Method<&K::OnDisable>("OnDisable", kMessage);
}

ZEMBLA_REGISTER(zorpUIProgressBar);
ZEMBLA_REGISTER(zorpUITweenItem);
} // namespace sprite_ui
