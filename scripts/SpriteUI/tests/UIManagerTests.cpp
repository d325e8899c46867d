// The UI manager on a script world with 3D and 2D physics: camera order and
// blocking, single-touch presses, slides and second fingers, hover, multi
// touch, and the ways a press ends without a click.

#include "Runtime/iOS/Input/TouchInput.h"
#include "Testing/LogCapture.h"
#include "scripts/SpriteUI/tests/UITestWorld.h"

namespace sprite_ui_test
{
namespace
{
using script_world::Finger;
using sprite_ui::zorpUIRaycastKind;
using Log = std::vector<std::string>;

// Logs the manager's AnyPressBegan as "AnyPressBegan".
void RecordAnyPress(zorpUIManager* manager)
{
    Ref<EventProbe> probe = zembla::New<EventProbe>();
    probe->tag = zembla::String::FromUtf8("AnyPressBegan");
    // The handler is found by its name and a parameter count of 0 at run time, so a renamed probe
    // method still compiles and shows up only when a test using this helper runs.
    manager->add_AnyPressBegan(zembla::NewDelegate<zembla::Action>(
        probe, zembla::FindMethod(zembla::ClassOf<EventProbe>(), "Plain", 0, 1)));
}

// Touches are given by finger id and world x; ScreenX turns that into pixels on the row kCentreY,
// so a test can aim with the same numbers it passed to NewItem. The tests step the world after a
// touch call so that the manager's next pass takes it in.
class UIManagerTest : public UITest
{
protected:
    void Down(int finger, float worldX) { World().TouchesBegan({Finger{finger, ScreenX(worldX), kCentreY}}); }
    void Move(int finger, float worldX) { World().TouchesMoved({Finger{finger, ScreenX(worldX), kCentreY}}); }
    void Up(int finger) { World().TouchesEnded({finger}); }
};

TEST_F(UIManagerTest, TheDeeperCameraDecidesAndAColliderWithoutAnItemBlocksTheOnesBelow)
{
    zorpUICamera* under = NewCamera("Under", 0);
    zorpUICamera* over = NewCamera("Over", 1);
    constexpr int32_t kOverLayer = 9;
    // The two cameras look at separate layers: Over tests layer 9 alone and Under tests layer 0
    // alone. Whatever a hit test returns can therefore be traced to one camera.
    over->SetRaycastMask(OrvexEngine::LayerMask::op_Implicit(1 << kOverLayer));
    under->SetRaycastMask(OrvexEngine::LayerMask::op_Implicit(1));
    zorpUIItem* item = NewItem("Button", 0.0f, 0.0f, 8.0f);
    GameObject* blocker = NewBlocker("Glass", 0.0f, 5.0f);
    blocker->set_layer(kOverLayer);
    zorpUIManager* manager = NewManager();
    World().Step();
    ASSERT_EQ(manager->sortedCameras->get_Count(), 2);
    EXPECT_EQ(manager->sortedCameras->get_Item(0).Get(), over) << "greater depth first";
    // Over hits Glass, which carries no item, and the search stops there with null. Had it gone on
    // to Under, the result would be Button, as the second half of the test shows.
    EXPECT_TRUE(manager->HitTest(Vector2(kCentreX, kCentreY)).IsNull());

    over->set_enabled(false);
    World().Step();
    // Glass still stands in front of Button at this point, but its layer 9 is outside Under's mask
    // of 1, so Under's ray passes it.
    EXPECT_EQ(manager->HitTest(Vector2(kCentreX, kCentreY)).Get(), item)
        << "a disabled UI camera tests nothing";
}

TEST_F(UIManagerTest, ACameraThatCullsALayerMissesItemsOnIt)
{
    zorpUICamera* camera = NewCamera("Camera", 0);
    zorpUIItem* item = NewItem("Button", 0.0f);
    item->get_gameObject()->set_layer(8);
    // Button sits on layer 8 and the culling mask has every bit set except that one. The raycast
    // mask is left as NewCamera made it, so the miss comes from culling.
    camera->get_ViewCamera()->set_cullingMask(~(1 << 8));
    zorpUIManager* manager = NewManager();
    World().Step();
    EXPECT_EQ(camera->get_EffectiveMask().m_Mask, ~(1 << 8));
    EXPECT_TRUE(manager->HitTest(Vector2(kCentreX, kCentreY)).IsNull());
    // The capture has to be alive before CameraForObject is called, because that call is what logs
    // the message.
    LogCapture capture;
    capture.Expect("no zorpUICamera sees the layer of Button");
    EXPECT_TRUE(manager->CameraForObject(item->get_gameObject()).IsNull());
    // No step follows the layer change, so CameraForObject has to read the object's current layer
    // at the call and not a stored result.
    item->get_gameObject()->set_layer(0);
    EXPECT_EQ(manager->CameraForObject(item->get_gameObject()).Get(), camera->get_ViewCamera());
}

TEST_F(UIManagerTest, A2DCameraHitsAtTheWorldPositionOfItsScreenPointAtAnyDepth)
{
    NewCamera("Camera2D", 0, zorpUIRaycastKind::Point2D);
    GameObject* object = World().NewObject("Flat");
    // The hit test has to match x and y only; the z of -40 is there to show that depth plays no
    // part.
    object->get_transform()->set_position(Vector3(2.0f, 0.0f, -40.0f));
    object->AddComponent<OrvexEngine::BoxCollider2D>();
    zorpUIItem* item = object->AddComponent<zorpUIItem>();
    zorpUIManager* manager = NewManager();
    World().Step();
    EXPECT_EQ(manager->HitTest(Vector2(ScreenX(2.0f), kCentreY)).Get(), item);
    // A point two units to the left misses, which shows that the hit above depends on the
    // position.
    EXPECT_TRUE(manager->HitTest(Vector2(ScreenX(0.0f), kCentreY)).IsNull());
}

TEST_F(UIManagerTest, A2DUICameraOnAPerspectiveCameraSwitchesItselfOff)
{
    LogCapture capture;
    // The message comes while NewCamera builds the camera, so it is expected beforehand. The last
    // argument, false, asks for a camera that is not orthographic.
    capture.Expect("2D hit tests need an orthographic camera");
    zorpUICamera* camera = NewCamera("Perspective", 0, zorpUIRaycastKind::Point2D, false);
    EXPECT_FALSE(camera->get_enabled());
    // Switching itself off also keeps the camera out of the static list the manager works from, so
    // a later hit test has nothing to ask.
    EXPECT_EQ(zorpUIManager::RegisteredCameras()->get_Count(), 0);
}

TEST_F(UIManagerTest, SlidingFromAOntoBCancelsAWithoutAClickAndNeverPressesB)
{
    NewCamera("Camera", 0);
    zorpUIItem* a = NewItem("A", 0.0f);
    zorpUIItem* b = NewItem("B", 2.0f);
    Record(a, "A");
    Record(b, "B");
    NewManager();
    Down(1, 0.0f);
    World().Step();
    Move(1, 2.0f);
    World().Step();
    Up(1);
    // The extra pass gives a late click or a late press on B the chance to appear in the log.
    World().Step(2);
    // The whole log is compared, so the check also proves what is absent: no A.Clicked, and
    // nothing from B, since a finger that slides onto an item does not begin a press there.
    EXPECT_EQ(EventLog(), (Log{"A.PressBegan", "A.PressEnded", "A.TouchReleased"}));
}

TEST_F(UIManagerTest, ASecondFingerOnBEndsAWithoutAClickUnlessBIsAttachedBelowA)
{
    struct Case
    {
        bool attached;
        Log expected;
    };
    // In single-touch mode the second finger takes over the press. If B is attached below A, A is
    // finished as a completed click; otherwise it is cancelled. In both cases A's events are all
    // out before B.PressBegan.
    const Case cases[] = {
        {false, {"A.PressBegan", "A.PressEnded", "A.TouchReleased", "B.PressBegan"}},
        {true, {"A.PressBegan", "A.PressEnded", "A.Clicked", "A.TouchReleased", "B.PressBegan"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.attached ? "attached" : "apart");
        // The framework has already run SetUp once, so each round first tears that world down and
        // builds a new one. The last round's world is left for the framework's own TearDown, which
        // keeps the calls paired and the log empty at the start of a round.
        TearDown();
        SetUp();
        NewCamera("Camera", 0);
        zorpUIItem* a = NewItem("A", 0.0f);
        zorpUIItem* b =
            NewItem("B", 2.0f, 0.0f, 5.0f, c.attached ? a->get_gameObject() : nullptr, c.attached);
        Record(a, "A");
        Record(b, "B");
        zorpUIManager* manager = NewManager();
        Down(1, 0.0f);
        World().Step();
        Down(2, 2.0f);
        World().Step();
        EXPECT_EQ(EventLog(), c.expected);
        EXPECT_EQ(manager->get_PressedItem().Get(), b);
        EXPECT_TRUE(b->get_IsPressed());
    }
}

TEST_F(UIManagerTest, APressOnEmptySpaceStillRaisesAnyPressBegan)
{
    NewCamera("Camera", 0);
    zorpUIItem* a = NewItem("A", 0.0f);
    zorpUIManager* manager = NewManager();
    RecordAnyPress(manager);
    Down(1, 0.0f);
    World().Step();
    EXPECT_EQ(manager->get_PressedItem().Get(), a);
    // The second finger lands clear of A. It ends A's press without starting another, so the
    // pressed item becomes null while the event is still raised. A is not recorded, which leaves
    // just the manager's entries in the log.
    Down(2, -2.5f);
    World().Step();
    EXPECT_TRUE(manager->get_PressedItem().IsNull());
    EXPECT_EQ(EventLog(), (Log{"AnyPressBegan", "AnyPressBegan"}));
}

TEST_F(UIManagerTest, HoverMovesToAnAttachedChildAndBackOutInOrder)
{
    NewCamera("Camera", 0);
    zorpUIItem* a = NewItem("A", 0.0f);
    zorpUIItem* c = NewItem("C", 2.0f, 0.0f, 5.0f, a->get_gameObject(), true);
    // Both items have to opt in to hover; the test sets the flag on parent and child alike.
    a->m_hoverEnabled = true;
    c->m_hoverEnabled = true;
    Record(a, "A");
    Record(c, "C");
    NewManager();
    MouseMove(ScreenX(0.0f), kCentreY);
    World().Step();
    EXPECT_EQ(EventLog(), (Log{"A.HoverEntered"}));
    EventLog().clear();
    MouseMove(ScreenX(2.0f), kCentreY);
    World().Step();
    EXPECT_EQ(EventLog(), (Log{"C.HoverEntered"})) << "A stays hovered without new notifications";
    EventLog().clear();
    MouseMove(ScreenX(-2.5f), kCentreY);
    World().Step();
    // Leaving both at once reports the child before its parent, the reverse of the order in which
    // they were entered.
    EXPECT_EQ(EventLog(), (Log{"C.HoverExited", "A.HoverExited"}));
}

TEST_F(UIManagerTest, TheFirstTouchTurnsHoverOffForGood)
{
    NewCamera("Camera", 0);
    zorpUIItem* a = NewItem("A", 0.0f);
    a->m_hoverEnabled = true;
    Record(a, "A");
    NewManager();
    MouseMove(ScreenX(0.0f), kCentreY);
    World().Step();
    // The touch lands away from A, so it is the touch itself and not a press on A that ends hover
    // handling.
    Down(1, -2.5f);
    World().Step();
    Up(1);
    // The finger is lifted and two passes go by before the mouse moves, so a finger still down
    // cannot be the reason for the missing exit.
    World().Step(2);
    MouseMove(ScreenX(-2.5f), kCentreY);
    World().Step();
    EXPECT_EQ(EventLog(), (Log{"A.HoverEntered"}));
    EXPECT_TRUE(a->isHovered) << "no exit follows";
}

TEST_F(UIManagerTest, SixFingersPressAtMostFiveItems)
{
    NewCamera("Camera", 0);
    std::vector<zorpUIItem*> items;
    std::vector<Finger> fingers;
    for (int i = 0; i < 6; ++i)
    {
        // The x values run -3.0, -1.8, -0.6, 0.6, 1.8, 3.0. A spacing of 1.2 keeps unit-wide items
        // apart, so each finger hits an item of its own.
        const float x = -3.0f + static_cast<float>(i) * 1.2f;
        items.push_back(NewItem(("I" + std::to_string(i)).c_str(), x));
        fingers.push_back(Finger{i + 1, ScreenX(x), kCentreY});
    }
    zorpUIManager* manager = NewManager(true);
    // All six touches arrive in one call, so the limit of five has to hold within a single pass.
    World().TouchesBegan(fingers);
    World().Step();
    // Pressed items are counted and not named, because the test does not fix which finger is left
    // out.
    int pressed = 0;
    for (zorpUIItem* item : items)
        pressed += item->get_IsPressed() ? 1 : 0;
    EXPECT_EQ(pressed, 5);
    EXPECT_EQ(manager->pressedItems->get_Count(), 5);
    EXPECT_EQ(manager->touchCount, 5);
}

TEST_F(UIManagerTest, InMultiTouchPressedItemIsTheItemOfTheLatestPress)
{
    NewCamera("Camera", 0);
    zorpUIItem* a = NewItem("A", 0.0f);
    zorpUIItem* b = NewItem("B", 2.0f);
    zorpUIManager* manager = NewManager(true);
    Down(1, 0.0f);
    World().Step();
    EXPECT_EQ(manager->get_PressedItem().Get(), a);
    Down(2, 2.0f);
    World().Step();
    EXPECT_EQ(manager->get_PressedItem().Get(), b);
    EXPECT_TRUE(a->get_IsPressed());
    EXPECT_TRUE(b->get_IsPressed());
    Up(1);
    World().Step();
    // Lifting finger 1 ends A's press alone. The pressed item stays B, because only a new press
    // moves it and B's finger is still down.
    EXPECT_FALSE(a->get_IsPressed());
    EXPECT_EQ(manager->get_PressedItem().Get(), b) << "a release is not a press";
}

TEST_F(UIManagerTest, APressThatEndsWithoutItsTouchEndsWithoutAClick)
{
    // The three ways a press is cut off while no touch-ended event arrives. A vanished finger is
    // noticed in the next pass, while the two setters have to end the press before they return, so
    // their cases take no step.
    enum class Ending
    {
        kFingerVanishes,
        kInputDisabled,
        kMultiTouchTurnedOn,
    };
    struct Case
    {
        const char* name;
        bool multiTouch;
        Ending ending;
    };
    const Case cases[] = {
        {"single, finger vanishes", false, Ending::kFingerVanishes},
        {"multi, finger vanishes", true, Ending::kFingerVanishes},
        {"single, input off", false, Ending::kInputDisabled},
        {"multi, input off", true, Ending::kInputDisabled},
        {"multi-touch turned on", false, Ending::kMultiTouchTurnedOn},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        NewCamera("Camera", 0);
        zorpUIItem* a = NewItem("A", 0.0f);
        Record(a, "A");
        zorpUIManager* manager = NewManager(c.multiTouch);
        Down(1, 0.0f);
        World().Step();
        // Without this check the later test that A is not pressed could pass on an item that was
        // never pressed at all.
        ASSERT_TRUE(a->get_IsPressed());
        switch (c.ending)
        {
        case Ending::kFingerVanishes:
            ResetTouches();
            World().Step();
            break;
        case Ending::kInputDisabled:
            manager->set_InputEnabled(false);
            break;
        case Ending::kMultiTouchTurnedOn:
            manager->set_MultiTouch(true);
            // Changing the mode drops the running press but has to leave input switched on.
            EXPECT_TRUE(manager->get_InputEnabled());
            break;
        }
        EXPECT_FALSE(a->get_IsPressed());
        // A cancelled press still sends PressEnded and TouchReleased, so listeners can undo their
        // pressed state; Clicked is the one event left out.
        EXPECT_EQ(EventLog(), (Log{"A.PressBegan", "A.PressEnded", "A.TouchReleased"}));
    }
}

TEST_F(UIManagerTest, ASecondManagerDiscardsItselfAndInstanceKeepsTheFirst)
{
    NewCamera("Camera", 0);
    zorpUIManager* first = NewManager();
    EXPECT_EQ(zorpUIManager::get_ExistingInstance().Get(), first);
    LogCapture capture;
    capture.Expect("a manager exists already");
    zorpUIManager* second = World().AddScript<zorpUIManager>(World().NewObject("Second"));
    // The second manager is checked after a step, which gives its destruction time to complete.
    World().Step();
    EXPECT_FALSE(sprite_kit::IsLive(second));
    EXPECT_EQ(zorpUIManager::get_Instance().Get(), first);
}

TEST_F(UIManagerTest, ALegacyCameraIsGivenAUICameraWithTheLegacyMaskAtStart)
{
    GameObject* object = World().NewObject("Old");
    OrvexEngine::Camera* camera = object->AddComponent<OrvexEngine::Camera>();
    zorpUIManager* manager = NewManager();
    // The legacy fields are filled in after the manager is made but before the first step, since
    // the conversion happens at start and reads them then.
    manager->m_legacyCamera = camera;
    manager->m_legacyCameraMask = OrvexEngine::LayerMask::op_Implicit(1 << 3);
    LogCapture capture;
    capture.Expect("no longer needs to be hooked to the manager");
    World().Step();
    zorpUICamera* added = object->GetComponent<zorpUICamera>();
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->m_raycastMask.m_Mask, 1 << 3);
    // The legacy reference is emptied once the mask, 1 << 3, has moved to the new UI camera, and
    // that camera is the single one registered.
    EXPECT_TRUE(manager->get_LegacyCamera().IsNull());
    EXPECT_EQ(zorpUIManager::RegisteredCameras()->get_Count(), 1);
}

TEST_F(UIManagerTest, NoUICameraAtStartIsReported)
{
    NewManager();
    // The capture opens after NewManager and before the step, so the report has to come from the
    // manager's start.
    LogCapture capture;
    capture.Expect("no zorpUICamera exists");
    World().Step();
}

TEST_F(UIManagerTest, CancelPressesBelowCancelsTheAttachedPressWithoutAClick)
{
    NewCamera("Camera", 0);
    zorpUIItem* area = NewItem("Area", 0.0f, 0.0f, 8.0f);
    // Button lies at z 5 in front of Area at z 8 and is attached below it, so the finger presses
    // Button while the cancel names Area.
    zorpUIItem* button = NewItem("Button", 0.0f, 0.0f, 5.0f, area->get_gameObject(), true);
    Record(button, "Button");
    zorpUIManager* manager = NewManager();
    Down(1, 0.0f);
    World().Step();
    manager->CancelPressesBelow(Ref<zorpUIItem>(area));
    // The finger is lifted after the cancel, and this must add neither a click nor a second
    // TouchReleased.
    Up(1);
    World().Step();
    EXPECT_EQ(EventLog(), (Log{"Button.PressBegan", "Button.PressEnded", "Button.TouchReleased"}));
}

TEST_F(UIManagerTest, ADestroyedPressedItemCountsAsGone)
{
    for (bool multiTouch : {false, true})
    {
        SCOPED_TRACE(multiTouch ? "multi" : "single");
        TearDown();
        SetUp();
        NewCamera("Camera", 0);
        zorpUIItem* a = NewItem("A", 0.0f);
        zorpUIItem* b = NewItem("B", 2.0f);
        Record(a, "A");
        Record(b, "B");
        zorpUIManager* manager = NewManager(multiTouch);
        Down(1, 0.0f);
        World().Step();
        OrvexEngine::Object::Destroy(a->get_gameObject());
        // The step completes the destruction, so the manager's next pass finds a pressed item that
        // no longer exists.
        World().Step();
        Up(1);
        Down(2, 2.0f);
        World().Step();
        // A reports nothing after its PressBegan: a destroyed item gets no end or release events,
        // and B can be pressed at once.
        EXPECT_EQ(EventLog(), (Log{"A.PressBegan", "B.PressBegan"}));
        EXPECT_EQ(manager->get_PressedItem().Get(), b);
        if (multiTouch)
        {
            EXPECT_EQ(manager->pressedItems->get_Count(), 1) << "the destroyed item left the list";
        }
    }
}

TEST_F(UIManagerTest, ScrollWheelMovedCarriesTheWheelAxisOnlyWhenItMoved)
{
    NewCamera("Camera", 0);
    zorpUIManager* manager = NewManager();
    Ref<EventProbe> probe = zembla::New<EventProbe>();
    probe->tag = zembla::String::FromUtf8("Wheel");
    manager->add_ScrollWheelMoved(zembla::NewDelegate<sprite_ui::zorpUIScrollHandler>(
        probe, zembla::FindMethod(zembla::ClassOf<EventProbe>(), "WithValue", 1, 1)));
    World().Step();
    GetInputManager().SetScrollDelta(Vector2f(0.0f, 3.0f));
    World().Step();
    // The wheel does not move in the first and third steps, so they must add no entry; the single
    // entry belongs to the second.
    World().Step();
    ASSERT_EQ(EventLog().size(), 1u);
    // A wheel delta of 3 reaches listeners as 0.3. rfind with position 0 tests the start of the
    // text only, so further digits of the float do not matter.
    EXPECT_EQ(EventLog()[0].rfind("Wheel(0.3", 0), 0u) << EventLog()[0];
}

TEST_F(UIManagerTest, InputUpdatedFollowsEveryInputPass)
{
    NewCamera("Camera", 0);
    zorpUIManager* manager = NewManager();
    Ref<EventProbe> probe = zembla::New<EventProbe>();
    probe->tag = zembla::String::FromUtf8("InputUpdated");
    manager->add_InputUpdated(zembla::NewDelegate<zembla::Action>(
        probe, zembla::FindMethod(zembla::ClassOf<EventProbe>(), "Plain", 0, 1)));
    World().Step(2);
    // Two passes give two entries; with input disabled the third step makes no input pass and so
    // raises nothing.
    manager->set_InputEnabled(false);
    World().Step();
    EXPECT_EQ(EventLog(), (Log{"InputUpdated", "InputUpdated"}));
}
} // namespace
} // namespace sprite_ui_test
