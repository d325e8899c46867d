#include <gtest/gtest.h>

#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Memory/StackAllocator.h"
#include "Runtime/Foundation/Memory/ThreadsafeLinearAllocator.h"

#include <cstring>

namespace
{
BaseAllocator* JobAllocator() { return GetMemoryManager().GetAllocatorForLabel(kMemTempJobAlloc); }
}

TEST(StackAllocator, FreeingTheTopAlsoReleasesFreedAllocationsBeneathIt)
{
    StackAllocator stack(4096, "test stack");
    void* a = stack.Allocate(100, 16);
    void* b = stack.Allocate(100, 16);
    void* c = stack.Allocate(100, 16);
    EXPECT_EQ(300u, stack.GetUsedBytes());
    EXPECT_EQ(3, stack.GetAllocationCount());

    stack.Deallocate(b);
    EXPECT_EQ(c, stack.GetLastAllocation());
    stack.Deallocate(c);
    EXPECT_EQ(a, stack.GetLastAllocation());
    EXPECT_EQ(100u, stack.GetUsedBytes());
    EXPECT_EQ(16u, stack.GetOverheadBytes());

    // The released space is handed out again right after A.
    EXPECT_EQ(b, stack.Allocate(100, 16));
}

TEST(StackAllocator, FreeingTheBottomOnlyMarksItUntilEverythingAboveIsFreed)
{
    StackAllocator stack(4096, "test stack");
    void* a = stack.Allocate(64, 16);
    void* b = stack.Allocate(64, 16);
    void* c = stack.Allocate(64, 16);
    stack.Deallocate(a);
    EXPECT_EQ(c, stack.GetLastAllocation());
    EXPECT_EQ(2, stack.GetAllocationCount());
    stack.Deallocate(c);
    EXPECT_EQ(b, stack.GetLastAllocation());
    stack.Deallocate(b);
    EXPECT_EQ(nullptr, stack.GetLastAllocation());
    EXPECT_EQ(a, stack.Allocate(64, 16));
}

TEST(StackAllocator, RequestLargerThanTheFreeSpaceOverflowsIntoTheJobAllocatorAndReturnsThere)
{
    StackAllocator stack(4096, "test stack");
    void* inside = stack.Allocate(3000, 16);
    char* outside = static_cast<char*>(stack.Allocate(2000, 16));
    ASSERT_NE(nullptr, outside);
    EXPECT_TRUE(JobAllocator()->Contains(outside));
    EXPECT_EQ(2000u, stack.GetOverflowUsedBytes());
    EXPECT_TRUE(stack.Contains(outside));
    memset(outside, 1, 2000);

    stack.Deallocate(outside);
    EXPECT_EQ(0u, stack.GetOverflowUsedBytes());
    EXPECT_EQ(2000u, stack.GetOverflowPeakBytes());
    EXPECT_EQ(inside, stack.GetLastAllocation());
    stack.Deallocate(inside);
}

TEST(StackAllocator, LastAllocationGrowsInPlaceOnlyWhenStrictlyMoreRoomRemains)
{
    StackAllocator stack(1024, "test stack");
    char* first = static_cast<char*>(stack.Allocate(100, 16));
    // 16 header bytes precede the first allocation; the top is 16-aligned.
    const size_t freeAtTop = 1024 - 16 - 112;
    const size_t strictlyLess = 100 + freeAtTop - 1;
    EXPECT_EQ(first, stack.Reallocate(first, strictlyLess, 16));
    EXPECT_EQ(strictlyLess, stack.GetPtrSize(first));

    char* shrunk = static_cast<char*>(stack.Reallocate(first, 100, 16));
    EXPECT_EQ(first, shrunk);
    memset(shrunk, 3, 100);
    // Equal to old size plus the free space takes the copying path (into the overflow allocator here).
    char* moved = static_cast<char*>(stack.Reallocate(first, 100 + freeAtTop, 16));
    ASSERT_NE(nullptr, moved);
    EXPECT_NE(first, moved);
    EXPECT_EQ(3, moved[99]);
    EXPECT_EQ(nullptr, stack.GetLastAllocation());
    stack.Deallocate(moved);
}

TEST(StackAllocator, MaintenanceGrowsTheBlockByTheOverflowPeak)
{
    StackAllocator stack(65536, "test stack");
    void* overflow = stack.Allocate(100000, 16);
    ASSERT_NE(nullptr, overflow);
    stack.MaintainBetweenFrames(0);
    EXPECT_EQ(65536u, stack.GetBlockSize()) << "must not grow while overflow blocks are alive";
    stack.Deallocate(overflow);

    stack.MaintainBetweenFrames(0);
    EXPECT_EQ(262144u, stack.GetBlockSize());
    EXPECT_EQ(262144u, stack.GetReservedBytes());
    EXPECT_EQ(0u, stack.GetOverflowPeakBytes());
    void* fits = stack.Allocate(100000, 16);
    EXPECT_EQ(fits, stack.GetLastAllocation());
    stack.Deallocate(fits);
}

TEST(StackAllocator, SetBlockSizeResizesAnEmptyStackOnly)
{
    StackAllocator stack(65536, "test stack");
    stack.SetBlockSize(262144);
    EXPECT_EQ(262144u, stack.GetBlockSize());
    void* held = stack.Allocate(32, 16);
    stack.SetBlockSize(1024);
    EXPECT_EQ(262144u, stack.GetBlockSize());
    stack.Deallocate(held);
}
