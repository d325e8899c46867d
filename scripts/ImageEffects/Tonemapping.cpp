/*
 * Tone maps the image in one of two ways, chosen by operatorKind in OnRenderImage. Kinds 0 to 4
 * set a few material values and finish in one blit; kind 1 first rebakes the user curve into the
 * ramp texture. Other kinds go to RunAdaptive, which measures the image's luminance in a chain of
 * halving textures and blends it into a 1 x 1 texture that survives between frames. That texture
 * is the only image state carried over, and disabling the effect drops it, so adaptation then
 * starts afresh.
 */
#include "scripts/ImageEffects/Tonemapping.h"

#include "Platform/Zembla/ClassBuilder.h"
#include "managed/OrvexEngine/AttributeHelperEngine.h"
#include "managed/OrvexEngine/ComponentAttributes.h"
#include "managed/OrvexEngine/Debug.h"
#include "managed/OrvexEngine/Graphics.h"
#include "managed/OrvexEngine/SystemInfo.h"
#include "scripts/ImageEffects/EffectShaderProperties.h"

#include <cmath>

namespace image_effects
{
using OrvexEngine::AnimationCurve;
using OrvexEngine::Color;
using OrvexEngine::Graphics;
using OrvexEngine::Keyframe;
using OrvexEngine::Object;
using OrvexEngine::RenderTexture;
using OrvexEngine::RenderTextureFormat;
using OrvexEngine::Texture2D;
using OrvexEngine::Vector4;
using zembla::Ref;

namespace
{
// Lower bound for exposure, adaptRate and keyValue. The raised value is written back to the field,
// so a script reading it later sees the bound and not what it had set.
constexpr float kMinimumSetting = 0.001f;
constexpr int32_t kRampWidth = 256;
// 1/255, the distance between neighbouring texels when 256 of them span 0 to 1.
constexpr float kRampStep = 0.003921569f;
constexpr int32_t kRampFormat = 5;
constexpr int32_t kMinimumLuminanceSize = 2;
// A 32-bit side halves at most 31 times.
constexpr int32_t kMaxChainLength = 32;
constexpr const char* kUnknownOperator =
    "Tonemapping: unknown operator kind; the image is passed through unchanged.";

// Passes of the tonemapping shader.
constexpr int32_t kPassAdaptiveReinhard = 0;
constexpr int32_t kPassLuminance = 1;
constexpr int32_t kPassAdapt = 2;
constexpr int32_t kPassAdaptFirst = 3;
constexpr int32_t kPassCurve = 4;
constexpr int32_t kPassHable = 5;
constexpr int32_t kPassSimpleReinhard = 6;
constexpr int32_t kPassOptimized = 7;
constexpr int32_t kPassPhotographic = 8;
constexpr int32_t kPassDownsampleLuminance = 9;
constexpr int32_t kPassAdaptiveWhite = 10;

} // namespace

void Tonemapping::Ctor()
{
    CameraImageEffect::Ctor();
    operatorKind = 3;
    luminanceTextureSize = 256;
    exposure = 1.5f;
    keyValue = 0.4f;
    whitePoint = 2.0f;
    adaptRate = 1.5f;
    luminanceFormat = kFormatHalf4;
}

bool Tonemapping::PrepareResources()
{
    CheckPlatformSupport(false, true);
    toneMaterial = RequireMaterial(toneShader, toneMaterial);
    // The ramp is made only for the curve operator and then kept until OnDisable, even if
    // operatorKind changes. BakeCurveRamp writes to it without a check, so this must have run with
    // kind 1 first.
    if (!Object::op_Implicit(curveRamp.Get()) && operatorKind == 1)
    {
        curveRamp = zembla::New<Texture2D>(kRampWidth, 1,
                                           static_cast<OrvexEngine::TextureFormat>(kRampFormat), false, true);
        curveRamp->set_filterMode(OrvexEngine::FilterMode::Bilinear);
        // Clamping keeps bilinear reads at either end of the ramp from mixing in the texel at the
        // opposite end.
        curveRamp->set_wrapMode(OrvexEngine::TextureWrapMode::Clamp);
        curveRamp->set_hideFlags(static_cast<OrvexEngine::HideFlags>(kEffectHideFlags));
    }
    if (!effectSupported)
        WarnUnsupported();
    return effectSupported;
}

void Tonemapping::Main() {}

float Tonemapping::BakeCurveRamp()
{
    // The default replaces the field itself, so later frames find two keys and skip this. Its last
    // key is at time 2, which makes the range 2 and the answer 0.5.
    if (userCurve.IsNull() || userCurve->get_length() < 1)
    {
        Ref<zembla::Array<Keyframe>> keys = zembla::Array<Keyframe>::New(2);
        (*keys)[0] = Keyframe(0.0f, 0.0f);
        (*keys)[1] = Keyframe(2.0f, 1.0f);
        userCurve = zembla::New<AnimationCurve>(keys);
    }
    float range = 1.0f;
    const int32_t keyCount = userCurve->get_length();
    // The range is the time of the last key, so the part of the curve before time 0 is never
    // baked.
    if (keyCount > 0)
        range = userCurve->get_Item(keyCount - 1).time;
    // A curve that ends at or before time 0 has no range to scale by: it is
    // baked over the unit range, as a curve without keys would be.
    if (!(range > 0.0f))
        range = 1.0f;
    // t is the position along the ramp and t * range the time on the curve. With a last key at
    // time 4, a step near t = 0.5 reads the curve near time 2 and writes near texel 127. The value
    // goes into red, green and blue alike.
    for (float t = 0.0f; t <= 1.0f; t += kRampStep)
    {
        const float c = userCurve->Evaluate(t * range);
        curveRamp->SetPixel(static_cast<int32_t>(std::floor(t * 255.0f)), 0, Color(c, c, c, 1.0f));
    }
    curveRamp->Apply();
    // The shader multiplies by this to turn a colour value into a ramp position. The range is
    // above 0 here, so the division is defined.
    return 1.0f / range;
}

void Tonemapping::OnDestroy()
{
    OnDisable();
}

void Tonemapping::OnDisable()
{
    DestroyOwned(adaptedLuminance);
    DestroyOwned(toneMaterial);
    DestroyOwned(curveRamp);
}

bool Tonemapping::CreateLuminanceTextureIfNeeded()
{
    if (Object::op_Implicit(adaptedLuminance.Get()))
        return false;
    // The format is chosen only when the texture is made. RunAdaptive uses the same field for its
    // temporaries, so it must call this before it reads luminanceFormat.
    luminanceFormat =
        OrvexEngine::SystemInfo::SupportsRenderTextureFormat(kFormatHalf2) ? kFormatHalf2 : kFormatHalf4;
    adaptedLuminance = zembla::New<RenderTexture>(1, 1, 0, static_cast<RenderTextureFormat>(luminanceFormat));
    adaptedLuminance->set_hideFlags(static_cast<OrvexEngine::HideFlags>(kEffectHideFlags));
    return true;
}

int32_t Tonemapping::EffectiveLuminanceSize() const
{
    return luminanceTextureSize < kMinimumLuminanceSize ? kMinimumLuminanceSize : luminanceTextureSize;
}

void Tonemapping::OnRenderImage(Ref<RenderTexture> source, Ref<RenderTexture> destination)
{
    if (!PrepareOrCopy(source, destination))
        return;
    if (exposure < kMinimumSetting)
        exposure = kMinimumSetting;
    const EffectPropertyIDs& ids = GetEffectPropertyIDs();
    switch (operatorKind)
    {
    case 0:
        toneMaterial->SetFloat(ids.exposure, exposure);
        Graphics::Blit(source, destination, toneMaterial, kPassSimpleReinhard);
        return;
    case 1:
        toneMaterial->SetFloat(ids.rangeScale, BakeCurveRamp());
        toneMaterial->SetTexture(ids.curve, curveRamp);
        Graphics::Blit(source, destination, toneMaterial, kPassCurve);
        return;
    case 2:
        toneMaterial->SetFloat(ids.exposure, exposure);
        Graphics::Blit(source, destination, toneMaterial, kPassHable);
        return;
    case 3:
        toneMaterial->SetFloat(ids.exposure, exposure);
        Graphics::Blit(source, destination, toneMaterial, kPassPhotographic);
        return;
    case 4:
        // This operator gets half the exposure: the default 1.5 is sent as 0.75.
        toneMaterial->SetFloat(ids.exposure, exposure * 0.5f);
        Graphics::Blit(source, destination, toneMaterial, kPassOptimized);
        return;
    // Kinds 5 and 6 are the adaptive operators. Unknown kinds come here too, and RunAdaptive logs
    // them and copies the image.
    default:
        RunAdaptive(source, destination);
        return;
    }
}

void Tonemapping::RunAdaptive(Ref<RenderTexture> source, Ref<RenderTexture> destination)
{
    const EffectPropertyIDs& ids = GetEffectPropertyIDs();
    const bool fresh = CreateLuminanceTextureIfNeeded();
    const int32_t size = EffectiveLuminanceSize();
    const RenderTextureFormat format = static_cast<RenderTextureFormat>(luminanceFormat);
    Ref<RenderTexture> square = RenderTexture::GetTemporary(size, size, 0, format);
    Graphics::Blit(source, square);

    const int32_t squareWidth = square->get_width();
    // Rounded down, so the last side is exactly 1. A side of 256 gives 8 textures from 128 to 1; a
    // side of 300 also gives 8: 150, 75, 37, 18, 9, 4, 2, 1. The minimum side of 2 gives one
    // texture, so chainLength - 1 below is a valid index.
    const int32_t chainLength = static_cast<int32_t>(std::log2(static_cast<double>(squareWidth)));
    // The chain lives on the stack (the collector scans it): no managed array per frame.
    Ref<RenderTexture> chain[kMaxChainLength];
    for (int32_t i = 0; i < chainLength; ++i)
    {
        const int32_t side = squareWidth / (1 << (i + 1));
        chain[i] = RenderTexture::GetTemporary(side, side, 0, format);
    }

    // Only this first step turns colour into luminance; the later steps just shrink the result.
    Graphics::Blit(square, chain[0], toneMaterial, kPassLuminance);
    // Kind 6 shrinks with its own shader pass, kind 5 with plain copies. A chain of one texture
    // skips the loop.
    for (int32_t i = 0; i + 1 < chainLength; ++i)
    {
        if (operatorKind == 6)
            Graphics::Blit(chain[i], chain[i + 1], toneMaterial, kPassDownsampleLuminance);
        else if (operatorKind == 5)
            Graphics::Blit(chain[i], chain[i + 1]);
    }

    if (adaptRate < kMinimumSetting)
        adaptRate = kMinimumSetting;
    toneMaterial->SetFloat(ids.adaptionSpeed, adaptRate);
    // The 1 x 1 texture still holds the luminance of earlier frames, which the adapt pass builds
    // on, so it is marked before the blit and not cleared.
    adaptedLuminance->MarkRestoreExpected();
    // A texture made in this frame has no earlier value to adapt from, so its first blit uses a
    // pass of its own.
    Graphics::Blit(chain[chainLength - 1], adaptedLuminance, toneMaterial,
                   fresh ? kPassAdaptFirst : kPassAdapt);

    if (keyValue < kMinimumSetting)
        keyValue = kMinimumSetting;
    // The white point is sent squared, so the default 2 arrives as 4 in the last component.
    toneMaterial->SetVector(ids.hdrParams, Vector4(keyValue, keyValue, keyValue, whitePoint * whitePoint));
    toneMaterial->SetTexture(ids.smallTex, adaptedLuminance);

    if (operatorKind == 6)
        Graphics::Blit(source, destination, toneMaterial, kPassAdaptiveWhite);
    else if (operatorKind == 5)
        Graphics::Blit(source, destination, toneMaterial, kPassAdaptiveReinhard);
    else
    {
        // Logged on each frame for as long as the unknown kind stays set.
        OrvexEngine::Debug::LogError(zembla::String::FromUtf8(kUnknownOperator));
        Graphics::Blit(source, destination);
    }

    // The chain and the square are temporaries of this frame; adaptedLuminance is not released,
    // since the next frame adapts from it.
    for (int32_t i = 0; i < chainLength; ++i)
        RenderTexture::ReleaseTemporary(chain[i]);
    RenderTexture::ReleaseTemporary(square);
}

void ZemblaDescribe(zembla::ClassBuilder<Tonemapping>& c)
{
    using T = Tonemapping;
    constexpr uint32_t kPublic = zembla::kFieldAttrPublic;
    constexpr uint32_t kVirtual = zembla::kMethodAttrPublic | zembla::kMethodAttrVirtual;
    c.Name("", "Tonemapping").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
    c.Attribute<OrvexEngine::RequiresComponentsAttribute>(&RequireCameraAttribute);
    c.Attribute<OrvexEngine::RunInEditModeAttribute>();
    c.Attribute<OrvexEngine::ComponentMenuAttribute>("Image Effects/Color Adjustments/Tonemapping");
    ZEMBLA_FIELD(c, T, operatorKind, kPublic);
    ZEMBLA_FIELD(c, T, luminanceTextureSize, kPublic);
    ZEMBLA_FIELD(c, T, userCurve, kPublic);
    ZEMBLA_FIELD(c, T, curveRamp, kPublic);
    ZEMBLA_FIELD(c, T, exposure, kPublic);
    ZEMBLA_FIELD(c, T, keyValue, kPublic);
    ZEMBLA_FIELD(c, T, whitePoint, kPublic);
    ZEMBLA_FIELD(c, T, adaptRate, kPublic);
    ZEMBLA_FIELD(c, T, toneShader, kPublic);
    // Private to the script side, although the C++ member is public.
    ZEMBLA_FIELD(c, T, toneMaterial, zembla::kFieldAttrPrivate);
    ZEMBLA_FIELD(c, T, adaptedLuminance, zembla::kFieldAttrPrivate);
    ZEMBLA_FIELD(c, T, luminanceFormat, zembla::kFieldAttrPrivate);
    c.Method<&T::PrepareResources>("PrepareResources", kVirtual);
    c.Method<&T::BakeCurveRamp>("BakeCurveRamp", kVirtual);
    c.Method<&T::OnDisable>("OnDisable", kVirtual);
    c.Method<&T::OnDestroy>("OnDestroy", kVirtual);
    c.Method<&T::CreateLuminanceTextureIfNeeded>("CreateLuminanceTextureIfNeeded", kVirtual);
    // The attribute tells the engine that this effect's output is low dynamic range, so effects
    // after it need not work on HDR images.
    c.Method<&T::OnRenderImage>("OnRenderImage", zembla::kMethodAttrPublic)
        .Attribute<OrvexEngine::ImageEffectTransformsToLDR>();
    c.Method<&T::Main>("Main", kVirtual);
}

ZEMBLA_REGISTER(Tonemapping);
} // namespace image_effects
