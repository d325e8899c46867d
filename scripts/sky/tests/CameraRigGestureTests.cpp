// The camera rig's touch gestures on the script world: drag steps scaled by
// the zoom and the anchor, the pitch clamp, the release's spring-back and
// coasts, and the two-finger pinch and twist read from the scene
// controller's finger slots.
#include "scripts/sky/tests/PageTestScene.h"

#include "scripts/sky/SkyConstants.h"

#include <cmath>

using namespace sky_test;
using app_scripts::CameraRig;
using OrvexEngine::Vector2;

namespace
{
class CameraRigGestureTest : public PageWorldTest
{
protected:
    void SetUp() override
    {
        PageWorldTest::SetUp();
        m_Scene = BuildPageScene(World(), 1);
        m_Controller = m_Scene.rig.controller;
        m_Controller->touchPositions = zembla::Array<Vector2>::New(10);
        m_Rig = m_Scene.rig.rig;
        m_Rig->dragSpeed = 1.0f;
        m_Rig->pitchLimit = 1000.0f;
        m_Rig->zoom = 20.0f;
        m_Rig->zoomTarget = 20.0f;
        m_Rig->zoomMin = 5.0f;
        m_Rig->zoomMax = 40.0f;
        m_Rig->spinMin = -45.0f;
        m_Rig->spinMax = 45.0f;
        World().Step();
        // The page's entry asked for its zoom; the gestures start at 20.
        m_Rig->zoom = 20.0f;
        m_Rig->zoomTarget = 20.0f;
        m_Rig->zoomVelocity = 0.0f;
        m_Rig->StopAutoTurn();
        m_Rig->headingTarget = 0.0f;
        m_Rig->pitchTarget = 0.0f;
    }
    // Two fingers at the distance and the direction (degrees) of the line
    // from the second to the first.
    void Fingers(float distance, float degrees)
    {
        const float radians = degrees / 57.29578f;
        const Vector2 second(100.0f, 100.0f);
        (*m_Controller->touchPositions)[1] = second;
        (*m_Controller->touchPositions)[0] =
            Vector2(second.x + distance * std::cos(radians), second.y + distance * std::sin(radians));
        m_Controller->touchCount = 2;
    }
    // A drag step's own step, run without a coroutine of the engine.
    void Step(float dx, float dy) { m_Rig->DragStep(dx, dy)->MoveNext(); }
    // The pitch target's change in each frame of a coast started now.
    std::vector<float> PitchSteps(Vector2 delta)
    {
        m_Rig->dragDelta = delta;
        std::vector<float> steps;
        float last = m_Rig->pitchTarget;
        m_Rig->StartCoroutine(m_Rig->PitchCoast());
        while (!m_Rig->pitchCoastIdle && steps.size() < 100)
        {
            steps.push_back(m_Rig->pitchTarget - last);
            last = m_Rig->pitchTarget;
            World().Step();
        }
        return steps;
    }

    PageScene m_Scene;
    app_scripts::SceneController* m_Controller = nullptr;
    CameraRig* m_Rig = nullptr;
};
} // namespace

TEST_F(CameraRigGestureTest, ADragStepTurnsByTheStepScaledByTheZoomAndTheAnchor)
{
    const struct
    {
        bool anchored;
        float zoom;
        float heading;
    } cases[] = {{false, 20.0f, 10.0f}, {false, 5.0f, 2.5f}, {true, 20.0f, 0.5f}};
    for (const auto& c : cases)
    {
        m_Rig->anchored = c.anchored;
        m_Rig->zoom = c.zoom;
        m_Rig->headingTarget = 0.0f;
        Step(10.0f, 0.0f);
        EXPECT_NEAR(m_Rig->headingTarget, c.heading, 1e-5f) << c.zoom << c.anchored;
        EXPECT_NEAR(m_Rig->dragDelta.x, c.heading, 1e-5f);
        EXPECT_EQ(m_Rig->dragDelta.y, 0.0f);
    }
}

TEST_F(CameraRigGestureTest, AnAnchoredReleaseSpringsBackToWhereTheDragBegan)
{
    m_Rig->anchored = true;
    m_Rig->headingTarget = 30.0f;
    m_Rig->pitchTarget = -5.0f;
    m_Controller->touchCount = 1;
    m_Rig->StartCoroutine(m_Rig->DragBegin());
    EXPECT_TRUE(m_Rig->dragging && m_Rig->targetsSaved);
    EXPECT_TRUE(m_Rig->headingCoastStop && m_Rig->pitchCoastStop);
    m_Rig->StartCoroutine(m_Rig->DragStep(10.0f, 10.0f));
    EXPECT_NEAR(m_Rig->headingTarget, 30.5f, 1e-5f);
    World().Step(3);
    EXPECT_TRUE(m_Rig->dragging) << "the drag lasts while a finger is down";
    // The last finger lifts: the drag begin's wait ends the drag.
    m_Controller->touchCount = 0;
    World().Step();
    EXPECT_FALSE(m_Rig->dragging || m_Rig->targetsSaved);
    EXPECT_FLOAT_EQ(m_Rig->headingTarget, 30.0f);
    EXPECT_FLOAT_EQ(m_Rig->pitchTarget, -5.0f);
}

TEST_F(CameraRigGestureTest, ThePitchTargetIsHeldWithinThePitchLimit)
{
    m_Rig->pitchLimit = 60.0f;
    const struct
    {
        float dy;
        float pitch;
    } cases[] = {{100.0f, 60.0f}, {-300.0f, -60.0f}, {30.0f, -30.0f}};
    for (const auto& c : cases)
    {
        Step(0.0f, c.dy);
        EXPECT_FLOAT_EQ(m_Rig->pitchTarget, c.pitch) << c.dy;
    }
}

TEST_F(CameraRigGestureTest, ThePitchCoastStartsAboveFiveAndDecaysToNothing)
{
    EXPECT_TRUE(PitchSteps(Vector2(0.0f, 8.0f)).empty()) << "4 is not above 5";
    EXPECT_EQ(m_Rig->pitchTarget, 0.0f);

    std::vector<float> expected = {11.0f, 7.0f};
    for (float s = 6.5f; s > 0.25f; s -= 0.5f)
        expected.push_back(s);
    expected.push_back(0.0f);
    const std::vector<float> steps = PitchSteps(Vector2(0.0f, 30.0f));
    ASSERT_EQ(steps.size(), expected.size());
    for (size_t i = 0; i < steps.size(); ++i)
        EXPECT_NEAR(steps[i], expected[i], 1e-4f) << i;

    // Downwards the same amounts take the target down.
    m_Rig->pitchTarget = 0.0f;
    PitchSteps(Vector2(0.0f, -30.0f));
    EXPECT_NEAR(m_Rig->pitchTarget, -63.5f, 1e-3f);
}

TEST_F(CameraRigGestureTest, TheHeadingCoastStartsAtThirtyAtMostAndLosesATenthEachFrame)
{
    m_Rig->dragDelta = Vector2(-100.0f, 0.0f);
    m_Rig->StartCoroutine(m_Rig->HeadingCoast());
    EXPECT_FLOAT_EQ(m_Rig->headingCoastSpeed, 29.9f);
    EXPECT_NEAR(m_Rig->headingTarget, -29.9f, 1e-4f);
    World().Step();
    EXPECT_NEAR(m_Rig->headingTarget, -29.9f - 29.8f, 1e-3f);
    World().Step();
    EXPECT_NEAR(m_Rig->headingTarget, -29.9f - 29.8f - 29.7f, 1e-3f);

    // A new press stops it at its next step.
    m_Controller->touchCount = 1;
    m_Rig->StartCoroutine(m_Rig->DragBegin());
    const float stopped = m_Rig->headingTarget;
    World().Step();
    EXPECT_TRUE(m_Rig->headingCoastIdle);
    EXPECT_EQ(m_Rig->headingTarget, stopped);
    m_Rig->ForgetSavedTargets();
    EXPECT_FALSE(m_Rig->dragging || m_Rig->targetsSaved);
}

TEST_F(CameraRigGestureTest, OnTheDayPageDragStepsMoveNothingAndTheReleaseStartsNoCoast)
{
    m_Scene.carousel->pageTag = zembla::String::FromUtf16(app_scripts::kPageTag3);
    m_Rig->StartCoroutine(m_Rig->DragStep(10.0f, 30.0f));
    EXPECT_EQ(m_Rig->headingTarget, 0.0f);
    EXPECT_EQ(m_Rig->pitchTarget, 0.0f);
    EXPECT_EQ(m_Rig->dragDelta.x, 0.0f);
    EXPECT_EQ(m_Rig->dragDelta.y, 0.0f);
    m_Rig->DragEnd();
    World().Step(5);
    EXPECT_EQ(m_Rig->headingTarget, 0.0f);
    EXPECT_EQ(m_Rig->pitchTarget, 0.0f);
    EXPECT_TRUE(m_Rig->headingCoastIdle && m_Rig->pitchCoastIdle);
}

TEST_F(CameraRigGestureTest, APinchTwistsTheSpinAndATurnAcrossTheHalfTurnIsNoTwist)
{
    const struct
    {
        float from;
        float to;
        float spin;
    } cases[] = {{10.0f, 20.0f, 10.0f}, {175.0f, -175.0f, 0.0f}, {0.0f, 80.0f, 45.0f}};
    for (const auto& c : cases)
    {
        Fingers(50.0f, c.from);
        m_Rig->spinTarget = 0.0f;
        m_Rig->StartCoroutine(m_Rig->PinchTwist());
        EXPECT_TRUE(m_Rig->pinching);
        EXPECT_NEAR(m_Rig->spinTarget, 0.0f, 1e-4f);
        Fingers(50.0f, c.to);
        World().Step();
        EXPECT_NEAR(m_Rig->spinTarget, c.spin, 1e-3f) << c.from << " to " << c.to;
        EXPECT_NEAR(m_Rig->twistDelta, c.from == 175.0f ? 0.0f : c.to - c.from, 1e-3f);
        // The release springs the spin back.
        m_Rig->EndPinch();
        EXPECT_EQ(m_Rig->spinTarget, 0.0f);
        World().StepSeconds(0.4);
        EXPECT_FALSE(m_Rig->pinching);
    }
}

TEST_F(CameraRigGestureTest, SpreadingTheFingersLowersTheZoomTargetWithinItsBounds)
{
    const struct
    {
        float start;
        float spread;
        float zoom;
    } cases[] = {{20.0f, 20.0f, 19.0f}, {20.0f, -40.0f, 22.0f}, {5.5f, 20.0f, 5.0f}, {39.5f, -20.0f, 40.0f}};
    for (const auto& c : cases)
    {
        m_Rig->zoomTarget = c.start;
        Fingers(100.0f, 30.0f);
        m_Rig->StartCoroutine(m_Rig->PinchTwist());
        Fingers(100.0f + c.spread, 30.0f);
        World().Step();
        EXPECT_NEAR(m_Rig->zoomTarget, c.zoom, 1e-4f) << c.start << " " << c.spread;
        m_Controller->touchCount = 1;
        World().StepSeconds(0.4);
    }
}

TEST_F(CameraRigGestureTest, APinchWaitsForTheSecondFingerAndAPressSoonAfterItsEndStartsNone)
{
    // No second finger yet: slot 1 is still zero.
    m_Controller->touchCount = 2;
    (*m_Controller->touchPositions)[0] = Vector2(200.0f, 100.0f);
    (*m_Controller->touchPositions)[1] = Vector2(0.0f, 0.0f);
    m_Rig->StartCoroutine(m_Rig->PinchTwist());
    World().Step(3);
    EXPECT_EQ(m_Rig->pinchDistance, 0.0f);
    Fingers(100.0f, 0.0f);
    World().Step();
    EXPECT_FLOAT_EQ(m_Rig->pinchDistance, 100.0f);

    // The fingers lift: the pinch finishes for 0.25 s.
    m_Controller->touchCount = 1;
    World().Step();
    EXPECT_TRUE(m_Rig->pinching);
    World().StepSeconds(0.1);
    Fingers(100.0f, 0.0f);
    m_Rig->StartCoroutine(m_Rig->PinchTwist());
    World().StepSeconds(0.2);
    EXPECT_FALSE(m_Rig->pinching);
    const float zoom = m_Rig->zoomTarget;
    Fingers(140.0f, 0.0f);
    World().Step(2);
    EXPECT_EQ(m_Rig->zoomTarget, zoom) << "the second press started no pinch";
}
