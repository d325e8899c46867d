// The concrete colliders' shapes: the convex check, boxes, edges and
// polygons, and their serialized forms.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "Runtime/Physics/Physics2D/Box2DGuard.h"
#include "Runtime/Physics/Physics2D/BoxCollider2D.h"
#include "Runtime/Physics/Physics2D/ConvexPolygonCheck.h"
#include "Runtime/Physics/Physics2D/EdgeCollider2D.h"
#include "Runtime/Physics/Physics2D/Physics2DWorld.h"
#include "Runtime/Physics/Physics2D/PolygonCollider2D.h"
#include "Runtime/Physics/Physics2D/tests/Physics2DTestSupport.h"
#include "Runtime/Player/Loop/PlayerLoopHooks.h"
#include "Runtime/Serialize/MathTransfers.h"
#include "Runtime/Serialize/PPtrTransfer.h"

namespace
{
using Collider2DShapeTest = Physics2DTest;

// A plain test without the physics fixture: the check works on points and needs no world.
TEST(ConvexPolygonCheck, AcceptsOnlyWhatThePolygonSetUpTakes)
{
    const float kPi = 3.14159265f;
    struct Case
    {
        const char* what;
        std::vector<Vector2f> points;
        bool valid;
    };
    // Eight points are the most a library polygon takes, so the octagon sits on the limit and the
    // nonagon is one past it.
    std::vector<Vector2f> octagon, nonagon;
    for (int i = 0; i < 9; ++i)
    {
        const float a = 2.0f * kPi * static_cast<float>(i) / 9.0f;
        nonagon.push_back(Vector2f(std::cos(a), std::sin(a)));
        if (i < 8)
        {
            const float b = 2.0f * kPi * static_cast<float>(i) / 8.0f;
            octagon.push_back(Vector2f(std::cos(b), std::sin(b)));
        }
    }
    // In the welded case all points lie within 0.0025 of the first and collapse into it. The thin
    // triangle has an area of 0.5 * 1 * 1e-7 = 5e-8, below the float epsilon of about 1.2e-7. The
    // concave quad passes because (1, 0.5) lies inside the triangle of the other three and drops
    // out of the hull.
    const Case cases[] = {
        {"two points", {{0, 0}, {1, 0}}, false},
        {"nine points", nonagon, false},
        {"welded below 0.0025", {{0, 0}, {0.002f, 0}, {0, 0.002f}, {0.001f, 0.001f}}, false},
        {"collinear", {{0, 0}, {1, 0}, {2, 0}, {3, 0}}, false},
        {"area below epsilon", {{0, 0}, {1, 0}, {0.5f, 1e-7f}}, false},
        {"a square", {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, true},
        {"a regular octagon", octagon, true},
        {"a concave quad is hulled", {{0, 0}, {2, 0}, {1, 0.5f}, {1, 2}}, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.valid, IsValidConvexPolygon(c.points.data(), static_cast<int>(c.points.size())))
            << c.what;
}

TEST_F(Collider2DShapeTest, DegenerateBoxesBuildNothing)
{
    BoxCollider2D& tiny = MakeCollider<BoxCollider2D>();
    tiny.SetSize(Vector2f(0.0f, 0.0f));
    // The zero size is raised to the minimum and stored, yet a box that small still gives no
    // shape.
    EXPECT_EQ(1e-4f, tiny.GetSize().x);
    // In these tests state 0 means the shape was built, 1 that nothing was built, and 2 that some
    // pieces were dropped while others remain.
    EXPECT_EQ(1, tiny.GetShapeState());
    EXPECT_TRUE(tiny.GetFixtures().empty());

    BoxCollider2D& flat = MakeCollider<BoxCollider2D>();
    // One zero axis is enough to flatten the box, although its own size is untouched.
    flat.GetGameObject().GetTransform().SetLocalScale(Vector3f(1.0f, 0.0f, 1.0f));
    EXPECT_EQ(1, flat.GetShapeState());
    EXPECT_TRUE(flat.GetFixtures().empty());
    // No rebuild is asked for here: changing the scale is enough to bring the shape back.
    flat.GetGameObject().GetTransform().SetLocalScale(Vector3f(2.0f, 1.0f, 1.0f));
    EXPECT_EQ(0, flat.GetShapeState());
    EXPECT_EQ(1u, flat.GetFixtures().size());
}

TEST_F(Collider2DShapeTest, SetSizeKeepsAxesAboveTheMinimum)
{
    BoxCollider2D& box = MakeCollider<BoxCollider2D>();
    box.SetSize(Vector2f(0.5f, -3.0f));
    EXPECT_EQ(0.5f, box.GetSize().x);
    // A negative size is raised to the minimum, not mirrored to 3.
    EXPECT_EQ(1e-4f, box.GetSize().y);
    // A NaN makes no measurable change: nothing is stored.
    box.SetSize(Vector2f(std::nanf(""), 2.0f));
    EXPECT_EQ(0.5f, box.GetSize().x);
    box.SetSize(Vector2f(2.0f, 3.0f));
    // The cast relies on a box being built as a polygon shape, which the four vertices below bear
    // out.
    const b2PolygonShape* shape = static_cast<const b2PolygonShape*>(box.GetFixtures()[0]->GetShape());
    EXPECT_EQ(4, shape->m_count);
    // The library's own skin radius for polygons, twice its linear slop of 0.005.
    EXPECT_FLOAT_EQ(0.01f, shape->m_radius);
}

// Writes the fields a version 1 box had, by name and in order, so that ReadConverting can load
// them into today's collider. It differs from the current form in storing m_Center, which has to
// end up as the offset.
struct StoredBoxVersion1
{
    PPtr<Object> gameObject;
    uint8_t enabled = 1;
    float density = 1.0f;
    PPtr<Object> material;
    bool trigger = false;
    bool usedByEffector = false;
    Vector2f size{3.0f, 4.0f};
    Vector2f center{2.0f, 3.0f};

    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        // The version is what marks the data as old for the reader.
        transfer.SetVersion(1);
        transfer.Transfer(gameObject, "m_GameObject");
        transfer.Transfer(enabled, "m_Enabled");
        // Pads the single enabled byte so that the density starts on an aligned position; the two
        // flags further down are padded in the same way.
        transfer.Align();
        transfer.Transfer(density, "m_Density");
        transfer.Transfer(material, "m_Material");
        transfer.Transfer(trigger, "m_IsTrigger");
        transfer.Transfer(usedByEffector, "m_UsedByEffector");
        transfer.Align();
        transfer.Transfer(size, "m_Size");
        transfer.Transfer(center, "m_Center");
    }
};

TEST_F(Collider2DShapeTest, OldBoxDataLoadsTheCentreAsTheOffset)
{
    BoxCollider2D& box = MakeCollider<BoxCollider2D>();
    StoredBoxVersion1 stored;
    ReadConverting(box, stored, "BoxCollider2D");
    EXPECT_EQ(2.0f, box.GetOffset().x);
    EXPECT_EQ(3.0f, box.GetOffset().y);
    EXPECT_EQ(3.0f, box.GetSize().x);

    // Reads into the same box, whose offset is (2, 3) by now. An x of 0 therefore shows that the
    // infinite value was replaced, not that the old offset was kept.
    stored.center = Vector2f(std::numeric_limits<float>::infinity(), 1.0f);
    ReadConverting(box, stored, "BoxCollider2D");
    EXPECT_EQ(0.0f, box.GetOffset().x);
}

TEST_F(Collider2DShapeTest, EdgePointsAreWeldedAndNonFinitePointsDropTheShape)
{
    const float nan = std::nanf("");
    struct Case
    {
        const char* what;
        std::vector<Vector2f> points;
        int state;
        int segments;
    };
    // The segments are counted after welding: three points with the first one repeated leave two
    // points and one segment. A non-finite point drops the whole edge, even where the other points
    // would make a line.
    const Case cases[] = {
        {"too close", {{0, 0}, {0.005f, 0}}, 1, 0},
        {"a middle point repeating the first", {{0, 0}, {0, 0}, {1, 0}}, 0, 1},
        {"three points", {{0, 0}, {1, 0}, {1, 1}}, 0, 2},
        {"a NaN point", {{0, 0}, {nan, 1}, {1, 0}}, 1, 0},
        {"an infinite point", {{0, 0}, {1, std::numeric_limits<float>::infinity()}}, 1, 0},
    };
    for (const Case& c : cases)
    {
        EdgeCollider2D& edge = MakeCollider<EdgeCollider2D>();
        // True means the points were taken, not that a shape came of them: the cases with state 1
        // return true as well.
        ASSERT_TRUE(edge.SetPoints(c.points.data(), c.points.size())) << c.what;
        EXPECT_EQ(c.state, edge.GetShapeState()) << c.what;
        if (c.segments == 0)
        {
            EXPECT_TRUE(edge.GetFixtures().empty()) << c.what;
            continue;
        }
        ASSERT_EQ(1u, edge.GetFixtures().size()) << c.what;
        // All segments share one fixture, and the children of its shape are the segments.
        EXPECT_EQ(c.segments, edge.GetFixtures()[0]->GetShape()->GetChildCount()) << c.what;
    }
    EdgeCollider2D& edge = MakeCollider<EdgeCollider2D>();
    const Vector2f one[1] = {Vector2f(0, 0)};
    // A single point is refused outright, and the two default points stay in place.
    EXPECT_FALSE(edge.SetPoints(one, 1));
    EXPECT_EQ(2u, edge.GetPoints().size());
}

// Stored polygon data whose paths can be written under either of two names. All other fields are
// the same for both, so the tests select the form through pathsName alone.
struct StoredPolygon
{
    PPtr<Object> gameObject;
    uint8_t enabled = 1;
    float density = 1.0f;
    PPtr<Object> material;
    bool trigger = false;
    bool usedByEffector = false;
    Vector2f offset{0.0f, 0.0f};
    // The default is the old name; PolygonsSplitIntoConvexPieces switches to m_Points before it
    // reads.
    const char* pathsName = "m_Poly";
    struct Paths
    {
        dynamic_array<dynamic_array<Vector2f>> m_Paths{kMemTempAlloc};
        static const char* GetTypeString() { return "Polygon2D"; }
        template <class TransferFunction> void Transfer(TransferFunction& transfer)
        {
            transfer.Transfer(m_Paths, "m_Paths");
        }
    } poly;

    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(gameObject, "m_GameObject");
        transfer.Transfer(enabled, "m_Enabled");
        transfer.Align();
        transfer.Transfer(density, "m_Density");
        transfer.Transfer(material, "m_Material");
        transfer.Transfer(trigger, "m_IsTrigger");
        transfer.Transfer(usedByEffector, "m_UsedByEffector");
        transfer.Align();
        transfer.Transfer(offset, "m_Offset");
        transfer.Transfer(poly, pathsName);
    }
};

TEST_F(Collider2DShapeTest, PolygonsSplitIntoConvexPieces)
{
    struct Case
    {
        const char* what;
        std::vector<std::vector<Vector2f>> paths;
        int state;
        size_t minimumPieces;
        size_t maximumPieces;
    };
    // Piece counts are given as a range where the split may be done in several ways: an L needs at
    // least two convex pieces. A path with too few points or a coordinate beyond 1e6 drops the
    // whole shape, even if another path is a good square.
    const Case cases[] = {
        {"a square", {{{0, 0}, {0, 1}, {1, 1}, {1, 0}}}, 0, 1, 1},
        {"an L shape", {{{0, 0}, {0, 2}, {1, 2}, {1, 1}, {2, 1}, {2, 0}}}, 0, 2, 4},
        {"a duplicate vertex", {{{0, 0}, {0, 1}, {0, 1}, {1, 1}, {1, 0}}}, 0, 1, 1},
        {"a first path of two points", {{{0, 0}, {1, 0}}, {{0, 0}, {0, 1}, {1, 1}, {1, 0}}}, 1, 0, 0},
        {"a path beyond 1e6", {{{0, 0}, {0, 1}, {2e6f, 1}, {1, 0}}}, 1, 0, 0},
        // The sliver's first and last points lie within the weld distance:
        // the piece degenerates to two points; the square stays.
        {"a sliver", {{{0, 0}, {0, 1}, {1, 1}, {1, 0}}, {{3, 0}, {6, 0}, {3.001f, 0.001f}}}, 2, 1, 1},
    };
    for (const Case& c : cases)
    {
        PolygonCollider2D& polygon = MakeCollider<PolygonCollider2D>();
        // Makes sure there is a shape to lose, so an empty result below comes from the loaded
        // paths.
        ASSERT_EQ(1u, polygon.GetFixtures().size()) << "the default pentagon";
        StoredPolygon stored;
        stored.pathsName = "m_Points";
        stored.poly.m_Paths.resize_initialized(c.paths.size());
        for (size_t i = 0; i < c.paths.size(); ++i)
            stored.poly.m_Paths[i].assign(c.paths[i].begin(), c.paths[i].end());
        ReadConverting(polygon, stored, "PolygonCollider2D");
        // Rebuilds from the loaded paths before the checks, so the state and the pieces below do
        // not belong to the default pentagon.
        polygon.RecreateShapes(true, nullptr);
        EXPECT_EQ(c.state, polygon.GetShapeState()) << c.what;
        EXPECT_GE(polygon.GetFixtures().size(), c.minimumPieces) << c.what;
        EXPECT_LE(polygon.GetFixtures().size(), c.maximumPieces) << c.what;
    }
}

TEST_F(Collider2DShapeTest, OldPolygonDataIsReadUnderItsOldName)
{
    StoredPolygon stored;
    stored.poly.m_Paths.resize_initialized(1);
    stored.poly.m_Paths[0].assign({Vector2f(0, 0), Vector2f(0, 2), Vector2f(2, 2), Vector2f(2, 0)});
    PolygonCollider2D& polygon = MakeCollider<PolygonCollider2D>();
    ReadConverting(polygon, stored, "PolygonCollider2D");
    // The default is also a single path, but with five points, so the four points checked next
    // show that the stored path replaced it.
    ASSERT_EQ(1u, polygon.GetPolygon().GetPathCount());
    EXPECT_EQ(4u, polygon.GetPolygon().GetPath(0).size());
    EXPECT_EQ(2.0f, polygon.GetPolygon().GetPath(0)[2].x);
}

TEST_F(Collider2DShapeTest, ResetsGiveTheDefaultShapes)
{
    PolygonCollider2D& polygon = MakeCollider<PolygonCollider2D>();
    ASSERT_EQ(1u, polygon.GetPolygon().GetPathCount());
    const Polygon2D::TPath& pentagon = polygon.GetPolygon().GetPath(0);
    ASSERT_EQ(5u, pentagon.size());
    // The first point is at the top, (0, 1). The next one lies to its right, at about x = 0.95,
    // which is what makes the order clockwise.
    EXPECT_NEAR(0.0f, pentagon[0].x, 1e-6f);
    EXPECT_NEAR(1.0f, pentagon[0].y, 1e-6f);
    EXPECT_GT(pentagon[1].x, 0.0f) << "clockwise";
    // Without a renderer the smart reset keeps the unit pentagon.
    polygon.SmartReset();
    // The path is fetched again instead of using the reference from above, which the reset may
    // have left behind.
    EXPECT_EQ(5u, polygon.GetPolygon().GetPath(0).size());

    EdgeCollider2D& edge = MakeCollider<EdgeCollider2D>();
    ASSERT_EQ(2u, edge.GetPoints().size());
    EXPECT_EQ(-0.5f, edge.GetPoints()[0].x);
    EXPECT_EQ(1u, edge.GetFixtures().size());
}
} // namespace

// Rebuilding a collider of many pieces again and again between steps: the
// broad phase is paired on the way (see the guard), and every rebuild still
// leaves exactly the newest pieces on the ground body.
TEST_F(Collider2DShapeTest, RepeatedRebuildsBetweenStepsKeepOnlyTheNewestPieces)
{
    std::vector<Vector2f> star;
    // Twenty of the forty points are notches at radius 0.5, so the outline cannot be covered by a
    // few convex pieces.
    for (int i = 0; i < 40; ++i)
    {
        const float angle = -6.2831853f * static_cast<float>(i) / 40.0f;
        const float radius = (i % 2) == 0 ? 1.0f : 0.5f;
        star.push_back(Vector2f(radius * std::sin(angle), radius * std::cos(angle)));
    }
    PolygonCollider2D& polygon = MakeCollider<PolygonCollider2D>();
    polygon.SetPoints(star.data(), star.size());
    const size_t pieces = polygon.GetFixtures().size();
    ASSERT_GT(pieces, 10u);
    // The counter is a running total that includes the fixtures made so far, so the test works
    // with the difference.
    const size_t createdBefore = GetPhysics2DFixturesCreated();
    for (int rebuild = 0; rebuild < 40; ++rebuild)
        polygon.RecreateShapes(true, nullptr);
    // Each rebuild creates all pieces anew: with 20 pieces, 40 rebuilds would count 800.
    EXPECT_EQ(GetPhysics2DFixturesCreated() - createdBefore, 40 * pieces);
    ASSERT_EQ(pieces, polygon.GetFixtures().size());

    size_t onGround = 0;
    // Without a body of its own the collider sits on the ground body. Finding each ground fixture
    // among the collider's current ones, with equal counts, shows that no piece of an earlier
    // rebuild was left there.
    for (b2Fixture* f = Physics2DWorld::GetGroundBody()->GetFixtureList(); f != nullptr; f = f->GetNext())
    {
        ++onGround;
        EXPECT_NE(std::find(polygon.GetFixtures().begin(), polygon.GetFixtures().end(), f),
                  polygon.GetFixtures().end());
    }
    EXPECT_EQ(pieces, onGround);
    GetPlayerLoopHooks().Physics2DFixedUpdate();
    EXPECT_FALSE(Physics2DWorld::GetWorld()->IsLocked());
    // All pieces are on one body, and the library makes no contacts between fixtures of the same
    // body, however closely they adjoin.
    EXPECT_EQ(0, Physics2DWorld::GetWorld()->GetContactCount());
}
