/*
 * Turns device calls into commands in a ring buffer for a worker, or passes them straight to the
 * real device when calls are not being serialized. A typical method updates the client's own copy
 * of the state, then either calls m_RealDevice, if there is one, or writes the arguments through a
 * GfxCommandWriter in the order of the command's row. State records and buffer proxies are handed
 * to the caller at once, and commands carry their addresses. The world matrix is held back so that
 * the next draw can carry it, and order-sensitive methods write it out first. Start follows
 * construction, and destruction ends the stream before freeing what queued commands point at.
 */
#include "Runtime/Gfx/Threaded/GfxDeviceClient.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Gfx/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Gfx/GpuPrograms/GpuProgram.h"
#include "Runtime/Gfx/GpuPrograms/GpuProgramParamTable.h"
#include "Runtime/Gfx/GpuPrograms/VertexChannelBindings.h"
#include "Runtime/Gfx/GraphicsCaps/GraphicsCaps.h"
#include "Runtime/Gfx/Threaded/GfxCommandRecords.h"
#include "Runtime/Gfx/Threaded/GfxCommandTable.h"
#include "Runtime/Gfx/Threaded/GfxDeviceWorker.h"
#include "Runtime/Gfx/Threaded/GfxDeviceClientInternal.h"
#include "Runtime/Gfx/Threaded/ThreadedDisplayList.h"
#include "Runtime/Gfx/PropertySheet/ShaderPropertySheet.h"

using namespace GfxDeviceClientInternal;

// ---------------------------------------------------------------------------
// Construction and start-up

GfxDeviceClient::GfxDeviceClient(uint32_t flags, uint32_t ringSize)
    : m_Flags(flags), m_Threaded((flags & kGfxCreateThreaded) != 0), m_Serializing(m_Threaded)
{
    // The main ring gets its memory only when threaded. Without a render thread m_CurrentRing
    // still points at it, but m_Serializing starts false, so calls go to the real device instead.
    if (m_Threaded)
        m_MainRing.Create(BlockingRingBuffer::Ring, ringSize);
    // The recording ring starts at size 0 and grows, so a recorded list is not bound by ringSize.
    m_RecordingRing.Create(BlockingRingBuffer::Growable, 0);
    m_Queues[0].ring = &m_MainRing;
    m_Queues[1].ring = &m_RecordingRing;
    m_CurrentQueue = &m_Queues[0];
    m_CurrentRing = &m_MainRing;
    m_IsThreadable = false;
    // With either of these flags no worker exists. Start then returns at once and m_RealDevice
    // stays null, which is why the forwarding paths below test it before each use.
    if ((flags & (kGfxCreateClientOnly | kGfxCreateNoWorkerWaits)) == 0)
        m_Worker = new GfxDeviceWorker(4, &m_MainRing);
    // The back-buffer records are the client's own; their real records are
    // the real device's back buffer, attached once it exists.
    for (int i = 0; i < 2; ++i)
    {
        // Index 0 makes the color record and index 1 the depth record. Both belong to this object
        // and are freed at the end of the destructor.
        RenderSurfaceBase* record = GfxDevice::AllocRenderSurface(i == 0);
        record->dimension = 2;
        record->backBuffer = 1;
        Record(record)->realSurface = nullptr;
        Record(record)->loadState = 0;
        (i == 0 ? m_BackBufferColor : m_BackBufferDepth) = record;
    }
    // No real device will ever supply these two values for a client-only device, so they are set
    // here; otherwise Start copies them from the device.
    if ((flags & kGfxCreateClientOnly) != 0)
    {
        m_Renderer = kGfxRendererNone;
        m_DeviceSetting = 1;
    }
}

// Has the worker create or adopt the real device, then copies what the client answers by itself:
// renderer, device setting, stereo query and back buffer. Returns false when no device came up;
// the caller then has to destroy the client.
bool GfxDeviceClient::Start(int renderer, GfxDevice* realDevice)
{
    // A client without a worker counts as started, with m_RealDevice left null.
    if (m_Worker == nullptr)
        return true;
    // A device passed in must reach the worker before StartGfxWorkerThread, which answers with the
    // device to use.
    if (realDevice != nullptr)
        m_Worker->SetRealDeviceForTesting(realDevice);
    // A threaded client can still run without its thread being started: commands are serialized to
    // the ring, but somebody else has to drive the worker.
    const bool startThread = m_Threaded && (m_Flags & kGfxCreateDontStartThread) == 0;
    GfxDevice* device =
        m_Worker->StartGfxWorkerThread(renderer, startThread, (m_Flags & kGfxCreateRealDeviceFlag) != 0);
    // Nothing has been stored in the client yet, so the destructor that follows a failed start
    // sees a null m_RealDevice and skips the end-of-stream hand-shake.
    if (device == nullptr)
        return false;
    m_RealDevice = device;
    m_Renderer = device->GetRenderer();
    m_DeviceSetting = device->GetDeviceSetting();
    m_StereoQuery = device->StereoQuery2();
    // The back-buffer records stand for the real device's back buffer, and
    // describe it when the device comes with one already set.
    const std::pair<RenderSurfaceBase*, RenderSurfaceBase*> backBuffers[2] = {
        {m_BackBufferColor, device->GetBackBufferColorSurface()},
        {m_BackBufferDepth, device->GetBackBufferDepthSurface()}};
    for (const auto& [record, real] : backBuffers)
    {
        // Set even when real is null, so that the record does not keep an older surface. The copy
        // below covers only the RenderSurfaceBase part and leaves this field of the derived record
        // alone.
        Record(record)->realSurface = real;
        if (real == nullptr)
            continue;
        std::memcpy(static_cast<void*>(record), static_cast<const void*>(real), sizeof(RenderSurfaceBase));
        // The copy has just overwritten this mark with the real surface's value, so it must be set
        // again after it.
        record->backBuffer = 1;
    }
    // The real device is called from this thread here, so the call is bracketed by taking and
    // giving back the ownership of the device. The release runs whether or not the device is
    // threadable.
    AcquireThreadOwnership();
    if (device->IsThreadable())
        static_cast<GfxThreadableDevice*>(device)->OnDeviceClientCreated(0);
    ReleaseThreadOwnership();
    return true;
}

// Shuts down in dependency order: resources go while the worker can still execute commands, then
// the stream is ended and drained, then the worker is deleted, and only then are the state and
// back-buffer records freed. Queued commands carry the addresses of those records, so freeing them
// earlier would leave the worker reading released memory.
GfxDeviceClient::~GfxDeviceClient()
{
    FreeDeviceResources();
    if (m_Threaded && m_RealDevice != nullptr && m_Worker != nullptr)
    {
        // The temporary writer's constructor writes the identifier, and this command needs nothing
        // more. The submit that follows makes it visible to the reader.
        GfxCommandWriter(CommandRing(), kGfxCmdEndOfStream);
        CommandRing().WriteSubmitData();
        // With kGfxCreateNoWorkerWaits nobody would answer, and waiting would block for good.
        if ((m_Flags & kGfxCreateNoWorkerWaits) == 0)
            m_Worker->WaitForReply();
    }
    m_DeclarationCache.Clear();
    DestroyDynamicVBO();
    delete m_Worker;
    m_Worker = nullptr;
    // The maps own the records that CreateState allocated. They were made with
    // MemoryManagerAllocate and plain memory writes, so they are freed without a destructor call.
    auto freeMap = [](auto& map)
    {
        for (auto& entry : map)
            MemoryManagerFree(entry.second, kMemGfxDevice);
        map.clear();
    };
    freeMap(m_BlendStates);
    freeMap(m_DepthStates);
    freeMap(m_StencilStates);
    freeMap(m_RasterStates);
    MemoryManagerFree(m_BackBufferColor, kMemGfxDevice);
    MemoryManagerFree(m_BackBufferDepth, kMemGfxDevice);
    m_BackBufferColor = nullptr;
    m_BackBufferDepth = nullptr;
}

// Creates either the bare real device or a client around it, and records the resulting threading
// mode. Returns null when the client could not start.
GfxDevice* CreateGfxDeviceClientWithRing(int renderer, uint32_t flags, uint32_t ringSize)
{
    // This path returns the real device itself: no client, no ring, and the threading mode is left
    // as it was.
    if ((flags & kGfxCreateRealDeviceOnly) != 0)
        return CreateRealGfxDevice(renderer, (flags & kGfxCreateRealDeviceFlag) != 0);
    PrintConsole("GfxDevice: creating device client; threaded=%i\n",
                 (flags & kGfxCreateThreaded) != 0 ? 1 : 0);
    void* memory = MemoryManagerAllocate(sizeof(GfxDeviceClient), alignof(GfxDeviceClient), kMemGfxDevice,
                                         kAllocateOptionNone, __FILE__, __LINE__);
    // Built by placement new in memory from the memory manager, so it must be torn down with an
    // explicit destructor call and MemoryManagerFree, as below, and not with delete.
    GfxDeviceClient* client = new (memory) GfxDeviceClient(flags, ringSize);
    if (!client->Start(renderer))
    {
        client->~GfxDeviceClient();
        MemoryManagerFree(client, kMemGfxDevice);
        // A failed start resets the mode to 0, so that a mode from an earlier device does not
        // outlive it.
        SetGfxThreadingMode(0);
        return nullptr;
    }
    // Mode 1 needs both a threaded client and a thread that was really started. A threaded client
    // with kGfxCreateDontStartThread gets 2, the same as a client without threading.
    SetGfxThreadingMode(client->IsThreaded() && (flags & kGfxCreateDontStartThread) == 0 ? 1 : 2);
    return client;
}

// ---------------------------------------------------------------------------
// Writing

void GfxDeviceClient::Submit(uint32_t id)
{
    // Publishes only if the command's row asks for it; an identifier outside the table gives null
    // and publishes nothing. Otherwise the command stays in the ring until a later publish. Unlike
    // PublishAsAsked this uses the full hand-shake whether or not the row says the writer waits.
    const GfxCommandInfo* info = GetGfxCommandInfo(id);
    if (info != nullptr && info->publish)
        CommandRing().WriteSubmitData();
}

void GfxDeviceClient::WaitForReply()
{
    if (m_Worker != nullptr)
        m_Worker->WaitForReply();
}

// Writes a command's data block in one of three forms: the bare address, a stream of chunks, or
// one contiguous copy. The caller must already have written the fields that tell the reader size
// and form, because nothing here marks which one was used.
void GfxDeviceClient::WriteBufferData(const void* data, size_t size, bool byAddress)
{
    BlockingRingBuffer& ring = CommandRing();
    // Only the pointer is sent, so the caller has to keep the data alive and unchanged until the
    // worker has read it.
    if (byAddress)
    {
        ring.WriteValue<const void*>(data);
        ring.WriteSubmitData();
        return;
    }
    // A block larger than GetHalfSize goes in chunks that the reader can consume while the writer
    // is still producing. The submit before it lets the reader see the command's header and start
    // draining; without that the writer could wait for room that never comes. A recording has no
    // reader at that moment, so it takes the contiguous path whatever the size.
    if (size > ring.GetHalfSize() && m_RecordingDepth == 0)
    {
        ring.WriteSubmitData();
        ring.WriteStreamingData(data, static_cast<uint32_t>(size), 4, GetGfxStreamChunkSize(ring));
        return;
    }
    // The header is published before the reservation, so that a reader can free space if
    // ReserveWrite has to wait for it. The second submit then publishes the bytes themselves.
    ring.WriteSubmitData();
    void* destination = ring.ReserveWrite(static_cast<uint32_t>(size), 4);
    // An empty block still reserves zero bytes, but memcpy is skipped because data may be null
    // then.
    if (size != 0)
        std::memcpy(destination, data, size);
    ring.WriteSubmitData();
}

// A null name is sent as an empty string. The length includes the closing zero, so "abc" is
// written with 4 and an empty name with 1.
void GfxDeviceClient::WriteString(GfxCommandWriter& writer, const char* name)
{
    if (name == nullptr)
        name = "";
    writer.Chars(name, static_cast<uint32_t>(std::strlen(name) + 1));
}

// Translates a client record to the surface behind it. A null record gives null, and so does a
// record whose real surface has not been attached yet.
RenderSurfaceBase* GfxDeviceClient::Real(const RenderSurfaceBase* record) const
{
    return record != nullptr ? static_cast<const ClientRenderSurface*>(record)->realSurface : nullptr;
}

// ---------------------------------------------------------------------------
// State, transforms and fixed-function settings

void GfxDeviceClient::InvalidateState()
{
    // A held world matrix was set before this call, so it has to enter the stream before the
    // invalidate command. Written afterwards, it would undo the reset.
    WriteHeldWorldMatrix();
    GfxDevice::InvalidateState();
    m_WorldMatrix.SetIdentity();
    m_WorldViewMatrix.SetIdentity();
    m_GivenProjection.SetIdentity();
    m_BuiltinParamValues.GetMatrix(kShaderMatView).SetIdentity();
    m_BuiltinParamValues.GetMatrix(kShaderMatProj).SetIdentity();
    // World and view were just replaced, so the cached product must be rebuilt at the next
    // GetWorldViewMatrix.
    m_WorldViewDirty = true;
    if (!m_Serializing)
    {
        if (m_RealDevice != nullptr)
            m_RealDevice->InvalidateState();
        return;
    }
    GfxCommandWriter(CommandRing(), kGfxCmdInvalidateState);
}

int GfxDeviceClient::GetGfxLevel()
{
    return m_RealDevice != nullptr ? m_RealDevice->GetGfxLevel() : 0;
}

void GfxDeviceClient::SetDeviceSetting(int value)
{
    m_DeviceSetting = value;
    ORVEX_FORWARD_OR_WRITE(SetDeviceSetting(value), kGfxCmdSetDeviceSetting, w.I32(value));
}

// Forwards the clear; while m_Stats.m_Timing is set it also updates the load state of the surfaces
// being cleared.
void GfxDeviceClient::Clear(uint32_t clearFlags, const ColorRGBA& color, float depth, int stencil)
{
    if (m_Stats.m_Timing)
    {
        if ((clearFlags & kGfxClearColor) != 0)
            for (int i = 0; i < m_ActiveColorCount; ++i)
                SetLoadState(m_ActiveColor[i], 1);
        // Depth and stencil share one surface, so either flag marks it. A clear of color alone
        // leaves its load state untouched.
        if ((clearFlags & (kGfxClearDepth | kGfxClearStencil)) != 0)
            SetLoadState(m_ActiveDepth, 1);
    }
    // The fields go into one record and must follow the row's order: the writer matches each call
    // against the next item's kind, and a U32 where the row has a float is reported as a mismatch.
    ORVEX_FORWARD_OR_WRITE(Clear(clearFlags, color, depth, stencil), kGfxCmdClear, {
        w.BeginRecord();
        w.U32(clearFlags);
        w.F32(color.r);
        w.F32(color.g);
        w.F32(color.b);
        w.F32(color.a);
        w.F32(depth);
        w.I32(stencil);
    });
}

void GfxDeviceClient::SetInvertProjectionMatrix(bool invert)
{
    // Only a change is passed on; repeating the current value writes no command.
    if (invert == m_InvertProjectionMatrix)
        return;
    GfxDevice::SetInvertProjectionMatrix(invert);
    ORVEX_FORWARD_OR_WRITE(SetInvertProjectionMatrix(invert), kGfxCmdSetInvertProjectionMatrix,
                           w.U32(invert ? 1 : 0));
}

void GfxDeviceClient::BlendBarrier()
{
    ORVEX_FORWARD_OR_WRITE(BlendBarrier(), kGfxCmdBlendBarrier, (void)w);
}

// Finds or makes the record for a state description. Equal descriptions give the same pointer, so
// callers can compare handles. Records stay in the map until the client is destroyed, so a handle
// never dies earlier.
template <class Record, class Description, class Handle>
Handle* GfxDeviceClient::CreateState(std::map<std::basic_string<uint8_t>, Record*>& map,
                                     const Description& description, uint32_t command,
                                     Handle* (GfxDevice::*create)(const Description&))
{
    // The key is the raw bytes of the description, padding included. Two descriptions with equal
    // fields but different padding bytes would therefore get two records.
    std::basic_string<uint8_t> key(reinterpret_cast<const uint8_t*>(&description), sizeof(Description));
    auto found = map.find(key);
    if (found != map.end())
        return reinterpret_cast<Handle*>(found->second);
    // The record is zeroed before its fields are set, and the memory stays at a fixed address
    // although the map may rebalance. Both the caller's handle and the command below rely on that
    // address.
    Record* record = static_cast<Record*>(
        MemoryManagerAllocate(sizeof(Record), 16, kMemGfxDevice, kAllocateOptionNone, __FILE__, __LINE__));
    std::memset(static_cast<void*>(record), 0, sizeof(Record));
    record->description = description;
    record->realState = nullptr;
    map.emplace(std::move(key), record);
    // When serializing, the caller gets the record while its realState is still null. The command
    // carries the record itself, description included, rather than a result this thread would have
    // to wait for.
    if (m_Serializing)
    {
        GfxCommandWriter w(CommandRing(), command);
        w.Ptr(record);
        Submit(command);
    }
    else if (m_RealDevice != nullptr)
        record->realState = (m_RealDevice->*create)(record->description);
    // The opaque handle is the record's own address. The Set methods cast it back to the same
    // record type, so a handle from a real device must not be passed to them.
    return reinterpret_cast<Handle*>(record);
}

DeviceBlendState* GfxDeviceClient::CreateBlendState(const GfxBlendState& state)
{
    return CreateState(m_BlendStates, state, kGfxCmdCreateBlendState, &GfxDevice::CreateBlendState);
}
DeviceDepthState* GfxDeviceClient::CreateDepthState(const GfxDepthState& state)
{
    return CreateState(m_DepthStates, state, kGfxCmdCreateDepthState, &GfxDevice::CreateDepthState);
}
DeviceStencilState* GfxDeviceClient::CreateStencilState(const GfxStencilState& state)
{
    return CreateState(m_StencilStates, state, kGfxCmdCreateStencilState, &GfxDevice::CreateStencilState);
}
DeviceRasterState* GfxDeviceClient::CreateRasterState(const GfxRasterState& state)
{
    return CreateState(m_RasterStates, state, kGfxCmdCreateRasterState, &GfxDevice::CreateRasterState);
}

// Declares a local named record that the call argument refers to, so it can be used once per
// scope. The command sends the record and not its realState, which may still be null on this
// thread; the direct call unwraps it, with null passing through as null.
#define ORVEX_SET_STATE(Type, id, call)                                                                      \
    const Type* record = reinterpret_cast<const Type*>(state);                                               \
    ORVEX_FORWARD_OR_WRITE(call, id, w.Ptr(record))

void GfxDeviceClient::SetBlendState(const DeviceBlendState* state)
{
    ORVEX_SET_STATE(ClientBlendState, kGfxCmdSetBlendState,
                    SetBlendState(record != nullptr ? record->realState : nullptr));
}
void GfxDeviceClient::SetRasterState(const DeviceRasterState* state)
{
    ORVEX_SET_STATE(ClientRasterState, kGfxCmdSetRasterState,
                    SetRasterState(record != nullptr ? record->realState : nullptr));
}
void GfxDeviceClient::SetDepthState(const DeviceDepthState* state)
{
    ORVEX_SET_STATE(ClientDepthState, kGfxCmdSetDepthState,
                    SetDepthState(record != nullptr ? record->realState : nullptr));
}
void GfxDeviceClient::SetStencilState(const DeviceStencilState* state, int stencilRef)
{
    const ClientStencilState* record = reinterpret_cast<const ClientStencilState*>(state);
    ORVEX_FORWARD_OR_WRITE(SetStencilState(record != nullptr ? record->realState : nullptr, stencilRef),
                           kGfxCmdSetStencilState, {
                               w.Ptr(record);
                               w.I32(stencilRef);
                           });
}

// Writes no command: the bits are kept on the client and on the current queue. After a switch to
// another queue, that queue's own copy is the one of its last call here.
void GfxDeviceClient::SetStencilRefBits(int bits)
{
    m_StencilRefBits = bits;
    m_CurrentQueue->stencilRefBits = bits;
}

void GfxDeviceClient::SetSRGBWrite(bool enable)
{
    m_SRGBWrite = enable;
    ORVEX_FORWARD_OR_WRITE(SetSRGBWrite(enable), kGfxCmdSetSRGBWrite, w.U32(enable ? 1 : 0));
}

void GfxDeviceClient::SetUserBackfaceMode(bool enable)
{
    m_UserBackfaceMode = enable;
    ORVEX_FORWARD_OR_WRITE(SetUserBackfaceMode(enable), kGfxCmdSetUserBackfaceMode, w.U32(enable ? 1 : 0));
}

void GfxDeviceClient::SetForceCullMode(int mode)
{
    m_ForceCullMode = mode;
    ORVEX_FORWARD_OR_WRITE(SetForceCullMode(mode), kGfxCmdSetForceCullMode, w.I32(mode));
}

void GfxDeviceClient::SetWireframe(bool wireframe)
{
    m_Wireframe = wireframe;
    ORVEX_FORWARD_OR_WRITE(SetWireframe(wireframe), kGfxCmdSetWireframe, w.U32(wireframe ? 1 : 0));
}

void GfxDeviceClient::SetWorldMatrix(const Matrix4x4f& matrix)
{
    // Once per object. While serializing the matrix is only laid out in the
    // ring where the command of the draw that follows carries it (or kept
    // when the command would not fit before the ring's next publish point).
    // The matrix is read once, into four rows that stay in registers: a
    // store through the ring's bytes could otherwise be the argument's, and
    // the copy would read it again.
    if ((m_WorldMatrixHeld & kWorldMatrixKept) != 0) [[unlikely]]
        return SetWorldMatrixAfterHeld(matrix);
    typedef float Row __attribute__((vector_size(16)));
    Row r0, r1, r2, r3;
    std::memcpy(&r0, matrix.m_Data, 16);
    std::memcpy(&r1, matrix.m_Data + 4, 16);
    std::memcpy(&r2, matrix.m_Data + 8, 16);
    std::memcpy(&r3, matrix.m_Data + 12, 16);
    const auto copy = [&](void* destination)
    {
        std::memcpy(destination, &r0, 16);
        std::memcpy(static_cast<uint8_t*>(destination) + 16, &r1, 16);
        std::memcpy(static_cast<uint8_t*>(destination) + 32, &r2, 16);
        std::memcpy(static_cast<uint8_t*>(destination) + 48, &r3, 16);
    };
    // The matrix is placed where the next draw command would have it: 4 bytes past the write
    // position, behind the identifier. The write position itself does not move, so these bytes
    // belong to no command yet. The size asked for covers the whole draw, which lets DrawBuffers
    // write without another check.
    if (m_Serializing) [[likely]]
    {
        uint8_t* buffer;
        uint32_t start;
        if (m_CurrentRing->FitsBatchedWrite(kOneRangeDrawWithMatrixMaxBytes, buffer, start)) [[likely]]
        {
            copy(buffer + start + 4);
            m_WorldMatrixInRing = buffer + start + 4;
            m_WorldViewDirty = true;
            m_WorldMatrixHeld = kWorldMatrixLaidOut;
            return;
        }
        // No room for the full draw before the next publish point, so the matrix waits in
        // m_WorldMatrix and the draw copies it from there.
        copy(m_WorldMatrix.m_Data);
        m_WorldViewDirty = true;
        m_WorldMatrixHeld = kWorldMatrixKept;
        return;
    }
    copy(m_WorldMatrix.m_Data);
    m_WorldViewDirty = true;
    // Direct mode has nothing to merge with a draw: the matrix is stored and handed over
    // immediately.
    m_WorldMatrixHeld = kWorldMatrixNotHeld;
    WriteWorldMatrix(m_WorldMatrix);
}

// A matrix set twice before a draw is written twice, as set.
void GfxDeviceClient::SetWorldMatrixAfterHeld(const Matrix4x4f& matrix)
{
    // Sends the earlier matrix as its own command and leaves the state at kWorldMatrixNotHeld, so
    // the call below takes the normal path and does not come back here.
    WriteHeldWorldMatrixCommand();
    SetWorldMatrix(matrix);
}

// A matrix laid out in the ring is written over with the same bytes.
void GfxDeviceClient::WriteHeldWorldMatrixCommand()
{
    // A matrix that exists only in the ring is first copied to m_WorldMatrix. That must come
    // before the test, because reading back turns the laid-out state into the kept one.
    ReadBackWorldMatrix();
    const bool held = m_WorldMatrixHeld == kWorldMatrixKept;
    // Cleared before the write, so that writing the command does not find the matrix still held
    // and try to send it again.
    m_WorldMatrixHeld = kWorldMatrixNotHeld;
    if (held)
        WriteWorldMatrix(m_WorldMatrix);
}

void GfxDeviceClient::ReadBackWorldMatrixFromRing() const
{
    // Copies the matrix from the ring into the member. A laid-out matrix has not been sent, so it
    // becomes kept; one that a draw already carried becomes not held. This must run before the
    // write position moves on, since later commands reuse or pass those bytes.
    std::memcpy(m_WorldMatrix.m_Data, m_WorldMatrixInRing, sizeof(m_WorldMatrix.m_Data));
    m_WorldMatrixHeld = m_WorldMatrixHeld == kWorldMatrixLaidOut ? kWorldMatrixKept : kWorldMatrixNotHeld;
}

void GfxDeviceClient::WriteWorldMatrix(const Matrix4x4f& matrix)
{
    ORVEX_FORWARD_OR_WRITE(SetWorldMatrix(matrix), kGfxCmdSetWorldMatrix, w.Matrix(matrix));
}

// Sets the view and, with it, resets the world matrix to identity.
void GfxDeviceClient::SetViewMatrix(const Matrix4x4f& matrix)
{
    // Must be first: a held matrix may live in m_WorldMatrix, which is overwritten with identity
    // below, and it also belongs before the view command in the stream.
    WriteHeldWorldMatrix();
    m_WorldViewDirty = true;
    m_BuiltinParamValues.GetMatrix(kShaderMatView) = matrix;
    m_WorldMatrix.SetIdentity();
    ORVEX_FORWARD_OR_WRITE(SetViewMatrix(matrix), kGfxCmdSetViewMatrix, w.Matrix(matrix));
}

// Keeps two forms of the projection: m_GivenProjection exactly as passed, and a device form among
// the builtin shader values. The command carries the given form, not the converted one.
void GfxDeviceClient::SetProjectionMatrix(const Matrix4x4f& matrix)
{
    m_GivenProjection = matrix;
    Matrix4x4f& device = m_BuiltinParamValues.GetMatrix(kShaderMatProj);
    device = matrix;
    // Converts in place, using the inversion flag as it stands at this call. Without a real device
    // the builtin value stays equal to the given matrix.
    if (m_RealDevice != nullptr)
        m_RealDevice->CalculateDeviceProjectionMatrix(device, !GetGraphicsCaps().uvStartsAtTop,
                                                      m_InvertProjectionMatrix);
    ORVEX_FORWARD_OR_WRITE(SetProjectionMatrix(matrix), kGfxCmdSetProjectionMatrix, w.Matrix(matrix));
}

// Computes view times world on demand and caches it. Setting the world or view matrix and
// invalidating the state mark it dirty, so several queries between changes cost one
// multiplication.
const Matrix4x4f& GfxDeviceClient::GetWorldViewMatrix() const
{
    if (m_WorldViewDirty)
    {
        // The newest world matrix may exist only in the ring, in which case m_WorldMatrix is out
        // of date until it is read back.
        ReadBackWorldMatrix();
        m_WorldViewMatrix = m_BuiltinParamValues.GetMatrix(kShaderMatView);
        m_WorldViewMatrix *= m_WorldMatrix;
        m_WorldViewDirty = false;
    }
    return m_WorldViewMatrix;
}

const Matrix4x4f& GfxDeviceClient::GetViewMatrix() const
{
    return m_BuiltinParamValues.GetMatrix(kShaderMatView);
}

const Matrix4x4f& GfxDeviceClient::GetDeviceProjectionMatrix() const
{
    return m_BuiltinParamValues.GetMatrix(kShaderMatProj);
}

void GfxDeviceClient::SetLODFade(float fade)
{
    GfxDevice::SetLODFade(fade);
    ORVEX_FORWARD_OR_WRITE(SetLODFade(fade), kGfxCmdSetLODFade, w.F32(fade));
}

void GfxDeviceClient::SetOddNegativeScale(bool oddNegativeScale)
{
    ORVEX_FORWARD_OR_WRITE(SetOddNegativeScale(oddNegativeScale), kGfxCmdSetOddNegativeScale,
                           w.ByteFlag(oddNegativeScale));
}

void GfxDeviceClient::SetViewport(const RectInt& rect)
{
    m_Viewport = rect;
    ORVEX_FORWARD_OR_WRITE(SetViewport(rect), kGfxCmdSetViewport, {
        w.BeginRecord();
        w.I32(rect.x);
        w.I32(rect.y);
        w.I32(rect.width);
        w.I32(rect.height);
    });
}

// Stores the rectangle and turns the scissor on in one step. DisableScissor only clears
// m_ScissorState, so the last rectangle stays in m_Scissor.
void GfxDeviceClient::SetScissorRect(const RectInt& rect)
{
    m_Scissor = rect;
    m_ScissorState = 1;
    ORVEX_FORWARD_OR_WRITE(SetScissorRect(rect), kGfxCmdSetScissorRect, {
        w.BeginRecord();
        w.I32(rect.x);
        w.I32(rect.y);
        w.I32(rect.width);
        w.I32(rect.height);
    });
}

void GfxDeviceClient::DisableScissor()
{
    m_ScissorState = 0;
    ORVEX_FORWARD_OR_WRITE(DisableScissor(), kGfxCmdDisableScissor, (void)w);
}

void GfxDeviceClient::SetGlobalDepthBias(float bias, float slopeBias)
{
    GfxDevice::SetGlobalDepthBias(bias, slopeBias);
    ORVEX_FORWARD_OR_WRITE(SetGlobalDepthBias(bias, slopeBias), kGfxCmdSetGlobalDepthBias, {
        w.F32(bias);
        w.F32(slopeBias);
    });
}

// ---------------------------------------------------------------------------
// Textures and shaders

void GfxDeviceClient::SetTextures(int shaderStage, int count, const GfxTextureBinding* bindings)
{
    // The count is written ahead of the array because the reader has to know it before it can size
    // the elements. The bindings are copied, so the caller may reuse its array on return.
    ORVEX_FORWARD_OR_WRITE(SetTextures(shaderStage, count, bindings), kGfxCmdSetTextures, {
        w.BeginRecord();
        w.I32(shaderStage);
        w.I32(count);
        w.Array(bindings, static_cast<uint32_t>(count));
    });
}

void GfxDeviceClient::SetTextureParams(TextureID texture, int dimension, int filterMode, int wrapMode,
                                       int anisoLevel, bool hasMipMaps, float mipBias, int colorSpace,
                                       int samplerValue)
{
    // Calls the real device only when there is neither a render thread nor a recording in
    // progress; either one alone is enough to write the command.
    if (!m_Threaded && !m_Serializing)
    {
        if (m_RealDevice != nullptr)
            m_RealDevice->SetTextureParams(texture, dimension, filterMode, wrapMode, anisoLevel, hasMipMaps,
                                           mipBias, colorSpace, samplerValue);
        return;
    }
    GfxCommandWriter w(CommandRing(), kGfxCmdSetTextureParams);
    w.BeginRecord();
    w.I32(texture);
    w.I32(dimension);
    w.I32(filterMode);
    w.I32(wrapMode);
    w.I32(anisoLevel);
    // The record's order differs from the parameter list: mipBias comes before hasMipMaps. A
    // change here has to be made in the row and in the reader too.
    w.F32(mipBias);
    w.ByteFlag(hasMipMaps);
    w.I32(colorSpace);
    w.I32(samplerValue);
    Submit(kGfxCmdSetTextureParams);
}

void GfxDeviceClient::SetShaderPropertiesCopied(const ShaderPropertySheet& properties)
{
    if (!m_Serializing)
    {
        if (m_RealDevice != nullptr)
            m_RealDevice->SetShaderPropertiesCopied(properties);
        return;
    }
    // The flat form of the sheet is written straight into the ring, without a temporary copy. The
    // size goes first, and the reservation relies on WriteFlat staying within it. Since the values
    // are copied, the caller may change the sheet afterwards.
    const size_t size = properties.GetMemoryUsage();
    GfxCommandWriter w(CommandRing(), kGfxCmdSetShaderPropertiesCopied);
    w.U64(size);
    void* destination = CommandRing().ReserveWrite(static_cast<uint32_t>(size), 4);
    // Writes no bytes; it only moves the writer past the array item that the reservation above has
    // filled by hand.
    w.Variable('[');
    properties.WriteFlat(destination);
}

void GfxDeviceClient::SetShaderPropertiesShared(const ShaderPropertySheet& properties)
{
    if (!m_Serializing)
    {
        if (m_RealDevice != nullptr)
            m_RealDevice->SetShaderPropertiesShared(properties);
        return;
    }
    // The command carries only the address, so the sheet needs its own reference, taken before the
    // command exists. Without it the caller could drop the last reference while the command is
    // still queued. Nothing in this method gives it back.
    const_cast<ShaderPropertySheet&>(properties).AddRef();
    GfxCommandWriter w(CommandRing(), kGfxCmdSetShaderPropertiesShared);
    w.Ptr(&properties);
}

// Creates a program and blocks until the worker has answered, because the caller needs the pointer
// and the filled output at once.
GpuProgram* GfxDeviceClient::CreateGpuProgram(int programType, const uint8_t* code, size_t codeSize,
                                              CreateGpuProgramOutput& output)
{
    if (!m_Threaded)
        return m_RealDevice != nullptr ? m_RealDevice->CreateGpuProgram(programType, code, codeSize, output)
                                       : nullptr;
    GpuProgram* result = nullptr;
    // This command goes to m_MainRing itself and not through CommandRing(), so the held matrix is
    // dealt with explicitly. A recording ring would be of no use here: its commands do not run
    // now, and the wait needs an answer.
    WriteHeldWorldMatrix();
    GfxCommandWriter w(m_MainRing, kGfxCmdCreateGpuProgram);
    w.BeginRecord();
    w.U32(static_cast<uint32_t>(programType));
    w.Ptr(code);
    w.U32(static_cast<uint32_t>(codeSize));
    // Both output and the local result are passed by address and written from the other side. That
    // is valid only because this function does not return before the reply.
    w.U64(reinterpret_cast<uintptr_t>(&output));
    w.Ptr(&result);
    m_MainRing.WriteSubmitData();
    WaitForReply();
    // Another thread wrote the variable, so it is read atomically; the compiler may not assume it
    // still holds the null set above.
    return std::atomic_ref<GpuProgram*>(result).load(std::memory_order_seq_cst);
}

void GfxDeviceClient::SetShadersMainThread(const GpuProgram* programs[kShaderStageCount],
                                           const GpuProgramParamTable* params[kShaderStageCount],
                                           const uint8_t* paramValues[kShaderStageCount])
{
    SetShaders(programs, params, paramValues, nullptr, nullptr, false);
}

void GfxDeviceClient::SetShadersFromProperties(const GpuProgram* programs[kShaderStageCount],
                                               const GpuProgramParamTable* params[kShaderStageCount],
                                               const uint8_t* paramValues[kShaderStageCount],
                                               const ShaderPropertySheet* material,
                                               const ShaderPropertySheet* global)
{
    SetShaders(programs, params, paramValues, material, global, true);
}

// Shared body of the two setters above. It notes on the current queue which stages are active,
// then forwards the programs or writes them, followed by one value block for each program that is
// present.
void GfxDeviceClient::SetShaders(const GpuProgram* programs[kShaderStageCount],
                                 const GpuProgramParamTable* params[kShaderStageCount],
                                 const uint8_t* paramValues[kShaderStageCount],
                                 const ShaderPropertySheet* material, const ShaderPropertySheet* global,
                                 bool fromSheets)
{
    GfxCommandQueue& queue = *m_CurrentQueue;
    for (int stage = 0; stage < kShaderStageCount; ++stage)
        queue.stageActive[stage] = false;
    for (int stage = 0; stage < kShaderStageCount; ++stage)
    {
        if (programs[stage] == nullptr)
            continue;
        int32_t kind;
        // The kind is taken from the first 4 bytes of the program object, so this depends on that
        // field staying first. A stage counts as active when the kind equals its slot; a program
        // of kind 6 also turns on stages 1 and 2.
        std::memcpy(&kind, static_cast<const void*>(programs[stage]), sizeof(kind));
        queue.stageActive[stage] = kind == stage;
        if (kind == 6)
        {
            queue.stageActive[1] = true;
            queue.stageActive[2] = true;
        }
    }
    queue.shadersSet = true;
    if (!m_Serializing)
    {
        if (m_RealDevice == nullptr)
            return;
        // A threadable device has its own entry point for this. The sheets are not passed on in
        // either case, because the caller has already prepared paramValues.
        if (m_RealDevice->IsThreadable())
            static_cast<GfxThreadableDevice*>(m_RealDevice)
                ->SetShadersThreadable(programs, params, paramValues);
        else
            m_RealDevice->SetShadersMainThread(programs, params, paramValues);
        return;
    }
    BlockingRingBuffer& ring = CommandRing();
    GfxCommandWriter w(ring, kGfxCmdSetShadersMainThread);
    // Two tables of 8-byte pointers: programs from offset 0, parameter tables from offset 48.
    // Stage 2, for example, has its program at 16 and its table at 64.
    uint8_t record[96];
    for (int stage = 0; stage < kShaderStageCount; ++stage)
    {
        std::memcpy(record + 8 * stage, &programs[stage], 8);
        std::memcpy(record + 48 + 8 * stage, &params[stage], 8);
    }
    w.Opaque(record, sizeof(record));
    w.Variable('*');
    // Each stage's value buffer: the caller's prepared values when given,
    // otherwise the table's values prepared from the builtin block. The
    // table fixes the buffer's size either way. While recording a pass's
    // values, they are prepared here again from its two sheets, which notes
    // every value taken from the global sheet or the builtin block (or found
    // nowhere) as a patch that each call of the list refreshes.
    dynamic_array<uint8_t>& scratch = m_ScratchParamValues;
    const bool recording = m_RecordingDepth > 0;
    for (int stage = 0; stage < kShaderStageCount; ++stage)
    {
        if (programs[stage] == nullptr)
            continue;
        // Emptied for every stage, so a program without a parameter table gets a size of 0 instead
        // of the previous stage's values.
        scratch.resize_uninitialized(0);
        const uint8_t* values = paramValues[stage];
        if (params[stage] != nullptr)
        {
            bool missingTexture = false;
            const bool sheetsGiven = fromSheets && recording;
            const_cast<GpuProgramParamTable*>(params[stage])->MakeReadyIfDirty();
            // Runs even when the caller gave values, since the resulting size is needed. The patch
            // base is where the values will lie in the recording: with 200 bytes recorded so far,
            // the size word takes 200 to 203 and the values begin at 204.
            const_cast<GpuProgramParamTable*>(params[stage])
                ->PrepareValues(sheetsGiven ? material : nullptr, sheetsGiven ? global : nullptr,
                                m_BuiltinParamValues, scratch, recording ? ring.GetCurrentSize() + 4 : 0,
                                recording ? &queue.patches : nullptr, &missingTexture);
            // Values with a missing texture cannot be refreshed properly on a later call, so the
            // whole recording is marked as not usable.
            if (missingTexture)
                queue.cannotRecord = true;
            // Taken only after PrepareValues, which may have moved the scratch memory while
            // growing it.
            if (sheetsGiven)
                values = scratch.data();
        }
        // The size comes from the table, not from the caller, so a buffer in paramValues must hold
        // at least this many bytes. Missing programs write no size word at all, and the reader has
        // to skip the same stages to stay in step.
        const uint32_t size = static_cast<uint32_t>(scratch.size());
        ring.WriteValue<uint32_t>(size);
        void* destination = ring.ReserveWrite(size, 4);
        if (size != 0)
            std::memcpy(destination, values != nullptr ? values : scratch.data(), size);
    }
}

// Answers from the current queue, as left by the last SetShaders on it. A stage out of range is
// reported as inactive.
bool GfxDeviceClient::IsShaderActive(int shaderStage) const
{
    return shaderStage >= 0 && shaderStage < kShaderStageCount && m_CurrentQueue->stageActive[shaderStage];
}

void GfxDeviceClient::DestroySubProgram(void* subProgram)
{
    // Played a second time, a recorded list would name a subprogram that is already gone, so the
    // queue is marked as not recordable.
    if (m_Serializing)
        m_CurrentQueue->cannotRecord = true;
    ORVEX_FORWARD_OR_WRITE(DestroySubProgram(subProgram), kGfxCmdDestroySubProgram, w.Ptr(subProgram));
}

void GfxDeviceClient::DestroyGpuProgram(GpuProgram* program)
{
    // The choice depends on who owns the real device at the moment: the owning thread destroys the
    // program directly even when the client is threaded, and other threads send a command.
    if (m_Threaded && !IsRealGfxDeviceThreadOwner())
    {
        GfxCommandWriter w(CommandRing(), kGfxCmdDestroyGpuProgram);
        w.Ptr(program);
        return;
    }
    if (m_RealDevice != nullptr)
        m_RealDevice->DestroyGpuProgram(program);
    else
        GfxDevice::DestroyGpuProgram(program);
}

ConstantBufferHandle GfxDeviceClient::CreateConstantBuffer(const char* name, int size)
{
    if (!m_Serializing)
        return m_RealDevice != nullptr ? m_RealDevice->CreateConstantBuffer(name, size) : nullptr;
    // This path does not wait for a reply, so the caller gets null here; a handle comes back only
    // from a direct call.
    GfxCommandWriter w(CommandRing(), kGfxCmdCreateConstantBuffer);
    w.I32(0);
    w.I32(size);
    return nullptr;
}

// ---------------------------------------------------------------------------
// Buffers, vertex declarations and draws

IndexBuffer* GfxDeviceClient::CreateIndexBuffer()
{
    // The proxy is the caller's buffer from now on; realBuffer inside it is filled by the real
    // device later, or at once in direct mode. It is linked before the command is written, so the
    // client's list knows it from the start.
    ThreadedBuffer* proxy = NewLabelled<ThreadedBuffer>(kMemGfxThread, 16);
    proxy->target = kGfxBufferTargetIndex;
    LinkBuffer(proxy);
    if (!m_Serializing)
    {
        if (m_RealDevice != nullptr)
            proxy->realBuffer = m_RealDevice->CreateIndexBuffer();
    }
    else
    {
        GfxCommandWriter w(CommandRing(), kGfxCmdCreateIndexBuffer);
        w.Ptr(proxy);
        Submit(kGfxCmdCreateIndexBuffer);
    }
    return static_cast<IndexBuffer*>(static_cast<GfxBuffer*>(proxy));
}

VertexBuffer* GfxDeviceClient::CreateVertexBuffer()
{
    ThreadedBuffer* proxy = NewLabelled<ThreadedBuffer>(kMemGfxThread, 16);
    proxy->target = kGfxBufferTargetVertex;
    LinkBuffer(proxy);
    if (!m_Serializing)
    {
        if (m_RealDevice != nullptr)
            proxy->realBuffer = m_RealDevice->CreateVertexBuffer();
    }
    else
    {
        GfxCommandWriter w(CommandRing(), kGfxCmdCreateVertexBuffer);
        w.Ptr(proxy);
        Submit(kGfxCmdCreateVertexBuffer);
    }
    return static_cast<VertexBuffer*>(static_cast<GfxBuffer*>(proxy));
}

void GfxDeviceClient::UpdateBuffer(GfxBuffer* buffer, int usageMode, int value, size_t size, const void* data,
                                   uint32_t updateFlags)
{
    if (buffer == nullptr)
        return;
    // The proxy's description is updated on the calling side in both modes. BeginBufferWrite later
    // reads size from it without asking the worker.
    ThreadedBuffer* proxy = Proxy(buffer);
    proxy->usageMode = usageMode;
    proxy->updateValue = value;
    proxy->size = size;
    if (!m_Serializing)
    {
        if (m_RealDevice != nullptr)
            m_RealDevice->UpdateBuffer(proxy->realBuffer, usageMode, value, size, data, updateFlags);
        return;
    }
    GfxCommandWriter w(CommandRing(), kGfxCmdUpdateBuffer);
    w.BeginRecord();
    w.Ptr(proxy);
    w.I32(usageMode);
    w.I32(value);
    w.U64(size);
    w.U32(updateFlags);
    // Tells the reader whether a data block follows. With null data the buffer is only described,
    // and the submit at the end replaces the one WriteBufferData would have done.
    w.U32(data != nullptr ? 1 : 0);
    w.Variable('D');
    // Bit 0 of updateFlags picks the by-address form, in which the caller's memory must outlive
    // the command. The reader sees the same flags in the record and so knows which form to expect.
    if (data != nullptr)
        WriteBufferData(data, size, (updateFlags & 1) != 0);
    else
        CommandRing().WriteSubmitData();
}

// Opens a write and returns memory to fill. In direct mode this is the real device's pointer; when
// serializing it is a staging block owned by the proxy, which EndBufferWrite sends and frees.
void* GfxDeviceClient::BeginBufferWrite(GfxBuffer* buffer, size_t offset, size_t size)
{
    if (buffer == nullptr)
        return nullptr;
    ThreadedBuffer* proxy = Proxy(buffer);
    if (!m_Serializing)
        return m_RealDevice != nullptr ? m_RealDevice->BeginBufferWrite(proxy->realBuffer, offset, size)
                                       : nullptr;
    // Zero for both offset and size means the whole buffer, using the size noted by the last
    // UpdateBuffer.
    if (offset == 0 && size == 0)
        size = proxy->size;
    // A second begin without an end drops the earlier block, along with whatever was written to
    // it.
    if (proxy->stagingBlock != nullptr)
        MemoryManagerFree(proxy->stagingBlock, kMemGfxThread);
    // At least one byte is allocated, so an empty write still gets a block of its own.
    proxy->stagingBlock = static_cast<uint8_t*>(MemoryManagerAllocate(
        size != 0 ? size : 1, 32, kMemGfxThread, kAllocateOptionNone, __FILE__, __LINE__));
    proxy->stagingOffset = offset;
    proxy->stagingSize = size;
    return proxy->stagingBlock;
}

void GfxDeviceClient::EndBufferWrite(GfxBuffer* buffer, size_t bytesWritten)
{
    if (buffer == nullptr)
        return;
    ThreadedBuffer* proxy = Proxy(buffer);
    if (!m_Serializing)
    {
        if (m_RealDevice != nullptr)
            m_RealDevice->EndBufferWrite(proxy->realBuffer, bytesWritten);
        return;
    }
    // The count is cut to what was staged, since reading further would run past the end of the
    // block. The excess is logged and not sent.
    if (bytesWritten > proxy->stagingSize)
    {
        ErrorString("EndBufferWrite: more bytes written than BeginBufferWrite staged");
        bytesWritten = static_cast<size_t>(proxy->stagingSize);
    }
    // A write that ended with zero bytes sends no command; the block is still released below.
    if (bytesWritten != 0 && proxy->stagingBlock != nullptr)
    {
        GfxCommandWriter w(CommandRing(), kGfxCmdEndBufferWrite);
        w.BeginRecord();
        w.Ptr(proxy);
        w.U64(proxy->stagingOffset);
        w.U64(bytesWritten);
        w.Variable('D');
        // Sent by value, never by address, because the staging block is freed a few lines further
        // down.
        WriteBufferData(proxy->stagingBlock, bytesWritten, false);
    }
    if (proxy->stagingBlock != nullptr)
        MemoryManagerFree(proxy->stagingBlock, kMemGfxThread);
    proxy->stagingBlock = nullptr;
    proxy->stagingOffset = 0;
    proxy->stagingSize = 0;
}

void GfxDeviceClient::DeleteBuffer(GfxBuffer* buffer)
{
    if (buffer == nullptr)
        return;
    ThreadedBuffer* proxy = Proxy(buffer);
    // Leaves the client's list first, so that nothing walking the list can reach a buffer that is
    // being deleted.
    UnlinkBuffer(proxy);
    if (proxy->stagingBlock != nullptr)
    {
        MemoryManagerFree(proxy->stagingBlock, kMemGfxThread);
        proxy->stagingBlock = nullptr;
    }
    if (!m_Serializing)
    {
        if (m_RealDevice != nullptr)
            m_RealDevice->DeleteBuffer(proxy->realBuffer);
        // The proxy can go at once here. When serializing it must stay allocated, because the
        // command and others queued before it still carry its address.
        DeleteLabelled(proxy, kMemGfxThread);
        return;
    }
    GfxCommandWriter w(CommandRing(), kGfxCmdDeleteBuffer);
    w.Ptr(proxy);
    Submit(kGfxCmdDeleteBuffer);
}

// Returns one cached proxy for each layout. The real declaration is created on first use only; the
// created flag makes later calls cheap and keeps the command from being sent twice.
VertexDeclaration* GfxDeviceClient::GetVertexDeclaration(const VertexChannelsLayout& layout)
{
    ThreadedVertexDeclaration* proxy =
        static_cast<ThreadedVertexDeclaration*>(m_DeclarationCache.GetVertexDecl(layout));
    if (proxy == nullptr || proxy->created)
        return proxy;
    if (m_Threaded)
    {
        GfxCommandWriter w(CommandRing(), kGfxCmdGetVertexDeclaration);
        w.Ptr(proxy);
        // The layout is copied into the command, so the caller's object need not survive the call.
        w.Opaque(&layout, sizeof(layout));
        Submit(kGfxCmdGetVertexDeclaration);
    }
    else if (m_RealDevice != nullptr)
        proxy->realDeclaration = m_RealDevice->GetVertexDeclaration(layout);
    // Set as soon as the command is written, not when it has run. Later commands that use the
    // proxy come after it in the stream, so they find the declaration made.
    proxy->created = true;
    return proxy;
}

namespace
{
// The draw command laid out at once, at the positions the row's items take
// one by one: the identifier at `start`, the world matrix after it in the
// combined command (copied from `matrix` when given, else already there), the
// draw record at its alignment, the stream records, the ranges at 4.
// The matrix is read and the ring's position set before the bytes are stored:
// as far as the compiler knows, those stores could reach the matrix or the
// ring's own fields, which would then be read again or kept in a register
// across them.
[[gnu::always_inline]] inline void LayOutDraw(BlockingRingBuffer& ring, uint8_t* buffer, uint32_t start,
                                              uint32_t id, const Matrix4x4f* matrix, IndexBuffer* indexBuffer,
                                              const VertexStreamSource* streams, int streamCount,
                                              const DrawBuffersRange* ranges, int rangeCount,
                                              VertexDeclaration* declaration,
                                              const VertexChannelBindings& channels)
{
    // The layout below is written with fixed offsets, so these sizes have to match what the reader
    // takes item by item.
    static_assert(sizeof(VertexChannelBindings) == sizeof(GfxDrawRecord::channels) &&
                  sizeof(DrawBuffersRange) == 28 && sizeof(Matrix4x4f) == 64);
    typedef float Row __attribute__((vector_size(16)));
    Row r0 = {}, r1 = {}, r2 = {}, r3 = {};
    if (matrix != nullptr)
    {
        std::memcpy(&r0, matrix->m_Data, 16);
        std::memcpy(&r1, matrix->m_Data + 4, 16);
        std::memcpy(&r2, matrix->m_Data + 8, 16);
        std::memcpy(&r3, matrix->m_Data + 12, 16);
    }
    // Decided by the identifier and not by the matrix pointer: a matrix already lying in the ring
    // is passed as null but still takes its 64 bytes.
    const uint32_t matrixBytes = id == kGfxCmdSetWorldMatrixAndDrawBuffers ? 64 : 0;
    // Rounds up to the record's alignment. With an alignment of 8, a draw without matrix at start
    // 100 has its record at 104 with no gap, and one at 96 has it at 104 after a gap of 4.
    const uint32_t at = (start + 4 + matrixBytes + alignof(GfxDrawRecord) - 1) &
                        ~static_cast<uint32_t>(alignof(GfxDrawRecord) - 1);
    ring.EndDirectWrite(at + static_cast<uint32_t>(sizeof(GfxDrawRecord)) +
                        static_cast<uint32_t>(streamCount) *
                            static_cast<uint32_t>(sizeof(GfxDrawStreamRecord)) +
                        static_cast<uint32_t>(rangeCount) * static_cast<uint32_t>(sizeof(DrawBuffersRange)));
    std::memcpy(buffer + start, &id, 4);
    if (matrix != nullptr)
    {
        std::memcpy(buffer + start + 4, &r0, 16);
        std::memcpy(buffer + start + 20, &r1, 16);
        std::memcpy(buffer + start + 36, &r2, 16);
        std::memcpy(buffer + start + 52, &r3, 16);
    }
    // Placement new on a plain record starts its lifetime in the ring's bytes without allocating;
    // the fields are then set one by one.
    GfxDrawRecord* record = new (buffer + at) GfxDrawRecord;
    record->indexBuffer = indexBuffer;
    // The two counts, side by side in the record, in one store.
    static_assert(offsetof(GfxDrawRecord, rangeCount) == offsetof(GfxDrawRecord, streamCount) + 4);
    // The stream count is the low half and the range count the high half. With 2 streams and 1
    // range this is 0x0000000100000002, which on a little-endian machine stores 2 first and 1 four
    // bytes later.
    const uint64_t counts =
        static_cast<uint32_t>(streamCount) | static_cast<uint64_t>(static_cast<uint32_t>(rangeCount)) << 32;
    std::memcpy(&record->streamCount, &counts, 8);
    record->declaration = declaration;
    std::memcpy(record->channels, &channels, sizeof(record->channels));
    // One cursor over the stream records, then the ranges.
    uint8_t* next = reinterpret_cast<uint8_t*>(record + 1);
    for (int i = 0; i < streamCount; ++i, next += sizeof(GfxDrawStreamRecord))
        new (next) GfxDrawStreamRecord{streams[i].buffer, streams[i].stride, 0};
    for (int i = 0; i < rangeCount; ++i, next += sizeof(DrawBuffersRange))
        std::memcpy(next, &ranges[i], sizeof(DrawBuffersRange));
}
} // namespace

// Any number of ranges, when the command fits before the ring's limit.
bool GfxDeviceClient::WriteDrawBuffersDirect(bool withMatrix, IndexBuffer* indexBuffer,
                                             const VertexStreamSource* streams, int streamCount,
                                             const DrawBuffersRange* ranges, int rangeCount,
                                             VertexDeclaration* declaration,
                                             const VertexChannelBindings& channels)
{
    // Tries to write the whole draw in one contiguous piece. Returns false with nothing written
    // when it does not fit, and the caller falls back to the item-by-item writer.
    BlockingRingBuffer& ring = *m_CurrentRing;
    // Worked out in 64 bits: at 28 bytes a range, somewhat over 153 million ranges would wrap a
    // 32-bit sum and make a huge draw look small. The lone 4 allows for the gap before the record.
    const uint64_t worst = 4 + (withMatrix ? 64 : 0) + 4 + sizeof(GfxDrawRecord) +
                           static_cast<uint64_t>(streamCount) * sizeof(GfxDrawStreamRecord) +
                           static_cast<uint64_t>(rangeCount) * sizeof(DrawBuffersRange);
    uint8_t* buffer;
    uint32_t start;
    if (worst > 0xFFFFFFFFu || !ring.BeginBatchedWrite(static_cast<uint32_t>(worst), buffer, start))
        return false;
    LayOutDraw(ring, buffer, start, withMatrix ? kGfxCmdSetWorldMatrixAndDrawBuffers : kGfxCmdDrawBuffers,
               withMatrix ? &m_WorldMatrix : nullptr, indexBuffer, streams, streamCount, ranges, rangeCount,
               declaration, channels);
    return true;
}

// The threaded draw of one range and at most four streams, which the caller
// has seen fit before the ring's next publish point.
void GfxDeviceClient::WriteOneRangeDraw(IndexBuffer* indexBuffer, const VertexStreamSource* streams,
                                        int streamCount, const DrawBuffersRange* ranges, int,
                                        VertexDeclaration* declaration, const VertexChannelBindings& channels)
{
    // The identifier, the alignment of the record at worst, four streams, one range.
    static_assert(kOneRangeDrawMaxBytes ==
                  4 + 4 + sizeof(GfxDrawRecord) + 4 * sizeof(GfxDrawStreamRecord) + sizeof(DrawBuffersRange));
    BlockingRingBuffer& ring = *m_CurrentRing;
    uint8_t* buffer;
    uint32_t start;
    // The result is not tested because the caller has established that the room is there. The call
    // is made for buffer and start, and nothing may be written between the caller's check and this
    // point.
    ring.FitsBatchedWrite(kOneRangeDrawMaxBytes, buffer, start);
    LayOutDraw(ring, buffer, start, kGfxCmdDrawBuffers, nullptr, indexBuffer, streams, streamCount, ranges, 1,
               declaration, channels);
}

// The same draw carrying the world matrix that SetWorldMatrix laid out after
// the write position, with room for the command it checked.
void GfxDeviceClient::WriteOneRangeDrawAfterMatrix(IndexBuffer* indexBuffer,
                                                   const VertexStreamSource* streams, int streamCount,
                                                   const DrawBuffersRange* ranges, int,
                                                   VertexDeclaration* declaration,
                                                   const VertexChannelBindings& channels)
{
    // SetWorldMatrix checked the room with the larger of these sizes. If the two drifted apart,
    // the draw could run past what was checked.
    static_assert(kOneRangeDrawWithMatrixMaxBytes == kOneRangeDrawMaxBytes + sizeof(Matrix4x4f));
    BlockingRingBuffer& ring = *m_CurrentRing;
    uint8_t* buffer;
    uint32_t start;
    // Must give the same start as it gave SetWorldMatrix, as the matrix already lies 4 bytes
    // behind it. That holds as long as no other command was written in between.
    ring.FitsBatchedWrite(kOneRangeDrawWithMatrixMaxBytes, buffer, start);
    // The matrix now belongs to a sent command, while m_WorldMatrix is still the old one. This
    // state makes the next reader of the matrix fetch it from the ring first.
    m_WorldMatrixHeld = kWorldMatrixInStream;
    // The null matrix tells LayOutDraw to leave the 64 bytes after the identifier as they are and
    // to put the record behind them.
    LayOutDraw(ring, buffer, start, kGfxCmdSetWorldMatrixAndDrawBuffers, nullptr, indexBuffer, streams,
               streamCount, ranges, 1, declaration, channels);
}

// The same draw copying the world matrix kept in m_WorldMatrix.
void GfxDeviceClient::WriteOneRangeDrawWithMatrix(IndexBuffer* indexBuffer, const VertexStreamSource* streams,
                                                  int streamCount, const DrawBuffersRange* ranges, int,
                                                  VertexDeclaration* declaration,
                                                  const VertexChannelBindings& channels)
{
    BlockingRingBuffer& ring = *m_CurrentRing;
    uint8_t* buffer;
    uint32_t start;
    ring.FitsBatchedWrite(kOneRangeDrawWithMatrixMaxBytes, buffer, start);
    // The draw takes the matrix along, so it must not be sent again. m_WorldMatrix keeps its value
    // and needs no reading back.
    m_WorldMatrixHeld = kWorldMatrixNotHeld;
    LayOutDraw(ring, buffer, start, kGfxCmdSetWorldMatrixAndDrawBuffers, &m_WorldMatrix, indexBuffer, streams,
               streamCount, ranges, 1, declaration, channels);
}

void GfxDeviceClient::DrawBuffers(IndexBuffer* indexBuffer, const VertexStreamSource* streams,
                                  int streamCount, const DrawBuffersRange* ranges, int rangeCount,
                                  VertexDeclaration* declaration, const VertexChannelBindings& channels)
{
    // The draw of almost every object: threaded, one range, its world matrix
    // laid out in the ring already (then the room was seen with it). Either
    // way this leaves by a jump to a function of the same arguments, so that
    // it keeps no registers of its own.
    if (m_WorldMatrixHeld == kWorldMatrixLaidOut && m_Threaded && rangeCount == 1 &&
        static_cast<uint32_t>(streamCount) <= 4) [[likely]]
        return WriteOneRangeDrawAfterMatrix(indexBuffer, streams, streamCount, ranges, rangeCount,
                                            declaration, channels);
    // Also reached with a negative stream count: as an unsigned number, -1 becomes 4294967295 and
    // fails the test for at most 4. The refusal itself happens in the other function.
    DrawBuffersOtherwise(indexBuffer, streams, streamCount, ranges, rangeCount, declaration, channels);
}

// Draws without a matrix laid out for them, refused draws, direct draws,
// draws of more than one range and threaded draws that do not fit before the
// ring's next publish point.
void GfxDeviceClient::DrawBuffersOtherwise(IndexBuffer* indexBuffer, const VertexStreamSource* streams,
                                           int streamCount, const DrawBuffersRange* ranges, int rangeCount,
                                           VertexDeclaration* declaration,
                                           const VertexChannelBindings& channels)
{
    // Mostly a one-range draw without a held matrix and room before the
    // ring's next publish point (against the size with four streams: no size
    // to work out first), or one at that point: publish, then the short
    // write. Draws publish in batches of a few kilobytes: the draw that
    // passes the ring's next publish point publishes what was written before
    // it; the next publishing command, or the writer's next wait, publishes
    // the rest.
    // The writes below copy m_WorldMatrix, or move the write position on
    // past the bytes a matrix in the stream is read back from.
    ReadBackWorldMatrix();
    // From here on the matrix is either kept in m_WorldMatrix or not held at all; the two states
    // that refer to ring bytes are gone.
    const bool oneRange = m_Threaded && rangeCount == 1 && static_cast<uint32_t>(streamCount) <= 4;
    uint8_t* buffer;
    uint32_t start;
    if (oneRange && m_WorldMatrixHeld == kWorldMatrixNotHeld &&
        m_CurrentRing->FitsBatchedWrite(kOneRangeDrawMaxBytes, buffer, start))
        return WriteOneRangeDraw(indexBuffer, streams, streamCount, ranges, rangeCount, declaration,
                                 channels);
    const bool withMatrix = m_WorldMatrixHeld == kWorldMatrixKept;
    // The right size depends on the matrix: with one to carry, the command is 64 bytes longer.
    // When even publishing does not make the room, the draw goes on to the general paths below.
    if (oneRange &&
        m_CurrentRing->PublishBatch(withMatrix ? kOneRangeDrawWithMatrixMaxBytes : kOneRangeDrawMaxBytes))
    {
        if (withMatrix)
            return WriteOneRangeDrawWithMatrix(indexBuffer, streams, streamCount, ranges, rangeCount,
                                               declaration, channels);
        return WriteOneRangeDraw(indexBuffer, streams, streamCount, ranges, rangeCount, declaration,
                                 channels);
    }
    // Checked before any count is used as an array bound, since real and records below have four
    // entries.
    if (streamCount < 0 || streamCount > 4 || rangeCount < 0)
    {
        // The draw is refused, but the matrix set before it still counts, so it is written as a
        // command of its own.
        WriteHeldWorldMatrix();
        ErrorString("DrawBuffers: at most 4 vertex streams");
        return;
    }
    if (!m_Threaded)
    {
        // Recording without a render thread: the matrix is recorded, the
        // draw made at once.
        WriteHeldWorldMatrix();
        if (m_RealDevice == nullptr)
            return;
        // The real device must not see proxies, so the streams are rebuilt with the buffers behind
        // them. Index buffer and declaration are unwrapped in the same way in the call.
        VertexStreamSource real[4];
        for (int i = 0; i < streamCount; ++i)
        {
            real[i].buffer = static_cast<VertexBuffer*>(RealOf(streams[i].buffer));
            real[i].stride = streams[i].stride;
        }
        m_RealDevice->DrawBuffers(static_cast<IndexBuffer*>(RealOf(indexBuffer)), real, streamCount, ranges,
                                  rangeCount, RealOf(declaration), channels);
        return;
    }
    // withMatrix already remembers that the draw carries the matrix. Clearing the state before
    // more is written keeps it from going out a second time as a separate command.
    m_WorldMatrixHeld = kWorldMatrixNotHeld;
    if (WriteDrawBuffersDirect(withMatrix, indexBuffer, streams, streamCount, ranges, rangeCount, declaration,
                               channels))
        return;
    // Last resort for draws too large for one contiguous piece: the same items in the same order,
    // each reserved by itself. The result must match LayOutDraw byte for byte in layout, since the
    // reader does not know which of the two wrote it.
    GfxCommandWriter w(CommandRing(), withMatrix ? kGfxCmdSetWorldMatrixAndDrawBuffers : kGfxCmdDrawBuffers);
    if (withMatrix)
        w.Matrix(m_WorldMatrix);
    w.BeginRecord();
    w.Ptr(indexBuffer);
    w.I32(streamCount);
    w.I32(rangeCount);
    w.Ptr(declaration);
    w.Opaque(&channels, sizeof(channels));
    // Streams are sent as records of their own, holding the proxy and the stride. Only streamCount
    // of the four entries go into the ring.
    GfxDrawStreamRecord records[4] = {};
    for (int i = 0; i < streamCount; ++i)
        records[i] = GfxDrawStreamRecord{streams[i].buffer, streams[i].stride, 0};
    w.Array(records, static_cast<uint32_t>(streamCount));
    w.Array(ranges, static_cast<uint32_t>(rangeCount));
    w.PublishAsAsked();
}

// The instructions name this client's buffer proxies: the real device's table
// maps the real buffers inside them, here in direct mode, on the render
// thread when threaded. The fences are this client's, so syncs go to the
// table, not through the real device's fence allocator.
void GfxDeviceClient::ScheduleGeometryJobs(GeometryJobFunc function, const GeometryJobInstruction* jobs,
                                           int count)
{
    if (!m_Threaded)
    {
        if (m_RealDevice != nullptr)
            m_RealDevice->GetGeometryJobTable().ScheduleJobs(*m_RealDevice, function, jobs, count, true);
        return;
    }
    GfxCommandWriter w(CommandRing(), kGfxCmdScheduleGeometryJobs);
    w.Ptr(reinterpret_cast<const void*>(function));
    w.U32(static_cast<uint32_t>(count));
    // The instructions are copied, so the array may be reused on return. The count before it tells
    // the reader how many follow.
    w.Array(jobs, static_cast<uint32_t>(count));
    w.PublishAsAsked();
}

void GfxDeviceClient::ScheduleDynamicVBOGeometryJobs(GeometryJobFunc function,
                                                     const GeometryJobInstruction* jobs, int count,
                                                     GfxPrimitiveType topology, DynamicVBOChunkHandle& chunk)
{
    // The client makes a chunk handle at once, so the caller can use it without waiting. It is
    // assigned to chunk before being copied into the command, which gives both sides the same
    // handle; at most 24 bytes of it are sent.
    ORVEX_THREADED_OR_FORWARD(ScheduleDynamicVBOGeometryJobs(function, jobs, count, topology, chunk),
                              kGfxCmdScheduleDynamicVBOGeometryJobs, {
                                  w.Ptr(reinterpret_cast<const void*>(function));
                                  w.U32(static_cast<uint32_t>(count));
                                  w.Array(jobs, static_cast<uint32_t>(count));
                                  w.I32(topology);
                                  // The chunk is one of this client's buffer, filled on the render thread.
                                  chunk = NewChunkHandle(GetDynamicVBO());
                                  w.Opaque(&chunk, sizeof(chunk) < 24 ? sizeof(chunk) : 24);
                              });
}

void GfxDeviceClient::SyncGeometryJob(uint32_t fence)
{
    // A fence that is unknown or already synced is ignored, so syncing twice does no harm.
    if (!m_GeometryJobFences.IsValid(fence))
        return;
    // Freed on this side before the sync is sent. Only the index part is passed on, and since a
    // reused index can come up only in later commands, the stream order keeps the two uses apart.
    m_GeometryJobFences.Free(fence);
    if (!m_Threaded)
    {
        if (m_RealDevice != nullptr)
            m_RealDevice->GetGeometryJobTable().SyncJob(*m_RealDevice, HandleAllocator::GetIndex(fence));
        return;
    }
    GfxCommandWriter w(CommandRing(), kGfxCmdSyncGeometryJob);
    w.U32(HandleAllocator::GetIndex(fence));
    w.PublishAsAsked();
}

void GfxDeviceClient::SyncAllGeometryJobs()
{
    // All outstanding fences become invalid here, so a later SyncGeometryJob with one of them
    // returns without writing anything.
    m_GeometryJobFences.FreeAll();
    if (!m_Threaded)
    {
        if (m_RealDevice != nullptr)
            m_RealDevice->GetGeometryJobTable().SyncAllJobs(*m_RealDevice);
        return;
    }
    GfxCommandWriter w(CommandRing(), kGfxCmdSyncAllGeometryJobs);
    w.PublishAsAsked();
}

void GfxDeviceClient::AddBatchingStats(int primitives, int vertices, int objects)
{
    ORVEX_THREADED_OR_FORWARD(AddBatchingStats(primitives, vertices, objects), kGfxCmdAddBatchingStats, {
        w.BeginRecord();
        w.I32(primitives);
        w.I32(vertices);
        w.I32(objects);
    });
}

void GfxDeviceClient::BeginDynamicBatching(const VertexChannelBindings& pass, uint32_t channelMask,
                                           uint32_t vertexStride, VertexDeclaration* declaration,
                                           size_t vertexCount, size_t indexCount, GfxPrimitiveType topology)
{
    // The bindings travel as an opaque item of fixed size; a larger struct would be cut short
    // without any error at run time.
    static_assert(sizeof(VertexChannelBindings) == 36, "the command row carries the bindings in 36 bytes");
    // The real device batches with its own declaration behind the proxy.
    ORVEX_THREADED_OR_FORWARD(BeginDynamicBatching(pass, channelMask, vertexStride, RealOf(declaration),
                                                   vertexCount, indexCount, topology),
                              kGfxCmdBeginDynamicBatching, {
                                  w.BeginRecord();
                                  w.Opaque(&pass, sizeof(pass));
                                  w.I32(static_cast<int32_t>(channelMask));
                                  w.I32(static_cast<int32_t>(vertexStride));
                                  w.Ptr(declaration);
                                  w.U64(vertexCount);
                                  w.U64(indexCount);
                                  w.I32(topology);
                              });
}

void GfxDeviceClient::DynamicBatchMesh(const Matrix4x4f& world, const VertexData& vertices,
                                       uint32_t firstVertex, uint32_t vertexCount, const uint16_t* indices,
                                       uint32_t indexCount, uint32_t transformFlags)
{
    // The matrix is copied, but indices and vertices are only pointed at, so both must stay valid
    // until the batch has been drawn.
    ORVEX_THREADED_OR_FORWARD(
        DynamicBatchMesh(world, vertices, firstVertex, vertexCount, indices, indexCount, transformFlags),
        kGfxCmdDynamicBatchMesh, {
            // The vertex data travels by address: the batch is drawn before
            // the caller's meshes can change.
            uint8_t description[96] = {};
            const VertexData* address = &vertices;
            std::memcpy(description, &address, sizeof(address));
            w.BeginRecord();
            w.Matrix(world);
            w.Opaque(description, sizeof(description));
            w.I32(static_cast<int32_t>(firstVertex));
            w.I32(static_cast<int32_t>(vertexCount));
            w.U64(reinterpret_cast<uintptr_t>(indices));
            w.I32(static_cast<int32_t>(indexCount));
            w.I32(static_cast<int32_t>(transformFlags));
        });
}

void GfxDeviceClient::EndDynamicBatching(int transformType)
{
    ORVEX_THREADED_OR_FORWARD(EndDynamicBatching(transformType), kGfxCmdEndDynamicBatching,
                              w.I32(transformType));
}

void GfxDeviceClient::AddDrawCallStats(int primitives, int vertices, int objects)
{
    ORVEX_THREADED_OR_FORWARD(AddDrawCallStats(primitives, vertices, objects), kGfxCmdAddDrawCallStats, {
        w.BeginRecord();
        w.I32(primitives);
        w.I32(vertices);
        w.I32(objects);
    });
}

void GfxDeviceClient::AddSetPassCallStat()
{
    ORVEX_THREADED_OR_FORWARD(AddSetPassCallStat(), kGfxCmdAddSetPassCallStat, (void)w);
}

// Goes through the stream so that the release takes its turn after the commands written earlier
// that may still use the data. The texture and argument releases below depend on the same order.
void GfxDeviceClient::ReleaseSharedMeshData(SharedMeshData* data)
{
    ORVEX_THREADED_OR_FORWARD(ReleaseSharedMeshData(data), kGfxCmdReleaseSharedMeshData, w.Ptr(data));
}

void GfxDeviceClient::ReleaseSharedTextureData(SharedTextureData* data)
{
    ORVEX_THREADED_OR_FORWARD(ReleaseSharedTextureData(data), kGfxCmdReleaseSharedTextureData, w.Ptr(data));
}

void GfxDeviceClient::ReleaseAsyncCommandArg(GfxDeviceAsyncCommand::Arg* arg)
{
    // Converted to the shared base before it becomes an untyped pointer. The base may lie at
    // another address than the whole object, so the reader has to cast back to exactly this type.
    ORVEX_THREADED_OR_FORWARD(ReleaseAsyncCommandArg(arg), kGfxCmdReleaseAsyncCommandArg,
                              w.Ptr(static_cast<ThreadSharedObject*>(arg)));
}

// ---------------------------------------------------------------------------
// GPU skinning

void* GfxDeviceClient::CreateGPUSkinPoseBuffer()
{
    // As with buffers, the caller holds a proxy. In direct mode the real pose buffer is made at
    // once; when threaded, realPoseBuffer is still unset on return.
    ThreadedGPUSkinPoseBuffer* proxy = NewLabelled<ThreadedGPUSkinPoseBuffer>(kMemGfxThread, 16);
    if (m_Threaded)
    {
        GfxCommandWriter w(CommandRing(), kGfxCmdCreateGPUSkinPoseBuffer);
        w.Ptr(proxy);
        Submit(kGfxCmdCreateGPUSkinPoseBuffer);
    }
    else if (m_RealDevice != nullptr)
        proxy->realPoseBuffer = m_RealDevice->CreateGPUSkinPoseBuffer();
    return proxy;
}

void GfxDeviceClient::DeleteGPUSkinPoseBuffer(void* poseBuffer)
{
    if (poseBuffer == nullptr)
        return;
    ThreadedGPUSkinPoseBuffer* proxy = static_cast<ThreadedGPUSkinPoseBuffer*>(poseBuffer);
    // The threaded path leaves the proxy allocated, since the queued commands still refer to it.
    // Only direct mode deletes it here, after the real buffer.
    if (m_Threaded)
    {
        GfxCommandWriter w(CommandRing(), kGfxCmdDeleteGPUSkinPoseBuffer);
        w.Ptr(proxy);
        Submit(kGfxCmdDeleteGPUSkinPoseBuffer);
        return;
    }
    if (proxy->realPoseBuffer != nullptr && m_RealDevice != nullptr)
        m_RealDevice->DeleteGPUSkinPoseBuffer(proxy->realPoseBuffer);
    DeleteLabelled(proxy, kMemGfxThread);
}

void GfxDeviceClient::UpdateSkinPoseBuffer(void* poseBuffer, const Matrix4x4f* boneMatrices, int boneCount)
{
    if (poseBuffer == nullptr || boneCount < 0)
        return;
    ThreadedGPUSkinPoseBuffer* proxy = static_cast<ThreadedGPUSkinPoseBuffer*>(poseBuffer);
    // Noted on the calling side even before the matrices have reached the real buffer.
    proxy->boneCount = boneCount;
    if (!m_Threaded)
    {
        if (m_RealDevice != nullptr)
            m_RealDevice->UpdateSkinPoseBuffer(proxy->realPoseBuffer, boneMatrices, boneCount);
        return;
    }
    GfxCommandWriter w(CommandRing(), kGfxCmdUpdateSkinPoseBuffer);
    w.Ptr(proxy);
    w.U32(static_cast<uint32_t>(boneCount));
    w.Variable('D');
    // Each bone is one 64-byte matrix, so 30 bones make a block of 1,920 bytes. The count is
    // widened before the multiplication to keep large products from overflowing. The matrices are
    // copied, so the caller may change them on return.
    WriteBufferData(boneMatrices, static_cast<size_t>(boneCount) * 64, false);
}

void GfxDeviceClient::SkinOnGPU(const GPUSkinningInfo& info, bool runNow)
{
    // Direct mode passes a version of the info with the real objects. The command carries only the
    // address of info in the first 8 of 16 bytes, so info has to stay alive until the worker has
    // run it. The null pointers and zeros fill the rest of the record: the writer goes strictly
    // item by item, and leaving one out would put runNow in the wrong place.
    ORVEX_THREADED_OR_FORWARD(SkinOnGPU(RealSkinningInfo(info), runNow), kGfxCmdSkinOnGPU, {
        uint8_t source[16] = {};
        const GPUSkinningInfo* address = &info;
        std::memcpy(source, &address, sizeof(address));
        w.BeginRecord();
        w.Opaque(source, sizeof(source));
        w.Ptr(nullptr);
        w.Ptr(nullptr);
        w.Ptr(nullptr);
        w.I32(0);
        w.I32(0);
        w.I32(0);
        w.ByteFlag(runNow);
    });
}
