// The threaded texture scaler's bilinear resize of a 750 x 750 capture to
// 512 x 512, as the screenshot saver runs it, with 16 parts against 1 part
// (the processor count the scaler reads forced to each).

#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Utilities/InitCleanup.h"
#include "Runtime/Mono/Scripting/NativeBinding.h"
#include "Testing/BenchmarkMain.h"
#include "Testing/ScriptWorld/EngineScriptingStart.h"
#include "managed/OrvexEngine/SystemInfo.h"
#include "managed/OrvexEngine/Texture2D.h"
#include "scripts/sky/ThreadedTextureScaler.h"

#include <benchmark/benchmark.h>

namespace
{
using app_scripts::ThreadedTextureScaler;
using OrvexEngine::Texture2D;

int32_t s_Processors = 1;
int32_t ForcedProcessorCount()
{
    return s_Processors;
}

void BM_Bilinear(benchmark::State& state)
{
    s_Processors = static_cast<int32_t>(state.range(0));
    RegisterNativeBinding<OrvexEngine::SystemInfo_get_processorCount>(
        "OrvexEngine.SystemInfo::get_processorCount", &ForcedProcessorCount);
    zembla::Ref<Texture2D> texture = zembla::New<Texture2D>(750, 750);
    zembla::Ref<ThreadedTextureScaler::Pixels> capture = ThreadedTextureScaler::Pixels::New(750 * 750);
    for (int32_t i = 0; i < 750 * 750; ++i)
        (*capture)[i] = OrvexEngine::Color32(static_cast<uint8_t>(i), static_cast<uint8_t>(i >> 8),
                                             static_cast<uint8_t>(i >> 16), 255);
    for (auto _ : state)
    {
        state.PauseTiming();
        texture->Internal_ResizeWH(750, 750);
        texture->SetAllPixels32(capture.Get(), 0);
        state.ResumeTiming();
        ThreadedTextureScaler::Bilinear(texture, 512, 512);
    }
    OrvexEngine::Object::DestroyImmediate(texture.Get());
}
BENCHMARK(BM_Bilinear)->Arg(1)->Arg(4)->Arg(16)->Unit(benchmark::kMillisecond)->UseRealTime();

// What every call does besides the filter, in the same order: the source
// pixels read out, a result array, the resize, the store and the upload with
// its mipmaps; the part of the call that no thread count shortens.
void BM_ReadResizeStoreApply(benchmark::State& state)
{
    zembla::Ref<Texture2D> texture = zembla::New<Texture2D>(750, 750);
    zembla::Ref<ThreadedTextureScaler::Pixels> capture = ThreadedTextureScaler::Pixels::New(750 * 750);
    for (auto _ : state)
    {
        state.PauseTiming();
        texture->Internal_ResizeWH(750, 750);
        texture->SetAllPixels32(capture.Get(), 0);
        state.ResumeTiming();
        zembla::Ref<ThreadedTextureScaler::Pixels> source = texture->GetPixels32(0);
        zembla::Ref<ThreadedTextureScaler::Pixels> result = ThreadedTextureScaler::Pixels::New(512 * 512);
        benchmark::DoNotOptimize(source.Get());
        texture->Internal_ResizeWH(512, 512);
        texture->SetAllPixels32(result.Get(), 0);
        texture->Apply(true, false);
    }
    OrvexEngine::Object::DestroyImmediate(texture.Get());
}
BENCHMARK(BM_ReadResizeStoreApply)->Unit(benchmark::kMillisecond)->UseRealTime();
} // namespace

namespace
{
bool SetUpBenchmarks()
{
    if (!StartEngineScriptingRuntime("texture-scaler-bench"))
        return false;
    return true;
}
} // namespace

ORVEX_BENCHMARK_SETUP(&SetUpBenchmarks, nullptr);
