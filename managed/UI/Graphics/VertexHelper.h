#pragma once

// The builder through which graphics describe their meshes: seven parallel
// streams borrowed from the list pools (positions, colours, two UV channels,
// normals, tangents, a triangle index list), per-vertex and per-triangle
// appends, conversion to and from a flat triangle list of UIVertex records,
// and a one-step fill of a mesh. Clear keeps the capacities, so a builder
// that once held the largest mesh allocates no more; ReleaseStreams gives the
// lists back and leaves the builder unusable (NullReferenceException).
//
// Main thread only, one user at a time.

#include "Platform/Zembla/corlib/List.h"
#include "managed/OrvexEngine/CanvasRenderer.h"
#include "managed/OrvexEngine/Math/Color.h"
#include "managed/OrvexEngine/Math/Vector.h"

namespace OrvexEngine
{
class Mesh;

class VertexHelper final : public zembla::Object
{
    ZEMBLA_CLASS(VertexHelper, zembla::Object)
public:
    // Meshes of this many vertices or more are refused by FillMesh.
    static constexpr int32_t kVertexLimit = 65000;

    void Ctor();
    // The streams start with the mesh's channels and its submesh 0 indices;
    // a null mesh raises NullReferenceException after the lists were taken.
    void Ctor(zembla::Ref<Mesh> mesh);

    void Clear();
    int32_t get_vertexCount();
    void ReadVertex(UIVertex& vertex, int32_t i);
    void WriteVertex(UIVertex vertex, int32_t i);
    // Clears the mesh, then ArgumentException when the builder holds
    // kVertexLimit vertices or more (the mesh stays empty).
    void FillMesh(zembla::Ref<Mesh> mesh);
    // The disposal: every list back to its pool.
    void ReleaseStreams();

    void AddVertex(Vector3 position, Color32 color, Vector2 uv0, Vector2 uv1, Vector3 normal, Vector4 tangent);
    void AddVertex(Vector3 position, Color32 color, Vector2 uv0);
    void AddVertex(UIVertex vertex);
    void AddTriangle(int32_t i0, int32_t i1, int32_t i2);
    // Four vertices, then the triangles (0, 1, 2) and (2, 3, 0) over them.
    void AddQuad(zembla::Ref<zembla::Array<UIVertex>> vertices);
    // Replaces the content by the records, read as consecutive triangles.
    void SetTriangleStream(zembla::Ref<zembla::List<UIVertex>> vertices);
    // The output becomes one record per index, in index order.
    void GetTriangleStream(zembla::Ref<zembla::List<UIVertex>> output);

    static Vector4 defaultTangent;
    static Vector3 defaultNormal;

    zembla::Ref<zembla::List<Vector3>> positions;
    zembla::Ref<zembla::List<Color32>> colors;
    zembla::Ref<zembla::List<Vector2>> uv0s;
    zembla::Ref<zembla::List<Vector2>> uv1s;
    zembla::Ref<zembla::List<Vector3>> normals;
    zembla::Ref<zembla::List<Vector4>> tangents;
    zembla::Ref<zembla::List<int32_t>> indices;
};
} // namespace OrvexEngine
