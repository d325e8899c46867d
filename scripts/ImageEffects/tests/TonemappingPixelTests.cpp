// Tonemapping's fixed-exposure operators drawn on the software rasteriser
// from a half-float source whose values run past 1, read back as bytes and
// checked against each operator computed here, within 2/255 a channel.
#include "scripts/ImageEffects/tests/EffectPixelTest.h"

namespace effect_test
{
namespace
{
using namespace image_effects;
constexpr int kWidth = 64;
constexpr int kHeight = 16;

float Filmic(float x)
{
    const float A = 0.15f, B = 0.50f, C = 0.10f, D = 0.20f, E = 0.02f, F = 0.30f;
    return ((x * (A * x + C * B) + D * E) / (x * (A * x + B) + D * F)) - E / F;
}

// Each operator's pass and what it makes of one channel at that exposure.
struct Operator
{
    int pass;
    float (*map)(float value, float exposure);
};
const Operator kOperators[] = {
    {5, [](float v, float e) { return Filmic(v * e) / Filmic(11.2f); }},
    {6, [](float v, float e) { return v * e / (1.0f + v * e); }},
    {7,
     [](float v, float e)
     {
         const float x = std::max(0.0f, v * e - 0.004f);
         return (x * (6.2f * x + 0.5f)) / (x * (6.2f * x + 1.7f) + 0.06f);
     }},
    {8, [](float v, float e) { return 1.0f - std::exp2(-e * v); }},
};

class TonemappingPixels : public EffectPixelTest
{
};

TEST_F(TonemappingPixels, TheFixedOperatorsMatchTheirReferenceWithinTwoLevels)
{
    if (!m_FloatTargets)
        GTEST_SKIP() << "no half-float render targets";
    FloatPixels hdr(static_cast<size_t>(kWidth) * kHeight);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            hdr[static_cast<size_t>(y) * kWidth + x] = {static_cast<float>(x) / 16.0f,
                                                        static_cast<float>(y) / 4.0f, 0.25f, 1.0f};
    const PixelTarget source = MakeHalf(kWidth, kHeight, &hdr);
    const FloatPixels stored = ReadFloats(source); // the values as half floats hold them
    for (float exposure : {0.5f, 1.5f})
        for (const Operator& op : kOperators)
        {
            const PixelTarget destination = Make(kWidth, kHeight);
            Pass("Tonemapper.glsl", op.pass, source, destination,
                 [&](const EffectPassProgram& p) { glUniform1f(p.Uniform(kPropExposure), exposure); });
            const Pixels result = Read(destination);
            int worst = 0;
            for (size_t i = 0; i < result.size(); ++i)
                for (int c = 0; c < 3; ++c)
                {
                    const float expected = std::clamp(op.map(stored[i][c], exposure), 0.0f, 1.0f) * 255.0f;
                    worst = std::max(worst,
                                     static_cast<int>(std::ceil(std::abs(expected - result[i][c]) - 0.5f)));
                }
            EXPECT_LE(worst, 2) << "pass " << op.pass << " exposure " << exposure;
            EXPECT_EQ(255, result[0][3]) << "alpha is kept";
        }
}
} // namespace
} // namespace effect_test
