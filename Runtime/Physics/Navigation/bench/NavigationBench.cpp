// findNearestPoly on a 1,000-polygon tile with its BV tree against the same
// tile without one, and the crowd's remaining distance over 100 agents with
// four-point paths against the same sums over stored corners.
#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <random>
#include <vector>

#include "Runtime/Physics/Navigation/CrowdManager.h"
#include "Runtime/Physics/Navigation/tests/NavMeshTileBuilder.h"

namespace
{
// Queries per benchmark iteration. The same constant scales SetItemsProcessed, so the reported
// rate is per findNearestPoly call and not per pass over the points.
constexpr int kQueryPoints = 256;
constexpr int kAgentCount = 100;

// One tile of 40 x 25 = 1,000 cells, a query on it and the points to ask for. The query is given
// the address of the mesh member, so a field has to stay where it was built.
struct NearestPolyField
{
    explicit NearestPolyField(bool withBVTree) : mesh(1000.0f)
    {
        NavMeshGridDesc desc;
        desc.cellsX = 40;
        desc.cellsZ = 25;
        desc.withBVTree = withBVTree;
        AddGridTile(mesh, desc);
        query.init(&mesh, 256);
        // A fixed seed gives both fields the same points, so the two benchmarks answer the same
        // questions. The braces below evaluate left to right, so x is drawn before z.
        std::mt19937 random(11);
        std::uniform_real_distribution<float> x(0.0f, 40.0f), z(0.0f, 25.0f);
        for (int i = 0; i < kQueryPoints; ++i)
            points.push_back({x(random), 0.3f, z(random)});
    }
    dtNavMesh mesh;
    dtNavMeshQuery query;
    std::vector<std::array<float, 3>> points;
};

void RunNearestPoly(benchmark::State& state, bool withBVTree)
{
    // Both fields are built on the first call, whichever variant runs first, and outside the timed
    // loop. The library may call a benchmark function several times, and the statics keep it from
    // rebuilding the meshes.
    static NearestPolyField withTree(true), withoutTree(false);
    NearestPolyField& field = withBVTree ? withTree : withoutTree;
    const float extents[3] = {0.5f, 1.0f, 0.5f};
    const dtQueryFilter filter;
    for (auto _ : state)
    {
        for (const auto& point : field.points)
        {
            dtPolyRef ref = 0;
            float nearest[3];
            field.query.findNearestPoly(point.data(), extents, filter, &ref, nearest);
            // Keeps the compiler from dropping the query as work without a result.
            benchmark::DoNotOptimize(ref);
        }
    }
    state.SetItemsProcessed(state.iterations() * kQueryPoints);
}

void BM_FindNearestPolyWithBVTree(benchmark::State& state)
{
    RunNearestPoly(state, true);
}
void BM_FindNearestPolyWithoutBVTree(benchmark::State& state)
{
    RunNearestPoly(state, false);
}

// 100 agents on a staircase of five cells whose straight path is the start,
// the corners (1, 1) and (2, 2) and the end.
struct CrowdField
{
    CrowdField() : mesh(1000.0f)
    {
        NavMeshGridDesc desc;
        desc.cellsX = desc.cellsZ = 3;
        const int tile = AddGridTile(mesh, desc);
        crowd.SetNavMesh(&mesh);
        // Cells are numbered row by row, z * 3 + x, so these are (0, 0), (1, 0), (1, 1), (1, 2)
        // and (2, 2), each sharing an edge with the next.
        const int cells[] = {0, 1, 4, 7, 8};
        const float start[3] = {0.1f, 0.0f, 0.9f};
        for (int i = 0; i < kAgentCount; ++i)
        {
            const int handle = crowd.AddAgent(start, CrowdAgentParams());
            // Fetched afresh after each add, so nothing here relies on a pointer surviving a later
            // AddAgent, which can grow the crowd's capacity.
            CrowdAgent* agent = crowd.GetAgent(handle);
            for (int c = 0; c < 5; ++c)
                agent->corridor.path[static_cast<size_t>(c)] = mesh.GetPolyRef(tile, cells[c]);
            agent->corridor.pathCount = 5;
            agent->corridor.target[0] = 2.9f;
            agent->corridor.target[2] = 2.5f;
            handles.push_back(handle);
        }
        // The start is left out, because the first leg is measured from the agent's npos.
        const float stored[3][3] = {{1.0f, 0.0f, 1.0f}, {2.0f, 0.0f, 2.0f}, {2.9f, 0.0f, 2.5f}};
        for (int i = 0; i < kAgentCount; ++i)
        {
            std::array<float, 9> agentCorners;
            for (int c = 0; c < 3; ++c)
                for (int k = 0; k < 3; ++k)
                    agentCorners[static_cast<size_t>(c * 3 + k)] = stored[c][k];
            corners.push_back(agentCorners);
        }
    }
    dtNavMesh mesh;
    CrowdManager crowd;
    std::vector<int> handles;
    std::vector<std::array<float, 9>> corners;
};

CrowdField& GetCrowdField()
{
    // Shared by both crowd benchmarks, so they sum over the same agents and corners.
    static CrowdField field;
    return field;
}

float Distance(const float* a, const float* b)
{
    const float dx = b[0] - a[0], dy = b[1] - a[1], dz = b[2] - a[2];
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

void BM_CrowdRemainingDistance(benchmark::State& state)
{
    CrowdField& field = GetCrowdField();
    // About 0.906 + 1.414 + 1.030 = 3.349 for the corners above. Checked before the timed loop, so
    // that the two crowd benchmarks compare equal results.
    const float expected = Distance(field.crowd.GetAgent(0)->npos, &field.corners[0][0]) +
                           Distance(&field.corners[0][0], &field.corners[0][3]) +
                           Distance(&field.corners[0][3], &field.corners[0][6]);
    if (std::fabs(field.crowd.GetRemainingDistance(field.handles[0]) - expected) > 1e-4f)
    {
        state.SkipWithError("the staircase path does not have the expected corners");
        return;
    }
    // Corridors and mesh stay unchanged here, so after the first pass the corners of an earlier
    // walk can serve the calls.
    for (auto _ : state)
    {
        float total = 0.0f;
        for (int handle : field.handles)
            total += field.crowd.GetRemainingDistance(handle);
        benchmark::DoNotOptimize(total);
    }
    state.SetItemsProcessed(state.iterations() * kAgentCount);
}

// The baseline: three distances and one handle lookup per agent, with no path walk or check for
// changes.
void BM_StoredCornerSums(benchmark::State& state)
{
    CrowdField& field = GetCrowdField();
    for (auto _ : state)
    {
        float total = 0.0f;
        for (size_t i = 0; i < field.handles.size(); ++i)
        {
            const CrowdAgent* agent = field.crowd.GetAgent(field.handles[i]);
            const float* c = field.corners[i].data();
            total += Distance(agent->npos, c) + Distance(c, c + 3) + Distance(c + 3, c + 6);
        }
        benchmark::DoNotOptimize(total);
    }
    state.SetItemsProcessed(state.iterations() * kAgentCount);
}
} // namespace

BENCHMARK(BM_FindNearestPolyWithBVTree);
BENCHMARK(BM_FindNearestPolyWithoutBVTree);
BENCHMARK(BM_CrowdRemainingDistance);
BENCHMARK(BM_StoredCornerSums);
