#include "Runtime/Foundation/Memory/BaseAllocator.h"

#include <atomic>

namespace
{
// Constant-initialised: allocators are created before static constructors run.
std::atomic<int32_t> s_NextAllocatorIndex{1};
} // namespace

BaseAllocator::BaseAllocator(const char* name)
    : m_Name(name), m_AllocatorIndex(s_NextAllocatorIndex.fetch_add(1, std::memory_order_relaxed))
{
}

bool BaseAllocator::TryDeallocate(void* ptr)
{
    if (!Contains(ptr))
        return false;
    Deallocate(ptr);
    return true;
}
