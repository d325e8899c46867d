/*
 * Builds and tears down the bench that the effect tests run on, and gives them ready-made effects
 * and ways to look at the results. SetUp makes a bench that knows the effects' shader property
 * names and then a camera on it; TearDown destroys the bench. Between the two, a test creates an
 * effect through one of the factory methods, which give it its shaders and step the world once
 * before returning it. Afterwards the test reads what happened from the bench's blit records or
 * from a count of live graphics objects. All of this goes through the one bench, so nothing here
 * may be used before SetUp has run.
 */
#include "scripts/ImageEffects/tests/EffectTestSupport.h"

#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Shaders/Material/Material.h"
#include "Runtime/Textures/RenderTexture/RenderTexture.h"

namespace effect_test
{
using namespace image_effects;

// googletest makes a new fixture object for each test and calls this before the body, so each test
// starts with its own bench and camera.
void EffectTest::SetUp()
{
    // Takes two lists of property names. The first covers values and textures alike; the second
    // picks out those that are textures, and each name in it also stands in the first. The lookup
    // texture carries the suffix ":3D" in the second list only, while its entry in the first is
    // the plain name. Names are given through the same constants as the effects' headers, so a
    // renamed property needs no change here, but a new one has to be added by hand.
    m_Bench = std::make_unique<effect_bench::EffectTestBench>(
        std::vector<std::string>{kPropColorBuffer,
                                 kPropIntensity,
                                 kPropThreshold,
                                 kPropOffsets,
                                 kPropTintColor,
                                 kPropSaturation,
                                 kPropStretchWidth,
                                 kPropColorA,
                                 kPropExposure,
                                 kPropCurve,
                                 kPropRangeScale,
                                 kPropAdaptionSpeed,
                                 kPropHdrParams,
                                 kPropSmallTex,
                                 kPropColor,
                                 kPropRampTex,
                                 kPropRampOffset,
                                 kPropRotationMatrix,
                                 kPropCenterRadius,
                                 kPropAngle,
                                 kPropCurrentLuminance,
                                 kPropAdaptParams,
                                 kPropAdaptedLuminance,
                                 kPropAccumulation,
                                 kPropGrainTex,
                                 kPropScratchTex,
                                 kPropGrainOffsetScale,
                                 kPropScratchOffsetScale,
                                 kPropNoiseStrength,
                                 kPropFarCorner,
                                 kPropNoiseScale,
                                 kPropOcclusionParams,
                                 kPropBlurOffset,
                                 kPropOcclusionTex,
                                 kPropRandomTex,
                                 kPropParameter,
                                 kPropBlurredTex,
                                 kPropBloom,
                                 kPropFrustumCorners,
                                 kPropCameraPosition,
                                 kPropStartDistance,
                                 kPropFogHeight,
                                 kPropFogDensity,
                                 kPropFogColor,
                                 kPropNoiseTex,
                                 kPropNoisePerChannel,
                                 kPropNoiseTiling,
                                 kPropMidGrey,
                                 kPropNoiseAmount,
                                 kPropFrameNumber,
                                 kPropUvTransform,
                                 kPropOverlay,
                                 kPropVignetteBlur,
                                 kPropVignetteTex,
                                 kPropChannelShift,
                                 kPropAxialShift,
                                 kPropBlurDistance,
                                 kPropLuminance,
                                 kPropMainTex,
                                 kPropDepthTex,
                                 kPropBlurredDepthTex,
                                 kPropSensitivity,
                                 kPropBgFade,
                                 kPropSampleDistance,
                                 kPropBgColor,
                                 kPropExponent,
                                 kPropLookupScale,
                                 kPropLookupOffset,
                                 kPropLookupTex,
                                 kPropRgbRampTex,
                                 kPropZCurveTex,
                                 kPropRgbDepthRampTex,
                                 kPropSelectiveFrom,
                                 kPropSelectiveTo,
                                 kPropBlurSize,
                                 kPropBlurArea,
                                 kPropBlurRadius4,
                                 kPropSunPosition,
                                 kPropNoSkyBoxMask,
                                 kPropSunColor,
                                 kPropSkybox,
                                 kPropForegroundExtrude,
                                 kPropCurveParams,
                                 kPropInvRenderTargetSize,
                                 kPropBokehThreshold,
                                 kPropArScale,
                                 kPropTapHigh,
                                 kPropTapMedium,
                                 kPropTapLow,
                                 kPropTapLowBackground,
                                 kPropTapLowForeground,
                                 kPropBokehSource,
                                 kPropFgOverlap,
                                 kPropLowRez,
                                 kPropBlurredColor,
                                 kPropSpawnHeuristic,
                                 kPropBokehParams,
                                 kPropFgCocMask,
                                 kPropScreen,
                                 kPropInverseViewProjection,
                                 kPropPreviousViewProjection,
                                 kPropToPreviousViewProjection,
                                 kPropMaxVelocity,
                                 kPropMaxRadius,
                                 kPropVelocityFloor,
                                 kPropVelocityWeight,
                                 kPropJitter,
                                 kPropVelocityTex,
                                 kPropNeighbourMaxTex,
                                 kPropTileTex,
                                 kPropSoftDepth,
                                 kPropBlurDirection,
                                 kPropVelocityViewScale,
                                 kPropProjectionInfo,
                                 kPropInverseProjection,
                                 kPropRadius,
                                 kPropRadiusSquared,
                                 kPropBlurFilterDistance,
                                 kPropAxis,
                                 kPropObscuranceTex,
                                 kPropEdgeThresholdMin,
                                 kPropEdgeThreshold,
                                 kPropEdgeSharpness,
                                 kPropOffsetScale,
                                 kPropBlurRadius,
                                 kPropAlphaMaskWeight},
        std::vector<std::string>{kPropColorBuffer,      kPropCurve,
                                 kPropSmallTex,         kPropRampTex,
                                 kPropCurrentLuminance, kPropAdaptedLuminance,
                                 kPropGrainTex,         kPropScratchTex,
                                 kPropOcclusionTex,     kPropRandomTex,
                                 kPropBlurredTex,       kPropBloom,
                                 kPropNoiseTex,         kPropOverlay,
                                 kPropVignetteTex,      kPropDepthTex,
                                 kPropBlurredDepthTex,  std::string(kPropLookupTex) + ":3D",
                                 kPropRgbRampTex,       kPropZCurveTex,
                                 kPropRgbDepthRampTex,  kPropSkybox,
                                 kPropTapHigh,          kPropTapMedium,
                                 kPropTapLow,           kPropTapLowBackground,
                                 kPropTapLowForeground, kPropBokehSource,
                                 kPropFgOverlap,        kPropLowRez,
                                 kPropBlurredColor,     kPropFgCocMask,
                                 kPropVelocityTex,      kPropNeighbourMaxTex,
                                 kPropTileTex,          kPropObscuranceTex});
    // The camera comes from the bench, so the bench has to exist first.
    m_Camera = m_Bench->NewCamera();
}

// Runs after each test, including one that ended early on a failed ASSERT.
void EffectTest::TearDown()
{
    // Destroys the bench now and not later with the fixture's members. Pointers a test obtained
    // from it should not be used after this.
    m_Bench.reset();
}

// Makes a Bloom with all four of its shaders assigned and the world stepped once, so that a test
// can start from an effect that is already set up.
Bloom* EffectTest::NewBloom()
{
    Bloom* bloom = AddEffect<Bloom>();
    // The number is the shader's pass count: 11 for blending, 1 for the lens flares, 5 for the
    // flare blur and 2 for the bright pass. It has to cover each pass index the effect draws with,
    // so an effect that gains a pass needs a larger number here.
    bloom->blendShader = Bench().AddShader(kBloomBlendShaderName, 11);
    bloom->flareShader = Bench().AddShader(kBloomLensFlareShaderName, 1);
    bloom->blurFlareShader = Bench().AddShader(kBloomBlurFlareShaderName, 5);
    bloom->brightPassShader = Bench().AddShader(kBloomBrightPassShaderName, 2);
    // The step comes after the last shader is assigned, so the effect's first update already finds
    // all of them. Stepping earlier would run it with its shader fields not yet filled in by this
    // method.
    Bench().World().Step();
    // Returned as a plain pointer for the test to use; the tests do not delete it.
    return bloom;
}

// The same sequence as NewBloom for an effect with a single shader: add, assign, step, return.
Tonemapping* EffectTest::NewTonemapping()
{
    Tonemapping* tonemapping = AddEffect<Tonemapping>();
    // Registered with 11 passes, and assigned before the step for the same reason as in NewBloom.
    tonemapping->toneShader = Bench().AddShader(kTonemapperShaderName, 11);
    Bench().World().Step();
    return tonemapping;
}

// Counts the materials and render textures that exist at this moment. The search is by class and
// not by owner, so objects made by the test itself are included. The number is therefore useful as
// a comparison: take it before an effect is created or enabled and again after it is removed, and
// equal counts mean that it left none behind.
size_t EffectTest::LiveOwnedObjects() const
{
    size_t live = 0;
    // The leading :: selects the engine's native classes at global scope, which carry the class
    // IDs, and not the scripting classes of the same names.
    for (int classID : {::Material::kClassID, ::RenderTexture::kClassID})
    {
        // Declared inside the loop so that it starts empty for each class. With 3 materials and 2
        // render textures the sizes add up to 5, with nothing counted twice.
        dynamic_array<::Object*> found(kMemTempAlloc);
        FindObjectsOfClassID(classID, found, false);
        live += found.size();
    }
    return live;
}

// Picks out the blits made with one shader, so that a test can check an effect's passes without
// the blits of other shaders in between.
std::vector<BlitRecord> EffectTest::BlitsWith(const char* shader) const
{
    std::vector<BlitRecord> blits;
    // The records are walked from first to last, so the result keeps the order in which the blits
    // were made. The whole name has to match; part of a name finds nothing.
    for (const BlitRecord& blit : m_Bench->Blits())
        if (blit.shader == shader)
            blits.push_back(blit);
    // Empty when no blit used the shader, so a test should check the size before it indexes. The
    // list is the caller's own, and clearing the bench's records later does not shorten it.
    return blits;
}
} // namespace effect_test
