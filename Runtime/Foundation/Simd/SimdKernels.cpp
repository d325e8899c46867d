/*
 * Gives callers plain functions and a constant table in front of kernels that are picked at run
 * time. The matrix, vertex, sprite and skinning entry points fetch the active set on each call and
 * forward their arguments unchanged; copy and transpose are done here without it. The choice of
 * set is made once, on first use.
 */
#include "Runtime/Foundation/Simd/SimdKernels.h"

#include <cstring>

#include "Runtime/Foundation/Simd/SimdKernelSet.h"

const SimdKernelSet& GetActiveSimdKernels()
{
    // Initialisation of a function-local static runs once even when several threads arrive
    // together, so the processor check needs no lock here.
    static const SimdKernelSet* active = []
    {
        const SimdKernelSet* fma = GetFmaSimdKernels();
        return fma != nullptr ? fma : &GetPortableSimdKernels();
    }();
    return *active;
}

void CopyMatrix4x4(const Matrix4x4f* src, Matrix4x4f* dst)
{
    // memcpy does not allow overlap, so unlike the transpose this must not be given the same
    // matrix twice.
    memcpy(dst->m_Data, src->m_Data, sizeof(dst->m_Data));
}

void TransposeMatrix4x4(const Matrix4x4f* src, Matrix4x4f* dst)
{
    // The result is built in a local array because src may equal dst; writing in place would
    // overwrite elements still to be read. Element 1 goes to index 4 and element 4 to index 1.
    float transposed[16];
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            transposed[column + row * 4] = src->m_Data[row + column * 4];
    memcpy(dst->m_Data, transposed, sizeof(transposed));
}

void MultiplyMatrices4x4(const Matrix4x4f* a, const Matrix4x4f* b, Matrix4x4f* out)
{
    GetActiveSimdKernels().multiplyMatrices(a, b, out);
}

void MultiplyMatrixArray4x4(const Matrix4x4f* a, const Matrix4x4f* b, Matrix4x4f* out, int count)
{
    GetActiveSimdKernels().multiplyMatrixArray(a, b, out, count);
}

void MultiplyMatrixArrayWithBase4x4(const Matrix4x4f* m, const Matrix4x4f* a, const Matrix4x4f* b,
                                    Matrix4x4f* out, int count)
{
    GetActiveSimdKernels().multiplyMatrixArrayWithBase(m, a, b, out, count);
}

namespace
{
// The table holds plain function pointers, which cannot carry an index, so each entry gets its own
// instantiation with the index compiled in.
template <int kEntry>
void TransformVerticesEntry(const uint8_t* position, const uint8_t* end, const uint8_t* extra,
                            const Matrix4x4f& m, uint8_t* dst, int stride, const uint8_t* tangent)
{
    GetActiveSimdKernels().transformVertices[kEntry](position, end, extra, m, dst, stride, tangent);
}
} // namespace

// The order must match the index formula: PN with 8 extra bytes is 1 * 6 + 8 / 4 = entry 8. The
// entries are forwarders, so the table can be constant while the set behind it is chosen later.
const TransformVerticesKernel VertexTransformKernelTable[18] = {
    &TransformVerticesEntry<0>,  &TransformVerticesEntry<1>,  &TransformVerticesEntry<2>,
    &TransformVerticesEntry<3>,  &TransformVerticesEntry<4>,  &TransformVerticesEntry<5>,
    &TransformVerticesEntry<6>,  &TransformVerticesEntry<7>,  &TransformVerticesEntry<8>,
    &TransformVerticesEntry<9>,  &TransformVerticesEntry<10>, &TransformVerticesEntry<11>,
    &TransformVerticesEntry<12>, &TransformVerticesEntry<13>, &TransformVerticesEntry<14>,
    &TransformVerticesEntry<15>, &TransformVerticesEntry<16>, &TransformVerticesEntry<17>,
};

void TransformSpriteVertices(const uint8_t* src, const uint8_t* end, const Matrix4x4f& m, uint8_t* dst,
                             uint32_t color)
{
    GetActiveSimdKernels().transformSprite[0](src, end, m, dst, color);
}

void TransformSpriteVerticesN(const uint8_t* src, const uint8_t* end, const Matrix4x4f& m, uint8_t* dst,
                              uint32_t color)
{
    GetActiveSimdKernels().transformSprite[1](src, end, m, dst, color);
}

void TransformSpriteVerticesNT(const uint8_t* src, const uint8_t* end, const Matrix4x4f& m, uint8_t* dst,
                               uint32_t color)
{
    GetActiveSimdKernels().transformSprite[2](src, end, m, dst, color);
}

// Defines one public skinning function that forwards to one slot of a SimdKernelSet array. The
// index is the layout, 0 for P, 1 for PN and 2 for PNT, and Influence must match the kernel type
// of that array.
#define ORVEX_SKIN_KERNEL(name, member, index, Influence)                                                    \
    void name(const Matrix4x4f* bones, const uint8_t* src, const uint8_t* end, const Influence* influences,  \
              uint8_t* dst)                                                                                  \
    {                                                                                                        \
        GetActiveSimdKernels().member[index](bones, src, end, influences, dst);                              \
    }

ORVEX_SKIN_KERNEL(SkinVertices1BoneP, skin1Bone, 0, int32_t)
ORVEX_SKIN_KERNEL(SkinVertices1BonePN, skin1Bone, 1, int32_t)
ORVEX_SKIN_KERNEL(SkinVertices1BonePNT, skin1Bone, 2, int32_t)
ORVEX_SKIN_KERNEL(SkinVertices2BonesP, skin2Bones, 0, BoneInfluence2)
ORVEX_SKIN_KERNEL(SkinVertices2BonesPN, skin2Bones, 1, BoneInfluence2)
ORVEX_SKIN_KERNEL(SkinVertices2BonesPNT, skin2Bones, 2, BoneInfluence2)
ORVEX_SKIN_KERNEL(SkinVertices4BonesP, skin4Bones, 0, BoneInfluence)
ORVEX_SKIN_KERNEL(SkinVertices4BonesPN, skin4Bones, 1, BoneInfluence)
ORVEX_SKIN_KERNEL(SkinVertices4BonesPNT, skin4Bones, 2, BoneInfluence)

#undef ORVEX_SKIN_KERNEL
