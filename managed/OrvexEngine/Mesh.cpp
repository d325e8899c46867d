#include "managed/OrvexEngine/Mesh.h"

#include "Platform/Zembla/BindingSlot.h"
#include "Platform/Zembla/ClassBuilder.h"

namespace OrvexEngine
{
using zembla::Array;
using zembla::BindingSlot;
using zembla::List;
using zembla::Ref;

#define ORVEX_MESH_SLOT(Binding, Name)                                                                       \
    static constinit BindingSlot<Binding::Function> s_Binding                                                \
    {                                                                                                        \
        "OrvexEngine.Mesh::" Name                                                                            \
    }

void Mesh::Internal_Create(Mesh* mono)
{
    ORVEX_MESH_SLOT(Mesh_Internal_Create, "Internal_Create(OrvexEngine.Mesh)");
    s_Binding(mono);
}

void Mesh::Ctor()
{
    Internal_Create(this);
}

void Mesh::Clear(bool keepVertexLayout)
{
    ORVEX_MESH_SLOT(Mesh_Clear, "Clear(System.Boolean)");
    s_Binding(this, keepVertexLayout);
}

#define ORVEX_MESH_ARRAY_PROPERTY(Element, Binding, Name, Type)                                              \
    Ref<Array<Element>> Mesh::get_##Name()                                                                   \
    {                                                                                                        \
        ORVEX_MESH_SLOT(Mesh_get_##Binding, "get_" #Name "()");                                              \
        return Ref<Array<Element>>::FromObjectUnchecked(s_Binding(this));                                    \
    }                                                                                                        \
    void Mesh::set_##Name(Ref<Array<Element>> value)                                                         \
    {                                                                                                        \
        ORVEX_MESH_SLOT(Mesh_set_##Binding, "set_" #Name "(OrvexEngine." Type "[])");                        \
        s_Binding(this, value.Get());                                                                        \
    }
ORVEX_MESH_ARRAY_PROPERTY(Vector3, Vector3s, vertices, "Vector3")
ORVEX_MESH_ARRAY_PROPERTY(Vector3, Vector3s, normals, "Vector3")
ORVEX_MESH_ARRAY_PROPERTY(Vector4, Vector4s, tangents, "Vector4")
ORVEX_MESH_ARRAY_PROPERTY(Vector2, Vector2s, uv, "Vector2")
ORVEX_MESH_ARRAY_PROPERTY(Vector2, Vector2s, uv2, "Vector2")
ORVEX_MESH_ARRAY_PROPERTY(Color32, colors32, colors32, "Color32")
#undef ORVEX_MESH_ARRAY_PROPERTY

#define ORVEX_MESH_LIST_SETTER(Method, Element, Binding)                                                     \
    void Mesh::Method(Ref<List<Element>> list)                                                               \
    {                                                                                                        \
        ORVEX_MESH_SLOT(Mesh_SetListInternal, Binding "(System.Object)");                                    \
        s_Binding(this, list.AsObject());                                                                    \
    }
ORVEX_MESH_LIST_SETTER(SetVertices, Vector3, "SetVerticesInternal")
ORVEX_MESH_LIST_SETTER(SetNormals, Vector3, "SetNormalsInternal")
ORVEX_MESH_LIST_SETTER(SetTangents, Vector4, "SetTangentsInternal")
ORVEX_MESH_LIST_SETTER(SetColors, Color32, "SetColors32Internal")
#undef ORVEX_MESH_LIST_SETTER

zembla::ArrayBase* Mesh::ExtractListData(zembla::Object* list)
{
    ORVEX_MESH_SLOT(Mesh_ExtractListData, "ExtractListData(System.Object)");
    return s_Binding(list);
}

void Mesh::SetUVsInternal(zembla::ArrayBase* uvs, int32_t channel, int32_t dimension, int32_t count)
{
    ORVEX_MESH_SLOT(Mesh_SetUVsInternal,
                    "SetUVsInternal(System.Array,System.Int32,System.Int32,System.Int32)");
    s_Binding(this, uvs, channel, dimension, count);
}

void Mesh::SetUVs(int32_t channel, Ref<List<Vector2>> uvs)
{
    zembla::ArrayBase* items = ExtractListData(uvs.AsObject());
    if (uvs.IsNull())
        zembla::RaiseNullReferenceException();
    SetUVsInternal(items, channel, 2, uvs->get_Count());
}

Bounds Mesh::get_bounds()
{
    ORVEX_MESH_SLOT(Mesh_Bounds, "INTERNAL_get_bounds(OrvexEngine.Bounds&)");
    Bounds value{};
    s_Binding(this, &value);
    return value;
}

void Mesh::set_bounds(Bounds value)
{
    ORVEX_MESH_SLOT(Mesh_Bounds, "INTERNAL_set_bounds(OrvexEngine.Bounds&)");
    s_Binding(this, &value);
}

void Mesh::set_colors(Ref<Array<Color>> value)
{
    ORVEX_MESH_SLOT(Mesh_set_colors, "set_colors(OrvexEngine.Color[])");
    s_Binding(this, value.Get());
}

void Mesh::RecalculateBounds()
{
    ORVEX_MESH_SLOT(Mesh_NoArgs, "RecalculateBounds()");
    s_Binding(this);
}

void Mesh::RecalculateNormals()
{
    ORVEX_MESH_SLOT(Mesh_NoArgs, "RecalculateNormals()");
    s_Binding(this);
}

void Mesh::MarkDynamic()
{
    ORVEX_MESH_SLOT(Mesh_NoArgs, "MarkDynamic()");
    s_Binding(this);
}

Ref<Array<int32_t>> Mesh::get_triangles()
{
    ORVEX_MESH_SLOT(Mesh_get_triangles, "get_triangles()");
    return Ref<Array<int32_t>>::FromObjectUnchecked(s_Binding(this));
}

void Mesh::set_triangles(Ref<Array<int32_t>> value)
{
    ORVEX_MESH_SLOT(Mesh_set_triangles, "set_triangles(System.Int32[])");
    s_Binding(this, value.Get());
}

void Mesh::SetTriangles(Ref<Array<int32_t>> triangles, int32_t subMesh)
{
    ORVEX_MESH_SLOT(Mesh_SetTriangles, "SetTriangles(System.Int32[],System.Int32)");
    s_Binding(this, triangles.Get(), subMesh);
}

void Mesh::SetTriangles(Ref<List<int32_t>> triangles, int32_t subMesh)
{
    ORVEX_MESH_SLOT(Mesh_SetTrianglesInternal, "SetTrianglesInternal(System.Object,System.Int32)");
    s_Binding(this, triangles.AsObject(), subMesh);
}

Ref<Array<int32_t>> Mesh::GetIndices(int32_t subMesh)
{
    ORVEX_MESH_SLOT(Mesh_GetIndices, "GetIndices(System.Int32)");
    return Ref<Array<int32_t>>::FromObjectUnchecked(s_Binding(this, subMesh));
}

void Mesh::SetIndices(Ref<Array<int32_t>> indices, MeshTopology topology, int32_t subMesh)
{
    ORVEX_MESH_SLOT(Mesh_SetIndices, "SetIndices(System.Int32[],OrvexEngine.MeshTopology,System.Int32)");
    s_Binding(this, indices.Get(), topology, subMesh);
}

void Mesh::set_subMeshCount(int32_t value)
{
    ORVEX_MESH_SLOT(Mesh_set_subMeshCount, "set_subMeshCount(System.Int32)");
    s_Binding(this, value);
}
#undef ORVEX_MESH_SLOT

void MeshFilter::set_mesh(Ref<Mesh> value)
{
    static constinit BindingSlot<MeshFilter_SetMesh::Function> s_Binding{
        "OrvexEngine.MeshFilter::set_mesh(OrvexEngine.Mesh)"};
    s_Binding(this, value.Get());
}

Ref<Mesh> MeshFilter::get_sharedMesh()
{
    static constinit BindingSlot<MeshFilter_get_sharedMesh::Function> s_Binding{
        "OrvexEngine.MeshFilter::get_sharedMesh()"};
    return Ref<Mesh>(s_Binding(this));
}

void MeshFilter::set_sharedMesh(Ref<Mesh> value)
{
    static constinit BindingSlot<MeshFilter_SetMesh::Function> s_Binding{
        "OrvexEngine.MeshFilter::set_sharedMesh(OrvexEngine.Mesh)"};
    s_Binding(this, value.Get());
}

ZEMBLA_ENUM(MeshTopology)
{
    c.Name("OrvexEngine", "MeshTopology").Image("OrvexEngine").Flags(zembla::kTypeAttrPublic);
}

void ZemblaDescribe(zembla::ClassBuilder<Mesh>& c)
{
    c.Name("OrvexEngine", "Mesh")
        .Image("OrvexEngine")
        .Flags(zembla::kTypeAttrPublic | zembla::kTypeAttrSealed);
    constexpr uint32_t kAccessor = zembla::kMethodAttrPublic | zembla::kMethodAttrSpecialName;
    c.Method<&Mesh::get_vertices>("get_vertices", kAccessor);
    c.Method<&Mesh::set_vertices>("set_vertices", kAccessor);
    c.Method<&Mesh::get_triangles>("get_triangles", kAccessor);
    c.Method<&Mesh::set_triangles>("set_triangles", kAccessor);
    c.Method<&Mesh::RecalculateBounds>("RecalculateBounds", zembla::kMethodAttrPublic);
    c.Method<&Mesh::RecalculateNormals>("RecalculateNormals", zembla::kMethodAttrPublic);
    c.Method<&Mesh::MarkDynamic>("MarkDynamic", zembla::kMethodAttrPublic);
}
ZEMBLA_REGISTER(Mesh);

void ZemblaDescribe(zembla::ClassBuilder<MeshFilter>& c)
{
    c.Name("OrvexEngine", "MeshFilter")
        .Image("OrvexEngine")
        .Flags(zembla::kTypeAttrPublic | zembla::kTypeAttrSealed);
    constexpr uint32_t kAccessor = zembla::kMethodAttrPublic | zembla::kMethodAttrSpecialName;
    c.Method<&MeshFilter::get_sharedMesh>("get_sharedMesh", kAccessor);
    c.Method<&MeshFilter::set_sharedMesh>("set_sharedMesh", kAccessor);
    c.Method<&MeshFilter::set_mesh>("set_mesh", kAccessor);
}
ZEMBLA_REGISTER(MeshFilter);
} // namespace OrvexEngine
