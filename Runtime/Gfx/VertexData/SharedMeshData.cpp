/*
 * Holds a mesh's shared geometry and answers questions about its index ranges, treating ranges
 * that do not fit the buffer as empty.
 */
#include "Runtime/Gfx/VertexData/SharedMeshData.h"

uint32_t GetPrimitiveCount(MeshTopology topology, uint32_t indexCount)
{
    switch (topology)
    {
    case kPrimitiveTriangles:
        return indexCount / 3;
    case kPrimitiveTriangleStrip:
        return indexCount > 2 ? indexCount - 2 : 0;
    case kPrimitiveQuads:
        // Dividing first drops an incomplete quad: 6 indices give 2 triangles, not 3.
        return indexCount / 4 * 2;
    case kPrimitiveLines:
        return indexCount / 2;
    case kPrimitiveLineStrip:
        return indexCount > 1 ? indexCount - 1 : 0;
    case kPrimitivePoints:
        return indexCount;
    }
    return 0;
}

SharedMeshData::SharedMeshData(MemoryLabel label)
    : m_IndexBuffer(label), m_SubMeshes(label == kMemVertexData ? kMemGeometry : label), m_BindPoses(label),
      m_Skin(label), m_Skin2(label), m_Skin1(label)
{
}

SharedMeshData::SharedMeshData(const SharedMeshData& other)
    : ThreadSharedObject(), m_IndexBuffer(other.m_IndexBuffer), m_SubMeshes(other.m_SubMeshes),
      m_BindPoses(other.m_BindPoses), m_Skin(other.m_Skin), m_Skin2(other.m_Skin2), m_Skin1(other.m_Skin1)
{
    m_VertexData.CopyFrom(other.m_VertexData);
}

SharedMeshData::~SharedMeshData() = default;

const uint16_t* SharedMeshData::GetSubMeshIndices(const SubMesh& subMesh, uint32_t& count) const
{
    count = 0;
    // Ignores a trailing odd byte, which is no whole index.
    const size_t size = m_IndexBuffer.size() & ~size_t(1);
    if (subMesh.firstByte >= size || (subMesh.firstByte & 1) != 0)
        return nullptr;
    // Comparing against the remaining room avoids the overflow that firstByte + indexCount * 2
    // could have in 32 bits.
    if (subMesh.indexCount > (size - subMesh.firstByte) / 2)
        return nullptr;
    count = subMesh.indexCount;
    return reinterpret_cast<const uint16_t*>(m_IndexBuffer.data() + subMesh.firstByte);
}
