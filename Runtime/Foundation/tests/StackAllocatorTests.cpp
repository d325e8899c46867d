/*
 * Checks where StackAllocator puts blocks, when it takes them back and what its counters report. A
 * freed block with others above it is merely marked until the top falls to it. Two routes work on
 * the same stack: the full one (Allocate, Deallocate, Reallocate), which can spill requests that
 * don't fit into the temp job allocator, and the inline one (TryAllocateFast, ReleaseIfTop), which
 * returns false instead. The tests compare addresses as well as counters, so they depend on the
 * 16-byte header and on the top being rounded up to 16.
 */
#include <gtest/gtest.h>

#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Memory/StackAllocator.h"
#include "Runtime/Foundation/Memory/ThreadsafeLinearAllocator.h"

#include <cstring>
#include <functional>
#include <vector>

namespace
{
// Looked up by label so that a test can ask the allocator itself whether an overflowed block came
// from it.
BaseAllocator* JobAllocator()
{
    return GetMemoryManager().GetAllocatorForLabel(kMemTempJobAlloc);
}
} // namespace

TEST(StackAllocator, FreeingTheTopAlsoReleasesFreedAllocationsBeneathIt)
{
    StackAllocator stack(4096, "test stack");
    void* a = stack.Allocate(100, 16);
    void* b = stack.Allocate(100, 16);
    void* c = stack.Allocate(100, 16);
    EXPECT_EQ(300u, stack.GetUsedBytes());
    EXPECT_EQ(3, stack.GetAllocationCount());

    // B lies under C, so it is marked and C stays the last allocation. Freeing C then walks down
    // past the marked B and stops at A.
    stack.Deallocate(b);
    EXPECT_EQ(c, stack.GetLastAllocation());
    stack.Deallocate(c);
    EXPECT_EQ(a, stack.GetLastAllocation());
    EXPECT_EQ(100u, stack.GetUsedBytes());
    // One 16-byte header is left, A's; those of B and C went with their blocks.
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
    // A marked block leaves the allocation count at once, although its space is still held below B
    // and C.
    EXPECT_EQ(2, stack.GetAllocationCount());
    stack.Deallocate(c);
    EXPECT_EQ(b, stack.GetLastAllocation());
    // Freeing B also reaches the marked A, so the stack is empty and the next block starts at A's
    // old address.
    stack.Deallocate(b);
    EXPECT_EQ(nullptr, stack.GetLastAllocation());
    EXPECT_EQ(a, stack.Allocate(64, 16));
}

TEST(StackAllocator, RequestLargerThanTheFreeSpaceOverflowsIntoTheJobAllocatorAndReturnsThere)
{
    StackAllocator stack(4096, "test stack");
    // 3000 bytes plus the header leave 1080 of the 4096, too few for the 2000 requested next.
    void* inside = stack.Allocate(3000, 16);
    char* outside = static_cast<char*>(stack.Allocate(2000, 16));
    ASSERT_NE(nullptr, outside);
    EXPECT_TRUE(JobAllocator()->Contains(outside));
    EXPECT_EQ(2000u, stack.GetOverflowUsedBytes());
    // Contains also answers true for a block living in the overflow allocator, so a caller can
    // hand it back here without knowing where it came from.
    EXPECT_TRUE(stack.Contains(outside));
    memset(outside, 1, 2000);

    stack.Deallocate(outside);
    EXPECT_EQ(0u, stack.GetOverflowUsedBytes());
    // The peak outlasts the release because MaintainBetweenFrames later grows the block by it.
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
    // freeAtTop is 896, so this is 995 bytes, the largest size that still grows in place; 996
    // takes the copying path below.
    const size_t strictlyLess = 100 + freeAtTop - 1;
    EXPECT_EQ(first, stack.Reallocate(first, strictlyLess, 16));
    EXPECT_EQ(strictlyLess, stack.GetPtrSize(first));

    // Back to 100 bytes, so that the second attempt starts from the same old size as the first.
    char* shrunk = static_cast<char*>(stack.Reallocate(first, 100, 16));
    EXPECT_EQ(first, shrunk);
    memset(shrunk, 3, 100);
    // Equal to old size plus the free space takes the copying path (into the overflow allocator here).
    char* moved = static_cast<char*>(stack.Reallocate(first, 100 + freeAtTop, 16));
    ASSERT_NE(nullptr, moved);
    EXPECT_NE(first, moved);
    // Byte 99 is the last of the old block, so finding 3 there shows that the old contents were
    // copied to their end.
    EXPECT_EQ(3, moved[99]);
    // The move released the old block, which leaves the stack itself empty while the moved block
    // lives outside it.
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

    // With the overflow gone, the block can grow: 65536 + 100000 = 165536 bytes are wanted, and it
    // becomes 262144, the next power of two. The overflow peak restarts at 0, and the same 100000
    // bytes now fit inside the stack.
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
    // Ignored because a block is held: resizing would pull the memory from under the pointer its
    // user still has.
    stack.SetBlockSize(1024);
    EXPECT_EQ(262144u, stack.GetBlockSize());
    stack.Deallocate(held);
}

namespace
{
// Where the next 16-aligned allocation must go: right after the last
// allocation's bytes (or at the block start), rounded up to 16, past its header.
char* ExpectedNext(const StackAllocator& stack, char* blockStart)
{
    // With no last allocation the top is the block start. Otherwise the current size counts, so a
    // shrunk block gives back its tail: 24 bytes at offset 16 end at 40, the top rounds up to 48,
    // and the next block goes to offset 64.
    const char* last = static_cast<const char*>(stack.GetLastAllocation());
    const uintptr_t top = last ? reinterpret_cast<uintptr_t>(last) + stack.GetPtrSize(last)
                               : reinterpret_cast<uintptr_t>(blockStart);
    return reinterpret_cast<char*>(((top + 15) & ~uintptr_t(15)) + 16);
}

void* Fast(StackAllocator& stack, size_t size)
{
    void* ptr = nullptr;
    // EXPECT rather than ASSERT, because gtest's ASSERT macros can't be used in a function that
    // returns a value.
    EXPECT_TRUE(stack.TryAllocateFast(size, ptr)) << size;
    return ptr;
}
} // namespace

// The inline path places blocks exactly where the full path would, also
// after the top moved through the full path: an odd size at a small
// alignment, a larger alignment, a block shrunk in place below the top and
// blocks freed out of order.
TEST(StackAllocator, InlinePathPlacesBlocksWhereTheFullPathWould)
{
    StackAllocator stack(8192, "test stack");
    // The first block of an empty stack sits one 16-byte header past the block start, so
    // subtracting 16 recovers the start. The block is then freed so that the cases begin with an
    // empty stack.
    char* start = static_cast<char*>(Fast(stack, 24)) - 16;
    stack.Deallocate(start + 16);
    EXPECT_EQ(nullptr, stack.GetLastAllocation());

    // Each case brings the stack into some state through before and puts the blocks still alive
    // into held, for the loop to free.
    const struct
    {
        const char* name;
        std::function<void(StackAllocator&, std::vector<void*>&)> before;
    } cases[] = {
        {"odd size at alignment 4",
         [](StackAllocator& s, std::vector<void*>& held) { held.push_back(s.Allocate(7, 4)); }},
        {"alignment 256",
         [](StackAllocator& s, std::vector<void*>& held)
         {
             held.push_back(Fast(s, 40));
             held.push_back(s.Allocate(100, 256));
         }},
        {"alignment 256, freed",
         [](StackAllocator& s, std::vector<void*>& held)
         {
             held.push_back(Fast(s, 40));
             void* aligned = s.Allocate(100, 256);
             // Releasing the aligned block must also give back the padding in front of it. The
             // next block is expected right behind the 40-byte one: offset 56 rounds up to 64,
             // plus the header is 80.
             EXPECT_TRUE(s.ReleaseIfTop(aligned));
         }},
        {"shrunk below the top",
         [](StackAllocator& s, std::vector<void*>& held)
         {
             void* low = Fast(s, 300);
             void* high = Fast(s, 50);
             // The shrink happens while another block lies above, so the top can't move yet. Once
             // that block goes, the next one belongs at offset 80, behind the 40 bytes, not at
             // 336, behind the former 300.
             EXPECT_EQ(low, s.Reallocate(low, 40, 16));
             EXPECT_TRUE(s.ReleaseIfTop(high));
             held.push_back(low);
         }},
        {"freed out of order",
         [](StackAllocator& s, std::vector<void*>& held)
         {
             void* a = Fast(s, 64);
             void* b = Fast(s, 80);
             void* c = Fast(s, 96);
             s.Deallocate(b);
             // B is already marked and isn't the top, so the inline release refuses it. Releasing
             // C then drops both and leaves A last.
             EXPECT_FALSE(s.ReleaseIfTop(b));
             EXPECT_TRUE(s.ReleaseIfTop(c));
             EXPECT_EQ(a, s.GetLastAllocation());
             held.push_back(a);
         }},
        {"last grown in place",
         [](StackAllocator& s, std::vector<void*>& held)
         {
             void* a = Fast(s, 64);
             EXPECT_EQ(a, s.Reallocate(a, 500, 16));
             held.push_back(a);
         }},
    };
    for (const auto& c : cases)
    {
        std::vector<void*> held;
        c.before(stack, held);
        // Must be computed before Fast, which changes the last allocation this is derived from.
        char* expected = ExpectedNext(stack, start);
        void* next = Fast(stack, 33);
        EXPECT_EQ(expected, next) << c.name;
        EXPECT_EQ(33u, stack.GetPtrSize(next)) << c.name;
        EXPECT_TRUE(stack.ReleaseIfTop(next)) << c.name;
        // The full path lands on the same place.
        EXPECT_EQ(expected, stack.Allocate(33, 16)) << c.name;
        stack.Deallocate(expected);
        // Newest first, so each block is the top when it is freed. The cases share one stack, and
        // the zero checks below make sure nothing carries over into the next.
        for (auto it = held.rbegin(); it != held.rend(); ++it)
            stack.Deallocate(*it);
        EXPECT_EQ(nullptr, stack.GetLastAllocation()) << c.name;
        EXPECT_EQ(0u, stack.GetUsedBytes()) << c.name;
        EXPECT_EQ(0, stack.GetAllocationCount()) << c.name;
    }
}

TEST(StackAllocator, InlinePathKeepsTheStatisticsExactAndLeavesMisfitsToTheFullPath)
{
    StackAllocator stack(1024, "test stack");
    void* a = Fast(stack, 100);
    void* b = Fast(stack, 200);
    EXPECT_EQ(300u, stack.GetUsedBytes());
    EXPECT_EQ(2, stack.GetAllocationCount());
    EXPECT_EQ(32u, stack.GetOverheadBytes());
    EXPECT_EQ(300u, stack.GetPeakUsedBytes());
    void* ptr = nullptr;
    // Zero bytes and sizes of 2^31 are left to the full path even though the pointer argument is
    // valid.
    EXPECT_FALSE(stack.TryAllocateFast(0, ptr));
    EXPECT_FALSE(stack.TryAllocateFast(size_t(1) << 31, ptr));
    // 16 + 112 + 16 + 208 bytes are taken: 672 remain, 656 of them for the user.
    EXPECT_FALSE(stack.TryAllocateFast(657, ptr));
    // An exact fit is accepted: the header takes offsets 352 to 368, and 368 + 656 = 1024, the end
    // of the block. The peak becomes 300 + 656 = 956.
    EXPECT_TRUE(stack.TryAllocateFast(656, ptr));
    EXPECT_EQ(956u, stack.GetPeakUsedBytes());
    EXPECT_TRUE(stack.ReleaseIfTop(ptr));
    // B still lies above A, so A is refused here and accepted once B is gone. Null is refused too.
    EXPECT_FALSE(stack.ReleaseIfTop(a));
    EXPECT_FALSE(stack.ReleaseIfTop(nullptr));
    EXPECT_TRUE(stack.ReleaseIfTop(b));
    EXPECT_TRUE(stack.ReleaseIfTop(a));
    EXPECT_EQ(0u, stack.GetUsedBytes());
    EXPECT_EQ(0, stack.GetAllocationCount());
    EXPECT_EQ(0u, stack.GetOverheadBytes());
    EXPECT_EQ(956u, stack.GetPeakUsedBytes());
}

// The peak is the highest figure the used bytes reached, whichever way they
// fell after it: by a release of the top, a block freed out of order or a
// block shrunk in place (which changes them by the difference, never holding
// both sizes), and whether they rose by the inline or the full path.
TEST(StackAllocator, ThePeakIsTheHighestUsedFigureThroughRisesAndFalls)
{
    struct Case
    {
        const char* name;
        std::function<void(StackAllocator&)> steps;
        size_t peak;
        size_t used;
    };
    // peak and used are the figures after all steps. The first case goes 100, 300, 200, 250, so it
    // ends at 250 with a peak of 300.
    const Case cases[] = {
        {"a fall out of order, a smaller rise",
         [](StackAllocator& s)
         {
             void* a = Fast(s, 100);
             Fast(s, 200);
             s.Deallocate(a);
             Fast(s, 50);
         },
         300, 250},
        {"a fall to empty, a higher rise by the full path",
         [](StackAllocator& s)
         {
             void* a = Fast(s, 100);
             EXPECT_TRUE(s.ReleaseIfTop(a));
             s.Allocate(400, 16);
         },
         400, 400},
        {"a shrink in place after the top",
         [](StackAllocator& s)
         {
             Fast(s, 100);
             void* b = Fast(s, 300);
             // 400 - 300 + 20 = 120. The peak stays at 400; counting old and new size together
             // would have made it 420.
             EXPECT_EQ(b, s.Reallocate(b, 20, 16));
         },
         400, 120},
        {"every block released, each rise higher than the last",
         [](StackAllocator& s)
         {
             // The rounds reach 128, 256 and 512 bytes and fall back to 0 after each.
             for (size_t size : {64, 128, 256})
             {
                 void* a = Fast(s, size);
                 void* b = Fast(s, size);
                 s.Deallocate(a);
                 EXPECT_TRUE(s.ReleaseIfTop(b));
             }
         },
         512, 0},
    };
    for (const Case& c : cases)
    {
        // A new stack for each case, since a peak survives releases and would hide a lower one in
        // the next case.
        StackAllocator stack(4096, "test stack");
        c.steps(stack);
        EXPECT_EQ(c.peak, stack.GetPeakUsedBytes()) << c.name;
        EXPECT_EQ(c.used, stack.GetUsedBytes()) << c.name;
    }
}
