// Hot paths of the object model, each next to the baseline it is judged by:
// - dereference hit: the bare hash-map probe (no thread safety at all) and a
//   mutex-guarded probe (the obvious way to make it thread-safe);
// - object creation and destruction: plain new/delete of the same object.
#include <benchmark/benchmark.h>

#include <vector>

#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Threads/Mutex.h"
#include "Runtime/Foundation/Utilities/InitCleanup.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/EditorExtension.h"
#include "Runtime/Objects/BaseClasses/InstanceIDMap.h"
#include "Runtime/Objects/BaseClasses/PPtr.h"
#include "Testing/BenchmarkMain.h"
#include "Testing/ObjectModel/BenchmarkObjectModel.h"

namespace
{
// Must be a power of two, because the lookups wrap their index with & (kObjectCount - 1): index
// 4097 becomes 1.
constexpr int kObjectCount = 4096;
// Filled during setup and only read afterwards, so the benchmark threads can share it without a
// lock. The same goes for s_BareMap.
std::vector<int32_t> s_IDs;
InstanceIDMap::Map* s_BareMap = nullptr;
Mutex s_BaselineMutex;

void SetUpObjects()
{
    s_BareMap = new InstanceIDMap::Map(InstanceIDMap::kInitialBucketCount / 2 - 1);
    // Both reserved keys are set before the first insert: this kind of map marks free and erased
    // slots with them, so neither may be the ID of a real object.
    s_BareMap->set_empty_key(InstanceIDMap::kEmptyKey);
    s_BareMap->set_deleted_key(InstanceIDMap::kDeletedKey);
    for (int i = 0; i < kObjectCount; ++i)
    {
        Object* object = ProduceObject(EditorExtension::kClassID, 0, kMemBaseObject, kCreationModeRegister);
        s_IDs.push_back(object->GetInstanceID());
        // Holds the same ID-to-object pairs that the dereference benchmark looks up, so the
        // variants differ only in how they reach the map.
        s_BareMap->insert(InstanceIDMap::Map::value_type(object->GetInstanceID(), object));
    }
}

void PPtrDereferenceHit(benchmark::State& state)
{
    // Spreads the threads over the ID table: thread 0 starts at entry 0, thread 1 at 97 and thread
    // 7 at 679.
    size_t i = static_cast<size_t>(state.thread_index()) * 97;
    for (auto _ : state)
    {
        // The conversion from PPtr to a plain pointer does the lookup that is being measured.
        Object* object = PPtr<Object>(s_IDs[i++ & (kObjectCount - 1)]);
        benchmark::DoNotOptimize(object);
    }
}
// Wall-clock time is used so that the runs with one and with eight threads show throughput,
// including any time spent waiting.
BENCHMARK(PPtrDereferenceHit)->Threads(1)->Threads(8)->UseRealTime();

void BaselineBareMapHit(benchmark::State& state)
{
    size_t i = static_cast<size_t>(state.thread_index()) * 97;
    for (auto _ : state)
    {
        InstanceIDMap::Map::const_iterator it = s_BareMap->find(s_IDs[i++ & (kObjectCount - 1)]);
        Object* object = it != s_BareMap->end() ? it->second : nullptr;
        benchmark::DoNotOptimize(object);
    }
}
BENCHMARK(BaselineBareMapHit)->Threads(1)->Threads(8)->UseRealTime();

void BaselineMutexMapHit(benchmark::State& state)
{
    size_t i = static_cast<size_t>(state.thread_index()) * 97;
    for (auto _ : state)
    {
        // The lock covers both the probe and the read through the iterator; only the finished
        // pointer is used after unlocking.
        s_BaselineMutex.Lock();
        InstanceIDMap::Map::const_iterator it = s_BareMap->find(s_IDs[i++ & (kObjectCount - 1)]);
        Object* object = it != s_BareMap->end() ? it->second : nullptr;
        s_BaselineMutex.Unlock();
        benchmark::DoNotOptimize(object);
    }
}
BENCHMARK(BaselineMutexMapHit)->Threads(1)->Threads(8)->UseRealTime();

void IsDerivedFromLookup(benchmark::State& state)
{
    static const int kPairs[][2] = {{23, 2}, {2, 25},  {78, 6},  {135, 56},
                                    {1, 18}, {89, 27}, {224, 4}, {114, 8}};
    size_t i = 0;
    for (auto _ : state)
    {
        // The mask 7 matches the eight pairs. Cycling through them keeps the compiler from
        // reducing the lookup to one constant answer.
        const int* pair = kPairs[i++ & 7];
        benchmark::DoNotOptimize(IsDerivedFrom(pair[0], pair[1]));
    }
}
BENCHMARK(IsDerivedFromLookup);

void ProduceAndDestroyObject(benchmark::State& state)
{
    for (auto _ : state)
    {
        Object* object = ProduceObject(EditorExtension::kClassID, 0, kMemBaseObject, kCreationModeRegister);
        benchmark::DoNotOptimize(object);
        // Each object is destroyed before the next is made, so the number of live objects stays
        // level however many iterations run.
        DestroyAndFreeObject(object);
    }
}
BENCHMARK(ProduceAndDestroyObject);

void BaselineNewAndDelete(benchmark::State& state)
{
    for (auto _ : state)
    {
        EditorExtension* object = new EditorExtension(kMemBaseObject, kCreationModeRegister);
        // Lets the pointer escape, since a compiler may otherwise drop a matching new and delete
        // altogether.
        benchmark::DoNotOptimize(object);
        delete object;
    }
}
BENCHMARK(BaselineNewAndDelete);
} // namespace

namespace
{
bool SetUpBenchmarks()
{
    StartBenchmarkObjectModel();
    // Needs the object model running, because it produces real objects.
    SetUpObjects();
    return true;
}
} // namespace

ORVEX_BENCHMARK_SETUP(&SetUpBenchmarks, nullptr);
