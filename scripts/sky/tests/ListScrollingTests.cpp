/*
 * Tests how the scene controller scrolls the entry list: clamping to the margins, the glide after
 * a fling, the drag, and the follower that eases the list root towards the scroll position. Open
 * builds a controller and a presenter with a given number of rows; the tests then set the
 * controller's public fields, start its coroutines and step the world. StartCoroutine runs a
 * coroutine up to its first wait at once, so effects are often checked before a frame has passed.
 * The position is counted in rows, and drag and coast both write it while the follower only reads
 * it. TearDown has to wind the coroutines down before the world goes.
 */
#include "scripts/sky/tests/SkyTestScene.h"

#include "managed/OrvexEngine/Math/Mathf.h"
#include "managed/OrvexEngine/Time.h"
#include "scripts/sky/EntryListPresenter.h"
#include "scripts/sky/SceneController.h"

#include <limits>

using app_scripts::EntryListPresenter;
using app_scripts::SceneController;
using OrvexEngine::Vector2;
using OrvexEngine::Vector3;

namespace
{
// A scene controller with the entry list open in view mode 1 over a list of
// the given rows, its root at the origin.
class ListScrollingTest : public sky_test::SkyWorldTest
{
protected:
    void Open(int32_t rows)
    {
        m_Controller = sky_test::AddController(World(), World().NewObject("SceneController"));
        m_Presenter = World().AddScript<EntryListPresenter>(World().NewObject("Entries"));
        // The tests use the array for its length alone, as the number of rows; no entry is filled
        // in.
        m_Presenter->entries = zembla::Array<zembla::Ref<app_scripts::EntryRecord>>::New(rows);
        m_Controller->listRoot = World().NewObject("ListRoot")->get_transform();
        m_Controller->viewMode = 1;
        m_Controller->listActive = true;
        // One frame passes before a test acts, so the new scripts' first-frame work does not
        // overwrite what the test sets.
        World().Step();
    }
    // The list closed and the followers ended, so that no coroutine is still
    // waiting when the world goes.
    void TearDown() override
    {
        // A test that stopped before Open made a controller has nothing to wind down.
        if (m_Controller != nullptr)
        {
            m_Controller->listActive = false;
            // A finger on the screen ends a coast that is still gliding; the 1.5 s then outlast
            // the follower's one-second linger after the list closes.
            m_Controller->fingerDown = true;
            World().StepSeconds(1.5);
            m_Controller->listFollowActive = false;
            World().Step(2);
        }
        sky_test::SkyWorldTest::TearDown();
    }
    float RootY() const { return m_Controller->listRoot->get_localPosition().y; }
    float Dt() { return static_cast<float>(World().FrameSeconds()); }

    SceneController* m_Controller = nullptr;
    EntryListPresenter* m_Presenter = nullptr;
};
} // namespace

TEST_F(ListScrollingTest, TheControllerStartsWithItsSmoothTimeAndMargin)
{
    Open(10);
    EXPECT_FLOAT_EQ(m_Controller->listSmoothTime, 0.1f);
    EXPECT_FLOAT_EQ(m_Controller->listEdgeMargin, 2.0f);
}

TEST_F(ListScrollingTest, ClampKeepsThePositionWithinTheMarginsAndTheUpperBoundWinsOnShortLists)
{
    struct Case
    {
        int32_t rows;
        float position;
        float expected;
    };
    // The margin is 2 rows at either end, so ten rows allow 2 to 8. With three rows the bounds
    // cross, 2 below and 3 - 2 = 1 above, and the upper one is applied last, giving 1.
    const Case cases[] = {
        {10, 0.0f, 2.0f}, {10, 5.5f, 5.5f}, {10, 9.5f, 8.0f}, {3, 0.0f, 1.0f}, {3, 4.0f, 1.0f}};
    Open(10);
    for (const Case& c : cases)
    {
        m_Presenter->entries = zembla::Array<zembla::Ref<app_scripts::EntryRecord>>::New(c.rows);
        m_Controller->listPosition = c.position;
        m_Controller->ClampListPosition();
        EXPECT_FLOAT_EQ(m_Controller->listPosition, c.expected) << c.rows << " rows from " << c.position;
    }
    // A closed list is left alone.
    m_Controller->listActive = false;
    m_Controller->listPosition = -3.0f;
    m_Controller->ClampListPosition();
    EXPECT_FLOAT_EQ(m_Controller->listPosition, -3.0f);
}

TEST_F(ListScrollingTest, AFlingGlidesForAboutASecondFadingWithTheTimeLeft)
{
    Open(100);
    m_Controller->listPosition = 50.0f;
    m_Controller->StartCoroutine(m_Controller->Coast(0.0f, 40.0f));
    const float dt = Dt();
    // The coroutine has already moved the list once when StartCoroutine returns. The time left is
    // reduced before it is used, so this first move is 0.2 times slightly less than one second.
    EXPECT_NEAR(m_Controller->listPosition, 50.0f + 40.0f * 0.005f * m_Controller->coastTime, 1e-4f);
    EXPECT_NEAR(m_Controller->coastTime, 1.0f - OrvexEngine::Time::get_deltaTime(), 1e-6f);
    float previous = m_Controller->listPosition;
    // The move made by StartCoroutine counts as the first frame. The limit of 200 keeps a coast
    // that does not end from hanging the test.
    int frames = 1;
    while (m_Controller->coastTime > 0.0f && frames < 200)
    {
        World().Step();
        ++frames;
        // Each frame adds the delta times the time left after the frame.
        EXPECT_NEAR(m_Controller->listPosition - previous, 40.0f * 0.005f * m_Controller->coastTime, 1e-4f)
            << "frame " << frames;
        previous = m_Controller->listPosition;
    }
    // The time left falls evenly from 1 to 0, so its average is a half over 1 / dt frames. With a
    // dt of 0.02, for example, the glide is 0.2 * 0.5 * 50 = 5 rows.
    EXPECT_NEAR(frames * dt, 1.0f, 2.0f * dt);
    // The whole glide: the delta times the time left summed over the frames.
    EXPECT_NEAR(m_Controller->listPosition - 50.0f, 40.0f * 0.005f * 0.5f / dt, 0.3f);
    World().Step(3);
    EXPECT_FLOAT_EQ(m_Controller->listPosition, previous);
}

TEST_F(ListScrollingTest, PastTheLowerEndTheCoastStopsAndPastTheUpperEndItTurnsBackOnce)
{
    Open(10);
    // A delta of -200 moves at most one row a frame, enough to carry 2.5 below the bound of 2 in
    // the first move. The coast then stops where it is: the position is not pulled back to the
    // bound.
    m_Controller->listPosition = 2.5f;
    m_Controller->StartCoroutine(m_Controller->Coast(0.0f, -200.0f));
    const float stoppedAt = m_Controller->listPosition;
    EXPECT_LT(stoppedAt, 2.0f);
    EXPECT_TRUE(m_Controller->edgeHit);
    EXPECT_EQ(m_Controller->coastVelocity, 0.0f);
    World().Step(10);
    EXPECT_FLOAT_EQ(m_Controller->listPosition, stoppedAt);

    m_Controller->listPosition = 7.5f;
    m_Controller->StartCoroutine(m_Controller->Coast(0.0f, 200.0f));
    EXPECT_GT(m_Controller->listPosition, 8.0f);
    // Past the upper bound of 8 the velocity becomes a tenth of itself with the sign turned, 200
    // to -20. It is still -20 ten frames later, so the turn is not repeated.
    EXPECT_FLOAT_EQ(m_Controller->coastVelocity, -20.0f);
    const float turnedAt = m_Controller->listPosition;
    World().Step(10);
    EXPECT_LT(m_Controller->listPosition, turnedAt);
    EXPECT_FLOAT_EQ(m_Controller->coastVelocity, -20.0f);
}

TEST_F(ListScrollingTest, AFingerOrLockedRowsStopTheCoastAtTheNextFrameAndOtherViewsDoNotCoast)
{
    Open(100);
    m_Controller->listPosition = 50.0f;
    m_Controller->StartCoroutine(m_Controller->Coast(0.0f, 40.0f));
    World().Step();
    m_Controller->fingerDown = true;
    const float held = m_Controller->listPosition;
    World().Step(5);
    EXPECT_FLOAT_EQ(m_Controller->listPosition, held);
    // Time is left over, which shows that the finger ended the coast and not its running out.
    EXPECT_GT(m_Controller->coastTime, 0.0f);

    m_Controller->fingerDown = false;
    m_Controller->StartCoroutine(m_Controller->Coast(0.0f, 40.0f));
    m_Presenter->rowsLocked = true;
    const float locked = m_Controller->listPosition;
    World().Step(5);
    EXPECT_FLOAT_EQ(m_Controller->listPosition, locked);

    m_Presenter->rowsLocked = false;
    m_Controller->viewMode = 0;
    // With the time set to 0 beforehand, the last check shows that in view mode 0 the coast does
    // not even set its time to 1.
    m_Controller->coastTime = 0.0f;
    m_Controller->StartCoroutine(m_Controller->Coast(0.0f, 40.0f));
    World().Step(5);
    EXPECT_FLOAT_EQ(m_Controller->listPosition, locked);
    EXPECT_EQ(m_Controller->coastTime, 0.0f);
}

TEST_F(ListScrollingTest, TheDragMovesWithTheSwipeUntilTheListClosesAndTheFollowerLingersASecond)
{
    Open(10);
    m_Controller->listPosition = 4.0f;
    m_Controller->swipeDelta = Vector2(0.0f, 10.0f);
    m_Controller->StartCoroutine(m_Controller->RunDragScroll());
    EXPECT_TRUE(m_Controller->dragScrollActive);
    EXPECT_TRUE(m_Controller->listFollowActive);
    World().Step();
    // Starting the drag and running one frame add a single increment between them, 2 * 10 * 0.015
    // = 0.3.
    EXPECT_NEAR(m_Controller->listPosition, 4.0f + 2.0f * 10.0f * 0.015f, 1e-5f);
    m_Controller->dragScrollPaused = true;
    World().Step(3);
    EXPECT_NEAR(m_Controller->listPosition, 4.3f, 1e-5f);

    m_Controller->listActive = false;
    World().Step();
    EXPECT_FALSE(m_Controller->dragScrollActive);
    EXPECT_TRUE(m_Controller->listFollowActive);
    // The drag ends in the frame after the list closes, but the follower goes on for about a
    // second, so that the root can settle.
    World().StepSeconds(1.1);
    EXPECT_FALSE(m_Controller->listFollowActive);
    // Ended, the follower no longer moves the root.
    const float rootY = RootY();
    m_Controller->listPosition = 9.0f;
    World().Step(3);
    EXPECT_FLOAT_EQ(RootY(), rootY);
}

TEST_F(ListScrollingTest, ReopeningWithinTheSecondKeepsTheFollower)
{
    Open(10);
    m_Controller->StartCoroutine(m_Controller->RunDragScroll());
    // The drag loop sees the closed list and ends, while the follower is still in its last second.
    // Reopening must cancel that countdown: 1.5 s later it would have run out.
    m_Controller->listActive = false;
    World().Step();
    m_Controller->listActive = true;
    m_Controller->StartCoroutine(m_Controller->RunDragScroll());
    World().StepSeconds(1.5);
    EXPECT_TRUE(m_Controller->dragScrollActive);
    EXPECT_TRUE(m_Controller->listFollowActive);
}

TEST_F(ListScrollingTest, OpeningTheListTwiceRunsOneFollowerSmoothingTheRootTowardsThePosition)
{
    Open(10);
    m_Controller->listRoot->set_localPosition(Vector3(3.0f, 0.0f, 5.0f));
    m_Controller->listPosition = 4.0f;
    m_Controller->StartCoroutine(m_Controller->RunDragScroll());
    m_Controller->StartCoroutine(m_Controller->RunDragScroll());
    const float infinity = std::numeric_limits<float>::infinity();
    // The expected path is worked out beside the controller's with the same smoothing call and its
    // own velocity. A second follower would smooth twice a frame, and the two paths would part at
    // once.
    float velocity = 0.0f;
    float expected = OrvexEngine::Mathf::SmoothDamp(0.0f, 4.0f, velocity, 0.1f, infinity,
                                                    OrvexEngine::Time::get_deltaTime());
    EXPECT_FLOAT_EQ(RootY(), expected);
    for (int frame = 0; frame < 5; ++frame)
    {
        World().Step();
        expected = OrvexEngine::Mathf::SmoothDamp(expected, 4.0f, velocity, 0.1f, infinity,
                                                  OrvexEngine::Time::get_deltaTime());
        EXPECT_FLOAT_EQ(RootY(), expected) << "frame " << frame;
    }
    EXPECT_FLOAT_EQ(m_Controller->listVelocity, velocity);
    // The follower writes y alone; x and z keep what the scene gave them.
    EXPECT_FLOAT_EQ(m_Controller->listRoot->get_localPosition().x, 3.0f);
    EXPECT_FLOAT_EQ(m_Controller->listRoot->get_localPosition().z, 5.0f);
}
