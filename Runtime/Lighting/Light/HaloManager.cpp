/*
 * Keeps the halo entries that lights add, update and delete by handle, and draws the visible ones
 * as discs facing the camera. Render moves the entries into view space, copies those that pass its
 * tests into job records and schedules FillQuads, which has WriteHaloStrip write the vertices of
 * each copy. It then waits on the fence before drawing the finished chunk. GetHaloManager returns
 * null until InitializeHaloManager has run, and the shared material is made by the first Render
 * that needs it.
 */
#include "Runtime/Lighting/Light/HaloManager.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/DrawItem.h"
#include "Runtime/Foundation/Math/ColorSpace.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Gfx/GfxDevice/DeviceMatricesScope.h"
#include "Runtime/Gfx/GfxDevice/DynamicVBO.h"
#include "Runtime/Gfx/GfxDevice/GfxDevice.h"
#include "Runtime/Gfx/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Gfx/GpuPrograms/VertexChannelBindings.h"
#include "Runtime/Gfx/VertexData/MeshVertexFormat.h"
#include "Runtime/Objects/BaseClasses/PPtr.h"
#include "Runtime/Shaders/Material/Material.h"
#include "Runtime/Gfx/PropertySheet/ShaderPropertySheet.h"
#include "Runtime/Shaders/ScriptMapper/ScriptMapper.h"
#include "Runtime/Shaders/Shader/Shader.h"

namespace
{
const int kHideAndDontSave = 61;
// Position, colour and the first texture coordinate.
const uint32_t kHaloVertexChannels = 13;
// Job records up to this many jobs stay on the stack.
constexpr int kStackJobRecords = 24;

HaloManager* s_HaloManager = nullptr;
PPtr<Material> s_HaloMaterial;

// Reuses the cached material while its reference still resolves. A missing shader leaves the cache
// empty, so the next call tries again and Render draws nothing until then.
Material* PrepareHaloMaterial()
{
    if (Material* material = s_HaloMaterial)
        return material;
    ScriptMapper* mapper = GetScriptMapperPtr();
    Shader* shader = mapper != nullptr ? mapper->FindShader("Hidden/Internal-Halo") : nullptr;
    if (shader == nullptr)
        return nullptr;
    Material* material = Material::CreateMaterial(*shader, kHideAndDontSave);
    s_HaloMaterial = PPtr<Material>(material);
    return material;
}

uint8_t ToLinear(uint8_t channel)
{
    const float linear = GammaToLinearSpace(static_cast<float>(channel) / 255.0f);
    // Adding 0.5 rounds to the nearest step: a linear value of 0.5 gives 127.5 + 0.5 = 128. The
    // clamp precedes the cast because converting an out-of-range float is undefined.
    return static_cast<uint8_t>(std::clamp(linear * 255.0f + 0.5f, 0.0f, 255.0f));
}
} // namespace

int32_t HaloManager::AddHalo()
{
    HaloEntry entry;
    entry.position = Vector3f(0, 0, 0);
    entry.viewPosition = Vector3f(0, 0, 0);
    entry.color = ColorRGBA32(0, 0, 0, 255);
    entry.size = 1.0f;
    // The last entry must hold the highest handle for this to be unique. With 1, 2 and 3 in use,
    // deleting 3 makes the next call return 3 again, so a holder has to forget its handle on
    // deletion. Starting at 1 leaves 0 free for Light to mean no halo.
    entry.handle = m_Halos.empty() ? 1 : m_Halos.back().handle + 1;
    entry.layerMask = 1;
    m_Halos.push_back(entry);
    return entry.handle;
}

void HaloManager::UpdateHalo(int32_t handle, const Vector3f& position, const ColorRGBA32& color,
                             uint32_t layerMask, const Light*, float size)
{
    for (HaloEntry& entry : m_Halos)
    {
        if (entry.handle != handle)
            continue;
        entry.position = position;
        entry.color = color;
        entry.size = size;
        entry.layerMask = layerMask;
        return;
    }
}

void HaloManager::DeleteHalo(int32_t handle, const Light*)
{
    for (size_t i = 0; i < m_Halos.size(); ++i)
    {
        if (m_Halos[i].handle != handle)
            continue;
        // The remaining entries have to keep their order: filling the gap with the last entry
        // could make AddHalo return a handle still in use.
        m_Halos.erase(m_Halos.begin() + i);
        return;
    }
}

void HaloManager::AddRenderNodes(RenderNodeQueue& queue, int sourceListIndex)
{
    RenderNode& node = queue.nodes.emplace_back();
    node.sourceListIndex = sourceListIndex;
    node.isRenderable = 1;
    node.renderer = this;
}

void WriteHaloStrip(const HaloEntry& halo, bool linear, HaloVertex* out)
{
    const float x = halo.viewPosition.x;
    const float y = halo.viewPosition.y;
    const float z = halo.viewPosition.z;
    const float s = halo.size;
    ColorRGBA32 color = halo.color;
    // Fades the halo when the camera is nearer than twice its size. At z = -1.5 * s, k is
    // floor(382.5 - 255 + 0.5) = 128 and the factor 129, so a channel of 200 becomes 200 * 129 >>
    // 8 = 100. A factor of 256 leaves it unchanged.
    if (z > -2.0f * s)
    {
        // 1 at twice the size in front of the camera, 1/256 at the size.
        const int k = std::clamp(static_cast<int>(std::floor(-255.0f * z / s - 255.0f + 0.5f)), 0, 255);
        const uint32_t factor = static_cast<uint32_t>(k + 1);
        color.r = static_cast<uint8_t>((color.r * factor) >> 8);
        color.g = static_cast<uint8_t>((color.g * factor) >> 8);
        color.b = static_cast<uint8_t>((color.b * factor) >> 8);
        color.a = static_cast<uint8_t>((color.a * factor) >> 8);
    }
    if (linear)
    {
        color.r = ToLinear(color.r);
        color.g = ToLinear(color.g);
        color.b = ToLinear(color.b);
    }
    // The camera looks down negative z, so this moves the centre towards it and makes the disc a
    // shallow cone. With z = -10 and s = 3 the centre lies at -9.001.
    const Vector3f centre(x, y, z + 0.333f * s);
    struct Ring
    {
        float dx, dy, u, v;
    };
    static const Ring kRing[9] = {{-1, 0, 0, 0.5f}, {-1, -1, 0, 0},  {0, -1, 0.5f, 0},
                                  {1, -1, 1, 0},    {1, 0, 1, 0.5f}, {1, 1, 1, 1},
                                  {0, 1, 0.5f, 1},  {-1, 1, 0, 1},   {-1, 0, 0, 0.5f}};
    int n = 0;
    auto emit = [&](const Vector3f& p, float u, float v) { out[n++] = HaloVertex{p, color, Vector2f(u, v)}; };
    // Writes 1 + 9 * 2 + 2 = 21 vertices, which must equal kVerticesPerHalo because FillQuads
    // spaces the halos by it. Returning to the centre before each rim point turns the strip into a
    // fan of eight triangles with degenerate ones between. The extra centres at both ends make the
    // joins between halos degenerate too.
    emit(centre, 0.5f, 0.5f);
    for (const Ring& r : kRing)
    {
        emit(centre, 0.5f, 0.5f);
        emit(Vector3f(x + r.dx * s, y + r.dy * s, z), r.u, r.v);
    }
    emit(centre, 0.5f, 0.5f);
    emit(centre, 0.5f, 0.5f);
}

void HaloManager::FillQuads(void* jobData)
{
    HaloJob* job = static_cast<HaloJob*>(jobData);
    if (HaloVertex* vertices = static_cast<HaloVertex*>(job->output.m_VertexOutput))
    {
        for (int i = 0; i < job->count; ++i)
            WriteHaloStrip(job->halos[i], job->linear, vertices + i * kVerticesPerHalo);
    }
    // The job owns its record: a render thread may run it after Render returned.
    job->~HaloJob();
    ORVEX_FREE(kMemTempJobAlloc, job);
}

void HaloManager::Render(Camera& camera)
{
    if (m_Halos.empty() || camera.GetReplacementShader() != nullptr || !IsGfxDevice())
        return;
    Material* material = PrepareHaloMaterial();
    Shader* shader = material != nullptr ? material->GetShader() : nullptr;
    if (shader == nullptr)
        return;
    const int subShader = shader->GetActiveSubShaderIndex();

    const uint32_t cullingMask = camera.GetCullingMask();
    const Matrix4x4f& worldToCamera = camera.GetWorldToCameraMatrix();
    const bool linear = GetActiveColorSpace() == kLinearColorSpace;
    // Each job's record is its own, freed by the job when it has run.
    dynamic_array<HaloJob*> jobs(kMemTempAlloc);
    for (HaloEntry& entry : m_Halos)
    {
        // Rewritten for each camera, and done before the entry is copied so that the job's copy
        // carries this camera's position.
        entry.viewPosition = worldToCamera.MultiplyPoint3(entry.position);
        // A halo of no size has nothing to show (and would divide the fade by 0).
        if (!(entry.size > 0.0f) || entry.viewPosition.z > -entry.size ||
            (cullingMask & entry.layerMask) == 0)
            continue;
        // Opens a record only when a visible halo needs one: 130 of them fill records of 64, 64
        // and 2, which makes three jobs.
        if (jobs.empty() || jobs.back()->count == HaloJob::kCapacity)
        {
            HaloJob* job =
                new (ORVEX_MALLOC_ALIGNED(kMemTempJobAlloc, sizeof(HaloJob), alignof(HaloJob))) HaloJob();
            job->linear = linear;
            jobs.push_back(job);
        }
        HaloJob& job = *jobs.back();
        job.halos[job.count++] = entry;
    }
    if (jobs.empty())
        return;

    GfxDevice& device = GetGfxDevice();
    const uint32_t fence = device.AllocateGeometryJobFence();
    GeometryJobInstruction stackRecords[kStackJobRecords];
    dynamic_array<GeometryJobInstruction> heapRecords(kMemTempAlloc);
    GeometryJobInstruction* records = stackRecords;
    if (jobs.size() > static_cast<size_t>(kStackJobRecords))
    {
        heapRecords.resize_initialized(jobs.size());
        records = heapRecords.data();
    }
    // Summed before scheduling, because a job frees its HaloJob once it has run and the records
    // behind jobs must not be read after that.
    uint32_t vertexCount = 0;
    for (size_t j = 0; j < jobs.size(); ++j)
    {
        records[j].handle = fence;
        records[j].output = &jobs[j]->output;
        records[j].vertexStride = sizeof(HaloVertex);
        records[j].vertexCount = static_cast<uint32_t>(jobs[j]->count * kVerticesPerHalo);
        vertexCount += records[j].vertexCount;
    }
    DynamicVBOChunkHandle chunk;
    device.ScheduleDynamicVBOGeometryJobs(&HaloManager::FillQuads, records, static_cast<int>(jobs.size()),
                                          kPrimitiveTriangleStrip, chunk);
    device.SyncGeometryJob(fence);

    DeviceMatricesScope matrices(device);
    Matrix4x4f identity;
    identity.SetIdentity();
    // The vertices are already in camera space, so any other view matrix would apply the camera's
    // transform a second time.
    device.SetViewMatrix(identity);
    const VertexChannelBindings* bindings = material->SetPass(0, GlobalPassContext(), subShader);
    if (bindings == nullptr)
        return;
    MeshVertexFormat* format = GetMeshVertexFormatManager().GetMeshVertexFormat(kHaloVertexChannels);
    VertexDeclaration* declaration = format->GetVertexDeclaration(device, bindings->sourceMask, nullptr);
    ChunkDrawRange range;
    range.stride = sizeof(HaloVertex);
    range.firstVertexByte = 0;
    range.vertexCount = static_cast<int>(vertexCount);
    device.GetDynamicVBO().DrawChunk(chunk, *bindings, kHaloVertexChannels, declaration, &range);
}

void InitializeHaloManager(CameraRenderRegistry& registry)
{
    if (s_HaloManager != nullptr)
        return;
    s_HaloManager = new HaloManager();
    registry.RegisterRenderable(s_HaloManager, HaloManager::kRenderQueue);
}

void CleanupHaloManager(CameraRenderRegistry* registry)
{
    if (s_HaloManager == nullptr)
        return;
    // The registry was given this pointer, so it has to let go of it before the manager is
    // deleted.
    if (registry != nullptr)
        registry->UnregisterRenderable(s_HaloManager);
    delete s_HaloManager;
    s_HaloManager = nullptr;
    if (Material* material = s_HaloMaterial)
        DestroyAndFreeObject(material);
    s_HaloMaterial = PPtr<Material>();
}

HaloManager* GetHaloManager()
{
    return s_HaloManager;
}
