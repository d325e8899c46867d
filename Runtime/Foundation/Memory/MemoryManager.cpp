/*
 * Routes labelled allocations to several heaps and finds the way back for blocks that are freed.
 * The main thread's first ThreadInitialize builds the heaps and its ThreadCleanup retires them;
 * outside that span m_Active is false and new requests go to the fallback heap. Inside it,
 * Allocate looks the label up in a table, while Deallocate tries the label's heap first and then
 * searches for the owner. Global new and delete feed the same path, so the manager's own objects
 * come from a static arena instead.
 */
#include "Runtime/Foundation/Memory/MemoryManager.h"

#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Memory/BaseAllocator.h"
#include "Runtime/Foundation/Memory/DynamicHeapAllocator.h"
#include "Runtime/Foundation/Memory/IphoneNewLabelAllocator.h"
#include "Runtime/Foundation/Memory/LowLevelAllocator.h"
#include "Runtime/Foundation/Memory/OrvexDefaultAllocator.h"
#include "Runtime/Foundation/Memory/StackAllocator.h"
#include "Runtime/Foundation/Memory/TLSAllocator.h"
#include "Runtime/Foundation/Memory/ThreadsafeLinearAllocator.h"
#include "Runtime/Foundation/Threads/Thread.h"

#include <cstdlib>
#include <cstring>
#include <utility>

namespace
{
// Zero-initialised before any code runs; the manager is carved from it on
// the first allocation of the process.
alignas(64) char s_Arena[MemoryManager::kArenaSize];
size_t s_ArenaUsed = 0;
MemoryManager* s_MemoryManager = nullptr;

// Requests this close to the top of the address space would wrap around
// once the allocators add their headers and padding.
constexpr size_t kOverflowMargin = 65536;
// Allocators take alignments as int.
constexpr size_t kMaxAlignment = size_t(1) << 30;

// Plain new would enter GetMemoryManager again while the manager is still being constructed, so
// such objects are built in the arena. Their destructors are not run.
template <class T, class... Args> T* ArenaNew(Args&&... args)
{
    return new (MemoryManager::AllocateInArena(sizeof(T), alignof(T))) T(std::forward<Args>(args)...);
}

// Rounds up to a multiple of 16: setting the low four bits of alignment - 1 and adding one turns 8
// into 16, 17 into 32 and leaves 64 alone. Zero needs its own case, because the subtraction would
// wrap and the sum come out as zero again.
inline size_t RoundAlignment(size_t alignment)
{
    return alignment == 0 ? 16 : ((alignment - 1) | 15) + 1;
}

// Testing the cap first keeps the subtraction from wrapping. The cap also makes the callers' later
// cast to int lossless.
inline bool RequestOverflows(size_t size, size_t alignment)
{
    return alignment > kMaxAlignment || size > SIZE_MAX - alignment - kOverflowMargin;
}

inline bool IsRegularLabel(MemoryLabel label)
{
    return label >= kMemRegularLabels;
}
} // namespace

// The mask needs a power of two as alignment. Only the offset is aligned, so the address follows
// suit up to the arena's own 64 bytes. Space taken here is never given back.
void* MemoryManager::AllocateInArena(size_t bytes, size_t alignment)
{
    // With 100 bytes used and an alignment of 64, 163 & ~63 gives a start of 128.
    const size_t start = (s_ArenaUsed + alignment - 1) & ~(alignment - 1);
    // Checking start first keeps kArenaSize - start from wrapping. An allocator added at start-up
    // must still fit in kArenaSize, or the process stops here.
    if (start > kArenaSize || bytes > kArenaSize - start)
        __builtin_trap();
    s_ArenaUsed = start + bytes;
    return s_Arena + start;
}

size_t MemoryManager::GetArenaUsedBytes()
{
    return s_ArenaUsed;
}

// Takes no lock, so the first call has to finish before a second thread makes one. The pointer is
// set only once the constructor returns, so the constructor must not allocate through the manager.
MemoryManager& GetMemoryManager()
{
    if (__builtin_expect(s_MemoryManager == nullptr, 0))
        s_MemoryManager = ArenaNew<MemoryManager>();
    return *s_MemoryManager;
}

MemoryManager::MemoryManager()
{
    m_FallbackAllocator = ArenaNew<DynamicHeapAllocator<LowLevelAllocator>>(kFallbackPoolSize, 0, true,
                                                                            nullptr, "ALLOC_FALLBACK");
    // Links the free slots into a list: slot 0 holds 1, slot 1 holds 2, and the last holds
    // kMemCustomSlotCount, an index past the end that closes the list.
    for (int slot = 0; slot < kMemCustomSlotCount; ++slot)
        m_CustomAllocators[slot] = static_cast<uintptr_t>(slot) + 1;
    m_NextFreeCustomSlot = 0;
    PointAllLabelsAt(m_FallbackAllocator);
}

BaseAllocator* MemoryManager::GetFallbackAllocator() const
{
    return m_FallbackAllocator;
}

void MemoryManager::PointAllLabelsAt(BaseAllocator* allocator)
{
    for (BaseAllocator*& entry : m_LabelAllocators)
        entry = allocator;
}

void MemoryManager::AddAllocator(BaseAllocator* allocator)
{
    if (m_AllocatorCount < kMaxAllocators)
        m_Allocators[m_AllocatorCount++] = allocator;
}

// Null means that the label lies outside both ranges or that its custom slot is free, so callers
// have to check.
BaseAllocator* MemoryManager::GetAllocatorForLabel(MemoryLabel label) const
{
    if (label >= 0 && label < kMemLabelCount)
        return m_LabelAllocators[label];
    if (label >= kMemFirstCustomLabel && label <= kMemLastCustomLabel)
    {
        const uintptr_t slot = m_CustomAllocators[label - kMemFirstCustomLabel];
        return slot > static_cast<uintptr_t>(kMemCustomSlotCount) ? reinterpret_cast<BaseAllocator*>(slot)
                                                                  : nullptr;
    }
    return nullptr;
}

namespace
{
// The heaps behind the regular labels keep per-thread caches of the small
// blocks their threads free; each thread's go back at its ThreadCleanup.
OrvexDefaultAllocator<LowLevelAllocator>* NewCachedDefaultAllocator(const char* name)
{
    auto* allocator = ArenaNew<OrvexDefaultAllocator<LowLevelAllocator>>(name);
    allocator->EnableThreadCaches();
    return allocator;
}
} // namespace

// Runs once, since ThreadInitialize tests m_Initialized, which stays set even after shutdown.
// Allocations made through the manager meanwhile go to the fallback heap, because m_Active is
// still false.
void MemoryManager::InitializeDefaultAllocators()
{
    BaseAllocator* defaultAllocator = NewCachedDefaultAllocator("ALLOC_DEFAULT");
    AddAllocator(defaultAllocator);
    // Gives every label an entry before the lines below overwrite some of them; done later, it
    // would undo them.
    PointAllLabelsAt(defaultAllocator);

    // This one stays out of the allocator list, so cleanup, upkeep and the owner search each
    // handle it separately.
    m_ThreadTempAllocator = ArenaNew<TLSAllocator<StackAllocator>>("ALLOC_TEMP_THREAD");
    m_LabelAllocators[kMemTempAlloc] = m_ThreadTempAllocator;

    ThreadsafeLinearAllocator* jobAllocator =
        ArenaNew<ThreadsafeLinearAllocator>(kTempJobBlockSize, kTempJobMaxBlocks, "ALLOC_TEMP_JOB");
    // It lives in the arena to the end of the process, as thread chunks need.
    jobAllocator->EnableThreadChunks();
    AddAllocator(jobAllocator);
    m_LabelAllocators[kMemTempJobAlloc] = jobAllocator;

    BaseAllocator* newDeleteAllocator = ArenaNew<IphoneNewLabelAllocator>("IOS new_delete");
    AddAllocator(newDeleteAllocator);
    m_LabelAllocators[kMemNewDelete] = newDeleteAllocator;

    BaseAllocator* gameObjectAllocator = NewCachedDefaultAllocator("ALLOC_GAMEOBJECT");
    AddAllocator(gameObjectAllocator);
    m_LabelAllocators[kMemBaseObject] = gameObjectAllocator;

    BaseAllocator* gfxAllocator = NewCachedDefaultAllocator("ALLOC_GFX");
    AddAllocator(gfxAllocator);
    for (MemoryLabel label : {kMemDynamicGeometry, kMemVertexData, kMemImmediateGeometry, kMemGeometry,
                              kMemBatchedGeometry, kMemTexture})
        m_LabelAllocators[label] = gfxAllocator;

    BaseAllocator* profilerAllocator = NewCachedDefaultAllocator("ALLOC_PROFILER");
    AddAllocator(profilerAllocator);
    for (MemoryLabel label : {kMemProfiler, kMemMemoryProfiler, kMemMemoryProfilerString})
        m_LabelAllocators[label] = profilerAllocator;

    // The flags go last: once m_Active is true, Allocate and Deallocate use m_ThreadTempAllocator
    // and the label table without checking that they are filled.
    m_Initialized = true;
    m_Active = true;
    memory_fast_path::g_TemporaryFastPathOpen.store(true, std::memory_order_relaxed);
}

// The result is null in either case; kAllocateOptionReturnNullIfOutOfMemory only silences the
// report.
void* MemoryManager::ReportFailure(size_t size, size_t alignment, MemoryLabel label, uint32_t options,
                                   const char* file, int line)
{
    if ((options & kAllocateOptionReturnNullIfOutOfMemory) == 0)
        ReportOutOfMemory(size, alignment, label, line, file);
    return nullptr;
}

void* MemoryManager::Allocate(size_t size, size_t alignment, MemoryLabel label, uint32_t options,
                              const char* file, int line)
{
    // A zero-byte request becomes one byte, so it takes a real block that must be freed like any
    // other.
    if (size == 0)
        size = 1;
    alignment = RoundAlignment(alignment);
    // Comes before the m_Active test, so it covers the fallback heap too. It logs its own message
    // whatever the options say.
    if (RequestOverflows(size, alignment))
    {
        FoundationErrorString("Overflow in memory allocator");
        return nullptr;
    }
    const int intAlignment = static_cast<int>(alignment);
    if (!m_Active)
        return m_FallbackAllocator->Allocate(size, intAlignment);
    if (label == kMemTempAlloc)
    {
        // If the stack cannot serve the request, the label changes to the job allocator's and the
        // normal lookup carries on. A failure there is then reported under kMemTempJobAlloc.
        if (void* ptr = m_ThreadTempAllocator->Allocate(size, intAlignment))
            return ptr;
        label = kMemTempJobAlloc;
    }
    BaseAllocator* allocator = GetAllocatorForLabel(label);
    if (allocator != nullptr)
    {
        if (void* ptr = allocator->Allocate(size, intAlignment))
            return ptr;
    }
    return ReportFailure(size, alignment, label, options, file, line);
}

// A wrong label costs a search but does not lose the block: when the label's allocator does not
// own ptr, FreeToOwner looks through the others.
void MemoryManager::Deallocate(void* ptr, MemoryLabel label)
{
    if (ptr == nullptr)
        return;
    // The label table now names only the fallback heap, while the block may belong to a retired
    // one, so the owner is searched for.
    if (!m_Active)
    {
        FreeToOwner(ptr);
        return;
    }
    if (IsRegularLabel(label))
    {
        BaseAllocator* allocator = GetAllocatorForLabel(label);
        if (allocator == nullptr || !allocator->TryDeallocate(ptr))
            FreeToOwner(ptr);
        return;
    }
    if (label == kMemTempAlloc)
    {
        // Mirrors Allocate: a block the stack refuses may have spilled over into the job
        // allocator, so that is asked next.
        if (m_ThreadTempAllocator->TryDeallocate(ptr))
            return;
        label = kMemTempJobAlloc;
    }
    // Blocks handed out before start-up carry a temporary label too, but
    // belong to the fallback; only the label's own blocks may go to it.
    BaseAllocator* allocator = label >= 0 ? m_LabelAllocators[label] : nullptr;
    if (allocator != nullptr && allocator->Contains(ptr))
        allocator->Deallocate(ptr);
    else
        FreeToOwner(ptr);
}

// A block that no allocator claims goes to the C library's free while the manager is active, and
// is left alone otherwise.
void MemoryManager::FreeToOwner(void* ptr)
{
    if (ptr == nullptr)
        return;
    if (BaseAllocator* owner = FindOwningAllocator(ptr))
        owner->Deallocate(ptr);
    else if (m_Active)
        free(ptr);
}

BaseAllocator* MemoryManager::FindOwningAllocator(const void* ptr)
{
    for (int i = 0; i < m_AllocatorCount; ++i)
    {
        BaseAllocator* allocator = m_Allocators[i];
        if (allocator->IsUsableOnThisThread() && allocator->Contains(ptr))
            return allocator;
    }
    if (m_FallbackAllocator->Contains(ptr))
        return m_FallbackAllocator;
    // Empty until shutdown; from then on the main list is empty and its former heaps are found
    // here.
    for (int i = 0; i < m_RetiredAllocatorCount; ++i)
    {
        if (m_RetiredAllocators[i]->Contains(ptr))
            return m_RetiredAllocators[i];
    }
    {
        // Held for the whole walk and released on return. Each slot is compared before it is used,
        // because a free one holds a small index and not a pointer.
        ScopedMutexLock lock(m_Mutex);
        for (uintptr_t slot : m_CustomAllocators)
        {
            BaseAllocator* allocator = reinterpret_cast<BaseAllocator*>(slot);
            if (slot > static_cast<uintptr_t>(kMemCustomSlotCount) && allocator->Contains(ptr))
                return allocator;
        }
    }
    if (m_ThreadTempAllocator != nullptr && m_ThreadTempAllocator->Contains(ptr))
        return m_ThreadTempAllocator;
    return nullptr;
}

// A null ptr allocates, and a zero size frees and returns null. A block owned by the label's
// allocator is resized there; any other is moved to it by allocate, copy and free.
void* MemoryManager::Reallocate(void* ptr, size_t size, size_t alignment, MemoryLabel label, uint32_t options,
                                const char* file, int line)
{
    if (ptr == nullptr)
        return Allocate(size, alignment, label, options, file, line);
    if (size == 0)
    {
        Deallocate(ptr, label);
        return nullptr;
    }
    alignment = RoundAlignment(alignment);
    if (RequestOverflows(size, alignment))
    {
        FoundationErrorString("Overflow in memory allocator");
        return nullptr;
    }
    const int intAlignment = static_cast<int>(alignment);
    if (!m_Active)
        return m_FallbackAllocator->Reallocate(ptr, size, intAlignment);

    if (!IsRegularLabel(label) && label >= 0)
    {
        // A stack allocator overflows into TempJobAlloc by itself, so a
        // failure there is final; a thread without one holds job blocks.
        BaseAllocator* temporary = m_LabelAllocators[label];
        if (label == kMemTempAlloc && !m_ThreadTempAllocator->IsUsableOnThisThread())
            temporary = m_LabelAllocators[kMemTempJobAlloc];
        if (temporary->Contains(ptr))
            return temporary->Reallocate(ptr, size, intAlignment);
        // Not a block of the label's allocator (one from before start-up, say): moved below.
    }

    BaseAllocator* allocator = GetAllocatorForLabel(label);
    if (IsRegularLabel(label) && allocator != nullptr && allocator->Contains(ptr))
    {
        void* moved = allocator->Reallocate(ptr, size, intAlignment);
        if (moved == nullptr)
            ReportFailure(size, alignment, label, options, file, line);
        return moved;
    }
    // The new block is taken before the old one is touched, so on failure the caller still has ptr
    // and its contents.
    void* moved = Allocate(size, alignment, label, options, file, line);
    if (moved == nullptr)
        return nullptr;
    BaseAllocator* owner = FindOwningAllocator(ptr);
    const size_t oldSize = owner ? owner->GetPtrSize(ptr) : 0;
    // Copies the smaller size: growing from 100 to 200 bytes copies 100, shrinking to 40 copies
    // 40. More would run past the end of one of the blocks.
    memcpy(moved, ptr, oldSize < size ? oldSize : size);
    FreeToOwner(ptr);
    return moved;
}

// The main thread's first call starts the manager and gets a 1 MiB stack; other threads get 64
// KiB, as does a later call on the main thread. A nonzero tempSize overrides both.
void MemoryManager::ThreadInitialize(size_t tempSize)
{
    size_t size = kThreadTempSize;
    if (CurrentThread::IsMainThread() && !m_Initialized)
    {
        InitializeDefaultAllocators();
        size = kMainThreadTempSize;
    }
    if (tempSize != 0)
        size = tempSize;
    // Before start-up and after shutdown there is nothing to hand a stack to.
    if (m_ThreadTempAllocator == nullptr)
        return;
    void* memory = Allocate(sizeof(StackAllocator), alignof(StackAllocator), kMemManager);
    if (memory == nullptr)
        return;
    m_ThreadTempAllocator->ThreadInitialize(new (memory) StackAllocator(size, "ALLOC_TEMP_THREAD"));
}

// Every thread first runs the listed allocators' own cleanup. A worker then gives up its stack and
// is done, while the main thread's call shuts the manager down for all.
void MemoryManager::ThreadCleanup()
{
    for (int i = 0; i < m_AllocatorCount; ++i)
        m_Allocators[i]->ThreadCleanup();
    if (!CurrentThread::IsMainThread())
    {
        if (m_ThreadTempAllocator != nullptr)
            m_ThreadTempAllocator->ThreadCleanup();
        return;
    }
    if (m_ThreadTempAllocator != nullptr)
        m_ThreadTempAllocator->ThreadCleanup();
    // Goes together with clearing m_Active: Allocate, Deallocate and Reallocate test that flag and
    // return before they would use this pointer.
    m_ThreadTempAllocator = nullptr;
    m_Active = false;
    memory_fast_path::g_TemporaryFastPathOpen.store(false, std::memory_order_relaxed);
    // The allocators leave the list but stay alive, so that blocks freed
    // after shutdown (static destructors, late threads) still reach them.
    for (int i = m_AllocatorCount - 1; i >= 0; --i)
    {
        // The list is moved from its end, so the six allocators at 0 to 5 land at 5 to 0. Both
        // arrays have kMaxAllocators entries, so they fit.
        m_RetiredAllocators[m_RetiredAllocatorCount++] = m_Allocators[i];
        m_Allocators[i] = nullptr;
    }
    m_AllocatorCount = 0;
    PointAllLabelsAt(m_FallbackAllocator);
    LowLevelAllocator::ReleaseRetainedRegions();
}

void MemoryManager::SetThreadTempAllocatorSize(size_t bytes)
{
    if (StackAllocator* stack = TLSAllocator<StackAllocator>::GetCurrentAllocator())
        stack->SetBlockSize(bytes);
}

// After shutdown the pointer is null and the count zero, so a late call does nothing.
void MemoryManager::MaintainAllocators(int flag)
{
    if (m_ThreadTempAllocator != nullptr)
        m_ThreadTempAllocator->MaintainBetweenFrames(flag);
    for (int i = 0; i < m_AllocatorCount; ++i)
        m_Allocators[i]->MaintainBetweenFrames(flag);
}

void MemoryManager::MaintainThreadTempAllocator()
{
    if (m_ThreadTempAllocator != nullptr)
        m_ThreadTempAllocator->MaintainBetweenFrames(0);
}

void* MemoryManagerAllocateGeneral(size_t size, size_t alignment, MemoryLabel label, uint32_t options,
                                   const char* file, int line)
{
    return GetMemoryManager().Allocate(size, alignment, label, options, file, line);
}

void MemoryManagerFreeGeneral(void* ptr, MemoryLabel label)
{
    GetMemoryManager().Deallocate(ptr, label);
}

// Constant initialisation makes this false even for static constructors that run earlier, so the
// inline path stays shut until start-up opens it.
std::atomic<bool> memory_fast_path::g_TemporaryFastPathOpen{false};

void* MemoryManagerReallocate(void* ptr, size_t size, size_t alignment, MemoryLabel label, uint32_t options,
                              const char* file, int line)
{
    return GetMemoryManager().Reallocate(ptr, size, alignment, label, options, file, line);
}

void MemoryManagerThreadInitialize()
{
    GetMemoryManager().ThreadInitialize(0);
}

void MemoryManagerThreadCleanup()
{
    GetMemoryManager().ThreadCleanup();
}

void* operator new(size_t size, MemoryLabel label, int alignment, const char* file, int line)
{
    return GetMemoryManager().Allocate(size, static_cast<size_t>(alignment), label, kAllocateOptionNone, file,
                                       line);
}

// The language calls this only when a constructor throws inside the matching new expression;
// ordinary release goes through ORVEX_DELETE.
void operator delete(void* ptr, MemoryLabel label, int, const char*, int)
{
    GetMemoryManager().Deallocate(ptr, label);
}

// Global operator new and delete: every form goes through the NewDelete
// label, so a block may be freed by any form of delete.
namespace
{
constexpr size_t kNewDeleteAlignment = 16;

// Passes kAllocateOptionNone, so running out of memory is reported for the nothrow forms too,
// before they return null.
inline void* NewDeleteAllocate(size_t size, size_t alignment, const char* file)
{
    return GetMemoryManager().Allocate(size, alignment, kMemNewDelete, kAllocateOptionNone, file, 0);
}

// A throwing operator new may not return null: the caller would construct
// into it. The failure has been reported; stop here.
inline void* CheckedNew(size_t size, size_t alignment, const char* file)
{
    // Zero becomes 4 here, while the nothrow forms pass it on and Allocate makes it 1; either way
    // there is a real block.
    void* ptr = NewDeleteAllocate(size == 0 ? 4 : size, alignment, file);
    if (ptr == nullptr)
        abort();
    return ptr;
}

inline size_t NewAlignment(std::align_val_t alignment)
{
    const size_t value = static_cast<size_t>(alignment);
    return value > kNewDeleteAlignment ? value : kNewDeleteAlignment;
}

// Testing for null first means that deleting a null pointer does not create the manager.
inline void NewDeleteFree(void* ptr)
{
    if (ptr != nullptr)
        GetMemoryManager().Deallocate(ptr, kMemNewDelete);
}
} // namespace

void* operator new(size_t size)
{
    return CheckedNew(size, kNewDeleteAlignment, "Overloaded New");
}
void* operator new[](size_t size)
{
    return CheckedNew(size, kNewDeleteAlignment, "Overloaded New[]");
}
void* operator new(size_t size, std::align_val_t alignment)
{
    return CheckedNew(size, NewAlignment(alignment), "Overloaded New");
}
void* operator new[](size_t size, std::align_val_t alignment)
{
    return CheckedNew(size, NewAlignment(alignment), "Overloaded New[]");
}
// Null is a valid result for the nothrow forms, so they bypass CheckedNew, which would abort.
void* operator new(size_t size, const std::nothrow_t&) noexcept
{
    return NewDeleteAllocate(size, kNewDeleteAlignment, "Overloaded New");
}
void* operator new[](size_t size, const std::nothrow_t&) noexcept
{
    return NewDeleteAllocate(size, kNewDeleteAlignment, "Overloaded New[]");
}
void* operator new(size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    return NewDeleteAllocate(size, NewAlignment(alignment), "Overloaded New");
}
void* operator new[](size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    return NewDeleteAllocate(size, NewAlignment(alignment), "Overloaded New[]");
}

void operator delete(void* ptr) noexcept
{
    NewDeleteFree(ptr);
}
void operator delete[](void* ptr) noexcept
{
    NewDeleteFree(ptr);
}
// The size is ignored, as are the alignments in the forms below: Deallocate works from the address
// and the label alone.
void operator delete(void* ptr, size_t) noexcept
{
    NewDeleteFree(ptr);
}
void operator delete[](void* ptr, size_t) noexcept
{
    NewDeleteFree(ptr);
}
void operator delete(void* ptr, std::align_val_t) noexcept
{
    NewDeleteFree(ptr);
}
void operator delete[](void* ptr, std::align_val_t) noexcept
{
    NewDeleteFree(ptr);
}
void operator delete(void* ptr, size_t, std::align_val_t) noexcept
{
    NewDeleteFree(ptr);
}
void operator delete[](void* ptr, size_t, std::align_val_t) noexcept
{
    NewDeleteFree(ptr);
}
void operator delete(void* ptr, const std::nothrow_t&) noexcept
{
    NewDeleteFree(ptr);
}
void operator delete[](void* ptr, const std::nothrow_t&) noexcept
{
    NewDeleteFree(ptr);
}
void operator delete(void* ptr, std::align_val_t, const std::nothrow_t&) noexcept
{
    NewDeleteFree(ptr);
}
void operator delete[](void* ptr, std::align_val_t, const std::nothrow_t&) noexcept
{
    NewDeleteFree(ptr);
}
