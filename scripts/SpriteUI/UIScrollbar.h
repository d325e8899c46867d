#pragma once

// zorpUIScrollbar: a bar with a track, a draggable thumb and optional step
// buttons at either end, holding a value from 0 to 1. A press on the track
// puts the thumb's origin at the pressed point, the thumb follows a drag, the
// step buttons step once at the press and repeat while held, and the wheel
// steps while the pointer hovers the track. Every setting of the value is
// reported through Scrolled and an optional named message; an optional
// progress bar mirrors the value. Main thread only.

#include "managed/OrvexEngine/Math/Vector.h"
#include "scripts/SpriteUI/UIBaseItemControl.h"
#include "scripts/SpriteUI/UILayout.h"
#include "scripts/SpriteUI/UIProgress.h"

namespace sprite_ui
{
enum class zorpUIScrollAxis : int32_t
{
    Horizontal = 0,
    Vertical = 1,
};
ZEMBLA_ENUM(zorpUIScrollAxis);

// The world point under the item's current touch, at the item's depth, seen
// through the UI camera that tests the object's layer; the item's own world
// position when no camera sees it (the manager logs that).
OrvexEngine::Vector3 TouchWorldPoint(OrvexEngine::GameObject* seenObject, zorpUIItem* item);

class zorpUIScrollbar;

// Takes the scrollbar whose value was set.
class zorpUIScrollbarHandler final : public zembla::MulticastDelegate
{
    ZEMBLA_CLASS(zorpUIScrollbarHandler, zembla::MulticastDelegate)
public:
    void Invoke(zembla::Ref<zorpUIScrollbar> scrollbar);
};

class zorpUIScrollbar : public OrvexEngine::MonoBehaviour
{
    ZEMBLA_CLASS(zorpUIScrollbar, OrvexEngine::MonoBehaviour)
public:
    using Vector3 = OrvexEngine::Vector3;

    // The first repeat of a held step button, and the later ones.
    static constexpr float kFirstRepeatDelay = 0.55f;
    static constexpr float kLaterRepeatDelay = 0.45f;

    void Ctor();

    float get_Value() const { return m_fraction; }
    // Clamped to 0..1; raises Scrolled and sends the message even when the
    // value stays the same.
    void set_Value(float value);
    zembla::Ref<zorpUILayout> get_TrackLayout() const { return m_trackLayout; }
    void set_TrackLayout(zembla::Ref<zorpUILayout> value);
    zembla::Ref<OrvexEngine::GameObject> get_MessageTarget();
    void set_MessageTarget(zembla::Ref<OrvexEngine::GameObject> value);

    // Clamped to 0..1 and shown; no event, no message.
    void SetFractionSilently(float value);
    // One step of 0.1 x m_stepDistance; direction -1 is toward the start.
    void StepBy(int32_t direction);
    void StepBack() { StepBy(-1); }
    void StepForward() { StepBy(1); }
    void PlaceThumb();
    // The value whose thumb origin sits at the world point. A track no longer
    // than the thumb has no travel: the value becomes 0.
    void JumpToWorldPoint(Vector3 worldPoint);

    // ---- handlers ----
    void OnTrackPressed();
    void OnTrackHoverEnter();
    void OnTrackHoverExit();
    void OnTrackWheel(float delta);
    void OnThumbPressed();
    void OnThumbReleased();
    void DragThumb();
    void OnStepBackPressed() { BeginHeldStep(-1); }
    void OnStepForwardPressed() { BeginHeldStep(1); }
    void OnStepBackLifted() { EndHeldStep(); }
    void OnStepForwardLifted() { EndHeldStep(); }
    void RepeatHeldStep();
    void OnLayoutReshaped(Vector3 dMin, Vector3 dMax);

    void add_Scrolled(zembla::Ref<zorpUIScrollbarHandler> handler) { AddHandler(scrolled, handler); }
    void remove_Scrolled(zembla::Ref<zorpUIScrollbarHandler> handler) { RemoveHandler(scrolled, handler); }

    // ---- engine entry points ----
    // Looks up the step buttons' hover items.
    void Awake();
    // Places the thumb.
    void Start() { PlaceThumb(); }
    void OnEnable();
    void OnDisable();

    // ---- serialized ----
    zembla::Ref<zorpUIItem> m_trackItem;
    float m_trackSpan;
    zembla::Ref<zorpUIItem> m_thumbItem;
    zembla::Ref<OrvexEngine::Transform> m_thumbNode;
    float m_thumbSpan;
    zembla::Ref<zorpUIItem> m_stepBackButton;
    zembla::Ref<zorpUIHoverItem> m_stepBackHover;
    zembla::Ref<zorpUIItem> m_stepForwardButton;
    zembla::Ref<zorpUIHoverItem> m_stepForwardHover;
    float m_stepDistance;
    bool m_wheelScrollEnabled;
    zorpUIScrollAxis m_scrollAxis;
    zembla::Ref<zorpUIProgressBar> m_fillBar;
    zembla::Ref<zorpUILayout> m_trackLayout;
    bool m_isThumbHeld;
    bool m_isTrackHovered;
    float m_fraction;
    Vector3 m_thumbGrabOffset;
    int32_t m_stepDirection;
    float m_stepPressTime;
    float m_stepRepeatTimer;
    zembla::Ref<zembla::String> m_scrollMessage;

    zembla::Ref<zorpUIScrollbarHandler> scrolled;

private:
    void BeginHeldStep(int32_t direction);
    void EndHeldStep();
    void SetStepHoversOver(bool over);
    void Subscribe(bool add);
};
} // namespace sprite_ui
