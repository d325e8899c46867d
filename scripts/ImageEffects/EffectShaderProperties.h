#pragma once

// The names the effects' scripts and their shader programs share: the
// shaders' names and the properties each pass reads. The property IDs are
// looked up once, so a frame allocates no managed text.

#include <cstdint>

namespace image_effects
{
// Shader names (the programs in Shaders/ carry the same).
inline constexpr char kBloomBlendShaderName[] = "Hidden/Effects/BloomBlend";
inline constexpr char kBloomBlurFlareShaderName[] = "Hidden/Effects/BloomBlurAndFlares";
inline constexpr char kBloomLensFlareShaderName[] = "Hidden/Effects/BloomLensFlare";
inline constexpr char kBloomBrightPassShaderName[] = "Hidden/Effects/BloomBrightPass";
inline constexpr char kTonemapperShaderName[] = "Hidden/Effects/Tonemapper";

// The GLSL ES 3 source of each shader (in Shaders/, every pass chosen by
// the PASS macro, the stages by VERTEX and FRAGMENT) and its pass count.
struct EffectShaderSource
{
    const char* name;
    const char* file;
    int passCount;
};
inline constexpr EffectShaderSource kEffectShaderSources[] = {
    {kBloomBlendShaderName, "BloomBlend.glsl", 11},
    {kBloomBlurFlareShaderName, "BloomBlurAndFlares.glsl", 5},
    {kBloomLensFlareShaderName, "BloomLensFlare.glsl", 1},
    {kBloomBrightPassShaderName, "BloomBrightPass.glsl", 2},
    {kTonemapperShaderName, "Tonemapper.glsl", 11},
};

// Property names.
inline constexpr char kPropMainTex[] = "_MainTex";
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

// Property IDs, looked up on first use.
struct EffectPropertyIDs
{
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
};
const EffectPropertyIDs& GetEffectPropertyIDs();
} // namespace image_effects
