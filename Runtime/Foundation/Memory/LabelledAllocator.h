#pragma once

#include <cstddef>
#include <limits>
#include <new>

#include "Runtime/Foundation/Memory/MemoryManager.h"

// Standard-library allocator that takes its memory from the memory manager
// under one fixed label. It also offers the old allocator interface (rebind,
// address, construct and destroy) and the reallocation that the dense hash
// maps grow their bucket arrays with. Blocks are aligned to at least 16 bytes.
template <class T, MemoryLabel kLabel> class LabelledAllocator
{
public:
    typedef T value_type;
    typedef size_t size_type;
    typedef ptrdiff_t difference_type;
    typedef T* pointer;
    typedef const T* const_pointer;
    typedef T& reference;
    typedef const T& const_reference;

    template <class U> struct rebind
    {
        typedef LabelledAllocator<U, kLabel> other;
    };

    LabelledAllocator() noexcept = default;
    template <class U> LabelledAllocator(const LabelledAllocator<U, kLabel>&) noexcept {}

    T* allocate(size_t count, const void* = nullptr)
    {
        return static_cast<T*>(MemoryManagerAllocate(count * sizeof(T), kAlignment, kLabel,
                                                     kAllocateOptionNone, __FILE__, __LINE__));
    }
    void deallocate(T* pointer, size_t) noexcept { MemoryManagerFree(pointer, kLabel); }
    T* reallocate(T* pointer, size_t count)
    {
        return static_cast<T*>(MemoryManagerReallocate(pointer, count * sizeof(T), kAlignment, kLabel,
                                                       kAllocateOptionNone, __FILE__, __LINE__));
    }

    size_t max_size() const noexcept { return std::numeric_limits<size_t>::max() / sizeof(T); }
    T* address(T& value) const noexcept { return &value; }
    const T* address(const T& value) const noexcept { return &value; }
    template <class U, class... Args> void construct(U* pointer, Args&&... args)
    {
        ::new (static_cast<void*>(pointer)) U(static_cast<Args&&>(args)...);
    }
    template <class U> void destroy(U* pointer) { pointer->~U(); }

    template <class U> bool operator==(const LabelledAllocator<U, kLabel>&) const noexcept { return true; }
    template <class U> bool operator!=(const LabelledAllocator<U, kLabel>&) const noexcept { return false; }

private:
    static constexpr size_t kAlignment = alignof(T) < 16 ? 16 : alignof(T);
};
