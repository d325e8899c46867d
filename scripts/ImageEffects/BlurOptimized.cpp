/*
 * Blurs the camera's image on a temporary render texture that is handed from step to step within
 * one frame. OnRenderImage readies the material, fills the temporary with the reduction pass,
 * passes it to SeparableIterations, keeps the texture that comes back and copies it to the
 * destination. PrepareOrCopy checks the material again on each frame, so OnDisable can destroy it
 * and leave the remaking to the next frame.
 */
#include "scripts/ImageEffects/BlurOptimized.h"

#include "Platform/Zembla/ClassBuilder.h"
#include "managed/OrvexEngine/AttributeHelperEngine.h"
#include "managed/OrvexEngine/Attributes.h"
#include "managed/OrvexEngine/ComponentAttributes.h"
#include "managed/OrvexEngine/Graphics.h"
#include "scripts/ImageEffects/EffectShaderProperties.h"
#include "scripts/ImageEffects/SeparableIterations.h"

#include <algorithm>

namespace image_effects
{
using OrvexEngine::Graphics;
using OrvexEngine::RenderTexture;
using OrvexEngine::RenderTextureFormat;
using OrvexEngine::Vector4;
using zembla::Ref;

namespace
{
constexpr int32_t kReductionPass = 0;
constexpr int32_t kVerticalPass = 1;
constexpr int32_t kHorizontalPass = 2;
// The second kind's passes follow the first kind's.
constexpr int32_t kSecondKindOffset = 2;
} // namespace

int32_t ShiftedWorkSize(int32_t sourceSize, int32_t downsampleShift)
{
    // With a shift of 2, a side of 1080 becomes 270. A side of 3 would become 0 and is raised to
    // 1, so a tiny source still gets a temporary with a usable size.
    return std::max(1, sourceSize >> (downsampleShift & 31));
}

void BlurOptimized::Ctor()
{
    CameraImageEffect::Ctor();
    downsampleShift = 1;
    blurSize = 3.0f;
    blurIterations = 2;
    blurKind = 0;
}

bool BlurOptimized::PrepareResources()
{
    // This check must come first because it sets effectSupported back to true; run after
    // RequireMaterial, it would wipe out the mark left by an unsupported shader. A missing shader
    // only disables the component, so this method can still return true.
    CheckPlatformSupport(false);
    blurMaterial = RequireMaterial(blurShader, blurMaterial);
    if (!effectSupported)
        WarnUnsupported();
    return effectSupported;
}

void BlurOptimized::Main() {}

void BlurOptimized::OnDisable()
{
    // The field keeps the dead reference: RequireMaterial sees it is gone.
    if (OrvexEngine::Object::op_Implicit(blurMaterial.Get()))
        OrvexEngine::Object::DestroyImmediate(blurMaterial.Get());
}

void BlurOptimized::OnRenderImage(Ref<RenderTexture> source, Ref<RenderTexture> destination)
{
    if (!PrepareOrCopy(source, destination))
        return;
    const int32_t parameter = GetEffectPropertyIDs().parameter;
    const int32_t shift = downsampleShift & 31;
    // The spacing shrinks with the image: at the defaults, shift 1 and blurSize 3, f is 0.5 and
    // the parameter holds 1.5 and -1.5.
    const float f = 1.0f / static_cast<float>(1u << shift);
    blurMaterial->SetVector(parameter, Vector4(blurSize * f, -blurSize * f, 0.0f, 0.0f));

    source->set_filterMode(OrvexEngine::FilterMode::Bilinear);
    const int32_t width = ShiftedWorkSize(source->get_width(), downsampleShift);
    const int32_t height = ShiftedWorkSize(source->get_height(), downsampleShift);
    const RenderTextureFormat format = source->get_format();

    Ref<RenderTexture> rt = BilinearTemporary(width, height, format);
    Graphics::Blit(source, rt, blurMaterial, kReductionPass);

    // Kind 0 runs passes 1 and 2; any other value runs passes 3 and 4.
    const int32_t passOffset = blurKind == 0 ? 0 : kSecondKindOffset;
    // The returned texture replaces rt, so the release below applies to the result and not to the
    // texture passed in.
    rt =
        SeparableIterations(blurMaterial.Get(), parameter, {blurSize * f, 0.0f, 0.0f, 0.0f, true}, rt, format,
                            blurIterations, kVerticalPass + passOffset, kHorizontalPass + passOffset);

    Graphics::Blit(rt, destination);
    RenderTexture::ReleaseTemporary(rt);
}

void ZemblaDescribe(zembla::ClassBuilder<BlurOptimized>& c)
{
    using B = BlurOptimized;
    constexpr uint32_t kPublic = zembla::kFieldAttrPublic;
    constexpr uint32_t kVirtual = zembla::kMethodAttrPublic | zembla::kMethodAttrVirtual;
    c.Name("", "BlurOptimized").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
    c.Attribute<OrvexEngine::RequiresComponentsAttribute>(&RequireCameraAttribute);
    c.Attribute<OrvexEngine::ComponentMenuAttribute>("Image Effects/Blur/Blur (Optimized)");
    ZEMBLA_FIELD(c, B, downsampleShift, kPublic).Attribute<OrvexEngine::ValueRangeAttribute>("0, 2");
    ZEMBLA_FIELD(c, B, blurSize, kPublic).Attribute<OrvexEngine::ValueRangeAttribute>("0, 10");
    ZEMBLA_FIELD(c, B, blurIterations, kPublic).Attribute<OrvexEngine::ValueRangeAttribute>("1, 4");
    ZEMBLA_FIELD(c, B, blurKind, kPublic).Attribute<OrvexEngine::ValueRangeAttribute>("0, 1");
    ZEMBLA_FIELD(c, B, blurShader, kPublic);
    // Described as private to the script side, although the C++ member is public.
    ZEMBLA_FIELD(c, B, blurMaterial, zembla::kFieldAttrPrivate);
    c.Method<&B::PrepareResources>("PrepareResources", kVirtual);
    c.Method<&B::OnRenderImage>("OnRenderImage", zembla::kMethodAttrPublic);
    c.Method<&B::OnDisable>("OnDisable", kVirtual);
    c.Method<&B::Main>("Main", kVirtual);
}

ZEMBLA_REGISTER(BlurOptimized);
} // namespace image_effects
