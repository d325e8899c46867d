/*
 * Measures the cost of handing out small vertex chunks from a dynamic vertex buffer, and of
 * minting chunk handles under contention. The chunk cycle and its one-buffer-per-chunk baseline
 * run on a device that keeps buffers in CPU memory, so driver work stays out of the figures; both
 * also report heap allocations per iteration. The handle benchmark runs 16 threads against one
 * shared object and is compared with a plain atomic increment.
 */
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstring>
#include <vector>

#include "Runtime/Gfx/DynamicVBO/GenericDynamicVBO.h"
#include "Runtime/Gfx/GpuPrograms/VertexChannelBindings.h"
#include "Testing/MallocCounter.h"
#include "Testing/Graphics/RecordingGfxDevice.h"

namespace
{

// Buffers of CPU memory; records nothing and draws nothing.
class SilentGfxDevice : public RecordingGfxDevice
{
    struct MemoryVertexBuffer : VertexBuffer
    {
        std::vector<uint8_t> memory;
    };
    struct MemoryIndexBuffer : IndexBuffer
    {
        std::vector<uint8_t> memory;
    };
    // The target field alone decides the cast, so the buffer must come from this device's create
    // functions.
    static std::vector<uint8_t>& Memory(GfxBuffer* buffer)
    {
        return buffer->target == kGfxBufferTargetIndex ? static_cast<MemoryIndexBuffer*>(buffer)->memory
                                                       : static_cast<MemoryVertexBuffer*>(buffer)->memory;
    }

public:
    VertexBuffer* CreateVertexBuffer() override
    {
        MemoryVertexBuffer* buffer = new MemoryVertexBuffer();
        LinkBuffer(buffer);
        return buffer;
    }
    IndexBuffer* CreateIndexBuffer() override
    {
        MemoryIndexBuffer* buffer = new MemoryIndexBuffer();
        // Must be set before the buffer is used: Memory and DeleteBuffer tell the two types apart
        // by it.
        buffer->target = kGfxBufferTargetIndex;
        LinkBuffer(buffer);
        return buffer;
    }
    void UpdateBuffer(GfxBuffer* buffer, int usageMode, int value, size_t size, const void* data,
                      uint32_t) override
    {
        buffer->usageMode = usageMode;
        buffer->updateValue = value;
        buffer->size = size;
        // Resized before the copy so that the data fits. With null data the buffer still gets its
        // size, ready to be filled through BeginBufferWrite.
        Memory(buffer).resize(size);
        if (data != nullptr)
            std::memcpy(Memory(buffer).data(), data, size);
    }
    void* BeginBufferWrite(GfxBuffer* buffer, size_t offset, size_t) override
    {
        // Points straight into the vector, so the pointer holds only until an UpdateBuffer call
        // resizes the storage. Writes land in place, which leaves EndBufferWrite nothing to do.
        return Memory(buffer).data() + offset;
    }
    void EndBufferWrite(GfxBuffer*, size_t) override {}
    void DrawBuffers(IndexBuffer*, const VertexStreamSource* streams, int, const DrawBuffersRange* ranges,
                     int, VertexDeclaration*, const VertexChannelBindings&) override
    {
        // Keeps the compiler from dropping the work that prepared the stream and the range, as
        // nothing is drawn.
        benchmark::DoNotOptimize(streams[0].buffer);
        benchmark::DoNotOptimize(ranges[0].firstVertex);
    }
    void DeleteBuffer(GfxBuffer* buffer) override
    {
        if (buffer == nullptr)
            return;
        // Unlinked while the object still exists, then deleted as the type it was created as, so
        // that its vector is freed too.
        UnlinkBuffer(buffer);
        if (buffer->target == kGfxBufferTargetIndex)
            delete static_cast<MemoryIndexBuffer*>(buffer);
        else
            delete static_cast<MemoryVertexBuffer*>(buffer);
    }
};

constexpr uint32_t kStride = 24;
constexpr uint32_t kVertices = 64;
// Chunks per frame: the frame ends (records and offsets recycled) after these.
constexpr int kChunksPerFrame = 256;

// The 64 source vertices a caller copies into its chunk.
struct SourceVertices
{
    // 64 * 24 / 4 = 384 floats, or 1536 bytes per chunk.
    float values[kVertices * kStride / sizeof(float)];
    SourceVertices()
    {
        for (size_t i = 0; i < sizeof(values) / sizeof(float); ++i)
            values[i] = float(i);
    }
};
const SourceVertices s_Source;

void WriteVertices(float* out)
{
    std::memcpy(out, s_Source.values, sizeof(s_Source.values));
    // Makes the compiler treat the copied vertices as read, so that the memcpy is not removed.
    benchmark::ClobberMemory();
}

// Runs the whole life of a chunk per iteration: get, write, release with the vertex count used,
// draw. The pointer from GetChunk is written only before ReleaseChunk.
void BM_DynamicVBOChunkCycle(benchmark::State& state)
{
    SilentGfxDevice device;
    VertexChannelBindings bindings;
    bindings.sourceMask = 1;
    const DynamicVBOSettings settings = GetDynamicVBOSettingsGLES(true);
    GenericDynamicVBO vbo(device, settings.usageMode, settings.minimumVertexBufferSize,
                          settings.minimumIndexBufferSize);
    DynamicVBOChunkHandle handle;
    int inFrame = 0;
    auto cycle = [&]
    {
        handle = DynamicVBOChunkHandle();
        vbo.GetChunk(kStride, kVertices, 0, kPrimitiveTriangles, handle);
        WriteVertices(static_cast<float*>(handle.vertexPointer));
        vbo.ReleaseChunk(handle, kVertices, 0);
        vbo.DrawChunk(handle, bindings, 1, nullptr, nullptr);
        // A frame takes 256 chunks of 1536 bytes, 384 KiB of vertices, before it ends. The cost of
        // ending it is thus spread over 256 iterations.
        if (++inFrame == kChunksPerFrame)
        {
            // The frame number is read before AdvanceDynamicVBOFrame is called, so EndFrame gets
            // the frame the chunks were made in.
            vbo.EndFrame(static_cast<uint16_t>(GetDynamicVBOChunkFrame()));
            AdvanceDynamicVBOFrame();
            inFrame = 0;
        }
    };
    // Warm up: buffers and record arrays reach their steady size.
    for (int i = 0; i < 4 * kChunksPerFrame; ++i)
        cycle();
    // Read after the warm-up, so only allocations of the timed loop count. kAvgIterations divides
    // by the iterations: 512 allocations in 1024 iterations show as 0.5.
    const uint64_t before = CountedMallocs();
    for (auto _ : state)
        cycle();
    state.counters["allocs/iter"] =
        benchmark::Counter(double(CountedMallocs() - before), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_DynamicVBOChunkCycle);

// Baseline: a buffer of its own for every chunk, created, filled, drawn, deleted.
void BM_BufferPerChunk(benchmark::State& state)
{
    SilentGfxDevice device;
    VertexChannelBindings bindings;
    // Allocated before the counter is read, so this scratch array does not count against the
    // baseline.
    std::vector<float> vertices(kStride * kVertices / sizeof(float));
    const uint64_t before = CountedMallocs();
    for (auto _ : state)
    {
        WriteVertices(vertices.data());
        VertexBuffer* buffer = device.CreateVertexBuffer();
        device.UpdateBuffer(buffer, 0, 0, kStride * kVertices, vertices.data(), 0);
        VertexStreamSource stream{buffer, kStride};
        DrawBuffersRange range = {};
        range.vertexCount = kVertices;
        device.DrawBuffers(nullptr, &stream, 1, &range, 1, nullptr, bindings);
        device.DeleteBuffer(buffer);
    }
    state.counters["allocs/iter"] =
        benchmark::Counter(double(CountedMallocs() - before), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_BufferPerChunk);
} // namespace

// Chunk handles minted by 16 threads at once against a bare atomic increment
// of a shared counter (the floor: minting is one such increment plus the
// frame stamp).
namespace
{
// Overrides only EndFrame, which is enough to create an object that handles can be minted for; it
// supplies no buffers.
struct HandleOnlyVBO : DynamicVBO
{
    void EndFrame(uint16_t) override {}
};
// Made at static initialisation, on the main thread: a main-thread buffer.
HandleOnlyVBO s_HandleVBO;
std::atomic<int32_t> s_BareCounter{0};

void BM_NewChunkHandle16Threads(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(NewChunkHandle(s_HandleVBO));
    // The benchmark loop ends with a barrier for all threads, so no thread is still minting when
    // thread 0 alone advances the frame.
    if (state.thread_index() == 0)
        AdvanceDynamicVBOFrame();
}
// Uses wall-clock time, since what matters is how long the 16 threads take together while they
// contend.
BENCHMARK(BM_NewChunkHandle16Threads)->Threads(16)->UseRealTime();

void BM_BareAtomicIncrement16Threads(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(s_BareCounter.fetch_add(1, std::memory_order_seq_cst));
    // Reset by one thread after the loop, so that the next run starts from 0 again.
    if (state.thread_index() == 0)
        s_BareCounter.store(0);
}
BENCHMARK(BM_BareAtomicIncrement16Threads)->Threads(16)->UseRealTime();
} // namespace
