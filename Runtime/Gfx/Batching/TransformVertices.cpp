#include "Runtime/Gfx/Batching/TransformVertices.h"

#include <cmath>
#include <cstring>

#include "Runtime/Foundation/Math/Matrix3x3f.h"
#include "Runtime/Foundation/Simd/SimdKernels.h"

namespace
{
constexpr uint32_t kFillFlags =
    kTransformFillNormal | kTransformFillColor | kTransformFillUV | kTransformFillTangent;

float Read(const uint8_t* p, int index)
{
    float value;
    std::memcpy(&value, p + 4 * index, 4);
    return value;
}

void Write3(uint8_t*& dst, const float v[3])
{
    std::memcpy(dst, v, 12);
    dst += 12;
}

// The rounding order of each kernel, lane by lane: positions of a vertex
// with a normal or a tangent are fused fully, positions alone are fused
// once and then summed; directions fuse the y and z terms.
void PointFused(const float* m, const uint8_t* v, float out[3])
{
    const float x = Read(v, 0), y = Read(v, 1), z = Read(v, 2);
    for (int j = 0; j < 3; ++j)
        out[j] = std::fma(m[8 + j], z, std::fma(m[4 + j], y, std::fma(m[j], x, m[12 + j])));
}

void PointBatched(const float* m, const uint8_t* v, float out[3])
{
    const float x = Read(v, 0), y = Read(v, 1), z = Read(v, 2);
    for (int j = 0; j < 3; ++j)
    {
        float p = std::fma(m[j], x, m[12 + j]);
        p = p + m[4 + j] * y;
        out[j] = p + m[8 + j] * z;
    }
}

// columns: three columns of four floats (the 4 x 4 layout), only x, y, z read.
void Direction(const float* columns, const uint8_t* v, float out[3])
{
    const float x = Read(v, 0), y = Read(v, 1), z = Read(v, 2);
    for (int j = 0; j < 3; ++j)
        out[j] = std::fma(columns[8 + j], z, std::fma(columns[4 + j], y, columns[j] * x));
}

struct ScalarInput
{
    const float* matrix;
    const float* normalColumns;
    const uint8_t* source;
    uint32_t stride;
    int32_t normalOffset;
    int32_t tangentOffset;
    const uint8_t* extra;
    uint32_t extraWords;
    uint32_t extraStride;
    uint32_t flags;
};

template <bool kNormal, bool kTangent, bool kFills>
void ScalarLoop(uint8_t* dst, uint32_t count, const ScalarInput& in)
{
    static const float kDefaultNormal[3] = {0.0f, 0.0f, 1.0f};
    static const float kDefaultUV[2] = {0.0f, 0.0f};
    static const float kDefaultTangent[4] = {1.0f, 0.0f, 0.0f, 1.0f};
    const uint32_t white = 0xFFFFFFFFu;
    const uint8_t* vertex = in.source;
    const uint8_t* extra = in.extra;
    for (uint32_t i = 0; i < count; ++i)
    {
        float value[3];
        if (kNormal || kTangent)
            PointFused(in.matrix, vertex, value);
        else
            PointBatched(in.matrix, vertex, value);
        Write3(dst, value);
        if (kNormal)
        {
            Direction(in.normalColumns, vertex + in.normalOffset, value);
            Write3(dst, value);
        }
        if (kFills)
        {
            if (!kNormal && (in.flags & kTransformFillNormal) != 0)
                Write3(dst, kDefaultNormal);
            if ((in.flags & kTransformFillColor) != 0)
            {
                std::memcpy(dst, &white, 4);
                dst += 4;
            }
            if ((in.flags & kTransformFillUV) != 0)
            {
                std::memcpy(dst, kDefaultUV, 8);
                dst += 8;
            }
        }
        if (in.extraWords != 0)
        {
            std::memcpy(dst, extra, size_t(in.extraWords) * 4);
            dst += size_t(in.extraWords) * 4;
            extra += in.extraStride;
        }
        if (kTangent)
        {
            Direction(in.matrix, vertex + in.tangentOffset, value);
            Write3(dst, value);
            std::memcpy(dst, vertex + in.tangentOffset + 12, 4);
            dst += 4;
        }
        else if (kFills && (in.flags & kTransformFillTangent) != 0)
        {
            std::memcpy(dst, kDefaultTangent, 16);
            dst += 16;
        }
        vertex += in.stride;
    }
}

typedef void (*ScalarLoopFunction)(uint8_t*, uint32_t, const ScalarInput&);
// By (normal, tangent, fills).
const ScalarLoopFunction kScalarLoops[8] = {
    &ScalarLoop<false, false, false>, &ScalarLoop<false, false, true>, &ScalarLoop<false, true, false>,
    &ScalarLoop<false, true, true>,   &ScalarLoop<true, false, false>, &ScalarLoop<true, false, true>,
    &ScalarLoop<true, true, false>,   &ScalarLoop<true, true, true>,
};
} // namespace

void TransformVerticesScalar(uint8_t* destination, const Matrix4x4f& matrix, uint32_t vertexCount,
                             const uint8_t* source, int32_t normalOffset, int32_t tangentOffset,
                             uint32_t sourceStride, const uint8_t* extra, uint64_t extraInfo, uint32_t flags)
{
    if (vertexCount == 0)
        return;
    // The normal matrix in the 4 x 4 column layout the direction helper reads.
    float normalColumns[12];
    for (int column = 0; column < 3; ++column)
        for (int row = 0; row < 3; ++row)
            normalColumns[column * 4 + row] = matrix.m_Data[column * 4 + row];
    if ((flags & kTransformInverseTransposeNormals) != 0)
    {
        Matrix3x3f normalMatrix(matrix);
        normalMatrix.InvertTranspose();
        for (int column = 0; column < 3; ++column)
            for (int row = 0; row < 3; ++row)
                normalColumns[column * 4 + row] = normalMatrix.Get(row, column);
    }
    ScalarInput in;
    in.matrix = matrix.m_Data;
    in.normalColumns = normalColumns;
    in.source = source;
    in.stride = sourceStride;
    in.normalOffset = normalOffset;
    in.tangentOffset = tangentOffset;
    in.extra = extra;
    in.extraWords = extra != nullptr ? static_cast<uint32_t>(extraInfo >> 32) / 4 : 0;
    in.extraStride = static_cast<uint32_t>(extraInfo);
    in.flags = flags;
    const int loop =
        (normalOffset >= 0 ? 4 : 0) | (tangentOffset >= 0 ? 2 : 0) | ((flags & kFillFlags) != 0 ? 1 : 0);
    kScalarLoops[loop](destination, vertexCount, in);
}

bool TransformVerticesUsesKernel(int32_t normalOffset, int32_t tangentOffset, uint32_t sourceStride,
                                 const uint8_t* extra, uint64_t extraInfo, uint32_t flags)
{
    const uint32_t extraBytes = extra != nullptr ? static_cast<uint32_t>(extraInfo >> 32) : 0;
    const uint32_t extraStride = static_cast<uint32_t>(extraInfo);
    const bool hasNormal = normalOffset >= 0;
    const bool hasTangent = tangentOffset >= 0;
    // The kernels read the normal right after the position and the extra
    // words at the vertex's own stride; a tangent comes only with a normal.
    return flags == 0 && extraBytes < 24 && extraBytes % 4 == 0 &&
           (extraBytes == 0 || extraStride == sourceStride) && (!hasTangent || hasNormal) &&
           (!hasNormal || normalOffset == 12);
}

void TransformVertices(uint8_t* destination, const Matrix4x4f& matrix, uint32_t vertexCount,
                       const uint8_t* source, int32_t normalOffset, int32_t tangentOffset,
                       uint32_t sourceStride, const uint8_t* extra, uint64_t extraInfo, uint32_t flags)
{
    if (vertexCount == 0)
        return;
    const uint32_t extraBytes = extra != nullptr ? static_cast<uint32_t>(extraInfo >> 32) : 0;
    const bool hasNormal = normalOffset >= 0;
    const bool hasTangent = tangentOffset >= 0;
    const bool vectorPath =
        TransformVerticesUsesKernel(normalOffset, tangentOffset, sourceStride, extra, extraInfo, flags);
    if (!vectorPath)
    {
        TransformVerticesScalar(destination, matrix, vertexCount, source, normalOffset, tangentOffset,
                                sourceStride, extra, extraInfo, flags);
        return;
    }
    const int family = hasTangent  ? TransformVerticesPNT
                       : hasNormal ? TransformVerticesPN
                                   : TransformVerticesP;
    const uint8_t* end = source + size_t(vertexCount) * sourceStride;
    VertexTransformKernelTable[family * 6 + extraBytes / 4](
        source, end, extraBytes != 0 ? extra : source, matrix, destination, static_cast<int>(sourceStride),
        hasTangent ? source + tangentOffset : source);
}
