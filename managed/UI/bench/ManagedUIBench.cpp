// The canvas update registry's frame over 500 queued elements with empty
// rebuilds (registration and passes, and the passes alone) against calling
// the same element operations directly in a loop, with and without the one
// stable sort of the layout queue by parent count; the vertex helper filling
// 1,000 quads (and writing them into the work mesh) against filling plain
// arrays with the same channels (and writing them into a native mesh). The counter "gcBytesPerFrame" is the
// growth of the collector's byte counter over 100 frames made outside the timing.

#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Utilities/InitCleanup.h"
#include "Runtime/Gfx/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Mono/Scripting/ScriptingRuntime.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/GameManagerTable.h"
#include "Runtime/Objects/BaseClasses/MessageHandler.h"
#include "Runtime/Objects/BaseClasses/ModuleCallbacks.h"
#include "Runtime/Meshes/Mesh/Mesh.h"
#include "Testing/BenchmarkMain.h"
#include "Testing/ObjectModel/BenchmarkObjectModel.h"
#include "Testing/Graphics/RecordingGfxDevice.h"
#include "managed/OrvexEngine/Canvas.h"
#include "managed/OrvexEngine/Mesh.h"
#include "managed/UI/Graphics/CanvasUpdateRegistry.h"
#include "managed/UI/Graphics/VertexHelper.h"
#include "Testing/Scripting/ScriptingRuntimeStart.h"

#include <benchmark/benchmark.h>
#include <gc/gc.h>

#include <algorithm>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
using namespace OrvexEngine;
using zembla::Ref;
using Mesh = OrvexEngine::Mesh;

constexpr int32_t kElements = 500;
constexpr int32_t kQuads = 1000;

bool StartRuntime()
{
    return StartTestScriptingRuntime("managed-ui-bench", {"mscorlib.dll", "OrvexEngine.dll"},
                                     "ManagedUIBench");
}

class EmptyElement final : public zembla::Object, public ICanvasElement
{
    ZEMBLA_CLASS(EmptyElement, zembla::Object)
public:
    void RebuildForStage(CanvasUpdateStage) override { ++calls; }
    Ref<Transform> get_elementTransform() override { return nullptr; }
    void OnLayoutPassDone() override { ++calls; }
    void OnGraphicPassDone() override { ++calls; }
    bool IsElementDestroyed() override { return false; }
    int32_t calls;
};

void ZemblaDescribe(zembla::ClassBuilder<EmptyElement>& c)
{
    c.Name("OrvexEngine.Bench", "EmptyElement").Image("OrvexEngine");
    c.Implements<ICanvasElement>();
    ZEMBLA_FIELD(c, EmptyElement, calls, zembla::kFieldAttrPublic);
}

// Statics: the collector sees them.
Ref<zembla::Array<Ref<EmptyElement>>> s_Elements;
Ref<VertexHelper> s_Helper;
Ref<Mesh> s_Mesh;
Ref<Mesh> s_PlainMesh;
Ref<zembla::Array<UIVertex>> s_Quad;

void RegisterAll()
{
    for (int32_t i = 0; i < kElements; ++i)
    {
        CanvasUpdateRegistry::RegisterForLayoutRebuild((*s_Elements)[i]);
        CanvasUpdateRegistry::RegisterForGraphicRebuild((*s_Elements)[i]);
    }
}

void RegistryFrame()
{
    RegisterAll();
    Canvas::SendWillRenderCanvases();
}

template <class F> void ReportGcGrowth(benchmark::State& state, F&& frame)
{
    frame();
    const size_t before = GC_get_total_bytes();
    for (int i = 0; i < 100; ++i)
        frame();
    state.counters["gcBytesPerFrame"] = static_cast<double>(GC_get_total_bytes() - before) / 100.0;
}

// What the passes do to every element, called directly: three layout stages
// and the done call, two graphic stages and the done call.
void BM_DirectElementCalls(benchmark::State& state)
{
    for (auto _ : state)
    {
        for (int32_t stage = static_cast<int32_t>(CanvasUpdateStage::BeforeLayout);
             stage <= static_cast<int32_t>(CanvasUpdateStage::AfterLayout); ++stage)
            for (int32_t i = 0; i < kElements; ++i)
                static_cast<ICanvasElement*>((*s_Elements)[i].Get())
                    ->RebuildForStage(static_cast<CanvasUpdateStage>(stage));
        for (int32_t i = 0; i < kElements; ++i)
            static_cast<ICanvasElement*>((*s_Elements)[i].Get())->OnLayoutPassDone();
        for (int32_t stage = static_cast<int32_t>(CanvasUpdateStage::BeforeRender);
             stage <= static_cast<int32_t>(CanvasUpdateStage::LateBeforeRender); ++stage)
            for (int32_t i = 0; i < kElements; ++i)
                static_cast<ICanvasElement*>((*s_Elements)[i].Get())
                    ->RebuildForStage(static_cast<CanvasUpdateStage>(stage));
        for (int32_t i = 0; i < kElements; ++i)
            static_cast<ICanvasElement*>((*s_Elements)[i].Get())->OnGraphicPassDone();
    }
    benchmark::DoNotOptimize((*s_Elements)[0]->calls);
}
BENCHMARK(BM_DirectElementCalls);

// The same direct calls after the registry's one stable sort of the layout
// queue by parent count (each element's transform asked and its parents
// counted): the baseline the passes are judged by.
int32_t ParentCount(Transform* transform)
{
    int32_t count = 0;
    for (Transform* parent = transform != nullptr ? transform->get_parent() : nullptr; parent != nullptr;
         parent = parent->get_parent())
        ++count;
    return count;
}

void BM_DirectElementCallsAfterLayoutSort(benchmark::State& state)
{
    std::vector<std::pair<int32_t, ICanvasElement*>> queue(kElements);
    for (auto _ : state)
    {
        for (int32_t i = 0; i < kElements; ++i)
        {
            ICanvasElement* element = static_cast<ICanvasElement*>((*s_Elements)[i].Get());
            queue[static_cast<size_t>(i)] = {ParentCount(element->get_elementTransform().Get()), element};
        }
        std::stable_sort(queue.begin(), queue.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        for (int32_t stage = static_cast<int32_t>(CanvasUpdateStage::BeforeLayout);
             stage <= static_cast<int32_t>(CanvasUpdateStage::AfterLayout); ++stage)
            for (const auto& entry : queue)
                entry.second->RebuildForStage(static_cast<CanvasUpdateStage>(stage));
        for (const auto& entry : queue)
            entry.second->OnLayoutPassDone();
        for (int32_t stage = static_cast<int32_t>(CanvasUpdateStage::BeforeRender);
             stage <= static_cast<int32_t>(CanvasUpdateStage::LateBeforeRender); ++stage)
            for (int32_t i = 0; i < kElements; ++i)
                static_cast<ICanvasElement*>((*s_Elements)[i].Get())
                    ->RebuildForStage(static_cast<CanvasUpdateStage>(stage));
        for (int32_t i = 0; i < kElements; ++i)
            static_cast<ICanvasElement*>((*s_Elements)[i].Get())->OnGraphicPassDone();
    }
    benchmark::DoNotOptimize((*s_Elements)[0]->calls);
}
BENCHMARK(BM_DirectElementCallsAfterLayoutSort);

void BM_RegistryRegisterAndRunPasses(benchmark::State& state)
{
    for (auto _ : state)
        RegistryFrame();
    ReportGcGrowth(state, &RegistryFrame);
}
BENCHMARK(BM_RegistryRegisterAndRunPasses);

void BM_RegistryRunPassesOnly(benchmark::State& state)
{
    for (auto _ : state)
    {
        state.PauseTiming();
        RegisterAll();
        state.ResumeTiming();
        Canvas::SendWillRenderCanvases();
    }
    ReportGcGrowth(state, &RegistryFrame);
}
// The registration each iteration stands outside the timing and costs many
// times the passes: a fixed count keeps the run to seconds.
BENCHMARK(BM_RegistryRunPassesOnly)->Iterations(1000);

// Plain arrays of the seven channels, sized once, filled with the same quads.
struct PlainStreams
{
    std::vector<Vector3> positions, normals;
    std::vector<Color32> colors;
    std::vector<Vector2> uv0s, uv1s;
    std::vector<Vector4> tangents;
    std::vector<int32_t> indices;
};

void FillPlainStreams(PlainStreams& streams)
{
    streams.positions.clear();
    streams.normals.clear();
    streams.colors.clear();
    streams.uv0s.clear();
    streams.uv1s.clear();
    streams.tangents.clear();
    streams.indices.clear();
    const UIVertex* quad = s_Quad->Data();
    for (int32_t q = 0; q < kQuads; ++q)
    {
        const int32_t start = static_cast<int32_t>(streams.positions.size());
        for (int32_t i = 0; i < 4; ++i)
        {
            streams.positions.push_back(quad[i].position);
            streams.colors.push_back(quad[i].color);
            streams.uv0s.push_back(quad[i].uv0);
            streams.uv1s.push_back(quad[i].uv1);
            streams.normals.push_back(quad[i].normal);
            streams.tangents.push_back(quad[i].tangent);
        }
        for (int32_t index : {start, start + 1, start + 2, start + 2, start + 3, start})
            streams.indices.push_back(index);
    }
}

void BM_PlainArrayQuads(benchmark::State& state)
{
    PlainStreams streams;
    for (auto _ : state)
    {
        FillPlainStreams(streams);
        benchmark::DoNotOptimize(streams.indices.data());
    }
}
BENCHMARK(BM_PlainArrayQuads);

// The plain arrays written into a native mesh as the work mesh is written:
// cleared, each channel set, the bounds recalculated, the triangles set. The
// baseline the fill into the work mesh is judged by.
void BM_PlainArrayQuadsIntoNativeMesh(benchmark::State& state)
{
    PlainStreams streams;
    ::Mesh& mesh = *static_cast<::Mesh*>(s_PlainMesh->GetCachedPtr());
    for (auto _ : state)
    {
        FillPlainStreams(streams);
        const uint32_t count = static_cast<uint32_t>(streams.positions.size());
        mesh.Clear(true);
        mesh.SetVertices(reinterpret_cast<const Vector3f*>(streams.positions.data()), count);
        mesh.SetColors32(reinterpret_cast<const ColorRGBA32*>(streams.colors.data()), count);
        mesh.SetUv(0, reinterpret_cast<const Vector2f*>(streams.uv0s.data()), count);
        mesh.SetUv(1, reinterpret_cast<const Vector2f*>(streams.uv1s.data()), count);
        mesh.SetNormals(reinterpret_cast<const Vector3f*>(streams.normals.data()), count);
        mesh.SetTangents(reinterpret_cast<const Vector4f*>(streams.tangents.data()), count);
        mesh.RecalculateBoundsAndNotify();
        mesh.SetIndices(streams.indices.data(), static_cast<uint32_t>(streams.indices.size()), 0,
                        kPrimitiveTriangles, ::Mesh::kMarkCollisionMeshesDirty);
        benchmark::DoNotOptimize(mesh.GetBounds());
    }
}
BENCHMARK(BM_PlainArrayQuadsIntoNativeMesh);

void FillHelper()
{
    s_Helper->Clear();
    for (int32_t q = 0; q < kQuads; ++q)
        s_Helper->AddQuad(s_Quad);
}

void BM_VertexHelperQuads(benchmark::State& state)
{
    for (auto _ : state)
        FillHelper();
    ReportGcGrowth(state, &FillHelper);
}
BENCHMARK(BM_VertexHelperQuads);

void FillHelperAndMesh()
{
    FillHelper();
    s_Helper->FillMesh(s_Mesh);
}

void BM_VertexHelperQuadsIntoWorkMesh(benchmark::State& state)
{
    for (auto _ : state)
        FillHelperAndMesh();
    ReportGcGrowth(state, &FillHelperAndMesh);
}
BENCHMARK(BM_VertexHelperQuadsIntoWorkMesh);
} // namespace

ZEMBLA_REGISTER(EmptyElement);

namespace
{
int RunBenchmarkBody()
{
    StartBenchmarkObjectModelWithMessages();
    if (!StartRuntime())
        return 1;
    auto device = std::make_unique<RecordingGfxDevice>(kGfxRendererUnsupported);
    SetGfxDevice(device.get());

    s_Elements = zembla::Array<Ref<EmptyElement>>::New(kElements);
    for (int32_t i = 0; i < kElements; ++i)
        (*s_Elements)[i] = zembla::New<EmptyElement>();
    CanvasUpdateRegistry::get_instance();
    s_Helper = zembla::New<VertexHelper>();
    s_Mesh = zembla::New<OrvexEngine::Mesh>();
    s_PlainMesh = zembla::New<OrvexEngine::Mesh>();
    s_Quad = zembla::Array<UIVertex>::New(4);
    for (int32_t i = 0; i < 4; ++i)
    {
        UIVertex& vertex = (*s_Quad)[i];
        vertex.position = Vector3(float(i & 1), float(i >> 1), 0.0f);
        vertex.color = Color32(255, 255, 255, 255);
        vertex.uv0 = Vector2(float(i & 1), float(i >> 1));
        vertex.normal = Vector3(0.0f, 0.0f, -1.0f);
        vertex.tangent = Vector4(1.0f, 0.0f, 0.0f, -1.0f);
    }

    benchmark::RunSpecifiedBenchmarks();
    s_Elements = nullptr;
    s_Helper = nullptr;
    s_Quad = nullptr;
    OrvexEngine::Object::DestroyImmediate(s_Mesh.Get());
    OrvexEngine::Object::DestroyImmediate(s_PlainMesh.Get());
    s_Mesh = nullptr;
    s_PlainMesh = nullptr;
    SetGfxDevice(nullptr);
    return 0;
}
} // namespace

ORVEX_BENCHMARK_BODY(&RunBenchmarkBody);
