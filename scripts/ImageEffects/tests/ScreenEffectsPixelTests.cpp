// The screen effects' passes drawn on the software rasteriser on a 64 x 48
// gradient and read back: fog of density 0, an overlay multiplying by white
// and the vignette without darkening or aberration leave the image as it is;
// multiplying by 50 % grey halves it; and a stack of fog, overlay, bloom and
// vignette gives the product of what each does alone to a white image;
// fisheye without bend is the identity, and edge detection on colour marks
// the one vertical edge of a two-colour image and nothing else; tilt shift
// without a blurred area, sun shafts of zero intensity and depth of field
// with everything in focus are the identity; bokeh quads draw one sprite per
// bright texel over a black image.
#include "scripts/ImageEffects/EffectShaderProperties.h"
#include "scripts/ImageEffects/tests/EffectPixelTest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace
{
using namespace image_effects;
// Both sides divide by four without a remainder, so the quarter-size targets are exactly 16 x 12.
constexpr int kWidth = 64;
constexpr int kHeight = 48;
using effect_test::Pixels;
using Target = effect_test::PixelTarget;

// The helpers each wrap one effect's passes from one target into another with fixed parameters, so
// that tests can run an effect alone or chain several. Expected images are computed on the
// processor from m_Gradient and compared with what Read returns.
class ScreenEffectPixels : public effect_test::EffectPixelTest
{
protected:
    void SetUp() override
    {
        EffectPixelTest::SetUp();
        // A skip or fatal failure in the base only returns from the base, so this has to be
        // checked here before going on.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The factors keep every channel inside a byte: red ends at 63 x 4 = 252, green at 47 x 5
        // = 235, and blue falls no lower than 255 - 126 - 47 = 82. Neighbouring texels differ in
        // each colour, so a shifted image shows.
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                m_Gradient.push_back({static_cast<uint8_t>(x * 4), static_cast<uint8_t>(y * 5),
                                      static_cast<uint8_t>(255 - x * 2 - y), 255});
    }

    Target Flat(uint8_t value)
    {
        Pixels pixels = EffectPixelTest::Flat(kWidth, kHeight, value);
        return Make(kWidth, kHeight, &pixels);
    }

    // Fog by distance only, black, every corner ray 10 long at linear depth 1.
    void Fog(const Target& from, const Target& into, float density, int pass = 1)
    {
        Pass("GlobalFog.glsl", pass, from, into,
             [&](const effect_test::EffectPassProgram& p)
             {
                 // Any texture will do as depth: with the buffer parameters below, linear depth is
                 // 1 / (0 x depth + 1) = 1 whatever the texel holds.
                 p.Texture(kPropCameraDepthTex, 1, from.texture);
                 glUniform4f(p.Uniform("_ZBufferParams"), 0.0f, 1.0f, 0.0f, 0.0f);
                 // The matrix is stored by columns, so elements 8 to 11 are the third column. Each
                 // of the four rows, one per corner, becomes the ray (0, 0, 10).
                 float corners[16] = {};
                 for (int row = 0; row < 4; ++row)
                     corners[8 + row] = 10.0f;
                 glUniformMatrix4fv(p.Uniform(kPropFrustumCorners), 1, GL_FALSE, corners);
                 glUniform4f(p.Uniform(kPropCameraPosition), 0.0f, 0.0f, 0.0f, 0.0f);
                 glUniform4f(p.Uniform(kPropStartDistance), 0.0f, 10.0f, 0.0f, 0.0f);
                 glUniform4f(p.Uniform(kPropFogHeight), 0.0f, 0.01f, 0.0f, 0.0f);
                 glUniform1f(p.Uniform(kPropFogDensity), density);
                 // Black fog adds no light of its own, so the pass reduces to multiplying the
                 // image by the remaining share. The stack test depends on this.
                 glUniform4f(p.Uniform(kPropFogColor), 0.0f, 0.0f, 0.0f, 1.0f);
             });
    }
    // The default pass 2 is the multiplying one. The transform (1, 0, 0, 1) leaves the overlay's
    // coordinates as they are, and an intensity of 1 applies it in full.
    void Overlay(const Target& from, const Target& into, const Target& overlay, int pass = 2)
    {
        Pass("ScreenOverlay.glsl", pass, from, into,
             [&](const effect_test::EffectPassProgram& p)
             {
                 p.Texture(kPropOverlay, 1, overlay.texture);
                 glUniform4f(p.Uniform(kPropUvTransform), 1.0f, 0.0f, 0.0f, 1.0f);
                 glUniform1f(p.Uniform(kPropIntensity), 1.0f);
             });
    }
    // The fast bloom at quarter size with a threshold above every texel.
    void Bloom(const Target& from, const Target& into)
    {
        const Target a = Make(kWidth / 4, kHeight / 4);
        const Target b = Make(kWidth / 4, kHeight / 4);
        // All four passes get the same values. The binding of a matters to the composite, which
        // finds the finished blur there.
        auto values = [&](const effect_test::EffectPassProgram& p)
        {
            p.Texture(kPropBloom, 1, a.texture);
            // No texel exceeds 1.01, so the bright part is zero and the strength of 0.75
            // multiplies nothing.
            glUniform4f(p.Uniform(kPropParameter), 0.5f, 0.0f, 1.01f, 0.75f);
        };
        // The order is fixed: reduce into a, blur into b, blur back into a, then add a to the
        // full-size source.
        Pass("OptimizedBloom.glsl", 1, from, a, values);
        Pass("OptimizedBloom.glsl", 2, a, b, values);
        Pass("OptimizedBloom.glsl", 3, b, a, values);
        Pass("OptimizedBloom.glsl", 0, from, into, values);
    }
    void Vignette(const Target& from, const Target& into, float darkening, int aberrationPass = 1)
    {
        // The darkened image needs a target of its own, since the aberration pass reads it while
        // writing to the destination.
        const Target color = Make(kWidth, kHeight);
        Pass("VignetteDarken.glsl", 0, from, color,
             [&](const effect_test::EffectPassProgram& p)
             {
                 p.Texture(kPropVignetteTex, 1, from.texture);
                 glUniform1f(p.Uniform(kPropIntensity), darkening);
                 glUniform1f(p.Uniform(kPropVignetteBlur), 0.0f);
             });
        Pass("ChromaticAberration.glsl", aberrationPass, color, into,
             [&](const effect_test::EffectPassProgram& p)
             {
                 // With both shifts at 0 the colour channels are sampled at the same place, so
                 // whatever changes comes from the darkening alone.
                 glUniform1f(p.Uniform(kPropChannelShift), 0.0f);
                 glUniform1f(p.Uniform(kPropAxialShift), 0.0f);
                 glUniform4f(p.Uniform(kPropBlurDistance), -2.5f, 2.5f, 0.0f, 0.0f);
                 glUniform1f(p.Uniform(kPropLuminance), 4.0f);
             });
    }

    // The image sampled as the rasteriser's linear filter does, clamped at
    // the edges, at texture coordinates (u, v).
    static std::array<float, 4> Sample(const Pixels& image, float u, float v)
    {
        // Texel centres lie at half steps, hence the - 0.5. The clamp stands for the edge mode: u
        // = 0 gives -0.5, which becomes 0, the first column itself.
        const float px = std::clamp(u * kWidth - 0.5f, 0.0f, static_cast<float>(kWidth - 1));
        const float py = std::clamp(v * kHeight - 0.5f, 0.0f, static_cast<float>(kHeight - 1));
        // Truncation is the same as rounding down here, because the clamp has removed negative
        // positions.
        const int x0 = static_cast<int>(px), y0 = static_cast<int>(py);
        // At the last column x0 is already 63, so the neighbour is held there and the read stays
        // inside the image; fx is 0 in that case.
        const int x1 = std::min(x0 + 1, kWidth - 1), y1 = std::min(y0 + 1, kHeight - 1);
        const float fx = px - static_cast<float>(x0), fy = py - static_cast<float>(y0);
        const auto at = [&](int x, int y, int c)
        { return static_cast<float>(image[static_cast<size_t>(y) * kWidth + x][c]); };
        std::array<float, 4> result{};
        // Mixes the two texels of each row by fx, then the two rows by fy.
        for (int c = 0; c < 4; ++c)
            result[c] = (at(x0, y0, c) * (1 - fx) + at(x1, y0, c) * fx) * (1 - fy) +
                        (at(x0, y1, c) * (1 - fx) + at(x1, y1, c) * fx) * fy;
        return result;
    }
    static int At(const Pixels& image, int x, int y, int c)
    {
        return image[static_cast<size_t>(y) * kWidth + x][c];
    }

    Pixels m_Gradient;
};

TEST_F(ScreenEffectPixels, FogOfDensityZeroLeavesTheImage)
{
    const Target source = Make(kWidth, kHeight, &m_Gradient);
    const Target destination = Make(kWidth, kHeight);
    // All three fog passes must agree that no density means no change.
    for (int pass = 0; pass < 3; ++pass)
    {
        Fog(source, destination, 0.0f, pass);
        EXPECT_LE(Worst(m_Gradient, Read(destination)), 1) << pass;
    }
    // A second run with some density shows that the pass does work and that the zero case does not
    // pass merely because nothing is ever fogged.
    Fog(source, destination, 0.05f);
    const Pixels fogged = Read(destination);
    // Texel 50 of the bottom row has red 50 x 4 = 200; at a density of 0.05 over 10 units it keeps
    // exp(-0.5) = 0.607 of it, about 121.
    const int expected = static_cast<int>(std::lround(m_Gradient[50][0] * std::exp(-0.5f)));
    EXPECT_NEAR(expected, fogged[50][0], 2) << "exp(-density x 10) of black fog";
}

TEST_F(ScreenEffectPixels, MultiplyingByWhiteKeepsAndByHalfGreyHalves)
{
    const Target source = Make(kWidth, kHeight, &m_Gradient);
    const Target destination = Make(kWidth, kHeight);
    Overlay(source, destination, Flat(255));
    EXPECT_LE(Worst(m_Gradient, Read(destination)), 1);
    // The nearest grey to a half is 128 / 255 = 0.502, so the expectation uses this ratio and not
    // 0.5.
    Overlay(source, destination, Flat(128));
    Pixels halved = m_Gradient;
    // Only the colours are scaled; the expected alpha stays at 255.
    for (auto& texel : halved)
        for (int c = 0; c < 3; ++c)
            texel[c] = static_cast<uint8_t>(std::lround(texel[c] * 128.0 / 255.0));
    EXPECT_LE(Worst(halved, Read(destination)), 2) << "against the reference";
}

TEST_F(ScreenEffectPixels, VignetteWithoutDarkeningOrAberrationLeavesTheImage)
{
    const Target source = Make(kWidth, kHeight, &m_Gradient);
    const Target destination = Make(kWidth, kHeight);
    // Both aberration passes have to be neutral when the shifts are 0.
    for (int pass : {1, 2})
    {
        Vignette(source, destination, 0.0f, pass);
        EXPECT_LE(Worst(m_Gradient, Read(destination)), 1) << pass;
    }
    // Darkening 0.375 on white: the corners darker, the centre kept.
    Vignette(Flat(255), destination, 0.375f);
    const Pixels darkened = Read(destination);
    const auto at = [&](int x, int y)
    { return static_cast<int>(darkened[static_cast<size_t>(y) * kWidth + x][0]); };
    // The centre is checked along with the corners, so a vignette that darkened the whole image
    // evenly would fail.
    EXPECT_NEAR(255, at(kWidth / 2, kHeight / 2), 2);
    for (const auto& [x, y] : {std::pair{0, 0}, std::pair{kWidth - 1, 0}, std::pair{0, kHeight - 1},
                               std::pair{kWidth - 1, kHeight - 1}})
        EXPECT_LT(at(x, y), 235) << x << ", " << y;
}

TEST_F(ScreenEffectPixels, AStackOfFourIsTheProductOfTheSingleRuns)
{
    // Each effect alone on a white image gives its factor.
    const Target white = Flat(255);
    // Multiplying by this grey gives a factor of 160 / 255 = 0.627.
    const Target grey = Flat(160);
    // One image of factors per effect, in the order they run. Each is read back before the next
    // effect draws over the shared target.
    std::vector<Pixels> factors;
    const Target single = Make(kWidth, kHeight);
    Fog(white, single, 0.03f);
    factors.push_back(Read(single));
    Overlay(white, single, grey);
    factors.push_back(Read(single));
    Bloom(white, single);
    factors.push_back(Read(single));
    Vignette(white, single, 0.6f);
    factors.push_back(Read(single));
    // Compares corner and centre of the vignette's own factors: at least 21 levels must lie
    // between them, or the product below would hardly test the vignette.
    EXPECT_LT(factors.back()[0][0] + 20,
              factors.back()[static_cast<size_t>(kHeight / 2) * kWidth + kWidth / 2][0])
        << "the vignette darkens the corners";

    const Target source = Make(kWidth, kHeight, &m_Gradient);
    const Target a = Make(kWidth, kHeight);
    const Target b = Make(kWidth, kHeight);
    // The two targets take turns as input and output, so four effects need only two and the result
    // ends in b. The parameters must equal those of the single runs above, or the factors do not
    // apply.
    Fog(source, a, 0.03f);
    Overlay(a, b, grey);
    Bloom(b, a);
    Vignette(a, b, 0.6f);

    Pixels product = m_Gradient;
    for (size_t i = 0; i < product.size(); ++i)
        for (int c = 0; c < 3; ++c)
        {
            // Worked in double and rounded once at the end. A value of 200 goes to about 148 by
            // the fog's 189 / 255 and to about 93 by the grey's 160 / 255; the bloom's factor is
            // 1.
            double value = m_Gradient[i][c];
            for (const Pixels& factor : factors)
                value *= factor[i][c] / 255.0;
            product[i][c] = static_cast<uint8_t>(std::lround(value));
        }
    // The stack stores eight bits after every pass and the factors are rounded too, so the errors
    // add up and the margin is wider than for a single effect.
    EXPECT_LE(Worst(product, Read(b)), 3) << "within 3/255";
    // Guards against a stack that does nothing, which would agree with factors near 1.
    EXPECT_GT(Worst(m_Gradient, Read(b)), 10) << "the stack does change the image";
}
TEST_F(ScreenEffectPixels, FisheyeWithoutBendLeavesTheImage)
{
    const Target source = Make(kWidth, kHeight, &m_Gradient);
    const Target destination = Make(kWidth, kHeight);
    Pass("Fisheye.glsl", 0, source, destination,
         [](const effect_test::EffectPassProgram& p)
         { glUniform4f(p.Uniform(kPropIntensity), 0.0f, 0.0f, 0.0f, 0.0f); });
    EXPECT_LE(Worst(m_Gradient, Read(destination)), 1);
    // A bend moves each texel towards the middle by (1 - y^2) 0.0078125 x
    // across and (1 - x^2) 0.0234375 y up (x and y from -1 to 1 over the
    // image): nothing on the middle lines, most halfway out along them.
    const float bendX = 0.0078125f, bendY = 0.0234375f;
    // In texels the greatest bend is 0.0078125 x 64 = 0.5 columns and 0.0234375 x 48 = 1.125 rows.
    Pass("Fisheye.glsl", 0, source, destination,
         [&](const effect_test::EffectPassProgram& p)
         { glUniform4f(p.Uniform(kPropIntensity), bendY, bendX, bendY, bendX); });
    const Pixels bent = Read(destination);
    Pixels expected = m_Gradient;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
        {
            // Coordinates of the texel's centre, which is where the rasteriser evaluates the
            // fragment.
            const float u = (static_cast<float>(x) + 0.5f) / kWidth,
                        v = (static_cast<float>(y) + 0.5f) / kHeight;
            // Moves the origin to the middle of the image and the edges to -1 and 1, the range the
            // bend formula works in.
            const float cx = (u - 0.5f) * 2.0f, cy = (v - 0.5f) * 2.0f;
            // Subtracting the offset moves the sampling point towards the middle on either side,
            // as cx and cy carry the sign. In the corners both brackets come close to 0, so hardly
            // anything moves there.
            const std::array<float, 4> texel =
                Sample(m_Gradient, u - (1.0f - cy * cy) * bendX * cx, v - (1.0f - cx * cx) * bendY * cy);
            for (int c = 0; c < 4; ++c)
                expected[static_cast<size_t>(y) * kWidth + x][c] =
                    static_cast<uint8_t>(std::lround(texel[c]));
        }
    EXPECT_LE(Worst(expected, bent), 2) << "each texel from where the bend takes it";
    // At the top and bottom of the middle column the rows come from 1.1 rows
    // further in, five and a half units of green; the middle stays.
    EXPECT_NEAR(At(m_Gradient, kWidth / 2, kHeight - 1, 1) - 5.5, At(bent, kWidth / 2, kHeight - 1, 1), 1.5);
    // The bottom row has green 0 and takes on about 5.5 from the rows above it, while the top row
    // drops by as much from 235.
    EXPECT_NEAR(At(m_Gradient, kWidth / 2, 0, 1) + 5.5, At(bent, kWidth / 2, 0, 1), 1.5);
    EXPECT_LE(std::abs(At(m_Gradient, kWidth / 2, kHeight / 2, 1) - At(bent, kWidth / 2, kHeight / 2, 1)), 1);
}

TEST_F(ScreenEffectPixels, TiltShiftWithoutABlurredAreaLeavesTheImage)
{
    const Target source = Make(kWidth, kHeight, &m_Gradient);
    const Target destination = Make(kWidth, kHeight);
    // The blur size stays at 5 in these passes, so the unchanged image must come from the area of
    // 0 alone.
    for (int pass : {0, 3, 5})
    {
        Pass("TiltShift.glsl", pass, source, destination,
             [](const effect_test::EffectPassProgram& p)
             {
                 glUniform1f(p.Uniform(kPropBlurSize), 5.0f);
                 glUniform1f(p.Uniform(kPropBlurArea), 0.0f);
             });
        EXPECT_LE(Worst(m_Gradient, Read(destination)), 1) << pass;
    }
    // The composite of a zero area keeps the sharp image whatever the blur holds.
    const Target black = Flat(0);
    // Black is the most telling blurred image: any weight given to it would darken the gradient.
    Pass("TiltShift.glsl", 6, source, destination,
         [&](const effect_test::EffectPassProgram& p)
         {
             glUniform1f(p.Uniform(kPropBlurArea), 0.0f);
             p.Texture(kPropBlurredTex, 1, black.texture);
         });
    EXPECT_LE(Worst(m_Gradient, Read(destination)), 1);
    // Columns two texels wide, black and white: a blurred area of 4 blurs
    // every row more than an eighth of the height from the middle with the
    // full radius of five texels, which mixes the columns to about grey;
    // the middle rows keep them.
    Pixels columns(static_cast<size_t>(kWidth) * kHeight);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
        {
            // Whole division groups the columns in pairs: 0 and 1 are black, 2 and 3 white, then
            // it repeats.
            const uint8_t value = (x / 2) % 2 == 0 ? 0 : 255;
            columns[static_cast<size_t>(y) * kWidth + x] = {value, value, value, 255};
        }
    const Target striped = Make(kWidth, kHeight, &columns);
    Pass("TiltShift.glsl", 4, striped, destination,
         [](const effect_test::EffectPassProgram& p)
         {
             glUniform1f(p.Uniform(kPropBlurSize), 5.0f);
             glUniform1f(p.Uniform(kPropBlurArea), 4.0f);
         });
    const Pixels blurred = Read(destination);
    // Eight columns are left out on each side, more than the radius of five, so no sample reaches
    // past the edge and repeats the outermost column.
    for (int x = 8; x < kWidth - 8; ++x)
    {
        // An eighth of the height is 6 rows, and these rows lie 19.5 or more from the middle. The
        // margin of 64 round 128 asks black to rise to at least 64 and white to fall to 192 or
        // less.
        for (int y : {0, 4, kHeight - 5, kHeight - 1})
            EXPECT_NEAR(128, At(blurred, x, y, 0), 64) << "blurred at " << x << ", " << y;
        // Rows 23 and 24 lie on either side of the middle, half a row away from it, where the blur
        // has hardly begun.
        for (int y : {kHeight / 2 - 1, kHeight / 2})
            EXPECT_NEAR(At(columns, x, y, 0), At(blurred, x, y, 0), 24) << "sharp at " << x << ", " << y;
    }
}

TEST_F(ScreenEffectPixels, SunShaftsOfZeroIntensityLeaveTheImage)
{
    const Target source = Make(kWidth, kHeight, &m_Gradient);
    // The shafts are bright all over, so any share of them that gets through a zero sun colour
    // would show.
    const Target shafts = Flat(200);
    const Target destination = Make(kWidth, kHeight);
    // The two composites differ only in how they combine: pass 0 adds, pass 4 screens.
    for (int pass : {0, 4})
    {
        Pass("SunShafts.glsl", pass, source, destination,
             [&](const effect_test::EffectPassProgram& p)
             {
                 p.Texture(kPropColorBuffer, 1, shafts.texture);
                 glUniform4f(p.Uniform(kPropSunColor), 0.0f, 0.0f, 0.0f, 0.0f);
             });
        EXPECT_LE(Worst(m_Gradient, Read(destination)), 1) << pass;
        Pass("SunShafts.glsl", pass, source, destination,
             [&](const effect_test::EffectPassProgram& p)
             {
                 p.Texture(kPropColorBuffer, 1, shafts.texture);
                 glUniform4f(p.Uniform(kPropSunColor), 1.15f, 1.15f, 1.15f, 1.15f);
             });
        // Shafts of 200 / 255 x 1.15 over every texel: pass 0 adds them,
        // pass 4 screens them over the image.
        const float shaft = std::min(1.0f, 200.0f / 255.0f * 1.15f);
        Pixels expected = m_Gradient;
        // Alpha goes through the same formulas; at 255 it stays 255 in both.
        for (auto& texel : expected)
            for (int c = 0; c < 4; ++c)
            {
                const float value = texel[c] / 255.0f;
                // With a shaft of 0.902 a value of 0.5 is cut to 1 when added but reaches 1 - 0.5
                // x 0.098 = 0.951 when screened. A value of 0 gives 0.902 either way, which is why
                // the two passes share the check on the black corner.
                const float lit =
                    pass == 0 ? std::min(1.0f, value + shaft) : 1.0f - (1.0f - value) * (1.0f - shaft);
                texel[c] = static_cast<uint8_t>(std::lround(lit * 255.0f));
            }
        const Pixels brightened = Read(destination);
        EXPECT_LE(Worst(expected, brightened), 2) << "pass " << pass;
        // Red is 0 in this corner, so all the light found there comes from the shafts.
        EXPECT_GT(At(brightened, 0, 0, 0), At(m_Gradient, 0, 0, 0) + 150)
            << "the black corner lit, pass " << pass;
    }
}

TEST_F(ScreenEffectPixels, DepthOfFieldWithEverythingInFocusLeavesTheImage)
{
    // Linear depth 1 everywhere; a focal fraction of 1 puts it all in focus.
    const Target source = Make(kWidth, kHeight, &m_Gradient);
    // White depth together with the buffer parameters in run gives linear depth 1 at each texel.
    const Target depth = Flat(255);
    const Target confusion = Make(kWidth, kHeight);
    const Target small = Make(kWidth / 4, kHeight / 4);
    const Target blurred = Make(kWidth / 4, kHeight / 4);
    const Target defocus = Make(kWidth / 2, kHeight / 2);
    const Target destination = Make(kWidth, kHeight);
    // Runs the whole chain for one focal fraction and returns the worst colour difference from the
    // gradient. Each pass reads what an earlier one wrote, so the order is fixed: confusion at
    // full size, reduction to a quarter, blur, the mix at half size, then the composite.
    auto run = [&](float focus)
    {
        // The composite takes its sharp image from this target and not from the source, so the
        // pass has to carry the colours through along with what it computes.
        Pass("DepthOfFieldFocus.glsl", 3, source, confusion,
             [&](const effect_test::EffectPassProgram& p)
             {
                 p.Texture("_CameraDepthTexture", 1, depth.texture);
                 glUniform4f(p.Uniform("_ZBufferParams"), 0.0f, 1.0f, 0.0f, 0.0f);
                 // The focal fraction in the last component is the one value that differs between
                 // the two runs.
                 glUniform4f(p.Uniform(kPropCurveParams), 2.0f, 2.0f, 0.0f, focus);
             });
        Pass("DepthOfFieldFocus.glsl", 6, confusion, small,
             [&](const effect_test::EffectPassProgram& p) {
                 // One over the size of the quarter target: 4 / 64 = 1 / 16 across and 4 / 48 = 1
                 // / 12 up.
                 glUniform4f(p.Uniform(kPropInvRenderTargetSize), 4.0f / kWidth, 4.0f / kHeight, 0.0f, 0.0f);
             });
        Pass("DepthOfFieldGather.glsl", 0, small, blurred,
             [&](const effect_test::EffectPassProgram& p)
             { glUniform4f(p.Uniform(kPropOffsets), 0.0f, 3.5f / 512.0f, 0.0f, 0.0f); });
        // Mixes the blurred and the unblurred quarter image into the half-size one that the
        // composite lays over the sharp image.
        Pass("DepthOfFieldGather.glsl", 3, small, defocus,
             [&](const effect_test::EffectPassProgram& p)
             {
                 p.Texture(kPropTapLow, 1, blurred.texture);
                 p.Texture(kPropTapMedium, 2, small.texture);
             });
        Pass("DepthOfFieldFocus.glsl", 0, confusion, destination,
             [&](const effect_test::EffectPassProgram& p)
             { p.Texture(kPropTapLowBackground, 1, defocus.texture); });
        const Pixels result = Read(destination);
        int worst = 0;
        // Only the three colours are compared; alpha is left out of the result.
        for (size_t i = 0; i < result.size(); ++i)
            for (int c = 0; c < 3; ++c)
                worst = std::max(
                    worst, std::abs(static_cast<int>(result[i][c]) - static_cast<int>(m_Gradient[i][c])));
        return worst;
    };
    // The pair belongs together: the second run proves that the chain can blur, so the first is
    // not passing because the blur never reaches the composite.
    EXPECT_LE(run(1.0f), 2);
    EXPECT_GT(run(0.25f), 2) << "behind the focal plane blurs";
}

TEST_F(ScreenEffectPixels, BokehDrawsOneSpritePerBrightTexel)
{
    // An 8 x 6 bokeh source with three lit texels, splatted through quads laid
    // out as the screen quad meshes lay them (four vertices per texel at its
    // place, corners in the first coordinates, the texel in the second).
    constexpr int kCols = 8;
    constexpr int kRows = 6;
    // Unlit texels are zero in alpha as well as in colour, so their quads should add nothing to
    // the black destination.
    Pixels bokeh(kCols * kRows, {0, 0, 0, 0});
    const int lit[3][2] = {{1, 1}, {5, 2}, {3, 4}};
    for (const auto& t : lit)
        bokeh[t[1] * kCols + t[0]] = {255, 255, 255, 255};
    const Target source = Make(kCols, kRows, &bokeh);
    // The quads look up their texel at column / 8 and row / 6, on the border between texels.
    // Linear filtering would mix in the neighbours there; nearest sampling takes exactly the texel
    // meant.
    glBindTexture(GL_TEXTURE_2D, source.texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    // A plain white sprite fills its whole quad, so a probe inside it reads bright wherever it
    // falls.
    const Target sprite = Flat(255);
    const Target destination = Flat(0);

    const std::string text = effect_test::EffectShaderFile("DepthOfFieldBokeh.glsl");
    // Linked here by hand, as the quads need a second set of texture coordinates at a location the
    // test chooses.
    GLuint program = glCreateProgram();
    for (auto [kind, stage] :
         {std::pair{GL_VERTEX_SHADER, "VERTEX"}, std::pair{GL_FRAGMENT_SHADER, "FRAGMENT"}})
    {
        GLuint shader = glCreateShader(kind);
        const std::string stageText = effect_test::EffectShaderStage(text, stage, 0);
        const char* data = stageText.c_str();
        glShaderSource(shader, 1, &data, nullptr);
        glCompileShader(shader);
        glAttachShader(program, shader);
        // Only marks the shader for deletion; it lives on while attached and goes with the
        // program.
        glDeleteShader(shader);
    }
    // Locations bound by name take effect at the next link, so these three calls have to come
    // before it. They match the indices given to the attribute pointers further down.
    glBindAttribLocation(program, 0, "_glesVertex");
    glBindAttribLocation(program, 1, "_glesMultiTexCoord0");
    glBindAttribLocation(program, 2, "_glesMultiTexCoord1");
    glLinkProgram(program);
    GLint linked = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    // A stage that failed to compile shows up here too, since a program with such a stage does not
    // link.
    ASSERT_TRUE(linked);
    // The uniform calls below act on the program in use, so it has to be made current first.
    glUseProgram(program);
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    glUniformMatrix4fv(glGetUniformLocation(program, "glstate_matrix_mvp"), 1, GL_FALSE, identity);
    // The second scale is larger by 8 / 6, the same ratio as 64 / 48, which keeps the sprite
    // square in pixels.
    glUniform4f(glGetUniformLocation(program, kPropArScale), 0.1f, 0.1f * kCols / kRows, 0.5f, 0.5f);
    glUniform1f(glGetUniformLocation(program, kPropIntensity), 1.0f);
    // Unit 0 holds the image whose texels decide what is drawn, unit 1 the sprite. Here
    // kPropMainTex names the sprite, not the image.
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, source.texture);
    glUniform1i(glGetUniformLocation(program, kPropBokehSource), 0);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, sprite.texture);
    glUniform1i(glGetUniformLocation(program, kPropMainTex), 1);

    std::vector<float> positions, corners, texels;
    std::vector<uint16_t> indices;
    // Walks the texels row by row and gives each a quad, lit or not; the dark ones have to
    // disappear in the shader.
    for (int t = 0; t < kCols * kRows; ++t)
    {
        const int column = t % kCols, row = t / kCols;
        const float x = static_cast<float>(column) / kCols;
        const float y = static_cast<float>(row) / kRows;
        const float corner[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
        for (const auto& c : corner)
        {
            // All four vertices of a quad sit on the same point, and the corner coordinates let
            // the vertex stage spread them. Column 1 lies at 2 x 0.125 - 1 = -0.75.
            positions.insert(positions.end(), {2.0f * x - 1.0f, 2.0f * y - 1.0f, 1.0f, 1.0f});
            corners.insert(corners.end(), {c[0], c[1]});
            texels.insert(texels.end(), {x, y});
        }
        // 48 texels with four vertices each end at index 191, well within sixteen bits.
        const uint16_t first = static_cast<uint16_t>(4 * t);
        // The triangles 0 1 2 and 1 2 3 share a diagonal but wind in opposite ways, so face
        // culling would drop one of them.
        indices.insert(indices.end(), {first, static_cast<uint16_t>(first + 1),
                                       static_cast<uint16_t>(first + 2), static_cast<uint16_t>(first + 1),
                                       static_cast<uint16_t>(first + 2), static_cast<uint16_t>(first + 3)});
    }
    glBindFramebuffer(GL_FRAMEBUFFER, destination.framebuffer);
    glViewport(0, 0, destination.width, destination.height);
    // With no buffer object bound these pointers name the vectors' own memory, which must not grow
    // or go away before the draw call. The size of 0 for the stride means tightly packed.
    glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, 0, positions.data());
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 0, corners.data());
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, 0, texels.data());
    for (GLuint a = 0; a < 3; ++a)
        glEnableVertexAttribArray(a);
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(indices.size()), GL_UNSIGNED_SHORT, indices.data());
    glDisableVertexAttribArray(2);
    glDeleteProgram(program);

    // A probe at every texel's centre: exactly the three lit ones show a sprite.
    const Pixels result = Read(destination);
    int sprites = 0;
    for (int row = 0; row < kRows; ++row)
        for (int col = 0; col < kCols; ++col)
        {
            // Comes to 8 x col + 4 across and 8 x row + 4 up, so texel (5, 2) is probed at (44,
            // 20).
            const int px = (2 * col + 1) * kWidth / (2 * kCols);
            const int py = (2 * row + 1) * kHeight / (2 * kRows);
            const bool shown = result[py * kWidth + px][0] > 128;
            bool expected = false;
            for (const auto& t : lit)
                expected = expected || (t[0] == col && t[1] == row);
            // Checks the dark texels as well as the lit ones, so a sprite too many or in the wrong
            // place is named by its texel.
            EXPECT_EQ(expected, shown) << col << ", " << row;
            sprites += shown ? 1 : 0;
        }
    EXPECT_EQ(3, sprites);
}

TEST_F(ScreenEffectPixels, EdgesOnColourMarkOnlyTheOneVerticalEdge)
{
    // The first column of the right half; the colours change between columns 31 and 32.
    constexpr int kEdge = kWidth / 2;
    Pixels halves(kWidth * kHeight);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            halves[y * kWidth + x] = x < kEdge ? std::array<uint8_t, 4>{40, 60, 200, 255}
                                               : std::array<uint8_t, 4>{230, 210, 30, 255};
    const Target source = Make(kWidth, kHeight, &halves);
    // Point sampling, as neighbouring texels are compared.
    glBindTexture(GL_TEXTURE_2D, source.texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    const Target destination = Make(kWidth, kHeight);
    Pass("EdgeDetect.glsl", 4, source, destination,
         [](const effect_test::EffectPassProgram& p)
         {
             glUniform4f(p.Uniform(kPropSensitivity), 1.0f, 1.0f, 1.0f, 1.0f);
             // A fade of 0 keeps the image's own colours away from the edge, so the white
             // background colour does not appear in the result.
             glUniform1f(p.Uniform(kPropBgFade), 0.0f);
             // With samples one texel away, only the columns directly on either side of the border
             // can see both colours.
             glUniform1f(p.Uniform(kPropSampleDistance), 1.0f);
             glUniform4f(p.Uniform(kPropBgColor), 1.0f, 1.0f, 1.0f, 1.0f);
             glUniform1f(p.Uniform(kPropExponent), 1.0f);
             glUniform1f(p.Uniform(kPropThreshold), 0.2f);
         });
    const Pixels result = Read(destination);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
        {
            const auto& texel = result[y * kWidth + x];
            // Hence two marked columns, 31 and 32, for the one edge.
            const bool onEdge = x == kEdge - 1 || x == kEdge;
            // No channel can be negative, so a sum of 0 means that all three are exactly black.
            if (onEdge)
                EXPECT_EQ(0, texel[0] + texel[1] + texel[2]) << x << "," << y << " is marked";
            else
                EXPECT_LE(Worst({halves[y * kWidth + x]}, {texel}), 1) << x << "," << y << " is left";
        }
}
} // namespace
