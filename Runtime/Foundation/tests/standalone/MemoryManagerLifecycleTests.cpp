// The manager from the first allocation of the process to shutdown; needs a
// process whose runtime was never started.
#include <gtest/gtest.h>

#include "Runtime/Foundation/Memory/BaseAllocator.h"
#include "Runtime/Foundation/Memory/LowLevelAllocator.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Memory/MemoryOverview.h"

#include <cstring>
#include <string>

// One test walks through the whole life of the manager, because each stage needs the state left by
// the one before and a process starts only once.
TEST(MemoryManagerLifecycle, FromFirstAllocationThroughStartUpToShutdown)
{
    MemoryManager& manager = GetMemoryManager();
    // Kept for the whole test, as the fallback serves allocations both before start-up and after
    // shutdown.
    BaseAllocator* fallback = manager.GetFallbackAllocator();
    ASSERT_STREQ("ALLOC_FALLBACK", fallback->GetName());

    // Before start-up every label, temporary ones included, is served by the fallback.
    ASSERT_FALSE(manager.IsActive());
    void* early[4];
    const MemoryLabel labels[4] = {kMemTempAlloc, kMemTempJobAlloc, kMemNewDelete, kMemBaseObject};
    for (int i = 0; i < 4; ++i)
    {
        early[i] = ORVEX_MALLOC(labels[i], 64);
        EXPECT_TRUE(fallback->Contains(early[i])) << GetMemoryLabelName(labels[i]);
        EXPECT_EQ(fallback, manager.GetAllocatorForLabel(labels[i]));
    }

    MemoryManagerThreadInitialize();
    ASSERT_TRUE(manager.IsActive());
    EXPECT_LE(MemoryManager::GetArenaUsedBytes(), MemoryManager::kArenaSize);
    const char* expected[] = {"ALLOC_DEFAULT", "ALLOC_GAMEOBJECT", "ALLOC_GFX", "ALLOC_PROFILER"};
    const MemoryLabel routed[] = {kMemTempOverflow, kMemBaseObject, kMemTexture, kMemMemoryProfilerString};
    for (int i = 0; i < 4; ++i)
        EXPECT_STREQ(expected[i], manager.GetAllocatorForLabel(routed[i])->GetName());
    EXPECT_STREQ("ALLOC_TEMP_THREAD", manager.GetAllocatorForLabel(kMemTempAlloc)->GetName());

    ScratchString overview;
    PrintMemoryOverview(overview);
    std::string text(overview.c_str());
    // The first entry includes the heading, so ALLOC_DEFAULT must come directly after it.
    const char* order[] = {"Memory overview\n\n[ ALLOC_DEFAULT ]",
                           "[ ALLOC_TEMP_JOB ]",
                           "[ IOS new_delete ]",
                           "[ ALLOC_GAMEOBJECT ]",
                           "[ ALLOC_GFX ]",
                           "[ ALLOC_PROFILER ]"};
    size_t position = 0;
    for (const char* entry : order)
    {
        const size_t found = text.find(entry, position);
        ASSERT_NE(std::string::npos, found) << entry << "\n" << text;
        // The next search starts past this match, so a name that appears only earlier in the text
        // fails the test. This checks the order as well as the presence.
        position = found + 1;
    }
    // As many as the names searched for above, which do not include the thread's
    // ALLOC_TEMP_THREAD.
    EXPECT_EQ(6, manager.GetAllocatorCount());

    // Blocks from before start-up are still freed through the owner search.
    const int fallbackBlocks = fallback->GetAllocationCount();
    for (int i = 0; i < 4; ++i)
        MemoryManagerFree(early[i], labels[i]);
    EXPECT_EQ(fallbackBlocks - 4, fallback->GetAllocationCount());

    // A large freed region stays mapped for reuse until shutdown.
    ORVEX_FREE(kMemDefault, ORVEX_MALLOC(kMemDefault, LowLevelAllocator::kMinRetainedRegion));
    EXPECT_EQ(1, LowLevelAllocator::GetRetainedCount());

    // Allocated while the manager is active and deliberately kept past shutdown, to be freed at
    // the end of the test.
    void* lateFree = ORVEX_MALLOC(kMemString, 48);
    MemoryManagerThreadCleanup();
    EXPECT_FALSE(manager.IsActive());
    // Shutdown has to give back the region retained above, in both the count and the bytes.
    EXPECT_EQ(0, LowLevelAllocator::GetRetainedCount());
    EXPECT_EQ(0u, LowLevelAllocator::GetRetainedBytes());
    EXPECT_EQ(0, manager.GetAllocatorCount());
    EXPECT_EQ(nullptr, manager.GetThreadTempAllocator());
    for (MemoryLabel label : {kMemTempAlloc, kMemDefault, kMemNewDelete})
    {
        EXPECT_EQ(fallback, manager.GetAllocatorForLabel(label));
        // Taken again for each label, so the comparison covers just this one allocation and its
        // free.
        const int before = fallback->GetAllocationCount();
        void* after = ORVEX_MALLOC(label, 32);
        EXPECT_TRUE(fallback->Contains(after));
        ORVEX_FREE(label, after);
        EXPECT_EQ(before, fallback->GetAllocationCount());
    }
    // A block of a shut-down allocator still reaches it when freed late.
    BaseAllocator* owner = manager.FindOwningAllocator(lateFree);
    ASSERT_NE(nullptr, owner);
    EXPECT_STREQ("ALLOC_DEFAULT", owner->GetName());
    ORVEX_FREE(kMemString, lateFree);
    // The owner must give up the block even though the manager no longer counts it among its
    // allocators.
    EXPECT_FALSE(owner->Contains(lateFree));
}

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
