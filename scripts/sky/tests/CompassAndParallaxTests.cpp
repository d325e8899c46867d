/*
 * Drives the camera rig's compass mode and the gyroscope parallax in a simulated world whose
 * frames, headings and rotation rates are fed by hand. The compass tests build a wired scene, step
 * once so that the control's start runs, and only then deliver headings or switch the compass. The
 * parallax tests call Begin directly, set an offset or a rate and watch how the following frames
 * change it. Targets on the rig are compared at once, while the values that follow them need many
 * frames.
 */
#include "scripts/sky/tests/SkyTestScene.h"

#include "Testing/LogCapture.h"
#include "scripts/sky/GyroParallax.h"
#include "scripts/sky/OnlineLocationService.h"
#include "scripts/sky/OrientationCameraControl.h"
#include "scripts/sky/SceneUtilities.h"
#include "scripts/sky/SkyConstants.h"

#include <cmath>

using namespace sky_test;
using app_scripts::CameraRig;
using app_scripts::GyroParallax;
using app_scripts::OrientationCameraControl;
using OrvexEngine::Vector3;

namespace
{
struct CompassScene
{
    RigScene rig;
    OrientationCameraControl* control = nullptr;
    OrvexEngine::GameObject* frame = nullptr;
};

class CompassTest : public SkyWorldTest
{
protected:
    // Wires the control to a rig, an indicator and a frame, but runs no frame itself: the control
    // starts in the caller's first Step. The focus marker lies straight ahead on z, which is why
    // aiming at it gives a heading target of 0.
    CompassScene Build()
    {
        CompassScene scene;
        scene.rig = BuildRigScene(World());
        OrvexEngine::GameObject* frameParent = World().NewObject("CompassParent");
        scene.frame = World().NewObject("CompassFrame", frameParent);
        OrvexEngine::GameObject* locationObject = World().NewObject("Location");
        auto* location = World().AddScript<app_scripts::OnlineLocationService>(locationObject);
        OrvexEngine::GameObject* focus = World().NewObject("Focus");
        focus->get_transform()->set_position(Vector3(0.0f, 0.0f, 10.0f));
        location->focusMarker = focus->get_transform();
        // The service tracks the place under the view every frame.
        location->lookSource = World().NewObject("LookSource")->get_transform();
        location->lookProbe = World().NewObject("LookProbe", World().NewObject("Globe"))->get_transform();
        OrvexEngine::GameObject* controlObject = World().NewObject("Orientation");
        scene.control = World().AddScript<OrientationCameraControl>(controlObject);
        scene.control->compassIndicator = World().AddScript<app_scripts::EmptyComponent>(controlObject);
        scene.control->compassFrame = scene.frame->get_transform();
        return scene;
    }
};

using ParallaxTest = SkyWorldTest;

// The script and its target sit on two separate objects, so a test reads the rotation from the
// target. Begin is left to the caller, since the tests set offsets and rates around it.
GyroParallax* NewParallax(script_world::ScriptWorld& world, Vector3 limit)
{
    OrvexEngine::GameObject* target = world.NewObject("Wobble");
    auto* parallax = world.AddScript<GyroParallax>(world.NewObject("Parallax"));
    parallax->target = target->get_transform();
    parallax->limit = limit;
    return parallax;
}
} // namespace

TEST_F(CompassTest, StartLogsItsObjectEnablesTheSensorsAndHidesTheIndicator)
{
    CompassScene scene = Build();
    LogCapture capture;
    World().Step();
    EXPECT_EQ(capture.Count("Orientation control started on Orientation"), 1);
    EXPECT_TRUE(World().AreHeadingUpdatesOn());
    EXPECT_TRUE(World().IsGyroRunning());
    EXPECT_FALSE(scene.control->compassIndicator->get_enabled());
}

TEST_F(CompassTest, ATrueHeadingOf90GivesASpinTargetOfMinus270ReachedByAQuarterTurn)
{
    CompassScene scene = Build();
    World().Step();
    // The two headings differ on purpose: the expected target is 90 - 360 = -270, and one built
    // from the second value, 80, would miss it.
    World().DeliverHeading(90.0, 80.0);
    scene.control->CompassOn();
    CameraRig* rig = scene.rig.rig;
    // The first tick runs with the frame's invocations.
    World().Step();
    EXPECT_NEAR(rig->spinTarget, -270.0f, 1e-3f);
    EXPECT_EQ(rig->tiltTarget, 35.0f);
    // The extremes along the way tell the two directions apart: a turn the long way to -270 would
    // end at the same angle but pull the lowest spin far below 0.
    float lowest = 0.0f, highest = 0.0f;
    for (int frame = 0; frame < 240; ++frame)
    {
        World().Step();
        lowest = std::fmin(lowest, rig->spin);
        highest = std::fmax(highest, rig->spin);
    }
    EXPECT_NEAR(rig->spin, 90.0f, 1e-2f) << "the short way, to the same angle as -270";
    EXPECT_GE(lowest, -1e-3f);
    EXPECT_LE(highest, 90.0f + 1e-2f);
    scene.control->CompassOff();
}

TEST_F(CompassTest, CompassOnTwiceReaimsAndAnchorsButSchedulesOneTick)
{
    CompassScene scene = Build();
    World().Step();
    CameraRig* rig = scene.rig.rig;
    scene.control->CompassOn();
    EXPECT_TRUE(scene.control->compassOn);
    EXPECT_TRUE(rig->anchored);
    EXPECT_TRUE(scene.control->compassIndicator->get_enabled());
    EXPECT_EQ(rig->zoomTarget, 3.0f);

    // Disturbs three values between the two calls: the anchor and the heading have to be restored
    // by the second call, and the zoom has to keep its 7.
    rig->anchored = false;
    rig->headingTarget = 123.0f;
    rig->zoomTarget = 7.0f;
    scene.control->CompassOn();
    EXPECT_TRUE(rig->anchored);
    EXPECT_NEAR(rig->headingTarget, 0.0f, 1e-3f) << "aimed at the focus marker again";
    EXPECT_EQ(rig->zoomTarget, 7.0f) << "the rest of the start is skipped";

    // One tick at once and then every 0.1 s: the tilt is written back at each.
    int ticks = 0;
    // Clearing the tilt before the frame makes a tick visible, since 35 comes back only in a frame
    // where one ran. Sixty frames then count 1 tick at once and 10 more at 0.1 s intervals.
    for (int frame = 0; frame < 60; ++frame)
    {
        rig->tiltTarget = 0.0f;
        World().Step();
        ticks += rig->tiltTarget == 35.0f ? 1 : 0;
    }
    EXPECT_EQ(ticks, 11);
    scene.control->CompassOff();
}

TEST_F(CompassTest, CompassOffTurnsTheViewBackAndStopsTheTicks)
{
    CompassScene scene = Build();
    World().Step();
    CameraRig* rig = scene.rig.rig;
    World().DeliverHeading(45.0, 45.0);
    scene.control->CompassOn();
    World().Step(10);
    scene.control->CompassOff();
    EXPECT_FALSE(rig->anchored);
    EXPECT_FALSE(scene.control->compassOn);
    EXPECT_EQ(rig->spinTarget, 0.0f);
    EXPECT_EQ(rig->tiltTarget, 0.0f);
    EXPECT_EQ(rig->zoomTarget, 15.0f);
    EXPECT_FALSE(scene.control->compassIndicator->get_enabled());
    // A tick still scheduled would pick this heading up within 0.1 s, so half a second with the
    // target at 0 shows that the ticks have ended.
    World().DeliverHeading(90.0, 90.0);
    World().StepSeconds(0.5);
    EXPECT_EQ(rig->spinTarget, 0.0f);
    EXPECT_TRUE(World().AreHeadingUpdatesOn()) << "the sensors stay enabled";
}

TEST_F(ParallaxTest, AtRestAnOffsetDecaysByTheFactorEachFrameAndTheAngleFollows)
{
    GyroParallax* parallax = NewParallax(World(), Vector3(30.0f, 30.0f, 30.0f));
    parallax->Begin();
    World().SetRotationRate(0.0, 0.0, 0.0);
    // The offset of 10 lies inside the limit of 30, so only the decay acts on it: after 100 frames
    // about 10 x 0.366 = 3.66 is left.
    parallax->offset = Vector3(10.0f, 0.0f, 0.0f);
    World().Step(100);
    EXPECT_NEAR(parallax->offset.x, 10.0 * std::pow(0.99, 100), 1e-3);
    EXPECT_LT(parallax->angles.x, 0.0f) << "x follows the negated offset";
    // Euler angles are read back between 0 and 360, so a small negative angle appears as 360 plus
    // that angle.
    EXPECT_NEAR(parallax->target->get_transform()->get_localEulerAngles().x, 360.0f + parallax->angles.x,
                1e-2f);
}

TEST_F(ParallaxTest, AnOffsetOverTheLimitIsClampedBeforeTheRateIsAdded)
{
    GyroParallax* parallax = NewParallax(World(), Vector3(5.0f, 5.0f, 5.0f));
    parallax->Begin();
    World().SetRotationRate(0.0, 0.0, -0.1);
    // The order shows in the result: clamping first gives 5 + 2 = 7, while adding first and
    // clamping afterwards would give 5.
    parallax->offset = Vector3(0.0f, 0.0f, 50.0f);
    World().Step();
    // Clamped to 5, then the rate term 0.1 x (10 x 2) added past the limit.
    EXPECT_NEAR(parallax->offset.z, 7.0f, 1e-4f);
    EXPECT_EQ(parallax->offset.x, 0.0f);
}

TEST_F(ParallaxTest, BeginTwiceTakesTheGyroscopeOnceAndEndDisablesItAfterHalfASecond)
{
    GyroParallax* parallax = NewParallax(World(), Vector3(5.0f, 5.0f, 5.0f));
    parallax->Begin();
    EXPECT_TRUE(parallax->active);
    EXPECT_EQ(parallax->gain, 10.0f);
    EXPECT_EQ(parallax->smoothTime, 1.0f);
    EXPECT_EQ(parallax->axisScale.y, -2.0f);
    zembla::Ref<OrvexEngine::Gyroscope> taken = parallax->gyro;
    // With the field emptied and the smoothing time changed, a second Begin that did its work
    // again would show in both. The gyroscope is put back before the next frame runs.
    parallax->gyro = nullptr;
    parallax->smoothTime = 0.7f;
    parallax->Begin();
    EXPECT_TRUE(parallax->gyro.IsNull()) << "not taken again";
    EXPECT_EQ(parallax->smoothTime, 0.7f) << "nor reset";
    parallax->gyro = taken;
    World().Step();
    ASSERT_TRUE(World().IsGyroRunning());

    // The coroutine's first part runs inside StartCoroutine, so the gain and smoothing time have
    // changed before a frame passes. The rest waits half a second, which the checks bracket at
    // 0.45 and 0.55 s.
    parallax->StartCoroutine(parallax->End());
    EXPECT_EQ(parallax->gain, 0.0f);
    EXPECT_EQ(parallax->smoothTime, 0.1f);
    World().StepSeconds(0.45);
    EXPECT_TRUE(parallax->active);
    EXPECT_TRUE(World().IsGyroRunning());
    World().StepSeconds(0.1);
    EXPECT_FALSE(parallax->active);
    EXPECT_FALSE(World().IsGyroRunning());
}

TEST_F(ParallaxTest, TheRigSwitchesTheParallaxWithGainTen)
{
    RigScene scene = BuildRigScene(World());
    GyroParallax* parallax = NewParallax(World(), Vector3(5.0f, 5.0f, 5.0f));
    scene.rig->gyroParallax = parallax;
    scene.rig->StartGyroParallax();
    EXPECT_TRUE(parallax->active);
    EXPECT_EQ(parallax->gain, 10.0f);
    // The gain drops at once, but the parallax stays active until its delayed end, hence the 0.6 s
    // before the last check.
    scene.rig->StopGyroParallax();
    EXPECT_EQ(parallax->gain, 0.0f);
    World().StepSeconds(0.6);
    EXPECT_FALSE(parallax->active);
}
