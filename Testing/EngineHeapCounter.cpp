/*
 * Counts heap allocations by standing in front of four allocation functions at link time. With the
 * linker's --wrap option for a symbol, calls to it arrive at the __wrap_ function here, and
 * __real_ leads on to the real one. Each wrapper adds one to g_CountedMallocs and forwards its
 * arguments unchanged. Frees are not counted, so the number tells how many calls were made and not
 * how many blocks are alive.
 */
#include <cstddef>

#include "Testing/MallocCounterRecord.h"

// operator new (plain and aligned) and the engine heap's allocate (its general
// path: the inline form serves temporary blocks from the thread's stack) and
// reallocate, by their link names.
extern "C" void* __real__Znwm(std::size_t size);
extern "C" void* __wrap__Znwm(std::size_t size)
{
    // Relaxed order is enough, as the counter guards no other memory. The call is counted before
    // it is forwarded, so one that throws counts too.
    g_CountedMallocs.fetch_add(1, std::memory_order_relaxed);
    return __real__Znwm(size);
}
extern "C" void* __real__ZnwmSt11align_val_t(std::size_t size, std::size_t alignment);
// std::align_val_t has std::size_t as its underlying type, so the alignment can be taken as a
// plain size.
extern "C" void* __wrap__ZnwmSt11align_val_t(std::size_t size, std::size_t alignment)
{
    g_CountedMallocs.fetch_add(1, std::memory_order_relaxed);
    return __real__ZnwmSt11align_val_t(size, alignment);
}
extern "C" void* __real__Z28MemoryManagerAllocateGeneralmm11MemoryLabeljPKci(std::size_t, std::size_t, int,
                                                                             unsigned, const char*, int);
// The link name spells the label's type as MemoryLabel while it is declared int here, so both must
// be passed the same way.
extern "C" void* __wrap__Z28MemoryManagerAllocateGeneralmm11MemoryLabeljPKci(std::size_t size,
                                                                             std::size_t alignment, int label,
                                                                             unsigned options,
                                                                             const char* file, int line)
{
    g_CountedMallocs.fetch_add(1, std::memory_order_relaxed);
    return __real__Z28MemoryManagerAllocateGeneralmm11MemoryLabeljPKci(size, alignment, label, options, file,
                                                                       line);
}
extern "C" void* __real__Z23MemoryManagerReallocatePvmm11MemoryLabeljPKci(void*, std::size_t, std::size_t,
                                                                          int, unsigned, const char*, int);
extern "C" void* __wrap__Z23MemoryManagerReallocatePvmm11MemoryLabeljPKci(void* pointer, std::size_t size,
                                                                          std::size_t alignment, int label,
                                                                          unsigned options, const char* file,
                                                                          int line)
{
    // Counts one for each call, whatever the pointer and size are.
    g_CountedMallocs.fetch_add(1, std::memory_order_relaxed);
    return __real__Z23MemoryManagerReallocatePvmm11MemoryLabeljPKci(pointer, size, alignment, label, options,
                                                                    file, line);
}
