/*
 * Blends a texture over the camera's image with a single blit, using the blend mode directly as
 * the shader pass. OnRenderImage first asks PrepareOrCopy whether the effect can run, then loads
 * the material's parameters and draws. PrepareResources stores the material in a field that lasts
 * across frames, and OnDisable and OnDestroy both end in destroying it. ZemblaDescribe lists the
 * class, its fields and its methods for the runtime.
 */
#include "scripts/ImageEffects/ScreenOverlay.h"

#include "Platform/Zembla/ClassBuilder.h"
#include "managed/OrvexEngine/AttributeHelperEngine.h"
#include "managed/OrvexEngine/ComponentAttributes.h"
#include "managed/OrvexEngine/Graphics.h"
#include "scripts/ImageEffects/EffectShaderProperties.h"

namespace image_effects
{
using OrvexEngine::Graphics;
using OrvexEngine::RenderTexture;
using OrvexEngine::Vector4;
using zembla::Ref;

void ScreenOverlay::Ctor()
{
    CameraImageEffect::Ctor();
    // Mode 3 is the overlay pass, so a new component starts with that blend at full strength.
    blendKind = 3;
    overlayStrength = 1.0f;
}

bool ScreenOverlay::PrepareResources()
{
    CheckPlatformSupport(false);
    overlayPassMaterial = RequireMaterial(overlayPassShader, overlayPassMaterial);
    // Tested after both calls above, so that a failure recorded by either one counts.
    if (!effectSupported)
        WarnUnsupported();
    return effectSupported;
}

void ScreenOverlay::Main() {}

void ScreenOverlay::OnDisable()
{
    DestroyOwned(overlayPassMaterial);
}

void ScreenOverlay::OnDestroy()
{
    OnDisable();
}

void ScreenOverlay::OnRenderImage(Ref<RenderTexture> source, Ref<RenderTexture> destination)
{
    // A false answer ends the frame here, before the material is used.
    if (!PrepareOrCopy(source, destination))
        return;
    const ScreenEffectPropertyIDs& ids = GetScreenEffectPropertyIDs();
    // Read as a 2x2 matrix, (1, 0, 0, 1) is the identity.
    overlayPassMaterial->SetVector(ids.uvTransform, Vector4(1.0f, 0.0f, 0.0f, 1.0f));
    overlayPassMaterial->SetFloat(GetEffectPropertyIDs().intensity, overlayStrength);
    overlayPassMaterial->SetTexture(ids.overlay, overlayImage);
    Graphics::Blit(source, destination, overlayPassMaterial, blendKind);
}

void ZemblaDescribe(zembla::ClassBuilder<ScreenOverlay>& c)
{
    using S = ScreenOverlay;
    constexpr uint32_t kPublic = zembla::kFieldAttrPublic;
    constexpr uint32_t kVirtual = zembla::kMethodAttrPublic | zembla::kMethodAttrVirtual;
    c.Name("", "ScreenOverlay").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
    c.Attribute<OrvexEngine::RequiresComponentsAttribute>(&RequireCameraAttribute);
    c.Attribute<OrvexEngine::RunInEditModeAttribute>();
    c.Attribute<OrvexEngine::ComponentMenuAttribute>("Image Effects/Other/Screen Overlay");
    ZEMBLA_FIELD(c, S, blendKind, kPublic);
    ZEMBLA_FIELD(c, S, overlayStrength, kPublic);
    ZEMBLA_FIELD(c, S, overlayImage, kPublic);
    ZEMBLA_FIELD(c, S, overlayPassShader, kPublic);
    // Described as private although the C++ member is public; the shader it is made from stays
    // public.
    ZEMBLA_FIELD(c, S, overlayPassMaterial, zembla::kFieldAttrPrivate);
    c.Method<&S::PrepareResources>("PrepareResources", kVirtual);
    c.Method<&S::OnRenderImage>("OnRenderImage", zembla::kMethodAttrPublic);
    c.Method<&S::OnDisable>("OnDisable", kVirtual);
    c.Method<&S::OnDestroy>("OnDestroy", kVirtual);
    c.Method<&S::Main>("Main", kVirtual);
}

ZEMBLA_REGISTER(ScreenOverlay);
} // namespace image_effects
