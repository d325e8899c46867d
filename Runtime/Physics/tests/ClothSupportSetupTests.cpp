// Building a cloth from its skinned renderer's mesh, releasing it, building
// it again when the mesh changes, and the cloth stage stepping the cloth
// scene.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Math/Quaternionf.h"
#include "Runtime/Meshes/Mesh/Mesh.h"
#include "Runtime/Meshes/Skinning/SkinnedMeshClothHooks.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/GameManagerTable.h"
#include "Runtime/Objects/BaseClasses/GameObject.h"
#include "Runtime/Objects/BaseClasses/GameObjectUtility.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Physics/ClothSupport.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/tests/PhysicsMessageListener.h"
#include "Runtime/Physics/tests/PhysicsTestSupport.h"
#include "Runtime/Player/Settings/TimeManager.h"
#include "Testing/LogCapture.h"

namespace
{
using physics_test::TestSkinnedRenderer;

// An unchecked cast: it holds because the tests here link cloths to no other kind of renderer.
TestSkinnedRenderer& AsTest(Component& renderer)
{
    return static_cast<TestSkinnedRenderer&>(renderer);
}

// The cloth stage's skinning, as the renderer side does it: each test
// renderer linked to a cloth hands it these vertices and is listed.
struct StageRecord
{
    // Used in both directions: the cloth reads the skinned vertices from here and writes the
    // simulated ones back. The hook passes a bare pointer without a length, so a test must size it
    // to the mesh's vertex count before the cloth stage runs.
    std::vector<Vector3f> skin;
    int prepared = 0;
    int released = 0;
    size_t releasedCount = 0;
};
// The hooks are lambdas without captures, so they reach the record through this function and not
// through the fixture. It outlives each test, which is why SetUp assigns a fresh one.
StageRecord& Stage()
{
    static StageRecord record;
    return record;
}

// The renderer's cloth at (0, 5, 0), turned a quarter about z and scaled
// (2, 1, 1); its mesh a grid of 3 by 3 vertices at z = 0.
class ClothSetupTest : public physics_test::PhysicsWorldTest
{
public:
    void SetUp() override
    {
        PhysicsWorldTest::SetUp();
        // A copy, taken before the fields are overwritten through the reference below, so that
        // TearDown can put back every hook, including those not replaced here.
        m_SavedHooks = GetSkinnedMeshClothHooks();
        SkinnedMeshClothHooks& hooks = GetSkinnedMeshClothHooks();
        hooks.getMesh = [](Component& renderer) { return AsTest(renderer).mesh; };
        hooks.getRoot = [](Component& renderer) { return AsTest(renderer).root; };
        hooks.setCloth = [](Component& renderer, void* cloth) { AsTest(renderer).cloth = cloth; };
        hooks.prepareClothSkinning = [](dynamic_array<Component*>& renderers)
        {
            ++Stage().prepared;
            dynamic_array<Object*> found(kMemTempAlloc);
            FindObjectsOfClassID(TestSkinnedRenderer::kClassID, found, true);
            for (Object* object : found)
            {
                TestSkinnedRenderer& renderer = static_cast<TestSkinnedRenderer&>(*object);
                // A renderer whose link is null has no cloth to feed. Leaving it out also keeps it
                // off the list that releaseClothSkinning counts.
                if (renderer.cloth == nullptr)
                    continue;
                // The link is an untyped pointer. The cast is right because setCloth stores the
                // address of the Cloth itself, as the first test checks.
                static_cast<Cloth*>(renderer.cloth)
                    ->UpdateFromSkin(Stage().skin.data(), nullptr, sizeof(Vector3f));
                renderers.push_back(&renderer);
            }
        };
        hooks.releaseClothSkinning = [](const dynamic_array<Component*>& renderers)
        {
            ++Stage().released;
            Stage().releasedCount = renderers.size();
        };
        Stage() = StageRecord();
        m_WasPlaying = IsApplicationPlaying();

        m_Object = &MakeObject("cloth", Vector3f(0, 5, 0));
        // A quarter turn together with an uneven scale lets a test tell the two apart: a point
        // that was wrongly turned would swap its x and y lengths.
        m_Object->GetTransform().SetLocalRotation(AxisAngleToQuaternion(Vector3f(0, 0, 1), 1.5707964f));
        m_Object->GetTransform().SetLocalScale(Vector3f(2, 1, 1));
        m_Renderer = static_cast<TestSkinnedRenderer*>(
            AddComponent(*m_Object, TestSkinnedRenderer::kClassID, nullptr));
        ASSERT_NE(nullptr, m_Renderer);
        // Root and mesh are filled in by hand, since the getRoot and getMesh hooks simply return
        // these fields. They must be set before Setup() runs.
        m_Renderer->root = &m_Object->GetTransform();
        m_Renderer->mesh = &Grid(3);
        m_Cloth.SetOwner(m_Object, 4242);
    }
    void TearDown() override
    {
        // The order counts. The cloth goes first, so that UpdateCloth finds its scene empty; that
        // call still uses the test's hooks, so they are restored after it; and the meshes go last,
        // when the base TearDown is done with the objects whose renderers point to them.
        m_Cloth.Release();
        // The cloth stage lets the empty cloth scene go.
        m_Manager->UpdateCloth();
        SetApplicationPlaying(m_WasPlaying);
        GetSkinnedMeshClothHooks() = m_SavedHooks;
        PhysicsWorldTest::TearDown();
        for (Mesh* mesh : m_Meshes)
            DestroyObjectImmediate(mesh, 0);
    }

    // n by n vertices one apart over x and y, two triangles a cell.
    Mesh& Grid(int n, bool degenerate = false, bool withIndices = true)
    {
        Mesh* mesh =
            static_cast<Mesh*>(ProduceObject(Mesh::kClassID, 0, kMemBaseObject, kCreationModeRegister));
        m_Meshes.push_back(mesh);
        std::vector<Vector3f> positions;
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x)
                positions.push_back(Vector3f(float(x), float(y), 0.0f));
        std::vector<uint16_t> indices;
        for (int y = 0; y + 1 < n; ++y)
            for (int x = 0; x + 1 < n; ++x)
            {
                // The corners of one cell: for n = 3 the first cell has a = 0, b = 1, c = 3, d = 4
                // and gives the triangles 0, 3, 1 and 1, 3, 4. Both wind the same way, so all
                // normals of the grid agree.
                const uint16_t a = uint16_t(y * n + x), b = uint16_t(a + 1), c = uint16_t(a + n),
                               d = uint16_t(c + 1);
                indices.insert(indices.end(), {a, c, b, b, c, d});
            }
        if (degenerate)
        {
            // A last vertex where the first is: welded onto it, its triangle
            // has two equal corners.
            positions.push_back(positions[0]);
            // For n = 2 the added vertex has index 4 and the triangle is 0, 4, 1, which becomes 0,
            // 0, 1 once vertex 4 is welded onto vertex 0.
            indices.insert(indices.end(), {0, uint16_t(positions.size() - 1), 1});
        }
        mesh->SetVertices(positions.data(), static_cast<uint32_t>(positions.size()));
        mesh->SetSubMeshCount(1, false);
        // Without this step the mesh has vertices and a submesh but no triangles, the input that
        // the extraction refuses.
        if (withIndices)
        {
            EXPECT_TRUE(mesh->SetIndices(indices.data(), static_cast<uint32_t>(indices.size()), 0,
                                         kPrimitiveTriangles, Mesh::kIndices16Bit));
        }
        mesh->RecalculateBounds();
        return *mesh;
    }
    GameObject& Bare() { return MakeObject("bare", Vector3f()); }
    // Copies the particles and releases the lock before returning, so a test can hold the result
    // without blocking the cloth. It needs a kit cloth, so call it only after Setup() has
    // succeeded.
    std::vector<physicskit::ClothParticle> KitParticles() const
    {
        physicskit::Cloth* kit = m_Cloth.GetKitCloth();
        physicskit::ClothParticle* data = kit->lockParticleData();
        std::vector<physicskit::ClothParticle> particles(data, data + kit->getNbParticles());
        kit->unlockParticleData();
        return particles;
    }

    GameObject* m_Object = nullptr;
    TestSkinnedRenderer* m_Renderer = nullptr;
    std::vector<Mesh*> m_Meshes;
    Cloth m_Cloth;
    SkinnedMeshClothHooks m_SavedHooks = {};
    bool m_WasPlaying = true;
};

TEST_F(ClothSetupTest, SetupBuildsTheKitClothInTheClothSceneAndReleaseUndoesIt)
{
    m_Cloth.GetSettings().solverFrequency = 30.0f;
    m_Cloth.Setup();
    physicskit::Cloth* kit = m_Cloth.GetKitCloth();
    ASSERT_NE(nullptr, kit);
    EXPECT_EQ(&m_Cloth, m_Renderer->cloth) << "the renderer is linked to its cloth";
    EXPECT_EQ(m_Renderer->mesh, m_Cloth.GetMesh());
    EXPECT_EQ(&m_Cloth, kit->userData);
    // Although its name says create, the call hands back the scene that already holds the cloth,
    // as the next check shows. The tests use it as a getter.
    physicskit::Scene* clothScene = m_Manager->CreateClothScene();
    EXPECT_EQ(clothScene, kit->getScene());
    EXPECT_EQ(1u, clothScene->getNbActors(physicskit::kSelectCloth));
    ASSERT_NE(nullptr, kit->getFabric());
    EXPECT_EQ(9u, kit->getFabric()->getNbParticles());
    EXPECT_EQ(0u, kit->getFabric()->getNbTethers())
        << "every particle is free while its max distance is unbounded";
    EXPECT_EQ(30.0f, kit->getSolverFrequency()) << "the settings reach the new kit cloth";

    // The particles take the root's scale but not its turn or position; new
    // coefficients leave them all free.
    const std::vector<physicskit::ClothParticle> particles = KitParticles();
    ASSERT_EQ(9u, particles.size());
    EXPECT_EQ(9u, m_Cloth.GetCoefficients().size());
    // The largest finite float stands for no limit on the distance. Index 4 is the middle vertex,
    // since 1 * 3 + 1 = 4.
    EXPECT_EQ(3.4028235e38f, m_Cloth.GetCoefficients()[4].maxDistance);
    // With the quarter turn applied as well, this particle would be near (-1, 2), and with the
    // object's position near (-1, 7).
    EXPECT_NEAR(2.0f, particles[4].pos.x, 1e-5f) << "vertex (1, 1, 0) scaled by (2, 1, 1)";
    EXPECT_NEAR(1.0f, particles[4].pos.y, 1e-5f);
    EXPECT_EQ(1.0f, particles[4].invWeight);
    EXPECT_FALSE(m_Cloth.HasFixedParticles());
    // Every face of the flat grid faces +z; each particle's normal is theirs.
    ASSERT_EQ(9u, m_Cloth.GetNormals().size());
    for (const Vector3f& normal : m_Cloth.GetNormals())
        EXPECT_NEAR(1.0f, std::fabs(normal.z), 1e-6f);
    Vector3f center, extents;
    ASSERT_TRUE(m_Cloth.GetBounds(center, extents));
    // Along x the grid runs from 0 to 2, scaled to 0 to 4, so the centre and the half extent are
    // both 2.
    EXPECT_NEAR(2.0f, center.x, 1e-5f);
    EXPECT_NEAR(2.0f, extents.x, 1e-5f);

    // Release takes the cloth out of its scene but leaves the scene alive until the next cloth
    // stage, so clothScene may still be read below.
    m_Cloth.Release();
    EXPECT_EQ(nullptr, m_Cloth.GetKitCloth());
    EXPECT_EQ(nullptr, m_Renderer->cloth);
    EXPECT_EQ(0u, clothScene->getNbActors(physicskit::kSelectCloth));
}

TEST_F(ClothSetupTest, FixedParticlesTetherAndAllFixedIsNotBuilt)
{
    // The first set-up creates the coefficients, one for each vertex, which the loop below then
    // edits. Before it there is nothing to change.
    m_Cloth.Setup();
    // Coefficients of the same mesh are kept by the next set-up.
    for (Cloth::Coefficients& c : m_Cloth.GetCoefficients())
        c.maxDistance = 0.0f;
    // The last vertex is left able to move by 0.5. A max distance of zero gives a particle an
    // inverse weight of 0, which fixes it; one movable particle is enough for the cloth to be
    // built.
    m_Cloth.GetCoefficients()[8].maxDistance = 0.5f;
    m_Cloth.Setup();
    ASSERT_NE(nullptr, m_Cloth.GetKitCloth());
    EXPECT_TRUE(m_Cloth.HasFixedParticles());
    EXPECT_EQ(0.0f, KitParticles()[0].invWeight);
    EXPECT_EQ(1.0f, KitParticles()[8].invWeight);
    // With fixed particles present the fabric has a tether count equal to its 9 particles, where
    // the fully free cloth of the test above has none.
    EXPECT_EQ(9u, m_Cloth.GetKitCloth()->getFabric()->getNbTethers());
    EXPECT_EQ(1.0f, m_Cloth.GetKitCloth()->getTetherConfig().stiffness);

    m_Cloth.GetCoefficients()[8].maxDistance = 0.0f;
    LogCapture capture;
    capture.Expect("All cloth particles are fixed so the Cloth component is not initialized");
    m_Cloth.Setup();
    // The set-up that stops here does not leave the earlier kit cloth in place: the one built
    // above is gone as well.
    EXPECT_EQ(nullptr, m_Cloth.GetKitCloth());
    ASSERT_EQ(1u, capture.Messages().size());
    EXPECT_EQ(kLogTypeLog, capture.Messages()[0].logType) << "a plain log line, not an error";
    EXPECT_EQ(&m_Cloth, m_Renderer->cloth) << "the renderer stays linked";
}

TEST_F(ClothSetupTest, WhatStopsASetupIsLoggedAndLeavesNoKitCloth)
{
    struct Case
    {
        const char* name;
        // A plain function pointer, so the lambdas cannot capture and receive the fixture as an
        // argument instead. They reach its members through that reference, which is why the
        // fixture declares them public.
        void (*arrange)(ClothSetupTest& test);
        const char* message;
    };
    const Case cases[] = {
        {"no skinned renderer", [](ClothSetupTest& t) { t.m_Cloth.SetOwner(&t.Bare(), 4242); },
         "Cannot initialize Cloth: Missing SkinnedMeshRenderer component"},
        {"no mesh on the renderer", [](ClothSetupTest& t) { t.m_Renderer->mesh = nullptr; }, nullptr},
        {"a mesh without triangles", [](ClothSetupTest& t) { t.m_Renderer->mesh = &t.Grid(2, false, false); },
         "Cannot initialize Cloth: Unable to extract collision mesh"},
        {"the fabric refused",
         [](ClothSetupTest&) { physicskit::SetCreationFails(physicskit::Creation::kClothFabric, true); },
         "Cannot initialize Cloth: Could not create PhysX PxClothFabric"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Undoes what the previous case arranged. m_Meshes[0] is the grid from SetUp, and it stays
        // first while the cases append further meshes.
        m_Cloth.SetOwner(m_Object, 4242);
        m_Renderer->mesh = m_Meshes[0];
        c.arrange(*this);
        {
            LogCapture capture;
            if (c.message != nullptr)
                capture.Expect(c.message);
            // The extraction says what it refused before the cloth does.
            if (std::string(c.name) == "a mesh without triangles")
                capture.Expect("Failed getting triangles.");
            m_Cloth.Setup();
            // The failure switch belongs to the kit and not to this test, so it is turned off
            // after every case, including those that never turned it on.
            physicskit::SetCreationFails(physicskit::Creation::kClothFabric, false);
        }
        EXPECT_EQ(nullptr, m_Cloth.GetKitCloth());
    }
}

TEST_F(ClothSetupTest, TrianglesWithTwoEqualCornersAreDropped)
{
    m_Renderer->mesh = &Grid(2, true);
    m_Cloth.Setup();
    ASSERT_NE(nullptr, m_Cloth.GetKitCloth());
    EXPECT_EQ(4u, m_Cloth.GetKitCloth()->getNbParticles()) << "the extra vertex is welded onto the first";
    // The count is of indices: 3 triangles make 9, and dropping the one with two equal corners
    // leaves 6.
    EXPECT_EQ(6u, m_Cloth.GetTriangles().size()) << "the grid's two triangles stay";
    // The map keeps one entry for each mesh vertex, welded ones too, so it has 5 entries for 4
    // particles.
    EXPECT_EQ(5u, m_Cloth.GetVertexMap().size());
}

TEST_F(ClothSetupTest, AnUpdateFromAChangedMeshSetsTheClothUpAgain)
{
    m_Cloth.Setup();
    physicskit::Cloth* first = m_Cloth.GetKitCloth();
    ASSERT_NE(nullptr, first);
    // A marker: the value survives as long as the coefficients are kept, so finding the unlimited
    // distance again later proves that they were made anew.
    m_Cloth.GetCoefficients()[0].maxDistance = 0.0f;
    // 16 entries are more than the 9 vertices of the first mesh needs and exactly enough for the 4
    // by 4 grid that follows, so one buffer serves both updates.
    std::vector<Vector3f> skin(16, Vector3f(0, 5, 0));

    // The same mesh: nothing is built again.
    m_Cloth.UpdateFromSkin(skin.data(), nullptr, sizeof(Vector3f));
    EXPECT_EQ(first, m_Cloth.GetKitCloth());

    // Another mesh, then the same mesh with more vertices.
    m_Renderer->mesh = &Grid(4);
    m_Cloth.UpdateFromSkin(skin.data(), nullptr, sizeof(Vector3f));
    ASSERT_NE(nullptr, m_Cloth.GetKitCloth());
    EXPECT_EQ(16u, m_Cloth.GetKitCloth()->getNbParticles());
    EXPECT_EQ(3.4028235e38f, m_Cloth.GetCoefficients()[0].maxDistance) << "the coefficients start again";
    EXPECT_EQ(1u, m_Manager->CreateClothScene()->getNbActors(physicskit::kSelectCloth))
        << "the old cloth is gone";

    // The same mesh with another vertex count.
    m_Cloth.GetCoefficients()[0].maxDistance = 0.0f;
    std::vector<Vector3f> positions(25);
    for (int row = 0; row < 5; ++row)
        for (int column = 0; column < 5; ++column)
            positions[row * 5 + column] = Vector3f(float(column), float(row), 0.0f);
    // The mesh pointer is the same, so only the vertex count, 25 instead of 16, tells the cloth
    // that something changed. The old indices reach no higher than 15 and stay valid.
    m_Renderer->mesh->SetVertices(positions.data(), 25);
    // Enlarged before the update, because the cloth is given no length and expects one entry for
    // each of the 25 vertices.
    skin.resize(25, Vector3f(0, 5, 0));
    m_Cloth.UpdateFromSkin(skin.data(), nullptr, sizeof(Vector3f));
    ASSERT_NE(nullptr, m_Cloth.GetKitCloth());
    EXPECT_EQ(3.4028235e38f, m_Cloth.GetCoefficients()[0].maxDistance) << "set up again";
}

TEST_F(ClothSetupTest, TheClothStageStepsTheClothSceneWhileItHoldsCloths)
{
    m_Cloth.Setup();
    ASSERT_NE(nullptr, m_Cloth.GetKitCloth());
    // All zeros, one for each of the 9 vertices, so the values found in element 4 after the stage
    // must have been written by the cloth.
    Stage().skin.assign(9, Vector3f(0, 0, 0));
    SetApplicationPlaying(true);
    Frame(0.02);
    // The checks below rest on a step of some length, so a frame without any elapsed time ends the
    // test here.
    ASSERT_GT(m_Time->GetDeltaTime(), 0.0f);

    m_Manager->UpdateCloth();
    EXPECT_EQ(1, Stage().prepared);
    EXPECT_EQ(1, Stage().released);
    EXPECT_EQ(1u, Stage().releasedCount) << "the renderer skinned for its cloth";
    // The skin update set the root's pose as the target; the step took the
    // cloth there.
    const physicskit::Transform pose = m_Cloth.GetKitCloth()->getGlobalPose();
    EXPECT_NEAR(5.0f, pose.p.y, 1e-5f);
    // After the step the simulated particles went back into the skin.
    EXPECT_NEAR(2.0f, Stage().skin[4].x, 1e-5f);
    EXPECT_NEAR(1.0f, Stage().skin[4].y, 1e-5f);

    // Without cloths the stage lets the cloth scene go.
    physicskit::Physics* physics = GetPhysicsObject();
    // Read while the cloth scene still exists. The comparison with one less holds whatever other
    // scenes the process has.
    const uint32_t scenes = physics->getNbScenes();
    m_Cloth.Release();
    m_Manager->UpdateCloth();
    EXPECT_EQ(scenes - 1, physics->getNbScenes());
    // The release hook runs even when no renderer was skinned, and is then given an empty list, so
    // an implementation has to accept one.
    EXPECT_EQ(2, Stage().released);
    EXPECT_EQ(0u, Stage().releasedCount);
}
} // namespace
