// Tonemapping through the engine: the adaptive chain (an image turned
// bright adapts darker over frames, through the chain's blended adaptation
// pass).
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
} // namespace
} // namespace effect_test
