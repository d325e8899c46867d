#pragma once

// Blur and Glow: the older cone blur. The image is reduced to a quarter of
// its width and height with a four-tap filter, then blurred by four-tap
// "cone" passes whose taps spread further on each pass (offset
// iteration x spreadStep + 0.5 texels). Blur writes the blurred quarter image
// to the destination; Glow copies the source and adds the blurred, tinted
// image on top.
//
// Blur keeps one material for every Blur component (made from the shader of
// the first one that needs it, destroyed when any of them is disabled); each
// Glow owns its three materials. Main thread only.

#include "managed/OrvexEngine/Component.h"
#include "managed/OrvexEngine/Material.h"
#include "managed/OrvexEngine/Math/Color.h"
#include "managed/OrvexEngine/Math/Vector.h"
#include "managed/OrvexEngine/RenderTexture.h"

namespace image_effects
{
// The texel offset of a cone pass.
float ConeOffset(int32_t iteration, float spreadStep);

class Blur : public OrvexEngine::MonoBehaviour
{
    ZEMBLA_CLASS(Blur, OrvexEngine::MonoBehaviour)
public:
    void Ctor();
    void Start();
    void OnDisable();
    void OnRenderImage(zembla::Ref<OrvexEngine::RenderTexture> source,
                       zembla::Ref<OrvexEngine::RenderTexture> destination);
    // The shared material, made from this component's coneShader when missing.
    zembla::Ref<OrvexEngine::Material> get_material();

    int32_t coneIterations;
    float spreadStep;
    zembla::Ref<OrvexEngine::Shader> coneShader;

    static zembla::Ref<OrvexEngine::Material> s_Material;
    // The four tap offsets handed to every multi-tap blit, reused frame to frame.
    static zembla::Ref<zembla::Array<OrvexEngine::Vector2>> s_Taps;

private:
    void ConePass(zembla::Ref<OrvexEngine::RenderTexture> source,
                  zembla::Ref<OrvexEngine::RenderTexture> destination, int32_t iteration);
    void Reduce(zembla::Ref<OrvexEngine::RenderTexture> source,
                zembla::Ref<OrvexEngine::RenderTexture> destination);
};

class Glow : public OrvexEngine::MonoBehaviour
{
    ZEMBLA_CLASS(Glow, OrvexEngine::MonoBehaviour)
public:
    void Ctor();
    void Start();
    void OnDisable();
    // The same release: the start check goes on making materials after a
    // failed one has switched the component off.
    void OnDestroy();
    void OnRenderImage(zembla::Ref<OrvexEngine::RenderTexture> source,
                       zembla::Ref<OrvexEngine::RenderTexture> destination);
    zembla::Ref<OrvexEngine::Material> get_compositeMaterial();
    zembla::Ref<OrvexEngine::Material> get_blurMaterial();
    zembla::Ref<OrvexEngine::Material> get_downsampleMaterial();

    float glowStrength;
    int32_t coneIterations;
    float spreadStep;
    OrvexEngine::Color glowColor;
    zembla::Ref<OrvexEngine::Shader> addShader;
    zembla::Ref<OrvexEngine::Material> compositeMaterial;
    zembla::Ref<OrvexEngine::Shader> coneShader;
    zembla::Ref<OrvexEngine::Material> blurMaterial;
    zembla::Ref<OrvexEngine::Shader> reduceShader;
    zembla::Ref<OrvexEngine::Material> downsampleMaterial;
    zembla::Ref<zembla::Array<OrvexEngine::Vector2>> taps;

private:
    void ConePass(zembla::Ref<OrvexEngine::RenderTexture> source,
                  zembla::Ref<OrvexEngine::RenderTexture> destination, int32_t iteration);
    void Reduce(zembla::Ref<OrvexEngine::RenderTexture> source,
                zembla::Ref<OrvexEngine::RenderTexture> destination);
    void Composite(zembla::Ref<OrvexEngine::RenderTexture> source,
                   zembla::Ref<OrvexEngine::RenderTexture> destination);
};
} // namespace image_effects
