/*
 * Builds and resizes the arrays behind one text mesh and keeps them all the same number of quads
 * long. Construction and growth write what does not depend on the text, the triangle indices,
 * normals and tangents, and upload them with the positions. Texture coordinates and colours only
 * get their storage and starting values here, so the code that fills them also has to upload them.
 * The last part lists the record's fields for the runtime's type registration.
 */
#include "scripts/TextKit/TextKitMeshBuffers.h"

#include "scripts/TextKit/TextKitArrays.h"

namespace text_kit
{
using OrvexEngine::Color32;
using OrvexEngine::Vector2;
using OrvexEngine::Vector3;
using OrvexEngine::Vector4;

TextKitMeshBuffers::TextKitMeshBuffers(zembla::Ref<OrvexEngine::Mesh> target, int32_t quadCount)
    : vertexCount(0)
{
    // The engine's equality is used, not a plain pointer test, because a destroyed mesh can still
    // have a non-null reference.
    if (OrvexEngine::Object::op_Equality(target.Get(), nullptr))
        target = zembla::New<OrvexEngine::Mesh>();
    else
        target->Clear(true);
    mesh = target;

    const int32_t vertexTotal = 4 * quadCount;
    vertices = zembla::Array<Vector3>::New(vertexTotal);
    normals = zembla::Array<Vector3>::New(vertexTotal);
    tangents = zembla::Array<Vector4>::New(vertexTotal);
    texCoords0 = zembla::Array<Vector2>::New(vertexTotal);
    texCoords1 = zembla::Array<Vector2>::New(vertexTotal);
    texCoords2 = zembla::Array<Vector2>::New(vertexTotal);
    colors = zembla::Array<Color32>::New(vertexTotal);
    triangles = zembla::Array<int32_t>::New(6 * quadCount);
    for (int32_t v = 0; v < vertexTotal; ++v)
    {
        (*vertices)[v] = Vector3(0.0f, 0.0f, 0.0f);
        (*texCoords0)[v] = Vector2(0.0f, 0.0f);
        (*texCoords1)[v] = Vector2(0.0f, 0.0f);
        (*texCoords2)[v] = Vector2(0.0f, 0.0f);
        (*colors)[v] = DefaultColor();
        (*normals)[v] = DefaultNormal();
        (*tangents)[v] = DefaultTangent();
    }
    for (int32_t q = 0; q < quadCount; ++q)
        WriteQuadTriangles(q);
    UploadGeometry();
}

void TextKitMeshBuffers::Resize(int32_t quadCount)
{
    // Read before the arrays change length; afterwards it would equal quadCount and growth would
    // go unnoticed.
    const int32_t previous = vertices->Length() / 4;
    const int32_t vertexTotal = 4 * quadCount;
    TextKitArrays::ResizeArray(vertices, vertexTotal);
    TextKitArrays::ResizeArray(normals, vertexTotal);
    TextKitArrays::ResizeArray(tangents, vertexTotal);
    TextKitArrays::ResizeArray(texCoords0, vertexTotal);
    TextKitArrays::ResizeArray(texCoords1, vertexTotal);
    TextKitArrays::ResizeArray(texCoords2, vertexTotal);
    TextKitArrays::ResizeArray(colors, vertexTotal);
    TextKitArrays::ResizeArray(triangles, 6 * quadCount);
    if (quadCount <= previous)
        return;
    // Growing from 2 to 4 quads writes vertices 8 to 15 and indices 12 to 23.
    for (int32_t q = previous; q < quadCount; ++q)
    {
        for (int32_t v = 4 * q; v < 4 * q + 4; ++v)
        {
            (*normals)[v] = DefaultNormal();
            (*tangents)[v] = DefaultTangent();
        }
        WriteQuadTriangles(q);
    }
    UploadGeometry();
}

void TextKitMeshBuffers::ClearVertices()
{
    if (vertices == nullptr)
        return;
    for (int32_t v = 0; v < vertices->Length(); ++v)
        (*vertices)[v] = Vector3(0.0f, 0.0f, 0.0f);
    vertexCount = 0;
    // The arrays can outlive the mesh, so they are uploaded only while it is alive.
    if (OrvexEngine::Object::op_Implicit(mesh.Get()))
        mesh->set_vertices(vertices);
}

void TextKitMeshBuffers::WriteQuadTriangles(int32_t quad)
{
    // Quad 2 writes 8, 9, 10, 10, 11, 8 at places 12 to 17.
    const int32_t first = 4 * quad;
    const int32_t at = 6 * quad;
    (*triangles)[at] = first;
    (*triangles)[at + 1] = first + 1;
    (*triangles)[at + 2] = first + 2;
    (*triangles)[at + 3] = first + 2;
    (*triangles)[at + 4] = first + 3;
    (*triangles)[at + 5] = first;
}

void TextKitMeshBuffers::UploadGeometry()
{
    // Positions go first: they set the vertex count that the other arrays must match and the
    // indices must stay below.
    mesh->set_vertices(vertices);
    mesh->set_normals(normals);
    mesh->set_tangents(tangents);
    mesh->set_triangles(triangles);
}

namespace
{
constexpr uint32_t kPublic = zembla::kFieldAttrPublic;
} // namespace

void ZemblaDescribe(zembla::ClassBuilder<TextKitMeshBuffers>& c)
{
    using B = TextKitMeshBuffers;
    c.Name("", "TextKitMeshBuffers").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
    ZEMBLA_FIELD(c, B, mesh, kPublic);
    ZEMBLA_FIELD(c, B, vertexCount, kPublic);
    ZEMBLA_FIELD(c, B, vertices, kPublic);
    ZEMBLA_FIELD(c, B, normals, kPublic);
    ZEMBLA_FIELD(c, B, tangents, kPublic);
    ZEMBLA_FIELD(c, B, texCoords0, kPublic);
    ZEMBLA_FIELD(c, B, texCoords1, kPublic);
    ZEMBLA_FIELD(c, B, texCoords2, kPublic);
    ZEMBLA_FIELD(c, B, colors, kPublic);
    ZEMBLA_FIELD(c, B, triangles, kPublic);
}

ZEMBLA_REGISTER(TextKitMeshBuffers);
} // namespace text_kit
