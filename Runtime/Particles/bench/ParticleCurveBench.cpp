// Per-particle evaluation over 10,000 particle ages, in the random order a
// particle storage keeps them: a 3-key MinMaxCurve through its fast form,
// read as the modules read it (the reader WithCurveForm hands their loops),
// against AnimationCurve::Evaluate of the same curve, and particle colours
// through a GradientTable (baked once per update, as the colour modules do)
// against evaluation from the gradient's keys. Heap allocations in the loops
// are counted at malloc, wrapped at link time.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstddef>
#include <vector>

#include "Runtime/Particles/Curves/MinMaxCurve.h"
#include "Runtime/Particles/Curves/MinMaxGradient.h"
#include "Runtime/Particles/Modules/CurveForms.h"
#include "Runtime/Particles/ParticleRandom.h"
#include "Runtime/Particles/tests/FiveKeyGradient.h"
#include "Testing/MallocCounter.h"

namespace
{
const int kParticles = 10000;

std::vector<float> Ages()
{
    std::vector<float> ages(kParticles);
    for (int i = 0; i < kParticles; ++i)
        ages[i] = Random01(static_cast<uint32_t>(i) * 2654435761u);
    return ages;
}

// The per-particle random numbers of the curve's random modes.
std::vector<float> Randoms()
{
    std::vector<float> random(kParticles);
    for (int i = 0; i < kParticles; ++i)
        random[i] = Random01(static_cast<uint32_t>(i) + 0x9E3779B9u);
    return random;
}

void SetThreeKeys(AnimationCurve& curve)
{
    dynamic_array<Keyframe>& keys = curve.GetKeys();
    keys.clear();
    Keyframe first(0.0f, 0.0f), middle(0.35f, 1.0f), last(1.0f, 0.25f);
    first.outSlope = 4.0f;
    middle.inSlope = middle.outSlope = 0.5f;
    last.inSlope = -2.0f;
    keys.push_back(first);
    keys.push_back(middle);
    keys.push_back(last);
    curve.InvalidateCache();
}

void CountAllocations(benchmark::State& state, long before)
{
    state.counters["allocations"] =
        benchmark::Counter(double(CountedMallocs() - before), benchmark::Counter::kAvgIterations);
    state.SetItemsProcessed(state.iterations() * kParticles);
}

void MinMaxCurveOptimized(benchmark::State& state)
{
    std::vector<float> ages = Ages();
    std::vector<float> out(kParticles);
    MinMaxCurve curve;
    curve.minMaxState = kMinMaxCurveCurve;
    curve.scalar = 2.0f;
    SetThreeKeys(curve.maxCurve);
    curve.RebuildOptimizedCurves();
    if (!curve.isOptimized)
        state.SkipWithError("the curve is not optimized");
    std::vector<float> random = Randoms();
    uint64_t before = CountedMallocs();
    for (auto _ : state)
    {
        WithCurveForm(curve,
                      [&](const auto& read)
                      {
                          for (int i = 0; i < kParticles; ++i)
                              out[i] = read(ages[i], random[i]);
                      });
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    CountAllocations(state, before);
}
BENCHMARK(MinMaxCurveOptimized);

void AnimationCurveEvaluate(benchmark::State& state)
{
    std::vector<float> ages = Ages();
    std::vector<float> out(kParticles);
    AnimationCurve curve;
    SetThreeKeys(curve);
    const float scalar = 2.0f;
    uint64_t before = CountedMallocs();
    for (auto _ : state)
    {
        for (int i = 0; i < kParticles; ++i)
            out[i] = curve.Evaluate(ages[i]) * scalar;
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    CountAllocations(state, before);
}
BENCHMARK(AnimationCurveEvaluate);

void BakedGradientLookup(benchmark::State& state)
{
    std::vector<float> ages = Ages();
    std::vector<ColorRGBA32> out(kParticles);
    MinMaxGradient gradient = FiveKeyGradient();
    uint64_t before = CountedMallocs();
    for (auto _ : state)
    {
        GradientTable tables[2];
        gradient.BakeGradients(tables);
        for (int i = 0; i < kParticles; ++i)
            out[i] = gradient.EvaluateBaked(tables, ages[i], 0);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    CountAllocations(state, before);
}
BENCHMARK(BakedGradientLookup);

void GradientFromKeys(benchmark::State& state)
{
    std::vector<float> ages = Ages();
    std::vector<ColorRGBA32> out(kParticles);
    MinMaxGradient gradient = FiveKeyGradient();
    uint64_t before = CountedMallocs();
    for (auto _ : state)
    {
        for (int i = 0; i < kParticles; ++i)
            out[i] = gradient.Evaluate(ages[i], 0);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    CountAllocations(state, before);
}
BENCHMARK(GradientFromKeys);
} // namespace
