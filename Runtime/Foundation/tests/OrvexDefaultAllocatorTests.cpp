/*
 * Checks the layout of the block header, then the bookkeeping of the allocator that uses it. The
 * allocator tests make their own instances, allocate, and compare the byte counters, the block
 * count and Contains before and after freeing or reallocating. Ownership is decided by exact block
 * start, so an address inside a block or one from another allocator is refused. A block stays
 * owned until it is deallocated or successfully reallocated.
 */
#include <gtest/gtest.h>

#include "Runtime/Foundation/Memory/AllocationHeader.h"
#include "Runtime/Foundation/Memory/LowLevelAllocator.h"
#include "Runtime/Foundation/Memory/OrvexDefaultAllocator.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace
{
typedef OrvexDefaultAllocator<LowLevelAllocator> DefaultAllocator;
}

TEST(OrvexDefaultAllocator, SixteenAlignedRequestOnASixteenAlignedBlockIsPaddedByEight)
{
    // Worst case for a 64-byte request: 8 bytes of header plus up to 15 bytes lost to alignment,
    // 87 in total. The alignas fixes where the buffer starts, so the padding checked below is the
    // same on each run.
    alignas(16) unsigned char raw[64 + 16 - 1 + 8];
    void* user = AllocationHeader::Write(raw, 64, 16);
    // The first address after the 8-byte header is raw + 8, which is not a multiple of 16, so the
    // user pointer moves up to raw + 16 and leaves 8 bytes of padding.
    EXPECT_EQ(raw + 16, user);
    // The low bit of the header word is set here because the block is padded.
    EXPECT_EQ(1u, AllocationHeader::Word(user) & 1u);
    EXPECT_EQ(8u, AllocationHeader::Padding(user));
    EXPECT_EQ(64u, AllocationHeader::Size(user));
    EXPECT_EQ(static_cast<void*>(raw), AllocationHeader::Raw(user));
    EXPECT_EQ(0xAA, raw[0]);
}

TEST(OrvexDefaultAllocator, AccountsEveryBlockAndOnlyOwnsBlockStarts)
{
    DefaultAllocator allocator("test default");
    const size_t overheadEmpty = allocator.GetOverheadBytes();
    char* block = static_cast<char*>(allocator.Allocate(100, 16));
    ASSERT_NE(nullptr, block);
    EXPECT_EQ(100u, allocator.GetUsedBytes());
    // Reserved bytes count the worst case, 100 + 16 - 1 + 8 = 123, not the padding the block
    // really got.
    EXPECT_EQ(123u, allocator.GetReservedBytes());
    EXPECT_EQ(1, allocator.GetAllocationCount());
    EXPECT_EQ(100u, allocator.GetPtrSize(block));
    EXPECT_TRUE(allocator.Contains(block));
    EXPECT_FALSE(allocator.Contains(block + 16));
    EXPECT_FALSE(allocator.Contains(block + 1));

    allocator.Deallocate(block);
    EXPECT_FALSE(allocator.Contains(block));
    EXPECT_EQ(0u, allocator.GetUsedBytes());
    EXPECT_EQ(0u, allocator.GetReservedBytes());
    // The peak outlives the block, while the current counters return to zero.
    EXPECT_EQ(100u, allocator.GetPeakUsedBytes());
    EXPECT_EQ(overheadEmpty, allocator.GetOverheadBytes()) << "emptied table nodes are freed";
}

TEST(OrvexDefaultAllocator, TryDeallocateFreesOnlyItsOwnBlockStarts)
{
    DefaultAllocator allocator("test default");
    DefaultAllocator other("other default");
    char* block = static_cast<char*>(allocator.Allocate(100, 16));
    char* foreign = static_cast<char*>(other.Allocate(40, 16));
    ASSERT_NE(nullptr, block);
    ASSERT_NE(nullptr, foreign);
    // Null counts as freed and leaves the counters alone. A refused pointer returns false and its
    // block stays live.
    EXPECT_TRUE(allocator.TryDeallocate(nullptr));
    EXPECT_FALSE(allocator.TryDeallocate(foreign));
    EXPECT_FALSE(allocator.TryDeallocate(block + 16));
    EXPECT_EQ(1, allocator.GetAllocationCount());
    EXPECT_TRUE(other.Contains(foreign));

    EXPECT_TRUE(allocator.TryDeallocate(block));
    EXPECT_FALSE(allocator.Contains(block));
    EXPECT_EQ(0, allocator.GetAllocationCount());
    EXPECT_EQ(0u, allocator.GetUsedBytes());
    EXPECT_EQ(0u, allocator.GetReservedBytes());
    EXPECT_TRUE(other.TryDeallocate(foreign));
}

TEST(OrvexDefaultAllocator, LookupsOfForeignHighAddressesNeverUseUpTheTable)
{
    DefaultAllocator allocator("test default");
    // Many distinct 4 GB regions, none of them ours.
    for (uintptr_t region = 1; region < 64; ++region)
        EXPECT_FALSE(allocator.Contains(reinterpret_cast<void*>((region << 32) + 0x1000)));
    EXPECT_FALSE(allocator.Contains(reinterpret_cast<void*>(uintptr_t(0xFFFF800000000000))));

    std::vector<void*> blocks;
    // Sizes run from 64 bytes to 64 << 11 = 131072 and then repeat. If the failed lookups above
    // had used up table space, registering these blocks is where it would show.
    for (int i = 0; i < 32; ++i)
        blocks.push_back(allocator.Allocate(size_t(64) << (i % 12), 16));
    for (void* block : blocks)
    {
        EXPECT_TRUE(allocator.Contains(block));
        allocator.Deallocate(block);
    }
    EXPECT_EQ(0, allocator.GetAllocationCount());
}

TEST(OrvexDefaultAllocator, ReallocateKeepsTheContentAcrossAlignments)
{
    DefaultAllocator allocator("test default");
    // The cases grow and shrink blocks and also raise and lower the alignment.
    const struct
    {
        size_t oldSize;
        int oldAlignment;
        size_t newSize;
        int newAlignment;
    } cases[] = {
        {100, 16, 5000, 16}, {5000, 16, 40, 16}, {300, 64, 900, 16}, {300, 16, 700, 128}, {64, 256, 8, 16}};
    for (const auto& c : cases)
    {
        unsigned char* block = static_cast<unsigned char*>(allocator.Allocate(c.oldSize, c.oldAlignment));
        // The pattern i * 7 modulo 256 repeats only after 256 bytes, so content copied from a
        // slightly wrong offset does not match.
        for (size_t i = 0; i < c.oldSize; ++i)
            block[i] = static_cast<unsigned char>(i * 7);
        unsigned char* moved =
            static_cast<unsigned char*>(allocator.Reallocate(block, c.newSize, c.newAlignment));
        ASSERT_NE(nullptr, moved);
        EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(moved) % c.newAlignment);
        const size_t kept = c.oldSize < c.newSize ? c.oldSize : c.newSize;
        for (size_t i = 0; i < kept; ++i)
            ASSERT_EQ(static_cast<unsigned char>(i * 7), moved[i]) << c.oldSize << " -> " << c.newSize;
        // Only the new size is counted, so the old block has left the accounting and the pointer
        // to it is stale.
        EXPECT_EQ(c.newSize, allocator.GetUsedBytes());
        EXPECT_TRUE(allocator.Contains(moved));
        allocator.Deallocate(moved);
    }
}

TEST(OrvexDefaultAllocator, FailedReallocateKeepsTheOldBlock)
{
    DefaultAllocator allocator("test default");
    char* block = static_cast<char*>(allocator.Allocate(64, 16));
    memset(block, 4, 64);
    // A request of 2^50 bytes is expected to fail. The caller still owns the old block after the
    // null result, so writing that result over the only pointer to it would leak the block.
    EXPECT_EQ(nullptr, allocator.Reallocate(block, size_t(1) << 50, 16));
    EXPECT_TRUE(allocator.Contains(block));
    EXPECT_EQ(4, block[63]);
    EXPECT_EQ(64u, allocator.GetUsedBytes());
    allocator.Deallocate(block);
}
