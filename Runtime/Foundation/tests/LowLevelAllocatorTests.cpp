// Large freed regions kept mapped by the system-heap layer for the next
// large request.
#include <gtest/gtest.h>

#include "Runtime/Foundation/Memory/AllocationHeader.h"
#include "Runtime/Foundation/Memory/LowLevelAllocator.h"
#include "Runtime/Foundation/Memory/OrvexDefaultAllocator.h"

#include <cstring>
#include <thread>
#include <vector>

namespace
{
constexpr size_t kLarge = LowLevelAllocator::kMinRetainedRegion;

class LowLevelAllocatorRetention : public testing::Test
{
protected:
    void SetUp() override { LowLevelAllocator::ReleaseRetainedRegions(); }
    void TearDown() override { LowLevelAllocator::ReleaseRetainedRegions(); }
};
} // namespace

TEST_F(LowLevelAllocatorRetention, FreedLargeRegionIsReusedByTheNextFittingRequest)
{
    char* first = static_cast<char*>(LowLevelAllocator::Malloc(2 * kLarge));
    ASSERT_NE(nullptr, first);
    memset(first, 7, 2 * kLarge);
    LowLevelAllocator::Free(first, 2 * kLarge);
    EXPECT_EQ(1, LowLevelAllocator::GetRetainedCount());
    EXPECT_GE(LowLevelAllocator::GetRetainedBytes(), 2 * kLarge);

    // Too small a request (more than a quarter to spare) and too large a one leave it.
    void* small = LowLevelAllocator::Malloc(kLarge);
    void* large = LowLevelAllocator::Malloc(3 * kLarge);
    EXPECT_NE(first, small);
    EXPECT_NE(first, large);
    EXPECT_EQ(1, LowLevelAllocator::GetRetainedCount());

    char* again = static_cast<char*>(LowLevelAllocator::Malloc(2 * kLarge - 4096));
    EXPECT_EQ(first, again);
    EXPECT_EQ(0, LowLevelAllocator::GetRetainedCount());
    EXPECT_EQ(0u, LowLevelAllocator::GetRetainedBytes());
    // The whole region is usable again.
    memset(again, 1, 2 * kLarge - 4096);
    LowLevelAllocator::Free(again);
    LowLevelAllocator::Free(small, kLarge);
    LowLevelAllocator::Free(large, 3 * kLarge);
    EXPECT_EQ(3, LowLevelAllocator::GetRetainedCount());
}

// A growing block (a download body doubling) moves into a resident region
// with room for its next doubling, bytes intact, and its old block is kept
// for the next such growth; without a fitting region the system grows it.
TEST_F(LowLevelAllocatorRetention, GrownLargeBlockMovesIntoAFittingRegionWithItsBytes)
{
    char* roomy = static_cast<char*>(LowLevelAllocator::Malloc(4 * kLarge));
    ASSERT_NE(nullptr, roomy);
    LowLevelAllocator::Free(roomy, 4 * kLarge);
    ASSERT_EQ(1, LowLevelAllocator::GetRetainedCount());

    // 2 x kLarge asked, 4 x kLarge held: room for the next doubling.
    char* block = static_cast<char*>(LowLevelAllocator::Malloc(kLarge));
    ASSERT_NE(nullptr, block);
    for (size_t i = 0; i < kLarge; ++i)
        block[i] = char(i * 31 + 7);
    char* grown = static_cast<char*>(LowLevelAllocator::Realloc(block, 2 * kLarge));
    EXPECT_EQ(roomy, grown);
    EXPECT_EQ(1, LowLevelAllocator::GetRetainedCount()) << "the old block is kept in the region's place";
    bool intact = true;
    for (size_t i = 0; i < kLarge; ++i)
        intact = intact && grown[i] == char(i * 31 + 7);
    EXPECT_TRUE(intact);
    memset(grown, 2, 2 * kLarge);

    // The one region left is far too small for a request of 8 x kLarge.
    char* other = static_cast<char*>(LowLevelAllocator::Malloc(4 * kLarge));
    ASSERT_NE(nullptr, other);
    other[0] = 'o';
    char* larger = static_cast<char*>(LowLevelAllocator::Realloc(other, 8 * kLarge));
    ASSERT_NE(nullptr, larger);
    EXPECT_EQ('o', larger[0]);
    EXPECT_EQ(1, LowLevelAllocator::GetRetainedCount());
    LowLevelAllocator::Free(larger);
    LowLevelAllocator::Free(grown);
}

// A block reserved in part for a size it is expected to reach (a download
// body of announced length) takes a kept region that holds that size, and
// grows in it without moving; without the room named it leaves the region.
TEST_F(LowLevelAllocatorRetention, BlockReservedWithGrowthRoomGrowsInItsRegionInPlace)
{
    // Room for the heap's bookkeeping on top of the size named.
    char* region = static_cast<char*>(LowLevelAllocator::Malloc(4 * kLarge + 64));
    ASSERT_NE(nullptr, region);
    LowLevelAllocator::Free(region, 4 * kLarge + 64);
    ASSERT_EQ(1, LowLevelAllocator::GetRetainedCount());

    void* plain = LowLevelAllocator::Malloc(kLarge);
    EXPECT_NE(region, plain) << "a quarter of the region is too small a request without room named";
    LowLevelAllocator::Free(plain, kLarge);

    char* block = nullptr;
    {
        LowLevelAllocator::GrowthRoom room(4 * kLarge);
        block = static_cast<char*>(LowLevelAllocator::Malloc(kLarge + 23));
    }
    ASSERT_EQ(region, block);
    for (size_t i = 0; i < kLarge; ++i)
        block[i] = char(i * 13 + 5);
    char* grown = static_cast<char*>(LowLevelAllocator::Realloc(block, 2 * kLarge + 23));
    EXPECT_EQ(block, grown);
    grown = static_cast<char*>(LowLevelAllocator::Realloc(grown, 4 * kLarge + 23));
    EXPECT_EQ(block, grown) << "grown to the room named, still in place";
    bool intact = true;
    for (size_t i = 0; i < kLarge; ++i)
        intact = intact && grown[i] == char(i * 13 + 5);
    EXPECT_TRUE(intact);
    memset(grown, 3, 4 * kLarge + 23);
    LowLevelAllocator::Free(grown);
    EXPECT_EQ(2, LowLevelAllocator::GetRetainedCount()) << "the grown block is kept again";
}

TEST_F(LowLevelAllocatorRetention, SmallBlocksAreNeverRetained)
{
    for (size_t bytes : {size_t(16), size_t(65536), kLarge / 2})
    {
        LowLevelAllocator::Free(LowLevelAllocator::Malloc(bytes), bytes);
        LowLevelAllocator::Free(LowLevelAllocator::Malloc(bytes));
    }
    EXPECT_EQ(0, LowLevelAllocator::GetRetainedCount());
}

TEST_F(LowLevelAllocatorRetention, OldestRegionsGoPastTheCountAndByteBounds)
{
    const int extra = 2;
    std::vector<void*> regions;
    for (int i = 0; i < LowLevelAllocator::kMaxRetainedRegions + extra; ++i)
        regions.push_back(LowLevelAllocator::Malloc(kLarge + size_t(i) * 4096));
    for (void* region : regions)
        LowLevelAllocator::Free(region);
    EXPECT_EQ(LowLevelAllocator::kMaxRetainedRegions, LowLevelAllocator::GetRetainedCount());
    // The newest are kept: the last one freed is found again by its size.
    const size_t lastSize = kLarge + size_t(LowLevelAllocator::kMaxRetainedRegions + extra - 1) * 4096;
    void* reused = LowLevelAllocator::Malloc(lastSize);
    EXPECT_EQ(regions.back(), reused);
    LowLevelAllocator::Free(reused);

    // A region above the byte bound goes straight back; the bound pushes out older ones.
    void* huge = LowLevelAllocator::Malloc(LowLevelAllocator::kMaxRetainedBytes + 4096);
    ASSERT_NE(nullptr, huge);
    LowLevelAllocator::Free(huge);
    EXPECT_EQ(LowLevelAllocator::kMaxRetainedRegions, LowLevelAllocator::GetRetainedCount());
    void* big = LowLevelAllocator::Malloc(LowLevelAllocator::kMaxRetainedBytes - kLarge);
    ASSERT_NE(nullptr, big);
    LowLevelAllocator::Free(big);
    EXPECT_LE(LowLevelAllocator::GetRetainedBytes(), LowLevelAllocator::kMaxRetainedBytes);
    EXPECT_EQ(1, LowLevelAllocator::GetRetainedCount());

    LowLevelAllocator::ReleaseRetainedRegions();
    EXPECT_EQ(0, LowLevelAllocator::GetRetainedCount());
    EXPECT_EQ(0u, LowLevelAllocator::GetRetainedBytes());
}

TEST_F(LowLevelAllocatorRetention, AllocatorStatisticsAfterReuseMatchAFreshBlock)
{
    OrvexDefaultAllocator<LowLevelAllocator> allocator("retention test");
    const size_t size = 3 * kLarge;
    void* first = allocator.Allocate(size, 16);
    ASSERT_NE(nullptr, first);
    const size_t usedFresh = allocator.GetUsedBytes();
    const size_t reservedFresh = allocator.GetReservedBytes();
    allocator.Deallocate(first);
    EXPECT_EQ(0u, allocator.GetUsedBytes());
    EXPECT_EQ(0u, allocator.GetReservedBytes());
    EXPECT_EQ(0, allocator.GetAllocationCount());
    EXPECT_EQ(1, LowLevelAllocator::GetRetainedCount());

    void* second = allocator.Allocate(size, 16);
    EXPECT_EQ(first, second);
    EXPECT_EQ(usedFresh, allocator.GetUsedBytes());
    EXPECT_EQ(reservedFresh, allocator.GetReservedBytes());
    EXPECT_EQ(size, allocator.GetPtrSize(second));
    EXPECT_TRUE(allocator.Contains(second));
    allocator.Deallocate(second);
}

TEST_F(LowLevelAllocatorRetention, RegionsFreedAndTakenOnManyThreads)
{
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back(
            [t]()
            {
                for (int round = 0; round < 20; ++round)
                {
                    const size_t bytes = kLarge + size_t((t + round) % 3) * 65536;
                    char* region = static_cast<char*>(LowLevelAllocator::Malloc(bytes));
                    ASSERT_NE(nullptr, region);
                    region[0] = region[bytes - 1] = char(round);
                    LowLevelAllocator::Free(region, bytes);
                }
            });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_LE(LowLevelAllocator::GetRetainedCount(), LowLevelAllocator::kMaxRetainedRegions);
    EXPECT_LE(LowLevelAllocator::GetRetainedBytes(), LowLevelAllocator::kMaxRetainedBytes);
}
