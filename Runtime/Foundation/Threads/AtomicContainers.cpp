#include "Runtime/Foundation/Threads/AtomicContainers.h"

#include "Runtime/Foundation/Memory/MemoryManager.h"

#include <new>

AtomicStack* CreateAtomicStack()
{
    void* memory =
        MemoryManagerAllocate(sizeof(AtomicStack), 16, kMemThread, kAllocateOptionNone, __FILE__, __LINE__);
    return new (memory) AtomicStack();
}

void DestroyAtomicStack(AtomicStack* stack)
{
    if (stack == nullptr)
        return;
    stack->~AtomicStack();
    MemoryManagerFree(stack, kMemThread);
}

AtomicQueue* CreateAtomicQueue()
{
    void* memory =
        MemoryManagerAllocate(sizeof(AtomicQueue), 16, kMemThread, kAllocateOptionNone, __FILE__, __LINE__);
    void* dummy = MemoryManagerAllocate(sizeof(AtomicNode), 16, kMemThread,
                                        kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__);
    if (dummy == nullptr)
    {
        MemoryManagerFree(memory, kMemThread);
        return nullptr;
    }
    return new (memory) AtomicQueue(new (dummy) AtomicNode());
}

void DestroyAtomicQueue(AtomicQueue* queue)
{
    if (queue == nullptr)
        return;
    // The head's dummy is the one node the queue itself holds; with entries
    // still queued the tail would be a node the caller owns.
    MemoryManagerFree(queue->GetDummy(), kMemThread);
    queue->~AtomicQueue();
    MemoryManagerFree(queue, kMemThread);
}
