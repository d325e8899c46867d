// The 2D world: the library's memory, the rebuild after scene unloads, the
// module's start-up, and colliders made while the world is locked.
#include <gtest/gtest.h>

#include "Runtime/Physics/Physics2D/Box2DGuard.h"
#include "Runtime/Physics/Physics2D/BoxCollider2D.h"
#include "Runtime/Physics/Physics2D/Physics2DManager.h"
#include "Runtime/Physics/Physics2D/Physics2DWorld.h"
#include "Runtime/Physics/Physics2D/tests/Physics2DTestSupport.h"
#include "Runtime/Player/Loop/PlayerLoopHooks.h"
#include "Runtime/Player/Scene/LoadSceneOperation.h"

namespace
{
using Physics2DWorldTest = Physics2DTest;

// Calls the registered after-unload callbacks directly, in index order, so a test can trigger the
// world rebuild without loading or unloading a scene.
void RunAfterUnloadCallbacks()
{
    const AfterSceneUnloadCallbacks& callbacks = GetAfterSceneUnloadCallbacks();
    for (size_t i = 0; i < callbacks.size(); ++i)
        callbacks[i]();
}

TEST_F(Physics2DWorldTest, ModuleStartUpPublishesTheManagerAndTheHooks)
{
    ASSERT_NE(nullptr, GetIPhysics2D());
    // The manager is cast to the interface type first, so both sides compare as the same pointer
    // type.
    EXPECT_EQ(GetIPhysics2D(), static_cast<IPhysics2D*>(Physics2DWorld::GetManager()));
    ASSERT_NE(nullptr, Physics2DWorld::GetGroundBody());
    EXPECT_EQ(b2_staticBody, Physics2DWorld::GetGroundBody()->GetType());
    EXPECT_NE(nullptr, GetPlayerLoopHooks().Physics2DFixedUpdate);
    EXPECT_NE(nullptr, GetPlayerLoopHooks().Physics2DInterpolation);
    // Every concrete collider class, and nothing else.
    const dynamic_array<int32_t>& classes = Physics2DWorld::GetManager()->GetColliderClassIDs();
    EXPECT_EQ(3u, classes.size());
}

TEST_F(Physics2DWorldTest, LibraryMemoryIsCountedAndReturnsWhenTheWorldGoes)
{
    // A fresh world: the blocks of a used one stay with it until it goes.
    RunAfterUnloadCallbacks();
    // This baseline is later compared for exact equality, so it has to be read while no collider
    // has touched the new world.
    const size_t withEmptyWorld = GetPhysics2DLibraryAllocatedBytes();
    EXPECT_GT(withEmptyWorld, 0u);
    {
        std::vector<BoxCollider2D*> colliders;
        for (int i = 0; i < 40; ++i)
        {
            BoxCollider2D& box = MakeCollider<BoxCollider2D>();
            box.GetGameObject().GetTransform().SetPosition(
                Vector3f(2.0f * static_cast<float>(i), 0.0f, 0.0f));
            colliders.push_back(&box);
        }
        EXPECT_GT(GetPhysics2DLibraryAllocatedBytes(), withEmptyWorld);
        // The colliders must be off before the callbacks run again. A world whose ground body
        // still carries a fixture is kept, and its blocks would stay counted.
        for (BoxCollider2D* box : colliders)
            box->SetEnabled(false);
    }
    RunAfterUnloadCallbacks();
    EXPECT_EQ(withEmptyWorld, GetPhysics2DLibraryAllocatedBytes());

    // Destroying the world must bring the block count to zero and clear the fixed update hook. The
    // CreatePhysics2DWorld call below puts a world back, and its byte count must match the first
    // baseline.
    DestroyPhysics2DWorld();
    EXPECT_EQ(0u, GetPhysics2DLibraryAllocatedBlocks());
    EXPECT_EQ(nullptr, GetPlayerLoopHooks().Physics2DFixedUpdate);
    CreatePhysics2DWorld();
    EXPECT_EQ(withEmptyWorld, GetPhysics2DLibraryAllocatedBytes());
}

TEST_F(Physics2DWorldTest, AnEmptiedWorldIsMadeAnewWithTheSettingsGravity)
{
    // Set before the rebuild, because the test reads this value back from the new world. The last
    // line of the test puts the usual gravity back.
    settings.SetGravity(Vector2f(0.0f, -3.0f));
    BoxCollider2D& kept = MakeCollider<BoxCollider2D>();
    // The generation tells one world from the next: it stays the same when the callbacks keep the
    // world and differs once a new one is made.
    const uint32_t generation = Physics2DWorld::GetGeneration();
    RunAfterUnloadCallbacks();
    EXPECT_EQ(generation, Physics2DWorld::GetGeneration()) << "a collider is left on the ground body";
    EXPECT_EQ(1u, kept.GetFixtures().size());

    kept.SetEnabled(false);
    RunAfterUnloadCallbacks();
    EXPECT_NE(generation, Physics2DWorld::GetGeneration());
    EXPECT_EQ(-3.0f, Physics2DWorld::GetWorld()->GetGravity().y);
    // The collider was off during the rebuild, so enabling it must attach its one fixture to the
    // new ground body and not to the old one.
    kept.SetEnabled(true);
    EXPECT_EQ(1u, kept.GetFixtures().size());
    EXPECT_EQ(Physics2DWorld::GetGroundBody(), kept.GetBody());
    settings.SetGravity(Vector2f(0.0f, -9.81f));
}

// Makes a collider from inside the library's step, where the world is locked.
class CreatingListener : public b2ContactListener
{
public:
    explicit CreatingListener(Physics2DTest& test, GameObject& target) : m_Target(target) { (void)test; }
    void BeginContact(b2Contact*) override
    {
        // A step can report several contacts. Only the first one makes a collider, so m_Created
        // stays the object that the test checks.
        if (m_Created != nullptr)
            return;
        // Recorded here because the step is over, and the world unlocked again, by the time the
        // test can look.
        m_WasLocked = Physics2DWorld::GetWorld()->IsLocked();
        Component* component = AddComponent(m_Target, BoxCollider2D::kClassID, nullptr);
        m_Created = static_cast<BoxCollider2D*>(component);
    }
    BoxCollider2D* m_Created = nullptr;
    bool m_WasLocked = false;

private:
    GameObject& m_Target;
};

TEST_F(Physics2DWorldTest, ColliderMadeWhileTheWorldIsLockedGetsNoFixture)
{
    MakeCollider<BoxCollider2D>();
    b2World& world = *Physics2DWorld::GetWorld();
    // A falling body of the test's own, so that the step reports a contact.
    b2BodyDef bodyDefinition;
    bodyDefinition.type = b2_dynamicBody;
    // With half extents of 0.5 the square's lower edge starts at 0.9 - 0.5 = 0.4, close above the
    // collider's centre if that sits at the origin.
    bodyDefinition.position.Set(0.0f, 0.9f);
    b2Body* body = Box2DGuard::CreateBody(world, bodyDefinition);
    b2PolygonShape square;
    square.SetAsBox(0.5f, 0.5f);
    b2FixtureDef fixtureDefinition;
    fixtureDefinition.shape = &square;
    fixtureDefinition.density = 1.0f;
    Box2DGuard::CreateFixture(*body, fixtureDefinition);

    // The listener lives on this stack frame, so the world must be given its usual listener back
    // before the test ends.
    CreatingListener listener(*this, MakeObject());
    world.SetContactListener(&listener);
    // Stops at the first contact. The limit of ten steps turns a missing contact into a failed
    // assertion below instead of an endless loop.
    for (int step = 0; step < 10 && listener.m_Created == nullptr; ++step)
        Physics2DWorld::GetManager()->FixedUpdate();
    world.SetContactListener(Physics2DWorld::GetCollisionListener());

    ASSERT_NE(nullptr, listener.m_Created);
    EXPECT_TRUE(listener.m_WasLocked);
    EXPECT_TRUE(listener.m_Created->GetFixtures().empty());
    EXPECT_FALSE(world.IsLocked());
    // Outside the step a rebuild gives it its fixture.
    listener.m_Created->RecreateShapes(true, nullptr);
    EXPECT_EQ(1u, listener.m_Created->GetFixtures().size());
    // The body was made by the test and has no component that would remove it, so it is destroyed
    // by hand.
    Box2DGuard::DestroyBody(world, body);
}

TEST_F(Physics2DWorldTest, FixedStepLeavesGroundCollidersInPlaceAndUnlocked)
{
    BoxCollider2D& box = MakeCollider<BoxCollider2D>();
    // A running total, so an equal value after three steps shows that no fixture was made again
    // for a collider at rest.
    const size_t created = GetPhysics2DFixturesCreated();
    for (int i = 0; i < 3; ++i)
        GetPlayerLoopHooks().Physics2DFixedUpdate();
    GetPlayerLoopHooks().Physics2DInterpolation();
    EXPECT_EQ(created, GetPhysics2DFixturesCreated());
    EXPECT_TRUE(Physics2DWorld::GetManager()->GetTransformMessagesEnabled());
    EXPECT_FALSE(Physics2DWorld::GetWorld()->IsLocked());
    // Unlocked after the step: what the message pass makes gets fixtures at once.
    BoxCollider2D& late = MakeCollider<BoxCollider2D>();
    EXPECT_EQ(1u, late.GetFixtures().size());
    EXPECT_EQ(1u, box.GetFixtures().size());
}
} // namespace
