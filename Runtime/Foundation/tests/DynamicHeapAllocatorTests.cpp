#include <gtest/gtest.h>

#include "Runtime/Foundation/Memory/DynamicHeapAllocator.h"
#include "Runtime/Foundation/Memory/LowLevelAllocator.h"
#include "Runtime/Foundation/Memory/Tlsf.h"

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

namespace
{
typedef DynamicHeapAllocator<LowLevelAllocator> Heap;
constexpr size_t kPoolSize = 65536;
} // namespace

TEST(DynamicHeapAllocator, PoolIsReleasedWithItsLastBlock)
{
    Heap heap(kPoolSize, 0, true, nullptr, "test heap");
    void* first = heap.Allocate(100, 16);
    void* second = heap.Allocate(200, 16);
    EXPECT_EQ(1, heap.GetPoolCount());
    EXPECT_EQ(kPoolSize, heap.GetReservedBytes());
    EXPECT_EQ(2, heap.GetAllocationCount());
    EXPECT_GE(heap.GetUsedBytes(), 300u);

    heap.Deallocate(first);
    EXPECT_EQ(kPoolSize, heap.GetReservedBytes());
    heap.Deallocate(second);
    EXPECT_EQ(0, heap.GetPoolCount());
    EXPECT_EQ(0u, heap.GetReservedBytes());
    EXPECT_EQ(0u, heap.GetUsedBytes());
    EXPECT_FALSE(heap.Contains(first));
}

TEST(DynamicHeapAllocator, RequestSizesPickPoolsOrTheSystem)
{
    Heap heap(kPoolSize, 0, true, nullptr, "test heap");
    const size_t belowQuarter = kPoolSize / 4 - 1;
    // Three requests just below a quarter fill most of a pool; the fourth needs a new one.
    std::vector<void*> blocks;
    for (int i = 0; i < 3; ++i)
        blocks.push_back(heap.Allocate(belowQuarter, 16));
    EXPECT_EQ(1, heap.GetPoolCount());
    blocks.push_back(heap.Allocate(belowQuarter, 16));
    EXPECT_EQ(2, heap.GetPoolCount());
    for (int i = 0; i < 2; ++i)
        blocks.push_back(heap.Allocate(belowQuarter, 16));
    EXPECT_EQ(2, heap.GetPoolCount());
    for (void* block : blocks)
        EXPECT_NE(nullptr, heap.FindPool(block));

    // Exactly a quarter: only the front pool is tried, then the system.
    void* quarter = heap.Allocate(kPoolSize / 4, 16);
    EXPECT_EQ(2, heap.GetPoolCount());
    EXPECT_EQ(nullptr, heap.FindPool(quarter));
    EXPECT_TRUE(heap.Contains(quarter));
    EXPECT_EQ(kPoolSize / 4, heap.GetPtrSize(quarter));
    // A pool's size or more always goes to the system.
    void* large = heap.Allocate(kPoolSize, 16);
    EXPECT_EQ(nullptr, heap.FindPool(large));
    EXPECT_EQ(2 * kPoolSize + kPoolSize / 4 + kPoolSize, heap.GetReservedBytes());

    blocks.push_back(quarter);
    blocks.push_back(large);
    for (void* ptr : blocks)
        EXPECT_TRUE(heap.TryDeallocate(ptr));
    EXPECT_EQ(0u, heap.GetReservedBytes());
    EXPECT_EQ(0u, heap.GetOverheadBytes());
    EXPECT_EQ(0, heap.GetAllocationCount());
}

TEST(DynamicHeapAllocator, ForeignPointerIsNotDeallocated)
{
    Heap heap(kPoolSize, 0, true, nullptr, "test heap");
    void* own = heap.Allocate(64, 16);
    int local = 0;
    EXPECT_FALSE(heap.Contains(&local));
    EXPECT_FALSE(heap.TryDeallocate(&local));
    EXPECT_EQ(1, heap.GetAllocationCount());
    heap.Deallocate(own);
}

TEST(DynamicHeapAllocator, ChurnKeepsContentsAndAccounts)
{
    Heap heap(kPoolSize, 512, true, nullptr, "test heap");
    std::mt19937 random(99);
    struct Live
    {
        unsigned char* ptr;
        size_t size;
        unsigned char pattern;
    };
    std::vector<Live> live;
    for (int step = 0; step < 20000; ++step)
    {
        if (live.size() < 300 && random() % 3 != 0)
        {
            const size_t size = random() % 8 == 0 ? 1 + random() % 40000 : 1 + random() % 600;
            const int alignment = 16 << (random() % 3);
            unsigned char* ptr = static_cast<unsigned char*>(heap.Allocate(size, alignment));
            ASSERT_NE(nullptr, ptr);
            ASSERT_EQ(0u, reinterpret_cast<uintptr_t>(ptr) % alignment);
            const unsigned char pattern = static_cast<unsigned char>(step);
            memset(ptr, pattern, size);
            live.push_back({ptr, size, pattern});
        }
        else if (!live.empty())
        {
            const size_t index = random() % live.size();
            Live& block = live[index];
            for (size_t i = 0; i < block.size; ++i)
                ASSERT_EQ(block.pattern, block.ptr[i]);
            if (random() % 2 == 0)
            {
                heap.Deallocate(block.ptr);
                block = live.back();
                live.pop_back();
            }
            else
            {
                const size_t size = 1 + random() % 5000;
                unsigned char* moved = static_cast<unsigned char*>(heap.Reallocate(block.ptr, size, 16));
                ASSERT_NE(nullptr, moved);
                const size_t kept = size < block.size ? size : block.size;
                for (size_t i = 0; i < kept; ++i)
                    ASSERT_EQ(block.pattern, moved[i]);
                memset(moved, block.pattern, size);
                block.ptr = moved;
                block.size = size;
            }
        }
        if (step % 2000 == 0)
        {
            size_t pooled = 0;
            for (const Live& block : live)
            {
                if (HeapPool* pool = heap.FindPool(block.ptr))
                {
                    pooled += TlsfBlockSize(block.ptr);
                    ASSERT_EQ(0, TlsfCheck(pool->tlsf));
                }
                else
                    pooled += block.size;
            }
            ASSERT_EQ(pooled, heap.GetUsedBytes());
            ASSERT_EQ(static_cast<int>(live.size()), heap.GetAllocationCount());
        }
    }
    EXPECT_TRUE(heap.VerifyHeap());
    for (const Live& block : live)
        heap.Deallocate(block.ptr);
    EXPECT_EQ(0u, heap.GetReservedBytes());
    EXPECT_EQ(0, heap.GetPoolCount());
}

TEST(DynamicHeapAllocator, SystemRefusalAfterFiveAttemptsYieldsNull)
{
    Heap heap(kPoolSize, 0, true, nullptr, "test heap");
    EXPECT_EQ(nullptr, heap.Allocate(size_t(1) << 50, 16));
    EXPECT_EQ(0u, heap.GetReservedBytes());
    EXPECT_EQ(0, heap.GetAllocationCount());
}
