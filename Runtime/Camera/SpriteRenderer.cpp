#include "Runtime/Camera/SpriteRenderer.h"

#include <cstring>
#include <string>

#include "Runtime/Camera/GlobalCallbacks.h"
#include "Runtime/Camera/MeshVertexFormat.h"
#include "Runtime/Files/BuiltinResources/BuiltinResourceManager.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Math/ColorSpace.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Simd/SimdKernels.h"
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
#include "Runtime/Shaders/Properties/FastPropertyName.h"
#include "Runtime/Shaders/PropertySheet/ShaderPropertySheet.h"
#include "Runtime/Textures/Texture2D/Texture2D.h"

namespace
{
constexpr uint32_t kFlipMetaFlag = 1;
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

bool IsLinearColorSpace() { return GetActiveColorSpace() == kLinearColorSpace; }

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

// The sprite's render data without a reference; null when the renderer has no
// sprite or the sprite has nothing to draw. Main thread.
SharedSpriteRenderData* DrawableData(const SpriteRenderer& renderer)
{
    Sprite* sprite = renderer.GetSprite();
    if (sprite == nullptr)
        return nullptr;
    SharedSpriteRenderData* data = sprite->GetRenderData().sharedData;
    return data->vertices.empty() || data->indices.empty() ? nullptr : data;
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

// A sprite of a vertex job: its data, tint and world matrix (flips applied),
// copied so that the job needs nothing of the renderer or the render node
// (on a threaded device it runs after the main thread moved on).
// Consecutive sprites of one job drawing the same data share the reference
// the first of them took (one atomic count per run instead of per sprite:
// sprites of one asset are drawn in long runs).
struct SpriteJobEntry
{
    SharedSpriteRenderData* data;
    bool ownsReference; // dropped by the job after its last sprite
    ColorRGBA color;
    Matrix4x4f matrix;
};

// Up to 64 sprites written by one job on a worker into its part of a chunk.
struct SpriteGeometryJob
{
    // First: the device hands the job this address.
    GeometryJobOutput output;
    uint32_t firstVertex;
    uint32_t stride;
    int kind;
    bool linear;
    int spriteCount;
    uint32_t vertexCount;
    uint32_t indexCount;
    SpriteJobEntry sprites[SpriteRenderer::kSpritesPerJob];
};

void SpriteVertexJob(void* output)
{
    SpriteGeometryJob* job = reinterpret_cast<SpriteGeometryJob*>(static_cast<GeometryJobOutput*>(output));
    uint8_t* vertices = static_cast<uint8_t*>(job->output.vertexMemory);
    uint16_t* indices = static_cast<uint16_t*>(job->output.indexMemory);
    const bool write = vertices != nullptr && indices != nullptr;
    uint32_t offset = job->firstVertex;
    for (int i = 0; i < job->spriteCount; ++i)
    {
        SpriteJobEntry& entry = job->sprites[i];
        const uint32_t vertexCount = static_cast<uint32_t>(entry.data->vertices.size());
        const uint32_t indexCount = static_cast<uint32_t>(entry.data->indices.size());
        if (write)
        {
            WriteSpriteVertices(entry.data->vertices.data(), vertexCount, entry.matrix,
                                SpriteVertexColor(entry.color, job->linear), job->kind, vertices);
            const uint16_t* source = entry.data->indices.data();
            for (uint32_t k = 0; k < indexCount; ++k)
                indices[k] = static_cast<uint16_t>(source[k] + offset);
            vertices += size_t(vertexCount) * job->stride;
            indices += indexCount;
        }
        offset += vertexCount;
    }
    for (int i = 0; i < job->spriteCount; ++i)
    {
        if (job->sprites[i].ownsReference)
            job->sprites[i].data->Release(kMemSprites);
    }
    ORVEX_FREE(kMemTempJobAlloc, job);
}

SpriteGeometryJob* NewSpriteJob(uint32_t firstVertex, const SpriteVertexLayout& layout, bool linear)
{
    SpriteGeometryJob* job =
        static_cast<SpriteGeometryJob*>(ORVEX_MALLOC_ALIGNED(kMemTempJobAlloc, sizeof(SpriteGeometryJob), 16));
    new (&job->output) GeometryJobOutput();
    job->firstVertex = firstVertex;
    job->stride = layout.stride;
    job->kind = layout.kind;
    job->linear = linear;
    job->spriteCount = 0;
    job->vertexCount = 0;
    job->indexCount = 0;
    return job;
}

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

void WriteSpriteVertices(const SpriteVertex* src, uint32_t count, const Matrix4x4f& matrix, uint32_t color, int kind,
                         uint8_t* dst)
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
        animation->RegisterAnimationBinding(kClassID, SpriteRendererAnimationBinding::kBindingType, s_AnimationBinding);
    }
}

void SpriteRenderer::CleanupClass()
{
    GetGlobalCallbacks().initializedEngineGraphics.Unregister(&SpriteRenderer::LoadDefaultSpriteMaterial);
    s_DefaultSpriteMaterial = 0;
    if (s_AnimationBinding != nullptr)
    {
        if (IAnimation* animation = GetIAnimation())
            animation->RegisterAnimationBinding(kClassID, SpriteRendererAnimationBinding::kBindingType, nullptr);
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

int32_t SpriteRenderer::GetDefaultSpriteMaterialInstanceID() { return s_DefaultSpriteMaterial; }

template <class TransferFunction>
void SpriteRenderer::Transfer(TransferFunction& transfer)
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
    Texture2D* texture = renderData.texture.GetInstanceID() != 0 ? static_cast<Texture2D*>(renderData.texture) : nullptr;
    if (texture != nullptr)
    {
        sheet.SetTexture(ids.mainTex, texture);
        sheet.SetVector(ids.mainTexTexelSize, texture->GetTexelSizeX(), texture->GetTexelSizeY(),
                        float(texture->GetDataWidth()), float(texture->GetDataHeight()));
    }
    Texture2D* alpha =
        renderData.alphaTexture.GetInstanceID() != 0 ? static_cast<Texture2D*>(renderData.alphaTexture) : nullptr;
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
    m_TransformInfo.localAABB = sprite != nullptr ? sprite->GetBounds() : AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
}

void SpriteRenderer::UpdateTransformInfo()
{
    if (GetGameObjectPtr() == nullptr)
        return;
    if (m_TransformDirty)
    {
        const int32_t type = GetGameObject().GetTransform().GetLocalToWorldMatrix(m_TransformInfo.worldMatrix);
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
    WriteSpriteVertices(data->vertices.data(), vertexCount, matrix, SpriteVertexColor(m_Color, IsLinearColorSpace()),
                        layout.kind, static_cast<uint8_t*>(chunk.vertexPointer));
    std::memcpy(chunk.indexPointer, data->indices.data(), sizeof(uint16_t) * indexCount);
    vbo.ReleaseChunk(chunk, vertexCount, indexCount);
    if (const ShaderPropertySheet* properties = GetCustomPropertiesSheet())
        device.SetShaderPropertiesShared(*properties);
    vbo.DrawChunk(chunk, channels, layout.channelMask, SpriteVertexDeclaration(device, layout), nullptr);
    data->Release(kMemSprites);
}

void SpriteRenderer::RenderMultiple(RenderNodeQueue& queue, const DrawRun& run, const VertexChannelBindings& channels)
{
    if (!IsGfxDevice() || run.count == 0)
        return;
    GfxDevice& device = GetGfxDevice();
    device.SetWorldMatrixAndType(Matrix4x4f::identity, 0);
    const SpriteVertexLayout layout = GetSpriteVertexLayout(channels.sourceMask);
    VertexDeclaration* declaration = SpriteVertexDeclaration(device, layout);
    const bool linear = IsLinearColorSpace();

    GeometryJobInstruction descriptors[kJobsPerChunk];
    int32_t lastSpriteID = 0;
    SharedSpriteRenderData* lastData = nullptr;
    uint32_t next = 0;
    while (next < run.count)
    {
        const uint32_t handle = device.AllocateGeometryJobFence();
        uint32_t vertexTotal = 0;
        uint32_t indexTotal = 0;
        int descriptorCount = 0;
        int jobsOpened = 0;
        const ShaderPropertySheet* firstProperties = nullptr;
        bool haveFirst = false;
        SpriteGeometryJob* open = nullptr;
        auto closeOpenJob = [&]() {
            if (open == nullptr)
                return;
            GeometryJobInstruction& descriptor = descriptors[descriptorCount++];
            descriptor = GeometryJobInstruction();
            descriptor.handle = handle;
            descriptor.output = &open->output;
            descriptor.vertexStride = layout.stride;
            descriptor.vertexCount = open->vertexCount;
            descriptor.indexCount = open->indexCount;
            open = nullptr;
        };
        while (next < run.count)
        {
            const int nodeIndex = run.items[next].nodeIndex;
            if (nodeIndex < 0 || static_cast<size_t>(nodeIndex) >= queue.nodes.size())
            {
                ++next;
                continue;
            }
            const RenderNode& node = queue.nodes[static_cast<size_t>(nodeIndex)];
            SpriteRenderer& renderer = NodeRenderer(node);
            // Runs of renderers showing one sprite resolve it once.
            const int32_t spriteID = renderer.GetSpriteInstanceID();
            if (spriteID == 0 || spriteID != lastSpriteID)
            {
                lastSpriteID = spriteID;
                lastData = DrawableData(renderer);
            }
            SharedSpriteRenderData* data = lastData;
            if (data == nullptr)
            {
                ++next;
                continue;
            }
            const uint32_t vertexCount = static_cast<uint32_t>(data->vertices.size());
            if (vertexCount > kMaxChunkVertices)
            {
                // No chunk can hold it.
                ++next;
                continue;
            }
            if (vertexTotal + vertexCount > kMaxChunkVertices)
                break;
            if (!haveFirst)
            {
                firstProperties = node.customProperties;
                haveFirst = true;
            }
            if (open == nullptr)
            {
                open = NewSpriteJob(vertexTotal, layout, linear);
                ++jobsOpened;
            }
            SpriteJobEntry& entry = open->sprites[open->spriteCount];
            entry.data = data;
            entry.ownsReference = open->spriteCount == 0 || open->sprites[open->spriteCount - 1].data != data;
            if (entry.ownsReference)
                data->AddRef();
            ++open->spriteCount;
            entry.color = renderer.m_Color;
            entry.matrix = FlippedMatrix(node.worldMatrix, renderer.m_FlipX, renderer.m_FlipY);
            const uint32_t indexCount = static_cast<uint32_t>(data->indices.size());
            open->vertexCount += vertexCount;
            open->indexCount += indexCount;
            vertexTotal += vertexCount;
            indexTotal += indexCount;
            ++next;
            if (open->spriteCount == kSpritesPerJob)
                closeOpenJob();
            if (jobsOpened == kJobsPerChunk)
                break;
        }
        closeOpenJob();
        if (descriptorCount == 0)
        {
            device.SyncGeometryJob(handle);
            continue;
        }
        DynamicVBOChunkHandle chunk;
        device.ScheduleDynamicVBOGeometryJobs(&SpriteVertexJob, descriptors, descriptorCount, kPrimitiveTriangles,
                                              chunk);
        if (firstProperties != nullptr)
            device.SetShaderPropertiesShared(*firstProperties);
        // The device waits for the jobs and releases the chunk before it is drawn.
        device.SyncGeometryJob(handle);
        // A threaded client's chunk is filled on the render thread, which
        // draws it after the jobs (the client knows nothing of its counts, so
        // the range names them); a direct device drew nothing into a refused
        // chunk.
        const GfxDeviceClient* client = dynamic_cast<const GfxDeviceClient*>(&device);
        if (chunk.vertexPointer != nullptr || (client != nullptr && client->IsThreaded()))
        {
            ChunkDrawRange range;
            range.stride = static_cast<int32_t>(layout.stride);
            range.vertexCount = static_cast<int32_t>(vertexTotal);
            range.indexCount = static_cast<int32_t>(indexTotal);
            device.GetDynamicVBO().DrawChunk(chunk, channels, layout.channelMask, declaration, &range);
        }
    }
}

// Animation binding

bool SpriteRendererAnimationBinding::GenerateBinding(const char* attribute, bool isPPtrCurve,
                                                     GenericAnimationBinding& out) const
{
    if (!isPPtrCurve || attribute == nullptr || std::strcmp(attribute, "m_Sprite") != 0)
        return false;
    out.attribute = 0;
    out.isPPtrCurve = true;
    out.classID = Sprite::kClassID;
    return true;
}

int SpriteRendererAnimationBinding::BindValue(Object& target, const GenericAnimationBinding& binding,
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
