/*
 * Checks sprite drawing, bounds, animation binding and serialised layout on a device that records
 * draws in memory. The fixture makes that device current, creates sprites and renderers, and
 * collects nodes and items in a queue. Tests then call Render for a single draw or RenderMultiple
 * for a batch. Vertices and indices are read back from the recorded draws, while the recorded
 * batches show how the sprites were split into chunks and jobs. Objects, sprites and pending jobs
 * are cleaned up in the fixture's destructor.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "Runtime/Camera/SpriteRenderer.h"
#include "Runtime/Foundation/Math/ColorSpace.h"
#include "Runtime/Gfx/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Gfx/GpuPrograms/VertexChannelBindings.h"
#include "Runtime/Gfx/Threaded/GfxDeviceClient.h"
#include "Runtime/Gfx/GraphicsCaps/GraphicsCaps.h"
#include "Runtime/Gfx/tests/MemoryGfxDevice.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/GameObject.h"
#include "Runtime/Objects/BaseClasses/GameObjectUtility.h"
#include "Runtime/Serialize/Transfer/TypeTreeBuild.h"
#include "Runtime/Serialize/TransferInstantiation.h"
#include "Runtime/Serialize/TypeTree/TypeTree.h"
#include "Testing/LogCapture.h"

namespace
{
// The memory device that also keeps the vertex and index counts of every
// geometry-job batch it schedules.
class SpriteTestDevice : public MemoryGfxDevice
{
public:
    // One scheduled chunk, with one entry per job in both vectors, at matching positions.
    struct Batch
    {
        std::vector<uint32_t> vertexCounts;
        std::vector<uint32_t> indexCounts;
    };
    void ScheduleDynamicVBOGeometryJobs(GeometryJobFunc function, const GeometryJobInstruction* jobs,
                                        int count, GfxPrimitiveType topology,
                                        DynamicVBOChunkHandle& chunk) override
    {
        Batch batch;
        for (int i = 0; i < count; ++i)
        {
            batch.vertexCounts.push_back(jobs[i].vertexCount);
            batch.indexCounts.push_back(jobs[i].indexCount);
        }
        // Records the counts, then lets the memory device do the real scheduling, so the draws
        // exist as well as the split.
        batches.push_back(batch);
        MemoryGfxDevice::ScheduleDynamicVBOGeometryJobs(function, jobs, count, topology, chunk);
    }
    std::vector<Batch> batches;
};

// Answers the colour space question with linear while it is installed through
// SetPlayerColorSpaceQuery.
bool QueryLinear(int* out)
{
    *out = kLinearColorSpace;
    return true;
}

// Position (3 floats), colour (4 bytes), uv (2 floats).
struct DrawnSpriteVertex
{
    float position[3];
    uint8_t color[4];
    float uv[2];
};
// Vertices are copied into this struct as raw bytes, so any padding would shift the fields. 12 + 4
// + 8 = 24 must equal the stride for the fixture's channel mask.
static_assert(sizeof(DrawnSpriteVertex) == 24);

class SpriteRendererTest : public testing::Test
{
protected:
    // m_Scoped takes the address of m_Device, so m_Device has to be declared first. It is then
    // also destroyed last, after the scope has stopped using it.
    SpriteRendererTest() : m_Scoped(&m_Device)
    {
        GetGraphicsCaps().SetDefaults();
        AdvanceDynamicVBOFrame();
        m_Pass.sourceMask =
            (1u << kShaderChannelVertex) | (1u << kShaderChannelColor) | (1u << kShaderChannelTexCoord0);
    }
    ~SpriteRendererTest() override
    {
        // Jobs may still be reading sprite data, so they must finish before the objects and
        // sprites are destroyed.
        m_Device.SyncAllGeometryJobs();
        for (GameObject* object : m_Objects)
            DestroyObjectImmediate(object, 0);
        for (Sprite* sprite : m_Sprites)
            DestroyAndFreeObject(sprite);
        GetGraphicsCaps().SetDefaults();
    }
    // A quad from x 0.25 to 1 and y 0 to 0.5: the pivot (origin) is off centre.
    Sprite& NewSprite()
    {
        Sprite* sprite =
            static_cast<Sprite*>(ProduceObject(Sprite::kClassID, 0, kMemBaseObject, kCreationModeRegister));
        m_Sprites.push_back(sprite);
        SharedSpriteRenderData& data = *sprite->GetRenderData().sharedData;
        const float corners[4][2] = {{0.25f, 0.0f}, {1.0f, 0.0f}, {1.0f, 0.5f}, {0.25f, 0.5f}};
        for (int i = 0; i < 4; ++i)
        {
            SpriteVertex vertex;
            vertex.pos = Vector3f(corners[i][0], corners[i][1], 0.0f);
            // The uvs only tell the vertices apart and don't follow the corners' places: the
            // corner at (1, 0.5) gets (0, 1).
            vertex.uv = Vector2f(float(i & 1), float(i >> 1));
            data.vertices.push_back(vertex);
        }
        const uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
        data.indices.assign(indices, indices + 6);
        sprite->m_Rect = Rectf(0, 0, 75, 50);
        return *sprite;
    }
    SpriteRenderer& NewRenderer(const char* name = "sprite object")
    {
        GameObject& object = CreateGameObject(name, "Transform", "SpriteRenderer", nullptr);
        m_Objects.push_back(&object);
        return *static_cast<SpriteRenderer*>(object.FindComponentByExactClassID(SpriteRenderer::kClassID));
    }
    // Copies the first count vertices of a draw; count must not exceed what the draw holds.
    std::vector<DrawnSpriteVertex> DrawnVertices(const MemoryGfxDevice::Draw& draw, uint32_t count)
    {
        std::vector<DrawnSpriteVertex> vertices(count);
        for (uint32_t i = 0; i < count; ++i)
            std::memcpy(&vertices[i], m_Device.DrawnVertex(draw, i), sizeof(DrawnSpriteVertex));
        return vertices;
    }
    // count more nodes of one renderer, the k-th of them translated to x = k.
    void FillQueue(SpriteRenderer& renderer, uint32_t count)
    {
        // k restarts at 0 with each call while the node index runs on, so nodes from a second call
        // overlap the first ones in x.
        for (uint32_t k = 0; k < count; ++k)
        {
            const uint32_t index = m_Queue.AddNode();
            RenderNode& node = m_Queue.nodes[index];
            node.renderer = static_cast<BaseRenderer*>(&renderer);
            node.rendererType = SpriteRenderer::kRendererType;
            node.worldMatrix.SetPosition(Vector3f(float(k), 0.0f, 0.0f));
            DrawItem item;
            item.nodeIndex = static_cast<int32_t>(index);
            m_Items.push_back(item);
        }
    }
    // The run points into m_Items, so take a new one after each FillQueue: adding items can move
    // the storage.
    DrawRun Run() const
    {
        DrawRun run;
        run.items = m_Items.data();
        run.count = static_cast<uint32_t>(m_Items.size());
        return run;
    }

    SpriteTestDevice m_Device;
    ScopedGfxDevice m_Scoped;
    VertexChannelBindings m_Pass;
    std::vector<GameObject*> m_Objects;
    std::vector<Sprite*> m_Sprites;
    RenderNodeQueue m_Queue;
    std::vector<DrawItem> m_Items;
};
} // namespace

// With no sprite, both the single draw and the batch must leave the device untouched. Checking
// batches as well as draws shows that no empty batch is scheduled when every item is skipped.
TEST_F(SpriteRendererTest, NoSpriteDrawsNothingAndHasZeroBounds)
{
    SpriteRenderer& renderer = NewRenderer();
    EXPECT_EQ(renderer.GetRendererType(), 4);
    renderer.Render(0, m_Pass);
    FillQueue(renderer, 3);
    SpriteRenderer::RenderMultiple(m_Queue, Run(), m_Pass);
    EXPECT_TRUE(m_Device.draws.empty());
    EXPECT_TRUE(m_Device.batches.empty());
    renderer.UpdateLocalAABB();
    EXPECT_EQ(renderer.GetTransformInfo().localAABB.GetCenter(), Vector3f(0, 0, 0));
    EXPECT_EQ(renderer.GetTransformInfo().localAABB.GetExtent(), Vector3f(0, 0, 0));
}

TEST_F(SpriteRendererTest, BoundsAreTheSpritesAndTheTransformTypeIsMarked2D)
{
    SpriteRenderer& renderer = NewRenderer();
    Sprite& sprite = NewSprite();
    renderer.SetSprite(sprite.GetInstanceID());
    renderer.GetGameObject().GetTransform().SetPosition(Vector3f(10, 0, 0));
    // Set by hand, so that UpdateTransformInfo works out the bounds again after the move.
    renderer.m_TransformDirty = true;
    renderer.UpdateTransformInfo();
    const TransformInfo& info = renderer.GetTransformInfo();
    EXPECT_EQ(info.localAABB.GetExtent(), sprite.GetBounds().GetExtent());
    EXPECT_FLOAT_EQ(info.worldAABB.GetCenter().x, 10.0f + sprite.GetBounds().GetCenter().x);
    // Only the low three bits hold the value compared here; other bits may be set.
    EXPECT_EQ(info.transformType & 7, 2);
}

// Four Render calls, two per material index, must give two messages and two draws in total. The
// message contains the object's name, which is why this renderer is called Hero.
TEST_F(SpriteRendererTest, SecondMaterialLogsOnEachDrawAndDrawsOnlyTheFirst)
{
    SpriteRenderer& renderer = NewRenderer("Hero");
    renderer.SetSprite(NewSprite().GetInstanceID());
    renderer.SetMaterialCount(2);
    {
        LogCapture capture;
        capture.Expect(
            "Hero has more than 1 material attached to its SpriteRenderer. Use Debug Inspector to reset "
            "the SpriteRenderer's material list.",
            2);
        for (int i = 0; i < 2; ++i)
        {
            renderer.Render(0, m_Pass);
            renderer.Render(1, m_Pass);
        }
    }
    ASSERT_EQ(m_Device.draws.size(), 2u);
    EXPECT_EQ(m_Device.draws[0].range.indexCount, 6u);
}

// The pivot is the origin, so x 0.25 to 1 moves to -0.25 to -1; mirroring about the quad's middle
// would leave it between 0.25 and 1. Only positions change: uvs and indices keep their order,
// which reverses the winding of the triangles.
TEST_F(SpriteRendererTest, FlipXMirrorsAboutThePivot)
{
    SpriteRenderer& renderer = NewRenderer();
    renderer.SetSprite(NewSprite().GetInstanceID());
    renderer.SetFlipX(true);
    renderer.Render(0, m_Pass);
    ASSERT_EQ(m_Device.draws.size(), 1u);
    const std::vector<DrawnSpriteVertex> vertices = DrawnVertices(m_Device.draws[0], 4);
    const float expectedX[4] = {-0.25f, -1.0f, -1.0f, -0.25f};
    const float expectedY[4] = {0.0f, 0.0f, 0.5f, 0.5f};
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_FLOAT_EQ(vertices[i].position[0], expectedX[i]) << i;
        EXPECT_FLOAT_EQ(vertices[i].position[1], expectedY[i]) << i;
        EXPECT_FLOAT_EQ(vertices[i].uv[0], float(i & 1)) << i;
    }
    EXPECT_EQ(m_Device.DrawnIndices(m_Device.draws[0]), (std::vector<uint16_t>{0, 1, 2, 0, 2, 3}));
}

TEST_F(SpriteRendererTest, LinearSpaceColourIsConvertedFromGamma)
{
    // Without conversion 0.5 x 255 = 127.5 rounds up to 128, which is 0x80 in each byte.
    EXPECT_EQ(SpriteVertexColor(ColorRGBA(0.5f, 0.5f, 0.5f, 0.5f), false), 0x80808080u);
    SpriteRenderer& renderer = NewRenderer();
    renderer.SetSprite(NewSprite().GetInstanceID());
    renderer.SetColor(ColorRGBA(0.5f, 0.5f, 0.5f, 0.5f));
    SetPlayerColorSpaceQuery(&QueryLinear);
    renderer.Render(0, m_Pass);
    FillQueue(renderer, 1);
    SpriteRenderer::RenderMultiple(m_Queue, Run(), m_Pass);
    // The query is global. It is removed before the first ASSERT, so a test that stops early can't
    // leave linear space on for the tests after it.
    SetPlayerColorSpaceQuery(nullptr);
    ASSERT_EQ(m_Device.draws.size(), 2u);
    // One draw comes from Render and one from RenderMultiple; both must convert the colour alike.
    for (const MemoryGfxDevice::Draw& draw : m_Device.draws)
    {
        const DrawnSpriteVertex vertex = DrawnVertices(draw, 1)[0];
        // 0.214 x 255 rounds to 55; alpha stays 0.5.
        EXPECT_EQ(vertex.color[0], 55);
        EXPECT_EQ(vertex.color[1], 55);
        EXPECT_EQ(vertex.color[2], 55);
        EXPECT_EQ(vertex.color[3], 128);
    }
}

// A normal adds 12 bytes and a tangent 16, so 24 grows to 36 and then 52. Asking for a tangent
// alone still brings the normal with it.
TEST_F(SpriteRendererTest, NormalAndTangentChannelsWidenTheVertices)
{
    const uint32_t normal = 1u << kShaderChannelNormal, tangent = 1u << kShaderChannelTangent;
    EXPECT_EQ(GetSpriteVertexLayout(m_Pass.sourceMask).stride, 24u);
    EXPECT_EQ(GetSpriteVertexLayout(m_Pass.sourceMask | normal).stride, 36u);
    EXPECT_EQ(GetSpriteVertexLayout(m_Pass.sourceMask | normal | tangent).stride, 52u);
    EXPECT_EQ(GetSpriteVertexLayout(m_Pass.sourceMask | tangent).channelMask & normal, normal);
}

// 3000 sprites in jobs of 64 make 46 full jobs (2944 sprites) and a last one of 56. All 12000
// vertices fit in one chunk, so there is a single draw.
TEST_F(SpriteRendererTest, ThreeThousandSpritesMakeOneChunkOf47Jobs)
{
    SpriteRenderer& renderer = NewRenderer();
    renderer.SetSprite(NewSprite().GetInstanceID());
    FillQueue(renderer, 3000);
    SpriteRenderer::RenderMultiple(m_Queue, Run(), m_Pass);
    ASSERT_EQ(m_Device.batches.size(), 1u);
    const std::vector<uint32_t>& counts = m_Device.batches[0].vertexCounts;
    ASSERT_EQ(counts.size(), 47u);
    for (size_t i = 0; i < 46; ++i)
        EXPECT_EQ(counts[i], 64u * 4u);
    EXPECT_EQ(counts[46], 56u * 4u);
    ASSERT_EQ(m_Device.draws.size(), 1u);
    const MemoryGfxDevice::Draw& draw = m_Device.draws[0];
    EXPECT_EQ(draw.range.vertexCount, 12000u);
    EXPECT_EQ(draw.range.indexCount, 18000u);
    // Sprite k sits at x = k in world space; its indices point at its own vertices.
    const std::vector<uint16_t> indices = m_Device.DrawnIndices(draw);
    // Picks the first sprite, both sides of the border between jobs 0 and 1, and the last sprite,
    // where a wrong job offset would show. Vertex k * 4 + 1 is the corner at x = 1, so it lies at
    // k + 1; for k = 64 that is 65, and the third index of that sprite is 258.
    for (uint32_t k : {0u, 63u, 64u, 2999u})
    {
        DrawnSpriteVertex vertex;
        std::memcpy(&vertex, m_Device.DrawnVertex(draw, k * 4 + 1), sizeof(vertex));
        EXPECT_FLOAT_EQ(vertex.position[0], float(k) + 1.0f) << k;
        EXPECT_EQ(vertex.color[3], 255) << k;
        EXPECT_EQ(indices[k * 6 + 2], k * 4 + 2) << k;
    }
}

// The first chunk holds 127 full jobs and one of a single sprite: 127 x 64 + 1 = 8129. The other
// 1871 sprites need 29 full jobs and one of 15, which makes 30.
TEST_F(SpriteRendererTest, TenThousandSpritesNeedTwoChunks)
{
    SpriteRenderer& renderer = NewRenderer();
    renderer.SetSprite(NewSprite().GetInstanceID());
    renderer.SetFlipY(true);
    FillQueue(renderer, 10000);
    SpriteRenderer::RenderMultiple(m_Queue, Run(), m_Pass);
    ASSERT_EQ(m_Device.batches.size(), 2u);
    const std::vector<uint32_t>& first = m_Device.batches[0].vertexCounts;
    ASSERT_EQ(first.size(), 128u);
    EXPECT_EQ(first[126], 64u * 4u);
    EXPECT_EQ(first.back(), 4u);
    ASSERT_EQ(m_Device.draws.size(), 2u);
    EXPECT_EQ(m_Device.draws[0].range.vertexCount, 8129u * 4u);
    EXPECT_EQ(m_Device.draws[1].range.vertexCount, (10000u - 8129u) * 4u);
    EXPECT_EQ(m_Device.batches[1].vertexCounts.size(), 30u);
    // The second chunk starts with sprite 8129, mirrored on y.
    DrawnSpriteVertex vertex;
    // Vertex 2 of the second draw is the corner at (1, 0.5) of sprite 8129, so x is 8130 and the
    // flip makes y -0.5.
    std::memcpy(&vertex, m_Device.DrawnVertex(m_Device.draws[1], 2), sizeof(vertex));
    EXPECT_FLOAT_EQ(vertex.position[0], 8129.0f + 1.0f);
    EXPECT_FLOAT_EQ(vertex.position[1], -0.5f);
    // Indices start from zero again in each chunk: the third one is 2, not 8129 x 4 + 2.
    EXPECT_EQ(m_Device.DrawnIndices(m_Device.draws[1])[2], 2u);
}

TEST_F(SpriteRendererTest, AnimationBindingDrivesOnlyTheSprite)
{
    SpriteRenderer& renderer = NewRenderer();
    Sprite& sprite = NewSprite();
    SpriteRendererAnimationBinding binding;
    GenericBinding generic;
    // Both the path and the flag must match. The sprite's path with false and a colour path with
    // true are each turned down.
    EXPECT_FALSE(binding.GenerateBinding("m_Sprite", false, generic));
    EXPECT_FALSE(binding.GenerateBinding("m_Color.r", true, generic));
    ASSERT_TRUE(binding.GenerateBinding("m_Sprite", true, generic));
    EXPECT_EQ(generic.classID, Sprite::kClassID);
    BoundCurve bound;
    EXPECT_EQ(binding.BindValue(renderer, generic, bound), Sprite::kClassID);
    // Writing through the bound curve must reach the renderer itself, so the value is read back
    // both from the renderer and through the binding.
    binding.SetPPtrValue(bound, sprite.GetInstanceID());
    EXPECT_EQ(renderer.GetSpriteInstanceID(), sprite.GetInstanceID());
    EXPECT_EQ(binding.GetPPtrValue(bound), sprite.GetInstanceID());
    EXPECT_EQ(binding.GetPPtrClassID(), Sprite::kClassID);
}

TEST_F(SpriteRendererTest, SerializedFormEndsWithTheSpriteFields)
{
    SpriteRenderer& renderer = NewRenderer();
    TypeTree tree;
    TypeTreeBuild build(tree, 0);
    build.BeginTransfer("Base", "SpriteRenderer", nullptr, 0);
    renderer.TransferTypeTree(build);
    build.EndTransfer();
    std::vector<TypeTreeCursor> fields;
    // Collects the top-level fields. The walk ends at a cursor that has no tree or equals a
    // default one.
    for (TypeTreeCursor child = tree.Root().FirstChild();
         child.GetTree() != nullptr && child != TypeTreeCursor(); child = child.NextSibling())
        fields.push_back(child);
    ASSERT_GE(fields.size(), 4u);
    const struct
    {
        const char* name;
        const char* type;
    } expected[4] = {
        {"m_Sprite", "PPtr<Sprite>"}, {"m_Color", "ColorRGBA"}, {"m_FlipX", "bool"}, {"m_FlipY", "bool"}};
    for (size_t i = 0; i < 4; ++i)
    {
        // Counted from the end, so fields that come before the sprite's own may change in number
        // without breaking the test. The order of these four is part of what is checked.
        const TypeTreeCursor& field = fields[fields.size() - 4 + i];
        EXPECT_STREQ(field.Name(), expected[i].name);
        EXPECT_STREQ(field.Type(), expected[i].type);
    }
    EXPECT_EQ(fields[fields.size() - 2].MetaFlags() & 1u, 1u);
    EXPECT_EQ(fields[fields.size() - 1].MetaFlags() & 1u, 1u);
}

TEST_F(SpriteRendererTest, BatchedDrawsHandBackEveryReferenceOnTheirData)
{
    // Alternating sprites: runs of one sprite share a reference, others take their own.
    SpriteRenderer& first = NewRenderer();
    SpriteRenderer& second = NewRenderer();
    Sprite& a = NewSprite();
    Sprite& b = NewSprite();
    first.SetSprite(a.GetInstanceID());
    second.SetSprite(b.GetInstanceID());
    // The items show sprite a three times, b twice and a 70 times more. That makes 75 sprites: one
    // job of 64, which covers both changes of sprite, and one of 11.
    FillQueue(first, 3);
    FillQueue(second, 2);
    FillQueue(first, 70);
    SharedSpriteRenderData* dataA = a.GetRenderData().sharedData;
    SharedSpriteRenderData* dataB = b.GetRenderData().sharedData;
    SpriteRenderer::RenderMultiple(m_Queue, Run(), m_Pass);
    // Back to the sprite's own single reference, whether the draw took one per run or per item.
    EXPECT_EQ(dataA->GetRefCount(), 1);
    EXPECT_EQ(dataB->GetRefCount(), 1);
    ASSERT_EQ(m_Device.batches.size(), 1u);
    EXPECT_EQ(m_Device.batches[0].vertexCounts, (std::vector<uint32_t>{64u * 4u, 11u * 4u}));
    ASSERT_EQ(m_Device.draws.size(), 1u);
    // Sprites 3 and 4 are the second renderer's, at x 0 and 1 of their nodes.
    DrawnSpriteVertex vertex;
    // Item 3 is the second renderer's first node, at x = 0, and the corner at x = 1 puts this
    // vertex at 1. Item 2, still the first renderer's, would give 3.
    std::memcpy(&vertex, m_Device.DrawnVertex(m_Device.draws[0], 3 * 4 + 1), sizeof(vertex));
    EXPECT_FLOAT_EQ(vertex.position[0], 1.0f);
}

// The client takes the draw calls and passes them on to the real device. The counts and the last
// sprite's vertex and index show that the chunk arrived complete.
TEST_F(SpriteRendererTest, ThreadedDeviceDrawsTheChunkItsRenderThreadFills)
{
    SpriteTestDevice* real = ORVEX_NEW(SpriteTestDevice, kMemGfxDevice)();
    std::unique_ptr<GfxDeviceClient> client(new GfxDeviceClient(kGfxCreateThreaded));
    ASSERT_TRUE(client->Start(kGfxRendererUnsupported, real));
    {
        ScopedGfxDevice scoped(client.get(), real);
        SpriteRenderer& renderer = NewRenderer();
        renderer.SetSprite(NewSprite().GetInstanceID());
        FillQueue(renderer, 100);
        SpriteRenderer::RenderMultiple(m_Queue, Run(), m_Pass);
        // Waits for the render thread, so the recorded batches and draws can be read from this
        // thread.
        client->FinishRendering();
    }
    EXPECT_EQ(real->batches.size(), 1u);
    ASSERT_EQ(real->draws.size(), 1u);
    EXPECT_EQ(real->draws[0].range.vertexCount, 400u);
    EXPECT_EQ(real->draws[0].range.indexCount, 600u);
    DrawnSpriteVertex vertex;
    std::memcpy(&vertex, real->DrawnVertex(real->draws[0], 99 * 4 + 1), sizeof(vertex));
    EXPECT_FLOAT_EQ(vertex.position[0], 100.0f);
    EXPECT_EQ(real->DrawnIndices(real->draws[0])[99 * 6 + 2], 99u * 4u + 2u);
    // The client goes first, because it was started on the real device and must be finished with
    // it before that device is deleted.
    client.reset();
    ORVEX_DELETE(real, kMemGfxDevice);
}
