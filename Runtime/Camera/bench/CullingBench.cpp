// Culling hot paths next to the baselines they are judged by:
// - frustum tests of 10,000 scene nodes through the four-wide plane packs vs.
//   a scalar loop over the six planes (inline, and through the geometry
//   library's scalar frustum test);
// - CullPerObjectLights split over 8 workers vs. the same work as one job on
//   the calling thread (no job system).
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <numeric>
#include <vector>

#include "Runtime/Camera/Culling/NodeCulling.h"
#include "Runtime/Camera/Culling/PerObjectLightCulling.h"
#include "Runtime/Foundation/Jobs/JobSystem.h"
#include "Runtime/Lighting/CulledLights.h"

namespace
{
// Compares two culling paths with simpler versions of the same work. The frustum benchmarks share
// FrustumScene, whose Reset refills an index list that each test then shrinks to the boxes in
// view. The light benchmarks share LightScene, whose Run starts CullPerObjectLights and waits for
// its result; they differ only in whether a job queue with workers was created first.
constexpr int kNodeCount = 10000;

class BenchRenderer : public BaseRenderer
{
public:
    explicit BenchRenderer(const Vector3f& position) : BaseRenderer(kRendererMesh)
    {
        // Fills in the transform data by hand and clears both dirty flags, which is what lets
        // UpdateTransformInfo stay empty. The world box is the local box moved to the position,
        // since the matrix only translates.
        m_TransformInfo.worldMatrix.SetTranslate(position);
        m_TransformInfo.localAABB = AABB(Vector3f(0, 0, 0), Vector3f(0.5f, 0.5f, 0.5f));
        m_TransformInfo.worldAABB = AABB(position, Vector3f(0.5f, 0.5f, 0.5f));
        m_TransformDirty = m_BoundsDirty = false;
    }
    void Render(int) override {}
    uint32_t GetLayer() const override { return 0; }
    int GetMaterialCount() const override { return 0; }
    PPtr<Material> GetMaterial(int) const override { return PPtr<Material>(); }
    void UpdateTransformInfo() override {}
};

// Boxes on a 100 x 100 grid (about half of them in view) and a six-plane box
// frustum.
struct FrustumScene
{
    std::vector<AABB> bounds;
    // Backing storage for the lists handed out by Reset, so only one of those lists can be in use
    // at a time.
    std::vector<int32_t> indices;
    Plane planes[6];
    SceneCullingParameters params;

    FrustumScene()
    {
        for (int i = 0; i < kNodeCount; ++i)
            bounds.push_back(AABB(Vector3f(float(i % 100) - 50.0f, float(i / 100) - 50.0f, float(i % 7)),
                                  Vector3f(0.5f, 0.5f, 0.5f)));
        indices.resize(kNodeCount);
        // A point is inside a plane when dot(normal, point) + distance is not negative. The six
        // planes therefore bound x and y to -30..30 and z to 0..5.
        planes[0] = Plane(Vector3f(1, 0, 0), 30.0f);
        planes[1] = Plane(Vector3f(-1, 0, 0), 30.0f);
        planes[2] = Plane(Vector3f(0, 1, 0), 30.0f);
        planes[3] = Plane(Vector3f(0, -1, 0), 30.0f);
        planes[4] = Plane(Vector3f(0, 0, 1), 0.0f);
        planes[5] = Plane(Vector3f(0, 0, -1), 5.0f);
        params.SetCullingPlanes(planes, 6);
    }
    // Culling overwrites the list, so each iteration starts again from 0 to 9999. The refill is
    // inside the timed loop of all three frustum benchmarks and weighs on them equally.
    IndexList Reset()
    {
        std::iota(indices.begin(), indices.end(), 0);
        return IndexList{indices.data(), kNodeCount};
    }
};

void BM_FrustumPlanePacks(benchmark::State& state)
{
    FrustumScene scene;
    for (auto _ : state)
    {
        IndexList list = scene.Reset();
        CullIndexListByFrustum(scene.params, scene.bounds.data(), list);
        benchmark::DoNotOptimize(list.size);
    }
    state.SetItemsProcessed(state.iterations() * kNodeCount);
}

// The baseline: each box against each of the six planes in turn.
void BM_FrustumScalarSixPlanes(benchmark::State& state)
{
    FrustumScene scene;
    for (auto _ : state)
    {
        IndexList list = scene.Reset();
        int32_t kept = 0;
        for (int32_t i = 0; i < list.size; ++i)
        {
            const AABB& box = scene.bounds[static_cast<size_t>(list.indices[i])];
            bool inside = true;
            // Stops at the first plane that rejects the box, so boxes out of view cost fewer than
            // six tests.
            for (int p = 0; p < 6 && inside; ++p)
            {
                const Plane& plane = scene.planes[p];
                const float distance = Dot(box.m_Center, plane.normal) + plane.distance;
                // The box's half size along the plane normal. Adding it to the centre's distance
                // gives the distance of the farthest corner, so a box is dropped only when it lies
                // wholly outside. A centre at x = -31 against the first plane gives -31 + 30 + 0.5
                // = -0.5 and is rejected; x = -30 gives 0.5 and passes.
                const float radius = box.m_Extent.x * std::fabs(plane.normal.x) +
                                     box.m_Extent.y * std::fabs(plane.normal.y) +
                                     box.m_Extent.z * std::fabs(plane.normal.z);
                inside = distance + radius >= 0.0f;
            }
            if (inside)
                list.indices[kept++] = list.indices[i];
        }
        list.size = kept;
        benchmark::DoNotOptimize(list.size);
    }
    state.SetItemsProcessed(state.iterations() * kNodeCount);
}

// The same six-plane scalar loop through the geometry library's
// TestAABBAgainstFrustum, called per box like the plane-pack test.
void BM_FrustumScalarLibraryCall(benchmark::State& state)
{
    FrustumScene scene;
    for (auto _ : state)
    {
        IndexList list = scene.Reset();
        int32_t kept = 0;
        for (int32_t i = 0; i < list.size; ++i)
            if (TestAABBAgainstFrustum(scene.bounds[static_cast<size_t>(list.indices[i])], scene.planes))
                list.indices[kept++] = list.indices[i];
        list.size = kept;
        benchmark::DoNotOptimize(list.size);
    }
    state.SetItemsProcessed(state.iterations() * kNodeCount);
}

// 8,000 visible renderers and 64 point lights scattered over the same area.
struct LightScene
{
    // Held by pointer so the raw addresses stored in the visible nodes stay valid as the vector
    // grows.
    std::vector<std::unique_ptr<BenchRenderer>> renderers;
    dynamic_array<VisibleNode> visible;
    std::vector<SharedLightData> lightData;
    CulledLightSet lights;

    LightScene()
    {
        for (int i = 0; i < 8000; ++i)
        {
            // Fifty to a row, covering x from 0 to 49 and y from 0 to 39.75.
            renderers.emplace_back(new BenchRenderer(Vector3f(float(i % 50), float(i / 50) * 0.25f, 0.0f)));
            VisibleNode node;
            node.renderer = renderers.back().get();
            node.transformInfo = renderers.back()->GetTransformInfo();
            visible.push_back(node);
        }
        // Sized up front because each light keeps a pointer to its element; growing the vector
        // later would leave those pointers dangling.
        lightData.resize(64);
        for (int i = 0; i < 64; ++i)
        {
            SharedLightData& data = lightData[static_cast<size_t>(i)];
            data.m_Type = kLightPoint;
            data.m_Range = 8.0f;
            // Eight to a row: light 10 sits at (12, 5, 1). With a range of 8 and a spacing of 6 by
            // 5, neighbouring lights overlap.
            data.m_WorldPosition = Vector3f(float(i % 8) * 6.0f, float(i / 8) * 5.0f, 1.0f);
            CulledLight light;
            light.lightData = &data;
            light.sphere = Vector4f(data.m_WorldPosition, data.m_Range);
            light.intensityLuminance = 1.0f + float(i % 3);
            lights.lights.push_back(light);
        }
        // Both counts must match the 64 lights pushed above, which all belong to the point light
        // group.
        lights.numLights = 64;
        lights.groupCounts[kOnScreenPointLights] = 64;
    }
    void Run()
    {
        dynamic_array<LightImportance> out;
        dynamic_array<int32_t> offsets;
        JobWaitHandle fence;
        CullPerObjectLights(fence, 1, visible, lights, out, offsets);
        // The jobs write into out and offsets, which are locals, so they must have finished before
        // this function returns.
        SyncFence(fence);
        benchmark::DoNotOptimize(out.data());
    }
};

void BM_PerObjectLights8Workers(benchmark::State& state)
{
    // Created and destroyed outside the loop, so starting and stopping threads is not timed. Run
    // waits for its own jobs, so none is left when the queue goes away.
    CreateJobQueue("Orvex Job System", "Worker Thread", 8);
    LightScene scene;
    for (auto _ : state)
        scene.Run();
    DestroyJobQueue();
}

void BM_PerObjectLightsOneJob(benchmark::State& state)
{
    LightScene scene;
    for (auto _ : state)
        scene.Run();
}
} // namespace

BENCHMARK(BM_FrustumPlanePacks);
BENCHMARK(BM_FrustumScalarSixPlanes);
BENCHMARK(BM_FrustumScalarLibraryCall);
// Work done on worker threads does not appear in the main thread's CPU time, so both light
// benchmarks are judged by wall clock time.
BENCHMARK(BM_PerObjectLights8Workers)->UseRealTime();
BENCHMARK(BM_PerObjectLightsOneJob)->UseRealTime();
