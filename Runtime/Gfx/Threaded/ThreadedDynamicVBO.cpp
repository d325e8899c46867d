#include "Runtime/Gfx/Threaded/ThreadedDynamicVBO.h"

#include <cstring>
#include <new>

#include "Runtime/Foundation/Threads/BlockingRingBuffer.h"
#include "Runtime/Gfx/GpuPrograms/VertexChannelBindings.h"
#include "Runtime/Gfx/Threaded/GfxCommandRecords.h"
#include "Runtime/Gfx/Threaded/GfxCommandTable.h"
#include "Runtime/Gfx/Threaded/GfxDeviceClient.h"
#include "Runtime/Gfx/Threaded/ThreadedResources.h"

static_assert(sizeof(VertexChannelBindings) == sizeof(GfxChunkDrawRecord::bindings),
              "the chunk draw carries the bindings as they are");
static_assert(sizeof(DynamicVBOChunkHandle) == 24, "the chunk fill and draw carry the handle in 24 bytes");
static_assert(sizeof(ChunkDrawRange) == 20, "the chunk draw carries five range values");

ThreadedDynamicVBO::ThreadedDynamicVBO(GfxDeviceClient* client) : m_Client(client) {}

ThreadedDynamicVBO::~ThreadedDynamicVBO() = default;

DynamicVBO* ThreadedDynamicVBO::RealBuffer() const
{
    GfxDevice* real = m_Client != nullptr ? m_Client->GetRealDevice() : nullptr;
    return real != nullptr ? &real->GetDynamicVBO() : nullptr;
}

bool ThreadedDynamicVBO::GetChunk(uint32_t vertexStride, uint32_t vertexCount, uint32_t indexCount,
                                  GfxPrimitiveType topology, DynamicVBOChunkHandle& handle)
{
    if (!m_Client->IsSerializing())
    {
        DynamicVBO* real = RealBuffer();
        return real != nullptr && real->GetChunk(vertexStride, vertexCount, indexCount, topology, handle);
    }
    m_Stride = vertexStride;
    m_Topology = static_cast<uint32_t>(topology);
    handle = NewChunkHandle(*this);
    bool result = true;
    if (vertexCount != 0)
    {
        m_VertexStaging.resize_uninitialized(vertexStride * vertexCount);
        handle.vertexPointer = m_VertexStaging.data();
        result = handle.vertexPointer != nullptr;
    }
    if (indexCount != 0)
    {
        m_IndexStaging.resize_uninitialized(indexCount);
        handle.indexPointer = m_IndexStaging.data();
        if (handle.indexPointer == nullptr)
            result = false;
    }
    m_LastResult = result;
    m_LastChunkSucceeded = result;
    return result;
}

void ThreadedDynamicVBO::ReleaseChunk(DynamicVBOChunkHandle& handle, uint32_t actualVertexCount,
                                      uint32_t actualIndexCount)
{
    if (!m_Client->IsSerializing())
    {
        if (DynamicVBO* real = RealBuffer())
            real->ReleaseChunk(handle, actualVertexCount, actualIndexCount);
        return;
    }
    m_ActualVertexCount = actualVertexCount;
    m_ActualIndexCount = actualIndexCount;
    m_LastResult = false;
    if (actualVertexCount != 0 && (actualIndexCount != 0 || m_IndexStaging.empty()))
    {
        BlockingRingBuffer& ring = m_Client->GetCurrentRing();
        ring.WriteValue<uint32_t>(kGfxCmdDynamicVBOChunkFill);
        new (ring.ReserveWrite(sizeof(GfxChunkFillRecord), alignof(GfxChunkFillRecord)))
            GfxChunkFillRecord{m_Stride, actualVertexCount, actualIndexCount, m_Topology, handle};
        const uint32_t chunk = GetGfxStreamChunkSize(ring);
        ring.WriteStreamingData(m_VertexStaging.data(), m_Stride * actualVertexCount, 4, chunk);
        if (actualIndexCount != 0)
            ring.WriteStreamingData(m_IndexStaging.data(), actualIndexCount * 2u, 4, chunk);
        ring.WriteSubmitData();
    }
    else
    {
        // Forget chunks of earlier frames, then note this one.
        for (size_t i = m_UnsentChunks.size(); i-- > 0;)
            if (m_UnsentChunks[i].frameTag != handle.frameTag)
                m_UnsentChunks.erase_swap_back(&m_UnsentChunks[i]);
        m_UnsentChunks.push_back(handle);
    }
    FreeStaging();
}

bool ThreadedDynamicVBO::IsUnsent(const DynamicVBOChunkHandle& handle) const
{
    for (const DynamicVBOChunkHandle& unsent : m_UnsentChunks)
        if (unsent.chunkID == handle.chunkID && unsent.frameTag == handle.frameTag)
            return true;
    return false;
}

void ThreadedDynamicVBO::DrawChunk(const DynamicVBOChunkHandle& handle, const VertexChannelBindings& bindings,
                                   uint32_t channelMask, VertexDeclaration* declaration,
                                   const ChunkDrawRange* range)
{
    if (!m_Client->IsSerializing())
    {
        if (DynamicVBO* real = RealBuffer())
        {
            VertexDeclaration* realDeclaration =
                declaration != nullptr ? static_cast<ThreadedVertexDeclaration*>(declaration)->realDeclaration
                                       : nullptr;
            real->DrawChunk(handle, bindings, channelMask, realDeclaration, range);
        }
        return;
    }
    m_Client->BeforeDrawCall();
    ChunkDrawRange values;
    if (range != nullptr)
        values = *range;
    else
    {
        values.stride = static_cast<int32_t>(m_Stride);
        values.vertexCount = static_cast<int32_t>(m_ActualVertexCount);
        values.indexCount = static_cast<int32_t>(m_ActualIndexCount);
    }
    if (values.vertexCount == 0 || IsUnsent(handle))
        return;
    BlockingRingBuffer& ring = m_Client->GetCurrentRing();
    ring.WriteValue<uint32_t>(kGfxCmdDynamicVBODrawChunk);
    // Cleared first: the padding of the record is sent as zeros.
    GfxChunkDrawRecord record;
    std::memset(static_cast<void*>(&record), 0, sizeof(record));
    std::memcpy(record.bindings, &bindings, sizeof(record.bindings));
    record.channelMask = channelMask;
    record.declaration = declaration;
    record.handle = handle;
    record.range = values;
    record.hasRange = range != nullptr ? 1 : 0;
    std::memcpy(ring.ReserveWrite(sizeof(record), alignof(GfxChunkDrawRecord)), &record, sizeof(record));
    ring.WriteSubmitData();
}

void ThreadedDynamicVBO::EndFrame(uint16_t frame)
{
    (void)frame;
    m_UnsentChunks.resize_uninitialized(0);
}

void ThreadedDynamicVBO::FreeStaging()
{
    dynamic_array<uint8_t>(kMemTempAlloc).swap(m_VertexStaging);
    dynamic_array<uint16_t>(kMemTempAlloc).swap(m_IndexStaging);
}
