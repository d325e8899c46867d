/*
 * Serves the kit's aligned allocations through one replaceable allocator and counts the blocks
 * that end up under the GI label. GeoAlignedMalloc and GeoAlignedFree go to the installed
 * allocator or, when none is set, to the default one, which forwards to AllocateGILabel and
 * FreeGILabel. Those two keep the shared atomic counters that the statistics calls read. A label
 * block must come back through FreeGILabel, which relies on the prefix written at allocation.
 */
#include "Platform/GIKit/GeoMemory.h"

#include <atomic>

#include "Runtime/Foundation/Memory/MemoryManager.h"

namespace gikit
{
namespace
{
std::atomic<int64_t> s_AllocationCount{0};
std::atomic<uint64_t> s_UsedBytes{0};
std::atomic<uint64_t> s_PeakUsedBytes{0};

// Each block keeps its size just before the pointer handed out, in a prefix
// of one alignment unit (at least 16 bytes), so a free knows what it returns.
constexpr size_t kMinimumAlignment = 16;

void RaisePeak(uint64_t used)
{
    uint64_t peak = s_PeakUsedBytes.load(std::memory_order_relaxed);
    // A failed exchange reloads `peak`, so the loop ends once this thread's value is stored or
    // another thread has stored one at least as high.
    while (used > peak && !s_PeakUsedBytes.compare_exchange_weak(peak, used, std::memory_order_relaxed))
    {
    }
}
} // namespace

void* AllocateGILabel(size_t size, size_t alignment)
{
    if (size == 0)
        return nullptr;
    if (alignment < kMinimumAlignment)
        alignment = kMinimumAlignment;
    // A power of two shares no bit with itself minus one: 24 & 23 is 16, so 24 is refused. The
    // second test keeps size + alignment from wrapping to a small request.
    if ((alignment & (alignment - 1)) != 0 || size > SIZE_MAX - alignment)
        return nullptr;
    uint8_t* base = static_cast<uint8_t*>(MemoryManagerAllocate(
        size + alignment, alignment, kMemGI, kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__));
    if (base == nullptr)
        return nullptr;
    uint8_t* block = base + alignment;
    reinterpret_cast<uint64_t*>(block)[-1] = size;
    // Both words fit because the prefix is never shorter than 16 bytes.
    reinterpret_cast<uint64_t*>(block)[-2] = alignment;
    s_AllocationCount.fetch_add(1, std::memory_order_relaxed);
    // fetch_add answers the value before the addition, so the size is added again to get the new
    // total.
    RaisePeak(s_UsedBytes.fetch_add(size, std::memory_order_relaxed) + size);
    return block;
}

void FreeGILabel(void* block)
{
    if (block == nullptr)
        return;
    uint8_t* bytes = static_cast<uint8_t*>(block);
    uint64_t size = reinterpret_cast<uint64_t*>(bytes)[-1];
    uint64_t alignment = reinterpret_cast<uint64_t*>(bytes)[-2];
    s_AllocationCount.fetch_sub(1, std::memory_order_relaxed);
    s_UsedBytes.fetch_sub(size, std::memory_order_relaxed);
    MemoryManagerFree(bytes - alignment, kMemGI);
}

GILabelStatistics GetGILabelStatistics()
{
    return {s_AllocationCount.load(std::memory_order_relaxed), s_UsedBytes.load(std::memory_order_relaxed),
            s_PeakUsedBytes.load(std::memory_order_relaxed)};
}

void ResetGILabelPeak()
{
    s_PeakUsedBytes.store(s_UsedBytes.load(std::memory_order_relaxed), std::memory_order_relaxed);
}

namespace Geo
{
namespace
{
AnsiAllocator s_DefaultAllocator;
std::atomic<IGeoAllocator*> s_Allocator{nullptr};
} // namespace

void* AnsiAllocator::Allocate(size_t size, size_t alignment, const char*)
{
    return AllocateGILabel(size, alignment);
}

void AnsiAllocator::Free(void* block)
{
    FreeGILabel(block);
}

void SetMemoryAllocator(IGeoAllocator* allocator)
{
    // Pairs with the acquire load in GetMemoryAllocator: a thread that sees the pointer also sees
    // the allocator behind it fully built.
    s_Allocator.store(allocator, std::memory_order_release);
}

IGeoAllocator& GetMemoryAllocator()
{
    IGeoAllocator* allocator = s_Allocator.load(std::memory_order_acquire);
    return allocator != nullptr ? *allocator : s_DefaultAllocator;
}

void* GeoAlignedMalloc(size_t size, size_t alignment, const char* what)
{
    if (size == 0)
        return nullptr;
    return GetMemoryAllocator().Allocate(size, alignment, what);
}

void GeoAlignedFree(void* block)
{
    if (block != nullptr)
        GetMemoryAllocator().Free(block);
}
} // namespace Geo
} // namespace gikit
