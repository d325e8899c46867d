// Each kernel against the portable build of the same kernel (scalar, one
// std::fma per lane), which is the scalar reference of the results.
#include <benchmark/benchmark.h>

#include <vector>

#include "Runtime/Foundation/Math/Random.h"
#include "Runtime/Foundation/Simd/SimdKernelSet.h"

namespace
{
const int kVertexCount = 10000;
const int kBoneCount = 32;

// The first benchmark argument selects the kernels: 0 takes the portable set, anything else the
// active one.
const SimdKernelSet& Set(const benchmark::State& state)
{
    return state.range(0) == 0 ? GetPortableSimdKernels() : GetActiveSimdKernels();
}

void Label(benchmark::State& state)
{
    // Argument 1 is labelled "portable" when there is no FMA set, which shows that the row isn't a
    // result for FMA kernels.
    state.SetLabel(state.range(0) == 0 ? "scalar" : (GetFmaSimdKernels() ? "simd-fma" : "portable"));
}

struct Data
{
    Matrix4x4f bones[kBoneCount];
    std::vector<float> source;
    std::vector<uint8_t> destination;
    std::vector<int32_t> indices;
    std::vector<BoneInfluence2> influences2;
    std::vector<BoneInfluence> influences4;

    Data()
    {
        Rand random(1);
        for (Matrix4x4f& bone : bones)
            for (float& value : bone.m_Data)
                value = random.Range(-2.0f, 2.0f);
        // 16 floats give 64 bytes per vertex, more than the largest stride of 40, so one buffer
        // serves all the vertex layouts. The destination has the same 64 bytes per vertex.
        source.resize(kVertexCount * 16);
        for (float& value : source)
            value = random.Range(-10.0f, 10.0f);
        destination.resize(kVertexCount * 64);
        indices.resize(kVertexCount);
        influences2.resize(kVertexCount);
        influences4.resize(kVertexCount);
        for (int v = 0; v < kVertexCount; ++v)
        {
            indices[v] = random.RangeInt(0, kBoneCount);
            for (int j = 0; j < 2; ++j)
                influences2[v] = {{0.5f, 0.5f},
                                  {random.RangeInt(0, kBoneCount), random.RangeInt(0, kBoneCount)}};
            for (int j = 0; j < 4; ++j)
            {
                // Four equal weights add up to 1, as do the two halves of the two-bone influences.
                influences4[v].weight[j] = 0.25f;
                influences4[v].boneIndex[j] = random.RangeInt(0, kBoneCount);
            }
        }
    }
    const uint8_t* Source() const { return reinterpret_cast<const uint8_t*>(source.data()); }
};

// Built on the first call and shared by all benchmarks. They fetch it before their loops, so
// filling it isn't timed, and both kernel sets work on the same values.
Data& GetData()
{
    static Data data;
    return data;
}

void BM_MultiplyMatrices4x4(benchmark::State& state)
{
    const SimdKernelSet& set = Set(state);
    Data& data = GetData();
    Matrix4x4f out;
    int i = 0;
    for (auto _ : state)
    {
        // The masks keep both indices inside the 32 bones and depend on that count being a power
        // of two: i = 30 multiplies bones 30 and 37 & 31 = 5. The offset of 7 keeps the two
        // operands distinct.
        set.multiplyMatrices(&data.bones[i & 31], &data.bones[(i + 7) & 31], &out);
        benchmark::DoNotOptimize(out);
        ++i;
    }
    Label(state);
}
BENCHMARK(BM_MultiplyMatrices4x4)->Arg(0)->Arg(1);

void BM_TransformVertices(benchmark::State& state)
{
    const SimdKernelSet& set = Set(state);
    Data& data = GetData();
    const int family = static_cast<int>(state.range(1));
    // Bytes per vertex for the three families. Even at 40, the 10000 vertices take 400000 bytes of
    // the 640000 available.
    const int stride = family == 0 ? 12 : (family == 1 ? 24 : 40);
    const uint8_t* src = data.Source();
    for (auto _ : state)
    {
        // Steps through the kernel table six entries at a time, so families 0, 1 and 2 use entries
        // 0, 6 and 12.
        set.transformVertices[family * 6](src, src + kVertexCount * stride, src, data.bones[0],
                                          data.destination.data(), stride, src + 24);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kVertexCount);
    Label(state);
}
// Runs both kernel sets with each of the three families, six combinations in all.
BENCHMARK(BM_TransformVertices)->ArgsProduct({{0, 1}, {0, 1, 2}});

void BM_SkinVertices(benchmark::State& state)
{
    const SimdKernelSet& set = Set(state);
    Data& data = GetData();
    const int bones = static_cast<int>(state.range(1));
    const int layout = static_cast<int>(state.range(2));
    const int size = layout == 0 ? 12 : (layout == 1 ? 24 : 40);
    const uint8_t* src = data.Source();
    const uint8_t* end = src + kVertexCount * size;
    for (auto _ : state)
    {
        // Each bone count has its own kernel table and influence format: plain indices for one
        // bone, weights with indices for two and four. Any count other than 1 or 2 takes the
        // four-bone path.
        if (bones == 1)
            set.skin1Bone[layout](data.bones, src, end, data.indices.data(), data.destination.data());
        else if (bones == 2)
            set.skin2Bones[layout](data.bones, src, end, data.influences2.data(), data.destination.data());
        else
            set.skin4Bones[layout](data.bones, src, end, data.influences4.data(), data.destination.data());
        // Makes the compiler assume the destination is read, so the writes can't be discarded.
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kVertexCount);
    Label(state);
}
// The arguments are kernel set, bones per vertex and layout. Only layouts 0 and 2 are run, with 12
// and 40 bytes per vertex, which makes 2 * 3 * 2 = 12 combinations.
BENCHMARK(BM_SkinVertices)->ArgsProduct({{0, 1}, {1, 2, 4}, {0, 2}});
} // namespace
