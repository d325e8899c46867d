/*
 * Builds a four-vertex quad from the anchor, size and depth settings and can lay a thin box
 * collider over it. Build is the centre: Awake and ReshapeBounds both end in it, and it fills the
 * filter's mesh through FillMesh before it sizes the collider from that mesh's bounds.
 * ReshapeBounds therefore has to store the new size before it rebuilds. The texture coordinates
 * and triangle indices are shared between instances, while the mesh is destroyed along with its
 * component.
 */
#include "scripts/SpriteUI/UIMask.h"

#include "managed/OrvexEngine/AttributeHelperEngine.h"
#include "managed/OrvexEngine/Gizmos.h"
#include "managed/OrvexEngine/Math/Mathf.h"
#include "managed/OrvexEngine/Renderer.h"
#include "scripts/SpriteKit/KitObjects.h"

namespace sprite_ui
{
using OrvexEngine::Bounds;
using OrvexEngine::Mesh;
using sprite_kit::IsLive;
using zembla::Ref;

// Made together on the first FillMesh, which tests just this array, and then handed to the mesh of
// any instance. Writing to an element would change what later fills of other masks receive.
Ref<zembla::Array<OrvexEngine::Vector2>> zorpUIMask::quadUVs;
Ref<zembla::Array<int32_t>> zorpUIMask::quadTriangles;

// A new mask is a 1 by 1 quad centred on its object, one unit towards -z, with a collider.
void zorpUIMask::Ctor()
{
    m_anchor = zorpUIMaskAnchor::MiddleCenter;
    m_size = Vector2(1.0f, 1.0f);
    m_depth = 1.0f;
    m_addBoxCollider = true;
}

// The enum values run row by row from the bottom, three to a row, so the remainder gives the
// column and the quotient the row. UpperLeft is 6: column 0, row 2, hence (0, 1). MiddleRight is
// 5: column 2, row 1, hence (1, 0.5). A value outside 0 to 8 acts like LowerLeft.
OrvexEngine::Vector2 zorpUIMask::AnchorFractions(zorpUIMaskAnchor anchor)
{
    const int32_t value = static_cast<int32_t>(anchor);
    if (value < 0 || value > 8)
        return Vector2(0.0f, 0.0f);
    const int32_t column = value % 3, row = value / 3;
    return Vector2(static_cast<float>(column) * 0.5f, static_cast<float>(row) * 0.5f);
}

void zorpUIMask::Awake()
{
    Build();
}

// The mesh is an engine object of its own, so it is destroyed here by hand rather than left to go
// with the component.
void zorpUIMask::OnDestroy()
{
    OrvexEngine::MeshFilter* filter = sprite_kit::CachedComponent(*this, meshFilterCache).Get();
    if (filter == nullptr)
        return;
    Ref<Mesh> mesh = filter->get_sharedMesh();
    if (IsLive(mesh.Get()))
        OrvexEngine::Object::Destroy(mesh.Get());
}

void zorpUIMask::OnDrawGizmos()
{
    OrvexEngine::MeshFilter* filter = sprite_kit::CachedComponent(*this, meshFilterCache).Get();
    if (filter == nullptr)
        return;
    Ref<Mesh> mesh = filter->get_sharedMesh();
    if (!IsLive(mesh.Get()))
        return;
    const auto byteColor = [](float r, float g, float b, float a)
    { return OrvexEngine::Color(r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f); };
    const Bounds bounds = mesh->get_bounds();
    // The box reaches from z = 0 to just past the quad. At depth 1 the centre is -0.5005 and the
    // size 1.001, so it ends at -1.001 and its face does not coincide with the quad.
    const Vector3 center(bounds.get_center().x, bounds.get_center().y, -1.001f * m_depth * 0.5f);
    const Vector3 size(2.0f * bounds.get_extents().x, 2.0f * bounds.get_extents().y, 1.001f * m_depth);
    // The centre and size above are local, so the object's matrix has to be set before either cube
    // is drawn.
    OrvexEngine::Gizmos::set_matrix(get_transform()->get_localToWorldMatrix());
    OrvexEngine::Gizmos::set_color(byteColor(56.0f, 146.0f, 227.0f, 96.0f));
    OrvexEngine::Gizmos::DrawCube(center, size);
    OrvexEngine::Gizmos::set_color(byteColor(22.0f, 145.0f, 255.0f, 255.0f));
    OrvexEngine::Gizmos::DrawWireCube(center, size);
}

// Can be called repeatedly: a live mesh is refilled in place, and a new one is made only when the
// filter has none. Without a mesh filter nothing is built, the collider included.
void zorpUIMask::Build()
{
    OrvexEngine::MeshFilter* filter = sprite_kit::CachedComponent(*this, meshFilterCache).Get();
    if (filter == nullptr)
        return;
    Ref<Mesh> mesh = filter->get_sharedMesh();
    if (!IsLive(mesh.Get()))
    {
        mesh = sprite_kit::NewKitMesh();
        FillMesh(*mesh);
        filter->set_mesh(mesh);
    }
    else
        FillMesh(*mesh);

    OrvexEngine::BoxCollider* box = sprite_kit::CachedComponent(*this, boxColliderCache).Get();
    if (m_addBoxCollider)
    {
        if (box == nullptr)
        {
            boxColliderCache = get_gameObject()->AddComponent<OrvexEngine::BoxCollider>();
            box = boxColliderCache.Get();
        }
        // Width, height and centre come from the bounds FillMesh has just set; z comes from the
        // depth, which puts the collider on the quad.
        const Bounds bounds = mesh->get_bounds();
        const Vector3 center = bounds.get_center();
        const Vector3 size = bounds.get_size();
        box->set_center(Vector3(center.x, center.y, -m_depth));
        box->set_size(Vector3(size.x, size.y, kColliderThickness));
    }
    else if (box != nullptr)
    {
        // Clearing the cache lets a later Build with the collider turned on add a fresh one
        // instead of writing to the destroyed one.
        OrvexEngine::Object::Destroy(box);
        boxColliderCache = nullptr;
    }
}

void zorpUIMask::FillMesh(Mesh& mesh)
{
    if (quadUVs == nullptr)
    {
        quadUVs = zembla::Array<Vector2>::New(4);
        (*quadUVs)[0] = Vector2(0.0f, 0.0f);
        (*quadUVs)[1] = Vector2(1.0f, 0.0f);
        (*quadUVs)[2] = Vector2(0.0f, 1.0f);
        (*quadUVs)[3] = Vector2(1.0f, 1.0f);
        // Two triangles, clockwise seen from -z (where the quad faces).
        constexpr int32_t kTriangles[] = {0, 2, 1, 2, 3, 1};
        quadTriangles = zembla::Array<int32_t>::New(6);
        for (int32_t i = 0; i < 6; ++i)
            (*quadTriangles)[i] = kTriangles[i];
    }
    const float w = m_size.x;
    const float h = m_size.y;
    const float d = m_depth;
    const Vector2 f = AnchorFractions(m_anchor);
    // The lower left corner: the anchor's share of the size is taken off so that the anchor lands
    // on the origin. A 4 by 2 quad with LowerRight starts at (-4, 0).
    const Vector3 origin(-f.x * w, -f.y * h, 0.0f);
    Ref<zembla::Array<Vector3>> vertices = zembla::Array<Vector3>::New(4);
    (*vertices)[0] = Vector3(origin.x, origin.y, -d);
    (*vertices)[1] = Vector3(origin.x + w, origin.y, -d);
    (*vertices)[2] = Vector3(origin.x, origin.y + h, -d);
    (*vertices)[3] = Vector3(origin.x + w, origin.y + h, -d);
    // Vertices go in before the triangles, whose indices refer to them.
    mesh.set_vertices(vertices);
    mesh.set_uv(quadUVs);
    mesh.set_triangles(quadTriangles);
    Bounds bounds;
    bounds.SetMinMax(origin, Vector3(origin.x + w, origin.y + h, 0.0f));
    mesh.set_bounds(bounds);
}

// Resizes, then moves the object so the corners land where asked. With MiddleCenter, width 2,
// dMin.x 0 and dMax.x 2, the old offset is -1, the new width 4 and the new offset -2, so the
// object moves by -1 + 0 + 2 = 1. The left edge stays at -1 and the right edge goes from 1 to 3.
void zorpUIMask::ReshapeBounds(Vector3 dMin, Vector3 dMax)
{
    const float w = m_size.x;
    const float h = m_size.y;
    const Vector2 f = AnchorFractions(m_anchor);
    const Vector3 oldOffset(-(f.x * w), -(f.y * h), 0.0f);
    const Vector3 newSize(w + dMax.x - dMin.x, h + dMax.y - dMin.y, 0.0f);
    Vector3 newOffset(0.0f, 0.0f, 0.0f);
    // A side of zero length has no anchor share to scale, so its offset stays 0 instead of
    // dividing by zero.
    if (!OrvexEngine::Mathf::Approximately(w, 0.0f))
        newOffset.x = newSize.x * oldOffset.x / w;
    if (!OrvexEngine::Mathf::Approximately(h, 0.0f))
        newOffset.y = newSize.y * oldOffset.y / h;
    const Vector3 p(oldOffset.x + dMin.x - newOffset.x, oldOffset.y + dMin.y - newOffset.y, 0.0f);
    OrvexEngine::Transform* transform = get_transform();
    // The shift is local, so TransformPoint applies the object's rotation and scale before it
    // becomes a world position.
    transform->set_position(transform->TransformPoint(Vector3(p.x, p.y, 0.0f)));
    m_size = Vector2(newSize.x, newSize.y);
    Build();
}

namespace
{
zembla::Object* RequiresMaskMeshComponents()
{
    return zembla::New<OrvexEngine::RequiresComponentsAttribute>(
               Ref<zembla::SystemType>(OrvexEngine::TypeOf<OrvexEngine::MeshFilter>()),
               Ref<zembla::SystemType>(OrvexEngine::TypeOf<OrvexEngine::MeshRenderer>()))
        .AsObject();
}
} // namespace

ZEMBLA_ENUM(zorpUIMaskAnchor)
{
    c.Name("", "zorpUIMaskAnchor").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
}

void ZemblaDescribe(zembla::ClassBuilder<zorpUIMask>& c)
{
    using K = zorpUIMask;
    constexpr uint32_t kPublic = zembla::kFieldAttrPublic;
    // The component caches and shared arrays stay out of the saved data, unlike the four settings.
    constexpr uint32_t kCache = zembla::kFieldAttrPrivate | zembla::kFieldAttrNotSerialized;
    constexpr uint32_t kMessage = zembla::kMethodAttrPublic | zembla::kMethodAttrVirtual;
    c.Name("", "zorpUIMask").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
    c.Attribute<OrvexEngine::RequiresComponentsAttribute>(&RequiresMaskMeshComponents);
    ZEMBLA_FIELD(c, K, m_anchor, kPublic);
    ZEMBLA_FIELD(c, K, m_size, kPublic);
    ZEMBLA_FIELD(c, K, m_depth, kPublic);
    ZEMBLA_FIELD(c, K, m_addBoxCollider, kPublic);
    ZEMBLA_FIELD(c, K, meshFilterCache, kCache);
    ZEMBLA_FIELD(c, K, boxColliderCache, kCache);
    c.StaticField("quadUVs", &K::quadUVs, kCache);
    c.StaticField("quadTriangles", &K::quadTriangles, kCache);
    c.Method<&K::Awake>("Awake", kMessage);
    c.Method<&K::OnDestroy>("OnDestroy", kMessage);
    c.Method<&K::OnDrawGizmos>("OnDrawGizmos", kMessage);
}

ZEMBLA_REGISTER(zorpUIMask);
} // namespace sprite_ui
