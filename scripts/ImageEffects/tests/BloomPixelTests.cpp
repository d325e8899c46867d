// Bloom's default frame (high quality, two blur iterations, no flares, the
// additive composite) drawn pass by pass on the software rasteriser and read
// back: a threshold above every source pixel leaves the image as it was
// within 1/255, and a single bright texel at the centre of an odd-sized
// half-float image (the HDR path) spreads into a glow that is
// mirror-symmetric about it.
#include "scripts/ImageEffects/tests/EffectPixelTest.h"

namespace effect_test
{
namespace
{
using namespace image_effects;

// Repeats the effect's sequence of passes with real shaders and real targets, since the recorded
// blits of the other tests say nothing about pixels. The two public forms of Frame upload an image
// and read the result back, in bytes or half floats; both go through the third, which issues the
// passes. Target follows m_Hdr, so every temporary has the precision of the path chosen.
class BloomPixels : public EffectPixelTest
{
protected:
    void Blend(int pass, const PixelTarget& from, const PixelTarget& into,
               const PixelTarget* colorBuffer = nullptr)
    {
        Pass("BloomBlend.glsl", pass, from, into,
             [&](const EffectPassProgram& p)
             {
                 // Set for every pass, though it matters where a pass uses the intensity; 0.5 is
                 // also the effect's default. The colour buffer is bound only for the composite,
                 // the one pass here that reads two images.
                 glUniform1f(p.Uniform(kPropIntensity), 0.5f);
                 if (colorBuffer != nullptr)
                     p.Texture(kPropColorBuffer, 1, colorBuffer->texture);
             });
    }
    // Callers set one of x and y to zero, so a full blur takes two calls, one along each axis.
    void Blur(const PixelTarget& from, const PixelTarget& into, float x, float y)
    {
        Pass("BloomBlurAndFlares.glsl", 4, from, into,
             [&](const EffectPassProgram& p) { glUniform4f(p.Uniform(kPropOffsets), x, y, 0.0f, 0.0f); });
    }
    // Leaves the target's framebuffer bound and the clear colour at zero.
    static void Clear(const PixelTarget& target)
    {
        glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer);
        glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
        glClear(GL_COLOR_BUFFER_BIT);
    }

    PixelTarget Target(int width, int height)
    {
        return m_Hdr ? MakeHalf(width, height) : Make(width, height);
    }

    // The frame, as the script issues it, with the threshold colour white:
    // from bytes, or from half floats with every temporary in half floats.
    Pixels Frame(const Pixels& image, int width, int height, float threshold)
    {
        return Read(Frame(Make(width, height, &image), threshold));
    }
    FloatPixels Frame(const FloatPixels& image, int width, int height, float threshold)
    {
        // Has to come before the passes run, because Target reads it for every temporary. It stays
        // set for the rest of the test.
        m_Hdr = true;
        return ReadFloats(Frame(MakeHalf(width, height, &image), threshold));
    }
    PixelTarget Frame(const PixelTarget& source, float threshold)
    {
        const int width = source.width, height = source.height;
        // Integer division rounds down: 127 x 95 gives 63 x 47 and then 31 x 23.
        const int hw = width / 2, hh = height / 2, qw = width / 4, qh = height / 4;
        const float aspect = static_cast<float>(width) / static_cast<float>(height);
        const PixelTarget half = Target(hw, hh);
        const PixelTarget reduced = Target(qw, qh);
        const PixelTarget quarter = Target(qw, qh);
        PixelTarget second = Target(qw, qh);
        Blend(2, source, half);
        Blend(2, half, reduced);
        Blend(6, reduced, quarter);
        // Reads quarter and writes second, which carries the bright parts into the blur loop.
        // After this the content of quarter is no longer needed, so the loop can use it to gather
        // the glow.
        Pass("BloomBrightPass.glsl", 1, quarter, second,
             [&](const EffectPassProgram& p)
             { glUniform4f(p.Uniform(kPropThreshold), threshold, threshold, threshold, threshold); });
        for (int i = 0; i < 2; ++i)
        {
            // Gives 2.5 for the first iteration and 3.125 for the second, the same spreads the
            // effect's recorded blits carry.
            const float spread = (1.0f + 0.25f * static_cast<float>(i)) * 2.5f;
            const PixelTarget blurred = Target(qw, qh);
            Blur(second, blurred, 0.0f, spread / 512.0f);
            // A new target takes the result, as the one second named before is the input of this
            // iteration's first blur. No pass may read the texture it is drawing into.
            second = Target(qw, qh);
            Blur(blurred, second, spread / aspect / 512.0f, 0.0f);
            if (i == 0)
            {
                Clear(quarter);
                Blend(5, second, quarter); // the plain copy
            }
            else
            {
                // The accumulation pass adds by its blending.
                glEnable(GL_BLEND);
                // One and one add the drawn colour to what quarter already holds, so the second
                // iteration joins the first instead of replacing it. Blending is switched off
                // again right after, or the later passes would add to their targets as well.
                glBlendFunc(GL_ONE, GL_ONE);
                Blend(10, second, quarter);
                glDisable(GL_BLEND);
            }
        }
        // The last blur is already part of quarter, so second is free to take the combined result.
        Clear(second);
        Blend(6, quarter, second);
        const PixelTarget upscaled = Target(hw, hh);
        Blend(5, second, upscaled);
        const PixelTarget destination = Target(width, height);
        Blend(1, upscaled, destination, &source);
        return destination;
    }

private:
    bool m_Hdr = false;
};

TEST_F(BloomPixels, AThresholdAboveEverySourcePixelLeavesTheImage)
{
    constexpr int kWidth = 128;
    constexpr int kHeight = 96;
    // No channel wraps around in a byte: x * 2 reaches 254, y * 2 reaches 190 and 250 - x falls to
    // 123.
    Pixels gradient(static_cast<size_t>(kWidth) * kHeight);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            gradient[static_cast<size_t>(y) * kWidth + x] = {
                static_cast<uint8_t>(x * 2), static_cast<uint8_t>(y * 2), static_cast<uint8_t>(250 - x), 255};
    // Even a full channel is 1.0 and stays below 1.01, so the bright pass lets nothing through and
    // the composite adds black to the source.
    EXPECT_LE(Worst(gradient, Frame(gradient, kWidth, kHeight, 1.01f)), 1);
}

TEST_F(BloomPixels, ABrightTexelSpreadsSymmetrically)
{
    if (!m_FloatTargets)
        GTEST_SKIP() << "no half-float render targets";
    // Odd sizes give the image an exact centre texel: 127 / 2 = 63 leaves 63 columns on either
    // side, and 95 / 2 = 47 leaves 47 rows above and below. With even sizes there would be no
    // texel to mirror about.
    constexpr int kWidth = 127;
    constexpr int kHeight = 95;
    constexpr int cx = kWidth / 2;
    constexpr int cy = kHeight / 2;
    FloatPixels image(static_cast<size_t>(kWidth) * kHeight, {0.0f, 0.0f, 0.0f, 1.0f});
    // 64 is far above the 1.0 at which a byte target would clamp, which is why the test needs
    // half-float targets.
    image[static_cast<size_t>(cy) * kWidth + cx] = {64.0f, 64.0f, 64.0f, 1.0f};
    const FloatPixels result = Frame(image, kWidth, kHeight, 0.5f);
    auto at = [&](int x, int y) { return result[static_cast<size_t>(y) * kWidth + x][0]; };
    // Taken beside the centre, because the centre also holds the source's own 64 and would make
    // the tolerance below far too wide.
    const float glow = at(cx + 1, cy);
    ASSERT_GT(glow, 0.0f) << "the reductions keep the texel";
    float worst = 0.0f;
    for (int dy = 0; dy <= cy; ++dy)
        for (int dx = 0; dx <= cx; ++dx)
        {
            // The four mirror images of one offset. With dx up to 63 and dy up to 47 the loops
            // reach every texel of the image, and worst keeps the largest difference within a
            // group of four.
            const float values[] = {at(cx + dx, cy + dy), at(cx - dx, cy + dy), at(cx + dx, cy - dy),
                                    at(cx - dx, cy - dy)};
            worst = std::max(worst, *std::max_element(std::begin(values), std::end(values)) -
                                        *std::min_element(std::begin(values), std::end(values)));
        }
    EXPECT_LE(worst, glow * 0.02f) << "mirror images about the texel match";
    EXPECT_GT(at(cx, cy), 64.0f) << "the texel itself gains its glow";
    EXPECT_GT(at(cx + 6, cy), 0.0f) << "the glow reaches beyond the texel";
    EXPECT_GT(at(cx, cy + 6), 0.0f);
    EXPECT_GT(at(cx + 2, cy), at(cx + 6, cy)) << "and fades outwards";
    // Compared exactly with zero: the corner is black in the source, and the blurs must not carry
    // even a trace of glow that far.
    EXPECT_EQ(0.0f, at(0, 0)) << "but not to the corners";
}
} // namespace
} // namespace effect_test
