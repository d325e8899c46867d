/*
 * Draws each camera frame into a texture that survives between frames and then shows that texture,
 * so moving things leave fading trails. The base class supplies the material and the shader
 * checks, while this class adds the history texture and its lifetime. OnRenderImage builds the
 * history on demand, so after OnDisable has destroyed it the next rendered frame starts a new one.
 */
#include "scripts/ImageEffects/Legacy/MotionBlur.h"

#include "Platform/Zembla/ClassBuilder.h"
#include "managed/OrvexEngine/AttributeHelperEngine.h"
#include "managed/OrvexEngine/ComponentAttributes.h"
#include "managed/OrvexEngine/Graphics.h"
#include "managed/OrvexEngine/Math/Mathf.h"
#include "managed/OrvexEngine/SystemInfo.h"
#include "scripts/ImageEffects/CameraImageEffect.h"
#include "scripts/ImageEffects/EffectShaderProperties.h"

namespace image_effects
{
using OrvexEngine::Graphics;
using OrvexEngine::Object;
using OrvexEngine::RenderTexture;
using zembla::Ref;

void MotionBlur::Ctor()
{
    historyWeight = 0.8f;
    blurHistory = false;
}

// Without render textures no history can be kept, so the component switches off before the base
// class looks at the shader.
void MotionBlur::Start()
{
    if (!OrvexEngine::SystemInfo::get_supportsRenderTextures())
    {
        set_enabled(false);
        return;
    }
    ShaderImageEffect::Start();
}

void MotionBlur::OnDisable()
{
    ShaderImageEffect::OnDisable();
    DestroyIfAlive(historyTexture.Get());
}

void MotionBlur::OnRenderImage(Ref<RenderTexture> source, Ref<RenderTexture> destination)
{
    const int32_t width = source->get_width();
    const int32_t height = source->get_height();
    // The liveness test comes first, so the size is not asked of a missing or destroyed texture.
    // Copying the source in below gives the blend real pixels to start from.
    if (!Object::op_Implicit(historyTexture.Get()) || historyTexture->get_width() != width ||
        historyTexture->get_height() != height)
    {
        DestroyIfAlive(historyTexture.Get());
        historyTexture = zembla::New<RenderTexture>(width, height, 0);
        historyTexture->set_hideFlags(static_cast<OrvexEngine::HideFlags>(kLegacyHideFlags));
        Graphics::Blit(source, historyTexture);
    }
    if (blurHistory)
    {
        // Shrinking 1920 x 1080 to 480 x 270 and stretching it back softens the history. This
        // repeats every frame, so older trails grow softer.
        Ref<RenderTexture> blur = RenderTexture::GetTemporary(width / 4, height / 4, 0);
        historyTexture->MarkRestoreExpected();
        Graphics::Blit(historyTexture, blur);
        Graphics::Blit(blur, historyTexture);
        RenderTexture::ReleaseTemporary(blur);
    }
    // The cap of 0.92 leaves the new frame a share of at least 0.08, so the history cannot freeze.
    historyWeight = OrvexEngine::Mathf::Clamp(historyWeight, 0.0f, kMaxHistoryWeight);
    Ref<OrvexEngine::Material> material = get_material();
    const LegacyEffectPropertyIDs& ids = GetLegacyEffectPropertyIDs();
    material->SetTexture(ids.mainTex, historyTexture);
    // At 0.8 the new frame gets 0.2. That share fades to 0.16 one frame later and 0.128 after two.
    material->SetFloat(ids.accumulation, 1.0f - historyWeight);
    historyTexture->MarkRestoreExpected();
    Graphics::Blit(source, historyTexture, material);
    Graphics::Blit(historyTexture, destination);
}

void ZemblaDescribe(zembla::ClassBuilder<MotionBlur>& c)
{
    using M = MotionBlur;
    constexpr uint32_t kVirtual = zembla::kMethodAttrPublic | zembla::kMethodAttrVirtual;
    c.Name("", "MotionBlur").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
    c.Attribute<OrvexEngine::RequiresComponentsAttribute>(&RequireCameraAttribute);
    c.Attribute<OrvexEngine::ComponentMenuAttribute>("Image Effects/Blur/Motion Blur (Color Accumulation)");
    ZEMBLA_FIELD(c, M, historyWeight, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, M, blurHistory, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, M, historyTexture, zembla::kFieldAttrPrivate);
    c.Method<&M::Start>("Start", kVirtual);
    c.Method<&M::OnDisable>("OnDisable", kVirtual);
    c.Method<&M::OnRenderImage>("OnRenderImage", zembla::kMethodAttrPublic);
}

ZEMBLA_REGISTER(MotionBlur);
} // namespace image_effects
