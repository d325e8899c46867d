#pragma once

#include <cstdint>

#include "Runtime/Objects/BaseClasses/Component.h"
#include "Runtime/Objects/Utility/IntrusiveList.h"

class Behaviour;

// A link of a behaviour in one manager's list, embedded in the behaviour's
// class (one per manager the class may join). A node with null links is in no
// list. The owner may unlink it at any time, also while a manager is walking
// the list that holds it; a node unlinks itself when it is destroyed.
typedef ListNode<Behaviour> BehaviourListNode;

// A list of behaviour nodes around a sentinel; appending a whole list is one
// splice, so moving nodes between the lists of a pass never allocates. Its
// destructor unlinks every node still listed: the nodes belong to their
// behaviours and must not keep pointing at a head that is gone.
typedef List<Behaviour> BehaviourList;

// A component that can be switched on and off. It stays registered with its
// per-frame manager(s) exactly while it is enabled and its game object is
// active in the hierarchy; derived classes say which managers they join in
// AddToManager and leave them in RemoveFromManager.
//
// Main thread only; no locks.
class Behaviour : public Component
{
public:
    static constexpr int kClassID = 8;

    Behaviour(MemoryLabel label, CreationMode mode);
    ~Behaviour() override;

    void AwakeAfterLoad(int awakeMode) override;
    int GetClassID() const override { return kClassID; }
    // The Component part, then "m_Enabled" and alignment.
    ORVEX_DECLARE_OBJECT_TRANSFERS;
    void Deactivate(int deactivateMode) override;

    // What the managers call once per pass.
    virtual void Update() {}
    virtual void FixedUpdate() {}
    virtual void LateUpdate() {}

    virtual void SetEnabled(bool enabled);
    bool GetEnabled() const { return m_Enabled != 0; }
    // True while registered with the manager(s) through AddToManager.
    bool IsAddedToManager() const { return m_IsAdded != 0; }

    // Keeps the added state equal to (enabled and active).
    void UpdateEnabledState(bool active);

    static void RegisterClass();
    // Class init and clean-up: create and delete the behaviour managers.
    static void InitializeClass();
    static void CleanupClass();

protected:
    virtual void AddToManager() = 0;
    virtual void RemoveFromManager() = 0;

private:
    uint8_t m_Enabled;
    uint8_t m_IsAdded;
};
