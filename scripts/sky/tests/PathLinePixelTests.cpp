// One window line of the path view drawn by the scene camera on the software
// rasteriser into a 32 x 32 texture and read back.

#include "scripts/Lines/tests/LinePixelRig.h"

#include "Runtime/Camera/Camera.h"
#include "Runtime/Textures/RenderTexture/RenderTexture.h"
#include "scripts/sky/PathLineView.h"
#include "scripts/sky/SkyAngleMath.h"
#include "scripts/sky/tests/PathSceneSupport.h"
#include "scripts/sky/tests/SkyTestScene.h"

#include <cstdlib>
#include <vector>

namespace
{
using OrvexEngine::Color;
using OrvexEngine::Vector2;
using OrvexEngine::Vector3;
using zembla::Ref;

constexpr int kFrame = 32;
constexpr int32_t kNow = 1478044800;

class PathLinePixelTest : public line_test::LinePixelTest
{
protected:
    void TearDown() override
    {
        sky_test::ForgetInstances();
        LinePixelTest::TearDown();
        sky_test::FinalizeCurves();
    }
};

Ref<OrvexEngine::AnimationCurve> Constant(float value)
{
    auto keys = zembla::Array<OrvexEngine::Keyframe>::New(2);
    (*keys)[0] = OrvexEngine::Keyframe(0.0f, value, 0.0f, 0.0f);
    (*keys)[1] = OrvexEngine::Keyframe(1.0f, value, 0.0f, 0.0f);
    return zembla::New<OrvexEngine::AnimationCurve>(keys);
}
} // namespace

TEST_F(PathLinePixelTest, TheFutureSegmentOfThePathLineShowsItsPaletteColour)
{
    if (!ES3())
        GTEST_SKIP() << "needs an OpenGL ES 3 context";
    line_kit::LineObject::screenWidthOverride = kFrame;
    line_kit::LineObject::screenHeightOverride = kFrame;
    OrvexEngine::Camera* scene = NewCamera("Scene");
    scene->set_backgroundColor(Color(0, 0, 0.5f, 1));
    scene->set_clearFlags(OrvexEngine::kCameraClearSolidColor);
    RenderTexture& target = Target(kFrame);
    ::Camera& sceneCamera = *static_cast<::Camera*>(scene->GetCachedPtr());
    sceneCamera.SetTargetTexture(&target);
    line_kit::LineObject::SelectCamera3D(scene);

    app_scripts::TimeKeeper* clock = sky_test::InstallPathScene(World());
    auto* view = World().AddScript<app_scripts::PathLineView>(World().NewObject("PathView"));
    OrvexEngine::Material* material = LineMaterial();
    view->lineAMaterial = material;
    view->lineBMaterial = material;
    // Eight pixels wide: the widths are 0.003 of the screen's 640 pixels.
    view->widthCurve = Constant(8.0f / (640.0f * 0.003f));
    view->futurePaletteIndexPlain = 1;
    view->pastColourPlain = Color(1, 0, 0, 1);
    // The path crosses the view at the horizon from azimuth 60 to -60: right
    // of the middle after now.
    view->pathTimes = sky_test::Ints({kNow - 100, kNow, kNow + 100});
    view->pathPoints = zembla::Array<Vector3>::New(3);
    view->nearPoints = zembla::Array<Vector3>::New(3);
    view->horizonPoints = zembla::Array<Vector3>::New(3);
    view->pathAngles = zembla::Array<Vector2>::New(3);
    const float azimuths[] = {60.0f, 0.0f, -60.0f};
    for (int32_t i = 0; i < 3; ++i)
    {
        (*view->pathPoints)[i] = app_scripts::SkyAnglesToDirection(0.0f, azimuths[i], 4.2f);
        (*view->nearPoints)[i] = app_scripts::SkyAnglesToDirection(0.0f, azimuths[i], 4.01f);
        (*view->horizonPoints)[i] = (*view->nearPoints)[i];
        (*view->pathAngles)[i] = Vector2(0.0f, azimuths[i]);
    }
    view->pathFlags = zembla::Array<bool>::New(3);
    view->pathLines = zembla::Array<Ref<zembla::String>>::New(8);
    view->pathDataReady = true;
    view->segmentWidth = 0.5f;
    view->halfWindowCount = 3;
    clock->textUnixSeconds = kNow;
    view->BuildLines();
    ASSERT_FALSE(view->lineA.IsNull());
    ASSERT_FALSE(line_kit::LineObject::errorRaised);
    // Kept, the lines' meshes go while the device is still there.
    Keep(view->lineA);
    Keep(view->lineB);
    // Only the path line: the near line would cover it.
    view->lineB->SetVisible(false);
    ASSERT_EQ(Render(sceneCamera, target), 1u);
    const std::vector<uint8_t> pixels = ReadBack(target);
    // Segment 4 (from now + 15 s to now + 30 s, azimuth -9 to -18 degrees)
    // projects to x 20 to 25 on the middle rows; segments 1 to 3 (up to now)
    // lie left of it.
    const auto at = [&](int x, int y) { return &pixels[(size_t(y) * kFrame + x) * 4]; };
    const Color expected = sky_test::PaletteEntry(1);
    const uint8_t* probe = at(22, 16);
    EXPECT_NEAR(probe[0], expected.r * 255.0f, 3.0f);
    EXPECT_NEAR(probe[1], expected.g * 255.0f, 3.0f);
    EXPECT_NEAR(probe[2], expected.b * 255.0f, 3.0f);
    const uint8_t* past = at(12, 16);
    EXPECT_GT(past[0], 200);
    EXPECT_LT(past[1], 20);
    for (const uint8_t* background : {at(22, 2), at(12, 29)})
    {
        EXPECT_EQ(background[0], 0);
        EXPECT_EQ(background[2], 128);
    }
    sceneCamera.SetTargetTexture(nullptr);
}
