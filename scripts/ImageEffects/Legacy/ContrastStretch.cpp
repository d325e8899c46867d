#include "scripts/ImageEffects/Legacy/ContrastStretch.h"

#include "Platform/Zembla/ClassBuilder.h"
#include "managed/OrvexEngine/ComponentAttributes.h"
#include "managed/OrvexEngine/Graphics.h"
#include "managed/OrvexEngine/Math/Mathf.h"
#include "managed/OrvexEngine/SystemInfo.h"
#include "managed/OrvexEngine/Time.h"
#include "scripts/ImageEffects/EffectShaderProperties.h"
#include "scripts/ImageEffects/Legacy/ShaderImageEffect.h"

#include <algorithm>
#include <cmath>

namespace image_effects
{
using OrvexEngine::Graphics;
using OrvexEngine::Material;
using OrvexEngine::Object;
using OrvexEngine::RenderTexture;
using OrvexEngine::Vector4;
using zembla::Ref;

namespace
{
constexpr int32_t kTargetCount = 2;

// An unassigned shader counts as one that does not run: the effect switches
// off rather than failing in its first frame.
bool Runs(const Ref<OrvexEngine::Shader>& shader)
{
    return Object::op_Implicit(shader.Get()) && shader->get_isSupported();
}
} // namespace

float ContrastAdaptationLerp(float adaptRate, float deltaTime)
{
    const float lerp = 1.0f - std::pow(1.0f - adaptRate, 30.0f * deltaTime);
    return OrvexEngine::Mathf::Clamp(lerp, 0.01f, 1.0f);
}

void ContrastStretch::Ctor()
{
    adaptRate = 0.02f;
    stretchFloor = 0.2f;
    stretchCeiling = 0.6f;
    adaptTargets = zembla::Array<Ref<RenderTexture>>::New(kTargetCount);
    adaptIndex = 0;
}

Ref<Material> ContrastStretch::get_luminanceMaterial()
{
    return OwnedMaterial(luminanceMaterial, luminanceShader.Get());
}

Ref<Material> ContrastStretch::get_reduceMaterial()
{
    return OwnedMaterial(reduceMaterial, reduceShader.Get());
}

Ref<Material> ContrastStretch::get_adaptMaterial()
{
    return OwnedMaterial(adaptMaterial, adaptShader.Get());
}

Ref<Material> ContrastStretch::get_applyMaterial()
{
    return OwnedMaterial(applyMaterial, applyShader.Get());
}

void ContrastStretch::Start()
{
    if (!OrvexEngine::SystemInfo::get_supportsImageEffects() || !Runs(adaptShader) || !Runs(applyShader) ||
        !Runs(luminanceShader) || !Runs(reduceShader))
        set_enabled(false);
}

void ContrastStretch::OnEnable()
{
    for (int32_t i = 0; i < kTargetCount; ++i)
    {
        if (Object::op_Implicit((*adaptTargets)[i].Get()))
            continue;
        Ref<RenderTexture> target = zembla::New<RenderTexture>(1, 1, 0);
        target->set_hideFlags(static_cast<OrvexEngine::HideFlags>(kLegacyHideFlags));
        (*adaptTargets)[i] = target;
    }
}

void ContrastStretch::OnDisable()
{
    for (int32_t i = 0; i < kTargetCount; ++i)
    {
        DestroyIfAlive((*adaptTargets)[i].Get());
        (*adaptTargets)[i] = nullptr;
    }
    DestroyIfAlive(luminanceMaterial.Get());
    DestroyIfAlive(reduceMaterial.Get());
    DestroyIfAlive(adaptMaterial.Get());
    DestroyIfAlive(applyMaterial.Get());
}

void ContrastStretch::OnRenderImage(Ref<RenderTexture> source, Ref<RenderTexture> destination)
{
    Ref<RenderTexture> current = RenderTexture::GetTemporary(source->get_width(), source->get_height(), 0);
    Graphics::Blit(source, current, get_luminanceMaterial());
    while (current->get_width() > 1 || current->get_height() > 1)
    {
        const int32_t width = std::max(current->get_width() / 2, 1);
        const int32_t height = std::max(current->get_height() / 2, 1);
        Ref<RenderTexture> next = RenderTexture::GetTemporary(width, height, 0);
        Graphics::Blit(current, next, get_reduceMaterial());
        RenderTexture::ReleaseTemporary(current);
        current = next;
    }
    Adapt(current);
    Ref<Material> apply = get_applyMaterial();
    apply->SetTexture(GetLegacyEffectPropertyIDs().adaptedLuminance, (*adaptTargets)[adaptIndex]);
    Graphics::Blit(source, destination, apply);
    RenderTexture::ReleaseTemporary(current);
}

void ContrastStretch::Adapt(Ref<RenderTexture> measurement)
{
    const int32_t previous = adaptIndex;
    adaptIndex = (adaptIndex + 1) % kTargetCount;
    const float lerp = ContrastAdaptationLerp(adaptRate, OrvexEngine::Time::get_deltaTime());
    Ref<Material> adapt = get_adaptMaterial();
    const LegacyEffectPropertyIDs& ids = GetLegacyEffectPropertyIDs();
    adapt->SetTexture(ids.currentLuminance, measurement);
    adapt->SetVector(ids.adaptParams, Vector4(lerp, stretchFloor, stretchCeiling, 0.0f));
    Ref<RenderTexture> target = (*adaptTargets)[adaptIndex];
    Graphics::SetRenderTarget(target);
    OrvexEngine::GL::Clear(false, true, OrvexEngine::Color::get_black());
    Graphics::Blit((*adaptTargets)[previous], target, adapt);
}

void ZemblaDescribe(zembla::ClassBuilder<ContrastStretch>& c)
{
    using C = ContrastStretch;
    constexpr uint32_t kHidden = zembla::kFieldAttrPrivate | zembla::kFieldAttrNotSerialized;
    c.Name("", "ContrastStretch").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
    c.Attribute<OrvexEngine::ComponentMenuAttribute>("Image Effects/Color Adjustments/Contrast Stretch");
    ZEMBLA_FIELD(c, C, adaptRate, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, C, stretchFloor, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, C, stretchCeiling, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, C, adaptTargets, kHidden);
    ZEMBLA_FIELD(c, C, adaptIndex, kHidden);
    ZEMBLA_FIELD(c, C, luminanceShader, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, C, luminanceMaterial, kHidden);
    ZEMBLA_FIELD(c, C, reduceShader, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, C, reduceMaterial, kHidden);
    ZEMBLA_FIELD(c, C, adaptShader, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, C, adaptMaterial, kHidden);
    ZEMBLA_FIELD(c, C, applyShader, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, C, applyMaterial, kHidden);
    c.Method<&C::Start>("Start", zembla::kMethodAttrPrivate);
    c.Method<&C::OnEnable>("OnEnable", zembla::kMethodAttrPrivate);
    c.Method<&C::OnDisable>("OnDisable", zembla::kMethodAttrPrivate);
    c.Method<&C::OnRenderImage>("OnRenderImage", zembla::kMethodAttrPublic);
}

ZEMBLA_REGISTER(ContrastStretch);
} // namespace image_effects
