// The scene controller's touch dispatch on the script world with a real
// physics scene: a camera at the origin looking down +z, object A in the
// middle of the screen and object B to its right, each a box collider with a
// recording touch target; touches come through the world's touch view.
#include "scripts/sky/tests/SkyTestScene.h"

#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/GameManagerTable.h"
#include "Runtime/Objects/BaseClasses/GameObjectUtility.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Player/Settings/ScreenManager.h"
#include "managed/OrvexEngine/Camera.h"
#include "managed/OrvexEngine/Physics/Colliders.h"
#include "scripts/sky/SceneController.h"
#include "scripts/sky/TouchTarget.h"

#include <string>
#include <vector>

namespace
{
using app_scripts::SceneController;
using OrvexEngine::GameObject;
using OrvexEngine::Vector2;
using OrvexEngine::Vector3;
using script_world::Finger;
using script_world::ScriptWorld;
using zembla::Ref;
using Record = std::vector<std::string>;

Record& Calls()
{
    static Record record;
    return record;
}

// Notes what the dispatch tells it, by its object's name.
class TouchProbe final : public app_scripts::TouchTarget
{
    ZEMBLA_CLASS(TouchProbe, app_scripts::TouchTarget)
public:
    void Press(Ref<GameObject> held, int32_t touchCount) override
    {
        Calls().push_back(Name() + " press " + std::to_string(touchCount) +
                          (held.Get() == get_gameObject() ? "" : " ?"));
    }
    void Drag(int32_t touchCount, Vector2 delta, Vector2) override
    {
        Calls().push_back(Name() + " drag " + std::to_string(touchCount) + " " +
                          std::to_string(int(delta.x)));
    }
    void Release(bool tapped) override { Calls().push_back(Name() + (tapped ? " tap" : " off")); }

private:
    std::string Name() { return get_gameObject()->get_name()->ToUtf8(); }
};

void ZemblaDescribe(zembla::ClassBuilder<TouchProbe>& c)
{
    c.Name("SkyTests", "TouchProbe").Image("AppScripts");
}
ZEMBLA_REGISTER(TouchProbe);

// Screen points (from the bottom left) on A, on B, and on nothing.
constexpr float kAX = ScriptWorld::kScreenWidth * 0.5f;
constexpr float kAY = ScriptWorld::kScreenHeight * 0.5f;
constexpr float kBX = 280.0f;
constexpr float kMissX = 40.0f;
constexpr float kMissY = 60.0f;

class TouchScreen : public ScreenManager
{
public:
    int GetWidth() const override { return ScriptWorld::kScreenWidth; }
    int GetHeight() const override { return ScriptWorld::kScreenHeight; }
};

class TouchDispatchTest : public sky_test::SkyWorldTest
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(GetScreenManagerPtr(), nullptr);
        SetScreenManager(new TouchScreen);
        SkyWorldTest::SetUp();
        Calls().clear();
        m_PreviousPhysics = GetGameManagerPtrFromSlot(kPhysicsManagerSlot);
        m_Physics = static_cast<PhysicsManager*>(
            ProduceObject(PhysicsManager::kClassID, 0, kMemBaseObject, kCreationModeRegister));
        SetGameManagerInSlot(kPhysicsManagerSlot, m_Physics);
        m_Physics->AwakeAfterLoad(0);

        GameObject* view = World().NewObject("View");
        OrvexEngine::Camera* camera = view->AddComponent<OrvexEngine::Camera>();
        Target("A", Vector3(0, 0, 5));
        Target("B", Vector3(1.5f, 0, 5));
        m_Controller = sky_test::AddController(World(), World().NewObject("SceneController"));
        m_Controller->touchCamera = camera;
        m_Controller->noTargetMarker = World().NewObject("NoTarget");
        World().StepSeconds(0.2);
        m_Controller->StartCoroutine(m_Controller->RunTouchLoop());
        World().Step(1);
    }
    void TearDown() override
    {
        if (m_Controller != nullptr)
        {
            m_Controller->touchLoopEnabled = false;
            World().StepSeconds(0.6);
        }
        SkyWorldTest::TearDown();
        SetGameManagerInSlot(kPhysicsManagerSlot, m_PreviousPhysics);
        DestroyObjectImmediate(m_Physics, 0);
        SetScreenManager(nullptr);
    }
    void Target(const char* name, Vector3 position)
    {
        GameObject* object = World().NewObject(name);
        object->get_transform()->set_position(position);
        object->AddComponent<OrvexEngine::BoxCollider>()->set_size(Vector3(1, 1, 0.2f));
        World().AddScript<TouchProbe>(object);
    }
    void Down(float x, float y)
    {
        World().TouchesBegan({Finger{1, x, y}});
        World().Step(1);
    }
    void Move(float x, float y)
    {
        World().TouchesMoved({Finger{1, x, y}});
        World().Step(1);
    }
    void Up()
    {
        World().TouchesEnded({1});
        World().Step(1);
    }

    SceneController* m_Controller = nullptr;
    PhysicsManager* m_Physics = nullptr;
    GameManager* m_PreviousPhysics = nullptr;
};
} // namespace

TEST_F(TouchDispatchTest, ATapPressesAndReleasesOnceThenLocksInputForHalfASecond)
{
    ASSERT_TRUE(m_Controller->touchLoopEnabled);
    Down(kAX, kAY);
    Up();
    EXPECT_EQ((Record{"A press 1", "A tap"}), Calls());
    EXPECT_TRUE(m_Controller->inputLocked);
    World().StepSeconds(0.6);
    EXPECT_FALSE(m_Controller->inputLocked);
    // All fingers have lifted: the slot is empty again.
    EXPECT_TRUE((*m_Controller->fingerTargets)[0].IsNull());
}

TEST_F(TouchDispatchTest, SlidingOffReleasesOnceAndLiftingReleasesAgainWithoutPressingTheOther)
{
    Down(kAX, kAY);
    Move(kBX, kAY);
    EXPECT_EQ(m_Controller->noTargetMarker.Get(), (*m_Controller->fingerTargets)[0].Get());
    Move(kAX, kAY);
    Move(kMissX, kMissY);
    Up();
    EXPECT_EQ((Record{"A press 1", "A off", "A off"}), Calls());
    EXPECT_FALSE(m_Controller->inputLocked) << "no tap";
    EXPECT_TRUE((*m_Controller->fingerTargets)[0].IsNull());
}

TEST_F(TouchDispatchTest, MovingOnTheHeldObjectDragsItAndFeedsTheSwipeDelta)
{
    Down(kAX, kAY);
    Move(kAX + 6.0f, kAY);
    EXPECT_EQ((Record{"A press 1", "A drag 1 6"}), Calls());
    EXPECT_FLOAT_EQ(6.0f, m_Controller->swipeDelta.x);
    // A touch that starts on nothing (after a frame without touches has
    // emptied the slots) holds nothing and tells no one.
    Up();
    World().Step(1);
    Calls().clear();
    Down(kMissX, kMissY);
    Move(kMissX + 4.0f, kMissY);
    Up();
    EXPECT_TRUE(Calls().empty());
}

TEST_F(TouchDispatchTest, TheFirstFrameWithoutTouchesClearsTheSwipeDeltaOnce)
{
    Down(kAX, kAY);
    Move(kAX + 6.0f, kAY);
    World().TouchesEnded({1});
    World().Step(2);
    EXPECT_TRUE(m_Controller->touchesReleased);
    EXPECT_FLOAT_EQ(0.0f, m_Controller->swipeDelta.x);
    m_Controller->swipeDelta = Vector2(3.0f, 0.0f);
    World().Step(2);
    EXPECT_FLOAT_EQ(3.0f, m_Controller->swipeDelta.x) << "later frames without touches change nothing";
}

TEST_F(TouchDispatchTest, ReleasingAllFingersSlidesEveryHeldFingerOff)
{
    Down(kAX, kAY);
    m_Controller->ReleaseAllFingers();
    EXPECT_EQ((Record{"A press 1", "A off"}), Calls());
    for (int32_t slot = 0; slot < 10; ++slot)
        EXPECT_EQ(m_Controller->noTargetMarker.Get(), (*m_Controller->fingerTargets)[slot].Get()) << slot;
    Up();
    EXPECT_EQ((Record{"A press 1", "A off", "A off"}), Calls()) << "the lift after sliding off";
}

TEST_F(TouchDispatchTest, AnObjectWithoutATouchTargetIsHeldAndToldNothing)
{
    OrvexEngine::GameObject* bare = World().NewObject("Bare");
    bare->get_transform()->set_position(Vector3(-1.5f, 0, 5));
    bare->AddComponent<OrvexEngine::BoxCollider>()->set_size(Vector3(1, 1, 0.2f));
    Down(ScriptWorld::kScreenWidth - kBX, kAY);
    EXPECT_EQ(bare, (*m_Controller->fingerTargets)[0].Get());
    Up();
    EXPECT_TRUE(Calls().empty());
}

TEST_F(TouchDispatchTest, AFingerBeyondTheTenSlotsIsSkipped)
{
    // Ten fingers on nothing take the ids 0 to 9; the eleventh, on A, id 10.
    std::vector<Finger> fingers;
    for (int id = 0; id < 10; ++id)
        fingers.push_back(Finger{id, kMissX + float(id), kMissY});
    World().TouchesBegan(fingers);
    World().Step(1);
    World().TouchesBegan({Finger{10, kAX, kAY}});
    World().Step(1);
    ASSERT_EQ(11, m_Controller->touchCount);
    World().TouchesEnded({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
    World().Step(1);
    EXPECT_TRUE(Calls().empty());
}
