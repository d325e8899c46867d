#include "Runtime/Animation/Kinetra/Skeleton/Skeleton.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "Runtime/Foundation/Logging/LogAssert.h"

namespace kinetra
{
namespace
{
template <class T>
T* AllocateFilled(memory::Allocator& allocator, uint32_t count, size_t alignment, const T& value)
{
    T* storage = memory::AllocateArray<T>(allocator, count, alignment);
    if (storage != nullptr)
        for (uint32_t i = 0; i < count; ++i)
            new (storage + i) T(value);
    return storage;
}

template <class T> SkeletonPoseT<T>* CreatePose(const Skeleton& skeleton, memory::Allocator& allocator)
{
    void* header = allocator.Allocate(sizeof(SkeletonPoseT<T>), 8);
    if (header == nullptr)
        return nullptr;
    SkeletonPoseT<T>* pose = new (header) SkeletonPoseT<T>();
    pose->m_Count = skeleton.m_Count;
    if (skeleton.m_Count != 0)
        pose->m_X.Set(AllocateFilled(allocator, skeleton.m_Count, 16, T()));
    return pose;
}

template <class T> void DestroyPose(SkeletonPoseT<T>* pose, memory::Allocator& allocator)
{
    if (pose == nullptr)
        return;
    if (!pose->m_X.IsNull())
        allocator.Deallocate(pose->m_X.Get());
    pose->~SkeletonPoseT<T>();
    allocator.Deallocate(pose);
}

template <class T> void CopyPose(const SkeletonPoseT<T>& source, SkeletonPoseT<T>& destination)
{
    const uint32_t count = source.m_Count < destination.m_Count ? source.m_Count : destination.m_Count;
    if (count != 0)
        std::memcpy(static_cast<void*>(destination.m_X.Get()), source.m_X.Get(), count * sizeof(T));
}

float4 Column(const affine& a, int c)
{
    return a.c[c];
}

// Columns 0 to 2 of the inverse of the 3x3 part, by cofactors.
void Inverse3x3(const affine& m, float4 out[3])
{
    const float a = m.c[0].x, b = m.c[1].x, c = m.c[2].x;
    const float d = m.c[0].y, e = m.c[1].y, f = m.c[2].y;
    const float g = m.c[0].z, h = m.c[1].z, i = m.c[2].z;
    const float A = e * i - f * h, B = -(d * i - f * g), C = d * h - e * g;
    const float determinant = a * A + b * B + c * C;
    if (std::fabs(determinant) < 1e-6f)
    {
        out[0] = {1, 0, 0, 0};
        out[1] = {0, 1, 0, 0};
        out[2] = {0, 0, 1, 0};
        return;
    }
    const float r = 1.0f / determinant;
    const float D = -(b * i - c * h), E = a * i - c * g, F = -(a * h - b * g);
    const float G = b * f - c * e, H = -(a * f - c * d), I = a * e - b * d;
    // inverse = adjugate / determinant; the adjugate is the transposed cofactor matrix.
    out[0] = {A * r, B * r, C * r, 0};
    out[1] = {D * r, E * r, F * r, 0};
    out[2] = {G * r, H * r, I * r, 0};
}

float4 Apply3x3(const float4 m[3], float4 v)
{
    float4 r = m[0] * v.x + m[1] * v.y + m[2] * v.z;
    r.w = 0;
    return r;
}

template <class T> T Compose(const T& parent, const T& child);
template <> xform Compose(const xform& parent, const xform& child)
{
    return ComposeXform(parent, child);
}
template <> affine Compose(const affine& parent, const affine& child)
{
    return MultiplyAffine(parent, child);
}
template <class T> T Relative(const T& parent, const T& global);
template <> xform Relative(const xform& parent, const xform& global)
{
    return RelativeXform(parent, global);
}
template <> affine Relative(const affine& parent, const affine& global)
{
    return RelativeAffine(parent, global);
}

template <class T>
void GlobalPose(const Skeleton& skeleton, const SkeletonPoseT<T>& local, SkeletonPoseT<T>& global)
{
    if (skeleton.m_Count == 0)
        return;
    const Node* nodes = skeleton.m_Node.Get();
    const T* l = local.m_X.Get();
    T* g = global.m_X.Get();
    g[0] = l[0];
    for (uint32_t i = 1; i < skeleton.m_Count; ++i)
        g[i] = Compose(g[nodes[i].m_ParentId], l[i]);
}

#if KINETRA_HAS_SSE
// Each node's composition waits on its parent's rotation (a product, its
// length and two refinement steps), and one node's instructions fill the
// processor's window, so a node-by-node loop runs at the latency of that
// chain. Nodes that follow each other but do not descend from each other are
// composed together here, one node per lane. Every lane performs the
// operations of ComposeXform in the same order on the same values (lane x
// of the vector form is the x lane here, and so on for y, z and w), so the
// results are the same bits.
struct Lanes
{
    __m128 x, y, z, w;
};

inline Lanes Transpose(__m128 a, __m128 b, __m128 c, __m128 d)
{
    _MM_TRANSPOSE4_PS(a, b, c, d);
    return {a, b, c, d};
}

inline __m128 Cross3Lane(__m128 ay, __m128 az, __m128 by, __m128 bz)
{
    return _mm_sub_ps(_mm_mul_ps(ay, bz), _mm_mul_ps(az, by));
}

// Lane k of the result is lane lanes[k] of `first` for lanes[k] 0 to 3, or
// lane lanes[k] - 4 of `second` for 4 to 7: one instruction where the
// processor has a two-register permute.
inline __m128 PickLanes(__m128 first, __m128 second, __m128i lanes)
{
#if defined(__GNUC__) && !defined(__clang__)
    return __builtin_shuffle(first, second, reinterpret_cast<__v4si>(lanes));
#else
    alignas(16) float value[8];
    alignas(16) int32_t lane[4];
    _mm_store_ps(value, first);
    _mm_store_ps(value + 4, second);
    _mm_store_si128(reinterpret_cast<__m128i*>(lane), lanes);
    return _mm_setr_ps(value[lane[0] & 7], value[lane[1] & 7], value[lane[2] & 7], value[lane[3] & 7]);
#endif
}

inline __m128 SelectLanes(__m128 mask, __m128 whereSet, __m128 whereClear)
{
    return _mm_or_ps(_mm_and_ps(mask, whereSet), _mm_andnot_ps(mask, whereClear));
}

// One step of up to four nodes. With parents listed before their children,
// a step's parents are most often among the nodes of the step just before,
// whose rotations, stored a few cycles earlier, would come back through a
// store, a load and two transposes on the path of every level: such a lane
// picks its parent's rotation from that step's registers instead.
struct Step
{
    const xform* parent[4];          // translation and scale of each lane's parent
    const float4* parentRotation[4]; // the stored rotation, or any value the lane does not use
    const xform* child[4];
    xform* out[4];
    uint32_t count; // 1 to 4; the lanes past it repeat the first node and are not stored
    // Lane k's parent rotation: lane 0 to 3 of the last step's, or 4 + k, the
    // stored one.
    __m128i parentLane;
};

// out[k] = ComposeXform(*parent[k], *child[k]) for k < count; returns the
// rotations composed, a node a lane. Everything is read before anything is
// written, so a child may be its own output.
Lanes ComposeXformBatch(const Step& step, const Lanes& previous)
{
    __m128 scaled[4];
    __m128 scale[4];
    __m128 parentT[4];
    for (int k = 0; k < 4; ++k)
    {
        scaled[k] = _mm_mul_ps(step.parent[k]->s.v, step.child[k]->t.v);
        scale[k] = _mm_mul_ps(step.parent[k]->s.v, step.child[k]->s.v);
        parentT[k] = step.parent[k]->t.v;
    }
    const Lanes stored = Transpose(step.parentRotation[0]->v, step.parentRotation[1]->v,
                                   step.parentRotation[2]->v, step.parentRotation[3]->v);
    const __m128i lanes = step.parentLane;
    const Lanes a = {PickLanes(previous.x, stored.x, lanes), PickLanes(previous.y, stored.y, lanes),
                     PickLanes(previous.z, stored.z, lanes), PickLanes(previous.w, stored.w, lanes)};
    const Lanes b = Transpose(step.child[0]->q.v, step.child[1]->q.v, step.child[2]->q.v, step.child[3]->q.v);
    const Lanes v = Transpose(scaled[0], scaled[1], scaled[2], scaled[3]);

    // MultiplyQuat: a.w b + (1, 1, 1, -1) (a.xyzx b.wwwx + a.yzxy b.zxyy) - a.zxyz b.yzxz.
    const __m128 mx =
        _mm_sub_ps(_mm_add_ps(_mm_mul_ps(a.w, b.x), _mm_add_ps(_mm_mul_ps(a.x, b.w), _mm_mul_ps(a.y, b.z))),
                   _mm_mul_ps(a.z, b.y));
    const __m128 my =
        _mm_sub_ps(_mm_add_ps(_mm_mul_ps(a.w, b.y), _mm_add_ps(_mm_mul_ps(a.y, b.w), _mm_mul_ps(a.z, b.x))),
                   _mm_mul_ps(a.x, b.z));
    const __m128 mz =
        _mm_sub_ps(_mm_add_ps(_mm_mul_ps(a.w, b.z), _mm_add_ps(_mm_mul_ps(a.z, b.w), _mm_mul_ps(a.x, b.y))),
                   _mm_mul_ps(a.y, b.x));
    // The sign -1 negates exactly, and x + (-y) is x - y.
    const __m128 mw =
        _mm_sub_ps(_mm_sub_ps(_mm_mul_ps(a.w, b.w), _mm_add_ps(_mm_mul_ps(a.x, b.x), _mm_mul_ps(a.y, b.y))),
                   _mm_mul_ps(a.z, b.z));

    // NormalizeQuat: the dot product sums (x + z) + (y + w) in every lane.
    const __m128 n = _mm_add_ps(_mm_add_ps(_mm_mul_ps(mx, mx), _mm_mul_ps(mz, mz)),
                                _mm_add_ps(_mm_mul_ps(my, my), _mm_mul_ps(mw, mw)));
    const __m128 half = _mm_set1_ps(0.5f);
    const __m128 one = _mm_set1_ps(1.0f);
    const __m128 e = _mm_rsqrt_ps(n);
    __m128 r =
        _mm_add_ps(e, _mm_mul_ps(_mm_mul_ps(half, e), _mm_sub_ps(one, _mm_mul_ps(_mm_mul_ps(n, e), e))));
    r = _mm_add_ps(r, _mm_mul_ps(_mm_mul_ps(half, r), _mm_sub_ps(one, _mm_mul_ps(_mm_mul_ps(n, r), r))));
    // A zero product keeps the raw estimate. It is rare, so the choice is a
    // branch the processor predicts rather than a select on every level's path.
    const __m128 zero = _mm_cmpeq_ps(n, _mm_setzero_ps());
    if (_mm_movemask_ps(zero) != 0)
        r = SelectLanes(zero, e, r);
    const Lanes rotation = {_mm_mul_ps(mx, r), _mm_mul_ps(my, r), _mm_mul_ps(mz, r), _mm_mul_ps(mw, r)};
    const Lanes q = Transpose(rotation.x, rotation.y, rotation.z, rotation.w);

    // RotateVector(parent.q, parent.s child.t): c = 2 (u x v), v + q.w c + u x c.
    __m128 cx = Cross3Lane(a.y, a.z, v.y, v.z);
    __m128 cy = Cross3Lane(a.z, a.x, v.z, v.x);
    __m128 cz = Cross3Lane(a.x, a.y, v.x, v.y);
    __m128 cw = Cross3Lane(a.w, a.w, v.w, v.w);
    cx = _mm_add_ps(cx, cx);
    cy = _mm_add_ps(cy, cy);
    cz = _mm_add_ps(cz, cz);
    cw = _mm_add_ps(cw, cw);
    const __m128 rx = _mm_add_ps(_mm_add_ps(v.x, _mm_mul_ps(a.w, cx)), Cross3Lane(a.y, a.z, cy, cz));
    const __m128 ry = _mm_add_ps(_mm_add_ps(v.y, _mm_mul_ps(a.w, cy)), Cross3Lane(a.z, a.x, cz, cx));
    const __m128 rz = _mm_add_ps(_mm_add_ps(v.z, _mm_mul_ps(a.w, cz)), Cross3Lane(a.x, a.y, cx, cy));
    const __m128 rw = _mm_add_ps(_mm_add_ps(v.w, _mm_mul_ps(a.w, cw)), Cross3Lane(a.w, a.w, cw, cw));
    const Lanes rotated = Transpose(rx, ry, rz, rw);

    const __m128 rotatedRows[4] = {rotated.x, rotated.y, rotated.z, rotated.w};
    const __m128 qRows[4] = {q.x, q.y, q.z, q.w};
    for (uint32_t k = 0; k < step.count; ++k)
    {
        step.out[k]->t.v = _mm_add_ps(parentT[k], rotatedRows[k]);
        step.out[k]->q.v = qRows[k];
        step.out[k]->s.v = scale[k];
    }
    return rotation;
}

// Runs of up to four consecutive nodes whose parents all precede the run are
// the steps; a node whose parent is in its run starts the next run.
template <>
void GlobalPose(const Skeleton& skeleton, const SkeletonPoseT<xform>& local, SkeletonPoseT<xform>& global)
{
    const uint32_t count = skeleton.m_Count;
    if (count == 0)
        return;
    const Node* nodes = skeleton.m_Node.Get();
    const xform* l = local.m_X.Get();
    xform* g = global.m_X.Get();
    // The root is the first step, its rotation in every lane.
    Lanes previous = Transpose(l[0].q.v, l[0].q.v, l[0].q.v, l[0].q.v);
    uint32_t previousFirst = 0;
    uint32_t previousCount = 1;
    g[0] = l[0];
    uint32_t i = 1;
    while (i < count)
    {
        uint32_t end = i + 1;
        while (end < count && end - i < 4 && nodes[end].m_ParentId >= 0 &&
               static_cast<uint32_t>(nodes[end].m_ParentId) < i)
            ++end;
        Step step;
        step.count = end - i;
        int32_t lane[4];
        for (uint32_t k = 0; k < 4; ++k)
        {
            const uint32_t node = k < step.count ? i + k : i;
            const int32_t parent = nodes[node].m_ParentId;
            const uint32_t back = static_cast<uint32_t>(parent) - previousFirst;
            const bool inPrevious = back < previousCount;
            step.parent[k] = &g[parent];
            step.parentRotation[k] = inPrevious ? &l[node].q : &g[parent].q;
            step.child[k] = &l[node];
            step.out[k] = &g[node];
            lane[k] = static_cast<int32_t>(inPrevious ? back : 4 + k);
        }
        step.parentLane = _mm_setr_epi32(lane[0], lane[1], lane[2], lane[3]);
        previous = ComposeXformBatch(step, previous);
        previousFirst = i;
        previousCount = step.count;
        i = end;
    }
}
#endif

// The nodes from `node` up to `stop` (or to the root, which is copied) are
// gathered going up and composed coming down; a chain longer than the
// gathering space composes its upper part first.
template <class T>
void GlobalChain(const Skeleton& skeleton, const SkeletonPoseT<T>& local, SkeletonPoseT<T>& global,
                 int32_t node, int32_t stop)
{
    constexpr int kGathered = 32;
    const Node* nodes = skeleton.m_Node.Get();
    int32_t chain[kGathered];
    int count = 0;
    for (;;)
    {
        const int32_t parent = nodes[node].m_ParentId;
        if (parent == -1)
        {
            global.m_X[node] = local.m_X[node];
            break;
        }
        chain[count++] = node;
        if (node == stop)
            break;
        if (count == kGathered)
        {
            GlobalChain(skeleton, local, global, parent, stop);
            break;
        }
        node = parent;
    }
    while (count > 0)
    {
        const int32_t n = chain[--count];
        global.m_X[n] = Compose(global.m_X[nodes[n].m_ParentId], local.m_X[n]);
    }
}

template <class T>
void LocalChain(const Skeleton& skeleton, const SkeletonPoseT<T>& global, SkeletonPoseT<T>& local,
                int32_t node, int32_t stop)
{
    const Node* nodes = skeleton.m_Node.Get();
    while (true)
    {
        const int32_t parent = nodes[node].m_ParentId;
        if (parent == -1)
        {
            local.m_X[node] = global.m_X[node];
            return;
        }
        local.m_X[node] = Relative(global.m_X[parent], global.m_X[node]);
        if (node == stop)
            return;
        node = parent;
    }
}

bool InRange(int32_t index, uint32_t count)
{
    return index >= 0 && static_cast<uint32_t>(index) < count;
}
} // namespace

bool IsSkeletonConsistent(const Skeleton& skeleton, char* problem, size_t problemSize)
{
    const Node* nodes = skeleton.m_Node.Get();
    for (uint32_t i = 0; i < skeleton.m_Count; ++i)
    {
        const int32_t parent = nodes[i].m_ParentId;
        const bool parentSound = i == 0 ? parent == -1 : (parent >= 0 && static_cast<uint32_t>(parent) < i);
        if (!parentSound)
        {
            std::snprintf(problem, problemSize, "node %u has parent %d", i, parent);
            return false;
        }
        const int32_t axes = nodes[i].m_AxesId;
        if (axes != -1 && !InRange(axes, skeleton.m_AxesCount))
        {
            std::snprintf(problem, problemSize, "node %u has axes index %d of %u", i, axes,
                          skeleton.m_AxesCount);
            return false;
        }
    }
    return true;
}

void Skeleton::RejectIfInconsistent(uint32_t idCount)
{
    char problem[128] = "";
    bool sound;
    if (idCount != m_Count || (m_Count != 0 && (m_Node.IsNull() || m_ID.IsNull())))
    {
        std::snprintf(problem, sizeof(problem), "%u nodes but %u IDs", m_Count, idCount);
        sound = false;
    }
    else
        sound = IsSkeletonConsistent(*this, problem, sizeof(problem));
    if (sound)
        return;
    char message[192];
    std::snprintf(message, sizeof(message), "Skeleton rejected: %s.", problem);
    ErrorString(message);
    m_Count = 0;
    m_Node.Set(nullptr);
    m_ID.Set(nullptr);
    m_AxesCount = 0;
    m_AxesArray.Set(nullptr);
}

Skeleton* CreateSkeleton(uint32_t nodeCount, uint32_t axesCount, memory::Allocator& allocator)
{
    void* header = allocator.Allocate(sizeof(Skeleton), 8);
    if (header == nullptr)
        return nullptr;
    Skeleton* skeleton = new (header) Skeleton();
    skeleton->m_Count = nodeCount;
    skeleton->m_AxesCount = axesCount;
    if (nodeCount != 0)
    {
        skeleton->m_Node.Set(AllocateFilled(allocator, nodeCount, 4, Node()));
        skeleton->m_ID.Set(AllocateFilled(allocator, nodeCount, 4, uint32_t(0)));
    }
    if (axesCount != 0)
        skeleton->m_AxesArray.Set(AllocateFilled(allocator, axesCount, 16, Axes()));
    return skeleton;
}

void DestroySkeleton(Skeleton* skeleton, memory::Allocator& allocator)
{
    if (skeleton == nullptr)
        return;
    if (!skeleton->m_AxesArray.IsNull())
        allocator.Deallocate(skeleton->m_AxesArray.Get());
    if (!skeleton->m_ID.IsNull())
        allocator.Deallocate(skeleton->m_ID.Get());
    if (!skeleton->m_Node.IsNull())
        allocator.Deallocate(skeleton->m_Node.Get());
    skeleton->~Skeleton();
    allocator.Deallocate(skeleton);
}

void CopySkeleton(const Skeleton& source, Skeleton& destination)
{
    destination.m_Count = source.m_Count;
    destination.m_AxesCount = source.m_AxesCount;
    for (uint32_t i = 0; i < source.m_Count; ++i)
    {
        destination.m_Node[i] = source.m_Node[i];
        destination.m_ID[i] = source.m_ID[i];
    }
    for (uint32_t i = 0; i < source.m_AxesCount; ++i)
        destination.m_AxesArray[i] = source.m_AxesArray[i];
}

int32_t FindSkeletonNodeIndex(const Skeleton& skeleton, uint32_t id)
{
    for (uint32_t i = 0; i < skeleton.m_Count; ++i)
        if (skeleton.m_ID[i] == id)
            return static_cast<int32_t>(i);
    return -1;
}

void BuildSkeletonIndexMap(const Skeleton& from, const Skeleton& to, int32_t* map)
{
    for (uint32_t i = 0; i < from.m_Count; ++i)
        map[i] = FindSkeletonNodeIndex(to, from.m_ID[i]);
}

void BuildReverseIndexMap(int32_t* reverse, const int32_t* map, const Skeleton& from, const Skeleton& to)
{
    for (uint32_t i = 0; i < to.m_Count; ++i)
        reverse[i] = -1;
    for (uint32_t i = 0; i < from.m_Count; ++i)
        if (InRange(map[i], to.m_Count))
            reverse[map[i]] = static_cast<int32_t>(i);
}

SkeletonPose* CreateSkeletonPose(const Skeleton& skeleton, memory::Allocator& allocator)
{
    return CreatePose<xform>(skeleton, allocator);
}

MatrixSkeletonPose* CreateMatrixSkeletonPose(const Skeleton& skeleton, memory::Allocator& allocator)
{
    return CreatePose<affine>(skeleton, allocator);
}

void DestroySkeletonPose(SkeletonPose* pose, memory::Allocator& allocator)
{
    DestroyPose(pose, allocator);
}

void DestroyMatrixSkeletonPose(MatrixSkeletonPose* pose, memory::Allocator& allocator)
{
    DestroyPose(pose, allocator);
}

void CopySkeletonPose(const SkeletonPose& source, SkeletonPose& destination)
{
    CopyPose(source, destination);
}

void CopySkeletonPose(const MatrixSkeletonPose& source, MatrixSkeletonPose& destination)
{
    CopyPose(source, destination);
}

void SkeletonPoseToMatrix(const SkeletonPose& source, MatrixSkeletonPose& destination)
{
    const uint32_t count = source.m_Count < destination.m_Count ? source.m_Count : destination.m_Count;
    for (uint32_t i = 0; i < count; ++i)
        destination.m_X[i] = XformToAffine(source.m_X[i]);
}

void CopySkeletonPoseToIndices(const SkeletonPose& source, SkeletonPose& destination, uint32_t count,
                               const int32_t* indices)
{
    for (uint32_t i = 0; i < count && i < source.m_Count; ++i)
        if (InRange(indices[i], destination.m_Count))
            destination.m_X[indices[i]] = source.m_X[i];
}

void SkeletonPoseToMatrixAtIndices(const SkeletonPose& source, MatrixSkeletonPose& destination,
                                   uint32_t count, const int32_t* indices)
{
    for (uint32_t i = 0; i < count && i < source.m_Count; ++i)
        if (InRange(indices[i], destination.m_Count))
            destination.m_X[indices[i]] = XformToAffine(source.m_X[i]);
}

// The composition of xforms is held back by its instruction count as much as
// by the wait on each parent: the two-operand form of the vector instructions
// spends about a third of them on register copies, which the three-operand
// form of processors with AVX does without. Processors with AVX-512 also have
// 32 registers, which hold a step's rotations to the next step instead of
// spilling them, and pick a lane from two registers in one instruction. All
// versions run the same operations in the same order, so they give the same
// bits (the build's -ffp-contract=off keeps the AVX-512 version, which has
// fused multiply-adds, from joining a product and a sum).
// The version is chosen by a resolver that runs while the program's
// relocations are processed, before the thread checker's runtime is up; a
// resolver it instruments crashes there, so its builds keep one version.
#if defined(__SANITIZE_THREAD__)
#define KINETRA_COMPOSE_ONE_VERSION 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define KINETRA_COMPOSE_ONE_VERSION 1
#endif
#endif
#if defined(KINETRA_COMPOSE_ONE_VERSION)
#define KINETRA_COMPOSE_CLONES
#elif KINETRA_HAS_SSE && defined(__clang__)
#define KINETRA_COMPOSE_CLONES __attribute__((target_clones("avx", "default")))
#elif KINETRA_HAS_SSE && defined(__GNUC__)
// Everything the versions call is compiled into each of them.
#define KINETRA_COMPOSE_CLONES __attribute__((target_clones("arch=x86-64-v4", "avx", "default"), flatten))
#else
#define KINETRA_COMPOSE_CLONES
#endif

affine MultiplyAffine(const affine& parent, const affine& child)
{
    affine r;
    for (int j = 0; j < 3; ++j)
    {
        const float4 c = child.c[j];
        r.c[j] = parent.c[0] * c.x + parent.c[1] * c.y + parent.c[2] * c.z;
    }
    const float4 t = child.c[3];
    r.c[3] = Column(parent, 3) + parent.c[0] * t.x + parent.c[1] * t.y + parent.c[2] * t.z;
    return r;
}

affine RelativeAffine(const affine& parent, const affine& global)
{
    float4 inverse[3];
    Inverse3x3(parent, inverse);
    affine r;
    for (int j = 0; j < 3; ++j)
        r.c[j] = Apply3x3(inverse, global.c[j]);
    r.c[3] = Apply3x3(inverse, global.c[3] - parent.c[3]);
    return r;
}

KINETRA_COMPOSE_CLONES void ComputeGlobalPose(const Skeleton& skeleton, const SkeletonPose& local,
                                              SkeletonPose& global)
{
    GlobalPose(skeleton, local, global);
}
void ComputeGlobalPose(const Skeleton& skeleton, const MatrixSkeletonPose& local, MatrixSkeletonPose& global)
{
    GlobalPose(skeleton, local, global);
}
KINETRA_COMPOSE_CLONES void ComputeGlobalChain(const Skeleton& skeleton, const SkeletonPose& local,
                                               SkeletonPose& global, int32_t node, int32_t stop)
{
    GlobalChain(skeleton, local, global, node, stop);
}
void ComputeGlobalChain(const Skeleton& skeleton, const MatrixSkeletonPose& local, MatrixSkeletonPose& global,
                        int32_t node, int32_t stop)
{
    GlobalChain(skeleton, local, global, node, stop);
}
KINETRA_COMPOSE_CLONES void ComposeGlobalChains(const Skeleton& skeleton, const SkeletonPose& local,
                                                SkeletonPose& global, const int32_t* const* chains,
                                                const int* lengths, int count)
{
    const Node* nodes = skeleton.m_Node.Get();
    xform* g = global.m_X.Get();
    const xform* l = local.m_X.Get();
    int deepest = 0;
    for (int c = 0; c < count; ++c)
        deepest = lengths[c] > deepest ? lengths[c] : deepest;
    // Step s composes the s-th node from the top of every chain that long.
    for (int s = 0; s < deepest; ++s)
        for (int c = 0; c < count; ++c)
            if (s < lengths[c])
            {
                const int32_t n = chains[c][lengths[c] - 1 - s];
                g[n] = ComposeXform(g[nodes[n].m_ParentId], l[n]);
            }
}
void ComputeLocalChain(const Skeleton& skeleton, const SkeletonPose& global, SkeletonPose& local,
                       int32_t node, int32_t stop)
{
    LocalChain(skeleton, global, local, node, stop);
}
void ComputeLocalChain(const Skeleton& skeleton, const MatrixSkeletonPose& global, MatrixSkeletonPose& local,
                       int32_t node, int32_t stop)
{
    LocalChain(skeleton, global, local, node, stop);
}

void SkeletonPoseToValues(const Skeleton& skeleton, const SkeletonPose& pose, const SkeletonValueMap* map,
                          ValueArray& values)
{
    for (uint32_t i = 0; i < skeleton.m_Count && i < pose.m_Count; ++i)
    {
        const xform& x = pose.m_X[i];
        if (InRange(map[i].m_PositionIndex, values.m_PositionCount))
            values.m_PositionValues[map[i].m_PositionIndex] = x.t;
        if (InRange(map[i].m_RotationIndex, values.m_QuaternionCount))
            values.m_QuaternionValues[map[i].m_RotationIndex] = x.q;
        if (InRange(map[i].m_ScaleIndex, values.m_ScaleCount))
            values.m_ScaleValues[map[i].m_ScaleIndex] = x.s;
    }
}

void ValuesToSkeletonChain(const Skeleton& chain, const SkeletonPose& defaultPose, const ValueArray& values,
                           const SkeletonValueMap* map, const int32_t* chainIndices, SkeletonPose& pose,
                           int32_t node, int32_t stop)
{
    if (node == -1 || node == stop)
        return;
    ValuesToSkeletonChain(chain, defaultPose, values, map, chainIndices, pose, chain.m_Node[node].m_ParentId,
                          stop);
    const int32_t a = chainIndices[node];
    const SkeletonValueMap& entry = map[a];
    const xform& fallback = defaultPose.m_X[a];
    xform& x = pose.m_X[node];
    x.t = InRange(entry.m_PositionIndex, values.m_PositionCount)
              ? values.m_PositionValues[entry.m_PositionIndex]
              : fallback.t;
    x.q = InRange(entry.m_RotationIndex, values.m_QuaternionCount)
              ? values.m_QuaternionValues[entry.m_RotationIndex]
              : fallback.q;
    x.s = InRange(entry.m_ScaleIndex, values.m_ScaleCount) ? values.m_ScaleValues[entry.m_ScaleIndex]
                                                           : fallback.s;
}

void SkeletonChainToValues(const Skeleton& chain, const SkeletonPose& pose, const SkeletonValueMap* map,
                           const int32_t* chainIndices, ValueArray& values, int32_t node, int32_t stop)
{
    if (node == -1 || node == stop)
        return;
    SkeletonChainToValues(chain, pose, map, chainIndices, values, chain.m_Node[node].m_ParentId, stop);
    const SkeletonValueMap& entry = map[chainIndices[node]];
    const xform& x = pose.m_X[node];
    if (InRange(entry.m_PositionIndex, values.m_PositionCount))
        values.m_PositionValues[entry.m_PositionIndex] = x.t;
    if (InRange(entry.m_RotationIndex, values.m_QuaternionCount))
        values.m_QuaternionValues[entry.m_RotationIndex] = x.q;
    if (InRange(entry.m_ScaleIndex, values.m_ScaleCount))
        values.m_ScaleValues[entry.m_ScaleIndex] = x.s;
}
} // namespace kinetra
