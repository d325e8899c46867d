// Mesh drawing hot paths next to the baselines they are judged by:
// - TransformVertices of position, normal and 2 extra words over 1,000-vertex
//   ranges (the vector kernel) vs. TransformVerticesScalar on the same data;
// - MeshVertexFormat::GetVertexDeclaration on a cache hit vs. building the
//   declaration (the same request on a format whose cache is empty), counting
//   heap allocations of the hit.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "Runtime/Gfx/VertexData/MeshVertexFormat.h"
#include "Runtime/Gfx/Batching/TransformVertices.h"
#include "Runtime/Foundation/Math/Quaternionf.h"
#include "Testing/MallocCounter.h"
#include "Testing/Graphics/RecordingGfxDevice.h"

namespace
{
constexpr uint32_t kVertexCount = 1000;
// Position, normal, two extra words.
constexpr uint32_t kStride = 32;

struct VertexRange
{
    VertexRange() : source(kVertexCount * kStride / 4), destination(kVertexCount * kStride)
    {
        std::mt19937 random(7);
        std::uniform_real_distribution<float> values(-10.0f, 10.0f);
        for (float& value : source)
            value = values(random);
        matrix.SetTRS(Vector3f(1, 2, 3), Quaternionf(0.1f, 0.2f, 0.3f, 0.927f), Vector3f(1.5f, 1.5f, 1.5f));
    }
    const uint8_t* Source() const { return reinterpret_cast<const uint8_t*>(source.data()); }
    std::vector<float> source;
    std::vector<uint8_t> destination;
    Matrix4x4f matrix;
};

void TransformVerticesVector(benchmark::State& state)
{
    VertexRange range;
    for (auto _ : state)
    {
        TransformVertices(range.destination.data(), range.matrix, kVertexCount, range.Source(), 12, -1,
                          kStride, range.Source() + 24, MakeExtraInfo(8, kStride), 0);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kVertexCount);
}
BENCHMARK(TransformVerticesVector);

void TransformVerticesScalarBaseline(benchmark::State& state)
{
    VertexRange range;
    for (auto _ : state)
    {
        TransformVerticesScalar(range.destination.data(), range.matrix, kVertexCount, range.Source(), 12, -1,
                                kStride, range.Source() + 24, MakeExtraInfo(8, kStride), 0);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kVertexCount);
}
BENCHMARK(TransformVerticesScalarBaseline);

// A device whose declarations cost nothing, so the baseline measures the
// format's own work.
class DeclarationDevice : public RecordingGfxDevice
{
public:
    VertexDeclaration* GetVertexDeclaration(const VertexChannelsLayout&) override
    {
        return reinterpret_cast<VertexDeclaration*>(uintptr_t(64));
    }
};

VertexChannelsLayout MeshLayout()
{
    return MeshVertexFormatManager::GetDefaultLayout(kShaderChannelMaskVertex | kShaderChannelMaskNormal |
                                                     kShaderChannelMaskTexCoord0);
}

constexpr uint32_t kRequested = kShaderChannelMaskVertex | kShaderChannelMaskNormal |
                                kShaderChannelMaskTexCoord0 | (1u << kShaderChannelTexCoord1) |
                                kShaderChannelMaskColor;

void GetVertexDeclarationHit(benchmark::State& state)
{
    DeclarationDevice device;
    MeshVertexFormat format(MeshLayout(), 1);
    MeshVertexFormat second(MeshVertexFormatManager::GetDefaultLayout(kShaderChannelMaskTangent), 2);
    // A few cached requests, as a format used by several passes has.
    for (uint32_t mask : {1u, 3u, 7u, 11u, kRequested})
        format.GetVertexDeclaration(device, mask, &second);
    const long before = CountedMallocs();
    for (auto _ : state)
        benchmark::DoNotOptimize(format.GetVertexDeclaration(device, kRequested, &second));
    state.counters["allocations"] =
        benchmark::Counter(double(CountedMallocs() - before), benchmark::Counter::kAvgIterations);
}
BENCHMARK(GetVertexDeclarationHit);

void BuildVertexDeclarationBaseline(benchmark::State& state)
{
    DeclarationDevice device;
    const VertexChannelsLayout layout = MeshLayout();
    MeshVertexFormat second(MeshVertexFormatManager::GetDefaultLayout(kShaderChannelMaskTangent), 2);
    for (auto _ : state)
    {
        MeshVertexFormat format(layout, 1);
        benchmark::DoNotOptimize(format.GetVertexDeclaration(device, kRequested, &second));
    }
}
BENCHMARK(BuildVertexDeclarationBaseline);
} // namespace
