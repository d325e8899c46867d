#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/Gfx/GeometryJobs/GeometryJobTable.h"
#include "Runtime/Particles/ParticleBillboards.h"
#include "Runtime/Particles/ParticleMeshGeometry.h"

class BaseRenderer;
class Camera;
class GfxDevice;
class MeshVertexFormat;
class VertexDeclaration;
struct DrawRun;
struct RenderNodeQueue;
struct VertexChannelBindings;

// A vertex layout fixed in code: one stream, the channels of the mask in
// channel order at running offsets (for particles: position, normal,
// colour, texcoord 0 and tangent, 52 bytes).
class StaticVertexFormat
{
public:
    explicit StaticVertexFormat(uint32_t channelMask);
    uint32_t GetChannelMask() const { return m_ChannelMask; }
    // The device's declaration of the layout, made once per device.
    VertexDeclaration* GetVertexDeclaration(GfxDevice& device);

private:
    uint32_t m_ChannelMask;
    MeshVertexFormat* m_Format;
};

StaticVertexFormat& GetParticleVertexFormat();

// One renderer's quads for one camera, or (without particles) the shared
// quad index list. The device fills the output record before the job runs;
// the job frees itself.
struct ParticleGeometryJob
{
    // First: the device hands the job function this record's address.
    GeometryJobOutput m_Output;
    ParticleRenderData m_RenderData;
    ParticleRenderSettings m_Settings;
    ParticleRenderModules m_Modules;
    ParticleRenderArrays* m_RenderArrays = nullptr;
    // One reference to the system's storage; null for the index job.
    ParticleArrays* m_Particles = nullptr;
    // Mesh particles: the job's own plan, holding its references to the
    // meshes' data, with its triangle lists copied into m_MeshIndices; no
    // meshes for quads. The renderer keeps a copy without them for the draw,
    // so a job that outlives the renderer or its meshes reads neither.
    MeshParticleBatchTable m_MeshBatches;
    uint16_t* m_MeshIndices = nullptr;
    int32_t m_VertexCapacity = 0;
    int32_t m_IndexCapacity = 0;
};

// Quads drawn from one index list at most (16-bit indices).
constexpr uint32_t kMaxQuadsPerDraw = 16384;

// Main thread, for each camera: a geometry job per particle renderer whose
// geometry is stale (another frame or another camera), all mesh renderers in
// one shared chunk and all quads in another; the jobs have finished when it
// returns on a direct device, and may run later on a threaded one.
void PrepareParticleGeometry(BaseRenderer* const* renderers, size_t count, Camera& camera);
// Any thread: the job function.
void ParticleGeometryJobFunc(void* output);
// Draws the particle renderers of a run of render nodes from their chunks:
// the mesh renderers first, then the quads in pieces of at most 16384 (with
// each quad renderer's custom properties).
void DrawNodes(RenderNodeQueue& queue, const DrawRun& run, const VertexChannelBindings& channels);
