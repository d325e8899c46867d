// Collision data taken out of meshes: submeshes into one triangle list,
// equal positions welded, and the refusals with their messages.
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Meshes/Mesh/Mesh.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/GameObjectUtility.h"
#include "Runtime/Physics/Colliders/CollisionMeshData.h"
#include "Testing/LogCapture.h"

namespace
{
// One submesh to build. An empty index list is meaningful: Build then never calls SetIndices, and
// the submesh stays without indices.
struct SubMeshSpec
{
    MeshTopology topology;
    std::vector<uint16_t> indices;
};

// One row of the table: the mesh to build, then what extraction must return. The welded count and
// indices are compared just for rows that succeed.
struct ExtractionCase
{
    // Becomes part of the test's name, so it must be unique and made of characters that gtest
    // accepts there, without spaces.
    const char* name;
    std::vector<Vector3f> positions;
    std::vector<Vector3f> normals;
    std::vector<SubMeshSpec> subMeshes;
    bool succeeds;
    size_t weldedCount;
    // These refer to the welded positions, not to the source vertices.
    std::vector<uint16_t> indices;
    // May be a part of the message, as in the rows that stop at "Mesh asset path". Null means that
    // no message is expected.
    const char* error;
};

// Holds the one mesh of a test. Build may be called once per test, because a second call would
// overwrite the pointer and TearDown would destroy just the last mesh.
class CollisionMeshDataTest : public testing::TestWithParam<ExtractionCase>
{
protected:
    void TearDown() override
    {
        if (m_Mesh != nullptr)
            DestroyObjectImmediate(m_Mesh, 0);
    }
    Mesh& Build(const ExtractionCase& c)
    {
        m_Mesh = static_cast<Mesh*>(ProduceObject(Mesh::kClassID, 0, kMemBaseObject, kCreationModeRegister));
        // The name turns up in the expected error texts.
        m_Mesh->SetName("Rock");
        m_Mesh->SetVertices(c.positions.data(), static_cast<uint32_t>(c.positions.size()));
        if (!c.normals.empty())
            m_Mesh->SetNormals(c.normals.data(), static_cast<uint32_t>(c.normals.size()));
        // The count comes before the indices, so that each index i below names an existing
        // submesh.
        m_Mesh->SetSubMeshCount(static_cast<uint32_t>(c.subMeshes.size()), false);
        for (size_t i = 0; i < c.subMeshes.size(); ++i)
        {
            const SubMeshSpec& spec = c.subMeshes[i];
            if (!spec.indices.empty())
            {
                EXPECT_TRUE(m_Mesh->SetIndices(spec.indices.data(),
                                               static_cast<uint32_t>(spec.indices.size()),
                                               static_cast<int>(i), spec.topology, Mesh::kIndices16Bit));
            }
        }
        return *m_Mesh;
    }
    Mesh* m_Mesh = nullptr;
};

// Corners of a unit square in zigzag order, so (0, 1, 2) and (2, 1, 3) cover it with the same
// winding.
const Vector3f kQuad[4] = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(1, 1, 0)};

TEST_P(CollisionMeshDataTest, Extracts)
{
    const ExtractionCase& c = GetParam();
    Mesh& mesh = Build(c);
    dynamic_array<Vector3f> positions(kMemTempAlloc);
    dynamic_array<uint16_t> indices(kMemTempAlloc);
    dynamic_array<uint16_t> vertexMap(kMemTempAlloc);
    LogCapture capture;
    // The expectation is set before extraction runs, since the message is logged during the call.
    if (c.error != nullptr)
        capture.Expect(c.error);
    ASSERT_EQ(c.succeeds, ExtractCollisionMeshData(mesh, positions, indices, vertexMap));
    if (!c.succeeds)
        return;
    EXPECT_EQ(c.weldedCount, positions.size());
    EXPECT_EQ(c.indices, std::vector<uint16_t>(indices.begin(), indices.end()));
    // The map has one entry per source vertex and leads to its welded position. In the welding row
    // vertices 1 and 3 share a position, so both must map to an entry that holds kQuad[1].
    ASSERT_EQ(c.positions.size(), vertexMap.size());
    for (size_t i = 0; i < c.positions.size(); ++i)
        EXPECT_EQ(c.positions[i], positions[vertexMap[i]]) << "vertex " << i;
}

// The strip 0, 1, 2, 1, 3, 2 gives (0, 1, 2), skips (1, 2, 1), then gives (2, 1, 3) and (1, 3, 2),
// the last turned into (3, 1, 2) to keep its winding. In the welding row vertex 3 repeats the
// position of vertex 1 under another normal, so 0, 1, 2, 2, 3, 0 becomes 0, 1, 2, 2, 1, 0.
INSTANTIATE_TEST_SUITE_P(
    Meshes, CollisionMeshDataTest,
    testing::Values(
        ExtractionCase{"TwoSubmeshesMakeOneList",
                       {kQuad[0], kQuad[1], kQuad[2], kQuad[3]},
                       {},
                       {{kPrimitiveTriangles, {0, 1, 2}}, {kPrimitiveTriangles, {2, 1, 3}}},
                       true,
                       4,
                       {0, 1, 2, 2, 1, 3},
                       nullptr},
        // The second triangle (1, 2, 1) is degenerate; the fourth is odd and turned.
        ExtractionCase{"AStripSkipsItsDegenerateTriangle",
                       {kQuad[0], kQuad[1], kQuad[2], kQuad[3]},
                       {},
                       {{kPrimitiveTriangleStrip, {0, 1, 2, 1, 3, 2}}},
                       true,
                       4,
                       {0, 1, 2, 2, 1, 3, 3, 1, 2},
                       nullptr},
        ExtractionCase{"EqualPositionsWeldWhateverTheirNormals",
                       {kQuad[0], kQuad[1], kQuad[2], kQuad[1]},
                       {Vector3f(0, 0, 1), Vector3f(0, 0, 1), Vector3f(0, 0, 1), Vector3f(1, 0, 0)},
                       {{kPrimitiveTriangles, {0, 1, 2, 2, 3, 0}}},
                       true,
                       3,
                       {0, 1, 2, 2, 1, 0},
                       nullptr},
        ExtractionCase{
            "QuadsAreRefusedWithTheImportHint",
            {kQuad[0], kQuad[1], kQuad[3], kQuad[2]},
            {},
            {{kPrimitiveQuads, {0, 1, 2, 3}}},
            false,
            0,
            {},
            "Failed to extract collision data: Submesh 0 uses unsupported primitive type \"Quads\". Please "
            "use either \"TriangleStrip\" or \"Triangles\". Please make sure you have unchecked \"Keep "
            "Quads\" on your model's Import Settings. , Mesh asset path \"\" Mesh name \"Rock\""},
        ExtractionCase{
            "LinesAreRefused",
            {kQuad[0], kQuad[1]},
            {},
            {{kPrimitiveLines, {0, 1}}},
            false,
            0,
            {},
            "Submesh 0 uses unsupported primitive type \"Lines\". Please use either \"TriangleStrip\" or "
            "\"Triangles\". , Mesh asset path"},
        ExtractionCase{"ASubmeshWithoutIndicesIsRefused",
                       {kQuad[0], kQuad[1], kQuad[2]},
                       {},
                       {{kPrimitiveTriangles, {0, 1, 2}}, {kPrimitiveTriangles, {}}},
                       false,
                       0,
                       {},
                       "Failed getting triangles. Submesh 1 has no indices. , Mesh asset path"},
        ExtractionCase{"AMeshWithoutVerticesIsRefusedQuietly", {}, {}, {}, false, 0, {}, nullptr}),
    [](const testing::TestParamInfo<ExtractionCase>& info) { return std::string(info.param.name); });

TEST_F(CollisionMeshDataTest, AMeshNotKeptInMemoryIsRefused)
{
    // GetParam works in parameterized tests alone, so the case is made here. Its geometry is valid
    // and would be extracted if the vertex data were still there.
    ExtractionCase c{
        "", {kQuad[0], kQuad[1], kQuad[2]}, {}, {{kPrimitiveTriangles, {0, 1, 2}}}, false, 0, {}, nullptr};
    Mesh& mesh = Build(c);
    // Frees the vertex data but leaves the count at 3. That separates this refusal, which logs a
    // message, from a mesh without vertices, which is refused silently.
    mesh.GetSharedMeshData().GetVertexData().FreeData();
    ASSERT_EQ(3u, mesh.GetVertexCount());
    dynamic_array<Vector3f> positions(kMemTempAlloc);
    dynamic_array<uint16_t> indices(kMemTempAlloc);
    dynamic_array<uint16_t> vertexMap(kMemTempAlloc);
    LogCapture capture;
    capture.Expect(
        "CollisionMeshData couldn't be created because the mesh has been marked as non-accessible. , "
        "Mesh asset path \"\" Mesh name \"Rock\"");
    EXPECT_FALSE(ExtractCollisionMeshData(mesh, positions, indices, vertexMap));
}

TEST_F(CollisionMeshDataTest, TheMeshNameIsQuotedWithItsQuotesAndControlBytesEscaped)
{
    // Quotes and backslashes get a backslash in front, newline, tab and carriage return become
    // their letter escapes, and another control byte such as 1 is written as \x01. An empty name
    // still gets its pair of quotes.
    const struct
    {
        const char* name;
        const char* quoted;
    } cases[] = {
        {"Rock", "Mesh asset path \"\" Mesh name \"Rock\""},
        {"", "Mesh asset path \"\" Mesh name \"\""},
        {"Big \"Rock\"", "Mesh asset path \"\" Mesh name \"Big \\\"Rock\\\"\""},
        {"C:\\rock\\", "Mesh asset path \"\" Mesh name \"C:\\\\rock\\\\\""},
        {"two\nlines\tand\r\x01", "Mesh asset path \"\" Mesh name \"two\\nlines\\tand\\r\\x01\""},
    };
    // Formatting needs just the name, so the mesh has neither vertices nor submeshes.
    ExtractionCase c{"", {}, {}, {}, false, 0, {}, nullptr};
    Mesh& mesh = Build(c);
    for (const auto& row : cases)
    {
        // Replaces the name given by Build, so one mesh serves all rows.
        mesh.SetName(row.name);
        EXPECT_EQ(std::string(row.quoted), FormatMeshAssetAndName(mesh).c_str());
    }
}
} // namespace
