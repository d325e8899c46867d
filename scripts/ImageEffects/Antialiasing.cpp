/*
 * A camera image effect that smooths the rendered picture with one of seven modes, chosen by
 * aaMode. PrepareResources turns the shaders into one material per mode and decides whether the
 * effect can run. OnRenderImage then sets the chosen mode's shader parameters and blits source to
 * destination with its material, or does a plain copy when no mode applies. OnDestroy gives the
 * materials up, and ZemblaDescribe publishes the class, its fields and its methods to the
 * scripting runtime by name.
 */
#include "scripts/ImageEffects/Antialiasing.h"

#include "Platform/Zembla/ClassBuilder.h"
#include "managed/OrvexEngine/AttributeHelperEngine.h"
#include "managed/OrvexEngine/ComponentAttributes.h"
#include "managed/OrvexEngine/Graphics.h"
#include "scripts/ImageEffects/EffectShaderProperties.h"

namespace image_effects
{
using OrvexEngine::Graphics;
using OrvexEngine::Material;
using OrvexEngine::Object;
using OrvexEngine::RenderTexture;
using zembla::Ref;

namespace
{
// Mode 2 filters its source with this anisotropic level during its blit.
constexpr int32_t kMode2AnisoLevel = 4;
// Pass argument for the modes that don't choose a pass; modes 4 and 6 name theirs.
constexpr int32_t kAllPasses = -1;

struct AntialiasingIDs
{
    int32_t edgeThresholdMin;
    int32_t edgeThreshold;
    int32_t edgeSharpness;
    int32_t offsetScale;
    int32_t blurRadius;
};

// The names are looked up on the first call and kept in a function-local static, so rendering a
// frame does no string lookups. The initialisers are matched to the struct's fields by position,
// and since all are int32_t, swapping two would still compile but send values to the wrong shader
// property.
const AntialiasingIDs& IDs()
{
    auto id = [](const char* name)
    { return OrvexEngine::Shader::PropertyToID(zembla::String::FromUtf8(name)); };
    static const AntialiasingIDs s_IDs{id(kPropEdgeThresholdMin), id(kPropEdgeThreshold),
                                       id(kPropEdgeSharpness), id(kPropOffsetScale), id(kPropBlurRadius)};
    return s_IDs;
}

// Uses the engine's own object test instead of comparing the reference with null. OnRenderImage
// relies on it to skip a mode that has no usable material.
bool Alive(const Ref<Material>& material)
{
    return Object::op_Implicit(material.Get());
}
} // namespace

// The base constructor runs first, so the values set here are the ones that stand. The float
// settings are sent to the material on each frame that uses their mode, so a later change shows on
// the next such frame.
void Antialiasing::Ctor()
{
    CameraImageEffect::Ctor();
    aaMode = 1;
    mode4AltPass = false;
    mode4OffsetScale = 0.2f;
    mode4BlurRadius = 18.0f;
    mode1EdgeThresholdMin = 0.05f;
    mode1EdgeThreshold = 0.2f;
    mode1EdgeSharpness = 4.0f;
    mode6Sharper = false;
}

// Prepares the materials of all seven modes, not just the current one, so aaMode can change
// between frames. Of the shaders, only mode5Shader is tested for support here; another mode
// without a material makes OnRenderImage fall back to a plain copy.
bool Antialiasing::PrepareResources()
{
    CheckPlatformSupport(false);
    mode2Material = OptionalMaterial(mode2Shader, mode2Material);
    mode3Material = OptionalMaterial(mode3Shader, mode3Material);
    mode0Material = OptionalMaterial(mode0Shader, mode0Material);
    mode1Material = OptionalMaterial(mode1Shader, mode1Material);
    mode4Material = OptionalMaterial(mode4Shader, mode4Material);
    mode5Material = OptionalMaterial(mode5Shader, mode5Material);
    mode6Material = OptionalMaterial(mode6Shader, mode6Material);
    // The mode-5 shader is the one the effect needs; a missing one counts as
    // unsupported rather than failing on its null. A device without image
    // effects gets the same warning.
    if (!Object::op_Implicit(mode5Shader.Get()) || !mode5Shader->get_isSupported())
        MarkUnsupported();
    if (!effectSupported)
        WarnUnsupported();
    return effectSupported;
}

void Antialiasing::Main() {}

// Covers the same seven materials that PrepareResources fills; the shaders are left alone. A new
// mode needs an entry here as well as in PrepareResources, CurrentAAMaterial, OnRenderImage and
// ZemblaDescribe.
void Antialiasing::OnDestroy()
{
    DestroyOwned(mode5Material);
    DestroyOwned(mode6Material);
    DestroyOwned(mode4Material);
    DestroyOwned(mode2Material);
    DestroyOwned(mode3Material);
    DestroyOwned(mode0Material);
    DestroyOwned(mode1Material);
}

// Returns the material as it stands, which may be null or no longer alive, and null for an aaMode
// outside 0 to 6. OnRenderImage does its own selection, so the two mappings must be kept in step.
Ref<Material> Antialiasing::CurrentAAMaterial()
{
    switch (aaMode)
    {
    case 0:
        return mode0Material;
    case 1:
        return mode1Material;
    case 2:
        return mode2Material;
    case 3:
        return mode3Material;
    case 4:
        return mode4Material;
    case 5:
        return mode5Material;
    case 6:
        return mode6Material;
    default:
        return nullptr;
    }
}

// Each branch needs both its mode number and a live material. An unknown mode, or a mode whose
// material is missing, therefore reaches the final copy, and the destination still gets the
// picture.
void Antialiasing::OnRenderImage(Ref<RenderTexture> source, Ref<RenderTexture> destination)
{
    if (!PrepareOrCopy(source, destination))
        return;
    const AntialiasingIDs& ids = IDs();
    if (aaMode == 1 && Alive(mode1Material))
    {
        mode1Material->SetFloat(ids.edgeThresholdMin, mode1EdgeThresholdMin);
        mode1Material->SetFloat(ids.edgeThreshold, mode1EdgeThreshold);
        mode1Material->SetFloat(ids.edgeSharpness, mode1EdgeSharpness);
        Graphics::Blit(source, destination, mode1Material, kAllPasses);
    }
    else if (aaMode == 3 && Alive(mode3Material))
        Graphics::Blit(source, destination, mode3Material, kAllPasses);
    else if (aaMode == 2 && Alive(mode2Material))
    {
        // The raised level is meant for this blit alone. It is set to 0 afterwards, not to its
        // earlier value, so callers can't count on the source keeping its own level; modes 4 and 6
        // set it to 0 too.
        source->set_anisoLevel(kMode2AnisoLevel);
        Graphics::Blit(source, destination, mode2Material, kAllPasses);
        source->set_anisoLevel(0);
    }
    else if (aaMode == 0 && Alive(mode0Material))
        Graphics::Blit(source, destination, mode0Material, kAllPasses);
    else if (aaMode == 5 && Alive(mode5Material))
        Graphics::Blit(source, destination, mode5Material, kAllPasses);
    else if (aaMode == 6 && Alive(mode6Material))
    {
        source->set_anisoLevel(0);
        // Mode 6 works in two steps: pass 0 writes into this temporary texture, the size of the
        // source, and pass 1, or pass 2 when mode6Sharper is set, reads it to produce the
        // destination.
        Ref<RenderTexture> edges = RenderTexture::GetTemporary(source->get_width(), source->get_height(), 0);
        Graphics::Blit(source, edges, mode6Material, 0);
        Graphics::Blit(edges.Get(), destination, mode6Material, mode6Sharper ? 2 : 1);
        // Released only after the second blit has read it. Each GetTemporary needs this matching
        // release, or a texture would stay taken on every frame.
        RenderTexture::ReleaseTemporary(edges);
    }
    else if (aaMode == 4 && Alive(mode4Material))
    {
        source->set_anisoLevel(0);
        mode4Material->SetFloat(ids.offsetScale, mode4OffsetScale);
        mode4Material->SetFloat(ids.blurRadius, mode4BlurRadius);
        Graphics::Blit(source, destination, mode4Material, mode4AltPass ? 1 : 0);
    }
    else
        Graphics::Blit(source, destination);
}

// The strings and flags here are what scripts see, so a member renamed in C++ must be changed here
// too. Shaders and settings are public, while the materials are private because PrepareResources
// fills them at run time.
void ZemblaDescribe(zembla::ClassBuilder<Antialiasing>& c)
{
    using A = Antialiasing;
    constexpr uint32_t kPublic = zembla::kFieldAttrPublic;
    constexpr uint32_t kPrivate = zembla::kFieldAttrPrivate;
    constexpr uint32_t kVirtual = zembla::kMethodAttrPublic | zembla::kMethodAttrVirtual;
    c.Name("", "Antialiasing").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
    c.Attribute<OrvexEngine::RequiresComponentsAttribute>(&RequireCameraAttribute);
    c.Attribute<OrvexEngine::ComponentMenuAttribute>("Image Effects/Other/Antialiasing");
    ZEMBLA_FIELD(c, A, aaMode, kPublic);
    ZEMBLA_FIELD(c, A, mode4AltPass, kPublic);
    ZEMBLA_FIELD(c, A, mode4OffsetScale, kPublic);
    ZEMBLA_FIELD(c, A, mode4BlurRadius, kPublic);
    ZEMBLA_FIELD(c, A, mode1EdgeThresholdMin, kPublic);
    ZEMBLA_FIELD(c, A, mode1EdgeThreshold, kPublic);
    ZEMBLA_FIELD(c, A, mode1EdgeSharpness, kPublic);
    ZEMBLA_FIELD(c, A, mode6Sharper, kPublic);
    ZEMBLA_FIELD(c, A, mode5Shader, kPublic);
    ZEMBLA_FIELD(c, A, mode5Material, kPrivate);
    ZEMBLA_FIELD(c, A, mode6Shader, kPublic);
    ZEMBLA_FIELD(c, A, mode6Material, kPrivate);
    ZEMBLA_FIELD(c, A, mode4Shader, kPublic);
    ZEMBLA_FIELD(c, A, mode4Material, kPrivate);
    ZEMBLA_FIELD(c, A, mode2Shader, kPublic);
    ZEMBLA_FIELD(c, A, mode2Material, kPrivate);
    ZEMBLA_FIELD(c, A, mode3Shader, kPublic);
    ZEMBLA_FIELD(c, A, mode3Material, kPrivate);
    ZEMBLA_FIELD(c, A, mode0Shader, kPublic);
    ZEMBLA_FIELD(c, A, mode0Material, kPrivate);
    ZEMBLA_FIELD(c, A, mode1Shader, kPublic);
    ZEMBLA_FIELD(c, A, mode1Material, kPrivate);
    c.Method<&A::PrepareResources>("PrepareResources", kVirtual);
    c.Method<&A::CurrentAAMaterial>("CurrentAAMaterial", zembla::kMethodAttrPublic);
    c.Method<&A::OnRenderImage>("OnRenderImage", zembla::kMethodAttrPublic);
    c.Method<&A::OnDestroy>("OnDestroy", kVirtual);
    c.Method<&A::Main>("Main", kVirtual);
}

ZEMBLA_REGISTER(Antialiasing);
} // namespace image_effects
