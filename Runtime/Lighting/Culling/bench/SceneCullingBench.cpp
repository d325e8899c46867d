// The end of a camera's cull over 20,000 visible nodes:
// - CullScene (renderer culling, the visible-list jobs, the visible records
//   with every renderer's render data), with 0 and 8 workers, counting the
//   heap blocks taken after the first frame;
// - the baseline: a serial copy of the same records from the same visible
//   indices;
// - the fair baseline: the same node tests and record copy in one loop.
#include <benchmark/benchmark.h>

#include <atomic>
#include <memory>
#include <random>
#include <thread>
#include <vector>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Culling/NodeCulling.h"
#include "Runtime/Lighting/Culling/SceneCulling.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Foundation/Geometry/Intersection.h"
#include "Runtime/Foundation/Jobs/JobSystem.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/GameManagerTable.h"
#include "Runtime/Objects/BaseClasses/GameObject.h"
#include "Runtime/Objects/BaseClasses/GameObjectUtility.h"
#include "Runtime/Objects/BaseClasses/MessageHandler.h"
#include "Runtime/Objects/BaseClasses/ModuleCallbacks.h"
#include "Testing/BenchmarkMain.h"
#include "Testing/ObjectModel/BenchmarkObjectModel.h"
#include "Testing/ScopedJobQueue.h"
#include "Testing/MallocCounter.h"

namespace
{
// Times the last stage of culling a camera on a scene where every node passes, so that the full
// cull and the serial loops produce the same number of records. One static scene supplies nodes
// and bounds, and Prepare points a CullResults at them. The full cull needs a real camera object,
// hence the start-up of the object model before the benchmarks run. Its workers are woken and one
// frame is culled before heap blocks are counted, so the counter shows the steady state.
constexpr int kNodeCount = 20000;

// The unnamed namespace keeps this class apart from the one with the same name in the culling jobs
// benchmark, even if both are linked into one program.
class BenchRenderer : public BaseRenderer
{
public:
    BenchRenderer() : BaseRenderer(kRendererMesh) {}
    void Render(int) override {}
    uint32_t GetLayer() const override { return 0; }
    int GetMaterialCount() const override { return 0; }
    PPtr<Material> GetMaterial(int) const override { return PPtr<Material>(); }
    void UpdateTransformInfo() override {}
};

// 20,000 boxes, all inside a wide box of culling planes, in the static list.
struct NodeScene
{
    std::vector<std::unique_ptr<BenchRenderer>> renderers;
    // Runs parallel to the bounds: a visible index i stands for nodes[i] and bounds[i], so both
    // must be filled in the same order.
    std::vector<SceneNode> nodes;
    std::vector<AABB> bounds;

    NodeScene()
    {
        std::mt19937 random(5);
        std::uniform_real_distribution<float> position(-100.0f, 100.0f);
        for (int i = 0; i < kNodeCount; ++i)
        {
            renderers.emplace_back(new BenchRenderer());
            const Vector3f centre(position(random), position(random), position(random));
            renderers.back()->GetTransformInfo().worldMatrix.SetTranslate(centre);
            SceneNode node;
            node.renderer = renderers.back().get();
            nodes.push_back(node);
            bounds.push_back(AABB(centre, Vector3f(1.0f, 1.0f, 1.0f)));
        }
    }
    void Prepare(CullResults& results) const
    {
        // The planes face inwards, 1,000 from the origin. The farthest box side is at 101, which
        // still leaves a distance of 899, so no node is rejected.
        const Plane planes[6] = {Plane(1, 0, 0, 1000),  Plane(-1, 0, 0, 1000), Plane(0, 1, 0, 1000),
                                 Plane(0, -1, 0, 1000), Plane(0, 0, 1, 1000),  Plane(0, 0, -1, 1000)};
        results.sceneCullParameters.SetCullingPlanes(planes, 6);
        results.sceneCullParameters.layerCullMode = kLayerCullNone;
        // Only borrowed pointers: the scene has to outlive the results, which holds because it is
        // static.
        results.sources[kStaticRenderers] = {bounds.data(), nodes.data(), kNodeCount};
        results.visibleIndices[kStaticRenderers].reserve(kNodeCount);
    }
};

NodeScene& Scene()
{
    static NodeScene scene;
    return scene;
}

// Holds one job on every worker at once, so that each worker thread has
// started (and set up its own allocators) before the heap blocks are counted.
void WaitUntilEveryWorkerRuns(int workers)
{
    if (workers <= 0)
        return;
    // Static, so that the lambda can use it without a capture. It therefore keeps its value
    // between calls and has to be reset before the jobs are scheduled.
    static std::atomic<int> arrived;
    arrived.store(0);
    JobWaitHandle fence;
    ScheduleJobForEach(
        fence,
        [](void* userData, unsigned)
        {
            const int count = *static_cast<int*>(userData);
            arrived.fetch_add(1);
            // No job ends before all have begun, so a thread can hold just one of them, and 8 jobs
            // need 8 threads. With fewer worker threads than jobs this would wait forever.
            while (arrived.load() < count)
                std::this_thread::yield();
        },
        &workers, static_cast<uint32_t>(workers), nullptr);
    // Not SyncFence: the calling thread must not take one of the jobs.
    while (!IsFenceDone(fence))
        std::this_thread::yield();
    // The jobs are done by now, so this leaves nothing for the calling thread to run. The wait
    // above also keeps `workers` alive while the jobs read it through their user data.
    SyncFence(fence);
}

void BM_CullScene(benchmark::State& state)
{
    const NodeScene& scene = Scene();
    ScopedJobQueue queue(static_cast<int>(state.range(0)));
    WaitUntilEveryWorkerRuns(static_cast<int>(state.range(0)));
    GameObject& object = CreateGameObject("Camera", "Transform", "Camera", nullptr);
    // Index 1 follows from the order of the names above: Transform is component 0, Camera is 1.
    // The cast is not checked, so a changed order would give a wrong object.
    Camera& camera = *static_cast<Camera*>(&object.GetComponentAtIndex(1));
    {
        // The inner scope destroys the results before the camera they were culled for.
        CullResults results;
        scene.Prepare(results);
        // A first frame outside the count, so that arrays which grow once do not show up in the
        // average.
        CullScene(camera, results);
        SyncCullResults(results);
        const long before = CountedMallocs();
        for (auto _ : state)
        {
            CullScene(camera, results);
            // Ends the work of this frame before the next one reuses the same results.
            SyncCullResults(results);
            benchmark::DoNotOptimize(results.visibleNodes.data());
        }
        state.counters["mallocs"] =
            benchmark::Counter(double(CountedMallocs() - before), benchmark::Counter::kAvgIterations);
        state.counters["visible"] = double(results.visibleNodes.size());
    }
    DestroyObjectImmediate(&object, 0);
    state.SetItemsProcessed(state.iterations() * kNodeCount);
}

void BM_SerialRecordCopy(benchmark::State& state)
{
    const NodeScene& scene = Scene();
    CullResults results;
    scene.Prepare(results);
    // Stands in for the culling: since every node is visible, the list is simply 0 to 19,999,
    // written once ahead of the timing.
    for (int i = 0; i < kNodeCount; ++i)
        results.visibleIndices[kStaticRenderers].push_back(i);
    for (auto _ : state)
    {
        // Empties the records but not the index list, so each pass copies the same 20,000 nodes
        // again.
        results.visibleNodes.resize_uninitialized(0);
        results.visibleNodes.reserve(kNodeCount);
        for (int32_t index : results.visibleIndices[kStaticRenderers])
        {
            BaseRenderer* renderer = scene.nodes[static_cast<size_t>(index)].renderer;
            results.visibleNodes.emplace_back(renderer->GetTransformInfo(), renderer, uint8_t(0), 0.0f);
        }
        benchmark::DoNotOptimize(results.visibleNodes.data());
    }
    state.SetItemsProcessed(state.iterations() * kNodeCount);
}

// The same node tests (layer and LOD, the frustum planes, the layer cull
// distance) and the same record copy, in one loop on the calling thread.
void BM_SerialNodeTestsAndCopy(benchmark::State& state)
{
    const NodeScene& scene = Scene();
    CullResults results;
    scene.Prepare(results);
    const SceneCullingParameters& params = results.sceneCullParameters;
    for (auto _ : state)
    {
        results.visibleNodes.resize_uninitialized(0);
        results.visibleNodes.reserve(kNodeCount);
        for (int32_t i = 0; i < kNodeCount; ++i)
        {
            const SceneNode& node = scene.nodes[static_cast<size_t>(i)];
            const AABB& bounds = scene.bounds[static_cast<size_t>(i)];
            // The tests stop at the first failure, so a node turned down by its layer or LOD costs
            // no plane test.
            if (!IsNodeVisible(node, params) ||
                !TestAABBAgainstPlanesSoA(bounds, params.planePacks, params.planePackLanes) ||
                !IsInsideLayerCullDistance(params, node, bounds))
                continue;
            BaseRenderer* renderer = node.renderer;
            // Has to come before the copy below, or the record would take over outdated transform
            // data. Clearing the flags limits the update to the first pass; for these renderers it
            // is an empty call, so mainly the check is measured.
            if (renderer->m_TransformDirty || renderer->m_BoundsDirty)
            {
                renderer->UpdateTransformInfo();
                renderer->m_TransformDirty = false;
                renderer->m_BoundsDirty = false;
            }
            results.visibleNodes.emplace_back(renderer->GetTransformInfo(), renderer, uint8_t(0),
                                              GetNodeLODFade(node, nullptr));
        }
        benchmark::DoNotOptimize(results.visibleNodes.data());
    }
    // Should equal the count of the full cull, as both test the same nodes against the same
    // planes.
    state.counters["visible"] = double(results.visibleNodes.size());
    state.SetItemsProcessed(state.iterations() * kNodeCount);
}

bool SetUpBenchmarks()
{
    StartBenchmarkObjectModel();
    CreateMessageHandler();
    InitializeGameManagerClassIDs();
    RunModuleInitializeCallbacks(GetModuleCallbacks());
    // Class set-up runs in two rounds, the second only after the first has finished, and the
    // message tables are built last.
    RunClassInitCallbacks();
    RunClassPostInitCallbacks();
    BuildMessageHandlerTables();
    return true;
}
} // namespace

BENCHMARK(BM_CullScene)->Arg(0)->Arg(8)->UseRealTime()->Unit(benchmark::kMicrosecond);
// The serial loops take no worker argument, as they schedule no jobs.
BENCHMARK(BM_SerialRecordCopy)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SerialNodeTestsAndCopy)->UseRealTime()->Unit(benchmark::kMicrosecond);

ORVEX_BENCHMARK_SETUP(&SetUpBenchmarks, nullptr);
