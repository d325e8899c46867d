#pragma once

#include <cstdint>

// Stand-in for the platform's monotonic tick counter and its timebase
// (nanoseconds = ticks x numerator / denominator). Here the ticks are the
// monotonic clock's nanoseconds, so the timebase is 1/1.
uint64_t PlatformGetTicks();
void PlatformGetTimebase(uint32_t* numerator, uint32_t* denominator);
