/*
 * Compares the SIMD kernels for matrix products, vertex transforms, sprites and skinning with
 * scalar reference code, mostly bit for bit. Inputs come from Rand with fixed seeds, the reference
 * computes the expected bytes, and the kernels of the sets returned by KernelSets run on the same
 * input before memcmp compares the two. Because the comparison has no tolerance, the reference
 * must round in the same places as the kernels: changing the order of additions or fusing another
 * product on one side breaks the tests. Output buffers are oversized and filled with a canary
 * where overruns are checked.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "Runtime/Foundation/Math/Quaternionf.h"
#include "Runtime/Foundation/Math/Random.h"
#include "Runtime/Foundation/Simd/SimdKernelSet.h"
#include "Runtime/Foundation/Simd/SimdKernels.h"

// The reference is written lane by lane from the operation order of each
// kernel, with std::fma exactly where the order fuses and nothing else.
namespace reference
{
typedef float Column[4];

// Matrices are column-major, so element (r, j) sits at 4 * j + r, and column j of the result is a
// applied to column j of b. The first product is rounded on its own and the other three are fused
// onto it in order. The local result lets out be the same object as a or b.
void Multiply(const Matrix4x4f& a, const Matrix4x4f& b, Matrix4x4f& out)
{
    Matrix4x4f result;
    for (int j = 0; j < 4; ++j)
        for (int r = 0; r < 4; ++r)
        {
            float v = a.m_Data[r] * b.m_Data[4 * j];
            v = std::fma(a.m_Data[4 + r], b.m_Data[4 * j + 1], v);
            v = std::fma(a.m_Data[8 + r], b.m_Data[4 * j + 2], v);
            v = std::fma(a.m_Data[12 + r], b.m_Data[4 * j + 3], v);
            result.m_Data[4 * j + r] = v;
        }
    out = result;
}

// Fuses x with the translation, rounds the y and z products separately, then adds them from left
// to right. That gives five roundings per lane, against three in PointFused, so the two can differ
// in the last bit and aren't interchangeable here.
void PointBatched(const float* m, const float* p, float* out)
{
    for (int r = 0; r < 3; ++r)
    {
        float v = std::fma(m[r], p[0], m[12 + r]);
        float y = m[4 + r] * p[1];
        float z = m[8 + r] * p[2];
        out[r] = (v + y) + z;
    }
}

// Starts from the translation and fuses x, y and z onto it in turn, innermost call first, with one
// rounding per step.
void PointFused(const float* m, const float* p, float* out)
{
    for (int r = 0; r < 3; ++r)
        out[r] = std::fma(m[8 + r], p[2], std::fma(m[4 + r], p[1], std::fma(m[r], p[0], m[12 + r])));
}

// Applies the upper 3x3 part without translation, as normals and tangents need. The x product has
// nothing to be fused onto, so it is rounded alone. out must not overlap n, because a lane is
// written before the later lanes read the input.
void Direction(const float* m, const float* n, float* out)
{
    for (int r = 0; r < 3; ++r)
        out[r] = std::fma(m[8 + r], n[2], std::fma(m[4 + r], n[1], m[r] * n[0]));
}

// Adds the translation last, as a separate rounded addition. PointFused adds it first, which is
// the same sum mathematically but not bit for bit.
void PointSkinned(const float* m, const float* p, float* out)
{
    Direction(m, p, out);
    for (int r = 0; r < 3; ++r)
        out[r] = out[r] + m[12 + r];
}
} // namespace reference

namespace
{
// Gives the portable set, the active set and, if its getter returns non-null, the FMA set. The
// active set may be one of the other two, in which case it just runs twice.
std::vector<const SimdKernelSet*> KernelSets()
{
    std::vector<const SimdKernelSet*> sets = {&GetPortableSimdKernels(), &GetActiveSimdKernels()};
    if (const SimdKernelSet* fma = GetFmaSimdKernels())
        sets.push_back(fma);
    return sets;
}

// Fills all 16 elements, the bottom row included, so the matrices aren't affine. The vertex
// references read just the top three rows, so a kernel that let the bottom row into its result
// would fail.
Matrix4x4f RandomMatrix(Rand& random)
{
    Matrix4x4f m;
    for (float& value : m.m_Data)
        value = random.Range(-10.0f, 10.0f);
    return m;
}

std::vector<float> RandomFloats(Rand& random, size_t count)
{
    std::vector<float> values(count);
    for (float& value : values)
        value = random.Range(-100.0f, 100.0f);
    return values;
}

// The pointer is valid only while the vector lives and isn't resized.
const uint8_t* Bytes(const std::vector<float>& v)
{
    return reinterpret_cast<const uint8_t*>(v.data());
}

// A canary past the expected output catches writes beyond the last vertex.
const uint8_t kCanary = 0xCD;
} // namespace

TEST(SimdKernelsTests, MatrixProductsAreBitExact)
{
    Rand random(7);
    for (const SimdKernelSet* set : KernelSets())
        for (int trial = 0; trial < 50; ++trial)
        {
            Matrix4x4f a = RandomMatrix(random), b = RandomMatrix(random), out, expected;
            reference::Multiply(a, b, expected);
            set->multiplyMatrices(&a, &b, &out);
            // memcmp is stricter than comparing floats: it tells 0.0f from -0.0f and allows no
            // rounding difference.
            EXPECT_EQ(std::memcmp(&out, &expected, sizeof(out)), 0);
        }
    Matrix4x4f a = RandomMatrix(random), b = RandomMatrix(random), expected;
    // The expected product has to be computed first, since the next call overwrites a.
    reference::Multiply(a, b, expected);
    MultiplyMatrices4x4(&a, &b, &a); // out may alias an input
    EXPECT_EQ(std::memcmp(&a, &expected, sizeof(a)), 0);
}

TEST(SimdKernelsTests, MatrixArraysAndBaseProduct)
{
    Rand random(11);
    const int count = 5;
    Matrix4x4f base = RandomMatrix(random), a[count], b[count];
    for (int i = 0; i < count; ++i)
    {
        a[i] = RandomMatrix(random);
        b[i] = RandomMatrix(random);
    }
    for (const SimdKernelSet* set : KernelSets())
    {
        Matrix4x4f out[count];
        set->multiplyMatrixArray(a, b, out, count);
        Matrix4x4f withBase[count];
        set->multiplyMatrixArrayWithBase(&base, a, b, withBase, count);
        Matrix4x4f inPlace[count];
        // A copy is needed because the in-place call replaces its input, while a is read again for
        // the expected values and by the next kernel set.
        std::memcpy(inPlace, a, sizeof(a));
        set->multiplyMatrixArrayWithBase(&base, inPlace, b, inPlace, count);
        for (int i = 0; i < count; ++i)
        {
            Matrix4x4f expected, t;
            reference::Multiply(a[i], b[i], expected);
            EXPECT_EQ(std::memcmp(&out[i], &expected, sizeof(expected)), 0);
            // The grouping is (base * a) * b. Float products aren't associative, so base * (a * b)
            // could differ in the last bits.
            reference::Multiply(base, a[i], t);
            reference::Multiply(t, b[i], expected);
            EXPECT_EQ(std::memcmp(&withBase[i], &expected, sizeof(expected)), 0);
            EXPECT_EQ(std::memcmp(&inPlace[i], &expected, sizeof(expected)), 0);
        }
    }
}

TEST(SimdKernelsTests, CopyAndTranspose)
{
    Rand random(3);
    Matrix4x4f m = RandomMatrix(random), copy, transposed;
    CopyMatrix4x4(&m, &copy);
    EXPECT_EQ(copy, m);
    TransposeMatrix4x4(&m, &transposed);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(transposed.Get(r, c), m.Get(c, r));
    // With source and destination the same, a transpose that wrote elements before reading their
    // mirror images would lose half of them. The separate result from above serves as the expected
    // value.
    TransposeMatrix4x4(&m, &m);
    EXPECT_EQ(m, transposed);
    Matrix4x4f identity;
    TransposeMatrix4x4(&identity, &identity);
    EXPECT_EQ(identity, Matrix4x4f::identity);
}

// Covers the 18 table entries: three families (position; position and normal; position, normal and
// tangent) times six sizes of extra data from 0 to 20 bytes. The entry is family * 6 + extraBytes
// / 4, so family 2 with 8 extra bytes is entry 14, with a stride of 12 + 12 + 8 + 16 = 48.
TEST(SimdKernelsTests, VertexTransformsMatchTheReferenceForEveryMember)
{
    Rand random(5);
    const Matrix4x4f m = RandomMatrix(random);
    // 7 is no multiple of 2 or 4, so a kernel that works in such batches also has to get the
    // remainder right.
    const int vertexCount = 7;
    for (int family = 0; family < 3; ++family)
        for (int extraBytes = 0; extraBytes <= 20; extraBytes += 4)
        {
            // Source: position, [normal], extra, [tangent], all in one stream.
            const int normalBytes = family >= 1 ? 12 : 0;
            const int tangentBytes = family == 2 ? 16 : 0;
            const int stride = 12 + normalBytes + extraBytes + tangentBytes;
            std::vector<float> source = RandomFloats(random, vertexCount * stride / 4);
            const uint8_t* src = Bytes(source);
            const int outStride = stride;
            const size_t outBytes = size_t(vertexCount) * outStride;

            std::vector<uint8_t> expected(outBytes);
            for (int v = 0; v < vertexCount; ++v)
            {
                const float* in = reinterpret_cast<const float*>(src + v * stride);
                float* out = reinterpret_cast<float*>(expected.data() + v * outStride);
                // The rounding order depends on the family: position-only kernels follow
                // PointBatched, while those with a normal follow PointFused.
                if (family == 0)
                    reference::PointBatched(m.m_Data, in, out);
                else
                {
                    reference::PointFused(m.m_Data, in, out);
                    reference::Direction(m.m_Data, in + 3, out + 3);
                }
                // The extra data passes through unchanged. It starts at float 3 without a normal
                // and at float 6 with one.
                std::memcpy(out + 3 + normalBytes / 4, in + 3 + normalBytes / 4, extraBytes);
                if (family == 2)
                {
                    const float* tangent = in + (12 + normalBytes + extraBytes) / 4;
                    float* tangentOut = out + (12 + normalBytes + extraBytes) / 4;
                    reference::Direction(m.m_Data, tangent, tangentOut);
                    // The fourth tangent component is copied, not transformed.
                    tangentOut[3] = tangent[3];
                }
            }

            for (const SimdKernelSet* set : KernelSets())
            {
                // The 16 spare bytes keep a slightly too long write inside the buffer, where the
                // canary reveals it instead of corrupting other memory.
                std::vector<uint8_t> out(outBytes + 16, kCanary);
                // The kernel takes the first and the end address of the source, then separate
                // pointers to the first vertex's extra data and tangent. Without a tangent, the
                // last pointer is simply the end of the first vertex.
                set->transformVertices[family * 6 + extraBytes / 4](
                    src, src + vertexCount * stride, src + 12 + normalBytes, m, out.data(), stride,
                    src + 12 + normalBytes + extraBytes);
                EXPECT_EQ(std::memcmp(out.data(), expected.data(), outBytes), 0)
                    << family << " " << extraBytes;
                EXPECT_EQ(out[outBytes], kCanary);
            }
            std::vector<uint8_t> out(outBytes, 0);
            // The public table must give the same bytes as the sets. The buffer has no spare room
            // here, so the vectors can be compared whole.
            VertexTransformKernelTable[family * 6 + extraBytes / 4](
                src, src + vertexCount * stride, src + 12 + normalBytes, m, out.data(), stride,
                src + 12 + normalBytes + extraBytes);
            EXPECT_EQ(out, expected);
        }
}

// A source vertex is 20 bytes: three position floats and 8 bytes that are copied. The output is
// position, color and those 8 bytes (24), plus a 12-byte normal for kind 1 (36), plus a 16-byte
// tangent for kind 2 (52).
TEST(SimdKernelsTests, SpriteKernelsWriteConstantNormalAndTangent)
{
    Rand random(9);
    const Matrix4x4f m = RandomMatrix(random);
    const int vertexCount = 3;
    std::vector<float> source = RandomFloats(random, vertexCount * 5);
    const uint8_t* src = Bytes(source);
    const uint32_t color = 0x80FF0102u;
    const int sizes[3] = {24, 36, 52};
    for (const SimdKernelSet* set : KernelSets())
        for (int kind = 0; kind < 3; ++kind)
        {
            std::vector<uint8_t> out(vertexCount * sizes[kind] + 8, kCanary);
            set->transformSprite[kind](src, src + vertexCount * 20, m, out.data(), color);
            EXPECT_EQ(out[vertexCount * sizes[kind]], kCanary);
            for (int v = 0; v < vertexCount; ++v)
            {
                const uint8_t* vertex = out.data() + v * sizes[kind];
                float position[3];
                reference::PointBatched(m.m_Data, source.data() + v * 5, position);
                EXPECT_EQ(std::memcmp(vertex, position, 12), 0);
                int offset = 12;
                if (kind >= 1)
                {
                    // The constant normal is the direction (0, 0, -1) taken through the matrix,
                    // which is its third column negated. It isn't normalised, so the matrix scale
                    // stays in it.
                    const float normal[3] = {-m.m_Data[8], -m.m_Data[9], -m.m_Data[10]};
                    EXPECT_EQ(std::memcmp(vertex + offset, normal, 12), 0);
                    offset += 12;
                }
                EXPECT_EQ(std::memcmp(vertex + offset, &color, 4), 0);
                EXPECT_EQ(std::memcmp(vertex + offset + 4, source.data() + v * 5 + 3, 8), 0);
                if (kind == 2)
                {
                    // Likewise the tangent is the first matrix column, the image of (1, 0, 0),
                    // with a fixed w of -1.
                    const float tangent[4] = {m.m_Data[0], m.m_Data[1], m.m_Data[2], -1.0f};
                    // offset is 24 here, so the tangent begins at 24 + 4 + 8 = 36 and ends at 52.
                    EXPECT_EQ(std::memcmp(vertex + offset + 12, tangent, 16), 0);
                }
            }
        }
}

namespace
{
// Builds the per-vertex matrix of the skinning rule from bones and weights.
Matrix4x4f BlendBones(const Matrix4x4f* bones, const int32_t* index, const float* weight, int count)
{
    Matrix4x4f m;
    for (int e = 0; e < 16; ++e)
    {
        float v = bones[index[0]].m_Data[e] * weight[0];
        for (int j = 1; j < count; ++j)
            v = std::fma(bones[index[j]].m_Data[e], weight[j], v);
        m.m_Data[e] = v;
    }
    return m;
}

// Layout 0 has a position, layout 1 adds a normal at float 3, and layout 2 also a tangent at float
// 6 whose w is copied. The same blended matrix serves all of them, and normals aren't
// renormalised.
void SkinReference(const Matrix4x4f& m, const float* in, float* out, int layout)
{
    reference::PointSkinned(m.m_Data, in, out);
    if (layout >= 1)
        reference::Direction(m.m_Data, in + 3, out + 3);
    if (layout == 2)
    {
        reference::Direction(m.m_Data, in + 6, out + 6);
        out[9] = in[9];
    }
}
} // namespace

TEST(SimdKernelsTests, SkinningMatchesTheReferenceForEveryBoneCountAndLayout)
{
    Rand random(13);
    const int boneCount = 6, vertexCount = 9;
    Matrix4x4f bones[boneCount];
    for (Matrix4x4f& bone : bones)
        bone = RandomMatrix(random);
    std::vector<BoneInfluence> influences4(vertexCount);
    std::vector<BoneInfluence2> influences2(vertexCount);
    std::vector<int32_t> indices1(vertexCount);
    for (int v = 0; v < vertexCount; ++v)
    {
        for (int j = 0; j < 4; ++j)
        {
            influences4[v].weight[j] = random.Range(0.0f, 1.0f); // not normalised on purpose
            // The upper bound is exclusive, so indices run from 0 to 5 and stay inside bones.
            influences4[v].boneIndex[j] = random.RangeInt(0, boneCount);
        }
        for (int j = 0; j < 2; ++j)
        {
            influences2[v].weight[j] = random.Range(0.0f, 1.0f);
            influences2[v].boneIndex[j] = random.RangeInt(0, boneCount);
        }
        indices1[v] = random.RangeInt(0, boneCount);
    }

    const int sizes[3] = {12, 24, 40};
    for (int layout = 0; layout < 3; ++layout)
    {
        std::vector<float> source = RandomFloats(random, vertexCount * sizes[layout] / 4);
        const uint8_t* src = Bytes(source);
        const uint8_t* end = src + vertexCount * sizes[layout];
        const size_t bytes = size_t(vertexCount) * sizes[layout];
        std::vector<float> expected1(bytes / 4), expected2(bytes / 4), expected4(bytes / 4);
        for (int v = 0; v < vertexCount; ++v)
        {
            const float* in = source.data() + v * sizes[layout] / 4;
            // A single influence carries no weight in the kernel's input; a weight of 1 makes
            // BlendBones return the bone itself.
            float one = 1.0f;
            SkinReference(BlendBones(bones, &indices1[v], &one, 1), in,
                          expected1.data() + v * sizes[layout] / 4, layout);
            SkinReference(BlendBones(bones, influences2[v].boneIndex, influences2[v].weight, 2), in,
                          expected2.data() + v * sizes[layout] / 4, layout);
            SkinReference(BlendBones(bones, influences4[v].boneIndex, influences4[v].weight, 4), in,
                          expected4.data() + v * sizes[layout] / 4, layout);
        }
        for (const SimdKernelSet* set : KernelSets())
        {
            // The buffer is shared by the three skinning calls, which overwrite it in turn. The
            // canary isn't restored between them, so one check at the end covers all three.
            std::vector<uint8_t> out(bytes + 16, kCanary);
            set->skin1Bone[layout](bones, src, end, indices1.data(), out.data());
            EXPECT_EQ(std::memcmp(out.data(), expected1.data(), bytes), 0) << "1 bone, layout " << layout;
            set->skin2Bones[layout](bones, src, end, influences2.data(), out.data());
            EXPECT_EQ(std::memcmp(out.data(), expected2.data(), bytes), 0) << "2 bones, layout " << layout;
            set->skin4Bones[layout](bones, src, end, influences4.data(), out.data());
            EXPECT_EQ(std::memcmp(out.data(), expected4.data(), bytes), 0) << "4 bones, layout " << layout;
            EXPECT_EQ(out[bytes], kCanary);
        }
    }
}

// Half of a value plus half of the same value is exact in binary floating point, so the blended
// matrix equals the bone and the output can be compared by bytes.
TEST(SimdKernelsTests, EqualBonesWithHalfWeightsGiveThatBoneExactly)
{
    Matrix4x4f bones[2];
    bones[0].SetTRS(Vector3f(1, 2, 3), EulerToQuaternion(Vector3f(0.1f, 0.2f, 0.3f)), Vector3f(1, 1, 1));
    bones[1] = bones[0];
    BoneInfluence influence = {{0.5f, 0.5f, 0.0f, 0.0f}, {0, 1, 0, 1}};
    const float vertex[3] = {4, -5, 6};
    float out[3 + 1] = {0, 0, 0, 123};
    SkinVertices4BonesP(bones, reinterpret_cast<const uint8_t*>(vertex),
                        reinterpret_cast<const uint8_t*>(vertex + 3), &influence,
                        reinterpret_cast<uint8_t*>(out));
    float expected[3];
    reference::PointSkinned(bones[0].m_Data, vertex, expected);
    EXPECT_EQ(std::memcmp(out, expected, 12), 0);
    EXPECT_EQ(out[3], 123.0f); // one vertex in, one vertex out

    // Weights summing to 2 scale the result.
    influence = {{1.0f, 1.0f, 0.0f, 0.0f}, {0, 1, 0, 1}};
    SkinVertices4BonesP(bones, reinterpret_cast<const uint8_t*>(vertex),
                        reinterpret_cast<const uint8_t*>(vertex + 3), &influence,
                        reinterpret_cast<uint8_t*>(out));
    // Blending doubles the translation column along with the rest, so the whole position doubles,
    // not just its offset from the bone.
    for (int i = 0; i < 3; ++i)
        EXPECT_FLOAT_EQ(out[i], 2.0f * expected[i]);
}

// Offsets within a vertex are 0 for the position, 12 for the normal, 24 for the extra bytes, 32
// for the tangent and 44 for its w. Looking at the second vertex, from byte 48 on, also proves
// that the output advances by the full stride.
TEST(SimdKernelsTests, PNTWithEightExtraBytesWrites48BytesPerVertex)
{
    Rand random(17);
    Matrix4x4f m = RandomMatrix(random);
    const int stride = 12 + 12 + 8 + 16;
    std::vector<float> source = RandomFloats(random, 2 * stride / 4);
    const uint8_t* src = Bytes(source);
    std::vector<uint8_t> out(2 * 48 + 4, kCanary);
    VertexTransformKernelTable[TransformVerticesPNT * 6 + 2](src, src + 2 * stride, src + 24, m, out.data(),
                                                             stride, src + 32);
    EXPECT_EQ(std::memcmp(out.data() + 48 + 24, src + stride + 24, 8), 0);
    EXPECT_EQ(std::memcmp(out.data() + 48 + 44, src + stride + 44, 4), 0); // tangent w copied
    EXPECT_EQ(out[96], kCanary);
}
