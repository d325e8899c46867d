// One unused-asset collection over 100,000 live objects (goal: under 100 ms):
// 50,000 assets referred to in a chain from scene components and 50,000
// unreferenced ones that are deleted, against a plain walk over the same
// instance-ID map that only reads every object's flags.
#include <benchmark/benchmark.h>

#include <vector>

#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Utilities/InitCleanup.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/Component.h"
#include "Runtime/Objects/BaseClasses/GameManagerTable.h"
#include "Runtime/Objects/BaseClasses/MessageHandler.h"
#include "Runtime/Objects/BaseClasses/ModuleCallbacks.h"
#include "Runtime/Objects/BaseClasses/NamedObject.h"
#include "Runtime/Objects/BaseClasses/PPtr.h"
#include "Runtime/Objects/GarbageCollection/BatchDelete.h"
#include "Runtime/Objects/GarbageCollection/GenericSlowGarbageCollector.h"
#include "Runtime/Serialize/PPtrTransfer.h"
#include "Runtime/Serialize/Transfer/PPtrRemap.h"
#include "Testing/BenchmarkMain.h"
#include "Testing/ObjectModel/BenchmarkObjectModel.h"

namespace
{
// Shared among 1,000 holders, this gives chains of 50 assets. With the unused assets and the
// holders themselves, Populate makes 101,000 objects.
constexpr int kReferencedCount = 50000;
constexpr int kUnusedCount = 50000;
constexpr int kHolderCount = 1000;

// Reports its single reference through TransferRemap, so code that visits references with a
// PPtrRemap can follow a chain from asset to asset.
class LinkedAsset : public NamedObject
{
public:
    LinkedAsset(MemoryLabel label, CreationMode mode) : NamedObject(label, mode) {}
    void TransferRemap(PPtrRemap& transfer) override { transfer.Transfer(m_Next, "m_Next"); }
    PPtr<Object> m_Next;
};

// The start of a chain. Being a component and not an asset, it stands for the scene side of the
// references.
class Holder : public Component
{
public:
    Holder(MemoryLabel label, CreationMode mode) : Component(label, mode) {}
    void TransferRemap(PPtrRemap& transfer) override { transfer.Transfer(m_Asset, "m_Asset"); }
    PPtr<Object> m_Asset;
};

std::vector<Object*> s_Kept;

// Produces the object from its C++ type instead of a class ID, so these local classes need no
// factory of their own. The instance ID is allocated in a separate step, which is what lets PPtr
// and the instance-ID map find the object.
template <class T> T& Make()
{
    return *static_cast<T*>(
        AllocateInstanceID(ProduceObjectOfClass<T>(kMemBaseObject, kCreationModeRegister)));
}

// Holders each lead a chain of referenced assets; the unused assets stand alone.
void Populate()
{
    const int chain = kReferencedCount / kHolderCount;
    for (int h = 0; h < kHolderCount; ++h)
    {
        Holder& holder = Make<Holder>();
        s_Kept.push_back(&holder);
        LinkedAsset* previous = nullptr;
        for (int i = 0; i < chain; ++i)
        {
            LinkedAsset& asset = Make<LinkedAsset>();
            // The first asset hangs on the holder and each later one on the asset before it:
            // holder, asset 0, asset 1 and so on to asset 49. Reaching the last one takes 50
            // steps, so marking has to follow references in depth.
            if (previous != nullptr)
                previous->m_Next = PPtr<Object>(&asset);
            else
                holder.m_Asset = PPtr<Object>(&asset);
            previous = &asset;
        }
    }
    for (int i = 0; i < kUnusedCount; ++i)
        Make<LinkedAsset>();
}

void UnloadUnusedAssetsOver100kObjects(benchmark::State& state)
{
    for (auto _ : state)
    {
        state.PauseTiming();
        Populate();
        state.ResumeTiming();
        // The only timed step. A collection deletes its unused assets, so each iteration needs a
        // freshly populated set.
        UnloadUnusedAssets(false);
        state.PauseTiming();
        std::vector<int32_t> ids;
        // The IDs are gathered first and deleted afterwards, so the map is not changed while it is
        // being walked. The list takes in whatever the map holds, not just what Populate made.
        GetInstanceIDMap()->ForEach([&](int32_t id, Object*) { ids.push_back(id); });
        BatchDeleteObjects(ids.data(), ids.size());
        // These pointers refer to objects just given up for deletion, so they are dropped before
        // the next Populate adds new ones.
        s_Kept.clear();
        state.ResumeTiming();
    }
    // An item is one collection.
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(UnloadUnusedAssetsOver100kObjects)->Unit(benchmark::kMillisecond);

void BaselineWalkOver100kObjects(benchmark::State& state)
{
    // Once is enough here, as the walk only reads and leaves the objects as they were.
    Populate();
    for (auto _ : state)
    {
        uint32_t sum = 0;
        // Adding up the flags forces a read of each object and not just of its map entry. The sum
        // has no meaning and may wrap, which is well defined for an unsigned type.
        GetInstanceIDMap()->ForEach([&](int32_t, Object* object) { sum += object->GetFlagsWord(); });
        benchmark::DoNotOptimize(sum);
    }
    std::vector<int32_t> ids;
    GetInstanceIDMap()->ForEach([&](int32_t id, Object*) { ids.push_back(id); });
    BatchDeleteObjects(ids.data(), ids.size());
}
BENCHMARK(BaselineWalkOver100kObjects)->Unit(benchmark::kMillisecond);
} // namespace

namespace
{
bool SetUpBenchmarks()
{
    StartBenchmarkObjectModel();
    CreateMessageHandler();
    InitializeGameManagerClassIDs();
    RunModuleInitializeCallbacks(GetModuleCallbacks());
    RunClassInitCallbacks();
    // Started during setup so that it is already running when the benchmarks delete objects;
    // TearDownBenchmarks stops it again.
    StartBatchDeleteThread();
    RunClassPostInitCallbacks();
    BuildMessageHandlerTables();
    return true;
}

void TearDownBenchmarks()
{
    StopBatchDeleteThread();
}
} // namespace

ORVEX_BENCHMARK_SETUP(&SetUpBenchmarks, &TearDownBenchmarks);
