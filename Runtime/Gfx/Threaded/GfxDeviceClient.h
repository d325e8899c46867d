#pragma once

#include <cstddef>
#include <cstdint>
#include <map>

#include "Runtime/Foundation/Math/Matrix4x4f.h"
#include "Runtime/Foundation/Threads/BlockingRingBuffer.h"
#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Gfx/GfxDevice/GfxDevice.h"
#include "Runtime/Gfx/GpuPrograms/GpuProgramParamTable.h"
#include "Runtime/Gfx/Threaded/ThreadedResources.h"

class GfxDeviceWorker;
class GfxCommandWriter;
class ThreadedDisplayList;

// Extra creation bits of the device client (the others are in GfxDeviceSetup.h).
inline constexpr uint32_t kGfxCreateClientOnly = 1u << 3; // no worker, no real device
inline constexpr uint32_t kGfxCreateDontStartThread = 1u << 4;
// No worker; never wait in ownership changes or at destruction.
inline constexpr uint32_t kGfxCreateNoWorkerWaits = 1u << 5;

// One command queue: its ring buffer and what the client tracks per queue.
struct GfxCommandQueue
{
    BlockingRingBuffer* ring = nullptr;
    bool cannotRecord = false;
    bool shadersSet = false;
    bool stageActive[kShaderStageCount] = {};
    int stencilRefBits = 0;
    // While recording: the values PrepareValues notes as changing later.
    GpuProgramParamPatches patches;
    // While recording: one reference to each display list called, handed to
    // the list that the recording becomes.
    dynamic_array<ThreadedDisplayList*> calledLists = dynamic_array<ThreadedDisplayList*>(kMemDynamicArray);
};

// The device the engine talks to on the main thread. Direct: every operation
// calls the real device at once. Threaded: operations become commands in a
// ring buffer that GfxDeviceWorker executes on the render thread. Either way,
// what callers read back (matrices, viewport, scissor, targets, flags, state
// records, resource proxies) is answered on the main thread.
//
// Threading: one thread drives the client at a time (the main thread, or one
// that took thread ownership). The client is the only writer of its rings.
//
// A world matrix set while serializing is held until the next write, laid out
// after the ring's write position where a draw's command carries it (one
// identifier and one dispatch on the worker for both); any other write, wait,
// ring switch or hand-out of a ring writes it first as its own command. The
// stream's order is the calls'.
class GfxDeviceClient : public GfxDevice
{
public:
    static constexpr uint32_t kDefaultRingSize = 8u * 1024u * 1024u;

    GfxDeviceClient(uint32_t flags, uint32_t ringSize = kDefaultRingSize);
    ~GfxDeviceClient() override;

    // Creates the real device (and the render thread when asked); false when
    // no real device can be made. realDevice replaces CreateRealGfxDevice
    // when given (tests).
    bool Start(int renderer, GfxDevice* realDevice = nullptr);

    // Display-list recording.
    bool BeginRecording();
    // Ends the recording and plays the new list once with `properties`.
    bool EndRecording(ThreadedDisplayList** outList, const ShaderPropertySheet* properties);

    bool IsThreaded() const { return m_Threaded; }
    bool IsSerializing() const { return m_Serializing; }
    GfxDevice* GetRealDevice() const { return m_RealDevice; }
    GfxDeviceWorker* GetWorker() const { return m_Worker; }
    // Both write a held world matrix first: whoever writes or reads the ring
    // next finds every command so far in it.
    BlockingRingBuffer& GetMainRing()
    {
        WriteHeldWorldMatrix();
        return m_MainRing;
    }
    BlockingRingBuffer& GetCurrentRing() { return CommandRing(); }
    uint32_t GetCPUFenceCount() const { return m_FenceCount; }
    bool IsPresentPending() const { return m_PresentPending; }
    const GfxCommandQueue& GetCurrentQueue() const { return *m_CurrentQueue; }
    GfxCommandQueue& GetCurrentQueue() { return *m_CurrentQueue; }

    void InvalidateState() override;
    void BeginPluginEvent() override {}
    void EndPluginEvent() override {}
    int GetGfxLevel() override;
    void SetDeviceSetting(int value) override;
    void Clear(uint32_t clearFlags, const ColorRGBA& color, float depth, int stencil) override;
    void SetInvertProjectionMatrix(bool invert) override;
    void BlendBarrier() override;

    DeviceBlendState* CreateBlendState(const GfxBlendState& state) override;
    DeviceDepthState* CreateDepthState(const GfxDepthState& state) override;
    DeviceStencilState* CreateStencilState(const GfxStencilState& state) override;
    DeviceRasterState* CreateRasterState(const GfxRasterState& state) override;
    void SetBlendState(const DeviceBlendState* state) override;
    void SetRasterState(const DeviceRasterState* state) override;
    void SetDepthState(const DeviceDepthState* state) override;
    void SetStencilState(const DeviceStencilState* state, int stencilRef) override;
    void SetStencilRefBits(int bits) override;
    void SetSRGBWrite(bool enable) override;
    bool GetSRGBWrite() override { return m_SRGBWrite; }
    void SetUserBackfaceMode(bool enable) override;
    void SetForceCullMode(int mode) override;
    void SetWireframe(bool wireframe) override;
    bool GetWireframe() const override { return m_Wireframe; }

    void SetWorldMatrix(const Matrix4x4f& matrix) override;
    void SetViewMatrix(const Matrix4x4f& matrix) override;
    void SetProjectionMatrix(const Matrix4x4f& matrix) override;
    const Matrix4x4f& GetWorldViewMatrix() const override;
    const Matrix4x4f& GetWorldMatrix() const override
    {
        ReadBackWorldMatrix();
        return m_WorldMatrix;
    }
    const Matrix4x4f& GetViewMatrix() const override;
    const Matrix4x4f& GetProjectionMatrix() const override { return m_GivenProjection; }
    const Matrix4x4f& GetDeviceProjectionMatrix() const override;
    void SetLODFade(float fade) override;
    void SetOddNegativeScale(bool oddNegativeScale) override;
    void SetViewport(const RectInt& rect) override;
    RectInt GetViewport() const override { return m_Viewport; }
    void SetScissorRect(const RectInt& rect) override;
    void DisableScissor() override;
    bool IsScissorEnabled() const override { return m_ScissorState == 1; }
    RectInt GetScissorRect() const override { return m_Scissor; }

    void SetTextures(int shaderStage, int count, const GfxTextureBinding* bindings) override;
    void SetTextureParams(TextureID texture, int dimension, int filterMode, int wrapMode, int anisoLevel,
                          bool hasMipMaps, float mipBias, int colorSpace, int samplerValue) override;
    void SetShaderPropertiesCopied(const ShaderPropertySheet& properties) override;
    void SetShaderPropertiesShared(const ShaderPropertySheet& properties) override;
    GpuProgram* CreateGpuProgram(int programType, const uint8_t* code, size_t codeSize,
                                 CreateGpuProgramOutput& output) override;
    void SetShadersMainThread(const GpuProgram* programs[kShaderStageCount],
                              const GpuProgramParamTable* params[kShaderStageCount],
                              const uint8_t* paramValues[kShaderStageCount]) override;
    void SetShadersFromProperties(const GpuProgram* programs[kShaderStageCount],
                                  const GpuProgramParamTable* params[kShaderStageCount],
                                  const uint8_t* paramValues[kShaderStageCount],
                                  const ShaderPropertySheet* material,
                                  const ShaderPropertySheet* global) override;
    bool IsShaderActive(int shaderStage) const override;
    void DestroySubProgram(void* subProgram) override;
    void DestroyGpuProgram(GpuProgram* program) override;
    ConstantBufferHandle CreateConstantBuffer(const char* name, int size) override;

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
    void ScheduleGeometryJobs(GeometryJobFunc function, const GeometryJobInstruction* jobs,
                              int count) override;
    void ScheduleDynamicVBOGeometryJobs(GeometryJobFunc function, const GeometryJobInstruction* jobs,
                                        int count, GfxPrimitiveType topology,
                                        DynamicVBOChunkHandle& chunk) override;
    void SyncGeometryJob(uint32_t fence) override;
    void SyncAllGeometryJobs() override;

    void AddBatchingStats(int primitives, int vertices, int objects) override;
    void BeginDynamicBatching(const VertexChannelBindings& pass, uint32_t channelMask, uint32_t vertexStride,
                              VertexDeclaration* declaration, size_t vertexCount, size_t indexCount,
                              GfxPrimitiveType topology) override;
    void DynamicBatchMesh(const Matrix4x4f& world, const VertexData& vertices, uint32_t firstVertex,
                          uint32_t vertexCount, const uint16_t* indices, uint32_t indexCount,
                          uint32_t transformFlags) override;
    void EndDynamicBatching(int transformType) override;
    void AddDrawCallStats(int primitives, int vertices, int objects) override;
    void AddSetPassCallStat() override;
    void ReleaseSharedMeshData(SharedMeshData* data) override;
    void ReleaseSharedTextureData(SharedTextureData* data) override;
    void ReleaseAsyncCommandArg(GfxDeviceAsyncCommand::Arg* arg) override;

    void* CreateGPUSkinPoseBuffer() override;
    void DeleteGPUSkinPoseBuffer(void* poseBuffer) override;
    void UpdateSkinPoseBuffer(void* poseBuffer, const Matrix4x4f* boneMatrices, int boneCount) override;
    void SkinOnGPU(const GPUSkinningInfo& info, bool runNow) override;

    void SetRenderTargets(const RenderSurfaceSetup& setup) override;
    void ResolveColorSurface(RenderSurfaceBase* source, RenderSurfaceBase* destination) override;
    void ResolveDepthIntoTexture(RenderSurfaceBase* colorSurface, RenderSurfaceBase* depthSurface) override;
    void DiscardContents(RenderSurfaceBase*& surface) override;
    void ResetClearedTargetMarks() override;
    void MarkRestoreExpected(RenderSurfaceBase* surface) override;
    RenderSurfaceBase* GetActiveRenderColorSurface(int index) const override;
    RenderSurfaceBase* GetActiveRenderDepthSurface() const override { return m_ActiveDepth; }
    int GetActiveRenderTargetCount() const override { return m_ActiveColorCount; }
    int GetActiveRenderSurfaceWidth() const override;
    int GetActiveRenderSurfaceHeight() const override;
    void SetBackBufferColorDepthSurface(const RenderSurfaceBase* color,
                                        const RenderSurfaceBase* depth) override;
    int GetRenderSurfaceRecordSize(bool color) const override;
    RenderSurfaceBase* AllocRenderSurface(bool color) override;
    void DeallocRenderSurface(RenderSurfaceBase* surface) override;
    bool CreateColorRenderSurfacePlatform(RenderSurfaceBase* surface, int colorFormat) override;
    bool CreateDepthRenderSurfacePlatform(RenderSurfaceBase* surface, int depthFormat) override;
    void DestroyRenderSurfacePlatform(RenderSurfaceBase* surface) override;
    void CopyRenderSurface(RenderSurfaceBase* destination, const RenderSurfaceBase* source) override;
    bool IsRenderTargetSizeSupported(int width, int height) const override;
    void SetRenderSurfaceHint(RenderSurfaceBase* surface, int first, int second) override;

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
    std::pair<int, int> AllocateTexture2DStorage(TextureID texture, int width, int height, int format,
                                                 int mipCount, int colorSpace) override;
    void UploadTexture2DRegion(TextureID texture, int mipLevel, int x, int y, int width, int height,
                               int format, const uint8_t* data, size_t dataSize) override;

    bool IsDeviceUsable() override;
    void BeginFrame() override;
    void EndFrame() override;
    void PresentBackBuffer() override { PresentFrame(0); }
    void PresentFrame(int presentArg = 0) override;
    void DynamicVBOEndFrame(uint16_t frame) override;
    bool IsValidState() override;
    bool HandleInvalidState() override;
    void NotifyRealDevice() override;
    void FinishRendering() override;
    uint32_t InsertCPUFence() override;
    uint32_t GetNextCPUFence() override;
    void WaitOnCPUFence(uint32_t fence) override;
    void AcquireThreadOwnership() override;
    void ReleaseThreadOwnership() override;

    void ImmediateVertex(float x, float y, float z) override;
    void ImmediateNormal(float x, float y, float z) override;
    void ImmediateColor(float r, float g, float b, float a) override;
    void ImmediateTexCoordAll(float x, float y, float z) override;
    void ImmediateTexCoord(int unit, float x, float y, float z) override;
    void ImmediateBegin(GfxPrimitiveType topology, const VertexChannelBindings* bindings) override;
    void ImmediateEnd() override;

    bool CaptureScreenshot(int x, int y, int width, int height, uint8_t* rgba32) override;
    bool ReadbackImage(ImageReference& image, int x, int y, int width, int height, int destX,
                       int destY) override;
    void GrabIntoRenderTexture(RenderSurfaceBase* color, RenderSurfaceBase* depth, int x, int y, int width,
                               int height) override;
    void BeforeDrawCall() override;
    void InitContextState(int reason) override;

    void ResetFrameStats() override;
    void BeginFrameStats() override;
    void EndFrameStats() override;
    void SaveStats() override;
    void RestoreStats() override;
    void SynchronizeStats() override;

    void SetGlobalDepthBias(float bias, float slopeBias) override;
    void SetTextureDebugName(TextureID texture, const char* name) override;
    void SetRenderSurfaceDebugName(RenderSurfaceBase* surface, const char* name) override;
    void SetBufferDebugName(GfxBuffer* buffer, const char* name) override;
    void SetGpuProgramDebugName(GpuProgram* program, const char* name) override;
    void ReloadResources() override {}
    void WakeRenderThread() override;
    int GetDefaultRTFormat() const override;
    int GetDefaultHDRRTFormat() const override;
    void* GetNativeDevice() override;
    void* GetNativeTexture(TextureID texture) const override;
    void IssuePluginEvent(int eventID) override;
    void IssuePluginEventAndData(PluginEventCallback callback, int eventID) override;

    void SetComputeBufferData(int id, const void* data, size_t size) override;
    void GetComputeBufferData(int id, void* destination, size_t size) override;
    void CopyComputeBufferCount(int sourceID, int destinationID, int destinationOffset) override;
    void SetRandomWriteTargetTexture(int index, TextureID texture) override;
    void SetRandomWriteTargetBuffer(int index, int bufferID) override;
    void ClearRandomWriteTargets() override;
    bool HasActiveRandomWriteTarget() const override;
    ComputeProgramHandle CreateComputeProgram(const uint8_t* code, size_t size) override;
    void DestroyComputeProgram(ComputeProgramHandle& program) override;
    void ResolveComputeProgramResources(ComputeProgramHandle program, void* kernel) override;
    void CreateComputeConstantBuffers(int count, const uint32_t* sizes,
                                      ConstantBufferHandle* outBuffers) override;
    void DestroyComputeConstantBuffers(int count, ConstantBufferHandle* buffers) override;
    void CreateComputeBuffer(int id, size_t count, size_t stride, uint32_t flags) override;
    void DestroyComputeBuffer(int id) override;
    void UpdateComputeConstantBuffers(int count, ConstantBufferHandle* buffers, uint32_t dirtyMask,
                                      const uint8_t* data, const uint32_t* sizes, const uint32_t* offsets,
                                      const int* bindPoints) override;
    void UpdateComputeResources(int textureCount, const TextureID* textures, int bufferCount,
                                const int* buffers) override;
    void ReleaseComputeResourceHook(void* resource) override;
    void DispatchComputeProgram(ComputeProgramHandle program, int threadGroupsX, int threadGroupsY,
                                int threadGroupsZ) override;

    void DrawNullGeometry(GfxPrimitiveType topology, int vertexCount, int instanceCount) override;
    void DrawNullGeometryIndirect(GfxPrimitiveType topology, int bufferID, int byteOffset) override;
    void SetStereoTarget(int eye) override;
    void NotifyStereoDevice1(void* arg) override;
    void NotifyStereoDevice2(void* arg) override;
    void NotifyStereoDevice3(void* arg) override;
    bool StereoQuery1() override;
    int StereoQuery2() override { return m_StereoQuery; }
    bool StereoCommand(int command) override;

    void AsyncResourceUpload(int timeSliceMs, int bufferSizeMB) override;
    void SyncAsyncResourceUpload(int timeSliceMs, AsyncUploadCommand* command, uint32_t fence,
                                 int bufferSizeMB) override;
    void CopyBuiltinParamValues(const GfxDevice& source) override;
    DynamicVBO* CreateDynamicVBO() override;
    const char* GetUnsupportedGPUText() override;

    // Display surfaces: client records like those of AllocRenderSurface, whose
    // real records the real device wraps (on the render thread when threaded).
    RenderSurfaceBase* WrapDisplaySurface(RenderSurfaceBase* existing, bool color, uint32_t texture,
                                          uint32_t renderbuffer, uint32_t format,
                                          const DisplaySurfaceDesc& desc) override;
    RenderSurfaceBase* UpdateDummyDisplaySurface(RenderSurfaceBase* existing, bool color,
                                                 const DisplaySurfaceDesc& desc) override;
    void DestroyDisplaySurface(RenderSurfaceBase* surface) override;
    void RegisterDisplayFramebuffer(RenderSurfaceBase* color, RenderSurfaceBase* depth,
                                    uint32_t framebuffer) override;
    void BindDisplayFramebuffer(int kind, uint32_t framebuffer) override;
    void BlitToDisplaySurface(RenderSurfaceBase* source, RenderSurfaceBase* color,
                              RenderSurfaceBase* depth) override;
    RenderSurfaceBase* WrapMetalDisplaySurface(RenderSurfaceBase* existing, void* texture, void* resolve,
                                               const DisplaySurfaceDesc& desc) override;
    RenderSurfaceBase* WrapMetalDepthDisplaySurface(RenderSurfaceBase* existing, void* depth, void* stencil,
                                                    const DisplaySurfaceDesc& desc) override;

private:
    // The client record of a display surface with the description filled in;
    // made (with its real record) when `existing` is null.
    RenderSurfaceBase* DisplayRecord(RenderSurfaceBase* existing, bool color, const DisplaySurfaceDesc& desc,
                                     bool dummy);
    void SetShaders(const GpuProgram* programs[kShaderStageCount],
                    const GpuProgramParamTable* params[kShaderStageCount],
                    const uint8_t* paramValues[kShaderStageCount], const ShaderPropertySheet* material,
                    const ShaderPropertySheet* global, bool fromSheets);
    // Writes a data block by address, inline or streamed (and publishes).
    void WriteBufferData(const void* data, size_t size, bool byAddress);
    void WriteString(GfxCommandWriter& writer, const char* name);
    void WaitForReply();
    // Ends a command: publishes when the table says so.
    void Submit(uint32_t id);
    bool WritesSerialized() const { return m_Serializing; }
    bool WritesThreaded() const { return m_Threaded; }
    RenderSurfaceBase* Real(const RenderSurfaceBase* record) const;
    void MarkTargetsLeft(const RenderSurfaceSetup& setup);
    // The current queue's ring for a write: a held world matrix goes first.
    BlockingRingBuffer& CommandRing()
    {
        WriteHeldWorldMatrix();
        return *m_CurrentQueue->ring;
    }
    // Before a write, a ring switch or a change of m_WorldMatrix: a held
    // matrix is written, one the ring holds for m_WorldMatrix read back.
    [[gnu::always_inline]] void WriteHeldWorldMatrix()
    {
        if (m_WorldMatrixHeld != kWorldMatrixNotHeld) [[unlikely]]
            WriteHeldWorldMatrixCommand();
    }
    [[gnu::noinline]] void WriteHeldWorldMatrixCommand();
    // Before m_WorldMatrix is read: the matrix the ring holds for it is
    // copied back (a matrix laid out stays held, now kept).
    [[gnu::always_inline]] void ReadBackWorldMatrix() const
    {
        if (m_WorldMatrixHeld == kWorldMatrixLaidOut || m_WorldMatrixHeld == kWorldMatrixInStream)
            [[unlikely]]
            ReadBackWorldMatrixFromRing();
    }
    [[gnu::noinline]] void ReadBackWorldMatrixFromRing() const;
    // SetWorldMatrix while a matrix is held: the held one is written first.
    [[gnu::noinline]] void SetWorldMatrixAfterHeld(const Matrix4x4f& matrix);
    // The paths of SetWorldMatrix and DrawBuffers other than the laid-out
    // write: out of line, so that the frequent path stays short.
    [[gnu::noinline]] void WriteWorldMatrix(const Matrix4x4f& matrix);
    // The draw's other paths take the draw's own arguments, so that the
    // frequent path leaves by a jump with everything where it came in.
    [[gnu::noinline]] void DrawBuffersOtherwise(IndexBuffer* indexBuffer, const VertexStreamSource* streams,
                                                int streamCount, const DrawBuffersRange* ranges,
                                                int rangeCount, VertexDeclaration* declaration,
                                                const VertexChannelBindings& channels);
    // The identifier, the record, four streams and a range.
    static constexpr uint32_t kOneRangeDrawMaxBytes = 4 + 4 + 64 + 4 * 16 + 28;
    [[gnu::noinline]] void WriteOneRangeDraw(IndexBuffer* indexBuffer, const VertexStreamSource* streams,
                                             int streamCount, const DrawBuffersRange* ranges, int rangeCount,
                                             VertexDeclaration* declaration,
                                             const VertexChannelBindings& channels);
    // The same with the held world matrix in front: the identifier, the
    // matrix, the record at worst 4 bytes on, four streams and a range.
    // WriteOneRangeDrawAfterMatrix for a matrix already laid out in the ring,
    // WriteOneRangeDrawWithMatrix for one kept in m_WorldMatrix only, which
    // the caller has seen fit.
    static constexpr uint32_t kOneRangeDrawWithMatrixMaxBytes = kOneRangeDrawMaxBytes + 64;
    [[gnu::noinline]] void WriteOneRangeDrawAfterMatrix(IndexBuffer* indexBuffer,
                                                        const VertexStreamSource* streams, int streamCount,
                                                        const DrawBuffersRange* ranges, int rangeCount,
                                                        VertexDeclaration* declaration,
                                                        const VertexChannelBindings& channels);
    [[gnu::noinline]] void WriteOneRangeDrawWithMatrix(IndexBuffer* indexBuffer,
                                                       const VertexStreamSource* streams, int streamCount,
                                                       const DrawBuffersRange* ranges, int rangeCount,
                                                       VertexDeclaration* declaration,
                                                       const VertexChannelBindings& channels);
    bool WriteDrawBuffersDirect(bool withMatrix, IndexBuffer* indexBuffer, const VertexStreamSource* streams,
                                int streamCount, const DrawBuffersRange* ranges, int rangeCount,
                                VertexDeclaration* declaration, const VertexChannelBindings& channels);

    template <class Record, class Description, class Handle>
    Handle* CreateState(std::map<std::basic_string<uint8_t>, Record*>& map, const Description& description,
                        uint32_t command, Handle* (GfxDevice::*create)(const Description&));

    uint32_t m_Flags;
    GfxDeviceWorker* m_Worker = nullptr;
    GfxDevice* m_RealDevice = nullptr;
    bool m_Threaded;
    bool m_Serializing;
    int m_RecordingDepth = 0;
    BlockingRingBuffer m_MainRing;
    BlockingRingBuffer m_RecordingRing;
    GfxCommandQueue m_Queues[2];
    GfxCommandQueue* m_CurrentQueue;
    // The current queue's ring, read by the frequent commands without going
    // through the queue.
    BlockingRingBuffer* m_CurrentRing;
    std::map<std::basic_string<uint8_t>, ClientBlendState*> m_BlendStates;
    std::map<std::basic_string<uint8_t>, ClientDepthState*> m_DepthStates;
    std::map<std::basic_string<uint8_t>, ClientStencilState*> m_StencilStates;
    std::map<std::basic_string<uint8_t>, ClientRasterState*> m_RasterStates;
    // Stale while the ring holds the world matrix (m_WorldMatrixHeld).
    mutable Matrix4x4f m_WorldMatrix;
    Matrix4x4f m_GivenProjection;
    mutable Matrix4x4f m_WorldViewMatrix;
    // The world or view matrix changed since the world-view matrix was made.
    mutable bool m_WorldViewDirty = true;
    // Where the world matrix is (serializing only). Not held: in
    // m_WorldMatrix, written. In the stream: written inside the command at
    // m_WorldMatrixInRing, m_WorldMatrix stale; the bytes stay until the
    // writer's next write that is not a draw's, which first reads them back.
    // Kept: in m_WorldMatrix, not yet written. Laid out: at
    // m_WorldMatrixInRing alone, right after the current ring's write
    // position, where the draw's command carries it, with room for the whole
    // command before the ring's next publish point (nothing moves the position
    // while a matrix is held). Held is Kept or LaidOut (bit 1). Next to
    // m_WorldViewDirty: SetWorldMatrix sets both in one store.
    enum : uint8_t
    {
        kWorldMatrixNotHeld = 0,
        kWorldMatrixInStream = 1,
        kWorldMatrixKept = 2,
        kWorldMatrixLaidOut = 3,
    };
    mutable uint8_t m_WorldMatrixHeld = kWorldMatrixNotHeld;
    const uint8_t* m_WorldMatrixInRing = nullptr;
    RectInt m_Viewport;
    RectInt m_Scissor;
    int m_ScissorState = -1;
    RenderSurfaceBase* m_ActiveColor[kMaxColorRenderTargets] = {};
    RenderSurfaceBase* m_ActiveDepth = nullptr;
    int m_ActiveColorCount = 1;
    bool m_RandomWriteTarget = false;
    int m_OwnershipDepth = 0;
    uint32_t m_FenceCount = 0;
    int m_StereoQuery = 0;
    uint32_t m_PresentCount = 0;
    bool m_PresentPending = false;
    bool m_Wireframe = false;
    bool m_SRGBWrite = false;
    ThreadedVertexDeclarationCache m_DeclarationCache;
};

// The GfxDevice operations whose base behaviour the client keeps, answered on
// the calling thread: the ID counters and the projection conversion need no
// device, StereoQuery3, NotifyDeviceHook and SetComputeUniform do nothing, and
// the others reach the client's own operations (surfaces through
// AllocRenderSurface and the platform calls, the back-buffer records are the
// client's, immediate shapes through the immediate-mode buffers, asynchronous
// work runs on the driving thread between the commands around it). Every other
// operation is the client's own, forwarded or written as a command.
inline constexpr const char* kGfxDeviceClientBaseOperations[] = {
    "SetWorldMatrixAndType",
    "CalculateDeviceProjectionMatrix",
    "CreateRenderColorSurface",
    "CreateRenderDepthSurface",
    "DestroyRenderSurface",
    "GetBackBufferColorSurface",
    "GetBackBufferDepthSurface",
    "CreateTextureID",
    "FreeTextureID",
    "DrawImmediateShape",
    "NotifyDeviceHook",
    "CreateComputeBufferID",
    "FreeComputeBufferID",
    "StereoQuery3",
    "SetComputeUniform",
    "ExecuteAsync",
};

// The device-client factory with a ring size of the caller's (tests reach
// wrap-around and the half-ring rule with small rings); CreateGfxDeviceClient
// uses the default 8 MiB.
GfxDevice* CreateGfxDeviceClientWithRing(int renderer, uint32_t flags, uint32_t ringSize);
