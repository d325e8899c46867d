#pragma once

// BlurOptimized: blurs the whole image cheaply. One reduction pass to a
// power-of-two fraction of the size, then separable (vertical, then
// horizontal) iterations whose tap spacing grows by one texel each, then an
// upscaling copy into the destination. Only the material persists between
// frames; every temporary goes back within the image callback. Main thread
// only.

#include "scripts/ImageEffects/CameraImageEffect.h"

namespace image_effects
{
// The work size of one side: the source side shifted right by the shift
// count as the script language takes it (modulo 32, so a negative or large
// count never shifts by an undefined amount), and never less than 1.
int32_t ShiftedWorkSize(int32_t sourceSize, int32_t downsampleShift);

class BlurOptimized : public CameraImageEffect
{
    ZEMBLA_CLASS(BlurOptimized, CameraImageEffect)
public:
    void Ctor();
    bool PrepareResources() override;
    void Main() override;
    // Destroys the material at once (the next PrepareResources makes a new one).
    virtual void OnDisable();
    void OnRenderImage(zembla::Ref<OrvexEngine::RenderTexture> source,
                       zembla::Ref<OrvexEngine::RenderTexture> destination);

    int32_t downsampleShift;
    float blurSize;
    int32_t blurIterations;
    int32_t blurKind;
    zembla::Ref<OrvexEngine::Shader> blurShader;
    zembla::Ref<OrvexEngine::Material> blurMaterial;
};
} // namespace image_effects
