#pragma once

// GlobalFog: fog over the rendered image by distance and by height. One
// full-screen quad carries in each corner the index of the view-frustum
// corner ray through it, so the fog pass rebuilds every pixel's world
// position from the depth texture. Only the material persists between
// frames. Main thread only.

#include "scripts/ImageEffects/CameraImageEffect.h"

namespace image_effects
{
class GlobalFog : public CameraImageEffect
{
    ZEMBLA_CLASS(GlobalFog, CameraImageEffect)
public:
    void Ctor();
    bool PrepareResources() override;
    void Main() override;
    // Destroys the material at once (the next PrepareResources makes a new one).
    virtual void OnDisable();
    virtual void OnDestroy();
    void OnRenderImage(zembla::Ref<OrvexEngine::RenderTexture> source,
                       zembla::Ref<OrvexEngine::RenderTexture> destination);

    // Draws source into destination (null: the screen) with the material's
    // pass, as one quad whose corners carry their frustum-corner row in z:
    // 3 bottom left, 2 bottom right, 1 top right, 0 top left.
    static void DrawFrustumQuad(zembla::Ref<OrvexEngine::RenderTexture> source,
                                zembla::Ref<OrvexEngine::RenderTexture> destination,
                                zembla::Ref<OrvexEngine::Material> material, int32_t pass);

    int32_t fogKind;
    float nearCopy;
    float farCopy;
    float fovCopy;
    float aspectCopy;
    float fogStart;
    float density;
    float heightFalloff;
    float baseHeight;
    OrvexEngine::Color fogColor;
    zembla::Ref<OrvexEngine::Shader> fogPassShader;
    zembla::Ref<OrvexEngine::Material> fogPassMaterial;
};
} // namespace image_effects
