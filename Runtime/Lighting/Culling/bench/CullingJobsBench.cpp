// Culling on jobs against the same calls without workers (the job system
// absent: every block runs on the calling thread):
// - ScheduleSceneCullingJobs over 100,000 nodes in five lists;
// - CullShadowCastersForLights for 4 lights over the same nodes.
// The "mallocs" counter gives the heap blocks taken per call.
#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

#include "Runtime/Camera/Culling/NodeCulling.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Foundation/Jobs/JobBatchDispatcher.h"
#include "Runtime/Foundation/Jobs/JobSystem.h"
#include "Runtime/Camera/Culling/SceneCullingJobs.h"
#include "Runtime/Lighting/Culling/ShadowCasterCulling.h"
#include "Runtime/Lighting/SharedLightData.h"
#include "Testing/BenchmarkMain.h"
#include "Testing/ScopedJobQueue.h"
#include "Testing/MallocCounter.h"

namespace
{
// Times two culling calls over one shared set of random boxes and reports time, heap blocks and
// survivors. The scene is built once, before any benchmark runs, and is only read afterwards. Each
// benchmark starts a job queue with the worker count given by its argument, reserves its output
// lists, then repeats two steps: schedule the jobs, and wait on their fences. The wait has to come
// before a list is read or filled again, because all the iterations of a run write to the same
// lists.
constexpr int kListNodeCount = 20000;

class BenchRenderer : public BaseRenderer
{
public:
    BenchRenderer() : BaseRenderer(kRendererMesh) { m_CastShadows = kShadowCastingOn; }
    void Render(int) override {}
    uint32_t GetLayer() const override { return 0; }
    int GetMaterialCount() const override { return 0; }
    PPtr<Material> GetMaterial(int) const override { return PPtr<Material>(); }
    void UpdateTransformInfo() override {}
};

// Five lists of boxes scattered around a camera at the origin looking down
// +z (60 degrees, near 0.3, far 200, shadow distance 100).
struct CullingScene
{
    // Owns the renderers. The scene nodes keep raw pointers to them, which stay valid while this
    // vector grows because only the unique_ptrs move.
    std::vector<std::unique_ptr<BenchRenderer>> renderers;
    std::vector<SceneNode> nodes[kVisibleListCount];
    std::vector<AABB> bounds[kVisibleListCount];
    // Points into the vectors above, so an entry is set only after its list is full; a later
    // push_back could move the storage away.
    CullingSourceArrays sources[kVisibleListCount];
    SceneCullingParameters parameters;
    ShadowCullData shadowData;

    CullingScene()
    {
        // The fixed seed repeats the same boxes from run to run, which keeps timings and counters
        // comparable.
        std::mt19937 random(17);
        std::uniform_real_distribution<float> position(-150.0f, 150.0f);
        for (int list = 0; list < kVisibleListCount; ++list)
        {
            for (int i = 0; i < kListNodeCount; ++i)
            {
                const Vector3f center(position(random), position(random) * 0.2f, position(random));
                renderers.emplace_back(new BenchRenderer());
                TransformInfo& info = renderers.back()->GetTransformInfo();
                info.worldMatrix.SetTranslate(center);
                info.localAABB = AABB(Vector3f(0, 0, 0), Vector3f(1, 1, 1));
                // The matrix only translates, so the world box keeps the local extent of 1 and
                // just takes the new centre.
                info.worldAABB = AABB(center, Vector3f(1, 1, 1));
                SceneNode node;
                node.renderer = renderers.back().get();
                node.layer = uint32_t(i % 8);
                nodes[list].push_back(node);
                bounds[list].push_back(info.worldAABB);
            }
            sources[list] = {bounds[list].data(), nodes[list].data(), kListNodeCount};
        }
        Matrix4x4f projection;
        projection.SetPerspective(60.0f, 1.5f, 0.3f, 200.0f);
        Matrix4x4f view;
        // The projection expects a view that looks down -z, so the view mirrors z: a box at z = 10
        // gets view depth -10 and lies in front of the camera.
        view.SetScale(Vector3f(1.0f, 1.0f, -1.0f));
        Matrix4x4f clip = projection;
        clip *= view;
        Plane planes[6];
        ExtractProjectionPlanes(clip, planes);
        parameters.SetCullingPlanes(planes, 6);

        shadowData.cameraWorldToClip = clip;
        shadowData.cullingWorldToClip = clip;
        InvertMatrix4x4General(clip, shadowData.clipToWorld);
        shadowData.viewDirection = Vector3f(0.0f, 0.0f, 1.0f);
        shadowData.cameraNear = 0.3f;
        shadowData.cameraFar = 200.0f;
        shadowData.shadowDistance = 100.0f;
        shadowData.shadowDistanceOverFar = 0.5f;
        ExtractProjectionPlanes(clip, shadowData.cameraCullPlanes);
        // The far plane faces back to the camera, about -z + 200 here. Taking off the far distance
        // leaves the offset of the eye, about 0, and adding the shadow distance gives -z + 100: a
        // point at z = 150 is now 50 outside.
        shadowData.farPlaneOffset = shadowData.cameraCullPlanes[5].distance - 200.0f;
        shadowData.cameraCullPlanes[5].distance = shadowData.farPlaneOffset + 100.0f;
        // Copied after the far plane was pulled in, so these planes also end at the shadow
        // distance.
        for (int i = 0; i < 6; ++i)
            shadowData.shadowCullPlanes[i] = shadowData.cameraCullPlanes[i];
        shadowData.planarLayerCullPlane = shadowData.cameraCullPlanes[5];
        shadowData.planarBaseDistance = shadowData.farPlaneOffset;
        // Large enough to hold every box centre, none of which is more than about 215 from the
        // origin. The next field must stay the square of this one; 1e30 still fits in a float.
        shadowData.shadowCullRadius = 1e15f;
        shadowData.shadowCullSquareRadius = 1e30f;
    }
};

CullingScene& Scene()
{
    static CullingScene scene;
    return scene;
}

void BM_ScheduleSceneCullingJobs(benchmark::State& state)
{
    CullingScene& scene = Scene();
    ScopedJobQueue queue(static_cast<int>(state.range(0)));
    CullResults results;
    for (int list = 0; list < kVisibleListCount; ++list)
    {
        results.sources[list] = scene.sources[list];
        // Room for the case that every node is visible, taken before the heap count starts.
        results.visibleIndices[list].reserve(kListNodeCount);
    }
    const uint64_t mallocsBefore = CountedMallocs();
    for (auto _ : state)
    {
        JobBatchDispatcher dispatcher;
        ScheduleSceneCullingJobs(dispatcher, JobWaitHandle(), scene.parameters, results);
        SyncFence(results.sceneCullingFence);
        benchmark::DoNotOptimize(results.visibleIndices[1].size());
    }
    // Averaged over the iterations: 10 blocks taken only by the first of 1,000 iterations show as
    // 0.01.
    state.counters["mallocs"] =
        benchmark::Counter(double(CountedMallocs() - mallocsBefore), benchmark::Counter::kAvgIterations);
    // Counts list 1 alone, not the sum of the lists.
    state.counters["visible"] = double(results.visibleIndices[1].size());
    state.SetItemsProcessed(state.iterations() * kListNodeCount * kVisibleListCount);
}

void BM_CullShadowCastersForLights(benchmark::State& state)
{
    CullingScene& scene = Scene();
    ScopedJobQueue queue(static_cast<int>(state.range(0)));
    SharedLightData lights[4];
    for (SharedLightData& light : lights)
        light.Reset();
    lights[0].m_Type = kLightDirectional;
    Matrix4x4f sun;
    sun.SetIdentity();
    // With Get(row, column), these four entries turn the local z axis to world -y, so the sun
    // shines straight down.
    sun.Get(1, 1) = 0.0f;
    sun.Get(2, 1) = 1.0f;
    sun.Get(1, 2) = -1.0f;
    sun.Get(2, 2) = 0.0f;
    lights[0].m_LocalToWorld = sun;
    lights[1].m_Range = 40.0f;
    lights[1].m_WorldPosition = Vector3f(10.0f, 5.0f, 30.0f);
    lights[2].m_Range = 25.0f;
    lights[2].m_WorldPosition = Vector3f(-20.0f, 0.0f, 60.0f);
    lights[3].m_Type = kLightSpot;
    lights[3].m_Range = 50.0f;
    lights[3].m_SpotAngle = 45.0f;
    lights[3].Precalc();
    lights[3].m_WorldPosition = Vector3f(0.0f, 10.0f, 10.0f);
    lights[3].m_LocalToWorld.SetTranslate(lights[3].m_WorldPosition);
    // Must match the matrix above: for a move by (0, 10, 10) the inverse moves by (0, -10, -10).
    InvertMatrix4x4General(lights[3].m_LocalToWorld, lights[3].m_WorldToLight);

    ShadowedLightCulling culling[4];
    for (int i = 0; i < 4; ++i)
    {
        culling[i].light = &lights[i];
        for (int list = 0; list < kVisibleListCount; ++list)
            culling[i].visibleCasters[list].reserve(kListNodeCount);
    }
    ShadowCasterCullingInput input;
    input.sources = scene.sources;
    const uint64_t mallocsBefore = CountedMallocs();
    for (auto _ : state)
    {
        CullShadowCastersForLights(4, input, scene.shadowData, culling);
        // Waits only after all four lights are scheduled, so jobs of different lights can overlap.
        for (ShadowedLightCulling& light : culling)
            SyncFence(light.fence);
        benchmark::DoNotOptimize(culling[0].visibleCasters[0].size());
    }
    state.counters["mallocs"] =
        benchmark::Counter(double(CountedMallocs() - mallocsBefore), benchmark::Counter::kAvgIterations);
    size_t casters = 0;
    // A node that casts for two lights counts twice, so the upper limit is 4 x 100,000.
    for (const ShadowedLightCulling& light : culling)
        for (const dynamic_array<int32_t>& list : light.visibleCasters)
            casters += list.size();
    state.counters["casters"] = double(casters);
    state.SetItemsProcessed(state.iterations() * kListNodeCount * kVisibleListCount * 4);
}

bool SetUpBenchmarks()
{
    // Builds the scene here, so that no benchmark pays for creating the 100,000 renderers.
    Scene();
    return true;
}
} // namespace

ORVEX_BENCHMARK_SETUP(&SetUpBenchmarks, nullptr);

// Wall time is measured because the CPU time of the calling thread would leave out the work done
// on the workers.
BENCHMARK(BM_ScheduleSceneCullingJobs)->Arg(0)->Arg(4)->Arg(15)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CullShadowCastersForLights)
    ->Arg(0)
    ->Arg(4)
    ->Arg(15)
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);
