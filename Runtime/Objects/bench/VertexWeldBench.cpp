// Welding a 65k-vertex triangle soup, against a weld that sorts the
// positions instead of hashing them.
#include <benchmark/benchmark.h>

#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Utilities/InitCleanup.h"
#include "Runtime/Objects/Geometry/VertexWeld.h"
#include "Testing/BenchmarkMain.h"

#include <algorithm>
#include <numeric>
#include <vector>

namespace
{
// A 104 x 104 quad grid with every triangle's corners stored separately:
// 64,896 vertices over 11,025 distinct positions.
void MakeSoup(dynamic_array<Vector3f>& vertices, dynamic_array<uint16_t>& indices)
{
    // The side length keeps every index inside uint16_t: 104 * 104 * 6 gives 64,896 vertices, so
    // the last index is 64,895. One more quad per side gives 105 * 105 * 6 = 66,150, and the cast
    // below would wrap.
    const int quads = 104;
    vertices.clear();
    indices.clear();
    for (int y = 0; y < quads; ++y)
        for (int x = 0; x < quads; ++x)
        {
            // Two triangles per quad: entries 0 and 3 are the same corner, as are 2 and 4.
            // Positions come from the integer sums x + c[0] and y + c[1], so neighbouring quads
            // compute bit-identical values for a shared corner and an exact comparison can merge
            // them.
            const int corners[6][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 0}, {1, 1}, {0, 1}};
            for (const auto& c : corners)
            {
                indices.push_back(static_cast<uint16_t>(vertices.size()));
                vertices.emplace_back(0.25f * (x + c[0]), std::sin(0.1f * (x + c[0])), 0.25f * (y + c[1]));
            }
        }
}

void WeldSoup(benchmark::State& state)
{
    dynamic_array<Vector3f> source;
    dynamic_array<uint16_t> sourceIndices;
    MakeSoup(source, sourceIndices);
    dynamic_array<Vector3f> vertices;
    dynamic_array<uint16_t> indices;
    dynamic_array<int32_t> remap;
    for (auto _ : state)
    {
        // Both arrays are refilled outside the timed span, so each iteration welds the full soup
        // and not the previous iteration's result.
        state.PauseTiming();
        vertices = source;
        indices = sourceIndices;
        state.ResumeTiming();
        WeldVertices(vertices, indices, remap);
        benchmark::DoNotOptimize(vertices.data());
    }
    state.counters["welded"] = static_cast<double>(vertices.size());
    // The rate counts soup vertices, not welded ones, which keeps it comparable with the sorting
    // baseline.
    state.SetItemsProcessed(state.iterations() * source.size());
}

// Baseline: order the vertices by position, keep the first of each run.
void WeldSoupBySorting(benchmark::State& state)
{
    dynamic_array<Vector3f> source;
    dynamic_array<uint16_t> sourceIndices;
    MakeSoup(source, sourceIndices);
    std::vector<Vector3f> vertices;
    std::vector<uint16_t> indices;
    // These two keep their capacity from one iteration to the next, whereas kept below is
    // allocated anew inside the timed span.
    std::vector<int32_t> order, remap;
    for (auto _ : state)
    {
        state.PauseTiming();
        vertices.assign(source.begin(), source.end());
        indices.assign(sourceIndices.begin(), sourceIndices.end());
        state.ResumeTiming();
        order.resize(vertices.size());
        std::iota(order.begin(), order.end(), 0);
        auto less = [&](int32_t a, int32_t b)
        {
            const Vector3f& p = vertices[a];
            const Vector3f& q = vertices[b];
            if (p.x != q.x)
                return p.x < q.x;
            if (p.y != q.y)
                return p.y < q.y;
            if (p.z != q.z)
                return p.z < q.z;
            // Breaking ties by index makes the order total, so equal positions sort the same way
            // in each run.
            return a < b;
        };
        std::sort(order.begin(), order.end(), less);
        remap.assign(vertices.size(), 0);
        std::vector<Vector3f> kept;
        for (size_t i = 0; i < order.size(); ++i)
        {
            if (i == 0 || vertices[order[i]] != vertices[order[i - 1]])
                kept.push_back(vertices[order[i]]);
            // The newest kept vertex stands for the whole run. With order {0, 3, 1} and vertices 0
            // and 3 equal, remap[0] and remap[3] become 0 and remap[1] becomes 1.
            remap[order[i]] = static_cast<int32_t>(kept.size()) - 1;
        }
        for (uint16_t& index : indices)
            index = static_cast<uint16_t>(remap[index]);
        vertices.swap(kept);
        benchmark::DoNotOptimize(vertices.data());
    }
    state.counters["welded"] = static_cast<double>(vertices.size());
    state.SetItemsProcessed(state.iterations() * source.size());
}
} // namespace

BENCHMARK(WeldSoup)->Unit(benchmark::kMicrosecond);
BENCHMARK(WeldSoupBySorting)->Unit(benchmark::kMicrosecond);

namespace
{
void TearDownBenchmarks()
{
    ExecuteCleanup();
    MemoryManagerThreadCleanup();
}
} // namespace

ORVEX_BENCHMARK_SETUP(nullptr, &TearDownBenchmarks);
