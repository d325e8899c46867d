/*
 * Checks a pool that cuts fixed-size blocks out of larger bubbles: how sizes are adjusted, in
 * which order blocks are handed out and reused, and who releases a registered pool. Bubbles are
 * added when an allocation needs one.
 */
#include <gtest/gtest.h>

#include "Runtime/Foundation/Containers/MemoryPool.h"
#include "Testing/LogCapture.h"

#include <set>

TEST(MemoryPool, OversizeRequestIsReportedWithBothSizes)
{
    MemoryPool pool(false, "EventManager", 24, 4096);
    LogCapture capture;
    capture.Expect("requested larger amount than block size! requested: 25, blocksize: 24");
    EXPECT_EQ(nullptr, pool.Allocate(25));
    EXPECT_EQ(0u, pool.GetBubbleCount());
}

TEST(MemoryPool, SizesAreClampedAndRounded)
{
    struct Case
    {
        int blockSize, bubbleSize;
        int expectedBlock, expectedBubble, expectedPerBubble;
    };
    // Blocks have at least 8 bytes and bubbles grow to multiples of 4096. For example, 5000
    // becomes 8192, which holds 8192 / 264 = 31 blocks; a block of 6000 raises its bubble to 8192
    // to fit once.
    const Case cases[] = {{24, 4096, 24, 4096, 170},
                          {3, 100, 8, 4096, 512},
                          {264, 5000, 264, 8192, 31},
                          {6000, 4096, 6000, 8192, 1}};
    for (const Case& c : cases)
    {
        MemoryPool pool(true, "pool", c.blockSize, c.bubbleSize);
        EXPECT_EQ(c.expectedBlock, pool.GetBlockSize());
        EXPECT_EQ(c.expectedBubble, pool.GetBubbleSize());
        EXPECT_EQ(c.expectedPerBubble, pool.GetBlocksPerBubble());
        EXPECT_NE(nullptr, pool.Allocate());
    }
}

TEST(MemoryPool, BlocksComeInAddressOrderAndAnotherBubbleFollows)
{
    // An odd block size leaves the links unaligned.
    MemoryPool pool(false, "odd", 12, 4096, kMemPoolAlloc, 16);
    const int perBubble = pool.GetBlocksPerBubble();
    char* first = static_cast<char*>(pool.Allocate(12));
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(first) % 16);
    std::set<void*> seen{first};
    for (int i = 1; i < perBubble; ++i)
    {
        char* block = static_cast<char*>(pool.Allocate());
        // Blocks lie 12 bytes apart, so the alignment of 16 holds for the bubble's start and not
        // for each block.
        ASSERT_EQ(first + i * 12, block);
        seen.insert(block);
    }
    EXPECT_EQ(1u, pool.GetBubbleCount());
    void* next = pool.Allocate();
    EXPECT_EQ(2u, pool.GetBubbleCount());
    EXPECT_EQ(0u, seen.count(next));

    pool.Deallocate(first);
    pool.Deallocate(nullptr);
    // The block freed last is handed out first, and the null in between has not disturbed that.
    EXPECT_EQ(first, pool.Allocate());
}

TEST(MemoryPool, RegisteredPoolsAreOwnedByThePoolList)
{
    // Released by the pool list at shutdown; the leak checker would see it otherwise.
    MemoryPool* pool = ORVEX_NEW(MemoryPool, kMemPoolAlloc)(false, "registered", 32, 4096);
    // Ownership passes to the list here, so the test must not delete the pool.
    RegisterMemoryPool(pool);
    EXPECT_NE(nullptr, pool->Allocate());
}
