/*
 * Draws a glow over the camera image, with optional flares, using seven materials and one
 * half-size and three quarter-size buffers. OnRenderImage shrinks the source, keeps the bright
 * parts and blurs them into r, then runs the flare steps if flaresEnabled is set, and composites r
 * with the source. The three quarter buffers r, s and t swap roles between source and target, and
 * a buffer is discarded once its pixels have been used, so a step moved out of order would read
 * discarded contents. hdrActive is set once per frame before BrightFilter, which depends on it.
 */
#include "scripts/ImageEffects/BloomAndFlares.h"

#include "Platform/Zembla/ClassBuilder.h"
#include "managed/OrvexEngine/AttributeHelperEngine.h"
#include "managed/OrvexEngine/ComponentAttributes.h"
#include "managed/OrvexEngine/Graphics.h"
#include "scripts/ImageEffects/Bloom.h"
#include "scripts/ImageEffects/EffectShaderProperties.h"

namespace image_effects
{
using OrvexEngine::Color;
using OrvexEngine::Graphics;
using OrvexEngine::Object;
using OrvexEngine::RenderTexture;
using OrvexEngine::RenderTextureFormat;
using OrvexEngine::Vector4;
using zembla::Ref;

namespace
{
// The blur offsets are fractions of the image in steps of 1/512, so the width of the glow does not
// depend on the resolution. The default spread of 1.5 gives about 0.0029.
constexpr float kUnit = 1.0f / 512.0f;
// As a pass index, -1 asks Blit to run every pass of the material's shader in turn.
constexpr int32_t kAllPasses = -1;
// Blend shader passes.
constexpr int32_t kBlendDownsample = 2;
constexpr int32_t kBlendVignette = 3;
constexpr int32_t kBlendHdrComposite = 1;
// Anamorphic shader passes.
constexpr int32_t kAnamorphicStretch = 1;
constexpr int32_t kAnamorphicThreshold = 2;
constexpr int32_t kAnamorphicTint = 3;
// Ghost flares are vignetted a little less than full strength.
constexpr float kGhostVignette = 0.975f;

int32_t AlphaMaskWeightID()
{
    // The name is turned into an ID on the first call only; later calls return the stored number.
    static const int32_t s_ID =
        OrvexEngine::Shader::PropertyToID(zembla::String::FromUtf8(kPropAlphaMaskWeight));
    return s_ID;
}

Ref<RenderTexture> Temporary(int32_t width, int32_t height, int32_t format)
{
    return RenderTexture::GetTemporary(width, height, 0, static_cast<RenderTextureFormat>(format));
}
} // namespace

float BrightScale(float threshold)
{
    return threshold < 1.0f ? 1.0f / (1.0f - threshold) : 0.0f;
}

// Sets the starting values after the base class has set its own. Flares are switched off by
// flaresEnabled here, although flareIntensity already starts at 1. The shaders, the materials and
// the mask are not set here.
void BloomAndFlares::Ctor()
{
    CameraImageEffect::Ctor();
    blendMode = 1;
    hdrMode = 0;
    hdrActive = false;
    bloomSpread = 1.5f;
    alphaMaskWeight = 0.5f;
    bloomIntensity = 1.0f;
    bloomThreshold = 0.5f;
    bloomBlurIterations = 2;
    flaresEnabled = false;
    flareBlurIterations = 2;
    flareMode = 1;
    flareStretchWidth = 3.5f;
    flareIntensity = 1.0f;
    flareThreshold = 0.3f;
    flareColorA = Color(0.4f, 0.4f, 0.8f, 0.75f);
    flareColorB = Color(0.4f, 0.8f, 0.8f, 0.75f);
    flareColorC = Color(0.8f, 0.4f, 0.8f, 0.75f);
    flareColorD = Color(0.8f, 0.4f, 0.0f, 0.75f);
}

// Stores what RequireMaterial returns for each of the seven shader and material pairs, and reads
// effectSupported only after the last call, so that every call can affect the result. A material
// added here also needs a line in OnDisable.
bool BloomAndFlares::PrepareResources()
{
    CheckPlatformSupport(false);
    blendMaterial = RequireMaterial(blendShader, blendMaterial);
    flareMaterial = RequireMaterial(flareShader, flareMaterial);
    vignetteMaterial = RequireMaterial(vignetteShader, vignetteMaterial);
    separableBlurMaterial = RequireMaterial(separableBlurShader, separableBlurMaterial);
    addMaterial = RequireMaterial(addShader, addMaterial);
    anamorphicMaterial = RequireMaterial(anamorphicShader, anamorphicMaterial);
    brightPassMaterial = RequireMaterial(brightPassShader, brightPassMaterial);
    if (!effectSupported)
        WarnUnsupported();
    return effectSupported;
}

void BloomAndFlares::Main() {}

void BloomAndFlares::OnDestroy()
{
    OnDisable();
}

void BloomAndFlares::OnDisable()
{
    DestroyOwned(blendMaterial);
    DestroyOwned(flareMaterial);
    DestroyOwned(vignetteMaterial);
    DestroyOwned(separableBlurMaterial);
    DestroyOwned(addMaterial);
    DestroyOwned(anamorphicMaterial);
    DestroyOwned(brightPassMaterial);
}

void BloomAndFlares::BrightFilter(float threshold, float alphaWeight, Ref<RenderTexture> from,
                                  Ref<RenderTexture> to)
{
    // The scale assumes that 1 is the brightest possible value. HDR pixels can go beyond that, so
    // the scale stays at 1 for them.
    const float scale = hdrActive ? 1.0f : BrightScale(threshold);
    brightPassMaterial->SetVector(GetEffectPropertyIDs().threshold, Vector4(threshold, scale, 0.0f, 0.0f));
    brightPassMaterial->SetFloat(AlphaMaskWeightID(), alphaWeight);
    Graphics::Blit(from, to, brightPassMaterial, kAllPasses);
}

// With a mask the amount has no effect, since the mask alone decides the darkening; without one,
// the vignette shader uses the amount. Source and target must be different buffers, because there
// is no in-place case here.
void BloomAndFlares::Vignette(float amount, Ref<RenderTexture> from, Ref<RenderTexture> to)
{
    if (Object::op_Implicit(flareVignetteMask.Get()))
    {
        blendMaterial->SetTexture(GetEffectPropertyIDs().colorBuffer, flareVignetteMask);
        Graphics::Blit(from, to, blendMaterial, kBlendVignette);
    }
    else
    {
        vignetteMaterial->SetFloat(GetEffectPropertyIDs().intensity, amount);
        Graphics::Blit(from, to, vignetteMaterial, kAllPasses);
    }
}

// Sends the four flare tints, each scaled by flareIntensity with its alpha included. At intensity
// 0.5 an alpha of 0.75 becomes 0.375.
void BloomAndFlares::BlendFlares(Ref<RenderTexture> from, Ref<RenderTexture> to)
{
    const EffectPropertyIDs& ids = GetEffectPropertyIDs();
    flareMaterial->SetVector(ids.colorA, Color::op_Implicit(flareColorA) * flareIntensity);
    flareMaterial->SetVector(ids.colorB, Color::op_Implicit(flareColorB) * flareIntensity);
    flareMaterial->SetVector(ids.colorC, Color::op_Implicit(flareColorC) * flareIntensity);
    flareMaterial->SetVector(ids.colorD, Color::op_Implicit(flareColorD) * flareIntensity);
    Graphics::Blit(from, to, flareMaterial, kAllPasses);
}

// Uses a material of its own, so the intensity set here does not disturb the one the composite
// sets in blendMaterial.
void BloomAndFlares::AddTo(float intensity, Ref<RenderTexture> from, Ref<RenderTexture> to)
{
    addMaterial->SetFloat(GetEffectPropertyIDs().intensity, intensity);
    Graphics::Blit(from, to, addMaterial, kAllPasses);
}

void BloomAndFlares::OnRenderImage(Ref<RenderTexture> source, Ref<RenderTexture> destination)
{
    // Returns before any temporary is taken, so there is nothing to release.
    if (!PrepareOrCopy(source, destination))
        return;
    const EffectPropertyIDs& ids = GetEffectPropertyIDs();
    // Must come before the first BrightFilter call, which reads the field to choose its scale. The
    // buffer format and the composite pass depend on it too.
    hdrActive = BloomHdrActive(*this, hdrMode, *source);
    const int32_t format = hdrActive ? kFormatHalf4 : kFormatDefault;
    const int32_t width = source->get_width();
    const int32_t height = source->get_height();
    const float aspect = static_cast<float>(width) / static_cast<float>(height);

    // Integer division drops the remainder: a width of 1366 gives buffers 683 and 341 pixels wide.
    Ref<RenderTexture> half = Temporary(width / 2, height / 2, format);
    Ref<RenderTexture> r = Temporary(width / 4, height / 4, format);
    Ref<RenderTexture> s = Temporary(width / 4, height / 4, format);
    Ref<RenderTexture> t = Temporary(width / 4, height / 4, format);

    Graphics::Blit(source, half, blendMaterial, kBlendDownsample);
    Graphics::Blit(half.Get(), r, blendMaterial, kBlendDownsample);
    RenderTexture::ReleaseTemporary(half);

    BrightFilter(bloomThreshold, alphaMaskWeight, r, s);
    // The bright parts are now in s, and r becomes the target of the blur, so its old pixels need
    // not be kept.
    r->DiscardContents();

    // r has just been discarded and only the loop below fills it again, so at least one iteration
    // must run. The corrected count stays in the field; there is no upper limit.
    if (bloomBlurIterations < 1)
        bloomBlurIterations = 1;
    for (int32_t i = 0; i < bloomBlurIterations; ++i)
    {
        // The spread grows by half of bloomSpread per iteration: 1.5, 2.25, 3 with the default.
        const float spread = (1.0f + static_cast<float>(i) * 0.5f) * bloomSpread;
        // The first iteration reads the bright parts from s, the later ones read the previous
        // result from r. Each goes through t and ends in r, so r holds the bloom for any count.
        const Ref<RenderTexture>& from = i == 0 ? s : r;
        separableBlurMaterial->SetVector(ids.offsets, Vector4(0.0f, spread * kUnit, 0.0f, 0.0f));
        Graphics::Blit(from.Get(), t, separableBlurMaterial, kAllPasses);
        from->DiscardContents();
        // The aspect division keeps the blur equally wide in both directions on screen. At 16:9, a
        // spread of 1.5 becomes about 0.84 before it is scaled by kUnit.
        separableBlurMaterial->SetVector(ids.offsets, Vector4(spread / aspect * kUnit, 0.0f, 0.0f, 0.0f));
        Graphics::Blit(t.Get(), r, separableBlurMaterial, kAllPasses);
        t->DiscardContents();
    }

    if (flaresEnabled)
    {
        if (flareMode != 0)
        {
            anamorphicMaterial->SetVector(ids.threshold,
                                          Vector4(flareThreshold, BrightScale(flareThreshold), 0.0f, 0.0f));
            anamorphicMaterial->SetVector(ids.tintColor,
                                          Color::op_Implicit(flareColorA) * flareColorA.a * flareIntensity);
            // The first pass reads t, which holds nothing drawn this frame.
            Graphics::Blit(t.Get(), s, anamorphicMaterial, kAnamorphicThreshold);
            t->DiscardContents();
            Graphics::Blit(s.Get(), t, anamorphicMaterial, kAnamorphicTint);
            s->DiscardContents();

            anamorphicMaterial->SetVector(ids.offsets,
                                          Vector4(bloomSpread / aspect * kUnit, 0.0f, 0.0f, 0.0f));
            // The stretch doubles with each pass, 3.5, 7 and 14 by default, while the buffers
            // alternate between t and s. The third pass ends in s, which the blur loop reads next.
            anamorphicMaterial->SetFloat(ids.stretchWidth, flareStretchWidth);
            Graphics::Blit(t.Get(), s, anamorphicMaterial, kAnamorphicStretch);
            t->DiscardContents();
            anamorphicMaterial->SetFloat(ids.stretchWidth, flareStretchWidth * 2.0f);
            Graphics::Blit(s.Get(), t, anamorphicMaterial, kAnamorphicStretch);
            s->DiscardContents();
            anamorphicMaterial->SetFloat(ids.stretchWidth, flareStretchWidth * 4.0f);
            Graphics::Blit(t.Get(), s, anamorphicMaterial, kAnamorphicStretch);
            t->DiscardContents();

            // The offset is the same for both passes of a round and has no vertical part, so the
            // streaks are smoothed along their length only.
            const Vector4 flareOffsets(flareStretchWidth * 2.0f / aspect * kUnit, 0.0f, 0.0f, 0.0f);
            // Each round returns to s, so the result is there even if flareBlurIterations is 0.
            for (int32_t i = 0; i < flareBlurIterations; ++i)
            {
                separableBlurMaterial->SetVector(ids.offsets, flareOffsets);
                Graphics::Blit(s.Get(), t, separableBlurMaterial, kAllPasses);
                s->DiscardContents();
                separableBlurMaterial->SetVector(ids.offsets, flareOffsets);
                Graphics::Blit(t.Get(), s, separableBlurMaterial, kAllPasses);
                t->DiscardContents();
            }
            // Only mode 2 runs the vignette and the tinted flares; other nonzero modes go straight
            // to the addition below.
            if (flareMode == 2)
            {
                Vignette(1.0f, s, t);
                s->DiscardContents();
                BlendFlares(t, s);
                t->DiscardContents();
            }
            // r is not discarded before this call, because it still holds the bloom the streaks
            // are added to.
            AddTo(1.0f, s, r);
        }
        else
        {
            // An alpha weight of 0 is passed here, where the bloom's own bright pass uses
            // alphaMaskWeight.
            BrightFilter(flareThreshold, 0.0f, r, t);
            r->DiscardContents();
            Vignette(kGhostVignette, t, s);
            t->DiscardContents();
            BlendFlares(s, r);
        }
        s->DiscardContents();
    }

    // The composite values are set after the flare steps because Vignette may have put its mask in
    // the same texture slot of blendMaterial.
    blendMaterial->SetFloat(ids.intensity, bloomIntensity);
    blendMaterial->SetTexture(ids.colorBuffer, source);
    // Without HDR, blendMode itself is the pass index, so its values must follow the order of the
    // blend shader's passes. The default of 1 is also the HDR pass.
    Graphics::Blit(r.Get(), destination, blendMaterial, hdrActive ? kBlendHdrComposite : blendMode);

    // The half-size buffer was released right after the downsample, so these three are the only
    // ones still held.
    RenderTexture::ReleaseTemporary(r);
    RenderTexture::ReleaseTemporary(s);
    RenderTexture::ReleaseTemporary(t);
}

// Registers the fields and methods under their C++ names. hdrActive and the seven materials are
// registered as private although they are assigned in this class like the rest; the settings,
// shaders and mask are public.
void ZemblaDescribe(zembla::ClassBuilder<BloomAndFlares>& c)
{
    using B = BloomAndFlares;
    constexpr uint32_t kPublic = zembla::kFieldAttrPublic;
    constexpr uint32_t kPrivate = zembla::kFieldAttrPrivate;
    constexpr uint32_t kVirtual = zembla::kMethodAttrPublic | zembla::kMethodAttrVirtual;
    c.Name("", "BloomAndFlares").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
    c.Attribute<OrvexEngine::RequiresComponentsAttribute>(&RequireCameraAttribute);
    c.Attribute<OrvexEngine::ComponentMenuAttribute>(
        "Image Effects/Bloom and Glow/BloomAndFlares (3.5, Deprecated)");
    ZEMBLA_FIELD(c, B, blendMode, kPublic);
    ZEMBLA_FIELD(c, B, hdrMode, kPublic);
    ZEMBLA_FIELD(c, B, hdrActive, kPrivate);
    ZEMBLA_FIELD(c, B, bloomSpread, kPublic);
    ZEMBLA_FIELD(c, B, alphaMaskWeight, kPublic);
    ZEMBLA_FIELD(c, B, bloomIntensity, kPublic);
    ZEMBLA_FIELD(c, B, bloomThreshold, kPublic);
    ZEMBLA_FIELD(c, B, bloomBlurIterations, kPublic);
    ZEMBLA_FIELD(c, B, flaresEnabled, kPublic);
    ZEMBLA_FIELD(c, B, flareBlurIterations, kPublic);
    ZEMBLA_FIELD(c, B, flareMode, kPublic);
    ZEMBLA_FIELD(c, B, flareStretchWidth, kPublic);
    ZEMBLA_FIELD(c, B, flareIntensity, kPublic);
    ZEMBLA_FIELD(c, B, flareThreshold, kPublic);
    ZEMBLA_FIELD(c, B, flareColorA, kPublic);
    ZEMBLA_FIELD(c, B, flareColorB, kPublic);
    ZEMBLA_FIELD(c, B, flareColorC, kPublic);
    ZEMBLA_FIELD(c, B, flareColorD, kPublic);
    ZEMBLA_FIELD(c, B, flareVignetteMask, kPublic);
    ZEMBLA_FIELD(c, B, flareShader, kPublic);
    ZEMBLA_FIELD(c, B, flareMaterial, kPrivate);
    ZEMBLA_FIELD(c, B, vignetteShader, kPublic);
    ZEMBLA_FIELD(c, B, vignetteMaterial, kPrivate);
    ZEMBLA_FIELD(c, B, separableBlurShader, kPublic);
    ZEMBLA_FIELD(c, B, separableBlurMaterial, kPrivate);
    ZEMBLA_FIELD(c, B, addShader, kPublic);
    ZEMBLA_FIELD(c, B, addMaterial, kPrivate);
    ZEMBLA_FIELD(c, B, blendShader, kPublic);
    ZEMBLA_FIELD(c, B, blendMaterial, kPrivate);
    ZEMBLA_FIELD(c, B, anamorphicShader, kPublic);
    ZEMBLA_FIELD(c, B, anamorphicMaterial, kPrivate);
    ZEMBLA_FIELD(c, B, brightPassShader, kPublic);
    ZEMBLA_FIELD(c, B, brightPassMaterial, kPrivate);
    c.Method<&B::PrepareResources>("PrepareResources", kVirtual);
    c.Method<&B::OnRenderImage>("OnRenderImage", zembla::kMethodAttrPublic);
    c.Method<&B::BrightFilter>("BrightFilter", kVirtual);
    c.Method<&B::Vignette>("Vignette", kVirtual);
    c.Method<&B::BlendFlares>("BlendFlares", kVirtual);
    c.Method<&B::AddTo>("AddTo", kVirtual);
    c.Method<&B::OnDisable>("OnDisable", kVirtual);
    c.Method<&B::OnDestroy>("OnDestroy", kVirtual);
    c.Method<&B::Main>("Main", kVirtual);
}

ZEMBLA_REGISTER(BloomAndFlares);
} // namespace image_effects
