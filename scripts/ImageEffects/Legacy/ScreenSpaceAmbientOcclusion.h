#pragma once

// ScreenSpaceAmbientOcclusion: darkens creases and corners from the camera's
// depth-and-normals texture with one five-pass shader: passes 0 to 2 compute
// occlusion with few, more and most samples into a reduced buffer, pass 3 is
// a one-dimensional blur (run across, then down, at full size) and pass 4
// composites the occlusion over the image. The support decision is made at
// start; the settings are kept within their ranges and written back every
// frame. The material is the component's own and goes when it is disabled.
// Main thread only.

#include "managed/OrvexEngine/Component.h"
#include "managed/OrvexEngine/Material.h"
#include "managed/OrvexEngine/RenderTexture.h"
#include "managed/OrvexEngine/Texture2D.h"

namespace image_effects
{
class ScreenSpaceAmbientOcclusion : public OrvexEngine::MonoBehaviour
{
    ZEMBLA_CLASS(ScreenSpaceAmbientOcclusion, OrvexEngine::MonoBehaviour)
public:
    static constexpr int32_t kPassCount = 5;
    static constexpr int32_t kBlurPass = 3;
    static constexpr int32_t kCompositePass = 4;

    void Ctor();
    void Start();
    void OnEnable();
    void OnDisable();
    void OnRenderImage(zembla::Ref<OrvexEngine::RenderTexture> source,
                       zembla::Ref<OrvexEngine::RenderTexture> destination);
    static zembla::Ref<OrvexEngine::Material> CreateMaterial(zembla::Ref<OrvexEngine::Shader> shader);
    static void DestroyMaterial(zembla::Ref<OrvexEngine::Material> material);
    void CreateMaterials();
    void ClampSettings();

    float occlusionRadius;
    int32_t sampleLevel;
    float occlusionStrength;
    int32_t blurWidth;
    int32_t downsampleFactor;
    float depthFalloff;
    float minDepthDelta;
    zembla::Ref<OrvexEngine::Shader> occlusionShader;
    zembla::Ref<OrvexEngine::Material> occlusionMaterial;
    zembla::Ref<OrvexEngine::Texture2D> noiseTexture;
    bool occlusionSupported;
};
} // namespace image_effects
