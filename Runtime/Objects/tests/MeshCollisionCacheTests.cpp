/*
 * Exercises a cache of baked collision meshes against a fake physics module that logs each cook
 * and release. The fixture installs the fake before a test and removes it afterwards, so the calls
 * the cache makes can be read back from the fake's vectors. Kind 0 is cooked as a non-convex mesh
 * and released as a triangle mesh, kind 1 is cooked and released as convex. The last test runs
 * without the fixture to see what the cache does when there is no module.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Foundation/Math/Matrix4x4f.h"
#include "Runtime/Objects/Misc/MeshCollisionCache.h"
#include "Runtime/Objects/Modules/ModuleInterfaces.h"

namespace
{
// Hands out distinct fake kit meshes and records what was cooked and released.
class FakePhysics : public IPhysics
{
public:
    struct Cook
    {
        Mesh* mesh;
        bool convex;
        bool identity;
        int transformType;
    };

    void SetCapsuleHeight(Collider*, float) override {}
    // Compares all 16 matrix elements exactly and logs the outcome. The result is the address of
    // the slot with the same index as the log entry, so the first cook returns &kitMeshes[0] and
    // the second &kitMeshes[1]. Clearing the log makes the slots start over.
    void* CookMesh(Mesh* mesh, bool convex, const Matrix4x4f& transform, int transformType) override
    {
        bool identity = true;
        for (int i = 0; i < 16; ++i)
            identity = identity && transform.m_Data[i] == Matrix4x4f::identity.m_Data[i];
        cooks.push_back(Cook{mesh, convex, identity, transformType});
        return &kitMeshes[cooks.size() - 1];
    }
    void ReleaseTriangleMesh(void* mesh) override { releasedTriangle.push_back(mesh); }
    void ReleaseConvexMesh(void* mesh) override { releasedConvex.push_back(mesh); }

    std::vector<Cook> cooks;
    std::vector<void*> releasedTriangle;
    std::vector<void*> releasedConvex;
    // Only the addresses matter. With eight slots, a test may log at most eight cooks before it
    // clears the log.
    int kitMeshes[8] = {};
};

class MeshCollisionCacheTests : public testing::Test
{
protected:
    // A cache local to a test body is destroyed before TearDown runs, so its destructor still
    // finds the fake installed.
    void SetUp() override { SetIPhysics(&physics); }
    void TearDown() override { SetIPhysics(nullptr); }

    FakePhysics physics;
    // A made-up address that serves as an identity; the fake stores it and never reads through it.
    Mesh* const mesh = reinterpret_cast<Mesh*>(0x1000);
};
} // namespace

TEST_F(MeshCollisionCacheTests, GetOrBakeKind0TwiceBakesOnce)
{
    MeshCollisionCache cache;
    void* first = cache.GetOrBakeKind0(mesh);
    void* second = cache.GetOrBakeKind0(mesh);

    ASSERT_EQ(1u, physics.cooks.size());
    // Equal pointers alone would not prove a single cook, hence the count above; a second cook
    // would have returned another slot.
    EXPECT_EQ(first, second);
    EXPECT_NE(nullptr, first);
    EXPECT_EQ(mesh, physics.cooks[0].mesh);
    EXPECT_FALSE(physics.cooks[0].convex);
    EXPECT_TRUE(physics.cooks[0].identity);
    EXPECT_EQ(0, physics.cooks[0].transformType);
}

TEST_F(MeshCollisionCacheTests, KindsAreBakedAndReleasedSeparately)
{
    MeshCollisionCache cache;
    void* kind0 = cache.GetOrBakeKind0(mesh);
    void* kind1 = cache.GetOrBakeKind1(mesh);
    ASSERT_EQ(2u, physics.cooks.size());
    EXPECT_TRUE(physics.cooks[1].convex);
    EXPECT_NE(kind0, kind1);

    cache.Release();
    EXPECT_EQ(std::vector<void*>{kind0}, physics.releasedTriangle);
    EXPECT_EQ(std::vector<void*>{kind1}, physics.releasedConvex);

    // The first release leaves nothing to give back, so the second must not add to either log.
    cache.Release();
    EXPECT_EQ(1u, physics.releasedTriangle.size());
    EXPECT_EQ(1u, physics.releasedConvex.size());
}

TEST_F(MeshCollisionCacheTests, BakeForUsageBakesOnlyRequestedMissingKinds)
{
    struct Case
    {
        int32_t usage;
        bool preBakeKind0;
        size_t expectedCooks;
    };
    // Bits 0x04 and 0x02 each ask for one kind, 0x06 for both and 0x01 for neither. With kind 0
    // baked beforehand, 0x06 still ends at 2 cooks: one from the earlier call and one for the
    // missing kind, not 3.
    const Case cases[] = {
        {0x00, false, 0}, {0x04, false, 1}, {0x02, false, 1},
        {0x06, false, 2}, {0x06, true, 2},  {0x01, false, 0},
    };
    for (const Case& c : cases)
    {
        // The fake lives through all the rows, so its log has to be emptied for the count to
        // belong to one row.
        physics.cooks.clear();
        MeshCollisionCache cache;
        if (c.preBakeKind0)
            cache.GetOrBakeKind0(mesh);
        cache.BakeForUsage(mesh, c.usage);
        EXPECT_EQ(c.expectedCooks, physics.cooks.size()) << "usage " << c.usage;
    }
}

TEST_F(MeshCollisionCacheTests, MarkDirtyNeedsBakedData)
{
    MeshCollisionCache cache;
    // With nothing baked there is nothing to become stale, so the flag stays off.
    cache.MarkDirty();
    EXPECT_FALSE(cache.IsDirty());

    cache.GetOrBakeKind1(mesh);
    cache.MarkDirty();
    EXPECT_TRUE(cache.IsDirty());
}

TEST_F(MeshCollisionCacheTests, DestructionReleasesAndEmptyCacheCallsNothing)
{
    {
        MeshCollisionCache empty;
        empty.Release();
    }
    EXPECT_TRUE(physics.releasedTriangle.empty());
    EXPECT_TRUE(physics.releasedConvex.empty());

    // Declared outside the block so that the pointer can be compared after the cache is gone.
    void* kind0 = nullptr;
    {
        MeshCollisionCache cache;
        kind0 = cache.GetOrBakeKind0(mesh);
    }
    EXPECT_EQ(std::vector<void*>{kind0}, physics.releasedTriangle);
}

// Uses plain TEST, as the fixture would install the fake.
TEST(MeshCollisionCacheWithoutPhysicsTests, NothingIsBakedWithoutPhysicsModule)
{
    ASSERT_EQ(nullptr, GetIPhysics());
    MeshCollisionCache cache;
    EXPECT_EQ(nullptr, cache.GetOrBakeKind0(reinterpret_cast<Mesh*>(0x1000)));
    cache.MarkDirty();
    EXPECT_FALSE(cache.IsDirty());
}
