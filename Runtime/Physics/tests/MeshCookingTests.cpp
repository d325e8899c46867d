// Cooking meshes into kit meshes and into baked bytes, and kit meshes made
// again from baked bytes, through the physics module.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Runtime/Meshes/Mesh/Mesh.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/GameObjectUtility.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/PhysicsModule.h"
#include "Runtime/Serialize/Cache/BlockMemoryCacheWriter.h"
#include "Runtime/Serialize/SerializedFile/SerializedFile.h"
#include "Runtime/Serialize/Transfer/StreamWrite.h"
#include "Runtime/Serialize/Transfer/TypeTreeBuild.h"
#include "Runtime/Serialize/TypeTree/TypeTree.h"
#include "Runtime/Serialize/tests/SerializedFileTestSupport.h"
#include "Testing/LogCapture.h"
#include "Testing/ObjectModel/SerializedFileWriter.h"

namespace
{
// The fixture needs the kit's global physics object and cooks through a module of its own. That
// module is not installed as the global interface; a test that needs this does it itself.
class MeshCookingTest : public testing::Test
{
protected:
    void SetUp() override { ASSERT_NE(nullptr, GetPhysicsObject()); }
    // The meshes go while m_Module still exists, since members are destroyed after TearDown.
    void TearDown() override
    {
        for (Mesh* mesh : m_Meshes)
            DestroyObjectImmediate(mesh, 0);
    }
    // A grid of quads over x and y at z = 0, n by n, every cell two triangles.
    Mesh& Grid(int n)
    {
        Mesh* mesh =
            static_cast<Mesh*>(ProduceObject(Mesh::kClassID, 0, kMemBaseObject, kCreationModeRegister));
        m_Meshes.push_back(mesh);
        std::vector<Vector3f> positions;
        for (int y = 0; y <= n; ++y)
            for (int x = 0; x <= n; ++x)
                positions.push_back(Vector3f(float(x), float(y), 0.0f));
        std::vector<uint16_t> indices;
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x)
            {
                // Each row has n + 1 vertices, so the corner above a is a + n + 1. For n = 3 the
                // cell at x = 1, y = 2 has a = 9, b = 10, c = 13 and d = 14. The indices have 16
                // bits, which limits n to 255.
                const uint16_t a = uint16_t(y * (n + 1) + x), b = uint16_t(a + 1), c = uint16_t(a + n + 1),
                               d = uint16_t(c + 1);
                // This winding turns both triangles towards -z, the side from which HitTriangle
                // sends its ray.
                indices.insert(indices.end(), {a, c, b, b, c, d});
            }
        mesh->SetVertices(positions.data(), static_cast<uint32_t>(positions.size()));
        mesh->SetSubMeshCount(1, false);
        EXPECT_TRUE(mesh->SetIndices(indices.data(), static_cast<uint32_t>(indices.size()), 0,
                                     kPrimitiveTriangles, Mesh::kIndices16Bit));
        return *mesh;
    }
    // The ray starts at z = -1 and runs along +z through the grid at z = 0. The result is the
    // index of the triangle hit, or 0xFFFFFFFF for a miss, so comparing two results alone would
    // also accept two misses.
    static uint32_t HitTriangle(physicskit::TriangleMesh* mesh, float x, float y)
    {
        physicskit::GeometryHolder geometry;
        geometry.type = physicskit::GeometryType::kTriangleMesh;
        geometry.triangleMesh.triangleMesh = mesh;
        physicskit::RaycastHit hit;
        const uint32_t count = physicskit::GeometryQuery::raycast(
            physicskit::Vec3{x, y, -1.0f}, physicskit::Vec3{0, 0, 1}, geometry, physicskit::Transform(),
            10.0f, physicskit::kHitDistance, 1, &hit);
        return count == 1 ? hit.faceIndex : 0xFFFFFFFFu;
    }
    // The mesh's stored bytes as the engine's writer lays them out.
    static std::vector<uint8_t> StoredBytes(Mesh& mesh)
    {
        BlockMemoryCacheWriter writer(kMemSerialization);
        StreamWrite transfer(0);
        transfer.GetCachedWriter().InitWrite(writer);
        transfer.Transfer(mesh, "Base");
        transfer.GetCachedWriter().CompleteWriting();
        std::vector<uint8_t> bytes(writer.GetFileLength());
        // The cache hands out its bytes in blocks of 256: byte 300 is byte 44 of block 1.
        for (size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = writer.GetCacheBlocks()[i / 256][i % 256];
        return bytes;
    }
    // Writes a 32-bit count, then the bytes, then zeros up to a multiple of four. The padding goes
    // by the length of the whole buffer, so the buffer must start where the object's data starts.
    // Five bytes after an aligned position take 4 + 5 + 3 = 12.
    static void AppendArray(std::vector<uint8_t>& bytes, const dynamic_array<uint8_t>& array)
    {
        AppendValue(bytes, static_cast<int32_t>(array.size()), false);
        bytes.insert(bytes.end(), array.begin(), array.end());
        while (bytes.size() % 4 != 0)
            bytes.push_back(0);
    }
    PhysicsModule m_Module;
    std::vector<Mesh*> m_Meshes;
};
} // namespace

TEST_F(MeshCookingTest, AMeshLoadedFromAFileBringsItsBakedKitMesh)
{
    IPhysics* linked = GetIPhysics();
    // The mesh is later asked for its kit mesh without being given a module, so the test's module
    // stands behind the global interface meanwhile.
    SetIPhysics(&m_Module);
    Mesh& source = Grid(3);
    dynamic_array<uint8_t> baked(kMemTempAlloc);
    ASSERT_TRUE(m_Module.BakeCollisionMesh(source, false, 0, baked));
    TypeTree tree;
    {
        TypeTreeBuild builder(tree, 0);
        builder.Transfer(source, "Base");
    }
    // Written with empty baked arrays: two zero counts at the end.
    std::vector<uint8_t> bytes = StoredBytes(source);
    ASSERT_GE(bytes.size(), 8u);
    // The two empty counts are cut off and written again, first the convex array and then the
    // triangle one. Swapping them would offer triangle mesh bytes as a hull.
    bytes.resize(bytes.size() - 8);
    AppendArray(bytes, dynamic_array<uint8_t>(kMemTempAlloc)); // no convex mesh
    AppendArray(bytes, baked);

    SerializedFileDescription description;
    SerializedFileDescription::Type type;
    type.typeID = Mesh::kClassID;
    type.tree = &tree;
    description.types.push_back(type);
    SerializedFileDescription::Object object;
    object.pathID = 1;
    object.typeID = Mesh::kClassID;
    object.classID = Mesh::kClassID;
    object.bytes = bytes;
    description.objects.push_back(object);
    InMemorySerializedFile memory(WriteSerializedFile(description));
    int result = -1;
    SerializedFile* file = memory.Open(&result);
    ASSERT_EQ(SerializedFile::kInitRead, result);
    Mesh* loaded =
        static_cast<Mesh*>(ProduceObject(Mesh::kClassID, 0, kMemBaseObject, kCreationModeRegister));
    m_Meshes.push_back(loaded);
    bool converted = false;
    file->ReadObject(1, 0, true, nullptr, &converted, *loaded);
    file->Release();

    auto* kitMesh = static_cast<physicskit::TriangleMesh*>(loaded->GetTriangleCollisionMesh());
    ASSERT_NE(nullptr, kitMesh);
    // Three by three cells with two triangles each make 18.
    EXPECT_EQ(18u, kitMesh->getNbTriangles());
    auto* cooked =
        static_cast<physicskit::TriangleMesh*>(m_Module.CookMesh(&source, false, Matrix4x4f::identity, 0));
    // The expected index comes from a fresh cooking of the source and not from a constant, because
    // cooking may put the triangles in another order.
    EXPECT_EQ(HitTriangle(cooked, 1.3f, 2.2f), HitTriangle(kitMesh, 1.3f, 2.2f));
    m_Module.ReleaseTriangleMesh(cooked);
    // The meshes are destroyed here, before the earlier interface returns, and the list is cleared
    // so that TearDown finds nothing left to destroy.
    for (Mesh* mesh : m_Meshes)
        DestroyObjectImmediate(mesh, 0);
    m_Meshes.clear();
    SetIPhysics(linked);
}

TEST_F(MeshCookingTest, BakedBytesMakeTheMeshTheCookingMakes)
{
    Mesh& mesh = Grid(4);
    auto* cooked =
        static_cast<physicskit::TriangleMesh*>(m_Module.CookMesh(&mesh, false, Matrix4x4f::identity, 0));
    ASSERT_NE(nullptr, cooked);
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    const int32_t platform = GetPhysicsCooking()->getParams().targetPlatform;
    // The target differs from the cooking's current one, so the bake has to switch the shared
    // parameters. Without switching back, later cookings would use the wrong platform.
    ASSERT_TRUE(m_Module.BakeCollisionMesh(mesh, false, platform + 1, bytes));
    EXPECT_EQ(platform, GetPhysicsCooking()->getParams().targetPlatform)
        << "the cooking's parameters come back";
    auto* baked = static_cast<physicskit::TriangleMesh*>(
        m_Module.CreateMeshFromBakedData(false, bytes.data(), bytes.size()));
    ASSERT_NE(nullptr, baked);
    // Four by four cells with two triangles each make 32.
    EXPECT_EQ(32u, baked->getNbTriangles());
    for (float x : {0.2f, 1.7f, 3.4f})
        for (float y : {0.3f, 2.6f, 3.9f})
        {
            const uint32_t triangle = HitTriangle(cooked, x, y);
            // The hit is checked first, because two meshes that both miss would otherwise compare
            // as equal.
            EXPECT_NE(0xFFFFFFFFu, triangle);
            EXPECT_EQ(triangle, HitTriangle(baked, x, y)) << x << ", " << y;
        }
    m_Module.ReleaseTriangleMesh(cooked);
    m_Module.ReleaseTriangleMesh(baked);

    dynamic_array<uint8_t> hull(kMemTempAlloc);
    LogCapture capture;
    // All points of the grid have z = 0, so the hull fails. The output array must then stay empty.
    capture.Expect("the points span no volume");
    EXPECT_FALSE(m_Module.BakeCollisionMesh(mesh, true, 0, hull)) << "a flat grid has no hull";
    EXPECT_TRUE(hull.empty());
}

TEST_F(MeshCookingTest, EmptyTruncatedOrInflatedBytesGiveNoMesh)
{
    Mesh& mesh = Grid(2);
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    ASSERT_TRUE(m_Module.BakeCollisionMesh(mesh, false, 0, bytes));
    // A length of zero gives no mesh, with or without a pointer to bytes.
    EXPECT_EQ(nullptr, m_Module.CreateMeshFromBakedData(false, nullptr, 0));
    EXPECT_EQ(nullptr, m_Module.CreateMeshFromBakedData(false, bytes.data(), 0));
    LogCapture capture;
    // Two damaged inputs share this message: the bytes cut short by one and the inflated vertex
    // count. The other message is for intact triangle mesh bytes offered as a hull.
    capture.Expect("the cooked triangle mesh is truncated or damaged", 2);
    capture.Expect("the bytes are not a cooked convex mesh");
    EXPECT_EQ(nullptr, m_Module.CreateMeshFromBakedData(false, bytes.data(), bytes.size() - 1));
    EXPECT_EQ(nullptr, m_Module.CreateMeshFromBakedData(true, bytes.data(), bytes.size())) << "not a hull";
    dynamic_array<uint8_t> inflated(bytes);
    const uint32_t vertices = 60000;
    // The count at offset 12 now claims 60000 vertices where the grid has 9, while the length
    // stays as it was. The loader must notice that the bytes cannot hold so many.
    std::memcpy(inflated.data() + 12, &vertices, 4);
    EXPECT_EQ(nullptr, m_Module.CreateMeshFromBakedData(false, inflated.data(), inflated.size()));
}
