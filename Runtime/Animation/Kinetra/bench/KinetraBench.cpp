// The runtime kernel's hot paths against their plain baselines:
// - 10,000 mixed small allocations from a chained allocator against malloc/free;
// - a 1M-float blob array through the native stream read against memcpy;
// - weighted accumulation and completion of value arrays (256 floats, 64
//   rotations, four inputs) against a naive scalar loop.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "Runtime/Animation/Kinetra/Blob/OffsetPtrTransfer.h"
#include "Runtime/Animation/Kinetra/Human/HumanPoseOps.h"
#include "Runtime/Animation/Kinetra/Memory/Allocator.h"
#include "Runtime/Animation/Kinetra/Skeleton/Skeleton.h"
#include "Runtime/Animation/Kinetra/Values/ValueArray.h"
#include "Runtime/Foundation/Math/Matrix4x4f.h"
#include "Runtime/Foundation/Math/Quaternionf.h"
#include "Runtime/Foundation/Math/Vector3f.h"
#include "Runtime/Serialize/Cache/MemoryCacherReadBlocks.h"
#include "Runtime/Serialize/Transfer/StreamRead.h"

using namespace kinetra;

namespace
{
struct Request
{
    size_t size;
    size_t alignment;
};

const std::vector<Request>& MixedRequests()
{
    static const std::vector<Request> requests = []
    {
        std::mt19937 random(17);
        std::uniform_int_distribution<size_t> size(8, 256);
        const size_t alignments[] = {4, 8, 16};
        std::vector<Request> list(10000);
        for (Request& r : list)
            r = Request{size(random), alignments[random() % 3]};
        return list;
    }();
    return requests;
}

void BM_ChainedAllocatorMixed(benchmark::State& state)
{
    const std::vector<Request>& requests = MixedRequests();
    memory::ChainedAllocator chain(4096);
    for (auto _ : state)
    {
        for (const Request& r : requests)
            benchmark::DoNotOptimize(chain.Allocate(r.size, r.alignment));
        chain.Release();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(requests.size()));
}
BENCHMARK(BM_ChainedAllocatorMixed);

// As the asset readers use it: one block reserved for the whole sequence
// (sizes plus the worst-case padding of the fit test) before the requests.
void BM_ChainedAllocatorMixedReserved(benchmark::State& state)
{
    const std::vector<Request>& requests = MixedRequests();
    size_t total = 0;
    for (const Request& r : requests)
        total += r.size + r.alignment - 1;
    memory::ChainedAllocator chain(4096);
    for (auto _ : state)
    {
        chain.Reserve(total);
        for (const Request& r : requests)
            benchmark::DoNotOptimize(chain.Allocate(r.size, r.alignment));
        chain.Release();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(requests.size()));
}
BENCHMARK(BM_ChainedAllocatorMixedReserved);

void BM_MallocFreeMixed(benchmark::State& state)
{
    const std::vector<Request>& requests = MixedRequests();
    std::vector<void*> blocks(requests.size());
    for (auto _ : state)
    {
        for (size_t i = 0; i < requests.size(); ++i)
        {
            blocks[i] = std::malloc(requests[i].size); // malloc aligns to 16 already
            benchmark::DoNotOptimize(blocks[i]);
        }
        for (void* block : blocks)
            std::free(block);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(requests.size()));
}
BENCHMARK(BM_MallocFreeMixed);

constexpr uint32_t kFloatCount = 1u << 20;

struct FloatBlob
{
    uint32_t m_Count = 0;
    OffsetPtr<float> m_Values;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        TransferOffsetPtrArray(transfer, "m_Values", m_Values, m_Count);
    }
};

// The stored bytes: the count, then the floats.
std::vector<uint8_t>& StoredFloats()
{
    static std::vector<uint8_t> bytes = []
    {
        std::vector<uint8_t> b(4 + kFloatCount * 4);
        std::memcpy(b.data(), &kFloatCount, 4);
        for (uint32_t i = 0; i < kFloatCount; ++i)
        {
            const float v = static_cast<float>(i) * 0.5f;
            std::memcpy(b.data() + 4 + i * 4, &v, 4);
        }
        return b;
    }();
    return bytes;
}

void BM_StreamReadFloatArray(benchmark::State& state)
{
    std::vector<uint8_t>& bytes = StoredFloats();
    uint8_t* blocks[] = {bytes.data()};
    MemoryCacherReadBlocks cacher(blocks, static_cast<int32_t>(bytes.size()), bytes.size());
    // The blob's storage: one buffer refilled in place each time (the read
    // path, not the page faults of fresh heap blocks).
    std::vector<uint8_t> storage(kFloatCount * 4 + 64);
    std::memset(storage.data(), 0, storage.size());
    for (auto _ : state)
    {
        memory::InPlaceAllocator allocator(storage.data(), storage.size());
        FloatBlob blob;
        StreamRead transfer;
        transfer.m_UserData = &allocator;
        transfer.GetCachedReader().InitRead(cacher, 0, bytes.size());
        transfer.Transfer(blob, "Base");
        transfer.GetCachedReader().EndRead();
        benchmark::DoNotOptimize(blob.m_Values.Get());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(kFloatCount) * 4);
}
BENCHMARK(BM_StreamReadFloatArray);

void BM_MemcpyFloatArray(benchmark::State& state)
{
    std::vector<uint8_t>& bytes = StoredFloats();
    std::vector<uint8_t> storage(kFloatCount * 4 + 64);
    std::memset(storage.data(), 0, storage.size());
    for (auto _ : state)
    {
        std::memcpy(storage.data(), bytes.data() + 4, kFloatCount * 4);
        benchmark::DoNotOptimize(storage.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(kFloatCount) * 4);
}
BENCHMARK(BM_MemcpyFloatArray);

constexpr uint32_t kBlendFloats = 256;
constexpr uint32_t kBlendRotations = 64;
constexpr int kInputs = 4;
const float kWeights[kInputs] = {0.1f, 0.2f, 0.3f, 0.15f};

struct BlendSetUp
{
    memory::KinetraAllocator heap{kMemAnimation};
    ValueArrayConstant* constant;
    ValueArray* inputs[kInputs];
    ValueArrayMask* inputMask;
    ValueArray* defaults;
    ValueArray* accumulator;
    ValueArrayMask* accumulatorMask;
    ValueArrayWeight* weights;

    BlendSetUp()
    {
        constant = CreateValueArrayConstant(kFloatType, kBlendFloats + kBlendRotations, heap);
        for (uint32_t i = 0; i < kBlendRotations; ++i)
        {
            constant->m_ValueArray[kBlendFloats + i].m_Type = kQuaternionType;
            constant->m_ValueArray[kBlendFloats + i].m_Index = i;
        }
        std::mt19937 random(5);
        std::uniform_real_distribution<float> value(-1.0f, 1.0f);
        for (ValueArray*& input : inputs)
        {
            input = CreateValueArray(*constant, heap);
            for (uint32_t i = 0; i < kBlendFloats; ++i)
                input->m_FloatValues[i] = value(random);
            for (uint32_t i = 0; i < kBlendRotations; ++i)
                input->m_QuaternionValues[i] =
                    NormalizeQuat(float4{value(random), value(random), value(random), value(random)});
        }
        inputMask = CreateValueArrayMask(*constant, heap);
        FillValueArrayMask(*inputMask, true);
        defaults = CreateValueArray(*constant, heap);
        accumulator = CreateValueArray(*constant, heap);
        accumulatorMask = CreateValueArrayMask(*constant, heap);
        weights = CreateValueArrayWeight(*constant, heap);
    }
    ~BlendSetUp()
    {
        for (ValueArray* input : inputs)
            DestroyValueArray(input, heap);
        DestroyValueArrayMask(inputMask, heap);
        DestroyValueArray(defaults, heap);
        DestroyValueArray(accumulator, heap);
        DestroyValueArrayMask(accumulatorMask, heap);
        DestroyValueArrayWeight(weights, heap);
        DestroyValueArrayConstant(constant, heap);
    }
};

void BM_AccumulateCompleteValueArray(benchmark::State& state)
{
    BlendSetUp s;
    for (auto _ : state)
    {
        ClearValueArrayMask(*s.accumulatorMask);
        for (int k = 0; k < kInputs; ++k)
            AccumulateValueArray(*s.accumulator, *s.weights, *s.accumulatorMask, *s.inputs[k], *s.inputMask,
                                 kWeights[k]);
        CompleteValueArray(*s.accumulator, *s.accumulatorMask, *s.weights, s.defaults);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * (kBlendFloats + kBlendRotations) * kInputs);
}
BENCHMARK(BM_AccumulateCompleteValueArray);

// The same sums as a plain loop: no masks, scalar quaternion arithmetic.
void BM_NaiveScalarBlend(benchmark::State& state)
{
    BlendSetUp s;
    std::vector<float> floats(kBlendFloats), floatWeights(kBlendFloats);
    std::vector<float> quats(kBlendRotations * 4), quatWeights(kBlendRotations);
    for (auto _ : state)
    {
        std::fill(floats.begin(), floats.end(), 0.0f);
        std::fill(floatWeights.begin(), floatWeights.end(), 0.0f);
        std::fill(quats.begin(), quats.end(), 0.0f);
        std::fill(quatWeights.begin(), quatWeights.end(), 0.0f);
        for (int k = 0; k < kInputs; ++k)
        {
            const float w = kWeights[k];
            const float* in = s.inputs[k]->m_FloatValues.Get();
            for (uint32_t i = 0; i < kBlendFloats; ++i)
            {
                floats[i] += w * in[i];
                floatWeights[i] += w;
            }
            const float4* q = s.inputs[k]->m_QuaternionValues.Get();
            for (uint32_t i = 0; i < kBlendRotations; ++i)
            {
                float* a = &quats[i * 4];
                const float dot = a[0] * q[i].x + a[1] * q[i].y + a[2] * q[i].z + a[3] * q[i].w;
                const float sign = dot < 0 ? -w : w;
                a[0] += sign * q[i].x;
                a[1] += sign * q[i].y;
                a[2] += sign * q[i].z;
                a[3] += sign * q[i].w;
                quatWeights[i] += w;
            }
        }
        const float* def = s.defaults->m_FloatValues.Get();
        for (uint32_t i = 0; i < kBlendFloats; ++i)
            if (floatWeights[i] < 1.0f)
                floats[i] += (1.0f - floatWeights[i]) * def[i];
        const float4* dq = s.defaults->m_QuaternionValues.Get();
        for (uint32_t i = 0; i < kBlendRotations; ++i)
        {
            float* a = &quats[i * 4];
            if (quatWeights[i] < 1.0f)
            {
                const float dot = a[0] * dq[i].x + a[1] * dq[i].y + a[2] * dq[i].z + a[3] * dq[i].w;
                const float f = (dot < 0 ? -1.0f : 1.0f) * (1.0f - quatWeights[i]);
                a[0] += f * dq[i].x;
                a[1] += f * dq[i].y;
                a[2] += f * dq[i].z;
                a[3] += f * dq[i].w;
            }
            const float inverse = 1.0f / std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2] + a[3] * a[3]);
            for (int c = 0; c < 4; ++c)
                a[c] *= inverse;
        }
        benchmark::DoNotOptimize(floats.data());
        benchmark::DoNotOptimize(quats.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * (kBlendFloats + kBlendRotations) * kInputs);
}
BENCHMARK(BM_NaiveScalarBlend);
constexpr uint32_t kSkeletonNodes = 100;

// A 100-node hierarchy (each node's parent among the eight before it) and a
// random local pose, as xforms and as the engine's matrices.
struct PoseSetUp
{
    memory::KinetraAllocator heap{kMemAnimation};
    Skeleton* skeleton;
    SkeletonPose* local;
    SkeletonPose* global;
    std::vector<Matrix4x4f> localMatrices;
    std::vector<Matrix4x4f> globalMatrices;

    PoseSetUp()
    {
        skeleton = CreateSkeleton(kSkeletonNodes, 0, heap);
        std::mt19937 random(9);
        for (uint32_t i = 1; i < kSkeletonNodes; ++i)
            skeleton->m_Node[i].m_ParentId =
                static_cast<int32_t>(i - 1 - random() % std::min<uint32_t>(i, 8));
        local = CreateSkeletonPose(*skeleton, heap);
        global = CreateSkeletonPose(*skeleton, heap);
        std::uniform_real_distribution<float> value(-1.0f, 1.0f);
        localMatrices.resize(kSkeletonNodes);
        globalMatrices.resize(kSkeletonNodes);
        for (uint32_t i = 0; i < kSkeletonNodes; ++i)
        {
            xform& x = local->m_X[i];
            x.t = {value(random), value(random), value(random), 0};
            x.q = NormalizeQuat({value(random), value(random), value(random), value(random)});
            const float s = 1.0f + 0.2f * value(random);
            x.s = {s, s, s, 1};
            localMatrices[i].SetTRS(Vector3f(x.t.x, x.t.y, x.t.z), Quaternionf(x.q.x, x.q.y, x.q.z, x.q.w),
                                    Vector3f(s, s, s));
        }
    }
    ~PoseSetUp()
    {
        DestroySkeletonPose(local, heap);
        DestroySkeletonPose(global, heap);
        DestroySkeleton(skeleton, heap);
    }
};

void BM_ComputeGlobalPose100(benchmark::State& state)
{
    PoseSetUp s;
    for (auto _ : state)
    {
        ComputeGlobalPose(*s.skeleton, *s.local, *s.global);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kSkeletonNodes);
}
BENCHMARK(BM_ComputeGlobalPose100);

void BM_MatrixChain100(benchmark::State& state)
{
    PoseSetUp s;
    const Node* nodes = s.skeleton->m_Node.Get();
    for (auto _ : state)
    {
        s.globalMatrices[0] = s.localMatrices[0];
        for (uint32_t i = 1; i < kSkeletonNodes; ++i)
        {
            s.globalMatrices[i] = s.globalMatrices[static_cast<size_t>(nodes[i].m_ParentId)];
            s.globalMatrices[i] *= s.localMatrices[i];
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kSkeletonNodes);
}
BENCHMARK(BM_MatrixChain100);
} // namespace

// A layer blended over the result so far: two full poses under the full mask.
kinetra::HumanPose MakeBenchPose(uint32_t seed)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    kinetra::HumanPose pose;
    auto transform = [&](kinetra::xform& x)
    {
        x.t = {unit(random), unit(random), unit(random), 0};
        x.q = kinetra::NormalizeQuat({unit(random), unit(random), unit(random), unit(random)});
    };
    transform(pose.m_RootX);
    for (kinetra::HumanGoal& goal : pose.m_GoalArray)
        transform(goal.m_X);
    for (float& muscle : pose.m_DoFArray)
        muscle = unit(random);
    for (uint32_t i = 0; i < kinetra::kHandMuscleCount; ++i)
    {
        pose.m_LeftHandPose.m_DoFArray[i] = unit(random);
        pose.m_RightHandPose.m_DoFArray[i] = unit(random);
    }
    return pose;
}

void BM_BlendHumanPoseOverride(benchmark::State& state)
{
    kinetra::HumanPose destination = MakeBenchPose(1);
    const kinetra::HumanPose source = MakeBenchPose(2);
    const kinetra::HumanPoseMask mask = kinetra::FullHumanPoseMask();
    for (auto _ : state)
    {
        kinetra::BlendHumanPoseOverride(destination, source, mask, 0.5f);
        benchmark::DoNotOptimize(destination);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_BlendHumanPoseOverride);

// The lower bound: the pose copied whole.
void BM_CopyHumanPose(benchmark::State& state)
{
    kinetra::HumanPose destination = MakeBenchPose(1);
    const kinetra::HumanPose source = MakeBenchPose(2);
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(&source);
        destination = source;
        benchmark::DoNotOptimize(destination);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_CopyHumanPose);

BENCHMARK_MAIN();
