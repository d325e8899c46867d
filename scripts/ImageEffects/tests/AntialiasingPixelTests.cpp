// The antialiasing's passes drawn on the software rasteriser at 64 x 48, in
// the order each mode's frame draws them, and read back: a flat image stays
// flat within 1/255, and a diagonal staircase between two greys comes out
// with steps in between and nothing outside the two greys.
#include "scripts/ImageEffects/tests/EffectPixelTest.h"

namespace effect_test
{
namespace
{
using namespace image_effects;
constexpr int kWidth = 64;
constexpr int kHeight = 48;

struct Chain
{
    int mode;
    std::vector<int> passes;
};
// Every mode's passes (mode 4's second pass shows the edge normals: it is
// not a filter of the image).
const Chain kChains[] = {{0, {0}}, {1, {0}}, {2, {0}},    {3, {0}},
                         {4, {0}}, {5, {0}}, {6, {0, 1}}, {6, {0, 2}}};

const char* FileOf(int mode)
{
    for (const EffectShaderSource& source : kEffectShaderSources)
        if (std::string(source.name) == kAntialiasingShaderNames[mode])
            return source.file;
    return nullptr;
}

class AntialiasingPixels : public EffectPixelTest
{
protected:
    // The chain from the image; the result read back.
    Pixels Run(const Chain& chain, const Pixels& image)
    {
        PixelTarget from = Make(kWidth, kHeight, &image);
        for (int pass : chain.passes)
        {
            PixelTarget into = Make(kWidth, kHeight);
            Pass(FileOf(chain.mode), pass, from, into,
                 [](const EffectPassProgram& p)
                 {
                     glUniform1f(p.Uniform(kPropEdgeThresholdMin), 0.05f);
                     glUniform1f(p.Uniform(kPropEdgeThreshold), 0.2f);
                     glUniform1f(p.Uniform(kPropEdgeSharpness), 4.0f);
                     glUniform1f(p.Uniform(kPropOffsetScale), 0.2f);
                     glUniform1f(p.Uniform(kPropBlurRadius), 18.0f);
                 });
            from = into;
        }
        return Read(from);
    }
};

TEST_F(AntialiasingPixels, AFlatImageStaysFlatInEveryMode)
{
    const Pixels flat = Flat(kWidth, kHeight, 141);
    for (const Chain& chain : kChains)
        EXPECT_LE(Worst(flat, Run(chain, flat)), 1) << chain.mode << " " << chain.passes.back();
}

TEST_F(AntialiasingPixels, AStaircaseGainsStepsBetweenItsTwoGreysInEveryMode)
{
    constexpr uint8_t kDark = 64;
    constexpr uint8_t kLight = 192;
    Pixels staircase(static_cast<size_t>(kWidth) * kHeight);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
        {
            const uint8_t v = 2 * x > 3 * y ? kLight : kDark;
            staircase[static_cast<size_t>(y) * kWidth + x] = {v, v, v, 255};
        }
    for (const Chain& chain : kChains)
    {
        const Pixels result = Run(chain, staircase);
        int between = 0;
        int outside = 0;
        for (const auto& pixel : result)
        {
            between += pixel[0] > kDark + 4 && pixel[0] < kLight - 4;
            outside +=
                pixel[0] < kDark - 1 || pixel[0] > kLight + 1 || pixel[0] != pixel[1] || pixel[1] != pixel[2];
        }
        EXPECT_GT(between, 20) << chain.mode << " " << chain.passes.back();
        EXPECT_EQ(0, outside) << chain.mode << " " << chain.passes.back();
    }
}
} // namespace
} // namespace effect_test
