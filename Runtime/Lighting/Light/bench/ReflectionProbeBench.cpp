// The per-renderer probe choice (SelectReflectionProbes) for 10,000 renderers
// over 64 cube probes, against the bare box-overlap test of each renderer
// against the same probes; and the manager's rebuild of the probe data for 64
// probes, with the heap blocks it takes after the first frame. The probes sit
// on an 8 x 8 grid with boxes overlapping their neighbours, the renderers at
// random places over the grid. Items are renderers (probes for the rebuild).
#include <benchmark/benchmark.h>

#include <deque>
#include <random>
#include <vector>

#include "Runtime/Lighting/Light/ReflectionProbeManager.h"
#include "Runtime/Lighting/Light/ReflectionProbeSelection.h"
#include "Runtime/Objects/BaseClasses/GameObject.h"
#include "Runtime/Objects/BaseClasses/GameObjectUtility.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Testing/BenchmarkMain.h"
#include "Testing/ObjectModel/BenchmarkObjectModel.h"
#include "Testing/MallocCounter.h"

namespace
{
constexpr int kRendererCount = 10000;
constexpr int kGrid = 8;
constexpr float kSpacing = 10.0f;

bool SetUpBenchmarks()
{
    StartBenchmarkObjectModel();
    return true;
}

ORVEX_BENCHMARK_SETUP(&SetUpBenchmarks, nullptr);

struct Fixture
{
    Fixture()
    {
        std::mt19937 random(23);
        std::uniform_real_distribution<float> place(0.0f, kSpacing * kGrid);
        std::uniform_real_distribution<float> size(0.2f, 3.0f);
        std::uniform_int_distribution<int> importance(1, 2);
        for (int i = 0; i < kGrid * kGrid; ++i)
        {
            GameObject& object = CreateGameObject("Probe", "Transform", nullptr);
            object.GetTransform().SetPosition(Vector3f(kSpacing * (0.5f + static_cast<float>(i % kGrid)),
                                                       0.0f,
                                                       kSpacing * (0.5f + static_cast<float>(i / kGrid))));
            probes.push_back(ReflectionProbeComponent());
            ReflectionProbeComponent& probe = probes.back();
            probe.transform = &object.GetTransform();
            probe.boxSize = Vector3f(14.0f, 8.0f, 14.0f);
            probe.importance = importance(random);
            probe.boxProjection = (i % 3) == 0;
            manager.AddProbe(probe);
        }
        manager.RebuildProbeData();
        for (int i = 0; i < kRendererCount; ++i)
            renderers.push_back(AABB(Vector3f(place(random), 0.0f, place(random)),
                                     Vector3f(size(random), size(random), size(random))));
    }

    ReflectionProbeManager manager;
    std::deque<ReflectionProbeComponent> probes;
    std::vector<AABB> renderers;
};

Fixture& GetFixture()
{
    static Fixture fixture;
    return fixture;
}

void BM_SelectReflectionProbes(benchmark::State& state)
{
    Fixture& fixture = GetFixture();
    RendererReflectionProbes out;
    for (auto _ : state)
    {
        for (const AABB& bounds : fixture.renderers)
        {
            SelectReflectionProbes(fixture.manager, bounds, -1, 1, kReflectionProbesBlendProbes, out);
            benchmark::DoNotOptimize(out);
        }
    }
    state.SetItemsProcessed(state.iterations() * kRendererCount);
}

// The baseline: only the overlap test of each renderer against each probe.
void BM_BoxOverlapLoop(benchmark::State& state)
{
    Fixture& fixture = GetFixture();
    const dynamic_array<AABB>& boxes = fixture.manager.GetCubeBounds();
    for (auto _ : state)
    {
        for (const AABB& bounds : fixture.renderers)
        {
            int overlapping = 0;
            for (const AABB& box : boxes)
                overlapping += IntersectAABBAABB(box, bounds) ? 1 : 0;
            benchmark::DoNotOptimize(overlapping);
        }
    }
    state.SetItemsProcessed(state.iterations() * kRendererCount);
}

void BM_RebuildProbeData(benchmark::State& state)
{
    Fixture& fixture = GetFixture();
    fixture.manager.RebuildProbeData();
    const uint64_t before = CountedMallocs();
    for (auto _ : state)
        fixture.manager.RebuildProbeData();
    state.counters["mallocs_per_frame"] =
        static_cast<double>(CountedMallocs() - before) / static_cast<double>(state.iterations());
    state.SetItemsProcessed(state.iterations() * kGrid * kGrid);
}
} // namespace

BENCHMARK(BM_SelectReflectionProbes);
BENCHMARK(BM_BoxOverlapLoop);
BENCHMARK(BM_RebuildProbeData);
