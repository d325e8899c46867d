/*
 * Exercises the memory manager through its macros, its functions and the global new and delete
 * operators. A label selects the allocator for a new block, while the tests on freeing and
 * reallocating show that an existing block is traced to its owner by address. Temporary memory
 * depends on the thread: one that called MemoryManagerThreadInitialize has its own stack
 * allocator, another is served by the job allocator. The tests share one manager, so they give
 * back their blocks and compare counters with values taken beforehand.
 */
#include <gtest/gtest.h>

#include "Runtime/Foundation/Memory/BaseAllocator.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Memory/StackAllocator.h"
#include "Runtime/Foundation/Memory/TLSAllocator.h"
#include "Runtime/Foundation/Memory/ThreadsafeLinearAllocator.h"
#include "Testing/LogCapture.h"

#include <cstdint>
#include <cstring>
#include <new>
#include <thread>

#if defined(__SANITIZE_ADDRESS__)
// Failing system allocations are provoked with huge requests; the sanitizer
// must hand back null for them as the system heap would.
extern "C" const char* __asan_default_options()
{
    return "allocator_may_return_null=1";
}
#endif

namespace
{
// Far beyond any address space, so every system heap refuses it.
constexpr size_t kHugeRequest = size_t(1) << 50;

// Searches the registered allocators by the name they report. The result is null when none
// matches, so a misspelt name fails at the caller.
BaseAllocator* AllocatorNamed(const char* name)
{
    MemoryManager& manager = GetMemoryManager();
    for (int i = 0; i < manager.GetAllocatorCount(); ++i)
    {
        if (strcmp(manager.GetAllocator(i)->GetName(), name) == 0)
            return manager.GetAllocator(i);
    }
    return nullptr;
}

// The alignment must not be zero, as it is the divisor.
bool IsAligned(const void* ptr, size_t alignment)
{
    return reinterpret_cast<uintptr_t>(ptr) % alignment == 0;
}
} // namespace

TEST(MemoryManager, SizeZeroReturnsAUsableBlock)
{
    for (MemoryLabel label : {kMemDefault, kMemTempAlloc, kMemTempJobAlloc, kMemNewDelete})
    {
        char* ptr = static_cast<char*>(ORVEX_MALLOC(label, 0));
        ASSERT_NE(nullptr, ptr) << GetMemoryLabelName(label);
        // Writing a byte shows that a request for zero bytes yields real storage and not just a
        // non-null pointer.
        ptr[0] = 1;
        ORVEX_FREE(label, ptr);
    }
    void* fromNew = operator new(0);
    // The C++ standard demands a non-null pointer even for size zero.
    EXPECT_NE(nullptr, fromNew);
    operator delete(fromNew);
}

TEST(MemoryManager, AlignmentIsRoundedUpToMultiplesOfSixteen)
{
    // A request of 1 gets 16 and 17 gets 32, while multiples of 16 stay as they are.
    const struct
    {
        size_t requested;
        size_t expected;
    } cases[] = {{1, 16}, {16, 16}, {17, 32}, {32, 32}, {64, 64}};
    for (MemoryLabel label : {kMemDefault, kMemTempAlloc, kMemTempJobAlloc, kMemNewDelete, kMemBaseObject})
    {
        for (const auto& c : cases)
        {
            void* ptr = MemoryManagerAllocate(40, c.requested, label, 0, __FILE__, __LINE__);
            ASSERT_NE(nullptr, ptr);
            EXPECT_TRUE(IsAligned(ptr, c.expected))
                << GetMemoryLabelName(label) << " alignment " << c.requested;
            MemoryManagerFree(ptr, label);
        }
    }
}

TEST(MemoryManager, RequestNearTheTopOfTheAddressSpaceIsRefusedAsOverflow)
{
    LogCapture capture;
    // One message is expected for each of the three refused requests below.
    capture.Expect("Overflow in memory allocator", 3);
    // Sizes this close to SIZE_MAX wrap round when overhead is added: SIZE_MAX - 16 plus 32 bytes
    // gives 15. Without a check, such a request would succeed with a tiny block.
    EXPECT_EQ(nullptr, MemoryManagerAllocate(SIZE_MAX - 65536, 16, kMemDefault, 0, __FILE__, __LINE__));
    EXPECT_EQ(nullptr, MemoryManagerAllocate(SIZE_MAX - 100, 1, kMemTempAlloc, 0, __FILE__, __LINE__));
    void* block = ORVEX_MALLOC(kMemDefault, 32);
    EXPECT_EQ(nullptr, MemoryManagerReallocate(block, SIZE_MAX - 16, 16, kMemDefault, 0, __FILE__, __LINE__));
    // A refused reallocation leaves the old block allocated, so it still has to be freed.
    ORVEX_FREE(kMemDefault, block);
}

TEST(MemoryManager, TempAllocOnAThreadWithoutStackAllocatorIsServedByTheJobAllocator)
{
    BaseAllocator* jobAllocator = GetMemoryManager().GetAllocatorForLabel(kMemTempJobAlloc);
    std::thread worker(
        [&]
        {
            // This thread never called MemoryManagerThreadInitialize, so it has no stack allocator
            // to draw from.
            EXPECT_FALSE(GetMemoryManager().GetThreadTempAllocator()->IsUsableOnThisThread());
            char* ptr = static_cast<char*>(ORVEX_MALLOC(kMemTempAlloc, 200));
            // A failed ASSERT returns from the lambda and not from the test, so the join below is
            // still reached.
            ASSERT_NE(nullptr, ptr);
            EXPECT_TRUE(jobAllocator->Contains(ptr));
            memset(ptr, 7, 200);
            char* grown = static_cast<char*>(ORVEX_REALLOC_ALIGNED(kMemTempAlloc, ptr, 400, 16));
            ASSERT_NE(nullptr, grown);
            // Index 199 is the last byte of the old block; finding 7 there shows that the content
            // was carried over to its end.
            EXPECT_EQ(7, grown[199]);
            ORVEX_FREE(kMemTempAlloc, grown);
        });
    worker.join();
}

TEST(MemoryManager, EngineThreadGetsItsOwnStackAllocator)
{
    std::thread worker(
        []
        {
            MemoryManagerThreadInitialize();
            StackAllocator* stack = TLSAllocator<StackAllocator>::GetCurrentAllocator();
            ASSERT_NE(nullptr, stack);
            EXPECT_EQ(MemoryManager::kThreadTempSize, stack->GetBlockSize());
            void* ptr = ORVEX_MALLOC(kMemTempAlloc, 100);
            // The block just handed out is the top of this thread's stack, which proves that the
            // job allocator did not serve it.
            EXPECT_EQ(ptr, stack->GetLastAllocation());
            ORVEX_FREE(kMemTempAlloc, ptr);
            // It was the sole block, so freeing it leaves the stack empty.
            EXPECT_EQ(nullptr, stack->GetLastAllocation());
            MemoryManagerThreadCleanup();
            // Cleanup also clears the thread's own entry, so later code on this thread cannot pick
            // up the released stack.
            EXPECT_EQ(nullptr, TLSAllocator<StackAllocator>::GetCurrentAllocator());
        });
    worker.join();
}

// Threads that end without cleaning up give their slot of the per-thread
// table back; a thread started after more of them than the table has slots
// is still counted.
TEST(MemoryManager, ThreadEndingWithoutCleanupGivesBackItsStackAllocator)
{
    TLSAllocator<StackAllocator>* perThread = GetMemoryManager().GetThreadTempAllocator();
    ASSERT_NE(nullptr, perThread);
    // Other threads, such as the main thread, may already hold stacks, so the checks work with the
    // difference from this value.
    const size_t reservedBefore = perThread->GetReservedBytes();
    // Each thread is joined before the next one starts, so one free slot is enough if slots come
    // back. If they did not, the table would be full before the loop ends.
    for (int i = 0; i < TLSAllocator<StackAllocator>::kMaxThreads + 8; ++i)
    {
        std::thread(
            []
            {
                MemoryManagerThreadInitialize();
                void* ptr = ORVEX_MALLOC(kMemTempAlloc, 64);
                ORVEX_FREE(kMemTempAlloc, ptr);
            })
            .join();
    }
    EXPECT_EQ(reservedBefore, perThread->GetReservedBytes());
    std::thread(
        [&]
        {
            MemoryManagerThreadInitialize();
            // A growth of exactly one stack shows that this thread obtained a slot and is counted.
            EXPECT_EQ(reservedBefore + MemoryManager::kThreadTempSize, perThread->GetReservedBytes());
            MemoryManagerThreadCleanup();
        })
        .join();
    EXPECT_EQ(reservedBefore, perThread->GetReservedBytes());
}

TEST(MemoryManager, BlockFreedUnderTheWrongRegularLabelReachesItsOwner)
{
    // In each row the label used for freeing belongs to a different allocator than the one that
    // made the block. Freeing by label alone would hand the block to an allocator that does not
    // own it.
    const struct
    {
        MemoryLabel allocatedUnder;
        MemoryLabel freedUnder;
        const char* owner;
    } cases[] = {
        {kMemString, kMemTexture, "ALLOC_DEFAULT"},
        {kMemBaseObject, kMemUtility, "ALLOC_GAMEOBJECT"},
        {kMemTexture, kMemBaseObject, "ALLOC_GFX"},
        {kMemNewDelete, kMemString, "IOS new_delete"},
    };
    for (const auto& c : cases)
    {
        BaseAllocator* owner = AllocatorNamed(c.owner);
        ASSERT_NE(nullptr, owner);
        void* ptr = ORVEX_MALLOC(c.allocatedUnder, 96);
        EXPECT_EQ(owner, GetMemoryManager().FindOwningAllocator(ptr));
        ORVEX_FREE(c.freedUnder, ptr);
        // The address is just looked up, never read, as the block is already gone.
        EXPECT_FALSE(owner->Contains(ptr)) << c.owner;
    }
}

TEST(MemoryManager, ReallocateToZeroFreesAndReturnsNull)
{
    BaseAllocator* defaultAllocator = AllocatorNamed("ALLOC_DEFAULT");
    void* ptr = ORVEX_MALLOC(kMemUtility, 64);
    // Establishes that the block is known before the call; otherwise the negative check at the end
    // would prove nothing.
    ASSERT_TRUE(defaultAllocator->Contains(ptr));
    // Size zero acts as a free, so the null result is no failure and ptr must not be freed again.
    EXPECT_EQ(nullptr, MemoryManagerReallocate(ptr, 0, 16, kMemUtility, 0, __FILE__, __LINE__));
    EXPECT_FALSE(defaultAllocator->Contains(ptr));
}

TEST(MemoryManager, ReallocateFromNullAllocates)
{
    // With no old block the label alone decides, so the new one comes from the allocator of
    // kMemBaseObject with the requested alignment.
    void* ptr = MemoryManagerReallocate(nullptr, 48, 32, kMemBaseObject, 0, __FILE__, __LINE__);
    ASSERT_NE(nullptr, ptr);
    EXPECT_TRUE(IsAligned(ptr, 32));
    EXPECT_TRUE(AllocatorNamed("ALLOC_GAMEOBJECT")->Contains(ptr));
    ORVEX_FREE(kMemBaseObject, ptr);
}

TEST(MemoryManager, ReallocateAcrossAllocatorsMovesTheContent)
{
    const struct
    {
        MemoryLabel from;
        // The two labels of a row use different allocators, so the block cannot be resized in
        // place: it has to be allocated anew, copied and freed at its old owner.
        MemoryLabel to;
    } cases[] = {{kMemString, kMemBaseObject}, {kMemNewDelete, kMemTexture}, {kMemTempAlloc, kMemUtility}};
    for (const auto& c : cases)
    {
        char* ptr = static_cast<char*>(ORVEX_MALLOC(c.from, 300));
        // The pattern repeats after 256 bytes, since the cast keeps the low 8 bits; the comparison
        // below applies the same cast.
        for (int i = 0; i < 300; ++i)
            ptr[i] = static_cast<char>(i);
        char* moved = static_cast<char*>(ORVEX_REALLOC_ALIGNED(c.to, ptr, 1000, 16));
        ASSERT_NE(nullptr, moved);
        EXPECT_EQ(GetMemoryManager().GetAllocatorForLabel(c.to),
                  GetMemoryManager().FindOwningAllocator(moved));
        for (int i = 0; i < 300; ++i)
            ASSERT_EQ(static_cast<char>(i), moved[i]) << GetMemoryLabelName(c.from);
        // After the move the block belongs to the new label's allocator, and ptr is no longer
        // valid.
        ORVEX_FREE(c.to, moved);
    }
}

TEST(MemoryManager, FailedAllocationWithReturnNullOptionIsSilent)
{
    LogCapture capture;
    for (MemoryLabel label : {kMemDefault, kMemNewDelete, kMemBaseObject, kMemTempAlloc})
        EXPECT_EQ(nullptr, MemoryManagerAllocate(kHugeRequest, 16, label,
                                                 kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__));
    EXPECT_TRUE(capture.Messages().empty());
}

TEST(MemoryManager, FailedAllocationReportsOutOfMemoryWithTheMemoryOverview)
{
    LogCapture capture;
    // 1 << 50 is 1125899906842624, and the requested alignment of 20 appears rounded up to 32.
    // File and line are the ones handed to the call.
    capture.Expect("Could not allocate memory: System out of memory!\n"
                   "Trying to allocate: 1125899906842624B with 32 alignment. MemoryLabel: Serialization\n"
                   "Allocation happend at: Line:77 in SomeFile.cpp\n"
                   "Memory overview\n\n"
                   "[ ALLOC_DEFAULT ] used: ");
    capture.Expect("B \n[ ALLOC_TEMP_JOB ] used: ");
    // Also fixes the order of the overview: this allocator is followed directly by
    // ALLOC_GAMEOBJECT.
    capture.Expect("[ IOS new_delete ] used: 0B | peak: 0B | reserved: 0B \n[ ALLOC_GAMEOBJECT ]");
    EXPECT_EQ(nullptr, MemoryManagerAllocate(kHugeRequest, 20, kMemSerialization, 0, "SomeFile.cpp", 77));
}

TEST(MemoryManager, CustomLabelWithoutAllocatorYieldsNull)
{
    const MemoryLabel custom = static_cast<MemoryLabel>(kMemFirstCustomLabel + 5);
    EXPECT_EQ(nullptr, GetMemoryManager().GetAllocatorForLabel(custom));
    LogCapture capture;
    capture.Expect("MemoryLabel: Custom");
    // Without an allocator for the label the request fails with a report and does not fall back to
    // the default allocator.
    EXPECT_EQ(nullptr, MemoryManagerAllocate(16, 16, custom, 0, __FILE__, __LINE__));
}

TEST(MemoryManager, EveryFormOfNewAndDeleteSharesOneHeap)
{
    // An alignment above the default of operator new makes the compiler pick the overloads that
    // take std::align_val_t, so these get covered too.
    struct alignas(64) Wide
    {
        char bytes[64];
    };
    Wide* wide = new Wide;
    EXPECT_TRUE(IsAligned(wide, 64));
    delete wide;
    Wide* wideArray = new Wide[3];
    EXPECT_TRUE(IsAligned(wideArray, 64));
    delete[] wideArray;

    int* plain = new int(5);
    BaseAllocator* newDelete = AllocatorNamed("IOS new_delete");
    EXPECT_TRUE(newDelete->Contains(plain));
    // Calls the sized form directly; an int has no destructor that would be skipped by this.
    operator delete(plain, sizeof(int));
    // NOLINTNEXTLINE(clang-analyzer-cplusplus.NewDelete): only the freed block's address is asked about
    EXPECT_FALSE(newDelete->Contains(plain));

    void* nothrowBlock = operator new[](32, std::nothrow);
    EXPECT_TRUE(newDelete->Contains(nothrowBlock));
    operator delete[](nothrowBlock, std::nothrow);

    // A block from MemoryManagerAllocate under another label may go to delete as well.
    void* labelled = ORVEX_MALLOC(kMemString, 24);
    operator delete(labelled);
    // No allocator claims the address any more, so delete found the block's owner although it
    // received no label.
    EXPECT_EQ(nullptr, GetMemoryManager().FindOwningAllocator(labelled));
}

TEST(MemoryManager, LabelledNewConstructsUnderTheLabel)
{
    struct Tracked
    {
        explicit Tracked(int v) : value(v) {}
        int value;
    };
    // The first parentheses take the type and the label, the second the constructor arguments.
    Tracked* object = ORVEX_NEW(Tracked, kMemBaseObject)(42);
    EXPECT_EQ(42, object->value);
    EXPECT_TRUE(AllocatorNamed("ALLOC_GAMEOBJECT")->Contains(object));
    ORVEX_DELETE(object, kMemBaseObject);
    // ORVEX_DELETE also resets the pointer variable it is given, so it needs a variable and not a
    // temporary.
    EXPECT_EQ(nullptr, object);
}
