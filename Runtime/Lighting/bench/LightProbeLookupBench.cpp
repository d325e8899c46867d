// LightProbes::FindTetrahedron for a slowly moving point that starts each
// lookup from the cell it found last, against testing every cell of the mesh
// in turn until one holds the point. The mesh is a 13^3 probe grid split into
// 10,368 tetrahedra; the point follows a closed curve through the grid,
// moving about a twentieth of the probe spacing per lookup. Items are lookups.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "Runtime/Lighting/LightProbes.h"
#include "Runtime/Lighting/tests/ProbeMeshFixture.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Testing/BenchmarkMain.h"
#include "Testing/ObjectModel/BenchmarkObjectModel.h"

namespace
{
constexpr int kGridProbes = 13;
constexpr int kPathPoints = 4096;

bool SetUpBenchmarks()
{
    // The fixture produces a LightProbes object, so the object model has to be up before a
    // benchmark body asks for it.
    StartBenchmarkObjectModel();
    return true;
}

ORVEX_BENCHMARK_SETUP(&SetUpBenchmarks, nullptr);

struct Fixture
{
    Fixture()
    {
        probes = static_cast<LightProbes*>(
            AllocateInstanceID(ProduceObjectOfClass<LightProbes>(kMemBaseObject, kCreationModeRegister)));
        // The probes get positions and cells but an empty coefficient array; TestEveryCell reads
        // nothing else.
        ProbeMeshBuilder::Grid(kGridProbes, 1.0f).Load(*probes, dynamic_array<SphericalHarmonicsL2>());
        const float centre = 0.5f * (kGridProbes - 1);
        // With 13 probes the centre is 6 and the radius 5.3, so each path coordinate stays between
        // 0.7 and 11.3, clear of the grid's border.
        const float radius = centre - 0.7f;
        for (int i = 0; i < kPathPoints; ++i)
        {
            // The angle stops one step short of a full turn, so the last point and the first are
            // neighbours and not duplicates.
            const float a = 6.2831853f * static_cast<float>(i) / kPathPoints;
            path.push_back(Vector3f(centre + radius * std::sin(a),
                                    centre + radius * std::sin(2.0f * a + 0.3f),
                                    centre + radius * std::cos(3.0f * a)));
        }
    }

    LightProbes* probes = nullptr;
    std::vector<Vector3f> path;
};

Fixture& GetFixture()
{
    // Built on the first call, not during static initialisation, when the object model would not
    // yet be running. Both benchmarks share it.
    static Fixture fixture;
    return fixture;
}

// Returns the lowest-numbered cell whose four weights are all non-negative, so a point on a shared
// face goes to the earlier cell. On -1 the weights are those of the last cell tested.
int32_t TestEveryCell(const LightProbes& probes, const Vector3f& p, float weights[4])
{
    const dynamic_array<ProbeTetrahedron>& cells = probes.GetTetrahedra();
    const dynamic_array<Vector3f>& positions = probes.GetPositions();
    for (size_t i = 0; i < cells.size(); ++i)
    {
        const ProbeTetrahedron& cell = cells[i];
        // The fourth corner is the origin of the cell's matrix: the product yields the weights of
        // the other three corners, and the fourth gets what is left of 1.
        const Vector3f o = p - positions[static_cast<size_t>(cell.indices[3])];
        const float* f = cell.matrix;
        weights[0] = o.x * f[0] + o.y * f[3] + o.z * f[6];
        weights[1] = o.x * f[1] + o.y * f[4] + o.z * f[7];
        weights[2] = o.x * f[2] + o.y * f[5] + o.z * f[8];
        weights[3] = 1.0f - weights[0] - weights[1] - weights[2];
        if (weights[0] >= 0.0f && weights[1] >= 0.0f && weights[2] >= 0.0f && weights[3] >= 0.0f)
            return static_cast<int32_t>(i);
    }
    return -1;
}

void BM_FindTetrahedronCoherent(benchmark::State& state)
{
    Fixture& fixture = GetFixture();
    size_t next = 0;
    // Lives outside the loop because each lookup leaves its result here as the starting cell of
    // the next one; resetting it per iteration would lose the coherence being measured.
    int32_t cell = -1;
    int64_t misses = 0;
    for (auto _ : state)
    {
        float weights[4];
        float extrapolation;
        int32_t steps;
        fixture.probes->FindTetrahedron(fixture.path[next], cell, weights, extrapolation, steps);
        benchmark::DoNotOptimize(weights);
        misses += cell < 0;
        // Wrapping from the last point to point 0 continues the closed curve, so no lookup has to
        // jump across the mesh.
        next = next + 1 == fixture.path.size() ? 0 : next + 1;
    }
    state.counters["misses"] = static_cast<double>(misses);
    state.SetItemsProcessed(state.iterations());
}

void BM_TestEveryCell(benchmark::State& state)
{
    // Same points in the same order as the coherent benchmark, though this search carries nothing
    // from one lookup to the next.
    Fixture& fixture = GetFixture();
    size_t next = 0;
    int64_t misses = 0;
    for (auto _ : state)
    {
        float weights[4];
        const int32_t cell = TestEveryCell(*fixture.probes, fixture.path[next], weights);
        benchmark::DoNotOptimize(weights);
        misses += cell < 0;
        next = next + 1 == fixture.path.size() ? 0 : next + 1;
    }
    state.counters["misses"] = static_cast<double>(misses);
    state.SetItemsProcessed(state.iterations());
}
} // namespace

BENCHMARK(BM_FindTetrahedronCoherent);
BENCHMARK(BM_TestEveryCell);
