/*
 * Counts each malloc call the linker's wrap option redirects here, then forwards it.
 */
#include <cstddef>

#include "Testing/MallocCounterRecord.h"

extern "C" void* __real_malloc(std::size_t size);
extern "C" void* __wrap_malloc(std::size_t size)
{
    g_CountedMallocs.fetch_add(1, std::memory_order_relaxed);
    return __real_malloc(size);
}
