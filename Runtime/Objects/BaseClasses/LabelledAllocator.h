/*
 * Routes container allocations to the memory manager, with the label carried in the type rather
 * than in the object, so instances hold no state and are interchangeable.
 */
#pragma once

#include <cstddef>

#include "Runtime/Foundation/Memory/MemoryManager.h"

// Standard-library allocator that takes its memory from the memory manager
// under one fixed label (also usable by the hash maps, which want the old
// allocator interface with rebind, construct and destroy).
template <class T, MemoryLabel kLabel>
class LabelledAllocator
{
public:
    typedef T value_type;
    typedef size_t size_type;
    typedef ptrdiff_t difference_type;
    typedef T* pointer;
    typedef const T* const_pointer;
    typedef T& reference;
    typedef const T& const_reference;

    template <class U>
    struct rebind
    {
        // A container that allocates another type than T, such as its own nodes, gets that type's
        // allocator with the label kept.
        typedef LabelledAllocator<U, kLabel> other;
    };

    LabelledAllocator() = default;
    template <class U>
    LabelledAllocator(const LabelledAllocator<U, kLabel>&)
    {
    }

    pointer allocate(size_type count, const void* = nullptr)
    {
        // Alignment is at least 16 bytes: a T aligned to 4 gets 16, one aligned to 32 keeps 32.
        return static_cast<pointer>(MemoryManagerAllocate(count * sizeof(T), alignof(T) < 16 ? 16 : alignof(T),
                                                          kLabel, kAllocateOptionNone, __FILE__, __LINE__));
    }
    void deallocate(pointer ptr, size_type) { MemoryManagerFree(ptr, kLabel); }

    size_type max_size() const { return static_cast<size_type>(-1) / sizeof(T); }
    pointer address(reference value) const { return &value; }
    const_pointer address(const_reference value) const { return &value; }
    void construct(pointer ptr, const T& value) { new (ptr) T(value); }
    void destroy(pointer ptr) { ptr->~T(); }

    template <class U>
    bool operator==(const LabelledAllocator<U, kLabel>&) const
    {
        // Equal allocators may free each other's blocks, which holds here because both pass the
        // same label to MemoryManagerFree.
        return true;
    }
    template <class U>
    bool operator!=(const LabelledAllocator<U, kLabel>&) const
    {
        return false;
    }
};
