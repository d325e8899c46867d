#pragma once

// zorpUIProgressBar shows a value from 0 to 1 with the first bar kind it has:
// a clipped sprite whose clip grows to the right, a transform scaled in x, or
// a nine-sliced sprite whose width grows from its two end caps to its full
// width. Reaching exactly 1 reports completion once, until the value drops
// below 1 again. zorpUITweenItem gives a UI item press feedback: its object
// shrinks to a down scale while pressed and grows back, each change a tween
// on the UI clock. Main thread only.

#include "Platform/Zembla/Iterator.h"
#include "managed/OrvexEngine/Math/Vector.h"
#include "scripts/SpriteKit/ClippedSprite.h"
#include "scripts/SpriteKit/SlicedSprite.h"
#include "scripts/SpriteUI/UIBaseItemControl.h"

namespace sprite_ui
{
class zorpUIProgressBar : public OrvexEngine::MonoBehaviour
{
    ZEMBLA_CLASS(zorpUIProgressBar, OrvexEngine::MonoBehaviour)
public:
    using Vector2 = OrvexEngine::Vector2;

    void Ctor();

    float get_Value() const { return m_fraction; }
    // Clamped to 0..1 and shown (only while playing); exactly 1 reports
    // completion when it was not reported since the value was last below 1.
    void set_Value(float value);
    // The sliced bar's empty and full sizes, taken once.
    void TakeSliceSizes();

    void add_Completed(zembla::Ref<zembla::Action> handler) { AddHandler(completed, handler); }
    void remove_Completed(zembla::Ref<zembla::Action> handler) { RemoveHandler(completed, handler); }

    // ---- engine entry points ----
    // Applies the stored value to the bar.
    void Start();

    // ---- serialized ----
    zembla::Ref<OrvexEngine::Transform> m_scaledFill;
    zembla::Ref<sprite_kit::zorpClippedSprite> m_clippedFill;
    zembla::Ref<sprite_kit::zorpSlicedSprite> m_slicedFill;
    bool m_sliceSizesTaken;
    Vector2 m_emptySliceSize;
    Vector2 m_fullSliceSize;
    Vector2 m_currentSliceSize;
    float m_fraction;
    bool m_completed;
    zembla::Ref<OrvexEngine::GameObject> m_ownMessageTarget;
    zembla::Ref<zembla::String> m_completedMessage;

    zembla::Ref<zembla::Action> completed;
};

class zorpUITweenItem : public zorpUIBaseItemControl
{
    ZEMBLA_CLASS(zorpUITweenItem, zorpUIBaseItemControl)
public:
    using Vector3 = OrvexEngine::Vector3;

    void Ctor();

    bool get_LiftOnRelease() const { return m_liftOnRelease; }
    // Takes effect at the next enable.
    void set_LiftOnRelease(bool value) { m_liftOnRelease = value; }

    void OnItemPressed();
    void OnItemLifted();
    // Moves the local scale from the start to the target over the scale time
    // (the first step at once, one step a frame); a press or lift while it
    // runs only re-aims it.
    zembla::Ref<zembla::IEnumerator> ScaleOverTime();

    // ---- engine entry points ----
    void Awake();
    void OnEnable();
    void OnDisable();

    // ---- serialized ----
    Vector3 m_restScale;
    Vector3 m_pressedScale;
    float m_scaleTime;
    bool m_holdsWhilePressed;
    bool m_liftOnRelease;
    bool m_scaling;
    Vector3 m_scaleTarget;
    Vector3 m_scaleStart;
    float m_scaleElapsed;

private:
    void Subscribe(bool add);
    // Aims the tween at the target from the current scale, starting it when
    // none runs.
    void TweenTo(Vector3 target);
};
} // namespace sprite_ui
