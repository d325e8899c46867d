#pragma once

#include <cstdint>

#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Foundation/Geometry/AABB.h"
#include "Runtime/Foundation/Math/Matrix4x4f.h"
#include "Runtime/Foundation/Simd/BoneInfluence.h"
#include "Runtime/Foundation/Utilities/ThreadSharedObject.h"
#include "Runtime/Gfx/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Gfx/VertexData/VertexData.h"

// The primitive kind of a submesh: the device's primitive numbers
// (kPrimitiveTriangles 0, strip 1, quads 2, lines 3, line strip 4, points 5).
typedef GfxPrimitiveType MeshTopology;

// Primitives drawn for indexCount indices of a topology; 0 for other values.
uint32_t GetPrimitiveCount(MeshTopology topology, uint32_t indexCount);

// The part of a submesh the graphics device draws.
struct SubMeshDrawRange
{
    MeshTopology topology = kPrimitiveTriangles;
    uint32_t firstByte = 0;
    uint32_t indexCount = 0;
    uint32_t baseVertex = 0;
    uint32_t firstVertex = 0;
    uint32_t vertexCount = 0;
    uint32_t instanceCount = 0;
};
// Laid out like the device's DrawBuffersRange.
static_assert(sizeof(SubMeshDrawRange) == sizeof(DrawBuffersRange));

// One index range of the index buffer.
struct SubMesh
{
    MeshTopology topology = kPrimitiveTriangles;
    uint32_t firstByte = 0;
    uint32_t indexCount = 0;
    uint32_t baseVertex = 0;
    uint32_t firstVertex = 0;
    uint32_t vertexCount = 0;
    uint32_t instanceCount = 0;
    // Where the upload placed the generated triangle list of a strip or quads.
    uint32_t triangulatedFirstByte = 0;
    uint32_t triangulatedIndexCount = 0;
    AABB localAABB = AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));

    SubMeshDrawRange GetDrawRange() const
    {
        return {topology, firstByte, indexCount, baseVertex, firstVertex, vertexCount, instanceCount};
    }

    // Version 2; version 1 records carry "isTriStrip" instead of a topology.
    static const char* GetTypeString() { return "SubMesh"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

// The range a device draws of a submesh: strips (with stripsAsTriangles) or
// quads (without) become the triangle list the upload generated for them.
SubMeshDrawRange GetSubMeshDrawRange(const SubMesh& subMesh, bool stripsAsTriangles);

// Empties an array and gives its storage back.
template <class T> void FreeArrayMemory(dynamic_array<T>& array)
{
    array = dynamic_array<T>(array.label());
}

// The geometry of a mesh, shared by reference with the render thread, render
// jobs, skinning and batching. The main thread changes a record only while it
// holds the only reference (see Mesh::UnshareMeshData).
class SharedMeshData : public ThreadSharedObject
{
public:
    explicit SharedMeshData(MemoryLabel label);
    // Copies every member; the vertices through VertexData::CopyFrom.
    SharedMeshData(const SharedMeshData& other);
    ~SharedMeshData() override;

    VertexData& GetVertexData() { return m_VertexData; }
    const VertexData& GetVertexData() const { return m_VertexData; }
    uint32_t GetVertexCount() const { return m_VertexData.GetVertexCount(); }
    // Bytes of 16-bit indices.
    dynamic_array<uint8_t>& GetIndexBuffer() { return m_IndexBuffer; }
    const dynamic_array<uint8_t>& GetIndexBuffer() const { return m_IndexBuffer; }
    uint32_t GetIndexCount() const { return static_cast<uint32_t>(m_IndexBuffer.size() / 2); }
    dynamic_array<SubMesh>& GetSubMeshes() { return m_SubMeshes; }
    const dynamic_array<SubMesh>& GetSubMeshes() const { return m_SubMeshes; }
    dynamic_array<Matrix4x4f>& GetBindPoses() { return m_BindPoses; }
    const dynamic_array<Matrix4x4f>& GetBindPoses() const { return m_BindPoses; }
    dynamic_array<BoneInfluence>& GetBoneWeights() { return m_Skin; }
    const dynamic_array<BoneInfluence>& GetBoneWeights() const { return m_Skin; }
    // The bone weights in the form of `bonesPerVertex` bones (4: BoneInfluence
    // as stored, 2: BoneInfluence2, 1: the first bone index as int32_t), the
    // two- and one-bone forms built on first request; null without bone
    // weights or for another count. Main thread.
    const void* GetBoneWeights(int bonesPerVertex);
    dynamic_array<BoneInfluence2>& GetTwoBoneWeights() { return m_Skin2; }
    dynamic_array<int32_t>& GetOneBoneWeights() { return m_Skin1; }

    // The submesh's indices, or null (count 0) when its range does not lie
    // inside the buffer: inconsistent loaded data reads as empty.
    const uint16_t* GetSubMeshIndices(const SubMesh& subMesh, uint32_t& count) const;

private:
    VertexData m_VertexData;
    dynamic_array<uint8_t> m_IndexBuffer;
    dynamic_array<SubMesh> m_SubMeshes;
    dynamic_array<Matrix4x4f> m_BindPoses;
    dynamic_array<BoneInfluence> m_Skin;
    dynamic_array<BoneInfluence2> m_Skin2;
    dynamic_array<int32_t> m_Skin1;
};
