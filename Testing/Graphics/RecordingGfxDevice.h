/*
 * Logs graphics calls so that a test can assert which were made, in what order and with which
 * numbers. An override typically adds one entry through Record and then runs the GfxDevice
 * behaviour, stores the value for the matching getter, or stops there. Buffer updates and texture
 * uploads also go to logs of their own, because their data does not fit an entry. A mutex guards
 * the writes to the call log; the other logs and the state fields have no lock, so read them while
 * no other thread uses the device. ScopedGfxDevice makes a device the current one for a scope.
 */
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/Gfx/GfxDevice/DynamicVBO.h"
#include "Runtime/Gfx/GfxDevice/GfxDevice.h"

// Test double of the graphics device: a threadable device that records every
// operation with up to four of its integral arguments, in order, and then
// applies the base behaviour (or, for the back end's operations, keeps the
// state a caller reads back). Its renderer number is settable and hands out
// compute-buffer IDs from its own counter. Header-only so that the shared
// test library need not link the graphics library.
// Most operations record only some of their arguments.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-parameter"
class RecordingGfxDevice : public GfxThreadableDevice
{
public:
    // What a to d mean depends on the operation: they are the numbers its override passes to
    // Record, in that order. Numbers not passed stay 0, so a 0 alone does not show whether an
    // argument was zero or was left out.
    struct Call
    {
        std::string name;
        int64_t a;
        int64_t b;
        int64_t c;
        int64_t d;
    };

    // The renderer and the threadable flag are inherited members, which a constructor's
    // initialiser list cannot name, so they are assigned in the body after the base has been
    // built.
    explicit RecordingGfxDevice(int renderer = kGfxRendererUnsupported)
    {
        m_Renderer = renderer;
        m_IsThreadable = true;
    }
    ~RecordingGfxDevice() override
    {
        // Both calls belong here and not in a base destructor: while this body runs, virtual calls
        // still reach the overrides of this class, and the call log and its mutex still exist. The
        // dynamic vertex buffer made by CreateDynamicVBO holds a reference to this device, so it
        // has to go before the members do.
        FreeDeviceResources();
        DestroyDynamicVBO();
    }

    void InvalidateState() override
    {
        // Recording comes before the base call here and in the overrides like it. Whatever the
        // base behaviour records through other virtual operations therefore lands after the entry
        // of the operation that caused it, and the log reads from the outside in.
        Record("InvalidateState");
        // The qualified name turns virtual dispatch off. Without it the call would come straight
        // back to this override and recurse without end.
        GfxDevice::InvalidateState();
    }
    void BeginPluginEvent() override
    {
        Record("BeginPluginEvent");
        GfxDevice::BeginPluginEvent();
    }
    void EndPluginEvent() override
    {
        Record("EndPluginEvent");
        GfxDevice::EndPluginEvent();
    }
    int GetGfxLevel() override
    {
        Record("GetGfxLevel");
        return GfxDevice::GetGfxLevel();
    }
    void SetDeviceSetting(int value) override
    {
        Record("SetDeviceSetting", static_cast<int64_t>(value));
        GfxDevice::SetDeviceSetting(value);
    }
    void Clear(uint32_t clearFlags, const ColorRGBA& color, float depth, int stencil) override
    {
        // The colour has four float channels and the entry has no room for them next to flags,
        // depth and stencil, so it is kept on the side. A second Clear overwrites it.
        lastClearColor = color;
        // The depth is logged in thousandths, cut toward zero: 1.0 gives 1000, 0.25 gives 250 and
        // 0.0004 gives 0. The base is not called, so a Clear leaves no trace beyond the entry and
        // the colour.
        Record("Clear", static_cast<int64_t>(clearFlags), static_cast<int64_t>(depth * 1000.0f),
               static_cast<int64_t>(stencil));
    }
    void SetInvertProjectionMatrix(bool invert) override
    {
        Record("SetInvertProjectionMatrix", static_cast<int64_t>(invert));
        GfxDevice::SetInvertProjectionMatrix(invert);
    }
    void BlendBarrier() override
    {
        Record("BlendBarrier");
        GfxDevice::BlendBarrier();
    }
    // The handle is the address of a byte inside this device, not a real state object: it is
    // non-null and can be compared, but must not be dereferenced or deleted, and it dies with the
    // device. The description is not looked at, so two different blend descriptions get the same
    // handle. The three creators after this one work alike, each with its own byte.
    DeviceBlendState* CreateBlendState(const GfxBlendState& state) override
    {
        Record("CreateBlendState");
        return reinterpret_cast<DeviceBlendState*>(&m_StateRecords[0]);
    }
    DeviceDepthState* CreateDepthState(const GfxDepthState& state) override
    {
        Record("CreateDepthState");
        return reinterpret_cast<DeviceDepthState*>(&m_StateRecords[1]);
    }
    DeviceStencilState* CreateStencilState(const GfxStencilState& state) override
    {
        Record("CreateStencilState");
        return reinterpret_cast<DeviceStencilState*>(&m_StateRecords[2]);
    }
    DeviceRasterState* CreateRasterState(const GfxRasterState& state) override
    {
        Record("CreateRasterState");
        return reinterpret_cast<DeviceRasterState*>(&m_StateRecords[3]);
    }
    // The handle is not logged, here or in the next three setters. A test sees that a state was
    // set and when, but not which one.
    void SetBlendState(const DeviceBlendState* state) override { Record("SetBlendState"); }
    void SetRasterState(const DeviceRasterState* state) override { Record("SetRasterState"); }
    void SetDepthState(const DeviceDepthState* state) override { Record("SetDepthState"); }
    void SetStencilState(const DeviceStencilState* state, int stencilRef) override
    {
        // The reference value is the one number worth comparing here; as the creator gives out a
        // single stencil handle, the handle would add nothing.
        Record("SetStencilState", static_cast<int64_t>(stencilRef));
    }
    void SetStencilRefBits(int bits) override
    {
        Record("SetStencilRefBits", static_cast<int64_t>(bits));
        GfxDevice::SetStencilRefBits(bits);
    }
    void SetSRGBWrite(bool enable) override
    {
        Record("SetSRGBWrite", static_cast<int64_t>(enable));
        // Held in a field of this class and not passed to the base, so GetSRGBWrite has to be
        // overridden as well to return it.
        m_SRGBWrite = enable;
    }
    // Leaves no entry, unlike GetWireframe or GetViewport. Adding one would shift the sequences
    // that tests compare with the log.
    bool GetSRGBWrite() override { return m_SRGBWrite; }
    void SetUserBackfaceMode(bool enable) override
    {
        Record("SetUserBackfaceMode", static_cast<int64_t>(enable));
        // An inherited member, like the cull mode set in the next method, so base code that reads
        // it sees the value set here.
        m_UserBackfaceMode = enable;
    }
    void SetForceCullMode(int mode) override
    {
        Record("SetForceCullMode", static_cast<int64_t>(mode));
        m_ForceCullMode = mode;
    }
    void SetWireframe(bool wireframe) override
    {
        Record("SetWireframe", static_cast<int64_t>(wireframe));
        m_Wireframe = wireframe;
    }
    bool GetWireframe() const override
    {
        // The getter is const but Record appends to the log, hence the cast, which the other
        // recording const getters use too. Writing through it is defined only while the device
        // object itself was not created const.
        const_cast<RecordingGfxDevice*>(this)->Record("GetWireframe");
        return m_Wireframe;
    }
    void SetWorldMatrixAndType(const Matrix4x4f& matrix, int transformType) override
    {
        Record("SetWorldMatrixAndType", static_cast<int64_t>(transformType));
        // The matrix goes to the base and is not stored here. Only the transform type can be read
        // from this entry.
        GfxDevice::SetWorldMatrixAndType(matrix, transformType);
    }
    void SetWorldMatrix(const Matrix4x4f& matrix) override
    {
        Record("SetWorldMatrix");
        // The matrix setters keep the whole matrix in a field and skip the base, so the matrix
        // getters must read these same fields. The entry carries no numbers; a test that cares for
        // the values asks the getter.
        m_World = matrix;
    }
    void SetViewMatrix(const Matrix4x4f& matrix) override
    {
        Record("SetViewMatrix");
        m_View = matrix;
    }
    void SetProjectionMatrix(const Matrix4x4f& matrix) override
    {
        Record("SetProjectionMatrix");
        m_Projection = matrix;
    }
    const Matrix4x4f& GetWorldViewMatrix() const override
    {
        // Rebuilt at each call as view times world, starting from the view because the
        // multiplication is done in place. No cached product can go stale when one of the two
        // matrices changes. The result is returned by reference to a single field, so a later call
        // overwrites what an earlier caller still refers to.
        m_WorldView = m_View;
        m_WorldView *= m_World;
        return m_WorldView;
    }
    const Matrix4x4f& GetWorldMatrix() const override { return m_World; }
    const Matrix4x4f& GetViewMatrix() const override { return m_View; }
    const Matrix4x4f& GetProjectionMatrix() const override { return m_Projection; }
    // Returns the projection exactly as it was set, with no conversion for a device's conventions.
    // Code that needs the conversion goes through CalculateDeviceProjectionMatrix, which leaves it
    // to the base.
    const Matrix4x4f& GetDeviceProjectionMatrix() const override { return m_Projection; }
    void CalculateDeviceProjectionMatrix(Matrix4x4f& matrix, bool usesOpenGLConventions,
                                         bool invertY) const override
    {
        // The two flags are logged as 0 or 1: a call with OpenGL conventions and no flip gives a =
        // 1, b = 0. The matrix is read and written by the base alone.
        const_cast<RecordingGfxDevice*>(this)->Record("CalculateDeviceProjectionMatrix",
                                                      static_cast<int64_t>(usesOpenGLConventions),
                                                      static_cast<int64_t>(invertY));
        GfxDevice::CalculateDeviceProjectionMatrix(matrix, usesOpenGLConventions, invertY);
    }
    void SetLODFade(float fade) override
    {
        // Thousandths again, so that a fraction survives the integer entry: a fade of 0.5 is
        // logged as 500. The base gets the unrounded value.
        Record("SetLODFade", static_cast<int64_t>(fade * 1000.0f));
        GfxDevice::SetLODFade(fade);
    }
    void SetOddNegativeScale(bool oddNegativeScale) override
    {
        Record("SetOddNegativeScale", static_cast<int64_t>(oddNegativeScale));
        // Stored in this class and read back with GetOddNegativeScale, which tests can call
        // without adding an entry.
        m_OddNegativeScale = oddNegativeScale;
    }
    void SetViewport(const RectInt& rect) override
    {
        // The rectangle is not part of the entry. Tests read it with GetViewport, which adds an
        // entry of its own, so compare the log first or allow for the extra call.
        Record("SetViewport");
        m_Viewport = rect;
    }
    RectInt GetViewport() const override
    {
        const_cast<RecordingGfxDevice*>(this)->Record("GetViewport");
        return m_Viewport;
    }
    void SetScissorRect(const RectInt& rect) override
    {
        Record("SetScissorRect");
        m_Scissor = rect;
        // Setting a rectangle also switches the scissor on; there is no separate enabling call
        // among these methods.
        m_ScissorEnabled = true;
    }
    void DisableScissor() override
    {
        Record("DisableScissor");
        // Clears the flag but leaves the rectangle. GetScissorRect still returns the last one set,
        // so IsScissorEnabled is what tells whether it applies.
        m_ScissorEnabled = false;
    }
    bool IsScissorEnabled() const override
    {
        const_cast<RecordingGfxDevice*>(this)->Record("IsScissorEnabled");
        return m_ScissorEnabled;
    }
    RectInt GetScissorRect() const override
    {
        const_cast<RecordingGfxDevice*>(this)->Record("GetScissorRect");
        return m_Scissor;
    }
    void SetTextures(int shaderStage, int count, const GfxTextureBinding* bindings) override
    {
        // Stage and count are logged, the bindings are neither read nor kept. The pointer need not
        // stay valid after the call, and a test cannot learn from here which textures were bound.
        Record("SetTextures", static_cast<int64_t>(shaderStage), static_cast<int64_t>(count));
    }
    void SetTextureParams(TextureID texture, int dimension, int filterMode, int wrapMode, int anisoLevel,
                          bool hasMipMaps, float mipBias, int colorSpace, int samplerValue) override
    {
        // The first four parameters fill the entry. Anisotropy, mip maps, bias, colour space and
        // sampler value are dropped, so two calls that differ in those alone leave equal entries.
        Record("SetTextureParams", static_cast<int64_t>(texture), static_cast<int64_t>(dimension),
               static_cast<int64_t>(filterMode), static_cast<int64_t>(wrapMode));
    }
    void SetShaderPropertiesCopied(const ShaderPropertySheet& properties) override
    {
        // Stops at the entry, while the shared variant below hands its sheet on to the base. Keep
        // that difference in mind when a test looks for effects of property sheets.
        Record("SetShaderPropertiesCopied");
    }
    void SetShaderPropertiesShared(const ShaderPropertySheet& properties) override
    {
        Record("SetShaderPropertiesShared");
        GfxDevice::SetShaderPropertiesShared(properties);
    }
    GpuProgram* CreateGpuProgram(int programType, const uint8_t* code, size_t codeSize,
                                 CreateGpuProgramOutput& output) override
    {
        // Logs the byte size of the code and not its content. The returned program and the output
        // record come from the base unchanged.
        Record("CreateGpuProgram", static_cast<int64_t>(programType), static_cast<int64_t>(codeSize));
        return GfxDevice::CreateGpuProgram(programType, code, codeSize, output);
    }
    void SetShadersMainThread(const GpuProgram* programs[kShaderStageCount],
                              const GpuProgramParamTable* params[kShaderStageCount],
                              const uint8_t* paramValues[kShaderStageCount]) override
    {
        Record("SetShadersMainThread");
        // Passed to GfxThreadableDevice, the direct base, where the other forwarding overrides
        // name GfxDevice. With GfxDevice here the threadable class's own version would be skipped.
        GfxThreadableDevice::SetShadersMainThread(programs, params, paramValues);
    }
    bool IsShaderActive(int shaderStage) const override
    {
        const_cast<RecordingGfxDevice*>(this)->Record("IsShaderActive", static_cast<int64_t>(shaderStage));
        // Reports no stage as active whatever was set before, so callers take their path for an
        // inactive shader. The stage asked about is in the entry.
        return false;
    }
    // Frees nothing: the pointer is ignored. DestroyGpuProgram below does hand its program to the
    // base.
    void DestroySubProgram(void* subProgram) override { Record("DestroySubProgram"); }
    void DestroyGpuProgram(GpuProgram* program) override
    {
        Record("DestroyGpuProgram");
        GfxDevice::DestroyGpuProgram(program);
    }
    ConstantBufferHandle CreateConstantBuffer(const char* name, int size) override
    {
        Record("CreateConstantBuffer", static_cast<int64_t>(size));
        return GfxDevice::CreateConstantBuffer(name, size);
    }
    IndexBuffer* CreateIndexBuffer() override
    {
        Record("CreateIndexBuffer");
        // A plain host object with no GPU storage behind it. The caller gets a raw pointer and
        // gives it back through DeleteBuffer.
        IndexBuffer* buffer = new IndexBuffer();
        // The target has to be right from the start, since DeleteBuffer picks the type to delete
        // by it.
        buffer->target = kGfxBufferTargetIndex;
        // Adds the buffer to the device's bookkeeping; UnlinkBuffer in DeleteBuffer is the
        // counterpart. Each buffer made here must pass through both.
        LinkBuffer(buffer);
        return buffer;
    }
    VertexBuffer* CreateVertexBuffer() override
    {
        Record("CreateVertexBuffer");
        VertexBuffer* buffer = new VertexBuffer();
        buffer->target = kGfxBufferTargetVertex;
        LinkBuffer(buffer);
        return buffer;
    }
    void UpdateBuffer(GfxBuffer* buffer, int usageMode, int value, size_t size, const void* data,
                      uint32_t updateFlags) override
    {
        Record("UpdateBuffer", static_cast<int64_t>(usageMode), static_cast<int64_t>(value),
               static_cast<int64_t>(size), static_cast<int64_t>(updateFlags));
        // The update's parameters are written onto the buffer itself, so code that later asks the
        // buffer for its size or usage gets the latest values. The buffer must not be null.
        buffer->usageMode = usageMode;
        buffer->updateValue = value;
        buffer->size = size;
        // With null data, an update that gives only a size, the previous bytes stay in
        // m_LastUpload. LastUpload then still shows an older upload, while the size on the buffer
        // is already the new one.
        if (data != nullptr)
            m_LastUpload.assign(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
        // Data promised to stay valid is read again when the device lets go
        // of the shared data it came from (and at the next check).
        if (data != nullptr && (updateFlags & 1) != 0)
            m_KeptData.push_back(KeptData{data, m_LastUpload});
        // Logged for updates without data as well. An update of 64 bytes with flags 1 thus leaves
        // three things: an entry in the call log, a kept copy of the 64 bytes for the later check,
        // and this record with the caller's own pointer.
        m_Uploads.push_back(Upload{buffer, usageMode, value, size, data, updateFlags});
    }
    void* BeginBufferWrite(GfxBuffer* buffer, size_t offset, size_t size) override
    {
        Record("BeginBufferWrite", static_cast<int64_t>(offset), static_cast<int64_t>(size));
        return GfxDevice::BeginBufferWrite(buffer, offset, size);
    }
    void EndBufferWrite(GfxBuffer* buffer, size_t bytesWritten) override
    {
        Record("EndBufferWrite", static_cast<int64_t>(bytesWritten));
        GfxDevice::EndBufferWrite(buffer, bytesWritten);
    }
    // Accepts null, which is still logged, so the count of DeleteBuffer entries can exceed the
    // number of buffers destroyed. The pointer must come from this device's create methods,
    // because the buffer is released with delete.
    void DeleteBuffer(GfxBuffer* buffer) override
    {
        Record("DeleteBuffer");
        if (buffer == nullptr)
            return;
        // Must come before the delete, since unlinking works on the buffer object itself.
        UnlinkBuffer(buffer);
        // The static type of the pointer is the common base, so it is cast back to the type that
        // was allocated. A target other than the index target is taken to be a vertex buffer,
        // which fits the two creators above.
        if (buffer->target == kGfxBufferTargetIndex)
            delete static_cast<IndexBuffer*>(buffer);
        else
            delete static_cast<VertexBuffer*>(buffer);
    }
    VertexDeclaration* GetVertexDeclaration(const VertexChannelsLayout& layout) override
    {
        Record("GetVertexDeclaration");
        return GfxDevice::GetVertexDeclaration(layout);
    }
    void DrawBuffers(IndexBuffer* indexBuffer, const VertexStreamSource* streams, int streamCount,
                     const DrawBuffersRange* ranges, int rangeCount, VertexDeclaration* declaration,
                     const VertexChannelBindings& channels) override
    {
        // How many streams and ranges, not what they hold. A test about vertex counts or offsets
        // cannot use this entry.
        Record("DrawBuffers", static_cast<int64_t>(streamCount), static_cast<int64_t>(rangeCount));
        GfxDevice::DrawBuffers(indexBuffer, streams, streamCount, ranges, rangeCount, declaration, channels);
    }
    void ScheduleGeometryJobs(GeometryJobFunc function, const GeometryJobInstruction* jobs,
                              int count) override
    {
        Record("ScheduleGeometryJobs", static_cast<int64_t>(count));
        GfxDevice::ScheduleGeometryJobs(function, jobs, count);
    }
    void ScheduleDynamicVBOGeometryJobs(GeometryJobFunc function, const GeometryJobInstruction* jobs,
                                        int count, GfxPrimitiveType topology,
                                        DynamicVBOChunkHandle& chunk) override
    {
        // The chunk handle is an in-out argument that is left to the base; the entry has the job
        // count and the topology.
        Record("ScheduleDynamicVBOGeometryJobs", static_cast<int64_t>(count), static_cast<int64_t>(topology));
        GfxDevice::ScheduleDynamicVBOGeometryJobs(function, jobs, count, topology, chunk);
    }
    void SyncGeometryJob(uint32_t fence) override
    {
        Record("SyncGeometryJob", static_cast<int64_t>(fence));
        GfxDevice::SyncGeometryJob(fence);
    }
    void SyncAllGeometryJobs() override
    {
        Record("SyncAllGeometryJobs");
        GfxDevice::SyncAllGeometryJobs();
    }
    void AddBatchingStats(int primitives, int vertices, int objects) override
    {
        Record("AddBatchingStats", static_cast<int64_t>(primitives), static_cast<int64_t>(vertices),
               static_cast<int64_t>(objects));
        GfxDevice::AddBatchingStats(primitives, vertices, objects);
    }
    void BeginDynamicBatching(const VertexChannelBindings& pass, uint32_t channelMask, uint32_t vertexStride,
                              VertexDeclaration* declaration, size_t vertexCount, size_t indexCount,
                              GfxPrimitiveType topology) override
    {
        // Four numbers of the seven arguments: channel mask, stride, then vertex and index counts.
        // The topology finds no room and is passed on unlogged.
        Record("BeginDynamicBatching", static_cast<int64_t>(channelMask), static_cast<int64_t>(vertexStride),
               static_cast<int64_t>(vertexCount), static_cast<int64_t>(indexCount));
        GfxDevice::BeginDynamicBatching(pass, channelMask, vertexStride, declaration, vertexCount, indexCount,
                                        topology);
    }
    void DynamicBatchMesh(const Matrix4x4f& world, const VertexData& vertices, uint32_t firstVertex,
                          uint32_t vertexCount, const uint16_t* indices, uint32_t indexCount,
                          uint32_t transformFlags) override
    {
        // Starts with the first vertex, so that batches of one mesh at different offsets can be
        // told apart. World matrix, vertices and indices go to the base without being copied.
        Record("DynamicBatchMesh", static_cast<int64_t>(firstVertex), static_cast<int64_t>(vertexCount),
               static_cast<int64_t>(indexCount), static_cast<int64_t>(transformFlags));
        GfxDevice::DynamicBatchMesh(world, vertices, firstVertex, vertexCount, indices, indexCount,
                                    transformFlags);
    }
    void EndDynamicBatching(int transformType) override
    {
        Record("EndDynamicBatching", static_cast<int64_t>(transformType));
        GfxDevice::EndDynamicBatching(transformType);
    }
    void AddDrawCallStats(int primitives, int vertices, int objects) override
    {
        Record("AddDrawCallStats", static_cast<int64_t>(primitives), static_cast<int64_t>(vertices),
               static_cast<int64_t>(objects));
        GfxDevice::AddDrawCallStats(primitives, vertices, objects);
    }
    void AddSetPassCallStat() override
    {
        Record("AddSetPassCallStat");
        GfxDevice::AddSetPassCallStat();
    }
    void ReleaseSharedMeshData(SharedMeshData* data) override
    {
        Record("ReleaseSharedMeshData");
        // Runs before the base lets go of the mesh data, because the check reads through the
        // pointers that were kept and that memory may be gone afterwards. The result is not used
        // here; violations add up in the counter that KeptDataViolations returns.
        CheckKeptData();
        GfxDevice::ReleaseSharedMeshData(data);
    }
    void ReleaseSharedTextureData(SharedTextureData* data) override
    {
        Record("ReleaseSharedTextureData");
        GfxDevice::ReleaseSharedTextureData(data);
    }
    void ReleaseAsyncCommandArg(GfxDeviceAsyncCommand::Arg* arg) override
    {
        Record("ReleaseAsyncCommandArg");
        GfxDevice::ReleaseAsyncCommandArg(arg);
    }
    void* CreateGPUSkinPoseBuffer() override
    {
        Record("CreateGPUSkinPoseBuffer");
        return GfxDevice::CreateGPUSkinPoseBuffer();
    }
    void DeleteGPUSkinPoseBuffer(void* poseBuffer) override
    {
        Record("DeleteGPUSkinPoseBuffer");
        GfxDevice::DeleteGPUSkinPoseBuffer(poseBuffer);
    }
    void UpdateSkinPoseBuffer(void* poseBuffer, const Matrix4x4f* boneMatrices, int boneCount) override
    {
        Record("UpdateSkinPoseBuffer", static_cast<int64_t>(boneCount));
        GfxDevice::UpdateSkinPoseBuffer(poseBuffer, boneMatrices, boneCount);
    }
    void SkinOnGPU(const GPUSkinningInfo& info, bool runNow) override
    {
        Record("SkinOnGPU", static_cast<int64_t>(runNow));
        GfxDevice::SkinOnGPU(info, runNow);
    }
    void SetRenderTargets(const RenderSurfaceSetup& setup) override
    {
        Record("SetRenderTargets");
        // The setup is stored in pieces and the base is not called, so the getters for the active
        // surfaces and the count are overridden to answer from these fields. The first colour
        // surface is kept and the others are not.
        m_ActiveColor = setup.color[0];
        m_ActiveDepth = setup.depth;
        m_ActiveColorCount = setup.colorCount;
    }
    RenderSurfaceBase* CreateRenderColorSurface(TextureID texture, int width, int height, int samples,
                                                int depth, int dimension, int colorFormat,
                                                uint32_t createFlags) override
    {
        // Texture, width, height and samples, in the same places as in the depth variant below, so
        // one helper can check both. Format, dimension and flags are left out.
        Record("CreateRenderColorSurface", static_cast<int64_t>(texture), static_cast<int64_t>(width),
               static_cast<int64_t>(height), static_cast<int64_t>(samples));
        return GfxDevice::CreateRenderColorSurface(texture, width, height, samples, depth, dimension,
                                                   colorFormat, createFlags);
    }
    RenderSurfaceBase* CreateRenderDepthSurface(TextureID texture, int width, int height, int samples,
                                                int dimension, int depthFormat, uint32_t createFlags) override
    {
        Record("CreateRenderDepthSurface", static_cast<int64_t>(texture), static_cast<int64_t>(width),
               static_cast<int64_t>(height), static_cast<int64_t>(samples));
        return GfxDevice::CreateRenderDepthSurface(texture, width, height, samples, dimension, depthFormat,
                                                   createFlags);
    }
    void DestroyRenderSurface(RenderSurfaceBase*& surface) override
    {
        Record("DestroyRenderSurface");
        // The pointer is passed on by reference, so a change that the base makes to it reaches the
        // caller.
        GfxDevice::DestroyRenderSurface(surface);
    }
    void ResolveColorSurface(RenderSurfaceBase* source, RenderSurfaceBase* destination) override
    {
        // No pixels are moved and neither surface is touched. Resolving depth, next, does go to
        // the base.
        Record("ResolveColorSurface");
    }
    void ResolveDepthIntoTexture(RenderSurfaceBase* colorSurface, RenderSurfaceBase* depthSurface) override
    {
        Record("ResolveDepthIntoTexture");
        GfxDevice::ResolveDepthIntoTexture(colorSurface, depthSurface);
    }
    // Takes a reference to the pointer but leaves it as it is, so the caller's surface is still
    // there after the call.
    void DiscardContents(RenderSurfaceBase*& surface) override { Record("DiscardContents"); }
    void ResetClearedTargetMarks() override
    {
        Record("ResetClearedTargetMarks");
        GfxDevice::ResetClearedTargetMarks();
    }
    void MarkRestoreExpected(RenderSurfaceBase* surface) override
    {
        Record("MarkRestoreExpected");
        GfxDevice::MarkRestoreExpected(surface);
    }
    RenderSurfaceBase* GetActiveRenderColorSurface(int index) const override
    {
        const_cast<RecordingGfxDevice*>(this)->Record("GetActiveRenderColorSurface",
                                                      static_cast<int64_t>(index));
        // Index 0 gives the surface from the last SetRenderTargets, and other indices give null
        // even when the count is higher. After a setup with two colour surfaces the count is 2 and
        // index 1 still yields null.
        return index == 0 ? m_ActiveColor : nullptr;
    }
    RenderSurfaceBase* GetActiveRenderDepthSurface() const override
    {
        const_cast<RecordingGfxDevice*>(this)->Record("GetActiveRenderDepthSurface");
        return m_ActiveDepth;
    }
    int GetActiveRenderTargetCount() const override
    {
        const_cast<RecordingGfxDevice*>(this)->Record("GetActiveRenderTargetCount");
        return m_ActiveColorCount;
    }
    int GetActiveRenderSurfaceWidth() const override
    {
        const_cast<RecordingGfxDevice*>(this)->Record("GetActiveRenderSurfaceWidth");
        // The size is not among the fields stored by SetRenderTargets; it is whatever the base
        // works out.
        return GfxDevice::GetActiveRenderSurfaceWidth();
    }
    int GetActiveRenderSurfaceHeight() const override
    {
        const_cast<RecordingGfxDevice*>(this)->Record("GetActiveRenderSurfaceHeight");
        return GfxDevice::GetActiveRenderSurfaceHeight();
    }
    RenderSurfaceBase* GetBackBufferColorSurface() override
    {
        Record("GetBackBufferColorSurface");
        return GfxDevice::GetBackBufferColorSurface();
    }
    RenderSurfaceBase* GetBackBufferDepthSurface() override
    {
        Record("GetBackBufferDepthSurface");
        return GfxDevice::GetBackBufferDepthSurface();
    }
    void SetBackBufferColorDepthSurface(const RenderSurfaceBase* color,
                                        const RenderSurfaceBase* depth) override
    {
        Record("SetBackBufferColorDepthSurface");
        GfxDevice::SetBackBufferColorDepthSurface(color, depth);
    }
    int GetRenderSurfaceRecordSize(bool color) const override
    {
        // The size of the common base record, the same for colour and depth. It is not logged.
        return static_cast<int>(sizeof(RenderSurfaceBase));
    }
    // Display surfaces: recorded with the GPU object names (texture, renderbuffer, format, width).
    RenderSurfaceBase* WrapDisplaySurface(RenderSurfaceBase* existing, bool color, uint32_t texture,
                                          uint32_t renderbuffer, uint32_t format,
                                          const DisplaySurfaceDesc& desc) override
    {
        // Colour and depth get different names because the four numbers are already taken by
        // texture, renderbuffer, format and width. Searching for "WrapDisplaySurface" without a
        // suffix finds neither.
        Record(color ? "WrapDisplaySurface.color" : "WrapDisplaySurface.depth", texture, renderbuffer, format,
               desc.width);
        return GfxDevice::WrapDisplaySurface(existing, color, texture, renderbuffer, format, desc);
    }
    RenderSurfaceBase* UpdateDummyDisplaySurface(RenderSurfaceBase* existing, bool color,
                                                 const DisplaySurfaceDesc& desc) override
    {
        // Split by suffix like the wrapping call. Width, height and samples are logged, and the
        // fourth number stays 0.
        Record(color ? "UpdateDummyDisplaySurface.color" : "UpdateDummyDisplaySurface.depth", desc.width,
               desc.height, desc.samples);
        return GfxDevice::UpdateDummyDisplaySurface(existing, color, desc);
    }
    // The Metal textures wrapped last, by surface record.
    RenderSurfaceBase* WrapMetalDisplaySurface(RenderSurfaceBase* existing, void* texture, void* resolve,
                                               const DisplaySurfaceDesc& desc) override
    {
        // Pointers are logged as integers, so a test can compare them with its own pointers cast
        // the same way. They are identities and must not be turned back and followed.
        Record("WrapMetalDisplaySurface", reinterpret_cast<intptr_t>(texture),
               reinterpret_cast<intptr_t>(resolve), desc.width, desc.samples);
        RenderSurfaceBase* surface = GfxDevice::WrapMetalDisplaySurface(existing, texture, resolve, desc);
        // Comes after the base call because the map's key is the surface that the base returns,
        // which need not be `existing`. Wrapping the same record again replaces its pair.
        m_MetalTextures[surface] = {texture, resolve};
        return surface;
    }
    RenderSurfaceBase* WrapMetalDepthDisplaySurface(RenderSurfaceBase* existing, void* depth, void* stencil,
                                                    const DisplaySurfaceDesc& desc) override
    {
        Record("WrapMetalDepthDisplaySurface", reinterpret_cast<intptr_t>(depth),
               reinterpret_cast<intptr_t>(stencil), desc.width, desc.samples);
        RenderSurfaceBase* surface = GfxDevice::WrapMetalDepthDisplaySurface(existing, depth, stencil, desc);
        // Shares the map with the colour variant. For a surface wrapped here the pair means depth
        // and stencil, not texture and resolve.
        m_MetalTextures[surface] = {depth, stencil};
        return surface;
    }
    // Looks up without inserting. A surface that was not wrapped, or was destroyed since, gives
    // two nulls, which is also what a surface wrapped with null textures gives.
    std::pair<void*, void*> metalTexturesOf(const RenderSurfaceBase* surface) const
    {
        auto found = m_MetalTextures.find(surface);
        return found != m_MetalTextures.end() ? found->second : std::pair<void*, void*>{nullptr, nullptr};
    }
    void DestroyDisplaySurface(RenderSurfaceBase* surface) override
    {
        Record("DestroyDisplaySurface");
        // Dropped before the base destroys the record. Once the memory is free a new surface could
        // get the same address and would otherwise report the old textures. Erasing an unknown
        // surface does nothing.
        m_MetalTextures.erase(surface);
        GfxDevice::DestroyDisplaySurface(surface);
    }
    void RegisterDisplayFramebuffer(RenderSurfaceBase* color, RenderSurfaceBase* depth,
                                    uint32_t framebuffer) override
    {
        // The framebuffer name comes first, then both surfaces as integers. Nothing is registered,
        // so the association exists in the log alone.
        Record("RegisterDisplayFramebuffer", framebuffer, reinterpret_cast<intptr_t>(color),
               reinterpret_cast<intptr_t>(depth));
    }
    void BindDisplayFramebuffer(int kind, uint32_t framebuffer) override
    {
        // Nothing is bound and no state changes; kind and framebuffer name can be checked against
        // an earlier registration entry.
        Record("BindDisplayFramebuffer", kind, framebuffer);
    }
    void BlitToDisplaySurface(RenderSurfaceBase* source, RenderSurfaceBase* color,
                              RenderSurfaceBase* depth) override
    {
        // All three surfaces are logged, which lets a test check both the source and where it
        // went. A null surface appears as 0 on the usual platforms.
        Record("BlitToDisplaySurface", reinterpret_cast<intptr_t>(source), reinterpret_cast<intptr_t>(color),
               reinterpret_cast<intptr_t>(depth));
    }
    RenderSurfaceBase* AllocRenderSurface(bool color) override
    {
        Record("AllocRenderSurface", static_cast<int64_t>(color));
        return GfxDevice::AllocRenderSurface(color);
    }
    void DeallocRenderSurface(RenderSurfaceBase* surface) override
    {
        Record("DeallocRenderSurface");
        GfxDevice::DeallocRenderSurface(surface);
    }
    bool CreateColorRenderSurfacePlatform(RenderSurfaceBase* surface, int colorFormat) override
    {
        Record("CreateColorRenderSurfacePlatform", static_cast<int64_t>(colorFormat));
        // The switch set by SetSurfaceCreationSucceeds decides the answer, here and for depth. It
        // lets a test walk the caller's failure path without a real device that runs out of
        // memory. The attempt is logged either way.
        return m_SurfaceCreationSucceeds;
    }
    bool CreateDepthRenderSurfacePlatform(RenderSurfaceBase* surface, int depthFormat) override
    {
        Record("CreateDepthRenderSurfacePlatform", static_cast<int64_t>(depthFormat));
        return m_SurfaceCreationSucceeds;
    }
    void DestroyRenderSurfacePlatform(RenderSurfaceBase* surface) override
    {
        // There is no platform object to release, since the platform creation above made none.
        Record("DestroyRenderSurfacePlatform");
    }
    void CopyRenderSurface(RenderSurfaceBase* destination, const RenderSurfaceBase* source) override
    {
        Record("CopyRenderSurface");
        GfxDevice::CopyRenderSurface(destination, source);
    }
    bool IsRenderTargetSizeSupported(int width, int height) const override
    {
        const_cast<RecordingGfxDevice*>(this)->Record(
            "IsRenderTargetSizeSupported", static_cast<int64_t>(width), static_cast<int64_t>(height));
        return GfxDevice::IsRenderTargetSizeSupported(width, height);
    }
    void SetRenderSurfaceHint(RenderSurfaceBase* surface, int first, int second) override
    {
        // The hint's two numbers are logged without the surface they are for.
        Record("SetRenderSurfaceHint", static_cast<int64_t>(first), static_cast<int64_t>(second));
    }
    TextureID CreateTextureID() override
    {
        Record("CreateTextureID");
        return GfxDevice::CreateTextureID();
    }
    void FreeTextureID(TextureID texture) override
    {
        Record("FreeTextureID", static_cast<int64_t>(texture));
        GfxDevice::FreeTextureID(texture);
    }
    void RegisterNativeTexture(TextureID texture, void* nativeTexture, int dimension) override
    {
        Record("RegisterNativeTexture", static_cast<int64_t>(texture), static_cast<int64_t>(dimension));
        GfxDevice::RegisterNativeTexture(texture, nativeTexture, dimension);
    }
    void UnregisterNativeTexture(TextureID texture) override
    {
        Record("UnregisterNativeTexture", static_cast<int64_t>(texture));
        GfxDevice::UnregisterNativeTexture(texture);
    }
    void UploadTexture2D(TextureID texture, int dimension, const uint8_t* data, size_t dataSize, int width,
                         int height, int format, int mipCount, uint32_t uploadFlags, int usageMode,
                         int colorSpace) override
    {
        // Texture, dimension, byte size and width serve checks of order and count. The complete
        // arguments follow in the upload log.
        Record("UploadTexture2D", static_cast<int64_t>(texture), static_cast<int64_t>(dimension),
               static_cast<int64_t>(dataSize), static_cast<int64_t>(width));
        // The bytes are copied, so the caller may free or reuse its buffer right after the call.
        // Null data gives an empty vector whatever `dataSize` says: a size of 16 with null data
        // leaves 16 in the entry and no bytes here.
        m_TextureUploads.push_back(TextureUpload{
            texture, dimension, width, height, format, mipCount, uploadFlags, usageMode, colorSpace,
            data != nullptr ? std::vector<uint8_t>(data, data + dataSize) : std::vector<uint8_t>()});
    }
    void UploadTextureSubData2D(TextureID texture, const uint8_t* data, size_t dataSize, int mipLevel, int x,
                                int y, int width, int height, int format, int colorSpace) override
    {
        // Neither the bytes nor y, width and height are kept. Two updates of one mip level that
        // differ in y alone leave equal entries.
        Record("UploadTextureSubData2D", static_cast<int64_t>(texture), static_cast<int64_t>(dataSize),
               static_cast<int64_t>(mipLevel), static_cast<int64_t>(x));
    }
    void UploadTextureCube(TextureID texture, const uint8_t* data, size_t dataSize, int faceDataSize,
                           int size, int format, int mipCount, uint32_t uploadFlags, int colorSpace) override
    {
        // Logs both the total size and the size of a face, so a test can check that they agree.
        // The content is not copied, unlike that of 2D uploads.
        Record("UploadTextureCube", static_cast<int64_t>(texture), static_cast<int64_t>(dataSize),
               static_cast<int64_t>(faceDataSize), static_cast<int64_t>(size));
    }
    void UploadTexture3D(TextureID texture, const uint8_t* data, size_t dataSize, int width, int height,
                         int depth, int format, int mipCount, uint32_t uploadFlags) override
    {
        Record("UploadTexture3D", static_cast<int64_t>(texture), static_cast<int64_t>(dataSize),
               static_cast<int64_t>(width), static_cast<int64_t>(height));
    }
    void DeleteTexture(TextureID texture) override { Record("DeleteTexture", static_cast<int64_t>(texture)); }
    std::pair<int, int> AllocateTexture2DStorage(TextureID texture, int width, int height, int format,
                                                 int mipCount, int colorSpace) override
    {
        Record("AllocateTexture2DStorage", static_cast<int64_t>(texture), static_cast<int64_t>(width),
               static_cast<int64_t>(height), static_cast<int64_t>(format));
        // The pair returned is the base's answer; no entry goes to TextureUploads, since there are
        // no bytes yet.
        return GfxDevice::AllocateTexture2DStorage(texture, width, height, format, mipCount, colorSpace);
    }
    void UploadTexture2DRegion(TextureID texture, int mipLevel, int x, int y, int width, int height,
                               int format, const uint8_t* data, size_t dataSize) override
    {
        Record("UploadTexture2DRegion", static_cast<int64_t>(texture), static_cast<int64_t>(mipLevel),
               static_cast<int64_t>(x), static_cast<int64_t>(y));
        GfxDevice::UploadTexture2DRegion(texture, mipLevel, x, y, width, height, format, data, dataSize);
    }
    bool IsDeviceUsable() override
    {
        Record("IsDeviceUsable");
        // One flag answers this, IsValidState and HandleInvalidState. After SetValid(false) all
        // three return false until the test sets it back, and the log shows how often the caller
        // asked or tried to recover.
        return m_Valid;
    }
    void BeginFrame() override
    {
        Record("BeginFrame");
        // An inherited flag that EndFrame clears again. It is set directly and not through the
        // base, and nothing here checks that the two calls come in pairs.
        m_InsideFrame = true;
    }
    void EndFrame() override
    {
        Record("EndFrame");
        m_InsideFrame = false;
    }
    // Shows nothing and returns at once. PresentFrame, in contrast, runs the base behaviour after
    // its entry.
    void PresentBackBuffer() override { Record("PresentBackBuffer"); }
    // A default argument is chosen by the static type of the caller's pointer. A call through a
    // base pointer uses the default declared there, not the 0 written here.
    void PresentFrame(int presentArg = 0) override
    {
        Record("PresentFrame", static_cast<int64_t>(presentArg));
        GfxDevice::PresentFrame(presentArg);
    }
    void DynamicVBOEndFrame(uint16_t frame) override
    {
        // Not the same entry as "DynamicVBO::EndFrame", which the dynamic buffer itself adds when
        // the call reaches it. With both names a test can tell whether the device passed the call
        // on.
        Record("DynamicVBOEndFrame", static_cast<int64_t>(frame));
        GfxDevice::DynamicVBOEndFrame(frame);
    }
    bool IsValidState() override
    {
        Record("IsValidState");
        return m_Valid;
    }
    bool HandleInvalidState() override
    {
        Record("HandleInvalidState");
        return m_Valid;
    }
    void NotifyRealDevice() override
    {
        Record("NotifyRealDevice");
        GfxDevice::NotifyRealDevice();
    }
    void FinishRendering() override { Record("FinishRendering"); }
    uint32_t InsertCPUFence() override
    {
        // The entry has no number, because the fence is known only once the base has returned it.
        // WaitOnCPUFence does log its fence, so a test compares that with the value returned here.
        Record("InsertCPUFence");
        return GfxDevice::InsertCPUFence();
    }
    uint32_t GetNextCPUFence() override
    {
        Record("GetNextCPUFence");
        return GfxDevice::GetNextCPUFence();
    }
    void WaitOnCPUFence(uint32_t fence) override
    {
        Record("WaitOnCPUFence", static_cast<int64_t>(fence));
        GfxDevice::WaitOnCPUFence(fence);
    }
    void AcquireThreadOwnership() override
    {
        Record("AcquireThreadOwnership");
        GfxDevice::AcquireThreadOwnership();
    }
    void ReleaseThreadOwnership() override
    {
        Record("ReleaseThreadOwnership");
        GfxDevice::ReleaseThreadOwnership();
    }
    void DrawImmediateShape(int shape, float x, float y, float z, float size) override
    {
        // The position is left out of the entry; shape and size are kept, the size in thousandths,
        // so a size of 2.5 reads 2500.
        Record("DrawImmediateShape", static_cast<int64_t>(shape), static_cast<int64_t>(size * 1000.0f));
        GfxDevice::DrawImmediateShape(shape, x, y, z, size);
    }
    void ImmediateVertex(float x, float y, float z) override
    {
        // Coordinates in thousandths, cut toward zero: (1.5, -0.25, 0) is logged as 1500, -250, 0.
        // Compare with scaled integers, and pick test values that float holds exactly, or the cut
        // may land one lower than expected.
        Record("ImmediateVertex", static_cast<int64_t>(x * 1000.0f), static_cast<int64_t>(y * 1000.0f),
               static_cast<int64_t>(z * 1000.0f));
        GfxDevice::ImmediateVertex(x, y, z);
    }
    void ImmediateNormal(float x, float y, float z) override
    {
        Record("ImmediateNormal", static_cast<int64_t>(x * 1000.0f), static_cast<int64_t>(y * 1000.0f),
               static_cast<int64_t>(z * 1000.0f));
        GfxDevice::ImmediateNormal(x, y, z);
    }
    void ImmediateColor(float r, float g, float b, float a) override
    {
        // This fills all four numbers, alpha being the last: opaque red is 1000, 0, 0, 1000.
        Record("ImmediateColor", static_cast<int64_t>(r * 1000.0f), static_cast<int64_t>(g * 1000.0f),
               static_cast<int64_t>(b * 1000.0f), static_cast<int64_t>(a * 1000.0f));
        GfxDevice::ImmediateColor(r, g, b, a);
    }
    void ImmediateTexCoordAll(float x, float y, float z) override
    {
        Record("ImmediateTexCoordAll", static_cast<int64_t>(x * 1000.0f), static_cast<int64_t>(y * 1000.0f),
               static_cast<int64_t>(z * 1000.0f));
        GfxDevice::ImmediateTexCoordAll(x, y, z);
    }
    void ImmediateTexCoord(int unit, float x, float y, float z) override
    {
        // The unit comes first and is not scaled; the three coordinates are. Unit 1 at x = 0.5
        // starts with 1, 500.
        Record("ImmediateTexCoord", static_cast<int64_t>(unit), static_cast<int64_t>(x * 1000.0f),
               static_cast<int64_t>(y * 1000.0f), static_cast<int64_t>(z * 1000.0f));
        GfxDevice::ImmediateTexCoord(unit, x, y, z);
    }
    void ImmediateBegin(GfxPrimitiveType topology, const VertexChannelBindings* bindings) override
    {
        Record("ImmediateBegin", static_cast<int64_t>(topology));
        GfxDevice::ImmediateBegin(topology, bindings);
    }
    void ImmediateEnd() override
    {
        Record("ImmediateEnd");
        GfxDevice::ImmediateEnd();
    }
    bool CaptureScreenshot(int x, int y, int width, int height, uint8_t* rgba32) override
    {
        Record("CaptureScreenshot", static_cast<int64_t>(x), static_cast<int64_t>(y),
               static_cast<int64_t>(width), static_cast<int64_t>(height));
        // Reports failure and leaves the caller's buffer untouched, since there is no picture to
        // read. Callers must handle the false, and a test must not look at the pixels.
        return false;
    }
    bool ReadbackImage(ImageReference& image, int x, int y, int width, int height, int destX,
                       int destY) override
    {
        // The source rectangle is logged and the destination offset is not. The image stays
        // unchanged and the result is false, as for a screenshot.
        Record("ReadbackImage", static_cast<int64_t>(x), static_cast<int64_t>(y), static_cast<int64_t>(width),
               static_cast<int64_t>(height));
        return false;
    }
    void GrabIntoRenderTexture(RenderSurfaceBase* color, RenderSurfaceBase* depth, int x, int y, int width,
                               int height) override
    {
        // The rectangle takes all four places, so the target surfaces cannot be seen in the entry.
        Record("GrabIntoRenderTexture", static_cast<int64_t>(x), static_cast<int64_t>(y),
               static_cast<int64_t>(width), static_cast<int64_t>(height));
    }
    void BeforeDrawCall() override { Record("BeforeDrawCall"); }
    void NotifyDeviceHook() override
    {
        Record("NotifyDeviceHook");
        GfxDevice::NotifyDeviceHook();
    }
    void InitContextState(int reason) override
    {
        Record("InitContextState", static_cast<int64_t>(reason));
        GfxDevice::InitContextState(reason);
    }
    void ResetFrameStats() override
    {
        Record("ResetFrameStats");
        GfxDevice::ResetFrameStats();
    }
    void BeginFrameStats() override
    {
        Record("BeginFrameStats");
        GfxDevice::BeginFrameStats();
    }
    void EndFrameStats() override
    {
        Record("EndFrameStats");
        GfxDevice::EndFrameStats();
    }
    void SaveStats() override
    {
        Record("SaveStats");
        GfxDevice::SaveStats();
    }
    void RestoreStats() override
    {
        Record("RestoreStats");
        GfxDevice::RestoreStats();
    }
    void SynchronizeStats() override
    {
        Record("SynchronizeStats");
        GfxDevice::SynchronizeStats();
    }
    void SetGlobalDepthBias(float bias, float slopeBias) override
    {
        // Both biases may be negative and keep their sign: -1 and -0.5 become -1000 and -500.
        Record("SetGlobalDepthBias", static_cast<int64_t>(bias * 1000.0f),
               static_cast<int64_t>(slopeBias * 1000.0f));
        GfxDevice::SetGlobalDepthBias(bias, slopeBias);
    }
    void SetTextureDebugName(TextureID texture, const char* name) override
    {
        // The name text is not logged, here and in the next three methods. Such an entry shows
        // that an object was named, and it must be expected in a log compared as a whole.
        Record("SetTextureDebugName", static_cast<int64_t>(texture));
        GfxDevice::SetTextureDebugName(texture, name);
    }
    void SetRenderSurfaceDebugName(RenderSurfaceBase* surface, const char* name) override
    {
        Record("SetRenderSurfaceDebugName");
        GfxDevice::SetRenderSurfaceDebugName(surface, name);
    }
    void SetBufferDebugName(GfxBuffer* buffer, const char* name) override
    {
        Record("SetBufferDebugName");
        GfxDevice::SetBufferDebugName(buffer, name);
    }
    void SetGpuProgramDebugName(GpuProgram* program, const char* name) override
    {
        Record("SetGpuProgramDebugName");
        GfxDevice::SetGpuProgramDebugName(program, name);
    }
    void ReloadResources() override { Record("ReloadResources"); }
    void WakeRenderThread() override
    {
        Record("WakeRenderThread");
        GfxDevice::WakeRenderThread();
    }
    int GetDefaultRTFormat() const override
    {
        const_cast<RecordingGfxDevice*>(this)->Record("GetDefaultRTFormat");
        return GfxDevice::GetDefaultRTFormat();
    }
    int GetDefaultHDRRTFormat() const override
    {
        const_cast<RecordingGfxDevice*>(this)->Record("GetDefaultHDRRTFormat");
        return GfxDevice::GetDefaultHDRRTFormat();
    }
    void* GetNativeDevice() override
    {
        Record("GetNativeDevice");
        return GfxDevice::GetNativeDevice();
    }
    void* GetNativeTexture(TextureID texture) const override
    {
        const_cast<RecordingGfxDevice*>(this)->Record("GetNativeTexture", static_cast<int64_t>(texture));
        return GfxDevice::GetNativeTexture(texture);
    }
    void IssuePluginEvent(int eventID) override
    {
        Record("IssuePluginEvent", static_cast<int64_t>(eventID));
        GfxDevice::IssuePluginEvent(eventID);
    }
    void IssuePluginEventAndData(PluginEventCallback callback, int eventID) override
    {
        // The callback is handed on but not logged; only the event's number tells two such calls
        // apart.
        Record("IssuePluginEventAndData", static_cast<int64_t>(eventID));
        GfxDevice::IssuePluginEventAndData(callback, eventID);
    }
    int CreateComputeBufferID() override
    {
        // Logs the ID about to be given out, before the counter moves: the first call logs and
        // returns 1, the second 2. The base's own numbering is not used, which keeps the IDs of a
        // fresh device predictable.
        Record("CreateComputeBufferID", m_NextComputeBufferID);
        return m_NextComputeBufferID++;
    }
    void FreeComputeBufferID(int id) override
    {
        Record("FreeComputeBufferID", static_cast<int64_t>(id));
        // Does not turn the counter back, so a freed ID is not given out a second time by this
        // device.
        GfxDevice::FreeComputeBufferID(id);
    }
    void SetComputeBufferData(int id, const void* data, size_t size) override
    {
        Record("SetComputeBufferData", static_cast<int64_t>(id), static_cast<int64_t>(size));
        // Replaces the bytes that LastUpload returns, just as a buffer update with data does.
        // `data` must point to at least `size` readable bytes. The base is not called, so nothing
        // is stored under the ID.
        const uint8_t* bytes = static_cast<const uint8_t*>(data);
        m_LastUpload.assign(bytes, bytes + size);
    }
    void GetComputeBufferData(int id, void* destination, size_t size) override
    {
        Record("GetComputeBufferData", static_cast<int64_t>(id), static_cast<int64_t>(size));
        // What ends up in the destination is the base's doing; the bytes given to
        // SetComputeBufferData are not handed back by this class.
        GfxDevice::GetComputeBufferData(id, destination, size);
    }
    void CopyComputeBufferCount(int sourceID, int destinationID, int destinationOffset) override
    {
        Record("CopyComputeBufferCount", static_cast<int64_t>(sourceID), static_cast<int64_t>(destinationID),
               static_cast<int64_t>(destinationOffset));
        GfxDevice::CopyComputeBufferCount(sourceID, destinationID, destinationOffset);
    }
    void SetRandomWriteTargetTexture(int index, TextureID texture) override
    {
        Record("SetRandomWriteTargetTexture", static_cast<int64_t>(index), static_cast<int64_t>(texture));
        GfxDevice::SetRandomWriteTargetTexture(index, texture);
    }
    void SetRandomWriteTargetBuffer(int index, int bufferID) override
    {
        Record("SetRandomWriteTargetBuffer", static_cast<int64_t>(index), static_cast<int64_t>(bufferID));
        GfxDevice::SetRandomWriteTargetBuffer(index, bufferID);
    }
    void ClearRandomWriteTargets() override
    {
        Record("ClearRandomWriteTargets");
        GfxDevice::ClearRandomWriteTargets();
    }
    bool HasActiveRandomWriteTarget() const override
    {
        const_cast<RecordingGfxDevice*>(this)->Record("HasActiveRandomWriteTarget");
        return GfxDevice::HasActiveRandomWriteTarget();
    }
    ComputeProgramHandle CreateComputeProgram(const uint8_t* code, size_t size) override
    {
        Record("CreateComputeProgram", static_cast<int64_t>(size));
        return GfxDevice::CreateComputeProgram(code, size);
    }
    void DestroyComputeProgram(ComputeProgramHandle& program) override
    {
        Record("DestroyComputeProgram");
        GfxDevice::DestroyComputeProgram(program);
    }
    void ResolveComputeProgramResources(ComputeProgramHandle program, void* kernel) override
    {
        Record("ResolveComputeProgramResources");
        GfxDevice::ResolveComputeProgramResources(program, kernel);
    }
    void CreateComputeConstantBuffers(int count, const uint32_t* sizes,
                                      ConstantBufferHandle* outBuffers) override
    {
        Record("CreateComputeConstantBuffers", static_cast<int64_t>(count));
        GfxDevice::CreateComputeConstantBuffers(count, sizes, outBuffers);
    }
    void DestroyComputeConstantBuffers(int count, ConstantBufferHandle* buffers) override
    {
        Record("DestroyComputeConstantBuffers", static_cast<int64_t>(count));
        GfxDevice::DestroyComputeConstantBuffers(count, buffers);
    }
    void CreateComputeBuffer(int id, size_t count, size_t stride, uint32_t flags) override
    {
        Record("CreateComputeBuffer", static_cast<int64_t>(id), static_cast<int64_t>(count),
               static_cast<int64_t>(stride), static_cast<int64_t>(flags));
        GfxDevice::CreateComputeBuffer(id, count, stride, flags);
    }
    void DestroyComputeBuffer(int id) override
    {
        Record("DestroyComputeBuffer", static_cast<int64_t>(id));
        GfxDevice::DestroyComputeBuffer(id);
    }
    void SetComputeUniform(ComputeProgramHandle program, int offset, int size, const void* data) override
    {
        Record("SetComputeUniform", static_cast<int64_t>(offset), static_cast<int64_t>(size));
        GfxDevice::SetComputeUniform(program, offset, size, data);
    }
    void UpdateComputeConstantBuffers(int count, ConstantBufferHandle* buffers, uint32_t dirtyMask,
                                      const uint8_t* data, const uint32_t* sizes, const uint32_t* offsets,
                                      const int* bindPoints) override
    {
        // An unsigned 32-bit mask keeps its value in the 64-bit entry: with the top bit alone set
        // it reads 2147483648, not a negative number. The same holds for the other masks and
        // flags.
        Record("UpdateComputeConstantBuffers", static_cast<int64_t>(count), static_cast<int64_t>(dirtyMask));
        GfxDevice::UpdateComputeConstantBuffers(count, buffers, dirtyMask, data, sizes, offsets, bindPoints);
    }
    void UpdateComputeResources(int textureCount, const TextureID* textures, int bufferCount,
                                const int* buffers) override
    {
        Record("UpdateComputeResources", static_cast<int64_t>(textureCount),
               static_cast<int64_t>(bufferCount));
        GfxDevice::UpdateComputeResources(textureCount, textures, bufferCount, buffers);
    }
    void ReleaseComputeResourceHook(void* resource) override
    {
        Record("ReleaseComputeResourceHook");
        GfxDevice::ReleaseComputeResourceHook(resource);
    }
    void DispatchComputeProgram(ComputeProgramHandle program, int threadGroupsX, int threadGroupsY,
                                int threadGroupsZ) override
    {
        Record("DispatchComputeProgram", static_cast<int64_t>(threadGroupsX),
               static_cast<int64_t>(threadGroupsY), static_cast<int64_t>(threadGroupsZ));
        GfxDevice::DispatchComputeProgram(program, threadGroupsX, threadGroupsY, threadGroupsZ);
    }
    void DrawNullGeometry(GfxPrimitiveType topology, int vertexCount, int instanceCount) override
    {
        Record("DrawNullGeometry", static_cast<int64_t>(topology), static_cast<int64_t>(vertexCount),
               static_cast<int64_t>(instanceCount));
        GfxDevice::DrawNullGeometry(topology, vertexCount, instanceCount);
    }
    void DrawNullGeometryIndirect(GfxPrimitiveType topology, int bufferID, int byteOffset) override
    {
        Record("DrawNullGeometryIndirect", static_cast<int64_t>(topology), static_cast<int64_t>(bufferID),
               static_cast<int64_t>(byteOffset));
        GfxDevice::DrawNullGeometryIndirect(topology, bufferID, byteOffset);
    }
    void SetStereoTarget(int eye) override
    {
        Record("SetStereoTarget", static_cast<int64_t>(eye));
        GfxDevice::SetStereoTarget(eye);
    }
    void NotifyStereoDevice1(void* arg) override
    {
        Record("NotifyStereoDevice1");
        GfxDevice::NotifyStereoDevice1(arg);
    }
    void NotifyStereoDevice2(void* arg) override
    {
        Record("NotifyStereoDevice2");
        GfxDevice::NotifyStereoDevice2(arg);
    }
    void NotifyStereoDevice3(void* arg) override
    {
        Record("NotifyStereoDevice3");
        GfxDevice::NotifyStereoDevice3(arg);
    }
    bool StereoQuery1() override
    {
        Record("StereoQuery1");
        return GfxDevice::StereoQuery1();
    }
    int StereoQuery2() override
    {
        Record("StereoQuery2");
        return GfxDevice::StereoQuery2();
    }
    bool StereoQuery3() override
    {
        Record("StereoQuery3");
        return GfxDevice::StereoQuery3();
    }
    bool StereoCommand(int command) override
    {
        Record("StereoCommand", static_cast<int64_t>(command));
        return GfxDevice::StereoCommand(command);
    }
    void AsyncResourceUpload(int timeSliceMs, int bufferSizeMB) override
    {
        Record("AsyncResourceUpload", static_cast<int64_t>(timeSliceMs), static_cast<int64_t>(bufferSizeMB));
        GfxDevice::AsyncResourceUpload(timeSliceMs, bufferSizeMB);
    }
    void SyncAsyncResourceUpload(int timeSliceMs, AsyncUploadCommand* command, uint32_t fence,
                                 int bufferSizeMB) override
    {
        // The command pointer is skipped, so the numbers move up: the fence, third in the
        // parameter list, is the second number here.
        Record("SyncAsyncResourceUpload", static_cast<int64_t>(timeSliceMs), static_cast<int64_t>(fence),
               static_cast<int64_t>(bufferSizeMB));
        GfxDevice::SyncAsyncResourceUpload(timeSliceMs, command, fence, bufferSizeMB);
    }
    void CopyBuiltinParamValues(const GfxDevice& source) override
    {
        Record("CopyBuiltinParamValues");
        GfxDevice::CopyBuiltinParamValues(source);
    }
    void ExecuteAsync(GfxAsyncCallback callback, void* userData, JobWaitHandle* fence) override
    {
        Record("ExecuteAsync");
        // The callback is not called by this override. Whether and when it runs is up to the base,
        // and so is the fence.
        GfxDevice::ExecuteAsync(callback, userData, fence);
    }
    DynamicVBO* CreateDynamicVBO() override
    {
        Record("CreateDynamicVBO");
        // The new object records through this device, so it must not outlive it. The caller
        // receives it as a raw pointer.
        return new RecordingDynamicVBO(*this);
    }
    // The pointer leads into m_UnsupportedText and becomes invalid when SetUnsupportedGPUText is
    // called again. Before the first such call the text is empty, not null.
    const char* GetUnsupportedGPUText() override { return m_UnsupportedText.c_str(); }
    void OnDeviceClientCreated(int phase) override
    {
        Record("OnDeviceClientCreated", static_cast<int64_t>(phase));
    }
    void SetShadersThreadable(const GpuProgram* programs[kShaderStageCount],
                              const GpuProgramParamTable* params[kShaderStageCount],
                              const uint8_t* paramValues[kShaderStageCount]) override
    {
        // Ends at the entry: neither programs, tables nor values are read, so the arrays may hold
        // nulls.
        Record("SetShadersThreadable");
    }

    // A lost device fails its validity check and every recovery attempt.
    void SetValid(bool valid) { m_Valid = valid; }
    // Copies the text, so the argument may be a temporary. It must not be null, which std::string
    // cannot be assigned from.
    void SetUnsupportedGPUText(const char* text) { m_UnsupportedText = text; }
    // Changes the inherited number at any time, also after construction, so one device can play
    // several renderers in turn. Nothing is logged.
    void SetRenderer(int renderer) { m_Renderer = renderer; }
    // Whether the platform part of render-surface creation succeeds.
    void SetSurfaceCreationSucceeds(bool succeeds) { m_SurfaceCreationSucceeds = succeeds; }
    bool GetOddNegativeScale() const { return m_OddNegativeScale; }

    // A reference to the live log, without the lock: it grows with further calls, and iterators
    // into it break when it does. Use it while no other thread is recording, otherwise take
    // CallsSnapshot.
    const std::vector<Call>& Calls() const { return m_Calls; }
    // The colour of the last Clear.
    ColorRGBA lastClearColor{0.0f, 0.0f, 0.0f, 0.0f};
    // A copy taken under the log's lock, for tests whose device runs on a
    // render thread.
    std::vector<Call> CallsSnapshot() const
    {
        std::lock_guard<std::mutex> lock(m_CallsMutex);
        // The copy is finished before the lock is released, because locals are destroyed after the
        // return value has been built.
        return m_Calls;
    }
    // How many recorded calls have this name.
    int Count(const char* name) const
    {
        // Names must match in full and by case: "WrapDisplaySurface" does not count entries named
        // "WrapDisplaySurface.color". The log is read without the lock, so the device must be
        // idle.
        int count = 0;
        for (const Call& call : m_Calls)
            count += call.name == name ? 1 : 0;
        return count;
    }
    // The bytes of the last UpdateBuffer with data or the last SetComputeBufferData, whichever
    // came later. Texture uploads are not included; they keep their own copies.
    const std::vector<uint8_t>& LastUpload() const { return m_LastUpload; }

    // Every buffer update: buffer, usage, second hint, size, data pointer, flags.
    struct Upload
    {
        // For comparing with a buffer the test still holds. The record stays after DeleteBuffer,
        // and following the pointer would then read freed memory.
        GfxBuffer* buffer;
        int usage;
        int value;
        size_t size;
        // The caller's pointer as it was passed, possibly null, to check whether data was handed
        // over without a copy. The bytes themselves are in LastUpload or in the kept copies.
        const void* data;
        uint32_t flags;
    };
    const std::vector<Upload>& Uploads() const { return m_Uploads; }
    // Empties this log alone. LastUpload, the kept data and the call log are unaffected, so a test
    // that wants a clean start for those has to clear or check them separately.
    void ClearUploads() { m_Uploads.clear(); }
    // Compares every pointer passed with the data-stays-valid flag (1) since
    // the last check with the bytes it held then: a freed block trips the
    // address sanitizer, changed bytes count as a violation.
    int CheckKeptData()
    {
        for (const KeptData& kept : m_KeptData)
        {
            // Compares the caller's memory as it is now with the copy from the upload. One changed
            // block counts once, however many bytes differ.
            if (std::memcmp(kept.pointer, kept.bytes.data(), kept.bytes.size()) != 0)
                ++m_KeptDataViolations;
        }
        // Each pointer is checked once and then forgotten, so the owner may free its memory
        // afterwards. The count is not reset: with two blocks of which one changed, the call
        // returns 1, and a second call with nothing new returns 1 again.
        m_KeptData.clear();
        return m_KeptDataViolations;
    }
    // Reads the total without checking, so blocks uploaded since the last check are not in it yet.
    // Call CheckKeptData for a final verdict.
    int KeptDataViolations() const { return m_KeptDataViolations; }
    // Every UploadTexture2D with all its arguments and a copy of its bytes.
    struct TextureUpload
    {
        TextureID texture;
        int dimension;
        int width;
        int height;
        int format;
        int mipCount;
        uint32_t uploadFlags;
        int usageMode;
        int colorSpace;
        // Owned by the record and valid until ClearTextureUploads, or until the device is
        // destroyed. Empty when the upload came without data.
        std::vector<uint8_t> bytes;
    };
    const std::vector<TextureUpload>& TextureUploads() const { return m_TextureUploads; }
    void ClearTextureUploads() { m_TextureUploads.clear(); }
    // Lets a test drop the entries of its setup and look at the calls under test alone. It takes
    // no lock, so no other thread may be recording. Stored state such as matrices and the upload
    // logs stays.
    void ClearCalls() { m_Calls.clear(); }

private:
    // Records the end-of-frame calls the device passes on.
    class RecordingDynamicVBO : public DynamicVBO
    {
    public:
        // Keeps a reference and no ownership. As a nested class it may call the device's private
        // Record.
        explicit RecordingDynamicVBO(RecordingGfxDevice& device) : m_Device(device) {}
        bool GetChunk(uint32_t, uint32_t, uint32_t, GfxPrimitiveType, DynamicVBOChunkHandle&) override
        {
            // Refuses each request, so no vertex memory is handed out and code that honours the
            // result writes and draws nothing. The handle is left as the caller passed it.
            return false;
        }
        // Does nothing, as does DrawChunk: no chunk was handed out, so there is nothing to release
        // or draw.
        void ReleaseChunk(DynamicVBOChunkHandle&, uint32_t, uint32_t) override {}
        void DrawChunk(const DynamicVBOChunkHandle&, const VertexChannelBindings&, uint32_t,
                       VertexDeclaration*, const ChunkDrawRange*) override
        {
        }
        // The class prefix in the name sets this apart from the device's own "DynamicVBOEndFrame"
        // entry. The frame number should be the same in both.
        void EndFrame(uint16_t frame) override { m_Device.Record("DynamicVBO::EndFrame", frame); }

    private:
        RecordingGfxDevice& m_Device;
    };

    // The one way into the call log. Arguments are widened to 64 bits by the callers or
    // implicitly, so sizes and pointers fit. An override added later should call it before its
    // base call, to keep the order described above.
    void Record(const char* name, int64_t a = 0, int64_t b = 0, int64_t c = 0, int64_t d = 0)
    {
        // Held for the append alone and released before the caller goes on to the base. The mutex
        // is not recursive, so holding it longer would deadlock as soon as the base reached
        // another recording method.
        std::lock_guard<std::mutex> lock(m_CallsMutex);
        // The name is copied into the entry, so it need not be a literal.
        m_Calls.push_back(Call{name, a, b, c, d});
    }

    // Starts at 1, so 0 is not given out as an ID.
    int m_NextComputeBufferID = 1;
    // Keyed by the address of the surface record, without owning either the record or the
    // textures.
    std::map<const RenderSurfaceBase*, std::pair<void*, void*>> m_MetalTextures;
    bool m_Valid = true;
    bool m_SRGBWrite = false;
    bool m_Wireframe = false;
    bool m_OddNegativeScale = false;
    bool m_ScissorEnabled = false;
    bool m_SurfaceCreationSucceeds = true;
    Matrix4x4f m_World;
    Matrix4x4f m_View;
    Matrix4x4f m_Projection;
    // Mutable because the const getter rebuilds it and returns a reference to it. It holds nothing
    // worth reading before that getter has run.
    mutable Matrix4x4f m_WorldView;
    RectInt m_Viewport;
    RectInt m_Scissor;
    // Surfaces seen in the last SetRenderTargets, not owned. They are not cleared when a surface
    // is destroyed, so a test sets new targets before it asks for the active ones again.
    RenderSurfaceBase* m_ActiveColor = nullptr;
    RenderSurfaceBase* m_ActiveDepth = nullptr;
    int m_ActiveColorCount = 0;
    // One distinct record per state kind: equal descriptions give equal handles.
    uint8_t m_StateRecords[4] = {};
    std::string m_UnsupportedText;
    std::vector<Call> m_Calls;
    // Mutable so that the const CallsSnapshot can lock it.
    mutable std::mutex m_CallsMutex;
    std::vector<uint8_t> m_LastUpload;
    struct KeptData
    {
        // Memory owned by whoever uploaded it, promised to stay alive and unchanged until the
        // check; `bytes` is the private copy it is compared with.
        const void* pointer;
        std::vector<uint8_t> bytes;
    };
    std::vector<KeptData> m_KeptData;
    std::vector<Upload> m_Uploads;
    // Grows over the life of the device; no method sets it back to 0.
    int m_KeptDataViolations = 0;
    std::vector<TextureUpload> m_TextureUploads;
};
#pragma GCC diagnostic pop

// Installs a device as the current one for the life of a test scope and puts
// the previous state back afterwards.
class ScopedGfxDevice
{
public:
    // The old device is read in the initialiser list, before the body replaces it. GetGfxDevice
    // returns a reference and cannot express "none", so IsGfxDevice is asked first and null stands
    // for no device.
    explicit ScopedGfxDevice(GfxDevice* device, GfxDevice* realDevice = nullptr)
        : m_PreviousCurrent(IsGfxDevice() ? &GetGfxDevice() : nullptr)
    {
        // Takes no ownership. The device must outlive this object, so declare the device first:
        // locals are destroyed in reverse order. A scope without a real device passes null.
        SetGfxDevice(device);
        SetRealGfxDevice(realDevice);
    }
    ~ScopedGfxDevice()
    {
        SetRealGfxDevice(nullptr);
        // May install null again when there was no device before. Nested scopes must end in the
        // reverse order of their creation, which block scoping gives, or an inner scope would
        // bring back a device that is already gone.
        SetGfxDevice(m_PreviousCurrent);
    }
    // A copy would restore the old device a second time, possibly after another one had been
    // installed.
    ScopedGfxDevice(const ScopedGfxDevice&) = delete;
    ScopedGfxDevice& operator=(const ScopedGfxDevice&) = delete;

private:
    GfxDevice* m_PreviousCurrent;
};
