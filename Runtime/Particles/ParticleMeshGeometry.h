#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/Gfx/VertexData/VertexData.h"

class ParticleArrays;
class ParticleSystemRenderer;
class SharedMeshData;
class VertexDeclaration;
struct ParticleRenderArrays;
struct ParticleRenderData;
struct ParticleRenderSettings;

// Batches of one mesh renderer's particles: each holds at most 32767
// vertices (unless one mesh alone has more), so 16-bit indices relative to
// the batch start suffice.
constexpr int kMaxMeshParticleBatches = 8;
constexpr int kMaxMeshParticleMeshes = 4;
constexpr int32_t kMeshParticleBatchVertices = 32768;

// One of the renderer's meshes as a geometry job reads it.
struct MeshParticleMesh
{
    uint8_t m_TexCoordDims[4] = {0, 0, 0, 0};
    int32_t m_IndexCount = 0;
    const uint16_t* m_Indices = nullptr;
    // One reference, released by ReleaseMeshBatches.
    SharedMeshData* m_SharedData = nullptr;
};

// The plan of a mesh renderer's geometry, made on the main thread: the
// layout, the meshes and the batch cut the job writes and the draw reads.
// When the job may reorder the particles (sorting) and the meshes differ in
// size, every particle gets a slot of the largest mesh, so that the cut holds
// for any order; the unused rest of a batch is zero vertices and degenerate
// triangles.
struct MeshParticleBatchTable
{
    uint16_t m_MeshCount = 0;
    uint16_t m_VertexStride = 0;
    uint16_t m_TexCoordCount = 0;
    uint16_t m_BatchCount = 0;
    int32_t m_MaxMeshVertices = 0;
    int32_t m_NormalTangentMask = 0;
    uint32_t m_ChannelMask = 0;
    bool m_FixedSlots = false;
    VertexDeclaration* m_VertexDeclaration = nullptr;
    int32_t m_BatchEndParticle[kMaxMeshParticleBatches] = {};
    int32_t m_BatchEndVertex[kMaxMeshParticleBatches] = {};
    int32_t m_BatchEndIndex[kMaxMeshParticleBatches] = {};
    MeshParticleMesh m_Meshes[kMaxMeshParticleMeshes];
    // The output layout: channel offsets and the texcoord dimensions written.
    ChannelInfo m_Channels[kShaderChannelCount] = {};
    uint8_t m_OutTexCoordDims[4] = {0, 0, 0, 0};
};

// The mesh (0 to meshCount - 1) a particle of this seed is drawn with.
int ChooseMesh(uint32_t seed, int meshCount);

// Main thread: the meshes, the output layout and the batch plan over the
// particles in storage order (fixed slots when the renderer sorts meshes of
// different sizes). A plan of no meshes (m_MeshCount 0) draws nothing. The
// caller adds the vertex declaration for its device.
void PrepareMeshBatches(const ParticleSystemRenderer& renderer, MeshParticleBatchTable& table,
                        const ParticleArrays& particles);
// Drops the table's references to the meshes' data.
void ReleaseMeshBatches(MeshParticleBatchTable& table);

// Any thread: every planned particle's copy of its mesh, in particle order,
// into the plan's batches, within at most `vertexCapacity` vertices and
// `indexCapacity` indices. A particle whose mesh does not fit what is left of
// its batch is not drawn; what a batch leaves unused is filled.
void WriteMeshParticles(const ParticleRenderData& data, const ParticleRenderSettings& settings,
                        const ParticleArrays& particles, const ParticleRenderArrays& arrays,
                        const MeshParticleBatchTable& table, uint8_t* vertices, int32_t vertexCapacity,
                        uint16_t* indices, int32_t indexCapacity);
