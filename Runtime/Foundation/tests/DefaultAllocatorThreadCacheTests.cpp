#include <gtest/gtest.h>

#include "Runtime/Foundation/Memory/LowLevelAllocator.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Memory/OrvexDefaultAllocator.h"

#include <atomic>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

namespace
{
typedef OrvexDefaultAllocator<LowLevelAllocator> DefaultAllocator;

struct CachedAllocator : DefaultAllocator
{
    CachedAllocator() : DefaultAllocator("cached default") { EnableThreadCaches(); }
};

void ExpectEmpty(DefaultAllocator& allocator)
{
    EXPECT_EQ(0, allocator.GetAllocationCount());
    EXPECT_EQ(0u, allocator.GetUsedBytes());
    EXPECT_EQ(0u, allocator.GetReservedBytes());
}
} // namespace

// A small block lives in a span of the front (the span is what the
// allocator holds from the system); a larger one carries its header.
TEST(DefaultAllocatorThreadCache, FreedBlockServesTheNextRequestOfItsClassAndCountsAsFree)
{
    constexpr size_t kSpan = DefaultAllocator::kSmallSpanBytes;
    constexpr size_t kHeader = DefaultAllocator::kBlockOverhead;
    struct Case
    {
        size_t first;
        size_t second; // another request of the first one's class
        size_t reservedFirst;
        size_t reservedSecond;
    } cases[] = {{100, 112, kSpan, kSpan},
                 {1, 16, kSpan, kSpan},
                 {1024, 1009, kSpan, kSpan},
                 {2000, 2048, 2000 + kHeader, 2048 + kHeader}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.first);
        CachedAllocator allocator;
        ASSERT_TRUE(allocator.HasThreadCaches());
        void* first = allocator.Allocate(c.first, 16);
        ASSERT_NE(nullptr, first);
        EXPECT_EQ(c.first, allocator.GetUsedBytes());
        EXPECT_EQ(c.first, allocator.GetPtrSize(first));
        EXPECT_EQ(c.reservedFirst, allocator.GetReservedBytes());
        allocator.Deallocate(first);
        EXPECT_EQ(0, allocator.GetAllocationCount());
        EXPECT_EQ(0u, allocator.GetUsedBytes());
        // The cached block is still held (reserved), but no longer a block of the allocator's.
        EXPECT_EQ(c.reservedFirst, allocator.GetReservedBytes());
        EXPECT_FALSE(allocator.Contains(first));
        EXPECT_FALSE(allocator.TryDeallocate(first)) << "a second free is refused";

        // Any request of the class takes it, under its own size.
        char* second = static_cast<char*>(allocator.Allocate(c.second, 16));
        EXPECT_EQ(first, second);
        EXPECT_TRUE(allocator.Contains(second));
        EXPECT_EQ(c.second, allocator.GetPtrSize(second));
        EXPECT_EQ(c.second, allocator.GetUsedBytes());
        EXPECT_EQ(1, allocator.GetAllocationCount());
        EXPECT_EQ(c.reservedSecond, allocator.GetReservedBytes());
        memset(second, 7, c.second);
        EXPECT_TRUE(allocator.TryDeallocate(second));

        allocator.FlushThreadCache();
        ExpectEmpty(allocator);
        EXPECT_FALSE(allocator.Contains(first));
    }
}

TEST(DefaultAllocatorThreadCache, TryDeallocateStillRefusesBlocksNotItsOwn)
{
    CachedAllocator allocator;
    CachedAllocator other;
    char* block = static_cast<char*>(allocator.Allocate(64, 16));
    char* foreign = static_cast<char*>(other.Allocate(64, 16));
    void* system = malloc(64);
    int local = 0;
    for (void* ptr :
         {static_cast<void*>(foreign), static_cast<void*>(block + 16), static_cast<void*>(block + 1),
          static_cast<void*>(block - 16), system, static_cast<void*>(&local)})
    {
        EXPECT_FALSE(allocator.Contains(ptr));
        EXPECT_FALSE(allocator.TryDeallocate(ptr));
    }
    EXPECT_EQ(1, allocator.GetAllocationCount());
    EXPECT_EQ(1, other.GetAllocationCount());
    EXPECT_TRUE(allocator.TryDeallocate(block));
    EXPECT_TRUE(other.TryDeallocate(foreign));
    free(system);
    allocator.FlushThreadCache();
    other.FlushThreadCache();
    ExpectEmpty(allocator);
    ExpectEmpty(other);
}

// Blocks handed out again under new sizes, resized and freed in another
// order: the figures follow every requested size exactly.
TEST(DefaultAllocatorThreadCache, FiguresFollowTheRequestedSizesThroughReuseAndResizes)
{
    CachedAllocator allocator;
    struct Case
    {
        size_t size;
        int alignment;
        size_t resized;
    } cases[] = {{16, 16, 16},     {100, 16, 40},  {520, 16, 530},  {1000, 16, 3000}, {4096, 16, 4096},
                 {3000, 64, 4090}, {4096, 16, 64}, {5000, 16, 100}, {1, 16, 1},       {64, 128, 64}};
    for (int round = 0; round < 3; ++round)
    {
        std::vector<void*> blocks;
        size_t expectedUsed = 0;
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.size);
            unsigned char* ptr =
                static_cast<unsigned char*>(allocator.Allocate(c.size + round * 8, c.alignment));
            ASSERT_NE(nullptr, ptr);
            EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(ptr) % c.alignment);
            memset(ptr, 0x3C, c.size + round * 8);
            if (c.resized != c.size)
                ptr = static_cast<unsigned char*>(allocator.Reallocate(ptr, c.resized, c.alignment));
            ASSERT_NE(nullptr, ptr);
            const size_t kept = c.resized < c.size ? c.resized : c.size;
            EXPECT_EQ(0x3C, ptr[kept - 1]);
            memset(ptr, 0x3C, c.resized);
            blocks.push_back(ptr);
            expectedUsed += allocator.GetPtrSize(ptr);
            EXPECT_EQ(expectedUsed, allocator.GetUsedBytes());
            EXPECT_GE(allocator.GetReservedBytes(),
                      expectedUsed + blocks.size() * DefaultAllocator::kBlockOverhead)
                << "reserved covers the used blocks and the cached ones";
        }
        for (size_t i = 0; i < blocks.size(); ++i)
        {
            void* ptr = blocks[(i * 3) % blocks.size()];
            expectedUsed -= allocator.GetPtrSize(ptr);
            allocator.Deallocate(ptr);
            EXPECT_EQ(expectedUsed, allocator.GetUsedBytes());
            EXPECT_EQ(static_cast<int>(blocks.size() - i - 1), allocator.GetAllocationCount());
        }
    }
    allocator.FlushThreadCache();
    ExpectEmpty(allocator);
}

TEST(DefaultAllocatorThreadCache, ThreadExitReturnsItsCachedBlocks)
{
    CachedAllocator allocator;
    std::thread worker(
        [&allocator]
        {
            std::mt19937 random(5);
            std::vector<void*> blocks;
            for (int round = 0; round < 4; ++round)
            {
                for (int i = 0; i < 500; ++i)
                {
                    const size_t size = 1 + random() % 4096;
                    void* ptr = allocator.Allocate(size, 16);
                    ASSERT_NE(nullptr, ptr);
                    memset(ptr, 0x5A, size);
                    blocks.push_back(ptr);
                }
                for (void* ptr : blocks)
                    allocator.Deallocate(ptr);
                blocks.clear();
            }
            EXPECT_EQ(0, allocator.GetAllocationCount());
            EXPECT_GT(allocator.GetReservedBytes(), 0u);
        });
    worker.join();
    ExpectEmpty(allocator);
}

TEST(DefaultAllocatorThreadCache, BlocksHandedBetweenThreadsKeepTheirContents)
{
    CachedAllocator allocator;
    constexpr int kThreads = 4;
    constexpr int kBlocksPerThread = 4000;
    std::mutex handOff;
    std::vector<std::pair<unsigned char*, size_t>> shared;
    std::atomic<bool> failed{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
    {
        threads.emplace_back(
            [&, t]
            {
                std::mt19937 random(t + 1);
                for (int i = 0; i < kBlocksPerThread; ++i)
                {
                    const size_t size = 1 + random() % 2048;
                    unsigned char* ptr = static_cast<unsigned char*>(allocator.Allocate(size, 16));
                    if (ptr == nullptr)
                    {
                        failed = true;
                        return;
                    }
                    memset(ptr, static_cast<int>(size & 0xFF), size);
                    std::pair<unsigned char*, size_t> other{nullptr, 0};
                    {
                        std::lock_guard<std::mutex> lock(handOff);
                        shared.push_back({ptr, size});
                        if (random() % 2 == 0)
                        {
                            const size_t index = random() % shared.size();
                            other = shared[index];
                            shared[index] = shared.back();
                            shared.pop_back();
                        }
                    }
                    if (other.first != nullptr)
                    {
                        for (size_t b = 0; b < other.second; ++b)
                            if (other.first[b] != static_cast<unsigned char>(other.second & 0xFF))
                                failed = true;
                        if (!allocator.TryDeallocate(other.first))
                            failed = true;
                    }
                }
            });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_FALSE(failed);
    EXPECT_EQ(static_cast<int>(shared.size()), allocator.GetAllocationCount());
    size_t used = 0;
    for (const auto& block : shared)
        used += block.second;
    EXPECT_EQ(used, allocator.GetUsedBytes());
    for (const auto& block : shared)
        allocator.Deallocate(block.first);
    allocator.FlushThreadCache();
    ExpectEmpty(allocator);
}

// Blocks of every small class taken on one thread and freed on another join
// the freeing thread's cache; that thread's exit gives them back, so that
// once the first thread's cache goes too every span is returned.
TEST(DefaultAllocatorThreadCache, BlocksFreedOnAnotherThreadGoBackWithThatThreadsExit)
{
    CachedAllocator allocator;
    std::vector<void*> blocks;
    size_t used = 0;
    for (size_t size = 1; size <= DefaultAllocator::kSmallBlockLimit; size += 7)
    {
        for (int copy = 0; copy < 3; ++copy)
        {
            void* ptr = allocator.Allocate(size, 16);
            ASSERT_NE(nullptr, ptr);
            memset(ptr, 0x11, size);
            blocks.push_back(ptr);
            used += size;
        }
    }
    EXPECT_EQ(used, allocator.GetUsedBytes());
    EXPECT_EQ(static_cast<int>(blocks.size()), allocator.GetAllocationCount());
    int countInWorker = -1;
    size_t usedInWorker = 1;
    bool allFreed = true;
    std::thread worker(
        [&]
        {
            for (void* ptr : blocks)
                allFreed = allocator.TryDeallocate(ptr) && allFreed;
            for (void* ptr : blocks)
                allFreed = !allocator.Contains(ptr) && allFreed;
            countInWorker = allocator.GetAllocationCount();
            usedInWorker = allocator.GetUsedBytes();
        });
    worker.join();
    EXPECT_TRUE(allFreed);
    EXPECT_EQ(0, countInWorker);
    EXPECT_EQ(0u, usedInWorker);
    EXPECT_GT(allocator.GetReservedBytes(), 0u) << "this thread's cache holds the rest of its classes";
    allocator.FlushThreadCache();
    ExpectEmpty(allocator);
}

// The allocator goes while a live thread still caches blocks for it: the
// blocks go back to the system (a leak otherwise) and the thread's next
// allocator works.
TEST(DefaultAllocatorThreadCache, AllocatorGoingBeforeTheThreadGivesItsCachedBlocksBack)
{
    std::thread worker(
        []
        {
            for (int round = 0; round < 3; ++round)
            {
                CachedAllocator allocator;
                for (size_t size : {48, 700, 4000})
                {
                    void* ptr = allocator.Allocate(size, 16);
                    ASSERT_NE(nullptr, ptr);
                    allocator.Deallocate(ptr);
                }
                EXPECT_EQ(0, allocator.GetAllocationCount());
            }
            CachedAllocator last;
            void* ptr = last.Allocate(48, 16);
            last.Deallocate(ptr);
            last.FlushThreadCache();
            ExpectEmpty(last);
        });
    worker.join();
}

// The manager's heaps cache per thread; an engine thread's cleanup gives its
// blocks back, so the heap's figures are those of the live blocks again.
TEST(DefaultAllocatorThreadCache, EngineThreadCleanupReturnsTheThreadsBlocksToTheDefaultHeap)
{
    DefaultAllocator* heap =
        static_cast<DefaultAllocator*>(GetMemoryManager().GetAllocatorForLabel(kMemDefault));
    ASSERT_NE(nullptr, heap);
    ASSERT_TRUE(heap->HasThreadCaches());
    std::atomic<int64_t> reservedWithCache{0};
    std::atomic<int64_t> reservedAfterCleanup{0};
    std::atomic<bool> sameBlock{false};
    std::thread worker(
        [&]
        {
            MemoryManagerThreadInitialize();
            const int64_t before = static_cast<int64_t>(heap->GetReservedBytes());
            // A block with its header: its own bytes are what the heap holds for it.
            void* first =
                MemoryManagerAllocate(2000, 16, kMemDefault, kAllocateOptionNone, __FILE__, __LINE__);
            MemoryManagerFree(first, kMemDefault);
            void* second =
                MemoryManagerAllocate(1996, 16, kMemDefault, kAllocateOptionNone, __FILE__, __LINE__);
            sameBlock = first == second;
            MemoryManagerFree(second, kMemDefault);
            reservedWithCache = static_cast<int64_t>(heap->GetReservedBytes()) - before;
            MemoryManagerThreadCleanup();
            reservedAfterCleanup = static_cast<int64_t>(heap->GetReservedBytes()) - before;
        });
    worker.join();
    EXPECT_TRUE(sameBlock);
    // Other threads may allocate meanwhile: the worker's own block is what counts.
    const int64_t block = 1996 + static_cast<int64_t>(DefaultAllocator::kBlockOverhead);
    EXPECT_GE(reservedWithCache.load(), block);
    EXPECT_LT(reservedAfterCleanup.load(), block);
}

// A block of the default heap freed under the label of another heap is
// refused there and reaches its owner, whether it came from the front or
// carries a header.
TEST(DefaultAllocatorThreadCache, ABlockFreedUnderAnotherHeapsLabelReachesItsOwner)
{
    BaseAllocator* heap = GetMemoryManager().GetAllocatorForLabel(kMemDefault);
    BaseAllocator* other = GetMemoryManager().GetAllocatorForLabel(kMemTexture);
    ASSERT_NE(heap, other);
    for (size_t size : {16, 1024, 1025, 5000})
    {
        SCOPED_TRACE(size);
        void* ptr = MemoryManagerAllocate(size, 16, kMemDefault, kAllocateOptionNone, __FILE__, __LINE__);
        ASSERT_NE(nullptr, ptr);
        EXPECT_TRUE(heap->Contains(ptr));
        EXPECT_FALSE(other->Contains(ptr));
        EXPECT_EQ(size, heap->GetPtrSize(ptr));
        EXPECT_EQ(heap, GetMemoryManager().FindOwningAllocator(ptr));
        MemoryManagerFree(ptr, kMemTexture);
        EXPECT_FALSE(heap->Contains(ptr));
    }
}
