// The ambient obscurance's passes drawn on the software rasteriser at
// 128 x 96 with the default settings (full-size work, one two-axis blur):
// a flat wall facing the camera, its depth as the camera's projection writes
// it, leaves the image unshaded within 2/255, while a step in the wall shades
// along the step.
#include "scripts/ImageEffects/tests/EffectPixelTest.h"

namespace effect_test
{
namespace
{
using namespace image_effects;
constexpr int kWidth = 128;
constexpr int kHeight = 96;
constexpr float kNear = 0.3f;
constexpr float kFar = 1000.0f;

class AmbientObscurancePixels : public EffectPixelTest
{
protected:
    void TearDown() override
    {
        glDeleteTextures(1, &m_Depth);
        glDeleteTextures(1, &m_Random);
        EffectPixelTest::TearDown();
    }
    // A depth texture of a wall facing the camera: its left half `left` in
    // front of the camera, its right half `right`.
    void MakeWall(float left, float right)
    {
        // The device's [0, 1] depth of a point at that distance.
        auto raw = [](float distance) { return kFar / (kFar - kNear) * (1.0f - kNear / distance); };
        std::vector<float> depths(static_cast<size_t>(kWidth) * kHeight);
        for (size_t i = 0; i < depths.size(); ++i)
            depths[i] = raw(static_cast<int>(i % kWidth) < kWidth / 2 ? left : right);
        glGenTextures(1, &m_Depth);
        glActiveTexture(GL_TEXTURE7);
        glBindTexture(GL_TEXTURE_2D, m_Depth);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT32F, kWidth, kHeight, 0, GL_DEPTH_COMPONENT,
                     GL_FLOAT, depths.data());
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        // The random turns: a repeating 4 x 4 of distinct values.
        Pixels turns(16);
        for (size_t i = 0; i < turns.size(); ++i)
            turns[i] = {static_cast<uint8_t>((i * 97) % 251), static_cast<uint8_t>(i * 16), 0, 255};
        glGenTextures(1, &m_Random);
        glBindTexture(GL_TEXTURE_2D, m_Random);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 4, 4, 0, GL_RGBA, GL_UNSIGNED_BYTE, turns.data());
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    }
    // The values the script hands every pass, for a 60 degree perspective of
    // the target's aspect on a screen of the target's size.
    void Values(const EffectPassProgram& p) const
    {
        const float f = 1.0f / std::tan(30.0f * 3.14159265f / 180.0f);
        const float p0 = f * static_cast<float>(kHeight) / static_cast<float>(kWidth);
        const float p5 = f;
        glUniform4f(p.Uniform(kPropProjectionInfo), -2.0f / (kWidth * p0), -2.0f / (kHeight * p5), 1.0f / p0,
                    1.0f / p5);
        const float ratio = kFar / kNear;
        glUniform4f(p.Uniform("_ZBufferParams"), 1.0f - ratio, ratio, (1.0f - ratio) / kFar, ratio / kFar);
        glUniform1f(p.Uniform(kPropRadius), 0.2f);
        glUniform1f(p.Uniform(kPropRadiusSquared), 0.04f);
        glUniform1f(p.Uniform(kPropIntensity), 0.5f);
        glUniform1f(p.Uniform(kPropBlurFilterDistance), 1.25f);
        p.Texture(kPropCameraDepthTex, 1, m_Depth);
        p.Texture(kPropRandomTex, 2, m_Random);
    }

    GLuint m_Depth = 0;
    GLuint m_Random = 0;
};

TEST_F(AmbientObscurancePixels, AFlatWallFacingTheCameraIsLeftUnshadedAndAStepIsShaded)
{
    Pixels image(static_cast<size_t>(kWidth) * kHeight);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            image[static_cast<size_t>(y) * kWidth + x] = {static_cast<uint8_t>(x * 2),
                                                          static_cast<uint8_t>(y * 2), 180, 255};
    struct Case
    {
        float left;
        float right;
        bool shaded;
    };
    const Case cases[] = {{1.0f, 1.0f, false}, {5.0f, 5.0f, false}, {1.0f, 1.1f, true}};
    for (const Case& c : cases)
    {
        MakeWall(c.left, c.right);
        const PixelTarget source = Make(kWidth, kHeight, &image);
        const PixelTarget obscurance = Make(kWidth, kHeight);
        const PixelTarget across = Make(kWidth, kHeight);
        const PixelTarget result = Make(kWidth, kHeight);
        auto values = [&](const EffectPassProgram& p) { Values(p); };
        Pass("AmbientObscurance.glsl", 0, source, obscurance, values);
        Pass("AmbientObscurance.glsl", 1, obscurance, across,
             [&](const EffectPassProgram& p)
             {
                 Values(p);
                 glUniform4f(p.Uniform(kPropAxis), 1.0f, 0.0f, 0.0f, 0.0f);
             });
        Pass("AmbientObscurance.glsl", 1, across, obscurance,
             [&](const EffectPassProgram& p)
             {
                 Values(p);
                 glUniform4f(p.Uniform(kPropAxis), 0.0f, 1.0f, 0.0f, 0.0f);
             });
        Pass("AmbientObscurance.glsl", 2, source, result,
             [&](const EffectPassProgram& p)
             {
                 Values(p);
                 p.Texture(kPropObscuranceTex, 3, obscurance.texture);
             });
        const int worst = Worst(image, Read(result));
        if (c.shaded)
            EXPECT_GT(worst, 8) << "the step shades";
        else
            EXPECT_LE(worst, 2) << c.left;
        glDeleteTextures(1, &m_Depth);
        glDeleteTextures(1, &m_Random);
        m_Depth = m_Random = 0;
    }
}
} // namespace
} // namespace effect_test
