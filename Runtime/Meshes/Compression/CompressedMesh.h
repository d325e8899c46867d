#pragma once

#include <cstdint>

#include "Runtime/Meshes/Compression/PackedBitVector.h"

class Mesh;

// Bits per component of a compression level.
struct MeshCompressionBitSizes
{
    int vertex;
    int normal;
    int uv;
    int color;
};
// Levels 1 (low) to 3 (high); level 0 and levels above 3 have no sizes (null).
const MeshCompressionBitSizes* GetMeshCompressionBitSizes(int level);

// The quantised copy of a mesh's positions, uvs, normals, tangents, colours,
// skin and indices that a mesh stored with compression carries instead of
// its vertex data, skin and index buffer. A temporary of the mesh's
// transfers: each transfer makes one and clears it.
class CompressedMesh
{
public:
    CompressedMesh();

    // Fills an empty record from the mesh.
    void Encode(const Mesh& mesh, const MeshCompressionBitSizes& bits);
    // Replaces the mesh's index buffer, vertex data and skin. A record whose
    // counts do not hold together logs "Corrupt compressed mesh" and leaves
    // the mesh as it was; returns whether it decoded.
    bool Decode(Mesh& mesh) const;
    // Every vector holds its items, the per-vertex counts match the position
    // count, the uvs match m_UVInfo, the bone indices match the weights and
    // every index is below the vertex count.
    bool IsConsistent() const;
    void Clear();

    PackedBitVector m_Vertices;
    PackedBitVector m_UV;
    PackedBitVector m_Normals;
    PackedBitVector m_Tangents;
    PackedIntVector m_Weights;
    PackedIntVector m_NormalSigns;
    PackedIntVector m_TangentSigns;
    PackedBitVector m_FloatColors;
    PackedIntVector m_BoneIndices;
    PackedIntVector m_Triangles;
    // 4 bits per uv channel k at bit 4k: dimension - 1 in bits 0-1, bit 2 set
    // when the channel is present. 0 in records older than the field.
    uint32_t m_UVInfo;

    static const char* GetTypeString() { return "CompressedMesh"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);

private:
    struct Unpacked;
    bool Unpack(Unpacked& out) const;
};
