#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Gfx/GfxDevice/DynamicVBO.h"
#include "Runtime/Gfx/GpuPrograms/VertexChannelBindings.h"
#include "Runtime/Gfx/Threaded/GfxDeviceClient.h"

namespace
{
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-parameter"
// A device that does nothing: the cost left is the call and, through a
// threaded client, the command stream.
class NullGfxDevice : public GfxThreadableDevice
{
public:
    NullGfxDevice() { m_IsThreadable = true; }
    void Clear(uint32_t, const ColorRGBA&, float, int) override {}
    DeviceBlendState* CreateBlendState(const GfxBlendState&) override { return reinterpret_cast<DeviceBlendState*>(&m_Handle); }
    DeviceDepthState* CreateDepthState(const GfxDepthState&) override { return reinterpret_cast<DeviceDepthState*>(&m_Handle); }
    DeviceStencilState* CreateStencilState(const GfxStencilState&) override { return reinterpret_cast<DeviceStencilState*>(&m_Handle); }
    DeviceRasterState* CreateRasterState(const GfxRasterState&) override { return reinterpret_cast<DeviceRasterState*>(&m_Handle); }
    void SetBlendState(const DeviceBlendState*) override {}
    void SetRasterState(const DeviceRasterState*) override {}
    void SetDepthState(const DeviceDepthState*) override {}
    void SetStencilState(const DeviceStencilState*, int) override {}
    void SetSRGBWrite(bool) override {}
    bool GetSRGBWrite() override { return false; }
    void SetUserBackfaceMode(bool) override {}
    void SetForceCullMode(int) override {}
    void SetWireframe(bool) override {}
    bool GetWireframe() const override { return false; }
    void SetWorldMatrix(const Matrix4x4f&) override {}
    void SetViewMatrix(const Matrix4x4f&) override {}
    void SetProjectionMatrix(const Matrix4x4f&) override {}
    const Matrix4x4f& GetWorldViewMatrix() const override { return m_Matrix; }
    const Matrix4x4f& GetWorldMatrix() const override { return m_Matrix; }
    const Matrix4x4f& GetViewMatrix() const override { return m_Matrix; }
    const Matrix4x4f& GetProjectionMatrix() const override { return m_Matrix; }
    const Matrix4x4f& GetDeviceProjectionMatrix() const override { return m_Matrix; }
    void SetOddNegativeScale(bool) override {}
    void SetViewport(const RectInt&) override {}
    RectInt GetViewport() const override { return RectInt{}; }
    void SetScissorRect(const RectInt&) override {}
    void DisableScissor() override {}
    bool IsScissorEnabled() const override { return false; }
    RectInt GetScissorRect() const override { return RectInt{}; }
    void SetTextures(int, int, const GfxTextureBinding*) override {}
    void SetTextureParams(TextureID, int, int, int, int, bool, float, int, int) override {}
    void SetShaderPropertiesCopied(const ShaderPropertySheet&) override {}
    bool IsShaderActive(int) const override { return false; }
    void DestroySubProgram(void*) override {}
    void SetRenderTargets(const RenderSurfaceSetup&) override {}
    void ResolveColorSurface(RenderSurfaceBase*, RenderSurfaceBase*) override {}
    void DiscardContents(RenderSurfaceBase*&) override {}
    RenderSurfaceBase* GetActiveRenderColorSurface(int) const override { return nullptr; }
    RenderSurfaceBase* GetActiveRenderDepthSurface() const override { return nullptr; }
    int GetActiveRenderTargetCount() const override { return 0; }
    int GetRenderSurfaceRecordSize(bool) const override { return static_cast<int>(sizeof(RenderSurfaceBase)); }
    bool CreateColorRenderSurfacePlatform(RenderSurfaceBase*, int) override { return true; }
    bool CreateDepthRenderSurfacePlatform(RenderSurfaceBase*, int) override { return true; }
    void DestroyRenderSurfacePlatform(RenderSurfaceBase*) override {}
    void SetRenderSurfaceHint(RenderSurfaceBase*, int, int) override {}
    void UploadTexture2D(TextureID, int, const uint8_t*, size_t, int, int, int, int, uint32_t, int, int) override {}
    void UploadTextureSubData2D(TextureID, const uint8_t*, size_t, int, int, int, int, int, int, int) override {}
    void UploadTextureCube(TextureID, const uint8_t*, size_t, int, int, int, int, uint32_t, int) override {}
    void UploadTexture3D(TextureID, const uint8_t*, size_t, int, int, int, int, int, uint32_t) override {}
    void DeleteTexture(TextureID) override {}
    bool IsDeviceUsable() override { return true; }
    void BeginFrame() override {}
    void EndFrame() override {}
    void PresentBackBuffer() override {}
    bool IsValidState() override { return true; }
    void FinishRendering() override {}
    bool CaptureScreenshot(int, int, int, int, uint8_t*) override { return false; }
    bool ReadbackImage(ImageReference&, int, int, int, int, int, int) override { return false; }
    void GrabIntoRenderTexture(RenderSurfaceBase*, RenderSurfaceBase*, int, int, int, int) override {}
    void BeforeDrawCall() override {}
    void ReloadResources() override {}
    DynamicVBO* CreateDynamicVBO() override { return nullptr; }
    void OnDeviceClientCreated(int) override {}
    void SetShadersThreadable(const GpuProgram*[kShaderStageCount], const GpuProgramParamTable*[kShaderStageCount],
                              const uint8_t*[kShaderStageCount]) override
    {
    }
    void DrawBuffers(IndexBuffer*, const VertexStreamSource*, int, const DrawBuffersRange*, int, VertexDeclaration*,
                     const VertexChannelBindings&) override
    {
    }

private:
    int m_Handle = 0;
    Matrix4x4f m_Matrix;
};
#pragma GCC diagnostic pop

constexpr int kCommandsPerRound = 10;
constexpr int kRounds = 100000; // one million commands

// Nine state sets and a draw.
void Round(GfxDevice& device, const DeviceBlendState* blend, const DeviceDepthState* depth,
           const DeviceRasterState* raster, const DeviceStencilState* stencil, const Matrix4x4f& matrix, int i)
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

BENCHMARK_MAIN();
