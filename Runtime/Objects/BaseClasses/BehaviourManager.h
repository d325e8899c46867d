#pragma once

#include <cstdint>

#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Objects/BaseClasses/Behaviour.h"

// Registered behaviours in queues by execution-order number, each queue an
// active list and a pending list. A pass first appends every pending list to
// its active list, then walks the queues in ascending order; each queue's
// active list is moved into a private list of the pass and its nodes are put
// back one by one just before their call. So a behaviour removed before its
// turn is not called, one added (or removed and added again) during the pass
// waits in its pending list for the next pass, and the order is kept from
// pass to pass. A pass allocates nothing.
//
// Main thread only; no locks. The managers do not own the nodes: when a
// manager goes, it unlinks the nodes still listed.
class BaseBehaviourManager
{
public:
    BaseBehaviourManager();
    virtual ~BaseBehaviourManager();

    BaseBehaviourManager(const BaseBehaviourManager&) = delete;
    BaseBehaviourManager& operator=(const BaseBehaviourManager&) = delete;

    virtual void Update() = 0;

    // Unlinks the node from any list and appends it to the pending list of the
    // queue of that number (made when it does not exist yet).
    void AddBehaviour(BehaviourListNode& node, int executionOrder);

    size_t GetQueueCount() const { return m_Queues.size(); }

protected:
    template <void (Behaviour::*kCall)()> void CommonUpdate();

private:
    struct Queue
    {
        BehaviourList active;
        BehaviourList pending;
    };
    struct QueueEntry
    {
        int32_t executionOrder;
        Queue* queue;
    };

    // First entry whose number is greater than or equal to / greater than `order`.
    size_t LowerBound(int executionOrder) const;
    size_t UpperBound(int executionOrder) const;

    // Sorted by execution order; the queues themselves never move, so a pass
    // keeps its place when a queue is added under it.
    dynamic_array<QueueEntry> m_Queues;
};

class BehaviourManager : public BaseBehaviourManager
{
public:
    void Update() override;
};

class FixedBehaviourManager : public BaseBehaviourManager
{
public:
    void Update() override;
};

class LateBehaviourManager : public BaseBehaviourManager
{
public:
    void Update() override;
};

class UpdateManager : public BaseBehaviourManager
{
public:
    void Update() override;
};

// The single instances, alive between CreateBehaviourManagers and
// DestroyBehaviourManagers (the Behaviour class's init and clean-up).
BaseBehaviourManager& GetBehaviourManager();
BaseBehaviourManager& GetFixedBehaviourManager();
BaseBehaviourManager& GetLateBehaviourManager();
BaseBehaviourManager& GetUpdateManager();
bool BehaviourManagersExist();

void CreateBehaviourManagers();
void DestroyBehaviourManagers();
