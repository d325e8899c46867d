// The canvas text's per-object materials: the instance copy for face and
// outline values, cull and perspective values, and masking by clip rectangle
// on the common material.

#include "scripts/TextKit/TextKitUI.h"

#include "managed/OrvexEngine/RectTransform.h"
#include "scripts/TextKit/TextKit3D.h"
#include "scripts/TextKit/TextKitShaderIds.h"
#include "scripts/TextKit/TextKitStencilMaterials.h"

#include <algorithm>

namespace text_kit
{
using OrvexEngine::Color32;
using OrvexEngine::Material;
using OrvexEngine::Vector4;
using zembla::Ref;

namespace
{
// Asks the engine's own equality operator whether the object counts as null, instead of testing
// the pointer. Comparisons between two materials in this code use raw pointers, since there only
// identity matters.
bool Alive(OrvexEngine::Object* object)
{
    return !OrvexEngine::Object::op_Equality(object, nullptr);
}
} // namespace

// Gives an empty Ref for a source that is not alive, so callers check the result before using it.
// The copy belongs to the caller: here it ends up in m_instanceMaterial, which
// ApplyInstanceMaterial and StopMasking destroy.
Ref<Material> TextKitUI::CopyMaterial(Ref<Material> source)
{
    if (!Alive(source.Get()))
        return Ref<Material>();
    Ref<Material> copy = zembla::New<Material>(source.Get());
    copy->set_shaderKeywords(source->get_shaderKeywords());
    // A null name is replaced by the empty string before the suffix is added, so "Face" becomes
    // "Face (Instance)". Copying a copy adds the suffix a second time.
    zembla::String* name = source->get_name();
    copy->set_name(
        zembla::String::Concat(Ref<zembla::String>(name != nullptr ? name : zembla::String::Empty().Get()),
                               zembla::String::FromUtf8(" (Instance)"))
            .Get());
    copy->set_hideFlags(static_cast<OrvexEngine::HideFlags>(52));
    return copy;
}

// Only passing the current instance itself keeps it. Passing the source it was copied from makes a
// fresh copy, because the comparison is by pointer, and values set on the old instance are lost.
void TextKitUI::ApplyInstanceMaterial(Ref<Material> material)
{
    if (m_stencilMaterial != nullptr)
    {
        TextKitStencilMaterials::ReleaseVariant(m_stencilMaterial);
        // Cleared together with the release, so that a later call cannot release the same variant
        // twice.
        m_stencilMaterial = nullptr;
    }
    m_stencilDepth = TextKitStencilMaterials::StencilValueFor(get_gameObject());
    if (!Alive(m_instanceMaterial.Get()) || m_instanceMaterial.Get() != material.Get())
    {
        if (Alive(m_instanceMaterial.Get()))
            OrvexEngine::Object::DestroyImmediate(m_instanceMaterial.Get());
        m_instanceMaterial = CopyMaterial(material);
    }
    // The stencil setting is written straight into the instance, as it belongs to this text alone;
    // no shared variant is needed.
    if (m_stencilDepth > 0 && Alive(m_instanceMaterial.Get()))
        TextKitStencilMaterials::ApplyStencil(m_instanceMaterial, m_stencilDepth);
    // Must come before ShowCommonMaterial, which puts m_commonMaterial on the canvas renderer.
    m_commonMaterial = m_instanceMaterial;
    ApplyDepthMode();
    ShowCommonMaterial();
    ComputeMaterialPadding();
}

// Leaves m_commonMaterial pointing at the instance, so the setters that follow write per-object
// values and not the shared material. When there was nothing to copy the common material stays as
// it was, hence the Alive checks in the callers.
void TextKitUI::UseInstanceMaterial()
{
    if (Alive(m_instanceMaterial.Get()))
    {
        if (m_instanceMaterial.Get() != m_commonMaterial.Get())
        {
            m_commonMaterial = m_instanceMaterial;
            ShowCommonMaterial();
        }
        return;
    }
    m_instanceMaterial = CopyMaterial(m_commonMaterial);
    if (!Alive(m_instanceMaterial.Get()))
        return;
    m_commonMaterial = m_instanceMaterial;
    ShowCommonMaterial();
}

void TextKitUI::ApplyFaceColor(Color32 color)
{
    TextKitShaderIds::RegisterPropertyIds();
    UseInstanceMaterial();
    if (Alive(m_commonMaterial.Get()))
        m_commonMaterial->SetColor(TextKitShaderIds::FaceColorId, Color32::op_Implicit(color));
}

void TextKitUI::ApplyOutlineColor(Color32 color)
{
    TextKitShaderIds::RegisterPropertyIds();
    UseInstanceMaterial();
    if (Alive(m_commonMaterial.Get()))
        m_commonMaterial->SetColor(TextKitShaderIds::OutlineColorId, Color32::op_Implicit(color));
}

void TextKitUI::ApplyOutlineWidth(float width)
{
    TextKitShaderIds::RegisterPropertyIds();
    UseInstanceMaterial();
    if (!Alive(m_commonMaterial.Get()))
        return;
    // The clamp turns 1.4 into 1 and -0.2 into 0. The padding is recomputed after the write so
    // that it is taken from the new width.
    m_commonMaterial->SetFloat(TextKitShaderIds::OutlineWidthId, std::clamp(width, 0.0f, 1.0f));
    ComputeMaterialPadding();
}

void TextKitUI::ApplyCullMode()
{
    TextKitShaderIds::RegisterPropertyIds();
    // No instance is made here, unlike for face and outline: the value goes into whichever
    // material the canvas renderer shows first.
    Ref<Material> material = get_material();
    if (Alive(material.Get()))
        material->SetFloat(TextKitShaderIds::CullModeTag, m_cullWhenHidden ? 2.0f : 0.0f);
}

void TextKitUI::ApplyPerspectiveFilter()
{
    TextKitShaderIds::RegisterPropertyIds();
    if (Alive(m_commonMaterial.Get()))
        m_commonMaterial->SetFloat(TextKitShaderIds::PerspectiveFilterId,
                                   m_orthographicScale ? 0.0f : 0.875f);
}

void TextKitUI::StartMasking()
{
    TextKitShaderIds::RegisterPropertyIds();
    if (!Alive(m_instanceMaterial.Get()))
    {
        m_instanceMaterial = CopyMaterial(m_commonMaterial);
        m_commonMaterial = m_instanceMaterial;
        ShowCommonMaterial();
    }
    m_commonMaterial = m_instanceMaterial;
    if (Alive(m_commonMaterial.Get()) && m_commonMaterial->HasProperty(TextKitShaderIds::ClipRectId))
    {
        TextKitShaderIds::SetMaskKeywords(m_commonMaterial, true, false);
        RefreshMaskRect();
    }
    m_isMaskingActive = true;
}

void TextKitUI::StopMasking()
{
    if (Alive(m_instanceMaterial.Get()))
    {
        // The replacement is chosen and shown before the instance is destroyed, so the renderer is
        // not left with a destroyed material. The mask keywords need no reset, since they go with
        // the instance.
        m_commonMaterial = m_stencilDepth <= 0 ? m_unmaskedMaterial : m_stencilMaterial;
        ShowCommonMaterial();
        OrvexEngine::Object::DestroyImmediate(m_instanceMaterial.Get());
        m_instanceMaterial = nullptr;
    }
    m_isMaskingActive = false;
}

// Writes a snapshot: a later change of margins, size, pivot, position or softness reaches the clip
// rectangle only through another call.
void TextKitUI::RefreshMaskRect()
{
    Ref<OrvexEngine::RectTransform> rect = get_rectTransform();
    if (rect == nullptr || !Alive(m_commonMaterial.Get()))
        return;
    TextKitShaderIds::RegisterPropertyIds();
    const OrvexEngine::Rect area = rect->get_rect();
    TextKit3D::MaskArea mask =
        TextKit3D::ComputeMaskArea(m_areaMargins, area.get_width(), area.get_height(), rect->get_pivot(),
                                   m_commonMaterial->GetFloat(TextKitShaderIds::MaskSoftnessXId),
                                   m_commonMaterial->GetFloat(TextKitShaderIds::MaskSoftnessYId));
    const OrvexEngine::Vector3 position = rect->get_localPosition();
    mask.clipRect.x += position.x;
    mask.clipRect.y += position.y;
    m_commonMaterial->SetVector(TextKitShaderIds::ClipRectId, mask.clipRect);
}

void TextKitUI::RefreshPadding()
{
    m_materialPadding = TextKitShaderIds::ComputePadding(get_material(), m_addExtraPadding, m_boldFromTag);
    // The new padding affects the glyph quads, so the flag marks a build as pending.
    m_needsRebuild = true;
}
} // namespace text_kit
