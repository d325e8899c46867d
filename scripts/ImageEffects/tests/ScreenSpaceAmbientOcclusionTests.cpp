// ScreenSpaceAmbientOcclusion on the bench: the start check, the settings
// kept within range, the buffer sizes with and without the blur, the
// far-corner and noise-scale vectors, and the depth-and-normals request.
#include "managed/OrvexEngine/Texture2D.h"
#include "Runtime/Gfx/GraphicsCaps/GraphicsCaps.h"
#include "scripts/ImageEffects/Legacy/ScreenSpaceAmbientOcclusion.h"
#include "scripts/ImageEffects/tests/EffectTestSupport.h"

#include <cmath>

namespace effect_test
{
namespace
{
using namespace image_effects;
using OrvexEngine::Object;
using OrvexEngine::RenderTexture;

// Puts the occlusion effect on the bench camera, runs frames through it and reads the recorded
// blits. The tests lean on the order inside NewOcclusion: component first, then shader, then a
// world step in which the start check runs. They follow the image from blit to blit by comparing
// one blit's destination texture with the texture bound to the next.
class OcclusionTest : public EffectTest
{
protected:
    ScreenSpaceAmbientOcclusion* NewOcclusion(int passCount = 5)
    {
        ScreenSpaceAmbientOcclusion* effect = AddEffect<ScreenSpaceAmbientOcclusion>();
        // A pass count other than five also gets another shader name, so the two variants made
        // within one test do not share a name.
        effect->occlusionShader = Bench().AddShader(
            passCount == 5 ? kOcclusionShaderName : "Hidden/Effects/OtherOcclusion", passCount);
        // The shader has to be assigned before this step, because the start check runs here and
        // switches the component off when the shader does not suit it.
        Bench().World().Step();
        return effect;
    }
    void Frame(ScreenSpaceAmbientOcclusion* effect, int width = 400, int height = 300)
    {
        RunFrame(effect, width, height);
    }
};

TEST_F(OcclusionTest, SettingsAreKeptWithinTheirRanges)
{
    struct Case
    {
        int factor;
        int stored;
    };
    const Case cases[] = {{0, 1}, {9, 6}, {3, 3}};
    ScreenSpaceAmbientOcclusion* effect = NewOcclusion();
    ASSERT_TRUE(effect->get_enabled());
    // The same component is reused, and at(0) must be the current frame's first blit, so the
    // records have to start afresh with each frame. A factor of 9 is held at 6, and the
    // whole-number division 400 / 6 gives a buffer 66 wide.
    for (const Case& c : cases)
    {
        effect->downsampleFactor = c.factor;
        Frame(effect);
        // Read after the frame because the frame writes the corrected value back into the public
        // setting.
        EXPECT_EQ(c.stored, effect->downsampleFactor) << c.factor;
        EXPECT_EQ(400 / c.stored, Bench().Blits().at(0).destination.width) << c.factor;
    }
    effect->sampleLevel = 7;
    effect->depthFalloff = 0.0f;
    effect->occlusionRadius = 3.0f;
    Frame(effect);
    EXPECT_EQ(2, effect->sampleLevel);
    EXPECT_EQ(2, Bench().Blits().at(0).pass);
    // The radius of 3 is cut to 1, and the falloff of 0 is raised to 0.2 before its reciprocal, 5,
    // is handed over, so a zero setting never reaches the division. The second and fourth values
    // belong to settings this test leaves alone.
    EXPECT_EQ((std::vector<float>{1.0f, 0.01f, 1.0f / 0.2f, 1.5f}),
              Bench().Blits().at(0).vectors.at(kPropOcclusionParams));
}

TEST_F(OcclusionTest, WithoutABlurTheReducedBufferIsCompositedDirectly)
{
    ScreenSpaceAmbientOcclusion* effect = NewOcclusion();
    // A zero width drops both blur blits, leaving the occlusion blit and the composite.
    effect->blurWidth = 0;
    Frame(effect);
    const std::vector<BlitRecord>& blits = Bench().Blits();
    ASSERT_EQ(2u, blits.size());
    EXPECT_EQ(1, blits[0].pass);
    EXPECT_NE(nullptr, blits[0].source.texture) << "the occlusion pass reads the camera image";
    // The default factor of 2 halves the 400 by 300 frame to 200 by 150.
    EXPECT_EQ(200, blits[0].destination.width);
    EXPECT_EQ(150, blits[0].destination.height);
    EXPECT_EQ(4, blits[1].pass);
    // The reduced buffer goes to the composite as a bound texture, so the link is checked by
    // texture identity and not by the blit's source.
    EXPECT_EQ(blits[0].destination.texture, blits[1].textures.at(kPropOcclusionTex));
}

TEST_F(OcclusionTest, TheBlurRunsAcrossThenDownAtFullSize)
{
    ScreenSpaceAmbientOcclusion* effect = NewOcclusion();
    Frame(effect);
    const std::vector<BlitRecord>& blits = Bench().Blits();
    ASSERT_EQ(4u, blits.size());
    // With the blur on, the occlusion pass gets no source image, unlike the run without a blur,
    // where it reads the camera image.
    EXPECT_EQ(nullptr, blits[0].source.texture);
    EXPECT_EQ(200, blits[0].destination.width);
    EXPECT_EQ(3, blits[1].pass);
    EXPECT_EQ(nullptr, blits[1].source.texture);
    EXPECT_EQ(400, blits[1].destination.width);
    EXPECT_EQ(300, blits[1].destination.height);
    // The offset is a step of 2 pixels as a fraction of the full-size target: 2 / 400 = 0.005
    // across here, then 2 / 300 down in the next blit. Dividing by the reduced 200 would double
    // the step.
    EXPECT_EQ((std::vector<float>{2.0f / 400.0f, 0.0f, 0.0f, 0.0f}), blits[1].vectors.at(kPropBlurOffset));
    EXPECT_EQ(blits[0].destination.texture, blits[1].textures.at(kPropOcclusionTex));
    EXPECT_EQ(3, blits[2].pass);
    EXPECT_EQ(400, blits[2].destination.width);
    EXPECT_EQ((std::vector<float>{0.0f, 2.0f / 300.0f, 0.0f, 0.0f}), blits[2].vectors.at(kPropBlurOffset));
    EXPECT_EQ(blits[1].destination.texture, blits[2].textures.at(kPropOcclusionTex));
    EXPECT_EQ(4, blits[3].pass);
    EXPECT_EQ(blits[2].destination.texture, blits[3].textures.at(kPropOcclusionTex));
}

TEST_F(OcclusionTest, TheFarCornerAndTheNoiseScaleComeFromTheCameraAndTheBuffer)
{
    EffectCamera()->set_fieldOfView(60.0f);
    EffectCamera()->set_farClipPlane(100.0f);
    ScreenSpaceAmbientOcclusion* effect = AddEffect<ScreenSpaceAmbientOcclusion>();
    effect->occlusionShader = Bench().AddShader(kOcclusionShaderName, 5);
    effect->noiseTexture = zembla::New<OrvexEngine::Texture2D>(4, 4);
    Bench().World().Step();
    effect->downsampleFactor = 1;
    Frame(effect);
    const BlitRecord& blit = Bench().Blits().at(0);
    const std::vector<float>& corner = blit.vectors.at(kPropFarCorner);
    // Half the field of view is 30 degrees, so the corner's height at the far plane is tan(30) *
    // 100 = 57.735. The width is that height times the aspect.
    EXPECT_NEAR(57.735f, corner[1], 1e-3f);
    EXPECT_FLOAT_EQ(corner[1] * EffectCamera()->get_aspect(), corner[0]);
    EXPECT_FLOAT_EQ(100.0f, corner[2]);
    // The scale is the number of times the 4 by 4 noise tile fits the buffer: 400 / 4 = 100 and
    // 300 / 4 = 75. This relies on the factor of 1 set above; at the default of 2 the first value
    // would be 50.
    EXPECT_EQ((std::vector<float>{100.0f, 75.0f, 0.0f, 0.0f}), blit.vectors.at(kPropNoiseScale));
    EXPECT_EQ(Bench().NativeOf(effect->noiseTexture.Get()), blit.textures.at(kPropRandomTex));
    // The test made this texture itself, so it also destroys it.
    Object::DestroyImmediate(effect->noiseTexture.Get());
}

TEST_F(OcclusionTest, EnablingAsksForDepthAndNormalsAndTheStartCheckSwitchesItOff)
{
    EffectCamera()->set_depthTextureMode(OrvexEngine::kDepthTextureDepth);
    ScreenSpaceAmbientOcclusion* effect = NewOcclusion();
    // The depth flag set beforehand must survive: 3 is that flag combined with the
    // depth-and-normals one, so enabling adds to the camera's mode and does not overwrite it.
    EXPECT_EQ(3, static_cast<int>(EffectCamera()->get_depthTextureMode()));
    EXPECT_TRUE(Bench().FinalFilters(EffectCamera()).empty()) << "it runs on the opaque part of the frame";
    const size_t live = LiveOwnedObjects();
    effect->set_enabled(false);
    EXPECT_EQ(live - 1, LiveOwnedObjects());
    EXPECT_EQ(3, static_cast<int>(EffectCamera()->get_depthTextureMode())) << "not withdrawn";

    // The composite is pass 4, so a shader with passes 0 to 3 cannot finish the effect and the
    // start check turns it down.
    ScreenSpaceAmbientOcclusion* fourPasses = NewOcclusion(4);
    EXPECT_FALSE(fourPasses->get_enabled());
    EXPECT_FALSE(fourPasses->occlusionSupported);

    Bench().Caps().renderTextureFormatSupport[kFormatDepth] = false;
    ScreenSpaceAmbientOcclusion* noDepth = NewOcclusion();
    EXPECT_FALSE(noDepth->get_enabled());
    // Support is restored before the next check, so the refusal there comes from the four-pass
    // shader and not from the missing depth format.
    Bench().Caps().renderTextureFormatSupport[kFormatDepth] = true;

    // A component switched on again after failing stays off at its frame and draws nothing.
    fourPasses->set_enabled(true);
    Frame(fourPasses);
    EXPECT_FALSE(fourPasses->get_enabled());
    EXPECT_TRUE(Bench().Blits().empty());
}
} // namespace
} // namespace effect_test
