#include <gtest/gtest.h>

#include <functional>

#include "Runtime/Foundation/Memory/AllocatorPoisoning.h"
#include "Runtime/Foundation/Memory/DynamicHeapAllocator.h"
#include "Runtime/Foundation/Memory/LowLevelAllocator.h"
#include "Runtime/Foundation/Memory/StackAllocator.h"
#include "Runtime/Foundation/Memory/ThreadsafeLinearAllocator.h"

// Under AddressSanitizer the engine's allocators poison what they hold but
// have not handed out: the bytes behind a block and a freed block read as
// poisoned, so that an overflow into a neighbour is reported.
TEST(AllocatorPoisoning, BytesOutsideLiveBlocksArePoisoned)
{
#if !defined(ORVEX_ALLOCATOR_POISONING)
    GTEST_SKIP() << "only sanitizer builds poison";
#else
    DynamicHeapAllocator<LowLevelAllocator> heap(65536, 0, true, nullptr, "test heap");
    StackAllocator stack(4096, "test stack");
    ThreadsafeLinearAllocator linear(4096, 4, "test linear");
    const struct
    {
        const char* name;
        BaseAllocator* allocator;
        // Where the poisoned bytes behind a block begin: the heap hands out
        // (and reports) whole pool blocks, the others exactly what was asked.
        bool wholeBlock;
    } cases[] = {{"heap", &heap, true}, {"stack", &stack, false}, {"linear", &linear, false}};
    for (const auto& c : cases)
    {
        char* first = static_cast<char*>(c.allocator->Allocate(100, 16));
        char* second = static_cast<char*>(c.allocator->Allocate(40, 16));
        ASSERT_TRUE(first != nullptr && second != nullptr) << c.name;
        EXPECT_EQ(__asan_region_is_poisoned(first, 100), nullptr) << c.name;
        EXPECT_EQ(__asan_region_is_poisoned(second, 40), nullptr) << c.name;
        size_t end = c.wholeBlock ? c.allocator->GetPtrSize(first) : 100;
        EXPECT_TRUE(__asan_address_is_poisoned(first + end)) << c.name;
        EXPECT_TRUE(
            __asan_address_is_poisoned(second + (c.wholeBlock ? c.allocator->GetPtrSize(second) : 40)))
            << c.name;
        c.allocator->Deallocate(first);
        EXPECT_TRUE(__asan_address_is_poisoned(first)) << c.name;
        EXPECT_TRUE(__asan_address_is_poisoned(first + 99)) << c.name;
        EXPECT_EQ(__asan_region_is_poisoned(second, 40), nullptr) << c.name;
        c.allocator->Deallocate(second);
        EXPECT_TRUE(__asan_address_is_poisoned(second)) << c.name;
    }
    // A block that grows in place at the top of the stack becomes addressable
    // to its new size, and one that shrinks gives its tail back.
    char* top = static_cast<char*>(stack.Allocate(64, 16));
    top = static_cast<char*>(stack.Reallocate(top, 200, 16));
    EXPECT_EQ(__asan_region_is_poisoned(top, 200), nullptr);
    top = static_cast<char*>(stack.Reallocate(top, 32, 16));
    EXPECT_TRUE(__asan_address_is_poisoned(top + 32));
    stack.Deallocate(top);
#endif
}
