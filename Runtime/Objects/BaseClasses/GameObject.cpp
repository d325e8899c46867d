/*
 * Implements the game object: its list of components, its active state, the messages it passes on
 * to the components, and the repair of loaded data. The entry list m_Component is the centre;
 * lookups and dispatch go by the class ID stored in each pair, and each edit of the list is
 * followed by ComponentEntriesChanged. The active state is cached and depends on the parents, so a
 * change walks down the transform tree and wakes components once the walk is over.
 * CheckConsistency brings a loaded list into the shape the other methods expect, with the
 * transform first.
 */
#include "Runtime/Objects/BaseClasses/GameObject.h"
#include "Runtime/Objects/BaseClasses/InstanceIDMap.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Objects/BaseClasses/AwakeAfterLoadQueue.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/ComponentRequirement.h"
#include "Runtime/Objects/GarbageCollection/GenericSlowGarbageCollector.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Serialize/ObjectPointerTransfer.h"
#include "Runtime/Serialize/TransferInstantiation.h"

// One stored entry: class ID (4 bytes) and reference (12 bytes).
template <> struct SerializedSizeLowerBound<ComponentPair>
{
    static constexpr uint64_t value = 16;
};

namespace
{
// An array of two lists, tagged and untagged, that exists between InitializeClass and
// CleanupClass; outside that span it is null and no object is listed.
GameObjectList* s_ActiveGameObjectLists = nullptr;

constexpr int kRectTransformClassID = 224;
constexpr int kUnregisteredClassID = 17;
constexpr int kBrokenComponentHideFlags = 61;
constexpr int kGameObjectVersion = 4;
// The meta flags of the links between game objects and their components.
constexpr uint32_t kComponentLinkMetaFlags = kHierarchyLinkFlag | kStrongPPtrMask | kHiddenFieldFlag;

inline bool IsTransformClassID(int classID)
{
    // RectTransform has a class ID of its own, and lookups compare stored IDs, so both must be
    // accepted wherever a transform is meant.
    return classID == Transform::kClassID || classID == kRectTransformClassID;
}

void ReportObjectError(const char* message, int32_t instanceID)
{
    ReportLogMessage(message, 0, __FILE__, __LINE__, kLogModeError, instanceID);
}
} // namespace

GameObjectList* GetActiveGameObjectLists()
{
    return s_ActiveGameObjectLists;
}

// The cached state starts as unknown, not inactive, so that the first query works it out and the
// first activation walk counts as a change.
GameObject::GameObject(MemoryLabel label, CreationMode mode)
    : EditorExtension(label, mode), m_Component(label), m_Layer(0), m_Tag(0), m_IsActive(false),
      m_CachedActiveState(kActiveStateUnknown), m_IsDestroying(false), m_IsActivating(false),
      m_SupportedMessages(0), m_HandledMessagesGeneration(0), m_ActiveGONode(this)
{
}

GameObject::~GameObject() = default;

// ---- Serialized form ----------------------------------------------------------

template <class TransferFunction> void ComponentPair::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(classID, "first");
    transfer.Transfer(component, "second");
}

template <class TransferFunction> void GameObject::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(kGameObjectVersion);
    // A transfer that leaves out hierarchy links does not touch the component list, so the entries
    // present before it remain.
    if ((transfer.GetFlags() & kTransferLeaveOutHierarchyLinks) == 0)
    {
        transfer.Transfer(m_Component, "m_Component", kComponentLinkMetaFlags);
        ComponentEntriesChanged();
    }
    transfer.Transfer(m_Layer, "m_Layer");
    // A remap of references has no use for the name, which holds none. Other transfers go through
    // a temporary string, because m_Name is stored as a different type.
    if constexpr (!std::is_same_v<TransferFunction, PPtrRemap>)
    {
        EngineString name;
        if constexpr (!TransferFunction::kIsReading)
            name = m_Name.c_str();
        transfer.Transfer(name, "m_Name");
        transfer.Align();
        if constexpr (TransferFunction::kIsReading)
        {
            // A converting read may meet data without this field. The temporary is then still
            // empty, and assigning it would wipe the current name.
            bool found = true;
            if constexpr (std::is_same_v<TransferFunction, ConvertingRead>)
                found = transfer.DidReadLastField();
            if (found)
                m_Name.assign_text(name.c_str(), kMemString);
        }
    }
    transfer.Transfer(m_Tag, "m_Tag");
    transfer.Transfer(m_IsActive, "m_IsActive");
    // Before version 4 a game object in a file had no active flag of its own.
    if constexpr (std::is_same_v<TransferFunction, ConvertingRead>)
    {
        // The value just read is overridden: a persistent object from version 3 becomes active
        // whatever its data said.
        if (transfer.IsVersionSmallerOrEqual(3) && IsPersistent())
            m_IsActive = true;
    }
}

ORVEX_IMPLEMENT_OBJECT_TRANSFERS(GameObject)

void GameObject::CollectReferences(GenericSlowGarbageCollector& collector) const
{
    for (const ComponentPair& pair : m_Component)
        GenericSlowGarbageCollector::MarkReachable(
            pair.component != nullptr ? pair.component->GetInstanceID() : 0, collector);
}

void GameObject::AwakeAfterLoad(int /*awakeMode*/)
{
    // The supported messages are gathered from the loaded components, and the list is chosen by
    // the loaded tag, so both can be settled only after loading.
    UpdateSupportedMessages();
    UpdateActiveListMembership();
}

void GameObject::Reset()
{
    // Only layer and tag go back to their defaults; name, active flag and components stay as they
    // are.
    m_Layer = 0;
    m_Tag = 0;
}

void GameObject::SetName(const char* name)
{
    m_Name.assign_text(name, GetMemoryLabel());
}

void GameObject::SetHideFlags(int flags)
{
    EditorExtension::SetHideFlags(flags);
    for (const ComponentPair& pair : m_Component)
    {
        if (pair.component != nullptr)
            pair.component->SetHideFlags(flags);
    }
}

// ---- Components -------------------------------------------------------------

void GameObject::AttachComponentNoAwake(Component& component)
{
    // Stores the class ID beside the pointer, so that searches and dispatch need not touch the
    // component. Both directions of the link are set here; the component is not woken.
    m_Component.push_back(ComponentPair{component.GetClassID(), &component});
    ComponentEntriesChanged();
    component.m_GameObject = this;
}

void GameObject::AttachComponent(Component& component)
{
    AttachComponentNoAwake(component);
    component.SetHideFlags(GetHideFlags());
    // The component is linked and has its hide flags by now, so its awake code can reach the game
    // object. The mode is 8 on an active object, as in the activation walk, and 0 otherwise.
    component.AwakeAfterLoad(IsActiveInHierarchy() ? 8 : 0);
    UpdateSupportedMessages();
}

void GameObject::RemoveComponentEntryAt(int index)
{
    // Drops the entry alone: the component keeps its link to this object and is not destroyed.
    // Later entries move down by one, so a loop over the list must not advance after this call.
    m_Component.erase(m_Component.begin() + index);
    ComponentEntriesChanged();
}

void GameObject::RemoveComponentAtIndex(int index)
{
    Component* component = m_Component[index].component;
    RemoveComponentEntryAt(index);
    // Unlinked but not destroyed; the component object outlives this call unless a message handler
    // ends it.
    if (component != nullptr)
        component->m_GameObject = nullptr;
    MessageData data;
    data.kind = Component::kClassID;
    data.value = reinterpret_cast<intptr_t>(component);
    // Sent after the entry is gone, so the remaining components hear of the removal and the
    // removed one does not. The message carries the pointer, which is null for an empty entry.
    DispatchMessage(kOnDidRemoveComponent, data);
    UpdateSupportedMessages();
}

int GameObject::GetComponentIndex(const Component* component) const
{
    for (size_t i = 0; i < m_Component.size(); ++i)
    {
        if (m_Component[i].component == component)
            return static_cast<int>(i);
    }
    return -1;
}

Transform* GameObject::GetTransformPtr() const
{
    for (const ComponentPair& pair : m_Component)
    {
        if (IsTransformClassID(pair.classID))
            return static_cast<Transform*>(pair.component);
    }
    return nullptr;
}

Component* GameObject::FindComponentByExactClassID(int classID) const
{
    for (const ComponentPair& pair : m_Component)
    {
        // Derived classes do not match: a search for the plain transform class passes over a
        // RectTransform entry with ID 224.
        if (pair.classID == classID)
            return pair.component;
    }
    return nullptr;
}

Component* GameObject::FindComponentDerivedFrom(int classID) const
{
    for (const ComponentPair& pair : m_Component)
    {
        // The first match in list order wins, and the stored class ID decides. If that entry has a
        // null component, the result is null even when a later entry would match.
        if (IsDerivedFrom(pair.classID, classID))
            return pair.component;
    }
    return nullptr;
}

int GameObject::CountComponentsDerivedFrom(int classID) const
{
    int count = 0;
    for (const ComponentPair& pair : m_Component)
    {
        if (IsDerivedFrom(pair.classID, classID))
            ++count;
    }
    return count;
}

Component* GameObject::FindComponentDerivedFromAny(int classID) const
{
    // The classes searched for are those that conflict with classID, not classID itself. A result
    // names the component that stands in the way of adding that class; null means there is no
    // conflict.
    const ComponentClassIDSet& conflicts = GetConflictingComponentClasses(classID);
    for (const ComponentPair& pair : m_Component)
    {
        for (int32_t conflict : conflicts)
        {
            if (IsDerivedFrom(pair.classID, conflict))
                return pair.component;
        }
    }
    return nullptr;
}

void GameObject::CopyStateForClone(const GameObject& source, GameObject& clone)
{
    clone.m_Layer = source.m_Layer;
    clone.m_Tag = source.m_Tag;
    clone.m_IsActive = source.m_IsActive;
    clone.m_Name = source.m_Name;
    // Components are not copied here. The source's cached state is not taken over, because it
    // depends on the parents and the clone may have others.
    clone.m_CachedActiveState = kActiveStateUnknown;
}

// ---- Activation -------------------------------------------------------------

bool GameObject::IsActiveInHierarchy() const
{
    // The cache holds until a change of activation sets it back to unknown, so code that alters
    // the parent or the active flag must see to a re-evaluation.
    if (m_CachedActiveState != kActiveStateUnknown)
        return m_CachedActiveState != kInactiveInHierarchy;

    // A game object that belongs to a serialized file (a prefab) is never active.
    const bool active = m_IsActive && !IsPersistent();
    m_CachedActiveState = active ? kActiveInHierarchy : kInactiveInHierarchy;
    Transform* transform = GetTransformPtr();
    if (transform != nullptr && transform->GetParent() != nullptr &&
        transform->GetParent()->GetGameObjectPtr() != nullptr)
    {
        // The question goes up the tree until a cached state, a root or an inactive object answers
        // it, and every object asked keeps its answer. With a chain A, B, C and B switched off, C
        // asks B, and B answers without asking A.
        if (active)
            m_CachedActiveState = transform->GetParent()->GetGameObject().IsActiveInHierarchy()
                                      ? kActiveInHierarchy
                                      : kInactiveInHierarchy;
        else
            m_CachedActiveState = kInactiveInHierarchy;
    }
    return m_CachedActiveState != kInactiveInHierarchy;
}

void GameObject::SetActive(bool active)
{
    if (active)
        Activate();
    else
        Deactivate(0);
}

void GameObject::Activate()
{
    // An object that is already active in the hierarchy has nothing to do.
    if (IsActiveInHierarchy())
        return;
    m_IsActive = true;
    // Under an inactive parent the flag is now set, yet the recomputed state stays inactive, so no
    // component is woken until the parent is activated.
    ActivateAwakeRecursively(0);
}

void GameObject::Deactivate(int deactivateMode)
{
    if (!IsActiveInHierarchy())
    {
        // Nothing is running that would have to be stopped, so recording the flag is enough. It
        // keeps the object off when its parent becomes active later.
        m_IsActive = false;
        return;
    }
    m_IsActive = false;
    ActivateAwakeRecursively(deactivateMode);
}

void GameObject::ReevaluateActivation()
{
    // An unknown state means that no activation has been worked out yet, so there is no earlier
    // result to correct.
    if (m_CachedActiveState != kActiveStateUnknown)
        ActivateAwakeRecursively(0);
}

void GameObject::ActivateAwakeRecursively(int deactivateMode)
{
    // The queue collects components from the whole subtree and wakes them after the walk. Awake
    // code therefore sees the final active states of the tree, and the activating flags are clear
    // again.
    AwakeAfterLoadQueue queue(kMemTempAlloc);
    ActivateAwakeRecursivelyInternal(deactivateMode, queue);
    queue.AwakeAll(8, false);
}

void GameObject::ActivateAwakeRecursivelyInternal(int deactivateMode, AwakeAfterLoadQueue& queue)
{
    // Guards against re-entry: a component's Deactivate that switches the same object would
    // otherwise start a second walk over half-changed state.
    if (m_IsActivating)
    {
        ReportObjectError("GameObject is already being activated or deactivated.", GetInstanceID());
        return;
    }
    m_IsActivating = true;

    bool nowActive;
    bool changed;
    // From unknown, the first evaluation counts as a change even when the result is inactive, so
    // the components get their Deactivate call.
    if (m_CachedActiveState == kActiveStateUnknown)
    {
        nowActive = IsActiveInHierarchy();
        changed = true;
    }
    else
    {
        const bool wasActive = m_CachedActiveState != kInactiveInHierarchy;
        // The cache has to be dropped first, or IsActiveInHierarchy would return the old answer.
        // The new state must stand before the children are visited, since they ask their parent
        // for it.
        m_CachedActiveState = kActiveStateUnknown;
        nowActive = IsActiveInHierarchy();
        changed = wasActive != nowActive;
    }

    if (Transform* transform = GetTransformPtr())
    {
        // The child list may change under the walk (components may re-parent),
        // so it is indexed afresh each step.
        for (int i = 0; i < transform->GetChildrenCount(); ++i)
        {
            Transform& child = transform->GetChild(i);
            // Children are visited even if this object's state did not change. Their components
            // enter the queue, or are deactivated, ahead of this object's own.
            if (child.GetGameObjectPtr() != nullptr)
                child.GetGameObject().ActivateAwakeRecursivelyInternal(deactivateMode, queue);
        }
    }

    if (changed)
    {
        for (size_t i = 0; i < m_Component.size(); ++i)
        {
            Component* component = m_Component[i].component;
            if (component == nullptr)
                continue;
            if (nowActive)
            {
                // Restores the back link before the component is queued, because its awake code
                // may use it.
                component->m_GameObject = this;
                queue.Add(*component);
            }
            else
            {
                // Deactivation happens at once, during the walk, while awakening waits for the
                // queue.
                component->Deactivate(deactivateMode);
            }
        }
        if (nowActive)
            UpdateActiveListMembership();
        else
            m_ActiveGONode.RemoveFromList();
    }
    m_IsActivating = false;
}

void GameObject::WillDestroyGameObject()
{
    // Set before the components are told, so that UpdateSupportedMessages stops calling into them
    // from here on.
    m_IsDestroying = true;
    for (size_t i = 0; i < m_Component.size(); ++i)
    {
        if (Component* component = m_Component[i].component)
            component->WillDestroyComponent();
    }
}

void GameObject::UpdateActiveListMembership()
{
    // Taking the node out first makes this one routine serve for joining, leaving and changing
    // lists, and keeps the node from being linked twice.
    m_ActiveGONode.RemoveFromList();
    if (s_ActiveGameObjectLists == nullptr || !IsActiveInHierarchy())
        return;
    GameObjectList& list =
        s_ActiveGameObjectLists[m_Tag != 0 ? kActiveTaggedGameObjects : kActiveUntaggedGameObjects];
    list.push_front(m_ActiveGONode);
}

// ---- Layer and tag ----------------------------------------------------------

void GameObject::SetLayer(uint32_t layer)
{
    // The value is unsigned, so a negative number converted to it is rejected as well. The old
    // layer stays and no message is sent.
    if (layer >= 32)
    {
        ErrorString("A game object can only be in one layer. The layer needs to be in the range [0...31]");
        return;
    }
    m_Layer = layer;
    DispatchMessage(kOnLayersChanged);
}

void GameObject::SetTag(uint16_t tag)
{
    m_Tag = tag;
    // The tag decides the list: going from 0 to another value moves an active object from the
    // untagged to the tagged list.
    UpdateActiveListMembership();
    DispatchMessage(kOnLayersChanged);
}

// ---- Messages ---------------------------------------------------------------

void GameObject::RebuildHandledMessages(const MessageHandler& handler)
{
    // Forms the union of the message masks of the component classes, so that one test can rule out
    // a message for the whole object.
    m_HandledMessages.Clear();
    for (const ComponentPair& pair : m_Component)
    {
        if (pair.classID < 0)
        {
            // Not a class of the tables: nothing is ruled out.
            m_HandledMessages.SetAll();
            break;
        }
        // Class IDs beyond the handler's tables contribute nothing, in line with the dispatch
        // loop, which skips them too.
        if (pair.classID < handler.GetClassCount())
            m_HandledMessages.Add(handler.GetClassMessageMask(pair.classID));
    }
    m_HandledMessagesGeneration = handler.GetGeneration();
}

bool GameObject::MayHandleMessage(int32_t messageID)
{
    const MessageHandler* handler = GetMessageHandler();
    if (handler == nullptr)
        return false;
    // A new generation of the handler makes the stored union out of date, so it is rebuilt on the
    // next question instead of at once.
    if (m_HandledMessagesGeneration != handler->GetGeneration())
        RebuildHandledMessages(*handler);
    return m_HandledMessages.MayContain(messageID);
}

void GameObject::DispatchMessage(const MessageIdentifier& message, MessageData& data)
{
    DispatchMessageSkipping(message, data, nullptr, nullptr);
}

void GameObject::DispatchMessageSkipping(const MessageIdentifier& message, MessageData& data,
                                         const Component* skipped, MessageCallback idleCallback)
{
    MessageHandler* handler = GetMessageHandler();
    const int32_t messageID = message.messageID;
    // Most of the cost is avoided here: if no component class handles the message, the component
    // list is not walked.
    if (handler == nullptr || messageID < 0 || !MayHandleMessage(messageID))
        return;
    // Handlers may add or remove components: the count is read again each
    // step. A handler may also destroy this object at once: then nothing of it
    // is read again.
    const int32_t instanceID = GetInstanceID();
    for (size_t i = 0; i < m_Component.size(); ++i)
    {
        // Copied, because a handler that adds or removes components can move the array's storage.
        const ComponentPair pair = m_Component[i];
        if (pair.classID >= handler->GetClassCount() || !handler->HasMessageCallback(pair.classID, messageID))
            continue;
        // The skipped component is left out only if its class would run idleCallback for this
        // message; with any other callback registered it still receives it.
        if (idleCallback != nullptr && pair.component == skipped &&
            handler->GetClassCallback(pair.classID, messageID) == idleCallback)
            continue;
        handler->HandleMessage(pair.component, pair.classID, messageID, data);
        InstanceIDMap* objects = GetInstanceIDMap();
        // The map is asked by the ID saved before the loop, and only pointers are compared, so a
        // destroyed object is detected without reading its memory.
        if (objects == nullptr || objects->Find(instanceID) != this)
            return;
    }
}

void GameObject::DispatchMessage(const MessageIdentifier& message)
{
    // A message without data gets a local block; whatever handlers write into it is dropped on
    // return.
    MessageData data;
    DispatchMessage(message, data);
}

bool GameObject::WillHandleMessage(const MessageIdentifier& message)
{
    MessageHandler* handler = GetMessageHandler();
    const int32_t messageID = message.messageID;
    if (handler == nullptr || messageID < 0 || !MayHandleMessage(messageID))
        return false;
    for (const ComponentPair& pair : m_Component)
    {
        // Having a callback is not enough: the handler is also asked about the component itself,
        // and the first one to agree settles the answer.
        if (pair.classID < handler->GetClassCount() && handler->HasMessageCallback(pair.classID, messageID) &&
            handler->WillHandleMessage(pair.component, pair.classID, messageID))
            return true;
    }
    return false;
}

void DispatchMessageToObject(Object& object, const MessageIdentifier& message, MessageData& data)
{
    MessageHandler* handler = GetMessageHandler();
    const int classID = object.GetClassID();
    // Goes by the object's own class and involves no component list, which suits objects that are
    // not game objects.
    if (handler != nullptr && message.messageID >= 0 && classID < handler->GetClassCount() &&
        handler->HasMessageCallback(classID, message.messageID))
        handler->HandleMessage(&object, classID, message.messageID, data);
}

void GameObject::UpdateSupportedMessages()
{
    const int32_t oldMask = m_SupportedMessages;
    m_SupportedMessages = 0;
    // During destruction the mask stays 0 and no component is called any more.
    if (m_IsDestroying)
        return;
    for (const ComponentPair& pair : m_Component)
    {
        if (pair.component != nullptr)
            m_SupportedMessages |= pair.component->GetSupportedMessages();
    }
    // The components are called only when the union differs from before. With masks 1 and 4 it is
    // 5; if the second one leaves, it drops to 1 and the rest are told.
    if (m_SupportedMessages == oldMask)
        return;
    for (const ComponentPair& pair : m_Component)
    {
        if (pair.component != nullptr)
            pair.component->SetSupportedMessages(m_SupportedMessages);
    }
}

// ---- Load-time repair ---------------------------------------------------------

bool GameObject::EnsureSingleTransform(bool preferPlainTransform, bool allowOnPersistent)
{
    int found = 0;
    Transform* kept = nullptr;
    bool conflictHandled = false;
    for (size_t i = 0; i < m_Component.size();)
    {
        Component* component = m_Component[i].component;
        if (component == nullptr || !IsTransformClassID(component->GetClassID()))
        {
            ++i;
            continue;
        }
        ++found;
        Transform* transform = static_cast<Transform*>(component);
        if (kept == nullptr)
        {
            kept = transform;
            ++i;
            continue;
        }
        // On a persistent object the first surplus transform ends the call before anything is
        // merged or moved.
        if (!allowOnPersistent && IsPersistent())
            return false;
        // Two of the same class are simply merged into the first. Once a mix of classes has been
        // settled, later transforms of either class are merged into the survivor too.
        if (transform->GetClassID() == kept->GetClassID() || conflictHandled)
        {
            MergeTransformInto(*transform, *kept, false);
            RemoveComponentEntryAt(static_cast<int>(i));
            DestroyAndFreeObject(transform);
            continue;
        }
        conflictHandled = true;
        // With preferPlainTransform false the RectTransform survives a mix in either order: here
        // it came first and takes over the plain one; below it comes second and replaces it.
        if (kept->GetClassID() == kRectTransformClassID && !preferPlainTransform)
        {
            MergeTransformInto(*transform, *kept, true);
            RemoveComponentEntryAt(static_cast<int>(i));
            DestroyAndFreeObject(transform);
            continue;
        }
        MergeTransformInto(*kept, *transform, true);
        // Merge before removal, and removal before destruction: the data must be read while the
        // object exists, and the list must not hold a freed pointer.
        const int keptIndex = GetComponentIndex(kept);
        RemoveComponentEntryAt(keptIndex);
        DestroyAndFreeObject(kept);
        kept = transform;
        // The kept entry sat before this one: the same index now holds the next entry.
    }

    if (kept == nullptr)
    {
        ReportObjectError("Transform component could not be found on game object. Adding one!",
                          GetInstanceID());
        Object* object = ProduceObject(Transform::kClassID, 0, kMemBaseObject, kCreationModeRegister);
        // Creation can fail; kept is then still null and the move to the front is skipped.
        if (object != nullptr)
        {
            kept = static_cast<Transform*>(object);
            kept->Reset();
            AttachComponent(*kept);
        }
    }

    const int index = kept != nullptr ? GetComponentIndex(kept) : -1;
    // The transform belongs at index 0, where GetTransformPtr finds it at once. An added one was
    // appended at the end, so it is moved as well.
    if (index > 0)
    {
        const ComponentPair pair = m_Component[index];
        RemoveComponentEntryAt(index);
        m_Component.insert(m_Component.begin(), pair);
        ComponentEntriesChanged();
    }
    // False reports that there were several. An object that had none and was given one counts as
    // in order.
    return found <= 1;
}

void GameObject::KeepLoadedTransform(Component& loaded)
{
    if (!IsTransformClassID(loaded.GetClassID()))
        return;
    // The loaded transform survives whatever its class, and each other one is merged into it and
    // destroyed. Unlike EnsureSingleTransform, this also applies to persistent objects.
    Transform& kept = static_cast<Transform&>(loaded);
    for (size_t i = 0; i < m_Component.size();)
    {
        Component* component = m_Component[i].component;
        if (component == nullptr || component == &loaded || !IsTransformClassID(component->GetClassID()))
        {
            ++i;
            continue;
        }
        Transform* other = static_cast<Transform*>(component);
        MergeTransformInto(*other, kept, false);
        RemoveComponentEntryAt(static_cast<int>(i));
        DestroyAndFreeObject(other);
    }
    // The index is -1 when the loaded component has no entry here; then nothing is moved.
    const int index = GetComponentIndex(&loaded);
    if (index > 0)
    {
        const ComponentPair pair = m_Component[index];
        RemoveComponentEntryAt(index);
        m_Component.insert(m_Component.begin(), pair);
        ComponentEntriesChanged();
    }
}

void GameObject::CheckConsistency()
{
    char message[512];
    // Duplicate entries of one component.
    for (size_t i = 0; i < m_Component.size(); ++i)
    {
        const int32_t id =
            m_Component[i].component != nullptr ? m_Component[i].component->GetInstanceID() : 0;
        // Entries are compared by instance ID. Empty ones all count as ID 0, so the later ones go
        // here and the first goes in the next pass.
        for (size_t j = i + 1; j < m_Component.size();)
        {
            const int32_t other =
                m_Component[j].component != nullptr ? m_Component[j].component->GetInstanceID() : 0;
            if (other != id)
            {
                ++j;
                continue;
            }
            std::snprintf(
                message, sizeof(message),
                "Object %s (named '%s') has multiple entries of the same %s component. Removing it!",
                GetObjectClassName(this), GetName(), ClassIDToName(m_Component[i].classID));
            ReportObjectError(message, GetInstanceID());
            RemoveComponentEntryAt(static_cast<int>(j));
        }
    }
    // Components that could not be loaded.
    for (size_t i = 0; i < m_Component.size();)
    {
        const ComponentPair pair = m_Component[i];
        const int32_t id = pair.component != nullptr ? pair.component->GetInstanceID() : 0;
        // An entry stays only if it has a component whose ID is available; otherwise it is
        // removed, since later steps call into the component.
        if (id != 0 && IsInstanceIDAvailable(id))
        {
            ++i;
            continue;
        }
        // Entries stored with this class ID are unloaded and removed without an error message.
        if (pair.classID == kUnregisteredClassID)
        {
            UnloadObjectByInstanceID(id);
        }
        else
        {
            std::snprintf(message, sizeof(message),
                          "Component %s could not be loaded when loading game object. Cleaning up!",
                          ClassIDToName(pair.classID));
            ReportObjectError(message, GetInstanceID());
        }
        RemoveComponentEntryAt(static_cast<int>(i));
    }
    for (ComponentPair& pair : m_Component)
    {
        // The stored ID comes from the data and may differ from the class of the object that was
        // loaded. Searches and dispatch rely on it, so the object's own answer replaces it.
        if (pair.component != nullptr)
            pair.classID = pair.component->GetClassID();
    }
    ComponentEntriesChanged();
    // Links between the entries and their components.
    for (size_t i = 0; i < m_Component.size();)
    {
        Component* component = m_Component[i].component;
        if (component == nullptr)
        {
            std::snprintf(message, sizeof(message), "Failed to load component (%s)! Removing it!",
                          ClassIDToName(m_Component[i].classID));
            ReportObjectError(message, GetInstanceID());
            RemoveComponentEntryAt(static_cast<int>(i));
            continue;
        }
        // The component belongs to another game object. Its link is left alone and only this entry
        // goes, so that no component is listed by an object it does not point to.
        if (component->m_GameObject != nullptr && component->m_GameObject != this)
        {
            component->SetHideFlags(kBrokenComponentHideFlags);
            std::snprintf(message, sizeof(message), "Failed to load component (%s)! Removing it!",
                          GetObjectClassName(component));
            ReportObjectError(message, GetInstanceID());
            RemoveComponentEntryAt(static_cast<int>(i));
            continue;
        }
        if (component->m_GameObject == nullptr)
        {
            // Without any owner the component is adopted, since the entry list already claims it.
            component->m_GameObject = this;
            std::snprintf(message, sizeof(message),
                          "Component (%s) has a broken GameObject reference. Fixing!",
                          GetObjectClassName(component));
            ReportObjectError(message, GetInstanceID());
        }
        ++i;
    }
    // Comes last, because it needs live components with correct links. Two plain transforms on a
    // scene object are merged and still give false, hence the second message; a prefab keeps both.
    if (!EnsureSingleTransform(false, false))
    {
        ReportObjectError(
            IsPersistent()
                ? "Prefab has multiple Transform components! Removing them automatically would not be safe."
                : "GameObject has multiple Transform components! Merged into single one.",
            GetInstanceID());
    }
}

// ---- Class ------------------------------------------------------------------

void GameObject::RegisterClass()
{
    RegisterBaseClassIfNeeded(EditorExtension::kClassID);
    RegisterObjectClass(kClassID, EditorExtension::kClassID, "GameObject", sizeof(GameObject),
                        &ProduceObjectOfClass<GameObject>, false);
}

void GameObject::InitializeClass()
{
    // A second call changes nothing, so lists already in use are not replaced.
    if (s_ActiveGameObjectLists != nullptr)
        return;
    void* memory = MemoryManagerAllocate(sizeof(GameObjectList) * 2, alignof(GameObjectList), kMemBaseObject,
                                         kAllocateOptionNone, __FILE__, __LINE__);
    s_ActiveGameObjectLists = static_cast<GameObjectList*>(memory);
    for (int i = 0; i < 2; ++i)
        new (&s_ActiveGameObjectLists[i]) GameObjectList;
}

void GameObject::CleanupClass()
{
    if (s_ActiveGameObjectLists != nullptr)
    {
        // The lists were built with placement new in manager memory, so they are destroyed by hand
        // before it is freed under the same label.
        for (int i = 0; i < 2; ++i)
            s_ActiveGameObjectLists[i].~GameObjectList();
        MemoryManagerFree(s_ActiveGameObjectLists, kMemBaseObject);
        // Null stops UpdateActiveListMembership from using the freed lists and lets
        // InitializeClass create them again.
        s_ActiveGameObjectLists = nullptr;
    }
    DestroyMessageHandler();
}

GameObject* DynamicCastToGameObject(Object* object)
{
    // The check uses registered class IDs, so classes derived from GameObject pass too, and a null
    // object gives null.
    if (object == nullptr || !IsDerivedFrom(object->GetClassID(), GameObject::kClassID))
        return nullptr;
    return static_cast<GameObject*>(object);
}
