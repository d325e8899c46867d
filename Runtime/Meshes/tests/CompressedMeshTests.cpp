/*
 * Checks CompressedMesh by encoding small meshes, looking at the packed vectors and decoding them
 * into a second mesh, where values are compared within the error of the bit sizes. Several tests
 * change the record between Encode and Decode, or fill it by hand, to reach input such as short
 * weight lists, normals too long for the unit circle, two uv sets without a description, and
 * damaged counts. Decode must either fill the target or reject the record and leave the target
 * unchanged.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Runtime/Meshes/Compression/CompressedMesh.h"
#include "Runtime/Meshes/tests/MeshTestSupport.h"
#include "Testing/LogCapture.h"

namespace
{
class CompressedMeshTest : public MeshTest
{
protected:
    // A mesh of `count` vertices with skin weights `weights` on every vertex.
    Mesh& SkinnedMesh(const BoneInfluence& influence, uint32_t count = 2)
    {
        Mesh& mesh = MeshWithVertices(count);
        mesh.GetSharedMeshData().GetBoneWeights().resize_fill(count, influence);
        return mesh;
    }
    std::vector<uint32_t> Ints(const PackedBitVector& v)
    {
        // The output is sized first because LoadInts is given no length.
        std::vector<uint32_t> out(v.m_NumItems);
        EXPECT_TRUE(v.LoadInts(out.data()));
        return out;
    }
};
} // namespace

TEST_F(CompressedMeshTest, EncodesAndDecodesSkinWeightsIn31sts)
{
    struct Case
    {
        BoneInfluence in;
        std::vector<uint32_t> weights;
        std::vector<uint32_t> bones;
        BoneInfluence out;
    };
    // A vertex's weights add up to 31, and storing stops once that sum is reached or three are
    // written. For 0.4, 0.3, 0.2, 0.1 the stored values are 12, 9 and 6; the fourth is the rest,
    // 31 - 27 = 4, yet its bone is still stored. A single weight of 31 ends the vertex at once, so
    // bones 5, 6 and 7 come back as 0. All-zero weights come back as full weight on the first
    // bone.
    const Case cases[] = {
        {{{1, 0, 0, 0}, {4, 5, 6, 7}}, {31}, {4}, {{1, 0, 0, 0}, {4, 0, 0, 0}}},
        {{{0.4f, 0.3f, 0.2f, 0.1f}, {1, 2, 3, 4}},
         {12, 9, 6},
         {1, 2, 3, 4},
         {{12 / 31.0f, 9 / 31.0f, 6 / 31.0f, 4 / 31.0f}, {1, 2, 3, 4}}},
        {{{0.5f, 0.5f, 0, 0}, {8, 9, 0, 0}},
         {15, 16},
         {8, 9},
         {{15 / 31.0f, 16 / 31.0f, 0, 0}, {8, 9, 0, 0}}},
        {{{0, 0, 0, 0}, {3, 1, 1, 1}}, {31}, {3}, {{1, 0, 0, 0}, {3, 0, 0, 0}}},
    };
    for (const Case& c : cases)
    {
        Mesh& mesh = SkinnedMesh(c.in, 1);
        CompressedMesh record;
        record.Encode(mesh, *GetMeshCompressionBitSizes(2));
        EXPECT_EQ(Ints(record.m_Weights), c.weights);
        EXPECT_EQ(Ints(record.m_BoneIndices), c.bones);

        // A fresh mesh has no skin of its own, so the weights compared below can only come from
        // the record.
        Mesh& target = NewMesh();
        ASSERT_TRUE(record.Decode(target));
        ASSERT_EQ(target.GetSharedMeshData().GetBoneWeights().size(), 1u);
        const BoneInfluence& got = target.GetSharedMeshData().GetBoneWeights()[0];
        for (int i = 0; i < 4; ++i)
        {
            // The expected values are themselves 31sts, so rounding against the input weights does
            // not enter and a near-exact comparison holds.
            EXPECT_FLOAT_EQ(got.weight[i], c.out.weight[i]) << i;
            EXPECT_EQ(got.boneIndex[i], c.out.boneIndex[i]) << i;
        }
    }
}

TEST_F(CompressedMeshTest, SkinBeyondAShortWeightListIsZero)
{
    Mesh& mesh = SkinnedMesh({{1, 0, 0, 0}, {2, 0, 0, 0}}, 3);
    CompressedMesh record;
    record.Encode(mesh, *GetMeshCompressionBitSizes(1));
    // Only the first vertex's weight and bone remain.
    const uint32_t one = 31, bone = 2;
    // Both lists are cut together: the bone count must fit the weights or Decode rejects the
    // record. One weight of 31 completes a vertex and needs just one bone.
    record.m_Weights.Clear();
    record.m_Weights.StoreInts(&one, 1);
    record.m_BoneIndices.Clear();
    record.m_BoneIndices.StoreInts(&bone, 1);
    Mesh& target = NewMesh();
    ASSERT_TRUE(record.Decode(target));
    const dynamic_array<BoneInfluence>& skin = target.GetSharedMeshData().GetBoneWeights();
    // The vertex count comes from the positions, so three entries are expected although only one
    // has data.
    ASSERT_EQ(skin.size(), 3u);
    EXPECT_EQ(skin[0].weight[0], 1.0f);
    // The missing vertices must be cleared to zero and not be given full weight on bone 0, as a
    // vertex encoded from all-zero weights is.
    for (int v = 1; v < 3; ++v)
        for (int i = 0; i < 4; ++i)
        {
            EXPECT_EQ(skin[v].weight[i], 0.0f);
            EXPECT_EQ(skin[v].boneIndex[i], 0);
        }
}

TEST_F(CompressedMeshTest, NormalsKeepTheSignOfZ)
{
    Mesh& mesh = MeshWithVertices(3);
    const Vector3f normals[] = {Vector3f(0, 0, -1), Vector3f(0.6f, 0, 0.8f), Vector3f(0, 1, 0)};
    mesh.SetNormals(normals, 3);
    CompressedMesh record;
    record.Encode(mesh, *GetMeshCompressionBitSizes(1));
    // The sign is 1 only for z above zero; z = 0 counts as 0, like a negative z.
    EXPECT_EQ(Ints(record.m_NormalSigns), std::vector<uint32_t>({0, 1, 0}));
    Mesh& target = NewMesh();
    ASSERT_TRUE(record.Decode(target));
    const StrideIterator it = target.GetStrideIterator(kShaderChannelNormal, ChannelFormat::Float32, 3);
    ASSERT_NE(it.data, nullptr);
    for (int v = 0; v < 3; ++v)
    {
        const float* n = reinterpret_cast<const float*>(it.data + v * it.stride);
        EXPECT_NEAR(n[0], normals[v].x, 0.01f);
        EXPECT_NEAR(n[1], normals[v].y, 0.01f);
        // z is rebuilt from x and y through a square root, which magnifies their error near z = 0:
        // for (0, 1, 0), a y of 0.9999 already gives a z of about 0.014. Hence the wider
        // tolerance.
        EXPECT_NEAR(n[2], normals[v].z, 0.02f);
    }
    // Exact, because x and y are 0, the lowest stored value, and come back without error; z is
    // then the full unit length.
    EXPECT_EQ(reinterpret_cast<const float*>(it.data)[2], -1.0f);

    // Stored x, y leaving the unit circle come back normalised with z 0.
    record.m_Normals.Clear();
    // The first pair has squared length 0.64 + 0.49 = 1.13, so 1 - x² - y² is negative and has no
    // root. Six floats still make three normals, which keeps the three stored signs matching.
    const float outside[] = {0.8f, 0.7f, 0.0f, 1.0f, 0.0f, 1.0f};
    record.m_Normals.StoreFloats(outside, 6, 0, 1, 16, false);
    ASSERT_TRUE(record.Decode(target));
    // Fetched again because the second Decode may have moved the vertex data.
    const StrideIterator again = target.GetStrideIterator(kShaderChannelNormal, ChannelFormat::Float32, 3);
    const float* n = reinterpret_cast<const float*>(again.data);
    EXPECT_NEAR(n[0], 0.8f / std::sqrt(1.13f), 1e-4f);
    EXPECT_NEAR(n[1], 0.7f / std::sqrt(1.13f), 1e-4f);
    EXPECT_EQ(n[2], 0.0f);
}

TEST_F(CompressedMeshTest, UvChannelsAreDescribedByUvInfo)
{
    const uint32_t n = 4;
    Mesh& mesh = MeshWithVertices(n);
    std::vector<float> uv0, uv2;
    for (uint32_t v = 0; v < n; ++v)
    {
        uv0.insert(uv0.end(), {0.25f * v, 1.0f - 0.25f * v});
        uv2.insert(uv2.end(), {0.1f * v, 0.2f, 0.5f});
    }
    mesh.SetUv(0, uv0.data(), 2, n);
    mesh.SetUv(2, uv2.data(), 3, n);
    CompressedMesh record;
    record.Encode(mesh, *GetMeshCompressionBitSizes(1));
    // One hex digit per uv channel, lowest first: 5 for the two components of uv0, 0 for the
    // absent uv1 and 6 for the three components of uv2.
    EXPECT_EQ(record.m_UVInfo, 0x605u);
    // The channels share one vector: 2 + 3 floats for each of four vertices, 20 in all.
    EXPECT_EQ(record.m_UV.m_NumItems, 5 * n);

    Mesh& target = NewMesh();
    ASSERT_TRUE(record.Decode(target));
    // uv2 must return to its own channel and not move down into the free uv1.
    EXPECT_EQ(target.GetAvailableChannels(), uint32_t(kShaderChannelMaskVertex | kShaderChannelMaskTexCoord0 |
                                                      (1u << kShaderChannelTexCoord2)));
    std::vector<float> back0(2 * n), back2(3 * n);
    target.GetUv(0, back0.data(), 2);
    target.GetUv(2, back2.data(), 3);
    for (size_t i = 0; i < back0.size(); ++i)
        EXPECT_NEAR(back0[i], uv0[i], 1e-4f);
    for (size_t i = 0; i < back2.size(); ++i)
        EXPECT_NEAR(back2[i], uv2[i], 1e-4f);
}

// m_UVInfo is not set here, so the layout has to follow from the count: eight floats for two
// vertices are four per vertex, two sets of two.
TEST_F(CompressedMeshTest, LegacyRecordWithTwoUvSetsGivesUv0AndUv1)
{
    const uint32_t n = 2;
    const float positions[] = {0, 0, 0, 1, 1, 1};
    const float uvs[] = {0.0f, 0.25f, 0.5f, 0.75f, 1.0f, 0.0f, 0.5f, 0.5f};
    CompressedMesh record;
    record.m_Vertices.StoreFloats(positions, 6, 0, 1, 16, false);
    record.m_UV.StoreFloats(uvs, 4 * n, 0, 1, 16, false);
    Mesh& target = NewMesh();
    ASSERT_TRUE(record.Decode(target));
    EXPECT_TRUE(target.GetSharedMeshData().GetVertexData().HasChannel(kShaderChannelTexCoord0));
    EXPECT_TRUE(target.GetSharedMeshData().GetVertexData().HasChannel(kShaderChannelTexCoord1));
    float uv1[4];
    target.GetUv(1, uv1, 2);
    // Shows that the sets lie one after the other: uv1 starts at the fifth float, 1.0. If they
    // alternated per vertex, its first value would be 0.5.
    EXPECT_NEAR(uv1[0], 1.0f, 1e-4f);
    EXPECT_NEAR(uv1[3], 0.5f, 1e-4f);
}

TEST_F(CompressedMeshTest, ColoursOutsideTheUnitRangeStayFloats)
{
    struct Case
    {
        ColorRGBA color;
        ChannelFormat format;
    };
    const Case cases[] = {{ColorRGBA(2.0f, 0.5f, 0.0f, 1.0f), ChannelFormat::Float32},
                          {ColorRGBA(1.0f, 0.5f, 0.0f, 1.0f), ChannelFormat::UNorm8}};
    for (const Case& c : cases)
    {
        Mesh& mesh = MeshWithVertices(2);
        const ColorRGBA colors[] = {c.color, ColorRGBA(0, 0, 0, 0)};
        // Float storage is chosen before the colours go in, so that a red of 2.0 reaches Encode
        // unchanged. Both cases start from this format, so the decoded format depends on the
        // values alone.
        mesh.SetChannelFormat(kShaderChannelColor, ChannelFormat::Float32, 4);
        mesh.SetColors(colors, 2);
        CompressedMesh record;
        record.Encode(mesh, *GetMeshCompressionBitSizes(1));
        Mesh& target = NewMesh();
        ASSERT_TRUE(record.Decode(target));
        EXPECT_EQ(target.GetSharedMeshData().GetVertexData().GetChannel(kShaderChannelColor).GetFormat(),
                  c.format);
        ColorRGBA back[2];
        target.GetColors(back);
        // The tolerance covers the 8-bit case, where one step is 1 / 255, about 0.004.
        EXPECT_NEAR(back[0].r, c.color.r, 0.01f);
        EXPECT_NEAR(back[0].g, c.color.g, 0.01f);
    }
}

TEST_F(CompressedMeshTest, CorruptRecordsLeaveTheMeshAsItWas)
{
    Mesh& source = MeshWithVertices(4);
    const uint16_t indices[] = {0, 1, 2, 2, 3, 0};
    source.SetIndices(indices, 6, 0, kPrimitiveTriangles, Mesh::kIndices16Bit);
    source.GetSharedMeshData().GetBoneWeights().resize_fill(4,
                                                            BoneInfluence{{0.5f, 0.5f, 0, 0}, {1, 2, 0, 0}});
    CompressedMesh good;
    good.Encode(source, *GetMeshCompressionBitSizes(2));
    // The undamaged record must pass first; otherwise the rejections below would prove nothing
    // about the damage.
    ASSERT_TRUE(good.IsConsistent());

    struct Case
    {
        const char* what;
        void (*damage)(CompressedMesh&);
    };
    // Each entry breaks one rule. Ten floats do not divide into positions of three. The forged
    // count wraps in 32 bits to 0x80000003, far more items than the data holds. Eight normal items
    // fit four vertices but have no signs beside them.
    const Case cases[] = {
        {"ten position items", [](CompressedMesh& r) { r.m_Vertices.m_NumItems = 10; }},
        {"a forged count", [](CompressedMesh& r) { r.m_Vertices.m_NumItems = 0x80000001u * 3; }},
        {"a bit size of 200", [](CompressedMesh& r) { r.m_Triangles.m_BitSize = 200; }},
        {"short data", [](CompressedMesh& r) { r.m_Triangles.m_Data.resize_uninitialized(1); }},
        {"normals without signs", [](CompressedMesh& r) { r.m_Normals.m_NumItems = 8; }},
        {"uvs against the info", [](CompressedMesh& r) { r.m_UVInfo = 0x5; }},
        {"an index past the vertices",
         [](CompressedMesh& r)
         {
             // Four vertices allow indices 0 to 3, so 4 is the first one out of range.
             const uint16_t bad[] = {0, 1, 4};
             r.m_Triangles.Clear();
             r.m_Triangles.StoreInts(bad, 3);
         }},
        {"bones against the weights", [](CompressedMesh& r) { r.m_BoneIndices.m_NumItems -= 1; }},
        {"weights for more vertices",
         [](CompressedMesh& r)
         {
             // Each weight of 31 completes a vertex, so five of them describe one vertex more than
             // the mesh has.
             std::vector<uint32_t> weights(5, 31);
             r.m_Weights.Clear();
             r.m_Weights.StoreInts(weights.data(), 5);
         }},
    };
    for (const Case& c : cases)
    {
        // Works on a copy, so one case's damage does not reach the next.
        CompressedMesh record = good;
        if (std::string(c.what) == "uvs against the info")
        {
            // The source mesh has no uvs, so some are added here. The case then sets the info to
            // 0x5, which asks for two floats on each of four vertices, eight in all, against the
            // two stored.
            const float uv[] = {0.0f, 1.0f};
            record.m_UV.StoreFloats(uv, 2, 0, 1, 8, false);
        }
        c.damage(record);
        EXPECT_FALSE(record.IsConsistent()) << c.what;
        // The target differs from the source in both counts, 2 vertices against 4 and no indices
        // against 6, so a Decode that stopped halfway would show up below.
        Mesh& target = MeshWithVertices(2);
        LogCapture capture;
        // Announced before Decode, which logs this message when it rejects the record.
        capture.Expect("Corrupt compressed mesh");
        EXPECT_FALSE(record.Decode(target)) << c.what;
        EXPECT_EQ(target.GetVertexCount(), 2u) << c.what;
        EXPECT_EQ(target.GetIndexCount(), 0u) << c.what;
    }
}

TEST_F(CompressedMeshTest, BitSizesByLevel)
{
    // Levels 0 and 4 have no entry and give null, so a caller must check before dereferencing or
    // stay within 1 to 3. A higher level uses fewer bits: a position component takes 20 at level 1
    // and 10 at level 3.
    EXPECT_EQ(GetMeshCompressionBitSizes(0), nullptr);
    EXPECT_EQ(GetMeshCompressionBitSizes(4), nullptr);
    const MeshCompressionBitSizes* high = GetMeshCompressionBitSizes(3);
    ASSERT_NE(high, nullptr);
    EXPECT_EQ(high->vertex, 10);
    EXPECT_EQ(high->normal, 6);
    EXPECT_EQ(high->uv, 8);
    EXPECT_EQ(high->color, 4);
    EXPECT_EQ(GetMeshCompressionBitSizes(1)->vertex, 20);
}
