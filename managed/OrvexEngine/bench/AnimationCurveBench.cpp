// Evaluating a curve from scripts (the managed AnimationCurve through its
// cached binding) against the core's own evaluation of the same curve.

#include "Platform/Zembla/MetadataManifest.h"
#include "Runtime/Mono/Scripting/ScriptingRuntime.h"
#include "Testing/BenchmarkMain.h"
#include "managed/OrvexEngine/Math/NativeTwins.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <unistd.h>

namespace
{
constexpr int kKeyCount = 8;
constexpr int kSamples = 256;

bool StartRuntime()
{
    const std::string folder =
        (std::filesystem::temp_directory_path() / ("curve-bench-" + std::to_string(::getpid()))).string();
    std::filesystem::create_directories(folder + "/Metadata");
    zembla::MetadataManifest manifest;
    manifest.imageFileNames = {"mscorlib.dll", "OrvexEngine.dll"};
    zembla::WriteMetadataManifest(folder + "/Metadata/global-metadata.dat", manifest);
    const char* argv[] = {"AnimationCurveBench"};
    const bool started = InitializeScriptingRuntime(folder.c_str(), folder.c_str(), 1, argv);
    std::filesystem::remove_all(folder);
    return started;
}

OrvexEngine::Keyframe KeyAt(int i)
{
    const float t = static_cast<float>(i);
    return OrvexEngine::Keyframe(t, (i % 3) * 1.5f - 1.0f, 0.5f * (i % 2), -0.25f * (i % 4));
}

// Sample times over the keys, out of order so that the segment cache is missed as often as hit.
float SampleTime(int i)
{
    return static_cast<float>((i * 37) % kSamples) * (kKeyCount - 1) / static_cast<float>(kSamples);
}

void BM_ManagedAnimationCurveEvaluate(benchmark::State& state)
{
    zembla::Ref<zembla::Array<OrvexEngine::Keyframe>> keys =
        zembla::Array<OrvexEngine::Keyframe>::New(kKeyCount);
    for (int i = 0; i < kKeyCount; ++i)
        keys->Data()[i] = KeyAt(i);
    zembla::Ref<OrvexEngine::AnimationCurve> curve = zembla::New<OrvexEngine::AnimationCurve>(keys);
    for (auto _ : state)
    {
        for (int i = 0; i < kSamples; ++i)
            benchmark::DoNotOptimize(curve->Evaluate(SampleTime(i)));
    }
    state.SetItemsProcessed(state.iterations() * kSamples);
    curve->Finalize();
}
BENCHMARK(BM_ManagedAnimationCurveEvaluate);

void BM_NativeAnimationCurveEvaluate(benchmark::State& state)
{
    ::AnimationCurve curve;
    for (int i = 0; i < kKeyCount; ++i)
        curve.GetKeys().push_back(OrvexEngine::ToNative(KeyAt(i)));
    for (auto _ : state)
    {
        for (int i = 0; i < kSamples; ++i)
            benchmark::DoNotOptimize(curve.Evaluate(SampleTime(i)));
    }
    state.SetItemsProcessed(state.iterations() * kSamples);
}
BENCHMARK(BM_NativeAnimationCurveEvaluate);
} // namespace

namespace
{
bool SetUpBenchmarks()
{
    if (!StartRuntime())
        return false;
    return true;
}

void TearDownBenchmarks()
{
    ShutdownScriptingRuntime();
}
} // namespace

ORVEX_BENCHMARK_SETUP(&SetUpBenchmarks, &TearDownBenchmarks);
