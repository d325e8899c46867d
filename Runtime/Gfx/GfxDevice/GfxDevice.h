#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <utility>

#include "Runtime/Foundation/Containers/FixedCallbackList.h"
#include "Runtime/Foundation/Containers/HandleAllocator.h"
#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Foundation/Math/ColorRGBA.h"
#include "Runtime/Foundation/Geometry/Plane.h"
#include "Runtime/Foundation/Math/Matrix4x4f.h"
#include "Runtime/Gfx/Batching/DynamicBatchingState.h"
#include "Runtime/Gfx/GeometryJobs/GeometryJobTable.h"
#include "Runtime/Gfx/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/Gfx/GfxDevice/DynamicVBO.h"
#include "Runtime/Gfx/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Gfx/GfxDevice/GfxDeviceStats.h"
#include "Runtime/Gfx/GfxDevice/GfxDeviceTypes.h"

class DynamicVBO;
class GpuProgram;
class GpuProgramParamTable;
class ShaderPropertySheet;
class SharedMeshData;
class SharedTextureData;
class ImageReference;
struct AsyncUploadCommand;
struct CreateGpuProgramOutput;
struct GeometryJobInstruction;
struct GPUSkinningInfo;
struct JobWaitHandle;
struct VertexChannelBindings;
struct VertexChannelsLayout;
struct VertexStreamSource;
class VertexDeclaration;
class VertexData;
class ImmediateModeData;

typedef void (*GeometryJobFunc)(void* jobData);
typedef void (*GfxAsyncCallback)(void* userData);
typedef void (*PluginEventCallback)(int eventID);
typedef void* ComputeProgramHandle;
typedef void* ConstantBufferHandle;

// The one interface through which all rendering goes. Operations without a
// body here are the back end's; the others carry the base behaviour that a
// back end or the device client may replace.
//
// Threading: a device is used by one thread at a time, its owner (the main
// thread when rendering directly, the render thread behind a threaded device
// client). CreateTextureID and CreateComputeBufferID may be called from any
// thread. Nothing in the base takes a lock.
class GfxDevice
{
public:
    GfxDevice();
    GfxDevice(const GfxDevice&) = delete;
    GfxDevice& operator=(const GfxDevice&) = delete;

    // Life cycle and state reset.
    virtual ~GfxDevice();
    virtual void InvalidateState();
    virtual void BeginPluginEvent();
    virtual void EndPluginEvent();
    virtual int GetGfxLevel() { return 0; }
    virtual void SetDeviceSetting(int value) { m_DeviceSetting = value; }
    virtual void Clear(uint32_t clearFlags, const ColorRGBA& color, float depth, int stencil) = 0;
    virtual void SetInvertProjectionMatrix(bool invert);
    virtual void BlendBarrier() {}

    // Render states.
    virtual DeviceBlendState* CreateBlendState(const GfxBlendState& state) = 0;
    virtual DeviceDepthState* CreateDepthState(const GfxDepthState& state) = 0;
    virtual DeviceStencilState* CreateStencilState(const GfxStencilState& state) = 0;
    virtual DeviceRasterState* CreateRasterState(const GfxRasterState& state) = 0;
    virtual void SetBlendState(const DeviceBlendState* state) = 0;
    virtual void SetRasterState(const DeviceRasterState* state) = 0;
    virtual void SetDepthState(const DeviceDepthState* state) = 0;
    virtual void SetStencilState(const DeviceStencilState* state, int stencilRef) = 0;
    virtual void SetStencilRefBits(int bits) { m_StencilRefBits = bits; }
    virtual void SetSRGBWrite(bool enable) = 0;
    virtual bool GetSRGBWrite() = 0;
    virtual void SetUserBackfaceMode(bool enable) = 0;
    virtual void SetForceCullMode(int mode) = 0;
    virtual void SetWireframe(bool wireframe) = 0;
    virtual bool GetWireframe() const = 0;

    // Transforms.
    virtual void SetWorldMatrixAndType(const Matrix4x4f& matrix, int transformType);
    virtual void SetWorldMatrix(const Matrix4x4f& matrix) = 0;
    virtual void SetViewMatrix(const Matrix4x4f& matrix) = 0;
    virtual void SetProjectionMatrix(const Matrix4x4f& matrix) = 0;
    virtual const Matrix4x4f& GetWorldViewMatrix() const = 0;
    virtual const Matrix4x4f& GetWorldMatrix() const = 0;
    virtual const Matrix4x4f& GetViewMatrix() const = 0;
    virtual const Matrix4x4f& GetProjectionMatrix() const = 0;
    virtual const Matrix4x4f& GetDeviceProjectionMatrix() const = 0;
    virtual void CalculateDeviceProjectionMatrix(Matrix4x4f& matrix, bool usesOpenGLConventions,
                                                 bool invertY) const;
    virtual void SetLODFade(float fade);
    virtual void SetOddNegativeScale(bool oddNegativeScale) = 0;
    virtual void SetViewport(const RectInt& rect) = 0;
    virtual RectInt GetViewport() const = 0;
    virtual void SetScissorRect(const RectInt& rect) = 0;
    virtual void DisableScissor() = 0;
    virtual bool IsScissorEnabled() const = 0;
    virtual RectInt GetScissorRect() const = 0;

    // Textures and shaders.
    virtual void SetTextures(int shaderStage, int count, const GfxTextureBinding* bindings) = 0;
    virtual void SetTextureParams(TextureID texture, int dimension, int filterMode, int wrapMode,
                                  int anisoLevel, bool hasMipMaps, float mipBias, int colorSpace,
                                  int samplerValue) = 0;
    virtual void SetShaderPropertiesCopied(const ShaderPropertySheet& properties) = 0;
    virtual void SetShaderPropertiesShared(const ShaderPropertySheet& properties);
    virtual GpuProgram* CreateGpuProgram(int programType, const uint8_t* code, size_t codeSize,
                                         CreateGpuProgramOutput& output);
    virtual void SetShadersMainThread(const GpuProgram* programs[kShaderStageCount],
                                      const GpuProgramParamTable* params[kShaderStageCount],
                                      const uint8_t* paramValues[kShaderStageCount]) = 0;
    virtual bool IsShaderActive(int shaderStage) const = 0;
    virtual void DestroySubProgram(void* subProgram) = 0;
    virtual void DestroyGpuProgram(GpuProgram* program);
    virtual ConstantBufferHandle CreateConstantBuffer(const char* name, int size)
    {
        return (void)name, (void)size, nullptr;
    }

    // Buffers and draws.
    virtual IndexBuffer* CreateIndexBuffer() { return nullptr; }
    virtual VertexBuffer* CreateVertexBuffer() { return nullptr; }
    virtual void UpdateBuffer(GfxBuffer* buffer, int usageMode, int value, size_t size, const void* data,
                              uint32_t updateFlags);
    virtual void* BeginBufferWrite(GfxBuffer* buffer, size_t offset, size_t size);
    virtual void EndBufferWrite(GfxBuffer* buffer, size_t bytesWritten);
    virtual void DeleteBuffer(GfxBuffer* buffer) { (void)buffer; }
    virtual VertexDeclaration* GetVertexDeclaration(const VertexChannelsLayout& layout)
    {
        return (void)layout, nullptr;
    }
    virtual void DrawBuffers(IndexBuffer* indexBuffer, const VertexStreamSource* streams, int streamCount,
                             const DrawBuffersRange* ranges, int rangeCount, VertexDeclaration* declaration,
                             const VertexChannelBindings& channels);
    virtual void ScheduleGeometryJobs(GeometryJobFunc function, const GeometryJobInstruction* jobs,
                                      int count);
    virtual void ScheduleDynamicVBOGeometryJobs(GeometryJobFunc function, const GeometryJobInstruction* jobs,
                                                int count, GfxPrimitiveType topology,
                                                DynamicVBOChunkHandle& chunk);
    virtual void SyncGeometryJob(uint32_t fence);
    virtual void SyncAllGeometryJobs();

    // Statistics, batching and shared data.
    virtual void AddBatchingStats(int primitives, int vertices, int objects);
    // The dynamic batcher: small meshes transformed on the CPU into one
    // DynamicVBO chunk and drawn with one call (see Runtime/Gfx/Batching/).
    virtual void BeginDynamicBatching(const VertexChannelBindings& pass, uint32_t channelMask,
                                      uint32_t vertexStride, VertexDeclaration* declaration,
                                      size_t vertexCount, size_t indexCount, GfxPrimitiveType topology);
    virtual void DynamicBatchMesh(const Matrix4x4f& world, const VertexData& vertices, uint32_t firstVertex,
                                  uint32_t vertexCount, const uint16_t* indices, uint32_t indexCount,
                                  uint32_t transformFlags);
    virtual void EndDynamicBatching(int transformType);
    virtual void AddDrawCallStats(int primitives, int vertices, int objects);
    virtual void AddSetPassCallStat();
    virtual void ReleaseSharedMeshData(SharedMeshData* data);
    virtual void ReleaseSharedTextureData(SharedTextureData* data);
    virtual void ReleaseAsyncCommandArg(GfxDeviceAsyncCommand::Arg* arg);

    // GPU skinning.
    virtual void* CreateGPUSkinPoseBuffer() { return nullptr; }
    virtual void DeleteGPUSkinPoseBuffer(void* poseBuffer) { (void)poseBuffer; }
    virtual void UpdateSkinPoseBuffer(void* poseBuffer, const Matrix4x4f* boneMatrices, int boneCount);
    virtual void SkinOnGPU(const GPUSkinningInfo& info, bool runNow) { (void)info, (void)runNow; }

    // Render targets and render surfaces.
    virtual void SetRenderTargets(const RenderSurfaceSetup& setup) = 0;
    virtual RenderSurfaceBase* CreateRenderColorSurface(TextureID texture, int width, int height, int samples,
                                                        int depth, int dimension, int colorFormat,
                                                        uint32_t createFlags);
    virtual RenderSurfaceBase* CreateRenderDepthSurface(TextureID texture, int width, int height, int samples,
                                                        int dimension, int depthFormat, uint32_t createFlags);
    virtual void DestroyRenderSurface(RenderSurfaceBase*& surface);
    virtual void ResolveColorSurface(RenderSurfaceBase* source, RenderSurfaceBase* destination) = 0;
    virtual void ResolveDepthIntoTexture(RenderSurfaceBase* colorSurface, RenderSurfaceBase* depthSurface);
    virtual void DiscardContents(RenderSurfaceBase*& surface) = 0;
    virtual void ResetClearedTargetMarks() {}
    virtual void MarkRestoreExpected(RenderSurfaceBase* surface) { (void)surface; }
    virtual RenderSurfaceBase* GetActiveRenderColorSurface(int index) const = 0;
    virtual RenderSurfaceBase* GetActiveRenderDepthSurface() const = 0;
    virtual int GetActiveRenderTargetCount() const = 0;
    virtual int GetActiveRenderSurfaceWidth() const;
    virtual int GetActiveRenderSurfaceHeight() const;
    virtual RenderSurfaceBase* GetBackBufferColorSurface() { return m_BackBufferColor; }
    virtual RenderSurfaceBase* GetBackBufferDepthSurface() { return m_BackBufferDepth; }
    virtual void SetBackBufferColorDepthSurface(const RenderSurfaceBase* color,
                                                const RenderSurfaceBase* depth);
    virtual int GetRenderSurfaceRecordSize(bool color) const = 0;
    virtual RenderSurfaceBase* AllocRenderSurface(bool color);
    virtual void DeallocRenderSurface(RenderSurfaceBase* surface);
    virtual bool CreateColorRenderSurfacePlatform(RenderSurfaceBase* surface, int colorFormat) = 0;
    virtual bool CreateDepthRenderSurfacePlatform(RenderSurfaceBase* surface, int depthFormat) = 0;
    virtual void DestroyRenderSurfacePlatform(RenderSurfaceBase* surface) = 0;
    virtual void CopyRenderSurface(RenderSurfaceBase* destination, const RenderSurfaceBase* source);
    virtual bool IsRenderTargetSizeSupported(int width, int height) const;
    virtual void SetRenderSurfaceHint(RenderSurfaceBase* surface, int first, int second) = 0;

    // Textures.
    virtual TextureID CreateTextureID();
    // The next ID of the same process-wide counter, for textures made before
    // any device exists.
    static TextureID CreateTextureIDWithoutDevice();
    virtual void FreeTextureID(TextureID texture) { (void)texture; }
    virtual void RegisterNativeTexture(TextureID texture, void* nativeTexture, int dimension);
    virtual void UnregisterNativeTexture(TextureID texture);
    virtual void UploadTexture2D(TextureID texture, int dimension, const uint8_t* data, size_t dataSize,
                                 int width, int height, int format, int mipCount, uint32_t uploadFlags,
                                 int usageMode, int colorSpace) = 0;
    virtual void UploadTextureSubData2D(TextureID texture, const uint8_t* data, size_t dataSize, int mipLevel,
                                        int x, int y, int width, int height, int format, int colorSpace) = 0;
    virtual void UploadTextureCube(TextureID texture, const uint8_t* data, size_t dataSize, int faceDataSize,
                                   int size, int format, int mipCount, uint32_t uploadFlags,
                                   int colorSpace) = 0;
    virtual void UploadTexture3D(TextureID texture, const uint8_t* data, size_t dataSize, int width,
                                 int height, int depth, int format, int mipCount, uint32_t uploadFlags) = 0;
    virtual void DeleteTexture(TextureID texture) = 0;
    virtual std::pair<int, int> AllocateTexture2DStorage(TextureID texture, int width, int height, int format,
                                                         int mipCount, int colorSpace);
    virtual void UploadTexture2DRegion(TextureID texture, int mipLevel, int x, int y, int width, int height,
                                       int format, const uint8_t* data, size_t dataSize);

    // Frames and presentation.
    virtual bool IsDeviceUsable() = 0;
    virtual void BeginFrame() = 0;
    virtual void EndFrame() = 0;
    virtual void PresentBackBuffer() = 0;
    virtual void PresentFrame(int presentArg = 0);
    virtual void DynamicVBOEndFrame(uint16_t frame);
    virtual bool IsValidState() = 0;
    virtual bool HandleInvalidState() { return true; }
    virtual void NotifyRealDevice() {}
    virtual void FinishRendering() = 0;
    virtual uint32_t InsertCPUFence() { return 0; }
    virtual uint32_t GetNextCPUFence() { return 0; }
    virtual void WaitOnCPUFence(uint32_t fence) { (void)fence; }
    virtual void AcquireThreadOwnership() {}
    virtual void ReleaseThreadOwnership() {}

    // Immediate mode.
    // Shape 0 a cube of half-extent size, 1 a dodecahedron around a sphere of
    // radius size; others are logged.
    virtual void DrawImmediateShape(int shape, float x, float y, float z, float size);
    virtual void ImmediateVertex(float x, float y, float z);
    virtual void ImmediateNormal(float x, float y, float z);
    virtual void ImmediateColor(float r, float g, float b, float a);
    virtual void ImmediateTexCoordAll(float x, float y, float z);
    virtual void ImmediateTexCoord(int unit, float x, float y, float z);
    virtual void ImmediateBegin(GfxPrimitiveType topology, const VertexChannelBindings* bindings);
    virtual void ImmediateEnd();

    // Readback and draw preparation.
    virtual bool CaptureScreenshot(int x, int y, int width, int height, uint8_t* rgba32) = 0;
    virtual bool ReadbackImage(ImageReference& image, int x, int y, int width, int height, int destX,
                               int destY) = 0;
    virtual void GrabIntoRenderTexture(RenderSurfaceBase* color, RenderSurfaceBase* depth, int x, int y,
                                       int width, int height) = 0;
    virtual void BeforeDrawCall() = 0;
    virtual void NotifyDeviceHook() {}
    virtual void InitContextState(int reason) { (void)reason; }

    // Statistics.
    virtual void ResetFrameStats() { m_Stats.Reset(); }
    virtual void BeginFrameStats() { m_Stats.BeginFrame(); }
    virtual void EndFrameStats() { m_Stats.EndFrame(); }
    virtual void SaveStats();
    virtual void RestoreStats();
    virtual void SynchronizeStats() {}

    // Miscellaneous.
    virtual void SetGlobalDepthBias(float bias, float slopeBias);
    virtual void SetTextureDebugName(TextureID texture, const char* name) { (void)texture, (void)name; }
    virtual void SetRenderSurfaceDebugName(RenderSurfaceBase* surface, const char* name)
    {
        (void)surface, (void)name;
    }
    virtual void SetBufferDebugName(GfxBuffer* buffer, const char* name) { (void)buffer, (void)name; }
    virtual void SetGpuProgramDebugName(GpuProgram* program, const char* name) { (void)program, (void)name; }
    virtual void ReloadResources() = 0;
    virtual void WakeRenderThread() {}
    virtual int GetDefaultRTFormat() const { return 0; }
    virtual int GetDefaultHDRRTFormat() const { return 2; }
    virtual void* GetNativeDevice() { return nullptr; }
    virtual void* GetNativeTexture(TextureID texture) const { return (void)texture, nullptr; }
    virtual void IssuePluginEvent(int eventID);
    virtual void IssuePluginEventAndData(PluginEventCallback callback, int eventID);

    // Compute. IDs come from one process-wide counter: the first is 1 and none
    // is ever handed out twice.
    virtual int CreateComputeBufferID();
    virtual void FreeComputeBufferID(int id) { (void)id; }
    virtual void SetComputeBufferData(int id, const void* data, size_t size);
    virtual void GetComputeBufferData(int id, void* destination, size_t size);
    virtual void CopyComputeBufferCount(int sourceID, int destinationID, int destinationOffset);
    virtual void SetRandomWriteTargetTexture(int index, TextureID texture);
    virtual void SetRandomWriteTargetBuffer(int index, int bufferID);
    virtual void ClearRandomWriteTargets() {}
    virtual bool HasActiveRandomWriteTarget() const { return false; }
    virtual ComputeProgramHandle CreateComputeProgram(const uint8_t* code, size_t size);
    virtual void DestroyComputeProgram(ComputeProgramHandle& program) { (void)program; }
    virtual void ResolveComputeProgramResources(ComputeProgramHandle program, void* kernel);
    virtual void CreateComputeConstantBuffers(int count, const uint32_t* sizes,
                                              ConstantBufferHandle* outBuffers);
    virtual void DestroyComputeConstantBuffers(int count, ConstantBufferHandle* buffers);
    virtual void CreateComputeBuffer(int id, size_t count, size_t stride, uint32_t flags);
    virtual void DestroyComputeBuffer(int id);
    virtual void SetComputeUniform(ComputeProgramHandle program, int offset, int size, const void* data);
    virtual void UpdateComputeConstantBuffers(int count, ConstantBufferHandle* buffers, uint32_t dirtyMask,
                                              const uint8_t* data, const uint32_t* sizes,
                                              const uint32_t* offsets, const int* bindPoints);
    virtual void UpdateComputeResources(int textureCount, const TextureID* textures, int bufferCount,
                                        const int* buffers);
    virtual void ReleaseComputeResourceHook(void* resource) { (void)resource; }
    virtual void DispatchComputeProgram(ComputeProgramHandle program, int threadGroupsX, int threadGroupsY,
                                        int threadGroupsZ);

    // Procedural and stereo draws.
    virtual void DrawNullGeometry(GfxPrimitiveType topology, int vertexCount, int instanceCount);
    virtual void DrawNullGeometryIndirect(GfxPrimitiveType topology, int bufferID, int byteOffset);
    virtual void SetStereoTarget(int eye) { (void)eye; }
    // Passed to the stereo device interface when one is registered.
    virtual void NotifyStereoDevice1(void* arg);
    virtual void NotifyStereoDevice2(void* arg);
    virtual void NotifyStereoDevice3(void* arg);
    virtual bool StereoQuery1() { return true; }
    virtual int StereoQuery2() { return 0; }
    virtual bool StereoQuery3() { return false; }
    virtual bool StereoCommand(int command) { return (void)command, false; }

    // Last operations of the table.
    virtual void AsyncResourceUpload(int timeSliceMs, int bufferSizeMB);
    virtual void SyncAsyncResourceUpload(int timeSliceMs, AsyncUploadCommand* command, uint32_t fence,
                                         int bufferSizeMB);
    virtual void CopyBuiltinParamValues(const GfxDevice& source);
    virtual void ExecuteAsync(GfxAsyncCallback callback, void* userData, JobWaitHandle* fence);
    virtual DynamicVBO* CreateDynamicVBO() = 0;

    // Empty when the device's GPU is supported; the player refuses to start
    // with the text otherwise.
    virtual const char* GetUnsupportedGPUText() { return ""; }

    // Display surfaces: buffers the application layer made for a screen (its
    // colour buffer, an offscreen target, a depth buffer) handed in as render
    // surfaces. The records belong to the device; the GPU objects behind them
    // stay the application layer's. Main thread (the device's owner).
    // Creates (existing null) or updates a record over a texture or a
    // renderbuffer of the back end; `format` is the back end's own format.
    virtual RenderSurfaceBase* WrapDisplaySurface(RenderSurfaceBase* existing, bool color, uint32_t texture,
                                                  uint32_t renderbuffer, uint32_t format,
                                                  const DisplaySurfaceDesc& desc);
    // A record without GPU storage (a buffer that is attached later or never).
    virtual RenderSurfaceBase* UpdateDummyDisplaySurface(RenderSurfaceBase* existing, bool color,
                                                         const DisplaySurfaceDesc& desc);
    // Frees a record made by the two above; the GPU objects are left alone.
    virtual void DestroyDisplaySurface(RenderSurfaceBase* surface);
    // The framebuffer the application layer made for rendering into the pair.
    virtual void RegisterDisplayFramebuffer(RenderSurfaceBase* color, RenderSurfaceBase* depth,
                                            uint32_t framebuffer)
    {
        (void)color, (void)depth, (void)framebuffer;
    }
    // Binds a framebuffer of the application layer (kind 0 draw, 1 read) so
    // that the device knows what is bound.
    virtual void BindDisplayFramebuffer(int kind, uint32_t framebuffer) { (void)kind, (void)framebuffer; }
    // Renders the source, scaled to fit, into the screen's surfaces.
    virtual void BlitToDisplaySurface(RenderSurfaceBase* source, RenderSurfaceBase* color,
                                      RenderSurfaceBase* depth)
    {
        (void)source, (void)color, (void)depth;
    }
    // Metal display surfaces: a colour texture (resolved into `resolve` when
    // given) or a depth and a stencil texture of the application layer.
    virtual RenderSurfaceBase* WrapMetalDisplaySurface(RenderSurfaceBase* existing, void* texture,
                                                       void* resolve, const DisplaySurfaceDesc& desc);
    virtual RenderSurfaceBase* WrapMetalDepthDisplaySurface(RenderSurfaceBase* existing, void* depth,
                                                            void* stencil, const DisplaySurfaceDesc& desc);

    // Pass application: the programs of an applied pass with the value buffers
    // prepared from `material` and `global`. A device recording a display list
    // notes which of those values come from the global sheet or the builtin
    // block, so that every call of the list refreshes them; otherwise this is
    // SetShadersThreadable on a threadable device, else SetShadersMainThread.
    virtual void SetShadersFromProperties(const GpuProgram* programs[kShaderStageCount],
                                          const GpuProgramParamTable* params[kShaderStageCount],
                                          const uint8_t* paramValues[kShaderStageCount],
                                          const ShaderPropertySheet* material,
                                          const ShaderPropertySheet* global);

    // Not virtual.
    DynamicVBO& GetDynamicVBO();
    void DestroyDynamicVBO();
    // A fence for a geometry-job instruction: a live handle of the device's
    // allocator until SyncGeometryJob or SyncAllGeometryJobs returns it.
    uint32_t AllocateGeometryJobFence() { return m_GeometryJobFences.Allocate(); }
    GeometryJobTable& GetGeometryJobTable() { return m_GeometryJobs; }
    const DynamicBatchingState& GetDynamicBatchingState() const { return m_DynamicBatching; }
    ImmediateModeData* GetImmediateModeData() { return m_ImmediateMode; }
    // A substitute stream of 8-byte records for channels a mesh lacks: kind 1
    // for normals and tangents, kind 0 for everything else. Null when the
    // device cannot create vertex buffers.
    std::pair<VertexBuffer*, int> GetDefaultVertexStream(int kind, int vertexCount);
    void FreeDeviceResources();
    // Turns a rectangle measured from the bottom into one measured from the top.
    static void FlipRectY(RectInt& rect, int targetHeight);

    int GetRenderer() const { return m_Renderer; }
    bool IsThreadable() const { return m_IsThreadable; }
    bool IsInsideFrame() const { return m_InsideFrame; }
    bool IsRecording() const { return m_IsRecording; }
    int GetActiveCubeFace() const { return m_ActiveCubeFace; }
    void SetActiveCubeFace(int face) { m_ActiveCubeFace = face; }
    bool GetInvertProjectionMatrix() const { return m_InvertProjectionMatrix; }
    int GetDeviceSetting() const { return m_DeviceSetting; }
    int GetStencilRefBits() const { return m_StencilRefBits; }
    float GetGlobalDepthBias() const { return m_GlobalDepthBias; }
    float GetGlobalSlopeDepthBias() const { return m_GlobalSlopeDepthBias; }
    bool GetUserBackfaceMode() const { return m_UserBackfaceMode; }
    int GetForceCullMode() const { return m_ForceCullMode; }
    BuiltinShaderParamValues& GetBuiltinParamValues() { return m_BuiltinParamValues; }
    const BuiltinShaderParamValues& GetBuiltinParamValues() const { return m_BuiltinParamValues; }
    GfxDeviceStats& GetFrameStats() { return m_Stats; }
    const GfxDeviceStats& GetSavedStats() const { return m_SavedStats; }
    const BuiltinMatrixSlot* GetBuiltinMatrixSlots(int stage) const { return m_StageMatrixSlots[stage]; }
    // The circular list head of a buffer target; empty when head->listNext == head.
    GfxBuffer* GetBufferList(GfxBufferTarget target) { return m_BufferLists[target]; }
    // Left, right, bottom, top, near, far, as UpdateDeviceFrustumPlanes last set them.
    const Plane* GetFrustumPlanes() const { return m_FrustumPlanes; }
    void SetFrustumPlanes(const Plane planes[6])
    {
        for (int i = 0; i < 6; ++i)
            m_FrustumPlanes[i] = planes[i];
    }

protected:
    // Back ends link the buffers they create and unlink those they delete.
    void LinkBuffer(GfxBuffer* buffer);
    static void UnlinkBuffer(GfxBuffer* buffer);
    // Back ends note the bytes of each texture upload: a texture uploaded
    // again replaces its earlier amount in the statistics' texture memory, a
    // deleted texture takes its amount back out.
    void NoteTextureUpload(TextureID texture, size_t bytes);
    void NoteTextureDelete(TextureID texture);

    // 1. The engine-supplied shader values.
    BuiltinShaderParamValues m_BuiltinParamValues;
    // 2. Current and saved frame statistics.
    GfxDeviceStats m_Stats;
    GfxDeviceStats m_SavedStats;
    // 3-5.
    bool m_InsideFrame = false;
    bool m_IsRecording = false;
    bool m_IsThreadable = false;
    // 6.
    int m_ActiveCubeFace = -1;
    // 7. Indexed by kind.
    VertexBuffer* m_DefaultVertexStreams[2] = {};
    // 8. Per stage, where the bound program wants the per-object matrices.
    BuiltinMatrixSlot m_OwnMatrixSlots[kShaderStageCount][kBuiltinPerObjectMatrixCount];
    const BuiltinMatrixSlot* m_StageMatrixSlots[kShaderStageCount];
    // 9-11.
    float m_GlobalDepthBias = 0.0f;
    float m_GlobalSlopeDepthBias = 0.0f;
    int m_StencilRefBits = 0;
    bool m_InvertProjectionMatrix = false;
    bool m_UserBackfaceMode = false;
    int m_ForceCullMode = -1;
    // 12.
    int m_Renderer = kGfxRendererNone;
    int m_DeviceSetting = 0;
    int m_FurtherDeviceValue = 0;
    // 13. Never destroyed through the device.
    RenderSurfaceBase* m_BackBufferColor = nullptr;
    RenderSurfaceBase* m_BackBufferDepth = nullptr;
    // 15. Fences of geometry jobs.
    HandleAllocator m_GeometryJobFences;
    // 16. Where back ends assemble shader-parameter values.
    dynamic_array<uint8_t> m_ScratchParamValues;
    // 17. Created on first use.
    DynamicVBO* m_DynamicVBO = nullptr;
    // 18. Heads of the circular buffer lists, by target.
    GfxBuffer* m_BufferLists[2] = {};
    // 14. Immediate-mode state, made in the constructor (label GfxDevice).
    ImmediateModeData* m_ImmediateMode = nullptr;
    // 15. The entries the geometry-job fences name.
    GeometryJobTable m_GeometryJobs;
    // 19. The open dynamic batch, if any.
    DynamicBatchingState m_DynamicBatching;
    // The frustum planes of the projection times view matrix, as last
    // refreshed (UpdateDeviceFrustumPlanes).
    Plane m_FrustumPlanes[6];
    // Bytes of each texture's last upload, which the statistics' texture
    // memory sums (NoteTextureUpload).
    std::unordered_map<TextureID, int64_t> m_TextureUploadBytes;
};

// Base of the back ends that may run on a render thread. Shader programs reach
// such a device only through SetShadersThreadable.
class GfxThreadableDevice : public GfxDevice
{
public:
    // Pass application and the render thread ask IsThreadable to pick the
    // way programs are handed over.
    GfxThreadableDevice() { m_IsThreadable = true; }

    void SetShadersMainThread(const GpuProgram* programs[kShaderStageCount],
                              const GpuProgramParamTable* params[kShaderStageCount],
                              const uint8_t* paramValues[kShaderStageCount]) override;

    // With 1 on the render thread once it owns the device, with 0 on the
    // creating thread while the device client holds ownership.
    virtual void OnDeviceClientCreated(int phase) = 0;
    virtual void SetShadersThreadable(const GpuProgram* programs[kShaderStageCount],
                                      const GpuProgramParamTable* params[kShaderStageCount],
                                      const uint8_t* paramValues[kShaderStageCount]) = 0;
};

// Recreates what the API lost with its context. Flags: 4 textures, 2 shaders
// (not possible here: logged), 1 render textures. Every reload first runs the
// mesh-cache list; a texture reload then runs the texture-rebuild list.
void ReloadDeviceResources(uint32_t flags);

// The device unit's callback lists (empty until modules register; main thread).
typedef void (*GfxDeviceResourceCallback)();
// Run after the device reloaded its textures: textures the engine fills
// itself are built again.
FixedCallbackList<GfxDeviceResourceCallback>& GetGfxDeviceTextureRebuildCallbacks();
// Run when the device's resources are reloaded: cached generated meshes are dropped.
FixedCallbackList<GfxDeviceResourceCallback>& GetGfxDeviceMeshCacheCallbacks();

// What the device does to the texture records, which stand above it. Each
// texture unit fills in its hooks when the program links it (static
// start-up); a hook left null does nothing, as there is nothing of its kind.
struct GfxDeviceTextureHooks
{
    // GfxDevice::ReleaseSharedTextureData: drops the reference it was given.
    void (*releaseSharedTextureData)(SharedTextureData* data) = nullptr;
    // ReloadDeviceResources with flag 1: every render texture is released.
    void (*releaseAllRenderTextures)() = nullptr;
    // ReloadDeviceResources with flag 4: every texture is unloaded and uploaded again.
    void (*reloadAllTextures)() = nullptr;
    // InitializeGfxDevice, once the device is made: the render-texture
    // surface map exists and no render texture is active.
    void (*deviceInitialized)() = nullptr;
    // GfxDevice::AsyncResourceUpload: one step of the asynchronous upload.
    void (*asyncUpload)(GfxDevice& device, int timeSliceMs, int bufferSizeMB) = nullptr;
    // GfxDevice::SyncAsyncResourceUpload: steps the upload until the
    // command's fence is passed.
    void (*syncAsyncUpload)(GfxDevice& device, AsyncUploadCommand* command, uint32_t fence,
                            int bufferSizeMB) = nullptr;
};
GfxDeviceTextureHooks& GetGfxDeviceTextureHooks();
