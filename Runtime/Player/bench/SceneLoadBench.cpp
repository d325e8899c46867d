// Loading and activating a scene of 10,000 objects end to end: the scene load
// operation is queued, read on the loading thread and integrated and woken on
// the main thread, frame step by frame step, until it reports done. The
// baseline is the plain load operation over the same objects (read on the
// loading thread, integrated, no scene record, no after-load calls), which
// shows what the scene's activation adds.
//
// The fixture file is written with the test support's serialized-file writer,
// compiled into this program: the benchmark build has no test libraries.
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
#include "Runtime/Player/Scene/LoadSceneOperation.h"
#include "Runtime/Player/Scene/RuntimeSceneManager.h"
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
constexpr int kSceneObjectClassID = 10;
constexpr int kObjectCount = 10000;

// A scene object with a value and a reference to its neighbour; its
// after-load call touches the reference so activation does real work.
class SceneObject : public Object
{
public:
    SceneObject(MemoryLabel label, CreationMode mode) : Object(label, mode) {}
    int GetClassID() const override { return kSceneObjectClassID; }
    void AwakeAfterLoad(int) override { s_AwakeCount += m_Reference.GetInstanceID() != 0 ? 1 : 0; }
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
    static int s_AwakeCount;
};
int SceneObject::s_AwakeCount = 0;

std::string s_Path;

void WriteFixture()
{
    s_Path =
        WriteChainedObjectFile(kSceneObjectClassID, kObjectCount, "/tmp/orvex-scene-bench-XXXXXX", "level0");
}

std::vector<int32_t> MapIDs()
{
    std::vector<int32_t> ids;
    for (int i = 1; i <= kObjectCount; ++i)
        ids.push_back(GetPersistentManager().InstanceIDFromPathAndLocalID(s_Path.c_str(), i));
    return ids;
}

void Teardown(const std::vector<int32_t>& ids)
{
    DestroyPersistentManager();
    for (int32_t id : ids)
    {
        if (Object* object = GetInstanceIDMap()->Find(id))
            DeleteObjectLocked(object);
    }
}

// Scene objects get fresh instance IDs of their own, so they are found by class.
std::vector<int32_t> LiveSceneObjectIDs()
{
    std::vector<int32_t> ids;
    GetInstanceIDMap()->ForEach(
        [&](int32_t instanceID, Object* object)
        {
            if (object != nullptr && object->GetClassID() == kSceneObjectClassID)
                ids.push_back(instanceID);
        });
    return ids;
}

void BM_LoadAndActivateScene(benchmark::State& state)
{
    for (auto _ : state)
    {
        state.PauseTiming();
        CreateAsyncReadManager();
        CreatePersistentManager();
        RuntimeSceneManager& scenes = *GetRuntimeSceneManager();
        RuntimeScene* scene =
            scenes.CreateScene(s_Path.c_str(), s_Path.c_str(), RuntimeScene::Identifier{}, 1);
        SceneObject::s_AwakeCount = 0;
        state.ResumeTiming();

        LoadSceneOperation* operation =
            QueueLoadSceneOperation(scene, s_Path.c_str(), "", kSceneLoadAdditive, false);
        while (!operation->IsDone())
            GetPreloadManager().UpdateStep();
        operation->Release();

        state.PauseTiming();
        const std::vector<int32_t> ids = LiveSceneObjectIDs();
        const bool activated = SceneObject::s_AwakeCount == kObjectCount &&
                               ids.size() == size_t(kObjectCount) && scene->GetLoadState() == 2;
        Teardown(ids);
        scenes.DestroyScene(scene);
        if (!activated)
        {
            state.SkipWithError("scene not activated");
            break;
        }
        state.ResumeTiming();
    }
}

void BM_BaselineLoadOperation(benchmark::State& state)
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
        while (!operation->IsDone())
            GetPreloadManager().UpdateStep();
        operation->Release();

        state.PauseTiming();
        const bool integrated = GetInstanceIDMap()->Find(ids.back()) != nullptr;
        Teardown(ids);
        if (!integrated)
        {
            state.SkipWithError("not integrated");
            break;
        }
        state.ResumeTiming();
    }
}

BENCHMARK(BM_LoadAndActivateScene)->Unit(benchmark::kMillisecond)->Repetitions(7)->ReportAggregatesOnly(true);
BENCHMARK(BM_BaselineLoadOperation)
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
    RegisterObjectClass(kSceneObjectClassID, 0, "SceneObject", sizeof(SceneObject),
                        &ProduceObjectOfClass<SceneObject>, false);
    InitializeClassRegistry();
    CreateFileSystem();
    CreateRuntimeSceneManager();
    WriteFixture();
    return true;
}

void TearDownBenchmarks()
{
    StopPreloadManager();
    ReleasePreloadManager();
    DestroyRuntimeSceneManager();
    std::remove(s_Path.c_str());
    rmdir(s_Path.substr(0, s_Path.rfind('/')).c_str());
    DestroyFileSystem();
}
} // namespace

ORVEX_BENCHMARK_SETUP(&SetUpBenchmarks, &TearDownBenchmarks);
