#pragma once

// NoiseAndScratches: animated film grain and scratches over the camera
// image. Two tiling textures carry the patterns; each frame random offsets
// and strengths go to one of two shaders, an RGB one and a luminance-chroma
// one (used unless monochromeNoise is set or it cannot run here). The
// settings are kept within their ranges and written back every frame. The
// two materials are the component's own and go when it is disabled. Main
// thread only.

#include "managed/OrvexEngine/Component.h"
#include "managed/OrvexEngine/Material.h"
#include "managed/OrvexEngine/RenderTexture.h"

namespace image_effects
{
class NoiseAndScratches : public OrvexEngine::MonoBehaviour
{
    ZEMBLA_CLASS(NoiseAndScratches, OrvexEngine::MonoBehaviour)
public:
    void Ctor();
    void Start();
    void OnDisable();
    void OnRenderImage(zembla::Ref<OrvexEngine::RenderTexture> source,
                       zembla::Ref<OrvexEngine::RenderTexture> destination);
    // The material of the frame, making the ones that are missing.
    zembla::Ref<OrvexEngine::Material> get_material();
    void SanitizeParameters();

    bool monochromeNoise;
    bool yuvUnsupported;
    float grainStrengthMin;
    float grainStrengthMax;
    float grainPixelSize;
    float scratchStrengthMin;
    float scratchStrengthMax;
    float scratchRate;
    float scratchWobble;
    zembla::Ref<OrvexEngine::Texture> grainPattern;
    zembla::Ref<OrvexEngine::Texture> scratchPattern;
    zembla::Ref<OrvexEngine::Shader> rgbShader;
    zembla::Ref<OrvexEngine::Shader> yuvShader;
    zembla::Ref<OrvexEngine::Material> rgbMaterial;
    zembla::Ref<OrvexEngine::Material> yuvMaterial;
    float scratchTimer;
    float scratchOffsetX;
    float scratchOffsetY;
};
} // namespace image_effects
