// The contrast stretch, the two noise effects, the bloom with flares and
// the bloom's anamorphic and ghost flares drawn by a camera through the
// engine: each leaves the image with its settings at rest and changes it as
// its settings say.
#include "managed/OrvexEngine/Texture2D.h"
#include "scripts/ImageEffects/Bloom.h"
#include "scripts/ImageEffects/BloomAndFlares.h"
#include "scripts/ImageEffects/EffectShaderProperties.h"
#include "scripts/ImageEffects/FilmicNoiseAndGrain.h"
#include "scripts/ImageEffects/Legacy/ContrastStretch.h"
#include "scripts/ImageEffects/Legacy/NoiseAndScratches.h"
#include "scripts/ImageEffects/tests/EnginePathTest.h"

#include <algorithm>

namespace effect_test
{
namespace
{
using namespace image_effects;
// Renders small scenes through a camera with and without an effect and compares the frames by
// worst difference, luma range, mean luma or reach of light. The base fixture here supplies fixed
// noise textures and a low-contrast scene, and each effect's fixture adds a helper that attaches
// the component and assigns its shaders. A test takes its reference frame before it attaches the
// effect, or before it changes the setting under test, so the order of the renders matters. Some
// bloom tests also look up the passes drawn, to show that the light came by the intended route.
constexpr int kSize = EngineEffectBench::kSize;

// The lowest and highest luma along row 32.
std::pair<int, int> RowRange(const Frame& frame)
{
    // Started at the opposite ends, so the first pixel read replaces both.
    int low = 255, high = 0;
    for (int x = 0; x < kSize; ++x)
    {
        low = std::min(low, EnginePathTest::Luma(frame[32 * kSize + x]));
        high = std::max(high, EnginePathTest::Luma(frame[32 * kSize + x]));
    }
    return {low, high};
}

// The mean luma of the pixels in columns [x0, x1).
double MeanLuma(const Frame& frame, int x0, int x1)
{
    double sum = 0.0;
    for (int y = 0; y < kSize; ++y)
        for (int x = x0; x < x1; ++x)
            sum += EnginePathTest::Luma(frame[static_cast<size_t>(y) * kSize + x]);
    // The range must not be empty: with x1 equal to x0 this would divide by zero.
    return sum / (static_cast<double>(x1 - x0) * kSize);
}

class EnginePathNoiseTest : public EnginePathTest
{
protected:
    // A linear texture of noise from a fixed generator (grey, or each channel
    // its own).
    Ref<OrvexEngine::Texture2D> NoiseTexture(int size, bool grey)
    {
        Ref<OrvexEngine::Texture2D> texture =
            zembla::New<OrvexEngine::Texture2D>(size, size, OrvexEngine::TextureFormat(5), false, true);
        // Restarted on each call, so two textures of the same size and kind get identical texels
        // and a run can be repeated exactly.
        uint32_t state = 12345u;
        const auto next = [&state]()
        {
            // Unsigned arithmetic wraps at 32 bits by definition. The top byte is the one used, so
            // values run from 0 to 1 in steps of 1/255.
            state = state * 1664525u + 1013904223u;
            return static_cast<float>(state >> 24) / 255.0f;
        };
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x)
            {
                const float r = next();
                // A grey texel takes one number from the generator and a coloured one takes three,
                // so the two kinds of texture diverge after the first red value.
                texture->SetPixel(x, y, OrvexEngine::Color(r, grey ? r : next(), grey ? r : next(), 1.0f));
            }
        texture->Apply();
        m_Textures.push_back(texture);
        return texture;
    }
    // A band of four 0.4 to 0.6 greys across the frame.
    void NarrowRamp()
    {
        for (int band = 0; band < 4; ++band)
        {
            // The bands come out at 0.4, 0.467, 0.533 and 0.6, each 16 columns wide, together
            // covering columns 0 to 63.
            const float grey = 0.4f + 0.2f * static_cast<float>(band) / 3.0f;
            Bench().AddQuad(band * 16, 0, band * 16 + 16, kSize, {grey, grey, grey, 1.0f}, 10.0f);
        }
    }
    void TearDown() override
    {
        // A texture that no longer converts to true is passed over, and the list is emptied before
        // the base teardown.
        for (Ref<OrvexEngine::Texture2D>& texture : m_Textures)
            if (OrvexEngine::Object::op_Implicit(texture.Get()))
                OrvexEngine::Object::DestroyImmediate(texture.Get());
        m_Textures.clear();
        EnginePathTest::TearDown();
    }

private:
    std::vector<Ref<OrvexEngine::Texture2D>> m_Textures;
};

class EngineContrastStretchTest : public EnginePathNoiseTest
{
protected:
    ContrastStretch* AddStretch()
    {
        ContrastStretch* stretch = AddEffect<ContrastStretch>();
        stretch->luminanceShader = Find(kContrastLuminanceShaderName);
        stretch->reduceShader = Find(kContrastReduceShaderName);
        stretch->adaptShader = Find(kContrastAdaptShaderName);
        stretch->applyShader = Find(kContrastApplyShaderName);
        // The default for these tests; a test that wants gradual adaptation lowers it before its
        // first render.
        stretch->adaptRate = 1.0f;
        return stretch;
    }
};

TEST_F(EngineContrastStretchTest, AFullRangeImageStaysAsItIs)
{
    if (!StartBench())
        GTEST_SKIP() << "needs an OpenGL ES 3 context";
    GreyRamp();
    // Black in columns 0 to 3 and white in columns 60 to 63 make the image span the full range
    // already, which leaves the stretch nothing to widen.
    Bench().AddQuad(0, 0, 4, kSize, {0, 0, 0, 1}, 9.0f);
    Bench().AddQuad(60, 0, 64, kSize, {1, 1, 1, 1}, 9.0f);
    const Frame before = Render();
    AddStretch();
    Frame after;
    // Several frames, so that a drift building up over time would show as well; the last one is
    // compared.
    for (int frame = 0; frame < 8; ++frame)
        after = Render();
    EXPECT_LE(Worst(before, after), 4);
}

// At adaptRate 1 the first frame is stretched; at a slow rate the range
// widens frame by frame.
TEST_F(EngineContrastStretchTest, ANarrowImageWidensItsRangeOverFrames)
{
    if (!StartBench())
        GTEST_SKIP() << "needs an OpenGL ES 3 context";
    NarrowRamp();
    // Measured before the effect is attached. The greys 0.4 and 0.6 are about 102 and 153 of 255,
    // inside the two limits asserted next.
    const std::pair<int, int> input = RowRange(Render());
    ASSERT_GT(input.first, 90);
    ASSERT_LT(input.second, 165);
    ContrastStretch* stretch = AddStretch();
    stretch->adaptRate = 0.2f;
    const std::pair<int, int> first = RowRange(Render());
    std::pair<int, int> later = first;
    for (int frame = 0; frame < 12; ++frame)
        later = RowRange(Render());
    // By now thirteen slow frames have run, and the range has to be more than 10 levels wider than
    // after the first.
    EXPECT_GT(later.second - later.first, first.second - first.first + 10);
    // The same component carries on at full rate, so a single further frame has to pass what the
    // slow ones reached.
    stretch->adaptRate = 1.0f;
    const std::pair<int, int> full = RowRange(Render());
    EXPECT_GT(full.second - full.first, later.second - later.first);
    // The input is about 51 levels wide, so the stretched row must span more than about 151, and
    // the next two checks require it to grow at both ends.
    EXPECT_GT(full.second - full.first, input.second - input.first + 100);
    EXPECT_LT(full.first, input.first);
    EXPECT_GT(full.second, input.second);
}

class EngineNoiseAndScratchesTest : public EnginePathNoiseTest
{
protected:
    NoiseAndScratches* AddNoise()
    {
        NoiseAndScratches* noise = AddEffect<NoiseAndScratches>();
        noise->rgbShader = Find(kNoiseRgbShaderName);
        noise->yuvShader = Find(kNoiseYuvShaderName);
        // Both patterns hold the same texels, since the generator restarts for each.
        noise->grainPattern = NoiseTexture(32, true);
        noise->scratchPattern = NoiseTexture(32, true);
        return noise;
    }
};

TEST_F(EngineNoiseAndScratchesTest, NoStrengthLeavesTheImage)
{
    if (!StartBench())
        GTEST_SKIP() << "needs an OpenGL ES 3 context";
    GreyRamp();
    const Frame before = Render();
    NoiseAndScratches* noise = AddNoise();
    // Both ends of each range are zeroed, so no strength between them is left to alter the image.
    noise->grainStrengthMin = noise->grainStrengthMax = 0.0f;
    noise->scratchStrengthMin = noise->scratchStrengthMax = 0.0f;
    EXPECT_LE(Worst(before, Render()), 2);
}

TEST_F(EngineNoiseAndScratchesTest, NoiseChangesPixelsAndFramesAndKeepsASplitSplit)
{
    if (!StartBench())
        GTEST_SKIP() << "needs an OpenGL ES 3 context";
    BlackWhiteSplit();
    const Frame before = Render();
    AddNoise();
    const Frame first = Render();
    const Frame second = Render();
    EXPECT_GT(Worst(before, first), 8);
    // Nothing is changed between these two renders, so the difference has to come from the noise
    // itself varying by frame.
    EXPECT_GT(Worst(first, second), 8);
    // Averaging over half the frame evens out single grains: the dark half must stay below a
    // quarter of the range and the bright half above three quarters.
    EXPECT_LT(MeanLuma(second, 0, 32), 64.0);
    EXPECT_GT(MeanLuma(second, 32, 64), 192.0);
}

class EngineFilmicGrainTest : public EnginePathNoiseTest
{
protected:
    FilmicNoiseAndGrain* AddGrain()
    {
        FilmicNoiseAndGrain* grain = AddEffect<FilmicNoiseAndGrain>();
        grain->grainShader = Find(kFilmicGrainShaderName);
        grain->computeGrainShader = Find(kFilmicGrainComputeShaderName);
        // Each channel has its own noise here, unlike the grey patterns of the scratches fixture.
        grain->grainTexture = NoiseTexture(64, false);
        return grain;
    }
};

TEST_F(EngineFilmicGrainTest, NoStrengthLeavesTheImage)
{
    if (!StartBench())
        GTEST_SKIP() << "needs an OpenGL ES 3 context";
    GreyRamp();
    const Frame before = Render();
    AddGrain()->strength = 0.0f;
    EXPECT_LE(Worst(before, Render()), 2);
}

// One tone's intensity at 0 leaves the grey ramp's band of that tone (split
// at toneSplit) as it was and grains the other.
struct ToneCase
{
    const char* name;
    float shadowIntensity;
    float highlightIntensity;
};
// The first row is the control with grain on both tones; the other two each switch one tone off.
const ToneCase kToneCases[] = {
    {"Grain", 1.0f, 1.0f},
    {"NoShadowGrain", 0.0f, 1.0f},
    {"NoHighlightGrain", 1.0f, 0.0f},
};

// The parameter interface is mixed in separately because the fixture already brings in the test
// base class, which TestWithParam would add a second time.
class EngineFilmicToneTest : public EngineFilmicGrainTest, public ::testing::WithParamInterface<ToneCase>
{
};

TEST_P(EngineFilmicToneTest, GrainFallsOnTheTonesThatHaveIntensity)
{
    if (!StartBench())
        GTEST_SKIP() << "needs an OpenGL ES 3 context";
    GreyRamp();
    const Frame before = Render();
    FilmicNoiseAndGrain* grain = AddGrain();
    const ToneCase& tone = GetParam();
    grain->strength = 1.0f;
    grain->toneSplit = 0.5f;
    // The mid-tone share (which falls on both bands) off.
    grain->overallIntensity = 0.0f;
    grain->shadowIntensity = tone.shadowIntensity;
    grain->highlightIntensity = tone.highlightIntensity;
    const Frame after = Render();
    // Well below and well above the split.
    const int shadows = WorstWhere(before, after, [](int x, int) { return x < 20; });
    // Columns 20 to 47 are left out of both measures, since their greys lie too near the split to
    // belong clearly to one tone.
    const int highlights = WorstWhere(before, after, [](int x, int) { return x >= 48; });
    // The exact comparison works because the zeros are literals from the table. For NoShadowGrain,
    // the shadows may differ by at most 2 while the highlights must differ by more than 6.
    if (tone.shadowIntensity == 0.0f)
        EXPECT_LE(shadows, 2);
    else
        EXPECT_GT(shadows, 6);
    if (tone.highlightIntensity == 0.0f)
        EXPECT_LE(highlights, 2);
    else
        EXPECT_GT(highlights, 6);
}

// The names become part of the test names, so they have to be unique and free of spaces and
// punctuation.
INSTANTIATE_TEST_SUITE_P(Tones, EngineFilmicToneTest, ::testing::ValuesIn(kToneCases),
                         [](const ::testing::TestParamInfo<ToneCase>& info)
                         { return std::string(info.param.name); });

class EngineBloomAndFlaresTest : public EnginePathNoiseTest
{
protected:
    BloomAndFlares* AddBloom()
    {
        BloomAndFlares* bloom = AddEffect<BloomAndFlares>();
        bloom->blendShader = Find(kBloomBlendShaderName);
        bloom->flareShader = Find(kBloomLensFlareShaderName);
        bloom->vignetteShader = Find(kVignetteDarkenShaderName);
        bloom->separableBlurShader = Find(kSeparableBlurShaderName);
        bloom->addShader = Find(kAdditiveCombineShaderName);
        bloom->anamorphicShader = Find(kBloomBlurFlareShaderName);
        bloom->brightPassShader = Find(kMaskedBrightPassShaderName);
        return bloom;
    }
    void Scene()
    {
        Bench().SetBackground(0.1f, 0.1f, 0.1f);
        // A white square of 8 by 8 pixels covering columns and rows 28 to 35, on a background of
        // about 25 of 255.
        Bench().AddQuad(28, 28, 36, 36, {1, 1, 1, 1}, 10.0f);
    }
};

TEST_F(EngineBloomAndFlaresTest, AThresholdAboveEveryPixelLeavesTheImage)
{
    if (!StartBench())
        GTEST_SKIP() << "needs an OpenGL ES 3 context";
    Scene();
    const Frame before = Render();
    // The brightest pixel of the scene is 1.0, so nothing passes a threshold of 1.5.
    AddBloom()->bloomThreshold = 1.5f;
    EXPECT_LE(Worst(before, Render()), 2);
}

TEST_F(EngineBloomAndFlaresTest, ABrightSpotSpreadsAndFlaresAddLight)
{
    if (!StartBench())
        GTEST_SKIP() << "needs an OpenGL ES 3 context";
    Scene();
    const Frame before = Render();
    BloomAndFlares* bloom = AddBloom();
    bloom->bloomThreshold = 0.5f;
    const Frame bloomed = Render();
    // Each probe lies three pixels outside the square (35 + 3 = 38, 28 - 3 = 25), where the
    // reference frame shows plain background, so added light can only have spread there.
    for (const auto& [x, y] : {std::pair{38, 32}, std::pair{25, 32}, std::pair{32, 38}, std::pair{32, 25}})
        EXPECT_GT(Luma(At(bloomed, x, y)), Luma(At(before, x, y)) + 6) << x << ", " << y;
    // The anamorphic flares: the masked bright pass, then the stretched
    // light added to the bloom by the additive combine.
    bloom->flaresEnabled = true;
    const Frame flared = Render();
    int brighter = 0, darker = 0;
    for (size_t i = 0; i < flared.size(); ++i)
    {
        // The same margin of 2 applies both ways, so rounding counts neither as light gained nor
        // as light lost.
        brighter += Luma(flared[i]) > Luma(bloomed[i]) + 2 ? 1 : 0;
        darker += Luma(flared[i]) + 2 < Luma(bloomed[i]) ? 1 : 0;
    }
    EXPECT_GT(brighter, 0);
    EXPECT_EQ(0, darker);
    // Entries have the form shader name, slash, pass index. Finding both shows that the flares
    // went through these two shaders, which the brightness alone would not prove.
    const auto& drawn = Bench().DrawnPasses();
    EXPECT_NE(drawn.end(),
              std::find(drawn.begin(), drawn.end(), std::string(kMaskedBrightPassShaderName) + "/0"));
    EXPECT_NE(drawn.end(),
              std::find(drawn.begin(), drawn.end(), std::string(kAdditiveCombineShaderName) + "/0"));
}

// How far the light of the spot in the middle reaches along row 32 and
// column 32: the pixels brighter than the background by more than 8.
std::pair<int, int> Spread(const Frame& frame, int background)
{
    // Both counts include the spot itself, so an 8 pixel square with no bloom at all already gives
    // 8 and 8.
    int across = 0, up = 0;
    for (int k = 0; k < kSize; ++k)
    {
        across += EnginePathTest::Luma(frame[32 * kSize + k]) > background + 8 ? 1 : 0;
        up += EnginePathTest::Luma(frame[static_cast<size_t>(k) * kSize + 32]) > background + 8 ? 1 : 0;
    }
    return {across, up};
}

class EngineBloomTest : public EnginePathNoiseTest
{
};

// The anamorphic flares stretch a bright spot sideways: through the flare
// passes, the in-place vignette of the flare mask, the additive flare pass
// and the blended accumulation of the blur iterations.
TEST_F(EngineBloomTest, AnamorphicFlaresSpreadABrightSpotWiderAcrossThanUp)
{
    if (!StartBench())
        GTEST_SKIP() << "needs an OpenGL ES 3 context";
    Bench().SetBackground(0.1f, 0.1f, 0.1f);
    Bench().AddQuad(28, 28, 36, 36, {1, 1, 1, 1}, 10.0f);
    Bloom* bloom = AddEffect<Bloom>();
    bloom->blendShader = Find(kBloomBlendShaderName);
    bloom->flareShader = Find(kBloomLensFlareShaderName);
    bloom->blurFlareShader = Find(kBloomBlurFlareShaderName);
    bloom->brightPassShader = Find(kBloomBrightPassShaderName);
    bloom->bloomIntensity = 1.0f;
    bloom->flareIntensity = 4.0f;
    bloom->flareThreshold = 0.0f;
    bloom->flareMode = 1;
    bloom->flareVignetteMask = NoiseTexture(4, true);
    // The background of 0.1 is about 25 of 255, so a pixel counts once its luma is above 33.
    const std::pair<int, int> spread = Spread(Render(), 25);
    EXPECT_GT(spread.first, spread.second + 8) << spread.first << " across, " << spread.second << " up";
    // The square is 8 pixels high by itself, so a count above 8 means that light reached past its
    // edges vertically too.
    EXPECT_GT(spread.second, 8) << "the bloom spreads both ways";
    const auto& drawn = Bench().DrawnPasses();
    for (int pass : {9, 10})
        EXPECT_NE(drawn.end(), std::find(drawn.begin(), drawn.end(),
                                         std::string(kBloomBlendShaderName) + "/" + std::to_string(pass)))
            << pass;
}
// The ghost flares shaped in place by the flare mask (the blend pass that
// multiplies into its target) add light the bloom alone does not.
TEST_F(EngineBloomTest, GhostFlaresThroughTheMaskAddLight)
{
    if (!StartBench())
        GTEST_SKIP() << "needs an OpenGL ES 3 context";
    Bench().SetBackground(0.1f, 0.1f, 0.1f);
    Bench().AddQuad(20, 20, 30, 30, {1, 1, 1, 1}, 10.0f);
    Bloom* bloom = AddEffect<Bloom>();
    bloom->blendShader = Find(kBloomBlendShaderName);
    bloom->flareShader = Find(kBloomLensFlareShaderName);
    bloom->blurFlareShader = Find(kBloomBlurFlareShaderName);
    bloom->brightPassShader = Find(kBloomBrightPassShaderName);
    bloom->flareMode = 0;
    bloom->flareThreshold = 0.0f;
    bloom->flareVignetteMask = NoiseTexture(4, true);
    // The baseline keeps the mode, threshold and mask of the second render and differs from it in
    // intensity alone, so any gain in light is due to the flares.
    bloom->flareIntensity = 0.0f;
    const Frame bloomed = Render();
    bloom->flareIntensity = 4.0f;
    const Frame flared = Render();
    int brighter = 0;
    // The margin of 4 keeps small rounding differences from passing as flare light.
    for (size_t i = 0; i < flared.size(); ++i)
        brighter += Luma(flared[i]) > Luma(bloomed[i]) + 4 ? 1 : 0;
    EXPECT_GT(brighter, 0);
    const auto& drawn = Bench().DrawnPasses();
    // Looked up after the render with flares on; the brightness check alone would also pass if the
    // mask were never applied.
    EXPECT_NE(drawn.end(), std::find(drawn.begin(), drawn.end(), std::string(kBloomBlendShaderName) + "/7"));
}
} // namespace
} // namespace effect_test
