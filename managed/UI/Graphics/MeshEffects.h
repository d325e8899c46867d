#pragma once

// Components beside a graphic that change its mesh after the graphic built
// it, in component order: `Shadow` draws one offset, recoloured copy behind
// the graphic, `Outline` four (one towards each diagonal), `PositionAsUV1`
// writes each vertex's position into the second UV channel. The base keeps
// the graphic's geometry up to date when an effect is enabled, disabled or
// animated, and adapts the obsolete mesh-object call to the vertex helper.
//
// Main thread only; the working lists come from the pools.

#include "managed/UI/Graphics/Graphic.h"

namespace OrvexEngine
{
class MeshEffectBase : public UIBehaviour, public IMeshModifier
{
    ZEMBLA_CLASS(MeshEffectBase, UIBehaviour)
public:
    // Looked up again while the kept one is null or destroyed.
    zembla::Ref<Graphic> get_graphic();

    void OnEnable() override;
    void OnDisable() override;
    void OnDidApplyAnimationProperties() override;
    // Through a vertex helper over the mesh, written back; the helper's
    // streams go back to the pools also when the effect raises.
    void ModifyMesh(zembla::Ref<Mesh> mesh) override;
    void ModifyMesh(zembla::Ref<VertexHelper> verts) override = 0;

    zembla::Ref<Graphic> m_Graphic;

protected:
    void MarkGraphicGeometryDirty();
};

class Shadow : public MeshEffectBase
{
    ZEMBLA_CLASS(Shadow, MeshEffectBase)
public:
    static constexpr float kMaxOffset = 600.0f;

    // Black at half alpha, offset (1, -1), alpha scaled by the vertices'.
    void Ctor();

    Color get_shadowColor() { return m_ShadowColor; }
    void set_shadowColor(Color value);
    Vector2 get_shadowOffset() { return m_ShadowOffset; }
    // Each axis kept within -600..600; a value equal to the stored one marks nothing.
    void set_shadowOffset(Vector2 value);
    bool get_multiplyGraphicAlpha() { return m_MultiplyGraphicAlpha; }
    void set_multiplyGraphicAlpha(bool value);

    using MeshEffectBase::ModifyMesh;
    void ModifyMesh(zembla::Ref<VertexHelper> verts) override;

    // Vertices [start, end) become the offset copies in `color`; the
    // untouched originals are appended after the list's end.
    void AppendShadow(zembla::List<UIVertex>* vertices, Color32 color, int32_t start, int32_t end, float x,
                      float y);
    void AppendShadowReserving(zembla::List<UIVertex>* vertices, Color32 color, int32_t start, int32_t end,
                               float x, float y);

    Color m_ShadowColor;
    Vector2 m_ShadowOffset;
    bool m_MultiplyGraphicAlpha;
};

class Outline final : public Shadow
{
    ZEMBLA_CLASS(Outline, Shadow)
public:
    void Ctor() { Shadow::Ctor(); }
    using MeshEffectBase::ModifyMesh;
    void ModifyMesh(zembla::Ref<VertexHelper> verts) override;
};

class PositionAsUV1 final : public MeshEffectBase
{
    ZEMBLA_CLASS(PositionAsUV1, MeshEffectBase)
public:
    using MeshEffectBase::ModifyMesh;
    // Also while the component is disabled.
    void ModifyMesh(zembla::Ref<VertexHelper> verts) override;
};
} // namespace OrvexEngine
