// The mesh buffers of a text: construction, growth and shrinking, clearing,
// and what each of them hands to the engine mesh.

#include "managed/OrvexEngine/Mesh.h"
#include "scripts/TextKit/TextKitMeshBuffers.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
using OrvexEngine::Mesh;
using OrvexEngine::Vector3;
using text_kit::TextKitMeshBuffers;
using zembla::Ref;

class MeshBuffersTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        for (Ref<Mesh>& mesh : m_Meshes)
            OrvexEngine::Object::DestroyImmediate(mesh.Get());
    }
    Ref<Mesh> Keep(Ref<Mesh> mesh)
    {
        m_Meshes.push_back(mesh);
        return mesh;
    }
    static std::vector<int32_t> Triangles(Ref<Mesh> mesh)
    {
        Ref<zembla::Array<int32_t>> indices = mesh->get_triangles();
        return std::vector<int32_t>(indices->begin(), indices->end());
    }
    std::vector<Ref<Mesh>> m_Meshes;
};

TEST_F(MeshBuffersTest, TheConstructorFillsTheQuadsAndUploadsTheGeometry)
{
    TextKitMeshBuffers buffers(nullptr, 2);
    ASSERT_NE(nullptr, Keep(buffers.mesh));
    EXPECT_EQ(0, buffers.vertexCount);
    EXPECT_EQ(8, buffers.vertices->Length());
    EXPECT_EQ(8, buffers.texCoords2->Length());
    EXPECT_EQ(12, buffers.triangles->Length());
    EXPECT_EQ(255, (*buffers.colors)[7].a);
    EXPECT_EQ(-1.0f, (*buffers.normals)[5].z);
    EXPECT_EQ(-1.0f, (*buffers.tangents)[5].x);
    EXPECT_EQ(1.0f, (*buffers.tangents)[5].w);
    EXPECT_EQ(8, buffers.mesh->get_vertices()->Length());
    EXPECT_EQ((std::vector<int32_t>{0, 1, 2, 2, 3, 0, 4, 5, 6, 6, 7, 4}), Triangles(buffers.mesh));
}

TEST_F(MeshBuffersTest, NoQuadsClearTheGivenMeshAndUploadEmptyArrays)
{
    Ref<Mesh> mesh = Keep(zembla::New<Mesh>());
    TextKitMeshBuffers earlier(mesh, 1);
    ASSERT_EQ(4, mesh->get_vertices()->Length());

    TextKitMeshBuffers buffers(mesh, 0);
    EXPECT_EQ(mesh.Get(), buffers.mesh.Get());
    EXPECT_EQ(0, buffers.vertices->Length());
    EXPECT_EQ(0, buffers.triangles->Length());
    EXPECT_EQ(0, mesh->get_vertices()->Length());
    EXPECT_TRUE(Triangles(mesh).empty());
}

TEST_F(MeshBuffersTest, GrowingKeepsTheQuadsAndUploadsTheNewOnes)
{
    TextKitMeshBuffers buffers(nullptr, 2);
    Keep(buffers.mesh);
    for (int32_t v = 0; v < 8; ++v)
        (*buffers.vertices)[v] = Vector3(static_cast<float>(v), 1.0f, 0.0f);
    (*buffers.colors)[3] = OrvexEngine::Color32(1, 2, 3, 4);

    buffers.Resize(3);
    ASSERT_EQ(12, buffers.vertices->Length());
    ASSERT_EQ(18, buffers.triangles->Length());
    const std::vector<int32_t> third(buffers.triangles->begin() + 12, buffers.triangles->end());
    EXPECT_EQ((std::vector<int32_t>{8, 9, 10, 10, 11, 8}), third);
    EXPECT_EQ(3, (*buffers.colors)[3].b);
    // The new quad's colours are transparent black, its normals the default.
    EXPECT_EQ(0, (*buffers.colors)[9].a);
    EXPECT_EQ(-1.0f, (*buffers.normals)[9].z);

    Ref<zembla::Array<Vector3>> uploaded = buffers.mesh->get_vertices();
    ASSERT_EQ(12, uploaded->Length());
    EXPECT_EQ(7.0f, (*uploaded)[7].x);
    EXPECT_EQ(0.0f, (*uploaded)[9].x);
    const std::vector<int32_t> uploadedTriangles = Triangles(buffers.mesh);
    ASSERT_EQ(18u, uploadedTriangles.size());
    EXPECT_EQ(third, std::vector<int32_t>(uploadedTriangles.begin() + 12, uploadedTriangles.end()));
}

TEST_F(MeshBuffersTest, KeepingOrShrinkingUploadsNothing)
{
    TextKitMeshBuffers buffers(nullptr, 2);
    Keep(buffers.mesh);
    (*buffers.vertices)[0] = Vector3(5.0f, 5.0f, 5.0f);

    buffers.Resize(2);
    EXPECT_EQ(5.0f, (*buffers.vertices)[0].x);
    EXPECT_EQ(0.0f, (*buffers.mesh->get_vertices())[0].x);

    buffers.Resize(1);
    EXPECT_EQ(4, buffers.vertices->Length());
    EXPECT_EQ(6, buffers.triangles->Length());
    EXPECT_EQ(8, buffers.mesh->get_vertices()->Length());
    EXPECT_EQ(12u, Triangles(buffers.mesh).size());
}

TEST_F(MeshBuffersTest, ClearVerticesZeroesThePositions)
{
    TextKitMeshBuffers buffers(nullptr, 1);
    Keep(buffers.mesh);
    buffers.vertexCount = 4;
    (*buffers.vertices)[2] = Vector3(1.0f, 2.0f, 3.0f);
    buffers.mesh->set_vertices(buffers.vertices);

    buffers.ClearVertices();
    EXPECT_EQ(0, buffers.vertexCount);
    EXPECT_EQ(0.0f, (*buffers.vertices)[2].y);
    EXPECT_EQ(0.0f, (*buffers.mesh->get_vertices())[2].y);
}

TEST_F(MeshBuffersTest, ClearVerticesOnADestroyedMeshUploadsNothing)
{
    TextKitMeshBuffers buffers(nullptr, 1);
    OrvexEngine::Object::DestroyImmediate(buffers.mesh.Get());
    (*buffers.vertices)[1] = Vector3(1.0f, 2.0f, 3.0f);
    buffers.vertexCount = 4;

    buffers.ClearVertices();
    EXPECT_EQ(0, buffers.vertexCount);
    EXPECT_EQ(0.0f, (*buffers.vertices)[1].z);

    TextKitMeshBuffers empty;
    empty.vertices = nullptr;
    empty.ClearVertices();
    EXPECT_EQ(nullptr, empty.vertices);
}
} // namespace
