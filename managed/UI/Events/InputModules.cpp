/*
 * Turns mouse and touch input into per-pointer records and sends the UI events that follow from
 * them. A record is fetched or created by pointer id, refreshed with position, delta and the first
 * valid raycast result, and then passed through press, hover and drag handling. Records live in
 * one map across frames, because press, click and drag decisions compare the current state with
 * what earlier frames stored. The base class supplies the event system link, reusable event
 * records and hover tracking. Handlers run synchronously in the middle of these steps, so the
 * order of field writes and sends is part of the behaviour.
 */
#include "managed/UI/Events/InputModules.h"

#include "managed/OrvexEngine/AttributeHelperEngine.h"
#include "managed/OrvexEngine/GameObjectActivity.h"
#include "managed/OrvexEngine/Time.h"
#include "managed/UI/Events/EventDispatch.h"

#include <cmath>
#include <string>

namespace OrvexEngine
{
using zembla::Ref;

namespace
{
// Goes through the engine's Object comparison instead of a raw pointer test, so whatever the
// engine treats as equal to null, not only a null reference, counts as not live.
bool IsLive(OrvexEngine::Object* object)
{
    return OrvexEngine::Object::op_Inequality(object, nullptr);
}

// Two references that the engine treats as null compare equal here, so callers also get true when
// neither side has an object.
bool SameObject(OrvexEngine::Object* a, OrvexEngine::Object* b)
{
    return OrvexEngine::Object::op_Equality(a, b);
}

// Touches the platform reports as indirect.
constexpr int32_t kIndirectTouch = 1;

Vector2 MousePosition()
{
    const Vector3 mouse = Input::get_mousePosition();
    return Vector2(mouse.x, mouse.y);
}
} // namespace

// ---- InputModuleBase ----

void InputModuleBase::Ctor()
{
    m_RaycastResultCache = zembla::New<zembla::List<UIRaycastResult>>();
}

// One record is reused for all calls, so a caller that keeps the result sees it overwritten by the
// next move. The event system is bound when the record is first made.
Ref<AxisEventData> InputModuleBase::PrepareAxisEventData(float x, float y, float moveDeadZone)
{
    if (m_AxisEventData.IsNull())
        m_AxisEventData = zembla::New<AxisEventData>(m_EventSystem);
    // The field is declared with a different reference type. The unchecked cast relies on the
    // field holding nothing but the AxisEventData created above.
    Ref<AxisEventData> axis = Ref<AxisEventData>::FromObjectUnchecked(m_AxisEventData.AsObject());
    axis->Reset();
    axis->moveVector = Vector2(x, y);
    axis->moveDir = MoveDirectionOf(x, y, moveDeadZone);
    return axis;
}

// Like the axis record, this is a single shared instance that is reset on each call, so its
// contents are good only until the next call.
Ref<EventData> InputModuleBase::PrepareEventData()
{
    if (m_BaseEventData.IsNull())
        m_BaseEventData = zembla::New<EventData>(m_EventSystem);
    m_BaseEventData->Reset();
    return m_BaseEventData;
}

bool InputModuleBase::ShouldActivate()
{
    return get_enabled() && IsGameObjectActiveInHierarchy(this);
}

// The event system is looked up on the module's own game object, and must be stored before
// RefreshModules so that the module list is rebuilt through it. The reference is kept after
// disabling, which is why OnDisable tests it again.
void InputModuleBase::OnEnable()
{
    UIBehaviour::OnEnable();
    m_EventSystem = get_gameObject()->GetComponent<EventSystem>();
    if (IsLive(m_EventSystem.Get()))
        m_EventSystem->RefreshModules();
}

void InputModuleBase::OnDisable()
{
    if (IsLive(m_EventSystem.Get()))
        m_EventSystem->RefreshModules();
    UIBehaviour::OnDisable();
}

// Takes the candidates in the order given, so the list must already be sorted, as RaycastAll
// leaves it. With no live object it returns a default result. The result is returned by value, so
// it stays valid after the caller clears the list.
UIRaycastResult InputModuleBase::FirstValidResult(Ref<zembla::List<UIRaycastResult>> candidates)
{
    const int32_t count = candidates->get_Count();
    for (int32_t i = 0; i < count; ++i)
    {
        const UIRaycastResult& candidate = candidates->_items->Data()[i];
        if (IsLive(candidate.gameObject.Get()))
            return candidate;
    }
    return UIRaycastResult();
}

// Compares squared lengths to avoid a square root, then picks the axis with the larger magnitude;
// a tie goes to the vertical axis. With dead zone 0.5, (0.3, 0.3) gives 0.18 < 0.25 and so None,
// while (0.6, 0.6) gives 0.72 and so Up. The dead zone must be non-zero for a zero vector to give
// None.
MoveDirection InputModuleBase::MoveDirectionOf(float x, float y, float deadZone)
{
    if (x * x + y * y < deadZone * deadZone)
        return kMoveDirectionNone;
    if (std::fabs(x) > std::fabs(y))
        return x > 0.0f ? kMoveDirectionRight : kMoveDirectionLeft;
    return y > 0.0f ? kMoveDirectionUp : kMoveDirectionDown;
}

// Each transform on the way up from a is compared with the whole parent chain of b, so the first
// match is the deepest shared one. The objects themselves count: if a is a parent of b, the result
// is a. Separate hierarchies give null.
Ref<GameObject> InputModuleBase::CommonAncestor(Ref<GameObject> a, Ref<GameObject> b)
{
    if (!IsLive(a.Get()) || !IsLive(b.Get()))
        return nullptr;
    for (Transform* t1 = a->get_transform(); IsLive(t1); t1 = t1->get_parent())
        for (Transform* t2 = b->get_transform(); IsLive(t2); t2 = t2->get_parent())
            if (t1 == t2)
                return t1->get_gameObject();
    return nullptr;
}

// Sends exit and enter events only for the part of the hierarchy that changed. Moving from C in
// A/B/C to D in A/D finds the common ancestor A, sends exit to C and then B, and enter to D; A
// gets neither. The hovered list goes from C, B, A to A, D.
void InputModuleBase::UpdateHover(Ref<PointerEventData> pointerEvent, Ref<GameObject> newEnterTarget)
{
    const bool targetLive = IsLive(newEnterTarget.Get());
    // Without a live target or a live previous object there is no pair of chains to compare, so
    // the stored hovered list tells who still needs an exit event. If the target is live, the code
    // goes on and enters its whole chain.
    if (!targetLive || !IsLive(pointerEvent->pointerEnter.Get()))
    {
        zembla::List<Ref<GameObject>>* hovered = pointerEvent->hovered.Get();
        for (int32_t i = 0; i < hovered->get_Count(); ++i)
            EventDispatch::Send(hovered->get_Item(i), pointerEvent, EventDispatch::pointerExitHandler);
        hovered->Clear();
        if (!targetLive)
        {
            pointerEvent->pointerEnter = nullptr;
            return;
        }
    }
    if (SameObject(pointerEvent->pointerEnter.Get(), newEnterTarget.Get()))
        return;

    Ref<GameObject> root = CommonAncestor(pointerEvent->pointerEnter, newEnterTarget);
    Transform* rootTransform = IsLive(root.Get()) ? root->get_transform() : nullptr;
    if (IsLive(pointerEvent->pointerEnter.Get()))
    {
        for (Transform* t = pointerEvent->pointerEnter->get_transform(); IsLive(t); t = t->get_parent())
        {
            // The common ancestor and everything above it stay hovered, so the walk ends before
            // reaching it.
            if (rootTransform != nullptr && t == rootTransform)
                break;
            Ref<GameObject> left = t->get_gameObject();
            EventDispatch::Send(left, pointerEvent, EventDispatch::pointerExitHandler);
            zembla::List<Ref<GameObject>>* hovered = pointerEvent->hovered.Get();
            for (int32_t i = 0; i < hovered->get_Count(); ++i)
                if (hovered->get_Item(i).Get() == left.Get())
                {
                    hovered->RemoveAt(i);
                    break;
                }
        }
    }
    // Set before the enter events go out, so their handlers already see the new object as
    // pointerEnter.
    pointerEvent->pointerEnter = newEnterTarget;
    for (Transform* t = newEnterTarget->get_transform(); IsLive(t); t = t->get_parent())
    {
        Ref<GameObject> entered = t->get_gameObject();
        if (root.Get() != nullptr && entered.Get() == root.Get())
            break;
        EventDispatch::Send(entered, pointerEvent, EventDispatch::pointerEnterHandler);
        pointerEvent->hovered->Add(entered);
    }
}

// ---- MouseButtonStates ----

Ref<ButtonStateEntry> MouseButtonStates::GetButtonState(PointerButton button)
{
    const int32_t count = m_TrackedButtons->get_Count();
    for (int32_t i = 0; i < count; ++i)
    {
        Ref<ButtonStateEntry> entry = m_TrackedButtons->get_Item(i);
        if (entry->button == button)
            return entry;
    }
    Ref<ButtonStateEntry> entry = zembla::New<ButtonStateEntry>();
    entry->button = button;
    entry->eventData = zembla::New<MouseButtonFrameData>();
    m_TrackedButtons->Add(entry);
    return entry;
}

void MouseButtonStates::SetButtonState(PointerButton button, ButtonFrameState stateForMouseButton,
                                       Ref<PointerEventData> data)
{
    Ref<ButtonStateEntry> entry = GetButtonState(button);
    entry->eventData->buttonState = stateForMouseButton;
    entry->eventData->buttonData = data;
}

// ---- PointerInputModule ----

void PointerInputModule::Ctor()
{
    InputModuleBase::Ctor();
    m_PointerData = zembla::New<RecordMap>();
    m_MouseState = zembla::New<MouseButtonStates>();
}

// Returns true only when a record was created, not when one was found. Callers use this to
// recognise a pointer's first frame. With create false, an unknown id leaves the map unchanged.
bool PointerInputModule::GetPointerRecord(int32_t id, Ref<PointerEventData>& data, bool create)
{
    if (m_PointerData->TryGetValue(id, &data))
        return false;
    if (!create)
        return false;
    data = zembla::New<PointerEventData>(m_EventSystem);
    data->pointerId = id;
    m_PointerData->Add(id, data);
    return true;
}

Ref<PointerEventData> PointerInputModule::LastPointerRecord(int32_t id)
{
    Ref<PointerEventData> data;
    GetPointerRecord(id, data, false);
    return data;
}

// The map key is read from the record, so pointerId must still be the id under which it was added.
void PointerInputModule::RemovePointerRecord(Ref<PointerEventData> data)
{
    m_PointerData->Remove(data->pointerId);
}

// Refreshes the record of one finger and reports its transitions. A finger without a record counts
// as pressed whatever its phase, and a cancelled touch counts as released. Both flags can be true
// in one call, for instance when a new finger is already in the Ended phase.
Ref<PointerEventData> PointerInputModule::TouchPointerRecord(const Touch& input, bool& pressed,
                                                             bool& released)
{
    Ref<PointerEventData> data;
    const bool created = GetPointerRecord(input.get_fingerId(), data, true);
    data->Reset();
    const TouchPhase phase = input.get_phase();
    pressed = created || phase == TouchPhase::Began;
    released = phase == TouchPhase::Canceled || phase == TouchPhase::Ended;
    if (created)
        data->position = input.get_position();
    // The delta needs the previous position, so it is computed before position is overwritten:
    // from (10, 10) to (14, 13) it is (4, 3). A press starts with zero, which keeps ProcessDrag
    // from acting on it.
    data->delta = pressed ? Vector2(0.0f, 0.0f) : input.get_position() - data->position;
    data->position = input.get_position();
    data->button = kPointerButtonLeft;
    m_EventSystem->RaycastAll(data, m_RaycastResultCache);
    data->pointerCurrentRaycast = FirstValidResult(m_RaycastResultCache);
    // The results list is shared by all pointers of the module; emptying it after use also drops
    // its references to the objects that were hit.
    m_RaycastResultCache->Clear();
    return data;
}

// Copies only where the pointer is and what it is over. Press, drag and click fields are left
// alone, so each mouse button keeps its own press history.
void PointerInputModule::CopyPointerState(Ref<PointerEventData> from, Ref<PointerEventData> to)
{
    to->position = from->position;
    to->delta = from->delta;
    to->scrollDelta = from->scrollDelta;
    to->pointerCurrentRaycast = from->pointerCurrentRaycast;
    to->pointerEnter = from->pointerEnter;
}

// Down and up can both be reported in one frame for a quick click, so that pair is tested first;
// otherwise the release would be lost behind the press.
ButtonFrameState PointerInputModule::MouseButtonFrameState(int32_t buttonId)
{
    const bool down = Input::GetMouseButtonDown(buttonId);
    const bool up = Input::GetMouseButtonUp(buttonId);
    if (down && up)
        return ButtonFrameState::PressedAndReleased;
    if (down)
        return ButtonFrameState::Pressed;
    if (up)
        return ButtonFrameState::Released;
    return ButtonFrameState::NotChanged;
}

// Compares squared distances, and reaching the threshold exactly is enough. From (100, 100) to
// (106, 108) with threshold 10, 36 + 64 = 100 is not below 100, so the drag may begin.
bool PointerInputModule::PassesDragThreshold(Vector2 pressPos, Vector2 currentPos, float threshold,
                                             bool useDragThreshold)
{
    if (!useDragThreshold)
        return true;
    const float dx = pressPos.x - currentPos.x;
    const float dy = pressPos.y - currentPos.y;
    return dx * dx + dy * dy >= threshold * threshold;
}

// Raycasts once, for the left button, and copies the outcome to the right and middle records,
// since all three share one cursor. The returned object is the same on each call and is
// overwritten by the next one.
Ref<MouseButtonStates> PointerInputModule::GatherMouseState(int32_t)
{
    Ref<PointerEventData> left;
    const bool created = GetPointerRecord(kMouseLeftId, left, true);
    left->Reset();
    const Vector2 mouse = MousePosition();
    // A new record takes the current position first, so its first delta is zero instead of a jump
    // from the default position.
    if (created)
        left->position = mouse;
    left->delta = mouse - left->position;
    left->position = mouse;
    left->scrollDelta = Input::get_mouseScrollDelta();
    left->button = kPointerButtonLeft;
    m_EventSystem->RaycastAll(left, m_RaycastResultCache);
    left->pointerCurrentRaycast = FirstValidResult(m_RaycastResultCache);
    m_RaycastResultCache->Clear();

    Ref<PointerEventData> right;
    GetPointerRecord(kMouseRightId, right, true);
    CopyPointerState(left, right);
    right->button = kPointerButtonRight;
    Ref<PointerEventData> middle;
    GetPointerRecord(kMouseMiddleId, middle, true);
    CopyPointerState(left, middle);
    middle->button = kPointerButtonMiddle;

    m_MouseState->SetButtonState(kPointerButtonLeft, MouseButtonFrameState(0), left);
    m_MouseState->SetButtonState(kPointerButtonRight, MouseButtonFrameState(1), right);
    m_MouseState->SetButtonState(kPointerButtonMiddle, MouseButtonFrameState(2), middle);
    return m_MouseState;
}

void PointerInputModule::ProcessMove(Ref<PointerEventData> pointerEvent)
{
    UpdateHover(pointerEvent, pointerEvent->pointerCurrentRaycast.gameObject);
}

// Does nothing for a pointer that did not move. Otherwise it begins a drag once the threshold is
// passed and then sends a drag event on each moving frame, starting with the frame in which the
// drag began.
void PointerInputModule::ProcessDrag(Ref<PointerEventData> pointerEvent)
{
    const Vector2 delta = pointerEvent->delta;
    if (!(delta.x * delta.x + delta.y * delta.y > 0.0f))
        return;
    if (IsLive(pointerEvent->pointerDrag.Get()) && !pointerEvent->dragging &&
        PassesDragThreshold(pointerEvent->pressPosition, pointerEvent->position,
                            static_cast<float>(m_EventSystem->get_dragThreshold()),
                            pointerEvent->useDragThreshold))
    {
        EventDispatch::Send(pointerEvent->pointerDrag, pointerEvent, EventDispatch::beginDragHandler);
        // Set after the send, so a begin-drag handler still sees dragging as false. The drag
        // object is tested again below because that handler may have destroyed or replaced it.
        pointerEvent->dragging = true;
    }
    if (pointerEvent->dragging && IsLive(pointerEvent->pointerDrag.Get()))
    {
        // When the drag belongs to another object than the press, such as a scroll area around a
        // button, the pressed object gets its pointer-up now and loses the click. If one object
        // handles both, the press stays and may still end in a click.
        if (!SameObject(pointerEvent->get_pointerPress().Get(), pointerEvent->pointerDrag.Get()))
        {
            EventDispatch::Send(pointerEvent->get_pointerPress(), pointerEvent,
                                EventDispatch::pointerUpHandler);
            pointerEvent->eligibleForClick = false;
            pointerEvent->set_pointerPress(nullptr);
            pointerEvent->rawPointerPress = nullptr;
        }
        EventDispatch::Send(pointerEvent->pointerDrag, pointerEvent, EventDispatch::dragHandler);
    }
}

// Answers from the last stored hover state without a new raycast; an id that has no record gives
// false.
bool PointerInputModule::IsPointerOverObject(int32_t pointerId)
{
    Ref<PointerEventData> data = LastPointerRecord(pointerId);
    return data.Get() != nullptr && IsLive(data->pointerEnter.Get());
}

// The exit events need the records, so the hovers are ended before the map is cleared. Later input
// then starts with new records, which counts as a first frame for each pointer.
void PointerInputModule::ClearSelection()
{
    Ref<EventData> baseEventData = PrepareEventData();
    for (int32_t i = 0; i < m_PointerData->get_Count(); ++i)
        UpdateHover(m_PointerData->ValueAt(i), nullptr);
    m_PointerData->Clear();
    m_EventSystem->SetSelected(nullptr, baseEventData);
}

// Only clears the selection and never selects the pressed object. Pressing a child of the selected
// object keeps the selection if the handler found from that child is the selected object.
void PointerInputModule::DeselectIfOther(Ref<GameObject> currentOverGo, Ref<EventData> pointerEvent)
{
    Ref<GameObject> selectHandler =
        EventDispatch::FindHandlerObject(currentOverGo, EventDispatch::selectHandler);
    if (!SameObject(selectHandler.Get(), m_EventSystem->get_currentSelected().Get()))
        m_EventSystem->SetSelected(nullptr, pointerEvent);
}

// Handles press and release independently, press first, so a pointer that does both in one frame
// gets the full sequence. Drag state left by the press is what the release later uses to choose
// between click and drop.
void PointerInputModule::ProcessPress(Ref<PointerEventData> pointerEvent, bool pressed, bool released,
                                      bool hoverOnPress)
{
    Ref<GameObject> currentOverGo = pointerEvent->pointerCurrentRaycast.gameObject;
    if (pressed)
    {
        pointerEvent->eligibleForClick = true;
        pointerEvent->delta = Vector2(0.0f, 0.0f);
        pointerEvent->dragging = false;
        // Set before the potential-drag event below, so a handler that turns it off there lets
        // ProcessDrag begin the drag without a threshold.
        pointerEvent->useDragThreshold = true;
        pointerEvent->pressPosition = pointerEvent->position;
        pointerEvent->pointerPressRaycast = pointerEvent->pointerCurrentRaycast;
        DeselectIfOther(currentOverGo, pointerEvent);
        // A touch has no hover movement before it lands, so the enter events must come before
        // pointer-down. Callers that track hover separately pass false for hoverOnPress.
        if (hoverOnPress && !SameObject(pointerEvent->pointerEnter.Get(), currentOverGo.Get()))
        {
            UpdateHover(pointerEvent, currentOverGo);
            pointerEvent->pointerEnter = currentOverGo;
        }
        Ref<GameObject> newPressed =
            EventDispatch::SendUpwards(currentOverGo, pointerEvent, EventDispatch::pointerDownHandler);
        // If nobody takes pointer-down, the click handler becomes the pressed object, so an object
        // that handles only clicks can still match on release.
        if (!IsLive(newPressed.Get()))
            newPressed = EventDispatch::FindHandlerObject(currentOverGo, EventDispatch::pointerClickHandler);
        const float now = Time::get_unscaledTime();
        if (SameObject(newPressed.Get(), pointerEvent->get_lastPress().Get()))
        {
            // Counts presses by the time between them: a second press on the same object 0.2
            // seconds later raises the count from 1 to 2, while a gap of 0.3 or more restarts at
            // 1.
            pointerEvent->clickCount =
                now - pointerEvent->clickTime < 0.3f ? pointerEvent->clickCount + 1 : 1;
            pointerEvent->clickTime = now;
        }
        else
        {
            pointerEvent->clickCount = 1;
        }
        pointerEvent->set_pointerPress(newPressed);
        pointerEvent->rawPointerPress = currentOverGo;
        pointerEvent->clickTime = now;
        pointerEvent->pointerDrag =
            EventDispatch::FindHandlerObject(currentOverGo, EventDispatch::dragHandler);
        if (IsLive(pointerEvent->pointerDrag.Get()))
            EventDispatch::Send(pointerEvent->pointerDrag, pointerEvent,
                                EventDispatch::initializePotentialDrag);
    }
    if (released)
    {
        EventDispatch::Send(pointerEvent->get_pointerPress(), pointerEvent, EventDispatch::pointerUpHandler);
        Ref<GameObject> clickHandler =
            EventDispatch::FindHandlerObject(currentOverGo, EventDispatch::pointerClickHandler);
        const bool dragging = IsLive(pointerEvent->pointerDrag.Get()) && pointerEvent->dragging;
        // A click requires that the object pressed is also the click handler under the pointer
        // now. Drop is the alternative, so one release does not send both. If press and drag
        // objects differ, ProcessDrag has already cleared eligibleForClick, which leads a drag
        // release to the drop branch.
        if (SameObject(pointerEvent->get_pointerPress().Get(), clickHandler.Get()) &&
            pointerEvent->eligibleForClick)
            EventDispatch::Send(pointerEvent->get_pointerPress(), pointerEvent,
                                EventDispatch::pointerClickHandler);
        else if (dragging)
            EventDispatch::SendUpwards(currentOverGo, pointerEvent, EventDispatch::dropHandler);
        pointerEvent->eligibleForClick = false;
        pointerEvent->set_pointerPress(nullptr);
        pointerEvent->rawPointerPress = nullptr;
        // The flag was captured earlier, and end-drag is sent after drop but before pointerDrag is
        // cleared, because pointerDrag is the receiver.
        if (dragging)
            EventDispatch::Send(pointerEvent->pointerDrag, pointerEvent, EventDispatch::endDragHandler);
        pointerEvent->dragging = false;
        pointerEvent->pointerDrag = nullptr;
    }
}

void PointerInputModule::ProcessTouchPress(Ref<PointerEventData> pointerEvent, bool pressed, bool released)
{
    ProcessPress(pointerEvent, pressed, released, true);
    if (released)
    {
        // A lifted finger leaves what it was over.
        EventDispatch::SendUpwards(pointerEvent->pointerEnter, pointerEvent,
                                   EventDispatch::pointerExitHandler);
        pointerEvent->pointerEnter = nullptr;
    }
}

// Skips indirect touches but still counts them in the return value, so true means the platform
// reported touches, not that one was processed.
bool PointerInputModule::ProcessTouchList()
{
    const int32_t count = Input::get_touchCount();
    for (int32_t i = 0; i < count; ++i)
    {
        const Touch touch = Input::GetTouch(i);
        if (touch.get_type() == kIndirectTouch)
            continue;
        bool pressed = false;
        bool released = false;
        Ref<PointerEventData> pointer = TouchPointerRecord(touch, pressed, released);
        ProcessTouchPress(pointer, pressed, released);
        if (released)
        {
            // Dropping the record makes a later touch with the same finger id start as new, and
            // therefore as pressed. A finger still down keeps its record and goes on to hover and
            // drag handling.
            RemovePointerRecord(pointer);
        }
        else
        {
            ProcessMove(pointer);
            ProcessDrag(pointer);
        }
    }
    return count > 0;
}

// Lists each stored pointer with its id for debugging; the tags in the text are rich-text markup.
Ref<zembla::String> PointerInputModule::ToString()
{
    std::string text = std::string("<b>Pointer Input Module of type: </b>") +
                       zembla::ClassFullName(GetManagedClass()) + "\n\n";
    for (int32_t i = 0; i < m_PointerData->get_Count(); ++i)
    {
        Ref<PointerEventData> data = m_PointerData->ValueAt(i);
        if (data.IsNull())
            continue;
        text += "<B>Pointer:</b> " + std::to_string(m_PointerData->KeyAt(i)) + "\n" +
                data->ToString()->ToUtf8() + "\n";
    }
    return zembla::String::FromUtf8(text.c_str());
}

namespace
{
// Builds the attribute by which a module requires an EventSystem on its game object, the component
// that InputModuleBase::OnEnable looks up.
zembla::Object* RequiresEventSystem()
{
    return zembla::New<RequiresComponentsAttribute>(Ref<zembla::SystemType>(TypeOf<EventSystem>()))
        .AsObject();
}
} // namespace

void ZemblaDescribe(zembla::ClassBuilder<ButtonFrameState>& c)
{
    c.Name("OrvexEngine.EventSystems", "ButtonFrameState")
        .Image("OrvexEngine.UI")
        .Flags(zembla::kTypeAttrPublic);
}
ZEMBLA_REGISTER(ButtonFrameState);

void ZemblaDescribe(zembla::ClassBuilder<InputModuleBase>& c)
{
    using B = InputModuleBase;
    c.Name("OrvexEngine.EventSystems", "InputModuleBase")
        .Image("OrvexEngine.UI")
        .Flags(zembla::kTypeAttrPublic | zembla::kTypeAttrAbstract);
    c.Attribute<RequiresComponentsAttribute>(&RequiresEventSystem);
    // These fields are runtime state kept out of saved data; Ctor, OnEnable and the Prepare
    // methods fill them.
    constexpr uint32_t kRuntime = zembla::kFieldAttrPrivate | zembla::kFieldAttrNotSerialized;
    ZEMBLA_FIELD(c, B, m_RaycastResultCache, zembla::kFieldAttrFamily | zembla::kFieldAttrNotSerialized);
    ZEMBLA_FIELD(c, B, m_AxisEventData, kRuntime);
    ZEMBLA_FIELD(c, B, m_EventSystem, kRuntime);
    ZEMBLA_FIELD(c, B, m_BaseEventData, kRuntime);
    c.Method<&B::Ctor>(".ctor", zembla::kMethodAttrFamily);
    constexpr uint32_t kVirtual = zembla::kMethodAttrPublic | zembla::kMethodAttrVirtual;
    c.Method<&B::Process>("Process", kVirtual | zembla::kMethodAttrAbstract);
    c.Method<&B::PrepareAxisEventData>("PrepareAxisEventData", kVirtual);
    c.Method<&B::PrepareEventData>("PrepareEventData", kVirtual);
    c.Method<&B::IsPointerOverObject>("IsPointerOverObject", kVirtual);
    c.Method<&B::ShouldActivate>("ShouldActivate", kVirtual);
    c.Method<&B::Deactivate>("Deactivate", kVirtual);
    c.Method<&B::Activate>("Activate", kVirtual);
    c.Method<&B::TickModule>("TickModule", kVirtual);
    c.Method<&B::IsSupported>("IsSupported", kVirtual);
    constexpr uint32_t kMessage = zembla::kMethodAttrFamily | zembla::kMethodAttrVirtual;
    c.Method<&B::OnEnable>("OnEnable", kMessage);
    c.Method<&B::OnDisable>("OnDisable", kMessage);
}
ZEMBLA_REGISTER(InputModuleBase);

void ZemblaDescribe(zembla::ClassBuilder<MouseButtonFrameData>& c)
{
    c.Name("OrvexEngine.EventSystems", "MouseButtonFrameData")
        .Image("OrvexEngine.UI")
        .Flags(zembla::kTypeAttrPublic);
    ZEMBLA_FIELD(c, MouseButtonFrameData, buttonState, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, MouseButtonFrameData, buttonData, zembla::kFieldAttrPublic);
}
ZEMBLA_REGISTER(MouseButtonFrameData);

void ZemblaDescribe(zembla::ClassBuilder<ButtonStateEntry>& c)
{
    c.Name("OrvexEngine.EventSystems", "ButtonStateEntry")
        .Image("OrvexEngine.UI")
        .Flags(zembla::kTypeAttrPublic);
    ZEMBLA_FIELD(c, ButtonStateEntry, button, zembla::kFieldAttrPrivate);
    ZEMBLA_FIELD(c, ButtonStateEntry, eventData, zembla::kFieldAttrPrivate);
}
ZEMBLA_REGISTER(ButtonStateEntry);

void ZemblaDescribe(zembla::ClassBuilder<MouseButtonStates>& c)
{
    c.Name("OrvexEngine.EventSystems", "MouseButtonStates")
        .Image("OrvexEngine.UI")
        .Flags(zembla::kTypeAttrPublic);
    ZEMBLA_FIELD(c, MouseButtonStates, m_TrackedButtons,
                 zembla::kFieldAttrPrivate | zembla::kFieldAttrInitOnly);
    c.Method<&MouseButtonStates::Ctor>(".ctor", zembla::kMethodAttrPublic);
}
ZEMBLA_REGISTER(MouseButtonStates);

void ZemblaDescribe(zembla::ClassBuilder<PointerInputModule>& c)
{
    using P = PointerInputModule;
    c.Name("OrvexEngine.EventSystems", "PointerInputModule")
        .Image("OrvexEngine.UI")
        .Flags(zembla::kTypeAttrPublic | zembla::kTypeAttrAbstract);
    ZEMBLA_FIELD(c, P, m_PointerData, zembla::kFieldAttrFamily | zembla::kFieldAttrNotSerialized);
    ZEMBLA_FIELD(c, P, m_MouseState, zembla::kFieldAttrPrivate | zembla::kFieldAttrNotSerialized);
    c.Method<&P::Ctor>(".ctor", zembla::kMethodAttrFamily);
    constexpr uint32_t kVirtual = zembla::kMethodAttrFamily | zembla::kMethodAttrVirtual;
    // GatherMouseState is overloaded, so the cast picks which overload is registered; both share
    // one managed name and differ in their parameters.
    c.Method<static_cast<Ref<MouseButtonStates> (P::*)()>(&P::GatherMouseState)>("GatherMouseState",
                                                                                 kVirtual);
    c.Method<static_cast<Ref<MouseButtonStates> (P::*)(int32_t)>(&P::GatherMouseState)>("GatherMouseState",
                                                                                        kVirtual);
    c.Method<&P::ProcessMove>("ProcessMove", kVirtual);
    c.Method<&P::ProcessDrag>("ProcessDrag", kVirtual);
    // Registered as public, unlike the other virtual methods here, to match the base class method
    // it overrides.
    c.Method<&P::IsPointerOverObject>("IsPointerOverObject",
                                      zembla::kMethodAttrPublic | zembla::kMethodAttrVirtual);
    c.Method<&P::ClearSelection>("ClearSelection", zembla::kMethodAttrFamily);
    c.Method<&P::DeselectIfOther>("DeselectIfOther", zembla::kMethodAttrFamily);
}
ZEMBLA_REGISTER(PointerInputModule);
} // namespace OrvexEngine
