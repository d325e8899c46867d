/*
 * Runs the bloom as a chain of blits through one material. OnRenderImage first gets the material
 * ready through the base class, then shrinks and thresholds the image into a temporary texture,
 * hands that to the shared separable blur and composites the result over the source. The temporary
 * lives for one call, while bloomMaterial stays until OnDisable destroys it. ZemblaDescribe
 * publishes the fields and methods to the runtime by name.
 */
#include "scripts/ImageEffects/OptimizedBloom.h"

#include "Platform/Zembla/ClassBuilder.h"
#include "managed/OrvexEngine/AttributeHelperEngine.h"
#include "managed/OrvexEngine/Attributes.h"
#include "managed/OrvexEngine/ComponentAttributes.h"
#include "managed/OrvexEngine/Graphics.h"
#include "scripts/ImageEffects/EffectShaderProperties.h"
#include "scripts/ImageEffects/SeparableIterations.h"

namespace image_effects
{
using OrvexEngine::Graphics;
using OrvexEngine::RenderTexture;
using OrvexEngine::RenderTextureFormat;
using OrvexEngine::Vector4;
using zembla::Ref;

namespace
{
// Pass numbers index into bloomShader and have to follow its pass order.
constexpr int32_t kCompositePass = 0;
constexpr int32_t kThresholdDownsamplePass = 1;
constexpr int32_t kVerticalPass = 2;
constexpr int32_t kHorizontalPass = 3;
// The alternative blur's passes follow the standard ones.
constexpr int32_t kVariantOffset = 2;
} // namespace

// The defaults select the quarter-size texture, one blur repeat and the standard blur passes.
void OptimizedBloom::Ctor()
{
    CameraImageEffect::Ctor();
    brightThreshold = 0.25f;
    bloomStrength = 0.75f;
    blurStep = 1.0f;
    textureQuality = 0;
    blurRepeats = 1;
    blurVariant = 0;
}

bool OptimizedBloom::PrepareResources()
{
    CheckPlatformSupport(false);
    // The current material goes in and the result is stored back, so the field holds whichever
    // material is to be used from here on.
    bloomMaterial = RequireMaterial(bloomShader, bloomMaterial);
    if (!effectSupported)
        WarnUnsupported();
    return effectSupported;
}

void OptimizedBloom::Main() {}

void OptimizedBloom::OnDisable()
{
    // The field keeps the dead reference: RequireMaterial sees it is gone.
    if (OrvexEngine::Object::op_Implicit(bloomMaterial.Get()))
        OrvexEngine::Object::DestroyImmediate(bloomMaterial.Get());
}

void OptimizedBloom::OnRenderImage(Ref<RenderTexture> source, Ref<RenderTexture> destination)
{
    // On false nothing more is drawn here; filling the destination is then left to that call.
    if (!PrepareOrCopy(source, destination))
        return;
    const EffectPropertyIDs& ids = GetEffectPropertyIDs();
    // Quality 0 turns 1920 x 1080 into 480 x 270, any other value into 960 x 540. A quarter-size
    // texel spans twice as much of the image as a half-size one, so the halved factor keeps a step
    // counted in texels equally wide on screen.
    const int32_t divider = textureQuality == 0 ? 4 : 2;
    const float factor = textureQuality == 0 ? 0.5f : 1.0f;
    // Has to be set before the first blit, which already draws with this material.
    bloomMaterial->SetVector(ids.parameter, Vector4(blurStep * factor, 0.0f, brightThreshold, bloomStrength));
    source->set_filterMode(OrvexEngine::FilterMode::Bilinear);

    const RenderTextureFormat format = source->get_format();
    Ref<RenderTexture> rt =
        BilinearTemporary(source->get_width() / divider, source->get_height() / divider, format);
    Graphics::Blit(source, rt, bloomMaterial, kThresholdDownsamplePass);

    // Both blur passes shift together: 2 and 3 for variant 0, 4 and 5 for any other value.
    const int32_t passOffset = blurVariant == 0 ? 0 : kVariantOffset;
    rt = SeparableIterations(bloomMaterial.Get(), ids.parameter,
                             {blurStep * factor, 0.0f, brightThreshold, bloomStrength, false}, rt, format,
                             blurRepeats, kVerticalPass + passOffset, kHorizontalPass + passOffset);

    // The blurred texture is read by the composite pass, so it can be released only after that
    // blit.
    bloomMaterial->SetTexture(ids.bloom, rt);
    Graphics::Blit(source, destination, bloomMaterial, kCompositePass);
    RenderTexture::ReleaseTemporary(rt);
}

// The value ranges are attributes on the fields; OnRenderImage itself uses the values without
// clamping them.
void ZemblaDescribe(zembla::ClassBuilder<OptimizedBloom>& c)
{
    using B = OptimizedBloom;
    constexpr uint32_t kPublic = zembla::kFieldAttrPublic;
    constexpr uint32_t kVirtual = zembla::kMethodAttrPublic | zembla::kMethodAttrVirtual;
    c.Name("", "OptimizedBloom").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
    c.Attribute<OrvexEngine::RequiresComponentsAttribute>(&RequireCameraAttribute);
    c.Attribute<OrvexEngine::RunInEditModeAttribute>();
    c.Attribute<OrvexEngine::ComponentMenuAttribute>("Image Effects/Bloom and Glow/Bloom (Optimized)");
    ZEMBLA_FIELD(c, B, brightThreshold, kPublic).Attribute<OrvexEngine::ValueRangeAttribute>("0, 1.5");
    ZEMBLA_FIELD(c, B, bloomStrength, kPublic).Attribute<OrvexEngine::ValueRangeAttribute>("0, 2.5");
    ZEMBLA_FIELD(c, B, blurStep, kPublic).Attribute<OrvexEngine::ValueRangeAttribute>("0.25, 5.5");
    ZEMBLA_FIELD(c, B, textureQuality, kPublic);
    ZEMBLA_FIELD(c, B, blurRepeats, kPublic).Attribute<OrvexEngine::ValueRangeAttribute>("1, 4");
    ZEMBLA_FIELD(c, B, blurVariant, kPublic);
    ZEMBLA_FIELD(c, B, bloomShader, kPublic);
    ZEMBLA_FIELD(c, B, bloomMaterial, zembla::kFieldAttrPrivate);
    c.Method<&B::PrepareResources>("PrepareResources", kVirtual);
    c.Method<&B::OnRenderImage>("OnRenderImage", zembla::kMethodAttrPublic);
    c.Method<&B::OnDisable>("OnDisable", kVirtual);
    c.Method<&B::Main>("Main", kVirtual);
}

ZEMBLA_REGISTER(OptimizedBloom);
} // namespace image_effects
