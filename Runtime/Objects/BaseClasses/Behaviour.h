#pragma once

#include <cstdint>

#include "Runtime/Objects/BaseClasses/Component.h"

class Behaviour;

// A link of a behaviour in one manager's list, embedded in the behaviour's
// class (one per manager the class may join). A node with null links is in no
// list. The owner may unlink it at any time, also while a manager is walking
// the list that holds it; a node unlinks itself when it is destroyed.
class BehaviourListNode
{
public:
    explicit BehaviourListNode(Behaviour* owner = nullptr) : m_Prev(nullptr), m_Next(nullptr), m_Owner(owner) {}
    ~BehaviourListNode() { RemoveFromList(); }

    BehaviourListNode(const BehaviourListNode&) = delete;
    BehaviourListNode& operator=(const BehaviourListNode&) = delete;

    bool IsInList() const { return m_Prev != nullptr; }
    void RemoveFromList()
    {
        if (m_Prev == nullptr)
            return;
        m_Prev->m_Next = m_Next;
        m_Next->m_Prev = m_Prev;
        m_Prev = nullptr;
        m_Next = nullptr;
    }

    Behaviour* GetData() const { return m_Owner; }
    void SetData(Behaviour* owner) { m_Owner = owner; }

private:
    friend class BehaviourList;

    BehaviourListNode* m_Prev;
    BehaviourListNode* m_Next;
    Behaviour* m_Owner;
};

// A list of behaviour nodes around a sentinel; appending a whole list is one
// splice, so moving nodes between the lists of a pass never allocates.
class BehaviourList
{
public:
    BehaviourList() { m_Root.m_Prev = m_Root.m_Next = &m_Root; }
    // Unlinks every node still listed: the nodes belong to their behaviours
    // and must not keep pointing at a head that is gone.
    ~BehaviourList() { clear(); }

    BehaviourList(const BehaviourList&) = delete;
    BehaviourList& operator=(const BehaviourList&) = delete;

    bool empty() const { return m_Root.m_Next == &m_Root; }
    BehaviourListNode* front() const { return empty() ? nullptr : m_Root.m_Next; }
    void push_back(BehaviourListNode& node)
    {
        node.RemoveFromList();
        node.m_Prev = m_Root.m_Prev;
        node.m_Next = &m_Root;
        m_Root.m_Prev->m_Next = &node;
        m_Root.m_Prev = &node;
    }
    // Moves every node of `other`, in order, to the end of this list.
    void splice_back(BehaviourList& other)
    {
        if (other.empty())
            return;
        BehaviourListNode* first = other.m_Root.m_Next;
        BehaviourListNode* last = other.m_Root.m_Prev;
        other.m_Root.m_Prev = other.m_Root.m_Next = &other.m_Root;
        first->m_Prev = m_Root.m_Prev;
        last->m_Next = &m_Root;
        m_Root.m_Prev->m_Next = first;
        m_Root.m_Prev = last;
    }
    void clear()
    {
        while (!empty())
            m_Root.m_Next->RemoveFromList();
    }
    size_t size_slow() const
    {
        size_t count = 0;
        for (const BehaviourListNode* node = m_Root.m_Next; node != &m_Root; node = node->m_Next)
            ++count;
        return count;
    }

private:
    BehaviourListNode m_Root;
};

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
