// The curves colour correction on the bench: the baked ramps (identity,
// each texel its curve at its step with the fourth rows kept, clamping, the
// columns the single-precision steps reach), the ramps handed to each
// material, the selective pass's temporary, the depth request and the owned
// materials and ramps; and the curves pass on the software rasteriser:
// identity ramps leave a gradient as it is, a falling red curve turns its
// red over, and no saturation leaves the luminance.
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Shaders/Material/Material.h"
#include "Runtime/Textures/Texture2D/Texture2D.h"
#include "Testing/Graphics/GLESTestContext.h"
#include "scripts/ImageEffects/ColorCorrectionCurves.h"
#include "scripts/ImageEffects/tests/EffectShaderSource.h"
#include "scripts/ImageEffects/tests/EffectTestSupport.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <set>
#include <vector>

namespace effect_test
{
namespace
{
using effect_bench::EffectTestBench;
using namespace image_effects;
using OrvexEngine::AnimationCurve;
using OrvexEngine::Keyframe;

// The curves a test made: their native records are freed at tear-down, as
// no collection runs their finalizers before the program ends.
std::vector<Ref<AnimationCurve>>& MadeCurves()
{
    // One list serves both Line and Bend, so a single pass at tear-down reaches the curves from
    // either.
    static std::vector<Ref<AnimationCurve>> s_Curves;
    return s_Curves;
}

Ref<AnimationCurve> Line(float from, float to)
{
    // Both tangents equal the rise over a time span of 1, which makes the cubic between the keys a
    // straight line. Line(-1, 2) has slope 3 and passes through 0.5 at time 0.5.
    Ref<zembla::Array<Keyframe>> keys = zembla::Array<Keyframe>::New(2);
    (*keys)[0] = Keyframe(0.0f, from, to - from, to - from);
    (*keys)[1] = Keyframe(1.0f, to, to - from, to - from);
    Ref<AnimationCurve> curve = zembla::New<AnimationCurve>(keys);
    MadeCurves().push_back(curve);
    return curve;
}

class CurvesTest : public EffectTest
{
protected:
    void TearDown() override
    {
        // The base tears down first, so anything it still does with an effect finds that effect's
        // curves intact.
        EffectTest::TearDown();
        for (const Ref<AnimationCurve>& curve : MadeCurves())
            curve->Cleanup();
        // Emptying the list keeps the next test's tear-down from cleaning up the same curves a
        // second time.
        MadeCurves().clear();
    }
    ColorCorrectionCurves* NewCurves(bool withCurves = true)
    {
        ColorCorrectionCurves* curves = AddEffect<ColorCorrectionCurves>();
        curves->simpleCurvesShader = Bench().AddShader(kCurvesShaderName, 1);
        curves->depthCurvesShader = Bench().AddShader(kCurvesDepthShaderName, 1);
        curves->selectiveShader = Bench().AddShader(kSelectiveColorShaderName, 1);
        if (withCurves)
        {
            curves->redCurve = Line(0.0f, 1.0f);
            curves->greenCurve = Line(0.0f, 1.0f);
            curves->blueCurve = Line(0.0f, 1.0f);
            curves->depthCurve = Line(0.0f, 1.0f);
            // The depth colour curves fall where the near ones rise, so a ramp baked from the
            // wrong set is plain to see: column 10 holds about 10 in one and about 245 in the
            // other.
            curves->depthRedCurve = Line(1.0f, 0.0f);
            curves->depthGreenCurve = Line(1.0f, 0.0f);
            curves->depthBlueCurve = Line(1.0f, 0.0f);
        }
        Bench().World().Step();
        return curves;
    }
    static Ref<zembla::Array<OrvexEngine::Color32>> Pixels(const Ref<OrvexEngine::Texture2D>& ramp)
    {
        // The texels come back row by row, so column x of row y is at index x + 256 * y in the two
        // four-row ramps.
        return ramp->GetPixels32();
    }
};

// The columns the bake writes: t from 0 in single-precision steps of 1/255.
std::set<int> WrittenColumns()
{
    std::set<int> columns;
    // Adding 1/255 in single precision gathers rounding error, so a step may fall just short of
    // its whole column and the last may pass 1 and not run. Tests have to repeat this same
    // arithmetic instead of assuming that columns 0 to 255 are all written.
    for (float t = 0.0f; t <= 1.0f; t += 1.0f / 255.0f)
        columns.insert(static_cast<int>(std::floor(t * 255.0f)));
    return columns;
}

TEST_F(CurvesTest, IdentityCurvesBakeRampsOfXOver255)
{
    ColorCorrectionCurves* curves = NewCurves();
    // The bake waits for a frame: stepping the world leaves the flag set, and rendering clears it.
    EXPECT_TRUE(curves->rebuildPending);
    RunFrame(curves, 64, 48);
    EXPECT_FALSE(curves->rebuildPending);
    ASSERT_EQ(256, curves->rgbRamp->get_width());
    EXPECT_EQ(4, curves->rgbRamp->get_height());
    EXPECT_EQ(256, curves->depthRamp->get_width());
    EXPECT_EQ(1, curves->depthRamp->get_height());
    const auto rgb = Pixels(curves->rgbRamp);
    const auto far = Pixels(curves->rgbDepthRamp);
    const auto depth = Pixels(curves->depthRamp);
    const std::set<int> columns = WrittenColumns();
    EXPECT_EQ(0, *columns.begin());
    // Column 255 is reached only if the summed steps end at or below 1, so 254 is the least the
    // test can demand.
    EXPECT_GE(*columns.rbegin(), 254);
    for (int x : columns)
    {
        // Rows 0 to 2 hold the red, green and blue curves, each written as a grey. Row 3 belongs
        // to no curve and is left out.
        for (int row = 0; row < 3; ++row)
        {
            const OrvexEngine::Color32 texel = (*rgb)[x + 256 * row];
            // The column is the floor of t * 255 while the stored byte is rounded, so the two may
            // differ by one.
            EXPECT_NEAR(x, texel.r, 1.5) << x << " row " << row;
            EXPECT_EQ(texel.r, texel.g);
            EXPECT_EQ(texel.r, texel.b);
            EXPECT_NEAR(255 - x, (*far)[x + 256 * row].r, 1.5) << x;
        }
        EXPECT_NEAR(x, (*depth)[x].r, 1.5);
    }
    const ::Texture* native = static_cast<const ::Texture*>(EffectTestBench::NativeOf(curves->rgbRamp.Get()));
    // With repeat wrapping, a filtered lookup at the right edge could blend in the left-most
    // column, mixing the two ends of the curve.
    EXPECT_EQ(1, native->GetWrapMode()) << "clamped";
    EXPECT_EQ(52, static_cast<int>(curves->rgbRamp->get_hideFlags()));
}

TEST_F(CurvesTest, ACurveLeavingTheUnitRangeIsClampedPerSample)
{
    ColorCorrectionCurves* curves = NewCurves();
    // At column x the line is at -1 + 3x / 255. Column 128 gives 0.506, stored as 129, and column
    // 200 gives 1.35, which has to saturate at 255 and not wrap round in the byte. Clamping the
    // finished samples, not the keys, keeps the slope in between.
    curves->redCurve = Line(-1.0f, 2.0f);
    // Calling the bake directly refreshes the ramps at once, with no frame in between.
    curves->UpdateRamps();
    const auto rgb = Pixels(curves->rgbRamp);
    EXPECT_EQ(0, (*rgb)[0].r);
    EXPECT_EQ(0, (*rgb)[80].r) << "-1 + 3 x 80/255 is below 0";
    EXPECT_NEAR(255 * (-1.0 + 3.0 * 128 / 255.0), (*rgb)[128].r, 1.5);
    EXPECT_EQ(255, (*rgb)[200].r) << "above 1";
}

// A curve of three keys, bent and leaving the unit range at its ends.
Ref<AnimationCurve> Bend(float from, float middle, float to)
{
    // The middle key arrives with slope -1 and leaves with 0.5, so the curve has a corner at 0.4.
    // A bake that read just the key values or joined them with straight lines would not match it.
    Ref<zembla::Array<Keyframe>> keys = zembla::Array<Keyframe>::New(3);
    (*keys)[0] = Keyframe(0.0f, from, 0.0f, 2.5f);
    (*keys)[1] = Keyframe(0.4f, middle, -1.0f, 0.5f);
    (*keys)[2] = Keyframe(1.0f, to, 3.0f, 0.0f);
    Ref<AnimationCurve> curve = zembla::New<AnimationCurve>(keys);
    MadeCurves().push_back(curve);
    return curve;
}

TEST_F(CurvesTest, EachRampTexelIsItsCurveAtItsStepAndTheFourthRowsStay)
{
    ColorCorrectionCurves* curves = NewCurves();
    curves->redCurve = Bend(-0.1f, 0.7f, 0.9f);
    curves->greenCurve = Bend(0.3f, 0.1f, 1.2f);
    curves->blueCurve = Line(1.0f, 0.0f);
    curves->depthCurve = Bend(0.0f, 0.5f, 0.6f);
    curves->depthRedCurve = Line(0.25f, 0.75f);
    curves->depthBlueCurve = Bend(1.0f, 0.2f, 0.0f);
    // The frame settles the pending bake before row 3 is painted, so the explicit UpdateRamps
    // below is the bake under test.
    RunFrame(curves, 64, 48);
    // Row 3 of the four-row ramps is the bake's to leave as it is.
    for (int x = 0; x < 256; ++x)
    {
        // Values that change with x, in a different channel for each ramp, reveal a row that was
        // shifted or taken from the other ramp as well as one that was overwritten.
        curves->rgbRamp->SetPixel(x, 3, OrvexEngine::Color(x / 255.0f, 0.5f, 0.25f, 0.75f));
        curves->rgbDepthRamp->SetPixel(x, 3, OrvexEngine::Color(0.125f, x / 255.0f, 1.0f, 0.0f));
    }
    // The snapshots are read back from the ramps instead of computed, so the rounding to bytes is
    // already in them and the later comparison can be exact.
    const auto rgbRowThree = Pixels(curves->rgbRamp);
    const auto farRowThree = Pixels(curves->rgbDepthRamp);
    curves->UpdateRamps();
    const auto rgb = Pixels(curves->rgbRamp);
    const auto far = Pixels(curves->rgbDepthRamp);
    const auto depth = Pixels(curves->depthRamp);
    struct Row
    {
        const Ref<zembla::Array<OrvexEngine::Color32>>& texels;
        int row;
        Ref<AnimationCurve> curve;
    };
    // Each entry ties a ramp row to the curve it should hold. depthGreenCurve was not replaced
    // above, so it is still the falling line from NewCurves.
    const Row rows[] = {{rgb, 0, curves->redCurve},      {rgb, 1, curves->greenCurve},
                        {rgb, 2, curves->blueCurve},     {depth, 0, curves->depthCurve},
                        {far, 0, curves->depthRedCurve}, {far, 1, curves->depthGreenCurve},
                        {far, 2, curves->depthBlueCurve}};
    // The comparison below allows no tolerance, so it must evaluate the curves at the very times
    // the bake uses, accumulated rounding included.
    for (float t = 0.0f; t <= 1.0f; t += 1.0f / 255.0f)
    {
        const int x = static_cast<int>(std::floor(t * 255.0f));
        for (const Row& row : rows)
        {
            // Bend(-0.1, ...) and Bend(..., 1.2) leave the unit range at their ends, so the
            // expected value needs the same clamp as the ramp. A clamped v of 0.5 then becomes
            // 127.5 + 0.5 = 128.
            const float v = std::clamp(row.curve->Evaluate(t), 0.0f, 1.0f);
            const OrvexEngine::Color32 texel = (*row.texels)[x + 256 * row.row];
            // The byte a texel of v is stored as: v * 255 rounded.
            EXPECT_EQ(static_cast<int>(v * 255.0f + 0.5f), texel.r) << "column " << x << " row " << row.row;
            EXPECT_EQ(texel.r, texel.g);
            EXPECT_EQ(texel.r, texel.b);
            EXPECT_EQ(255, texel.a);
        }
    }
    for (int x = 0; x < 256; ++x)
    {
        for (const auto& [after, before] : {std::pair{rgb, rgbRowThree}, std::pair{far, farRowThree}})
        {
            // Row 3 starts at index 3 x 256 = 768. Alpha is compared too, because the painted rows
            // carry alphas other than the 255 a bake writes.
            const OrvexEngine::Color32 kept = (*before)[x + 768];
            const OrvexEngine::Color32 texel = (*after)[x + 768];
            EXPECT_TRUE(kept.r == texel.r && kept.g == texel.g && kept.b == texel.b && kept.a == texel.a)
                << "column " << x;
        }
    }
}

TEST_F(CurvesTest, MissingCurvesKeepTheRampsAndMissingDepthCurvesTheirs)
{
    ColorCorrectionCurves* curves = NewCurves();
    RunFrame(curves, 64, 48);
    // Red would turn column 10 to 255, yet with green missing none of the three is baked and the
    // old value of about 10 stays. A partly updated ramp is thus ruled out.
    curves->redCurve = Line(1.0f, 1.0f);
    curves->greenCurve = nullptr;
    curves->depthRedCurve = nullptr;
    curves->UpdateRamps();
    EXPECT_NEAR(10, (*Pixels(curves->rgbRamp))[10].r, 1.5) << "the bake is skipped";
    // With green back the near set is complete and red takes effect, while the missing depth red
    // still holds back the depth set, whose column 10 keeps the earlier 255 - 10 = 245.
    curves->greenCurve = Line(0.0f, 1.0f);
    curves->UpdateRamps();
    EXPECT_EQ(255, (*Pixels(curves->rgbRamp))[10].r);
    EXPECT_NEAR(245, (*Pixels(curves->rgbDepthRamp))[10].r, 1.5) << "the depth set stays";
}

TEST_F(CurvesTest, EachMaterialGetsItsRampsAndTheSelectivePassItsTemporary)
{
    ColorCorrectionCurves* curves = NewCurves();
    curves->saturation = 0.5f;
    RunFrame(curves, 64, 48);
    ASSERT_EQ(1u, Bench().Blits().size());
    EXPECT_EQ(kCurvesShaderName, Bench().Blits()[0].shader);
    // A pass of -1 means that the blit named no single pass.
    EXPECT_EQ(-1, Bench().Blits()[0].pass);
    EXPECT_EQ(0.5f, Bench().Blits()[0].floats.at(kPropSaturation));
    EXPECT_EQ(EffectTestBench::NativeOf(curves->rgbRamp.Get()),
              Bench().Blits()[0].textures.at(kPropRgbRampTex));

    // With both options on, the depth material draws into a temporary and the selective pass reads
    // from it. The source is kept so that its native texture can be told apart from that
    // temporary.
    curves->useDepthCorrection = true;
    curves->selectiveCorrection = true;
    Ref<OrvexEngine::RenderTexture> source = RunFrame(curves, 64, 48);
    ASSERT_EQ(2u, Bench().Blits().size());
    const BlitRecord& depth = Bench().Blits()[0];
    EXPECT_EQ(kCurvesDepthShaderName, depth.shader);
    EXPECT_EQ(EffectTestBench::NativeOf(curves->rgbRamp.Get()), depth.textures.at(kPropRgbRampTex));
    EXPECT_EQ(EffectTestBench::NativeOf(curves->depthRamp.Get()), depth.textures.at(kPropZCurveTex));
    EXPECT_EQ(EffectTestBench::NativeOf(curves->rgbDepthRamp.Get()), depth.textures.at(kPropRgbDepthRampTex));
    EXPECT_EQ(64, depth.destination.width) << "a temporary of the source's size";
    EXPECT_NE(EffectTestBench::NativeOf(source.Get()), depth.destination.texture);
    const BlitRecord& selective = Bench().Blits()[1];
    EXPECT_EQ(kSelectiveColorShaderName, selective.shader);
    // Matching the first blit's destination with the second one's source proves that the two
    // passes are chained.
    EXPECT_EQ(depth.destination.texture, selective.source.texture);
    // The test leaves both selective colours alone, so white to white is what the effect starts
    // with.
    EXPECT_EQ((std::vector<float>{1, 1, 1, 1}), selective.vectors.at(kPropSelectiveFrom));
    EXPECT_EQ((std::vector<float>{1, 1, 1, 1}), selective.vectors.at(kPropSelectiveTo));
}

TEST_F(CurvesTest, DepthCorrectionInSimpleModeStillRequestsTheDepthTexture)
{
    ColorCorrectionCurves* curves = NewCurves();
    // Clearing the mode after the effect has started means that the depth bit found later was
    // requested again while the frame ran.
    EffectCamera()->set_depthTextureMode(OrvexEngine::kDepthTextureNone);
    curves->useDepthCorrection = true;
    RunFrame(curves, 64, 48);
    EXPECT_EQ(OrvexEngine::kDepthTextureDepth, EffectCamera()->get_depthTextureMode());
}

TEST_F(CurvesTest, DisablingDestroysTheMaterialsAndRampsAndTheNextFrameBakesAgain)
{
    // This counts every live native material and 2D texture, not just the effect's, so the tests
    // compare against a count taken before the effect existed.
    auto owned = []
    {
        size_t live = 0;
        for (int classID : {::Material::kClassID, ::Texture2D::kClassID})
        {
            dynamic_array<::Object*> found(kMemTempAlloc);
            FindObjectsOfClassID(classID, found, false);
            live += found.size();
        }
        return live;
    };
    const size_t before = owned();
    ColorCorrectionCurves* curves = NewCurves();
    RunFrame(curves, 64, 48);
    EXPECT_EQ(before + 6, owned()) << "three materials, three ramps";
    curves->set_enabled(false);
    // The count is back at its start right after the disable, with no step or frame in between, so
    // the destruction is immediate.
    EXPECT_EQ(before, owned());
    curves->set_enabled(true);
    RunFrame(curves, 64, 48);
    EXPECT_EQ(before + 6, owned());
    EXPECT_NEAR(100, (*Pixels(curves->rgbRamp))[100].r, 1.5) << "baked again";
    // Destroying the component while it is enabled must release the same six objects as disabling
    // it.
    OrvexEngine::Object::DestroyImmediate(curves);
    EXPECT_EQ(before, owned());
}

constexpr int kW = 64, kH = 48;
using Rgba = std::array<uint8_t, 4>;

std::vector<Rgba> Gradient()
{
    std::vector<Rgba> gradient;
    // The three channels run in different directions, so swapped axes or channels show up. None of
    // them wraps: red ends at 63 x 4 = 252, green at 47 x 5 = 235, and blue falls no lower than
    // 255 - 126 - 47 = 82.
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            gradient.push_back({static_cast<uint8_t>(x * 4), static_cast<uint8_t>(y * 5),
                                static_cast<uint8_t>(255 - x * 2 - y), 255});
    return gradient;
}

// The curves pass over the image on the software rasteriser with the ramps
// the effect baked and the saturation; the result read back.
std::vector<Rgba> DrawCurves(ColorCorrectionCurves* curves, const std::vector<Rgba>& image, float saturation)
{
    const auto ramp = curves->rgbRamp->GetPixels32();
    std::vector<uint8_t> rampBytes;
    // The ramp is flattened to RGBA bytes row by row, which is the layout the upload below expects
    // for a 256 by 4 image.
    for (int i = 0; i < ramp->Length(); ++i)
        rampBytes.insert(rampBytes.end(), {(*ramp)[i].r, (*ramp)[i].g, (*ramp)[i].b, (*ramp)[i].a});
    auto texture = [](int w, int h, const void* data)
    {
        GLuint id = 0;
        glGenTextures(1, &id);
        glBindTexture(GL_TEXTURE_2D, id);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, data);
        // GL's default minifying filter needs mipmaps; with a single level uploaded the texture
        // would be incomplete and could not be sampled properly.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        return id;
    };
    // Creating a texture binds it, so this happens on unit 7, away from units 0 and 1 that the
    // pass samples from.
    glActiveTexture(GL_TEXTURE7);
    const GLuint source = texture(kW, kH, image.data());
    const GLuint rampTexture = texture(256, 4, rampBytes.data());
    // Passing no data reserves storage without filling it; the draw supplies the content.
    const GLuint destination = texture(kW, kH, nullptr);
    GLuint framebuffer = 0;
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, destination, 0);
    glViewport(0, 0, kW, kH);
    glDisable(GL_BLEND);
    // The pixels start at zero, so a program that fails to link yields a black, transparent image
    // that the callers' comparisons reject too.
    std::vector<Rgba> result(kW * kH);
    EffectPassProgram program("ColorCorrectionCurves.glsl", 0);
    EXPECT_TRUE(program.Linked());
    if (program.Linked())
    {
        program.Texture(kPropMainTex, 0, source);
        program.Texture(kPropRgbRampTex, 1, rampTexture);
        glUniform1f(program.Uniform(kPropSaturation), saturation);
        program.Draw();
        // The pixels must be read while the framebuffer is still bound, since this call reads from
        // the current one.
        glReadPixels(0, 0, kW, kH, GL_RGBA, GL_UNSIGNED_BYTE, result.data());
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &framebuffer);
    for (GLuint id : {source, rampTexture, destination})
        glDeleteTextures(1, &id);
    // GL puts off deleting a program that is in use, so it is released here before the wrapper
    // goes out of scope.
    glUseProgram(0);
    return result;
}

int Worst(const std::vector<Rgba>& a, const std::vector<Rgba>& b)
{
    // The result is the largest difference in any channel, alpha included, so a single bad texel
    // is not averaged away. The bytes are widened to int first to allow negative differences. The
    // second image must have at least as many texels as the first.
    int worst = 0;
    for (size_t i = 0; i < a.size(); ++i)
        for (int c = 0; c < 4; ++c)
            worst = std::max(worst, std::abs(static_cast<int>(a[i][c]) - static_cast<int>(b[i][c])));
    return worst;
}

TEST_F(CurvesTest, IdentityRampsLeaveAGradientOnTheRasteriser)
{
    ASSERT_NE(nullptr, GetGLESTestContext());
    if (GetGLESTestContextMajorVersion() < 3)
        GTEST_SKIP() << "the pass is GLSL ES 3";
    ColorCorrectionCurves* curves = NewCurves();
    // The frame is there to bake the ramps; the drawing that gets compared is the separate GL pass
    // in DrawCurves.
    RunFrame(curves, 64, 48);
    const std::vector<Rgba> gradient = Gradient();
    EXPECT_LE(Worst(gradient, DrawCurves(curves, gradient, 1.0f)), 2) << "within 2/255";
}

// A falling red curve turns red over, green and blue keep theirs; without
// saturation every texel becomes the grey of its corrected colour's
// luminance.
TEST_F(CurvesTest, AFallingRedCurveTurnsRedOverAndNoSaturationLeavesTheLuminance)
{
    ASSERT_NE(nullptr, GetGLESTestContext());
    if (GetGLESTestContextMajorVersion() < 3)
        GTEST_SKIP() << "the pass is GLSL ES 3";
    ColorCorrectionCurves* curves = NewCurves();
    // The curve is replaced before the first frame, so the bake that is still pending picks it up
    // without a call to UpdateRamps.
    curves->redCurve = Line(1.0f, 0.0f);
    RunFrame(curves, 64, 48);
    const std::vector<Rgba> gradient = Gradient();
    std::vector<Rgba> turned = gradient;
    std::vector<Rgba> grey = gradient;
    for (size_t i = 0; i < gradient.size(); ++i)
    {
        turned[i][0] = static_cast<uint8_t>(255 - gradient[i][0]);
        // The weights apply to the colour after the red curve. At x = 10, y = 8 the gradient is
        // (40, 40, 227) and red turns to 215, so the luminance is 47.3 + 28.28 + 16.12 = 91.7,
        // stored as 92. The weights add up to 0.998, so the result fits in a byte.
        const float luminance = 0.22f * turned[i][0] + 0.707f * turned[i][1] + 0.071f * turned[i][2];
        const uint8_t value = static_cast<uint8_t>(std::lround(luminance));
        grey[i] = {value, value, value, 255};
    }
    EXPECT_LE(Worst(turned, DrawCurves(curves, gradient, 1.0f)), 2) << "red turned over, within 2/255";
    // The same baked ramps serve both draws; between them just the saturation changes, from 1 to
    // 0.
    EXPECT_LE(Worst(grey, DrawCurves(curves, gradient, 0.0f)), 2) << "the luminance, within 2/255";
}
} // namespace
} // namespace effect_test
