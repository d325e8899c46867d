// Allocation, string conversion and collection costs of the managed runtime,
// each next to the system heap doing the same amount of work; and a weak
// handle's read against a strong one's plus one uncontended lock.

#include "Platform/Zembla/bench/ZemblaBenchStart.h"
#include "Platform/Zembla/Zembla.h"
#include "Platform/Zembla/corlib/CoreClasses.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

namespace
{
using namespace zembla;

class SmallObject : public Object
{
    ZEMBLA_CLASS(SmallObject, Object)
public:
    Ref<Object> next;
    int32_t value;
};

const char kText[] = "The quick brown fox \xC3\xA9 jumps over 12 lazy dogs";

void ObjectNew(benchmark::State& state)
{
    Class* klass = ClassOf<SmallObject>();
    for (auto _ : state)
        benchmark::DoNotOptimize(zembla_object_new(klass));
}
BENCHMARK(ObjectNew);

void MallocSameSize(benchmark::State& state)
{
    const size_t size = static_cast<size_t>(ClassOf<SmallObject>()->instanceSize);
    for (auto _ : state)
    {
        void* memory = std::calloc(1, size);
        benchmark::DoNotOptimize(memory);
        std::free(memory);
    }
}
BENCHMARK(MallocSameSize);

void StringFromUtf8AndBack(benchmark::State& state)
{
    char out[256];
    for (auto _ : state)
    {
        String* string = zembla_string_new(kText);
        benchmark::DoNotOptimize(zembla_utf16_to_utf8(string->Chars(), string->Length(), out, sizeof(out)));
    }
}
BENCHMARK(StringFromUtf8AndBack);

void MallocCopyOfTheSameText(benchmark::State& state)
{
    const size_t length = std::strlen(kText);
    char out[256];
    for (auto _ : state)
    {
        char* copy = static_cast<char*>(std::malloc(length * 2 + 24));
        std::memcpy(copy, kText, length);
        std::memcpy(out, copy, length);
        benchmark::DoNotOptimize(out);
        std::free(copy);
    }
}
BENCHMARK(MallocCopyOfTheSameText);

void ArrayNew(benchmark::State& state)
{
    Class* element = ClassOf<int32_t>();
    const int32_t length = static_cast<int32_t>(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(zembla_array_new(element, length));
}
BENCHMARK(ArrayNew)->Arg(16)->Arg(1024);

void MallocArraySize(benchmark::State& state)
{
    const size_t bytes = kArrayFirstElementOffset + static_cast<size_t>(state.range(0)) * 4;
    for (auto _ : state)
    {
        void* memory = std::calloc(1, bytes);
        benchmark::DoNotOptimize(memory);
        std::free(memory);
    }
}
BENCHMARK(MallocArraySize)->Arg(16)->Arg(1024);

// A full collection while a million small objects, chained into a list, stay reachable.
void FullCollectionWithMillionLiveObjects(benchmark::State& state)
{
    static Ref<SmallObject> s_Head; // a managed static keeps the chain alive
    s_Head = nullptr;
    for (int32_t i = 0; i < 1000000; ++i)
    {
        Ref<SmallObject> node = New<SmallObject>();
        node->next = s_Head;
        node->value = i;
        s_Head = node;
    }
    for (auto _ : state)
        zembla_gc_collect();
    s_Head = nullptr;
}
BENCHMARK(FullCollectionWithMillionLiveObjects)->Unit(benchmark::kMillisecond)->Iterations(10);

void MallocFreeMillionSmallBlocks(benchmark::State& state)
{
    const size_t size = static_cast<size_t>(ClassOf<SmallObject>()->instanceSize);
    static void* s_Blocks[1000000];
    for (auto _ : state)
    {
        for (void*& block : s_Blocks)
            block = std::malloc(size);
        for (void* block : s_Blocks)
            std::free(block);
    }
}
BENCHMARK(MallocFreeMillionSmallBlocks)->Unit(benchmark::kMillisecond)->Iterations(10);

// A weak handle's target read, which takes the collector's lock.
void WeakHandleRead(benchmark::State& state)
{
    Ref<SmallObject> object = New<SmallObject>();
    const uint32_t handle = zembla_gchandle_new_weakref(object.Get());
    for (auto _ : state)
        benchmark::DoNotOptimize(zembla_gchandle_get_target(handle));
    zembla_gchandle_free(handle);
}
BENCHMARK(WeakHandleRead);

// A strong handle's target read plus one uncontended lock and unlock: the
// weak read's cost without the collector.
void StrongHandleReadAndOneLock(benchmark::State& state)
{
    Ref<SmallObject> object = New<SmallObject>();
    const uint32_t handle = zembla_gchandle_new(object.Get(), false);
    std::mutex mutex;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(zembla_gchandle_get_target(handle));
        mutex.lock();
        benchmark::ClobberMemory();
        mutex.unlock();
    }
    zembla_gchandle_free(handle);
}
BENCHMARK(StrongHandleReadAndOneLock);
} // namespace

namespace
{
void ZemblaDescribe(ClassBuilder<SmallObject>& c)
{
    c.Name("AppScripts", "SmallObject").Image("AppScripts").Flags(kTypeAttrPublic);
    ZEMBLA_FIELD(c, SmallObject, next, kFieldAttrPublic);
    ZEMBLA_FIELD(c, SmallObject, value, kFieldAttrPublic);
}
} // namespace

int main(int argc, char** argv)
{
    if (!StartZemblaForBenchmarks({"mscorlib.dll", "AppScripts.dll"}))
        return 1;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
