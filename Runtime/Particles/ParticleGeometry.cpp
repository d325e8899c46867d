// The particle renderers' geometry for each camera: one job per stale
// renderer, writing its quads into a chunk that all quad renderers of the
// camera share (with the shared quad index list) or its mesh copies into one
// that all mesh renderers share, and the draws from those chunks.
#include "Runtime/Particles/ParticleGeometry.h"

#include <algorithm>
#include <cstddef>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/DrawItem.h"
#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Gfx/GfxDevice/GfxDevice.h"
#include "Runtime/Gfx/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Gfx/GraphicsCaps/GraphicsCaps.h"
#include "Runtime/Gfx/VertexData/MeshVertexFormat.h"
#include "Runtime/Objects/BaseClasses/GameObject.h"
#include "Runtime/Particles/ParticleArrays.h"
#include "Runtime/Particles/ParticleSystem.h"
#include "Runtime/Particles/ParticleSystemRenderer.h"

static_assert(offsetof(ParticleGeometryJob, m_Output) == 0,
              "the job starts with the output record the device fills");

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
    MeshParticleBatchTable& table = job->m_MeshBatches;
    if (particles != nullptr && table.m_MeshCount != 0)
    {
        if (out.m_VertexOutput != nullptr && out.m_IndexOutput != nullptr)
        {
            CompleteRenderData(job->m_Modules, *job->m_RenderArrays, *particles, job->m_RenderData,
                               job->m_Settings);
            WriteMeshParticles(job->m_RenderData, job->m_Settings, *particles, *job->m_RenderArrays, table,
                               static_cast<uint8_t*>(out.m_VertexOutput), job->m_VertexCapacity,
                               static_cast<uint16_t*>(out.m_IndexOutput), job->m_IndexCapacity);
        }
        ReleaseMeshBatches(table);
    }
    else if (particles != nullptr && out.m_VertexOutput != nullptr)
    {
        CompleteRenderData(job->m_Modules, *job->m_RenderArrays, *particles, job->m_RenderData,
                           job->m_Settings);
        GenerateBillboardVertices(job->m_RenderData, job->m_Settings, *particles, *job->m_RenderArrays,
                                  static_cast<ParticleVertex*>(out.m_VertexOutput));
    }
    else if (particles == nullptr && out.m_IndexOutput != nullptr)
    {
        uint16_t* indices = static_cast<uint16_t*>(out.m_IndexOutput);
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
    if (job->m_MeshIndices != nullptr)
        ORVEX_FREE(kMemTempJobAlloc, job->m_MeshIndices);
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

// A job over the system's particles, holding a reference to its storage.
ParticleGeometryJob* NewParticleJob(const ParticleSystemRenderer& renderer, ParticleSystem& system,
                                    Camera& camera, float viewWidth)
{
    ParticleGeometryJob* job = NewGeometryJob();
    job->m_Particles = &system.GetParticles();
    job->m_Particles->AddRef();
    job->m_Settings = ParticleRenderSettings::From(renderer);
    job->m_Modules = ParticleRenderModules::From(system);
    job->m_RenderArrays =
        ParticleRenderArrays::Create(system.GetParticleCount(), system.GetUVModule().GetEnabled());
    SetupRenderData(job->m_Settings, system, camera, job->m_RenderData, viewWidth);
    return job;
}

uint64_t GreatestCommonDivisor(uint64_t a, uint64_t b)
{
    while (b != 0)
    {
        const uint64_t r = a % b;
        a = b;
        b = r;
    }
    return a;
}

// Renderers keep their byte offsets into a chunk, and draws take them, as
// 32-bit signed numbers: a renderer whose geometry would end past them is
// not drawn this frame.
constexpr uint64_t kMaxChunkBytes = 0x7FFFFFFF;

void ErrorChunkFull(const ParticleSystemRenderer& renderer)
{
    ErrorStringObject(
        "Particle geometry of this camera exceeds 2 GB - the particles of this renderer are not drawn",
        renderer.GetInstanceID());
}

// The mesh renderers' jobs of a camera, in one chunk. A draw finds its
// vertices by rounding the chunk's position in its buffer plus the renderer's
// offset up to the renderer's stride, while the chunk itself is placed at a
// multiple of the first instruction's stride only; so, when the strides
// differ, a first instruction without vertices whose stride is a multiple of
// every stride places the chunk where each renderer's offset holds. When
// that multiple would exceed 64 KiB (of padding at the chunk's start) every
// renderer writes its vertices at the widest stride instead, its own layout
// at the start of each.
struct MeshGroup
{
    static constexpr uint64_t kMaxAlignment = 65536;

    uint32_t fence = 0;
    dynamic_array<GeometryJobInstruction> jobs = dynamic_array<GeometryJobInstruction>(kMemTempAlloc);
    dynamic_array<ParticleGeometryJob*> records = dynamic_array<ParticleGeometryJob*>(kMemTempAlloc);
    dynamic_array<ParticleSystemRenderer*> renderers = dynamic_array<ParticleSystemRenderer*>(kMemTempAlloc);
};

// Plans the renderer's meshes and adds its job to the group; without
// anything to draw the renderer's table keeps no meshes. The byte offsets
// are set when the group is laid out.
void AddMeshJob(GfxDevice& device, ParticleSystemRenderer& renderer, ParticleSystem& system, Camera& camera,
                float viewWidth, MeshGroup& group)
{
    MeshParticleBatchTable& kept = renderer.m_MeshBatches;
    ReleaseMeshBatches(kept);
    kept = MeshParticleBatchTable();
    MeshParticleBatchTable plan;
    PrepareMeshBatches(renderer, plan, system.GetParticles());
    const int32_t vertices = plan.m_BatchCount > 0 ? plan.m_BatchEndVertex[plan.m_BatchCount - 1] : 0;
    const int32_t indices = plan.m_BatchCount > 0 ? plan.m_BatchEndIndex[plan.m_BatchCount - 1] : 0;
    if (plan.m_MeshCount == 0 || vertices == 0 || indices == 0)
    {
        ReleaseMeshBatches(plan);
        return;
    }
    plan.m_VertexDeclaration = GetMeshVertexFormatManager()
                                   .GetMeshVertexFormat(VertexChannelsLayout(plan.m_Channels))
                                   ->GetVertexDeclaration(device, plan.m_ChannelMask, nullptr);

    ParticleGeometryJob* job = NewParticleJob(renderer, system, camera, viewWidth);
    // The triangle lists are the renderer's: the job reads its own copy.
    size_t indexTotal = 0;
    for (int m = 0; m < plan.m_MeshCount; ++m)
        indexTotal += static_cast<size_t>(plan.m_Meshes[m].m_IndexCount);
    if (indexTotal != 0)
    {
        job->m_MeshIndices =
            static_cast<uint16_t*>(ORVEX_MALLOC_ALIGNED(kMemTempJobAlloc, indexTotal * sizeof(uint16_t), 16));
        uint16_t* copy = job->m_MeshIndices;
        for (int m = 0; m < plan.m_MeshCount; ++m)
        {
            MeshParticleMesh& mesh = plan.m_Meshes[m];
            std::copy(mesh.m_Indices, mesh.m_Indices + mesh.m_IndexCount, copy);
            mesh.m_Indices = copy;
            copy += mesh.m_IndexCount;
        }
    }
    job->m_MeshBatches = plan;
    job->m_VertexCapacity = vertices;
    job->m_IndexCapacity = indices;
    // The draw's copy: the layout and the cut, no references.
    kept = plan;
    for (MeshParticleMesh& mesh : kept.m_Meshes)
    {
        mesh.m_SharedData = nullptr;
        mesh.m_Indices = nullptr;
    }
    renderer.m_DrawMatrix = job->m_RenderData.m_SystemToWorld;
    ParticleSystem::BeginRenderJob();

    GeometryJobInstruction instruction;
    instruction.handle = group.fence;
    instruction.output = &job->m_Output;
    instruction.vertexStride = plan.m_VertexStride;
    instruction.vertexCount = static_cast<uint32_t>(vertices);
    instruction.indexCount = static_cast<uint32_t>(indices);
    group.jobs.push_back(instruction);
    group.records.push_back(job);
    group.renderers.push_back(&renderer);
}

// Places every renderer of the group in the chunk, each at the running
// offset rounded up to its stride (the widest stride for all when their
// common multiple is too large); returns the stride that places the chunk.
// A renderer that does not fit gets an instruction without vertices, indices
// or stride, so that its job only frees itself, and draws nothing.
uint64_t LayOutMeshGroup(MeshGroup& group)
{
    uint64_t multiple = 1;
    uint32_t widest = 0;
    for (const GeometryJobInstruction& job : group.jobs)
    {
        if (multiple <= MeshGroup::kMaxAlignment)
            multiple = multiple / GreatestCommonDivisor(multiple, job.vertexStride) * job.vertexStride;
        widest = std::max(widest, job.vertexStride);
    }
    const bool widened = multiple > MeshGroup::kMaxAlignment;
    uint64_t vertexBytes = 0;
    uint64_t indexBytes = 0;
    for (size_t i = 0; i < group.jobs.size(); ++i)
    {
        GeometryJobInstruction& job = group.jobs[i];
        ParticleSystemRenderer& renderer = *group.renderers[i];
        const uint32_t stride = widened ? widest : job.vertexStride;
        const uint64_t start = (vertexBytes + stride - 1) / stride * stride;
        const uint64_t vertexEnd = start + uint64_t(stride) * job.vertexCount;
        const uint64_t indexEnd = indexBytes + 2 * uint64_t(job.indexCount);
        if (vertexEnd > kMaxChunkBytes || indexEnd > kMaxChunkBytes)
        {
            ErrorChunkFull(renderer);
            // Stride 0: the device places the next instruction where this one would start.
            job.vertexStride = 0;
            job.vertexCount = 0;
            job.indexCount = 0;
            renderer.m_MeshBatches = MeshParticleBatchTable();
            continue;
        }
        job.vertexStride = stride;
        group.records[i]->m_MeshBatches.m_VertexStride = static_cast<uint16_t>(stride);
        renderer.m_MeshBatches.m_VertexStride = static_cast<uint16_t>(stride);
        renderer.m_VertexByteOffset = static_cast<int32_t>(start);
        renderer.m_IndexByteOffset = static_cast<int32_t>(indexBytes);
        vertexBytes = vertexEnd;
        indexBytes = indexEnd;
    }
    return widened ? widest : multiple;
}

void ScheduleMeshGroup(GfxDevice& device, MeshGroup& group)
{
    const uint64_t placement = LayOutMeshGroup(group);
    if (placement != group.jobs[0].vertexStride)
    {
        // Nothing to write: the job only frees itself.
        ParticleGeometryJob* placing = NewGeometryJob();
        GeometryJobInstruction instruction;
        instruction.handle = group.fence;
        instruction.output = &placing->m_Output;
        instruction.vertexStride = static_cast<uint32_t>(placement);
        group.jobs.insert(group.jobs.begin(), instruction);
    }
    DynamicVBOChunkHandle chunk;
    device.ScheduleDynamicVBOGeometryJobs(&ParticleGeometryJobFunc, group.jobs.data(),
                                          static_cast<int>(group.jobs.size()), kPrimitiveTriangles, chunk);
    for (ParticleSystemRenderer* renderer : group.renderers)
        renderer->m_GeometryChunk = chunk;
}

void DrawMeshParticles(DynamicVBO& vbo, const ParticleSystemRenderer& renderer,
                       const VertexChannelBindings& channels)
{
    const MeshParticleBatchTable& table = renderer.m_MeshBatches;
    int32_t vertexStart = 0;
    int32_t indexStart = 0;
    for (int b = 0; b < table.m_BatchCount; ++b)
    {
        ChunkDrawRange range;
        range.stride = table.m_VertexStride;
        range.firstVertexByte = renderer.m_VertexByteOffset + vertexStart * table.m_VertexStride;
        range.vertexCount = table.m_BatchEndVertex[b] - vertexStart;
        range.firstIndexByte =
            renderer.m_IndexByteOffset + indexStart * static_cast<int32_t>(sizeof(uint16_t));
        range.indexCount = table.m_BatchEndIndex[b] - indexStart;
        if (range.vertexCount > 0 && range.indexCount > 0)
            vbo.DrawChunk(renderer.m_GeometryChunk, channels, table.m_ChannelMask, table.m_VertexDeclaration,
                          &range);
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
    const float viewWidth = CalculateParticleViewWidth(camera);
    const int32_t cameraID = camera.GetInstanceID();

    // The mesh renderers' jobs first: they run while the quad jobs are made
    // and alongside them. Each group fills a chunk of its own; both stay
    // mapped until the groups are synced at the end.
    MeshGroup meshes;
    meshes.fence = device.AllocateGeometryJobFence();
    dynamic_array<ParticleSystemRenderer*> quadRenderers(kMemTempAlloc);
    dynamic_array<ParticleSystem*> quadSystems(kMemTempAlloc);
    quadRenderers.reserve(count);
    quadSystems.reserve(count);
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
        if (renderer.GetRenderMode() == ParticleSystemRenderer::RenderModeMesh)
            AddMeshJob(device, renderer, *system, camera, viewWidth, meshes);
        else
        {
            quadRenderers.push_back(&renderer);
            quadSystems.push_back(system);
        }
    }
    if (!meshes.jobs.empty())
        ScheduleMeshGroup(device, meshes);

    const uint32_t quadFence = device.AllocateGeometryJobFence();
    dynamic_array<GeometryJobInstruction> jobs(kMemTempAlloc);
    jobs.reserve(quadRenderers.size() + 1);
    size_t drawn = 0;
    uint64_t quadBytes = 0;
    uint32_t largest = 0;
    for (size_t i = 0; i < quadRenderers.size(); ++i)
    {
        ParticleSystemRenderer& renderer = *quadRenderers[i];
        ParticleSystem& system = *quadSystems[i];
        const uint32_t particles = renderer.m_DrawParticleCount;
        if (quadBytes + uint64_t(kParticleQuadBytes) * particles > kMaxChunkBytes)
        {
            ErrorChunkFull(renderer);
            renderer.m_DrawParticleCount = 0;
            continue;
        }
        ParticleGeometryJob* job = NewParticleJob(renderer, system, camera, viewWidth);
        renderer.m_VertexByteOffset = static_cast<int32_t>(quadBytes);
        renderer.m_IndexByteOffset = 0;
        renderer.m_DrawMatrix = job->m_RenderData.m_SystemToWorld;
        quadBytes += uint64_t(kParticleQuadBytes) * particles;
        largest = std::max(largest, particles);
        ParticleSystem::BeginRenderJob();

        GeometryJobInstruction instruction;
        instruction.handle = quadFence;
        instruction.output = &job->m_Output;
        instruction.vertexStride = sizeof(ParticleVertex);
        instruction.vertexCount = 4 * particles;
        instruction.indexCount = 0;
        jobs.push_back(instruction);
        quadRenderers[drawn++] = &renderer;
    }
    quadRenderers.resize_uninitialized(drawn);
    if (jobs.empty())
    {
        device.SyncGeometryJob(meshes.fence);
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
    device.ScheduleDynamicVBOGeometryJobs(&ParticleGeometryJobFunc, jobs.data(),
                                          static_cast<int>(jobs.size()),
                                          nativeQuads ? kPrimitiveQuads : kPrimitiveTriangles, chunk);
    for (ParticleSystemRenderer* renderer : quadRenderers)
        renderer->m_GeometryChunk = chunk;
    device.SyncGeometryJob(meshes.fence);
    device.SyncGeometryJob(quadFence);
}

// --- Drawing

namespace
{
const ParticleSystemRenderer* DrawnRenderer(RenderNodeQueue& queue, DynamicVBO& vbo, const DrawItem& item,
                                            const RenderNode** nodeOut)
{
    const int32_t nodeIndex = item.nodeIndex;
    if (nodeIndex < 0 || static_cast<size_t>(nodeIndex) >= queue.nodes.size())
        return nullptr;
    const RenderNode& node = queue.nodes[static_cast<size_t>(nodeIndex)];
    if (node.renderer == nullptr)
        return nullptr;
    const ParticleSystemRenderer& renderer = ParticleRendererOf(static_cast<BaseRenderer*>(node.renderer));
    if (renderer.m_DrawParticleCount == 0 || !IsValidChunk(vbo, renderer.m_GeometryChunk))
        return nullptr;
    *nodeOut = &node;
    return &renderer;
}
} // namespace

void DrawNodes(RenderNodeQueue& queue, const DrawRun& run, const VertexChannelBindings& channels)
{
    if (!IsGfxDevice() || run.count == 0)
        return;
    GfxDevice& device = GetGfxDevice();
    DynamicVBO& vbo = device.GetDynamicVBO();
    // Mesh copies first, each written in its system's space.
    for (uint32_t i = 0; i < run.count; ++i)
    {
        const RenderNode* node = nullptr;
        const ParticleSystemRenderer* renderer = DrawnRenderer(queue, vbo, run.items[i], &node);
        if (renderer == nullptr || renderer->GetRenderMode() != ParticleSystemRenderer::RenderModeMesh ||
            renderer->m_MeshBatches.m_MeshCount == 0)
            continue;
        device.SetWorldMatrix(renderer->m_DrawMatrix);
        DrawMeshParticles(vbo, *renderer, channels);
    }
    // Quads are written in world space.
    VertexDeclaration* declaration = GetParticleVertexFormat().GetVertexDeclaration(device);
    device.SetWorldMatrix(Matrix4x4f::identity);
    for (uint32_t i = 0; i < run.count; ++i)
    {
        const RenderNode* node = nullptr;
        const ParticleSystemRenderer* renderer = DrawnRenderer(queue, vbo, run.items[i], &node);
        if (renderer == nullptr || renderer->GetRenderMode() == ParticleSystemRenderer::RenderModeMesh)
            continue;
        if (node->customProperties != nullptr)
            device.SetShaderPropertiesShared(*node->customProperties);
        uint32_t remaining = renderer->m_DrawParticleCount;
        int32_t offset = renderer->m_VertexByteOffset;
        while (remaining > 0)
        {
            const uint32_t quads = std::min(remaining, kMaxQuadsPerDraw);
            ChunkDrawRange range;
            range.stride = sizeof(ParticleVertex);
            range.firstVertexByte = offset;
            range.vertexCount = static_cast<int32_t>(4 * quads);
            range.firstIndexByte = 0;
            range.indexCount = static_cast<int32_t>(kIndicesPerQuad * quads);
            vbo.DrawChunk(renderer->m_GeometryChunk, channels, kParticleVertexChannelMask, declaration,
                          &range);
            offset += static_cast<int32_t>(kParticleQuadBytes * quads);
            remaining -= quads;
        }
    }
}
