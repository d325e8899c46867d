// EnlightenSceneMapping::GetRendererInformation over 100,000 mapped
// renderers, against a linear scan of the renderer entries for the same
// instance IDs. The mapping is built as a load builds it (entries in file
// order, instance IDs not sorted), and the IDs are looked up in a shuffled
// order. Items are lookups.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <vector>

#include "Runtime/Lighting/EnlightenSceneMapping.h"
#include "Testing/BenchmarkMain.h"
#include "Testing/ObjectModel/BenchmarkObjectModel.h"

namespace
{
constexpr int kRendererCount = 100000;
constexpr int kRenderersPerSystem = 4;

bool SetUpBenchmarks()
{
    StartBenchmarkObjectModel();
    return true;
}

ORVEX_BENCHMARK_SETUP(&SetUpBenchmarks, nullptr);

// Holds the mapping and the IDs to ask for. Every query is the ID of a mapped renderer, so only
// successful lookups are timed.
struct Fixture
{
    Fixture()
    {
        // The fixed seed gives the same entry and query order on each run of a build, which keeps
        // results comparable.
        std::mt19937 random(17);
        std::vector<int32_t> ids(kRendererCount);
        // Distinct, negative, even IDs: -12, -14 and so on down to -200010.
        for (int i = 0; i < kRendererCount; ++i)
            ids[static_cast<size_t>(i)] = -2 * (i + 6);
        std::shuffle(ids.begin(), ids.end(), random);
        for (int i = 0; i < kRendererCount; ++i)
        {
            EnlightenRendererInformation renderer;
            renderer.renderer = PPtr<Object>(ids[static_cast<size_t>(i)]);
            renderer.systemId = i / kRenderersPerSystem;
            mapping.m_Renderers.push_back(renderer);
            // Every fourth renderer opens a system that covers it and the next three: entry 8
            // starts system 2 with index 8 and size 4. The renderer count must stay a multiple of
            // kRenderersPerSystem, or the last system would claim entries that do not exist.
            if (i % kRenderersPerSystem == 0)
            {
                EnlightenSystemInformation system;
                system.rendererIndex = static_cast<uint32_t>(i);
                system.rendererSize = kRenderersPerSystem;
                mapping.m_Systems.push_back(system);
            }
        }
        // The entries were pushed straight into m_Renderers, so the index is rebuilt once they are
        // all in and before any lookup.
        mapping.RebuildRendererIndex();
        // Shuffled again so that query k is not simply entry k, which would let the linear scan
        // walk forward one entry per lookup.
        std::shuffle(ids.begin(), ids.end(), random);
        queries = ids;
    }

    EnlightenSceneMapping mapping;
    std::vector<int32_t> queries;
};

Fixture& GetFixture()
{
    static Fixture fixture;
    return fixture;
}

// Returns the first entry with the ID, or null. Over one full pass of the queries it examines
// about 50,000 entries per lookup on average.
const EnlightenRendererInformation* LinearScan(const EnlightenSceneMapping& mapping, int32_t id)
{
    for (const EnlightenRendererInformation& renderer : mapping.m_Renderers)
    {
        if (renderer.renderer.GetInstanceID() == id)
            return &renderer;
    }
    return nullptr;
}

void BM_GetRendererInformation(benchmark::State& state)
{
    Fixture& fixture = GetFixture();
    size_t next = 0;
    for (auto _ : state)
    {
        const EnlightenRendererInformation* found =
            fixture.mapping.GetRendererInformation(fixture.queries[next]);
        benchmark::DoNotOptimize(found);
        next = next + 1 == fixture.queries.size() ? 0 : next + 1;
    }
    state.SetItemsProcessed(state.iterations());
}

// Starts at the same first query as the indexed benchmark, but a run with few iterations covers
// only the front of the query list.
void BM_LinearScanRendererInformation(benchmark::State& state)
{
    Fixture& fixture = GetFixture();
    size_t next = 0;
    for (auto _ : state)
    {
        const EnlightenRendererInformation* found = LinearScan(fixture.mapping, fixture.queries[next]);
        benchmark::DoNotOptimize(found);
        next = next + 1 == fixture.queries.size() ? 0 : next + 1;
    }
    state.SetItemsProcessed(state.iterations());
}
} // namespace

BENCHMARK(BM_GetRendererInformation);
BENCHMARK(BM_LinearScanRendererInformation);
