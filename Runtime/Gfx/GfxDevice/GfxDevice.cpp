/*
 * Implements what graphics back ends share: builtin shader values, render surface records, buffer
 * lists, ID counters, statistics, immediate drawing and plugin events. Many methods are empty or
 * return null so that a back end overrides just what it supports. Work on textures is reached
 * through a table of hooks and on cached resources through callback lists, and an unset hook makes
 * its call do nothing. Back-end objects are released through FreeDeviceResources while the API
 * still works; the destructor then clears up what remains.
 */
#include "Runtime/Gfx/GfxDevice/GfxDevice.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

#include "Runtime/Gfx/VertexData/MeshVertexFormat.h"
#include "Runtime/Foundation/Jobs/JobSystem.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Gfx/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Gfx/GfxDevice/TextureIdMap.h"
#include "Runtime/Gfx/Immediate/ImmediateModeData.h"
#include "Runtime/Gfx/GpuPrograms/GpuProgram.h"
#include "Runtime/Gfx/GraphicsCaps/GraphicsCaps.h"
#include "Runtime/Gfx/VertexData/SharedMeshData.h"
#include "Runtime/Objects/Modules/ModuleInterfaces.h"

namespace
{
// Texture IDs are shared by all devices and never reused; the first is 11.
std::atomic<TextureID> s_TextureIDCounter{10};
// Starts at 0 and 1 is added to the value fetched, so the first ID is 1 and 0 stays free to mean
// no buffer, as ComputeBuffer relies on.
std::atomic<int> s_ComputeBufferIDCounter{0};

const int kMaxRandomWriteTargets = 8;

// The head of a circular list. An empty list points at itself, so linking and unlinking need no
// null checks for neighbours.
GfxBuffer* NewBufferListHead()
{
    GfxBuffer* head = ORVEX_NEW(GfxBuffer, kMemGfxDevice)();
    head->listNext = head;
    head->listPrevious = head;
    return head;
}
} // namespace

BuiltinShaderParamValues::BuiltinShaderParamValues()
{
    std::memset(static_cast<void*>(matrices), 0, sizeof(matrices));
    // Covers vectors 8 to 15, one for each of the 8 lights.
    for (int light = 0; light < kMaxLightCount; ++light)
        vectors[kShaderVecLightPosition0 + light].x = 1.0f;
    for (BuiltinTextureRecord& texture : textures)
        texture = BuiltinTextureRecord{0, 0, 5, -1};
}

GfxDevice::GfxDevice() : m_GeometryJobFences(kMemDynamicArray), m_ScratchParamValues(kMemDynamicArray)
{
    m_Stats.Reset();
    m_SavedStats.Reset();
    // The stage pointers start at the device's own tables, so they can be read before a program
    // supplies its own. They point into this object.
    for (int stage = 0; stage < kShaderStageCount; ++stage)
    {
        for (BuiltinMatrixSlot& slot : m_OwnMatrixSlots[stage])
            slot = BuiltinMatrixSlot{-1, 0, 0, 0};
        m_StageMatrixSlots[stage] = m_OwnMatrixSlots[stage];
    }
    m_BufferLists[kGfxBufferTargetVertex] = NewBufferListHead();
    m_BufferLists[kGfxBufferTargetIndex] = NewBufferListHead();
    // Made last, when the rest of the base is ready. The derived back end is not constructed yet,
    // so a virtual call on the device from that constructor would reach the base version.
    m_ImmediateMode = ORVEX_NEW(ImmediateModeData, kMemGfxDevice)(*this);
}

// The derived back end is already gone here, so virtual calls run the base versions. That is why
// API objects have to be released earlier, through FreeDeviceResources.
GfxDevice::~GfxDevice()
{
    ForgetMeshVertexDeclarations(*this);
    // Back ends free it with their API context still usable; this is the
    // fallback for devices that did not (it deletes no more buffers then).
    if (m_ImmediateMode != nullptr)
    {
        ORVEX_DELETE(m_ImmediateMode, kMemGfxDevice);
        m_ImmediateMode = nullptr;
    }
    DestroyDynamicVBO();
    // Buffers still listed belong to their callers; only the heads go.
    for (GfxBuffer*& head : m_BufferLists)
    {
        // Taking the head out closes the ring over the buffers still listed, so none of them keeps
        // a pointer to the freed head when its owner unlinks it later.
        UnlinkBuffer(head);
        ORVEX_DELETE(head, kMemGfxDevice);
    }
}

void GfxDevice::InvalidateState()
{
    m_UserBackfaceMode = false;
    m_ForceCullMode = -1;
    // The immediate mode data may be gone already, once FreeDeviceResources has run.
    if (m_ImmediateMode != nullptr)
        m_ImmediateMode->ResetAttributes();
}

// A plugin may change API state without the device knowing, so cached state is dropped both before
// and after its callback.
void GfxDevice::BeginPluginEvent()
{
    InvalidateState();
}

void GfxDevice::EndPluginEvent()
{
    InvalidateState();
}

void GfxDevice::SetInvertProjectionMatrix(bool invert)
{
    // The projection is negated in place below, so applying the same value twice would undo the
    // flip.
    if (invert == m_InvertProjectionMatrix)
        return;
    m_InvertProjectionMatrix = invert;
    m_BuiltinParamValues.GetVector(kShaderVecProjectionParams).x = invert ? -1.0f : 1.0f;
    Matrix4x4f& projection = m_BuiltinParamValues.GetMatrix(kShaderMatProj);
    // Storage is by column, so elements 5 and 13 are the y scale and the y offset.
    projection[5] = -projection[5];
    projection[13] = -projection[13];
}

void GfxDevice::SetWorldMatrixAndType(const Matrix4x4f& matrix, int transformType)
{
    SetWorldMatrix(matrix);
    // An odd number of negative scales mirrors the mesh and reverses its triangle winding, so the
    // device must know it for culling.
    SetOddNegativeScale((transformType & kOddNegativeScaleTransform) != 0);
}

// Converts a projection in OpenGL conventions to the device's in place. The early return for
// OpenGL devices skips the y flip as well as the depth change. Elements 1, 5, 9 and 13 form the y
// row. With w = 1, depth -1 becomes -0.5 + 0.5 = 0 and depth 1 stays 1.
void GfxDevice::CalculateDeviceProjectionMatrix(Matrix4x4f& m, bool usesOpenGLConventions, bool invertY) const
{
    if (usesOpenGLConventions)
        return;
    if (invertY)
    {
        m[1] = -m[1];
        m[5] = -m[5];
        m[9] = -m[9];
        m[13] = -m[13];
    }
    // Depth from [-1, 1] to [0, 1]: row 2 becomes half of row 2 plus half of row 3.
    for (int column = 0; column < 4; ++column)
        m.Get(2, column) = m.Get(2, column) * 0.5f + m.Get(3, column) * 0.5f;
}

void GfxDevice::SetLODFade(float fade)
{
    // Stores the fade beside a copy cut down to sixteenths: 0.6 gives floor(9.6) = 9, so 0.5625. A
    // fade of 1 would give 16 and is held at 15 / 16 = 0.9375. Negative values are not clamped.
    const float steps = std::floor(fade * 16.0f);
    const float quantized = steps > 15.0f ? 15.0f / 16.0f : steps / 16.0f;
    m_BuiltinParamValues.GetVector(kShaderVecLODFade) = Vector4f(fade, quantized, 0.0f, 0.0f);
}

void GfxDevice::SetShaderPropertiesShared(const ShaderPropertySheet& properties)
{
    SetShaderPropertiesCopied(properties);
}

GpuProgram* GfxDevice::CreateGpuProgram(int programType, const uint8_t* code, size_t codeSize,
                                        CreateGpuProgramOutput& output)
{
    return CreateGpuProgramForRenderer(m_Renderer, programType, code, codeSize, output);
}

void GfxDevice::DestroyGpuProgram(GpuProgram* program)
{
    delete program;
}

void GfxDevice::UpdateBuffer(GfxBuffer*, int, int, size_t, const void*, uint32_t) {}

// Null tells the caller that it has no memory to write into.
void* GfxDevice::BeginBufferWrite(GfxBuffer*, size_t, size_t)
{
    return nullptr;
}

void GfxDevice::EndBufferWrite(GfxBuffer*, size_t) {}

void GfxDevice::DrawBuffers(IndexBuffer*, const VertexStreamSource*, int, const DrawBuffersRange*, int,
                            VertexDeclaration*, const VertexChannelBindings&)
{
}

void GfxDevice::ScheduleGeometryJobs(GeometryJobFunc function, const GeometryJobInstruction* jobs, int count)
{
    m_GeometryJobs.ScheduleJobs(*this, function, jobs, count, false);
}

void GfxDevice::ScheduleDynamicVBOGeometryJobs(GeometryJobFunc function, const GeometryJobInstruction* jobs,
                                               int count, GfxPrimitiveType topology,
                                               DynamicVBOChunkHandle& chunk)
{
    m_GeometryJobs.ScheduleDynamicVBOJobs(*this, function, jobs, count, topology, chunk);
}

void GfxDevice::SyncGeometryJob(uint32_t fence)
{
    // A fence that is no longer valid is ignored, so syncing the same job twice does not wait
    // again.
    if (!m_GeometryJobFences.IsValid(fence))
        return;
    m_GeometryJobFences.Free(fence);
    // The index comes from the handle value itself, so it can still be read after the fence is
    // freed.
    m_GeometryJobs.SyncJob(*this, HandleAllocator::GetIndex(fence));
}

void GfxDevice::SyncAllGeometryJobs()
{
    // Jobs finish before their fences are dropped, so no fence disappears while its job is still
    // running.
    m_GeometryJobs.SyncAllJobs(*this);
    m_GeometryJobFences.FreeAll();
}

void GfxDevice::AddBatchingStats(int primitives, int vertices, int objects)
{
    m_Stats.AddBatch(primitives, vertices, objects);
}

void GfxDevice::AddDrawCallStats(int primitives, int vertices, int objects)
{
    m_Stats.AddDrawCall(primitives, vertices, objects);
}

void GfxDevice::AddSetPassCallStat()
{
    m_Stats.AddSetPassCall();
}

void GfxDevice::ReleaseSharedMeshData(SharedMeshData* data)
{
    if (data != nullptr)
        data->Release(kMemVertexData);
}

void GfxDevice::ReleaseSharedTextureData(SharedTextureData* data)
{
    const GfxDeviceTextureHooks& hooks = GetGfxDeviceTextureHooks();
    if (data != nullptr && hooks.releaseSharedTextureData != nullptr)
        hooks.releaseSharedTextureData(data);
}

void GfxDevice::AsyncResourceUpload(int timeSliceMs, int bufferSizeMB)
{
    const GfxDeviceTextureHooks& hooks = GetGfxDeviceTextureHooks();
    if (hooks.asyncUpload != nullptr)
        hooks.asyncUpload(*this, timeSliceMs, bufferSizeMB);
}

void GfxDevice::SyncAsyncResourceUpload(int, AsyncUploadCommand* command, uint32_t fence, int bufferSizeMB)
{
    const GfxDeviceTextureHooks& hooks = GetGfxDeviceTextureHooks();
    // A null command is skipped even when the hook is installed.
    if (command != nullptr && hooks.syncAsyncUpload != nullptr)
        hooks.syncAsyncUpload(*this, command, fence, bufferSizeMB);
}

void GfxDevice::ReleaseAsyncCommandArg(GfxDeviceAsyncCommand::Arg* arg)
{
    if (arg != nullptr)
        arg->Release(kMemTempJobAlloc);
}

void GfxDevice::UpdateSkinPoseBuffer(void*, const Matrix4x4f*, int) {}

// A platform failure does not give a null result: the record comes back with kSurfaceCreateFailed
// in its flags, so callers must test that. The fields are filled before the platform call, which
// receives the record and may read them.
RenderSurfaceBase* GfxDevice::CreateRenderColorSurface(TextureID texture, int width, int height, int samples,
                                                       int depth, int dimension, int colorFormat,
                                                       uint32_t createFlags)
{
    RenderSurfaceBase* surface = AllocRenderSurface(true);
    surface->textureID = texture;
    surface->width = width;
    surface->height = height;
    surface->depth = depth;
    surface->samples = samples;
    surface->flags = createFlags;
    surface->dimension = dimension;
    surface->backBuffer = 0;
    if (!CreateColorRenderSurfacePlatform(surface, colorFormat))
        surface->flags |= kSurfaceCreateFailed;
    return surface;
}

// Works like the colour version, including the failure flag, but takes no depth argument and sets
// the depth to 1.
RenderSurfaceBase* GfxDevice::CreateRenderDepthSurface(TextureID texture, int width, int height, int samples,
                                                       int dimension, int depthFormat, uint32_t createFlags)
{
    RenderSurfaceBase* surface = AllocRenderSurface(false);
    surface->textureID = texture;
    surface->width = width;
    surface->height = height;
    surface->depth = 1;
    surface->samples = samples;
    surface->flags = createFlags;
    surface->dimension = dimension;
    surface->backBuffer = 0;
    if (!CreateDepthRenderSurfacePlatform(surface, depthFormat))
        surface->flags |= kSurfaceCreateFailed;
    return surface;
}

// Ignores null and back-buffer records; the latter belong to the device, and the caller's pointer
// is left as it was. Otherwise the platform storage goes first, while the record describing it
// still exists, and the caller's pointer becomes null.
void GfxDevice::DestroyRenderSurface(RenderSurfaceBase*& surface)
{
    if (surface == nullptr || surface->backBuffer)
        return;
    DestroyRenderSurfacePlatform(surface);
    DeallocRenderSurface(surface);
    surface = nullptr;
}

void GfxDevice::ResolveDepthIntoTexture(RenderSurfaceBase*, RenderSurfaceBase*) {}

namespace
{
// Display surfaces have no platform storage of the device's: marked so that
// nothing tries to make or free it.
constexpr uint32_t kDisplaySurfaceNoStorage = 0x40;

// Leaves flags to the callers and does not touch textureID, so a reused record keeps its ID while
// a new one has 0.
void FillDisplaySurface(RenderSurfaceBase* surface, bool color, const DisplaySurfaceDesc& desc)
{
    surface->width = desc.width;
    surface->height = desc.height;
    surface->depth = desc.depth;
    surface->samples = desc.samples;
    surface->dimension = 2;
    surface->colorSurface = color ? 1 : 0;
    surface->backBuffer = 0;
}
} // namespace

RenderSurfaceBase* GfxDevice::WrapDisplaySurface(RenderSurfaceBase* existing, bool color, uint32_t, uint32_t,
                                                 uint32_t, const DisplaySurfaceDesc& desc)
{
    // A given record is overwritten in place, so pointers already held to it stay valid. A new one
    // is allocated just when none is passed.
    RenderSurfaceBase* surface = existing != nullptr ? existing : AllocRenderSurface(color);
    FillDisplaySurface(surface, color, desc);
    surface->flags = 0;
    return surface;
}

RenderSurfaceBase* GfxDevice::UpdateDummyDisplaySurface(RenderSurfaceBase* existing, bool color,
                                                        const DisplaySurfaceDesc& desc)
{
    RenderSurfaceBase* surface = existing != nullptr ? existing : AllocRenderSurface(color);
    FillDisplaySurface(surface, color, desc);
    surface->flags = kDisplaySurfaceNoStorage;
    return surface;
}

RenderSurfaceBase* GfxDevice::WrapMetalDisplaySurface(RenderSurfaceBase* existing, void*, void*,
                                                      const DisplaySurfaceDesc& desc)
{
    return WrapDisplaySurface(existing, true, 0, 0, 0, desc);
}

RenderSurfaceBase* GfxDevice::WrapMetalDepthDisplaySurface(RenderSurfaceBase* existing, void*, void*,
                                                           const DisplaySurfaceDesc& desc)
{
    return WrapDisplaySurface(existing, false, 0, 0, 0, desc);
}

// Frees the record without calling the platform destroy and, unlike DestroyRenderSurface, accepts
// back buffers too. Dropping the matching device pointers first keeps them from dangling and lets
// SetBackBufferColorDepthSurface allocate new records.
void GfxDevice::DestroyDisplaySurface(RenderSurfaceBase* surface)
{
    if (surface == nullptr)
        return;
    if (m_BackBufferColor == surface)
        m_BackBufferColor = nullptr;
    if (m_BackBufferDepth == surface)
        m_BackBufferDepth = nullptr;
    DeallocRenderSurface(surface);
}

int GfxDevice::GetActiveRenderSurfaceWidth() const
{
    const RenderSurfaceBase* surface = GetActiveRenderColorSurface(0);
    return surface != nullptr ? surface->width : 0;
}

int GfxDevice::GetActiveRenderSurfaceHeight() const
{
    const RenderSurfaceBase* surface = GetActiveRenderColorSurface(0);
    return surface != nullptr ? surface->height : 0;
}

// Copies the given surfaces into records the device owns, allocated on first use and then reused,
// so the caller keeps its own records. A null argument leaves that half as it was.
void GfxDevice::SetBackBufferColorDepthSurface(const RenderSurfaceBase* color, const RenderSurfaceBase* depth)
{
    if (color != nullptr)
    {
        if (m_BackBufferColor == nullptr)
            m_BackBufferColor = AllocRenderSurface(true);
        CopyRenderSurface(m_BackBufferColor, color);
        // Set after the copy, which would overwrite it. The mark makes DestroyRenderSurface refuse
        // the record.
        m_BackBufferColor->backBuffer = 1;
    }
    if (depth != nullptr)
    {
        if (m_BackBufferDepth == nullptr)
            m_BackBufferDepth = AllocRenderSurface(false);
        CopyRenderSurface(m_BackBufferDepth, depth);
        m_BackBufferDepth->backBuffer = 1;
    }
}

RenderSurfaceBase* GfxDevice::AllocRenderSurface(bool color)
{
    // Back ends may use larger records than the base struct; the maximum guarantees room for the
    // base fields.
    const int size = std::max(GetRenderSurfaceRecordSize(color), static_cast<int>(sizeof(RenderSurfaceBase)));
    void* memory = MemoryManagerAllocate(static_cast<size_t>(size), 16, kMemGfxDevice, kAllocateOptionNone,
                                         __FILE__, __LINE__);
    // No constructor runs on this memory, so the zero fill and the two fields below are the whole
    // set-up. A back end's additional fields must be meaningful when zero.
    std::memset(memory, 0, static_cast<size_t>(size));
    RenderSurfaceBase* surface = static_cast<RenderSurfaceBase*>(memory);
    surface->samples = 1;
    surface->colorSurface = color ? 1 : 0;
    return surface;
}

void GfxDevice::DeallocRenderSurface(RenderSurfaceBase* surface)
{
    MemoryManagerFree(surface, kMemGfxDevice);
}

void GfxDevice::CopyRenderSurface(RenderSurfaceBase* destination, const RenderSurfaceBase* source)
{
    // The size follows the source's kind, so the destination must have been allocated for the same
    // kind, colour or depth. The back-buffer mark is copied along with the rest.
    std::memcpy(static_cast<void*>(destination), source,
                static_cast<size_t>(GetRenderSurfaceRecordSize(source->colorSurface != 0)));
}

bool GfxDevice::IsRenderTargetSizeSupported(int width, int height) const
{
    const int limit = GetGraphicsCaps().maxRenderTextureSize;
    return width <= limit && height <= limit;
}

TextureID GfxDevice::CreateTextureID()
{
    // The fetch returns the value before the add, hence the + 1; being atomic, it gives callers on
    // different threads different IDs.
    return s_TextureIDCounter.fetch_add(1, std::memory_order_seq_cst) + 1;
}

TextureID GfxDevice::CreateTextureIDWithoutDevice()
{
    // Draws on the same counter as CreateTextureID, so IDs from both can be mixed without
    // clashing.
    return s_TextureIDCounter.fetch_add(1, std::memory_order_seq_cst) + 1;
}

void GfxDevice::RegisterNativeTexture(TextureID texture, void* nativeTexture, int)
{
    TextureIdMap::UpdateTexture(texture, nativeTexture);
}

void GfxDevice::UnregisterNativeTexture(TextureID texture)
{
    TextureIdMap::RemoveTexture(texture);
}

std::pair<int, int> GfxDevice::AllocateTexture2DStorage(TextureID, int, int, int, int, int)
{
    return {1, 1};
}

void GfxDevice::UploadTexture2DRegion(TextureID, int, int, int, int, int, int, const uint8_t*, size_t) {}

void GfxDevice::PresentFrame(int)
{
    PresentBackBuffer();
}

void GfxDevice::DynamicVBOEndFrame(uint16_t frame)
{
    // Creates the dynamic buffer if nothing has used it yet.
    GetDynamicVBO().EndFrame(frame);
}

void GfxDevice::DrawImmediateShape(int shape, float x, float y, float z, float size)
{
    // This and the immediate calls below do not test the pointer, so they must not be used once
    // FreeDeviceResources has deleted the data.
    m_ImmediateMode->DrawShape(shape, x, y, z, size);
}
void GfxDevice::ImmediateVertex(float x, float y, float z)
{
    m_ImmediateMode->Vertex(x, y, z);
}
void GfxDevice::ImmediateNormal(float x, float y, float z)
{
    m_ImmediateMode->Normal(x, y, z);
}
void GfxDevice::ImmediateColor(float r, float g, float b, float a)
{
    m_ImmediateMode->Color(r, g, b, a);
}
void GfxDevice::ImmediateTexCoordAll(float x, float y, float z)
{
    m_ImmediateMode->TexCoordAll(x, y, z);
}
void GfxDevice::ImmediateTexCoord(int unit, float x, float y, float z)
{
    m_ImmediateMode->TexCoord(unit, x, y, z);
}
void GfxDevice::ImmediateBegin(GfxPrimitiveType topology, const VertexChannelBindings* bindings)
{
    m_ImmediateMode->Begin(topology, bindings);
}
void GfxDevice::ImmediateEnd()
{
    m_ImmediateMode->End();
}

// There is one saved set, so pairs of save and restore do not nest: a second save replaces the
// first.
void GfxDevice::SaveStats()
{
    GfxDeviceStats::CopyCounters(m_SavedStats, m_Stats);
    GfxDeviceStats::CopyTotals(m_SavedStats, m_Stats);
}

void GfxDevice::RestoreStats()
{
    GfxDeviceStats::CopyCounters(m_Stats, m_SavedStats);
    GfxDeviceStats::CopyTotals(m_Stats, m_SavedStats);
}

void GfxDevice::SetGlobalDepthBias(float bias, float slopeBias)
{
    m_GlobalDepthBias = bias;
    m_GlobalSlopeDepthBias = slopeBias;
}

void GfxDevice::IssuePluginEvent(int eventID)
{
    if (!IsGfxDevice())
        return;
    // Callbacks run against the real device, since a threaded client does not hold the API state
    // itself.
    GfxDevice& real = GetRealGfxDevice();
    for (PluginEventCallback callback : GetNativeRenderEventCallbacks())
    {
        if (callback == nullptr)
            continue;
        // Each callback gets its own pair of calls, so state changed by one plugin is invalidated
        // before the next runs.
        real.BeginPluginEvent();
        callback(eventID);
        real.EndPluginEvent();
    }
}

void GfxDevice::IssuePluginEventAndData(PluginEventCallback callback, int eventID)
{
    // The pair runs even for a null callback, so the state is invalidated either way.
    BeginPluginEvent();
    if (callback != nullptr)
        callback(eventID);
    EndPluginEvent();
}

int GfxDevice::CreateComputeBufferID()
{
    return s_ComputeBufferIDCounter.fetch_add(1, std::memory_order_seq_cst) + 1;
}

void GfxDevice::SetComputeBufferData(int, const void*, size_t) {}
void GfxDevice::GetComputeBufferData(int, void*, size_t) {}
void GfxDevice::CopyComputeBufferCount(int, int, int) {}

void GfxDevice::SetRandomWriteTargetTexture(int index, TextureID)
{
    // Accepted indices end at 7. The base reports larger ones and binds nothing.
    ErrorAndReturnIf(index >= kMaxRandomWriteTargets, "Random write target index out of bounds");
}

void GfxDevice::SetRandomWriteTargetBuffer(int index, int)
{
    ErrorAndReturnIf(index >= kMaxRandomWriteTargets, "Random write target index out of bounds");
}

ComputeProgramHandle GfxDevice::CreateComputeProgram(const uint8_t*, size_t)
{
    return nullptr;
}
void GfxDevice::ResolveComputeProgramResources(ComputeProgramHandle, void*) {}

void GfxDevice::CreateComputeConstantBuffers(int count, const uint32_t*, ConstantBufferHandle* outBuffers)
{
    // Null handles tell the caller that nothing was created; a null output array is tolerated and
    // skipped.
    for (int i = 0; i < count && outBuffers != nullptr; ++i)
        outBuffers[i] = nullptr;
}

void GfxDevice::DestroyComputeConstantBuffers(int, ConstantBufferHandle*) {}
void GfxDevice::CreateComputeBuffer(int, size_t, size_t, uint32_t) {}
void GfxDevice::DestroyComputeBuffer(int) {}
void GfxDevice::SetComputeUniform(ComputeProgramHandle, int, int, const void*) {}
void GfxDevice::UpdateComputeConstantBuffers(int, ConstantBufferHandle*, uint32_t, const uint8_t*,
                                             const uint32_t*, const uint32_t*, const int*)
{
}
void GfxDevice::UpdateComputeResources(int, const TextureID*, int, const int*) {}
void GfxDevice::DispatchComputeProgram(ComputeProgramHandle, int, int, int) {}
void GfxDevice::DrawNullGeometry(GfxPrimitiveType, int, int) {}
void GfxDevice::DrawNullGeometryIndirect(GfxPrimitiveType, int, int) {}

namespace
{
void NotifyVRDevice(int notification, void* arg)
{
    // Without a VR device the three notifications below do nothing.
    if (IVRDevice* device = GetVRDeviceInterface())
        device->NotifyStereoDevice(notification, arg);
}
} // namespace

void GfxDevice::NotifyStereoDevice1(void* arg)
{
    NotifyVRDevice(1, arg);
}
void GfxDevice::NotifyStereoDevice2(void* arg)
{
    NotifyVRDevice(2, arg);
}
void GfxDevice::NotifyStereoDevice3(void* arg)
{
    NotifyVRDevice(3, arg);
}

void GfxDevice::CopyBuiltinParamValues(const GfxDevice& source)
{
    // Takes over vectors, matrices and texture records together; other device state, such as the
    // inversion flag, is not part of them.
    m_BuiltinParamValues = source.m_BuiltinParamValues;
}

// The base version runs the callback at once on the calling thread, after waiting for the fence,
// so userData has to live just until this returns.
void GfxDevice::ExecuteAsync(GfxAsyncCallback callback, void* userData, JobWaitHandle* fence)
{
    if (fence != nullptr)
        SyncFence(*fence);
    if (callback != nullptr)
        callback(userData);
}

// Created on first use through the back end's CreateDynamicVBO. After DestroyDynamicVBO the next
// call makes a new one.
DynamicVBO& GfxDevice::GetDynamicVBO()
{
    if (m_DynamicVBO == nullptr)
        m_DynamicVBO = CreateDynamicVBO();
    return *m_DynamicVBO;
}

void GfxDevice::DestroyDynamicVBO()
{
    delete m_DynamicVBO;
    m_DynamicVBO = nullptr;
}

// Supplies constant data for a vertex channel the mesh lacks. The device keeps one buffer per slot
// and owns it; the caller gets the buffer and its 8-byte stride, or a null buffer when creation
// fails. A count below 1 is treated as 1.
std::pair<VertexBuffer*, int> GfxDevice::GetDefaultVertexStream(int kind, int vertexCount)
{
    const int kStride = 8;
    VertexBuffer*& stream = m_DefaultVertexStreams[kind != 0 ? 1 : 0];
    if (stream == nullptr)
        stream = CreateVertexBuffer();
    if (stream == nullptr)
        return {nullptr, kStride};
    size_t count = static_cast<size_t>(std::max(vertexCount, 1));
    // Nothing here writes the size, so reuse depends on the back end's UpdateBuffer recording it.
    if (stream->size >= count * kStride)
        return {stream, kStride};
    // Growing to a power of two avoids an upload for each slightly larger request: 100 vertices
    // become 128, or 1024 bytes, which then serve any count up to 128.
    count = std::bit_ceil(count);
    uint32_t* records = static_cast<uint32_t*>(
        MemoryManagerAllocate(count * kStride, 16, kMemTempAlloc, kAllocateOptionNone, __FILE__, __LINE__));
    // Normals and tangents get a unit vector; other channels opaque white.
    const uint32_t first = kind == 1 ? 0x00FF0000u : 0xFFFFFFFFu;
    const uint32_t second = kind == 1 ? 0x000000FFu : 0u;
    for (size_t i = 0; i < count; ++i)
    {
        records[i * 2] = first;
        records[i * 2 + 1] = second;
    }
    UpdateBuffer(stream, 0, 1, count * kStride, records, 0);
    // Freed right after the upload, so UpdateBuffer must have finished with the records or copied
    // them by the time it returns.
    MemoryManagerFree(records, kMemTempAlloc);
    return {stream, kStride};
}

// Meant to run while the API context is usable. Each pointer is nulled after its object goes, so a
// second call and the destructor find nothing left to free.
void GfxDevice::FreeDeviceResources()
{
    if (m_ImmediateMode != nullptr)
    {
        m_ImmediateMode->FreeResources();
        ORVEX_DELETE(m_ImmediateMode, kMemGfxDevice);
        m_ImmediateMode = nullptr;
    }
    for (VertexBuffer*& stream : m_DefaultVertexStreams)
    {
        if (stream != nullptr)
            DeleteBuffer(stream);
        stream = nullptr;
    }
}

void GfxDevice::FlipRectY(RectInt& rect, int targetHeight)
{
    // Turns the y axis around: in a target 600 high, y 100 and height 200 give top 500 and bottom
    // 300, so y 300 and height 200. Taking min and max also handles a negative height. Parts below
    // 0 are cut: y 500 and height 200 give y 0 and height 100.
    const int top = targetHeight - rect.y;
    const int bottom = top - rect.height;
    rect.y = std::max(std::min(top, bottom), 0);
    rect.height = std::max(std::max(top, bottom) - rect.y, 0);
}

void GfxDevice::LinkBuffer(GfxBuffer* buffer)
{
    GfxBuffer* head = m_BufferLists[buffer->target == kGfxBufferTargetIndex ? 1 : 0];
    buffer->listNext = head->listNext;
    buffer->listPrevious = head;
    // The old first buffer is relinked before the head's link is overwritten, as that link is the
    // way to reach it.
    head->listNext->listPrevious = buffer;
    head->listNext = buffer;
}

void GfxDevice::NoteTextureUpload(TextureID texture, size_t bytes)
{
    // A texture not seen before starts at 0. Later uploads replace the amount rather than add to
    // it: 1000 bytes followed by 400 change the total by -600.
    int64_t& amount = m_TextureUploadBytes[texture];
    m_Stats.AddTextureMemory(static_cast<int64_t>(bytes) - amount);
    amount = static_cast<int64_t>(bytes);
}

void GfxDevice::NoteTextureDelete(TextureID texture)
{
    // An ID without a recorded upload is ignored, so deleting a texture twice does not subtract
    // its bytes twice.
    const auto found = m_TextureUploadBytes.find(texture);
    if (found == m_TextureUploadBytes.end())
        return;
    m_Stats.AddTextureMemory(-found->second);
    m_TextureUploadBytes.erase(found);
}

void GfxDevice::UnlinkBuffer(GfxBuffer* buffer)
{
    // A buffer outside the lists has no neighbours to join, so it is left alone.
    if (!buffer->IsInList())
        return;
    buffer->listPrevious->listNext = buffer->listNext;
    buffer->listNext->listPrevious = buffer->listPrevious;
    buffer->listNext = nullptr;
    buffer->listPrevious = nullptr;
}

void GfxDevice::SetShadersFromProperties(const GpuProgram* programs[kShaderStageCount],
                                         const GpuProgramParamTable* params[kShaderStageCount],
                                         const uint8_t* paramValues[kShaderStageCount],
                                         const ShaderPropertySheet*, const ShaderPropertySheet*)
{
    // The cast is unchecked: a device whose IsThreadable returns true must derive from
    // GfxThreadableDevice. That class reports an error from SetShadersMainThread, so the choice
    // has to be made here.
    if (IsThreadable())
        static_cast<GfxThreadableDevice*>(this)->SetShadersThreadable(programs, params, paramValues);
    else
        SetShadersMainThread(programs, params, paramValues);
}

void GfxThreadableDevice::SetShadersMainThread(const GpuProgram* [kShaderStageCount],
                                               const GpuProgramParamTable* [kShaderStageCount],
                                               const uint8_t* [kShaderStageCount])
{
    ErrorString("Don't call SetShadersMainThread on threadable device! Use GraphicsHelper instead");
}

FixedCallbackList<GfxDeviceResourceCallback>& GetGfxDeviceTextureRebuildCallbacks()
{
    // A local static is built on first use, so other code can register callbacks during static
    // initialisation whatever order the source files start in. The list and hook table below work
    // the same way.
    static FixedCallbackList<GfxDeviceResourceCallback> s_List;
    return s_List;
}

FixedCallbackList<GfxDeviceResourceCallback>& GetGfxDeviceMeshCacheCallbacks()
{
    static FixedCallbackList<GfxDeviceResourceCallback> s_List;
    return s_List;
}

GfxDeviceTextureHooks& GetGfxDeviceTextureHooks()
{
    static GfxDeviceTextureHooks s_Hooks;
    return s_Hooks;
}

static void RunResourceCallbacks(const FixedCallbackList<GfxDeviceResourceCallback>& list)
{
    for (size_t i = 0; i < list.size(); ++i)
        list[i]();
}

// Bit 0 releases the render textures, bit 1 just logs an error, and bit 2 reloads textures. The
// mesh cache callbacks run whatever the flags are, even 0. Flags 5 run them, release render
// textures, reload textures and then run the rebuild callbacks.
void ReloadDeviceResources(uint32_t flags)
{
    if ((flags & 2) != 0)
        ErrorString("Cannot reload shaders on this platform");
    RunResourceCallbacks(GetGfxDeviceMeshCacheCallbacks());
    const GfxDeviceTextureHooks& hooks = GetGfxDeviceTextureHooks();
    if ((flags & 1) != 0 && hooks.releaseAllRenderTextures != nullptr)
        hooks.releaseAllRenderTextures();
    if ((flags & 4) != 0)
    {
        if (hooks.reloadAllTextures != nullptr)
            hooks.reloadAllTextures();
        // Run after the reload, so that whatever is rebuilt from textures starts from the reloaded
        // ones.
        RunResourceCallbacks(GetGfxDeviceTextureRebuildCallbacks());
    }
}
