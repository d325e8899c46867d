#pragma once

#include <cstddef>
#include <cstdint>
#include <new>

#include "Runtime/Foundation/Memory/MemoryLabel.h"

// Bit set passed with every allocation.
enum AllocateOptions : uint32_t
{
    kAllocateOptionNone = 0,
    kAllocateOptionReturnNullIfOutOfMemory = 1 << 0,
};

// The forms every other unit uses. File and line are the caller's source
// position; they only feed the out-of-memory report.
void* MemoryManagerAllocate(size_t size, size_t alignment, MemoryLabel label, uint32_t options,
                            const char* file, int line);
void MemoryManagerFree(void* ptr, MemoryLabel label);
void* MemoryManagerReallocate(void* ptr, size_t size, size_t alignment, MemoryLabel label, uint32_t options,
                              const char* file, int line);
void MemoryManagerThreadInitialize();
void MemoryManagerThreadCleanup();

// Placement forms: the label comes before the alignment.
void* operator new(size_t size, MemoryLabel label, int alignment, const char* file, int line);
void operator delete(void* ptr, MemoryLabel label, int alignment, const char* file, int line);

#define ORVEX_MALLOC(label, size) MemoryManagerAllocate((size), 16, (label), kAllocateOptionNone, __FILE__, __LINE__)
#define ORVEX_MALLOC_ALIGNED(label, size, align)                                                             \
    MemoryManagerAllocate((size), (align), (label), kAllocateOptionNone, __FILE__, __LINE__)
#define ORVEX_MALLOC_NULL(label, size)                                                                       \
    MemoryManagerAllocate((size), 16, (label), kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__)
#define ORVEX_REALLOC_ALIGNED(label, ptr, size, align)                                                       \
    MemoryManagerReallocate((ptr), (size), (align), (label), kAllocateOptionNone, __FILE__, __LINE__)
#define ORVEX_FREE(label, ptr) MemoryManagerFree((ptr), (label))

// Objects under a label: ORVEX_NEW(Foo, kMemUtility)(args...) and ORVEX_DELETE(p, kMemUtility).
#define ORVEX_NEW(type, label) new ((label), alignof(type), __FILE__, __LINE__) type
#define ORVEX_NEW_ALIGNED(type, label, align) new ((label), (align), __FILE__, __LINE__) type
template <class T>
inline void OrvexDelete(T* ptr, MemoryLabel label)
{
    if (ptr == nullptr)
        return;
    ptr->~T();
    MemoryManagerFree(const_cast<void*>(static_cast<const void*>(ptr)), label);
}
#define ORVEX_DELETE(ptr, label)                                                                             \
    do                                                                                                       \
    {                                                                                                        \
        OrvexDelete((ptr), (label));                                                                         \
        (ptr) = nullptr;                                                                                     \
    } while (0)
