/*
 * Hands mapped GPU buffer memory to CPU jobs and takes it back once they finish. Both scheduling
 * paths obtain write pointers from the device, store them in each instruction's output record,
 * start jobs over those records and note in a table entry what must be given back. SyncJob is the
 * other half: it waits on the entry's fence, then ends the buffer writes or releases the chunk. An
 * entry remembers one set of resources, so it has to be synced before its handle is scheduled
 * again, or the earlier mapping is forgotten.
 */
#include "Runtime/Gfx/GeometryJobs/GeometryJobTable.h"

#include "Runtime/Foundation/Containers/HandleAllocator.h"
#include "Runtime/Foundation/Jobs/JobBatchDispatcher.h"
#include "Runtime/Foundation/Jobs/JobSystem.h"
#include "Runtime/Gfx/GfxDevice/GfxDevice.h"
#include "Runtime/Gfx/Threaded/ThreadedResources.h"

namespace
{
// The buffer to map for an instruction's buffer: the real one inside a
// client's proxy.
template <class Buffer> Buffer* BufferToMap(Buffer* buffer, bool proxies)
{
    // Null passes through, which lets callers use one test for an instruction without this buffer.
    if (!proxies || buffer == nullptr)
        return buffer;
    // These static casts check nothing at run time, so the flag must be true exactly when the
    // batch names proxies.
    return static_cast<Buffer*>(static_cast<ThreadedBuffer*>(static_cast<GfxBuffer*>(buffer))->realBuffer);
}
} // namespace

GeometryJobTable::GeometryJobTable() : m_Entries(kMemGfxDevice)
{
    // Reserves capacity only; the size stays 0, so syncing an index that was never scheduled still
    // finds no entry.
    m_Entries.reserve(128);
}

// Grows the table on demand: index 5 on an empty table creates six entries. Growth may move the
// array, so a returned reference must not be kept across another call.
GeometryJobTable::Entry& GeometryJobTable::EntryFor(uint32_t handle)
{
    const size_t index = HandleAllocator::GetIndex(handle);
    if (m_Entries.size() <= index)
        m_Entries.resize_initialized(index + 1, true);
    return m_Entries[index];
}

void GeometryJobTable::ScheduleJobs(GfxDevice& device, GeometryJobFunc function,
                                    const GeometryJobInstruction* jobs, int count, bool proxies)
{
    JobBatchDispatcher dispatcher(0, kMaxPendingJobs);
    for (int i = 0; i < count; ++i)
    {
        const GeometryJobInstruction& job = jobs[i];
        Entry& entry = EntryFor(job.handle);
        GeometryJobOutput& output = *job.output;
        // Clears pointers left from an earlier frame, so a failed mapping shows as null to the
        // job.
        output = GeometryJobOutput();
        if (VertexBuffer* vertices = BufferToMap(job.vertexBuffer, proxies))
        {
            output.m_VertexOutput = device.BeginBufferWrite(vertices, job.vertexOffset, job.vertexSize);
            // Recorded only after a successful mapping, because SyncJob ends a write for each
            // buffer the entry names.
            if (output.m_VertexOutput != nullptr)
            {
                entry.vertexBuffer = vertices;
                entry.vertexSize = job.vertexSize;
            }
        }
        // Set even when nothing was mapped, so a job must test the pointer and not the size.
        output.vertexSize = job.vertexSize;
        if (IndexBuffer* indices = BufferToMap(job.indexBuffer, proxies))
        {
            output.m_IndexOutput = device.BeginBufferWrite(indices, job.indexOffset, job.indexSize);
            if (output.m_IndexOutput != nullptr)
            {
                entry.indexBuffer = indices;
                entry.indexSize = job.indexSize;
            }
        }
        output.indexSize = job.indexSize;
        // The job runs even with null pointers and receives the address of the output record,
        // which therefore has to stay alive until the entry is synced.
        dispatcher.ScheduleJobDepends(entry.fence, function, &output, job.dependency);
    }
}

void GeometryJobTable::ScheduleDynamicVBOJobs(GfxDevice& device, GeometryJobFunc function,
                                              const GeometryJobInstruction* jobs, int count,
                                              GfxPrimitiveType topology, DynamicVBOChunkHandle& chunk)
{
    // An empty batch returns before the chunk handle is touched, so the caller's old contents
    // remain in it.
    if (count <= 0)
        return;
    // Byte layout: every instruction starts at the previous end rounded up to
    // a multiple of its own stride.
    dynamic_array<uint32_t> starts(kMemTempAlloc);
    starts.resize_uninitialized(static_cast<size_t>(count));
    uint64_t end = 0;
    uint32_t indexTotal = 0;
    for (int i = 0; i < count; ++i)
    {
        const uint32_t stride = jobs[i].vertexStride;
        // With 5 vertices of stride 12 the end is 60; a following stride of 16 starts at (60 + 15)
        // / 16 * 16 = 64, a whole 4 vertices in. A zero stride skips the division and takes no
        // space.
        const uint64_t start = stride != 0 ? (end + stride - 1) / stride * stride : end;
        starts[i] = static_cast<uint32_t>(start);
        end = start + uint64_t(stride) * jobs[i].vertexCount;
        indexTotal += jobs[i].indexCount;
    }
    const uint32_t firstStride = jobs[0].vertexStride;
    // The chunk is requested in vertices of the first stride, rounded up to cover the tail: an end
    // of 100 bytes at stride 12 asks for 9 vertices.
    const uint32_t vertexTotal =
        firstStride != 0 ? static_cast<uint32_t>((end + firstStride - 1) / firstStride) : 0;

    // Cleared up front because GetChunk may be skipped or fail, and the code below decides by
    // these pointers.
    chunk.vertexPointer = nullptr;
    chunk.indexPointer = nullptr;
    const bool mapped =
        (vertexTotal != 0 || indexTotal != 0) &&
        device.GetDynamicVBO().GetChunk(firstStride, vertexTotal, indexTotal, topology, chunk);
    Entry& first = EntryFor(jobs[0].handle);
    if (mapped && (chunk.vertexPointer != nullptr || chunk.indexPointer != nullptr))
    {
        // The counts are kept with the chunk because SyncJob passes them to ReleaseChunk and also
        // uses them to tell that a chunk is held.
        first.chunk = chunk;
        first.chunkVertexCount = vertexTotal;
        first.chunkIndexCount = indexTotal;
    }

    dynamic_array<JobFunctionAndData> scheduled(kMemTempAlloc);
    scheduled.resize_uninitialized(static_cast<size_t>(count));
    uint32_t indicesBefore = 0;
    for (int i = 0; i < count; ++i)
    {
        const GeometryJobInstruction& job = jobs[i];
        GeometryJobOutput& output = *job.output;
        output = GeometryJobOutput();
        if (job.vertexCount != 0 && chunk.vertexPointer != nullptr)
            output.m_VertexOutput = static_cast<uint8_t*>(chunk.vertexPointer) + starts[i];
        // The offset counts 16-bit indices, not bytes: after instructions with 6 and 9 indices the
        // next one starts at index 15, byte 30.
        if (job.indexCount != 0 && chunk.indexPointer != nullptr)
            output.m_IndexOutput = static_cast<uint16_t*>(chunk.indexPointer) + indicesBefore;
        output.vertexSize = job.vertexCount;
        output.indexSize = job.indexCount;
        indicesBefore += job.indexCount;
        scheduled[i] = JobFunctionAndData{function, &output};
    }
    // One fence, in the first instruction's entry, covers the batch, and only the first dependency
    // is passed on, so it must cover what the other jobs wait for.
    ScheduleDifferentJobsDepends(first.fence, scheduled.data(), static_cast<uint32_t>(count),
                                 jobs[0].dependency);
}

// Takes a table index, not a handle. The wait comes first because workers may still be writing to
// the memory that is given back afterwards.
void GeometryJobTable::SyncJob(GfxDevice& device, uint32_t index)
{
    if (index >= m_Entries.size())
        return;
    Entry& entry = m_Entries[index];
    // Waiting costs nothing when no job is pending; a job that got no memory
    // still reads its output record, which its owner may free after the sync.
    SyncFence(entry.fence);
    if (entry.vertexBuffer != nullptr || entry.indexBuffer != nullptr)
    {
        if (entry.vertexBuffer != nullptr)
            device.EndBufferWrite(entry.vertexBuffer, entry.vertexSize);
        if (entry.indexBuffer != nullptr)
            device.EndBufferWrite(entry.indexBuffer, entry.indexSize);
        // Forgetting the buffers makes a repeated sync harmless: it finds nothing to unmap.
        entry.vertexBuffer = nullptr;
        entry.indexBuffer = nullptr;
        entry.vertexSize = 0;
        entry.indexSize = 0;
    }
    else if (entry.chunkVertexCount != 0 || entry.chunkIndexCount != 0)
    {
        if (entry.chunk.chunkID != -1)
            device.GetDynamicVBO().ReleaseChunk(entry.chunk, entry.chunkVertexCount, entry.chunkIndexCount);
        entry.chunk = DynamicVBOChunkHandle();
        entry.chunkVertexCount = 0;
        entry.chunkIndexCount = 0;
    }
}

void GeometryJobTable::SyncAllJobs(GfxDevice& device)
{
    // Entries created merely to fill the table up to a higher index hold no buffers or chunk, so
    // they pass through without effect.
    for (size_t i = 0; i < m_Entries.size(); ++i)
        SyncJob(device, static_cast<uint32_t>(i));
}
