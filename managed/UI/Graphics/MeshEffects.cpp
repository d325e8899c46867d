/*
 * Implements the effects that rewrite a graphic's vertices once the graphic has built them.
 * Enabling, disabling, animating or setting a property only marks the graphic's geometry dirty;
 * the work happens when the rebuild calls ModifyMesh. Shadow and Outline copy the mesh into a
 * pooled triangle list, grow it with AppendShadow, then clear the helper and load the list back.
 * List order is draw order, so the copies go in front of the originals in the list to appear
 * behind them on screen. PositionAsUV1 edits the vertices in place and leaves their count alone.
 */
#include "managed/UI/Graphics/MeshEffects.h"

#include "Platform/Zembla/ManagedThrow.h"
#include "managed/OrvexEngine/ComponentAttributes.h"
#include "managed/OrvexEngine/Serialization.h"
#include "managed/UI/UIObjectPool.h"

#include <algorithm>

namespace OrvexEngine
{
using zembla::List;
using zembla::Ref;
using VertexListPool = UIListPool<UIVertex>;

namespace
{
// The list's array grows to hold at least `capacity` records.
void Reserve(List<UIVertex>* list, int32_t capacity)
{
    // Never shrinks, so a list that already has the room keeps its array.
    if (list->get_Capacity() >= capacity)
        return;
    Ref<zembla::Array<UIVertex>> larger = zembla::Array<UIVertex>::New(capacity);
    // Only the _size live records are copied; the count stays the same, and the extra slots are
    // not yet part of the list.
    std::copy_n(list->_items->Data(), list->_size, larger->Data());
    list->_items = larger;
}
} // namespace

// ---- base ----

Ref<Graphic> MeshEffectBase::get_graphic()
{
    // The cached reference may point to a destroyed graphic, so it is tested for life rather than
    // for null alone.
    if (!OrvexEngine::Object::op_Implicit(m_Graphic.Get()))
        m_Graphic = Ref<Graphic>(GetComponent<Graphic>());
    return m_Graphic;
}

void MeshEffectBase::MarkGraphicGeometryDirty()
{
    Ref<Graphic> graphic = get_graphic();
    if (OrvexEngine::Object::op_Implicit(graphic.Get()))
        graphic->MarkGeometryDirty();
}

void MeshEffectBase::OnEnable()
{
    UIBehaviour::OnEnable();
    MarkGraphicGeometryDirty();
}

void MeshEffectBase::OnDisable()
{
    MarkGraphicGeometryDirty();
    UIBehaviour::OnDisable();
}

void MeshEffectBase::OnDidApplyAnimationProperties()
{
    MarkGraphicGeometryDirty();
    UIBehaviour::OnDidApplyAnimationProperties();
}

// Reads the mesh into a helper, lets the effect's own override change it and writes the result
// back.
void MeshEffectBase::ModifyMesh(Ref<Mesh> mesh)
{
    Ref<VertexHelper> verts = zembla::New<VertexHelper>(mesh);
    try
    {
        ModifyMesh(verts);
        // Has to come before ReleaseStreams, since the helper's streams hold the changed vertices.
        verts->FillMesh(mesh);
    }
    catch (const zembla::ManagedThrow&)
    {
        // The release is written on both paths because C++ has no finally; the rethrow leaves the
        // mesh unwritten and passes the error on.
        verts->ReleaseStreams();
        throw;
    }
    verts->ReleaseStreams();
}

// ---- shadow ----

void Shadow::Ctor()
{
    m_ShadowColor = Color(0.0f, 0.0f, 0.0f, 0.5f);
    m_ShadowOffset = Vector2(1.0f, -1.0f);
    m_MultiplyGraphicAlpha = true;
}

void Shadow::set_shadowColor(Color value)
{
    m_ShadowColor = value;
    MarkGraphicGeometryDirty();
}

void Shadow::set_shadowOffset(Vector2 value)
{
    // Clamped before the comparison, so with 600 stored, setting 700 becomes 600 again and
    // triggers no rebuild.
    value.x = std::clamp(value.x, -kMaxOffset, kMaxOffset);
    value.y = std::clamp(value.y, -kMaxOffset, kMaxOffset);
    if (Vector2::op_Equality(m_ShadowOffset, value))
        return;
    m_ShadowOffset = value;
    MarkGraphicGeometryDirty();
}

void Shadow::set_multiplyGraphicAlpha(bool value)
{
    m_MultiplyGraphicAlpha = value;
    MarkGraphicGeometryDirty();
}

// Turns [a b c] with range 0 to 3 into [a' b' c' a b c], where the primes are the shadow copies.
// The range must lie within the list; the loop stops at the given end, so the originals appended
// on the way are not visited again.
void Shadow::AppendShadow(List<UIVertex>* vertices, Color32 color, int32_t start, int32_t end, float x,
                          float y)
{
    const int32_t length = vertices->get_Count();
    Reserve(vertices, 2 * length);
    for (int32_t i = start; i < end; ++i)
    {
        UIVertex v = vertices->get_Item(i);
        // v is a copy, so the original is saved at the end of the list before slot i is
        // overwritten.
        vertices->Add(v);
        v.position.x += x;
        v.position.y += y;
        Color32 c = color;
        // Slot i still holds the original here, so this is the graphic's own alpha. A shadow alpha
        // of 128 over a vertex alpha of 200 gives 25600 / 255, cut to 100. A fully transparent
        // vertex therefore casts no visible shadow.
        if (m_MultiplyGraphicAlpha)
            c.a = static_cast<uint8_t>((static_cast<int32_t>(c.a) * vertices->get_Item(i).color.a) / 255);
        v.color = c;
        vertices->set_Item(i, v);
    }
}

void Shadow::AppendShadowReserving(List<UIVertex>* vertices, Color32 color, int32_t start, int32_t end,
                                   float x, float y)
{
    Reserve(vertices, 2 * vertices->get_Count());
    AppendShadow(vertices, color, start, end, x, y);
}

void Shadow::ModifyMesh(Ref<VertexHelper> verts)
{
    if (!IsActive())
        return;
    Ref<List<UIVertex>> list = VertexListPool::Get();
    verts->GetTriangleStream(list);
    AppendShadowReserving(list.Get(), Color32::op_Implicit(m_ShadowColor), 0, list->get_Count(),
                          m_ShadowOffset.x, m_ShadowOffset.y);
    // The list already holds the whole mesh, originals included, so the helper is emptied first;
    // otherwise the old mesh could remain beside the new one.
    verts->Clear();
    verts->SetTriangleStream(list);
    VertexListPool::Release(list);
}

// ---- outline ----

void Outline::ModifyMesh(Ref<VertexHelper> verts)
{
    if (!IsActive())
        return;
    Ref<List<UIVertex>> list = VertexListPool::Get();
    verts->GetTriangleStream(list);
    // Taken before any copy is added, because all four ranges below are multiples of the original
    // count.
    const int32_t n = list->get_Count();
    Reserve(list.Get(), 5 * n);
    const Color32 color = Color32::op_Implicit(m_ShadowColor);
    const float x = m_ShadowOffset.x, y = m_ShadowOffset.y;
    // With n = 6, this step fills 0 to 6 with copies and leaves the originals at 6 to 12, which is
    // the next step's range. After the fourth step the originals sit at 24 to 30 and draw last.
    // The order of the ranges matters: a repeated range would shadow a shadow.
    AppendShadow(list.Get(), color, 0, n, x, y);
    AppendShadow(list.Get(), color, n, 2 * n, x, -y);
    AppendShadow(list.Get(), color, 2 * n, 3 * n, -x, y);
    AppendShadow(list.Get(), color, 3 * n, 4 * n, -x, -y);
    verts->Clear();
    verts->SetTriangleStream(list);
    VertexListPool::Release(list);
}

// ---- position as UV1 ----

void PositionAsUV1::ModifyMesh(Ref<VertexHelper> verts)
{
    UIVertex vertex{};
    const int32_t count = verts->get_vertexCount();
    for (int32_t i = 0; i < count; ++i)
    {
        // Reads the whole vertex first, so the write below changes nothing but uv1.
        verts->ReadVertex(vertex, i);
        // Takes the position as it stands now, including shifts by effects that ran earlier; z is
        // dropped.
        vertex.uv1 = Vector2(vertex.position.x, vertex.position.y);
        verts->WriteVertex(vertex, i);
    }
}

void ZemblaDescribe(zembla::ClassBuilder<MeshEffectBase>& c)
{
    using B = MeshEffectBase;
    c.Name("OrvexEngine.UI", "MeshEffectBase")
        .Image("OrvexEngine.UI")
        .Flags(zembla::kTypeAttrPublic | zembla::kTypeAttrAbstract);
    c.Implements<IMeshModifier>();
    // Not saved, since get_graphic finds the graphic again on demand.
    ZEMBLA_FIELD(c, B, m_Graphic, zembla::kFieldAttrPrivate | zembla::kFieldAttrNotSerialized);
    constexpr uint32_t kVirtual = zembla::kMethodAttrPublic | zembla::kMethodAttrVirtual;
    c.Method<&B::get_graphic>("get_graphic", zembla::kMethodAttrFamily | zembla::kMethodAttrSpecialName);
    // ModifyMesh is overloaded, so the cast selects which of the two is registered.
    c.Method<static_cast<void (B::*)(Ref<Mesh>)>(&B::ModifyMesh)>("ModifyMesh", kVirtual);
    c.Method<static_cast<void (B::*)(Ref<VertexHelper>)>(&B::ModifyMesh)>(
        "ModifyMesh", kVirtual | zembla::kMethodAttrAbstract);
}
ZEMBLA_REGISTER(MeshEffectBase);

void ZemblaDescribe(zembla::ClassBuilder<Shadow>& c)
{
    using S = Shadow;
    c.Name("OrvexEngine.UI", "Shadow").Image("OrvexEngine.UI").Flags(zembla::kTypeAttrPublic);
    c.Attribute<ComponentMenuAttribute>("UI/Effects/Shadow");
    ZEMBLA_FIELD(c, S, m_ShadowColor, zembla::kFieldAttrPrivate).Attribute<SerializeField>();
    ZEMBLA_FIELD(c, S, m_ShadowOffset, zembla::kFieldAttrPrivate).Attribute<SerializeField>();
    ZEMBLA_FIELD(c, S, m_MultiplyGraphicAlpha, zembla::kFieldAttrPrivate).Attribute<SerializeField>();
    c.Method<&S::Ctor>(".ctor", zembla::kMethodAttrFamily);
    constexpr uint32_t kAccessor = zembla::kMethodAttrPublic | zembla::kMethodAttrSpecialName;
    c.Method<&S::get_shadowColor>("get_shadowColor", kAccessor);
    c.Method<&S::set_shadowColor>("set_shadowColor", kAccessor);
    c.Method<&S::get_shadowOffset>("get_shadowOffset", kAccessor);
    c.Method<&S::set_shadowOffset>("set_shadowOffset", kAccessor);
    c.Method<&S::get_multiplyGraphicAlpha>("get_multiplyGraphicAlpha", kAccessor);
    c.Method<&S::set_multiplyGraphicAlpha>("set_multiplyGraphicAlpha", kAccessor);
    c.Method<static_cast<void (S::*)(Ref<VertexHelper>)>(&S::ModifyMesh)>(
        "ModifyMesh", zembla::kMethodAttrPublic | zembla::kMethodAttrVirtual);
}
ZEMBLA_REGISTER(Shadow);

void ZemblaDescribe(zembla::ClassBuilder<Outline>& c)
{
    // No fields are listed, because colour, offset and the alpha switch are inherited from Shadow.
    c.Name("OrvexEngine.UI", "Outline").Image("OrvexEngine.UI").Flags(zembla::kTypeAttrPublic);
    c.Attribute<ComponentMenuAttribute>("UI/Effects/Outline");
    c.Method<&Outline::Ctor>(".ctor", zembla::kMethodAttrFamily);
    c.Method<static_cast<void (Outline::*)(Ref<VertexHelper>)>(&Outline::ModifyMesh)>(
        "ModifyMesh", zembla::kMethodAttrPublic | zembla::kMethodAttrVirtual);
}
ZEMBLA_REGISTER(Outline);

void ZemblaDescribe(zembla::ClassBuilder<PositionAsUV1>& c)
{
    c.Name("OrvexEngine.UI", "PositionAsUV1").Image("OrvexEngine.UI").Flags(zembla::kTypeAttrPublic);
    c.Attribute<ComponentMenuAttribute>("UI/Effects/Position As UV1");
    c.Method<static_cast<void (PositionAsUV1::*)(Ref<VertexHelper>)>(&PositionAsUV1::ModifyMesh)>(
        "ModifyMesh", zembla::kMethodAttrPublic | zembla::kMethodAttrVirtual);
}
ZEMBLA_REGISTER(PositionAsUV1);
} // namespace OrvexEngine
