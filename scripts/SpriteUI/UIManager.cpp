/*
 * Turns touches or the mouse into presses, releases and hover on UI items, one pass per frame.
 * Update sorts the registered cameras by depth, builds touch records, hit-tests their positions
 * through those cameras and tells the items what happened; the input and scroll events follow.
 * Single-touch mode keeps one pressed item and also follows hover, while multi-touch mode keeps a
 * list of presses matched by finger id. Hit tests read the sorted list, so SortCameras has to run
 * before input is processed. A pass made with input disabled finds no touches, which is how open
 * presses get released.
 */
#include "scripts/SpriteUI/UIManager.h"

#include "managed/OrvexEngine/Application.h"
#include "managed/OrvexEngine/Debug.h"
#include "managed/OrvexEngine/Input.h"
#include "managed/OrvexEngine/Physics.h"
#include "managed/OrvexEngine/Physics2D/Physics2D.h"
#include "scripts/SpriteKit/KitObjects.h"
#include "scripts/SpriteUI/UIConstants.h"

#include <limits>
#include <string>

namespace sprite_ui
{
using OrvexEngine::Input;
using OrvexEngine::Vector2;
using OrvexEngine::Vector3;
using sprite_kit::IsLive;
using zembla::List;
using zembla::Ref;
using zembla::String;

Ref<zorpUIManager> zorpUIManager::instance;
// Static and created on first use, so cameras can be listed before a manager exists. It keeps
// registration order; the depth order lives in sortedCameras.
Ref<List<Ref<zorpUICamera>>> zorpUIManager::registeredCameras;
Ref<String> zorpUIManager::scrollWheelAxis;

namespace
{
constexpr int32_t kLeftButton = 0;

// Joins a handler to an event field and casts the result back to the field's delegate type. The
// field is still null at the first subscription, so a may be null.
template <class D> Ref<D> Combined(const Ref<D>& a, const Ref<D>& b)
{
    return Ref<D>::FromObject(zembla::Delegate::Combine(a, b).AsObject());
}
// The result may be null once no handler is left, which is why the code that raises an event tests
// it first.
template <class D> Ref<D> Removed(const Ref<D>& a, const Ref<D>& b)
{
    return Ref<D>::FromObject(zembla::Delegate::Remove(a, b).AsObject());
}

// The object's name is appended to the text. The error form also hands the object to the log as
// its context; the plain form does not.
void LogWithName(const char* text, OrvexEngine::Object* object, bool error)
{
    Ref<String> message = String::FromUtf8(std::string(text) + sprite_kit::NameOf(object));
    if (error)
        OrvexEngine::Debug::LogError(message, Ref<OrvexEngine::Object>(object));
    else
        OrvexEngine::Debug::Log(message);
}

Vector2 MousePosition()
{
    const Vector3 mouse = Input::get_mousePosition();
    return Vector2(mouse.x, mouse.y);
}
} // namespace

// Takes one snapshot of the left button and the pointer. Later calls on the same state return at
// once, so press handling and hover in one pass work from the same values.
void zorpUIManager::MouseState::Read()
{
    if (read)
        return;
    read = true;
    pressed = Input::GetMouseButtonDown(kLeftButton);
    released = Input::GetMouseButtonUp(kLeftButton);
    held = Input::GetMouseButton(kLeftButton);
    position = MousePosition();
}

void zorpUIScrollHandler::Invoke(float value)
{
    void* arguments[] = {zembla::DelegateArgument(value)};
    InvokeWithArguments(arguments);
}

void zorpUIManager::Ctor()
{
    // -1 has all 32 bits set, so by default the mask covers every layer.
    m_legacyCameraMask = OrvexEngine::LayerMask::op_Implicit(-1);
    m_inputEnabled = true;
    m_trackHover = true;
    sortedCameras = zembla::New<List<Ref<zorpUICamera>>>();
    hoverActive = true;
    touches = zembla::Array<zorpUITouchRecord>::New(kMaxTouches);
    // The number is a starting capacity, so the list begins empty; touches and hitItems are arrays
    // with a slot for each of the kMaxTouches records.
    pressedItems = zembla::New<List<Ref<zorpUIItem>>>(kMaxTouches);
    hitItems = zembla::Array<Ref<zorpUIItem>>::New(kMaxTouches);
}

// ---- statics ----

Ref<zorpUIManager> zorpUIManager::get_Instance()
{
    // A plain null test would not do: a destroyed engine object can still be referenced, and
    // IsLive treats it as gone, so a new manager is then looked up or created.
    if (!IsLive(instance.Get()))
    {
        Ref<zorpUIManager> found(OrvexEngine::Object::FindObjectOfType<zorpUIManager>());
        if (!IsLive(found.Get()))
        {
            OrvexEngine::GameObject* object = OrvexEngine::GameObject::New(kManagerObjectName);
            found = object->AddComponent<zorpUIManager>();
        }
        instance = found;
    }
    return instance;
}

// Unlike get_Instance this never creates a manager, so callers must expect null.
Ref<zorpUIManager> zorpUIManager::get_ExistingInstance()
{
    return IsLive(instance.Get()) ? instance : nullptr;
}

Ref<List<Ref<zorpUICamera>>> zorpUIManager::RegisteredCameras()
{
    if (registeredCameras == nullptr)
        registeredCameras = zembla::New<List<Ref<zorpUICamera>>>();
    return registeredCameras;
}

void zorpUIManager::RegisterCamera(Ref<zorpUICamera> camera)
{
    RegisteredCameras()->Add(camera);
}

// Removes the first match and stops, so a camera registered twice stays listed once. An unknown
// camera changes nothing.
void zorpUIManager::UnregisterCamera(Ref<zorpUICamera> camera)
{
    Ref<List<Ref<zorpUICamera>>> cameras = RegisteredCameras();
    for (int32_t i = 0; i < cameras->get_Count(); ++i)
    {
        if (cameras->get_Item(i) == camera)
        {
            cameras->RemoveAt(i);
            return;
        }
    }
}

// ---- properties ----

void zorpUIManager::set_InputEnabled(bool value)
{
    if (m_inputEnabled && !value)
    {
        SortCameras();
        // The flag goes down before the pass. ProcessInput then sees no touches and releases what
        // is pressed; with the flag still up it would read the real input and a held press would
        // go on.
        m_inputEnabled = false;
        ProcessInput();
        return;
    }
    m_inputEnabled = value;
}

void zorpUIManager::set_MultiTouch(bool value)
{
    if (value != m_multiTouch && m_inputEnabled)
    {
        // The two modes keep their presses in different places, pressedItem and pressedItems.
        // Input is turned off while the old mode is still set, so its own pass releases them;
        // after the switch the other pass would not look there.
        set_InputEnabled(false);
        m_multiTouch = value;
        // Set directly, because turning input on needs no clean-up pass. If input was already off,
        // the mode is simply stored and input stays off.
        m_inputEnabled = true;
        return;
    }
    m_multiTouch = value;
}

Ref<OrvexEngine::Camera> zorpUIManager::CameraForObject(OrvexEngine::GameObject* gameObject)
{
    // Layer 5 gives 1 << 5 = 32, the bit tested in each camera's mask. The & 31 keeps the shift
    // inside the 32 bits of the mask.
    const int32_t bit = 1 << (gameObject->get_layer() & 31);
    Ref<List<Ref<zorpUICamera>>> cameras = RegisteredCameras();
    // Cameras are tried in registration order, not by depth, and the first one whose mask holds
    // the layer wins. When none does, an error is logged and the result is null.
    for (int32_t i = 0; i < cameras->get_Count(); ++i)
    {
        Ref<zorpUICamera> camera = cameras->get_Item(i);
        if (IsLive(camera.Get()) && (camera->get_EffectiveMask().m_Mask & bit) != 0)
            return Ref<OrvexEngine::Camera>(camera->get_ViewCamera());
    }
    LogWithName(kManagerNoCameraForObject, gameObject, true);
    return nullptr;
}

// Hands the touch of presses on descendants of the item over to the item itself, by reporting to
// them that the touch moved onto it. The item must not be null.
void zorpUIManager::CancelPressesBelow(Ref<zorpUIItem> item)
{
    if (!m_multiTouch)
    {
        if (IsLive(pressedItem.Get()) && item->IsAncestorOf(pressedItem))
            pressedItem->TouchMovedOnto(item);
        return;
    }
    for (int32_t i = 0; i < kMaxTouches; ++i)
    {
        // Slots can be null, either before their first hit test or after a test that found no
        // item, so each is checked before use.
        Ref<zorpUIItem> slot = (*hitItems)[i];
        if (IsLive(slot.Get()) && item->IsAncestorOf(slot))
            slot->TouchMovedOnto(item);
    }
}

// ---- events ----

void zorpUIManager::add_AnyPressBegan(Ref<zembla::Action> handler)
{
    anyPressBegan = Combined(anyPressBegan, handler);
}
void zorpUIManager::remove_AnyPressBegan(Ref<zembla::Action> handler)
{
    anyPressBegan = Removed(anyPressBegan, handler);
}
void zorpUIManager::add_InputUpdated(Ref<zembla::Action> handler)
{
    inputUpdated = Combined(inputUpdated, handler);
}
void zorpUIManager::remove_InputUpdated(Ref<zembla::Action> handler)
{
    inputUpdated = Removed(inputUpdated, handler);
}
void zorpUIManager::add_ScrollWheelMoved(Ref<zorpUIScrollHandler> handler)
{
    scrollWheelMoved = Combined(scrollWheelMoved, handler);
}
void zorpUIManager::remove_ScrollWheelMoved(Ref<zorpUIScrollHandler> handler)
{
    scrollWheelMoved = Removed(scrollWheelMoved, handler);
}

// ---- life cycle ----

void zorpUIManager::Awake()
{
    if (!IsLive(instance.Get()))
    {
        instance = this;
        if (get_transform()->get_childCount() > 0)
            OrvexEngine::Debug::LogError(String::FromUtf8(kManagerHasChildren),
                                         Ref<OrvexEngine::Object>(this));
        // Keeping the object across scene loads is asked for in play mode only, since Awake may
        // also run outside it.
        if (OrvexEngine::Application::get_isPlaying())
            OrvexEngine::Object::DontDestroyOnLoad(get_gameObject());
    }
    else if (instance.Get() != this)
    {
        LogWithName(kManagerDuplicate, get_gameObject(), false);
        if (IsLive(m_legacyCamera.Get()))
        {
            // The surviving manager takes over this one's camera, and the mask applied is the
            // survivor's m_legacyCameraMask. The reference is cleared afterwards so that it is not
            // handled a second time.
            instance->AddCameraComponent(m_legacyCamera);
            m_legacyCamera = nullptr;
        }
        OrvexEngine::Object::Destroy(this);
        // Returns before the clock is initialised, so a duplicate does not reset the clock the
        // first manager uses.
        return;
    }
    zorpUIClock::Init();
    if (!m_trackHover)
        hoverActive = false;
}

void zorpUIManager::Start()
{
    if (IsLive(m_legacyCamera.Get()))
    {
        LogWithName(kManagerLegacyCamera, m_legacyCamera.Get(), false);
        AddCameraComponent(m_legacyCamera);
        m_legacyCamera = nullptr;
    }
    // Checked after the legacy camera has been given its component, so that camera has had its
    // chance to register.
    if (RegisteredCameras()->get_Count() == 0)
        OrvexEngine::Debug::LogError(String::FromUtf8(kManagerNoCamera), Ref<OrvexEngine::Object>(this));
}

void zorpUIManager::AddCameraComponent(Ref<OrvexEngine::Camera> camera)
{
    // A camera that already has the component is left alone and keeps its own mask.
    if (camera->GetComponent<zorpUICamera>() != nullptr)
        return;
    // The mask is set before the new component's enable registers it.
    OrvexEngine::GameObject* object = camera->get_gameObject();
    zorpUICamera* added = object->AddComponent<zorpUICamera>();
    if (added != nullptr)
        added->SetRaycastMask(m_legacyCameraMask);
}

void zorpUIManager::Update()
{
    // The clock moves on even while input is disabled; the events below are not raised then.
    zorpUIClock::Advance();
    if (!m_inputEnabled)
        return;
    SortCameras();
    ProcessInput();
    // The handlers run after the frame's presses and releases were delivered. The local reference
    // keeps the delegate in use unchanged if a handler subscribes or unsubscribes while it runs.
    if (Ref<zembla::Action> handlers = inputUpdated; handlers != nullptr)
        handlers->Invoke();
    // The axis is read only when somebody listens, and a reading of exactly 0 raises nothing. The
    // axis name is built once and kept in the static field.
    if (Ref<zorpUIScrollHandler> handlers = scrollWheelMoved; handlers != nullptr)
    {
        if (scrollWheelAxis == nullptr)
            scrollWheelAxis = String::FromUtf8(kScrollWheelAxis);
        const float wheel = Input::GetAxis(scrollWheelAxis);
        if (wheel != 0.0f)
            handlers->Invoke(wheel);
    }
}

void zorpUIManager::ProcessInput()
{
    if (m_multiTouch)
        ProcessMultiTouchInput();
    else
        ProcessSingleTouchInput();
}

// ---- hit tests ----

void zorpUIManager::SortCameras()
{
    // Rebuilt from the registered list on each call, so changed depths are picked up and destroyed
    // cameras drop out. The array pointer below is taken after the last Add, because growing the
    // list could replace the array.
    sortedCameras->Clear();
    Ref<List<Ref<zorpUICamera>>> cameras = RegisteredCameras();
    for (int32_t i = 0; i < cameras->get_Count(); ++i)
    {
        Ref<zorpUICamera> camera = cameras->get_Item(i);
        if (IsLive(camera.Get()))
            sortedCameras->Add(camera);
    }
    // An insertion sort: the list is short and nothing is allocated.
    Ref<zorpUICamera>* items = sortedCameras->_items->Data();
    const int32_t count = sortedCameras->get_Count();
    for (int32_t i = 1; i < count; ++i)
    {
        Ref<zorpUICamera> moving = items[i];
        int32_t j = i;
        // Depths 0, 2, 1 become 2, 0, 1 and then 2, 1, 0. Since only a result above 0 shifts an
        // entry, cameras of equal depth keep their registration order.
        for (; j > 0 && CompareCameraDepth(items[j - 1].Get(), moving.Get()) > 0; --j)
            items[j] = items[j - 1];
        items[j] = moving;
    }
}

// Puts the higher depth first: depths 5 and 3 give -1, 3 and 5 give 1, equal depths give 0.
int32_t zorpUIManager::CompareCameraDepth(zorpUICamera* a, zorpUICamera* b)
{
    const float depthA = a->get_ViewCamera()->get_depth();
    const float depthB = b->get_ViewCamera()->get_depth();
    return depthB < depthA ? -1 : (depthA < depthB ? 1 : 0);
}

// Asks the cameras from the highest depth down and returns the item on the first live collider
// found, or null when no camera finds one.
Ref<zorpUIItem> zorpUIManager::HitTest(Vector2 screenPosition)
{
    constexpr float kInfinity = std::numeric_limits<float>::infinity();
    const int32_t count = sortedCameras->get_Count();
    for (int32_t i = 0; i < count; ++i)
    {
        zorpUICamera* uiCamera = sortedCameras->get_Item(i).Get();
        OrvexEngine::Camera* camera = uiCamera->get_ViewCamera();
        if (camera == nullptr)
            continue;
        const Vector3 point(screenPosition.x, screenPosition.y, 0.0f);
        Ref<OrvexEngine::Component> collider;
        switch (uiCamera->get_RaycastKind())
        {
        case zorpUIRaycastKind::Ray3D:
            lastRay = camera->ScreenPointToRay(point);
            // The ray is as long as the distance between the clip planes. The collider is taken
            // from lastRaycastHit only after a hit, so a stored result from an earlier test is not
            // used on a miss.
            if (OrvexEngine::Physics::Raycast(lastRay, lastRaycastHit,
                                              camera->get_farClipPlane() - camera->get_nearClipPlane(),
                                              uiCamera->get_EffectiveMask().m_Mask))
                collider = lastRaycastHit.m_Collider;
            break;
        case zorpUIRaycastKind::Point2D:
        {
            const Vector3 world = camera->ScreenToWorldPoint(point);
            // The depth range is unbounded, so a collider's z does not matter; the mask still
            // limits the layers.
            collider = OrvexEngine::Physics2D::OverlapPoint(
                Vector2(world.x, world.y), uiCamera->get_EffectiveMask().m_Mask, -kInfinity, kInfinity);
            break;
        }
        default:
            continue;
        }
        // The search ends here even if the collider's object has no zorpUIItem. The result is then
        // null, and such a collider blocks the cameras behind it.
        if (IsLive(collider.Get()))
            return Ref<zorpUIItem>(collider->GetComponent<zorpUIItem>());
    }
    return nullptr;
}

// ---- single touch ----

void zorpUIManager::ProcessSingleTouchInput()
{
    // The records and the hit item are cleared so that nothing from the last frame is taken for
    // this frame's input.
    newTouch = zorpUITouchRecord{};
    continuingTouch = zorpUITouchRecord{};
    frameTouch = zorpUITouchRecord{};
    hitItem = nullptr;
    bool hadInput = false;
    bool pressBegan = false;
    MouseState mouse;
    if (m_inputEnabled)
    {
        const int32_t engineTouches = Input::get_touchCount();
        if (engineTouches > 0)
        {
            bool continued = false;
            // A finger counts as continuing only while an item is pressed. If several touches
            // begin in one frame, the last one read is kept.
            const bool pressing = IsLive(pressedItem.Get());
            for (int32_t i = 0; i < engineTouches; ++i)
            {
                const OrvexEngine::Touch touch = Input::GetTouch(i);
                if (touch.get_phase() == OrvexEngine::TouchPhase::Began)
                {
                    newTouch = zorpUITouchRecord::FromTouch(touch);
                    pressBegan = true;
                }
                else if (pressing && touch.get_fingerId() == pressTouch.fingerId)
                {
                    continuingTouch = zorpUITouchRecord::FromTouch(touch);
                    continued = true;
                }
            }
            // Engine touches have no resting pointer, so the first one switches hover off; later
            // mouse input in this pass does not switch it on again.
            hoverActive = false;
            // A new touch takes precedence over the finger already pressing, and the old press is
            // then settled by the began case below.
            if (pressBegan)
                frameTouch = newTouch;
            else if (continued)
                frameTouch = continuingTouch;
            hadInput = pressBegan || continued;
        }
        else
        {
            // The mouse is read once a frame; hover uses the same reading.
            mouse.Read();
            if (mouse.pressed)
            {
                newTouch = zorpUITouchRecord::Make(kUIPhaseBegan, zorpUITouchRecord::kMouseFingerId,
                                                   mouse.position, Vector2(0.0f, 0.0f), 0.0f);
                frameTouch = newTouch;
                pressBegan = true;
                hadInput = true;
            }
            else if (mouse.released || mouse.held)
            {
                // The difference runs from the mouse back to the press point: a press at (100, 50)
                // with the mouse now at (110, 50) gives (-10, 0). Without a pressed item it is
                // zero.
                const Vector2 delta = IsLive(pressedItem.Get())
                                          ? Vector2::op_Subtraction(pressTouch.position, mouse.position)
                                          : Vector2(0.0f, 0.0f);
                continuingTouch = zorpUITouchRecord::FromHeldMouse(mouse.position, delta, mouse.released);
                frameTouch = continuingTouch;
                hadInput = true;
            }
        }
    }

    if (!hadInput)
    {
        // Reached when input is disabled or the pressing finger or button is gone. The field is
        // emptied before the calls, so code they run finds no press in progress.
        if (IsLive(pressedItem.Get()))
        {
            Ref<zorpUIItem> ending = pressedItem;
            pressedItem = nullptr;
            ending->TouchMovedOnto(nullptr);
            ending->Release();
        }
    }
    else
    {
        hitItem = HitTest(frameTouch.position);
        switch (frameTouch.phase)
        {
        case kUIPhaseBegan:
            if (IsLive(pressedItem.Get()))
            {
                pressedItem->TouchMovedOnto(hitItem);
                // The earlier press is released before the new item gets its Press, so two items
                // are not held at once in this mode.
                if (pressedItem != hitItem)
                {
                    Ref<zorpUIItem> ending = pressedItem;
                    pressedItem = nullptr;
                    ending->Release();
                }
                else
                    pressTouch = frameTouch;
            }
            if (IsLive(hitItem.Get()))
                hitItem->Press(frameTouch, nullptr);
            // Set whatever Press returned, and null when nothing was hit, so a press on empty
            // space holds no item.
            pressedItem = hitItem;
            pressTouch = frameTouch;
            break;
        case kUIPhaseEnded:
            if (IsLive(pressedItem.Get()))
            {
                Ref<zorpUIItem> ending = pressedItem;
                pressedItem = nullptr;
                // The item first learns what lies under the touch, then gets the final record, and
                // is released last, so the release can rely on both.
                ending->TouchMovedOnto(hitItem);
                ending->UpdateTouch(frameTouch);
                ending->Release();
            }
            break;
        default:
            // A cancelled touch is not released here; its press ends on the
            // first frame without its finger.
            if (IsLive(pressedItem.Get()))
            {
                pressedItem->TouchMovedOnto(hitItem);
                pressedItem->UpdateTouch(frameTouch);
            }
            break;
        }
    }

    // Runs after the press handling because it reuses the hitItem found there, which saves a
    // second hit test.
    TrackHover(hadInput, mouse);
    if (pressBegan)
        if (Ref<zembla::Action> handlers = anyPressBegan; handlers != nullptr)
            handlers->Invoke();
}

void zorpUIManager::TrackHover(bool hadInput, MouseState& mouse)
{
    if (!hoverActive)
        return;
    if (m_inputEnabled)
    {
        mouse.Read();
        // A hit test is made only for a resting mouse. While the button is held the hit is dropped
        // instead, so the hovered item gets its exit during a press.
        if (!hadInput && !IsLive(hitItem.Get()) && !mouse.held)
            hitItem = HitTest(mouse.position);
        else if (mouse.held)
            hitItem = nullptr;
    }
    if (IsLive(hitItem.Get()) && hitItem->m_hoverEnabled)
    {
        // The old item is told to exit here only if HoverEnter returned false; both items are
        // passed so each knows the other.
        if (!hitItem->HoverEnter(hoverItem) && IsLive(hoverItem.Get()))
            hoverItem->HoverExit(hitItem);
        hoverItem = hitItem;
    }
    else if (IsLive(hoverItem.Get()))
        hoverItem->HoverExit(nullptr);
}

// ---- multi touch ----

void zorpUIManager::ProcessMultiTouchInput()
{
    // With input disabled the count stays 0, so the loop over pressedItems finds no match for its
    // entries and releases them all.
    touchCount = 0;
    zorpUITouchRecord* records = touches->Data();
    if (m_inputEnabled)
    {
        const int32_t engineTouches = Input::get_touchCount();
        if (engineTouches > 0)
        {
            // Touches past kMaxTouches are ignored, which keeps the writes inside the arrays. The
            // mouse stands in when there are no engine touches and then fills one record.
            for (int32_t i = 0; i < engineTouches && touchCount < kMaxTouches; ++i)
                records[touchCount++] = zorpUITouchRecord::FromTouch(Input::GetTouch(i));
        }
        else if (Input::GetMouseButtonDown(kLeftButton))
        {
            lastMousePosition = MousePosition();
            records[touchCount++] = zorpUITouchRecord::Make(kUIPhaseBegan, zorpUITouchRecord::kMouseFingerId,
                                                            lastMousePosition, Vector2(0.0f, 0.0f), 0.0f);
        }
        else
        {
            const bool released = Input::GetMouseButtonUp(kLeftButton);
            if (released || Input::GetMouseButton(kLeftButton))
            {
                const Vector2 mouse = MousePosition();
                records[touchCount++] = zorpUITouchRecord::FromHeldMouse(
                    mouse, Vector2::op_Subtraction(lastMousePosition, mouse), released);
            }
        }
        // Hit items share the index of their record, and the loops below rely on that pairing.
        for (int32_t i = 0; i < touchCount; ++i)
            (*hitItems)[i] = HitTest(records[i].position);
    }

    // The index moves on only when an entry stays. Removing entry 0 of A, B, C puts B at 0, so the
    // same index is looked at again.
    for (int32_t j = 0; j < pressedItems->get_Count();)
    {
        Ref<zorpUIItem> entry = pressedItems->get_Item(j);
        // An item destroyed while pressed leaves the list (kept, such entries
        // would pile up for the manager's life).
        if (!IsLive(entry.Get()))
        {
            pressedItems->RemoveAt(j);
            continue;
        }
        int32_t match = -1;
        // Finger ids tie a press to its touch, because a touch's place in the records can change
        // from frame to frame.
        for (int32_t i = 0; i < touchCount && match < 0; ++i)
            if (records[i].fingerId == entry->currentTouch.fingerId)
                match = i;
        bool ends = false;
        if (match < 0)
        {
            entry->TouchMovedOnto(nullptr);
            ends = true;
        }
        else
        {
            const zorpUITouchRecord record = records[match];
            Ref<zorpUIItem> over = (*hitItems)[match];
            entry->TouchMovedOnto(over);
            // A began record with the id of a listed press means the finger came down anew. The
            // old press ends unless the finger landed on the same item.
            if (record.phase == kUIPhaseBegan)
                ends = entry != over;
            else
            {
                entry->UpdateTouch(record);
                ends = record.phase == kUIPhaseEnded;
            }
        }
        if (!ends)
        {
            ++j;
            continue;
        }
        // Out of the list first: the release's handlers may read it.
        pressedItems->RemoveAt(j);
        entry->Release();
    }

    bool pressBegan = false;
    // New presses come after the releases above, so an item let go in this frame can be pressed
    // again by another finger.
    for (int32_t i = 0; i < touchCount; ++i)
    {
        if (records[i].phase != kUIPhaseBegan)
            continue;
        pressBegan = true;
        Ref<zorpUIItem> over = (*hitItems)[i];
        // Stored even when nothing was hit, so it may be null; with several new touches the last
        // one stays.
        latestPressItem = over;
        // An item joins the list only if it accepted the press, so a refused press gets no later
        // updates or release.
        if (IsLive(over.Get()) && over->Press(records[i], nullptr))
            pressedItems->Add(over);
    }
    // Raised once per frame however many touches began, and also when they hit no item.
    if (pressBegan)
        if (Ref<zembla::Action> handlers = anyPressBegan; handlers != nullptr)
            handlers->Invoke();
}

// ---- metadata ----

namespace
{
// kPublic marks the set-up values that are serialized; kRuntime adds the flag that keeps working
// state out of the saved data.
constexpr uint32_t kPublic = zembla::kFieldAttrPublic;
constexpr uint32_t kRuntime = zembla::kFieldAttrPublic | zembla::kFieldAttrNotSerialized;
} // namespace

void ZemblaDescribe(zembla::ClassBuilder<zorpUIScrollHandler>& c)
{
    c.Name("", "zorpUIScrollHandler")
        .Image("AppScripts")
        .Flags(zembla::kTypeAttrPublic | zembla::kTypeAttrSealed);
    c.Method<&zorpUIScrollHandler::Invoke>("Invoke", zembla::kMethodAttrPublic | zembla::kMethodAttrVirtual);
}

void ZemblaDescribe(zembla::ClassBuilder<zorpUIManager>& c)
{
    using K = zorpUIManager;
    // The three life-cycle methods share these attributes and are described by name.
    constexpr uint32_t kMessage = zembla::kMethodAttrPublic | zembla::kMethodAttrVirtual;
    c.Name("", "zorpUIManager").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
    ZEMBLA_FIELD(c, K, m_legacyCamera, kPublic);
    ZEMBLA_FIELD(c, K, m_legacyCameraMask, kPublic);
    ZEMBLA_FIELD(c, K, m_inputEnabled, kPublic);
    ZEMBLA_FIELD(c, K, m_trackHover, kPublic);
    ZEMBLA_FIELD(c, K, m_multiTouch, kPublic);
    ZEMBLA_FIELD(c, K, sortedCameras, kRuntime);
    ZEMBLA_FIELD(c, K, pressedItem, kRuntime);
    ZEMBLA_FIELD(c, K, hoverItem, kRuntime);
    ZEMBLA_FIELD(c, K, pressTouch, kRuntime);
    ZEMBLA_FIELD(c, K, hoverActive, kRuntime);
    ZEMBLA_FIELD(c, K, touches, kRuntime);
    ZEMBLA_FIELD(c, K, pressedItems, kRuntime);
    ZEMBLA_FIELD(c, K, hitItems, kRuntime);
    ZEMBLA_FIELD(c, K, touchCount, kRuntime);
    ZEMBLA_FIELD(c, K, lastMousePosition, kRuntime);
    ZEMBLA_FIELD(c, K, newTouch, kRuntime);
    ZEMBLA_FIELD(c, K, continuingTouch, kRuntime);
    ZEMBLA_FIELD(c, K, frameTouch, kRuntime);
    ZEMBLA_FIELD(c, K, hitItem, kRuntime);
    ZEMBLA_FIELD(c, K, lastRaycastHit, kRuntime);
    ZEMBLA_FIELD(c, K, lastRay, kRuntime);
    ZEMBLA_FIELD(c, K, latestPressItem, kRuntime);
    ZEMBLA_FIELD(c, K, anyPressBegan, kRuntime);
    ZEMBLA_FIELD(c, K, inputUpdated, kRuntime);
    ZEMBLA_FIELD(c, K, scrollWheelMoved, kRuntime);
    c.StaticField("instance", &K::instance, kRuntime);
    c.StaticField("registeredCameras", &K::registeredCameras, kRuntime);
    c.StaticField("scrollWheelAxis", &K::scrollWheelAxis, kRuntime);
    c.Method<&K::Awake>("Awake", kMessage);
    c.Method<&K::Start>("Start", kMessage);
    c.Method<&K::Update>("Update", kMessage);
}

ZEMBLA_REGISTER(zorpUIScrollHandler);
ZEMBLA_REGISTER(zorpUIManager);
} // namespace sprite_ui
