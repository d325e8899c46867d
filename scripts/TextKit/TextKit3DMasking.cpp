// The 3D text's material padding and masking: the mask keywords on the
// shared material, and the clip rectangle of the container on the instance
// material, whose softness the margins limit.

#include "scripts/TextKit/TextKit3D.h"
#include "scripts/TextKit/TextKitShaderIds.h"

#include <algorithm>

namespace text_kit
{
using OrvexEngine::Material;
using OrvexEngine::Vector2;
using OrvexEngine::Vector4;
using zembla::Ref;

namespace
{
// Works out the material padding and clips the text through mask keywords, a clip rectangle and
// softness values. StartMasking and StopMasking switch the keywords on m_commonMaterial and set
// m_isMaskingActive; RefreshMaskRect acts only while that flag is true and writes the container's
// rectangle to m_instanceMaterial, which CopyMaterial creates on demand. The ApplyMask overloads
// instead take their values from the caller and write them to m_commonMaterial. The property ids
// have to be registered before they are used, and materials are tested with the engine's own null
// equality before a write.
bool Alive(const Ref<Material>& material)
{
    return !OrvexEngine::Object::op_Equality(material.Get(), nullptr);
}

// Writes all three keywords on each call, so a change from soft to hard cannot leave both enabled.
// The spare keyword ends up disabled in every mode.
void SetMaskKeywords(const Ref<Material>& material, bool soft, bool hard)
{
    const auto set = [&material](const Ref<zembla::String>& keyword, bool on)
    {
        if (on)
            material->EnableKeyword(keyword);
        else
            material->DisableKeyword(keyword);
    };
    set(TextKitShaderIds::SoftMaskKeyword, soft);
    set(TextKitShaderIds::HardMaskKeyword, hard);
    set(TextKitShaderIds::SpareMaskKeyword, false);
}
} // namespace

float TextKit3D::ComputeMaterialPadding()
{
    return ComputeMaterialPadding(m_commonMaterial);
}

// The padding and the weight flag come from the material passed in, but the masking flag is read
// from m_commonMaterial. Because m_isMaskingActive is rewritten here, a padding update can also
// change whether RefreshMaskRect does anything.
float TextKit3D::ComputeMaterialPadding(Ref<Material> material)
{
    TextKitShaderIds::RegisterPropertyIds();
    m_materialPadding = TextKitShaderIds::ComputePadding(material, m_addExtraPadding, m_boldFromTag);
    m_isMaskingActive = TextKitShaderIds::UsesMasking(m_commonMaterial);
    m_materialHasWeight = Alive(material) && material->HasProperty(TextKitShaderIds::WeightRegularId);
    return m_materialPadding;
}

// Fills m_instanceMaterial only: neither m_commonMaterial nor the renderer is switched to the
// copy. Without a live shared material it leaves the field as it was, so callers have to test the
// field again afterwards.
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
    m_instanceMaterial = copy;
}

// Mode 2 selects the soft keyword, 1 the hard one and 0 neither. Any other value leaves the
// keywords as they are.
void TextKit3D::ApplyMaskMode(int32_t mode)
{
    TextKitShaderIds::RegisterPropertyIds();
    if (!Alive(m_commonMaterial))
        return;
    switch (mode)
    {
    case 2:
        SetMaskKeywords(m_commonMaterial, true, false);
        break;
    case 1:
        SetMaskKeywords(m_commonMaterial, false, true);
        break;
    case 0:
        SetMaskKeywords(m_commonMaterial, false, false);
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

void TextKit3D::StartMasking()
{
    TextKitShaderIds::RegisterPropertyIds();
    if (!Alive(m_commonMaterial) || !m_commonMaterial->HasProperty(TextKitShaderIds::ClipRectId))
        return;
    SetMaskKeywords(m_commonMaterial, true, false);
    // Has to be true before RefreshMaskRect runs, which returns at once otherwise.
    m_isMaskingActive = true;
    RefreshMaskRect();
}

void TextKit3D::StopMasking()
{
    TextKitShaderIds::RegisterPropertyIds();
    if (!Alive(m_commonMaterial) || !m_commonMaterial->HasProperty(TextKitShaderIds::ClipRectId))
        return;
    SetMaskKeywords(m_commonMaterial, false, false);
    m_isMaskingActive = false;
    RefreshMaskRect();
}

// The rectangle is a centre and half extents, measured from the pivot. Softness is held to the
// smaller of two opposite margins, so the soft border stays within the container. With margins 10,
// 4, 20, 6 (x to w), size 200 by 50, pivot 0.5, 0.5 and softness 15 on both axes, the softness
// becomes 10 and 4, the centre (-5, 1) and the half extents 95 and 24.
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
