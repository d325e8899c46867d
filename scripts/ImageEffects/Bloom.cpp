/*
 * Draws a glow over the finished camera image, with optional lens flares. OnRenderImage shrinks
 * the source to a quarter of its width and height, keeps the bright parts, blurs them in
 * BlurBloom, runs the flare steps when flareIntensity is above zero, and combines the result with
 * the source. The steps pass a few quarter-size buffers back and forth, so the order of the calls
 * decides what each buffer holds. They also share four materials and leave their last settings in
 * them, so the composite has to set its values after the flares. PrepareResources fetches the
 * materials; OnDisable and OnDestroy release them.
 */
#include "scripts/ImageEffects/Bloom.h"

#include "Platform/Zembla/ClassBuilder.h"
#include "managed/OrvexEngine/Attributes.h"
#include "managed/OrvexEngine/AttributeHelperEngine.h"
#include "managed/OrvexEngine/ComponentAttributes.h"
#include "managed/OrvexEngine/Graphics.h"
#include "managed/OrvexEngine/Math/Mathf.h"
#include "scripts/ImageEffects/EffectShaderProperties.h"

#include <cmath>

namespace image_effects
{
using OrvexEngine::Camera;
using OrvexEngine::Color;
using OrvexEngine::Graphics;
using OrvexEngine::Material;
using OrvexEngine::Object;
using OrvexEngine::RenderTexture;
using OrvexEngine::RenderTextureFormat;
using OrvexEngine::Vector4;
using zembla::Ref;

namespace
{
// Blur offsets are counted in steps of 1/512 of the image rather than in texels, so the glow keeps
// its relative size when the resolution changes. A spread of 2.5 gives 2.5 / 512, about 0.0049 of
// the image height.
constexpr float kUnit = 1.0f / 512.0f;
constexpr int32_t kMinBlurIterations = 1;
constexpr int32_t kMaxBlurIterations = 10;

// Blend shader passes.
constexpr int32_t kBlendDownsample = 2;
constexpr int32_t kBlendVignette = 3;
constexpr int32_t kBlendReduce = 6;
constexpr int32_t kBlendVignetteInPlace = 7;
constexpr int32_t kBlendAdd = 9;
constexpr int32_t kBlendAccumulate = 10;
// The same number as the default blendMode, so with the defaults an HDR frame and an ordinary one
// are composited by the same pass.
constexpr int32_t kBlendHdrComposite = 1;
// Blur-and-flares passes.
constexpr int32_t kBlurStretch = 1;
constexpr int32_t kBlurFlareFirst = 2;
constexpr int32_t kBlurFlareSecond = 3;
constexpr int32_t kBlurSeparable = 4;
// Bright-pass passes.
constexpr int32_t kBrightScalar = 0;
constexpr int32_t kBrightColor = 1;

Ref<RenderTexture> Temporary(int32_t width, int32_t height, int32_t format)
{
    return RenderTexture::GetTemporary(width, height, 0, static_cast<RenderTextureFormat>(format));
}

void ClearToBlack(const Ref<RenderTexture>& target)
{
    Graphics::SetRenderTarget(target);
    OrvexEngine::GL::Clear(false, true, Color::get_black());
}
} // namespace

bool BloomHdrActive(CameraImageEffect& effect, int32_t hdrMode, RenderTexture& source)
{
    // Any nonzero mode is settled here without a look at the source or the camera; a value other
    // than 1 counts as off.
    if (hdrMode != 0)
        return hdrMode == 1 && effect.hdrSupported;
    // In mode 0 the format test comes first, so the camera is looked up only for a half-float
    // source.
    if (static_cast<int32_t>(source.get_format()) != kFormatHalf4)
        return false;
    Camera* camera = effect.GetComponent<Camera>();
    return camera != nullptr && camera->get_hdr() && effect.hdrSupported;
}

// Sets the values a new component starts with, after the base class has set its own.
// flareIntensity starts at 0, so OnRenderImage skips the flare steps until it is raised. The
// shaders, the materials and the vignette mask are not set here.
void Bloom::Ctor()
{
    CameraImageEffect::Ctor();
    blendMode = 1;
    hdrMode = 0;
    hdrActive = false;
    bloomSpread = 2.5f;
    quality = 1;
    bloomIntensity = 0.5f;
    bloomThreshold = 0.5f;
    bloomThresholdColor = Color::get_white();
    bloomBlurIterations = 2;
    flareBlurIterations = 2;
    flareRotation = 0.0f;
    flareMode = 1;
    flareStretchWidth = 2.5f;
    flareIntensity = 0.0f;
    flareThreshold = 0.3f;
    flareSaturation = 0.75f;
    flareColorA = Color(0.4f, 0.4f, 0.8f, 0.75f);
    flareColorB = Color(0.4f, 0.8f, 0.8f, 0.75f);
    flareColorC = Color(0.8f, 0.4f, 0.8f, 0.75f);
    flareColorD = Color(0.8f, 0.4f, 0.0f, 0.75f);
}

// Passes each current material back to RequireMaterial along with its shader and stores the
// result. effectSupported is read only after all four calls, so whatever they change in it counts
// in the result. A material added here needs a matching line in OnDisable.
bool Bloom::PrepareResources()
{
    CheckPlatformSupport(false);
    blendMaterial = RequireMaterial(blendShader, blendMaterial);
    flareMaterial = RequireMaterial(flareShader, flareMaterial);
    blurFlareMaterial = RequireMaterial(blurFlareShader, blurFlareMaterial);
    brightPassMaterial = RequireMaterial(brightPassShader, brightPassMaterial);
    if (!effectSupported)
        WarnUnsupported();
    return effectSupported;
}

void Bloom::Main() {}

void Bloom::OnDestroy()
{
    OnDisable();
}

void Bloom::OnDisable()
{
    DestroyOwned(blendMaterial);
    DestroyOwned(flareMaterial);
    DestroyOwned(blurFlareMaterial);
    DestroyOwned(brightPassMaterial);
}

// Thresholds each colour channel on its own. With the defaults, white times 0.5 reaches this
// overload as 0.5 in every colour channel.
void Bloom::BrightFilter(Color threshold, Ref<RenderTexture> from, Ref<RenderTexture> to)
{
    brightPassMaterial->SetVector(GetEffectPropertyIDs().threshold, Color::op_Implicit(threshold));
    Graphics::Blit(from, to, brightPassMaterial, kBrightColor);
}

// Writes the one threshold to all four components of the same shader property the colour overload
// uses, so nothing of an earlier colour threshold is left when both run in one frame.
void Bloom::BrightFilter(float threshold, Ref<RenderTexture> from, Ref<RenderTexture> to)
{
    brightPassMaterial->SetVector(GetEffectPropertyIDs().threshold,
                                  Vector4(threshold, threshold, threshold, threshold));
    Graphics::Blit(from, to, brightPassMaterial, kBrightScalar);
}

// Darkens the flares with flareVignetteMask. Without a mask the image still has to arrive in the
// target, so it is copied, unless both arguments are the same buffer and there is nothing to do.
void Bloom::Vignette(Ref<RenderTexture> from, Ref<RenderTexture> to)
{
    if (Object::op_Implicit(flareVignetteMask.Get()))
    {
        blendMaterial->SetTexture(GetEffectPropertyIDs().colorBuffer, flareVignetteMask);
        to->MarkRestoreExpected();
        // A buffer cannot reliably be read while it is being drawn to, so the in-place case passes
        // no source and uses a pass of its own. The ghost flares in OnRenderImage take this route.
        if (from.Get() == to.Get())
            Graphics::Blit(nullptr, to, blendMaterial, kBlendVignetteInPlace);
        else
            Graphics::Blit(from, to, blendMaterial, kBlendVignette);
    }
    else if (from.Get() != to.Get())
    {
        ClearToBlack(to);
        Graphics::Blit(from, to);
    }
}

// Draws the flares in four tints. The intensity scales all four components, alpha included: at
// 0.5, flareColorD (0.8, 0.4, 0, 0.75) is sent as (0.4, 0.2, 0, 0.375). The target is marked
// because the flares go on top of what it already holds.
void Bloom::BlendFlares(Ref<RenderTexture> from, Ref<RenderTexture> to)
{
    const EffectPropertyIDs& ids = GetEffectPropertyIDs();
    flareMaterial->SetVector(ids.colorA, Color::op_Implicit(flareColorA) * flareIntensity);
    flareMaterial->SetVector(ids.colorB, Color::op_Implicit(flareColorB) * flareIntensity);
    flareMaterial->SetVector(ids.colorC, Color::op_Implicit(flareColorC) * flareIntensity);
    flareMaterial->SetVector(ids.colorD, Color::op_Implicit(flareColorD) * flareIntensity);
    to->MarkRestoreExpected();
    Graphics::Blit(from, to, flareMaterial, -1);
}

// Leaves its intensity behind in blendMaterial, the property the final composite also uses, so
// OnRenderImage must set bloomIntensity after the last call of this.
void Bloom::AddTo(float intensity, Ref<RenderTexture> from, Ref<RenderTexture> to)
{
    blendMaterial->SetFloat(GetEffectPropertyIDs().intensity, intensity);
    to->MarkRestoreExpected();
    Graphics::Blit(from, to, blendMaterial, kBlendAdd);
}

// Blur, accumulating the iterations into the first quarter buffer at high quality.
void Bloom::BlurBloom(const Ref<RenderTexture>& quarter, Ref<RenderTexture>& secondQuarter,
                      int32_t quarterWidth, int32_t quarterHeight, int32_t format, float aspect)
{
    const EffectPropertyIDs& ids = GetEffectPropertyIDs();
    // The clamped count is written back to the field, so a setting of 0 reads 1 after the first
    // frame and 25 reads 10. At least one pass is needed at high quality, where the first
    // iteration fills the quarter buffer.
    bloomBlurIterations =
        OrvexEngine::Mathf::Clamp(bloomBlurIterations, kMinBlurIterations, kMaxBlurIterations);
    for (int32_t i = 0; i < bloomBlurIterations; ++i)
    {
        // Each iteration blurs a quarter step wider than the one before: with bloomSpread 2.5 the
        // spreads are 2.5, 3.125, 3.75 and so on.
        const float spread = (1.0f + static_cast<float>(i) * 0.25f) * bloomSpread;
        Ref<RenderTexture> blurred = Temporary(quarterWidth, quarterHeight, format);
        blurFlareMaterial->SetVector(ids.offsets, Vector4(0.0f, spread * kUnit, 0.0f, 0.0f));
        Graphics::Blit(secondQuarter, blurred, blurFlareMaterial, kBlurSeparable);
        RenderTexture::ReleaseTemporary(secondQuarter);
        // A fresh temporary takes the place of the released one in the caller's own reference,
        // which is why the parameter is a non-const reference. The caller must release whatever
        // buffer it refers to after the loop.
        secondQuarter = Temporary(quarterWidth, quarterHeight, format);
        // Dividing by the aspect makes the blur as wide as it is high on screen. For 1920 x 1080
        // the quarter buffer is 480 x 270; spread 2.5 gives 2.5 / 512 * 270, about 1.3 texels,
        // downwards, and 2.5 / 1.778 / 512 * 480, also about 1.3, across.
        blurFlareMaterial->SetVector(ids.offsets, Vector4(spread / aspect * kUnit, 0.0f, 0.0f, 0.0f));
        Graphics::Blit(blurred, secondQuarter, blurFlareMaterial, kBlurSeparable);
        RenderTexture::ReleaseTemporary(blurred);
        if (quality > 0)
        {
            // The quarter buffer still holds the reduced source at this point, so the first
            // iteration replaces it and only the later ones accumulate.
            if (i == 0)
            {
                ClearToBlack(quarter);
                Graphics::Blit(secondQuarter, quarter);
            }
            else
            {
                quarter->MarkRestoreExpected();
                Graphics::Blit(secondQuarter, quarter, blendMaterial, kBlendAccumulate);
            }
        }
    }
    // At high quality the sum of all iterations goes back into secondQuarter; otherwise
    // secondQuarter already holds the last and widest blur. Either way the caller finds the bloom
    // there.
    if (quality > 0)
    {
        ClearToBlack(secondQuarter);
        Graphics::Blit(quarter, secondQuarter, blendMaterial, kBlendReduce);
    }
}

// Anamorphic flares: the bright image stretched along the flare rotation,
// then vignetted and tinted unless only the stretch is asked for.
void Bloom::StretchFlares(const Ref<RenderTexture>& quarter, const Ref<RenderTexture>& flares,
                          const Ref<RenderTexture>& secondQuarter, float aspect)
{
    // Uses quarter and flares as scratch buffers in turn, so the old contents of both are lost.
    // The bloom in secondQuarter is only read until the final AddTo, which puts the finished
    // flares on top of it.
    const EffectPropertyIDs& ids = GetEffectPropertyIDs();
    // flareRotation is in radians. At 0 the direction is (1, 0), which gives horizontal streaks.
    const float cosine = std::cos(flareRotation);
    const float sine = std::sin(flareRotation);
    const float stretch = flareStretchWidth / aspect * kUnit;
    blurFlareMaterial->SetVector(ids.offsets, Vector4(cosine, sine, 0.0f, 0.0f));
    blurFlareMaterial->SetVector(ids.threshold, Vector4(flareThreshold, 1.0f, 0.0f, 0.0f));
    // The tint is scaled by its own alpha and by the intensity: the default colour A with
    // intensity 1 gives 0.4 * 0.75 = 0.3 for red and 0.6 for blue.
    blurFlareMaterial->SetVector(ids.tintColor,
                                 Color::op_Implicit(flareColorA) * flareColorA.a * flareIntensity);
    blurFlareMaterial->SetFloat(ids.saturation, flareSaturation);
    // The flares start from the blurred bright image (the flare
    // buffer holds nothing of this frame yet).
    quarter->DiscardContents();
    Graphics::Blit(secondQuarter, quarter, blurFlareMaterial, kBlurFlareFirst);
    flares->DiscardContents();
    Graphics::Blit(quarter, flares, blurFlareMaterial, kBlurFlareSecond);

    blurFlareMaterial->SetVector(ids.offsets, Vector4(cosine * stretch, sine * stretch, 0.0f, 0.0f));
    // Three stretch passes follow, each twice as wide as the last: 2.5, 5 and 10 with the default
    // width. An odd number of passes starting from flares leaves the result in quarter, where the
    // loop below expects it.
    blurFlareMaterial->SetFloat(ids.stretchWidth, flareStretchWidth);
    quarter->DiscardContents();
    Graphics::Blit(flares, quarter, blurFlareMaterial, kBlurStretch);
    blurFlareMaterial->SetFloat(ids.stretchWidth, flareStretchWidth * 2.0f);
    flares->DiscardContents();
    Graphics::Blit(quarter, flares, blurFlareMaterial, kBlurStretch);
    blurFlareMaterial->SetFloat(ids.stretchWidth, flareStretchWidth * 4.0f);
    quarter->DiscardContents();
    Graphics::Blit(flares, quarter, blurFlareMaterial, kBlurStretch);

    // Each round goes from quarter to flares and back, so the result is in quarter for any count,
    // including 0.
    for (int32_t i = 0; i < flareBlurIterations; ++i)
    {
        const float stretch2 = flareStretchWidth * 2.0f / aspect * kUnit;
        blurFlareMaterial->SetVector(ids.offsets, Vector4(cosine * stretch2, sine * stretch2, 0.0f, 0.0f));
        flares->DiscardContents();
        Graphics::Blit(quarter, flares, blurFlareMaterial, kBlurSeparable);
        blurFlareMaterial->SetVector(ids.offsets, Vector4(cosine * stretch2, sine * stretch2, 0.0f, 0.0f));
        quarter->DiscardContents();
        Graphics::Blit(flares, quarter, blurFlareMaterial, kBlurSeparable);
    }
    // This method runs only for a nonzero flareMode, so mode 1 gives the plain streaks and the
    // other modes add the tinted flares to them.
    if (flareMode != 1)
    {
        Vignette(quarter, flares);
        BlendFlares(flares, quarter);
    }
    AddTo(1.0f, quarter, secondQuarter);
}

void Bloom::OnRenderImage(Ref<RenderTexture> source, Ref<RenderTexture> destination)
{
    // No temporary has been taken yet, so this return has nothing to release.
    if (!PrepareOrCopy(source, destination))
        return;
    const EffectPropertyIDs& ids = GetEffectPropertyIDs();

    hdrActive = BloomHdrActive(*this, hdrMode, *source);

    const int32_t format = hdrActive ? kFormatHalf4 : kFormatDefault;
    const int32_t width = source->get_width();
    const int32_t height = source->get_height();
    const int32_t halfWidth = width / 2;
    const int32_t halfHeight = height / 2;
    const int32_t quarterWidth = width / 4;
    const int32_t quarterHeight = height / 4;
    const float aspect = static_cast<float>(width) / static_cast<float>(height);

    // Reduce the source to quarter size.
    Ref<RenderTexture> quarter = Temporary(quarterWidth, quarterHeight, format);
    Ref<RenderTexture> half = Temporary(halfWidth, halfHeight, format);
    // High quality reaches quarter size through two filtered downsamples and an extra buffer, low
    // quality through a plain copy to half size. A 1920 x 1080 source passes through 960 x 540 to
    // 480 x 270 in both cases.
    if (quality > 0)
    {
        Graphics::Blit(source, half, blendMaterial, kBlendDownsample);
        Ref<RenderTexture> reduced = Temporary(quarterWidth, quarterHeight, format);
        Graphics::Blit(half, reduced, blendMaterial, kBlendDownsample);
        Graphics::Blit(reduced, quarter, blendMaterial, kBlendReduce);
        RenderTexture::ReleaseTemporary(reduced);
    }
    else
    {
        Graphics::Blit(source, half);
        Graphics::Blit(half, quarter, blendMaterial, kBlendReduce);
    }
    RenderTexture::ReleaseTemporary(half);

    Ref<RenderTexture> secondQuarter = Temporary(quarterWidth, quarterHeight, format);
    BrightFilter(bloomThresholdColor * bloomThreshold, quarter, secondQuarter);

    // From here on secondQuarter may be another buffer than the one taken above, and quarter is
    // free for the flare steps to overwrite.
    BlurBloom(quarter, secondQuarter, quarterWidth, quarterHeight, format, aspect);

    if (flareIntensity > OrvexEngine::Mathf::Epsilon)
    {
        Ref<RenderTexture> flares = Temporary(quarterWidth, quarterHeight, format);
        if (flareMode != 0)
            StretchFlares(quarter, flares, secondQuarter, aspect);
        else
        {
            // The flare threshold applies to the already blurred bright image, so ghost flares
            // come only from areas that passed the bloom threshold first.
            BrightFilter(flareThreshold, secondQuarter, flares);
            if (quality > 0)
            {
                // This small blur is measured in texels, 1.5 of them each way, unlike the blurs
                // based on kUnit. For a height of 270 the offset is 1.5 / 270, about 0.0056.
                blurFlareMaterial->SetVector(
                    ids.offsets, Vector4(0.0f, 1.5f / static_cast<float>(quarter->get_height()), 0.0f, 0.0f));
                ClearToBlack(quarter);
                Graphics::Blit(flares, quarter, blurFlareMaterial, kBlurSeparable);
                blurFlareMaterial->SetVector(
                    ids.offsets, Vector4(1.5f / static_cast<float>(quarter->get_width()), 0.0f, 0.0f, 0.0f));
                ClearToBlack(flares);
                Graphics::Blit(quarter, flares, blurFlareMaterial, kBlurSeparable);
            }
            Vignette(flares, flares);
            BlendFlares(flares, secondQuarter);
        }
        RenderTexture::ReleaseTemporary(flares);
    }

    // Both values must be set after the flares: AddTo writes the same intensity property, and
    // Vignette puts its mask in the same texture slot.
    blendMaterial->SetFloat(ids.intensity, bloomIntensity);
    blendMaterial->SetTexture(ids.colorBuffer, source);
    // Without HDR, blendMode is used directly as a pass index of the blend shader, so its values
    // must match the order of the passes there.
    const int32_t compositePass = hdrActive ? kBlendHdrComposite : blendMode;
    if (quality > 0)
    {
        // High quality enlarges the bloom in two steps, first to half size and then to the size of
        // the destination.
        Ref<RenderTexture> upscaled = Temporary(halfWidth, halfHeight, format);
        Graphics::Blit(secondQuarter, upscaled);
        Graphics::Blit(upscaled, destination, blendMaterial, compositePass);
        RenderTexture::ReleaseTemporary(upscaled);
    }
    else
        Graphics::Blit(secondQuarter, destination, blendMaterial, compositePass);

    RenderTexture::ReleaseTemporary(quarter);
    RenderTexture::ReleaseTemporary(secondQuarter);
}

void ZemblaDescribe(zembla::ClassBuilder<Bloom>& c)
{
    using B = Bloom;
    constexpr uint32_t kPublic = zembla::kFieldAttrPublic;
    constexpr uint32_t kVirtual = zembla::kMethodAttrPublic | zembla::kMethodAttrVirtual;
    c.Name("", "Bloom").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
    c.Attribute<OrvexEngine::RequiresComponentsAttribute>(&RequireCameraAttribute);
    c.Attribute<OrvexEngine::ComponentMenuAttribute>("Image Effects/Bloom and Glow/Bloom");
    ZEMBLA_FIELD(c, B, blendMode, kPublic);
    ZEMBLA_FIELD(c, B, hdrMode, kPublic);
    ZEMBLA_FIELD(c, B, hdrActive, zembla::kFieldAttrPrivate);
    ZEMBLA_FIELD(c, B, bloomSpread, kPublic);
    ZEMBLA_FIELD(c, B, quality, kPublic);
    ZEMBLA_FIELD(c, B, bloomIntensity, kPublic);
    ZEMBLA_FIELD(c, B, bloomThreshold, kPublic);
    ZEMBLA_FIELD(c, B, bloomThresholdColor, kPublic);
    // The range repeats kMinBlurIterations and kMaxBlurIterations as text, so a change to the
    // limits has to be made in both places.
    ZEMBLA_FIELD(c, B, bloomBlurIterations, kPublic).Attribute<OrvexEngine::ValueRangeAttribute>("1, 10");
    ZEMBLA_FIELD(c, B, flareBlurIterations, kPublic);
    ZEMBLA_FIELD(c, B, flareRotation, kPublic);
    ZEMBLA_FIELD(c, B, flareMode, kPublic);
    ZEMBLA_FIELD(c, B, flareStretchWidth, kPublic);
    ZEMBLA_FIELD(c, B, flareIntensity, kPublic);
    ZEMBLA_FIELD(c, B, flareThreshold, kPublic);
    ZEMBLA_FIELD(c, B, flareSaturation, kPublic);
    ZEMBLA_FIELD(c, B, flareColorA, kPublic);
    ZEMBLA_FIELD(c, B, flareColorB, kPublic);
    ZEMBLA_FIELD(c, B, flareColorC, kPublic);
    ZEMBLA_FIELD(c, B, flareColorD, kPublic);
    ZEMBLA_FIELD(c, B, flareVignetteMask, kPublic);
    ZEMBLA_FIELD(c, B, flareShader, kPublic);
    ZEMBLA_FIELD(c, B, flareMaterial, zembla::kFieldAttrPrivate);
    ZEMBLA_FIELD(c, B, blendShader, kPublic);
    ZEMBLA_FIELD(c, B, blendMaterial, zembla::kFieldAttrPrivate);
    ZEMBLA_FIELD(c, B, blurFlareShader, kPublic);
    ZEMBLA_FIELD(c, B, blurFlareMaterial, zembla::kFieldAttrPrivate);
    ZEMBLA_FIELD(c, B, brightPassShader, kPublic);
    ZEMBLA_FIELD(c, B, brightPassMaterial, zembla::kFieldAttrPrivate);
    c.Method<&B::PrepareResources>("PrepareResources", kVirtual);
    c.Method<&B::OnRenderImage>("OnRenderImage", zembla::kMethodAttrPublic);
    // The name has two overloads, so the cast is needed to choose which one is registered.
    c.Method<static_cast<void (B::*)(Color, Ref<RenderTexture>, Ref<RenderTexture>)>(&B::BrightFilter)>(
        "BrightFilter", kVirtual);
    c.Method<static_cast<void (B::*)(float, Ref<RenderTexture>, Ref<RenderTexture>)>(&B::BrightFilter)>(
        "BrightFilter", kVirtual);
    c.Method<&B::Vignette>("Vignette", kVirtual);
    c.Method<&B::BlendFlares>("BlendFlares", kVirtual);
    c.Method<&B::AddTo>("AddTo", kVirtual);
    c.Method<&B::OnDisable>("OnDisable", kVirtual);
    c.Method<&B::OnDestroy>("OnDestroy", kVirtual);
    c.Method<&B::Main>("Main", kVirtual);
}

ZEMBLA_REGISTER(Bloom);
} // namespace image_effects
