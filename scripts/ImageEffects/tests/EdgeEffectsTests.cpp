// The fisheye, crease shading and edge detection frames on the bench: the
// aspect-corrected bend, the crease chain with its half-size textures and
// repeats, the component switched off by a missing shader leaving the
// camera's filters, and the edge modes' passes, values and depth bits.
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Shaders/Material/Material.h"
#include "scripts/ImageEffects/CreaseShading.h"
#include "scripts/ImageEffects/EdgeDetection.h"
#include "scripts/ImageEffects/Fisheye.h"
#include "scripts/ImageEffects/tests/EffectTestSupport.h"

namespace effect_test
{
namespace
{
using effect_bench::EffectTestBench;
using namespace image_effects;

// Renders frames with three edge-related effects and checks their blits, the camera's depth
// texture bits and the lifetime of their materials. The fixture has one builder for each effect,
// which assigns the shaders and steps the world so that the component has started before a test
// touches it. Fisheye and edge detection draw a single blit, while crease shading runs a chain in
// which each step reads the output of the one before. The edge tests also separate what happens on
// enabling from what waits for the next frame.
class EdgeEffectTest : public EffectTest
{
protected:
    Fisheye* NewFisheye()
    {
        Fisheye* fisheye = AddEffect<Fisheye>();
        fisheye->lensShader = Bench().AddShader(kFisheyeShaderName, 1);
        Bench().World().Step();
        return fisheye;
    }
    // Leaving the composite unassigned makes the component disable itself in the step, so a caller
    // passing false gets back one that is already off.
    CreaseShading* NewCrease(bool withComposite = true)
    {
        CreaseShading* crease = AddEffect<CreaseShading>();
        crease->depthBlurShader = Bench().AddShader(kSeparableBlurShaderName, 1);
        crease->depthCopyShader = Bench().AddShader(kCreaseDepthCopyShaderName, 1);
        if (withComposite)
            crease->compositeShader = Bench().AddShader(kCreaseCompositeShaderName, 1);
        Bench().World().Step();
        return crease;
    }
    // The five passes match the five edge modes, since the mode number is used directly as the
    // pass number.
    EdgeDetection* NewEdges()
    {
        EdgeDetection* edges = AddEffect<EdgeDetection>();
        edges->edgePassShader = Bench().AddShader(kEdgeDetectShaderName, 5);
        Bench().World().Step();
        return edges;
    }
};

TEST_F(EdgeEffectTest, FisheyeBendIsCorrectedForTheAspect)
{
    Fisheye* fisheye = NewFisheye();
    RunFrame(fisheye, 128, 64);
    ASSERT_EQ(1u, Bench().Blits().size());
    EXPECT_EQ(-1, Bench().Blits()[0].pass) << "every pass";
    // The frame is twice as wide as it is high, so the horizontal bend is twice the vertical one:
    // 1/64 against 1/128. The pair is sent twice to fill the four components.
    EXPECT_EQ((std::vector<float>{0.015625f, 0.0078125f, 0.015625f, 0.0078125f}),
              Bench().Blits()[0].vectors.at(kPropIntensity));
}

TEST_F(EdgeEffectTest, CreaseCopiesDepthBlursAHalfSizeCopyAndComposites)
{
    CreaseShading* crease = NewCrease();
    crease->blurRepeats = 2;
    crease->blurStep = 2.0f;
    crease->creaseStrength = 0.75f;
    Ref<OrvexEngine::RenderTexture> source = RunFrame(crease, 7, 5);
    const std::vector<BlitRecord>& blits = Bench().Blits();
    // Two repeats of two blurs each, with the depth copy and the half-size copy before them and
    // the composite after them, make seven blits.
    ASSERT_EQ(7u, blits.size());
    EXPECT_EQ(kCreaseDepthCopyShaderName, blits[0].shader);
    EXPECT_EQ(-1, blits[0].pass);
    EXPECT_EQ(7, blits[0].destination.width);
    EXPECT_EQ(Bench().DefaultFormat(), blits[0].destination.format);
    EXPECT_EQ(BlitRecord::kCopy, blits[1].kind);
    EXPECT_EQ(blits[0].destination.texture, blits[1].source.texture);
    EXPECT_EQ(3, blits[1].destination.width) << "a 7-pixel width gives 3";
    EXPECT_EQ(2, blits[1].destination.height);
    // The spread of 2 is multiplied by 1/512, giving 0.00390625, so the step does not depend on
    // the image size.
    const float step = 2.0f * 0.001953125f;
    for (size_t i = 2; i < 6; ++i)
    {
        EXPECT_EQ(kSeparableBlurShaderName, blits[i].shader);
        // Each blur reads what the previous blit wrote, and the first one reads the half-size
        // copy. A break in this chain would drop the earlier repeats from the result.
        EXPECT_EQ(blits[i - 1].destination.texture, blits[i].source.texture);
        EXPECT_EQ(3, blits[i].destination.width);
        // Even positions are vertical and odd ones horizontal. The horizontal step is divided by
        // the source's aspect of 7 / 5, not by the 3 / 2 of the truncated half-size texture.
        const std::vector<float> expected = i % 2 == 0 ? std::vector<float>{0, step, 0, 0}
                                                       : std::vector<float>{step / (7.0f / 5.0f), 0, 0, 0};
        EXPECT_EQ(expected, blits[i].vectors.at(kPropOffsets)) << "vertical first: " << i;
    }
    const BlitRecord& composite = blits[6];
    EXPECT_EQ(kCreaseCompositeShaderName, composite.shader);
    EXPECT_EQ(EffectTestBench::NativeOf(source.Get()), composite.source.texture);
    // The composite compares two versions of the same depth: the full-size copy from the first
    // blit and the blurred one from the last.
    EXPECT_EQ(blits[0].destination.texture, composite.textures.at(kPropDepthTex));
    EXPECT_EQ(blits[5].destination.texture, composite.textures.at(kPropBlurredDepthTex));
    EXPECT_EQ(0.75f, composite.floats.at(kPropIntensity));
    EXPECT_EQ(OrvexEngine::kDepthTextureDepth,
              EffectCamera()->get_depthTextureMode() & OrvexEngine::kDepthTextureDepth);
}

TEST_F(EdgeEffectTest, CreaseWithoutRepeatsCompositesThePlainHalfSizeCopy)
{
    CreaseShading* crease = NewCrease();
    // A negative count behaves like 0. The blur loop is skipped, and the half-size copy goes to
    // the composite in place of the blurred texture.
    for (int repeats : {0, -3})
    {
        crease->blurRepeats = repeats;
        RunFrame(crease, 64, 48);
        const std::vector<BlitRecord>& blits = Bench().Blits();
        ASSERT_EQ(3u, blits.size()) << repeats;
        EXPECT_TRUE(BlitsWith(kSeparableBlurShaderName).empty());
        EXPECT_EQ(blits[1].destination.texture, blits[2].textures.at(kPropBlurredDepthTex));
    }
}

TEST_F(EdgeEffectTest, AMissingCreaseShaderSwitchesTheEffectOffAndOutOfTheFilters)
{
    LogCapture capture;
    CreaseShading* crease = NewCrease(false);
    EXPECT_FALSE(crease->get_enabled());
    EXPECT_TRUE(Bench().FinalFilters(EffectCamera()).empty()) << "the engine no longer calls it";
    Ref<OrvexEngine::RenderTexture> source = Bench().SourceImage(64, 48);
    Ref<OrvexEngine::RenderTexture> destination = Bench().SourceImage(64, 48);
    Bench().ClearRecords();
    // The frame goes through the camera's filter list and not to the component directly, which
    // shows that a disabled effect is no longer reached.
    Bench().RunFinalFilters(EffectCamera(), source, destination);
    EXPECT_TRUE(Bench().Blits().empty());
}

TEST_F(EdgeEffectTest, EdgeModesAreThePassAndCarryTheirValues)
{
    // Nearly every setting has a value of its own, so one sent under the wrong property name would
    // show up in the comparisons below.
    EdgeDetection* edges = NewEdges();
    edges->sensitivityX = 2.0f;
    edges->sensitivityY = 3.0f;
    edges->edgeOnlyBlend = 0.25f;
    edges->sampleStep = 1.5f;
    edges->edgePower = 4.0f;
    edges->brightnessThreshold = 0.4f;
    edges->backgroundColor = OrvexEngine::Color(0.1f, 0.2f, 0.3f, 0.4f);
    for (int mode = 0; mode < 5; ++mode)
    {
        edges->detectMode = mode;
        RunFrame(edges, 64, 48);
        ASSERT_EQ(1u, Bench().Blits().size());
        const BlitRecord& blit = Bench().Blits()[0];
        EXPECT_EQ(mode, blit.pass);
        // The two sensitivities are packed as x, y, 1, y, so 2 and 3 become 2, 3, 1, 3.
        EXPECT_EQ((std::vector<float>{2, 3, 1, 3}), blit.vectors.at(kPropSensitivity));
        EXPECT_EQ(0.25f, blit.floats.at(kPropBgFade));
        EXPECT_EQ(1.5f, blit.floats.at(kPropSampleDistance));
        EXPECT_EQ((std::vector<float>{0.1f, 0.2f, 0.3f, 0.4f}), blit.vectors.at(kPropBgColor));
        EXPECT_EQ(4.0f, blit.floats.at(kPropExponent));
        EXPECT_EQ(0.4f, blit.floats.at(kPropThreshold));
        EXPECT_EQ(mode, edges->appliedMode);
    }
}

TEST_F(EdgeEffectTest, ChangingTheModeAddsItsDepthBitsAtTheNextPreparation)
{
    // Starting from no bits at all makes sure that the ones found later were added by the effect.
    EffectCamera()->set_depthTextureMode(OrvexEngine::kDepthTextureNone);
    EdgeDetection* edges = NewEdges();
    EXPECT_EQ(3, edges->appliedMode);
    EXPECT_EQ(OrvexEngine::kDepthTextureDepth, EffectCamera()->get_depthTextureMode());
    // Setting the field alone changes nothing on the camera. The new mode is picked up when the
    // next frame prepares the effect, and its bits are added to those already set.
    edges->detectMode = 0;
    EXPECT_EQ(OrvexEngine::kDepthTextureDepth, EffectCamera()->get_depthTextureMode())
        << "not before the frame";
    RunFrame(edges, 64, 48);
    EXPECT_EQ(OrvexEngine::kDepthTextureDepth | OrvexEngine::kDepthTextureDepthNormals,
              EffectCamera()->get_depthTextureMode())
        << "the depth bit stays";
    EXPECT_EQ(0, edges->appliedMode);

    // Mode 4 asks for no bits of its own; the support check still asks for depth.
    EffectCamera()->set_depthTextureMode(OrvexEngine::kDepthTextureNone);
    edges->detectMode = 4;
    // Called directly to see the mode's own request apart from the support check, which runs with
    // the frame and adds the depth bit.
    edges->RequestDepthModes();
    EXPECT_EQ(OrvexEngine::kDepthTextureNone, EffectCamera()->get_depthTextureMode());
    RunFrame(edges, 64, 48);
    EXPECT_EQ(OrvexEngine::kDepthTextureDepth, EffectCamera()->get_depthTextureMode());
}

TEST_F(EdgeEffectTest, EnablingAgainRequestsTheModesButKeepsTheSupportVerdict)
{
    EdgeDetection* edges = NewEdges();
    // The verdict is forced to false by hand, so that any fresh evaluation during enabling would
    // be visible as a change.
    edges->effectSupported = false;
    edges->set_enabled(false);
    EffectCamera()->set_depthTextureMode(OrvexEngine::kDepthTextureNone);
    edges->detectMode = 1;
    edges->set_enabled(true);
    // Exactly the bits of mode 1 are expected. The support check would have added the plain depth
    // bit too, so its absence shows that the check did not run.
    EXPECT_EQ(OrvexEngine::kDepthTextureDepthNormals, EffectCamera()->get_depthTextureMode());
    EXPECT_FALSE(edges->effectSupported) << "its OnEnable replaces the base's";
}

TEST_F(EdgeEffectTest, DisablingDestroysTheOwnedMaterials)
{
    // Counts every material that is alive, whoever owns it, so the checks below work with
    // differences and not with absolute numbers.
    auto materials = []
    {
        dynamic_array<::Object*> found(kMemTempAlloc);
        FindObjectsOfClassID(::Material::kClassID, found, false);
        return found.size();
    };
    Fisheye* fisheye = NewFisheye();
    CreaseShading* crease = NewCrease();
    EdgeDetection* edges = NewEdges();
    const size_t started = materials();
    RunFrame(edges, 64, 48);
    const size_t all = materials();
    EXPECT_EQ(started + 1, all) << "the edge material comes with the first frame: its Start prepares nothing";
    // One component is disabled at a time to tell the owners apart: fisheye gives up one material,
    // crease shading three and edge detection one, five in total.
    fisheye->set_enabled(false);
    EXPECT_EQ(all - 1, materials());
    crease->set_enabled(false);
    EXPECT_EQ(all - 4, materials());
    edges->set_enabled(false);
    EXPECT_EQ(all - 5, materials());
    // The material already went on disable, so destroying the component must leave the count as it
    // is.
    OrvexEngine::Object::DestroyImmediate(edges);
    EXPECT_EQ(all - 5, materials());
}
} // namespace
} // namespace effect_test
