// One graphic pass over 500 default-quad graphics on a canvas, each marked
// geometry-dirty first (the marking, the registry's pass, the quad into the
// shared vertex helper, the work mesh and the renderer), against building the
// same 500 quads (positions, colours, UVs, indices) into plain arrays. The
// counter "gcBytesPerFrame" is the growth of the collector's byte counter over
// 100 passes made outside the timing.

#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Utilities/InitCleanup.h"
#include "Testing/ScriptWorld/EngineScriptingStart.h"
#include "Testing/ScriptWorld/ScriptWorld.h"
#include "managed/OrvexEngine/Canvas.h"
#include "managed/UI/Graphics/MaskableGraphic.h"

#include <benchmark/benchmark.h>
#include <gc/gc.h>

#include <memory>
#include <vector>

namespace
{
using namespace OrvexEngine;

constexpr int32_t kGraphics = 500;

class BenchQuad final : public MaskableGraphic
{
    ZEMBLA_CLASS(BenchQuad, MaskableGraphic)
public:
    void Ctor() { MaskableGraphic::Ctor(); }
};

void ZemblaDescribe(zembla::ClassBuilder<BenchQuad>& c)
{
    c.Name("", "GraphicPassBenchQuad").Image("AppScripts").Flags(zembla::kTypeAttrPublic | zembla::kTypeAttrSealed);
    c.Method<&BenchQuad::Ctor>(".ctor", zembla::kMethodAttrPublic);
}

std::vector<BenchQuad*> s_Graphics;

void GraphicPass()
{
    for (BenchQuad* graphic : s_Graphics)
        graphic->MarkGeometryDirty();
    Canvas::SendWillRenderCanvases();
}

void BM_GraphicPassDefaultQuads(benchmark::State& state)
{
    for (auto _ : state)
        GraphicPass();
    GraphicPass();
    const size_t before = GC_get_total_bytes();
    for (int i = 0; i < 100; ++i)
        GraphicPass();
    state.counters["gcBytesPerFrame"] = static_cast<double>(GC_get_total_bytes() - before) / 100.0;
}
BENCHMARK(BM_GraphicPassDefaultQuads)->Unit(benchmark::kMicrosecond);

// The same quads, each from its rect and colour, into arrays sized once.
void BM_PlainArrayDefaultQuads(benchmark::State& state)
{
    std::vector<Rect> rects;
    for (int32_t i = 0; i < kGraphics; ++i)
        rects.push_back(Rect(static_cast<float>(i % 20) * 10.0f - 50.0f, static_cast<float>(i / 20) * 8.0f - 25.0f,
                             100.0f, 50.0f));
    std::vector<Vector3> positions;
    std::vector<Color32> colors;
    std::vector<Vector2> uvs;
    std::vector<int32_t> indices;
    positions.reserve(4 * kGraphics);
    colors.reserve(4 * kGraphics);
    uvs.reserve(4 * kGraphics);
    indices.reserve(6 * kGraphics);
    const Color white = Color::get_white();
    for (auto _ : state)
    {
        positions.clear();
        colors.clear();
        uvs.clear();
        indices.clear();
        for (const Rect& r : rects)
        {
            const int32_t start = static_cast<int32_t>(positions.size());
            const Color32 c = Color32::op_Implicit(white);
            positions.push_back(Vector3(r.x, r.y, 0.0f));
            positions.push_back(Vector3(r.x, r.y + r.height, 0.0f));
            positions.push_back(Vector3(r.x + r.width, r.y + r.height, 0.0f));
            positions.push_back(Vector3(r.x + r.width, r.y, 0.0f));
            for (int32_t k = 0; k < 4; ++k)
                colors.push_back(c);
            uvs.push_back(Vector2(0.0f, 0.0f));
            uvs.push_back(Vector2(0.0f, 1.0f));
            uvs.push_back(Vector2(1.0f, 1.0f));
            uvs.push_back(Vector2(1.0f, 0.0f));
            for (int32_t index : {start, start + 1, start + 2, start + 2, start + 3, start})
                indices.push_back(index);
        }
        benchmark::DoNotOptimize(indices.data());
        benchmark::DoNotOptimize(positions.data());
    }
}
BENCHMARK(BM_PlainArrayDefaultQuads)->Unit(benchmark::kMicrosecond);
} // namespace

ZEMBLA_REGISTER(BenchQuad);

int main(int argc, char** argv)
{
    MemoryManagerThreadInitialize();
    ExecuteInitializations();
    if (!StartEngineScriptingRuntime("graphic-pass-bench"))
        return 1;
    {
        auto world = std::make_unique<script_world::ScriptWorld>();
        OrvexEngine::GameObject* canvas = world->NewObject("Canvas");
        RectTransform* canvasRect = canvas->AddComponent<RectTransform>();
        canvasRect->set_sizeDelta(Vector2{320, 480});
        canvas->AddComponent<Canvas>();
        for (int32_t i = 0; i < kGraphics; ++i)
        {
            OrvexEngine::GameObject* object = world->NewObject("Quad", canvas);
            RectTransform* rect = object->AddComponent<RectTransform>();
            rect->set_anchoredPosition(Vector2{static_cast<float>(i % 20) * 10.0f, static_cast<float>(i / 20) * 8.0f});
            rect->set_sizeDelta(Vector2{100, 50});
            object->AddComponent<CanvasRenderer>();
            s_Graphics.push_back(world->AddScript<BenchQuad>(object));
        }
        // The first pass makes the shared mesh and helper and sizes their streams.
        Canvas::SendWillRenderCanvases();

        benchmark::Initialize(&argc, argv);
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
        s_Graphics.clear();
        if (OrvexEngine::Object::op_Implicit(Graphic::s_SharedWorkMesh.Get()))
            OrvexEngine::Object::DestroyImmediate(Graphic::s_SharedWorkMesh.Get());
        Graphic::s_SharedWorkMesh = zembla::Ref<Mesh>();
    }
    return 0;
}
