/*
 * Checks TransformVertices, which transforms positions, normals and tangents, copies extra words
 * and can fill in missing channels. One test compares its output with the scalar loop on random
 * data, one checks which layouts take the vector kernel, and two compare results with values
 * worked out by hand. Output buffers in the first and third tests end in canary bytes that reveal
 * a write past the last vertex.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "Runtime/Gfx/Batching/TransformVertices.h"
#include "Runtime/Foundation/Math/Quaternionf.h"

namespace
{
constexpr uint8_t kCanary = 0xCD;

// Takes the generator by reference, so each call continues the sequence; with the fixed seed of
// the test, a failure can be repeated.
std::vector<float> RandomFloats(std::mt19937& random, size_t count)
{
    std::uniform_real_distribution<float> values(-100.0f, 100.0f);
    std::vector<float> floats(count);
    for (float& value : floats)
        value = values(random);
    return floats;
}

Matrix4x4f RandomMatrix(std::mt19937& random)
{
    Matrix4x4f m;
    const std::vector<float> values = RandomFloats(random, 16);
    std::memcpy(m.m_Data, values.data(), sizeof(m.m_Data));
    // Elements 3, 7, 11 and 15 become 0, 0, 0 and 1, the bottom row of an affine matrix stored
    // column by column.
    m.m_Data[3] = m.m_Data[7] = m.m_Data[11] = 0.0f;
    m.m_Data[15] = 1.0f;
    return m;
}

// The pointer is valid only while the vector lives and is not resized.
const uint8_t* Bytes(const std::vector<float>& floats)
{
    return reinterpret_cast<const uint8_t*>(floats.data());
}

float FloatAt(const std::vector<uint8_t>& bytes, size_t offset)
{
    float value;
    // Copying the bytes avoids reading a float through a pointer to another type.
    std::memcpy(&value, bytes.data() + offset, 4);
    return value;
}
} // namespace

TEST(TransformVerticesTests, EveryKernelMatchesTheScalarLoopBitForBit)
{
    std::mt19937 random(1234);
    // 37 is not a multiple of 2, 4 or 8, so a loop that takes vertices in such groups has some
    // left over.
    const uint32_t kVertices = 37;
    // Family 0 has positions only, 1 adds the normal and 2 the normal and tangent. With 0 to 5
    // extra words this gives 18 layouts.
    for (int family = 0; family < 3; ++family)
    {
        for (uint32_t words = 0; words <= 5; ++words)
        {
            const bool normal = family >= 1;
            const bool tangent = family == 2;
            // Position, [normal], extra words, [tangent].
            const uint32_t extraOffset = normal ? 24 : 12;
            const uint32_t tangentOffset = extraOffset + 4 * words;
            // With normal, tangent and 5 extra words, the extra words start at 24, the tangent at
            // 24 + 20 = 44 and the stride is 60.
            const uint32_t stride = tangentOffset + (tangent ? 16 : 0);
            const std::vector<float> source = RandomFloats(random, size_t(kVertices) * stride / 4);
            const Matrix4x4f matrix = RandomMatrix(random);
            const uint32_t outStride = stride;
            const uint8_t* extra = words != 0 ? Bytes(source) + extraOffset : nullptr;
            const uint64_t extraInfo = MakeExtraInfo(4 * words, stride);
            const int32_t normalOffset = normal ? 12 : -1;
            const int32_t tangentAt = tangent ? int32_t(tangentOffset) : -1;
            // Without this check a layout that falls back to the scalar loop would be compared
            // with itself and pass.
            ASSERT_TRUE(TransformVerticesUsesKernel(normalOffset, tangentAt, stride, extra, extraInfo, 0));

            std::vector<uint8_t> vector(size_t(kVertices) * outStride + 4, kCanary);
            std::vector<uint8_t> scalar(vector.size(), kCanary);
            TransformVertices(vector.data(), matrix, kVertices, Bytes(source), normalOffset, tangentAt,
                              stride, extra, extraInfo, 0);
            TransformVerticesScalar(scalar.data(), matrix, kVertices, Bytes(source), normalOffset, tangentAt,
                                    stride, extra, extraInfo, 0);
            // Compares bytes, not floats, so even a difference in the last bit or in the sign of a
            // zero fails.
            EXPECT_EQ(vector, scalar) << "family " << family << ", " << words << " words";
            // The comparison above would miss both versions overrunning in the same way, so the
            // canary is checked by itself.
            EXPECT_EQ(vector[size_t(kVertices) * outStride], kCanary);
        }
    }
}

TEST(TransformVerticesTests, PathChoiceByLayout)
{
    // The query receives no vertex pointer; this array just provides a non-null address for the
    // extra words.
    const std::vector<float> vertex(32, 0.0f);
    const uint8_t* base = Bytes(vertex);
    const struct
    {
        const char* layout;
        int32_t normalOffset;
        int32_t tangentOffset;
        uint32_t stride;
        const uint8_t* extra;
        uint64_t extraInfo;
        uint32_t flags;
        bool vector;
    } cases[] = {
        {"5 extra words in the vertex", 12, -1, 44, base + 24, MakeExtraInfo(20, 44), 0, true},
        {"6 extra words", 12, -1, 48, base + 24, MakeExtraInfo(24, 48), 0, false},
        {"extra words in another stream", 12, -1, 24, base + 24, MakeExtraInfo(8, 8), 0, false},
        {"tangent without normal", -1, 12, 28, nullptr, 0, 0, false},
        {"tangent with normal", 12, 24, 40, nullptr, 0, 0, true},
        {"normal not after the position", 16, -1, 28, nullptr, 0, 0, false},
        {"a fill", -1, -1, 12, nullptr, 0, kTransformFillColor, false},
        {"inverse transpose normals", 12, -1, 24, nullptr, 0, kTransformInverseTransposeNormals, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TransformVerticesUsesKernel(c.normalOffset, c.tangentOffset, c.stride, c.extra, c.extraInfo,
                                              c.flags),
                  c.vector)
            << c.layout;
}

TEST(TransformVerticesTests, FillsAndScalarLayouts)
{
    Matrix4x4f translate;
    translate.SetTranslate(Vector3f(1, 2, 3));
    // Source: position, uv (2 floats), tangent (4 floats).
    const std::vector<float> source = {1, 1, 1, 0.25f, 0.75f, 0, 1, 0, -1};
    const uint8_t* base = Bytes(source);
    const struct
    {
        const char* layout;
        int32_t tangentOffset;
        const uint8_t* extra;
        uint64_t extraInfo;
        uint32_t flags;
        std::vector<float> expected; // NaN marks the white colour word
    } cases[] = {
        {"colour filled into a format that needs it", -1, nullptr, 0, kTransformFillColor, {2, 3, 4, NAN}},
        {"normal, colour, uv and tangent filled",
         -1,
         base + 12,
         MakeExtraInfo(8, 36),
         kTransformFillNormal | kTransformFillColor | kTransformFillUV | kTransformFillTangent,
         {2, 3, 4, 0, 0, 1, NAN, 0, 0, 0.25f, 0.75f, 1, 0, 0, 1}},
        {"tangent without a normal",
         20,
         base + 12,
         MakeExtraInfo(8, 36),
         0,
         {2, 3, 4, 0.25f, 0.75f, 0, 1, 0, -1}},
    };
    for (const auto& c : cases)
    {
        // Sized by the expected words, since fills make the output longer than the source: the
        // second case grows from 9 words to 15.
        std::vector<uint8_t> out(c.expected.size() * 4 + 4, kCanary);
        TransformVertices(out.data(), translate, 1, base, -1, c.tangentOffset, 36, c.extra, c.extraInfo,
                          c.flags);
        for (size_t i = 0; i < c.expected.size(); ++i)
        {
            // White is the word 0xFFFFFFFF, which read as a float is NaN and never equals
            // anything, so it is compared as an integer.
            if (std::isnan(c.expected[i]))
            {
                uint32_t word;
                std::memcpy(&word, out.data() + 4 * i, 4);
                EXPECT_EQ(word, 0xFFFFFFFFu) << c.layout;
            }
            else
            {
                EXPECT_EQ(FloatAt(out, 4 * i), c.expected[i]) << c.layout << " word " << i;
            }
        }
        EXPECT_EQ(out[c.expected.size() * 4], kCanary) << c.layout;
    }
}

TEST(TransformVerticesTests, InverseTransposeKeepsNormalsPerpendicularWithoutRenormalising)
{
    Matrix4x4f scale;
    // Doubling x makes the inverse transpose halve x in the normal, giving (n / 2, n, 0). Its dot
    // product with (2, -1, 0) is n - n = 0.
    scale.SetScale(Vector3f(2, 1, 1));
    // A surface x + y = 0: normal (1, 1, 0) / sqrt 2, direction along it (1, -1, 0).
    const float n = 1.0f / std::sqrt(2.0f);
    const std::vector<float> source = {0, 0, 0, n, n, 0};
    std::vector<uint8_t> out(24);
    TransformVertices(out.data(), scale, 1, Bytes(source), 12, -1, 24, nullptr, 0,
                      kTransformInverseTransposeNormals);
    const Vector3f normal(FloatAt(out, 12), FloatAt(out, 16), FloatAt(out, 20));
    const Vector3f surfaceDirection(2, -1, 0); // (1, -1, 0) scaled
    EXPECT_NEAR(Dot(normal, surfaceDirection), 0.0f, 1e-6f);
    // The length is about 0.79 and not 1, which shows that the result was not normalised again.
    EXPECT_NEAR(Magnitude(normal), std::sqrt(0.25f + 1.0f) * n, 1e-6f);

    // The plain 3 x 3 part does not keep it perpendicular.
    TransformVertices(out.data(), scale, 1, Bytes(source), 12, -1, 24, nullptr, 0, 0);
    const Vector3f plain(FloatAt(out, 12), FloatAt(out, 16), FloatAt(out, 20));
    // Here the normal becomes (2n, n, 0), and the dot product is 4n - n = 3n, about 2.12.
    EXPECT_GT(std::fabs(Dot(plain, surfaceDirection)), 0.5f);
}
