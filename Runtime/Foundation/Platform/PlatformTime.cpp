#include "Runtime/Foundation/Platform/PlatformTime.h"

#include <time.h>

uint64_t PlatformGetTicks()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<uint64_t>(now.tv_sec) * 1000000000ull + static_cast<uint64_t>(now.tv_nsec);
}

void PlatformGetTimebase(uint32_t* numerator, uint32_t* denominator)
{
    *numerator = 1;
    *denominator = 1;
}
