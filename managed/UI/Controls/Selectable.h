#pragma once

// The base of every interactive control of the canvas UI. Pointer and
// selection events feed three flags (pointer inside, pointer down, selected)
// from which one interaction state is derived; the state is shown by a tint
// of the highlight graphic, a sprite swap on its image, or animator
// triggers. Navigation events move the selection to an explicit neighbour or
// to the best-scored enabled selectable in the direction asked. Every
// enabled selectable is in one list, in the order they were enabled, and a
// control follows the interactable flags of the canvas groups above it.
//
// Main thread only.

#include "managed/OrvexEngine/Canvas.h"
#include "managed/OrvexEngine/RectTransform.h"
#include "managed/UI/Controls/Navigation.h"
#include "managed/UI/Controls/TransitionRecords.h"
#include "managed/UI/Events/EventData.h"
#include "managed/UI/Events/EventHandlers.h"
#include "managed/UI/UIBehaviour.h"

namespace OrvexEngine
{
class Animator;
class Graphic;
class Image;

enum InteractionState : int32_t
{
    kInteractionStateNormal = 0,
    kInteractionStateHighlighted = 1,
    kInteractionStatePressed = 2,
    kInteractionStateDisabled = 3,
};
ZEMBLA_ENUM(InteractionState);

enum class TransitionKind : int32_t
{
    None = 0,
    ColorTint = 1,
    SpriteSwap = 2,
    AnimatorTrigger = 3,
};
ZEMBLA_ENUM(TransitionKind);

class Selectable : public UIBehaviour,
                   public IMoveHandler,
                   public IPointerDownHandler,
                   public IPointerUpHandler,
                   public IPointerEnterHandler,
                   public IPointerExitHandler,
                   public ISelectHandler,
                   public IDeselectHandler
{
    ZEMBLA_CLASS(Selectable, UIBehaviour)
public:
    // The record defaults, a trigger-name object of its own, interactable.
    void Ctor();

    // The shared list itself, in enable order.
    static zembla::Ref<zembla::List<zembla::Ref<Selectable>>> get_allSelectables();

    // Each setter stores only a value different from the stored one and
    // then re-applies the state (with a fade).
    Navigation get_navigation() { return m_Navigation; }
    void set_navigation(Navigation value);
    TransitionKind get_transition() { return m_Transition; }
    void set_transition(TransitionKind value);
    ColorBlock get_colors() { return m_Colors; }
    void set_colors(ColorBlock value);
    SpriteState get_spriteState() { return m_SpriteState; }
    void set_spriteState(SpriteState value);
    zembla::Ref<AnimationTriggers> get_animationTriggers() { return m_AnimationTriggers; }
    void set_animationTriggers(zembla::Ref<AnimationTriggers> value);
    zembla::Ref<Graphic> get_highlightGraphic() { return m_HighlightGraphic; }
    void set_highlightGraphic(zembla::Ref<Graphic> value);
    // False keeps the control selected; only its look changes.
    bool get_interactable() { return m_Interactable; }
    void set_interactable(bool value);
    // The highlight graphic when it is an image. The setter stores the
    // graphic without re-applying the state.
    zembla::Ref<Image> get_image();
    // The first Animator on the control's object, looked up on every use.
    zembla::Ref<OrvexEngine::Animator> get_animator();
    void set_image(zembla::Ref<Image> value);
    // Derived from the flags, without the disabled override.
    InteractionState get_currentState() { return m_CurrentState; }

    // In slot order.
    virtual bool IsInteractable() { return m_GroupsAllowInteraction && m_Interactable; }
    virtual void ResetStateInstantly();
    virtual void ApplyState(InteractionState state, bool instant);
    virtual zembla::Ref<Selectable> FindNeighbourLeft();
    virtual zembla::Ref<Selectable> FindNeighbourRight();
    virtual zembla::Ref<Selectable> FindNeighbourUp();
    virtual zembla::Ref<Selectable> FindNeighbourDown();
    void OnMove(zembla::Ref<AxisEventData> eventData) override;
    void OnPointerDown(zembla::Ref<PointerEventData> eventData) override;
    void OnPointerUp(zembla::Ref<PointerEventData> eventData) override;
    void OnPointerEnter(zembla::Ref<PointerEventData> eventData) override;
    void OnPointerExit(zembla::Ref<PointerEventData> eventData) override;
    void OnSelect(zembla::Ref<EventData> eventData) override;
    void OnDeselect(zembla::Ref<EventData> eventData) override;
    // Through the current event system, unless it is selecting already.
    virtual void Select();

    bool IsPressed();
    bool IsPressed(zembla::Ref<EventData>) { return IsPressed(); }
    bool IsHighlighted(zembla::Ref<EventData> eventData);

    // The enabled, interactable selectable whose centre scores best from
    // this control's edge in the direction: cos(angle) / distance; ties go
    // to the one enabled first, and nothing at or behind the edge counts.
    zembla::Ref<Selectable> FindNeighbourInDirection(Vector3 direction);
    // The rect's centre moved out to its edge (a corner for a diagonal).
    static Vector3 EdgePointInDirection(zembla::Ref<RectTransform> rect, Vector2 direction);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDidApplyAnimationProperties() override;
    void OnCanvasGroupChanged() override;

    Navigation m_Navigation;
    TransitionKind m_Transition;
    ColorBlock m_Colors;
    SpriteState m_SpriteState;
    zembla::Ref<AnimationTriggers> m_AnimationTriggers;
    bool m_Interactable;
    zembla::Ref<Graphic> m_HighlightGraphic;
    bool m_GroupsAllowInteraction;
    InteractionState m_CurrentState;
    // The canvas groups of one level (typed as components: the engine fills
    // the list by type).
    zembla::Ref<ManagedList<Component>> m_CanvasGroupScratch;
    bool m_PointerInside;
    bool m_PointerDown;
    bool m_Selected;
    // This control's centre in world space as the neighbour searches of
    // other controls last measured it (all zero at first: nothing).
    KeptWorldCentre m_NavigationCentre;

    static zembla::Ref<zembla::List<zembla::Ref<Selectable>>> s_List;

protected:
    void OnPropertyChanged() { ApplyCurrentState(false); }
    void RecomputeState(zembla::Ref<EventData> eventData);
    void RecomputeStateWhileActive(EventData* eventData);
    bool IsHighlightedWhileActive(EventData* eventData);
    void RecomputeAndApply(zembla::Ref<EventData> eventData);
    void ApplyCurrentState(bool instant);
    void TintTo(Color color, bool instant);
    void SwapSprite(zembla::Ref<Sprite> sprite);
    void FireTrigger(zembla::Ref<zembla::String> name);
    void MoveSelectionTo(zembla::Ref<AxisEventData> eventData, zembla::Ref<Selectable> target);
};
} // namespace OrvexEngine
