// The demo orbit camera: what shift (or a touch) unlocks, the wheel's zoom,
// picking a target by ray cast, the orbit angle's wrap and a lost target.

#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/GameManagerTable.h"
#include "Runtime/Objects/BaseClasses/GameObject.h"
#include "Runtime/Objects/BaseClasses/GameObjectUtility.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Player/Settings/InputManager.h"
#include "Runtime/Player/Settings/ScreenManager.h"
#include "Testing/ScriptWorld/ScriptWorld.h"
#include "managed/OrvexEngine/Camera.h"
#include "managed/OrvexEngine/Physics/Colliders.h"
#include "scripts/TextKit/Demos/TextKitDemoTexts.h"
#include "scripts/TextKit/Demos/TextKitOrbitCamera.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace
{
using OrvexEngine::GameObject;
using OrvexEngine::Vector3;
using text_kit::TextKitOrbitCamera;

constexpr uint16_t kMainCameraTag = 5;
constexpr int kLeftShift = 304;
constexpr int kLeftMouse = 323;
constexpr int kRightMouse = 324;
constexpr int kMiddleMouse = 325;

// A screen of the world's size, so that the camera's rays go through it.
class TestScreen : public ScreenManager
{
public:
    int GetWidth() const override { return script_world::ScriptWorld::kScreenWidth; }
    int GetHeight() const override { return script_world::ScriptWorld::kScreenHeight; }
};

// The physics manager and the screen are set up by hand before the world, because the camera's
// picking needs both. TearDown goes the other way: the world first, then what it stood on. Most
// tests call ReadInput or LateUpdate directly, so that one call's effect can be checked alone.
class OrbitCameraTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NE(nullptr, GetPhysicsObject());
        // The manager is registered and put into its slot before the world is made, so that
        // colliders added to the world later find it there.
        m_Physics = static_cast<PhysicsManager*>(
            ProduceObject(PhysicsManager::kClassID, 0, kMemBaseObject, kCreationModeRegister));
        SetGameManagerInSlot(kPhysicsManagerSlot, m_Physics);
        m_Physics->AwakeAfterLoad(0);
        ASSERT_EQ(GetScreenManagerPtr(), nullptr) << "the program keeps no screen between worlds";
        SetScreenManager(new TestScreen);
        m_World = std::make_unique<script_world::ScriptWorld>();
        GameObject* cameraObject = m_World->NewObject("Main Camera");
        static_cast<::GameObject*>(cameraObject->GetCachedPtr())->SetTag(kMainCameraTag);
        cameraObject->AddComponent<OrvexEngine::Camera>();
        m_Camera = m_World->AddScript<TextKitOrbitCamera>(cameraObject);
        m_World->Step(); // start-up: a free target
        ClearInput();
    }
    void TearDown() override
    {
        // The input manager is shared by the whole program and outlives the world, so keys still
        // held here would carry over into the next test.
        ClearInput();
        // The free targets the camera made are not the world's to destroy.
        if (OrvexEngine::Object::op_Implicit(m_Camera->m_dummyTarget.Get()))
            OrvexEngine::Object::DestroyImmediate(m_Camera->m_dummyTarget->get_gameObject());
        m_Camera = nullptr;
        m_World.reset();
        SetScreenManager(nullptr);
        // The slot is emptied before the manager is destroyed, so it never points to a dead
        // object.
        SetGameManagerInSlot(kPhysicsManagerSlot, nullptr);
        DestroyObjectImmediate(m_Physics, 0);
    }

    // Keys and axes keep what a test gave them until they are set again. Tests that go through
    // several cases therefore call this after each one.
    static void ClearInput()
    {
        InputManager& input = GetInputManager();
        for (int key : {kLeftShift, kLeftMouse, kRightMouse, kMiddleMouse, 105})
            input.SetKeyState(key, false);
        input.InputEndFrame();
        for (InputAxis& axis : input.GetAxes())
            axis.ResetValue();
    }
    // The value goes to each axis that bears the name. A name that no axis bears changes nothing
    // and reports nothing, so a mistake shows only in the test's later checks.
    static void SetAxis(const char* name, float value)
    {
        for (InputAxis& axis : GetInputManager().GetAxes())
            if (axis.GetName() == name)
                axis.SetValue(value);
    }

    std::unique_ptr<script_world::ScriptWorld> m_World;
    PhysicsManager* m_Physics = nullptr;
    TextKitOrbitCamera* m_Camera = nullptr;
};

TEST_F(OrbitCameraTest, StartMakesAFreeTarget)
{
    ASSERT_NE(nullptr, m_Camera->m_target);
    // While nothing is picked, both references lead to the same object. Picking replaces m_target
    // alone, and panning brings the two together again.
    EXPECT_EQ(m_Camera->m_target, m_Camera->m_dummyTarget);
    EXPECT_EQ(text_kit::kDemoCameraTargetName, m_Camera->m_target->get_gameObject()->get_name()->ToUtf8());
}

TEST_F(OrbitCameraTest, ButtonsAndKeysNeedShiftWhileTheWheelZoomsEitherWay)
{
    struct Case
    {
        bool shift;
        float expectedDistance;
        float expectedOrbit;
        int32_t expectedMode;
    };
    // Wheel 0.2: 5 units per unit of wheel, ten times that with shift; a
    // right-button drag of 3 turns by 3 × the sensitivity 2.
    for (const Case& c : {Case{false, 29.0f, 0.0f, 0}, Case{true, 20.0f, 6.0f, 1}})
    {
        SCOPED_TRACE(c.shift);
        // ReadInput changes these three fields, so each case starts by putting them back.
        m_Camera->m_followDistance = 30.0f;
        m_Camera->m_orbit = 0.0f;
        m_Camera->m_mode = 0;
        GetInputManager().SetKeyState(kLeftShift, c.shift);
        // The button and key 105 are held in both cases. That orbit and mode stay 0 in the first
        // one shows that they are ignored without shift, and not that they were never pressed.
        GetInputManager().SetKeyState(kRightMouse, true);
        GetInputManager().SetKeyState(105, true);
        SetAxis(text_kit::kDemoWheelAxis, 0.2f);
        SetAxis(text_kit::kDemoHorizontalAxis, 3.0f);
        m_Camera->ReadInput();
        // From 30, the wheel takes off 0.2 × 5 = 1 without shift and 0.2 × 50 = 10 with it, which
        // leaves 29 and 20.
        EXPECT_FLOAT_EQ(c.expectedDistance, m_Camera->m_followDistance);
        EXPECT_FLOAT_EQ(c.expectedOrbit, m_Camera->m_orbit);
        EXPECT_EQ(c.expectedMode, m_Camera->m_mode);
        ClearInput();
    }
}

TEST_F(OrbitCameraTest, TheOrbitAngleWrapsIntoItsRange)
{
    struct Case
    {
        float start;
        float drag;
        float expected;
    };
    // The drag counts double: 350 + 20 = 370 wraps to 10, 5 - 20 = -15 wraps to 345, and 100 + 100
    // = 200 is in range and stays.
    for (const Case& c :
         {Case{350.0f, 10.0f, 10.0f}, Case{5.0f, -10.0f, 345.0f}, Case{100.0f, 50.0f, 200.0f}})
    {
        m_Camera->m_orbit = c.start;
        GetInputManager().SetKeyState(kLeftShift, true);
        GetInputManager().SetKeyState(kRightMouse, true);
        SetAxis(text_kit::kDemoHorizontalAxis, c.drag);
        m_Camera->ReadInput();
        EXPECT_FLOAT_EQ(c.expected, m_Camera->m_orbit) << c.start << " + " << c.drag << " × 2";
        ClearInput();
    }
}

TEST_F(OrbitCameraTest, ClickingAnObjectOnADemoLayerMakesItTheTargetAndTheCurrentOneResetsTheAngle)
{
    GameObject* box = m_World->NewObject("Box");
    box->set_layer(12);
    box->AddComponent<OrvexEngine::BoxCollider>();
    GameObject* other = m_World->NewObject("Other layer");
    other->set_layer(13);
    other->AddComponent<OrvexEngine::BoxCollider>();
    // The other box stands between the camera at z = -20 and the first box at the origin, so a ray
    // that did not sort by layer would hit it first.
    other->get_transform()->set_position(Vector3(0, 0, -5));

    m_World->Step(); // the colliders join the physics scene
    GameObject* cameraObject = m_Camera->get_gameObject();
    cameraObject->get_transform()->set_position(Vector3(0, 0, -20));
    cameraObject->get_transform()->set_rotation(OrvexEngine::Quaternion::Euler(0, 0, 0));
    m_Camera->m_orbit = 90.0f;
    // The current and the saved smoothing start out different, so that bringing the saved one back
    // can be seen.
    m_Camera->m_smoothMovement = false;
    m_Camera->m_savedSmoothMovement = true;
    // Shift and the left button stay down and no input frame is ended in this test, so each of the
    // three ReadInput calls below handles a click.
    GetInputManager().SetKeyState(kLeftShift, true);
    GetInputManager().SetKeyState(kLeftMouse, true);
    // The camera looks along +z from x = 0 and y = 0, so a ray through the middle of the screen
    // passes through both boxes.
    const float middleX = script_world::ScriptWorld::kScreenWidth / 2.0f;
    const float middleY = script_world::ScriptWorld::kScreenHeight / 2.0f;
    GetInputManager().SetMousePosition(Vector2f(middleX, middleY));
    m_Camera->ReadInput();
    ASSERT_EQ(std::string("Box"), m_Camera->m_target->get_gameObject()->get_name()->ToUtf8())
        << "the nearer box is on layer 13, not picked";
    EXPECT_FLOAT_EQ(0.0f, m_Camera->m_orbit);
    EXPECT_TRUE(m_Camera->m_smoothMovement) << "a new target brings the saved smoothing back";

    m_Camera->m_orbit = 45.0f;
    m_Camera->m_smoothMovement = false;
    // The ray hits the box that is already the target. The angle goes back to 0 again, but the
    // smoothing stays off although the saved value is on.
    m_Camera->ReadInput();
    EXPECT_EQ(std::string("Box"), m_Camera->m_target->get_gameObject()->get_name()->ToUtf8());
    EXPECT_FLOAT_EQ(0.0f, m_Camera->m_orbit);
    EXPECT_FALSE(m_Camera->m_smoothMovement) << "the same target keeps the smoothing";

    // A click on nothing leaves everything.
    m_Camera->m_orbit = 45.0f;
    // A ray from the corner of the screen passes both boxes by, so the angle of 45 has to survive.
    GetInputManager().SetMousePosition(Vector2f(1.0f, 1.0f));
    m_Camera->ReadInput();
    EXPECT_FLOAT_EQ(45.0f, m_Camera->m_orbit);
}

TEST_F(OrbitCameraTest, TheMiddleButtonPansAFreeTargetThatTakesOverFromAPickedOne)
{
    GameObject* box = m_World->NewObject("Box");
    box->get_transform()->set_position(Vector3(4, 5, 6));
    // The target is set directly, as if the box had been picked, which spares this test the ray
    // cast.
    m_Camera->m_target = box->get_transform();
    m_Camera->get_transform()->set_rotation(OrvexEngine::Quaternion::Euler(0, 90, 0));
    m_Camera->m_smoothMovement = true;
    GetInputManager().SetKeyState(kLeftShift, true);
    GetInputManager().SetKeyState(kMiddleMouse, true);
    SetAxis(text_kit::kDemoHorizontalAxis, 2.0f);
    m_Camera->ReadInput();
    ASSERT_EQ(m_Camera->m_dummyTarget.Get(), m_Camera->m_target.Get());
    // Facing +x, the camera's right is -z: the target moves the other way.
    const Vector3 moved = m_Camera->m_target->get_position();
    EXPECT_NEAR(4.0f, moved.x, 1e-4f);
    EXPECT_NEAR(5.0f, moved.y, 1e-4f);
    EXPECT_NEAR(8.0f, moved.z, 1e-4f);
    EXPECT_FALSE(m_Camera->m_smoothMovement);
    // Panning switches the smoothing off and keeps the earlier value, which a later pick brings
    // back.
    EXPECT_TRUE(m_Camera->m_savedSmoothMovement);
    EXPECT_FLOAT_EQ(4.0f, box->get_transform()->get_position().x) << "the picked object stays";

    m_Camera->ReadInput(); // the free target is the target now: it only moves on
    EXPECT_NEAR(10.0f, m_Camera->m_target->get_position().z, 1e-4f);
    // The smoothing is already off at the second pan. Saving it again would overwrite the kept
    // true with false, so it is saved only when the free target takes over.
    EXPECT_TRUE(m_Camera->m_savedSmoothMovement);
}

TEST_F(OrbitCameraTest, WithTheStartUpTargetDestroyedLateUpdateOnlyReadsInput)
{
    const Vector3 before = m_Camera->get_transform()->get_position();
    // At this point m_target and m_dummyTarget are the same object, so no free target is left to
    // fall back on. The references stay set, and it is op_Implicit that tells a destroyed object;
    // TearDown uses it too, so as not to destroy this one twice.
    OrvexEngine::Object::DestroyImmediate(m_Camera->m_target->get_gameObject());
    ASSERT_FALSE(OrvexEngine::Object::op_Implicit(m_Camera->m_target.Get()));
    SetAxis(text_kit::kDemoWheelAxis, 1.0f);
    m_Camera->m_followDistance = 30.0f;
    m_Camera->LateUpdate();
    // Input is read even without a target: 30 - 1 × 5 = 25, as shift is not held.
    EXPECT_FLOAT_EQ(25.0f, m_Camera->m_followDistance);
    const Vector3 after = m_Camera->get_transform()->get_position();
    // The comparison is exact because the camera must not be moved at all.
    EXPECT_EQ(before.x, after.x);
    EXPECT_EQ(before.y, after.y);
    EXPECT_EQ(before.z, after.z);
}

TEST_F(OrbitCameraTest, OneFingerTurnsAndTwoFingersPinchWithoutShift)
{
    // With the simulation on, a finger could also count as the mouse, and the checks below would
    // no longer be about touches alone.
    GetInputManager().SetSimulateMouseWithTouches(false);
    m_Camera->m_orbit = 10.0f;
    m_Camera->m_elevation = 30.0f;
    m_World->TouchesBegan({{1, 100.0f, 100.0f}});
    // A step between the touch and its move gives the camera a frame with the old position,
    // against which the move is measured.
    m_World->Step();
    m_World->TouchesMoved({{1, 150.0f, 80.0f}});
    m_World->Step();
    // The finger moves 50 pixels in x, which adds 5 to 10, and 20 pixels down in y, which adds 2
    // to 30.
    EXPECT_NEAR(15.0f, m_Camera->m_orbit, 1e-4f) << "0.1 degree per pixel";
    EXPECT_NEAR(32.0f, m_Camera->m_elevation, 1e-4f) << "a drag down raises the camera";
    // The first finger has to be gone before the pinch starts, or three touches would be down at
    // once.
    m_World->TouchesEnded({1});
    m_World->Step();

    // Fingers 100 pixels apart spread to 140: the distance shrinks by a quarter
    // of the 40.
    m_Camera->m_followDistance = 30.0f;
    m_World->TouchesBegan({{2, 100.0f, 200.0f}, {3, 200.0f, 200.0f}});
    m_World->Step();
    m_World->TouchesMoved({{2, 80.0f, 200.0f}, {3, 220.0f, 200.0f}});
    m_World->Step();
    // The gap grows from 100 to 140 pixels; a quarter of 40 is 10, and 30 - 10 = 20.
    EXPECT_NEAR(20.0f, m_Camera->m_followDistance, 1e-3f);
    m_World->TouchesEnded({2, 3});
    m_World->Step();
}

TEST_F(OrbitCameraTest, WithoutSmoothingTheCameraSitsOnTheOrbitAndLooksAtTheTarget)
{
    // With smoothing on, a single LateUpdate might bring the camera only part of the way to its
    // place.
    m_Camera->m_smoothMovement = false;
    m_Camera->m_mode = 1;
    m_Camera->m_elevation = 0.0f;
    m_Camera->m_orbit = 90.0f;
    m_Camera->m_followDistance = 10.0f;
    m_Camera->LateUpdate();
    const Vector3 position = m_Camera->get_transform()->get_position();
    // At elevation 0 the camera starts from 10 units behind the target, (0, 0, -10). Turned 90
    // degrees about the y axis, that becomes (-10, 0, 0) for a target at the origin.
    EXPECT_NEAR(-10.0f, position.x, 1e-4f);
    EXPECT_NEAR(0.0f, position.y, 1e-4f);
    EXPECT_NEAR(0.0f, position.z, 1e-4f);
    const Vector3 forward = m_Camera->get_transform()->get_forward();
    // From x = -10 the target lies in the +x direction, so a camera that looks at it has a forward
    // x of 1.
    EXPECT_NEAR(1.0f, forward.x, 1e-4f);
}
} // namespace
