#pragma once

#include <cstdint>
#include <vector>

#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Foundation/Geometry/AABB.h"
#include "Runtime/Foundation/Math/ColorRGBA.h"
#include "Runtime/Foundation/Math/Vector2f.h"
#include "Runtime/Foundation/Math/Vector3f.h"
#include "Runtime/Foundation/Math/Vector4f.h"
#include "Runtime/Foundation/Strings/EngineString.h"
#include "Runtime/Meshes/Compression/CompressedMesh.h"
#include "Runtime/Meshes/Mesh/Mesh.h"
#include "Runtime/Serialize/MathTransfers.h"
#include "Runtime/Serialize/SerializeTraits.h"

// A file of the other byte order holds a mesh's 16-bit indices and vertex
// components reversed as well, which the generic value swap of the writer
// leaves alone (they are byte arrays to it). Called once before writing such
// a mesh and once after, it reverses them in the mesh and back; meshes stored
// compressed carry no such bytes and are left alone.
inline void SwapMeshGeometryForOtherByteOrder(Mesh& mesh)
{
    if (GetMeshCompressionBitSizes(mesh.GetMeshCompression()) != nullptr)
        return;
    mesh.UnshareMeshData();
    mesh.SwapIndexBytes();
    mesh.GetSharedMeshData().GetVertexData().SwapByteOrder();
}

// Ready-made mesh records of older layouts, for files the engine no longer
// writes itself: a version 1 submesh (a strip flag instead of a topology)
// and a version 5 mesh (separate vertex arrays instead of vertex data).
// Current meshes (version 8, full or compressed) are written by the Mesh's
// own transfers (LiveObjectFileWriter, or a stream writer in tests).
struct LegacySubMeshRecord
{
    uint32_t firstByte = 0;
    uint32_t indexCount = 0;
    uint32_t isTriStrip = 0;
    uint32_t firstVertex = 0;
    uint32_t vertexCount = 0;
    AABB localAABB = AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));

    static const char* GetTypeString() { return "SubMesh"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(1);
        transfer.Transfer(firstByte, "firstByte");
        transfer.Transfer(indexCount, "indexCount");
        transfer.Transfer(isTriStrip, "isTriStrip");
        transfer.Transfer(firstVertex, "firstVertex");
        transfer.Transfer(vertexCount, "vertexCount");
        transfer.Transfer(localAABB, "localAABB");
    }
};

struct LegacyMeshRecord
{
    LegacyMeshRecord()
        : subMeshes(kMemTempAlloc), indexBuffer(kMemTempAlloc), vertices(kMemTempAlloc), uv(kMemTempAlloc),
          uv1(kMemTempAlloc), tangents(kMemTempAlloc), normals(kMemTempAlloc), colors(kMemTempAlloc)
    {
    }

    EngineString name;
    dynamic_array<LegacySubMeshRecord> subMeshes;
    uint8_t meshCompression = 0;
    dynamic_array<uint8_t> indexBuffer;
    dynamic_array<Vector3f> vertices;
    dynamic_array<Vector2f> uv;
    dynamic_array<Vector2f> uv1;
    dynamic_array<Vector4f> tangents;
    dynamic_array<Vector3f> normals;
    dynamic_array<ColorRGBA32> colors;
    AABB localAABB = AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));

    static const char* GetTypeString() { return "Mesh"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(5);
        transfer.Transfer(name, "m_Name");
        transfer.Align();
        transfer.Transfer(subMeshes, "m_SubMeshes");
        transfer.Transfer(meshCompression, "m_MeshCompression");
        transfer.Align();
        transfer.Transfer(indexBuffer, "m_IndexBuffer");
        transfer.Align();
        transfer.Transfer(vertices, "m_Vertices");
        transfer.Transfer(uv, "m_UV");
        transfer.Transfer(uv1, "m_UV1");
        transfer.Transfer(tangents, "m_Tangents");
        transfer.Transfer(normals, "m_Normals");
        transfer.Transfer(colors, "m_Colors");
        transfer.Transfer(localAABB, "m_LocalAABB");
    }
};
