// The 3D physics bindings, called by name as the managed members resolve them,
// and the road of a touch from a camera ray to the collider's game object.
#include <gtest/gtest.h>

#include <vector>

#include "Platform/Zembla/Zembla.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/MeshFilter/MeshFilter.h"
#include "Runtime/Meshes/Mesh/Mesh.h"
#include "Runtime/Mono/Scripting/ScriptingRuntime.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/GameManagerTable.h"
#include "Runtime/Objects/BaseClasses/GameObject.h"
#include "Runtime/Objects/BaseClasses/GameObjectUtility.h"
#include "Runtime/Objects/BaseClasses/MessageHandler.h"
#include "Runtime/Objects/BaseClasses/MessageIdentifier.h"
#include "Runtime/Objects/Modules/ModuleInterfaces.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Physics/Colliders/BoxCollider.h"
#include "Runtime/Physics/Colliders/MeshCollider.h"
#include "Runtime/Physics/Colliders/SphereCollider.h"
#include "Runtime/Physics/Collision.h"
#include "Runtime/Physics/PhysicMaterial.h"
#include "Runtime/Physics/Physics2D/PhysicsMaterial2D.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Runtime/Player/Settings/ScreenManager.h"
#include "managed/OrvexEngine/Camera.h"
#include "managed/OrvexEngine/Math/Geometry.h"
#include "managed/OrvexEngine/Physics.h"
#include "managed/OrvexEngine/Physics/Collision.h"
#include "managed/OrvexEngine/Physics/Colliders.h"
#include "managed/OrvexEngine/Physics/RaycastHit.h"
#include "managed/OrvexEngine/tests/ManagedTestSupport.h"
#include "managed/OrvexEngine/tests/ScriptEventTestSupport.h"

namespace
{
using OrvexEngine::Component;
using OrvexEngine::RaycastHit;
using OrvexEngine::Vector3;
using OrvexEngine::testing::RaisedException;

// The caller's Function type is taken on trust: the cast checks nothing, so a type that differs
// from the registered function still compiles and goes wrong at the call. Tests that keep the
// pointer compare it with null first, so that a name that does not resolve fails the test instead
// of crashing it.
template <class Function> Function Resolve(const char* name)
{
    return reinterpret_cast<Function>(const_cast<void*>(zembla_resolve_internal_call(name)));
}

using RaycastAllFunction = zembla::Array<RaycastHit>* (*)(Vector3*, Vector3*, float, int32_t, int32_t);
using RaycastFunction = int32_t (*)(Vector3*, Vector3*, RaycastHit*, float, int32_t, int32_t);
using SetEnabledFunction = void (*)(Component*, int32_t);
using ColliderRaycastFunction = int32_t (*)(Component*, OrvexEngine::Ray*, RaycastHit*, float);
using Vector3ByRefFunction = void (*)(Component*, Vector3*);

// Well beyond the boxes placed below, whose centres lie at most 10 units from the ray origins, so
// a miss in these tests is never a matter of range.
constexpr float kFar = 1000.0f;

// A 64 by 64 screen gives the camera test a known middle pixel, (32, 32), whatever display the
// test runs on.
class FixedScreen : public ScreenManager
{
public:
    int GetWidth() const override { return 64; }
    int GetHeight() const override { return 64; }
};

// Each test gets a fresh PhysicsManager in the global slot and starts with an empty m_Objects. A
// test that creates a root object either adds it to m_Objects or destroys it itself; doing both
// would destroy it twice.
class PhysicsBindingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure here ends SetUp, and gtest then skips the test body, so no test runs
        // without a physics object.
        ASSERT_NE(nullptr, GetPhysicsObject());
        m_Manager = static_cast<PhysicsManager*>(
            ProduceObject(PhysicsManager::kClassID, 0, kMemBaseObject, kCreationModeRegister));
        SetGameManagerInSlot(kPhysicsManagerSlot, m_Manager);
        m_Manager->AwakeAfterLoad(0);
    }
    void TearDown() override
    {
        // Objects go first, while the manager still sits in its slot, so colliders and bodies are
        // torn down with a manager present. The slot is emptied before the manager is destroyed,
        // so it never points at a dead object.
        for (GameObject* object : m_Objects)
            DestroyGameObjectHierarchy(*object);
        SetGameManagerInSlot(kPhysicsManagerSlot, nullptr);
        DestroyObjectImmediate(m_Manager, 0);
    }
    ::BoxCollider& AddBox(const Vector3f& position, Transform* parent = nullptr)
    {
        GameObject& object = CreateGameObject("Box", "Transform", nullptr);
        // A box with a parent stays out of m_Objects, because destroying the root's hierarchy
        // takes the child along. Listing both would destroy the child a second time.
        if (parent != nullptr)
            object.GetTransform().SetParent(parent);
        else
            m_Objects.push_back(&object);
        // Set after the parent, as a world position: a box given (0, 10, 3) under a body at (0,
        // 10, 3) stays at y = 10 and does not move to 20. The collider is added last, when the
        // object already stands in its place.
        object.GetTransform().SetPosition(position);
        return *static_cast<::BoxCollider*>(AddComponent(object, ::BoxCollider::kClassID, nullptr));
    }
    // The tests compare these pointers for identity, which works because asking again for the same
    // native object yields the same managed one.
    static Component* Wrap(::Object& native)
    {
        return reinterpret_cast<Component*>(ScriptingWrapperFor(&native));
    }

    PhysicsManager* m_Manager = nullptr;
    // Roots that TearDown destroys together with their children.
    std::vector<GameObject*> m_Objects;
};

TEST_F(PhysicsBindingTest, RaycastAllNormalisesTheDirectionAndRefusesAZeroOne)
{
    ::BoxCollider& near = AddBox(Vector3f(0, 0, 3));
    // A second box behind the first, so that the query has to go on past its nearest hit. With
    // unit-sized boxes the near faces lie at 2.5 and 5.5.
    AddBox(Vector3f(0, 0, 6));
    auto raycastAll = Resolve<RaycastAllFunction>("OrvexEngine.Physics::INTERNAL_CALL_RaycastAll");
    ASSERT_NE(nullptr, raycastAll);
    Vector3 origin(0, 0, 0);
    Vector3 zero(0, 0, 0);
    // The refusal is an empty array, not null: the length is read straight from the result.
    EXPECT_EQ(0, raycastAll(&origin, &zero, kFar, -1, 0)->Length());

    Vector3 unit(0, 0, 1);
    // Five times the unit vector. If its length leaked into the result, the face at 2.5 would be
    // reported at 0.5, and the comparison of distances below would fail.
    Vector3 long_(0, 0, 5);
    zembla::Ref<zembla::Array<RaycastHit>> byUnit(raycastAll(&origin, &unit, kFar, -1, 0));
    zembla::Ref<zembla::Array<RaycastHit>> byLong(raycastAll(&origin, &long_, kFar, -1, 0));
    ASSERT_EQ(2, byUnit->Length());
    ASSERT_EQ(2, byLong->Length());
    // Comparing index by index assumes that two identical queries list their hits in the same
    // order. It does not assume that the nearer box comes first, which is why the next loop
    // searches both entries.
    for (int32_t i = 0; i < 2; ++i)
    {
        EXPECT_EQ(byUnit->Data()[i].m_Distance, byLong->Data()[i].m_Distance);
        EXPECT_EQ(byUnit->Data()[i].m_Collider.Get(), byLong->Data()[i].m_Collider.Get());
    }
    bool sawNear = false;
    for (int32_t i = 0; i < 2; ++i)
        sawNear |= byUnit->Data()[i].m_Collider.Get() == Wrap(near);
    EXPECT_TRUE(sawNear) << "the collider comes back as its managed object";
}

TEST_F(PhysicsBindingTest, AMissedRaycastAnswersFalseWithANullCollider)
{
    ::BoxCollider& box = AddBox(Vector3f(0, 0, 3));
    auto raycast = Resolve<RaycastFunction>("OrvexEngine.Physics::INTERNAL_CALL_Internal_Raycast");
    ASSERT_NE(nullptr, raycast);
    Vector3 origin(0, 0, 0);
    Vector3 up(0, 1, 0);
    RaycastHit hit{};
    // Filled in beforehand so that the null check after the miss proves the binding clears the
    // field, and does not merely leave an empty record as it was.
    hit.m_Collider = zembla::Ref<Component>(Wrap(box));
    EXPECT_EQ(0, raycast(&origin, &up, &hit, kFar, -1, 0));
    EXPECT_TRUE(hit.m_Collider.IsNull());

    // Length 2 on purpose: the distance must still come out as 3 - 0.5 = 2.5, measured in world
    // units and not in multiples of the direction.
    Vector3 forward(0, 0, 2);
    ASSERT_EQ(1, raycast(&origin, &forward, &hit, kFar, -1, 0));
    EXPECT_EQ(Wrap(box), hit.m_Collider.Get());
    EXPECT_FLOAT_EQ(2.5f, hit.m_Distance);
}

TEST_F(PhysicsBindingTest, SetEnabledOnADestroyedColliderRaisesNullReference)
{
    ::BoxCollider& box = AddBox(Vector3f(0, 0, 3));
    Component* handle = Wrap(box);
    auto setEnabled = Resolve<SetEnabledFunction>("OrvexEngine.Collider::set_enabled");
    ASSERT_NE(nullptr, setEnabled);
    // Disabling drops the native shape altogether, which is how the collider leaves the scene's
    // queries.
    setEnabled(handle, 0);
    EXPECT_EQ(nullptr, box.GetShape());
    setEnabled(handle, 7);
    EXPECT_TRUE(box.GetEnabled()) << "any non-zero value enables";
    // Destroys the native component and leaves the managed handle behind, the state a script is in
    // when it keeps a reference too long. The game object itself survives and is destroyed in
    // TearDown.
    DestroyObjectImmediate(&box, 0);
    EXPECT_EQ("System.NullReferenceException", RaisedException([&] { setEnabled(handle, 1); }).first);
}

TEST_F(PhysicsBindingTest, TheSharedMaterialReadsBackALiveMaterialOfItsKindElseNull)
{
    ::BoxCollider& box = AddBox(Vector3f(0, 0, 3));
    auto* collider = reinterpret_cast<OrvexEngine::Collider*>(Wrap(box));
    EXPECT_TRUE(collider->get_sharedMaterial().IsNull());
    auto* material = static_cast<::PhysicMaterial*>(
        ProduceObject(::PhysicMaterial::kClassID, 0, kMemBaseObject, kCreationModeRegister));
    material->Reset();
    zembla::Ref<OrvexEngine::PhysicMaterial> handle(
        reinterpret_cast<OrvexEngine::PhysicMaterial*>(ScriptingWrapperFor(material)));
    collider->set_sharedMaterial(handle);
    // The collider stores the material as an instance ID, and the getter turns that ID back into
    // an object on each read. The rest of the test depends on this.
    EXPECT_EQ(material->GetInstanceID(), box.GetMaterialInstanceID());
    EXPECT_EQ(handle.Get(), collider->get_sharedMaterial().Get());

    // The untyped binding takes any object; what is not a material reads as none.
    auto* other = static_cast<::PhysicsMaterial2D*>(
        ProduceObject(::PhysicsMaterial2D::kClassID, 0, kMemBaseObject, kCreationModeRegister));
    Resolve<void (*)(Component*, OrvexEngine::Object*)>("OrvexEngine.Collider::set_sharedMaterial")(
        Wrap(box), reinterpret_cast<OrvexEngine::Object*>(ScriptingWrapperFor(other)));
    // The setter stores the ID without looking at the type; the check for the right kind happens
    // in the getter. So the native side holds a non-zero ID while the managed side reads null.
    EXPECT_EQ(other->GetInstanceID(), box.GetMaterialInstanceID());
    EXPECT_TRUE(collider->get_sharedMaterial().IsNull());
    DestroyObjectImmediate(other, 0);

    // The valid material goes back in first, so that the null read after its destruction comes
    // from the dead ID and not from the wrong kind tested above.
    collider->set_sharedMaterial(handle);
    DestroyObjectImmediate(material, 0);
    EXPECT_TRUE(collider->get_sharedMaterial().IsNull());
}

TEST_F(PhysicsBindingTest, ColliderRaycastOnADisabledColliderAnswersFalse)
{
    ::BoxCollider& box = AddBox(Vector3f(0, 0, 3));
    auto raycast = Resolve<ColliderRaycastFunction>("OrvexEngine.Collider::INTERNAL_CALL_Internal_Raycast");
    ASSERT_NE(nullptr, raycast);
    OrvexEngine::Ray ray(Vector3(0, 0, 0), Vector3(0, 0, 1));
    RaycastHit hit{};
    // A hit with the collider enabled shows that the ray is aimed correctly, so the later 0 can
    // only come from disabling it. It also leaves the box in the hit record, which the miss then
    // has to clear.
    ASSERT_EQ(1, raycast(Wrap(box), &ray, &hit, kFar));
    EXPECT_EQ(Wrap(box), hit.m_Collider.Get());
    box.SetEnabled(false);
    EXPECT_EQ(0, raycast(Wrap(box), &ray, &hit, kFar));
    EXPECT_TRUE(hit.m_Collider.IsNull());
}

TEST_F(PhysicsBindingTest, BoxSizeAndCentreByName)
{
    ::BoxCollider& box = AddBox(Vector3f(0, 0, 0));
    // The three sides differ, so a binding that mixed up the axes would not pass.
    Vector3 size(2, 3, 4);
    Resolve<Vector3ByRefFunction>("OrvexEngine.BoxCollider::INTERNAL_set_size")(Wrap(box), &size);
    Vector3 center(0, 1, 0);
    Resolve<Vector3ByRefFunction>("OrvexEngine.BoxCollider::INTERNAL_set_center")(Wrap(box), &center);
    Vector3 read;
    Resolve<Vector3ByRefFunction>("OrvexEngine.BoxCollider::INTERNAL_get_size")(Wrap(box), &read);
    EXPECT_EQ(4.0f, read.z);
    Resolve<Vector3ByRefFunction>("OrvexEngine.BoxCollider::INTERNAL_get_center")(Wrap(box), &read);
    EXPECT_EQ(1.0f, read.y);
    OrvexEngine::Bounds bounds;
    Resolve<void (*)(Component*, OrvexEngine::Bounds*)>("OrvexEngine.Collider::INTERNAL_get_bounds")(
        Wrap(box), &bounds);
    // Bounds hold a centre and half the size. The object stands at the origin, so the centre's y
    // is the collider's own offset of 1, and the extent's y is 3 / 2 = 1.5.
    EXPECT_FLOAT_EQ(1.0f, bounds.m_Center.y);
    EXPECT_FLOAT_EQ(1.5f, bounds.m_Extent.y);
}

TEST_F(PhysicsBindingTest, SettingTheCentreOfMassByNameFixesItOnTheBody)
{
    GameObject& bodyObject = CreateGameObject("Body", "Transform", nullptr);
    m_Objects.push_back(&bodyObject);
    Rigidbody& body = *static_cast<Rigidbody*>(AddComponent(bodyObject, Rigidbody::kClassID, nullptr));
    // The box is a child centred on the body, so a centre of mass worked out from the shape would
    // lie at (0, 0, 0). Reading back (0, 2, 0) can therefore only come from the call by name.
    AddBox(Vector3f(0, 0, 0), &bodyObject.GetTransform());
    auto setCenter = Resolve<Vector3ByRefFunction>("OrvexEngine.Rigidbody::INTERNAL_set_centerOfMass");
    ASSERT_NE(nullptr, setCenter);
    Component* handle = Wrap(body);
    Vector3 center(0, 2, 0);
    setCenter(handle, &center);
    EXPECT_EQ(Vector3f(0, 2, 0), body.GetCenterOfMass());
    EXPECT_FALSE(body.IsCenterOfMassAutomatic());
    // Removes the component alone; its game object stays in m_Objects for TearDown. The same
    // handle and function pointer are then used again, so the exception comes from the missing
    // native body.
    DestroyObjectImmediate(&body, 0);
    EXPECT_EQ("System.NullReferenceException", RaisedException([&] { setCenter(handle, &center); }).first);
}

TEST_F(PhysicsBindingTest, ACameraRayThroughTheViewCentrePicksTheBodysObject)
{
    // Has to be in place before ScreenPointToRay, which needs the screen size to turn a pixel into
    // a direction.
    SetScreenManager(new FixedScreen());
    // Kept out of m_Objects, since the test destroys the camera itself at the end.
    GameObject& cameraObject = CreateGameObject("Camera", "Transform", "Camera", nullptr);
    ::Camera& camera = *static_cast<::Camera*>(cameraObject.FindComponentDerivedFrom(::Camera::kClassID));

    GameObject& bodyObject = CreateGameObject("Body", "Transform", nullptr);
    m_Objects.push_back(&bodyObject);
    bodyObject.GetTransform().SetPosition(Vector3f(0, 0, 10));
    AddComponent(bodyObject, Rigidbody::kClassID, nullptr);
    ::BoxCollider& box = AddBox(Vector3f(0, 0, 10), &bodyObject.GetTransform());

    IRaycast* raycast = GetIRaycast();
    ASSERT_NE(nullptr, raycast);
    // Half of 64 on both axes, so the ray runs straight along the camera's view axis to the box at
    // z = 10.
    const CameraRay cameraRay = camera.ScreenPointToRay(Vector2f(32, 32));
    ::RaycastHit hit;
    // The mask -1 & ~4 keeps all layers except layer 2, whose bit is 1 << 2 = 4.
    ASSERT_TRUE(raycast->Raycast(::Ray(cameraRay.origin, cameraRay.direction), -1 & ~4, 0, hit, kFar));
    EXPECT_EQ(&box, hit.collider);
    // The collider sits on a child object, yet the object reported is the one with the Rigidbody.
    // A touch on any part of a compound body thus reaches the body's own scripts.
    EXPECT_EQ(&bodyObject, raycast->GetHitGameObject(hit));

    OrvexEngine::Camera* managedCamera = reinterpret_cast<OrvexEngine::Camera*>(ScriptingWrapperFor(&camera));
    // The same ray goes through the managed camera, copied component by component because the
    // native and managed vectors are separate types.
    OrvexEngine::GameObject* picked = managedCamera->RaycastTry(
        OrvexEngine::Ray(Vector3(cameraRay.origin.x, cameraRay.origin.y, cameraRay.origin.z),
                         Vector3(cameraRay.direction.x, cameraRay.direction.y, cameraRay.direction.z)),
        kFar, -1);
    // Both sides are cast to void* because their static types differ; what is compared is the
    // identity of the managed object.
    EXPECT_EQ(static_cast<void*>(ScriptingWrapperFor(&bodyObject)), static_cast<void*>(picked));
    DestroyObjectImmediate(&cameraObject, 0);
    SetScreenManager(nullptr);
}

TEST_F(PhysicsBindingTest, ASecondResetFitsTheRenderersLocalBounds)
{
    ::Mesh& mesh =
        *static_cast<::Mesh*>(ProduceObject(::Mesh::kClassID, 0, kMemBaseObject, kCreationModeRegister));
    // The second vector holds half sizes, so the full size is (1, 4, 2).
    mesh.SetBounds(AABB(Vector3f(1, 2, 3), Vector3f(0.5f, 2.0f, 1.0f)));
    GameObject& object = CreateGameObject("Rock", "Transform", "MeshFilter", "MeshRenderer", nullptr);
    // A scale of 3 tells local bounds from world bounds: fitting to world bounds would give a size
    // of (3, 12, 6) instead of (1, 4, 2).
    object.GetTransform().SetLocalScale(Vector3f(3, 3, 3));
    // The mesh has to be assigned before the colliders are added, because they take their fit at
    // that moment.
    static_cast<MeshFilter*>(object.FindComponentDerivedFrom(MeshFilter::kClassID))->SetSharedMesh(&mesh);

    ::BoxCollider& box = *static_cast<::BoxCollider*>(AddComponent(object, ::BoxCollider::kClassID, nullptr));
    EXPECT_EQ(Vector3f(1, 4, 2), box.GetSize());
    EXPECT_EQ(Vector3f(1, 2, 3), box.GetCenter());
    ::SphereCollider& sphere =
        *static_cast<::SphereCollider*>(AddComponent(object, ::SphereCollider::kClassID, nullptr));
    // The radius is the largest of the half sizes 0.5, 2 and 1, so the sphere reaches the ends of
    // the longest side.
    EXPECT_EQ(2.0f, sphere.GetRadius());
    EXPECT_EQ(Vector3f(1, 2, 3), sphere.GetCenter());

    ::SphereCollider& plain = *static_cast<::SphereCollider*>(
        AddComponent(CreateGameObject("Empty", "Transform", nullptr), ::SphereCollider::kClassID, nullptr));
    m_Objects.push_back(&plain.GetGameObject());
    EXPECT_EQ(0.5f, plain.GetRadius()) << "without a renderer the values of a reset";
    // The object goes before the mesh that its filter refers to.
    DestroyGameObjectHierarchy(object);
    DestroyObjectImmediate(&mesh, 0);
}

TEST_F(PhysicsBindingTest, EachSideOfACollisionGetsTheManagedCollisionOfTheOtherSide)
{
    // Side 0 static, side 1 on a body.
    ::BoxCollider& ground = AddBox(Vector3f(0, 0, 0));
    ::BoxCollider& box = AddBox(Vector3f(0, 1, 0));
    ::Rigidbody& body =
        *static_cast<::Rigidbody*>(AddComponent(box.GetGameObject(), ::Rigidbody::kClassID, nullptr));
    ::Collision record;
    // bodies[0] is left unset, which is how the record says that side 0 has no body.
    record.bodies[1] = &body;
    record.colliders[0] = &ground;
    record.colliders[1] = &box;
    record.impulse = Vector3f(0, 3, 0);
    record.relativeVelocity = Vector3f(1, -2, 0);
    record.contactCount = 3;
    // The x of each point is its index, so the checks below can tell whether all three contacts
    // arrive, and in order.
    for (uint32_t i = 0; i < 3; ++i)
        record.contacts[i] =
            CollisionContact{{&ground, &box}, Vector3f(float(i), 0.5f, 0), Vector3f(0, 1, 0)};

    IPhysics* physics = GetIPhysics();
    ASSERT_NE(nullptr, physics) << "the module list publishes the physics module";
    EXPECT_EQ(nullptr, physics->CreateManagedCollision(nullptr));
    zembla::Ref<OrvexEngine::Collision> sides[2];
    for (uint8_t swapped : {uint8_t(0), uint8_t(1)})
    {
        // One record serves both receivers: 0 builds the collision handed to side 0, 1 the one
        // handed to side 1. The impulse is the same for both.
        record.swapped = swapped;
        sides[swapped] = zembla::Ref<OrvexEngine::Collision>(
            static_cast<OrvexEngine::Collision*>(physics->CreateManagedCollision(&record)));
        ASSERT_FALSE(sides[swapped].IsNull());
        EXPECT_EQ(3.0f, sides[swapped]->m_Impulse.y);
        ASSERT_EQ(3, sides[swapped]->m_Contacts->Length());
    }
    const OrvexEngine::Collision& toGround = *sides[0];
    const OrvexEngine::Collision& toBox = *sides[1];
    // The velocity is negated for the unswapped side, (1, -2) becoming (-1, 2), and passed on
    // unchanged for the swapped one. The contact normals below work the other way round: unchanged
    // for side 0 and negated for side 1.
    EXPECT_EQ(-1.0f, toGround.m_RelativeVelocity.x);
    EXPECT_EQ(2.0f, toGround.m_RelativeVelocity.y);
    EXPECT_EQ(1.0f, toBox.m_RelativeVelocity.x);
    EXPECT_EQ(-2.0f, toBox.m_RelativeVelocity.y);
    // The ground's collision names the box and its body, the box's collision names the ground:
    // each receiver is told about the other party.
    EXPECT_EQ(Wrap(body), toGround.m_Rigidbody.Get());
    EXPECT_EQ(Wrap(box), toGround.m_Collider.Get());
    EXPECT_TRUE(toBox.m_Rigidbody.IsNull()) << "the ground has no body";
    EXPECT_EQ(Wrap(ground), toBox.m_Collider.Get());
    for (int32_t i = 0; i < 3; ++i)
    {
        const OrvexEngine::ContactPoint& a = toGround.m_Contacts->Data()[i];
        const OrvexEngine::ContactPoint& b = toBox.m_Contacts->Data()[i];
        EXPECT_EQ(float(i), a.m_Point.x);
        EXPECT_EQ(float(i), b.m_Point.x);
        EXPECT_EQ(1.0f, a.m_Normal.y);
        EXPECT_EQ(-1.0f, b.m_Normal.y);
        // In the contacts "this" means the receiver, so the two IDs trade places between the two
        // collisions.
        EXPECT_EQ(ground.GetInstanceID(), a.m_ThisColliderInstanceID);
        EXPECT_EQ(box.GetInstanceID(), a.m_OtherColliderInstanceID);
        EXPECT_EQ(box.GetInstanceID(), b.m_ThisColliderInstanceID);
        EXPECT_EQ(ground.GetInstanceID(), b.m_OtherColliderInstanceID);
    }
}

// A script that keeps the collision its "OnCollisionEnter" is given.
class CollisionListener : public ::OrvexEngine::MonoBehaviour
{
    ZEMBLA_CLASS(CollisionListener, ::OrvexEngine::MonoBehaviour)
public:
    void OnCollisionEnter(zembla::Ref<::OrvexEngine::Collision> collision)
    {
        ++calls;
        // Keeping the Ref lets the test examine the collision after the dispatch has returned.
        received = collision;
    }
    int32_t calls = 0;
    zembla::Ref<::OrvexEngine::Collision> received;
};
void ZemblaDescribe(zembla::ClassBuilder<CollisionListener>& c)
{
    c.Name("OrvexEngine.PhysicsTests", "CollisionListener")
        .Image("OrvexEngine")
        .Flags(zembla::kTypeAttrPublic);
    ZEMBLA_FIELD(c, CollisionListener, received, zembla::kFieldAttrPublic);
    // The method is registered under a string, and the collision message reaches the script
    // through that entry. Renaming the C++ method alone would not change what the script answers
    // to.
    c.Method<&CollisionListener::OnCollisionEnter>("OnCollisionEnter", zembla::kMethodAttrPublic);
}
ZEMBLA_REGISTER(CollisionListener);

TEST_F(PhysicsBindingTest, AScriptsCollisionMessageCarriesTheManagedCollisionOfItsSide)
{
    ::BoxCollider& a = AddBox(Vector3f(0, 0, 0));
    ::BoxCollider& b = AddBox(Vector3f(0, 1, 0));
    auto* managedObject = reinterpret_cast<OrvexEngine::GameObject*>(ScriptingWrapperFor(&a.GetGameObject()));
    auto* listener = static_cast<CollisionListener*>(
        OrvexEngine::testing::AddScriptComponent(managedObject, zembla::ClassOf<CollisionListener>()));
    ASSERT_NE(listener, nullptr);
    ::Collision record;
    record.colliders[0] = &a;
    record.colliders[1] = &b;
    record.contactCount = 1;
    record.contacts[0] = CollisionContact{{&a, &b}, Vector3f(0, 0.5f, 0), Vector3f(0, 1, 0)};
    MessageData data;
    data.kind = kMessageParameterCollision;
    // The message carries the bare address of the native record, and the kind tells the receiver
    // how to read it. The record is a local here, which is enough because DispatchMessage delivers
    // before it returns.
    data.value = reinterpret_cast<intptr_t>(&record);
    a.GetGameObject().DispatchMessage(kOnCollisionEnter, data);
    ASSERT_EQ(1, listener->calls);
    ASSERT_FALSE(listener->received.IsNull());
    // The record's swapped flag is left at its default, so a, in slot 0, is the receiver and is
    // told about b.
    EXPECT_EQ(Wrap(b), listener->received->m_Collider.Get());
    ASSERT_EQ(1, listener->received->m_Contacts->Length());
    EXPECT_EQ(a.GetInstanceID(), listener->received->m_Contacts->Data()[0].m_ThisColliderInstanceID);
}
} // namespace

TEST_F(PhysicsBindingTest, MeshColliderConvexAndSharedMeshByName)
{
    GameObject& object = CreateGameObject("Rock", "Transform", nullptr);
    m_Objects.push_back(&object);
    auto& collider = *static_cast<::MeshCollider*>(AddComponent(object, ::MeshCollider::kClassID, nullptr));
    Mesh& mesh = *static_cast<Mesh*>(ProduceObject(Mesh::kClassID, 0, kMemBaseObject, kCreationModeRegister));
    // The type made for set_enabled fits here too, as both functions take a component and an
    // int32_t flag.
    auto setConvex = Resolve<SetEnabledFunction>("OrvexEngine.MeshCollider::set_convex");
    // Called through the registered functions' own types.
    auto setMesh = Resolve<void (*)(OrvexEngine::Component*, OrvexEngine::Object*)>(
        "OrvexEngine.MeshCollider::set_sharedMesh");
    auto getMesh = Resolve<OrvexEngine::Object* (*)(OrvexEngine::Component*)>(
        "OrvexEngine.MeshCollider::get_sharedMesh");
    ASSERT_TRUE(setConvex != nullptr && setMesh != nullptr && getMesh != nullptr);
    setConvex(Wrap(collider), 1);
    EXPECT_TRUE(collider.GetConvex());
    EXPECT_EQ(nullptr, getMesh(Wrap(collider)));
    setMesh(Wrap(collider), reinterpret_cast<OrvexEngine::Object*>(ScriptingWrapperFor(&mesh)));
    EXPECT_EQ(mesh.GetInstanceID(), collider.GetSharedMeshInstanceID());
    EXPECT_EQ(static_cast<void*>(ScriptingWrapperFor(&mesh)), static_cast<void*>(getMesh(Wrap(collider))));
    // A null mesh is accepted and stored as instance ID 0. It also means the collider no longer
    // refers to the mesh when that is destroyed below.
    setMesh(Wrap(collider), nullptr);
    EXPECT_EQ(0, collider.GetSharedMeshInstanceID());
    DestroyObjectImmediate(&mesh, 0);
}

namespace
{
TEST_F(PhysicsBindingTest, OverloadsWithoutAMaskSkipTheIgnoreRaycastLayer)
{
    ::BoxCollider& box = AddBox(Vector3f(0, 0, 3));
    // Layer 2 is the layer that the overloads without a mask leave out, so the box is invisible to
    // them and visible to a mask of -1.
    box.GetGameObject().SetLayer(2);
    using OrvexEngine::Physics;
    const OrvexEngine::Ray ray(Vector3(0, 0, 0), Vector3(0, 0, 1));
    RaycastHit hit{};
    EXPECT_FALSE(Physics::Raycast(ray, kFar));
    EXPECT_FALSE(Physics::Raycast(ray, hit, kFar));
    EXPECT_TRUE(hit.m_Collider.IsNull());
    EXPECT_EQ(0, Physics::RaycastAll(ray, kFar)->Length());

    struct Case
    {
        const char* form;
        bool hit;
    };
    // The calls run while the array is being filled, in the order written. Two of them write to
    // hit, so the checks after the loop see the result of the origin and direction form.
    const Case cases[] = {
        {"ray", Physics::Raycast(ray, kFar, -1)},
        {"ray with hit", Physics::Raycast(ray, hit, kFar, -1)},
        {"origin and direction", Physics::Raycast(ray.origin, ray.direction, kFar, -1)},
        {"origin and direction with hit", Physics::Raycast(ray.origin, ray.direction, hit, kFar, -1)},
        {"all", Physics::RaycastAll(ray, kFar, -1)->Length() == 1},
    };
    // EXPECT rather than ASSERT, so that one failing form does not hide the others; the name
    // printed tells which it was.
    for (const Case& c : cases)
        EXPECT_TRUE(c.hit) << c.form;
    EXPECT_EQ(Wrap(box), hit.m_Collider.Get());
    EXPECT_FLOAT_EQ(2.5f, hit.get_distance());
}

TEST_F(PhysicsBindingTest, AZeroDirectionHitsNothingThroughEveryForm)
{
    ::BoxCollider& box = AddBox(Vector3f(0, 0, 0));
    using OrvexEngine::Physics;
    const OrvexEngine::Ray ray(Vector3(0, 0, -3), Vector3(0, 0, 1));
    Vector3 origin(0, 0, -3);
    Vector3 zero(0, 0, 0);
    RaycastHit hit{};
    // A leftover collider, so that the null check shows the refused query clears the record.
    hit.m_Collider = zembla::Ref<Component>(Wrap(box));
    EXPECT_FALSE(Physics::Raycast(origin, zero, hit, kFar, -1));
    EXPECT_TRUE(hit.m_Collider.IsNull());
    EXPECT_FALSE(Physics::Raycast(origin, zero, kFar, -1));
    EXPECT_EQ(0, Physics::RaycastAll(origin, zero, kFar, -1)->Length());
    EXPECT_TRUE(Physics::Raycast(ray, kFar)) << "the same origin with a direction hits";
}

TEST_F(PhysicsBindingTest, AHitsTransformIsTheBodysElseTheCollidersElseNull)
{
    ::BoxCollider& loose = AddBox(Vector3f(0, 0, 3));
    GameObject& bodyObject = CreateGameObject("Body", "Transform", nullptr);
    m_Objects.push_back(&bodyObject);
    // Ten units above the loose box, so a ray at y = 0 meets only the loose box and a ray at y =
    // 10 only the body's child.
    bodyObject.GetTransform().SetPosition(Vector3f(0, 10, 3));
    ::Rigidbody& body = *static_cast<::Rigidbody*>(AddComponent(bodyObject, ::Rigidbody::kClassID, nullptr));
    ::BoxCollider& child = AddBox(Vector3f(0, 10, 3), &bodyObject.GetTransform());

    using OrvexEngine::Physics;
    RaycastHit hit{};
    EXPECT_TRUE(hit.get_transform().IsNull()) << "an empty record";
    EXPECT_TRUE(hit.get_rigidbody().IsNull());

    ASSERT_TRUE(Physics::Raycast(OrvexEngine::Ray(Vector3(0, 0, 0), Vector3(0, 0, 1)), hit, kFar));
    EXPECT_TRUE(hit.get_rigidbody().IsNull());
    EXPECT_EQ(static_cast<void*>(ScriptingWrapperFor(&loose.GetGameObject().GetTransform())),
              static_cast<void*>(hit.get_transform().Get()));

    ASSERT_TRUE(Physics::Raycast(OrvexEngine::Ray(Vector3(0, 10, 0), Vector3(0, 0, 1)), hit, kFar));
    EXPECT_EQ(Wrap(child), hit.get_collider().Get());
    EXPECT_EQ(Wrap(body), static_cast<Component*>(hit.get_rigidbody().Get()));
    // The collider belongs to the child, but the transform returned is that of the body above it.
    EXPECT_EQ(static_cast<void*>(ScriptingWrapperFor(&bodyObject.GetTransform())),
              static_cast<void*>(hit.get_transform().Get()));
    auto* managedChild = static_cast<OrvexEngine::Collider*>(Wrap(child));
    EXPECT_EQ(Wrap(body), static_cast<Component*>(managedChild->get_attachedRigidbody().Get()));
    EXPECT_FLOAT_EQ(10.0f, managedChild->get_bounds().m_Center.y);

    zembla::Ref<OrvexEngine::Collision> made = zembla::New<OrvexEngine::Collision>();
    OrvexEngine::Collision& collision = *made;
    // With no body set, the collision falls back on its collider, and get_gameObject gives the
    // child's object. Once m_Rigidbody is set below, the body takes precedence.
    collision.m_Collider = zembla::Ref<Component>(Wrap(child));
    EXPECT_EQ(static_cast<void*>(ScriptingWrapperFor(&child.GetGameObject())),
              static_cast<void*>(collision.get_gameObject().Get()))
        << "without a body the collider's side";
    collision.m_Rigidbody = zembla::Ref<Component>(Wrap(body));
    EXPECT_EQ(static_cast<void*>(ScriptingWrapperFor(&bodyObject.GetTransform())),
              static_cast<void*>(collision.get_transform().Get()));
    EXPECT_EQ(Wrap(body), collision.get_other().Get());

    EXPECT_EQ("System.NullReferenceException", RaisedException([&] { collision.GetEnumerator(); }).first)
        << "no contacts";
    collision.m_Contacts = zembla::Array<OrvexEngine::ContactPoint>::New(2);
    // Only the second contact gets a point, so reading 7 later proves that the enumerator really
    // stands on index 1.
    collision.m_Contacts->Data()[1].m_Point = Vector3(0, 7, 0);
    zembla::Ref<zembla::IEnumerator> contacts = collision.GetEnumerator();
    int walked = 0;
    while (contacts->MoveNext())
        ++walked;
    EXPECT_EQ(2, walked);
    // Reset goes back to before the first contact, so it takes two steps to reach the second.
    // Current hands the contact out as a boxed value, hence the cast to Boxed.
    contacts->Reset();
    contacts->MoveNext();
    contacts->MoveNext();
    auto* second = static_cast<zembla::Boxed<OrvexEngine::ContactPoint>*>(contacts->get_Current().AsObject());
    EXPECT_EQ(7.0f, second->m_Value.m_Point.y);

    zembla::Ref<OrvexEngine::ControllerColliderHit> controllerHit =
        zembla::New<OrvexEngine::ControllerColliderHit>();
    // Unlike an empty RaycastHit, which answers null, a controller hit without a collider raises.
    EXPECT_EQ("System.NullReferenceException",
              RaisedException([&] { controllerHit->get_transform(); }).first);
    controllerHit->m_Collider = zembla::Ref<Component>(Wrap(child));
    // No body is stored in this record; it is found through the collider, which is attached to the
    // parent's Rigidbody.
    EXPECT_EQ(Wrap(body), controllerHit->get_rigidbody().Get());
    EXPECT_EQ(static_cast<void*>(ScriptingWrapperFor(&child.GetGameObject().GetTransform())),
              static_cast<void*>(controllerHit->get_transform().Get()))
        << "the collider's own transform";
    controllerHit->set_push(true);
    EXPECT_EQ(1, controllerHit->m_Push);

    // The collision still holds the managed handle of the body, but its native side is gone. The
    // handle then counts as null, and get_other falls through to the collider.
    DestroyObjectImmediate(&body, 0);
    EXPECT_EQ(Wrap(child), collision.get_other().Get()) << "a destroyed body is skipped";
}
} // namespace
