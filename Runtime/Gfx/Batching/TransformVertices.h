#pragma once

#include <cstdint>

#include "Runtime/Foundation/Math/Matrix4x4f.h"

// The vertex copy of dynamic batching: one mesh range into a shared buffer,
// in world space. Per vertex the destination gets, in this order: the
// position (3 floats, matrix x (x, y, z, 1)); the normal (3 floats) when the
// source has one or a fill is asked; a filled colour (4 bytes 0xFF) and a
// filled uv (0, 0) when asked; the extra words copied unchanged; the tangent
// (4 floats: xyz by the 3 x 3 part, w copied) when the source has one or a
// fill is asked. Normals go through the 3 x 3 part, or its inverse transpose
// with kTransformInverseTransposeNormals, and are not renormalised. Any
// thread; no allocation.
enum TransformVertexFlags : uint32_t
{
    kTransformFillNormal = 1 << 0,
    kTransformFillColor = 1 << 1,
    kTransformFillUV = 1 << 2,
    kTransformFillTangent = 1 << 3,
    kTransformInverseTransposeNormals = 1 << 4,
};

// extraInfo: the extra bytes per vertex in the high 32 bits, the extra
// stride in the low 32. normalOffset and tangentOffset are byte offsets in a
// source vertex, negative when the channel is absent. Interleaved layouts
// without fills (normal right after the position, extra words in the vertex's
// own stream, at most 5 of them) take the vector kernels; everything else
// TransformVerticesScalar. Both give the same bits.
void TransformVertices(uint8_t* destination, const Matrix4x4f& matrix, uint32_t vertexCount,
                       const uint8_t* source, int32_t normalOffset, int32_t tangentOffset,
                       uint32_t sourceStride, const uint8_t* extra, uint64_t extraInfo, uint32_t flags);
void TransformVerticesScalar(uint8_t* destination, const Matrix4x4f& matrix, uint32_t vertexCount,
                             const uint8_t* source, int32_t normalOffset, int32_t tangentOffset,
                             uint32_t sourceStride, const uint8_t* extra, uint64_t extraInfo, uint32_t flags);

// Whether TransformVertices takes a vector kernel for these inputs.
bool TransformVerticesUsesKernel(int32_t normalOffset, int32_t tangentOffset, uint32_t sourceStride,
                                 const uint8_t* extra, uint64_t extraInfo, uint32_t flags);

inline uint64_t MakeExtraInfo(uint32_t extraBytes, uint32_t extraStride)
{
    return (uint64_t(extraBytes) << 32) | extraStride;
}
