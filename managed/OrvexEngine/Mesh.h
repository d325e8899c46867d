#pragma once

// Mesh and MeshFilter: the scripts' handles of the core's meshes and mesh
// filters. Every check (readable mesh, array sizes, index ranges) is the
// core's; these members only pick the binding and pass defaults. The list
// overloads hand the list itself to the core, which reads its items array and
// count.

#include "Platform/Zembla/corlib/Array.h"
#include "Platform/Zembla/corlib/List.h"
#include "Runtime/Mono/Scripting/NativeBinding.h"
#include "managed/OrvexEngine/Component.h"
#include "managed/OrvexEngine/Math/Color.h"
#include "managed/OrvexEngine/Math/Geometry.h"
#include "managed/OrvexEngine/Math/Vector.h"

namespace OrvexEngine
{
enum MeshTopology : int32_t
{
    kMeshTopologyTriangles = 0,
    kMeshTopologyQuads = 2,
    kMeshTopologyLines = 3,
    kMeshTopologyLineStrip = 4,
    kMeshTopologyPoints = 5,
};
ZEMBLA_ENUM(MeshTopology);

class Mesh;
class MeshFilter;
ORVEX_NATIVE_BINDING(Mesh_Internal_Create, void (*)(Mesh*));
ORVEX_NATIVE_BINDING(Mesh_Clear, void (*)(Mesh*, bool));
ORVEX_NATIVE_BINDING(Mesh_NoArgs, void (*)(Mesh*));
ORVEX_NATIVE_BINDING(Mesh_get_Vector3s, zembla::Array<Vector3>* (*)(Mesh*));
ORVEX_NATIVE_BINDING(Mesh_set_Vector3s, void (*)(Mesh*, zembla::Array<Vector3>*));
ORVEX_NATIVE_BINDING(Mesh_get_Vector4s, zembla::Array<Vector4>* (*)(Mesh*));
ORVEX_NATIVE_BINDING(Mesh_set_Vector4s, void (*)(Mesh*, zembla::Array<Vector4>*));
ORVEX_NATIVE_BINDING(Mesh_get_Vector2s, zembla::Array<Vector2>* (*)(Mesh*));
ORVEX_NATIVE_BINDING(Mesh_set_Vector2s, void (*)(Mesh*, zembla::Array<Vector2>*));
ORVEX_NATIVE_BINDING(Mesh_SetListInternal, void (*)(Mesh*, zembla::Object*));
ORVEX_NATIVE_BINDING(Mesh_ExtractListData, zembla::ArrayBase* (*)(zembla::Object*));
ORVEX_NATIVE_BINDING(Mesh_SetUVsInternal, void (*)(Mesh*, zembla::ArrayBase*, int32_t, int32_t, int32_t));
ORVEX_NATIVE_BINDING(Mesh_Bounds, void (*)(Mesh*, Bounds*));
ORVEX_NATIVE_BINDING(Mesh_set_colors, void (*)(Mesh*, zembla::Array<Color>*));
ORVEX_NATIVE_BINDING(Mesh_get_colors32, zembla::Array<Color32>* (*)(Mesh*));
ORVEX_NATIVE_BINDING(Mesh_set_colors32, void (*)(Mesh*, zembla::Array<Color32>*));
ORVEX_NATIVE_BINDING(Mesh_get_triangles, zembla::Array<int32_t>* (*)(Mesh*));
ORVEX_NATIVE_BINDING(Mesh_set_triangles, void (*)(Mesh*, zembla::Array<int32_t>*));
ORVEX_NATIVE_BINDING(Mesh_SetTriangles, void (*)(Mesh*, zembla::Array<int32_t>*, int32_t));
ORVEX_NATIVE_BINDING(Mesh_SetTrianglesInternal, void (*)(Mesh*, zembla::Object*, int32_t));
ORVEX_NATIVE_BINDING(Mesh_GetIndices, zembla::Array<int32_t>* (*)(Mesh*, int32_t));
ORVEX_NATIVE_BINDING(Mesh_SetIndices, void (*)(Mesh*, zembla::Array<int32_t>*, int32_t, int32_t));
ORVEX_NATIVE_BINDING(Mesh_set_subMeshCount, void (*)(Mesh*, int32_t));
ORVEX_NATIVE_BINDING(MeshFilter_SetMesh, void (*)(MeshFilter*, Mesh*));
ORVEX_NATIVE_BINDING(MeshFilter_get_sharedMesh, Mesh* (*)(MeshFilter*));

class Mesh : public Object
{
    ZEMBLA_CLASS(Mesh, Object)
public:
    // An empty mesh, woken and linked to this object.
    void Ctor();

    void Clear(bool keepVertexLayout = true);

    zembla::Ref<zembla::Array<Vector3>> get_vertices();
    void set_vertices(zembla::Ref<zembla::Array<Vector3>> value);
    void SetVertices(zembla::Ref<zembla::List<Vector3>> vertices);
    zembla::Ref<zembla::Array<Vector3>> get_normals();
    void set_normals(zembla::Ref<zembla::Array<Vector3>> value);
    void SetNormals(zembla::Ref<zembla::List<Vector3>> normals);
    zembla::Ref<zembla::Array<Vector4>> get_tangents();
    void set_tangents(zembla::Ref<zembla::Array<Vector4>> value);
    void SetTangents(zembla::Ref<zembla::List<Vector4>> tangents);
    zembla::Ref<zembla::Array<Vector2>> get_uv();
    void set_uv(zembla::Ref<zembla::Array<Vector2>> value);
    zembla::Ref<zembla::Array<Vector2>> get_uv2();
    void set_uv2(zembla::Ref<zembla::Array<Vector2>> value);
    // Texture-coordinate set `channel` from the list's first Count items.
    void SetUVs(int32_t channel, zembla::Ref<zembla::List<Vector2>> uvs);

    Bounds get_bounds();
    void set_bounds(Bounds value);

    void set_colors(zembla::Ref<zembla::Array<Color>> value);
    zembla::Ref<zembla::Array<Color32>> get_colors32();
    void set_colors32(zembla::Ref<zembla::Array<Color32>> value);
    void SetColors(zembla::Ref<zembla::List<Color32>> colors);

    void RecalculateBounds();
    void RecalculateNormals();

    zembla::Ref<zembla::Array<int32_t>> get_triangles();
    void set_triangles(zembla::Ref<zembla::Array<int32_t>> value);
    void SetTriangles(zembla::Ref<zembla::Array<int32_t>> triangles, int32_t subMesh);
    void SetTriangles(zembla::Ref<zembla::List<int32_t>> triangles, int32_t subMesh);
    zembla::Ref<zembla::Array<int32_t>> GetIndices(int32_t subMesh);
    void SetIndices(zembla::Ref<zembla::Array<int32_t>> indices, MeshTopology topology, int32_t subMesh);
    void set_subMeshCount(int32_t value);
    void MarkDynamic();

private:
    static void Internal_Create(Mesh* mono);
    static zembla::ArrayBase* ExtractListData(zembla::Object* list);
    void SetUVsInternal(zembla::ArrayBase* uvs, int32_t channel, int32_t dimension, int32_t count);
};

class MeshFilter : public Component
{
    ZEMBLA_CLASS(MeshFilter, Component)
public:
    // The filter's mesh from the mesh's native object (null: none).
    void set_mesh(zembla::Ref<Mesh> value);
    // The filter's mesh as its managed object, null when none.
    zembla::Ref<Mesh> get_sharedMesh();
    void set_sharedMesh(zembla::Ref<Mesh> value);
};
} // namespace OrvexEngine
