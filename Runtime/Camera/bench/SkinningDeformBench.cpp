// CPU skinning with 4 bones per vertex over 10,000 vertices of position,
// normal and tangent: DeformSkinnedMesh (the vector kernel for this packed
// layout) next to the generic loop on the same record.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "Runtime/Camera/SkinningJobData.h"
#include "Runtime/Foundation/Simd/SimdKernels.h"

namespace
{
constexpr uint32_t kVertexCount = 10000;
constexpr int kBones = 32;
// Twelve bytes of position, twelve of normal and sixteen of tangent: ten floats a vertex, so
// 100,000 floats in each buffer.
constexpr uint32_t kStride = 40;

// Owns the buffers, the influences and the job that points into them. The vectors must keep their
// size while the job is in use, as it holds raw pointers to their storage.
struct SkinnedVertices
{
    SkinnedVertices()
        : source(kVertexCount * kStride / 4), output(kVertexCount * kStride / 4), influences(kVertexCount)
    {
        // The seed is fixed, so both benchmarks skin the same vertices with the same weights and
        // matrices.
        std::mt19937 random(11);
        std::uniform_real_distribution<float> values(-1.0f, 1.0f);
        std::uniform_int_distribution<int32_t> bone(0, kBones - 1);
        for (float& value : source)
            value = values(random);
        for (BoneInfluence& influence : influences)
        {
            float sum = 0.0f;
            for (int j = 0; j < 4; ++j)
            {
                // Maps [-1, 1) to [0, 1), so that no weight is negative.
                influence.weight[j] = values(random) * 0.5f + 0.5f;
                influence.boneIndex[j] = bone(random);
                sum += influence.weight[j];
            }
            // Makes the four weights add up to one: 0.2, 0.6, 0.8 and 0.4 sum to 2.0 and become
            // 0.1, 0.3, 0.4 and 0.2.
            for (float& weight : influence.weight)
                weight /= sum;
        }
        job = SkinningJobData::Create(kBones, 0);
        for (int b = 0; b < kBones; ++b)
        {
            Matrix4x4f& m = job->skinMatrices[b];
            for (float& f : m.m_Data)
                f = values(random);
        }
        job->boneCount = kBones;
        job->bonesPerVertex = 4;
        job->boneWeights = influences.data();
        job->sourceVertices = reinterpret_cast<const uint8_t*>(source.data());
        job->outputVertices = output.data();
        job->sourceStride = job->outputStride = kStride;
        // The normal follows three position floats and the tangent six; its four floats end at
        // byte 40, the stride.
        job->normalOffset = 12;
        job->tangentOffset = 24;
        job->hasNormals = job->hasTangents = true;
        job->vertexCount = kVertexCount;
    }
    ~SkinnedVertices() { SkinningJobData::Destroy(job); }

    std::vector<float> source;
    std::vector<float> output;
    std::vector<BoneInfluence> influences;
    SkinningJobData* job = nullptr;
};

void BM_DeformSkinnedMesh4BonesVector(benchmark::State& state)
{
    SkinnedVertices vertices;
    for (auto _ : state)
    {
        DeformSkinnedMesh(*vertices.job);
        benchmark::DoNotOptimize(vertices.output.data());
    }
    // An item is one vertex, so the two benchmarks report rates that compare directly.
    state.SetItemsProcessed(int64_t(state.iterations()) * kVertexCount);
}

void BM_DeformSkinnedMesh4BonesGeneric(benchmark::State& state)
{
    SkinnedVertices vertices;
    const SkinningJobData& job = *vertices.job;
    for (auto _ : state)
    {
        // Reads the matrices, influences and source from the same job and repeats its stride and
        // offsets, so a change of the record must be made here too.
        SkinVerticesGeneric(4, 2, job.skinMatrices, job.sourceVertices, kStride,
                            reinterpret_cast<uint8_t*>(vertices.output.data()), kStride, job.boneWeights,
                            kVertexCount, 12, 24);
        benchmark::DoNotOptimize(vertices.output.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kVertexCount);
}
} // namespace

BENCHMARK(BM_DeformSkinnedMesh4BonesVector);
BENCHMARK(BM_DeformSkinnedMesh4BonesGeneric);
