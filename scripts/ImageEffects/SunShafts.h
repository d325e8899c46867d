#pragma once

// SunShafts: masks the bright sky near the sun's place on screen into a
// smaller texture (from the depth texture, or from a render of the skybox
// alone), blurs the mask radially toward the sun in repeats of growing
// radius, and adds or screen-blends the tinted shafts onto the image. A sun
// behind the camera adds nothing. Only the two materials persist between
// frames. Main thread only.

#include "scripts/ImageEffects/CameraImageEffect.h"

namespace image_effects
{
class SunShafts : public CameraImageEffect
{
    ZEMBLA_CLASS(SunShafts, CameraImageEffect)
public:
    void Ctor();
    bool PrepareResources() override;
    void Main() override;
    // Destroys the materials at once.
    virtual void OnDisable();
    virtual void OnDestroy();
    void OnRenderImage(zembla::Ref<OrvexEngine::RenderTexture> source,
                       zembla::Ref<OrvexEngine::RenderTexture> destination);

    int32_t textureScale;
    int32_t screenBlend;
    zembla::Ref<OrvexEngine::Transform> sunAnchor;
    int32_t radialRepeats;
    OrvexEngine::Color shaftColor;
    float shaftBlurRadius;
    float shaftStrength;
    float skyboxMaskAmount;
    float shaftReach;
    bool maskFromDepth;
    zembla::Ref<OrvexEngine::Shader> shaftShader;
    zembla::Ref<OrvexEngine::Material> shaftMaterial;
    zembla::Ref<OrvexEngine::Shader> clearShader;
    zembla::Ref<OrvexEngine::Material> clearMaterial;
};
} // namespace image_effects
