/*
 * Lays film grain over a rendered image by covering the target with small quads, each taking a
 * random spot of a grain texture. OnRenderImage packs the settings into material vectors and calls
 * DrawNoiseTiles, which emits the quads in immediate mode. With noiseBlur above zero the grain
 * goes to a smaller temporary target first and a second pass blends it with the source; otherwise
 * it is drawn straight to the destination. PrepareResources obtains the materials this needs, and
 * OnDisable gives them up.
 */
#include "scripts/ImageEffects/FilmicNoiseAndGrain.h"

#include "Platform/Zembla/ClassBuilder.h"
#include "Platform/Zembla/ManagedThrow.h"
#include "managed/OrvexEngine/AttributeHelperEngine.h"
#include "managed/OrvexEngine/ComponentAttributes.h"
#include "managed/OrvexEngine/Debug.h"
#include "managed/OrvexEngine/Graphics.h"
#include "managed/OrvexEngine/Math/Mathf.h"
#include "managed/OrvexEngine/Random.h"
#include "managed/OrvexEngine/Time.h"
#include "scripts/ImageEffects/EffectShaderProperties.h"

#include <cmath>

namespace image_effects
{
using OrvexEngine::GL;
using OrvexEngine::Graphics;
using OrvexEngine::Material;
using OrvexEngine::Mathf;
using OrvexEngine::Object;
using OrvexEngine::RenderTexture;
using OrvexEngine::Vector3;
using OrvexEngine::Vector4;
using zembla::Ref;

namespace
{
constexpr const char* kMissingNoise =
    "Noise and grain (filmic): no grain texture is assigned; the image is passed through unchanged.";
constexpr float kTileDepth = 0.1f;
constexpr float kMaxNoiseBlur = 0.99f;

// The passes of the standard shader and of the compute-class one.
constexpr int32_t kDirectPass = 0;
// The standard shader has no grey passes, because grey noise is expressed through the vectors
// alone; the compute-class one has separate grey variants. Keep these indices below the pass
// counts in kEffectShaderSources, 3 and 5.
constexpr int32_t kBlurredBlendPass = 1;
constexpr int32_t kNoiseOnlyPass = 2;
constexpr int32_t kComputeDirectPass = 0;
constexpr int32_t kComputeGreyDirectPass = 1;
constexpr int32_t kComputeNoiseOnlyPass = 2;
constexpr int32_t kComputeGreyNoiseOnlyPass = 3;
constexpr int32_t kComputeBlurredBlendPass = 4;

Vector4 Direction(Vector3 v)
{
    return Vector4(v.x, v.y, v.z, 0.0f);
}

void Corner(float u, float v, float s, float t, float x, float y)
{
    // Coordinates come before GL::Vertex3, which emits the vertex with the current ones. Unit 0
    // addresses the noise texture, unit 1 the place within the quad.
    GL::MultiTexCoord2(0, u, v);
    GL::MultiTexCoord2(1, s, t);
    GL::Vertex3(x, y, kTileDepth);
}
} // namespace

// Works as the tile width in source pixels, not as a number of tiles: DrawNoiseTiles steps by
// tilesAcross / width. Being static, it applies to all instances.
float FilmicNoiseAndGrain::tilesAcross = 64.0f;

void FilmicNoiseAndGrain::Ctor()
{
    CameraImageEffect::Ctor();
    strength = 0.25f;
    overallIntensity = 0.5f;
    shadowIntensity = 1.0f;
    highlightIntensity = 1.0f;
    toneSplit = 0.2f;
    useComputeShader = false;
    noiseBlur = 0.0f;
    greyNoise = false;
    channelIntensities = Vector3(1.0f, 1.0f, 1.0f);
    channelTiling = Vector3(64.0f, 64.0f, 64.0f);
    greyTiling = 64.0f;
    noiseFilterMode = 1;
}

bool FilmicNoiseAndGrain::PrepareResources()
{
    CheckPlatformSupport(false);
    grainMaterial = RequireMaterial(grainShader, grainMaterial);
    // Same condition as in OnRenderImage, so the compute material is requested exactly when
    // drawing would pick it. Keep the two in step.
    if (useComputeShader && dx11Capable)
        computeGrainMaterial = RequireMaterial(computeGrainShader, computeGrainMaterial);
    if (!effectSupported)
        WarnUnsupported();
    return effectSupported;
}

void FilmicNoiseAndGrain::Main() {}

void FilmicNoiseAndGrain::OnDisable()
{
    DestroyOwned(grainMaterial);
    DestroyOwned(computeGrainMaterial);
}

void FilmicNoiseAndGrain::OnDestroy()
{
    // OnDisable may have run already, so DestroyOwned can be reached twice for the same field.
    OnDisable();
}

void FilmicNoiseAndGrain::OnRenderImage(Ref<RenderTexture> source, Ref<RenderTexture> destination)
{
    if (!PrepareOrCopy(source, destination))
        return;
    // Needed on the compute route too, where the texture is still bound and its width sets the
    // noise coordinates. The image is copied on before the warning, so the destination is filled.
    if (!Object::op_Implicit(grainTexture.Get()))
    {
        Graphics::Blit(source.Get(), destination);
        OrvexEngine::Debug::LogWarning(EffectLiteral(kMissingNoise), Ref<Object>(get_transform()));
        return;
    }
    // Writes the limited value back to the field. The upper bound keeps the scale factor below at
    // about 0.01 instead of zero.
    noiseBlur = Mathf::Clamp(noiseBlur, 0.0f, kMaxNoiseBlur);

    const bool compute = useComputeShader && dx11Capable;
    Ref<Material> material = compute ? computeGrainMaterial : grainMaterial;
    if (material.IsNull())
        zembla::RaiseNullReferenceException();
    const ScreenEffectPropertyIDs& ids = GetScreenEffectPropertyIDs();
    if (compute)
        material->SetFloat(ids.frameNumber, static_cast<float>(OrvexEngine::Time::get_frameCount()));
    else
    {
        // Repeat matters because a tile at the texture's last texel reaches coordinate 1, and a
        // random value of 1 goes beyond it. This changes the texture object itself, so its other
        // users see it too.
        grainTexture->set_wrapMode(OrvexEngine::TextureWrapMode::Repeat);
        grainTexture->set_filterMode(static_cast<OrvexEngine::FilterMode>(noiseFilterMode));
    }
    material->SetTexture(ids.noiseTex, grainTexture);
    material->SetVector(ids.noisePerChannel,
                        greyNoise ? Vector4(1.0f, 1.0f, 1.0f, 0.0f) : Direction(channelIntensities));
    material->SetVector(ids.noiseTiling, greyNoise ? Vector4(greyTiling, greyTiling, greyTiling, 0.0f)
                                                   : Direction(channelTiling));
    // With the default 0.2 this sends 0.2, 1.25 and -5. toneSplit must lie strictly between 0 and
    // 1, since either end divides by zero.
    material->SetVector(ids.midGrey, Vector4(toneSplit, 1.0f / (1.0f - toneSplit), -1.0f / toneSplit, 0.0f));
    // The defaults give 0.125, 0.25 and 0.25.
    material->SetVector(ids.noiseAmount, Vector4(overallIntensity * strength, shadowIntensity * strength,
                                                 highlightIntensity * strength, 0.0f));

    if (noiseBlur > Mathf::Epsilon)
    {
        // A blur of 0.5 turns a 1920 x 1080 source into a 960 x 540 noise target; enlarging that
        // again is what softens the grain.
        const float keep = 1.0f - noiseBlur;
        Ref<RenderTexture> rt =
            RenderTexture::GetTemporary(static_cast<int32_t>(static_cast<float>(source->get_width()) * keep),
                                        static_cast<int32_t>(static_cast<float>(source->get_height()) * keep),
                                        0, OrvexEngine::RenderTextureFormat::Default);
        const int32_t noisePass =
            compute ? (greyNoise ? kComputeGreyNoiseOnlyPass : kComputeNoiseOnlyPass) : kNoiseOnlyPass;
        DrawNoiseTiles(source, rt, material, grainTexture, noisePass);
        // Must follow the tile drawing, which still reads the grain texture. The next frame binds
        // the grain texture again before it draws.
        material->SetTexture(ids.noiseTex, rt);
        Graphics::Blit(source, destination, material, compute ? kComputeBlurredBlendPass : kBlurredBlendPass);
        RenderTexture::ReleaseTemporary(rt);
        return;
    }
    DrawNoiseTiles(source, destination, material, grainTexture,
                   compute ? (greyNoise ? kComputeGreyDirectPass : kComputeDirectPass) : kDirectPass);
}

void FilmicNoiseAndGrain::DrawNoiseTiles(Ref<RenderTexture> source, Ref<RenderTexture> destination,
                                         Ref<Material> material, Ref<OrvexEngine::Texture> noise,
                                         int32_t pass)
{
    if (material.IsNull() || source.IsNull() || noise.IsNull())
        zembla::RaiseNullReferenceException();
    // The destination stays the active target on return.
    RenderTexture::set_active(destination);
    material->set_mainTexture(source);
    GL::PushMatrix();
    GL::LoadOrtho();

    const float noiseSize = static_cast<float>(noise->get_width());
    const float sourceWidth = static_cast<float>(source->get_width());
    // For a 1920 x 1080 source stepX is 64 / 1920, about 0.033, and stepY is 64 / 1080, about
    // 0.059: some 30 columns and 17 rows of square tiles, the top row running past the edge.
    const float stepX = 1.0f / (sourceWidth / tilesAcross);
    const float stepY = stepX * sourceWidth / static_cast<float>(source->get_height());
    // Reduces to 1 / noiseSize, the width of one texel.
    const float tile = noiseSize / static_cast<float>(noise->get_width()) / noiseSize;

    // A refused pass draws nothing (and takes no random numbers).
    if (!material->SetPass(pass))
    {
        GL::PopMatrix();
        return;
    }
    GL::Begin(GL::QUADS);
    for (float x = 0.0f; x < 1.0f; x += stepX)
        for (float y = 0.0f; y < 1.0f; y += stepY)
        {
            // Snaps to a texel edge: with a width of 64, a random 0.3 gives floor(19.2) / 64 =
            // 19/64, and the tile ends at 20/64. v uses the width as well, so it matches texel
            // rows when the texture is square.
            const float u = std::floor(OrvexEngine::Random::Range(0.0f, 1.0f) * noiseSize) / noiseSize;
            const float v = std::floor(OrvexEngine::Random::Range(0.0f, 1.0f) * noiseSize) / noiseSize;
            Corner(u, v, 0.0f, 0.0f, x, y);
            Corner(u + tile, v, 1.0f, 0.0f, x + stepX, y);
            Corner(u + tile, v + tile, 1.0f, 1.0f, x + stepX, y + stepY);
            Corner(u, v + tile, 0.0f, 1.0f, x, y + stepY);
        }
    GL::End();
    GL::PopMatrix();
}

// Method names are registered as strings, so renaming a C++ method leaves the name the runtime
// sees unchanged until its string is edited too.
void ZemblaDescribe(zembla::ClassBuilder<FilmicNoiseAndGrain>& c)
{
    using N = FilmicNoiseAndGrain;
    constexpr uint32_t kPublic = zembla::kFieldAttrPublic;
    constexpr uint32_t kVirtual = zembla::kMethodAttrPublic | zembla::kMethodAttrVirtual;
    c.Name("", "FilmicNoiseAndGrain").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
    c.Attribute<OrvexEngine::RequiresComponentsAttribute>(&RequireCameraAttribute);
    c.Attribute<OrvexEngine::RunInEditModeAttribute>();
    c.Attribute<OrvexEngine::ComponentMenuAttribute>("Image Effects/Noise/Noise And Grain (Filmic)");
    ZEMBLA_FIELD(c, N, strength, kPublic);
    ZEMBLA_FIELD(c, N, overallIntensity, kPublic);
    ZEMBLA_FIELD(c, N, shadowIntensity, kPublic);
    ZEMBLA_FIELD(c, N, highlightIntensity, kPublic);
    ZEMBLA_FIELD(c, N, toneSplit, kPublic);
    ZEMBLA_FIELD(c, N, useComputeShader, kPublic);
    ZEMBLA_FIELD(c, N, noiseBlur, kPublic);
    ZEMBLA_FIELD(c, N, greyNoise, kPublic);
    ZEMBLA_FIELD(c, N, channelIntensities, kPublic);
    ZEMBLA_FIELD(c, N, channelTiling, kPublic);
    ZEMBLA_FIELD(c, N, greyTiling, kPublic);
    ZEMBLA_FIELD(c, N, noiseFilterMode, kPublic);
    ZEMBLA_FIELD(c, N, grainTexture, kPublic);
    ZEMBLA_FIELD(c, N, grainShader, kPublic);
    ZEMBLA_FIELD(c, N, grainMaterial, zembla::kFieldAttrPrivate);
    ZEMBLA_FIELD(c, N, computeGrainShader, kPublic);
    ZEMBLA_FIELD(c, N, computeGrainMaterial, zembla::kFieldAttrPrivate);
    c.StaticField("tilesAcross", &N::tilesAcross, zembla::kFieldAttrPrivate);
    c.Method<&N::PrepareResources>("PrepareResources", kVirtual);
    c.Method<&N::OnRenderImage>("OnRenderImage", zembla::kMethodAttrPublic);
    c.Method<&N::DrawNoiseTiles>("DrawNoiseTiles", zembla::kMethodAttrPublic | zembla::kMethodAttrStatic);
    c.Method<&N::OnDisable>("OnDisable", kVirtual);
    c.Method<&N::OnDestroy>("OnDestroy", kVirtual);
    c.Method<&N::Main>("Main", kVirtual);
}

ZEMBLA_REGISTER(FilmicNoiseAndGrain);
} // namespace image_effects
