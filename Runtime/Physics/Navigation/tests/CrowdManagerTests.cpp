/*
 * Checks the crowd's slot handling, placement, remaining distance, filters and movement on one
 * small flat tile, then the corridor merge and the height snap on their own. The crowd tests share
 * a fixture that hands its mesh to the manager before an agent is added, since adding needs a mesh
 * to place the agent on. Several tests write a corridor by hand through the agent pointer and then
 * ask the manager for the distance, so they depend on the cell numbering of the tile.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "Runtime/Physics/Navigation/CrowdManager.h"
#include "Runtime/Physics/Navigation/tests/NavMeshTileBuilder.h"

namespace
{
// A flat tile of 4 x 2 unit cells, numbered z * 4 + x: cells 0 to 3 lie at z from 0 to 1 and cells
// 4 to 7 at z from 1 to 2.
class CrowdTest : public ::testing::Test
{
protected:
    CrowdTest() : mesh(1000.0f)
    {
        NavMeshGridDesc desc;
        desc.cellsX = 4;
        desc.cellsZ = 2;
        tile = AddGridTile(mesh, desc);
        crowd.SetNavMesh(&mesh);
    }

    // Mind the order: the height comes last, so that it can default to the mesh's own height of 0.
    int Add(float x, float z, float y = 0.0f)
    {
        const float pos[3] = {x, y, z};
        return crowd.AddAgent(pos, CrowdAgentParams());
    }

    // Declared before the crowd, which holds on to its address, so the crowd is destroyed first.
    dtNavMesh mesh;
    int tile = 0;
    CrowdManager crowd;
};
} // namespace

TEST_F(CrowdTest, FirstAgentsGrowTheCapacityByDoubling)
{
    // Capacity after each add. It grows only when full: the third add takes it from 2 to 4, the
    // fourth fits, and the fifth takes it to 8.
    const int expected[] = {1, 2, 4, 4, 8};
    for (int i = 0; i < 5; ++i)
    {
        EXPECT_EQ(Add(0.5f + static_cast<float>(i) * 0.5f, 0.5f), i);
        EXPECT_EQ(crowd.GetCapacity(), expected[i]);
    }
    // The proximity grid grows with the crowd: at a capacity of 8 its pool has at least 8 entries
    // per agent slot.
    EXPECT_GE(crowd.GetProximityGrid().GetPoolSize(), 8 * 8);
    EXPECT_EQ(crowd.GetProximityGrid().GetBucketCount(), 64);
}

TEST_F(CrowdTest, RemovedSlotIsTheNextReused)
{
    int a = Add(0.5f, 0.5f), b = Add(1.5f, 0.5f), c = Add(2.5f, 0.5f);
    EXPECT_EQ(c, 2);
    // RemoveAgent takes the handle by reference and sets it to -1, so the caller is not left with
    // a stale one.
    crowd.RemoveAgent(a);
    EXPECT_EQ(a, -1);
    crowd.RemoveAgent(b);
    EXPECT_EQ(crowd.GetAgent(1), nullptr);
    // Free slots are reused last in, first out. Slot 0 was freed before slot 1, so the adds get 1,
    // then 0, and then the unused slot 3.
    EXPECT_EQ(Add(3.5f, 0.5f), 1);
    EXPECT_EQ(Add(3.5f, 1.5f), 0);
    EXPECT_EQ(Add(3.5f, 1.5f), 3);
}

TEST_F(CrowdTest, AddingFarFromTheMeshFailsWithoutTakingASlot)
{
    // At y = 50 no polygon is near enough. The capacity still being 0 shows that a failed add does
    // not grow the crowd.
    EXPECT_EQ(Add(0.5f, 0.5f, 50.0f), -1);
    EXPECT_EQ(crowd.GetCapacity(), 0);
    // A manager that was given no mesh refuses the add in the same way.
    CrowdManager empty;
    const float pos[3] = {0.5f, 0.0f, 0.5f};
    EXPECT_EQ(empty.AddAgent(pos, CrowdAgentParams()), -1);
}

TEST_F(CrowdTest, AddedAgentSitsOnTheNearestPointWithADefaultFilter)
{
    CrowdAgentParams params;
    params.includeFlags = 5;
    // Lies over cell 1, 1.5 above the mesh: npos drops to height 0, and the corridor starts as
    // that one polygon.
    const float pos[3] = {1.2f, 1.5f, 0.7f};
    const int handle = crowd.AddAgent(pos, params);
    const CrowdAgent* agent = crowd.GetAgent(handle);
    ASSERT_NE(agent, nullptr);
    EXPECT_EQ(agent->npos[1], 0.0f);
    EXPECT_EQ(agent->corridor.pathCount, 1);
    EXPECT_EQ(agent->corridor.path[0], mesh.GetPolyRef(tile, 1));
    // A negative value means that no distance is stored, so GetRemainingDistance has to work it
    // out.
    EXPECT_EQ(agent->remainingDistance, -1.0f);
    EXPECT_EQ(crowd.GetFilter(handle)->includeFlags, 5u);
}

TEST_F(CrowdTest, RemainingDistanceAtTheTargetIsZero)
{
    const int handle = Add(0.5f, 0.5f);
    // A new agent's target is its own position, so there is nothing left to walk.
    EXPECT_EQ(crowd.GetRemainingDistance(handle), 0.0f);
}

TEST_F(CrowdTest, RemainingDistanceFollowsTheCorners)
{
    const int handle = Add(0.5f, 0.5f);
    CrowdAgent* agent = crowd.GetAgent(handle);
    // The four cells of the first row form a straight corridor along x, so the distance is 3.5 -
    // 0.5 = 3.
    for (int i = 0; i < 4; ++i)
        agent->corridor.path[static_cast<size_t>(i)] = mesh.GetPolyRef(tile, i);
    agent->corridor.pathCount = 4;
    agent->corridor.target[0] = 3.5f;
    EXPECT_FLOAT_EQ(crowd.GetRemainingDistance(handle), 3.0f);
    // Cells 0 and 3 share no edge, so the path cannot be followed to its end. The answer is
    // infinity, not the length of the part that can be walked.
    agent->corridor.pathCount = 2;
    agent->corridor.path[1] = mesh.GetPolyRef(tile, 3);
    EXPECT_TRUE(std::isinf(crowd.GetRemainingDistance(handle)));
}

// The corners of a walk serve later calls only while the corridor and the
// mesh stay as they were walked.
TEST_F(CrowdTest, RemainingDistanceWalksAgainWhenTheCorridorOrTheMeshChanges)
{
    const int handle = Add(0.5f, 0.5f);
    CrowdAgent* agent = crowd.GetAgent(handle);
    for (int i = 0; i < 4; ++i)
        agent->corridor.path[static_cast<size_t>(i)] = mesh.GetPolyRef(tile, i);
    agent->corridor.pathCount = 4;
    agent->corridor.target[0] = 3.5f;
    EXPECT_FLOAT_EQ(crowd.GetRemainingDistance(handle), 3.0f);
    // Nothing changed since the last call, so this one may use the remembered corners and must
    // agree with the first.
    EXPECT_FLOAT_EQ(crowd.GetRemainingDistance(handle), 3.0f);

    // A new target alone has to cause a new walk: 3.25 - 0.5 = 2.75. The remembered corner would
    // still give 3.
    agent->corridor.target[0] = 3.25f;
    EXPECT_FLOAT_EQ(crowd.GetRemainingDistance(handle), 2.75f);
    agent->npos[0] = 1.0f; // the agent's own position is not part of the walk
    EXPECT_FLOAT_EQ(crowd.GetRemainingDistance(handle), 2.25f);
    agent->npos[0] = 0.5f;
    // Cell 5 is (1, 1) and touches cell 2 at a corner only, so the path breaks. Putting cell 3
    // back must bring 2.75 back, so the infinity may not stick.
    agent->corridor.path[3] = mesh.GetPolyRef(tile, 5);
    EXPECT_TRUE(std::isinf(crowd.GetRemainingDistance(handle)));
    agent->corridor.path[3] = mesh.GetPolyRef(tile, 3);
    EXPECT_FLOAT_EQ(crowd.GetRemainingDistance(handle), 2.75f);

    // The new tile lies away from the path and leaves the distance alone, but it changes the mesh
    // version. The memo must then carry the new version, which shows that the corners were walked
    // again.
    NavMeshGridDesc other;
    other.tileX = 1;
    other.originX = 10.0f;
    AddGridTile(mesh, other);
    EXPECT_FLOAT_EQ(crowd.GetRemainingDistance(handle), 2.75f);
    EXPECT_EQ(agent->cornerMemo.meshVersion, mesh.GetMeshVersion());
}

TEST_F(CrowdTest, UnknowableRemainingDistanceLeavesTheCorridorAlone)
{
    const int handle = Add(0.5f, 0.5f);
    CrowdAgent* agent = crowd.GetAgent(handle);
    agent->pathRequest = 2;
    // With an empty corridor the distance cannot be known: the answer is positive infinity, and
    // asking must not repair or refill the corridor.
    agent->corridor.pathCount = 0;
    const float result = crowd.GetRemainingDistance(handle);
    EXPECT_TRUE(std::isinf(result) && result > 0);
    EXPECT_EQ(agent->corridor.pathCount, 0);
    // A stored distance that is not negative is returned as it stands, even though the corridor is
    // still empty.
    agent->remainingDistance = 7.0f;
    EXPECT_EQ(crowd.GetRemainingDistance(handle), 7.0f);
}

TEST_F(CrowdTest, AreaCostsCopyAtMost32)
{
    const int handle = Add(0.5f, 0.5f);
    float costs[40];
    for (int i = 0; i < 40; ++i)
        costs[i] = static_cast<float>(i + 2);
    // The array has 40 entries, but the last one copied is costs[31] = 33. The include flags after
    // it must keep their value, so the copy may not run past the 32 costs.
    crowd.SetAgentAreaCosts(handle, costs, 40);
    const dtQueryFilter* filter = crowd.GetFilter(handle);
    EXPECT_EQ(filter->areaCost[0], 2.0f);
    EXPECT_EQ(filter->areaCost[31], 33.0f);
    EXPECT_EQ(filter->includeFlags, 0xFFFFFFFFu);
    // A count of 0 copies nothing. Had one entry been copied, areaCost[0] would now be 10.
    crowd.SetAgentAreaCosts(handle, costs + 8, 0);
    EXPECT_EQ(filter->areaCost[0], 2.0f);
}

TEST_F(CrowdTest, MovingWalksTheCorridorAndStopsAtTheWall)
{
    const int handle = Add(0.5f, 0.5f);
    // In cell (2, 1), which is index 6. The polygons passed on the way are merged out of the
    // corridor, which leaves the one under the agent.
    const float inside[3] = {2.5f, 0.0f, 1.5f};
    crowd.MoveAgent(handle, inside);
    const CrowdAgent* agent = crowd.GetAgent(handle);
    EXPECT_FLOAT_EQ(agent->npos[0], 2.5f);
    EXPECT_EQ(agent->corridor.path[0], mesh.GetPolyRef(tile, 6));
    EXPECT_EQ(agent->corridor.pathCount, 1);
    // Beyond the mesh, which ends at z = 2, so the agent stops on that edge. Moving also drops the
    // stored distance back to -1.
    const float outside[3] = {2.5f, 0.0f, 5.0f};
    crowd.MoveAgent(handle, outside);
    EXPECT_NEAR(agent->npos[2], 2.0f, 0.001f);
    EXPECT_EQ(agent->remainingDistance, -1.0f);
}

TEST_F(CrowdTest, MaskChangeInvalidatesALongerCorridor)
{
    const int handle = Add(0.5f, 0.5f);
    CrowdAgent* agent = crowd.GetAgent(handle);
    CrowdAgentParams params;
    params.priority = 3;
    // A change of priority does not affect which polygons may be walked, so the corridor stays
    // valid.
    crowd.UpdateAgentParameters(handle, params);
    EXPECT_EQ(agent->params.priority, 3);
    EXPECT_NE(agent->corridor.meshVersion, 0);
    // Lengthened by hand, because a new agent's corridor has one polygon and this test is about a
    // longer one. A meshVersion of 0 marks the corridor as out of date.
    agent->corridor.pathCount = 2;
    params.includeFlags = 2;
    crowd.UpdateAgentParameters(handle, params);
    EXPECT_EQ(crowd.GetFilter(handle)->includeFlags, 2u);
    EXPECT_EQ(agent->corridor.meshVersion, 0);
}

// The merge looks for the furthest polygon that path and visited share, drops the path before it
// and puts what was visited after it in front, newest first. For path 1, 2, 3 and visited 1, 7 the
// shared one is 1, so the result is 7, 1, 2, 3. With nothing shared the path stays as it was.
TEST(PathCorridorMerge, VisitedChainReplacesTheStartOfThePath)
{
    struct Case
    {
        const char* name;
        std::vector<dtPolyRef> path;
        std::vector<dtPolyRef> visited;
        std::vector<dtPolyRef> expected;
    } cases[] = {
        {"forward along the path", {1, 2, 3, 4}, {1, 2, 3}, {3, 4}},
        {"off the path and back", {1, 2, 3}, {1, 9, 2}, {2, 3}},
        {"off the path", {1, 2, 3}, {1, 7}, {7, 1, 2, 3}},
        {"nothing shared", {1, 2}, {5, 6}, {1, 2}},
    };
    for (Case& c : cases)
    {
        std::vector<dtPolyRef> path = c.path;
        // Room for the maximum of 8 passed below, since the merged path can be longer than the old
        // one.
        path.resize(8);
        const int count = MergeCorridorStartMoved(path.data(), static_cast<int>(c.path.size()), 8,
                                                  c.visited.data(), static_cast<int>(c.visited.size()));
        path.resize(static_cast<size_t>(count));
        EXPECT_EQ(path, c.expected) << c.name;
    }
}

TEST(HeightMeshQuery, SnapsToTheHighestSurfaceBelowTheProbe)
{
    // Two triangles, one above the other at heights 0 and 3. The results match a probe that starts
    // 1.0 above the position: from 2.5 it reaches 3.5 and finds 3, from 1.0 it reaches 2 and finds
    // 0, and from -2.0 it reaches -1 and finds nothing, which leaves y alone.
    HeightMeshQuery query(1.0f, 0.1f);
    query.AddMesh({0, 0, 0, 0, 0, 4, 4, 0, 0}, {0, 1, 2});
    query.AddMesh({0, 3, 0, 0, 3, 4, 4, 3, 0}, {0, 1, 2});
    struct Case
    {
        float y;
        bool found;
        float expected;
    } cases[] = {{2.5f, true, 3.0f}, {1.0f, true, 0.0f}, {-2.0f, false, -2.0f}};
    for (const Case& c : cases)
    {
        float pos[3] = {1.0f, c.y, 1.0f};
        EXPECT_EQ(query.SetPositionHeight(pos), c.found) << c.y;
        EXPECT_FLOAT_EQ(pos[1], c.expected) << c.y;
    }
    // Outside both triangles in x and z, so no height is found however high the probe starts.
    float away[3] = {10.0f, 5.0f, 10.0f};
    EXPECT_FALSE(query.SetPositionHeight(away));
}
