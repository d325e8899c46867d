// The line camera over a scene camera, the 3D camera, and the screen-point
// conversions of the engine's camera that the kit relies on.

#include "scripts/Lines/tests/LineTestSupport.h"

#include "scripts/Lines/LineConstants.h"
#include "scripts/Lines/LineProjection.h"

#include <cmath>
#include <cstring>

using namespace line_test;
using OrvexEngine::Camera;
using zembla::Ref;

namespace
{
using LineCameraTest = LineKitTest;

// The default tolerance of zero makes EXPECT_NEAR demand equal components. Zero and minus zero
// still pass, since their difference is zero, while a NaN fails at any tolerance.
void ExpectVector(Vector3 actual, Vector3 expected, float tolerance = 0.0f)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}
} // namespace

// With a vertical field of view of 90 degrees the visible half height equals the distance, because
// tan 45 is 1. On a screen 768 high, a plane 384 units away therefore shows 768 units over 768
// pixels. The near and far planes close in on that distance from both sides.
TEST_F(LineCameraTest, PerspectiveLineCameraMapsOnePixelToOneUnitAtHalfTheScreenHeight)
{
    // The overrides have to be in place before SetUpLineCamera runs, since the position and the
    // clip planes expected below are worked out from them.
    LineObject::screenWidthOverride = 1024;
    LineObject::screenHeightOverride = 768;
    Camera* scene = NewCamera("Scene");
    scene->set_depth(2.0f);
    scene->set_cullingMask(-1);
    Ref<Camera> line = LineObject::SetUpLineCamera(scene, OrvexEngine::kCameraClearDepth, false);
    ASSERT_FALSE(line.IsNull());
    EXPECT_EQ(line.Get(), LineObject::lineCamera.Get());
    EXPECT_FLOAT_EQ(line->get_nearClipPlane(), 383.9999f);
    EXPECT_FLOAT_EQ(line->get_farClipPlane(), 384.0101f);
    EXPECT_EQ(line->get_fieldOfView(), 90.0f);
    EXPECT_FALSE(line->get_orthographic());
    EXPECT_FALSE(LineObject::orthographic);
    // Half the screen less half a pixel: 1024 / 2 - 0.5 = 511.5 and 768 / 2 - 0.5 = 383.5. Whole
    // coordinates thus fall on pixel centres.
    ExpectVector(line->get_transform()->get_position(), Vector3(511.5f, 383.5f, 0.0f));
    ExpectVector(line->get_transform()->get_eulerAngles(), Vector3::get_zero());
    // One more than the scene camera's depth of 2.
    EXPECT_EQ(line->get_depth(), 3.0f);
    EXPECT_EQ(line->get_clearFlags(), OrvexEngine::kCameraClearDepth);
    // The set-up moves bit 31 from one mask to the other. The scene camera began with -1, every
    // bit set, so losing that one bit leaves ~(1 << 31).
    EXPECT_EQ(line->get_cullingMask(), 1 << 31) << "the line camera renders only the line layer";
    EXPECT_EQ(scene->get_cullingMask(), ~(1 << 31)) << "the scene camera loses it";
    EXPECT_EQ(LineObject::camera3D.Get(), scene);
    EXPECT_EQ(LineObject::camera3DTransform.Get(), scene->get_transform());
    // The remembered pose is one unit off on each axis, so the first comparison with the real
    // camera finds a movement and the first frame draws.
    ExpectVector(LineObject::lastCameraPosition, Vector3::get_one());
    ExpectVector(LineObject::lastCameraAngles, Vector3::get_one());

    // Later calls reconfigure the same camera.
    Ref<Camera> again = LineObject::SetUpLineCamera(scene, OrvexEngine::kCameraClearNothing, true);
    EXPECT_EQ(again.Get(), line.Get());
    // The orthographic size is half the visible height, so 768 / 2 = 384 again gives one unit per
    // pixel. The clip planes no longer depend on the screen height in this mode.
    EXPECT_EQ(again->get_orthographicSize(), 384.0f);
    EXPECT_FLOAT_EQ(again->get_nearClipPlane(), 0.9f);
    EXPECT_FLOAT_EQ(again->get_farClipPlane(), 101.1f);
    EXPECT_TRUE(again->get_orthographic());
    EXPECT_TRUE(LineObject::orthographic);
}

TEST_F(LineCameraTest, ScreenHalvesAreIntegerHalvesAndOverridesReplaceTheRealSize)
{
    struct Case
    {
        int32_t width, height;
        Vector3 position;
        float nearPlane;
    };
    const Case cases[] = {
        {1024, 767, Vector3(511.5f, 382.5f, 0.0f), 382.9999f},
        {640, 768, Vector3(319.5f, 383.5f, 0.0f), 383.9999f},
        {0, 0, Vector3(319.5f, 239.5f, 0.0f), 239.9999f}, // the engine's 640 x 480 screen
    };
    Camera* scene = NewCamera("Scene");
    for (const Case& c : cases)
    {
        LineObject::screenWidthOverride = c.width;
        LineObject::screenHeightOverride = c.height;
        Ref<Camera> line = LineObject::SetUpLineCamera(scene, OrvexEngine::kCameraClearDepth, false);
        ExpectVector(line->get_transform()->get_position(), c.position);
        EXPECT_FLOAT_EQ(line->get_nearClipPlane(), c.nearPlane) << c.height;
    }
}

TEST_F(LineCameraTest, WithoutAMainCameraTheDefaultSetUpsReportAndDoNothing)
{
    LogCapture capture;
    // One report comes from SetUpLineCamera and one from SelectCamera3D, each called without a
    // camera while the scene has none.
    capture.Expect(line_kit::kErrNoMainCamera, 2);
    EXPECT_TRUE(LineObject::SetUpLineCamera().IsNull());
    EXPECT_TRUE(LineObject::lineCamera.IsNull());
    LineObject::SelectCamera3D();
    EXPECT_TRUE(LineObject::camera3D.IsNull());
    EXPECT_TRUE(LineObject::errorRaised);
}

TEST_F(LineCameraTest, SelectCamera3DMarksTheCameraAsMoved)
{
    Camera* camera = NewCamera("Eye");
    camera->get_transform()->set_position(Vector3(1.0f, 2.0f, 3.0f));
    camera->get_transform()->set_eulerAngles(Vector3(0.0f, 90.0f, 0.0f));
    LineObject::SelectCamera3D(camera);
    // Each component is the camera's own value plus one: (1, 2, 3) is stored as (2, 3, 4) and the
    // angles (0, 90, 0) as (1, 91, 1). The stored pose can therefore not equal the real one until
    // an update has copied it.
    ExpectVector(LineObject::lastCameraPosition, Vector3(2.0f, 3.0f, 4.0f), 1e-5f);
    ExpectVector(LineObject::lastCameraAngles, Vector3(1.0f, 91.0f, 1.0f), 1e-3f);
    // This reads the camera's true position, not the shifted copy checked above.
    ExpectVector(LineObject::GetCamera3DPosition(), Vector3(1.0f, 2.0f, 3.0f), 1e-5f);
}

TEST_F(LineCameraTest, ScreenToWorldPointUndoesWorldToScreenPoint)
{
    Camera* camera = NewCamera("Eye");
    camera->get_transform()->set_position(Vector3(3.0f, -2.0f, 1.0f));
    camera->get_transform()->set_eulerAngles(Vector3(10.0f, 30.0f, 5.0f));
    // The last point is only half a unit from the camera in x and in z, while the second is far
    // off, so the round trip is tried at very different depths.
    const Vector3 points[] = {Vector3(4.0f, -1.0f, 12.0f), Vector3(-20.0f, 7.0f, 40.0f),
                              Vector3(3.5f, -2.0f, 1.5f)};
    // Each case changes the camera after the conversions of the one before.
    for (const bool ortho : {false, true, false})
    {
        camera->set_orthographic(ortho);
        camera->set_orthographicSize(6.0f);
        for (const Vector3& point : points)
        {
            const Vector3 screen = camera->WorldToScreenPoint(point);
            // The allowance grows with the size of the point, as float error does. For (-20, 7,
            // 40), of length about 45.3, it is roughly 0.009.
            ExpectVector(camera->ScreenToWorldPoint(screen), point,
                         2e-4f * (1.0f + Vector3::Magnitude(point)));
        }
        // The new pose takes effect in the next round, together with the other projection mode. A
        // conversion that still used the old pose or mode while its inverse used the new one would
        // miss the point.
        camera->get_transform()->set_position(Vector3(-1.0f, 0.5f, -4.0f));
        camera->get_transform()->set_eulerAngles(Vector3(-5.0f, 12.0f, 0.0f));
    }
}

namespace
{
// Comparing bytes is stricter than comparing floats in one way and looser in another: zero differs
// from minus zero, but two NaNs with the same bits match. Results that are not finite can thus be
// compared too.
bool SameBits(Vector3 a, Vector3 b)
{
    return std::memcmp(&a, &b, sizeof(Vector3)) == 0;
}
} // namespace

// The projection a draw takes once gives the camera's own conversions bit for
// bit: perspective and orthographic, moved and turned, over part of the
// screen at an odd pixel rect, for points in front, beside and behind.
TEST_F(LineCameraTest, TheProjectionTakenOncePerDrawMatchesTheCamerasConversionsBitForBit)
{
    // On the fixture's screen, the partial viewports start at fractions of a
    // pixel (256.51 and 113.52 on the first), which the rect's rounding decides.
    struct Case
    {
        const char* what;
        bool orthographic;
        Vector3 position;
        Vector3 angles;
        // In fractions of the screen. At 640 x 480, 0.4008 x 640 = 256.51 and 0.2365 x 480 =
        // 113.52.
        OrvexEngine::Rect viewport;
    };
    const Case cases[] = {
        {"perspective at the origin", false, Vector3(0, 0, 0), Vector3(0, 0, 0),
         OrvexEngine::Rect(0, 0, 1, 1)},
        {"perspective moved and turned", false, Vector3(3.5f, -2.0f, 7.25f), Vector3(20, 135, 10),
         OrvexEngine::Rect(0, 0, 1, 1)},
        {"perspective on part of the screen", false, Vector3(1, 2, 3), Vector3(-30, 45, 0),
         OrvexEngine::Rect(0.4008f, 0.2365f, 0.47f, 0.61f)},
        {"orthographic moved and turned", true, Vector3(-4, 5, -6), Vector3(10, -70, 5),
         OrvexEngine::Rect(0.05f, 0, 0.9f, 0.77f)},
    };
    Camera* camera = NewCamera("Scene");
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Every setting is written in each round because the one camera is reused, so nothing
        // carries over from the case before.
        camera->set_orthographic(c.orthographic);
        camera->set_orthographicSize(6.0f);
        camera->set_fieldOfView(55.0f);
        camera->set_rect(c.viewport);
        camera->get_transform()->set_position(c.position);
        camera->get_transform()->set_eulerAngles(c.angles);
        // Built only after the mode, the rect and the transform are set, because it stands for the
        // camera as it is at this moment.
        const line_kit::CameraProjection projection(*camera);
        for (int i = 0; i < 64; ++i)
        {
            const float t = static_cast<float>(i);
            // The three waves have different frequencies, so the points scatter up to 7, 5 and 25
            // units around the camera. For the unturned camera at the origin, i = 0 gives (0, 5,
            // 0), level with the camera and without any depth to divide by.
            const Vector3 world(7.0f * std::sin(0.7f * t) + c.position.x,
                                5.0f * std::cos(1.3f * t) + c.position.y,
                                25.0f * std::sin(0.31f * t) + c.position.z);
            const Vector3 screen = camera->WorldToScreenPoint(world);
            EXPECT_TRUE(SameBits(projection.WorldToScreenPoint(world), screen)) << i;
            // Corners about a projected point, at its depth and at others.
            for (const Vector3 corner : {screen, Vector3(screen.x - 2.5f, screen.y + 2.5f, screen.z),
                                         Vector3(screen.x + 0.125f, screen.y - 3.0f, 0.5f * t - 4.0f)})
                EXPECT_TRUE(
                    SameBits(projection.ScreenToWorldPoint(corner), camera->ScreenToWorldPoint(corner)))
                    << i;
        }
    }
}
