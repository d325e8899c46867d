/*
 * Runs the UI's input each frame and keeps the selected object. Raycasters enter a shared registry
 * while enabled; RaycastAll asks the active ones in it and sorts their hits front to back. Update
 * works only on the system held in s_Current: it ticks the modules, picks one, and lets it process
 * input unless it was switched in during that same update. Selection changes go out through
 * EventDispatch as a deselect followed by a select. The module list is filled by RefreshModules,
 * which has to run before Update can find a module.
 */
#include "managed/UI/Events/EventSystemTypes.h"

#include "managed/OrvexEngine/Attributes.h"
#include "managed/OrvexEngine/Camera.h"
#include "managed/OrvexEngine/ComponentAttributes.h"
#include "managed/OrvexEngine/Debug.h"
#include "managed/OrvexEngine/Serialization.h"
#include "managed/OrvexEngine/Sprite.h"
#include "managed/UI/Events/EventDispatch.h"
#include "managed/UI/Events/InputModules.h"
#include "managed/UI/UIObjectPool.h"

#include <algorithm>
#include <string>

namespace OrvexEngine
{
using zembla::Ref;

// The system whose Update does work; the others return at once.
Ref<EventSystem> EventSystem::s_Current;
// Null until get_raycasters is first called, so use that getter rather than the field.
Ref<zembla::List<Ref<RaycasterBase>>> RaycasterRegistry::s_Raycasters;

namespace
{
// For messages only: a null or destroyed object gives "Nothing" instead of a call on it.
std::string NameOf(OrvexEngine::Object* object)
{
    if (!OrvexEngine::Object::op_Implicit(object))
        return "Nothing";
    return object->get_name()->ToUtf8();
}

// Compares addresses, not with the engine's equality, so a raycaster that already counts as
// destroyed can still be found and removed. Gives -1 when absent.
int32_t IndexOfRaycaster(zembla::List<Ref<RaycasterBase>>* list, RaycasterBase* raycaster)
{
    const int32_t count = list->get_Count();
    for (int32_t i = 0; i < count; ++i)
        if (list->get_Item(i).Get() == raycaster)
            return i;
    return -1;
}
} // namespace

// Hands out the registry's own list, not a copy: a change made through it changes which raycasters
// RaycastAll asks.
Ref<zembla::List<Ref<RaycasterBase>>> RaycasterRegistry::get_raycasters()
{
    if (s_Raycasters.IsNull())
        s_Raycasters = zembla::New<zembla::List<Ref<RaycasterBase>>>();
    return s_Raycasters;
}

// A raycaster already in the list is not added again, as a second entry would make it report its
// hits twice in one RaycastAll.
void RaycasterRegistry::Add(Ref<RaycasterBase> raycaster)
{
    Ref<zembla::List<Ref<RaycasterBase>>> list = get_raycasters();
    if (IndexOfRaycaster(list.Get(), raycaster.Get()) < 0)
        list->Add(raycaster);
}

// Removing one that was not registered does nothing.
void RaycasterRegistry::Remove(Ref<RaycasterBase> raycaster)
{
    Ref<zembla::List<Ref<RaycasterBase>>> list = get_raycasters();
    const int32_t index = IndexOfRaycaster(list.Get(), raycaster.Get());
    if (index >= 0)
        list->RemoveAt(index);
}

// Being registered follows being enabled: the base runs first here and last in OnDisable, so the
// two undo each other in reverse order.
void RaycasterBase::OnEnable()
{
    UIBehaviour::OnEnable();
    RaycasterRegistry::Add(this);
}

void RaycasterBase::OnDisable()
{
    RaycasterRegistry::Remove(this);
    UIBehaviour::OnDisable();
}

Ref<zembla::String> RaycasterBase::ToString()
{
    const std::string text = "Name: " + NameOf(get_gameObject()) +
                             "\neventCamera: " + NameOf(get_eventCamera().Get()) +
                             "\nsortOrderPriority: " + std::to_string(get_sortOrderPriority()) +
                             "\nrenderOrderPriority: " + std::to_string(get_renderOrderPriority());
    return zembla::String::FromUtf8(text.c_str());
}

// The list must exist before RefreshModules, which clears it without a null check.
void EventSystem::Ctor()
{
    m_SystemInputModules = zembla::New<ModuleList>();
    m_NavigationEventsEnabled = true;
    m_DragThreshold = 5;
}

// One record, made on first use and reused for later calls, so that selection without a caller's
// record does not allocate each time. What a handler changes in it is still there at the next use.
Ref<EventData> EventSystem::get_sharedEventData()
{
    if (m_DummyData.IsNull())
        m_DummyData = zembla::New<EventData>(Ref<EventSystem>(this));
    return m_DummyData;
}

// Rebuilds the list from the modules on this game object and keeps the active ones. The current
// module is left as it is, even when it is no longer in the list; Update decides on a switch.
void EventSystem::RefreshModules()
{
    m_SystemInputModules->Clear();
    // The engine fills lists of components only.
    Ref<ManagedList<Component>> components = UIListPool<Ref<Component>>::Get();
    // The search is limited to InputModuleBase, which is what makes the unchecked conversion below
    // valid.
    get_gameObject()->GetComponentsInternal(TypeOf<InputModuleBase>(), false, false, true, false,
                                            components.Get());
    for (int32_t i = 0; i < components->get_Count(); ++i)
        m_SystemInputModules->Add(
            Ref<InputModuleBase>::FromObjectUnchecked(components->get_Item(i).AsObject()));
    UIListPool<Ref<Component>>::Release(components);
    // Goes backwards because RemoveAt moves later entries down: with entries 1 and 2 inactive,
    // removing 2 and then 1 skips nothing, while a forward walk would remove 1 and step over the
    // old 2.
    for (int32_t i = m_SystemInputModules->get_Count() - 1; i >= 0; --i)
    {
        Ref<InputModuleBase> module = m_SystemInputModules->get_Item(i);
        if (OrvexEngine::Object::op_Equality(module.Get(), nullptr) || !module->IsActive())
            m_SystemInputModules->RemoveAt(i);
    }
}

// Moves the selection and tells both objects. A null selection is allowed: Send returns false for
// a null target, so clearing the selection only sends the deselect.
void EventSystem::SetSelected(Ref<GameObject> selected, Ref<EventData> eventData)
{
    // A handler of the deselect or select below may call this again. Such a nested change is
    // logged and dropped, so the outer change finishes with the object it was given.
    if (m_IsSelecting)
    {
        const std::string message =
            "Attempting to select " + NameOf(selected.Get()) + " while already selecting an object.";
        Debug::LogError(zembla::String::FromUtf8(message.c_str()));
        return;
    }
    m_IsSelecting = true;
    // Selecting the selected object again sends nothing; either way the
    // change ends here, so a later selection is not refused.
    if (OrvexEngine::Object::op_Inequality(selected.Get(), m_CurrentSelected.Get()))
    {
        // Sent while m_CurrentSelected still names the old object; the select goes out after the
        // field has moved, so each handler sees its own object as the selected one.
        EventDispatch::Send(m_CurrentSelected, eventData, EventDispatch::deselectHandler);
        m_CurrentSelected = selected;
        EventDispatch::Send(m_CurrentSelected, eventData, EventDispatch::selectHandler);
    }
    m_IsSelecting = false;
}

void EventSystem::SetSelected(Ref<GameObject> selected)
{
    SetSelected(selected, get_sharedEventData());
}

// Negative puts a before b. Higher values win for camera depth, the two priorities, layer, order
// and depth; lower ones win for distance and index. Two hits that differ only in distance, 2
// against 5, give -1, so the nearer comes first. The first rule that differs decides.
int32_t EventSystem::CompareResults(const UIRaycastResult& a, const UIRaycastResult& b)
{
    RaycasterBase* moduleA = a.module.Get();
    RaycasterBase* moduleB = b.module.Get();
    // Hits of one raycaster share its camera and priorities, so these rules are skipped for them.
    if (OrvexEngine::Object::op_Inequality(moduleA, moduleB))
    {
        Ref<Camera> cameraA = moduleA != nullptr ? moduleA->get_eventCamera() : Ref<Camera>();
        Ref<Camera> cameraB = moduleB != nullptr ? moduleB->get_eventCamera() : Ref<Camera>();
        // Depth counts only when both sides have a camera; otherwise the priorities decide. With
        // depths 0 and 1 the result is 1, so b, seen by the camera of greater depth, goes first.
        if (OrvexEngine::Object::op_Inequality(cameraA.Get(), nullptr) &&
            OrvexEngine::Object::op_Inequality(cameraB.Get(), nullptr))
        {
            const float depthA = cameraA->get_depth();
            const float depthB = cameraB->get_depth();
            if (depthA != depthB)
                return depthA < depthB ? 1 : -1;
        }
        // A result without a module takes the lowest value and so sorts behind one whose priority
        // is higher.
        const int32_t sortA = moduleA != nullptr ? moduleA->get_sortOrderPriority() : INT32_MIN;
        const int32_t sortB = moduleB != nullptr ? moduleB->get_sortOrderPriority() : INT32_MIN;
        if (sortA != sortB)
            return sortA < sortB ? 1 : -1;
        const int32_t renderA = moduleA != nullptr ? moduleA->get_renderOrderPriority() : INT32_MIN;
        const int32_t renderB = moduleB != nullptr ? moduleB->get_renderOrderPriority() : INT32_MIN;
        if (renderA != renderB)
            return renderA < renderB ? 1 : -1;
    }
    // Layers of one value go on to the later rules, so that the order stays
    // total (every result has its own index).
    if (a.sortingLayer != b.sortingLayer)
    {
        // The ids only tell layers apart; their order is in the layer values, looked up here.
        const int32_t valueA = SortingLayer::GetLayerValueFromID(a.sortingLayer);
        const int32_t valueB = SortingLayer::GetLayerValueFromID(b.sortingLayer);
        if (valueA != valueB)
            return valueA < valueB ? 1 : -1;
    }
    if (a.sortingOrder != b.sortingOrder)
        return a.sortingOrder < b.sortingOrder ? 1 : -1;
    if (a.depth != b.depth)
        return a.depth < b.depth ? 1 : -1;
    if (a.distance != b.distance)
        return a.distance < b.distance ? -1 : 1;
    if (a.index != b.index)
        return a.index < b.index ? -1 : 1;
    return 0;
}

// Clears the caller's list, lets each active raycaster fill it, then sorts it so that the front
// hit is at index 0.
void EventSystem::RaycastAll(Ref<PointerEventData> eventData, Ref<ResultList> raycastResults)
{
    raycastResults->Clear();
    Ref<zembla::List<Ref<RaycasterBase>>> raycasters = RaycasterRegistry::get_raycasters();
    // The count is read on each pass since this is the live registry, which changes when a
    // raycaster is enabled or disabled.
    for (int32_t i = 0; i < raycasters->get_Count(); ++i)
    {
        Ref<RaycasterBase> raycaster = raycasters->get_Item(i);
        if (OrvexEngine::Object::op_Equality(raycaster.Get(), nullptr) || !raycaster->IsActive())
            continue;
        raycaster->Raycast(eventData, raycastResults);
    }
    const int32_t count = raycastResults->get_Count();
    if (count > 1)
    {
        // Sorts in place in the list's own storage, and only the first count entries, as the
        // storage may be longer than the list.
        UIRaycastResult* begin = raycastResults->_items->Data();
        // The sort wants a "comes before" test, hence the check for a negative result.
        std::stable_sort(begin, begin + count,
                         [](const UIRaycastResult& a, const UIRaycastResult& b)
                         { return CompareResults(a, b) < 0; });
    }
}

bool EventSystem::IsPointerOverObject(int32_t pointerId)
{
    if (OrvexEngine::Object::op_Equality(m_CurrentInputModule.Get(), nullptr))
        return false;
    return m_CurrentInputModule->IsPointerOverObject(pointerId);
}

// The first system enabled becomes current; a later one does not displace it while it is alive.
void EventSystem::OnEnable()
{
    UIBehaviour::OnEnable();
    if (OrvexEngine::Object::op_Equality(s_Current.Get(), nullptr))
        s_Current = this;
}

// The module is deactivated while it is still the current one, then let go. Only the current
// system clears s_Current, so disabling another leaves it alone.
void EventSystem::OnDisable()
{
    if (OrvexEngine::Object::op_Inequality(m_CurrentInputModule.Get(), nullptr))
    {
        m_CurrentInputModule->Deactivate();
        m_CurrentInputModule = nullptr;
    }
    if (s_Current.Get() == this)
        s_Current = nullptr;
    UIBehaviour::OnDisable();
}

// Ticks every listed module, not just the current one, so that the others can follow input and
// answer ShouldActivate.
void EventSystem::TickModules()
{
    for (int32_t i = 0; i < m_SystemInputModules->get_Count(); ++i)
    {
        Ref<InputModuleBase> module = m_SystemInputModules->get_Item(i);
        if (OrvexEngine::Object::op_Inequality(module.Get(), nullptr))
            module->TickModule();
    }
}

// List order is priority: the first supported module that asks to be active wins. With modules A
// and B and B current, an asking A takes over; if neither asks, B stays.
void EventSystem::Update()
{
    if (s_Current.Get() != this)
        return;
    TickModules();
    bool changed = false;
    const int32_t count = m_SystemInputModules->get_Count();
    for (int32_t i = 0; i < count; ++i)
    {
        Ref<InputModuleBase> module = m_SystemInputModules->get_Item(i);
        if (OrvexEngine::Object::op_Equality(module.Get(), nullptr))
            continue;
        if (module->IsSupported() && module->ShouldActivate())
        {
            if (m_CurrentInputModule.Get() != module.Get())
            {
                SwitchModule(module);
                changed = true;
            }
            // Also leaves when the winner is already current, so that a later module cannot take
            // over from it.
            break;
        }
    }
    // With no current module, the first supported one is taken even though it did not ask.
    if (OrvexEngine::Object::op_Equality(m_CurrentInputModule.Get(), nullptr))
    {
        for (int32_t i = 0; i < count; ++i)
        {
            Ref<InputModuleBase> module = m_SystemInputModules->get_Item(i);
            if (OrvexEngine::Object::op_Inequality(module.Get(), nullptr) && module->IsSupported())
            {
                SwitchModule(module);
                changed = true;
                break;
            }
        }
    }
    // A module switched in during this update starts processing at the next one.
    if (!changed && OrvexEngine::Object::op_Inequality(m_CurrentInputModule.Get(), nullptr))
        m_CurrentInputModule->Process();
}

// The old module is deactivated before the new one is activated, and the field is written last, so
// during both calls it still names the old module. A null module leaves none current.
void EventSystem::SwitchModule(Ref<InputModuleBase> module)
{
    if (m_CurrentInputModule.Get() == module.Get())
        return;
    if (OrvexEngine::Object::op_Inequality(m_CurrentInputModule.Get(), nullptr))
        m_CurrentInputModule->Deactivate();
    if (OrvexEngine::Object::op_Inequality(module.Get(), nullptr))
        module->Activate();
    m_CurrentInputModule = module;
}

Ref<zembla::String> EventSystem::ToString()
{
    std::string text = "<b>Selected:</b>" + NameOf(m_CurrentSelected.Get()) + "\n\n\n";
    if (OrvexEngine::Object::op_Inequality(m_CurrentInputModule.Get(), nullptr))
        text += m_CurrentInputModule->ToString()->ToUtf8();
    else
        text += "No module";
    return zembla::String::FromUtf8(text.c_str());
}

// Raycast and the camera are abstract, so a concrete raycaster must supply them; the two
// priorities have a base version it may override.
void ZemblaDescribe(zembla::ClassBuilder<RaycasterBase>& c)
{
    using B = RaycasterBase;
    c.Name("OrvexEngine.EventSystems", "RaycasterBase")
        .Image("OrvexEngine.UI")
        .Flags(zembla::kTypeAttrPublic | zembla::kTypeAttrAbstract);
    constexpr uint32_t kAccessor =
        zembla::kMethodAttrPublic | zembla::kMethodAttrVirtual | zembla::kMethodAttrSpecialName;
    constexpr uint32_t kVirtual = zembla::kMethodAttrFamily | zembla::kMethodAttrVirtual;
    c.Method<&B::Raycast>("Raycast", zembla::kMethodAttrPublic | zembla::kMethodAttrVirtual |
                                         zembla::kMethodAttrAbstract);
    c.Method<&B::get_eventCamera>("get_eventCamera", kAccessor | zembla::kMethodAttrAbstract);
    c.Method<&B::get_sortOrderPriority>("get_sortOrderPriority", kAccessor);
    c.Method<&B::get_renderOrderPriority>("get_renderOrderPriority", kAccessor);
    c.Method<&B::OnEnable>("OnEnable", kVirtual);
    c.Method<&B::OnDisable>("OnDisable", kVirtual);
}
ZEMBLA_REGISTER(RaycasterBase);

void ZemblaDescribe(zembla::ClassBuilder<RaycasterRegistry>& c)
{
    // Abstract and sealed together is how a static class is marked in managed metadata.
    c.Name("OrvexEngine.EventSystems", "RaycasterRegistry")
        .Image("OrvexEngine.UI")
        .Flags(zembla::kTypeAttrPublic | zembla::kTypeAttrAbstract | zembla::kTypeAttrSealed);
    c.StaticField("s_Raycasters", &RaycasterRegistry::s_Raycasters, zembla::kFieldAttrPrivate);
    constexpr uint32_t kStatic = zembla::kMethodAttrPublic | zembla::kMethodAttrStatic;
    c.Method<&RaycasterRegistry::Add>("Add", kStatic);
    c.Method<&RaycasterRegistry::Remove>("Remove", kStatic);
    c.Method<&RaycasterRegistry::get_raycasters>("get_raycasters", kStatic);
}
ZEMBLA_REGISTER(RaycasterRegistry);

void ZemblaDescribe(zembla::ClassBuilder<EventSystem>& c)
{
    using E = EventSystem;
    c.Name("OrvexEngine.EventSystems", "EventSystem").Image("OrvexEngine.UI").Flags(zembla::kTypeAttrPublic);
    c.Attribute<ComponentMenuAttribute>("Event/Event System");
    // Fields with these flags hold running state and are not saved; the three marked
    // SerializeField below are the saved settings.
    constexpr uint32_t kRuntime = zembla::kFieldAttrPrivate | zembla::kFieldAttrNotSerialized;
    ZEMBLA_FIELD(c, E, m_SystemInputModules, kRuntime);
    ZEMBLA_FIELD(c, E, m_CurrentInputModule, kRuntime);
    ZEMBLA_FIELD(c, E, m_FirstSelected, zembla::kFieldAttrPrivate)
        .Attribute<SerializeField>()
        .Attribute<FormerlySerializedAsAttribute>("m_Selected");
    ZEMBLA_FIELD(c, E, m_NavigationEventsEnabled, zembla::kFieldAttrPrivate).Attribute<SerializeField>();
    ZEMBLA_FIELD(c, E, m_DragThreshold, zembla::kFieldAttrPrivate).Attribute<SerializeField>();
    ZEMBLA_FIELD(c, E, m_CurrentSelected, kRuntime);
    ZEMBLA_FIELD(c, E, m_IsSelecting, kRuntime);
    ZEMBLA_FIELD(c, E, m_DummyData, kRuntime);
    c.StaticField("s_Current", &E::s_Current, zembla::kFieldAttrPrivate);
    c.Method<&E::Ctor>(".ctor", zembla::kMethodAttrFamily);
    constexpr uint32_t kVirtual = zembla::kMethodAttrFamily | zembla::kMethodAttrVirtual;
    c.Method<&E::OnEnable>("OnEnable", kVirtual);
    c.Method<&E::OnDisable>("OnDisable", kVirtual);
    c.Method<&E::Update>("Update", kVirtual);
    c.Method<&E::RefreshModules>("RefreshModules", zembla::kMethodAttrPublic);
    // The cast picks one of the two SetSelected overloads; the one without a record is not
    // described here.
    c.Method<static_cast<void (E::*)(Ref<GameObject>, Ref<EventData>)>(&E::SetSelected)>(
        "SetSelected", zembla::kMethodAttrPublic);
    c.Method<&E::RaycastAll>("RaycastAll", zembla::kMethodAttrPublic);
    c.Method<&E::IsPointerOverObject>("IsPointerOverObject", zembla::kMethodAttrPublic);
}
ZEMBLA_REGISTER(EventSystem);
} // namespace OrvexEngine
