/*
 * Shades the image by comparing sharp depth with smoothed depth. OnRenderImage writes the depth
 * through one material, has AspectBlurRounds smooth a half-size copy with a second, and gives both
 * textures to a third that draws the destination. PrepareResources fills the three material fields
 * and OnDisable empties them of what they own, so a component that is enabled again depends on
 * PrepareResources before it can draw.
 */
#include "scripts/ImageEffects/CreaseShading.h"

#include "Platform/Zembla/ClassBuilder.h"
#include "managed/OrvexEngine/AttributeHelperEngine.h"
#include "managed/OrvexEngine/ComponentAttributes.h"
#include "managed/OrvexEngine/Graphics.h"
#include "scripts/ImageEffects/EffectShaderProperties.h"
#include "scripts/ImageEffects/SeparableIterations.h"

namespace image_effects
{
using OrvexEngine::Graphics;
using OrvexEngine::RenderTexture;
using OrvexEngine::RenderTextureFormat;
using zembla::Ref;

namespace
{
// The spread given to the blur is blurStep times this unit, so it does not depend on the size of
// the image: blurStep 2 gives 0.00390625 at every resolution.
constexpr float kBlurUnit = 0.001953125f; // 1/512
} // namespace

void CreaseShading::Ctor()
{
    CameraImageEffect::Ctor();
    creaseStrength = 0.5f;
    blurRepeats = 1;
    blurStep = 1.0f;
}

bool CreaseShading::PrepareResources()
{
    // The argument is true here and in EdgeDetection, which both work from depth, and false in
    // ContrastEnhance, which reads colour alone.
    CheckPlatformSupport(true);
    depthBlurMaterial = RequireMaterial(depthBlurShader, depthBlurMaterial);
    depthCopyMaterial = RequireMaterial(depthCopyShader, depthCopyMaterial);
    compositeMaterial = RequireMaterial(compositeShader, compositeMaterial);
    if (!effectSupported)
        WarnUnsupported();
    return effectSupported;
}

void CreaseShading::Main() {}

void CreaseShading::OnDisable()
{
    DestroyOwned(depthBlurMaterial);
    DestroyOwned(depthCopyMaterial);
    DestroyOwned(compositeMaterial);
}

void CreaseShading::OnDestroy()
{
    // The call is virtual, so an override of OnDisable runs here too. After an earlier disable
    // this is the second pass over the same fields, which DestroyOwned therefore has to tolerate.
    OnDisable();
}

void CreaseShading::OnRenderImage(Ref<RenderTexture> source, Ref<RenderTexture> destination)
{
    if (!PrepareOrCopy(source, destination))
        return;
    const int32_t w = source->get_width();
    const int32_t h = source->get_height();
    const RenderTextureFormat format = RenderTextureFormat::Default;
    Ref<RenderTexture> depth = RenderTexture::GetTemporary(w, h, 0, format);
    Ref<RenderTexture> blurred = RenderTexture::GetTemporary(w / 2, h / 2, 0, format);
    Graphics::Blit(source, depth, depthCopyMaterial);
    // Without a material this is a plain shrinking copy. The full-size texture is left unblurred,
    // since the composite needs it as the sharp side of the comparison.
    Graphics::Blit(depth.Get(), blurred);

    // Both sides are converted before dividing: 1920 x 1080 gives about 1.78, where integer
    // division would give 1.
    const float aspect = static_cast<float>(w) / static_cast<float>(h);
    // The returned texture takes the place of the one passed in. The composite and the final
    // release must use this result and not the earlier reference.
    blurred = AspectBlurRounds(depthBlurMaterial.Get(), GetEffectPropertyIDs().offsets, blurred, format,
                               blurStep * kBlurUnit, aspect, blurRepeats);

    const ScreenEffectPropertyIDs& ids = GetScreenEffectPropertyIDs();
    compositeMaterial->SetTexture(ids.depthTex, depth);
    compositeMaterial->SetTexture(ids.blurredDepthTex, blurred);
    compositeMaterial->SetFloat(GetEffectPropertyIDs().intensity, creaseStrength);
    Graphics::Blit(source, destination, compositeMaterial);
    // Both textures are inputs of the composite, so neither may be released before its blit.
    RenderTexture::ReleaseTemporary(depth);
    RenderTexture::ReleaseTemporary(blurred);
}

void ZemblaDescribe(zembla::ClassBuilder<CreaseShading>& c)
{
    using C = CreaseShading;
    constexpr uint32_t kPublic = zembla::kFieldAttrPublic;
    constexpr uint32_t kVirtual = zembla::kMethodAttrPublic | zembla::kMethodAttrVirtual;
    c.Name("", "CreaseShading").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
    c.Attribute<OrvexEngine::RequiresComponentsAttribute>(&RequireCameraAttribute);
    c.Attribute<OrvexEngine::RunInEditModeAttribute>();
    c.Attribute<OrvexEngine::ComponentMenuAttribute>("Image Effects/Edge Detection/Crease Shading");
    ZEMBLA_FIELD(c, C, creaseStrength, kPublic);
    ZEMBLA_FIELD(c, C, blurRepeats, kPublic);
    ZEMBLA_FIELD(c, C, blurStep, kPublic);
    ZEMBLA_FIELD(c, C, depthBlurShader, kPublic);
    ZEMBLA_FIELD(c, C, depthBlurMaterial, zembla::kFieldAttrPrivate);
    ZEMBLA_FIELD(c, C, depthCopyShader, kPublic);
    ZEMBLA_FIELD(c, C, depthCopyMaterial, zembla::kFieldAttrPrivate);
    ZEMBLA_FIELD(c, C, compositeShader, kPublic);
    ZEMBLA_FIELD(c, C, compositeMaterial, zembla::kFieldAttrPrivate);
    c.Method<&C::PrepareResources>("PrepareResources", kVirtual);
    c.Method<&C::OnRenderImage>("OnRenderImage", zembla::kMethodAttrPublic);
    c.Method<&C::OnDisable>("OnDisable", kVirtual);
    c.Method<&C::OnDestroy>("OnDestroy", kVirtual);
    c.Method<&C::Main>("Main", kVirtual);
}

ZEMBLA_REGISTER(CreaseShading);
} // namespace image_effects
