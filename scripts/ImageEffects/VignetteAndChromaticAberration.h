#pragma once

// VignetteAndChromaticAberration: darkens and optionally blurs the image
// toward its borders (the vignette pre-pass, skipped when both amounts are
// 0), then shifts the colour channels apart toward the borders in one of two
// aberration passes. Only the three materials persist between frames. Main
// thread only.

#include "scripts/ImageEffects/CameraImageEffect.h"

namespace image_effects
{
class VignetteAndChromaticAberration : public CameraImageEffect
{
    ZEMBLA_CLASS(VignetteAndChromaticAberration, CameraImageEffect)
public:
    void Ctor();
    bool PrepareResources() override;
    void Main() override;
    // Destroys the three materials at once.
    virtual void OnDisable();
    virtual void OnDestroy();
    void OnRenderImage(zembla::Ref<OrvexEngine::RenderTexture> source,
                       zembla::Ref<OrvexEngine::RenderTexture> destination);

    int32_t aberrationMode;
    float darkening;
    float channelShift;
    float axialShift;
    float edgeBlur;
    float edgeBlurStep;
    float lumaWeight;
    float shiftDistance;
    zembla::Ref<OrvexEngine::Shader> darkenShader;
    zembla::Ref<OrvexEngine::Material> darkenMaterial;
    zembla::Ref<OrvexEngine::Shader> blurShader;
    zembla::Ref<OrvexEngine::Material> blurMaterial;
    zembla::Ref<OrvexEngine::Shader> aberrationShader;
    zembla::Ref<OrvexEngine::Material> aberrationMaterial;
};
} // namespace image_effects
