#pragma once

// BloomAndFlares: the older bloom, kept for scenes that still use it. Bright
// parts of the image (optionally weighted by the source's alpha) glow on
// quarter-size temporaries, and a flag adds lens flares: ghost flares,
// anamorphic flares or both. Seven single-purpose shaders; no quality
// switch. Every temporary is taken and given back within one image
// callback; only the materials persist, until the effect is disabled. Main
// thread only.

#include "managed/OrvexEngine/Math/Color.h"
#include "scripts/ImageEffects/CameraImageEffect.h"

namespace image_effects
{
class BloomAndFlares : public CameraImageEffect
{
    ZEMBLA_CLASS(BloomAndFlares, CameraImageEffect)
public:
    void Ctor();
    bool PrepareResources() override;
    void Main() override;
    // Destroys the seven materials (remade by the next PrepareResources).
    virtual void OnDisable();
    virtual void OnDestroy();
    void OnRenderImage(zembla::Ref<OrvexEngine::RenderTexture> source,
                       zembla::Ref<OrvexEngine::RenderTexture> destination);

    // The steps of the frame.
    virtual void BrightFilter(float threshold, float alphaWeight,
                              zembla::Ref<OrvexEngine::RenderTexture> from,
                              zembla::Ref<OrvexEngine::RenderTexture> to);
    virtual void Vignette(float amount, zembla::Ref<OrvexEngine::RenderTexture> from,
                          zembla::Ref<OrvexEngine::RenderTexture> to);
    virtual void BlendFlares(zembla::Ref<OrvexEngine::RenderTexture> from,
                             zembla::Ref<OrvexEngine::RenderTexture> to);
    virtual void AddTo(float intensity, zembla::Ref<OrvexEngine::RenderTexture> from,
                       zembla::Ref<OrvexEngine::RenderTexture> to);

    int32_t blendMode;
    int32_t hdrMode;
    bool hdrActive;
    float bloomSpread;
    float alphaMaskWeight;
    float bloomIntensity;
    float bloomThreshold;
    int32_t bloomBlurIterations;
    bool flaresEnabled;
    int32_t flareBlurIterations;
    int32_t flareMode;
    float flareStretchWidth;
    float flareIntensity;
    float flareThreshold;
    OrvexEngine::Color flareColorA;
    OrvexEngine::Color flareColorB;
    OrvexEngine::Color flareColorC;
    OrvexEngine::Color flareColorD;
    zembla::Ref<OrvexEngine::Texture> flareVignetteMask;
    zembla::Ref<OrvexEngine::Shader> flareShader;
    zembla::Ref<OrvexEngine::Material> flareMaterial;
    zembla::Ref<OrvexEngine::Shader> vignetteShader;
    zembla::Ref<OrvexEngine::Material> vignetteMaterial;
    zembla::Ref<OrvexEngine::Shader> separableBlurShader;
    zembla::Ref<OrvexEngine::Material> separableBlurMaterial;
    zembla::Ref<OrvexEngine::Shader> addShader;
    zembla::Ref<OrvexEngine::Material> addMaterial;
    zembla::Ref<OrvexEngine::Shader> blendShader;
    zembla::Ref<OrvexEngine::Material> blendMaterial;
    zembla::Ref<OrvexEngine::Shader> anamorphicShader;
    zembla::Ref<OrvexEngine::Material> anamorphicMaterial;
    zembla::Ref<OrvexEngine::Shader> brightPassShader;
    zembla::Ref<OrvexEngine::Material> brightPassMaterial;
};

// The scale of the brightness above an LDR threshold t, 1 / (1 - t), so that
// what passes spans 0 .. 1; 0 for a threshold of 1 or more, above which no
// LDR value lies (rather than the infinity that turns 0 into NaN).
float BrightScale(float threshold);
} // namespace image_effects
