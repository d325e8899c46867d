// The optimized blur's passes drawn on the software rasteriser from a
// 128 x 96 source with the default settings (half-size work, two iterations
// of either kind) and read back: a flat image stays flat, and a single bright
// texel spreads into a symmetric spot whose sum matches the same passes
// computed here with bilinear taps.
#include "Testing/Graphics/GLESTestContext.h"
#include "scripts/ImageEffects/EffectShaderProperties.h"
#include "scripts/ImageEffects/tests/EffectShaderSource.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr int kSourceWidth = 128;
constexpr int kSourceHeight = 96;
// Both source sizes are even, so each work texel covers exactly 2 x 2 source texels. The reduction
// averages whole texels this way, and the reference can expect an exact quarter.
constexpr int kWorkWidth = kSourceWidth / 2;
constexpr int kWorkHeight = kSourceHeight / 2;
constexpr float kBlurSize = 3.0f;
constexpr int kIterations = 2;

// One channel of an image, row by row from the bottom.
struct Image
{
    int width = 0;
    int height = 0;
    // Must hold width * height values, since At clamps the coordinates but doesn't check the
    // vector's length.
    std::vector<float> texels;

    float At(int x, int y) const
    {
        // Clamping repeats the border texel outwards, as GL_CLAMP_TO_EDGE does. It needs a width
        // and height of at least 1, because std::clamp is undefined when the upper bound is below
        // the lower.
        x = std::clamp(x, 0, width - 1);
        y = std::clamp(y, 0, height - 1);
        return texels[static_cast<size_t>(y) * width + x];
    }
    // A bilinear tap with clamped edges, as the device filters.
    float Sample(float u, float v) const
    {
        // Texel centres lie at half positions, so half a texel is taken off. With a width of 64, u
        // = 32.5 / 64 gives x = 32 and a fraction of 0, which reads texel 32 alone.
        const float x = u * static_cast<float>(width) - 0.5f;
        const float y = v * static_cast<float>(height) - 0.5f;
        // Rounding must go down, not towards zero. At u = 0, x is -0.5, which gives texel -1 and a
        // fraction of 0.5; a plain cast would give texel 0 and a negative weight.
        const float x0 = std::floor(x);
        const float y0 = std::floor(y);
        const float fx = x - x0;
        const float fy = y - y0;
        const int ix = static_cast<int>(x0);
        const int iy = static_cast<int>(y0);
        return (At(ix, iy) * (1 - fx) + At(ix + 1, iy) * fx) * (1 - fy) +
               (At(ix, iy + 1) * (1 - fx) + At(ix + 1, iy + 1) * fx) * fy;
    }
    float Sum() const
    {
        float sum = 0.0f;
        for (float t : texels)
            sum += t;
        return sum;
    }
};

// The passes as the shader computes them.
Image CpuPass(const Image& from, int pass, float spacing, int width, int height)
{
    // Each table holds the centre weight, then the weights of three pairs of taps. Both add up to
    // 1, for example 0.324 + 2 * (0.232 + 0.0855 + 0.0205), so a pass keeps the sum of a spot that
    // stays clear of the edges.
    static const float kGauss[] = {0.324f, 0.232f, 0.0855f, 0.0205f};
    static const float kTent[] = {0.25f, 0.1875f, 0.125f, 0.0625f};
    Image to{width, height, std::vector<float>(static_cast<size_t>(width) * height)};
    // The steps are texels of the image read, not of the one written. In the reduction that means
    // 1/128 and 1/96.
    const float dx = 1.0f / static_cast<float>(from.width);
    const float dy = 1.0f / static_cast<float>(from.height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            const float u = (static_cast<float>(x) + 0.5f) / static_cast<float>(width);
            const float v = (static_cast<float>(y) + 0.5f) / static_cast<float>(height);
            float value = 0.0f;
            // The four taps lie half a source texel from the target's centre. For x = 32 of 64
            // they land on the centres of source texels 64 and 65, so at half size the result is
            // the plain mean of 2 x 2 texels.
            if (pass == 0)
                value = (from.Sample(u - dx / 2, v - dy / 2) + from.Sample(u + dx / 2, v - dy / 2) +
                         from.Sample(u - dx / 2, v + dy / 2) + from.Sample(u + dx / 2, v + dy / 2)) *
                        0.25f;
            else
            {
                // Passes 1 and 2 share the first table, 3 and 4 the second. In each pair the odd
                // pass runs vertically and the even one horizontally.
                const float* weights = pass <= 2 ? kGauss : kTent;
                const bool vertical = pass == 1 || pass == 3;
                // Spacing counts texels, so 1.5 puts the taps at 1.5, 3 and 4.5 texels. The
                // fractional ones rely on Sample to blend two neighbours.
                const float su = vertical ? 0.0f : dx * spacing;
                const float sv = vertical ? dy * spacing : 0.0f;
                value = from.Sample(u, v) * weights[0];
                for (int k = 1; k <= 3; ++k)
                    value += (from.Sample(u + su * k, v + sv * k) + from.Sample(u - su * k, v - sv * k)) *
                             weights[k];
            }
            to.texels[static_cast<size_t>(y) * width + x] = value;
        }
    return to;
}

// Blur drives a whole run: MakeTexture creates the textures, Pass draws between them through the
// one shared framebuffer, and the red channel is read back. Textures live until TearDown, while
// programs are kept for reuse within a test.
class BlurOptimizedPixels : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure or a skip in SetUp keeps the test body from running, so the tests can
        // count on a context with GLSL ES 3.
        ASSERT_NE(nullptr, GetGLESTestContext());
        if (GetGLESTestContextMajorVersion() < 3)
            GTEST_SKIP() << "the passes are GLSL ES 3";
        const char* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
        m_FloatTargets = extensions != nullptr &&
                         std::string(extensions).find("GL_EXT_color_buffer_float") != std::string::npos;
        glGenFramebuffers(1, &m_Framebuffer);
        // With blending on, a pass would mix its output with what the target already holds, and a
        // and b are drawn into repeatedly.
        glDisable(GL_BLEND);
    }
    void TearDown() override
    {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDeleteFramebuffers(1, &m_Framebuffer);
        for (GLuint texture : m_Textures)
            glDeleteTextures(1, &texture);
        // The programs in m_Programs are destroyed with the fixture, after TearDown, so none
        // should still be current by then.
        glUseProgram(0);
    }

    // A bilinear, clamped texture: floats of one channel, copied to rgb with
    // alpha 1, in half floats or in bytes.
    GLuint MakeTexture(int width, int height, const std::vector<float>& values, bool halfFloat)
    {
        std::vector<float> rgba(static_cast<size_t>(width) * height * 4);
        // The loop is bounded by the number of values, so there must be no more than width *
        // height of them. Texels without a value stay zero, alpha included.
        for (size_t i = 0; i < values.size(); ++i)
            rgba[i * 4] = rgba[i * 4 + 1] = rgba[i * 4 + 2] = values[i], rgba[i * 4 + 3] = 1.0f;
        GLuint texture = 0;
        glGenTextures(1, &texture);
        m_Textures.push_back(texture);
        // Uploads bind to unit 7, which leaves unit 0 to the texture that Pass reads from.
        glActiveTexture(GL_TEXTURE7);
        glBindTexture(GL_TEXTURE_2D, texture);
        if (halfFloat)
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA16F, width, height, 0, GL_RGBA, GL_FLOAT, rgba.data());
        else
        {
            std::vector<uint8_t> bytes(rgba.size());
            // Bytes keep only 0 to 1: a level of 117/255 is stored exactly as 117, but a texel of
            // 16 would be cut to 255. The bright spot therefore needs half floats.
            for (size_t i = 0; i < rgba.size(); ++i)
                bytes[i] = static_cast<uint8_t>(std::lround(std::clamp(rgba[i], 0.0f, 1.0f) * 255.0f));
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                         bytes.data());
        }
        // Only level 0 is uploaded, and GL's default minifying filter wants mipmaps; without this
        // line the texture would be incomplete. Linear filtering also does the blending that
        // fractional tap spacings depend on.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        return texture;
    }

    // Draws the pass from one texture into the other.
    void Pass(int pass, float spacing, GLuint from, int fromWidth, int fromHeight, GLuint to)
    {
        // The program is built on the first use of a pass and kept. The pass must be from 0 to 4,
        // the size of the array.
        if (!m_Programs[pass])
            m_Programs[pass] = std::make_unique<effect_test::EffectPassProgram>("BlurOptimized.glsl", pass);
        const effect_test::EffectPassProgram& program = *m_Programs[pass];
        // ASSERT returns from this function only, so Blur carries on with its next pass after the
        // failure has been recorded.
        ASSERT_TRUE(program.Linked()) << pass;
        glBindFramebuffer(GL_FRAMEBUFFER, m_Framebuffer);
        // The target must differ from the texture being read, since sampling the attached texture
        // is undefined in GL. Blur keeps to this by swapping a and b.
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, to, 0);
        ASSERT_EQ(static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE), glCheckFramebufferStatus(GL_FRAMEBUFFER));
        // The viewport is fixed because Blur draws only into work-size textures, the reduction
        // included.
        glViewport(0, 0, kWorkWidth, kWorkHeight);
        program.Use();
        program.Texture(image_effects::kPropMainTex, 0, from);
        glUniform4f(program.Uniform("_MainTex_TexelSize"), 1.0f / static_cast<float>(fromWidth),
                    1.0f / static_cast<float>(fromHeight), static_cast<float>(fromWidth),
                    static_cast<float>(fromHeight));
        // The spacing goes in twice, the second time negated, in the same layout that
        // BlurOptimizedTests expects of the effect itself.
        glUniform4f(program.Uniform(image_effects::kPropParameter), spacing, -spacing, 0.0f, 0.0f);
        program.Draw();
    }

    // The reduction and the iterations of that kind on the device; the
    // result's red channel at work size.
    std::vector<float> Blur(const std::vector<float>& source, int kind, bool halfFloat)
    {
        const GLuint sourceTexture = MakeTexture(kSourceWidth, kSourceHeight, source, halfFloat);
        const std::vector<float> empty(static_cast<size_t>(kWorkWidth) * kWorkHeight);
        // The passes alternate between these two. The reduction fills a, and each iteration goes
        // from a to b and back, so the result is in a whatever the iteration count.
        GLuint a = MakeTexture(kWorkWidth, kWorkHeight, empty, halfFloat);
        GLuint b = MakeTexture(kWorkWidth, kWorkHeight, empty, halfFloat);
        const float f = 0.5f;
        Pass(0, kBlurSize * f, sourceTexture, kSourceWidth, kSourceHeight, a);
        for (int i = 0; i < kIterations; ++i)
        {
            // The taps move one texel further apart with each iteration: 1.5 in the first, 2.5 in
            // the second.
            const float spacing = kBlurSize * f + static_cast<float>(i);
            // Kind 0 selects passes 1 and 2, kind 1 passes 3 and 4.
            Pass(1 + 2 * kind, spacing, a, kWorkWidth, kWorkHeight, b);
            Pass(2 + 2 * kind, spacing, b, kWorkWidth, kWorkHeight, a);
        }
        glBindFramebuffer(GL_FRAMEBUFFER, m_Framebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, a, 0);
        std::vector<float> red(empty.size());
        // The read type has to suit the attachment: GL ES takes GL_FLOAT for a float target and
        // GL_UNSIGNED_BYTE for a normalised one.
        if (halfFloat)
        {
            std::vector<float> rgba(red.size() * 4);
            glReadPixels(0, 0, kWorkWidth, kWorkHeight, GL_RGBA, GL_FLOAT, rgba.data());
            for (size_t i = 0; i < red.size(); ++i)
                red[i] = rgba[i * 4];
        }
        else
        {
            std::vector<uint8_t> rgba(red.size() * 4);
            glReadPixels(0, 0, kWorkWidth, kWorkHeight, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
            for (size_t i = 0; i < red.size(); ++i)
                red[i] = static_cast<float>(rgba[i * 4]) / 255.0f;
        }
        return red;
    }

    // Tests that draw into half floats must check this first and skip when it is false.
    bool m_FloatTargets = false;
    GLuint m_Framebuffer = 0;
    std::vector<GLuint> m_Textures;
    std::unique_ptr<effect_test::EffectPassProgram> m_Programs[5];
};

TEST_F(BlurOptimizedPixels, AFlatImageStaysFlat)
{
    // The level is a whole number of byte steps, so the upload adds no error and a deviation comes
    // from the passes. Byte targets also let this test run without float render targets.
    const float level = 117.0f / 255.0f;
    for (int kind : {0, 1})
    {
        const std::vector<float> result =
            Blur(std::vector<float>(static_cast<size_t>(kSourceWidth) * kSourceHeight, level), kind, false);
        float worst = 0.0f;
        for (float value : result)
            worst = std::max(worst, std::abs(value - level));
        // One byte step is allowed, with a little slack for float arithmetic: 116 or 118 passes,
        // 119 doesn't.
        EXPECT_LE(worst, 1.0f / 255.0f + 1e-6f) << kind;
    }
}

TEST_F(BlurOptimizedPixels, ABrightTexelSpreadsIntoASymmetricSpotOfTheReferenceSum)
{
    if (!m_FloatTargets)
        GTEST_SKIP() << "no half-float render targets";
    // The texel just above and right of the centre: after the 2 x 2
    // reduction it sits in the middle of work texel (32, 24).
    std::vector<float> source(static_cast<size_t>(kSourceWidth) * kSourceHeight, 0.0f);
    // This is texel (64, 48). The reduction spreads its 16 over four texels' worth of mean,
    // leaving 4 in one work texel.
    source[static_cast<size_t>(kSourceHeight / 2) * kSourceWidth + kSourceWidth / 2] = 16.0f;
    for (int kind : {0, 1})
    {
        const std::vector<float> result = Blur(source, kind, true);
        Image reference{kSourceWidth, kSourceHeight, source};
        reference = CpuPass(reference, 0, kBlurSize * 0.5f, kWorkWidth, kWorkHeight);
        for (int i = 0; i < kIterations; ++i)
        {
            const float spacing = kBlurSize * 0.5f + static_cast<float>(i);
            reference = CpuPass(reference, 1 + 2 * kind, spacing, kWorkWidth, kWorkHeight);
            reference = CpuPass(reference, 2 + 2 * kind, spacing, kWorkWidth, kWorkHeight);
        }
        const Image device{kWorkWidth, kWorkHeight, result};
        const float expected = reference.Sum();
        EXPECT_NEAR(expected, device.Sum(), expected * 0.02f) << kind;
        // The taps reach at most 4.5 and then 7.5 texels, about 13 with filtering, and the nearest
        // edge is over 20 away. Nothing is clamped, so the 4 left by the reduction should survive.
        // This also checks the reference itself.
        EXPECT_NEAR(4.0f, expected, 0.04f) << "a spot away from the edges keeps the reduced energy";

        // Mirror images about the spot's centre texel match.
        const int cx = kWorkWidth / 2;
        const int cy = kWorkHeight / 2;
        const float peak = device.At(cx, cy);
        EXPECT_GT(peak, 0.0f);
        float worst = 0.0f;
        // Offsets up to 10 stay inside the 64 x 48 image on all sides, so At never clamps here and
        // can't make two sides match by repeating a border.
        for (int dy = 0; dy <= 10; ++dy)
            for (int dx = 0; dx <= 10; ++dx)
            {
                const float values[] = {device.At(cx + dx, cy + dy), device.At(cx - dx, cy + dy),
                                        device.At(cx + dx, cy - dy), device.At(cx - dx, cy - dy)};
                const auto [low, high] = std::minmax_element(std::begin(values), std::end(values));
                worst = std::max(worst, *high - *low);
                // Checking one of the four values is enough, as the symmetry check ties the other
                // three to it.
                EXPECT_LE(values[0], peak + 1e-3f);
            }
        EXPECT_LE(worst, peak * 0.02f) << kind;
    }
}
} // namespace
