/*
 * Runs the effect through one material: PrepareResources makes it, OnRenderImage feeds it the
 * current settings on each frame, and OnDisable releases it. A frame is a single blur blit,
 * written straight to the destination when sizeReduction is 0. Otherwise the blur goes to a
 * smaller temporary, and a second blit combines that with the full-size source.
 */
#include "scripts/ImageEffects/TiltShift.h"

#include "Platform/Zembla/ClassBuilder.h"
#include "managed/OrvexEngine/AttributeHelperEngine.h"
#include "managed/OrvexEngine/ComponentAttributes.h"
#include "managed/OrvexEngine/Graphics.h"
#include "scripts/ImageEffects/EffectShaderProperties.h"

#include <algorithm>

namespace image_effects
{
using OrvexEngine::Graphics;
using OrvexEngine::RenderTexture;
using zembla::Ref;

namespace
{
// Blur passes are numbered quality * 2 + shape, so qualities 0 to 2 take passes 0 to 5 and the
// composite comes right after them.
constexpr int32_t kCompositePass = 6;
} // namespace

void TiltShift::Ctor()
{
    CameraImageEffect::Ctor();
    focusShape = 0;
    blurQuality = 1;
    blurredArea = 1.0f;
    blurRadiusLimit = 5.0f;
    sizeReduction = 0;
}

bool TiltShift::PrepareResources()
{
    CheckPlatformSupport(true);
    lensBlurMaterial = RequireMaterial(lensBlurShader, lensBlurMaterial);
    if (!effectSupported)
        WarnUnsupported();
    return effectSupported;
}

void TiltShift::Main() {}

void TiltShift::OnDisable()
{
    DestroyOwned(lensBlurMaterial);
}

void TiltShift::OnDestroy()
{
    OnDisable();
}

int32_t TiltShift::ReducedExtent(int32_t extent, int32_t reduction)
{
    // The mask keeps the shift count within 0 to 31, as C++ needs for a 32-bit value. 1080 reduced
    // by 1 gives 540, and by 33 also 540; 5 reduced by 3 would be 0 and becomes 1.
    return std::max(extent >> (reduction & 31), 1);
}

void TiltShift::OnRenderImage(Ref<RenderTexture> source, Ref<RenderTexture> destination)
{
    if (!PrepareOrCopy(source, destination))
        return;
    const LensEffectPropertyIDs& ids = GetLensEffectPropertyIDs();
    lensBlurMaterial->SetFloat(ids.blurSize, std::max(blurRadiusLimit, 0.0f));
    lensBlurMaterial->SetFloat(ids.blurArea, blurredArea);
    source->set_filterMode(OrvexEngine::FilterMode::Bilinear);

    // Starts as the destination so that one blur blit serves both paths; only a reduction swaps in
    // a temporary.
    Ref<RenderTexture> target = destination;
    if (sizeReduction != 0)
    {
        target = RenderTexture::GetTemporary(ReducedExtent(source->get_width(), sizeReduction),
                                             ReducedExtent(source->get_height(), sizeReduction), 0,
                                             source->get_format());
        target->set_filterMode(OrvexEngine::FilterMode::Bilinear);
    }
    // Any nonzero focusShape counts as 1: quality 1 gives pass 2 with shape 0 and pass 3 with any
    // other shape.
    Graphics::Blit(source, target, lensBlurMaterial, blurQuality * 2 + (focusShape != 0 ? 1 : 0));
    if (sizeReduction != 0)
    {
        // The blurred image must be bound before this blit, whose main input is the sharp source.
        lensBlurMaterial->SetTexture(GetEffectPropertyIDs().blurredTex, target);
        Graphics::Blit(source, destination, lensBlurMaterial, kCompositePass);
    }
    // Only a temporary taken above is given back; the destination belongs to the caller.
    if (target.Get() != destination.Get())
        RenderTexture::ReleaseTemporary(target);
}

void ZemblaDescribe(zembla::ClassBuilder<TiltShift>& c)
{
    using T = TiltShift;
    constexpr uint32_t kPublic = zembla::kFieldAttrPublic;
    constexpr uint32_t kVirtual = zembla::kMethodAttrPublic | zembla::kMethodAttrVirtual;
    c.Name("", "TiltShift").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
    c.Attribute<OrvexEngine::RequiresComponentsAttribute>(&RequireCameraAttribute);
    c.Attribute<OrvexEngine::RunInEditModeAttribute>();
    c.Attribute<OrvexEngine::ComponentMenuAttribute>("Image Effects/Camera/Tilt Shift (Lens Blur)");
    ZEMBLA_FIELD(c, T, focusShape, kPublic);
    ZEMBLA_FIELD(c, T, blurQuality, kPublic);
    ZEMBLA_FIELD(c, T, blurredArea, kPublic);
    ZEMBLA_FIELD(c, T, blurRadiusLimit, kPublic);
    ZEMBLA_FIELD(c, T, sizeReduction, kPublic);
    ZEMBLA_FIELD(c, T, lensBlurShader, kPublic);
    ZEMBLA_FIELD(c, T, lensBlurMaterial, zembla::kFieldAttrPrivate);
    c.Method<&T::PrepareResources>("PrepareResources", kVirtual);
    c.Method<&T::OnRenderImage>("OnRenderImage", zembla::kMethodAttrPublic);
    c.Method<&T::OnDisable>("OnDisable", kVirtual);
    c.Method<&T::OnDestroy>("OnDestroy", kVirtual);
    c.Method<&T::Main>("Main", kVirtual);
}

ZEMBLA_REGISTER(TiltShift);
} // namespace image_effects
