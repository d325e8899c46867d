/*
 * Collects mesh data in parallel lists borrowed from pools and writes it to a mesh in one step. A
 * vertex is one entry at the same position in each of the six vertex lists, and the index list
 * refers to those positions, so appends must extend all six together. Callers construct the
 * helper, add vertices, triangles or quads, call FillMesh, and either Clear it for reuse or end
 * with ReleaseStreams. Quads are written straight into the lists' arrays where the capacity allows
 * and through Add otherwise.
 */
#include "managed/UI/Graphics/VertexHelper.h"

#include "managed/OrvexEngine/Mesh.h"
#include "managed/UI/UIObjectPool.h"

namespace OrvexEngine
{
using zembla::List;
using zembla::Ref;

// Given to vertices added without a normal and tangent of their own: the normal points along
// negative z, the tangent along positive x.
Vector4 VertexHelper::defaultTangent(1.0f, 0.0f, 0.0f, -1.0f);
Vector3 VertexHelper::defaultNormal(0.0f, 0.0f, -1.0f);

namespace
{
// A null array adds nothing, so its list stays shorter than the others.
template <class E> void AppendArray(List<E>* list, zembla::Array<E>* array)
{
    if (array == nullptr)
        return;
    for (int32_t i = 0; i < array->Length(); ++i)
        list->Add(array->Data()[i]);
}

// Appends N values, value(i) for i = 0 .. N - 1: straight into the list's
// array when it has room, through Add (which grows it) otherwise.
template <int32_t N, class E, class Value> void AppendValues(List<E>* list, Value value)
{
    // After ReleaseStreams the lists are null; this raises the managed exception instead of
    // letting native code dereference a null pointer.
    if (list == nullptr)
        zembla::RaiseNullReferenceException();
    // Needs room for all N values at once. With a capacity of 16 and 14 entries only 2 slots are
    // free, so four values go through Add.
    if (list->_items.IsNull() || list->_items->Length() - list->_size < N)
    {
        for (int32_t i = 0; i < N; ++i)
            list->Add(value(i));
        return;
    }
    E* out = list->_items->Data() + list->_size;
    for (int32_t i = 0; i < N; ++i)
        out[i] = value(i);
    // Writing to the array directly bypasses Add, so the size and version are updated by hand.
    // Without the version step, an enumerator over the list would miss the change.
    list->_size += N;
    ++list->_version;
}

// The member pointer selects which part of the four vertices goes to this list, so one template
// serves all six channels.
template <class E> void AppendChannel(List<E>* list, const UIVertex* quad, E UIVertex::*channel)
{
    AppendValues<4>(list, [&](int32_t i) { return quad[i].*channel; });
}

// The reference is dropped along with the release, because the pool may hand the same list to
// another user and this helper must no longer write to it.
template <class E> void GiveBack(Ref<List<E>>& list)
{
    UIListPool<E>::Release(list);
    list = nullptr;
}
} // namespace

void VertexHelper::Ctor()
{
    positions = UIListPool<Vector3>::Get();
    colors = UIListPool<Color32>::Get();
    uv0s = UIListPool<Vector2>::Get();
    uv1s = UIListPool<Vector2>::Get();
    normals = UIListPool<Vector3>::Get();
    tangents = UIListPool<Vector4>::Get();
    indices = UIListPool<int32_t>::Get();
}

void VertexHelper::Ctor(Ref<Mesh> mesh)
{
    // The lists have to be taken before anything can be appended. Channels are copied at the
    // length the mesh reports, so one the mesh lacks leaves its list shorter; HasRoomFor then
    // turns down the direct path in AddQuads.
    Ctor();
    AppendArray(positions.Get(), mesh->get_vertices().Get());
    AppendArray(colors.Get(), mesh->get_colors32().Get());
    AppendArray(uv0s.Get(), mesh->get_uv().Get());
    AppendArray(uv1s.Get(), mesh->get_uv2().Get());
    AppendArray(normals.Get(), mesh->get_normals().Get());
    AppendArray(tangents.Get(), mesh->get_tangents().Get());
    AppendArray(indices.Get(), mesh->GetIndices(0).Get());
}

// As the arrays stay allocated, refilling with no more quads than before passes HasRoomFor and
// takes the single pass in AddQuads.
void VertexHelper::Clear()
{
    positions->Clear();
    colors->Clear();
    uv0s->Clear();
    uv1s->Clear();
    normals->Clear();
    tangents->Clear();
    indices->Clear();
}

// The position list stands for the count of all channels, and AddQuad numbers its new vertices
// from it.
int32_t VertexHelper::get_vertexCount()
{
    return positions->get_Count();
}

void VertexHelper::ReadVertex(UIVertex& vertex, int32_t i)
{
    vertex.position = positions->get_Item(i);
    vertex.color = colors->get_Item(i);
    vertex.uv0 = uv0s->get_Item(i);
    vertex.uv1 = uv1s->get_Item(i);
    vertex.normal = normals->get_Item(i);
    vertex.tangent = tangents->get_Item(i);
}

// Overwrites an existing vertex and cannot append; triangles that use index i pick up the new
// values.
void VertexHelper::WriteVertex(UIVertex vertex, int32_t i)
{
    positions->set_Item(i, vertex.position);
    colors->set_Item(i, vertex.color);
    uv0s->set_Item(i, vertex.uv0);
    uv1s->set_Item(i, vertex.uv1);
    normals->set_Item(i, vertex.normal);
    tangents->set_Item(i, vertex.tangent);
}

void VertexHelper::FillMesh(Ref<Mesh> mesh)
{
    // Clearing first removes the old triangles, which could otherwise point past the end of a
    // shorter vertex list.
    mesh->Clear();
    if (positions->get_Count() >= kVertexLimit)
        zembla::RaiseArgumentException("A canvas mesh takes at most 64999 vertices.");
    mesh->SetVertices(positions);
    mesh->SetColors(colors);
    mesh->SetUVs(0, uv0s);
    mesh->SetUVs(1, uv1s);
    mesh->SetNormals(normals);
    mesh->SetTangents(tangents);
    // The bounds before the triangles: setting them computes the submesh's
    // bounds, which a recalculation after would only compute again.
    mesh->RecalculateBounds();
    // Indices refer to vertices the mesh must already have, so they come after the vertex
    // channels.
    mesh->SetTriangles(indices, 0);
}

void VertexHelper::ReleaseStreams()
{
    GiveBack(positions);
    GiveBack(colors);
    GiveBack(uv0s);
    GiveBack(uv1s);
    GiveBack(normals);
    GiveBack(tangents);
    GiveBack(indices);
}

// Extends all six vertex lists by one entry. Adding to only some of them would shift every later
// vertex in the others.
void VertexHelper::AddVertex(Vector3 position, Color32 color, Vector2 uv0, Vector2 uv1, Vector3 normal,
                             Vector4 tangent)
{
    positions->Add(position);
    colors->Add(color);
    uv0s->Add(uv0);
    uv1s->Add(uv1);
    normals->Add(normal);
    tangents->Add(tangent);
}

void VertexHelper::AddVertex(Vector3 position, Color32 color, Vector2 uv0)
{
    AddVertex(position, color, uv0, Vector2(0.0f, 0.0f), defaultNormal, defaultTangent);
}

void VertexHelper::AddVertex(UIVertex vertex)
{
    AddVertex(vertex.position, vertex.color, vertex.uv0, vertex.uv1, vertex.normal, vertex.tangent);
}

// The indices are absolute positions in the vertex lists and are not checked here against the
// vertex count.
void VertexHelper::AddTriangle(int32_t i0, int32_t i1, int32_t i2)
{
    indices->Add(i0);
    indices->Add(i1);
    indices->Add(i2);
}

void VertexHelper::AddQuad(Ref<zembla::Array<UIVertex>> vertices)
{
    // Read before the appends, since it becomes the index of the quad's first vertex.
    const int32_t start = get_vertexCount();
    if (vertices->Length() < 4)
    {
        // The entries there are appended before the missing one raises.
        for (int32_t i = 0; i < vertices->Length(); ++i)
            AddVertex((*vertices)[i]);
        zembla::RaiseIndexOutOfRangeException();
    }
    const UIVertex* quad = vertices->Data();
    AppendChannel(positions.Get(), quad, &UIVertex::position);
    AppendChannel(colors.Get(), quad, &UIVertex::color);
    AppendChannel(uv0s.Get(), quad, &UIVertex::uv0);
    AppendChannel(uv1s.Get(), quad, &UIVertex::uv1);
    AppendChannel(normals.Get(), quad, &UIVertex::normal);
    AppendChannel(tangents.Get(), quad, &UIVertex::tangent);
    // The triangles (0, 1, 2) and (2, 3, 0) of the quad.
    static constexpr int32_t kCorners[6] = {0, 1, 2, 2, 3, 0};
    // With 8 vertices already present, the six indices are 8, 9, 10, 10, 11, 8. The two triangles
    // share the edge between the first and third corner.
    AppendValues<6>(indices.Get(), [start](int32_t i) { return start + kCorners[i]; });
}

namespace
{
// A null list or one without an array counts as having no room, which keeps AddQuads from taking
// raw pointers into it.
template <class E> bool HasRoom(List<E>* list, int32_t more)
{
    return list != nullptr && !list->_items.IsNull() && list->_items->Length() - list->_size >= more;
}
} // namespace

// Expects a multiple of four: 8 vertices are two quads and need 8 / 4 * 6 = 12 free index slots.
bool VertexHelper::HasRoomFor(int32_t vertices)
{
    const int32_t start = positions.IsNull() ? 0 : positions->_size;
    // Every channel must stand at the vertex count, as AddQuad's indices assume.
    return HasRoom(positions.Get(), vertices) && HasRoom(colors.Get(), vertices) &&
           HasRoom(uv0s.Get(), vertices) && HasRoom(uv1s.Get(), vertices) &&
           HasRoom(normals.Get(), vertices) && HasRoom(tangents.Get(), vertices) &&
           HasRoom(indices.Get(), vertices / 4 * 6) && colors->_size == start && uv0s->_size == start &&
           uv1s->_size == start && normals->_size == start && tangents->_size == start;
}

void VertexHelper::SetTriangleStream(Ref<List<UIVertex>> vertices)
{
    CanvasRenderer::SplitUIVertexStreams(vertices, positions, colors, uv0s, uv1s, normals, tangents, indices);
}

// Shared vertices are repeated: a quad's four vertices and six indices come out as six records.
void VertexHelper::GetTriangleStream(Ref<List<UIVertex>> output)
{
    CanvasRenderer::CreateUIVertexStream(output, positions, colors, uv0s, uv1s, normals, tangents, indices);
}

void ZemblaDescribe(zembla::ClassBuilder<VertexHelper>& c)
{
    using V = VertexHelper;
    c.Name("OrvexEngine.UI", "VertexHelper")
        .Image("OrvexEngine.UI")
        .Flags(zembla::kTypeAttrPublic | zembla::kTypeAttrSealed);
    // The lists are public in C++ so that AddQuads callers and native code can reach them, but are
    // described as private to managed code.
    ZEMBLA_FIELD(c, V, positions, zembla::kFieldAttrPrivate);
    ZEMBLA_FIELD(c, V, colors, zembla::kFieldAttrPrivate);
    ZEMBLA_FIELD(c, V, uv0s, zembla::kFieldAttrPrivate);
    ZEMBLA_FIELD(c, V, uv1s, zembla::kFieldAttrPrivate);
    ZEMBLA_FIELD(c, V, normals, zembla::kFieldAttrPrivate);
    ZEMBLA_FIELD(c, V, tangents, zembla::kFieldAttrPrivate);
    ZEMBLA_FIELD(c, V, indices, zembla::kFieldAttrPrivate);
    c.StaticField("defaultTangent", &V::defaultTangent,
                  zembla::kFieldAttrPrivate | zembla::kFieldAttrInitOnly);
    c.StaticField("defaultNormal", &V::defaultNormal, zembla::kFieldAttrPrivate | zembla::kFieldAttrInitOnly);
    constexpr uint32_t kPublic = zembla::kMethodAttrPublic;
    // Constructors and AddVertex are overloaded, so each registration needs a cast to name the
    // exact signature.
    c.Method<static_cast<void (V::*)()>(&V::Ctor)>(".ctor", kPublic);
    c.Method<static_cast<void (V::*)(Ref<Mesh>)>(&V::Ctor)>(".ctor", kPublic);
    c.Method<&V::Clear>("Clear", kPublic);
    c.Method<&V::get_vertexCount>("get_vertexCount", kPublic | zembla::kMethodAttrSpecialName);
    c.Method<&V::ReadVertex>("ReadVertex", kPublic);
    c.Method<&V::WriteVertex>("WriteVertex", kPublic);
    c.Method<&V::FillMesh>("FillMesh", kPublic);
    c.Method<&V::ReleaseStreams>("ReleaseStreams",
                                 kPublic | zembla::kMethodAttrVirtual | zembla::kMethodAttrFinal);
    c.Method<static_cast<void (V::*)(Vector3, Color32, Vector2, Vector2, Vector3, Vector4)>(&V::AddVertex)>(
        "AddVertex", kPublic);
    c.Method<static_cast<void (V::*)(Vector3, Color32, Vector2)>(&V::AddVertex)>("AddVertex", kPublic);
    c.Method<static_cast<void (V::*)(UIVertex)>(&V::AddVertex)>("AddVertex", kPublic);
    c.Method<&V::AddTriangle>("AddTriangle", kPublic);
    // AddQuads is not registered: it is a template over a native callable and has no single
    // signature to describe.
    c.Method<&V::AddQuad>("AddQuad", kPublic);
    c.Method<&V::SetTriangleStream>("SetTriangleStream", kPublic);
    c.Method<&V::GetTriangleStream>("GetTriangleStream", kPublic);
}
ZEMBLA_REGISTER(VertexHelper);
} // namespace OrvexEngine
