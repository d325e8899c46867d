// Rect transforms in a process of their own: the component that listens to
// their dimension messages has to be registered before the message tables
// are built.
#include <cmath>
#include <limits>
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
// Builds small hierarchies of game objects with rect transforms, changes their anchors, size,
// position or parent, and compares the resulting rects and the messages sent. The listener on each
// rect object has Record as its handler, which appends one line per message to s_Received.
// TakeReceived hands that log over and empties it. The log is shared by the whole process, so a
// test that checks messages drains it after its setup and again after the step it examines. The
// environment passed to googletest in main supplies the listener class, without which nothing
// would be recorded.
std::vector<std::string> s_Received;

void Record(Object* receiver, int32_t messageID, MessageData&)
{
    // Entries read like "rect OnRectTransformDimensionsChange", with one space between name and
    // message; the expected lists below spell out exactly this form.
    s_Received.push_back(std::string(receiver->GetName()) + " " +
                         GetMessageHandler()->MessageIDToName(messageID));
}

class DimensionListener : public Component
{
public:
    static constexpr int kClassID = 325;
    DimensionListener(MemoryLabel label, CreationMode mode) : Component(label, mode) {}
    int GetClassID() const override { return kClassID; }

    static void RegisterClass()
    {
        // Registering the factory under kClassID is what lets MakeRectGameObject create the
        // listener by number through ProduceObject.
        RegisterObjectClass(kClassID, Component::kClassID, "DimensionListener", sizeof(DimensionListener),
                            &ProduceObjectOfClass<DimensionListener>, false);
    }
    static void InitializeClass()
    {
        // Only these two messages are recorded. Plain moves never reach the log, so the tests can
        // compare it as a whole.
        RegisterMessageHandler(kClassID, kOnRectTransformDimensionsChange, &Record, 0);
        RegisterMessageHandler(kClassID, kOnRectTransformRemoved, &Record, 0);
    }
};

// Stands in for a sprite renderer: only its class ID matters here.
class FakeSpriteRenderer : public Component
{
public:
    FakeSpriteRenderer(MemoryLabel label, CreationMode mode) : Component(label, mode) {}
    int GetClassID() const override { return 212; }
};

// Assembles the object by hand: transform first, then the listener, then the parent, and only then
// awake and activation. The game object holds the returned transform, so the reference is valid
// until that object or an ancestor is destroyed.
RectTransform& MakeRectGameObject(const char* name, RectTransform* parent = nullptr)
{
    GameObject* gameObject = static_cast<GameObject*>(
        ProduceObject(GameObject::kClassID, 0, kMemBaseObject, kCreationModeRegister));
    gameObject->Reset();
    gameObject->SetName(name);
    RectTransform* transform = static_cast<RectTransform*>(
        ProduceObject(RectTransform::kClassID, 0, kMemBaseObject, kCreationModeRegister));
    // The tests build on the defaults set here: size delta 100 by 100, with anchors and pivot at
    // 0.5.
    transform->Reset();
    gameObject->AttachComponent(*transform);
    gameObject->AttachComponent(*static_cast<Component*>(
        ProduceObject(DimensionListener::kClassID, 0, kMemBaseObject, kCreationModeRegister)));
    // Flag 0 leaves out kWorldPositionStays, so the size and anchors are not adjusted to hold the
    // old place.
    if (parent != nullptr)
        transform->SetParent(parent, 0);
    gameObject->AwakeAfterLoad(4);
    gameObject->Activate();
    return *transform;
}

// Takes the whole game object, not just the transform. Tests call it on the root of a hierarchy,
// and the children go with it.
void Destroy(Transform& transform)
{
    DestroyObjectImmediate(transform.GetGameObjectPtr(), 0);
}

std::vector<std::string> TakeReceived()
{
    // Swapping with an empty vector returns the log and clears it in one step, so a second call
    // straight after returns an empty list.
    std::vector<std::string> received;
    received.swap(s_Received);
    return received;
}

void ExpectRect(const Rectf& expected, const Rectf& actual)
{
    EXPECT_FLOAT_EQ(expected.x, actual.x);
    EXPECT_FLOAT_EQ(expected.y, actual.y);
    EXPECT_FLOAT_EQ(expected.width, actual.width);
    EXPECT_FLOAT_EQ(expected.height, actual.height);
}
} // namespace

TEST(RectTransform, AFreshRectUnderAPlainParentIsCentredOnItsPivot)
{
    Transform* plain = MakeTransform("plain");
    RectTransform& rect = MakeRectGameObject("rect");
    rect.SetParent(plain, 0);
    // A plain parent has no rect to anchor to, so the size delta alone gives 100 by 100, and the
    // pivot at 0.5 puts the corner at -0.5 * 100 = -50.
    ExpectRect(Rectf(-50, -50, 100, 100), rect.GetRect());
    EXPECT_EQ(Vector3f(0, 0, 0), rect.GetLocalPosition());
    EXPECT_TRUE(rect.GetSendsChangedMessage());
    Destroy(*plain);
}

TEST(RectTransform, StretchedChildFillsItsParentsRect)
{
    RectTransform& parent = MakeRectGameObject("parent");
    parent.SetSizeDelta(Vector2f(400, 200));
    ExpectRect(Rectf(-200, -100, 400, 200), parent.GetRect());

    RectTransform& child = MakeRectGameObject("child", &parent);
    child.SetAnchorMin(Vector2f(0, 0));
    child.SetAnchorMax(Vector2f(1, 1));
    // Anchors at 0 and 1 already span the parent, and the size delta is added to that. The default
    // of 100 would give 500 by 300; zero gives the parent's 400 by 200.
    child.SetSizeDelta(Vector2f(0, 0));
    const Rectf inParent = child.GetRectInParentSpace();
    ExpectRect(Rectf(-200, -100, 400, 200), inParent);
    EXPECT_FLOAT_EQ(0.0f, child.GetLocalPosition().x);
    EXPECT_FLOAT_EQ(0.0f, child.GetLocalPosition().y);
    ExpectRect(Rectf(-200, -100, 400, 200), child.GetCachedRect());
    Destroy(parent);
}

TEST(RectTransform, SettersIgnoreChangesWithinTheTolerance)
{
    RectTransform& rect = MakeRectGameObject("rect");
    // Drops whatever building the object has logged, so that the empty list expected below speaks
    // for the setter alone.
    TakeReceived();
    // Off by about 0.00005, which counts as equal: the stored 100 stays and no message goes out.
    rect.SetSizeDelta(Vector2f(100.00005f, 100.00005f));
    EXPECT_EQ(Vector2f(100, 100), rect.GetSizeDelta());
    EXPECT_TRUE(TakeReceived().empty());

    rect.SetSizeDelta(Vector2f(120, 100));
    EXPECT_EQ(std::vector<std::string>{"rect OnRectTransformDimensionsChange"}, TakeReceived());
    Destroy(rect);
}

TEST(RectTransform, SettingBothAnchorsUpdatesTheRectOnce)
{
    RectTransform& parent = MakeRectGameObject("parent");
    parent.SetSizeDelta(Vector2f(400, 200));
    RectTransform& child = MakeRectGameObject("child", &parent);
    child.SetSizeDelta(Vector2f(0, 0));
    TakeReceived();

    // One anchor within the tolerance keeps its stored value; the other moves.
    child.SetAnchors(Vector2f(0.50005f, 0.5f), Vector2f(1, 1));
    EXPECT_EQ(Vector2f(0.5f, 0.5f), child.GetAnchorMin());
    EXPECT_EQ(Vector2f(1, 1), child.GetAnchorMax());
    // Anchors from 0.5 to 1 cover half of 400 by 200, which is 200 by 100, and the centred pivot
    // puts the corner at -100, -50.
    ExpectRect(Rectf(-100, -50, 200, 100), child.GetCachedRect());
    EXPECT_EQ(std::vector<std::string>{"child OnRectTransformDimensionsChange"}, TakeReceived());

    // Both moving: the same rect as the two setters, announced once.
    child.SetAnchors(Vector2f(0, 0), Vector2f(0.25f, 1));
    // A quarter of 400 is 100 wide and the full height is 200, so the corner lies at -50, -100.
    ExpectRect(Rectf(-50, -100, 100, 200), child.GetCachedRect());
    EXPECT_EQ(std::vector<std::string>{"child OnRectTransformDimensionsChange"}, TakeReceived());

    // Both corners lie within the tolerance of their stored values, so the call changes nothing
    // and stays silent.
    child.SetAnchors(Vector2f(0.00005f, 0), Vector2f(0.25f, 1.00005f));
    EXPECT_EQ(Vector2f(0, 0), child.GetAnchorMin());
    EXPECT_TRUE(TakeReceived().empty());

    // A NaN is never approximately equal to the stored value.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    child.SetAnchors(Vector2f(0, 0), Vector2f(nan, 1));
    // Has to use isnan, because a NaN compares unequal even to itself.
    EXPECT_TRUE(std::isnan(child.GetAnchorMax().x));
    Destroy(parent);
}

TEST(RectTransform, MovingTheLocalPositionMovesTheAnchoredPosition)
{
    RectTransform& rect = MakeRectGameObject("rect");
    rect.SetLocalPosition(Vector3f(10, 0, 0));
    EXPECT_EQ(Vector2f(10, 0), rect.GetAnchoredPosition());
    EXPECT_FLOAT_EQ(10.0f, rect.GetLocalPosition().x);

    // The flag works once: the next SetLocalPosition is not taken over into the anchored position.
    // Instead x goes back from 25 to 10 and the flag is cleared.
    rect.SetSnapPositionToRect(true);
    rect.SetLocalPosition(Vector3f(25, 5, 0));
    EXPECT_EQ(Vector2f(10, 0), rect.GetAnchoredPosition())
        << "a snap first puts the position back on the pivot";
    EXPECT_FLOAT_EQ(10.0f, rect.GetLocalPosition().x);
    EXPECT_FALSE(rect.GetSnapPositionToRect());
    Destroy(rect);
}

TEST(RectTransform, DimensionChangesAreAnnouncedDeepestFirst)
{
    RectTransform& root = MakeRectGameObject("root");
    RectTransform& child = MakeRectGameObject("child", &root);
    RectTransform& grandchild = MakeRectGameObject("grandchild", &child);
    RectTransform& fixed = MakeRectGameObject("fixed", &root);
    MakeRectGameObject("fixedChild", &fixed);
    // Only these two depend on their parent's size. "fixed" keeps its centred anchors, so it stays
    // 100 by 100 and neither it nor its child may announce anything.
    for (RectTransform* stretched : {&child, &grandchild})
    {
        stretched->SetAnchorMin(Vector2f(0, 0));
        stretched->SetAnchorMax(Vector2f(1, 1));
    }
    TakeReceived();

    // The default size delta of 100 adds up along the chain: child grows from 200 to 400 and
    // grandchild from 300 to 500.
    root.SetSizeDelta(Vector2f(300, 300));
    EXPECT_EQ((std::vector<std::string>{"grandchild OnRectTransformDimensionsChange",
                                        "child OnRectTransformDimensionsChange",
                                        "root OnRectTransformDimensionsChange"}),
              TakeReceived());
    Destroy(root);
}

TEST(RectTransform, ReparentingWithWorldPositionKeepsSizeAndPlace)
{
    RectTransform& from = MakeRectGameObject("from");
    RectTransform& to = MakeRectGameObject("to");
    to.SetSizeDelta(Vector2f(400, 400));
    to.SetLocalPosition(Vector3f(30, 40, 0));
    RectTransform& rect = MakeRectGameObject("rect", &from);
    rect.SetAnchorMin(Vector2f(0, 0));
    rect.SetAnchorMax(Vector2f(1, 1));
    rect.SetSizeDelta(Vector2f(0, 0));
    const Vector3f worldBefore = rect.GetPosition();
    // Checks the starting point: stretched over "from" with no size delta, the rect is 100 wide.
    // An ASSERT ends the test here if that does not hold.
    ASSERT_FLOAT_EQ(100.0f, rect.GetRect().width);

    // Stretched over the 400 by 400 parent, the rect would grow to 400 without an adjustment.
    // Keeping 100 with the same anchors takes a size delta of 100 - 400 = -300.
    rect.SetParent(&to, Transform::kWorldPositionStays);
    EXPECT_FLOAT_EQ(100.0f, rect.GetRect().width);
    EXPECT_FLOAT_EQ(100.0f, rect.GetRect().height);
    EXPECT_NEAR(worldBefore.x, rect.GetPosition().x, 1e-4f);
    EXPECT_NEAR(worldBefore.y, rect.GetPosition().y, 1e-4f);
    Destroy(from);
    // The rect now hangs under "to" and goes with it.
    Destroy(to);
}

TEST(RectTransform, RemovingTheComponentTellsTheHierarchy)
{
    RectTransform& root = MakeRectGameObject("root");
    MakeRectGameObject("child", &root);
    TakeReceived();
    // Deactivates the transform component, not the game object. Unlike dimension changes, the
    // removal is told from the top down.
    root.Deactivate(1);
    EXPECT_EQ((std::vector<std::string>{"root OnRectTransformRemoved", "child OnRectTransformRemoved"}),
              TakeReceived());
    Destroy(root);
}

TEST(RectTransform, SmartResetTakesSizeAndPivotFromTheSprite)
{
    RectTransform& rect = MakeRectGameObject("sprite");
    // Made straight from the template because nothing here registers 212 for creation by number;
    // the instance ID therefore has to be allocated separately.
    rect.GetGameObject().AttachComponent(*static_cast<Component*>(
        AllocateInstanceID(ProduceObjectOfClass<FakeSpriteRenderer>(kMemBaseObject, kCreationModeRegister))));
    rect.SetPivot(Vector2f(0.3f, 0.3f));

    rect.SmartReset();
    EXPECT_EQ(Vector2f(1, 1), rect.GetSizeDelta()) << "no sprite geometry to be had";
    EXPECT_EQ(Vector2f(0.3f, 0.3f), rect.GetPivot());

    SetSpriteRendererGeometryQuery(
        [](Component&, SpriteGeometry& sprite)
        {
            // The expected size fits 200 / 100 = 2 and 100 / 100 = 1, and the pivot fits (1 - 0.5)
            // / 2 = 0.25 and (0.5 - 0.25) / 1 = 0.25.
            sprite = SpriteGeometry{200, 100, 100, Vector3f(0.5f, 0.25f, 0), Vector3f(1, 0.5f, 0.1f)};
            return true;
        });
    rect.SmartReset();
    // The query is global, so it is taken out again before later tests can meet this made-up
    // geometry.
    SetSpriteRendererGeometryQuery(nullptr);
    EXPECT_EQ(Vector2f(2, 1), rect.GetSizeDelta());
    EXPECT_EQ(Vector2f(0.25f, 0.25f), rect.GetPivot());
    Destroy(rect);
}

// The object model with the dimension listener class.
class DimensionListenerEnvironment : public ObjectModelTestEnvironment
{
protected:
    void RegisterTestClasses() override
    {
        // InitializeClass is passed along because it connects Record to the messages; with
        // RegisterClass alone the logs would stay empty.
        RegisterClassCallbacks(DimensionListener::kClassID, &DimensionListener::RegisterClass,
                               &DimensionListener::InitializeClass, nullptr, nullptr);
    }
};

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    MemoryManagerThreadInitialize();
    ExecuteInitializations();
    // Googletest takes ownership of the environment, and it has to be added before the tests run.
    testing::AddGlobalTestEnvironment(new DimensionListenerEnvironment);
    // The result is kept so that cleanup can run before returning, in the reverse order of the
    // setup.
    const int result = RUN_ALL_TESTS();
    ExecuteCleanup();
    MemoryManagerThreadCleanup();
    return result;
}
