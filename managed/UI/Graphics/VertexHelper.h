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

    void AddVertex(Vector3 position, Color32 color, Vector2 uv0, Vector2 uv1, Vector3 normal,
                   Vector4 tangent);
    void AddVertex(Vector3 position, Color32 color, Vector2 uv0);
    void AddVertex(UIVertex vertex);
    void AddTriangle(int32_t i0, int32_t i1, int32_t i2);
    // Four vertices, then the triangles (0, 1, 2) and (2, 3, 0) over them.
    void AddQuad(zembla::Ref<zembla::Array<UIVertex>> vertices);
    // AddQuad for each four of the count vertices in turn, vertex i being
    // place(source[i]); `quad` (four vertices) holds each quad on its way,
    // and afterwards the last four vertices placed, as a loop filling it
    // and adding it would leave it. When every list has room for all of
    // them they are written in one pass, without a quad at a time.
    template <class Place>
    void AddQuads(const UIVertex* source, int32_t count, Place place, zembla::Array<UIVertex>* quad);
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

private:
    // Whether every list exists and can take `vertices` more vertices and
    // their quads' indices without growing.
    bool HasRoomFor(int32_t vertices);
};

template <class Place>
void VertexHelper::AddQuads(const UIVertex* source, int32_t count, Place place, zembla::Array<UIVertex>* quad)
{
    const int32_t quads = count / 4;
    if (!HasRoomFor(quads * 4))
    {
        for (int32_t i = 0; i < count; ++i)
        {
            quad->Data()[i & 3] = place(source[i]);
            if ((i & 3) == 3)
                AddQuad(zembla::Ref<zembla::Array<UIVertex>>(quad));
        }
        return;
    }
    const int32_t start = positions->_size;
    Vector3* position = positions->_items->Data() + positions->_size;
    Color32* color = colors->_items->Data() + colors->_size;
    Vector2* uv0 = uv0s->_items->Data() + uv0s->_size;
    Vector2* uv1 = uv1s->_items->Data() + uv1s->_size;
    Vector3* normal = normals->_items->Data() + normals->_size;
    Vector4* tangent = tangents->_items->Data() + tangents->_size;
    int32_t* index = indices->_items->Data() + indices->_size;
    for (int32_t i = 0; i < quads * 4; ++i)
    {
        const UIVertex v = place(source[i]);
        position[i] = v.position;
        color[i] = v.color;
        uv0[i] = v.uv0;
        uv1[i] = v.uv1;
        normal[i] = v.normal;
        tangent[i] = v.tangent;
    }
    for (int32_t q = 0; q < quads; ++q)
    {
        const int32_t first = start + 4 * q;
        int32_t* triangle = index + 6 * q;
        triangle[0] = first;
        triangle[1] = first + 1;
        triangle[2] = first + 2;
        triangle[3] = first + 2;
        triangle[4] = first + 3;
        triangle[5] = first;
    }
    positions->_size += quads * 4;
    colors->_size += quads * 4;
    uv0s->_size += quads * 4;
    uv1s->_size += quads * 4;
    normals->_size += quads * 4;
    tangents->_size += quads * 4;
    indices->_size += quads * 6;
    ++positions->_version;
    ++colors->_version;
    ++uv0s->_version;
    ++uv1s->_version;
    ++normals->_version;
    ++tangents->_version;
    ++indices->_version;
    // The scratch quad ends as the loop leaves it: each slot holds the last
    // vertex placed in it, the unpaired ones at the end included.
    for (int32_t i = count > 4 ? count - 4 : 0; i < count; ++i)
        quad->Data()[i & 3] = place(source[i]);
}
} // namespace OrvexEngine
