#pragma once

// Fisheye: bends the image in one full-screen pass whose strength is
// corrected for the aspect ratio. Only the material persists between frames.
// Main thread only.

#include "scripts/ImageEffects/CameraImageEffect.h"

namespace image_effects
{
class Fisheye : public CameraImageEffect
{
    ZEMBLA_CLASS(Fisheye, CameraImageEffect)
public:
    void Ctor();
    bool PrepareResources() override;
    void Main() override;
    // Destroys the material at once.
    virtual void OnDisable();
    virtual void OnDestroy();
    void OnRenderImage(zembla::Ref<OrvexEngine::RenderTexture> source,
                       zembla::Ref<OrvexEngine::RenderTexture> destination);

    float bendX;
    float bendY;
    zembla::Ref<OrvexEngine::Shader> lensShader;
    zembla::Ref<OrvexEngine::Material> lensMaterial;
};
} // namespace image_effects
