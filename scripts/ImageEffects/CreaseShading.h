#pragma once

// CreaseShading: shades creases of the scene. Each frame the camera's depth
// is written into a full-size colour texture, a half-size copy of it is
// blurred with a separable blur, and a composite pass shades the image from
// the difference between the sharp and the blurred depth. Only the three
// materials persist between frames. Main thread only.

#include "scripts/ImageEffects/CameraImageEffect.h"

namespace image_effects
{
class CreaseShading : public CameraImageEffect
{
    ZEMBLA_CLASS(CreaseShading, CameraImageEffect)
public:
    void Ctor();
    bool PrepareResources() override;
    void Main() override;
    // Destroys the three materials at once.
    virtual void OnDisable();
    virtual void OnDestroy();
    void OnRenderImage(zembla::Ref<OrvexEngine::RenderTexture> source,
                       zembla::Ref<OrvexEngine::RenderTexture> destination);

    float creaseStrength;
    int32_t blurRepeats;
    float blurStep;
    zembla::Ref<OrvexEngine::Shader> depthBlurShader;
    zembla::Ref<OrvexEngine::Material> depthBlurMaterial;
    zembla::Ref<OrvexEngine::Shader> depthCopyShader;
    zembla::Ref<OrvexEngine::Material> depthCopyMaterial;
    zembla::Ref<OrvexEngine::Shader> compositeShader;
    zembla::Ref<OrvexEngine::Material> compositeMaterial;
};
} // namespace image_effects
