// Canvas hot paths next to what they are judged by:
// - the per-frame rect-transform hook over 200 unchanged overlay root
//   canvases: it must send no transform notification and allocate nothing
//   (both counted per iteration);
// - RectangleContainsScreenPoint without a camera over 10,000 rects vs. a
//   plain point-in-quad loop over the same world corners, taken once or
//   computed from each rect and its matrix in the loop (the row's baseline);
// - the rebuild of a world canvas of 1,000 quads (the batch jobs and the
//   geometry fill into mapped buffers) with 1 and 4 workers, against copying
//   the same vertex bytes and writing the same indices in a plain loop, and
//   against the plain per-quad transform, colour, vertex and index writes
//   with the one sort of the keys (the row's baseline); the rebuild of
//   10,000 quads with 1 and 4 workers (1,000 are one block of the batching);
// - the batch update of the same canvas with nothing changed (goal: under 2%
//   of a rebuild, no heap allocation).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "Runtime/Foundation/Jobs/JobSystem.h"
#include "Runtime/Gfx/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Meshes/Mesh/Mesh.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/GameManagerTable.h"
#include "Runtime/Objects/BaseClasses/GameObject.h"
#include "Runtime/Objects/BaseClasses/GameObjectUtility.h"
#include "Runtime/Objects/BaseClasses/MessageHandler.h"
#include "Runtime/Objects/BaseClasses/ModuleCallbacks.h"
#include "Runtime/Objects/Transform/RectTransform.h"
#include "Runtime/Player/Settings/ScreenManager.h"
#include "Runtime/Shaders/Material/Material.h"
#include "Runtime/Shaders/Shader/Shader.h"
#include "Runtime/UI/Canvas/Canvas.h"
#include "Runtime/UI/Canvas/CanvasBatching.h"
#include "Runtime/UI/Canvas/CanvasManager.h"
#include "Runtime/UI/Canvas/CanvasRenderer.h"
#include "Runtime/UI/Canvas/RectTransformUtility.h"
#include "Testing/BenchmarkMain.h"
#include "Testing/ObjectModel/BenchmarkObjectModel.h"
#include "Testing/MallocCounter.h"
#include "Testing/Graphics/RecordingGfxDevice.h"

namespace
{
constexpr int kCanvasCount = 200;
constexpr int kRectCount = 10000;

class BenchScreen : public ScreenManager
{
public:
    int GetWidth() const override { return 1024; }
    int GetHeight() const override { return 768; }
};

std::vector<GameObject*>& Objects()
{
    static std::vector<GameObject*> s_Objects;
    return s_Objects;
}

void MakeCanvases()
{
    for (int i = 0; i < kCanvasCount; ++i)
    {
        GameObject& object =
            CreateGameObjectWithHideFlags("Canvas", false, 0, "RectTransform", "Canvas", nullptr);
        UI::Canvas& canvas =
            *static_cast<UI::Canvas*>(object.FindComponentByExactClassID(UI::Canvas::kClassID));
        canvas.SetRenderMode(UI::kScreenSpaceOverlay);
        canvas.SetSortingOrder(i % 7);
        object.Activate();
        Objects().push_back(&object);
    }
}

void BM_CanvasRectTransformHookUnchanged(benchmark::State& state)
{
    UI::CanvasManager& manager = UI::GetCanvasManager();
    // The first run sizes and places them; every later one finds nothing to do.
    manager.UpdateCanvasRectTransforms();
    for (GameObject* object : Objects())
        object->GetTransform().SetHasChanged(false);
    const uint64_t mallocsBefore = CountedMallocs();
    for (auto _ : state)
        manager.UpdateCanvasRectTransforms();
    const uint64_t mallocs = CountedMallocs() - mallocsBefore;
    int notified = 0;
    for (GameObject* object : Objects())
        notified += object->GetTransform().GetHasChanged() ? 1 : 0;
    state.counters["mallocs"] = static_cast<double>(mallocs);
    state.counters["notified"] = notified;
    state.counters["canvases"] = static_cast<double>(manager.GetSortingRoots().size());
}
BENCHMARK(BM_CanvasRectTransformHookUnchanged);

struct RectField
{
    std::vector<RectTransform*> rects;
    std::vector<Vector3f> corners; // four per rect, in the utility's order
    std::vector<Vector2f> points;
};

RectField& Field()
{
    static RectField s_Field;
    return s_Field;
}

void MakeRects()
{
    RectField& field = Field();
    for (int i = 0; i < kRectCount; ++i)
    {
        GameObject& object = CreateGameObject("Rect", "RectTransform", nullptr);
        Objects().push_back(&object);
        RectTransform& rect = *DynamicCastToRectTransform(object.GetTransformPtr());
        rect.SetSizeDelta(Vector2f(20.0f + static_cast<float>(i % 13), 10.0f + static_cast<float>(i % 7)));
        rect.SetPosition(
            Vector3f(static_cast<float>(i % 100) * 10.0f, static_cast<float>(i / 100) * 7.0f, 0.0f));
        rect.SetLocalEulerAngles(Vector3f(0.0f, 0.0f, static_cast<float>(i % 30)));
        field.rects.push_back(&rect);
        const Rectf& r = rect.GetRect();
        const Matrix4x4f toWorld = rect.GetLocalToWorldMatrix();
        field.corners.push_back(toWorld.MultiplyPoint3(Vector3f(r.x, r.y, 0.0f)));
        field.corners.push_back(toWorld.MultiplyPoint3(Vector3f(r.x, r.y + r.height, 0.0f)));
        field.corners.push_back(toWorld.MultiplyPoint3(Vector3f(r.x + r.width, r.y + r.height, 0.0f)));
        field.corners.push_back(toWorld.MultiplyPoint3(Vector3f(r.x + r.width, r.y, 0.0f)));
        field.points.push_back(
            Vector2f(static_cast<float>(i % 100) * 10.0f + static_cast<float>(i % 17) - 8.0f,
                     static_cast<float>(i / 100) * 7.0f + static_cast<float>(i % 11) - 5.0f));
    }
}

void BM_RectangleContainsScreenPointNoCamera(benchmark::State& state)
{
    RectField& field = Field();
    int hits = 0;
    for (auto _ : state)
    {
        hits = 0;
        for (size_t i = 0; i < field.rects.size(); ++i)
            hits += UI::RectangleContainsScreenPoint(field.rects[i], field.points[i], nullptr) ? 1 : 0;
        benchmark::DoNotOptimize(hits);
    }
    state.counters["hits"] = hits;
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kRectCount);
}
BENCHMARK(BM_RectangleContainsScreenPointNoCamera);

// The baseline: an even-odd point-in-quad test over the corners taken once.
bool PlainPointInQuad(const Vector3f* c, const Vector2f& p)
{
    bool inside = false;
    for (int i = 0, j = 3; i < 4; j = i++)
    {
        if ((c[i].y > p.y) != (c[j].y > p.y) &&
            p.x < (c[j].x - c[i].x) * (p.y - c[i].y) / (c[j].y - c[i].y) + c[i].x)
            inside = !inside;
    }
    return inside;
}

void BM_PlainPointInQuadBaseline(benchmark::State& state)
{
    RectField& field = Field();
    int hits = 0;
    for (auto _ : state)
    {
        hits = 0;
        for (size_t i = 0; i < field.points.size(); ++i)
            hits += PlainPointInQuad(&field.corners[i * 4], field.points[i]) ? 1 : 0;
        benchmark::DoNotOptimize(hits);
    }
    state.counters["hits"] = hits;
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kRectCount);
}
BENCHMARK(BM_PlainPointInQuadBaseline);

// The baseline the no-camera test is judged by: each rect's world corners
// computed from its rect and its matrix inside the loop, then the same
// point-in-quad test.
void BM_PlainPointInQuadFromRectBaseline(benchmark::State& state)
{
    RectField& field = Field();
    int hits = 0;
    for (auto _ : state)
    {
        hits = 0;
        for (size_t i = 0; i < field.rects.size(); ++i)
        {
            RectTransform& rect = *field.rects[i];
            const Rectf& r = rect.GetRect();
            const Matrix4x4f toWorld = rect.GetLocalToWorldMatrix();
            const Vector3f corners[4] = {
                toWorld.MultiplyPoint3(Vector3f(r.x, r.y, 0.0f)),
                toWorld.MultiplyPoint3(Vector3f(r.x, r.y + r.height, 0.0f)),
                toWorld.MultiplyPoint3(Vector3f(r.x + r.width, r.y + r.height, 0.0f)),
                toWorld.MultiplyPoint3(Vector3f(r.x + r.width, r.y, 0.0f))};
            hits += PlainPointInQuad(corners, field.points[i]) ? 1 : 0;
        }
        benchmark::DoNotOptimize(hits);
    }
    state.counters["hits"] = hits;
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kRectCount);
}
BENCHMARK(BM_PlainPointInQuadFromRectBaseline);

constexpr int kQuadCount = 1000;
// The larger canvas, on which four workers have blocks to share.
constexpr int kManyQuadCount = 10000;

// The recording device with host memory behind every mapped buffer, so that
// the geometry fill writes what it would write on a real device.
class MappedMemoryDevice : public RecordingGfxDevice
{
public:
    void* BeginBufferWrite(GfxBuffer* buffer, size_t offset, size_t size) override
    {
        std::vector<uint8_t>& memory = m_Memory[buffer];
        if (memory.size() < offset + size)
            memory.resize(offset + size);
        return memory.data() + offset;
    }
    void EndBufferWrite(GfxBuffer*, size_t) override {}

private:
    std::map<GfxBuffer*, std::vector<uint8_t>> m_Memory;
};

struct QuadCanvas
{
    UI::Canvas* canvas = nullptr;
    Mesh* mesh = nullptr;
    MappedMemoryDevice* device = nullptr;
    // Each quad's place in the canvas, and its renderer's colour.
    std::vector<Matrix4x4f> quadToCanvas;
    std::vector<ColorRGBAf> colors;
    // The quad's vertex bytes in the canvas layout and its indices, for the baseline.
    std::vector<uint8_t> vertexBytes;
    uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
};

QuadCanvas& Quads()
{
    static QuadCanvas s_Quads;
    return s_Quads;
}

QuadCanvas& ManyQuads()
{
    static QuadCanvas s_Quads;
    return s_Quads;
}

// A world canvas of `count` apart quads of one shared mesh and one material,
// on the device given.
void MakeQuadCanvas(QuadCanvas& quads, int count, MappedMemoryDevice* device)
{
    quads.device = device;
    quads.mesh = static_cast<Mesh*>(
        AllocateInstanceID(ProduceObjectOfClass<Mesh>(kMemBaseObject, kCreationModeRegister)));
    const Vector3f positions[4] = {Vector3f(0, 0, 0), Vector3f(10, 0, 0), Vector3f(10, 10, 0),
                                   Vector3f(0, 10, 0)};
    const Vector2f uvs[4] = {Vector2f(0, 0), Vector2f(1, 0), Vector2f(1, 1), Vector2f(0, 1)};
    quads.mesh->SetVertices(positions, 4);
    quads.mesh->SetUv(0, uvs, 4);
    quads.mesh->SetIndices(quads.indices, 6, 0, kPrimitiveTriangles, Mesh::kIndices16Bit);
    quads.mesh->RecalculateBounds();
    quads.vertexBytes.resize(4 * UI::kCanvasVertexStride);

    GameObject& root = CreateGameObjectWithHideFlags("Quads", false, 0, "RectTransform", "Canvas", nullptr);
    quads.canvas = static_cast<UI::Canvas*>(root.FindComponentByExactClassID(UI::Canvas::kClassID));
    quads.canvas->SetRenderMode(UI::kWorldSpace);
    root.Activate();
    Objects().push_back(&root);
    Shader* shader = static_cast<Shader*>(
        AllocateInstanceID(ProduceObjectOfClass<Shader>(kMemBaseObject, kCreationModeRegister)));
    Material* material = Material::CreateMaterial(*shader, 0);
    const Matrix4x4f canvasFromWorld = root.GetTransform().GetWorldToLocalMatrix();
    for (int i = 0; i < count; ++i)
    {
        GameObject& object =
            CreateGameObjectWithHideFlags("Quad", false, 0, "RectTransform", "CanvasRenderer", nullptr);
        object.GetTransform().SetParent(&root.GetTransform(), Transform::kLocalPositionStays);
        object.GetTransform().SetLocalPosition(
            Vector3f(static_cast<float>(i % 40) * 20.0f, static_cast<float>(i / 40) * 20.0f, 0.0f));
        object.Activate();
        UI::CanvasRenderer& renderer = *UI::DynamicCastToCanvasRenderer(
            object.FindComponentByExactClassID(UI::CanvasRenderer::kClassID));
        renderer.SetMesh(quads.mesh);
        renderer.SetMaterialCount(1);
        renderer.SetMaterial(material, 0);
        Matrix4x4f quadToCanvas = canvasFromWorld;
        quadToCanvas *= object.GetTransform().GetLocalToWorldMatrix();
        quads.quadToCanvas.push_back(quadToCanvas);
        quads.colors.push_back(renderer.GetColor());
    }
    quads.canvas->UpdateBatches();
    UI::WaitForCanvasBatches(quads.canvas->GetBatchData());
}

// Replaces the job queue by one of `workers` worker threads.
void UseWorkers(int workers)
{
    if (JobQueueExists())
        DestroyJobQueue();
    CreateJobQueue("Orvex Job System", "Worker Thread", workers);
}

void RebuildQuads(benchmark::State& state, QuadCanvas& quads, int count)
{
    UseWorkers(static_cast<int>(state.range(0)));
    UI::Canvas& canvas = *quads.canvas;
    for (auto _ : state)
    {
        canvas.RaiseBatchFlags(UI::kCanvasBatchRebuild);
        canvas.UpdateBatches();
        UI::WaitForCanvasBatches(canvas.GetBatchData());
    }
    state.counters["batches"] = canvas.GetBatchData().batchCount;
    state.counters["vertices"] = canvas.GetBatchSource().vertexTotal;
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * count);
}

void BM_CanvasRebuild1000Quads(benchmark::State& state)
{
    RebuildQuads(state, Quads(), kQuadCount);
}
BENCHMARK(BM_CanvasRebuild1000Quads)->Arg(1)->Arg(4)->UseRealTime();

// At the batching's granularity of 1,024 elements, 1,000 quads are one block
// for one job; 10,000 give four workers blocks to share.
void BM_CanvasRebuild10000Quads(benchmark::State& state)
{
    RebuildQuads(state, ManyQuads(), kManyQuadCount);
}
BENCHMARK(BM_CanvasRebuild10000Quads)->Arg(1)->Arg(4)->UseRealTime();

// The baseline: the same vertex bytes copied and the same indices written.
void BM_PlainQuadCopyBaseline(benchmark::State& state)
{
    QuadCanvas& quads = Quads();
    std::vector<uint8_t> vertices(static_cast<size_t>(kQuadCount) * quads.vertexBytes.size());
    std::vector<uint16_t> indices(static_cast<size_t>(kQuadCount) * 6);
    for (auto _ : state)
    {
        for (int q = 0; q < kQuadCount; ++q)
        {
            std::memcpy(vertices.data() + static_cast<size_t>(q) * quads.vertexBytes.size(),
                        quads.vertexBytes.data(), quads.vertexBytes.size());
            for (int k = 0; k < 6; ++k)
                indices[static_cast<size_t>(q) * 6 + k] = static_cast<uint16_t>(q * 4 + quads.indices[k]);
        }
        benchmark::DoNotOptimize(vertices.data());
        benchmark::DoNotOptimize(indices.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kQuadCount);
}
BENCHMARK(BM_PlainQuadCopyBaseline);

// The baseline the rebuild is judged by: per quad its four vertices
// transformed into the canvas by the quad's matrix, the colour multiplied
// by the renderer's, 60-byte vertices written (position, normal, colour,
// two UVs, tangent) and the indices offset; then the 1,000 keys sorted once
// by depth, material and texture.
void BM_PlainQuadTransformSortBaseline(benchmark::State& state)
{
    QuadCanvas& quads = Quads();
    const Vector3f positions[4] = {Vector3f(0, 0, 0), Vector3f(10, 0, 0), Vector3f(10, 10, 0),
                                   Vector3f(0, 10, 0)};
    const Vector2f uvs[4] = {Vector2f(0, 0), Vector2f(1, 0), Vector2f(1, 1), Vector2f(0, 1)};
    const Vector3f normal(0.0f, 0.0f, -1.0f);
    const float tangent[4] = {1.0f, 0.0f, 0.0f, -1.0f};
    const ColorRGBA32 meshColour(255, 255, 255, 255);
    std::vector<uint8_t> vertices(static_cast<size_t>(kQuadCount) * 4 * UI::kCanvasVertexStride);
    std::vector<uint16_t> indices(static_cast<size_t>(kQuadCount) * 6);
    std::vector<UI::CanvasSortKey> keys(kQuadCount);
    for (auto _ : state)
    {
        uint8_t* out = vertices.data();
        for (int q = 0; q < kQuadCount; ++q)
        {
            const Matrix4x4f& matrix = quads.quadToCanvas[static_cast<size_t>(q)];
            const ColorRGBAf& tint = quads.colors[static_cast<size_t>(q)];
            const ColorRGBA32 colour(
                static_cast<uint8_t>(meshColour.r * tint.r), static_cast<uint8_t>(meshColour.g * tint.g),
                static_cast<uint8_t>(meshColour.b * tint.b), static_cast<uint8_t>(meshColour.a * tint.a));
            for (int v = 0; v < 4; ++v, out += UI::kCanvasVertexStride)
            {
                const Vector3f position = matrix.MultiplyPoint3(positions[v]);
                const Vector3f direction = matrix.MultiplyVector3(normal);
                std::memcpy(out, &position, 12);
                std::memcpy(out + 12, &direction, 12);
                std::memcpy(out + 24, &colour, 4);
                std::memcpy(out + 28, &uvs[v], 8);
                std::memcpy(out + 36, &uvs[v], 8);
                std::memcpy(out + 44, tangent, 16);
            }
            for (int k = 0; k < 6; ++k)
                indices[static_cast<size_t>(q) * 6 + k] = static_cast<uint16_t>(q * 4 + quads.indices[k]);
            keys[static_cast<size_t>(q)] = {q, 0, 1, 0};
        }
        std::sort(keys.begin(), keys.end(), UI::CanvasKeyDrawOrder());
        benchmark::DoNotOptimize(vertices.data());
        benchmark::DoNotOptimize(indices.data());
        benchmark::DoNotOptimize(keys.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kQuadCount);
}
BENCHMARK(BM_PlainQuadTransformSortBaseline);

void BM_CanvasUnchangedFrame1000Quads(benchmark::State& state)
{
    UI::Canvas& canvas = *Quads().canvas;
    canvas.UpdateBatches();
    UI::WaitForCanvasBatches(canvas.GetBatchData());
    const uint64_t mallocsBefore = CountedMallocs();
    for (auto _ : state)
        canvas.UpdateBatches();
    state.counters["mallocs"] = static_cast<double>(CountedMallocs() - mallocsBefore);
}
BENCHMARK(BM_CanvasUnchangedFrame1000Quads);

bool SetUpBenchmarks()
{
    StartBenchmarkObjectModel();
    CreateMessageHandler();
    InitializeGameManagerClassIDs();
    RunModuleInitializeCallbacks(GetModuleCallbacks());
    RunClassInitCallbacks();
    RunClassPostInitCallbacks();
    BuildMessageHandlerTables();
    SetScreenManager(new BenchScreen);
    MakeCanvases();
    MakeRects();
    UseWorkers(4);
    MappedMemoryDevice* device = new MappedMemoryDevice();
    SetGfxDevice(device);
    MakeQuadCanvas(Quads(), kQuadCount, device);
    MakeQuadCanvas(ManyQuads(), kManyQuadCount, device);
    return true;
}
} // namespace

ORVEX_BENCHMARK_SETUP(&SetUpBenchmarks, nullptr);
