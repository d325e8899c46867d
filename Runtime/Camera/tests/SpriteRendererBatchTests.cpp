/*
 * Draws a mixed list of 700 items through SpriteRenderer::RenderMultiple on a device that keeps
 * its vertices and indices in memory. The fixture builds the sprites, renderers, nodes and items
 * once, and Render can then replay the same run on a fresh device. One test compares the bytes
 * written with and without worker threads; the other walks the items again and works out where
 * each sprite's vertices and indices must lie.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Runtime/Camera/SpriteRenderer.h"
#include "Runtime/Foundation/Jobs/JobSystem.h"
#include "Runtime/Gfx/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Gfx/GpuPrograms/VertexChannelBindings.h"
#include "Runtime/Gfx/GraphicsCaps/GraphicsCaps.h"
#include "Runtime/Gfx/tests/MemoryGfxDevice.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/GameObject.h"
#include "Runtime/Objects/BaseClasses/GameObjectUtility.h"

namespace
{
// A mixed run drawn by the batched path: two sprites of different sizes,
// renderers with their own tints and flips, a renderer without a sprite and
// items that name no node, spread over several jobs.
class SpriteBatchMixTest : public testing::Test
{
protected:
    SpriteBatchMixTest()
    {
        GetGraphicsCaps().SetDefaults();
        m_Pass.sourceMask =
            (1u << kShaderChannelVertex) | (1u << kShaderChannelColor) | (1u << kShaderChannelTexCoord0);
        m_Quad = NewSprite(4);
        m_Triangle = NewSprite(3);
        // The first two kinds share the quad but differ in tint and flip, so a run of one sprite
        // still has to read its colour and flip from each renderer. The last kind has no sprite
        // and must be skipped.
        const struct
        {
            Sprite* sprite;
            ColorRGBA color;
            bool flipX;
            bool flipY;
        } kinds[4] = {{m_Quad, ColorRGBA(1, 1, 1, 1), false, false},
                      {m_Quad, ColorRGBA(0.5f, 0.5f, 0.5f, 0.5f), false, true},
                      {m_Triangle, ColorRGBA(0.2f, 0.4f, 0.6f, 0.8f), true, false},
                      {nullptr, ColorRGBA(1, 1, 1, 1), false, false}};
        for (const auto& kind : kinds)
        {
            GameObject& object = CreateGameObject("sprite", "Transform", "SpriteRenderer", nullptr);
            m_Objects.push_back(&object);
            SpriteRenderer& renderer =
                *static_cast<SpriteRenderer*>(object.FindComponentByExactClassID(SpriteRenderer::kClassID));
            if (kind.sprite != nullptr)
                renderer.SetSprite(kind.sprite->GetInstanceID());
            renderer.SetColor(kind.color);
            renderer.SetFlipX(kind.flipX);
            renderer.SetFlipY(kind.flipY);
            m_Renderers.push_back(&renderer);
        }
        // Runs of six nodes of one renderer (the first two renderers show one
        // sprite), every 13th item naming no node.
        for (uint32_t k = 0; k < 700; ++k)
        {
            DrawItem item;
            if (k % 13 == 12)
                item.nodeIndex = k % 2 == 0 ? -1 : 1 << 30;
            else
            {
                item.nodeIndex = static_cast<int32_t>(m_Queue.AddNode());
                RenderNode& node = m_Queue.nodes[static_cast<size_t>(item.nodeIndex)];
                node.renderer = static_cast<BaseRenderer*>(m_Renderers[(k / 6) % 4]);
                node.rendererType = SpriteRenderer::kRendererType;
                node.worldMatrix.SetPosition(Vector3f(float(k), float(k % 5), 0.5f));
                // 1 for a renderer with a sprite, 0 for the last one, so the sum counts the items
                // that should reach the vertex buffer.
                const int drawable = node.renderer != static_cast<BaseRenderer*>(m_Renderers[3]);
                m_DrawableCount += drawable;
            }
            m_Items.push_back(item);
        }
    }
    // Renderers go before the sprites they show. The graphics caps are global, so they are put
    // back to their defaults for whichever test runs next.
    ~SpriteBatchMixTest() override
    {
        for (GameObject* object : m_Objects)
            DestroyObjectImmediate(object, 0);
        DestroyAndFreeObject(m_Quad);
        DestroyAndFreeObject(m_Triangle);
        GetGraphicsCaps().SetDefaults();
    }
    // Takes 3 or 4 corners, since the index list is either one triangle or two. Corners run (0.25,
    // 0), (1.25, 0), (0.25, 0.5), (1.25, 0.5); none lies at x = 0, so a flip on x is visible in
    // each vertex.
    Sprite* NewSprite(int corners)
    {
        Sprite* sprite =
            static_cast<Sprite*>(ProduceObject(Sprite::kClassID, 0, kMemBaseObject, kCreationModeRegister));
        SharedSpriteRenderData& data = *sprite->GetRenderData().sharedData;
        for (int i = 0; i < corners; ++i)
        {
            SpriteVertex vertex;
            vertex.pos = Vector3f(0.25f + float(i & 1), 0.5f * float(i >> 1), 0.0f);
            vertex.uv = Vector2f(float(i & 1), float(i >> 1));
            data.vertices.push_back(vertex);
        }
        const uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
        data.indices.assign(indices, indices + (corners == 4 ? 6 : 3));
        return sprite;
    }
    // One batched draw of every item on the device.
    void Render(MemoryGfxDevice& device)
    {
        // The device is current only inside this call; its recorded draws stay readable
        // afterwards.
        ScopedGfxDevice scoped(&device);
        AdvanceDynamicVBOFrame();
        DrawRun run;
        run.items = m_Items.data();
        run.count = static_cast<uint32_t>(m_Items.size());
        SpriteRenderer::RenderMultiple(m_Queue, run, m_Pass);
    }
    // Every drawn vertex's bytes, then every drawn index, of one batched draw.
    std::vector<uint8_t> Draw()
    {
        MemoryGfxDevice device;
        Render(device);
        std::vector<uint8_t> bytes;
        for (const MemoryGfxDevice::Draw& draw : device.draws)
        {
            const uint8_t* first = device.DrawnVertex(draw, 0);
            bytes.insert(bytes.end(), first, first + size_t(draw.range.vertexCount) * draw.stream.stride);
            for (uint16_t index : device.DrawnIndices(draw))
            {
                // Indices go in low byte first, so the result doesn't depend on the machine's byte
                // order.
                bytes.push_back(uint8_t(index));
                bytes.push_back(uint8_t(index >> 8));
            }
        }
        device.SyncAllGeometryJobs();
        return bytes;
    }

    VertexChannelBindings m_Pass;
    Sprite* m_Quad = nullptr;
    Sprite* m_Triangle = nullptr;
    std::vector<GameObject*> m_Objects;
    std::vector<SpriteRenderer*> m_Renderers;
    RenderNodeQueue m_Queue;
    std::vector<DrawItem> m_Items;
    int m_DrawableCount = 0;
};
} // namespace

// The first draw runs with no job queue and the second with eight workers. Equal bytes mean that
// each job writes only its own part of the buffers, whatever order the jobs finish in.
TEST_F(SpriteBatchMixTest, WorkersWriteWhatOneThreadWrites)
{
    ASSERT_FALSE(JobQueueExists());
    const std::vector<uint8_t> alone = Draw();
    CreateJobQueue("Sprite Test Jobs", "Sprite Worker", 8);
    const std::vector<uint8_t> workers = Draw();
    DestroyJobQueue();
    // Two empty results would also compare equal, so the draw must have produced something.
    ASSERT_FALSE(alone.empty());
    EXPECT_TRUE(alone == workers);
    // One reference is the sprite's own; a higher count would mean that a job kept the data and it
    // could never be freed.
    EXPECT_EQ(m_Quad->GetRenderData().sharedData->GetRefCount(), 1);
    EXPECT_EQ(m_Triangle->GetRenderData().sharedData->GetRefCount(), 1);
}

// Repeats the skipping rules item by item and keeps running totals, so a gap left by a skipped
// item would shift the positions and indices that follow.
TEST_F(SpriteBatchMixTest, SkippedItemsTakeNoPlaceInJobsOrVertices)
{
    MemoryGfxDevice device;
    Render(device);
    ASSERT_EQ(device.draws.size(), 1u);
    // Each drawable sprite adds 3 or 4 vertices (3 or 6 indices) and nothing else.
    uint32_t vertices = 0;
    uint32_t indices = 0;
    uint32_t expectedIndex = 0;
    const std::vector<uint16_t> drawn = device.DrawnIndices(device.draws[0]);
    for (const DrawItem& item : m_Items)
    {
        // The sign is tested before the cast, because a negative index turns into a huge unsigned
        // number.
        if (item.nodeIndex < 0 || static_cast<size_t>(item.nodeIndex) >= m_Queue.nodes.size())
            continue;
        const RenderNode& node = m_Queue.nodes[static_cast<size_t>(item.nodeIndex)];
        const SpriteRenderer& renderer =
            *static_cast<SpriteRenderer*>(static_cast<BaseRenderer*>(node.renderer));
        if (renderer.GetSprite() == nullptr)
            continue;
        const uint32_t count =
            static_cast<uint32_t>(renderer.GetSprite()->GetRenderData().sharedData->vertices.size());
        // The sprite's first vertex sits at its node's x, shifted by 0.25 (or
        // mirrored when flipped on x).
        float position[3];
        std::memcpy(position, device.DrawnVertex(device.draws[0], vertices), sizeof(position));
        EXPECT_FLOAT_EQ(position[0],
                        node.worldMatrix.GetPosition().x + (renderer.GetFlipX() ? -0.25f : 0.25f));
        // A sprite's first index is the number of vertices before it: after one quad and one
        // triangle that is 7.
        EXPECT_EQ(drawn[indices], expectedIndex);
        vertices += count;
        indices += count == 4 ? 6 : 3;
        expectedIndex += count;
    }
    EXPECT_EQ(device.draws[0].range.vertexCount, vertices);
    EXPECT_EQ(device.draws[0].range.indexCount, indices);
    // More than 128 sprites can't fit in two jobs of 64, so the run really is split over at least
    // three.
    EXPECT_GT(m_DrawableCount, 128);
    device.SyncAllGeometryJobs();
}
