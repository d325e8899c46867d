#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <map>

#include "Platform/Metal/Metal.h"
#include "Runtime/Gfx/GfxDevice/GfxDevice.h"
#include "Runtime/Gfx/GfxDevice/VertexDeclarationCache.h"
#include "Runtime/Gfx/Metal/BlitMetal.h"
#include "Runtime/Gfx/Metal/GpuProgramMetal.h"
#include "Runtime/Gfx/Metal/StateCachesMetal.h"

// What the Metal device asks of the application layer. Unset entries mean
// "not available": no device, no display surfaces, no present callback.
struct MetalLayerHooks
{
    // Initialises the layer's Metal state and answers the screen size.
    void (*initMetalRendering)(uint32_t* width, uint32_t* height) = nullptr;
    mtl::Device* (*getDevice)() = nullptr;
    // The framework bundle the device finds its classes in by name; without
    // the hook, the platform's own Metal bundle.
    const mtl::Bundle* (*getBundle)() = nullptr;
    mtl::CommandQueue* (*getCommandQueue)() = nullptr;
    // The current display surfaces (records made by WrapMetalDisplaySurface).
    void (*getDisplaySurfaces)(RenderSurfaceBase** color, RenderSurfaceBase** depth) = nullptr;
    void (*presentFrame)(const GfxDeviceStats& stats) = nullptr;
    // Keeps front and back stencil descriptors on their faces when the
    // projection is inverted.
    bool keepStencilFaces = false;
};
MetalLayerHooks& GetMetalLayerHooks();

// The Metal form of a render-surface record.
struct RenderSurfaceMetal : RenderSurfaceBase
{
    // 0 none, 1 set at frame start for the back buffer, 2 contents not needed.
    uint8_t loadMarker = 0;
    uint8_t noStencil = 0;
    // Viewports and scissors are mirrored vertically.
    uint8_t flipped = 0;
    mtl::TextureRef texture;
    // The resolve texture (multisampled colour) or the stencil texture (depth).
    mtl::TextureRef secondTexture;
};

enum RenderSurfaceFlagsMetal : uint32_t
{
    kSurfaceMipMappedMetal = 0x02,
    kSurfaceSRGBMetal = 0x04,
    kSurfaceExternalMetal = 0x40,
    kSurfaceAutoMipsMetal = 0x80,
};

// A texture ID's record: the Metal texture and its sampling fields.
struct TextureRecordMetal
{
    mtl::TextureRef texture;
    SamplerKeyMetal sampling;
};

// Records come from blocks of 255 with a free list.
class TextureRecordPoolMetal
{
public:
    TextureRecordPoolMetal() = default;
    ~TextureRecordPoolMetal();
    TextureRecordPoolMetal(const TextureRecordPoolMetal&) = delete;
    TextureRecordPoolMetal& operator=(const TextureRecordPoolMetal&) = delete;
    TextureRecordMetal* Allocate();
    void Free(TextureRecordMetal* record);
    size_t liveCount() const { return m_Live; }

private:
    static constexpr int kBlockRecords = 255;
    struct Block
    {
        alignas(TextureRecordMetal) unsigned char storage[kBlockRecords][sizeof(TextureRecordMetal)];
        uint8_t nextFree[kBlockRecords];
        int firstFree;
        int freeCount;
        Block* next;
    };
    Block* m_First = nullptr;
    size_t m_Live = 0;
};

// Vertex and index buffers: four slots of Metal buffers; dynamic buffers move
// to the next slot once per frame.
struct BufferSlotsMetal
{
    struct Slot
    {
        mtl::BufferRef buffer;
        ptrdiff_t mappedOffset = -1;
        ptrdiff_t mappedSize = -1;
    };
    Slot slots[4];
    int current = 0;
    bool dynamic = false;
    uint32_t lastSlotFrame = 0xFFFFFFFFu;
    const mtl::BufferRef& currentBuffer() const { return slots[current].buffer; }
};

template <class Base> class BufferMetalImpl : public Base
{
public:
    virtual ~BufferMetalImpl() = default;
    // Replaces the current slot's Metal buffer by a new one of the buffer's size.
    virtual void RecreateCurrentSlot(mtl::Device& device)
    {
        state.slots[state.current].buffer = device.newBuffer(this->size, 0);
    }
    BufferSlotsMetal state;
};
using VertexBufferMetal = BufferMetalImpl<VertexBuffer>;
using IndexBufferMetal = BufferMetalImpl<IndexBuffer>;
// The slots of a buffer of this device, by its target.
BufferSlotsMetal* BufferSlotsOfMetal(GfxBuffer* buffer);

class VertexDeclarationMetal : public VertexDeclaration
{
public:
    explicit VertexDeclarationMetal(const VertexChannelsLayout& layout) : channels(layout) {}
    VertexChannelsLayout channels;
};

class VertexDeclarationCacheMetal : public VertexDeclarationCache
{
public:
    ~VertexDeclarationCacheMetal() override { Clear(); }

protected:
    VertexDeclaration* CreateDeclaration(const VertexChannelsLayout& layout) override
    {
        return new VertexDeclarationMetal(layout);
    }
    void DestroyDeclaration(VertexDeclaration* declaration) override { delete declaration; }
};

// Render-pass states.
enum PassStateMetal
{
    kPassTargetsChosen = 0,
    kPassEncoderOpen = 1,
    kPassEnded = 2,
};

// The graphics device on the Metal layer. Created by CreateGfxDeviceMetal for
// renderer 16; used by the thread that owns it.
class GfxDeviceMetal : public GfxThreadableDevice
{
public:
    explicit GfxDeviceMetal(mtl::Device& device);
    ~GfxDeviceMetal() override;

    // Hooks of the front end.
    void BeginMetalFrame(RenderSurfaceBase* color, RenderSurfaceBase* depth);
    // The frame's command buffer with a completion handler that records the
    // frame as completed; none is current afterwards. The front end commits it.
    mtl::CommandBufferRef EndMetalFrame();
    const mtl::CommandBufferRef& CurrentCommandBuffer();
    void SetRenderTargetsFromFrontEnd(const RenderSurfaceSetup& setup);
    // A colour or depth record for a given size and flags (samples 1..4); an
    // external record (0x40) gets only its size, one sample, kind 2 and the flag.
    void FillSurfaceRecord(RenderSurfaceMetal& surface, int width, int height, int samples, uint32_t flags);

    // Life cycle and state reset.
    void InvalidateState() override;
    void Clear(uint32_t clearFlags, const ColorRGBA& color, float depth, int stencil) override;
    void SetInvertProjectionMatrix(bool invert) override;

    // Render states.
    DeviceBlendState* CreateBlendState(const GfxBlendState& state) override;
    DeviceDepthState* CreateDepthState(const GfxDepthState& state) override;
    DeviceStencilState* CreateStencilState(const GfxStencilState& state) override;
    DeviceRasterState* CreateRasterState(const GfxRasterState& state) override;
    void SetBlendState(const DeviceBlendState* state) override;
    void SetRasterState(const DeviceRasterState* state) override;
    void SetDepthState(const DeviceDepthState* state) override;
    void SetStencilState(const DeviceStencilState* state, int stencilRef) override;
    void SetSRGBWrite(bool enable) override { m_SRGBWrite = enable; }
    bool GetSRGBWrite() override { return m_SRGBWrite; }
    void SetUserBackfaceMode(bool enable) override;
    void SetForceCullMode(int mode) override;
    void SetWireframe(bool wireframe) override;
    bool GetWireframe() const override { return m_Wireframe; }

    // Transforms.
    void SetWorldMatrix(const Matrix4x4f& matrix) override;
    void SetViewMatrix(const Matrix4x4f& matrix) override;
    void SetProjectionMatrix(const Matrix4x4f& matrix) override;
    const Matrix4x4f& GetWorldViewMatrix() const override;
    const Matrix4x4f& GetWorldMatrix() const override { return m_World; }
    const Matrix4x4f& GetViewMatrix() const override
    {
        return m_BuiltinParamValues.GetMatrix(kShaderMatView);
    }
    const Matrix4x4f& GetProjectionMatrix() const override { return m_Projection; }
    const Matrix4x4f& GetDeviceProjectionMatrix() const override
    {
        return m_BuiltinParamValues.GetMatrix(kShaderMatProj);
    }
    void SetOddNegativeScale(bool oddNegativeScale) override;
    void SetViewport(const RectInt& rect) override;
    RectInt GetViewport() const override { return m_Viewport; }
    void SetScissorRect(const RectInt& rect) override;
    void DisableScissor() override;
    bool IsScissorEnabled() const override { return false; }
    RectInt GetScissorRect() const override { return m_Scissor; }

    // Textures and programs.
    void SetTextures(int shaderStage, int count, const GfxTextureBinding* bindings) override;
    void SetTextureParams(TextureID texture, int dimension, int filterMode, int wrapMode, int anisoLevel,
                          bool hasMipMaps, float mipBias, int colorSpace, int samplerValue) override;
    void SetShaderPropertiesCopied(const ShaderPropertySheet& properties) override;
    bool IsShaderActive(int shaderStage) const override;
    void DestroySubProgram(void* subProgram) override;
    void DestroyGpuProgram(GpuProgram* program) override;
    void OnDeviceClientCreated(int) override {}
    void SetShadersThreadable(const GpuProgram* programs[kShaderStageCount],
                              const GpuProgramParamTable* params[kShaderStageCount],
                              const uint8_t* paramValues[kShaderStageCount]) override;

    // Buffers and draws.
    IndexBuffer* CreateIndexBuffer() override;
    VertexBuffer* CreateVertexBuffer() override;
    void UpdateBuffer(GfxBuffer* buffer, int usageMode, int value, size_t size, const void* data,
                      uint32_t updateFlags) override;
    void* BeginBufferWrite(GfxBuffer* buffer, size_t offset, size_t size) override;
    void EndBufferWrite(GfxBuffer* buffer, size_t bytesWritten) override;
    void DeleteBuffer(GfxBuffer* buffer) override;
    VertexDeclaration* GetVertexDeclaration(const VertexChannelsLayout& layout) override;
    void DrawBuffers(IndexBuffer* indexBuffer, const VertexStreamSource* streams, int streamCount,
                     const DrawBuffersRange* ranges, int rangeCount, VertexDeclaration* declaration,
                     const VertexChannelBindings& channels) override;
    void BeforeDrawCall() override;

    // Render targets and surfaces.
    void SetRenderTargets(const RenderSurfaceSetup& setup) override;
    void ResolveColorSurface(RenderSurfaceBase* source, RenderSurfaceBase* destination) override;
    void DiscardContents(RenderSurfaceBase*& surface) override;
    RenderSurfaceBase* GetActiveRenderColorSurface(int index) const override;
    RenderSurfaceBase* GetActiveRenderDepthSurface() const override;
    int GetActiveRenderTargetCount() const override { return m_Setup.colorCount; }
    void SetBackBufferColorDepthSurface(const RenderSurfaceBase* color,
                                        const RenderSurfaceBase* depth) override;
    int GetRenderSurfaceRecordSize(bool) const override { return int(sizeof(RenderSurfaceMetal)); }
    RenderSurfaceBase* AllocRenderSurface(bool color) override;
    void DeallocRenderSurface(RenderSurfaceBase* surface) override;
    void CopyRenderSurface(RenderSurfaceBase* destination, const RenderSurfaceBase* source) override;
    bool CreateColorRenderSurfacePlatform(RenderSurfaceBase* surface, int colorFormat) override;
    bool CreateDepthRenderSurfacePlatform(RenderSurfaceBase* surface, int depthFormat) override;
    void DestroyRenderSurfacePlatform(RenderSurfaceBase* surface) override;
    void SetRenderSurfaceHint(RenderSurfaceBase*, int, int) override {}
    RenderSurfaceBase* WrapMetalDisplaySurface(RenderSurfaceBase* existing, void* texture, void* resolve,
                                               const DisplaySurfaceDesc& desc) override;
    RenderSurfaceBase* WrapMetalDepthDisplaySurface(RenderSurfaceBase* existing, void* depth, void* stencil,
                                                    const DisplaySurfaceDesc& desc) override;

    // Textures.
    void RegisterNativeTexture(TextureID texture, void* nativeTexture, int dimension) override;
    void UnregisterNativeTexture(TextureID texture) override;
    void UploadTexture2D(TextureID texture, int dimension, const uint8_t* data, size_t dataSize, int width,
                         int height, int format, int mipCount, uint32_t uploadFlags, int usageMode,
                         int colorSpace) override;
    void UploadTextureSubData2D(TextureID texture, const uint8_t* data, size_t dataSize, int mipLevel, int x,
                                int y, int width, int height, int format, int colorSpace) override;
    void UploadTextureCube(TextureID texture, const uint8_t* data, size_t dataSize, int faceDataSize,
                           int size, int format, int mipCount, uint32_t uploadFlags, int colorSpace) override;
    void UploadTexture3D(TextureID texture, const uint8_t* data, size_t dataSize, int width, int height,
                         int depth, int format, int mipCount, uint32_t uploadFlags) override;
    void DeleteTexture(TextureID texture) override;
    void* GetNativeTexture(TextureID texture) const override;
    // The record of an ID, or null.
    TextureRecordMetal* FindTextureRecord(TextureID texture) const;

    // Frames and presentation.
    bool IsDeviceUsable() override { return true; }
    void BeginFrame() override;
    void EndFrame() override;
    void PresentBackBuffer() override;
    bool IsValidState() override { return true; }
    void FinishRendering() override {}
    void ReloadResources() override {}

    // Readback.
    bool CaptureScreenshot(int x, int y, int width, int height, uint8_t* rgba32) override;
    bool ReadbackImage(ImageReference& image, int x, int y, int width, int height, int destX,
                       int destY) override;
    void GrabIntoRenderTexture(RenderSurfaceBase* color, RenderSurfaceBase* depth, int x, int y, int width,
                               int height) override;

    // Miscellaneous.
    void SetGlobalDepthBias(float bias, float slopeBias) override;
    void SetTextureDebugName(TextureID texture, const char* name) override;
    void SetRenderSurfaceDebugName(RenderSurfaceBase* surface, const char* name) override;
    void SetBufferDebugName(GfxBuffer* buffer, const char* name) override;
    void SetGpuProgramDebugName(GpuProgram* program, const char* name) override;
    void* GetNativeDevice() override { return &m_Device; }
    bool StereoQuery3() override { return false; }
    bool StereoCommand(int) override { return false; }
    DynamicVBO* CreateDynamicVBO() override;

    // The render pass: ends an open encoder (generating mipmaps where asked)
    // and makes the back buffer the target.
    void EndRenderPass();
    // Opens the encoder when targets are chosen but none is open.
    void OpenEncoderIfNeeded();
    // Binds a texture and its sampler on a stage; false without a record.
    bool BindTextureUnit(int stage, int textureUnit, int samplerUnit, TextureID texture);

    mtl::Device& metalDevice() { return m_Device; }
    const mtl::RenderCommandEncoderRef& encoder() const { return m_Encoder; }
    int passState() const { return m_PassState; }
    ConstantBufferRingMetal& constantRing() { return m_Ring; }
    PipelineCacheMetal& pipelineCache() { return m_Pipelines; }
    DepthStencilCacheMetal& depthStencilCache() { return m_DepthStencilStates; }
    SamplerCacheMetal& samplerCache() { return m_Samplers; }
    uint32_t frameNumber() const { return s_FrameCounter.load(); }
    static uint32_t lastCompletedFrame() { return s_LastCompletedFrame.load(); }
    RenderSurfaceMetal& backBufferColorRecord() { return m_BackBufferColorRecord; }
    RenderSurfaceMetal& backBufferDepthRecord() { return m_BackBufferDepthRecord; }
    const RenderSurfaceSetup& renderTargetSetup() const { return m_Setup; }
    // Stencil reference last set, -1 after InvalidateState.
    int stencilRef() const { return m_StencilRef; }
    const GpuProgramMetal* stageProgram(int stage) const { return m_Programs[stage]; }
    // The front end's final-blit record; its Metal objects go with the device.
    BlitRecordMetal& finalBlit() { return m_FinalBlit; }

    // The process-wide current Metal device (programs reach it), or null.
    static GfxDeviceMetal* Current() { return s_Current; }

private:
    void EnsureCommandBuffer();
    void OpenEncoder(uint32_t clearFlags, const ColorRGBA& color, float depth, int stencil);
    void ApplyViewportToEncoder();
    void ApplyScissorToEncoder();
    void RefreshBackBufferRecords();
    void ApplyRasterState();
    // The common read step of read-backs: the texture read and its image format.
    mtl::TextureRef ReadSurfaceTexture(RenderSurfaceMetal* surface);
    bool ReadRegion(RenderSurfaceMetal* surface, int x, int y, int width, int height,
                    dynamic_array<uint8_t>& pixels, int& imageFormat);
    void UploadTexture(TextureID texture, mtl::TextureType type, const uint8_t* data, size_t dataSize,
                       size_t faceDataSize, int width, int height, int depth, int format, int mipCount,
                       int colorSpace);
    void RegisterTexture(TextureID texture, const mtl::TextureRef& metalTexture);
    RenderSurfaceMetal* ActiveColor() const
    {
        return static_cast<RenderSurfaceMetal*>(m_Setup.colorCount > 0 ? m_Setup.color[0] : nullptr);
    }

    static std::atomic<uint32_t> s_FrameCounter;
    static std::atomic<uint32_t> s_LastCompletedFrame;
    static GfxDeviceMetal* s_Current;

    mtl::Device& m_Device;
    mtl::CommandBufferRef m_CommandBuffer;
    mtl::RenderCommandEncoderRef m_Encoder;
    int m_PassState = kPassEnded;
    RenderSurfaceSetup m_Setup = {};
    RectInt m_Viewport;
    RectInt m_Scissor;
    RenderSurfaceMetal m_BackBufferColorRecord;
    RenderSurfaceMetal m_BackBufferDepthRecord;

    ConstantBufferRingMetal m_Ring;
    const GpuProgramMetal* m_Programs[kShaderStageCount] = {};
    const GpuProgramParamTable* m_ParamTables[kShaderStageCount] = {};
    PipelineCacheMetal m_Pipelines;
    mtl::RenderPipelineState* m_LastPipeline = nullptr;
    DepthStencilCacheMetal m_DepthStencilStates;
    SamplerCacheMetal m_Samplers;
    RenderStateMapsMetal m_StateMaps;

    const DeviceBlendStateMetal* m_Blend = nullptr;
    const DeviceRasterStateMetal* m_Raster = nullptr;
    const DeviceDepthStateMetal* m_Depth = nullptr;
    const DeviceStencilStateMetal* m_Stencil = nullptr;
    int m_StencilRef = -1;
    bool m_DepthStencilDirty = true;
    bool m_RasterDirty = true;

    mtl::Buffer* m_StreamBuffers[kMetalStreamCount] = {};
    int64_t m_StreamOffsets[kMetalStreamCount] = {-1, -1, -1, -1};
    TextureID m_BoundTextures[kShaderStageCount][32] = {};
    int m_BoundSamplers[kShaderStageCount][32] = {};
    bool m_SamplersDirty = true;

    VertexDeclarationCacheMetal m_VertexDeclarations;
    TextureRecordPoolMetal m_TextureRecords;
    std::map<TextureID, TextureRecordMetal*> m_TextureRecordsByID;

    Matrix4x4f m_World;
    mutable Matrix4x4f m_WorldView;
    mutable bool m_WorldViewDirty = true;
    Matrix4x4f m_Projection;
    mtl::BufferRef m_DefaultStream;
    uint32_t m_LastBackBufferFrame = 0xFFFFFFFFu;
    bool m_OddNegativeScale = false;
    bool m_Wireframe = false;
    bool m_SRGBWrite = false;
    // The value buffer of SetShaderPropertiesCopied (reused).
    dynamic_array<uint8_t> m_PropertyValues;
    BlitRecordMetal m_FinalBlit;
};

// Creation for renderer 16 (the device factory's Metal slot, which this unit
// fills as the program starts): prints "Init: screen size %ux%u\n", answers null
// without a Metal device, fills the capabilities ("Initializing Metal device
// caps\n") and makes the device.
GfxDevice* CreateGfxDeviceMetal();
// The capabilities of a Metal device.
void FillGraphicsCapsMetal(const mtl::Device& device);
// Texture format to Metal pixel format (0 when none) and the format the data
// is converted to before upload (the format itself when none).
uint32_t TextureFormatToPixelFormatMetal(int format, bool sRGB, int* uploadFormat);
uint32_t RenderTextureFormatToPixelFormatMetal(int format, bool sRGB);
// Levels an upload keeps: levels below the format's blocks are dropped.
int KeptMipLevelsMetal(int format, int mipCount, bool cube);
