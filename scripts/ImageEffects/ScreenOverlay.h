#pragma once

// ScreenOverlay: blends a texture over the whole image in one of five
// modes, one shader pass each: 0 additive, 1 screen, 2 multiply, 3 overlay,
// 4 alpha blend. Only the material persists between frames. Main thread
// only.

#include "scripts/ImageEffects/CameraImageEffect.h"

namespace image_effects
{
class ScreenOverlay : public CameraImageEffect
{
    ZEMBLA_CLASS(ScreenOverlay, CameraImageEffect)
public:
    void Ctor();
    bool PrepareResources() override;
    void Main() override;
    // Destroys the material at once.
    virtual void OnDisable();
    virtual void OnDestroy();
    void OnRenderImage(zembla::Ref<OrvexEngine::RenderTexture> source,
                       zembla::Ref<OrvexEngine::RenderTexture> destination);

    // The blend mode, used as the pass as it stands: a value past the
    // shader's passes is refused by the blit, which draws nothing.
    int32_t blendKind;
    float overlayStrength;
    zembla::Ref<OrvexEngine::Texture> overlayImage;
    zembla::Ref<OrvexEngine::Shader> overlayPassShader;
    zembla::Ref<OrvexEngine::Material> overlayPassMaterial;
};
} // namespace image_effects
