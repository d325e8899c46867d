// Loading a file of 10,000 small objects: read as one list on the loading
// thread and integrated on the main thread through a load operation, against
// the baseline of reading and constructing them one by one on the main thread
// (each one loaded on demand).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

#include "Runtime/Files/AsyncRead/AsyncReadManager.h"
#include "Runtime/Files/FileSystem/FileSystem.h"
#include "Runtime/Files/Loading/LoadOperation.h"
#include "Runtime/Files/Loading/PreloadManager.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Utilities/InitCleanup.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/InstanceIDMap.h"
#include "Runtime/Objects/BaseClasses/PPtr.h"
#include "Runtime/Serialize/PPtrTransfer.h"
#include "Runtime/Serialize/Persistent/PersistentManager.h"
#include "Runtime/Serialize/Transfer/ConvertingRead.h"
#include "Runtime/Serialize/Transfer/PPtrRemap.h"
#include "Runtime/Serialize/Transfer/StreamRead.h"
#include "Runtime/Serialize/Transfer/StreamWrite.h"
#include "Runtime/Serialize/Transfer/SwappedStreamRead.h"
#include "Runtime/Serialize/Transfer/TypeTreeBuild.h"
#include "Testing/BenchmarkMain.h"
#include "Testing/ObjectModel/SerializedFileWriter.cpp"
#include "Testing/ObjectModel/ChainedObjectFile.h"

namespace
{
// Both benchmarks share one frame: with the timer paused they create the managers and map the
// fixture's objects to instance IDs, then time only the loading, and pause again to delete what
// was loaded. The setup hook registers the class and writes the fixture once, before the runs, and
// the path it leaves in a global is what the ID mapping and the final removal rely on. The two
// timed parts differ in who reads: one queues a single operation for the whole list and polls it,
// the other asks for the objects in turn.
constexpr int kBenchAssetClassID = 10;
constexpr int kObjectCount = 10000;

class BenchAsset : public Object
{
public:
    BenchAsset(MemoryLabel label, CreationMode mode) : Object(label, mode) {}
    int GetClassID() const override { return kBenchAssetClassID; }
    // The overrides below all instantiate this template, so the field names and their order here
    // shape the written data, the type tree and the reads alike.
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Value, "m_Value");
        transfer.Transfer(m_Reference, "m_Reference");
    }
    void TransferWrite(StreamWrite& t) override { Transfer(t); }
    void TransferRead(StreamRead& t) override { Transfer(t); }
    void TransferRemap(PPtrRemap& t) override { Transfer(t); }
    void TransferTypeTree(TypeTreeBuild& t) override { Transfer(t); }
    void TransferSwappedRead(SwappedStreamRead& t) override { Transfer(t); }
    void TransferConvertingRead(ConvertingRead& t) override { Transfer(t); }

    int32_t m_Value = 0;
    PPtr<Object> m_Reference;
};

std::string s_Path;

void WriteFixture()
{
    s_Path =
        WriteChainedObjectFile(kBenchAssetClassID, kObjectCount, "/tmp/orvex-persist-bench-XXXXXX", "assets");
}

std::vector<int32_t> MapIDs()
{
    // Local IDs start at 1, so ids[i] belongs to local ID i + 1: ids[0] to local ID 1, and
    // ids.back() to local ID 10,000.
    std::vector<int32_t> ids;
    for (int i = 1; i <= kObjectCount; ++i)
        ids.push_back(GetPersistentManager().InstanceIDFromPathAndLocalID(s_Path.c_str(), i));
    return ids;
}

void Teardown(const std::vector<int32_t>& ids)
{
    // The persistent manager goes first, then each object is looked up by its instance ID and
    // deleted. Objects left alive would already be present in the next iteration, which would then
    // have little to load.
    DestroyPersistentManager();
    for (int32_t id : ids)
        DeleteObjectLocked(GetInstanceIDMap()->Find(id));
}

void BM_LoadOperationOnLoadingThread(benchmark::State& state)
{
    for (auto _ : state)
    {
        state.PauseTiming();
        CreateAsyncReadManager();
        CreatePersistentManager();
        std::vector<int32_t> ids = MapIDs();
        state.ResumeTiming();

        LoadOperation* operation = new LoadOperation(ids.data(), kObjectCount);
        GetPreloadManager().AddToQueue(operation);
        // This thread has to keep calling UpdateStep for the integration to advance, so the time
        // includes turns spent waiting for the loading thread. The operation is released only
        // after the loop, since IsDone is still called on it until then.
        while (!operation->IsDone())
            GetPreloadManager().UpdateStep();
        operation->Release();

        state.PauseTiming();
        // Samples only the last object of the list, outside the timed part.
        if (GetInstanceIDMap()->Find(ids.back()) == nullptr)
            state.SkipWithError("not integrated");
        Teardown(ids);
        state.ResumeTiming();
    }
}

void BM_BaselineLoadEachOnMainThread(benchmark::State& state)
{
    for (auto _ : state)
    {
        state.PauseTiming();
        CreateAsyncReadManager();
        CreatePersistentManager();
        std::vector<int32_t> ids = MapIDs();
        state.ResumeTiming();

        // Goes through the same IDs in the same order as the list given to the load operation, so
        // both benchmarks load the same objects.
        for (int32_t id : ids)
            benchmark::DoNotOptimize(LoadObjectByInstanceID(id));

        state.PauseTiming();
        Teardown(ids);
        state.ResumeTiming();
    }
}

BENCHMARK(BM_LoadOperationOnLoadingThread)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(7)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_BaselineLoadEachOnMainThread)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(7)
    ->ReportAggregatesOnly(true);
} // namespace

namespace
{
bool SetUpBenchmarks()
{
    // Pulls the remapping transfer in ahead of the libraries that use it, so
    // that the link does not depend on the order of the mutually linked ones.
    {
        PPtrRemap remap(0, false);
        (void)remap;
    }
    InitNativeClassRegistrations();
    RegisterBaseClassIfNeeded(0);
    // The ID must equal the one GetClassID returns and the one written to the fixture, which is
    // why all three places use kBenchAssetClassID.
    RegisterObjectClass(kBenchAssetClassID, 0, "BenchAsset", sizeof(BenchAsset),
                        &ProduceObjectOfClass<BenchAsset>, false);
    InitializeClassRegistry();
    CreateFileSystem();
    WriteFixture();
    return true;
}

void TearDownBenchmarks()
{
    ReleasePreloadManager();
    std::remove(s_Path.c_str());
    DestroyFileSystem();
}
} // namespace

ORVEX_BENCHMARK_SETUP(&SetUpBenchmarks, &TearDownBenchmarks);
