// The antialiasing's frame on the bench: the material and passes of each
// mode, the parameters handed over, the source's anisotropic level after the
// frame, the intermediate of mode 6, and the copies of a mode outside 0 .. 6
// or whose shader does not run.
#include "Runtime/Textures/Texture/Texture.h"
#include "scripts/ImageEffects/Antialiasing.h"
#include "scripts/ImageEffects/tests/EffectTestSupport.h"

namespace effect_test
{
namespace
{
using image_effects::Antialiasing;
using namespace image_effects;

// Drives the effect through the bench and judges it by the blits recorded during a frame.
// NewAntialiasing builds the component with seven shaders; a test then picks aaMode, runs a frame
// and reads Bench().Blits(), which holds that one frame's records. One effect often serves several
// cases in a row, so a case also shows that the mode before it leaves nothing behind that changes
// the next frame.
class AntialiasingTest : public EffectTest
{
protected:
    // Every mode's shader; the one of brokenMode does not run here.
    Antialiasing* NewAntialiasing(int brokenMode = -1)
    {
        Antialiasing* effect = AddEffect<Antialiasing>();
        // The position in this array is the mode number, which also indexes the shader names and
        // pass counts below. Swapping two entries would give a mode another mode's shader. The
        // default brokenMode of -1 matches no position, so then every shader runs.
        Ref<OrvexEngine::Shader>* fields[7] = {
            &effect->mode0Shader, &effect->mode1Shader, &effect->mode2Shader, &effect->mode3Shader,
            &effect->mode4Shader, &effect->mode5Shader, &effect->mode6Shader};
        for (int mode = 0; mode < 7; ++mode)
            *fields[mode] =
                mode == brokenMode
                    ? Bench().AddBrokenShader(
                          (std::string(kAntialiasingShaderNames[mode]) + "Broken").c_str())
                    : Bench().AddShader(kAntialiasingShaderNames[mode], kAntialiasingPassCounts[mode]);
        // The step comes after the fields are filled, since the component looks at its shaders
        // during it: with mode 5's shader broken, the effect is already switched off when this
        // returns.
        Bench().World().Step();
        return effect;
    }
    static int AnisoLevelOf(const Ref<OrvexEngine::RenderTexture>& texture)
    {
        // Reads the level from the native texture, not through the script-side property, so the
        // test sees what actually reached it. The cast is unchecked and needs a native object that
        // is a Texture.
        return static_cast<const ::Texture*>(effect_bench::EffectTestBench::NativeOf(texture.Get()))
            ->GetAnisoLevel();
    }
};

// Runs nine cases on one effect and compares the recorded blits with the expected pass list, then
// checks that the chain starts at the source and ends at the destination.
TEST_F(AntialiasingTest, EachModeBlitsWithItsOwnMaterialAndPasses)
{
    struct Case
    {
        int mode;
        bool alternative; // mode4AltPass or mode6Sharper
        std::vector<int> passes;
    };
    // Modes 4 and 6 name their passes, the others are recorded as -1. Mode 6 draws pass 0 and then
    // pass 1, or pass 2 with the sharper flag. Both flags are set from the one bool, so each must
    // affect its own mode only.
    const Case cases[] = {{0, false, {-1}}, {1, false, {-1}},   {2, false, {-1}},
                          {3, false, {-1}}, {4, false, {0}},    {4, true, {1}},
                          {5, false, {-1}}, {6, false, {0, 1}}, {6, true, {0, 2}}};
    Antialiasing* effect = NewAntialiasing();
    for (const Case& c : cases)
    {
        effect->aaMode = c.mode;
        effect->mode4AltPass = c.alternative;
        effect->mode6Sharper = c.alternative;
        // The odd size 129 x 97 would expose an intermediate that was halved or rounded. The
        // reference is kept so that the source can still be compared after the frame.
        Ref<OrvexEngine::RenderTexture> source = RunFrame(effect, 129, 97);
        const std::vector<BlitRecord>& blits = Bench().Blits();
        // Fatal on a mismatch, because the loop below indexes c.passes by the position of the
        // blit.
        ASSERT_EQ(c.passes.size(), blits.size()) << c.mode;
        for (size_t i = 0; i < blits.size(); ++i)
        {
            EXPECT_EQ(BlitRecord::kMaterial, blits[i].kind) << c.mode;
            EXPECT_EQ(kAntialiasingShaderNames[c.mode], blits[i].shader) << c.mode;
            EXPECT_EQ(c.passes[i], blits[i].pass) << c.mode << " " << i;
        }
        EXPECT_EQ(Bench().NativeOf(source.Get()), blits.front().source.texture) << c.mode;
        EXPECT_EQ(129, blits.back().destination.width) << c.mode;
        ASSERT_NE(nullptr, effect->CurrentAAMaterial().Get()) << c.mode;
        EXPECT_EQ(kAntialiasingShaderNames[c.mode],
                  effect->CurrentAAMaterial()->get_shader()->get_name()->ToUtf8());
        if (c.mode == 6)
        {
            EXPECT_EQ(129, blits[0].destination.width) << "the intermediate has exactly the source's size";
            EXPECT_EQ(97, blits[0].destination.height);
            EXPECT_EQ(Bench().DefaultFormat(), blits[0].destination.format);
            // The second blit has to read the very texture the first one wrote, which proves that
            // the two passes are chained and do not both start from the source.
            EXPECT_EQ(blits[0].destination.texture, blits[1].source.texture);
        }
    }
}

TEST_F(AntialiasingTest, ModesOneAndFourHandOverTheirParameters)
{
    // No aaMode is set for the first frame, so this part also relies on the default mode being the
    // one that takes the three edge values.
    Antialiasing* effect = NewAntialiasing();
    effect->mode1EdgeThresholdMin = 0.0625f;
    effect->mode1EdgeThreshold = 0.125f;
    effect->mode1EdgeSharpness = 8.0f;
    RunFrame(effect, 64, 48);
    // This refers into the bench's records, which the next RunFrame replaces, so its values are
    // checked before the mode changes.
    const BlitRecord& edge = Bench().Blits().at(0);
    EXPECT_FLOAT_EQ(0.0625f, edge.floats.at(kPropEdgeThresholdMin));
    EXPECT_FLOAT_EQ(0.125f, edge.floats.at(kPropEdgeThreshold));
    EXPECT_FLOAT_EQ(8.0f, edge.floats.at(kPropEdgeSharpness));

    effect->aaMode = 4;
    RunFrame(effect, 64, 48);
    const BlitRecord& normal = Bench().Blits().at(0);
    EXPECT_FLOAT_EQ(0.2f, normal.floats.at(kPropOffsetScale)) << "the default";
    EXPECT_FLOAT_EQ(18.0f, normal.floats.at(kPropBlurRadius));
}

TEST_F(AntialiasingTest, TheSourceEndsTheFrameWithTheAnisotropicLevelTheModeLeaves)
{
    struct Case
    {
        int mode;
        int after;
    };
    // Mode 2 filters at level 4 during its blit and sets 0 back; 4 and 6 set 0.
    const Case cases[] = {{2, 0}, {4, 0}, {6, 0}, {0, 7}, {1, 7}};
    // Each case gets a new source, so a level left by one mode cannot be mistaken for the result
    // of the next.
    Antialiasing* effect = NewAntialiasing();
    for (const Case& c : cases)
    {
        effect->aaMode = c.mode;
        Ref<OrvexEngine::RenderTexture> source = Bench().SourceImage(64, 48);
        Ref<OrvexEngine::RenderTexture> destination = Bench().SourceImage(64, 48);
        // 7 is neither the 4 used during mode 2's blit nor the 0 set afterwards. A result of 7
        // therefore means the mode left the level alone, and 0 means it was reset.
        source->set_anisoLevel(7);
        ASSERT_EQ(7, AnisoLevelOf(source));
        // Called directly because the level has to be set on the source before the frame, while
        // RunFrame creates its source itself.
        effect->OnRenderImage(source, destination);
        EXPECT_EQ(c.after, AnisoLevelOf(source)) << c.mode;
    }
}

TEST_F(AntialiasingTest, AModeOutsideTheSevenCopiesAndHasNoMaterial)
{
    Antialiasing* effect = NewAntialiasing();
    // The nearest values on either side of the valid range: 7 is one past the last mode and -1 one
    // before the first, so an index check missing at either end would show.
    for (int mode : {7, -1})
    {
        effect->aaMode = mode;
        RunFrame(effect, 64, 48);
        ASSERT_EQ(1u, Bench().Blits().size()) << mode;
        EXPECT_EQ(BlitRecord::kCopy, Bench().Blits()[0].kind) << mode;
        EXPECT_EQ(nullptr, effect->CurrentAAMaterial().Get()) << mode;
    }
}

TEST_F(AntialiasingTest, AnUnsupportedShaderCopiesItsModeAndOnlyTheFifthSwitchesTheEffectOff)
{
    {
        // Any mode but 5: that mode alone copies, silently.
        Antialiasing* effect = NewAntialiasing(3);
        effect->aaMode = 3;
        RunFrame(effect, 64, 48);
        EXPECT_TRUE(effect->get_enabled());
        ASSERT_EQ(1u, Bench().Blits().size());
        EXPECT_EQ(BlitRecord::kCopy, Bench().Blits()[0].kind);
        EXPECT_EQ(nullptr, effect->CurrentAAMaterial().Get());
        // The same component goes back to a mode whose shader runs, which shows that the broken
        // one costs only its own mode.
        effect->aaMode = 0;
        RunFrame(effect, 64, 48);
        EXPECT_EQ(kAntialiasingShaderNames[0], Bench().Blits().at(0).shader);
        OrvexEngine::Object::DestroyImmediate(effect);
    }
    LogCapture capture;
    // Two messages are expected: one from the step in NewAntialiasing and one after the effect is
    // enabled again below. The capture has to exist before the component is created to catch the
    // first.
    capture.Expect("has been switched off: the current platform does not support it.", 2);
    Antialiasing* effect = NewAntialiasing(5);
    EXPECT_FALSE(effect->get_enabled());
    effect->set_enabled(true);
    // Although enabled again, the effect finds mode 5's shader still unusable in this frame, so it
    // copies the image and switches itself off once more.
    RunFrame(effect, 64, 48);
    ASSERT_EQ(1u, Bench().Blits().size());
    EXPECT_EQ(BlitRecord::kCopy, Bench().Blits()[0].kind);
    EXPECT_FALSE(effect->get_enabled());
}

TEST_F(AntialiasingTest, WithoutAFifthShaderTheEffectSwitchesOffAndItsMaterialsGoWithIt)
{
    {
        LogCapture capture;
        capture.Expect("has been switched off: the current platform does not support it.");
        capture.Expect("Missing shader in ", 6); // modes 1 to 6
        Antialiasing* effect = AddEffect<Antialiasing>();
        // With only mode 0 given a shader, six of the seven fields stay empty, hence the six
        // messages expected above.
        effect->mode0Shader = Bench().AddShader(kAntialiasingShaderNames[0], 1);
        Bench().World().Step();
        EXPECT_FALSE(effect->get_enabled());
        OrvexEngine::Object::DestroyImmediate(effect);
    }
    Antialiasing* effect = NewAntialiasing();
    RunFrame(effect, 64, 48);
    // Counted after a frame, when the materials exist. Only the default mode was drawn, yet the
    // count drops by seven, so the materials of all modes are made together and not just the one
    // in use.
    const size_t live = LiveOwnedObjects();
    OrvexEngine::Object::DestroyImmediate(effect);
    EXPECT_EQ(live - 7, LiveOwnedObjects()) << "the seven materials go with the component";
}
} // namespace
} // namespace effect_test
