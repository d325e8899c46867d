#pragma once

// Bloom: bright parts of the image glow, optionally with lens flares (ghost
// flares, anamorphic flares or both). Everything runs on quarter-size
// temporaries, in high dynamic range when the camera renders so; every
// temporary is taken and given back within one image callback, and only the
// four materials persist between frames, until the effect is disabled. Main thread only.

#include "managed/OrvexEngine/Math/Color.h"
#include "scripts/ImageEffects/CameraImageEffect.h"

namespace image_effects
{
class Bloom : public CameraImageEffect
{
    ZEMBLA_CLASS(Bloom, CameraImageEffect)
public:
    void Ctor();
    bool PrepareResources() override;
    void Main() override;
    // Destroys the four materials (remade by the next PrepareResources).
    virtual void OnDisable();
    // The same release: objects made while the effect was already switched
    // off go with it too.
    virtual void OnDestroy();
    void OnRenderImage(zembla::Ref<OrvexEngine::RenderTexture> source,
                       zembla::Ref<OrvexEngine::RenderTexture> destination);

    // The steps of the frame.
    virtual void BrightFilter(OrvexEngine::Color threshold, zembla::Ref<OrvexEngine::RenderTexture> from,
                              zembla::Ref<OrvexEngine::RenderTexture> to);
    virtual void BrightFilter(float threshold, zembla::Ref<OrvexEngine::RenderTexture> from,
                              zembla::Ref<OrvexEngine::RenderTexture> to);
    virtual void Vignette(zembla::Ref<OrvexEngine::RenderTexture> from,
                          zembla::Ref<OrvexEngine::RenderTexture> to);
    virtual void BlendFlares(zembla::Ref<OrvexEngine::RenderTexture> from,
                             zembla::Ref<OrvexEngine::RenderTexture> to);
    virtual void AddTo(float intensity, zembla::Ref<OrvexEngine::RenderTexture> from,
                       zembla::Ref<OrvexEngine::RenderTexture> to);
    void BlurBloom(const zembla::Ref<OrvexEngine::RenderTexture>& quarter,
                   zembla::Ref<OrvexEngine::RenderTexture>& secondQuarter, int32_t quarterWidth,
                   int32_t quarterHeight, int32_t format, float aspect);
    void StretchFlares(const zembla::Ref<OrvexEngine::RenderTexture>& quarter,
                       const zembla::Ref<OrvexEngine::RenderTexture>& flares,
                       const zembla::Ref<OrvexEngine::RenderTexture>& secondQuarter, float aspect);

    int32_t blendMode;
    int32_t hdrMode;
    bool hdrActive;
    float bloomSpread;
    int32_t quality;
    float bloomIntensity;
    float bloomThreshold;
    OrvexEngine::Color bloomThresholdColor;
    int32_t bloomBlurIterations;
    int32_t flareBlurIterations;
    float flareRotation;
    int32_t flareMode;
    float flareStretchWidth;
    float flareIntensity;
    float flareThreshold;
    float flareSaturation;
    OrvexEngine::Color flareColorA;
    OrvexEngine::Color flareColorB;
    OrvexEngine::Color flareColorC;
    OrvexEngine::Color flareColorD;
    zembla::Ref<OrvexEngine::Texture> flareVignetteMask;
    zembla::Ref<OrvexEngine::Shader> flareShader;
    zembla::Ref<OrvexEngine::Material> flareMaterial;
    zembla::Ref<OrvexEngine::Shader> blendShader;
    zembla::Ref<OrvexEngine::Material> blendMaterial;
    zembla::Ref<OrvexEngine::Shader> blurFlareShader;
    zembla::Ref<OrvexEngine::Material> blurFlareMaterial;
    zembla::Ref<OrvexEngine::Shader> brightPassShader;
    zembla::Ref<OrvexEngine::Material> brightPassMaterial;
};

// The HDR decision of a bloom frame: hdrMode 1 or 2 forces it on (where the
// device has half-float targets) or off; 0 follows a half-float source on a
// camera that renders in HDR.
bool BloomHdrActive(CameraImageEffect& effect, int32_t hdrMode, OrvexEngine::RenderTexture& source);
} // namespace image_effects
