#pragma once

#include <cstdint>

// Converts a difference of two PlatformGetTicks() readings to nanoseconds
// with the platform's timebase (read once and cached); 0 when the timebase
// has a zero denominator.
uint64_t TicksToNanoseconds(uint64_t ticks);
