#include "Platform/Zembla/Zembla.h"
#include "Platform/Zembla/tests/TestClasses.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <utility>

using namespace zembla;
using zembla_test::Circle;

namespace
{
constexpr int32_t kManyObjects = 1000000;

// Allocates in a frame of its own, so no reference survives on the caller's stack.
__attribute__((noinline)) uint32_t AllocateReachableOnlyByHandle(bool weak)
{
    Ref<Circle> circle = New<Circle>();
    circle->label = String::FromUtf8("held");
    return weak ? zembla_gchandle_new_weakref(circle.Get()) : zembla_gchandle_new(circle.Get(), false);
}

__attribute__((noinline)) void AllocateAndDropMany()
{
    Ref<Array<Ref<Object>>> all = Array<Ref<Object>>::New(kManyObjects);
    for (int32_t i = 0; i < kManyObjects; ++i)
        (*all)[i] = New<zembla_test::Shape>();
}

constexpr int32_t kArrayLength = 4096;

// Both arrays are reachable only through strong handles: the one of ints
// (pointer-free, not scanned) and the one of references, whose elements are
// reachable only through it.
__attribute__((noinline)) void AllocateArraysHeldByHandles(uint32_t& intsHandle, uint32_t& circlesHandle)
{
    Ref<Array<int32_t>> ints = Array<int32_t>::NewUninitialized(kArrayLength);
    for (int32_t i = 0; i < kArrayLength; ++i)
        (*ints)[i] = i * 7 - 1000;
    Ref<Array<Ref<Circle>>> circles = Array<Ref<Circle>>::New(16);
    for (int32_t i = 0; i < circles->Length(); ++i)
    {
        (*circles)[i] = New<Circle>();
        (*circles)[i]->label = String::FromUtf8("circle " + std::to_string(i));
    }
    intsHandle = zembla_gchandle_new(ints.Get(), false);
    circlesHandle = zembla_gchandle_new(circles.Get(), false);
}

// Leaves freed pointer-free blocks full of ones for later allocations to reuse.
__attribute__((noinline)) void AllocateAndDropFilledArrays(int32_t length = kArrayLength, int count = 64)
{
    for (int i = 0; i < count; ++i)
    {
        Ref<Array<int32_t>> ints = Array<int32_t>::NewUninitialized(length);
        std::fill(ints->begin(), ints->end(), -1);
    }
}

// Clears the part of the stack the dropped frames used, so that stale
// copies of references do not hold objects for the conservative scan.
__attribute__((noinline)) void ScrubStack()
{
    volatile char scratch[64 * 1024];
    for (size_t i = 0; i < sizeof(scratch); ++i)
        scratch[i] = 0;
}
} // namespace

TEST(Heap, DroppedObjectsAreCollectedAndTheHeapShrinksBack)
{
    zembla_gc_collect();
    const size_t before = zembla_gc_get_used_size();
    // Made on a thread that then ends, so that no stale copy of the array's
    // address survives on this stack or in a register the collector scans.
    std::thread maker(
        []
        {
            ManagedThread* thread = zembla_thread_attach(zembla_get_domain());
            AllocateAndDropMany();
            zembla_thread_detach(thread);
        });
    maker.join();
    const size_t peak = zembla_gc_get_used_size();
    EXPECT_GT(peak,
              before + static_cast<size_t>(kManyObjects) * ClassOf<zembla_test::Shape>()->instanceSize / 2);
    ScrubStack();
    zembla_gc_collect();
    const size_t after = zembla_gc_get_used_size();
    EXPECT_LT(after, before + (peak - before) / 10) << "before " << before << " peak " << peak;
}

TEST(Heap, ObjectsReachableOnlyThroughAStrongHandleSurvive)
{
    const uint32_t handle = AllocateReachableOnlyByHandle(false);
    ASSERT_NE(handle, 0u);
    ScrubStack();
    for (int i = 0; i < 3; ++i)
    {
        zembla_gc_collect();
        AllocateAndDropMany();
    }
    auto* circle = static_cast<Circle*>(zembla_gchandle_get_target(handle));
    ASSERT_NE(circle, nullptr);
    EXPECT_EQ(zembla_object_get_class(circle), ClassOf<Circle>());
    EXPECT_EQ(circle->label->ToUtf8(), "held");
    zembla_gchandle_free(handle);
    EXPECT_EQ(zembla_gchandle_get_target(handle), nullptr);
    zembla_gchandle_free(handle); // a second free does nothing
}

TEST(Heap, WeakHandlesForgetCollectedObjects)
{
    Ref<Circle> kept = New<Circle>();
    const uint32_t keptHandle = zembla_gchandle_new_weakref(kept.Get());
    // The lost object is made on a thread that then ends, so no stale copy of
    // its address survives on a stack or in a register the collector scans.
    uint32_t lostHandle = 0;
    std::thread maker(
        [&]
        {
            ManagedThread* thread = zembla_thread_attach(zembla_get_domain());
            lostHandle = AllocateReachableOnlyByHandle(true);
            zembla_thread_detach(thread);
        });
    maker.join();
    ScrubStack();
    zembla_gc_collect();
    EXPECT_EQ(zembla_gchandle_get_target(keptHandle), kept.Get());
    EXPECT_EQ(zembla_gchandle_get_target(lostHandle), nullptr);
    zembla_gchandle_free(keptHandle);
    zembla_gchandle_free(lostHandle);
}

TEST(Heap, HandlesAreNonZeroAndReused)
{
    Ref<Circle> circle = New<Circle>();
    const uint32_t first = zembla_gchandle_new(circle.Get(), true);
    EXPECT_NE(first, 0u);
    zembla_gchandle_free(first);
    const uint32_t second = zembla_gchandle_new(circle.Get(), true);
    EXPECT_EQ(second, first);
    zembla_gchandle_free(second);
    EXPECT_EQ(zembla_gchandle_get_target(0), nullptr);
    EXPECT_EQ(zembla_gchandle_get_target(12345678), nullptr);
}

TEST(Heap, AttachedThreadsAllocateAndTheirStacksAreScanned)
{
    EXPECT_NE(zembla_thread_current(), nullptr) << "start-up attached the main thread";
    bool unattachedBefore = false;
    bool survived = false;
    bool detached = false;
    std::thread worker(
        [&]
        {
            unattachedBefore = zembla_thread_current() == nullptr;
            ManagedThread* thread = zembla_thread_attach(zembla_get_domain());
            Ref<Circle> local = New<Circle>();
            local->label = String::FromUtf8("worker");
            for (int i = 0; i < 2; ++i)
            {
                AllocateAndDropMany();
                zembla_gc_collect();
            }
            survived = local->label->ToUtf8() == "worker";
            zembla_thread_detach(thread);
            detached = zembla_thread_current() == nullptr;
        });
    worker.join();
    EXPECT_TRUE(unattachedBefore);
    EXPECT_TRUE(survived);
    EXPECT_TRUE(detached);
    EXPECT_EQ(zembla_thread_attach(nullptr), nullptr);
}

TEST(Heap, ArraysKeepTheirValuesAndElementsAcrossCollections)
{
    uint32_t intsHandle = 0;
    uint32_t circlesHandle = 0;
    AllocateArraysHeldByHandles(intsHandle, circlesHandle);
    ScrubStack();
    for (int i = 0; i < 3; ++i)
    {
        zembla_gc_collect();
        AllocateAndDropMany();
    }
    auto* ints = static_cast<Array<int32_t>*>(zembla_gchandle_get_target(intsHandle));
    auto* circles = static_cast<Array<Ref<Circle>>*>(zembla_gchandle_get_target(circlesHandle));
    ASSERT_NE(ints, nullptr);
    ASSERT_NE(circles, nullptr);
    EXPECT_FALSE(zembla_object_get_class(ints)->hasReferences);
    EXPECT_TRUE(zembla_object_get_class(circles)->hasReferences);
    ASSERT_EQ(ints->Length(), kArrayLength);
    for (int32_t i = 0; i < kArrayLength; ++i)
        ASSERT_EQ((*ints)[i], i * 7 - 1000) << "element " << i;
    ASSERT_EQ(circles->Length(), 16);
    for (int32_t i = 0; i < circles->Length(); ++i)
    {
        ASSERT_FALSE((*circles)[i].IsNull()) << "element " << i;
        EXPECT_EQ(zembla_object_get_class((*circles)[i].Get()), ClassOf<Circle>());
        EXPECT_EQ((*circles)[i]->label->ToUtf8(), "circle " + std::to_string(i));
    }
    zembla_gchandle_free(intsHandle);
    zembla_gchandle_free(circlesHandle);
}

TEST(Heap, NewArraysAreZeroedWhereTheirMemoryWasUsedBefore)
{
    // Small blocks, and large ones (cleared past the cache) whose ends are not
    // whole cache lines.
    for (const auto& [length, count] :
         {std::pair{kArrayLength, 64}, std::pair{(256 << 10) / 4 + 3, 16}, std::pair{(1 << 20) / 4 + 13, 16}})
    {
        AllocateAndDropFilledArrays(length, count);
        ScrubStack();
        zembla_gc_collect();
        for (int i = 0; i < count; ++i)
        {
            Ref<Array<int32_t>> ints = Array<int32_t>::New(length);
            ASSERT_EQ(ints->Length(), length);
            ASSERT_TRUE(std::all_of(ints->begin(), ints->end(), [](int32_t value) { return value == 0; }))
                << "array " << i << " of " << length;
        }
    }
    // Elements that are references are cleared even when the caller asks for no clearing.
    AllocateAndDropMany();
    ScrubStack();
    zembla_gc_collect();
    Ref<Array<Ref<Object>>> references = Array<Ref<Object>>::NewUninitialized(kArrayLength);
    EXPECT_TRUE(std::all_of(references->begin(), references->end(),
                            [](const Ref<Object>& value) { return value.IsNull(); }));
}
