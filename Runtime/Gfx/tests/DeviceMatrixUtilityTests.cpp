// The device matrix helpers: rectangle rounding, frustum planes, viewport
// projection round trips, pixel matrices and the matrix scopes.
#include <gtest/gtest.h>

#include <cmath>

#include "Runtime/Gfx/GfxDevice/DeviceMatricesScope.h"
#include "Runtime/Gfx/GfxDevice/DeviceMatrixUtility.h"
#include "Runtime/Gfx/GfxDevice/RectIntUtility.h"
#include "Runtime/Gfx/GraphicsCaps/GraphicsCaps.h"
#include "Testing/Graphics/RecordingGfxDevice.h"

namespace
{
Matrix4x4f Translation(float x, float y, float z)
{
    Matrix4x4f m;
    m.SetTranslate(Vector3f(x, y, z));
    return m;
}

TEST(DeviceMatrixUtilityTest, RoundsRectanglesToWholePixels)
{
    // Both edges are rounded and then subtracted; the size is not rounded by itself. Near x is
    // -0.6, which gives -1, and far x is -0.6 + 10.2 = 9.6, which gives 10, so the width is 11 and
    // not 10. In y the edges 0.4 and 5.4 give 0 and 5.
    const RectInt rect = RoundRectToRectInt(Rectf(-0.6f, 0.4f, 10.2f, 5.0f));
    EXPECT_EQ(-1, rect.x);
    EXPECT_EQ(0, rect.y);
    EXPECT_EQ(11, rect.width);
    EXPECT_EQ(5, rect.height);
    // The far edge rounds towards zero: -2.7 + 0.5 truncates to -2.
    const RectInt left = RoundRectToRectInt(Rectf(-5.0f, 0.0f, 2.3f, 1.0f));
    // The width is -2 - (-5) = 3. Rounding the far edge -2.7 to the nearest whole number, -3,
    // would give 2.
    EXPECT_EQ(-5, left.x);
    EXPECT_EQ(3, left.width);
}

TEST(DeviceMatrixUtilityTest, FrustumPlanesOfAnOrthographicMatrix)
{
    Matrix4x4f ortho;
    ortho.SetOrtho(-2.0f, 4.0f, -1.0f, 3.0f, 1.0f, 11.0f);
    // Filled in the order left, right, bottom, top, near, far; later tests rely on it when they
    // read index 2 as the bottom plane.
    Plane planes[6];
    ExtractFrustumPlanes(ortho, planes);
    // Left x = -2, right x = 4, bottom y = -1, top y = 3, near z = -1 and far
    // z = -11 (the view looks down -z), each facing inside.
    const Plane expected[6] = {Plane(1, 0, 0, 2),  Plane(-1, 0, 0, 4),  Plane(0, 1, 0, 1),
                               Plane(0, -1, 0, 3), Plane(0, 0, -1, -1), Plane(0, 0, 1, 11)};
    for (int i = 0; i < 6; ++i)
    {
        SCOPED_TRACE(i);
        // A point p is inside a plane when dot(normal, p) + distance is positive: at the origin
        // the left plane gives 2 and the right one 4.
        EXPECT_NEAR(expected[i].normal.x, planes[i].normal.x, 1e-5f);
        EXPECT_NEAR(expected[i].normal.y, planes[i].normal.y, 1e-5f);
        EXPECT_NEAR(expected[i].normal.z, planes[i].normal.z, 1e-5f);
        EXPECT_NEAR(expected[i].distance, planes[i].distance, 1e-4f);
    }
}

struct ProjectionCase
{
    const char* name;
    bool orthographic;
};

class ViewportRoundTripTest : public ::testing::TestWithParam<ProjectionCase>
{
};

TEST_P(ViewportRoundTripTest, ProjectThenUnprojectGivesThePointBack)
{
    // A camera at (1, 2, 3) looking down world -z (camera-to-world has +z
    // pointing behind it).
    const Matrix4x4f cameraToWorld = Translation(1.0f, 2.0f, 3.0f);
    Matrix4x4f worldToCamera;
    InvertMatrix4x4General(cameraToWorld, worldToCamera);
    Matrix4x4f projection;
    if (GetParam().orthographic)
        projection.SetOrtho(-4.0f, 4.0f, -3.0f, 3.0f, 0.3f, 100.0f);
    else
        projection.SetPerspective(60.0f, 4.0f / 3.0f, 0.3f, 100.0f);
    Matrix4x4f worldToClip = projection;
    // The product applies worldToCamera first and the projection second; clipToWorld must be the
    // inverse of this whole product for the round trip to close.
    worldToClip *= worldToCamera;
    Matrix4x4f clipToWorld;
    ASSERT_TRUE(InvertMatrix4x4General(worldToClip, clipToWorld));
    const RectInt viewport{10, 20, 640, 480};

    // Relative to the camera these are (0.5, 0.5, -10), (-1.5, -1, -23) and (0, 0, -4), so they
    // lie in front of it, between the clip distances.
    const Vector3f points[] = {Vector3f(1.5f, 2.5f, -7.0f), Vector3f(-0.5f, 1.0f, -20.0f),
                               Vector3f(1.0f, 2.0f, -1.0f)};
    for (const Vector3f& world : points)
    {
        Vector3f screen;
        ASSERT_TRUE(ProjectPointToViewport(world, cameraToWorld, worldToClip, viewport, screen));
        // screen.z is the distance along the view direction, not a 0 to 1 depth: world z = -7 seen
        // from z = 3 gives 10. UnprojectViewportPoint takes the same distance back.
        EXPECT_NEAR(3.0f - world.z, screen.z, 1e-4f);
        Vector3f back;
        ASSERT_TRUE(UnprojectViewportPoint(screen, cameraToWorld, clipToWorld, viewport, back));
        EXPECT_NEAR(world.x, back.x, 1e-4f);
        EXPECT_NEAR(world.y, back.y, 1e-4f);
        EXPECT_NEAR(world.z, back.z, 1e-4f);
    }
}

INSTANTIATE_TEST_SUITE_P(Projections, ViewportRoundTripTest,
                         ::testing::Values(ProjectionCase{"Perspective", false},
                                           ProjectionCase{"Orthographic", true}),
                         [](const ::testing::TestParamInfo<ProjectionCase>& info)
                         { return info.param.name; });

TEST(DeviceMatrixUtilityTest, AnEmptyViewportUnprojectsNothingAndGivesTheOrigin)
{
    Matrix4x4f projection;
    projection.SetPerspective(60.0f, 1.0f, 0.3f, 100.0f);
    Matrix4x4f clipToWorld;
    // The matrix has to be invertible, so that the failures below come from the viewport alone.
    ASSERT_TRUE(InvertMatrix4x4General(projection, clipToWorld));
    for (const RectInt& viewport : {RectInt{0, 0, 0, 8}, RectInt{0, 0, 8, 0}})
    {
        // A start value other than 0 shows that the failing call writes the output itself.
        Vector3f out(5.0f, 5.0f, 5.0f);
        EXPECT_FALSE(
            UnprojectViewportPoint(Vector3f(0.5f, 0.5f, 1.0f), Matrix4x4f(), clipToWorld, viewport, out));
        EXPECT_EQ(0.0f, out.x);
        EXPECT_EQ(0.0f, out.y);
        EXPECT_EQ(0.0f, out.z);
    }
}

TEST(DeviceMatrixUtilityTest, APointOnTheCameraPlaneDoesNotProject)
{
    Matrix4x4f projection;
    projection.SetPerspective(60.0f, 1.0f, 0.3f, 100.0f);
    Vector3f out(5.0f, 5.0f, 5.0f);
    // With a perspective matrix clip w is -z, which is 0 for this point, so there is nothing to
    // divide by.
    EXPECT_FALSE(ProjectPointToViewport(Vector3f(1.0f, 0.0f, 0.0f), Matrix4x4f(), projection,
                                        RectInt{0, 0, 8, 8}, out));
    EXPECT_EQ(0.0f, out.x);
    EXPECT_EQ(0.0f, out.z);
}

TEST(DeviceMatricesScopeTest, RestoresProjectionViewAndWorldInThatOrder)
{
    RecordingGfxDevice device;
    device.SetWorldMatrix(Translation(1.0f, 0.0f, 0.0f));
    device.SetViewMatrix(Translation(0.0f, 2.0f, 0.0f));
    Matrix4x4f projection;
    projection.SetOrtho(-1.0f, 1.0f, -1.0f, 1.0f, 0.0f, 10.0f);
    device.SetProjectionMatrix(projection);
    {
        // Has to come after the three Set calls above, since it takes the matrices to restore from
        // the device when it is built.
        DeviceMatricesScope scope(device);
        SetUnitOrthoProjection(0, device, -1.0f, 100.0f);
        // Drops the calls made so far; what the log holds afterwards comes from the scope's
        // destructor at the closing brace.
        device.ClearCalls();
    }
    std::vector<std::string> names;
    for (const RecordingGfxDevice::Call& call : device.Calls())
        if (call.name.rfind("Set", 0) == 0)
            names.push_back(call.name);
    EXPECT_EQ((std::vector<std::string>{"SetProjectionMatrix", "SetViewMatrix", "SetWorldMatrix"}), names);
    EXPECT_EQ(1.0f, device.GetWorldMatrix().Get(0, 3));
    EXPECT_EQ(2.0f, device.GetViewMatrix().Get(1, 3));
    EXPECT_EQ(projection.Get(0, 0), device.GetProjectionMatrix().Get(0, 0));
    // The frustum planes follow the restored matrices: the view moved the
    // box down by 2, so its bottom plane is at y = -3.
    const Plane& bottom = device.GetFrustumPlanes()[2];
    EXPECT_NEAR(1.0f, bottom.normal.y, 1e-5f);
    EXPECT_NEAR(3.0f, bottom.distance, 1e-5f);
}

// The planes of an unchanged matrix are not made again, yet a device always
// ends with the planes of its own matrices: after a change, after planes set
// by hand, and on a second device with the same matrices.
TEST(DeviceMatrixUtilityTest, DeviceFrustumPlanesFollowTheMatrices)
{
    RecordingGfxDevice device;
    Matrix4x4f ortho;
    ortho.SetOrtho(-2.0f, 4.0f, -1.0f, 3.0f, 1.0f, 11.0f);
    device.SetProjectionMatrix(ortho);
    device.SetViewMatrix(Matrix4x4f::identity);
    UpdateDeviceFrustumPlanes(device);
    EXPECT_NEAR(1.0f, device.GetFrustumPlanes()[2].distance, 1e-5f);
    UpdateDeviceFrustumPlanes(device);
    EXPECT_NEAR(1.0f, device.GetFrustumPlanes()[2].distance, 1e-5f);

    device.SetViewMatrix(Translation(0.0f, 2.0f, 0.0f));
    UpdateDeviceFrustumPlanes(device);
    // View y = -1 is world y = -3 once the view adds 2, so the distance goes from 1 to 3.
    EXPECT_NEAR(3.0f, device.GetFrustumPlanes()[2].distance, 1e-5f);

    const Plane cleared[6] = {};
    device.SetFrustumPlanes(cleared);
    // The matrices have not changed since the last update, yet the zeroed planes must be replaced;
    // comparing matrices alone would leave them at zero.
    UpdateDeviceFrustumPlanes(device);
    EXPECT_NEAR(1.0f, device.GetFrustumPlanes()[2].normal.y, 1e-5f);
    EXPECT_NEAR(3.0f, device.GetFrustumPlanes()[2].distance, 1e-5f);

    RecordingGfxDevice other;
    other.SetProjectionMatrix(ortho);
    other.SetViewMatrix(Translation(0.0f, 2.0f, 0.0f));
    // Equal matrices on another device must not count as unchanged: this device has no planes made
    // from them yet.
    UpdateDeviceFrustumPlanes(other);
    EXPECT_NEAR(3.0f, other.GetFrustumPlanes()[2].distance, 1e-5f);
}

TEST(DeviceMatricesScopeTest, ViewProjectionScopeLeavesTheWorldMatrix)
{
    RecordingGfxDevice device;
    device.SetViewMatrix(Translation(0.0f, 2.0f, 0.0f));
    {
        DeviceViewProjectionScope scope(device);
        SetUnitOrthoProjection(0, device, -1.0f, 100.0f);
        device.SetWorldMatrix(Translation(4.0f, 0.0f, 0.0f));
    }
    EXPECT_EQ(2.0f, device.GetViewMatrix().Get(1, 3));
    EXPECT_EQ(4.0f, device.GetWorldMatrix().Get(0, 3));
    // The projection was not set before the scope, so this 1 is the value the device started with.
    EXPECT_EQ(1.0f, device.GetProjectionMatrix().Get(0, 0));
}

class HalfTexelOffsetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The caps are shared by the whole process, so the flag is saved before it is overwritten
        // and put back in TearDown, which runs even when a check in the test failed.
        m_Saved = GetGraphicsCaps().needsHalfTexelOffset;
        GetGraphicsCaps().needsHalfTexelOffset = true;
    }
    void TearDown() override { GetGraphicsCaps().needsHalfTexelOffset = m_Saved; }
    bool m_Saved = false;
};

TEST_F(HalfTexelOffsetTest, PixelMatrixMovesHalfAPixelAndFlipTurnsTheYShift)
{
    RecordingGfxDevice device;
    // A view offset that LoadPixelMatrix has to clear; it is read back as 0 below.
    device.SetViewMatrix(Translation(0.0f, 5.0f, 0.0f));
    const Rectf rect(0.0f, 0.0f, 200.0f, 100.0f);
    LoadPixelMatrix(rect, device, true, false);
    Matrix4x4f plain;
    SetOrthoFromRect(rect, plain);
    const Matrix4x4f& shifted = device.GetProjectionMatrix();
    // Half a pixel in clip units is half the scale: the x scale is 2 / 200 = 0.01, so the offset
    // moves by 0.005.
    EXPECT_FLOAT_EQ(plain.Get(0, 3) - 0.5f * plain.Get(0, 0), shifted.Get(0, 3));
    EXPECT_FLOAT_EQ(plain.Get(1, 3) - 0.5f * plain.Get(1, 1), shifted.Get(1, 3));
    EXPECT_EQ(0.0f, device.GetViewMatrix().Get(1, 3));

    LoadPixelMatrix(rect, device, false, true);
    // With the last two arguments exchanged the y shift is added instead of subtracted.
    EXPECT_FLOAT_EQ(plain.Get(1, 3) + 0.5f * plain.Get(1, 1), device.GetProjectionMatrix().Get(1, 3));

    // Flag bit 0 keeps the unit projection unshifted.
    SetUnitOrthoProjection(1, device, -1.0f, 100.0f);
    // -1 is the x offset of an orthographic range that starts at 0; a half-pixel shift would move
    // it off that value.
    EXPECT_FLOAT_EQ(-1.0f, device.GetProjectionMatrix().Get(0, 3));
}
} // namespace
