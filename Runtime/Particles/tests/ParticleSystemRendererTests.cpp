/*
 * Checks how a particle renderer gathers its meshes, limits its settings, computes bounds and
 * joins the scene. MakeMesh builds small meshes and keeps a pointer to each one in the fixture, so
 * that TearDown can destroy them. The mesh tests fill the renderer's own slots and call
 * CacheMeshes, then read the result by packed slot through GetCachedMesh and Triangles. The bounds
 * tests write a box straight into a system's state or into the renderer, so they simulate no
 * particles. The scene test processes the pending scene updates before each check of membership.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Foundation/Math/Quaternionf.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Particles/tests/ParticleSystemTestSupport.h"

namespace
{
// Renderers of systems on their own game objects, with meshes made here.
class ParticleRendererMeshes : public ParticleSystemFixture
{
protected:
    // The base fixture is torn down first, while the meshes its renderers may refer to still
    // exist. A null entry stands for a mesh that a test has already destroyed, and is skipped.
    void TearDown() override
    {
        ParticleSystemFixture::TearDown();
        for (Mesh* mesh : m_Meshes)
            if (mesh != nullptr)
                DestroyObjectImmediate(mesh, 0);
        m_Meshes.clear();
    }

    // A mesh of four vertices 2 apart; `indices` per submesh, all of one topology.
    Mesh& MakeMesh(const std::vector<std::vector<uint16_t>>& subMeshes, MeshTopology topology)
    {
        Mesh* mesh =
            static_cast<Mesh*>(ProduceObject(Mesh::kClassID, 0, kMemBaseObject, kCreationModeRegister));
        // Recorded before it is filled, so teardown finds the mesh whatever the expectations below
        // report.
        m_Meshes.push_back(mesh);
        const Vector3f corners[4] = {Vector3f(-1, -1, 0), Vector3f(1, -1, 0), Vector3f(-1, 1, 0),
                                     Vector3f(1, 1, 0)};
        // The corners lie at -1 and 1 around the origin, so each is the square root of 2 away from
        // it. The extent check in the packing test relies on this.
        mesh->SetVertices(corners, 4);
        mesh->SetSubMeshCount(static_cast<uint32_t>(subMeshes.size()), false);
        for (size_t i = 0; i < subMeshes.size(); ++i)
            EXPECT_TRUE(mesh->SetIndices(subMeshes[i].data(), static_cast<uint32_t>(subMeshes[i].size()),
                                         static_cast<int>(i), topology, Mesh::kIndices16Bit));
        return *mesh;
    }

    // Copies the cached triangle list of a packed slot into a std::vector, so that it can be
    // compared whole with an expected list.
    static std::vector<uint16_t> Triangles(const ParticleSystemRenderer& renderer, int slot)
    {
        const dynamic_array<uint16_t>& triangles = renderer.GetMeshTriangles(slot);
        return std::vector<uint16_t>(triangles.begin(), triangles.end());
    }

    // Owned by the fixture, in order of creation. It is a separate list from the renderer's
    // m_Meshes slots, which the tests fill by hand.
    std::vector<Mesh*> m_Meshes;
};

// Two triangles, 0-2-1 and 1-2-3, that share the edge between vertices 1 and 2 and cover the four
// corners of MakeMesh.
const std::vector<uint16_t> kQuad = {0, 2, 1, 1, 2, 3};
} // namespace

TEST_F(ParticleRendererMeshes, UsableMeshesArePackedFromTheFirstSlot)
{
    ParticleSystemRenderer& renderer = *MakeSystem("Meshes").GetRenderer();
    Mesh& triangles = MakeMesh({kQuad}, kPrimitiveTriangles);
    Mesh& strip = MakeMesh({{0, 1, 2, 3}}, kPrimitiveTriangleStrip);
    Mesh& twoParts = MakeMesh({kQuad, kQuad}, kPrimitiveTriangles);
    // Slot 0 is left unassigned and slot 2 gets a mesh of two submeshes. Neither yields a cached
    // mesh, so the meshes of slots 1 and 3 move up to packed slots 0 and 1, in their original
    // order.
    renderer.m_Meshes[1] = &triangles;
    renderer.m_Meshes[2] = &twoParts;
    renderer.m_Meshes[3] = &strip;
    renderer.CacheMeshes();
    EXPECT_EQ(&triangles, renderer.GetCachedMesh(0));
    EXPECT_EQ(&strip, renderer.GetCachedMesh(1));
    EXPECT_EQ(nullptr, renderer.GetCachedMesh(2));
    EXPECT_EQ(nullptr, renderer.GetCachedMesh(3));
    EXPECT_EQ(kQuad, Triangles(renderer, 0));
    // The strip's second triangle is flipped to keep the first one's winding.
    EXPECT_EQ((std::vector<uint16_t>{0, 1, 2, 2, 1, 3}), Triangles(renderer, 1));
    // The extent is the distance of the farthest vertex from the origin, about 1.414 here, and not
    // the half size of 1 along an axis.
    EXPECT_FLOAT_EQ(Magnitude(Vector3f(1, 1, 0)), renderer.GetMaxMeshExtent());
}

TEST_F(ParticleRendererMeshes, ATriangleListKeepsItsWholeTrianglesOnly)
{
    ParticleSystemRenderer& renderer = *MakeSystem("Meshes").GetRenderer();
    std::vector<uint16_t> indices = kQuad;
    // A third triangle brings the buffer to nine indices, so the count of 8 set below still lies
    // inside it. Of those 8, two whole triangles use 6, and the trailing 3 and 0 must be dropped,
    // which leaves kQuad.
    indices.insert(indices.end(), {3, 0, 1});
    Mesh& mesh = MakeMesh({indices}, kPrimitiveTriangles);
    // As a stored mesh may hold it: two indices past the last whole triangle.
    mesh.GetSharedMeshData().GetSubMeshes()[0].indexCount = 8;
    renderer.m_Meshes[0] = &mesh;
    renderer.CacheMeshes();
    EXPECT_EQ(kQuad, Triangles(renderer, 0));
}

TEST_F(ParticleRendererMeshes, DeletingACachedMeshEmptiesItsSlot)
{
    ParticleSystemRenderer& renderer = *MakeSystem("Meshes").GetRenderer();
    Mesh& first = MakeMesh({kQuad}, kPrimitiveTriangles);
    Mesh& second = MakeMesh({kQuad}, kPrimitiveTriangles);
    renderer.m_Meshes[0] = &first;
    renderer.m_Meshes[1] = &second;
    // The same mesh sits in two slots. Caching keeps both entries, so deleting the mesh has to
    // empty slots 0 and 2 together.
    renderer.m_Meshes[2] = &first;
    renderer.CacheMeshes();
    ASSERT_EQ(&first, renderer.GetCachedMesh(2));
    // This is the fixture's list. Its entry is cleared because the mesh is destroyed here, and
    // TearDown would otherwise destroy it a second time.
    m_Meshes[0] = nullptr;
    DestroyObjectImmediate(&first, 0);
    EXPECT_EQ(nullptr, renderer.GetCachedMesh(0));
    // The slots are not packed again after a deletion: the second mesh stays at index 1, between
    // two empty slots.
    EXPECT_EQ(&second, renderer.GetCachedMesh(1));
    EXPECT_EQ(nullptr, renderer.GetCachedMesh(2));
}

TEST_F(ParticleRendererMeshes, TheSizeLimitsAreOrderedByTheCheck)
{
    struct Case
    {
        float minSize, maxSize, normal;
        float expectedMin, expectedMax, expectedNormal;
    };
    // In the first row the maximum of 0.1 is below the minimum of 0.3 and is raised to it. In the
    // second a minimum of -1 becomes 0 and a normal direction of 2 becomes 1. In the third a
    // normal direction of -0.5 becomes 0, while equal limits of 0 are left alone.
    const Case cases[] = {
        {0.3f, 0.1f, 1.0f, 0.3f, 0.3f, 1.0f},
        {-1.0f, 0.5f, 2.0f, 0.0f, 0.5f, 1.0f},
        {0.0f, 0.0f, -0.5f, 0.0f, 0.0f, 0.0f},
    };
    ParticleSystemRenderer& renderer = *MakeSystem("Limits").GetRenderer();
    for (const Case& c : cases)
    {
        renderer.m_MinParticleSize = c.minSize;
        renderer.m_MaxParticleSize = c.maxSize;
        renderer.m_NormalDirection = c.normal;
        renderer.CheckConsistency();
        // Exact comparison works because every expected value is either an input or a limit of 0
        // or 1, not the result of arithmetic.
        EXPECT_EQ(c.expectedMin, renderer.m_MinParticleSize);
        EXPECT_EQ(c.expectedMax, renderer.m_MaxParticleSize);
        EXPECT_EQ(c.expectedNormal, renderer.m_NormalDirection);
    }
}

TEST_F(ParticleRendererMeshes, ChildSystemsWithoutARendererJoinTheParentsBounds)
{
    auto [parent, child, drawn] = MakeSystemFamily();
    ASSERT_EQ(nullptr, child.GetRenderer());
    parent.GetState().m_BoundsMin = Vector3f(-1, -1, -1);
    parent.GetState().m_BoundsMax = Vector3f(1, 1, 1);
    // Joined with the parent's box, this one raises the maximum to 3 in x and 4 in y. The parent
    // still supplies the maximum of 1 in z and the whole minimum.
    child.GetState().m_BoundsMin = Vector3f(2, 0, 0);
    child.GetState().m_BoundsMax = Vector3f(3, 4, 0.5f);
    // A child with its own renderer is bounded by that renderer.
    drawn.GetState().m_BoundsMin = Vector3f(-50, -50, -50);
    drawn.GetState().m_BoundsMax = Vector3f(50, 50, 50);

    ParticleSystemRenderer& renderer = *parent.GetRenderer();
    Vector3f boxMin;
    Vector3f boxMax;
    renderer.ComputeBounds(parent, boxMin, boxMax, true);
    EXPECT_EQ(Vector3f(-1, -1, -1), boxMin);
    EXPECT_EQ(Vector3f(3, 4, 1), boxMax);

    // Moved away from the parent, the child's box moves with it.
    TransformOf(child).SetLocalPosition(Vector3f(0, 0, 10));
    // The child's z range of 0 to 0.5 is now 10 to 10.5 as seen from the parent, so only the z
    // maximum of the joined box changes.
    renderer.ComputeBounds(parent, boxMin, boxMax, true);
    EXPECT_EQ(Vector3f(-1, -1, -1), boxMin);
    EXPECT_EQ(Vector3f(3, 4, 10.5f), boxMax);
}

TEST_F(ParticleRendererMeshes, WorldSpaceParticlesAreBoundedInTheRenderersSpace)
{
    ParticleSystem& system = MakeSystem("World");
    // With this off, the bounds in the state are world positions. The renderer stands at x = 10,
    // so the range 9 to 11 becomes -1 to 1 in its own space, while y and z stay as they are.
    system.GetSettings().moveWithTransform = false;
    TransformOf(system).SetPosition(Vector3f(10, 0, 0));
    system.GetState().m_BoundsMin = Vector3f(9, -1, -1);
    system.GetState().m_BoundsMax = Vector3f(11, 1, 3);
    Vector3f boxMin;
    Vector3f boxMax;
    system.GetRenderer()->ComputeBounds(system, boxMin, boxMax, true);
    EXPECT_EQ(Vector3f(-1, -1, -1), boxMin);
    EXPECT_EQ(Vector3f(1, 1, 3), boxMax);
}

TEST_F(ParticleRendererMeshes, WorldBoundsFollowPositionAndRotationWithoutScale)
{
    ParticleSystem& system = MakeSystem("Scaled");
    Transform& transform = TransformOf(system);
    transform.SetPosition(Vector3f(10, 0, 0));
    // A quarter turn about y, given in radians. It takes the local centre (1, 0, 0) to (0, 0, -1),
    // and adding the position gives (10, 0, -1). It also swaps the x and z extents, so (1, 2, 3)
    // becomes (3, 2, 1).
    transform.SetRotation(EulerToQuaternion(Vector3f(0.0f, 1.5707964f, 0.0f)));
    // If the scale were applied to the box, the x extent would be 15 instead of 3.
    transform.SetLocalScale(Vector3f(5, 5, 5));
    ParticleSystemRenderer& renderer = *system.GetRenderer();
    renderer.SetLocalBounds(AABB(Vector3f(1, 0, 0), Vector3f(1, 2, 3)));
    const AABB world = renderer.GetWorldBounds();
    EXPECT_NEAR(10.0f, world.GetCenter().x, 1e-4f);
    EXPECT_NEAR(-1.0f, world.GetCenter().z, 1e-4f);
    EXPECT_NEAR(3.0f, world.GetExtent().x, 1e-4f);
    EXPECT_NEAR(2.0f, world.GetExtent().y, 1e-4f);
    EXPECT_NEAR(1.0f, world.GetExtent().z, 1e-4f);
    // The stored transform info must hold the same unscaled world box that GetWorldBounds returns.
    renderer.UpdateTransformInfo();
    EXPECT_NEAR(3.0f, renderer.GetTransformInfo().worldAABB.GetExtent().x, 1e-4f);
}

TEST_F(ParticleRendererMeshes, TheRendererIsInTheSceneOnlyWhileItsGameObjectHasASystem)
{
    GameObject& object = CreateGameObject("Alone", "Transform", nullptr);
    m_Objects.push_back(&object);
    EngineString error;
    auto* renderer =
        static_cast<ParticleSystemRenderer*>(AddComponent(object, ParticleSystemRenderer::kClassID, &error));
    ASSERT_NE(nullptr, renderer);
    ProcessPendingSceneUpdates(true);
    EXPECT_FALSE(renderer->IsInScene()) << "no system yet";

    Component* system = AddComponent(object, ParticleSystem::kClassID, &error);
    ASSERT_NE(nullptr, system);
    // The renderer was added first, and the new system must pick up that one from the shared game
    // object.
    EXPECT_EQ(renderer, static_cast<ParticleSystem*>(system)->GetRenderer());
    ProcessPendingSceneUpdates(true);
    EXPECT_TRUE(renderer->IsInScene());

    DestroyObjectImmediate(system, 0);
    ProcessPendingSceneUpdates(true);
    EXPECT_FALSE(renderer->IsInScene()) << "the system is gone";
}

TEST_F(ParticleRendererMeshes, OnlyParticleRenderersAnswerTheParticleQuery)
{
    EnsureMeshRendererClass();
    GameObject& object = CreateGameObject("Mesh", "Transform", nullptr);
    m_Objects.push_back(&object);
    EngineString error;
    // Both renderers are held as BaseRenderer pointers, so the query is made the way code that
    // doesn't know the concrete type would make it.
    const BaseRenderer* mesh =
        static_cast<MeshRenderer*>(AddComponent(object, MeshRenderer::kClassID, &error));
    ASSERT_NE(nullptr, mesh);
    const BaseRenderer* particles = MakeSystem("Particles").GetRenderer();
    EXPECT_TRUE(particles->IsParticleRenderer());
    EXPECT_FALSE(mesh->IsParticleRenderer());
}

TEST_F(ParticleRendererMeshes, WorldSpaceParticlesAreBoundedFromTheProbeAnchor)
{
    ParticleSystem& system = MakeSystem("Anchored");
    system.GetSettings().moveWithTransform = false;
    GameObject& anchor = CreateGameObject("Anchor", "Transform", nullptr);
    m_Objects.push_back(&anchor);
    anchor.GetTransform().SetPosition(Vector3f(1000, 0, 0));
    // A quarter turn only swaps axes, so the box keeps its size on the way into the anchor's space
    // and back. At an angle such as 45 degrees, an axis-aligned box would grow.
    anchor.GetTransform().SetRotation(EulerToQuaternion(Vector3f(0.0f, 1.5707964f, 0.0f)));
    ParticleSystemRenderer& renderer = *system.GetRenderer();
    renderer.m_ProbeAnchor = PPtr<Transform>(anchor.GetTransform().GetInstanceID());
    system.GetState().m_BoundsMin = Vector3f(-1, -2, -3);
    system.GetState().m_BoundsMax = Vector3f(1, 2, 3);
    // PostUpdate hands the box in the state to the renderer, so the box and the anchor must both
    // be set before it.
    system.PostUpdate();
    // Kept in the anchor's space: far from it along its axes.
    EXPECT_NEAR(1000.0f, Magnitude(renderer.GetLocalBounds().GetCenter()), 1e-2f);
    const AABB world = renderer.GetWorldBounds();
    for (int axis = 0; axis < 3; ++axis)
    {
        EXPECT_NEAR(0.0f, world.GetCenter()[axis], 1e-3f) << axis;
        // The world extents are 1, 2 and 3 along x, y and z, hence axis + 1.
        EXPECT_NEAR(static_cast<float>(axis + 1), world.GetExtent()[axis], 1e-3f) << axis;
    }
}
