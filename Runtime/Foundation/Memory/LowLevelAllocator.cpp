#include "Runtime/Foundation/Memory/LowLevelAllocator.h"

#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Memory/AllocatorPoisoning.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <malloc.h>
#include <pthread.h>

namespace
{
struct RetainedRegion
{
    void* memory;
    size_t bytes;
};

// Oldest first. Plain data with a static initializer: the system heap is
// used before and after every constructor and destructor of the process.
pthread_mutex_t s_RetainedMutex = PTHREAD_MUTEX_INITIALIZER;
RetainedRegion s_Retained[LowLevelAllocator::kMaxRetainedRegions];
// Read without the lock by Malloc, to skip the lock while nothing is kept.
std::atomic<int> s_RetainedCount{0};
size_t s_RetainedBytes = 0;
// The size a large request of this thread may grow to (0: none named).
thread_local size_t t_GrowthRoom = 0;

void RemoveRetained(int index)
{
    s_RetainedBytes -= s_Retained[index].bytes;
    const int count = s_RetainedCount.load(std::memory_order_relaxed);
    memmove(s_Retained + index, s_Retained + index + 1, (count - index - 1) * sizeof(RetainedRegion));
    s_RetainedCount.store(count - 1, std::memory_order_relaxed);
}

// The smallest retained region that holds bytes with at most a quarter to
// spare; for a block being grown, room for its next doubling may come on top.
void* TakeRetained(size_t bytes, bool growing = false)
{
    const size_t spare = (growing ? bytes : 0) + bytes / 4;
    void* memory = nullptr;
    size_t usable = 0;
    pthread_mutex_lock(&s_RetainedMutex);
    int best = -1;
    for (int i = 0, count = s_RetainedCount.load(std::memory_order_relaxed); i < count; ++i)
    {
        const size_t size = s_Retained[i].bytes;
        if (size >= bytes && size - bytes <= spare && (best < 0 || size < s_Retained[best].bytes))
            best = i;
    }
    if (best >= 0)
    {
        memory = s_Retained[best].memory;
        usable = s_Retained[best].bytes;
        RemoveRetained(best);
    }
    pthread_mutex_unlock(&s_RetainedMutex);
    UnpoisonAllocatorMemory(memory, usable);
    return memory;
}

// Keeps a freed region; false when it is to go back to the system now.
// Regions pushed out by it are freed outside the lock.
bool Retain(void* ptr, size_t usable)
{
    if (usable > LowLevelAllocator::kMaxRetainedBytes)
        return false;
    PoisonAllocatorMemory(ptr, usable);
    RetainedRegion evicted[LowLevelAllocator::kMaxRetainedRegions];
    int evictedCount = 0;
    pthread_mutex_lock(&s_RetainedMutex);
    while (s_RetainedCount.load(std::memory_order_relaxed) == LowLevelAllocator::kMaxRetainedRegions ||
           s_RetainedBytes + usable > LowLevelAllocator::kMaxRetainedBytes)
    {
        evicted[evictedCount++] = s_Retained[0];
        RemoveRetained(0);
    }
    const int count = s_RetainedCount.load(std::memory_order_relaxed);
    s_Retained[count] = RetainedRegion{ptr, usable};
    s_RetainedCount.store(count + 1, std::memory_order_relaxed);
    s_RetainedBytes += usable;
    pthread_mutex_unlock(&s_RetainedMutex);
    for (int i = 0; i < evictedCount; ++i)
    {
        UnpoisonAllocatorMemory(evicted[i].memory, evicted[i].bytes);
        free(evicted[i].memory);
    }
    return true;
}
} // namespace

void* LowLevelAllocator::Malloc(size_t bytes)
{
    if (bytes >= kMinRetainedRegion && s_RetainedCount.load(std::memory_order_relaxed) != 0)
    {
        if (t_GrowthRoom > bytes)
        {
            if (void* memory = TakeRetained(t_GrowthRoom))
                return memory;
        }
        if (void* memory = TakeRetained(bytes))
            return memory;
    }
    return malloc(bytes);
}

LowLevelAllocator::GrowthRoom::GrowthRoom(size_t bytes) : m_Previous(t_GrowthRoom)
{
    t_GrowthRoom = bytes;
}

LowLevelAllocator::GrowthRoom::~GrowthRoom()
{
    t_GrowthRoom = m_Previous;
}

void* LowLevelAllocator::Realloc(void* ptr, size_t bytes)
{
    // A large block grown into a retained region lands in resident pages:
    // copying what it holds costs less than faulting in and zeroing fresh
    // pages for the grown part, which is what growing it in place does. A
    // region with room for the next doubling spares that growth the copy.
    // The old block is then freed (and retained in turn).
    if (ptr != nullptr && bytes >= kMinRetainedRegion)
    {
        const size_t held = malloc_usable_size(ptr);
        // Grown within its region (one taken for growth): the system would
        // trim the mapping to the new size and the next growth would fault
        // in fresh pages again. A block shrunk to a quarter or less is trimmed.
        if (held >= bytes && bytes > held / 4)
            return ptr;
        if (held < bytes && s_RetainedCount.load(std::memory_order_relaxed) != 0)
        {
            if (void* memory = TakeRetained(bytes, true))
            {
                memcpy(memory, ptr, held);
                Free(ptr);
                return memory;
            }
        }
    }
    return realloc(ptr, bytes);
}

void LowLevelAllocator::Free(void* ptr, size_t bytes)
{
    if (ptr == nullptr)
        return;
    if (bytes == 0 || bytes >= kMinRetainedRegion - 64)
    {
        const size_t usable = malloc_usable_size(ptr);
        if (usable >= kMinRetainedRegion && Retain(ptr, usable))
            return;
    }
    free(ptr);
}

void LowLevelAllocator::ReleaseRetainedRegions()
{
    pthread_mutex_lock(&s_RetainedMutex);
    RetainedRegion released[kMaxRetainedRegions];
    const int count = s_RetainedCount.load(std::memory_order_relaxed);
    memcpy(released, s_Retained, count * sizeof(RetainedRegion));
    s_RetainedCount.store(0, std::memory_order_relaxed);
    s_RetainedBytes = 0;
    pthread_mutex_unlock(&s_RetainedMutex);
    for (int i = 0; i < count; ++i)
    {
        UnpoisonAllocatorMemory(released[i].memory, released[i].bytes);
        free(released[i].memory);
    }
}

size_t LowLevelAllocator::GetRetainedBytes()
{
    pthread_mutex_lock(&s_RetainedMutex);
    const size_t bytes = s_RetainedBytes;
    pthread_mutex_unlock(&s_RetainedMutex);
    return bytes;
}

int LowLevelAllocator::GetRetainedCount()
{
    pthread_mutex_lock(&s_RetainedMutex);
    const int count = s_RetainedCount.load(std::memory_order_relaxed);
    pthread_mutex_unlock(&s_RetainedMutex);
    return count;
}

void* LowLevelAllocator::CallocChecked(size_t count, size_t size)
{
    size_t total = 0;
    if (__builtin_mul_overflow(count, size, &total))
    {
        FoundationErrorString("Size overflow in allocator.");
        return nullptr;
    }
    // An empty request still gets a block of its own, so null only ever means failure.
    void* ptr = malloc(total != 0 ? total : 1);
    if (ptr != nullptr)
        memset(ptr, 0, total);
    return ptr;
}
