#pragma once

#include <cstdint>

#include "Runtime/Animation/Kinetra/Blob/OffsetPtrTransfer.h"
#include "Runtime/Serialize/MathTransfers.h"

// The blend trees of a controller constant: per state and motion set a flat
// node array whose node 0 is the root and whose nodes come before their
// children. Leaves name clips of the controller's clip table; blend nodes mix
// their children by one or two parameters or by one parameter per child.

namespace kinetra
{
template <> struct BlobElementTraits<Vector2f>
{
    static constexpr size_t kAlignment = 4;
    static constexpr bool kRawBytes = true;
    static constexpr size_t kSerializedSize = 8;
    static void Construct(Vector2f* element) { *element = Vector2f(0, 0); }
};

// No clip, no parameter, no destination.
constexpr uint32_t kNoIndex = 0xFFFFFFFFu;

enum BlendTreeType : uint32_t
{
    kBlend1d = 0,
    Blend2dDirectional = 1,
    Blend2dPolarBand = 2,
    Blend2dCartesianBand = 3,
    BlendDirect = 4,
};

struct Blend1dDataConstant
{
    uint32_t m_ChildCount = 0;
    OffsetPtr<float> m_ChildThresholdArray;

    static const char* GetTypeString() { return "Blend1dDataConstant"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        TransferOffsetPtrArray(transfer, "m_ChildThresholdArray", m_ChildThresholdArray, m_ChildCount);
    }
};

struct MotionNeighborList
{
    uint32_t m_Count = 0;
    OffsetPtr<uint32_t> m_NeighborArray;

    static const char* GetTypeString() { return "MotionNeighborList"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        TransferOffsetPtrArray(transfer, "m_NeighborArray", m_NeighborArray, m_Count);
    }
};

template <> struct BlobElementTraits<MotionNeighborList>
{
    static constexpr size_t kAlignment = 8;
    static constexpr bool kRawBytes = false;
    static constexpr size_t kSerializedSize = 4;
    static void Construct(MotionNeighborList* element) { new (element) MotionNeighborList(); }
};

// For n children: positions and magnitudes per child, pair vectors and pair
// factors per pair (entry j * n + i for the pair (i, j)), a neighbour list
// per child. All are computed when the tree is authored.
struct Blend2dDataConstant
{
    uint32_t m_ChildCount = 0;
    OffsetPtr<Vector2f> m_ChildPositionArray;
    uint32_t m_ChildMagnitudeCount = 0;
    OffsetPtr<float> m_ChildMagnitudeArray;
    uint32_t m_ChildPairCount = 0;
    OffsetPtr<Vector2f> m_ChildPairVectorArray;
    uint32_t m_ChildPairAvgMagInvCount = 0;
    OffsetPtr<float> m_ChildPairAvgMagInvArray;
    uint32_t m_ChildNeighborListCount = 0;
    OffsetPtr<MotionNeighborList> m_ChildNeighborListArray;

    static const char* GetTypeString() { return "Blend2dDataConstant"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        TransferOffsetPtrArray(transfer, "m_ChildPositionArray", m_ChildPositionArray, m_ChildCount);
        TransferOffsetPtrArray(transfer, "m_ChildMagnitudeArray", m_ChildMagnitudeArray,
                               m_ChildMagnitudeCount);
        TransferOffsetPtrArray(transfer, "m_ChildPairVectorArray", m_ChildPairVectorArray, m_ChildPairCount);
        TransferOffsetPtrArray(transfer, "m_ChildPairAvgMagInvArray", m_ChildPairAvgMagInvArray,
                               m_ChildPairAvgMagInvCount);
        TransferOffsetPtrArray(transfer, "m_ChildNeighborListArray", m_ChildNeighborListArray,
                               m_ChildNeighborListCount);
    }
};

struct BlendDirectDataConstant
{
    uint32_t m_ChildCount = 0;
    OffsetPtr<uint32_t> m_ChildBlendEventIDArray;
    bool m_NormalizedBlendValues = false;

    static const char* GetTypeString() { return "BlendDirectDataConstant"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        TransferOffsetPtrArray(transfer, "m_ChildBlendEventIDArray", m_ChildBlendEventIDArray, m_ChildCount);
        transfer.Transfer(m_NormalizedBlendValues, "m_NormalizedBlendValues");
        transfer.Align();
    }
};

struct BlendTreeNodeConstant
{
    uint32_t m_BlendType = kBlend1d;
    uint32_t m_BlendEventID = kNoIndex;
    uint32_t m_BlendEventYID = kNoIndex;
    uint32_t m_ChildCount = 0;
    OffsetPtr<uint32_t> m_ChildIndices;
    OffsetPtr<Blend1dDataConstant> m_Blend1dData;
    OffsetPtr<Blend2dDataConstant> m_Blend2dData;
    OffsetPtr<BlendDirectDataConstant> m_BlendDirectData;
    uint32_t m_ClipID = kNoIndex;
    float m_Duration = 0;
    float m_CycleOffset = 0;
    bool m_Mirror = false;

    static const char* GetTypeString() { return "BlendTreeNodeConstant"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        transfer.Transfer(m_BlendType, "m_BlendType");
        transfer.Transfer(m_BlendEventID, "m_BlendEventID");
        transfer.Transfer(m_BlendEventYID, "m_BlendEventYID");
        TransferOffsetPtrArray(transfer, "m_ChildIndices", m_ChildIndices, m_ChildCount);
        TransferOffsetPtr(transfer, "m_Blend1dData", m_Blend1dData);
        TransferOffsetPtr(transfer, "m_Blend2dData", m_Blend2dData);
        TransferOffsetPtr(transfer, "m_BlendDirectData", m_BlendDirectData);
        transfer.Transfer(m_ClipID, "m_ClipID");
        transfer.Transfer(m_Duration, "m_Duration");
        transfer.Transfer(m_CycleOffset, "m_CycleOffset");
        transfer.Transfer(m_Mirror, "m_Mirror");
        transfer.Align();
        if constexpr (std::is_same_v<TransferFunction, ConvertingRead>)
        {
            // Version 1 kept the 1D thresholds on the node itself.
            if (transfer.IsVersion(1) && !m_Blend1dData.IsNull())
                TransferOffsetPtrArray(transfer, "m_ChildThresholdArray",
                                       m_Blend1dData->m_ChildThresholdArray, m_Blend1dData->m_ChildCount);
        }
    }

    bool IsLeaf() const { return m_ClipID != kNoIndex; }
};

struct BlendTreeConstant
{
    uint32_t m_NodeCount = 0;
    OffsetPtr<OffsetPtr<BlendTreeNodeConstant>> m_NodeArray;

    static const char* GetTypeString() { return "BlendTreeConstant"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        TransferRecordArray(transfer, "m_NodeArray", m_NodeArray, m_NodeCount);
    }
};

// Only met while converting states stored before clip indices: the clip IDs
// of a run of the clip table starting at m_IndexOffset.
struct LeafInfoConstant
{
    uint32_t m_Count = 0;
    OffsetPtr<uint32_t> m_IDArray;
    uint32_t m_IndexOffset = 0;

    static const char* GetTypeString() { return "LeafInfoConstant"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        TransferOffsetPtrArray(transfer, "m_IDArray", m_IDArray, m_Count);
        transfer.Transfer(m_IndexOffset, "m_IndexOffset");
    }
};

template <> struct BlobElementTraits<LeafInfoConstant>
{
    static constexpr size_t kAlignment = 8;
    static constexpr bool kRawBytes = false;
    static constexpr size_t kSerializedSize = 8;
    static void Construct(LeafInfoConstant* element) { new (element) LeafInfoConstant(); }
};

// Turns the clip IDs of the trees' leaves into clip-table indices: a leaf
// whose ID is listed takes its leaf info's offset plus the ID's position;
// the last listing of the ID decides. Unlisted IDs stay.
void ConvertLeafClipIDs(BlendTreeConstant* const* trees, uint32_t treeCount,
                        const LeafInfoConstant* leafInfos, uint32_t leafInfoCount);

// The largest node count of the given trees.
uint32_t GetMaxNodeCount(const OffsetPtr<OffsetPtr<BlendTreeConstant>>& trees, uint32_t treeCount);
} // namespace kinetra
