/*
 * Runs the transform kernels on one vertex and checks the packed output: how many bytes were
 * written, found from the returned end pointer, and the values at fixed offsets.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Runtime/Gfx/VertexData/VertexTransform.h"

namespace
{
// Source vertex: position, normal, tangent (10 floats).
const float kSource[10] = {1, 2, 3, 0, 1, 0, 1, 0, 0, -1};
constexpr uint32_t kStride = sizeof(kSource);

// Starts from the default matrix and relies on it being the identity. The source point (1, 2, 3)
// becomes (11, 4, 3).
Matrix4x4f TranslateAndScaleY()
{
    Matrix4x4f matrix;
    matrix.Get(0, 3) = 10.0f;
    matrix.Get(1, 1) = 2.0f;
    return matrix;
}
} // namespace

// The missing normal becomes (0, 0, 1) and the colour white. The extra words start at 12 + 12 + 4
// + 8 = 36, and the tangent follows them at 44.
TEST(VertexTransform, TangentsKernelWritesDefaultsAndExtraWordsInOrder)
{
    const uint32_t extra[2] = {0xAABBCCDD, 0x11223344};
    uint8_t out[64] = {};
    const uint8_t* end =
        TransformVerticesTangents(out, TranslateAndScaleY(), 1, reinterpret_cast<const uint8_t*>(kSource), 24,
                                  kStride, reinterpret_cast<const uint8_t*>(extra), 8, 8,
                                  kTransformDefaultNormal | kTransformDefaultColor | kTransformDefaultUV);
    // position 12, normal 12, colour 4, uv 8, extra 8, tangent 16
    ASSERT_EQ(end - out, 60);
    float floats[6];
    std::memcpy(floats, out, 24);
    EXPECT_EQ(std::vector<float>(floats, floats + 6), (std::vector<float>{11, 4, 3, 0, 0, 1}));
    EXPECT_EQ(out[24], 0xFF);
    uint32_t word;
    std::memcpy(&word, out + 36, 4);
    EXPECT_EQ(word, extra[0]);
    float tangent[4];
    std::memcpy(tangent, out + 44, 16);
    EXPECT_EQ(std::vector<float>(tangent, tangent + 4), (std::vector<float>{1, 0, 0, -1}));
}

// The normal (0, 1, 0) is halved to 0.5 and must stay that length. With no defaults or extra data,
// the output is 12 + 12 + 16 = 40 bytes.
TEST(VertexTransform, NormalsKernelUsesTheNormalMatrixWithoutRenormalising)
{
    uint8_t out[64] = {};
    Matrix4x4f normalMatrix;
    normalMatrix.Get(1, 1) = 0.5f;
    const uint8_t* end = TransformVerticesNormalsTangents(out, TranslateAndScaleY(), normalMatrix, 1,
                                                          reinterpret_cast<const uint8_t*>(kSource), 12, 24,
                                                          kStride, nullptr, 8, 8, 0);
    ASSERT_EQ(end - out, 40);
    float normal[3];
    std::memcpy(normal, out + 12, 12);
    EXPECT_EQ(normal[1], 0.5f);
    EXPECT_EQ(TransformPoint3(TranslateAndScaleY(), Vector3f(1, 1, 1)), Vector3f(11, 2, 1));
}
