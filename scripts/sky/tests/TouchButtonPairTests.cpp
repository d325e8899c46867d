#include "scripts/sky/tests/SkyTestScene.h"

#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/GameManagerTable.h"
#include "Runtime/Objects/BaseClasses/GameObjectUtility.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Player/Settings/ScreenManager.h"
#include "Testing/LogCapture.h"
#include "managed/OrvexEngine/Camera.h"
#include "managed/OrvexEngine/Physics/Colliders.h"
#include "scripts/sky/SkyConstants.h"
#include "scripts/sky/TouchButtonPair.h"

#include <string>

namespace
{
using app_scripts::TouchButton;
using app_scripts::TouchButtonPair;
using OrvexEngine::GameObject;
using OrvexEngine::Vector3;
using script_world::Finger;
using script_world::ScriptWorld;

// Button A straight ahead in the screen's middle, B to its right (screen x
// 280), both 5 units in front of the camera.
constexpr float kAX = ScriptWorld::kScreenWidth * 0.5f;
constexpr float kAY = ScriptWorld::kScreenHeight * 0.5f;
constexpr float kBX = 280.0f;
constexpr float kMissX = 40.0f;
constexpr float kMissY = 60.0f;

class PairScreen : public ScreenManager
{
public:
    int GetWidth() const override { return ScriptWorld::kScreenWidth; }
    int GetHeight() const override { return ScriptWorld::kScreenHeight; }
};

class TouchButtonPairTest : public sky_test::SkyWorldTest
{
protected:
    void SetUp() override
    {
        SetScreenManager(new PairScreen);
        SkyWorldTest::SetUp();
        m_PreviousPhysics = GetGameManagerPtrFromSlot(kPhysicsManagerSlot);
        m_Physics = static_cast<PhysicsManager*>(
            ProduceObject(PhysicsManager::kClassID, 0, kMemBaseObject, kCreationModeRegister));
        SetGameManagerInSlot(kPhysicsManagerSlot, m_Physics);
        m_Physics->AwakeAfterLoad(0);

        m_Pair = World().AddScript<TouchButtonPair>(World().NewObject("Pair"));
        m_Pair->touchCamera = World().NewObject("View")->AddComponent<OrvexEngine::Camera>();
        m_Pair->buttonObjectA = Button("A", Vector3(0, 0, 5));
        m_Pair->buttonA = m_Pair->buttonObjectA->GetComponent<TouchButton>();
        m_Pair->buttonObjectB = Button("B", Vector3(1.5f, 0, 5));
        m_Pair->buttonB = m_Pair->buttonObjectB->GetComponent<TouchButton>();
        World().Step(2);
    }
    void TearDown() override
    {
        SkyWorldTest::TearDown();
        SetGameManagerInSlot(kPhysicsManagerSlot, m_PreviousPhysics);
        DestroyObjectImmediate(m_Physics, 0);
        SetScreenManager(nullptr);
    }
    GameObject* Button(const char* name, Vector3 position)
    {
        GameObject* object = World().NewObject(name);
        object->get_transform()->set_position(position);
        object->AddComponent<OrvexEngine::BoxCollider>()->set_size(Vector3(1, 1, 0.2f));
        World().AddScript<TouchButton>(object);
        return object;
    }
    static float ScaleOf(const zembla::Ref<TouchButton>& button)
    {
        return button->get_transform()->get_localScale().x;
    }

    TouchButtonPair* m_Pair = nullptr;
    PhysicsManager* m_Physics = nullptr;
    GameManager* m_PreviousPhysics = nullptr;
};

std::string ReleasedLine()
{
    return zembla::String::FromUtf16(app_scripts::kLogButtonsReleased)->ToUtf8();
}
} // namespace

TEST_F(TouchButtonPairTest, AFingerSlidingFromAOntoBHandsThePressOver)
{
    EXPECT_EQ(-1, m_Pair->buttonA->fingerId);
    World().TouchesBegan({Finger{1, kAX, kAY}});
    World().Step();
    const int32_t finger = m_Pair->buttonA->fingerId;
    EXPECT_NE(-1, finger);
    EXPECT_TRUE(m_Pair->buttonAHeld);
    EXPECT_EQ(2.0f, ScaleOf(m_Pair->buttonA));

    World().TouchesMoved({Finger{1, kBX, kAY}});
    World().Step();
    EXPECT_EQ(1.0f, ScaleOf(m_Pair->buttonA));
    EXPECT_EQ(-1, m_Pair->buttonA->fingerId);
    EXPECT_EQ(2.0f, ScaleOf(m_Pair->buttonB));
    EXPECT_EQ(finger, m_Pair->buttonB->fingerId);
    EXPECT_TRUE(m_Pair->buttonAHeld) << "A's flag stays until its finger lifts";
    EXPECT_TRUE(m_Pair->buttonBHeld);

    World().TouchesEnded({1});
    World().Step();
    EXPECT_FALSE(m_Pair->buttonBHeld);
    EXPECT_EQ(-1, m_Pair->buttonB->fingerId);
}

TEST_F(TouchButtonPairTest, TwoFingersHoldOneButtonEachAndLiftingOneFreesOnlyItsButton)
{
    World().TouchesBegan({Finger{1, kAX, kAY}, Finger{2, kBX, kAY}});
    World().Step();
    EXPECT_NE(m_Pair->buttonA->fingerId, m_Pair->buttonB->fingerId);
    EXPECT_TRUE(m_Pair->buttonAHeld && m_Pair->buttonBHeld);
    World().TouchesEnded({2});
    World().Step();
    EXPECT_TRUE(m_Pair->buttonAHeld);
    EXPECT_FALSE(m_Pair->buttonBHeld);
    EXPECT_EQ(2.0f, ScaleOf(m_Pair->buttonA));
    EXPECT_EQ(1.0f, ScaleOf(m_Pair->buttonB));
}

TEST_F(TouchButtonPairTest, TheLastFingerLiftingResetsBothAndLogsOnce)
{
    LogCapture log;
    World().TouchesBegan({Finger{1, kAX, kAY}});
    World().Step();
    World().TouchesMoved({Finger{1, kBX, kAY}});
    World().Step();
    World().TouchesEnded({1});
    World().Step(4);
    EXPECT_FALSE(m_Pair->buttonAHeld);
    EXPECT_FALSE(m_Pair->buttonBHeld);
    EXPECT_EQ(1.0f, ScaleOf(m_Pair->buttonA));
    EXPECT_EQ(1.0f, ScaleOf(m_Pair->buttonB));
    EXPECT_EQ(1, log.Count(ReleasedLine().c_str())) << "once, not in each frame without touches";
}

TEST_F(TouchButtonPairTest, ATouchMissingBothChangesNothingUnlessItEndsOwningAButton)
{
    World().TouchesBegan({Finger{1, kMissX, kMissY}});
    World().Step();
    EXPECT_EQ(-1, m_Pair->buttonA->fingerId);
    EXPECT_EQ(-1, m_Pair->buttonB->fingerId);
    EXPECT_FALSE(m_Pair->buttonAHeld || m_Pair->buttonBHeld);

    // A finger that took A and slid off keeps it until it lifts there.
    World().TouchesBegan({Finger{2, kAX, kAY}});
    World().Step();
    const int32_t owner = m_Pair->buttonA->fingerId;
    World().TouchesMoved({Finger{2, kMissX, kMissY}});
    World().Step();
    EXPECT_EQ(owner, m_Pair->buttonA->fingerId);
    World().TouchesEnded({2});
    World().Step();
    EXPECT_EQ(-1, m_Pair->buttonA->fingerId);
    EXPECT_FALSE(m_Pair->buttonAHeld);
}

TEST_F(TouchButtonPairTest, WithInputDisabledNothingHappens)
{
    m_Pair->inputEnabled = false;
    LogCapture log;
    World().TouchesBegan({Finger{1, kAX, kAY}});
    World().Step();
    World().TouchesEnded({1});
    World().Step(2);
    EXPECT_EQ(-1, m_Pair->buttonA->fingerId);
    EXPECT_EQ(0, log.Count(ReleasedLine().c_str()));
}
