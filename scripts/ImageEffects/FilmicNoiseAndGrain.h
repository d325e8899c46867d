#pragma once

// FilmicNoiseAndGrain: film grain over the image. A grid of screen quads,
// each textured with a randomly chosen texel cell of a noise texture, is
// blended into the image with separate strengths for dark, mid and bright
// tones; with noiseBlur the noise is drawn into a smaller texture first and
// blended in a second pass. Devices with compute-class support may use a
// second shader. Only the materials persist between frames. Main thread
// only.

#include "managed/OrvexEngine/Math/Vector.h"
#include "scripts/ImageEffects/CameraImageEffect.h"

namespace image_effects
{
class FilmicNoiseAndGrain : public CameraImageEffect
{
    ZEMBLA_CLASS(FilmicNoiseAndGrain, CameraImageEffect)
public:
    void Ctor();
    bool PrepareResources() override;
    void Main() override;
    // Destroys both materials at once.
    virtual void OnDisable();
    virtual void OnDestroy();
    void OnRenderImage(zembla::Ref<OrvexEngine::RenderTexture> source,
                       zembla::Ref<OrvexEngine::RenderTexture> destination);

    // Draws source into destination with the material's pass as a grid of
    // quads tilesAcross wide (columns outer, rows inner), each showing one
    // random texel cell of noise; two draws of the shared generator a quad.
    static void DrawNoiseTiles(zembla::Ref<OrvexEngine::RenderTexture> source,
                               zembla::Ref<OrvexEngine::RenderTexture> destination,
                               zembla::Ref<OrvexEngine::Material> material,
                               zembla::Ref<OrvexEngine::Texture> noise, int32_t pass);

    static float tilesAcross;

    float strength;
    float overallIntensity;
    float shadowIntensity;
    float highlightIntensity;
    float toneSplit;
    bool useComputeShader;
    float noiseBlur;
    bool greyNoise;
    OrvexEngine::Vector3 channelIntensities;
    OrvexEngine::Vector3 channelTiling;
    float greyTiling;
    int32_t noiseFilterMode;
    zembla::Ref<OrvexEngine::Texture> grainTexture;
    zembla::Ref<OrvexEngine::Shader> grainShader;
    zembla::Ref<OrvexEngine::Material> grainMaterial;
    zembla::Ref<OrvexEngine::Shader> computeGrainShader;
    zembla::Ref<OrvexEngine::Material> computeGrainMaterial;
};
} // namespace image_effects
