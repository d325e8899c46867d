/*
 * Holds the shader and property names as constants, a table tying each shader name to its GLSL
 * file and pass count, and five structs of property IDs with a getter for each. A property name is
 * written once here, a getter turns it into an integer, and an effect hands that integer to its
 * material's setters. The structs are filled by position in EffectShaderProperties.cpp, so field
 * order is part of the contract between the two. Some names, such as the ambient obscurance's and
 * the antialiasing's, have no ID field and are available only as text.
 */
#pragma once

// The names the effects' scripts and their shader programs share: the
// shaders' names and the properties each pass reads. The property IDs are
// looked up once, so a frame allocates no managed text.

#include <cstdint>

namespace image_effects
{
// Shader names (the programs in Shaders/ carry the same).
inline constexpr char kBloomBlendShaderName[] = "Hidden/Effects/BloomBlend";
// As inline constexpr arrays, these constants are one object shared by all sources that include
// the header, and sizeof counts the terminating zero along with the text.
inline constexpr char kBloomBlurFlareShaderName[] = "Hidden/Effects/BloomBlurAndFlares";
inline constexpr char kBloomLensFlareShaderName[] = "Hidden/Effects/BloomLensFlare";
inline constexpr char kBloomBrightPassShaderName[] = "Hidden/Effects/BloomBrightPass";
inline constexpr char kTonemapperShaderName[] = "Hidden/Effects/Tonemapper";
// The older effects' shaders.
inline constexpr char kColorRampShaderName[] = "Hidden/Effects/ColorCorrectionRamp";
inline constexpr char kGrayscaleShaderName[] = "Hidden/Effects/Grayscale";
inline constexpr char kSepiaToneShaderName[] = "Hidden/Effects/SepiaTone";
inline constexpr char kTwirlShaderName[] = "Hidden/Effects/Twirl";
inline constexpr char kVortexShaderName[] = "Hidden/Effects/Vortex";
inline constexpr char kConeBlurShaderName[] = "Hidden/Effects/ConeBlur";
inline constexpr char kGlowConeShaderName[] = "Hidden/Effects/GlowConeTap";
inline constexpr char kGlowCompositeShaderName[] = "Hidden/Effects/GlowCompose";
inline constexpr char kGlowDownsampleShaderName[] = "Hidden/Effects/GlowDownsample";
inline constexpr char kContrastLuminanceShaderName[] = "Hidden/Effects/ContrastStretchLuminance";
inline constexpr char kContrastReduceShaderName[] = "Hidden/Effects/ContrastStretchReduction";
inline constexpr char kContrastAdaptShaderName[] = "Hidden/Effects/ContrastStretchAdaptation";
inline constexpr char kContrastApplyShaderName[] = "Hidden/Effects/ContrastStretchApply";
inline constexpr char kMotionBlurShaderName[] = "Hidden/Effects/MotionBlurAccumulation";
inline constexpr char kNoiseRgbShaderName[] = "Hidden/Effects/NoiseAndScratchesRGB";
inline constexpr char kNoiseYuvShaderName[] = "Hidden/Effects/NoiseAndScratchesYUV";
inline constexpr char kOcclusionShaderName[] = "Hidden/Effects/ScreenSpaceAmbientOcclusion";
// The blur-family effects' shaders.
inline constexpr char kBlurOptimizedShaderName[] = "Hidden/Effects/BlurOptimized";
inline constexpr char kOptimizedBloomShaderName[] = "Hidden/Effects/OptimizedBloom";
inline constexpr char kContrastEnhanceBlurShaderName[] = "Hidden/Effects/ContrastEnhanceBlur";
inline constexpr char kContrastEnhanceCompositeShaderName[] = "Hidden/Effects/ContrastEnhanceComposite";
// The screen effects' shaders.
inline constexpr char kGlobalFogShaderName[] = "Hidden/Effects/GlobalFog";
inline constexpr char kFilmicGrainShaderName[] = "Hidden/Effects/FilmicGrain";
// The table below gives this shader five passes and kFilmicGrainShaderName three, so a pass index
// chosen for one must not be used with the other: 3 and 4 exist only here.
inline constexpr char kFilmicGrainComputeShaderName[] = "Hidden/Effects/FilmicGrainCompute";
inline constexpr char kScreenOverlayShaderName[] = "Hidden/Effects/ScreenOverlay";
inline constexpr char kVignetteDarkenShaderName[] = "Hidden/Effects/VignetteDarken";
inline constexpr char kSeparableBlurShaderName[] = "Hidden/Effects/SeparableBlur";
inline constexpr char kChromaticAberrationShaderName[] = "Hidden/Effects/ChromaticAberration";
// The edge and displacement effects' shaders.
inline constexpr char kFisheyeShaderName[] = "Hidden/Effects/Fisheye";
inline constexpr char kCreaseDepthCopyShaderName[] = "Hidden/Effects/CreaseDepthCopy";
inline constexpr char kCreaseCompositeShaderName[] = "Hidden/Effects/CreaseComposite";
inline constexpr char kEdgeDetectShaderName[] = "Hidden/Effects/EdgeDetect";
inline constexpr char kLookup3DShaderName[] = "Hidden/Effects/ColorCorrection3DLookup";
inline constexpr char kCurvesShaderName[] = "Hidden/Effects/ColorCorrectionCurves";
inline constexpr char kCurvesDepthShaderName[] = "Hidden/Effects/ColorCorrectionCurvesDepth";
inline constexpr char kSelectiveColorShaderName[] = "Hidden/Effects/ColorCorrectionSelective";
// The lens effects' shaders.
inline constexpr char kTiltShiftShaderName[] = "Hidden/Effects/TiltShift";
inline constexpr char kSunShaftsShaderName[] = "Hidden/Effects/SunShafts";
inline constexpr char kBorderClearShaderName[] = "Hidden/Effects/BorderClear";
// The ambient obscurance's five-pass shader.
inline constexpr char kObscuranceShaderName[] = "Hidden/Effects/AmbientObscurance";
inline constexpr char kDofFocusShaderName[] = "Hidden/Effects/DepthOfFieldFocus";
inline constexpr char kDofGatherShaderName[] = "Hidden/Effects/DepthOfFieldGather";
inline constexpr char kDofBokehShaderName[] = "Hidden/Effects/DepthOfFieldBokeh";
inline constexpr char kScatterDofShaderName[] = "Hidden/Effects/ScatterDepthOfField";
inline constexpr char kScatterBokehShaderName[] = "Hidden/Effects/ScatterBokeh";
// The camera motion blur's shaders.
inline constexpr char kCameraMotionBlurShaderName[] = "Hidden/Effects/CameraMotionBlur";
// Has three passes where kCameraMotionBlurShaderName has eight, so indices 3 to 7 are valid only
// with the standard shader.
inline constexpr char kCameraMotionBlurComputeShaderName[] = "Hidden/Effects/CameraMotionBlurCompute";
inline constexpr char kVelocityClearShaderName[] = "Hidden/Effects/VelocityClear";
// The antialiasing's shaders, one per mode (0 .. 6).
inline constexpr char kAntialiasingShaderNames[7][40] = {
    "Hidden/Effects/AntialiasingSubpixel",    "Hidden/Effects/AntialiasingEdgeLuma",
    "Hidden/Effects/AntialiasingAnisotropic", "Hidden/Effects/AntialiasingEdgeSearch",
    "Hidden/Effects/AntialiasingNormalBlur",  "Hidden/Effects/AntialiasingFast",
    "Hidden/Effects/AntialiasingDirectional"};
// Runs parallel to the names above: entry i is the pass count of shader i. Modes 4 and 6 have two
// and three passes, the others only pass 0. The same counts stand in kEffectShaderSources, so
// change both places together. A mode must be within 0 to 6 before it indexes either array, as
// plain arrays check nothing. A name row has room for 39 characters and the terminator; the
// longest now has 38, and one of 40 or more would not compile.
inline constexpr int kAntialiasingPassCounts[7] = {1, 1, 1, 1, 2, 1, 3};
// The deprecated bloom's own shaders (it shares the others with Bloom and
// the vignette).
inline constexpr char kMaskedBrightPassShaderName[] = "Hidden/Effects/MaskedBrightPass";
inline constexpr char kAdditiveCombineShaderName[] = "Hidden/Effects/AdditiveCombine";

// The GLSL ES 3 source of each shader (in Shaders/, every pass chosen by
// the PASS macro, the stages by VERTEX and FRAGMENT) and its pass count.
// The bokeh sprites' shader needs GLSL ES 3.10 (storage buffers and atomic
// counters): it is drawn only where the device has compute-class support.
struct EffectShaderSource
{
    // Points at one of the name constants above. Match a name that comes from elsewhere by its
    // text, since equal text at another address would fail a pointer comparison.
    const char* name;
    // A bare file name without a directory; whoever opens it has to supply the Shaders/ part.
    const char* file;
    // Passes count from 0, so the valid indices are 0 to passCount - 1: BloomBlend's 11 means 0 to
    // 10. Adding a pass to a GLSL file means raising this number as well.
    int passCount;
};
// Each shader name constant above has exactly one row, the seven antialiasing names included, so a
// new shader needs both a constant and a row. The array takes its size from the initializer;
// iterate with range-for or std::size and new rows are picked up. Row order departs from
// declaration order in places (VelocityClear comes before CameraMotionBlurCompute), so find a row
// by name and not by position.
inline constexpr EffectShaderSource kEffectShaderSources[] = {
    {kBloomBlendShaderName, "BloomBlend.glsl", 11},
    {kBloomBlurFlareShaderName, "BloomBlurAndFlares.glsl", 5},
    {kBloomLensFlareShaderName, "BloomLensFlare.glsl", 1},
    {kBloomBrightPassShaderName, "BloomBrightPass.glsl", 2},
    {kTonemapperShaderName, "Tonemapper.glsl", 11},
    {kColorRampShaderName, "ColorCorrectionRamp.glsl", 1},
    {kGrayscaleShaderName, "Grayscale.glsl", 1},
    {kSepiaToneShaderName, "SepiaTone.glsl", 1},
    {kTwirlShaderName, "Twirl.glsl", 1},
    {kVortexShaderName, "Vortex.glsl", 1},
    {kConeBlurShaderName, "ConeBlur.glsl", 1},
    {kGlowConeShaderName, "GlowConeTap.glsl", 1},
    {kGlowCompositeShaderName, "GlowCompose.glsl", 1},
    {kGlowDownsampleShaderName, "GlowDownsample.glsl", 1},
    {kContrastLuminanceShaderName, "ContrastStretchLuminance.glsl", 1},
    {kContrastReduceShaderName, "ContrastStretchReduction.glsl", 1},
    {kContrastAdaptShaderName, "ContrastStretchAdaptation.glsl", 1},
    {kContrastApplyShaderName, "ContrastStretchApply.glsl", 1},
    {kMotionBlurShaderName, "MotionBlurAccumulation.glsl", 1},
    {kNoiseRgbShaderName, "NoiseAndScratchesRGB.glsl", 1},
    {kNoiseYuvShaderName, "NoiseAndScratchesYUV.glsl", 1},
    {kOcclusionShaderName, "ScreenSpaceAmbientOcclusion.glsl", 5},
    {kBlurOptimizedShaderName, "BlurOptimized.glsl", 5},
    {kOptimizedBloomShaderName, "OptimizedBloom.glsl", 6},
    {kContrastEnhanceBlurShaderName, "ContrastEnhanceBlur.glsl", 1},
    {kContrastEnhanceCompositeShaderName, "ContrastEnhanceComposite.glsl", 1},
    {kGlobalFogShaderName, "GlobalFog.glsl", 3},
    {kFilmicGrainShaderName, "FilmicGrain.glsl", 3},
    {kFilmicGrainComputeShaderName, "FilmicGrainCompute.glsl", 5},
    {kScreenOverlayShaderName, "ScreenOverlay.glsl", 5},
    {kVignetteDarkenShaderName, "VignetteDarken.glsl", 1},
    {kSeparableBlurShaderName, "SeparableBlur.glsl", 1},
    {kChromaticAberrationShaderName, "ChromaticAberration.glsl", 3},
    {kFisheyeShaderName, "Fisheye.glsl", 1},
    {kCreaseDepthCopyShaderName, "CreaseDepthCopy.glsl", 1},
    {kCreaseCompositeShaderName, "CreaseComposite.glsl", 1},
    {kEdgeDetectShaderName, "EdgeDetect.glsl", 5},
    {kLookup3DShaderName, "ColorCorrection3DLookup.glsl", 2},
    {kCurvesShaderName, "ColorCorrectionCurves.glsl", 1},
    {kCurvesDepthShaderName, "ColorCorrectionCurvesDepth.glsl", 1},
    {kSelectiveColorShaderName, "ColorCorrectionSelective.glsl", 1},
    {kTiltShiftShaderName, "TiltShift.glsl", 7},
    {kSunShaftsShaderName, "SunShafts.glsl", 5},
    {kBorderClearShaderName, "BorderClear.glsl", 1},
    {kDofFocusShaderName, "DepthOfFieldFocus.glsl", 12},
    {kDofGatherShaderName, "DepthOfFieldGather.glsl", 5},
    {kDofBokehShaderName, "DepthOfFieldBokeh.glsl", 1},
    {kScatterDofShaderName, "ScatterDepthOfField.glsl", 22},
    {kScatterBokehShaderName, "ScatterBokeh.glsl", 3},
    {kCameraMotionBlurShaderName, "CameraMotionBlur.glsl", 8},
    {kVelocityClearShaderName, "VelocityClear.glsl", 1},
    {kCameraMotionBlurComputeShaderName, "CameraMotionBlurCompute.glsl", 3},
    {kObscuranceShaderName, "AmbientObscurance.glsl", 5},
    {kAntialiasingShaderNames[0], "AntialiasingSubpixel.glsl", 1},
    {kAntialiasingShaderNames[1], "AntialiasingEdgeLuma.glsl", 1},
    {kAntialiasingShaderNames[2], "AntialiasingAnisotropic.glsl", 1},
    {kAntialiasingShaderNames[3], "AntialiasingEdgeSearch.glsl", 1},
    {kAntialiasingShaderNames[4], "AntialiasingNormalBlur.glsl", 2},
    {kAntialiasingShaderNames[5], "AntialiasingFast.glsl", 1},
    {kAntialiasingShaderNames[6], "AntialiasingDirectional.glsl", 3},
    {kMaskedBrightPassShaderName, "MaskedBrightPass.glsl", 1},
    {kAdditiveCombineShaderName, "AdditiveCombine.glsl", 1},
};

// Property names.
inline constexpr char kPropMainTex[] = "_MainTex";
// A constant's name and its string need not look alike: kPropExposure is _ExposureAdjustment and
// kPropBlurredTex is _MainTexBlurred. Searching for one spelling does not find the other, so check
// both when tracing a property from a script to its shader.
inline constexpr char kPropColorBuffer[] = "_ColorBuffer";
inline constexpr char kPropIntensity[] = "_Intensity";
inline constexpr char kPropThreshold[] = "_Threshold";
inline constexpr char kPropOffsets[] = "_Offsets";
inline constexpr char kPropTintColor[] = "_TintColor";
inline constexpr char kPropSaturation[] = "_Saturation";
inline constexpr char kPropStretchWidth[] = "_StretchWidth";
inline constexpr char kPropColorA[] = "_ColorA";
inline constexpr char kPropColorB[] = "_ColorB";
inline constexpr char kPropColorC[] = "_ColorC";
inline constexpr char kPropColorD[] = "_ColorD";
inline constexpr char kPropExposure[] = "_ExposureAdjustment";
inline constexpr char kPropCurve[] = "_Curve";
inline constexpr char kPropRangeScale[] = "_RangeScale";
inline constexpr char kPropAdaptionSpeed[] = "_AdaptionSpeed";
inline constexpr char kPropHdrParams[] = "_HdrParams";
inline constexpr char kPropSmallTex[] = "_SmallTex";
inline constexpr char kPropParameter[] = "_Parameter";
inline constexpr char kPropBlurredTex[] = "_MainTexBlurred";
inline constexpr char kPropBloom[] = "_Bloom";
// The older effects' properties.
inline constexpr char kPropColor[] = "_Color";
inline constexpr char kPropRampTex[] = "_RampTex";
inline constexpr char kPropRampOffset[] = "_RampOffset";
inline constexpr char kPropRotationMatrix[] = "_RotationMatrix";
inline constexpr char kPropCenterRadius[] = "_CenterRadius";
inline constexpr char kPropAngle[] = "_Angle";
inline constexpr char kPropCurrentLuminance[] = "_CurTex";
inline constexpr char kPropAdaptParams[] = "_AdaptParams";
inline constexpr char kPropAdaptedLuminance[] = "_AdaptTex";
inline constexpr char kPropAccumulation[] = "_AccumOrig";
inline constexpr char kPropGrainTex[] = "_GrainTex";
inline constexpr char kPropScratchTex[] = "_ScratchTex";
inline constexpr char kPropGrainOffsetScale[] = "_GrainOffsetScale";
inline constexpr char kPropScratchOffsetScale[] = "_ScratchOffsetScale";
inline constexpr char kPropNoiseStrength[] = "_NoiseStrength";
inline constexpr char kPropFarCorner[] = "_FarCorner";
inline constexpr char kPropNoiseScale[] = "_NoiseScale";
inline constexpr char kPropOcclusionParams[] = "_OcclusionParams";
inline constexpr char kPropBlurOffset[] = "_BlurTexelOffset";
inline constexpr char kPropOcclusionTex[] = "_OcclusionTex";
inline constexpr char kPropRandomTex[] = "_RandomTex";
// The screen effects' properties.
inline constexpr char kPropCameraDepthTex[] = "_CameraDepthTexture";
inline constexpr char kPropFrustumCorners[] = "_FrustumCornersWS";
inline constexpr char kPropCameraPosition[] = "_CameraWS";
inline constexpr char kPropStartDistance[] = "_StartDistance";
// The string is only _Y, too short to search for usefully; follow this constant to find the
// scripts that depend on it.
inline constexpr char kPropFogHeight[] = "_Y";
inline constexpr char kPropFogDensity[] = "_GlobalDensity";
inline constexpr char kPropFogColor[] = "_FogColor";
// Two ID sets carry this name, ScreenEffectPropertyIDs and MotionBlurPropertyIDs, so changing the
// string affects both families of effects. The filmic grain may bind two textures to it in one
// frame: first the grain texture, then the reduced-size noise image it has just drawn.
inline constexpr char kPropNoiseTex[] = "_NoiseTex";
inline constexpr char kPropNoisePerChannel[] = "_NoisePerChannel";
inline constexpr char kPropNoiseTiling[] = "_NoiseTilingPerChannel";
inline constexpr char kPropMidGrey[] = "_MidGrey";
inline constexpr char kPropNoiseAmount[] = "_NoiseAmount";
inline constexpr char kPropFrameNumber[] = "_FrameNumber";
inline constexpr char kPropUvTransform[] = "_UV_Transform";
inline constexpr char kPropOverlay[] = "_Overlay";
inline constexpr char kPropVignetteBlur[] = "_Blur";
inline constexpr char kPropVignetteTex[] = "_VignetteTex";
inline constexpr char kPropChannelShift[] = "_ChromaticAberration";
inline constexpr char kPropAxialShift[] = "_AxialAberration";
inline constexpr char kPropBlurDistance[] = "_BlurDistance";
inline constexpr char kPropLuminance[] = "_Luminance";
// The edge effects' properties.
inline constexpr char kPropDepthTex[] = "_DepthTex";
inline constexpr char kPropBlurredDepthTex[] = "_BlurredDepthTex";
inline constexpr char kPropSensitivity[] = "_Sensitivity";
inline constexpr char kPropBgFade[] = "_BgFade";
inline constexpr char kPropSampleDistance[] = "_SampleDistance";
inline constexpr char kPropBgColor[] = "_BgColor";
inline constexpr char kPropExponent[] = "_Exponent";
inline constexpr char kPropLookupScale[] = "_Scale";
// Differs by one letter from _Offsets (kPropOffsets), and _OffsetScale (kPropOffsetScale) is a
// third name. They are separate properties, so take care with search and replace.
inline constexpr char kPropLookupOffset[] = "_Offset";
inline constexpr char kPropLookupTex[] = "_ClutTex";
inline constexpr char kPropRgbRampTex[] = "_RgbTex";
inline constexpr char kPropZCurveTex[] = "_ZCurve";
inline constexpr char kPropRgbDepthRampTex[] = "_RgbDepthTex";
inline constexpr char kPropSelectiveFrom[] = "_SelColor";
inline constexpr char kPropSelectiveTo[] = "_TargetColor";
// The lens effects' properties.
inline constexpr char kPropBlurSize[] = "_BlurSize";
inline constexpr char kPropBlurArea[] = "_BlurArea";
// Not the same property as _BlurRadius, which is kPropBlurRadius in the antialiasing group. Only
// this one has a field in an ID struct.
inline constexpr char kPropBlurRadius4[] = "_BlurRadius4";
inline constexpr char kPropSunPosition[] = "_SunPosition";
inline constexpr char kPropNoSkyBoxMask[] = "_NoSkyBoxMask";
inline constexpr char kPropSunColor[] = "_SunColor";
inline constexpr char kPropSkybox[] = "_Skybox";
inline constexpr char kPropForegroundExtrude[] = "_ForegroundBlurExtrude";
inline constexpr char kPropCurveParams[] = "_CurveParams";
inline constexpr char kPropInvRenderTargetSize[] = "_InvRenderTargetSize";
inline constexpr char kPropTapHigh[] = "_TapHigh";
inline constexpr char kPropTapMedium[] = "_TapMedium";
inline constexpr char kPropTapLow[] = "_TapLow";
inline constexpr char kPropTapLowBackground[] = "_TapLowBackground";
inline constexpr char kPropTapLowForeground[] = "_TapLowForeground";
// The lookup uses this exact spelling, with its double h, which makes it a different property from
// _Threshold (kPropThreshold). Editing the string here alone would ask for another name than
// before.
inline constexpr char kPropBokehThreshold[] = "_Threshhold";
inline constexpr char kPropBokehSource[] = "_Source";
inline constexpr char kPropArScale[] = "_ArScale";
inline constexpr char kPropFgOverlap[] = "_FgOverlap";
inline constexpr char kPropLowRez[] = "_LowRez";
inline constexpr char kPropBlurredColor[] = "_BlurredColor";
inline constexpr char kPropSpawnHeuristic[] = "_SpawnHeuristic";
inline constexpr char kPropBokehParams[] = "_BokehParams";
inline constexpr char kPropFgCocMask[] = "_FgCocMask";
inline constexpr char kPropScreen[] = "_Screen";
// The camera motion blur's properties.
inline constexpr char kPropInverseViewProjection[] = "_InvViewProj";
inline constexpr char kPropPreviousViewProjection[] = "_PrevViewProj";
// A third matrix name beside _InvViewProj and _PrevViewProj, not an alias of either; each has its
// own ID field.
inline constexpr char kPropToPreviousViewProjection[] = "_ToPrevViewProj";
inline constexpr char kPropMaxVelocity[] = "_MaxVelocity";
inline constexpr char kPropMaxRadius[] = "_MaxRadius";
inline constexpr char kPropVelocityFloor[] = "_MinVelocity";
// Two constants end up with similar strings: this one is _VelocityScale, while
// kPropVelocityViewScale is _DisplayVelocityScale. Go by the string when pairing a constant with a
// shader property.
inline constexpr char kPropVelocityWeight[] = "_VelocityScale";
inline constexpr char kPropJitter[] = "_Jitter";
inline constexpr char kPropVelocityTex[] = "_VelTex";
inline constexpr char kPropNeighbourMaxTex[] = "_NeighbourMaxTex";
inline constexpr char kPropTileTex[] = "_TileTex";
inline constexpr char kPropSoftDepth[] = "_SoftZDistance";
inline constexpr char kPropBlurDirection[] = "_BlurDirection";
inline constexpr char kPropVelocityViewScale[] = "_DisplayVelocityScale";
// The ambient obscurance's properties.
inline constexpr char kPropProjectionInfo[] = "_ProjInfo";
// The names from the ambient obscurance group down to the end of this list have no field in the ID
// structs. Code that sets one has to pass the name or look up its own ID. To cache them, add a
// struct and a getter in the pattern below.
inline constexpr char kPropInverseProjection[] = "_ProjectionInverse";
inline constexpr char kPropRadius[] = "_Radius";
inline constexpr char kPropRadiusSquared[] = "_RadiusSquared";
inline constexpr char kPropBlurFilterDistance[] = "_BlurFilterDistance";
inline constexpr char kPropAxis[] = "_Axis";
inline constexpr char kPropObscuranceTex[] = "_ObscuranceTex";
// The antialiasing's properties.
inline constexpr char kPropEdgeThresholdMin[] = "_EdgeThresholdMin";
inline constexpr char kPropEdgeThreshold[] = "_EdgeThreshold";
inline constexpr char kPropEdgeSharpness[] = "_EdgeSharpness";
inline constexpr char kPropOffsetScale[] = "_OffsetScale";
inline constexpr char kPropBlurRadius[] = "_BlurRadius";
// The deprecated bloom's bright pass.
inline constexpr char kPropAlphaMaskWeight[] = "_AlphaMaskWeight";
// The scatter bokeh's point buffer (a buffer property, set by name).
inline constexpr char kPropPointBuffer[] = "pointBuffer";

// Property IDs, looked up on first use.
struct EffectPropertyIDs
{
    // The fields have no defaults and are filled by position. Moving or inserting one without the
    // same change in GetEffectPropertyIDs still compiles, and the IDs from that point on land in
    // the wrong fields. Removing one leaves too many initializers, which the compiler rejects.
    int32_t colorBuffer;
    int32_t intensity;
    int32_t threshold;
    int32_t offsets;
    int32_t tintColor;
    int32_t saturation;
    int32_t stretchWidth;
    int32_t colorA;
    int32_t colorB;
    int32_t colorC;
    int32_t colorD;
    int32_t exposure;
    int32_t curve;
    int32_t rangeScale;
    int32_t adaptionSpeed;
    int32_t hdrParams;
    int32_t smallTex;
    int32_t parameter;
    int32_t blurredTex;
    int32_t bloom;
};
// Returns the same object on each call, and it lives until the program exits, so a caller may keep
// the reference. The first call performs twenty lookups through the engine's Shader class, so it
// should not run from a static initializer, before the engine has started.
const EffectPropertyIDs& GetEffectPropertyIDs();

// IDs for the older effects' names, plus mainTex from the general list. kPropColor belongs to the
// older group too but has no field here.
struct LegacyEffectPropertyIDs
{
    int32_t mainTex;
    int32_t rampTex;
    int32_t rampOffset;
    int32_t rotationMatrix;
    int32_t centerRadius;
    int32_t angle;
    // The ID of _CurTex; adaptedLuminance holds the ID of _AdaptTex. Both are plain integers, so
    // nothing reports it if a caller mixes them up.
    int32_t currentLuminance;
    int32_t adaptParams;
    int32_t adaptedLuminance;
    int32_t accumulation;
    int32_t grainTex;
    int32_t scratchTex;
    int32_t grainOffsetScale;
    int32_t scratchOffsetScale;
    int32_t noiseStrength;
    int32_t farCorner;
    int32_t noiseScale;
    int32_t occlusionParams;
    int32_t blurOffset;
    int32_t occlusionTex;
    int32_t randomTex;
};
// Resolves only these 21 names and leaves the other sets untouched, so an effect pays for the
// groups it uses and no more.
const LegacyEffectPropertyIDs& GetLegacyEffectPropertyIDs();

// Serves both the screen effects and the edge effects, 35 IDs in one set. FilmicNoiseAndGrain uses
// the run from noiseTex to frameNumber. The name _CameraDepthTexture is declared with the screen
// group but has no field here.
struct ScreenEffectPropertyIDs
{
    int32_t frustumCorners;
    int32_t cameraPosition;
    int32_t startDistance;
    int32_t fogHeight;
    int32_t fogDensity;
    int32_t fogColor;
    int32_t noiseTex;
    // The filmic grain sends its three channel intensities in x, y and z with 0 in w. For grey
    // noise it sends 1, 1, 1 instead, so the channel settings then have no effect.
    int32_t noisePerChannel;
    // Same layout as noisePerChannel. Grey noise repeats its single tiling value in x, y and z.
    int32_t noiseTiling;
    // Packed by the filmic grain from one setting s: x is s, y is 1 / (1 - s), z is -1 / s and w
    // is 0.
    int32_t midGrey;
    // Holds the overall, shadow and highlight amounts in x, y and z, already multiplied by the
    // effect's strength, so the shader receives finished products.
    int32_t noiseAmount;
    // Set only when the compute-class grain shader is in use. The integer frame count travels as a
    // float, which represents whole numbers exactly up to 16777216.
    int32_t frameNumber;
    int32_t uvTransform;
    int32_t overlay;
    int32_t vignetteBlur;
    int32_t vignetteTex;
    int32_t channelShift;
    int32_t axialShift;
    int32_t blurDistance;
    int32_t luminance;
    // The first of the edge effects' IDs. It stands for _DepthTex, a different name from
    // _CameraDepthTexture.
    int32_t depthTex;
    int32_t blurredDepthTex;
    int32_t sensitivity;
    int32_t bgFade;
    int32_t sampleDistance;
    int32_t bgColor;
    int32_t exponent;
    int32_t lookupScale;
    int32_t lookupOffset;
    int32_t lookupTex;
    int32_t rgbRampTex;
    int32_t zCurveTex;
    int32_t rgbDepthRampTex;
    // The ID of _SelColor; its partner selectiveTo is the ID of _TargetColor.
    int32_t selectiveFrom;
    int32_t selectiveTo;
};
// FilmicNoiseAndGrain calls this for each image it draws. After the first call it costs only the
// check of the static's guard, so callers need not cache the result.
const ScreenEffectPropertyIDs& GetScreenEffectPropertyIDs();

// Twenty-five fields in the same order as the lens effects' names above. Keep it that way: the
// matching order is what makes a misplaced initializer visible by eye.
struct LensEffectPropertyIDs
{
    int32_t blurSize;
    int32_t blurArea;
    int32_t blurRadius4;
    int32_t sunPosition;
    int32_t noSkyBoxMask;
    int32_t sunColor;
    int32_t skybox;
    int32_t foregroundExtrude;
    int32_t curveParams;
    int32_t invRenderTargetSize;
    int32_t tapHigh;
    int32_t tapMedium;
    int32_t tapLow;
    int32_t tapLowBackground;
    int32_t tapLowForeground;
    // The ID of _Threshhold. The threshold field of EffectPropertyIDs belongs to _Threshold, so
    // the two cannot stand in for each other.
    int32_t bokehThreshold;
    int32_t bokehSource;
    int32_t arScale;
    int32_t fgOverlap;
    int32_t lowRez;
    int32_t blurredColor;
    int32_t spawnHeuristic;
    int32_t bokehParams;
    int32_t fgCocMask;
    int32_t screen;
};
const LensEffectPropertyIDs& GetLensEffectPropertyIDs();

// Follows the camera motion blur's names, except that noiseTex, taken from the screen group, sits
// between jitter and velocityTex. From there on a field is one place further down than its name in
// the list above, which matters when counting positions.
struct MotionBlurPropertyIDs
{
    int32_t inverseViewProjection;
    int32_t previousViewProjection;
    int32_t toPreviousViewProjection;
    int32_t maxVelocity;
    int32_t maxRadius;
    // The ID of _MinVelocity, the lower counterpart of maxVelocity.
    int32_t velocityFloor;
    int32_t velocityWeight;
    int32_t jitter;
    int32_t noiseTex;
    int32_t velocityTex;
    int32_t neighbourMaxTex;
    int32_t tileTex;
    int32_t softDepth;
    int32_t blurDirection;
    // A field appended after this one without a new initializer is not an error: aggregate
    // initialisation fills it with 0, which would then pass for an ID.
    int32_t velocityViewScale;
};
// The first call does fifteen lookups. The result is const and shared, so no caller can alter the
// IDs another one sees.
const MotionBlurPropertyIDs& GetMotionBlurPropertyIDs();
} // namespace image_effects
