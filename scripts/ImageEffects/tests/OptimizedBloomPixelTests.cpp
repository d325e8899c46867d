// The fast bloom's passes drawn on the software rasteriser from a 128 x 96
// image and read back: with the threshold above every pixel the thresholded
// reduction, a repeat of the blur and the composite change nothing.
#include "Testing/Graphics/GLESTestContext.h"
#include "scripts/ImageEffects/EffectShaderProperties.h"
#include "scripts/ImageEffects/tests/EffectShaderSource.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace
{
constexpr int kWidth = 128;
constexpr int kHeight = 96;
using Pixels = std::vector<std::array<uint8_t, 4>>;

struct Target
{
    GLuint texture = 0;
    GLuint framebuffer = 0;
    int width = 0;
    int height = 0;
};

Target MakeTarget(int width, int height, const Pixels* pixels = nullptr)
{
    Target target{0, 0, width, height};
    glGenTextures(1, &target.texture);
    glActiveTexture(GL_TEXTURE7);
    glBindTexture(GL_TEXTURE_2D, target.texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 pixels != nullptr ? pixels->data() : nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glGenFramebuffers(1, &target.framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target.texture, 0);
    return target;
}

// The reduction, one blur repeat and the composite of the fast bloom over
// the image, with the pass parameters given; the result read back.
Pixels Bloomed(const Pixels& image, const float parameter[4])
{
    const Target source = MakeTarget(kWidth, kHeight, &image);
    const Target a = MakeTarget(kWidth / 4, kHeight / 4);
    const Target b = MakeTarget(kWidth / 4, kHeight / 4);
    const Target destination = MakeTarget(kWidth, kHeight);
    glDisable(GL_BLEND);
    auto draw = [&](int pass, const Target& into, const Target& from)
    {
        effect_test::EffectPassProgram program("OptimizedBloom.glsl", pass);
        EXPECT_TRUE(program.Linked()) << pass;
        glBindFramebuffer(GL_FRAMEBUFFER, into.framebuffer);
        glViewport(0, 0, into.width, into.height);
        program.Texture(image_effects::kPropMainTex, 0, from.texture);
        program.Texture(image_effects::kPropBloom, 1, a.texture);
        glUniform4f(program.Uniform("_MainTex_TexelSize"), 1.0f / static_cast<float>(from.width),
                    1.0f / static_cast<float>(from.height), static_cast<float>(from.width),
                    static_cast<float>(from.height));
        glUniform4fv(program.Uniform(image_effects::kPropParameter), 1, parameter);
        program.Draw();
    };
    draw(1, a, source);
    draw(2, b, a);
    draw(3, a, b);
    draw(0, destination, source);
    Pixels result(kWidth * kHeight);
    glBindFramebuffer(GL_FRAMEBUFFER, destination.framebuffer);
    glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, result.data());
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    for (const Target& target : {source, a, b, destination})
    {
        glDeleteFramebuffers(1, &target.framebuffer);
        glDeleteTextures(1, &target.texture);
    }
    glUseProgram(0);
    return result;
}

TEST(OptimizedBloomPixels, AThresholdAboveEveryPixelChangesNothing)
{
    ASSERT_NE(nullptr, GetGLESTestContext());
    if (GetGLESTestContextMajorVersion() < 3)
        GTEST_SKIP() << "the passes are GLSL ES 3";
    Pixels image(kWidth * kHeight);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            image[y * kWidth + x] = {static_cast<uint8_t>(x * 2), static_cast<uint8_t>((y * 5) & 255),
                                     static_cast<uint8_t>((x * y) & 255), 255};
    // Threshold 1.01 lies above every texel of an eight-bit image.
    const float parameter[4] = {0.5f, 0.0f, 1.01f, 2.5f};
    const Pixels result = Bloomed(image, parameter);
    int worst = 0;
    for (size_t i = 0; i < image.size(); ++i)
        for (int channel = 0; channel < 4; ++channel)
            worst = std::max(
                worst, std::abs(static_cast<int>(image[i][channel]) - static_cast<int>(result[i][channel])));
    EXPECT_LE(worst, 1) << "within 1/255";
}

// Grey 0.6 on the left half, 0.2 on the right, threshold 0.5, intensity 2.5:
// away from the middle the left half gains what lies above the threshold
// times the intensity, 0.6 + 0.1 x 2.5 = 0.85, the right half lies below it
// and stays; next to the middle the bloom spills over.
TEST(OptimizedBloomPixels, WhatLiesAboveTheThresholdIsAddedTimesTheIntensityAndTheRestStays)
{
    ASSERT_NE(nullptr, GetGLESTestContext());
    if (GetGLESTestContextMajorVersion() < 3)
        GTEST_SKIP() << "the passes are GLSL ES 3";
    Pixels image(kWidth * kHeight);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
        {
            const uint8_t grey = x < kWidth / 2 ? 153 : 51;
            image[y * kWidth + x] = {grey, grey, grey, 255};
        }
    const float parameter[4] = {0.5f, 0.0f, 0.5f, 2.5f};
    const Pixels result = Bloomed(image, parameter);
    const auto red = [&](int x, int y) { return static_cast<int>(result[y * kWidth + x][0]); };
    for (int y : {8, kHeight / 2, kHeight - 9})
    {
        for (int x : {8, 24, kWidth / 2 - 24})
            EXPECT_NEAR(217, red(x, y), 3) << "bloomed at " << x << ", " << y;
        for (int x : {kWidth / 2 + 24, kWidth - 24, kWidth - 8})
            EXPECT_NEAR(51, red(x, y), 1) << "kept at " << x << ", " << y;
        EXPECT_GT(red(kWidth / 2 + 1, y), 51 + 10) << "the bloom spills over the middle";
    }
}
} // namespace
