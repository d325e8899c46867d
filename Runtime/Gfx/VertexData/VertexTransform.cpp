/*
 * Transforms interleaved vertices on the CPU and packs the results one after another into a
 * destination buffer. Both loops read the position from the start of each source vertex, write
 * position and normal, then leave the optional parts and the tangent to WriteTail. Each helper
 * returns the advanced write pointer, so the order of the calls is the output layout. The caller
 * must size the destination for the flags and extra bytes it asks for.
 */
#include "Runtime/Gfx/VertexData/VertexTransform.h"

#include <cmath>
#include <cstring>

namespace
{
// Copies through memcpy because a vertex address in a byte stream need not be aligned for float.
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

// Leaves out the fourth column, so translation does not move directions; any scale in the matrix
// stays in the result's length.
Vector3f Rotate(const Matrix4x4f& m, const Vector3f& v)
{
    return Vector3f(m.Get(0, 0) * v.x + m.Get(0, 1) * v.y + m.Get(0, 2) * v.z,
                    m.Get(1, 0) * v.x + m.Get(1, 1) * v.y + m.Get(1, 2) * v.z,
                    m.Get(2, 0) * v.x + m.Get(2, 1) * v.y + m.Get(2, 2) * v.z);
}

// extraSource is a reference to the caller's pointer, so its advance here carries over to the next
// vertex of the loop.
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
        // Rounds down to whole 4-byte words: extraBytes of 10 copies 8, while the source still
        // advances by the full extraStride.
        const uint32_t bytes = extraBytes / 4 * 4;
        std::memcpy(out, extraSource, bytes);
        out += bytes;
        extraSource += extraStride;
    }
    out = Write3(out, Rotate(matrix, Load3(vertex + tangentOffset)));
    std::memcpy(out, vertex + tangentOffset + 12, 4);
    return out + 4;
}
} // namespace

Vector3f TransformPoint3(const Matrix4x4f& matrix, const Vector3f& point)
{
    // Takes w as 1 and never reads the bottom row, so there is no perspective divide and the
    // matrix must be affine.
    return Vector3f(matrix.Get(0, 0) * point.x + matrix.Get(0, 1) * point.y + matrix.Get(0, 2) * point.z +
                        matrix.Get(0, 3),
                    matrix.Get(1, 0) * point.x + matrix.Get(1, 1) * point.y + matrix.Get(1, 2) * point.z +
                        matrix.Get(1, 3),
                    matrix.Get(2, 0) * point.x + matrix.Get(2, 1) * point.y + matrix.Get(2, 2) * point.z +
                        matrix.Get(2, 3));
}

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
    // With all three flags and no extra data each vertex takes 12 + 12 + 4 + 8 + 16 = 52 bytes.
    return out;
}

// kTransformDefaultNormal has no effect here, as the normal comes from the source. Only the normal
// uses normalMatrix; the tangent goes through matrix.
uint8_t* TransformVerticesNormalsTangents(uint8_t* destination, const Matrix4x4f& matrix,
                                          const Matrix4x4f& normalMatrix, uint32_t vertexCount,
                                          const uint8_t* source, uint32_t normalOffset,
                                          uint32_t tangentOffset, uint32_t sourceStride,
                                          const uint8_t* extraSource, uint32_t extraBytes,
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
