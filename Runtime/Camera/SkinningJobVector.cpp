// The vector skinning kernels behind DeformSkinnedMesh, for the packed
// layouts they take. Kept apart from the mesh headers: the kernels declare
// their own skin record types.
#include "Runtime/Camera/SkinningJobData.h"
#include "Runtime/Foundation/Simd/SimdKernels.h"

namespace
{
// Checks whether a vertex layout is tightly packed and, if so, hands the whole range to the one
// kernel that matches its bone count and channels. A refusal comes before the first write, which
// lets the caller run its generic loops on the same buffers.
constexpr uint32_t PackedVertexSize(int channels)
{
    return channels == 0 ? 12u : (channels == 1 ? 24u : 40u);
}
// Counts other than 2 and 4 fall into the one-bone row, so their skin data is read as plain
// int32_t indices.
int BonesRow(int bonesPerVertex)
{
    return bonesPerVertex == 4 ? 2 : (bonesPerVertex == 2 ? 1 : 0);
}
} // namespace

bool SkinVerticesVector(int bonesPerVertex, int channels, const Matrix4x4f* bones, const uint8_t* source,
                        uint32_t sourceStride, uint8_t* destination, uint32_t destinationStride,
                        const void* skinData, uint32_t vertexCount, uint32_t normalOffset,
                        uint32_t tangentOffset)
{
    if (channels < 0 || channels > 2)
        return false;
    const uint32_t size = PackedVertexSize(channels);
    // An offset is compared only when its channel is in use, so a position-only record may carry
    // any normal or tangent offset.
    if (sourceStride != size || destinationStride != size || (channels >= 1 && normalOffset != 12) ||
        (channels == 2 && tangentOffset != 24))
        return false;
    // An empty range in an accepted layout reports success, so the caller does not fall back to
    // the generic loops.
    if (vertexCount == 0)
        return true;
    // The kernels take the source as a half-open range, so end points just past the last vertex.
    const uint8_t* end = source + size_t(vertexCount) * size;
    // Three channel sets per row give the numbers 0 to 8: four bones with positions and normals is
    // 2 * 3 + 1 = 7. The skin data arrives untyped, so bonesPerVertex must describe its real
    // record form or the casts below misread it.
    switch (BonesRow(bonesPerVertex) * 3 + channels)
    {
    case 0:
        SkinVertices1BoneP(bones, source, end, static_cast<const int32_t*>(skinData), destination);
        break;
    case 1:
        SkinVertices1BonePN(bones, source, end, static_cast<const int32_t*>(skinData), destination);
        break;
    case 2:
        SkinVertices1BonePNT(bones, source, end, static_cast<const int32_t*>(skinData), destination);
        break;
    case 3:
        SkinVertices2BonesP(bones, source, end, static_cast<const BoneInfluence2*>(skinData), destination);
        break;
    case 4:
        SkinVertices2BonesPN(bones, source, end, static_cast<const BoneInfluence2*>(skinData), destination);
        break;
    case 5:
        SkinVertices2BonesPNT(bones, source, end, static_cast<const BoneInfluence2*>(skinData), destination);
        break;
    case 6:
        SkinVertices4BonesP(bones, source, end, static_cast<const BoneInfluence*>(skinData), destination);
        break;
    case 7:
        SkinVertices4BonesPN(bones, source, end, static_cast<const BoneInfluence*>(skinData), destination);
        break;
    // With channels already limited to 0 to 2, the one value left for this branch is 8, four bones
    // with all channels.
    default:
        SkinVertices4BonesPNT(bones, source, end, static_cast<const BoneInfluence*>(skinData), destination);
        break;
    }
    return true;
}
