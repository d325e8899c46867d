#pragma once

#include <cstdint>

#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Objects/BaseClasses/Component.h"
#include "Runtime/Objects/BaseClasses/MessageHandler.h"
#include "Runtime/Objects/BaseClasses/SharedNameString.h"
#include "Runtime/Objects/Utility/IntrusiveList.h"

class AwakeAfterLoadQueue;
class GenericSlowGarbageCollector;
class Transform;

// One entry of a game object's component list. The class ID is the
// component's class when the entry was made (the load-time repair refreshes it).
struct ComponentPair
{
    int32_t classID;
    Component* component;

    // Stored as "first" (the class ID) and "second" (the reference).
    static const char* GetTypeString() { return "pair"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

typedef List<GameObject> GameObjectList;
enum ActiveGameObjectList
{
    kActiveTaggedGameObjects = 0,   // active game objects whose tag is not 0
    kActiveUntaggedGameObjects = 1, // active game objects with tag 0
};
// The two active-object lists (null outside the GameObject class's lifetime
// between its init and cleanup callbacks).
GameObjectList* GetActiveGameObjectLists();

// A node of the scene: a name, a layer, a tag, an active flag and an ordered
// list of components, of which exactly one is the Transform; the hierarchy of
// game objects is the hierarchy of their transforms.
//
// Main thread only. Activation walks the hierarchy deepest first on
// deactivation and wakes the components of a whole activated subtree after
// the walk; the being-activated flag refuses re-entry (and re-parenting, see
// Transform::SetParent) while a walk is under way.
class GameObject : public EditorExtension
{
public:
    static constexpr int kClassID = 1;
    typedef dynamic_array<ComponentPair> Container;

    enum CachedActiveState : uint8_t
    {
        kInactiveInHierarchy = 0,
        kActiveInHierarchy = 1,
        kActiveStateUnknown = 255,
    };

    GameObject(MemoryLabel label, CreationMode mode);
    ~GameObject() override;

    void AwakeAfterLoad(int awakeMode) override;
    void CheckConsistency() override;
    void Reset() override;
    const char* GetName() const override { return m_Name.c_str(); }
    void SetName(const char* name) override;
    void SetHideFlags(int flags) override;
    int GetClassID() const override { return kClassID; }
    static const char* GetTypeString() { return "GameObject"; }

    // Version 4: "m_Component" (left out when the transfer flags have 0x4000),
    // "m_Layer", "m_Name", "m_Tag", "m_IsActive". References are resolved as
    // they are read.
    ORVEX_DECLARE_OBJECT_TRANSFERS;
    // The unused-asset collection's walk: marks every component.
    void CollectReferences(GenericSlowGarbageCollector& collector) const;

    // Components.
    void AttachComponent(Component& component);
    void AttachComponentNoAwake(Component& component);
    void RemoveComponentAtIndex(int index);
    int GetComponentIndex(const Component* component) const;
    int GetComponentCount() const { return static_cast<int>(m_Component.size()); }
    Component& GetComponentAtIndex(int index) const { return *m_Component[index].component; }
    int GetComponentClassIDAtIndex(int index) const { return m_Component[index].classID; }
    const Container& GetComponentContainer() const { return m_Component; }
    Transform* GetTransformPtr() const;
    Transform& GetTransform() const { return *GetTransformPtr(); }
    Component* FindComponentByExactClassID(int classID) const;
    Component* FindComponentDerivedFrom(int classID) const;
    int CountComponentsDerivedFrom(int classID) const;
    // The first component whose class derives from one of the classes that
    // classID conflicts with, else null.
    Component* FindComponentDerivedFromAny(int classID) const;
    static void CopyStateForClone(const GameObject& source, GameObject& clone);

    // Activation.
    bool IsActive() const { return m_IsActive; }
    bool IsActiveInHierarchy() const;
    void SetActive(bool active);
    void Activate();
    void Deactivate(int deactivateMode);
    void ReevaluateActivation();
    void ActivateAwakeRecursively(int deactivateMode);
    bool IsActivating() const { return m_IsActivating; }
    bool IsDestroying() const { return m_IsDestroying; }
    void WillDestroyGameObject();
    uint8_t GetCachedActiveState() const { return m_CachedActiveState; }

    // Layer and tag.
    uint32_t GetLayer() const { return m_Layer; }
    void SetLayer(uint32_t layer);
    uint32_t GetLayerMask() const { return 1u << m_Layer; }
    uint16_t GetTag() const { return m_Tag; }
    void SetTag(uint16_t tag);
    const SharedNameString& GetSharedName() const { return m_Name; }

    // Messages.
    void DispatchMessage(const MessageIdentifier& message, MessageData& data);
    void DispatchMessage(const MessageIdentifier& message);
    // The same delivery, except that `skipped` is left out when the callback
    // delivery would call for it is `idleCallback` (not null): for a sender
    // that knows that callback does nothing with this data.
    void DispatchMessageSkipping(const MessageIdentifier& message, MessageData& data,
                                 const Component* skipped, MessageCallback idleCallback);
    // False when no component of the game object has a handler for the
    // message, so a delivery would call nothing; true when one may have. Kept
    // as one mask per game object, rebuilt after the components change or the
    // message tables are resolved again.
    bool MayHandleMessage(int32_t messageID);
    // Changes whenever the component entries of any game object change, so a
    // cache drawn from one game object's entries can tell it may be stale
    // without reading them.
    static uint64_t GetComponentEntriesEpoch() { return s_ComponentEntriesEpoch; }
    // A component's script instance was rebuilt with another class in place:
    // what was kept by the components' classes no longer stands.
    static void ComponentClassChanged() { ++s_ComponentEntriesEpoch; }
    bool WillHandleMessage(const MessageIdentifier& message);
    int GetSupportedMessages() const { return m_SupportedMessages; }
    void UpdateSupportedMessages();

    // Load-time repair of the transform entries: false when more than one
    // transform component was found.
    bool EnsureSingleTransform(bool preferPlainTransform, bool allowOnPersistent);
    // A loaded transform that names this object after the object gave itself
    // a new one (its own entry could not be loaded) becomes its transform
    // again: it carries the links to its parent and children, so the others
    // are merged into it and destroyed. Nothing for any other component.
    void KeepLoadedTransform(Component& loaded);

    void UpdateActiveListMembership();
    bool IsInActiveList() const { return m_ActiveGONode.IsInList(); }

    static void RegisterClass();
    static void InitializeClass();
    static void CleanupClass();

private:
    void ActivateAwakeRecursivelyInternal(int deactivateMode, AwakeAfterLoadQueue& queue);
    void RemoveComponentEntryAt(int index);
    // Every change to the entries (their number, order or class IDs) calls it.
    void ComponentEntriesChanged()
    {
        m_HandledMessagesGeneration = 0;
        ++s_ComponentEntriesEpoch;
    }
    void RebuildHandledMessages(const MessageHandler& handler);

    Container m_Component;
    uint32_t m_Layer;
    uint16_t m_Tag;
    bool m_IsActive;
    mutable uint8_t m_CachedActiveState;
    bool m_IsDestroying;
    bool m_IsActivating;
    int32_t m_SupportedMessages;
    // The registry generation m_HandledMessages was built for; 0 when stale.
    uint32_t m_HandledMessagesGeneration;
    MessageMask m_HandledMessages;
    SharedNameString m_Name;
    ListNode<GameObject> m_ActiveGONode;

    inline static uint64_t s_ComponentEntriesEpoch = 0;
};

// Delivers a built-in message to one object when its class handles it.
void DispatchMessageToObject(Object& object, const MessageIdentifier& message, MessageData& data);

// The object as a game object when its class derives from GameObject, else null.
GameObject* DynamicCastToGameObject(Object* object);
