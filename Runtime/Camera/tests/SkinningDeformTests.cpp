/*
 * Runs the CPU mesh deformation on inputs small enough to work out by hand, then compares its
 * vector kernels with the generic loop on random data. Most tests fill a SkinningJobData with
 * pointers, strides, offsets and weights, pass it to DeformSkinnedMesh and read the result from
 * their own output array. The job only points at source, output and blend shape data, so those
 * must outlive the call. RecalculateNormals is called directly on raw position and index arrays.
 * Output arrays often start at an odd value, so that a float nobody wrote stands out.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "Runtime/Meshes/Mesh/CalculateNormals.h"
#include "Runtime/Camera/SkinningJobData.h"
#include "Runtime/Meshes/Mesh/Mesh.h"

namespace
{
// Pairs SkinningJobData::Create with Destroy, so the job is handed back however the owning scope
// is left.
struct JobDeleter
{
    void operator()(SkinningJobData* job) const { SkinningJobData::Destroy(job); }
};
using JobPtr = std::unique_ptr<SkinningJobData, JobDeleter>;

// A one-frame channel (full weight 100) moving vertex 0 by (0, 0, 1), then
// a channel of two frames (full weights 50 and 100) moving it by (1, 0, 0)
// and (0, 1, 0). Every array is sized exactly and the two-frame channel is
// last, so a frame read past that channel is a read past the allocation.
struct TwoChannelShapes
{
    TwoChannelShapes() : data(kMemTempAlloc)
    {
        data.vertices.resize_initialized(3);
        data.shapes.resize_initialized(3);
        data.channels.resize_initialized(2);
        data.fullWeights.resize_initialized(3);
        const Vector3f deltas[3] = {Vector3f(0, 0, 1), Vector3f(1, 0, 0), Vector3f(0, 1, 0)};
        const float fullWeights[3] = {100.0f, 50.0f, 100.0f};
        // Shape i owns exactly vertex i and full weight i, so one counter fills all three arrays.
        // The channels then pick ranges of shapes: channel 1 starts at frame 1 with two frames,
        // which gives shapes 1 and 2 with full weights 50 and 100.
        for (uint32_t i = 0; i < 3; ++i)
        {
            data.vertices[i] = BlendShapeVertex{};
            data.vertices[i].vertex = deltas[i];
            data.vertices[i].index = 0;
            data.shapes[i].firstVertex = i;
            data.shapes[i].vertexCount = 1;
            data.fullWeights[i] = fullWeights[i];
        }
        data.channels[0].frameIndex = 0;
        data.channels[0].frameCount = 1;
        data.channels[1].frameIndex = 1;
        data.channels[1].frameCount = 2;
    }
    BlendShapeData data;
};

// Deforms a single vertex at the origin without bones, so the returned position is the blend shape
// offset itself. The output starts at -9, so a run that writes nothing can't pass for a zero
// offset; even the case below the threshold must write the source position.
Vector3f DeformWithWeights(const BlendShapeData& data, float first, float second)
{
    const float source[3] = {0, 0, 0};
    float output[3] = {-9, -9, -9};
    JobPtr job(SkinningJobData::Create(0, 2));
    job->sourceVertices = reinterpret_cast<const uint8_t*>(source);
    job->outputVertices = output;
    // A vertex is a position alone: three floats, 12 bytes.
    job->sourceStride = job->outputStride = 12;
    job->vertexCount = 1;
    job->blendShapeWeightCount = 2;
    job->blendShapeWeights[0] = first;
    job->blendShapeWeights[1] = second;
    job->blendShapeData = &data;
    DeformSkinnedMesh(*job);
    return Vector3f(output[0], output[1], output[2]);
}
} // namespace

TEST(SkinningDeformTest, BlendShapeWeightsPickAndBlendFrames)
{
    TwoChannelShapes shapes;
    // Between two frames the share of the later one is (75 - 50) / (100 - 50) = 0.5, and the
    // earlier one gets the rest. Below the first frame the share is weight / full weight, so 25 /
    // 50 = 0.5. The last case also shows that channels add up: (0, 0, 1) from the first plus (0,
    // 1, 0) from the second.
    struct Case
    {
        float first, second;
        Vector3f expected;
    } const cases[] = {
        {0.00005f, 0.00005f, Vector3f(0, 0, 0)}, // below the threshold: nothing
        {100.0f, 0.0f, Vector3f(0, 0, 1)},       // the full weight applies the frame fully
        {50.0f, 0.0f, Vector3f(0, 0, 0.5f)},
        {0.0f, 25.0f, Vector3f(0.5f, 0, 0)}, // below the first frame: that frame scaled
        {0.0f, 50.0f, Vector3f(1, 0, 0)},
        {0.0f, 75.0f, Vector3f(0.5f, 0.5f, 0)}, // between 50 and 100: each at 0.5
        {0.0f, 100.0f, Vector3f(0, 1, 0)},
        {200.0f, 150.0f, Vector3f(0, 1, 1)}, // above the last frame: it applies fully
    };
    for (const Case& c : cases)
    {
        const Vector3f result = DeformWithWeights(shapes.data, c.first, c.second);
        EXPECT_NEAR(result.x, c.expected.x, 1e-6f) << c.first << " " << c.second;
        EXPECT_NEAR(result.y, c.expected.y, 1e-6f) << c.first << " " << c.second;
        EXPECT_NEAR(result.z, c.expected.z, 1e-6f) << c.first << " " << c.second;
    }
}

// Weight 75 mixes shapes 1 and 2 at 0.5 each, but only shape 2 carries normals. Its delta (0, 0,
// 2) at 0.5 adds 1 to the normal's z, and shape 1 adds nothing. The expected 1 also fixes that the
// sum (0, 1, 1) is not normalised here, which would give about 0.707.
TEST(SkinningDeformTest, BlendShapeNormalsFollowOnlyWhenTheJobAndTheFrameHaveThem)
{
    TwoChannelShapes shapes;
    shapes.data.vertices[2].normal = Vector3f(0, 0, 2);
    shapes.data.shapes[2].hasNormals = true;
    const float source[6] = {0, 0, 0, 0, 1, 0};
    for (bool jobNormals : {false, true})
    {
        // Cleared again for each round, so the second can't pass on floats left by the first.
        float output[6] = {};
        JobPtr job(SkinningJobData::Create(0, 2));
        job->sourceVertices = reinterpret_cast<const uint8_t*>(source);
        job->outputVertices = output;
        job->sourceStride = job->outputStride = 24;
        job->normalOffset = 12;
        job->hasNormals = jobNormals;
        job->vertexCount = 1;
        job->blendShapeWeightCount = 2;
        job->blendShapeWeights[0] = 0.0f;
        job->blendShapeWeights[1] = 75.0f;
        job->blendShapeData = &shapes.data;
        DeformSkinnedMesh(*job);
        // Float 1 is the position's y, which moves whatever the job says about normals; float 5 is
        // the normal's z, which moves only when the job has them.
        EXPECT_FLOAT_EQ(output[1], 0.5f);
        EXPECT_FLOAT_EQ(output[5], jobNormals ? 1.0f : 0.0f);
    }
}

// A job made for no bones and no weights still has skinMatrices[0], which starts as identity.
// Given scale (2, 3, 4) and translation (10, 20, 30), the point (1, 1, 1) must come out as (2, 3,
// 4): the 3x3 part is applied and the translation is not. Normal and tangent come through
// unchanged, although the scale is uneven.
TEST(SkinningDeformTest, NoBonesNoShapesTurnsPositionsByTheReservedMatrixOnly)
{
    // Position, normal, tangent (40 bytes).
    const float source[10] = {1, 1, 1, 0, 1, 0, 1, 0, 0, -1};
    float output[10] = {};
    JobPtr job(SkinningJobData::Create(0, 0));
    Matrix4x4f& reserved = job->skinMatrices[0];
    EXPECT_EQ(std::memcmp(reserved.m_Data, Matrix4x4f::identity.m_Data, sizeof(reserved.m_Data)), 0);
    reserved.SetScale(Vector3f(2, 3, 4));
    reserved.SetPosition(Vector3f(10, 20, 30));
    job->sourceVertices = reinterpret_cast<const uint8_t*>(source);
    job->outputVertices = output;
    // 12 bytes of position, 12 of normal and 16 of tangent, hence the offsets 12 and 24 below.
    job->sourceStride = job->outputStride = 40;
    job->normalOffset = 12;
    job->tangentOffset = 24;
    job->hasNormals = job->hasTangents = true;
    job->vertexCount = 1;
    DeformSkinnedMesh(*job);
    const float expected[10] = {2, 3, 4, 0, 1, 0, 1, 0, 0, -1};
    for (int i = 0; i < 10; ++i)
        EXPECT_FLOAT_EQ(output[i], expected[i]) << i;
}

// The main check is that the call returns without writing through the null output. The expectation
// confirms that Create left the pointer null, since nothing here sets it.
TEST(SkinningDeformTest, MissingOutputDoesNothing)
{
    const float source[3] = {1, 2, 3};
    JobPtr job(SkinningJobData::Create(0, 0));
    job->sourceVertices = reinterpret_cast<const uint8_t*>(source);
    job->sourceStride = job->outputStride = 12;
    job->vertexCount = 1;
    DeformSkinnedMesh(*job);
    EXPECT_EQ(job->outputVertices, nullptr);
}

namespace
{
// Random matrices, vertices and influences for comparing kernels. skinData points into one of the
// struct's own vectors, so a copy would still refer to the original's table; use an instance where
// it was built.
struct RandomSkin
{
    RandomSkin(int bonesPerVertex, int channels, uint32_t vertexCount, uint32_t seed)
    {
        std::mt19937 random(seed);
        std::uniform_real_distribution<float> value(-2.0f, 2.0f);
        std::uniform_int_distribution<int32_t> bone(0, kBones - 1);
        // Each float is random, so these are not proper transforms. That is enough, because the
        // tests compare two ways of computing the same product and not its meaning.
        for (Matrix4x4f& m : bones)
            for (float& f : m.m_Data)
                f = value(random);
        // Channels 0 is position only (12 bytes), 1 adds a normal (24), and 2 adds a four-float
        // tangent as well (40).
        stride = channels == 0 ? 12 : (channels == 1 ? 24 : 40);
        vertices.resize(size_t(vertexCount) * stride / 4);
        for (float& f : vertices)
            f = value(random);
        // All three influence tables are filled whichever one is used, so the choice of bone count
        // doesn't change how many random values are drawn.
        for (uint32_t v = 0; v < vertexCount; ++v)
        {
            one.push_back(bone(random));
            BoneInfluence2 two{};
            BoneInfluence four{};
            float sum2 = 0, sum4 = 0;
            for (int j = 0; j < 2; ++j)
                sum2 += two.weight[j] = std::abs(value(random)), two.boneIndex[j] = bone(random);
            for (int j = 0; j < 4; ++j)
                sum4 += four.weight[j] = std::abs(value(random)), four.boneIndex[j] = bone(random);
            // Weights must sum to 1 per vertex: 1.5 and 0.5 become 0.75 and 0.25.
            for (float& w : two.weight)
                w /= sum2;
            for (float& w : four.weight)
                w /= sum4;
            twos.push_back(two);
            fours.push_back(four);
        }
        // The pointer has lost its type, so the table must match bonesPerVertex: int32_t indices
        // for 1, BoneInfluence2 for 2, BoneInfluence for 4. It is taken after the loop because
        // push_back can move a vector's storage.
        skinData = bonesPerVertex == 1
                       ? static_cast<const void*>(one.data())
                       : (bonesPerVertex == 2 ? static_cast<const void*>(twos.data()) : fours.data());
    }
    static constexpr int kBones = 8;
    Matrix4x4f bones[kBones];
    uint32_t stride = 0;
    std::vector<float> vertices;
    std::vector<int32_t> one;
    std::vector<BoneInfluence2> twos;
    std::vector<BoneInfluence> fours;
    const void* skinData = nullptr;
};
} // namespace

TEST(SkinningDeformTest, EveryVectorKernelEqualsTheGenericLoop)
{
    // An odd count leaves one vertex over for a kernel that takes them in groups of 2, 4 or 8, so
    // the tail is compared too.
    const uint32_t count = 257;
    for (int bonesPerVertex : {1, 2, 4})
    {
        for (int channels = 0; channels < 3; ++channels)
        {
            // The seed differs for each of the nine combinations, from 20 for one bone and
            // channels 0 to 31 for four bones and channels 2.
            RandomSkin skin(bonesPerVertex, channels, count, 17u + bonesPerVertex * 3 + channels);
            // Both start at the same -7, so a float written by only one of the two loops shows up
            // as a difference.
            std::vector<float> vector(skin.vertices.size(), -7.0f), generic(skin.vertices.size(), -7.0f);
            const uint8_t* source = reinterpret_cast<const uint8_t*>(skin.vertices.data());
            ASSERT_TRUE(SkinVerticesVector(bonesPerVertex, channels, skin.bones, source, skin.stride,
                                           reinterpret_cast<uint8_t*>(vector.data()), skin.stride,
                                           skin.skinData, count, 12, 24));
            SkinVerticesGeneric(bonesPerVertex, channels, skin.bones, source, skin.stride,
                                reinterpret_cast<uint8_t*>(generic.data()), skin.stride, skin.skinData, count,
                                12, 24);
            // The tolerance grows with the value: 1e-4 near zero, 1e-3 for a result of 9. The two
            // loops may round differently.
            for (size_t i = 0; i < vector.size(); ++i)
                ASSERT_NEAR(vector[i], generic[i], 1e-4f * (1.0f + std::abs(generic[i])))
                    << bonesPerVertex << " bones, channels " << channels << ", float " << i;
        }
    }
}

TEST(SkinningDeformTest, UnpackedLayoutsTakeTheGenericLoopAndKeepOtherBytes)
{
    // Position, normal, uv in 32 bytes: no vector kernel takes it.
    RandomSkin skin(2, 1, 5, 99);
    // Eight floats per vertex: six copied from the packed skin, then the vertex number and 0.5 as
    // marks in the uv.
    std::vector<float> source(5 * 8);
    for (uint32_t v = 0; v < 5; ++v)
    {
        std::memcpy(&source[v * 8], &skin.vertices[v * 6], 24);
        source[v * 8 + 6] = float(v);
        source[v * 8 + 7] = 0.5f;
    }
    // The output is null, so the kernel has to turn down the 32-byte stride before it writes
    // anything.
    EXPECT_FALSE(SkinVerticesVector(2, 1, skin.bones, reinterpret_cast<const uint8_t*>(source.data()), 32,
                                    nullptr, 32, skin.skinData, 5, 12, 0));
    // The output starts at -1, so marks found there at the end must have been carried over from
    // the source by the job.
    std::vector<float> output(source.size(), -1.0f), packed(5 * 6, -1.0f);
    JobPtr job(SkinningJobData::Create(RandomSkin::kBones, 0));
    std::memcpy(job->skinMatrices, skin.bones, sizeof(skin.bones));
    job->boneCount = RandomSkin::kBones;
    job->bonesPerVertex = 2;
    job->boneWeights = skin.skinData;
    job->sourceVertices = reinterpret_cast<const uint8_t*>(source.data());
    job->outputVertices = output.data();
    job->sourceStride = job->outputStride = 32;
    job->normalOffset = 12;
    job->hasNormals = true;
    job->vertexCount = 5;
    DeformSkinnedMesh(*job);
    // The same vertices in the packed 24-byte layout, which the vector kernel does take, serve as
    // the reference for the generic path.
    SkinVerticesVector(2, 1, skin.bones, reinterpret_cast<const uint8_t*>(skin.vertices.data()), 24,
                       reinterpret_cast<uint8_t*>(packed.data()), 24, skin.skinData, 5, 12, 24);
    for (uint32_t v = 0; v < 5; ++v)
    {
        for (int i = 0; i < 6; ++i)
            EXPECT_NEAR(output[v * 8 + i], packed[v * 6 + i], 1e-4f * (1.0f + std::abs(packed[v * 6 + i])));
        EXPECT_EQ(output[v * 8 + 6], float(v));
        EXPECT_EQ(output[v * 8 + 7], 0.5f);
    }
}

TEST(SkinningDeformTest, RecalculatedNormalsSkipDegenerateTrianglesAndUnusedVertices)
{
    const float positions[4][3] = {{0, 0, 0}, {2, 0, 0}, {0, 1, 0}, {5, 5, 5}};
    // A proper triangle, one with a repeated index, and one past the vertices.
    const uint32_t triangles[9] = {0, 1, 2, 0, 0, 1, 0, 1, 7};
    // Four floats per normal with a stride of 16: the fourth is padding that must keep its 9,
    // while the first three must be overwritten even for a vertex no triangle uses.
    float normals[4][4];
    for (auto& n : normals)
        n[0] = n[1] = n[2] = n[3] = 9.0f;
    RecalculateNormals(reinterpret_cast<const uint8_t*>(positions), 12, triangles, 4, 3,
                       reinterpret_cast<uint8_t*>(normals), 16);
    // Edges (2, 0, 0) and (0, 1, 0) have the cross product (0, 0, 2), normalised to (0, 0, 1). The
    // triangle with index 7 must be dropped whole, since there are only four vertices to read.
    for (int v = 0; v < 3; ++v)
    {
        EXPECT_FLOAT_EQ(normals[v][0], 0.0f);
        EXPECT_FLOAT_EQ(normals[v][1], 0.0f);
        EXPECT_FLOAT_EQ(normals[v][2], 1.0f);
        EXPECT_EQ(normals[v][3], 9.0f);
    }
    // Vertex 3 has no triangle, so its sum is zero; it must stay a zero vector and not turn into
    // NaN through a division by zero length.
    EXPECT_EQ(normals[3][0], 0.0f);
    EXPECT_EQ(normals[3][1], 0.0f);
    EXPECT_EQ(normals[3][2], 0.0f);
}

// A cross product is as long as twice the triangle's area, so summing the products before
// normalising weights them by area: 16 for the big triangle against 1 for the small one. Equal
// weights would give about 0.707 on both axes instead of about 0.062 and 0.998.
TEST(SkinningDeformTest, LargerTrianglesWeighMore)
{
    // Two triangles at vertex 0: a big one in the xy plane, a small one in xz.
    const float positions[5][3] = {{0, 0, 0}, {4, 0, 0}, {0, 4, 0}, {1, 0, 0}, {0, 0, -1}};
    const uint32_t triangles[6] = {0, 1, 2, 0, 3, 4};
    float normals[5][3] = {};
    RecalculateNormals(reinterpret_cast<const uint8_t*>(positions), 12, triangles, 5, 2,
                       reinterpret_cast<uint8_t*>(normals), 12);
    // (0, 0, 16) + (0, 1, 0), normalised.
    const float length = std::sqrt(16.0f * 16.0f + 1.0f);
    EXPECT_NEAR(normals[0][1], 1.0f / length, 1e-6f);
    EXPECT_NEAR(normals[0][2], 16.0f / length, 1e-6f);
}
