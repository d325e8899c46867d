// One camera over 2,000 visible mesh renderers sharing one material, on the
// recording device:
// - CameraCull + CameraRender (culling, queues, sorting, batching, the forward
//   loop), counting heap allocations per frame after the first;
// - the baseline: the same 2,000 draws issued directly (the pass applied
//   once, then per renderer its world matrix and its draw).
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <string>
#include <vector>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraRenderRegistry.h"
#include "Runtime/RenderLoops/CameraRendering.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/MeshRenderer.h"
#include "Runtime/Camera/RenderBufferManager.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Foundation/Jobs/JobSystem.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Utilities/InitCleanup.h"
#include "Runtime/Gfx/GraphicsCaps/GraphicsCaps.h"
#include "Runtime/Meshes/Mesh/Mesh.h"
#include "Runtime/Camera/MeshFilter/MeshFilter.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/GameManagerTable.h"
#include "Runtime/Objects/BaseClasses/GameObject.h"
#include "Runtime/Objects/BaseClasses/GameObjectUtility.h"
#include "Runtime/Objects/BaseClasses/MessageHandler.h"
#include "Runtime/Objects/BaseClasses/ModuleCallbacks.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Player/Settings/ScreenManager.h"
#include "Runtime/Shaders/Material/Material.h"
#include "Runtime/Gfx/PropertySheet/ShaderPropertySheet.h"
#include "Runtime/Shaders/Runtime/RuntimeShader.h"
#include "Runtime/Shaders/Runtime/SubShader.h"
#include "Runtime/Shaders/Shader/Shader.h"
#include "Testing/BenchmarkMain.h"
#include "Testing/ObjectModel/BenchmarkObjectModel.h"
#include "Testing/MallocCounter.h"
#include "Testing/Graphics/RecordingGfxDevice.h"

namespace
{
// Matches the 50 x 40 grid below. A larger count adds rows at the top, which in time leave the
// frustum and lower the visible count.
constexpr int kRendererCount = 2000;

// The recording device keeps each call's name in a std::string: names longer
// than the string's inline capacity cost it one heap allocation per call.
// Those belong to the test device, not to the path measured, and are
// reported apart.
long DeviceRecordAllocations(const RecordingGfxDevice& device)
{
    // Covers the calls in the device's log, so a caller that clears the log at the start of each
    // frame gets the figure for one frame.
    long count = 0;
    for (const RecordingGfxDevice::Call& call : device.Calls())
        if (call.name.size() > std::string().capacity())
            ++count;
    return count;
}

// A fixed screen size, so the measured frame does not depend on a real display.
class BenchScreen : public ScreenManager
{
public:
    int GetWidth() const override { return 1024; }
    int GetHeight() const override { return 768; }
};

// A camera at the origin looking along +z at a 50 x 40 grid of quads, all
// inside its frustum, all drawn with one material.
class RenderScene
{
public:
    RenderScene()
    {
        // The recording device is already installed at this point, because m_Scope is initialised
        // before the constructor body runs; the mesh upload below therefore goes to it.
        GetGraphicsCaps().SetDefaults();
        SetScreenManager(new BenchScreen());
        m_Mesh = static_cast<Mesh*>(ProduceObject(Mesh::kClassID, 0, kMemBaseObject, kCreationModeRegister));
        m_Mesh->Reset();
        // A quad 0.8 units wide, the same as the grid spacing, so neighbours meet edge to edge
        // without overlapping.
        const Vector3f positions[4] = {Vector3f(-0.4f, -0.4f, 0), Vector3f(0.4f, -0.4f, 0),
                                       Vector3f(0.4f, 0.4f, 0), Vector3f(-0.4f, 0.4f, 0)};
        m_Mesh->SetVertices(positions, 4);
        // Two triangles share the corners 0 and 2. Both wind clockwise as seen from the camera,
        // which looks along +z.
        const uint16_t indices[6] = {0, 2, 1, 0, 3, 2};
        m_Mesh->SetIndices(indices, 6, 0, kPrimitiveTriangles, Mesh::kIndices16Bit);
        // Bounds are derived from the vertices, so this has to follow SetVertices.
        m_Mesh->RecalculateBounds();
        m_Mesh->UploadToGfxDevice();
        m_Material = Material::CreateMaterialFromShaderText(
            "Shader \"Bench/Unlit\" { SubShader { Pass { Program \"vp\" { SubProgram { \"v\" } } "
            "Program \"fp\" { SubProgram { \"f\" } } } } }",
            0);

        for (int i = 0; i < kRendererCount; ++i)
        {
            // The order of the names fixes the component indices used in the unchecked casts
            // below: 1 is the MeshFilter and 2 the MeshRenderer. The null pointer ends the list.
            GameObject& object = CreateGameObject("Quad", "Transform", "MeshFilter", "MeshRenderer", nullptr);
            // The remainder gives the column and the integer division the row. For i = 123 that is
            // column 23, row 2, at (-1.2, -14.0); the last, i = 1999, lands at (19.6, 15.6), so
            // the grid is centred on the view axis.
            object.GetTransform().SetPosition(
                Vector3f(-19.6f + 0.8f * (i % 50), -15.6f + 0.8f * (i / 50), 40.0f));
            static_cast<MeshFilter&>(object.GetComponentAtIndex(1)).SetSharedMesh(m_Mesh);
            MeshRenderer& renderer = static_cast<MeshRenderer&>(object.GetComponentAtIndex(2));
            // The slot has to exist before SetMaterial can fill index 0.
            renderer.SetMaterialCount(1);
            renderer.SetMaterial(m_Material->GetInstanceID(), 0);
            m_Objects.push_back(&object);
            m_Renderers.push_back(&renderer);
        }
        GameObject& cameraObject = CreateGameObject("Camera", "Transform", "Camera", nullptr);
        // The camera joins m_Objects so that it is destroyed with the rest, but not m_Renderers,
        // which DrawDirectly walks.
        m_Objects.push_back(&cameraObject);
        m_Camera = static_cast<Camera*>(&cameraObject.GetComponentAtIndex(1));
        m_Camera->SetClearFlags(Camera::kClearSolidColor);
        // The quads lie at depth 40, well in front of this far plane.
        m_Camera->SetFar(100.0f);
    }
    ~RenderScene()
    {
        // The objects go first because their components use the mesh and the material. The
        // recording device is still installed while this body runs, since m_Scope ends after it.
        for (GameObject* object : m_Objects)
            DestroyObjectImmediate(object, 0);
        DestroyObjectImmediate(m_Material, 0);
        DestroyObjectImmediate(m_Mesh, 0);
        SetScreenManager(nullptr);
    }

    // One frame of the camera; the number of visible nodes.
    size_t RenderCamera()
    {
        CullResults results;
        m_Camera->Cull(results);
        CameraRender(*m_Camera, results, GlobalPassContext(), nullptr, kRenderFlagSetRenderTarget);
        // The results are local to this call, so work that still uses them must finish before they
        // go out of scope.
        SyncCullResults(results);
        return results.visibleNodes.size();
    }

    // The same draws issued directly.
    void DrawDirectly()
    {
        // Relies on an earlier RenderCamera call to have the transform infos and mesh buffers
        // ready.
        GfxDevice& device = GetGfxDevice();
        device.SetViewMatrix(m_Camera->GetWorldToCameraMatrix());
        device.SetProjectionMatrix(m_Camera->GetProjectionMatrix());
        Shader& shader = *m_Material->GetShader();
        Tintforge::Pass& pass = *shader.GetRuntimeShader()->subShaders[0]->GetPass(0);
        const VertexChannelBindings* channels =
            m_Material->SetPassWithShader(pass, GlobalPassContext(), shader, 0);
        // The pass could not be applied, so nothing is drawn and the draw count stays at zero.
        if (channels == nullptr)
            return;
        // One material serves all renderers, so the pass applied above holds for the whole loop
        // and just the world matrix changes between draws.
        for (MeshRenderer* renderer : m_Renderers)
        {
            const TransformInfo& transform = renderer->GetTransformInfo();
            device.SetWorldMatrixAndType(transform.worldMatrix, transform.transformType);
            renderer->Render(0, *channels);
        }
    }

    RecordingGfxDevice device;

private:
    // Declared after the device, so the device exists before it is installed and outlives its use
    // as the current one.
    ScopedGfxDevice m_Scope{&device};
    Mesh* m_Mesh = nullptr;
    Material* m_Material = nullptr;
    Camera* m_Camera = nullptr;
    std::vector<GameObject*> m_Objects;
    std::vector<MeshRenderer*> m_Renderers;
};

void CameraCullAndRender(benchmark::State& state)
{
    RenderScene scene;
    // This first frame does the one-time set-up work, which keeps it out of the timed loop and the
    // allocation count.
    size_t visible = scene.RenderCamera();
    scene.device.ClearCalls();
    // A second frame, recorded into an empty log, gives the draw count of a frame after warm-up.
    scene.RenderCamera();
    const int drawsPerFrame = scene.device.Count("DrawBuffers");
    long allocations = 0;
    for (auto _ : state)
    {
        // Clearing each time keeps the log from growing with the iterations and leaves exactly the
        // last frame in it for the device count after the loop. It comes before the counter is
        // read, so the difference covers the frame alone.
        scene.device.ClearCalls();
        const long before = CountedMallocs();
        visible = scene.RenderCamera();
        allocations += CountedMallocs() - before;
    }
    // Every frame records the same calls.
    const long deviceAllocations =
        DeviceRecordAllocations(scene.device) * static_cast<long>(state.iterations());
    state.counters["visible"] = double(visible);
    state.counters["draws"] = double(drawsPerFrame);
    // kAvgIterations divides the total by the iterations. With 100 iterations, 1300 allocations
    // and 10 long names per frame, 1300 - 1000 = 300 is reported as 3 per frame.
    state.counters["allocations"] =
        benchmark::Counter(double(allocations - deviceAllocations), benchmark::Counter::kAvgIterations);
    state.counters["deviceAllocations"] =
        benchmark::Counter(double(deviceAllocations), benchmark::Counter::kAvgIterations);
}
BENCHMARK(CameraCullAndRender)->Unit(benchmark::kMicrosecond);

void DirectDrawsBaseline(benchmark::State& state)
{
    RenderScene scene;
    scene.RenderCamera(); // transform infos and mesh buffers ready
    scene.device.ClearCalls();
    // An untimed run supplies the draw count and takes any first-call cost of the direct path.
    scene.DrawDirectly();
    const int drawsPerFrame = scene.device.Count("DrawBuffers");
    long allocations = 0;
    for (auto _ : state)
    {
        scene.device.ClearCalls();
        const long before = CountedMallocs();
        scene.DrawDirectly();
        allocations += CountedMallocs() - before;
    }
    // The log holds the last iteration's calls, so its count is scaled by the iterations to match
    // the accumulated total.
    const long deviceAllocations =
        DeviceRecordAllocations(scene.device) * static_cast<long>(state.iterations());
    state.counters["draws"] = double(drawsPerFrame);
    state.counters["allocations"] =
        benchmark::Counter(double(allocations - deviceAllocations), benchmark::Counter::kAvgIterations);
    state.counters["deviceAllocations"] =
        benchmark::Counter(double(deviceAllocations), benchmark::Counter::kAvgIterations);
}
BENCHMARK(DirectDrawsBaseline)->Unit(benchmark::kMicrosecond);
} // namespace

// The classes the bench makes register themselves from their own units;
// naming them here links those units in.
void (*const kLinkedClasses[])() = {&Mesh::RegisterClass, &MeshFilter::RegisterClass,
                                    &MeshRenderer::RegisterClass};

namespace
{
bool SetUpBenchmarks()
{
    // Nothing else reads the table, so this use keeps the compiler from dropping it and the
    // references it holds.
    benchmark::DoNotOptimize(kLinkedClasses);
    // The object model has to be running before any benchmark builds a RenderScene, which creates
    // game objects at once.
    StartBenchmarkObjectModelWithMessages();
    InitializeRenderBufferManager();
    return true;
}

void TearDownBenchmarks()
{
    // Pairs with InitializeRenderBufferManager in the set-up; each scene has already destroyed its
    // own objects by then.
    CleanupRenderBufferManager();
}
} // namespace

ORVEX_BENCHMARK_SETUP(&SetUpBenchmarks, &TearDownBenchmarks);
