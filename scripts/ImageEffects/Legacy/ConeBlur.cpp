#include "scripts/ImageEffects/Legacy/ConeBlur.h"

#include "Platform/Zembla/ClassBuilder.h"
#include "managed/OrvexEngine/AttributeHelperEngine.h"
#include "managed/OrvexEngine/ComponentAttributes.h"
#include "managed/OrvexEngine/Debug.h"
#include "managed/OrvexEngine/Graphics.h"
#include "managed/OrvexEngine/Math/Mathf.h"
#include "managed/OrvexEngine/SystemInfo.h"
#include "scripts/ImageEffects/CameraImageEffect.h"
#include "scripts/ImageEffects/Legacy/ShaderImageEffect.h"

namespace image_effects
{
using OrvexEngine::Color;
using OrvexEngine::Graphics;
using OrvexEngine::Material;
using OrvexEngine::Mathf;
using OrvexEngine::Object;
using OrvexEngine::RenderTexture;
using OrvexEngine::Vector2;
using zembla::Array;
using zembla::Ref;

namespace
{
constexpr int32_t kTapCount = 4;
constexpr const char* kMissingReduceShader =
    "Glow: the reduction shader is missing; the glow has been switched off.";

Ref<RenderTexture> Temporary(int32_t width, int32_t height)
{
    return RenderTexture::GetTemporary(width, height, 0);
}

// The taps in the order given; the array is made once and reused.
void SetTaps(Ref<Array<Vector2>>& taps, const Vector2 (&offsets)[kTapCount])
{
    if (taps.IsNull())
        taps = Array<Vector2>::New(kTapCount);
    for (int32_t i = 0; i < kTapCount; ++i)
        (*taps)[i] = offsets[i];
}

// Runs the cone passes from the reduced buffer, each into a new temporary of
// its size; answers the last one (the buffer itself without passes).
template <class Pass>
Ref<RenderTexture> RunConePasses(Ref<RenderTexture> buffer, int32_t iterations, Pass pass)
{
    const int32_t width = buffer->get_width();
    const int32_t height = buffer->get_height();
    for (int32_t i = 0; i < iterations; ++i)
    {
        Ref<RenderTexture> next = Temporary(width, height);
        pass(buffer, next, i);
        RenderTexture::ReleaseTemporary(buffer);
        buffer = next;
    }
    return buffer;
}
} // namespace

float ConeOffset(int32_t iteration, float spreadStep)
{
    return static_cast<float>(iteration) * spreadStep + 0.5f;
}

Ref<Material> Blur::s_Material;
Ref<Array<Vector2>> Blur::s_Taps;

void Blur::Ctor()
{
    coneIterations = 3;
    spreadStep = 0.6f;
}

Ref<Material> Blur::get_material()
{
    if (!Object::op_Implicit(s_Material.Get()))
    {
        s_Material = zembla::New<Material>(coneShader.Get());
        s_Material->set_hideFlags(static_cast<OrvexEngine::HideFlags>(kEffectHideFlags));
    }
    return s_Material;
}

void Blur::Start()
{
    if (!OrvexEngine::SystemInfo::get_supportsImageEffects() || !Object::op_Implicit(coneShader.Get()) ||
        !MaterialRuns(get_material().Get()))
        set_enabled(false);
}

void Blur::OnDisable()
{
    DestroyIfAlive(s_Material.Get());
}

void Blur::ConePass(Ref<RenderTexture> source, Ref<RenderTexture> destination, int32_t iteration)
{
    const float o = ConeOffset(iteration, spreadStep);
    SetTaps(s_Taps, {Vector2(-o, -o), Vector2(-o, o), Vector2(o, o), Vector2(o, -o)});
    Graphics::BlitMultiTap(source, destination, get_material(), s_Taps);
}

void Blur::Reduce(Ref<RenderTexture> source, Ref<RenderTexture> destination)
{
    SetTaps(s_Taps, {Vector2(-1.0f, -1.0f), Vector2(-1.0f, 1.0f), Vector2(1.0f, 1.0f), Vector2(1.0f, -1.0f)});
    Graphics::BlitMultiTap(source, destination, get_material(), s_Taps);
}

void Blur::OnRenderImage(Ref<RenderTexture> source, Ref<RenderTexture> destination)
{
    const int32_t width = source->get_width() / 4;
    const int32_t height = source->get_height() / 4;
    Ref<RenderTexture> buffer = Temporary(width, height);
    Reduce(source, buffer);
    buffer = RunConePasses(buffer, coneIterations,
                           [this](Ref<RenderTexture> from, Ref<RenderTexture> to, int32_t i)
                           { ConePass(from, to, i); });
    Graphics::Blit(buffer, destination);
    RenderTexture::ReleaseTemporary(buffer);
}

void Glow::Ctor()
{
    glowStrength = 1.5f;
    coneIterations = 3;
    spreadStep = 0.7f;
    glowColor = Color(1.0f, 1.0f, 1.0f, 0.0f);
}

Ref<Material> Glow::get_compositeMaterial()
{
    return OwnedMaterial(compositeMaterial, addShader.Get());
}

Ref<Material> Glow::get_blurMaterial()
{
    return OwnedMaterial(blurMaterial, coneShader.Get());
}

Ref<Material> Glow::get_downsampleMaterial()
{
    return OwnedMaterial(downsampleMaterial, reduceShader.Get());
}

void Glow::Start()
{
    if (!OrvexEngine::SystemInfo::get_supportsImageEffects())
    {
        set_enabled(false);
        return;
    }
    if (!Object::op_Implicit(reduceShader.Get()))
    {
        OrvexEngine::Debug::Log(EffectLiteral(kMissingReduceShader));
        set_enabled(false);
        return;
    }
    // All three are checked (and made), whichever fails first; a missing
    // shader gives no material and fails its check.
    if (!MaterialRuns(get_blurMaterial().Get()))
        set_enabled(false);
    if (!MaterialRuns(get_compositeMaterial().Get()))
        set_enabled(false);
    if (!MaterialRuns(get_downsampleMaterial().Get()))
        set_enabled(false);
}

void Glow::OnDisable()
{
    DestroyIfAlive(compositeMaterial.Get());
    DestroyIfAlive(blurMaterial.Get());
    DestroyIfAlive(downsampleMaterial.Get());
}

void Glow::OnDestroy()
{
    OnDisable();
}

void Glow::ConePass(Ref<RenderTexture> source, Ref<RenderTexture> destination, int32_t iteration)
{
    const float o = ConeOffset(iteration, spreadStep);
    SetTaps(taps, {Vector2(o, o), Vector2(-o, o), Vector2(o, -o), Vector2(-o, -o)});
    Graphics::BlitMultiTap(source, destination, get_blurMaterial(), taps);
}

void Glow::Reduce(Ref<RenderTexture> source, Ref<RenderTexture> destination)
{
    Ref<Material> material = get_downsampleMaterial();
    material->set_color(Color(glowColor.r, glowColor.g, glowColor.b, glowColor.a / 4.0f));
    Graphics::Blit(source, destination, material);
}

void Glow::Composite(Ref<RenderTexture> source, Ref<RenderTexture> destination)
{
    Ref<Material> material = get_compositeMaterial();
    material->set_color(Color(1.0f, 1.0f, 1.0f, Mathf::Clamp01(glowStrength)));
    Graphics::Blit(source, destination, material);
}

void Glow::OnRenderImage(Ref<RenderTexture> source, Ref<RenderTexture> destination)
{
    glowStrength = Mathf::Clamp(glowStrength, 0.0f, 10.0f);
    coneIterations = Mathf::Clamp(coneIterations, 0, 30);
    spreadStep = Mathf::Clamp(spreadStep, 0.5f, 1.0f);
    const int32_t width = source->get_width() / 4;
    const int32_t height = source->get_height() / 4;
    Ref<RenderTexture> buffer = Temporary(width, height);
    Reduce(source, buffer);
    const float extract = Mathf::Clamp01((glowStrength - 1.0f) * 0.25f);
    get_blurMaterial()->set_color(Color(1.0f, 1.0f, 1.0f, 0.25f + extract));
    buffer = RunConePasses(buffer, coneIterations,
                           [this](Ref<RenderTexture> from, Ref<RenderTexture> to, int32_t i)
                           { ConePass(from, to, i); });
    Graphics::Blit(source, destination);
    Composite(buffer, destination);
    RenderTexture::ReleaseTemporary(buffer);
}

void ZemblaDescribe(zembla::ClassBuilder<Blur>& c)
{
    c.Name("", "Blur").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
    c.Attribute<OrvexEngine::ComponentMenuAttribute>("Image Effects/Blur/Blur");
    ZEMBLA_FIELD(c, Blur, coneIterations, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, Blur, spreadStep, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, Blur, coneShader, zembla::kFieldAttrPublic);
    c.StaticField("m_Material", &Blur::s_Material, zembla::kFieldAttrPrivate);
    c.StaticField("m_Taps", &Blur::s_Taps, zembla::kFieldAttrPrivate);
    c.Method<&Blur::Start>("Start", zembla::kMethodAttrPrivate);
    c.Method<&Blur::OnDisable>("OnDisable", zembla::kMethodAttrPrivate);
    c.Method<&Blur::OnRenderImage>("OnRenderImage", zembla::kMethodAttrPublic);
}

void ZemblaDescribe(zembla::ClassBuilder<Glow>& c)
{
    constexpr uint32_t kHidden = zembla::kFieldAttrPrivate | zembla::kFieldAttrNotSerialized;
    c.Name("", "Glow").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
    c.Attribute<OrvexEngine::RequiresComponentsAttribute>(&RequireCameraAttribute);
    c.Attribute<OrvexEngine::ComponentMenuAttribute>("Image Effects/Bloom and Glow/Glow (Deprecated)");
    ZEMBLA_FIELD(c, Glow, glowStrength, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, Glow, coneIterations, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, Glow, spreadStep, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, Glow, glowColor, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, Glow, addShader, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, Glow, compositeMaterial, kHidden);
    ZEMBLA_FIELD(c, Glow, coneShader, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, Glow, blurMaterial, kHidden);
    ZEMBLA_FIELD(c, Glow, reduceShader, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, Glow, downsampleMaterial, kHidden);
    ZEMBLA_FIELD(c, Glow, taps, kHidden);
    c.Method<&Glow::Start>("Start", zembla::kMethodAttrPrivate);
    c.Method<&Glow::OnDisable>("OnDisable", zembla::kMethodAttrPrivate);
    c.Method<&Glow::OnDestroy>("OnDestroy", zembla::kMethodAttrPrivate);
    c.Method<&Glow::OnRenderImage>("OnRenderImage", zembla::kMethodAttrPublic);
}

ZEMBLA_REGISTER(Blur);
ZEMBLA_REGISTER(Glow);
} // namespace image_effects
