/*
 * Checks how draw items become dynamic batches, static batches or single draws, using a device
 * that keeps draws, vertices and indices in memory. The fixture builds meshes, renderers and
 * items; its Submit clears the recording and passes all items to SubmitBatchedDraws, after which a
 * test looks at call counts, ranges and the written data. Items stay queued between submissions
 * until a test clears them. Other tests call the index, sprite and vertex-layout helpers directly.
 * Expected normals and tangents are worked out separately in double precision.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "Runtime/Camera/BatchedSubmission.h"
#include "Runtime/Gfx/Batching/Batching.h"
#include "Runtime/Gfx/GraphicsCaps/GraphicsCaps.h"
#include "Runtime/Gfx/tests/MemoryGfxDevice.h"
#include "Runtime/Foundation/Math/Quaternionf.h"
#include "Runtime/Meshes/Mesh/Mesh.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Testing/LogCapture.h"

namespace
{
// Returns whatever the test puts in its fields. The root is 0 where dynamic batching is tested and
// non-zero in the static batch test.
struct TestRenderer : DrawItemRenderer
{
    Mesh* mesh = nullptr;
    int32_t root = 0;
    Mesh* extra = nullptr;
    Mesh* GetCachedMesh() const override { return mesh; }
    int32_t GetStaticBatchRoot() const override { return root; }
    Mesh* GetAdditionalVertexStreams() const override { return extra; }
};

class BatchingTest : public testing::Test
{
protected:
    // The scope is declared after the device, so it is set up after the device exists and taken
    // down before the device is destroyed.
    BatchingTest() : m_Scoped(&m_Device)
    {
        GetGraphicsCaps().SetDefaults();
        AdvanceDynamicVBOFrame();
        // Position, normal and one texture coordinate.
        m_Pass.Bind(kShaderChannelVertex, 0);
        m_Pass.Bind(kShaderChannelNormal, 2);
        m_Pass.Bind(kShaderChannelTexCoord0, 4);
    }
    // Runs before the members are destroyed, so the device is still current when the meshes go.
    ~BatchingTest() override
    {
        for (Mesh* mesh : m_Meshes)
            DestroyAndFreeObject(mesh);
    }

    // A mesh of `vertexCount` vertices at (i, 0, 0) with normals and uvs, one
    // sub-mesh of the given indices.
    Mesh& NewMesh(uint32_t vertexCount, MeshTopology topology, const std::vector<uint16_t>& indices,
                  bool texCoords = true)
    {
        Mesh* mesh = static_cast<Mesh*>(ProduceObjectOfClass<Mesh>(kMemBaseObject, kCreationModeRegister));
        m_Meshes.push_back(mesh);
        std::vector<Vector3f> positions, normals;
        std::vector<Vector2f> uvs;
        for (uint32_t i = 0; i < vertexCount; ++i)
        {
            positions.push_back(Vector3f(float(i), 0, 0));
            normals.push_back(Vector3f(0, 0, 1));
            uvs.push_back(Vector2f(float(i) / 10.0f, 0.5f));
        }
        mesh->SetVertices(positions.data(), vertexCount);
        mesh->SetNormals(normals.data(), vertexCount);
        if (texCoords)
            mesh->SetUv(0, uvs.data(), vertexCount);
        // A non-fatal check, because a fatal one needs a function that returns void.
        EXPECT_TRUE(
            mesh->SetIndices(indices.data(), uint32_t(indices.size()), 0, topology, Mesh::kIndices16Bit));
        // Uploaded now, so that submission finds it clean.
        mesh->UploadToGfxDevice();
        return *mesh;
    }
    // Triangles over the vertices (the last ones repeat the first vertex).
    Mesh& TriangleMesh(uint32_t vertexCount, bool texCoords = true)
    {
        std::vector<uint16_t> indices;
        for (uint32_t i = 0; i < vertexCount; ++i)
            indices.push_back(uint16_t(i));
        // Fills up the last triangle: 200 vertices give 201 indices, 10 give 12, and 30 need no
        // filling.
        while (indices.size() % 3 != 0)
            indices.push_back(0);
        return NewMesh(vertexCount, kPrimitiveTriangles, indices, texCoords);
    }
    // Each renderer has its own allocation, so references and the pointers in the items stay valid
    // while the list grows.
    TestRenderer& Renderer(Mesh* mesh)
    {
        m_Renderers.push_back(std::make_unique<TestRenderer>());
        m_Renderers.back()->mesh = mesh;
        return *m_Renderers.back();
    }
    // The returned reference holds until the next call, which may move the items. Use it at once,
    // as the tests do.
    DrawItem& Item(DrawItemRenderer& renderer, float x = 0.0f, uint32_t flags = 0, int32_t subMesh = 0)
    {
        DrawItem item;
        item.worldMatrix.SetTranslate(Vector3f(x, 0, 0));
        item.renderer = &renderer;
        item.flags = flags;
        item.subMeshIndex = subMesh;
        m_Items.push_back(item);
        return m_Items.back();
    }
    // Clears the recorded calls, draws and ranges but not the frame statistics; a test that reads
    // those resets them itself.
    void Submit(bool dynamicBatching = true)
    {
        m_Device.ClearCalls();
        m_Device.draws.clear();
        m_Device.drawnRanges.clear();
        DrawRun run;
        run.items = m_Items.data();
        run.count = uint32_t(m_Items.size());
        run.dynamicBatching = dynamicBatching;
        SubmitBatchedDraws(run, m_Pass, false);
    }
    const GfxDeviceStats& Stats() { return m_Device.GetFrameStats(); }

    MemoryGfxDevice m_Device;
    ScopedGfxDevice m_Scoped;
    VertexChannelBindings m_Pass;
    std::vector<Mesh*> m_Meshes;
    std::vector<std::unique_ptr<TestRenderer>> m_Renderers;
    std::vector<DrawItem> m_Items;
};

// The index counts floats, so 6 reads from byte 24. The bytes are copied because the buffer is
// untyped.
float Float(const uint8_t* bytes, int index)
{
    float value;
    std::memcpy(&value, bytes + index * 4, 4);
    return value;
}
} // namespace

// Two meshes of 200 vertices and 201 indices go into one chunk. The 402 indices make 134
// triangles, and a vertex takes 32 bytes: position 12, normal 12, uv 8.
TEST_F(BatchingTest, TwoSmallMeshesAreOneDraw)
{
    Mesh& a = TriangleMesh(200);
    Mesh& b = TriangleMesh(200);
    Item(Renderer(&a), 0.0f);
    Item(Renderer(&b), 1000.0f);
    m_Device.ResetFrameStats();
    Submit();
    EXPECT_EQ(m_Device.Count("BeginDynamicBatching"), 1);
    EXPECT_EQ(m_Device.Count("DynamicBatchMesh"), 2);
    ASSERT_EQ(m_Device.draws.size(), 1u);
    const MemoryGfxDevice::Draw& draw = m_Device.draws[0];
    EXPECT_EQ(draw.stream.stride, 32u);
    EXPECT_EQ(draw.range.vertexCount, 400);
    EXPECT_EQ(draw.range.indexCount, 402);
    EXPECT_EQ(Stats().m_DrawCounters[GfxDeviceStats::kDrawCalls], 1);
    EXPECT_EQ(Stats().m_DrawCounters[GfxDeviceStats::kDrawObjects], 2);
    EXPECT_EQ(Stats().m_DrawCounters[GfxDeviceStats::kDrawPrimitives], 134);
    EXPECT_EQ(Stats().m_DrawCounters[GfxDeviceStats::kDrawVertices], 400);
    // Vertices in world space: the second mesh moved by its matrix, the
    // drawn world matrix the identity.
    EXPECT_EQ(Float(m_Device.DrawnVertex(draw, 203), 0), 1003.0f);
    // Drawn vertex 203 is vertex 3 of the second mesh. Float 5 is the z of its normal and float 6
    // its u, 3 / 10.
    EXPECT_EQ(Float(m_Device.DrawnVertex(draw, 203), 5), 1.0f);
    EXPECT_EQ(Float(m_Device.DrawnVertex(draw, 203), 6), 0.3f);
    EXPECT_EQ(m_Device.GetWorldMatrix().GetPosition().x, 0.0f);
    const std::vector<uint16_t> indices = m_Device.DrawnIndices(draw);
    // The second mesh's indices start at position 201, after the padded 201 of the first, and are
    // raised by its 200 vertices: 0 becomes 200 and 2 becomes 202.
    EXPECT_EQ(indices[201], 200);
    EXPECT_EQ(indices[203], 202);
    // Each batched mesh's shared data is released once and no reference stays.
    EXPECT_EQ(m_Device.Count("ReleaseSharedMeshData"), 2);
    // The one reference left is the mesh's own.
    EXPECT_EQ(a.GetSharedMeshData().GetRefCount(), 1);
    EXPECT_EQ(b.GetSharedMeshData().GetRefCount(), 1);
}

TEST_F(BatchingTest, TheLimitsOfOneMesh)
{
    // The product of vertices and channels may reach 900. Three channels (0x0B) allow 300
    // vertices, 900 in all, but not 301, which makes 903. Four (0x0F) allow 225, again 900, but
    // not 226, which makes 904.
    struct Case
    {
        uint32_t vertices;
        uint32_t channelMask;
        bool batchable;
    } cases[] = {
        {200, 0x0B, true}, {300, 0x0B, true},  {301, 0x0B, false}, {300, 0x0F, false},
        {225, 0x0F, true}, {226, 0x0F, false}, {1, 0x01, true},
    };
    // One mesh serves all the cases, since the vertex count is passed separately.
    Mesh& mesh = TriangleMesh(301);
    for (const Case& c : cases)
        EXPECT_EQ(CanDynamicBatch(mesh.GetSharedMeshData(), c.channelMask, c.vertices), c.batchable)
            << c.vertices;
    // The pass's colour and texture channels form one range.
    EXPECT_EQ(GetBatchChannelMask(0x01 | 0x04 | 0x20), 0x3Du);
    // The mask above is 0x25, with bits 2 and 5 set; bits 3 and 4 between them are filled in,
    // which gives 0x3D. Here no bit of that range is set, so 0x83 stays as it is.
    EXPECT_EQ(GetBatchChannelMask(0x83), 0x83u);

    Item(Renderer(&mesh));
    Item(Renderer(&TriangleMesh(301)));
    Submit();
    EXPECT_EQ(m_Device.Count("BeginDynamicBatching"), 0);
    EXPECT_EQ(m_Device.draws.size(), 2u);

    // 300 vertices with four channels in the pass: 1,200 attributes.
    m_Items.clear();
    // These meshes have no colours of their own; the limit counts the channels that the pass asks
    // for.
    m_Pass.Bind(kShaderChannelColor, 1);
    Item(Renderer(&TriangleMesh(300)));
    Item(Renderer(&TriangleMesh(300)));
    Submit();
    EXPECT_EQ(m_Device.Count("BeginDynamicBatching"), 0);
    EXPECT_EQ(m_Device.draws.size(), 2u);
}

// The flag on item 2 splits four items that share a mesh into a batch of two and two single draws,
// although item 3 could have been batched.
TEST_F(BatchingTest, AnUnbatchableItemEndsTheBatchAndDrawsAlone)
{
    Mesh& mesh = TriangleMesh(30);
    for (int i = 0; i < 4; ++i)
        Item(Renderer(&mesh), float(i), i == 2 ? kDrawItemDontBatch : 0u);
    Submit();
    // (0, 1) batched, 2 alone, 3 alone: a run of one is not batched.
    EXPECT_EQ(m_Device.Count("BeginDynamicBatching"), 1);
    EXPECT_EQ(m_Device.Count("DynamicBatchMesh"), 2);
    ASSERT_EQ(m_Device.draws.size(), 3u);
    EXPECT_EQ(m_Device.draws[1].range.vertexCount, 30);
    // The last single draw leaves its own matrix behind, here that of item 3.
    EXPECT_EQ(m_Device.GetWorldMatrix().GetPosition().x, 3.0f);
    // The two batched items account for both releases.
    EXPECT_EQ(m_Device.Count("ReleaseSharedMeshData"), 2);

    // A run of one batchable item is drawn with its own buffers.
    m_Items.resize(1);
    Submit();
    EXPECT_EQ(m_Device.Count("BeginDynamicBatching"), 0);
    ASSERT_EQ(m_Device.draws.size(), 1u);
    MeshBuffers buffers;
    // The expected index buffer is the mesh's own, which shows that a single item does not go
    // through the dynamic buffer.
    ASSERT_TRUE(mesh.GetMeshBuffers(buffers, m_Pass.sourceMask, nullptr, 0));
    EXPECT_EQ(m_Device.draws[0].indexBuffer, buffers.indexBuffer);
    // Dynamic batching switched off for the run.
    m_Items.push_back(m_Items[0]);
    // Both items could be batched, so the switch alone makes them two draws.
    Submit(false);
    EXPECT_EQ(m_Device.Count("BeginDynamicBatching"), 0);
    EXPECT_EQ(m_Device.draws.size(), 2u);
}

// A mirrored object (its transform type's odd-negative-scale bit) is kept
// out of the batch and drawn alone with its own transform type, so that its
// winding stays reversed; the items around it batch as before.
TEST_F(BatchingTest, AMirroredItemDrawsAloneWithItsReversedWinding)
{
    // Item 2 carries the odd-negative-scale type twice: as flags, which keep it out of the batch,
    // and as render loop data.
    Mesh& mesh = TriangleMesh(30);
    for (int i = 0; i < 4; ++i)
    {
        const int32_t transformType = i == 2 ? kOddNegativeScaleTransform : 0;
        Item(Renderer(&mesh), float(i), DrawItemFlagsOf(transformType)).renderLoopData = transformType;
    }
    Submit();
    EXPECT_EQ(m_Device.Count("DynamicBatchMesh"), 2);
    ASSERT_EQ(m_Device.draws.size(), 3u);
    // The odd-negative-scale state of each draw, in order: the batch, the
    // mirrored item, the last item.
    std::vector<int64_t> windings;
    int64_t odd = 0;
    for (const RecordingGfxDevice::Call& call : m_Device.Calls())
    {
        // The setting holds until it is changed, so each draw is given the value of the latest
        // call before it. Collecting only the calls would not show which draw they applied to.
        if (call.name == "SetOddNegativeScale")
            odd = call.a;
        else if (call.name == "DrawBuffers")
            windings.push_back(odd);
    }
    EXPECT_EQ(windings, (std::vector<int64_t>{0, 1, 0}));
}

// The first strip has five indices and repeats its last to make six, an even number, so that the
// next strip keeps its winding. Each later strip is joined by repeating the previous index and its
// own first one: 4 and 5 before 5, 6, 7, 8.
TEST_F(BatchingTest, StripsAreJoinedAndPadded)
{
    Mesh& odd = NewMesh(5, kPrimitiveTriangleStrip, {0, 1, 2, 3, 4});
    Mesh& even = NewMesh(4, kPrimitiveTriangleStrip, {0, 1, 2, 3});
    Item(Renderer(&odd));
    Item(Renderer(&even));
    Item(Renderer(&odd));
    Submit();
    ASSERT_EQ(m_Device.draws.size(), 1u);
    EXPECT_EQ(m_Device.draws[0].range.topology, kPrimitiveTriangleStrip);
    EXPECT_EQ(m_Device.DrawnIndices(m_Device.draws[0]),
              (std::vector<uint16_t>{0, 1, 2, 3, 4, 4, 4, 5, 5, 6, 7, 8, 8, 9, 9, 10, 11, 12, 13, 13}));
    // Reserved: 5 + 1, then 4 + 3 and 5 + 3.
    bool found = false;
    for (const RecordingGfxDevice::Call& call : m_Device.Calls())
        if (call.name == "BeginDynamicBatching")
        {
            found = true;
            // Argument c is the vertex count, 5 + 4 + 5. Argument d is the index reservation, 6 +
            // 7 + 8 = 21, one more than the 20 written, because the even strip needs no index to
            // pad it.
            EXPECT_EQ(call.c, 14);
            EXPECT_EQ(call.d, 21);
        }
    EXPECT_TRUE(found);
}

// Each index has firstVertex taken off and verticesSoFar added: 3, 4, 5 with 3 and 10 become 10,
// 11, 12. A strip gets a join when vertices came before it, and a repeated last index when its
// length is odd.
TEST_F(BatchingTest, AppendIndicesTable)
{
    struct Case
    {
        std::vector<uint16_t> source;
        uint32_t firstVertex;
        uint32_t verticesSoFar;
        bool strip;
        std::vector<uint16_t> written;
    } cases[] = {
        {{3, 4, 5}, 3, 0, false, {0, 1, 2}},          {{3, 4, 5}, 3, 10, false, {10, 11, 12}},
        {{0, 1, 2}, 0, 0, true, {0, 1, 2, 2}},        {{0, 1, 2, 3}, 0, 4, true, {99, 4, 4, 5, 6, 7}},
        {{2, 3, 4}, 2, 4, true, {99, 4, 4, 5, 6, 6}},
    };
    for (const Case& c : cases)
    {
        // Slot 0 holds a marker and writing starts at slot 1, because a join reads the index just
        // before the destination. A strip that follows other vertices therefore needs a valid
        // index there.
        std::vector<uint16_t> out(16, 0);
        out[0] = 99;
        // The returned count includes the join and the padding, so a caller can advance its cursor
        // by it.
        const uint32_t n = AppendIndices(out.data() + 1, c.source.data(), 0, uint32_t(c.source.size()),
                                         c.firstVertex, c.verticesSoFar, c.strip);
        // A join starts with the index before dst again (99).
        std::vector<uint16_t> got(out.begin() + 1, out.begin() + 1 + n);
        EXPECT_EQ(got, c.written) << c.verticesSoFar;
    }
    // The byte offset skips into the source.
    const uint16_t source[4] = {7, 8, 9, 10};
    // Four bytes skip two 16-bit indices, so 9 and 10 are read; with the first vertex 9 taken off
    // they become 0 and 1.
    uint16_t out[2];
    EXPECT_EQ(AppendIndices(out, source, 4, 2, 9, 0, false), 2u);
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(out[1], 1);
}

// A quad 0, 1, 2, 3 turns into the triangles 0, 1, 2 and 0, 2, 3, and the second quad follows with
// 4 added. The draw is then one of triangles: 12 indices, 4 primitives.
TEST_F(BatchingTest, QuadsBecomeSixIndicesPerQuad)
{
    Mesh& quad = NewMesh(4, kPrimitiveQuads, {0, 1, 2, 3});
    Item(Renderer(&quad));
    Item(Renderer(&quad), 5.0f);
    m_Device.ResetFrameStats();
    Submit();
    ASSERT_EQ(m_Device.draws.size(), 1u);
    EXPECT_EQ(m_Device.draws[0].range.topology, kPrimitiveTriangles);
    EXPECT_EQ(m_Device.DrawnIndices(m_Device.draws[0]),
              (std::vector<uint16_t>{0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7}));
    EXPECT_EQ(Stats().m_DrawCounters[GfxDeviceStats::kDrawPrimitives], 4);
}

// Three sub-meshes of one mesh share a static batch root, so they are drawn as ranges of the
// mesh's own index buffer instead of being copied.
TEST_F(BatchingTest, AStaticBatchStopsBeforeTheIndexLimit)
{
    Mesh* mesh = static_cast<Mesh*>(ProduceObjectOfClass<Mesh>(kMemBaseObject, kCreationModeRegister));
    m_Meshes.push_back(mesh);
    const Vector3f positions[3] = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0)};
    mesh->SetVertices(positions, 3);
    mesh->SetSubMeshCount(3, false);
    std::vector<uint16_t> indices;
    for (int i = 0; i < 20000; ++i)
        indices.push_back(uint16_t(i % 3));
    // 19,998 is a multiple of three, so each sub-mesh ends on a whole triangle. Two make 39,996
    // indices; three would make 59,994.
    indices.resize(19998);
    for (int s = 0; s < 3; ++s)
        ASSERT_TRUE(mesh->SetIndices(indices.data(), uint32_t(indices.size()), s, kPrimitiveTriangles,
                                     Mesh::kIndices16Bit));
    // Starts from an empty pass with positions alone, since this mesh has no normals or texture
    // coordinates.
    m_Pass = VertexChannelBindings();
    m_Pass.Bind(kShaderChannelVertex, 0);
    TestRenderer& renderer = Renderer(mesh);
    // A non-zero root, shared by the three items as they use one renderer, selects the static
    // path.
    renderer.root = 7;
    for (int s = 0; s < 3; ++s)
        Item(renderer, 0.0f, 0, s);
    Submit();
    // 19,998 x 2 fits; a third sub-mesh would pass 49,152.
    ASSERT_EQ(m_Device.draws.size(), 2u);
    EXPECT_EQ(m_Device.draws[0].rangeCount, 2);
    // The second range starts in bytes, not indices: 19,998 indices of two bytes each.
    EXPECT_EQ(m_Device.drawnRanges[0][1].firstIndexByte, 19998 * 2);
    EXPECT_EQ(m_Device.draws[1].rangeCount, 1);
    // Counted once per draw, also for the draw of a single range.
    EXPECT_EQ(m_Device.Count("AddBatchingStats"), 2);

    // Beyond 70 ranges the draw still gets them all.
    m_Items.clear();
    for (int i = 0; i < 75; ++i)
        Item(renderer, 0.0f, 0, 5); // clamped to the last sub-mesh
    // Shrinks the last sub-mesh before the submission. With three indices each, the 75 ranges
    // total 225 and stay far below the index limit, so the number of ranges is what is tested.
    ASSERT_TRUE(mesh->SetIndices(indices.data(), 3, 2, kPrimitiveTriangles, Mesh::kIndices16Bit));
    Submit();
    ASSERT_EQ(m_Device.draws.size(), 1u);
    EXPECT_EQ(m_Device.draws[0].rangeCount, 75);
    EXPECT_EQ(m_Device.drawnRanges[0][74].indexCount, 3);
}

// When the chunk cannot be mapped, the batch that was begun must be closed again, and its items
// are not drawn singly instead.
TEST_F(BatchingTest, AFailedChunkDrawsNothing)
{
    Mesh& mesh = TriangleMesh(10);
    Item(Renderer(&mesh));
    Item(Renderer(&mesh));
    MeshBuffers buffers;
    // Obtained while mapping still works, so that the failure set up below meets the batch's chunk
    // and not the preparation of the mesh.
    ASSERT_TRUE(mesh.GetMeshBuffers(buffers, m_Pass.sourceMask, nullptr, 0));
    m_Device.failMapping = true;
    Submit();
    EXPECT_EQ(m_Device.Count("BeginDynamicBatching"), 1);
    EXPECT_FALSE(m_Device.GetDynamicBatchingState().open);
    EXPECT_TRUE(m_Device.draws.empty());
}

// Five items give two draws: the item without a mesh and the item with an empty mesh draw nothing,
// and neither is reported in the log.
TEST_F(BatchingTest, ItemsWithoutMeshOrBuffersAreSkipped)
{
    Mesh* empty = static_cast<Mesh*>(ProduceObjectOfClass<Mesh>(kMemBaseObject, kCreationModeRegister));
    m_Meshes.push_back(empty);
    Mesh& mesh = TriangleMesh(10);
    Item(Renderer(nullptr));
    Item(Renderer(&mesh));
    Item(Renderer(empty));
    Item(Renderer(&mesh));
    Item(Renderer(&mesh));
    // Created before the submission so that it catches what the submission logs.
    LogCapture log;
    Submit();
    // The empty mesh ends the first run: one alone, then a batch of two.
    EXPECT_EQ(m_Device.Count("DynamicBatchMesh"), 2);
    EXPECT_EQ(m_Device.draws.size(), 2u);
    EXPECT_TRUE(log.Messages().empty());
}

// Drawn alone, each item draws with its own mesh's buffers and extra
// streams, whether its neighbour shares the mesh, the extra mesh, or both.
TEST_F(BatchingTest, ItemsDrawnAloneTakeTheirOwnMeshBuffers)
{
    Mesh& a = TriangleMesh(10);
    Mesh& b = TriangleMesh(12);
    Mesh& extra = TriangleMesh(12);
    TestRenderer& withExtra = Renderer(&b);
    withExtra.extra = &extra;
    // The order covers a repeated mesh, a change of mesh and a return to an earlier one. The two
    // items added after it switch the extra streams on and off again while the mesh stays the
    // same, so buffers left over from the neighbour would show.
    Mesh* const order[] = {&a, &a, &b, &b, &a};
    for (Mesh* mesh : order)
        Item(Renderer(mesh));
    Item(withExtra);
    Item(Renderer(&b));
    // With batching off, the seven items make seven draws in the order they were queued.
    Submit(false);

    const Mesh* const drawn[] = {&a, &a, &b, &b, &a, &b, &b};
    ASSERT_EQ(m_Device.draws.size(), std::size(drawn));
    for (size_t i = 0; i < std::size(drawn); ++i)
    {
        SCOPED_TRACE(i);
        MeshBuffers expected;
        // Entry 5 is the item with the extra streams; its expected buffers must be asked for with
        // the same extra mesh.
        const Mesh* extraStreams = i == 5 ? &extra : nullptr;
        ASSERT_TRUE(
            const_cast<Mesh*>(drawn[i])->GetMeshBuffers(expected, m_Pass.sourceMask, extraStreams, 0));
        const MemoryGfxDevice::Draw& draw = m_Device.draws[i];
        EXPECT_EQ(draw.indexBuffer, expected.indexBuffer);
        EXPECT_EQ(draw.stream.buffer, expected.vertexStreams[0].buffer);
        EXPECT_EQ(draw.streamCount, expected.vertexStreamCount);
        EXPECT_EQ(draw.declaration, expected.vertexDecl);
    }
}

// The items name nodes 0, 0, 5 and 0 in a queue of one node. The first two form a batch, the
// invalid one ends it, and the last is drawn alone.
TEST_F(BatchingTest, RenderNodesBatchTheSameWay)
{
    Mesh& mesh = TriangleMesh(20);
    RenderNodeQueue queue;
    RenderNode node;
    // Takes a reference that the test must give back. The node in the queue holds the same
    // pointer.
    node.sharedMesh = mesh.AcquireSharedMeshData();
    node.hasMeshBuffers = mesh.GetMeshBuffers(node.meshBuffers, m_Pass.sourceMask, nullptr, 0);
    queue.nodes.push_back(node);
    for (int i = 0; i < 3; ++i)
    {
        DrawItem item;
        item.nodeIndex = i == 2 ? 5 : 0; // a node outside the queue is skipped
        m_Items.push_back(item);
    }
    m_Items.push_back(m_Items[0]);
    m_Device.ClearCalls();
    DrawRun run{m_Items.data(), uint32_t(m_Items.size()), true};
    SubmitBatchedRenderNodes(queue, run, m_Pass, true);
    EXPECT_EQ(m_Device.Count("DynamicBatchMesh"), 2);
    EXPECT_EQ(m_Device.Count("ReleaseSharedMeshData"), 2);
    EXPECT_EQ(m_Device.draws.size(), 2u);
    // One reference is the mesh's and one was taken above, so the batch has left none behind.
    EXPECT_EQ(node.sharedMesh->GetRefCount(), 2);
    m_Device.ReleaseSharedMeshData(node.sharedMesh);
}

// Writes two vertices and three indices: x = 4 moves by 10 to 14, colour and uv are copied, and
// index 1 becomes 8 with the offset of 7.
TEST_F(BatchingTest, SpriteGeometryIsTransformedAndOffset)
{
    struct SpriteVertex
    {
        float position[3];
        uint8_t color[4];
        float uv[2];
    } source[2] = {{{1, 2, 3}, {1, 2, 3, 4}, {0.5f, 0.25f}}, {{4, 5, 6}, {5, 6, 7, 8}, {1, 1}}};
    static_assert(sizeof(SpriteVertex) == 24);
    const uint16_t indices[3] = {0, 1, 1};
    Matrix4x4f matrix;
    matrix.SetTranslate(Vector3f(10, 0, 0));
    SpriteVertex out[2];
    uint16_t outIndices[3];
    uint8_t* cursor = reinterpret_cast<uint8_t*>(out);
    uint16_t* indexCursor = outIndices;
    AppendSpriteGeometry(cursor, indexCursor, 0, reinterpret_cast<const uint8_t*>(source), matrix, 2, indices,
                         3, 7);
    // Both cursors are passed by reference and end just past the data, 2 x 24 bytes and three
    // indices on, ready for the next sprite.
    EXPECT_EQ(cursor, reinterpret_cast<uint8_t*>(out) + 48);
    EXPECT_EQ(indexCursor, outIndices + 3);
    EXPECT_EQ(out[1].position[0], 14.0f);
    EXPECT_EQ(out[1].color[3], 8);
    EXPECT_EQ(out[0].uv[1], 0.25f);
    EXPECT_EQ(outIndices[2], 8);
    // A normal adds 12 bytes to the 24 of the plain vertex, and a tangent another 16.
    EXPECT_EQ(GetSpriteVertexStride(kSpriteVertexNormal), 36u);
    EXPECT_EQ(GetSpriteVertexStride(kSpriteVertexNormal | kSpriteVertexTangent), 52u);
}

namespace
{
// Double precision keeps the error of the expected values far below the tolerances used on the
// float results.
struct Vector3d
{
    double x, y, z;
};

double Dot(const Vector3d& a, const Vector3d& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

// The vector must not be zero, as its length is the divisor.
Vector3d Normalised(const Vector3d& v)
{
    const double length = std::sqrt(Dot(v, v));
    return Vector3d{v.x / length, v.y / length, v.z / length};
}

// The 3 x 3 part of m (row, column) applied to v, in double precision.
Vector3d Apply3(const Matrix4x4f& m, const Vector3d& v, bool inverseTranspose)
{
    double a[3][3];
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            a[r][c] = m.Get(r, c);
    // The matrix must be invertible here, since the cofactors are divided by the determinant. A
    // scale of (2, 0.5, 1) without rotation turns into (0.5, 2, 1).
    if (inverseTranspose)
    {
        // Inverse transpose = cofactors / determinant.
        double cof[3][3];
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
            {
                // Stepping the rows and columns cyclically builds the sign into each cofactor. For
                // row 0, column 1 it gives a[1][2] * a[2][0] - a[1][0] * a[2][2], with no separate
                // minus.
                const int r1 = (r + 1) % 3, r2 = (r + 2) % 3, c1 = (c + 1) % 3, c2 = (c + 2) % 3;
                cof[r][c] = a[r1][c1] * a[r2][c2] - a[r1][c2] * a[r2][c1];
            }
        // Expands along the first row. The sign is kept, so a mirroring matrix also turns the
        // normals the right way.
        const double determinant = a[0][0] * cof[0][0] + a[0][1] * cof[0][1] + a[0][2] * cof[0][2];
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                a[r][c] = cof[r][c] / determinant;
    }
    // The translation is left out, as directions must not move; for positions the caller adds
    // column 3.
    return Vector3d{a[0][0] * v.x + a[0][1] * v.y + a[0][2] * v.z,
                    a[1][0] * v.x + a[1][1] * v.y + a[1][2] * v.z,
                    a[2][0] * v.x + a[2][1] * v.y + a[2][2] * v.z};
}

Vector3d Read3(const uint8_t* bytes, int index)
{
    return Vector3d{Float(bytes, index), Float(bytes, index + 1), Float(bytes, index + 2)};
}
} // namespace

// Batched vertices come out in world space with unit normals and tangents,
// whatever the scale: positions by the matrix, normals by its inverse
// transpose (perpendicular to the scaled surface), tangents by the matrix
// (along it), colour and uv copied.
TEST_F(BatchingTest, BatchedVerticesWithAndWithoutScale)
{
    VertexChannelBindings pass;
    pass.Bind(kShaderChannelVertex, 0);
    pass.Bind(kShaderChannelNormal, 2);
    pass.Bind(kShaderChannelColor, 1);
    pass.Bind(kShaderChannelTexCoord0, 4);
    pass.Bind(kShaderChannelTangent, 6);
    constexpr uint32_t kVertices = 70; // more than one block of the renormalising path
    std::vector<Vector3f> positions, normals;
    std::vector<Vector4f> tangents;
    std::vector<Vector2f> uvs;
    std::vector<ColorRGBA32> colors;
    std::vector<uint16_t> indices;
    for (uint32_t i = 0; i < kVertices; ++i)
    {
        const float angle = 0.37f * float(i);
        positions.push_back(Vector3f(float(i % 7) - 3.0f, 0.5f * float(i % 5), 0.25f * float(i)));
        // A unit normal and a unit tangent perpendicular to it.
        const Vector3f normal(std::cos(angle) * 0.6f, std::sin(angle) * 0.6f, 0.8f);
        normals.push_back(normal);
        // The sign in w alternates between vertices, which shows whether it is carried over
        // unchanged.
        tangents.push_back(Vector4f(-std::sin(angle), std::cos(angle), 0.0f, (i & 1) != 0 ? -1.0f : 1.0f));
        uvs.push_back(Vector2f(float(i) / 70.0f, 1.0f - float(i) / 140.0f));
        colors.push_back(ColorRGBA32(uint8_t(i), uint8_t(2 * i), 7, 255));
        indices.push_back(uint16_t(i));
    }
    while (indices.size() % 3 != 0)
        indices.push_back(0);
    Mesh* mesh = static_cast<Mesh*>(ProduceObjectOfClass<Mesh>(kMemBaseObject, kCreationModeRegister));
    m_Meshes.push_back(mesh);
    mesh->SetVertices(positions.data(), kVertices);
    mesh->SetNormals(normals.data(), kVertices);
    mesh->SetTangents(tangents.data(), kVertices);
    mesh->SetUv(0, uvs.data(), kVertices);
    mesh->SetColors32(colors.data(), kVertices);
    ASSERT_TRUE(mesh->SetIndices(indices.data(), uint32_t(indices.size()), 0, kPrimitiveTriangles,
                                 Mesh::kIndices16Bit));
    mesh->UploadToGfxDevice();

    // The axis has unit length (0.2304 + 0.36 + 0.4096 = 1) and lies along no coordinate axis, so
    // the rotation mixes all three components.
    const Quaternionf rotation = AxisAngleToQuaternion(Vector3f(0.48f, 0.6f, 0.64f), 0.9f);
    // Uniform scales show missing normalisation; the non-uniform ones show a normal moved by the
    // matrix instead of its inverse transpose. The mirrored ones have a negative determinant.
    struct Case
    {
        const char* name;
        Vector3f scale;
    } cases[] = {
        {"no scale", Vector3f(1, 1, 1)},
        {"uniform scale", Vector3f(3, 3, 3)},
        {"non-uniform scale", Vector3f(2, 0.5f, 1)},
        {"mirrored", Vector3f(-1, 1, 1)},
        {"mirrored and non-uniform", Vector3f(-0.25f, 4, 1.5f)},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        m_Items.clear();
        Matrix4x4f world;
        world.SetTRS(Vector3f(5, -2, 10), rotation, test.scale);
        Item(Renderer(mesh));
        // The flags stay 0, so the mirrored cases are batched as well: an item is kept out by its
        // flag, not by its matrix.
        Item(Renderer(mesh)).worldMatrix = world;
        m_Device.ClearCalls();
        m_Device.draws.clear();
        // Submitted by hand rather than through Submit, which uses the fixture's pass of three
        // channels.
        DrawRun run{m_Items.data(), uint32_t(m_Items.size()), true};
        SubmitBatchedDraws(run, pass, false);
        ASSERT_EQ(m_Device.Count("DynamicBatchMesh"), 2);
        ASSERT_EQ(m_Device.draws.size(), 1u);
        const MemoryGfxDevice::Draw& draw = m_Device.draws[0];
        // Position, normal, colour, uv, tangent.
        ASSERT_EQ(draw.stream.stride, 52u);
        for (uint32_t i = 0; i < kVertices; ++i)
        {
            // The second mesh follows the 70 vertices of the first. In floats, the normal is at 3,
            // the uv at 7, the tangent at 9 and its w at 12; the colour fills bytes 24 to 27.
            const uint8_t* out = m_Device.DrawnVertex(draw, kVertices + i);
            const Vector3d p{positions[i].x, positions[i].y, positions[i].z};
            const Vector3d moved = Apply3(world, p, false);
            EXPECT_NEAR(Float(out, 0), moved.x + world.Get(0, 3), 1e-4);
            EXPECT_NEAR(Float(out, 1), moved.y + world.Get(1, 3), 1e-4);
            EXPECT_NEAR(Float(out, 2), moved.z + world.Get(2, 3), 1e-4);
            const Vector3d normal = Read3(out, 3);
            const Vector3d tangent = Read3(out, 9);
            const Vector3d expectedNormal =
                Normalised(Apply3(world, Vector3d{normals[i].x, normals[i].y, normals[i].z}, true));
            const Vector3d expectedTangent =
                Normalised(Apply3(world, Vector3d{tangents[i].x, tangents[i].y, tangents[i].z}, false));
            EXPECT_NEAR(normal.x, expectedNormal.x, 1e-5);
            EXPECT_NEAR(normal.y, expectedNormal.y, 1e-5);
            EXPECT_NEAR(normal.z, expectedNormal.z, 1e-5);
            EXPECT_NEAR(tangent.x, expectedTangent.x, 1e-5);
            EXPECT_NEAR(tangent.y, expectedTangent.y, 1e-5);
            EXPECT_NEAR(tangent.z, expectedTangent.z, 1e-5);
            EXPECT_EQ(Float(out, 12), tangents[i].w);
            // Moving normals by the inverse transpose and tangents by the matrix keeps them
            // perpendicular under any invertible matrix. If both went through the matrix, a
            // non-uniform scale would break this.
            EXPECT_NEAR(Dot(normal, tangent), 0.0, 1e-5);
            ColorRGBA32 color;
            std::memcpy(&color, out + 24, 4);
            EXPECT_EQ(color.r, colors[i].r);
            EXPECT_EQ(color.g, colors[i].g);
            EXPECT_EQ(Float(out, 7), uvs[i].x);
            EXPECT_EQ(Float(out, 8), uvs[i].y);
            // The unmoved first mesh is copied as it is.
            const uint8_t* first = m_Device.DrawnVertex(draw, i);
            EXPECT_NEAR(Float(first, 3), normals[i].x, 1e-6);
            EXPECT_NEAR(Float(first, 2), positions[i].z, 1e-6);
        }
    }
}

// The vertex transform reads a mesh in one pass: positions, normals and
// tangents as floats in one stream, colour and texture coordinates back to
// back in one stream (their own or the same). Other layouts are not batched.
TEST_F(BatchingTest, LayoutsTheBatchTransformReads)
{
    const uint32_t mask = kShaderChannelMaskVertex | kShaderChannelMaskNormal | (1u << kShaderChannelColor) |
                          (1u << kShaderChannelTexCoord0) | (1u << kShaderChannelTangent);
    // Starts from the default formats and changes one channel, so that the row using it fails for
    // that reason alone.
    ChannelFormatList halfNormals = kDefaultChannelFormats;
    halfNormals.entries[kShaderChannelNormal] = {uint8_t(ChannelFormat::Float16), 4};
    ChannelFormatList paddedPositions = kDefaultChannelFormats;
    paddedPositions.entries[kShaderChannelVertex] = {uint8_t(ChannelFormat::Float32), 4};
    // In one stream the tangent starts at 12 + 12 + 4 + 8 = 36 and the stride is 52. With colour
    // and uv in a stream of their own it starts at 24, and the strides are 40 and 12. The zeros in
    // the unreadable rows are not compared.
    struct Case
    {
        const char* name;
        StreamChannelMasks streams;
        const ChannelFormatList* formats;
        bool readable;
        int32_t normalOffset;
        int32_t tangentOffset;
        uint32_t stride;
        uint32_t extraStride;
    } cases[] = {
        {"one stream", kSingleStreamLayout, &kDefaultChannelFormats, true, 12, 36, 52, 52},
        {"colour and uv in a stream of their own", kSkinnedStreamLayout, &kDefaultChannelFormats, true, 12,
         24, 40, 12},
        {"normals in another stream", {{0x85, 0x7A, 0, 0}}, &kDefaultChannelFormats, false, 0, 0, 0, 0},
        {"colour and uv in two streams", {{0x83, 0x04, 0x78, 0}}, &kDefaultChannelFormats, false, 0, 0, 0, 0},
        {"half-float normals", kSingleStreamLayout, &halfNormals, false, 0, 0, 0, 0},
        {"four-float positions", kSingleStreamLayout, &paddedPositions, false, 0, 0, 0, 0},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        VertexData vertices;
        BatchVertexSource source;
        // Without data nothing is read.
        EXPECT_FALSE(GetBatchVertexSource(vertices, mask, 0, source));
        vertices.Resize(10, mask, 0, test.streams, *test.formats);
        ASSERT_NE(vertices.GetDataPtr(), nullptr);
        // Reading starts at vertex 2, so the source pointer must lie two strides in: 104 bytes for
        // the single stream, 80 for the split one.
        EXPECT_EQ(GetBatchVertexSource(vertices, mask, 2, source), test.readable);
        if (!test.readable)
            continue;
        EXPECT_EQ(source.normalOffset, test.normalOffset);
        EXPECT_EQ(source.tangentOffset, test.tangentOffset);
        EXPECT_EQ(source.stride, test.stride);
        EXPECT_EQ(source.extraStride, test.extraStride);
        // Colour and uv together, 4 + 8 bytes, whether they are in a stream of their own or
        // between normal and tangent.
        EXPECT_EQ(source.extraBytes, 12u);
        EXPECT_EQ(source.destinationStride, 52u);
        EXPECT_EQ(source.vertices, vertices.GetDataPtr() + 2 * test.stride);
        // The batch's chunk layout has the same stride.
        ChannelInfo layout[kShaderChannelCount] = {};
        // The transform writes with its own destination stride while the chunk is described by
        // this layout; if the two differed, every vertex after the first would be misread.
        EXPECT_EQ(BuildSingleStreamChannelInfo(mask, vertices.GetChannelFormats(), layout), 52u);
    }
}
