#pragma once

#include <cstdint>

#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Foundation/Jobs/JobQueue.h"
#include "Runtime/Gfx/GfxDevice/DynamicVBO.h"
#include "Runtime/Gfx/GfxDevice/GfxDeviceTypes.h"

class GfxDevice;

// What the device hands a geometry job: where to write and how much. Null
// pointers mean nothing was mapped (or nothing was asked for).
struct GeometryJobOutput
{
    void* m_VertexOutput = nullptr;
    void* m_IndexOutput = nullptr;
    // Bytes for mapped buffers; vertex and index counts in a DynamicVBO chunk.
    uint32_t vertexSize = 0;
    uint32_t indexSize = 0;
};

// One request of a renderer that fills vertices on the CPU every frame.
struct GeometryJobInstruction
{
    // A fence of the device (GfxDevice::AllocateGeometryJobFence); its low 24
    // bits index the device's geometry-job table.
    uint32_t handle = 0;
    GeometryJobOutput* output = nullptr;
    JobWaitHandle dependency;
    // The DynamicVBO variant.
    uint32_t vertexStride = 0;
    uint32_t vertexCount = 0;
    uint32_t indexCount = 0;
    // The mapped-buffer variant.
    VertexBuffer* vertexBuffer = nullptr;
    uint32_t vertexOffset = 0;
    uint32_t vertexSize = 0;
    IndexBuffer* indexBuffer = nullptr;
    uint32_t indexOffset = 0;
    uint32_t indexSize = 0;
};

typedef void (*GeometryJobFunc)(void* jobData);

// The device's geometry jobs, one entry per fence index: the buffers mapped
// for the job (unmapped when the fence is synced), or the DynamicVBO chunk
// that a batch of jobs fills and its counts (released when synced). Each
// entry keeps its own chunk, so batches of different fences may be in flight
// at once, as far as the DynamicVBO can keep their chunks mapped together.
//
// Threading: scheduling, syncing, mapping and unmapping happen on the thread
// that owns the device; the jobs run on worker threads and write only the
// memory handed to them. No lock.
class GeometryJobTable
{
public:
    struct Entry
    {
        VertexBuffer* vertexBuffer = nullptr;
        IndexBuffer* indexBuffer = nullptr;
        uint32_t vertexSize = 0;
        uint32_t indexSize = 0;
        JobWaitHandle fence;
        // The chunk of a DynamicVBO batch; chunk ID -1 when none.
        DynamicVBOChunkHandle chunk;
        uint32_t chunkVertexCount = 0;
        uint32_t chunkIndexCount = 0;
    };
    // Dispatched jobs kicked together at most this many at a time.
    static constexpr int32_t kMaxPendingJobs = 64;

    GeometryJobTable();

    // Maps each instruction's buffers, writes the pointers into its output and
    // schedules the job over that output after the instruction's dependency.
    // With `proxies` the instructions name the device client's buffer proxies:
    // the real buffer inside each is mapped (and later unmapped).
    void ScheduleJobs(GfxDevice& device, GeometryJobFunc function, const GeometryJobInstruction* jobs,
                      int count, bool proxies);
    // Packs every instruction into one DynamicVBO chunk (each start aligned to
    // its own stride) and schedules one job per instruction under the first
    // instruction's entry.
    void ScheduleDynamicVBOJobs(GfxDevice& device, GeometryJobFunc function,
                                const GeometryJobInstruction* jobs, int count, GfxPrimitiveType topology,
                                DynamicVBOChunkHandle& chunk);
    // Waits for the entry's job, then unmaps its buffers or releases its chunk.
    void SyncJob(GfxDevice& device, uint32_t index);
    void SyncAllJobs(GfxDevice& device);

    size_t size() const { return m_Entries.size(); }
    const Entry& entry(size_t index) const { return m_Entries[index]; }

private:
    Entry& EntryFor(uint32_t handle);

    dynamic_array<Entry> m_Entries;
};
