#pragma once

#include <cstddef>
#include <atomic>
#include <cstdint>
#include <new>

#include "Runtime/Foundation/Memory/MemoryLabel.h"
#include "Runtime/Foundation/Memory/StackAllocator.h"
#include "Runtime/Foundation/Memory/TLSAllocator.h"
#include "Runtime/Foundation/Threads/Mutex.h"

class BaseAllocator;
class StackAllocator;
class LowLevelAllocator;
template <class UnderlyingAllocator> class TLSAllocator;
template <class LLAlloc> class DynamicHeapAllocator;

// Bit set passed with every allocation.
enum AllocateOptions : uint32_t
{
    kAllocateOptionNone = 0,
    kAllocateOptionReturnNullIfOutOfMemory = 1 << 0,
};

// The general forms behind MemoryManagerAllocate and MemoryManagerFree.
void* MemoryManagerAllocateGeneral(size_t size, size_t alignment, MemoryLabel label, uint32_t options,
                                   const char* file, int line);
void MemoryManagerFreeGeneral(void* ptr, MemoryLabel label);

namespace memory_fast_path
{
// True while the manager routes labels to its allocators (from start-up to
// shutdown); the temporary label's inline path runs only then.
extern std::atomic<bool> g_TemporaryFastPathOpen;
} // namespace memory_fast_path

// The forms every other unit uses. File and line are the caller's source
// position; they only feed the out-of-memory report.
//
// Temporary memory is taken and given back in LIFO order many times a frame:
// a request that fits the calling thread's stack, and the free of its
// topmost block, are served inline; everything else (other labels, overflow,
// frees out of order, before start-up or after shutdown) takes the general
// path, which gives the same result.
inline void* MemoryManagerAllocate(size_t size, size_t alignment, MemoryLabel label, uint32_t options,
                                   const char* file, int line)
{
    if (label == kMemTempAlloc && alignment <= 16)
    {
        StackAllocator* stack = static_cast<StackAllocator*>(t_CurrentThreadAllocator);
        void* ptr;
        if (stack != nullptr && memory_fast_path::g_TemporaryFastPathOpen.load(std::memory_order_relaxed) &&
            stack->TryAllocateFast(size, ptr))
            return ptr;
    }
    return MemoryManagerAllocateGeneral(size, alignment, label, options, file, line);
}

inline void MemoryManagerFree(void* ptr, MemoryLabel label)
{
    if (label == kMemTempAlloc)
    {
        StackAllocator* stack = static_cast<StackAllocator*>(t_CurrentThreadAllocator);
        if (stack != nullptr && memory_fast_path::g_TemporaryFastPathOpen.load(std::memory_order_relaxed) &&
            stack->ReleaseIfTop(ptr))
            return;
    }
    MemoryManagerFreeGeneral(ptr, label);
}
void* MemoryManagerReallocate(void* ptr, size_t size, size_t alignment, MemoryLabel label, uint32_t options,
                              const char* file, int line);
void MemoryManagerThreadInitialize();
void MemoryManagerThreadCleanup();

// The one front through which every labelled allocation passes. It maps
// each label to an allocator, routes temporary requests to the calling
// thread's stack allocator (falling back to the job-wide linear allocator),
// finds the owner of a block freed under the wrong label and reports
// exhausted memory. It and every allocator it creates live in a static
// arena, so it works from the first allocation of the process on.
//
// Threads: the allocate, free and reallocate paths take no lock; the label
// table, the allocator list and the flags change only during start-up and
// shutdown on the main thread. m_Mutex guards the walk of the custom table.
class MemoryManager
{
public:
    static constexpr int kMaxAllocators = 16;
    static constexpr size_t kArenaSize = 11008;
    static constexpr size_t kMainThreadTempSize = 1048576;
    static constexpr size_t kThreadTempSize = 65536;
    static constexpr size_t kFallbackPoolSize = 1048576;
    static constexpr int kTempJobBlockSize = 262144;
    static constexpr int kTempJobMaxBlocks = 64;

    MemoryManager();
    MemoryManager(const MemoryManager&) = delete;
    MemoryManager& operator=(const MemoryManager&) = delete;

    void* Allocate(size_t size, size_t alignment, MemoryLabel label, uint32_t options = kAllocateOptionNone,
                   const char* file = "", int line = 0);
    void Deallocate(void* ptr, MemoryLabel label);
    void* Reallocate(void* ptr, size_t size, size_t alignment, MemoryLabel label,
                     uint32_t options = kAllocateOptionNone, const char* file = "", int line = 0);

    BaseAllocator* GetAllocatorForLabel(MemoryLabel label) const;
    BaseAllocator* FindOwningAllocator(const void* ptr);
    void FreeToOwner(void* ptr);

    void InitializeDefaultAllocators();
    // Called at the start and end of every engine thread and of the main thread.
    void ThreadInitialize(size_t tempSize = 0);
    void ThreadCleanup();
    void SetThreadTempAllocatorSize(size_t bytes);
    void MaintainAllocators(int flag);
    void MaintainThreadTempAllocator();

    bool IsInitialized() const { return m_Initialized; }
    bool IsActive() const { return m_Active; }
    int GetAllocatorCount() const { return m_AllocatorCount; }
    BaseAllocator* GetAllocator(int index) const { return m_Allocators[index]; }
    BaseAllocator* GetFallbackAllocator() const;
    TLSAllocator<StackAllocator>* GetThreadTempAllocator() const { return m_ThreadTempAllocator; }

    // Bump allocation from the static arena; running past its end traps.
    static void* AllocateInArena(size_t bytes, size_t alignment);
    static size_t GetArenaUsedBytes();

private:
    void AddAllocator(BaseAllocator* allocator);
    void* AllocateTemporary(size_t size, size_t alignment, MemoryLabel label, uint32_t options,
                            const char* file, int line);
    void* ReportFailure(size_t size, size_t alignment, MemoryLabel label, uint32_t options, const char* file,
                        int line);
    void PointAllLabelsAt(BaseAllocator* allocator);

    int32_t m_AllocatorCount = 0;
    bool m_Initialized = false;
    bool m_Active = false;
    TLSAllocator<StackAllocator>* m_ThreadTempAllocator = nullptr;
    DynamicHeapAllocator<LowLevelAllocator>* m_FallbackAllocator = nullptr;
    BaseAllocator* m_Allocators[kMaxAllocators] = {};
    // Allocators taken out of the list at shutdown; only the owner search sees them.
    BaseAllocator* m_RetiredAllocators[kMaxAllocators] = {};
    int32_t m_RetiredAllocatorCount = 0;
    Mutex m_Mutex;
    // A slot holding 512 or less is free and holds the index of the next free slot.
    uintptr_t m_CustomAllocators[kMemCustomSlotCount];
    uint32_t m_NextFreeCustomSlot = 0;
    BaseAllocator* m_LabelAllocators[kMemLabelCount];
};

// The singleton, constructed in the static arena on first use (the first use
// happens during static initialisation on the main thread).
MemoryManager& GetMemoryManager();

// Prints and logs "Could not allocate memory: System out of memory!" with the
// request and the memory overview. Never recurses: a failure while a report
// is being built on the same thread is not reported again.
void ReportOutOfMemory(size_t size, size_t alignment, MemoryLabel label, int line, const char* file);

// Placement forms: the label comes before the alignment.
void* operator new(size_t size, MemoryLabel label, int alignment, const char* file, int line);
void operator delete(void* ptr, MemoryLabel label, int alignment, const char* file, int line);

#define ORVEX_MALLOC(label, size)                                                                            \
    MemoryManagerAllocate((size), 16, (label), kAllocateOptionNone, __FILE__, __LINE__)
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
template <class T> inline void OrvexDelete(T* ptr, MemoryLabel label)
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
