// Blur and Glow on the bench: quarter-size intermediates, the cone taps and
// their spread, the clamped Glow settings and their colours, and Blur's
// shared material.
#include "scripts/ImageEffects/Legacy/ConeBlur.h"
#include "scripts/ImageEffects/Legacy/ShaderImageEffect.h"
#include "scripts/ImageEffects/tests/EffectTestSupport.h"

namespace effect_test
{
namespace
{
using namespace image_effects;
using OrvexEngine::Object;
using OrvexEngine::RenderTexture;

// Makes Blur and Glow components with named shaders, so that a recorded blit can be traced to its
// pass by the shader name.
class ConeBlurTest : public EffectTest
{
protected:
    void TearDown() override
    {
        // The shared material outlives its components; each test starts without it.
        DestroyIfAlive(Blur::s_Material.Get());
        // The field is static, so without this the next test would begin with a reference to a
        // destroyed material.
        Blur::s_Material = nullptr;
        EffectTest::TearDown();
    }
    // The shader name is a parameter so that a test can give two components different shaders and
    // see whose material is drawn.
    Blur* NewBlur(const char* shader = kConeBlurShaderName)
    {
        Blur* blur = AddEffect<Blur>();
        blur->coneShader = Bench().AddShader(shader, 1);
        Bench().World().Step();
        return blur;
    }
    // All three shaders are assigned before the step, because the step checks them and switches
    // the component off when one is missing or broken.
    Glow* NewGlow()
    {
        Glow* glow = AddEffect<Glow>();
        glow->addShader = Bench().AddShader(kGlowCompositeShaderName, 1);
        glow->coneShader = Bench().AddShader(kGlowConeShaderName, 1);
        glow->reduceShader = Bench().AddShader(kGlowDownsampleShaderName, 1);
        Bench().World().Step();
        return glow;
    }
    // The default height does not divide by four: 750 / 4 is 187.5 and the intermediates are 187
    // high, which pins the rounding down.
    template <class T> void Frame(T* effect, int width = 1000, int height = 750)
    {
        RunFrame(effect, width, height);
    }
};

TEST_F(ConeBlurTest, BlurReducesToAQuarterAndSpreadsItsTaps)
{
    Blur* blur = NewBlur();
    ASSERT_TRUE(blur->get_enabled());
    Frame(blur);
    const std::vector<BlitRecord>& blits = Bench().Blits();
    ASSERT_EQ(5u, blits.size()) << "the reduction, three cone passes and the copy";
    // Index 0 is the reduction and 1 to 3 are the cone passes; they all write to quarter-size
    // targets.
    for (size_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ(BlitRecord::kMultiTap, blits[i].kind) << i;
        EXPECT_EQ(250, blits[i].destination.width) << i;
        EXPECT_EQ(187, blits[i].destination.height) << i;
    }
    // The taps are x, y pairs, so the reduction samples the four corners one texel out.
    EXPECT_EQ((std::vector<float>{-1, -1, -1, 1, 1, 1, 1, -1}), blits[0].taps);
    // Blit 3 is the third cone pass, index 2. With the default spread of 0.6 its taps lie 2 * 0.6
    // + 0.5 = 1.7 texels out.
    const float o = 2 * 0.6f + 0.5f;
    EXPECT_EQ((std::vector<float>{-o, -o, -o, o, o, o, o, -o}), blits[3].taps);
    EXPECT_EQ(BlitRecord::kCopy, blits[4].kind);
    EXPECT_EQ(1000, blits[4].destination.width);
}

TEST_F(ConeBlurTest, BlurWithoutConePassesReducesAndCopiesOnly)
{
    Blur* blur = NewBlur();
    // A negative count has to act like zero and still leave the reduction and the copy to the
    // destination.
    for (int count : {0, -3})
    {
        blur->coneIterations = count;
        Frame(blur, 64, 48);
        ASSERT_EQ(2u, Bench().Blits().size()) << count;
        EXPECT_EQ(BlitRecord::kMultiTap, Bench().Blits()[0].kind);
        EXPECT_EQ(BlitRecord::kCopy, Bench().Blits()[1].kind);
    }
}

TEST_F(ConeBlurTest, BlurComponentsShareTheFirstMaterialUntilOneIsDisabled)
{
    Blur* first = NewBlur(kConeBlurShaderName);
    Blur* second = NewBlur("Hidden/Effects/OtherCone");
    // The second component is drawn first, yet the first one's shader must show: the material was
    // made when the first component stepped, not by the order of drawing.
    Frame(second, 64, 48);
    Frame(first, 64, 48);
    ASSERT_FALSE(Bench().Blits().empty());
    EXPECT_EQ(kConeBlurShaderName, Bench().Blits()[0].shader) << "the material of whichever was made first";
    EXPECT_EQ(52, static_cast<int>(Blur::s_Material->get_hideFlags()));
    // A separate reference, so the old material can still be asked about after the component has
    // let go of the static one.
    Ref<OrvexEngine::Material> shared = Blur::s_Material;
    first->set_enabled(false);
    EXPECT_FALSE(Object::op_Implicit(shared.Get())) << "destroyed for all";
    // The second component was never disabled; its next frame finds the shared material gone and
    // has to make one from its own shader.
    Frame(second, 64, 48);
    EXPECT_EQ("Hidden/Effects/OtherCone", Bench().Blits()[0].shader) << "remade from the next one's shader";
}

TEST_F(ConeBlurTest, GlowClampsItsSettingsAndDerivesItsColours)
{
    // A strength of 12 is stored as 10, the composite alpha stops at 1, and the cone alpha goes
    // beyond 1 to 1.25. A strength of 0.5 passes through unchanged and gives 0.5 and 0.25.
    struct Case
    {
        float strength;
        // The strength read back from the component after the frame, as clamping writes to the
        // public setting.
        float stored;
        // Alpha of the colour handed to the composite pass.
        float compositeAlpha;
        // Alpha of the colour handed to the cone passes.
        float blurAlpha;
    };
    const Case cases[] = {{12.0f, 10.0f, 1.0f, 1.25f}, {0.5f, 0.5f, 0.5f, 0.25f}};
    Glow* glow = NewGlow();
    ASSERT_TRUE(glow->get_enabled());
    for (const Case& c : cases)
    {
        glow->glowStrength = c.strength;
        Frame(glow);
        EXPECT_FLOAT_EQ(c.stored, glow->glowStrength);
        const std::vector<BlitRecord> cone = BlitsWith(kGlowConeShaderName);
        ASSERT_EQ(3u, cone.size());
        EXPECT_FLOAT_EQ(c.blurAlpha, cone[0].vectors.at(kPropColor)[3]) << c.strength;
        const std::vector<BlitRecord> composite = BlitsWith(kGlowCompositeShaderName);
        ASSERT_EQ(1u, composite.size());
        EXPECT_FLOAT_EQ(c.compositeAlpha, composite[0].vectors.at(kPropColor)[3]) << c.strength;
        EXPECT_EQ(250, composite[0].source.width);
        EXPECT_EQ(1000, composite[0].destination.width);
    }
    // The frame: reduction, cone passes, the copy of the source, the glow on top.
    const std::vector<BlitRecord>& blits = Bench().Blits();
    // These are the blits of the last case: one reduction, three cone passes, one copy and one
    // composite. The copy must precede the composite, which would otherwise be overwritten.
    ASSERT_EQ(6u, blits.size());
    EXPECT_EQ(kGlowDownsampleShaderName, blits[0].shader);
    EXPECT_EQ(187, blits[0].destination.height);
    EXPECT_EQ(BlitRecord::kCopy, blits[4].kind);
    EXPECT_EQ(kGlowCompositeShaderName, blits[5].shader);
}

TEST_F(ConeBlurTest, GlowSpreadIsKeptFromHalfATexelAndTheReductionCarriesAQuarterOfTheAlpha)
{
    Glow* glow = NewGlow();
    // Below the minimum of 0.5, so the frame has to raise it and store the raised value.
    glow->spreadStep = 0.2f;
    glow->coneIterations = 2;
    glow->glowColor = OrvexEngine::Color(0.5f, 0.25f, 1.0f, 0.8f);
    Frame(glow, 64, 48);
    EXPECT_FLOAT_EQ(0.5f, glow->spreadStep);
    const std::vector<BlitRecord> cone = BlitsWith(kGlowConeShaderName);
    ASSERT_EQ(2u, cone.size());
    // Pass i reaches i * 0.5 + 0.5 texels, so the two passes give 0.5 and 1.0; with the unclamped
    // 0.2 the second would give 0.7. The corners come in a different order from Blur's.
    EXPECT_EQ((std::vector<float>{0.5f, 0.5f, -0.5f, 0.5f, 0.5f, -0.5f, -0.5f, -0.5f}), cone[0].taps);
    EXPECT_EQ((std::vector<float>{1.0f, 1.0f, -1.0f, 1.0f, 1.0f, -1.0f, -1.0f, -1.0f}), cone[1].taps);
    // The alpha of 0.8 becomes 0.2 while red, green and blue arrive unscaled.
    EXPECT_EQ((std::vector<float>{0.5f, 0.25f, 1.0f, 0.2f}),
              BlitsWith(kGlowDownsampleShaderName)[0].vectors.at(kPropColor));

    // One above the limit, so the count is stored as 30.
    glow->coneIterations = 31;
    Frame(glow, 64, 48);
    EXPECT_EQ(30, glow->coneIterations);
}

TEST_F(ConeBlurTest, GlowLogsAMissingReductionShaderAndChecksAllThreeShaders)
{
    {
        Glow* glow = AddEffect<Glow>();
        glow->addShader = Bench().AddShader(kGlowCompositeShaderName, 1);
        glow->coneShader = Bench().AddShader(kGlowConeShaderName, 1);
        LogCapture capture;
        capture.Expect("the reduction shader is missing");
        Bench().World().Step();
        EXPECT_FALSE(glow->get_enabled());
    }
    {
        Glow* noComposite = AddEffect<Glow>();
        noComposite->coneShader = Bench().AddShader(kGlowConeShaderName, 1);
        noComposite->reduceShader = Bench().AddShader(kGlowDownsampleShaderName, 1);
        Bench().World().Step();
        EXPECT_FALSE(noComposite->get_enabled()) << "a missing composite shader fails its check, silently";
        EXPECT_TRUE(noComposite->compositeMaterial.IsNull());
        // The component is already off here, but it went on to check the reduction shader and made
        // a material for it. The reference is kept so that its end can be seen after the component
        // is destroyed.
        Ref<OrvexEngine::Material> madeWhileOff = noComposite->downsampleMaterial;
        ASSERT_TRUE(Object::op_Implicit(madeWhileOff.Get())) << "checked after the switch-off";
        Object::DestroyImmediate(noComposite);
        EXPECT_FALSE(Object::op_Implicit(madeWhileOff.Get())) << "destroying the component ends it";
    }
    Glow* glow = AddEffect<Glow>();
    glow->addShader = Bench().AddShader(kGlowCompositeShaderName, 1);
    // The broken shader sits between two good ones, so a material for the reduction shows that
    // checking did not stop at the failure.
    glow->coneShader = Bench().AddBrokenShader("Hidden/Effects/BrokenCone");
    glow->reduceShader = Bench().AddShader(kGlowDownsampleShaderName, 1);
    Bench().World().Step();
    EXPECT_FALSE(glow->get_enabled());
    EXPECT_TRUE(Object::op_Implicit(glow->downsampleMaterial.Get())) << "the later shaders are checked too";

    // Copied before the toggle, since the component may drop its own references when it lets the
    // materials go.
    Ref<OrvexEngine::Material> materials[] = {glow->compositeMaterial, glow->blurMaterial,
                                              glow->downsampleMaterial};
    // The failed check has already left the component disabled, and disabling it again would
    // change nothing. It is enabled first so that the switch to off happens and runs the clean-up.
    glow->set_enabled(true);
    glow->set_enabled(false);
    for (const Ref<OrvexEngine::Material>& material : materials)
        EXPECT_FALSE(Object::op_Implicit(material.Get())) << "every material goes at once";
}
} // namespace
} // namespace effect_test
