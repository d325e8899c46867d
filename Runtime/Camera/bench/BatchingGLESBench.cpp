// Batched submission against one draw per item (end to end, and with the
// rasteriser's work dropped), and immediate mode against filling the same
// vertices directly, on the software rasteriser.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <vector>

#include "Runtime/Camera/BatchedSubmission.h"
#include "Runtime/Gfx/Batching/Batching.h"
#include "Runtime/Gfx/GLES/tests/ScreenTestSupportGLES.h"
#include "Runtime/Gfx/Immediate/ImmediateModeData.h"
#include "Runtime/Meshes/Mesh/Mesh.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Testing/BenchmarkMain.h"
#include "Testing/LogCapture.h"
#include "Testing/MallocCounter.h"
#include "Testing/TestSupport.h"

namespace
{
// Times two pairs of equivalent drawing work on an off-screen GLES screen. The first pair sends
// one set of items through SubmitBatchedDraws with batching on or off; the second fills a full
// batch of vertices through immediate mode or by writing into a dynamic VBO chunk. Each runner
// creates its screen before anything that needs the device, and skips the benchmark when that
// fails. Each timed iteration is one complete frame: advance the VBO frame, begin, draw, wait with
// glFinish, then end the device frame and the VBO frame.
constexpr int kMeshes = 100;
// Row width only: the 20 rows, the 50 quads and the texture coordinate divisors 9 and 19 are
// written out in Scene and must change along with it.
constexpr uint32_t kGrid = 10; // 10 x 20 = 200 vertices

struct BenchRenderer : DrawItemRenderer
{
    // Borrowed from Scene, which destroys the mesh.
    Mesh* mesh = nullptr;
    Mesh* GetCachedMesh() const override { return mesh; }
};

// 100 meshes of 200 vertices (position, normal, one texture coordinate), each
// a small grid of 342 triangles (shape 0) or 50 separate quads (shape 1), and
// the items that draw them across the screen.
struct Scene
{
    std::vector<Mesh*> meshes;
    std::vector<std::unique_ptr<BenchRenderer>> renderers;
    std::vector<DrawItem> items;
    VertexChannelBindings pass;

    explicit Scene(int shape)
    {
        pass.Bind(kShaderChannelVertex, 0);
        pass.Bind(kShaderChannelNormal, 2);
        pass.Bind(kShaderChannelTexCoord0, 3);
        std::vector<Vector3f> positions, normals;
        std::vector<Vector2f> uvs;
        std::vector<uint16_t> indices;
        for (uint32_t y = 0; y < 20; ++y)
            for (uint32_t x = 0; x < kGrid; ++x)
            {
                // A mesh spans 0.036 by 0.076 units, well under the 0.18 spacing of the items, so
                // neighbours do not overlap.
                positions.push_back(Vector3f(0.004f * float(x), 0.004f * float(y), 0));
                normals.push_back(Vector3f(0, 0, 1));
                uvs.push_back(Vector2f(float(x) / 9.0f, float(y) / 19.0f));
            }
        // The shape test sits in the loop condition, so only one of the two index loops runs. Quad
        // q takes vertices 4q to 4q + 3; the last one, 49, ends at vertex 199, so the quads use
        // all 200 vertices and share none.
        for (uint32_t quad = 0; shape == 1 && quad < 50; ++quad)
            for (uint16_t corner : {0, 1, 2, 0, 2, 3})
                indices.push_back(uint16_t(quad * 4 + corner));
        // Stopping one short of the last row and column keeps c and d in range: at y = 18, x = 8
        // the corners are 188, 189, 198 and 199. That gives 19 x 9 cells of two triangles, 342 in
        // all.
        for (uint32_t y = 0; shape == 0 && y + 1 < 20; ++y)
            for (uint32_t x = 0; x + 1 < kGrid; ++x)
            {
                // For the first cell a, b, c, d are 0, 1, 10, 11, giving triangles (0, 10, 1) and
                // (1, 10, 11), which share the diagonal b-c.
                const uint16_t a = uint16_t(y * kGrid + x), b = uint16_t(a + 1), c = uint16_t(a + kGrid),
                               d = uint16_t(c + 1);
                for (uint16_t index : {a, c, b, b, c, d})
                    indices.push_back(index);
            }
        for (int i = 0; i < kMeshes; ++i)
        {
            Mesh* mesh =
                static_cast<Mesh*>(ProduceObjectOfClass<Mesh>(kMemBaseObject, kCreationModeRegister));
            mesh->SetVertices(positions.data(), uint32_t(positions.size()));
            mesh->SetNormals(normals.data(), uint32_t(normals.size()));
            mesh->SetUv(0, uvs.data(), uint32_t(uvs.size()));
            mesh->SetIndices(indices.data(), uint32_t(indices.size()), 0, kPrimitiveTriangles,
                             Mesh::kIndices16Bit);
            // Uploading here keeps its cost out of the timed loop, but means a device must exist
            // before a Scene is built.
            mesh->UploadToGfxDevice();
            meshes.push_back(mesh);
            // Held by pointer because each item keeps the renderer's raw address, which must
            // survive growth of this vector.
            renderers.push_back(std::make_unique<BenchRenderer>());
            renderers.back()->mesh = mesh;
            DrawItem item;
            // Ten items to a row: item 37 is column 7, row 3, so it lands at x = 0.36, y = -0.36.
            // The last column and row start at 0.72, which keeps the whole grid inside -1 to 1.
            item.worldMatrix.SetTranslate(
                Vector3f(-0.9f + 0.18f * float(i % 10), -0.9f + 0.18f * float(i / 10), 0));
            item.renderer = renderers.back().get();
            items.push_back(item);
        }
    }
    ~Scene()
    {
        for (Mesh* mesh : meshes)
            DestroyAndFreeObject(mesh);
    }
};

// Argument 0 of the benchmark picks the mesh shape and argument 1 the rasteriser discard;
// dynamicBatching is the one difference between the batched run and its baseline.
void RunSubmission(benchmark::State& state, bool dynamicBatching)
{
    ScreenGLES screen(64);
    if (!screen.Create())
    {
        state.SkipWithError("no OpenGL ES context");
        return;
    }
    // Declared after the screen, so its meshes are destroyed while the device still exists.
    Scene scene(int(state.range(0)));
    GfxDeviceGLES& device = screen.Device();
    const DrawRun run{scene.items.data(), uint32_t(scene.items.size()), dynamicBatching};
    // Second argument 1: primitives are dropped before rasterisation, so
    // what is timed is the submission and the vertex work, not the pixels.
    const bool discard = state.range(1) != 0;
    // GL keeps this state until it is changed, so it is set once outside the timed loop and
    // cleared again afterwards.
    if (discard)
        glEnable(GL_RASTERIZER_DISCARD);
    for (auto _ : state)
    {
        AdvanceDynamicVBOFrame();
        device.BeginFrame();
        SubmitBatchedDraws(run, scene.pass, false);
        // End to end: the rasteriser has drawn everything.
        glFinish();
        device.EndFrame();
        // Comes after glFinish, when GL has finished reading the vertices of this frame.
        device.DynamicVBOEndFrame(uint16_t(GetDynamicVBOChunkFrame()));
    }
    if (discard)
        glDisable(GL_RASTERIZER_DISCARD);
    state.counters["items"] = kMeshes;
}

void BM_SubmitBatchedDraws_Batched(benchmark::State& state)
{
    RunSubmission(state, true);
}
// Each pair is {shape, discard}: {1, 0} draws the separate quads end to end, {0, 1} submits the
// grids without rasterising them.
BENCHMARK(BM_SubmitBatchedDraws_Batched)
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({0, 1})
    ->Args({1, 1})
    ->Unit(benchmark::kMicrosecond);

// Baseline: the same items, one draw each.
void BM_SubmitBatchedDraws_OneByOne(benchmark::State& state)
{
    RunSubmission(state, false);
}
// Must list the same pairs as the batched benchmark, or the rows can no longer be compared one to
// one.
BENCHMARK(BM_SubmitBatchedDraws_OneByOne)
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({0, 1})
    ->Args({1, 1})
    ->Unit(benchmark::kMicrosecond);

// The immediate path's own limit, so that one begin/end pair covers one full batch and the direct
// path needs a single chunk.
constexpr uint32_t kBatch = ImmediateModeData::kMaxBatchVertices;

void RunImmediate(benchmark::State& state, bool immediate)
{
    ScreenGLES screen(16);
    if (!screen.Create())
    {
        state.SkipWithError("no OpenGL ES context");
        return;
    }
    GfxDeviceGLES& device = screen.Device();
    ImmediateModeData& data = *device.GetImmediateModeData();
    const VertexChannelBindings& bindings = data.GetDefaultBindings();
    // Looked up once before the loop, so the direct path is not charged for finding its
    // declaration.
    VertexDeclaration* declaration =
        data.GetVertexFormat().GetVertexDeclaration(device, bindings.sourceMask, nullptr);
    uint64_t vertexAllocations = 0;
    uint64_t batches = 0;
    for (auto _ : state)
    {
        AdvanceDynamicVBOFrame();
        device.BeginFrame();
        if (immediate)
        {
            device.ImmediateBegin(kPrimitiveTriangles, nullptr);
            // The count starts after ImmediateBegin and stops before the last vertex. Work done on
            // opening the batch or on filling it up is therefore not charged to the ordinary
            // vertices.
            const uint64_t before = CountedMallocs();
            for (uint32_t v = 0; v < kBatch - 1; ++v)
            {
                // Green alternates between 0 and 1 and x cycles through three values, so vertex 4
                // has green 0 and x = -0.999. With y fixed at -1 the triangles have no area, which
                // leaves vertex handling as the cost.
                device.ImmediateColor(1.0f, float(v & 1), 0.0f, 1.0f);
                device.ImmediateVertex(-1.0f + float(v % 3) * 0.001f, -1.0f, 0.0f);
            }
            vertexAllocations += CountedMallocs() - before;
            device.ImmediateColor(1.0f, 1.0f, 0.0f, 1.0f);
            device.ImmediateVertex(-1.0f, -1.0f, 0.0f);
            device.ImmediateEnd();
        }
        else
        {
            // The same vertices written straight into a chunk and drawn.
            DynamicVBO& vbo = device.GetDynamicVBO();
            DynamicVBOChunkHandle chunk;
            if (vbo.GetChunk(sizeof(ImmediateVertex), kBatch, 0, kPrimitiveTriangles, chunk))
            {
                ImmediateVertex* out = static_cast<ImmediateVertex*>(chunk.vertexPointer);
                // Zeroed once and reused, so the fields the loop does not set, such as color[2],
                // stay 0 in each vertex written.
                ImmediateVertex vertex{};
                for (uint32_t v = 0; v < kBatch; ++v)
                {
                    vertex.color[0] = 1.0f;
                    // The immediate path emits its last vertex separately with green 1 and x = -1;
                    // these tests for the last index reproduce it.
                    vertex.color[1] = v + 1 == kBatch ? 1.0f : float(v & 1);
                    vertex.color[3] = 1.0f;
                    vertex.position[0] = v + 1 == kBatch ? -1.0f : -1.0f + float(v % 3) * 0.001f;
                    vertex.position[1] = -1.0f;
                    std::memcpy(out + v, &vertex, sizeof(vertex));
                }
                // The chunk is written before it is released and released before it is drawn.
                vbo.ReleaseChunk(chunk, kBatch, 0);
                vbo.DrawChunk(chunk, bindings, data.GetVertexFormat().GetAvailableChannels(), declaration,
                              nullptr);
            }
        }
        glFinish();
        device.EndFrame();
        device.DynamicVBOEndFrame(uint16_t(GetDynamicVBOChunkFrame()));
        ++batches;
    }
    if (immediate)
        state.counters["allocs_per_vertex"] = double(vertexAllocations) / double(batches * (kBatch - 1));
}

void BM_ImmediateBatch768(benchmark::State& state)
{
    RunImmediate(state, true);
}
BENCHMARK(BM_ImmediateBatch768)->Unit(benchmark::kMicrosecond);

// Baseline: the same vertex array filled directly.
void BM_DirectFill768(benchmark::State& state)
{
    RunImmediate(state, false);
}
BENCHMARK(BM_DirectFill768)->Unit(benchmark::kMicrosecond);
} // namespace

namespace
{
bool SetUpBenchmarks()
{
    InstallTestLogListener();
    return true;
}

void TearDownBenchmarks()
{
    OrvexTestRuntimeCleanup();
}
} // namespace

ORVEX_BENCHMARK_SETUP(&SetUpBenchmarks, &TearDownBenchmarks);
