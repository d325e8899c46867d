// The particle renderers' geometry for each camera: one job per stale
// renderer writing its quads into a chunk that all quad renderers of the
// camera share, the shared quad index list, and the draws from that chunk.
#include "Runtime/Particles/ParticleGeometry.h"

#include <algorithm>
#include <cstddef>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/DrawItem.h"
#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Gfx/GfxDevice/GfxDevice.h"
#include "Runtime/Gfx/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Gfx/GraphicsCaps/GraphicsCaps.h"
#include "Runtime/Meshes/VertexData/MeshVertexFormat.h"
#include "Runtime/Objects/BaseClasses/GameObject.h"
#include "Runtime/Particles/ParticleArrays.h"
#include "Runtime/Particles/ParticleSystem.h"
#include "Runtime/Particles/ParticleSystemRenderer.h"

static_assert(offsetof(ParticleGeometryJob, m_Output) == 0, "the job starts with the output record the device fills");

namespace
{
constexpr uint32_t kIndicesPerQuad = 6;

ParticleSystem* SystemOf(const ParticleSystemRenderer& renderer)
{
    GameObject* gameObject = renderer.GetGameObjectPtr();
    if (gameObject == nullptr)
        return nullptr;
    return static_cast<ParticleSystem*>(gameObject->FindComponentByExactClassID(ParticleSystem::kClassID));
}

ParticleSystemRenderer& ParticleRendererOf(BaseRenderer* renderer)
{
    return static_cast<ParticleSystemRenderer&>(static_cast<Renderer&>(*renderer));
}
} // namespace

// --- Vertex format

StaticVertexFormat::StaticVertexFormat(uint32_t channelMask)
    : m_ChannelMask(channelMask), m_Format(GetMeshVertexFormatManager().GetMeshVertexFormat(channelMask))
{
}

VertexDeclaration* StaticVertexFormat::GetVertexDeclaration(GfxDevice& device)
{
    return m_Format->GetVertexDeclaration(device, m_ChannelMask, nullptr);
}

StaticVertexFormat& GetParticleVertexFormat()
{
    static StaticVertexFormat format(kParticleVertexChannelMask);
    return format;
}

// --- The jobs

void ParticleGeometryJobFunc(void* output)
{
    ParticleGeometryJob* job = static_cast<ParticleGeometryJob*>(output);
    const GeometryJobOutput& out = job->m_Output;
    // The renderer's table is read by the draw only after the fence.
    ParticleArrays* particles = job->m_Particles;
    if (particles != nullptr && job->m_MeshBatches != nullptr)
    {
        MeshParticleBatchTable& table = *job->m_MeshBatches;
        table.m_BatchCount = 0;
        if (out.vertexMemory != nullptr && out.indexMemory != nullptr)
        {
            CompleteRenderData(job->m_Modules, *job->m_RenderArrays, *particles, job->m_RenderData, job->m_Settings);
            WriteMeshParticles(job->m_RenderData, job->m_Settings, *particles, *job->m_RenderArrays, table,
                               static_cast<uint8_t*>(out.vertexMemory), job->m_VertexCapacity,
                               static_cast<uint16_t*>(out.indexMemory), job->m_IndexCapacity);
        }
        ReleaseMeshBatches(table);
    }
    else if (particles != nullptr && out.vertexMemory != nullptr)
    {
        CompleteRenderData(job->m_Modules, *job->m_RenderArrays, *particles, job->m_RenderData, job->m_Settings);
        GenerateBillboardVertices(job->m_RenderData, job->m_Settings, *particles, *job->m_RenderArrays,
                                  static_cast<ParticleVertex*>(out.vertexMemory));
    }
    else if (particles == nullptr && out.indexMemory != nullptr)
    {
        uint16_t* indices = static_cast<uint16_t*>(out.indexMemory);
        const uint32_t quads = out.indexSize / kIndicesPerQuad;
        for (uint32_t q = 0; q < quads; ++q, indices += kIndicesPerQuad)
        {
            const uint16_t first = static_cast<uint16_t>(4 * q);
            indices[0] = first;
            indices[1] = static_cast<uint16_t>(first + 1);
            indices[2] = static_cast<uint16_t>(first + 2);
            indices[3] = first;
            indices[4] = static_cast<uint16_t>(first + 2);
            indices[5] = static_cast<uint16_t>(first + 3);
        }
    }
    ParticleRenderArrays::Destroy(job->m_RenderArrays);
    job->~ParticleGeometryJob();
    ORVEX_FREE(kMemTempJobAlloc, job);
    if (particles != nullptr)
    {
        particles->Release();
        ParticleSystem::EndRenderJob();
    }
}

namespace
{
ParticleGeometryJob* NewGeometryJob()
{
    void* memory = ORVEX_MALLOC_ALIGNED(kMemTempJobAlloc, sizeof(ParticleGeometryJob), 16);
    return new (memory) ParticleGeometryJob();
}

// The job that fills the renderer's own chunk; it has finished when the
// caller syncs `fence`.
void ScheduleMeshParticles(GfxDevice& device, ParticleSystemRenderer& renderer, ParticleSystem& system, Camera& camera,
                           float viewWidth, uint32_t fence)
{
    MeshParticleBatchTable& table = renderer.m_MeshBatches;
    ReleaseMeshBatches(table);
    PrepareMeshBatches(renderer, table, system.GetParticles());
    if (table.m_MeshCount == 0 || table.m_BatchCount == 0)
    {
        ReleaseMeshBatches(table);
        table.m_BatchCount = 0;
        return;
    }
    const int32_t vertices = table.m_BatchEndVertex[table.m_BatchCount - 1];
    const int32_t indices = table.m_BatchEndIndex[table.m_BatchCount - 1];
    if (vertices == 0 || indices == 0)
    {
        ReleaseMeshBatches(table);
        table.m_BatchCount = 0;
        return;
    }
    table.m_VertexDeclaration = GetMeshVertexFormatManager()
                                    .GetMeshVertexFormat(VertexChannelsLayout(table.m_Channels))
                                    ->GetVertexDeclaration(device, table.m_ChannelMask, nullptr);
    ParticleGeometryJob* job = NewGeometryJob();
    job->m_Particles = &system.GetParticles();
    job->m_Particles->AddRef();
    job->m_Settings = ParticleRenderSettings::From(renderer);
    job->m_Modules = ParticleRenderModules::From(system);
    job->m_RenderArrays = ParticleRenderArrays::Create(system.GetParticleCount(), system.GetUVModule().GetEnabled());
    SetupRenderData(job->m_Settings, system, camera, job->m_RenderData, viewWidth);
    job->m_MeshBatches = &table;
    job->m_VertexCapacity = vertices;
    job->m_IndexCapacity = indices;
    renderer.m_VertexByteOffset = 0;
    renderer.m_IndexByteOffset = 0;
    renderer.m_DrawMatrix = job->m_RenderData.m_SystemToWorld;
    ParticleSystem::BeginRenderJob();

    GeometryJobInstruction instruction;
    instruction.handle = fence;
    instruction.output = &job->m_Output;
    instruction.vertexStride = table.m_VertexStride;
    instruction.vertexCount = static_cast<uint32_t>(vertices);
    instruction.indexCount = static_cast<uint32_t>(indices);
    DynamicVBOChunkHandle chunk;
    device.ScheduleDynamicVBOGeometryJobs(&ParticleGeometryJobFunc, &instruction, 1, kPrimitiveTriangles, chunk);
    renderer.m_GeometryChunk = chunk;
}

void DrawMeshParticles(DynamicVBO& vbo, const ParticleSystemRenderer& renderer, const VertexChannelBindings& channels)
{
    const MeshParticleBatchTable& table = renderer.m_MeshBatches;
    int32_t vertexStart = 0;
    int32_t indexStart = 0;
    for (int b = 0; b < table.m_BatchCount; ++b)
    {
        ChunkDrawRange range;
        range.stride = table.m_VertexStride;
        range.firstVertexByte = vertexStart * table.m_VertexStride;
        range.vertexCount = table.m_BatchEndVertex[b] - vertexStart;
        range.firstIndexByte = indexStart * static_cast<int32_t>(sizeof(uint16_t));
        range.indexCount = table.m_BatchEndIndex[b] - indexStart;
        if (range.vertexCount > 0 && range.indexCount > 0)
            vbo.DrawChunk(renderer.m_GeometryChunk, channels, table.m_ChannelMask, table.m_VertexDeclaration, &range);
        vertexStart = table.m_BatchEndVertex[b];
        indexStart = table.m_BatchEndIndex[b];
    }
}
} // namespace

void PrepareParticleGeometry(BaseRenderer* const* renderers, size_t count, Camera& camera)
{
    if (count == 0 || !IsGfxDevice())
        return;
    GfxDevice& device = GetGfxDevice();
    DynamicVBO& vbo = device.GetDynamicVBO();
    const uint32_t quadFence = device.AllocateGeometryJobFence();
    const float viewWidth = CalculateParticleViewWidth(camera);
    const int32_t cameraID = camera.GetInstanceID();

    dynamic_array<GeometryJobInstruction> jobs(kMemTempAlloc);
    dynamic_array<ParticleSystemRenderer*> quadRenderers(kMemTempAlloc);
    jobs.reserve(count + 1);
    quadRenderers.reserve(count);
    uint32_t quadBytes = 0;
    uint32_t largest = 0;
    for (size_t i = 0; i < count; ++i)
    {
        ParticleSystemRenderer& renderer = ParticleRendererOf(renderers[i]);
        ParticleSystem* system = SystemOf(renderer);
        if (IsValidChunk(vbo, renderer.m_GeometryChunk) && renderer.m_LastCameraID == cameraID)
            continue;
        const uint32_t particles = system != nullptr ? static_cast<uint32_t>(system->GetParticleCount()) : 0;
        renderer.m_DrawParticleCount = particles;
        renderer.m_LastCameraID = cameraID;
        renderer.m_GeometryChunk = DynamicVBOChunkHandle();
        if (particles == 0)
            continue;
        if (renderer.GetRenderMode() == ParticleSystemRenderer::kRenderMesh)
        {
            ScheduleMeshParticles(device, renderer, *system, camera, viewWidth, quadFence);
            continue;
        }
        ParticleGeometryJob* job = NewGeometryJob();
        job->m_Particles = &system->GetParticles();
        job->m_Particles->AddRef();
        job->m_Settings = ParticleRenderSettings::From(renderer);
        job->m_Modules = ParticleRenderModules::From(*system);
        job->m_RenderArrays = ParticleRenderArrays::Create(particles, system->GetUVModule().GetEnabled());
        SetupRenderData(job->m_Settings, *system, camera, job->m_RenderData, viewWidth);
        renderer.m_VertexByteOffset = static_cast<int32_t>(quadBytes);
        renderer.m_IndexByteOffset = 0;
        renderer.m_DrawMatrix = job->m_RenderData.m_SystemToWorld;
        quadBytes += static_cast<uint32_t>(kParticleQuadBytes) * particles;
        largest = std::max(largest, particles);
        ParticleSystem::BeginRenderJob();

        GeometryJobInstruction instruction;
        instruction.handle = quadFence;
        instruction.output = &job->m_Output;
        instruction.vertexStride = sizeof(ParticleVertex);
        instruction.vertexCount = 4 * particles;
        instruction.indexCount = 0;
        jobs.push_back(instruction);
        quadRenderers.push_back(&renderer);
    }
    if (jobs.empty())
    {
        // The mesh renderers' jobs, if any, share the fence.
        device.SyncGeometryJob(quadFence);
        return;
    }
    const bool nativeQuads = GetGraphicsCaps().hasNativeQuads;
    if (!nativeQuads)
    {
        ParticleGeometryJob* indexJob = NewGeometryJob();
        GeometryJobInstruction instruction;
        instruction.handle = quadFence;
        instruction.output = &indexJob->m_Output;
        instruction.vertexStride = 1;
        instruction.vertexCount = 0;
        instruction.indexCount = std::min(largest, kMaxQuadsPerDraw) * kIndicesPerQuad;
        jobs.push_back(instruction);
    }
    DynamicVBOChunkHandle chunk;
    device.ScheduleDynamicVBOGeometryJobs(&ParticleGeometryJobFunc, jobs.data(), static_cast<int>(jobs.size()),
                                          nativeQuads ? kPrimitiveQuads : kPrimitiveTriangles, chunk);
    for (ParticleSystemRenderer* renderer : quadRenderers)
        renderer->m_GeometryChunk = chunk;
    device.SyncGeometryJob(quadFence);
}

// --- Drawing

void DrawParticleNodes(RenderNodeQueue& queue, const DrawRun& run, const VertexChannelBindings& channels)
{
    if (!IsGfxDevice() || run.count == 0)
        return;
    GfxDevice& device = GetGfxDevice();
    DynamicVBO& vbo = device.GetDynamicVBO();
    VertexDeclaration* declaration = GetParticleVertexFormat().GetVertexDeclaration(device);
    // Quads are written in world space.
    device.SetWorldMatrix(Matrix4x4f::identity);
    for (uint32_t i = 0; i < run.count; ++i)
    {
        const int32_t nodeIndex = run.items[i].nodeIndex;
        if (nodeIndex < 0 || static_cast<size_t>(nodeIndex) >= queue.nodes.size())
            continue;
        const RenderNode& node = queue.nodes[static_cast<size_t>(nodeIndex)];
        if (node.renderer == nullptr)
            continue;
        const ParticleSystemRenderer& renderer = ParticleRendererOf(static_cast<BaseRenderer*>(node.renderer));
        if (renderer.m_DrawParticleCount == 0 || !IsValidChunk(vbo, renderer.m_GeometryChunk))
            continue;
        if (node.customProperties != nullptr)
            device.SetShaderPropertiesShared(*node.customProperties);
        if (renderer.GetRenderMode() == ParticleSystemRenderer::kRenderMesh)
        {
            // Mesh copies are written in the system's space.
            device.SetWorldMatrix(renderer.m_DrawMatrix);
            DrawMeshParticles(vbo, renderer, channels);
            device.SetWorldMatrix(Matrix4x4f::identity);
            continue;
        }
        uint32_t remaining = renderer.m_DrawParticleCount;
        int32_t offset = renderer.m_VertexByteOffset;
        while (remaining > 0)
        {
            const uint32_t quads = std::min(remaining, kMaxQuadsPerDraw);
            ChunkDrawRange range;
            range.stride = sizeof(ParticleVertex);
            range.firstVertexByte = offset;
            range.vertexCount = static_cast<int32_t>(4 * quads);
            range.firstIndexByte = 0;
            range.indexCount = static_cast<int32_t>(kIndicesPerQuad * quads);
            vbo.DrawChunk(renderer.m_GeometryChunk, channels, kParticleVertexChannelMask, declaration, &range);
            offset += static_cast<int32_t>(kParticleQuadBytes * quads);
            remaining -= quads;
        }
    }
}
