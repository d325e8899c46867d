#include "Runtime/Gfx/Threaded/ThreadedDynamicVBO.h"

#include <cstring>

#include "Runtime/Foundation/Threads/BlockingRingBuffer.h"
#include "Runtime/Gfx/GpuPrograms/VertexChannelBindings.h"
#include "Runtime/Gfx/Threaded/GfxCommandTable.h"
#include "Runtime/Gfx/Threaded/GfxDeviceClient.h"
#include "Runtime/Gfx/Threaded/ThreadedResources.h"

static_assert(sizeof(VertexChannelBindings) == 36, "10103 carries the bindings in 36 bytes");
static_assert(sizeof(DynamicVBOChunkHandle) == 24, "10102 and 10103 carry the handle in 24 bytes");
static_assert(sizeof(ChunkDrawRange) == 20, "10103 carries five range values");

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
        ring.WriteValue<uint32_t>(10102);
        uint8_t* payload = static_cast<uint8_t*>(ring.ReserveWrite(40, 8));
        const uint32_t head[4] = {m_Stride, actualVertexCount, actualIndexCount, m_Topology};
        std::memcpy(payload, head, sizeof(head));
        std::memcpy(payload + 16, &handle, sizeof(handle));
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
                                   uint32_t channelMask, VertexDeclaration* declaration, const ChunkDrawRange* range)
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
    ring.WriteValue<uint32_t>(10103);
    uint8_t* payload = static_cast<uint8_t*>(ring.ReserveWrite(96, 8));
    std::memset(payload, 0, 96);
    std::memcpy(payload, &bindings, 36);
    std::memcpy(payload + 36, &channelMask, 4);
    std::memcpy(payload + 40, &declaration, 8);
    std::memcpy(payload + 48, &handle, sizeof(handle));
    std::memcpy(payload + 72, &values, sizeof(values));
    payload[92] = range != nullptr ? 1 : 0;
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
