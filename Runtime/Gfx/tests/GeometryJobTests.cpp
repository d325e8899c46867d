/*
 * Tests geometry jobs, which write vertex and index data into mapped buffers. A test allocates a
 * fence, describes the work in instructions, schedules them and then syncs the fence, which waits
 * for the jobs, unmaps the memory and gives the fence back. ScheduleGeometryJobs maps buffers that
 * the caller owns, while ScheduleDynamicVBOGeometryJobs packs the jobs of one call into one
 * dynamic chunk. Fill writes a known byte pattern, so wrong offsets or mixed-up memory show in the
 * bytes.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Foundation/Jobs/JobSystem.h"
#include "Runtime/Gfx/GeometryJobs/GeometryJobTable.h"
#include "Runtime/Gfx/GpuPrograms/VertexChannelBindings.h"
#include "Runtime/Gfx/GraphicsCaps/GraphicsCaps.h"
#include "Runtime/Gfx/tests/MemoryGfxDevice.h"

namespace
{
// Fills what it was given with its first byte's worth of a pattern: byte k
// of the vertex memory is (tag + k), of the index memory (tag + 100 + k).
struct FillJob
{
    // Must stay the first member. An instruction holds a pointer to this output and nothing else
    // that leads to the job, and Fill casts the pointer it gets to FillJob.
    GeometryJobOutput output;
    uint8_t tag = 0;
    uint32_t vertexBytes = 0;
    uint32_t indexBytes = 0;
};

void Fill(void* data)
{
    FillJob& job = *static_cast<FillJob*>(data);
    uint8_t* vertices = static_cast<uint8_t*>(job.output.m_VertexOutput);
    uint8_t* indices = static_cast<uint8_t*>(job.output.m_IndexOutput);
    // The pointer is null when the buffer could not be mapped or no chunk was taken, and then
    // nothing may be written.
    for (uint32_t k = 0; vertices != nullptr && k < job.vertexBytes; ++k)
        vertices[k] = static_cast<uint8_t>(job.tag + k);
    for (uint32_t k = 0; indices != nullptr && k < job.indexBytes; ++k)
        indices[k] = static_cast<uint8_t>(job.tag + 100 + k);
}

class GeometryJobTest : public testing::Test
{
protected:
    void SetUp() override
    {
        GetGraphicsCaps().SetDefaults();
        AdvanceDynamicVBOFrame();
    }
    // Describes a vertex-only job with a fence of its own. The job and the buffer must outlive the
    // sync of that fence, since the instruction points to both.
    GeometryJobInstruction Mapped(FillJob& job, VertexBuffer* vb, uint32_t vertexBytes)
    {
        GeometryJobInstruction instruction;
        instruction.handle = m_Device.AllocateGeometryJobFence();
        instruction.output = &job.output;
        instruction.vertexBuffer = vb;
        instruction.vertexOffset = 0;
        instruction.vertexSize = vertexBytes;
        job.vertexBytes = vertexBytes;
        return instruction;
    }

    MemoryGfxDevice m_Device;
};
} // namespace

TEST_F(GeometryJobTest, DynamicVBOJobsArePackedByTheirOwnStrides)
{
    FillJob jobs[2];
    GeometryJobInstruction instructions[2];
    const uint32_t strides[2] = {12, 16}, counts[2] = {3, 2}, indexCounts[2] = {3, 4};
    // One fence for both jobs: a single sync covers them and releases the chunk they share.
    const uint32_t fence = m_Device.AllocateGeometryJobFence();
    for (int i = 0; i < 2; ++i)
    {
        instructions[i].handle = fence;
        instructions[i].output = &jobs[i].output;
        instructions[i].vertexStride = strides[i];
        instructions[i].vertexCount = counts[i];
        instructions[i].indexCount = indexCounts[i];
        jobs[i].tag = static_cast<uint8_t>(i * 50);
        jobs[i].vertexBytes = strides[i] * counts[i];
        jobs[i].indexBytes = indexCounts[i] * 2;
    }
    DynamicVBOChunkHandle chunk;
    m_Device.ScheduleDynamicVBOGeometryJobs(Fill, instructions, 2, kPrimitiveTriangles, chunk);
    ASSERT_NE(chunk.vertexPointer, nullptr);
    uint8_t* base = static_cast<uint8_t*>(chunk.vertexPointer);
    EXPECT_EQ(jobs[0].output.m_VertexOutput, base);
    // The first job ends at byte 3 * 12 = 36; the second starts at the next multiple of its stride
    // 16, which is 48, so that it begins on a whole vertex.
    EXPECT_EQ(jobs[1].output.m_VertexOutput, base + 48);
    EXPECT_EQ(jobs[0].output.m_IndexOutput, chunk.indexPointer);
    EXPECT_EQ(jobs[1].output.m_IndexOutput, static_cast<uint16_t*>(chunk.indexPointer) + 3);
    // For chunk jobs the sizes are counts of vertices and indices; for a job on a mapped buffer,
    // as in a test below, vertexSize is in bytes.
    EXPECT_EQ(jobs[1].output.vertexSize, 2u);
    EXPECT_EQ(jobs[1].output.indexSize, 4u);
    const DynamicVBOChunkRecord* record = m_Device.GetDynamicVBO().GetChunkRecord(chunk, false);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->stride, 12);
    // The chunk has the first job's stride. The data ends at 48 + 2 * 16 = 80 bytes, and 80 / 12
    // rounded up is 7 vertices.
    EXPECT_EQ(record->vertexCount, 7);
    EXPECT_EQ(record->indexCount, 7);

    // Bytes 0-35 and 48-79 are the jobs'.
    m_Device.SyncGeometryJob(fence);
    EXPECT_EQ(base[35], 35);
    EXPECT_EQ(base[48], 50);
    EXPECT_EQ(base[79], 50 + 31);
    EXPECT_EQ(m_Device.Count("EndBufferWrite"), 2);
    EXPECT_EQ(m_Device.Calls().back().name, "EndBufferWrite");
    // The index buffer is unmapped last, with 7 indices of 2 bytes.
    EXPECT_EQ(m_Device.Calls().back().a, 14);
    // The fence is spent: a second sync does nothing.
    m_Device.ClearCalls();
    m_Device.SyncGeometryJob(fence);
    // The one call is the record of the sync itself.
    EXPECT_EQ(m_Device.Calls().size(), 1u);
}

TEST_F(GeometryJobTest, ZeroVerticesAndIndicesTakeNoChunk)
{
    FillJob job;
    GeometryJobInstruction instruction;
    instruction.handle = m_Device.AllocateGeometryJobFence();
    instruction.output = &job.output;
    instruction.vertexStride = 12;
    DynamicVBOChunkHandle chunk;
    m_Device.ClearCalls();
    m_Device.ScheduleDynamicVBOGeometryJobs(Fill, &instruction, 1, kPrimitiveTriangles, chunk);
    // The handle keeps its default ID, since no chunk was taken for it.
    EXPECT_EQ(chunk.chunkID, -1);
    EXPECT_EQ(job.output.m_VertexOutput, nullptr);
    EXPECT_EQ(m_Device.Count("BeginBufferWrite"), 0);
    m_Device.SyncAllGeometryJobs();
    EXPECT_EQ(m_Device.Count("EndBufferWrite"), 0);
}

TEST_F(GeometryJobTest, MappedBuffersAreUnmappedWhenTheirFenceIsSynced)
{
    VertexBuffer* vb = m_Device.CreateVertexBuffer();
    m_Device.UpdateBuffer(vb, 1, 0, 64, nullptr, 0);
    FillJob job;
    job.tag = 9;
    GeometryJobInstruction instruction = Mapped(job, vb, 40);
    m_Device.ScheduleGeometryJobs(Fill, &instruction, 1);
    ASSERT_NE(job.output.m_VertexOutput, nullptr);
    EXPECT_EQ(job.output.vertexSize, 40u);

    // A stale fence (same slot, older generation) does nothing.
    const uint32_t stale = instruction.handle - (1u << 24);
    m_Device.ClearCalls();
    // Comes while the real fence is still open; ending the write here would leave nothing for the
    // sync below.
    m_Device.SyncGeometryJob(stale);
    EXPECT_EQ(m_Device.Count("EndBufferWrite"), 0);
    m_Device.SyncGeometryJob(instruction.handle);
    ASSERT_EQ(m_Device.Count("EndBufferWrite"), 1);
    EXPECT_EQ(m_Device.Calls().back().a, 40);
    EXPECT_EQ(m_Device.Memory(vb)[39], 9 + 39);
    m_Device.DeleteBuffer(vb);
}

TEST_F(GeometryJobTest, ABufferThatCannotBeMappedGetsANullPointer)
{
    VertexBuffer* vb = m_Device.CreateVertexBuffer();
    m_Device.UpdateBuffer(vb, 1, 0, 64, nullptr, 0);
    m_Device.failMapping = true;
    FillJob job;
    GeometryJobInstruction instruction = Mapped(job, vb, 16);
    m_Device.ScheduleGeometryJobs(Fill, &instruction, 1);
    EXPECT_EQ(job.output.m_VertexOutput, nullptr);
    const GeometryJobTable::Entry& entry =
        m_Device.GetGeometryJobTable().entry(HandleAllocator::GetIndex(instruction.handle));
    // The entry holds no buffer, so the sync does not end a write that was not begun.
    EXPECT_EQ(entry.vertexBuffer, nullptr);
    m_Device.ClearCalls();
    m_Device.SyncGeometryJob(instruction.handle);
    EXPECT_EQ(m_Device.Count("EndBufferWrite"), 0);
    m_Device.DeleteBuffer(vb);
}

TEST_F(GeometryJobTest, AnEntryWithoutBuffersOrCountsSyncsToNothing)
{
    const uint32_t fence = m_Device.AllocateGeometryJobFence();
    m_Device.ClearCalls();
    m_Device.SyncGeometryJob(fence);
    m_Device.SyncAllGeometryJobs();
    EXPECT_EQ(m_Device.Calls().size(), 2u);
}

TEST_F(GeometryJobTest, SixtyFourJobsOnWorkerThreads)
{
    CreateJobQueue("Geometry Job Test", "Geometry Worker", 4);
    constexpr int kJobs = 64;
    constexpr uint32_t kBytes = 96;
    // Sized up front, as the instructions keep pointers into its elements and growing would move
    // them.
    std::vector<FillJob> jobs(kJobs);
    std::vector<GeometryJobInstruction> instructions;
    std::vector<VertexBuffer*> buffers;
    for (int i = 0; i < kJobs; ++i)
    {
        VertexBuffer* vb = m_Device.CreateVertexBuffer();
        m_Device.UpdateBuffer(vb, 1, 0, kBytes, nullptr, 0);
        buffers.push_back(vb);
        // Neighbouring buffers start 3 apart, so bytes that land in the wrong buffer do not match.
        // Sums above 255 wrap, here and in the expected values.
        jobs[i].tag = static_cast<uint8_t>(i * 3);
        instructions.push_back(Mapped(jobs[i], vb, kBytes));
    }
    m_Device.ScheduleGeometryJobs(Fill, instructions.data(), kJobs);
    m_Device.SyncAllGeometryJobs();
    // After the sync, when no job is left, and before the ASSERTs, which could leave the test
    // early with the queue running.
    DestroyJobQueue();
    EXPECT_EQ(m_Device.Count("EndBufferWrite"), kJobs);
    for (int i = 0; i < kJobs; ++i)
    {
        const std::vector<uint8_t>& bytes = m_Device.Memory(buffers[i]);
        for (uint32_t k = 0; k < kBytes; ++k)
            ASSERT_EQ(bytes[k], static_cast<uint8_t>(i * 3 + k)) << i << " " << k;
        m_Device.DeleteBuffer(buffers[i]);
    }
    // Every fence was returned: syncing them again does nothing.
    m_Device.ClearCalls();
    m_Device.SyncGeometryJob(instructions[0].handle);
    EXPECT_EQ(m_Device.Count("EndBufferWrite"), 0);
}

// Two batches of different fences in flight together, as the particle mesh
// and quad groups of a camera are: each fills a chunk of its own, and
// syncing one releases its own chunk with its own counts.
TEST_F(GeometryJobTest, BatchesOfTwoFencesInFlightTogetherKeepTheirChunks)
{
    CreateJobQueue("Geometry Job Test", "Geometry Worker", 4);
    struct Batch
    {
        uint32_t stride, vertices, indices;
        uint8_t tag;
    };
    // 140 bytes with 9 indices against 416 bytes with none, so that swapped counts or chunks show.
    const Batch batches[2] = {{28, 5, 9, 10}, {52, 8, 0, 70}};
    FillJob jobs[2];
    GeometryJobInstruction instructions[2];
    DynamicVBOChunkHandle chunks[2];
    for (int i = 0; i < 2; ++i)
    {
        instructions[i].handle = m_Device.AllocateGeometryJobFence();
        instructions[i].output = &jobs[i].output;
        instructions[i].vertexStride = batches[i].stride;
        instructions[i].vertexCount = batches[i].vertices;
        instructions[i].indexCount = batches[i].indices;
        jobs[i].tag = batches[i].tag;
        jobs[i].vertexBytes = batches[i].stride * batches[i].vertices;
        jobs[i].indexBytes = batches[i].indices * 2;
        // The first batch is not synced yet when the second is scheduled, so two chunks are mapped
        // together.
        m_Device.ScheduleDynamicVBOGeometryJobs(Fill, &instructions[i], 1, kPrimitiveTriangles, chunks[i]);
        ASSERT_NE(chunks[i].vertexPointer, nullptr) << i;
    }
    EXPECT_NE(chunks[0].chunkID, chunks[1].chunkID);
    EXPECT_EQ(m_Device.mappedTwice, 0);
    m_Device.SyncGeometryJob(instructions[0].handle);
    m_Device.SyncGeometryJob(instructions[1].handle);
    DestroyJobQueue();

    VertexChannelBindings bindings;
    for (int i = 0; i < 2; ++i)
    {
        const DynamicVBOChunkRecord* record = m_Device.GetDynamicVBO().GetChunkRecord(chunks[i], false);
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->vertexCount, static_cast<int32_t>(batches[i].vertices)) << i;
        EXPECT_EQ(record->indexCount, static_cast<int32_t>(batches[i].indices)) << i;
        m_Device.draws.clear();
        m_Device.GetDynamicVBO().DrawChunk(chunks[i], bindings, 0, nullptr, nullptr);
        ASSERT_EQ(m_Device.draws.size(), 1u) << i;
        const MemoryGfxDevice::Draw& draw = m_Device.draws[0];
        // Byte k of vertex v is byte v * stride + k of the job's pattern: in the first batch
        // vertex 2, byte 3 is 10 + 59 = 69.
        for (uint32_t v = 0; v < batches[i].vertices; ++v)
            for (uint32_t k = 0; k < batches[i].stride; ++k)
                ASSERT_EQ(m_Device.DrawnVertex(draw, v)[k],
                          static_cast<uint8_t>(batches[i].tag + v * batches[i].stride + k))
                    << i << " " << v << " " << k;
        if (batches[i].indices != 0)
        {
            // Fill writes bytes, not meaningful indices, so the 16-bit indices are compared byte
            // by byte.
            const uint8_t* written = reinterpret_cast<const uint8_t*>(
                m_Device.Indices(draw.indexBuffer, size_t(draw.range.firstIndexByte)));
            for (uint32_t k = 0; k < batches[i].indices * 2; ++k)
                ASSERT_EQ(written[k], static_cast<uint8_t>(batches[i].tag + 100 + k)) << i << " " << k;
        }
    }
    EXPECT_EQ(m_Device.mappedTwice, 0);
}
