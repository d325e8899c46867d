// MotionBlur on the bench: the kept history weight, the accumulation
// texture across frames and sizes, the history blur and its end on disable.
#include "Runtime/Gfx/GraphicsCaps/GraphicsCaps.h"
#include "scripts/ImageEffects/Legacy/MotionBlur.h"
#include "scripts/ImageEffects/tests/EffectTestSupport.h"

namespace effect_test
{
namespace
{
using namespace image_effects;
using OrvexEngine::Object;
using OrvexEngine::RenderTexture;

// Each test makes its effect with NewMotionBlur and draws through Frame, which keeps the last
// source image in m_Source so that its native texture can be compared after the frame.
class MotionBlurTest : public EffectTest
{
protected:
    // The shader is assigned before the world steps, so the component's first step already finds
    // it.
    MotionBlur* NewMotionBlur()
    {
        MotionBlur* effect = AddEffect<MotionBlur>();
        effect->effectShader = Bench().AddShader(kMotionBlurShaderName, 1);
        Bench().World().Step();
        return effect;
    }
    void Frame(MotionBlur* effect, int width = 64, int height = 48)
    {
        m_Source = RunFrame(effect, width, height);
    }
    // Replaced by every call of Frame; a test that needs an earlier source has to take its own
    // reference first.
    Ref<RenderTexture> m_Source;
};

TEST_F(MotionBlurTest, TheHistoryWeightIsKeptWithinRangeAndTheNewImageGetsTheRest)
{
    struct Case
    {
        float weight;
        float stored;
        float accumulation;
    };
    // The first two weights lie outside the range 0 to 0.92 and are pulled to its ends, 0.8 passes
    // through. The third value is written as a subtraction because the comparison is exact: in
    // single precision 1.0f - 0.92f is not the same number as 0.08f.
    const Case cases[] = {{1.0f, 0.92f, 1.0f - 0.92f}, {-0.5f, 0.0f, 1.0f}, {0.8f, 0.8f, 1.0f - 0.8f}};
    MotionBlur* effect = NewMotionBlur();
    ASSERT_TRUE(effect->get_enabled());
    for (const Case& c : cases)
    {
        effect->historyWeight = c.weight;
        Frame(effect);
        // The effect writes the limited weight back into its own field, so the field is read after
        // the frame.
        EXPECT_EQ(c.stored, effect->historyWeight) << c.weight;
        const std::vector<BlitRecord> blends = BlitsWith(kMotionBlurShaderName);
        // The first frame also seeds and shows the history, but just the blend carries this
        // shader's name, so one record is left in each case.
        ASSERT_EQ(1u, blends.size());
        EXPECT_EQ(c.accumulation, blends[0].floats.at(kPropAccumulation)) << "in single precision";
    }
}

TEST_F(MotionBlurTest, TheAccumulationStartsFromTheFrameAndRestartsOnANewSize)
{
    MotionBlur* effect = NewMotionBlur();
    Frame(effect);
    // A reference of its own lets the test ask about this same object after the effect has moved
    // on to another one.
    Ref<RenderTexture> history = effect->historyTexture;
    ASSERT_TRUE(Object::op_Implicit(history.Get()));
    EXPECT_EQ(61, static_cast<int>(history->get_hideFlags()));
    const void* native = Bench().NativeOf(history.Get());
    std::vector<BlitRecord> blits = Bench().Blits();
    ASSERT_EQ(3u, blits.size()) << "seed, blend, show";
    EXPECT_EQ(BlitRecord::kCopy, blits[0].kind);
    EXPECT_EQ(Bench().NativeOf(m_Source.Get()), blits[0].source.texture);
    EXPECT_EQ(native, blits[0].destination.texture);
    EXPECT_EQ(native, blits[1].destination.texture);
    EXPECT_EQ(native, blits[2].source.texture);

    Frame(effect);
    // Without the seeding copy only the blend and the show remain, 3 - 1 = 2.
    EXPECT_EQ(2u, Bench().Blits().size()) << "the same size keeps the history";
    EXPECT_EQ(history.Get(), effect->historyTexture.Get());

    // 80 x 60 no longer fits the 64 x 48 history, so a new one is made and seeded again, this time
    // from the new frame's source.
    Frame(effect, 80, 60);
    EXPECT_FALSE(Object::op_Implicit(history.Get())) << "the old history is destroyed";
    ASSERT_EQ(3u, Bench().Blits().size());
    EXPECT_EQ(80, Bench().Blits()[0].destination.width);
    EXPECT_EQ(Bench().NativeOf(m_Source.Get()), Bench().Blits()[0].source.texture);
}

TEST_F(MotionBlurTest, BlurringTheHistoryScalesItToAQuarterAndBackEveryFrame)
{
    MotionBlur* effect = NewMotionBlur();
    effect->blurHistory = true;
    for (int frame = 0; frame < 2; ++frame)
    {
        Frame(effect);
        const std::vector<BlitRecord>& blits = Bench().Blits();
        // Frame 0 has the seeding copy at index 0, so its four regular blits start at 1 and the
        // total is 5; frame 1 starts at 0 and has 4. They run down to 64 / 4 = 16 by 48 / 4 = 12,
        // back up, blend, show.
        const size_t first = frame == 0 ? 1 : 0;
        ASSERT_EQ(first + 4, blits.size());
        EXPECT_EQ(16, blits[first].destination.width);
        EXPECT_EQ(12, blits[first].destination.height);
        EXPECT_EQ(64, blits[first + 1].destination.width);
        EXPECT_EQ(kMotionBlurShaderName, blits[first + 2].shader);
    }
}

TEST_F(MotionBlurTest, DisablingDestroysTheHistoryAndTheMaterialAtOnce)
{
    MotionBlur* effect = NewMotionBlur();
    Frame(effect);
    // Counted after a frame, when history and material both exist; disabling takes away exactly
    // these two.
    const size_t live = LiveOwnedObjects();
    effect->set_enabled(false);
    EXPECT_EQ(live - 2, LiveOwnedObjects());
    EXPECT_FALSE(Object::op_Implicit(effect->historyTexture.Get()));

    // Enabling and drawing again builds both objects anew, so that destroying the component has
    // something to end.
    effect->set_enabled(true);
    Frame(effect);
    Ref<RenderTexture> history = effect->historyTexture;
    Ref<OrvexEngine::Material> material = effect->effectMaterial;
    Object::DestroyImmediate(effect);
    EXPECT_FALSE(Object::op_Implicit(history.Get())) << "destroying the component ends its history too";
    EXPECT_FALSE(Object::op_Implicit(material.Get()));

    // The capability goes before the effect is made, as the support check has run by the time
    // NewMotionBlur returns. The check below is an EXPECT, so the capability is given back even
    // when it fails.
    Bench().Caps().renderTextures = false;
    MotionBlur* off = NewMotionBlur();
    EXPECT_FALSE(off->get_enabled()) << "no render textures";
    Bench().Caps().renderTextures = true;
}
} // namespace
} // namespace effect_test
