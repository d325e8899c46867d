/*
 * Decodes the payloads of the command families and hands their values to the real device. A family
 * function reads its items in the order of the payload, turns client proxies and records into the
 * real objects behind them and makes the device call. Create commands fill the real pointer that
 * later commands read from the same proxy, so it is the stream order that makes those pointers
 * valid. Large blocks pass through ReadDataBlock or m_Scratch, which the families share. Where a
 * writer waits for a result, the result is stored first and m_Reply is signalled after it.
 */
#include "Runtime/Gfx/Threaded/GfxDeviceWorker.h"

#include <atomic>
#include <cstring>
#include <vector>

#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Math/Matrix4x4f.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Threads/BlockingRingBuffer.h"
#include "Runtime/Gfx/GfxDevice/DynamicVBO.h"
#include "Runtime/Gfx/GfxDevice/GfxDevice.h"
#include "Runtime/Gfx/GpuPrograms/VertexChannelBindings.h"
#include "Runtime/Gfx/PropertySheet/ShaderPropertySheet.h"
#include "Runtime/Gfx/Threaded/GfxCommandRecords.h"
#include "Runtime/Gfx/Threaded/GfxCommandTable.h"
#include "Runtime/Gfx/Threaded/GfxDeviceWorkerInternal.h"
#include "Runtime/Gfx/Threaded/ThreadedResources.h"

// The worker's command families that reach only the real device and the
// objects the payloads name; those that change the worker's own state are in
// GfxDeviceWorker.cpp.

using namespace GfxDeviceWorkerInternal;

// Fixed-function state, render-state records, transforms and stereo settings.
void GfxDeviceWorker::ExecuteState(uint32_t id, BlockingRingBuffer* reader)
{
    // A case sets release when the ring space is to be given back at the end of the command; the
    // others leave their bytes to a later release. It happens after the switch because a case may
    // still be using pointers into the reader's memory.
    GfxCommandReader r(*reader, id);
    GfxDevice& d = *m_Device;
    bool release = false;
    switch (id)
    {
    case kGfxCmdInvalidateState:
        d.InvalidateState();
        break;
    case kGfxCmdSetDeviceSetting:
        d.SetDeviceSetting(r.I32());
        break;
    case kGfxCmdClear:
    {
        const void* rec = r.BeginRecord();
        const uint32_t flags = r.U32();
        ColorRGBA color;
        color.r = r.F32();
        color.g = r.F32();
        color.b = r.F32();
        color.a = r.F32();
        const float depth = r.F32();
        (void)rec;
        // One read may stand inside the call when it is the last one of the payload. Two in the
        // same argument list would have no fixed order, which is why the other values are in
        // locals.
        d.Clear(flags, color, depth, r.I32());
        release = true;
        break;
    }
    case kGfxCmdSetUserBackfaceMode:
        d.SetUserBackfaceMode(r.U32() != 0);
        break;
    case kGfxCmdSetForceCullMode:
        d.SetForceCullMode(r.I32());
        break;
    case kGfxCmdSetInvertProjectionMatrix:
        d.SetInvertProjectionMatrix(r.U32() != 0);
        break;
    case kGfxCmdBlendBarrier:
        d.BlendBarrier();
        break;
    case kGfxCmdCreateBlendState:
    {
        // The record is the client's own object, passed by address. Its description is read only
        // now, so it must stay unchanged until this command has run. The real state is written
        // back into the record, where kGfxCmdSetBlendState finds it; the depth, stencil and raster
        // states work the same way.
        ClientBlendState* record = static_cast<ClientBlendState*>(r.Ptr());
        record->realState = d.CreateBlendState(record->description);
        release = true;
        break;
    }
    case kGfxCmdCreateDepthState:
    {
        ClientDepthState* record = static_cast<ClientDepthState*>(r.Ptr());
        record->realState = d.CreateDepthState(record->description);
        release = true;
        break;
    }
    case kGfxCmdCreateStencilState:
    {
        ClientStencilState* record = static_cast<ClientStencilState*>(r.Ptr());
        record->realState = d.CreateStencilState(record->description);
        release = true;
        break;
    }
    case kGfxCmdCreateRasterState:
    {
        ClientRasterState* record = static_cast<ClientRasterState*>(r.Ptr());
        record->realState = d.CreateRasterState(record->description);
        release = true;
        break;
    }
    case kGfxCmdSetBlendState:
        // The record is followed without a null test, and its create command must come earlier in
        // the stream, or realState is not filled yet.
        d.SetBlendState(static_cast<ClientBlendState*>(r.Ptr())->realState);
        break;
    case kGfxCmdSetDepthState:
        d.SetDepthState(static_cast<ClientDepthState*>(r.Ptr())->realState);
        break;
    case kGfxCmdSetStencilState:
    {
        // The record's address comes before the integer in the payload, so it is taken out before
        // the call reads the second value.
        ClientStencilState* record = static_cast<ClientStencilState*>(r.Ptr());
        d.SetStencilState(record->realState, r.I32());
        break;
    }
    case kGfxCmdSetRasterState:
        d.SetRasterState(static_cast<ClientRasterState*>(r.Ptr())->realState);
        break;
    case kGfxCmdSetSRGBWrite:
        d.SetSRGBWrite(r.U32() != 0);
        break;
    case kGfxCmdSetViewMatrix:
        d.SetViewMatrix(Matrix4x4f(r.Matrix()));
        break;
    case kGfxCmdSetProjectionMatrix:
        d.SetProjectionMatrix(Matrix4x4f(r.Matrix()));
        break;
    case kGfxCmdSetLODFade:
        d.SetLODFade(r.F32());
        break;
    case kGfxCmdSetOddNegativeScale:
        d.SetOddNegativeScale(r.ByteFlag());
        break;
    case kGfxCmdSetViewport:
    case kGfxCmdSetScissorRect:
    {
        // The rectangle is copied whole from the address BeginRecord returns instead of being read
        // field by field. Both commands carry the same record and differ only in the device call.
        const void* rec = r.BeginRecord();
        RectInt rect;
        std::memcpy(&rect, rec, sizeof(rect));
        if (id == kGfxCmdSetViewport)
            d.SetViewport(rect);
        else
            d.SetScissorRect(rect);
        break;
    }
    case kGfxCmdDisableScissor:
        d.DisableScissor();
        break;
    case kGfxCmdSetGlobalDepthBias:
    {
        const float bias = r.F32();
        d.SetGlobalDepthBias(bias, r.F32());
        break;
    }
    case kGfxCmdSetWireframe:
        d.SetWireframe(r.U32() != 0);
        break;
    case kGfxCmdSetStereoTarget:
        d.SetStereoTarget(r.I32());
        break;
    case kGfxCmdNotifyStereoDevice1:
        // The 32-bit value is widened with its sign before it becomes a pointer, so -1 turns into
        // a pointer with all bits set whatever the pointer size. The two cases below do the same.
        d.NotifyStereoDevice1(reinterpret_cast<void*>(static_cast<intptr_t>(r.I32())));
        break;
    case kGfxCmdNotifyStereoDevice2:
        d.NotifyStereoDevice2(reinterpret_cast<void*>(static_cast<intptr_t>(r.I32())));
        break;
    case kGfxCmdNotifyStereoDevice3:
        d.NotifyStereoDevice3(reinterpret_cast<void*>(static_cast<intptr_t>(r.I32())));
        break;
    case kGfxCmdStereoCommand:
        d.StereoCommand(r.I32());
        break;
    default:
        OnCommandNotHandled(GetLastCommand(), static_cast<int>(id), reader);
        break;
    }
    if (release)
        reader->ReadReleaseData();
}

// Texture bindings, shader properties, GPU programs and debug names.
void GfxDeviceWorker::ExecuteShaders(uint32_t id, BlockingRingBuffer* reader)
{
    GfxCommandReader r(*reader, id);
    GfxDevice& d = *m_Device;
    bool release = false;
    switch (id)
    {
    case kGfxCmdSetTextures:
    {
        // The bindings are not copied: the device gets a pointer into the reader's memory, good
        // only for the length of the call.
        r.BeginRecord();
        const int stage = r.I32();
        const int count = r.I32();
        const void* bindings = r.Array(static_cast<uint32_t>(count));
        d.SetTextures(stage, count, static_cast<const GfxTextureBinding*>(bindings));
        break;
    }
    case kGfxCmdSetTextureParams:
    {
        r.BeginRecord();
        const TextureID texture = r.I32();
        const int dimension = r.I32();
        const int filter = r.I32();
        const int wrap = r.I32();
        const int aniso = r.I32();
        // The payload has the bias before the mip flag, while SetTextureParams takes them the
        // other way round. The locals keep the two orders apart.
        const float bias = r.F32();
        const bool mips = r.ByteFlag();
        const int first = r.I32();
        d.SetTextureParams(texture, dimension, filter, wrap, aniso, mips, bias, first, r.I32());
        release = true;
        break;
    }
    case kGfxCmdSetShaderPropertiesCopied:
    {
        const uint64_t size = r.U64();
        const void* bytes = r.Array(static_cast<uint32_t>(size));
        // The temporary sheet reads its properties from the flat bytes where they lie in the
        // reader's memory. It must not outlive them, so it exists for this one call and nothing is
        // released before the device is done.
        ShaderPropertySheet sheet(kMemTempAlloc);
        sheet.ReadFlatBorrowed(bytes, static_cast<size_t>(size));
        d.SetShaderPropertiesCopied(sheet);
        break;
    }
    case kGfxCmdSetShaderPropertiesShared:
    {
        // The sheet travels by address together with a reference that this command drops. The
        // release follows the device call, since it may be the last one and end the sheet's life.
        ShaderPropertySheet* sheet = static_cast<ShaderPropertySheet*>(r.Ptr());
        d.SetShaderPropertiesShared(*sheet);
        sheet->Release(kMemShader);
        break;
    }
    case kGfxCmdCreateGpuProgram:
    {
        // The code, the output and the slot are all named by address and belong to the writer,
        // which waits for m_Reply. They are therefore valid here, but only up to the signal.
        r.BeginRecord();
        const int type = static_cast<int>(r.U32());
        const uint8_t* code = static_cast<const uint8_t*>(r.Ptr());
        const uint32_t codeSize = r.U32();
        CreateGpuProgramOutput* output =
            reinterpret_cast<CreateGpuProgramOutput*>(static_cast<uintptr_t>(r.U64()));
        void* slot = r.Ptr();
        // The device is given a copy, so the writer's code bytes stay as they are whatever the
        // device does with its buffer.
        std::vector<uint8_t> copy(code, code + codeSize);
        GpuProgram* program = d.CreateGpuProgram(type, copy.data(), copy.size(), *output);
        // A sequentially consistent store: the full barrier between the
        // result and the reply.
        if (slot != nullptr)
            std::atomic_ref<GpuProgram*>(*static_cast<GpuProgram**>(slot))
                .store(program, std::memory_order_seq_cst);
        m_Reply.Signal();
        release = true;
        break;
    }
    case kGfxCmdSetShadersMainThread:
    {
        // The opaque item holds a row of program pointers from byte 0 and a row of table pointers
        // from byte 48, eight bytes each: stage 2 has its program at 16 and its table at 64. Six
        // pointers fit before the second row begins.
        const void* rec = r.Opaque();
        r.Variable('*');
        const GpuProgram* programs[kShaderStageCount];
        const GpuProgramParamTable* tables[kShaderStageCount];
        const uint8_t* values[kShaderStageCount];
        for (int stage = 0; stage < kShaderStageCount; ++stage)
        {
            programs[stage] = Field<const GpuProgram*>(rec, 8 * static_cast<size_t>(stage));
            tables[stage] = Field<const GpuProgramParamTable*>(rec, 48 + 8 * static_cast<size_t>(stage));
            values[stage] = nullptr;
            // Only a stage with a program has values in the stream, a size followed by that many
            // bytes. Reading a size for an empty stage would take the next stage's bytes for it
            // and lose the position for the rest of the stream.
            if (programs[stage] != nullptr)
            {
                const uint32_t size = reader->ReadValue<uint32_t>();
                values[stage] = static_cast<const uint8_t*>(reader->ReserveRead(size, 4));
            }
        }
        // A threadable device has its own entry point for shaders; it receives the same three
        // arrays, which live on this function's stack and in the reader's memory.
        if (d.IsThreadable())
            static_cast<GfxThreadableDevice&>(d).SetShadersThreadable(programs, tables, values);
        else
            d.SetShadersMainThread(programs, tables, values);
        break;
    }
    case kGfxCmdDestroySubProgram:
        d.DestroySubProgram(r.Ptr());
        break;
    case kGfxCmdCreateConstantBuffer:
    {
        r.I32();
        d.CreateConstantBuffer(nullptr, r.I32());
        break;
    }
    case kGfxCmdDestroyGpuProgram:
        d.DestroyGpuProgram(static_cast<GpuProgram*>(r.Ptr()));
        break;
    case kGfxCmdSetTextureDebugName:
    case kGfxCmdSetRenderSurfaceDebugName:
    case kGfxCmdSetBufferDebugName:
    case kGfxCmdSetGpuProgramDebugName:
    {
        r.BeginRecord();
        uint32_t texture = 0;
        void* object = nullptr;
        // The first field depends on the command: a texture is named by a 32-bit number, the other
        // objects by an address. Reading the wrong width would shift the length and the characters
        // after it.
        if (id == kGfxCmdSetTextureDebugName)
            texture = r.U32();
        else
            object = r.Ptr();
        const uint32_t length = r.U32();
        const char* name = r.Chars(length);
        if (id == kGfxCmdSetTextureDebugName)
            d.SetTextureDebugName(static_cast<TextureID>(texture), name);
        else if (id == kGfxCmdSetRenderSurfaceDebugName)
            d.SetRenderSurfaceDebugName(RealSurface(object), name);
        else if (id == kGfxCmdSetBufferDebugName)
            d.SetBufferDebugName(RealBuffer(object), name);
        else
            d.SetGpuProgramDebugName(static_cast<GpuProgram*>(object), name);
        break;
    }
    default:
        OnCommandNotHandled(GetLastCommand(), static_cast<int>(id), reader);
        break;
    }
    if (release)
        reader->ReadReleaseData();
}

// Geometry jobs, dynamic batching, draw statistics and shared-data releases.
void GfxDeviceWorker::ExecuteGeometry(uint32_t id, BlockingRingBuffer* reader)
{
    GfxCommandReader r(*reader, id);
    GfxDevice& d = *m_Device;
    bool release = false;
    switch (id)
    {
    // The geometry jobs of the client's fences live in the real device's
    // table, reached directly (the fences are not the real device's).
    case kGfxCmdSyncAllGeometryJobs:
        // The table may still be reading instructions handed over by earlier schedule commands, so
        // it is synchronized before the space is given back below.
        d.GetGeometryJobTable().SyncAllJobs(d);
        release = true;
        break;
    case kGfxCmdSyncGeometryJob:
        d.GetGeometryJobTable().SyncJob(d, r.U32());
        break;
    case kGfxCmdScheduleGeometryJobs:
    case kGfxCmdScheduleDynamicVBOGeometryJobs:
    {
        // Both commands begin with the function, the count and the instructions. Only the one for
        // the dynamic vertex buffer goes on with a topology and a chunk handle, which are
        // therefore read inside its branch.
        GeometryJobFunc function = reinterpret_cast<GeometryJobFunc>(r.Ptr());
        const uint32_t count = r.U32();
        const GeometryJobInstruction* jobs = static_cast<const GeometryJobInstruction*>(r.Array(count));
        if (id == kGfxCmdScheduleGeometryJobs)
            d.GetGeometryJobTable().ScheduleJobs(d, function, jobs, static_cast<int>(count), true);
        else
        {
            const GfxPrimitiveType topology = static_cast<GfxPrimitiveType>(r.I32());
            DynamicVBOChunkHandle chunk;
            // The handle travels as 24 raw bytes, so a change to its layout has to be made here
            // and at the writer together.
            std::memcpy(static_cast<void*>(&chunk), r.Opaque(), 24);
            d.ScheduleDynamicVBOGeometryJobs(function, jobs, static_cast<int>(count), topology, chunk);
        }
        release = true;
        break;
    }
    case kGfxCmdBeginDynamicBatching:
    {
        r.BeginRecord();
        VertexChannelBindings pass;
        // The bindings are copied into an object of their own, so the device does not depend on
        // the reader's memory for them.
        std::memcpy(static_cast<void*>(&pass), r.Opaque(), sizeof(pass));
        const uint32_t channelMask = static_cast<uint32_t>(r.I32());
        const uint32_t vertexStride = static_cast<uint32_t>(r.I32());
        // The payload names the client's declaration; the device must be given the real one, which
        // exists once kGfxCmdGetVertexDeclaration has run for it.
        VertexDeclaration* declaration = RealDeclaration(r.Ptr());
        const uint64_t vertexCount = r.U64();
        const uint64_t indexCount = r.U64();
        const int topology = r.I32();
        d.BeginDynamicBatching(pass, channelMask, vertexStride, declaration, static_cast<size_t>(vertexCount),
                               static_cast<size_t>(indexCount), static_cast<GfxPrimitiveType>(topology));
        break;
    }
    case kGfxCmdAddBatchingStats:
    case kGfxCmdAddDrawCallStats:
    {
        r.BeginRecord();
        const int primitives = r.I32();
        const int vertices = r.I32();
        const int objects = r.I32();
        if (id == kGfxCmdAddBatchingStats)
            d.AddBatchingStats(primitives, vertices, objects);
        else
            d.AddDrawCallStats(primitives, vertices, objects);
        release = true;
        break;
    }
    case kGfxCmdDynamicBatchMesh:
    {
        r.BeginRecord();
        Matrix4x4f world(r.Matrix());
        const VertexData* vertices;
        // The item holds the address of the vertex data, not the data, and the indices below are
        // named by address too. Their owner must keep both until this command has run. A reference
        // dropped by a kGfxCmdReleaseSharedMeshData further down the stream satisfies this, since
        // commands run in order.
        std::memcpy(&vertices, r.Opaque(), sizeof(vertices));
        const uint32_t firstVertex = static_cast<uint32_t>(r.I32());
        const uint32_t vertexCount = static_cast<uint32_t>(r.I32());
        const uint64_t indices = r.U64();
        const uint32_t indexCount = static_cast<uint32_t>(r.I32());
        const uint32_t transformFlags = static_cast<uint32_t>(r.I32());
        d.DynamicBatchMesh(world, *vertices, firstVertex, vertexCount,
                           reinterpret_cast<const uint16_t*>(static_cast<uintptr_t>(indices)), indexCount,
                           transformFlags);
        release = true;
        break;
    }
    case kGfxCmdEndDynamicBatching:
        d.EndDynamicBatching(r.I32());
        release = true;
        break;
    case kGfxCmdAddSetPassCallStat:
        d.AddSetPassCallStat();
        break;
    case kGfxCmdReleaseSharedMeshData:
        // Dropping the reference from within the stream keeps the object alive for the commands
        // before this one. The three release commands differ only in the memory label, which must
        // suit the kind of object.
        static_cast<ThreadSharedObject*>(r.Ptr())->Release(kMemVertexData);
        break;
    case kGfxCmdReleaseSharedTextureData:
        static_cast<ThreadSharedObject*>(r.Ptr())->Release(kMemTexture);
        break;
    case kGfxCmdReleaseAsyncCommandArg:
        static_cast<ThreadSharedObject*>(r.Ptr())->Release(kMemTempJobAlloc);
        break;
    default:
        OnCommandNotHandled(GetLastCommand(), static_cast<int>(id), reader);
        break;
    }
    if (release)
        reader->ReadReleaseData();
}

// GPU skinning and its pose buffers.
void GfxDeviceWorker::ExecuteSkinning(uint32_t id, BlockingRingBuffer* reader)
{
    GfxCommandReader r(*reader, id);
    GfxDevice& d = *m_Device;
    bool release = false;
    switch (id)
    {
    case kGfxCmdCreateGPUSkinPoseBuffer:
    {
        // The proxy exists before its real buffer does: the client creates it and can name it in
        // further commands at once, and this command fills in the real one.
        ThreadedGPUSkinPoseBuffer* proxy = static_cast<ThreadedGPUSkinPoseBuffer*>(r.Ptr());
        proxy->realPoseBuffer = d.CreateGPUSkinPoseBuffer();
        break;
    }
    case kGfxCmdDeleteGPUSkinPoseBuffer:
    {
        ThreadedGPUSkinPoseBuffer* proxy = static_cast<ThreadedGPUSkinPoseBuffer*>(r.Ptr());
        // The real buffer goes first, because its pointer is stored in the proxy. The proxy is
        // destroyed here and not by the client, since commands written earlier may still name it;
        // the client must not touch it after writing this command.
        if (proxy->realPoseBuffer != nullptr)
            d.DeleteGPUSkinPoseBuffer(proxy->realPoseBuffer);
        proxy->~ThreadedGPUSkinPoseBuffer();
        MemoryManagerFree(proxy, kMemGfxThread);
        break;
    }
    case kGfxCmdUpdateSkinPoseBuffer:
    {
        ThreadedGPUSkinPoseBuffer* proxy = static_cast<ThreadedGPUSkinPoseBuffer*>(r.Ptr());
        const uint32_t bones = r.U32();
        r.Variable('D');
        // Each matrix takes 64 bytes, so 50 bones make a block of 3200. The product is formed in
        // size_t so that it does not wrap at 32 bits where size_t is wider. The proxy and the
        // count are already in locals, because ReadDataBlock may release the bytes they came from.
        const void* block = ReadDataBlock(reader, static_cast<size_t>(bones) * 64, false);
        d.UpdateSkinPoseBuffer(proxy->realPoseBuffer, static_cast<const Matrix4x4f*>(block),
                               static_cast<int>(bones));
        release = true;
        break;
    }
    case kGfxCmdSkinOnGPU:
    {
        // The first 8 bytes of the source description name the caller's
        // skinning description, which stays valid until the call is made.
        r.BeginRecord();
        const GPUSkinningInfo* info = Field<const GPUSkinningInfo*>(r.Opaque(), 0);
        // These six values repeat nothing the call needs: it works from the description behind
        // info. They are read so that the flag after them is found.
        r.Ptr();
        r.Ptr();
        r.Ptr();
        r.I32();
        r.I32();
        r.I32();
        const bool runNow = r.ByteFlag();
        // Without a description no skinning is done, but the payload has been read and its space
        // is released as usual.
        if (info != nullptr)
            d.SkinOnGPU(RealSkinningInfo(*info), runNow);
        release = true;
        break;
    }
    default:
        OnCommandNotHandled(GetLastCommand(), static_cast<int>(id), reader);
        break;
    }
    if (release)
        reader->ReadReleaseData();
}

// Buffers, vertex declarations and the dynamic vertex buffer's chunks.
void GfxDeviceWorker::ExecuteBuffers(uint32_t id, BlockingRingBuffer* reader)
{
    GfxCommandReader r(*reader, id);
    GfxDevice& d = *m_Device;
    bool release = false;
    switch (id)
    {
    case kGfxCmdCreateIndexBuffer:
        // The client's proxy receives the real buffer here; commands that follow in the stream
        // reach it through the same proxy.
        static_cast<ThreadedBuffer*>(r.Ptr())->realBuffer = d.CreateIndexBuffer();
        break;
    case kGfxCmdCreateVertexBuffer:
        static_cast<ThreadedBuffer*>(r.Ptr())->realBuffer = d.CreateVertexBuffer();
        break;
    case kGfxCmdDeleteBuffer:
    {
        // Unlike the client, the worker knows that no earlier command still needs the proxy, so
        // the proxy's memory is freed here once the real buffer is gone.
        ThreadedBuffer* proxy = static_cast<ThreadedBuffer*>(r.Ptr());
        d.DeleteBuffer(proxy->realBuffer);
        proxy->~ThreadedBuffer();
        MemoryManagerFree(proxy, kMemGfxThread);
        break;
    }
    case kGfxCmdUpdateBuffer:
    {
        r.BeginRecord();
        ThreadedBuffer* proxy = static_cast<ThreadedBuffer*>(r.Ptr());
        const int usage = r.I32();
        const int value = r.I32();
        const uint64_t size = r.U64();
        const uint32_t flags = r.U32();
        const bool hasData = r.U32() != 0;
        r.Variable('D');
        // Three forms are possible. Without data nothing more is in the stream and the device gets
        // null. With data and the lowest flag bit set, only an address follows, and the memory
        // behind it must still be valid now. With the bit clear the bytes themselves follow, in
        // place or through m_Scratch, depending on their size.
        const void* data =
            hasData ? ReadDataBlock(reader, static_cast<size_t>(size), (flags & 1) != 0) : nullptr;
        d.UpdateBuffer(proxy->realBuffer, usage, value, static_cast<size_t>(size), data, flags);
        release = true;
        break;
    }
    case kGfxCmdEndBufferWrite:
    {
        r.BeginRecord();
        ThreadedBuffer* proxy = static_cast<ThreadedBuffer*>(r.Ptr());
        const uint64_t offset = r.U64();
        const uint64_t size = r.U64();
        r.Variable('D');
        // The block is taken out of the stream before the range is checked, so a refused write
        // leaves the reader at the next command.
        const void* block = ReadDataBlock(reader, static_cast<size_t>(size), false);
        GfxBuffer* real = proxy->realBuffer;
        // A proxy without a real buffer counts as a buffer of size 0, so a write with any bytes in
        // it is refused below.
        const uint64_t bufferSize = real != nullptr ? real->size : 0;
        release = true;
        // The sum alone could wrap: an offset of 2^64 - 16 with a size of 32 adds up to 16 and
        // would pass for a buffer of 1024 bytes. The test of the offset by itself refuses it.
        if (offset + size > bufferSize || offset > bufferSize || size > bufferSize)
        {
            ErrorString("Illegal offset/size in BeginBufferWrite()");
            break;
        }
        void* destination = d.BeginBufferWrite(real, static_cast<size_t>(offset), static_cast<size_t>(size));
        // When the device offers no memory there is nothing to copy into, and EndBufferWrite is
        // not called for a write that did not begin.
        if (destination == nullptr)
            break;
        std::memcpy(destination, block, static_cast<size_t>(size));
        d.EndBufferWrite(real, static_cast<size_t>(size));
        break;
    }
    case kGfxCmdGetVertexDeclaration:
    {
        ThreadedVertexDeclaration* proxy = static_cast<ThreadedVertexDeclaration*>(r.Ptr());
        VertexChannelsLayout layout;
        // The layout is copied out of the item into a real object, as the item is only raw bytes
        // in the reader's memory.
        std::memcpy(static_cast<void*>(&layout), r.Opaque(), sizeof(layout));
        proxy->realDeclaration = d.GetVertexDeclaration(layout);
        break;
    }
    case kGfxCmdDynamicVBOChunkFill:
    {
        DynamicVBO& vbo = d.GetDynamicVBO();
        // Copied out: the record is released before the chunk is read.
        const GfxChunkFillRecord* record = static_cast<const GfxChunkFillRecord*>(
            reader->ReserveRead(sizeof(GfxChunkFillRecord), alignof(GfxChunkFillRecord)));
        const uint32_t stride = record->stride;
        const uint32_t vertexCount = record->vertexCount;
        const uint32_t indexCount = record->indexCount;
        const GfxPrimitiveType topology = static_cast<GfxPrimitiveType>(record->topology);
        DynamicVBOChunkHandle handle = record->handle;
        // The vertices and indices may be larger than what is free in the ring, so the record's
        // space goes back to the writer before they are streamed.
        reader->ReadReleaseData();
        const bool filled = vbo.GetChunk(stride, vertexCount, indexCount, topology, handle);
        // With both pointers null the data is still read but dropped. Skipping it would make the
        // loop take vertex bytes for the next command.
        if (!filled)
            handle.vertexPointer = handle.indexPointer = nullptr;
        const uint32_t chunk = GetGfxStreamChunkSize(*reader);
        // The data goes straight into the chunk without a copy in between. With a stride of 32,
        // 100 vertices and 150 indices, 3200 bytes are read and then 300, at two bytes an index.
        // An empty part has nothing in the stream, so it is not asked for.
        if (vertexCount != 0)
            ReadStreamed(reader, handle.vertexPointer, stride * vertexCount, chunk);
        if (indexCount != 0)
            ReadStreamed(reader, handle.indexPointer, indexCount * 2u, chunk);
        // Only a chunk that was obtained is handed back, after both parts are in place.
        if (filled)
            vbo.ReleaseChunk(handle, vertexCount, indexCount);
        break;
    }
    case kGfxCmdDynamicVBODrawChunk:
    {
        DynamicVBO& vbo = d.GetDynamicVBO();
        const GfxChunkDrawRecord* record = static_cast<const GfxChunkDrawRecord*>(
            reader->ReserveRead(sizeof(GfxChunkDrawRecord), alignof(GfxChunkDrawRecord)));
        VertexChannelBindings bindings;
        static_assert(sizeof(bindings) == sizeof(record->bindings));
        std::memcpy(static_cast<void*>(&bindings), record->bindings, sizeof(bindings));
        // Copied to a local so that the call can take its address; a record without a range passes
        // null instead. The handle is still read from the record, which is why the space is
        // released only after the draw.
        const ChunkDrawRange range = record->range;
        vbo.DrawChunk(record->handle, bindings, record->channelMask, RealDeclaration(record->declaration),
                      record->hasRange != 0 ? &range : nullptr);
        release = true;
        break;
    }
    case kGfxCmdDynamicVBOEndFrame:
        d.DynamicVBOEndFrame(static_cast<uint16_t>(r.U32()));
        release = true;
        break;
    default:
        OnCommandNotHandled(GetLastCommand(), static_cast<int>(id), reader);
        break;
    }
    if (release)
        reader->ReadReleaseData();
}

// Render surfaces, render targets, resolves and grabs.
void GfxDeviceWorker::ExecuteRenderTargets(uint32_t id, BlockingRingBuffer* reader)
{
    GfxCommandReader r(*reader, id);
    GfxDevice& d = *m_Device;
    bool release = false;
    switch (id)
    {
    case kGfxCmdCreateColorRenderSurfacePlatform:
    case kGfxCmdCreateDepthRenderSurfacePlatform:
    {
        ClientRenderSurface* record = static_cast<ClientRenderSurface*>(r.Ptr());
        const int format = r.I32();
        RenderSurfaceBase* real = record->realSurface;
        // The client has described the surface in its own record, and that description is copied
        // over the real surface before the device creates it. Only the base part is written, so
        // anything a device's surface type adds behind the base is left alone. The real surface
        // must have been allocated by an earlier command.
        std::memcpy(static_cast<void*>(real), static_cast<const RenderSurfaceBase*>(record),
                    sizeof(RenderSurfaceBase));
        const bool ok = id == kGfxCmdCreateColorRenderSurfacePlatform
                            ? d.CreateColorRenderSurfacePlatform(real, format)
                            : d.CreateDepthRenderSurfacePlatform(real, format);
        if (!ok)
        {
            // Both sides are marked: the real surface for the device, and the record because it is
            // the object the client holds.
            real->flags |= kSurfaceCreateFailed;
            record->flags |= kSurfaceCreateFailed;
        }
        release = true;
        break;
    }
    case kGfxCmdDestroyRenderSurfacePlatform:
        d.DestroyRenderSurfacePlatform(RealSurface(r.Ptr()));
        release = true;
        break;
    case kGfxCmdDiscardContents:
    {
        RenderSurfaceBase* real = RealSurface(r.Ptr());
        // The contents are discarded on the real surface; the client's record is not changed here.
        d.DiscardContents(real);
        release = true;
        break;
    }
    case kGfxCmdSetRenderTargets:
    {
        RenderSurfaceSetup setup;
        // Worked on as a copy, since the client's surfaces in it are replaced one by one by the
        // real ones.
        std::memcpy(&setup, r.Opaque(), sizeof(setup));
        for (int i = 0; i < setup.colorCount && i < kMaxColorRenderTargets; ++i)
        {
            // A colour entry that leads to no real surface stands for the back buffer, and so does
            // the depth below. The loop stops at the smaller of colorCount and the array's size;
            // entries beyond colorCount are not translated.
            RenderSurfaceBase* real = RealSurface(setup.color[i]);
            setup.color[i] = real != nullptr ? real : d.GetBackBufferColorSurface();
        }
        RenderSurfaceBase* depth = RealSurface(setup.depth);
        setup.depth = depth != nullptr ? depth : d.GetBackBufferDepthSurface();
        d.SetRenderTargets(setup);
        release = true;
        break;
    }
    case kGfxCmdResolveColorSurface:
    {
        // The source is read before the call and the destination inside it, which fixes their
        // order in the payload.
        RenderSurfaceBase* source = RealSurface(r.Ptr());
        d.ResolveColorSurface(source, RealSurface(r.Ptr()));
        release = true;
        break;
    }
    case kGfxCmdResolveDepthIntoTexture:
    {
        r.BeginRecord();
        RenderSurfaceBase* color = RealSurface(r.Ptr());
        d.ResolveDepthIntoTexture(color, RealSurface(r.Ptr()));
        release = true;
        break;
    }
    case kGfxCmdSetRenderSurfaceHint:
    {
        r.BeginRecord();
        RenderSurfaceBase* surface = RealSurface(r.Ptr());
        const int first = r.I32();
        d.SetRenderSurfaceHint(surface, first, r.I32());
        release = true;
        break;
    }
    case kGfxCmdGrabIntoRenderTexture:
    {
        r.BeginRecord();
        RenderSurfaceBase* color = RealSurface(r.Ptr());
        RenderSurfaceBase* depth = RealSurface(r.Ptr());
        const int x = r.I32();
        const int y = r.I32();
        const int w = r.I32();
        d.GrabIntoRenderTexture(color, depth, x, y, w, r.I32());
        release = true;
        break;
    }
    case kGfxCmdAllocRenderSurface:
    {
        ClientRenderSurface* record = static_cast<ClientRenderSurface*>(r.Ptr());
        // From here on RealSurface finds a real surface behind the record. The create commands
        // copy the description into it, so they have to come later in the stream.
        record->realSurface = d.AllocRenderSurface(r.ByteFlag());
        release = true;
        break;
    }
    case kGfxCmdCopyRenderSurface:
    {
        RenderSurfaceBase* destination = RealSurface(r.Ptr());
        d.CopyRenderSurface(destination, RealSurface(r.Ptr()));
        release = true;
        break;
    }
    case kGfxCmdDeallocRenderSurface:
    {
        ClientRenderSurface* record = static_cast<ClientRenderSurface*>(r.Ptr());
        // A record may arrive without a real surface, and then only its own memory is freed. That
        // happens here because commands before this one may still have named the record.
        if (record->realSurface != nullptr)
            d.DeallocRenderSurface(record->realSurface);
        MemoryManagerFree(record, kMemGfxDevice);
        release = true;
        break;
    }
    case kGfxCmdSetBackBufferColorDepthSurface:
    {
        RenderSurfaceBase* color = RealSurface(r.Ptr());
        d.SetBackBufferColorDepthSurface(color, RealSurface(r.Ptr()));
        break;
    }
    default:
        OnCommandNotHandled(GetLastCommand(), static_cast<int>(id), reader);
        break;
    }
    if (release)
        reader->ReadReleaseData();
}

// Display surfaces and framebuffers.
void GfxDeviceWorker::ExecuteDisplay(uint32_t id, BlockingRingBuffer* reader)
{
    GfxCommandReader r(*reader, id);
    GfxDevice& d = *m_Device;
    bool release = false;
    switch (id)
    {
    case kGfxCmdWrapDisplaySurface:
    {
        ClientRenderSurface* record = static_cast<ClientRenderSurface*>(r.Ptr());
        const bool color = r.ByteFlag();
        const uint32_t texture = r.U32();
        const uint32_t renderbuffer = r.U32();
        const uint32_t format = r.U32();
        DisplaySurfaceDesc desc;
        std::memcpy(&desc, r.Opaque(), sizeof(desc));
        // The record's present surface goes in and the device's answer replaces it. Later commands
        // name the record and not the surface, so they pick up the new one without being told.
        record->realSurface =
            d.WrapDisplaySurface(record->realSurface, color, texture, renderbuffer, format, desc);
        release = true;
        break;
    }
    case kGfxCmdUpdateDummyDisplaySurface:
    {
        ClientRenderSurface* record = static_cast<ClientRenderSurface*>(r.Ptr());
        const bool color = r.ByteFlag();
        DisplaySurfaceDesc desc;
        std::memcpy(&desc, r.Opaque(), sizeof(desc));
        // The same exchange as for a wrapped surface: the old pointer is passed in and must not be
        // used once the result is stored.
        record->realSurface = d.UpdateDummyDisplaySurface(record->realSurface, color, desc);
        release = true;
        break;
    }
    case kGfxCmdDestroyDisplaySurface:
    {
        ClientRenderSurface* record = static_cast<ClientRenderSurface*>(r.Ptr());
        if (record->realSurface != nullptr)
            d.DestroyDisplaySurface(record->realSurface);
        // Freed last, after the real surface has been read out of it. The client gave up the
        // record when it wrote this command.
        MemoryManagerFree(record, kMemGfxDevice);
        release = true;
        break;
    }
    case kGfxCmdRegisterDisplayFramebuffer:
    {
        RenderSurfaceBase* color = RealSurface(r.Ptr());
        RenderSurfaceBase* depth = RealSurface(r.Ptr());
        d.RegisterDisplayFramebuffer(color, depth, r.U32());
        break;
    }
    case kGfxCmdBindDisplayFramebuffer:
    {
        const int kind = r.I32();
        d.BindDisplayFramebuffer(kind, r.U32());
        break;
    }
    case kGfxCmdBlitToDisplaySurface:
    {
        // Three surfaces are read in a row, so the first two need locals; only the last may be
        // read inside the call.
        RenderSurfaceBase* source = RealSurface(r.Ptr());
        RenderSurfaceBase* color = RealSurface(r.Ptr());
        d.BlitToDisplaySurface(source, color, RealSurface(r.Ptr()));
        release = true;
        break;
    }
    case kGfxCmdWrapMetalDisplaySurface:
    case kGfxCmdWrapMetalDepthDisplaySurface:
    {
        ClientRenderSurface* record = static_cast<ClientRenderSurface*>(r.Ptr());
        // Both pointers are passed to the device untouched. The colour and the depth command share
        // this payload and differ only in the device method they call.
        void* first = r.Ptr();
        void* second = r.Ptr();
        DisplaySurfaceDesc desc;
        std::memcpy(&desc, r.Opaque(), sizeof(desc));
        record->realSurface = id == kGfxCmdWrapMetalDisplaySurface
                                  ? d.WrapMetalDisplaySurface(record->realSurface, first, second, desc)
                                  : d.WrapMetalDepthDisplaySurface(record->realSurface, first, second, desc);
        release = true;
        break;
    }
    default:
        OnCommandNotHandled(GetLastCommand(), static_cast<int>(id), reader);
        break;
    }
    if (release)
        reader->ReadReleaseData();
}

// Native textures, texture uploads and storage, asynchronous uploads.
void GfxDeviceWorker::ExecuteTextures(uint32_t id, BlockingRingBuffer* reader)
{
    GfxCommandReader r(*reader, id);
    GfxDevice& d = *m_Device;
    bool release = false;
    switch (id)
    {
    case kGfxCmdRegisterNativeTexture:
    {
        r.BeginRecord();
        const TextureID texture = static_cast<TextureID>(r.U32());
        const uint64_t native = r.U64();
        const int dimension = r.I32();
        // The payload closes with one more byte, which is read to complete the command.
        r.Byte();
        d.RegisterNativeTexture(texture, reinterpret_cast<void*>(static_cast<uintptr_t>(native)), dimension);
        break;
    }
    case kGfxCmdUnregisterNativeTexture:
        d.UnregisterNativeTexture(static_cast<TextureID>(r.U32()));
        break;
    case kGfxCmdUploadTexture2D:
    case kGfxCmdUploadTextureSubData2D:
    case kGfxCmdUploadTextureCube:
    case kGfxCmdUploadTexture3D:
    {
        // The four uploads share this code although their payloads differ in length: 10 words for
        // a 2D texture, 9 for a part of one, 8 for a cube or a 3D texture. Only that many entries
        // of v are filled, and each call below uses none beyond them.
        const int words = id == kGfxCmdUploadTexture2D ? 10 : id == kGfxCmdUploadTextureSubData2D ? 9 : 8;
        const void* rec = r.BeginRecord();
        uint32_t v[10];
        for (int i = 0; i < words; ++i)
            v[i] = r.U32();
        (void)rec;
        r.Variable('D');
        // The byte count is word 2 for a 2D texture, whose payload has one more value ahead of it,
        // and word 1 for the others.
        const int sizeIndex = id == kGfxCmdUploadTexture2D ? 2 : 1;
        // The lowest bit of the flags says that the stream holds an address instead of the bytes.
        // The flags are word 7 for 2D and 3D textures and word 6 for cubes; an upload of a part
        // has no such form.
        const bool byAddress = (id == kGfxCmdUploadTexture2D && (v[7] & 1) != 0) ||
                               (id == kGfxCmdUploadTextureCube && (v[6] & 1) != 0) ||
                               (id == kGfxCmdUploadTexture3D && (v[7] & 1) != 0);
        const uint8_t* data = static_cast<const uint8_t*>(ReadDataBlock(reader, v[sizeIndex], byAddress));
        // A signed view of the same words, for the parameters the device takes as int. Sizes and
        // flags are passed from v and stay unsigned.
        const int* a = reinterpret_cast<const int*>(v);
        if (id == kGfxCmdUploadTexture2D)
            d.UploadTexture2D(a[0], a[1], data, v[2], a[3], a[4], a[5], a[6], v[7], a[8], a[9]);
        else if (id == kGfxCmdUploadTextureSubData2D)
            d.UploadTextureSubData2D(a[0], data, v[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8]);
        else if (id == kGfxCmdUploadTextureCube)
            d.UploadTextureCube(a[0], data, v[1], a[2], a[3], a[4], a[5], v[6], a[7]);
        else
            d.UploadTexture3D(a[0], data, v[1], a[2], a[3], a[4], a[5], a[6], v[7]);
        // The upload is over, so data is no longer needed, whether it lay in the ring or in
        // m_Scratch. The scratch memory is returned as well, because one large texture would
        // otherwise keep its size allocated.
        reader->ReadReleaseData();
        ReleaseScratch();
        break;
    }
    case kGfxCmdDeleteTexture:
        d.DeleteTexture(static_cast<TextureID>(r.U32()));
        release = true;
        break;
    case kGfxCmdAllocateTexture2DStorage:
    {
        r.BeginRecord();
        int a[6];
        for (int i = 0; i < 6; ++i)
            a[i] = r.I32();
        void* slot = r.Ptr();
        const std::pair<int, int> result = d.AllocateTexture2DStorage(a[0], a[1], a[2], a[3], a[4], a[5]);
        // The answer is written as two 32-bit integers, first then second, so the slot must have
        // room for eight bytes. Without a slot the result is dropped, but the writer still gets
        // its reply.
        const int32_t pair[2] = {result.first, result.second};
        if (slot != nullptr)
            std::memcpy(slot, pair, sizeof(pair));
        reader->ReadReleaseData();
        m_Reply.Signal();
        break;
    }
    case kGfxCmdUploadTexture2DRegion:
    {
        r.BeginRecord();
        uint32_t v[8];
        for (int i = 0; i < 8; ++i)
            v[i] = r.U32();
        r.Variable('D');
        // Word 7 is the byte count. At zero no block follows in the stream and the device gets
        // null in place of the data; otherwise the bytes are in the stream, never behind an
        // address.
        const uint8_t* data =
            v[7] != 0 ? static_cast<const uint8_t*>(ReadDataBlock(reader, v[7], false)) : nullptr;
        const int* a = reinterpret_cast<const int*>(v);
        d.UploadTexture2DRegion(a[0], a[1], a[2], a[3], a[4], a[5], a[6], data, v[7]);
        reader->ReadReleaseData();
        ReleaseScratch();
        break;
    }
    case kGfxCmdAsyncResourceUpload:
    {
        const int slice = r.I32();
        d.AsyncResourceUpload(slice, r.I32());
        break;
    }
    case kGfxCmdSyncAsyncResourceUpload:
    {
        const int slice = static_cast<int>(r.U32());
        const void* fence = r.Opaque();
        // The item holds two 64-bit values: an address in the first eight bytes and, in the next
        // eight, a number of which the low 32 bits are passed on.
        const uint64_t first = Field<uint64_t>(fence, 0);
        const uint64_t second = Field<uint64_t>(fence, 8);
        d.SyncAsyncResourceUpload(slice, reinterpret_cast<AsyncUploadCommand*>(static_cast<uintptr_t>(first)),
                                  static_cast<uint32_t>(second), r.I32());
        break;
    }
    default:
        OnCommandNotHandled(GetLastCommand(), static_cast<int>(id), reader);
        break;
    }
    if (release)
        reader->ReadReleaseData();
}

// Immediate-mode geometry.
void GfxDeviceWorker::ExecuteImmediate(uint32_t id, BlockingRingBuffer* reader)
{
    GfxCommandReader r(*reader, id);
    GfxDevice& d = *m_Device;
    bool release = false;
    switch (id)
    {
    case kGfxCmdImmediateVertex:
    case kGfxCmdImmediateNormal:
    case kGfxCmdImmediateTexCoordAll:
    {
        // Vertices, normals and texture coordinates for all units carry the same three floats, so
        // they are read once and the identifier picks the call.
        const float x = r.F32();
        const float y = r.F32();
        const float z = r.F32();
        if (id == kGfxCmdImmediateVertex)
            d.ImmediateVertex(x, y, z);
        else if (id == kGfxCmdImmediateNormal)
            d.ImmediateNormal(x, y, z);
        else
            d.ImmediateTexCoordAll(x, y, z);
        release = true;
        break;
    }
    case kGfxCmdImmediateColor:
    {
        const float red = r.F32();
        const float green = r.F32();
        const float blue = r.F32();
        // The fourth component is the only read left, so it can stand in the call.
        d.ImmediateColor(red, green, blue, r.F32());
        release = true;
        break;
    }
    case kGfxCmdImmediateTexCoord:
    {
        const int unit = r.I32();
        const float x = r.F32();
        const float y = r.F32();
        // The unit comes first in the payload, ahead of the three coordinates, and is kept in a
        // local for the same reason of order.
        d.ImmediateTexCoord(unit, x, y, r.F32());
        release = true;
        break;
    }
    case kGfxCmdImmediateBegin:
    {
        r.BeginRecord();
        const GfxPrimitiveType topology = static_cast<GfxPrimitiveType>(r.U32());
        const bool has = r.Byte() != 0;
        r.Byte();
        r.Byte();
        r.Byte();
        const VertexChannelBindings* bindings = nullptr;
        // The item for the bindings is always in the payload, and the flag tells whether it means
        // anything. If it does, the device gets a pointer into the reader's memory, to be used
        // during the call; if not, the item is passed over and the pointer stays null.
        if (has)
            bindings = static_cast<const VertexChannelBindings*>(r.Opaque());
        else
            r.SkipItem();
        d.ImmediateBegin(topology, bindings);
        break;
    }
    case kGfxCmdImmediateEnd:
        d.ImmediateEnd();
        release = true;
        break;
    default:
        OnCommandNotHandled(GetLastCommand(), static_cast<int>(id), reader);
        break;
    }
    if (release)
        reader->ReadReleaseData();
}

// Compute buffers, compute programs and constant buffers: the commands
// that carry their data.
void GfxDeviceWorker::ExecuteComputeData(uint32_t id, BlockingRingBuffer* reader)
{
    GfxCommandReader r(*reader, id);
    GfxDevice& d = *m_Device;
    bool release = false;
    switch (id)
    {
    case kGfxCmdSetComputeBufferData:
    case kGfxCmdCreateComputeProgram:
    {
        // The two commands differ only in their first field, an address for a new program and a
        // number for a buffer. The variable that does not apply stays null or 0 and is not used
        // below.
        void* first = id == kGfxCmdSetComputeBufferData ? nullptr : r.Ptr();
        const int bufferID = id == kGfxCmdSetComputeBufferData ? r.I32() : 0;
        const uint64_t size = r.U64();
        r.Variable('S');
        // The data always goes through m_Scratch here, whatever its size, so the device sees one
        // continuous block. The vector keeps its memory for the next command.
        m_Scratch.resize(static_cast<size_t>(size));
        reader->ReadStreamingData(m_Scratch.data(), static_cast<uint32_t>(size), 4,
                                  GetGfxStreamChunkSize(*reader));
        if (id == kGfxCmdSetComputeBufferData)
            d.SetComputeBufferData(bufferID, m_Scratch.data(), static_cast<size_t>(size));
        else
            static_cast<ComputeProgramBox*>(first)->realHandle = reinterpret_cast<uintptr_t>(
                d.CreateComputeProgram(m_Scratch.data(), static_cast<size_t>(size)));
        break;
    }
    case kGfxCmdGetComputeBufferData:
    {
        const int bufferID = r.I32();
        const uint64_t size = r.U64();
        void* destination = r.Ptr();
        // The device writes directly into the waiting writer's memory, so the copy must be
        // complete before the reply lets the writer go on.
        d.GetComputeBufferData(bufferID, destination, static_cast<size_t>(size));
        reader->ReadReleaseData();
        m_Reply.Signal();
        break;
    }
    case kGfxCmdCopyComputeBufferCount:
    {
        const int source = r.I32();
        const int destination = r.I32();
        d.CopyComputeBufferCount(source, destination, r.I32());
        break;
    }
    case kGfxCmdCreateComputeConstantBuffers:
    case kGfxCmdDestroyComputeConstantBuffers:
    {
        const uint32_t count = r.U32();
        ComputeConstantBufferBox* const* boxes =
            static_cast<ComputeConstantBufferBox* const*>(r.Array(count));
        // Tested after the array has been read, so a refused command leaves the reader in the
        // right place. The arrays below have kMaxComputeEntries elements, and 16 buffers still
        // pass.
        if (count > kMaxComputeEntries)
        {
            ErrorString("Compute constant buffers: too many buffers");
            release = true;
            break;
        }
        ConstantBufferHandle handles[kMaxComputeEntries] = {};
        if (id == kGfxCmdCreateComputeConstantBuffers)
        {
            uint32_t sizes[kMaxComputeEntries] = {};
            // A null box keeps its place with size 0, so the handles that come back match the
            // boxes by index: for a box, a null and another box, handles 0 and 2 are stored and
            // handle 1 is ignored.
            for (uint32_t i = 0; i < count; ++i)
                sizes[i] = boxes[i] != nullptr ? static_cast<uint32_t>(boxes[i]->size) : 0;
            d.CreateComputeConstantBuffers(static_cast<int>(count), sizes, handles);
            for (uint32_t i = 0; i < count; ++i)
                if (boxes[i] != nullptr)
                    boxes[i]->realHandle = reinterpret_cast<uintptr_t>(handles[i]);
        }
        else
        {
            for (uint32_t i = 0; i < count; ++i)
            {
                if (boxes[i] == nullptr)
                    continue;
                // The handle is taken out before the box that holds it is freed. The device call
                // after the loop works from the copied handles alone, with null where there was no
                // box.
                handles[i] =
                    reinterpret_cast<ConstantBufferHandle>(static_cast<uintptr_t>(boxes[i]->realHandle));
                MemoryManagerFree(boxes[i], kMemGfxThread);
            }
            d.DestroyComputeConstantBuffers(static_cast<int>(count), handles);
        }
        release = true;
        break;
    }
    case kGfxCmdCreateComputeBuffer:
    {
        const int bufferID = r.I32();
        const uint64_t count = r.U64();
        const uint64_t stride = r.U64();
        d.CreateComputeBuffer(bufferID, static_cast<size_t>(count), static_cast<size_t>(stride), r.U32());
        break;
    }
    case kGfxCmdDestroyComputeBuffer:
        d.DestroyComputeBuffer(r.I32());
        break;
    case kGfxCmdUpdateComputeConstantBuffers:
    {
        const uint32_t count = r.U32();
        const uint32_t dirty = static_cast<uint32_t>(r.I32());
        const uint8_t* entries = static_cast<const uint8_t*>(r.Array(count));
        r.Variable('*');
        const uint64_t dataSize = reader->ReadValue<uint64_t>();
        m_Scratch.resize(static_cast<size_t>(dataSize));
        reader->ReadStreamingData(m_Scratch.data(), static_cast<uint32_t>(dataSize), 4,
                                  GetGfxStreamChunkSize(*reader));
        // Refused only after the data has been read as well, since the bytes that follow an
        // oversized list still belong to this command.
        if (count > kMaxComputeEntries)
        {
            ErrorString("Compute constant buffers: too many buffers");
            break;
        }
        ConstantBufferHandle handles[kMaxComputeEntries] = {};
        uint32_t sizes[kMaxComputeEntries] = {};
        uint32_t offsets[kMaxComputeEntries] = {};
        int binds[kMaxComputeEntries] = {};
        for (uint32_t i = 0; i < count; ++i)
        {
            // An entry takes 24 bytes: the box's address at 0, the size at 8, the offset at 12 and
            // the binding at 16. Entry 2 starts at 48 and so has its size at 56, its offset at 60
            // and its binding at 64.
            const ComputeConstantBufferBox* box = Field<const ComputeConstantBufferBox*>(entries, 24 * i);
            handles[i] = box != nullptr
                             ? reinterpret_cast<ConstantBufferHandle>(static_cast<uintptr_t>(box->realHandle))
                             : nullptr;
            sizes[i] = Field<uint32_t>(entries, 24 * i + 8);
            offsets[i] = Field<uint32_t>(entries, 24 * i + 12);
            binds[i] = Field<int32_t>(entries, 24 * i + 16);
        }
        d.UpdateComputeConstantBuffers(static_cast<int>(count), handles, dirty, m_Scratch.data(), sizes,
                                       offsets, binds);
        break;
    }
    default:
        OnCommandNotHandled(GetLastCommand(), static_cast<int>(id), reader);
        break;
    }
    if (release)
        reader->ReadReleaseData();
}

// Compute targets, resources, program resolution and dispatch.
void GfxDeviceWorker::ExecuteCompute(uint32_t id, BlockingRingBuffer* reader)
{
    GfxCommandReader r(*reader, id);
    GfxDevice& d = *m_Device;
    bool release = false;
    switch (id)
    {
    case kGfxCmdSetRandomWriteTargetTexture:
    {
        const int index = r.I32();
        d.SetRandomWriteTargetTexture(index, r.I32());
        break;
    }
    case kGfxCmdSetRandomWriteTargetBuffer:
    {
        const int index = r.I32();
        d.SetRandomWriteTargetBuffer(index, r.I32());
        break;
    }
    case kGfxCmdClearRandomWriteTargets:
        d.ClearRandomWriteTargets();
        break;
    case kGfxCmdDestroyComputeProgram:
    {
        ComputeProgramBox* box = static_cast<ComputeProgramBox*>(r.Ptr());
        // Read out first, because the box is freed below. The box belongs to the worker from this
        // command on.
        ComputeProgramHandle handle =
            reinterpret_cast<ComputeProgramHandle>(static_cast<uintptr_t>(box->realHandle));
        d.DestroyComputeProgram(handle);
        MemoryManagerFree(box, kMemGfxThread);
        break;
    }
    case kGfxCmdResolveComputeProgramResources:
    {
        r.BeginRecord();
        ComputeProgramHandle* handle = static_cast<ComputeProgramHandle*>(r.Ptr());
        const uint64_t kernel = r.U64();
        // These three values are read to complete the record; the call takes only the program and
        // the kernel.
        r.U64();
        r.U64();
        r.ByteFlag();
        // The payload gives the address where the handle is stored, and a null address is passed
        // on as a null program. The reply is sent in either case, as the writer is waiting for it.
        d.ResolveComputeProgramResources(handle != nullptr ? *handle : nullptr,
                                         reinterpret_cast<void*>(static_cast<uintptr_t>(kernel)));
        m_Reply.Signal();
        break;
    }
    case kGfxCmdReleaseComputeResourceHook:
    {
        void* address = r.Ptr();
        // What the device gets is the eight bytes found at the address, not the address itself. A
        // null address is not followed and gives 0.
        uint64_t value = 0;
        if (address != nullptr)
            std::memcpy(&value, address, sizeof(value));
        d.ReleaseComputeResourceHook(reinterpret_cast<void*>(static_cast<uintptr_t>(value)));
        break;
    }
    case kGfxCmdUpdateComputeResources:
    {
        // Four lists follow, each with its own count in front: 12 bytes a texture, 4 a sampler, 16
        // a buffer and 24 a write target. Two textures, one sampler, one buffer and no write
        // targets take 60 bytes, the four counts included. The lengths must agree with the
        // writer's, or the next identifier is read from the wrong place.
        r.Variable('*');
        const uint32_t textureCount = reader->ReadValue<uint32_t>();
        TextureID textures[kMaxComputeEntries] = {};
        // A list that is too long is still read to its end, but nothing of it is stored, so the
        // loop cannot write past the array.
        const bool textureFits = textureCount <= kMaxComputeEntries;
        for (uint32_t i = 0; i < textureCount; ++i)
        {
            const int32_t texture = reader->ReadValue<int32_t>();
            reader->ReadValue<int32_t>();
            reader->ReadValue<int32_t>();
            if (textureFits)
                textures[i] = texture;
        }
        const uint32_t samplerCount = reader->ReadValue<uint32_t>();
        for (uint32_t i = 0; i < samplerCount; ++i)
            reader->ReadValue<int32_t>();
        const uint32_t bufferCount = reader->ReadValue<uint32_t>();
        int buffers[kMaxComputeEntries] = {};
        const bool bufferFits = bufferCount <= kMaxComputeEntries;
        for (uint32_t i = 0; i < bufferCount; ++i)
        {
            const int32_t buffer = reader->ReadValue<int32_t>();
            reader->ReadValue<int32_t>();
            reader->ReserveRead(8, 4);
            if (bufferFits)
                buffers[i] = buffer;
        }
        const uint32_t writeCount = reader->ReadValue<uint32_t>();
        for (uint32_t i = 0; i < writeCount; ++i)
        {
            reader->ReserveRead(16, 4);
            reader->ReserveRead(8, 4);
        }
        // One oversized list refuses the whole command, so the device does not receive a partial
        // set. By now all four lists have been read and the stream can go on with the next
        // command.
        if (!textureFits || !bufferFits || samplerCount > kMaxComputeEntries ||
            writeCount > kMaxComputeEntries)
            ErrorString("UpdateComputeResources: too many entries");
        else
            d.UpdateComputeResources(static_cast<int>(textureCount), textures, static_cast<int>(bufferCount),
                                     buffers);
        release = true;
        break;
    }
    case kGfxCmdDispatchComputeProgram:
    {
        // The payload has the address of the handle and not its value: when the dispatch was
        // written, the command that creates the program may not have run yet. Reading it here, in
        // stream order, finds the finished handle.
        ComputeProgramHandle* handle = static_cast<ComputeProgramHandle*>(r.Ptr());
        const int x = r.I32();
        const int y = r.I32();
        d.DispatchComputeProgram(handle != nullptr ? *handle : nullptr, x, y, r.I32());
        break;
    }
    default:
        OnCommandNotHandled(GetLastCommand(), static_cast<int>(id), reader);
        break;
    }
    if (release)
        reader->ReadReleaseData();
}
