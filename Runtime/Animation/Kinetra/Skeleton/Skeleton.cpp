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

template <class T>
void GlobalChain(const Skeleton& skeleton, const SkeletonPoseT<T>& local, SkeletonPoseT<T>& global,
                 int32_t node, int32_t stop)
{
    const Node* nodes = skeleton.m_Node.Get();
    const int32_t parent = nodes[node].m_ParentId;
    if (parent == -1)
    {
        global.m_X[node] = local.m_X[node];
        return;
    }
    if (node != stop)
        GlobalChain(skeleton, local, global, parent, stop);
    global.m_X[node] = Compose(global.m_X[parent], local.m_X[node]);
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

void ComputeGlobalPose(const Skeleton& skeleton, const SkeletonPose& local, SkeletonPose& global)
{
    GlobalPose(skeleton, local, global);
}
void ComputeGlobalPose(const Skeleton& skeleton, const MatrixSkeletonPose& local, MatrixSkeletonPose& global)
{
    GlobalPose(skeleton, local, global);
}
void ComputeGlobalChain(const Skeleton& skeleton, const SkeletonPose& local, SkeletonPose& global,
                        int32_t node, int32_t stop)
{
    GlobalChain(skeleton, local, global, node, stop);
}
void ComputeGlobalChain(const Skeleton& skeleton, const MatrixSkeletonPose& local, MatrixSkeletonPose& global,
                        int32_t node, int32_t stop)
{
    GlobalChain(skeleton, local, global, node, stop);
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
