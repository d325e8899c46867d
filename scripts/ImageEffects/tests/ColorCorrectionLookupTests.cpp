// The 3D lookup colour correction on the bench: strips accepted and refused,
// the slice layout of the conversion, the identity table, the scale and
// offset handed to the pass, the pass of each colour space, the copy without
// volume textures and the table owned until the component goes; and the
// lookup pass drawn on the software rasteriser with the identity and a
// red-to-blue table against the CPU reference.
#include "Platform/Zembla/Zembla.h"
#include "Runtime/Gfx/GraphicsCaps/GraphicsCaps.h"
#include "Runtime/Mono/Scripting/NativeBinding.h"
#include "Runtime/Textures/Texture3D/Texture3D.h"
#include "Testing/Graphics/GLESTestContext.h"
#include "scripts/ImageEffects/ColorCorrectionLookup.h"
#include "scripts/ImageEffects/tests/EffectShaderSource.h"
#include "scripts/ImageEffects/tests/EffectTestSupport.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace effect_test
{
namespace
{
using effect_bench::EffectTestBench;
using namespace image_effects;

// The same key serves to resolve the current binding in SetUp and to register it again in
// TearDown, so a test that swaps in one of the two functions below does not change the colour
// space of later tests.
constexpr const char* kColorSpaceBinding = "OrvexEngine.QualitySettings::get_activeColorSpace()";
// Registered under the key above, the returned 1 makes the lookup draw with pass 1; the 0 of
// GammaSpace makes it draw with pass 0.
int32_t LinearSpace()
{
    return 1;
}
int32_t GammaSpace()
{
    return 0;
}

// Holds what a lookup test has to put back or free: the colour space binding found at the start
// and the strip textures made on the way. Tests may therefore stop at a failed ASSERT without
// cleaning up themselves.
class LookupTest : public EffectTest
{
protected:
    void SetUp() override
    {
        EffectTest::SetUp();
        // Set before a component exists, because support is judged when the component runs. The
        // test without volume textures turns the flag off again before it calls NewLookup.
        Bench().Caps().textures3D = true;
        m_ColorSpace = zembla_resolve_internal_call(kColorSpaceBinding);
    }
    void TearDown() override
    {
        // Done whether or not the test replaced the binding; registering the saved pointer again
        // is harmless when nothing changed.
        RegisterNativeBinding(kColorSpaceBinding, m_ColorSpace);
        // The strips go while the bench is still up, before the base class takes it down, and the
        // list is emptied so that it keeps no reference to a destroyed texture.
        for (Ref<OrvexEngine::Texture2D>& strip : m_Strips)
            OrvexEngine::Object::DestroyImmediate(strip.Get());
        m_Strips.clear();
        EffectTest::TearDown();
    }
    ColorCorrectionLookup* NewLookup()
    {
        // The shader has to be in place before the world steps, since the step is where the
        // component first looks at it. Two passes are declared because pass 0 and pass 1 are both
        // drawn by the tests.
        ColorCorrectionLookup* lookup = AddEffect<ColorCorrectionLookup>();
        lookup->lookupShader = Bench().AddShader(kLookup3DShaderName, 2);
        Bench().World().Step();
        return lookup;
    }
    // A strip whose entry (r, g, b) holds the colour the function gives for
    // the entry's coordinates in 0 .. 1.
    template <class F> Ref<OrvexEngine::Texture2D> Strip(int n, int height, F entry)
    {
        // The height is separate from n so that a test can ask for a malformed strip, such as 256
        // x 15. With n = 1 the divisor below would be 0, so n must be at least 2.
        Ref<OrvexEngine::Texture2D> strip = zembla::New<OrvexEngine::Texture2D>(n * n, height);
        const float top = static_cast<float>(n - 1);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < n * n; ++x)
            {
                // For n = 16 the texel (63, 7) lies in slice 63 / 16 = 3 at column 15, and its row
                // stands for green 15 - 7 = 8. It therefore supplies entry (15, 8, 3), the one the
                // first test reads back.
                const int slice = x / n;
                strip->SetPixel(x, y, entry((x % n) / top, (n - 1 - y) / top, slice / top));
            }
        strip->Apply();
        m_Strips.push_back(strip);
        return strip;
    }
    // The table entry (r, g, b) as four bytes r, g, b, a.
    static std::array<int, 4> Entry(const ColorCorrectionLookup& lookup, int r, int g, int b)
    {
        // Reads the native texture's own pixel buffer, so the check sees the bytes the conversion
        // stored and not a sampled result.
        const auto* volume =
            static_cast<const ::Texture3D*>(EffectTestBench::NativeOf(lookup.lookupVolume.Get()));
        const int n = volume->GetDataWidth();
        // Red runs fastest, then green, then blue. With n = 16, entry (15, 8, 3) is texel 15 + 128
        // + 768 = 911 and starts at byte 3644. There is no range check, so coordinates must be
        // below n.
        const uint8_t* texel = volume->GetPixelBuffer() + 4 * (r + n * g + n * n * b);
        // The buffer stores alpha first, so the bytes are turned round here to let expectations be
        // written as r, g, b, a.
        return {texel[1], texel[2], texel[3], texel[0]};
    }

    // The binding in force before the test, kept from SetUp to TearDown.
    const void* m_ColorSpace = nullptr;
    // Strips to destroy in TearDown. A texture a test makes without Strip() has to be added here
    // by hand.
    std::vector<Ref<OrvexEngine::Texture2D>> m_Strips;
};

// Exchanging red and blue gives an entry a colour unlike its position unless r equals b, so a
// table with these two axes confused does not pass for a correct one.
OrvexEngine::Color Swapped(float r, float g, float b)
{
    return OrvexEngine::Color(b, g, r, 1.0f);
}

// One component takes a good strip, a short one, a null one and a wide one in turn, so that a
// refusal can be judged against the table the good strip left in use.
TEST_F(LookupTest, AStripOfNSlicesIsConvertedAndAMalformedOneRefused)
{
    ColorCorrectionLookup* lookup = NewLookup();
    lookup->Convert(Strip(16, 16, Swapped), zembla::String::FromUtf8("swap"));
    ASSERT_TRUE(OrvexEngine::Object::op_Implicit(lookup->lookupVolume.Get()));
    EXPECT_EQ(16, lookup->lookupVolume->get_width());
    EXPECT_EQ("swap", lookup->convertedFrom->ToUtf8());
    // Entry (r, g, b) = (b, g, r): red 15 gives blue 255, blue 3 gives red 51.
    EXPECT_EQ((std::array<int, 4>{51, 136, 255, 255}), Entry(*lookup, 15, 8, 3));
    EXPECT_EQ((std::array<int, 4>{0, 255, 0, 255}), Entry(*lookup, 0, 15, 0))
        << "green counts from the top row";

    // This reference outlasts the refused conversions and lets the test compare object identity,
    // which would reveal a table rebuilt with equal contents.
    Ref<OrvexEngine::Texture3D> table = lookup->lookupVolume;
    LogCapture capture;
    capture.Expect("cannot be converted", 1);
    capture.Expect("there is no strip texture to convert", 1);
    // 256 columns call for 16 slices of 16 x 16, so 15 rows are one too few.
    lookup->Convert(Strip(16, 15, Swapped), zembla::String::FromUtf8("short"));
    EXPECT_EQ("", lookup->convertedFrom->ToUtf8()) << "cleared";
    EXPECT_EQ(table.Get(), lookup->lookupVolume.Get()) << "the table in use stays";
    lookup->Convert(nullptr, zembla::String::FromUtf8("none"));
    EXPECT_EQ(table.Get(), lookup->lookupVolume.Get());
    // A strip a column wider than 16 x 16 passes the check; its rows are read
    // at their own width.
    Ref<OrvexEngine::Texture2D> wide = zembla::New<OrvexEngine::Texture2D>(257, 16);
    m_Strips.push_back(wide);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 257; ++x)
        {
            const int slice = x / 16;
            // Column 256 would belong to a slice 16 that does not exist and is filled with zeros.
            // If rows were read 256 texels apart, row 7 would be 7 texels off: column 63 would
            // give the colour of column 56, with blue 136 where 255 is expected.
            wide->SetPixel(x, y,
                           x < 256 ? Swapped((x % 16) / 15.0f, (15 - y) / 15.0f, slice / 15.0f)
                                   : OrvexEngine::Color(0.0f, 0.0f, 0.0f, 0.0f));
        }
    wide->Apply();
    lookup->Convert(wide, zembla::String::FromUtf8("wide"));
    EXPECT_EQ("wide", lookup->convertedFrom->ToUtf8());
    EXPECT_EQ((std::array<int, 4>{51, 136, 255, 255}), Entry(*lookup, 15, 8, 3));
    table = lookup->lookupVolume;
    // Asks the check directly, without converting: 16 columns need 4 rows, so 4 x 3 fails and 4 x
    // 4 passes.
    EXPECT_FALSE(lookup->ValidDimensions(Strip(4, 3, Swapped)));
    EXPECT_TRUE(lookup->ValidDimensions(Strip(4, 4, Swapped)));
}

TEST_F(LookupTest, EveryEntryComesFromItsStripTexel)
{
    // Strips exactly N x N wide (volume sides are powers of two) and two
    // wider ones: each texel holds its own coordinates, so every entry
    // (i, j, k) shows it came from strip texel (i + N k, N - 1 - j).
    struct Case
    {
        // Side of the volume and height of the strip.
        int n;
        // Columns of the strip; n * n for an exact one, more for a strip with unused columns at
        // the right.
        int width;
    };
    ColorCorrectionLookup* lookup = NewLookup();
    // The last two cases are one and two columns wider than 2 x 2 and 4 x 4 and must still give
    // sides of 2 and 4. The texels are written here and not by Strip(), which cannot make the 1 x
    // 1 case.
    for (const Case& c : {Case{1, 1}, Case{2, 4}, Case{4, 16}, Case{8, 64}, Case{2, 5}, Case{4, 18}})
    {
        SCOPED_TRACE(c.width);
        Ref<OrvexEngine::Texture2D> strip = zembla::New<OrvexEngine::Texture2D>(c.width, c.n);
        m_Strips.push_back(strip);
        // Coordinates are divided by 255 so that they come back as whole bytes. The largest blue,
        // at (63, 7) of the 64 x 8 strip, is 63 + 49 = 112, so nothing saturates.
        for (int y = 0; y < c.n; ++y)
            for (int x = 0; x < c.width; ++x)
                strip->SetPixel(x, y, OrvexEngine::Color(x / 255.0f, y / 255.0f, (x + 7 * y) / 255.0f, 1.0f));
        strip->Apply();
        lookup->Convert(strip, zembla::String::FromUtf8("coordinates"));
        // Fatal, because Entry() would index outside the buffer if the volume were smaller than
        // the loops below assume.
        ASSERT_EQ(c.n, lookup->lookupVolume->get_width());
        for (int k = 0; k < c.n; ++k)
            for (int j = 0; j < c.n; ++j)
                for (int i = 0; i < c.n; ++i)
                {
                    // In the 2-sided strip, entry (1, 0, 1) comes from x = 1 + 2 * 1 = 3 and y = 2
                    // - 1 - 0 = 1, so its bytes must be 3, 1, 10, 255.
                    const int x = i + c.n * k;
                    const int y = c.n - 1 - j;
                    ASSERT_EQ((std::array<int, 4>{x, y, x + 7 * y, 255}), Entry(*lookup, i, j, k))
                        << i << " " << j << " " << k;
                }
    }
}

TEST_F(LookupTest, TheFirstFrameBuildsTheIdentityAndHandsScaleAndOffset)
{
    RegisterNativeBinding(kColorSpaceBinding, reinterpret_cast<const void*>(&GammaSpace));
    ColorCorrectionLookup* lookup = NewLookup();
    // No strip has been converted at this point, so the frame itself has to supply a table.
    RunFrame(lookup, 64, 48);
    ASSERT_TRUE(OrvexEngine::Object::op_Implicit(lookup->lookupVolume.Get()));
    EXPECT_EQ(16, lookup->lookupVolume->get_width());
    EXPECT_EQ("", lookup->convertedFrom->ToUtf8());
    // Red 15 and green 0 are the ends of their axes and must be exact. Blue 7 of 15 is 0.4667,
    // about byte 119, and is given a tolerance of one for rounding.
    const std::array<int, 4> entry = Entry(*lookup, 15, 0, 7);
    EXPECT_EQ(255, entry[0]);
    EXPECT_EQ(0, entry[1]);
    EXPECT_NEAR(0.4667 * 255, entry[2], 1.0);
    EXPECT_EQ(255, entry[3]);
    ASSERT_EQ(1u, Bench().Blits().size());
    const BlitRecord& blit = Bench().Blits()[0];
    EXPECT_EQ(0, blit.pass) << "gamma colour space";
    // For a side of 16 the scale is 15 / 16 and the offset 1 / 32. They move colour 0 to 0.03125
    // and colour 1 to 0.96875, the centres of the first and last texels, where filtering returns
    // the stored entry. Both numbers are exact in a float, so plain equality holds.
    EXPECT_EQ(0.9375f, blit.floats.at(kPropLookupScale));
    EXPECT_EQ(0.03125f, blit.floats.at(kPropLookupOffset));
    EXPECT_EQ(EffectTestBench::NativeOf(lookup->lookupVolume.Get()), blit.textures.at(kPropLookupTex));
    const auto* volume = static_cast<const ::Texture*>(EffectTestBench::NativeOf(lookup->lookupVolume.Get()));
    EXPECT_EQ(1, volume->GetWrapMode()) << "clamped";

    // Between the two frames the binding alone changes, so the colour space has to be asked for
    // again while drawing. Index 0 is the new frame's blit, as the list does not keep the previous
    // frame's.
    RegisterNativeBinding(kColorSpaceBinding, reinterpret_cast<const void*>(&LinearSpace));
    RunFrame(lookup, 64, 48);
    EXPECT_EQ(1, Bench().Blits()[0].pass) << "linear colour space";
}

TEST_F(LookupTest, WithoutVolumeTexturesTheFrameIsCopiedWithAWarning)
{
    // Must come before NewLookup, whose world step already runs the component; SetUp has just
    // switched the support on.
    Bench().Caps().textures3D = false;
    LogCapture capture;
    // The two warnings are counted over the step in NewLookup and the single frame together.
    capture.Expect("has been switched off: the current platform does not support it.", 2);
    ColorCorrectionLookup* lookup = NewLookup();
    RunFrame(lookup, 64, 48);
    ASSERT_EQ(1u, Bench().Blits().size());
    EXPECT_EQ(BlitRecord::kCopy, Bench().Blits()[0].kind);
    EXPECT_TRUE(lookup->get_enabled()) << "it stays on";
    EXPECT_FALSE(OrvexEngine::Object::op_Implicit(lookup->lookupVolume.Get()));
}

TEST_F(LookupTest, TheTableOutlivesDisablingAndGoesWithTheComponent)
{
    ColorCorrectionLookup* lookup = NewLookup();
    RunFrame(lookup, 64, 48);
    // References taken here stay usable after the component lets go of its objects; op_Implicit
    // then tells whether the object behind them is still alive.
    Ref<OrvexEngine::Texture3D> table = lookup->lookupVolume;
    Ref<OrvexEngine::Material> material = lookup->lookupMaterial;
    lookup->set_enabled(false);
    EXPECT_FALSE(OrvexEngine::Object::op_Implicit(material.Get())) << "the material goes at once";
    EXPECT_TRUE(OrvexEngine::Object::op_Implicit(table.Get()));
    lookup->set_enabled(true);
    RunFrame(lookup, 64, 48);
    // The same object, not an equal one: a converted table would be lost if enabling the component
    // built a new one.
    EXPECT_EQ(table.Get(), lookup->lookupVolume.Get());
    lookup->Convert(Strip(4, 4, Swapped), zembla::String::FromUtf8("small"));
    EXPECT_FALSE(OrvexEngine::Object::op_Implicit(table.Get())) << "a new table replaces the old at once";
    table = lookup->lookupVolume;
    OrvexEngine::Object::DestroyImmediate(lookup);
    EXPECT_FALSE(OrvexEngine::Object::op_Implicit(table.Get()));
}

// ---- the lookup pass on the software rasteriser ----

GLuint UploadTarget(int width, int height, const std::vector<std::array<uint8_t, 4>>* pixels,
                    GLuint& framebuffer)
{
    GLuint texture = 0;
    glGenTextures(1, &texture);
    // Unit 7 is used for uploading so that the units the pass samples from, 0 and 1, keep their
    // bindings.
    glActiveTexture(GL_TEXTURE7);
    glBindTexture(GL_TEXTURE_2D, texture);
    // With null pixels the storage is allocated with undefined contents, which is enough for a
    // target that the pass covers completely.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 pixels != nullptr ? pixels->data() : nullptr);
    // The default minifying filter needs mipmaps, and without them the texture would be
    // incomplete. Nearest sampling also hands the pass unmixed source texels.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glGenFramebuffers(1, &framebuffer);
    // The new framebuffer stays bound on return, so a caller that makes several has to bind the
    // one it wants before drawing.
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    return texture;
}

TEST_F(LookupTest, TheIdentityKeepsAndTheSwapTableSwapsOnTheRasteriser)
{
    ASSERT_NE(nullptr, GetGLESTestContext());
    if (GetGLESTestContextMajorVersion() < 3)
        GTEST_SKIP() << "the pass is GLSL ES 3";
    constexpr int kW = 64, kH = 48;
    std::vector<std::array<uint8_t, 4>> gradient;
    // The ranges stay within a byte: red reaches 252, green 235, and blue falls to 255 - 126 - 47
    // = 82. Red and blue differ over most of the image, so a missing swap shows.
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            gradient.push_back({static_cast<uint8_t>(x * 4), static_cast<uint8_t>(y * 5),
                                static_cast<uint8_t>(255 - x * 2 - y), 255});
    ColorCorrectionLookup* lookup = NewLookup();
    // Builds the chosen table through the component, draws the gradient through it and returns the
    // largest byte difference in a channel, 0 meaning an exact match.
    auto run = [&](bool swap)
    {
        if (swap)
            lookup->Convert(Strip(16, 16, Swapped), zembla::String::FromUtf8("swap"));
        else
            lookup->SetIdentityLut();
        const auto* volume =
            static_cast<const ::Texture3D*>(EffectTestBench::NativeOf(lookup->lookupVolume.Get()));
        const int n = volume->GetDataWidth();
        std::vector<uint8_t> rgba(static_cast<size_t>(n) * n * n * 4);
        // GL is given RGBA while the volume keeps alpha first, so the four bytes are reordered
        // before the upload.
        for (size_t i = 0; i < rgba.size(); i += 4)
        {
            const uint8_t* argb = volume->GetPixelBuffer() + i;
            rgba[i] = argb[1];
            rgba[i + 1] = argb[2];
            rgba[i + 2] = argb[3];
            rgba[i + 3] = argb[0];
        }
        GLuint table = 0;
        glGenTextures(1, &table);
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_3D, table);
        glTexImage3D(GL_TEXTURE_3D, 0, GL_RGBA8, n, n, n, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        // Linear filtering fills in colours between entries. Both tables are linear along their
        // axes, so interpolation should return the input, or its swap, up to rounding.
        glTexParameteri(GL_TEXTURE_3D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_3D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        for (GLenum wrap : {GL_TEXTURE_WRAP_S, GL_TEXTURE_WRAP_T, GL_TEXTURE_WRAP_R})
            glTexParameteri(GL_TEXTURE_3D, wrap, GL_CLAMP_TO_EDGE);
        GLuint sourceFb = 0, destinationFb = 0;
        const GLuint source = UploadTarget(kW, kH, &gradient, sourceFb);
        const GLuint destination = UploadTarget(kW, kH, nullptr, destinationFb);
        EffectPassProgram program("ColorCorrection3DLookup.glsl", 0);
        // Not an ASSERT, since a fatal assertion returns without a value and cannot be used in a
        // lambda that returns int.
        EXPECT_TRUE(program.Linked());
        glBindFramebuffer(GL_FRAMEBUFFER, destinationFb);
        glViewport(0, 0, kW, kH);
        glDisable(GL_BLEND);
        program.Texture(kPropMainTex, 0, source);
        // The uploads and the source binding have changed the active unit, so unit 1 is selected
        // again before the table is bound for the sampler set to 1.
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_3D, table);
        glUniform1i(program.Uniform(kPropLookupTex), 1);
        const float s = static_cast<float>(n);
        // Computed from the side as for the component's own pass: 0.9375 and 0.03125 when n is 16.
        glUniform1f(program.Uniform(kPropLookupScale), (s - 1.0f) / s);
        glUniform1f(program.Uniform(kPropLookupOffset), 1.0f / (2.0f * s));
        program.Draw();
        std::vector<std::array<uint8_t, 4>> result(kW * kH);
        // Reads the destination framebuffer, still bound from before the draw. Rows come back in
        // the order they were uploaded, so index i means the same pixel in both arrays.
        glReadPixels(0, 0, kW, kH, GL_RGBA, GL_UNSIGNED_BYTE, result.data());
        int worst = 0;
        for (size_t i = 0; i < result.size(); ++i)
        {
            const auto& in = gradient[i];
            const std::array<uint8_t, 4> expected =
                swap ? std::array<uint8_t, 4>{in[2], in[1], in[0], 255} : in;
            for (int c = 0; c < 4; ++c)
                worst =
                    std::max(worst, std::abs(static_cast<int>(expected[c]) - static_cast<int>(result[i][c])));
        }
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDeleteFramebuffers(1, &sourceFb);
        glDeleteFramebuffers(1, &destinationFb);
        glDeleteTextures(1, &source);
        glDeleteTextures(1, &destination);
        glDeleteTextures(1, &table);
        glUseProgram(0);
        return worst;
    };
    // A side of 16 puts neighbouring entries 255 / 15 = 17 bytes apart, so entries fall on whole
    // bytes; the 2 allows for filter precision and the rounding of the output.
    EXPECT_LE(run(false), 2) << "the identity table";
    EXPECT_LE(run(true), 2) << "red and blue swapped";
}
} // namespace
} // namespace effect_test
