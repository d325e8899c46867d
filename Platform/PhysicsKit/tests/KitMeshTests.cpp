// Cooked meshes: convex hulls and triangle meshes cooked to bytes, created
// again from them (refusing damaged bytes), used as shapes and hit by rays
// under a mesh scale.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Platform/PhysicsKit/PhysicsKit.h"
#include "Platform/PhysicsKit/tests/KitTestCallbacks.h"

using namespace physicskit;
using kittest::KitWorldTest;

namespace
{
// Keeps the largest size requested through it, so that a test can bound what one call asks for.
// DamagedBytesGiveNoMesh sets largest to 0 before the call it measures; without that, the
// fixture's earlier allocations would count too.
struct CountingAllocator : AllocatorCallback
{
    void* allocate(size_t size, const char*, const char*, int) override
    {
        largest = std::max(largest, size);
        // aligned_alloc wants a size that is a multiple of the alignment, so the request is
        // rounded up to 16: 20 bytes become 32. The value in largest is the size before rounding.
        return std::aligned_alloc(16, (size + 15) & ~size_t(15));
    }
    void deallocate(void* pointer) override { std::free(pointer); }
    size_t largest = 0;
};
// One object serves as both the cooker's output and the mesh creator's input. Writes append to
// data and reads advance position, which nothing rewinds, so bytes that have been read once are
// used up. A copy made before the first read starts at position 0 again.
struct Bytes : OutputStream, InputStream
{
    uint32_t write(const void* source, uint32_t count) override
    {
        const uint8_t* s = static_cast<const uint8_t*>(source);
        data.insert(data.end(), s, s + count);
        return count;
    }
    uint32_t read(void* destination, uint32_t count) override
    {
        // Gives fewer bytes than asked for when the data runs out, and 0 at the end. That short
        // count is how a reader learns that the bytes were cut.
        const uint32_t n = std::min<uint32_t>(count, static_cast<uint32_t>(data.size()) - position);
        if (n > 0)
            std::memcpy(destination, data.data() + position, n);
        position += n;
        return n;
    }
    std::vector<uint8_t> data;
    uint32_t position = 0;
};

// A unit cube's corners (centred on the origin) and its 12 triangles facing out.
const Vec3 kCube[8] = {{-0.5f, -0.5f, -0.5f}, {0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, -0.5f}, {-0.5f, 0.5f, -0.5f},
                       {-0.5f, -0.5f, 0.5f},  {0.5f, -0.5f, 0.5f},  {0.5f, 0.5f, 0.5f},  {-0.5f, 0.5f, 0.5f}};
// Two triangles per face, in the order -z, +z, -y, +y, +x, -x. Tests rely on both the order and
// the winding: 0, 2, 1 has the edges (1, 1, 0) and (1, 0, 0), whose cross product is (0, 0, -1),
// out of the -z face.
const uint16_t kCubeTriangles[36] = {0, 2, 1, 0, 3, 2, 4, 5, 6, 4, 6, 7, 0, 1, 5, 0, 5, 4,
                                     2, 3, 7, 2, 7, 6, 1, 2, 6, 1, 6, 5, 0, 4, 7, 0, 7, 3};

class KitMeshTest : public KitWorldTest<CountingAllocator>
{
protected:
    void BeforeScene() override
    {
        cooking = CreateCooking(kVersion, *foundation, CookingParams(physics->getTolerancesScale()));
    }
    void AfterScene() override
    {
        if (cooking != nullptr)
            cooking->release();
    }
    // Cooks the first count triangles over the eight cube corners. The stride of 6 is three 16-bit
    // indices, so the default flag has to match it. A failed cook is only an EXPECT here, because
    // gtest's ASSERT macros cannot be used in a function that returns a value.
    Bytes CookCube(const uint16_t* triangles, uint32_t count, uint32_t flags = kMesh16BitIndices)
    {
        TriangleMeshDesc desc;
        desc.points = BoundedData{8, sizeof(Vec3), kCube};
        desc.triangles = BoundedData{count, 6, triangles};
        desc.flags = flags;
        Bytes bytes;
        EXPECT_TRUE(cooking->cookTriangleMesh(desc, bytes));
        return bytes;
    }
    Bytes CookHull(const std::vector<Vec3>& points, uint32_t limit = 256)
    {
        ConvexMeshDesc desc;
        desc.points = BoundedData{static_cast<uint32_t>(points.size()), sizeof(Vec3), points.data()};
        desc.flags = kConvexComputeConvex;
        desc.vertexLimit = limit;
        Bytes bytes;
        EXPECT_TRUE(cooking->cookConvexMesh(desc, bytes));
        return bytes;
    }
    // Casts against the geometry alone, at the identity pose, for at most one hit within 100
    // units. The returned hit means something only when found is true, so callers test that first.
    static RaycastHit Ray(const GeometryHolder& geometry, const Vec3& origin, const Vec3& direction,
                          bool& found)
    {
        RaycastHit hit;
        found = GeometryQuery::raycast(origin, direction, geometry, Transform(), 100.0f,
                                       kHitPosition | kHitNormal | kHitDistance | kHitUV, 1, &hit) == 1;
        return hit;
    }

    Cooking* cooking = nullptr;
};
} // namespace

TEST_F(KitMeshTest, AHullKeepsItsCornersAndIsHitOnItsFaces)
{
    std::vector<Vec3> points(kCube, kCube + 8);
    points.push_back(Vec3{0.1f, 0.0f, 0.2f}); // inside: not a hull vertex
    Bytes bytes = CookHull(points);
    ConvexMesh* mesh = physics->createConvexMesh(bytes);
    ASSERT_NE(nullptr, mesh);
    EXPECT_EQ(8u, mesh->getNbVertices());
    // Six polygons, not twelve triangles: the coplanar triangles of a cube side count as one face.
    EXPECT_EQ(6u, mesh->getNbPolygons());

    GeometryHolder geometry;
    geometry.type = GeometryType::kConvexMesh;
    geometry.convexMesh.convexMesh = mesh;
    geometry.convexMesh.scale.scale = Vec3{2.0f, 1.0f, 1.0f};
    bool found = false;
    RaycastHit hit = Ray(geometry, Vec3{-5, 0, 0}, Vec3{1, 0, 0}, found);
    ASSERT_TRUE(found);
    // The scaled hull spans -1 to 1 in x, so a ray from -5 travels 4. Without the scale it would
    // travel 4.5.
    EXPECT_NEAR(4.0f, hit.distance, 1e-5f) << "the scale doubles x";
    EXPECT_NEAR(-1.0f, hit.normal.x, 1e-5f);
    // y is not scaled, so the hull still ends at 0.5 and a ray at 0.6 passes over it.
    Ray(geometry, Vec3{-5, 0.6f, 0}, Vec3{1, 0, 0}, found);
    EXPECT_FALSE(found);
    mesh->release();
}

TEST_F(KitMeshTest, AHullOfManyPointsKeepsTheVertexLimit)
{
    std::vector<Vec3> points;
    for (int i = 0; i < 40; ++i)
        for (int j = 0; j < 40; ++j)
        {
            // The half step in theta keeps the rings off the poles, where all 40 points of a ring
            // would fall together. The 1600 points lie on a unit sphere, so the hull has far more
            // candidates than the limit of 64.
            const float theta = 3.14159265f * (i + 0.5f) / 40.0f, phi = 6.2831853f * j / 40.0f;
            points.push_back(
                Vec3{std::sin(theta) * std::cos(phi), std::cos(theta), std::sin(theta) * std::sin(phi)});
        }
    Bytes bytes = CookHull(points, 64);
    ConvexMesh* mesh = physics->createConvexMesh(bytes);
    ASSERT_NE(nullptr, mesh);
    EXPECT_LE(mesh->getNbVertices(), 64u);
    // The lower bound catches a hull that meets the limit by throwing away too much of the shape.
    EXPECT_GE(mesh->getNbVertices(), 32u);
    mesh->release();

    ConvexMeshDesc flat;
    const Vec3 square[4] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    flat.points = BoundedData{4, sizeof(Vec3), square};
    Bytes none;
    EXPECT_FALSE(cooking->cookConvexMesh(flat, none)) << "a flat hull has no volume";
    // A refused cook must leave the stream untouched, with no partial header for a later reader to
    // find.
    EXPECT_TRUE(none.data.empty());
}

TEST_F(KitMeshTest, TrianglesLeaveOutDegenerateOnesAndRemapTheRest)
{
    std::vector<uint16_t> triangles(kCubeTriangles, kCubeTriangles + 36);
    triangles.insert(triangles.begin(), {0, 1, 1}); // no area
    // 39 indices now, the degenerate triangle first, so every good triangle sits one place later
    // in the input than in the cooked mesh.
    Bytes bytes = CookCube(triangles.data(), 13);
    TriangleMesh* mesh = physics->createTriangleMesh(bytes);
    ASSERT_NE(nullptr, mesh);
    ASSERT_EQ(12u, mesh->getNbTriangles());
    ASSERT_NE(nullptr, mesh->getTrianglesRemap());
    // The remap goes from cooked index to input index: cooked 0 was input 1, and cooked 11 was
    // input 12.
    EXPECT_EQ(1u, mesh->getTrianglesRemap()[0]);
    EXPECT_EQ(12u, mesh->getTrianglesRemap()[11]);

    GeometryHolder geometry;
    geometry.type = GeometryType::kTriangleMesh;
    geometry.triangleMesh.triangleMesh = mesh;
    bool found = false;
    // The point is off the face's diagonal x = y, so the ray does not strike the edge the two
    // triangles share. With y > x it lies in 0, 3, 2, which is cooked triangle 1 but input
    // triangle 2; the check below therefore also shows that faceIndex uses the cooked numbering.
    RaycastHit hit = Ray(geometry, Vec3{0.1f, 0.2f, -5}, Vec3{0, 0, 1}, found);
    ASSERT_TRUE(found);
    EXPECT_NEAR(4.5f, hit.distance, 1e-5f);
    EXPECT_NEAR(-1.0f, hit.normal.z, 1e-5f);
    EXPECT_LT(hit.faceIndex, 2u) << "one of the two triangles of the -z face";
    // u and v are barycentric, so inside a triangle neither is negative and their sum is at most
    // 1.
    EXPECT_GE(hit.u, 0.0f);
    EXPECT_LE(hit.u + hit.v, 1.0f);
    mesh->release();
}

TEST_F(KitMeshTest, MirroredMeshesStillShowTheirOutsideToRays)
{
    // Mirrored vertices reverse the winding; the flip flag turns it back.
    std::vector<Vec3> mirrored(kCube, kCube + 8);
    // The mirrored cube spans x from 2.5 to 3.5. A ray from -5 meets its near side after 7.5; the
    // far side would be at 8.5, so the distance tells the two apart.
    for (Vec3& p : mirrored)
        p.x = -p.x + 3.0f;
    TriangleMeshDesc desc;
    desc.points = BoundedData{8, sizeof(Vec3), mirrored.data()};
    desc.triangles = BoundedData{12, 6, kCubeTriangles};
    desc.flags = kMesh16BitIndices | kMeshFlipNormals;
    Bytes bytes;
    ASSERT_TRUE(cooking->cookTriangleMesh(desc, bytes));
    TriangleMesh* flipped = physics->createTriangleMesh(bytes);
    ASSERT_NE(nullptr, flipped);
    GeometryHolder geometry;
    geometry.type = GeometryType::kTriangleMesh;
    geometry.triangleMesh.triangleMesh = flipped;
    bool found = false;
    RaycastHit hit = Ray(geometry, Vec3{-5, 0, 0}, Vec3{1, 0, 0}, found);
    ASSERT_TRUE(found);
    EXPECT_NEAR(7.5f, hit.distance, 1e-5f);
    EXPECT_NEAR(-1.0f, hit.normal.x, 1e-5f);
    flipped->release();

    // A negative mesh scale keeps the outside outside as well.
    Bytes plain = CookCube(kCubeTriangles, 12);
    TriangleMesh* mesh = physics->createTriangleMesh(plain);
    ASSERT_NE(nullptr, mesh);
    // The holder still names the mesh released above, so it is replaced before the next ray.
    geometry.triangleMesh.triangleMesh = mesh;
    geometry.triangleMesh.scale.scale = Vec3{-1.0f, 1.0f, 1.0f};
    hit = Ray(geometry, Vec3{-5, 0, 0}, Vec3{1, 0, 0}, found);
    ASSERT_TRUE(found);
    // The cube is symmetric about x = 0, so the distance would be 4.5 with or without the
    // mirroring. The normal is what shows that the outside was kept.
    EXPECT_NEAR(-1.0f, hit.normal.x, 1e-5f);
    mesh->release();
}

TEST_F(KitMeshTest, DamagedBytesGiveNoMesh)
{
    const Bytes triangles = CookCube(kCubeTriangles, 12);
    std::vector<Vec3> points(kCube, kCube + 8);
    const Bytes hull = CookHull(points);
    for (const Bytes* cooked : {&triangles, &hull})
    {
        const bool convex = cooked == &hull;
        // Every truncation, and nothing at all.
        for (size_t length = 0; length < cooked->data.size(); ++length)
        {
            // A fresh stream for each length, since creating a mesh moves the read position.
            Bytes cut;
            cut.data.assign(cooked->data.begin(), cooked->data.begin() + length);
            EXPECT_EQ(nullptr, convex ? static_cast<void*>(physics->createConvexMesh(cut))
                                      : static_cast<void*>(physics->createTriangleMesh(cut)))
                << length;
        }
        // One byte too many is refused as well: the data has to end exactly where the mesh does.
        Bytes longer = *cooked;
        longer.data.push_back(0);
        EXPECT_EQ(nullptr, convex ? static_cast<void*>(physics->createConvexMesh(longer))
                                  : static_cast<void*>(physics->createTriangleMesh(longer)));
    }
    // A triangle count claiming a billion triangles reads what is there and
    // allocates no more than that.
    Bytes inflated = triangles;
    const uint32_t huge = 1000000000u;
    // The four bytes at offset 16 hold the triangle count. At 6 bytes each, a billion triangles
    // would need about 6 GB, while the largest single request allowed below is under 16 KB.
    std::memcpy(inflated.data.data() + 16, &huge, 4);
    allocator.largest = 0;
    EXPECT_EQ(nullptr, physics->createTriangleMesh(inflated));
    EXPECT_LT(allocator.largest, size_t(16384));
    Bytes badIndex = triangles;
    // The indices follow 20 bytes of header and 8 vertices of 12 bytes, at offset 116. Valid
    // indices are 0 to 7, so 9 points past the vertices.
    badIndex.data[20 + 8 * 12] = 9; // first index of the first triangle
    EXPECT_EQ(nullptr, physics->createTriangleMesh(badIndex));
    Bytes inflatedHull = hull;
    const uint32_t manyPlanes = 500;
    // The hull's plane count is at offset 12. The cube has 6 planes, so 500 asks for more than the
    // bytes contain.
    std::memcpy(inflatedHull.data.data() + 12, &manyPlanes, 4);
    EXPECT_EQ(nullptr, physics->createConvexMesh(inflatedHull));
}

TEST_F(KitMeshTest, MeshShapesLiveInTheSceneAndHoldTheirMesh)
{
    Bytes bytes = CookCube(kCubeTriangles, 12);
    TriangleMesh* mesh = physics->createTriangleMesh(bytes);
    ASSERT_NE(nullptr, mesh);
    TriangleMeshGeometry geometry;
    geometry.triangleMesh = mesh;
    RigidStatic* ground = physics->createRigidStatic(Transform{Quat(), Vec3{0, 0, 5}});
    actors.push_back(ground);
    Shape* shape = ground->createShape(geometry, *material, kShapeSimulation | kShapeSceneQuery);
    ASSERT_NE(nullptr, shape);
    scene->addActor(*ground);
    // One reference from creation and one from the shape. After the release below, the shape alone
    // keeps the mesh alive, and the raycasts and the later createShape calls depend on it.
    EXPECT_EQ(2u, mesh->getReferenceCount());
    mesh->release();

    RaycastBuffer buffer;
    ASSERT_TRUE(scene->raycast(Vec3{0, 0, 0}, Vec3{0, 0, 1}, 100.0f, buffer));
    EXPECT_EQ(shape, buffer.block.shape);
    EXPECT_NEAR(4.5f, buffer.block.distance, 1e-5f);

    geometry.scale.scale = Vec3{1, 1, 2};
    // Sets the same mesh again with a new scale while the shape holds its last reference, so the
    // mesh has to survive the swap. The near face moves from 5 - 0.5 to 5 - 1, which gives 4.
    shape->setGeometry(geometry);
    ASSERT_TRUE(scene->raycast(Vec3{0, 0, 0}, Vec3{0, 0, 1}, 100.0f, buffer));
    EXPECT_NEAR(4.0f, buffer.block.distance, 1e-5f);
    geometry.scale.scale = Vec3{1, 0, 1};
    const size_t before = errors.messages.size();
    shape->setGeometry(geometry);
    EXPECT_EQ(before + 1, errors.messages.size()) << "a zero scale axis is refused";

    RigidDynamic* body = physics->createRigidDynamic(Transform());
    actors.push_back(body);
    geometry.scale.scale = Vec3{1, 1, 1};
    EXPECT_EQ(nullptr, body->createShape(geometry, *material, kShapeSimulation))
        << "a moving body cannot simulate a triangle mesh";
    // The flag has to be set before the shape is created, because createShape judges the body as
    // it is at that moment.
    body->setRigidBodyFlag(kRigidBodyKinematic, true);
    EXPECT_NE(nullptr, body->createShape(geometry, *material, kShapeSimulation));
}

TEST_F(KitMeshTest, BodiesRestOnMeshShapes)
{
    Bytes triangles = CookCube(kCubeTriangles, 12);
    TriangleMesh* ground = physics->createTriangleMesh(triangles);
    std::vector<Vec3> points(kCube, kCube + 8);
    Bytes hull = CookHull(points);
    ConvexMesh* box = physics->createConvexMesh(hull);
    ASSERT_TRUE(ground != nullptr && box != nullptr);

    RigidStatic* floor = physics->createRigidStatic(Transform());
    actors.push_back(floor);
    TriangleMeshGeometry floorGeometry;
    floorGeometry.triangleMesh = ground;
    // The floor is 20 by 20 and its top stays at y = 0.5, since y is not scaled.
    floorGeometry.scale.scale = Vec3{20, 1, 20};
    ASSERT_NE(nullptr, floor->createShape(floorGeometry, *material, kShapeSimulation | kShapeSceneQuery));
    scene->addActor(*floor);
    RigidDynamic* body = physics->createRigidDynamic(Transform{Quat(), Vec3{0, 2, 0}});
    actors.push_back(body);
    ConvexMeshGeometry boxGeometry;
    boxGeometry.convexMesh = box;
    ASSERT_NE(nullptr, body->createShape(boxGeometry, *material, kShapeSimulation | kShapeSceneQuery));
    scene->addActor(*body);
    // The shapes hold their own references, so the meshes outlast these releases and the
    // simulation can use them.
    ground->release();
    box->release();

    scene->setGravity(Vec3{0, -9.81f, 0});
    // Two seconds of steps. The hull's underside starts at 1.5, one unit above the floor, and
    // falls that far in about 0.45 s, which leaves the rest for settling. Each simulate is paired
    // with a waiting fetchResults before the next step.
    for (int i = 0; i < 120; ++i)
    {
        ASSERT_TRUE(scene->simulate(1.0f / 60.0f));
        ASSERT_TRUE(scene->fetchResults(true));
    }
    // Floor top 0.5 plus the hull's half height 0.5 gives 1. The tolerance leaves room for the
    // solver's contact margins.
    EXPECT_NEAR(1.0f, body->getGlobalPose().p.y, 0.1f) << "the hull rests on the top face of the floor";
}
