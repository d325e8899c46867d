#pragma once

#include "Runtime/Foundation/Math/Matrix4x4f.h"
#include "Runtime/Foundation/Math/Vector4f.h"

class Camera;
struct BuiltinShaderParamValues;
struct ShaderKeywordSet;

// What shaders read of shadows: whether shadows and soft shadows are on, the
// shadow keywords of a light's pass, the cascade values of a directional
// light and the fade of the shadow distance.

// Built-in values of the cascades.
enum ShadowCascadeBuiltin
{
    kShadowVecLightSplitsNear = 51,
    kShadowVecLightSplitsFar = 52,
    kShadowVecSplitSpheres0 = 53,
    kShadowVecSplitSqRadii = 57,
    kShadowVecCascadeScales = 58,
    // "orvex_World2Shadow0" to "3".
    kShadowMatWorldToShadow0 = 5,
};

// The device can draw and sample shadow maps.
bool DeviceSupportsShadows();
// The device can, and the quality level has shadows (and, when asked, a
// shadow distance above 0).
bool AreShadowsEnabled(bool requireDistance);
// Soft shadows: a device that allows them and a quality level with all
// shadows and a shadow distance above 0.
bool AreSoftShadowsEnabled();

// The shadow keywords of a light's pass (bits SHADOWS_OFF to
// SHADOWS_SINGLE_CASCADE of the built-in keywords).
void SetShadowKeywords(ShaderKeywordSet& keywords, int lightType, int shadowType, bool screenSpace,
                       bool softAllowed);
// All shadow keywords off but SHADOWS_OFF.
void SetShadowsOffKeywords(ShaderKeywordSet& keywords);

// The world-to-shadow matrices of cascades 1-3, the split distances, spheres
// and scales, and SHADOWS_SINGLE_CASCADE below two cascades.
void SetCascadeShaderParams(BuiltinShaderParamValues& values, const Matrix4x4f cascadeMatrices[4],
                            int cascadeCount, const float splitDistances[5], const Vector4f splitSpheres[4],
                            ShaderKeywordSet& keywords);

// The sphere the shadows fade in (the camera's position; w 1 with stable
// fit, else 0) and the camera's shadow distance; returns w.
float ComputeShadowFadeSphere(const Camera& camera, Vector4f& sphere, float& shadowDistance,
                              float& cullDistance);
// (1 - strength, far / d, 1 / (0.2 d), -start / (0.2 d)) with start
// = c - 0.2 d: shadows fade over the last fifth before the cull distance c;
// (1 - strength, +infinity, 0, 1) without one.
void ComputeShadowFadeVector(float cameraFar, Vector4f& vector, float strength, float shadowDistance,
                             float cullDistance);
