// Bloom's frame on the bench: the reductions, the blur iterations, the
// flares, the HDR decision and the composite, and the temporaries' lifetime.
#include "scripts/ImageEffects/tests/EffectTestSupport.h"

namespace effect_test
{
namespace
{
using image_effects::Bloom;
using namespace image_effects;

// Tests Bloom by what it records: Frame clears the bench, calls OnRenderImage once and checks that
// the temporaries are balanced, after which a test reads the blits of that frame alone. Helpers
// and defaults from EffectTest supply the component, so each test sets just the fields it is
// about.
class BloomTest : public EffectTest
{
protected:
    // One frame of the Bloom from a source of that size and format into a
    // destination of the same.
    void Frame(Bloom* bloom, int width = 1920, int height = 1080, int format = 7)
    {
        Ref<OrvexEngine::RenderTexture> source = Bench().SourceImage(width, height, format);
        Ref<OrvexEngine::RenderTexture> destination = Bench().SourceImage(width, height, format);
        m_Source = source.Get();
        Bench().ClearRecords();
        // Compared with the count before the call, not with zero, so that temporaries held
        // elsewhere do not disturb the check. Each frame of each test goes through it, including
        // those that only copy.
        const size_t inUse = Bench().TemporariesInUse();
        bloom->OnRenderImage(source, destination);
        EXPECT_EQ(inUse, Bench().TemporariesInUse()) << "every temporary goes back within the frame";
        // The first blit reads the source in every path the effect takes, so its input serves as
        // the source's identity in later comparisons.
        m_SourceNative = Bench().Blits().empty() ? nullptr : Bench().Blits()[0].source.texture;
    }
    // Needs a frame that recorded at least one blit, since back() on an empty vector is undefined.
    const BlitRecord& Last() const { return Bench().Blits().back(); }

    OrvexEngine::RenderTexture* m_Source = nullptr;
    const void* m_SourceNative = nullptr;
};

TEST_F(BloomTest, BlurIterationsAreKeptWithinOneToTen)
{
    // Values are clamped at both ends and written back into the field: 0 and -3 become 1, and 25
    // becomes 10, which gives 20 blur blits.
    const std::pair<int, int> cases[] = {{0, 1}, {25, 10}, {4, 4}, {-3, 1}};
    Bloom* bloom = NewBloom();
    for (const auto& [given, stored] : cases)
    {
        bloom->bloomBlurIterations = given;
        Frame(bloom, 64, 48);
        EXPECT_EQ(stored, bloom->bloomBlurIterations);
        // Only pass 4 is counted, because the same shader also holds the flare passes.
        int blurs = 0;
        for (const BlitRecord& blit : BlitsWith(kBloomBlurFlareShaderName))
            blurs += blit.pass == 4 ? 1 : 0;
        EXPECT_EQ(2 * stored, blurs) << given;
    }
}

TEST_F(BloomTest, FlaresRunOnlyAboveTheSmallestIntensity)
{
    Bloom* bloom = NewBloom();
    // The first frame keeps the default flareIntensity, which has to be too small to start the
    // flares.
    Frame(bloom, 64, 48);
    EXPECT_TRUE(BlitsWith(kBloomLensFlareShaderName).empty());
    for (const BlitRecord& blit : BlitsWith(kBloomBlurFlareShaderName))
        EXPECT_EQ(4, blit.pass) << "no flare pass";

    const int modes[] = {0, 1, 2};
    for (int mode : modes)
    {
        bloom->flareIntensity = 1.0f;
        bloom->flareMode = mode;
        Frame(bloom, 64, 48);
        // Pass 1 is the stretch, drawn in modes 1 and 2, while the lens flare shader runs in modes
        // 0 and 2. Mode 2 therefore has to show both, and modes 0 and 1 one each.
        bool stretched = false;
        for (const BlitRecord& blit : BlitsWith(kBloomBlurFlareShaderName))
            stretched = stretched || blit.pass == 1;
        EXPECT_EQ(mode != 0, stretched) << mode;
        EXPECT_EQ(mode != 1, !BlitsWith(kBloomLensFlareShaderName).empty()) << mode;
    }
}

TEST_F(BloomTest, AnHdrCameraWithAHalfFloatSourceCompositesInHdr)
{
    Bloom* bloom = NewBloom();
    EffectCamera()->set_hdr(true);
    ASSERT_TRUE(EffectCamera()->get_hdr());
    // Makes sure the bench really delivers format 2; otherwise a failure below would look like a
    // wrong HDR decision.
    ASSERT_EQ(2, static_cast<int>(Bench().SourceImage(8, 8, 2)->get_format()));
    // With HDR off this value leads to pass 0, so the final pass 1 shows that HDR overrides the
    // blend mode.
    bloom->blendMode = 0;
    Frame(bloom, 640, 480, 2);
    EXPECT_TRUE(bloom->hdrActive);
    // The last blit is left out because it writes the caller's destination, whose format the
    // effect does not choose.
    for (size_t i = 0; i + 1 < Bench().Blits().size(); ++i)
        EXPECT_EQ(2, Bench().Blits()[i].destination.format) << i;
    EXPECT_EQ(1, Last().pass);
    EXPECT_EQ(kBloomBlendShaderName, Last().shader);

    // Camera and source stay as they were, so hdrMode 2 alone must turn HDR off, and the
    // temporaries go back to the default format.
    bloom->hdrMode = 2;
    Frame(bloom, 640, 480, 2);
    EXPECT_FALSE(bloom->hdrActive);
    for (size_t i = 0; i + 1 < Bench().Blits().size(); ++i)
        EXPECT_EQ(Bench().DefaultFormat(), Bench().Blits()[i].destination.format) << i;
    EXPECT_EQ(0, Last().pass) << "the blend mode's pass";

    // hdrMode 0 follows the camera: a source in format 2 is not enough once the camera is no
    // longer HDR.
    bloom->hdrMode = 0;
    EffectCamera()->set_hdr(false);
    Frame(bloom, 640, 480, 2);
    EXPECT_FALSE(bloom->hdrActive);
}

TEST_F(BloomTest, QualityZeroCompositesFromQuarterSizeAndAboveThroughAHalfCopy)
{
    Bloom* bloom = NewBloom();
    bloom->quality = 0;
    Frame(bloom);
    // At quality 0 the composite reads the 480 x 270 result directly, without the enlarged copy
    // that quality 1 puts in between.
    EXPECT_EQ(480, Last().source.width);
    EXPECT_EQ(270, Last().source.height);
    EXPECT_EQ(BlitRecord::kCopy, Bench().Blits()[0].kind) << "a plain copy to half size first";
    EXPECT_EQ(960, Bench().Blits()[0].destination.width);

    bloom->quality = 1;
    Frame(bloom);
    const std::vector<BlitRecord>& blits = Bench().Blits();
    ASSERT_GE(blits.size(), 2u);
    // The blit before the composite enlarges the glow from 480 to 960 wide, and the composite then
    // reads that half-size copy.
    const BlitRecord& upscale = blits[blits.size() - 2];
    EXPECT_EQ(BlitRecord::kCopy, upscale.kind);
    EXPECT_EQ(480, upscale.source.width);
    EXPECT_EQ(960, upscale.destination.width);
    EXPECT_EQ(540, upscale.destination.height);
    EXPECT_EQ(960, Last().source.width);
    EXPECT_EQ(1920, Last().destination.width);
    EXPECT_EQ(m_SourceNative, Last().textures.at(kPropColorBuffer)) << "the source is the colour buffer";
    EXPECT_FLOAT_EQ(0.5f, Last().floats.at(kPropIntensity));
}

TEST_F(BloomTest, AFullHdSourceReducesToHalfAndQuarterAndSpreadsTheSecondIterationFurther)
{
    Bloom* bloom = NewBloom();
    Frame(bloom);
    const std::vector<BlitRecord>& blits = Bench().Blits();
    // Fatal, because the checks below index up to the fourth blit.
    ASSERT_GE(blits.size(), 4u);
    EXPECT_EQ(960, blits[0].destination.width);
    EXPECT_EQ(540, blits[0].destination.height);
    EXPECT_EQ(2, blits[0].pass);
    EXPECT_EQ(480, blits[1].destination.width);
    EXPECT_EQ(270, blits[1].destination.height);
    EXPECT_EQ(6, blits[2].pass);
    EXPECT_EQ(kBloomBrightPassShaderName, blits[3].shader);
    EXPECT_EQ(1, blits[3].pass);
    EXPECT_FLOAT_EQ(0.5f, blits[3].vectors.at(kPropThreshold)[0]);

    std::vector<float> verticalSpreads;
    for (const BlitRecord& blit : BlitsWith(kBloomBlurFlareShaderName))
    {
        const std::vector<float>& offsets = blit.vectors.at(kPropOffsets);
        // A first component of zero marks the vertical blur of each pair. Multiplying by 512
        // undoes the offset's scale and leaves the spread: 2.5, then 2.5 * 1.25 = 3.125.
        if (offsets[0] == 0.0f)
            verticalSpreads.push_back(offsets[1] * 512.0f);
    }
    ASSERT_EQ(2u, verticalSpreads.size());
    EXPECT_FLOAT_EQ(2.5f, verticalSpreads[0]);
    EXPECT_FLOAT_EQ(3.125f, verticalSpreads[1]);
    for (const BlitRecord& blit : BlitsWith(kBloomBlurFlareShaderName))
        EXPECT_EQ(480, blit.destination.width);
}

TEST_F(BloomTest, AMissingShaderSwitchesBloomOffAndCopiesTheFrame)
{
    LogCapture capture;
    Bloom* bloom = AddEffect<Bloom>();
    bloom->blendShader = Bench().AddShader(kBloomBlendShaderName, 11);
    Bench().World().Step();
    // Only the blend shader is assigned, and each of the three others is reported.
    EXPECT_EQ(3, capture.Count("Missing shader in "));
    EXPECT_FALSE(bloom->get_enabled());
    // Frame calls the effect directly, so the disabled component still has to deliver the image.
    Frame(bloom, 64, 48);
    ASSERT_EQ(1u, Bench().Blits().size()) << "only the copy of the frame";
    EXPECT_EQ(BlitRecord::kCopy, Last().kind);
}
TEST_F(BloomTest, SwitchingOffDestroysTheMaterialsAndTheNextPrepareRemakesThem)
{
    Bloom* bloom = NewBloom();
    // A second reference is kept because disabling clears the field. Through it the test can still
    // ask whether the material itself was destroyed or merely let go.
    Ref<OrvexEngine::Material> blend = bloom->blendMaterial;
    ASSERT_FALSE(blend.IsNull());
    bloom->set_enabled(false);
    EXPECT_TRUE(bloom->blendMaterial.IsNull());
    // The reference still points to the script-side object; the conversion to bool is false
    // because the object behind it has been destroyed.
    EXPECT_FALSE(OrvexEngine::Object::op_Implicit(blend.Get())) << "destroyed at once";
    bloom->set_enabled(true);
    // The check follows a frame, since a frame prepares the materials again if they are gone.
    Frame(bloom, 64, 48);
    EXPECT_TRUE(OrvexEngine::Object::op_Implicit(bloom->blendMaterial.Get()));
}
} // namespace
} // namespace effect_test
