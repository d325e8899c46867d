/*
 * Tests a heap that manages one caller-supplied memory area through a control pointer. A long
 * random run mixes allocating, freeing and reallocating while a list of live blocks records the
 * byte that fills each of them, and the heap's own consistency check runs at intervals. Shorter
 * tests cover growth in place, requests that do not fit and a damaged block header.
 */
#include <gtest/gtest.h>

#include "Runtime/Foundation/Memory/Tlsf.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

namespace
{
// Owns the memory and the heap built over it. The byte count should be a multiple of 16, as
// aligned_alloc expects of a size.
struct TlsfArea
{
    explicit TlsfArea(size_t bytes) : memory(static_cast<char*>(aligned_alloc(16, bytes))), size(bytes)
    {
        control = TlsfCreate(memory, bytes);
    }
    ~TlsfArea()
    {
        // The heap was created over this memory, so it has to be destroyed before the memory is
        // freed.
        TlsfDestroy(control);
        free(memory);
    }
    char* memory;
    size_t size;
    TlsfControl* control;
};

struct LiveBlock
{
    unsigned char* ptr;
    size_t size;
    unsigned char pattern;
};

bool HoldsPattern(const LiveBlock& block)
{
    for (size_t i = 0; i < block.size; ++i)
    {
        if (block.ptr[i] != block.pattern)
            return false;
    }
    return true;
}

// Callback for TlsfWalk. The user pointer leads to three counters: used blocks, free blocks and
// the sum of all sizes.
void CountBlocks(void*, size_t size, bool used, void* user)
{
    size_t* counts = static_cast<size_t*>(user);
    counts[used ? 0 : 1] += 1;
    counts[2] += size;
}
} // namespace

TEST(Tlsf, LongRandomRunKeepsEveryBlockIntactAndTheHeapConsistent)
{
    TlsfArea area(1 << 20);
    ASSERT_NE(nullptr, area.control);
    // The fixed seed repeats the same steps on every run, so a step number in a failure message
    // can be reproduced.
    std::mt19937 random(1234);
    std::vector<LiveBlock> live;
    const size_t alignments[] = {1, 16, 32, 64, 256};
    unsigned char nextPattern = 1;

    for (int step = 0; step < 40000; ++step)
    {
        // Values 0 to 4 allocate, 5 to 7 free and 8 to 9 reallocate. With no live block the step
        // allocates, as there is nothing to pick from.
        const int action = static_cast<int>(random() % 10);
        if (action < 5 || live.empty())
        {
            // About a quarter of the sizes range up to 19999 bytes and the rest stay below 300,
            // which mixes large and small blocks.
            const size_t size = random() % 4 == 0 ? random() % 20000 : random() % 300;
            const size_t alignment = alignments[random() % 5];
            unsigned char* ptr =
                static_cast<unsigned char*>(TlsfAllocateAligned(area.control, alignment, size));
            if (ptr == nullptr)
                continue;
            // Alignments below 16 are still expected to give 16.
            ASSERT_EQ(0u, reinterpret_cast<uintptr_t>(ptr) % (alignment < 16 ? 16 : alignment));
            ASSERT_GE(TlsfBlockSize(ptr), size);
            ASSERT_TRUE(ptr >= reinterpret_cast<unsigned char*>(area.memory) &&
                        ptr + size <= reinterpret_cast<unsigned char*>(area.memory) + area.size);
            memset(ptr, nextPattern, size);
            live.push_back({ptr, size, nextPattern++});
        }
        else
        {
            const size_t index = random() % live.size();
            LiveBlock block = live[index];
            ASSERT_TRUE(HoldsPattern(block)) << "step " << step;
            if (action < 8)
            {
                TlsfFree(area.control, block.ptr);
                // The last entry fills the gap, so removal moves no other entries; the order of
                // the list does not matter.
                live[index] = live.back();
                live.pop_back();
            }
            else
            {
                const size_t size = random() % 3000;
                const size_t alignment = alignments[random() % 3];
                unsigned char* moved = static_cast<unsigned char*>(
                    TlsfReallocateAligned(area.control, block.ptr, alignment, size));
                // The entry stays in the list with its old pointer and size, so a later step or
                // the final loop checks that the failed call left the bytes alone.
                if (moved == nullptr)
                    continue;
                ASSERT_EQ(0u, reinterpret_cast<uintptr_t>(moved) % (alignment < 16 ? 16 : alignment));
                // Only the smaller of the two sizes is preserved: going from 300 to 100 bytes, the
                // first 100 are compared.
                LiveBlock kept{moved, size < block.size ? size : block.size, block.pattern};
                ASSERT_TRUE(HoldsPattern(kept)) << "step " << step;
                memset(moved, block.pattern, size);
                live[index] = {moved, size, block.pattern};
            }
        }
        if (step % 1000 == 0)
        {
            ASSERT_EQ(0, TlsfCheck(area.control)) << "step " << step;
        }
    }
    for (const LiveBlock& block : live)
    {
        ASSERT_TRUE(HoldsPattern(block));
        TlsfFree(area.control, block.ptr);
    }
    EXPECT_EQ(0, TlsfCheck(area.control));
    size_t counts[3] = {};
    TlsfWalk(area.control, CountBlocks, counts);
    // With everything freed, no used block remains.
    EXPECT_EQ(0u, counts[0]);
    EXPECT_EQ(1u, counts[1]) << "free neighbours must merge back into one block";
}

TEST(Tlsf, ReallocateGrowsIntoFreeNeighbourInPlace)
{
    TlsfArea area(65536);
    void* first = TlsfAllocateAligned(area.control, 16, 100);
    void* second = TlsfAllocateAligned(area.control, 16, 100);
    // Keeps the freed second block from merging with the space behind it, so that gap is the only
    // room the first block can grow into.
    void* fence = TlsfAllocateAligned(area.control, 16, 100);
    TlsfFree(area.control, second);
    EXPECT_EQ(first, TlsfReallocateAligned(area.control, first, 16, 200));
    EXPECT_GE(TlsfBlockSize(first), 200u);
    EXPECT_EQ(0, TlsfCheck(area.control));
    TlsfFree(area.control, fence);
    TlsfFree(area.control, first);
}

// A request for 1 << 20 bytes is 16 times the whole area, so both calls have to fail without
// changing the block or the heap.
TEST(Tlsf, ReallocateWithoutRoomLeavesTheBlockUntouched)
{
    TlsfArea area(65536);
    char* block = static_cast<char*>(TlsfAllocateAligned(area.control, 16, 1000));
    memset(block, 0x5A, 1000);
    EXPECT_EQ(nullptr, TlsfReallocateAligned(area.control, block, 16, 1 << 20));
    EXPECT_EQ(nullptr, TlsfAllocateAligned(area.control, 16, 1 << 20));
    for (int i = 0; i < 1000; ++i)
        ASSERT_EQ(0x5A, block[i]);
    EXPECT_EQ(0, TlsfCheck(area.control));
}

TEST(Tlsf, CheckReportsACorruptedHeader)
{
    TlsfArea area(65536);
    char* block = static_cast<char*>(TlsfAllocateAligned(area.control, 16, 64));
    EXPECT_EQ(0, TlsfCheck(area.control));
    // The size word sits 8 bytes in front of the payload.
    size_t saved;
    memcpy(&saved, block - 8, sizeof(saved));
    // Marked free without being in any free list.
    const size_t corrupted = saved | 1;
    memcpy(block - 8, &corrupted, sizeof(corrupted));
    EXPECT_GT(TlsfCheck(area.control), 0);
    // Put back before the area goes out of scope, so the heap is destroyed in a consistent state.
    memcpy(block - 8, &saved, sizeof(saved));
    EXPECT_EQ(0, TlsfCheck(area.control));
}
