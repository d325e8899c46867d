/*
 * Tests an allocator that serves requests from a limited number of fixed-size blocks and counts an
 * overflow when a request finds no room there. The first tests use it directly; the later ones
 * switch on thread chunks, where a thread takes a piece of a block and allocates from it on its
 * own. Threads fill their memory with a known byte and check it before freeing, so overlapping
 * allocations show up as damage. Most tests end by expecting zero used bytes, which with chunks
 * also requires that the thread has exited or released its chunk.
 */
#include <gtest/gtest.h>

#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Memory/ThreadsafeLinearAllocator.h"

#include <atomic>
#include <cstdint>
#include <algorithm>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

// A request is padded by its alignment plus 15 bytes. 262144 - 31 + 16 + 15 is exactly the block
// size and overflows, while one byte less comes to 262143 and still fits in a block.
TEST(ThreadsafeLinearAllocator, RequestOfABlockOrMoreGoesStraightToTempOverflow)
{
    ThreadsafeLinearAllocator linear(262144, 64, "test linear");
    const size_t reservedBefore = linear.GetReservedBytes();
    void* large = linear.Allocate(262144 - 31, 16);
    ASSERT_NE(nullptr, large);
    EXPECT_EQ(1, linear.GetOverflowCount());
    // The overflow does not come out of the allocator's own blocks, so the reserved size stays the
    // same.
    EXPECT_EQ(reservedBefore, linear.GetReservedBytes());
    // Overflow memory still counts as the allocator's own, and its size can be queried like that
    // of any other allocation.
    EXPECT_TRUE(linear.Contains(large));
    EXPECT_EQ(262144u - 31, linear.GetPtrSize(large));
    linear.Deallocate(large);
    EXPECT_EQ(0, linear.GetOverflowCount());

    void* small = linear.Allocate(262144 - 32, 16);
    EXPECT_EQ(0, linear.GetOverflowCount());
    linear.Deallocate(small);
}

// Four requests take 4 * 231 = 924 of 1024 bytes and a fifth would need 1155, so eight fill both
// blocks and the ninth has to overflow.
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
    // An index of -1 means that no block is current.
    EXPECT_EQ(-1, linear.GetCurrentBlockIndex());

    // Freeing the first block's four allocations makes it current again.
    for (int i = 0; i < 4; ++i)
        linear.Deallocate(held[i]);
    EXPECT_EQ(0, linear.GetCurrentBlockIndex());
    void* reused = linear.Allocate(200, 16);
    // Still 1: the earlier overflow is live, and the new request was served from the emptied
    // block.
    EXPECT_EQ(1, linear.GetOverflowCount());
    EXPECT_TRUE(linear.Contains(reused));
    linear.Deallocate(reused);
    linear.Deallocate(overflow);
    for (int i = 4; i < 8; ++i)
        linear.Deallocate(held[i]);
    EXPECT_EQ(0u, linear.GetUsedBytes());
}

// Shrinking from 100 to 60 bytes returns the same pointer, while growing to 300 moves the data.
TEST(ThreadsafeLinearAllocator, ReallocateKeepsABlockThatIsLargeEnough)
{
    ThreadsafeLinearAllocator linear(4096, 4, "test linear");
    char* ptr = static_cast<char*>(linear.Allocate(100, 16));
    memset(ptr, 9, 100);
    EXPECT_EQ(ptr, linear.Reallocate(ptr, 60, 16));
    char* grown = static_cast<char*>(linear.Reallocate(ptr, 300, 16));
    ASSERT_NE(ptr, grown);
    // Byte 59 is the last one inside the size of 60 that was valid before the growth, so it has to
    // be copied.
    EXPECT_EQ(9, grown[59]);
    linear.Deallocate(grown);
}

// Sixteen threads allocate from the same blocks. Thread t fills its memory with t + 1, so a
// foreign byte found before freeing means that two live allocations overlapped.
TEST(ThreadsafeLinearAllocator, ConcurrentAllocationsNeverOverlap)
{
    ThreadsafeLinearAllocator linear(16384, 8, "test linear");
    std::atomic<int> corrupted{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 16; ++t)
    {
        threads.emplace_back(
            [&, t]
            {
                std::vector<unsigned char*> mine;
                for (int round = 0; round < 2000; ++round)
                {
                    const size_t size = 16 + (round * 7 + t) % 200;
                    unsigned char* ptr = static_cast<unsigned char*>(linear.Allocate(size, 16));
                    if (ptr == nullptr)
                        continue;
                    memset(ptr, t + 1, size);
                    mine.push_back(ptr);
                    // Frees the oldest allocation every third round, and every round once more
                    // than eight are held. That bounds the live memory, so the blocks are expected
                    // to suffice without overflow.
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
    // The vector itself is also left allocated, so the pointers in it remain reachable while
    // static objects are destroyed at exit.
    static std::vector<ThreadsafeLinearAllocator*>* kept = new std::vector<ThreadsafeLinearAllocator*>();
    ThreadsafeLinearAllocator* linear = new ThreadsafeLinearAllocator(blockSize, maxBlocks, "chunked linear");
    linear->EnableThreadChunks();
    // Not locked: the tests call this helper before they start their threads.
    kept->push_back(linear);
    return linear;
}
} // namespace

TEST(ThreadsafeLinearAllocator, ChunkedThreadsNeverOverlapAndSettleWhenTheyExit)
{
    ThreadsafeLinearAllocator* linear = ChunkedAllocator(65536, 32);
    std::atomic<int> corrupted{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 16; ++t)
    {
        threads.emplace_back(
            [&, t]
            {
                std::vector<unsigned char*> mine;
                for (int round = 0; round < 3000; ++round)
                {
                    // Sizes run from 1 to 240 bytes and alignments cycle through 16, 32 and 64, so
                    // neighbouring allocations in a chunk need different padding.
                    const size_t size = 1 + (round * 13 + t) % 240;
                    unsigned char* ptr =
                        static_cast<unsigned char*>(linear->Allocate(size, 16 << (round % 3)));
                    // A failed ASSERT returns from this lambda only; the test body still joins the
                    // threads.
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
    // No thread called ReleaseThreadChunk, so reaching zero shows that a thread's exit gives back
    // what its chunk still held.
    EXPECT_EQ(0u, linear->GetUsedBytes());
}

// Fills both blocks on one thread and frees them on another, to show that a block can empty
// without help from the thread that owned the chunk.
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
    // The loop stops at the first overflow, so the last pointer is the one outside the blocks. It
    // is kept back to hold the overflow count at 1.
    void* overflowed = blocks.back();
    blocks.pop_back();
    std::thread freer(
        [&]
        {
            for (void* ptr : blocks)
                linear->Deallocate(ptr);
        });
    freer.join();
    // The chunk was settled when the second block ran out: the emptied
    // block is current again.
    EXPECT_GE(linear->GetCurrentBlockIndex(), 0);
    // The overflow allocation is still live here, so used bytes cover the blocks only.
    EXPECT_EQ(0u, linear->GetUsedBytes());
    void* again = linear->Allocate(100, 16);
    // The count has not risen, so the request was served from a block again.
    EXPECT_EQ(1, linear->GetOverflowCount());
    linear->Deallocate(overflowed);
    EXPECT_EQ(0, linear->GetOverflowCount());
    linear->Deallocate(again);
    // This thread goes on after the test, so its exit cannot settle the chunk taken by the last
    // request; it has to be released by hand.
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
    // Zero is reached without ReleaseThreadChunk, which a thread holding a chunk would have
    // needed.
    EXPECT_EQ(0u, linear->GetUsedBytes());
}

// A chunk belongs to its thread, not to the current block: the thread keeps allocating from it
// after the allocator has moved on, and the block counts as used until the chunk is released.
TEST(ThreadsafeLinearAllocator, ChunkIsUsedUpAfterItsBlockStopsBeingCurrentAndHoldsTheBlockTillThen)
{
    ThreadsafeLinearAllocator* linear = ChunkedAllocator(65536, 8);
    char* first = static_cast<char*>(linear->Allocate(100, 16));
    ASSERT_NE(nullptr, first);
    const int chunkBlock = linear->GetCurrentBlockIndex();
    // Another thread fills that block with requests too large for chunks.
    std::vector<void*> large;
    // Joined at once, so the two threads do not touch the vector at the same time.
    std::thread(
        [&]
        {
            while (linear->GetCurrentBlockIndex() == chunkBlock)
                large.push_back(linear->Allocate(4000, 16));
        })
        .join();
    // The loop above would also end on -1. This makes sure that a new block became current and the
    // blocks did not run out.
    ASSERT_GE(linear->GetCurrentBlockIndex(), 0);
    // This thread goes on in its chunk of the old block (an eighth of it).
    char* second = static_cast<char*>(linear->Allocate(100, 16));
    EXPECT_GT(second, first);
    // A chunk is 65536 / 8 = 8192 bytes, so an address above the first allocation and less than
    // that distance away fits the old chunk.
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

// A chunk is refilled in halves, and a half may be reused only after its thread has freed
// everything it took there. The spread between the lowest and highest address shows whether the
// thread stayed in one chunk.
TEST(ThreadsafeLinearAllocator, ThreadRefillsAChunkHalfOnlyWhenItFreedEverythingItTookThere)
{
    // 64 KiB blocks: chunks of 8 KiB, halves of 4 KiB.
    ThreadsafeLinearAllocator* linear = ChunkedAllocator(65536, 4);
    std::thread(
        [&]
        {
            unsigned char* ring[4] = {};
            uintptr_t lowest = UINTPTR_MAX;
            uintptr_t highest = 0;
            int damaged = 0;
            // Keeps at most four allocations alive in a ring, with sizes of 64, 112, 160 and 208
            // bytes. Before freeing a slot it checks for the byte tag + slot, so overlap within
            // the ring is noticed too.
            auto churn = [&](int rounds, int tag)
            {
                for (int round = 0; round < rounds; ++round)
                {
                    const int slot = round & 3;
                    if (ring[slot] != nullptr)
                    {
                        for (size_t i = 0; i < linear->GetPtrSize(ring[slot]); ++i)
                            damaged += ring[slot][i] != tag + slot ? 1 : 0;
                        linear->Deallocate(ring[slot]);
                    }
                    const size_t size = 64 + slot * 48;
                    ring[slot] = static_cast<unsigned char*>(linear->Allocate(size, 16));
                    ASSERT_NE(nullptr, ring[slot]);
                    memset(ring[slot], tag + slot, size);
                    lowest = std::min(lowest, reinterpret_cast<uintptr_t>(ring[slot]));
                    highest = std::max(highest, reinterpret_cast<uintptr_t>(ring[slot]));
                }
                for (unsigned char*& ptr : ring)
                {
                    // Subtracting the start of the ring gives the slot number back, and with it
                    // the expected byte. The rounds above have filled all four slots.
                    for (size_t i = 0; i < linear->GetPtrSize(ptr); ++i)
                        damaged += ptr[i] != tag + static_cast<int>(&ptr - ring) ? 1 : 0;
                    linear->Deallocate(ptr);
                    // Cleared so that the next run, which uses another tag, neither checks nor
                    // frees this pointer again.
                    ptr = nullptr;
                }
            };
            // Freeing all it takes, the thread stays in its first chunk.
            churn(5000, 1);
            EXPECT_LT(highest - lowest, 8192u);
            EXPECT_EQ(1, linear->GetBlockCount());

            // One allocation kept alive pins its half: the thread moves on to new
            // chunks and never hands out the pinned bytes again.
            unsigned char* pinned = static_cast<unsigned char*>(linear->Allocate(100, 16));
            memset(pinned, 0x5A, 100);
            // The range starts afresh, so the spread below describes the second run only.
            lowest = UINTPTR_MAX;
            highest = 0;
            churn(5000, 11);
            EXPECT_GT(highest - lowest, 8192u);
            for (int i = 0; i < 100; ++i)
                damaged += pinned[i] != 0x5A ? 1 : 0;
            linear->Deallocate(pinned);
            EXPECT_EQ(0, damaged);
        })
        .join();
    // The thread's exit settled its chunk.
    EXPECT_EQ(0u, linear->GetUsedBytes());
    EXPECT_EQ(0, linear->GetOverflowCount());
}

// Memory freed by another thread does not let the owner refill that half of its chunk, though the
// freed bytes still count towards emptying the block.
TEST(ThreadsafeLinearAllocator, HalfWithBlocksFreedByAnotherThreadIsNotRefilledAndBlocksStillEmpty)
{
    ThreadsafeLinearAllocator* linear = ChunkedAllocator(65536, 2);
    std::vector<unsigned char*> handed;
    std::thread(
        [&]
        {
            // Twenty blocks in the first half, freed by another thread below.
            for (int i = 0; i < 20; ++i)
            {
                handed.push_back(static_cast<unsigned char*>(linear->Allocate(100, 16)));
                memset(handed.back(), 0x33, 100);
            }
            // Joined before the owner goes on, so all twenty frees are over when the churn starts.
            std::thread(
                [&]
                {
                    for (unsigned char* ptr : handed)
                        linear->Deallocate(ptr);
                })
                .join();
            // This thread's own churn never lands on those bytes while it keeps
            // the chunk, and 2 blocks suffice for it: emptied blocks are reused.
            const uintptr_t firstLow = reinterpret_cast<uintptr_t>(handed.front());
            const uintptr_t firstHigh = reinterpret_cast<uintptr_t>(handed.back()) + 100;
            void* ring[4] = {};
            int reusedTooEarly = 0;
            bool leftTheChunk = false;
            // 40000 rounds of 136 bytes on average ask for 5440000 bytes, about 41 times what the
            // two blocks hold, so blocks have to be emptied and used again.
            for (int round = 0; round < 40000; ++round)
            {
                const int slot = round & 3;
                // The first four rounds pass null here, because the ring starts out empty.
                linear->Deallocate(ring[slot]);
                ring[slot] = linear->Allocate(64 + slot * 48, 16);
                ASSERT_NE(nullptr, ring[slot]);
                const uintptr_t at = reinterpret_cast<uintptr_t>(ring[slot]);
                // Two half-open ranges overlap when each starts before the other ends; this
                // compares the new allocation with the span handed over earlier.
                const bool inFirst = at + 64 + slot * 48 > firstLow && at < firstHigh;
                // Stays true once set. After the thread has left the chunk, its block may empty
                // and be handed out again, so landing on the old bytes is then allowed.
                leftTheChunk = leftTheChunk || at >= firstLow + 8192 || at < firstLow;
                reusedTooEarly += inFirst && !leftTheChunk ? 1 : 0;
            }
            for (void* ptr : ring)
                linear->Deallocate(ptr);
            EXPECT_TRUE(leftTheChunk);
            EXPECT_EQ(0, reusedTooEarly);
            EXPECT_EQ(0, linear->GetOverflowCount());
        })
        .join();
    EXPECT_EQ(0u, linear->GetUsedBytes());
}

// Every thread passes a third of its allocations to its neighbour, so blocks are drained by local
// and foreign frees at once.
TEST(ThreadsafeLinearAllocator, SixteenThreadsFreeingEachOthersBlocksDrainToZero)
{
    ThreadsafeLinearAllocator* linear = ChunkedAllocator(262144, 64);
    constexpr int kThreads = 16;
    // The mutex guards the vector, which the previous thread fills and the owner empties.
    struct Inbox
    {
        std::mutex mutex;
        std::vector<unsigned char*> blocks;
    };
    // Sized once before the threads start: a mutex cannot be moved, and the threads refer to the
    // elements.
    std::vector<Inbox> inboxes(kThreads);
    std::atomic<int> damaged{0};
    std::atomic<int> finished{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
    {
        threads.emplace_back(
            [&, t]
            {
                auto drain = [&]
                {
                    std::vector<unsigned char*> mine;
                    {
                        std::lock_guard<std::mutex> lock(inboxes[t].mutex);
                        // Swapping under the lock keeps it short; the checks and frees then run
                        // while the neighbour can already add more.
                        mine.swap(inboxes[t].blocks);
                    }
                    for (unsigned char* ptr : mine)
                    {
                        // The receiver does not know which byte the sender wrote, so it compares
                        // with the first byte; the whole allocation was filled with one value.
                        for (size_t i = 0; i < linear->GetPtrSize(ptr); ++i)
                            if (ptr[i] != ptr[0])
                            {
                                damaged.fetch_add(1);
                                break;
                            }
                        linear->Deallocate(ptr);
                    }
                };
                std::vector<unsigned char*> own;
                for (int round = 0; round < 20000; ++round)
                {
                    const size_t size = 16 + (round * 29 + t) % 300;
                    unsigned char* ptr = static_cast<unsigned char*>(linear->Allocate(size, 16));
                    ASSERT_NE(nullptr, ptr);
                    memset(ptr, (t * 7 + round) & 0xFF, size);
                    // Every third block goes to the next thread; the rest are freed here.
                    if (round % 3 == 0)
                    {
                        std::lock_guard<std::mutex> lock(inboxes[(t + 1) % kThreads].mutex);
                        inboxes[(t + 1) % kThreads].blocks.push_back(ptr);
                    }
                    else
                    {
                        own.push_back(ptr);
                        if (own.size() > 5)
                        {
                            linear->Deallocate(own.front());
                            own.erase(own.begin());
                        }
                    }
                    if (round % 64 == 0)
                        drain();
                }
                for (unsigned char* ptr : own)
                    linear->Deallocate(ptr);
                finished.fetch_add(1);
                // A thread raises the counter after its last hand-over, so once all sixteen have
                // done so nothing more can arrive.
                while (finished.load() < kThreads)
                    drain();
                // Needed because the neighbour may hand over its last allocation and raise the
                // counter between a drain and the loop's test.
                drain();
            });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(0, damaged.load());
    EXPECT_EQ(0, linear->GetOverflowCount());
    EXPECT_EQ(0u, linear->GetUsedBytes());
}
