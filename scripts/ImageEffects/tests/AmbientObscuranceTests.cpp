// The ambient obscurance's frame on the bench: the passes and sizes of the
// reduced and the full-size paths, the blur's axes, the values handed to the
// shader, and the shift counts the script leaves unclamped.
#include "managed/OrvexEngine/Graphics.h"
#include "scripts/ImageEffects/BlurOptimized.h"
#include "scripts/ImageEffects/ScreenSpaceAmbientObscurance.h"
#include "scripts/ImageEffects/tests/EffectTestSupport.h"

namespace effect_test
{
namespace
{
using image_effects::ScreenSpaceAmbientObscurance;
using namespace image_effects;
using OrvexEngine::Matrix4x4;

// Drives the effect through whole frames on the bench and checks the blits it leaves behind,
// without looking at any pixels. Each test gets an effect from NewObscurance, sets its public
// fields, calls RunFrame and then reads the bench's blit records in the order they were drawn.
// Passes cuts those records down to pass index and destination size, which is enough to tell which
// path ran. The values given to the shader are looked up by property name in the records
// themselves.
class AmbientObscuranceTest : public EffectTest
{
protected:
    ScreenSpaceAmbientObscurance* NewObscurance()
    {
        ScreenSpaceAmbientObscurance* effect = AddEffect<ScreenSpaceAmbientObscurance>();
        // The shader is set before the world steps, so the effect already has it by then. One test
        // reads the camera's depth mode as soon as this returns, so that change must come from
        // this set-up and not from a drawn frame.
        effect->obscuranceShader = Bench().AddShader(kObscuranceShaderName, 5);
        Bench().World().Step();
        return effect;
    }
    struct Pass
    {
        int pass;
        int width;
        int height;
    };
    static std::vector<Pass> Passes(const std::vector<BlitRecord>& blits)
    {
        std::vector<Pass> passes;
        // The size is the destination's, so a reduced buffer shows up in the pass that writes it,
        // not in the one that reads it.
        for (const BlitRecord& blit : blits)
            passes.push_back({blit.pass, blit.destination.width, blit.destination.height});
        return passes;
    }
};

TEST_F(AmbientObscuranceTest, AReducedBufferIsBroughtBackToFullSizeBeforeEachTwoAxisBlur)
{
    ScreenSpaceAmbientObscurance* effect = NewObscurance();
    effect->downsampleShift = 1;
    effect->blurPasses = 2;
    RunFrame(effect, 1001, 601);
    const std::vector<BlitRecord>& blits = Bench().Blits();
    const std::vector<Pass> passes = Passes(blits);
    // Must stop the test on a mismatch: the loop below indexes the seven expected rows by i, and
    // later lines index the blits directly.
    ASSERT_EQ(7u, passes.size()) << "obscurance, upsample, two blurs of two axes, composite";
    // Rows are pass, width, height. A shift of 1 gives 1001 >> 1 = 500 and 601 >> 1 = 300. Pass 4
    // comes once, ahead of both blurs, and everything after it stays at full size.
    const int expected[][3] = {{0, 500, 300},  {4, 1001, 601}, {1, 1001, 601}, {1, 1001, 601},
                               {1, 1001, 601}, {1, 1001, 601}, {2, 1001, 601}};
    for (size_t i = 0; i < passes.size(); ++i)
    {
        EXPECT_EQ(expected[i][0], passes[i].pass) << i;
        EXPECT_EQ(expected[i][1], passes[i].width) << i;
        EXPECT_EQ(expected[i][2], passes[i].height) << i;
    }
    EXPECT_EQ((std::vector<float>{1, 0, 0, 0}), blits[2].vectors.at(kPropAxis));
    EXPECT_EQ((std::vector<float>{0, 1, 0, 0}), blits[3].vectors.at(kPropAxis));
    const BlitRecord& composite = blits.back();
    EXPECT_EQ(kObscuranceShaderName, composite.shader);
    EXPECT_NE(nullptr, composite.textures.at(kPropObscuranceTex));
    EXPECT_FLOAT_EQ(0.2f, composite.floats.at(kPropRadius));
    // Derived from the radius, which this test leaves at its default: 0.2 squared, about 0.04.
    EXPECT_FLOAT_EQ(0.2f * 0.2f, composite.floats.at(kPropRadiusSquared));
    EXPECT_FLOAT_EQ(0.5f, composite.floats.at(kPropIntensity));
    EXPECT_FLOAT_EQ(1.25f, composite.floats.at(kPropBlurFilterDistance));
}

TEST_F(AmbientObscuranceTest, NoBlurPassesCompositeTheUnblurredBuffer)
{
    // Cleared first, so the depth bit found below can only have been added while the effect was
    // set up.
    EffectCamera()->set_depthTextureMode(OrvexEngine::kDepthTextureNone);
    ScreenSpaceAmbientObscurance* effect = NewObscurance();
    EXPECT_EQ(OrvexEngine::kDepthTextureDepth,
              EffectCamera()->get_depthTextureMode() & OrvexEngine::kDepthTextureDepth)
        << "the camera gains the depth bit";
    effect->blurPasses = 0;
    RunFrame(effect, 640, 480);
    const std::vector<Pass> passes = Passes(Bench().Blits());
    ASSERT_EQ(2u, passes.size());
    EXPECT_EQ(0, passes[0].pass);
    EXPECT_EQ(640, passes[0].width);
    EXPECT_EQ(2, passes[1].pass);
}

TEST_F(AmbientObscuranceTest, TheProjectionInfoComesFromTheProjectionAndTheScreen)
{
    ScreenSpaceAmbientObscurance* effect = NewObscurance();
    RunFrame(effect, 320, 240);
    const Matrix4x4 projection = EffectCamera()->get_projectionMatrix();
    const std::vector<float> info = Bench().Blits().at(0).vectors.at(kPropProjectionInfo);
    ASSERT_EQ(4u, info.size());
    // A symmetric perspective: the last two are 1 / P[0] and 1 / P[5].
    EXPECT_FLOAT_EQ(1.0f / projection.get_Item(0), info[2]);
    EXPECT_FLOAT_EQ(1.0f / projection.get_Item(5), info[3]);
    const float width = static_cast<float>(OrvexEngine::Screen::get_width());
    // A zero screen width would make the expected value a division by zero, so the check is
    // skipped then.
    if (width > 0.0f)
    {
        EXPECT_FLOAT_EQ(-2.0f / (width * projection.get_Item(0)), info[0])
            << "the screen's size, not the source's";
    }
    const std::vector<float> inverse = Bench().Blits().at(0).matrices.at(kPropInverseProjection);
    const Matrix4x4 expected = Matrix4x4::Inverse(projection);
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(expected.get_Item(i), inverse[static_cast<size_t>(i)], 1e-4f) << i;
}

TEST_F(AmbientObscuranceTest, ShiftCountsAreTakenModuloThirtyTwoAndTheBufferIsAtLeastOneTexel)
{
    struct Case
    {
        int shift;
        int width;
        int height;
        bool upsampled;
    };
    // Only the low five bits of the shift count: 32 acts as 0 and keeps full size, while -1 acts
    // as 31, which shifts 1001 and 601 down to 0 and is raised to 1.
    const Case cases[] = {{0, 1001, 601, false},
                          {1, 500, 300, true},
                          {31, 1, 1, true},
                          {32, 1001, 601, false},
                          {-1, 1, 1, true}};
    ScreenSpaceAmbientObscurance* effect = NewObscurance();
    // With no blur, the pass count depends on the upsample alone: two passes without it, three
    // with it.
    effect->blurPasses = 0;
    for (const Case& c : cases)
    {
        effect->downsampleShift = c.shift;
        RunFrame(effect, 1001, 601);
        const std::vector<Pass> passes = Passes(Bench().Blits());
        ASSERT_FALSE(passes.empty()) << c.shift;
        EXPECT_EQ(c.width, passes[0].width) << c.shift;
        EXPECT_EQ(c.height, passes[0].height) << c.shift;
        EXPECT_EQ(c.upsampled ? 3u : 2u, passes.size()) << c.shift;
        EXPECT_EQ(c.shift, effect->downsampleShift) << "the field is left as it was set";
    }
}
} // namespace
} // namespace effect_test
