#pragma once

// OptimizedBloom: bright parts of the image glow, cheaply. The parts above
// the threshold go into a quarter- or half-size texture, are blurred a few
// times with widening spacing and are added back onto the image in one
// composite pass. Only the material persists between frames. Main thread
// only.

#include "scripts/ImageEffects/CameraImageEffect.h"

namespace image_effects
{
class OptimizedBloom : public CameraImageEffect
{
    ZEMBLA_CLASS(OptimizedBloom, CameraImageEffect)
public:
    void Ctor();
    bool PrepareResources() override;
    void Main() override;
    // Destroys the material at once (the next PrepareResources makes a new one).
    virtual void OnDisable();
    void OnRenderImage(zembla::Ref<OrvexEngine::RenderTexture> source,
                       zembla::Ref<OrvexEngine::RenderTexture> destination);

    float brightThreshold;
    float bloomStrength;
    float blurStep;
    int32_t textureQuality;
    int32_t blurRepeats;
    int32_t blurVariant;
    zembla::Ref<OrvexEngine::Shader> bloomShader;
    zembla::Ref<OrvexEngine::Material> bloomMaterial;
};
} // namespace image_effects
