#include "Runtime/Camera/SpriteRenderer.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <string>

#include "Runtime/Foundation/Callbacks/GlobalCallbacks.h"
#include "Runtime/Gfx/VertexData/MeshVertexFormat.h"
#include "Runtime/Files/BuiltinResources/BuiltinResourceManager.h"
#include "Runtime/Foundation/Jobs/JobSystem.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Math/ColorSpace.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Simd/SimdKernels.h"
#include "Runtime/Foundation/Threads/AtomicContainers.h"
#include "Runtime/Gfx/GeometryJobs/GeometryJobTable.h"
#include "Runtime/Gfx/GfxDevice/GfxDevice.h"
#include "Runtime/Gfx/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Gfx/GpuPrograms/VertexChannelBindings.h"
#include "Runtime/Gfx/Threaded/GfxDeviceClient.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/GameObject.h"
#include "Runtime/Objects/BaseClasses/PlayerClassCallbacks.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Serialize/MathTransfers.h"
#include "Runtime/Serialize/PPtrTransfer.h"
#include "Runtime/Serialize/TransferInstantiation.h"
#include "Runtime/Shaders/Material/Material.h"
#include "Runtime/Gfx/Properties/FastPropertyName.h"
#include "Runtime/Gfx/PropertySheet/ShaderPropertySheet.h"
#include "Runtime/Textures/Texture2D/Texture2D.h"

namespace
{
constexpr uint32_t kFlipMetaFlag = kHiddenFieldFlag;
constexpr uint32_t kPositionMask = 1u << kShaderChannelVertex;
constexpr uint32_t kNormalMask = 1u << kShaderChannelNormal;
constexpr uint32_t kColorMask = 1u << kShaderChannelColor;
constexpr uint32_t kUV0Mask = 1u << kShaderChannelTexCoord0;
constexpr uint32_t kTangentMask = 1u << kShaderChannelTangent;

struct SpriteRendererClassRegistration
{
    SpriteRendererClassRegistration()
    {
        InstallPlayerClassCallbacks(SpriteRenderer::kClassID, &SpriteRenderer::RegisterClass,
                                    &SpriteRenderer::InitializeClass, nullptr, &SpriteRenderer::CleanupClass);
    }
} s_SpriteRendererClassRegistration;

int32_t s_DefaultSpriteMaterial = 0;
SpriteRendererAnimationBinding* s_AnimationBinding = nullptr;

struct SpritePropertyIDs
{
    int32_t mainTex = FastPropertyName::LookupOrRegister("_MainTex");
    int32_t alphaTex = FastPropertyName::LookupOrRegister("_AlphaTex");
    int32_t alphaSplitEnabled = FastPropertyName::LookupOrRegister("_AlphaSplitEnabled");
    int32_t mainTexTexelSize = FastPropertyName::LookupOrRegister("_MainTex_TexelSize");
};

const SpritePropertyIDs& PropertyIDs()
{
    static const SpritePropertyIDs ids;
    return ids;
}

bool IsLinearColorSpace()
{
    return GetActiveColorSpace() == kLinearColorSpace;
}

SpriteRenderer& NodeRenderer(const RenderNode& node)
{
    return static_cast<SpriteRenderer&>(*static_cast<BaseRenderer*>(node.renderer));
}

// The sprite's render data with one reference taken; null when the renderer
// has no sprite or the sprite has nothing to draw.
SharedSpriteRenderData* AcquireDrawableData(const SpriteRenderer& renderer)
{
    Sprite* sprite = renderer.GetSprite();
    if (sprite == nullptr)
        return nullptr;
    SharedSpriteRenderData* data = sprite->GetRenderData().AcquireReadOnlyData();
    if (data->vertices.empty() || data->indices.empty())
    {
        data->Release(kMemSprites);
        return nullptr;
    }
    return data;
}

// The world matrix times a scale of -1 on each flipped axis.
Matrix4x4f FlippedMatrix(const Matrix4x4f& world, bool flipX, bool flipY)
{
    Matrix4x4f m = world;
    for (int row = 0; row < 4; ++row)
    {
        if (flipX)
            m.Get(row, 0) = -m.Get(row, 0);
        if (flipY)
            m.Get(row, 1) = -m.Get(row, 1);
    }
    return m;
}

// Consecutive items of a run that show one sprite (instance ID 0: no sprite,
// or no node): resolved once on the main thread. data null: the items draw
// nothing.
struct SpriteRun
{
    int32_t spriteID;
    uint32_t begin;
    uint32_t end;
    SharedSpriteRenderData* data;
};

// What the batched draw of one run of draw items shares with its vertex jobs.
// Per item, captured by jobs on the workers before any vertex job is
// scheduled: the packed colour and the world matrix (flips applied); and the
// items as runs of one sprite, each range of the capture writing its runs
// from the slot of its first item on. Copies, so that the vertex jobs need
// nothing of the renderers or the render nodes (on a threaded device they run
// after the main thread moved on). Freed by whoever drops the last
// reference: the main thread holds one, every scheduled vertex job one.
struct SpriteChunkJobs;
struct SpriteBatchData
{
    // Every vertex job drops a reference as it ends: the count has a cache
    // line of its own, away from the pointers the jobs read for each sprite.
    alignas(64) std::atomic<int32_t> references;
    alignas(64) uint32_t count;
    Matrix4x4f* matrices;
    SpriteRun* runs;
    uint32_t* colors;
    // The job records of every chunk, freed with the batch; written while
    // the capture jobs read the pointers above.
    alignas(64) SpriteChunkJobs* chunks;
};

// Up to 64 drawable sprites, the items [begin, end) of the run, written by one
// job on a worker into its part of a chunk. Its items lie in the runs from
// firstRun on.
struct SpriteGeometryJob
{
    // First: the device hands the job this address.
    GeometryJobOutput output;
    SpriteBatchData* batch;
    uint32_t firstRun;
    uint32_t begin;
    uint32_t end;
    uint32_t firstVertex;
    uint32_t stride;
    int kind;
    int spriteCount;
    uint32_t vertexCount;
    uint32_t indexCount;
};

struct SpriteChunkJobs
{
    SpriteChunkJobs* next;
    int jobCount;
    uint32_t vertexTotal;
    uint32_t indexTotal;
    const ShaderPropertySheet* firstProperties;
    SpriteGeometryJob jobs[SpriteRenderer::kJobsPerChunk];
};

SpriteBatchData* NewSpriteBatch(uint32_t count)
{
    // One block: the header, then the matrices (16-byte aligned), runs and
    // colours.
    const size_t header = (sizeof(SpriteBatchData) + 63) & ~size_t(63);
    const size_t bytes = header + size_t(count) * (sizeof(Matrix4x4f) + sizeof(SpriteRun) + sizeof(uint32_t));
    uint8_t* block = static_cast<uint8_t*>(ORVEX_MALLOC_ALIGNED(kMemTempJobAlloc, bytes, 64));
    SpriteBatchData* batch = new (block) SpriteBatchData();
    batch->references.store(1, std::memory_order_relaxed);
    batch->count = count;
    uint8_t* cursor = block + header;
    batch->matrices = reinterpret_cast<Matrix4x4f*>(cursor);
    cursor += size_t(count) * sizeof(Matrix4x4f);
    batch->runs = reinterpret_cast<SpriteRun*>(cursor);
    cursor += size_t(count) * sizeof(SpriteRun);
    batch->colors = reinterpret_cast<uint32_t*>(cursor);
    batch->chunks = nullptr;
    return batch;
}

void ReleaseSpriteBatch(SpriteBatchData* batch)
{
    if (batch->references.fetch_sub(1, std::memory_order_acq_rel) != 1)
        return;
    for (SpriteChunkJobs* chunk = batch->chunks; chunk != nullptr;)
    {
        SpriteChunkJobs* next = chunk->next;
        ORVEX_FREE(kMemTempJobAlloc, chunk);
        chunk = next;
    }
    batch->~SpriteBatchData();
    ORVEX_FREE(kMemTempJobAlloc, batch);
}

// The capture of a run of draw items in ranges of perJob items, claimed in
// order by the capture jobs and by the main thread, which plans the chunks
// from the ranges done so far (so the first chunk's jobs can start while the
// workers still capture).
struct SpriteCaptureContext
{
    const DrawItem* items;
    const RenderNode* nodes;
    size_t nodeCount;
    SpriteBatchData* batch;
    // Per range: 0 while it is being captured, then its number of runs + 1.
    uint32_t* runCounts;
    uint32_t perJob;
    uint32_t rangeCount;
    std::atomic<uint32_t> nextRange{0};
    bool linear;
};

constexpr uint32_t kCapturePrefetchDistance = 6;

void CaptureSpriteRange(const SpriteCaptureContext& context, uint32_t index)
{
    SpriteBatchData& batch = *context.batch;
    const uint32_t begin = index * context.perJob;
    const uint32_t end = std::min(batch.count, begin + context.perJob);
    SpriteRun* runs = batch.runs + begin;
    uint32_t* const colors = batch.colors;
    Matrix4x4f* const matrices = batch.matrices;
    uint32_t runCount = 0;
    // Most sprites share a tint: convert each distinct one once.
    ColorRGBA lastColor(0.0f, 0.0f, 0.0f, 0.0f);
    uint32_t lastPacked = SpriteVertexColor(lastColor, context.linear);
    for (uint32_t i = begin; i < end; ++i)
    {
        // Sorted runs visit the nodes out of order: ask for the lines of a
        // node a few items ahead (its matrix and its renderer pointer).
        if (i + kCapturePrefetchDistance < end)
        {
            const int32_t ahead = context.items[i + kCapturePrefetchDistance].nodeIndex;
            if (ahead >= 0 && static_cast<size_t>(ahead) < context.nodeCount)
            {
                const RenderNode* node = context.nodes + ahead;
                __builtin_prefetch(&node->worldMatrix);
                __builtin_prefetch(reinterpret_cast<const uint8_t*>(&node->worldMatrix) + 63);
                __builtin_prefetch(&node->renderer);
            }
        }
        int32_t spriteID = 0;
        const int32_t nodeIndex = context.items[i].nodeIndex;
        if (nodeIndex >= 0 && static_cast<size_t>(nodeIndex) < context.nodeCount)
        {
            const RenderNode& node = context.nodes[nodeIndex];
            const SpriteRenderer& renderer = NodeRenderer(node);
            spriteID = renderer.GetSpriteInstanceID();
            const ColorRGBA& color = renderer.GetColor();
            if (std::memcmp(&color, &lastColor, sizeof(ColorRGBA)) != 0)
            {
                lastColor = color;
                lastPacked = SpriteVertexColor(color, context.linear);
            }
            colors[i] = lastPacked;
            matrices[i] = FlippedMatrix(node.worldMatrix, renderer.GetFlipX(), renderer.GetFlipY());
        }
        if (runCount != 0 && runs[runCount - 1].spriteID == spriteID)
            runs[runCount - 1].end = i + 1;
        else
            runs[runCount++] = SpriteRun{spriteID, i, i + 1, nullptr};
    }
    std::atomic_ref<uint32_t>(context.runCounts[index]).store(runCount + 1, std::memory_order_release);
}

// Captures the next unclaimed range; false when none is left.
bool CaptureNextSpriteRange(SpriteCaptureContext& context)
{
    const uint32_t index = context.nextRange.fetch_add(1, std::memory_order_relaxed);
    if (index >= context.rangeCount)
        return false;
    CaptureSpriteRange(context, index);
    return true;
}

void SpriteCaptureJob(void* userData, unsigned)
{
    SpriteCaptureContext& context = *static_cast<SpriteCaptureContext*>(userData);
    while (CaptureNextSpriteRange(context))
    {
    }
}

// The number of runs of a range, captured by the caller when nobody has
// claimed it yet.
uint32_t WaitForSpriteRange(SpriteCaptureContext& context, uint32_t index)
{
    for (;;)
    {
        const uint32_t done =
            std::atomic_ref<uint32_t>(context.runCounts[index]).load(std::memory_order_acquire);
        if (done != 0)
            return done - 1;
        if (!CaptureNextSpriteRange(context))
            SpinPause();
    }
}

void SpriteVertexJob(void* output)
{
    SpriteGeometryJob* job = reinterpret_cast<SpriteGeometryJob*>(static_cast<GeometryJobOutput*>(output));
    SpriteBatchData& batch = *job->batch;
    uint8_t* vertices = static_cast<uint8_t*>(job->output.m_VertexOutput);
    uint16_t* indices = static_cast<uint16_t*>(job->output.m_IndexOutput);
    const bool write = vertices != nullptr && indices != nullptr;
    // Read once: the writes below may alias them as far as the compiler knows.
    const Matrix4x4f* const matrices = batch.matrices;
    const uint32_t* const colors = batch.colors;
    const SpriteRun* const runs = batch.runs;
    const uint32_t end = job->end;
    const uint32_t stride = job->stride;
    const int kind = job->kind;
    uint32_t offset = job->firstVertex;
    for (uint32_t r = job->firstRun, i = job->begin; i < end; ++r)
    {
        const SpriteRun& run = runs[r];
        const uint32_t stop = std::min(run.end, end);
        SharedSpriteRenderData* data = run.data;
        if (data == nullptr)
        {
            i = stop;
            continue;
        }
        const SpriteVertex* source = data->vertices.data();
        const uint16_t* sourceIndices = data->indices.data();
        const uint32_t vertexCount = static_cast<uint32_t>(data->vertices.size());
        const uint32_t indexCount = static_cast<uint32_t>(data->indices.size());
        for (; write && i < stop; ++i)
        {
            WriteSpriteVertices(source, vertexCount, matrices[i], colors[i], kind, vertices);
            for (uint32_t k = 0; k < indexCount; ++k)
                indices[k] = static_cast<uint16_t>(sourceIndices[k] + offset);
            vertices += size_t(vertexCount) * stride;
            indices += indexCount;
            offset += vertexCount;
        }
        i = stop;
        // The main thread took one reference per run of the job.
        data->Release(kMemSprites);
    }
    ReleaseSpriteBatch(&batch);
}

// Splits a run of draw items into chunks and vertex jobs on the main thread,
// from the captured runs of one sprite and their vertex and index counts:
// per run and job, not per sprite. Packs the runs of the capture ranges
// together on the way.
class SpriteChunkPlanner
{
public:
    SpriteChunkPlanner(RenderNodeQueue& queue, const DrawRun& run, SpriteBatchData& batch,
                       const SpriteVertexLayout& layout, SpriteCaptureContext& capture)
        : m_Queue(queue), m_Run(run), m_Batch(batch), m_Layout(layout), m_Capture(capture),
          m_PerRange(capture.perJob)
    {
        NextRun();
    }
    bool Done() const { return !m_HaveRun; }

    // The next chunk: at most 32767 vertices and 128 jobs of at most 64
    // sprites; a sprite that would overflow the chunk starts the next one.
    // The chunk may hold no job when the rest of the items draw nothing.
    SpriteChunkJobs* PlanChunk()
    {
        SpriteChunkJobs* chunk = static_cast<SpriteChunkJobs*>(
            ORVEX_MALLOC_ALIGNED(kMemTempJobAlloc, sizeof(SpriteChunkJobs), 16));
        chunk->next = m_Batch.chunks;
        m_Batch.chunks = chunk;
        chunk->jobCount = 0;
        chunk->vertexTotal = 0;
        chunk->indexTotal = 0;
        chunk->firstProperties = nullptr;
        SpriteGeometryJob* open = nullptr;
        while (m_HaveRun)
        {
            SpriteRun& run = m_Batch.runs[m_Current];
            // No chunk can hold a sprite of more vertices.
            if (run.data == nullptr || m_VertexCount > kMaxVertices)
            {
                run.data = nullptr;
                NextRun();
                continue;
            }
            if (chunk->vertexTotal + m_VertexCount > kMaxVertices)
                break;
            if (open == nullptr)
            {
                if (chunk->jobCount == 0)
                    chunk->firstProperties =
                        m_Queue.nodes[static_cast<size_t>(m_Run.items[m_Item].nodeIndex)].customProperties;
                open = &chunk->jobs[chunk->jobCount++];
                open->batch = &m_Batch;
                open->firstRun = m_Current;
                open->begin = m_Item;
                open->stride = m_Layout.stride;
                open->kind = m_Layout.kind;
                open->firstVertex = chunk->vertexTotal;
                open->spriteCount = 0;
                open->vertexCount = 0;
                open->indexCount = 0;
            }
            // As many sprites of the run as the job and the chunk take; the
            // sprite that opens the chunk's last job ends the chunk.
            uint32_t take =
                std::min(run.end - m_Item, uint32_t(SpriteRenderer::kSpritesPerJob - open->spriteCount));
            take = std::min(take, (kMaxVertices - chunk->vertexTotal) / m_VertexCount);
            const bool lastJobOpened =
                chunk->jobCount == SpriteRenderer::kJobsPerChunk && open->spriteCount == 0;
            if (lastJobOpened)
                take = 1;
            // One reference per run of the job, dropped by the job.
            if (open->spriteCount == 0 || open->end <= run.begin)
                run.data->AddRef();
            open->spriteCount += int(take);
            open->vertexCount += take * m_VertexCount;
            open->indexCount += take * m_IndexCount;
            chunk->vertexTotal += take * m_VertexCount;
            chunk->indexTotal += take * m_IndexCount;
            m_Item += take;
            open->end = m_Item;
            if (m_Item == run.end)
                NextRun();
            if (open->spriteCount == SpriteRenderer::kSpritesPerJob)
                open = nullptr;
            if (lastJobOpened)
                break;
        }
        return chunk;
    }

private:
    static constexpr uint32_t kMaxVertices = SpriteRenderer::kMaxChunkVertices;

    // Moves the next captured run into the packed slot after the current one
    // and resolves its sprite when it differs from the last one.
    void NextRun()
    {
        while (m_Range * m_PerRange < m_Batch.count && m_RangeRun == WaitForSpriteRange(m_Capture, m_Range))
        {
            ++m_Range;
            m_RangeRun = 0;
        }
        if (m_Range * m_PerRange >= m_Batch.count)
        {
            m_HaveRun = false;
            return;
        }
        const SpriteRun captured = m_Batch.runs[m_Range * m_PerRange + m_RangeRun++];
        m_Current = m_HaveRun ? m_Current + 1 : 0;
        m_HaveRun = true;
        SpriteRun& run = m_Batch.runs[m_Current];
        run = captured;
        m_Item = run.begin;
        // Runs of renderers showing one sprite resolve it once.
        if (run.spriteID == 0 || run.spriteID != m_LastSpriteID)
        {
            m_LastSpriteID = run.spriteID;
            Sprite* sprite = run.spriteID != 0 ? static_cast<Sprite*>(PPtr<Sprite>(run.spriteID)) : nullptr;
            SharedSpriteRenderData* data = sprite != nullptr ? sprite->GetRenderData().sharedData : nullptr;
            if (data != nullptr && (data->vertices.empty() || data->indices.empty()))
                data = nullptr;
            m_LastData = data;
            m_VertexCount = data != nullptr ? static_cast<uint32_t>(data->vertices.size()) : 0;
            m_IndexCount = data != nullptr ? static_cast<uint32_t>(data->indices.size()) : 0;
        }
        run.data = m_LastData;
    }

    RenderNodeQueue& m_Queue;
    const DrawRun& m_Run;
    SpriteBatchData& m_Batch;
    SpriteVertexLayout m_Layout;
    SpriteCaptureContext& m_Capture;
    uint32_t m_PerRange;
    uint32_t m_Range = 0;    // capture range of the next captured run
    uint32_t m_RangeRun = 0; // its index within the range
    bool m_HaveRun = false;
    uint32_t m_Current = 0; // packed slot of the current run
    uint32_t m_Item = 0;    // next item of the current run
    int32_t m_LastSpriteID = 0;
    SharedSpriteRenderData* m_LastData = nullptr;
    uint32_t m_VertexCount = 0;
    uint32_t m_IndexCount = 0;
};

VertexDeclaration* SpriteVertexDeclaration(GfxDevice& device, const SpriteVertexLayout& layout)
{
    MeshVertexFormat* format = GetMeshVertexFormatManager().GetMeshVertexFormat(layout.channelMask);
    return format != nullptr ? format->GetVertexDeclaration(device, layout.channelMask, nullptr) : nullptr;
}

void DrawSpriteNode(RenderNodeQueue& queue, uint32_t nodeIndex, const VertexChannelBindings& pass, int subset)
{
    if (!IsGfxDevice() || nodeIndex >= queue.nodes.size())
        return;
    const RenderNode& node = queue.nodes[nodeIndex];
    GetGfxDevice().SetWorldMatrixAndType(node.worldMatrix, node.transformType);
    NodeRenderer(node).Render(subset, pass);
}
} // namespace

// Colours and vertices

uint32_t SpriteVertexColor(const ColorRGBA& color, bool linear)
{
    return ColorRGBA32(linear ? GammaToLinearSpace(color) : color).GetUInt32();
}

SpriteVertexLayout GetSpriteVertexLayout(uint32_t requestedChannels)
{
    const uint32_t base = kPositionMask | kColorMask | kUV0Mask;
    if ((requestedChannels & kTangentMask) != 0)
        return SpriteVertexLayout{base | kNormalMask | kTangentMask, 52, 2};
    if ((requestedChannels & kNormalMask) != 0)
        return SpriteVertexLayout{base | kNormalMask, 36, 1};
    return SpriteVertexLayout{base, 24, 0};
}

void WriteSpriteVertices(const SpriteVertex* src, uint32_t count, const Matrix4x4f& matrix, uint32_t color,
                         int kind, uint8_t* dst)
{
    if (count == 0)
        return;
    const uint8_t* begin = reinterpret_cast<const uint8_t*>(src);
    const uint8_t* end = begin + size_t(count) * sizeof(SpriteVertex);
    if (kind == 2)
        TransformSpriteVerticesNT(begin, end, matrix, dst, color);
    else if (kind == 1)
        TransformSpriteVerticesN(begin, end, matrix, dst, color);
    else
        TransformSpriteVertices(begin, end, matrix, dst, color);
}

// The component

SpriteRenderer::SpriteRenderer(MemoryLabel label, CreationMode mode) : Renderer(label, mode, kRendererType) {}

SpriteRenderer::~SpriteRenderer() = default;

void SpriteRenderer::RegisterClass()
{
    RegisterBaseClassIfNeeded(Renderer::kClassID);
    RegisterObjectClass(kClassID, Renderer::kClassID, "SpriteRenderer", sizeof(SpriteRenderer),
                        &ProduceObjectOfClass<SpriteRenderer>, false);
}

void SpriteRenderer::InitializeClass()
{
    PropertyIDs();
    GetGlobalCallbacks().initializedEngineGraphics.Register(&SpriteRenderer::LoadDefaultSpriteMaterial);
    if (IAnimation* animation = GetIAnimation())
    {
        if (s_AnimationBinding == nullptr)
            s_AnimationBinding = ORVEX_NEW(SpriteRendererAnimationBinding, kMemAnimation)();
        animation->RegisterAnimationBinding(kClassID, SpriteRendererAnimationBinding::kBindingType,
                                            s_AnimationBinding);
    }
}

void SpriteRenderer::CleanupClass()
{
    GetGlobalCallbacks().initializedEngineGraphics.Unregister(&SpriteRenderer::LoadDefaultSpriteMaterial);
    s_DefaultSpriteMaterial = 0;
    if (s_AnimationBinding != nullptr)
    {
        if (IAnimation* animation = GetIAnimation())
            animation->RegisterAnimationBinding(kClassID, SpriteRendererAnimationBinding::kBindingType,
                                                nullptr);
        ORVEX_DELETE(s_AnimationBinding, kMemAnimation);
        s_AnimationBinding = nullptr;
    }
}

void SpriteRenderer::LoadDefaultSpriteMaterial()
{
    // Player data whose resource file lacks the material leave sprites
    // without a default material (slot 0 then holds none), without an error.
    const int32_t instanceID =
        GetBuiltinResourceManager().GetResourceInstanceID(Material::kClassID, "Sprites-Default.mat");
    Object* material = instanceID != 0 ? DereferenceInstanceID(instanceID) : nullptr;
    if (material != nullptr && !IsDerivedFrom(material->GetClassID(), Material::kClassID))
        material = nullptr;
    s_DefaultSpriteMaterial = material != nullptr ? material->GetInstanceID() : 0;
}

int32_t SpriteRenderer::GetDefaultSpriteMaterialInstanceID()
{
    return s_DefaultSpriteMaterial;
}

template <class TransferFunction> void SpriteRenderer::Transfer(TransferFunction& transfer)
{
    Renderer::Transfer(transfer);
    transfer.Transfer(m_Sprite, "m_Sprite");
    transfer.Transfer(m_Color, "m_Color");
    transfer.Align();
    transfer.Transfer(m_FlipX, "m_FlipX", kFlipMetaFlag);
    transfer.Transfer(m_FlipY, "m_FlipY", kFlipMetaFlag);
}

ORVEX_IMPLEMENT_OBJECT_TRANSFERS(SpriteRenderer)

void SpriteRenderer::AwakeAfterLoad(int awakeMode)
{
    Renderer::AwakeAfterLoad(awakeMode);
    MarkBoundsDirty();
    UpdateSpriteProperties();
}

void SpriteRenderer::SmartReset()
{
    Renderer::SmartReset();
    SetMaterialCount(1);
    SetMaterial(s_DefaultSpriteMaterial, 0);
}

Sprite* SpriteRenderer::GetSprite() const
{
    return m_Sprite.GetInstanceID() != 0 ? static_cast<Sprite*>(m_Sprite) : nullptr;
}

void SpriteRenderer::SetSprite(int32_t spriteInstanceID)
{
    if (m_Sprite.GetInstanceID() == spriteInstanceID)
        return;
    m_Sprite = PPtr<Sprite>(spriteInstanceID);
    MarkBoundsDirty();
    UpdateSpriteProperties();
}

void SpriteRenderer::UpdateSpriteProperties()
{
    Sprite* sprite = GetSprite();
    if (sprite == nullptr)
        return;
    const SpritePropertyIDs& ids = PropertyIDs();
    ShaderPropertySheet& sheet = GetOrCreateCustomProperties();
    sheet.ReserveProperties(4);
    const SpriteRenderData& renderData = sprite->GetRenderData();
    Texture2D* texture =
        renderData.texture.GetInstanceID() != 0 ? static_cast<Texture2D*>(renderData.texture) : nullptr;
    if (texture != nullptr)
    {
        sheet.SetTexture(ids.mainTex, texture);
        sheet.SetVector(ids.mainTexTexelSize, texture->GetTexelSizeX(), texture->GetTexelSizeY(),
                        float(texture->GetDataWidth()), float(texture->GetDataHeight()));
    }
    Texture2D* alpha = renderData.alphaTexture.GetInstanceID() != 0
                           ? static_cast<Texture2D*>(renderData.alphaTexture)
                           : nullptr;
    if (alpha != nullptr)
    {
        sheet.SetTexture(ids.alphaTex, alpha);
        sheet.SetFloat(ids.alphaSplitEnabled, false, 1.0f);
    }
    else
        sheet.SetFloat(ids.alphaSplitEnabled, false, 0.0f);
    sheet.UpdateHash();
}

void SpriteRenderer::UpdateLocalAABB()
{
    Sprite* sprite = GetSprite();
    m_TransformInfo.localAABB =
        sprite != nullptr ? sprite->GetBounds() : AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
}

void SpriteRenderer::UpdateTransformInfo()
{
    if (GetGameObjectPtr() == nullptr)
        return;
    if (m_TransformDirty)
    {
        const int32_t type =
            GetGameObject().GetTransform().GetLocalToWorldMatrix(m_TransformInfo.worldMatrix);
        m_TransformInfo.transformType = (type & ~7) | 2;
    }
    if (m_BoundsDirty)
        UpdateLocalAABB();
    TransformAABB(m_TransformInfo.localAABB, m_TransformInfo.worldMatrix, m_TransformInfo.worldAABB);
}

int SpriteRenderer::AddAsRenderNode(RenderNodeQueue& queue, int32_t sourceListIndex, int32_t sourceIndex,
                                    int32_t replacementTagID)
{
    const int index = Renderer::AddAsRenderNode(queue, sourceListIndex, sourceIndex, replacementTagID);
    if (index < 0)
        return index;
    RenderNode& node = queue.nodes[static_cast<size_t>(index)];
    node.rendererType = kRendererType;
    node.renderCallback = &DrawSpriteNode;
    node.renderMultipleCallback = &SpriteRenderer::RenderMultiple;
    return index;
}

// Drawing

void SpriteRenderer::Render(int subsetIndex, const VertexChannelBindings& channels)
{
    if (subsetIndex >= 1)
    {
        const GameObject* object = GetGameObjectPtr();
        const std::string message =
            std::string(object != nullptr ? object->GetName() : "") +
            " has more than 1 material attached to its SpriteRenderer. Use Debug Inspector to reset the "
            "SpriteRenderer's material list.";
        ReportLogMessage(message.c_str(), 0, __FILE__, __LINE__, kLogModeWarning, GetInstanceID());
        return;
    }
    if (!IsGfxDevice())
        return;
    SharedSpriteRenderData* data = AcquireDrawableData(*this);
    if (data == nullptr)
        return;
    GfxDevice& device = GetGfxDevice();
    const SpriteVertexLayout layout = GetSpriteVertexLayout(channels.sourceMask);
    const uint32_t vertexCount = static_cast<uint32_t>(data->vertices.size());
    const uint32_t indexCount = static_cast<uint32_t>(data->indices.size());
    DynamicVBO& vbo = device.GetDynamicVBO();
    DynamicVBOChunkHandle chunk;
    if (!vbo.GetChunk(layout.stride, vertexCount, indexCount, kPrimitiveTriangles, chunk))
    {
        data->Release(kMemSprites);
        return;
    }
    const Matrix4x4f matrix = FlippedMatrix(Matrix4x4f::identity, m_FlipX, m_FlipY);
    WriteSpriteVertices(data->vertices.data(), vertexCount, matrix,
                        SpriteVertexColor(m_Color, IsLinearColorSpace()), layout.kind,
                        static_cast<uint8_t*>(chunk.vertexPointer));
    std::memcpy(chunk.indexPointer, data->indices.data(), sizeof(uint16_t) * indexCount);
    vbo.ReleaseChunk(chunk, vertexCount, indexCount);
    if (const ShaderPropertySheet* properties = GetCustomPropertiesSheet())
        device.SetShaderPropertiesShared(*properties);
    vbo.DrawChunk(chunk, channels, layout.channelMask, SpriteVertexDeclaration(device, layout), nullptr);
    data->Release(kMemSprites);
}

void SpriteRenderer::RenderMultiple(RenderNodeQueue& queue, const DrawRun& run,
                                    const VertexChannelBindings& channels)
{
    if (!IsGfxDevice() || run.count == 0)
        return;
    GfxDevice& device = GetGfxDevice();
    device.SetWorldMatrixAndType(Matrix4x4f::identity, 0);
    const SpriteVertexLayout layout = GetSpriteVertexLayout(channels.sourceMask);
    VertexDeclaration* declaration = SpriteVertexDeclaration(device, layout);

    // The workers copy what the vertex jobs need of the nodes and renderers
    // (one group of jobs; the main thread captures too, whatever the
    // planning below waits for).
    SpriteBatchData* batch = NewSpriteBatch(run.count);
    const uint32_t captureJobs =
        static_cast<uint32_t>(std::max(1, CalculateJobCount(static_cast<int>(run.count), 256)));
    SpriteCaptureContext capture;
    capture.items = run.items;
    capture.nodes = queue.nodes.data();
    capture.nodeCount = queue.nodes.size();
    capture.batch = batch;
    capture.perJob = (run.count + captureJobs - 1) / captureJobs;
    capture.rangeCount = (run.count + capture.perJob - 1) / capture.perJob;
    capture.linear = IsLinearColorSpace();
    dynamic_array<uint32_t> runCounts(kMemTempAlloc);
    runCounts.resize_initialized(capture.rangeCount);
    capture.runCounts = runCounts.data();
    JobWaitHandle captureFence;
    ScheduleJobForEach(captureFence, &SpriteCaptureJob, &capture, capture.rangeCount, nullptr);

    // The main thread only splits the items into chunks and jobs (from the
    // runs' counts) and takes the references; each chunk's jobs are
    // scheduled as one group.
    SpriteChunkPlanner planner(queue, run, *batch, layout, capture);
    GeometryJobInstruction descriptors[kJobsPerChunk];
    while (!planner.Done())
    {
        const uint32_t handle = device.AllocateGeometryJobFence();
        SpriteChunkJobs* chunk = planner.PlanChunk();
        if (chunk->jobCount == 0)
        {
            device.SyncGeometryJob(handle);
            continue;
        }
        for (int i = 0; i < chunk->jobCount; ++i)
        {
            SpriteGeometryJob& job = chunk->jobs[i];
            new (&job.output) GeometryJobOutput();
            GeometryJobInstruction& descriptor = descriptors[i];
            descriptor = GeometryJobInstruction();
            descriptor.handle = handle;
            descriptor.output = &job.output;
            descriptor.vertexStride = layout.stride;
            descriptor.vertexCount = job.vertexCount;
            descriptor.indexCount = job.indexCount;
        }
        batch->references.fetch_add(chunk->jobCount, std::memory_order_relaxed);
        DynamicVBOChunkHandle vboChunk;
        device.ScheduleDynamicVBOGeometryJobs(&SpriteVertexJob, descriptors, chunk->jobCount,
                                              kPrimitiveTriangles, vboChunk);
        if (chunk->firstProperties != nullptr)
            device.SetShaderPropertiesShared(*chunk->firstProperties);
        // The device waits for the jobs and releases the chunk before it is drawn.
        device.SyncGeometryJob(handle);
        // A threaded client's chunk is filled on the render thread, which
        // draws it after the jobs (the client knows nothing of its counts, so
        // the range names them); a direct device drew nothing into a refused
        // chunk.
        const GfxDeviceClient* client = dynamic_cast<const GfxDeviceClient*>(&device);
        if (vboChunk.vertexPointer != nullptr || (client != nullptr && client->IsThreaded()))
        {
            ChunkDrawRange range;
            range.stride = static_cast<int32_t>(layout.stride);
            range.vertexCount = static_cast<int32_t>(chunk->vertexTotal);
            range.indexCount = static_cast<int32_t>(chunk->indexTotal);
            device.GetDynamicVBO().DrawChunk(vboChunk, channels, layout.channelMask, declaration, &range);
        }
    }
    // Every range was captured before the planning ended; the capture jobs
    // only have to return.
    SyncFence(captureFence);
    ReleaseSpriteBatch(batch);
}

// Animation binding

bool SpriteRendererAnimationBinding::GenerateBinding(const char* attribute, bool isPPtrCurve,
                                                     GenericBinding& out) const
{
    if (!isPPtrCurve || attribute == nullptr || std::strcmp(attribute, "m_Sprite") != 0)
        return false;
    out.attribute = 0;
    out.isPPtrCurve = true;
    out.classID = Sprite::kClassID;
    return true;
}

int SpriteRendererAnimationBinding::BindValue(Object& target, const GenericBinding& binding,
                                              BoundCurve& out) const
{
    out.targetObject = &target;
    out.attribute = binding.attribute;
    return Sprite::kClassID;
}

void SpriteRendererAnimationBinding::SetPPtrValue(const BoundCurve& bound, int32_t instanceID) const
{
    static_cast<SpriteRenderer*>(bound.targetObject)->SetSprite(instanceID);
}

int32_t SpriteRendererAnimationBinding::GetPPtrValue(const BoundCurve& bound) const
{
    return static_cast<SpriteRenderer*>(bound.targetObject)->GetSpriteInstanceID();
}
