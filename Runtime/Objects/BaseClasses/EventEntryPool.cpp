/*
 * Hands out and takes back event list entries through one shared memory pool, created on demand if
 * the start-up callback has not yet done so.
 */
#include "Runtime/Objects/BaseClasses/EventEntryPool.h"

#include "Runtime/Foundation/Containers/MemoryPool.h"
#include "Runtime/Foundation/Utilities/DeferredStatic.h"

namespace
{
struct EventEntryPool
{
    MemoryPool pool{false, "EventManager", sizeof(EventCallbackEntry), 4096, kMemPoolAlloc, 16};
};

DeferredStatic<EventEntryPool> s_EventEntryPool("", "", kMemManager, 16, kDeferredStaticCreateAtInit, 0);
} // namespace

EventCallbackEntry* AllocateEventCallbackEntry()
{
    return static_cast<EventCallbackEntry*>(s_EventEntryPool.Create()->pool.Allocate());
}

void FreeEventCallbackEntry(EventCallbackEntry* entry)
{
    // Get does not create the pool: without one, there is nothing to return the entry to.
    if (EventEntryPool* pool = s_EventEntryPool.Get())
        pool->pool.Deallocate(entry);
}
