#pragma once

#include <cstdint>

#include "Runtime/Foundation/Math/Matrix4x4f.h"
#include "Runtime/Foundation/Simd/BoneInfluence.h"

// Hand-vectorised single-precision kernels shared by the hot paths. Each
// result is defined bit for bit by its order of operations: a fused
// multiply-add (one rounding) exactly where noted, separately rounded
// products and sums everywhere else. The kernels keep no state, never
// allocate, lock, log or fail, and may be called from any thread. The
// destination must not overlap the source except where noted.
//
// Vertex ranges run from the first vertex to the one before end; the range
// must not be empty. Exactly (end - begin) / stride packed output vertices
// are written and nothing past them.

void CopyMatrix4x4(const Matrix4x4f* src, Matrix4x4f* dst);
// src may equal dst.
void TransposeMatrix4x4(const Matrix4x4f* src, Matrix4x4f* dst);
// out = a * b, each column fma(a.C3, b[j][3], fma(a.C2, b[j][2], fma(a.C1, b[j][1], a.C0 * b[j][0]))).
void MultiplyMatrices4x4(const Matrix4x4f* a, const Matrix4x4f* b, Matrix4x4f* out);
void MultiplyMatrixArray4x4(const Matrix4x4f* a, const Matrix4x4f* b, Matrix4x4f* out, int count);
// out[i] = (m * a[i]) * b[i]; out may be the same array as a.
void MultiplyMatrixArrayWithBase4x4(const Matrix4x4f* m, const Matrix4x4f* a, const Matrix4x4f* b,
                                    Matrix4x4f* out, int count);

// Batching kernels: the position (and the normal right after it) is read at
// position, the extra bytes at extra and the tangent at tangent, all three
// advancing by stride. The output is packed: position, [normal], extra
// bytes, [tangent]. The P and PN kernels ignore tangent.
typedef void (*TransformVerticesKernel)(const uint8_t* position, const uint8_t* end, const uint8_t* extra,
                                        const Matrix4x4f& m, uint8_t* dst, int stride,
                                        const uint8_t* tangent);

enum VertexTransformFamily
{
    TransformVerticesP = 0,
    TransformVerticesPN = 1,
    TransformVerticesPNT = 2,
};

// Entry family * 6 + extraBytes / 4, for 0, 4, 8, 12, 16 or 20 extra bytes.
extern const TransformVerticesKernel VertexTransformKernelTable[18];

// Sprite kernels: source vertices of position and uv (20 bytes); the same
// colour word for every vertex.
void TransformSpriteVertices(const uint8_t* src, const uint8_t* end, const Matrix4x4f& m, uint8_t* dst,
                             uint32_t color);
void TransformSpriteVerticesN(const uint8_t* src, const uint8_t* end, const Matrix4x4f& m, uint8_t* dst,
                              uint32_t color);
void TransformSpriteVerticesNT(const uint8_t* src, const uint8_t* end, const Matrix4x4f& m, uint8_t* dst,
                               uint32_t color);

// Skinning kernels: source and destination have the same layout (P: 12
// bytes, PN: 24, PNT: 40). Weights are used as given.
void SkinVertices1BoneP(const Matrix4x4f* bones, const uint8_t* src, const uint8_t* end,
                        const int32_t* boneIndices, uint8_t* dst);
void SkinVertices1BonePN(const Matrix4x4f* bones, const uint8_t* src, const uint8_t* end,
                         const int32_t* boneIndices, uint8_t* dst);
void SkinVertices1BonePNT(const Matrix4x4f* bones, const uint8_t* src, const uint8_t* end,
                          const int32_t* boneIndices, uint8_t* dst);
void SkinVertices2BonesP(const Matrix4x4f* bones, const uint8_t* src, const uint8_t* end,
                         const BoneInfluence2* influences, uint8_t* dst);
void SkinVertices2BonesPN(const Matrix4x4f* bones, const uint8_t* src, const uint8_t* end,
                          const BoneInfluence2* influences, uint8_t* dst);
void SkinVertices2BonesPNT(const Matrix4x4f* bones, const uint8_t* src, const uint8_t* end,
                           const BoneInfluence2* influences, uint8_t* dst);
void SkinVertices4BonesP(const Matrix4x4f* bones, const uint8_t* src, const uint8_t* end,
                         const BoneInfluence* influences, uint8_t* dst);
void SkinVertices4BonesPN(const Matrix4x4f* bones, const uint8_t* src, const uint8_t* end,
                          const BoneInfluence* influences, uint8_t* dst);
void SkinVertices4BonesPNT(const Matrix4x4f* bones, const uint8_t* src, const uint8_t* end,
                           const BoneInfluence* influences, uint8_t* dst);
