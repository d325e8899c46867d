/*
 * Carries compute, procedural-draw, stereo and async-upload calls to the real device, either
 * directly or as commands in a ring, and opens and closes display-list recordings. m_Serializing
 * picks the path: when false, the call goes to m_RealDevice, otherwise a GfxCommandWriter puts a
 * command id and its arguments into CommandRing(). Compute programs and constant buffers are
 * handed out as client-made boxes, so a handle can be returned before the real object exists.
 * BeginRecording points the current queue and ring at m_Queues[1], so the same methods fill the
 * recording until EndRecording restores the main queue and plays the new list once.
 */
#include "Runtime/Gfx/Threaded/GfxDeviceClient.h"

#include <algorithm>

#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Gfx/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Gfx/GraphicsCaps/GraphicsCaps.h"
#include "Runtime/Gfx/Threaded/GfxDeviceWorker.h"
#include "Runtime/Gfx/Threaded/ThreadedDisplayList.h"

#include "Runtime/Gfx/Threaded/GfxDeviceClientInternal.h"
#include "Runtime/Gfx/GpuPrograms/VertexChannelBindings.h"

using namespace GfxDeviceClientInternal;

// ---------------------------------------------------------------------------
// Compute

void GfxDeviceClient::SetComputeBufferData(int id, const void* data, size_t size)
{
    if (!m_Serializing)
    {
        if (m_RealDevice != nullptr)
            m_RealDevice->SetComputeBufferData(id, data, size);
        return;
    }
    // Marks the queue so that, if this is a recording, EndRecording plays it once and then keeps
    // no list.
    m_CurrentQueue->cannotRecord = true;
    GfxCommandWriter w(CommandRing(), kGfxCmdSetComputeBufferData);
    w.I32(id);
    w.U64(size);
    w.Variable('S');
    // The id and byte count are written ahead of the data, so the reader knows how much to take
    // before the first chunk arrives.
    CommandRing().WriteStreamingData(data, static_cast<uint32_t>(size), 4,
                                     GetGfxStreamChunkSize(CommandRing()));
}

// Only the destination address goes into the ring, so the caller's memory is filled from the other
// side. The wait keeps the call from returning before that has happened.
void GfxDeviceClient::GetComputeBufferData(int id, void* destination, size_t size)
{
    if (!m_Serializing)
    {
        if (m_RealDevice != nullptr)
            m_RealDevice->GetComputeBufferData(id, destination, size);
        return;
    }
    GfxCommandWriter w(CommandRing(), kGfxCmdGetComputeBufferData);
    w.I32(id);
    w.U64(size);
    w.Ptr(destination);
    Submit(kGfxCmdGetComputeBufferData);
    // A recorded command does not run until EndRecording plays the list, so a wait inside a
    // recording could not end. The other calls that wait for a reply make the same test.
    if (m_RecordingDepth == 0)
        WaitForReply();
}

void GfxDeviceClient::CopyComputeBufferCount(int sourceID, int destinationID, int destinationOffset)
{
    // The first argument is the call for the direct path and the braces hold the fields for the
    // ring path. The order of the fields is the format the reader has to follow.
    ORVEX_FORWARD_OR_WRITE(CopyComputeBufferCount(sourceID, destinationID, destinationOffset),
                           kGfxCmdCopyComputeBufferCount, {
                               w.I32(sourceID);
                               w.I32(destinationID);
                               w.I32(destinationOffset);
                           });
}

void GfxDeviceClient::SetRandomWriteTargetTexture(int index, TextureID texture)
{
    // Kept on the client so that HasActiveRandomWriteTarget can answer without asking the real
    // device.
    m_RandomWriteTarget = true;
    ORVEX_FORWARD_OR_WRITE(SetRandomWriteTargetTexture(index, texture), kGfxCmdSetRandomWriteTargetTexture, {
        w.I32(index);
        w.I32(texture);
    });
}

void GfxDeviceClient::SetRandomWriteTargetBuffer(int index, int bufferID)
{
    m_RandomWriteTarget = true;
    ORVEX_FORWARD_OR_WRITE(SetRandomWriteTargetBuffer(index, bufferID), kGfxCmdSetRandomWriteTargetBuffer, {
        w.I32(index);
        w.I32(bufferID);
    });
}

void GfxDeviceClient::ClearRandomWriteTargets()
{
    // The mark is one bool and not a count: after targets are set at index 1 and index 2, a single
    // clear makes it false.
    m_RandomWriteTarget = false;
    // The command has no fields, and the cast to void only marks the writer as used.
    ORVEX_FORWARD_OR_WRITE(ClearRandomWriteTargets(), kGfxCmdClearRandomWriteTargets, (void)w);
}

bool GfxDeviceClient::HasActiveRandomWriteTarget() const
{
    // Both must hold, so without compute shader support the answer is false even after a target
    // has been set.
    return GetGraphicsCaps().computeShaders && m_RandomWriteTarget;
}

// Returns the box and not the real handle, because on the ring path the real program does not
// exist yet when the caller needs something to hold. Other methods take the box back and unwrap
// realHandle where they call the real device.
ComputeProgramHandle GfxDeviceClient::CreateComputeProgram(const uint8_t* code, size_t size)
{
    ComputeProgramBox* box = NewLabelled<ComputeProgramBox>(kMemGfxThread, 16);
    if (!m_Serializing)
    {
        // Without a real device the box is still returned, so a non-null handle does not prove
        // that a real program exists.
        if (m_RealDevice != nullptr)
            box->realHandle = reinterpret_cast<uintptr_t>(m_RealDevice->CreateComputeProgram(code, size));
        return box;
    }
    m_CurrentQueue->cannotRecord = true;
    GfxCommandWriter w(CommandRing(), kGfxCmdCreateComputeProgram);
    // The box address goes first and tells the reader which box the new program belongs to.
    w.Ptr(box);
    w.U64(size);
    w.Variable('S');
    CommandRing().WriteStreamingData(code, static_cast<uint32_t>(size), 4,
                                     GetGfxStreamChunkSize(CommandRing()));
    return box;
}

// Takes the handle by reference and nulls it, so a second call with the same variable stops at the
// null test. Other copies of the handle are not cleared.
void GfxDeviceClient::DestroyComputeProgram(ComputeProgramHandle& program)
{
    if (program == nullptr)
        return;
    ComputeProgramBox* box = static_cast<ComputeProgramBox*>(program);
    if (!m_Serializing)
    {
        // The real handle is read out before the box that holds it is deleted below.
        ComputeProgramHandle real =
            reinterpret_cast<ComputeProgramHandle>(static_cast<uintptr_t>(box->realHandle));
        if (m_RealDevice != nullptr)
            m_RealDevice->DestroyComputeProgram(real);
        DeleteLabelled(box, kMemGfxThread);
    }
    else
    {
        // The box is not deleted on this path: commands already in the ring may still name it, so
        // its address travels behind them with the destroy command.
        GfxCommandWriter w(CommandRing(), kGfxCmdDestroyComputeProgram);
        w.Ptr(box);
    }
    program = nullptr;
}

void GfxDeviceClient::ResolveComputeProgramResources(ComputeProgramHandle program, void* kernel)
{
    if (!m_Serializing)
    {
        // The program is tested too because the direct path reads realHandle through it. The ring
        // path only passes the pointer on.
        if (m_RealDevice != nullptr && program != nullptr)
            m_RealDevice->ResolveComputeProgramResources(
                reinterpret_cast<ComputeProgramHandle>(
                    static_cast<uintptr_t>(static_cast<ComputeProgramBox*>(program)->realHandle)),
                kernel);
        return;
    }
    GfxCommandWriter w(CommandRing(), kGfxCmdResolveComputeProgramResources);
    w.BeginRecord();
    w.Ptr(program);
    // The kernel is sent as an address and not by content, so outside a recording the call waits
    // until the command has been answered.
    w.U64(reinterpret_cast<uintptr_t>(kernel));
    w.U64(0);
    w.U64(0);
    w.ByteFlag(false);
    Submit(kGfxCmdResolveComputeProgramResources);
    if (m_RecordingDepth == 0)
        WaitForReply();
}

void GfxDeviceClient::CreateComputeConstantBuffers(int count, const uint32_t* sizes,
                                                   ConstantBufferHandle* outBuffers)
{
    // Tested before the first allocation, since the local arrays have a fixed size. A refused call
    // leaves outBuffers untouched, while a count of 0 passes and creates no box.
    if (count < 0 || count > GfxDeviceWorker::kMaxComputeEntries)
    {
        ErrorString("CreateComputeConstantBuffers: at most 16 buffers");
        return;
    }
    ComputeConstantBufferBox* boxes[GfxDeviceWorker::kMaxComputeEntries];
    // The caller's slots are filled before a path is chosen, so the handles are ready on return
    // even when the real buffers are still to be made.
    for (int i = 0; i < count; ++i)
    {
        boxes[i] = NewLabelled<ComputeConstantBufferBox>(kMemGfxThread, 16);
        boxes[i]->size = static_cast<int32_t>(sizes[i]);
        outBuffers[i] = boxes[i];
    }
    if (m_Serializing)
    {
        GfxCommandWriter w(CommandRing(), kGfxCmdCreateComputeConstantBuffers);
        w.U32(static_cast<uint32_t>(count));
        // The array itself is local to this call. What the command needs are its elements, the
        // addresses of the heap boxes, which live on after the return.
        w.Array(boxes, static_cast<uint32_t>(count));
        return;
    }
    if (m_RealDevice == nullptr)
        return;
    // Zeroed so that a slot the real device leaves alone ends up as a null real handle and not as
    // stack garbage.
    ConstantBufferHandle handles[GfxDeviceWorker::kMaxComputeEntries] = {};
    m_RealDevice->CreateComputeConstantBuffers(count, sizes, handles);
    for (int i = 0; i < count; ++i)
        boxes[i]->realHandle = reinterpret_cast<uintptr_t>(handles[i]);
}

void GfxDeviceClient::DestroyComputeConstantBuffers(int count, ConstantBufferHandle* buffers)
{
    if (count < 0 || count > GfxDeviceWorker::kMaxComputeEntries)
    {
        ErrorString("DestroyComputeConstantBuffers: at most 16 buffers");
        return;
    }
    if (m_Serializing)
    {
        GfxCommandWriter w(CommandRing(), kGfxCmdDestroyComputeConstantBuffers);
        w.U32(static_cast<uint32_t>(count));
        w.Array(buffers, static_cast<uint32_t>(count));
    }
    else
    {
        ConstantBufferHandle handles[GfxDeviceWorker::kMaxComputeEntries] = {};
        for (int i = 0; i < count; ++i)
        {
            ComputeConstantBufferBox* box = static_cast<ComputeConstantBufferBox*>(buffers[i]);
            // A null entry is skipped but keeps its place: with three buffers and a null in the
            // middle, the real device gets a handle, null and a handle.
            if (box == nullptr)
                continue;
            handles[i] = reinterpret_cast<ConstantBufferHandle>(static_cast<uintptr_t>(box->realHandle));
            DeleteLabelled(box, kMemGfxThread);
        }
        if (m_RealDevice != nullptr)
            m_RealDevice->DestroyComputeConstantBuffers(count, handles);
    }
    // Cleared last, because both paths above still read the box addresses from these slots.
    for (int i = 0; i < count; ++i)
        buffers[i] = nullptr;
}

void GfxDeviceClient::CreateComputeBuffer(int id, size_t count, size_t stride, uint32_t flags)
{
    // The caller chooses the id, so no reply is needed and later commands can name the buffer at
    // once.
    ORVEX_FORWARD_OR_WRITE(CreateComputeBuffer(id, count, stride, flags), kGfxCmdCreateComputeBuffer, {
        w.I32(id);
        w.U64(count);
        w.U64(stride);
        w.U32(flags);
    });
}

void GfxDeviceClient::DestroyComputeBuffer(int id)
{
    // Id 0 stands for no buffer here, so destroying it sends nothing.
    if (id == 0)
        return;
    ORVEX_FORWARD_OR_WRITE(DestroyComputeBuffer(id), kGfxCmdDestroyComputeBuffer, w.I32(id));
}

void GfxDeviceClient::UpdateComputeConstantBuffers(int count, ConstantBufferHandle* buffers,
                                                   uint32_t dirtyMask, const uint8_t* data,
                                                   const uint32_t* sizes, const uint32_t* offsets,
                                                   const int* bindPoints)
{
    // An empty update is an ordinary case and returns silently, while the counts refused below are
    // reported.
    if (count == 0)
        return;
    if (count < 0 || count > GfxDeviceWorker::kMaxComputeEntries)
    {
        ErrorString("UpdateComputeConstantBuffers: at most 16 buffers");
        return;
    }
    // The data block must reach the furthest byte that an entry uses. Offsets 0 and 256 with sizes
    // 64 and 32 give the larger of 64 and 288, so 288 bytes. A maximum, unlike a sum, also suits
    // ranges that overlap or come out of order, and widening to 64 bits first keeps offset plus
    // size from wrapping.
    uint64_t dataSize = 0;
    for (int i = 0; i < count; ++i)
        dataSize = std::max<uint64_t>(dataSize, static_cast<uint64_t>(offsets[i]) + sizes[i]);
    if (!m_Serializing)
    {
        if (m_RealDevice == nullptr)
            return;
        ConstantBufferHandle handles[GfxDeviceWorker::kMaxComputeEntries] = {};
        // Null buffers stay null at their own index, so the handles still line up with sizes,
        // offsets and bindPoints.
        for (int i = 0; i < count; ++i)
            handles[i] = buffers[i] != nullptr
                             ? reinterpret_cast<ConstantBufferHandle>(static_cast<uintptr_t>(
                                   static_cast<ComputeConstantBufferBox*>(buffers[i])->realHandle))
                             : nullptr;
        m_RealDevice->UpdateComputeConstantBuffers(count, handles, dirtyMask, data, sizes, offsets,
                                                   bindPoints);
        return;
    }
    BlockingRingBuffer& ring = CommandRing();
    GfxCommandWriter w(ring, kGfxCmdUpdateComputeConstantBuffers);
    w.U32(static_cast<uint32_t>(count));
    w.I32(static_cast<int32_t>(dirtyMask));
    // An entry is 24 bytes: the box pointer at 0, the size at 8, the offset at 12 and the bind
    // point at 16, with the last four bytes left zero. The copy of 8 bytes for the pointer relies
    // on 64-bit pointers.
    uint8_t entries[GfxDeviceWorker::kMaxComputeEntries][24] = {};
    for (int i = 0; i < count; ++i)
    {
        std::memcpy(entries[i], &buffers[i], 8);
        std::memcpy(entries[i] + 8, &sizes[i], 4);
        std::memcpy(entries[i] + 12, &offsets[i], 4);
        std::memcpy(entries[i] + 16, &bindPoints[i], 4);
    }
    w.Array(entries, static_cast<uint32_t>(count));
    w.Variable('*');
    // The total goes just ahead of the bytes, so the reader need not work it out again from the
    // entries.
    ring.WriteValue<uint64_t>(dataSize);
    ring.WriteStreamingData(data, static_cast<uint32_t>(dataSize), 4, GetGfxStreamChunkSize(ring));
}

void GfxDeviceClient::UpdateComputeResources(int textureCount, const TextureID* textures, int bufferCount,
                                             const int* buffers)
{
    if (!m_Serializing)
    {
        if (m_RealDevice != nullptr)
            m_RealDevice->UpdateComputeResources(textureCount, textures, bufferCount, buffers);
        return;
    }
    // The limit is tested after the direct path has returned, so it binds only calls that go
    // through the ring.
    if (textureCount < 0 || textureCount > GfxDeviceWorker::kMaxComputeEntries || bufferCount < 0 ||
        bufferCount > GfxDeviceWorker::kMaxComputeEntries)
    {
        ErrorString("UpdateComputeResources: at most 16 entries per group");
        return;
    }
    BlockingRingBuffer& ring = CommandRing();
    GfxCommandWriter w(ring, kGfxCmdUpdateComputeResources);
    w.Variable('*');
    // The texture group is a count, three 32-bit values for each texture with the id first, and a
    // closing zero. Two textures take 4 + 2 * 12 + 4 = 32 bytes.
    ring.WriteValue<uint32_t>(static_cast<uint32_t>(textureCount));
    for (int i = 0; i < textureCount; ++i)
    {
        ring.WriteValue<int32_t>(textures[i]);
        ring.WriteValue<int32_t>(0);
        ring.WriteValue<int32_t>(0);
    }
    ring.WriteValue<uint32_t>(0);
    // The buffer group has the same shape, but an entry is 16 bytes: the id, a zero and eight more
    // zero bytes.
    ring.WriteValue<uint32_t>(static_cast<uint32_t>(bufferCount));
    for (int i = 0; i < bufferCount; ++i)
    {
        ring.WriteValue<int32_t>(buffers[i]);
        ring.WriteValue<int32_t>(0);
        // Written in place in reserved ring memory, which must be cleared by hand or the reader
        // would get whatever the space held before.
        std::memset(ring.ReserveWrite(8, 4), 0, 8);
    }
    ring.WriteValue<uint32_t>(0);
}

void GfxDeviceClient::ReleaseComputeResourceHook(void* resource)
{
    if (resource == nullptr)
        return;
    ORVEX_FORWARD_OR_WRITE(ReleaseComputeResourceHook(resource), kGfxCmdReleaseComputeResourceHook,
                           w.Ptr(resource));
}

void GfxDeviceClient::DispatchComputeProgram(ComputeProgramHandle program, int threadGroupsX,
                                             int threadGroupsY, int threadGroupsZ)
{
    if (program == nullptr)
        return;
    ComputeProgramBox* box = static_cast<ComputeProgramBox*>(program);
    // The direct call passes the real handle, while the command carries the box. On the ring path
    // realHandle may still be unset, because the creation command can be waiting ahead of this
    // one.
    ORVEX_FORWARD_OR_WRITE(DispatchComputeProgram(reinterpret_cast<ComputeProgramHandle>(
                                                      static_cast<uintptr_t>(box->realHandle)),
                                                  threadGroupsX, threadGroupsY, threadGroupsZ),
                           kGfxCmdDispatchComputeProgram, {
                               w.Ptr(box);
                               w.I32(threadGroupsX);
                               w.I32(threadGroupsY);
                               w.I32(threadGroupsZ);
                           });
}

// ---------------------------------------------------------------------------
// Procedural and stereo draws, asynchronous upload

void GfxDeviceClient::DrawNullGeometry(GfxPrimitiveType topology, int vertexCount, int instanceCount)
{
    ORVEX_FORWARD_OR_WRITE(DrawNullGeometry(topology, vertexCount, instanceCount), kGfxCmdDrawNullGeometry, {
        w.I32(topology);
        w.I32(vertexCount);
        w.I32(instanceCount);
    });
}

void GfxDeviceClient::DrawNullGeometryIndirect(GfxPrimitiveType topology, int bufferID, int byteOffset)
{
    ORVEX_FORWARD_OR_WRITE(DrawNullGeometryIndirect(topology, bufferID, byteOffset),
                           kGfxCmdDrawNullGeometryIndirect, {
                               w.I32(topology);
                               w.I32(bufferID);
                               w.I32(byteOffset);
                           });
}

void GfxDeviceClient::SetStereoTarget(int eye)
{
    ORVEX_FORWARD_OR_WRITE(SetStereoTarget(eye), kGfxCmdSetStereoTarget, w.I32(eye));
}

void GfxDeviceClient::NotifyStereoDevice1(void* arg)
{
    ORVEX_FORWARD_OR_WRITE(NotifyStereoDevice1(arg), kGfxCmdNotifyStereoDevice1,
                           w.I32(static_cast<int32_t>(reinterpret_cast<intptr_t>(arg))));
}

void GfxDeviceClient::NotifyStereoDevice2(void* arg)
{
    ORVEX_FORWARD_OR_WRITE(NotifyStereoDevice2(arg), kGfxCmdNotifyStereoDevice2,
                           w.I32(static_cast<int32_t>(reinterpret_cast<intptr_t>(arg))));
}

void GfxDeviceClient::NotifyStereoDevice3(void* arg)
{
    ORVEX_FORWARD_OR_WRITE(NotifyStereoDevice3(arg), kGfxCmdNotifyStereoDevice3,
                           w.I32(static_cast<int32_t>(reinterpret_cast<intptr_t>(arg))));
}

bool GfxDeviceClient::StereoQuery1()
{
    // Asked on the calling thread in both modes, without passing through the ring. No real device
    // counts as true.
    return m_RealDevice != nullptr ? m_RealDevice->StereoQuery1() : true;
}

// Only the direct path returns the real device's answer. On the ring path nothing is waited for,
// so false there says that no answer is known and not that the command failed.
bool GfxDeviceClient::StereoCommand(int command)
{
    if (!m_Serializing)
        return m_RealDevice != nullptr && m_RealDevice->StereoCommand(command);
    GfxCommandWriter w(CommandRing(), kGfxCmdStereoCommand);
    w.I32(command);
    Submit(kGfxCmdStereoCommand);
    return false;
}

void GfxDeviceClient::AsyncResourceUpload(int timeSliceMs, int bufferSizeMB)
{
    ORVEX_FORWARD_OR_WRITE(AsyncResourceUpload(timeSliceMs, bufferSizeMB), kGfxCmdAsyncResourceUpload, {
        w.I32(timeSliceMs);
        w.I32(bufferSizeMB);
    });
}

void GfxDeviceClient::SyncAsyncResourceUpload(int timeSliceMs, AsyncUploadCommand* command, uint32_t fence,
                                              int bufferSizeMB)
{
    ORVEX_FORWARD_OR_WRITE(SyncAsyncResourceUpload(timeSliceMs, command, fence, bufferSizeMB),
                           kGfxCmdSyncAsyncResourceUpload, {
                               uint64_t record[2];
                               record[0] = reinterpret_cast<uintptr_t>(command);
                               record[1] = fence;
                               w.U32(static_cast<uint32_t>(timeSliceMs));
                               w.Opaque(record, sizeof(record));
                               w.I32(bufferSizeMB);
                           });
}

// ---------------------------------------------------------------------------
// Display-list recording

bool GfxDeviceClient::BeginRecording()
{
    // A matrix set before the recording belongs to the stream before it.
    WriteHeldWorldMatrix();
    // A depth above zero turns off the waits for replies. It is set to 1 and not counted up, so
    // recordings do not nest.
    m_RecordingDepth = 1;
    m_IsRecording = true;
    GfxCommandQueue& recording = m_Queues[1];
    // The recording starts with the shader stages that are active on the main queue at this
    // moment.
    for (int i = 0; i < kShaderStageCount; ++i)
        recording.stageActive[i] = m_Queues[0].stageActive[i];
    recording.shadersSet = false;
    recording.stencilRefBits = 0;
    m_CurrentQueue = &recording;
    m_CurrentRing = recording.ring;
    // Forced on even for a client without a render thread or one that holds ownership, since calls
    // must now land in the recording's ring and not reach the real device.
    m_Serializing = true;
    return true;
}

// Closes the recording, builds a list from it, empties the recording queue and plays the list on
// the main path. A false result means that the list could not be kept, although its commands have
// still been played.
bool GfxDeviceClient::EndRecording(ThreadedDisplayList** outList, const ShaderPropertySheet* properties)
{
    GfxCommandQueue& recording = m_Queues[1];
    // Flushed while the recording's ring is still current and before the end marker, so that the
    // matrix falls inside the list.
    WriteHeldWorldMatrix();
    GfxCommandWriter(*recording.ring, kGfxCmdEndOfDisplayList);
    // The recorded commands run once now even when they cannot be kept.
    const bool cannotRecord = recording.cannotRecord;
    // Must come before the resets below, which empty the ring and the patch arrays that the list
    // is built from.
    ThreadedDisplayList* list =
        new ThreadedDisplayList(recording.ring->GetBuffer(), recording.ring->GetCurrentSize(), recording);
    recording.cannotRecord = false;
    recording.shadersSet = false;
    recording.stencilRefBits = 0;
    recording.ring->ResetPositions();
    recording.patches.floats.resize_uninitialized(0);
    recording.patches.vectors.resize_uninitialized(0);
    recording.patches.matrices.resize_uninitialized(0);
    recording.patches.textures.resize_uninitialized(0);
    recording.patches.buffers.resize_uninitialized(0);
    // The references are dropped before the array is emptied, since afterwards the pointers to
    // release would be gone.
    for (ThreadedDisplayList* called : recording.calledLists)
        ThreadSharedObject::ReleaseWithoutLabel(called);
    recording.calledLists.resize_uninitialized(0);
    m_RecordingDepth = 0;
    m_IsRecording = false;
    // Worked out afresh and not restored from a saved value: a threaded client serializes again
    // unless it holds ownership, and a client without a render thread goes back to direct calls.
    m_Serializing = m_Threaded && m_OwnershipDepth == 0;
    m_CurrentQueue = &m_Queues[0];
    m_CurrentRing = m_Queues[0].ring;
    // Played only once the main queue and ring are current again, otherwise the commands would go
    // back into the recording.
    list->CallOn(*this, properties);
    if (cannotRecord)
    {
        ThreadSharedObject::ReleaseWithoutLabel(list);
        if (outList != nullptr)
            *outList = nullptr;
        return false;
    }
    // The new list goes to the caller. Without an outList it has had its one playback and is
    // released here.
    if (outList != nullptr)
        *outList = list;
    else
        ThreadSharedObject::ReleaseWithoutLabel(list);
    return true;
}
