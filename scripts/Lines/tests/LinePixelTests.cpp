// A screen-space line drawn through the line camera on the software
// rasteriser, and world-space lines through the scene camera, rendered into
// a 64 x 64 texture and read back.

#include "scripts/Lines/tests/LinePixelRig.h"

#include "Runtime/Camera/Camera.h"
#include "Runtime/Textures/RenderTexture/RenderTexture.h"
#include "Testing/LogCapture.h"

#include <vector>

using namespace line_test;
using zembla::Ref;

namespace
{
// The target, the size overrides and the row arithmetic in CoveredRows all use this number, so one
// screen unit is one pixel of the texture.
constexpr int kFrameSize = 64;

// The rows of the column that show the white line; every other pixel
// must be the background.
std::vector<int> CoveredRows(const std::vector<uint8_t>& pixels, int x)
{
    // Rows are collected from the bottom up, so the result is in ascending order: front() is the
    // lowest covered row and back() the highest. The tests rely on that order.
    std::vector<int> covered;
    for (int y = 0; y < kFrameSize; ++y)
    {
        // Four bytes per pixel, row after row: column 4 of row 32 starts at byte (32 * 64 + 4) * 4
        // = 8208.
        const uint8_t* p = &pixels[(size_t(y) * kFrameSize + x) * 4];
        // The background's blue of 0.5 is stored as 128, well below the limit of 200, so a blend
        // of line and background fails the second check instead of counting as covered. EXPECT
        // lets the scan go on and name each bad pixel.
        if (p[0] > 200 && p[1] > 200 && p[2] > 200)
            covered.push_back(y);
        else
            EXPECT_TRUE(p[0] == 0 && p[1] == 0 && p[2] == 128)
                << x << " " << y << " is neither line nor background";
    }
    return covered;
}
} // namespace

TEST_F(LinePixelTest, A2DStripOfWidthFourCoversExactlyFourPixelRowsAcrossItsMiddle)
{
    if (!ES3())
        GTEST_SKIP() << "needs an OpenGL ES 3 context";
    // The fixture's screen is 640 x 480. The overrides give the kit the target's size before the
    // line camera is set up.
    LineObject::screenWidthOverride = kFrameSize;
    LineObject::screenHeightOverride = kFrameSize;
    OrvexEngine::Camera* scene = NewCamera("Scene");
    // The line camera renders this frame, so the colour CoveredRows expects is set on the scene
    // camera before SetUpLineCamera is handed that camera.
    scene->set_backgroundColor(Color(0, 0, 0.5f, 1));
    LineObject::SetUpLineCamera(scene, OrvexEngine::kCameraClearSolidColor, false);
    RenderTexture& target = Target(kFrameSize);
    ::Camera& lineCamera = *static_cast<::Camera*>(LineObject::lineCamera->GetCachedPtr());
    lineCamera.SetTargetTexture(&target);

    OrvexEngine::Material* material = LineMaterial();
    // The line runs from x = -8 to 72, past both edges of the frame, so no sampled column is near
    // an end. Half of width 4 to each side of y = 32 covers 30 to 34, the pixel rows 30 to 33.
    Ref<LineObject> line = Keep(zembla::New<LineObject>(
        zembla::String::FromUtf8("Pixels"), Points2({Vector2(-8, 32), Vector2(72, 32)}), Colors(1),
        Ref<OrvexEngine::Material>(material), 4.0f, LineKind::Strip, LineJoin::Unjoined, false));
    line->DrawInScreenSpace();
    ASSERT_FALSE(LineObject::errorRaised);
    // The line camera's own cull and forward render loop into its target.
    ASSERT_EQ(Render(lineCamera, target), 1u) << "the line's renderer, on the line layer";
    const std::vector<uint8_t> pixels = ReadBack(target);
    for (const int x : {4, 32, 60})
    {
        const std::vector<int> covered = CoveredRows(pixels, x);
        // Must be an ASSERT: front() and back() below are undefined on an empty vector.
        ASSERT_EQ(covered.size(), 4u) << "column " << x;
        // Four ascending rows whose ends differ by 3 have no gap; rows 30, 31, 33 and 34 would
        // give 4.
        EXPECT_EQ(covered.back() - covered.front(), 3) << "one band";
        EXPECT_GE(covered.front(), 30);
        EXPECT_LE(covered.back(), 34);
    }
}

// Built without a material, a line draws with the kit's shader as the build
// carries it, in its vertex colours; a carried shader the device cannot run
// is reported once, naming the line.
TEST_F(LinePixelTest, ALineWithoutAMaterialDrawsInItsVertexColoursWithTheCarriedShader)
{
    if (!ES3())
        GTEST_SKIP() << "needs an OpenGL ES 3 context";
    // Comes before the line is built, because it clears the default material that SetUp put in
    // place; otherwise the line would take that one and not the mapped shader.
    MapLineShader(true);
    LineObject::screenWidthOverride = kFrameSize;
    LineObject::screenHeightOverride = kFrameSize;
    OrvexEngine::Camera* scene = NewCamera("Scene");
    scene->set_backgroundColor(Color(0, 0, 0.5f, 1));
    LineObject::SetUpLineCamera(scene, OrvexEngine::kCameraClearSolidColor, false);
    RenderTexture& target = Target(kFrameSize);
    ::Camera& lineCamera = *static_cast<::Camera*>(LineObject::lineCamera->GetCachedPtr());
    lineCamera.SetTargetTexture(&target);

    Ref<LineObject> line = Keep(zembla::New<LineObject>(
        zembla::String::FromUtf8("Unpainted"), Points2({Vector2(-8, 32), Vector2(72, 32)}), Colors(1),
        Ref<OrvexEngine::Material>(), 4.0f, LineKind::Strip, LineJoin::Unjoined, false));
    ASSERT_FALSE(LineObject::errorRaised);
    line->DrawInScreenSpace();
    ASSERT_EQ(Render(lineCamera, target), 1u);
    const std::vector<uint8_t> pixels = ReadBack(target);
    for (const int x : {4, 32, 60})
        EXPECT_EQ(CoveredRows(pixels, x).size(), 4u) << "column " << x;
}

TEST_F(LinePixelTest, ALineWithoutAMaterialReportsADefaultShaderTheDeviceCannotRun)
{
    if (!ES3())
        GTEST_SKIP() << "needs an OpenGL ES 3 context";
    MapLineShader(false);
    LogCapture capture;
    // Expected before the line is built: the constructor alone brings the report, with no draw in
    // this test.
    capture.Expect(
        "LineObject: the line Unpainted has no material, and its default shader Lines/VertexColors "
        "cannot draw on this device");
    Keep(zembla::New<LineObject>(
        zembla::String::FromUtf8("Unpainted"), Points2({Vector2(-8, 32), Vector2(72, 32)}), Colors(1),
        Ref<OrvexEngine::Material>(), 4.0f, LineKind::Strip, LineJoin::Unjoined, false));
    // The flag is shared by the whole kit and stops every later draw, so a missing default must
    // not set it.
    EXPECT_FALSE(LineObject::errorRaised) << "lines with materials of their own still draw";
}

TEST_F(LinePixelTest, WorldSpaceStripsOfWidthFourAreFourPixelsWideAtAnyDistance)
{
    if (!ES3())
        GTEST_SKIP() << "needs an OpenGL ES 3 context";
    LineObject::screenWidthOverride = kFrameSize;
    LineObject::screenHeightOverride = kFrameSize;
    OrvexEngine::Camera* scene = NewCamera("Scene");
    scene->set_backgroundColor(Color(0, 0, 0.5f, 1));
    // No line camera takes part here. The scene camera draws the lines itself and has to clear to
    // the background colour itself.
    scene->set_clearFlags(OrvexEngine::kCameraClearSolidColor);
    RenderTexture& target = Target(kFrameSize);
    ::Camera& sceneCamera = *static_cast<::Camera*>(scene->GetCachedPtr());
    sceneCamera.SetTargetTexture(&target);
    LineObject::SelectCamera3D(scene);

    OrvexEngine::Material* material = LineMaterial();
    // One line near, one far, each across the whole view above and below its middle.
    for (const float depth : {10.0f, 40.0f})
    {
        // Gives y = 2 at depth 10 and y = -8 at depth 40. Both have a slope of 0.2, so the bands
        // lie equally far from the middle, and x from -depth to depth keeps the ends away from the
        // sampled columns.
        const float y = depth == 10.0f ? 0.2f * depth : -0.2f * depth;
        Ref<LineObject> line = Keep(zembla::New<LineObject>(
            zembla::String::FromUtf8("World"), Points3({Vector3(-depth, y, depth), Vector3(depth, y, depth)}),
            Colors(1), Ref<OrvexEngine::Material>(material), 4.0f, LineKind::Strip, LineJoin::Unjoined,
            false));
        line->DrawInWorldSpace();
    }
    ASSERT_FALSE(LineObject::errorRaised);
    ASSERT_EQ(Render(sceneCamera, target), 2u) << "both lines, on the 3D layer";
    const std::vector<uint8_t> pixels = ReadBack(target);
    for (const int x : {8, 32, 56})
    {
        const std::vector<int> covered = CoveredRows(pixels, x);
        // Rows ascend, so entries 0 to 3 are the far line's and 4 to 7 the near one's. A width
        // held in world units would make the far band a quarter as wide as the near one.
        ASSERT_EQ(covered.size(), 8u) << "column " << x;
        EXPECT_EQ(covered[3] - covered[0], 3) << "the far band, below the middle";
        EXPECT_EQ(covered[7] - covered[4], 3) << "the near band, above the middle";
        EXPECT_LT(covered[3], 32);
        EXPECT_GT(covered[4], 32);
    }
    // The scene camera belongs to the script world and outlives this body, so its link to the
    // target is dropped here.
    sceneCamera.SetTargetTexture(nullptr);
}
