// The mesh side of skinning: the bone-weight forms, their device buffers and
// the highest-bone-index check. Main thread.
#include "Runtime/Meshes/Mesh/Mesh.h"

#include <algorithm>

#include "Runtime/Gfx/VertexData/MeshVertexFormat.h"
#include "Runtime/Gfx/GfxDevice/GfxDevice.h"
#include "Runtime/Gfx/GfxDevice/GfxDeviceSetup.h"

namespace
{
// Index into m_BoneWeightBuffers; -1 marks a count that has no form and must be rejected before it
// is used as an index.
int BoneWeightFormSlot(int bonesPerVertex)
{
    return bonesPerVertex == 4 ? 0 : bonesPerVertex == 2 ? 1 : bonesPerVertex == 1 ? 2 : -1;
}

// The last branch is the one-bone form, a bare 4-byte bone index. Unsupported counts land there
// too, so check the slot first.
uint32_t BoneWeightElementSize(int bonesPerVertex)
{
    return bonesPerVertex == 4 ? sizeof(BoneInfluence) : bonesPerVertex == 2 ? sizeof(BoneInfluence2) : 4;
}
} // namespace

const void* SharedMeshData::GetBoneWeights(int bonesPerVertex)
{
    if (m_Skin.empty())
        return nullptr;
    const size_t count = m_Skin.size();
    switch (bonesPerVertex)
    {
    case 4:
        return m_Skin.data();
    case 2:
        // A cache of another length (the weights changed since) is rebuilt:
        // nothing reads past its end.
        if (m_Skin2.size() != count)
        {
            m_Skin2.resize_uninitialized(count);
            for (size_t i = 0; i < count; ++i)
            {
                // The first two influences are taken as they stand, without sorting, and rescaled
                // to sum to 1: weights 0.6 and 0.2 give a scale of 1.25 and become 0.75 and 0.25.
                // If both are zero the scale is 0, which avoids a division by zero.
                const BoneInfluence& source = m_Skin[i];
                const float sum = source.weight[0] + source.weight[1];
                const float scale = sum != 0.0f ? 1.0f / sum : 0.0f;
                m_Skin2[i] = BoneInfluence2{{source.weight[0] * scale, source.weight[1] * scale},
                                            {source.boneIndex[0], source.boneIndex[1]}};
            }
        }
        return m_Skin2.data();
    case 1:
        if (m_Skin1.size() != count)
        {
            m_Skin1.resize_uninitialized(count);
            for (size_t i = 0; i < count; ++i)
                m_Skin1[i] = m_Skin[i].boneIndex[0];
        }
        return m_Skin1.data();
    default:
        return nullptr;
    }
}

// m_CachedBonesAABBIndex holds the remembered result: -1 not computed, -2 a negative index was
// found, otherwise the highest index. With a highest index of 7, a boneCount of 8 passes and 7
// fails. Indices count even where their weight is zero.
bool Mesh::BoneIndicesBelow(int boneCount)
{
    if (m_CachedBonesAABBIndex == -2)
        return false;
    if (m_CachedBonesAABBIndex >= 0)
        return m_CachedBonesAABBIndex < boneCount;
    int32_t highest = 0;
    for (const BoneInfluence& influence : m_SharedData->GetBoneWeights())
    {
        for (int32_t index : influence.boneIndex)
        {
            if (index < 0)
            {
                m_CachedBonesAABBIndex = -2;
                return false;
            }
            highest = std::max(highest, index);
        }
    }
    m_CachedBonesAABBIndex = highest;
    return highest < boneCount;
}

VertexBuffer* Mesh::GetBoneWeightsBuffer(int bonesPerVertex)
{
    const int slot = BoneWeightFormSlot(bonesPerVertex);
    const void* weights = GetBoneWeights(bonesPerVertex);
    if (slot < 0 || weights == nullptr)
        return nullptr;
    MeshBuffers buffers;
    if (!GetMeshBuffers(buffers, GetAvailableChannels(), nullptr, 0))
        return nullptr;
    // Looked up only now because GetMeshBuffers may upload the mesh, and that deletes these
    // buffers; a pointer taken earlier could dangle.
    if (m_BoneWeightBuffers[slot] != nullptr)
        return m_BoneWeightBuffers[slot];
    if (!IsGfxDevice())
        return nullptr;
    GfxDevice& device = GetGfxDevice();
    VertexBuffer* buffer = device.CreateVertexBuffer();
    if (buffer == nullptr)
        return nullptr;
    const size_t count = m_SharedData->GetBoneWeights().size();
    device.UpdateBuffer(buffer, 0, 0, size_t(BoneWeightElementSize(bonesPerVertex)) * count, weights, 0);
    m_BoneWeightBuffers[slot] = buffer;
    return buffer;
}

// Needed after weights change in place: GetBoneWeights compares only lengths and BoneIndicesBelow
// trusts its stored result, so neither notices an edit that keeps the count.
void Mesh::ClearSkinCaches()
{
    FreeArrayMemory(m_SharedData->GetTwoBoneWeights());
    FreeArrayMemory(m_SharedData->GetOneBoneWeights());
    m_CachedBonesAABBIndex = -1;
    DeleteBoneWeightBuffers();
}

void Mesh::DeleteBoneWeightBuffers()
{
    for (VertexBuffer*& buffer : m_BoneWeightBuffers)
    {
        // Without a device the pointers are simply forgotten.
        if (buffer != nullptr && IsGfxDevice())
            GetGfxDevice().DeleteBuffer(buffer);
        buffer = nullptr;
    }
}
