// The input modules over the headless world's input: the mouse and keys
// through the input manager, touches through the touch feed, graphics on
// overlay canvases under the graphic raycaster.

#include "Runtime/Player/Settings/InputManager.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/GameManagerTable.h"
#include "Runtime/Objects/BaseClasses/GameObject.h"
#include "Runtime/Objects/BaseClasses/GameObjectUtility.h"
#include "Runtime/Objects/Modules/ModuleInterfaces.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/UI/Canvas/Canvas.h"
#include "Runtime/iOS/Screen/ScreenManagerIPhone.h"
#include "managed/OrvexEngine/Attributes.h"
#include "managed/OrvexEngine/Canvas.h"
#include "managed/OrvexEngine/Physics/Colliders.h"
#include "managed/OrvexEngine/Physics2D/Colliders2D.h"
#include "managed/UI/Events/EventTrigger.h"
#include "managed/UI/Events/Raycasters.h"
#include "managed/UI/Events/StandaloneInputModules.h"
#include "managed/UI/Graphics/Image.h"
#include "managed/UI/Graphics/GraphicRegistry.h"
#include "managed/OrvexEngine/Graphics.h"
#include "managed/UI/tests/EventProbes.h"

#include <algorithm>

namespace
{
using namespace OrvexEngine;
using GameObject = OrvexEngine::GameObject;
using Canvas = OrvexEngine::Canvas;
using ui_test::Calls;
using zembla::Ref;
using Strings = std::vector<std::string>;

// Mouse buttons are set through the same key state call as keyboard keys, so Press and Release
// serve both.
constexpr int kMouseLeft = 323;
constexpr int kMouseRight = 324;
constexpr int kRightArrow = 275;
constexpr int kReturn = 13;

// Runs real frames against an event system, a standalone module and an overlay canvas. Tests add
// targets, call Draw, then move the mouse, press keys or send touches, and compare the probes'
// entries in Calls().
class InputModuleTest : public ui_test::ManagedUITest
{
protected:
    void SetUp() override
    {
        ManagedUITest::SetUp();
        // The surface size is global state, so it is saved here and restored in TearDown. Fixing
        // it to the world's size keeps pixel positions the same on every run.
        GetRequestedSurfaceSize(&m_ScreenBefore[0], &m_ScreenBefore[1]);
        SetCurrentScreenSize(script_world::ScriptWorld::kScreenWidth,
                             script_world::ScriptWorld::kScreenHeight);
        m_Events = AddScript<EventSystem>(NewObject("Events"));
        m_Module = AddScript<StandaloneInputModule>(m_Events->get_gameObject());
        // Forced active so that the module does not depend on mouse or key activity to take over.
        m_Module->set_forceModuleActive(true);
        m_Canvas = NewCanvas("Canvas");
        // On an overlay canvas world positions are screen pixels, so a target made at (-20, 0) is
        // centred at pixel (80, 100).
        m_Canvas->get_transform()->set_position(Vector3(100.0f, 100.0f, 0.0f));
        m_Canvas->GetComponent<Canvas>()->set_renderMode(kRenderModeScreenSpaceOverlay);
        AddScript<GraphicRaycaster>(m_Canvas);
        // Parks the mouse away from the targets, so the first MoveTo onto one produces an enter.
        // The step then runs one frame before the test begins.
        MoveMouse(Vector2(1.0f, 1.0f));
        World().Step();
    }
    // Clears the static state that outlives the world: the current event system, the screen size
    // and the mesh shared by all graphics. The world goes first, while its objects can still use
    // these.
    void TearDown() override
    {
        ManagedUITest::TearDown();
        EventSystem::set_current(nullptr);
        SetCurrentScreenSize(m_ScreenBefore[0], m_ScreenBefore[1]);
        // The mesh may never have been made or may already be gone with the world, so it is
        // checked before being destroyed. The reference is then dropped, so the next test does not
        // pick up a destroyed mesh.
        if (OrvexEngine::Object::op_Implicit(Graphic::s_SharedWorkMesh.Get()))
            OrvexEngine::Object::DestroyImmediate(Graphic::s_SharedWorkMesh.Get());
        Graphic::s_SharedWorkMesh = Ref<OrvexEngine::Mesh>();
    }

    // A raycast target centred at (x, y) of the canvas.
    GameObject* NewTarget(const char* name, GameObject* parent, float x, float y, float size = 20.0f)
    {
        GameObject* object = NewRect(name, parent, x, y, size, size)->get_gameObject();
        object->AddComponent<CanvasRenderer>();
        AddScript<Image>(object);
        return object;
    }
    // Draws the canvas, giving every graphic its depth.
    void Draw()
    {
        // The script side updates its graphics first, and the native canvas then batches what they
        // produced. In the other order the batches would be built from the state before the
        // update.
        Canvas::SendWillRenderCanvases();
        static_cast<::UI::Canvas*>(m_Canvas->GetComponent<Canvas>()->GetCachedPtr())->UpdateBatches();
    }
    // Drops z and takes x and y as pixels, which holds only while the canvas is an overlay.
    static Vector2 ScreenPointOf(GameObject* object, float dx = 0.0f, float dy = 0.0f)
    {
        const Vector3 p = object->get_transform()->get_position();
        return Vector2(p.x + dx, p.y + dy);
    }
    // Only sets the position. Nothing reacts until a frame runs, which is what MoveTo adds.
    static void MoveMouse(Vector2 position)
    {
        GetInputManager().SetMousePosition(Vector2f(position.x, position.y));
    }
    // The key stays down after this returns, so later MoveTo calls act as drags until Release is
    // called with the same key.
    void Press(int key = kMouseLeft)
    {
        GetInputManager().SetKeyState(key, true);
        World().Step();
    }
    void Release(int key = kMouseLeft)
    {
        GetInputManager().SetKeyState(key, false);
        World().Step();
    }
    void MoveTo(Vector2 position)
    {
        MoveMouse(position);
        World().Step();
    }
    // The calls containing any of the words, in order.
    static Strings Filtered(std::initializer_list<const char*> words)
    {
        Strings kept;
        for (const std::string& call : Calls())
            for (const char* word : words)
                if (call.find(word) != std::string::npos)
                {
                    kept.push_back(call);
                    // Keeps an entry once even when several of the words occur in it.
                    break;
                }
        return kept;
    }

    EventSystem* m_Events = nullptr;
    StandaloneInputModule* m_Module = nullptr;
    GameObject* m_Canvas = nullptr;
    int m_ScreenBefore[2] = {0, 0};
};

TEST_F(InputModuleTest, MovingToASiblingExitsOneAndEntersTheOtherButNotTheParent)
{
    // The parent has no image and cannot be hit itself; it receives its enter through its
    // children. A covers pixels 70 to 90 and B 110 to 130 on the x axis.
    GameObject* parent = NewRect("Parent", m_Canvas, 0, 0, 100, 100)->get_gameObject();
    AddScript<ui_test::PointerProbe>(parent);
    GameObject* a = NewTarget("A", parent, -20, 0);
    GameObject* b = NewTarget("B", parent, 20, 0);
    AddScript<ui_test::PointerProbe>(a);
    AddScript<ui_test::PointerProbe>(b);
    Draw();
    MoveTo(ScreenPointOf(a));
    EXPECT_EQ((Strings{"A enter", "Parent enter"}), Calls());
    Calls().clear();
    MoveTo(ScreenPointOf(b));
    // The parent is an ancestor of both targets, so it stays entered and gets neither an exit nor
    // a second enter.
    EXPECT_EQ((Strings{"A exit", "B enter"}), Calls());
    Calls().clear();
    MoveTo(Vector2(1.0f, 1.0f));
    EXPECT_EQ((Strings{"Parent exit", "B exit"}), Calls()) << "in the order they were entered";
    EXPECT_FALSE(m_Events->IsPointerOverObject(-1));
}

TEST_F(InputModuleTest, ADragStartsAtTheThresholdAndAtOnceWithoutIt)
{
    GameObject* target = NewTarget("T", m_Canvas, 0, 0, 60);
    auto* probe = AddScript<ui_test::PointerProbe>(target);
    Draw();
    const Vector2 start = ScreenPointOf(target);
    MoveTo(start);
    Press();
    // The threshold is 5 pixels by default, and this lies 4 from the press.
    MoveTo(Vector2(start.x + 4.0f, start.y));
    EXPECT_TRUE(Filtered({"begin", "drag"}).empty()) << "4 pixels start no drag";
    // Measured from the press and not from the last position: the offset (3, 4) has a length of
    // exactly 5, which is enough.
    MoveTo(Vector2(start.x + 3.0f, start.y + 4.0f));
    EXPECT_EQ((Strings{"T begin", "T drag"}), Filtered({"begin", "drag"})) << "5 pixels do";
    Release();
    // The click still arrives after a drag because the object dragged is also the one that was
    // pressed.
    EXPECT_EQ((Strings{"T up", "T click", "T end"}), Filtered({"up", "click", "end"}));

    Calls().clear();
    // The second press happens where the mouse was left, at (3, 4) from the start. The move to (4,
    // 1) is then only about 3.2 pixels, so the drag begins without the threshold.
    probe->dragAtOnce = true;
    Press();
    MoveTo(Vector2(start.x + 4.0f, start.y + 1.0f));
    EXPECT_EQ((Strings{"T begin", "T drag"}), Filtered({"begin", "drag"}));
    Release();
}

TEST_F(InputModuleTest, ADragStartingOnAnotherObjectSendsUpToThePressedOneAndNoClick)
{
    GameObject* dragger = NewTarget("Dragger", m_Canvas, 0, 0, 80);
    AddScript<ui_test::PointerProbe>(dragger);
    // The knob handles down and click but not dragging, so the drag goes to the nearest ancestor
    // that does.
    GameObject* knob = NewTarget("Knob", dragger, 0, 0, 20);
    AddScript<ui_test::DownProbe>(knob);
    AddScript<ui_test::ClickProbe>(knob);
    Draw();
    const Vector2 start = ScreenPointOf(knob);
    MoveTo(start);
    Calls().clear();
    Press();
    EXPECT_EQ((Strings{"Knob down", "Dragger potential"}), Calls());
    Calls().clear();
    MoveTo(Vector2(start.x + 6.0f, start.y));
    // Starting the drag takes the press away from the knob: its up is sent between the begin and
    // the first drag call, and the press is then forgotten.
    EXPECT_EQ((Strings{"Dragger begin", "Knob up", "Dragger drag"}), Calls());
    Calls().clear();
    Release();
    // The mouse is still over the knob, 6 pixels from its centre, yet the drop goes to the
    // dragger. The filter includes "up" and "click" so that a stray one would fail the test.
    EXPECT_EQ((Strings{"Dragger drop", "Dragger end"}), Filtered({"up", "click", "end", "drop"}))
        << "the knob no longer gets up or click";
}

TEST_F(InputModuleTest, ReleasingElsewhereSendsUpWithoutClickThenDropUpwardAndEndDrag)
{
    GameObject* from = NewTarget("From", m_Canvas, -40, 0);
    GameObject* to = NewTarget("To", m_Canvas, 40, 0);
    AddScript<ui_test::PointerProbe>(from);
    AddScript<ui_test::PointerProbe>(to);
    Draw();
    MoveTo(ScreenPointOf(from));
    Press();
    // The 80 pixels between the targets exceed the threshold, so a drag is running when the button
    // is released.
    MoveTo(ScreenPointOf(to));
    Calls().clear();
    Release();
    // The pressed object gets its up although the mouse has left it, but a click needs the release
    // to be over that same object. The drop comes before the end of the drag.
    EXPECT_EQ((Strings{"From up", "To drop", "From end"}), Filtered({"up", "click", "end", "drop"}));
}

TEST_F(InputModuleTest, PressesInsideTheWindowCountAsRepeatedClicks)
{
    GameObject* target = NewTarget("T", m_Canvas, 0, 0);
    auto* probe = AddScript<ui_test::PointerProbe>(target);
    Draw();
    MoveTo(ScreenPointOf(target));
    struct Case
    {
        int framesApart; // at 60 frames a second
        int32_t clickCount;
    };
    // At 60 frames a second, 12 frames are 0.2 s and count as a double click; 18 frames are 0.3 s
    // and start again at one.
    for (const Case& c : {Case{12, 2}, Case{18, 1}})
    {
        Press();
        Release();
        // The release and the second press take a frame each, so two fewer are stepped here to put
        // the presses exactly framesApart frames apart.
        World().Step(c.framesApart - 2);
        Press();
        EXPECT_EQ(c.clickCount, probe->lastClickCount) << c.framesApart << " frames apart";
        Release();
        // Waits another half second so that the last click of this case cannot count towards the
        // next.
        World().Step(30);
    }
}

TEST_F(InputModuleTest, AClickHandlerWithoutADownHandlerStillGetsUpAndClick)
{
    GameObject* target = NewTarget("T", m_Canvas, 0, 0);
    // With no down handler found, the object that handles the click is taken as the pressed one,
    // so the release can still reach it.
    AddScript<ui_test::ClickProbe>(target);
    Draw();
    MoveTo(ScreenPointOf(target));
    Press();
    Release();
    EXPECT_EQ((Strings{"T up", "T click"}), Calls());
}

TEST_F(InputModuleTest, TheRightButtonGetsPressesButNoEnterOrExitOfItsOwn)
{
    GameObject* target = NewTarget("T", m_Canvas, 0, 0);
    AddScript<ui_test::PointerProbe>(target);
    Draw();
    MoveTo(ScreenPointOf(target));
    Press(kMouseRight);
    Release(kMouseRight);
    MoveTo(Vector2(1.0f, 1.0f));
    // The only enter and exit come from the two moves. The right press and release add neither,
    // though their own calls carry the button's name.
    EXPECT_EQ(
        (Strings{"T enter", "T down right", "T potential right", "T up right", "T click right", "T exit"}),
        Calls());
}

TEST_F(InputModuleTest, AHeldNavigationKeyMovesAtOnceThenAfterTheDelayThenAtTheRate)
{
    GameObject* selected = NewObject("Selected");
    AddScript<ui_test::NavigationProbe>(selected);
    m_Events->SetSelected(selected);
    Calls().clear();
    GetInputManager().SetKeyState(kRightArrow, true);
    // The frames (from the key press) on which a move went out: at once,
    // then the first frame more than 0.5 s after it, then each first frame
    // more than 0.1 s after the previous move.
    std::vector<int> moveFrames;
    // The key stays down for the whole loop. Half a second is 30 frames, and more than that is
    // needed, so the second move falls on frame 31. A tenth is 6 frames, so each later one comes 7
    // after the last: 38, then 45.
    for (int frame = 0; frame < 50; ++frame)
    {
        // Cleared before each frame, so the count of 1 below means one move in this very frame.
        Calls().clear();
        World().Step();
        if (std::count(Calls().begin(), Calls().end(), "Selected move 2") == 1)
            moveFrames.push_back(frame);
    }
    EXPECT_EQ((std::vector<int>{0, 31, 38, 45}), moveFrames);
    GetInputManager().SetKeyState(kRightArrow, false);
    World().Step();
}

// The selected object hears its update before navigation is looked at. If it marks that event as
// used, the module sends no move or submit in that frame.
TEST_F(InputModuleTest, AUsedUpdateSelectedSuppressesMoveSubmitAndCancel)
{
    GameObject* selected = NewObject("Selected");
    auto* probe = AddScript<ui_test::NavigationProbe>(selected);
    probe->noteUpdates = true;
    m_Events->SetSelected(selected);
    Calls().clear();
    GetInputManager().SetKeyState(kRightArrow, true);
    GetInputManager().SetKeyState(kReturn, true);
    World().Step();
    EXPECT_EQ((Strings{"Selected update", "Selected move 2", "Selected submit"}), Calls());
    // Both keys are let go and a frame is run, so that pressing them again below counts as a new
    // press.
    GetInputManager().SetKeyState(kRightArrow, false);
    GetInputManager().SetKeyState(kReturn, false);
    World().Step();

    probe->useUpdates = true;
    Calls().clear();
    GetInputManager().SetKeyState(kRightArrow, true);
    GetInputManager().SetKeyState(kReturn, true);
    World().Step();
    EXPECT_EQ((Strings{"Selected update"}), Calls());
    GetInputManager().SetKeyState(kRightArrow, false);
    GetInputManager().SetKeyState(kReturn, false);
    World().Step();
}

TEST_F(InputModuleTest, APressElsewhereClearsTheSelection)
{
    GameObject* selected = NewObject("Selected");
    AddScript<ui_test::NavigationProbe>(selected);
    m_Events->SetSelected(selected);
    GameObject* target = NewTarget("T", m_Canvas, 0, 0);
    AddScript<ui_test::ClickProbe>(target);
    Draw();
    MoveTo(ScreenPointOf(target));
    Calls().clear();
    Press();
    // The pressed target differs from the selected object, so the old selection is told and
    // nothing takes its place.
    EXPECT_EQ((Strings{"Selected deselect"}), Calls());
    EXPECT_TRUE(m_Events->get_currentSelected().IsNull());
    Release();
}

// Sends a touch through the standalone module, the same one that handles the mouse in the other
// tests.
TEST_F(InputModuleTest, AScriptedTapReachesDownUpAndClickInOrder)
{
    auto* canvasRect = m_Canvas->GetComponent<OrvexEngine::RectTransform>();
    canvasRect->set_sizeDelta(Vector2(64.0f, 64.0f));
    GameObject* button = NewTarget("Button", m_Canvas, 0, 0, 30);
    AddScript<ui_test::PointerProbe>(button);
    Draw();
    const Vector2 centre = ScreenPointOf(button);
    // The finger goes down and up in separate frames, so that press and release are each processed
    // on their own. The id 1 names the finger again when it is lifted.
    World().TouchesBegan({script_world::Finger{1, centre.x, centre.y}});
    World().Step();
    World().TouchesEnded({1});
    World().Step();
    EXPECT_EQ((Strings{"Button down", "Button up", "Button click"}), Filtered({"down", "up", "click"}));
    // A lifted finger leaves the button at once. A mouse would stay over it and send no exit until
    // it moved.
    EXPECT_EQ((Strings{"Button enter", "Button exit"}), Filtered({"enter", "exit"}));
}

// Needs no world or fixture, because both functions are static and work on their arguments alone.
TEST(InputModuleBaseTest, MoveDirectionsHonourTheDeadZoneAndTheLongerAxis)
{
    struct Case
    {
        float x, y;
        MoveDirection expected;
    };
    // Equal axes go to the vertical one, hence Up for (0.5, 0.5). The vector (0.3, 0.3), about
    // 0.42 long, falls inside the dead zone, while one about 0.71 long does not.
    for (const Case& c : {Case{0.5f, 0.5f, kMoveDirectionUp}, Case{0.3f, 0.3f, kMoveDirectionNone},
                          Case{-0.7f, 0.2f, kMoveDirectionLeft}, Case{0.7f, -0.2f, kMoveDirectionRight},
                          Case{0.0f, -1.0f, kMoveDirectionDown}})
        EXPECT_EQ(c.expected, InputModuleBase::MoveDirectionOf(c.x, c.y)) << c.x << ", " << c.y;
    // The offset (3, 4) is exactly as long as the threshold of 5 and passes, so the limit is
    // inclusive. With the last argument false, even no movement at all passes.
    EXPECT_TRUE(PointerInputModule::PassesDragThreshold(Vector2(0, 0), Vector2(3, 4), 5.0f, true));
    EXPECT_FALSE(PointerInputModule::PassesDragThreshold(Vector2(0, 0), Vector2(4, 0), 5.0f, true));
    EXPECT_TRUE(PointerInputModule::PassesDragThreshold(Vector2(0, 0), Vector2(0, 0), 5.0f, false));
}
} // namespace

namespace
{
// The raycasters on their own, with a physics scene for the colliders.
class RaycasterTest : public InputModuleTest
{
protected:
    // Puts a physics manager made for this test into the global slot and remembers the one it
    // replaces. The pointer data is made once and reused by each Cast.
    void SetUp() override
    {
        InputModuleTest::SetUp();
        ASSERT_NE(nullptr, GetPhysicsObject());
        m_PreviousPhysics = GetGameManagerTable().managers[kPhysicsManagerSlot];
        m_Physics = static_cast<PhysicsManager*>(
            ProduceObject(PhysicsManager::kClassID, 0, kMemBaseObject, kCreationModeRegister));
        SetGameManagerInSlot(kPhysicsManagerSlot, m_Physics);
        m_Physics->AwakeAfterLoad(0);
        m_Pointer = zembla::New<PointerEventData>(Ref<EventSystem>(m_Events));
        m_Results = zembla::New<zembla::List<UIRaycastResult>>();
    }
    // The world goes first, while the physics manager that its colliders use still exists. The old
    // manager is back in the slot before this one is destroyed, so the slot does not point to a
    // deleted object.
    void TearDown() override
    {
        InputModuleTest::TearDown();
        SetGameManagerInSlot(kPhysicsManagerSlot, m_PreviousPhysics);
        DestroyObjectImmediate(m_Physics, 0);
    }
    // Looks along +z from the origin.
    OrvexEngine::Camera* NewEye(const char* name)
    {
        return NewObject(name)->AddComponent<OrvexEngine::Camera>();
    }
    // The collider keeps its default size of 1, so its front face lies half a unit nearer than z.
    // A box at 3 is met at 2.5.
    GameObject* NewBox(const char* name, float z, int32_t layer = 0)
    {
        GameObject* box = NewObject(name);
        box->get_transform()->set_position(Vector3(0.0f, 0.0f, z));
        box->set_layer(layer);
        box->AddComponent<BoxCollider>();
        return box;
    }
    // Empties the shared list first, so the count returned belongs to this cast alone. The hits
    // stay in m_Results for the caller to examine.
    int32_t Cast(RaycasterBase* raycaster, Vector2 position)
    {
        m_Results->Clear();
        m_Pointer->position = position;
        raycaster->Raycast(m_Pointer, m_Results);
        return m_Results->get_Count();
    }
    // Through this point the ray runs along the eye's axis and meets whatever stands at x = y = 0.
    static Vector2 ScreenCentre()
    {
        return Vector2(script_world::ScriptWorld::kScreenWidth / 2.0f,
                       script_world::ScriptWorld::kScreenHeight / 2.0f);
    }

    PhysicsManager* m_Physics = nullptr;
    GameManager* m_PreviousPhysics = nullptr;
    Ref<PointerEventData> m_Pointer;
    Ref<zembla::List<UIRaycastResult>> m_Results;
};

TEST_F(RaycasterTest, AnOverlayCanvasGivesDistanceZeroIgnoresBlockersAndNothingOffScreen)
{
    Canvas* canvas = m_Canvas->GetComponent<Canvas>();
    canvas->set_sortingOrder(7);
    auto* raycaster = m_Canvas->GetComponent<GraphicRaycaster>();
    // All blocking is switched on and a box stands right in front of an eye, yet the target is
    // hit: an overlay canvas has no event camera, and so no ray that a collider could stop.
    raycaster->set_blockingObjects(BlockingObjectKind::All);
    GameObject* target = NewTarget("T", m_Canvas, 0, 0);
    Draw();
    NewEye("Eye");
    NewBox("Blocker", 1.0f);
    EXPECT_EQ(7, raycaster->get_sortOrderPriority());
    EXPECT_TRUE(raycaster->get_eventCamera().IsNull());
    ASSERT_EQ(1, Cast(raycaster, ScreenPointOf(target)));
    const UIRaycastResult hit = m_Results->get_Item(0);
    EXPECT_EQ(target, hit.gameObject.Get());
    EXPECT_EQ(0.0f, hit.distance);
    EXPECT_EQ(7, hit.sortingOrder);
    // Positions beyond the left edge and above the top give nothing.
    EXPECT_EQ(0, Cast(raycaster, Vector2(-5.0f, 100.0f)));
    EXPECT_EQ(0, Cast(raycaster, Vector2(100.0f, 481.0f)));
}

TEST_F(RaycasterTest, AReversedGraphicIsSkippedOnlyWhileReversedGraphicsAreIgnored)
{
    auto* raycaster = m_Canvas->GetComponent<GraphicRaycaster>();
    GameObject* target = NewTarget("T", m_Canvas, 0, 0);
    Draw();
    // Turned after Draw, so the graphic keeps its depth and only the direction it faces can change
    // the result.
    target->get_transform()->set_localEulerAngles(Vector3(0.0f, 180.0f, 0.0f));
    EXPECT_EQ(0, Cast(raycaster, ScreenPointOf(target)));
    raycaster->set_ignoreReversedGraphics(false);
    EXPECT_EQ(1, Cast(raycaster, ScreenPointOf(target)));
}

TEST_F(RaycasterTest, AWorldCanvasWithoutACameraUsesTheMainOneAndHonoursA3DBlocker)
{
    Canvas* canvas = m_Canvas->GetComponent<Canvas>();
    canvas->set_renderMode(kRenderModeWorldSpace);
    // The canvas is moved in front of the eye, to z = 10, before Draw; its position from SetUp is
    // in pixels and would be far off the view axis.
    m_Canvas->get_transform()->set_position(Vector3(0.0f, 0.0f, 10.0f));
    auto* raycaster = m_Canvas->GetComponent<GraphicRaycaster>();
    raycaster->set_blockingObjects(BlockingObjectKind::Colliders3D);
    GameObject* target = NewTarget("T", m_Canvas, 0, 0);
    Draw();
    OrvexEngine::Camera* eye = NewEye("Eye");
    // The main camera's tag (this world has no tag names).
    static_cast<::GameObject*>(eye->get_gameObject()->GetCachedPtr())->SetTag(5);
    EXPECT_EQ(eye, raycaster->get_eventCamera().Get());

    // Its front face is at 4.5, between the eye and the canvas at 10. Moved to 15 it begins at
    // 14.5, behind the target, and no longer blocks.
    GameObject* blocker = NewBox("Blocker", 5.0f);
    EXPECT_EQ(0, Cast(raycaster, ScreenCentre())) << "behind the collider";
    blocker->get_transform()->set_position(Vector3(0.0f, 0.0f, 15.0f));
    ASSERT_EQ(1, Cast(raycaster, ScreenCentre())) << "in front of it";
    EXPECT_EQ(target, m_Results->get_Item(0).gameObject.Get());
    // Distance is counted from the near plane, 0.3 in front of the eye: 10 - 0.3 = 9.7.
    EXPECT_NEAR(9.7f, m_Results->get_Item(0).distance, 1e-3f);
}

TEST_F(RaycasterTest, PhysicsHitsComeNearestFirstAndAMaskedLayerNeverHits)
{
    OrvexEngine::Camera* eye = NewEye("Eye");
    auto* raycaster = AddScript<PhysicsRaycaster>(eye->get_gameObject());
    // Created neither near to far nor the reverse, so the order of the hits has to come from
    // sorting by distance.
    GameObject* far = NewBox("Far", 9.0f);
    GameObject* near = NewBox("Near", 3.0f);
    GameObject* middle = NewBox("Middle", 6.0f);
    ASSERT_EQ(3, Cast(raycaster, ScreenCentre()));
    const GameObject* expected[] = {near, middle, far};
    for (int32_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(expected[i], m_Results->get_Item(i).gameObject.Get()) << i;
        EXPECT_EQ(static_cast<float>(i), m_Results->get_Item(i).index) << i;
    }
    // Along the ray from its origin on the near plane (0.3 in front of the eye).
    EXPECT_NEAR(2.2f, m_Results->get_Item(0).distance, 1e-3f);

    middle->set_layer(8);
    // The layer is removed from the eye's mask while the raycaster's own mask allows everything.
    // The effective mask is the overlap of the two, so the middle box is gone and the far one
    // moves up to index 1.
    eye->set_cullingMask(~(1 << 8));
    raycaster->set_eventMask(-1);
    ASSERT_EQ(2, Cast(raycaster, ScreenCentre()));
    EXPECT_EQ(far, m_Results->get_Item(1).gameObject.Get());
    EXPECT_EQ(~(1 << 8), raycaster->get_effectiveMask());
}
} // namespace

namespace
{
TEST_F(InputModuleTest, TheTouchModuleTakesOverOnATouchAndTapsLikeTheStandaloneOne)
{
    m_Module->set_forceModuleActive(false);
    // With the standalone module off, the touch module has no rival for the input.
    m_Module->set_enabled(false);
    auto* touch = AddScript<TouchInputModule>(m_Events->get_gameObject());
    GameObject* button = NewTarget("Button", m_Canvas, 0, 0, 30);
    AddScript<ui_test::PointerProbe>(button);
    Draw();
    World().Step();
    EXPECT_FALSE(touch->ShouldActivate()) << "no touch down";
    const Vector2 centre = ScreenPointOf(button);
    World().TouchesBegan({script_world::Finger{1, centre.x, centre.y}});
    World().Step();
    EXPECT_EQ(touch, m_Events->get_currentInputModule().Get());
    // The event system spends this frame on changing modules, so the button hears of the touch one
    // frame later.
    EXPECT_TRUE(Calls().empty()) << "the switching frame processes nothing";
    World().Step();
    EXPECT_EQ((Strings{"Button enter", "Button down"}), Filtered({"enter", "down"}));
    Calls().clear();
    World().TouchesEnded({1});
    World().Step();
    EXPECT_EQ((Strings{"Button up", "Button click", "Button exit"}), Filtered({"up", "click", "exit"}));
    // The finger's id serves as the pointer id, and its record is removed on release, so asking
    // for it finds nothing.
    EXPECT_FALSE(touch->IsPointerOverObject(1)) << "the lifted finger's record is gone";
}

// Checks through reflection that renamed fields still list the names they were saved under. If one
// were lost, data stored under the old name would no longer fill the field.
TEST_F(InputModuleTest, TheModulesAndRaycasterReadTheirSettingsUnderTheirEarlierKeys)
{
    struct Case
    {
        zembla::Class* component;
        const char* field;
        std::vector<std::string> earlier;
    };
    const Case cases[] = {
        {zembla::ClassOf<StandaloneInputModule>(),
         "m_ForceModuleActive",
         {"m_AllowActivationOnMobileDevice"}},
        {zembla::ClassOf<TouchInputModule>(), "m_ForceModuleActive", {"m_AllowActivationOnStandalone"}},
        {zembla::ClassOf<EventSystem>(), "m_FirstSelected", {"m_Selected"}},
        {zembla::ClassOf<GraphicRaycaster>(), "m_IgnoreReversedGraphics", {"ignoreReversedGraphics"}},
        {zembla::ClassOf<GraphicRaycaster>(), "m_BlockingObjects", {"blockingObjects"}},
        {zembla::ClassOf<EventTrigger>(), "m_Delegates", {"delegates"}},
    };
    for (const Case& c : cases)
    {
        const zembla::Field* field = zembla::FindField(c.component, c.field);
        ASSERT_NE(nullptr, field) << c.field;
        std::vector<std::string> earlier;
        // Other attributes on the field are passed over. The collected names must equal the
        // expected list in full, so an extra one fails too.
        for (const zembla::CustomAttribute& attribute : field->attributes)
            if (attribute.getClass != nullptr &&
                zembla::ClassIsSubclassOf(attribute.getClass(),
                                          zembla::ClassOf<FormerlySerializedAsAttribute>(), false))
                earlier.push_back(attribute.text);
        EXPECT_EQ(c.earlier, earlier) << c.field;
    }
    // These defaults are what the tests above count on: 10 actions a second give the repeat of 0.1
    // s, and 5 is the drag threshold in pixels.
    EXPECT_EQ(10.0f, m_Module->get_inputActionsPerSecond());
    EXPECT_EQ(0.5f, m_Module->get_repeatDelay());
    EXPECT_EQ(5, m_Events->get_dragThreshold());
    EXPECT_TRUE(m_Events->get_navigationEventsEnabled());
}
} // namespace

namespace
{
// The 2D cast runs from the ray's origin along its direction in the x-y
// plane: an eye looking along +x hits a collider on that line, its distance
// the eye's distance to the collider's object.
TEST_F(RaycasterTest, A2DRaycasterHitsTheColliderOnItsLineAtTheEyesDistance)
{
    OrvexEngine::Camera* eye = NewEye("Eye");
    // A quarter turn about y points the eye along +x. Looking along +z, its direction would have
    // no part in the x-y plane.
    eye->get_transform()->set_localEulerAngles(Vector3(0.0f, 90.0f, 0.0f));
    auto* raycaster = AddScript<Physics2DRaycaster>(eye->get_gameObject());
    GameObject* onLine = NewObject("OnLine");
    onLine->get_transform()->set_position(Vector3(4.0f, 0.0f, 0.0f));
    onLine->AddComponent<BoxCollider2D>();
    // Has the same x but lies 50 units off the line, so the single hit shows that the cast follows
    // the line.
    GameObject* aside = NewObject("Aside");
    aside->get_transform()->set_position(Vector3(4.0f, 50.0f, 0.0f));
    aside->AddComponent<BoxCollider2D>();
    ASSERT_EQ(1, Cast(raycaster, ScreenCentre()));
    const UIRaycastResult hit = m_Results->get_Item(0);
    EXPECT_EQ(onLine, hit.gameObject.Get());
    // The distance is 4, to the object's position, and not 3.5 to the near side of its collider as
    // the 3D raycaster would measure.
    EXPECT_NEAR(4.0f, hit.distance, 1e-3f);
    EXPECT_EQ(0, hit.sortingLayer);
    EXPECT_EQ(0.0f, hit.worldPosition.z);
    // An empty culling mask leaves no layer to hit, whatever the raycaster's own mask allows.
    eye->set_cullingMask(0);
    EXPECT_EQ(0, Cast(raycaster, ScreenCentre())) << "nothing the eye does not see";
}
} // namespace
