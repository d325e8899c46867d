// Batched sprite vertices next to the baseline they are judged by:
// - SpriteRenderer::RenderMultiple over 10,000 four-vertex sprites (two
//   dynamic-buffer chunks of vertex jobs) with 8 worker threads;
// - one thread doing what drawing the sprites one by one does, without the
//   device: per sprite resolve the sprite and take a reference on its data,
//   apply the flips, pack the colour, write the vertices with a plain scalar
//   loop (matrix multiply, colour, uv) and the indices with the offset.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "Runtime/Camera/SpriteRenderer.h"
#include "Runtime/Foundation/Jobs/JobSystem.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Utilities/InitCleanup.h"
#include "Runtime/Gfx/GpuPrograms/VertexChannelBindings.h"
#include "Runtime/Gfx/GraphicsCaps/GraphicsCaps.h"
#include "Runtime/Gfx/tests/MemoryGfxDevice.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/GameManagerTable.h"
#include "Runtime/Objects/BaseClasses/GameObject.h"
#include "Runtime/Objects/BaseClasses/GameObjectUtility.h"
#include "Runtime/Objects/BaseClasses/MessageHandler.h"
#include "Runtime/Objects/BaseClasses/ModuleCallbacks.h"
#include "Testing/BenchmarkMain.h"
#include "Testing/ObjectModel/BenchmarkObjectModel.h"

namespace
{
// Four vertices and six indices each make 40,000 vertices and 60,000 indices a frame.
constexpr uint32_t kSpriteCount = 10000;

// 10,000 nodes, node k translated to x = k, drawn by one sprite renderer, or
// (renderers > 1) by that many renderers of one sprite in turn, each on a game
// object of its own as in a scene of many sprites.
struct SpriteScene
{
    // Fills one shared sprite with a unit quad, creates the renderers that show it, then one node
    // and one draw item per sprite.
    explicit SpriteScene(uint32_t renderers = 1)
    {
        GetGraphicsCaps().SetDefaults();
        sprite =
            static_cast<Sprite*>(ProduceObject(Sprite::kClassID, 0, kMemBaseObject, kCreationModeRegister));
        SharedSpriteRenderData& data = *sprite->GetRenderData().sharedData;
        const float corners[4][2] = {{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}};
        for (int i = 0; i < 4; ++i)
        {
            SpriteVertex vertex;
            vertex.pos = Vector3f(corners[i][0], corners[i][1], 0.0f);
            vertex.uv = Vector2f(float(i & 1), float(i >> 1));
            data.vertices.push_back(vertex);
        }
        // Two triangles that share the diagonal from corner 0 to corner 2.
        const uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
        data.indices.assign(indices, indices + 6);
        for (uint32_t r = 0; r < renderers; ++r)
        {
            // Every renderer refers to the same sprite by instance ID, so more renderers mean more
            // objects to visit but no more geometry.
            GameObject& object = CreateGameObject("sprites", "Transform", "SpriteRenderer", nullptr);
            objects.push_back(&object);
            SpriteRenderer* renderer =
                static_cast<SpriteRenderer*>(object.FindComponentByExactClassID(SpriteRenderer::kClassID));
            renderer->SetSprite(sprite->GetInstanceID());
            renderer->SetColor(ColorRGBA(0.8f, 0.6f, 0.4f, 1.0f));
            spriteRenderers.push_back(renderer);
        }
        for (uint32_t k = 0; k < kSpriteCount; ++k)
        {
            RenderNode& node = queue.nodes[queue.AddNode()];
            // With one renderer the remainder is 0 for every node; with 10,000 each node gets its
            // own. The cast to BaseRenderer matters because BM_SpriteScalarOneThread casts back
            // through the same type.
            node.renderer = static_cast<BaseRenderer*>(spriteRenderers[k % renderers]);
            node.worldMatrix.SetPosition(Vector3f(float(k), float(k % 7), 0.0f));
            DrawItem item;
            // The queue starts empty and gains one node per turn, so node k belongs to item k.
            item.nodeIndex = static_cast<int32_t>(k);
            items.push_back(item);
        }
        // The three channels that WriteSpriteVerticesScalar writes, so both benchmarks produce
        // position, colour and uv.
        pass.sourceMask =
            (1u << kShaderChannelVertex) | (1u << kShaderChannelColor) | (1u << kShaderChannelTexCoord0);
    }
    ~SpriteScene()
    {
        // The renderers go before the sprite they refer to.
        for (GameObject* object : objects)
            DestroyObjectImmediate(object, 0);
        DestroyAndFreeObject(sprite);
    }
    // The run borrows the item array, so the scene must outlive it and its items must not change
    // meanwhile.
    DrawRun Run() const
    {
        DrawRun run;
        run.items = items.data();
        run.count = static_cast<uint32_t>(items.size());
        return run;
    }

    Sprite* sprite = nullptr;
    std::vector<GameObject*> objects;
    std::vector<SpriteRenderer*> spriteRenderers;
    RenderNodeQueue queue;
    std::vector<DrawItem> items;
    VertexChannelBindings pass;
};

// The plain writer: position, packed colour, uv (24 bytes per vertex).
void WriteSpriteVerticesScalar(const SpriteVertex* src, uint32_t count, const Matrix4x4f& matrix,
                               uint32_t color, uint8_t* dst)
{
    // The matrix is stored by columns: elements 0 to 2 are the x axis and 12 to 14 the
    // translation. A corner at x = 0.5 under a translation of 1,000 lands at 1,000.5.
    const float* m = matrix.m_Data;
    for (uint32_t i = 0; i < count; ++i)
    {
        const Vector3f& p = src[i].pos;
        const float position[3] = {m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12],
                                   m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
                                   m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]};
        // The destination is a plain byte pointer, so the fields are copied rather than assigned:
        // position at 0, colour at 12, uv at 16.
        std::memcpy(dst, position, 12);
        std::memcpy(dst + 12, &color, 4);
        std::memcpy(dst + 16, &src[i].uv, 8);
        dst += 24;
    }
}

// The job queue encloses the inner block, so the scene and the device are gone before the workers
// are destroyed.
void BM_SpriteBatch8Workers(benchmark::State& state)
{
    CreateJobQueue("Orvex Job System", "Worker Thread", 8);
    {
        MemoryGfxDevice device;
        ScopedGfxDevice scoped(&device);
        // Built after the device is set and therefore destroyed before it is unset.
        SpriteScene scene(static_cast<uint32_t>(state.range(0)));
        uint16_t frame = 0;
        for (auto _ : state)
        {
            SpriteRenderer::RenderMultiple(scene.queue, scene.Run(), scene.pass);
            // Closes the dynamic buffer's frame and moves on to the next, so each iteration begins
            // a frame of its own. The frame number wraps from 65,535 to 0.
            device.DynamicVBOEndFrame(frame++);
            AdvanceDynamicVBOFrame();
            // Without these three calls the recorded calls, draws and ranges would pile up over
            // the iterations.
            device.ClearCalls();
            device.draws.clear();
            device.drawnRanges.clear();
        }
        state.SetItemsProcessed(int64_t(state.iterations()) * kSpriteCount);
    }
    DestroyJobQueue();
}

// Walks the nodes in order and appends each sprite's vertices and indices to two buffers that are
// sized once, so the timed loop allocates nothing for its output.
void BM_SpriteScalarOneThread(benchmark::State& state)
{
    SpriteScene scene(static_cast<uint32_t>(state.range(0)));
    // Room for the whole frame: 960,000 bytes of vertices and 60,000 indices.
    std::vector<uint8_t> vertices(size_t(kSpriteCount) * 4 * 24);
    std::vector<uint16_t> indices(size_t(kSpriteCount) * 6);
    for (auto _ : state)
    {
        uint8_t* vertexOut = vertices.data();
        uint16_t* indexOut = indices.data();
        uint32_t offset = 0;
        for (uint32_t k = 0; k < kSpriteCount; ++k)
        {
            const RenderNode& node = scene.queue.nodes[k];
            const SpriteRenderer& renderer =
                *static_cast<SpriteRenderer*>(static_cast<BaseRenderer*>(node.renderer));
            // Paired with the Release at the end of the turn; the pointer to the data must not be
            // used after that.
            SharedSpriteRenderData* data = renderer.GetSprite()->GetRenderData().AcquireReadOnlyData();
            const uint32_t count = static_cast<uint32_t>(data->vertices.size());
            // The world matrix, mirrored on each flipped axis.
            Matrix4x4f matrix = node.worldMatrix;
            if (renderer.GetFlipX() || renderer.GetFlipY())
            {
                // Negating column 0 or 1 mirrors the sprite about its own origin and leaves the
                // translation in column 3 alone: at x = 1,000 the corner 0.5 moves from 1,000.5 to
                // 999.5.
                for (int row = 0; row < 4; ++row)
                {
                    if (renderer.GetFlipX())
                        matrix.Get(row, 0) = -matrix.Get(row, 0);
                    if (renderer.GetFlipY())
                        matrix.Get(row, 1) = -matrix.Get(row, 1);
                }
            }
            WriteSpriteVerticesScalar(data->vertices.data(), count, matrix,
                                      SpriteVertexColor(renderer.GetColor(), false), vertexOut);
            for (size_t i = 0; i < data->indices.size(); ++i)
                indexOut[i] = static_cast<uint16_t>(data->indices[i] + offset);
            vertexOut += size_t(count) * 24;
            indexOut += data->indices.size();
            // Wraps after 32,768 vertices, that is 8,192 quads, so indices start again at 0 for
            // the next chunk. The highest index is 32,764 + 3 = 32,767, which fits 16 bits.
            offset = (offset + count) & 0x7FFF;
            data->Release(kMemSprites);
        }
        benchmark::DoNotOptimize(vertices.data());
        benchmark::DoNotOptimize(indices.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kSpriteCount);
}
} // namespace

// Argument: the number of renderers (1: one renderer drawn by every node).
BENCHMARK(BM_SpriteBatch8Workers)->Arg(1)->Arg(kSpriteCount)->UseRealTime();
// Takes the same arguments as the batch so that the rows line up. Real time is the measure for
// both, because the processor time of the calling thread leaves out what the workers do.
BENCHMARK(BM_SpriteScalarOneThread)->Arg(1)->Arg(kSpriteCount)->UseRealTime();

namespace
{
// Brings up the object model and the message handler, then runs the module and class callbacks.
// The handler tables come last, once the handler exists and the classes have been initialised.
bool SetUpBenchmarks()
{
    StartBenchmarkObjectModel();
    CreateMessageHandler();
    InitializeGameManagerClassIDs();
    RunModuleInitializeCallbacks(GetModuleCallbacks());
    RunClassInitCallbacks();
    RunClassPostInitCallbacks();
    BuildMessageHandlerTables();
    return true;
}
} // namespace

ORVEX_BENCHMARK_SETUP(&SetUpBenchmarks, nullptr);
