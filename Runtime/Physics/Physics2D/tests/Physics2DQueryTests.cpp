// The 2D queries: rays (starting overlaps, one hit per collider, infinite
// distances), triggers, depth order of point overlaps, circle casts, the
// camera's 3D ray and the batched segment casts.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "Runtime/Foundation/Geometry/Intersection.h"
#include "Runtime/Physics/Physics2D/BoxCollider2D.h"
#include "Runtime/Physics/Physics2D/EdgeCollider2D.h"
#include "Runtime/Physics/Physics2D/Physics2DManager.h"
#include "Runtime/Physics/Physics2D/Physics2DQueries.h"
#include "Runtime/Physics/Physics2D/Physics2DWorld.h"
#include "Runtime/Physics/Physics2D/PolygonCollider2D.h"
#include "Runtime/Physics/Physics2D/tests/Physics2DTestSupport.h"

namespace
{
// Passed as -kInfinity to kInfinity, it leaves the depth range open, so colliders at every z take
// part.
constexpr float kInfinity = INFINITY;
// Minus one has every bit set and so lets each of the 32 layers through.
constexpr int32_t kAllLayers = -1;

class Query2DTest : public Physics2DTest
{
protected:
    BoxCollider2D& Box(const Vector3f& position, const Vector2f& size = Vector2f(2.0f, 2.0f),
                       bool trigger = false)
    {
        GameObject& object = MakeObject();
        object.GetTransform().SetPosition(position);
        BoxCollider2D& box = Add<BoxCollider2D>(object);
        box.SetIsTrigger(trigger);
        box.SetSize(size);
        // Rebuilds after the flag and the size are set, since queries see the fixtures and not the
        // component's fields.
        box.RecreateShapes(false, nullptr);
        return box;
    }
    // The library's own nearest hit along the segment.
    static float LibraryFraction(const Vector2f& start, const Vector2f& end)
    {
        // Returning the reported fraction cuts the ray off at that hit, so the library goes on to
        // report nearer fixtures only and the last value stored is the nearest. If nothing is hit,
        // the fraction stays at 1, the end of the segment.
        struct Nearest : b2RayCastCallback
        {
            float fraction = 1.0f;
            float ReportFixture(b2Fixture*, const b2Vec2&, const b2Vec2&, float f) override
            {
                fraction = f;
                return f;
            }
        } nearest;
        Physics2DWorld::GetWorld()->RayCast(&nearest, b2Vec2(start.x, start.y), b2Vec2(end.x, end.y));
        return nearest.fraction;
    }
};

TEST_F(Query2DTest, ARayStartingInsideAColliderReportsItFirstAgainstTheRay)
{
    BoxCollider2D& inside = Box(Vector3f(0.0f, 0.0f, 0.0f));
    BoxCollider2D& ahead = Box(Vector3f(5.0f, 0.0f, 0.0f));
    struct Case
    {
        bool flag;
        bool setting;
        int hits;
    };
    // Either the argument or the setting is enough to report the collider around the origin. With
    // both off, the ray finds only the box ahead.
    const Case cases[] = {{true, false, 2}, {false, true, 2}, {false, false, 1}};
    for (const Case& c : cases)
    {
        settings.SetQueriesStartInColliders(c.setting);
        RaycastHit2D hits[4];
        // The direction has length 2 on purpose: the hit at distance 4 below shows that distances
        // are measured in world units and not in multiples of the direction.
        const int count = Raycast2D(Vector2f(0.0f, 0.0f), Vector2f(2.0f, 0.0f), kAllLayers, c.flag, hits, 4,
                                    10.0f, -kInfinity, kInfinity);
        ASSERT_EQ(c.hits, count) << c.flag << c.setting;
        if (c.hits == 2)
        {
            EXPECT_EQ(&inside, hits[0].collider);
            EXPECT_EQ(0.0f, hits[0].fraction);
            EXPECT_EQ(0.0f, hits[0].distance);
            // There is no surface point to take a normal from inside the shape, so the normal is
            // the reversed ray direction, with fraction and distance 0.
            EXPECT_EQ(-1.0f, hits[0].normal.x);
            EXPECT_EQ(0.0f, hits[0].normal.y);
        }
        EXPECT_EQ(&ahead, hits[count - 1].collider);
        EXPECT_NEAR(4.0f, hits[count - 1].point.x, 0.02f);
        // The ray starts at x = 0 and runs along x, so the point's x and the distance are the same
        // number.
        EXPECT_NEAR(hits[count - 1].point.x, hits[count - 1].distance, 1e-5f);
    }
}

TEST_F(Query2DTest, APolygonOfTwoPiecesIsReportedOnceWithTheNearerFraction)
{
    // A U: the ray at y = 0.5 crosses both prongs.
    PolygonCollider2D& polygon = MakeCollider<PolygonCollider2D>();
    const Vector2f points[] = {Vector2f(-3.0f, -1.0f), Vector2f(3.0f, -1.0f), Vector2f(3.0f, 1.0f),
                               Vector2f(2.0f, 1.0f),   Vector2f(2.0f, 0.0f),  Vector2f(-2.0f, 0.0f),
                               Vector2f(-2.0f, 1.0f),  Vector2f(-3.0f, 1.0f)};
    polygon.SetPoints(points, 8);
    // The outline is concave and a library polygon must be convex, so it takes at least two
    // fixtures. Without that the test would not show that hits are merged per collider.
    ASSERT_GE(polygon.GetFixtures().size(), 2u);
    RaycastHit2DList hits(kMemTempAlloc);
    // The left prong spans x from -3 to -2 and the right one from 2 to 3. The ray meets the left
    // one first, 7 units from its start at -10, which is a fraction of 7 / 20 = 0.35.
    ASSERT_EQ(1, RaycastAll2D(Vector2f(-10.0f, 0.5f), Vector2f(1.0f, 0.0f), kAllLayers, false, hits, 20.0f,
                              -kInfinity, kInfinity));
    EXPECT_EQ(&polygon, hits[0].collider);
    EXPECT_NEAR(-3.0f, hits[0].point.x, 0.02f);
    EXPECT_NEAR(7.0f, hits[0].distance, 0.02f);
    // The comparison segment runs from -10 to 10, the same 20 units as the query, so the two
    // fractions share one scale.
    EXPECT_NEAR(LibraryFraction(Vector2f(-10.0f, 0.5f), Vector2f(10.0f, 0.5f)), hits[0].fraction, 1e-6f);
}

// The first hits of a ray asked for fewer hits than it crosses are the
// first hits of the same ray asked for all, bit for bit, distances included.
TEST_F(Query2DTest, AShortHitListHoldsTheFirstHitsOfTheWholeList)
{
    // Placed so that the library reports them out of distance order.
    for (const float x : {13.0f, 5.0f, 21.0f, 9.0f, 17.0f})
        Box(Vector3f(x, 0.0f, 0.0f));
    const Vector2f origin(0.0f, 0.25f);
    const Vector2f direction(1.0f, 0.0f);
    RaycastHit2DList all(kMemTempAlloc);
    ASSERT_EQ(5, RaycastAll2D(origin, direction, kAllLayers, false, all, 30.0f, -kInfinity, kInfinity));
    // Counts below five force the query to choose. Keeping the first hits the library happens to
    // report would give the wrong boxes, since they were created out of order.
    for (const int count : {1, 2, 4})
    {
        RaycastHit2D hits[4];
        ASSERT_EQ(count,
                  Raycast2D(origin, direction, kAllLayers, false, hits, count, 30.0f, -kInfinity, kInfinity));
        for (int i = 0; i < count; ++i)
        {
            const RaycastHit2D& whole = all[static_cast<size_t>(i)];
            EXPECT_EQ(whole.collider, hits[i].collider) << count << " " << i;
            // Comparing the bytes is stricter than a tolerance on each field: a distance worked
            // out another way for the short list would show up in its last bit.
            EXPECT_EQ(0, std::memcmp(&whole, &hits[i], sizeof(RaycastHit2D))) << count << " " << i;
            // The boxes are 2 wide and 4 apart, so their near faces are at 4, 8, 12, 16 and 20.
            // For i = 2 that is the box at 13, met at 12 = 4 x 3.
            EXPECT_NEAR(4.0f * static_cast<float>(i + 1), hits[i].distance, 0.02f) << count << " " << i;
        }
    }
}

TEST_F(Query2DTest, AnInfiniteDistanceScalesTheFractionAndKeepsTheTrueDistance)
{
    Box(Vector3f(5.0f, 0.0f, 0.0f));
    RaycastHit2D hit;
    ASSERT_EQ(1, Raycast2D(Vector2f(0.0f, 0.0f), Vector2f(1.0f, 0.0f), kAllLayers, false, &hit, 1, kInfinity,
                           -kInfinity, kInfinity));
    const float library = LibraryFraction(Vector2f(0.0f, 0.0f), Vector2f(100000.0f, 0.0f));
    // An infinite ray is cast over 100000 units and its fraction multiplied by that length. The
    // face at x = 4 gives about 0.00004 from the library and about 4 in the hit, close to the true
    // distance.
    EXPECT_FLOAT_EQ(library * 100000.0f, hit.fraction);
    EXPECT_NEAR(4.0f, hit.distance, 0.02f);
    // No room: nothing runs.
    EXPECT_EQ(0, Raycast2D(Vector2f(0.0f, 0.0f), Vector2f(1.0f, 0.0f), kAllLayers, false, &hit, 0, kInfinity,
                           -kInfinity, kInfinity));
}

TEST_F(Query2DTest, TriggersAreInvisibleUnlessQueriesHitTriggers)
{
    BoxCollider2D& trigger = Box(Vector3f(5.0f, 0.0f, 0.0f), Vector2f(2.0f, 2.0f), true);
    // The box stays a trigger throughout; the setting alone decides, and it must act alike on
    // rays, circle casts and point overlaps.
    for (bool hitTriggers : {false, true})
    {
        settings.SetQueriesHitTriggers(hitTriggers);
        const int expected = hitTriggers ? 1 : 0;
        RaycastHit2D hit;
        EXPECT_EQ(expected, Raycast2D(Vector2f(0.0f, 0.0f), Vector2f(1.0f, 0.0f), kAllLayers, false, &hit, 1,
                                      10.0f, -kInfinity, kInfinity));
        EXPECT_EQ(expected, CircleCast2D(Vector2f(0.0f, 0.0f), Vector2f(1.0f, 0.0f), kAllLayers, &hit, 1,
                                         0.5f, 10.0f, -kInfinity, kInfinity));
        EXPECT_EQ(hitTriggers ? &trigger : nullptr,
                  OverlapPoint2D(Vector2f(5.0f, 0.0f), kAllLayers, -kInfinity, kInfinity));
    }
}

TEST_F(Query2DTest, PointOverlapsTakeTheLowestDepthAndNeverAnEdge)
{
    Box(Vector3f(0.0f, 0.0f, 5.0f));
    BoxCollider2D& low = Box(Vector3f(0.0f, 0.0f, -2.0f));
    EdgeCollider2D& edge = MakeCollider<EdgeCollider2D>();
    const Vector2f points[] = {Vector2f(-1.0f, 0.0f), Vector2f(1.0f, 0.0f)};
    // The edge passes right through the tested point at its own depth, but a line has no interior,
    // so the overlaps must leave it out.
    ASSERT_TRUE(edge.SetPoints(points, 2));
    EXPECT_EQ(&low, OverlapPoint2D(Vector2f(0.0f, 0.0f), kAllLayers, -kInfinity, kInfinity));
    Collider2DList all(kMemTempAlloc);
    ASSERT_EQ(2, OverlapPointAll2D(Vector2f(0.0f, 0.0f), kAllLayers, all, -kInfinity, kInfinity));
    // The list is ordered by depth: the box at z = -2 comes before the one at z = 5, although it
    // was created later.
    EXPECT_EQ(&low, all[0]);
    // The depth range (given either way round) and the layer mask filter.
    EXPECT_NE(&low, OverlapPoint2D(Vector2f(0.0f, 0.0f), kAllLayers, 10.0f, 0.0f));
    // Given as 10 to 0, the range still means 0 to 10. It holds the box at depth 5 and leaves out
    // the one at -2, so the answer changes but is not null.
    EXPECT_NE(nullptr, OverlapPoint2D(Vector2f(0.0f, 0.0f), kAllLayers, 10.0f, 0.0f));
    EXPECT_EQ(nullptr, OverlapPoint2D(Vector2f(0.0f, 0.0f), 1 << 4, -kInfinity, kInfinity));
}

TEST_F(Query2DTest, CircleCastsFindTheFirstContactAndNothingWithoutARadius)
{
    BoxCollider2D& box = Box(Vector3f(5.0f, 0.0f, 0.0f));
    RaycastHit2D hit;
    // A radius of 0 finds nothing, although a plain ray along the same line would meet the box.
    EXPECT_EQ(0, CircleCast2D(Vector2f(0.0f, 0.0f), Vector2f(1.0f, 0.0f), kAllLayers, &hit, 1, 0.0f, 10.0f,
                              -kInfinity, kInfinity));
    ASSERT_EQ(1, CircleCast2D(Vector2f(0.0f, 0.0f), Vector2f(1.0f, 0.0f), kAllLayers, &hit, 1, 0.5f, 10.0f,
                              -kInfinity, kInfinity));
    EXPECT_EQ(&box, hit.collider);
    // The circle's centre stops one radius short of the face: 4 - 0.5 = 3.5. The contact point
    // lies on the face itself, at 4.
    EXPECT_NEAR(3.5f, hit.centroid.x, 0.03f);
    EXPECT_NEAR(4.0f, hit.point.x, 0.03f);
    EXPECT_NEAR(-1.0f, hit.normal.x, 1e-4f) << "from the target towards the cast";
    EXPECT_NEAR(hit.centroid.x, hit.distance, 1e-4f);
    // The fraction is measured on the centre's path: 3.5 / 10 = 0.35.
    EXPECT_NEAR(hit.distance / 10.0f, hit.fraction, 1e-4f);
}

TEST_F(Query2DTest, TheCameraRayMeetsTheColliderPlaneAndARayAlongThePlaneFindsNothing)
{
    BoxCollider2D& box = Box(Vector3f(1.0f, 1.0f, 4.0f));
    RaycastHit2D hit;
    IPhysics2D& physics = *GetIPhysics2D();
    // The direction has length 2, yet the hit is expected at 10, the way from z = -6 to the box's
    // plane at z = 4. The distance is therefore in world units, and the fraction is 10 / 100 =
    // 0.1.
    const Ray down(Vector3f(1.0f, 1.0f, -6.0f), Vector3f(0.0f, 0.0f, 2.0f));
    ASSERT_TRUE(physics.GetRayIntersection(down, kAllLayers, hit, 100.0f));
    EXPECT_EQ(&box, hit.collider);
    EXPECT_EQ(&box.GetGameObject(), physics.GetHitGameObject(hit));
    EXPECT_FLOAT_EQ(10.0f, hit.distance);
    EXPECT_FLOAT_EQ(0.1f, hit.fraction);
    // Beside the box, behind the origin, along the plane.
    EXPECT_FALSE(physics.GetRayIntersection(Ray(Vector3f(5.0f, 1.0f, -6.0f), Vector3f(0.0f, 0.0f, 1.0f)),
                                            kAllLayers, hit, 100.0f));
    EXPECT_FALSE(physics.GetRayIntersection(Ray(Vector3f(1.0f, 1.0f, 6.0f), Vector3f(0.0f, 0.0f, 1.0f)),
                                            kAllLayers, hit, 100.0f));
    // This ray lies in the plane z = 4 and would run through the box, but it never crosses the
    // plane at a single point, so there is no hit.
    EXPECT_FALSE(physics.GetRayIntersection(Ray(Vector3f(-5.0f, 1.0f, 4.0f), Vector3f(1.0f, 0.0f, 0.0f)),
                                            kAllLayers, hit, 100.0f));
    RaycastHit2D none;
    none.collider = nullptr;
    EXPECT_EQ(nullptr, physics.GetHitGameObject(none));
}

TEST_F(Query2DTest, SegmentCastsWriteAtMostTheRoomGiven)
{
    // The wall is 20 high, so all five segments, at y from -2 to 2, meet its face at x = 4.
    BoxCollider2D& wall = Box(Vector3f(5.0f, 0.0f, 0.0f), Vector2f(2.0f, 20.0f));
    RaycastSegment segments[5];
    const float radius = 0.25f;
    for (int i = 0; i < 5; ++i)
    {
        const float y = static_cast<float>(i) - 2.0f;
        segments[i].userData = static_cast<uint32_t>(10 + i);
        segments[i].start[0] = 0.0f, segments[i].start[1] = y, segments[i].start[2] = 0.0f;
        segments[i].end[0] = 8.0f, segments[i].end[1] = y, segments[i].end[2] = 3.0f;
        // The radius travels as its raw bytes in userTag. Copying the bytes keeps the float's
        // bits, where an assignment could convert the value.
        std::memcpy(&segments[i].userTag, &radius, sizeof(radius));
    }
    RaycastSegmentResult2D results[5];
    // Fills the results with a known pattern, so that a write past the room given can be told from
    // an entry left alone.
    std::memset(results, 0xAB, sizeof(results));
    IPhysics2D& physics = *GetIPhysics2D();
    ASSERT_EQ(2u, physics.RaycastSegments(segments, 5, results, kAllLayers, 16, 2));
    uint32_t untouched;
    std::memcpy(&untouched, &results[2], sizeof(untouched));
    EXPECT_EQ(0xABABABABu, untouched) << "nothing past the room given";
    for (int i = 0; i < 2; ++i)
    {
        // The index is the segment's user data and not its place in the array, hence 10 and 11.
        EXPECT_EQ(10 + i, results[i].index);
        // The position is that of the cast circle's centre, one radius before the face: 4 - 0.25 =
        // 3.75.
        EXPECT_NEAR(3.75f, results[i].position[0], 0.05f);
        // The depth is the end point's z of 3, not a value interpolated along the segment, which
        // would be about 1.4 at this hit.
        EXPECT_EQ(3.0f, results[i].position[2]);
        EXPECT_NEAR(-1.0f, results[i].normal[0], 1e-4f);
        EXPECT_EQ(wall.GetInstanceID(), results[i].colliderInstanceID);
        // The wall has no body, so the field for body or collider falls back to the collider's ID.
        EXPECT_EQ(wall.GetInstanceID(), results[i].bodyOrColliderInstanceID);
    }
    EXPECT_EQ(5u, physics.RaycastSegments(segments, 5, results, kAllLayers, 16, 5));
}

TEST_F(Query2DTest, SegmentCastsSeeAtMostTheShapeLimitOfColliders)
{
    // Three walls, each in the path of its own segment.
    RaycastSegment segments[3];
    const float radius = 0.1f;
    for (int i = 0; i < 3; ++i)
    {
        // The walls are 2 high and 10 apart, so a segment with radius 0.1 can reach only the wall
        // at its own height.
        const float y = 10.0f * static_cast<float>(i);
        Box(Vector3f(5.0f, y, 0.0f), Vector2f(1.0f, 2.0f));
        segments[i].userData = static_cast<uint32_t>(i);
        segments[i].start[0] = 0.0f, segments[i].start[1] = y, segments[i].start[2] = 0.0f;
        segments[i].end[0] = 8.0f, segments[i].end[1] = y, segments[i].end[2] = 0.0f;
        std::memcpy(&segments[i].userTag, &radius, sizeof(radius));
    }
    struct Case
    {
        int shapeLimit;
        size_t hits;
    };
    // The limit counts colliders over the whole batch and not per segment: each segment has just
    // one wall, yet a limit of 1 leaves one hit out of three. Zero and negative limits give no
    // hits.
    const Case cases[] = {{3, 3u}, {1, 1u}, {0, 0u}, {-1, 0u}};
    IPhysics2D& physics = *GetIPhysics2D();
    for (const Case& c : cases)
    {
        RaycastSegmentResult2D results[3];
        EXPECT_EQ(c.hits, physics.RaycastSegments(segments, 3, results, kAllLayers, c.shapeLimit, 3))
            << c.shapeLimit;
    }
}
} // namespace
