#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <utility>

#include "Runtime/Gfx/GLES/CallLayerGLES.h"
#include "Runtime/Gfx/GLES/ComputeBufferGLES.h"
#include "Runtime/Gfx/GLES/DeviceStateGLES.h"
#include "Runtime/Gfx/GLES/DrawBufferGLES.h"
#include "Runtime/Gfx/GLES/Programs/BlitProgramGLES.h"
#include "Runtime/Gfx/GLES/SurfaceStorageGLES.h"
#include "Runtime/Gfx/GLES/UniformBufferSetGLES.h"
#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Gfx/GfxDevice/GfxDevice.h"

class ContextMapGLES;
class RenderTargetStateGLES;
struct RenderSurfaceGLES;
struct TextureRecordGLES;

// What a copy between two GL base formats may keep: colour channels and
// alpha (valid false for formats without a class).
struct ChannelClassGLES
{
    bool valid;
    int channels;
    bool alpha;
};
ChannelClassGLES ChannelClassOfFormatGLES(uint32_t baseFormat);

// The format an upload of a texture format is handed to GL in (itself when
// the device samples it).
int UploadFallbackFormatGLES(int format);
// Texture sizes are raised to this edge for the temporary of a conversion.
int UploadMinimumBlockEdgeGLES(int format);
// The temporary a converted or decompressed upload of a top level uses.
size_t UploadTemporarySizeGLES(int format, int fallback, int width, int height, int depth);

// The graphics device on OpenGL ES 2.0 to 3.1 and desktop core levels.
// Constructed without GL; Init needs a current context on the calling thread
// and answers false without one.
class GfxDeviceGLES : public GfxThreadableDevice
{
public:
    GfxDeviceGLES();
    ~GfxDeviceGLES() override;

    // Operations added after the device interface.
    void OnRenderThreadStarted(bool) {}
    void SetShadersThreadable(const GpuProgram* programs[kShaderStageCount],
                              const GpuProgramParamTable* params[kShaderStageCount],
                              const uint8_t* paramValues[kShaderStageCount]) override;
    void OnDeviceClientCreated(int) override {}
    virtual bool Init(int level);
    uint32_t GetCurrentFramebuffer() const;
    void SetLineSmooth(bool on);

    // Life cycle and state reset.
    void InvalidateState() override;
    void BeginPluginEvent() override;
    void EndPluginEvent() override { InvalidateState(); }
    int GetGfxLevel() override;
    void Clear(uint32_t clearFlags, const ColorRGBA& color, float depth, int stencil) override;
    void SetInvertProjectionMatrix(bool) override {}
    void BlendBarrier() override;

    // Render states.
    DeviceBlendState* CreateBlendState(const GfxBlendState& state) override;
    DeviceDepthState* CreateDepthState(const GfxDepthState& state) override;
    DeviceStencilState* CreateStencilState(const GfxStencilState& state) override;
    DeviceRasterState* CreateRasterState(const GfxRasterState& state) override;
    void SetBlendState(const DeviceBlendState* state) override;
    void SetRasterState(const DeviceRasterState* state) override;
    void SetDepthState(const DeviceDepthState* state) override;
    void SetStencilState(const DeviceStencilState* state, int stencilRef) override;
    void SetSRGBWrite(bool enable) override { m_State.sRGBWriteRequested = enable; }
    bool GetSRGBWrite() override { return false; }
    void SetUserBackfaceMode(bool enable) override;
    void SetForceCullMode(int mode) override;
    void SetWireframe(bool) override {}
    bool GetWireframe() const override { return false; }

    // Transforms.
    void SetWorldMatrix(const Matrix4x4f& matrix) override;
    void SetViewMatrix(const Matrix4x4f& matrix) override;
    void SetProjectionMatrix(const Matrix4x4f& matrix) override;
    const Matrix4x4f& GetWorldViewMatrix() const override;
    const Matrix4x4f& GetWorldMatrix() const override { return m_State.world; }
    const Matrix4x4f& GetViewMatrix() const override;
    const Matrix4x4f& GetProjectionMatrix() const override { return m_State.projection; }
    const Matrix4x4f& GetDeviceProjectionMatrix() const override { return m_State.projection; }
    void SetOddNegativeScale(bool oddNegativeScale) override;
    void SetViewport(const RectInt& rect) override;
    RectInt GetViewport() const override { return m_State.viewport; }
    void SetScissorRect(const RectInt& rect) override;
    void DisableScissor() override;
    bool IsScissorEnabled() const override { return m_State.scissorEnabled; }
    RectInt GetScissorRect() const override { return m_State.scissor; }

    // Textures and programs.
    void SetTextures(int shaderStage, int count, const GfxTextureBinding* bindings) override;
    void SetTextureParams(TextureID texture, int dimension, int filterMode, int wrapMode, int anisoLevel,
                          bool hasMipMaps, float mipBias, int colorSpace, int samplerValue) override;
    void SetShaderPropertiesCopied(const ShaderPropertySheet& properties) override;
    bool IsShaderActive(int shaderStage) const override;
    void DestroySubProgram(void*) override {}
    ConstantBufferHandle CreateConstantBuffer(const char* name, int size) override;
    void SetStereoTarget(int eye) override;

    // Debug labels.
    void SetTextureDebugName(TextureID texture, const char* name) override;
    void SetRenderSurfaceDebugName(RenderSurfaceBase* surface, const char* name) override;
    void SetBufferDebugName(GfxBuffer* buffer, const char* name) override;
    void SetGpuProgramDebugName(GpuProgram* program, const char* name) override;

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
    void DrawNullGeometry(GfxPrimitiveType topology, int vertexCount, int instanceCount) override;
    void BeforeDrawCall() override;

    // Render targets and surfaces.
    void SetRenderTargets(const RenderSurfaceSetup& setup) override;
    void ResolveColorSurface(RenderSurfaceBase* source, RenderSurfaceBase* destination) override;
    void ResolveDepthIntoTexture(RenderSurfaceBase* colorSurface, RenderSurfaceBase* depthSurface) override;
    void SetBackBufferColorDepthSurface(const RenderSurfaceBase* color,
                                        const RenderSurfaceBase* depth) override;
    void DiscardContents(RenderSurfaceBase*& surface) override;
    RenderSurfaceBase* GetActiveRenderColorSurface(int index) const override;
    RenderSurfaceBase* GetActiveRenderDepthSurface() const override;
    int GetActiveRenderTargetCount() const override;
    int GetRenderSurfaceRecordSize(bool color) const override;
    bool CreateColorRenderSurfacePlatform(RenderSurfaceBase* surface, int colorFormat) override;
    bool CreateDepthRenderSurfacePlatform(RenderSurfaceBase* surface, int depthFormat) override;
    void DestroyRenderSurfacePlatform(RenderSurfaceBase* surface) override;
    void SetRenderSurfaceHint(RenderSurfaceBase*, int, int) override {}

    // Textures.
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
    void RegisterNativeTexture(TextureID texture, void* nativeTexture, int dimension) override;
    void UnregisterNativeTexture(TextureID texture) override;
    std::pair<int, int> AllocateTexture2DStorage(TextureID texture, int width, int height, int format,
                                                 int mipCount, int colorSpace) override;
    void UploadTexture2DRegion(TextureID texture, int mipLevel, int x, int y, int width, int height,
                               int format, const uint8_t* data, size_t dataSize) override;
    // Uploads every level of every face (face i at data + i x faceDataSize)
    // in the format or its fallback; answers the bytes handed to GL.
    size_t UploadTextureLevels(TextureID texture, int dimension, const uint8_t* data, size_t dataSize,
                               size_t faceDataSize, int width, int height, int depth, int format,
                               int mipCount, int colorSpace);

    // Frames and presentation.
    bool IsDeviceUsable() override { return true; }
    void BeginFrame() override;
    void EndFrame() override;
    void PresentBackBuffer() override;
    bool IsValidState() override { return true; }
    bool HandleInvalidState() override;
    void FinishRendering() override;
    void AcquireThreadOwnership() override;
    void ReleaseThreadOwnership() override;
    void InitContextState(int reason) override;
    void ReloadResources() override;

    // Readback.
    bool CaptureScreenshot(int x, int y, int width, int height, uint8_t* rgba32) override;
    bool ReadbackImage(ImageReference& image, int x, int y, int width, int height, int destX,
                       int destY) override;
    void GrabIntoRenderTexture(RenderSurfaceBase* color, RenderSurfaceBase* depth, int x, int y, int width,
                               int height) override;

    // Compute (ComputeGLES.cpp); every operation is a no-op answering null
    // or 0 below compute levels.
    void CreateComputeBuffer(int id, size_t count, size_t stride, uint32_t flags) override;
    void DestroyComputeBuffer(int id) override;
    void SetComputeBufferData(int id, const void* data, size_t size) override;
    void GetComputeBufferData(int id, void* destination, size_t size) override;
    void CopyComputeBufferCount(int sourceID, int destinationID, int destinationOffset) override;
    void SetRandomWriteTargetTexture(int index, TextureID texture) override;
    void SetRandomWriteTargetBuffer(int index, int bufferID) override;
    void ClearRandomWriteTargets() override;
    bool HasActiveRandomWriteTarget() const override { return m_RandomWriteHighest != -1; }
    ComputeProgramHandle CreateComputeProgram(const uint8_t* code, size_t size) override;
    void DestroyComputeProgram(ComputeProgramHandle& program) override;
    void CreateComputeConstantBuffers(int count, const uint32_t* sizes,
                                      ConstantBufferHandle* outBuffers) override;
    void DestroyComputeConstantBuffers(int count, ConstantBufferHandle* buffers) override;
    void UpdateComputeConstantBuffers(int count, ConstantBufferHandle* buffers, uint32_t dirtyMask,
                                      const uint8_t* data, const uint32_t* sizes, const uint32_t* offsets,
                                      const int* bindPoints) override;
    // Textures on units 0.. (default sampling, no sampler object) and
    // compute buffers read at bindings 0...
    void UpdateComputeResources(int textureCount, const TextureID* textures, int bufferCount,
                                const int* buffers) override;
    void DispatchComputeProgram(ComputeProgramHandle program, int threadGroupsX, int threadGroupsY,
                                int threadGroupsZ) override;
    void DrawNullGeometryIndirect(GfxPrimitiveType topology, int bufferID, int byteOffset) override;
    using GfxDevice::SetComputeUniform;
    // Sets a value parameter from byteCount / 4 elements.
    void SetComputeUniform(ComputeProgramHandle program, const ComputeValueParamGLES& param, int byteCount,
                           const void* data);
    // The write targets of a dispatch: an entry whose unit has bit 31 set is
    // an image on the low 31 bits' unit, else a compute buffer at that binding.
    void UpdateComputeWriteTargets(int count, const int* ids, const uint32_t* units,
                                   const ComputeCounterInfoGLES* counters);
    // Binds a compute buffer as shader-storage buffer (ID 0 or unknown:
    // nothing), adding the barriers a read of it needs; `written` stamps it.
    void BindStorageBuffer(int id, int binding, ComputeCounterInfoGLES counter, bool resetCounter,
                           bool markUsed, bool written);
    // Binds a texture as write-only image on a unit (ID 0: nothing).
    void BindImage(TextureID texture, int unit);
    // Counter information for a random-write buffer index (set by the
    // compute code from the program's reflection); -1 pairs by default.
    void SetRandomWriteCounterInfo(int index, ComputeCounterInfoGLES counter);
    const ComputeBufferGLES* FindComputeBuffer(int id) const;
    int randomWriteHighest() const { return m_RandomWriteHighest; }
    TextureID randomWriteTexture(int index) const { return m_RandomWriteTextures[index]; }
    int randomWriteBuffer(int index) const { return m_RandomWriteBuffers[index]; }

    // GPU skinning through transform feedback (SkinningGLES.cpp); no pose
    // buffer without it, and the caller skins on the CPU.
    void* CreateGPUSkinPoseBuffer() override;
    void DeleteGPUSkinPoseBuffer(void* poseBuffer) override;
    void UpdateSkinPoseBuffer(void* poseBuffer, const Matrix4x4f* boneMatrices, int boneCount) override;
    void SkinOnGPU(const GPUSkinningInfo& info, bool runNow) override;

    int GetDefaultRTFormat() const override;
    int GetDefaultHDRRTFormat() const override;
    DynamicVBO* CreateDynamicVBO() override;

    // Surfaceless contexts have no default framebuffer: the display hands in
    // the framebuffer and surfaces it presents from. They become the back
    // buffer of the current context and its active target.
    void UseBackBufferFramebuffer(const RenderSurfaceGLES& color, const RenderSurfaceGLES& depth,
                                  uint32_t framebuffer);

    // Display surfaces (DisplaySurfacesGLES.cpp): the screen's renderbuffer,
    // the display's target texture and depth renderbuffer wrapped as render
    // surfaces, the display's framebuffers made known to the render-target
    // cache, and the copy of a target onto the screen. The GL objects stay
    // the display's.
    RenderSurfaceBase* WrapDisplaySurface(RenderSurfaceBase* existing, bool color, uint32_t texture,
                                          uint32_t renderbuffer, uint32_t format,
                                          const DisplaySurfaceDesc& desc) override;
    RenderSurfaceBase* UpdateDummyDisplaySurface(RenderSurfaceBase* existing, bool color,
                                                 const DisplaySurfaceDesc& desc) override;
    void DestroyDisplaySurface(RenderSurfaceBase* surface) override;
    void RegisterDisplayFramebuffer(RenderSurfaceBase* color, RenderSurfaceBase* depth,
                                    uint32_t framebuffer) override;
    void BindDisplayFramebuffer(int kind, uint32_t framebuffer) override;
    // Copies the source surface, scaled with linear filtering, onto the
    // screen framebuffer registered for the colour surface.
    void BlitToDisplaySurface(RenderSurfaceBase* source, RenderSurfaceBase* color,
                              RenderSurfaceBase* depth) override;

    CallLayerGLES& callLayer() { return m_GL; }
    UniformBufferSetGLES& uniformBuffers() { return m_UniformBuffers; }
    DeviceStateGLES& state() { return m_State; }
    RenderTargetStateGLES* renderTargetState() const;
    bool initialized() const { return m_Initialized; }
    // Binds a GL texture on a unit; sampler kinds 0 to 3 bind the builtin
    // sampler object of that kind (compute levels), -1 leaves samplers alone.
    void SetTextureOnUnit(uint32_t name, int dimension, int unit, int samplerKind);

private:
    void ApplyBlendState(const DeviceBlendStateGLES* state);
    void ApplyDepthState(const DeviceDepthStateGLES* state);
    void ApplyRasterState(const DeviceRasterStateGLES* state);
    void ApplyFrontFace();
    void ResetDeviceState();
    TextureRecordGLES* PrepareTextureRecord(TextureID texture, int dimension);
    // Multisample resolves: whether reading a surface needs one first, the
    // resolve itself, and the single-sample surfaces resolved into.
    bool ResolveNeeded(const RenderSurfaceGLES& source, const RenderSurfaceGLES* destination);
    void ResolveSurface(RenderSurfaceGLES& source, RenderSurfaceGLES& destination);
    RenderSurfaceGLES CreateTemporarySurface(int width, int height, int formatRow);
    void ReleaseTemporarySurface(RenderSurfaceGLES& surface);
    void BindTextureOnUnit0(const TextureRecordGLES& record);
    // Binds entries 0 to the highest random-write index (draws, dispatches).
    void BindRandomWriteTargets();
    void ReleaseComputeResources();

    CallLayerGLES m_GL;
    DeviceStateGLES m_State;
    ContextMapGLES* m_Contexts = nullptr;
    VertexDeclarationCacheGLES m_VertexDeclarations;
    SparseTexturesGLES m_SparseTextures;
    UniformBufferSetGLES m_UniformBuffers;
    // The value buffer of per-draw shader properties (reused).
    dynamic_array<uint8_t> m_PropertyValues;
    const DeviceRasterStateGLES* m_RequestedRaster = nullptr;
    bool m_Initialized = false;
    // Compute.
    std::map<int, ComputeBufferGLES*> m_ComputeBuffers;
    TextureID m_RandomWriteTextures[8] = {};
    int m_RandomWriteBuffers[8] = {};
    ComputeCounterInfoGLES m_RandomWriteCounters[8];
    int m_RandomWriteHighest = -1;
    DataBufferGLES* m_AtomicCounterBuffers[8] = {};
};

// The process-wide current GLES level (set by GfxDeviceGLES::Init).
int GetCurrentGfxLevelGLES();
// The console line of device creation for a level and the capabilities'
// context version.
void PrintDeviceCreationGLES(int level);

// What the device asks of the application layer: start rendering with an API
// (2 for OpenGL ES 2, 3 otherwise) and answer whether a main context is
// current; present a frame; make the main context current (as a thread takes
// the device) and make no context current (as it hands the device over);
// release the GL objects it made through the device (called as the device
// goes, its context current, before the device's own resources); answer
// whether the context is usable, and recover it after an invalid state
// (false on failure; *recreated set when the context was made anew, so that
// the device must reload its resources). Unset entries fall back to the
// context already current on the calling thread (usable when there is one,
// never recreated), or do nothing.
struct DisplayHooksGLES
{
    bool (*startRendering)(int api) = nullptr;
    void (*presentFrame)(const GfxDeviceStats& stats) = nullptr;
    void (*makeMainContextCurrent)() = nullptr;
    void (*clearContext)() = nullptr;
    void (*releaseResources)() = nullptr;
    bool (*isDeviceValid)() = nullptr;
    bool (*recoverDevice)(int* recreated) = nullptr;
};
DisplayHooksGLES& GetDisplayHooksGLES();

// Creation for renderers 8, 11 and 17 (the device factory's OpenGL ES slot,
// which this unit fills as the program starts): null when the device cannot
// start on the current context.
GfxDevice* CreateGfxDeviceGLES(int renderer, bool flag);
