// Placeholder over the system heap until the labelled memory manager lands.
#include "Runtime/Foundation/Memory/MemoryManager.h"

#include <cstdlib>
#include <cstring>

void* MemoryManagerAllocate(size_t size, size_t alignment, MemoryLabel, uint32_t, const char*, int)
{
    alignment = ((alignment - 1) | 15) + 1;
    if (size == 0)
        size = 1;
    void* p = nullptr;
    if (posix_memalign(&p, alignment, size) != 0)
        return nullptr;
    return p;
}
void MemoryManagerFree(void* ptr, MemoryLabel) { free(ptr); }
void* MemoryManagerReallocate(void* ptr, size_t size, size_t alignment, MemoryLabel, uint32_t, const char*, int)
{
    return realloc(ptr, size);
}
void MemoryManagerThreadInitialize() {}
void MemoryManagerThreadCleanup() {}
void* operator new(size_t size, MemoryLabel label, int alignment, const char* file, int line)
{
    return MemoryManagerAllocate(size, alignment, label, 0, file, line);
}
void operator delete(void* ptr, MemoryLabel label, int, const char*, int) { MemoryManagerFree(ptr, label); }
