#include <gtest/gtest.h>

#include "Runtime/Foundation/Memory/IphoneNewLabelAllocator.h"
#include "Testing/LogCapture.h"

#include <cstdint>
#include <cstring>

TEST(IphoneNewLabelAllocator, ContainsOnlyTheStartsOfItsOwnLiveBlocks)
{
    IphoneNewLabelAllocator allocator("test new_delete");
    char* block = static_cast<char*>(allocator.Allocate(256, 16));
    int local = 0;
    EXPECT_TRUE(allocator.Contains(block));
    EXPECT_GE(allocator.GetPtrSize(block), 256u);
    EXPECT_FALSE(allocator.Contains(block + 16));
    EXPECT_FALSE(allocator.Contains(&local));
    EXPECT_FALSE(allocator.Contains(nullptr));
    EXPECT_EQ(0u, allocator.GetPtrSize(block + 64));
    allocator.Deallocate(block);
    EXPECT_FALSE(allocator.Contains(block));
    EXPECT_EQ(0u, allocator.GetUsedBytes());
}

TEST(IphoneNewLabelAllocator, ReallocateKeepsContentForPlainAndWideAlignment)
{
    IphoneNewLabelAllocator allocator("test new_delete");
    for (int alignment : {16, 64})
    {
        char* block = static_cast<char*>(allocator.Allocate(100, alignment));
        memset(block, 6, 100);
        char* moved = static_cast<char*>(allocator.Reallocate(block, 4000, alignment));
        ASSERT_NE(nullptr, moved);
        EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(moved) % alignment);
        EXPECT_EQ(6, moved[99]);
        EXPECT_TRUE(allocator.Contains(moved));
        if (moved != block)
        {
            EXPECT_FALSE(allocator.Contains(block));
        }
        allocator.Deallocate(moved);
    }
}

namespace
{
// Fails the next recording on request, as when the address set cannot grow.
class RecordFailingAllocator : public IphoneNewLabelAllocator
{
public:
    RecordFailingAllocator() : IphoneNewLabelAllocator("test new_delete") {}
    bool failNextRecord = false;

protected:
    bool RecordBlock(void* ptr) override
    {
        if (failNextRecord)
        {
            failNextRecord = false;
            return false;
        }
        return IphoneNewLabelAllocator::RecordBlock(ptr);
    }
};
} // namespace

// The system heap has already moved the caller's data: losing the moved block
// would lose it, so it is handed back (unrecorded) and the failure is reported.
TEST(IphoneNewLabelAllocator, ReallocateKeepsTheMovedBlockWhenRecordingItFails)
{
    LogCapture capture;
    capture.Expect("could not record", 1);
    RecordFailingAllocator allocator;
    char* block = static_cast<char*>(allocator.Allocate(64, 16));
    ASSERT_NE(nullptr, block);
    memset(block, 9, 64);
    allocator.failNextRecord = true;
    char* moved = static_cast<char*>(allocator.Reallocate(block, 1 << 20, 16));
    ASSERT_NE(nullptr, moved);
    for (int i = 0; i < 64; ++i)
        ASSERT_EQ(9, moved[i]) << i;
    EXPECT_FALSE(allocator.Contains(moved));
    // An unrecorded system block still goes back to the system heap.
    allocator.Deallocate(moved);
}
