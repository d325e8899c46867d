#include "Platform/Zembla/Zembla.h"
#include "Platform/Zembla/tests/ScriptClasses.h"
#include "Platform/Zembla/tests/TestClasses.h"
#include "Platform/Zembla/tests/ZemblaTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

using namespace zembla;
using zembla_test::Finalizable;
using zembla_test::TestState;
using zembla_test::Tracked;

namespace
{
__attribute__((noinline)) void DropFinalizable()
{
    Ref<Finalizable> object = New<Finalizable>();
    object->tag = 1;
}

__attribute__((noinline)) void DropTracked(int32_t id)
{
    Ref<Tracked> garbage = New<Tracked>();
    garbage->id = id;
}

__attribute__((noinline)) void ScrubStack()
{
    volatile char scratch[64 * 1024];
    for (size_t i = 0; i < sizeof(scratch); ++i)
        scratch[i] = 0;
}

Ref<Tracked> NewTracked(int32_t id, Ref<Object> next = nullptr)
{
    Ref<Tracked> tracked = New<Tracked>();
    tracked->id = id;
    tracked->next = next;
    return tracked;
}

struct WalkRecord
{
    std::vector<int32_t> ids;
    int32_t batches = 0;
};

void RecordFound(Object** objects, int32_t count, void* userData)
{
    auto* record = static_cast<WalkRecord*>(userData);
    ++record->batches;
    for (int32_t i = 0; i < count; ++i)
        record->ids.push_back(static_cast<Tracked*>(objects[i])->id);
}

int g_WorldStops = 0;
int g_WorldStarts = 0;
} // namespace

TEST(Threads, UnattachedThreadIsRefusedManagedWorkWithAClearError)
{
    Method* add = zembla_class_find_method(ClassOf<zembla_test::Circle>(), "Add", 2, 0);
    zembla::testing::TakeRuntimeErrors();
    bool refusedInvoke = false, refusedAllocation = false, notMain = false;
    std::thread worker([&] {
        int32_t a = 1, b = 2;
        void* args[] = {&a, &b};
        Object* exception = reinterpret_cast<Object*>(1);
        refusedInvoke = zembla_runtime_invoke(add, nullptr, args, &exception) == nullptr && exception == nullptr;
        refusedAllocation = zembla_object_new(ClassOf<Tracked>()) == nullptr && zembla_string_new("x") == nullptr;
        notMain = !zembla_thread_is_main() && zembla_run_finalizers() == 0;
    });
    worker.join();
    EXPECT_TRUE(refusedInvoke);
    EXPECT_TRUE(refusedAllocation);
    EXPECT_TRUE(notMain);
    const std::string errors = zembla::testing::TakeRuntimeErrors();
    EXPECT_NE(errors.find("zembla_runtime_invoke refused: the calling thread is not attached to the domain"),
              std::string::npos)
        << errors;
    EXPECT_NE(errors.find("managed allocation refused"), std::string::npos);
    EXPECT_TRUE(zembla_thread_is_main());
}

TEST(Threads, FinalizerRunsOnceOnTheMainThreadAfterItsObjectIsUnreachable)
{
    zembla_gc_collect();
    TestState().finalized = 0;
    DropFinalizable();
    ScrubStack();
    // A collection asked for by another thread only queues the finalizer.
    std::thread worker([] {
        ManagedThread* thread = zembla_thread_attach(zembla_get_domain());
        zembla_gc_collect();
        zembla_thread_detach(thread);
    });
    worker.join();
    EXPECT_EQ(TestState().finalized, 0);
    zembla_gc_collect();
    zembla_run_finalizers();
    EXPECT_EQ(TestState().finalized, 1);
    EXPECT_TRUE(TestState().finalizedOnMainThread);
    zembla_gc_collect();
    EXPECT_EQ(zembla_run_finalizers(), 0);
    EXPECT_EQ(TestState().finalized, 1);
}

TEST(Threads, LivenessWalkFindsExactlyTheReachableInstancesOfTheFilterClass)
{
    Tracked::s_Chain = NewTracked(1, NewTracked(2, String::FromUtf8("not tracked")));
    Ref<Array<Ref<Object>>> root = Array<Ref<Object>>::New(3);
    (*root)[0] = NewTracked(11);
    (*root)[1] = NewTracked(12, NewTracked(13));
    (*root)[2] = New<zembla_test::Circle>();
    Ref<Tracked> onlyOnTheStack = NewTracked(50);
    DropTracked(99);
    ScrubStack();

    WalkRecord record;
    g_WorldStops = g_WorldStarts = 0;
    LivenessWalk* walk = zembla_liveness_calculation_begin(
        ClassOf<Tracked>(), 100, &RecordFound, &record, [] { ++g_WorldStops; }, [] { ++g_WorldStarts; });
    ASSERT_NE(walk, nullptr);
    EXPECT_EQ(g_WorldStops, 1);
    zembla_liveness_calculation_from_statics(walk);
    std::vector<int32_t> fromStatics = record.ids;
    std::sort(fromStatics.begin(), fromStatics.end());
    EXPECT_EQ(fromStatics, (std::vector<int32_t>{1, 2}));
    zembla_liveness_calculation_from_root(root.Get(), walk);
    zembla_liveness_calculation_from_root(root.Get(), walk); // each object once per walk
    zembla_liveness_calculation_end(walk);
    EXPECT_EQ(g_WorldStarts, 1);
    std::sort(record.ids.begin(), record.ids.end());
    EXPECT_EQ(record.ids, (std::vector<int32_t>{1, 2, 11, 12, 13}));
    EXPECT_EQ(onlyOnTheStack->id, 50);

    WalkRecord limited;
    walk = zembla_liveness_calculation_begin(ClassOf<Tracked>(), 2, &RecordFound, &limited, nullptr, nullptr);
    zembla_liveness_calculation_from_root(root.Get(), walk);
    zembla_liveness_calculation_end(walk);
    EXPECT_EQ(limited.ids.size(), 2u);
    Tracked::s_Chain = nullptr;
}
