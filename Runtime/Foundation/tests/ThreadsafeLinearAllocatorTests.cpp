#include <gtest/gtest.h>

#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Memory/ThreadsafeLinearAllocator.h"

#include <atomic>
#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

TEST(ThreadsafeLinearAllocator, RequestOfABlockOrMoreGoesStraightToTempOverflow)
{
    ThreadsafeLinearAllocator linear(262144, 64, "test linear");
    const size_t reservedBefore = linear.GetReservedBytes();
    void* large = linear.Allocate(262144 - 31, 16);
    ASSERT_NE(nullptr, large);
    EXPECT_EQ(1, linear.GetOverflowCount());
    EXPECT_EQ(reservedBefore, linear.GetReservedBytes());
    EXPECT_TRUE(linear.Contains(large));
    EXPECT_EQ(262144u - 31, linear.GetPtrSize(large));
    linear.Deallocate(large);
    EXPECT_EQ(0, linear.GetOverflowCount());

    void* small = linear.Allocate(262144 - 32, 16);
    EXPECT_EQ(0, linear.GetOverflowCount());
    linear.Deallocate(small);
}

TEST(ThreadsafeLinearAllocator, WithEveryBlockHeldRequestsOverflowUntilABlockEmpties)
{
    ThreadsafeLinearAllocator linear(1024, 2, "test linear");
    std::vector<void*> held;
    // 200 + 16 + 15 = 231 padded bytes: four fit in a block.
    for (int i = 0; i < 8; ++i)
    {
        held.push_back(linear.Allocate(200, 16));
        ASSERT_EQ(0, linear.GetOverflowCount()) << i;
    }
    EXPECT_EQ(2, linear.GetBlockCount());
    void* overflow = linear.Allocate(200, 16);
    EXPECT_EQ(1, linear.GetOverflowCount());
    EXPECT_EQ(-1, linear.GetCurrentBlockIndex());

    // Freeing the first block's four allocations makes it current again.
    for (int i = 0; i < 4; ++i)
        linear.Deallocate(held[i]);
    EXPECT_EQ(0, linear.GetCurrentBlockIndex());
    void* reused = linear.Allocate(200, 16);
    EXPECT_EQ(1, linear.GetOverflowCount());
    EXPECT_TRUE(linear.Contains(reused));
    linear.Deallocate(reused);
    linear.Deallocate(overflow);
    for (int i = 4; i < 8; ++i)
        linear.Deallocate(held[i]);
    EXPECT_EQ(0u, linear.GetUsedBytes());
}

TEST(ThreadsafeLinearAllocator, ReallocateKeepsABlockThatIsLargeEnough)
{
    ThreadsafeLinearAllocator linear(4096, 4, "test linear");
    char* ptr = static_cast<char*>(linear.Allocate(100, 16));
    memset(ptr, 9, 100);
    EXPECT_EQ(ptr, linear.Reallocate(ptr, 60, 16));
    char* grown = static_cast<char*>(linear.Reallocate(ptr, 300, 16));
    ASSERT_NE(ptr, grown);
    EXPECT_EQ(9, grown[59]);
    linear.Deallocate(grown);
}

TEST(ThreadsafeLinearAllocator, ConcurrentAllocationsNeverOverlap)
{
    ThreadsafeLinearAllocator linear(16384, 8, "test linear");
    std::atomic<int> corrupted{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 16; ++t)
    {
        threads.emplace_back([&, t] {
            std::vector<unsigned char*> mine;
            for (int round = 0; round < 2000; ++round)
            {
                const size_t size = 16 + (round * 7 + t) % 200;
                unsigned char* ptr = static_cast<unsigned char*>(linear.Allocate(size, 16));
                if (ptr == nullptr)
                    continue;
                memset(ptr, t + 1, size);
                mine.push_back(ptr);
                if (mine.size() > 8 || round % 3 == 0)
                {
                    unsigned char* old = mine.front();
                    const size_t oldSize = linear.GetPtrSize(old);
                    for (size_t i = 0; i < oldSize; ++i)
                    {
                        if (old[i] != t + 1)
                        {
                            corrupted.fetch_add(1);
                            break;
                        }
                    }
                    linear.Deallocate(old);
                    mine.erase(mine.begin());
                }
            }
            for (unsigned char* ptr : mine)
                linear.Deallocate(ptr);
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(0, corrupted.load());
    EXPECT_EQ(0, linear.GetOverflowCount());
    EXPECT_EQ(0u, linear.GetUsedBytes());
}

namespace
{
// Thread chunks need an allocator that outlives its threads: these stay
// reachable to the end of the process.
ThreadsafeLinearAllocator* ChunkedAllocator(int blockSize, int maxBlocks)
{
    static std::vector<ThreadsafeLinearAllocator*>* kept = new std::vector<ThreadsafeLinearAllocator*>();
    ThreadsafeLinearAllocator* linear = new ThreadsafeLinearAllocator(blockSize, maxBlocks, "chunked linear");
    linear->EnableThreadChunks();
    kept->push_back(linear);
    return linear;
}
}

TEST(ThreadsafeLinearAllocator, ChunkedThreadsNeverOverlapAndSettleWhenTheyExit)
{
    ThreadsafeLinearAllocator* linear = ChunkedAllocator(65536, 32);
    std::atomic<int> corrupted{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 16; ++t)
    {
        threads.emplace_back([&, t] {
            std::vector<unsigned char*> mine;
            for (int round = 0; round < 3000; ++round)
            {
                const size_t size = 1 + (round * 13 + t) % 240;
                unsigned char* ptr = static_cast<unsigned char*>(linear->Allocate(size, 16 << (round % 3)));
                ASSERT_NE(nullptr, ptr);
                ASSERT_EQ(0u, reinterpret_cast<uintptr_t>(ptr) % (16 << (round % 3)));
                memset(ptr, t + 1, size);
                mine.push_back(ptr);
                if (mine.size() > 6)
                {
                    unsigned char* old = mine.front();
                    for (size_t i = 0; i < linear->GetPtrSize(old); ++i)
                        if (old[i] != t + 1)
                        {
                            corrupted.fetch_add(1);
                            break;
                        }
                    linear->Deallocate(old);
                    mine.erase(mine.begin());
                }
            }
            for (unsigned char* ptr : mine)
                linear->Deallocate(ptr);
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(0, corrupted.load());
    EXPECT_EQ(0, linear->GetOverflowCount());
    EXPECT_EQ(0u, linear->GetUsedBytes());
}

TEST(ThreadsafeLinearAllocator, ChunkAllocationsFreedOnAnotherThreadReleaseTheirBlock)
{
    ThreadsafeLinearAllocator* linear = ChunkedAllocator(65536, 2);
    std::vector<void*> blocks;
    // Both blocks filled from this thread's chunks, then one overflow.
    while (linear->GetOverflowCount() == 0)
    {
        void* ptr = linear->Allocate(100, 16);
        ASSERT_NE(nullptr, ptr);
        blocks.push_back(ptr);
    }
    EXPECT_EQ(2, linear->GetBlockCount());
    EXPECT_EQ(-1, linear->GetCurrentBlockIndex());
    void* overflowed = blocks.back();
    blocks.pop_back();
    std::thread freer([&] {
        for (void* ptr : blocks)
            linear->Deallocate(ptr);
    });
    freer.join();
    // The chunk was settled when the second block ran out: the emptied
    // block is current again.
    EXPECT_GE(linear->GetCurrentBlockIndex(), 0);
    EXPECT_EQ(0u, linear->GetUsedBytes());
    void* again = linear->Allocate(100, 16);
    EXPECT_EQ(1, linear->GetOverflowCount());
    linear->Deallocate(overflowed);
    EXPECT_EQ(0, linear->GetOverflowCount());
    linear->Deallocate(again);
    linear->ReleaseThreadChunk();
    EXPECT_EQ(0u, linear->GetUsedBytes());
}

TEST(ThreadsafeLinearAllocator, SmallBlocksKeepThePerAllocationPath)
{
    // Below 64 KiB blocks chunks would be too small to share: nothing changes.
    ThreadsafeLinearAllocator* linear = ChunkedAllocator(1024, 2);
    void* ptr = linear->Allocate(200, 16);
    EXPECT_GT(linear->GetUsedBytes(), 0u);
    linear->Deallocate(ptr);
    EXPECT_EQ(0u, linear->GetUsedBytes());
}

TEST(ThreadsafeLinearAllocator, ChunkIsUsedUpAfterItsBlockStopsBeingCurrentAndHoldsTheBlockTillThen)
{
    ThreadsafeLinearAllocator* linear = ChunkedAllocator(65536, 8);
    char* first = static_cast<char*>(linear->Allocate(100, 16));
    ASSERT_NE(nullptr, first);
    const int chunkBlock = linear->GetCurrentBlockIndex();
    // Another thread fills that block with requests too large for chunks.
    std::vector<void*> large;
    std::thread([&] {
        while (linear->GetCurrentBlockIndex() == chunkBlock)
            large.push_back(linear->Allocate(4000, 16));
    }).join();
    ASSERT_GE(linear->GetCurrentBlockIndex(), 0);
    // This thread goes on in its chunk of the old block (an eighth of it).
    char* second = static_cast<char*>(linear->Allocate(100, 16));
    EXPECT_GT(second, first);
    EXPECT_LT(second, first + 65536 / 8);
    for (void* ptr : large)
        linear->Deallocate(ptr);
    linear->Deallocate(first);
    linear->Deallocate(second);
    // Every allocation is freed, but the chunk still holds its block.
    EXPECT_GT(linear->GetUsedBytes(), 0u);
    linear->ReleaseThreadChunk();
    EXPECT_EQ(0u, linear->GetUsedBytes());
    EXPECT_EQ(0, linear->GetOverflowCount());
}
