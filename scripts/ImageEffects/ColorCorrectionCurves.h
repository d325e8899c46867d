#pragma once

// ColorCorrectionCurves: remaps the red, green and blue channels through
// curves baked into ramp textures (optionally blending toward a second set
// of curves by depth), adjusts saturation, and can replace one selected
// colour by another in a second pass. The ramps are baked once after start
// and on UpdateRamps. The materials and ramps are owned by the component and
// go when it is disabled or destroyed (the ramps are baked again on the next
// frame after re-enabling). Main thread only.

#include "managed/OrvexEngine/Math/AnimationCurve.h"
#include "managed/OrvexEngine/Texture2D.h"
#include "scripts/ImageEffects/CameraImageEffect.h"

namespace image_effects
{
class ColorCorrectionCurves : public CameraImageEffect
{
    ZEMBLA_CLASS(ColorCorrectionCurves, CameraImageEffect)
public:
    void Ctor();
    void Start() override;
    bool PrepareResources() override;
    void Main() override;
    virtual void RebuildRamps();
    void UpdateRamps();
    virtual void OnDisable();
    virtual void OnDestroy();
    void OnRenderImage(zembla::Ref<OrvexEngine::RenderTexture> source,
                       zembla::Ref<OrvexEngine::RenderTexture> destination);

    zembla::Ref<OrvexEngine::AnimationCurve> redCurve;
    zembla::Ref<OrvexEngine::AnimationCurve> greenCurve;
    zembla::Ref<OrvexEngine::AnimationCurve> blueCurve;
    bool useDepthCorrection;
    zembla::Ref<OrvexEngine::AnimationCurve> depthCurve;
    zembla::Ref<OrvexEngine::AnimationCurve> depthRedCurve;
    zembla::Ref<OrvexEngine::AnimationCurve> depthGreenCurve;
    zembla::Ref<OrvexEngine::AnimationCurve> depthBlueCurve;
    zembla::Ref<OrvexEngine::Material> simpleMaterial;
    zembla::Ref<OrvexEngine::Material> depthMaterial;
    zembla::Ref<OrvexEngine::Material> selectiveMaterial;
    zembla::Ref<OrvexEngine::Texture2D> rgbRamp;
    zembla::Ref<OrvexEngine::Texture2D> rgbDepthRamp;
    zembla::Ref<OrvexEngine::Texture2D> depthRamp;
    float saturation;
    bool selectiveCorrection;
    OrvexEngine::Color selectiveFromColor;
    OrvexEngine::Color selectiveToColor;
    int32_t curveMode;
    zembla::Ref<OrvexEngine::Shader> depthCurvesShader;
    zembla::Ref<OrvexEngine::Shader> simpleCurvesShader;
    zembla::Ref<OrvexEngine::Shader> selectiveShader;
    bool rebuildPending;
};
} // namespace image_effects
