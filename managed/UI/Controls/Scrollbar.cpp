/*
 * Turns drags, held presses, navigation moves and script calls into one stored position, which
 * SetValue clamps, shows and reports. LayoutParts shows it purely through the handle's anchors, so
 * the handle follows its parent's size without any pixel arithmetic. CacheParts must have found
 * that parent first; until then layout and dragging do nothing. A press starts a coroutine that
 * calls back into PageTowards for as long as m_ClickRepeating is set, and a release or the start
 * of a drag clears that flag. The describe functions at the end register the types, fields and
 * methods with the zembla runtime by name.
 */
#include "managed/UI/Controls/Scrollbar.h"

#include "Platform/Zembla/ManagedThrow.h"
#include "managed/OrvexEngine/AttributeHelperEngine.h"
#include "managed/OrvexEngine/Attributes.h"
#include "managed/OrvexEngine/Canvas.h"
#include "managed/OrvexEngine/ComponentAttributes.h"
#include "managed/OrvexEngine/Math/Mathf.h"
#include "managed/OrvexEngine/Serialization.h"
#include "managed/OrvexEngine/YieldInstructions.h"
#include "managed/UI/Controls/AxisControl.h"
#include "managed/UI/PropertyChangeHelpers.h"

namespace OrvexEngine
{
using zembla::Ref;

namespace
{
// Asks the engine object's own conversion to bool instead of comparing the pointer, so a non-null
// pointer alone does not count as alive.
bool Alive(OrvexEngine::Object* object)
{
    return OrvexEngine::Object::op_Implicit(object);
}
} // namespace

void Scrollbar::Ctor()
{
    m_Size = 0.2f;
    m_ValueChanged = zembla::New<ScrollEvent>();
    m_GrabOffset = Vector2(0.0f, 0.0f);
    Selectable::Ctor();
}

void Scrollbar::set_handleRect(Ref<RectTransform> value)
{
    if (!SetReferenceIfChanged(m_HandleRect, value))
        return;
    // The container comes from the new handle's parent, so it has to be looked up before the
    // layout that depends on it.
    CacheParts();
    LayoutParts();
}

void Scrollbar::set_direction(ScrollbarDirection value)
{
    if (SetValueIfChanged(m_Direction, value))
        LayoutParts();
}

float Scrollbar::get_value()
{
    // Counts of 0 and 1 both mean no steps; a count of 1 would otherwise divide by zero below.
    if (m_StepCount <= 1)
        return m_StoredValue;
    // N steps have N - 1 gaps between them. With 5 steps a stored 0.3 becomes Round(1.2) / 4 =
    // 0.25. The stored value itself keeps its unrounded form.
    const float steps = static_cast<float>(m_StepCount - 1);
    return Mathf::Round(m_StoredValue * steps) / steps;
}

void Scrollbar::set_size(float value)
{
    // Clamping comes before the comparison, so setting 1.5 on a bar whose size is already 1 counts
    // as no change and skips the layout.
    if (SetValueIfChanged(m_Size, Mathf::Clamp01(value)))
        LayoutParts();
}

void Scrollbar::set_stepCount(int32_t value)
{
    if (!SetValueIfChanged(m_StepCount, value))
        return;
    // Passing the stored value back in makes SetValue compare it with its newly snapped form. A
    // stored 0.3 under 5 steps shows as 0.25, so listeners are told even though nobody moved the
    // bar.
    SetValue(m_StoredValue, true);
    // Needed as well because SetValue returns early, without a layout, when the stored value
    // already lies on a step.
    LayoutParts();
}

float Scrollbar::get_keyStep()
{
    // With 5 steps one move is 1 / 4 = 0.25, exactly the distance between neighbouring steps.
    return m_StepCount > 1 ? 1.0f / static_cast<float>(m_StepCount - 1) : 0.1f;
}

int32_t Scrollbar::get_axis()
{
    return AxisControl::AxisOf(static_cast<int32_t>(m_Direction));
}

bool Scrollbar::get_reversed()
{
    return AxisControl::IsReversed(static_cast<int32_t>(m_Direction));
}

void Scrollbar::SetValue(float input, bool notify)
{
    const float old = m_StoredValue;
    // Callers may pass values beyond the ends, as paging and dragging do; this clamp is what keeps
    // the stored position in 0..1.
    m_StoredValue = Mathf::Clamp01(input);
    const float shown = get_value();
    if (old == shown)
        return;
    // The handle is laid out before the event fires, so a listener that reads the bar finds the
    // handle and the value in agreement.
    LayoutParts();
    if (notify)
        m_ValueChanged->Invoke(shown);
}

void Scrollbar::ChangeDirection(ScrollbarDirection direction, bool flipLayout)
{
    // Read before set_direction overwrites it, since the flip needs both the old and the new
    // direction.
    const ScrollbarDirection old = m_Direction;
    set_direction(direction);
    if (flipLayout)
        AxisControl::FlipLayout(this, static_cast<int32_t>(old), static_cast<int32_t>(m_Direction));
}

// Finds the handle's parent, whose rect serves as the track. The container is emptied first, so a
// missing handle or parent leaves no earlier track behind.
void Scrollbar::CacheParts()
{
    m_Container = Ref<RectTransform>();
    if (!Alive(m_HandleRect.Get()))
        return;
    Transform* parent = m_HandleRect->get_parent();
    if (Alive(parent))
        m_Container = Ref<RectTransform>(parent->GetComponent<RectTransform>());
}

// Places the handle by its anchors, as fractions of the container. The position is spread over the
// part of the track the handle leaves free: with size 0.2 and value 0.5, m is 0.5 * 0.8 = 0.4 and
// the anchors run from 0.4 to 0.6. Across the axis they stay at 0 and 1.
void Scrollbar::LayoutParts()
{
    // Cleared before the container check, so a bar that has lost its track no longer holds the
    // handle as driven.
    m_Tracker.Clear();
    if (!Alive(m_Container.Get()))
        return;
    m_Tracker.Add(Ref<Object>(this), m_HandleRect, kDrivenTransformPropertiesAll);
    const int32_t axis = get_axis();
    Vector2 lo(0.0f, 0.0f);
    Vector2 hi(1.0f, 1.0f);
    const float m = get_value() * (1.0f - m_Size);
    // A reversed bar measures from the far end: with size 0.2, value 0 gives anchors 0.8 to 1, and
    // value 1 gives 0 to 0.2.
    if (get_reversed())
    {
        lo.set_Item(axis, 1.0f - m - m_Size);
        hi.set_Item(axis, 1.0f - m);
    }
    else
    {
        lo.set_Item(axis, m);
        hi.set_Item(axis, m + m_Size);
    }
    m_HandleRect->set_anchorMin(lo);
    m_HandleRect->set_anchorMax(hi);
}

// The shared gate for presses and drags: the bar must be active and interactable and the button
// the left one.
bool Scrollbar::CanDrag(PointerEventData* eventData)
{
    return IsActive() && IsInteractable() && eventData->button == kPointerButtonLeft;
}

void Scrollbar::OnBeginDrag(Ref<PointerEventData> eventData)
{
    // Cleared ahead of the checks, so paging ends at the routine's next turn once a drag starts,
    // even if the drag itself is refused.
    m_ClickRepeating = false;
    if (!CanDrag(eventData.Get()) || !Alive(m_Container.Get()))
        return;
    // Stays zero when the drag starts beside the handle, which makes the handle's centre jump to
    // the pointer. When it starts on the handle, the distance from the centre is kept so the
    // handle does not jump.
    m_GrabOffset = Vector2(0.0f, 0.0f);
    Vector2 local;
    if (RectTransformUtility::RectangleContainsScreenPoint(m_HandleRect, eventData->position,
                                                           eventData->get_enterEventCamera()) &&
        RectTransformUtility::ScreenPointToLocalPointInRectangle(m_HandleRect, eventData->position,
                                                                 eventData->get_pressEventCamera(), local))
        m_GrabOffset = local - m_HandleRect->get_rect().get_center();
}

void Scrollbar::OnDrag(Ref<PointerEventData> eventData)
{
    if (CanDrag(eventData.Get()) && Alive(m_Container.Get()))
        DragTo(eventData.Get());
}

void Scrollbar::OnPotentialDrag(Ref<PointerEventData> eventData)
{
    // Without a threshold the drag can begin with the smallest movement instead of after a set
    // distance.
    eventData->useDragThreshold = false;
}

// Turns the pointer into a position by finding where the handle's lower edge would lie and
// dividing by the free track length. On a track 200 long with size 0.2, a wanted centre at 120
// puts the edge at 120 - 20 = 100; the free length is 160, so t is 0.625, or 0.375 when reversed.
void Scrollbar::DragTo(PointerEventData* eventData)
{
    if (eventData->button != kPointerButtonLeft || !Alive(m_Container.Get()))
        return;
    Vector2 local;
    if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(m_Container, eventData->position,
                                                                  eventData->get_pressEventCamera(), local))
        return;
    const Rect track = m_Container->get_rect();
    // The wanted handle centre, measured from the track's lower corner instead of from its pivot.
    const Vector2 a = local - m_GrabOffset - track.get_position();
    // Rect size minus sizeDelta is the length the anchors alone span, so half of it leads from the
    // centre to the lower anchor edge, whatever padding sizeDelta adds.
    const Vector2 corner = a - (m_HandleRect->get_rect().get_size() - m_HandleRect->get_sizeDelta()) * 0.5f;
    const int32_t axis = get_axis();
    const float free = track.get_size().get_Item(axis) * (1.0f - m_Size);
    // A handle as long as the track leaves nothing to drag along.
    if (!(free > 0.0f))
        return;
    // Can fall below 0 or above 1 when the pointer leaves the track; SetValue clamps it.
    const float t = corner.get_Item(axis) / free;
    SetValue(get_reversed() ? 1.0f - t : t, true);
}

void Scrollbar::OnPointerDown(Ref<PointerEventData> eventData)
{
    if (!CanDrag(eventData.Get()))
        return;
    Selectable::OnPointerDown(eventData);
    // Must be set before the coroutine starts, because the routine's first step runs at once and
    // would end the paging if it found the flag false.
    m_ClickRepeating = true;
    m_RepeatRoutine = StartCoroutine(RepeatClick(eventData));
}

// Only builds the routine; no paging happens until its MoveNext is called.
Ref<zembla::IEnumerator> Scrollbar::RepeatClick(Ref<PointerEventData> eventData)
{
    Ref<ScrollbarRepeatRoutine> routine = zembla::New<ScrollbarRepeatRoutine>();
    routine->m_Scrollbar = this;
    routine->m_Event = eventData;
    return Ref<zembla::IEnumerator>(routine.Get());
}

void Scrollbar::OnPointerUp(Ref<PointerEventData> eventData)
{
    Selectable::OnPointerUp(eventData);
    // No CanDrag check stands before this, so paging also ends when the bar became
    // non-interactable during the press.
    m_ClickRepeating = false;
}

bool Scrollbar::PageTowards(PointerEventData* eventData)
{
    if (!m_ClickRepeating)
        return false;
    Vector2 local;
    // The pointer position is read from the event again on every call. A page is one handle
    // length: with size 0.2 a shown 0.5 goes to 0.3 or 0.7, and SetValue cuts off whatever passes
    // an end.
    if (!RectTransformUtility::RectangleContainsScreenPoint(m_HandleRect, eventData->position,
                                                            eventData->get_enterEventCamera()) &&
        RectTransformUtility::ScreenPointToLocalPointInRectangle(m_HandleRect, eventData->position,
                                                                 eventData->get_pressEventCamera(), local))
    {
        // A handle filling the track has nowhere to page to.
        if (m_Size < 1.0f)
            set_value(local.get_Item(get_axis()) < 0.0f ? get_value() - m_Size : get_value() + m_Size);
    }
    // Also true when no step was taken, such as with the pointer over the handle, so the routine
    // keeps waiting and can page again while the press lasts.
    return true;
}

void Scrollbar::OnMove(Ref<AxisEventData> eventData)
{
    // A bar that cannot be operated leaves its value alone and passes the move to the base class.
    if (!IsActive() || !IsInteractable())
    {
        Selectable::OnMove(eventData);
        return;
    }
    if (eventData->moveDir == kMoveDirectionNone)
        return;
    // A sign of zero means the move is not the bar's to use, and it goes on to the base class as
    // ordinary navigation. Otherwise the step starts from the shown value, so it leads from one
    // step to the next.
    const float sign = AxisControl::MoveStepSign(this, eventData->moveDir, get_axis(), get_reversed());
    if (sign != 0.0f)
        SetValue(get_value() + sign * get_keyStep(), true);
    else
        Selectable::OnMove(eventData);
}

Ref<Selectable> Scrollbar::FindNeighbourLeft()
{
    // The last argument is the axis of the search: 0 for left and right, 1 for up and down. An
    // empty result means there is no neighbour on that side.
    return AxisControl::SearchesNoNeighbour(this, get_axis(), 0) ? Ref<Selectable>()
                                                                 : Selectable::FindNeighbourLeft();
}

Ref<Selectable> Scrollbar::FindNeighbourRight()
{
    return AxisControl::SearchesNoNeighbour(this, get_axis(), 0) ? Ref<Selectable>()
                                                                 : Selectable::FindNeighbourRight();
}

Ref<Selectable> Scrollbar::FindNeighbourUp()
{
    return AxisControl::SearchesNoNeighbour(this, get_axis(), 1) ? Ref<Selectable>()
                                                                 : Selectable::FindNeighbourUp();
}

Ref<Selectable> Scrollbar::FindNeighbourDown()
{
    return AxisControl::SearchesNoNeighbour(this, get_axis(), 1) ? Ref<Selectable>()
                                                                 : Selectable::FindNeighbourDown();
}

void Scrollbar::OnEnable()
{
    Selectable::OnEnable();
    // The container is not serialized, so it has to be found again here before any layout.
    CacheParts();
    // Brings a stored value from outside 0..1 back into range without telling the listeners, since
    // enabling is not a movement.
    SetValue(m_StoredValue, false);
    // SetValue skips its layout when the value is unchanged, and OnDisable cleared the tracker, so
    // the handle is laid out here in any case.
    LayoutParts();
}

void Scrollbar::OnDisable()
{
    m_Tracker.Clear();
    Selectable::OnDisable();
}

void Scrollbar::OnRectTransformDimensionsChange()
{
    // An inactive bar is left alone, as a layout would mark the handle as driven again after
    // OnDisable released it; OnEnable catches up.
    if (IsActive())
        LayoutParts();
}

// Pages first and waits afterwards, which gives the immediate first step. When the bar is gone or
// the press has ended, it drops the last wait object and finishes.
bool ScrollbarRepeatRoutine::MoveNext()
{
    if (m_Scrollbar.IsNull() || !m_Scrollbar->PageTowards(m_Event.Get()))
    {
        m_Current = Ref<zembla::Object>();
        return false;
    }
    m_Current = zembla::New<WaitForEndOfFrame>();
    return true;
}

void ScrollbarRepeatRoutine::Reset()
{
    zembla::RaiseNotSupportedException("A scrollbar's paging routine cannot be reset.");
}

// ---- descriptions ----

void ZemblaDescribe(zembla::ClassBuilder<ScrollbarDirection>& c)
{
    c.Name("OrvexEngine.UI", "ScrollbarDirection").Image("OrvexEngine.UI").Flags(zembla::kTypeAttrPublic);
}
ZEMBLA_REGISTER(ScrollbarDirection);

void ZemblaDescribe(zembla::ClassBuilder<ScrollEvent>& c)
{
    c.Name("OrvexEngine.UI", "ScrollEvent")
        .Image("OrvexEngine.UI")
        .Flags(zembla::kTypeAttrPublic | zembla::kTypeAttrSerializable);
    c.DeclaringClass<Scrollbar>();
}
ZEMBLA_REGISTER(ScrollEvent);

namespace
{
// A factory handed to the description as a function pointer, so the attribute object is made when
// the factory is called, not while the class is being described.
zembla::Object* RequiresRectTransform()
{
    return zembla::New<RequiresComponentsAttribute>(Ref<zembla::SystemType>(TypeOf<RectTransform>()))
        .AsObject();
}
} // namespace

void ZemblaDescribe(zembla::ClassBuilder<Scrollbar>& c)
{
    using T = Scrollbar;
    c.Name("OrvexEngine.UI", "Scrollbar").Image("OrvexEngine.UI").Flags(zembla::kTypeAttrPublic);
    c.Attribute<ComponentMenuAttribute>(&OrderedComponentMenu<"UI/Scrollbar", 34>);
    c.Attribute<RequiresComponentsAttribute>(&RequiresRectTransform);
    c.Implements<IBeginDragHandler>();
    c.Implements<IDragHandler>();
    c.Implements<IPotentialDragHandler>();
    c.Implements<ICanvasElement>();
    // These six private fields are the bar's saved settings; SerializeField marks them for
    // serialization despite their private access.
    ZEMBLA_FIELD(c, T, m_HandleRect, zembla::kFieldAttrPrivate).Attribute<SerializeField>();
    ZEMBLA_FIELD(c, T, m_Direction, zembla::kFieldAttrPrivate).Attribute<SerializeField>();
    ZEMBLA_FIELD(c, T, m_StoredValue, zembla::kFieldAttrPrivate).Attribute<SerializeField>();
    ZEMBLA_FIELD(c, T, m_Size, zembla::kFieldAttrPrivate).Attribute<SerializeField>();
    ZEMBLA_FIELD(c, T, m_StepCount, zembla::kFieldAttrPrivate).Attribute<SerializeField>();
    ZEMBLA_FIELD(c, T, m_ValueChanged, zembla::kFieldAttrPrivate).Attribute<SerializeField>();
    // From here on the fields are run-time state, marked as not serialized: the track is found
    // again on enabling, and the rest belongs to a layout or a press in progress.
    ZEMBLA_FIELD(c, T, m_Container, zembla::kFieldAttrPrivate | zembla::kFieldAttrNotSerialized);
    ZEMBLA_FIELD(c, T, m_GrabOffset, zembla::kFieldAttrPrivate | zembla::kFieldAttrNotSerialized);
    ZEMBLA_FIELD(c, T, m_Tracker, zembla::kFieldAttrPrivate | zembla::kFieldAttrNotSerialized);
    ZEMBLA_FIELD(c, T, m_RepeatRoutine, zembla::kFieldAttrPrivate | zembla::kFieldAttrNotSerialized);
    ZEMBLA_FIELD(c, T, m_ClickRepeating, zembla::kFieldAttrPrivate | zembla::kFieldAttrNotSerialized);
    c.Method<&T::Ctor>(".ctor", zembla::kMethodAttrFamily);
    constexpr uint32_t kAccessor = zembla::kMethodAttrPublic | zembla::kMethodAttrSpecialName;
    c.Method<&T::get_handleRect>("get_handleRect", kAccessor);
    c.Method<&T::set_handleRect>("set_handleRect", kAccessor);
    c.Method<&T::get_direction>("get_direction", kAccessor);
    c.Method<&T::set_direction>("set_direction", kAccessor);
    c.Method<&T::get_value>("get_value", kAccessor);
    c.Method<&T::set_value>("set_value", kAccessor);
    c.Method<&T::get_size>("get_size", kAccessor);
    c.Method<&T::set_size>("set_size", kAccessor);
    c.Method<&T::get_stepCount>("get_stepCount", kAccessor);
    c.Method<&T::set_stepCount>("set_stepCount", kAccessor);
    c.Method<&T::get_keyStep>("get_keyStep", kAccessor);
    c.Method<&T::get_valueChanged>("get_valueChanged", kAccessor);
    c.Method<&T::set_valueChanged>("set_valueChanged", kAccessor);
    c.Method<&T::SetValue>("SetValue", zembla::kMethodAttrPublic);
    c.Method<&T::ChangeDirection>("ChangeDirection", zembla::kMethodAttrPublic);
    constexpr uint32_t kVirtual = zembla::kMethodAttrPublic | zembla::kMethodAttrVirtual;
    c.Method<&T::RebuildForStage>("RebuildForStage", kVirtual);
    c.Method<&T::OnLayoutPassDone>("OnLayoutPassDone", kVirtual);
    c.Method<&T::OnGraphicPassDone>("OnGraphicPassDone", kVirtual);
    c.Method<&T::get_elementTransform>("get_elementTransform", kVirtual | zembla::kMethodAttrSpecialName);
    c.Method<&T::IsElementDestroyed>("IsElementDestroyed", kVirtual);
    c.Method<&T::OnBeginDrag>("OnBeginDrag", kVirtual);
    c.Method<&T::OnDrag>("OnDrag", kVirtual);
    c.Method<&T::OnPotentialDrag>("OnPotentialDrag", kVirtual);
    c.Method<&T::OnPointerDown>("OnPointerDown", kVirtual);
    c.Method<&T::OnPointerUp>("OnPointerUp", kVirtual);
    c.Method<&T::OnMove>("OnMove", kVirtual);
    c.Method<&T::FindNeighbourLeft>("FindNeighbourLeft", kVirtual);
    c.Method<&T::FindNeighbourRight>("FindNeighbourRight", kVirtual);
    c.Method<&T::FindNeighbourUp>("FindNeighbourUp", kVirtual);
    c.Method<&T::FindNeighbourDown>("FindNeighbourDown", kVirtual);
    // Registered with family access, although the C++ declarations are public.
    constexpr uint32_t kOverride = zembla::kMethodAttrFamily | zembla::kMethodAttrVirtual;
    c.Method<&T::OnEnable>("OnEnable", kOverride);
    c.Method<&T::OnDisable>("OnDisable", kOverride);
    c.Method<&T::OnRectTransformDimensionsChange>("OnRectTransformDimensionsChange", kOverride);
}
ZEMBLA_REGISTER(Scrollbar);

void ZemblaDescribe(zembla::ClassBuilder<ScrollbarRepeatRoutine>& c)
{
    using R = ScrollbarRepeatRoutine;
    c.Name("OrvexEngine.UI", "ScrollbarRepeatRoutine").Image("OrvexEngine.UI").Flags(zembla::kTypeAttrSealed);
    // Registered as nested in Scrollbar, while in C++ it is a class of its own beside it.
    c.DeclaringClass<Scrollbar>();
    c.Implements<zembla::IEnumerator>();
    ZEMBLA_FIELD(c, R, m_Scrollbar, zembla::kFieldAttrPrivate);
    ZEMBLA_FIELD(c, R, m_Event, zembla::kFieldAttrPrivate);
    ZEMBLA_FIELD(c, R, m_Current, zembla::kFieldAttrPrivate);
    constexpr uint32_t kVirtual =
        zembla::kMethodAttrPublic | zembla::kMethodAttrVirtual | zembla::kMethodAttrFinal;
    c.Method<&R::MoveNext>("MoveNext", kVirtual);
    c.Method<&R::get_Current>("get_Current", kVirtual | zembla::kMethodAttrSpecialName);
    c.Method<&R::Reset>("Reset", kVirtual);
}
ZEMBLA_REGISTER(ScrollbarRepeatRoutine);
} // namespace OrvexEngine
