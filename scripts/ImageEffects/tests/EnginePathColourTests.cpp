// The single-shader effects and the cone blurs drawn by a camera through the
// engine: the colour ramp (identity and a per-channel ramp), the sepia tone
// on a grey ramp, the vortex (no turn, a quarter turn), the blur (a flat
// image, a bright spot spreading further with more passes) and the glow (no
// strength, a tinted halo), and the contrast enhance's blurs (a step gains
// overshoot on both sides).
#include "managed/OrvexEngine/Texture2D.h"
#include "scripts/ImageEffects/ContrastEnhance.h"
#include "scripts/ImageEffects/EffectShaderProperties.h"
#include "scripts/ImageEffects/Legacy/ConeBlur.h"
#include "scripts/ImageEffects/Legacy/MotionBlur.h"
#include "scripts/ImageEffects/Legacy/SimpleEffects.h"
#include "scripts/ImageEffects/tests/EnginePathTest.h"

#include <algorithm>
#include <cmath>

namespace effect_test
{
namespace
{
using namespace image_effects;
constexpr int kSize = EngineEffectBench::kSize;

// The grey of ramp band b (4 pixels wide) in bytes.
int BandGrey(int band)
{
    return 8 + 16 * band;
}

class EnginePathColourTest : public EnginePathTest
{
};

struct RampCase
{
    const char* name;
    // The ramp's red, green and blue at an input byte, and what comes out.
    std::array<int, 3> (*ramp)(int value);
};
const RampCase kRampCases[] = {
    {"identity",
     [](int v) {
         return std::array<int, 3>{v, v, v};
     }},
    {"red inverted, green kept, blue dropped",
     [](int v) {
         return std::array<int, 3>{255 - v, v, 0};
     }},
};

class EngineColorRampTest : public EnginePathColourTest, public ::testing::WithParamInterface<RampCase>
{
};

TEST_P(EngineColorRampTest, EachChannelGoesThroughItsRamp)
{
    if (!StartBench())
        GTEST_SKIP() << "needs an OpenGL ES 3 context";
    GreyRamp();
    const RampCase& rampCase = GetParam();
    Ref<OrvexEngine::Texture2D> ramp =
        zembla::New<OrvexEngine::Texture2D>(256, 1, OrvexEngine::TextureFormat(5), false, true);
    for (int x = 0; x < 256; ++x)
    {
        const std::array<int, 3> out = rampCase.ramp(x);
        ramp->SetPixel(x, 0, OrvexEngine::Color(out[0] / 255.0f, out[1] / 255.0f, out[2] / 255.0f, 1.0f));
    }
    ramp->set_wrapMode(OrvexEngine::TextureWrapMode(1));
    ramp->Apply();
    ColorCorrectionRamp* effect = AddEffect<ColorCorrectionRamp>();
    effect->effectShader = Find(kColorRampShaderName);
    effect->rampTexture = ramp;
    const Frame frame = Render();
    for (int band = 0; band < 16; ++band)
    {
        const std::array<int, 3> expected = rampCase.ramp(BandGrey(band));
        const Rgba8& pixel = At(frame, band * 4 + 2, 32);
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(expected[c], pixel[c], 2) << "band " << band << " channel " << c;
    }
    OrvexEngine::Object::DestroyImmediate(ramp.Get());
}

INSTANTIATE_TEST_SUITE_P(Ramps, EngineColorRampTest, ::testing::ValuesIn(kRampCases),
                         [](const ::testing::TestParamInfo<RampCase>& info)
                         { return info.index == 0 ? std::string("Identity") : std::string("PerChannel"); });

TEST_F(EnginePathColourTest, SepiaTurnsAGreyRampWarmAndKeepsItsOrder)
{
    if (!StartBench())
        GTEST_SKIP() << "needs an OpenGL ES 3 context";
    GreyRamp();
    AddEffect<SepiaTone>()->effectShader = Find(kSepiaToneShaderName);
    const Frame frame = Render();
    int previousRed = -1;
    for (int band = 0; band < 16; ++band)
    {
        const Rgba8& pixel = At(frame, band * 4 + 2, 32);
        EXPECT_GE(pixel[0], pixel[1]) << "band " << band;
        EXPECT_GE(pixel[1], pixel[2]) << "band " << band;
        if (BandGrey(band) >= 64 && BandGrey(band) <= 192)
        {
            EXPECT_GT(pixel[0], pixel[2] + 40) << "band " << band;
            EXPECT_GT(static_cast<int>(pixel[0]), previousRed) << "band " << band;
        }
        EXPECT_GE(static_cast<int>(pixel[0]), previousRed) << "band " << band;
        previousRed = pixel[0];
    }
}

// Four quadrants of distinct colours about the frame's middle.
const Colour kQuadrants[4] = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}, {1, 1, 0, 1}};
void AddQuadrants(EngineEffectBench& bench)
{
    bench.AddQuad(0, 0, 32, 32, kQuadrants[0], 10.0f);
    bench.AddQuad(32, 0, 64, 32, kQuadrants[1], 10.0f);
    bench.AddQuad(32, 32, 64, 64, kQuadrants[2], 10.0f);
    bench.AddQuad(0, 32, 32, 64, kQuadrants[3], 10.0f);
}

TEST_F(EnginePathColourTest, VortexOfNoTurnLeavesTheImage)
{
    if (!StartBench())
        GTEST_SKIP() << "needs an OpenGL ES 3 context";
    AddQuadrants(Bench());
    const Frame before = Render();
    Vortex* vortex = AddEffect<Vortex>();
    vortex->effectShader = Find(kVortexShaderName);
    vortex->turnDegrees = 0.0f;
    EXPECT_LE(Worst(before, Render()), 2);
}

TEST_F(EnginePathColourTest, VortexOfAQuarterTurnMovesColoursInsideItsExtentOnly)
{
    if (!StartBench())
        GTEST_SKIP() << "needs an OpenGL ES 3 context";
    AddQuadrants(Bench());
    const Frame before = Render();
    Vortex* vortex = AddEffect<Vortex>();
    vortex->effectShader = Find(kVortexShaderName);
    vortex->turnDegrees = 90.0f;
    vortex->extent = OrvexEngine::Vector2(0.25f, 0.25f);
    const Frame after = Render();
    // Outside the extent (16 pixels about the middle) nothing moves.
    EXPECT_LE(WorstWhere(before, after,
                         [](int x, int y) { return std::hypot(x + 0.5 - 32.0, y + 0.5 - 32.0) > 17.5; }),
              2);
    // Near the middle most pixels show another quadrant's colour.
    int moved = 0, probed = 0;
    for (int y = 24; y < 40; ++y)
        for (int x = 24; x < 40; ++x)
        {
            const double distance = std::hypot(x + 0.5 - 32.0, y + 0.5 - 32.0);
            if (distance < 3.0 || distance > 8.0 || std::abs(x + 0.5 - 32.0) < 2.0 ||
                std::abs(y + 0.5 - 32.0) < 2.0)
                continue;
            ++probed;
            const Rgba8& was = At(before, x, y);
            const Rgba8& now = At(after, x, y);
            int change = 0;
            for (int c = 0; c < 3; ++c)
                change = std::max(change, std::abs(int(was[c]) - int(now[c])));
            moved += change > 128 ? 1 : 0;
        }
    ASSERT_GT(probed, 0);
    EXPECT_GT(moved, probed / 2) << moved << " of " << probed;
}

// How far the spot's light reaches right and left of the middle along row
// 32: the pixels brighter than the background by more than 8.
std::pair<int, int> Reach(const Frame& frame, int background)
{
    int right = 0, left = 0;
    for (int k = 0; k < 32; ++k)
    {
        right += EnginePathTest::Luma(EnginePathTest::At(frame, 32 + k, 32)) > background + 8 ? 1 : 0;
        left += EnginePathTest::Luma(EnginePathTest::At(frame, 31 - k, 32)) > background + 8 ? 1 : 0;
    }
    return {right, left};
}

class EngineBlurTest : public EnginePathColourTest
{
protected:
    Blur* AddBlur(int iterations)
    {
        Blur* blur = AddEffect<Blur>();
        blur->coneShader = Find(kConeBlurShaderName);
        blur->coneIterations = iterations;
        return blur;
    }
};

TEST_F(EngineBlurTest, AFlatImageStaysFlat)
{
    if (!StartBench())
        GTEST_SKIP() << "needs an OpenGL ES 3 context";
    Bench().SetBackground(0.5f, 0.25f, 0.75f);
    const Frame before = Render();
    AddBlur(4);
    EXPECT_LE(Worst(before, Render()), 2);
}

TEST_F(EngineBlurTest, ABrightSpotSpreadsEvenlyAndFurtherWithMorePasses)
{
    if (!StartBench())
        GTEST_SKIP() << "needs an OpenGL ES 3 context";
    Bench().SetBackground(0.1f, 0.1f, 0.1f);
    Bench().AddQuad(24, 24, 40, 40, {1, 1, 1, 1}, 10.0f);
    Blur* blur = AddBlur(1);
    const std::pair<int, int> near = Reach(Render(), 25);
    blur->coneIterations = 3;
    const std::pair<int, int> far = Reach(Render(), 25);
    // Evenly within one texel of the quarter-size image the blur works on.
    EXPECT_GT(near.first, 8) << "the light leaves the spot";
    EXPECT_NEAR(near.first, near.second, 4);
    EXPECT_NEAR(far.first, far.second, 4);
    EXPECT_GT(far.first, near.first + 2);
}

class EngineGlowTest : public EnginePathColourTest
{
protected:
    Glow* AddGlow(float strength, const OrvexEngine::Color& color)
    {
        Glow* glow = AddEffect<Glow>();
        glow->addShader = Find(kGlowCompositeShaderName);
        glow->coneShader = Find(kGlowConeShaderName);
        glow->reduceShader = Find(kGlowDownsampleShaderName);
        glow->glowStrength = strength;
        glow->glowColor = color;
        return glow;
    }
    // The glow is masked by alpha: the background has none.
    void Scene()
    {
        Bench().SetBackground(0.2f, 0.2f, 0.2f, 0.0f);
        Bench().AddQuad(28, 28, 36, 36, {1, 1, 1, 1}, 10.0f);
    }
};

TEST_F(EngineGlowTest, NoStrengthLeavesTheImage)
{
    if (!StartBench())
        GTEST_SKIP() << "needs an OpenGL ES 3 context";
    Scene();
    const Frame before = Render();
    AddGlow(0.0f, OrvexEngine::Color(1.0f, 0.0f, 0.0f, 0.0f));
    EXPECT_LE(Worst(before, Render()), 2);
}

TEST_F(EngineGlowTest, ABrightSpotGainsAHaloOfTheGlowColourAndFarPixelsStay)
{
    if (!StartBench())
        GTEST_SKIP() << "needs an OpenGL ES 3 context";
    Scene();
    const Frame before = Render();
    AddGlow(1.5f, OrvexEngine::Color(1.0f, 0.0f, 0.0f, 0.0f));
    const Frame after = Render();
    // Just outside the spot: red gained, green and blue as they were.
    for (const auto& [x, y] : {std::pair{38, 32}, std::pair{25, 32}, std::pair{32, 38}, std::pair{32, 25}})
    {
        EXPECT_GT(At(after, x, y)[0], At(before, x, y)[0] + 10) << x << ", " << y;
        EXPECT_NEAR(At(after, x, y)[1], At(before, x, y)[1], 2) << x << ", " << y;
        EXPECT_NEAR(At(after, x, y)[2], At(before, x, y)[2], 2) << x << ", " << y;
    }
    EXPECT_LE(WorstWhere(before, after,
                         [](int x, int y) { return std::abs(x - 32) > 24 || std::abs(y - 32) > 24; }),
              2);
}
// The unsharp mask of the contrast enhance: its blurred copy pushes a
// step's sides apart, darker on the dark side and brighter on the bright
// one, and leaves flat parts far from it.
TEST_F(EnginePathColourTest, ContrastEnhanceGivesAStepOvershootOnBothSides)
{
    if (!StartBench())
        GTEST_SKIP() << "needs an OpenGL ES 3 context";
    Bench().AddQuad(0, 0, 32, kSize, {0.3f, 0.3f, 0.3f, 1.0f}, 10.0f);
    Bench().AddQuad(32, 0, 64, kSize, {0.7f, 0.7f, 0.7f, 1.0f}, 10.0f);
    const Frame before = Render();
    ContrastEnhance* enhance = AddEffect<ContrastEnhance>();
    enhance->separableBlurShader = Find(kContrastEnhanceBlurShaderName);
    enhance->compositeShader = Find(kContrastEnhanceCompositeShaderName);
    enhance->enhanceIntensity = 1.0f;
    const Frame after = Render();
    EXPECT_LT(Luma(At(after, 30, 32)) + 4, Luma(At(before, 30, 32))) << "the dark side darkens";
    EXPECT_GT(Luma(At(after, 33, 32)), Luma(At(before, 33, 32)) + 4) << "the bright side brightens";
    EXPECT_LE(WorstWhere(before, after, [](int x, int) { return x < 4 || x >= 60; }), 2);
}
TEST_F(EnginePathColourTest, MotionBlurKeepsAStillImageAndTrailsAChange)
{
    if (!StartBench())
        GTEST_SKIP() << "needs an OpenGL ES 3 context";
    GreyRamp();
    const Frame still = Render();
    MotionBlur* blur = AddEffect<MotionBlur>();
    blur->effectShader = Find(kMotionBlurShaderName);
    blur->historyWeight = 0.5f;
    for (int frame = 0; frame < 4; ++frame)
        EXPECT_LE(Worst(still, Render()), 2) << frame;
    // A white quad appears: the first frame shows it through half of the
    // history, the later ones nearer its own colour.
    Bench().AddQuad(0, 0, kSize, kSize, {1, 1, 1, 1}, 5.0f);
    const int first = At(Render(), 2, 32)[0];
    const int later = At(Render(), 2, 32)[0];
    const int halfway = (8 + 255) / 2;
    EXPECT_NEAR(halfway, first, 8);
    EXPECT_GT(later, first + 40);
}
} // namespace
} // namespace effect_test
