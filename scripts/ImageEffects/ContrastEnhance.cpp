/*
 * Sharpens the image against a quarter-size blur of itself. The image callback shrinks the source
 * in two blits, runs one blur material over the result along y and then along x, and hands the
 * outcome to a second material that combines it with the untouched source. Both materials are
 * requested in PrepareResources and kept in fields until OnDestroy. Each temporary is released
 * once the last blit that reads it has been issued, so no more than two are held at a time.
 */
#include "scripts/ImageEffects/ContrastEnhance.h"

#include "Platform/Zembla/ClassBuilder.h"
#include "managed/OrvexEngine/ComponentAttributes.h"
#include "managed/OrvexEngine/Graphics.h"
#include "scripts/ImageEffects/EffectShaderProperties.h"

namespace image_effects
{
using OrvexEngine::Graphics;
using OrvexEngine::RenderTexture;
using OrvexEngine::Vector4;
using zembla::Ref;

namespace
{
// Every pass of the shader.
constexpr int32_t kAllPasses = -1;
} // namespace

void ContrastEnhance::Ctor()
{
    CameraImageEffect::Ctor();
    enhanceIntensity = 0.5f;
    enhanceThreshold = 0.0f;
    blurStep = 1.0f;
}

bool ContrastEnhance::PrepareResources()
{
    CheckPlatformSupport(false);
    compositeMaterial = RequireMaterial(compositeShader, compositeMaterial);
    blurMaterial = RequireMaterial(separableBlurShader, blurMaterial);
    // Tested only after both materials have been requested, so both fields are assigned even when
    // the effect turns out to be unsupported.
    if (!effectSupported)
        WarnUnsupported();
    return effectSupported;
}

void ContrastEnhance::Main() {}

void ContrastEnhance::OnDestroy()
{
    DestroyOwned(blurMaterial);
    DestroyOwned(compositeMaterial);
}

void ContrastEnhance::OnRenderImage(Ref<RenderTexture> source, Ref<RenderTexture> destination)
{
    if (!PrepareOrCopy(source, destination))
        return;
    const EffectPropertyIDs& ids = GetEffectPropertyIDs();
    const int32_t width = source->get_width();
    const int32_t height = source->get_height();
    // Integer division drops the remainder: a 1366 x 768 source gives a half of 683 x 384 and a
    // quarter of 341 x 192.
    const int32_t quarterWidth = width / 4;
    const int32_t quarterHeight = height / 4;

    Ref<RenderTexture> half = RenderTexture::GetTemporary(width / 2, height / 2, 0);
    Graphics::Blit(source, half);
    Ref<RenderTexture> quarter = RenderTexture::GetTemporary(quarterWidth, quarterHeight, 0);
    Graphics::Blit(half, quarter);
    RenderTexture::ReleaseTemporary(half);

    // Vertical blur: the offset is blurStep texels of the quarter texture, expressed in texture
    // coordinates. With blurStep 1 and a height of 192 it is 1/192, about 0.0052.
    blurMaterial->SetVector(ids.offsets,
                            Vector4(0.0f, blurStep / static_cast<float>(quarter->get_height()), 0.0f, 0.0f));
    Ref<RenderTexture> second = RenderTexture::GetTemporary(quarterWidth, quarterHeight, 0);
    Graphics::Blit(quarter, second, blurMaterial, kAllPasses);
    // The width is read before the release, because the texture must not be used once it is back
    // in the pool.
    const float releasedWidth = static_cast<float>(quarter->get_width());
    RenderTexture::ReleaseTemporary(quarter);

    // The horizontal offset replaces the vertical one in the same material property, so it may be
    // set only after the first blur has been drawn.
    blurMaterial->SetVector(ids.offsets, Vector4(blurStep / releasedWidth, 0.0f, 0.0f, 0.0f));
    quarter = RenderTexture::GetTemporary(quarterWidth, quarterHeight, 0);
    Graphics::Blit(second, quarter, blurMaterial, kAllPasses);
    RenderTexture::ReleaseTemporary(second);

    // The blurred texture is read by the composite blit and therefore stays allocated until that
    // blit has been issued.
    compositeMaterial->SetTexture(ids.blurredTex, quarter);
    compositeMaterial->SetFloat(ids.intensity, enhanceIntensity);
    compositeMaterial->SetFloat(ids.threshold, enhanceThreshold);
    Graphics::Blit(source, destination, compositeMaterial, kAllPasses);
    RenderTexture::ReleaseTemporary(quarter);
}

void ZemblaDescribe(zembla::ClassBuilder<ContrastEnhance>& c)
{
    using C = ContrastEnhance;
    constexpr uint32_t kPublic = zembla::kFieldAttrPublic;
    constexpr uint32_t kVirtual = zembla::kMethodAttrPublic | zembla::kMethodAttrVirtual;
    c.Name("", "ContrastEnhance").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
    c.Attribute<OrvexEngine::ComponentMenuAttribute>(
        "Image Effects/Color Adjustments/Contrast Enhance (Unsharp Mask)");
    ZEMBLA_FIELD(c, C, enhanceIntensity, kPublic);
    ZEMBLA_FIELD(c, C, enhanceThreshold, kPublic);
    // Both materials are described as private, unlike the settings and shaders, although the C++
    // members are public.
    ZEMBLA_FIELD(c, C, blurMaterial, zembla::kFieldAttrPrivate);
    ZEMBLA_FIELD(c, C, compositeMaterial, zembla::kFieldAttrPrivate);
    ZEMBLA_FIELD(c, C, blurStep, kPublic);
    ZEMBLA_FIELD(c, C, separableBlurShader, kPublic);
    ZEMBLA_FIELD(c, C, compositeShader, kPublic);
    c.Method<&C::PrepareResources>("PrepareResources", kVirtual);
    c.Method<&C::OnRenderImage>("OnRenderImage", zembla::kMethodAttrPublic);
    c.Method<&C::OnDestroy>("OnDestroy", kVirtual);
    c.Method<&C::Main>("Main", kVirtual);
}

ZEMBLA_REGISTER(ContrastEnhance);
} // namespace image_effects
