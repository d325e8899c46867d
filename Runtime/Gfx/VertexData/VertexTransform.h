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
                                          const uint8_t* source, uint32_t normalOffset,
                                          uint32_t tangentOffset, uint32_t sourceStride,
                                          const uint8_t* extraSource, uint32_t extraBytes,
                                          uint32_t extraStride, uint32_t flags);
Vector3f TransformPoint3(const Matrix4x4f& matrix, const Vector3f& point);
