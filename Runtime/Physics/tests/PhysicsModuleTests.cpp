// The physics module behind IPhysics: its publication by the module lists,
// the rigid-body state and gravity it answers, and how a collision record
// reads for each of its two sides.
#include <gtest/gtest.h>

#include "Runtime/Objects/BaseClasses/ModuleCallbacks.h"
#include "Runtime/Physics/Colliders/BoxCollider.h"
#include "Runtime/Physics/PhysicsModule.h"
#include "Runtime/Physics/tests/PhysicsTestSupport.h"

namespace
{
using namespace physics_test;

TEST(PhysicsModule, IsPublishedByTheInitialiseListAndWithdrawnByTheCleanUpList)
{
    // The published pointer is shared by the whole program, so the one found here is kept and put
    // back at the end. Starting from null lets the test see which step publishes.
    IPhysics* linked = GetIPhysics();
    SetIPhysics(nullptr);
    ModuleCallbacks callbacks;
    callbacks.done = true; // the program's module registrations have run already
    RegisterPhysicsModuleInto(callbacks);
    EXPECT_EQ(nullptr, GetIPhysics()) << "registering publishes nothing yet";
    ASSERT_EQ(1u, callbacks.unused.size());
    // Registering has only left one entry in the unused list. The test runs it by hand, and the
    // pointer is expected only once the initialise callbacks have run.
    callbacks.unused[0]();

    RunModuleInitializeCallbacks(callbacks);
    ASSERT_NE(nullptr, GetIPhysics());
    // A non-null pointer alone would also pass for another implementation of the interface, so the
    // concrete type is checked.
    EXPECT_NE(nullptr, dynamic_cast<PhysicsModule*>(GetIPhysics()));
    RunModuleCleanupCallbacks(callbacks);
    EXPECT_EQ(nullptr, GetIPhysics());
    SetIPhysics(linked);
}

// The module is a plain member next to the world's manager, so these tests call it directly and do
// not depend on what GetIPhysics() returns.
class PhysicsModuleTest : public PhysicsWorldTest
{
protected:
    BoxCollider& AddBox(GameObject& gameObject)
    {
        return *static_cast<BoxCollider*>(AddComponent(gameObject, BoxCollider::kClassID, nullptr));
    }
    PhysicsModule m_Module;
};

TEST_F(PhysicsModuleTest, SetsAndReadsABodysStateAndAnswersTheGravity)
{
    GameObject& gameObject = MakeObject("Body", Vector3f(0, 0, 0));
    Rigidbody& body = AddBody(gameObject);
    body.SetUseGravity(false);
    // The two velocities differ in axis and size, so a module that swapped them would fail. No
    // frame runs between the write and the read, which is why exact equality can be asked for.
    const RigidbodyState state{Vector3f(1, 2, 3), Quaternionf(0, 0, 0, 1), Vector3f(0, 4, 0),
                               Vector3f(0, 0, 5)};
    m_Module.SetRigidbodyState(body, state);
    RigidbodyState read{};
    m_Module.GetRigidbodyState(body, read);
    EXPECT_EQ(Vector3f(0, 4, 0), read.velocity);
    EXPECT_EQ(Vector3f(0, 0, 5), read.angularVelocity);
    EXPECT_EQ(Vector3f(0, 4, 0), m_Module.GetRigidbodyVelocity(body));
    EXPECT_EQ(m_Manager->GetGravity(), m_Module.GetGravity());

    // Anything but a body is left alone and reads as still.
    RigidbodyState untouched{};
    // The module takes a game object where a body is expected. The write must have no effect and
    // the read must give zero velocities, not the 4 and 5 from the state passed in.
    m_Module.SetRigidbodyState(gameObject, state);
    m_Module.GetRigidbodyState(gameObject, untouched);
    EXPECT_EQ(Vector3f(0, 0, 0), untouched.velocity);
    EXPECT_EQ(Vector3f(0, 0, 0), m_Module.GetRigidbodyVelocity(gameObject));
}

TEST_F(PhysicsModuleTest, EachSideReadsTheOtherSideWithVelocityAndNormalsTurned)
{
    // Side 0 static, side 1 on a body.
    BoxCollider& ground = AddBox(MakeObject("Ground", Vector3f(0, 0, 0)));
    GameObject& falling = MakeObject("Falling", Vector3f(0, 1, 0));
    Rigidbody& body = AddBody(falling);
    BoxCollider& box = AddBox(falling);
    // The record is filled by hand, without a simulation step. bodies[0] keeps its default, which
    // the second case expects to read as null for the static side.
    Collision record;
    record.bodies[1] = &body;
    record.colliders[0] = &ground;
    record.colliders[1] = &box;
    record.impulse = Vector3f(0, 3, 0);
    record.relativeVelocity = Vector3f(1, -2, 0);
    record.contactCount = 3;
    for (uint32_t i = 0; i < 3; ++i)
        record.contacts[i] =
            CollisionContact{{&ground, &box}, Vector3f(float(i), 0.5f, 0), Vector3f(0, 1, 0)};

    struct Case
    {
        uint8_t swapped;
        Rigidbody* body;
        Collider* collider;
        Vector3f relativeVelocity;
        float normalY;
        Collider* thisCollider;
        Collider* otherCollider;
    };
    // Each side has exactly one quantity turned. With swapped 0 the stored velocity (1, -2, 0)
    // reads as (-1, 2, 0) and the normal stays (0, 1, 0); with swapped 1 the velocity reads as
    // stored and the normal becomes (0, -1, 0).
    const Case cases[] = {
        {0, &body, &box, Vector3f(-1, 2, 0), 1.0f, &ground, &box},
        {1, nullptr, &ground, Vector3f(1, -2, 0), -1.0f, &box, &ground},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(int(c.swapped));
        // Both cases share one record and change only this flag, so a view that negated the
        // velocity inside the record would spoil the second case.
        record.swapped = c.swapped;
        const CollisionView view = ViewCollision(record);
        EXPECT_EQ(c.body, view.rigidbody);
        EXPECT_EQ(c.collider, view.collider);
        EXPECT_EQ(c.relativeVelocity, view.relativeVelocity);
        EXPECT_EQ(Vector3f(0, 3, 0), view.impulse) << "the impulse is the same for both sides";
        ASSERT_EQ(3u, view.contactCount);
        for (uint32_t i = 0; i < 3; ++i)
        {
            EXPECT_EQ(Vector3f(float(i), 0.5f, 0), view.contacts[i].point);
            EXPECT_EQ(Vector3f(0, c.normalY, 0), view.contacts[i].normal);
            EXPECT_EQ(c.thisCollider->GetInstanceID(), view.contacts[i].thisColliderInstanceID);
            EXPECT_EQ(c.otherCollider->GetInstanceID(), view.contacts[i].otherColliderInstanceID);
        }
    }

    // A point without its colliders names instance 0.
    record.contacts[0].colliders[0] = nullptr;
    // The flag is still 1 from the last case, so the other side is side 0, the one whose collider
    // was just cleared.
    EXPECT_EQ(0, ViewCollision(record).contacts[0].otherColliderInstanceID);
}

TEST_F(PhysicsModuleTest, AColliderAnswersItsMaterialAndFreeIgnoresNull)
{
    BoxCollider& box = AddBox(MakeObject("Box", Vector3f(0, 0, 0)));
    EXPECT_EQ(box.GetMaterialInstanceID(), m_Module.GetColliderMaterial(box));
    // Nothing is expected afterwards: both calls pass by returning. The block below is handed over
    // to the module, so the test must not delete it.
    m_Module.Free(nullptr);
    m_Module.Free(::operator new(16));
}
} // namespace
