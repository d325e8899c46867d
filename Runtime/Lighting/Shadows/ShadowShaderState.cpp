/*
 * Turns device capabilities, the quality level and a light's settings into what shaders read about
 * shadows. The support checks build on one another, from the device up to the quality level. The
 * keyword functions edit a caller's keyword set through indices that are looked up once, and the
 * remaining functions fill in cascade values and the distance fade. SetShadowKeywords leaves
 * SHADOWS_SINGLE_CASCADE alone; SetCascadeShaderParams decides it from the cascade count.
 */
#include "Runtime/Lighting/Shadows/ShadowShaderState.h"

#include <cmath>
#include <limits>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Gfx/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/Gfx/GraphicsCaps/GraphicsCaps.h"
#include "Runtime/Lighting/Culling/ShadowCasterCulling.h"
#include "Runtime/Lighting/SharedLightData.h"
#include "Runtime/Lighting/Shadows/ShadowMapPlanning.h"
#include "Runtime/Player/Settings/GraphicsSettings.h"
#include "Runtime/Player/Settings/QualitySettings.h"
#include "Runtime/Gfx/Keywords/ShaderKeywords.h"

namespace
{
struct ShadowKeywordIndices
{
    // The order matters: Keywords() fills these by position, and as all are ints, a swapped pair
    // would compile and switch the wrong keyword.
    int off, depth, screen, cube, soft, splitSpheres, native, singleCascade;
};

const ShadowKeywordIndices& Keywords()
{
    // Initialised on the first call and kept, so the lookups by name happen once.
    static const ShadowKeywordIndices indices = {
        GetShaderKeywordIndex("SHADOWS_OFF"),    GetShaderKeywordIndex("SHADOWS_DEPTH"),
        GetShaderKeywordIndex("SHADOWS_SCREEN"), GetShaderKeywordIndex("SHADOWS_CUBE"),
        GetShaderKeywordIndex("SHADOWS_SOFT"),   GetShaderKeywordIndex("SHADOWS_SPLIT_SPHERES"),
        GetShaderKeywordIndex("SHADOWS_NATIVE"), GetShaderKeywordIndex("SHADOWS_SINGLE_CASCADE"),
    };
    return indices;
}

void Set(ShaderKeywordSet& keywords, int index, bool on)
{
    // A negative index stands for a keyword that was not found, and the request is ignored.
    if (index < 0)
        return;
    if (on)
        keywords.Enable(index);
    else
        keywords.Disable(index);
}

// Measures the first three entries of column 0, that is, how far a unit step along world x moves
// in the matrix's target space. Translation has no part in it.
float ColumnLength(const Matrix4x4f& m)
{
    return std::sqrt(m.Get(0, 0) * m.Get(0, 0) + m.Get(1, 0) * m.Get(1, 0) + m.Get(2, 0) * m.Get(2, 0));
}
} // namespace

bool DeviceSupportsShadows()
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    // Entry 1 is the depth format, kShadowFormatDepth.
    return caps.hasShadows && caps.renderTextures && caps.nativeDepthTextures &&
           caps.renderTextureFormatSupport[1];
}

bool AreShadowsEnabled(bool requireDistance)
{
    if (!DeviceSupportsShadows())
        return false;
    const QualitySetting* quality = GetCurrentShadowQuality();
    if (quality == nullptr || quality->shadows == 0)
        return false;
    return !requireDistance || quality->shadowDistance > 0.0f;
}

bool AreSoftShadowsEnabled()
{
    // Devices of the first embedded level cannot filter soft shadows.
    if (GetGraphicsCaps().isGLES20)
        return false;
    const QualitySetting* quality = GetCurrentShadowQuality();
    return quality != nullptr && quality->shadows >= 2 && quality->shadowDistance > 0.0f;
}

// Clears the mode keywords and then sets exactly one of screen, cube and depth. A soft spot light
// on a device with shadow samplers ends with SHADOWS_DEPTH, SHADOWS_SOFT and SHADOWS_NATIVE. A
// shadowType of 0 does not select SHADOWS_OFF; that is the job of SetShadowsOffKeywords.
void SetShadowKeywords(ShaderKeywordSet& keywords, int lightType, int shadowType, bool screenSpace,
                       bool softAllowed)
{
    const ShadowKeywordIndices& k = Keywords();
    Set(keywords, k.off, false);
    Set(keywords, k.soft, shadowType == 2 && softAllowed);
    Set(keywords, k.native, false);
    const QualitySetting* quality = GetCurrentShadowQuality();
    Set(keywords, k.splitSpheres,
        lightType == kLightDirectional && shadowType != 0 && quality != nullptr &&
            quality->shadowProjection == 1);
    for (int index : {k.off, k.depth, k.screen, k.cube, k.native})
        Set(keywords, index, false);
    const bool native = GetGraphicsCaps().hasShadowSamplers;
    if (screenSpace)
    {
        Set(keywords, k.screen, true);
        // In screen space the native keyword is set only while cascades are off; point lights
        // never get it.
        if (native && !AreCascadedShadowMapsOn())
            Set(keywords, k.native, true);
    }
    else if (lightType == kLightPoint)
    {
        Set(keywords, k.cube, true);
    }
    else
    {
        Set(keywords, k.depth, true);
        if (native)
            Set(keywords, k.native, true);
    }
}

void SetShadowsOffKeywords(ShaderKeywordSet& keywords)
{
    const ShadowKeywordIndices& k = Keywords();
    for (int index : {k.off, k.depth, k.screen, k.cube, k.soft, k.splitSpheres, k.native, k.singleCascade})
        Set(keywords, index, false);
    Set(keywords, k.off, true);
}

void SetCascadeShaderParams(BuiltinShaderParamValues& values, const Matrix4x4f cascadeMatrices[4],
                            int cascadeCount, const float splitDistances[5], const Vector4f splitSpheres[4],
                            ShaderKeywordSet& keywords)
{
    // Starts at 1: the matrix of cascade 0 is not written here, though its scale is used below.
    // All four matrices and spheres are read whatever cascadeCount is, so unused entries must hold
    // valid values.
    for (int k = 1; k < 4; ++k)
        values.GetMatrix(static_cast<BuiltinShaderMatrixParam>(kShadowMatWorldToShadow0 + k)) =
            cascadeMatrices[k];
    // Near and far are the same list shifted by one, so each cascade ends where the next begins.
    // Distances 0.3, 10, 30, 60, 150 give near (0.3, 10, 30, 60) and far (10, 30, 60, 150).
    values.GetVector(static_cast<BuiltinShaderVectorParam>(kShadowVecLightSplitsNear)) =
        Vector4f(splitDistances[0], splitDistances[1], splitDistances[2], splitDistances[3]);
    values.GetVector(static_cast<BuiltinShaderVectorParam>(kShadowVecLightSplitsFar)) =
        Vector4f(splitDistances[1], splitDistances[2], splitDistances[3], splitDistances[4]);
    for (int k = 0; k < 4; ++k)
        values.GetVector(static_cast<BuiltinShaderVectorParam>(kShadowVecSplitSpheres0 + k)) =
            splitSpheres[k];
    // The w values are copied as they are; nothing is squared here.
    values.GetVector(static_cast<BuiltinShaderVectorParam>(kShadowVecSplitSqRadii)) =
        Vector4f(splitSpheres[0].w, splitSpheres[1].w, splitSpheres[2].w, splitSpheres[3].w);
    // Scales are relative to cascade 0, which keeps 1. Column lengths of 0.1 and 0.025 give
    // cascade 1 a scale of about 4. The small addend keeps the division finite for a zero matrix.
    const float first = ColumnLength(cascadeMatrices[0]) + 1e-6f;
    Vector4f scales(1.0f, 1.0f, 1.0f, 1.0f);
    for (int k = 1; k < 4; ++k)
        scales[k] = first / (ColumnLength(cascadeMatrices[k]) + 1e-6f);
    values.GetVector(static_cast<BuiltinShaderVectorParam>(kShadowVecCascadeScales)) = scales;
    Set(keywords, Keywords().singleCascade, cascadeCount < 2);
}

float ComputeShadowFadeSphere(const Camera& camera, Vector4f& sphere, float& shadowDistance,
                              float& cullDistance)
{
    // Both distances and the centre get the camera's values before the stable-fit call, so they
    // are set whatever it returns.
    shadowDistance = cullDistance = camera.GetShadowDistance();
    Vector3f centre = camera.GetCameraToWorldMatrix().GetPosition();
    const bool stable = ComputeStableFitCullSphere(camera, centre, cullDistance);
    const float type = stable ? 1.0f : 0.0f;
    sphere = Vector4f(centre.x, centre.y, centre.z, type);
    return type;
}

void ComputeShadowFadeVector(float cameraFar, Vector4f& vector, float strength, float shadowDistance,
                             float cullDistance)
{
    // Without a distance, z 0 and w 1 make the fade term constant, and the divisions below by a
    // zero distance are avoided.
    if (cullDistance <= 0.0f || shadowDistance <= 0.0f)
    {
        vector = Vector4f(1.0f - strength, std::numeric_limits<float>::infinity(), 0.0f, 1.0f);
        return;
    }
    // Distance x z + w runs from 0 at start to 1 at the cull distance. For a cull distance of 100
    // and a shadow distance of 50, start is 90, z is 0.1 and w is -9, so 90 gives 0, 95 gives 0.5
    // and 100 gives 1.
    const float start = cullDistance - 0.2f * shadowDistance;
    vector.x = 1.0f - strength;
    vector.y = cameraFar / shadowDistance;
    vector.z = 1.0f / (cullDistance - start);
    vector.w = -start * vector.z;
}
