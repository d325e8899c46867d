/*
 * Draws the frame in up to two stages. When edgeBlur or darkening is set, a pre-pass writes a
 * darkened image to a full-size temporary, mixing in a blurred half-size copy if edgeBlur asks for
 * it. The aberration pass then runs in every case, reading that temporary or else the source
 * directly. PrepareResources supplies the three materials both stages need, and OnDisable destroys
 * them.
 */
#include "scripts/ImageEffects/VignetteAndChromaticAberration.h"

#include "Platform/Zembla/ClassBuilder.h"
#include "managed/OrvexEngine/AttributeHelperEngine.h"
#include "managed/OrvexEngine/ComponentAttributes.h"
#include "managed/OrvexEngine/Graphics.h"
#include "managed/OrvexEngine/Math/Mathf.h"
#include "scripts/ImageEffects/EffectShaderProperties.h"
#include "scripts/ImageEffects/SeparableIterations.h"

#include <cmath>

namespace image_effects
{
using OrvexEngine::Graphics;
using OrvexEngine::RenderTexture;
using OrvexEngine::RenderTextureFormat;
using OrvexEngine::Vector4;
using zembla::Ref;

namespace
{
// Turns edgeBlurStep into a texture-coordinate offset: the default 0.75 becomes about 0.00146.
constexpr float kBlurUnit = 0.001953125f; // 1/512
constexpr int32_t kDownsamplePass = 0;
constexpr int32_t kSimpleAberrationPass = 1;
constexpr int32_t kAdvancedAberrationPass = 2;
constexpr int32_t kAdvancedMode = 1;
constexpr int32_t kBlurRounds = 2;

// An amount that is not a number counts as none.
bool IsSet(float amount)
{
    // NaN compares unequal to 0, so without the first test it would count as set. Negative amounts
    // do count as set.
    return !std::isnan(amount) && amount != 0.0f;
}
} // namespace

void VignetteAndChromaticAberration::Ctor()
{
    CameraImageEffect::Ctor();
    aberrationMode = 0;
    darkening = 0.375f;
    channelShift = 0.2f;
    axialShift = 0.5f;
    edgeBlur = 0.0f;
    edgeBlurStep = 0.75f;
    lumaWeight = 0.25f;
    shiftDistance = 2.5f;
}

bool VignetteAndChromaticAberration::PrepareResources()
{
    CheckPlatformSupport(false);
    darkenMaterial = RequireMaterial(darkenShader, darkenMaterial);
    blurMaterial = RequireMaterial(blurShader, blurMaterial);
    aberrationMaterial = RequireMaterial(aberrationShader, aberrationMaterial);
    if (!effectSupported)
        WarnUnsupported();
    return effectSupported;
}

void VignetteAndChromaticAberration::Main() {}

void VignetteAndChromaticAberration::OnDisable()
{
    DestroyOwned(darkenMaterial);
    DestroyOwned(blurMaterial);
    DestroyOwned(aberrationMaterial);
}

void VignetteAndChromaticAberration::OnDestroy()
{
    OnDisable();
}

void VignetteAndChromaticAberration::OnRenderImage(Ref<RenderTexture> source, Ref<RenderTexture> destination)
{
    if (!PrepareOrCopy(source, destination))
        return;
    const int32_t w = source->get_width();
    const int32_t h = source->get_height();
    const bool blurred = IsSet(edgeBlur);
    // Either amount is enough for the pre-pass. With darkening alone no half-size texture is taken
    // and half stays null.
    const bool prepass = blurred || IsSet(darkening);
    const RenderTextureFormat format = source->get_format();
    const ScreenEffectPropertyIDs& ids = GetScreenEffectPropertyIDs();
    const EffectPropertyIDs& shared = GetEffectPropertyIDs();

    Ref<RenderTexture> color;
    Ref<RenderTexture> half;
    if (prepass)
    {
        // The casts keep the fraction: 1920 by 1080 gives about 1.78, where integer division would
        // give 1.
        const float aspect = static_cast<float>(w) / static_cast<float>(h);
        color = RenderTexture::GetTemporary(w, h, 0, format);
        if (blurred)
        {
            half = RenderTexture::GetTemporary(w / 2, h / 2, 0, format);
            Graphics::Blit(source, half, aberrationMaterial, kDownsamplePass);
            // The blur answers the texture that holds its result, and half must be replaced by it:
            // both the vignette pass and the release at the end go by this variable.
            half = AspectBlurRounds(blurMaterial.Get(), shared.offsets, half, format,
                                    edgeBlurStep * kBlurUnit, aspect, kBlurRounds);
        }
        darkenMaterial->SetFloat(shared.intensity, darkening);
        darkenMaterial->SetFloat(ids.vignetteBlur, edgeBlur);
        darkenMaterial->SetTexture(ids.vignetteTex, half);
        Graphics::Blit(source, color, darkenMaterial, 0);
    }

    aberrationMaterial->SetFloat(ids.channelShift, channelShift);
    aberrationMaterial->SetFloat(ids.axialShift, axialShift);
    // The same distance in both directions: the default 2.5 is sent as -2.5 and 2.5.
    aberrationMaterial->SetVector(ids.blurDistance, Vector4(-shiftDistance, shiftDistance, 0.0f, 0.0f));
    // Sent as a reciprocal, so the default 0.25 becomes 4 and a smaller weight gives a larger
    // value. Zero and negative weights are raised to Epsilon, which keeps the divisor above 0.
    aberrationMaterial->SetFloat(ids.luminance,
                                 1.0f / OrvexEngine::Mathf::Max(OrvexEngine::Mathf::Epsilon, lumaWeight));

    Ref<RenderTexture> input = prepass ? color : source;
    // Shifted reads that fall outside the image then repeat the border texel and do not wrap to
    // the far side. Without the pre-pass this changes the wrap mode of the source itself.
    input->set_wrapMode(OrvexEngine::TextureWrapMode::Clamp);
    // Only mode 1 selects the advanced pass; any other value falls back to the simple one.
    Graphics::Blit(input, destination, aberrationMaterial,
                   aberrationMode == kAdvancedMode ? kAdvancedAberrationPass : kSimpleAberrationPass);

    // The null tests tell which temporaries this frame took. The release waits until here because
    // the last blit still reads color.
    if (!color.IsNull())
        RenderTexture::ReleaseTemporary(color);
    if (!half.IsNull())
        RenderTexture::ReleaseTemporary(half);
}

void ZemblaDescribe(zembla::ClassBuilder<VignetteAndChromaticAberration>& c)
{
    using V = VignetteAndChromaticAberration;
    constexpr uint32_t kPublic = zembla::kFieldAttrPublic;
    constexpr uint32_t kVirtual = zembla::kMethodAttrPublic | zembla::kMethodAttrVirtual;
    c.Name("", "VignetteAndChromaticAberration").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
    c.Attribute<OrvexEngine::RequiresComponentsAttribute>(&RequireCameraAttribute);
    c.Attribute<OrvexEngine::RunInEditModeAttribute>();
    c.Attribute<OrvexEngine::ComponentMenuAttribute>(
        "Image Effects/Camera/Vignette and Chromatic Aberration");
    ZEMBLA_FIELD(c, V, aberrationMode, kPublic);
    ZEMBLA_FIELD(c, V, darkening, kPublic);
    ZEMBLA_FIELD(c, V, channelShift, kPublic);
    ZEMBLA_FIELD(c, V, axialShift, kPublic);
    ZEMBLA_FIELD(c, V, edgeBlur, kPublic);
    ZEMBLA_FIELD(c, V, edgeBlurStep, kPublic);
    ZEMBLA_FIELD(c, V, lumaWeight, kPublic);
    ZEMBLA_FIELD(c, V, shiftDistance, kPublic);
    ZEMBLA_FIELD(c, V, darkenShader, kPublic);
    // The three materials are described as private and the shaders as public, so scripts set the
    // shaders and the effect manages the materials.
    ZEMBLA_FIELD(c, V, darkenMaterial, zembla::kFieldAttrPrivate);
    ZEMBLA_FIELD(c, V, blurShader, kPublic);
    ZEMBLA_FIELD(c, V, blurMaterial, zembla::kFieldAttrPrivate);
    ZEMBLA_FIELD(c, V, aberrationShader, kPublic);
    ZEMBLA_FIELD(c, V, aberrationMaterial, zembla::kFieldAttrPrivate);
    c.Method<&V::PrepareResources>("PrepareResources", kVirtual);
    c.Method<&V::OnRenderImage>("OnRenderImage", zembla::kMethodAttrPublic);
    c.Method<&V::OnDisable>("OnDisable", kVirtual);
    c.Method<&V::OnDestroy>("OnDestroy", kVirtual);
    c.Method<&V::Main>("Main", kVirtual);
}

ZEMBLA_REGISTER(VignetteAndChromaticAberration);
} // namespace image_effects
