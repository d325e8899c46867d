#pragma once

// LegacyDepthOfField: blurs the image by distance from a focal plane. A
// circle-of-confusion pass writes each texel's blur amount, the image is
// downsampled and blurred at two sizes and a composite mixes the sharp and
// blurred images; with the foreground passes the near side is blurred too,
// and bright spots can be splatted as textured bokeh quads, one per texel of
// a reduced target, through the shared screen quad meshes. The frame
// textures are temporaries held for one image callback; the materials are
// owned and go at disable, with the shared meshes. Main thread only.

#include "scripts/ImageEffects/CameraImageEffect.h"

namespace image_effects
{
class LegacyDepthOfField : public CameraImageEffect
{
    ZEMBLA_CLASS(LegacyDepthOfField, CameraImageEffect)
public:
    void Ctor();

    virtual void CreateEffectMaterials();
    bool PrepareResources() override;
    void OnEnable() override;
    virtual void OnDisable();
    virtual void OnDestroy();
    virtual float FocusFraction(float worldDistance);
    virtual int32_t MidDivider();
    virtual int32_t SmallDivider(int32_t divider);
    virtual void OnRenderImage(zembla::Ref<OrvexEngine::RenderTexture> source,
                               zembla::Ref<OrvexEngine::RenderTexture> destination);
    virtual void BlurTexture(zembla::Ref<OrvexEngine::RenderTexture> from,
                             zembla::Ref<OrvexEngine::RenderTexture> to, int32_t iterations, int32_t pass,
                             float spread);
    virtual void BlurNearTexture(zembla::Ref<OrvexEngine::RenderTexture> from,
                                 zembla::Ref<OrvexEngine::RenderTexture> to, int32_t iterations, int32_t pass,
                                 float spread);
    virtual void BlurFourWay(zembla::Ref<OrvexEngine::RenderTexture> from,
                             zembla::Ref<OrvexEngine::RenderTexture> to, int32_t pass, float spread,
                             zembla::Ref<OrvexEngine::RenderTexture> tmp);
    virtual void SmoothDownsample(zembla::Ref<OrvexEngine::RenderTexture> from,
                                  zembla::Ref<OrvexEngine::RenderTexture> to);
    virtual void SplatSprites(zembla::Ref<OrvexEngine::RenderTexture> bokehSource,
                              zembla::Ref<OrvexEngine::RenderTexture> accum,
                              zembla::Ref<OrvexEngine::RenderTexture> target);
    virtual void AcquireFrameTextures(bool blurForeground, zembla::Ref<OrvexEngine::RenderTexture> source,
                                      int32_t divider, int32_t lowDivider);
    virtual void ReleaseFrameTextures();
    void Main() override;

    int32_t passQuality;
    int32_t textureScale;
    bool simpleFocus;
    float focusDistance;
    float focusSmoothness;
    float manualFocusDistance;
    float manualNearCurve;
    float manualFarCurve;
    float activeNearCurve;
    float activeFarCurve;
    float focusFraction;
    zembla::Ref<OrvexEngine::Transform> focusTarget;
    float sharpZoneSize;
    int32_t smallBlurRepeats;
    float blurStep;
    float foregroundBias;
    zembla::Ref<OrvexEngine::Shader> gatherShader;
    zembla::Ref<OrvexEngine::Material> gatherMaterial;
    zembla::Ref<OrvexEngine::Shader> focusShader;
    zembla::Ref<OrvexEngine::Material> focusMaterial;
    bool showFocus;
    int32_t spriteLayers;
    float aspectRatio;
    float baseTexel;
    bool spritesEnabled;
    bool spritesSupported;
    zembla::Ref<OrvexEngine::Shader> spriteShader;
    zembla::Ref<OrvexEngine::Texture> spriteTexture;
    float spriteScale;
    float spriteIntensity;
    float spriteContrastLimit;
    float spriteBrightnessLimit;
    int32_t spriteTextureDivider;
    zembla::Ref<OrvexEngine::Material> spriteMaterial;

    zembla::Ref<OrvexEngine::RenderTexture> nearTexture;
    zembla::Ref<OrvexEngine::RenderTexture> midTexture;
    zembla::Ref<OrvexEngine::RenderTexture> defocusTexture;
    zembla::Ref<OrvexEngine::RenderTexture> smallTexture;
    zembla::Ref<OrvexEngine::RenderTexture> spriteTarget;
    zembla::Ref<OrvexEngine::RenderTexture> spriteSource;

    static int32_t downsamplePass;
    static float spriteBlurFactor;
};
} // namespace image_effects
