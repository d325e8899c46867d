// The unsharp mask's composite drawn on the software rasteriser at 64 x 48
// and read back against the same sum computed here: differences from the
// blurred image at or above the threshold are pushed out by the intensity,
// smaller ones are left alone, and intensity 0 changes nothing.
#include "Testing/Graphics/GLESTestContext.h"
#include "scripts/ImageEffects/EffectShaderProperties.h"
#include "scripts/ImageEffects/tests/EffectShaderSource.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

namespace
{
// Textures, viewport and read-back share this size, so one pixel of the result corresponds to one
// texel of the inputs.
constexpr int kWidth = 64;
constexpr int kHeight = 48;
using Pixels = std::vector<std::array<uint8_t, 4>>;

// Expects exactly kWidth * kHeight pixels, because the upload reads that many from the vector
// without knowing its length. The caller deletes the texture.
GLuint MakeTexture(const Pixels& pixels)
{
    GLuint texture = 0;
    glGenTextures(1, &texture);
    // Uploads go through unit 7, away from units 0 and 1 that the pass samples.
    glActiveTexture(GL_TEXTURE7);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kWidth, kHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    // Nearest filtering needs no mipmaps and keeps neighbouring texels out of the result, which
    // the per-pixel comparison depends on.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return texture;
}

TEST(ContrastEnhancePixels, DifferencesAboveTheThresholdArePushedOut)
{
    ASSERT_NE(nullptr, GetGLESTestContext());
    if (GetGLESTestContextMajorVersion() < 3)
        GTEST_SKIP() << "the passes are GLSL ES 3";
    // Blue wraps round, as 63 * 47 = 2961 becomes 145, and so varies sharply between pixels. Alpha
    // runs from 100 to 163, so a pass that altered it or wrote 1 would be noticed.
    Pixels image(kWidth * kHeight);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            image[y * kWidth + x] = {static_cast<uint8_t>(x * 4), static_cast<uint8_t>(y * 5),
                                     static_cast<uint8_t>((x * y) & 255), static_cast<uint8_t>(100 + x)};
    // A flat grey makes the difference depend on the image alone, with values on both sides of it.
    const Pixels blurred(kWidth * kHeight, {128, 128, 128, 255});
    const GLuint imageTexture = MakeTexture(image);
    const GLuint blurredTexture = MakeTexture(blurred);
    const GLuint target = MakeTexture(Pixels(kWidth * kHeight));
    GLuint framebuffer = 0;
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target, 0);
    ASSERT_EQ(static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE), glCheckFramebufferStatus(GL_FRAMEBUFFER));
    glViewport(0, 0, kWidth, kHeight);
    // The alpha written is below 1, so blending would mix the old target into the result.
    glDisable(GL_BLEND);

    effect_test::EffectPassProgram pass("ContrastEnhanceComposite.glsl");
    ASSERT_TRUE(pass.Linked());
    pass.Texture(image_effects::kPropMainTex, 0, imageTexture);
    pass.Texture(image_effects::kPropBlurredTex, 1, blurredTexture);
    // Pairs of intensity and threshold: a usual setting, one that must change nothing, and full
    // intensity with no threshold, where even small differences are pushed out.
    const std::pair<float, float> cases[] = {{0.5f, 0.2f}, {0.0f, 0.0f}, {1.0f, 0.0f}};
    for (const auto& [intensity, threshold] : cases)
    {
        // glUniform1f writes to the program in use, so the pass is made current before its values
        // are set.
        pass.Use();
        glUniform1f(pass.Uniform(image_effects::kPropIntensity), intensity);
        glUniform1f(pass.Uniform(image_effects::kPropThreshold), threshold);
        pass.Draw();
        Pixels result(kWidth * kHeight);
        glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, result.data());
        int worst = 0;
        for (size_t i = 0; i < image.size(); ++i)
            for (int channel = 0; channel < 4; ++channel)
            {
                const float value = image[i][channel] / 255.0f;
                float expected = value;
                // Alpha is compared with the input unchanged.
                if (channel < 3)
                {
                    // With intensity 0.5 and threshold 0.2, red 60 differs from 128 by -68 / 255 =
                    // -0.267 and drops by 34 to 26. Red 100 differs by only -0.11 and stays 100.
                    const float difference = value - blurred[i][channel] / 255.0f;
                    if (std::abs(difference) >= threshold)
                        expected += difference * intensity;
                }
                // Sums outside 0 to 1 are clamped as the 8-bit target clamps them: red 252 gains
                // 62 and ends at 255.
                const int rounded = static_cast<int>(std::lround(std::clamp(expected, 0.0f, 1.0f) * 255.0f));
                worst = std::max(worst, std::abs(rounded - static_cast<int>(result[i][channel])));
            }
        // One step of difference is allowed for rounding between the shader's arithmetic and the
        // sum done here.
        EXPECT_LE(worst, 1) << intensity << " " << threshold;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &framebuffer);
    for (GLuint texture : {imageTexture, blurredTexture, target})
        glDeleteTextures(1, &texture);
    glUseProgram(0);
}
} // namespace
