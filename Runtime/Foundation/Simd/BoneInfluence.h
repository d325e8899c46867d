#pragma once

#include <cstdint>

// A 32-byte skin record per vertex: four weights, then four bone indices.
// Meshes store and serialize it ("BoneInfluence"); the skinning kernels read
// it as is.
struct BoneInfluence
{
    float weight[4];
    int32_t boneIndex[4];

    static const char* GetTypeString() { return "BoneInfluence"; }
    // Defined with the mesh's transfers.
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};
static_assert(sizeof(BoneInfluence) == 32, "skin records are 32 bytes");

// The two strongest influences of a vertex, weights scaled to sum to 1.
struct BoneInfluence2
{
    float weight[2];
    int32_t boneIndex[2];
};
static_assert(sizeof(BoneInfluence2) == 16, "two-bone skin records are 16 bytes");
