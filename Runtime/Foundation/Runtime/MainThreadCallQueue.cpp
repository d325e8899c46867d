#include "Runtime/Foundation/Runtime/MainThreadCallQueue.h"

#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Threads/AtomicContainers.h"
#include "Runtime/Foundation/Utilities/DeferredStatic.h"

namespace
{
const int kPreallocatedNodes = 8;

AtomicNode* AllocateNode()
{
    void* memory = MemoryManagerAllocate(sizeof(AtomicNode), alignof(AtomicNode), kMemMessageLoop,
                                         kAllocateOptionNone, __FILE__, __LINE__);
    AtomicNode* node = static_cast<AtomicNode*>(memory);
    node->_next = nullptr;
    for (void*& word : node->data)
        word = nullptr;
    return node;
}

void DestroyCall(MainThreadCall* call)
{
    call->~MainThreadCall();
    MemoryManagerFree(call, kMemMessageLoop);
}

// The queue of pending calls and the pool its nodes come from. Producers on
// any thread pop the pool and enqueue; the main thread dequeues and pushes
// the nodes back, so no node is ever freed while another thread may read it.
struct MainThreadCallQueueState
{
    AtomicStack nodePool;
    AtomicQueue queue;

    MainThreadCallQueueState() : queue(AllocateNode())
    {
        for (int i = 0; i < kPreallocatedNodes; ++i)
            nodePool.Push(AllocateNode());
    }

    ~MainThreadCallQueueState()
    {
        // Calls still pending at shutdown are dropped: the engine they would
        // touch is going away.
        while (AtomicNode* node = queue.Dequeue())
        {
            DestroyCall(static_cast<MainThreadCall*>(node->GetData(0)));
            MemoryManagerFree(node, kMemMessageLoop);
        }
        MemoryManagerFree(queue.GetDummy(), kMemMessageLoop);
        while (AtomicNode* node = nodePool.Pop())
            MemoryManagerFree(node, kMemMessageLoop);
    }
};

DeferredStatic<MainThreadCallQueueState> s_MainThreadCalls("MainThreadCalls", "MessageLoop", kMemMessageLoop,
                                                           16, kDeferredStaticCreateAtInit, 0);
} // namespace

void QueueMainThreadCall(MainThreadCall* call)
{
    if (call == nullptr)
        return;
    MainThreadCallQueueState* state = s_MainThreadCalls.Get();
    if (state == nullptr)
    {
        ErrorString("Main-thread call queued while the call queue does not exist; the call is dropped");
        DestroyCall(call);
        return;
    }

    AtomicNode* node = state->nodePool.Pop();
    if (node == nullptr)
        node = AllocateNode();
    node->SetData(0, call);
    state->queue.Enqueue(node);
}

void RunMainThreadCalls()
{
    MainThreadCallQueueState* state = s_MainThreadCalls.Get();
    if (state == nullptr)
        return;
    while (AtomicNode* node = state->queue.Dequeue())
    {
        MainThreadCall* call = static_cast<MainThreadCall*>(node->GetData(0));
        call->Execute();
        DestroyCall(call);
        state->nodePool.Push(node);
    }
}
