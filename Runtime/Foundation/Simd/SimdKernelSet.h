#pragma once

#include "Runtime/Foundation/Simd/SimdKernels.h"

// The kernels exist in two builds with identical results: a portable one
// (scalar, std::fma per lane) and one on SSE with FMA instructions, chosen
// at run time when the processor has them. The public functions of
// SimdKernels.h call the active set.

typedef void (*MultiplyMatricesKernel)(const Matrix4x4f* a, const Matrix4x4f* b, Matrix4x4f* out);
typedef void (*MultiplyMatrixArrayKernel)(const Matrix4x4f* a, const Matrix4x4f* b, Matrix4x4f* out,
                                          int count);
typedef void (*MultiplyMatrixArrayWithBaseKernel)(const Matrix4x4f* m, const Matrix4x4f* a,
                                                  const Matrix4x4f* b, Matrix4x4f* out, int count);
typedef void (*TransformSpriteKernel)(const uint8_t* src, const uint8_t* end, const Matrix4x4f& m,
                                      uint8_t* dst, uint32_t color);
typedef void (*Skin1BoneKernel)(const Matrix4x4f*, const uint8_t*, const uint8_t*, const int32_t*, uint8_t*);
typedef void (*Skin2BonesKernel)(const Matrix4x4f*, const uint8_t*, const uint8_t*, const BoneInfluence2*,
                                 uint8_t*);
typedef void (*Skin4BonesKernel)(const Matrix4x4f*, const uint8_t*, const uint8_t*, const BoneInfluence*,
                                 uint8_t*);

struct SimdKernelSet
{
    MultiplyMatricesKernel multiplyMatrices;
    MultiplyMatrixArrayKernel multiplyMatrixArray;
    MultiplyMatrixArrayWithBaseKernel multiplyMatrixArrayWithBase;
    TransformVerticesKernel transformVertices[18];
    TransformSpriteKernel transformSprite[3]; // plain, N, NT
    Skin1BoneKernel skin1Bone[3];             // P, PN, PNT
    Skin2BonesKernel skin2Bones[3];
    Skin4BonesKernel skin4Bones[3];
};

const SimdKernelSet& GetPortableSimdKernels();
// Null when the processor (or the build) has no SSE with FMA.
const SimdKernelSet* GetFmaSimdKernels();
const SimdKernelSet& GetActiveSimdKernels();
