#include "Runtime/Foundation/Runtime/TicksToNanoseconds.h"

#include <atomic>

#include "Runtime/Foundation/Platform/PlatformTime.h"

namespace
{
// Cached without a lock: two threads racing here read the same timebase.
std::atomic<uint32_t> s_Numerator{0};
std::atomic<uint32_t> s_Denominator{0};
} // namespace

uint64_t TicksToNanoseconds(uint64_t ticks)
{
    // The denominator is published last, so a non-zero one brings its numerator.
    uint32_t denominator = s_Denominator.load(std::memory_order_acquire);
    uint32_t numerator = s_Numerator.load(std::memory_order_relaxed);
    if (denominator == 0)
    {
        PlatformGetTimebase(&numerator, &denominator);
        s_Numerator.store(numerator, std::memory_order_relaxed);
        s_Denominator.store(denominator, std::memory_order_release);
        if (denominator == 0)
            return 0;
    }
    return ticks * numerator / denominator;
}
