// Tonemapping through the engine: the adaptive chain (an image turned
// bright adapts darker over frames, through the chain's blended adaptation
// pass), an HDR camera's values above 1 brought below 1 in order, and the
// user curve baked into its ramp (a halving curve halves).
#include "scripts/ImageEffects/EffectShaderProperties.h"
#include "scripts/ImageEffects/Tonemapping.h"
#include "scripts/ImageEffects/tests/EnginePathTest.h"

#include "managed/OrvexEngine/Math/AnimationCurve.h"

#include <algorithm>

namespace effect_test
{
namespace
{
using namespace image_effects;

class EngineToneTest : public EnginePathTest
{
protected:
    Tonemapping* AddTone(int operatorKind)
    {
        Tonemapping* tone = AddEffect<Tonemapping>();
        tone->toneShader = Find(kTonemapperShaderName);
        tone->operatorKind = operatorKind;
        return tone;
    }
};

TEST_F(EngineToneTest, ABrightImageAdaptsDarkerOverFrames)
{
    if (!StartBench())
        GTEST_SKIP() << "needs an OpenGL ES 3 context";
    // Adapted to a dark image first; then the image turns bright.
    Bench().SetBackground(0.1f, 0.1f, 0.1f);
    Tonemapping* tone = AddTone(5);
    tone->adaptRate = 1.5f;
    for (int frame = 0; frame < 10; ++frame)
        Render();
    Bench().SetBackground(0.95f, 0.95f, 0.95f);
    const int first = Luma(At(Render(), 32, 32));
    int later = first;
    for (int frame = 0; frame < 20; ++frame)
        later = Luma(At(Render(), 32, 32));
    EXPECT_LT(later, first - 10) << first << " then " << later;
    const auto& drawn = Bench().DrawnPasses();
    EXPECT_NE(drawn.end(), std::find(drawn.begin(), drawn.end(), std::string(kTonemapperShaderName) + "/2"))
        << "the blended adaptation pass";
}
// On an HDR camera the values above 1 (the clear colour here) come out
// below 1, in their order.
TEST_F(EngineToneTest, AnHdrCameraMapsValuesAboveOneBelowOneInOrder)
{
    if (!StartBench())
        GTEST_SKIP() << "needs an OpenGL ES 3 context";
    Bench().SetHDR(true);
    AddTone(0);
    int previous = 0;
    for (float value : {1.5f, 3.0f, 6.0f})
    {
        Bench().SetBackground(value, value, value);
        const int out = Luma(At(Render(), 32, 32));
        EXPECT_LT(out, 250) << value;
        EXPECT_GT(out, previous + 4) << value;
        previous = out;
    }
}
// The curve operator over a grey ramp: a straight curve from (0, 0) to
// (1, 0.5) halves every band, over several frames (each bakes the ramp
// again).
TEST_F(EngineToneTest, AHalvingUserCurveHalvesTheImage)
{
    if (!StartBench())
        GTEST_SKIP() << "needs an OpenGL ES 3 context";
    GreyRamp();
    const Frame before = Render();
    Tonemapping* tone = AddTone(1);
    Ref<zembla::Array<OrvexEngine::Keyframe>> keys = zembla::Array<OrvexEngine::Keyframe>::New(2);
    (*keys)[0] = OrvexEngine::Keyframe(0.0f, 0.0f, 0.5f, 0.5f);
    (*keys)[1] = OrvexEngine::Keyframe(1.0f, 0.5f, 0.5f, 0.5f);
    // The curve's native half is freed by its finalizer or by Cleanup: the
    // test frees it itself, whenever the collector runs.
    Ref<OrvexEngine::AnimationCurve> curve = zembla::New<OrvexEngine::AnimationCurve>(keys);
    tone->userCurve = curve;
    Frame after;
    for (int frame = 0; frame < 3; ++frame)
        after = Render();
    int worst = 0;
    for (int band = 0; band < 16; ++band)
    {
        const int x = band * 4 + 2;
        for (int c = 0; c < 3; ++c)
            worst = std::max(worst, std::abs(2 * int(At(after, x, 32)[c]) - int(At(before, x, 32)[c])));
    }
    EXPECT_LE(worst, 4) << "twice each band within 2/255";
    const auto& drawn = Bench().DrawnPasses();
    EXPECT_NE(drawn.end(), std::find(drawn.begin(), drawn.end(), std::string(kTonemapperShaderName) + "/4"));
    curve->Cleanup();
}
} // namespace
} // namespace effect_test
