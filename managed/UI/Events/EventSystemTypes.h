#pragma once

// The event system and the raycaster base. The event system drives the UI's
// input each frame (it ticks its input modules, activates one and lets it
// process), owns the selection, and runs every registered raycaster for a
// pointer, putting the results in one order. RaycasterRegistry is the
// class-wide list of enabled raycasters it asks.
//
// Main thread only.

#include "Platform/Zembla/corlib/List.h"
#include "managed/UI/UIBehaviour.h"

namespace OrvexEngine
{
class Camera;
class EventData;
class InputModuleBase;
class PointerEventData;
struct UIRaycastResult;

class RaycasterBase : public UIBehaviour
{
    ZEMBLA_CLASS(RaycasterBase, UIBehaviour)
public:
    // Appends a result for every object under the pointer, each stamped with
    // the list's length at the moment of appending.
    virtual void Raycast(zembla::Ref<PointerEventData> eventData,
                         zembla::Ref<zembla::List<UIRaycastResult>> resultAppendList) = 0;
    // The camera the raycaster casts from; null for screen-space overlay.
    virtual zembla::Ref<Camera> get_eventCamera() = 0;
    [[deprecated("Use sortOrderPriority and renderOrderPriority instead.")]] virtual int32_t get_priority()
    {
        return 0;
    }
    virtual int32_t get_sortOrderPriority() { return INT32_MIN; }
    virtual int32_t get_renderOrderPriority() { return INT32_MIN; }

    void OnEnable() override;
    void OnDisable() override;
    zembla::Ref<zembla::String> ToString() override;
};

class RaycasterRegistry final : public zembla::Object
{
    ZEMBLA_CLASS(RaycasterRegistry, zembla::Object)
public:
    // Appends when not yet listed.
    static void Add(zembla::Ref<RaycasterBase> raycaster);
    static void Remove(zembla::Ref<RaycasterBase> raycaster);
    // In registration order.
    static zembla::Ref<zembla::List<zembla::Ref<RaycasterBase>>> get_raycasters();

    static zembla::Ref<zembla::List<zembla::Ref<RaycasterBase>>> s_Raycasters;
};

class EventSystem : public UIBehaviour
{
    ZEMBLA_CLASS(EventSystem, UIBehaviour)
public:
    using ModuleList = zembla::List<zembla::Ref<InputModuleBase>>;
    using ResultList = zembla::List<UIRaycastResult>;

    void Ctor();

    static zembla::Ref<EventSystem> get_current() { return s_Current; }
    static void set_current(zembla::Ref<EventSystem> value) { s_Current = value; }

    bool get_navigationEventsEnabled() { return m_NavigationEventsEnabled; }
    void set_navigationEventsEnabled(bool value) { m_NavigationEventsEnabled = value; }
    int32_t get_dragThreshold() { return m_DragThreshold; }
    void set_dragThreshold(int32_t value) { m_DragThreshold = value; }
    zembla::Ref<GameObject> get_firstSelected() { return m_FirstSelected; }
    void set_firstSelected(zembla::Ref<GameObject> value) { m_FirstSelected = value; }
    zembla::Ref<InputModuleBase> get_currentInputModule() { return m_CurrentInputModule; }
    zembla::Ref<GameObject> get_currentSelected() { return m_CurrentSelected; }
    bool get_isSelecting() { return m_IsSelecting; }
    [[deprecated("Use currentSelected instead.")]] zembla::Ref<GameObject> get_lastSelectedGameObject()
    {
        return nullptr;
    }
    // Made with this event system on first use, then the same record.
    zembla::Ref<EventData> get_sharedEventData();

    // The active input modules of this game object, in component order.
    void RefreshModules();
    // Changes the selection: deselect to the old object, select to the new
    // one. Refused with an error while a selection change is under way.
    void SetSelected(zembla::Ref<GameObject> selected, zembla::Ref<EventData> eventData);
    void SetSelected(zembla::Ref<GameObject> selected);
    // Every active raycaster's results for the pointer, in CompareResults
    // order (the list is cleared first).
    void RaycastAll(zembla::Ref<PointerEventData> eventData, zembla::Ref<ResultList> raycastResults);
    bool IsPointerOverObject(int32_t pointerId = -1);
    // Negative when a comes first: camera depth and raycaster priorities
    // (different raycasters only), sorting layer value, sorting order, depth,
    // distance, then the append index.
    static int32_t CompareResults(const UIRaycastResult& a, const UIRaycastResult& b);

    void OnEnable() override;
    void OnDisable() override;
    // The engine's per-frame message.
    virtual void Update();
    zembla::Ref<zembla::String> ToString() override;

    void TickModules();
    void SwitchModule(zembla::Ref<InputModuleBase> module);

    zembla::Ref<ModuleList> m_SystemInputModules;
    zembla::Ref<InputModuleBase> m_CurrentInputModule;
    zembla::Ref<GameObject> m_FirstSelected;
    bool m_NavigationEventsEnabled;
    int32_t m_DragThreshold;
    zembla::Ref<GameObject> m_CurrentSelected;
    bool m_IsSelecting;
    zembla::Ref<EventData> m_DummyData;

    static zembla::Ref<EventSystem> s_Current;
};
} // namespace OrvexEngine
