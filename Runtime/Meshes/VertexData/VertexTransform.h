#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/Foundation/Math/Matrix4x4f.h"
#include "Runtime/Foundation/Math/Vector3f.h"

// Vertex transform kernels of dynamic batching. Each writes, per vertex and
// tightly packed: the transformed position (3 floats); the transformed normal
// (TransformVerticesNormalsTangents only; not renormalised) or, with flag
// kTransformDefaultNormal, the normal (0, 0, 1); with kTransformDefaultColor
// four 0xFF bytes; with kTransformDefaultUV the uv (0, 0); extraBytes / 4
// words copied from extraSource (which advances by extraStride; none when it
// is null); the tangent (xyz by the 3 x 3 part of the matrix, w copied). The
// source advances by sourceStride. Returns the end of what was written.
enum TransformVerticesFlags : uint32_t
{
    kTransformDefaultNormal = 1,
    kTransformDefaultColor = 2,
    kTransformDefaultUV = 4,
};

uint8_t* TransformVerticesTangents(uint8_t* destination, const Matrix4x4f& matrix, uint32_t vertexCount,
                                   const uint8_t* source, uint32_t tangentOffset, uint32_t sourceStride,
                                   const uint8_t* extraSource, uint32_t extraBytes, uint32_t extraStride,
                                   uint32_t flags);
uint8_t* TransformVerticesNormalsTangents(uint8_t* destination, const Matrix4x4f& matrix,
                                          const Matrix4x4f& normalMatrix, uint32_t vertexCount,
                                          const uint8_t* source, uint32_t normalOffset, uint32_t tangentOffset,
                                          uint32_t sourceStride, const uint8_t* extraSource, uint32_t extraBytes,
                                          uint32_t extraStride, uint32_t flags);
Vector3f TransformPoint3(const Matrix4x4f& matrix, const Vector3f& point);

class VertexData;
struct ChannelInfo;

// The vertex transform of dynamic batching: writes vertices firstVertex ..
// firstVertex + vertexCount - 1 of `source` into `destination` (one stream of
// `destinationStride` bytes laid out by `destinationChannels`), for the
// channels of `channelMask` that both have: the position by `matrix`, normals
// and tangents (xyz; w copied) by its inverse transpose and renormalised, the
// colour and texture-coordinate channels copied as they are (their formats
// must match). Positions, normals and tangents must be 32-bit floats. Returns
// the number of vertices written (0 when the source cannot be read).
uint32_t TransformBatchVertices(uint8_t* destination, const ChannelInfo* destinationChannels,
                                uint32_t destinationStride, const VertexData& source, uint32_t firstVertex,
                                uint32_t vertexCount, uint32_t channelMask, const Matrix4x4f& matrix);
