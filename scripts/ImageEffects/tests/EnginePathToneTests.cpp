// Tonemapping through the engine: the adaptive chain (an image turned
// bright adapts darker over frames, through the chain's blended adaptation
// pass) and an HDR camera's values above 1 brought below 1 in order.
#include "scripts/ImageEffects/EffectShaderProperties.h"
#include "scripts/ImageEffects/Tonemapping.h"
#include "scripts/ImageEffects/tests/EnginePathTest.h"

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
} // namespace
} // namespace effect_test
