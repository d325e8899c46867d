/*
 * Forwards a script's canvas renderer calls to native functions and builds a mesh from quad
 * vertices for the renderer to draw. A forwarding member owns a static slot named by a managed
 * signature and passes it the renderer and raw pointers taken out of the Ref arguments.
 * SetVertices does real work here: it splits vertices into channel lists, fills a mesh from them
 * and hands that over through SetMesh. Its lists and mesh are shared by all renderers, so what one
 * call leaves behind shapes the next. The tail gives UIVertex its default values and describes
 * both types to the runtime.
 */
#include "managed/OrvexEngine/CanvasRenderer.h"

#include <algorithm>
#include <cstdint>

#include "Platform/Zembla/BindingSlot.h"
#include "managed/OrvexEngine/Material.h"
#include "managed/OrvexEngine/Mesh.h"
#include "managed/OrvexEngine/Texture.h"

namespace OrvexEngine
{
using zembla::List;
using zembla::Ref;

// Expands to a static local, so every method using it has its own slot, constant-initialised
// before any code runs. Name must be a string literal because it is joined to the class prefix:
// "Clear()" becomes "OrvexEngine.CanvasRenderer::Clear()". Binding supplies only the function
// type; the text tells apart bindings that share one.
#define ORVEX_RENDERER_SLOT(Binding, Name)                                                                   \
    static constinit zembla::BindingSlot<Binding::Function> s_Binding                                        \
    {                                                                                                        \
        "OrvexEngine.CanvasRenderer::" Name                                                                  \
    }

void CanvasRenderer::SetColor(Color color)
{
    ORVEX_RENDERER_SLOT(CanvasRenderer_ColorInOut,
                        "INTERNAL_CALL_SetColor(OrvexEngine.CanvasRenderer,OrvexEngine.Color&)");
    // The address is that of this call's own by-value copy, so it is good only until the call
    // returns.
    s_Binding(this, &color);
}

void CanvasRenderer::SetColorAt(const Color& color)
{
    // Names the same binding as SetColor, through a slot of its own; the two differ only in whose
    // colour the pointer refers to.
    ORVEX_RENDERER_SLOT(CanvasRenderer_ColorInOut,
                        "INTERNAL_CALL_SetColor(OrvexEngine.CanvasRenderer,OrvexEngine.Color&)");
    // The binding takes the colour by address and only reads it.
    s_Binding(this, const_cast<Color*>(&color));
}

Color CanvasRenderer::GetColor()
{
    ORVEX_RENDERER_SLOT(CanvasRenderer_ColorInOut,
                        "INTERNAL_CALL_GetColor(OrvexEngine.CanvasRenderer,OrvexEngine.Color&)");
    Color result{};
    s_Binding(this, &result);
    return result;
}

void CanvasRenderer::GetColorInto(Color& result)
{
    ORVEX_RENDERER_SLOT(CanvasRenderer_ColorInOut,
                        "INTERNAL_CALL_GetColor(OrvexEngine.CanvasRenderer,OrvexEngine.Color&)");
    // Starts from the same cleared colour as GetColor, so the caller's previous value is gone
    // whatever the binding writes.
    result = Color{};
    s_Binding(this, &result);
}

void CanvasRenderer::EnableRectClipping(Rect rect)
{
    ORVEX_RENDERER_SLOT(CanvasRenderer_RectIn,
                        "INTERNAL_CALL_EnableRectClipping(OrvexEngine.CanvasRenderer,OrvexEngine.Rect&)");
    s_Binding(this, &rect);
}

void CanvasRenderer::DisableRectClipping()
{
    ORVEX_RENDERER_SLOT(CanvasRenderer_Action, "DisableRectClipping()");
    s_Binding(this);
}

void CanvasRenderer::set_hasPopInstruction(bool value)
{
    ORVEX_RENDERER_SLOT(CanvasRenderer_BoolSetter, "set_hasPopInstruction(System.Boolean)");
    s_Binding(this, value);
}

int32_t CanvasRenderer::get_materialCount()
{
    ORVEX_RENDERER_SLOT(CanvasRenderer_IntGetter, "get_materialCount()");
    return s_Binding(this);
}

void CanvasRenderer::set_materialCount(int32_t value)
{
    ORVEX_RENDERER_SLOT(CanvasRenderer_IntSetter, "set_materialCount(System.Int32)");
    s_Binding(this, value);
}

void CanvasRenderer::SetMaterial(Ref<Material> material, int32_t index)
{
    ORVEX_RENDERER_SLOT(CanvasRenderer_SetMaterialAt, "SetMaterial(OrvexEngine.Material,System.Int32)");
    s_Binding(this, material.Get(), index);
}

void CanvasRenderer::SetMaterial(Ref<Material> material, Ref<Texture> texture)
{
    // Slot 0 must exist before a material goes into it, as an index outside the count is refused.
    // The count is only ever raised here: 0 becomes 1, while 3 stays 3 and slots 1 and 2 are not
    // written by this method.
    set_materialCount(std::max(1, get_materialCount()));
    SetMaterial(material, 0);
    SetTexture(texture);
}

Ref<Material> CanvasRenderer::GetMaterial(int32_t index)
{
    ORVEX_RENDERER_SLOT(CanvasRenderer_GetMaterialAt, "GetMaterial(System.Int32)");
    return Ref<Material>(s_Binding(this, index));
}

void CanvasRenderer::set_popMaterialCount(int32_t value)
{
    ORVEX_RENDERER_SLOT(CanvasRenderer_IntSetter, "set_popMaterialCount(System.Int32)");
    s_Binding(this, value);
}

void CanvasRenderer::SetPopMaterial(Ref<Material> material, int32_t index)
{
    // Shares its function type with SetMaterial, so the compiler would not notice the two names
    // being swapped.
    ORVEX_RENDERER_SLOT(CanvasRenderer_SetMaterialAt, "SetPopMaterial(OrvexEngine.Material,System.Int32)");
    s_Binding(this, material.Get(), index);
}

void CanvasRenderer::SetTexture(Ref<Texture> texture)
{
    ORVEX_RENDERER_SLOT(CanvasRenderer_TextureSetter, "SetTexture(OrvexEngine.Texture)");
    s_Binding(this, texture.Get());
}

void CanvasRenderer::SetMesh(Ref<Mesh> mesh)
{
    ORVEX_RENDERER_SLOT(CanvasRenderer_MeshSetter, "SetMesh(OrvexEngine.Mesh)");
    // A null Ref is a valid argument that detaches the current mesh; SetVertices relies on this
    // before it rewrites the shared one.
    s_Binding(this, mesh.Get());
}

void CanvasRenderer::Clear()
{
    ORVEX_RENDERER_SLOT(CanvasRenderer_Action, "Clear()");
    s_Binding(this);
}

namespace
{
// The channel and index lists SetVertices fills its kept mesh from: made
// once, kept and refilled (main thread only), so a call that fits what they
// and the mesh hold allocates nothing. The mesh never reaches a saved scene
// or the hierarchy.
constexpr HideFlags kVertexMeshHideFlags = static_cast<HideFlags>(61);

// The channel lists run in parallel: item i of each belongs to vertex i, while indices holds six
// items a quad. The quads count describes s_VertexMesh rather than the lists, so it has to be
// reset whenever that mesh is replaced.
struct VertexLists
{
    // Quads the kept mesh's triangles reference.
    int32_t quads = 0;
    Ref<List<Vector3>> positions;
    Ref<List<Color32>> colors;
    Ref<List<Vector2>> uv0S;
    Ref<List<Vector2>> uv1S;
    Ref<List<Vector3>> normals;
    Ref<List<Vector4>> tangents;
    Ref<List<int32_t>> indices;
};
// A static: the collector scans static data.
VertexLists s_VertexLists;

// Makes whatever is missing and returns the lists. Lists and mesh are checked separately because
// the mesh can be destroyed while the lists live on. Call it before dereferencing s_VertexMesh.
VertexLists& GetVertexLists()
{
    VertexLists& kept = s_VertexLists;
    // The positions list stands for all seven, which are made together; a list added to the struct
    // must be made in this block too.
    if (kept.positions.IsNull())
    {
        kept.positions = zembla::New<List<Vector3>>();
        kept.colors = zembla::New<List<Color32>>();
        kept.uv0S = zembla::New<List<Vector2>>();
        kept.uv1S = zembla::New<List<Vector2>>();
        kept.normals = zembla::New<List<Vector3>>();
        kept.tangents = zembla::New<List<Vector4>>();
        kept.indices = zembla::New<List<int32_t>>();
    }
    // The engine's own conversion to bool is used instead of a null test, so that a destroyed mesh
    // is replaced although the Ref still points to its managed object.
    if (!Object::op_Implicit(CanvasRenderer::s_VertexMesh.Get()))
    {
        CanvasRenderer::s_VertexMesh = zembla::New<Mesh>();
        CanvasRenderer::s_VertexMesh->set_hideFlags(kVertexMeshHideFlags);
        // A new mesh has no triangles. Keeping the old count would make SetVertices clear
        // triangles that are not there.
        kept.quads = 0;
    }
    return kept;
}

// The list emptied and holding `count` items, which the caller writes: its
// array grows (once, to exactly that) only when it is too small.
template <class E> E* Refill(List<E>& list, int32_t count)
{
    // Emptying first means no old items matter, so a larger array can simply replace the old one
    // without copying. With a capacity of 8, a count of 12 brings an array of 12, and a later
    // count of 4 keeps that array.
    list.Clear();
    if (list.get_Capacity() < count)
        list._items = zembla::Array<E>::New(count);
    // The size is set before the items are written, so until the caller has filled all of them the
    // list exposes leftover contents. The returned pointer refers to the current array and must
    // not be used after another Refill of the same list.
    list._size = count;
    return list._items->Data();
}
} // namespace

Ref<Mesh> CanvasRenderer::s_VertexMesh;

void CanvasRenderer::SetVertices(Ref<zembla::Array<UIVertex>> vertices, int32_t size)
{
    // Whole quads; bad input raises before anything is written.
    // Counted in 64 bits: a size near INT_MAX has quads whose vertex and index
    // counts pass 32 bits.
    const int64_t wholeQuads = size > 0 ? (int64_t(size) + 3) / 4 : 0;
    // Size 5 gives (5 + 3) / 4 = 2 quads and so needs 8 vertices; an array of 5 raises below. A
    // zero or negative size gives no quads, which lets a null array through and ends in an empty
    // mesh.
    if (wholeQuads > 0 && vertices.IsNull())
        zembla::RaiseNullReferenceException();
    if (wholeQuads > 0 && int64_t(vertices->Length()) < wholeQuads * 4)
        zembla::RaiseIndexOutOfRangeException();
    // Six indices a quad is the larger of the two counts, so this bound covers the four vertices a
    // quad as well. The most that passes is 357,913,941 quads.
    if (wholeQuads * 6 > INT32_MAX)
        zembla::RaiseOverflowException();
    const int32_t quads = static_cast<int32_t>(wholeQuads);
    VertexLists& kept = GetVertexLists();
    // Only valid after GetVertexLists, which guarantees that the mesh exists.
    Mesh& mesh = *s_VertexMesh;
    // The renderer lets go of the data the mesh handed it last, so that the
    // mesh writes its own in place rather than copying it first.
    SetMesh(Ref<Mesh>());
    // Fewer vertices than the kept triangles reference would be refused.
    if (quads < kept.quads)
    {
        // Going from 3 quads to 1, the old triangles would still reach vertex 11 when only 4
        // vertices are supplied, so they are emptied first. When the count grows or stays equal,
        // the old indices remain in range and this step is skipped.
        kept.indices->Clear();
        mesh.SetTriangles(kept.indices, 0);
    }
    const int32_t count = quads * 4;
    Vector3* positions = Refill(*kept.positions, count);
    Color32* colors = Refill(*kept.colors, count);
    Vector2* uv0S = Refill(*kept.uv0S, count);
    Vector2* uv1S = Refill(*kept.uv1S, count);
    Vector3* normals = Refill(*kept.normals, count);
    Vector4* tangents = Refill(*kept.tangents, count);
    int32_t* index = Refill(*kept.indices, quads * 6);
    // With no quads the array may be null, so it is not touched then; the copy loop below does not
    // run either.
    const UIVertex* source = count > 0 ? vertices->Data() : nullptr;
    for (int32_t i = 0; i < count; ++i)
    {
        const UIVertex& v = source[i];
        positions[i] = v.position;
        colors[i] = v.color;
        uv0S[i] = v.uv0;
        uv1S[i] = v.uv1;
        normals[i] = v.normal;
        tangents[i] = v.tangent;
    }
    // Here quad is the number of the quad's first vertex, hence the step of 4. The first quad
    // gives 0, 1, 2, 2, 3, 0 and the second 4, 5, 6, 6, 7, 4. The two triangles share the edge
    // between corners 0 and 2, so the corners must come in order around the quad.
    for (int32_t quad = 0; quad < count; quad += 4)
    {
        for (int32_t offset : {0, 1, 2, 2, 3, 0})
            *index++ = quad + offset;
    }
    // Positions go in first because they set the vertex count that the other channels must match
    // and the triangles index into; the triangles therefore come last.
    mesh.SetVertices(kept.positions);
    mesh.SetColors(kept.colors);
    mesh.SetNormals(kept.normals);
    mesh.SetTangents(kept.tangents);
    mesh.SetUVs(0, kept.uv0S);
    mesh.SetUVs(1, kept.uv1S);
    // The list's indices as triangles of sub-mesh 0.
    mesh.SetTriangles(kept.indices, 0);
    // Recorded once the new triangles are in place; the next call compares against it to decide
    // whether they must be emptied first.
    kept.quads = quads;
    // Attaches again the mesh that was detached above, now with its new contents.
    SetMesh(s_VertexMesh);
}

bool CanvasRenderer::get_cull()
{
    ORVEX_RENDERER_SLOT(CanvasRenderer_BoolGetter, "get_cull()");
    return s_Binding(this);
}

void CanvasRenderer::set_cull(bool value)
{
    ORVEX_RENDERER_SLOT(CanvasRenderer_BoolSetter, "set_cull(System.Boolean)");
    s_Binding(this, value);
}

int32_t CanvasRenderer::get_absoluteDepth()
{
    ORVEX_RENDERER_SLOT(CanvasRenderer_IntGetter, "get_absoluteDepth()");
    return s_Binding(this);
}

bool CanvasRenderer::get_hasMoved()
{
    ORVEX_RENDERER_SLOT(CanvasRenderer_BoolGetter, "get_hasMoved()");
    return s_Binding(this);
}
#undef ORVEX_RENDERER_SLOT

// Splits in two native calls over the same vertices: the first fills the six channel lists, the
// second only the index list. Being static, it passes no renderer, and its slots are written out
// in full.
void CanvasRenderer::SplitUIVertexStreams(Ref<List<UIVertex>> verts, Ref<List<Vector3>> positions,
                                          Ref<List<Color32>> colors, Ref<List<Vector2>> uv0S,
                                          Ref<List<Vector2>> uv1S, Ref<List<Vector3>> normals,
                                          Ref<List<Vector4>> tangents, Ref<List<int32_t>> indices)
{
    static constinit zembla::BindingSlot<CanvasRenderer_SplitUIVertexStreams::Function> s_Split{
        "OrvexEngine.CanvasRenderer::SplitUIVertexStreamsInternal(System.Object,System.Object,System.Object,"
        "System.Object,System.Object,System.Object,System.Object)"};
    static constinit zembla::BindingSlot<CanvasRenderer_SplitIndicesStreams::Function> s_Indices{
        "OrvexEngine.CanvasRenderer::SplitIndiciesStreamsInternal(System.Object,System.Object)"};
    s_Split(verts.Get(), positions.Get(), colors.Get(), uv0S.Get(), uv1S.Get(), normals.Get(),
            tangents.Get());
    s_Indices(verts.Get(), indices.Get());
}

// The reverse direction: verts comes first but is the output, and the other lists are the input.
// Vertices shared through the indices are repeated, so a quad indexed 0, 1, 2, 2, 3, 0 comes out
// as six vertices, not four.
void CanvasRenderer::CreateUIVertexStream(Ref<List<UIVertex>> verts, Ref<List<Vector3>> positions,
                                          Ref<List<Color32>> colors, Ref<List<Vector2>> uv0S,
                                          Ref<List<Vector2>> uv1S, Ref<List<Vector3>> normals,
                                          Ref<List<Vector4>> tangents, Ref<List<int32_t>> indices)
{
    static constinit zembla::BindingSlot<CanvasRenderer_CreateUIVertexStream::Function> s_Create{
        "OrvexEngine.CanvasRenderer::CreateUIVertexStreamInternal(System.Object,System.Object,System.Object,"
        "System.Object,System.Object,System.Object,System.Object,System.Object)"};
    s_Create(verts.Get(), positions.Get(), colors.Get(), uv0S.Get(), uv1S.Get(), normals.Get(),
             tangents.Get(), indices.Get());
}

Color32 UIVertex::s_DefaultColor(255, 255, 255, 255);
Vector4 UIVertex::s_DefaultTangent(1.0f, 0.0f, 0.0f, -1.0f);
// Copies the two defaults above, so it must stay below them: statics in one source file are
// initialised in order of definition. The values follow the order of UIVertex's members, with the
// normal ahead of the colour. Changing a default later does not alter this vertex.
UIVertex UIVertex::simpleVert{Vector3(0.0f, 0.0f, 0.0f), Vector3(0.0f, 0.0f, -1.0f),
                              UIVertex::s_DefaultColor,  Vector2(0.0f, 0.0f),
                              Vector2(0.0f, 0.0f),       UIVertex::s_DefaultTangent};

void ZemblaDescribe(zembla::ClassBuilder<UIVertex>& c)
{
    c.Name("OrvexEngine", "UIVertex")
        .Image("OrvexEngine")
        .Flags(zembla::kTypeAttrPublic | zembla::kTypeAttrSerializable);
    ZEMBLA_FIELD(c, UIVertex, position, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, UIVertex, normal, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, UIVertex, color, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, UIVertex, uv0, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, UIVertex, uv1, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, UIVertex, tangent, zembla::kFieldAttrPublic);
    // What managed code may see is decided by these flags, not by C++ access: both defaults are
    // public members in C++ but private to scripts.
    c.StaticField("s_DefaultColor", &UIVertex::s_DefaultColor, zembla::kFieldAttrPrivate);
    c.StaticField("s_DefaultTangent", &UIVertex::s_DefaultTangent, zembla::kFieldAttrPrivate);
    c.StaticField("simpleVert", &UIVertex::simpleVert, zembla::kFieldAttrPublic);
}
ZEMBLA_REGISTER(UIVertex);

// Lists the members that managed code can find by name. SetColorAt and GetColorInto are left out
// on purpose, being for native callers only, so a new script-visible method needs an entry here as
// well as its definition.
void ZemblaDescribe(zembla::ClassBuilder<CanvasRenderer>& c)
{
    c.Name("OrvexEngine", "CanvasRenderer")
        .Image("OrvexEngine")
        .Flags(zembla::kTypeAttrPublic | zembla::kTypeAttrSealed);
    constexpr uint32_t kStatic = zembla::kMethodAttrPublic | zembla::kMethodAttrStatic;
    c.Method<&CanvasRenderer::SplitUIVertexStreams>("SplitUIVertexStreams", kStatic);
    c.Method<&CanvasRenderer::CreateUIVertexStream>("CreateUIVertexStream", kStatic);
    using C = CanvasRenderer;
    constexpr uint32_t kMember = zembla::kMethodAttrPublic;
    // The special-name flag is how .NET metadata marks property accessors, so the get_ and set_
    // methods carry it and ordinary methods do not.
    constexpr uint32_t kAccessor = zembla::kMethodAttrPublic | zembla::kMethodAttrSpecialName;
    c.Method<&C::SetColor>("SetColor", kMember);
    c.Method<&C::GetColor>("GetColor", kMember);
    c.Method<&C::EnableRectClipping>("EnableRectClipping", kMember);
    c.Method<&C::DisableRectClipping>("DisableRectClipping", kMember);
    c.Method<&C::set_hasPopInstruction>("set_hasPopInstruction", kAccessor);
    c.Method<&C::get_materialCount>("get_materialCount", kAccessor);
    c.Method<&C::set_materialCount>("set_materialCount", kAccessor);
    // The address of an overloaded member is ambiguous without a cast to one exact signature. Both
    // SetMaterial forms are registered under one name and told apart by their parameters, as are
    // the two GetMaterial forms.
    c.Method<static_cast<void (C::*)(Ref<Material>, int32_t)>(&C::SetMaterial)>("SetMaterial", kMember);
    c.Method<static_cast<void (C::*)(Ref<Material>, Ref<Texture>)>(&C::SetMaterial)>("SetMaterial", kMember);
    c.Method<static_cast<Ref<Material> (C::*)(int32_t)>(&C::GetMaterial)>("GetMaterial", kMember);
    c.Method<static_cast<Ref<Material> (C::*)()>(&C::GetMaterial)>("GetMaterial", kMember);
    c.Method<&C::set_popMaterialCount>("set_popMaterialCount", kAccessor);
    c.Method<&C::SetPopMaterial>("SetPopMaterial", kMember);
    c.Method<&C::SetTexture>("SetTexture", kMember);
    c.Method<&C::SetMesh>("SetMesh", kMember);
    c.Method<&C::SetVertices>("SetVertices", kMember);
    c.Method<&C::Clear>("Clear", kMember);
    c.Method<&C::get_cull>("get_cull", kAccessor);
    c.Method<&C::set_cull>("set_cull", kAccessor);
    c.Method<&C::get_absoluteDepth>("get_absoluteDepth", kAccessor);
    c.Method<&C::get_hasMoved>("get_hasMoved", kAccessor);
}
ZEMBLA_REGISTER(CanvasRenderer);
} // namespace OrvexEngine
