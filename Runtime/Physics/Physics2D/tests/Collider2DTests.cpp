// The collider base: consistency, rebuild rules, enabling, materials, the
// after-load modes and transform changes.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Runtime/Physics/Physics2D/Box2DGuard.h"
#include "Runtime/Physics/Physics2D/BoxCollider2D.h"
#include "Runtime/Physics/Physics2D/Physics2DManager.h"
#include "Runtime/Physics/Physics2D/Physics2DWorld.h"
#include "Runtime/Physics/Physics2D/PhysicsMaterial2D.h"
#include "Runtime/Physics/Physics2D/tests/Physics2DTestSupport.h"

namespace
{
using Collider2DTest = Physics2DTest;

// Density is held to the range 0 to 1e6, so -1 comes out as 0 and 2e6 as 1e6. An offset is kept or
// dropped as a whole: one non-finite component, as in (3, infinity), also costs the finite 3 and
// leaves (0, 0).
TEST_F(Collider2DTest, ConsistencyClampsDensityAndDropsANonFiniteOffset)
{
    struct Case
    {
        float density;
        Vector2f offset;
        float expectedDensity;
        Vector2f expectedOffset;
    };
    const float infinity = std::numeric_limits<float>::infinity();
    const Case cases[] = {
        {-1.0f, Vector2f(1.0f, 2.0f), 0.0f, Vector2f(1.0f, 2.0f)},
        {2e6f, Vector2f(0.0f, 0.0f), 1e6f, Vector2f(0.0f, 0.0f)},
        {5.0f, Vector2f(3.0f, infinity), 5.0f, Vector2f(0.0f, 0.0f)},
        {5.0f, Vector2f(std::nanf(""), 3.0f), 5.0f, Vector2f(0.0f, 0.0f)},
    };
    for (const Case& c : cases)
    {
        BoxCollider2D& box = MakeCollider<BoxCollider2D>();
        box.SetDensity(c.density);
        box.SetOffsetSilently(c.offset);
        box.CheckConsistency();
        EXPECT_EQ(c.expectedDensity, box.GetDensity());
        // Exact comparison is wanted here: a dropped offset is exactly zero, and a NaN left in
        // either component would fail because it equals nothing.
        EXPECT_EQ(c.expectedOffset.x, box.GetOffset().x);
        EXPECT_EQ(c.expectedOffset.y, box.GetOffset().y);
    }
}

TEST_F(Collider2DTest, AnOffsetWithinTheToleranceDoesNotRebuild)
{
    BoxCollider2D& box = MakeCollider<BoxCollider2D>();
    box.SetOffset(Vector2f(1.0f, 1.0f));
    // The count is taken after the first SetOffset, so whatever that call built stays out of the
    // comparisons below.
    const size_t created = GetPhysics2DFixturesCreated();
    box.SetOffset(Vector2f(1.0f, 1.0f));
    // A step of 5e-6 on one axis is under the tolerance and leaves the fixture count alone, while
    // the later step of 0.1 adds exactly one.
    box.SetOffset(Vector2f(1.0f + 5e-6f, 1.0f));
    EXPECT_EQ(created, GetPhysics2DFixturesCreated());
    box.SetOffset(Vector2f(1.1f, 1.0f));
    EXPECT_EQ(created + 1, GetPhysics2DFixturesCreated());
    // Shows that the new fixture really moved and was not merely counted. A unit box around x =
    // 1.1 reaches 1.6, so 1.55 lies inside; around the old centre 1.0 it would end at 1.5 and miss
    // the point.
    EXPECT_TRUE(box.OverlapPoint(Vector2f(1.55f, 1.0f)));
    EXPECT_FALSE(box.OverlapPoint(Vector2f(0.5f, 1.0f)));
}

TEST_F(Collider2DTest, DisablingDestroysAndEnablingRebuildsTheFixtures)
{
    BoxCollider2D& box = MakeCollider<BoxCollider2D>();
    ASSERT_EQ(1u, box.GetFixtures().size());
    // The object is moved while the box is still enabled. Entry (0, 3) of the shape matrix, its x
    // translation, must read 4 again after the fixtures have been destroyed and rebuilt.
    box.GetGameObject().GetTransform().SetPosition(Vector3f(4.0f, 0.0f, 0.0f));
    box.SetEnabled(false);
    EXPECT_TRUE(box.GetFixtures().empty());
    EXPECT_EQ(0, box.GetShapeState());
    // With no body of its own the box hangs its fixtures on the shared ground body. The null list
    // proves that the library's fixture is gone too, which can be read this way because the test
    // makes no other collider.
    EXPECT_EQ(nullptr, Physics2DWorld::GetGroundBody()->GetFixtureList());
    box.SetEnabled(true);
    ASSERT_EQ(1u, box.GetFixtures().size());
    EXPECT_EQ(4.0f, box.GetShapeMatrix().Get(0, 3));
    box.GetGameObject().SetActive(false);
    EXPECT_TRUE(box.GetFixtures().empty());
}

TEST_F(Collider2DTest, MaterialsGiveFrictionAndRestitutionInPlace)
{
    BoxCollider2D& box = MakeCollider<BoxCollider2D>();
    // This pointer is read again after each material change. That works only while a material
    // change updates the fixture in place; a rebuild would leave it dangling, which is why the
    // created count is checked before the next read.
    b2Fixture* fixture = box.GetFixtures()[0];
    EXPECT_FLOAT_EQ(0.4f, fixture->GetFriction());
    EXPECT_EQ(0.0f, fixture->GetRestitution());
    EXPECT_EQ(&box, reinterpret_cast<Collider2D*>(fixture->GetUserData().pointer));

    PhysicsMaterial2D& fallback = MakeObjectOfClass<PhysicsMaterial2D>();
    fallback.SetFriction(0.7f);
    settings.SetDefaultMaterial(PPtr<PhysicsMaterial2D>(&fallback));
    PhysicsMaterial2D& own = MakeObjectOfClass<PhysicsMaterial2D>();
    own.SetFriction(0.1f);
    own.SetBounciness(0.5f);
    const size_t created = GetPhysics2DFixturesCreated();
    box.SetMaterial(own.GetInstanceID());
    EXPECT_EQ(created, GetPhysics2DFixturesCreated());
    EXPECT_FLOAT_EQ(0.1f, fixture->GetFriction());
    EXPECT_FLOAT_EQ(0.5f, fixture->GetRestitution());
    // Instance ID 0 means no material of its own, so the friction falls back to the settings'
    // default: 0.7 now, against 0.4 at the start, before the test set a default.
    box.SetMaterial(0);
    EXPECT_FLOAT_EQ(0.7f, fixture->GetFriction());
    // Clears the default again so that the settings do not go on referring to a material made for
    // this test.
    settings.SetDefaultMaterial(PPtr<PhysicsMaterial2D>());
}

TEST_F(Collider2DTest, AwakeAfterLoadModesRebuildOrNot)
{
    BoxCollider2D& box = MakeCollider<BoxCollider2D>();
    box.SetSize(Vector2f(4.0f, 1.0f));
    // A body resting on the box: its pair shows what a rebuild asks of the
    // contacts (3 stays, 0 ends them, 4 keeps them over the rebuild).
    GameObject& resting = MakeObject();
    // The lower box reaches up to y = 0.5, and this unit box centred on y = 1 starts with its
    // bottom there, so the two touch from the first step.
    resting.GetTransform().SetPosition(Vector3f(0.0f, 1.0f, 0.0f));
    Add<TestBody2D>(resting);
    BoxCollider2D& top = Add<BoxCollider2D>(resting);
    Step();
    struct Case
    {
        int mode;
        size_t rebuilds;
        int contactState;
    };
    // Mode 1 leaves fixtures and contact alone; the other three rebuild once. Bit 0x10 makes the
    // difference to the contact: 0x14 leaves the pair in state 4, while 0x4 without it ends the
    // pair just as mode 0 does.
    const Case cases[] = {{1, 0, 3}, {0, 1, 0}, {0x14, 1, 4}, {0x4, 1, 0}};
    for (const Case& c : cases)
    {
        // A step before each case lets the message pass deal with the state the previous rebuild
        // left, so that the pair is there again for the next mode.
        Step();
        const size_t created = GetPhysics2DFixturesCreated();
        box.AwakeAfterLoad(c.mode);
        EXPECT_EQ(c.rebuilds, GetPhysics2DFixturesCreated() - created) << c.mode;
        // Looked up directly after the call: a step in between would run the message pass and
        // change the state that is being checked.
        const Collision2DRecord* pair = Physics2DWorld::GetCollisionListener()->FindPair(&box, &top);
        ASSERT_NE(nullptr, pair) << c.mode;
        EXPECT_EQ(c.contactState, pair->state) << c.mode;
        EXPECT_EQ(1u, box.GetFixtures().size());
    }
}

TEST_F(Collider2DTest, TransformChangesRebuildOnlyWhenTheShapeMoves)
{
    GameObject& parent = MakeObject();
    BoxCollider2D& box = MakeCollider<BoxCollider2D>();
    Transform& transform = box.GetGameObject().GetTransform();
    size_t created = GetPhysics2DFixturesCreated();
    transform.SetParent(&parent.GetTransform());
    EXPECT_EQ(created, GetPhysics2DFixturesCreated()) << "the parent alone never rebuilds";
    // The flags are passed by hand here, so the collider's answer to 0x20 is tested apart from the
    // transform's own notifications.
    box.OnTransformChanged(0x20);
    EXPECT_EQ(created, GetPhysics2DFixturesCreated());

    transform.SetLocalScale(Vector3f(2.0f, 1.0f, 1.0f));
    EXPECT_EQ(created + 1, GetPhysics2DFixturesCreated());
    // Entry (0, 0) carries the x scale, which shows that the single rebuild used the new scale of
    // 2.
    EXPECT_EQ(2.0f, box.GetShapeMatrix().Get(0, 0));
    created = GetPhysics2DFixturesCreated();
    // The same matrix again: dropped after one comparison.
    box.OnTransformChanged(0x8);
    EXPECT_EQ(created, GetPhysics2DFixturesCreated());

    // The step's own writes are not the colliders' business.
    Physics2DWorld::GetManager()->SetTransformMessagesEnabled(false);
    transform.SetPosition(Vector3f(3.0f, 0.0f, 0.0f));
    // The messages have to be on again before the next move, or the last expectation would see no
    // rebuild. The missed move to x = 3 is not made up for: going on to 5 counts as one rebuild,
    // not two.
    Physics2DWorld::GetManager()->SetTransformMessagesEnabled(true);
    EXPECT_EQ(created, GetPhysics2DFixturesCreated());
    transform.SetPosition(Vector3f(5.0f, 0.0f, 0.0f));
    EXPECT_EQ(created + 1, GetPhysics2DFixturesCreated());
}
} // namespace
