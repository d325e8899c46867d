#include "scripts/sky/tests/SkyTestScene.h"

#include "Testing/LogCapture.h"
#include "scripts/sky/PathLineView.h"
#include "scripts/sky/SkyConstants.h"

#include <algorithm>
#include <cmath>

using namespace sky_test;
using app_scripts::CameraRig;
using OrvexEngine::Vector3;

namespace
{
using CameraRigTest = SkyWorldTest;

float LocalZ(OrvexEngine::GameObject* gameObject)
{
    return gameObject->get_transform()->get_localPosition().z;
}
} // namespace

TEST_F(CameraRigTest, ConstructionSetsTheRangeAndTheIdleFlags)
{
    RigScene scene = BuildRigScene(World());
    CameraRig* rig = scene.rig;
    EXPECT_EQ(CameraRig::instance.Get(), rig);
    EXPECT_EQ(rig->randomHeadingRange, 360.0f);
    EXPECT_TRUE(rig->pitchCoastIdle && rig->headingCoastIdle && rig->depthTweenIdle && rig->heightTweenIdle);
    EXPECT_FALSE(rig->pitchCoastStop || rig->headingCoastStop || rig->depthTweenStop || rig->heightTweenStop);
    EXPECT_FALSE(rig->anchored || rig->autoTurning || rig->tracking);
}

TEST_F(CameraRigTest, WithoutInputTheAutoTurnRaisesTheHeadingTargetByAQuarterDegreeEveryFifthOfASecond)
{
    RigScene scene = BuildRigScene(World());
    World().Step();
    CameraRig* rig = scene.rig;
    ASSERT_TRUE(rig->autoTurning);
    const float start = rig->headingTarget;
    EXPECT_LE(std::fabs(start), 360.0f + 0.25f);
    World().StepSeconds(10.0);
    EXPECT_NEAR(rig->headingTarget - start, 12.5f, 1e-3f);
    // The heading follows the target without wrapping.
    World().StepSeconds(2.0);
    EXPECT_NEAR(rig->heading, rig->headingTarget, 0.5f);
}

TEST_F(CameraRigTest, StartingTheAutoTurnTwiceSchedulesOneInvocationAndStoppingAlwaysClearsTheFlag)
{
    RigScene scene = BuildRigScene(World());
    CameraRig* rig = scene.rig;
    World().Step();
    rig->StartAutoTurn();
    const float start = rig->headingTarget;
    World().StepSeconds(1.0);
    EXPECT_NEAR(rig->headingTarget - start, 1.25f, 1e-4f);

    rig->StopAutoTurn();
    EXPECT_FALSE(rig->autoTurning);
    EXPECT_FALSE(rig->IsInvoking(zembla::String::FromUtf16(app_scripts::kAutoTurnMethod)));
    const float stopped = rig->headingTarget;
    World().StepSeconds(1.0);
    EXPECT_EQ(rig->headingTarget, stopped);

    rig->autoTurning = true;
    rig->StopAutoTurn();
    EXPECT_FALSE(rig->autoTurning);
}

TEST_F(CameraRigTest, AimAtTakesTheAnglesAsTheEngineNormalisesThem)
{
    RigScene scene = BuildRigScene(World());
    CameraRig* rig = scene.rig;
    rig->AimAt(Vector3(-30.0f, 370.0f, 0.0f));
    EXPECT_NEAR(rig->pitchTarget, -30.0f, 1e-3f);
    EXPECT_NEAR(rig->headingTarget, 10.0f, 1e-3f);
}

TEST_F(CameraRigTest, TheHeadingIsDampedWithoutWrapAround)
{
    struct Case
    {
        float from;
        float to;
        bool passesHalfTurn;
    };
    const Case cases[] = {{350.0f, 10.0f, true}, {10.0f, 350.0f, true}, {90.0f, 100.0f, false}};
    for (const Case& test : cases)
    {
        RigScene scene = BuildRigScene(World());
        CameraRig* rig = scene.rig;
        World().Step();
        rig->StopAutoTurn();
        rig->lookPivot->set_localEulerAngles(Vector3(0.0f, test.from, 0.0f));
        rig->AimAt(Vector3(0.0f, test.to, 0.0f));
        EXPECT_NEAR(rig->heading, test.from, 1e-3f) << test.from;
        EXPECT_NEAR(rig->headingTarget, test.to, 1e-3f) << test.from;
        float lowest = rig->heading, highest = rig->heading;
        for (int frame = 0; frame < 180; ++frame)
        {
            World().Step();
            lowest = std::min(lowest, rig->heading);
            highest = std::max(highest, rig->heading);
        }
        EXPECT_EQ(lowest < 180.0f && highest > 180.0f, test.passesHalfTurn) << test.from;
        EXPECT_NEAR(rig->heading, test.to, 1e-2f) << test.from;
    }
}

TEST_F(CameraRigTest, RandomLookDrawsAWholePitchAndMovesTheHeadingWithinTheRange)
{
    RigScene scene = BuildRigScene(World());
    CameraRig* rig = scene.rig;
    int lowest = 0, highest = 0;
    for (int draw = 0; draw < 1000; ++draw)
    {
        const float before = rig->headingTarget;
        const float pitch = rig->RandomLook(360.0f);
        ASSERT_EQ(pitch, rig->pitchTarget);
        ASSERT_EQ(pitch, std::floor(pitch));
        ASSERT_GE(pitch, -45.0f);
        ASSERT_LE(pitch, 44.0f);
        ASSERT_LE(std::fabs(rig->headingTarget - before), 360.0f + 1e-3f);
        lowest = std::min(lowest, static_cast<int>(pitch));
        highest = std::max(highest, static_cast<int>(pitch));
    }
    EXPECT_EQ(lowest, -45);
    EXPECT_EQ(highest, 44);
}

TEST_F(CameraRigTest, ANewDepthTweenStopsTheRunningOneAndBeginsAFrameLaterBesideTheHeightTween)
{
    RigScene scene = BuildRigScene(World());
    CameraRig* rig = scene.rig;
    World().Step();
    zembla::Ref<OrvexEngine::AnimationCurve> line = NewLinearCurve();
    rig->StartCoroutine(rig->DepthTween(line, 0.0f, 10.0f, 100.0f));
    rig->StartCoroutine(rig->HeightTween(line, 1.0f, 10.0f, 100.0f));
    // The first step is inside the start, at t = 0.
    EXPECT_EQ(LocalZ(scene.tweened), 0.0f);
    World().Step(5);
    const float firstRunZ = LocalZ(scene.tweened);
    EXPECT_GT(firstRunZ, 0.0f);
    const float heightBefore = scene.tweened->get_transform()->get_localPosition().y;

    rig->StartCoroutine(rig->DepthTween(line, 500.0f, 10.0f, 100.0f));
    EXPECT_TRUE(rig->depthTweenStop);
    EXPECT_FALSE(rig->depthTweenIdle);
    EXPECT_EQ(LocalZ(scene.tweened), firstRunZ) << "the request waits for the running tween";
    World().Step();
    // The first run ended without an end value; the new one began from elapsed 0.
    EXPECT_EQ(LocalZ(scene.tweened), 500.0f);
    EXPECT_FALSE(rig->depthTweenStop);
    EXPECT_FALSE(rig->depthTweenIdle);
    EXPECT_GT(scene.tweened->get_transform()->get_localPosition().y, heightBefore)
        << "the height tween runs on";
}

TEST_F(CameraRigTest, ATweenOfDurationZeroAppliesNothing)
{
    RigScene scene = BuildRigScene(World());
    CameraRig* rig = scene.rig;
    scene.tweened->get_transform()->set_localPosition(Vector3(1.0f, 2.0f, 3.0f));
    rig->StartCoroutine(rig->DepthTween(NewLinearCurve(), 50.0f, 0.0f, 10.0f));
    rig->StartCoroutine(rig->HeightTween(NewLinearCurve(), 50.0f, 0.0f, 10.0f));
    World().Step();
    const Vector3 position = scene.tweened->get_transform()->get_localPosition();
    EXPECT_EQ(position.y, 2.0f);
    EXPECT_EQ(position.z, 3.0f);
    EXPECT_TRUE(rig->depthTweenIdle && rig->heightTweenIdle);
}

TEST_F(CameraRigTest, BusyPulseWaitsWhileTheSceneControllerIsBusy)
{
    RigScene scene = BuildRigScene(World());
    CameraRig* rig = scene.rig;
    World().Step();
    scene.controller->busy = true;
    rig->StartCoroutine(rig->BusyPulse());
    EXPECT_TRUE(scene.controller->overlayFader->isShown);
    World().StepSeconds(3.0);
    EXPECT_TRUE(scene.controller->overlayFader->isShown) << "still busy";
    scene.controller->busy = false;
    World().Step();
    EXPECT_FALSE(scene.controller->overlayFader->isShown);
    World().StepSeconds(1.5);
    // The closing tweens ran to their last step: curve 8 near its end, times the amplitudes.
    const Vector3 position = scene.tweened->get_transform()->get_localPosition();
    EXPECT_NEAR(position.z, 30.0f, 1.0f);
    EXPECT_NEAR(position.y, -5.0f, 0.2f);
}

TEST_F(CameraRigTest, TheFrameStepWritesEachChannelIntoItsPivot)
{
    RigScene scene = BuildRigScene(World());
    CameraRig* rig = scene.rig;
    World().Step();
    rig->StopAutoTurn();
    rig->headingTarget = 30.0f;
    rig->pitchTarget = -20.0f;
    rig->spinTarget = 40.0f;
    rig->tiltTarget = 35.0f;
    rig->framePitchTarget = 10.0f;
    rig->frameYawTarget = 50.0f;
    rig->zoomTarget = 15.0f;
    World().StepSeconds(4.0);
    const auto euler = [](const zembla::Ref<OrvexEngine::Transform>& pivot)
    { return pivot->get_localEulerAngles(); };
    EXPECT_NEAR(euler(rig->lookPivot).y, 30.0f, 1e-2f);
    EXPECT_NEAR(euler(rig->lookPivot).x, 340.0f, 1e-2f);
    EXPECT_NEAR(euler(rig->spinPivot).z, 40.0f, 1e-2f);
    EXPECT_NEAR(euler(rig->tiltPivot).x, 35.0f, 1e-2f);
    EXPECT_NEAR(euler(rig->framePivot).x, 10.0f, 1e-2f);
    EXPECT_NEAR(euler(rig->framePivot).y, 180.0f, 1e-2f);
    EXPECT_NEAR(euler(rig->yawPivot).y, 50.0f, 1e-2f);
    EXPECT_NEAR(rig->zoomPivot->get_localPosition().z, 15.0f, 1e-2f);
}

TEST_F(CameraRigTest, TheZoomLockHoldsTheTargetUntilTheRevealClearsIt)
{
    RigScene scene = BuildRigScene(World());
    CameraRig* rig = scene.rig;
    rig->zoomLocked = true;
    rig->zoomTarget = 10.0f;
    rig->SetZoomTarget(3.0f);
    EXPECT_EQ(rig->zoomTarget, 10.0f);
    rig->StartCoroutine(rig->PrepareHidden());
    EXPECT_EQ(rig->zoomTarget, 35.0f);
    EXPECT_FALSE(rig->viewCamera->get_enabled());
    rig->StartCoroutine(rig->Reveal());
    EXPECT_TRUE(rig->viewCamera->get_enabled());
    EXPECT_TRUE(rig->zoomLocked);
    World().StepSeconds(0.55);
    EXPECT_FALSE(rig->zoomLocked);
    rig->SetZoomTarget(3.0f);
    EXPECT_EQ(rig->zoomTarget, 3.0f);
}

TEST_F(CameraRigTest, TrackingAimsAtThePathMarkerEachFrameExceptWhileDraggingUntilCleared)
{
    RigScene scene = BuildRigScene(World());
    CameraRig* rig = scene.rig;
    World().Step();
    rig->StopAutoTurn();
    OrvexEngine::GameObject* pathObject = World().NewObject("PathView");
    auto* path = World().AddScript<app_scripts::PathLineView>(pathObject);
    OrvexEngine::GameObject* marker = World().NewObject("Marker");
    path->markerTransform = marker->get_transform();
    marker->get_transform()->set_position(Vector3(10.0f, 0.0f, 0.0f));

    rig->StartCoroutine(rig->Track());
    EXPECT_TRUE(rig->tracking);
    EXPECT_NEAR(rig->headingTarget, 90.0f, 1e-3f);
    rig->dragging = true;
    marker->get_transform()->set_position(Vector3(0.0f, 0.0f, -10.0f));
    World().Step();
    EXPECT_NEAR(rig->headingTarget, 90.0f, 1e-3f);
    rig->dragging = false;
    World().Step();
    EXPECT_NEAR(rig->headingTarget, 180.0f, 1e-3f);
    rig->tracking = false;
    World().Step();
    marker->get_transform()->set_position(Vector3(0.0f, 0.0f, 10.0f));
    World().Step();
    EXPECT_NEAR(rig->headingTarget, 180.0f, 1e-3f);
}

TEST_F(CameraRigTest, AMissingPivotStopsTheFrameStepWithTheEnginesReport)
{
    RigScene scene = BuildRigScene(World());
    CameraRig* rig = scene.rig;
    rig->spinPivot = nullptr;
    rig->zoomTarget = 20.0f;
    LogCapture capture;
    capture.Expect("NullReferenceException", 3);
    World().Step(3);
    // The heading and pitch were written before the spin pivot was met; the zoom never.
    EXPECT_EQ(rig->zoomPivot->get_localPosition().z, 0.0f);
}
