/*
 * Tests the mesh queries on small generated tiles of unit cells: reference checks, nearest
 * polygon, heights, box queries, portals, straight paths, moves along the surface and the node
 * pool. Most tests build a mesh, attach a query to it and compare status words, references and
 * points with values worked out from the cell layout. Cells are numbered row by row along x.
 * Status words are often compared whole, because a query can succeed and still report a short
 * buffer or a partial result.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "Runtime/Physics/Navigation/NavMeshQuery.h"
#include "Runtime/Physics/Navigation/tests/NavMeshTileBuilder.h"

namespace
{
// A mesh with one tile and a query attached to it. The query is given the mesh's address, so the
// two belong together for as long as the struct lives.
struct GridMesh
{
    explicit GridMesh(const NavMeshGridDesc& desc) : mesh(1000.0f)
    {
        tile = AddGridTile(mesh, desc);
        query.init(&mesh, 256);
    }
    // Builds the reference from the mesh itself, so tests name cells by index and need not know
    // the tile's salt.
    dtPolyRef Poly(int index) const { return mesh.GetPolyRef(tile, index); }

    dtNavMesh mesh;
    dtNavMeshQuery query;
    int tile = 0;
};

// A row of unit cells along x, one cell deep: z runs from 0 to 1 and cell i covers x from i to i +
// 1.
NavMeshGridDesc Strip(int cells, bool detail = true)
{
    NavMeshGridDesc desc;
    desc.cellsX = cells;
    desc.withDetail = detail;
    return desc;
}
} // namespace

TEST(NavMeshQuery, ReferenceChecksAnswerTheirStatusWords)
{
    GridMesh grid(Strip(2));
    const dtPolyRef good = grid.Poly(1);
    uint32_t salt, tile, type, poly;
    // A valid reference is taken apart so that the cases below can spoil chosen parts of it and
    // keep the salt that the mesh gave out.
    dtNavMesh::DecodePolyRef(good, salt, tile, type, poly);
    // A reference of 0 means no polygon and gives a plain failure, while one that points nowhere
    // also reports an invalid parameter. The strip has polygons 0 and 1, so polygon 2 is the first
    // one out of range.
    struct Case
    {
        const char* name;
        dtPolyRef ref;
        dtStatus expected;
    } cases[] = {
        {"zero", 0, DT_FAILURE},
        {"tile beyond count", dtNavMesh::EncodePolyRef(salt, 5, DT_POLYTYPE_GROUND, 0),
         DT_FAILURE | DT_INVALID_PARAM},
        {"other salt", dtNavMesh::EncodePolyRef(salt + 1, tile, DT_POLYTYPE_GROUND, poly),
         DT_FAILURE | DT_INVALID_PARAM},
        {"polygon beyond count", dtNavMesh::EncodePolyRef(salt, tile, DT_POLYTYPE_GROUND, 2),
         DT_FAILURE | DT_INVALID_PARAM},
        {"off-mesh beyond array", dtNavMesh::EncodePolyRef(1, 0, DT_POLYTYPE_OFFMESH_LINK, 0),
         DT_FAILURE | DT_INVALID_PARAM},
        {"valid", good, DT_SUCCESS},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(grid.mesh.CheckPolyRef(c.ref), c.expected) << c.name;
        const float pos[3] = {0.5f, 0.0f, 0.5f};
        float height;
        // Other queries must turn down the same references, whatever detail they give in their
        // status.
        const dtStatus heightStatus = grid.query.getPolyHeight(c.ref, pos, &height);
        EXPECT_EQ(dtStatusSucceed(heightStatus), c.expected == DT_SUCCESS) << c.name;
    }
    // Fixes the bit layout: polygon in bits 0 to 15, type from bit 16, tile from bit 20 and salt
    // from bit 48. The parts here make up 0xABCD123456719876.
    EXPECT_EQ(dtNavMesh::EncodePolyRef(0xABCD, 0x1234567, 1, 0x9876),
              (0xABCDull << 48) | (0x1234567ull << 20) | (1ull << 16) | 0x9876ull);
}

TEST(NavMeshQuery, FindNearestPolyOverEmptySpaceSucceedsWithNothing)
{
    GridMesh grid(Strip(2));
    const float center[3] = {500.0f, 0.0f, 500.0f};
    const float extents[3] = {1.0f, 1.0f, 1.0f};
    // The reference and the point start with other values, so the zeros checked below must have
    // been written by the query. Finding nothing counts as success, so a caller has to test the
    // reference.
    dtPolyRef ref = 123;
    float point[3] = {9.0f, 9.0f, 9.0f};
    EXPECT_EQ(grid.query.findNearestPoly(center, extents, dtQueryFilter(), &ref, point), DT_SUCCESS);
    EXPECT_EQ(ref, 0u);
    EXPECT_EQ(point[0], 0.0f);
    EXPECT_EQ(point[1], 0.0f);
    EXPECT_EQ(point[2], 0.0f);
}

TEST(NavMeshQuery, FindNearestPolySkipsPolygonsTheFilterExcludes)
{
    NavMeshGridDesc desc = Strip(2);
    // The polygons carry flag 2. A filter that includes flag 1 shares no bit with them and finds
    // nothing, while one that includes 2 finds cell 0, which lies under the center.
    desc.flags = 2;
    GridMesh grid(desc);
    const float center[3] = {0.5f, 0.2f, 0.5f};
    const float extents[3] = {2.0f, 2.0f, 2.0f};
    dtQueryFilter filter;
    filter.includeFlags = 1;
    dtPolyRef ref = 0;
    float point[3];
    grid.query.findNearestPoly(center, extents, filter, &ref, point);
    EXPECT_EQ(ref, 0u);
    filter.includeFlags = 2;
    grid.query.findNearestPoly(center, extents, filter, &ref, point);
    EXPECT_EQ(ref, grid.Poly(0));
    EXPECT_FLOAT_EQ(point[1], 0.0f);
}

TEST(NavMeshQuery, GetPolyHeightWithoutDetailTrianglesIsTheLargestFloat)
{
    GridMesh grid(Strip(1, false));
    const float pos[3] = {0.5f, 3.0f, 0.5f};
    float height = 0.0f;
    EXPECT_EQ(grid.query.getPolyHeight(grid.Poly(0), pos, &height), DT_SUCCESS);
    // The largest float stands for no height found. The status is still success, so the status
    // alone does not tell a caller that the height can be used.
    EXPECT_EQ(height, 3.4028235e38f);
}

TEST(NavMeshQuery, GetPolyHeightOnAndBesideDetailTriangles)
{
    NavMeshGridDesc desc = Strip(1);
    desc.height = 2.5f;
    GridMesh grid(desc);
    // The cell ends at x = 1, so 0.5 lies on its detail triangles and 3.0 beside them. Beside them
    // the height comes from the nearest part of the detail, which is flat at 2.5.
    for (float x : {0.5f, 3.0f})
    {
        const float pos[3] = {x, 10.0f, 0.25f};
        float height = 0.0f;
        EXPECT_EQ(grid.query.getPolyHeight(grid.Poly(0), pos, &height), DT_SUCCESS);
        EXPECT_FLOAT_EQ(height, 2.5f) << x;
    }
}

TEST(NavMeshQuery, FindNearestPolyGivesTheSameAnswerWithAndWithoutBVTree)
{
    NavMeshGridDesc desc;
    desc.cellsX = 20;
    desc.cellsZ = 15;
    GridMesh withTree(desc);
    desc.withBVTree = false;
    GridMesh withoutTree(desc);
    // Makes sure the two meshes really differ in having a tree; otherwise the comparison would
    // prove nothing.
    ASSERT_GT(withTree.mesh.GetTile(0).header.bvNodeCount, 0);
    ASSERT_EQ(withoutTree.mesh.GetTile(0).header.bvNodeCount, 0);

    std::mt19937 random(7);
    // The points lie over the mesh and at most 0.5 from its height, within the y extent of 1.0, so
    // each query must find a polygon.
    std::uniform_real_distribution<float> x(0.0f, 20.0f), z(0.0f, 15.0f), y(-0.5f, 0.5f), e(0.05f, 3.0f);
    for (int i = 0; i < 1000; ++i)
    {
        const float center[3] = {x(random), y(random), z(random)};
        const float extents[3] = {e(random), 1.0f, e(random)};
        dtPolyRef a = 0, b = 0;
        float pa[3], pb[3];
        ASSERT_EQ(withTree.query.findNearestPoly(center, extents, dtQueryFilter(), &a, pa), DT_SUCCESS);
        ASSERT_EQ(withoutTree.query.findNearestPoly(center, extents, dtQueryFilter(), &b, pb), DT_SUCCESS);
        ASSERT_NE(a, 0u);
        // Compared without tolerance. A box can cover several cells, so both searches must also
        // choose the same one when distances are equal.
        ASSERT_EQ(a, b) << i;
        ASSERT_EQ(pa[0], pb[0]);
        ASSERT_EQ(pa[1], pb[1]);
        ASSERT_EQ(pa[2], pb[2]);
    }
}

TEST(NavMeshQuery, QueryPolygonsFindsPolygonsOfNeighbouringTilesThroughTheHash)
{
    // The tile size of 4 matches the 4 x 4 unit cells per tile and the origins below. The box
    // query finds tiles by their grid position, so the two have to agree.
    dtNavMesh mesh(4.0f);
    for (int tz = -1; tz <= 1; ++tz)
    {
        for (int tx = -1; tx <= 1; ++tx)
        {
            NavMeshGridDesc desc;
            desc.cellsX = desc.cellsZ = 4;
            desc.tileX = tx;
            desc.tileZ = tz;
            desc.originX = static_cast<float>(tx) * 4.0f;
            desc.originZ = static_cast<float>(tz) * 4.0f;
            AddGridTile(mesh, desc);
        }
    }
    dtNavMeshQuery query;
    query.init(&mesh, 64);
    // Adds up the polygons over the batches, since one query may call process more than once.
    struct Counter : dtQueryCallback
    {
        void process(const dtMeshTile*, const dtPoly* const*, const dtPolyRef*, int count) override
        {
            total += count;
            largestBatch = std::max(largestBatch, count);
        }
        int total = 0;
        int largestBatch = 0;
    } counter;
    // The box covers x and z from -3.5 to 3.5: 7 x 7 whole cells plus the cells it touches.
    const float center[3] = {0.0f, 0.0f, 0.0f};
    const float extents[3] = {3.5f, 0.5f, 3.5f};
    EXPECT_EQ(query.queryPolygons(center, extents, counter), DT_SUCCESS);
    // On each axis the cells from -4 to 4 touch the box, so 8 x 8 = 64. They come from the four
    // tiles around the origin, 16 each; the tiles that start at 4 lie outside.
    EXPECT_EQ(counter.total, 64);
    // The 64 polygons must arrive in batches of 32 at most, so a callback can rely on that limit.
    EXPECT_LE(counter.largestBatch, 32);
}

TEST(NavMeshQuery, PortalNarrowedByLinkBytesSpansThatPartOfTheEdge)
{
    dtNavMesh mesh(1000.0f);
    NavMeshGridDesc desc;
    const int a = AddGridTile(mesh, desc);
    desc.originX = 1.0f;
    desc.tileX = 1;
    const int b = AddGridTile(mesh, desc);
    const dtPolyRef left = mesh.GetPolyRef(a, 0), right = mesh.GetPolyRef(b, 0);
    // Links the left polygon to the right one in that direction only. The bytes 64 and 191 are
    // fractions of the edge out of 255, so the opening covers about the middle half.
    LinkBoundaryEdge(mesh, left, kNavEdgeEast, right, 64, 191);
    dtNavMeshQuery query;
    query.init(&mesh, 64);

    float l[3], r[3];
    ASSERT_EQ(query.getPortalPoints(left, right, l, r), DT_SUCCESS);
    // The east edge runs from (1, 1) down to (1, 0).
    EXPECT_FLOAT_EQ(l[0], 1.0f);
    // Measured from the edge's first vertex, which is at z = 1: the left end lies at about 0.749
    // and the right end at about 0.251.
    EXPECT_FLOAT_EQ(l[2], 1.0f - 64.0f / 255.0f);
    EXPECT_FLOAT_EQ(r[2], 1.0f - 191.0f / 255.0f);
    // There is no link back from right to left, so the opposite direction has no portal.
    EXPECT_EQ(query.getPortalPoints(right, left, l, r), DT_FAILURE | DT_INVALID_PARAM);
    EXPECT_EQ(query.getPortalPoints(0, left, l, r), DT_FAILURE | DT_INVALID_PARAM);
}

TEST(NavMeshQuery, PortalOntoAnOffMeshLinkIsItsEndPoint)
{
    GridMesh grid(Strip(3));
    const float start[3] = {0.5f, 0.0f, 0.5f}, end[3] = {2.5f, 0.0f, 0.5f};
    const dtPolyRef link = AddOffMeshLinkBetween(grid.mesh, start, end, grid.Poly(0), grid.Poly(2));
    float l[3], r[3];
    // Entering the link, the portal shrinks to the point where the link starts; leaving it, to the
    // point where it ends.
    ASSERT_EQ(grid.query.getPortalPoints(grid.Poly(0), link, l, r), DT_SUCCESS);
    EXPECT_FLOAT_EQ(l[0], 0.5f);
    ASSERT_EQ(grid.query.getPortalPoints(link, grid.Poly(2), l, r), DT_SUCCESS);
    EXPECT_FLOAT_EQ(r[0], 2.5f);
    // Cell 1 lies under the link but is not joined to it. Both references are valid, so this is a
    // plain failure without the invalid parameter bit.
    EXPECT_EQ(grid.query.getPortalPoints(grid.Poly(1), link, l, r), DT_FAILURE);
    const float mid[3] = {1.5f, 0.0f, 0.5f};
    float height;
    // A link has no surface of its own, so its height comes from its two end points, both at 0
    // here.
    EXPECT_EQ(grid.query.getPolyHeight(link, mid, &height), DT_SUCCESS);
    EXPECT_FLOAT_EQ(height, 0.0f);
}

TEST(NavMeshQuery, ClosestPointWithoutANearestEdgeIsThePositionItself)
{
    // No edge is nearer than the largest float: a position without an x, or
    // a polygon without vertices. The answer is the position, never the
    // caller's untouched buffer.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct
    {
        const char* name;
        bool noVertices;
        float pos[3];
    } cases[] = {
        {"position without an x", false, {nan, 0.0f, 0.5f}},
        {"polygon without vertices", true, {3.0f, 0.0f, 0.5f}},
    };
    // NaN does not compare equal to itself, so two NaNs have to be accepted separately.
    const auto same = [](float a, float b) { return a == b || (std::isnan(a) && std::isnan(b)); };
    for (const auto& c : cases)
    {
        // A new mesh per case, because the next step can damage its polygon.
        GridMesh grid(Strip(1, false));
        if (c.noVertices)
            grid.mesh.GetTileForEdit(grid.tile).polys[0].vertCount = 0;
        // -7 appears in no test position, so an output that was left unwritten shows up in the
        // comparison.
        float boundary[3] = {-7.0f, -7.0f, -7.0f};
        float onPoly[3] = {-7.0f, -7.0f, -7.0f};
        EXPECT_EQ(grid.query.closestPointOnPolyBoundary(grid.Poly(0), c.pos, boundary), DT_SUCCESS) << c.name;
        EXPECT_EQ(grid.query.closestPointOnPoly(grid.Poly(0), c.pos, onPoly), DT_SUCCESS) << c.name;
        for (int k = 0; k < 3; ++k)
        {
            EXPECT_TRUE(same(boundary[k], c.pos[k])) << c.name << " boundary " << k << ": " << boundary[k];
            EXPECT_TRUE(same(onPoly[k], c.pos[k])) << c.name << " on polygon " << k << ": " << onPoly[k];
        }
    }
}

TEST(NavMeshQuery, StraightPathOverOnePolygon)
{
    GridMesh grid(Strip(1));
    const dtPolyRef path[1] = {grid.Poly(0)};
    const float start[3] = {0.2f, 0.0f, 0.2f}, end[3] = {0.8f, 0.0f, 0.8f};
    float points[3 * 4];
    uint8_t flags[4];
    dtPolyRef refs[4];
    int count = 0;

    // Room for one point: the start is stored, and the extra status bit tells the caller that the
    // path was cut off.
    EXPECT_EQ(grid.query.findStraightPath(start, end, path, 1, points, flags, refs, &count, 1),
              DT_SUCCESS | DT_BUFFER_TOO_SMALL);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(flags[0], DT_STRAIGHTPATH_START);
    EXPECT_EQ(refs[0], path[0]);
    EXPECT_FLOAT_EQ(points[0], 0.2f);

    // With start and end the same, one point is the whole path. It is marked as the end, has no
    // polygon and fits the buffer, so the status is plain success.
    EXPECT_EQ(grid.query.findStraightPath(start, start, path, 1, points, flags, refs, &count, 1), DT_SUCCESS);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(flags[0], DT_STRAIGHTPATH_END);
    EXPECT_EQ(refs[0], 0u);

    EXPECT_EQ(grid.query.findStraightPath(start, end, path, 1, points, flags, refs, &count, 4), DT_SUCCESS);
    EXPECT_EQ(count, 2);
}

TEST(NavMeshQuery, StraightPathTurnsAtTheInnerCorner)
{
    // An L of three cells: (0, 0), (1, 0), (1, 1).
    NavMeshGridDesc desc;
    desc.cellsX = desc.cellsZ = 2;
    GridMesh grid(desc);
    const dtPolyRef path[3] = {grid.Poly(0), grid.Poly(1), grid.Poly(3)};
    // The direct line would cross x = 1 at z = 1.3, but cells 0 and 1 share that edge only up to z
    // = 1, so the path has to bend at (1, 1).
    const float start[3] = {0.2f, 0.0f, 0.8f}, end[3] = {1.8f, 0.0f, 1.8f};
    float points[3 * 8];
    uint8_t flags[8];
    dtPolyRef refs[8];
    int count = 0;
    // Without the corner polygon 2 the straight line is blocked only on the real path;
    // the funnel over these portals pulls the line through (1, 1).
    ASSERT_EQ(grid.query.findStraightPath(start, end, path, 3, points, flags, refs, &count, 8), DT_SUCCESS);
    ASSERT_EQ(count, 3);
    // Each point takes three floats, so indices 3 and 5 are the x and z of the second point.
    EXPECT_FLOAT_EQ(points[3], 1.0f);
    EXPECT_FLOAT_EQ(points[5], 1.0f);
    EXPECT_EQ(flags[1], 0);
    EXPECT_EQ(flags[2], DT_STRAIGHTPATH_END);

    // Cells 0 and 3 touch at a corner only, so there is no portal between them. The path then
    // stops inside cell 0, the last polygon reached, and reports a partial result.
    const dtPolyRef broken[2] = {grid.Poly(0), grid.Poly(3)};
    EXPECT_EQ(grid.query.findStraightPath(start, end, broken, 2, points, flags, refs, &count, 8),
              DT_SUCCESS | DT_PARTIAL_RESULT);
    ASSERT_EQ(count, 2);
    EXPECT_EQ(refs[1], grid.Poly(0));
}

TEST(NavMeshQuery, MoveAlongSurfaceStopsOnTheWall)
{
    GridMesh grid(Strip(2));
    // The end lies outside the strip, which stops at z = 1. The move slides along that wall and
    // still reaches x = 1.5, so it crosses from cell 0 to cell 1.
    const float start[3] = {0.5f, 0.0f, 0.5f}, end[3] = {1.5f, 0.0f, 3.0f};
    float result[3];
    dtPolyRef visited[8];
    int count = 0;
    EXPECT_EQ(
        grid.query.moveAlongSurface(grid.Poly(0), start, end, dtQueryFilter(), result, visited, &count, 8),
        DT_SUCCESS);
    EXPECT_NEAR(result[2], 1.0f, 0.001f);
    EXPECT_NEAR(result[0], 1.5f, 0.001f);
    ASSERT_EQ(count, 2);
    EXPECT_EQ(visited[0], grid.Poly(0));
    EXPECT_EQ(visited[1], grid.Poly(1));

    // A start reference of 0 fails, and so does a start polygon that the filter does not let
    // through.
    EXPECT_EQ(grid.query.moveAlongSurface(0, start, end, dtQueryFilter(), result, visited, &count, 8),
              DT_FAILURE);
    dtQueryFilter none;
    none.includeFlags = 0;
    EXPECT_EQ(grid.query.moveAlongSurface(grid.Poly(0), start, end, none, result, visited, &count, 8),
              DT_FAILURE);
}

TEST(NavMeshQuery, MoveAlongSurfaceVisitsAtMost48Polygons)
{
    GridMesh grid(Strip(100));
    // The target is 99 cells away, far more than one move searches. The move still succeeds and
    // ends at the nearest point it reached.
    const float start[3] = {0.5f, 0.0f, 0.5f}, end[3] = {99.5f, 0.0f, 0.5f};
    float result[3];
    dtPolyRef visited[100];
    int count = 0;
    EXPECT_EQ(
        grid.query.moveAlongSurface(grid.Poly(0), start, end, dtQueryFilter(), result, visited, &count, 100),
        DT_SUCCESS);
    EXPECT_LE(count, 48);
    // The visited list must be a chain without gaps from the start cell, so its last entry is the
    // cell numbered count - 1. 48 cells end at x = 48.
    EXPECT_EQ(visited[count - 1], grid.Poly(count - 1));
    EXPECT_LE(result[0], 48.0f);

    // A short output buffer keeps the first polygons of the walk, in order from the start, and
    // reports that the rest did not fit.
    EXPECT_EQ(
        grid.query.moveAlongSurface(grid.Poly(0), start, end, dtQueryFilter(), result, visited, &count, 3),
        DT_SUCCESS | DT_BUFFER_TOO_SMALL);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(visited[0], grid.Poly(0));
    EXPECT_EQ(visited[2], grid.Poly(2));
}

TEST(NavNodePool, FindsNodesAgainAndAnswersNoneWhenFull)
{
    // Four nodes in two hash buckets, so buckets have to be shared and lookups must follow a
    // chain.
    dtNodePool pool(4, 2);
    dtNode* first = pool.getNode(11);
    ASSERT_NE(first, nullptr);
    first->cost = 5.0f;
    for (dtPolyRef ref : {22u, 33u, 44u})
        ASSERT_NE(pool.getNode(ref), nullptr);
    // The pool is full, so a new reference gets null, which callers have to handle. A reference
    // that is already there still returns its own node.
    EXPECT_EQ(pool.getNode(55), nullptr);
    EXPECT_EQ(pool.getNode(11), first);
    EXPECT_EQ(pool.findNode(11)->cost, 5.0f);
    // The index and the pointer must lead to each other, as a node names its parent by index.
    EXPECT_EQ(pool.getNodeAtIdx(pool.getNodeIdx(first)), first);
    pool.clear();
    EXPECT_EQ(pool.findNode(11), nullptr);
    // After clear the storage is used again. The cost of 5 written earlier may not show in a node
    // that is handed out for a new reference.
    dtNode* fresh = pool.getNode(66);
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->cost, 0.0f);
    EXPECT_EQ(fresh->parentAndFlags, 0u);
}
