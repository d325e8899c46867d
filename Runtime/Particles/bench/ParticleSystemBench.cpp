// One simulation step (0.02 s) of a system holding 10,000 live particles,
// with the initial, emission and sphere-shape modules, through SimulateNow
// as a frame runs it; against the plain structure-of-arrays loop
// `position += velocity * dt; age += dt` over arrays of the same size.
// Heap allocations in the loops are counted at malloc, wrapped at link time.
#include <benchmark/benchmark.h>

#include <vector>

#include "Runtime/Foundation/Strings/EngineString.h"
#include "Runtime/Objects/BaseClasses/GameObject.h"
#include "Runtime/Objects/BaseClasses/GameObjectUtility.h"
#include "Runtime/Particles/ParticleSystem.h"
#include "Testing/BenchmarkMain.h"
#include "Testing/ObjectModel/BenchmarkObjectModel.h"
#include "Testing/MallocCounter.h"

namespace
{
const size_t kParticles = 10000;
const float kStep = 0.02f;

ParticleSystem* s_System = nullptr;

bool SetUpBenchmarks()
{
    StartBenchmarkObjectModelWithMessages();

    GameObject& object = CreateGameObject("Particles", "Transform", nullptr);
    EngineString error;
    s_System = static_cast<ParticleSystem*>(AddComponent(object, ParticleSystem::kClassID, &error));
    if (s_System == nullptr)
        return false;
    ParticleSystem& system = *s_System;
    system.GetSettings().randomSeed = 99;
    system.GetInitialModule().InitRandom(99);
    system.GetEmissionModule().InitRandom(99);
    system.GetShapeModule().SetRandomSeed(system.GetSettings());
    system.GetInitialModule().maxNumParticles = 2 * static_cast<int32_t>(kParticles);
    // 2,000 per second for 5 s lives: 10,000 alive once filled.
    MinMaxCurve& lifetime = system.GetInitialModule().startLifetime;
    lifetime.minMaxState = kMinMaxCurveScalar;
    lifetime.scalar = 5.0f;
    lifetime.RebuildOptimizedCurves();
    MinMaxCurve& rate = system.GetEmissionModule().rate;
    rate.minMaxState = kMinMaxCurveScalar;
    rate.scalar = static_cast<float>(kParticles) / 5.0f;
    rate.RebuildOptimizedCurves();
    system.GetShapeModule().SetEnabled(true);
    system.GetShapeModule().type = ShapeModule::kSphere;
    system.Play();
    for (int frame = 0; frame < 300; ++frame)
        system.SimulateNow(false, false, 0, kStep);
    return system.GetParticleCount() >= kParticles - 50;
}

ORVEX_BENCHMARK_SETUP(&SetUpBenchmarks, nullptr);

void CountAllocations(benchmark::State& state, long before, size_t particles)
{
    state.counters["allocations"] =
        benchmark::Counter(double(CountedMallocs() - before), benchmark::Counter::kAvgIterations);
    state.counters["particles"] = double(particles);
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(particles));
}

void SimulateNowStep(benchmark::State& state)
{
    ParticleSystem& system = *s_System;
    // One warm step so that the storage has grown.
    system.SimulateNow(false, false, 0, kStep);
    const long before = CountedMallocs();
    for (auto _ : state)
    {
        system.SimulateNow(false, false, 0, kStep);
        benchmark::DoNotOptimize(system.GetParticles().m_Position.data());
    }
    CountAllocations(state, before, system.GetParticleCount());
}
BENCHMARK(SimulateNowStep);

void PlainArrayStep(benchmark::State& state)
{
    std::vector<Vector3f> position(kParticles, Vector3f(0.0f, 0.0f, 0.0f));
    std::vector<Vector3f> velocity(kParticles, Vector3f(0.1f, 0.2f, 0.3f));
    std::vector<float> age(kParticles, 0.0f);
    const long before = CountedMallocs();
    for (auto _ : state)
    {
        Vector3f* __restrict p = position.data();
        const Vector3f* __restrict v = velocity.data();
        float* __restrict a = age.data();
        for (size_t i = 0; i < kParticles; ++i)
        {
            p[i] = p[i] + v[i] * kStep;
            a[i] += kStep;
        }
        benchmark::DoNotOptimize(p);
        benchmark::DoNotOptimize(a);
        benchmark::ClobberMemory();
    }
    CountAllocations(state, before, kParticles);
}
BENCHMARK(PlainArrayStep);
} // namespace
