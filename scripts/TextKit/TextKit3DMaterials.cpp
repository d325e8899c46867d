// The 3D text's font and materials: the font asset (the settings' default,
// then the fallback resource), the shared and instance materials on the
// renderer, face and outline values on a per-object material, depth and cull
// modes, the material padding, and masking: the mask keywords on the shared
// material and the container's clip rectangle on the instance material, its
// softness limited by the margins.

#include "scripts/TextKit/TextKit3D.h"

#include "managed/OrvexEngine/Debug.h"
#include "managed/OrvexEngine/Math/Quaternion.h"
#include "managed/OrvexEngine/Renderer.h"
#include "scripts/TextKit/TextKitResourceNames.h"
#include "scripts/TextKit/TextKitResources.h"
#include "scripts/TextKit/TextKitStyles.h"
#include "scripts/TextKit/TextKitUtilities.h"
#include "scripts/TextKit/TextKitShaderIds.h"

#include <algorithm>
#include <string>

namespace text_kit
{
using OrvexEngine::Color32;
using OrvexEngine::Material;
using OrvexEngine::Vector2;
using OrvexEngine::Vector4;
using zembla::Ref;

namespace
{
// Chooses the text's font asset and material, keeps the renderer and the material fields in step,
// and writes appearance and mask values to the material. ResolveFontAsset sets up the font and
// shared material; the face and outline setters go through PerObjectMaterial, which makes
// m_commonMaterial refer to the instance. From then on, a write through m_commonMaterial reaches
// that instance. Changing the material is followed by a padding update, which also rewrites the
// masking flag. Masking moves the text to its own material first, then sets the keywords, the flag
// and the clip rectangle in that order.
bool Alive(const Ref<Material>& material)
{
    return !OrvexEngine::Object::op_Equality(material.Get(), nullptr);
}

// A negative cull value means the material keeps the cull mode it has; depth is written whenever
// the material is alive.
void SetDepthAndCull(const Ref<Material>& material, float depth, float cull)
{
    if (!Alive(material))
        return;
    material->SetFloat(TextKitShaderIds::DepthTestModeTag, depth);
    if (cull >= 0.0f)
        material->SetFloat(TextKitShaderIds::CullModeTag, cull);
}

} // namespace

OrvexEngine::Renderer* TextKit3D::FindRenderer()
{
    return get_meshRenderer().Get();
}

// With no font set, the fallback is used with its own material and shadows off. A font that is
// already set may keep the material now on the renderer. If no fallback is found, the method stops
// before touching the renderer, the material or the caches.
void TextKit3D::ResolveFontAsset()
{
    TextKitShaderIds::RegisterPropertyIds();
    if (m_settings == nullptr)
        m_settings = TextKitSettings::get_instance();
    OrvexEngine::Renderer* renderer = FindRenderer();
    if (m_typeface == nullptr)
    {
        if (!FindFallbackTypeface())
            return;
        if (m_typeface->get_glyphLookup() == nullptr)
            OrvexEngine::Debug::Log(Ref<zembla::Object>(
                zembla::String::FromUtf8("Text: the fallback font's glyph lookup is not built yet.")
                    .AsObject()));
        Ref<Material> material = m_typeface->m_material;
        if (renderer != nullptr)
        {
            renderer->set_sharedMaterial(material);
            renderer->set_receiveShadows(false);
            renderer->set_shadowCastingMode(OrvexEngine::kShadowCastingOff);
        }
        m_commonMaterial = material;
        SetDepthAndCull(material, 4.0f, 0.0f);
    }
    else
    {
        // Lookup tables are built on first use here, before the underline glyph is looked up
        // further down.
        if (m_typeface->get_glyphLookup() == nullptr)
            m_typeface->BuildLookupTables();
        Ref<Material> current = renderer != nullptr ? renderer->get_sharedMaterial() : m_commonMaterial;
        // A material is kept when its main texture is this font's atlas, compared by instance id,
        // so a custom material made for the same font survives. After a change of font the ids
        // differ, and the font's own material replaces it.
        const bool keeps =
            Alive(current) && current->get_mainTexture() != nullptr && m_typeface->m_atlas != nullptr &&
            current->get_mainTexture()->GetInstanceID() == m_typeface->m_atlas->GetInstanceID();
        if (!keeps)
        {
            current = m_typeface->m_material;
            if (renderer != nullptr)
                renderer->set_sharedMaterial(current);
        }
        m_commonMaterial = current;
        // The -1 leaves the cull mode alone, since a kept material may carry its own setting; the
        // fallback branch above writes 0 instead.
        SetDepthAndCull(current, 4.0f, -1.0f);
        if (renderer != nullptr)
        {
            // Shadows are switched on only for a material with more than one pass. A material with
            // a single pass neither casts nor receives them.
            const bool shadows = Alive(current) && current->get_passCount() > 1;
            renderer->set_receiveShadows(shadows);
            renderer->set_shadowCastingMode(shadows ? OrvexEngine::kShadowCastingOn
                                                    : OrvexEngine::kShadowCastingOff);
        }
    }
    ComputeMaterialPadding();
    LookUpUnderlineGlyph();
    // The first font stored under a hash stays there; a later one with the same hash is not added.
    if (!m_typefaceCache->ContainsKey(m_typeface->fontNameHash))
        m_typefaceCache->Add(m_typeface->fontNameHash, m_typeface);
    if (Alive(m_commonMaterial))
    {
        zembla::String* materialName = m_commonMaterial->get_name();
        // The key is the hash of the material's name, so materials with equal names share one
        // entry and the first one added keeps it.
        const int32_t key =
            static_cast<int32_t>(TextKitUtilities::HashText(Ref<zembla::String>(materialName)));
        if (!m_materialCache->ContainsKey(key))
            m_materialCache->Add(key, m_commonMaterial);
    }
}

// The material is read back from the renderer, so the field holds what the renderer really uses.
// The padding comes last because it is computed from m_commonMaterial. m_instanceMaterial is not
// changed.
void TextKit3D::ApplySharedMaterial(Ref<Material> material)
{
    OrvexEngine::Renderer* renderer = FindRenderer();
    if (renderer != nullptr)
    {
        renderer->set_sharedMaterial(material);
        m_commonMaterial = renderer->get_sharedMaterial();
    }
    else
    {
        m_commonMaterial = material;
    }
    ComputeMaterialPadding();
}

void TextKit3D::ApplyInstanceMaterial(Ref<Material> material)
{
    OrvexEngine::Renderer* renderer = FindRenderer();
    if (renderer != nullptr)
    {
        renderer->set_material(material);
        m_instanceMaterial = renderer->get_material();
    }
    else
    {
        m_instanceMaterial = material;
    }
    // Both fields now name one material, so code that writes to m_commonMaterial changes this
    // text's instance and not the font's material.
    m_commonMaterial = m_instanceMaterial;
    ComputeMaterialPadding();
}

// Returns the renderer's own material if there is one, otherwise the held instance, copying the
// shared material when no instance exists yet. An instance already held stays in
// m_instanceMaterial even if the renderer returned a different object. The result may still not be
// alive when there was nothing to copy, so callers test it before writing.
Ref<Material> TextKit3D::PerObjectMaterial()
{
    OrvexEngine::Renderer* renderer = FindRenderer();
    Ref<Material> material = renderer != nullptr ? renderer->get_material() : nullptr;
    if (!Alive(material))
    {
        if (!Alive(m_instanceMaterial))
            CopyMaterial();
        material = m_instanceMaterial;
    }
    if (!Alive(m_instanceMaterial))
        m_instanceMaterial = material;
    m_commonMaterial = m_instanceMaterial;
    return material;
}

void TextKit3D::ApplyFaceColor(Color32 color)
{
    TextKitShaderIds::RegisterPropertyIds();
    Ref<Material> material = PerObjectMaterial();
    if (Alive(material))
        material->SetColor(TextKitShaderIds::FaceColorId, Color32::op_Implicit(color));
}

void TextKit3D::ApplyOutlineColor(Color32 color)
{
    TextKitShaderIds::RegisterPropertyIds();
    Ref<Material> material = PerObjectMaterial();
    if (Alive(material))
        material->SetColor(TextKitShaderIds::OutlineColorId, Color32::op_Implicit(color));
}

void TextKit3D::ApplyOutlineWidth(float width)
{
    TextKitShaderIds::RegisterPropertyIds();
    Ref<Material> material = PerObjectMaterial();
    // Both fields take the returned material, so the padding below is computed from the material
    // that receives the width.
    m_instanceMaterial = material;
    m_commonMaterial = m_instanceMaterial;
    // Widths outside 0 to 1 are clamped: 1.5 is written as 1 and -0.2 as 0.
    if (Alive(material))
        material->SetFloat(TextKitShaderIds::OutlineWidthId, std::clamp(width, 0.0f, 1.0f));
    ComputeMaterialPadding();
}

// Depth mode and render queue are written in both states, so clearing m_drawOnTop puts back 4 and
// -1 and no on-top value lingers. The 4 matches what ResolveFontAsset writes.
void TextKit3D::ApplyDepthMode()
{
    TextKitShaderIds::RegisterPropertyIds();
    OrvexEngine::Renderer* renderer = FindRenderer();
    Ref<Material> material = renderer != nullptr ? renderer->get_material() : m_commonMaterial;
    if (!Alive(material))
        return;
    material->SetFloat(TextKitShaderIds::DepthTestModeTag, m_drawOnTop ? 8.0f : 4.0f);
    material->set_renderQueue(m_drawOnTop ? 4000 : -1);
    // The renderer may have handed out its own instance, so the field follows it and later writes
    // reach the same material.
    m_commonMaterial = material;
}

void TextKit3D::ApplyCullMode()
{
    TextKitShaderIds::RegisterPropertyIds();
    OrvexEngine::Renderer* renderer = FindRenderer();
    Ref<Material> material = renderer != nullptr ? renderer->get_material() : m_commonMaterial;
    if (Alive(material))
        material->SetFloat(TextKitShaderIds::CullModeTag, m_cullWhenHidden ? 2.0f : 0.0f);
}

// Writes to whatever m_commonMaterial names at this moment. While that is still a shared material,
// other users of it get the new value too.
void TextKit3D::ApplyPerspectiveFilter()
{
    TextKitShaderIds::RegisterPropertyIds();
    if (Alive(m_commonMaterial))
        m_commonMaterial->SetFloat(TextKitShaderIds::PerspectiveFilterId,
                                   m_orthographicScale ? 0.0f : 0.875f);
}

void TextKit3D::RefreshEnvironmentRotation()
{
    WriteEnvironmentRotation(m_environmentMatrix);
}

void TextKit3D::CopyMaterial()
{
    if (!Alive(m_commonMaterial))
        return;
    Ref<Material> copy = zembla::New<Material>(m_commonMaterial.Get());
    copy->set_shaderKeywords(m_commonMaterial->get_shaderKeywords());
    zembla::String* name = m_commonMaterial->get_name();
    copy->set_name(
        zembla::String::Concat(Ref<zembla::String>(name != nullptr ? name : zembla::String::Empty().Get()),
                               zembla::String::FromUtf8(" (Instance)"))
            .Get());
    // The copy is only stored here. A caller that wants it to act as the text's current material
    // has to assign m_commonMaterial as well, as PerObjectMaterial does.
    m_instanceMaterial = copy;
}

void TextKit3D::ApplyMaskMode(int32_t mode)
{
    TextKitShaderIds::RegisterPropertyIds();
    if (!Alive(m_commonMaterial))
        return;
    switch (mode)
    {
    case 2:
        TextKitShaderIds::SetMaskKeywords(m_commonMaterial, true, false);
        break;
    case 1:
        TextKitShaderIds::SetMaskKeywords(m_commonMaterial, false, true);
        break;
    case 0:
        TextKitShaderIds::SetMaskKeywords(m_commonMaterial, false, false);
        break;
    default:
        break;
    }
}

void TextKit3D::ApplyMaskMode(int32_t mode, Vector4 clipRect)
{
    ApplyMaskMode(mode);
    ApplyMaskRect(clipRect);
}

// The mode goes first and the rectangle and softness follow; an unknown mode still lets the latter
// two be written.
void TextKit3D::ApplyMaskMode(int32_t mode, Vector4 clipRect, float softnessX, float softnessY)
{
    ApplyMaskMode(mode);
    ApplyMaskRect(clipRect, softnessX, softnessY);
}

void TextKit3D::ApplyMaskRect(Vector4 clipRect)
{
    TextKitShaderIds::RegisterPropertyIds();
    if (Alive(m_commonMaterial))
        m_commonMaterial->SetVector(TextKitShaderIds::ClipRectId, clipRect);
}

void TextKit3D::ApplyMaskRect(Vector4 clipRect, float softnessX, float softnessY)
{
    ApplyMaskRect(clipRect);
    if (!Alive(m_commonMaterial))
        return;
    m_commonMaterial->SetFloat(TextKitShaderIds::MaskSoftnessXId, softnessX);
    m_commonMaterial->SetFloat(TextKitShaderIds::MaskSoftnessYId, softnessY);
}

void TextKit3D::set_maskMode(int32_t value)
{
    m_maskMode = value;
    ApplyMaskMode(value);
}

// Asks for the shared material, so reading the property does not give the text an instance of its
// own. The field is used only when there is no renderer.
Ref<Material> TextKit3D::get_material()
{
    OrvexEngine::Renderer* renderer = FindRenderer();
    return renderer != nullptr ? renderer->get_sharedMaterial() : m_commonMaterial;
}

void TextKit3D::set_material(Ref<Material> value)
{
    // The test is by identity. Assigning the current material again skips the padding update and
    // the rebuild, while an equal-looking copy goes through both.
    if (value.Get() == m_commonMaterial.Get())
        return;
    ApplySharedMaterial(value);
    m_needsRebuild = true;
    MarkGeometryDirty();
}

// Unlike ComputeMaterialPadding, this takes in all of the renderer's materials and leaves the
// masking and weight flags alone. The rebuild is requested because the geometry depends on the
// padding.
void TextKit3D::RefreshPadding()
{
    OrvexEngine::Renderer* renderer = FindRenderer();
    m_materialPadding =
        renderer != nullptr
            ? TextKitShaderIds::ComputePadding(renderer->get_sharedMaterials(), m_addExtraPadding,
                                               m_boldFromTag)
            : TextKitShaderIds::ComputePadding(m_commonMaterial, m_addExtraPadding, m_boldFromTag);
    m_needsRebuild = true;
}

// Does nothing for a material without the clip rectangle property. When the text already uses its
// instance as m_commonMaterial, a repeated call reuses it and makes no new one.
void TextKit3D::StartMasking()
{
    TextKitShaderIds::RegisterPropertyIds();
    if (!Alive(m_commonMaterial) || !m_commonMaterial->HasProperty(TextKitShaderIds::ClipRectId))
        return;
    // The keywords, rectangle and softness belong to this text alone: they go
    // on the drawn per-object material (the renderer's own instance), never
    // on the font's shared one.
    if (!Alive(m_instanceMaterial) || m_instanceMaterial.Get() != m_commonMaterial.Get())
    {
        // A copy an earlier masking made, before the font's material was put
        // back: nothing draws it any more, and the new copy replaces it.
        const Ref<Material> previous = m_maskingMaterial;
        OrvexEngine::Renderer* renderer = FindRenderer();
        if (renderer != nullptr)
        {
            ApplyInstanceMaterial(renderer->get_material());
        }
        else
        {
            CopyMaterial();
            // CopyMaterial fills only the instance field; without this line the keywords below
            // would go on the shared material.
            m_commonMaterial = m_instanceMaterial;
        }
        m_maskingMaterial = m_instanceMaterial;
        // The identity test matters because the renderer may return the same instance again;
        // destroying it would take away the material now in use.
        if (Alive(previous) && previous.Get() != m_maskingMaterial.Get())
            OrvexEngine::Object::DestroyImmediate(previous.Get());
    }
    TextKitShaderIds::SetMaskKeywords(m_commonMaterial, true, false);
    // Set after ApplyInstanceMaterial, whose padding update rewrites this flag from the material,
    // and before RefreshMaskRect, which needs it to be true.
    m_isMaskingActive = true;
    RefreshMaskRect();
}

// Masking ends through the keywords and the flag; the last clip rectangle and softness stay on the
// material.
void TextKit3D::StopMasking()
{
    TextKitShaderIds::RegisterPropertyIds();
    if (!Alive(m_commonMaterial) || !m_commonMaterial->HasProperty(TextKitShaderIds::ClipRectId))
        return;
    TextKitShaderIds::SetMaskKeywords(m_commonMaterial, false, false);
    m_isMaskingActive = false;
    RefreshMaskRect();
}

// Negative margins count as 0 in the rectangle and force that axis's softness to 0, so the mask
// never grows past the container. The pivot shifts the centre: with pivot.x 0, width 200 and no
// side margins, centreX is 100 and halfWidth is 100.
TextKit3D::MaskArea TextKit3D::ComputeMaskArea(Vector4 margins, float width, float height, Vector2 pivot,
                                               float softnessX, float softnessY)
{
    const float l = margins.x;
    const float t = margins.y;
    const float r = margins.z;
    const float b = margins.w;
    MaskArea area;
    area.softnessX = std::max(std::min(std::min(l, r), softnessX), 0.0f);
    area.softnessY = std::max(std::min(std::min(t, b), softnessY), 0.0f);
    const float centreX = (0.5f - pivot.x) * width + (std::max(l, 0.0f) - std::max(r, 0.0f)) * 0.5f;
    const float centreY = (0.5f - pivot.y) * height + (std::max(b, 0.0f) - std::max(t, 0.0f)) * 0.5f;
    const float halfWidth = area.softnessX + (width - std::max(l, 0.0f) - std::max(r, 0.0f)) * 0.5f;
    const float halfHeight = area.softnessY + (height - std::max(t, 0.0f) - std::max(b, 0.0f)) * 0.5f;
    area.clipRect = Vector4(centreX, centreY, halfWidth, halfHeight);
    return area;
}

void TextKit3D::RefreshMaskRect()
{
    if (!m_isMaskingActive)
        return;
    Ref<TextKitContainer> container = get_container();
    if (container == nullptr)
        return;
    // The flag can be true without an instance, since the padding update also sets it from the
    // shared material. The copy is tried here, and the second test covers the case where there was
    // nothing to copy.
    if (!Alive(m_instanceMaterial))
        CopyMaterial();
    if (!Alive(m_instanceMaterial))
        return;
    const MaskArea area = ComputeMaskArea(container->get_margins(), container->get_width(),
                                          container->get_height(), container->get_pivot(),
                                          m_instanceMaterial->GetFloat(TextKitShaderIds::MaskSoftnessXId),
                                          m_instanceMaterial->GetFloat(TextKitShaderIds::MaskSoftnessYId));
    m_instanceMaterial->SetVector(TextKitShaderIds::ClipRectId, area.clipRect);
    m_instanceMaterial->SetFloat(TextKitShaderIds::MaskSoftnessXId, area.softnessX);
    m_instanceMaterial->SetFloat(TextKitShaderIds::MaskSoftnessYId, area.softnessY);
}
} // namespace text_kit
