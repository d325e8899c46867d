/*
 * Runs component searches and script messages through the managed GameObject, Transform and
 * Component calls on real native hierarchies. The search tests add known scripts, then compare the
 * managed objects found with the instances of the native behaviours, or count the matches. The
 * message tests rely on receivers that write to a shared call log, which is cleared after set-up
 * and compared as one string, so that the order of delivery is checked too. A few tests switch
 * objects off or destroy them in the middle of a search or message. The last one calls methods by
 * name on an object that is not a component.
 */
#include <gtest/gtest.h>

#include <functional>

#include "Runtime/Mono/Behaviours/MonoBehaviour.h"
#include "Runtime/Mono/Scripting/ScriptingComponentSearch.h"
#include "Runtime/Mono/tests/EngineObjectTestSupport.h"
#include "Runtime/Objects/BaseClasses/GameObject.h"
#include "Runtime/Objects/BaseClasses/GameObjectUtility.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Testing/LogCapture.h"
#include "managed/OrvexEngine/SetupCoroutine.h"
#include "managed/OrvexEngine/tests/ManagedTestSupport.h"

using namespace mono_test;
using OrvexEngine::testing::RaisedException;
using zembla::ClassOf;

namespace
{
zembla::Object* Boxed(int32_t value)
{
    return zembla::BoxValue(ClassOf<int32_t>(), &value);
}

// The box must hold an int32_t: the cast reads its contents without checking the class.
int32_t UnboxedInt(zembla::Ref<zembla::Object> box)
{
    return *static_cast<int32_t*>(ScriptingUnbox(FromManagedObject(box.AsObject())));
}

GameObject& ChildOf(GameObject& parent, int index)
{
    return parent.GetTransform().GetChild(index).GetGameObject();
}
} // namespace

using ComponentSearch = EngineObjectTest;

// Both objects end up inactive, yet the root's own script is still found: the active check skips
// children, not the object the search starts on.
TEST_F(ComponentSearch, ChildrenSearchStartsOnAnInactiveRootAndSkipsInactiveChildrenUnlessAsked)
{
    GameObject& root = NewHierarchy("Root", 1);
    GameObject& child = ChildOf(root, 0);
    AddScript(child, ClassOf<Recorder>());
    // Switched off by itself, before the root, so the child would be skipped even under an active
    // root.
    child.SetActive(false);
    ::MonoBehaviour& onRoot = AddScript(root, ClassOf<Recorder>());
    root.SetActive(false);

    api::GameObject* handle = HandleOf<api::GameObject>(root);
    EXPECT_EQ(handle->GetComponentInChildren<Recorder>(), reinterpret_cast<Recorder*>(onRoot.GetInstance()));
    // One match is the root's script alone; passing true adds the child's and gives two.
    EXPECT_EQ(handle->GetComponentsInChildren<Recorder>()->Length(), 1);
    EXPECT_EQ(handle->GetComponentsInChildren<Recorder>(true)->Length(), 2);
    // An engine class: the transforms of both.
    EXPECT_EQ(handle->GetComponentsInChildren<api::Transform>()->Length(), 1);
    EXPECT_EQ(handle->GetComponentsInChildren<api::Transform>(true)->Length(), 2);
}

// The search starts on the inactive child, passes over its script and returns the one on the
// active root. Passing true brings the child's back, so the count goes from one to two. This
// differs from the children search, where an inactive starting object still counts.
TEST_F(ComponentSearch, ParentSearchSkipsAnInactiveObjectButSearchesItsActiveParents)
{
    GameObject& root = NewHierarchy("Root", 1);
    GameObject& child = ChildOf(root, 0);
    ::MonoBehaviour& onRoot = AddScript(root, ClassOf<Recorder>());
    AddScript(child, ClassOf<Recorder>());
    child.SetActive(false);

    api::GameObject* handle = HandleOf<api::GameObject>(child);
    EXPECT_EQ(handle->GetComponentInParent<Recorder>(), reinterpret_cast<Recorder*>(onRoot.GetInstance()));
    EXPECT_EQ(handle->GetComponentsInParent<Recorder>()->Length(), 1);
    EXPECT_EQ(handle->GetComponentsInParent<Recorder>(true)->Length(), 2);
}

TEST_F(ComponentSearch, KindsOfSearchedClasses)
{
    GameObject& gameObject = NewGameObject("Mixed");
    ::MonoBehaviour& pingable = AddScript(gameObject, ClassOf<PingableScript>());
    AddScript(gameObject, ClassOf<DerivedUpdate>());
    api::GameObject* handle = HandleOf<api::GameObject>(gameObject);

    // An interface: found on the script that implements it.
    EXPECT_EQ(handle->GetComponent(OrvexEngine::TypeOf<IPingable>()),
              reinterpret_cast<api::Component*>(pingable.GetInstance()));
    // A script base class finds the derived script; an engine base class every component.
    EXPECT_NE(handle->GetComponent<BaseUpdate>(), nullptr);
    // Three components are the transform and the two scripts; asking for MonoBehaviour leaves out
    // the transform and gives two.
    EXPECT_EQ(handle->GetComponents<api::Component>()->Length(), 3);
    EXPECT_EQ(handle->GetComponents<api::MonoBehaviour>()->Length(), 2);
    // A class that is neither finds nothing.
    EXPECT_EQ(handle->GetComponent(OrvexEngine::TypeOf<api::Vector3>()), nullptr);
    EXPECT_EQ(handle->GetComponent(OrvexEngine::TypeOf<ByName>()), nullptr);

    // A bare nullptr would fit the overload that takes a name as well, so the cast picks the one
    // that takes a type.
    const auto raised =
        RaisedException([&] { handle->GetComponent(static_cast<zembla::SystemType*>(nullptr)); });
    EXPECT_EQ(raised.first, "System.ArgumentException");
    EXPECT_EQ(raised.second, "Type cannot be null.");
}

// The array's class depends on the form of the call, not on what was found: the type-object form
// gives an array of Component even when Transform was asked for, while the generic form gives an
// array of Transform.
TEST_F(ComponentSearch, ArrayFormsCarryTheirElementClass)
{
    GameObject& root = NewHierarchy("Root", 2);
    api::GameObject* handle = HandleOf<api::GameObject>(root);
    api::ManagedArray<api::Component>* plain =
        handle->GetComponentsInChildren(OrvexEngine::TypeOf<api::Transform>());
    EXPECT_EQ(plain->GetManagedClass(), zembla::ArrayClassOf(ClassOf<api::Component>(), 1));
    // The root and its two children make three transforms.
    EXPECT_EQ(plain->Length(), 3);
    api::ManagedArray<api::Transform>* typed = handle->GetComponentsInChildren<api::Transform>();
    EXPECT_EQ(typed->GetManagedClass(), zembla::ArrayClassOf(ClassOf<api::Transform>(), 1));
    // Element 0 is the root's own transform, so the first child, named "Root-0", is at index 1.
    EXPECT_EQ(typed->Data()[1].Get()->get_gameObject()->get_name()->ToUtf8(), "Root-0");
}

// The list has room for eight and holds five entries; the object has two matches, its transform
// and a Recorder. The search must reuse the array, set the count to two and clear the rest. Slots
// 2 to 4 held the transform before, so references left there would keep it reachable through the
// list.
TEST_F(ComponentSearch, ListKeepsALongerItemArrayAndNullsTheSurplus)
{
    GameObject& gameObject = NewGameObject("Listed");
    AddScript(gameObject, ClassOf<Recorder>());
    api::Transform* transform = HandleOf<api::Transform>(gameObject.GetTransform());
    zembla::Ref<api::ManagedList<api::Component>> list = zembla::New<api::ManagedList<api::Component>>(8);
    for (int i = 0; i < 5; ++i)
        list->Add(transform);
    zembla::Array<zembla::Ref<api::Component>>* items = list->_items.Get();
    // Read after the five adds, so the expected increase of one belongs to the search alone.
    const int32_t version = list->_version;

    transform->GetComponents<api::Component>(list.Get());
    EXPECT_EQ(list->_items.Get(), items);
    EXPECT_EQ(list->get_Count(), 2);
    EXPECT_EQ(list->_version, version + 1);
    EXPECT_EQ(list->get_Item(0).Get(), transform);
    for (int i = 2; i < 8; ++i)
        EXPECT_TRUE(items->Data()[i].IsNull()) << i;

    // A shorter item array is replaced by one of exactly the match count.
    zembla::Ref<api::ManagedList<api::Component>> small = zembla::New<api::ManagedList<api::Component>>(1);
    // Two matches do not fit a capacity of one, so the list gets a new array with exactly two
    // slots.
    HandleOf<api::GameObject>(gameObject)->GetComponents<api::Component>(small.Get());
    EXPECT_EQ(small->get_Capacity(), 2);
    EXPECT_EQ(small->get_Count(), 2);
}

TEST_F(ComponentSearch, FastPathFindsTheFirstComponentAndClearsTheSlotOfADestroyedOne)
{
    GameObject& gameObject = NewGameObject("Fast");
    ::MonoBehaviour& recorder = AddScript(gameObject, ClassOf<Recorder>());
    api::Transform* transform = HandleOf<api::Transform>(gameObject.GetTransform());
    EXPECT_EQ(transform->GetComponent<Recorder>(), reinterpret_cast<Recorder*>(recorder.GetInstance()));
    EXPECT_EQ(transform->GetComponent<api::Transform>(), transform);
    EXPECT_EQ(transform->GetComponent<PingableScript>(), nullptr);

    // The managed object can still be used as a handle after its engine object is destroyed, so
    // the searches below start from a dead component.
    api::Component* dead = reinterpret_cast<api::Component*>(recorder.GetInstance());
    api::Object::DestroyImmediate(dead);
    // By type object and by class, as the generic forms call it.
    const std::function<void(api::ComponentResultSlot&)> searches[] = {
        [&](api::ComponentResultSlot& slot)
        { dead->GetComponentFastPath(OrvexEngine::TypeOf<api::Transform>(), &slot.marker); },
        [&](api::ComponentResultSlot& slot)
        { dead->GetComponentFastPathForClass(ClassOf<api::Transform>(), &slot.marker); },
    };
    for (const auto& search : searches)
    {
        // The slot starts out holding the transform, so a null afterwards shows that the search
        // cleared it before throwing. The search is given only the address of marker, yet it is
        // result that changes, so the layout of the two fields matters.
        api::ComponentResultSlot slot{transform, nullptr};
        EXPECT_EQ(RaisedException([&] { search(slot); }).first, "System.NullReferenceException");
        EXPECT_EQ(slot.result, nullptr);
    }
}

TEST_F(ComponentSearch, ByNameFindsNativeAndScriptClasses)
{
    GameObject& gameObject = NewGameObject("Named");
    ::MonoBehaviour& recorder = AddScript(gameObject, ClassOf<Recorder>());
    api::GameObject* handle = HandleOf<api::GameObject>(gameObject);
    // An engine class is found by its bare name; the script below is asked for with its namespace.
    // An empty or unknown name gives null without an exception.
    EXPECT_EQ(handle->GetComponent(Text("Transform")), HandleOf<api::Component>(gameObject.GetTransform()));
    EXPECT_EQ(handle->GetComponent(Text("AppScripts.Recorder")),
              reinterpret_cast<api::Component*>(recorder.GetInstance()));
    EXPECT_EQ(handle->GetComponent(Text("")), nullptr);
    EXPECT_EQ(handle->GetComponent(Text("NoSuchClass")), nullptr);
}

TEST_F(ComponentSearch, AddComponentOfEngineAndScriptClasses)
{
    api::GameObject* gameObject = NewManagedGameObject("Adds");
    MessageReceiver* receiver = gameObject->AddComponent<MessageReceiver>();
    ASSERT_NE(receiver, nullptr);
    EXPECT_EQ(receiver->get_gameObject(), gameObject);
    EXPECT_EQ(gameObject->GetComponent<MessageReceiver>(), receiver);
    // Every game object has its one transform already.
    LogCapture capture;
    // The message is expected before the call that logs it. The refused add returns null and does
    // not throw.
    capture.Expect("Can't add component 'Transform' to Adds because such a component is already added");
    EXPECT_EQ(gameObject->AddComponent<api::Transform>(), nullptr);
}

using ScriptMessages = EngineObjectTest;

// The root has children Root-0 and Root-1, with Doomed under the first and Grandchild under the
// second. Each of the five has a receiver, and the root also has a script that destroys its first
// child when it gets the same message, before the walk has gone down to the children.
TEST_F(ScriptMessages, BroadcastReachesGrandchildrenWhileAReceiverDestroysAChild)
{
    GameObject& root = NewHierarchy("Root", 2);
    GameObject& first = ChildOf(root, 0);
    GameObject& second = ChildOf(root, 1);
    GameObject& grandchild = NewGameObject("Grandchild");
    grandchild.GetTransform().SetParent(&second.GetTransform(), 1);
    GameObject& doomed = NewGameObject("Doomed");
    doomed.GetTransform().SetParent(&first.GetTransform(), 1);
    for (GameObject* gameObject : {&root, &first, &second, &grandchild, &doomed})
        AddScript(*gameObject, ClassOf<MessageReceiver>());
    // Added after the root's receiver, which is why "Ping Root" comes before "Prune Root" in the
    // log.
    AddScript(root, ClassOf<ChildPruner>());
    // The ID is read now because the reference to the first child dangles once the broadcast has
    // destroyed it.
    const int32_t firstID = first.GetInstanceID();
    CallLog().clear();

    HandleOf<api::GameObject>(root)->get_transform()->BroadcastMessage(Text("Ping"));
    // The root destroys its first child with its subtree; the walk goes on with the second.
    EXPECT_EQ(JoinedCallLog(), "Ping Root Prune Root Ping Root-1 Ping Grandchild");
    EXPECT_EQ(DereferenceInstanceID(firstID), nullptr);

    CallLog().clear();
    // Upwards delivery goes from the object itself to its parents, so Root-1 has already answered
    // when the root's second script destroys a child again.
    HandleOf<api::Transform>(grandchild.GetTransform())->SendMessageUpwards(Text("Ping"));
    EXPECT_EQ(JoinedCallLog(), "Ping Grandchild Ping Root-1 Ping Root Prune Root");
}

TEST_F(ScriptMessages, SendMessageReportsWhetherAnyScriptHadTheMethod)
{
    GameObject& gameObject = NewGameObject("Receiver");
    AddScript(gameObject, ClassOf<MessageReceiver>());
    AddScript(gameObject, ClassOf<Recorder>());
    CallLog().clear();
    EXPECT_FALSE(SendMessageToGameObject(gameObject, "NobodyHasThis"));
    EXPECT_TRUE(SendMessageToGameObject(gameObject, "TakesInt", FromManagedObject(Boxed(7))));
    // One send gives two entries: both scripts have the method, and each gets the boxed 7.
    EXPECT_EQ(JoinedCallLog(), "TakesInt 7 TakesInt 7");

    // The receiver does have Ping, so the false result comes from the inactive object and not from
    // a missing method.
    gameObject.SetActive(false);
    EXPECT_FALSE(SendMessageToGameObject(gameObject, "Ping"));
}

// Two receivers sit on the object and the first destroys it, so the second must not run. The send
// still returns true, because one script had the method.
TEST_F(ScriptMessages, AReceiverThatDestroysItsGameObjectEndsTheMessage)
{
    GameObject& gameObject = NewGameObject("Receiver");
    AddScript(gameObject, ClassOf<MessageReceiver>());
    AddScript(gameObject, ClassOf<MessageReceiver>());
    CallLog().clear();
    EXPECT_TRUE(SendMessageToGameObject(gameObject, "DestroyOwnGameObject"));
    EXPECT_EQ(JoinedCallLog(), "DestroyOwnGameObject");
}

// The missing argument ends up in the log; no exception reaches the sender.
TEST_F(ScriptMessages, AMissingArgumentIsReported)
{
    GameObject& gameObject = NewGameObject("Receiver");
    AddScript(gameObject, ClassOf<MessageReceiver>());
    LogCapture capture;
    capture.Expect("Failed to call function TakesInt of class MessageReceiver");
    HandleOf<api::GameObject>(gameObject)->SendMessage(Text("TakesInt"));
}

// The target is a plain managed object with no component behind it. A method without parameters
// gives its boxed 11, and one with an argument turns 21 into 42. A static method counts as
// missing, and a null target throws before any lookup could succeed.
TEST_F(ScriptMessages, InvokeMemberCallsInstanceMethodsByNameOnly)
{
    zembla::Ref<ByName> target = zembla::New<ByName>();
    zembla::Ref<zembla::Object> result =
        OrvexEngine::SetupCoroutine::InvokeMember(target, zembla::String::FromUtf8("NoParameters"), nullptr);
    ASSERT_FALSE(result.IsNull());
    EXPECT_EQ(UnboxedInt(result), 11);

    result = OrvexEngine::SetupCoroutine::InvokeMember(target, zembla::String::FromUtf8("Hidden"), Boxed(21));
    EXPECT_EQ(UnboxedInt(result), 42);

    EXPECT_EQ(RaisedException(
                  [&] {
                      OrvexEngine::SetupCoroutine::InvokeMember(
                          target, zembla::String::FromUtf8("StaticOnly"), nullptr);
                  })
                  .first,
              "System.MissingMethodException");
    EXPECT_EQ(RaisedException(
                  [&] {
                      OrvexEngine::SetupCoroutine::InvokeMember(
                          nullptr, zembla::String::FromUtf8("NoParameters"), nullptr);
                  })
                  .first,
              "System.NullReferenceException");
}
