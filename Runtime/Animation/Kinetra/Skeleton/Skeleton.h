#pragma once

// Initialises float4 values with their lanes unbraced (see Float4.h).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-braces"

#include <cstdint>

#include "Runtime/Animation/Kinetra/Blob/OffsetPtrTransfer.h"
#include "Runtime/Animation/Kinetra/Math/Float4.h"
#include "Runtime/Animation/Kinetra/Memory/Allocator.h"
#include "Runtime/Animation/Kinetra/Values/ValueArray.h"

namespace kinetra
{
// One node of a flat transform hierarchy: parents precede their children.
struct Node
{
    int32_t m_ParentId = -1;
    int32_t m_AxesId = -1;

    static const char* GetTypeString() { return "Node"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_ParentId, "m_ParentId");
        transfer.Transfer(m_AxesId, "m_AxesId");
    }
};

template <> struct BlobElementTraits<Node>
{
    static constexpr size_t kAlignment = 4;
    static constexpr bool kRawBytes = false;
    static constexpr size_t kSerializedSize = 8;
    static void Construct(Node* element) { new (element) Node(); }
};

struct Limit
{
    float4 m_Min{1, 1, 1, 1};
    float4 m_Max{-1, -1, -1, -1};

    static const char* GetTypeString() { return "Limit"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Min, "m_Min");
        transfer.Transfer(m_Max, "m_Max");
    }
};

// A joint frame of the humanoid solver. A new record's minimum lies above
// its maximum: no limits yet.
struct Axes
{
    float4 m_PreQ{0, 0, 0, 1};
    float4 m_PostQ{0, 0, 0, 1};
    float4 m_Sgn{1, 1, 1, 1};
    Limit m_Limit;
    float m_Length = 1.0f;
    uint32_t m_Type = 3;

    static const char* GetTypeString() { return "Axes"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_PreQ, "m_PreQ");
        transfer.Transfer(m_PostQ, "m_PostQ");
        transfer.Transfer(m_Sgn, "m_Sgn");
        transfer.Transfer(m_Limit, "m_Limit");
        transfer.Transfer(m_Length, "m_Length");
        transfer.Transfer(m_Type, "m_Type");
    }
};

template <> struct BlobElementTraits<Axes>
{
    static constexpr size_t kAlignment = 16;
    static constexpr bool kRawBytes = false;
    static constexpr size_t kSerializedSize = 88;
    static void Construct(Axes* element) { new (element) Axes(); }
};

template <> struct BlobElementTraits<xform>
{
    static constexpr size_t kAlignment = 16;
    static constexpr bool kRawBytes = false;
    static constexpr size_t kSerializedSize = 48;
    static void Construct(xform* element) { new (element) xform(); }
};

struct Skeleton
{
    uint32_t m_Count = 0;
    OffsetPtr<Node> m_Node;
    OffsetPtr<uint32_t> m_ID;
    uint32_t m_AxesCount = 0;
    OffsetPtr<Axes> m_AxesArray;

    static const char* GetTypeString() { return "Skeleton"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        TransferOffsetPtrArray(transfer, "m_Node", m_Node, m_Count);
        // The IDs store their count again; a reader whose two counts differ
        // is rejected below.
        uint32_t idCount = m_Count;
        TransferOffsetPtrArray(transfer, "m_ID", m_ID, idCount);
        TransferOffsetPtrArray(transfer, "m_AxesArray", m_AxesArray, m_AxesCount);
        if constexpr (TransferFunction::kIsReading)
            RejectIfInconsistent(idCount);
    }
    // Every walk indexes by the parents and axes indices: a read skeleton
    // whose root is not node 0, whose parent of a node does not precede it,
    // whose axes index leaves the axes or whose ID count differs from its
    // node count is emptied, with an error naming the node.
    void RejectIfInconsistent(uint32_t idCount);
};

// The skeleton's node and axes indices hold its invariants; a message
// describing the first fault goes to `problem` (128 bytes) when they do not.
bool IsSkeletonConsistent(const Skeleton& skeleton, char* problem, size_t problemSize);

template <class T> struct SkeletonPoseT
{
    uint32_t m_Count = 0;
    OffsetPtr<T> m_X;

    static const char* GetTypeString() { return "SkeletonPose"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        TransferOffsetPtrArray(transfer, "m_X", m_X, m_Count);
    }
};
using SkeletonPose = SkeletonPoseT<xform>;
using MatrixSkeletonPose = SkeletonPoseT<affine>;

// Where a node's channels live in a value array (-1 not animated).
struct SkeletonValueMap
{
    int32_t m_PositionIndex = -1;
    int32_t m_RotationIndex = -1;
    int32_t m_ScaleIndex = -1;
};

Skeleton* CreateSkeleton(uint32_t nodeCount, uint32_t axesCount, memory::Allocator& allocator);
void DestroySkeleton(Skeleton* skeleton, memory::Allocator& allocator);
void CopySkeleton(const Skeleton& source, Skeleton& destination);
int32_t FindSkeletonNodeIndex(const Skeleton& skeleton, uint32_t id);
void BuildSkeletonIndexMap(const Skeleton& from, const Skeleton& to, int32_t* map);
void BuildReverseIndexMap(int32_t* reverse, const int32_t* map, const Skeleton& from, const Skeleton& to);

SkeletonPose* CreateSkeletonPose(const Skeleton& skeleton, memory::Allocator& allocator);
MatrixSkeletonPose* CreateMatrixSkeletonPose(const Skeleton& skeleton, memory::Allocator& allocator);
void DestroySkeletonPose(SkeletonPose* pose, memory::Allocator& allocator);
void DestroyMatrixSkeletonPose(MatrixSkeletonPose* pose, memory::Allocator& allocator);
void CopySkeletonPose(const SkeletonPose& source, SkeletonPose& destination);
void CopySkeletonPose(const MatrixSkeletonPose& source, MatrixSkeletonPose& destination);
void SkeletonPoseToMatrix(const SkeletonPose& source, MatrixSkeletonPose& destination);
void CopySkeletonPoseToIndices(const SkeletonPose& source, SkeletonPose& destination, uint32_t count,
                               const int32_t* indices);
void SkeletonPoseToMatrixAtIndices(const SkeletonPose& source, MatrixSkeletonPose& destination,
                                   uint32_t count, const int32_t* indices);

void ComputeGlobalPose(const Skeleton& skeleton, const SkeletonPose& local, SkeletonPose& global);
void ComputeGlobalPose(const Skeleton& skeleton, const MatrixSkeletonPose& local, MatrixSkeletonPose& global);
void ComputeGlobalChain(const Skeleton& skeleton, const SkeletonPose& local, SkeletonPose& global,
                        int32_t node, int32_t stop);
void ComputeGlobalChain(const Skeleton& skeleton, const MatrixSkeletonPose& local, MatrixSkeletonPose& global,
                        int32_t node, int32_t stop);
// Composes chains of nodes side by side, so that the waits on their parents
// overlap: chain c holds lengths[c] nodes, each the parent of the one before,
// from the lowest up to its top, which is not the root. For independent chains (none holds a node of another
// or the parent of another's top) the bits are those of ComputeGlobalChain of each chain from its lowest node
// up to its top, one after another.
void ComposeGlobalChains(const Skeleton& skeleton, const SkeletonPose& local, SkeletonPose& global,
                         const int32_t* const* chains, const int* lengths, int count);
void ComputeLocalChain(const Skeleton& skeleton, const SkeletonPose& global, SkeletonPose& local,
                       int32_t node, int32_t stop);
void ComputeLocalChain(const Skeleton& skeleton, const MatrixSkeletonPose& global, MatrixSkeletonPose& local,
                       int32_t node, int32_t stop);

// The affine product parent x child, and the child relative to the parent
// (cofactor inverse; identity 3x3 part below a determinant of 1e-6).
affine MultiplyAffine(const affine& parent, const affine& child);
affine RelativeAffine(const affine& parent, const affine& global);

void SkeletonPoseToValues(const Skeleton& skeleton, const SkeletonPose& pose, const SkeletonValueMap* map,
                          ValueArray& values);
void ValuesToSkeletonChain(const Skeleton& chain, const SkeletonPose& defaultPose, const ValueArray& values,
                           const SkeletonValueMap* map, const int32_t* chainIndices, SkeletonPose& pose,
                           int32_t node, int32_t stop);
void SkeletonChainToValues(const Skeleton& chain, const SkeletonPose& pose, const SkeletonValueMap* map,
                           const int32_t* chainIndices, ValueArray& values, int32_t node, int32_t stop);
} // namespace kinetra

#pragma GCC diagnostic pop
