#include "Runtime/Gfx/Threaded/GfxDeviceWorker.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Math/Matrix4x4f.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Threads/BlockingRingBuffer.h"
#include "Runtime/Foundation/Threads/Thread.h"
#include "Runtime/Gfx/GfxDevice/DynamicVBO.h"
#include "Runtime/Gfx/GfxDevice/GfxDevice.h"
#include "Runtime/Gfx/GpuPrograms/VertexChannelBindings.h"
#include "Runtime/Gfx/Threaded/GfxCommandTable.h"
#include "Runtime/Gfx/Threaded/ThreadedDisplayList.h"
#include "Runtime/Gfx/Threaded/ThreadedResources.h"
#include "Runtime/Gfx/PropertySheet/ShaderPropertySheet.h"

namespace
{
std::atomic<int> s_LastCommand{0};

GfxBuffer* RealBuffer(void* proxy) { return proxy != nullptr ? static_cast<ThreadedBuffer*>(proxy)->realBuffer : nullptr; }

RenderSurfaceBase* RealSurface(void* record)
{
    return record != nullptr ? static_cast<ClientRenderSurface*>(record)->realSurface : nullptr;
}

VertexDeclaration* RealDeclaration(void* proxy)
{
    return proxy != nullptr ? static_cast<ThreadedVertexDeclaration*>(proxy)->realDeclaration : nullptr;
}

template <class T>
T Field(const void* record, size_t offset)
{
    T value;
    std::memcpy(&value, static_cast<const uint8_t*>(record) + offset, sizeof(T));
    return value;
}

template <class T>
void StoreSlot(void* slot, const T& value)
{
    if (slot != nullptr)
        std::memcpy(slot, &value, sizeof(T));
}
} // namespace

int GfxDeviceWorker::GetLastCommand() { return s_LastCommand.load(std::memory_order_relaxed); }
void GfxDeviceWorker::ResetLastCommand() { s_LastCommand.store(0, std::memory_order_relaxed); }

GfxDeviceWorker::GfxDeviceWorker(int count, BlockingRingBuffer* mainReader)
    : m_CurrentReader(mainReader), m_MainReader(mainReader), m_Count(count)
{
    m_ListReaders = new BlockingRingBuffer*[static_cast<size_t>(count)];
    m_ListStack = new ThreadedDisplayList*[static_cast<size_t>(count)];
    for (int i = 0; i < count; ++i)
    {
        void* memory = MemoryManagerAllocate(sizeof(BlockingRingBuffer), 64, kMemGfxThread, kAllocateOptionNone,
                                             __FILE__, __LINE__);
        m_ListReaders[i] = new (memory) BlockingRingBuffer();
        m_ListStack[i] = nullptr;
    }
}

GfxDeviceWorker::~GfxDeviceWorker()
{
    if (m_Thread != nullptr)
    {
        m_Thread->WaitForExit(true);
        delete m_Thread;
        m_Thread = nullptr;
    }
    if (m_Device != nullptr)
    {
        SetRealGfxDeviceThreadOwner();
        if (m_RegisteredAsReal)
            DestroyRealGfxDevice();
        else
            OrvexDelete(m_Device, kMemGfxDevice);
        m_Device = nullptr;
    }
    for (int i = 0; i < m_Count; ++i)
    {
        m_ListReaders[i]->~BlockingRingBuffer();
        MemoryManagerFree(m_ListReaders[i], kMemGfxThread);
    }
    delete[] m_ListReaders;
    delete[] m_ListStack;
}

GfxDevice* GfxDeviceWorker::StartGfxWorkerThread(int renderer, bool startThread, bool option)
{
    if (m_Device == nullptr)
        m_Device = CreateRealGfxDevice(renderer, option);
    if (m_Device == nullptr)
        return nullptr;
    SetRealGfxDevice(m_Device);
    m_RegisteredAsReal = true;
    if (startThread)
    {
        m_Thread = new Thread();
        m_Thread->SetName("OrvexGfxDeviceWorker");
        m_Device->ReleaseThreadOwnership();
        m_Thread->Run(&GfxWorkerThreadEntry, this, 0, GetThreadProcessor());
        m_Thread->SetPriority(static_cast<ThreadPriority>(GetThreadPriority()));
    }
    return m_Device;
}

void* GfxDeviceWorker::GfxWorkerThreadEntry(void* userData)
{
    GfxDeviceWorker* worker = static_cast<GfxDeviceWorker*>(userData);
    worker->m_Device->AcquireThreadOwnership();
    SetRealGfxDeviceThreadOwner();
    if (worker->m_Device->IsThreadable())
        static_cast<GfxThreadableDevice*>(worker->m_Device)->OnDeviceClientCreated(1);
    worker->GfxWorkerRunLoop();
    return nullptr;
}

void GfxDeviceWorker::GfxWorkerRunLoop()
{
    while (!m_Quit)
        GfxWorkerExecuteCommand(m_CurrentReader);
}

void GfxDeviceWorker::OnCommandNotHandled(int lastCommand, int command, BlockingRingBuffer*)
{
    char message[96];
    std::snprintf(message, sizeof(message), "Gfx command not handled: %d (Last command: %d)", command, lastCommand);
    ErrorString(message);
}

void GfxDeviceWorker::PublishBeforeWait()
{
    if (m_MainReader != nullptr && m_MainReader->GetMode() == BlockingRingBuffer::Ring)
        m_MainReader->WriteSubmitData();
}

void GfxDeviceWorker::WaitForFence(uint32_t fence)
{
    while (static_cast<int32_t>(fence - static_cast<uint32_t>(m_FencesPassed.load(std::memory_order_acquire))) > 0)
        m_FencePassed.WaitForSignal();
}

void GfxDeviceWorker::GetLastFrameStats(GfxDeviceStats& out)
{
    ScopedMutexLock lock(m_StatsLock);
    GfxDeviceStats::CopyCounters(out, m_LastStats);
    GfxDeviceStats::CopyTotals(out, m_LastStats);
}

void GfxDeviceWorker::CallDisplayList(ThreadedDisplayList* list)
{
    if (list == nullptr)
        return;
    if (m_Depth >= m_Count)
    {
        ErrorString("Display lists are nested too deeply: the innermost call is not played");
        return;
    }
    const int depth = m_Depth;
    list->AddRef();
    PushDisplayList(list);
    while (m_Depth > depth)
        GfxWorkerExecuteCommand(m_CurrentReader);
}

void GfxDeviceWorker::PushDisplayList(ThreadedDisplayList* list)
{
    m_ListStack[m_Depth] = list;
    BlockingRingBuffer* reader = m_ListReaders[m_Depth];
    reader->~BlockingRingBuffer();
    new (reader) BlockingRingBuffer(list->GetData(), list->GetSize());
    m_CurrentReader = reader;
    ++m_Depth;
}

void GfxDeviceWorker::ReadStreamed(BlockingRingBuffer* reader, void* destination, uint32_t size, uint32_t chunkSize)
{
    // Without a destination the bytes are read all the same and dropped.
    reader->ReadStreamingData(destination, size, 4, chunkSize);
}

const void* GfxDeviceWorker::ReadDataBlock(BlockingRingBuffer* reader, size_t size, bool byAddress)
{
    if (byAddress)
    {
        const void* address = reader->ReadValue<const void*>();
        reader->ReadReleaseData();
        return address;
    }
    if (size > reader->GetHalfSize() && m_Depth == 0)
    {
        m_Scratch.resize(size);
        reader->ReadStreamingData(m_Scratch.data(), static_cast<uint32_t>(size), 4, GetGfxStreamChunkSize(*reader));
        return m_Scratch.data();
    }
    reader->ReadReleaseData();
    return reader->ReserveRead(static_cast<uint32_t>(size), 4);
}

void GfxDeviceWorker::ReleaseScratch()
{
    std::vector<uint8_t>().swap(m_Scratch);
}

void GfxDeviceWorker::GfxWorkerExecuteCommand(BlockingRingBuffer* reader)
{
    const uint32_t id = reader->ReadValue<uint32_t>();
    // The two commands of every object, its world matrix and its draw, are
    // read here at their rows' positions, not item by item.
    if (id == 10018) [[likely]]
        m_Device->SetWorldMatrix(Matrix4x4f(static_cast<const float*>(reader->ReserveRead(64, 4))));
    else if (id == 10101) [[likely]]
        ExecuteDraw(reader);
    else if (!IsGfxCommandHandled(id))
        OnCommandNotHandled(s_LastCommand.load(std::memory_order_relaxed), static_cast<int>(id), reader);
    else
        ExecuteSpecial(id, reader);
    s_LastCommand.store(static_cast<int>(id), std::memory_order_relaxed);
}

void GfxDeviceWorker::ExecuteDraw(BlockingRingBuffer* reader)
{
    // The 64-byte record at 8-byte alignment {0 index buffer, 8 stream count,
    // 12 range count, 16 declaration, 24 channels}, the 16-byte stream
    // records at 8, the 28-byte ranges at 4.
    const uint8_t* record = static_cast<const uint8_t*>(reader->ReserveRead(64, 8));
    const int streamCount = Field<int32_t>(record, 8);
    const int rangeCount = Field<int32_t>(record, 12);
    const uint8_t* streamRecords =
        static_cast<const uint8_t*>(reader->ReserveRead(static_cast<uint32_t>(streamCount) * 16u, 8));
    const DrawBuffersRange* ranges = static_cast<const DrawBuffersRange*>(
        reader->ReserveRead(static_cast<uint32_t>(rangeCount) * static_cast<uint32_t>(sizeof(DrawBuffersRange)), 4));
    // Draws are released in batches: one ordered store a few kilobytes
    // instead of one a draw; the ring releases the rest before it waits.
    const uint32_t releaseBytes = std::min<uint32_t>(4096, reader->GetSize() / 4);
    if (streamCount < 0 || streamCount > kMaxDrawStreams)
    {
        ErrorString("DrawBuffers: too many vertex streams");
        reader->ReadReleaseBatched(releaseBytes);
        return;
    }
    VertexStreamSource streams[kMaxDrawStreams];
    for (int i = 0; i < streamCount; ++i)
    {
        streams[i].buffer =
            static_cast<VertexBuffer*>(RealBuffer(Field<void*>(streamRecords, 16 * static_cast<size_t>(i))));
        streams[i].stride = Field<uint32_t>(streamRecords, 16 * static_cast<size_t>(i) + 8);
    }
    VertexChannelBindings channels;
    std::memcpy(static_cast<void*>(&channels), record + 24, sizeof(channels));
    m_Device->DrawBuffers(static_cast<IndexBuffer*>(RealBuffer(Field<void*>(record, 0))), streams, streamCount,
                          ranges, rangeCount, RealDeclaration(Field<void*>(record, 16)), channels);
    reader->ReadReleaseBatched(releaseBytes);
}

void GfxDeviceWorker::ExecuteSpecial(uint32_t id, BlockingRingBuffer* reader)
{
    GfxDevice& d = *m_Device;
    GfxCommandReader r(*reader, id);
    bool release = false;
    switch (id)
    {
    case 10001: d.InvalidateState(); break;
    case 10003: d.SetDeviceSetting(r.I32()); break;
    case 10004:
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
        d.Clear(flags, color, depth, r.I32());
        release = true;
        break;
    }
    case 10005: d.SetUserBackfaceMode(r.U32() != 0); break;
    case 10006: d.SetForceCullMode(r.I32()); break;
    case 10007: d.SetInvertProjectionMatrix(r.U32() != 0); break;
    case 10008: d.BlendBarrier(); break;
    case 10009:
    {
        ClientBlendState* record = static_cast<ClientBlendState*>(r.Ptr());
        record->realState = d.CreateBlendState(record->description);
        release = true;
        break;
    }
    case 10010:
    {
        ClientDepthState* record = static_cast<ClientDepthState*>(r.Ptr());
        record->realState = d.CreateDepthState(record->description);
        release = true;
        break;
    }
    case 10011:
    {
        ClientStencilState* record = static_cast<ClientStencilState*>(r.Ptr());
        record->realState = d.CreateStencilState(record->description);
        release = true;
        break;
    }
    case 10012:
    {
        ClientRasterState* record = static_cast<ClientRasterState*>(r.Ptr());
        record->realState = d.CreateRasterState(record->description);
        release = true;
        break;
    }
    case 10013: d.SetBlendState(static_cast<ClientBlendState*>(r.Ptr())->realState); break;
    case 10014: d.SetDepthState(static_cast<ClientDepthState*>(r.Ptr())->realState); break;
    case 10015:
    {
        ClientStencilState* record = static_cast<ClientStencilState*>(r.Ptr());
        d.SetStencilState(record->realState, r.I32());
        break;
    }
    case 10016: d.SetRasterState(static_cast<ClientRasterState*>(r.Ptr())->realState); break;
    case 10017: d.SetSRGBWrite(r.U32() != 0); break;
    case 10019: d.SetViewMatrix(Matrix4x4f(r.Matrix())); break;
    case 10020: d.SetProjectionMatrix(Matrix4x4f(r.Matrix())); break;
    case 10021: d.SetLODFade(r.F32()); break;
    case 10022: d.SetOddNegativeScale(r.ByteFlag()); break;
    case 10023:
    case 10024:
    {
        const void* rec = r.BeginRecord();
        RectInt rect;
        std::memcpy(&rect, rec, sizeof(rect));
        if (id == 10023)
            d.SetViewport(rect);
        else
            d.SetScissorRect(rect);
        break;
    }
    case 10025: d.DisableScissor(); break;
    case 10026:
    {
        r.BeginRecord();
        const int stage = r.I32();
        const int count = r.I32();
        const void* bindings = r.Array(static_cast<uint32_t>(count));
        d.SetTextures(stage, count, static_cast<const GfxTextureBinding*>(bindings));
        break;
    }
    case 10027:
    {
        r.BeginRecord();
        const TextureID texture = r.I32();
        const int dimension = r.I32();
        const int filter = r.I32();
        const int wrap = r.I32();
        const int aniso = r.I32();
        const float bias = r.F32();
        const bool mips = r.ByteFlag();
        const int first = r.I32();
        d.SetTextureParams(texture, dimension, filter, wrap, aniso, mips, bias, first, r.I32());
        release = true;
        break;
    }
    case 10028:
    {
        const uint64_t size = r.U64();
        const void* bytes = r.Array(static_cast<uint32_t>(size));
        ShaderPropertySheet sheet(kMemTempAlloc);
        sheet.ReadFlatBorrowed(bytes, static_cast<size_t>(size));
        d.SetShaderPropertiesCopied(sheet);
        break;
    }
    case 10029:
    {
        ShaderPropertySheet* sheet = static_cast<ShaderPropertySheet*>(r.Ptr());
        d.SetShaderPropertiesShared(*sheet);
        sheet->Release(kMemShader);
        break;
    }
    case 10030:
    {
        r.BeginRecord();
        const int type = static_cast<int>(r.U32());
        const uint8_t* code = static_cast<const uint8_t*>(r.Ptr());
        const uint32_t codeSize = r.U32();
        CreateGpuProgramOutput* output = reinterpret_cast<CreateGpuProgramOutput*>(static_cast<uintptr_t>(r.U64()));
        void* slot = r.Ptr();
        std::vector<uint8_t> copy(code, code + codeSize);
        GpuProgram* program = d.CreateGpuProgram(type, copy.data(), copy.size(), *output);
        // A sequentially consistent store: the full barrier between the
        // result and the reply.
        if (slot != nullptr)
            std::atomic_ref<GpuProgram*>(*static_cast<GpuProgram**>(slot)).store(program, std::memory_order_seq_cst);
        m_Reply.Signal();
        release = true;
        break;
    }
    case 10031:
    {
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
            if (programs[stage] != nullptr)
            {
                const uint32_t size = reader->ReadValue<uint32_t>();
                values[stage] = static_cast<const uint8_t*>(reader->ReserveRead(size, 4));
            }
        }
        if (d.IsThreadable())
            static_cast<GfxThreadableDevice&>(d).SetShadersThreadable(programs, tables, values);
        else
            d.SetShadersMainThread(programs, tables, values);
        break;
    }
    case 10032: d.DestroySubProgram(r.Ptr()); break;
    case 10033:
    {
        r.I32();
        d.CreateConstantBuffer(nullptr, r.I32());
        break;
    }
    // The geometry jobs of the client's fences live in the real device's
    // table, reached directly (the fences are not the real device's).
    case 10034: d.GetGeometryJobTable().SyncAllJobs(d); release = true; break;
    case 10035: d.GetGeometryJobTable().SyncJob(d, r.U32()); break;
    case 10036:
    case 10037:
    {
        GeometryJobFunc function = reinterpret_cast<GeometryJobFunc>(r.Ptr());
        const uint32_t count = r.U32();
        const GeometryJobInstruction* jobs = static_cast<const GeometryJobInstruction*>(r.Array(count));
        if (id == 10036)
            d.GetGeometryJobTable().ScheduleJobs(d, function, jobs, static_cast<int>(count), true);
        else
        {
            const GfxPrimitiveType topology = static_cast<GfxPrimitiveType>(r.I32());
            DynamicVBOChunkHandle chunk;
            std::memcpy(static_cast<void*>(&chunk), r.Opaque(), 24);
            d.ScheduleDynamicVBOGeometryJobs(function, jobs, static_cast<int>(count), topology, chunk);
        }
        release = true;
        break;
    }
    case 10038:
    {
        r.BeginRecord();
        VertexChannelBindings pass;
        std::memcpy(static_cast<void*>(&pass), r.Opaque(), sizeof(pass));
        const uint32_t channelMask = static_cast<uint32_t>(r.I32());
        const uint32_t vertexStride = static_cast<uint32_t>(r.I32());
        VertexDeclaration* declaration = RealDeclaration(r.Ptr());
        const uint64_t vertexCount = r.U64();
        const uint64_t indexCount = r.U64();
        const int topology = r.I32();
        d.BeginDynamicBatching(pass, channelMask, vertexStride, declaration, static_cast<size_t>(vertexCount),
                               static_cast<size_t>(indexCount), static_cast<GfxPrimitiveType>(topology));
        break;
    }
    case 10039:
    case 10042:
    {
        r.BeginRecord();
        const int primitives = r.I32();
        const int vertices = r.I32();
        const int objects = r.I32();
        if (id == 10039)
            d.AddBatchingStats(primitives, vertices, objects);
        else
            d.AddDrawCallStats(primitives, vertices, objects);
        release = true;
        break;
    }
    case 10040:
    {
        r.BeginRecord();
        Matrix4x4f world(r.Matrix());
        const VertexData* vertices;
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
    case 10041: d.EndDynamicBatching(r.I32()); release = true; break;
    case 10043: d.AddSetPassCallStat(); break;
    case 10044: static_cast<ThreadSharedObject*>(r.Ptr())->Release(kMemVertexData); break;
    case 10045: static_cast<ThreadSharedObject*>(r.Ptr())->Release(kMemTexture); break;
    case 10046: static_cast<ThreadSharedObject*>(r.Ptr())->Release(kMemTempJobAlloc); break;
    case 10047:
    {
        ThreadedGPUSkinPoseBuffer* proxy = static_cast<ThreadedGPUSkinPoseBuffer*>(r.Ptr());
        proxy->realPoseBuffer = d.CreateGPUSkinPoseBuffer();
        break;
    }
    case 10048:
    {
        ThreadedGPUSkinPoseBuffer* proxy = static_cast<ThreadedGPUSkinPoseBuffer*>(r.Ptr());
        if (proxy->realPoseBuffer != nullptr)
            d.DeleteGPUSkinPoseBuffer(proxy->realPoseBuffer);
        proxy->~ThreadedGPUSkinPoseBuffer();
        MemoryManagerFree(proxy, kMemGfxThread);
        break;
    }
    case 10049:
    {
        ThreadedGPUSkinPoseBuffer* proxy = static_cast<ThreadedGPUSkinPoseBuffer*>(r.Ptr());
        const uint32_t bones = r.U32();
        r.Variable('D');
        const void* block = ReadDataBlock(reader, static_cast<size_t>(bones) * 64, false);
        d.UpdateSkinPoseBuffer(proxy->realPoseBuffer, static_cast<const Matrix4x4f*>(block), static_cast<int>(bones));
        release = true;
        break;
    }
    case 10050:
    {
        // The first 8 bytes of the source description name the caller's
        // skinning description, which stays valid until the call is made.
        r.BeginRecord();
        const GPUSkinningInfo* info = Field<const GPUSkinningInfo*>(r.Opaque(), 0);
        r.Ptr();
        r.Ptr();
        r.Ptr();
        r.I32();
        r.I32();
        r.I32();
        const bool runNow = r.ByteFlag();
        if (info != nullptr)
            d.SkinOnGPU(*info, runNow);
        release = true;
        break;
    }
    case 10051:
    case 10052:
    {
        ClientRenderSurface* record = static_cast<ClientRenderSurface*>(r.Ptr());
        const int format = r.I32();
        RenderSurfaceBase* real = record->realSurface;
        std::memcpy(static_cast<void*>(real), static_cast<const RenderSurfaceBase*>(record), sizeof(RenderSurfaceBase));
        const bool ok = id == 10051 ? d.CreateColorRenderSurfacePlatform(real, format)
                                    : d.CreateDepthRenderSurfacePlatform(real, format);
        if (!ok)
        {
            real->flags |= kSurfaceCreateFailed;
            record->flags |= kSurfaceCreateFailed;
        }
        release = true;
        break;
    }
    case 10053: d.DestroyRenderSurfacePlatform(RealSurface(r.Ptr())); release = true; break;
    case 10054:
    {
        RenderSurfaceBase* real = RealSurface(r.Ptr());
        d.DiscardContents(real);
        release = true;
        break;
    }
    case 10055:
    {
        RenderSurfaceSetup setup;
        std::memcpy(&setup, r.Opaque(), sizeof(setup));
        for (int i = 0; i < setup.colorCount && i < kMaxColorRenderTargets; ++i)
        {
            RenderSurfaceBase* real = RealSurface(setup.color[i]);
            setup.color[i] = real != nullptr ? real : d.GetBackBufferColorSurface();
        }
        RenderSurfaceBase* depth = RealSurface(setup.depth);
        setup.depth = depth != nullptr ? depth : d.GetBackBufferDepthSurface();
        d.SetRenderTargets(setup);
        release = true;
        break;
    }
    case 10056:
    {
        RenderSurfaceBase* source = RealSurface(r.Ptr());
        d.ResolveColorSurface(source, RealSurface(r.Ptr()));
        release = true;
        break;
    }
    case 10057:
    {
        r.BeginRecord();
        RenderSurfaceBase* color = RealSurface(r.Ptr());
        d.ResolveDepthIntoTexture(color, RealSurface(r.Ptr()));
        release = true;
        break;
    }
    case 10058:
    {
        r.BeginRecord();
        RenderSurfaceBase* surface = RealSurface(r.Ptr());
        const int first = r.I32();
        d.SetRenderSurfaceHint(surface, first, r.I32());
        release = true;
        break;
    }
    case 10059:
    {
        r.BeginRecord();
        const TextureID texture = static_cast<TextureID>(r.U32());
        const uint64_t native = r.U64();
        const int dimension = r.I32();
        r.Byte();
        d.RegisterNativeTexture(texture, reinterpret_cast<void*>(static_cast<uintptr_t>(native)), dimension);
        break;
    }
    case 10060: d.UnregisterNativeTexture(static_cast<TextureID>(r.U32())); break;
    case 10061:
    case 10062:
    case 10063:
    case 10064:
    {
        const int words = id == 10061 ? 10 : id == 10062 ? 9 : 8;
        const void* rec = r.BeginRecord();
        uint32_t v[10];
        for (int i = 0; i < words; ++i)
            v[i] = r.U32();
        (void)rec;
        r.Variable('D');
        const int sizeIndex = id == 10061 ? 2 : 1;
        const bool byAddress = (id == 10061 && (v[7] & 1) != 0) || (id == 10063 && (v[6] & 1) != 0) ||
                               (id == 10064 && (v[7] & 1) != 0);
        const uint8_t* data = static_cast<const uint8_t*>(ReadDataBlock(reader, v[sizeIndex], byAddress));
        const int* a = reinterpret_cast<const int*>(v);
        if (id == 10061)
            d.UploadTexture2D(a[0], a[1], data, v[2], a[3], a[4], a[5], a[6], v[7], a[8], a[9]);
        else if (id == 10062)
            d.UploadTextureSubData2D(a[0], data, v[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8]);
        else if (id == 10063)
            d.UploadTextureCube(a[0], data, v[1], a[2], a[3], a[4], a[5], v[6], a[7]);
        else
            d.UploadTexture3D(a[0], data, v[1], a[2], a[3], a[4], a[5], a[6], v[7]);
        reader->ReadReleaseData();
        ReleaseScratch();
        break;
    }
    case 10065: d.DeleteTexture(static_cast<TextureID>(r.U32())); release = true; break;
    case 10066:
    {
        r.BeginRecord();
        int a[6];
        for (int i = 0; i < 6; ++i)
            a[i] = r.I32();
        void* slot = r.Ptr();
        const std::pair<int, int> result = d.AllocateTexture2DStorage(a[0], a[1], a[2], a[3], a[4], a[5]);
        const int32_t pair[2] = {result.first, result.second};
        if (slot != nullptr)
            std::memcpy(slot, pair, sizeof(pair));
        reader->ReadReleaseData();
        m_Reply.Signal();
        break;
    }
    case 10067:
    {
        r.BeginRecord();
        uint32_t v[8];
        for (int i = 0; i < 8; ++i)
            v[i] = r.U32();
        r.Variable('D');
        const uint8_t* data = v[7] != 0 ? static_cast<const uint8_t*>(ReadDataBlock(reader, v[7], false)) : nullptr;
        const int* a = reinterpret_cast<const int*>(v);
        d.UploadTexture2DRegion(a[0], a[1], a[2], a[3], a[4], a[5], a[6], data, v[7]);
        reader->ReadReleaseData();
        ReleaseScratch();
        break;
    }
    case 10068: d.BeginFrame(); break;
    case 10069: d.EndFrame(); break;
    case 10070:
    {
        r.BeginRecord();
        const bool signal = r.Byte() != 0;
        const bool hasArgument = r.Byte() != 0;
        r.Byte();
        r.Byte();
        r.U32();
        if (hasArgument)
        {
            int argument;
            std::memcpy(&argument, r.Opaque(), sizeof(argument));
            d.PresentFrame(argument);
        }
        else
        {
            r.SkipItem();
            d.PresentBackBuffer();
        }
        reader->ReadReleaseData();
        if (signal)
            m_PresentDone.Signal();
        break;
    }
    case 10071:
    {
        void* slot = r.Ptr();
        const uint8_t answer = d.HandleInvalidState() ? 1 : 0;
        StoreSlot(slot, answer);
        m_Reply.Signal();
        break;
    }
    case 10072: d.FinishRendering(); m_Reply.Signal(); break;
    case 10073:
        reader->ReadReleaseData();
        m_FencesPassed.fetch_add(1, std::memory_order_acq_rel);
        m_FencePassed.Signal();
        break;
    case 10074:
    case 10075:
    case 10077:
    {
        const float x = r.F32();
        const float y = r.F32();
        const float z = r.F32();
        if (id == 10074)
            d.ImmediateVertex(x, y, z);
        else if (id == 10075)
            d.ImmediateNormal(x, y, z);
        else
            d.ImmediateTexCoordAll(x, y, z);
        release = true;
        break;
    }
    case 10076:
    {
        const float red = r.F32();
        const float green = r.F32();
        const float blue = r.F32();
        d.ImmediateColor(red, green, blue, r.F32());
        release = true;
        break;
    }
    case 10078:
    {
        const int unit = r.I32();
        const float x = r.F32();
        const float y = r.F32();
        d.ImmediateTexCoord(unit, x, y, r.F32());
        release = true;
        break;
    }
    case 10079:
    {
        r.BeginRecord();
        const GfxPrimitiveType topology = static_cast<GfxPrimitiveType>(r.U32());
        const bool has = r.Byte() != 0;
        r.Byte();
        r.Byte();
        r.Byte();
        const VertexChannelBindings* bindings = nullptr;
        if (has)
            bindings = static_cast<const VertexChannelBindings*>(r.Opaque());
        else
            r.SkipItem();
        d.ImmediateBegin(topology, bindings);
        break;
    }
    case 10080: d.ImmediateEnd(); release = true; break;
    case 10081:
    {
        r.BeginRecord();
        const int x = r.I32();
        const int y = r.I32();
        const int w = r.I32();
        const int h = r.I32();
        uint8_t* destination = static_cast<uint8_t*>(r.Ptr());
        void* slot = r.Ptr();
        const uint8_t answer = d.CaptureScreenshot(x, y, w, h, destination) ? 1 : 0;
        StoreSlot(slot, answer);
        reader->ReadReleaseData();
        m_Reply.Signal();
        break;
    }
    case 10082:
    {
        r.BeginRecord();
        ImageReference* image = static_cast<ImageReference*>(r.Ptr());
        int a[6];
        for (int i = 0; i < 6; ++i)
            a[i] = r.I32();
        void* slot = r.Ptr();
        const uint8_t answer = d.ReadbackImage(*image, a[0], a[1], a[2], a[3], a[4], a[5]) ? 1 : 0;
        StoreSlot(slot, answer);
        m_Reply.Signal();
        break;
    }
    case 10083:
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
    case 10084: d.InitContextState(static_cast<int>(r.U64())); m_Reply.Signal(); break;
    case 10085: d.ResetFrameStats(); break;
    case 10086:
        d.GetFrameStats().BeginFrame();
        reader->ResetReaderWaitedSeconds();
        break;
    case 10087:
    {
        // Render-thread time without the time spent waiting for commands.
        GfxDeviceStats& stats = d.GetFrameStats();
        stats.EndRenderThreadFrame();
        stats.m_RenderThreadFrameTime =
            static_cast<float>(static_cast<double>(stats.m_RenderThreadFrameTime) - reader->GetReaderWaitedSeconds());
        break;
    }
    case 10088: d.SaveStats(); break;
    case 10089: d.RestoreStats(); break;
    case 10090:
    {
        ScopedMutexLock lock(m_StatsLock);
        d.GetFrameStats().Synchronize();
        GfxDeviceStats::CopyCounters(m_LastStats, d.GetFrameStats());
        GfxDeviceStats::CopyTotals(m_LastStats, d.GetFrameStats());
        break;
    }
    case 10091:
    {
        const float bias = r.F32();
        d.SetGlobalDepthBias(bias, r.F32());
        break;
    }
    case 10093: d.SetWireframe(r.U32() != 0); break;
    case 10094: m_Quit = true; m_Reply.Signal(); break;
    case 10095: static_cast<ThreadedBuffer*>(r.Ptr())->realBuffer = d.CreateIndexBuffer(); break;
    case 10096: static_cast<ThreadedBuffer*>(r.Ptr())->realBuffer = d.CreateVertexBuffer(); break;
    case 10097:
    {
        ThreadedBuffer* proxy = static_cast<ThreadedBuffer*>(r.Ptr());
        d.DeleteBuffer(proxy->realBuffer);
        proxy->~ThreadedBuffer();
        MemoryManagerFree(proxy, kMemGfxThread);
        break;
    }
    case 10098:
    {
        r.BeginRecord();
        ThreadedBuffer* proxy = static_cast<ThreadedBuffer*>(r.Ptr());
        const int usage = r.I32();
        const int value = r.I32();
        const uint64_t size = r.U64();
        const uint32_t flags = r.U32();
        const bool hasData = r.U32() != 0;
        r.Variable('D');
        const void* data = hasData ? ReadDataBlock(reader, static_cast<size_t>(size), (flags & 1) != 0) : nullptr;
        d.UpdateBuffer(proxy->realBuffer, usage, value, static_cast<size_t>(size), data, flags);
        release = true;
        break;
    }
    case 10099:
    {
        r.BeginRecord();
        ThreadedBuffer* proxy = static_cast<ThreadedBuffer*>(r.Ptr());
        const uint64_t offset = r.U64();
        const uint64_t size = r.U64();
        r.Variable('D');
        const void* block = ReadDataBlock(reader, static_cast<size_t>(size), false);
        GfxBuffer* real = proxy->realBuffer;
        const uint64_t bufferSize = real != nullptr ? real->size : 0;
        release = true;
        if (offset + size > bufferSize || offset > bufferSize || size > bufferSize)
        {
            ErrorString("Illegal offset/size in BeginBufferWrite()");
            break;
        }
        void* destination = d.BeginBufferWrite(real, static_cast<size_t>(offset), static_cast<size_t>(size));
        if (destination == nullptr)
            break;
        std::memcpy(destination, block, static_cast<size_t>(size));
        d.EndBufferWrite(real, static_cast<size_t>(size));
        break;
    }
    case 10100:
    {
        ThreadedVertexDeclaration* proxy = static_cast<ThreadedVertexDeclaration*>(r.Ptr());
        VertexChannelsLayout layout;
        std::memcpy(static_cast<void*>(&layout), r.Opaque(), sizeof(layout));
        proxy->realDeclaration = d.GetVertexDeclaration(layout);
        break;
    }
    case 10102:
    {
        DynamicVBO& vbo = d.GetDynamicVBO();
        const uint8_t* payload = static_cast<const uint8_t*>(reader->ReserveRead(40, 8));
        const uint32_t stride = Field<uint32_t>(payload, 0);
        const uint32_t vertexCount = Field<uint32_t>(payload, 4);
        const uint32_t indexCount = Field<uint32_t>(payload, 8);
        const GfxPrimitiveType topology = static_cast<GfxPrimitiveType>(Field<uint32_t>(payload, 12));
        DynamicVBOChunkHandle handle;
        std::memcpy(static_cast<void*>(&handle), payload + 16, sizeof(handle));
        reader->ReadReleaseData();
        const bool filled = vbo.GetChunk(stride, vertexCount, indexCount, topology, handle);
        if (!filled)
            handle.vertexPointer = handle.indexPointer = nullptr;
        const uint32_t chunk = GetGfxStreamChunkSize(*reader);
        if (vertexCount != 0)
            ReadStreamed(reader, handle.vertexPointer, stride * vertexCount, chunk);
        if (indexCount != 0)
            ReadStreamed(reader, handle.indexPointer, indexCount * 2u, chunk);
        if (filled)
            vbo.ReleaseChunk(handle, vertexCount, indexCount);
        break;
    }
    case 10103:
    {
        DynamicVBO& vbo = d.GetDynamicVBO();
        const uint8_t* payload = static_cast<const uint8_t*>(reader->ReserveRead(96, 8));
        VertexChannelBindings bindings;
        std::memcpy(static_cast<void*>(&bindings), payload, sizeof(bindings));
        const uint32_t channelMask = Field<uint32_t>(payload, 36);
        VertexDeclaration* declaration = RealDeclaration(Field<void*>(payload, 40));
        DynamicVBOChunkHandle handle;
        std::memcpy(static_cast<void*>(&handle), payload + 48, sizeof(handle));
        ChunkDrawRange range;
        std::memcpy(static_cast<void*>(&range), payload + 72, sizeof(range));
        const bool hasRange = payload[92] != 0;
        vbo.DrawChunk(handle, bindings, channelMask, declaration, hasRange ? &range : nullptr);
        release = true;
        break;
    }
    case 10105:
    {
        ThreadedDisplayList* list = reader->ReadValue<ThreadedDisplayList*>();
        list->ApplyPatchValues(*reader);
        reader->ReadReleaseData();
        if (m_Depth >= m_Count)
        {
            ErrorString("Display lists are nested too deeply: the innermost call is not played");
            break;
        }
        // A call read from a list's bytes is played once per playing of that
        // list: it takes its own reference, dropped at the list's 10106.
        if (m_Depth > 0)
            list->AddRef();
        PushDisplayList(list);
        break;
    }
    case 10104: d.DynamicVBOEndFrame(static_cast<uint16_t>(r.U32())); release = true; break;
    case 10106:
        if (m_Depth > 0)
        {
            --m_Depth;
            if (m_ListStack[m_Depth] != nullptr)
            {
                ThreadSharedObject::ReleaseWithoutLabel(m_ListStack[m_Depth]);
                m_ListStack[m_Depth] = nullptr;
            }
            m_CurrentReader = m_Depth >= 1 ? m_ListReaders[m_Depth - 1] : m_MainReader;
        }
        break;
    case 10113:
    {
        ClientRenderSurface* record = static_cast<ClientRenderSurface*>(r.Ptr());
        record->realSurface = d.AllocRenderSurface(r.ByteFlag());
        release = true;
        break;
    }
    case 10114:
    {
        RenderSurfaceBase* destination = RealSurface(r.Ptr());
        d.CopyRenderSurface(destination, RealSurface(r.Ptr()));
        release = true;
        break;
    }
    case 10115:
    {
        ClientRenderSurface* record = static_cast<ClientRenderSurface*>(r.Ptr());
        if (record->realSurface != nullptr)
            d.DeallocRenderSurface(record->realSurface);
        MemoryManagerFree(record, kMemGfxDevice);
        release = true;
        break;
    }
    case 10116:
        d.AcquireThreadOwnership();
        SetRealGfxDeviceThreadOwner();
        m_Reply.Signal();
        break;
    case 10117: d.ReleaseThreadOwnership(); m_Reply.Signal(); break;
    case 10127: d.IssuePluginEvent(r.I32()); break;
    case 10128:
    {
        PluginEventCallback callback = reinterpret_cast<PluginEventCallback>(r.Ptr());
        d.IssuePluginEventAndData(callback, r.I32());
        break;
    }
    case 10129:
    case 10135:
    {
        void* first = id == 10129 ? nullptr : r.Ptr();
        const int bufferID = id == 10129 ? r.I32() : 0;
        const uint64_t size = r.U64();
        r.Variable('S');
        m_Scratch.resize(static_cast<size_t>(size));
        reader->ReadStreamingData(m_Scratch.data(), static_cast<uint32_t>(size), 4, GetGfxStreamChunkSize(*reader));
        if (id == 10129)
            d.SetComputeBufferData(bufferID, m_Scratch.data(), static_cast<size_t>(size));
        else
            static_cast<ComputeProgramBox*>(first)->realHandle = reinterpret_cast<uintptr_t>(
                d.CreateComputeProgram(m_Scratch.data(), static_cast<size_t>(size)));
        break;
    }
    case 10130:
    {
        const int bufferID = r.I32();
        const uint64_t size = r.U64();
        void* destination = r.Ptr();
        d.GetComputeBufferData(bufferID, destination, static_cast<size_t>(size));
        reader->ReadReleaseData();
        m_Reply.Signal();
        break;
    }
    case 10131:
    {
        const int source = r.I32();
        const int destination = r.I32();
        d.CopyComputeBufferCount(source, destination, r.I32());
        break;
    }
    case 10132:
    {
        const int index = r.I32();
        d.SetRandomWriteTargetTexture(index, r.I32());
        break;
    }
    case 10133:
    {
        const int index = r.I32();
        d.SetRandomWriteTargetBuffer(index, r.I32());
        break;
    }
    case 10134: d.ClearRandomWriteTargets(); break;
    case 10136:
    {
        ComputeProgramBox* box = static_cast<ComputeProgramBox*>(r.Ptr());
        ComputeProgramHandle handle = reinterpret_cast<ComputeProgramHandle>(static_cast<uintptr_t>(box->realHandle));
        d.DestroyComputeProgram(handle);
        MemoryManagerFree(box, kMemGfxThread);
        break;
    }
    case 10137:
    {
        r.BeginRecord();
        ComputeProgramHandle* handle = static_cast<ComputeProgramHandle*>(r.Ptr());
        const uint64_t kernel = r.U64();
        r.U64();
        r.U64();
        r.ByteFlag();
        d.ResolveComputeProgramResources(handle != nullptr ? *handle : nullptr,
                                         reinterpret_cast<void*>(static_cast<uintptr_t>(kernel)));
        m_Reply.Signal();
        break;
    }
    case 10138:
    case 10139:
    {
        const uint32_t count = r.U32();
        ComputeConstantBufferBox* const* boxes = static_cast<ComputeConstantBufferBox* const*>(r.Array(count));
        if (count > kMaxComputeEntries)
        {
            ErrorString("Compute constant buffers: too many buffers");
            release = true;
            break;
        }
        ConstantBufferHandle handles[kMaxComputeEntries] = {};
        if (id == 10138)
        {
            uint32_t sizes[kMaxComputeEntries] = {};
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
                handles[i] = reinterpret_cast<ConstantBufferHandle>(static_cast<uintptr_t>(boxes[i]->realHandle));
                MemoryManagerFree(boxes[i], kMemGfxThread);
            }
            d.DestroyComputeConstantBuffers(static_cast<int>(count), handles);
        }
        release = true;
        break;
    }
    case 10140:
    {
        const int bufferID = r.I32();
        const uint64_t count = r.U64();
        const uint64_t stride = r.U64();
        d.CreateComputeBuffer(bufferID, static_cast<size_t>(count), static_cast<size_t>(stride), r.U32());
        break;
    }
    case 10141: d.DestroyComputeBuffer(r.I32()); break;
    case 10142:
    {
        const uint32_t count = r.U32();
        const uint32_t dirty = static_cast<uint32_t>(r.I32());
        const uint8_t* entries = static_cast<const uint8_t*>(r.Array(count));
        r.Variable('*');
        const uint64_t dataSize = reader->ReadValue<uint64_t>();
        m_Scratch.resize(static_cast<size_t>(dataSize));
        reader->ReadStreamingData(m_Scratch.data(), static_cast<uint32_t>(dataSize), 4, GetGfxStreamChunkSize(*reader));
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
            const ComputeConstantBufferBox* box = Field<const ComputeConstantBufferBox*>(entries, 24 * i);
            handles[i] = box != nullptr ? reinterpret_cast<ConstantBufferHandle>(static_cast<uintptr_t>(box->realHandle)) : nullptr;
            sizes[i] = Field<uint32_t>(entries, 24 * i + 8);
            offsets[i] = Field<uint32_t>(entries, 24 * i + 12);
            binds[i] = Field<int32_t>(entries, 24 * i + 16);
        }
        d.UpdateComputeConstantBuffers(static_cast<int>(count), handles, dirty, m_Scratch.data(), sizes, offsets, binds);
        break;
    }
    case 10143:
    {
        void* address = r.Ptr();
        uint64_t value = 0;
        if (address != nullptr)
            std::memcpy(&value, address, sizeof(value));
        d.ReleaseComputeResourceHook(reinterpret_cast<void*>(static_cast<uintptr_t>(value)));
        break;
    }
    case 10144:
    {
        r.Variable('*');
        const uint32_t textureCount = reader->ReadValue<uint32_t>();
        TextureID textures[kMaxComputeEntries] = {};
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
        if (!textureFits || !bufferFits || samplerCount > kMaxComputeEntries || writeCount > kMaxComputeEntries)
            ErrorString("UpdateComputeResources: too many entries");
        else
            d.UpdateComputeResources(static_cast<int>(textureCount), textures, static_cast<int>(bufferCount), buffers);
        release = true;
        break;
    }
    case 10145:
    {
        ComputeProgramHandle* handle = static_cast<ComputeProgramHandle*>(r.Ptr());
        const int x = r.I32();
        const int y = r.I32();
        d.DispatchComputeProgram(handle != nullptr ? *handle : nullptr, x, y, r.I32());
        break;
    }
    case 10146:
    case 10147:
    {
        const GfxPrimitiveType topology = static_cast<GfxPrimitiveType>(r.I32());
        const int first = r.I32();
        const int second = r.I32();
        if (id == 10146)
            d.DrawNullGeometry(topology, first, second);
        else
            d.DrawNullGeometryIndirect(topology, first, second);
        break;
    }
    case 10149: d.DestroyGpuProgram(static_cast<GpuProgram*>(r.Ptr())); break;
    case 10150: d.SetStereoTarget(r.I32()); break;
    case 10151: d.NotifyStereoDevice1(reinterpret_cast<void*>(static_cast<intptr_t>(r.I32()))); break;
    case 10152: d.NotifyStereoDevice2(reinterpret_cast<void*>(static_cast<intptr_t>(r.I32()))); break;
    case 10153: d.NotifyStereoDevice3(reinterpret_cast<void*>(static_cast<intptr_t>(r.I32()))); break;
    case 10154:
    {
        BlockingRingBuffer* stream = static_cast<BlockingRingBuffer*>(r.Ptr());
        if (stream != nullptr)
            m_CurrentReader = stream;
        break;
    }
    case 10155:
        r.Ptr();
        m_CurrentReader = m_MainReader;
        break;
    case 10156:
    case 10157:
    case 10158:
    case 10159:
    {
        r.BeginRecord();
        uint32_t texture = 0;
        void* object = nullptr;
        if (id == 10156)
            texture = r.U32();
        else
            object = r.Ptr();
        const uint32_t length = r.U32();
        const char* name = r.Chars(length);
        if (id == 10156)
            d.SetTextureDebugName(static_cast<TextureID>(texture), name);
        else if (id == 10157)
            d.SetRenderSurfaceDebugName(RealSurface(object), name);
        else if (id == 10158)
            d.SetBufferDebugName(RealBuffer(object), name);
        else
            d.SetGpuProgramDebugName(static_cast<GpuProgram*>(object), name);
        break;
    }
    case 10160: d.StereoCommand(r.I32()); break;
    case 10161:
    {
        const int slice = r.I32();
        d.AsyncResourceUpload(slice, r.I32());
        break;
    }
    case 10162:
    {
        const int slice = static_cast<int>(r.U32());
        const void* fence = r.Opaque();
        const uint64_t first = Field<uint64_t>(fence, 0);
        const uint64_t second = Field<uint64_t>(fence, 8);
        d.SyncAsyncResourceUpload(slice, reinterpret_cast<AsyncUploadCommand*>(static_cast<uintptr_t>(first)),
                                  static_cast<uint32_t>(second), r.I32());
        break;
    }
    case 10163:
    {
        RenderSurfaceBase* color = RealSurface(r.Ptr());
        d.SetBackBufferColorDepthSurface(color, RealSurface(r.Ptr()));
        break;
    }
    case 10164:
    {
        ClientRenderSurface* record = static_cast<ClientRenderSurface*>(r.Ptr());
        const bool color = r.ByteFlag();
        const uint32_t texture = r.U32();
        const uint32_t renderbuffer = r.U32();
        const uint32_t format = r.U32();
        DisplaySurfaceDesc desc;
        std::memcpy(&desc, r.Opaque(), sizeof(desc));
        record->realSurface = d.WrapDisplaySurface(record->realSurface, color, texture, renderbuffer, format, desc);
        release = true;
        break;
    }
    case 10165:
    {
        ClientRenderSurface* record = static_cast<ClientRenderSurface*>(r.Ptr());
        const bool color = r.ByteFlag();
        DisplaySurfaceDesc desc;
        std::memcpy(&desc, r.Opaque(), sizeof(desc));
        record->realSurface = d.UpdateDummyDisplaySurface(record->realSurface, color, desc);
        release = true;
        break;
    }
    case 10166:
    {
        ClientRenderSurface* record = static_cast<ClientRenderSurface*>(r.Ptr());
        if (record->realSurface != nullptr)
            d.DestroyDisplaySurface(record->realSurface);
        MemoryManagerFree(record, kMemGfxDevice);
        release = true;
        break;
    }
    case 10167:
    {
        RenderSurfaceBase* color = RealSurface(r.Ptr());
        RenderSurfaceBase* depth = RealSurface(r.Ptr());
        d.RegisterDisplayFramebuffer(color, depth, r.U32());
        break;
    }
    case 10168:
    {
        const int kind = r.I32();
        d.BindDisplayFramebuffer(kind, r.U32());
        break;
    }
    case 10169:
    {
        RenderSurfaceBase* source = RealSurface(r.Ptr());
        RenderSurfaceBase* color = RealSurface(r.Ptr());
        d.BlitToDisplaySurface(source, color, RealSurface(r.Ptr()));
        release = true;
        break;
    }
    case 10170:
    case 10171:
    {
        ClientRenderSurface* record = static_cast<ClientRenderSurface*>(r.Ptr());
        void* first = r.Ptr();
        void* second = r.Ptr();
        DisplaySurfaceDesc desc;
        std::memcpy(&desc, r.Opaque(), sizeof(desc));
        record->realSurface = id == 10170 ? d.WrapMetalDisplaySurface(record->realSurface, first, second, desc)
                                          : d.WrapMetalDepthDisplaySurface(record->realSurface, first, second, desc);
        release = true;
        break;
    }
    default:
        OnCommandNotHandled(s_LastCommand.load(std::memory_order_relaxed), static_cast<int>(id), reader);
        break;
    }
    if (release)
        reader->ReadReleaseData();
}
