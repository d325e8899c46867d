#pragma once

// zorpUIManager: the one component that turns touches and the mouse into
// calls on UI items. Each frame it advances the UI clock, sorts the
// registered UI cameras by depth, builds touch records, hit-tests them
// through the cameras (the first camera whose test hits any collider
// decides) and presses, updates, releases and cancels items and moves hover,
// then raises InputUpdated, on which controls do their per-frame work.
// Single-touch mode keeps one press and tracks mouse hover until the first
// touch; multi-touch mode keeps up to five presses and never hovers. One
// manager per application, kept across scene loads; a duplicate discards
// itself. Every per-frame store is made with the manager. Main thread only.

#include "Platform/Zembla/corlib/Array.h"
#include "Platform/Zembla/corlib/Delegate.h"
#include "Platform/Zembla/corlib/List.h"
#include "managed/OrvexEngine/Camera.h"
#include "managed/OrvexEngine/Math/Geometry.h"
#include "managed/OrvexEngine/Physics/RaycastHit.h"
#include "scripts/SpriteUI/UICamera.h"
#include "scripts/SpriteUI/UIItem.h"
#include "scripts/SpriteUI/UITouchRecord.h"

namespace sprite_ui
{
// Takes the scroll-wheel axis value.
class zorpUIScrollHandler final : public zembla::MulticastDelegate
{
    ZEMBLA_CLASS(zorpUIScrollHandler, zembla::MulticastDelegate)
public:
    void Invoke(float value);
};

class zorpUIManager : public OrvexEngine::MonoBehaviour
{
    ZEMBLA_CLASS(zorpUIManager, OrvexEngine::MonoBehaviour)
public:
    // Presses held at once in multi-touch mode.
    static constexpr int32_t kMaxTouches = 5;

    void Ctor();

    // ---- statics ----
    // The manager: the stored one, else the first loaded one, else one made
    // on a new object.
    static zembla::Ref<zorpUIManager> get_Instance();
    // The stored manager or null; never makes one.
    static zembla::Ref<zorpUIManager> get_ExistingInstance();
    static void RegisterCamera(zembla::Ref<zorpUICamera> camera);
    static void UnregisterCamera(zembla::Ref<zorpUICamera> camera);
    static zembla::Ref<zembla::List<zembla::Ref<zorpUICamera>>> RegisteredCameras();

    // ---- properties ----
    bool get_InputEnabled() const { return m_inputEnabled; }
    // Turning input off ends every press (without a click) and hover at once.
    void set_InputEnabled(bool value);
    bool get_MultiTouch() const { return m_multiTouch; }
    // A change while input is on ends the presses of the old mode first.
    void set_MultiTouch(bool value);
    zembla::Ref<OrvexEngine::Camera> get_LegacyCamera() const { return m_legacyCamera; }
    void set_LegacyCamera(zembla::Ref<OrvexEngine::Camera> value) { m_legacyCamera = value; }
    // Single-touch: the pressed item; multi-touch: the item the latest press
    // went to (null when it met no item).
    zembla::Ref<zorpUIItem> get_PressedItem() const { return m_multiTouch ? latestPressItem : pressedItem; }
    zembla::Ref<zembla::Array<zembla::Ref<zorpUIItem>>> get_HitItems() const { return hitItems; }

    // The view camera of the first registered UI camera that tests the
    // object's layer; null, with an error, when none does.
    zembla::Ref<OrvexEngine::Camera> CameraForObject(OrvexEngine::GameObject* gameObject);
    // Cancels the presses of items attached below the item (for a control
    // that takes the touch over).
    void CancelPressesBelow(zembla::Ref<zorpUIItem> item);
    // The item under the screen position, or null.
    zembla::Ref<zorpUIItem> HitTest(OrvexEngine::Vector2 screenPosition);
    // The order of the hit tests: below 0 when a's view camera has the
    // greater depth (drawn on top, tested first), above 0 when b's has, else 0.
    static int32_t CompareCameraDepth(zorpUICamera* a, zorpUICamera* b);

    // ---- events ----
    void add_AnyPressBegan(zembla::Ref<zembla::Action> handler);
    void remove_AnyPressBegan(zembla::Ref<zembla::Action> handler);
    void add_InputUpdated(zembla::Ref<zembla::Action> handler);
    void remove_InputUpdated(zembla::Ref<zembla::Action> handler);
    void add_ScrollWheelMoved(zembla::Ref<zorpUIScrollHandler> handler);
    void remove_ScrollWheelMoved(zembla::Ref<zorpUIScrollHandler> handler);

    // ---- engine entry points ----
    void Awake();
    void Start();
    void Update();

    // ---- serialized ----
    zembla::Ref<OrvexEngine::Camera> m_legacyCamera;
    OrvexEngine::LayerMask m_legacyCameraMask;
    bool m_inputEnabled;
    bool m_trackHover;
    bool m_multiTouch;

    // ---- run-time state ----
    zembla::Ref<zembla::List<zembla::Ref<zorpUICamera>>> sortedCameras;
    zembla::Ref<zorpUIItem> pressedItem;
    zembla::Ref<zorpUIItem> hoverItem;
    zorpUITouchRecord pressTouch;
    bool hoverActive;
    zembla::Ref<zembla::Array<zorpUITouchRecord>> touches;
    zembla::Ref<zembla::List<zembla::Ref<zorpUIItem>>> pressedItems;
    zembla::Ref<zembla::Array<zembla::Ref<zorpUIItem>>> hitItems;
    int32_t touchCount;
    OrvexEngine::Vector2 lastMousePosition;
    zorpUITouchRecord newTouch;
    zorpUITouchRecord continuingTouch;
    zorpUITouchRecord frameTouch;
    zembla::Ref<zorpUIItem> hitItem;
    OrvexEngine::RaycastHit lastRaycastHit;
    OrvexEngine::Ray lastRay;
    zembla::Ref<zorpUIItem> latestPressItem;

    zembla::Ref<zembla::Action> anyPressBegan;
    zembla::Ref<zembla::Action> inputUpdated;
    zembla::Ref<zorpUIScrollHandler> scrollWheelMoved;

    static zembla::Ref<zorpUIManager> instance;
    static zembla::Ref<zembla::List<zembla::Ref<zorpUICamera>>> registeredCameras;
    // The scroll-wheel axis name, made on first use.
    static zembla::Ref<zembla::String> scrollWheelAxis;

private:
    void SortCameras();
    void ProcessSingleTouchInput();
    void ProcessMultiTouchInput();
    void ProcessInput();
    void AddCameraComponent(zembla::Ref<OrvexEngine::Camera> camera);
    // The left button and the position, read on first use in a frame.
    struct MouseState
    {
        bool read = false;
        bool pressed = false;
        bool released = false;
        bool held = false;
        OrvexEngine::Vector2 position;
        void Read();
    };
    void TrackHover(bool hadInput, MouseState& mouse);
};
} // namespace sprite_ui
