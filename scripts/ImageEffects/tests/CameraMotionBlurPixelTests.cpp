// The camera motion blur's passes on the software rasteriser: velocities
// reconstructed from depth and the matrices (none for a still camera, the
// screen shift for a moved one), the tile and neighbourhood maxima, and the
// blurs leaving an image without motion unchanged; and the compute-class
// shader's maxima and reconstruction.
#include "Testing/Graphics/GLESTestContext.h"
#include "scripts/ImageEffects/EffectShaderProperties.h"
#include "scripts/ImageEffects/tests/EffectShaderSource.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace
{
using namespace image_effects;
constexpr char kFile[] = "CameraMotionBlur.glsl";
constexpr char kComputeFile[] = "CameraMotionBlurCompute.glsl";
// Given to GL column by column. The identity reads the same either way, but a translation put into
// a copy must go into elements 12 to 14.
constexpr float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// A plain handle with its size. Copies share the texture and don't own it; the fixture deletes it
// through its own list.
struct Target
{
    GLuint texture = 0;
    int width = 0;
    int height = 0;
};

// Make and Filled create the textures, PassOf draws one pass from one into another, and ReadFloats
// or ReadBytes fetches the result. They all share one framebuffer, whose colour attachment is
// replaced on each draw or read.
class CameraMotionBlurPixels : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NE(nullptr, GetGLESTestContext());
        if (GetGLESTestContextMajorVersion() < 3)
            GTEST_SKIP() << "the passes are GLSL ES 3";
        const char* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
        m_FloatTargets = extensions != nullptr &&
                         std::string(extensions).find("GL_EXT_color_buffer_float") != std::string::npos;
        glGenFramebuffers(1, &m_Framebuffer);
        // The passes write signed velocities and texels with alpha 0, which blending would mix
        // with the fill values already in the target.
        glDisable(GL_BLEND);
    }
    void TearDown() override
    {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDeleteFramebuffers(1, &m_Framebuffer);
        for (const Target& target : m_Targets)
            glDeleteTextures(1, &target.texture);
        glUseProgram(0);
    }

    // A clamped texture of rgba floats, in half floats or bytes; point
    // sampled when asked.
    Target Make(int width, int height, const std::vector<float>& rgba, bool halfFloat, bool point = false)
    {
        Target target{0, width, height};
        glGenTextures(1, &target.texture);
        // Stored only after glGenTextures has filled in the name, because the list keeps a copy
        // and TearDown deletes by that copy.
        m_Targets.push_back(target);
        // Unit 7 is outside units 0 to 4, which the passes use for their inputs.
        glActiveTexture(GL_TEXTURE7);
        glBindTexture(GL_TEXTURE_2D, target.texture);
        if (halfFloat)
        {
            // GL reads width * height * 4 floats from the vector, so it has to be at least that
            // long.
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA16F, width, height, 0, GL_RGBA, GL_FLOAT, rgba.data());
        }
        else
        {
            // Bytes hold 0 to 1 only, so negative or long velocities need the half-float form.
            // Zero velocities survive in bytes, which lets some tests run without float targets.
            std::vector<uint8_t> bytes(rgba.size());
            for (size_t i = 0; i < rgba.size(); ++i)
                bytes[i] =
                    static_cast<uint8_t>(std::lround(std::fmin(std::fmax(rgba[i], 0.0f), 1.0f) * 255.0f));
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                         bytes.data());
        }
        // Point sampling returns stored velocities and depths unmixed; linear filtering could
        // blend a texel's vector with its neighbours'. Neither filter uses mipmaps, so level 0
        // alone makes a complete texture.
        const GLint filter = point ? GL_NEAREST : GL_LINEAR;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        return target;
    }
    Target Filled(int width, int height, std::array<float, 4> value, bool halfFloat, bool point = false)
    {
        std::vector<float> rgba;
        for (int i = 0; i < width * height; ++i)
            rgba.insert(rgba.end(), value.begin(), value.end());
        return Make(width, height, rgba, halfFloat, point);
    }

    // Draws the pass from `from` (as _MainTex) into `into`; `setup` binds
    // the pass's other textures and values.
    void Pass(int pass, const Target& from, const Target& into,
              const std::function<void(const effect_test::EffectPassProgram&)>& setup = {})
    {
        PassOf(kFile, pass, from, into, setup);
    }
    void PassOf(const char* file, int pass, const Target& from, const Target& into,
                const std::function<void(const effect_test::EffectPassProgram&)>& setup = {})
    {
        // Unlike the blur tests, which keep their programs, this builds one for each draw and
        // drops it at the end, so no uniform value carries over to the next draw.
        effect_test::EffectPassProgram program(file, pass);
        // ASSERT leaves only this function. The calling test goes on and reads a target that still
        // holds its fill value, so further failures may follow this one.
        ASSERT_TRUE(program.Linked()) << pass;
        glBindFramebuffer(GL_FRAMEBUFFER, m_Framebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, into.texture, 0);
        ASSERT_EQ(static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE), glCheckFramebufferStatus(GL_FRAMEBUFFER));
        // The viewport follows the target, so a pass can shrink its input, as when 16 x 16
        // velocities become 2 x 2 tiles.
        glViewport(0, 0, into.width, into.height);
        program.Use();
        program.Texture(kPropMainTex, 0, from.texture);
        // The size is that of the texture being read, as one over width and height and then the
        // plain width and height.
        glUniform4f(program.Uniform("_MainTex_TexelSize"), 1.0f / static_cast<float>(from.width),
                    1.0f / static_cast<float>(from.height), static_cast<float>(from.width),
                    static_cast<float>(from.height));
        // Common values for all passes, set before the setup function so that it can replace them.
        // The velocity limit of 8 is the one the clamping case below runs into.
        glUniform1f(program.Uniform(kPropVelocityWeight), 1.0f);
        glUniform1f(program.Uniform(kPropMaxVelocity), 8.0f);
        glUniform1f(program.Uniform(kPropVelocityFloor), 0.1f);
        glUniform1f(program.Uniform(kPropSoftDepth), 0.005f);
        // Passes without extra inputs leave setup empty. Calling an empty std::function would
        // throw, hence the check.
        if (setup)
            setup(program);
        program.Draw();
    }
    std::vector<float> ReadFloats(const Target& target)
    {
        // For half-float targets only. Four floats per texel, row by row from the bottom, so texel
        // (x, y) starts at (y * width + x) * 4.
        std::vector<float> result(static_cast<size_t>(target.width) * target.height * 4);
        glBindFramebuffer(GL_FRAMEBUFFER, m_Framebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target.texture, 0);
        glReadPixels(0, 0, target.width, target.height, GL_RGBA, GL_FLOAT, result.data());
        return result;
    }
    std::vector<uint8_t> ReadBytes(const Target& target)
    {
        // For byte targets, in the same layout as ReadFloats.
        std::vector<uint8_t> result(static_cast<size_t>(target.width) * target.height * 4);
        glBindFramebuffer(GL_FRAMEBUFFER, m_Framebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target.texture, 0);
        glReadPixels(0, 0, target.width, target.height, GL_RGBA, GL_UNSIGNED_BYTE, result.data());
        return result;
    }

    // Row 20 of a black-to-red image split at x = 32: black left of
    // `farLeft`, red right of `farRight`, a mix on the four texels at the edge.
    static void ExpectSmearedOnlyAtTheEdge(const std::vector<uint8_t>& result, int farLeft, int farRight)
    {
        for (int x = 0; x < 64; ++x)
        {
            // The image doesn't change from row to row, so one row away from the top and bottom
            // stands for the rest.
            const int red = result[(20 * 64 + x) * 4];
            const bool left = x < farLeft;
            const bool right = x > farRight;
            // Texels 30 to 33 lie on both sides of the split and must be a true mix. Those between
            // them and the outer bounds may have any value. With bounds 27 and 36, texels 0 to 26
            // must be black and 37 to 63 fully red.
            const bool atEdge = x >= 30 && x <= 33;
            EXPECT_TRUE((left && red == 0) || (right && red == 255) || (atEdge && red > 0 && red < 255) ||
                        (!left && !right && !atEdge))
                << x << ": " << red;
        }
    }

    // Tests that draw or sample velocities in half floats check this and skip without it.
    bool m_FloatTargets = false;
    GLuint m_Framebuffer = 0;
    std::vector<Target> m_Targets;
};

TEST_F(CameraMotionBlurPixels, VelocitiesComeFromTheChangeOfViewProjection)
{
    if (!m_FloatTargets)
        GTEST_SKIP() << "velocities are signed half floats";
    // With identity matrices and a sideways shift, w stays 1 and depth doesn't affect x, so one
    // flat depth is enough for all cases.
    const Target depth = Filled(64, 48, {0.5f, 0.5f, 0.5f, 1.0f}, false, true);
    const Target source = Filled(64, 48, {0.0f, 0.0f, 0.0f, 1.0f}, false);
    struct Case
    {
        float shiftX;
        float expectedX;
    };
    // A clip-space shift of 0.1 moves the previous position by 0.05 of the
    // width: 3.2 pixels of 64; 0.5 is clamped to the limit of 8.
    for (const Case c : {Case{0.0f, 0.0f}, Case{0.1f, -3.2f}, Case{0.5f, -8.0f}})
    {
        float previous[16];
        std::copy(std::begin(kIdentity), std::end(kIdentity), previous);
        // Element 12 is the x translation of a column-major matrix. The previous position lies to
        // the right by the shift, and the velocity points from it to the current one, hence the
        // negative expected values.
        previous[12] = c.shiftX;
        // The fill of 9 lies beyond the limit of 8, so a texel that the pass didn't write can't
        // pass for a result.
        const Target velocity = Filled(64, 48, {9, 9, 9, 9}, true, true);
        Pass(0, source, velocity,
             [&](const effect_test::EffectPassProgram& p)
             {
                 p.Texture(kPropCameraDepthTex, 1, depth.texture);
                 glUniformMatrix4fv(p.Uniform(kPropInverseViewProjection), 1, GL_FALSE, kIdentity);
                 glUniformMatrix4fv(p.Uniform(kPropPreviousViewProjection), 1, GL_FALSE, previous);
             });
        const std::vector<float> values = ReadFloats(velocity);
        float worst = 0.0f;
        // The errors of x and y are added and the worst texel counts. A purely horizontal shift
        // must therefore leave y at zero over the whole image.
        for (size_t i = 0; i < values.size(); i += 4)
            worst = std::fmax(worst, std::fabs(values[i] - c.expectedX) + std::fabs(values[i + 1]));
        // The tolerance is in pixels. Half floats near 3.2 are 1/512 apart, so storage takes up
        // little of it.
        EXPECT_LT(worst, 0.02f) << c.shiftX;
    }
}

TEST_F(CameraMotionBlurPixels, TilesKeepTheirLongestVelocityAndNeighbourhoodsTheirs)
{
    if (!m_FloatTargets)
        GTEST_SKIP() << "velocities are signed half floats";
    // Two vectors fall into the lower left 8 x 8 tile and one into the upper right. The other two
    // tiles stay without motion.
    std::vector<float> field(16 * 16 * 4, 0.0f);
    auto set = [&](int x, int y, float vx, float vy)
    {
        field[(y * 16 + x) * 4] = vx;
        field[(y * 16 + x) * 4 + 1] = vy;
    };
    set(5, 3, 2.0f, -1.0f);
    set(6, 3, 1.0f, 0.0f);
    set(12, 12, 0.5f, 0.0f);
    const Target velocity = Make(16, 16, field, true, true);
    const Target tiles = Filled(2, 2, {9, 9, 9, 9}, true, true);
    const Target neighbours = Filled(2, 2, {9, 9, 9, 9}, true, true);
    auto tileSize = [](const effect_test::EffectPassProgram& p)
    { glUniform1f(p.Uniform(kPropMaxRadius), 8.0f); };
    Pass(2, velocity, tiles, tileSize);
    const std::vector<float> tileValues = ReadFloats(tiles);
    // The tiles run from the lower left: (0, 0), (1, 0), (0, 1), (1, 1). The first keeps (2, -1)
    // as a whole vector, as it is longer than (1, 0). All the values are exact in half floats, so
    // plain equality works.
    const std::vector<float> expectedTiles = {2, -1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0.5f, 0, 0, 0};
    EXPECT_EQ(expectedTiles, tileValues);
    Pass(3, tiles, neighbours);
    const std::vector<float> neighbourValues = ReadFloats(neighbours);
    // In a 2 x 2 grid each tile touches all the others, so (2, -1) must win everywhere, even in
    // the upper right tile with its own 0.5.
    for (size_t i = 0; i < neighbourValues.size(); i += 4)
    {
        EXPECT_EQ(2.0f, neighbourValues[i]) << i / 4;
        EXPECT_EQ(-1.0f, neighbourValues[i + 1]) << i / 4;
    }
}

TEST_F(CameraMotionBlurPixels, BlursWithoutMotionLeaveTheImage)
{
    std::vector<float> gradient;
    // Dividing by 63 and 47 takes red and green from exactly 0 to exactly 1. Blue falls along both
    // axes and reaches 0 at the far corner, so a shift in either direction would change some
    // channel.
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x)
            gradient.insert(gradient.end(), {x / 63.0f, y / 47.0f, 1.0f - x / 126.0f - y / 94.0f, 1.0f});
    const Target source = Make(64, 48, gradient, false);
    // One zero texture serves as both the velocities and the neighbourhood maxima.
    const Target still = Filled(64, 48, {0, 0, 0, 0}, false, true);
    const Target depth = Filled(64, 48, {0.5f, 0.5f, 0.5f, 1.0f}, false, true);
    const Target noise = Filled(4, 4, {0.5f, 0.5f, 0.5f, 1.0f}, false);
    // Rounded in the same way as Make does it, so the comparison starts from the very bytes that
    // were uploaded.
    const std::vector<uint8_t> expected = [&]
    {
        std::vector<uint8_t> bytes(gradient.size());
        for (size_t i = 0; i < gradient.size(); ++i)
            bytes[i] = static_cast<uint8_t>(std::lround(gradient[i] * 255.0f));
        return bytes;
    }();
    // The main shader's blurs, and the compute-class reconstruction.
    const std::pair<const char*, int> passes[] = {
        {kFile, 4}, {kFile, 5}, {kFile, 6}, {kFile, 7}, {kComputeFile, 2}};
    for (const auto& [file, pass] : passes)
    {
        // The destination starts at zero, so a pass that draws nothing differs by up to 255 and
        // can't be taken for an unchanged image.
        const Target destination = Filled(64, 48, {0, 0, 0, 0}, false);
        PassOf(file, pass, source, destination,
               [&](const effect_test::EffectPassProgram& p)
               {
                   p.Texture(kPropVelocityTex, 1, still.texture);
                   p.Texture(kPropNeighbourMaxTex, 2, still.texture);
                   p.Texture(kPropCameraDepthTex, 3, depth.texture);
                   p.Texture(kPropNoiseTex, 4, noise.texture);
                   // One setup serves all five passes, so both kinds of motion input, the velocity
                   // textures and this direction, are set to zero.
                   glUniform4f(p.Uniform(kPropBlurDirection), 0.0f, 0.0f, 0.0f, 0.0f);
                   // Jitter is left on deliberately in this setup: where there is no motion, it
                   // mustn't move the taps either.
                   glUniform1f(p.Uniform(kPropJitter), 0.05f);
               });
        const std::vector<uint8_t> result = ReadBytes(destination);
        int worst = 0;
        for (size_t i = 0; i < result.size(); ++i)
            worst = std::max(worst, std::abs(static_cast<int>(result[i]) - static_cast<int>(expected[i])));
        // Two byte steps are allowed for filtering and rounding. All four channels are compared,
        // alpha too.
        EXPECT_LE(worst, 2) << file << " pass " << pass;
    }
}

TEST_F(CameraMotionBlurPixels, AHorizontalMotionSmearsOnlyAcrossTheVerticalEdge)
{
    std::vector<float> halves;
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x)
            halves.insert(halves.end(), {x < 32 ? 0.0f : 1.0f, 0.0f, 0.0f, 1.0f});
    const Target source = Make(64, 48, halves, false, true);
    const Target noise = Filled(4, 4, {0.5f, 0.5f, 0.5f, 1.0f}, false);
    const Target destination = Filled(64, 48, {0, 0, 0, 0}, false);
    Pass(6, source, destination,
         [&](const effect_test::EffectPassProgram& p)
         {
             p.Texture(kPropNoiseTex, 4, noise.texture);
             // The 8 in the second component is the horizontal motion here: the smear is expected
             // along x.
             glUniform4f(p.Uniform(kPropBlurDirection), 0.0f, 8.0f, 0.0f, 0.0f);
             glUniform1f(p.Uniform(kPropJitter), 0.0f);
         });
    // The split lies between texels 31 and 32, so these bounds let the smear reach five texels to
    // either side.
    ExpectSmearedOnlyAtTheEdge(ReadBytes(destination), 27, 36);
}

// The compute-class shader's tile and neighbourhood maxima match the main
// shader's on the same field, and its reconstruction smears a horizontal
// motion across the one vertical edge only.
TEST_F(CameraMotionBlurPixels, TheComputeClassMaximaMatchAndItsReconstructionSmearsTheEdge)
{
    if (!m_FloatTargets)
        GTEST_SKIP() << "velocities are signed half floats";
    // The same field as in the tile test above, without the shorter vector at (6, 3), so the
    // expected tiles are the same.
    std::vector<float> field(16 * 16 * 4, 0.0f);
    field[(3 * 16 + 5) * 4] = 2.0f;
    field[(3 * 16 + 5) * 4 + 1] = -1.0f;
    field[(12 * 16 + 12) * 4] = 0.5f;
    const Target velocity = Make(16, 16, field, true, true);
    auto tileSize = [](const effect_test::EffectPassProgram& p)
    { glUniform1f(p.Uniform(kPropMaxRadius), 8.0f); };
    // Indexed by shader, main first and compute-class second, then by stage: tiles at 0,
    // neighbourhoods at 1.
    std::vector<float> results[2][2];
    for (int shader = 0; shader < 2; ++shader)
    {
        const char* file = shader == 0 ? kFile : kComputeFile;
        const Target tiles = Filled(2, 2, {9, 9, 9, 9}, true, true);
        const Target neighbours = Filled(2, 2, {9, 9, 9, 9}, true, true);
        // The two shaders number their passes differently: tiles and neighbourhoods are 2 and 3 in
        // the main one, 0 and 1 in the compute-class one.
        PassOf(file, shader == 0 ? 2 : 0, velocity, tiles, tileSize);
        PassOf(file, shader == 0 ? 3 : 1, tiles, neighbours);
        results[shader][0] = ReadFloats(tiles);
        results[shader][1] = ReadFloats(neighbours);
    }
    // The tiles are also checked against fixed numbers, since two shaders that were wrong in the
    // same way would still agree with each other.
    EXPECT_EQ((std::vector<float>{2, -1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0.5f, 0, 0, 0}), results[1][0]);
    EXPECT_EQ(results[0][0], results[1][0]);
    EXPECT_EQ(results[0][1], results[1][1]);

    std::vector<float> halves;
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x)
            halves.insert(halves.end(), {x < 32 ? 0.0f : 1.0f, 0.0f, 0.0f, 1.0f});
    const Target source = Make(64, 48, halves, false, true);
    // The motion is the same everywhere, so this texture is its own neighbourhood maximum and can
    // be bound for both inputs.
    const Target moving = Filled(64, 48, {8, 0, 0, 0}, true, true);
    // A flat depth puts both halves at the same distance, so the depth comparison gives neither
    // side of the edge priority.
    const Target depth = Filled(64, 48, {0.5f, 0.5f, 0.5f, 1.0f}, false, true);
    const Target noise = Filled(4, 4, {0.5f, 0.5f, 0.5f, 1.0f}, false);
    const Target destination = Filled(64, 48, {0, 0, 0, 0}, false);
    PassOf(kComputeFile, 2, source, destination,
           [&](const effect_test::EffectPassProgram& p)
           {
               p.Texture(kPropVelocityTex, 1, moving.texture);
               p.Texture(kPropNeighbourMaxTex, 2, moving.texture);
               p.Texture(kPropCameraDepthTex, 3, depth.texture);
               p.Texture(kPropNoiseTex, 4, noise.texture);
               glUniform1f(p.Uniform(kPropJitter), 0.0f);
           });
    // The bounds are wider than in the direction-driven test: the smear may reach nine texels to
    // either side of the split, not five.
    ExpectSmearedOnlyAtTheEdge(ReadBytes(destination), 23, 40);
}
} // namespace
