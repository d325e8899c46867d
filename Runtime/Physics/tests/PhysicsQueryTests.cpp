// Ray queries against the scene's colliders, through the physics manager and
// through the raycast module.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <vector>

#include "Runtime/Objects/BaseClasses/GameObject.h"
#include "Runtime/Objects/BaseClasses/GameObjectUtility.h"
#include "Runtime/Objects/Modules/ModuleInterfaces.h"
#include "Runtime/Physics/Colliders/BoxCollider.h"
#include "Runtime/Physics/Colliders/SphereCollider.h"
#include "Runtime/Physics/Queries/PhysicsQuery.h"
#include "Runtime/Physics/tests/PhysicsTestSupport.h"

namespace
{
using namespace physics_test;

// Most tests place their boxes along this ray, so expected distances can be read straight off the
// z coordinates.
const Ray kForward(Vector3f(0, 0, 0), Vector3f(0, 0, 1));
constexpr float kFar = std::numeric_limits<float>::infinity();

class PhysicsQueryTest : public PhysicsWorldTest
{
protected:
    // The distances expected below rest on a new box reaching 0.5 to each side of its centre: a
    // box at z 5 is hit at 4.5. The layer number is a bit index in the query masks, so layer 2
    // answers to mask value 4.
    BoxCollider& AddBox(const Vector3f& position, int layer = 0)
    {
        GameObject& gameObject = MakeObject("box", position);
        gameObject.SetLayer(static_cast<uint32_t>(layer));
        return *static_cast<BoxCollider*>(AddComponent(gameObject, BoxCollider::kClassID, nullptr));
    }
};

TEST_F(PhysicsQueryTest, ARayStartingInsideABoxHitsTheOneBehind)
{
    // This box surrounds the ray's origin. It must not be reported, although it is the nearest
    // collider.
    AddBox(Vector3f(0, 0, 0));
    BoxCollider& behind = AddBox(Vector3f(0, 0, 5));
    RaycastHit hit;
    ASSERT_TRUE(m_Manager->Raycast(kForward, hit, -1, 0, kFar));
    EXPECT_EQ(&behind, hit.collider);
    EXPECT_FLOAT_EQ(4.5f, hit.distance);
    EXPECT_EQ(Vector3f(0, 0, 4.5f), hit.point);
    EXPECT_EQ(Vector3f(0, 0, -1), hit.normal);
    EXPECT_EQ(-1, hit.triangleIndex);
    EXPECT_TRUE(m_Manager->RaycastTest(kForward, -1, 0, kFar));
    EXPECT_FALSE(m_Manager->RaycastTest(kForward, -1, 0, 4.0f)) << "the box behind is beyond the distance";

    RaycastHit untouched;
    untouched.distance = 7.0f;
    // The upward ray also starts inside the first box and meets nothing else, so leaving a box
    // from within is not a hit either. The 7 is a marker that a miss must not overwrite.
    EXPECT_FALSE(m_Manager->Raycast(Ray(Vector3f(0, 0, 0), Vector3f(0, 1, 0)), untouched, -1, 0, kFar));
    EXPECT_EQ(7.0f, untouched.distance) << "a miss leaves the record";
}

TEST_F(PhysicsQueryTest, TriggerModesDecideWhetherATriggerInFrontIsHit)
{
    BoxCollider& trigger = AddBox(Vector3f(0, 0, 3));
    trigger.SetIsTrigger(true);
    BoxCollider& solid = AddBox(Vector3f(0, 0, 6));
    struct Case
    {
        int mode;
        bool settingHitsTriggers;
        bool hitsTrigger;
    };
    // Mode 0 follows the manager's setting, 1 passes through triggers and 2 hits them whatever the
    // setting is. The out-of-range 7 must act like 0, hence its two rows with different answers.
    const Case cases[] = {
        {0, true, true}, {0, false, false}, {1, true, false}, {1, false, false},
        {2, true, true}, {2, false, true},  {7, true, true},  {7, false, false},
    };
    for (const Case& c : cases)
    {
        m_Manager->SetQueriesHitTriggers(c.settingHitsTriggers);
        RaycastHit hit;
        // A hit is expected in each case: when the trigger at z 3 is passed over, the solid box at
        // z 6 is still in the way. Only the collider tells the cases apart.
        ASSERT_TRUE(m_Manager->Raycast(kForward, hit, -1, c.mode, kFar)) << c.mode;
        EXPECT_EQ(c.hitsTrigger ? static_cast<Collider*>(&trigger) : static_cast<Collider*>(&solid),
                  hit.collider)
            << "mode " << c.mode << ", setting " << c.settingHitsTriggers;
    }
    m_Manager->SetQueriesHitTriggers(true);
}

TEST_F(PhysicsQueryTest, LayerTwoIsHitOnlyWithItsMaskBit)
{
    BoxCollider& box = AddBox(Vector3f(0, 0, 3), 2);
    RaycastHit hit;
    // ~4 sets every bit but that of layer 2, so the box is missed; 4 sets that bit alone, so it is
    // hit.
    EXPECT_FALSE(m_Manager->Raycast(kForward, hit, ~4, 0, kFar));
    ASSERT_TRUE(m_Manager->Raycast(kForward, hit, 4, 0, kFar));
    EXPECT_EQ(&box, hit.collider);
}

TEST_F(PhysicsQueryTest, ABodyThatDetectsNoCollisionsIsInvisible)
{
    GameObject& gameObject = MakeObject("body", Vector3f(0, 0, 3));
    Rigidbody& body = AddBody(gameObject);
    AddComponent(gameObject, SphereCollider::kClassID, nullptr);
    RaycastHit hit;
    // The hit before the switch proves that the later miss comes from the switch and not from the
    // placement. No frame runs in between, so the change must reach queries at once.
    EXPECT_TRUE(m_Manager->Raycast(kForward, hit, -1, 0, kFar));
    body.SetDetectCollisions(false);
    EXPECT_FALSE(m_Manager->Raycast(kForward, hit, -1, 0, kFar));
}

TEST_F(PhysicsQueryTest, RaycastAllReturnsEveryBoxInTheKitsOrder)
{
    // Made in a scrambled order along the ray, so that the kit's delivery is
    // not the order of distance: a sorting RaycastAll would not pass.
    std::vector<Collider*> boxes;
    // 37 and 200 share no factor, so (i * 37) % 200 takes each value from 0 to 199 once and no two
    // boxes coincide. The first boxes land at z 2, 76 and 150, and the spacing of 2 leaves a gap
    // of 1 between neighbours.
    for (int i = 0; i < 200; ++i)
        boxes.push_back(&AddBox(Vector3f(0, 0, 2.0f + 2.0f * static_cast<float>((i * 37) % 200))));

    // The kit's own delivery, straight from the scene.
    struct Recorder : physicskit::RaycastCallbackBase
    {
        // The base is constructed before the buffer member, so it can be given only the array's
        // address and size here. 200 touches do not fit in 16 slots, so processTouches runs
        // several times and has to append to what it holds.
        Recorder() : physicskit::RaycastCallbackBase(buffer, 16) {}
        bool processTouches(const physicskit::RaycastHit* touches, uint32_t count) override
        {
            for (uint32_t i = 0; i < count; ++i)
            {
                // The shape's userData is read as the engine collider, which lets the recorded
                // pointers be compared directly with RaycastHit::collider.
                order.push_back(static_cast<Collider*>(touches[i].shape->userData));
                distances.push_back(touches[i].distance);
            }
            // Returning true lets the query continue after a full buffer; stopping here would
            // leave the recorder short of 200.
            return true;
        }
        physicskit::RaycastHit buffer[16];
        std::vector<Collider*> order;
        std::vector<float> distances;
    };
    // Each shape is reported as a touch. A blocking hit would end the ray at that box and hide
    // those behind it.
    struct TouchAll : physicskit::QueryFilterCallback
    {
        physicskit::QueryHitType preFilter(const physicskit::FilterData&, const physicskit::Shape*,
                                           const physicskit::RigidActor*, uint32_t&) override
        {
            return physicskit::QueryHitType::kTouch;
        }
        physicskit::QueryHitType postFilter(const physicskit::FilterData&,
                                            const physicskit::QueryHit&) override
        {
            return physicskit::QueryHitType::kTouch;
        }
    };
    Recorder recorder;
    TouchAll touchAll;
    // The boxes have no bodies, so asking for static shapes is enough. The prefilter flag is what
    // makes the kit consult TouchAll.
    GetPhysicsScene()->raycast(
        physicskit::Vec3{0, 0, 0}, physicskit::Vec3{0, 0, 1}, 1e30f, recorder, physicskit::kHitDistance,
        physicskit::QueryFilterData(physicskit::FilterData(),
                                    physicskit::kQueryStatic | physicskit::kQueryPrefilter),
        &touchAll);
    ASSERT_EQ(200u, recorder.order.size());
    ASSERT_FALSE(std::is_sorted(recorder.distances.begin(), recorder.distances.end()))
        << "the kit must deliver out of distance order for this test to tell";

    const dynamic_array<RaycastHit>& hits = m_Manager->RaycastAll(kForward, -1, 0, kFar);
    ASSERT_EQ(200u, hits.size());
    for (size_t i = 0; i < hits.size(); ++i)
        EXPECT_EQ(recorder.order[i], hits[i].collider) << i;
    // The loop above compares the two deliveries only with each other. Sorting both lists by
    // address and comparing them with the boxes made here shows that none is missing or reported
    // twice.
    std::vector<Collider*> found;
    for (const RaycastHit& hit : hits)
        found.push_back(hit.collider);
    std::sort(found.begin(), found.end());
    std::sort(boxes.begin(), boxes.end());
    EXPECT_EQ(boxes, found);
}

TEST_F(PhysicsQueryTest, SegmentsReportTheSolidColliderBehindATrigger)
{
    IRaycast* raycast = GetIRaycast();
    ASSERT_NE(nullptr, raycast) << "the physics start-up publishes the module";
    BoxCollider& trigger = AddBox(Vector3f(0, 0, 2));
    trigger.SetIsTrigger(true);
    BoxCollider& solid = AddBox(Vector3f(0, 0, 4));
    // Only the first segment can score: it passes the trigger and meets the solid box's near face
    // at z 3.5. The second is too short to be tested, and the third runs at x 5, y 5, clear of
    // both boxes.
    const RaycastSegment segments[] = {
        {0, {0, 0, 0}, {0, 0, 10}, 0},
        {0, {0, 0, 0}, {0, 0, 1e-7f}, 0},
        {0, {5, 5, 0}, {5, 5, 10}, 0},
    };
    RaycastSegmentHit hits[3];
    ASSERT_EQ(1, raycast->RaycastSegments(segments, 3, hits, -1, true, 16, 2, false));
    EXPECT_EQ(0, hits[0].segmentIndex);
    EXPECT_EQ(solid.GetInstanceID(), hits[0].colliderInstanceID);
    // The solid box has no rigid body, so this field falls back to the collider's own ID.
    EXPECT_EQ(solid.GetInstanceID(), hits[0].rigidbodyOrColliderInstanceID);
    EXPECT_FLOAT_EQ(3.5f, hits[0].point.z);
    EXPECT_EQ(0, raycast->RaycastSegments(segments, 0, hits, -1, true, 16, 0, false));
    // The segments are the same as in the call that found a hit; only the 16 has become 0, and
    // nothing may be written.
    EXPECT_EQ(0, raycast->RaycastSegments(segments, 3, hits, -1, true, 0, 0, false));
}

TEST_F(PhysicsQueryTest, EachSegmentOfABatchHitsWhatItsOwnRayHits)
{
    // Boxes at the corners of the candidates' box and one in its middle; the
    // segments fall over a wider area, so many start and end outside every box.
    const Vector3f positions[] = {{0, 0, 0}, {6, 0, 0}, {0, 0, 6}, {6, 0, 6}, {3, 0, 3}};
    for (const Vector3f& position : positions)
        AddBox(position);
    std::vector<RaycastSegment> segments;
    // The starts form a 40 by 40 grid with step 0.2, covering -1 to 6.8 in x and z. Start heights
    // cycle through 0.7, 1.0, 1.3, 1.6 and 1.9, and each end lies 1.2 lower. Box tops are at 0.5,
    // so a segment from 1.9 ends at 0.7 and cannot hit, while the other four heights can.
    for (int i = 0; i < 1600; ++i)
    {
        const int column = i % 40;
        const int row = i / 40;
        const float x = -1.0f + 0.2f * static_cast<float>(column);
        const float z = -1.0f + 0.2f * static_cast<float>(row);
        const float y = 0.7f + 0.3f * static_cast<float>(i % 5);
        segments.push_back(RaycastSegment{0, {x, y, z}, {x + 0.1f, y - 1.2f, z + 0.05f}, 0});
    }
    std::vector<RaycastSegmentHit> hits(segments.size());
    const int written =
        GetIRaycast()->RaycastSegments(segments.data(), segments.size(), hits.data(), -1, true, 16, 0, false);
    // This is both the number of hits so far and the next slot to read, because results are packed
    // in segment order without gaps for misses. If segments 0 and 1 miss and 2 hits, hits[0]
    // carries segmentIndex 2.
    int expected = 0;
    for (size_t s = 0; s < segments.size(); ++s)
    {
        const Vector3f start(segments[s].start[0], segments[s].start[1], segments[s].start[2]);
        const Vector3f end(segments[s].end[0], segments[s].end[1], segments[s].end[2]);
        RaycastHit own;
        // The single ray is the reference for the batch. Its distance is limited to the segment's
        // length, so a box beyond the end does not count.
        if (!m_Manager->Raycast(Ray(start, Normalize(end - start)), own, -1, 0, Magnitude(end - start)))
            continue;
        // This has to stop the test, since the next line would otherwise read a slot the batch
        // never filled.
        ASSERT_LT(expected, written) << "segment " << s << " is missing";
        const RaycastSegmentHit& hit = hits[static_cast<size_t>(expected++)];
        EXPECT_EQ(static_cast<int32_t>(s), hit.segmentIndex);
        EXPECT_EQ(own.collider->GetInstanceID(), hit.colliderInstanceID) << s;
        EXPECT_NEAR(own.point.y, hit.point.y, 1e-4f) << s;
    }
    EXPECT_GT(expected, 40) << "the fixture must hit every box many times";
    EXPECT_LT(expected, 1000) << "and miss with many segments";
    // The loop cannot notice surplus results, as it reads only as many as it expects; this
    // comparison does.
    EXPECT_EQ(expected, written);
}

TEST_F(PhysicsQueryTest, ATinySegmentAsksTheKitNothing)
{
    AddBox(Vector3f(0, 0, 0));
    // Near 0.2 a float can still represent a step of 1e-7, so the two ends differ: the segment is
    // very short but not empty. Both ends lie within the box.
    const RaycastSegment tiny{0, {0, 0, -0.2f}, {0, 0, -0.2f + 1e-7f}, 0};
    RaycastSegmentHit hit;
    EXPECT_EQ(0, GetIRaycast()->RaycastSegments(&tiny, 1, &hit, -1, true, 16, 0, true))
        << "with accept-any a hit at distance 0 would count: the segment is skipped before any test";
}

TEST_F(PhysicsQueryTest, TheHitGameObjectIsTheBodysWhenThereIsOne)
{
    GameObject& parent = MakeObject("body", Vector3f(0, 0, 5));
    AddBody(parent);
    // The collider sits on the child and the body on the parent, so returning the collider's own
    // game object would give the wrong answer here.
    GameObject& child = MakeObject("child", Vector3f(0, 0, 5), &parent.GetTransform());
    AddComponent(child, BoxCollider::kClassID, nullptr);
    // At y 3 this box is out of kForward's path, so it needs its own ray and does not add to the
    // count at the end.
    GameObject& alone = MakeObject("alone", Vector3f(0, 3, 5));
    AddComponent(alone, BoxCollider::kClassID, nullptr);

    IRaycast& raycast = *GetIRaycast();
    RaycastHit hit;
    ASSERT_TRUE(raycast.Raycast(kForward, -1, 0, hit, kFar));
    EXPECT_EQ(&parent, raycast.GetHitGameObject(hit));
    ASSERT_TRUE(raycast.Raycast(Ray(Vector3f(0, 3, 0), Vector3f(0, 0, 1)), -1, 0, hit, kFar));
    EXPECT_EQ(&alone, raycast.GetHitGameObject(hit));
    EXPECT_EQ(nullptr, raycast.GetHitGameObject(RaycastHit()));

    dynamic_array<RaycastHit> all(kMemTempAlloc);
    // One blank entry goes in first. The ray then meets only the child's box, so appending gives 2
    // where replacing the contents would give 1.
    all.push_back(RaycastHit());
    raycast.RaycastAll(kForward, -1, 0, all, kFar);
    EXPECT_EQ(2u, all.size()) << "appended to what the array held";
}

TEST_F(PhysicsQueryTest, ColliderRaycastIgnoresLayersAndTriggers)
{
    // A query on the collider itself takes neither a mask nor a trigger mode, so a trigger on
    // layer 2 is hit like any other box, at 3 - 0.5 = 2.5.
    BoxCollider& box = AddBox(Vector3f(0, 0, 3), 2);
    box.SetIsTrigger(true);
    RaycastHit hit;
    ASSERT_TRUE(box.Raycast(kForward.origin, kForward.direction, hit, kFar));
    EXPECT_EQ(&box, hit.collider);
    EXPECT_FLOAT_EQ(2.5f, hit.distance);
    EXPECT_FALSE(box.Raycast(Vector3f(0, 0, 3), kForward.direction, hit, kFar)) << "from inside";
    // The ray is the one that hit above, so the miss is due to disabling alone.
    box.SetEnabled(false);
    EXPECT_FALSE(box.Raycast(kForward.origin, kForward.direction, hit, kFar));
}
} // namespace
