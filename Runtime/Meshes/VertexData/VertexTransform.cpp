/*
 * Transforms vertices on the CPU in two ways. The two packed kernels walk a source with one stride
 * and write position, normal and tail one after another, sharing WriteTail for what follows the
 * normal; they apply the matrices given and never renormalise. TransformBatchVertices instead
 * reads each channel through its own stream pointer and stride and writes it at the offset the
 * destination layout names. It derives the normal matrix itself, merges adjacent plain channels
 * into single copies before the vertex loop, and writes nothing if an early check fails.
 */
#include "Runtime/Meshes/VertexData/VertexTransform.h"

#include <cmath>
#include <cstring>

#include "Runtime/Meshes/VertexData/VertexData.h"

namespace
{
// Copies through memcpy because a channel may start at any byte offset; reading through a float
// pointer would need alignment.
Vector3f Load3(const uint8_t* data)
{
    float v[3];
    std::memcpy(v, data, sizeof(v));
    return Vector3f(v[0], v[1], v[2]);
}

uint8_t* Write3(uint8_t* out, const Vector3f& v)
{
    const float values[3] = {v.x, v.y, v.z};
    std::memcpy(out, values, sizeof(values));
    return out + sizeof(values);
}

// Applies only the 3 x 3 part: a direction must not pick up the translation in column 3.
Vector3f Rotate(const Matrix4x4f& m, const Vector3f& v)
{
    return Vector3f(m.Get(0, 0) * v.x + m.Get(0, 1) * v.y + m.Get(0, 2) * v.z,
                    m.Get(1, 0) * v.x + m.Get(1, 1) * v.y + m.Get(1, 2) * v.z,
                    m.Get(2, 0) * v.x + m.Get(2, 1) * v.y + m.Get(2, 2) * v.z);
}

// Writes what follows the normal, in the fixed order colour, uv, extra words, tangent. The extra
// source is taken by reference, so its advance carries over to the caller's next vertex.
uint8_t* WriteTail(uint8_t* out, const Matrix4x4f& matrix, const uint8_t* vertex, uint32_t tangentOffset,
                   const uint8_t*& extraSource, uint32_t extraBytes, uint32_t extraStride, uint32_t flags)
{
    if ((flags & kTransformDefaultColor) != 0)
    {
        std::memset(out, 0xFF, 4);
        out += 4;
    }
    if ((flags & kTransformDefaultUV) != 0)
    {
        std::memset(out, 0, 8);
        out += 8;
    }
    if (extraSource != nullptr)
    {
        // Rounds down to whole 4-byte words: 10 extra bytes copy 8. The source still moves on by
        // the full stride.
        const uint32_t bytes = extraBytes / 4 * 4;
        std::memcpy(out, extraSource, bytes);
        out += bytes;
        extraSource += extraStride;
    }
    out = Write3(out, Rotate(matrix, Load3(vertex + tangentOffset)));
    // The tangent's w follows xyz at byte 12 and is no part of the direction, so its bits go over
    // unrotated.
    std::memcpy(out, vertex + tangentOffset + 12, 4);
    return out + 4;
}
} // namespace

// Takes the point's w as 1 and ignores the matrix's bottom row, so there is no perspective divide.
Vector3f TransformPoint3(const Matrix4x4f& matrix, const Vector3f& point)
{
    return Vector3f(matrix.Get(0, 0) * point.x + matrix.Get(0, 1) * point.y + matrix.Get(0, 2) * point.z + matrix.Get(0, 3),
                    matrix.Get(1, 0) * point.x + matrix.Get(1, 1) * point.y + matrix.Get(1, 2) * point.z + matrix.Get(1, 3),
                    matrix.Get(2, 0) * point.x + matrix.Get(2, 1) * point.y + matrix.Get(2, 2) * point.z + matrix.Get(2, 3));
}

// The position is read at offset 0 of each source vertex. Without flags or extra words a vertex
// takes 12 + 16 = 28 bytes; with all three flags it takes 12 + 12 + 4 + 8 + 16 = 52. The
// destination must have room for vertexCount of these.
uint8_t* TransformVerticesTangents(uint8_t* destination, const Matrix4x4f& matrix, uint32_t vertexCount,
                                   const uint8_t* source, uint32_t tangentOffset, uint32_t sourceStride,
                                   const uint8_t* extraSource, uint32_t extraBytes, uint32_t extraStride,
                                   uint32_t flags)
{
    uint8_t* out = destination;
    for (uint32_t v = 0; v < vertexCount; ++v, source += sourceStride)
    {
        out = Write3(out, TransformPoint3(matrix, Load3(source)));
        if ((flags & kTransformDefaultNormal) != 0)
            out = Write3(out, Vector3f(0, 0, 1));
        out = WriteTail(out, matrix, source, tangentOffset, extraSource, extraBytes, extraStride, flags);
    }
    return out;
}

// The normal is always read from the source here, so kTransformDefaultNormal has no effect; the
// other two flags work through WriteTail.
uint8_t* TransformVerticesNormalsTangents(uint8_t* destination, const Matrix4x4f& matrix,
                                          const Matrix4x4f& normalMatrix, uint32_t vertexCount,
                                          const uint8_t* source, uint32_t normalOffset, uint32_t tangentOffset,
                                          uint32_t sourceStride, const uint8_t* extraSource, uint32_t extraBytes,
                                          uint32_t extraStride, uint32_t flags)
{
    uint8_t* out = destination;
    for (uint32_t v = 0; v < vertexCount; ++v, source += sourceStride)
    {
        out = Write3(out, TransformPoint3(matrix, Load3(source)));
        out = Write3(out, Rotate(normalMatrix, Load3(source + normalOffset)));
        out = WriteTail(out, matrix, source, tangentOffset, extraSource, extraBytes, extraStride, flags);
    }
    return out;
}

namespace
{
// One memcpy made per vertex: it reads at source + v * sourceStride and writes at
// destinationOffset within the output vertex.
struct BlockCopy
{
    const uint8_t* source;
    uint32_t sourceStride;
    uint32_t destinationOffset;
    uint32_t bytes;
};

// The 3 x 3 inverse transpose of the matrix's upper-left block, row-major;
// the block itself when it cannot be inverted.
void NormalMatrix(const Matrix4x4f& m, float out[9])
{
    const float a = m.Get(0, 0), b = m.Get(0, 1), c = m.Get(0, 2);
    const float d = m.Get(1, 0), e = m.Get(1, 1), f = m.Get(1, 2);
    const float g = m.Get(2, 0), h = m.Get(2, 1), i = m.Get(2, 2);
    // Cofactors of the first row; multiplied by that row and summed they give the determinant.
    const float A = e * i - f * h, B = -(d * i - f * g), C = d * h - e * g;
    const float determinant = a * A + b * B + c * C;
    // Guards the division below. A scale of (1, 1, 0) has determinant 0 and keeps its block. Only
    // an exact zero is caught, so a tiny determinant still goes through the inverse.
    if (determinant == 0.0f)
    {
        const float block[9] = {a, b, c, d, e, f, g, h, i};
        std::memcpy(out, block, sizeof(block));
        return;
    }
    // A scale of (2, 1, 1) has determinant 2, so s is 0.5: out[0] becomes 1 * 0.5 = 0.5 and out[4]
    // becomes 2 * 0.5 = 1. Normals shrink along the axis where positions stretch, which keeps them
    // perpendicular to the surface.
    const float s = 1.0f / determinant;
    // Inverse transpose = cofactor matrix / determinant.
    out[0] = A * s, out[1] = B * s, out[2] = C * s;
    out[3] = -(b * i - c * h) * s, out[4] = (a * i - c * g) * s, out[5] = -(a * h - b * g) * s;
    out[6] = (b * f - c * e) * s, out[7] = -(a * f - c * d) * s, out[8] = (a * e - b * d) * s;
}

inline void RotateNormalized(const float n[9], const float* in, float* out)
{
    const float x = n[0] * in[0] + n[1] * in[1] + n[2] * in[2];
    const float y = n[3] * in[0] + n[4] * in[1] + n[5] * in[2];
    const float z = n[6] * in[0] + n[7] * in[1] + n[8] * in[2];
    const float length2 = x * x + y * y + z * z;
    // A zero vector stays zero instead of turning into NaN through a division by zero.
    const float scale = length2 > 0.0f ? 1.0f / std::sqrt(length2) : 0.0f;
    out[0] = x * scale;
    out[1] = y * scale;
    out[2] = z * scale;
}
} // namespace

uint32_t TransformBatchVertices(uint8_t* destination, const ChannelInfo* destinationChannels,
                                uint32_t destinationStride, const VertexData& source, uint32_t firstVertex,
                                uint32_t vertexCount, uint32_t channelMask, const Matrix4x4f& matrix)
{
    const uint8_t* data = source.GetDataPtr();
    // The sum is made in 64 bits because a 32-bit one could wrap: first vertex 0xFFFFFFFF plus 2
    // would give 1 and pass the check.
    if (data == nullptr || firstVertex + uint64_t(vertexCount) > source.GetVertexCount())
        return 0;
    // Only the source narrows the mask here, so channelMask must name channels that
    // destinationChannels holds.
    const uint32_t mask = channelMask & source.GetChannelMask();
    // Points at the channel in firstVertex, not in vertex 0, so the loops below count v from 0.
    // The stride comes back with it because channels may sit in different streams.
    auto channelPointer = [&](int channel, uint32_t& stride) {
        const ChannelInfo& info = source.GetChannel(channel);
        const VertexStream& stream = source.GetStream(info.stream);
        stride = stream.stride;
        return data + stream.offset + info.offset + size_t(firstVertex) * stream.stride;
    };
    // More components than asked for are accepted: a 4-float position passes and its fourth float
    // is not read.
    auto isFloat = [&](int channel, int dimension) {
        const ChannelInfo& info = source.GetChannel(channel);
        return info.GetFormat() == ChannelFormat::Float32 && info.dimension >= dimension;
    };
    if ((mask & kShaderChannelMaskVertex) == 0 || !isFloat(kShaderChannelVertex, 3))
        return 0;
    // A normal or tangent in another format is left out without failing the call; its bytes in the
    // destination stay as they were.
    const bool normals = (mask & kShaderChannelMaskNormal) != 0 && isFloat(kShaderChannelNormal, 3);
    const bool tangents = (mask & kShaderChannelMaskTangent) != 0 && isFloat(kShaderChannelTangent, 4);

    // Colour and texture coordinates: one copy per run of channels that lie
    // back to back both in the source and in the destination.
    BlockCopy copies[5];
    // Five entries are enough even if nothing merges: colour and four texture coordinates.
    int copyCount = 0;
    for (int channel = kShaderChannelColor; channel <= kShaderChannelTexCoord3; ++channel)
    {
        if ((mask & (1u << channel)) == 0)
            continue;
        uint32_t stride = 0;
        const uint8_t* from = channelPointer(channel, stride);
        const uint32_t bytes = source.GetChannel(channel).GetElementSize();
        const uint32_t to = destinationChannels[channel].offset;
        if (copyCount > 0)
        {
            // The strides must match too, since a merged run repeats at one stride for every
            // vertex. A 4-byte colour at offset 12 and an 8-byte uv at offset 16, on both sides,
            // become one 12-byte copy.
            BlockCopy& last = copies[copyCount - 1];
            if (last.source + last.bytes == from && last.sourceStride == stride &&
                last.destinationOffset + last.bytes == to)
            {
                last.bytes += bytes;
                continue;
            }
        }
        copies[copyCount++] = BlockCopy{from, stride, to, bytes};
    }

    uint32_t positionStride = 0, normalStride = 0, tangentStride = 0;
    const uint8_t* position = channelPointer(kShaderChannelVertex, positionStride);
    const uint8_t* normal = normals ? channelPointer(kShaderChannelNormal, normalStride) : nullptr;
    const uint8_t* tangent = tangents ? channelPointer(kShaderChannelTangent, tangentStride) : nullptr;
    const uint32_t positionOffset = destinationChannels[kShaderChannelVertex].offset;
    const uint32_t normalOffset = destinationChannels[kShaderChannelNormal].offset;
    const uint32_t tangentOffset = destinationChannels[kShaderChannelTangent].offset;
    float normalMatrix[9] = {};
    if (normals || tangents)
        NormalMatrix(matrix, normalMatrix);
    // The matrix is read into locals once: stores through a byte pointer may alias it as far as
    // the compiler knows, which could force a reload per vertex.
    const float m00 = matrix.Get(0, 0), m01 = matrix.Get(0, 1), m02 = matrix.Get(0, 2), m03 = matrix.Get(0, 3);
    const float m10 = matrix.Get(1, 0), m11 = matrix.Get(1, 1), m12 = matrix.Get(1, 2), m13 = matrix.Get(1, 3);
    const float m20 = matrix.Get(2, 0), m21 = matrix.Get(2, 1), m22 = matrix.Get(2, 2), m23 = matrix.Get(2, 3);

    uint8_t* out = destination;
    for (uint32_t v = 0; v < vertexCount; ++v, out += destinationStride)
    {
        float p[3];
        std::memcpy(p, position + size_t(v) * positionStride, sizeof(p));
        const float transformed[3] = {m00 * p[0] + m01 * p[1] + m02 * p[2] + m03,
                                      m10 * p[0] + m11 * p[1] + m12 * p[2] + m13,
                                      m20 * p[0] + m21 * p[1] + m22 * p[2] + m23};
        std::memcpy(out + positionOffset, transformed, sizeof(transformed));
        if (normals)
        {
            float n[3], r[3];
            std::memcpy(n, normal + size_t(v) * normalStride, sizeof(n));
            RotateNormalized(normalMatrix, n, r);
            std::memcpy(out + normalOffset, r, sizeof(r));
        }
        for (int c = 0; c < copyCount; ++c)
            std::memcpy(out + copies[c].destinationOffset, copies[c].source + size_t(v) * copies[c].sourceStride,
                        copies[c].bytes);
        if (tangents)
        {
            float t[4], r[4];
            std::memcpy(t, tangent + size_t(v) * tangentStride, sizeof(t));
            // Reads and writes three floats only, so w has to be carried over separately.
            RotateNormalized(normalMatrix, t, r);
            r[3] = t[3];
            std::memcpy(out + tangentOffset, r, sizeof(r));
        }
    }
    return vertexCount;
}
