// Hot paths of the Metal device: a pipeline-cache hit (against a hash map keyed
// by the same key bytes as a string) and writing one draw's constant block
// (two stages of 8 vectors and 2 matrices each) against a plain walk of the
// same value records into a ring buffer at moving offsets, and against a
// memcpy of the same bytes. Allocations per iteration are counted at malloc.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "Runtime/Gfx/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Gfx/Metal/GfxDeviceMetal.h"
#include "Testing/MallocCounter.h"

namespace
{
mtl::Device& LayerDevice()
{
    static mtl::Device device;
    return device;
}

GfxDeviceMetal& Device()
{
    static GfxDeviceMetal* device = []
    {
        GetMetalLayerHooks().getDevice = []() -> mtl::Device* { return &LayerDevice(); };
        return static_cast<GfxDeviceMetal*>(CreateGfxDeviceMetal());
    }();
    return *device;
}

PipelineKeyMetal SomeKey(uint32_t variant)
{
    PipelineKeyMetal key;
    key.channelMask = 1u << 12;
    key.streamStrides[0] = 12 + 4 * variant;
    key.colorFormats[0] = 80;
    key.colorCount = 1;
    key.sampleCount = 1;
    key.depthFormat = 252;
    return key;
}

void BM_PipelineCacheHit(benchmark::State& state)
{
    mtl::Device& device = LayerDevice();
    PipelineCacheMetal cache;
    // A cache of 64 states, as a scene with a few dozen materials has.
    for (uint32_t i = 0; i < 64; ++i)
        cache.Get(device, SomeKey(i));
    const PipelineKeyMetal key = SomeKey(37);
    const uint64_t before = CountedMallocs();
    for (auto _ : state)
        benchmark::DoNotOptimize(cache.Get(device, key).get());
    state.counters["allocations"] =
        benchmark::Counter(double(CountedMallocs() - before), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_PipelineCacheHit);

void BM_PipelineCacheHitStringMapBaseline(benchmark::State& state)
{
    std::unordered_map<std::string, void*> map;
    for (uint32_t i = 0; i < 64; ++i)
    {
        const PipelineKeyMetal key = SomeKey(i);
        map.emplace(std::string(reinterpret_cast<const char*>(&key), sizeof(key)), nullptr);
    }
    const PipelineKeyMetal key = SomeKey(37);
    const std::string bytes(reinterpret_cast<const char*>(&key), sizeof(key));
    for (auto _ : state)
        benchmark::DoNotOptimize(map.find(bytes));
}
BENCHMARK(BM_PipelineCacheHitStringMapBaseline);

// Per stage: eight float4 vectors and two matrices in a 256-byte constant buffer.
constexpr int kStageVectors = 8;
constexpr int kStageMatrices = 2;
constexpr size_t kStageBytes = kStageVectors * 16 + kStageMatrices * 64;

struct StageValues
{
    GpuProgramParamTable table;
    std::vector<uint8_t> values;

    explicit StageValues(const char* prefix)
    {
        table.AddConstantBuffer((std::string(prefix) + "Globals").c_str(), int(kStageBytes), 0);
        for (int i = 0; i < kStageVectors; ++i)
            table.AddVectorParam(i * 16, 0, 4, (std::string(prefix) + "_Vector" + char('A' + i)).c_str(), 0,
                                 nullptr);
        for (int i = 0; i < kStageMatrices; ++i)
            table.AddMatrixParam(kStageVectors * 16 + i * 64, 0,
                                 (std::string(prefix) + "_Matrix" + char('A' + i)).c_str(), 4, 4, 0, nullptr);
        table.MakeReady();
        auto put = [this](const void* data, size_t size)
        {
            const uint8_t* bytes = static_cast<const uint8_t*>(data);
            values.insert(values.end(), bytes, bytes + size);
        };
        const int32_t end = -1;
        const int32_t none = 0;
        put(&end, 4);
        const GpuProgramConstantBuffer& buffer = table.GetConstantBuffers()[0];
        for (int32_t i = 0; i < int32_t(buffer.params.size()); ++i)
        {
            put(&i, 4);
            float value[16];
            for (int k = 0; k < 16; ++k)
                value[k] = float(i * 16 + k);
            put(value, buffer.params[size_t(i)].isMatrix != 0 ? 64 : 16);
        }
        put(&end, 4);
        put(&none, 4);
        put(&end, 4);
    }
};

void BM_ConstantBlockWrite(benchmark::State& state)
{
    GfxDeviceMetal& device = Device();
    static const char kVertex[] = "vertex float4 xlatMtlMain() { return float4(0); }\n";
    static const char kFragment[] = "fragment half4 xlatMtlMain() { return half4(1); }\n";
    GpuProgram* vertex =
        CreateGpuProgramMetal(23, reinterpret_cast<const uint8_t*>(kVertex), sizeof(kVertex) - 1);
    GpuProgram* fragment =
        CreateGpuProgramMetal(24, reinterpret_cast<const uint8_t*>(kFragment), sizeof(kFragment) - 1);
    StageValues vertexValues("V");
    StageValues fragmentValues("F");
    ConstantBufferRingMetal& ring = device.constantRing();
    const uint64_t before = CountedMallocs();
    for (auto _ : state)
    {
        // One draw's block: layout, then each stage's values.
        ring.BeginBlock();
        ring.ReserveStage(kMetalStageVertex, kStageBytes);
        ring.ReserveStage(kMetalStageFragment, kStageBytes);
        ring.FinishLayout(device.frameNumber(), GfxDeviceMetal::lastCompletedFrame());
        vertex->ApplyGpuProgram(vertexValues.table, vertexValues.values.data());
        fragment->ApplyGpuProgram(fragmentValues.table, fragmentValues.values.data());
        benchmark::DoNotOptimize(ring.StageData(kMetalStageFragment));
    }
    state.counters["allocations"] =
        benchmark::Counter(double(CountedMallocs() - before), benchmark::Counter::kAvgIterations);
    device.DestroyGpuProgram(vertex);
    device.DestroyGpuProgram(fragment);
}
BENCHMARK(BM_ConstantBlockWrite);

// Reads one stage's value records as the program does (the program's own
// values, then each constant buffer's, then the texture bindings and the
// buffer bindings) and copies each value to its offset in the stage's region.
const uint8_t* WalkStageRecords(const GpuProgramParamTable& table, const uint8_t* position, uint8_t* region)
{
    auto next = [&position]
    {
        int32_t value;
        std::memcpy(&value, position, 4);
        position += 4;
        return value;
    };
    const dynamic_array<GpuProgramValueParam>& own = table.GetValueParams();
    for (int32_t index = next(); index != -1; index = next())
        position += own[size_t(index)].isMatrix != 0 ? 64 : 16;
    for (const GpuProgramConstantBuffer& buffer : table.GetConstantBuffers())
        for (int32_t index = next(); index != -1; index = next())
        {
            const GpuProgramValueParam& param = buffer.params[size_t(index)];
            const size_t bytes = param.isMatrix != 0 ? 64 : size_t(std::min<int>(param.columnCount, 4)) * 4;
            if (size_t(param.index) + bytes <= size_t(buffer.size))
                std::memcpy(region + param.index, position, bytes);
            position += bytes;
        }
    position += size_t(std::max(next(), 0)) * sizeof(GfxTextureBinding);
    for (int32_t index = next(); index != -1; index = next())
        position += 4;
    return position;
}

// The same value records of both stages walked into a ring-sized buffer at
// moving offsets.
void BM_ConstantBlockRecordWalkBaseline(benchmark::State& state)
{
    StageValues vertexValues("V");
    StageValues fragmentValues("F");
    std::vector<uint8_t> ring(ConstantBufferRingMetal::kSlotSize);
    size_t offset = 0;
    for (auto _ : state)
    {
        offset = offset + 4 * kStageBytes > ring.size() ? 0 : offset + 2 * kStageBytes;
        WalkStageRecords(vertexValues.table, vertexValues.values.data(), ring.data() + offset);
        WalkStageRecords(fragmentValues.table, fragmentValues.values.data(),
                         ring.data() + offset + kStageBytes);
        benchmark::DoNotOptimize(ring.data() + offset);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ConstantBlockRecordWalkBaseline);

void BM_ConstantBlockMemcpyBaseline(benchmark::State& state)
{
    // The same value bytes copied into a ring-sized buffer at moving offsets.
    std::vector<uint8_t> ring(ConstantBufferRingMetal::kSlotSize);
    float values[2 * kStageBytes / sizeof(float)];
    for (size_t i = 0; i < sizeof(values) / sizeof(float); ++i)
        values[i] = float(i);
    size_t offset = 0;
    for (auto _ : state)
    {
        offset = offset + 4 * kStageBytes > ring.size() ? 0 : offset + 2 * kStageBytes;
        std::memcpy(ring.data() + offset, values, kStageBytes);
        std::memcpy(ring.data() + offset + kStageBytes, values + kStageBytes / sizeof(float), kStageBytes);
        benchmark::DoNotOptimize(ring.data() + offset);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ConstantBlockMemcpyBaseline);
} // namespace
