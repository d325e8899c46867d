// Tonemapping on the bench: the fixed operators, the baked curve, the
// adaptive luminance chain and its first frame, and an unknown operator.
#include "scripts/ImageEffects/tests/EffectTestSupport.h"

namespace effect_test
{
namespace
{
using image_effects::Tonemapping;
using namespace image_effects;

// Draws single frames of the effect on the bench and finds, among the recorded blits, the one that
// writes the adapted luminance.
class TonemappingTest : public EffectTest
{
protected:
    // Clears the records right before the effect runs, so that the blits read afterwards belong to
    // this frame alone. Both images are made before the temporaries are counted, so only a
    // temporary the effect itself takes and keeps can change the count.
    void Frame(Tonemapping* effect, int size = 64)
    {
        Ref<OrvexEngine::RenderTexture> source = Bench().SourceImage(size, size, 2);
        Ref<OrvexEngine::RenderTexture> destination = Bench().SourceImage(size, size, 7);
        Bench().ClearRecords();
        const size_t inUse = Bench().TemporariesInUse();
        effect->OnRenderImage(source, destination);
        EXPECT_EQ(inUse, Bench().TemporariesInUse()) << "every temporary goes back within the frame";
    }
    // The blit into the adapted luminance texture.
    const BlitRecord* AdaptBlit() const
    {
        // A 1x1 destination alone does not single the blit out: the halving chain also ends at one
        // texel, with a copy or with pass 1. The returned pointer leads into the bench's records,
        // so ask for it again after every Frame.
        for (const BlitRecord& blit : Bench().Blits())
            if (blit.destination.width == 1 && blit.destination.height == 1 &&
                (blit.pass == 2 || blit.pass == 3) && blit.kind == BlitRecord::kMaterial)
                return &blit;
        return nullptr;
    }
};

// One effect runs through all four kinds, so each frame also shows that nothing of the kind before
// it lingers. Kind 4 is expected to get half the exposure of the others, 0.75 instead of 1.5.
TEST_F(TonemappingTest, FixedOperatorsUseTheirPassAndExposure)
{
    struct Case
    {
        int kind;
        int pass;
        float exposure;
    };
    const Case cases[] = {{0, 6, 1.5f}, {2, 5, 1.5f}, {3, 8, 1.5f}, {4, 7, 0.75f}};
    Tonemapping* effect = NewTonemapping();
    for (const Case& c : cases)
    {
        effect->operatorKind = c.kind;
        Frame(effect);
        ASSERT_EQ(1u, Bench().Blits().size()) << c.kind;
        EXPECT_EQ(c.pass, Bench().Blits()[0].pass) << c.kind;
        EXPECT_FLOAT_EQ(c.exposure, Bench().Blits()[0].floats.at(kPropExposure)) << c.kind;
    }
    // A negative exposure has to be raised to 0.001 in the field itself, not just in the value
    // handed to the material.
    effect->exposure = -1.0f;
    effect->operatorKind = 0;
    Frame(effect);
    EXPECT_FLOAT_EQ(0.001f, effect->exposure) << "stored back";
}

TEST_F(TonemappingTest, AnEmptyCurveBecomesTheDefaultCurveOverTwoSeconds)
{
    Tonemapping* effect = NewTonemapping();
    effect->operatorKind = 1;
    Frame(effect);
    ASSERT_FALSE(effect->curveRamp.IsNull());
    EXPECT_EQ(52, static_cast<int>(effect->curveRamp->get_hideFlags()));
    ASSERT_FALSE(effect->userCurve.IsNull());
    EXPECT_EQ(2, effect->userCurve->get_length());
    EXPECT_FLOAT_EQ(2.0f, effect->userCurve->get_Item(1).time);
    const BlitRecord& blit = Bench().Blits().back();
    EXPECT_EQ(4, blit.pass);
    // The scale is one over the time of the last key: the default curve ends at 2, which gives
    // 0.5.
    EXPECT_FLOAT_EQ(0.5f, blit.floats.at(kPropRangeScale));
    EXPECT_NE(nullptr, blit.textures.at(kPropCurve));
    Ref<zembla::Array<OrvexEngine::Color>> ramp = effect->curveRamp->GetPixels();
    ASSERT_EQ(256, ramp->Length());
    EXPECT_FLOAT_EQ(effect->userCurve->Evaluate(0.0f), (*ramp)[0].r);
    // The ramp spans the whole curve, so texel 0 holds the value at time 0 and texel 255 the value
    // at time 2.
    EXPECT_NEAR(effect->userCurve->Evaluate(2.0f), (*ramp)[255].r, 0.01f);
}

// With its only key at time 0, one over the curve's end time would be infinite; the range is
// expected to fall back to 1.
TEST_F(TonemappingTest, ACurveEndingAtTimeZeroBakesOverTheUnitRange)
{
    Tonemapping* effect = NewTonemapping();
    effect->operatorKind = 1;
    Ref<zembla::Array<OrvexEngine::Keyframe>> keys = zembla::Array<OrvexEngine::Keyframe>::New(1);
    (*keys)[0] = OrvexEngine::Keyframe(0.0f, 0.25f);
    Ref<OrvexEngine::AnimationCurve> curve = zembla::New<OrvexEngine::AnimationCurve>(keys);
    effect->userCurve = curve;
    Frame(effect);
    EXPECT_FLOAT_EQ(1.0f, Bench().Blits().back().floats.at(kPropRangeScale)) << "a finite scale";
    Ref<zembla::Array<OrvexEngine::Color>> ramp = effect->curveRamp->GetPixels();
    EXPECT_NEAR(0.25f, (*ramp)[0].r, 0.01f);
    EXPECT_NEAR(0.25f, (*ramp)[255].r, 0.01f) << "the curve holds its only value";
    curve->Cleanup(); // its native half, whenever the collector runs
}

TEST_F(TonemappingTest, TheAdaptiveChainHalvesDownToOneTexel)
{
    Tonemapping* effect = NewTonemapping();
    effect->operatorKind = 5;
    Frame(effect);
    const std::vector<BlitRecord>& blits = Bench().Blits();
    ASSERT_GE(blits.size(), 2u);
    EXPECT_EQ(BlitRecord::kCopy, blits[0].kind);
    EXPECT_EQ(256, blits[0].destination.width);
    EXPECT_EQ(1, blits[1].pass);
    std::vector<int> sides{blits[1].destination.width};
    // Collects the copies that follow the first reduction and stops at the first blit that uses a
    // material, so later blits do not enter the list of sides.
    for (size_t i = 2; i < blits.size() && blits[i].kind == BlitRecord::kCopy; ++i)
        sides.push_back(blits[i].destination.width);
    EXPECT_EQ((std::vector<int>{128, 64, 32, 16, 8, 4, 2, 1}), sides);
    EXPECT_EQ(0, blits.back().pass);
}

// The first frame has no earlier luminance to blend with and writes it with pass 3; the second
// finds the texture kept by the effect and uses pass 2.
TEST_F(TonemappingTest, TheFirstAdaptiveFrameSeedsTheLuminanceLaterFramesAdaptIt)
{
    Tonemapping* effect = NewTonemapping();
    effect->operatorKind = 6;
    Frame(effect);
    ASSERT_NE(nullptr, AdaptBlit());
    EXPECT_EQ(3, AdaptBlit()->pass);
    EXPECT_EQ(effect->luminanceFormat, AdaptBlit()->destination.format);
    EXPECT_FLOAT_EQ(1.5f, AdaptBlit()->floats.at(kPropAdaptionSpeed));
    const std::vector<float> params = Bench().Blits().back().vectors.at(kPropHdrParams);
    EXPECT_EQ((std::vector<float>{0.4f, 0.4f, 0.4f, 4.0f}), params);
    EXPECT_EQ(10, Bench().Blits().back().pass);
    Frame(effect);
    ASSERT_NE(nullptr, AdaptBlit());
    EXPECT_EQ(2, AdaptBlit()->pass);

    effect->OnDisable();
    EXPECT_TRUE(effect->adaptedLuminance.IsNull());
    EXPECT_TRUE(effect->toneMaterial.IsNull());
}

// Each of these sizes is expected to act as 2: a copy to two texels, a reduction to one, the
// adaption and the final blit. No halving copies remain, hence exactly four blits.
TEST_F(TonemappingTest, LuminanceSizesBelowTwoReadOneTexel)
{
    const int sizes[] = {1, 0, -5};
    Tonemapping* effect = NewTonemapping();
    effect->operatorKind = 5;
    for (int size : sizes)
    {
        effect->luminanceTextureSize = size;
        Frame(effect);
        const std::vector<BlitRecord>& blits = Bench().Blits();
        ASSERT_EQ(4u, blits.size()) << size;
        EXPECT_EQ(2, blits[0].destination.width) << size;
        EXPECT_EQ(1, blits[1].destination.width) << size;
        ASSERT_NE(nullptr, AdaptBlit()) << size;
        EXPECT_EQ(1, AdaptBlit()->source.width) << size;
    }
}

TEST_F(TonemappingTest, AnUnknownOperatorRunsTheChainThenPassesTheImageThrough)
{
    Tonemapping* effect = NewTonemapping();
    effect->operatorKind = 7;
    LogCapture capture;
    capture.Expect("unknown operator kind");
    Frame(effect);
    EXPECT_NE(nullptr, AdaptBlit());
    EXPECT_EQ(BlitRecord::kCopy, Bench().Blits().back().kind);
    // A width of 64 shows that the last copy reads the source image and not one of the small
    // luminance textures.
    EXPECT_EQ(64, Bench().Blits().back().source.width);
}
} // namespace
} // namespace effect_test
