// Shape geometry and the kit's queries: scene raycasts with their filters and
// touch delivery, box overlaps, single-geometry raycasts and world bounds.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "Platform/PhysicsKit/PhysicsKit.h"
#include "Platform/PhysicsKit/tests/KitTestCallbacks.h"

using namespace physicskit;
using namespace kittest;

namespace
{

// Answers a fixed hit type for shapes and keeps what it was asked about.
struct FixedFilter : QueryFilterCallback
{
    explicit FixedFilter(QueryHitType answer) : type(answer) {}
    // Runs only for queries that pass kQueryPrefilter. It records a shape whatever the answer, so
    // asked counts the shapes offered, not those hit, and it keeps growing if one filter serves
    // several queries.
    QueryHitType preFilter(const FilterData&, const Shape* shape, const RigidActor*, uint32_t&) override
    {
        asked.push_back(shape);
        return type;
    }
    QueryHitType postFilter(const FilterData&, const QueryHit&) override { return type; }
    QueryHitType type;
    std::vector<const Shape*> asked;
};

// Collects touches through a small buffer, so that a test can see how the query splits them into
// batches. The base gets the address of buffer before that member is constructed, which is fine as
// long as it is only stored. bufferSize must not exceed the 8 entries of the array.
struct TouchRecorder : RaycastCallbackBase
{
    explicit TouchRecorder(uint32_t bufferSize) : RaycastCallbackBase(buffer, bufferSize) {}
    bool processTouches(const RaycastHit* touches, uint32_t count) override
    {
        batches.push_back(count);
        // Distances are copied out because the next batch reuses the same buffer.
        for (uint32_t i = 0; i < count; ++i)
            distances.push_back(touches[i].distance);
        // True lets the query go on to further batches.
        return true;
    }
    RaycastHit buffer[8];
    std::vector<uint32_t> batches;
    std::vector<float> distances;
};

class KitQueryTest : public KitWorldTest<>
{
protected:
    // Adds a unit cube on its own actor, static unless asked otherwise. Seen from the origin along
    // z, its near face is half a unit before its position, which is where the expected distances
    // come from.
    Shape* Box(const Vec3& position, uint32_t flags = kShapeSimulation | kShapeSceneQuery,
               bool dynamic = false)
    {
        const Transform pose{Quat(), position};
        RigidActor* actor = dynamic ? static_cast<RigidActor*>(physics->createRigidDynamic(pose))
                                    : static_cast<RigidActor*>(physics->createRigidStatic(pose));
        Shape* shape = actor->createShape(BoxGeometry{Vec3{0.5f, 0.5f, 0.5f}}, *material, flags);
        scene->addActor(*actor);
        actors.push_back(actor);
        return shape;
    }
};

const Vec3 kOrigin{0.0f, 0.0f, 0.0f};
const Vec3 kForward{0.0f, 0.0f, 1.0f};
} // namespace

TEST_F(KitQueryTest, TheClosestBlockWinsAndTouchesBeyondItAreDropped)
{
    // Created in the order 9, 3, 6, so neither the first nor the last box made is the nearest one.
    // The nearest face is at 3 - 0.5 = 2.5.
    Box(Vec3{0, 0, 9});
    Shape* near = Box(Vec3{0, 0, 3});
    Box(Vec3{0, 0, 6});
    FixedFilter blocks(QueryHitType::kBlock);
    RaycastBuffer buffer;
    ASSERT_TRUE(scene->raycast(kOrigin, kForward, 100.0f, buffer, kHitDistance,
                               QueryFilterData(FilterData(), kQueryStatic | kQueryPrefilter), &blocks));
    ASSERT_TRUE(buffer.hasBlock);
    EXPECT_EQ(near, buffer.block.shape);
    EXPECT_FLOAT_EQ(2.5f, buffer.block.distance);
    EXPECT_FLOAT_EQ(-1.0f, buffer.block.normal.z);

    // The limit of 2 ends short of the face at 2.5.
    EXPECT_FALSE(scene->raycast(kOrigin, kForward, 2.0f, buffer, kHitDistance,
                                QueryFilterData(FilterData(), kQueryStatic | kQueryPrefilter), &blocks))
        << "nothing within the distance";
    EXPECT_FALSE(scene->raycast(kOrigin, kForward, 100.0f, buffer, kHitDistance,
                                QueryFilterData(FilterData(), kQueryDynamic | kQueryPrefilter), &blocks))
        << "static actors only answer static queries";
}

TEST_F(KitQueryTest, TouchesArriveInBatchesOfTheBufferAndOnceAtTheEnd)
{
    // Boxes at 2, 4, up to 38, all within the ray's 100 units and with gaps between them. The one
    // at 50 is in reach too, so only its missing query flag keeps it out.
    for (int i = 0; i < 19; ++i)
        Box(Vec3{0, 0, 2.0f + 2.0f * static_cast<float>(i)});
    Box(Vec3{0, 0, 50}, kShapeSimulation) /* not a query shape */;
    FixedFilter touches(QueryHitType::kTouch);
    TouchRecorder recorder(8);
    ASSERT_TRUE(scene->raycast(kOrigin, kForward, 100.0f, recorder, kHitDistance,
                               QueryFilterData(FilterData(), kQueryStatic | kQueryPrefilter), &touches));
    // Nothing blocks, so all 19 arrive: two full buffers, then the remaining 3 when the query
    // ends.
    EXPECT_EQ((std::vector<uint32_t>{8, 8, 3}), recorder.batches);
    EXPECT_EQ(19u, recorder.distances.size());
    EXPECT_EQ(19u, touches.asked.size()) << "shapes without the query flag are never offered";
}

TEST_F(KitQueryTest, AnyHitStopsAtTheFirstBlock)
{
    for (int i = 0; i < 5; ++i)
        Box(Vec3{0, 0, 2.0f + 2.0f * static_cast<float>(i)});
    FixedFilter blocks(QueryHitType::kBlock);
    RaycastBuffer buffer;
    EXPECT_TRUE(scene->raycast(kOrigin, kForward, 100.0f, buffer, 0,
                               QueryFilterData(FilterData(), kQueryStatic | kQueryPrefilter | kQueryAnyHit),
                               &blocks));
    // Five boxes lie on the ray, but the first block accepted ends the search. It need not be the
    // nearest, so the test checks only how many were asked about.
    EXPECT_EQ(1u, blocks.asked.size());
}

TEST_F(KitQueryTest, BoxOverlapOffersEveryShapeItTouches)
{
    Shape* inside = Box(Vec3{0, 0, 0});
    // This box spans x from 0.7 to 1.7 and the query box ends at 1, so they overlap although the
    // centre lies outside. The box at 5 starts at 4.5 and stays clear.
    Shape* dynamic = Box(Vec3{1.2f, 0, 0}, kShapeSimulation | kShapeSceneQuery, true);
    Box(Vec3{5, 0, 0});
    FixedFilter touches(QueryHitType::kTouch);
    OverlapHit buffer[4];
    OverlapBuffer hits(buffer, 4);
    scene->overlap(BoxGeometry{Vec3{1, 1, 1}}, Transform(), hits,
                   QueryFilterData(FilterData(), kQueryStatic | kQueryDynamic | kQueryPrefilter), &touches);
    ASSERT_EQ(2u, hits.nbTouches);
    // The order of overlap hits is not part of the contract, so either one passes.
    EXPECT_TRUE((buffer[0].shape == inside && buffer[1].shape == dynamic) ||
                (buffer[0].shape == dynamic && buffer[1].shape == inside));

    // Rejecting in the filter shows the two stages apart: the shape is still offered once, yet no
    // hit is reported.
    FixedFilter none(QueryHitType::kNone);
    OverlapBuffer nothing;
    scene->overlap(BoxGeometry{Vec3{1, 1, 1}}, Transform(), nothing,
                   QueryFilterData(FilterData(), kQueryStatic | kQueryPrefilter), &none);
    EXPECT_EQ(1u, none.asked.size()) << "the static query never offers the dynamic box";
    EXPECT_FALSE(nothing.hasAnyHits());
}

TEST_F(KitQueryTest, SingleGeometryRaycastsAndBounds)
{
    GeometryHolder box;
    box.type = GeometryType::kBox;
    box.box.halfExtents = Vec3{1, 2, 3};
    // A quarter turn about y: the box's x axis points along world -z.
    const float s = std::sqrt(0.5f);
    const Transform turned{Quat{0, s, 0, s}, Vec3{0, 0, 10}};
    RaycastHit hit;
    ASSERT_EQ(1u, GeometryQuery::raycast(kOrigin, kForward, box, turned, 100.0f, kHitDistance, 1, &hit));
    // After the turn the half extent along world z is 1, the box's own x, so the near face is at
    // 10 - 1 = 9. Unturned it would be at 7. The limit of 8 used next falls between the two and
    // must miss.
    EXPECT_NEAR(9.0f, hit.distance, 1e-5f);
    EXPECT_NEAR(-1.0f, hit.normal.z, 1e-5f);
    EXPECT_EQ(0u, GeometryQuery::raycast(kOrigin, kForward, box, turned, 8.0f, kHitDistance, 1, &hit));
    ASSERT_EQ(1u,
              GeometryQuery::raycast(Vec3{0, 0, 10}, kForward, box, turned, 100.0f, kHitDistance, 1, &hit));
    EXPECT_EQ(0.0f, hit.distance) << "a ray from inside reports distance 0";

    // With a factor of 1 the bounds fit the turned box exactly: 3 either way in x, 2 in y, and 1
    // about z = 10.
    const Bounds3 bounds = GeometryQuery::getWorldBounds(box, turned, 1.0f);
    EXPECT_NEAR(-3.0f, bounds.minimum.x, 1e-5f);
    EXPECT_NEAR(9.0f, bounds.minimum.z, 1e-5f);
    EXPECT_NEAR(2.0f, bounds.maximum.y, 1e-5f);

    GeometryHolder sphere;
    sphere.type = GeometryType::kSphere;
    sphere.sphere.radius = 2.0f;
    ASSERT_EQ(1u, GeometryQuery::raycast(kOrigin, kForward, sphere, Transform{Quat(), Vec3{0, 0, 5}}, 100.0f,
                                         kHitDistance, 1, &hit));
    // Centre at 5 less the radius of 2.
    EXPECT_FLOAT_EQ(3.0f, hit.distance);
    EXPECT_FLOAT_EQ(-1.0f, hit.normal.z);
}

TEST_F(KitQueryTest, GeometryIsReplacedOnlyByItsOwnKind)
{
    Shape* shape = Box(Vec3{0, 0, 3});
    shape->setGeometry(BoxGeometry{Vec3{2, 2, 2}});
    BoxGeometry read;
    ASSERT_TRUE(shape->getBoxGeometry(read));
    EXPECT_EQ(2.0f, read.halfExtents.x);
    FixedFilter blocks(QueryHitType::kBlock);
    RaycastBuffer buffer;
    ASSERT_TRUE(scene->raycast(kOrigin, kForward, 100.0f, buffer, kHitDistance,
                               QueryFilterData(FilterData(), kQueryStatic | kQueryPrefilter), &blocks));
    // The box grew from 0.5 to 2 either way, so its face moved from 2.5 to 3 - 2 = 1.
    EXPECT_FLOAT_EQ(1.0f, buffer.block.distance) << "the broad phase follows the new size";

    // Both calls are refused with one error each: a sphere does not fit a box shape, and a box
    // needs every half extent above zero. The count of 2 also shows that the valid change above
    // raised no error.
    shape->setGeometry(SphereGeometry{1.0f});
    shape->setGeometry(BoxGeometry{Vec3{0, 1, 1}});
    EXPECT_EQ(2u, errors.messages.size());
    SphereGeometry sphere;
    // Asking for the wrong kind gives false, and the shape is still a box after the refused
    // changes.
    EXPECT_FALSE(shape->getSphereGeometry(sphere));
    EXPECT_EQ(GeometryType::kBox, shape->getGeometryType());
}
