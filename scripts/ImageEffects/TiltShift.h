#pragma once

// TiltShift: blurs the image in one lens-blur pass chosen by the focus shape
// and the quality, optionally at a reduced size and then composited at full
// size. Only the material persists between frames. Main thread only.

#include "scripts/ImageEffects/CameraImageEffect.h"

namespace image_effects
{
class TiltShift : public CameraImageEffect
{
    ZEMBLA_CLASS(TiltShift, CameraImageEffect)
public:
    void Ctor();
    bool PrepareResources() override;
    void Main() override;
    // Destroys the material at once.
    virtual void OnDisable();
    virtual void OnDestroy();
    void OnRenderImage(zembla::Ref<OrvexEngine::RenderTexture> source,
                       zembla::Ref<OrvexEngine::RenderTexture> destination);

    // The size of a reduced target: the extent shifted right by the
    // reduction taken modulo 32 (as the script language shifts), and never
    // below one texel.
    static int32_t ReducedExtent(int32_t extent, int32_t reduction);

    int32_t focusShape;
    int32_t blurQuality;
    float blurredArea;
    float blurRadiusLimit;
    int32_t sizeReduction;
    zembla::Ref<OrvexEngine::Shader> lensBlurShader;
    zembla::Ref<OrvexEngine::Material> lensBlurMaterial;
};
} // namespace image_effects
