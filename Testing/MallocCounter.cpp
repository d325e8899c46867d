/*
 * Holds the process-wide allocation count and reads it for benchmarks.
 */
#include "Testing/MallocCounter.h"

#include <atomic>

#include "Testing/MallocCounterRecord.h"

std::atomic<uint64_t> g_CountedMallocs{0};

uint64_t CountedMallocs()
{
    return g_CountedMallocs.load(std::memory_order_relaxed);
}
