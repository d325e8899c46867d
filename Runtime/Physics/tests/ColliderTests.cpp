// Box and sphere colliders: geometry under scale, the stored form, where the
// shape lives, its filter words and its pose.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "Runtime/Objects/BaseClasses/GameObject.h"
#include "Runtime/Objects/BaseClasses/GameObjectUtility.h"
#include "Runtime/Objects/Cloning/CloneObject.h"
#include "Runtime/Physics/Colliders/BoxCollider.h"
#include "Runtime/Physics/Colliders/SphereCollider.h"
#include "Runtime/Physics/tests/PhysicsSettingsFixture.h"
#include "Runtime/Physics/tests/PhysicsTestSupport.h"
#include "Testing/LogCapture.h"

namespace
{
using namespace physics_test;

// Fixture for tests that build an object, give it a collider and then read the physics shape back
// through GetShape. The checks thus look at what reached the shape, its actor and its filter
// words, not at the component's own fields.
class ColliderTest : public PhysicsWorldTest
{
protected:
    template <class T> T& AddCollider(GameObject& gameObject)
    {
        // The class ID and the static_cast both come from T, so the created component and the type
        // it is cast to cannot drift apart.
        T* collider = static_cast<T*>(AddComponent(gameObject, T::kClassID, nullptr));
        EXPECT_NE(nullptr, collider);
        return *collider;
    }
    // Reads the half extents from the live shape, so the collider must have one when this is
    // called.
    static physicskit::Vec3 HalfExtents(const Collider& collider)
    {
        physicskit::BoxGeometry box;
        EXPECT_TRUE(collider.GetShape()->getBoxGeometry(box));
        return box.halfExtents;
    }
};

// Expected values are component-wise products of size and lossy scale, with the sign of the scale
// dropped and a small positive floor in place of zero.
TEST_F(ColliderTest, GeometryFollowsTheLossyScale)
{
    struct BoxCase
    {
        Vector3f size;
        Vector3f scale;
        Vector3f half;
    };
    // In the first row y is 4 * 0.5 / 2 = 1 although the scale is -0.5, and z is 6 * 2 / 2 = 6. In
    // the second row a size of 0 on x must give 1.1920929e-7, not a flat box.
    const BoxCase boxes[] = {
        {Vector3f(2, 4, 6), Vector3f(1, -0.5f, 2), Vector3f(1, 1, 6)},
        {Vector3f(0, 1, 1), Vector3f(1, 1, 1), Vector3f(1.1920929e-7f, 0.5f, 0.5f)},
    };
    for (const BoxCase& c : boxes)
    {
        GameObject& gameObject = MakeObject("box", Vector3f(0, 0, 0));
        // The scale is in place before the collider exists, so creation has to take it into
        // account. A scale set afterwards is covered by ScaleChangesRefitTheShape.
        gameObject.GetTransform().SetLocalScale(c.scale);
        BoxCollider& box = AddCollider<BoxCollider>(gameObject);
        box.SetSize(c.size);
        const physicskit::Vec3 half = HalfExtents(box);
        EXPECT_EQ(c.half.x, half.x);
        EXPECT_EQ(c.half.y, half.y);
        EXPECT_EQ(c.half.z, half.z);
    }
    struct SphereCase
    {
        float radius;
        Vector3f scale;
        float scaled;
    };
    // A sphere takes its largest scale axis: 0.5 * 3 = 1.5 for a scale of (1, 3, 2). A radius of 0
    // is raised to 1e-5.
    const SphereCase spheres[] = {{0.5f, Vector3f(1, 3, 2), 1.5f}, {0.0f, Vector3f(1, 1, 1), 1e-5f}};
    for (const SphereCase& c : spheres)
    {
        GameObject& gameObject = MakeObject("sphere", Vector3f(0, 0, 0));
        gameObject.GetTransform().SetLocalScale(c.scale);
        SphereCollider& sphere = AddCollider<SphereCollider>(gameObject);
        sphere.SetRadius(c.radius);
        physicskit::SphereGeometry geometry;
        ASSERT_TRUE(sphere.GetShape()->getSphereGeometry(geometry));
        EXPECT_EQ(c.scaled, geometry.radius);
    }
}

TEST_F(ColliderTest, ScaleChangesRefitTheShape)
{
    GameObject& gameObject = MakeObject("box", Vector3f(0, 0, 0));
    BoxCollider& box = AddCollider<BoxCollider>(gameObject);
    // The shape already exists with the default unit size here, so the new scale must travel from
    // the transform to it: 1 * 4 / 2 = 2 on x and 1 * 2 / 2 = 1 on y.
    gameObject.GetTransform().SetLocalScale(Vector3f(4, 2, 1));
    const physicskit::Vec3 half = HalfExtents(box);
    EXPECT_EQ(2.0f, half.x);
    EXPECT_EQ(1.0f, half.y);
}

// Reads version 1 box data, which holds half sizes under m_Extents, and expects the loader to
// double them into the size.
TEST_F(ColliderTest, OldBoxDataStoresExtents)
{
    GameObject& gameObject = MakeObject("box", Vector3f(0, 0, 0));
    BoxCollider& box = AddCollider<BoxCollider>(gameObject);
    TypeTree tree;
    GenerateTypeTree(box, tree, 0);
    // Both fields are three floats, so renaming the field and lowering the version is enough to
    // turn the current layout into the old one. The bytes below must follow this tree field by
    // field.
    RenameField(tree, "m_Size", "m_Extents");
    tree.GetNode(0).m_Version = 1;

    std::vector<uint8_t> bytes;
    AppendValue(bytes, int32_t(0), false); // the game object's file ID
    AppendValue(bytes, int64_t(0), false); // and path ID
    AppendValue(bytes, int32_t(0), false); // the material's
    AppendValue(bytes, int64_t(0), false);
    bytes.push_back(0);  // trigger
    bytes.push_back(1);  // enabled
    // The two references take 12 bytes each and the two flags one each, 26 in all, so two bytes of
    // padding bring the floats to offset 28.
    bytes.resize(28, 0); // aligned to 4
    // The first three values are the extents (0.5, 1, 2), which have to come back as a size of (1,
    // 2, 4).
    for (float value : {0.5f, 1.0f, 2.0f, 0.0f, 0.0f, 0.0f})
        AppendValue(bytes, value, false);

    SerializedFileDescription description;
    SerializedFileDescription::Type type;
    type.typeID = BoxCollider::kClassID;
    // The description keeps a pointer to the tree, so the tree must stay alive until the file has
    // been written.
    type.tree = &tree;
    description.types.push_back(type);
    SerializedFileDescription::Object object;
    // The same path ID is passed to ReadObject below to find this object.
    object.pathID = 1;
    object.typeID = BoxCollider::kClassID;
    object.classID = BoxCollider::kClassID;
    object.bytes = bytes;
    description.objects.push_back(object);
    InMemorySerializedFile memory(WriteSerializedFile(description));
    int result = -1;
    SerializedFile* file = memory.Open(&result);
    ASSERT_EQ(SerializedFile::kInitRead, result);
    bool converted = false;
    BoxCollider& loaded = *static_cast<BoxCollider*>(
        ProduceObject(BoxCollider::kClassID, 0, kMemBaseObject, kCreationModeRegister));
    // The stored tree differs from the current one, so the read has to go through conversion and
    // report it in the flag.
    file->ReadObject(1, 0, true, nullptr, &converted, loaded);
    file->Release();
    EXPECT_TRUE(converted);
    EXPECT_EQ(Vector3f(1, 2, 4), loaded.GetSize());
    // This collider was produced on its own and attached to no game object, so the test destroys
    // it itself.
    DestroyObjectImmediate(&loaded, 0);
}

TEST_F(ColliderTest, ACloneRemapsTheMaterialReference)
{
    GameObject& gameObject = MakeObject("box", Vector3f(0, 0, 0));
    BoxCollider& box = AddCollider<BoxCollider>(gameObject);
    // The reference holds an instance ID, so the collider's own game object can serve as the
    // target. What counts is that the target lies inside the hierarchy being cloned, because that
    // is what makes the clone remap it.
    box.SetMaterial(gameObject.GetInstanceID());
    GameObject* clone = static_cast<GameObject*>(CloneObject(gameObject));
    ASSERT_NE(nullptr, clone);
    // The clone does not come from MakeObject, so it is added to the fixture's roots by hand.
    m_Roots.push_back(clone);
    const BoxCollider* copy =
        static_cast<const BoxCollider*>(clone->FindComponentByExactClassID(BoxCollider::kClassID));
    ASSERT_NE(nullptr, copy);
    EXPECT_EQ(clone->GetInstanceID(), copy->GetMaterialInstanceID())
        << "a reference into the cloned hierarchy points at the clone";
}

TEST_F(ColliderTest, AStaticBoxSitsAtItsCentre)
{
    GameObject& gameObject = MakeObject("box", Vector3f(1, 2, 3));
    gameObject.GetTransform().SetLocalScale(Vector3f(2, 2, 2));
    BoxCollider& box = AddCollider<BoxCollider>(gameObject);
    // The centre is scaled with the object before it is added to the position: 1 + 1 * 2 = 3 on x,
    // while y stays at 2. Without a body the offset shows in the pose of the actor itself.
    box.SetCenter(Vector3f(1, 0, 0));
    physicskit::RigidActor* actor = box.GetShape()->getActor();
    ASSERT_NE(nullptr, actor);
    EXPECT_EQ(physicskit::ActorType::kRigidStatic, actor->getType());
    EXPECT_EQ(GetPhysicsScene(), actor->getScene());
    EXPECT_EQ(3.0f, actor->getGlobalPose().p.x);
    EXPECT_EQ(2.0f, actor->getGlobalPose().p.y);
    EXPECT_EQ(nullptr, box.GetAttachedRigidbody());
    // The word is 1 for this static collider and 2 for the one under a body in the next test.
    EXPECT_EQ(1u, box.GetShape()->getSimulationFilterData().word2);
}

TEST_F(ColliderTest, AChildOfABodySharesItsActor)
{
    GameObject& parent = MakeObject("body", Vector3f(0, 0, 0));
    Rigidbody& body = AddBody(parent);
    // The child sits one unit above the body, and that offset must appear in the shape's local
    // pose, since the actor belongs to the parent.
    GameObject& child = MakeObject("child", Vector3f(0, 1, 0), &parent.GetTransform());
    SphereCollider& sphere = AddCollider<SphereCollider>(child);
    ASSERT_NE(nullptr, sphere.GetShape());
    EXPECT_EQ(static_cast<physicskit::RigidActor*>(body.GetActor()), sphere.GetShape()->getActor());
    EXPECT_EQ(&body, sphere.GetAttachedRigidbody());
    EXPECT_EQ(1.0f, sphere.GetShape()->getLocalPose().p.y);
    EXPECT_EQ(2u, sphere.GetShape()->getSimulationFilterData().word2);

    // The shape hung on the body's actor. Once the body is gone the collider has to have a shape
    // again, now on a static actor.
    DestroyObjectImmediate(&body, 0);
    ASSERT_NE(nullptr, sphere.GetShape()) << "the collider moves to an actor of its own";
    EXPECT_EQ(physicskit::ActorType::kRigidStatic, sphere.GetShape()->getActor()->getType());
}

TEST_F(ColliderTest, ATriggerIsNeverASimulationShape)
{
    GameObject& gameObject = MakeObject("trigger", Vector3f(0, 0, 0));
    BoxCollider& box = AddCollider<BoxCollider>(gameObject);
    // Compared for equality, so an extra flag fails the test as well as a missing one.
    EXPECT_EQ(Collider::kSimulationShape | Collider::kSceneQueryShape | Collider::kVisualization,
              box.GetShape()->getFlags());
    // The trigger flag replaces the simulation flag while the other two stay. Having both set at
    // once is what the test rules out.
    box.SetIsTrigger(true);
    EXPECT_EQ(Collider::kTriggerShape | Collider::kSceneQueryShape | Collider::kVisualization,
              box.GetShape()->getFlags());
    box.SetIsTrigger(false);
    EXPECT_EQ(0u, box.GetShape()->getFlags() & Collider::kTriggerShape);
}

TEST_F(ColliderTest, ARefusedActorLeavesNoShape)
{
    GameObject& gameObject = MakeObject("box", Vector3f(0, 0, 0));
    // The switch belongs to the kit and not to this collider, so it is turned off again before the
    // retry below.
    physicskit::SetCreationFails(physicskit::Creation::kActor, true);
    // A pointer, because the collider is added inside the capture's scope and used after it.
    BoxCollider* box = nullptr;
    {
        LogCapture capture;
        // Attaching to an active object and the add's own awake both try.
        capture.Expect(
            "Could not create actor. Maybe you are using too many colliders or rigidbodies in your scene?",
            2);
        box = &AddCollider<BoxCollider>(gameObject);
    }
    physicskit::SetCreationFails(physicskit::Creation::kActor, false);
    EXPECT_EQ(nullptr, box->GetShape());
    // A failed creation must leave no static actor behind in the scene.
    EXPECT_EQ(0u, GetPhysicsScene()->getNbActors(physicskit::kSelectRigidStatic));
    // Switching the collider off and on makes it try again, and this time creation succeeds.
    box->SetEnabled(false);
    box->SetEnabled(true);
    EXPECT_NE(nullptr, box->GetShape());
}

TEST_F(ColliderTest, LayerChangesRewriteBothFilterDataAndKeepThePairFlags)
{
    GameObject& gameObject = MakeObject("box", Vector3f(0, 0, 0));
    BoxCollider& box = AddCollider<BoxCollider>(gameObject);
    // Message bit 1 brings in the pair flags 0x21C00, which the layer change must not lose.
    box.SupportedMessagesDidChange(1);
    // The layer goes into the low bits of word0: 0x21C00 | 8 = 0x21C08. A layer change writes the
    // full word to both filter data, unlike a message change, which leaves the query data alone.
    gameObject.SetLayer(8);
    const physicskit::FilterData simulation = box.GetShape()->getSimulationFilterData();
    const physicskit::FilterData query = box.GetShape()->getQueryFilterData();
    EXPECT_EQ(0x21C08u, simulation.word0);
    EXPECT_EQ(0x21C08u, query.word0);
    EXPECT_EQ(1u, simulation.word2);
    EXPECT_EQ(0u, query.word2);
    // Words 1 and 3 together lead back to the collider, so a layer change has to leave them
    // intact.
    EXPECT_EQ(&box, Collider::FromFilterWords(query.word1, query.word3));
}

TEST_F(ColliderTest, StaticCollidersFollowTheirObjectsMessages)
{
    struct Case
    {
        int messages;
        uint32_t pairFlags;
    };
    // Bit 1 alone gives every flag that bit 2 gives and one more, so 3 yields the same value as 1.
    // With no messages there are no pair flags.
    const Case cases[] = {{1, 0x21C00u}, {2, 0x21400u}, {3, 0x21C00u}, {0, 0u}};
    GameObject& gameObject = MakeObject("box", Vector3f(0, 0, 0));
    gameObject.SetLayer(3);
    BoxCollider& box = AddCollider<BoxCollider>(gameObject);
    // One collider goes through all rows, so flags of the previous row must be cleared too: after
    // messages 3, messages 0 must leave just the layer, 3.
    for (const Case& c : cases)
    {
        box.SetSupportedMessages(c.messages);
        EXPECT_EQ(c.pairFlags | 3u, box.GetShape()->getSimulationFilterData().word0) << c.messages;
        EXPECT_EQ(3u, box.GetShape()->getQueryFilterData().word0) << "the query data keeps its word";
    }
}

TEST_F(ColliderTest, ANaNTransformKeepsTheShapePose)
{
    GameObject& parent = MakeObject("body", Vector3f(0, 0, 0));
    AddBody(parent);
    GameObject& child = MakeObject("child", Vector3f(0, 2, 0), &parent.GetTransform());
    BoxCollider& box = AddCollider<BoxCollider>(child);
    LogCapture capture;
    // Two messages are expected, one for the move to NaN and one for SetCenter, which recomputes
    // the pose from the same broken transform.
    capture.Expect(
        "Infinity or NaN floating point numbers appear when calculating the transform matrix for a "
        "Collider. Scene hierarchy path \"",
        2);
    capture.Expect("body/child", 2);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    child.GetTransform().SetLocalPosition(Vector3f(nan, 0, 0));
    box.SetCenter(Vector3f(0, 0, 0));
    // Neither update may reach the shape, so it keeps the last valid offset of 2.
    EXPECT_EQ(2.0f, box.GetShape()->getLocalPose().p.y);
}

TEST_F(ColliderTest, BoundsWithAndWithoutAShape)
{
    GameObject& gameObject = MakeObject("sphere", Vector3f(1, 0, 0));
    SphereCollider& sphere = AddCollider<SphereCollider>(gameObject);
    sphere.SetCenter(Vector3f(0, 1, 0));
    // Position (1, 0, 0) plus centre (0, 1, 0) gives (1, 1, 0), with the default radius of 0.5 as
    // extent.
    EXPECT_EQ(AABB(Vector3f(1, 1, 0), Vector3f(0.5f, 0.5f, 0.5f)), sphere.GetBounds());
    BoxCollider& box = AddCollider<BoxCollider>(MakeObject("box", Vector3f(0, 0, 5)));
    EXPECT_EQ(AABB(Vector3f(0, 0, 5), Vector3f(0.5f, 0.5f, 0.5f)), box.GetBounds());
    // Disabling removes the shape, so the bounds can no longer come from it and shrink to a point
    // at (0, 0, 5).
    box.SetEnabled(false);
    EXPECT_EQ(nullptr, box.GetShape());
    EXPECT_EQ(AABB(Vector3f(0, 0, 5), Vector3f(0, 0, 0)), box.GetBounds());
}
} // namespace
