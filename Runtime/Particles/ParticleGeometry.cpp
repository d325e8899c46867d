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
    ParticleArrays* particles = job->m_Particles;
    if (particles != nullptr && out.vertexMemory != nullptr)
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
        // Mesh particles come with their own geometry writer; until then
        // they draw nothing.
        if (renderer.GetRenderMode() == ParticleSystemRenderer::kRenderMesh || particles == 0)
        {
            renderer.m_GeometryChunk = DynamicVBOChunkHandle();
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
        if (renderer.GetRenderMode() == ParticleSystemRenderer::kRenderMesh || renderer.m_DrawParticleCount == 0 ||
            !IsValidChunk(vbo, renderer.m_GeometryChunk))
            continue;
        if (node.customProperties != nullptr)
            device.SetShaderPropertiesShared(*node.customProperties);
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
