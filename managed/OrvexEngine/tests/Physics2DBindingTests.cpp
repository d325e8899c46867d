// The 2D physics bindings, called by name as the managed members resolve
// them, the managed form of a 2D collision and the camera's 2D picking.
#include <gtest/gtest.h>

#include <vector>

#include "Platform/Zembla/Zembla.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Mono/Scripting/ScriptingRuntime.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/GameObject.h"
#include "Runtime/Objects/BaseClasses/GameObjectUtility.h"
#include "Runtime/Objects/BaseClasses/MessageHandler.h"
#include "Runtime/Objects/BaseClasses/MessageIdentifier.h"
#include "Runtime/Objects/Modules/ModuleInterfaces.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Physics/Physics2D/BoxCollider2D.h"
#include "Runtime/Physics/Physics2D/CollisionListener2D.h"
#include "Runtime/Physics/Physics2D/EdgeCollider2D.h"
#include "Runtime/Physics/Physics2D/PolygonCollider2D.h"
#include "Runtime/Physics/Physics2D/PhysicsMaterial2D.h"
#include "Runtime/Physics/PhysicMaterial.h"
#include "Runtime/Player/Settings/ScreenManager.h"
#include "Testing/LogCapture.h"
#include "managed/OrvexEngine/Camera.h"
#include "managed/OrvexEngine/Physics2D/Physics2DTypes.h"
#include "managed/OrvexEngine/Physics2D/Colliders2D.h"
#include "managed/OrvexEngine/tests/ManagedTestSupport.h"
#include "managed/OrvexEngine/tests/ScriptEventTestSupport.h"

namespace
{
using OrvexEngine::Component;
using OrvexEngine::RaycastHit2D;
using OrvexEngine::Vector2;
using OrvexEngine::testing::RaisedException;

// The name is looked up at run time and the address cast to whatever type the caller names, so
// nothing checks the signature: the alias must match the binding's parameters and return type
// exactly. An unknown name fails the test through EXPECT, which does not stop it, so the caller
// still receives the null pointer.
template <class Function> Function Resolve(const char* name)
{
    // The lookup yields a pointer to const, and reinterpret_cast cannot drop const, hence the
    // const_cast inside.
    Function function = reinterpret_cast<Function>(const_cast<void*>(zembla_resolve_internal_call(name)));
    EXPECT_NE(nullptr, function) << name;
    return function;
}

using RaycastFunction = int32_t (*)(Vector2*, Vector2*, float, int32_t, float, float, RaycastHit2D*);
using RaycastAllFunction = zembla::Array<RaycastHit2D>* (*)(Vector2*, Vector2*, float, int32_t, float, float);
using OverlapPointFunction = Component* (*)(Vector2*, int32_t, float, float);
using Vector2ByRefFunction = void (*)(Component*, Vector2*);
using SetPointsFunction = void (*)(Component*, zembla::Array<Vector2>*);
using GetObjectFunction = Component* (*)(Component*);

// Passed with its negative as the last two arguments of the queries, a range open at both ends
// that rules no collider out.
constexpr float kInfinity = INFINITY;

// Fixes the screen at 64 by 64, so that (32, 32) is its centre whatever display the test runs on.
class FixedScreen : public ScreenManager
{
public:
    int GetWidth() const override { return 64; }
    int GetHeight() const override { return 64; }
};

// Objects made through Add are destroyed after the test. A test that makes others, such as a
// camera or a material, has to destroy them itself.
class Physics2DBindingTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        for (GameObject* object : m_Objects)
            DestroyGameObjectHierarchy(*object);
    }
    // Gives each collider a game object of its own, placed before the collider is added. The
    // reference returned belongs to that object and is valid until the component or the object is
    // destroyed.
    template <class T> T& Add(const Vector3f& position)
    {
        // The null pointer ends the variable list of component names.
        GameObject& object = CreateGameObject("Collider2D", "Transform", nullptr);
        m_Objects.push_back(&object);
        object.GetTransform().SetPosition(position);
        return *static_cast<T*>(AddComponent(object, T::kClassID, nullptr));
    }
    // The tests compare these pointers for identity, so they rely on one native object giving the
    // same wrapper at each call.
    static Component* Wrap(::Object& native)
    {
        return reinterpret_cast<Component*>(ScriptingWrapperFor(&native));
    }

    // Raw pointers that TearDown follows: a test may destroy a collider made by Add, but not its
    // game object, which would then be destroyed twice.
    std::vector<GameObject*> m_Objects;
};

TEST_F(Physics2DBindingTest, RaycastAllAnswersAnEmptyArrayWithoutHitsAndManagedCollidersWithThem)
{
    auto raycastAll = Resolve<RaycastAllFunction>("OrvexEngine.Physics2D::INTERNAL_CALL_RaycastAll");
    Vector2 origin(0.0f, 0.0f);
    Vector2 right(1.0f, 0.0f);
    // The scene has no collider yet. The answer has to be an array of length 0, not null, so that
    // scripts can read its length without a check.
    zembla::Array<RaycastHit2D>* none = raycastAll(&origin, &right, 100.0f, -1, -kInfinity, kInfinity);
    ASSERT_NE(nullptr, none);
    EXPECT_EQ(0, none->Length());

    ::BoxCollider2D& near = Add<::BoxCollider2D>(Vector3f(3.0f, 0.0f, 0.0f));
    ::BoxCollider2D& far = Add<::BoxCollider2D>(Vector3f(6.0f, 0.0f, 0.0f));
    zembla::Ref<zembla::Array<RaycastHit2D>> hits(
        raycastAll(&origin, &right, 100.0f, -1, -kInfinity, kInfinity));
    ASSERT_EQ(2, hits->Length());
    // Hits come nearest first: the box at x = 3 precedes the one at x = 6.
    EXPECT_EQ(Wrap(near), hits->Data()[0].m_Collider.Get());
    EXPECT_EQ(Wrap(far), hits->Data()[1].m_Collider.Get());
    // A new box has size 1, so the one centred at x = 3 has its near face at 3 - 0.5 = 2.5, which
    // is the distance from the origin.
    EXPECT_NEAR(2.5f, hits->Data()[0].m_Distance, 0.02f);
}

TEST_F(Physics2DBindingTest, AMissedRaycastAnswersZeroAndLeavesTheRecordsCollider)
{
    ::BoxCollider2D& box = Add<::BoxCollider2D>(Vector3f(3.0f, 0.0f, 0.0f));
    auto raycast = Resolve<RaycastFunction>("OrvexEngine.Physics2D::INTERNAL_CALL_Internal_Raycast");
    Vector2 origin(0.0f, 0.0f);
    Vector2 up(0.0f, 1.0f);
    RaycastHit2D hit{};
    // The record starts with a collider in it, to show that a miss does not clear it. Callers must
    // therefore go by the returned 0, not by the record.
    hit.m_Collider = zembla::Ref<Component>(Wrap(box));
    EXPECT_EQ(0, raycast(&origin, &up, 100.0f, -1, -kInfinity, kInfinity, &hit));
    EXPECT_EQ(Wrap(box), hit.m_Collider.Get());

    // Cleared so that the collider left from the miss cannot satisfy the check on the hit below.
    hit = RaycastHit2D{};
    // The direction has length 2, yet the normal comes back with length 1: the left face, met by a
    // ray going right, gives x = -1.
    Vector2 right(2.0f, 0.0f);
    ASSERT_EQ(1, raycast(&origin, &right, 100.0f, -1, -kInfinity, kInfinity, &hit));
    EXPECT_EQ(Wrap(box), hit.m_Collider.Get());
    EXPECT_NEAR(-1.0f, hit.m_Normal.x, 1e-5f);

    auto overlap = Resolve<OverlapPointFunction>("OrvexEngine.Physics2D::INTERNAL_CALL_OverlapPoint");
    // The box covers x from 2.5 to 3.5 and y from -0.5 to 0.5, so this point lies in it and the
    // origin does not.
    Vector2 inside(3.2f, 0.1f);
    EXPECT_EQ(Wrap(box), overlap(&inside, -1, -kInfinity, kInfinity));
    EXPECT_EQ(nullptr, overlap(&origin, -1, -kInfinity, kInfinity));
}

TEST_F(Physics2DBindingTest, OneEdgePointIsRefusedWithAnErrorAndChangesNothing)
{
    ::EdgeCollider2D& edge = Add<::EdgeCollider2D>(Vector3f(0.0f, 0.0f, 0.0f));
    ASSERT_EQ(1u, edge.GetFixtures().size());
    // Kept to compare later: a refused assignment must leave this very fixture in place, not build
    // an equal one.
    b2Fixture* fixture = edge.GetFixtures()[0];
    auto setPoints = Resolve<SetPointsFunction>("OrvexEngine.EdgeCollider2D::set_points");
    zembla::Ref<zembla::Array<Vector2>> one = zembla::Array<Vector2>::New(1);
    one->Data()[0] = Vector2(5.0f, 5.0f);
    {
        LogCapture capture;
        // Three refusals are counted: one point through the binding, null through the binding, and
        // one point through the managed setter.
        capture.Expect("Invalid points assigned to 2D edge collider.", 3);
        setPoints(Wrap(edge), one.Get());
        setPoints(Wrap(edge), nullptr);
        // RaisedException gives the exception's class name first, and an empty name when nothing
        // was raised.
        EXPECT_TRUE(
            RaisedException([&] { static_cast<OrvexEngine::EdgeCollider2D*>(Wrap(edge))->set_points(one); })
                .first.empty())
            << "the managed setter raises nothing";
    }
    ASSERT_EQ(2u, edge.GetPoints().size());
    // The edge still has its two initial points, the first at x = -0.5, and not the refused (5,
    // 5).
    EXPECT_EQ(-0.5f, edge.GetPoints()[0].x);
    ASSERT_EQ(1u, edge.GetFixtures().size());
    EXPECT_EQ(fixture, edge.GetFixtures()[0]);

    zembla::Ref<zembla::Array<Vector2>> three = zembla::Array<Vector2>::New(3);
    three->Data()[0] = Vector2(0.0f, 0.0f);
    three->Data()[1] = Vector2(1.0f, 0.0f);
    three->Data()[2] = Vector2(1.0f, 1.0f);
    setPoints(Wrap(edge), three.Get());
    EXPECT_EQ(3u, edge.GetPoints().size());

    ::PolygonCollider2D& polygon = Add<::PolygonCollider2D>(Vector3f(10.0f, 0.0f, 0.0f));
    // The same three points that made an open chain for the edge make one closed path here, a
    // triangle that needs a single fixture.
    Resolve<SetPointsFunction>("OrvexEngine.PolygonCollider2D::set_points")(Wrap(polygon), three.Get());
    ASSERT_EQ(1u, polygon.GetPolygon().GetPathCount());
    EXPECT_EQ(3u, polygon.GetPolygon().GetPath(0).size());
    EXPECT_EQ(1u, polygon.GetFixtures().size());
}

TEST_F(Physics2DBindingTest, ColliderSettersByNameAndADestroyedColliderRaisesNullReference)
{
    ::BoxCollider2D& box = Add<::BoxCollider2D>(Vector3f(0.0f, 0.0f, 0.0f));
    Component* handle = Wrap(box);
    Vector2 size(3.0f, 4.0f);
    Resolve<Vector2ByRefFunction>("OrvexEngine.BoxCollider2D::INTERNAL_set_size")(handle, &size);
    EXPECT_EQ(4.0f, box.GetSize().y);
    Vector2 offset(1.0f, 2.0f);
    auto setOffset = Resolve<Vector2ByRefFunction>("OrvexEngine.Collider2D::INTERNAL_set_offset");
    setOffset(handle, &offset);
    EXPECT_EQ(2.0f, box.GetOffset().y);
    // The object carries no 2D rigidbody, so the getter answers null.
    EXPECT_EQ(nullptr, Resolve<GetObjectFunction>("OrvexEngine.Collider2D::get_attachedRigidbody")(handle));
    auto setMaterial =
        Resolve<void (*)(Component*, OrvexEngine::Object*)>("OrvexEngine.Collider2D::set_sharedMaterial");
    setMaterial(handle, nullptr);
    EXPECT_EQ(0, box.GetMaterial().GetInstanceID());
    // With no material set, the fixture falls back to a friction of 0.4.
    EXPECT_FLOAT_EQ(0.4f, box.GetFixtures()[0]->GetFriction());

    // Only the component goes; its game object stays for TearDown. The managed handle outlives the
    // native collider, and using it must raise the same exception as a null handle.
    DestroyObjectImmediate(&box, 0);
    EXPECT_EQ("System.NullReferenceException", RaisedException([&] { setOffset(handle, &offset); }).first);
    EXPECT_EQ("System.NullReferenceException", RaisedException([&] { setOffset(nullptr, &offset); }).first);
}

TEST_F(Physics2DBindingTest, TheSharedMaterialReadsBackALiveMaterialOfItsKindElseNull)
{
    ::BoxCollider2D& box = Add<::BoxCollider2D>(Vector3f(0.0f, 0.0f, 0.0f));
    auto* collider = reinterpret_cast<OrvexEngine::Collider2D*>(Wrap(box));
    EXPECT_TRUE(collider->get_sharedMaterial().IsNull());
    // The material sits on no game object, so TearDown does not reach it and the test destroys it
    // below.
    auto* material = static_cast<::PhysicsMaterial2D*>(
        ProduceObject(::PhysicsMaterial2D::kClassID, 0, kMemBaseObject, kCreationModeRegister));
    material->Reset();
    zembla::Ref<OrvexEngine::PhysicsMaterial2D> handle(
        reinterpret_cast<OrvexEngine::PhysicsMaterial2D*>(ScriptingWrapperFor(material)));
    collider->set_sharedMaterial(handle);
    EXPECT_EQ(material->GetInstanceID(), box.GetMaterial().GetInstanceID());
    EXPECT_EQ(handle.Get(), collider->get_sharedMaterial().Get());

    // The untyped binding takes any object; what is not a 2D material reads as none.
    auto* other = static_cast<::PhysicMaterial*>(
        ProduceObject(::PhysicMaterial::kClassID, 0, kMemBaseObject, kCreationModeRegister));
    Resolve<void (*)(Component*, OrvexEngine::Object*)>("OrvexEngine.Collider2D::set_sharedMaterial")(
        Wrap(box), reinterpret_cast<OrvexEngine::Object*>(ScriptingWrapperFor(other)));
    // The native collider does keep the reference to the wrong kind of material; it is the getter
    // that filters by kind and answers null.
    EXPECT_EQ(other->GetInstanceID(), box.GetMaterial().GetInstanceID());
    EXPECT_TRUE(collider->get_sharedMaterial().IsNull());
    DestroyObjectImmediate(other, 0);

    // The 2D material has to be set again first. Otherwise the getter would answer null for the
    // wrong kind, and the check would not show that a destroyed material reads as null.
    collider->set_sharedMaterial(handle);
    DestroyObjectImmediate(material, 0);
    EXPECT_TRUE(collider->get_sharedMaterial().IsNull());
}

TEST_F(Physics2DBindingTest, EachSideOfACollisionGetsTheOtherSideWithTheNormalTurned)
{
    ::BoxCollider2D& a = Add<::BoxCollider2D>(Vector3f(0.0f, 0.0f, 0.0f));
    ::BoxCollider2D& b = Add<::BoxCollider2D>(Vector3f(0.0f, 1.0f, 0.0f));
    Collision2DRecord record{};
    record.colliderA = &a;
    record.colliderB = &b;
    record.pointCount = 2;
    // The normal points from a, at y = 0, to b, at y = 1; the contact points lie at y = 0.5, where
    // the two unit boxes touch.
    record.manifold.normal.Set(0.0f, 1.0f);
    record.manifold.points[0].Set(-0.5f, 0.5f);
    record.manifold.points[1].Set(0.5f, 0.5f);
    record.relativeVelocity = Vector2f(0.0f, -3.0f);
    record.enabled = 1;
    IPhysics2D& physics = *GetIPhysics2D();
    // One record serves both sides and only the flag changes. Unflipped, the collision names a,
    // with velocity -3 and normal 1; flipped, it names b, with velocity 3 and normal -1.
    for (uint8_t flipped : {uint8_t(0), uint8_t(1)})
    {
        record.flipped = flipped;
        zembla::Ref<::OrvexEngine::Collision2D> collision(
            static_cast<OrvexEngine::Collision2D*>(physics.CreateManagedCollision2D(record)));
        ASSERT_FALSE(collision.IsNull());
        const float sign = flipped ? -1.0f : 1.0f;
        EXPECT_EQ(Wrap(flipped ? b : a), collision->m_Collider.Get());
        EXPECT_TRUE(collision->m_Rigidbody.IsNull());
        EXPECT_EQ(-3.0f * sign, collision->m_RelativeVelocity.y);
        EXPECT_EQ(1, collision->m_Enabled);
        ASSERT_EQ(2, collision->m_Contacts->Length());
        // The second point is read because its x of 0.5 differs from the first one's -0.5, which
        // shows that the points keep their order. Flipping does not move them.
        const OrvexEngine::ContactPoint2D& second = collision->m_Contacts->Data()[1];
        EXPECT_EQ(0.5f, second.m_Point.x);
        EXPECT_EQ(sign, second.m_Normal.y);
        EXPECT_EQ(Wrap(flipped ? b : a), second.m_Collider.Get());
        // Each contact names both colliders, and the flag swaps the two.
        EXPECT_EQ(Wrap(flipped ? a : b), second.m_OtherCollider.Get());
    }
}

// A script that keeps the 2D collision its "OnCollisionEnter2D" is given.
class Collision2DListener : public ::OrvexEngine::MonoBehaviour
{
    ZEMBLA_CLASS(Collision2DListener, ::OrvexEngine::MonoBehaviour)
public:
    void OnCollisionEnter2D(zembla::Ref<::OrvexEngine::Collision2D> collision)
    {
        ++calls;
        received = collision;
    }
    // Counts the calls, so that a message delivered twice would show.
    int32_t calls = 0;
    zembla::Ref<::OrvexEngine::Collision2D> received;
};
void ZemblaDescribe(zembla::ClassBuilder<Collision2DListener>& c)
{
    c.Name("OrvexEngine.PhysicsTests", "Collision2DListener")
        .Image("OrvexEngine")
        .Flags(zembla::kTypeAttrPublic);
    ZEMBLA_FIELD(c, Collision2DListener, received, zembla::kFieldAttrPublic);
    // The method is registered under the message's name, by which the dispatch below reaches it.
    c.Method<&Collision2DListener::OnCollisionEnter2D>("OnCollisionEnter2D", zembla::kMethodAttrPublic);
}
ZEMBLA_REGISTER(Collision2DListener);

TEST_F(Physics2DBindingTest, AScriptsCollisionMessageCarriesTheManagedCollisionOfItsSide)
{
    ::BoxCollider2D& a = Add<::BoxCollider2D>(Vector3f(0.0f, 0.0f, 0.0f));
    ::BoxCollider2D& b = Add<::BoxCollider2D>(Vector3f(0.0f, 1.0f, 0.0f));
    auto* managedObject = reinterpret_cast<OrvexEngine::GameObject*>(ScriptingWrapperFor(&a.GetGameObject()));
    auto* listener = static_cast<Collision2DListener*>(
        OrvexEngine::testing::AddScriptComponent(managedObject, zembla::ClassOf<Collision2DListener>()));
    ASSERT_NE(listener, nullptr);
    Collision2DRecord record{};
    record.colliderA = &a;
    record.colliderB = &b;
    record.pointCount = 1;
    record.manifold.normal.Set(0.0f, 1.0f);
    record.manifold.points[0].Set(0.0f, 0.5f);
    record.enabled = 1;
    record.flipped = 0;
    MessageData data;
    data.kind = kMessageParameterCollision2D;
    // The message carries only the record's address, and the kind tells how to read it. The record
    // must live until the dispatch returns, which it does here because the listener is called
    // within it.
    data.value = reinterpret_cast<intptr_t>(&record);
    a.GetGameObject().DispatchMessage(kOnCollisionEnter2D, data);
    ASSERT_EQ(1, listener->calls);
    ASSERT_FALSE(listener->received.IsNull());
    EXPECT_EQ(Wrap(a), listener->received->m_Collider.Get());
    ASSERT_EQ(1, listener->received->m_Contacts->Length());
    EXPECT_EQ(1.0f, listener->received->m_Contacts->Data()[0].m_Normal.y);
}

TEST_F(Physics2DBindingTest, TheCameraPicksThe2DColliderAheadOfIt)
{
    // The fixed screen has to be in place before the camera turns a screen point into a ray.
    SetScreenManager(new FixedScreen());
    GameObject& cameraObject = CreateGameObject("Camera", "Transform", "Camera", nullptr);
    ::Camera& camera = *static_cast<::Camera*>(cameraObject.FindComponentDerivedFrom(::Camera::kClassID));
    ::BoxCollider2D& box = Add<::BoxCollider2D>(Vector3f(0.0f, 0.0f, 10.0f));
    // The screen's centre gives a ray straight ahead from the camera, which was left unmoved, to
    // the box at z = 10.
    const CameraRay ray = camera.ScreenPointToRay(Vector2f(32, 32));
    OrvexEngine::Camera* managed = reinterpret_cast<OrvexEngine::Camera*>(ScriptingWrapperFor(&camera));
    const OrvexEngine::Ray managedRay(
        OrvexEngine::Vector3(ray.origin.x, ray.origin.y, ray.origin.z),
        OrvexEngine::Vector3(ray.direction.x, ray.direction.y, ray.direction.z));
    // The pick answers the collider's game object, not the collider. Both sides are cast to void
    // pointers because their types differ.
    EXPECT_EQ(static_cast<void*>(ScriptingWrapperFor(&box.GetGameObject())),
              static_cast<void*>(managed->RaycastTry2D(managedRay, 1000.0f, -1)));
    EXPECT_EQ(nullptr, managed->RaycastTry2D(managedRay, 5.0f, -1)) << "too short to reach it";
    // This object was not made by Add, so it is destroyed here.
    DestroyObjectImmediate(&cameraObject, 0);
    SetScreenManager(nullptr);
}
} // namespace
