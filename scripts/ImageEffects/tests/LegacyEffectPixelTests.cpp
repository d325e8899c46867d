// The older effects' passes drawn on the software rasteriser at 64 x 48 and
// read back: grayscale against the luminance computed here, a twirl of no
// angle and of a quarter turn, and the accumulation blend with no history
// kept.
#include "Testing/Graphics/GLESTestContext.h"
#include "scripts/ImageEffects/tests/EffectShaderSource.h"
#include "scripts/ImageEffects/EffectShaderProperties.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace
{
// The sides differ, so a mix-up of width and height changes the result. Both also suit the steps
// in Pattern, which stays free of repeats up to 64 columns and 51 rows.
constexpr int kWidth = 64;
constexpr int kHeight = 48;

using Pixels = std::vector<std::array<uint8_t, 4>>;

// The caller owns the returned name, and pixels must hold width * height texels. The filter must
// not be a mipmap one, because only level 0 is uploaded and the texture would then be incomplete.
// Unit 7 is left active with the new texture bound to it.
GLuint MakeTexture(int width, int height, const Pixels& pixels, GLint filter)
{
    GLuint texture = 0;
    glGenTextures(1, &texture);
    // A unit no pass samples, so that making a texture leaves the bound ones alone.
    glActiveTexture(GL_TEXTURE7);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return texture;
}

// A pattern whose channels all differ from texel to texel.
Pixels Pattern(int seed)
{
    // Red steps by 4 over 64 columns and green by 5 over 48 rows, so neither wraps onto an earlier
    // value: red tells the column and green the row. No two texels of one pattern are equal, which
    // lets the twirl test take a changed value as a moved texel.
    Pixels pixels(kWidth * kHeight);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            pixels[y * kWidth + x] = {static_cast<uint8_t>((x * 4 + seed) & 255),
                                      static_cast<uint8_t>((y * 5 + seed * 3) & 255),
                                      static_cast<uint8_t>((x * y + seed * 7) & 255), 255};
    return pixels;
}

// The ramp that maps each level to itself.
Pixels IdentityRamp()
{
    // Used as a 256 x 1 texture, one texel for each 8-bit level. With linear filtering, a lookup
    // between two levels gives a value between them.
    Pixels identity(256);
    for (int i = 0; i < 256; ++i)
        identity[i] = {static_cast<uint8_t>(i), static_cast<uint8_t>(i), static_cast<uint8_t>(i), 255};
    return identity;
}

class LegacyEffectPixels : public ::testing::Test
{
protected:
    // A missing context is a failure, while one older than ES 3 only skips. The GL context is
    // shared by the tests, so the state the passes depend on is set here and put back in TearDown.
    void SetUp() override
    {
        ASSERT_NE(nullptr, GetGLESTestContext());
        if (GetGLESTestContextMajorVersion() < 3)
            GTEST_SKIP() << "the passes are GLSL ES 3";
        m_Target = MakeTexture(kWidth, kHeight, Pixels(kWidth * kHeight), GL_NEAREST);
        glGenFramebuffers(1, &m_Framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, m_Framebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_Target, 0);
        ASSERT_EQ(static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE), glCheckFramebufferStatus(GL_FRAMEBUFFER));
        glViewport(0, 0, kWidth, kHeight);
        glDisable(GL_BLEND);
    }
    void TearDown() override
    {
        // This also runs after a skip or a failed assertion in SetUp. The names are then still 0,
        // which the GL delete calls ignore, and the list of textures is empty.
        glDisable(GL_BLEND);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDeleteFramebuffers(1, &m_Framebuffer);
        for (GLuint texture : m_Textures)
            glDeleteTextures(1, &texture);
        glDeleteTextures(1, &m_Target);
        glUseProgram(0);
    }
    // Hands the name straight back, so a texture can be made, recorded and bound in one
    // expression. It lives until TearDown, well past the draw that samples it.
    GLuint Keep(GLuint texture)
    {
        m_Textures.push_back(texture);
        return texture;
    }
    // Reads the bound framebuffer. Rows come back in the order glTexImage2D takes them, so index y
    // * kWidth + x means the same texel in an uploaded pattern and in the result.
    Pixels ReadBack() const
    {
        Pixels pixels(kWidth * kHeight);
        glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        return pixels;
    }
    // Overwrites the target's texels in place, which gives a blending pass something to blend
    // over. The target stays attached to the framebuffer, and unit 7 keeps the pass's own textures
    // bound.
    void Fill(const Pixels& pixels) const
    {
        glActiveTexture(GL_TEXTURE7);
        glBindTexture(GL_TEXTURE_2D, m_Target);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    }

    GLuint m_Target = 0;
    GLuint m_Framebuffer = 0;
    std::vector<GLuint> m_Textures;
};

TEST_F(LegacyEffectPixels, GrayscaleMatchesTheLuminanceOfEachTexel)
{
    effect_test::EffectPassProgram pass("Grayscale.glsl");
    ASSERT_TRUE(pass.Linked());
    const Pixels pattern = Pattern(3);
    const Pixels identity = IdentityRamp();
    pass.Texture(image_effects::kPropMainTex, 0, Keep(MakeTexture(kWidth, kHeight, pattern, GL_NEAREST)));
    pass.Texture(image_effects::kPropRampTex, 1, Keep(MakeTexture(256, 1, identity, GL_LINEAR)));
    glUniform1f(pass.Uniform(image_effects::kPropRampOffset), 0.0f);
    pass.Draw();
    const Pixels result = ReadBack();
    int worst = 0;
    for (size_t i = 0; i < pattern.size(); ++i)
    {
        // Texel (0, 0) of Pattern(3) is (3, 9, 21): 0.66 + 6.363 + 1.491 = 8.514, which rounds to
        // 9.
        const float luminance =
            (0.22f * pattern[i][0] + 0.707f * pattern[i][1] + 0.071f * pattern[i][2]) / 255.0f;
        const int expected = static_cast<int>(std::lround(luminance * 255.0f));
        for (int channel = 0; channel < 3; ++channel)
            worst = std::max(worst, std::abs(static_cast<int>(result[i][channel]) - expected));
    }
    EXPECT_LE(worst, 2) << "within 2/255 of the luminance";
}

// Through the identity ramp a grey texel is its own luminance: a grey image,
// every level of it, is left as it is.
TEST_F(LegacyEffectPixels, GrayscaleLeavesAGreyImageAsItIs)
{
    effect_test::EffectPassProgram pass("Grayscale.glsl");
    ASSERT_TRUE(pass.Linked());
    Pixels greys(kWidth * kHeight);
    for (size_t i = 0; i < greys.size(); ++i)
    {
        // The 3072 texels run through the 256 levels twelve times.
        const uint8_t level = static_cast<uint8_t>(i % 256);
        greys[i] = {level, level, level, 255};
    }
    const Pixels identity = IdentityRamp();
    pass.Texture(image_effects::kPropMainTex, 0, Keep(MakeTexture(kWidth, kHeight, greys, GL_NEAREST)));
    pass.Texture(image_effects::kPropRampTex, 1, Keep(MakeTexture(256, 1, identity, GL_LINEAR)));
    glUniform1f(pass.Uniform(image_effects::kPropRampOffset), 0.0f);
    pass.Draw();
    const Pixels result = ReadBack();
    int worst = 0;
    // Alpha is compared here as well. By the weights of the test above, which add up to 0.998,
    // level 255 comes to 254.49, so an allowance of 1 is needed even for grey.
    for (size_t i = 0; i < greys.size(); ++i)
        for (int channel = 0; channel < 4; ++channel)
            worst = std::max(worst, std::abs(static_cast<int>(result[i][channel]) - greys[i][channel]));
    EXPECT_LE(worst, 1) << "within 1/255";
}

TEST_F(LegacyEffectPixels, ATwirlOfNoAngleLeavesTheImageUnchanged)
{
    effect_test::EffectPassProgram pass("Twirl.glsl");
    ASSERT_TRUE(pass.Linked());
    const Pixels pattern = Pattern(11);
    pass.Texture(image_effects::kPropMainTex, 0, Keep(MakeTexture(kWidth, kHeight, pattern, GL_NEAREST)));
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    glUniformMatrix4fv(pass.Uniform(image_effects::kPropRotationMatrix), 1, GL_FALSE, identity);
    glUniform4f(pass.Uniform(image_effects::kPropCenterRadius), 0.5f, 0.5f, 0.3f, 0.3f);
    pass.Draw();
    // The match can be exact because source and target have the same size and the source is
    // sampled with nearest filtering: a small error in a coordinate still lands on the same texel.
    EXPECT_EQ(pattern, ReadBack());
}

TEST_F(LegacyEffectPixels, ATwirlOfAQuarterTurnMovesThePixelsInsideItsExtentOnly)
{
    effect_test::EffectPassProgram pass("Twirl.glsl");
    ASSERT_TRUE(pass.Linked());
    const Pixels pattern = Pattern(11);
    pass.Texture(image_effects::kPropMainTex, 0, Keep(MakeTexture(kWidth, kHeight, pattern, GL_NEAREST)));
    // 90 degrees about z, column by column.
    const float quarter[16] = {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    // GL_FALSE means the array is read column by column. The first column sends x to y and the
    // second sends y to minus x.
    glUniformMatrix4fv(pass.Uniform(image_effects::kPropRotationMatrix), 1, GL_FALSE, quarter);
    glUniform4f(pass.Uniform(image_effects::kPropCenterRadius), 0.5f, 0.5f, 0.3f, 0.3f);
    pass.Draw();
    const Pixels result = ReadBack();
    int inside = 0, moved = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
        {
            const float u = (static_cast<float>(x) + 0.5f) / kWidth - 0.5f;
            const float v = (static_cast<float>(y) + 0.5f) / kHeight - 0.5f;
            // Distance of the pixel's centre from the twirl's centre, in units of the 0.3 radius.
            // Pixel (32, 24) has u = 0.0078 and v = 0.0104, so its reach is about 0.04.
            const float reach = std::sqrt(u * u + v * v) / 0.3f;
            const size_t i = static_cast<size_t>(y) * kWidth + x;
            // The rim has a margin of 0.02 for rounding. Reaches up to 0.2 and from 0.8 to the
            // margin are not judged: next to the centre even a quarter turn shifts a pixel very
            // little.
            if (reach >= 1.02f)
                EXPECT_EQ(pattern[i], result[i]) << x << ", " << y << " lies outside the extent";
            else if (reach > 0.2f && reach < 0.8f)
            {
                ++inside;
                moved += pattern[i] != result[i] ? 1 : 0;
            }
        }
    // Without this, a band that held no pixels would pass the next check as 0 equals 0.
    ASSERT_GT(inside, 0);
    EXPECT_EQ(inside, moved) << "every pixel well inside the extent shows another one";
}

TEST_F(LegacyEffectPixels, AccumulationWithNoHistoryShowsTheNewFrameOnly)
{
    effect_test::EffectPassProgram pass("MotionBlurAccumulation.glsl");
    ASSERT_TRUE(pass.Linked());
    // The history differs from the new frame, so any share of it left in the result would show.
    Fill(Pattern(5));
    const Pixels frame = Pattern(29);
    pass.Texture(image_effects::kPropMainTex, 0, Keep(MakeTexture(kWidth, kHeight, frame, GL_NEAREST)));
    // History weight 0: the new image's weight is 1.
    glUniform1f(pass.Uniform(image_effects::kPropAccumulation), 1.0f);
    // The pass's blend over the history, colour channels only.
    glEnable(GL_BLEND);
    // With a source alpha of 1 this comes to frame * 1 + history * 0.
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // Alpha is not written, so the target keeps the 255 that Fill put there. The frame's alpha is
    // 255 too, which is why all four channels can be compared below.
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE);
    pass.Draw();
    // TearDown does not restore the colour mask, so it has to be opened again here or later tests
    // would draw without alpha.
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    EXPECT_EQ(frame, ReadBack());
}
} // namespace
