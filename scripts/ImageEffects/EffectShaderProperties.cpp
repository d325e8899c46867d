/*
 * Resolves the shader property names of the header to integer IDs, one group per getter. Each
 * getter holds a function-local static struct whose initializer calls ID for each field; the first
 * call runs those lookups in written order, and later calls return the same object by reference.
 * C++ guards that first initialisation, so concurrent callers wait for one finished result. Values
 * reach the fields by position and all are int32_t, so each list must keep the exact field order
 * of its struct. The getters share no state and may be called in any order.
 */
#include "scripts/ImageEffects/EffectShaderProperties.h"

#include "managed/OrvexEngine/Material.h"

namespace image_effects
{
namespace
{
// Builds a managed string from the UTF-8 literal for the lookup. The statics below exist to pay
// that conversion once per name; calling ID from per-frame code would bring the cost back.
int32_t ID(const char* name)
{
    return OrvexEngine::Shader::PropertyToID(zembla::String::FromUtf8(name));
}
} // namespace

const EffectPropertyIDs& GetEffectPropertyIDs()
{
    // Twenty entries for twenty fields, read left to right and row by row: kPropThreshold is third
    // and fills threshold, kPropColorB opens the third row and fills the ninth field, colorB. Two
    // swapped entries would still compile and simply exchange their IDs.
    static const EffectPropertyIDs s_IDs{
        ID(kPropColorBuffer), ID(kPropIntensity),  ID(kPropThreshold),     ID(kPropOffsets),
        ID(kPropTintColor),   ID(kPropSaturation), ID(kPropStretchWidth),  ID(kPropColorA),
        ID(kPropColorB),      ID(kPropColorC),     ID(kPropColorD),        ID(kPropExposure),
        ID(kPropCurve),       ID(kPropRangeScale), ID(kPropAdaptionSpeed), ID(kPropHdrParams),
        ID(kPropSmallTex),    ID(kPropParameter),  ID(kPropBlurredTex),    ID(kPropBloom)};
    return s_IDs;
}

const LegacyEffectPropertyIDs& GetLegacyEffectPropertyIDs()
{
    // The list opens with kPropMainTex, which is declared with the general names and not with the
    // older effects' group; the other twenty follow that group's order. The seventh and ninth
    // entries are the two luminance textures, with kPropAdaptParams between them.
    static const LegacyEffectPropertyIDs s_IDs{ID(kPropMainTex),          ID(kPropRampTex),
                                               ID(kPropRampOffset),       ID(kPropRotationMatrix),
                                               ID(kPropCenterRadius),     ID(kPropAngle),
                                               ID(kPropCurrentLuminance), ID(kPropAdaptParams),
                                               ID(kPropAdaptedLuminance), ID(kPropAccumulation),
                                               ID(kPropGrainTex),         ID(kPropScratchTex),
                                               ID(kPropGrainOffsetScale), ID(kPropScratchOffsetScale),
                                               ID(kPropNoiseStrength),    ID(kPropFarCorner),
                                               ID(kPropNoiseScale),       ID(kPropOcclusionParams),
                                               ID(kPropBlurOffset),       ID(kPropOcclusionTex),
                                               ID(kPropRandomTex)};
    return s_IDs;
}

const ScreenEffectPropertyIDs& GetScreenEffectPropertyIDs()
{
    // Two groups of names share this list. The first five rows, twenty entries, are the screen
    // effects; the edge effects start at kPropDepthTex, the twenty-first. Eight rows of four and a
    // last row of three make the 35 fields.
    static const ScreenEffectPropertyIDs s_IDs{
        ID(kPropFrustumCorners),  ID(kPropCameraPosition),  ID(kPropStartDistance), ID(kPropFogHeight),
        ID(kPropFogDensity),      ID(kPropFogColor),        ID(kPropNoiseTex),      ID(kPropNoisePerChannel),
        ID(kPropNoiseTiling),     ID(kPropMidGrey),         ID(kPropNoiseAmount),   ID(kPropFrameNumber),
        ID(kPropUvTransform),     ID(kPropOverlay),         ID(kPropVignetteBlur),  ID(kPropVignetteTex),
        ID(kPropChannelShift),    ID(kPropAxialShift),      ID(kPropBlurDistance),  ID(kPropLuminance),
        ID(kPropDepthTex),        ID(kPropBlurredDepthTex), ID(kPropSensitivity),   ID(kPropBgFade),
        ID(kPropSampleDistance),  ID(kPropBgColor),         ID(kPropExponent),      ID(kPropLookupScale),
        ID(kPropLookupOffset),    ID(kPropLookupTex),       ID(kPropRgbRampTex),    ID(kPropZCurveTex),
        ID(kPropRgbDepthRampTex), ID(kPropSelectiveFrom),   ID(kPropSelectiveTo)};
    return s_IDs;
}

const LensEffectPropertyIDs& GetLensEffectPropertyIDs()
{
    // One entry per line, in the same order as both the lens names and the struct fields, so the
    // three lists can be compared side by side when one of them changes.
    static const LensEffectPropertyIDs s_IDs{ID(kPropBlurSize),
                                             ID(kPropBlurArea),
                                             ID(kPropBlurRadius4),
                                             ID(kPropSunPosition),
                                             ID(kPropNoSkyBoxMask),
                                             ID(kPropSunColor),
                                             ID(kPropSkybox),
                                             ID(kPropForegroundExtrude),
                                             ID(kPropCurveParams),
                                             ID(kPropInvRenderTargetSize),
                                             ID(kPropTapHigh),
                                             ID(kPropTapMedium),
                                             ID(kPropTapLow),
                                             ID(kPropTapLowBackground),
                                             ID(kPropTapLowForeground),
                                             ID(kPropBokehThreshold),
                                             ID(kPropBokehSource),
                                             ID(kPropArScale),
                                             ID(kPropFgOverlap),
                                             ID(kPropLowRez),
                                             ID(kPropBlurredColor),
                                             ID(kPropSpawnHeuristic),
                                             ID(kPropBokehParams),
                                             ID(kPropFgCocMask),
                                             ID(kPropScreen)};
    return s_IDs;
}
const MotionBlurPropertyIDs& GetMotionBlurPropertyIDs()
{
    // kPropNoiseTex, the ninth entry, is the string the screen set also looks up; both sets
    // therefore ask for the same property name. The remaining fourteen names are the camera motion
    // blur's own.
    static const MotionBlurPropertyIDs s_IDs{ID(kPropInverseViewProjection),
                                             ID(kPropPreviousViewProjection),
                                             ID(kPropToPreviousViewProjection),
                                             ID(kPropMaxVelocity),
                                             ID(kPropMaxRadius),
                                             ID(kPropVelocityFloor),
                                             ID(kPropVelocityWeight),
                                             ID(kPropJitter),
                                             ID(kPropNoiseTex),
                                             ID(kPropVelocityTex),
                                             ID(kPropNeighbourMaxTex),
                                             ID(kPropTileTex),
                                             ID(kPropSoftDepth),
                                             ID(kPropBlurDirection),
                                             ID(kPropVelocityViewScale)};
    return s_IDs;
}
} // namespace image_effects
