// Messages of the transform hierarchy, in a process of its own: a listening
// component class has to be registered before the message tables are built.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Utilities/InitCleanup.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/GameManagerTable.h"
#include "Runtime/Objects/BaseClasses/MessageHandler.h"
#include "Runtime/Objects/BaseClasses/ModuleCallbacks.h"
#include "Runtime/Objects/Transform/RectTransform.h"
#include "Runtime/Objects/tests/SceneTestUtilities.h"
#include "Testing/ObjectModel/ObjectModelTestEnvironment.h"

namespace
{
// Sends transform, layer and tag changes through small hierarchies and compares exactly which
// components hear what, in which order and with which value. Record logs each delivery in
// s_Received and its receiver in s_Receivers, and tests clear the log just before the step they
// examine, because building objects can send messages too. Listener hears four messages from the
// start, while Quiet hears none unless a test gives it a handler. Further tests cover leaves that
// nobody listens to, which take up a parent's move when they are next read. The log and the
// message handler are shared by the whole process, so a test that alters the handler has to put it
// back.
struct Received
{
    std::string receiver;
    std::string message;
    int64_t value;
    bool operator==(const Received& other) const
    {
        return receiver == other.receiver && message == other.message && value == other.value;
    }
};
std::vector<Received> s_Received;
// The receiving components, in the order they were called.
std::vector<Object*> s_Receivers;

// The game object whose first listener destroys it at once on its next message.
GameObject* s_DestroyedByItsListener = nullptr;

// Logs first and destroys afterwards, because the receiver may be gone once DestroyObjectImmediate
// returns. Nothing may touch receiver or data after that call.
void Record(Object* receiver, int32_t messageID, MessageData& data)
{
    // The name is copied into a string, so the entry outlives the object it came from.
    s_Received.push_back(
        Received{receiver->GetName(), GetMessageHandler()->MessageIDToName(messageID), data.value});
    // Kept in step with s_Received, index for index. The pointers serve for comparing identity
    // only, as the component may be destroyed later.
    s_Receivers.push_back(receiver);
    if (GameObject* destroyed = s_DestroyedByItsListener;
        destroyed != nullptr && &static_cast<Component*>(receiver)->GetGameObject() == destroyed)
    {
        // Cleared before the destruction, so that a message sent while the object is being torn
        // down cannot start a second one.
        s_DestroyedByItsListener = nullptr;
        DestroyObjectImmediate(destroyed, 0);
    }
}

// Empties both lists to keep their indices matching. Some tests clear s_Received alone, which is
// fine only as long as they do not read s_Receivers.
void ClearReceived()
{
    s_Received.clear();
    s_Receivers.clear();
}

class Listener : public Component
{
public:
    static constexpr int kClassID = 326;
    Listener(MemoryLabel label, CreationMode mode) : Component(label, mode) {}
    int GetClassID() const override { return kClassID; }

    static void RegisterClass()
    {
        RegisterObjectClass(kClassID, Component::kClassID, "Listener", sizeof(Listener),
                            &ProduceObjectOfClass<Listener>, false);
    }
    static void InitializeClass()
    {
        // Each message is registered with the parameter kind it declares itself. A message missing
        // from this list never shows up in the log.
        for (const MessageIdentifier* message : {&kOnTransformChanged, &kOnTransformParentChanged,
                                                 &kOnTransformChildrenChanged, &kOnLayersChanged})
            RegisterMessageHandler(kClassID, *message, &Record, message->parameterKind);
    }

    // Creation goes by class ID, so the class has to be registered first. The game object may
    // already be awake; several tests add listeners late on purpose.
    static Listener& AddTo(GameObject& gameObject)
    {
        Listener* listener =
            static_cast<Listener*>(ProduceObject(kClassID, 0, kMemBaseObject, kCreationModeRegister));
        gameObject.AttachComponent(*listener);
        return *listener;
    }
};

// A component class with no handler of its own.
class Quiet : public Component
{
public:
    // Has to differ from Listener's ID, since both classes are registered in the same process. It
    // also picks the class's entry in the forwarders that one test changes.
    static constexpr int kClassID = 325;
    Quiet(MemoryLabel label, CreationMode mode) : Component(label, mode) {}
    int GetClassID() const override { return kClassID; }

    static void RegisterClass()
    {
        RegisterObjectClass(kClassID, Component::kClassID, "Quiet", sizeof(Quiet),
                            &ProduceObjectOfClass<Quiet>, false);
    }

    static Quiet& AddTo(GameObject& gameObject)
    {
        Quiet* quiet = static_cast<Quiet*>(ProduceObject(kClassID, 0, kMemBaseObject, kCreationModeRegister));
        gameObject.AttachComponent(*quiet);
        return *quiet;
    }
};

// Picks out the moves in their original order and leaves the log as it is, for tests in which
// other messages may arrive as well.
std::vector<Received> Changes()
{
    std::vector<Received> changes;
    for (const Received& received : s_Received)
    {
        if (received.message == "OnTransformChanged")
            changes.push_back(received);
    }
    return changes;
}
} // namespace

TEST(TransformMessages, ListeningComponentTurnsChangeMessagesOn)
{
    GameObject* gameObject = MakeGameObject("quiet");
    EXPECT_FALSE(gameObject->GetTransform().GetSendsChangedMessage());
    // Attaching a component that handles the change message is enough to switch the transform's
    // sending on; nobody sets the flag by hand.
    Listener::AddTo(*gameObject);
    EXPECT_TRUE(gameObject->GetTransform().GetSendsChangedMessage());
    s_Received.clear();
    gameObject->GetTransform().SetLocalPosition(Vector3f(1, 0, 0));
    // Setting the same position again is no change, so only one entry is expected for the two
    // calls.
    gameObject->GetTransform().SetLocalPosition(Vector3f(1, 0, 0));
    EXPECT_EQ((std::vector<Received>{{"quiet", "OnTransformChanged", kPositionChanged}}), Changes());
    DestroyObjectImmediate(gameObject, 0);
}

TEST(TransformMessages, PendingFlagsJoinTheAnnouncementAndReachChildren)
{
    GameObject* parent = MakeGameObject("parent");
    GameObject* child = MakeGameObject("child", parent->GetTransformPtr());
    GameObject* busyChild = MakeGameObject("busy", parent->GetTransformPtr());
    for (GameObject* gameObject : {parent, child, busyChild})
        Listener::AddTo(*gameObject);
    // The deferred setters only leave pending flags behind. Nothing is announced until
    // SendTransformChanged below.
    parent->GetTransform().SetLocalPositionDeferred(Vector3f(0, 4, 0));
    busyChild->GetTransform().SetLocalScaleDeferred(Vector3f(2, 2, 2));
    s_Received.clear();

    parent->GetTransform().SendTransformChanged(kRotationChanged);

    // The parent's pending position flag joins the rotation flag passed in, giving 0x03. The child
    // has no change of its own and gets 0x100 on top, 0x103. The busy child adds its own pending
    // scale instead, 0x03 | 0x08 = 0x0B, without the 0x100.
    const std::vector<Received> expected = {{"parent", "OnTransformChanged", 0x03},
                                            {"child", "OnTransformChanged", 0x103},
                                            {"busy", "OnTransformChanged", 0x0B}};
    EXPECT_EQ(expected, Changes());
    DestroyObjectImmediate(parent, 0);
}

TEST(TransformMessages, SiblingReorderAndReparentingAnnounceThemselves)
{
    GameObject* parent = MakeGameObject("parent");
    GameObject* first = MakeGameObject("first", parent->GetTransformPtr());
    GameObject* second = MakeGameObject("second", parent->GetTransformPtr());
    Listener::AddTo(*parent);
    Listener::AddTo(*first);
    s_Received.clear();

    // An index of -1 means the last place, so with two children "first" moves from 0 to 1.
    first->GetTransform().SetSiblingIndex(-1);
    EXPECT_EQ(&first->GetTransform(), &parent->GetTransform().GetChild(1));
    // A reorder also sends the parent-changed message to the moved child. The parent has a
    // listener too, but hears nothing.
    std::vector<Received> expected = {{"first", "OnTransformChanged", kSiblingOrderChanged},
                                      {"first", "OnTransformParentChanged", 0}};
    EXPECT_EQ(expected, s_Received);

    s_Received.clear();
    // Setting the parent it already has succeeds without any message.
    EXPECT_TRUE(first->GetTransform().SetParent(parent->GetTransformPtr()));
    EXPECT_TRUE(s_Received.empty());
    // A transform cannot go under its own child; the call returns false and announces nothing.
    EXPECT_FALSE(parent->GetTransform().SetParent(&first->GetTransform()));
    EXPECT_TRUE(s_Received.empty());

    EXPECT_TRUE(first->GetTransform().SetParent(&second->GetTransform(), 0));
    // The local values stay as they are under the new parent, so the place in the world may
    // change, hence kTRSChanged beside kParentChanged. "second" gains a child but has no listener,
    // so only the old parent's message is in the log.
    expected = {{"first", "OnTransformChanged", kParentChanged | kTRSChanged},
                {"first", "OnTransformParentChanged", 0},
                {"parent", "OnTransformChildrenChanged", 0}};
    EXPECT_EQ(expected, s_Received);
    DestroyObjectImmediate(parent, 0);
}

TEST(TransformMessages, LayerAndTagChangesNotifyComponents)
{
    GameObject* gameObject = MakeGameObject("layered");
    Listener::AddTo(*gameObject);
    s_Received.clear();
    gameObject->SetLayer(4);
    gameObject->SetTag(3);
    // Layer and tag share one message, and the value is 0 both times, so a receiver cannot tell
    // from it which of the two changed.
    EXPECT_EQ((std::vector<Received>{{"layered", "OnLayersChanged", 0}, {"layered", "OnLayersChanged", 0}}),
              s_Received);
    DestroyObjectImmediate(gameObject, 0);
}

TEST(TransformMessages, ComponentsAddedOrRemovedAfterTheFirstDeliveryAreHeardOrLeftOut)
{
    GameObject* gameObject = MakeGameObject("changing");
    ClearReceived();
    // Delivers once while nobody listens. Whatever is remembered from this delivery has to give
    // way when the listener is attached below.
    gameObject->SetLayer(1);
    EXPECT_FALSE(gameObject->MayHandleMessage(kOnLayersChanged.messageID));

    Listener& listener = Listener::AddTo(*gameObject);
    EXPECT_TRUE(gameObject->MayHandleMessage(kOnLayersChanged.messageID));
    gameObject->SetLayer(2);
    gameObject->GetTransform().SetLocalPosition(Vector3f(1, 0, 0));
    const std::vector<Received> expected = {{"changing", "OnLayersChanged", 0},
                                            {"changing", "OnTransformChanged", kPositionChanged}};
    EXPECT_EQ(expected, s_Received);

    // Removes only the component. The object lives on and must stop sending to it, and
    // MayHandleMessage must turn false again.
    DestroyObjectImmediate(&listener, 0);
    ClearReceived();
    gameObject->SetLayer(3);
    // Differs from the 1 set earlier, so there is a real change here that a remaining listener
    // would have heard.
    gameObject->GetTransform().SetLocalPosition(Vector3f(2, 0, 0));
    EXPECT_TRUE(s_Received.empty());
    EXPECT_FALSE(gameObject->MayHandleMessage(kOnLayersChanged.messageID));
    DestroyObjectImmediate(gameObject, 0);
}

TEST(TransformMessages, AHandlerGivenToAClassAlreadyOnTheObjectIsCalled)
{
    GameObject* gameObject = MakeGameObject("late");
    Quiet::AddTo(*gameObject);
    ClearReceived();
    gameObject->SetLayer(1);
    EXPECT_TRUE(s_Received.empty());

    MessageHandler& handler = *GetMessageHandler();
    // A copy of the tables as they stand, needed to undo the change at the end of the test.
    const MessageForwarders original(handler.GetForwarders());
    MessageForwarders changed(original);
    changed[Quiet::kClassID].AddCallback(kOnLayersChanged.messageID, &Record, 0);
    // Takes effect for objects that already exist: the Quiet component was attached, and passed
    // over once, before its class had a handler.
    handler.ResolveCallbacks(changed);
    gameObject->SetLayer(2);
    EXPECT_EQ((std::vector<Received>{{"late", "OnLayersChanged", 0}}), s_Received);

    // The handler serves the whole process. If the change stayed, Quiet would also be recorded in
    // later tests, such as the one on component order, which expects exactly two receivers.
    handler.ResolveCallbacks(original);
    ClearReceived();
    gameObject->SetLayer(3);
    EXPECT_TRUE(s_Received.empty());
    DestroyObjectImmediate(gameObject, 0);
}

TEST(TransformMessages, AClassSwitchedBackOnAfterTheFirstDeliveryIsHeard)
{
    GameObject* gameObject = MakeGameObject("switched");
    Listener::AddTo(*gameObject);
    MessageHandler& handler = *GetMessageHandler();
    // Switches the message off for the class, not for one object, and before the object's first
    // delivery, so that this delivery finds no taker.
    handler.SetMessageCallbackBit(Listener::kClassID, kOnLayersChanged.messageID, false);
    ClearReceived();
    gameObject->SetLayer(1);
    EXPECT_TRUE(s_Received.empty());
    // Also returns the shared handler to the state that the other tests expect.
    handler.SetMessageCallbackBit(Listener::kClassID, kOnLayersChanged.messageID, true);
    gameObject->SetLayer(2);
    EXPECT_EQ((std::vector<Received>{{"switched", "OnLayersChanged", 0}}), s_Received);
    DestroyObjectImmediate(gameObject, 0);
}

TEST(TransformMessages, EveryHandlingComponentHearsEachMessageInComponentOrder)
{
    GameObject* parent = MakeGameObject("ordered");
    Listener& first = Listener::AddTo(*parent);
    // Sits between the two listeners, so a delivery has to pass over it and still reach the second
    // one.
    Quiet::AddTo(*parent);
    Listener& second = Listener::AddTo(*parent);
    const std::vector<Object*> both = {&first, &second};
    struct Case
    {
        const char* what;
        void (*send)(GameObject&);
        const char* message;
    };
    // The lambdas capture nothing, which is what allows them to be stored as plain function
    // pointers.
    const Case cases[] = {
        {"layer", [](GameObject& g) { g.SetLayer(5); }, "OnLayersChanged"},
        {"move", [](GameObject& g) { g.GetTransform().SetLocalPosition(Vector3f(0, 3, 0)); },
         "OnTransformChanged"},
        {"new child", [](GameObject& g) { MakeGameObject("child", g.GetTransformPtr()); },
         "OnTransformChildrenChanged"},
    };
    for (const Case& c : cases)
    {
        ClearReceived();
        c.send(*parent);
        std::vector<Object*> heard;
        // Runs by index because the message comes from one list and its receiver from the other.
        for (size_t i = 0; i < s_Received.size(); ++i)
        {
            // A step may send other messages as well; only the one named in the case counts.
            if (s_Received[i].message == c.message)
                heard.push_back(s_Receivers[i]);
        }
        EXPECT_EQ(both, heard) << c.what;
    }
    // The child made by the last case goes with its parent.
    DestroyObjectImmediate(parent, 0);
}

TEST(TransformMessages, RectTransformsAnnounceTheirRectMovesToTheOtherComponents)
{
    GameObject* parent = MakeGameObject("rect parent", nullptr, true, RectTransform::kClassID);
    GameObject* child =
        MakeGameObject("rect child", parent->GetTransformPtr(), true, RectTransform::kClassID);
    RectTransform& parentRect = static_cast<RectTransform&>(parent->GetTransform());
    RectTransform& childRect = static_cast<RectTransform&>(child->GetTransform());
    // Moves announced while only the rect transforms listen, then with a
    // listener added to each, then with the child's removed again.
    parentRect.SetAnchoredPosition(Vector2f(3, 0));
    Listener::AddTo(*parent);
    Listener& childListener = Listener::AddTo(*child);
    ClearReceived();

    parentRect.SetAnchoredPosition(Vector2f(7, 0));
    // A move made through the anchored position carries kInternalUpdate. The child gets the
    // parent's flags plus the 0x100 of an inherited change.
    const std::vector<Received> expected = {
        {"rect parent", "OnTransformChanged", kPositionChanged | kInternalUpdate},
        {"rect child", "OnTransformChanged", 0x141}};
    EXPECT_EQ(expected, Changes());
    // The anchored position is relative to the parent, so a parent's move leaves it at zero.
    EXPECT_EQ(Vector2f(0, 0), childRect.GetAnchoredPosition());

    DestroyObjectImmediate(&childListener, 0);
    ClearReceived();
    parentRect.SetAnchoredPosition(Vector2f(9, 0));
    EXPECT_EQ(
        (std::vector<Received>{{"rect parent", "OnTransformChanged", kPositionChanged | kInternalUpdate}}),
        Changes());
    Listener::AddTo(*child);

    // A move from outside still reaches the rect transform's own handler.
    ClearReceived();
    // This move does not come from the rect transform itself, so it carries no kInternalUpdate,
    // and the anchored position has to follow it to 10, 0.
    childRect.SetLocalPosition(Vector3f(10, 0, 0));
    EXPECT_EQ(Vector2f(10, 0), childRect.GetAnchoredPosition());
    EXPECT_EQ(10.0f, childRect.GetLocalPosition().x);
    EXPECT_EQ((std::vector<Received>{{"rect child", "OnTransformChanged", kPositionChanged}}), Changes());
    DestroyObjectImmediate(parent, 0);
}

namespace
{
// Reading the matrix also brings the cached one up to date. Some callers want only that effect and
// ignore the result.
Vector3f WorldOrigin(const Transform& transform)
{
    Matrix4x4f matrix;
    transform.GetLocalToWorldMatrix(matrix);
    return matrix.GetPosition();
}
} // namespace

TEST(TransformMessages, QuietLeavesTakeUpTheirParentsMovesWhenRead)
{
    // Plain leaves and rect leaves: neither has a component that acts on an
    // inherited move.
    for (const int classID : {Transform::kClassID, RectTransform::kClassID})
    {
        GameObject* parent = MakeGameObject("parent", nullptr, true, classID);
        std::vector<Transform*> leaves;
        for (int i = 0; i < 3; ++i)
            leaves.push_back(
                MakeGameObject("leaf", parent->GetTransformPtr(), true, classID)->GetTransformPtr());
        Transform& parentTransform = parent->GetTransform();
        // Three rounds, so that later moves meet leaves that have already taken up an earlier one.
        for (int move = 1; move <= 3; ++move)
        {
            for (Transform* leaf : leaves)
            {
                // Called to make the cached matrix valid; without that, the check after the move
                // that it is no longer valid would prove nothing.
                WorldOrigin(*leaf);
                // Cleared before each move, so a flag found set afterwards can only come from that
                // move.
                leaf->SetHasChanged(false);
                ASSERT_TRUE(leaf->IsCachedMatrixValid());
            }
            parentTransform.SetLocalPosition(Vector3f(static_cast<float>(move), 0, 0));
            for (Transform* leaf : leaves)
            {
                EXPECT_TRUE(leaf->GetHasChanged()) << classID << " " << move;
                // Has to come before WorldOrigin, which would make the matrix valid again.
                EXPECT_FALSE(leaf->IsCachedMatrixValid());
                // The leaves sit at the parent's origin, so their world x equals the parent's: 1,
                // 2, then 3.
                EXPECT_EQ(static_cast<float>(move), WorldOrigin(*leaf).x);
                EXPECT_EQ(0, leaf->GetPendingChangeFlags());
            }
            // Taken up once: clearing it afterwards holds until the next move.
            leaves[0]->SetHasChanged(false);
            EXPECT_FALSE(leaves[0]->GetHasChanged());
        }
        DestroyObjectImmediate(parent, 0);
    }
}

TEST(TransformMessages, ALeafThatGainsAChildAfterAQuietMoveTakesItUpFirst)
{
    GameObject* root = MakeGameObject("root");
    Transform* leaf = MakeTransform("leaf", root->GetTransformPtr());
    // Fills the leaf's matrix while the root is still at zero, so there is an outdated one to fall
    // back on after the move.
    WorldOrigin(*leaf);
    root->GetTransform().SetLocalPosition(Vector3f(0, 5, 0));
    Transform* grandchild = MakeTransform("grandchild");
    // The leaf has not been read since the move and stops being a leaf here. It must take up the
    // move now or soon after, or the grandchild would build on the old place.
    grandchild->SetParent(leaf, 0);
    // The grandchild is read first on purpose, since reading the leaf would bring its matrix up to
    // date. An outdated leaf would give 0 instead of 5.
    EXPECT_EQ(5.0f, WorldOrigin(*grandchild).y);
    EXPECT_EQ(5.0f, WorldOrigin(*leaf).y);
    DestroyObjectImmediate(root, 0);
}

TEST(TransformMessages, ListenersAndPendingChangesOfLeavesAfterAQuietMoveAreHeard)
{
    GameObject* parent = MakeGameObject("parent");
    GameObject* leaf = MakeGameObject("leaf", parent->GetTransformPtr());
    GameObject* sibling = MakeGameObject("sibling", parent->GetTransformPtr());
    // A move that nobody hears, made before the listener is attached.
    parent->GetTransform().SetLocalPosition(Vector3f(1, 0, 0));
    Listener::AddTo(*leaf);
    ClearReceived();
    parent->GetTransform().SetLocalPosition(Vector3f(2, 0, 0));
    // The position flag with the 0x100 of an inherited change. The quiet move before it must not
    // add a second entry.
    EXPECT_EQ((std::vector<Received>{{"leaf", "OnTransformChanged", 0x101}}), Changes());

    // A pending change of a leaf without listeners leaves the others quiet,
    // and is cleared by the next announcement.
    DestroyObjectImmediate(leaf, 0);
    sibling->GetTransform().SetLocalScaleDeferred(Vector3f(2, 2, 2));
    parent->GetTransform().SetLocalPosition(Vector3f(3, 0, 0));
    EXPECT_EQ(0, sibling->GetTransform().GetPendingChangeFlags());
    // The parent stands at x = 3 and the sibling has scale 2, so 3 + 2 * 1.5 = 6. The deferred
    // scale therefore counts, although nobody heard of it.
    EXPECT_EQ(6.0f, sibling->GetTransform().TransformPoint(Vector3f(1.5f, 0, 0)).x);
    DestroyObjectImmediate(parent, 0);
}

// The object model with the listener classes.
class ListenerEnvironment : public ObjectModelTestEnvironment
{
protected:
    void RegisterTestClasses() override
    {
        RegisterClassCallbacks(Listener::kClassID, &Listener::RegisterClass, &Listener::InitializeClass,
                               nullptr, nullptr);
        // The null in place of an initializer is what leaves Quiet without a handler.
        RegisterClassCallbacks(Quiet::kClassID, &Quiet::RegisterClass, nullptr, nullptr, nullptr);
    }
};

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    MemoryManagerThreadInitialize();
    // Memory for this thread has to be set up first and is released last, after ExecuteCleanup.
    ExecuteInitializations();
    testing::AddGlobalTestEnvironment(new ListenerEnvironment);
    const int result = RUN_ALL_TESTS();
    ExecuteCleanup();
    MemoryManagerThreadCleanup();
    return result;
}

// Stands below main but still runs, because TEST registers itself during static initialization,
// before main starts.
TEST(TransformMessages, AListenerDestroyingItsObjectAtOnceEndsTheDelivery)
{
    GameObject* gameObject = MakeGameObject("doomed");
    Listener::AddTo(*gameObject);
    Listener::AddTo(*gameObject);
    // Taken beforehand, because the pointer may no longer be read once the object is destroyed.
    const int32_t instanceID = gameObject->GetInstanceID();
    ClearReceived();
    // Arms Record: the next message to any component of this object destroys it in the middle of
    // the delivery.
    s_DestroyedByItsListener = gameObject;
    gameObject->SetLayer(5);
    // The first listener heard it and destroyed the object with both listeners;
    // nothing of the freed object was read for the second.
    EXPECT_EQ((std::vector<Received>{{"doomed", "OnLayersChanged", 0}}), s_Received);
    // Looking up the ID shows that the object is really gone, which is also why this test ends
    // without destroying it.
    EXPECT_EQ(InstanceIDToObject(instanceID, kInstanceIDToObjectThreadSafe), nullptr);
}
