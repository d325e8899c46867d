/*
 * Checks that a handle packs a slot index in its low 24 bits and a generation in the 8 bits above,
 * so that a stale handle can be told from a live one on the same slot. The tests drive Allocate,
 * Free, FreeAll and Clear, then compare raw handle values, indices and slot counts.
 */
#include <gtest/gtest.h>

#include "Runtime/Foundation/Containers/HandleAllocator.h"
#include "Testing/LogCapture.h"

TEST(HandleAllocator, HandlesCarryIndexAndGeneration)
{
    HandleAllocator handles;
    uint32_t a = handles.Allocate();
    uint32_t b = handles.Allocate();
    EXPECT_EQ(1u | (1u << 24), a);
    EXPECT_EQ(2u | (1u << 24), b);
    EXPECT_TRUE(handles.IsValid(a));
    EXPECT_FALSE(handles.IsValid(0));
    // Index 0xFFFFFF with generation 0 lies far beyond the slots in use, so validation must check
    // the range too.
    EXPECT_FALSE(handles.IsValid(0xFFFFFF));
    EXPECT_FALSE(handles.IsValid(3u | (1u << 24)));
}

TEST(HandleAllocator, ReusedSlotGetsANewGenerationAndTheOldHandleDies)
{
    HandleAllocator handles;
    uint32_t first = handles.Allocate();
    handles.Free(first);
    EXPECT_FALSE(handles.IsValid(first));
    uint32_t second = handles.Allocate();
    EXPECT_EQ(HandleAllocator::GetIndex(first), HandleAllocator::GetIndex(second));
    EXPECT_EQ(HandleAllocator::GetGeneration(first) + 1, HandleAllocator::GetGeneration(second));
    EXPECT_FALSE(handles.IsValid(first));
    EXPECT_TRUE(handles.IsValid(second));
}

TEST(HandleAllocator, GenerationWrapsAfter256Reuses)
{
    HandleAllocator handles;
    uint32_t first = handles.Allocate();
    uint32_t handle = first;
    for (int i = 0; i < 256; ++i)
    {
        handles.Free(handle);
        handle = handles.Allocate();
        if (i < 255)
        {
            ASSERT_NE(first, handle) << i;
        }
    }
    // The 256th reuse gives the very first handle back.
    EXPECT_EQ(first, handle);
    // Slot 0 is reserved, which keeps handle 0 invalid, and slot 1 served every round: hence two
    // slots.
    EXPECT_EQ(2u, handles.GetSlotCount());
}

TEST(HandleAllocator, FreeingAHandleTwiceIsReportedAndIgnored)
{
    HandleAllocator handles;
    uint32_t a = handles.Allocate();
    handles.Free(a);
    {
        LogCapture capture;
        capture.Expect("not live");
        capture.Expect("not in use");
        // The stale handle and the bare index are separate ways to free, and each must report its
        // own message.
        handles.Free(a);
        handles.FreeIndex(HandleAllocator::GetIndex(a));
    }
    // Had the slot gone on the free list twice, these two would share it.
    uint32_t b = handles.Allocate();
    uint32_t c = handles.Allocate();
    EXPECT_NE(HandleAllocator::GetIndex(b), HandleAllocator::GetIndex(c));
}

TEST(HandleAllocator, FreeAllAndClear)
{
    HandleAllocator handles(kMemUtility);
    uint32_t a = handles.Allocate();
    uint32_t b = handles.Allocate();
    handles.Allocate();
    handles.Free(b);
    handles.FreeAll();
    EXPECT_FALSE(handles.IsValid(a));
    // Slots 1 to 3 are all free again, so three allocations must reuse them and leave the count at
    // 4.
    for (int i = 0; i < 3; ++i)
        EXPECT_LE(HandleAllocator::GetIndex(handles.Allocate()), 3u);
    EXPECT_EQ(4u, handles.GetSlotCount());

    handles.Clear();
    EXPECT_EQ(0u, handles.GetSlotCount());
    EXPECT_FALSE(handles.IsValid(a));
    EXPECT_EQ(1u, HandleAllocator::GetIndex(handles.Allocate()));
}
