/*
 * Replaces the C library's allocation functions with versions that add one to a shared counter and
 * then forward to glibc's own `__libc_` entry points. Calls are counted rather than bytes or live
 * blocks, and frees leave the count alone.
 */
#include <cerrno>
#include <cstddef>

#include "Testing/MallocCounterRecord.h"

// The C library's allocation entry points, defined by the program: every
// block of the process passes through here, the shared libraries' included.
extern "C"
{
    void* __libc_malloc(std::size_t size);
    void* __libc_calloc(std::size_t count, std::size_t size);
    void* __libc_realloc(void* memory, std::size_t size);
    void* __libc_memalign(std::size_t alignment, std::size_t size);

    void* malloc(std::size_t size)
    {
        // Counted before the allocation, so a request that fails counts too. Relaxed order is
        // enough, since the counter publishes no other data.
        g_CountedMallocs.fetch_add(1, std::memory_order_relaxed);
        // Calling malloc here would re-enter this function without end.
        return __libc_malloc(size);
    }
    void* calloc(std::size_t count, std::size_t size)
    {
        g_CountedMallocs.fetch_add(1, std::memory_order_relaxed);
        return __libc_calloc(count, size);
    }
    void* realloc(void* memory, std::size_t size)
    {
        // One per call, whether the block grows in place or moves.
        g_CountedMallocs.fetch_add(1, std::memory_order_relaxed);
        return __libc_realloc(memory, size);
    }
    void* memalign(std::size_t alignment, std::size_t size)
    {
        g_CountedMallocs.fetch_add(1, std::memory_order_relaxed);
        return __libc_memalign(alignment, size);
    }
    int posix_memalign(void** memory, std::size_t alignment, std::size_t size)
    {
        g_CountedMallocs.fetch_add(1, std::memory_order_relaxed);
        *memory = __libc_memalign(alignment, size);
        // posix_memalign reports failure through its return value.
        return *memory != nullptr ? 0 : ENOMEM;
    }
    void* aligned_alloc(std::size_t alignment, std::size_t size)
    {
        g_CountedMallocs.fetch_add(1, std::memory_order_relaxed);
        return __libc_memalign(alignment, size);
    }
}
