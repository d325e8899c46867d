// Mesh colliders: the shared kit mesh under a scale the kit can express, a
// cooked mesh of their own under skew or mirroring, the refused concave
// configurations, and the mesh's change and delete messages.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Meshes/Mesh/Mesh.h"
#include "Runtime/Objects/BaseClasses/GameObject.h"
#include "Runtime/Objects/BaseClasses/GameObjectUtility.h"
#include "Runtime/Objects/Modules/ModuleInterfaces.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Physics/Colliders/MeshCollider.h"
#include "Runtime/Physics/PhysicsModule.h"
#include "Runtime/Physics/tests/PhysicsSettingsFixture.h"
#include "Runtime/Physics/tests/PhysicsTestSupport.h"
#include "Testing/LogCapture.h"

namespace
{
using namespace physics_test;

// A unit cube about the origin, its 12 triangles facing out.
const Vector3f kCorners[8] = {Vector3f(-0.5f, -0.5f, -0.5f), Vector3f(0.5f, -0.5f, -0.5f),
                              Vector3f(0.5f, 0.5f, -0.5f),   Vector3f(-0.5f, 0.5f, -0.5f),
                              Vector3f(-0.5f, -0.5f, 0.5f),  Vector3f(0.5f, -0.5f, 0.5f),
                              Vector3f(0.5f, 0.5f, 0.5f),    Vector3f(-0.5f, 0.5f, 0.5f)};
// The winding decides the facing: for 0, 2, 1 the edges (1, 1, 0) and (1, 0, 0) have the cross
// product (0, 0, -1), which points out of the face at z = -0.5.
const uint16_t kTriangles[36] = {0, 2, 1, 0, 3, 2, 4, 5, 6, 4, 6, 7, 0, 1, 5, 0, 5, 4,
                                 2, 3, 7, 2, 7, 6, 1, 2, 6, 1, 6, 5, 0, 4, 7, 0, 7, 3};

// The fixture puts its own physics module behind the global interface for the length of a test,
// and it owns the meshes that the tests make.
class MeshColliderTest : public PhysicsWorldTest
{
protected:
    void SetUp() override
    {
        PhysicsWorldTest::SetUp();
        // The interface found here is kept so that TearDown can put it back. Otherwise the global
        // pointer would outlive m_Module.
        m_Linked = GetIPhysics();
        SetIPhysics(&m_Module);
    }
    void TearDown() override
    {
        // The order matters: the world goes first, then the meshes its colliders used, and the
        // previous interface returns last, so meshes are destroyed while m_Module is still
        // installed.
        PhysicsWorldTest::TearDown();
        for (Mesh* mesh : m_Meshes)
            DestroyObjectImmediate(mesh, 0);
        SetIPhysics(m_Linked);
    }
    Mesh& Cube()
    {
        Mesh* mesh =
            static_cast<Mesh*>(ProduceObject(Mesh::kClassID, 0, kMemBaseObject, kCreationModeRegister));
        // Every mesh listed here is destroyed in TearDown. A test that destroys one itself must
        // take it off the list, or it would be destroyed twice.
        m_Meshes.push_back(mesh);
        mesh->SetName("Cube");
        mesh->SetVertices(kCorners, 8);
        mesh->SetSubMeshCount(1, false);
        EXPECT_TRUE(mesh->SetIndices(kTriangles, 36, 0, kPrimitiveTriangles, Mesh::kIndices16Bit));
        return *mesh;
    }
    MeshCollider& AddMeshCollider(GameObject& gameObject, Mesh& mesh, bool convex = false)
    {
        MeshCollider* collider =
            static_cast<MeshCollider*>(AddComponent(gameObject, MeshCollider::kClassID, nullptr));
        EXPECT_NE(nullptr, collider);
        // The convex flag is set before the mesh, so the first shape made from the mesh is already
        // convex.
        if (convex)
            collider->SetConvex(true);
        collider->SetSharedMesh(mesh.GetInstanceID());
        return *collider;
    }
    // Returns the scale held by the shape's geometry, which tells whether the kit scales the mesh
    // or the vertices already contain the scale. The collider must have a shape, and the
    // expectation fails if that shape is not a triangle mesh.
    static physicskit::Vec3 TriangleScale(const MeshCollider& collider)
    {
        physicskit::TriangleMeshGeometry geometry;
        EXPECT_TRUE(collider.GetShape()->getTriangleMeshGeometry(geometry));
        return geometry.scale.scale;
    }
    std::vector<Mesh*> m_Meshes;
    PhysicsModule m_Module;
    IPhysics* m_Linked = nullptr;
};
} // namespace

// The refusal shows in two ways: the collider has no shape, and the frames log one line for it.
TEST_F(MeshColliderTest, AConcaveColliderUnderAMovingBodyIsRefusedOnceUntilTheBodyIsKinematic)
{
    Mesh& mesh = Cube();
    GameObject& gameObject = MakeObject("Rock", Vector3f(0, 0, 0));
    Rigidbody& body = AddBody(gameObject);
    MeshCollider& collider = AddMeshCollider(gameObject, mesh);
    EXPECT_EQ(nullptr, collider.GetShape());
    {
        LogCapture capture;
        const char* const line =
            "Non-convex MeshCollider with non-kinematic Rigidbody is no longer supported in Orvex 5.\nIf you want to use "
            "a non-convex mesh either make the Rigidbody kinematic or remove the Rigidbody component. Scene hierarchy "
            "path \"Rock\", Mesh asset path \"\" Mesh name \"Cube\"";
        capture.Expect(line);
        // Two frames run but one message is expected, so the report must not repeat while the
        // configuration stays the same.
        Frame(0.05);
        Frame(0.05);
        ASSERT_EQ(1u, capture.Messages().size());
        EXPECT_EQ(line, capture.Messages()[0].message);
    }
    // The change to kinematic builds the shape at once, since no frame runs before the check.
    body.SetIsKinematic(true);
    ASSERT_NE(nullptr, collider.GetShape());
    EXPECT_EQ(physicskit::GeometryType::kTriangleMesh, collider.GetShape()->getGeometryType());
}

TEST_F(MeshColliderTest, TheScaleDecidesBetweenTheSharedMeshAndAnOwnOne)
{
    Mesh& mesh = Cube();
    GameObject& stretched = MakeObject("Stretched", Vector3f(0, 0, 0));
    // A scale along the mesh's own axes can be given to the kit with the geometry, so the collider
    // keeps using the mesh's kit mesh and the shape carries the 2.
    stretched.GetTransform().SetLocalScale(Vector3f(2, 1, 1));
    MeshCollider& shared = AddMeshCollider(stretched, mesh);
    ASSERT_NE(nullptr, shared.GetShape());
    EXPECT_TRUE(shared.UsesSharedKitMesh());
    EXPECT_FLOAT_EQ(2.0f, TriangleScale(shared).x);
    physicskit::TriangleMeshGeometry geometry;
    shared.GetShape()->getTriangleMeshGeometry(geometry);
    EXPECT_EQ(mesh.GetTriangleCollisionMesh(), geometry.triangleMesh);

    // A rotated child under a non-uniformly scaled parent is skewed.
    GameObject& parent = MakeObject("Parent", Vector3f(10, 0, 0));
    parent.GetTransform().SetLocalScale(Vector3f(3, 1, 1));
    GameObject& child = MakeObject("Child", Vector3f(10, 0, 0), &parent.GetTransform());
    // This is a turn of 45 degrees about z. Under the parent's scale of (3, 1, 1) the child's x
    // axis becomes about (2.12, 0.71) and its y axis (-2.12, 0.71). Their dot product is -4, so
    // they are no longer perpendicular and no scale per axis can describe the result.
    child.GetTransform().SetLocalRotation(Quaternionf(0.0f, 0.0f, 0.38268343f, 0.92387953f));
    MeshCollider& skewed = AddMeshCollider(child, mesh);
    ASSERT_NE(nullptr, skewed.GetShape());
    EXPECT_FALSE(skewed.UsesSharedKitMesh());
    // The skew is cooked into the own mesh's vertices, so the shape's scale stays at one. Applying
    // it there as well would count it twice.
    EXPECT_FLOAT_EQ(1.0f, TriangleScale(skewed).x);

    // Mirrored: an own mesh with its normals turned, still outward.
    GameObject& mirrored = MakeObject("Mirrored", Vector3f(0, 0, 20));
    mirrored.GetTransform().SetLocalScale(Vector3f(-1, 1, 1));
    MeshCollider& flipped = AddMeshCollider(mirrored, mesh);
    ASSERT_NE(nullptr, flipped.GetShape());
    EXPECT_FALSE(flipped.UsesSharedKitMesh());
    // Both sides along the mirrored x axis are tried, and one along z, which the mirroring leaves
    // alone.
    for (const Vector3f& direction : {Vector3f(1, 0, 0), Vector3f(-1, 0, 0), Vector3f(0, 0, 1)})
    {
        RaycastHit hit;
        // Each ray starts 5 units from the centre and the cube reaches 0.5, so the hit lies at
        // 4.5. An inward normal would make the dot product below +1.
        ASSERT_TRUE(flipped.Raycast(Vector3f(0, 0, 20) - direction * 5.0f, direction, hit, 100.0f));
        EXPECT_NEAR(4.5f, hit.distance, 1e-4f);
        EXPECT_NEAR(-1.0f, Dot(hit.normal, direction), 1e-4f) << "the normal faces the ray";
    }
}

TEST_F(MeshColliderTest, AZeroScaleAxisKeepsTheGeometry)
{
    Mesh& mesh = Cube();
    GameObject& gameObject = MakeObject("Flat", Vector3f(0, 0, 0));
    gameObject.GetTransform().SetLocalScale(Vector3f(2, 1, 1));
    MeshCollider& collider = AddMeshCollider(gameObject, mesh, true);
    ASSERT_NE(nullptr, collider.GetShape());
    LogCapture capture;
    capture.Expect("Setting scale failed, ignoring request. Please check all scaling axes are non-zero.");
    // The new scale reaches the collider within this call. As one axis is zero the request is
    // dropped as a whole, and the geometry keeps its earlier (2, 1, 1).
    gameObject.GetTransform().SetLocalScale(Vector3f(2, 0, 1));
    physicskit::ConvexMeshGeometry geometry;
    ASSERT_TRUE(collider.GetShape()->getConvexMeshGeometry(geometry));
    EXPECT_FLOAT_EQ(2.0f, geometry.scale.scale.x);
    EXPECT_FLOAT_EQ(1.0f, geometry.scale.scale.y);
}

TEST_F(MeshColliderTest, AConcaveColliderIsNoTrigger)
{
    Mesh& mesh = Cube();
    GameObject& gameObject = MakeObject("Wall", Vector3f(0, 0, 0));
    MeshCollider& collider = AddMeshCollider(gameObject, mesh);
    {
        LogCapture capture;
        capture.Expect("Triggers on concave MeshColliders are not supported");
        // The request is refused and the flag stays off. It is not remembered for later: after
        // SetConvex the trigger has to be asked for again.
        collider.SetIsTrigger(true);
    }
    EXPECT_FALSE(collider.GetIsTrigger());
    collider.SetConvex(true);
    collider.SetIsTrigger(true);
    EXPECT_TRUE(collider.GetIsTrigger());
    LogCapture capture;
    capture.Expect("Triggers on concave MeshColliders are not supported");
    // The rule holds from the other side too: a collider that is already a trigger cannot turn
    // concave, so the call logs the same line and leaves it convex.
    collider.SetConvex(false);
    EXPECT_TRUE(collider.GetConvex());
}

TEST_F(MeshColliderTest, TheSameMeshRebuildsOnlyAfterItChanged)
{
    Mesh& mesh = Cube();
    GameObject& gameObject = MakeObject("Crate", Vector3f(0, 0, 0));
    MeshCollider& collider = AddMeshCollider(gameObject, mesh);
    ASSERT_NE(nullptr, collider.GetShape());
    // The kit's count of shapes made serves as the baseline, since a rebuilt shape could not be
    // told reliably by its address.
    const uint64_t shapes = physicskit::GetCreationCount(physicskit::Creation::kShape);
    // Setting the mesh it already has makes no new shape as long as the mesh has not changed.
    collider.SetSharedMesh(mesh.GetInstanceID());
    EXPECT_EQ(shapes, physicskit::GetCreationCount(physicskit::Creation::kShape));
    EXPECT_FALSE(collider.IsDirty());
    // The vertices are the same as before, yet the collider becomes dirty: what counts is the
    // mesh's message, not a comparison of the data.
    mesh.SetVertices(kCorners, 8);
    EXPECT_TRUE(collider.IsDirty()) << "the mesh told its users";
    // For a dirty collider the same call does rebuild, and it makes exactly one shape. That shape
    // uses a mesh cooked for this collider.
    collider.SetSharedMesh(mesh.GetInstanceID());
    EXPECT_EQ(shapes + 1, physicskit::GetCreationCount(physicskit::Creation::kShape));
    EXPECT_FALSE(collider.UsesSharedKitMesh()) << "the mesh's own kit meshes are out of date";

    // Destroying the mesh takes the collider's shape away at once. The list is then cleared so
    // that TearDown does not destroy the mesh a second time.
    DestroyObjectImmediate(&mesh, 0);
    m_Meshes.clear();
    EXPECT_EQ(nullptr, collider.GetShape()) << "the mesh went away";
}

TEST_F(MeshColliderTest, MeshHitsNameTheirTriangleAndReadItsTextureCoordinates)
{
    // A unit quad facing -z whose texture coordinates are its x and y.
    Mesh* quad = static_cast<Mesh*>(ProduceObject(Mesh::kClassID, 0, kMemBaseObject, kCreationModeRegister));
    m_Meshes.push_back(quad);
    const Vector3f corners[4] = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(1, 1, 0)};
    const Vector2f uvs[4] = {Vector2f(0, 0), Vector2f(1, 0), Vector2f(0, 1), Vector2f(1, 1)};
    // The shared edge runs from corner 1 to corner 2. Triangle 0 covers the points with x + y
    // below 1 and triangle 1 those above.
    const uint16_t triangles[6] = {0, 2, 1, 1, 2, 3};
    quad->SetVertices(corners, 4);
    quad->SetUv(0, uvs, 4);
    quad->SetSubMeshCount(1, false);
    ASSERT_TRUE(quad->SetIndices(triangles, 6, 0, kPrimitiveTriangles, Mesh::kIndices16Bit));

    GameObject& plain = MakeObject("Plain", Vector3f(0, 0, 5));
    AddMeshCollider(plain, *quad);
    GameObject& mirrored = MakeObject("Mirrored", Vector3f(0, 10, 5));
    mirrored.GetTransform().SetLocalScale(Vector3f(-1, 1, 1));
    AddMeshCollider(mirrored, *quad);
    struct Case
    {
        Vector3f origin;
        int32_t triangle;
        Vector2f uv;
    };
    // The point (0.7, 0.6) adds up to 1.3 and lies in triangle 1, while (0.2, 0.3) adds up to 0.5
    // and lies in triangle 0. The mirrored quad stands at y = 10, so a hit at (-0.7, 10.6) maps
    // back to (0.7, 0.6) and must give the same triangle and coordinates, although its own mesh
    // has turned normals.
    const Case cases[] = {{Vector3f(0.7f, 0.6f, 0), 1, Vector2f(0.7f, 0.6f)},
                          {Vector3f(0.2f, 0.3f, 0), 0, Vector2f(0.2f, 0.3f)},
                          {Vector3f(-0.7f, 10.6f, 0), 1, Vector2f(0.7f, 0.6f)}};
    for (const Case& c : cases)
    {
        RaycastHit hit;
        ASSERT_TRUE(m_Manager->Raycast(Ray(c.origin, Vector3f(0, 0, 1)), hit, -1, 0, 100.0f)) << c.origin.x;
        EXPECT_EQ(c.triangle, hit.triangleIndex);
        // The coordinates are worked out from the parts of the hit, so the triangle index and
        // barycentric values must fit the mesh as it was authored, not as it was cooked.
        const Vector2f uv = m_Manager->CalculateRaycastTexCoord(hit.collider, hit.barycentric, hit.point,
                                                                hit.triangleIndex, 0);
        EXPECT_NEAR(c.uv.x, uv.x, 1e-4f) << c.origin.x;
        EXPECT_NEAR(c.uv.y, uv.y, 1e-4f) << c.origin.x;
    }
}

TEST_F(MeshColliderTest, TheStoredFormIsTheColliderThenConvexAlignedThenTheMesh)
{
    GameObject& gameObject = MakeObject("Stored", Vector3f(0, 0, 0));
    MeshCollider& collider =
        *static_cast<MeshCollider*>(AddComponent(gameObject, MeshCollider::kClassID, nullptr));
    TypeTree tree;
    GenerateTypeTree(collider, tree, 0);
    EXPECT_EQ(2, tree.GetNode(0).m_Version);
    std::vector<std::string> names;
    // Nodes at depth 1 are the collider's direct fields; deeper ones are parts of those fields and
    // would spoil the order checked below.
    for (size_t i = 0; i < tree.GetNodeCount(); ++i)
        if (tree.GetNode(i).m_Depth == 1)
            names.push_back(TypeTreeCursor(&tree, i).Name());
    // This guard must come first, because names.size() - 2 would wrap around for a shorter list.
    ASSERT_GE(names.size(), 2u);
    EXPECT_EQ("m_Convex", names[names.size() - 2]);
    EXPECT_EQ("m_Mesh", names.back());

    // The two references take 24 bytes and the two flags bring that to 26, padded to 28. The
    // convex flag sits at 28 and is padded to 32, and the mesh reference follows, for 44 bytes in
    // all. A field written without its padding would shift everything behind it.
    std::vector<uint8_t> bytes;
    AppendValue(bytes, int32_t(0), false); // the game object's file ID
    AppendValue(bytes, int64_t(0), false); // and path ID
    AppendValue(bytes, int32_t(0), false); // the material's
    AppendValue(bytes, int64_t(0), false);
    bytes.push_back(0); // trigger
    bytes.push_back(1); // enabled
    bytes.resize(28, 0);
    bytes.push_back(1); // convex
    bytes.resize(32, 0);
    AppendValue(bytes, int32_t(0), false); // the mesh's file ID
    AppendValue(bytes, int64_t(0), false);

    SerializedFileDescription description;
    SerializedFileDescription::Type type;
    type.typeID = MeshCollider::kClassID;
    type.tree = &tree;
    description.types.push_back(type);
    SerializedFileDescription::Object object;
    // ReadObject below asks for this path ID.
    object.pathID = 1;
    object.typeID = MeshCollider::kClassID;
    object.classID = MeshCollider::kClassID;
    object.bytes = bytes;
    description.objects.push_back(object);
    InMemorySerializedFile memory(WriteSerializedFile(description));
    int result = -1;
    SerializedFile* file = memory.Open(&result);
    ASSERT_EQ(SerializedFile::kInitRead, result);
    MeshCollider& loaded = *static_cast<MeshCollider*>(
        ProduceObject(MeshCollider::kClassID, 0, kMemBaseObject, kCreationModeRegister));
    bool converted = false;
    file->ReadObject(1, 0, true, nullptr, &converted, loaded);
    file->Release();
    // The file's type tree was generated from the current class, so the bytes are read without a
    // conversion.
    EXPECT_FALSE(converted);
    EXPECT_TRUE(loaded.GetConvex());
    // A file ID and path ID of zero mean no mesh, which loads as instance ID 0.
    EXPECT_EQ(0, loaded.GetSharedMeshInstanceID());
    DestroyObjectImmediate(&loaded, 0);
}
