// ContrastStretch on the bench: the luminance reduction down to one texel,
// the adaptation speed, the alternating adaptation targets and their end on
// disable.
#include "managed/OrvexEngine/Time.h"
#include "scripts/ImageEffects/Legacy/ContrastStretch.h"
#include "scripts/ImageEffects/tests/EffectTestSupport.h"

#include <cmath>

namespace effect_test
{
namespace
{
using namespace image_effects;
using OrvexEngine::Object;
using OrvexEngine::RenderTexture;

// Runs the contrast stretch effect for whole frames and checks its chain of blits: luminance,
// repeated halving to one texel, adaptation towards that texel, and the final apply. The
// adaptation carries state between frames in two one-texel targets, reading one and writing the
// other, with adaptIndex naming the one written last. The tests follow that index over several
// frames, check the speed formula on its own and through a frame, and confirm that disabling frees
// what the component owns.
class ContrastStretchTest : public EffectTest
{
protected:
    // All four shaders must be in place before the step, since the component checks them as it
    // starts and disables itself if one cannot run.
    ContrastStretch* NewStretch()
    {
        ContrastStretch* effect = AddEffect<ContrastStretch>();
        effect->luminanceShader = Bench().AddShader(kContrastLuminanceShaderName, 1);
        effect->reduceShader = Bench().AddShader(kContrastReduceShaderName, 1);
        effect->adaptShader = Bench().AddShader(kContrastAdaptShaderName, 1);
        effect->applyShader = Bench().AddShader(kContrastApplyShaderName, 1);
        Bench().World().Step();
        return effect;
    }
    void Frame(ContrastStretch* effect, int width = 64, int height = 48) { RunFrame(effect, width, height); }
};

TEST_F(ContrastStretchTest, TheLuminanceIsReducedByHalvingDownToOneTexel)
{
    ContrastStretch* effect = NewStretch();
    ASSERT_TRUE(effect->get_enabled());
    Frame(effect, 640, 480);
    const std::vector<BlitRecord> reductions = BlitsWith(kContrastReduceShaderName);
    std::vector<std::pair<int, int>> sizes;
    for (const BlitRecord& blit : reductions)
        sizes.emplace_back(blit.destination.width, blit.destination.height);
    // Each side is halved with truncation but never falls below 1, and the loop goes on until both
    // sides are 1. So 15 rows give 7, then 3, then 1, and the height stays at 1 while the width
    // still goes from 2 to 1.
    const std::vector<std::pair<int, int>> expected{{320, 240}, {160, 120}, {80, 60}, {40, 30}, {20, 15},
                                                    {10, 7},    {5, 3},     {2, 1},   {1, 1}};
    EXPECT_EQ(expected, sizes);
    const std::vector<BlitRecord>& blits = Bench().Blits();
    ASSERT_EQ(12u, blits.size()) << "luminance, nine reductions, adaptation, apply";
    EXPECT_EQ(kContrastLuminanceShaderName, blits[0].shader);
    EXPECT_EQ(640, blits[0].destination.width);
    EXPECT_EQ(kContrastAdaptShaderName, blits[10].shader);
    // The index starts at 0 and is flipped before the adaptation, so the first frame writes target
    // 1.
    EXPECT_EQ(Bench().NativeOf((*effect->adaptTargets)[1].Get()), blits[10].destination.texture);
    EXPECT_EQ(reductions.back().destination.texture, blits[10].textures.at(kPropCurrentLuminance));
    EXPECT_EQ(kContrastApplyShaderName, blits[11].shader);
    EXPECT_EQ(blits[10].destination.texture, blits[11].textures.at(kPropAdaptedLuminance));

    // With nothing to reduce, only luminance, adaptation and apply are left, which makes three
    // blits.
    Frame(effect, 1, 1);
    EXPECT_TRUE(BlitsWith(kContrastReduceShaderName).empty()) << "a 1 x 1 source skips the loop";
    EXPECT_EQ(3u, Bench().Blits().size());
}

TEST_F(ContrastStretchTest, TheAdaptationSpeedDoesNotDependOnTheFrameRate)
{
    struct Case
    {
        float rate;
        float deltaTime;
        float lerp;
    };
    // The rate is meant per 1/30 second, so the expected value is 1 - (1 - rate)^(30 * deltaTime)
    // with a floor of 0.01. At 1/60 second a rate of 0.02 gives 1 - 0.98^0.5, about 0.01005, and
    // two such frames together equal one at 1/30. A zero time step would give 0, and the floor
    // lifts it to 0.01.
    const Case cases[] = {{0.02f, 1.0f / 30.0f, 0.02f},
                          {0.02f, 1.0f / 60.0f, 1.0f - std::pow(0.98f, 0.5f)},
                          {0.02f, 0.0f, 0.01f},
                          {1.0f, 1.0f / 60.0f, 1.0f}};
    for (const Case& c : cases)
        EXPECT_NEAR(c.lerp, ContrastAdaptationLerp(c.rate, c.deltaTime), 1e-6f)
            << c.rate << " " << c.deltaTime;

    ContrastStretch* effect = NewStretch();
    effect->stretchFloor = 0.1f;
    effect->stretchCeiling = 0.7f;
    Frame(effect);
    const std::vector<float> params = BlitsWith(kContrastAdaptShaderName).at(0).vectors.at(kPropAdaptParams);
    // The rate is left at its default here, so this also fixes that default at 0.02.
    EXPECT_NEAR(ContrastAdaptationLerp(0.02f, OrvexEngine::Time::get_deltaTime()), params[0], 1e-6f);
    EXPECT_FLOAT_EQ(0.1f, params[1]);
    EXPECT_FLOAT_EQ(0.7f, params[2]);
}

TEST_F(ContrastStretchTest, TheAdaptationTargetsAlternateAndGoOnDisable)
{
    ContrastStretch* effect = NewStretch();
    std::vector<int> indices;
    for (int frame = 0; frame < 3; ++frame)
    {
        Frame(effect);
        indices.push_back(effect->adaptIndex);
        const BlitRecord adapt = BlitsWith(kContrastAdaptShaderName).at(0);
        // After the frame adaptIndex names the target just written, so 1 - adaptIndex is the one
        // that was read. Reading and writing the same target would lose the previous value.
        EXPECT_EQ(Bench().NativeOf((*effect->adaptTargets)[1 - effect->adaptIndex].Get()),
                  adapt.source.texture)
            << "reads the value of the frame before";
        EXPECT_EQ(1, adapt.destination.width);
    }
    EXPECT_EQ((std::vector<int>{1, 0, 1}), indices);

    // Held separately because the component clears its own array entry on disable, and the target
    // itself must be shown to be destroyed too.
    Ref<RenderTexture> target = (*effect->adaptTargets)[0];
    EXPECT_EQ(61, static_cast<int>(target->get_hideFlags()));
    const size_t live = LiveOwnedObjects();
    effect->set_enabled(false);
    EXPECT_EQ(live - 6, LiveOwnedObjects()) << "two targets and four materials";
    EXPECT_FALSE(Object::op_Implicit(target.Get()));
    EXPECT_TRUE((*effect->adaptTargets)[0].IsNull());
    effect->set_enabled(true);
    // No frame has run since enabling, so the targets are created on enable and not on first use.
    EXPECT_TRUE(Object::op_Implicit((*effect->adaptTargets)[0].Get())) << "made again, empty";
}

TEST_F(ContrastStretchTest, AShaderThatCannotRunSwitchesItOffAtStart)
{
    ContrastStretch* effect = AddEffect<ContrastStretch>();
    effect->luminanceShader = Bench().AddShader(kContrastLuminanceShaderName, 1);
    // One unusable shader among four is enough to disable the component.
    effect->reduceShader = Bench().AddBrokenShader("Hidden/Effects/BrokenReduction");
    effect->adaptShader = Bench().AddShader(kContrastAdaptShaderName, 1);
    effect->applyShader = Bench().AddShader(kContrastApplyShaderName, 1);
    Bench().World().Step();
    EXPECT_FALSE(effect->get_enabled());

    // A second component with no shaders assigned at all must end up disabled in the same way as
    // one with a broken shader.
    ContrastStretch* unassigned = AddEffect<ContrastStretch>();
    Bench().World().Step();
    EXPECT_FALSE(unassigned->get_enabled());
}
} // namespace
} // namespace effect_test
