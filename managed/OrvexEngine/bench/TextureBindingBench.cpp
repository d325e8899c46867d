// Texture2D.GetPixels32 of a 512 x 512 texture (a new managed array filled
// from the readable copy) against copying the same pixels with memcpy.

#include "Platform/Zembla/Heap.h"
#include "Runtime/Foundation/Jobs/JobSystem.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Utilities/InitCleanup.h"
#include "Runtime/Gfx/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Mono/Scripting/ScriptingRuntime.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/GameManagerTable.h"
#include "Runtime/Objects/BaseClasses/MessageHandler.h"
#include "Runtime/Objects/BaseClasses/ModuleCallbacks.h"
#include "Runtime/Textures/Texture2D/SharedTextureData.h"
#include "Runtime/Textures/Texture2D/Texture2D.h"
#include "Testing/BenchmarkMain.h"
#include "Testing/ObjectModel/BenchmarkObjectModel.h"
#include "Testing/Graphics/RecordingGfxDevice.h"
#include "managed/OrvexEngine/Texture2D.h"
#include "Testing/Scripting/ScriptingRuntimeStart.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
constexpr int kSize = 512;

bool StartRuntime()
{
    return StartTestScriptingRuntime("texture-binding-bench", {"mscorlib.dll", "OrvexEngine.dll"},
                                     "TextureBindingBench");
}

OrvexEngine::Texture2D* s_Textures[2] = {};

// Collections the collector ran per iteration while the loop ran.
void CountCollections(benchmark::State& state, size_t before)
{
    state.counters["collections_per_call"] =
        static_cast<double>(zembla::GetCollectionCount() - before) / static_cast<double>(state.iterations());
}

// Arg 0: RGBA32 (the array's own layout); arg 1: ARGB32 (the constructor's default, converted per pixel).
void BM_Texture2DGetPixels32(benchmark::State& state)
{
    OrvexEngine::Texture2D* texture = s_Textures[state.range(0)];
    const size_t collections = zembla::GetCollectionCount();
    for (auto _ : state)
    {
        zembla::Ref<zembla::Array<OrvexEngine::Color32>> pixels = texture->GetPixels32(0);
        benchmark::DoNotOptimize(pixels.Get());
    }
    CountCollections(state, collections);
    state.SetBytesProcessed(state.iterations() * kSize * kSize * 4);
}
BENCHMARK(BM_Texture2DGetPixels32)->Arg(0)->Arg(1);

// The two halves of GetPixels32 apart: the core's level copy into a buffer
// that already exists, and the new managed array alone.
void BM_CoreGetPixels32IntoBuffer(benchmark::State& state)
{
    auto* native =
        static_cast<::Texture2D*>(ScriptingObjectGetCachedPtr(FromManagedObject(s_Textures[state.range(0)])));
    std::vector<ColorRGBA32> target(size_t(kSize) * kSize);
    for (auto _ : state)
    {
        native->GetPixels32(0, target.data(), static_cast<int>(target.size()));
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * kSize * kSize * 4);
}
BENCHMARK(BM_CoreGetPixels32IntoBuffer)->Arg(0)->Arg(1);

// Arg 0: a zeroed array; arg 1: an array whose elements the caller writes.
void BM_NewColor32Array(benchmark::State& state)
{
    const bool uninitialized = state.range(0) != 0;
    const size_t collections = zembla::GetCollectionCount();
    for (auto _ : state)
    {
        zembla::Ref<zembla::Array<OrvexEngine::Color32>> pixels =
            uninitialized ? zembla::Array<OrvexEngine::Color32>::NewUninitialized(kSize * kSize)
                          : zembla::Array<OrvexEngine::Color32>::New(kSize * kSize);
        benchmark::DoNotOptimize(pixels.Get());
    }
    CountCollections(state, collections);
}
BENCHMARK(BM_NewColor32Array)->Arg(0)->Arg(1);

// The baseline: the same level's bytes copied into a buffer of the same size.
void BM_MemcpySamePixels(benchmark::State& state)
{
    auto* native = static_cast<::Texture2D*>(ScriptingObjectGetCachedPtr(FromManagedObject(s_Textures[0])));
    const uint8_t* source = static_cast<const SharedTextureData*>(native->GetPixelData())->GetData();
    std::vector<uint8_t> target(size_t(kSize) * kSize * 4);
    for (auto _ : state)
    {
        std::memcpy(target.data(), source, target.size());
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * kSize * kSize * 4);
}
BENCHMARK(BM_MemcpySamePixels);

// Not the baseline, for comparison: the same bytes copied with memcpy into a
// new (uninitialised) managed array each time, which is memory the cache no
// longer holds, as GetPixels32's destination is.
void BM_MemcpySamePixelsIntoNewArray(benchmark::State& state)
{
    auto* native = static_cast<::Texture2D*>(ScriptingObjectGetCachedPtr(FromManagedObject(s_Textures[0])));
    const uint8_t* source = static_cast<const SharedTextureData*>(native->GetPixelData())->GetData();
    for (auto _ : state)
    {
        zembla::Ref<zembla::Array<OrvexEngine::Color32>> pixels =
            zembla::Array<OrvexEngine::Color32>::NewUninitialized(kSize * kSize);
        std::memcpy(pixels->Data(), source, size_t(kSize) * kSize * 4);
        benchmark::DoNotOptimize(pixels.Get());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * kSize * kSize * 4);
}
BENCHMARK(BM_MemcpySamePixelsIntoNewArray);
} // namespace

namespace
{
int RunBenchmarkBody()
{
    StartBenchmarkObjectModelWithMessages();
    if (!StartRuntime())
        return 1;
    auto device = std::make_unique<RecordingGfxDevice>(kGfxRendererUnsupported);
    SetGfxDevice(device.get());
    zembla::Ref<OrvexEngine::Texture2D> rgba =
        zembla::New<OrvexEngine::Texture2D>(kSize, kSize, OrvexEngine::TextureFormat::RGBA32, false);
    zembla::Ref<OrvexEngine::Texture2D> argb =
        zembla::New<OrvexEngine::Texture2D>(kSize, kSize, OrvexEngine::TextureFormat::ARGB32, false);
    s_Textures[0] = rgba.Get();
    s_Textures[1] = argb.Get();
    // The player's job system, started after the runtime as the player does
    // (its workers attach to the collector): large pixel reads use it.
    CreateJobQueue("Orvex Job System", "Worker Thread");

    benchmark::RunSpecifiedBenchmarks();
    DestroyJobQueue();
    s_Textures[0] = s_Textures[1] = nullptr;
    ShutdownScriptingRuntime();
    SetGfxDevice(nullptr);
    return 0;
}
} // namespace

ORVEX_BENCHMARK_BODY(&RunBenchmarkBody);
