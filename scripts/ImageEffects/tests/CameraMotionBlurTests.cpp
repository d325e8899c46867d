// The camera motion blur on the bench: the stored velocity limit, the sizes
// of the velocity buffer and the tiles, the passes of each filter (the
// compute-capable one on faked capabilities and its fallback), the camera
// vector of filter 0, the first frame after activation, the depth bit, the
// hidden mask camera and the objects a disable destroys.
#include "Runtime/Gfx/GraphicsCaps/GraphicsCaps.h"
#include "managed/OrvexEngine/Math/Quaternion.h"
#include "scripts/ImageEffects/CameraMotionBlur.h"
#include "scripts/ImageEffects/tests/EffectTestSupport.h"

#include <climits>
#include <cmath>
#include <utility>

namespace effect_test
{
namespace
{
using namespace image_effects;
using OrvexEngine::Quaternion;
using OrvexEngine::Vector3;

// Tests share one rhythm: NewBlur adds the effect, RunFrame renders one frame of the given size,
// and the assertions read what the bench recorded for it. The blit list covers just the latest
// RunFrame, which the loops rely on when they expect the same number of blits each round. Where
// two frames are compared, the world is stepped between them so that the second follows the state
// the first one stored.
class CameraMotionBlurTest : public EffectTest
{
protected:
    CameraMotionBlur* NewBlur(int filter = 2)
    {
        CameraMotionBlur* blur = AddEffect<CameraMotionBlur>();
        blur->blurFilter = filter;
        // Both shaders are assigned before the world steps, so whatever the effect does in that
        // step already finds them. The counts 8 and 3 cover the passes the filters reach: 0 to 7
        // in the main shader and 0 to 2 in the compute one.
        blur->motionShader = Bench().AddShader(kCameraMotionBlurShaderName, 8);
        blur->computeMotionShader = Bench().AddShader(kCameraMotionBlurComputeShaderName, 3);
        Bench().World().Step();
        return blur;
    }
    std::vector<std::pair<std::string, int>> Passes() const
    {
        // Pairing shader and pass in blit order lets one comparison check which shader ran, which
        // pass it used and in what sequence.
        std::vector<std::pair<std::string, int>> passes;
        for (const BlitRecord& blit : Bench().Blits())
            passes.emplace_back(blit.shader, blit.pass);
        return passes;
    }
    void Turn(float degrees)
    {
        OrvexEngine::Transform* transform = EffectCamera()->get_transform();
        // Multiplying on the right applies the turn about the camera's own vertical axis and adds
        // to the rotation it has: two calls of 10 leave it 20 degrees from where it began.
        transform->set_rotation(
            Quaternion::op_Multiply(transform->get_rotation(), Quaternion::Euler(0.0f, degrees, 0.0f)));
    }
};

TEST_F(CameraMotionBlurTest, TheVelocityLimitIsStoredWithinItsRange)
{
    struct Case
    {
        int filter;
        float limit;
        float stored;
    };
    // Filters 2, 3 and 4 cap the limit at the reconstruction radius of 10, so 30 is stored as 10,
    // while filters 0 and 1 have just the floor of 2 and keep even 1e9. Every ordered comparison
    // with NaN is false, so its result hangs on how the clamp is written; the last row pins it to
    // the floor.
    const Case cases[] = {{2, 1.0f, 2.0f},   {2, 30.0f, 10.0f}, {4, 30.0f, 10.0f},
                          {3, 30.0f, 10.0f}, {1, 30.0f, 30.0f}, {0, 1.0f, 2.0f},
                          {1, 6.5f, 6.5f},   {1, 1e9f, 1e9f},   {1, std::nanf(""), 2.0f}};
    CameraMotionBlur* blur = NewBlur();
    EXPECT_EQ(10, CameraMotionBlur::reconstructionRadiusLimit);
    // A zero divisor gives 0 instead of a division trap, and 1000 / 3 = 333.3 rounds up to 334.
    // The INT32_MAX rows rule out the usual (a + b - 1) / b, whose sum would overflow before the
    // division.
    EXPECT_EQ(0, CameraMotionBlur::DivideRoundingUp(7, 0));
    EXPECT_EQ(334, CameraMotionBlur::DivideRoundingUp(1000, 3));
    EXPECT_EQ(1, CameraMotionBlur::DivideRoundingUp(1920, INT32_MAX));
    EXPECT_EQ(1, CameraMotionBlur::DivideRoundingUp(INT32_MAX, INT32_MAX));
    for (const Case& c : cases)
    {
        blur->blurFilter = c.filter;
        // The frame writes the clamped value back into this field, so each round has to set the
        // limit afresh.
        blur->velocityLimit = c.limit;
        RunFrame(blur, 64, 48);
        EXPECT_EQ(c.stored, blur->velocityLimit) << c.filter << " " << c.limit;
    }
}

TEST_F(CameraMotionBlurTest, TheVelocityBufferAndTilesFollowTheDivisorAndTheLimit)
{
    struct Case
    {
        int width, height, divisor;
        float limit;
        int velocityWidth, velocityHeight, tilesWide, tilesHigh, tileSize;
    };
    // The tile count is the velocity size divided by the whole part of the limit, rounded up, and
    // the tile size is the width divided by that count, rounded down. For 1000 by 40 with divisor
    // 3 the buffer is 334 by 14, 334 / 8 gives 42 tiles, and 334 / 42 gives a size of 7. With a
    // limit of 5.5, 64 / 5 gives 13 tiles of size 4. Divisors of 0 and -2 act as 1.
    const Case cases[] = {{1920, 1080, 1, 8.0f, 1920, 1080, 240, 135, 8},
                          {1000, 40, 3, 8.0f, 334, 14, 42, 2, 7},
                          {64, 48, 1, 5.5f, 64, 48, 13, 10, 4},
                          {64, 48, 0, 8.0f, 64, 48, 8, 6, 8},
                          {64, 48, -2, 8.0f, 64, 48, 8, 6, 8},
                          // Divisors near the top of the range round up without overflowing.
                          {1920, 1080, INT32_MAX, 8.0f, 1, 1, 1, 1, 1},
                          {1920, 1080, 1 << 30, 8.0f, 1, 1, 1, 1, 1}};
    CameraMotionBlur* blur = NewBlur();
    Bench().Caps().renderTextureFormatSupport[kFormatHalf2] = true;
    for (const Case& c : cases)
    {
        blur->velocityDivisor = c.divisor;
        blur->velocityLimit = c.limit;
        RunFrame(blur, c.width, c.height);
        const std::vector<BlitRecord>& blits = Bench().Blits();
        ASSERT_EQ(4u, blits.size());
        EXPECT_EQ(c.velocityWidth, blits[0].destination.width) << c.width;
        EXPECT_EQ(c.velocityHeight, blits[0].destination.height);
        EXPECT_EQ(kFormatHalf2, blits[0].destination.format);
        EXPECT_EQ(c.tilesWide, blits[1].destination.width);
        EXPECT_EQ(c.tilesHigh, blits[1].destination.height);
        // Blit 1 does the shrinking to tiles; blit 2 stays on the same grid.
        EXPECT_EQ(c.tilesWide, blits[2].destination.width);
        // The last pass receives the tile size that came out of the rounding, not the limit that
        // was asked for: 7 instead of 8 in the second row.
        EXPECT_EQ(static_cast<float>(c.tileSize), blits[3].floats.at(kPropMaxVelocity));
        EXPECT_EQ(static_cast<float>(c.tileSize), blits[3].floats.at(kPropMaxRadius));
    }
}

TEST_F(CameraMotionBlurTest, AReconstructionLimitBelowOneGivesTilesOfOnePixel)
{
    // The class-wide limit is a public field a script may set to anything.
    struct RestoredLimit
    {
        int32_t saved = CameraMotionBlur::reconstructionRadiusLimit;
        // The limit is static, so a changed value would leak into later tests. Restoring it in a
        // destructor also covers a failed ASSERT, which returns from the middle of the loop.
        ~RestoredLimit() { CameraMotionBlur::reconstructionRadiusLimit = saved; }
    } restore;
    CameraMotionBlur* blur = NewBlur(2);
    for (const int32_t limit : {0, -3})
    {
        CameraMotionBlur::reconstructionRadiusLimit = limit;
        blur->velocityLimit = 8.0f;
        RunFrame(blur, 64, 48);
        // The cap wins over the floor of 2, so the stored limit becomes 0 or -3. Neither can serve
        // as a tile divisor; a divisor of 1 takes over, giving 64 / 1 = 64 tiles across, each one
        // pixel wide.
        EXPECT_EQ(static_cast<float>(limit), blur->velocityLimit);
        const std::vector<BlitRecord>& blits = Bench().Blits();
        ASSERT_EQ(4u, blits.size()) << limit;
        EXPECT_EQ(64, blits[1].destination.width) << limit;
        EXPECT_EQ(48, blits[1].destination.height) << limit;
        EXPECT_EQ(1.0f, blits[3].floats.at(kPropMaxVelocity)) << limit;
    }
}

TEST_F(CameraMotionBlurTest, WithoutTwoChannelHalfFloatsTheBuffersAreFourChannel)
{
    CameraMotionBlur* blur = NewBlur();
    Bench().Caps().renderTextureFormatSupport[kFormatHalf2] = false;
    RunFrame(blur, 64, 48);
    // Blit 0 fills the velocity buffer, so its destination shows the chosen format. The assertion
    // guards the index, as reading the first element of an empty vector is undefined.
    ASSERT_FALSE(Bench().Blits().empty());
    EXPECT_EQ(kFormatHalf4, Bench().Blits()[0].destination.format);
}

TEST_F(CameraMotionBlurTest, EachFilterRunsItsPasses)
{
    const std::string main = kCameraMotionBlurShaderName;
    const std::string compute = kCameraMotionBlurComputeShaderName;
    struct Case
    {
        int filter;
        bool computeCapable;
        bool showVelocities;
        std::vector<std::pair<std::string, int>> passes;
    };
    // Every filter but 0 starts with main pass 0, which fills the velocity buffer. Filter 3 moves
    // on to the compute shader when the capabilities allow it and otherwise runs the same four
    // passes as filter 2. Showing the velocities replaces everything after the first pass with
    // pass 1.
    const Case cases[] = {
        {0, false, false, {{main, 6}}},
        {1, false, false, {{main, 0}, {main, 5}}},
        {2, false, false, {{main, 0}, {main, 2}, {main, 3}, {main, 4}}},
        {4, false, false, {{main, 0}, {main, 2}, {main, 3}, {main, 7}}},
        {3, false, false, {{main, 0}, {main, 2}, {main, 3}, {main, 4}}},
        {3, true, false, {{main, 0}, {compute, 0}, {compute, 1}, {compute, 2}}},
        {2, false, true, {{main, 0}, {main, 1}}},
    };
    CameraMotionBlur* blur = NewBlur();
    for (const Case& c : cases)
    {
        // The shader level and the compute flag are faked together and set every round, so no row
        // inherits the capabilities of the one before.
        Bench().Caps().shaderLevel = c.computeCapable ? 50 : 30;
        Bench().Caps().computeShaders = c.computeCapable;
        blur->blurFilter = c.filter;
        blur->showVelocities = c.showVelocities;
        blur->velocityViewScale = 3.0f;
        // This lies below the floor of 0.00025, so the value read back from the last pass has to
        // be the floor.
        blur->depthSoftness = 0.0001f;
        RunFrame(blur, 64, 48);
        EXPECT_EQ(c.passes, Passes()) << c.filter << " " << c.computeCapable;
        const BlitRecord& last = Bench().Blits().back();
        if (c.showVelocities)
        {
            EXPECT_EQ(3.0f, last.floats.at(kPropVelocityViewScale));
        }
        else if (c.filter >= 2)
        {
            EXPECT_EQ(0.00025f, last.floats.at(kPropSoftDepth)) << "the soft depth has a floor";
        }
        // Filter 0 has no velocity pass and therefore no texture to compare. The floor, weight and
        // jitter are not set by the test, so they are what the effect supplies by itself.
        if (c.filter != 0)
        {
            EXPECT_EQ(Bench().Blits()[0].destination.texture, last.textures.at(kPropVelocityTex));
            EXPECT_EQ(0.1f, last.floats.at(kPropVelocityFloor));
            EXPECT_EQ(0.375f, last.floats.at(kPropVelocityWeight));
            EXPECT_EQ(0.05f, last.floats.at(kPropJitter));
        }
    }
}

TEST_F(CameraMotionBlurTest, AfterActivationTheFirstFrameStoresItsStateAndDoesNotBlur)
{
    // Filter 0 puts the whole camera motion into one vector on a single blit, which makes it the
    // filter to read the motion from.
    CameraMotionBlur* blur = NewBlur(0);
    const float width = 64.0f;
    // Turning before the first frame gives it a motion it could wrongly blur by; the zero vector
    // shows that it had no earlier state to compare with.
    Turn(10.0f);
    RunFrame(blur, 64, 48);
    EXPECT_EQ((std::vector<float>{0, 0, 0, 0}), Bench().Blits()[0].vectors.at(kPropBlurDirection))
        << "the first frame stores the state before it blurs";

    Bench().World().Step();
    Turn(10.0f);
    RunFrame(blur, 64, 48);
    const std::vector<float> turned = Bench().Blits()[0].vectors.at(kPropBlurDirection);
    ASSERT_EQ(4u, turned.size());
    // The blur is the turn as a share of the field of view, times three quarters of the width,
    // here 48 pixels. With a field of view of 60 degrees, for instance, 10 / 60 x 48 = 8.
    const float expected = 10.0f / EffectCamera()->get_fieldOfView() * (width * 0.75f);
    EXPECT_NEAR(0.0f, turned[0], 1e-3f) << "no roll";
    EXPECT_NEAR(expected, turned[1], 0.05f);
    EXPECT_NEAR(0.0f, turned[2], 1e-3f);
    EXPECT_EQ(0.0f, turned[3]) << "a camera that only turns gives w = 0";

    blur->set_enabled(false);
    // Had the state from before the disable survived, this turn would show up in the second
    // component just as the previous one did.
    Turn(10.0f);
    blur->set_enabled(true);
    Bench().World().Step();
    RunFrame(blur, 64, 48);
    EXPECT_EQ((std::vector<float>{0, 0, 0, 0}), Bench().Blits()[0].vectors.at(kPropBlurDirection))
        << "turning while switched off does not blur";
}

TEST_F(CameraMotionBlurTest, MovingCameraBlursByTheTranslationWeight)
{
    CameraMotionBlur* blur = NewBlur(0);
    blur->translationWeight = 1.0f;
    // A zero rotation weight leaves translation as the sole contribution, so the first two
    // components must stay at 0.
    blur->rotationWeight = 0.0f;
    // This frame stores the position the next one is measured against; without it the moved frame
    // would be the first and would not blur.
    RunFrame(blur, 64, 48);
    Bench().World().Step();
    OrvexEngine::Transform* transform = EffectCamera()->get_transform();
    transform->set_position(Vector3::op_Addition(transform->get_position(), Vector3(0.0f, 0.0f, 1.0f)));
    RunFrame(blur, 64, 48);
    const std::vector<float> moved = Bench().Blits()[0].vectors.at(kPropBlurDirection);
    ASSERT_EQ(4u, moved.size());
    EXPECT_LT(moved[3], 0.0f) << "moving forward leaves the stored position behind";
    EXPECT_NEAR(0.0f, moved[0], 1e-3f);
    EXPECT_NEAR(0.0f, moved[1], 1e-3f);
}

TEST_F(CameraMotionBlurTest, PreviewModeBlursByThePreviewVectorAndStoresNoFrame)
{
    CameraMotionBlur* blur = NewBlur(0);
    blur->previewMode = true;
    blur->previewVector = Vector3(1.0f, 2.0f, 3.0f);
    RunFrame(blur, 64, 48);
    // The preview vector is scaled by half the field of view and its parts change places: (x, y,
    // z) becomes (y, x, 0, z). At 60 degrees the scale is 30 and (1, 2, 3) gives (60, 30, 0, 90).
    const float scale = 0.5f * EffectCamera()->get_fieldOfView();
    EXPECT_EQ((std::vector<float>{2.0f * scale, 1.0f * scale, 0.0f, 3.0f * scale}),
              Bench().Blits()[0].vectors.at(kPropBlurDirection));
    const OrvexEngine::Matrix4x4 previous = blur->previousViewProjection;
    EXPECT_NE(blur->viewProjection.e03, previous.e03) << "the previous matrix is the shifted one";
    const std::vector<float> stored(previous.Data(), previous.Data() + 16);
    // Comparing all sixteen floats shows that the pass was handed the same matrix the effect keeps
    // in its field.
    EXPECT_EQ(stored, Bench().Blits()[0].matrices.at(kPropPreviousViewProjection));

    Bench().World().Step();
    // Preview stays on while the filter changes to one that uses the velocity passes, so a state
    // stored along that path would show as a changed matrix.
    blur->blurFilter = 2;
    RunFrame(blur, 64, 48);
    const std::vector<float> again(blur->previousViewProjection.Data(),
                                   blur->previousViewProjection.Data() + 16);
    EXPECT_EQ(stored, again) << "preview frames store no frame state";
}

TEST_F(CameraMotionBlurTest, EnablingAddsTheDepthBitAndKeepsAnUnsupportedEffectOff)
{
    CameraMotionBlur* blur = NewBlur();
    // DepthNormals has the value 2 and the effect adds the depth bit 1, so the expected 3 proves
    // that the existing bit is kept and not overwritten.
    EffectCamera()->set_depthTextureMode(OrvexEngine::kDepthTextureDepthNormals);
    blur->set_enabled(false);
    // The flag is cleared while the effect is off, so that enabling it again is the one step that
    // could set it back.
    blur->effectSupported = false;
    blur->set_enabled(true);
    EXPECT_EQ(3, static_cast<int>(EffectCamera()->get_depthTextureMode()));
    EXPECT_FALSE(blur->effectSupported);
}

TEST_F(CameraMotionBlurTest, MissingHalfFloatTargetsSwitchItOffAndCopy)
{
    LogCapture capture;
    // The expected message is registered before the frame that logs it.
    capture.Expect("(CameraMotionBlur) has been switched off: the current platform does not support it.");
    CameraMotionBlur* blur = NewBlur();
    Bench().Caps().renderTextureFormatSupport[kFormatHalf4] = false;
    RunFrame(blur, 64, 48);
    ASSERT_EQ(1u, Bench().Blits().size());
    // The one blit left is a plain copy, so the image still reaches the destination in the frame
    // that switches the effect off.
    EXPECT_EQ(BlitRecord::kCopy, Bench().Blits()[0].kind);
    EXPECT_FALSE(blur->get_enabled());
}

TEST_F(CameraMotionBlurTest, ExcludedLayersUseAHiddenMaskCameraThatDisableDestroys)
{
    CameraMotionBlur* blur = NewBlur();
    blur->excludedLayers = 1 << 8;
    RunFrame(blur, 64, 48);
    ASSERT_TRUE(OrvexEngine::Object::op_Implicit(blur->maskCameraObject.Get())) << "made on first need";
    // Disabling clears the effect's own field, so the test keeps a second reference through which
    // it can still ask whether the object was destroyed.
    Ref<OrvexEngine::GameObject> mask = blur->maskCameraObject;
    OrvexEngine::Camera* maskCamera = mask->GetComponent<OrvexEngine::Camera>();
    ASSERT_NE(nullptr, maskCamera);
    EXPECT_EQ(kEffectHideFlags, static_cast<int>(mask->get_hideFlags()));
    EXPECT_FALSE(maskCamera->get_enabled());
    EXPECT_EQ(OrvexEngine::kCameraClearNothing, maskCamera->get_clearFlags());
    EXPECT_EQ(OrvexEngine::kDepthTextureNone, maskCamera->get_depthTextureMode());
    EXPECT_EQ(EffectCamera()->get_cullingMask(), maskCamera->get_cullingMask())
        << "without a clearing shader the mask is ignored";

    // With a clearing shader present the mask camera draws just the excluded layer, bit 8, into
    // the velocity buffer that blit 0 wrote. Until then it carried the culling mask of the
    // effect's camera.
    blur->clearShader = Bench().AddShader(kVelocityClearShaderName, 1);
    RunFrame(blur, 64, 48);
    EXPECT_EQ(mask.Get(), blur->maskCameraObject.Get()) << "one mask camera";
    EXPECT_EQ(1 << 8, maskCamera->get_cullingMask());
    EXPECT_EQ(Bench().Blits()[0].destination.texture,
              effect_bench::EffectTestBench::NativeOf(maskCamera->get_targetTexture()));

    // The count is taken right before the disable, so the drop of one belongs to the disable
    // alone. The mask object is gone as well, but it is checked through its own reference.
    const size_t before = LiveOwnedObjects();
    blur->set_enabled(false);
    EXPECT_FALSE(OrvexEngine::Object::op_Implicit(mask.Get()));
    EXPECT_EQ(nullptr, blur->maskCameraObject.Get());
    EXPECT_EQ(nullptr, blur->motionMaterial.Get());
    EXPECT_EQ(before - 1, LiveOwnedObjects()) << "the material goes at once";
}
} // namespace
} // namespace effect_test
