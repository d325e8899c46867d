#pragma once

#include <cstddef>

// The system heap, as the heap allocators see it.
class LowLevelAllocator
{
public:
    static void* Malloc(size_t bytes);
    static void* Realloc(void* ptr, size_t bytes);
    static void Free(void* ptr, size_t bytes = 0);
    // Zero-filled; null (with "Size overflow in allocator.") when count x size overflows.
    static void* CallocChecked(size_t count, size_t size);
};
