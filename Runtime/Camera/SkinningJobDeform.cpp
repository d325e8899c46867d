// The CPU deformation of a skinning record: blend shapes, then 1, 2 or 4
// bones per vertex, with the vector kernels for packed layouts and generic
// loops for every other layout (the vector kernels are in
// SkinningJobVector.cpp).
#include <algorithm>
#include <cstring>

#include "Runtime/Camera/SkinningJobData.h"
#include "Runtime/Foundation/Jobs/JobSystem.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Meshes/Mesh/Mesh.h"

namespace
{
// Weights at or below this do nothing.
constexpr float kBlendShapeEpsilon = 0.0001f;

// Vertices are plain bytes with arbitrary strides and offsets, so memcpy is used to avoid assuming
// float alignment or breaking the aliasing rules.
inline void Load3(const uint8_t* at, float out[3])
{
    std::memcpy(out, at, 3 * sizeof(float));
}
inline void Store3(uint8_t* at, const float value[3])
{
    std::memcpy(at, value, 3 * sizeof(float));
}

// Position and normal take three floats each and the tangent four: 12, 12 + 12 = 24, and 24 + 16 =
// 40 bytes.
constexpr uint32_t PackedVertexSize(int channels)
{
    return channels == 0 ? 12u : (channels == 1 ? 24u : 40u);
}

// The weighted matrix of one vertex (the bone's matrix for one bone).
template <int kBones>
inline void VertexMatrix(const Matrix4x4f* bones, const void* skinData, uint32_t vertex, float m[16])
{
    // With one bone the skin data is a bare array of bone indices without weights, so the matrix
    // is taken over unchanged.
    if constexpr (kBones == 1)
    {
        std::memcpy(m, bones[static_cast<const int32_t*>(skinData)[vertex]].m_Data, 16 * sizeof(float));
    }
    else if constexpr (kBones == 2)
    {
        // The weights are used as stored and not normalised, so a sum other than 1 scales the
        // whole matrix, translation included. Weights 0.75 and 0.25 with x translations 4 and 8
        // give 3 + 2 = 5.
        const BoneInfluence2& w = static_cast<const BoneInfluence2*>(skinData)[vertex];
        const float* b0 = bones[w.boneIndex[0]].m_Data;
        const float* b1 = bones[w.boneIndex[1]].m_Data;
        for (int i = 0; i < 16; ++i)
            m[i] = b0[i] * w.weight[0] + b1[i] * w.weight[1];
    }
    else
    {
        // All four matrices are read even where a weight is 0, so an unused slot still needs an
        // index inside the bone array.
        const BoneInfluence& w = static_cast<const BoneInfluence*>(skinData)[vertex];
        const float* b0 = bones[w.boneIndex[0]].m_Data;
        const float* b1 = bones[w.boneIndex[1]].m_Data;
        const float* b2 = bones[w.boneIndex[2]].m_Data;
        const float* b3 = bones[w.boneIndex[3]].m_Data;
        for (int i = 0; i < 16; ++i)
            m[i] = b0[i] * w.weight[0] + b1[i] * w.weight[1] + b2[i] * w.weight[2] + b3[i] * w.weight[3];
    }
}

// The matrix is stored by columns: row r of column c is m[r + 4 * c], which puts the translation
// in m[12] to m[14]. The bottom row is ignored and there is no division by w.
inline void TransformPoint(const float m[16], const float p[3], float out[3])
{
    for (int r = 0; r < 3; ++r)
        out[r] = m[r] * p[0] + m[r + 4] * p[1] + m[r + 8] * p[2] + m[r + 12];
}

// Leaves out the translation column, since a direction has no position. The result is not
// renormalised, so scale in the matrix changes its length.
inline void TransformDirection(const float m[16], const float d[3], float out[3])
{
    for (int r = 0; r < 3; ++r)
        out[r] = m[r] * d[0] + m[r + 4] * d[1] + m[r + 8] * d[2];
}

// Bone count and channel set are template parameters, so each combination gets its own loop and
// the choice between them is made once per call, not per vertex.
template <int kBones, int kChannels>
void SkinGenericLoop(const Matrix4x4f* bones, const uint8_t* source, uint32_t sourceStride,
                     uint8_t* destination, uint32_t destinationStride, const void* skinData,
                     uint32_t vertexCount, uint32_t normalOffset, uint32_t tangentOffset)
{
    // Bytes outside the channels come from the source unless the channels
    // fill the vertex exactly.
    const uint32_t packed = PackedVertexSize(kChannels);
    // For example, positions and normals in a 40-byte vertex do not match the packed 24 bytes, so
    // the remaining 16 bytes have to be copied.
    const bool copyVertex = sourceStride != packed || destinationStride != packed ||
                            (kChannels >= 1 && normalOffset != 12) || (kChannels == 2 && tangentOffset != 24);
    // The smaller stride keeps the copy inside both the source and the destination vertex.
    const uint32_t copyBytes = std::min(sourceStride, destinationStride);
    for (uint32_t v = 0; v < vertexCount; ++v)
    {
        const uint8_t* from = source + size_t(v) * sourceStride;
        uint8_t* to = destination + size_t(v) * destinationStride;
        // This copy has to precede the channel writes below, as it would otherwise put the
        // unskinned values back.
        if (copyVertex)
            std::memcpy(to, from, copyBytes);
        float m[16];
        VertexMatrix<kBones>(bones, skinData, v, m);
        float in[3], out[3];
        Load3(from, in);
        TransformPoint(m, in, out);
        Store3(to, out);
        if constexpr (kChannels >= 1)
        {
            Load3(from + normalOffset, in);
            TransformDirection(m, in, out);
            Store3(to + normalOffset, out);
        }
        if constexpr (kChannels == 2)
        {
            Load3(from + tangentOffset, in);
            TransformDirection(m, in, out);
            Store3(to + tangentOffset, out);
            // The fourth float is carried over without being transformed. For a packed vertex the
            // whole-vertex copy is skipped, so this line is what writes it.
            std::memcpy(to + tangentOffset + 12, from + tangentOffset + 12, sizeof(float));
        }
    }
}

typedef void (*GenericSkinLoop)(const Matrix4x4f*, const uint8_t*, uint32_t, uint8_t*, uint32_t, const void*,
                                uint32_t, uint32_t, uint32_t);

// Rows follow BonesRow (1, 2, 4 bones) and columns the channel number, so a change to either
// numbering must be made here too.
const GenericSkinLoop kGenericLoops[3][3] = {
    {&SkinGenericLoop<1, 0>, &SkinGenericLoop<1, 1>, &SkinGenericLoop<1, 2>},
    {&SkinGenericLoop<2, 0>, &SkinGenericLoop<2, 1>, &SkinGenericLoop<2, 2>},
    {&SkinGenericLoop<4, 0>, &SkinGenericLoop<4, 1>, &SkinGenericLoop<4, 2>},
};

// Any count other than 2 or 4 selects the one-bone row, whose loops read the skin data as int32_t
// indices. The vector code has its own copy of this mapping, and the two must agree because both
// interpret the same skin data.
int BonesRow(int bonesPerVertex)
{
    return bonesPerVertex == 4 ? 2 : (bonesPerVertex == 2 ? 1 : 0);
}

// Adds one frame of a blend shape at weight x (clamped to at most 1).
void ApplyBlendShapeFrame(const SkinningJobData& job, const BlendShapeData& data, uint32_t frameIndex,
                          float x, uint8_t* out)
{
    // The caller passes both halves of a blend without checking them, so a half with weight 0 ends
    // here.
    if (x <= kBlendShapeEpsilon || frameIndex >= data.shapes.size())
        return;
    x = std::min(x, 1.0f);
    const MeshBlendShape& frame = data.shapes[frameIndex];
    // The sum is formed in size_t, so a large first vertex cannot wrap around and pass the test. A
    // frame that reaches past the array is dropped whole.
    if (size_t(frame.firstVertex) + frame.vertexCount > data.vertices.size())
        return;
    // A channel changes only if both the record and the frame have it. Tangents also require
    // normals, the same rule by which DeformSkinnedMesh chooses its channels.
    const bool normals = job.hasNormals && frame.hasNormals;
    const bool tangents = normals && job.hasTangents && frame.hasTangents;
    const uint32_t stride = job.sourceStride;
    for (uint32_t i = 0; i < frame.vertexCount; ++i)
    {
        // A frame is sparse: each delta names the vertex it moves, and vertices without a delta
        // keep their value.
        const BlendShapeVertex& delta = data.vertices[frame.firstVertex + i];
        // An index beyond the record's vertices skips just this delta; the rest of the frame still
        // applies.
        if (delta.index >= job.vertexCount)
            continue;
        uint8_t* vertex = out + size_t(delta.index) * stride;
        float value[3];
        Load3(vertex, value);
        value[0] += delta.vertex.x * x;
        value[1] += delta.vertex.y * x;
        value[2] += delta.vertex.z * x;
        Store3(vertex, value);
        if (normals)
        {
            Load3(vertex + job.normalOffset, value);
            value[0] += delta.normal.x * x;
            value[1] += delta.normal.y * x;
            value[2] += delta.normal.z * x;
            Store3(vertex + job.normalOffset, value);
        }
        // Three floats are changed here, so the fourth float of the tangent stays as the source
        // had it.
        if (tangents)
        {
            Load3(vertex + job.tangentOffset, value);
            value[0] += delta.tangent.x * x;
            value[1] += delta.tangent.y * x;
            value[2] += delta.tangent.z * x;
            Store3(vertex + job.tangentOffset, value);
        }
    }
}

// Copies vertexCount vertices between strides (min of the two per vertex).
void CopyVertices(const uint8_t* source, uint32_t sourceStride, uint8_t* destination,
                  uint32_t destinationStride, uint32_t vertexCount)
{
    // Equal strides allow one block copy. Otherwise each vertex is copied up to the smaller
    // stride, and any extra destination bytes keep their old content.
    if (sourceStride == destinationStride)
    {
        std::memcpy(destination, source, size_t(vertexCount) * sourceStride);
        return;
    }
    const uint32_t bytes = std::min(sourceStride, destinationStride);
    for (uint32_t v = 0; v < vertexCount; ++v)
        std::memcpy(destination + size_t(v) * destinationStride, source + size_t(v) * sourceStride, bytes);
}
} // namespace

void ApplyBlendShapes(const SkinningJobData& job, uint8_t* out)
{
    // The full copy comes first because the frames are added on top of it. It also leaves a
    // complete result in out when no channel applies.
    std::memcpy(out, job.sourceVertices, size_t(job.vertexCount) * job.sourceStride);
    if (job.blendShapeData == nullptr)
        return;
    const BlendShapeData& data = *job.blendShapeData;
    // Channels without a weight and weights without a channel are both ignored, and a negative
    // weight count is treated as 0.
    const size_t channelCount =
        std::min(data.channels.size(), size_t(std::max(job.blendShapeWeightCount, 0)));
    for (size_t i = 0; i < channelCount; ++i)
    {
        float w = job.blendShapeWeights[i];
        // The negated comparison also rejects NaN, which would pass a plain test for w <=
        // kBlendShapeEpsilon.
        if (!(w > kBlendShapeEpsilon))
            continue;
        const MeshBlendShapeChannel& channel = data.channels[i];
        if (channel.frameCount <= 0 || channel.frameIndex < 0)
            continue;
        const uint32_t first = static_cast<uint32_t>(channel.frameIndex);
        const uint32_t count = static_cast<uint32_t>(channel.frameCount);
        // One range of frame numbers indexes both the full weights and the shapes, so it must fit
        // in both arrays.
        if (size_t(first) + count > data.fullWeights.size() || size_t(first) + count > data.shapes.size())
            continue;
        const float* full = data.fullWeights.data() + first;
        // Below the first full weight the blend runs from the unchanged mesh to the first frame: w
        // = 50 with a full weight of 100 applies it at 0.5. A single-frame channel also comes here
        // for larger weights, where ApplyBlendShapeFrame limits the factor to 1. A full weight of
        // 0 or less avoids the division and applies the frame fully.
        if (w < full[0] || count == 1)
        {
            ApplyBlendShapeFrame(job, data, first, full[0] > 0.0f ? w / full[0] : 1.0f, out);
            continue;
        }
        // Above the last frame's full weight the last frame applies fully:
        // no frame past the channel is read.
        w = std::min(w, full[count - 1]);
        // Finds the pair of frames around w. With full weights 25, 50 and 100 and w = 75, j stops
        // at 1 and t is (75 - 50) / 50 = 0.5, so the second and third frames apply at half each.
        // With w = 50, j stays 0 and t is 1, which leaves the second frame alone.
        uint32_t j = 0;
        while (j + 1 < count && full[j + 1] < w)
            ++j;
        // Single-frame channels have left the loop body above, so count is at least 2 and the
        // unsigned subtraction cannot wrap.
        j = std::min(j, count - 2);
        const float range = full[j + 1] - full[j];
        // Two frames with the same full weight would divide by zero; t = 1 picks the later one
        // instead.
        const float t = range > 0.0f ? (w - full[j]) / range : 1.0f;
        ApplyBlendShapeFrame(job, data, first + j, 1.0f - t, out);
        ApplyBlendShapeFrame(job, data, first + j + 1, t, out);
    }
}

void SkinVerticesGeneric(int bonesPerVertex, int channels, const Matrix4x4f* bones, const uint8_t* source,
                         uint32_t sourceStride, uint8_t* destination, uint32_t destinationStride,
                         const void* skinData, uint32_t vertexCount, uint32_t normalOffset,
                         uint32_t tangentOffset)
{
    if (vertexCount == 0)
        return;
    // The clamp keeps the column inside the table: a negative channel number means positions
    // alone, and one above 2 means all channels.
    kGenericLoops[BonesRow(bonesPerVertex)][std::clamp(channels, 0, 2)](
        bones, source, sourceStride, destination, destinationStride, skinData, vertexCount, normalOffset,
        tangentOffset);
}

void DeformSkinnedMesh(SkinningJobData& job)
{
    // The matrices read below may still be written by the bone-matrix job, so nothing may touch
    // them before this wait.
    SyncFence(job.boneMatrixFence);
    uint8_t* destination = static_cast<uint8_t*>(job.outputVertices);
    if (destination == nullptr || job.sourceVertices == nullptr || job.vertexCount == 0)
        return;
    const bool blendShapes = job.blendShapeWeightCount > 0 && job.blendShapeData != nullptr;
    const bool bones = job.boneCount > 0 && job.boneWeights != nullptr;

    if (!blendShapes && !bones)
    {
        // The reserved matrix (a boneless cloth record carries its root
        // matrix instead) turns the positions, without translation.
        CopyVertices(job.sourceVertices, job.sourceStride, destination, job.outputStride, job.vertexCount);
        // Both operands are lvalues of the same type, so m points into the record's own storage
        // and not into a temporary copy.
        const float* m = (job.hasRootMatrix ? job.rootMatrix : job.skinMatrices[0]).m_Data;
        for (uint32_t v = 0; v < job.vertexCount; ++v)
        {
            uint8_t* vertex = destination + size_t(v) * job.outputStride;
            float in[3], out[3];
            Load3(vertex, in);
            TransformDirection(m, in, out);
            Store3(vertex, out);
        }
        return;
    }

    const uint8_t* source = job.sourceVertices;
    uint8_t* blended = nullptr;
    if (blendShapes)
    {
        // The temporary copy keeps the source's stride and layout, so the same normal and tangent
        // offsets serve for skinning from it. It must live until the skinning below has read it.
        blended =
            static_cast<uint8_t*>(ORVEX_MALLOC(kMemTempAlloc, size_t(job.vertexCount) * job.sourceStride));
        ApplyBlendShapes(job, blended);
        if (bones)
            source = blended;
        else
            CopyVertices(blended, job.sourceStride, destination, job.outputStride, job.vertexCount);
    }
    if (bones)
    {
        // Tangents count only together with normals: a record that has tangents but no normals is
        // skinned by position alone.
        const int channels = job.hasNormals ? (job.hasTangents ? 2 : 1) : 0;
        // The vector attempt comes first and writes nothing when it refuses a layout, so the
        // generic loops then start from an untouched destination with the same arguments.
        if (!SkinVerticesVector(job.bonesPerVertex, channels, job.skinMatrices, source, job.sourceStride,
                                destination, job.outputStride, job.boneWeights, job.vertexCount,
                                job.normalOffset, job.tangentOffset))
            SkinVerticesGeneric(job.bonesPerVertex, channels, job.skinMatrices, source, job.sourceStride,
                                destination, job.outputStride, job.boneWeights, job.vertexCount,
                                job.normalOffset, job.tangentOffset);
    }
    if (blended != nullptr)
        ORVEX_FREE(kMemTempAlloc, blended);
}
