#include <vector>

#include "Runtime/Foundation/Jobs/JobSystem.h"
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
    CanvasBatchingTest()
        : mesh(ORVEX_NEW_ALIGNED(SharedMeshData, kMemVertexData, 16)(kMemVertexData)),
          materialA(Make("A", nullptr, {}).GetInstanceID()), materialB(Make("B", nullptr, {}).GetInstanceID())
    {
    }
    ~CanvasBatchingTest() override
    {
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
        CanvasRenderElement& element = elements.emplace_back();
        element.SetMeshData(mesh);
        element.materials[0] = material;
        element.subMeshes[0].vertexCount = vertices;
        element.subMeshes[0].indexCount = 6;
        element.materialCount = 1;
        element.localBounds.m_Min = Vector3f(x0, y0, 0);
        element.localBounds.m_Max = Vector3f(x1, y1, 0);
        element.UpdateCanvasBounds();
        return element;
    }
    // Instructions, depths by instruction, then batches.
    void Build()
    {
        instructions.clear();
        BuildCanvasInstructions(elements.data(), 0, static_cast<int>(elements.size()), true, instructions);
        for (size_t i = 0; i < instructions.size(); ++i)
            instructions[i].index = static_cast<int32_t>(i);
        SortCanvasInstructions(instructions, sorted, &depths);
        BuildCanvasBatches(sorted, ColorRGBAf(1, 1, 1, 1), data, records);
    }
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
    struct Case
    {
        float difference;
        int32_t subBatches;
    };
    for (const Case& c : {Case{1e-7f, 1}, Case{1e-5f, 2}})
    {
        SCOPED_TRACE(c.difference);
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
    rotated.localBounds.m_Max.z = 5.0f;
    rotated.UpdateCanvasBounds();
    ASSERT_EQ(0, rotated.flat);
    Add(500, 500, 510, 510, materialA);
    Build();
    EXPECT_EQ((std::vector<int32_t>{0, 1, 2}), Depths());
}

TEST_F(CanvasBatchingTest, ASubBatchClosesAt65535Vertices)
{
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
    element.materials[1] = materialB;
    element.subMeshes[1] = element.subMeshes[0];
    element.subMeshes[2] = element.subMeshes[0];
    element.materialCount = 2;
    Build();
    EXPECT_EQ(2u, instructions.size());
}

TEST_F(CanvasBatchingTest, UnplaceableElementsAreDropped)
{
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
    const bool ownQueue = !JobQueueExists();
    if (ownQueue)
        CreateJobQueue("Orvex Job System", "Worker Thread", 3);
    CanvasBatchSource source;
    for (int i = 0; i < 3000; ++i)
    {
        const float x = static_cast<float>((i % 50) * 20);
        const float y = static_cast<float>((i / 50) * 20);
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
    source.vertexTotal = 3000 * 4;
    source.indexTotal = 3000 * 6;
    source.batchData = &data;
    ScheduleCanvasRebuild(source, data, 3000, true, 1.0f);
    WaitForCanvasBatches(data);
    // Apart elements: every instruction at depth 0, one batch per material.
    EXPECT_EQ(2, data.batchCount);
    EXPECT_EQ(3000u, data.scratch->records.size());
    EXPECT_FLOAT_EQ(49 * 20 + 10.0f, data.bounds.m_Max.x);
    source.Reset();
    data.Release();
    if (ownQueue)
        DestroyJobQueue();
}
} // namespace

namespace
{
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
    records.push_back(Record(0, 0));
    records.push_back(Record(0, 10));
    records.push_back(Record(8, 20));
    std::vector<uint8_t> vertices(12 * kCanvasVertexStride);
    std::vector<uint16_t> indices(18);
    FillCanvasGeometry(records, vertices.data(), indices.data(), false);
    EXPECT_TRUE(records.empty());
    EXPECT_EQ((std::vector<uint16_t>{0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7, 0, 1, 2, 0, 2, 3}), indices);
    float position[3];
    std::memcpy(position, vertices.data() + 5 * kCanvasVertexStride, sizeof(position));
    EXPECT_FLOAT_EQ(11.0f, position[0]);
    // The default normal and the colour times the record's.
    float normal[3];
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
    const int expected = static_cast<int>(GammaToLinearSpace(128.0f / 255.0f) * 255.0f + 0.5f);
    EXPECT_EQ(expected, vertices[24]);
    EXPECT_EQ(128, vertices[27]);
}
} // namespace
