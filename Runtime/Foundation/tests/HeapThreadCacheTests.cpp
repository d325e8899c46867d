/*
 * Exercises a heap whose small blocks are cached per thread, and checks that its totals stay exact
 * while freed blocks wait in those caches. A cached block counts as free in the allocation count
 * and used bytes, yet it keeps its pool alive. Blocks go back to the pools when the thread calls
 * FlushThreadCache, when it ends, or when a request would otherwise make the heap grow. Most tests
 * therefore free everything, flush or join, and finish with ExpectEmpty, which a block stranded in
 * a cache would fail.
 */
#include <gtest/gtest.h>

#include "Runtime/Foundation/Memory/DynamicHeapAllocator.h"
#include "Runtime/Foundation/Memory/LowLevelAllocator.h"

#include <atomic>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

namespace
{
typedef DynamicHeapAllocator<LowLevelAllocator> Heap;
// Small pools make the heap gain and release pools after a modest number of allocations.
constexpr size_t kPoolSize = 65536;

struct CachedHeap : Heap
{
    CachedHeap() : Heap(kPoolSize, 0, true, nullptr, "cached heap") { EnableThreadCaches(); }
};

// Holds only once no thread caches blocks of this heap, because a cached block keeps a pool
// reserved even though the first two totals are already zero.
void ExpectEmpty(Heap& heap)
{
    EXPECT_EQ(0, heap.GetAllocationCount());
    EXPECT_EQ(0u, heap.GetUsedBytes());
    EXPECT_EQ(0, heap.GetPoolCount());
    EXPECT_EQ(0u, heap.GetReservedBytes());
}
} // namespace

TEST(HeapThreadCache, FreedSmallBlockServesTheNextRequestOfItsClassAndCountsAsFree)
{
    CachedHeap heap;
    ASSERT_TRUE(heap.HasThreadCaches());
    void* first = heap.Allocate(100, 16);
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(1, heap.GetAllocationCount());
    // Used bytes count the rounded block: 100 becomes 112, the next multiple of 16.
    EXPECT_EQ(112u, heap.GetUsedBytes());
    heap.Deallocate(first);
    EXPECT_EQ(0, heap.GetAllocationCount());
    EXPECT_EQ(0u, heap.GetUsedBytes());
    // The cache keeps the pool alive until the thread gives its blocks back.
    EXPECT_EQ(1, heap.GetPoolCount());
    // 97 also rounds up to 112, so it falls in the same size class and gets the very block just
    // freed.
    EXPECT_EQ(first, heap.Allocate(97, 16));
    heap.Deallocate(first);

    heap.FlushThreadCache();
    ExpectEmpty(heap);
}

TEST(HeapThreadCache, UncachedRequestsTakeTheLockedPath)
{
    CachedHeap heap;
    // Each case lies outside what the cache serves: a size just over 4096, an alignment above 16,
    // a request as large as a whole pool, and zero bytes, which must still give a non-null
    // pointer.
    struct Case
    {
        size_t size;
        int alignment;
    } cases[] = {{4097, 16}, {64, 64}, {kPoolSize, 16}, {0, 16}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.size);
        void* ptr = heap.Allocate(c.size, c.alignment);
        ASSERT_NE(nullptr, ptr);
        EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(ptr) % c.alignment);
        EXPECT_TRUE(heap.Contains(ptr));
        EXPECT_EQ(1, heap.GetAllocationCount());
        EXPECT_TRUE(heap.TryDeallocate(ptr));
        EXPECT_EQ(0, heap.GetAllocationCount());
    }
    // An address on the stack belongs to no pool, so TryDeallocate must refuse it instead of
    // treating it as a block.
    int local = 0;
    EXPECT_FALSE(heap.TryDeallocate(&local));
    heap.FlushThreadCache();
    ExpectEmpty(heap);
}

TEST(HeapThreadCache, ThreadExitReturnsItsCachedBlocks)
{
    CachedHeap heap;
    std::thread worker(
        [&heap]
        {
            std::mt19937 random(5);
            std::vector<void*> blocks;
            for (int round = 0; round < 4; ++round)
            {
                for (int i = 0; i < 500; ++i)
                {
                    // Sizes run from 1 to 4096, all within the cached range; the fixed seed makes
                    // each run the same.
                    const size_t size = 1 + random() % 4096;
                    void* ptr = heap.Allocate(size, 16);
                    ASSERT_NE(nullptr, ptr);
                    memset(ptr, 0x5A, size);
                    blocks.push_back(ptr);
                }
                for (void* ptr : blocks)
                    heap.Deallocate(ptr);
                blocks.clear();
            }
            EXPECT_EQ(0, heap.GetAllocationCount());
            // The blocks are free but still cached by this running thread, so pools must remain.
            EXPECT_GT(heap.GetPoolCount(), 0);
        });
    worker.join();
    // Nothing flushed the worker's cache explicitly, so thread exit alone must have returned the
    // blocks. The join makes sure that has happened before the totals are read.
    ExpectEmpty(heap);
    EXPECT_TRUE(heap.VerifyHeap());
}

TEST(HeapThreadCache, BlockFreedOnAnotherThreadReachesTheHeap)
{
    CachedHeap heap;
    std::vector<unsigned char*> blocks;
    for (int i = 0; i < 300; ++i)
    {
        unsigned char* ptr = static_cast<unsigned char*>(heap.Allocate(16 + i * 8, 16));
        ASSERT_NE(nullptr, ptr);
        memset(ptr, i & 0xFF, 16 + i * 8);
        blocks.push_back(ptr);
    }
    std::thread freer(
        [&]
        {
            for (size_t i = 0; i < blocks.size(); ++i)
            {
                // Checks the last byte of each block, where an overlap with its neighbour would
                // show. The fill is the index modulo 256: block 299 has 2408 bytes of value 43.
                ASSERT_EQ(static_cast<unsigned char>(i), blocks[i][16 + i * 8 - 1]);
                heap.Deallocate(blocks[i]);
            }
        });
    freer.join();
    EXPECT_EQ(0, heap.GetAllocationCount());
    // This thread holds only the unused rest of its refills: once they go
    // back, every pool is free, so the freed blocks left the freeing thread's
    // cache when it ended.
    heap.FlushThreadCache();
    ExpectEmpty(heap);
}

TEST(HeapThreadCache, BlocksHandedBetweenThreadsKeepTheirContents)
{
    CachedHeap heap;
    constexpr int kThreads = 4;
    constexpr int kBlocksPerThread = 4000;
    std::mutex handOff;
    std::vector<std::pair<unsigned char*, size_t>> shared;
    // Set by several threads at once, hence atomic; the main thread reports it after the joins.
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
                    const size_t size = 1 + random() % 1024;
                    unsigned char* ptr = static_cast<unsigned char*>(heap.Allocate(size, 16));
                    if (ptr == nullptr)
                    {
                        failed = true;
                        return;
                    }
                    // The fill value derives from the size, so whichever thread takes the block
                    // can check it from the pair alone.
                    memset(ptr, static_cast<int>(size & 0xFF), size);
                    std::pair<unsigned char*, size_t> other{nullptr, 0};
                    {
                        std::lock_guard<std::mutex> lock(handOff);
                        // The thread adds its own block before picking one, so the list is not
                        // empty and the modulo below cannot divide by zero.
                        shared.push_back({ptr, size});
                        if (random() % 2 == 0)
                        {
                            const size_t index = random() % shared.size();
                            other = shared[index];
                            // Moving the last entry into the gap removes the pick without shifting
                            // the rest. If the pick is the last entry, this only assigns it to
                            // itself.
                            shared[index] = shared.back();
                            shared.pop_back();
                        }
                    }
                    if (other.first != nullptr)
                    {
                        // The pair has left the list, so this thread alone owns the block and can
                        // check and free it outside the lock.
                        for (size_t b = 0; b < other.second; ++b)
                            if (other.first[b] != static_cast<unsigned char>(other.second & 0xFF))
                                failed = true;
                        heap.Deallocate(other.first);
                    }
                }
            });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_FALSE(failed);
    // Whatever was not picked is still allocated, and the counts must agree although allocating
    // and freeing threads differed.
    EXPECT_EQ(static_cast<int>(shared.size()), heap.GetAllocationCount());
    for (const auto& block : shared)
        heap.Deallocate(block.first);
    // The loop above put the leftover blocks in the main thread's cache; the workers' caches went
    // back when they ended.
    heap.FlushThreadCache();
    ExpectEmpty(heap);
}

TEST(HeapThreadCache, ThreadOutlivingItsHeapDropsTheCacheAndServesANewHeap)
{
    std::thread worker(
        []
        {
            for (int round = 0; round < 3; ++round)
            {
                // Successive heaps may occupy the same stack address, so a cache matched by
                // address alone could hand out memory of a heap that is gone.
                CachedHeap heap;
                void* ptr = heap.Allocate(48, 16);
                ASSERT_NE(nullptr, ptr);
                heap.Deallocate(ptr);
                EXPECT_EQ(0, heap.GetAllocationCount());
                // The heap goes with a block still cached for it on this thread.
            }
            CachedHeap last;
            void* ptr = last.Allocate(48, 16);
            last.Deallocate(ptr);
            last.FlushThreadCache();
            ExpectEmpty(last);
        });
    worker.join();
}

// A cached free takes the block's size from the pool's size map, not from the
// block: sizes resized in place and the sizes on either side of the map's
// largest entry must still be counted exactly.
TEST(HeapThreadCache, FreedBlocksCountTheirExactSizesAfterResizes)
{
    CachedHeap heap;
    // The pairs cover no change, growth and shrinking, with several sizes at or just below 4096.
    struct Case
    {
        size_t size;
        size_t resized;
    } cases[] = {{16, 16},     {100, 40},    {520, 530},   {1000, 3000},
                 {4080, 4080}, {4096, 4096}, {3000, 4090}, {4096, 64}};
    std::vector<void*> blocks;
    size_t expectedUsed = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.size);
        void* ptr = heap.Allocate(c.size, 16);
        ASSERT_NE(nullptr, ptr);
        if (c.resized != c.size)
            ptr = heap.Reallocate(ptr, c.resized, 16);
        ASSERT_NE(nullptr, ptr);
        blocks.push_back(ptr);
        // The expected total uses the size the heap reports for the block, since rounding makes it
        // differ from the size asked for.
        expectedUsed += heap.GetPtrSize(ptr);
        EXPECT_EQ(expectedUsed, heap.GetUsedBytes());
    }
    // Free in an order that interleaves sizes, checking the totals each time.
    for (size_t i = 0; i < blocks.size(); ++i)
    {
        // Stepping by 3 through 8 blocks gives 0, 3, 6, 1, 4, 7, 2, 5: each is visited once
        // because 3 and 8 share no factor.
        void* ptr = blocks[(i * 3) % blocks.size()];
        // The size must be read before the block is freed.
        expectedUsed -= heap.GetPtrSize(ptr);
        heap.Deallocate(ptr);
        EXPECT_EQ(expectedUsed, heap.GetUsedBytes());
        EXPECT_EQ(static_cast<int>(blocks.size() - i - 1), heap.GetAllocationCount());
    }
    EXPECT_TRUE(heap.VerifyHeap());
    heap.FlushThreadCache();
    ExpectEmpty(heap);
}

TEST(HeapThreadCache, CachedBlocksGoBackToThePoolsBeforeTheHeapGrows)
{
    // Requests the cache cannot serve, until the heap takes a second pool.
    auto fillFirstPool = [](Heap& heap)
    {
        std::vector<void*> blocks;
        while (heap.GetPoolCount() < 2)
        {
            // The alignment of 32 keeps these requests out of the cache although 4000 bytes would
            // fit it. Stopping on null prevents an endless loop when no second pool can be had.
            void* ptr = heap.Allocate(4000, 32);
            if (ptr == nullptr)
                break;
            blocks.push_back(ptr);
        }
        return blocks;
    };
    // The fresh heap sets the baseline: how many such blocks are allocated by the time the second
    // pool appears.
    CachedHeap fresh;
    const std::vector<void*> freshBlocks = fillFirstPool(fresh);
    for (void* ptr : freshBlocks)
        fresh.Deallocate(ptr);

    CachedHeap heap;
    std::vector<void*> small;
    // 24 blocks of 512 bytes hold 12288 bytes of the 65536-byte pool, room for about three of the
    // large blocks, so keeping them cached would lower the count compared below.
    for (int i = 0; i < 24; ++i)
        small.push_back(heap.Allocate(512, 16));
    for (void* ptr : small)
        heap.Deallocate(ptr);
    size_t cachedBytes = 0;
    int cachedCount = 0;
    heap.GetCachedTotals(cachedBytes, cachedCount);
    ASSERT_EQ(24, cachedCount);
    ASSERT_EQ(1, heap.GetPoolCount());

    // The request that finds no room makes the thread give its cached blocks
    // back first, and the first pool then holds as much as a fresh one.
    const std::vector<void*> large = fillFirstPool(heap);
    ASSERT_EQ(2, heap.GetPoolCount());
    heap.GetCachedTotals(cachedBytes, cachedCount);
    EXPECT_EQ(0, cachedCount);
    EXPECT_EQ(0u, cachedBytes);
    EXPECT_EQ(freshBlocks.size(), large.size());
    EXPECT_EQ(static_cast<int>(large.size()), heap.GetAllocationCount());
    // All large blocks have the same rounded size, so one size times the count gives the total.
    EXPECT_EQ(large.size() * heap.GetPtrSize(large[0]), heap.GetUsedBytes());

    for (void* ptr : large)
        heap.Deallocate(ptr);
    heap.FlushThreadCache();
    ExpectEmpty(heap);
}
