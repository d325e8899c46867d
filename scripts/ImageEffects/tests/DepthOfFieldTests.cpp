// The depth-of-field effects on the bench: the older one's focal fractions,
// its stored smoothness, bokeh switching itself off for an unsupported
// shader, the foreground passes only beyond the near plane, the small blur's
// pass lists by repeat count, the bokeh splatted over the shared quad
// meshes, and its materials and meshes going at disable; the scattering one's
// disc passes by quality, its full-size and focus shortcuts, and its sprite
// path through the point buffer on a device with compute-class support.
#include "Testing/Graphics/RecordingGfxDevice.h"
#include "Runtime/Gfx/GfxDevice/ComputeBuffer.h"
#include "Runtime/Gfx/GraphicsCaps/GraphicsCaps.h"
#include "Runtime/Shaders/Material/Material.h"
#include "scripts/ImageEffects/LegacyDepthOfField.h"
#include "scripts/ImageEffects/ScatterDepthOfField.h"
#include "scripts/ImageEffects/ScreenMeshes.h"
#include "scripts/ImageEffects/tests/EffectTestSupport.h"

#include <algorithm>
#include <cstring>

namespace effect_test
{
namespace
{
using namespace image_effects;

// Exercises two depth-of-field effects by rendering small frames and comparing the shader passes
// they issue, mostly by pass number and count. The fixture sets the clip planes that the focal
// fractions are computed from, starts the component, and offers helpers that turn blit records
// into pass lists. For the sprite paths the tests also look beyond blits, at the raw device calls,
// the shared quad mesh cache and the compute buffers. Settings carry over from one frame to the
// next within a test, so later checks often depend on values left by earlier ones.
class DepthOfFieldTest : public EffectTest
{
protected:
    // The quad meshes sit in a static cache that no single component owns. They are released here
    // so that a test asserting an empty cache does not depend on which test ran before it, and
    // before the base teardown so that the fixture is still up.
    void TearDown() override
    {
        ScreenQuadMeshes::ReleaseMeshes();
        EffectTest::TearDown();
    }
    // Near 0.5 and far 100 give a depth range of 99.5, the divisor in the expected focal
    // fractions. The sprite shader is left unassigned, and tests that want bokeh set it before
    // their first frame.
    LegacyDepthOfField* NewLegacy()
    {
        EffectCamera()->set_nearClipPlane(0.5f);
        EffectCamera()->set_farClipPlane(100.0f);
        LegacyDepthOfField* dof = AddEffect<LegacyDepthOfField>();
        dof->gatherShader = Bench().AddShader(kDofGatherShaderName, 5);
        dof->focusShader = Bench().AddShader(kDofFocusShaderName, 12);
        Bench().World().Step();
        return dof;
    }
    // The blur method has to be set before the step, because the sprite material and the compute
    // buffers are already created when the component starts.
    ScatterDepthOfField* NewScatter(int blurMethod = 0)
    {
        EffectCamera()->set_nearClipPlane(0.5f);
        EffectCamera()->set_farClipPlane(100.0f);
        ScatterDepthOfField* dof = AddEffect<ScatterDepthOfField>();
        dof->blurMethod = blurMethod;
        dof->focusShader = Bench().AddShader(kScatterDofShaderName, 22);
        dof->spriteShader = Bench().AddShader(kScatterBokehShaderName, 3);
        Bench().World().Step();
        return dof;
    }
    // Keeps the order in which the blits ran, so a test can compare the whole sequence and not
    // only how often a pass occurs.
    std::vector<int> PassesWith(const char* shader) const
    {
        std::vector<int> passes;
        for (const BlitRecord& blit : BlitsWith(shader))
            passes.push_back(blit.pass);
        return passes;
    }
    static int Count(const std::vector<int>& passes, int pass)
    {
        return static_cast<int>(std::count(passes.begin(), passes.end(), pass));
    }
};

TEST_F(DepthOfFieldTest, FocalFractionsAndTheStoredSmoothness)
{
    LegacyDepthOfField* dof = NewLegacy();
    EXPECT_EQ(OrvexEngine::kDepthTextureDepth,
              EffectCamera()->get_depthTextureMode() & OrvexEngine::kDepthTextureDepth);
    // With the near plane at 0.5, a distance of 10.5 gives (10.5 - 0.5) / 99.5, about 0.1005. The
    // smoothness of 0.05 is below the minimum, so it is raised to 0.1 and written back to the
    // field.
    dof->focusDistance = 10.5f;
    dof->focusSmoothness = 0.05f;
    RunFrame(dof, 64, 48);
    EXPECT_FLOAT_EQ(0.1f, dof->focusSmoothness);
    EXPECT_NEAR(10.0f / 99.5f, dof->focusFraction, 1e-5f) << "by the depth range";
    EXPECT_NEAR(dof->focusFraction * 0.1f, dof->activeNearCurve, 1e-6f);
    const BlitRecord confusion = BlitsWith(kDofFocusShaderName)[0];
    EXPECT_EQ(3, confusion.pass);
    EXPECT_EQ(confusion.source.texture, confusion.destination.texture) << "into the source itself";
    // The shader gets the reciprocal of the curve, here about 1 / 0.01005 = 99.5, hence the wider
    // tolerance for a value of that size.
    EXPECT_NEAR(1.0f / dof->activeNearCurve, confusion.vectors.at(kPropCurveParams)[0], 1e-2f);
    EXPECT_FLOAT_EQ(dof->focusFraction, confusion.vectors.at(kPropCurveParams)[3]);
    EXPECT_FLOAT_EQ(1.15f, confusion.floats.at(kPropForegroundExtrude));

    OrvexEngine::GameObject* target = Bench().World().NewObject("Focus");
    target->get_transform()->set_position(OrvexEngine::Vector3(0.0f, 0.0f, 20.0f));
    // The target takes precedence over the focusDistance of 10.5 still set from above. It lies 20
    // units away, so the fraction is 20 / 100 = 0.2.
    dof->focusTarget = target->get_transform();
    // Without simple focus the near curve comes straight from the manual value and is passed on as
    // it is, not as a reciprocal.
    dof->simpleFocus = false;
    dof->manualNearCurve = 3.0f;
    RunFrame(dof, 64, 48);
    EXPECT_NEAR(0.2f, dof->focusFraction, 1e-5f) << "a target divides by the far clip";
    EXPECT_FLOAT_EQ(3.0f, BlitsWith(kDofFocusShaderName)[0].vectors.at(kPropCurveParams)[0]);
    EXPECT_FLOAT_EQ(3.0f, dof->activeNearCurve);
}

TEST_F(DepthOfFieldTest, SmallBlurRepeatsGiveTheirPassLists)
{
    LegacyDepthOfField* dof = NewLegacy();
    struct Case
    {
        int repeats, blits;
    };
    // Each repeat costs two blits and the count is held between 1 and 3: 9 behaves like 3 with six
    // blits, and 0 behaves like 1 with two.
    for (const Case& c : {Case{1, 2}, Case{2, 4}, Case{3, 6}, Case{9, 6}, Case{0, 2}})
    {
        dof->smallBlurRepeats = c.repeats;
        RunFrame(dof, 64, 48);
        const std::vector<BlitRecord> gather = BlitsWith(kDofGatherShaderName);
        std::vector<BlitRecord> background;
        // Only pass 0 belongs to the small blur. The other passes of the same shader are counted
        // separately below.
        for (const BlitRecord& blit : gather)
            if (blit.pass == 0)
                background.push_back(blit);
        ASSERT_EQ(static_cast<size_t>(c.blits), background.size()) << c.repeats;
        // The step is 1/512, whatever the frame size. The horizontal offset is also divided by the
        // aspect: for 64 x 48 that is 1.75 / 1.3333 = 1.3125 steps.
        const float u = 0.001953125f;
        const float across = 1.75f / (64.0f / 48.0f) * u;
        EXPECT_FLOAT_EQ(1.75f * u, background[0].vectors.at(kPropOffsets)[1]);
        EXPECT_FLOAT_EQ(across, background[1].vectors.at(kPropOffsets)[0]);
        // The second pair exists only from two repeats on. Its two offsets have opposite vertical
        // parts, unlike the first pair, which runs straight down and then across.
        if (c.blits >= 4)
        {
            EXPECT_FLOAT_EQ(1.75f * u, background[2].vectors.at(kPropOffsets)[1]);
            EXPECT_FLOAT_EQ(-1.75f * u, background[3].vectors.at(kPropOffsets)[1]);
        }
        EXPECT_EQ(2, Count(PassesWith(kDofGatherShaderName), 4)) << "the medium blur is one pair";
        EXPECT_EQ(1, Count(PassesWith(kDofGatherShaderName), 3));
        EXPECT_EQ(nullptr, gather.back().source.texture) << "the taps combine from no source";
    }
}

TEST_F(DepthOfFieldTest, ForegroundPassesRunOnlyBeyondTheNearPlane)
{
    LegacyDepthOfField* dof = NewLegacy();
    dof->passQuality = 2;
    struct Case
    {
        float distance;
        bool foreground;
    };
    // The comparison is strict: a focus exactly on the near plane at 0.5, or in front of it at
    // 0.25, leaves nothing to blur in the foreground.
    for (const Case& c : {Case{0.5f, false}, Case{0.25f, false}, Case{5.0f, true}})
    {
        dof->focusDistance = c.distance;
        RunFrame(dof, 64, 48);
        const std::vector<int> focus = PassesWith(kDofFocusShaderName);
        EXPECT_EQ(c.foreground ? 1 : 0, Count(focus, 5)) << c.distance;
        EXPECT_EQ(c.foreground ? 1 : 0, Count(focus, 4)) << c.distance;
        const std::vector<int> gather = PassesWith(kDofGatherShaderName);
        EXPECT_EQ(c.foreground ? 2 : 0, Count(gather, 2)) << c.distance;
        EXPECT_EQ(c.foreground ? 4 : 0, Count(gather, 1)) << c.distance;
        // The background work does not depend on the foreground: pass 0 runs once either way, and
        // pass 6 runs twice, with a third run only for the foreground.
        EXPECT_EQ(1, Count(focus, 0));
        EXPECT_EQ(c.foreground ? 3 : 2, Count(focus, 6));
    }
    // The last case left the distance at 5, so the foreground is active here and both display
    // passes are expected.
    dof->showFocus = true;
    RunFrame(dof, 64, 48);
    EXPECT_EQ(1, Count(PassesWith(kDofFocusShaderName), 2));
    EXPECT_EQ(1, Count(PassesWith(kDofFocusShaderName), 1));
}

TEST_F(DepthOfFieldTest, UnsupportedBokehTurnsItselfOff)
{
    LegacyDepthOfField* dof = NewLegacy();
    dof->spritesEnabled = true;
    // The component has already started, so the broken shader is first noticed while the frame is
    // being prepared. Only the sprite option is turned off then, not the effect.
    dof->spriteShader = Bench().AddBrokenShader(kDofBokehShaderName);
    RunFrame(dof, 64, 48);
    EXPECT_FALSE(dof->spritesEnabled);
    EXPECT_TRUE(dof->effectSupported) << "the effect runs without bokeh";
    EXPECT_TRUE(dof->spriteMaterial.IsNull());
    for (const BlitRecord& blit : Bench().Blits())
        EXPECT_NE(2, blit.destination.format) << "no bokeh texture";
    EXPECT_EQ(0, Count(PassesWith(kDofFocusShaderName), 11));
    EXPECT_FALSE(ScreenQuadMeshes::HasCachedMeshes());
}

TEST_F(DepthOfFieldTest, BokehSplatsOverTheQuadMeshesAndEverythingGoesAtDisable)
{
    LegacyDepthOfField* dof = NewLegacy();
    dof->spritesEnabled = true;
    dof->spriteLayers = 3;
    dof->passQuality = 2;
    // Focus beyond the near plane brings in the foreground passes, which is why the bokeh passes
    // below are expected twice.
    dof->focusDistance = 5.0f;
    dof->spriteShader = Bench().AddShader(kDofBokehShaderName, 1);
    RunFrame(dof, 64, 48);
    ASSERT_TRUE(dof->spritesEnabled);
    ASSERT_FALSE(dof->spriteMaterial.IsNull());
    const std::vector<int> focus = PassesWith(kDofFocusShaderName);
    EXPECT_EQ(2, Count(focus, 11)) << "background and foreground bokeh";
    EXPECT_EQ(2, Count(focus, 8));
    for (const BlitRecord& blit : BlitsWith(kDofFocusShaderName))
        if (blit.pass == 11)
        {
            EXPECT_EQ(2, blit.destination.format);
            EXPECT_EQ(16, blit.destination.width) << "texture scale 4: 64 / 4";
        }
    // One quad per texel of the 16 x 12 accumulation target.
    ASSERT_TRUE(ScreenQuadMeshes::HasCachedMeshes());
    // The 64 x 48 frame divided by 4 is 16 x 12 texels, and 16 * 12 = 192.
    EXPECT_EQ(192, ScreenQuadMeshes::cachedTexelCount);
    int meshDraws = 0;
    for (const auto& call : Bench().Device().Calls())
        meshDraws += call.name.rfind("Draw", 0) == 0 ? 1 : 0;
    EXPECT_LE(2, meshDraws);
    // Taken after the frame, when all three materials exist, so that the drop measured below comes
    // from disabling alone.
    const size_t live = LiveOwnedObjects();

    dof->set_enabled(false);
    EXPECT_FALSE(ScreenQuadMeshes::HasCachedMeshes());
    EXPECT_TRUE(dof->focusMaterial.IsNull());
    EXPECT_TRUE(dof->gatherMaterial.IsNull());
    EXPECT_TRUE(dof->spriteMaterial.IsNull());
    EXPECT_EQ(live - 3, LiveOwnedObjects()) << "the three materials";
}
TEST_F(DepthOfFieldTest, ScatterDiscPassesFollowTheSampleQuality)
{
    ScatterDepthOfField* dof = NewScatter();
    struct Case
    {
        int quality, blur, composite;
    };
    // Quality 1 and 2 share blur pass 17 but differ in the composite. Values outside that pair,
    // tried here as 0 and 3, use blur pass 11 with composite 12.
    for (const Case& c : {Case{1, 17, 12}, Case{2, 17, 18}, Case{0, 11, 12}, Case{3, 11, 12}})
    {
        dof->sampleQuality = c.quality;
        RunFrame(dof, 64, 48);
        EXPECT_EQ((std::vector<int>{0, 6, c.blur, c.composite}), PassesWith(kScatterDofShaderName))
            << c.quality;
        const BlitRecord composite = Bench().Blits().back();
        EXPECT_FLOAT_EQ(2.0f * 2.0f, composite.vectors.at(kPropOffsets)[0])
            << "texel ratio times the blur width";
        // Blit 2 is the disc blur, which works at half of the 64-pixel width.
        EXPECT_EQ(32, Bench().Blits()[2].destination.width);
    }
    // Out-of-range settings are corrected in the fields themselves during the frame: the aperture
    // is raised to 0, the blur limit to 0.1, and the sharp zone is cut to 2.
    dof->aperture = -1.0f;
    dof->blurLimit = 0.0f;
    dof->sharpZoneSize = 5.0f;
    RunFrame(dof, 64, 48);
    EXPECT_EQ(0.0f, dof->aperture);
    EXPECT_FLOAT_EQ(0.1f, dof->blurLimit);
    EXPECT_FLOAT_EQ(2.0f, dof->sharpZoneSize);
    const std::vector<float> curve = Bench().Blits()[0].vectors.at(kPropCurveParams);
    EXPECT_FLOAT_EQ(1.0f, curve[0]);
    // The focus distance was not touched, and the expected value corresponds to 10: (10 - 0.5) /
    // 99.5, about 0.0955.
    EXPECT_NEAR(9.5f / 99.5f, curve[3], 1e-5f);
}

TEST_F(DepthOfFieldTest, ScatterFullSizeAndFocusShortcuts)
{
    ScatterDepthOfField* dof = NewScatter();
    dof->showFocus = true;
    size_t before = LiveOwnedObjects();
    RunFrame(dof, 64, 48);
    EXPECT_EQ((std::vector<int>{0, 16}), PassesWith(kScatterDofShaderName));
    EXPECT_EQ(before + 2, LiveOwnedObjects()) << "the frame's own images and no temporary";

    dof->showFocus = false;
    dof->fullResolution = true;
    // A fresh baseline, since the first frame has already raised the count by its own two images.
    before = LiveOwnedObjects();
    RunFrame(dof, 64, 48);
    EXPECT_EQ((std::vector<int>{0, 17}), PassesWith(kScatterDofShaderName));
    EXPECT_EQ(64, Bench().Blits().back().destination.width) << "straight into the destination";
    EXPECT_FLOAT_EQ(4.0f, dof->frameBlurWidth) << "doubled at full size";
    EXPECT_EQ(before + 4, LiveOwnedObjects()) << "the frame's images and the two half-size temporaries";

    // With the foreground blurred the confusion is dilated at half size.
    dof->blurNear = true;
    RunFrame(dof, 64, 48);
    EXPECT_EQ((std::vector<int>{4, 2, 2, 13, 17}), PassesWith(kScatterDofShaderName));
    // Blit 0 is pass 4, which must see no overlap texture. Blit 3 is pass 13, which is the one
    // that receives it.
    EXPECT_EQ(nullptr, Bench().Blits()[0].textures.at(kPropFgOverlap)) << "cleared first";
    EXPECT_NE(nullptr, Bench().Blits()[3].textures.at(kPropFgOverlap));
}

TEST_F(DepthOfFieldTest, ScatterWithoutComputeSupportTakesTheDiscPath)
{
    // The sprite method is requested, but the device reports no compute support here. The
    // resulting passes are those of sample quality 2 in the disc test, and no sprite resources are
    // created.
    ScatterDepthOfField* dof = NewScatter(1);
    RunFrame(dof, 64, 48);
    EXPECT_TRUE(dof->spriteMaterial.IsNull());
    EXPECT_TRUE(dof->spritePointBuffer.IsNull());
    EXPECT_EQ((std::vector<int>{0, 6, 17, 18}), PassesWith(kScatterDofShaderName));
    EXPECT_TRUE(BlitsWith(kScatterBokehShaderName).empty());
}

TEST_F(DepthOfFieldTest, ScatterSpritesGoThroughThePointBuffer)
{
    // The capabilities must be raised before the component is created, because it decides on the
    // sprite path when it starts, as the assertions ahead of the first frame show.
    Bench().Caps().shaderLevel = 50;
    Bench().Caps().computeShaders = true;
    ScatterDepthOfField* dof = NewScatter(1);
    ASSERT_TRUE(dof->dx11Capable);
    ASSERT_FALSE(dof->spriteMaterial.IsNull());
    ASSERT_FALSE(dof->spritePointBuffer.IsNull());
    // Device calls record native buffer IDs, so these are fetched once to tell the point buffer
    // from the argument buffer in the recorded calls.
    const int64_t points = static_cast<::ComputeBuffer*>(dof->spritePointBuffer->m_Ptr)->GetBufferID();
    const int64_t args = static_cast<::ComputeBuffer*>(dof->indirectArgsBuffer->m_Ptr)->GetBufferID();
    for (bool full : {false, true})
    {
        dof->fullResolution = full;
        // Both settings change together, so the second round covers full size with a blurred
        // foreground, and its pass list is longer for both reasons.
        dof->blurNear = full;
        RunFrame(dof, 64, 48);
        std::vector<std::string> order;
        // The three calls depend on each other: sprites are appended to the bound buffer, their
        // count is copied into the draw arguments, and the draw reads it from there. Copying
        // before the append or drawing before the copy would use a wrong count, so the order is
        // compared exactly.
        for (const auto& call : Bench().Device().Calls())
        {
            if (call.name == "SetRandomWriteTargetBuffer")
            {
                EXPECT_EQ(1, call.a);
                EXPECT_EQ(points, call.b);
            }
            else if (call.name == "CopyComputeBufferCount")
            {
                EXPECT_EQ(points, call.a);
                EXPECT_EQ(args, call.b);
                // The count is written at offset 0 of the argument buffer, the same offset from
                // which the draw reads its arguments.
                EXPECT_EQ(0, call.c);
            }
            else if (call.name == "DrawNullGeometryIndirect")
            {
                EXPECT_EQ(args, call.b);
                EXPECT_EQ(0, call.c);
            }
            else
            {
                // Unrelated device calls are skipped, so the list holds just these three names and
                // a repeated one would still be noticed.
                continue;
            }
            order.push_back(call.name);
        }
        EXPECT_EQ((std::vector<std::string>{"SetRandomWriteTargetBuffer", "CopyComputeBufferCount",
                                            "DrawNullGeometryIndirect"}),
                  order)
            << full;
        // The append pass covers the image the sprites are gathered from: the full 64 pixels, or
        // 32 at half size.
        const std::vector<BlitRecord> append = BlitsWith(kScatterBokehShaderName);
        ASSERT_EQ(1u, append.size());
        EXPECT_EQ(0, append[0].pass);
        EXPECT_EQ(full ? 64 : 32, append[0].destination.width);
        const std::vector<int> passes = PassesWith(kScatterDofShaderName);
        const std::vector<int> expected = full ? std::vector<int>{0, 15, 19, 19, 4, 2, 2, 3, 20, 5, 21}
                                               : std::vector<int>{0, 6, 15, 19, 19, 5, 5, 9};
        EXPECT_EQ(expected, passes) << full;
        ::Material& native = *static_cast<::Material*>(
            const_cast<void*>(effect_bench::EffectTestBench::NativeOf(dof->spriteMaterial.Get())));
        const ShaderPropertySheet& sheet = native.GetProperties();
        const int offset = sheet.FindBufferOffset(
            OrvexEngine::Shader::PropertyToID(zembla::String::FromUtf8(kPropPointBuffer)));
        // A negative offset means the property is not on the sheet. The test has to stop there,
        // because the next step reads memory at that offset.
        ASSERT_LE(0, offset);
        int32_t handle = 0;
        std::memcpy(&handle, sheet.GetValue(offset), sizeof handle);
        EXPECT_EQ(points, handle) << "the point buffer is on the bokeh material";
    }
    const size_t live = LiveOwnedObjects();
    // The records are cleared so that the buffers counted below are those freed by disabling, not
    // by an earlier frame.
    Bench().ClearRecords();
    dof->set_enabled(false);
    int freed = 0;
    for (const auto& call : Bench().Device().Calls())
        freed += call.name == "FreeComputeBufferID" ? 1 : 0;
    EXPECT_EQ(2, freed) << "both buffers released";
    EXPECT_TRUE(dof->spritePointBuffer.IsNull());
    EXPECT_TRUE(dof->indirectArgsBuffer.IsNull());
    // The object count falls only by the two materials. The release of the buffers shows in the
    // device calls instead.
    EXPECT_EQ(live - 2, LiveOwnedObjects()) << "both materials";
}
} // namespace
} // namespace effect_test
