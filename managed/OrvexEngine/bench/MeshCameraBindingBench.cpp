// Mesh.SetVertices and Mesh.vertices with 65,000 vertices through their
// bindings against the native mesh copy (into a plain buffer, and into a
// managed array of the collected heap), and Camera.WorldToScreenPoint
// through its binding against the native camera call.

#include "Runtime/Camera/Camera.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Utilities/InitCleanup.h"
#include "Runtime/Gfx/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Meshes/Mesh/Mesh.h"
#include "Runtime/Mono/Scripting/ScriptingRuntime.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/GameManagerTable.h"
#include "Runtime/Objects/BaseClasses/GameObject.h"
#include "Runtime/Objects/BaseClasses/GameObjectUtility.h"
#include "Runtime/Objects/BaseClasses/MessageHandler.h"
#include "Runtime/Objects/BaseClasses/ModuleCallbacks.h"
#include "Runtime/Player/Settings/ScreenManager.h"
#include "Testing/BenchmarkMain.h"
#include "Testing/ObjectModel/BenchmarkObjectModel.h"
#include "Testing/Graphics/RecordingGfxDevice.h"
#include "managed/OrvexEngine/Camera.h"
#include "managed/OrvexEngine/Mesh.h"
#include "Testing/Scripting/ScriptingRuntimeStart.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
constexpr int kVertexCount = 65000;

// Gives the camera a constant 1024 by 768 screen, whatever display the machine has.
// RunBenchmarkBody installs it before it creates the camera.
class FixedScreen : public ScreenManager
{
public:
    int GetWidth() const override { return 1024; }
    int GetHeight() const override { return 768; }
};

bool StartRuntime()
{
    return StartTestScriptingRuntime("mesh-camera-bench", {"mscorlib.dll", "OrvexEngine.dll"},
                                     "MeshCameraBindingBench");
}

// These four pointers own nothing. They refer to locals of RunBenchmarkBody, which sets them just
// before the benchmarks run and clears them straight afterwards.
OrvexEngine::Mesh* s_Mesh = nullptr;
zembla::Array<OrvexEngine::Vector3>* s_Positions = nullptr;
std::vector<Vector3f>* s_NativePositions = nullptr;
OrvexEngine::Camera* s_Camera = nullptr;

::Mesh& NativeMesh()
{
    // The cast is unchecked and relies on s_Mesh being set and still tied to its native mesh.
    return *static_cast<::Mesh*>(s_Mesh->GetCachedPtr());
}

void BM_MeshSetVerticesBinding(benchmark::State& state)
{
    // The reference is taken once, outside the loop, and every pass hands over the same array, so
    // no managed array is filled during the timing.
    zembla::Ref<zembla::Array<OrvexEngine::Vector3>> positions(s_Positions);
    for (auto _ : state)
        s_Mesh->set_vertices(positions);
    state.SetItemsProcessed(state.iterations() * kVertexCount);
}
BENCHMARK(BM_MeshSetVerticesBinding)->Unit(benchmark::kMicrosecond);

void BM_MeshSetVerticesNative(benchmark::State& state)
{
    ::Mesh& mesh = NativeMesh();
    for (auto _ : state)
        mesh.SetVertices(s_NativePositions->data(), kVertexCount);
    state.SetItemsProcessed(state.iterations() * kVertexCount);
}
BENCHMARK(BM_MeshSetVerticesNative)->Unit(benchmark::kMicrosecond);

// The binding makes a new managed array each call, as scripts see it.
void BM_MeshGetVerticesBinding(benchmark::State& state)
{
    // Each returned array is dropped at once and becomes garbage, so the time can include the
    // heap's work of allocating and collecting as well as the copy.
    for (auto _ : state)
        benchmark::DoNotOptimize(s_Mesh->get_vertices().Get());
    state.SetItemsProcessed(state.iterations() * kVertexCount);
}
BENCHMARK(BM_MeshGetVerticesBinding)->Unit(benchmark::kMicrosecond);

// The native copy into a buffer made for each call.
void BM_MeshGetVerticesNative(benchmark::State& state)
{
    const ::Mesh& mesh = NativeMesh();
    for (auto _ : state)
    {
        // Allocated and freed inside the timed loop on purpose of comparison with the binding,
        // which also needs new storage for each call.
        std::unique_ptr<Vector3f[]> out(new Vector3f[kVertexCount]);
        mesh.GetVertices(out.get());
        benchmark::DoNotOptimize(out.get());
    }
    state.SetItemsProcessed(state.iterations() * kVertexCount);
}
BENCHMARK(BM_MeshGetVerticesNative)->Unit(benchmark::kMicrosecond);

// The native copy into a managed array made for each call on the collected
// heap, as the binding makes it, without the binding's call.
void BM_MeshGetVerticesIntoScriptingArray(benchmark::State& state)
{
    const ::Mesh& mesh = NativeMesh();
    // The class look-up is done once, before the loop, so that only the allocation and the copy
    // are timed.
    const ScriptingClassPtr element = zembla::ClassOf<OrvexEngine::Vector3>();
    // The size comes from the native vector while the element class is the managed one, so both
    // must keep the same size and layout.
    constexpr int32_t kElementSize = static_cast<int32_t>(sizeof(Vector3f));
    for (auto _ : state)
    {
        ScriptingArrayPtr array = ScriptingArrayNew(element, kElementSize, kVertexCount);
        // The native mesh writes directly into the array's storage from element 0 on, with no
        // buffer in between. The array must have room for every vertex of the mesh, which holds
        // because RunBenchmarkBody gave the mesh kVertexCount of them.
        mesh.GetVertices(static_cast<Vector3f*>(ScriptingArrayElementAddress(array, 0, kElementSize)));
        benchmark::DoNotOptimize(array);
    }
    state.SetItemsProcessed(state.iterations() * kVertexCount);
}
BENCHMARK(BM_MeshGetVerticesIntoScriptingArray)->Unit(benchmark::kMicrosecond);

void BM_CameraWorldToScreenPointBinding(benchmark::State& state)
{
    OrvexEngine::Vector3 point(1.0f, 2.0f, 10.0f);
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(s_Camera->WorldToScreenPoint(point));
        // Moves the point a little on each pass, so the call cannot be treated as a constant.
        // Floats near 1.0 lie about 1.2e-7 apart, so adding 1e-6 really changes x.
        point.x += 1e-6f;
    }
}
BENCHMARK(BM_CameraWorldToScreenPointBinding);

void BM_CameraWorldToScreenPointNative(benchmark::State& state)
{
    const ::Camera& camera = *static_cast<::Camera*>(s_Camera->GetCachedPtr());
    Vector3f point(1.0f, 2.0f, 10.0f);
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(camera.WorldToScreenPoint(point));
        point.x += 1e-6f;
    }
}
BENCHMARK(BM_CameraWorldToScreenPointNative);
} // namespace

namespace
{
int RunBenchmarkBody()
{
    StartBenchmarkObjectModelWithMessages();
    // Leaves before the device and the screen are installed, so there is nothing of theirs to
    // undo.
    if (!StartRuntime())
        return 1;
    auto device = std::make_unique<RecordingGfxDevice>(kGfxRendererUnsupported);
    SetGfxDevice(device.get());
    SetScreenManager(new FixedScreen());

    zembla::Ref<OrvexEngine::Mesh> mesh = zembla::New<OrvexEngine::Mesh>();
    zembla::Ref<zembla::Array<OrvexEngine::Vector3>> positions =
        zembla::Array<OrvexEngine::Vector3>::New(kVertexCount);
    std::vector<Vector3f> nativePositions(kVertexCount);
    for (int i = 0; i < kVertexCount; ++i)
    {
        // Both arrays get the same positions, so the binding and the native call copy equal data.
        // The mask makes y repeat every 256 vertices: vertex 300 is (300, 44, 1).
        positions->Data()[i] = OrvexEngine::Vector3(float(i), float(i & 255), 1.0f);
        nativePositions[i] = Vector3f(float(i), float(i & 255), 1.0f);
    }
    // Filled here and not left to the set benchmarks, so that the get benchmarks find a full mesh
    // even when a filter runs them alone.
    mesh->set_vertices(positions);
    s_Mesh = mesh.Get();
    s_Positions = positions.Get();
    s_NativePositions = &nativePositions;

    // The component names end with a null pointer, which marks the end of the argument list. Their
    // order matters: the Camera comes second, and the line that ties the handle fetches it by
    // index 1.
    GameObject& object = CreateGameObject("Camera", "Transform", "Camera", nullptr);
    // A handle tied by hand: this program keeps no class table for wrappers.
    zembla::Ref<OrvexEngine::Camera> camera = zembla::New<OrvexEngine::Camera>();
    ScriptingObjectSetCachedPtr(FromManagedObject(camera.Get()), &object.GetComponentAtIndex(1));
    s_Camera = camera.Get();

    benchmark::RunSpecifiedBenchmarks();
    // The borrowed pointers go first, then the game object, then the runtime. The screen and the
    // device are unset last, so they stay in place while everything above them is torn down, and
    // the unique_ptr frees the device only after that.
    s_Mesh = nullptr;
    s_Positions = nullptr;
    s_NativePositions = nullptr;
    s_Camera = nullptr;
    DestroyObjectImmediate(&object, 0);
    ShutdownScriptingRuntime();
    SetScreenManager(nullptr);
    SetGfxDevice(nullptr);
    return 0;
}
} // namespace

ORVEX_BENCHMARK_BODY(&RunBenchmarkBody);
