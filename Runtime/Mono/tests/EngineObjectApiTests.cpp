/*
 * Drives the managed api::Object, GameObject and Transform calls against native objects and checks
 * both sides: what the handle reports and whether DereferenceInstanceID still finds the object.
 * Tests get objects from the fixture's helpers, or add the instance ID to m_Created themselves
 * when an API call made the object. RaisedException turns a managed throw into a pair of class
 * name and message. EngineHandle and GameObjectApi are aliases of one fixture, so they differ only
 * in the suite name under which tests are grouped.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "Platform/Zembla/corlib/Exception.h"
#include "Runtime/Mono/tests/EngineObjectTestSupport.h"
#include "Runtime/Objects/BaseClasses/DelayedCallManager.h"
#include "Runtime/Objects/BaseClasses/GameObject.h"
#include "Runtime/Objects/BaseClasses/GameObjectUtility.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Testing/LogCapture.h"
#include "managed/OrvexEngine/tests/ManagedTestSupport.h"

using namespace mono_test;
using OrvexEngine::EngineRef;
using OrvexEngine::testing::RaisedException;

namespace
{
// Compares each axis with a tolerance of 1e-4, since rotated axes come out of floating-point maths
// and a component expected to be 0 may be a tiny non-zero value.
void ExpectNear(api::Vector3 actual, api::Vector3 expected)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-4f);
    EXPECT_NEAR(actual.y, expected.y, 1e-4f);
    EXPECT_NEAR(actual.z, expected.z, 1e-4f);
}

// Lives at namespace scope because the reader is installed as a plain function pointer and cannot
// capture a test's local variable.
double s_FakeClock = 0.0;
// Gives all three clocks the same time, so a delay reads the same start whichever of them it is
// measured on.
void ReadFakeClock(DelayedCallClocks& clocks)
{
    clocks.fixedTime = s_FakeClock;
    clocks.frameTime = s_FakeClock;
    clocks.activeTime = s_FakeClock;
}
} // namespace

using EngineHandle = EngineObjectTest;

TEST_F(EngineHandle, DestroyedHandleEqualsNullAndKeepsItsInstanceID)
{
    EngineRef<api::Object> none;
    EXPECT_TRUE(none == EngineRef<api::Object>());
    EXPECT_FALSE(none);

    GameObject& native = NewGameObject("Doomed");
    // Read before the destroy, because the native reference must not be used after it.
    const int32_t instanceID = native.GetInstanceID();
    EngineRef<api::GameObject> handle = HandleOf<api::GameObject>(native);
    EXPECT_TRUE(handle);
    EXPECT_FALSE(handle == nullptr);

    api::Object::DestroyImmediate(handle);
    EXPECT_TRUE(handle == nullptr);
    EXPECT_FALSE(handle);
    // The handle compares equal to null, yet the managed object behind it is still there, so calls
    // that need only the stored ID keep working. The hash code is that same ID and therefore does
    // not change when the native object dies.
    EXPECT_EQ(handle->GetInstanceID(), instanceID);
    EXPECT_EQ(handle->GetHashCode(), instanceID);
}

TEST_F(EngineHandle, DeadHandlesDifferFromEachOtherAndEqualNonEngineObjects)
{
    EngineRef<api::GameObject> first = HandleOf<api::GameObject>(NewGameObject("First"));
    EngineRef<api::GameObject> second = HandleOf<api::GameObject>(NewGameObject("Second"));
    zembla::Ref<zembla::String> text = zembla::String::FromUtf8("not an engine object");
    // While first is alive a string is not equal to it; the same call gives the opposite answer at
    // the end of this test, once first is dead.
    EXPECT_FALSE(first->Equals(text));

    api::Object::DestroyImmediate(first);
    api::Object::DestroyImmediate(second);
    EXPECT_TRUE(first == nullptr);
    EXPECT_TRUE(second == nullptr);
    // Equality is not transitive here: both handles equal null, but two dead handles with
    // different IDs do not equal each other.
    EXPECT_FALSE(first == second);
    EXPECT_TRUE(first->Equals(text));
}

TEST_F(EngineHandle, InstantiateChecksItsArgumentBeforeTheBinding)
{
    // Caught by hand because the HResult is needed, and the pair from RaisedException carries only
    // class name and message.
    zembla::Exception* raised = nullptr;
    try
    {
        api::Object::Instantiate(static_cast<api::Object*>(nullptr));
    }
    catch (const zembla::ManagedThrow& thrown)
    {
        raised = thrown.GetException();
    }
    // ASSERT leaves the test if nothing was thrown, so the lines below never dereference a null
    // exception.
    ASSERT_NE(raised, nullptr);
    EXPECT_EQ(zembla::ClassFullName(raised->GetManagedClass()), "System.ArgumentException");
    EXPECT_EQ(static_cast<uint32_t>(raised->get_HResult()), 0x80070057u);

    // A destroyed object is still a non-null managed pointer. It passes the argument check that
    // stopped the real null above and fails later, with a different exception class.
    api::GameObject* dead = HandleOf<api::GameObject>(NewGameObject("Dead"));
    api::Object::DestroyImmediate(dead);
    EXPECT_EQ(RaisedException([&] { api::Object::Instantiate(dead); }).first,
              "System.NullReferenceException");
}

TEST_F(EngineHandle, InstantiateClonesWithTheCloneSuffixAndTheGenericFormCasts)
{
    api::GameObject* original = HandleOf<api::GameObject>(NewHierarchy("Original", 1));
    // The result needs no cast at the call, as the generic form returns the argument's own type.
    api::GameObject* clone = api::Object::Instantiate(original);
    ASSERT_NE(clone, nullptr);
    // No fixture helper made the clone, so its ID is recorded here.
    m_Created.push_back(clone->GetInstanceID());
    EXPECT_EQ(clone->get_name()->ToUtf8(), "Original(Clone)");
    // The single child shows that the whole hierarchy was cloned, not just the root.
    EXPECT_EQ(clone->get_transform()->get_childCount(), 1);
    EXPECT_NE(clone->GetInstanceID(), original->GetInstanceID());
}

TEST_F(EngineHandle, DestroyOfNullIsQuietAndADelayIsMeasuredOnTheClock)
{
    // Must be installed before Destroy is called, so that the delay starts from the fake time of
    // 10.0.
    SetDelayedCallClockReader(&ReadFakeClock);
    s_FakeClock = 10.0;
    api::Object::Destroy(nullptr);
    api::Object::DestroyImmediate(nullptr, true);

    GameObject& native = NewGameObject("Later");
    const int32_t instanceID = native.GetInstanceID();
    // Due at 10.0 + 2.5 = 12.5. The run at 12.4 must leave the object alive and the run at 12.6
    // must destroy it.
    api::Object::Destroy(HandleOf<api::GameObject>(native), 2.5f);
    s_FakeClock = 12.4;
    RunDelayedCalls(kDelayedCallFrameClock);
    EXPECT_NE(DereferenceInstanceID(instanceID), nullptr);
    s_FakeClock = 12.6;
    RunDelayedCalls(kDelayedCallFrameClock);
    EXPECT_EQ(DereferenceInstanceID(instanceID), nullptr);
    // Removes the fake reader so that later tests do not run on it. The checks above are EXPECT,
    // which does not leave the test, so a failed one still reaches this line.
    SetDelayedCallClockReader(nullptr);
}

TEST_F(EngineHandle, DestroyImmediateIgnoresItsAssetFlag)
{
    for (bool allowDestroyingAssets : {false, true})
    {
        GameObject& native = NewHierarchy("Gone", 1);
        // The child's ID is taken while the hierarchy exists. Checking the child instead of the
        // root also proves that destruction reaches down to children.
        const int32_t child = native.GetTransform().GetChild(0).GetGameObject().GetInstanceID();
        api::Object::DestroyImmediate(HandleOf<api::GameObject>(native), allowDestroyingAssets);
        EXPECT_EQ(DereferenceInstanceID(child), nullptr) << allowDestroyingAssets;
    }
}

TEST_F(EngineHandle, FindObjectOfTypeWithoutObjectsIsNull)
{
    EXPECT_EQ(api::Object::FindObjectOfType<Settings>(), nullptr);
    LogCapture capture;
    // Set before the call, because a null type produces both this log message and the exception.
    capture.Expect("FindAllObjectsOfType: Invalid Type");
    EXPECT_EQ(RaisedException([] { api::Object::FindObjectOfType(nullptr); }).first,
              "System.NullReferenceException");
}

TEST_F(EngineHandle, DeadTransformRaisesFromTheBinding)
{
    GameObject& native = NewGameObject("Moved");
    // The transform's handle is taken first; destroying the game object then takes the transform
    // with it and leaves this handle dead.
    api::Transform* transform = HandleOf<api::Transform>(native.GetTransform());
    api::Object::DestroyImmediate(HandleOf<api::GameObject>(native));
    const auto raised = RaisedException([&] { transform->get_position(); });
    EXPECT_EQ(raised.first, "System.NullReferenceException");
    EXPECT_EQ(raised.second, "");
}

TEST_F(EngineHandle, NameHideFlagsTextAndExistence)
{
    api::GameObject* gameObject = NewManagedGameObject("Named");
    EXPECT_EQ(gameObject->get_name()->ToUtf8(), "Named");
    gameObject->set_name(Text("Renamed"));
    EXPECT_EQ(gameObject->get_name()->ToUtf8(), "Renamed");
    EXPECT_EQ(gameObject->ToString()->ToUtf8(), "Renamed (OrvexEngine.GameObject)");

    // Values from 0 to 63, the six lowest bits, must come back unchanged.
    for (int32_t flags : {0, 1, 13, 63})
    {
        gameObject->set_hideFlags(static_cast<api::HideFlags>(flags));
        EXPECT_EQ(gameObject->get_hideFlags(), flags);
    }
    gameObject->set_hideFlags(static_cast<api::HideFlags>(0x7FFF));
    // For 0x7FFF, which has bits above the sixth, only the range of the result is checked, not
    // which bits survive.
    EXPECT_LE(gameObject->get_hideFlags(), 63);
    EXPECT_GE(gameObject->get_hideFlags(), 0);
    gameObject->set_hideFlags(api::kHideFlagsNone);

    EXPECT_FALSE(api::Object::DoesObjectWithInstanceIDExist(0));
    EXPECT_TRUE(api::Object::DoesObjectWithInstanceIDExist(gameObject->GetInstanceID()));
}

TEST_F(EngineHandle, ManagedConstructorMakesANamedGameObjectWithATransform)
{
    // The cast selects a null managed string; New also accepts a C string, as NewManagedGameObject
    // shows.
    api::GameObject* unnamed = api::GameObject::New(static_cast<zembla::String*>(nullptr));
    m_Created.push_back(unnamed->GetInstanceID());
    EXPECT_EQ(unnamed->get_name()->ToUtf8(), "New Game Object");
    ASSERT_NE(unnamed->get_transform(), nullptr);
    // Pointer equality: going to the transform and back yields the same managed object, not a
    // second wrapper.
    EXPECT_EQ(unnamed->get_transform()->get_gameObject(), unnamed);
    EXPECT_TRUE(unnamed->get_activeSelf());
}

using GameObjectApi = EngineObjectTest;

TEST_F(GameObjectApi, FindGivesTheExistingHandleOrNull)
{
    GameObject& native = NewHierarchy("Findable", 1);
    api::GameObject* handle = HandleOf<api::GameObject>(native);
    // Find must return the very handle that HandleOf gave. The path on the next line uses a slash
    // between parent and child, with the child name built by NewHierarchy.
    EXPECT_EQ(api::GameObject::Find(Text("Findable")), handle);
    EXPECT_NE(api::GameObject::Find(Text("Findable/Findable-0")), nullptr);
    EXPECT_EQ(api::GameObject::Find(Text("Nothing by this name")), nullptr);
}

TEST_F(GameObjectApi, GetChildOutsideTheChildrenRaises)
{
    api::Transform* transform = HandleOf<api::Transform>(NewHierarchy("Parent", 2).GetTransform());
    // Two children make 0 and 1 valid, so -1 and 2 are the nearest indices outside either end.
    for (int32_t index : {-1, 2})
    {
        const auto raised = RaisedException([&] { transform->GetChild(index); });
        EXPECT_EQ(raised.first, "OrvexEngine.OrvexException") << index;
        EXPECT_EQ(raised.second, "Transform child out of bounds") << index;
    }
    EXPECT_EQ(transform->GetChild(0)->get_gameObject()->get_name()->ToUtf8(), "Parent-0");
}

TEST_F(GameObjectApi, EnumeratorYieldsEachChildAndStartsAgainAfterReset)
{
    api::Transform* transform = HandleOf<api::Transform>(NewHierarchy("Three", 3).GetTransform());
    api::TransformEnumerator* children = transform->GetEnumerator();
    // Both passes share one enumerator, so the second collects the names only if Reset moved it
    // back before the first child.
    for (int pass = 0; pass < 2; ++pass)
    {
        std::string names;
        while (children->MoveNext())
            names += children->get_Current()->get_gameObject()->get_name()->ToUtf8() + " ";
        // One string checks the names, their order and their count together.
        EXPECT_EQ(names, "Three-0 Three-1 Three-2 ");
        children->Reset();
    }
}

TEST_F(GameObjectApi, LookAtItsOwnPositionChangesNothing)
{
    api::Transform* transform = NewManagedGameObject("Looker")->get_transform();
    transform->set_position(api::Vector3(1.0f, 2.0f, 3.0f));
    transform->set_rotation(api::Quaternion::Euler(10.0f, 20.0f, 30.0f));
    const api::Quaternion before = transform->get_rotation();
    // The target is the transform's own position, so the direction has zero length and the
    // rotation has to stay as it was.
    transform->LookAt(api::Vector3(1.0f, 2.0f, 3.0f));
    const api::Quaternion after = transform->get_rotation();
    EXPECT_FLOAT_EQ(after.x, before.x);
    EXPECT_FLOAT_EQ(after.w, before.w);

    // Target minus position is (0, 0, 10), which normalises to forward (0, 0, 1). The next call
    // gives (0, 10, 0), straight up.
    transform->LookAt(api::Vector3(1.0f, 2.0f, 13.0f));
    ExpectNear(transform->get_forward(), api::Vector3(0.0f, 0.0f, 1.0f));
    transform->LookAt(api::Vector3(1.0f, 12.0f, 3.0f));
    ExpectNear(transform->get_forward(), api::Vector3(0.0f, 1.0f, 0.0f));
    // A dead target does nothing.
    api::GameObject* target = NewManagedGameObject("Target");
    api::Transform* targetTransform = target->get_transform();
    api::Object::DestroyImmediate(target);
    transform->LookAt(targetTransform);
    // Forward still points up from the previous LookAt, which shows that the dead target left the
    // rotation alone.
    ExpectNear(transform->get_forward(), api::Vector3(0.0f, 1.0f, 0.0f));
}

TEST_F(GameObjectApi, SetParentKeepsTheWorldOrTheLocalPosition)
{
    api::Transform* parent = NewManagedGameObject("Parent")->get_transform();
    parent->set_position(api::Vector3(10.0f, 0.0f, 0.0f));
    api::Transform* keepsLocal = NewManagedGameObject("KeepsLocal")->get_transform();
    api::Transform* keepsWorld = NewManagedGameObject("KeepsWorld")->get_transform();
    keepsLocal->set_position(api::Vector3(1.0f, 2.0f, 3.0f));
    keepsWorld->set_position(api::Vector3(1.0f, 2.0f, 3.0f));

    // Passing false keeps local (1, 2, 3), so the world x becomes 10 + 1 = 11. set_parent on the
    // next line keeps the world position instead.
    keepsLocal->SetParent(parent, false);
    keepsWorld->set_parent(parent);
    EXPECT_EQ(keepsLocal->get_parent(), parent);
    ExpectNear(keepsLocal->get_localPosition(), api::Vector3(1.0f, 2.0f, 3.0f));
    ExpectNear(keepsLocal->get_position(), api::Vector3(11.0f, 2.0f, 3.0f));
    ExpectNear(keepsWorld->get_position(), api::Vector3(1.0f, 2.0f, 3.0f));
    EXPECT_TRUE(keepsWorld->IsChildOf(parent));
    // keepsLocal was parented first, so index 0 changes hands only through this call.
    keepsWorld->SetAsFirstSibling();
    EXPECT_EQ(parent->GetChild(0), keepsWorld);
}

TEST_F(GameObjectApi, TranslateMovesInLocalAxesUnlessTheWorldIsAsked)
{
    struct Case
    {
        // Held as an integer so that a case can pass a value naming no space: 7 must behave like
        // 1, the local axes, and only 0 selects world axes.
        int32_t relativeTo;
        api::Vector3 expected;
    };
    // Turned 90 degrees about y: local x is world -z.
    for (const Case& c :
         {Case{1, {0.0f, 0.0f, -1.0f}}, Case{7, {0.0f, 0.0f, -1.0f}}, Case{0, {1.0f, 0.0f, 0.0f}}})
    {
        // Each case gets a fresh object, so moves do not add up and the final position equals the
        // translation.
        api::Transform* transform = NewManagedGameObject("Mover")->get_transform();
        transform->set_rotation(api::Quaternion::Euler(0.0f, 90.0f, 0.0f));
        transform->Translate(api::Vector3(1.0f, 0.0f, 0.0f), static_cast<api::Space>(c.relativeTo));
        ExpectNear(transform->get_position(), c.expected);
    }
}

TEST_F(GameObjectApi, RotateTurnsAboutTheLocalAxesByDefault)
{
    api::Transform* local = NewManagedGameObject("Local")->get_transform();
    api::Transform* world = NewManagedGameObject("World")->get_transform();
    // Without this starting turn the local and world x axes would coincide, and both Rotate calls
    // would give the same result.
    for (api::Transform* transform : {local, world})
        transform->set_rotation(api::Quaternion::Euler(0.0f, 90.0f, 0.0f));
    local->Rotate(90.0f, 0.0f, 0.0f);
    world->Rotate(90.0f, 0.0f, 0.0f, api::kSpaceWorld);
    // About the local x axis the forward axis turns down; about the world x axis it stays and up turns to z.
    ExpectNear(local->get_forward(), api::Vector3(0.0f, -1.0f, 0.0f));
    ExpectNear(world->get_forward(), api::Vector3(1.0f, 0.0f, 0.0f));
    ExpectNear(world->get_up(), api::Vector3(0.0f, 0.0f, 1.0f));
}

TEST_F(GameObjectApi, UndefinedTagsRaise)
{
    GameObject& native = NewGameObject("Tagged");
    api::GameObject* gameObject = HandleOf<api::GameObject>(native);
    EXPECT_EQ(RaisedException([&] { gameObject->set_tag(Text("No such tag")); }).first,
              "OrvexEngine.OrvexException");
    // Writes the tag number straight to the native object, since set_tag rejects undefined names
    // and could not bring the object into this state.
    native.SetTag(29999);
    const auto raised = RaisedException([&] { gameObject->get_tag(); });
    EXPECT_EQ(raised.first, "OrvexEngine.OrvexException");
    EXPECT_EQ(raised.second, "GameObject has undefined tag!");
}
