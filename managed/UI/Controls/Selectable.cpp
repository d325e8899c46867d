/*
 * Turns pointer, selection and move events into one interaction state per control, shows that
 * state, and finds the control that a move should select. Event handlers set a flag and call
 * RecomputeAndApply, which derives the state and passes it to ApplyState; property setters and
 * canvas group changes skip the derivation and show the stored state again. ApplyState gathers the
 * tint, sprite and trigger of the state, and the transition kind decides which of them is used.
 * Controls share s_List, which OnEnable and OnDisable maintain and FindNeighbourInDirection scans.
 * The ZemblaDescribe functions at the end describe the types, fields and methods to the runtime.
 */
#include "managed/UI/Controls/Selectable.h"

#include "managed/OrvexEngine/Animator.h"
#include "managed/OrvexEngine/Attributes.h"
#include "managed/OrvexEngine/ComponentAttributes.h"
#include "managed/OrvexEngine/GameObjectActivity.h"
#include "managed/OrvexEngine/RectTransform.h"
#include "managed/OrvexEngine/Serialization.h"
#include "managed/UI/Events/EventSystemTypes.h"
#include "managed/UI/Graphics/Graphic.h"
#include "managed/UI/Graphics/Image.h"
#include "managed/UI/PropertyChangeHelpers.h"

#include <limits>
#include <typeinfo>

namespace OrvexEngine
{
using zembla::Ref;
using SelectableList = zembla::List<Ref<Selectable>>;

// Null until get_allSelectables first creates it, so the code here reaches the list through that
// method.
Ref<SelectableList> Selectable::s_List;

namespace
{
bool SameObject(OrvexEngine::Object* a, OrvexEngine::Object* b)
{
    return OrvexEngine::Object::op_Equality(a, b);
}

// Compares raw pointers, unlike SameObject, which asks the engine's equality. The result is -1
// when the control is not listed, which OnEnable and OnDisable both test for.
int32_t IndexOfSelectable(SelectableList* list, Selectable* selectable)
{
    const int32_t count = list->get_Count();
    for (int32_t i = 0; i < count; ++i)
        if (list->get_Item(i).Get() == selectable)
            return i;
    return -1;
}

// The candidate's rect centre through its transform, binding by binding.
Vector3 WorldCentreTheLongWay(Selectable* candidate)
{
    Transform* there = candidate->get_transform();
    Vector3 centre(0.0f, 0.0f, 0.0f);
    if (there == nullptr)
        return centre; // a live candidate always has one
    // A plain Transform has no rect, so its local origin stands in for the centre.
    if (auto* rect = dynamic_cast<RectTransform*>(there))
    {
        // The rect is in local space and its centre need not be the origin: one running from x = 0
        // to x = 100 has its centre at 50. TransformPoint then takes that point to world space.
        const Vector2 c = rect->get_rect().get_center();
        centre = Vector3(c.x, c.y, 0.0f);
    }
    return there->TransformPoint(centre);
}
} // namespace

// ---- navigation record ----

Navigation Navigation::Defaults()
{
    // The empty braces leave the four neighbour links unset; they are read only in explicit mode.
    Navigation navigation{};
    navigation.m_Mode = kNavigationModeAutomatic;
    return navigation;
}

// All four links count in every mode, so two automatic records with different links are unequal
// although the search ignores the links.
bool Navigation::Equals(const Navigation& other) const
{
    return m_Mode == other.m_Mode && SameObject(m_SelectOnUp.Get(), other.m_SelectOnUp.Get()) &&
           SameObject(m_SelectOnDown.Get(), other.m_SelectOnDown.Get()) &&
           SameObject(m_SelectOnLeft.Get(), other.m_SelectOnLeft.Get()) &&
           SameObject(m_SelectOnRight.Get(), other.m_SelectOnRight.Get());
}

// ---- construction and properties ----

void Selectable::Ctor()
{
    // The highlight graphic is not set here; Awake looks for one if none has been assigned by
    // then.
    m_Navigation = Navigation::Defaults();
    m_Transition = TransitionKind::ColorTint;
    m_Colors = ColorBlock::Defaults();
    m_SpriteState = SpriteState{};
    m_AnimationTriggers = zembla::New<AnimationTriggers>();
    m_Interactable = true;
    // Allowed until OnCanvasGroupChanged finds a group that forbids it.
    m_GroupsAllowInteraction = true;
    m_CurrentState = kInteractionStateNormal;
    // Made once and refilled on each walk up the canvas groups. OnCanvasGroupChanged uses it
    // without a null check, so it has to exist before that runs.
    m_CanvasGroupScratch = zembla::New<ManagedList<Component>>();
    m_PointerInside = false;
    m_PointerDown = false;
    m_Selected = false;
}

Ref<SelectableList> Selectable::get_allSelectables()
{
    if (s_List.IsNull())
        s_List = zembla::New<SelectableList>();
    return s_List;
}

void Selectable::set_navigation(Navigation value)
{
    // Nothing is re-applied for an equal value, so assigning the same record again does not
    // restart a fade.
    if (SetValueIfChanged(m_Navigation, value))
        OnPropertyChanged();
}

void Selectable::set_transition(TransitionKind value)
{
    if (SetValueIfChanged(m_Transition, value))
        OnPropertyChanged();
}

void Selectable::set_colors(ColorBlock value)
{
    if (SetValueIfChanged(m_Colors, value))
        OnPropertyChanged();
}

void Selectable::set_spriteState(SpriteState value)
{
    if (SetValueIfChanged(m_SpriteState, value))
        OnPropertyChanged();
}

void Selectable::set_animationTriggers(Ref<AnimationTriggers> value)
{
    // Null is acceptable: ApplyState, ResetStateInstantly and FireTrigger each check for a missing
    // trigger set.
    if (SetReferenceIfChanged(m_AnimationTriggers, value))
        OnPropertyChanged();
}

void Selectable::set_highlightGraphic(Ref<Graphic> value)
{
    // The state is applied after the store, so it is the new graphic that takes on the look.
    if (SetReferenceIfChanged(m_HighlightGraphic, value))
        OnPropertyChanged();
}

void Selectable::set_interactable(bool value)
{
    // m_CurrentState is not touched. Switching this off shows the disabled look, and switching it
    // on again returns to the stored state, for example highlighted.
    if (SetValueIfChanged(m_Interactable, value))
        OnPropertyChanged();
}

Ref<Image> Selectable::get_image()
{
    // The cast gives null for a graphic of another kind as well as for no graphic; SwapSprite
    // relies on that to do nothing.
    return Ref<Image>(dynamic_cast<Image*>(m_HighlightGraphic.Get()));
}

void Selectable::set_image(Ref<Image> value)
{
    m_HighlightGraphic = Ref<Graphic>(value.Get());
}

// ---- state ----

bool Selectable::IsPressed()
{
    // Both flags are needed. Dragging off the control ends the pressed state while m_PointerDown
    // stays set, so dragging back on restores it without a new press.
    return IsActive() && m_PointerInside && m_PointerDown;
}

bool Selectable::IsHighlighted(Ref<EventData> eventData)
{
    if (!IsActive() || IsPressed())
        return false;
    return IsHighlightedWhileActive(eventData.Get());
}

// IsHighlighted of an active control that is not pressed.
bool Selectable::IsHighlightedWhileActive(EventData* eventData)
{
    // Selection alone is enough to highlight; the pointer can only add to it.
    bool highlighted = m_Selected;
    // Pointer events are nearly always of the class itself, which needs no
    // walk of the derivation.
    auto* pointer = eventData != nullptr && typeid(*eventData) == typeid(PointerEventData)
                        ? static_cast<PointerEventData*>(eventData)
                        : dynamic_cast<PointerEventData*>(eventData);
    // Selection events, and a null event, carry no press object, so for them being inside is
    // enough.
    if (pointer != nullptr)
    {
        GameObject* press = pointer->get_pointerPress().Get();
        // No press object is never this control's own (the control is alive).
        const bool pressIsSelf = press != nullptr && SameObject(press, get_gameObject());
        // The three cases are: pressed here and dragged off, hovering while the press object is
        // still this control, and hovering with no press object. A press that began on control A
        // and is dragged over B matches none of them for B, so B is not highlighted by it.
        highlighted |= (m_PointerDown && !m_PointerInside && pressIsSelf) ||
                       (!m_PointerDown && m_PointerInside && pressIsSelf) ||
                       (!m_PointerDown && m_PointerInside && !OrvexEngine::Object::op_Implicit(press));
    }
    else
        highlighted |= m_PointerInside;
    return highlighted;
}

void Selectable::RecomputeState(Ref<EventData> eventData)
{
    // Resets the stored state of an inactive control, where RecomputeAndApply leaves it as it was.
    if (!IsActive())
    {
        m_CurrentState = kInteractionStateNormal;
        return;
    }
    RecomputeStateWhileActive(eventData.Get());
}

// The caller has already checked that the control is active.
void Selectable::RecomputeStateWhileActive(EventData* eventData)
{
    // Pressed is tested first because a pressed control is often selected too, and the highlight
    // test would then also succeed.
    if (m_PointerInside && m_PointerDown)
        m_CurrentState = kInteractionStatePressed;
    else if (IsHighlightedWhileActive(eventData))
        m_CurrentState = kInteractionStateHighlighted;
    else
        m_CurrentState = kInteractionStateNormal;
}

void Selectable::RecomputeAndApply(Ref<EventData> eventData)
{
    // Asked once: nothing between here and the state's look changes it.
    if (!IsActive())
        return;
    // The stored state never becomes disabled here; that override is only passed on to ApplyState.
    // A press on a control that is not interactable is therefore still recorded, and shows as
    // pressed if the control becomes interactable while it is held.
    RecomputeStateWhileActive(eventData.Get());
    ApplyState(IsInteractable() ? m_CurrentState : kInteractionStateDisabled, false);
}

// Shows the stored state without deriving it again, for changes that leave the pointer and
// selection flags alone. The disabled override applies only while the control is active.
void Selectable::ApplyCurrentState(bool instant)
{
    InteractionState state = m_CurrentState;
    if (IsActive() && !IsInteractable())
        state = kInteractionStateDisabled;
    ApplyState(state, instant);
}

void Selectable::ApplyState(InteractionState state, bool instant)
{
    // Opaque black, no sprite and no trigger remain in place for a state outside the four below.
    Color tint(0.0f, 0.0f, 0.0f, 1.0f);
    Ref<Sprite> sprite;
    Ref<zembla::String> trigger; // none without a trigger set: FireTrigger then does nothing
    AnimationTriggers* triggers = m_AnimationTriggers.Get();
    // Collects the values for all transition kinds; the second switch uses just the one that
    // applies.
    switch (state)
    {
    case kInteractionStateNormal:
        // The sprite stays null here because the normal state has none of its own, so SwapSprite
        // passes null to the image.
        tint = m_Colors.m_NormalColor;
        if (triggers != nullptr)
            trigger = triggers->m_NormalTrigger;
        break;
    case kInteractionStateHighlighted:
        tint = m_Colors.m_HighlightedColor;
        sprite = m_SpriteState.m_HighlightedSprite;
        if (triggers != nullptr)
            trigger = triggers->m_HighlightedTrigger;
        break;
    case kInteractionStatePressed:
        tint = m_Colors.m_PressedColor;
        sprite = m_SpriteState.m_PressedSprite;
        if (triggers != nullptr)
            trigger = triggers->m_PressedTrigger;
        break;
    case kInteractionStateDisabled:
        tint = m_Colors.m_DisabledColor;
        sprite = m_SpriteState.m_DisabledSprite;
        if (triggers != nullptr)
            trigger = triggers->m_DisabledTrigger;
        break;
    }
    // An object inactive in the hierarchy shows no change. OnEnable applies a look again when the
    // control is next enabled.
    if (!IsGameObjectActiveInHierarchy(this))
        return;
    switch (m_Transition)
    {
    case TransitionKind::ColorTint:
        // The multiplier scales the state's colour: a channel of 0.4 with a multiplier of 2 gives
        // 0.8.
        TintTo(tint * m_Colors.m_TintMultiplier, instant);
        break;
    case TransitionKind::SpriteSwap:
        SwapSprite(sprite);
        break;
    case TransitionKind::AnimatorTrigger:
        FireTrigger(trigger);
        break;
    case TransitionKind::None:
        break;
    }
}

// Clears the input flags and shows a neutral look at once, without going through ApplyState.
// m_CurrentState keeps its value until OnEnable or a later event sets it.
void Selectable::ResetStateInstantly()
{
    Ref<zembla::String> normalTrigger;
    if (!m_AnimationTriggers.IsNull())
        normalTrigger = m_AnimationTriggers->m_NormalTrigger;
    m_PointerInside = false;
    m_PointerDown = false;
    m_Selected = false;
    switch (m_Transition)
    {
    case TransitionKind::ColorTint:
        // Plain white rather than the normal colour of the colour block, and without the
        // multiplier.
        TintTo(Color(1.0f, 1.0f, 1.0f, 1.0f), true);
        break;
    case TransitionKind::SpriteSwap:
        SwapSprite(Ref<Sprite>());
        break;
    case TransitionKind::AnimatorTrigger:
        FireTrigger(normalTrigger);
        break;
    case TransitionKind::None:
        break;
    }
}

void Selectable::TintTo(Color color, bool instant)
{
    if (!OrvexEngine::Object::op_Implicit(m_HighlightGraphic.Get()))
        return;
    // An instant change is a fade of zero length, so both cases take the same path.
    m_HighlightGraphic->FadeColorTo(color, instant ? 0.0f : m_Colors.m_FadeDuration, true, true, true);
}

// Has an effect only when the highlight graphic is an image; with another kind of graphic the
// sprite transition shows nothing.
void Selectable::SwapSprite(Ref<Sprite> sprite)
{
    Ref<Image> image = get_image();
    if (!OrvexEngine::Object::op_Implicit(image.Get()))
        return;
    image->set_swapSprite(sprite);
}

Ref<OrvexEngine::Animator> Selectable::get_animator()
{
    return Ref<OrvexEngine::Animator>(get_gameObject()->GetComponent<OrvexEngine::Animator>());
}

// Resets the four state triggers (normal, pressed, highlighted, disabled),
// then sets the one of the state shown; nothing without an active and enabled
// animator with a controller, or without a name.
void Selectable::FireTrigger(Ref<zembla::String> name)
{
    Ref<OrvexEngine::Animator> animator = get_animator();
    if (!OrvexEngine::Object::op_Implicit(animator.Get()) || !animator->get_isActiveAndEnabled() ||
        !OrvexEngine::Object::op_Implicit(animator->get_runtimeAnimatorController().Get()) ||
        zembla::String::IsNullOrEmpty(name))
        return;
    AnimationTriggers* triggers = m_AnimationTriggers.Get();
    if (triggers != nullptr)
    {
        // A trigger stays set until the animator consumes it. Going quickly from highlighted to
        // pressed could otherwise leave both set, and the older one could fire later. The resets
        // must come before the set below, since the name is normally one of these four.
        animator->ResetTriggerString(triggers->m_NormalTrigger);
        animator->ResetTriggerString(triggers->m_PressedTrigger);
        animator->ResetTriggerString(triggers->m_HighlightedTrigger);
        animator->ResetTriggerString(triggers->m_DisabledTrigger);
    }
    animator->SetTriggerString(name);
}

// ---- canvas groups ----

void Selectable::OnCanvasGroupChanged()
{
    // Walks from the control's own transform towards the root. Permission holds unless a group
    // that counts forbids it.
    bool allow = true;
    for (Transform* t = get_transform(); t != nullptr; t = t->get_parent())
    {
        t->GetComponents(TypeOf<CanvasGroup>(), m_CanvasGroupScratch.Get());
        // Stops the climb after this level, not the loop over it, so every group on the same
        // object is still heard.
        bool stop = false;
        const int32_t count = m_CanvasGroupScratch->get_Count();
        for (int32_t i = 0; i < count; ++i)
        {
            // The cast needs no check because the list was filled by asking for CanvasGroup.
            auto* group = static_cast<CanvasGroup*>(m_CanvasGroupScratch->get_Item(i).Get());
            // One forbidding group settles the matter, as nothing higher up can give permission
            // back.
            if (!group->get_interactable())
            {
                allow = false;
                stop = true;
            }
            // The group's own flag has already counted; only those above it are skipped. With an
            // interactable group that ignores its parents below a group that is not interactable,
            // the walk ends at the lower one and the control stays allowed.
            if (group->get_ignoreParentGroups())
                stop = true;
        }
        if (stop)
            break;
    }
    // Keeps the scratch list from holding on to the groups between calls.
    m_CanvasGroupScratch->Clear();
    // The look is re-applied only when the answer changes, so unrelated group changes do not start
    // a fade.
    if (allow != m_GroupsAllowInteraction)
    {
        m_GroupsAllowInteraction = allow;
        OnPropertyChanged();
    }
}

// ---- navigation ----

Vector3 Selectable::EdgePointInDirection(Ref<RectTransform> rect, Vector2 direction)
{
    // Without a rect the local origin is used, so the search starts from the transform's position.
    if (!OrvexEngine::Object::op_Implicit(rect.Get()))
        return Vector3(0.0f, 0.0f, 0.0f);
    // A zero direction skips the division and gives the centre itself.
    if (Vector2::op_Inequality(direction, Vector2(0.0f, 0.0f)))
    {
        // Dividing by the larger component stretches the direction until it meets the side of a
        // square: (0.6, 0.8) becomes (0.75, 1).
        const float largest = std::max(std::abs(direction.x), std::abs(direction.y));
        direction = Vector2(direction.x / largest, direction.y / largest);
    }
    const Rect r = rect->get_rect();
    const Vector2 centre = r.get_center();
    // Half the size is applied per axis. For a 100 by 40 rect centred on the origin, (0.75, 1)
    // gives (37.5, 20), a point on the top edge.
    return Vector3(centre.x + r.width * direction.x * 0.5f, centre.y + r.height * direction.y * 0.5f, 0.0f);
}

Ref<Selectable> Selectable::FindNeighbourInDirection(Vector3 direction)
{
    // Unit length makes the dot product below the distance along the direction.
    const Vector3 d = Vector3::Normalize(direction);
    Transform* self = get_transform();
    // The rect is in the control's own axes, so the world direction is rotated back before the
    // edge point is chosen.
    const Vector3 local = Quaternion::Inverse(self->get_rotation()) * d;
    const Vector3 p = self->TransformPoint(EdgePointInDirection(
        Ref<RectTransform>(dynamic_cast<RectTransform*>(self)), Vector2(local.x, local.y)));
    Selectable* best = nullptr;
    float bestScore = -std::numeric_limits<float>::infinity();
    SelectableList* list = get_allSelectables().Get();
    // The count is read once, so an IsInteractable override must not enable or disable selectables
    // during the scan.
    const int32_t count = list->get_Count();
    for (int32_t i = 0; i < count; ++i)
    {
        Selectable* candidate = list->get_Item(i).Get();
        if (candidate == this || !OrvexEngine::Object::op_Implicit(candidate))
            continue;
        // Mode none also keeps a control from being found by others. Explicit mode does not: such
        // a control can still be a result here.
        if (!candidate->IsInteractable() || candidate->m_Navigation.m_Mode == kNavigationModeNone)
            continue;
        Vector3 world;
        // Uses the centre kept on the candidate when it can be had, and measures through the
        // transform otherwise.
        if (RectTransform::GetKeptWorldCentre(candidate, candidate->m_NavigationCentre))
            world = candidate->m_NavigationCentre.centre;
        else
            world = WorldCentreTheLongWay(candidate);
        const Vector3 v = world - p;
        const float dot = Vector3::Dot(d, v);
        // Drops candidates beside or behind the edge point. It also covers one exactly on the
        // point, whose zero length would otherwise divide by zero.
        if (dot <= 0.0f)
            continue;
        // The dot product is distance times cosine, so dividing by the squared distance leaves
        // cosine over distance. A candidate 100 straight ahead scores 0.01, while one 40 ahead and
        // 40 aside scores 40 / 3200 = 0.0125 and wins.
        const float score = dot / v.get_sqrMagnitude();
        if (score > bestScore)
        {
            best = candidate;
            bestScore = score;
        }
    }
    return Ref<Selectable>(best);
}

Ref<Selectable> Selectable::FindNeighbourLeft()
{
    // An explicit link is returned as it is, even when empty; there is no fallback to the search.
    if (m_Navigation.m_Mode == kNavigationModeExplicit)
        return m_Navigation.m_SelectOnLeft;
    // The mode is tested as bits, so any mode that includes the horizontal bit searches. Left is
    // the control's own left: turned by 90 degrees about z, it searches along world down.
    if ((m_Navigation.m_Mode & kNavigationModeHorizontal) != 0)
        return FindNeighbourInDirection(get_transform()->get_rotation() * Vector3(-1.0f, 0.0f, 0.0f));
    return Ref<Selectable>();
}

Ref<Selectable> Selectable::FindNeighbourRight()
{
    if (m_Navigation.m_Mode == kNavigationModeExplicit)
        return m_Navigation.m_SelectOnRight;
    // Same bit as for left, so the two sideways directions are searched or refused together.
    if ((m_Navigation.m_Mode & kNavigationModeHorizontal) != 0)
        return FindNeighbourInDirection(get_transform()->get_rotation() * Vector3(1.0f, 0.0f, 0.0f));
    return Ref<Selectable>();
}

Ref<Selectable> Selectable::FindNeighbourUp()
{
    if (m_Navigation.m_Mode == kNavigationModeExplicit)
        return m_Navigation.m_SelectOnUp;
    // A mode with only the horizontal bit gets no target here, and OnMove then leaves the
    // selection where it is.
    if ((m_Navigation.m_Mode & kNavigationModeVertical) != 0)
        return FindNeighbourInDirection(get_transform()->get_rotation() * Vector3(0.0f, 1.0f, 0.0f));
    return Ref<Selectable>();
}

Ref<Selectable> Selectable::FindNeighbourDown()
{
    if (m_Navigation.m_Mode == kNavigationModeExplicit)
        return m_Navigation.m_SelectOnDown;
    // Shares the vertical bit with up and searches along the control's own downward axis.
    if ((m_Navigation.m_Mode & kNavigationModeVertical) != 0)
        return FindNeighbourInDirection(get_transform()->get_rotation() * Vector3(0.0f, -1.0f, 0.0f));
    return Ref<Selectable>();
}

void Selectable::OnMove(Ref<AxisEventData> eventData)
{
    Ref<Selectable> target;
    // The finders are virtual, so a derived control can redirect a single direction without
    // replacing this method.
    switch (eventData->moveDir)
    {
    case kMoveDirectionLeft:
        target = FindNeighbourLeft();
        break;
    case kMoveDirectionUp:
        target = FindNeighbourUp();
        break;
    case kMoveDirectionRight:
        target = FindNeighbourRight();
        break;
    case kMoveDirectionDown:
        target = FindNeighbourDown();
        break;
    default:
        return;
    }
    MoveSelectionTo(eventData, target);
}

void Selectable::MoveSelectionTo(Ref<AxisEventData> eventData, Ref<Selectable> target)
{
    // An explicit link can point to a control that is not active, which the search would not have
    // returned, so the target is checked here for both.
    if (!OrvexEngine::Object::op_Implicit(target.Get()) || !target->IsActive())
        return;
    eventData->set_selectedObject(target->get_gameObject());
}

// ---- handlers ----

void Selectable::OnPointerDown(Ref<PointerEventData> eventData)
{
    // Other buttons return before any flag changes. OnPointerUp has the same test, which keeps
    // press and release paired.
    if (eventData->button != kPointerButtonLeft)
        return;
    Ref<EventSystem> system = EventSystem::get_current();
    // Selection comes before the press flag, so an OnSelect raised by this call does not yet see
    // the control as pressed. Mode none keeps a click from selecting the control, but the press
    // below is still recorded.
    if (IsInteractable() && m_Navigation.m_Mode != kNavigationModeNone &&
        OrvexEngine::Object::op_Implicit(system.Get()))
        system->SetSelected(get_gameObject(), eventData);
    m_PointerDown = true;
    RecomputeAndApply(eventData);
}

void Selectable::OnPointerUp(Ref<PointerEventData> eventData)
{
    if (eventData->button != kPointerButtonLeft)
        return;
    // m_Selected is untouched, so a control selected by the press stays highlighted after the
    // release.
    m_PointerDown = false;
    RecomputeAndApply(eventData);
}

void Selectable::OnPointerEnter(Ref<PointerEventData> eventData)
{
    // If the button is still held from a press on this control, coming back in makes it pressed
    // again.
    m_PointerInside = true;
    RecomputeAndApply(eventData);
}

void Selectable::OnPointerExit(Ref<PointerEventData> eventData)
{
    // The press flag is kept, since the button may still be down; only OnPointerUp or a reset
    // clears it.
    m_PointerInside = false;
    RecomputeAndApply(eventData);
}

void Selectable::OnSelect(Ref<EventData> eventData)
{
    m_Selected = true;
    RecomputeAndApply(eventData);
}

void Selectable::OnDeselect(Ref<EventData> eventData)
{
    // A pointer still inside can keep the control highlighted after it loses the selection.
    m_Selected = false;
    RecomputeAndApply(eventData);
}

void Selectable::Select()
{
    Ref<EventSystem> system = EventSystem::get_current();
    if (!OrvexEngine::Object::op_Implicit(system.Get()) || system->get_isSelecting())
        return;
    // There is no triggering event to pass on, so the system's shared event data is used.
    system->SetSelected(get_gameObject(), system->get_sharedEventData());
}

// ---- life cycle ----

void Selectable::Awake()
{
    // An assigned graphic wins; the lookup on the same object only fills a gap.
    if (!OrvexEngine::Object::op_Implicit(m_HighlightGraphic.Get()))
        m_HighlightGraphic = Ref<Graphic>(get_gameObject()->GetComponent<Graphic>());
}

void Selectable::OnEnable()
{
    UIBehaviour::OnEnable();
    Ref<SelectableList> list = get_allSelectables();
    // Guards against a second entry, which would survive OnDisable because that removes just one.
    if (IndexOfSelectable(list.Get(), this) < 0)
        list->Add(Ref<Selectable>(this));
    // Disabling cleared the selected flag, so a control that is enabled again starts out normal
    // unless it was selected in the meantime.
    m_CurrentState = m_Selected ? kInteractionStateHighlighted : kInteractionStateNormal;
    // Instant, so the control appears in its look instead of fading into it.
    ApplyCurrentState(true);
}

void Selectable::OnDisable()
{
    Ref<SelectableList> list = get_allSelectables();
    const int32_t index = IndexOfSelectable(list.Get(), this);
    // Removing by index keeps the order of the others, on which ties between equal scores depend.
    if (index >= 0)
        list->RemoveAt(index);
    // Comes after leaving the list and before the base class, the reverse of the order in
    // OnEnable.
    ResetStateInstantly();
    UIBehaviour::OnDisable();
}

void Selectable::OnDidApplyAnimationProperties()
{
    // An animation writes the fields without going through the setters, so the state is applied
    // again whatever changed.
    OnPropertyChanged();
}

// ---- descriptions ----

void ZemblaDescribe(zembla::ClassBuilder<NavigationMode>& c)
{
    c.Name("OrvexEngine.UI", "NavigationMode").Image("OrvexEngine.UI").Flags(zembla::kTypeAttrPublic);
}
ZEMBLA_REGISTER(NavigationMode);

void ZemblaDescribe(zembla::ClassBuilder<InteractionState>& c)
{
    c.Name("OrvexEngine.UI", "InteractionState").Image("OrvexEngine.UI").Flags(zembla::kTypeAttrPublic);
}
ZEMBLA_REGISTER(InteractionState);

void ZemblaDescribe(zembla::ClassBuilder<TransitionKind>& c)
{
    c.Name("OrvexEngine.UI", "TransitionKind").Image("OrvexEngine.UI").Flags(zembla::kTypeAttrPublic);
}
ZEMBLA_REGISTER(TransitionKind);

void ZemblaDescribe(zembla::ClassBuilder<Navigation>& c)
{
    using N = Navigation;
    c.Name("OrvexEngine.UI", "Navigation")
        .Image("OrvexEngine.UI")
        .Flags(zembla::kTypeAttrPublic | zembla::kTypeAttrSerializable);
    // The fields are private, so SerializeField is what gets them saved; the former name lets data
    // stored under it still load.
    ZEMBLA_FIELD(c, N, m_Mode, zembla::kFieldAttrPrivate)
        .Attribute<SerializeField>()
        .Attribute<FormerlySerializedAsAttribute>("mode");
    ZEMBLA_FIELD(c, N, m_SelectOnUp, zembla::kFieldAttrPrivate)
        .Attribute<SerializeField>()
        .Attribute<FormerlySerializedAsAttribute>("selectOnUp");
    ZEMBLA_FIELD(c, N, m_SelectOnDown, zembla::kFieldAttrPrivate)
        .Attribute<SerializeField>()
        .Attribute<FormerlySerializedAsAttribute>("selectOnDown");
    ZEMBLA_FIELD(c, N, m_SelectOnLeft, zembla::kFieldAttrPrivate)
        .Attribute<SerializeField>()
        .Attribute<FormerlySerializedAsAttribute>("selectOnLeft");
    ZEMBLA_FIELD(c, N, m_SelectOnRight, zembla::kFieldAttrPrivate)
        .Attribute<SerializeField>()
        .Attribute<FormerlySerializedAsAttribute>("selectOnRight");
    // The special-name flag marks property accessors and operators, as opposed to ordinary
    // methods.
    constexpr uint32_t kAccessor = zembla::kMethodAttrPublic | zembla::kMethodAttrSpecialName;
    c.Method<&N::Defaults>("Defaults", zembla::kMethodAttrPublic | zembla::kMethodAttrStatic);
    c.Method<&N::get_mode>("get_mode", kAccessor);
    c.Method<&N::set_mode>("set_mode", kAccessor);
    c.Method<&N::get_selectOnUp>("get_selectOnUp", kAccessor);
    c.Method<&N::set_selectOnUp>("set_selectOnUp", kAccessor);
    c.Method<&N::get_selectOnDown>("get_selectOnDown", kAccessor);
    c.Method<&N::set_selectOnDown>("set_selectOnDown", kAccessor);
    c.Method<&N::get_selectOnLeft>("get_selectOnLeft", kAccessor);
    c.Method<&N::set_selectOnLeft>("set_selectOnLeft", kAccessor);
    c.Method<&N::get_selectOnRight>("get_selectOnRight", kAccessor);
    c.Method<&N::set_selectOnRight>("set_selectOnRight", kAccessor);
    // The operators belong to no instance, so the static flag is added.
    c.Method<&N::op_Equality>("op_Equality", kAccessor | zembla::kMethodAttrStatic);
    c.Method<&N::op_Inequality>("op_Inequality", kAccessor | zembla::kMethodAttrStatic);
}
ZEMBLA_REGISTER(Navigation);

void ZemblaDescribe(zembla::ClassBuilder<Selectable>& c)
{
    using S = Selectable;
    c.Name("OrvexEngine.UI", "Selectable").Image("OrvexEngine.UI").Flags(zembla::kTypeAttrPublic);
    c.Attribute<ComponentMenuAttribute>(&OrderedComponentMenu<"UI/Selectable", 70>);
    // The same seven handler interfaces as in the class's C++ base list.
    c.Implements<IMoveHandler>();
    c.Implements<IPointerDownHandler>();
    c.Implements<IPointerUpHandler>();
    c.Implements<IPointerEnterHandler>();
    c.Implements<IPointerExitHandler>();
    c.Implements<ISelectHandler>();
    c.Implements<IDeselectHandler>();
    ZEMBLA_FIELD(c, S, m_Navigation, zembla::kFieldAttrPrivate)
        .Attribute<SerializeField>()
        .Attribute<FormerlySerializedAsAttribute>("navigation");
    ZEMBLA_FIELD(c, S, m_Transition, zembla::kFieldAttrPrivate)
        .Attribute<SerializeField>()
        .Attribute<FormerlySerializedAsAttribute>("transition");
    ZEMBLA_FIELD(c, S, m_Colors, zembla::kFieldAttrPrivate)
        .Attribute<SerializeField>()
        .Attribute<FormerlySerializedAsAttribute>("colors");
    ZEMBLA_FIELD(c, S, m_SpriteState, zembla::kFieldAttrPrivate)
        .Attribute<SerializeField>()
        .Attribute<FormerlySerializedAsAttribute>("spriteState");
    ZEMBLA_FIELD(c, S, m_AnimationTriggers, zembla::kFieldAttrPrivate)
        .Attribute<SerializeField>()
        .Attribute<FormerlySerializedAsAttribute>("animationTriggers");
    ZEMBLA_FIELD(c, S, m_Interactable, zembla::kFieldAttrPrivate).Attribute<SerializeField>();
    ZEMBLA_FIELD(c, S, m_HighlightGraphic, zembla::kFieldAttrPrivate)
        .Attribute<SerializeField>()
        .Attribute<FormerlySerializedAsAttribute>("highlightGraphic")
        .Attribute<FormerlySerializedAsAttribute>("m_HighlightGraphic");
    // State that is built up at run time and must not be saved with the control. Ctor gives these
    // fields their first values.
    constexpr uint32_t kRuntime = zembla::kFieldAttrPrivate | zembla::kFieldAttrNotSerialized;
    ZEMBLA_FIELD(c, S, m_GroupsAllowInteraction, kRuntime);
    ZEMBLA_FIELD(c, S, m_CurrentState, kRuntime);
    // Init-only covers the reference, which Ctor sets; the contents of the list change on each
    // walk.
    ZEMBLA_FIELD(c, S, m_CanvasGroupScratch, kRuntime | zembla::kFieldAttrInitOnly);
    ZEMBLA_FIELD(c, S, m_PointerInside, kRuntime);
    ZEMBLA_FIELD(c, S, m_PointerDown, kRuntime);
    ZEMBLA_FIELD(c, S, m_Selected, kRuntime);
    c.StaticField("s_List", &S::s_List, zembla::kFieldAttrPrivate);
    c.Method<&S::Ctor>(".ctor", zembla::kMethodAttrFamily);
    constexpr uint32_t kAccessor = zembla::kMethodAttrPublic | zembla::kMethodAttrSpecialName;
    c.Method<&S::get_allSelectables>("get_allSelectables", kAccessor | zembla::kMethodAttrStatic);
    c.Method<&S::get_navigation>("get_navigation", kAccessor);
    c.Method<&S::set_navigation>("set_navigation", kAccessor);
    c.Method<&S::get_transition>("get_transition", kAccessor);
    c.Method<&S::set_transition>("set_transition", kAccessor);
    c.Method<&S::get_colors>("get_colors", kAccessor);
    c.Method<&S::set_colors>("set_colors", kAccessor);
    c.Method<&S::get_spriteState>("get_spriteState", kAccessor);
    c.Method<&S::set_spriteState>("set_spriteState", kAccessor);
    c.Method<&S::get_animationTriggers>("get_animationTriggers", kAccessor);
    c.Method<&S::set_animationTriggers>("set_animationTriggers", kAccessor);
    c.Method<&S::get_highlightGraphic>("get_highlightGraphic", kAccessor);
    c.Method<&S::set_highlightGraphic>("set_highlightGraphic", kAccessor);
    c.Method<&S::get_interactable>("get_interactable", kAccessor);
    c.Method<&S::set_interactable>("set_interactable", kAccessor);
    c.Method<&S::get_image>("get_image", kAccessor);
    c.Method<&S::get_animator>("get_animator", kAccessor);
    c.Method<&S::set_image>("set_image", kAccessor);
    c.Method<&S::get_currentState>("get_currentState",
                                   zembla::kMethodAttrFamily | zembla::kMethodAttrSpecialName);
    // The methods registered with this flag follow the slot order of their declarations in the
    // class, so a new virtual method belongs at the same position in both places.
    constexpr uint32_t kVirtual = zembla::kMethodAttrPublic | zembla::kMethodAttrVirtual;
    c.Method<&S::IsInteractable>("IsInteractable", kVirtual);
    c.Method<&S::ResetStateInstantly>("ResetStateInstantly", kVirtual);
    c.Method<&S::ApplyState>("ApplyState", kVirtual);
    c.Method<&S::FindNeighbourLeft>("FindNeighbourLeft", kVirtual);
    c.Method<&S::FindNeighbourRight>("FindNeighbourRight", kVirtual);
    c.Method<&S::FindNeighbourUp>("FindNeighbourUp", kVirtual);
    c.Method<&S::FindNeighbourDown>("FindNeighbourDown", kVirtual);
    c.Method<&S::OnMove>("OnMove", kVirtual);
    c.Method<&S::OnPointerDown>("OnPointerDown", kVirtual);
    c.Method<&S::OnPointerUp>("OnPointerUp", kVirtual);
    c.Method<&S::OnPointerEnter>("OnPointerEnter", kVirtual);
    c.Method<&S::OnPointerExit>("OnPointerExit", kVirtual);
    c.Method<&S::OnSelect>("OnSelect", kVirtual);
    c.Method<&S::OnDeselect>("OnDeselect", kVirtual);
    c.Method<&S::Select>("Select", kVirtual);
    // The casts pick one overload each. The second takes an event but ignores it and gives the
    // same answer as the first.
    c.Method<static_cast<bool (S::*)()>(&S::IsPressed)>("IsPressed", zembla::kMethodAttrFamily);
    c.Method<static_cast<bool (S::*)(Ref<EventData>)>(&S::IsPressed)>("IsPressed", zembla::kMethodAttrFamily);
    c.Method<&S::IsHighlighted>("IsHighlighted", zembla::kMethodAttrFamily);
    c.Method<&S::FindNeighbourInDirection>("FindNeighbourInDirection", zembla::kMethodAttrPublic);
    c.Method<&S::EdgePointInDirection>("EdgePointInDirection",
                                       zembla::kMethodAttrPrivate | zembla::kMethodAttrStatic);
    // Family access describes these life cycle methods as protected to the runtime, although they
    // are public in the C++ class.
    constexpr uint32_t kOverride = zembla::kMethodAttrFamily | zembla::kMethodAttrVirtual;
    c.Method<&S::Awake>("Awake", kOverride);
    c.Method<&S::OnEnable>("OnEnable", kOverride);
    c.Method<&S::OnDisable>("OnDisable", kOverride);
    c.Method<&S::OnDidApplyAnimationProperties>("OnDidApplyAnimationProperties", kOverride);
    c.Method<&S::OnCanvasGroupChanged>("OnCanvasGroupChanged", kOverride);
}
ZEMBLA_REGISTER(Selectable);
} // namespace OrvexEngine
