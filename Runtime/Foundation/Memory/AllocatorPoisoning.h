#pragma once

#include <cstddef>

// Under AddressSanitizer the engine's own allocators mark the bytes they hold
// but have not handed out (free blocks, slack behind an allocation, the unused
// rest of a block) as poisoned, so that an access that runs out of one
// allocation into its neighbour is reported as it would be between two
// system allocations. Without the sanitizer every call compiles to nothing.
#if defined(__SANITIZE_ADDRESS__)
#define ORVEX_ALLOCATOR_POISONING 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ORVEX_ALLOCATOR_POISONING 1
#endif
#endif

#if defined(ORVEX_ALLOCATOR_POISONING)
#include <sanitizer/asan_interface.h>
constexpr bool kAllocatorPoisoning = true;
// Regions handed out by an allocator whose users run on several threads at
// once start and end on this boundary, so that two regions never share a
// shadow granule (the sanitizer tracks 8 bytes per granule).
constexpr size_t kAllocatorPoisonGranule = 16;

inline void PoisonAllocatorMemory(const void* address, size_t size)
{
    if (address != nullptr && size != 0)
        __asan_poison_memory_region(address, size);
}

inline void UnpoisonAllocatorMemory(const void* address, size_t size)
{
    if (address != nullptr && size != 0)
        __asan_unpoison_memory_region(address, size);
}
#else
constexpr bool kAllocatorPoisoning = false;
constexpr size_t kAllocatorPoisonGranule = 1;

inline void PoisonAllocatorMemory(const void*, size_t) {}
inline void UnpoisonAllocatorMemory(const void*, size_t) {}
#endif
