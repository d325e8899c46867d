// The runtime kernel's hot paths against their plain baselines:
// - 10,000 mixed small allocations from a chained allocator against malloc/free;
// - a 1M-float blob array through the native stream read against memcpy;
// - weighted accumulation and completion of value arrays (256 floats, 64
//   rotations, four inputs) against a naive scalar loop;
// - forward playback of a 10 s streamed clip of 200 curves at 60 frames per
//   second against a binary search over each curve's sorted keys;
// - clip output of 200 floats, 20 positions and 20 rotations into a value
//   array against a plain copy loop;
// - a blend tree (a 1D root over two directional nodes of nine children each)
//   against reading the same leaf weights from a precomputed table;
// - the native stream read of a 50-state controller against its converting
//   read.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "Runtime/Animation/Kinetra/Avatar/AvatarMemory.h"
#include "Runtime/Animation/Kinetra/Blob/OffsetPtrTransfer.h"
#include "Runtime/Animation/Kinetra/Clip/ClipOutput.h"
#include "Runtime/Animation/Kinetra/Clip/ClipSampling.h"
#include "Runtime/Animation/Kinetra/Controller/BlendTree.h"
#include "Runtime/Animation/Kinetra/Human/HumanPoseOps.h"
#include "Runtime/Animation/Kinetra/Human/HumanIK.h"
#include "Runtime/Animation/Kinetra/Human/HumanSolve.h"
#include "Runtime/Animation/Kinetra/Memory/Allocator.h"
#include "Runtime/Animation/Kinetra/Skeleton/Skeleton.h"
#include "Runtime/Animation/Kinetra/Values/ValueArray.h"
#include "Runtime/Foundation/Math/Matrix4x4f.h"
#include "Runtime/Foundation/Math/Quaternionf.h"
#include "Runtime/Foundation/Math/Vector3f.h"
#include "Runtime/Serialize/Cache/MemoryCacherReadBlocks.h"
#include "Runtime/Serialize/PackedBlobWriter.h"
#include "Runtime/Serialize/Transfer/StreamRead.h"
#include "Runtime/Animation/Kinetra/tests/KinetraAvatarBuilder.h"
#include "Runtime/Animation/Kinetra/tests/KinetraClipBuilder.h"
#include "Runtime/Animation/Kinetra/tests/KinetraControllerBuilder.h"
#include "Testing/MallocCounter.h"

using namespace kinetra;

namespace
{
// One allocation of the mixed workload. The malloc baseline uses the size alone, while both
// chained runs pass the alignment as well.
struct Request
{
    size_t size;
    size_t alignment;
};

// Builds the list on the first call and hands out the same one afterwards. The fixed seed makes
// the chained, reserved and malloc runs replay an identical sequence, and since each takes its
// reference before its timed loop, the generation is not measured.
const std::vector<Request>& MixedRequests()
{
    // Sizes run from 8 to 256 with both ends included. The size is drawn before the alignment,
    // because a braced initialiser evaluates its parts from left to right, so the sequence follows
    // from the seed alone.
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
        // Released inside the timed loop, so that giving the memory back is part of the cost, as
        // the frees are in the malloc run. Without it the requests of each iteration would pile up
        // on those of the one before.
        chain.Release();
    }
    // An item is one request, 10,000 per iteration, in all three allocation runs, so their item
    // rates compare directly.
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(requests.size()));
}
BENCHMARK(BM_ChainedAllocatorMixed);

// As the asset readers use it: one block reserved for the whole sequence
// (sizes plus the worst-case padding of the fit test) before the requests.
void BM_ChainedAllocatorMixedReserved(benchmark::State& state)
{
    const std::vector<Request>& requests = MixedRequests();
    size_t total = 0;
    // The padding before a block is at most its alignment less one. A request of 10 bytes aligned
    // to 16 therefore counts as 10 + 16 - 1 = 25 bytes, wherever the previous block ended.
    for (const Request& r : requests)
        total += r.size + r.alignment - 1;
    memory::ChainedAllocator chain(4096);
    for (auto _ : state)
    {
        // Reserved anew in each iteration, because the release at the end of the loop body ends
        // the previous reservation's use. The cost of reserving is thus part of the time.
        chain.Reserve(total);
        for (const Request& r : requests)
            benchmark::DoNotOptimize(chain.Allocate(r.size, r.alignment));
        chain.Release();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(requests.size()));
}
BENCHMARK(BM_ChainedAllocatorMixedReserved);

// Holds all 10,000 blocks at once and then frees them in the order they were allocated, which
// matches the chain's lifetime. Freeing each block right after its allocation would let malloc
// hand out the same few blocks again and measure something else.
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

// 1,048,576 floats, which is 4 MiB of values.
constexpr uint32_t kFloatCount = 1u << 20;

// The smallest blob with an array in it. Count and pointer go through a single array transfer,
// which is why Transfer has no separate line for m_Count, and the stored bytes must hold the count
// directly before the values.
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
        // Four bytes of count and 4,194,304 bytes of floats, 4,194,308 in all, with nothing
        // between them. The count is copied in the machine's own byte order, as the native read
        // expects.
        std::vector<uint8_t> b(4 + kFloatCount * 4);
        std::memcpy(b.data(), &kFloatCount, 4);
        for (uint32_t i = 0; i < kFloatCount; ++i)
        {
            // Halves of integers below 2^20 are exact in a float, so no value is rounded. Float
            // number i goes to byte 4 + 4 * i: number 3 is 1.5 and starts at byte 16.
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
    // The stored bytes are presented to the cached reader as a single block whose size is that of
    // the whole data, so the read never crosses from one block into another.
    MemoryCacherReadBlocks cacher(blocks, static_cast<int32_t>(bytes.size()), bytes.size());
    // The blob's storage: one buffer refilled in place each time (the read
    // path, not the page faults of fresh heap blocks).
    std::vector<uint8_t> storage(kFloatCount * 4 + 64);
    std::memset(storage.data(), 0, storage.size());
    for (auto _ : state)
    {
        // Made anew each pass so that it starts at the front of the buffer again. The buffer has
        // room for one array and 64 bytes more, so an allocator kept across passes would run out
        // on the second.
        memory::InPlaceAllocator allocator(storage.data(), storage.size());
        FloatBlob blob;
        StreamRead transfer;
        // The array transfer takes its storage from the allocator passed here, so this has to be
        // set before Transfer. InitRead likewise comes before the transfer, and EndRead closes the
        // read after it.
        transfer.m_UserData = &allocator;
        transfer.GetCachedReader().InitRead(cacher, 0, bytes.size());
        transfer.Transfer(blob, "Base");
        transfer.GetCachedReader().EndRead();
        // Passing the array's address out makes the compiler treat the memory behind it as
        // observed, and the clobber then forces the writes to happen. Together they keep the read
        // from being dropped as unused.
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
        // Skips the four bytes of the count, so both runs move the same floats and report the same
        // number of bytes.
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
// The weights add up to 0.75. Being below 1, they leave a share of 0.25 for the defaults, so the
// completion step has real work to do in both the kernel's run and the scalar one.
const float kWeights[kInputs] = {0.1f, 0.2f, 0.3f, 0.15f};

// The inputs, defaults and accumulator shared by the two blend runs. The pointers are owned here
// and freed by the destructor through heap, which is declared first and therefore outlives that
// destructor's body. A copy of this struct would free them twice.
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
        // All 320 entries start as floats, and the last 64 are then turned into quaternions, whose
        // index counts from 0 again: entry 256 becomes quaternion 0 and entry 319 becomes
        // quaternion 63. This must be finished before any array is created, since the arrays are
        // laid out from this constant.
        constant = CreateValueArrayConstant(kFloatType, kBlendFloats + kBlendRotations, heap);
        for (uint32_t i = 0; i < kBlendRotations; ++i)
        {
            constant->m_ValueArray[kBlendFloats + i].m_Type = kQuaternionType;
            constant->m_ValueArray[kBlendFloats + i].m_Index = i;
        }
        std::mt19937 random(5);
        std::uniform_real_distribution<float> value(-1.0f, 1.0f);
        // The fixed seed gives both runs the same four inputs. The rotations are random
        // four-vectors scaled to unit length, so about half of the pairs point into opposite
        // halves of the sphere and the sign handling is exercised.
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
        // With each entry set, no input value is skipped, which is what lets the scalar loop do
        // the same sums without any mask.
        FillValueArrayMask(*inputMask, true);
        defaults = CreateValueArray(*constant, heap);
        accumulator = CreateValueArray(*constant, heap);
        accumulatorMask = CreateValueArrayMask(*constant, heap);
        weights = CreateValueArrayWeight(*constant, heap);
    }
    // Frees with the heap that made the objects, and leaves the constant until last because the
    // arrays, masks and weights were created from it.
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
        // Nothing else is reset between passes: the accumulator and the weights still hold the
        // previous pass's results here. Whatever fresh start the sums get comes from this cleared
        // mask, so it has to come before the first input.
        ClearValueArrayMask(*s.accumulatorMask);
        for (int k = 0; k < kInputs; ++k)
            AccumulateValueArray(*s.accumulator, *s.weights, *s.accumulatorMask, *s.inputs[k], *s.inputMask,
                                 kWeights[k]);
        // Runs once, after the last input, because only then is the total weight of a value known
        // and with it the share that the defaults have to fill.
        CompleteValueArray(*s.accumulator, *s.accumulatorMask, *s.weights, s.defaults);
        benchmark::ClobberMemory();
    }
    // An item is one value of one input: (256 + 64) * 4 = 1,280 per iteration, counted the same
    // way in the scalar run.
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
        // The sums and their weights are cleared in full each pass, since this loop has no mask to
        // tell a first contribution from a later one.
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
                // A quaternion and its negative are the same rotation, so an input pointing away
                // from the sum so far is added with its sign flipped. Otherwise the two would
                // partly cancel. For the first input the sum is zero, the dot product is 0, and
                // the input goes in unflipped.
                const float dot = a[0] * q[i].x + a[1] * q[i].y + a[2] * q[i].z + a[3] * q[i].w;
                const float sign = dot < 0 ? -w : w;
                a[0] += sign * q[i].x;
                a[1] += sign * q[i].y;
                a[2] += sign * q[i].z;
                a[3] += sign * q[i].w;
                // The weight grows by w even when the input was negated, because the flip changes
                // only how the rotation is written, not how much it counts.
                quatWeights[i] += w;
            }
        }
        const float* def = s.defaults->m_FloatValues.Get();
        // Fills what the inputs left open. With the weights used here the sum is about 0.75, so a
        // quarter of the default is added; a total of 1 or more would leave the float as it is.
        for (uint32_t i = 0; i < kBlendFloats; ++i)
            if (floatWeights[i] < 1.0f)
                floats[i] += (1.0f - floatWeights[i]) * def[i];
        const float4* dq = s.defaults->m_QuaternionValues.Get();
        for (uint32_t i = 0; i < kBlendRotations; ++i)
        {
            float* a = &quats[i * 4];
            if (quatWeights[i] < 1.0f)
            {
                // The default rotation gets the same sign choice as the inputs, measured against
                // the finished sum, and is scaled by the missing weight of about 0.25.
                const float dot = a[0] * dq[i].x + a[1] * dq[i].y + a[2] * dq[i].z + a[3] * dq[i].w;
                const float f = (dot < 0 ? -1.0f : 1.0f) * (1.0f - quatWeights[i]);
                a[0] += f * dq[i].x;
                a[1] += f * dq[i].y;
                a[2] += f * dq[i].z;
                a[3] += f * dq[i].w;
            }
            // The weighted sum of unit quaternions is generally shorter than one, so it is scaled
            // back to unit length. This comes after the default has been added, since adding it
            // changes the length.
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
        // The parent is drawn from the nodes before i, at most eight back: node 1 can only get
        // node 0, node 3 gets one of 0 to 2, and node 20 one of 12 to 19. A parent thus has a
        // lower index than its child, and the matrix and scalar chains below rely on that to
        // finish in one forward pass.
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
            // Between 0.8 and 1.2 and the same on the three axes. With uniform scale, a
            // translation, rotation and scale can be composed without loss, so the xforms and the
            // matrices describe the same pose; unequal axes would bring shear into the matrix
            // products, which an xform cannot hold.
            const float s = 1.0f + 0.2f * value(random);
            x.s = {s, s, s, 1};
            localMatrices[i].SetTRS(Vector3f(x.t.x, x.t.y, x.t.z), Quaternionf(x.q.x, x.q.y, x.q.z, x.q.w),
                                    Vector3f(s, s, s));
        }
    }
    // Frees the three objects that the constructor created from heap. Anything else a benchmark
    // allocates from this heap it has to free itself.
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

// The latency floor of the pose above: its deepest node is 26 levels below the
// root, and each level waits on its parent's rotation, so no order of the
// work composes the 100 nodes faster than this chain of 27.
void BM_ComputeGlobalPoseChain27(benchmark::State& state)
{
    PoseSetUp s;
    // Node i hangs from node i - 1, so the last node is 26 links below the root. The chain borrows
    // the poses of the 100-node skeleton, which have room for its 27 nodes.
    Skeleton* chain = CreateSkeleton(27, 0, s.heap);
    for (uint32_t i = 1; i < 27; ++i)
        chain->m_Node[i].m_ParentId = static_cast<int32_t>(i - 1);
    for (auto _ : state)
    {
        ComputeGlobalPose(*chain, *s.local, *s.global);
        benchmark::ClobberMemory();
    }
    // The chain comes from the set-up's heap but is not known to its destructor, so it is freed
    // here while that heap still exists.
    DestroySkeleton(chain, s.heap);
}
BENCHMARK(BM_ComputeGlobalPoseChain27);

void BM_MatrixChain100(benchmark::State& state)
{
    PoseSetUp s;
    const Node* nodes = s.skeleton->m_Node.Get();
    for (auto _ : state)
    {
        // The root has no parent, so its local matrix is already its global one. It is copied
        // outside the loop, which starts at node 1.
        s.globalMatrices[0] = s.localMatrices[0];
        for (uint32_t i = 1; i < kSkeletonNodes; ++i)
        {
            // Copies the parent's finished matrix and multiplies it in place by the local one. The
            // parent's entry must already belong to this pass, which holds because its index is
            // below i.
            s.globalMatrices[i] = s.globalMatrices[static_cast<size_t>(nodes[i].m_ParentId)];
            s.globalMatrices[i] *= s.localMatrices[i];
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kSkeletonNodes);
}
BENCHMARK(BM_MatrixChain100);

// The pose's own composition per node in the engine's scalar types over the
// same hierarchy: the parent's rotation of the scaled translation added to
// its position, the normalised rotation product and the scale product.
void BM_ScalarXformChain100(benchmark::State& state)
{
    PoseSetUp s;
    // The same three parts as an xform, without the fourth components of translation and scale.
    struct ScalarXform
    {
        Vector3f t;
        Quaternionf q;
        Vector3f s;
    };
    std::vector<ScalarXform> local(kSkeletonNodes);
    std::vector<ScalarXform> global(kSkeletonNodes);
    for (uint32_t i = 0; i < kSkeletonNodes; ++i)
    {
        const xform& x = s.local->m_X[i];
        local[i] = {Vector3f(x.t.x, x.t.y, x.t.z), Quaternionf(x.q.x, x.q.y, x.q.z, x.q.w),
                    Vector3f(x.s.x, x.s.y, x.s.z)};
    }
    const Node* nodes = s.skeleton->m_Node.Get();
    for (auto _ : state)
    {
        global[0] = local[0];
        for (uint32_t i = 1; i < kSkeletonNodes; ++i)
        {
            // References into the vector are fine here because global is sized before the loop and
            // never grows. The parent's entry was written earlier in the same pass, and it is a
            // different element from the result.
            const ScalarXform& parent = global[static_cast<size_t>(nodes[i].m_ParentId)];
            const ScalarXform& child = local[i];
            ScalarXform& result = global[i];
            result.t = parent.t + RotateVectorByQuat(parent.q, Scale(parent.s, child.t));
            result.q = Normalize(parent.q * child.q);
            result.s = Scale(parent.s, child.s);
        }
        benchmark::DoNotOptimize(global.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kSkeletonNodes);
}
BENCHMARK(BM_ScalarXformChain100);
} // namespace

// A layer blended over the result so far: two full poses under the full mask.
kinetra::HumanPose MakeBenchPose(uint32_t seed)
{
    // The seed fixes the whole pose, so seeds 1 and 2 give two different poses that are the same
    // on every run. The values depend on the order of the draws: moving one of the blocks below
    // changes those that follow it.
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    kinetra::HumanPose pose;
    // Draws a translation and a unit rotation and leaves the scale as the pose's constructor set
    // it. It serves the root and the goals alike.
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
        // The destination is both an input and the result and is not reset, so each call blends
        // onto the outcome of the call before. The weight of one half lets both poses count.
        kinetra::BlendHumanPoseOverride(destination, source, mask, 0.5f);
        benchmark::DoNotOptimize(destination);
        benchmark::ClobberMemory();
    }
    // One item per call.
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BlendHumanPoseOverride);

// The lower bound: the pose copied whole.
void BM_CopyHumanPose(benchmark::State& state)
{
    kinetra::HumanPose destination = MakeBenchPose(1);
    const kinetra::HumanPose source = MakeBenchPose(2);
    for (auto _ : state)
    {
        // Giving away the source's address makes the clobber below apply to the source as well.
        // Without it the compiler could see that neither pose changes between passes and copy once
        // instead of each time.
        benchmark::DoNotOptimize(&source);
        destination = source;
        benchmark::DoNotOptimize(destination);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_CopyHumanPose);

namespace
{
constexpr uint32_t kPlaybackCurves = 200;
// Frames 0 to 599, so the last sampled time is 599 / 60, about 9.98 s.
constexpr int kPlaybackFrames = 600; // 10 s at 60 frames per second

// Every curve keyed at its own times, about every 0.1 s, with cubic segments;
// as a stream and as one sorted key array per curve.
struct PlaybackSetUp
{
    // A key and the cubic that runs from it to the next key. With d the time since the key, the
    // value is ((c0 * d + c1) * d + c2) * d + c3, so c3 is the value at the key itself.
    struct Key
    {
        float time, c0, c1, c2, c3;
    };
    // Backs the built clip, which therefore needs no free of its own. The sampling state and the
    // buffer come from heap instead and are freed in the destructor.
    memory::ChainedAllocator blob;
    memory::KinetraAllocator heap{kMemAnimation};
    ClipMuscleConstant* muscle;
    ClipSamplingState* state;
    ClipSampleBuffer* buffer;
    std::vector<std::vector<Key>> curves;

    PlaybackSetUp()
    {
        std::mt19937 random(9);
        std::uniform_real_distribution<float> value(-1.0f, 1.0f);
        std::uniform_real_distribution<float> step(0.05f, 0.15f);
        curves.resize(kPlaybackCurves);
        std::vector<std::pair<float, kinetra_testing::StreamedKey>> keys;
        // Each curve has its first key at time 0, so playback never asks for a time before it. The
        // keys run on to nearly 10.5 s, past the last sampled frame. Both forms of the data are
        // filled from the same key, so the two playback runs evaluate the same cubics.
        for (uint32_t c = 0; c < kPlaybackCurves; ++c)
            for (float t = 0; t < 10.5f; t += step(random))
            {
                // Times on a 1/240 s grid, so that curves share frames.
                const float time = std::floor(t * 240.0f) / 240.0f;
                // Keeps the times of a curve strictly rising. The smallest step, 0.05 s, is 12
                // ticks of the grid, so this matters only if the steps are made smaller or the
                // grid coarser. Exact comparison works because equal ticks give the same float.
                if (!curves[c].empty() && curves[c].back().time == time)
                    continue;
                const Key key{time, value(random), value(random), value(random), value(random)};
                curves[c].push_back(key);
                keys.push_back({time, kinetra_testing::StreamedKey{static_cast<int32_t>(c), key.c0, key.c1,
                                                                   key.c2, key.c3}});
            }
        // The keys were gathered curve by curve, while the stream wants them by time. A stable
        // sort keeps keys of equal time in the order they were added, so curves stay in rising
        // order within a frame.
        std::stable_sort(keys.begin(), keys.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        std::vector<kinetra_testing::StreamedFrame> frames;
        // Gathers neighbouring keys of equal time into one frame, which works only on the sorted
        // list. The first frame, at time 0, holds a key for each of the 200 curves; later ones
        // hold just the curves that have a key on that tick.
        for (const auto& [time, key] : keys)
        {
            if (frames.empty() || frames.back().time != time)
                frames.push_back(kinetra_testing::StreamedFrame{time, {}});
            frames.back().keys.push_back(key);
        }
        // Closes the stream with a frame far beyond the last sampled time, so its zero key is
        // never played. It is not added to curves, whose binary search does not need it.
        frames.push_back(
            kinetra_testing::StreamedFrame{1000.0f, {kinetra_testing::StreamedKey{0, 0, 0, 0, 0}}});
        muscle = kinetra_testing::ClipBuilder().Streamed(kPlaybackCurves, frames).Build(blob);
        state = NewClipSamplingState(*muscle->m_Clip, kPlaybackCurves, heap);
        buffer = NewClipSampleBuffer(*muscle->m_Clip, heap);
    }
    ~PlaybackSetUp()
    {
        FreeClipSamplingState(state, heap);
        FreeClipSampleBuffer(buffer, heap);
    }
};

void BM_StreamedClipPlayback(benchmark::State& state)
{
    PlaybackSetUp s;
    // Read after the set-up, so that only mallocs made from here on count. The counter is averaged
    // over the iterations, and a kernel that does not allocate while playing shows 0.
    const uint64_t mallocs = CountedMallocs();
    for (auto _ : state)
    {
        // The frames are played in rising order on a state kept from one to the next, the case a
        // streamed clip is made for. Each new iteration jumps from about 9.98 s back to 0, so one
        // rewind per 600 frames is part of the time.
        for (int frame = 0; frame < kPlaybackFrames; ++frame)
            EvaluateClipCurves(*s.muscle->m_Clip, static_cast<float>(frame) / 60.0f, *s.state, *s.buffer);
        benchmark::ClobberMemory();
    }
    state.counters["mallocs"] = benchmark::Counter(static_cast<double>(CountedMallocs() - mallocs),
                                                   benchmark::Counter::kAvgIterations);
    // An item is one frame, that is, the evaluation of all 200 curves, in both playback runs.
    state.SetItemsProcessed(state.iterations() * kPlaybackFrames);
}
BENCHMARK(BM_StreamedClipPlayback);

void BM_BinarySearchPlayback(benchmark::State& state)
{
    PlaybackSetUp s;
    std::vector<float> output(kPlaybackCurves);
    for (auto _ : state)
    {
        for (int frame = 0; frame < kPlaybackFrames; ++frame)
        {
            const float t = static_cast<float>(frame) / 60.0f;
            for (uint32_t c = 0; c < kPlaybackCurves; ++c)
            {
                const std::vector<PlaybackSetUp::Key>& keys = s.curves[c];
                // Finds the first key later than t, so the one before it is the key in force. With
                // keys at 0, 0.1 and 0.2 and t = 0.15, the search stops at 0.2 and the key at 0.1
                // is used. A time equal to a key's selects that key.
                auto after =
                    std::upper_bound(keys.begin(), keys.end(), t,
                                     [](float time, const PlaybackSetUp::Key& k) { return time < k.time; });
                // A time before the first key would have no predecessor, so the first key is used
                // then. An end result needs no such care, since the last key stands before it.
                const PlaybackSetUp::Key& k = after == keys.begin() ? *after : *(after - 1);
                const float d = t - k.time;
                // Horner's form of the cubic, with three multiplications. At the key's own time d
                // is 0 and the result is c3.
                output[c] = ((k.c0 * d + k.c1) * d + k.c2) * d + k.c3;
            }
        }
        benchmark::DoNotOptimize(output.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kPlaybackFrames);
}
BENCHMARK(BM_BinarySearchPlayback);

constexpr uint32_t kOutputFloats = 200;
constexpr uint32_t kOutputPositions = 20;
constexpr uint32_t kOutputRotations = 20;
// 200 + 3 * 20 + 4 * 20 = 340 floats, since a position takes three of the sampled floats and a
// rotation four.
constexpr uint32_t kOutputSampled = kOutputFloats + 3 * kOutputPositions + 4 * kOutputRotations;

// A clip's sampled floats, the map that says where each value finds its own, and the arrays
// written from them. The arrays, the map and the clip are allocated from blob and go with it, so
// there is no destructor.
struct OutputSetUp
{
    memory::ChainedAllocator blob;
    ValueArrayConstant* constant;
    ValueArray* defaults;
    ValueArray* values;
    ValueArrayMask* mask;
    ClipValueIndexMap* map;
    ClipMuscleConstant* muscle;
    std::vector<float> samples;
    ClipSampleBuffer buffer;

    OutputSetUp()
    {
        // Each kind of value gets its own range of identifiers, from 0, 1000 and 2000, so no two
        // values share one.
        std::vector<kinetra_testing::ValueSpec> specs;
        for (uint32_t i = 0; i < kOutputFloats; ++i)
            specs.push_back({i, kFloatType});
        for (uint32_t i = 0; i < kOutputPositions; ++i)
            specs.push_back({1000 + i, kPositionType});
        for (uint32_t i = 0; i < kOutputRotations; ++i)
            specs.push_back({2000 + i, kQuaternionType});
        constant = kinetra_testing::BuildValueConstant(specs, blob);
        defaults = CreateValueArray(*constant, blob);
        values = CreateValueArray(*constant, blob);
        mask = CreateValueArrayMask(*constant, blob);
        map = CreateClipValueIndexMap(CountValues(*constant), 0, blob);
        // Sampled floats in the order: positions, rotations, floats.
        for (uint32_t i = 0; i < kOutputPositions; ++i)
            map->m_PositionIndex[i] = static_cast<int16_t>(3 * i);
        // Each entry is the position of a value's first float. Positions take floats 0 to 59,
        // rotations 60 to 139 and single floats 140 to 339: rotation 2 starts at 60 + 4 * 2 = 68.
        // The largest entry, 339, fits easily in 16 bits.
        for (uint32_t i = 0; i < kOutputRotations; ++i)
            map->m_QuaternionIndex[i] = static_cast<int16_t>(3 * kOutputPositions + 4 * i);
        for (uint32_t i = 0; i < kOutputFloats; ++i)
            map->m_FloatIndex[i] = static_cast<int16_t>(3 * kOutputPositions + 4 * kOutputRotations + i);
        samples.resize(kOutputSampled);
        for (uint32_t i = 0; i < kOutputSampled; ++i)
            samples[i] = static_cast<float>(i) * 0.01f;
        muscle = kinetra_testing::ClipBuilder().Constants(samples).Build(blob);
        // The buffer borrows the vector's storage, so samples must not be resized after this. A
        // copy of the whole set-up would still point at the original's samples.
        buffer.m_Values = samples.data();
        buffer.m_Count = kOutputSampled;
    }
};

void BM_ValuesFromClipOutput(benchmark::State& state)
{
    OutputSetUp s;
    for (auto _ : state)
    {
        ValuesFromClipOutput(*s.defaults, *s.muscle, s.buffer, *s.map, 4, *s.values, *s.mask, 0);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * (kOutputFloats + kOutputPositions + kOutputRotations));
}
BENCHMARK(BM_ValuesFromClipOutput);

// The same copies through the same map, without defaults, mask or checks.
void BM_PlainCopyClipOutput(benchmark::State& state)
{
    OutputSetUp s;
    for (auto _ : state)
    {
        const float* f = s.buffer.m_Values;
        float4* positions = s.values->m_PositionValues.Get();
        for (uint32_t slot = 0; slot < kOutputPositions; ++slot)
        {
            // The map gives the first of three consecutive floats, and the fourth component is set
            // to zero, since the clip has no float for it.
            const int32_t i = s.map->m_PositionIndex[slot];
            positions[slot] = float4{f[i], f[i + 1], f[i + 2], 0.0f};
        }
        float4* rotations = s.values->m_QuaternionValues.Get();
        for (uint32_t slot = 0; slot < kOutputRotations; ++slot)
        {
            const int32_t i = s.map->m_QuaternionIndex[slot];
            rotations[slot] = float4{f[i], f[i + 1], f[i + 2], f[i + 3]};
        }
        float* floats = s.values->m_FloatValues.Get();
        for (uint32_t slot = 0; slot < kOutputFloats; ++slot)
            floats[slot] = f[s.map->m_FloatIndex[slot]];
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * (kOutputFloats + kOutputPositions + kOutputRotations));
}
BENCHMARK(BM_PlainCopyClipOutput);

// The copies as above with what the clip output must also do per value: its
// written-mask entry set, and a map entry of -1 (a value the clip does not
// animate) honoured by leaving the value alone.
void BM_MaskedCopyClipOutput(benchmark::State& state)
{
    OutputSetUp s;
    for (auto _ : state)
    {
        const float* f = s.buffer.m_Values;
        float4* positions = s.values->m_PositionValues.Get();
        uint8_t* positionMask = s.mask->m_PositionValues.Get();
        for (uint32_t slot = 0; slot < kOutputPositions; ++slot)
        {
            const int32_t i = s.map->m_PositionIndex[slot];
            // The mask entry is written in both cases, so a 1 from an earlier pass does not
            // survive for a value that is not animated. The map's 16-bit -1 stays -1 when widened,
            // so the comparison holds. The map of this set-up has no such entry, so the branch
            // always goes the same way here.
            positionMask[slot] = i != -1;
            if (i != -1)
                positions[slot] = float4{f[i], f[i + 1], f[i + 2], 0.0f};
        }
        float4* rotations = s.values->m_QuaternionValues.Get();
        uint8_t* rotationMask = s.mask->m_QuaternionValues.Get();
        for (uint32_t slot = 0; slot < kOutputRotations; ++slot)
        {
            const int32_t i = s.map->m_QuaternionIndex[slot];
            rotationMask[slot] = i != -1;
            if (i != -1)
                rotations[slot] = float4{f[i], f[i + 1], f[i + 2], f[i + 3]};
        }
        float* floats = s.values->m_FloatValues.Get();
        uint8_t* floatMask = s.mask->m_FloatValues.Get();
        for (uint32_t slot = 0; slot < kOutputFloats; ++slot)
        {
            const int32_t i = s.map->m_FloatIndex[slot];
            floatMask[slot] = i != -1;
            if (i != -1)
                floats[slot] = f[i];
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * (kOutputFloats + kOutputPositions + kOutputRotations));
}
BENCHMARK(BM_MaskedCopyClipOutput);
} // namespace

namespace
{
constexpr uint32_t kBlendX = 1;
constexpr uint32_t kBlendY = 2;
constexpr uint32_t kBlendSelect = 3;
// Two directional nodes with nine leaves each.
constexpr uint32_t kTreeLeaves = 18;

struct BlendTreeSetUp
{
    memory::ChainedAllocator blob;
    const BlendTreeConstant* tree = nullptr;
    ValueArrayConstant* parameters = nullptr;
    ValueArray* values = nullptr;
    BlendTreeOutput* output = nullptr;
    BlendTreeWorkspace* workspace = nullptr;

    BlendTreeSetUp()
    {
        using kinetra_testing::NodeSpec;
        // The centre, then eight directions counter-clockwise in steps of 45 degrees, with 0.7
        // standing for the diagonal's 0.7071. Both directional nodes use the same nine positions.
        const std::vector<Vector2f> ring = {{0, 0},         {1, 0},        {0.7f, 0.7f},
                                            {0, 1},         {-0.7f, 0.7f}, {-1, 0},
                                            {-0.7f, -0.7f}, {0, -1},       {0.7f, -0.7f}};
        // The list is laid out as the root at 0, the directional nodes at 1 and 2, and the leaves
        // from 3 on.
        std::vector<NodeSpec> nodes(3);
        nodes[0].eventX = kBlendSelect;
        nodes[0].children = {1, 2};
        nodes[0].thresholds = {0, 1};
        for (uint32_t n = 1; n <= 2; ++n)
        {
            nodes[n].type = Blend2dDirectional;
            nodes[n].eventX = kBlendX;
            nodes[n].eventY = kBlendY;
            nodes[n].positions = ring;
            // Children are named by their place in the list: node 1 gets 3 to 11 and node 2 gets
            // 12 to 20. The leaves are appended afterwards in that order, so leaf number k must
            // land at place 3 + k.
            for (uint32_t c = 0; c < 9; ++c)
                nodes[n].children.push_back(3 + (n - 1) * 9 + c);
        }
        for (uint32_t leaf = 0; leaf < kTreeLeaves; ++leaf)
            nodes.push_back(kinetra_testing::Leaf(leaf));
        tree = kinetra_testing::ControllerBuilder::BuildTree(blob, nodes);
        parameters = kinetra_testing::BuildValueConstant(
            {{kBlendSelect, kFloatType}, {kBlendX, kFloatType}, {kBlendY, kFloatType}}, blob);
        values = CreateValueArray(*parameters, blob);
        // The slots follow the order in which the parameters were listed: selector, x, y. A
        // selector of 0.4 lies between the root's thresholds, so both directional nodes take part.
        // The point (0.3, 0.5) points about 59 degrees up, between the children at 45 and 90
        // degrees, so it matches none of them exactly.
        values->m_FloatValues[0] = 0.4f;
        values->m_FloatValues[1] = 0.3f;
        values->m_FloatValues[2] = 0.5f;
        // Output and workspace are sized for the 21 nodes and made once, so the evaluations reuse
        // them.
        output = CreateBlendTreeOutput(tree->m_NodeCount, blob);
        workspace = CreateBlendTreeWorkspace(tree->m_NodeCount, blob);
    }
};

void BM_EvaluateBlendTree(benchmark::State& state)
{
    BlendTreeSetUp s;
    const BlendTreeInput input{s.parameters, s.values};
    const uint64_t mallocs = CountedMallocs();
    for (auto _ : state)
    {
        EvaluateBlendTree(*s.tree, input, *s.output, *s.workspace, BlendTreeClipTable());
        benchmark::DoNotOptimize(s.output->m_Leaves);
        benchmark::ClobberMemory();
    }
    // One item per call.
    state.SetItemsProcessed(state.iterations());
    state.counters["mallocs"] = benchmark::Counter(static_cast<double>(CountedMallocs() - mallocs),
                                                   benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_EvaluateBlendTree);

// The lower bound: the leaf weights of the same input, read from a table.
void BM_BlendTreeLeafTable(benchmark::State& state)
{
    BlendTreeSetUp s;
    const BlendTreeInput input{s.parameters, s.values};
    // Evaluated once before the timed loop, so that the table holds the very weights the tree
    // gives for this input.
    EvaluateBlendTree(*s.tree, input, *s.output, *s.workspace, BlendTreeClipTable());
    float table[kTreeLeaves] = {};
    // The leaf list ends at the first record without a clip, or at the capacity if it is full.
    // Clips are numbered like the leaves, 0 to 17, so a clip's number serves as its index in the
    // table; leaves not listed keep the weight 0.
    for (uint32_t i = 0; i < s.output->m_Capacity && s.output->m_Leaves[i].m_ClipID != kNoIndex; ++i)
        table[s.output->m_Leaves[i].m_ClipID] = s.output->m_Leaves[i].m_Weight;
    for (auto _ : state)
    {
        uint32_t written = 0;
        for (uint32_t leaf = 0; leaf < kTreeLeaves; ++leaf)
        {
            // Makes the compiler read the weight again in each pass instead of working out the
            // records once from a table it knows.
            benchmark::DoNotOptimize(table[leaf]);
            // Leaves without weight are passed over, so the records stay packed at the front, as
            // in an evaluated list.
            if (table[leaf] > 0)
            {
                BlendTreeLeaf& record = s.output->m_Leaves[written++];
                record.m_Weight = table[leaf];
                record.m_ClipID = leaf;
                record.m_InputIndex = leaf;
            }
        }
        // The end mark goes after the last record, which takes one slot more than there are
        // weighted leaves: up to 19 if all 18 counted. Without it a reader would run on into
        // records left from before.
        s.output->m_Leaves[written].m_ClipID = kNoIndex;
        benchmark::DoNotOptimize(s.output->m_Leaves);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_BlendTreeLeafTable);

// A controller of 50 states in one layer, each with two transitions and a
// three-node 1D tree.
struct ControllerBlobSetUp
{
    // Holds the built controller, while bytes is its stored form and tree describes that form for
    // the converting read. The reads put their result into storage, 1 MiB that is used again for
    // each.
    memory::ChainedAllocator blob;
    std::vector<uint8_t> bytes;
    TypeTree tree;
    std::vector<uint8_t> storage = std::vector<uint8_t>(1 << 20);

    ControllerBlobSetUp()
    {
        kinetra_testing::ControllerBuilder builder;
        builder.parameters = {{kBlendX, kFloatType, 0}, {kBlendY, kBoolType, 0}};
        builder.layers.resize(1);
        builder.machines.resize(1);
        for (uint32_t i = 0; i < 50; ++i)
        {
            kinetra_testing::StateSpec state;
            state.nameID = 1000 + i;
            kinetra_testing::TransitionSpec next;
            // The states form a ring with a transition each way. State 0 leads to 1 and 49, and
            // state 49 to 0 and 48.
            next.destination = (i + 1) % 50;
            next.conditions = {kinetra_testing::ConditionSpec{kinetra::GreaterThan, kBlendX, 0.5f}};
            // Starts as a copy, so it keeps the first transition's condition on the float and gets
            // the one on the bool in addition.
            kinetra_testing::TransitionSpec back = next;
            // Adding 49 steps back by one without leaving the unsigned range. For state 0,
            // subtracting 1 would wrap to 4294967295, whose remainder by 50 is 45 and not 49.
            back.destination = (i + 49) % 50;
            back.conditions.push_back(kinetra_testing::ConditionSpec{kinetra::IfTrue, kBlendY, 0});
            state.transitions = {next, back};
            kinetra_testing::NodeSpec root;
            root.eventX = kBlendX;
            root.children = {1, 2};
            root.thresholds = {0, 1};
            // Each state has two clips of its own: state 7 gets 14 and 15, so 100 different
            // numbers occur in the whole controller.
            state.trees = {{root, kinetra_testing::Leaf(2 * i), kinetra_testing::Leaf(2 * i + 1)}};
            builder.machines[0].states.push_back(state);
        }
        // The bytes and the type tree are both made from this one constant, so the description
        // matches the data that the converting read is given.
        ControllerConstant* constant = builder.Build(blob);
        bytes = kinetra_testing::WriteBlob(*constant, &blob);
        kinetra_testing::DescribeBlob(*constant, tree);
    }
};

// One read of the controller per iteration, into storage reused in place.
template <class Reader> void ReadController(benchmark::State& state)
{
    ControllerBlobSetUp s;
    uint8_t* blocks[] = {s.bytes.data()};
    MemoryCacherReadBlocks cacher(blocks, static_cast<int32_t>(s.bytes.size()), s.bytes.size());
    for (auto _ : state)
    {
        // Starts at the front of the storage for each read. The constant declared after it is new
        // in each pass too, and its arrays point into that storage, so it must not be used once
        // the next pass begins.
        memory::InPlaceAllocator allocator(s.storage.data(), s.storage.size());
        ControllerConstant constant;
        // Generic, because the two readers are unrelated types for this purpose and are
        // constructed differently. What is shared is the order: allocator, InitRead, transfer,
        // EndRead.
        auto read = [&](auto& transfer)
        {
            transfer.m_UserData = &allocator;
            transfer.GetCachedReader().InitRead(cacher, 0, s.bytes.size());
            transfer.Transfer(constant, "Base");
            transfer.GetCachedReader().EndRead();
        };
        // The converting read needs the stored layout and the data's size when it is constructed,
        // while the native one is constructed without arguments. The choice is made at compile
        // time, so the branch costs nothing in the loop.
        if constexpr (std::is_same_v<Reader, ConvertingRead>)
        {
            ConvertingRead transfer(s.tree.Root(), 0, s.bytes.size(), 0, kMemTempAlloc);
            read(transfer);
        }
        else
        {
            Reader transfer;
            read(transfer);
        }
        benchmark::DoNotOptimize(constant.m_StateMachineArray.Get());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(s.bytes.size()));
    // One item per read.
    state.SetItemsProcessed(state.iterations());
}

void BM_StreamReadController50(benchmark::State& state)
{
    ReadController<StreamRead>(state);
}
BENCHMARK(BM_StreamReadController50);

// Reads the same bytes as the native run and goes through the type tree as well. As the tree
// describes the very constant that was written, the gap between the two runs comes from the reader
// and not from different data.
void BM_ConvertingReadController50(benchmark::State& state)
{
    ReadController<ConvertingRead>(state);
}
BENCHMARK(BM_ConvertingReadController50);
} // namespace

// ---- avatar memory snapshots ----

namespace
{
// Packing the avatar memory through the blob writer, against a copy of its
// 166 packed bytes. The writer and its buffer are kept between snapshots, as
// a recorder keeps them.
void BM_WriteAvatarMemory(benchmark::State& state)
{
    memory::KinetraAllocator heap(kMemAnimation);
    AvatarConstant* constant = CreateDefaultAvatarConstant(heap);
    AvatarMemory* avatarMemory = CreateAvatarMemory(*constant, heap);
    dynamic_array<uint8_t> buffer(kMemTempAlloc);
    // Larger than the 166 bytes of a snapshot, so the buffer does not have to grow while being
    // filled.
    buffer.reserve(256);
    PackedBlobWriter writer(buffer, 0, -2);
    // One snapshot before the counter is read, so that whatever the writer allocates on first use
    // is not charged to the loop.
    WriteAvatarMemory(*avatarMemory, writer);
    const uint64_t mallocs = CountedMallocs();
    for (auto _ : state)
    {
        // Emptied before each snapshot, so that it starts at the front of the buffer again and the
        // bytes do not pile up from pass to pass.
        buffer.resize_uninitialized(0);
        WriteAvatarMemory(*avatarMemory, writer);
        benchmark::DoNotOptimize(buffer.data());
        benchmark::ClobberMemory();
    }
    state.counters["mallocs"] = benchmark::Counter(static_cast<double>(CountedMallocs() - mallocs),
                                                   benchmark::Counter::kAvgIterations);
    // The memory goes before the constant it was created from.
    DestroyAvatarMemory(avatarMemory, heap);
    DestroyAvatarConstant(constant, heap);
}
BENCHMARK(BM_WriteAvatarMemory);

// The memory's fields stored one by one at their packed offsets (three
// transforms, the pivot, its weight and the two flags as bytes) into a
// reused buffer of the packed size.
void BM_PackAvatarMemoryByHand(benchmark::State& state)
{
    memory::KinetraAllocator heap(kMemAnimation);
    AvatarConstant* constant = CreateDefaultAvatarConstant(heap);
    AvatarMemory* avatarMemory = CreateAvatarMemory(*constant, heap);
    // The stores below end at byte 165, so the packed size has to be at least 166 for them to stay
    // inside the buffer.
    std::vector<uint8_t> buffer(GetPackedAvatarMemorySize());
    for (auto _ : state)
    {
        const AvatarMemory& m = *avatarMemory;
        uint8_t* out = buffer.data();
        size_t at = 0;
        // Each transform takes 48 bytes: 16 for translation, 16 for rotation, 16 for scale. They
        // start at 0, 48 and 96, and the loop leaves at on 144.
        for (const xform* x : {&m.m_AvatarX, &m.m_LeftFootX, &m.m_RightFootX})
        {
            std::memcpy(out + at, &x->t, 16);
            std::memcpy(out + at + 16, &x->q, 16);
            std::memcpy(out + at + 32, &x->s, 16);
            at += 48;
        }
        // With at on 144, the pivot fills bytes 144 to 159, its weight 160 to 163, and the flags
        // are bytes 164 and 165. That makes the 166 bytes of the packed form, with no padding.
        std::memcpy(out + at, &m.m_Pivot, 16);
        std::memcpy(out + at + 16, &m.m_PivotWeight, 4);
        out[at + 20] = m.m_FirstEval ? 1 : 0;
        out[at + 21] = m.m_SkeletonPoseOutputReady ? 1 : 0;
        benchmark::DoNotOptimize(buffer.data());
        benchmark::ClobberMemory();
    }
    DestroyAvatarMemory(avatarMemory, heap);
    DestroyAvatarConstant(constant, heap);
}
BENCHMARK(BM_PackAvatarMemoryByHand);

void BM_MemcpyAvatarMemory(benchmark::State& state)
{
    // The size is written out here and does not follow the packed size if the avatar memory gains
    // a field.
    alignas(16) uint8_t source[166] = {};
    alignas(16) uint8_t destination[166];
    for (auto _ : state)
    {
        // Hides the contents from the compiler, which could otherwise store zeros directly without
        // reading the source.
        benchmark::DoNotOptimize(source);
        std::memcpy(destination, source, sizeof(destination));
        benchmark::DoNotOptimize(destination);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_MemcpyAvatarMemory);
} // namespace

// ---- human pose to skeleton ----

namespace
{
// The members are initialised in the order they are declared, and that order matters: the human is
// built in blob, and the two poses are sized from its skeleton. All of them live in blob, so
// nothing is freed by hand.
struct HumanConversionSetUp
{
    memory::ChainedAllocator blob;
    Human* human = kinetra_testing::BuildRootedHuman(blob);
    SkeletonPose* local = CreateSkeletonPose(*human->m_Skeleton, blob);
    SkeletonPose* global = CreateSkeletonPose(*human->m_Skeleton, blob);
    HumanPose pose;
    HumanPose work;
    HumanConversionSetUp()
    {
        // Gives the axes the types 0, 1 and 2 in turn, so that the conversion meets a mix of them
        // instead of a single one.
        for (uint32_t i = 0; i < human->m_Skeleton->m_AxesCount; ++i)
            human->m_Skeleton->m_AxesArray[i].m_Type = i % 3;
        kinetra_testing::FillRandomHumanPose(pose, 4);
        // The local pose starts as the human's own. The global pose is not computed here, so a
        // benchmark that reads it has to compute it first.
        CopySkeletonPose(*human->m_SkeletonPose, *local);
    }
};

// The conversion of a pose of the 24-bone human (with both hands) to its
// skeleton, against the global pose of the same skeleton (a lower bound).
void BM_HumanPoseToSkeleton(benchmark::State& state)
{
    HumanConversionSetUp s;
    const uint64_t mallocs = CountedMallocs();
    for (auto _ : state)
    {
        // Writes to the work pose and to both skeleton poses, which are kept between passes; the
        // source pose stays the same, so each pass converts the same input.
        HumanPoseToSkeleton(*s.human, s.pose, nullptr, xform(), s.work, *s.local, *s.global);
        benchmark::DoNotOptimize(s.local->m_X.Get());
        benchmark::ClobberMemory();
    }
    // One item per conversion.
    state.SetItemsProcessed(state.iterations());
    state.counters["mallocs"] = benchmark::Counter(static_cast<double>(CountedMallocs() - mallocs),
                                                   benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_HumanPoseToSkeleton);

void BM_HumanSkeletonGlobalPose(benchmark::State& state)
{
    HumanConversionSetUp s;
    for (auto _ : state)
    {
        // Reads the local pose and writes only the global one, so the input is the same in each
        // pass without a reset.
        ComputeGlobalPose(*s.human->m_Skeleton, *s.local, *s.global);
        benchmark::DoNotOptimize(s.global->m_X.Get());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_HumanSkeletonGlobalPose);
} // namespace

// ---- humanoid IK ----

namespace
{
// Four goals at full position and rotation weight with hints, and look-at
// with every weight, on the 24-bone human; the poses are reset each pass.
void BM_SolveHumanIK(benchmark::State& state)
{
    HumanConversionSetUp s;
    // Needed before the goals are set up, because they are placed relative to joints in the global
    // pose.
    ComputeGlobalPose(*s.human->m_Skeleton, *s.local, *s.global);
    SkeletonPose* scratch = CreateSkeletonPose(*s.human->m_Skeleton, s.blob);
    SkeletonPose* startLocal = CreateSkeletonPose(*s.human->m_Skeleton, s.blob);
    SkeletonPose* startGlobal = CreateSkeletonPose(*s.human->m_Skeleton, s.blob);
    // The solver changes both poses in place, so their starting state is kept aside. Without it
    // the second pass would begin at limbs that already reach their goals. The two copies back are
    // part of the measured time.
    CopySkeletonPose(*s.local, *startLocal);
    CopySkeletonPose(*s.global, *startGlobal);
    HumanPose pose;
    ResetHumanPose(pose);
    // One offset from the top joint of each goal's limb, in goal order. Their lengths are about
    // 0.68, 0.71, 0.41 and 0.44.
    const float4 offsets[kGoalCount] = {
        {0.1f, -0.6f, 0.3f, 0}, {-0.1f, -0.7f, 0.1f, 0}, {0.3f, -0.2f, 0.2f, 0}, {-0.3f, -0.1f, 0.3f, 0}};
    for (int k = 0; k < static_cast<int>(kGoalCount); ++k)
    {
        const Limb limb = GoalLimb(*s.human, k);
        HumanGoal& goal = pose.m_GoalArray[k];
        goal.m_X.t = s.global->m_X[limb.top].t + offsets[k];
        goal.m_X.q = NormalizeQuat({0.1f * float(k), 0.2f, -0.1f, 1});
        goal.m_WeightT = goal.m_WeightR = goal.m_HintWeightT = 1.0f;
        // The hint lies one unit along z from the middle joint, so each limb is given a definite
        // side to bend towards.
        goal.m_HintT = s.global->m_X[limb.middle].t + float4{0, 0, 1, 0};
    }
    pose.m_LookAtPosition = {1, 2, 3, 0};
    pose.m_LookAtWeight = {1, 0.5f, 1, 1};
    // Read after the three extra poses have been created, so the counter covers the solver and the
    // pose copies alone.
    const uint64_t mallocs = CountedMallocs();
    for (auto _ : state)
    {
        CopySkeletonPose(*startLocal, *s.local);
        CopySkeletonPose(*startGlobal, *s.global);
        SolveHumanIK(*s.human, pose, *s.local, *s.global, *scratch);
        benchmark::DoNotOptimize(s.local->m_X.Get());
        benchmark::ClobberMemory();
    }
    // One item per call.
    state.SetItemsProcessed(state.iterations());
    state.counters["mallocs"] = benchmark::Counter(static_cast<double>(CountedMallocs() - mallocs),
                                                   benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_SolveHumanIK);
} // namespace
