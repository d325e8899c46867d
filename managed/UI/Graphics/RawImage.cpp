/*
 * Implements a graphic that draws one texture as a single quad. Both the mesh and the native size
 * go through get_drawTexture, so a fallback texture is measured and drawn just like an assigned
 * one. The setters skip equal values and mark only what depends on them, leaving the work to the
 * next rebuild.
 */
#include "managed/UI/Graphics/RawImage.h"

#include "managed/OrvexEngine/ComponentAttributes.h"
#include "managed/OrvexEngine/Serialization.h"

#include <cmath>

namespace OrvexEngine
{
using zembla::Ref;

void RawImage::Ctor()
{
    MaskableGraphic::Ctor();
    // x and y are the lower corner and the rest is a size, so this covers 0 to 1 on both axes.
    m_UVArea = Rect(0.0f, 0.0f, 1.0f, 1.0f);
    useMeshOverloads = false;
}

void RawImage::set_texture(Ref<Texture> value)
{
    if (OrvexEngine::Object::op_Equality(m_Texture.Get(), value.Get()))
        return;
    m_Texture = value;
    // Geometry is marked as well as the material, because OnPopulateMesh emits a quad or nothing
    // depending on the texture.
    MarkGeometryDirty();
    MarkMaterialDirty();
}

// Compares exactly, so even a tiny change rebuilds. The coordinates live in the vertices, which is
// why the material stays untouched.
void RawImage::set_uvArea(Rect value)
{
    if (value.x == m_UVArea.x && value.y == m_UVArea.y && value.width == m_UVArea.width &&
        value.height == m_UVArea.height)
        return;
    m_UVArea = value;
    MarkGeometryDirty();
}

Ref<Texture> RawImage::get_drawTexture()
{
    // A destroyed texture fails this test just like a missing one and falls through to the
    // material.
    if (OrvexEngine::Object::op_Implicit(m_Texture.Get()))
        return m_Texture;
    Ref<Material> material = get_material();
    if (OrvexEngine::Object::op_Implicit(material.Get()))
    {
        Ref<Texture> main = material->get_mainTexture();
        if (OrvexEngine::Object::op_Implicit(main.Get()))
            return main;
    }
    return Ref<Texture>(get_sharedWhiteTexture().Get());
}

void RawImage::ResizeToNative()
{
    Ref<Texture> texture = get_drawTexture();
    if (!OrvexEngine::Object::op_Implicit(texture.Get()))
        return;
    // The default rounding mode rounds halves to even.
    const float width = std::nearbyint(static_cast<float>(texture->get_width()) * m_UVArea.width);
    // A height of 256 with a uvArea height of 0.5 gives 128; a height of 5 gives 2.5, which rounds
    // to 2.
    const float height = std::nearbyint(static_cast<float>(texture->get_height()) * m_UVArea.height);
    Ref<RectTransform> rect = get_rectTransform();
    // sizeDelta is measured relative to the anchors' span, so the anchors are first collapsed to
    // one point; only then does it equal the rect's size.
    rect->set_anchorMax(rect->get_anchorMin());
    rect->set_sizeDelta(Vector2(width, height));
}

void RawImage::OnPopulateMesh(Ref<VertexHelper> vh)
{
    Ref<Texture> texture = get_drawTexture();
    // Cleared before the texture check, so having no texture leaves an empty mesh rather than the
    // previous quad.
    vh->Clear();
    if (!OrvexEngine::Object::op_Implicit(texture.Get()))
        return;
    // The quad takes corner coordinates, not a size: a uvArea with x 0.25 and width 0.5 runs from
    // 0.25 to 0.75.
    AddRectQuad(vh.Get(), GetPixelSnappedRect(), Color32::op_Implicit(m_Color),
                Vector2(m_UVArea.x, m_UVArea.y),
                Vector2(m_UVArea.x + m_UVArea.width, m_UVArea.y + m_UVArea.height));
}

void ZemblaDescribe(zembla::ClassBuilder<RawImage>& c)
{
    using R = RawImage;
    c.Name("OrvexEngine.UI", "RawImage").Image("OrvexEngine.UI").Flags(zembla::kTypeAttrPublic);
    c.Attribute<ComponentMenuAttribute>("UI/Raw Image");
    ZEMBLA_FIELD(c, R, m_Texture, zembla::kFieldAttrPrivate).Attribute<SerializeField>();
    ZEMBLA_FIELD(c, R, m_UVArea, zembla::kFieldAttrPrivate).Attribute<SerializeField>();
    c.Method<&R::Ctor>(".ctor", zembla::kMethodAttrFamily);
    constexpr uint32_t kAccessor = zembla::kMethodAttrPublic | zembla::kMethodAttrSpecialName;
    c.Method<&R::get_texture>("get_texture", kAccessor);
    c.Method<&R::set_texture>("set_texture", kAccessor);
    c.Method<&R::get_uvArea>("get_uvArea", kAccessor);
    c.Method<&R::set_uvArea>("set_uvArea", kAccessor);
    constexpr uint32_t kVirtual = zembla::kMethodAttrPublic | zembla::kMethodAttrVirtual;
    c.Method<&R::get_drawTexture>("get_drawTexture", kVirtual | zembla::kMethodAttrSpecialName);
    c.Method<&R::ResizeToNative>("ResizeToNative", kVirtual);
    c.Method<static_cast<void (R::*)(Ref<VertexHelper>)>(&R::OnPopulateMesh)>("OnPopulateMesh", kVirtual);
}
ZEMBLA_REGISTER(RawImage);
} // namespace OrvexEngine
