// The deprecated bloom's frame on the bench: the reductions, the blur
// iterations and their spread, the flare stage of each mode behind its flag,
// the bright pass's threshold vector, the HDR decision, the composite, and
// the materials' lifetime.
#include "scripts/ImageEffects/BloomAndFlares.h"
#include "scripts/ImageEffects/tests/EffectTestSupport.h"

namespace effect_test
{
namespace
{
using image_effects::BloomAndFlares;
using namespace image_effects;

// Checks the effect through the sequence of blits it issues: NewBloomAndFlares supplies all seven
// shaders, a test changes fields and runs a frame, and Steps and Count condense the bench's
// records into an ordered list or a number per shader. Sizes, offsets and thresholds are then read
// from single records, whose index depends on that order, so a pass added to the effect shifts the
// indices used here.
class BloomAndFlaresTest : public EffectTest
{
protected:
    // The number given with each shader is its pass count. It has to cover the highest pass the
    // frame draws, such as pass 3 of the anamorphic shader's five. The fields are filled before
    // the step, because the effect switches itself off during it when a shader is missing.
    BloomAndFlares* NewBloomAndFlares()
    {
        BloomAndFlares* bloom = AddEffect<BloomAndFlares>();
        bloom->blendShader = Bench().AddShader(kBloomBlendShaderName, 11);
        bloom->flareShader = Bench().AddShader(kBloomLensFlareShaderName, 1);
        bloom->vignetteShader = Bench().AddShader(kVignetteDarkenShaderName, 1);
        bloom->separableBlurShader = Bench().AddShader(kSeparableBlurShaderName, 1);
        bloom->addShader = Bench().AddShader(kAdditiveCombineShaderName, 1);
        bloom->anamorphicShader = Bench().AddShader(kBloomBlurFlareShaderName, 5);
        bloom->brightPassShader = Bench().AddShader(kMaskedBrightPassShaderName, 1);
        Bench().World().Step();
        return bloom;
    }
    // The shaders and passes of the recorded blits, a copy as "copy".
    std::vector<std::pair<std::string, int>> Steps() const
    {
        // Keeps the drawing order, so comparing with an expected list checks the sequence as well
        // as the shaders and passes.
        std::vector<std::pair<std::string, int>> steps;
        for (const BlitRecord& blit : Bench().Blits())
            steps.emplace_back(blit.kind == BlitRecord::kCopy ? "copy" : blit.shader, blit.pass);
        return steps;
    }
    size_t Count(const char* shader) const { return BlitsWith(shader).size(); }
};

// Follows one default frame from 1920 x 1080 through 960 x 540 to 480 x 270. The eight blits are
// two reductions, the bright pass, two iterations of a vertical and a horizontal blur, and the
// composite.
TEST_F(BloomAndFlaresTest, AFullHdSourceBlursAtQuarterSizeWithTheSpreadGrowingByHalves)
{
    BloomAndFlares* bloom = NewBloomAndFlares();
    Ref<OrvexEngine::RenderTexture> source = RunFrame(bloom, 1920, 1080);
    const std::vector<BlitRecord>& blits = Bench().Blits();
    const std::vector<std::pair<std::string, int>> expected = {
        {kBloomBlendShaderName, 2},     {kBloomBlendShaderName, 2},     {kMaskedBrightPassShaderName, -1},
        {kSeparableBlurShaderName, -1}, {kSeparableBlurShaderName, -1}, {kSeparableBlurShaderName, -1},
        {kSeparableBlurShaderName, -1}, {kBloomBlendShaderName, 1}};
    // Fatal, since the fixed indices below mean the right blit only if the whole sequence matches.
    ASSERT_EQ(expected, Steps());
    EXPECT_EQ(960, blits[0].destination.width);
    EXPECT_EQ(540, blits[0].destination.height);
    // Leaves out the first blit, which writes the half size, and the last, which writes the
    // destination; the six between them work at quarter size.
    for (size_t i = 1; i + 1 < blits.size(); ++i)
    {
        EXPECT_EQ(480, blits[i].destination.width) << i;
        EXPECT_EQ(270, blits[i].destination.height) << i;
        EXPECT_EQ(Bench().DefaultFormat(), blits[i].destination.format) << i;
    }
    const float aspect = 1920.0f / 1080.0f;
    const float unit = 1.0f / 512.0f;
    EXPECT_EQ((std::vector<float>{0.0f, 1.5f * unit, 0.0f, 0.0f}), blits[3].vectors.at(kPropOffsets));
    // The horizontal offset is divided by the aspect so that the blur is equally wide on screen in
    // both directions: 1.5 / 1.7778 is about 0.844 units against 1.5 vertically. The vectors are
    // compared exactly, without a tolerance; the unit 1/512 is a power of two and adds no rounding
    // of its own.
    EXPECT_EQ((std::vector<float>{1.5f / aspect * unit, 0.0f, 0.0f, 0.0f}),
              blits[4].vectors.at(kPropOffsets));
    // The spread of iteration i is the default 1.5 times (1 + 0.5 i), so i = 1 gives 1.5 * 1.5 =
    // 2.25.
    EXPECT_EQ((std::vector<float>{0.0f, 2.25f * unit, 0.0f, 0.0f}), blits[5].vectors.at(kPropOffsets))
        << "the second iteration spreads 1.5 times the default spread";
    EXPECT_EQ(blits[4].destination.texture, blits[5].source.texture)
        << "later iterations read the last result";
    // The second component is 1 / (1 - threshold), which stretches what lies above the threshold
    // back to the full range: 1 / (1 - 0.5) = 2.
    EXPECT_EQ((std::vector<float>{0.5f, 2.0f, 0.0f, 0.0f}), blits[2].vectors.at(kPropThreshold));
    EXPECT_FLOAT_EQ(0.5f, blits[2].floats.at(kPropAlphaMaskWeight));
    const BlitRecord& composite = blits.back();
    EXPECT_EQ(blits[6].destination.texture, composite.source.texture);
    EXPECT_EQ(Bench().NativeOf(source.Get()), composite.textures.at(kPropColorBuffer));
    EXPECT_FLOAT_EQ(1.0f, composite.floats.at(kPropIntensity));
    EXPECT_EQ(1920, composite.destination.width);
}

TEST_F(BloomAndFlaresTest, BlurIterationsBelowOneAreStoredAsOneAndLargeCountsAreKept)
{
    // There is a lower bound but no upper one: 0 and -3 become 1, while 25 stays and costs 50 blur
    // blits. The corrected value is written back into the field during the frame.
    const std::pair<int, int> cases[] = {{0, 1}, {-3, 1}, {25, 25}, {3, 3}};
    BloomAndFlares* bloom = NewBloomAndFlares();
    for (const auto& [given, stored] : cases)
    {
        bloom->bloomBlurIterations = given;
        RunFrame(bloom, 64, 48);
        EXPECT_EQ(stored, bloom->bloomBlurIterations);
        EXPECT_EQ(static_cast<size_t>(2 * stored), Count(kSeparableBlurShaderName)) << given;
    }
}

TEST_F(BloomAndFlaresTest, TheFlareStageRunsOnlyWhenEnabledAndByItsMode)
{
    // One row gives the settings and the number of blits expected per shader. The disabled rows
    // vary the mode and go up to intensity 100, so the flag alone must hold the stage back. Mode 0
    // adds a second bright pass but no blurs; modes 1 and 2 add two flare iterations of two blurs,
    // giving 4 + 4 = 8.
    struct Case
    {
        bool enabled;
        int mode;
        float intensity;
        size_t anamorphic, flare, vignette, add, bright, blurs;
    };
    // Blurs: two per bloom iteration, two per flare iteration (the default 2).
    const Case cases[] = {{false, 1, 1.0f, 0, 0, 0, 0, 1, 4}, {false, 0, 100.0f, 0, 0, 0, 0, 1, 4},
                          {false, 2, 0.0f, 0, 0, 0, 0, 1, 4}, {true, 0, 1.0f, 0, 1, 1, 0, 2, 4},
                          {true, 1, 1.0f, 5, 0, 0, 1, 1, 8},  {true, 2, 1.0f, 5, 1, 1, 1, 1, 8}};
    BloomAndFlares* bloom = NewBloomAndFlares();
    for (const Case& c : cases)
    {
        bloom->flaresEnabled = c.enabled;
        bloom->flareMode = c.mode;
        bloom->flareIntensity = c.intensity;
        RunFrame(bloom, 256, 128);
        const std::string label = std::to_string(c.enabled) + " " + std::to_string(c.mode);
        EXPECT_EQ(c.anamorphic, Count(kBloomBlurFlareShaderName)) << label;
        EXPECT_EQ(c.flare, Count(kBloomLensFlareShaderName)) << label;
        EXPECT_EQ(c.vignette, Count(kVignetteDarkenShaderName)) << label;
        EXPECT_EQ(c.add, Count(kAdditiveCombineShaderName)) << label;
        EXPECT_EQ(c.bright, Count(kMaskedBrightPassShaderName)) << label;
        EXPECT_EQ(c.blurs, Count(kSeparableBlurShaderName)) << label;
        if (c.enabled && c.mode != 0)
        {
            std::vector<int> passes;
            for (const BlitRecord& blit : BlitsWith(kBloomBlurFlareShaderName))
                passes.push_back(blit.pass);
            // Pass 2 and pass 3 run once each, followed by three draws of the stretching pass 1,
            // which makes the five counted above.
            EXPECT_EQ((std::vector<int>{2, 3, 1, 1, 1}), passes) << label;
            const BlitRecord first = BlitsWith(kBloomBlurFlareShaderName)[0];
            EXPECT_FLOAT_EQ(0.3f, first.vectors.at(kPropThreshold)[0]);
            // Again 1 / (1 - threshold), here with the flare's own default threshold of 0.3.
            EXPECT_FLOAT_EQ(1.0f / 0.7f, first.vectors.at(kPropThreshold)[1]);
            const std::vector<float> stretch =
                BlitsWith(kBloomBlurFlareShaderName)[4].vectors.at(kPropOffsets);
            // The 256 x 128 frame has an aspect of 2, so the horizontal offset is 1.5 / 2 / 512.
            // Index 4 is the last of the three stretches, whose width has grown to 3.5 * 4 = 14.
            EXPECT_FLOAT_EQ(1.5f / 2.0f / 512.0f, stretch[0]) << "the bloom spread over the aspect";
            EXPECT_FLOAT_EQ(3.5f * 4.0f,
                            BlitsWith(kBloomBlurFlareShaderName)[4].floats.at(kPropStretchWidth));
        }
        if (c.enabled && c.mode == 0)
        {
            EXPECT_FLOAT_EQ(0.975f, BlitsWith(kVignetteDarkenShaderName)[0].floats.at(kPropIntensity));
            // Index 1 is the flare stage's own bright pass; index 0 belongs to the bloom. The
            // flare's pass ignores the alpha mask.
            EXPECT_FLOAT_EQ(0.0f, BlitsWith(kMaskedBrightPassShaderName)[1].floats.at(kPropAlphaMaskWeight));
        }
    }
}

TEST_F(BloomAndFlaresTest, TheBrightPassScaleFollowsHdrAndStaysFiniteAtAThresholdOfOne)
{
    struct Case
    {
        bool hdrCamera;
        int hdrMode;
        float threshold;
        float scale;
        bool hdr;
    };
    // Without HDR the scale is 1 / (1 - threshold), so 0.5 gives 2. At 1.0 that would divide by
    // zero and at 1.5 it would be negative, and both give 0 instead. With HDR the scale is 1, and
    // hdrMode 2 turns HDR off even on an HDR camera.
    const Case cases[] = {{false, 0, 0.5f, 2.0f, false},
                          {true, 0, 0.5f, 1.0f, true},
                          {true, 2, 0.5f, 2.0f, false},
                          {false, 0, 1.0f, 0.0f, false},
                          {false, 0, 1.5f, 0.0f, false}};
    BloomAndFlares* bloom = NewBloomAndFlares();
    // Blend mode 0 composites with pass 0 when HDR is off, so a final pass of 1 can only come from
    // the HDR decision.
    bloom->blendMode = 0;
    for (const Case& c : cases)
    {
        EffectCamera()->set_hdr(c.hdrCamera);
        bloom->hdrMode = c.hdrMode;
        bloom->bloomThreshold = c.threshold;
        // Every case uses a source of format 2, so the differing results come from the camera and
        // hdrMode, not from the source.
        RunFrame(bloom, 640, 480, 2);
        EXPECT_EQ(c.hdr, bloom->hdrActive) << c.threshold;
        const BlitRecord bright = BlitsWith(kMaskedBrightPassShaderName).at(0);
        EXPECT_EQ((std::vector<float>{c.threshold, c.scale, 0.0f, 0.0f}), bright.vectors.at(kPropThreshold));
        EXPECT_EQ(c.hdr ? 2 : Bench().DefaultFormat(), bright.destination.format);
        EXPECT_EQ(c.hdr ? 1 : 0, Bench().Blits().back().pass)
            << "HDR composites additively whatever blendMode";
    }
    EffectCamera()->set_hdr(false);
}

TEST_F(BloomAndFlaresTest, AMissingShaderCopiesTheFrameAndDisablingDestroysTheMaterials)
{
    {
        LogCapture capture;
        BloomAndFlares* bloom = AddEffect<BloomAndFlares>();
        bloom->blendShader = Bench().AddShader(kBloomBlendShaderName, 11);
        Bench().World().Step();
        // One of the seven shaders is assigned, so six are reported.
        EXPECT_EQ(6, capture.Count("Missing shader in "));
        EXPECT_FALSE(bloom->get_enabled());
        // The effect is switched off here but is still handed a frame, and it has to pass the
        // image on instead of leaving the destination unwritten.
        RunFrame(bloom, 64, 48);
        ASSERT_EQ(1u, Bench().Blits().size());
        EXPECT_EQ(BlitRecord::kCopy, Bench().Blits()[0].kind);
        OrvexEngine::Object::DestroyImmediate(bloom);
    }
    BloomAndFlares* bloom = NewBloomAndFlares();
    RunFrame(bloom, 64, 48);
    const size_t live = LiveOwnedObjects();
    bloom->set_enabled(false);
    // One material per shader is destroyed on disabling, not only when the component itself goes.
    EXPECT_EQ(live - 7, LiveOwnedObjects());
    bloom->set_enabled(true);
    RunFrame(bloom, 64, 48);
    EXPECT_EQ(kBloomBlendShaderName, Bench().Blits().back().shader) << "the next frame makes them again";
}
} // namespace
} // namespace effect_test
