#include "scripts/ImageEffects/Fisheye.h"

#include "Platform/Zembla/ClassBuilder.h"
#include "managed/OrvexEngine/AttributeHelperEngine.h"
#include "managed/OrvexEngine/ComponentAttributes.h"
#include "managed/OrvexEngine/Graphics.h"
#include "scripts/ImageEffects/EffectShaderProperties.h"

namespace image_effects
{
using OrvexEngine::RenderTexture;
using OrvexEngine::Vector4;
using zembla::Ref;

namespace
{
constexpr float kBendScale = 0.15625f; // 80 / 512
} // namespace

void Fisheye::Ctor()
{
    CameraImageEffect::Ctor();
    bendX = 0.05f;
    bendY = 0.05f;
}

bool Fisheye::PrepareResources()
{
    CheckPlatformSupport(false);
    lensMaterial = RequireMaterial(lensShader, lensMaterial);
    if (!effectSupported)
        WarnUnsupported();
    return effectSupported;
}

void Fisheye::Main() {}

void Fisheye::OnDisable()
{
    DestroyOwned(lensMaterial);
}

void Fisheye::OnDestroy()
{
    OnDisable();
}

void Fisheye::OnRenderImage(Ref<RenderTexture> source, Ref<RenderTexture> destination)
{
    if (!PrepareOrCopy(source, destination))
        return;
    const float aspect = static_cast<float>(source->get_width()) / static_cast<float>(source->get_height());
    const float x = bendX * aspect * kBendScale;
    const float y = bendY * kBendScale;
    lensMaterial->SetVector(GetEffectPropertyIDs().intensity, Vector4(x, y, x, y));
    OrvexEngine::Graphics::Blit(source, destination, lensMaterial);
}

void ZemblaDescribe(zembla::ClassBuilder<Fisheye>& c)
{
    using F = Fisheye;
    constexpr uint32_t kPublic = zembla::kFieldAttrPublic;
    constexpr uint32_t kVirtual = zembla::kMethodAttrPublic | zembla::kMethodAttrVirtual;
    c.Name("", "Fisheye").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
    c.Attribute<OrvexEngine::RequiresComponentsAttribute>(&RequireCameraAttribute);
    c.Attribute<OrvexEngine::RunInEditModeAttribute>();
    c.Attribute<OrvexEngine::ComponentMenuAttribute>("Image Effects/Displacement/Fisheye");
    ZEMBLA_FIELD(c, F, bendX, kPublic);
    ZEMBLA_FIELD(c, F, bendY, kPublic);
    ZEMBLA_FIELD(c, F, lensShader, kPublic);
    ZEMBLA_FIELD(c, F, lensMaterial, zembla::kFieldAttrPrivate);
    c.Method<&F::PrepareResources>("PrepareResources", kVirtual);
    c.Method<&F::OnRenderImage>("OnRenderImage", zembla::kMethodAttrPublic);
    c.Method<&F::OnDisable>("OnDisable", kVirtual);
    c.Method<&F::OnDestroy>("OnDestroy", kVirtual);
    c.Method<&F::Main>("Main", kVirtual);
}

ZEMBLA_REGISTER(Fisheye);
} // namespace image_effects
