#include "Runtime/Foundation/Memory/LowLevelAllocator.h"

#include "Runtime/Foundation/Logging/LogAssert.h"

#include <cstdlib>
#include <cstring>

void* LowLevelAllocator::Malloc(size_t bytes) { return malloc(bytes); }

void* LowLevelAllocator::Realloc(void* ptr, size_t bytes) { return realloc(ptr, bytes); }

void LowLevelAllocator::Free(void* ptr, size_t) { free(ptr); }

void* LowLevelAllocator::CallocChecked(size_t count, size_t size)
{
    size_t total;
    if (count != 0 && __builtin_mul_overflow(count, size, &total))
    {
        FoundationErrorString("Size overflow in allocator.");
        return nullptr;
    }
    void* ptr = malloc(count * size);
    if (ptr != nullptr)
        memset(ptr, 0, count * size);
    return ptr;
}
