// The UI clock against the engine's time scale and real time, and the touch
// records the manager makes from the mouse.

#include "Runtime/Player/Settings/TimeManager.h"
#include "Testing/FreshProcess.h"
#include "scripts/SpriteUI/tests/UITestWorld.h"

namespace sprite_ui_test
{
namespace
{
using sprite_ui::zorpUIClock;
using sprite_ui::zorpUITouchRecord;

class UIClockTest : public UITest
{
protected:
    // A world whose frames take the seconds, at the time scale.
    void Restart(double frameSeconds, float timeScale)
    {
        m_World.reset();
        m_World = std::make_unique<script_world::ScriptWorld>(frameSeconds);
        GetInputManager().SetSimulateMouseWithTouches(false);
        GetTimeManager().SetTimeScale(timeScale);
        World().Step(2);
        zorpUIClock::Init();
        World().Step(1);
        zorpUIClock::Advance();
    }
};

TEST_F(UIClockTest, BeforeInitTheStepIsOneSixtieth)
{
    // Read in a process of its own: other tests advance the clock.
    // Re-executed for this test alone (a forked child would keep the clock
    // of the tests before); the child ends the fixture's world itself.
    const std::string style = GTEST_FLAG_GET(death_test_style);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_IN_A_FRESH_PROCESS_THEN([this] { TearDown(); },
                                   [] { EXPECT_FLOAT_EQ(zorpUIClock::get_deltaTime(), 1.0f / 60.0f); });
    GTEST_FLAG_SET(death_test_style, style);
}

TEST_F(UIClockTest, APausedGameStepsByRealTimeCappedAtOneFifteenth)
{
    Restart(0.5, 0.0f);
    EXPECT_FLOAT_EQ(zorpUIClock::get_deltaTime(), 0.06666667f);
    Restart(0.01, 0.0f);
    EXPECT_NEAR(zorpUIClock::get_deltaTime(), 0.01f, 2e-4f) << "real time is read as a float";
}

TEST_F(UIClockTest, ARunningGameDividesTheTimeScaleOut)
{
    Restart(0.02, 0.5f);
    ASSERT_NEAR(OrvexEngine::Time::get_deltaTime(), 0.01f, 1e-6f);
    EXPECT_NEAR(zorpUIClock::get_deltaTime(), 0.02f, 1e-6f);
    Restart(0.02, 0.001f);
    EXPECT_NEAR(zorpUIClock::get_deltaTime(), 0.02f, 1e-5f) << "0.001 counts as running";
}

TEST_F(UIClockTest, InitTakesTheMaximumStep)
{
    GetTimeManager().SetMaximumDeltaTime(0.25f);
    zorpUIClock::Init();
    EXPECT_EQ(zorpUIClock::get_deltaTime(), 0.25f);
}

TEST(UITouchRecordTest, MouseRecordsTakeTheirPhaseFromTheDeltaAndTheRelease)
{
    zorpUIClock::deltaTime = 0.125f;
    const Vector2 at(10.0f, 20.0f);
    const zorpUITouchRecord still = zorpUITouchRecord::FromHeldMouse(at, Vector2(0.0f, 0.0f), false);
    EXPECT_EQ(still.phase, sprite_ui::kUIPhaseStationary);
    EXPECT_EQ(still.fingerId, 9999);
    EXPECT_EQ(still.deltaTime, 0.125f);
    EXPECT_EQ(zorpUITouchRecord::FromHeldMouse(at, Vector2(1.0f, 0.0f), false).phase,
              sprite_ui::kUIPhaseMoved);
    EXPECT_EQ(zorpUITouchRecord::FromHeldMouse(at, Vector2(0.0f, 0.0f), true).phase,
              sprite_ui::kUIPhaseEnded);
    EXPECT_EQ(zorpUITouchRecord::FromHeldMouse(at, Vector2(4.0f, 2.0f), true).phase,
              sprite_ui::kUIPhaseEnded);
    zorpUIClock::deltaTime = zorpUIClock::kInitialDeltaTime;
}

TEST(UITouchRecordTest, TheTextNamesThePhaseAndEveryField)
{
    const zorpUITouchRecord record =
        zorpUITouchRecord::Make(sprite_ui::kUIPhaseMoved, 3, Vector2(1.0f, 2.0f), Vector2(0.0f, 0.0f), 0.5f);
    const std::string text = record.ToString()->ToUtf8();
    EXPECT_EQ(text.rfind("Moved | 3 | ", 0), 0u) << text;
    EXPECT_NE(text.find("0.5"), std::string::npos) << text;
    const zorpUITouchRecord zero{};
    EXPECT_EQ(zero.ToString()->ToUtf8().rfind("Began | 0 | ", 0), 0u);
}

// Through the manager: the record an item gets from the mouse.
TEST_F(UITest, TheMouseRecordIsStationaryAtThePressPointMovedOffItAndEndedOnRelease)
{
    NewCamera("Camera", 0);
    zorpUIItem* item = NewItem("A", 0.0f);
    NewManager();
    MouseDown(kCentreX, kCentreY);
    World().Step();
    ASSERT_TRUE(item->get_IsPressed());
    EXPECT_EQ(item->get_CurrentTouch().phase, sprite_ui::kUIPhaseBegan);
    EXPECT_EQ(item->get_CurrentTouch().fingerId, zorpUITouchRecord::kMouseFingerId);
    World().Step();
    EXPECT_EQ(item->get_CurrentTouch().phase, sprite_ui::kUIPhaseStationary);
    MouseMove(kCentreX + 1.0f, kCentreY);
    World().Step();
    EXPECT_EQ(item->get_CurrentTouch().phase, sprite_ui::kUIPhaseMoved);
    EXPECT_EQ(item->get_CurrentTouch().deltaPosition.x, -1.0f) << "press position minus the mouse";
    MouseUp();
    World().Step();
    EXPECT_EQ(item->get_CurrentTouch().phase, sprite_ui::kUIPhaseEnded);
    EXPECT_FALSE(item->get_IsPressed());
}
} // namespace
} // namespace sprite_ui_test
