#include "Runtime/Objects/BaseClasses/BehaviourManager.h"

#include "Runtime/Foundation/Memory/MemoryManager.h"

namespace
{
BehaviourManager* s_BehaviourManager = nullptr;
FixedBehaviourManager* s_FixedBehaviourManager = nullptr;
LateBehaviourManager* s_LateBehaviourManager = nullptr;
UpdateManager* s_UpdateManager = nullptr;
} // namespace

BaseBehaviourManager::BaseBehaviourManager() : m_Queues(kMemNewDelete) {}

BaseBehaviourManager::~BaseBehaviourManager()
{
    // Deleting a queue clears both lists, unlinking the behaviours' nodes.
    for (QueueEntry& entry : m_Queues)
        ORVEX_DELETE(entry.queue, kMemNewDelete);
}

size_t BaseBehaviourManager::LowerBound(int executionOrder) const
{
    size_t low = 0, high = m_Queues.size();
    while (low < high)
    {
        const size_t middle = (low + high) / 2;
        if (m_Queues[middle].executionOrder < executionOrder)
            low = middle + 1;
        else
            high = middle;
    }
    return low;
}

size_t BaseBehaviourManager::UpperBound(int executionOrder) const
{
    size_t low = 0, high = m_Queues.size();
    while (low < high)
    {
        const size_t middle = (low + high) / 2;
        if (m_Queues[middle].executionOrder <= executionOrder)
            low = middle + 1;
        else
            high = middle;
    }
    return low;
}

namespace
{
// The private list of one pass over a queue: it takes the queue's whole active
// list, and each Next puts the first node left back at the end of the active
// list before handing it out. A node unlinked in the meantime (its behaviour
// removed by a callback) is no longer in the private list and is never reached.
class SafeIterator
{
public:
    explicit SafeIterator(BehaviourList& active) : m_Active(active) { m_Remaining.splice_back(active); }

    SafeIterator(const SafeIterator&) = delete;
    SafeIterator& operator=(const SafeIterator&) = delete;

    BehaviourListNode* Next()
    {
        BehaviourListNode* node = m_Remaining.front();
        if (node != nullptr)
            m_Active.push_back(*node);
        return node;
    }

private:
    BehaviourList& m_Active;
    BehaviourList m_Remaining;
};
} // namespace

void BaseBehaviourManager::AddBehaviour(BehaviourListNode& node, int executionOrder)
{
    const size_t at = LowerBound(executionOrder);
    Queue* queue;
    if (at < m_Queues.size() && m_Queues[at].executionOrder == executionOrder)
    {
        queue = m_Queues[at].queue;
    }
    else
    {
        queue = ORVEX_NEW(Queue, kMemNewDelete)();
        m_Queues.insert(m_Queues.begin() + at, QueueEntry{executionOrder, queue});
    }
    node.RemoveFromList();
    queue->pending.push_back(node);
}

template <void (Behaviour::*kCall)()> void BaseBehaviourManager::CommonUpdate()
{
    for (size_t i = 0; i < m_Queues.size(); ++i)
        m_Queues[i].queue->active.splice_back(m_Queues[i].queue->pending);

    size_t index = 0;
    while (index < m_Queues.size())
    {
        const int executionOrder = m_Queues[index].executionOrder;
        Queue& queue = *m_Queues[index].queue;
        SafeIterator pass(queue.active);
        while (BehaviourListNode* node = pass.Next())
            (node->GetData()->*kCall)();
        // A queue made by a callback of this pass may sit before `index` now.
        index = UpperBound(executionOrder);
    }
}

void BehaviourManager::Update()
{
    CommonUpdate<&Behaviour::Update>();
}
void FixedBehaviourManager::Update()
{
    CommonUpdate<&Behaviour::FixedUpdate>();
}
void LateBehaviourManager::Update()
{
    CommonUpdate<&Behaviour::LateUpdate>();
}
void UpdateManager::Update()
{
    CommonUpdate<&Behaviour::Update>();
}

BaseBehaviourManager& GetBehaviourManager()
{
    return *s_BehaviourManager;
}
BaseBehaviourManager& GetFixedBehaviourManager()
{
    return *s_FixedBehaviourManager;
}
BaseBehaviourManager& GetLateBehaviourManager()
{
    return *s_LateBehaviourManager;
}
BaseBehaviourManager& GetUpdateManager()
{
    return *s_UpdateManager;
}
bool BehaviourManagersExist()
{
    return s_BehaviourManager != nullptr;
}

void CreateBehaviourManagers()
{
    if (s_BehaviourManager != nullptr)
        return;
    s_BehaviourManager = ORVEX_NEW(BehaviourManager, kMemNewDelete)();
    s_FixedBehaviourManager = ORVEX_NEW(FixedBehaviourManager, kMemNewDelete)();
    s_LateBehaviourManager = ORVEX_NEW(LateBehaviourManager, kMemNewDelete)();
    s_UpdateManager = ORVEX_NEW(UpdateManager, kMemNewDelete)();
}

void DestroyBehaviourManagers()
{
    ORVEX_DELETE(s_BehaviourManager, kMemNewDelete);
    ORVEX_DELETE(s_FixedBehaviourManager, kMemNewDelete);
    ORVEX_DELETE(s_LateBehaviourManager, kMemNewDelete);
    ORVEX_DELETE(s_UpdateManager, kMemNewDelete);
}
