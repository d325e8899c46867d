#pragma once

// TextKitMeshBuffers: the engine mesh of a text object with the vertex arrays
// the layout fills, four vertices and six triangle indices per character quad.
// For quad q the vertices 4q .. 4q + 3 are its bottom-left, top-left,
// top-right and bottom-right corners, and its triangles are 4q, 4q + 1,
// 4q + 2 and 4q + 2, 4q + 3, 4q. The record lives by value in its text
// info's array and works on that element in place.

#include "Platform/Zembla/corlib/Array.h"
#include "managed/OrvexEngine/Math/Color.h"
#include "managed/OrvexEngine/Math/Vector.h"
#include "managed/OrvexEngine/Mesh.h"

#include <cstdint>

namespace text_kit
{
struct TextKitMeshBuffers
{
    ZEMBLA_VALUE_TYPE(TextKitMeshBuffers)

    static OrvexEngine::Color32 DefaultColor() { return OrvexEngine::Color32(255, 255, 255, 255); }
    static OrvexEngine::Vector3 DefaultNormal() { return OrvexEngine::Vector3(0.0f, 0.0f, -1.0f); }
    static OrvexEngine::Vector4 DefaultTangent() { return OrvexEngine::Vector4(-1.0f, 0.0f, 0.0f, 1.0f); }

    TextKitMeshBuffers() = default;
    // Buffers for quadCount quads on the mesh (a new mesh when it is null or
    // destroyed; else the mesh cleared, its vertex layout kept): positions and
    // texture coordinates zero, colours white, the default normal and tangent,
    // the quads' triangles. Uploads vertices, normals, tangents and triangles.
    TextKitMeshBuffers(zembla::Ref<OrvexEngine::Mesh> target, int32_t quadCount);

    // Every array to quadCount quads, the leading entries kept and new ones
    // zero. Growing gives the new quads the default normal and tangent and
    // their triangles, and uploads vertices, normals, tangents and triangles;
    // keeping or shrinking uploads nothing.
    void Resize(int32_t quadCount);
    // Zeroes the positions and the vertex count; uploads the positions when
    // the mesh is alive.
    void ClearVertices();

    zembla::Ref<OrvexEngine::Mesh> mesh;
    int32_t vertexCount;
    zembla::Ref<zembla::Array<OrvexEngine::Vector3>> vertices;
    zembla::Ref<zembla::Array<OrvexEngine::Vector3>> normals;
    zembla::Ref<zembla::Array<OrvexEngine::Vector4>> tangents;
    zembla::Ref<zembla::Array<OrvexEngine::Vector2>> texCoords0;
    zembla::Ref<zembla::Array<OrvexEngine::Vector2>> texCoords1;
    zembla::Ref<zembla::Array<OrvexEngine::Vector2>> texCoords2;
    zembla::Ref<zembla::Array<OrvexEngine::Color32>> colors;
    zembla::Ref<zembla::Array<int32_t>> triangles;

private:
    void WriteQuadTriangles(int32_t quad);
    void UploadGeometry();
};
} // namespace text_kit
