// The swipe tracker on the script world with touches of the platform's view:
// which touch it tracks, when a tracked touch drags the page carousel and
// when it settles it, the lock above the bottom quarter and the resets.
#include "scripts/sky/tests/PageTestScene.h"

#include "Platform/Zembla/ClassBuilder.h"
#include "Runtime/Player/Settings/ScreenManager.h"
#include "managed/OrvexEngine/Camera.h"

#include <cstdio>

using namespace sky_test;
using app_scripts::SwipeTracker;
using script_world::Finger;
using script_world::ScriptWorld;
using Calls = std::vector<std::string>;

namespace
{
// A carousel that notes the drag steps and settles it is given.
class CarouselProbe final : public app_scripts::PageCarousel
{
    ZEMBLA_CLASS(CarouselProbe, app_scripts::PageCarousel)
public:
    // Start and Update do nothing, so the carousel's own frame work stays out of the tests and the
    // probe notes a line just when Drag or Settle is called on it.
    void Start() override {}
    void Update() override {}
    // Two decimals are enough to tell the steps apart: a move of 10 pixels at the drag scale of
    // 0.02 is noted as "drag 0.20".
    void Drag(float delta) override
    {
        char text[32];
        std::snprintf(text, sizeof(text), "drag %.2f", delta);
        PageCalls().push_back(text);
    }
    // The two wordings let a test that expects a plain "settle" also check that keepLocked was
    // false.
    void Settle(bool keepLocked) override { PageCalls().push_back(keepLocked ? "settle kept" : "settle"); }
};

void ZemblaDescribe(zembla::ClassBuilder<CarouselProbe>& c)
{
    c.Name("SkyTests", "CarouselProbe").Image("AppScripts");
}
ZEMBLA_REGISTER(CarouselProbe);

// Reports the script world's own screen size, so the heights worked out from kScreenHeight below
// mean the same to code that asks the screen manager.
class SwipeScreen : public ScreenManager
{
public:
    int GetWidth() const override { return ScriptWorld::kScreenWidth; }
    int GetHeight() const override { return ScriptWorld::kScreenHeight; }
};

// In pixels. The distance must exceed it: a finger 20 pixels from its start does not drag yet, one
// at 30 does.
constexpr float kThreshold = 20.0f;
// Heights as fractions of the screen.
constexpr float kLow = ScriptWorld::kScreenHeight * 0.1f;
constexpr float kMiddle = ScriptWorld::kScreenHeight * 0.5f;
// The border itself belongs to neither side: a touch exactly here is not claimed and does not
// lock, while one pixel lower is claimed.
constexpr float kLine = ScriptWorld::kScreenHeight * 0.25f;

class SwipeTrackerTest : public PageWorldTest
{
protected:
    void SetUp() override
    {
        // TearDown puts back null, so the fixture can only restore the state it found if no
        // manager was set before.
        ASSERT_EQ(GetScreenManagerPtr(), nullptr);
        // Set before the base SetUp, so the world and the page scene are built with the screen
        // size already in place.
        SetScreenManager(new SwipeScreen);
        PageWorldTest::SetUp();
        m_Scene = BuildPageScene(World(), 3);
        m_Carousel = World().AddScript<CarouselProbe>(World().NewObject("CarouselProbe"));
        m_Swipe = m_Scene.swipe;
        m_Swipe->touchCamera = World().NewObject("TouchCamera")->AddComponent<OrvexEngine::Camera>();
        // Switched off here so that a test can see the tracker's loop switch it on.
        m_Swipe->touchCamera->set_enabled(false);
        m_Swipe->dragThreshold = kThreshold;
        // Enabled after its camera and threshold are set, so the step that follows runs the
        // tracker with both in place.
        m_Swipe->set_enabled(true);
        World().Step();
        // Drops what building and starting the scene noted; the tests compare the whole list from
        // here on.
        PageCalls().clear();
    }
    void TearDown() override
    {
        // The world goes first, so scripts that are torn down with it still find a screen manager.
        PageWorldTest::TearDown();
        SetScreenManager(nullptr);
    }
    // The tracker's loop runs from two seconds after its start.
    void StartLoop() { World().StepSeconds(2.05); }
    // Hands over the touches and runs one frame, so the tracker has seen this phase by the time
    // the call returns. Moved and Ended work the same way.
    void Began(const std::vector<Finger>& fingers)
    {
        World().TouchesBegan(fingers);
        World().Step();
    }
    void Moved(const std::vector<Finger>& fingers)
    {
        World().TouchesMoved(fingers);
        World().Step();
    }
    void Ended(const std::vector<int>& ids)
    {
        World().TouchesEnded(ids);
        World().Step();
    }
    // Entry 0 holds the tracked touch's index in the frame's touch list, not its finger id; 7
    // stands for no touch. The array is null until the loop has started, so call StartLoop first.
    int32_t Tracked() const { return (*m_Swipe->activeTouch)[0]; }

    PageScene m_Scene;
    CarouselProbe* m_Carousel = nullptr;
    SwipeTracker* m_Swipe = nullptr;
};
} // namespace

TEST_F(SwipeTrackerTest, TheLoopStartsTwoSecondsAfterTheStartWithTheTouchCamera)
{
    EXPECT_TRUE(m_Swipe->activeTouch.IsNull());
    // With the frame SetUp ran this is still short of two seconds, so the array must not exist
    // yet.
    World().StepSeconds(1.9);
    EXPECT_TRUE(m_Swipe->activeTouch.IsNull());
    StartLoop();
    ASSERT_FALSE(m_Swipe->activeTouch.IsNull());
    EXPECT_EQ(m_Swipe->activeTouch->Length(), 10);
    EXPECT_TRUE(m_Swipe->touchCamera->get_enabled());
    EXPECT_TRUE(m_Swipe->running);
    EXPECT_FLOAT_EQ(m_Swipe->dragScale, 0.02f);
    EXPECT_FLOAT_EQ(m_Swipe->dragGain, 1.0f);
}

TEST_F(SwipeTrackerTest, ALowTouchDragsFromItsFirstMovePastTheThresholdAndSettlesOnceAtTheEnd)
{
    StartLoop();
    // Both flags are raised by hand so the test can see that the drag lowers them.
    m_Carousel->introOpen = true;
    m_Scene.rig.rig->targetsSaved = true;
    Began({Finger{1, 100.0f, kLow}});
    EXPECT_EQ(Tracked(), 0);
    EXPECT_TRUE(m_Swipe->touchBegun);
    // Steps 1 and 2 reach 10 and 20 pixels and do not drag; step 3, at 30, is the first past the
    // threshold. Steps 3 to 6 give the four drags expected below, each for its own 10 pixels: the
    // 20 covered earlier are not made up.
    for (int step = 1; step <= 6; ++step)
    {
        Moved({Finger{1, 100.0f + 10.0f * step, kLow}});
        EXPECT_EQ(m_Swipe->dragging, 10.0f * step > kThreshold) << step;
    }
    EXPECT_FALSE(m_Carousel->introOpen);
    EXPECT_FALSE(m_Scene.rig.rig->targetsSaved);
    EXPECT_FLOAT_EQ(m_Swipe->lastDeltaX, 10.0f);
    Ended({1});
    // The further frames would show a second settle if the end of the touch were handled more than
    // once.
    World().Step(3);
    EXPECT_EQ(PageCalls(), Calls({"drag 0.20", "drag 0.20", "drag 0.20", "drag 0.20", "settle"}));
    EXPECT_FALSE(m_Swipe->dragging || m_Swipe->touchBegun);
}

TEST_F(SwipeTrackerTest, ATouchAboveTheLineLocksUntilATouchEndsAndOneOnTheLineDoesNeither)
{
    const struct
    {
        float y;
        bool locks;
        bool claims;
    } cases[] = {{kMiddle, true, false}, {kLine, false, false}, {kLine - 1.0f, false, true}};
    // The loop already runs after the first case, so later StartLoop calls just let two more
    // seconds pass without touches.
    for (const auto& c : cases)
    {
        StartLoop();
        Began({Finger{1, 100.0f, c.y}, Finger{2, 200.0f, kLow}});
        EXPECT_EQ(m_Swipe->locked, c.locks) << c.y;
        // The low second touch is taken unless the first locked or claimed.
        EXPECT_EQ(Tracked(), c.locks ? 7 : (c.claims ? 0 : 1)) << c.y;
        // Finger 2 moves 60 pixels, well past the threshold, so a drag is noted exactly when the
        // tracker holds that finger and not finger 1.
        Moved({Finger{2, 260.0f, kLow}});
        EXPECT_EQ(PageCalls().empty(), c.locks || c.claims) << c.y;
        Ended({1});
        EXPECT_FALSE(m_Swipe->locked);
        // Unlocked in the same frame, the low touch (index 1 in it) is
        // claimed next.
        if (c.locks)
        {
            EXPECT_EQ(Tracked(), 1);
        }
        Ended({2});
        // Frames without touches let the tracker reset before the next case begins.
        World().Step(2);
        PageCalls().clear();
    }
}

TEST_F(SwipeTrackerTest, AFrameWithoutTouchesResetsOnceUntilTouchesAreSeenAgain)
{
    StartLoop();
    Began({Finger{1, 100.0f, kLow}});
    Ended({1});
    World().Step();
    EXPECT_TRUE(m_Swipe->resetDone);
    for (int32_t entry : *m_Swipe->activeTouch)
        EXPECT_EQ(entry, 7);
    (*m_Swipe->activeTouch)[3] = 0;
    // The 0 put into entry 3 is a marker: a reset writes 7 there, so its survival over three empty
    // frames shows that none ran.
    World().Step(3);
    EXPECT_EQ((*m_Swipe->activeTouch)[3], 0) << "no second reset";
    // This touch locks and is not claimed, yet seeing it is enough to make the next empty frame
    // reset again.
    Began({Finger{2, 100.0f, kMiddle}});
    EXPECT_FALSE(m_Swipe->resetDone);
    Ended({2});
    World().Step();
    EXPECT_EQ((*m_Swipe->activeTouch)[3], 7);
}

TEST_F(SwipeTrackerTest, SuspendingDuringADragEndsItAtTheNextFrame)
{
    StartLoop();
    Began({Finger{1, 100.0f, kLow}});
    // A single move of 50 pixels passes the threshold at once and gives 50 x 0.02 = 1.00.
    Moved({Finger{1, 150.0f, kLow}});
    ASSERT_TRUE(m_Swipe->dragging);
    m_Swipe->suspended = true;
    // The finger is still down here, so the settle comes from the suspension and not from the end
    // of a touch.
    World().Step();
    EXPECT_FALSE(m_Swipe->dragging);
    EXPECT_EQ(PageCalls(), Calls({"drag 1.00", "settle"}));
    Moved({Finger{1, 200.0f, kLow}});
    EXPECT_EQ(PageCalls().size(), 2u) << "a suspended tracker sees no touches";
    EXPECT_EQ(m_Swipe->touchCount, 1);
}

TEST_F(SwipeTrackerTest, TouchesPastTheTenthAreSkippedAndTheLoopGoesOn)
{
    StartLoop();
    std::vector<Finger> fingers;
    // Ten touches on the line neither lock nor get claimed, so nothing stops the search before it
    // reaches the tenth.
    for (int id = 0; id < 10; ++id)
        fingers.push_back(Finger{id + 1, 10.0f * id, kLine});
    fingers.push_back(Finger{11, 200.0f, kLow});
    Began(fingers);
    EXPECT_EQ(m_Swipe->touchCount, 11);
    EXPECT_EQ(Tracked(), 7) << "the low eleventh touch is not looked at";
    EXPECT_FALSE(m_Swipe->touchBegun);
    std::vector<int> ids;
    for (const Finger& finger : fingers)
        ids.push_back(finger.id);
    Ended(ids);
    World().Step();
    // A new touch that is claimed and dragged shows that the loop survived a frame with more
    // touches than activeTouch has entries.
    Began({Finger{12, 100.0f, kLow}});
    Moved({Finger{12, 150.0f, kLow}});
    EXPECT_EQ(PageCalls(), Calls({"drag 1.00"}));
}

// A tap high on the screen that opens a view suspends the tracker in the
// frame it ends, so the tracker never sees that end: the lock it set must not
// outlast the touch, or the first swipe after the view closes is lost.
TEST_F(SwipeTrackerTest, ALockWhoseTouchEndedWhileSuspendedDoesNotOutlastIt)
{
    StartLoop();
    Began({Finger{1, 100.0f, kMiddle}});
    ASSERT_TRUE(m_Swipe->locked);
    m_Swipe->suspended = true;
    Ended({1});
    World().Step(2);
    m_Swipe->suspended = false;
    Began({Finger{2, 100.0f, kLow}});
    // The lock is gone in the very frame the new touch begins, so its next move drags: 60 x 0.02 =
    // 1.20.
    EXPECT_FALSE(m_Swipe->locked);
    Moved({Finger{2, 160.0f, kLow}});
    EXPECT_EQ(PageCalls(), Calls({"drag 1.20"}));
}
