/*
 * Builds canvas elements by hand and checks the stages that turn them into draws: elements become
 * instructions, the sort gives these an order and depths, batches and sub-batches group them, and
 * draw records drive the writing of vertex and index memory. The stages are first called directly
 * on small inputs, then through the scheduled jobs, whose results must equal those of the direct
 * calls. Mesh data is reference counted across elements and records, so a test has to give back
 * what it takes, and the fill gives back the references of the records it consumes. Job results
 * are read after WaitForCanvasBatches.
 */
#include <map>
#include <vector>

#include "Runtime/Foundation/Jobs/JobSystem.h"
#include "Runtime/Gfx/GfxDevice/GfxDeviceSetup.h"
#include "Testing/Graphics/RecordingGfxDevice.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Meshes/Mesh/Mesh.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include <cstring>
#include "Runtime/UI/Canvas/CanvasBatching.h"
#include "Runtime/UI/tests/UITestSupport.h"

using namespace UI;

namespace
{
// Elements built by hand on one shared mesh record; material IDs name live
// game objects (the batching only asks that the ID names a live object).
class CanvasBatchingTest : public UIFixture
{
public:
    // The fixture owns the first reference to the mesh data and gives it back in the destructor
    // under the same memory label, kMemVertexData. The two game objects exist just to supply live,
    // distinct IDs.
    CanvasBatchingTest()
        : mesh(ORVEX_NEW_ALIGNED(SharedMeshData, kMemVertexData, 16)(kMemVertexData)),
          materialA(Make("A", nullptr, {}).GetInstanceID()), materialB(Make("B", nullptr, {}).GetInstanceID())
    {
    }
    ~CanvasBatchingTest() override
    {
        // Elements and records hold references to the shared mesh data, so they are released
        // first. After that the count must be 1, the fixture's own; a reference leaked by the
        // batching therefore fails here, at the end of the test that leaked it.
        for (CanvasRenderElement& element : elements)
            element.ReleaseMeshData();
        ReleaseCanvasDrawRecords(records);
        data.Release();
        EXPECT_EQ(1, mesh->GetRefCount());
        mesh->Release(kMemVertexData);
    }

    // A flat quad element of 4 vertices and 6 indices per sub-mesh.
    CanvasRenderElement& Add(float x0, float y0, float x1, float y1, int32_t material, uint32_t vertices = 4)
    {
        // The element lives in a growing array, so the returned reference holds until the next Add
        // or emplace_back. Tests change the element at once or fetch it again by position.
        CanvasRenderElement& element = elements.emplace_back();
        element.SetMeshData(mesh);
        element.materials[0] = material;
        element.subMeshes[0].vertexCount = vertices;
        element.subMeshes[0].indexCount = 6;
        element.materialCount = 1;
        element.localBounds.m_Min = Vector3f(x0, y0, 0);
        element.localBounds.m_Max = Vector3f(x1, y1, 0);
        // The canvas bounds and the flat flag follow from the local bounds, so this comes after
        // they are set, and has to be repeated by a test that changes them later.
        element.UpdateCanvasBounds();
        return element;
    }
    // Instructions, depths by instruction, then batches.
    void Build()
    {
        // The instructions are numbered by position once the whole list exists and before the sort
        // writes them to another array in draw order. The depths stay in the unsorted order, so a
        // test can match them to the elements it added. The canvas colour is opaque white, which
        // leaves element colours as they are.
        instructions.clear();
        BuildCanvasInstructions(elements.data(), 0, static_cast<int>(elements.size()), true, instructions);
        for (size_t i = 0; i < instructions.size(); ++i)
            instructions[i].index = static_cast<int32_t>(i);
        SortCanvasInstructions(instructions, sorted, &depths);
        BuildCanvasBatches(sorted, ColorRGBAf(1, 1, 1, 1), data, records);
    }
    // Copied to a std::vector so that a test can compare it with a literal list.
    std::vector<int32_t> Depths() const { return std::vector<int32_t>(depths.begin(), depths.end()); }

    SharedMeshData* mesh;
    int32_t materialA;
    int32_t materialB;
    dynamic_array<CanvasRenderElement> elements{kMemRenderer};
    dynamic_array<CanvasDrawInstruction> instructions{kMemRenderer};
    dynamic_array<CanvasDrawInstruction> sorted{kMemRenderer};
    dynamic_array<int32_t> depths{kMemRenderer};
    dynamic_array<CanvasDrawRecord> records{kMemRenderer};
    CanvasBatchData data;
};

TEST_F(CanvasBatchingTest, ApartElementsOfOneMaterialShareDepthAndSubBatch)
{
    // The quads are 290 units apart, so neither has to be drawn after the other and both get depth
    // 0. With one material they merge: 4 + 4 = 8 vertices and 6 + 6 = 12 indices in a single
    // sub-batch.
    Add(0, 0, 10, 10, materialA);
    Add(300, 300, 310, 310, materialA);
    Build();
    EXPECT_EQ((std::vector<int32_t>{0, 0}), Depths());
    ASSERT_EQ(1, data.batchCount);
    EXPECT_EQ(1, data.batches[0].subBatchCount);
    EXPECT_EQ(8u, data.subBatches[0].range.vertexCount);
    EXPECT_EQ(12u, data.subBatches[0].range.indexCount);
}

TEST_F(CanvasBatchingTest, OverlapWithAnotherMaterialStacksDepths)
{
    // The second quad covers the first between 50 and 100, so it goes to depth 1; the third covers
    // the second between 100 and 150, so it goes to depth 2. Merging the two quads of material A
    // would draw one of them on the wrong side of B, hence three batches with B in the middle.
    Add(0, 0, 100, 100, materialA);
    Add(50, 50, 150, 150, materialB);
    Add(100, 100, 200, 200, materialA);
    Build();
    EXPECT_EQ((std::vector<int32_t>{0, 1, 2}), Depths());
    ASSERT_EQ(3, data.batchCount);
    EXPECT_EQ(materialB, data.batches[1].materialID);
}

TEST_F(CanvasBatchingTest, ClipRectsMatchWithinTheTolerance)
{
    // The two clip rects differ in x alone. A difference of 1e-7 still counts as the same rect and
    // gives one sub-batch; 1e-5 gives two. The batch count stays 1 in both cases, because a change
    // of clip rect splits the sub-batch and not the batch.
    struct Case
    {
        float difference;
        int32_t subBatches;
    };
    for (const Case& c : {Case{1e-7f, 1}, Case{1e-5f, 2}})
    {
        SCOPED_TRACE(c.difference);
        // The second case starts from an empty list. The references go back before the clear, as
        // the destructor releases just the elements still in the array.
        for (CanvasRenderElement& element : elements)
            element.ReleaseMeshData();
        elements.clear();
        Add(0, 0, 10, 10, materialA);
        Add(5, 5, 15, 15, materialA);
        elements[0].rectClipping = 1;
        elements[0].clipRect = Vector4f(0, 0, 10, 10);
        elements[1].rectClipping = 1;
        elements[1].clipRect = Vector4f(c.difference, 0, 10, 10);
        Build();
        EXPECT_EQ(1, data.batchCount);
        EXPECT_EQ(c.subBatches, data.subBatchesInUse);
    }
}

TEST_F(CanvasBatchingTest, AnElementLeavingThePlaneStartsARun)
{
    Add(0, 0, 10, 10, materialA);
    Add(0, 0, 10, 10, materialA);
    CanvasRenderElement& rotated = elements[1];
    // A depth of 5 in z takes the quad out of the canvas plane, which the next call turns into
    // flat == 0. The third quad is far from both others and would get depth 0 among flat elements;
    // it gets 2 because the depths cannot fall back across the element that left the plane.
    rotated.localBounds.m_Max.z = 5.0f;
    rotated.UpdateCanvasBounds();
    ASSERT_EQ(0, rotated.flat);
    Add(500, 500, 510, 510, materialA);
    Build();
    EXPECT_EQ((std::vector<int32_t>{0, 1, 2}), Depths());
}

TEST_F(CanvasBatchingTest, ASubBatchClosesAt65535Vertices)
{
    // Together the quads have 80000 vertices, more than 65535, so the second opens a new sub-batch
    // within the same batch. That one starts at vertex 40000 and at byte 12, after 6 indices of 2
    // bytes; its own indices count from its base vertex and so stay within 16 bits.
    Add(0, 0, 10, 10, materialA, 40000);
    Add(300, 0, 310, 10, materialA, 40000);
    Build();
    ASSERT_EQ(1, data.batchCount);
    EXPECT_EQ(2, data.batches[0].subBatchCount);
    EXPECT_EQ(40000u, data.subBatches[1].range.baseVertex);
    EXPECT_EQ(12u, data.subBatches[1].range.firstByte);
}

TEST_F(CanvasBatchingTest, AnInstructionTooLargeForAnySubBatchIsSkipped)
{
    Add(0, 0, 10, 10, materialA);
    // 70000 vertices exceed the limit even in a sub-batch of their own. The quads on either side
    // end up in separate sub-batches, and the second starts at vertex 4, not 70004: the skipped
    // instruction takes no room in the vertex buffer and leaves no draw record.
    Add(300, 0, 310, 10, materialA, 70000);
    Add(600, 0, 610, 10, materialA);
    Build();
    // It ends the sub-batch before it and draws in none.
    ASSERT_EQ(1, data.batchCount);
    EXPECT_EQ(2, data.subBatchesInUse);
    EXPECT_EQ(2u, records.size());
    EXPECT_EQ(4u, data.subBatches[1].range.baseVertex);
}

TEST_F(CanvasBatchingTest, OnlyTheMaterialCountOfSubMeshesIsDrawn)
{
    Add(0, 0, 10, 10, materialA);
    CanvasRenderElement& element = elements[0];
    // Three sub-meshes have vertices and indices, but the material count is 2, so the third gives
    // no instruction.
    element.materials[1] = materialB;
    element.subMeshes[1] = element.subMeshes[0];
    element.subMeshes[2] = element.subMeshes[0];
    element.materialCount = 2;
    Build();
    EXPECT_EQ(2u, instructions.size());
}

TEST_F(CanvasBatchingTest, UnplaceableElementsAreDropped)
{
    // Each element fails for one reason, in this order: no inherited alpha, no colour alpha,
    // culled, bounds of zero width, no material ID, no mesh data. With nothing left to draw, the
    // build must still end cleanly, with no batches and with bounds that are not valid.
    Add(0, 0, 10, 10, materialA).inheritedAlpha = 0.0f;
    Add(0, 0, 10, 10, materialA).color.w = 0.0f;
    Add(0, 0, 10, 10, materialA).cull = 1;
    Add(0, 0, 0, 10, materialA);
    Add(0, 0, 10, 10, 0);
    Add(0, 0, 10, 10, materialA).ReleaseMeshData();
    Build();
    EXPECT_EQ(0u, instructions.size());
    EXPECT_EQ(0, data.batchCount);
    EXPECT_FALSE(data.bounds.IsValid());
}

TEST_F(CanvasBatchingTest, APlaceholderMakesANestedBatch)
{
    Add(0, 0, 10, 10, materialA);
    // The placeholder has no mesh and no material. It still takes a depth of its own, which keeps
    // the two equal quads around it from merging, and its batch is marked nested. Its draw record
    // stays in the list with valid at 0, so the fill has nothing to write for it.
    elements.emplace_back().placeholder = 1;
    Add(0, 0, 10, 10, materialA);
    Build();
    EXPECT_EQ((std::vector<int32_t>{0, 1, 2}), Depths());
    ASSERT_EQ(3, data.batchCount);
    EXPECT_EQ(1, data.batches[1].nested);
    EXPECT_EQ(0, records[1].valid);
}

TEST_F(CanvasBatchingTest, DrawRecordsCarryTheCanvasAlpha)
{
    Add(0, 0, 10, 10, materialA).inheritedAlpha = 0.5f;
    // The stages are called one by one because Build passes an opaque canvas colour. The element's
    // inherited alpha of 0.5 times the canvas alpha of 0.5 gives 0.25 in the record. The depths
    // argument of the sort may be left out, as here.
    instructions.clear();
    BuildCanvasInstructions(elements.data(), 0, 1, true, instructions);
    SortCanvasInstructions(instructions, sorted);
    BuildCanvasBatches(sorted, ColorRGBAf(1, 1, 1, 0.5f), data, records);
    ASSERT_EQ(1u, records.size());
    EXPECT_FLOAT_EQ(0.25f, records[0].color.w);
}

// The jobs over many blocks on worker threads give what the plain calls give.
TEST_F(CanvasBatchingTest, TheScheduledJobsBuildTheBatches)
{
    // A queue that is already running is used as it is; the test destroys only a queue it created
    // itself.
    const bool ownQueue = !JobQueueExists();
    if (ownQueue)
        CreateJobQueue("Orvex Job System", "Worker Thread", 3);
    CanvasBatchSource source;
    for (int i = 0; i < 3000; ++i)
    {
        // 60 rows of 50 quads, 20 units from one to the next and 10 wide, so a gap of 10 keeps
        // neighbours apart. The materials alternate, so merging has to reach past the element in
        // between.
        const int row = i / 50;
        const float x = static_cast<float>((i % 50) * 20);
        const float y = static_cast<float>(row * 20);
        CanvasRenderElement& element = source.elements.emplace_back();
        element.SetMeshData(mesh);
        element.materials[0] = i % 2 == 0 ? materialA : materialB;
        element.subMeshes[0].vertexCount = 4;
        element.subMeshes[0].indexCount = 6;
        element.materialCount = 1;
        element.localBounds.m_Min = Vector3f(x, y, 0);
        element.localBounds.m_Max = Vector3f(x + 10, y + 10, 0);
        element.UpdateCanvasBounds();
    }
    // The totals are set by hand, since the elements were added to the source directly. They come
    // to 12000 vertices and 18000 indices, few enough for one sub-batch per material.
    source.vertexTotal = 3000 * 4;
    source.indexTotal = 3000 * 6;
    source.batchData = &data;
    ScheduleCanvasRebuild(source, data, 3000, true, 1.0f);
    WaitForCanvasBatches(data);
    // Apart elements: every instruction at depth 0, one batch per material.
    EXPECT_EQ(2, data.batchCount);
    // Here the records are still in the scratch data after the wait, one per quad. Where a fill
    // runs on them, as in the drawing tests, they are gone by then.
    EXPECT_EQ(3000u, data.scratch->records.size());
    // The last column starts at 49 * 20 = 980 and is 10 wide, so the bounds must end at 990. A
    // block whose bounds were not merged in would show here.
    EXPECT_FLOAT_EQ(49 * 20 + 10.0f, data.bounds.m_Max.x);
    // The source's elements and the batch data give up their mesh references before the fixture
    // counts them, and while the job queue still exists.
    source.Reset();
    data.Release();
    if (ownQueue)
        DestroyJobQueue();
}
} // namespace

namespace
{
// Holds one mesh for tests of the fill. Quad makes it and has to come before Record, which takes
// the mesh's shared data; call it once per test, as the destructor destroys just the mesh the
// pointer last named. Tests that make their own meshes leave the pointer null.
class CanvasGeometryTest : public UIFixture
{
public:
    ~CanvasGeometryTest() override { DestroyAndFreeObject(mesh); }

    // A quad of grey vertex colours at x 0 to 1, y 0 to 1.
    Mesh& Quad()
    {
        mesh = static_cast<Mesh*>(
            AllocateInstanceID(ProduceObjectOfClass<Mesh>(kMemBaseObject, kCreationModeRegister)));
        const Vector3f positions[4] = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(1, 1, 0),
                                       Vector3f(0, 1, 0)};
        const ColorRGBA32 grey[4] = {ColorRGBA32(128, 128, 128, 255), ColorRGBA32(128, 128, 128, 255),
                                     ColorRGBA32(128, 128, 128, 255), ColorRGBA32(128, 128, 128, 255)};
        mesh->SetVertices(positions, 4);
        mesh->SetColors32(grey, 4);
        const uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
        EXPECT_TRUE(mesh->SetIndices(indices, 6, 0, kPrimitiveTriangles, Mesh::kIndices16Bit));
        return *mesh;
    }
    CanvasDrawRecord Record(uint32_t baseVertex, float x)
    {
        CanvasDrawRecord record;
        // The record carries this reference with it. The fill gives it back when it consumes the
        // record, so a record that is made but not filled has to be released by other means.
        record.meshData = mesh->AcquireSharedMeshData();
        record.vertexCount = 4;
        record.indexCount = 6;
        record.matrix.SetTranslate(Vector3f(x, 0, 0));
        record.color = Vector4f(1, 1, 1, 0.5f);
        record.baseVertex = baseVertex;
        record.valid = 1;
        return record;
    }

    Mesh* mesh = nullptr;
};

TEST_F(CanvasGeometryTest, IndicesAreRelativeToTheSubBatchBaseVertex)
{
    Quad();
    dynamic_array<CanvasDrawRecord> records(kMemRenderer);
    // Records one and two share base vertex 0, so the second quad, at vertices 4 to 7, gets
    // indices 4 to 7. The third lies at vertex 8 with base vertex 8, so its indices start again at
    // 0.
    records.push_back(Record(0, 0));
    records.push_back(Record(0, 10));
    records.push_back(Record(8, 20));
    std::vector<uint8_t> vertices(12 * kCanvasVertexStride);
    std::vector<uint16_t> indices(18);
    FillCanvasGeometry(records, vertices.data(), indices.data(), false);
    EXPECT_TRUE(records.empty());
    EXPECT_EQ((std::vector<uint16_t>{0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7, 0, 1, 2, 0, 2, 3}), indices);
    float position[3];
    // Vertex 5 is the second vertex of the second record: x is 1 in the mesh plus the record's
    // offset of 10, so 11.
    std::memcpy(position, vertices.data() + 5 * kCanvasVertexStride, sizeof(position));
    EXPECT_FLOAT_EQ(11.0f, position[0]);
    // The default normal and the colour times the record's.
    float normal[3];
    // The normal follows the 12 bytes of the position, and the colour follows at byte 24. The mesh
    // has no normals, so the default is written. Red stays 128 because the record's red is 1;
    // alpha becomes 255 * 0.5 = 127.5, rounded to 128.
    std::memcpy(normal, vertices.data() + 12, sizeof(normal));
    EXPECT_FLOAT_EQ(-1.0f, normal[2]);
    EXPECT_EQ(128, vertices[24]);
    EXPECT_EQ(128, vertices[27]);
    EXPECT_EQ(1, mesh->GetSharedMeshDataPointer()->GetRefCount());
}

TEST_F(CanvasGeometryTest, InLinearSpaceMeshColoursAreConvertedFirst)
{
    Quad();
    dynamic_array<CanvasDrawRecord> records(kMemRenderer);
    records.push_back(Record(0, 0));
    std::vector<uint8_t> vertices(4 * kCanvasVertexStride);
    std::vector<uint16_t> indices(6);
    FillCanvasGeometry(records, vertices.data(), indices.data(), true);
    // The conversion works on the mesh colour as a fraction of 255, and the 0.5 rounds to the
    // nearest byte. Alpha is not converted: it is 128 here as in the other colour space.
    const int expected = static_cast<int>(GammaToLinearSpace(128.0f / 255.0f) * 255.0f + 0.5f);
    EXPECT_EQ(expected, vertices[24]);
    EXPECT_EQ(128, vertices[27]);
}
// A mesh with every channel the canvas takes: the fill reads float channels
// in place and converts any other layout (here UV0 of three components,
// whose third the canvas drops); both give the same bytes.
TEST_F(CanvasGeometryTest, EveryChannelIsPlacedAlikeReadInPlaceOrConverted)
{
    const Vector3f positions[4] = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(1, 1, 0),
                                   Vector3f(0, 1, 0)};
    const Vector3f normals[4] = {Vector3f(0, 0, 1), Vector3f(0, 1, 0), Vector3f(1, 0, 0), Vector3f(0, 0, -1)};
    const Vector4f tangents[4] = {Vector4f(1, 0, 0, 1), Vector4f(0, 1, 0, -1), Vector4f(0, 0, 1, 1),
                                  Vector4f(1, 1, 0, -1)};
    const ColorRGBA32 colours[4] = {ColorRGBA32(255, 0, 0, 128), ColorRGBA32(0, 255, 0, 255),
                                    ColorRGBA32(10, 20, 30, 40), ColorRGBA32(200, 100, 50, 0)};
    const float uv2[8] = {0.25f, 0.5f, 0.75f, 1.0f, 0.1f, 0.2f, 0.3f, 0.4f};
    // The same pairs as uv2 with a 9 after each. A wrong step between vertices, or a third
    // component carried over, would put a 9 in the output.
    const float uv3[12] = {0.25f, 0.5f, 9.0f, 0.75f, 1.0f, 9.0f, 0.1f, 0.2f, 9.0f, 0.3f, 0.4f, 9.0f};
    const float uv1[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    const uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
    // The outer loop picks the UV layout and the inner one the colour space, so entries 0 and 1
    // have two components and 2 and 3 have three. Entries 0 and 2 therefore differ in layout
    // alone, as do 1 and 3.
    std::vector<std::vector<uint8_t>> filled;
    for (const bool threeComponents : {false, true})
    {
        for (const bool linear : {false, true})
        {
            Mesh& mesh = *static_cast<Mesh*>(
                AllocateInstanceID(ProduceObjectOfClass<Mesh>(kMemBaseObject, kCreationModeRegister)));
            mesh.SetVertices(positions, 4);
            mesh.SetNormals(normals, 4);
            mesh.SetTangents(tangents, 4);
            mesh.SetColors32(colours, 4);
            if (threeComponents)
                mesh.SetUv(0, uv3, 3, 4);
            else
                mesh.SetUv(0, uv2, 2, 4);
            mesh.SetUv(1, uv1, 2, 4);
            EXPECT_TRUE(mesh.SetIndices(indices, 6, 0, kPrimitiveTriangles, Mesh::kIndices16Bit));
            dynamic_array<CanvasDrawRecord> records(kMemRenderer);
            CanvasDrawRecord& record = records.emplace_back();
            record.meshData = mesh.AcquireSharedMeshData();
            record.vertexCount = 4;
            record.indexCount = 6;
            record.matrix.SetScale(Vector3f(2, 2, 2));
            record.matrix.Get(0, 3) = 5.0f;
            record.color = Vector4f(1, 0.5f, 1, 0.5f);
            record.valid = 1;
            std::vector<uint8_t> vertices(4 * kCanvasVertexStride);
            std::vector<uint16_t> written(6);
            FillCanvasGeometry(records, vertices.data(), written.data(), linear);
            filled.push_back(vertices);
            DestroyAndFreeObject(&mesh);
        }
    }
    EXPECT_EQ(filled[0], filled[2]) << "sRGB";
    EXPECT_EQ(filled[1], filled[3]) << "linear";
    // Vertex 1: placed by the matrix, its normal and tangent scaled back to
    // unit length, its colour times the record's, both UVs copied.
    float values[15];
    // Fifteen floats are read from vertex 1: position at 0 to 2, normal at 3 to 5, the colour's
    // four bytes at 6, UV0 at 7 and 8, UV1 at 9 and 10, tangent at 11 to 14. The colour is no
    // float, so the comparison passes over it. x is 1 * 2 + 5 = 7, and the tangent's w keeps its
    // sign.
    std::memcpy(values, filled[0].data() + kCanvasVertexStride, sizeof(values));
    EXPECT_EQ((std::vector<float>{7, 0, 0, 0, 1, 0}), std::vector<float>(values, values + 6));
    EXPECT_EQ((std::vector<float>{0.75f, 1.0f, 3, 4, 0, 1, 0, -1}),
              std::vector<float>(values + 7, values + 15));
    // With no stride added these are the bytes of vertex 0: (255, 0, 0, 128) times the record's
    // (1, 0.5, 1, 0.5), so alpha is 64.
    const uint8_t* colour = filled[0].data() + 24;
    EXPECT_EQ((std::vector<int>{255, 0, 0, 64}), std::vector<int>(colour, colour + 4));
}

// Records of different meshes, first vertices, matrices and colours in one
// fill, channels read in place or converted, some with more vertices than
// the mesh holds: each is written as a fill of it alone writes it.
TEST_F(CanvasGeometryTest, RecordsOfOtherMeshesInOneFillAreWrittenAsAlone)
{
    Vector3f positions[8];
    Vector2f uvs[8];
    float uv3[24];
    ColorRGBA32 colours[8];
    for (int i = 0; i < 8; ++i)
    {
        positions[i] =
            Vector3f(static_cast<float>(i), static_cast<float>(i % 3), 0.5f * static_cast<float>(i));
        uvs[i] = Vector2f(0.125f * static_cast<float>(i), 1.0f - 0.125f * static_cast<float>(i));
        uv3[3 * i] = uvs[i].x, uv3[3 * i + 1] = uvs[i].y, uv3[3 * i + 2] = 7.0f;
        colours[i] = ColorRGBA32(static_cast<uint8_t>(30 * i), 200, static_cast<uint8_t>(255 - 20 * i), 255);
    }
    const uint16_t indices[12] = {0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7};
    Mesh* meshes[2];
    for (int k = 0; k < 2; ++k)
    {
        meshes[k] = static_cast<Mesh*>(
            AllocateInstanceID(ProduceObjectOfClass<Mesh>(kMemBaseObject, kCreationModeRegister)));
        meshes[k]->SetVertices(positions, 8);
        if (k == 0)
            meshes[k]->SetUv(0, uvs, 8);
        else
        {
            // Three-component UVs and colours: converted, not read in place.
            meshes[k]->SetUv(0, uv3, 3, 8);
            meshes[k]->SetColors32(colours, 8);
        }
        EXPECT_TRUE(meshes[k]->SetIndices(indices, 12, 0, kPrimitiveTriangles, Mesh::kIndices16Bit));
    }
    // mesh, first vertex, vertex count
    const struct
    {
        // The mesh has 8 vertices, so the two entries that start at 4 and ask for 6 reach two past
        // its end. The order also returns to mesh 0 after mesh 1, so anything the fill keeps from
        // one record to the next has to be renewed when the mesh changes.
        int mesh;
        uint32_t firstVertex;
        uint32_t vertexCount;
    } cases[] = {{0, 0, 4}, {1, 0, 4}, {0, 4, 4}, {0, 0, 4}, {1, 4, 6}, {0, 4, 6}, {0, 0, 4}};
    const auto record = [&](const auto& entry, int step)
    {
        CanvasDrawRecord r;
        r.meshData = meshes[entry.mesh]->AcquireSharedMeshData();
        r.firstVertex = entry.firstVertex;
        r.vertexCount = entry.vertexCount;
        // An offset in bytes: the second quad starts after 6 indices of 2 bytes, so at 12.
        r.firstIndexByte = 2 * (entry.firstVertex == 0 ? 0 : 6);
        r.indexCount = 6;
        // Neighbours share their matrix's scale or their colour, or both.
        const int pair = step / 2;
        // Steps 0 and 1 share scale and colour, 1 and 2 just the colour, 2 and 3 just the scale.
        // The translation changes at each step, so a matrix carried over from the previous record
        // would show.
        r.matrix.SetScale(Vector3f(1.0f + static_cast<float>(pair), 2, 1));
        r.matrix.Get(1, 3) = static_cast<float>(step);
        r.color = Vector4f(1, 0.25f + 0.5f * static_cast<float>((step / 3) % 2), 1, 1);
        r.valid = 1;
        return r;
    };
    uint32_t totalVertices = 0;
    for (const auto& entry : cases)
        totalVertices += entry.vertexCount;
    std::vector<uint8_t> together(totalVertices * kCanvasVertexStride);
    std::vector<uint16_t> togetherIndices(6 * std::size(cases));
    std::vector<uint8_t> alone(together.size());
    std::vector<uint16_t> aloneIndices(togetherIndices.size());
    dynamic_array<CanvasDrawRecord> records(kMemRenderer);
    uint32_t written = 0;
    for (size_t i = 0; i < std::size(cases); ++i)
    {
        // Two equal records are made because each fill consumes its own, along with the mesh
        // reference in it.
        records.push_back(record(cases[i], static_cast<int>(i)));
        dynamic_array<CanvasDrawRecord> one(kMemRenderer);
        one.push_back(record(cases[i], static_cast<int>(i)));
        // Alone at the same place; its indices start from 0 there.
        FillCanvasGeometry(one, alone.data() + written * kCanvasVertexStride, aloneIndices.data() + 6 * i,
                           false);
        // Alone, the record's indices count from 0; in the joint fill they count from the start of
        // the buffer. Adding the vertices written before makes them comparable: the third record
        // starts at vertex 8, so its index 0 becomes 8.
        for (size_t k = 6 * i; k < 6 * i + 6; ++k)
            aloneIndices[k] = static_cast<uint16_t>(aloneIndices[k] + written);
        written += cases[i].vertexCount;
    }
    FillCanvasGeometry(records, together.data(), togetherIndices.data(), false);
    EXPECT_EQ(alone, together);
    EXPECT_EQ(aloneIndices, togetherIndices);
    for (Mesh* mesh : meshes)
        DestroyAndFreeObject(mesh);
}
} // namespace

namespace
{
// The recording device with host memory behind every mapped buffer.
class MappedMemoryDevice : public RecordingGfxDevice
{
public:
    void* BeginBufferWrite(GfxBuffer* buffer, size_t offset, size_t size) override
    {
        // Memory is kept per buffer and grows to the furthest byte asked for, without shrinking,
        // so a test can read it after the write has ended. Growing may move it: a returned pointer
        // holds until a larger write to the same buffer.
        std::vector<uint8_t>& memory = memoryOf[buffer];
        if (memory.size() < offset + size)
            memory.resize(offset + size);
        return memory.data() + offset;
    }
    void EndBufferWrite(GfxBuffer*, size_t) override {}

    std::map<GfxBuffer*, std::vector<uint8_t>> memoryOf;
};

// Several instruction blocks, a fill shared among the workers: the buffers
// hold what one thread's instructions, sort, batches and fill give.
TEST_F(CanvasGeometryTest, AFillSharedAmongWorkersWritesWhatOneThreadWrites)
{
    const bool ownQueue = !JobQueueExists();
    if (ownQueue)
        CreateJobQueue("Orvex Job System", "Worker Thread", 3);
    Quad();
    MappedMemoryDevice device;
    {
        // The device is current for this block alone. The source and both sets of batch data are
        // released inside it, while their buffers still have a device to go back to.
        ScopedGfxDevice scoped(&device);
        const int32_t materials[2] = {Make("A", nullptr, {}).GetInstanceID(),
                                      Make("B", nullptr, {}).GetInstanceID()};
        constexpr int kElements = 3000;
        SharedMeshData* shared = mesh->AcquireSharedMeshData();
        CanvasBatchSource source;
        for (int i = 0; i < kElements; ++i)
        {
            // Overlapping rows of two materials, so that depths stack up.
            const int row = i / 50;
            // The quads are 10 wide after the scale but 7 apart, so neighbours in a row and in the
            // next row overlap by 3.
            const float x = static_cast<float>((i % 50) * 7);
            const float y = static_cast<float>(row * 7);
            CanvasRenderElement& element = source.elements.emplace_back();
            element.SetMeshData(shared);
            element.materials[0] = materials[(i / 3) % 2];
            element.subMeshes[0].vertexCount = 4;
            element.subMeshes[0].indexCount = 6;
            element.materialCount = 1;
            element.matrix.SetScale(Vector3f(10, 10, 1));
            element.matrix.Get(0, 3) = x;
            element.matrix.Get(1, 3) = y;
            element.color = Vector4f(1, static_cast<float>(i % 7) / 7.0f, 1, 1);
            element.localBounds.m_Min = Vector3f(0, 0, 0);
            element.localBounds.m_Max = Vector3f(1, 1, 0);
            element.UpdateCanvasBounds();
        }
        // The elements took their own references, so the one acquired above can go.
        shared->Release(kMemVertexData);
        source.vertexTotal = kElements * 4;
        source.indexTotal = kElements * 6;
        CanvasBatchData data;
        source.batchData = &data;
        ScheduleCanvasRebuild(source, data, kElements, true, 1.0f);
        WaitForCanvasBatches(data);

        dynamic_array<CanvasDrawInstruction> instructions(kMemRenderer);
        dynamic_array<CanvasDrawInstruction> sorted(kMemRenderer);
        dynamic_array<CanvasDrawRecord> records(kMemRenderer);
        BuildCanvasInstructions(source.elements.data(), 0, kElements, true, instructions);
        for (size_t i = 0; i < instructions.size(); ++i)
            instructions[i].index = static_cast<int32_t>(i);
        SortCanvasInstructions(instructions, sorted);
        CanvasBatchData reference;
        BuildCanvasBatches(sorted, ColorRGBAf(1, 1, 1, 1), reference, records);
        std::vector<uint8_t> vertices(static_cast<size_t>(source.vertexTotal) * kCanvasVertexStride);
        std::vector<uint16_t> indices(static_cast<size_t>(source.indexTotal));
        FillCanvasGeometry(records, vertices.data(), indices.data(), false);

        // Guards the test itself: were the depths not to stack, two batches would do, and equal
        // results would prove little.
        EXPECT_GT(reference.batchCount, 2);
        EXPECT_EQ(reference.batchCount, data.batchCount);
        EXPECT_EQ(reference.subBatchesInUse, data.subBatchesInUse);
        const std::vector<uint8_t>& filledVertices = device.memoryOf[data.vertexBuffer];
        const std::vector<uint8_t>& filledIndices = device.memoryOf[data.indexBuffer];
        // The sizes are asserted first because memcmp reads as many bytes from the reference as
        // the device holds. An index takes 2 bytes.
        ASSERT_EQ(vertices.size(), filledVertices.size());
        ASSERT_EQ(indices.size() * 2, filledIndices.size());
        EXPECT_TRUE(filledVertices == vertices);
        EXPECT_EQ(0, std::memcmp(filledIndices.data(), indices.data(), filledIndices.size()));
        source.Reset();
        data.Release();
        reference.Release();
    }
    if (ownQueue)
        DestroyJobQueue();
}
} // namespace
