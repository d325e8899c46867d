/*
 * Checks three allocators through the pointers they return and, for the chained and in-place ones,
 * through their visible state. The chained tests walk the block list and compare capacities and
 * cursor, so they fix where each request lands as well as whether it succeeds. The in-place tests
 * do the same with offsets into a stack buffer, and the heap test covers alignment and freeing.
 * Refused requests must return null and leave the cursor where it was.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "Runtime/Animation/Kinetra/Memory/Allocator.h"
#include "Testing/LogCapture.h"

using kinetra::memory::ChainedAllocator;
using kinetra::memory::InPlaceAllocator;
using kinetra::memory::KinetraAllocator;

namespace
{
// Walks the next links from the first block, so a chain that has no block yet counts as 0.
size_t BlockCount(const ChainedAllocator& chain)
{
    size_t count = 0;
    for (const ChainedAllocator::BlockHeader* block = chain.GetFirstBlock(); block != nullptr;
         block = block->next)
        ++count;
    return count;
}

// Null also passes this check, so callers assert that the pointer is non-null first. The alignment
// must not be zero.
bool IsAligned(const void* pointer, size_t alignment)
{
    return reinterpret_cast<uintptr_t>(pointer) % alignment == 0;
}
} // namespace

TEST(KinetraChainedAllocator, ServesRequestsByTheFitTest)
{
    // Each case: requests before the probe, the probe, and the chain after it.
    struct Case
    {
        const char* name;
        // Zero skips the earlier request, so the probe itself has to open the first block.
        size_t used; // bytes taken from the first block before the probe (alignment 1)
        size_t size; // the probe
        size_t alignment;
        size_t blocks; // blocks after the probe
        size_t lastCapacity;
        bool inFirstBlock;
    };
    // A request fits when size + alignment - 1 is at most the bytes left, whatever padding is
    // really needed. After 96 bytes, 4000 remain: 3985 + 15 = 4000 fits, while 3986 + 15 = 4001
    // opens a block. The 5000-byte request needs 5015, more than the standard 4096, so its block
    // gets exactly that capacity.
    const Case cases[] = {
        {"large first request", 0, 5000, 16, 2, 5015, false},
        {"padded request reaches the end exactly", 96, 4000 - 15, 16, 1, 4096, true},
        {"one byte more opens a block", 96, 4000 - 14, 16, 2, 4096, false},
        {"small request", 0, 8, 4, 1, 4096, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ChainedAllocator chain(4096);
        if (c.used != 0)
        {
            ASSERT_NE(chain.Allocate(c.used, 1), nullptr);
        }
        void* probe = chain.Allocate(c.size, c.alignment);
        ASSERT_NE(probe, nullptr);
        EXPECT_TRUE(IsAligned(probe, c.alignment));
        EXPECT_EQ(BlockCount(chain), c.blocks);
        EXPECT_EQ(chain.GetLastBlock()->capacity, c.lastCapacity);
        // Holds even when the oversized request comes first: the standard block is still opened
        // ahead of the 5015-byte one.
        EXPECT_EQ(chain.GetFirstBlock()->capacity, 4096u);
        EXPECT_TRUE(IsAligned(chain.GetFirstBlock()->data, 16));
        const uint8_t* first = chain.GetFirstBlock()->data;
        const bool inFirst =
            static_cast<uint8_t*>(probe) >= first && static_cast<uint8_t*>(probe) < first + 4096;
        EXPECT_EQ(inFirst, c.inFirstBlock);
    }
}

TEST(KinetraChainedAllocator, ReserveAndReleaseKeepTheChainSound)
{
    ChainedAllocator chain(4096);
    chain.Reserve(0);
    EXPECT_EQ(chain.GetFirstBlock(), nullptr);
    EXPECT_EQ(chain.GetCursor(), nullptr);

    chain.Reserve(100);
    ASSERT_NE(chain.GetFirstBlock(), nullptr);
    EXPECT_EQ(chain.GetFirstBlock()->capacity, 100u);
    EXPECT_EQ(chain.GetCursor(), chain.GetFirstBlock()->data);
    // 60 bytes at alignment 4 pass the fit test (63 <= 100) in the reserved block.
    void* inside = chain.Allocate(60, 4);
    EXPECT_EQ(inside, chain.GetFirstBlock()->data);
    EXPECT_EQ(BlockCount(chain), 1u);

    chain.Release();
    EXPECT_EQ(chain.GetFirstBlock(), nullptr);
    EXPECT_EQ(chain.GetLastBlock(), nullptr);
    EXPECT_EQ(chain.GetCursor(), nullptr);
    chain.Release(); // harmless
    EXPECT_EQ(chain.GetBlockSize(), 4096u);

    // The earlier Reserve(100) sized only its own block, so the first allocation after a release
    // opens one of the full block size again.
    ASSERT_NE(chain.Allocate(16, 16), nullptr);
    EXPECT_EQ(BlockCount(chain), 1u);
    EXPECT_EQ(chain.GetFirstBlock()->capacity, 4096u);
}

TEST(KinetraChainedAllocator, RequestThatWrapsTheAddressRangeReturnsNull)
{
    ChainedAllocator chain(4096);
    ASSERT_NE(chain.Allocate(32, 16), nullptr);
    const uint8_t* cursor = chain.GetCursor();
    // The last one does not wrap: the memory manager refuses it (and says so).
    LogCapture log;
    log.Expect("Overflow in memory allocator", 1);
    // With alignment 16 the fit test adds 15. SIZE_MAX - 14 is the smallest size that wraps,
    // giving exactly 0; SIZE_MAX - 4096 stays in range, which accounts for the single expected log
    // message.
    const size_t sizes[] = {SIZE_MAX, SIZE_MAX - 14, SIZE_MAX - 4096};
    for (size_t size : sizes)
    {
        EXPECT_EQ(chain.Allocate(size, 16), nullptr);
        EXPECT_EQ(chain.GetCursor(), cursor);
        EXPECT_EQ(BlockCount(chain), 1u);
    }
}

TEST(KinetraInPlaceAllocator, ServesAnExactFitAndRefusesOneByteMore)
{
    // The 16-byte alignment of the buffer makes the offsets below exact.
    alignas(16) uint8_t buffer[64];
    {
        InPlaceAllocator allocator(buffer, sizeof(buffer));
        ASSERT_EQ(allocator.Allocate(4, 4), buffer);
        // 12 bytes of padding to 16, then exactly the 48 left.
        EXPECT_EQ(allocator.Allocate(48, 16), buffer + 16);
        EXPECT_EQ(allocator.GetCursor(), buffer + 64);
    }
    {
        InPlaceAllocator allocator(buffer, sizeof(buffer));
        ASSERT_EQ(allocator.Allocate(4, 4), buffer);
        EXPECT_EQ(allocator.Allocate(49, 16), nullptr);
        // A refused request must not consume its padding either, so the cursor stays at 4 and not
        // at 16.
        EXPECT_EQ(allocator.GetCursor(), buffer + 4);
        // Added to the aligned offset 16, this size would wrap to 15 and look as if it fitted in
        // 64 bytes.
        EXPECT_EQ(allocator.Allocate(SIZE_MAX, 16), nullptr);
        EXPECT_EQ(allocator.GetCursor(), buffer + 4);
    }
}

TEST(KinetraAllocatorTest, LabelledHeapBlocksAreAlignedAndFreed)
{
    KinetraAllocator allocator(kMemAnimation);
    std::vector<void*> blocks;
    for (size_t alignment : {4u, 8u, 16u, 64u})
    {
        void* block = allocator.Allocate(40, alignment);
        ASSERT_NE(block, nullptr);
        EXPECT_TRUE(IsAligned(block, alignment));
        blocks.push_back(block);
    }
    for (void* block : blocks)
        allocator.Deallocate(block);
    // Null must be accepted and ignored.
    allocator.Deallocate(nullptr);
}
