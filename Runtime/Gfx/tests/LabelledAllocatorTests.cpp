// The standard containers' one allocator under a label, in a unit that also
// includes the headers whose containers use it (files, object IDs, texture
// IDs), and where each container's memory comes from.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <vector>

#include "Runtime/Files/FileSystem/MemoryFileSystem.h"
#include "Runtime/Foundation/Memory/BaseAllocator.h"
#include "Runtime/Foundation/Memory/LabelledAllocator.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Gfx/GfxDevice/TextureIdMap.h"
#include "Runtime/Objects/BaseClasses/InstanceIDMap.h"

namespace
{
TEST(LabelledAllocator, ContainersTakeTheirBlocksFromTheirLabelsAllocator)
{
    MemoryManager& memory = GetMemoryManager();
    BaseAllocator* newDelete = memory.GetAllocatorForLabel(kMemNewDelete);

    std::vector<int32_t, LabelledAllocator<int32_t, kMemTempAlloc>> temporary(64, 7);
    EXPECT_TRUE(memory.GetAllocatorForLabel(kMemTempAlloc)->Contains(temporary.data()));
    EXPECT_FALSE(newDelete->Contains(temporary.data()));
    EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(temporary.data()) % 16);

    // A node container: one block a node, each given back.
    BaseAllocator* fileAllocator = memory.GetAllocatorForLabel(kMemFile);
    const int blocksBefore = fileAllocator->GetAllocationCount();
    const int newDeleteBefore = newDelete->GetAllocationCount();
    {
        std::map<int32_t, int32_t, std::less<int32_t>,
                 LabelledAllocator<std::pair<const int32_t, int32_t>, kMemFile>>
            files{{1, 2}, {3, 4}, {5, 6}};
        EXPECT_EQ(blocksBefore + 3, fileAllocator->GetAllocationCount());
        EXPECT_EQ(newDeleteBefore, newDelete->GetAllocationCount());
    }
    EXPECT_EQ(blocksBefore, fileAllocator->GetAllocationCount());
}

TEST(LabelledAllocator, TheTextureIDMapGrowsItsBucketsUnderItsLabel)
{
    BaseAllocator* allocator = GetMemoryManager().GetAllocatorForLabel(kMemSTL);
    const int blocksBefore = allocator->GetAllocationCount();
    {
        TextureIdMap map;
        static int s_Records[500];
        for (TextureID texture = 11; texture < 511; ++texture)
            map.InsertOrAssign(texture, &s_Records[texture - 11]);
        EXPECT_EQ(500u, map.Size());
        EXPECT_GE(map.BucketCount(), 500u);
        EXPECT_GT(allocator->GetAllocationCount(), blocksBefore);
        for (TextureID texture = 11; texture < 511; ++texture)
            EXPECT_EQ(&s_Records[texture - 11], map.Find(texture)) << texture;
        EXPECT_TRUE(map.Erase(20));
        EXPECT_EQ(nullptr, map.Find(20));
    }
    EXPECT_EQ(blocksBefore, allocator->GetAllocationCount());
}
} // namespace
