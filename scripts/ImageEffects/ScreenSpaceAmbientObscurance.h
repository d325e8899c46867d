#pragma once

// ScreenSpaceAmbientObscurance: darkens occluded parts of the image from the
// camera's depth, rebuilding view-space positions from the projection. The
// obscurance is computed at the source size shifted right by
// downsampleShift (taken modulo 32, at least one texel), brought back to
// full size when reduced, blurred along x then y blurPasses times, and
// composited over the image. Only the material persists between frames.
// Main thread only.

#include "managed/OrvexEngine/Texture2D.h"
#include "scripts/ImageEffects/CameraImageEffect.h"

namespace image_effects
{
class ScreenSpaceAmbientObscurance : public CameraImageEffect
{
    ZEMBLA_CLASS(ScreenSpaceAmbientObscurance, CameraImageEffect)
public:
    void Ctor();
    bool PrepareResources() override;
    void Main() override;
    // Destroys the material at once.
    virtual void OnDisable();
    virtual void OnDestroy();
    void OnRenderImage(zembla::Ref<OrvexEngine::RenderTexture> source,
                       zembla::Ref<OrvexEngine::RenderTexture> destination);

    float obscuranceIntensity;
    float sampleRadius;
    int32_t blurPasses;
    float blurFilterDistance;
    int32_t downsampleShift;
    zembla::Ref<OrvexEngine::Texture2D> randomTexture;
    zembla::Ref<OrvexEngine::Shader> obscuranceShader;
    zembla::Ref<OrvexEngine::Material> obscuranceMaterial;
};
} // namespace image_effects
