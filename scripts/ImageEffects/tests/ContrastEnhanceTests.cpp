// The unsharp mask's frame on the bench: the half and quarter copies, the
// vertical then horizontal blur offsets, the composite's properties and the
// fallback.
#include "scripts/ImageEffects/ContrastEnhance.h"
#include "scripts/ImageEffects/tests/EffectTestSupport.h"

namespace effect_test
{
namespace
{
using image_effects::ContrastEnhance;
using namespace image_effects;

// Drives the contrast enhancement effect through single frames on a recording bench and checks the
// blits it leaves behind. The fixture builds a started component, a test sets its public fields,
// RunFrame renders one frame, and the blit records are then read in order: two plain copies, two
// blurs and the composite. Since those records are indexed by position, an extra or missing pass
// shifts everything after it, so the count is asserted first. The last two tests cover the
// fallback for an unsupported shader and how long the two materials live.
class ContrastEnhanceTest : public EffectTest
{
protected:
    // The shaders have to be assigned before the world steps, because the component judges them
    // when it starts. With the broken composite it comes back already disabled.
    ContrastEnhance* NewEnhance(bool brokenComposite = false)
    {
        ContrastEnhance* effect = AddEffect<ContrastEnhance>();
        effect->separableBlurShader = Bench().AddShader(kContrastEnhanceBlurShaderName, 1);
        effect->compositeShader = brokenComposite ? Bench().AddBrokenShader("Hidden/Effects/EnhanceBroken")
                                                  : Bench().AddShader(kContrastEnhanceCompositeShaderName, 1);
        Bench().World().Step();
        return effect;
    }
};

TEST_F(ContrastEnhanceTest, BlursAQuarterCopyVerticallyThenHorizontallyAndComposites)
{
    ContrastEnhance* effect = NewEnhance();
    // Intensity 0 is tried as well to pin down that there is no shortcut: the same five blits run,
    // and only the composite's intensity value differs.
    for (float intensity : {0.5f, 0.0f})
    {
        effect->enhanceIntensity = intensity;
        effect->enhanceThreshold = 0.25f;
        Ref<OrvexEngine::RenderTexture> source = RunFrame(effect, 1280, 720);
        const std::vector<BlitRecord>& blits = Bench().Blits();
        ASSERT_EQ(5u, blits.size()) << "every pass runs at intensity " << intensity;
        EXPECT_EQ(BlitRecord::kCopy, blits[0].kind);
        EXPECT_EQ(640, blits[0].destination.width);
        EXPECT_EQ(360, blits[0].destination.height);
        EXPECT_EQ(BlitRecord::kCopy, blits[1].kind);
        EXPECT_EQ(320, blits[1].destination.width);
        EXPECT_EQ(180, blits[1].destination.height);
        EXPECT_EQ(kContrastEnhanceBlurShaderName, blits[2].shader);
        EXPECT_EQ(-1, blits[2].pass);
        // The offset is one texel of the quarter image, not of the source: 720 / 4 = 180 rows, so
        // the vertical step is 1/180. The horizontal step is likewise 1/320.
        EXPECT_EQ((std::vector<float>{0.0f, 1.0f / 180.0f, 0.0f, 0.0f}), blits[2].vectors.at(kPropOffsets));
        EXPECT_EQ(kContrastEnhanceBlurShaderName, blits[3].shader);
        EXPECT_EQ((std::vector<float>{1.0f / 320.0f, 0.0f, 0.0f, 0.0f}), blits[3].vectors.at(kPropOffsets));
        EXPECT_EQ(320, blits[3].destination.width);

        const BlitRecord& composite = blits[4];
        EXPECT_EQ(kContrastEnhanceCompositeShaderName, composite.shader);
        EXPECT_EQ(-1, composite.pass);
        // The composite reads the untouched source as its main input and gets the result of the
        // second blur as a separate texture.
        EXPECT_EQ(Bench().NativeOf(source.Get()), composite.source.texture);
        EXPECT_EQ(blits[3].destination.texture, composite.textures.at(kPropBlurredTex))
            << "the blurred quarter";
        EXPECT_FLOAT_EQ(intensity, composite.floats.at(kPropIntensity));
        EXPECT_FLOAT_EQ(0.25f, composite.floats.at(kPropThreshold));
        EXPECT_EQ(1280, composite.destination.width);
    }
}

TEST_F(ContrastEnhanceTest, TheBlurStepScalesBothOffsetsAndOddSizesTruncate)
{
    ContrastEnhance* effect = NewEnhance();
    effect->blurStep = 2.5f;
    // Both sizes are odd at some stage: 1003 gives 501 and then 250, and 717 gives 358 and then
    // 179. The offsets divide by these truncated sizes, so the vertical one is 2.5 / 179, not 2.5
    // / 179.25.
    RunFrame(effect, 1003, 717);
    const std::vector<BlitRecord>& blits = Bench().Blits();
    ASSERT_EQ(5u, blits.size());
    EXPECT_EQ(501, blits[0].destination.width);
    EXPECT_EQ(358, blits[0].destination.height);
    EXPECT_EQ(250, blits[1].destination.width);
    EXPECT_EQ(179, blits[1].destination.height);
    EXPECT_FLOAT_EQ(2.5f / 179.0f, blits[2].vectors.at(kPropOffsets)[1]);
    EXPECT_FLOAT_EQ(2.5f / 250.0f, blits[3].vectors.at(kPropOffsets)[0]);
}

TEST_F(ContrastEnhanceTest, AnUnsupportedShaderCopiesTheFrameWithTheWarning)
{
    LogCapture capture;
    // Two warnings are due: one when the component starts, and one more after it has been switched
    // on again below.
    capture.Expect("has been switched off: the current platform does not support it.", 2);
    ContrastEnhance* effect = NewEnhance(true);
    EXPECT_FALSE(effect->get_enabled());
    // Switching it on by hand lets a frame reach the effect, which must still hand the image on
    // with one plain copy and then disable itself again.
    effect->set_enabled(true);
    RunFrame(effect, 64, 48);
    ASSERT_EQ(1u, Bench().Blits().size());
    EXPECT_EQ(BlitRecord::kCopy, Bench().Blits()[0].kind);
    EXPECT_FALSE(effect->get_enabled());
}

TEST_F(ContrastEnhanceTest, TheMaterialsLiveWithTheComponent)
{
    ContrastEnhance* effect = NewEnhance();
    RunFrame(effect, 64, 48);
    // These references outlive the component, so the materials can still be asked whether they
    // exist once it has been destroyed.
    Ref<OrvexEngine::Material> blur = effect->blurMaterial;
    Ref<OrvexEngine::Material> composite = effect->compositeMaterial;
    ASSERT_TRUE(OrvexEngine::Object::op_Implicit(blur.Get()));
    ASSERT_TRUE(OrvexEngine::Object::op_Implicit(composite.Get()));
    effect->set_enabled(false);
    effect->set_enabled(true);
    RunFrame(effect, 64, 48);
    EXPECT_EQ(blur.Get(), effect->blurMaterial.Get()) << "kept across switching off and on";
    EXPECT_EQ(composite.Get(), effect->compositeMaterial.Get());
    OrvexEngine::Object::DestroyImmediate(effect);
    EXPECT_FALSE(OrvexEngine::Object::op_Implicit(blur.Get())) << "gone with the component";
    EXPECT_FALSE(OrvexEngine::Object::op_Implicit(composite.Get()));
}
} // namespace
} // namespace effect_test
