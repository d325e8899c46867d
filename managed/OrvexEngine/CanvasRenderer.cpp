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

#define ORVEX_RENDERER_SLOT(Binding, Name)                                                                   \
    static constinit zembla::BindingSlot<Binding::Function> s_Binding                                        \
    {                                                                                                        \
        "OrvexEngine.CanvasRenderer::" Name                                                                  \
    }

void CanvasRenderer::SetColor(Color color)
{
    ORVEX_RENDERER_SLOT(CanvasRenderer_ColorInOut,
                        "INTERNAL_CALL_SetColor(OrvexEngine.CanvasRenderer,OrvexEngine.Color&)");
    s_Binding(this, &color);
}

Color CanvasRenderer::GetColor()
{
    ORVEX_RENDERER_SLOT(CanvasRenderer_ColorInOut,
                        "INTERNAL_CALL_GetColor(OrvexEngine.CanvasRenderer,OrvexEngine.Color&)");
    Color result{};
    s_Binding(this, &result);
    return result;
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
    s_Binding(this, mesh.Get());
}

void CanvasRenderer::Clear()
{
    ORVEX_RENDERER_SLOT(CanvasRenderer_Action, "Clear()");
    s_Binding(this);
}

void CanvasRenderer::SetVertices(Ref<zembla::Array<UIVertex>> vertices, int32_t size)
{
    // Whole quads; bad input raises before the temporary mesh exists, so
    // that it is never left behind.
    // Counted in 64 bits: a size near INT_MAX has quads whose vertex and index
    // counts pass 32 bits.
    const int64_t wholeQuads = size > 0 ? (int64_t(size) + 3) / 4 : 0;
    if (wholeQuads > 0 && vertices.IsNull())
        zembla::RaiseNullReferenceException();
    if (wholeQuads > 0 && int64_t(vertices->Length()) < wholeQuads * 4)
        zembla::RaiseIndexOutOfRangeException();
    if (wholeQuads * 6 > INT32_MAX)
        zembla::RaiseOverflowException();
    const int32_t quads = static_cast<int32_t>(wholeQuads);
    Ref<Mesh> mesh = zembla::New<Mesh>();
    auto positions = zembla::New<List<Vector3>>(quads * 4);
    auto colors = zembla::New<List<Color32>>(quads * 4);
    auto uv0S = zembla::New<List<Vector2>>(quads * 4);
    auto uv1S = zembla::New<List<Vector2>>(quads * 4);
    auto normals = zembla::New<List<Vector3>>(quads * 4);
    auto tangents = zembla::New<List<Vector4>>(quads * 4);
    Ref<zembla::Array<int32_t>> indices = zembla::Array<int32_t>::New(quads * 6);
    int32_t* index = indices->Data();
    for (int32_t quad = 0; quad < quads * 4; quad += 4)
    {
        for (int32_t k = 0; k < 4; ++k)
        {
            const UIVertex& v = vertices->Data()[quad + k];
            positions->Add(v.position);
            colors->Add(v.color);
            uv0S->Add(v.uv0);
            uv1S->Add(v.uv1);
            normals->Add(v.normal);
            tangents->Add(v.tangent);
        }
        for (int32_t offset : {0, 1, 2, 2, 3, 0})
            *index++ = quad + offset;
    }
    mesh->SetVertices(positions);
    mesh->SetColors(colors);
    mesh->SetNormals(normals);
    mesh->SetTangents(tangents);
    mesh->SetUVs(0, uv0S);
    mesh->SetUVs(1, uv1S);
    mesh->SetIndices(indices, kMeshTopologyTriangles, 0);
    SetMesh(mesh);
    OrvexEngine::Object::DestroyImmediate(mesh.Get(), false);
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
    c.StaticField("s_DefaultColor", &UIVertex::s_DefaultColor, zembla::kFieldAttrPrivate);
    c.StaticField("s_DefaultTangent", &UIVertex::s_DefaultTangent, zembla::kFieldAttrPrivate);
    c.StaticField("simpleVert", &UIVertex::simpleVert, zembla::kFieldAttrPublic);
}
ZEMBLA_REGISTER(UIVertex);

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
    constexpr uint32_t kAccessor = zembla::kMethodAttrPublic | zembla::kMethodAttrSpecialName;
    c.Method<&C::SetColor>("SetColor", kMember);
    c.Method<&C::GetColor>("GetColor", kMember);
    c.Method<&C::EnableRectClipping>("EnableRectClipping", kMember);
    c.Method<&C::DisableRectClipping>("DisableRectClipping", kMember);
    c.Method<&C::set_hasPopInstruction>("set_hasPopInstruction", kAccessor);
    c.Method<&C::get_materialCount>("get_materialCount", kAccessor);
    c.Method<&C::set_materialCount>("set_materialCount", kAccessor);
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
