/*
 * Checks how particles drawn as meshes are planned into batches and written into vertex and index
 * buffers. The fixture builds fan-shaped meshes, gives them to a renderer and fills the particle
 * arrays by hand. PrepareMeshBatches then turns renderer and particles into a batch table, and
 * WriteMeshParticles fills buffers sized from that table's last batch. The tests read the table
 * and the raw bytes back. Table and buffers are shared members, so a plan has to come before a
 * write, and an old plan is released before a new one.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "Runtime/Gfx/VertexData/SharedMeshData.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Particles/ParticleBillboards.h"
#include "Runtime/Particles/ParticleMeshGeometry.h"
#include "Runtime/Particles/tests/ParticleSystemTestSupport.h"
#include "Testing/LogCapture.h"

namespace
{
// A renderer whose meshes are made here, over particles set by hand.
class MeshParticleTest : public ParticleSystemFixture
{
protected:
    void SetUp() override { m_Renderer = MakeSystem("Meshes").GetRenderer(); }
    void TearDown() override
    {
        // The table and the render arrays are freed before the base teardown. The meshes go last,
        // after the systems whose renderer still points at them.
        ReleaseMeshBatches(m_Table);
        ParticleRenderArrays::Destroy(m_Arrays);
        ParticleSystemFixture::TearDown();
        for (Mesh* mesh : m_Meshes)
            DestroyObjectImmediate(mesh, 0);
        m_Meshes.clear();
    }

    // A fan of `vertices` positions on the unit circle; optional normals,
    // texcoord 0 of `uvDimension` components and colours.
    Mesh& MakeMesh(uint32_t vertices, bool normals, int uvDimension, const ColorRGBA32* color = nullptr)
    {
        Mesh* mesh =
            static_cast<Mesh*>(ProduceObject(Mesh::kClassID, 0, kMemBaseObject, kCreationModeRegister));
        m_Meshes.push_back(mesh);
        std::vector<Vector3f> positions(vertices);
        for (uint32_t v = 0; v < vertices; ++v)
            positions[v] = Vector3f(std::cos(0.01f * v), std::sin(0.01f * v), 0.0f);
        positions[0] = Vector3f(1.0f, 0.0f, 0.0f);
        mesh->SetVertices(positions.data(), vertices);
        if (normals)
        {
            std::vector<Vector3f> n(vertices, Vector3f(0.0f, 0.0f, 1.0f));
            mesh->SetNormals(n.data(), vertices);
        }
        if (uvDimension > 0)
        {
            std::vector<float> uv(static_cast<size_t>(vertices) * uvDimension, 0.5f);
            mesh->SetUv(0, uv.data(), uvDimension, vertices);
        }
        if (color != nullptr)
        {
            std::vector<ColorRGBA32> colors(vertices, *color);
            mesh->SetColors32(colors.data(), vertices);
        }
        std::vector<uint16_t> indices;
        // Steps by two, so triangles share only vertex 0: 4 vertices give the one triangle 0, 1, 2
        // and leave vertex 3 unused, 8 vertices give three triangles. An even count n gives n / 2
        // * 3 - 3 indices, which is 747 for 500; the sorting test relies on this. Indices are
        // 16-bit, so a mesh cannot have more than 65536 vertices here.
        for (uint32_t v = 1; v + 1 < vertices; v += 2)
            indices.insert(indices.end(), {0, static_cast<uint16_t>(v), static_cast<uint16_t>(v + 1)});
        mesh->SetSubMeshCount(1, false);
        EXPECT_TRUE(mesh->SetIndices(indices.data(), static_cast<uint32_t>(indices.size()), 0,
                                     kPrimitiveTriangles, Mesh::kIndices16Bit));
        return *mesh;
    }

    void UseMeshes(std::initializer_list<Mesh*> meshes)
    {
        int slot = 0;
        // Only as many slots as the list names are overwritten; later ones keep what an earlier
        // call put there, so calls within one test name the same number of meshes. CacheMeshes
        // follows so that the renderer's cache matches the slots again.
        for (Mesh* mesh : meshes)
            m_Renderer->m_Meshes[slot++] = mesh;
        m_Renderer->CacheMeshes();
    }

    // `count` white particles of size 1 in a row along x; seeds 0, 1, 2, ...
    void MakeParticles(size_t count)
    {
        m_Particles.Resize(count);
        for (size_t i = 0; i < count; ++i)
        {
            m_Particles.m_Position[i] = Vector3f(static_cast<float>(i), 0.0f, 0.0f);
            m_Particles.m_Rotation[i] = 0.0f;
            // The product wraps modulo 2^32, so particle 0 has seed 0 and its neighbours get seeds
            // far apart. ChooseMesh picks a mesh from this seed, so these values decide which mesh
            // a particle gets.
            m_Particles.m_RandomSeed[i] = static_cast<uint32_t>(i) * 2654435761u;
        }
        ParticleRenderArrays::Destroy(m_Arrays);
        m_Arrays = ParticleRenderArrays::Create(count, false);
        for (size_t i = 0; i < count; ++i)
        {
            m_Arrays->m_Colors[i] = ColorRGBA32(255, 128, 0, 255);
            m_Arrays->m_Sizes[i] = 1.0f;
        }
    }

    // Plans, then writes into buffers of the planned size.
    void PlanAndWrite()
    {
        ReleaseMeshBatches(m_Table);
        PrepareMeshBatches(*m_Renderer, m_Table, m_Particles);
        Write();
    }

    void Write()
    {
        // Batch ends are running totals over the whole table, so the last batch's end is the size
        // of the entire buffer. With no batch there is no last entry to read and the size is 0.
        const int32_t vertices =
            m_Table.m_BatchCount > 0 ? m_Table.m_BatchEndVertex[m_Table.m_BatchCount - 1] : 0;
        const int32_t indices =
            m_Table.m_BatchCount > 0 ? m_Table.m_BatchEndIndex[m_Table.m_BatchCount - 1] : 0;
        m_VertexCapacity = vertices;
        // Filler that finished output should not contain: an index the writer skipped stays 65535
        // and fails the range checks in the tests.
        m_Vertices.assign(static_cast<size_t>(vertices) * m_Table.m_VertexStride, 0xCD);
        m_Indices.assign(static_cast<size_t>(indices), 0xFFFF);
        ParticleRenderData data;
        ParticleRenderSettings settings;
        WriteMeshParticles(data, settings, m_Particles, *m_Arrays, m_Table, m_Vertices.data(), vertices,
                           m_Indices.data(), indices);
    }

    const uint8_t* Vertex(int32_t v) const
    {
        return m_Vertices.data() + static_cast<size_t>(v) * m_Table.m_VertexStride;
    }

    ParticleSystemRenderer* m_Renderer = nullptr;
    std::vector<Mesh*> m_Meshes;
    ParticleArrays m_Particles;
    ParticleRenderArrays* m_Arrays = nullptr;
    MeshParticleBatchTable m_Table;
    std::vector<uint8_t> m_Vertices;
    std::vector<uint16_t> m_Indices;
    int32_t m_VertexCapacity = 0;
};
} // namespace

// With 500 vertices a mesh, 65 particles take 32500 vertices and a 66th would make 33000, above
// 32767, so the other five start a second batch. A 40000-vertex mesh is over the limit on its own:
// the first batch closes empty at particle 0, the next seven hold one particle each, and the last
// three particles are dropped with the warning.
TEST_F(MeshParticleTest, BatchesHoldAtMost32767VerticesAndEightBatchesAtMost)
{
    struct Case
    {
        uint32_t vertices;
        size_t particles;
        std::vector<int32_t> ends;
        bool warns;
    };
    const Case cases[] = {
        {500, 70, {65, 70}, false},
        {40000, 10, {0, 1, 2, 3, 4, 5, 6, 7}, true},
    };
    for (const Case& c : cases)
    {
        UseMeshes({&MakeMesh(c.vertices, false, 0)});
        MakeParticles(c.particles);
        LogCapture capture;
        if (c.warns)
            capture.Expect("Mesh particle system has too many vertices - some particles will be ignored");
        PlanAndWrite();
        ASSERT_EQ(m_Table.m_BatchCount, c.ends.size());
        for (size_t b = 0; b < c.ends.size(); ++b)
        {
            EXPECT_EQ(m_Table.m_BatchEndParticle[b], c.ends[b]) << c.vertices << " batch " << b;
            EXPECT_EQ(m_Table.m_BatchEndVertex[b], static_cast<int32_t>(c.vertices) * c.ends[b]);
        }
    }
}

TEST_F(MeshParticleTest, TexcoordChannelsTakeTheLargestDimensionAndNormalsNeedEveryMesh)
{
    Mesh& flat = MakeMesh(4, false, 2);
    Mesh& deep = MakeMesh(4, true, 3);
    UseMeshes({&flat, &deep});
    MakeParticles(40);
    PlanAndWrite();
    EXPECT_EQ(m_Table.m_MeshCount, 2);
    EXPECT_EQ(m_Table.m_TexCoordCount, 1);
    EXPECT_EQ(m_Table.m_OutTexCoordDims[0], 3);
    // One mesh without normals is enough to drop the channel for the whole table, because a table
    // has a single vertex layout.
    EXPECT_EQ(m_Table.m_NormalTangentMask, 0);
    // Position, colour and texcoord 0 of three floats.
    EXPECT_EQ(m_Table.m_ChannelMask, 0x0Du);
    EXPECT_EQ(m_Table.m_VertexStride, 12 + 4 + 12);
    // Each vertex carries the 2-component mesh's 0 or the 3-component mesh's 0.5.
    bool sawFlat = false;
    bool sawDeep = false;
    for (int32_t v = 0; v < m_VertexCapacity; ++v)
    {
        float uv[3];
        std::memcpy(uv, Vertex(v) + m_Table.m_Channels[kShaderChannelTexCoord0].offset, sizeof(uv));
        EXPECT_EQ(uv[0], 0.5f);
        EXPECT_TRUE(uv[2] == 0.0f || uv[2] == 0.5f);
        (uv[2] == 0.0f ? sawFlat : sawDeep) = true;
    }
    EXPECT_TRUE(sawFlat && sawDeep);

    // With normals in every mesh the normal channel is written.
    UseMeshes({&deep, &deep});
    PlanAndWrite();
    EXPECT_EQ(m_Table.m_NormalTangentMask, 2);
    Vector3f normal;
    std::memcpy(&normal, Vertex(0) + m_Table.m_Channels[kShaderChannelNormal].offset, sizeof(normal));
    EXPECT_EQ(normal, Vector3f(0.0f, 0.0f, 1.0f));
}

TEST_F(MeshParticleTest, ParticlesTintTheirMeshAndCarryItsVertices)
{
    const ColorRGBA32 meshColor(255, 255, 255, 127);
    UseMeshes({&MakeMesh(4, false, 0, &meshColor)});
    MakeParticles(3);
    m_Arrays->m_Sizes[2] = 2.0f;
    PlanAndWrite();
    ColorRGBA32 color;
    std::memcpy(&color, Vertex(0) + m_Table.m_Channels[kShaderChannelColor].offset, sizeof(color));
    // Colours multiply per component: white times (255, 128, 0) leaves the particle's colour, and
    // alpha 255 times 127 gives 127.
    EXPECT_EQ(color.GetUInt32(), ColorRGBA32(255, 128, 0, 127).GetUInt32());
    // Particle 2 sits at x = 2 at twice the size: its first vertex (1, 0, 0) lands on (4, 0, 0).
    Vector3f position;
    // There are four vertices a particle, so vertex 8 is the first of particle 2, and x is 2 + 2 *
    // 1 = 4.
    std::memcpy(&position, Vertex(8), sizeof(position));
    EXPECT_NEAR(position.x, 4.0f, 1e-5f);
    EXPECT_NEAR(position.y, 0.0f, 1e-5f);
    // Indices restart from each particle's vertex base.
    EXPECT_EQ(m_Indices[0], 0);
    EXPECT_EQ(m_Indices[3], 4);
    EXPECT_EQ(m_Indices[6], 8);
}

TEST_F(MeshParticleTest, ASortingRendererPlansSlotsThatHoldForAnyOrder)
{
    Mesh& small = MakeMesh(500, false, 0);
    Mesh& large = MakeMesh(20000, false, 0);
    UseMeshes({&small, &large});
    MakeParticles(6);
    // A sorting renderer may reorder the particles after the plan is made, and the meshes differ
    // in size, so the plan gives every particle a slot for the largest mesh. Two slots of 20000
    // would pass 32767, hence one particle per batch.
    m_Renderer->m_SortMode = kSortByDistance;
    ReleaseMeshBatches(m_Table);
    PrepareMeshBatches(*m_Renderer, m_Table, m_Particles);
    ASSERT_TRUE(m_Table.m_FixedSlots);
    // One 20000-vertex slot per batch.
    ASSERT_EQ(m_Table.m_BatchCount, 6);
    for (int b = 0; b < 6; ++b)
        EXPECT_EQ(m_Table.m_BatchEndVertex[b], 20000 * (b + 1));
    // The order the job writes in: the large meshes' particles first.
    std::vector<size_t> order(m_Particles.array_size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::stable_sort(
        order.begin(), order.end(),
        [&](size_t a, size_t b)
        { return ChooseMesh(m_Particles.m_RandomSeed[a], 2) > ChooseMesh(m_Particles.m_RandomSeed[b], 2); });
    std::vector<uint32_t> seeds(order.size());
    for (size_t i = 0; i < order.size(); ++i)
        seeds[i] = m_Particles.m_RandomSeed[order[i]];
    // Only the seeds are permuted, as they alone decide the mesh. Write then reuses the old plan;
    // planning again here would hide whether the slots hold for a new order.
    std::copy(seeds.begin(), seeds.end(), m_Particles.m_RandomSeed.begin());
    Write();
    // Every particle is drawn inside its batch, the rest degenerate.
    int32_t indexStart = 0;
    for (int b = 0; b < m_Table.m_BatchCount; ++b)
    {
        // One particle per batch makes b both the batch and the particle number. The index count
        // is that of the fan: 747 for 500 vertices, 29997 for 20000.
        const int kind = ChooseMesh(m_Particles.m_RandomSeed[static_cast<size_t>(b)], 2);
        const int32_t meshIndices = (kind == 1 ? 20000 : 500) / 2 * 3 - 3;
        for (int32_t k = indexStart; k < m_Table.m_BatchEndIndex[b]; ++k)
        {
            const uint16_t index = m_Indices[static_cast<size_t>(k)];
            // Indices count from the start of their own batch, not of the whole buffer, whose
            // 120000 vertices would not fit in 16 bits.
            EXPECT_LT(index, kind == 1 ? 20000 : 500) << "batch " << b;
            if (k - indexStart >= meshIndices)
            {
                EXPECT_EQ(index, 0) << "batch " << b;
            }
        }
        // The fan's second index is 1, so a nonzero value here shows that a mesh was written and
        // not just zeros.
        EXPECT_NE(m_Indices[static_cast<size_t>(indexStart + 1)], 0) << "batch " << b;
        indexStart = m_Table.m_BatchEndIndex[b];
    }

    // Without sorting, or with meshes of one size, the plan is exact.
    m_Renderer->m_SortMode = kSortNone;
    ReleaseMeshBatches(m_Table);
    PrepareMeshBatches(*m_Renderer, m_Table, m_Particles);
    EXPECT_FALSE(m_Table.m_FixedSlots);
    m_Renderer->m_SortMode = kSortByDistance;
    UseMeshes({&small, &small});
    ReleaseMeshBatches(m_Table);
    PrepareMeshBatches(*m_Renderer, m_Table, m_Particles);
    EXPECT_FALSE(m_Table.m_FixedSlots);
    EXPECT_EQ(m_Table.m_BatchEndVertex[m_Table.m_BatchCount - 1], 6 * 500);
}

TEST_F(MeshParticleTest, AMeshWhoseIndicesLeaveItsVerticesIsNotCached)
{
    // Eight vertices, and an index naming vertex 10 written past the
    // mesh's own check, as loaded data may hold it.
    Mesh& broken = MakeMesh(8, false, 0);
    uint8_t* indexBytes = broken.GetSharedMeshData().GetIndexBuffer().data() + broken.GetSubMesh(0).firstByte;
    const uint16_t outside = 10;
    std::memcpy(indexBytes + sizeof(uint16_t), &outside, sizeof(outside));
    Mesh& good = MakeMesh(4, false, 0);
    UseMeshes({&broken, &good});
    // The cache is packed: the rejected mesh leaves no gap, so the good one moves to entry 0.
    EXPECT_EQ(&good, m_Renderer->GetCachedMesh(0));
    EXPECT_EQ(nullptr, m_Renderer->GetCachedMesh(1));

    MakeParticles(6);
    PlanAndWrite();
    ASSERT_EQ(m_Table.m_BatchCount, 1);
    const int32_t verticesPerParticle = m_Table.m_BatchEndVertex[0] / 6;
    const int32_t indicesPerParticle = m_Table.m_BatchEndIndex[0] / 6;
    ASSERT_GT(indicesPerParticle, 0);
    for (int32_t k = 0; k < m_Table.m_BatchEndIndex[0]; ++k)
    {
        // With three indices and four vertices a particle, k = 7 belongs to particle 2, whose
        // vertices run from 8 to 11.
        const int32_t first = (k / indicesPerParticle) * verticesPerParticle;
        EXPECT_GE(m_Indices[static_cast<size_t>(k)], first) << k;
        EXPECT_LT(m_Indices[static_cast<size_t>(k)], first + verticesPerParticle) << k;
    }
}

TEST(MeshParticleChoice, OneMeshIsAlwaysTheFirstAndSeveralShareTheParticles)
{
    int counts[3] = {0, 0, 0};
    for (uint32_t seed = 0; seed < 3000; ++seed)
    {
        EXPECT_EQ(ChooseMesh(seed, 1), 0);
        ++counts[ChooseMesh(seed * 2654435761u, 3)];
    }
    for (int count : counts)
        EXPECT_NEAR(count, 1000, 120);
}
