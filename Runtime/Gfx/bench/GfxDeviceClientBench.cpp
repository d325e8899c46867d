#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Gfx/GfxDevice/DynamicVBO.h"
#include "Runtime/Gfx/GpuPrograms/VertexChannelBindings.h"
#include "Runtime/Gfx/Threaded/GfxDeviceClient.h"
#include "Runtime/Gfx/bench/NullGfxDevice.h"

namespace
{

constexpr int kCommandsPerRound = 10;
constexpr int kRounds = 100000; // one million commands

// Nine state sets and a draw.
void Round(GfxDevice& device, const DeviceBlendState* blend, const DeviceDepthState* depth,
           const DeviceRasterState* raster, const DeviceStencilState* stencil, const Matrix4x4f& matrix,
           int i)
{
    device.SetWorldMatrix(matrix);
    device.SetViewport(RectInt{0, 0, 64 + (i & 7), 64});
    device.SetBlendState(blend);
    device.SetDepthState(depth);
    device.SetRasterState(raster);
    device.SetStencilState(stencil, i & 3);
    const GfxTextureBinding binding{0, 0, 5};
    device.SetTextures(1, 1, &binding);
    device.SetScissorRect(RectInt{0, 0, 8, 8});
    device.DisableScissor();
    static const VertexChannelBindings channels;
    const DrawBuffersRange range{kPrimitiveTriangles, 0, 6, 0, 0, 4, 1};
    device.DrawBuffers(nullptr, nullptr, 0, &range, 1, nullptr, channels);
}

void RunRounds(benchmark::State& state, GfxDevice& device)
{
    const DeviceBlendState* blend = device.CreateBlendState(GfxBlendState{});
    const DeviceDepthState* depth = device.CreateDepthState(GfxDepthState{1, 4});
    const DeviceRasterState* raster = device.CreateRasterState(GfxRasterState{});
    const DeviceStencilState* stencil = device.CreateStencilState(GfxStencilState{});
    Matrix4x4f matrix;
    int i = 0;
    for (auto _ : state)
    {
        Round(device, blend, depth, raster, stencil, matrix, i++);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kCommandsPerRound);
}

// The same calls straight on the device.
void BM_DirectDeviceCommands(benchmark::State& state)
{
    NullGfxDevice device;
    // Called through the interface, as the engine calls a real device.
    GfxDevice* base = &device;
    benchmark::DoNotOptimize(base);
    RunRounds(state, *base);
}
BENCHMARK(BM_DirectDeviceCommands)->Iterations(kRounds)->Repetitions(5)->ReportAggregatesOnly(true);

// Through a threaded client: the main thread's cost of writing the stream
// while the render thread executes it.
void BM_ThreadedClientCommands(benchmark::State& state)
{
    GfxDeviceClient client(kGfxCreateThreaded);
    client.Start(kGfxRendererUnsupported, ORVEX_NEW(NullGfxDevice, kMemGfxDevice)());
    RunRounds(state, client);
    client.FinishRendering();
}
BENCHMARK(BM_ThreadedClientCommands)->Iterations(kRounds)->Repetitions(5)->ReportAggregatesOnly(true);

// The writing alone: a threaded client without worker whose ring is rewound
// (outside the timing) before it fills. Separates the main thread's own cost
// from waiting for a render thread that falls behind.
void BM_ClientWritesOnly(benchmark::State& state)
{
    GfxDeviceClient client(kGfxCreateThreaded | kGfxCreateClientOnly);
    client.Start(kGfxRendererNone);
    GfxDevice& device = client;
    const DeviceBlendState* blend = device.CreateBlendState(GfxBlendState{});
    const DeviceDepthState* depth = device.CreateDepthState(GfxDepthState{1, 4});
    const DeviceRasterState* raster = device.CreateRasterState(GfxRasterState{});
    const DeviceStencilState* stencil = device.CreateStencilState(GfxStencilState{});
    Matrix4x4f matrix;
    int i = 0;
    for (auto _ : state)
    {
        if (++i % 10000 == 0)
        {
            state.PauseTiming();
            client.GetMainRing().ResetPositions();
            state.ResumeTiming();
        }
        Round(device, blend, depth, raster, stencil, matrix, i);
        benchmark::ClobberMemory();
    }
    client.GetMainRing().ResetPositions();
    state.SetItemsProcessed(state.iterations() * kCommandsPerRound);
}
BENCHMARK(BM_ClientWritesOnly)->Iterations(kRounds)->Repetitions(5)->ReportAggregatesOnly(true);

// A batch of 1,000 draws, each with its object's world matrix: the per-object
// commands of a frame. The same calls on the device directly are the baseline.
constexpr int kBatchDraws = 1000;

void DrawBatch(GfxDevice& device, const Matrix4x4f& matrix)
{
    static const VertexChannelBindings channels;
    const DrawBuffersRange range{kPrimitiveTriangles, 0, 6, 0, 0, 4, 1};
    for (int i = 0; i < kBatchDraws; ++i)
    {
        device.SetWorldMatrix(matrix);
        device.DrawBuffers(nullptr, nullptr, 0, &range, 1, nullptr, channels);
    }
}

void BM_DirectDrawBatch(benchmark::State& state)
{
    NullGfxDevice device;
    GfxDevice* base = &device;
    benchmark::DoNotOptimize(base);
    Matrix4x4f matrix;
    for (auto _ : state)
    {
        DrawBatch(*base, matrix);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kBatchDraws * 2);
}
BENCHMARK(BM_DirectDrawBatch)->Iterations(2000)->Repetitions(5)->ReportAggregatesOnly(true);

// The client's writing of the batch alone (no worker). The ring is rewound
// after every batch inside the timing: the rewind is a few stores, where
// pausing the timer costs two reads of the thread's processor time, system
// calls that would weigh more than the rewind.
void BM_ClientDrawBatchWritesOnly(benchmark::State& state)
{
    GfxDeviceClient client(kGfxCreateThreaded | kGfxCreateClientOnly);
    client.Start(kGfxRendererNone);
    GfxDevice* device = &client;
    benchmark::DoNotOptimize(device);
    Matrix4x4f matrix;
    for (auto _ : state)
    {
        DrawBatch(*device, matrix);
        client.GetMainRing().ResetPositions();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kBatchDraws * 2);
}
BENCHMARK(BM_ClientDrawBatchWritesOnly)->Iterations(2000)->Repetitions(5)->ReportAggregatesOnly(true);

// The main thread's cost of the batch while the render thread executes it.
void BM_ThreadedClientDrawBatch(benchmark::State& state)
{
    GfxDeviceClient client(kGfxCreateThreaded);
    client.Start(kGfxRendererUnsupported, ORVEX_NEW(NullGfxDevice, kMemGfxDevice)());
    GfxDevice* device = &client;
    benchmark::DoNotOptimize(device);
    Matrix4x4f matrix;
    for (auto _ : state)
    {
        DrawBatch(*device, matrix);
        benchmark::ClobberMemory();
    }
    client.FinishRendering();
    state.SetItemsProcessed(state.iterations() * kBatchDraws * 2);
}
BENCHMARK(BM_ThreadedClientDrawBatch)->Iterations(2000)->Repetitions(5)->ReportAggregatesOnly(true);

constexpr size_t kStreamBytes = 64u * 1024u * 1024u;

// 64 MiB of buffer data through the ring and the worker's streamed read.
void BM_StreamBufferData(benchmark::State& state)
{
    GfxDeviceClient client(kGfxCreateThreaded);
    client.Start(kGfxRendererUnsupported, ORVEX_NEW(NullGfxDevice, kMemGfxDevice)());
    std::vector<uint8_t> data(kStreamBytes, 3);
    VertexBuffer* buffer = client.CreateVertexBuffer();
    for (auto _ : state)
    {
        client.UpdateBuffer(buffer, 0, 0, data.size(), data.data(), 0);
        client.FinishRendering();
    }
    client.DeleteBuffer(buffer);
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(kStreamBytes));
}
BENCHMARK(BM_StreamBufferData)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_MemcpyBaseline(benchmark::State& state)
{
    std::vector<uint8_t> source(kStreamBytes, 3);
    std::vector<uint8_t> destination(kStreamBytes);
    for (auto _ : state)
    {
        std::memcpy(destination.data(), source.data(), kStreamBytes);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(kStreamBytes));
}
BENCHMARK(BM_MemcpyBaseline)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
} // namespace
