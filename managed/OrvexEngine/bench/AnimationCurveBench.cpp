// Evaluating a curve from scripts (the managed AnimationCurve through its
// cached binding) against the core's own evaluation of the same curve.

#include "Runtime/Mono/Scripting/ScriptingRuntime.h"
#include "Testing/BenchmarkMain.h"
#include "managed/OrvexEngine/Math/NativeTwins.h"
#include "Testing/Scripting/ScriptingRuntimeStart.h"

#include <benchmark/benchmark.h>

#include <string>
#include <unistd.h>

namespace
{
// The keys sit at times 0 to 7, one unit apart, which gives seven segments to sample.
constexpr int kKeyCount = 8;
constexpr int kSamples = 256;

bool StartRuntime()
{
    return StartTestScriptingRuntime("curve-bench", {"mscorlib.dll", "OrvexEngine.dll"},
                                     "AnimationCurveBench");
}

// Builds key i with its index as the time and small repeating patterns for the rest, so the
// segments differ. Key 5 gets value 2 * 1.5 - 1 = 2, then 0.5 and -0.25 as its last two arguments.
OrvexEngine::Keyframe KeyAt(int i)
{
    const float t = static_cast<float>(i);
    return OrvexEngine::Keyframe(t, (i % 3) * 1.5f - 1.0f, 0.5f * (i % 2), -0.25f * (i % 4));
}

// Sample times over the keys, out of order so that the segment cache is missed as often as hit.
float SampleTime(int i)
{
    // 37 and 256 share no factor, so 256 consecutive indices visit each step once. Index 1 gives
    // 37 * 7 / 256, about 1.01, and index 7 wraps to step 3, about 0.08. The largest time is 255 *
    // 7 / 256, about 6.97, so no sample reaches the last key.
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
    // Counts single evaluations, 256 an iteration, so both rows report comparable rates.
    state.SetItemsProcessed(state.iterations() * kSamples);
    curve->Finalize();
}
BENCHMARK(BM_ManagedAnimationCurveEvaluate);

void BM_NativeAnimationCurveEvaluate(benchmark::State& state)
{
    ::AnimationCurve curve;
    // Converts the same KeyAt keys, so both rows evaluate equal data.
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
