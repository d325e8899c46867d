/*
 * Keeps a number within a range and mirrors it in the anchors of a fill and a handle. Presses,
 * drags, navigation moves and the setters for the value and its range end in SetValue, which
 * constrains the number, stores it, lays the parts out and, if asked, tells the listeners.
 * CacheParts has to run after a part is replaced, since LayoutParts and DragTo work from the
 * parent rects it stores. Animation writes the stored number directly, so a separate callback
 * brings parts and listeners up to date. The functions at the end describe the types to the Zembla
 * runtime.
 */
#include "managed/UI/Controls/Slider.h"

#include "managed/UI/Controls/AxisControl.h"

#include "managed/OrvexEngine/AttributeHelperEngine.h"
#include "managed/OrvexEngine/Attributes.h"
#include "managed/OrvexEngine/Canvas.h"
#include "managed/OrvexEngine/ComponentAttributes.h"
#include "managed/OrvexEngine/Math/Mathf.h"
#include "managed/OrvexEngine/Serialization.h"
#include "managed/UI/Graphics/Image.h"
#include "managed/UI/PropertyChangeHelpers.h"

namespace OrvexEngine
{
using zembla::Ref;

namespace
{
// Leaves the verdict to the engine's own bool conversion instead of a bare pointer test. An object
// it refuses is handled throughout as a part that was not set.
bool Alive(OrvexEngine::Object* object)
{
    return OrvexEngine::Object::op_Implicit(object);
}

// The rect transform of the transform's parent, or none.
Ref<RectTransform> ParentRect(Transform* transform)
{
    Transform* parent = transform->get_parent();
    if (!Alive(parent))
        return Ref<RectTransform>();
    return Ref<RectTransform>(parent->GetComponent<RectTransform>());
}

// The vector with one component replaced; the axis is 0 or 1. Built whole,
// not written a component at a time, so that it is not read back from memory.
Vector2 WithAxis(Vector2 v, int32_t axis, float value)
{
    return axis == 0 ? Vector2(value, v.y) : Vector2(v.x, value);
}
} // namespace

void Slider::Ctor()
{
    // The fields are filled before the base constructor runs, as C# field initialisers are, so
    // whatever it calls finds the event and the upper bound in place. The minimum is not written
    // here: the range 0..1 relies on a new object starting out zeroed.
    m_MaxValue = 1.0f;
    m_ValueChanged = zembla::New<SliderEvent>();
    m_GrabOffset = Vector2(0.0f, 0.0f);
    Selectable::Ctor();
}

void Slider::set_fillRect(Ref<RectTransform> value)
{
    if (!SetReferenceIfChanged(m_FillRect, value))
        return;
    // The order matters: LayoutParts places a part only if its cached parent rect is there, so the
    // cache has to follow the new rect first.
    CacheParts();
    LayoutParts();
}

void Slider::set_handleRect(Ref<RectTransform> value)
{
    if (!SetReferenceIfChanged(m_HandleRect, value))
        return;
    CacheParts();
    LayoutParts();
}

void Slider::set_direction(SliderDirection value)
{
    // The value and its fraction do not depend on the direction, so a new layout is enough and no
    // listener is told.
    if (SetValueIfChanged(m_Direction, value))
        LayoutParts();
}

void Slider::set_minValue(float value)
{
    if (!SetValueIfChanged(m_MinValue, value))
        return;
    SetValue(m_StoredValue, true);
    // Needed even after SetValue, which returns early when the number still fits. With the value 5
    // in 0..10, raising the minimum to 2 keeps 5 but moves the fraction from 0.5 to 3/8 = 0.375,
    // and only this call shows it.
    LayoutParts();
}

void Slider::set_maxValue(float value)
{
    if (!SetValueIfChanged(m_MaxValue, value))
        return;
    SetValue(m_StoredValue, true);
    LayoutParts();
}

void Slider::set_integersOnly(bool value)
{
    if (!SetValueIfChanged(m_IntegersOnly, value))
        return;
    SetValue(m_StoredValue, true);
    LayoutParts();
}

float Slider::get_value()
{
    // Rounds on reading as well, because m_StoredValue is a serialized field and can hold a number
    // that has not been through Constrain.
    return m_IntegersOnly ? Mathf::Round(m_StoredValue) : m_StoredValue;
}

float Slider::get_fraction()
{
    // Equal bounds would make the division below divide by zero.
    if (Mathf::Approximately(m_MinValue, m_MaxValue))
        return 0.0f;
    // With the range 10..20 and the value 15 this gives 5 / 10 = 0.5. The clamp covers a stored
    // number that lies outside the range.
    return Mathf::Clamp01((get_value() - m_MinValue) / (m_MaxValue - m_MinValue));
}

void Slider::set_fraction(float value)
{
    // The inverse of get_fraction: 0.27 in the range 10..20 becomes 12.7, which SetValue then
    // rounds to 13 if only whole numbers are allowed. It goes through the virtual set_value, so an
    // override sees drags too.
    set_value(m_MinValue + (m_MaxValue - m_MinValue) * Mathf::Clamp01(value));
}

float Slider::get_keyStep()
{
    return m_IntegersOnly ? 1.0f : (m_MaxValue - m_MinValue) * 0.1f;
}

int32_t Slider::get_axis()
{
    // The direction is handed over as its bare number, so the values of SliderDirection must stay
    // in step with what AxisControl expects.
    return AxisControl::AxisOf(static_cast<int32_t>(m_Direction));
}

bool Slider::get_reversed()
{
    return AxisControl::IsReversed(static_cast<int32_t>(m_Direction));
}

float Slider::Constrain(float v)
{
    // Clamps first and rounds second, so with whole bounds the result is both whole and in range.
    // In 0..10, 12.4 gives 10 and 3.7 gives 4.
    const float clamped = Mathf::Clamp(v, m_MinValue, m_MaxValue);
    return m_IntegersOnly ? Mathf::Round(clamped) : clamped;
}

void Slider::SetValue(float input, bool notify)
{
    const float constrained = Constrain(input);
    // Besides saving work, this ends the recursion when a listener writes the value it was just
    // given back to the slider.
    if (m_StoredValue == constrained)
        return;
    // Stored before the layout, because LayoutParts reads the number back through get_fraction.
    // The listeners come last and so find the new value and the moved parts.
    m_StoredValue = constrained;
    LayoutParts();
    if (notify)
        m_ValueChanged->Invoke(constrained);
}

// Looks up what the layout needs from the two rects. A cached container doubles as the sign that
// its part can be laid out, so a missing rect has to empty it.
void Slider::CacheParts()
{
    if (Alive(m_FillRect.Get()))
    {
        m_FillTransform = Ref<Transform>(m_FillRect->get_transform());
        m_FillImage = Ref<Image>(m_FillRect->get_gameObject()->GetComponent<Image>());
        if (Alive(m_FillTransform->get_parent()))
            m_FillContainer = ParentRect(m_FillTransform.Get());
    }
    else
    {
        m_FillContainer = Ref<RectTransform>();
        // Cleared along with the container, so that FillIsFilledImage does not answer for an image
        // whose rect is gone.
        m_FillImage = Ref<Image>();
    }
    if (Alive(m_HandleRect.Get()))
    {
        m_HandleTransform = Ref<Transform>(m_HandleRect->get_transform());
        if (Alive(m_HandleTransform->get_parent()))
            m_HandleContainer = ParentRect(m_HandleTransform.Get());
    }
    else
    {
        m_HandleContainer = Ref<RectTransform>();
    }
}

bool Slider::FillIsFilledImage()
{
    return Alive(m_FillImage.Get()) && m_FillImage->get_type() == Image::Filled;
}

// Recomputes both parts from the current fraction, axis and sense instead of adjusting them, so it
// can be called at any time and repeated without drift.
void Slider::LayoutParts()
{
    // Drops the claims of the previous layout first. A rect that is no longer a part would
    // otherwise stay marked as driven by this slider.
    m_Tracker.Clear();
    const float n = get_fraction();
    const int32_t axis = get_axis();
    const bool reversed = get_reversed();
    if (Alive(m_FillContainer.Get()))
    {
        m_Tracker.Add(Ref<Object>(this), m_FillRect, kDrivenTransformPropertiesAll);
        // Starts from the whole container and pulls in one edge. At a fraction of 0.3, left to
        // right gives the anchors (0, 0) to (0.3, 1), and right to left gives (0.7, 0) to (1, 1).
        Vector2 lo(0.0f, 0.0f);
        Vector2 hi(1.0f, 1.0f);
        // A filled image shows the fraction by itself, so its rect keeps the full container and
        // the slider's direction plays no part in this branch.
        if (FillIsFilledImage())
            m_FillImage->set_fillFraction(n);
        else if (reversed)
            lo = WithAxis(lo, axis, 1.0f - n);
        else
            hi = WithAxis(hi, axis, n);
        m_FillRect->SetAnchors(lo, hi);
    }
    if (Alive(m_HandleContainer.Get()))
    {
        m_Tracker.Add(Ref<Object>(this), m_HandleRect, kDrivenTransformPropertiesAll);
        // Both anchors get the same place along the axis, so the handle is pinned to a point there
        // and spans the container across it. At 0.3 reversed, they are (0.7, 0) and (0.7, 1).
        const float at = reversed ? 1.0f - n : n;
        m_HandleRect->SetAnchors(WithAxis(Vector2(0.0f, 0.0f), axis, at),
                                 WithAxis(Vector2(1.0f, 1.0f), axis, at));
    }
}

// Asked again for each press and drag event, so a slider switched off in the middle of a drag
// stops following the pointer.
bool Slider::CanDrag(PointerEventData* eventData)
{
    return IsActive() && IsInteractable() && eventData->button == kPointerButtonLeft;
}

void Slider::OnPointerDown(Ref<PointerEventData> eventData)
{
    if (!CanDrag(eventData.Get()))
        return;
    Selectable::OnPointerDown(eventData);
    // Forgets the offset of the last press. If it stayed, a press beside the handle would land off
    // the pointer by that amount.
    m_GrabOffset = Vector2(0.0f, 0.0f);
    if (Alive(m_HandleContainer.Get()) &&
        RectTransformUtility::RectangleContainsScreenPoint(m_HandleRect, eventData->position,
                                                           eventData->get_enterEventCamera()))
    {
        // A press on the handle records where it was gripped, and DragTo subtracts this, so the
        // handle does not jump to centre itself under the pointer when the drag begins.
        Vector2 local;
        if (RectTransformUtility::ScreenPointToLocalPointInRectangle(
                m_HandleRect, eventData->position, eventData->get_pressEventCamera(), local))
            m_GrabOffset = local;
        // Gripping the handle leaves the value alone until the pointer moves. Only a press outside
        // it goes on to DragTo and sets the value at once.
        return;
    }
    DragTo(eventData.Get(), eventData->get_pressEventCamera());
}

void Slider::OnDrag(Ref<PointerEventData> eventData)
{
    if (CanDrag(eventData.Get()))
        DragTo(eventData.Get(), eventData->get_pressEventCamera());
}

void Slider::OnPotentialDrag(Ref<PointerEventData> eventData)
{
    // Lets the drag begin with the first movement. With the threshold the value would stand still
    // for a few pixels and then jump.
    eventData->useDragThreshold = false;
}

// Turns the pointer's place in the container into a fraction. It gives up without touching the
// value when there is no container, no length or no point on the rect's plane.
void Slider::DragTo(PointerEventData* eventData, Ref<Camera> camera)
{
    // The handle's parent is preferred as the track. A slider without a handle can still be
    // dragged along the parent of its fill.
    Ref<RectTransform> container = m_HandleContainer.IsNull() ? m_FillContainer : m_HandleContainer;
    if (!Alive(container.Get()))
        return;
    const int32_t axis = get_axis();
    const Rect rect = container->get_rect();
    const float length = rect.get_size().get_Item(axis);
    // Written as a negated comparison so that NaN is turned away along with zero and negative
    // lengths before the division.
    if (!(length > 0.0f))
        return;
    Vector2 local;
    if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(container, eventData->position, camera,
                                                                  local))
        return;
    // Local points are measured from the pivot, so the rect's own start is subtracted to count
    // from its edge. With a rect starting at -100, a length of 200, a pointer at 20 and a grip of
    // 5, this is 20 + 100 - 5 = 115, so t is 0.575, or 0.425 reversed.
    const float along =
        local.get_Item(axis) - rect.get_position().get_Item(axis) - m_GrabOffset.get_Item(axis);
    const float t = Mathf::Clamp01(along / length);
    set_fraction(get_reversed() ? 1.0f - t : t);
}

// Decides whether a navigation move changes the value or the selection. A slider that cannot be
// used leaves the move to the base class, so the selection can still leave it.
void Slider::OnMove(Ref<AxisEventData> eventData)
{
    if (!IsActive() || !IsInteractable())
    {
        Selectable::OnMove(eventData);
        return;
    }
    if (eventData->moveDir == kMoveDirectionNone)
        return;
    const float sign = AxisControl::MoveStepSign(this, eventData->moveDir, get_axis(), get_reversed());
    // Zero means that the move is not a step for this slider and goes on to navigation. A step
    // past the end is cut off by Constrain: in 0..10, 9.5 plus a step of 1 ends at 10.
    if (sign != 0.0f)
        SetValue(get_value() + sign * get_keyStep(), true);
    else
        Selectable::OnMove(eventData);
}

// The last argument is the axis of the search, 0 for left and right. An empty answer keeps moves
// along the slider free for changing its value.
Ref<Selectable> Slider::FindNeighbourLeft()
{
    return AxisControl::SearchesNoNeighbour(this, get_axis(), 0) ? Ref<Selectable>()
                                                                 : Selectable::FindNeighbourLeft();
}

Ref<Selectable> Slider::FindNeighbourRight()
{
    return AxisControl::SearchesNoNeighbour(this, get_axis(), 0) ? Ref<Selectable>()
                                                                 : Selectable::FindNeighbourRight();
}

// The same test for the vertical axis, 1, which concerns sliders that run up or down.
Ref<Selectable> Slider::FindNeighbourUp()
{
    return AxisControl::SearchesNoNeighbour(this, get_axis(), 1) ? Ref<Selectable>()
                                                                 : Selectable::FindNeighbourUp();
}

Ref<Selectable> Slider::FindNeighbourDown()
{
    return AxisControl::SearchesNoNeighbour(this, get_axis(), 1) ? Ref<Selectable>()
                                                                 : Selectable::FindNeighbourDown();
}

void Slider::ChangeDirection(SliderDirection direction, bool flipLayout)
{
    // Kept because set_direction overwrites the field and FlipLayout needs both directions to tell
    // what changed.
    const SliderDirection old = m_Direction;
    set_direction(direction);
    if (flipLayout)
        AxisControl::FlipLayout(this, static_cast<int32_t>(old), static_cast<int32_t>(m_Direction));
}

void Slider::OnEnable()
{
    Selectable::OnEnable();
    // Has to come before SetValue, which may lay the parts out from the cache.
    CacheParts();
    // Silent, since bringing a loaded number into range is not a change made by the user. The
    // layout that follows is still needed, because SetValue skips its own when the number already
    // fits.
    SetValue(m_StoredValue, false);
    LayoutParts();
}

void Slider::OnDisable()
{
    // Gives up the claim on the rects while the slider is off. OnEnable takes it again through
    // LayoutParts.
    m_Tracker.Clear();
    Selectable::OnDisable();
}

void Slider::OnRectTransformDimensionsChange()
{
    // An inactive slider can skip this, as OnEnable lays the parts out again.
    if (IsActive())
        LayoutParts();
}

// Animation has written the fields without passing through SetValue. The parts still stand where
// the last layout put them, so the old fraction is read back from them and compared with the new
// one to learn whether the listeners must be told.
void Slider::OnDidApplyAnimationProperties()
{
    m_StoredValue = Constrain(m_StoredValue);
    const int32_t axis = get_axis();
    const bool reversed = get_reversed();
    float old = get_fraction();
    if (Alive(m_FillContainer.Get()))
    {
        // Undoes what LayoutParts wrote: the fill fraction for a filled image, else the edge that
        // was moved. Reversed, an anchor minimum of 0.7 stands for the fraction 0.3.
        if (FillIsFilledImage())
            old = m_FillImage->get_fillFraction();
        else
            old = reversed ? 1.0f - m_FillRect->get_anchorMin().get_Item(axis)
                           : m_FillRect->get_anchorMax().get_Item(axis);
    }
    else if (Alive(m_HandleContainer.Get()))
    {
        const float at = m_HandleRect->get_anchorMin().get_Item(axis);
        old = reversed ? 1.0f - at : at;
    }
    // Must follow the reading above, since it overwrites the anchors that hold the old fraction.
    LayoutParts();
    if (old != get_fraction())
        m_ValueChanged->Invoke(m_StoredValue);
}

// ---- descriptions ----

void ZemblaDescribe(zembla::ClassBuilder<SliderDirection>& c)
{
    c.Name("OrvexEngine.UI", "SliderDirection").Image("OrvexEngine.UI").Flags(zembla::kTypeAttrPublic);
}
ZEMBLA_REGISTER(SliderDirection);

void ZemblaDescribe(zembla::ClassBuilder<SliderEvent>& c)
{
    c.Name("OrvexEngine.UI", "SliderEvent")
        .Image("OrvexEngine.UI")
        .Flags(zembla::kTypeAttrPublic | zembla::kTypeAttrSerializable);
    c.DeclaringClass<Slider>();
}
ZEMBLA_REGISTER(SliderEvent);

namespace
{
// Passed by address to the description below, which therefore holds a way to make the attribute
// and not a finished object.
zembla::Object* RequiresRectTransform()
{
    return zembla::New<RequiresComponentsAttribute>(Ref<zembla::SystemType>(TypeOf<RectTransform>()))
        .AsObject();
}
} // namespace

void ZemblaDescribe(zembla::ClassBuilder<Slider>& c)
{
    using T = Slider;
    c.Name("OrvexEngine.UI", "Slider").Image("OrvexEngine.UI").Flags(zembla::kTypeAttrPublic);
    c.Attribute<ComponentMenuAttribute>(&OrderedComponentMenu<"UI/Slider", 33>);
    c.Attribute<RequiresComponentsAttribute>(&RequiresRectTransform);
    c.Implements<IDragHandler>();
    c.Implements<IPotentialDragHandler>();
    c.Implements<ICanvasElement>();
    // The fields marked SerializeField are the settings that are saved. Those marked as not
    // serialized hold caches, the grip or the tracker, and the caches are found again by
    // CacheParts in OnEnable.
    ZEMBLA_FIELD(c, T, m_FillRect, zembla::kFieldAttrPrivate).Attribute<SerializeField>();
    ZEMBLA_FIELD(c, T, m_HandleRect, zembla::kFieldAttrPrivate).Attribute<SerializeField>();
    ZEMBLA_FIELD(c, T, m_Direction, zembla::kFieldAttrPrivate).Attribute<SerializeField>();
    ZEMBLA_FIELD(c, T, m_MinValue, zembla::kFieldAttrPrivate).Attribute<SerializeField>();
    ZEMBLA_FIELD(c, T, m_MaxValue, zembla::kFieldAttrPrivate).Attribute<SerializeField>();
    ZEMBLA_FIELD(c, T, m_IntegersOnly, zembla::kFieldAttrPrivate).Attribute<SerializeField>();
    ZEMBLA_FIELD(c, T, m_StoredValue, zembla::kFieldAttrPrivate).Attribute<SerializeField>();
    ZEMBLA_FIELD(c, T, m_ValueChanged, zembla::kFieldAttrPrivate).Attribute<SerializeField>();
    ZEMBLA_FIELD(c, T, m_FillImage, zembla::kFieldAttrPrivate | zembla::kFieldAttrNotSerialized);
    ZEMBLA_FIELD(c, T, m_FillTransform, zembla::kFieldAttrPrivate | zembla::kFieldAttrNotSerialized);
    ZEMBLA_FIELD(c, T, m_FillContainer, zembla::kFieldAttrPrivate | zembla::kFieldAttrNotSerialized);
    ZEMBLA_FIELD(c, T, m_HandleTransform, zembla::kFieldAttrPrivate | zembla::kFieldAttrNotSerialized);
    ZEMBLA_FIELD(c, T, m_HandleContainer, zembla::kFieldAttrPrivate | zembla::kFieldAttrNotSerialized);
    ZEMBLA_FIELD(c, T, m_GrabOffset, zembla::kFieldAttrPrivate | zembla::kFieldAttrNotSerialized);
    ZEMBLA_FIELD(c, T, m_Tracker, zembla::kFieldAttrPrivate | zembla::kFieldAttrNotSerialized);
    c.Method<&T::Ctor>(".ctor", zembla::kMethodAttrFamily);
    // SpecialName marks property accessors in .NET metadata, so the get and set pairs carry it and
    // ordinary methods do not.
    constexpr uint32_t kAccessor = zembla::kMethodAttrPublic | zembla::kMethodAttrSpecialName;
    c.Method<&T::get_fillRect>("get_fillRect", kAccessor);
    c.Method<&T::set_fillRect>("set_fillRect", kAccessor);
    c.Method<&T::get_handleRect>("get_handleRect", kAccessor);
    c.Method<&T::set_handleRect>("set_handleRect", kAccessor);
    c.Method<&T::get_direction>("get_direction", kAccessor);
    c.Method<&T::set_direction>("set_direction", kAccessor);
    c.Method<&T::get_minValue>("get_minValue", kAccessor);
    c.Method<&T::set_minValue>("set_minValue", kAccessor);
    c.Method<&T::get_maxValue>("get_maxValue", kAccessor);
    c.Method<&T::set_maxValue>("set_maxValue", kAccessor);
    c.Method<&T::get_integersOnly>("get_integersOnly", kAccessor);
    c.Method<&T::set_integersOnly>("set_integersOnly", kAccessor);
    c.Method<&T::get_valueChanged>("get_valueChanged", kAccessor);
    c.Method<&T::set_valueChanged>("set_valueChanged", kAccessor);
    c.Method<&T::get_fraction>("get_fraction", kAccessor);
    c.Method<&T::set_fraction>("set_fraction", kAccessor);
    c.Method<&T::get_keyStep>("get_keyStep", kAccessor);
    c.Method<&T::ChangeDirection>("ChangeDirection", zembla::kMethodAttrPublic);
    constexpr uint32_t kVirtual = zembla::kMethodAttrPublic | zembla::kMethodAttrVirtual;
    c.Method<&T::get_value>("get_value", kVirtual | zembla::kMethodAttrSpecialName);
    c.Method<&T::set_value>("set_value", kVirtual | zembla::kMethodAttrSpecialName);
    c.Method<&T::RebuildForStage>("RebuildForStage", kVirtual);
    c.Method<&T::OnLayoutPassDone>("OnLayoutPassDone", kVirtual);
    c.Method<&T::OnGraphicPassDone>("OnGraphicPassDone", kVirtual);
    c.Method<&T::SetValue>("SetValue", zembla::kMethodAttrFamily | zembla::kMethodAttrVirtual);
    c.Method<&T::get_elementTransform>("get_elementTransform", kVirtual | zembla::kMethodAttrSpecialName);
    c.Method<&T::IsElementDestroyed>("IsElementDestroyed", kVirtual);
    c.Method<&T::OnPointerDown>("OnPointerDown", kVirtual);
    c.Method<&T::OnDrag>("OnDrag", kVirtual);
    c.Method<&T::OnPotentialDrag>("OnPotentialDrag", kVirtual);
    c.Method<&T::OnMove>("OnMove", kVirtual);
    c.Method<&T::FindNeighbourLeft>("FindNeighbourLeft", kVirtual);
    c.Method<&T::FindNeighbourRight>("FindNeighbourRight", kVirtual);
    c.Method<&T::FindNeighbourUp>("FindNeighbourUp", kVirtual);
    c.Method<&T::FindNeighbourDown>("FindNeighbourDown", kVirtual);
    constexpr uint32_t kOverride = zembla::kMethodAttrFamily | zembla::kMethodAttrVirtual;
    c.Method<&T::OnEnable>("OnEnable", kOverride);
    c.Method<&T::OnDisable>("OnDisable", kOverride);
    c.Method<&T::OnDidApplyAnimationProperties>("OnDidApplyAnimationProperties", kOverride);
    c.Method<&T::OnRectTransformDimensionsChange>("OnRectTransformDimensionsChange", kOverride);
}
ZEMBLA_REGISTER(Slider);
} // namespace OrvexEngine
