// One graphic pass over 500 default-quad graphics on a canvas, each marked
// geometry-dirty first (the marking, the registry's pass, the quad into the
// shared vertex helper, the work mesh and the renderer), against building the
// same 500 quads (positions, colours, UVs, indices) into plain arrays. The
// counter "gcBytesPerFrame" is the growth of the collector's byte counter over
// 100 passes made outside the timing.
//
// Likewise 500 sliced and 500 tiled images (a 4 x 4 tile grid each: 9 and 36
// quads) of one bordered sprite, against writing the same quads into plain
// arrays.
//
// Each pass also against the baseline its row judges it by: per graphic its
// quads into plain arrays, written into a native mesh channel by channel as
// the work mesh is, and the mesh handed to the graphic's native renderer.

#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Utilities/InitCleanup.h"
#include "Runtime/Mono/Scripting/ScriptingRuntime.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/GameObjectUtility.h"
#include "Runtime/Objects/BaseClasses/InstanceIDMap.h"
#include "Runtime/Meshes/Mesh/Mesh.h"
#include "Runtime/Textures/Sprite/Sprite.h"
#include "Runtime/UI/Canvas/CanvasRenderer.h"
#include "Runtime/Textures/Texture2D/Texture2D.h"
#include "Testing/BenchmarkMain.h"
#include "Testing/ScriptWorld/EngineScriptingStart.h"
#include "Testing/ScriptWorld/ScriptWorld.h"
#include "managed/OrvexEngine/Canvas.h"
#include "managed/UI/Graphics/Image.h"
#include "managed/UI/Graphics/MaskableGraphic.h"

#include <benchmark/benchmark.h>
#include <gc/gc.h>

#include <memory>
#include <vector>

namespace
{
using namespace OrvexEngine;
using Texture2D = OrvexEngine::Texture2D;
using Sprite = OrvexEngine::Sprite;
using Mesh = OrvexEngine::Mesh;
using Image = OrvexEngine::Image;
using RectTransform = OrvexEngine::RectTransform;
using Canvas = OrvexEngine::Canvas;
using CanvasRenderer = OrvexEngine::CanvasRenderer;

constexpr int32_t kGraphics = 500;

class BenchQuad final : public MaskableGraphic
{
    ZEMBLA_CLASS(BenchQuad, MaskableGraphic)
public:
    void Ctor() { MaskableGraphic::Ctor(); }
};

void ZemblaDescribe(zembla::ClassBuilder<BenchQuad>& c)
{
    c.Name("", "GraphicPassBenchQuad")
        .Image("AppScripts")
        .Flags(zembla::kTypeAttrPublic | zembla::kTypeAttrSealed);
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
        rects.push_back(Rect(static_cast<float>(i % 20) * 10.0f - 50.0f,
                             static_cast<float>(i / 20) * 8.0f - 25.0f, 100.0f, 50.0f));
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

// ---- sliced and tiled images ----

constexpr int32_t kImagesPerType = 500;
// A 16 x 16 sprite with 4-pixel borders: an 8-pixel tile; 40 x 40 images.
constexpr float kSpriteSize = 16.0f;
constexpr float kBorder = 4.0f;
constexpr float kImageSize = 40.0f;

std::vector<Image*> s_Images;

void ImagePass()
{
    for (Image* image : s_Images)
        image->MarkGeometryDirty();
    Canvas::SendWillRenderCanvases();
}

void BM_GraphicPassSlicedAndTiledImages(benchmark::State& state)
{
    for (auto _ : state)
        ImagePass();
    ImagePass();
    const size_t before = GC_get_total_bytes();
    for (int i = 0; i < 100; ++i)
        ImagePass();
    state.counters["gcBytesPerFrame"] = static_cast<double>(GC_get_total_bytes() - before) / 100.0;
}

struct PlainMesh
{
    std::vector<Vector3> positions;
    std::vector<Color32> colors;
    std::vector<Vector2> uvs;
    std::vector<int32_t> indices;

    void Quad(float x0, float y0, float x1, float y1, Vector2 uv0, Vector2 uv1, Color32 c)
    {
        const int32_t start = static_cast<int32_t>(positions.size());
        positions.push_back(Vector3(x0, y0, 0.0f));
        positions.push_back(Vector3(x0, y1, 0.0f));
        positions.push_back(Vector3(x1, y1, 0.0f));
        positions.push_back(Vector3(x1, y0, 0.0f));
        for (int32_t k = 0; k < 4; ++k)
            colors.push_back(c);
        uvs.push_back(Vector2(uv0.x, uv0.y));
        uvs.push_back(Vector2(uv0.x, uv1.y));
        uvs.push_back(Vector2(uv1.x, uv1.y));
        uvs.push_back(Vector2(uv1.x, uv0.y));
        for (int32_t index : {start, start + 1, start + 2, start + 2, start + 3, start})
            indices.push_back(index);
    }
};

// The UV edges of the sprite's borders, and its inner tile's size.
constexpr float kEdgeUV[4] = {0.0f, kBorder / kSpriteSize, 1.0f - kBorder / kSpriteSize, 1.0f};
constexpr float kTile = kSpriteSize - 2.0f * kBorder;

// The 9 quads of a sliced image from its rect, the borders and the UV edges.
void SlicedQuads(PlainMesh& mesh, const Rect& r, Color32 c)
{
    const float* edgeUV = kEdgeUV;
    const float edge[4] = {r.x, r.x + kBorder, r.x + r.width - kBorder, r.x + r.width};
    const float edgeY[4] = {r.y, r.y + kBorder, r.y + r.height - kBorder, r.y + r.height};
    for (int32_t x = 0; x < 3; ++x)
        for (int32_t y = 0; y < 3; ++y)
            mesh.Quad(edge[x], edgeY[y], edge[x + 1], edgeY[y + 1], Vector2(edgeUV[x], edgeUV[y]),
                      Vector2(edgeUV[x + 1], edgeUV[y + 1]), c);
}

// The 36 quads of a tiled image: the inner tiles, the edges and the corners.
void TiledQuads(PlainMesh& mesh, const Rect& r, Color32 c)
{
    const float* edgeUV = kEdgeUV;
    const float tile = kTile;
    const float x0 = r.x + kBorder, x1 = r.x + r.width - kBorder;
    const float y0 = r.y + kBorder, y1 = r.y + r.height - kBorder;
    const Vector2 uvMin(edgeUV[1], edgeUV[1]), uvMax(edgeUV[2], edgeUV[2]);
    for (float y = y0; y < y1; y += tile)
        for (float x = x0; x < x1; x += tile)
            mesh.Quad(x, y, x + tile, y + tile, uvMin, uvMax, c);
    for (float y = y0; y < y1; y += tile)
    {
        mesh.Quad(r.x, y, x0, y + tile, Vector2(0.0f, uvMin.y), Vector2(uvMin.x, uvMax.y), c);
        mesh.Quad(x1, y, r.x + r.width, y + tile, Vector2(uvMax.x, uvMin.y), Vector2(1.0f, uvMax.y), c);
    }
    for (float x = x0; x < x1; x += tile)
    {
        mesh.Quad(x, r.y, x + tile, y0, Vector2(uvMin.x, 0.0f), Vector2(uvMax.x, uvMin.y), c);
        mesh.Quad(x, y1, x + tile, r.y + r.height, Vector2(uvMin.x, uvMax.y), Vector2(uvMax.x, 1.0f), c);
    }
    mesh.Quad(r.x, r.y, x0, y0, Vector2(0.0f, 0.0f), uvMin, c);
    mesh.Quad(x1, r.y, r.x + r.width, y0, Vector2(uvMax.x, 0.0f), Vector2(1.0f, uvMin.y), c);
    mesh.Quad(r.x, y1, x0, r.y + r.height, Vector2(0.0f, uvMax.y), Vector2(uvMin.x, 1.0f), c);
    mesh.Quad(x1, y1, r.x + r.width, r.y + r.height, uvMax, Vector2(1.0f, 1.0f), c);
}

// The same 9 and 36 quads per image from the rect, the borders and the UV
// edges, into arrays sized once.
void BM_PlainArraySlicedAndTiledImages(benchmark::State& state)
{
    std::vector<Rect> rects;
    for (int32_t i = 0; i < 2 * kImagesPerType; ++i)
        rects.push_back(Rect(static_cast<float>(i % 20) * 10.0f - 20.0f,
                             static_cast<float>(i / 20) * 8.0f - 20.0f, kImageSize, kImageSize));
    PlainMesh mesh;
    mesh.positions.reserve(4 * 36 * 2 * kImagesPerType);
    mesh.colors.reserve(4 * 36 * 2 * kImagesPerType);
    mesh.uvs.reserve(4 * 36 * 2 * kImagesPerType);
    mesh.indices.reserve(6 * 36 * 2 * kImagesPerType);
    const Color32 c = Color32::op_Implicit(Color::get_white());
    for (auto _ : state)
    {
        mesh.positions.clear();
        mesh.colors.clear();
        mesh.uvs.clear();
        mesh.indices.clear();
        for (int32_t i = 0; i < kImagesPerType; ++i)
            SlicedQuads(mesh, rects[i], c);
        for (int32_t i = kImagesPerType; i < 2 * kImagesPerType; ++i)
            TiledQuads(mesh, rects[i], c);
        benchmark::DoNotOptimize(mesh.indices.data());
        benchmark::DoNotOptimize(mesh.positions.data());
    }
    state.counters["quads"] = static_cast<double>(mesh.positions.size() / 4);
}

BENCHMARK(BM_GraphicPassSlicedAndTiledImages)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainArraySlicedAndTiledImages)->Unit(benchmark::kMicrosecond);

// A native mesh standing for the shared work mesh, and the channels the
// vertex helper writes besides positions, colours and UVs, at their defaults.
::Mesh* s_PlainWorkMesh = nullptr;
struct DefaultChannels
{
    std::vector<Vector2f> uv1s;
    std::vector<Vector3f> normals;
    std::vector<Vector4f> tangents;
};

DefaultChannels& Defaults()
{
    static DefaultChannels s_Defaults;
    if (s_Defaults.uv1s.empty())
    {
        const size_t most = 4 * 36;
        s_Defaults.uv1s.assign(most, Vector2f(0.0f, 0.0f));
        s_Defaults.normals.assign(most, Vector3f(0.0f, 0.0f, -1.0f));
        s_Defaults.tangents.assign(most, Vector4f(1.0f, 0.0f, 0.0f, -1.0f));
    }
    return s_Defaults;
}

// One graphic's quads written into the mesh as the vertex helper writes the
// work mesh, and the mesh handed to the graphic's renderer.
void IntoRenderer(const PlainMesh& quads, ::Mesh& mesh, ::UI::CanvasRenderer& renderer)
{
    const DefaultChannels& defaults = Defaults();
    const uint32_t count = static_cast<uint32_t>(quads.positions.size());
    mesh.Clear(true);
    mesh.SetVertices(reinterpret_cast<const Vector3f*>(quads.positions.data()), count);
    mesh.SetColors32(reinterpret_cast<const ColorRGBA32*>(quads.colors.data()), count);
    mesh.SetUv(0, reinterpret_cast<const Vector2f*>(quads.uvs.data()), count);
    mesh.SetUv(1, defaults.uv1s.data(), count);
    mesh.SetNormals(defaults.normals.data(), count);
    mesh.SetTangents(defaults.tangents.data(), count);
    mesh.RecalculateBoundsAndNotify();
    mesh.SetIndices(quads.indices.data(), static_cast<uint32_t>(quads.indices.size()), 0, kPrimitiveTriangles,
                    ::Mesh::kMarkCollisionMeshesDirty);
    renderer.SetMesh(&mesh);
}

::UI::CanvasRenderer& NativeRenderer(Graphic* graphic)
{
    return *static_cast<::UI::CanvasRenderer*>(graphic->get_canvasRenderer()->GetCachedPtr());
}

// The baseline the default quads' pass is judged by: per graphic its quad
// into plain arrays, written into a native mesh, handed to its renderer.
void BM_PlainDefaultQuadsIntoRenderers(benchmark::State& state)
{
    std::vector<Rect> rects;
    std::vector<::UI::CanvasRenderer*> renderers;
    for (int32_t i = 0; i < kGraphics; ++i)
    {
        rects.push_back(Rect(static_cast<float>(i % 20) * 10.0f - 50.0f,
                             static_cast<float>(i / 20) * 8.0f - 25.0f, 100.0f, 50.0f));
        renderers.push_back(&NativeRenderer(s_Graphics[static_cast<size_t>(i)]));
    }
    PlainMesh quads;
    const Color32 c = Color32::op_Implicit(Color::get_white());
    for (auto _ : state)
    {
        for (int32_t i = 0; i < kGraphics; ++i)
        {
            quads.positions.clear();
            quads.colors.clear();
            quads.uvs.clear();
            quads.indices.clear();
            const Rect& r = rects[static_cast<size_t>(i)];
            quads.Quad(r.x, r.y, r.x + r.width, r.y + r.height, Vector2(0.0f, 0.0f), Vector2(1.0f, 1.0f), c);
            IntoRenderer(quads, *s_PlainWorkMesh, *renderers[static_cast<size_t>(i)]);
        }
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_PlainDefaultQuadsIntoRenderers)->Unit(benchmark::kMicrosecond);

// Likewise per sliced and per tiled image.
void BM_PlainSlicedAndTiledImagesIntoRenderers(benchmark::State& state)
{
    std::vector<Rect> rects;
    std::vector<::UI::CanvasRenderer*> renderers;
    for (int32_t i = 0; i < 2 * kImagesPerType; ++i)
    {
        rects.push_back(Rect(static_cast<float>(i % 20) * 10.0f - 20.0f,
                             static_cast<float>(i / 20) * 8.0f - 20.0f, kImageSize, kImageSize));
        renderers.push_back(&NativeRenderer(s_Images[static_cast<size_t>(i)]));
    }
    PlainMesh quads;
    const Color32 c = Color32::op_Implicit(Color::get_white());
    for (auto _ : state)
    {
        for (int32_t i = 0; i < 2 * kImagesPerType; ++i)
        {
            quads.positions.clear();
            quads.colors.clear();
            quads.uvs.clear();
            quads.indices.clear();
            if (i < kImagesPerType)
                SlicedQuads(quads, rects[static_cast<size_t>(i)], c);
            else
                TiledQuads(quads, rects[static_cast<size_t>(i)], c);
            IntoRenderer(quads, *s_PlainWorkMesh, *renderers[static_cast<size_t>(i)]);
        }
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_PlainSlicedAndTiledImagesIntoRenderers)->Unit(benchmark::kMicrosecond);

// The images on a canvas of their own, all of one bordered sprite; the sprite
// is returned for its destruction.
::Sprite* AddImages(script_world::ScriptWorld& world, const zembla::Ref<Texture2D>& texture)
{
    OrvexEngine::GameObject* canvas = world.NewObject("Image Canvas");
    canvas->AddComponent<RectTransform>()->set_sizeDelta(Vector2{320, 480});
    canvas->AddComponent<Canvas>();
    auto* sprite = static_cast<::Sprite*>(
        AllocateInstanceID(ProduceObjectOfClass<::Sprite>(kMemBaseObject, kCreationModeRegister)));
    sprite->m_Rect = Rectf(0.0f, 0.0f, kSpriteSize, kSpriteSize);
    sprite->m_Border = Vector4f(kBorder, kBorder, kBorder, kBorder);
    sprite->m_PixelsToUnits = 100.0f;
    sprite->GetRenderData().texture =
        static_cast<::Texture2D*>(ScriptingObjectGetCachedPtr(FromManagedObject(texture.Get())));
    sprite->GetRenderData().textureRect = sprite->m_Rect;
    const zembla::Ref<Sprite> handle(reinterpret_cast<Sprite*>(ScriptingWrapperFor(sprite)));
    for (int32_t i = 0; i < 2 * kImagesPerType; ++i)
    {
        OrvexEngine::GameObject* object = world.NewObject("Image", canvas);
        RectTransform* rect = object->AddComponent<RectTransform>();
        rect->set_anchoredPosition(
            Vector2{static_cast<float>(i % 20) * 10.0f, static_cast<float>(i / 20) * 8.0f});
        rect->set_sizeDelta(Vector2{kImageSize, kImageSize});
        object->AddComponent<CanvasRenderer>();
        Image* image = world.AddScript<Image>(object);
        image->set_sprite(handle);
        image->set_type(i < kImagesPerType ? Image::Sliced : Image::Tiled);
        s_Images.push_back(image);
    }
    return sprite;
}
} // namespace

ZEMBLA_REGISTER(BenchQuad);

namespace
{
int RunBenchmarkBody()
{
    if (!StartEngineScriptingRuntime("graphic-pass-bench"))
        return 1;
    {
        auto world = std::make_unique<script_world::ScriptWorld>();
        OrvexEngine::GameObject* canvas = world->NewObject("Canvas");
        OrvexEngine::RectTransform* canvasRect = canvas->AddComponent<OrvexEngine::RectTransform>();
        canvasRect->set_sizeDelta(Vector2{320, 480});
        canvas->AddComponent<OrvexEngine::Canvas>();
        for (int32_t i = 0; i < kGraphics; ++i)
        {
            OrvexEngine::GameObject* object = world->NewObject("Quad", canvas);
            OrvexEngine::RectTransform* rect = object->AddComponent<OrvexEngine::RectTransform>();
            rect->set_anchoredPosition(
                Vector2{static_cast<float>(i % 20) * 10.0f, static_cast<float>(i / 20) * 8.0f});
            rect->set_sizeDelta(Vector2{100, 50});
            object->AddComponent<OrvexEngine::CanvasRenderer>();
            s_Graphics.push_back(world->AddScript<BenchQuad>(object));
        }
        zembla::Ref<OrvexEngine::Texture2D> texture = zembla::New<OrvexEngine::Texture2D>(16, 16);
        ::Sprite* sprite = AddImages(*world, texture);
        // The first pass makes the shared mesh and helper and sizes their streams.
        OrvexEngine::Canvas::SendWillRenderCanvases();
        zembla::Ref<OrvexEngine::Mesh> plainWorkMesh = zembla::New<OrvexEngine::Mesh>();
        s_PlainWorkMesh = static_cast<::Mesh*>(plainWorkMesh->GetCachedPtr());

        benchmark::RunSpecifiedBenchmarks();
        s_Graphics.clear();
        s_Images.clear();
        s_PlainWorkMesh = nullptr;
        OrvexEngine::Object::DestroyImmediate(plainWorkMesh.Get());
        world.reset();
        DestroyObjectImmediate(sprite, 0);
        OrvexEngine::Object::DestroyImmediate(texture.Get());
        if (OrvexEngine::Object::op_Implicit(Graphic::s_SharedWorkMesh.Get()))
            OrvexEngine::Object::DestroyImmediate(Graphic::s_SharedWorkMesh.Get());
        Graphic::s_SharedWorkMesh = zembla::Ref<OrvexEngine::Mesh>();
    }
    return 0;
}
} // namespace

ORVEX_BENCHMARK_BODY(&RunBenchmarkBody);
