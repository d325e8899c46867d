#pragma once

// ContrastEnhance: raises local contrast by unsharp masking. A quarter-size
// copy of the image is blurred, vertically then horizontally, and a
// composite pass pushes each pixel away from its blurred neighbourhood where
// the two differ by more than the threshold. The two materials live with the
// component; every temporary goes back within the image callback. Main
// thread only.

#include "scripts/ImageEffects/CameraImageEffect.h"

namespace image_effects
{
class ContrastEnhance : public CameraImageEffect
{
    ZEMBLA_CLASS(ContrastEnhance, CameraImageEffect)
public:
    void Ctor();
    bool PrepareResources() override;
    void Main() override;
    // Destroys the two materials with the component.
    virtual void OnDestroy();
    void OnRenderImage(zembla::Ref<OrvexEngine::RenderTexture> source,
                       zembla::Ref<OrvexEngine::RenderTexture> destination);

    float enhanceIntensity;
    float enhanceThreshold;
    zembla::Ref<OrvexEngine::Material> blurMaterial;
    zembla::Ref<OrvexEngine::Material> compositeMaterial;
    float blurStep;
    zembla::Ref<OrvexEngine::Shader> separableBlurShader;
    zembla::Ref<OrvexEngine::Shader> compositeShader;
};
} // namespace image_effects
