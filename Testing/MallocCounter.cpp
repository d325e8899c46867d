#include "Testing/MallocCounter.h"

#include <atomic>
#include <cstddef>

#include "Testing/MallocCounterRecord.h"

std::atomic<uint64_t> g_CountedMallocs{0};

uint64_t CountedMallocs()
{
    return g_CountedMallocs.load(std::memory_order_relaxed);
}

extern "C" void* __real_malloc(std::size_t size);
extern "C" void* __wrap_malloc(std::size_t size)
{
    g_CountedMallocs.fetch_add(1, std::memory_order_relaxed);
    return __real_malloc(size);
}
