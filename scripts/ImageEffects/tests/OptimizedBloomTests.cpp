// The fast bloom's frame on the bench: the work size of each texture
// quality, the parameter of each repeat, the passes of each variant, the
// bloom texture handed to the composite and the fallback.
#include "Runtime/Textures/Texture/Texture.h"
#include "scripts/ImageEffects/OptimizedBloom.h"
#include "scripts/ImageEffects/tests/EffectTestSupport.h"

namespace effect_test
{
namespace
{
using image_effects::OptimizedBloom;
using namespace image_effects;

// The shader is registered with six passes because the tests meet passes 0 to 5: 0 is the
// composite, 1 the thresholded downsample, 2 and 3 the blur pair of variant 0, 4 and 5 that of
// variant 1.
class OptimizedBloomTest : public EffectTest
{
protected:
    OptimizedBloom* NewOptimizedBloom(bool broken = false)
    {
        OptimizedBloom* bloom = AddEffect<OptimizedBloom>();
        bloom->bloomShader = broken ? Bench().AddBrokenShader("Hidden/Effects/FastBloomBroken")
                                    : Bench().AddShader(kOptimizedBloomShaderName, 6);
        Bench().World().Step();
        return bloom;
    }
};

TEST_F(OptimizedBloomTest, TextureQualityChoosesQuarterOrHalfSize)
{
    struct Case
    {
        int quality;
        int width;
        int height;
        float spacing;
    };
    // 1920 x 1080 gives 480 x 270 at a quarter and 960 x 540 at a half. The quality of -3 shows
    // that a value outside the choices ends at half size. The spacing halves with the quarter
    // size.
    const Case cases[] = {{0, 480, 270, 0.5f}, {1, 960, 540, 1.0f}, {-3, 960, 540, 1.0f}};
    OptimizedBloom* bloom = NewOptimizedBloom();
    for (const Case& c : cases)
    {
        bloom->textureQuality = c.quality;
        Ref<OrvexEngine::RenderTexture> source = RunFrame(bloom, 1920, 1080);
        const std::vector<BlitRecord>& blits = Bench().Blits();
        // One downsample, the two blurs of a single repeat and the composite.
        ASSERT_EQ(4u, blits.size()) << c.quality;
        for (size_t i = 0; i < 3; ++i)
        {
            EXPECT_EQ(c.width, blits[i].destination.width) << c.quality << " " << i;
            EXPECT_EQ(c.height, blits[i].destination.height) << c.quality << " " << i;
        }
        EXPECT_EQ(1, blits[0].pass);
        // The last two numbers are the threshold and the strength, here at the values the effect
        // starts with.
        EXPECT_EQ((std::vector<float>{c.spacing, 0.0f, 0.25f, 0.75f}), blits[0].vectors.at(kPropParameter));
        EXPECT_EQ(0, blits[3].pass);
        // The composite reads the full-size source again, not a work texture, so the sharp image
        // keeps its detail.
        EXPECT_EQ(Bench().NativeOf(source.Get()), blits[3].source.texture);
        EXPECT_EQ(blits[2].destination.texture, blits[3].textures.at(kPropBloom))
            << "the blurred work texture";
        EXPECT_EQ(1920, blits[3].destination.width);
    }
}

TEST_F(OptimizedBloomTest, RepeatsWidenTheSpacingAndTheVariantChoosesThePasses)
{
    struct Case
    {
        int repeats;
        int variant;
        std::vector<int> passes;
    };
    // Each repeat adds one pair of passes between the downsample and the composite, so three
    // repeats make 1 + 3 x 2 + 1 = 8 blits and none leaves 2.
    const Case cases[] = {{0, 0, {1, 0}}, {1, 1, {1, 4, 5, 0}}, {3, 0, {1, 2, 3, 2, 3, 2, 3, 0}}};
    OptimizedBloom* bloom = NewOptimizedBloom();
    // The step of 2 is halved to a spacing of 1 at the starting quality, and each further repeat
    // adds 1: three repeats blur with 1, 2 and 3.
    bloom->blurStep = 2.0f;
    bloom->brightThreshold = 0.5f;
    bloom->bloomStrength = 1.25f;
    for (const Case& c : cases)
    {
        bloom->blurRepeats = c.repeats;
        bloom->blurVariant = c.variant;
        RunFrame(bloom, 256, 128);
        std::vector<int> passes;
        for (const BlitRecord& blit : Bench().Blits())
            passes.push_back(blit.pass);
        EXPECT_EQ(c.passes, passes) << c.repeats << " " << c.variant;
        // Skips the downsample and the composite. Both blits of a pair share a repeat: indices 1
        // and 2 give 0, 3 and 4 give 1, 5 and 6 give 2. With no repeats the loop body does not
        // run.
        for (size_t i = 1; i + 1 < Bench().Blits().size(); ++i)
        {
            const size_t repeat = (i - 1) / 2;
            const float spacing = 1.0f + static_cast<float>(repeat);
            EXPECT_EQ((std::vector<float>{spacing, 0.0f, 0.5f, 1.25f}),
                      Bench().Blits()[i].vectors.at(kPropParameter))
                << i;
        }
        if (c.repeats == 0)
        {
            EXPECT_EQ(Bench().Blits()[0].destination.texture, Bench().Blits()[1].textures.at(kPropBloom))
                << "the thresholded downsample is added back directly";
        }
    }
}

TEST_F(OptimizedBloomTest, TheSourceIsLeftBilinearInItsOwnFormat)
{
    OptimizedBloom* bloom = NewOptimizedBloom();
    // The format is passed explicitly so that the work textures can be seen to take it over from
    // the source.
    Ref<OrvexEngine::RenderTexture> source = Bench().SourceImage(64, 48, 2);
    // Starts as point sampling, so the bilinear mode found afterwards must have been set by the
    // frame.
    source->set_filterMode(OrvexEngine::FilterMode::Point);
    Ref<OrvexEngine::RenderTexture> destination = Bench().SourceImage(64, 48, 2);
    Bench().ClearRecords();
    // Counted before and after the frame: each temporary taken during it has to be released again.
    const size_t inUse = Bench().TemporariesInUse();
    bloom->OnRenderImage(source, destination);
    EXPECT_EQ(inUse, Bench().TemporariesInUse());
    const auto* native = static_cast<const ::Texture*>(Bench().NativeOf(source.Get()));
    ASSERT_NE(nullptr, native);
    EXPECT_EQ(1, native->GetFilterMode());
    // The last blit is left out, as it goes to the destination and not to a work texture.
    for (size_t i = 0; i + 1 < Bench().Blits().size(); ++i)
        EXPECT_EQ(2, Bench().Blits()[i].destination.format) << i;
}

TEST_F(OptimizedBloomTest, AnUnsupportedShaderCopiesTheFrameWithTheWarning)
{
    LogCapture capture;
    // Two warnings are expected, one from the first step and one after the effect is switched on
    // again below.
    capture.Expect("has been switched off: the current platform does not support it.", 2);
    OptimizedBloom* bloom = NewOptimizedBloom(true);
    EXPECT_FALSE(bloom->get_enabled());
    // Forced back on so that a frame is drawn without a usable shader; the frame must still
    // arrive, as a plain copy.
    bloom->set_enabled(true);
    RunFrame(bloom, 64, 48);
    ASSERT_EQ(1u, Bench().Blits().size());
    EXPECT_EQ(BlitRecord::kCopy, Bench().Blits()[0].kind);
}

TEST_F(OptimizedBloomTest, DisablingDestroysTheMaterial)
{
    OptimizedBloom* bloom = NewOptimizedBloom();
    RunFrame(bloom, 64, 48);
    // Holding the old material also keeps the last comparison meaningful, as a new object cannot
    // take its address while the reference lives.
    Ref<OrvexEngine::Material> material = bloom->bloomMaterial;
    ASSERT_TRUE(OrvexEngine::Object::op_Implicit(material.Get()));
    bloom->set_enabled(false);
    EXPECT_FALSE(OrvexEngine::Object::op_Implicit(material.Get()));
    bloom->set_enabled(true);
    RunFrame(bloom, 64, 48);
    EXPECT_TRUE(OrvexEngine::Object::op_Implicit(bloom->bloomMaterial.Get()));
    EXPECT_NE(material.Get(), bloom->bloomMaterial.Get());
}
} // namespace
} // namespace effect_test
