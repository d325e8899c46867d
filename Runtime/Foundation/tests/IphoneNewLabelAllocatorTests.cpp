#include <gtest/gtest.h>

#include "Runtime/Foundation/Memory/IphoneNewLabelAllocator.h"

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
