/*
 * Sets up the Metal graphics device and keeps its frame, render state, matrix, binding and label
 * bookkeeping. Creation reports the capabilities first and then builds the device, which registers
 * itself as the current one. A frame runs from BeginMetalFrame, which numbers it and targets the
 * back buffer, to EndMetalFrame, which hands the command buffer to the front end for committing.
 * Setters in between mostly record values and raise dirty flags. Frame numbers tie the CPU side to
 * the GPU: the completion handler stores the finished one, and the constant ring is given both
 * numbers.
 */
#include "Runtime/Gfx/Metal/GfxDeviceMetal.h"

#include <cstring>

#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Platform/PlatformInfo.h"
#include "Runtime/Gfx/DynamicVBO/GenericDynamicVBO.h"
#include "Runtime/Gfx/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Gfx/GfxDevice/TextureIdMap.h"
#include "Runtime/Gfx/GraphicsCaps/GraphicsCaps.h"
#include "Runtime/Shaders/GraphicsHelper/GraphicsHelper.h"

// Both counters start at 0 and BeginMetalFrame adds one before using the value, so the first frame
// is number 1. They are atomic because Metal runs completion handlers on a thread of its own
// choosing.
std::atomic<uint32_t> GfxDeviceMetal::s_FrameCounter{0};
std::atomic<uint32_t> GfxDeviceMetal::s_LastCompletedFrame{0};
GfxDeviceMetal* GfxDeviceMetal::s_Current = nullptr;

MetalLayerHooks& GetMetalLayerHooks()
{
    // A function-local static is built on first use, so the hooks can be filled during static
    // initialisation, whatever the order of the units.
    static MetalLayerHooks hooks;
    return hooks;
}

namespace
{
// The descriptor classes the device works with, looked up once by name.
const char* const kDescriptorClassNames[] = {
    "MTLDepthStencilDescriptor",
    "MTLStencilDescriptor",
    "MTLRenderPipelineDescriptor",
    "MTLRenderPipelineColorAttachmentDescriptor",
    "MTLRenderPassDescriptor",
    "MTLRenderPassAttachmentDescriptor",
    "MTLRenderPassColorAttachmentDescriptor",
    "MTLRenderPassDepthAttachmentDescriptor",
    "MTLRenderPassStencilAttachmentDescriptor",
    "MTLSamplerDescriptor",
    "MTLVertexDescriptor",
    "MTLVertexAttributeDescriptor",
    "MTLVertexBufferLayoutDescriptor",
    "MTLTextureDescriptor",
};

Matrix4x4f Multiply(const Matrix4x4f& a, const Matrix4x4f& b)
{
    // The in-place product overwrites its left operand, so a copy of a takes it and both inputs
    // stay unchanged.
    Matrix4x4f result = a;
    result *= b;
    return result;
}

void MarkBackBufferRecord(RenderSurfaceMetal& record, bool color)
{
    record.samples = 1;
    record.dimension = 2;
    record.colorSurface = color ? 1 : 0;
    record.backBuffer = 1;
}
} // namespace

void FillGraphicsCapsMetal(const mtl::Device& device)
{
    // Most entries are fixed values for this back end. The renderer name, the video memory and the
    // format rows are worked out at run time.
    PrintConsole("Initializing Metal device caps\n");
    GraphicsCaps& caps = GetGraphicsCaps();
    caps.shaderLevel = 30;
    caps.requiredVertexChannels = 134;
    caps.maxRenderTargets = 4;
    caps.anisotropicFiltering = true;
    caps.maxTextureSize = caps.maxCubemapSize = caps.maxRenderTextureSize = 4096;
    caps.maxAnisotropy = caps.maxTextureImageUnits = caps.textureUnitCount = 16;
    caps.hasMipLevelBias = caps.hasTextureMaxLevel = caps.mipmappedRenderTextures = true;
    caps.hasBlendColorFactors = caps.hasSeparateAlphaBlend = caps.hasBlendSub = caps.hasBlendMinMax = true;
    caps.npotTextureLevel = caps.npotRenderTextureLevel = 2;
    caps.renderTextures = caps.cubemapRenderTextures = caps.textures3D = true;
    caps.hasStencil = caps.twoSidedStencil = true;
    caps.nativeDepthTextures = caps.hasShadows = caps.hasShadowSamplers = caps.hasCompleteDepthTextures =
        true;
    caps.renderTextureStencil = true;
    caps.halfFloatVertexInput = caps.hasSRGBReadWrite = caps.multisampledRenderTextures = true;
    caps.hasTimerQuery = caps.gpuSkinning = caps.isDesktopClass = caps.needsVertexDataFlag = false;
    caps.isGLES20 = caps.viewportClears = false;
    caps.alternateBuiltinLayout = caps.alternateVertexAttributeNumbers = true;
    caps.uvStartsAtTop = true;
    caps.isGLES = false;
    caps.rendererName = device.name.c_str();
    caps.vendorName = "Apple";
    caps.rawVersionText = caps.versionText = caps.driverText = "Metal";
    caps.surfaceTypeFlag = caps.cameraTargetFlag = true;
    caps.videoMemoryMB = CalculateVideoMemoryMB(QuerySystemMemory());
    // The format rows: what has a Metal pixel format can be sampled.
    for (int format = 0; format < kTextureFormatCount; ++format)
        caps.textureFormatSupport[format] = TextureFormatToPixelFormatMetal(format, false, nullptr) != 0;
    // Both format loops ask for the linear variant (sRGB false); a result of 0 means no Metal
    // format and marks the row unsupported.
    for (int format = 0; format < kRenderTextureFormatCount; ++format)
        caps.renderTextureFormatSupport[format] = RenderTextureFormatToPixelFormatMetal(format, false) != 0;
}

GfxDevice* CreateGfxDeviceMetal()
{
    // The order matters: the layer is initialised before it is asked for its device, and the
    // capabilities are filled before the constructor runs. Without the init hook the size stays
    // 0x0, which affects just the printed line.
    MetalLayerHooks& hooks = GetMetalLayerHooks();
    uint32_t width = 0;
    uint32_t height = 0;
    if (hooks.initMetalRendering != nullptr)
        hooks.initMetalRendering(&width, &height);
    PrintConsole("Init: screen size %ux%u\n", width, height);
    mtl::Device* device = hooks.getDevice != nullptr ? hooks.getDevice() : nullptr;
    if (device == nullptr)
        return nullptr;
    FillGraphicsCapsMetal(*device);
    // Set after the null check, so a failed creation leaves the program factory untouched. The
    // destructor takes the entry out again.
    GetGpuProgramFactoryHooks().createMetal = &CreateGpuProgramMetal;
    return ORVEX_NEW(GfxDeviceMetal, kMemGfxDevice)(*device);
}

namespace
{
// The engine's device creation reaches this back end through its factory slot.
struct FactorySlotInstaller
{
    // The constructor of this static object runs during static initialisation, so the factory slot
    // is filled without an explicit registration call.
    FactorySlotInstaller() { GetGfxDeviceFactoryHooks().createMetal = &CreateGfxDeviceMetal; }
} s_FactorySlotInstaller;
} // namespace

// The device is held by reference, not owned, so the layer has to keep it alive longer than this
// object.
GfxDeviceMetal::GfxDeviceMetal(mtl::Device& device) : m_Device(device)
{
    const MetalLayerHooks& hooks = GetMetalLayerHooks();
    const mtl::Bundle* bundle = hooks.getBundle != nullptr ? hooks.getBundle() : mtl::MetalFrameworkBundle();
    // A missing bundle counts as a miss for each name, so all fourteen classes are then reported.
    // The loop goes on after a miss so that one start lists them all.
    for (const char* name : kDescriptorClassNames)
        if (bundle == nullptr || bundle->ClassNamed(name) == nullptr)
            ErrorString((std::string("Metal: class not found: ") + name).c_str());
    s_Current = this;
    m_Ring.SetDevice(&m_Device);
    MarkBackBufferRecord(m_BackBufferColorRecord, true);
    MarkBackBufferRecord(m_BackBufferDepthRecord, false);
    m_BackBufferColor = &m_BackBufferColorRecord;
    m_BackBufferDepth = &m_BackBufferDepthRecord;
    // The ID map is shared by the process, so a device created later must not initialise it a
    // second time.
    if (!TextureIdMap::IsInitialized())
        TextureIdMap::Initialize();
    m_Ring.Restart(frameNumber(), lastCompletedFrame());
    InvalidateState();
    ResetFrameStats();
    m_GlobalDepthBias = 0.0f;
    m_GlobalSlopeDepthBias = 0.0f;
    m_Renderer = kGfxRendererMetal;
    m_DeviceSetting = -1;
    m_FurtherDeviceValue = 2;
    m_IsThreadable = true;
    m_UserBackfaceMode = false;
    const float ones[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    // Sixteen bytes holding four floats of 1.0.
    m_DefaultStream = m_Device.newBuffer(ones, sizeof(ones), 0);
}

GfxDeviceMetal::~GfxDeviceMetal()
{
    // Metal requires endEncoding before an encoder is released, so an encoder that is still open
    // is closed before the reference is dropped.
    if (m_Encoder != nullptr && !m_Encoder->ended())
        m_Encoder->endEncoding();
    m_Encoder = nullptr;
    FreeDeviceResources();
    DestroyDynamicVBO();
    for (auto& entry : m_TextureRecordsByID)
    {
        // The ID leaves the shared map before its record returns to the pool, so the map never
        // refers to a freed record.
        TextureIdMap::RemoveTexture(entry.first);
        m_TextureRecords.Free(entry.second);
    }
    m_TextureRecordsByID.clear();
    // The back-buffer records are the device's own.
    m_BackBufferColor = nullptr;
    m_BackBufferDepth = nullptr;
    // Cleared only while it still names this device: if a second device was created in the
    // meantime, Current() must go on answering that one.
    if (s_Current == this)
        s_Current = nullptr;
    if (GetGpuProgramFactoryHooks().createMetal == &CreateGpuProgramMetal)
        GetGpuProgramFactoryHooks().createMetal = nullptr;
}

// ---------------------------------------------------------------------------
// Front-end hooks and frames

void GfxDeviceMetal::EnsureCommandBuffer()
{
    // Creates the buffer on first need and does nothing while one is current, so callers can ask
    // freely and share one buffer until EndMetalFrame moves it out.
    if (m_CommandBuffer != nullptr)
        return;
    MetalLayerHooks& hooks = GetMetalLayerHooks();
    mtl::CommandQueue* queue = hooks.getCommandQueue != nullptr ? hooks.getCommandQueue() : nullptr;
    if (queue == nullptr)
    {
        // Fallback when the layer offers no queue. It is static and outlives a device object,
        // hence the address comparison: a queue made from another Metal device is replaced.
        static mtl::CommandQueueRef s_OwnQueue;
        if (s_OwnQueue == nullptr || &s_OwnQueue->device() != &m_Device)
            s_OwnQueue = m_Device.newCommandQueue();
        queue = s_OwnQueue.get();
    }
    m_CommandBuffer = queue->commandBuffer();
}

const mtl::CommandBufferRef& GfxDeviceMetal::CurrentCommandBuffer()
{
    EnsureCommandBuffer();
    return m_CommandBuffer;
}

void GfxDeviceMetal::BeginMetalFrame(RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    // fetch_add answers the old value, so one is added to get this frame's number: a counter of 4
    // becomes 5 and frame is 5.
    const uint32_t frame = s_FrameCounter.fetch_add(1) + 1;
    EnsureCommandBuffer();
    // Goes through the registered device when there is one, and directly to this object otherwise.
    // The surfaces must be copied in before the targets are set below, because the viewport is
    // taken from the record's size.
    if (IsGfxDevice())
        GetGfxDevice().SetBackBufferColorDepthSurface(color, depth);
    else
        SetBackBufferColorDepthSurface(color, depth);
    // Set after the surfaces are copied in, so the marker holds whatever the copy does to the
    // record.
    m_BackBufferColorRecord.loadMarker = 1;
    m_BackBufferDepthRecord.loadMarker = 1;
    // The back buffer becomes the target even when it already is one, so
    // that the frame's first clear is the pass's load action.
    RenderSurfaceSetup setup = {};
    // The setup points at the device's own records, not at the caller's surfaces, so the pointers
    // stay valid as long as the device does.
    setup.color[0] = &m_BackBufferColorRecord;
    setup.depth = &m_BackBufferDepthRecord;
    setup.colorCount = 1;
    setup.mipLevel = 0;
    setup.cubemapFace = -1;
    SetRenderTargetsFromFrontEnd(setup);
    m_Ring.Restart(frame, lastCompletedFrame());
}

mtl::CommandBufferRef GfxDeviceMetal::EndMetalFrame()
{
    // An open encoder has to end before its command buffer can be committed, and the caller
    // commits the returned buffer.
    if (m_Encoder != nullptr)
        EndRenderPass();
    // Moving the buffer out leaves none current, so the next EnsureCommandBuffer starts a new one.
    // The result is null if nothing asked for a buffer since the last call.
    mtl::CommandBufferRef buffer = std::move(m_CommandBuffer);
    m_CommandBuffer = nullptr;
    if (buffer != nullptr)
    {
        const uint32_t frame = frameNumber();
        // The number is captured by value because the counter may have moved on by the time the
        // GPU finishes: if frame 7 completes while the counter reads 8, 7 is stored. Metal accepts
        // completion handlers only before the commit, so it is added here.
        buffer->addCompletedHandler([frame](mtl::CommandBuffer&) { s_LastCompletedFrame.store(frame); });
    }
    return buffer;
}

void GfxDeviceMetal::SetRenderTargetsFromFrontEnd(const RenderSurfaceSetup& setup)
{
    // Must come before the new setup is stored: ending the pass makes the back buffer the target
    // and would overwrite it.
    EndRenderPass();
    m_Setup = setup;
    // No encoder is opened here. The state records that targets are chosen, and
    // OpenEncoderIfNeeded or a clear can open the pass later.
    m_PassState = kPassTargetsChosen;
    // A new encoder starts without the bindings of the previous one, so the cached state must not
    // be taken as still set.
    InvalidateState();
    const RenderSurfaceMetal* color = ActiveColor();
    const int level = setup.mipLevel;
    // The size is halved per mip level: a 1024x512 surface at level 2 gives 256x128. Without a
    // colour surface the rectangle is empty.
    const RectInt whole = {0, 0, color != nullptr ? color->width >> level : 0,
                           color != nullptr ? color->height >> level : 0};
    m_Viewport = whole;
    m_Scissor = whole;
}

void GfxDeviceMetal::FillSurfaceRecord(RenderSurfaceMetal& surface, int width, int height, int samples,
                                       uint32_t flags)
{
    surface.width = width;
    surface.height = height;
    // Tests one bit, so an external record may carry further flags, and they are stored unchanged.
    // Its sample argument is ignored.
    if ((flags & kSurfaceExternalMetal) != 0)
    {
        surface.samples = 1;
        surface.dimension = 2;
        surface.flags = flags;
        return;
    }
    // Out-of-range counts are pulled in: 0 becomes 1 and 8 becomes 4.
    surface.samples = std::clamp(samples, 1, 4);
    surface.depth = 1;
    surface.dimension = 2;
    surface.flags = flags;
}

void GfxDeviceMetal::RefreshBackBufferRecords()
{
    MetalLayerHooks& hooks = GetMetalLayerHooks();
    if (hooks.getDisplaySurfaces == nullptr)
        return;
    RenderSurfaceBase* color = nullptr;
    RenderSurfaceBase* depth = nullptr;
    hooks.getDisplaySurfaces(&color, &depth);
    // The pointers start as null, so a surface the hook leaves unset keeps the record's previous
    // contents.
    if (color != nullptr)
        CopyRenderSurface(&m_BackBufferColorRecord, color);
    if (depth != nullptr)
        CopyRenderSurface(&m_BackBufferDepthRecord, depth);
    // Marked again after the copy, since the display surface copied in need not carry the
    // back-buffer mark.
    m_BackBufferColorRecord.backBuffer = 1;
    m_BackBufferDepthRecord.backBuffer = 1;
}

void GfxDeviceMetal::BeginFrame()
{
    const uint32_t frame = frameNumber();
    // Refreshes once per frame number: a second BeginFrame within frame 5 skips it. The member
    // starts at 0xFFFFFFFF, so the very first call refreshes even at frame 0.
    if (m_LastBackBufferFrame != frame)
    {
        RefreshBackBufferRecords();
        m_LastBackBufferFrame = frame;
    }
    m_InsideFrame = true;
    EnsureCommandBuffer();
}

void GfxDeviceMetal::EndFrame()
{
    m_InsideFrame = false;
}

void GfxDeviceMetal::PresentBackBuffer()
{
    // The pass is closed first so that the present hook runs with no encoder open.
    EndRenderPass();
    GfxDeviceStats& stats = IsGfxDevice() ? GetGfxDevice().GetFrameStats() : m_Stats;
    MetalLayerHooks& hooks = GetMetalLayerHooks();
    if (hooks.presentFrame != nullptr)
        hooks.presentFrame(stats);
    // Cached state is dropped after the hook, so later drawing sets its state afresh.
    InvalidateState();
}

void GfxDeviceMetal::InvalidateState()
{
    GfxDevice::InvalidateState();
    // Raising the flags makes the next use apply the states again, even if the same state objects
    // are still set.
    m_DepthStencilDirty = true;
    m_RasterDirty = true;
    m_SamplersDirty = true;
    for (int stream = 0; stream < kMetalStreamCount; ++stream)
    {
        m_StreamBuffers[stream] = nullptr;
        // Offsets in use are not negative, so -1 matches none and the stream counts as unbound.
        m_StreamOffsets[stream] = -1;
    }
    m_LastPipeline = nullptr;
    // With -1 here, the next SetStencilState with a reference of 0 or more counts as a change,
    // even for the same state object.
    m_StencilRef = -1;
}

void GfxDeviceMetal::SetBackBufferColorDepthSurface(const RenderSurfaceBase* color,
                                                    const RenderSurfaceBase* depth)
{
    // A null surface leaves its record as it is, and the check against the own record avoids
    // copying it onto itself.
    if (color != nullptr && color != &m_BackBufferColorRecord)
        CopyRenderSurface(&m_BackBufferColorRecord, color);
    if (depth != nullptr && depth != &m_BackBufferDepthRecord)
        CopyRenderSurface(&m_BackBufferDepthRecord, depth);
    m_BackBufferColorRecord.backBuffer = 1;
    m_BackBufferDepthRecord.backBuffer = 1;
    m_BackBufferColor = &m_BackBufferColorRecord;
    m_BackBufferDepth = &m_BackBufferDepthRecord;
}

// ---------------------------------------------------------------------------
// Render states

DeviceBlendState* GfxDeviceMetal::CreateBlendState(const GfxBlendState& state)
{
    // The handle is the address of an entry in m_StateMaps under an opaque type. The maps own the
    // entry, so it lives no longer than the device. The other Create functions here work the same
    // way.
    return reinterpret_cast<DeviceBlendState*>(const_cast<DeviceBlendStateMetal*>(m_StateMaps.Blend(state)));
}

DeviceDepthState* GfxDeviceMetal::CreateDepthState(const GfxDepthState& state)
{
    return reinterpret_cast<DeviceDepthState*>(const_cast<DeviceDepthStateMetal*>(m_StateMaps.Depth(state)));
}

DeviceStencilState* GfxDeviceMetal::CreateStencilState(const GfxStencilState& state)
{
    return reinterpret_cast<DeviceStencilState*>(
        const_cast<DeviceStencilStateMetal*>(m_StateMaps.Stencil(state)));
}

DeviceRasterState* GfxDeviceMetal::CreateRasterState(const GfxRasterState& state)
{
    return reinterpret_cast<DeviceRasterState*>(
        const_cast<DeviceRasterStateMetal*>(m_StateMaps.Raster(state)));
}

void GfxDeviceMetal::SetBlendState(const DeviceBlendState* state)
{
    // Just stored, with no dirty flag, unlike the raster, depth and stencil setters.
    m_Blend = reinterpret_cast<const DeviceBlendStateMetal*>(state);
}

void GfxDeviceMetal::SetRasterState(const DeviceRasterState* state)
{
    const auto* raster = reinterpret_cast<const DeviceRasterStateMetal*>(state);
    // States are compared by address, not by content. Setting the same handle again leaves the
    // flag as it was, and does not clear one raised earlier.
    if (raster != m_Raster)
        m_RasterDirty = true;
    m_Raster = raster;
}

void GfxDeviceMetal::SetDepthState(const DeviceDepthState* state)
{
    const auto* depth = reinterpret_cast<const DeviceDepthStateMetal*>(state);
    if (depth != m_Depth)
        m_DepthStencilDirty = true;
    m_Depth = depth;
}

void GfxDeviceMetal::SetStencilState(const DeviceStencilState* state, int stencilRef)
{
    const auto* stencil = reinterpret_cast<const DeviceStencilStateMetal*>(state);
    // The reference is part of the comparison: the same state object with its reference going from
    // 1 to 2 still needs to be applied.
    if (stencil != m_Stencil || stencilRef != m_StencilRef)
        m_DepthStencilDirty = true;
    m_Stencil = stencil;
    m_StencilRef = stencilRef;
}

void GfxDeviceMetal::SetUserBackfaceMode(bool enable)
{
    // This setting, like the cull, wireframe and scale settings below, lies outside the raster
    // state object, so it raises the raster flag itself; comparing handles would miss the change.
    if (m_UserBackfaceMode != enable)
        m_RasterDirty = true;
    m_UserBackfaceMode = enable;
}

void GfxDeviceMetal::SetForceCullMode(int mode)
{
    if (m_ForceCullMode != mode)
        m_RasterDirty = true;
    m_ForceCullMode = mode;
}

void GfxDeviceMetal::SetWireframe(bool wireframe)
{
    if (m_Wireframe != wireframe)
        m_RasterDirty = true;
    m_Wireframe = wireframe;
}

void GfxDeviceMetal::SetOddNegativeScale(bool oddNegativeScale)
{
    if (m_OddNegativeScale != oddNegativeScale)
        m_RasterDirty = true;
    m_OddNegativeScale = oddNegativeScale;
}

void GfxDeviceMetal::SetInvertProjectionMatrix(bool invert)
{
    if (invert == m_InvertProjectionMatrix)
        return;
    // The base class takes the new flag first, because SetProjectionMatrix reads it when
    // converting. The stored m_Projection is the unconverted matrix, so switching back and forth
    // does not accumulate conversions.
    GfxDevice::SetInvertProjectionMatrix(invert);
    SetProjectionMatrix(m_Projection);
    // Inverting the projection reverses the winding on screen, which affects culling and which
    // stencil descriptor belongs to which face, so both groups are applied again.
    m_DepthStencilDirty = true;
    m_RasterDirty = true;
}

void GfxDeviceMetal::SetGlobalDepthBias(float bias, float slopeBias)
{
    GfxDevice::SetGlobalDepthBias(bias, slopeBias);
    m_RasterDirty = true;
}

// ---------------------------------------------------------------------------
// Matrices

void GfxDeviceMetal::SetWorldMatrix(const Matrix4x4f& matrix)
{
    m_World = matrix;
    m_WorldViewDirty = true;
}

void GfxDeviceMetal::SetViewMatrix(const Matrix4x4f& matrix)
{
    m_BuiltinParamValues.GetMatrix(kShaderMatView) = matrix;
    // A new view resets the world matrix to identity, so callers set the view first and the world
    // matrix after it. The reverse order loses the world matrix.
    m_World.SetIdentity();
    m_WorldViewDirty = true;
}

void GfxDeviceMetal::SetProjectionMatrix(const Matrix4x4f& matrix)
{
    // Two forms are kept: the matrix as given, which GetProjectionMatrix answers, and the device
    // form, which goes to the built-in shader values.
    m_Projection = matrix;
    Matrix4x4f device = matrix;
    CalculateDeviceProjectionMatrix(device, false, m_InvertProjectionMatrix);
    m_BuiltinParamValues.GetMatrix(kShaderMatProj) = device;
}

const Matrix4x4f& GfxDeviceMetal::GetWorldViewMatrix() const
{
    // The product is computed on demand, so several world changes in a row cost one
    // multiplication. The returned reference is to a member whose contents change when a later
    // call recomputes it.
    if (m_WorldViewDirty)
    {
        m_WorldView = Multiply(m_BuiltinParamValues.GetMatrix(kShaderMatView), m_World);
        m_WorldViewDirty = false;
    }
    return m_WorldView;
}

// ---------------------------------------------------------------------------
// Textures, samplers and programs

bool GfxDeviceMetal::BindTextureUnit(int stage, int textureUnit, int samplerUnit, TextureID texture)
{
    TextureRecordMetal* record = FindTextureRecord(texture);
    if (record == nullptr || record->texture == nullptr)
        return false;
    // The sampler is looked up from the record's sampling fields at the moment of binding, so
    // values from SetTextureParams have to be stored before this call to count.
    const mtl::SamplerStateRef& sampler = m_Samplers.Get(m_Device, record->sampling);
    if (m_Encoder == nullptr)
        return true;
    if (stage == kMetalStageFragment)
    {
        m_Encoder->setFragmentTexture(record->texture, uint32_t(textureUnit));
        // A negative sampler unit binds the texture alone.
        if (samplerUnit >= 0 && sampler != nullptr)
            m_Encoder->setFragmentSamplerState(sampler, uint32_t(samplerUnit));
    }
    else if (stage == kMetalStageVertex)
    {
        m_Encoder->setVertexTexture(record->texture, uint32_t(textureUnit));
        if (samplerUnit >= 0 && sampler != nullptr)
            m_Encoder->setVertexSamplerState(sampler, uint32_t(samplerUnit));
    }
    return true;
}

void GfxDeviceMetal::SetTextures(int shaderStage, int count, const GfxTextureBinding* bindings)
{
    if (shaderStage < 0 || shaderStage >= kShaderStageCount)
        return;
    for (int i = 0; i < count; ++i)
    {
        const GfxTextureBinding& binding = bindings[i];
        // The bound tables have 32 entries per stage, so units outside 0 to 31 are skipped while
        // the remaining bindings are still handled.
        if (binding.textureUnit < 0 || binding.textureUnit >= 32)
            continue;
        if (m_BoundTextures[shaderStage][binding.textureUnit] == binding.textureID)
            continue;
        // A negative second value means the sampler shares the texture's unit: unit 3 with -1 uses
        // sampler 3, and with 5 it uses sampler 5.
        const int samplerUnit = binding.secondValue >= 0 ? binding.secondValue : binding.textureUnit;
        if (BindTextureUnit(shaderStage, binding.textureUnit, samplerUnit, binding.textureID))
        {
            // Recorded only when the bind succeeds, so an ID that has no texture yet is tried
            // again on the next call instead of being skipped as already bound.
            m_BoundTextures[shaderStage][binding.textureUnit] = binding.textureID;
            m_BoundSamplers[shaderStage][binding.textureUnit] = samplerUnit;
        }
    }
}

void GfxDeviceMetal::SetTextureParams(TextureID texture, int, int filterMode, int wrapMode, int anisoLevel,
                                      bool, float, int, int samplerValue)
{
    TextureRecordMetal* record = FindTextureRecord(texture);
    if (record == nullptr)
        return;
    // The sampling fields are bytes, so values are clamped before narrowing: 300 becomes 255
    // instead of wrapping to 44, and -1 becomes 0.
    record->sampling.filter = uint8_t(std::clamp(filterMode, 0, 255));
    record->sampling.wrap = uint8_t(std::clamp(wrapMode, 0, 255));
    record->sampling.anisotropy = uint8_t(std::clamp(anisoLevel, 0, 255));
    // Replaces bit 0 and keeps the others: flags of 6 with a nonzero value become 7, and 7 with
    // zero becomes 6.
    record->sampling.flags = uint8_t((record->sampling.flags & ~1u) | (samplerValue != 0 ? 1u : 0u));
}

void GfxDeviceMetal::SetShadersThreadable(const GpuProgram* programs[kShaderStageCount],
                                          const GpuProgramParamTable* params[kShaderStageCount],
                                          const uint8_t* paramValues[kShaderStageCount])
{
    OpenEncoderIfNeeded();
    m_Ring.BeginBlock();
    // The work is done in two passes. This one stores the stages and reserves ring space for them;
    // the layout is then fixed, and the second pass writes the values. Stage 0 is not used. A null
    // program replaces the previous one, so the stage becomes inactive.
    for (int stage = 1; stage < kShaderStageCount; ++stage)
    {
        m_Programs[stage] = static_cast<const GpuProgramMetal*>(programs[stage]);
        m_ParamTables[stage] = params[stage];
        // Space is reserved from the size of the first constant buffer; a stage whose table has
        // none reserves nothing.
        if (m_Programs[stage] != nullptr && params[stage] != nullptr &&
            !params[stage]->GetConstantBuffers().empty())
            m_Ring.ReserveStage(stage, size_t(params[stage]->GetConstantBuffers()[0].size));
    }
    // Needs the sizes of all stages, so it stands between the loops. The completed frame number
    // tells the ring how far the GPU has come.
    m_Ring.FinishLayout(frameNumber(), lastCompletedFrame());
    for (int stage = 1; stage < kShaderStageCount; ++stage)
        if (m_Programs[stage] != nullptr && params[stage] != nullptr && paramValues[stage] != nullptr)
            const_cast<GpuProgramMetal*>(m_Programs[stage])
                ->ApplyGpuProgram(*params[stage], paramValues[stage]);
}

void GfxDeviceMetal::SetShaderPropertiesCopied(const ShaderPropertySheet& properties)
{
    // Works on the programs and tables stored by the last SetShadersThreadable, so that call has
    // to come first; stages without both are passed over.
    for (int stage = 1; stage < kShaderStageCount; ++stage)
    {
        if (m_Programs[stage] == nullptr || m_ParamTables[stage] == nullptr)
            continue;
        // Only the sheet's own values: what the pass set for the others stays.
        m_PropertyValues.clear();
        const_cast<GpuProgramParamTable*>(m_ParamTables[stage])
            ->PrepareValuesFromSheet(properties, m_PropertyValues);
        // A sheet with nothing for this stage leaves its values alone and saves an apply.
        if (!m_PropertyValues.empty())
            const_cast<GpuProgramMetal*>(m_Programs[stage])
                ->ApplyGpuProgram(*m_ParamTables[stage], m_PropertyValues.data());
    }
}

bool GfxDeviceMetal::IsShaderActive(int shaderStage) const
{
    return shaderStage >= 0 && shaderStage < kShaderStageCount && m_Programs[shaderStage] != nullptr;
}

void GfxDeviceMetal::DestroySubProgram(void* subProgram)
{
    // Sub-programs of this device are its Metal programs.
    DestroyGpuProgram(static_cast<GpuProgram*>(subProgram));
}

void GfxDeviceMetal::DestroyGpuProgram(GpuProgram* program)
{
    if (program == nullptr)
        return;
    // The device holds plain pointers to the programs, so they are cleared in whichever stages use
    // this one before it is deleted. Otherwise a later property update would reach freed memory.
    for (int stage = 0; stage < kShaderStageCount; ++stage)
        if (m_Programs[stage] == program)
        {
            m_Programs[stage] = nullptr;
            m_ParamTables[stage] = nullptr;
        }
    // Forgets the last pipeline, as it may have been built from this program.
    m_LastPipeline = nullptr;
    delete program;
}

// ---------------------------------------------------------------------------
// Labels

void GfxDeviceMetal::SetTextureDebugName(TextureID texture, const char* name)
{
    TextureRecordMetal* record = FindTextureRecord(texture);
    if (record != nullptr && record->texture != nullptr && name != nullptr)
        record->texture->setLabel(name);
}

void GfxDeviceMetal::SetRenderSurfaceDebugName(RenderSurfaceBase* surface, const char* name)
{
    RenderSurfaceMetal* record = static_cast<RenderSurfaceMetal*>(surface);
    if (record == nullptr || name == nullptr)
        return;
    if (record->texture != nullptr)
        record->texture->setLabel(name);
    // The resolve or stencil texture gets the same label as the main one.
    if (record->secondTexture != nullptr)
        record->secondTexture->setLabel(name);
}

void GfxDeviceMetal::SetBufferDebugName(GfxBuffer* buffer, const char* name)
{
    if (buffer == nullptr || name == nullptr)
        return;
    // Labels the buffer of the current slot, one of four. The other slots, and a buffer made later
    // by RecreateCurrentSlot, do not get the name from this call.
    BufferSlotsMetal* slots = BufferSlotsOfMetal(buffer);
    if (slots->currentBuffer() != nullptr)
        slots->currentBuffer()->setLabel(name);
}

void GfxDeviceMetal::SetGpuProgramDebugName(GpuProgram* program, const char* name)
{
    // The kind is checked before the downcast, so a program of another kind is ignored.
    if (program != nullptr && program->m_Kind == 2)
        static_cast<GpuProgramMetal*>(program)->SetLabel(name);
}

DynamicVBO* GfxDeviceMetal::CreateDynamicVBO()
{
    const DynamicVBOSettings settings = GetDynamicVBOSettingsMetal();
    return ORVEX_NEW(GenericDynamicVBO, kMemGfxDevice)(
        *this, settings.usageMode, settings.minimumVertexBufferSize, settings.minimumIndexBufferSize);
}
