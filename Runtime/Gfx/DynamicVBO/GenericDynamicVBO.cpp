/*
 * Sub-allocates vertex and index memory for short-lived chunks out of device buffers and draws
 * from them. Acquiring memory picks a lane, then a buffer and offset within it, and maps that
 * range; releasing stores the final offsets in the chunk's record, moves the lane's write position
 * on and unmaps. Drawing needs nothing but the record, so a chunk must be released before it is
 * drawn. Records are shared by all instances, while lanes and buffers belong to one. EndFrame
 * rewinds the lanes so the next frame reuses the same buffers.
 */
#include "Runtime/Gfx/DynamicVBO/GenericDynamicVBO.h"

#include <algorithm>
#include <bit>

#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Gfx/GfxDevice/GfxDevice.h"
#include "Runtime/Gfx/GpuPrograms/VertexChannelBindings.h"

namespace
{
// Stream 0 holds the chunk's own vertices, which leaves room for three default streams.
constexpr int kMaxStreams = 4;
constexpr int kChannelCount = 8;
constexpr int kChannelNormal = 1;
constexpr int kChannelTangent = 7;

struct ChunkRecordArrays
{
    dynamic_array<DynamicVBOChunkRecord> arrays[3] = {dynamic_array<DynamicVBOChunkRecord>(kMemRenderer),
                                                      dynamic_array<DynamicVBOChunkRecord>(kMemRenderer),
                                                      dynamic_array<DynamicVBOChunkRecord>(kMemRenderer)};
    ChunkRecordArrays()
    {
        for (auto& records : arrays)
            records.reserve(64);
    }
};

// Even frames, odd frames, render-thread chunks; shared by every instance.
ChunkRecordArrays& Records()
{
    // Built on first use. The GenericDynamicVBO constructor calls Records(), so the arrays exist
    // before any instance is complete and outlive instances with static storage, whose destructors
    // still clear them.
    static ChunkRecordArrays records;
    return records;
}

dynamic_array<DynamicVBOChunkRecord>& RecordsFor(const DynamicVBOChunkHandle& handle)
{
    // A negative tag selects the render-thread array; otherwise the low bit picks one, so tag 7
    // goes to array 1 and tag 8 to array 0.
    return Records().arrays[handle.frameTag < 0 ? 2 : (handle.frameTag & 1)];
}
} // namespace

DynamicVBOSettings GetDynamicVBOSettingsGLES(bool hasMapBufferRange)
{
    // The zero minimums matter for mode 1: AcquireMemory sizes a buffer to the larger of the
    // request and the minimum, so 0 leaves the chunk's exact size.
    return hasMapBufferRange ? DynamicVBOSettings{2, 1048576u, 65536u} : DynamicVBOSettings{1, 0u, 0u};
}

DynamicVBOSettings GetDynamicVBOSettingsMetal()
{
    return {2, 4194304u, 65536u};
}

GenericDynamicVBO::GenericDynamicVBO(GfxDevice& device, int usageMode, uint32_t minimumVertexBufferSize,
                                     uint32_t minimumIndexBufferSize)
    : m_Device(device), m_UsageMode(usageMode), m_MinimumVertexBufferSize(minimumVertexBufferSize),
      m_MinimumIndexBufferSize(minimumIndexBufferSize)
{
    m_Lanes[0].vertexBuffers.reserve(8);
    m_Lanes[0].indexBuffers.reserve(8);
    Records();
}

GenericDynamicVBO::~GenericDynamicVBO()
{
    for (Lane& lane : m_Lanes)
    {
        for (VertexBuffer* buffer : lane.vertexBuffers)
            m_Device.DeleteBuffer(buffer);
        for (IndexBuffer* buffer : lane.indexBuffers)
            m_Device.DeleteBuffer(buffer);
    }
    // Records point at the buffers just deleted.
    for (auto& records : Records().arrays)
        records.clear();
}

DynamicVBOChunkRecord* GenericDynamicVBO::GetChunkRecord(const DynamicVBOChunkHandle& handle, bool create)
{
    if (handle.chunkID < 0)
        return nullptr;
    dynamic_array<DynamicVBOChunkRecord>& records = RecordsFor(handle);
    const size_t index = static_cast<size_t>(handle.chunkID);
    // The chunk ID is the array index, so creating ID 5 in an empty array makes six records.
    // Growing can move the array: do not keep a record pointer across a create call for a higher
    // ID.
    if (create && records.size() <= index)
        records.resize_initialized(index + 1, true);
    return index < records.size() ? &records[index] : nullptr;
}

// Chooses the buffer and offset for one request, makes the buffer large enough and maps the range.
// offset and current refer to the lane's own fields, so alignment and a move to another buffer
// persist for the release step. Returns null when the buffer cannot be created, resized or mapped.
template <class Buffer>
void* GenericDynamicVBO::AcquireMemory(uint32_t bytes, uint32_t stride, dynamic_array<Buffer*>& buffers,
                                       uint32_t& offset, int64_t& current, uint32_t minimumSize,
                                       Buffer*& recordBuffer)
{
    if (m_UsageMode != 2)
    {
        ++current;
        offset = 0;
    }
    else if (current == -1)
    {
        current = 0;
        offset = 0;
    }
    else
    {
        // Rounds up to a multiple of the stride, which need not be a power of two, so that the
        // chunk starts on a whole vertex number. Offset 100 with stride 24 becomes 120.
        if (stride != 0)
            offset = (offset + stride - 1) / stride * stride;
        // The sum is taken in 64 bits so it cannot wrap. A request that would end exactly at the
        // buffer's size also moves on: 65000 + 536 does not stay in a 65536-byte buffer.
        if (static_cast<uint64_t>(offset) + bytes >= buffers[static_cast<size_t>(current)]->size)
        {
            ++current;
            offset = 0;
        }
    }
    if (static_cast<size_t>(current) >= buffers.size())
    {
        Buffer* created;
        // Must be resolved at compile time, as the two create calls return different pointer types
        // and just one of them fits Buffer.
        if constexpr (std::is_same_v<Buffer, VertexBuffer>)
            created = m_Device.CreateVertexBuffer();
        else
            created = m_Device.CreateIndexBuffer();
        if (created == nullptr)
            return nullptr;
        buffers.push_back(created);
    }
    Buffer* buffer = buffers[static_cast<size_t>(current)];
    const size_t request = std::max(bytes, minimumSize);
    size_t newSize = 0;
    // Mode 1 resizes whenever the size differs, up or down. Otherwise a buffer only grows, to the
    // next power of two: a request of 70000 bytes gives 131072.
    if (m_UsageMode == 1)
        newSize = buffer->size != request ? request : 0;
    else if (buffer->size < request)
        newSize = std::bit_ceil(request);
    if (newSize != 0)
        m_Device.UpdateBuffer(buffer, m_UsageMode, 1, newSize, nullptr, 0);
    // The size is read again because the resize may not have succeeded. Leaving before
    // recordBuffer is set keeps this buffer out of the chunk's record.
    if (buffer->size < request)
        return nullptr;
    recordBuffer = buffer;
    return m_Device.BeginBufferWrite(buffer, offset, bytes);
}

GenericDynamicVBO::Lane* GenericDynamicVBO::LaneOf(DynamicVBOChunkRecord& record,
                                                   const DynamicVBOChunkHandle& handle)
{
    if (record.lane >= 0 && record.lane < kLaneCount)
        return &m_Lanes[record.lane];
    int free = -1;
    for (int i = 0; i < kLaneCount; ++i)
    {
        const Lane& lane = m_Lanes[i];
        // The ID alone is not enough, because IDs restart each frame and chunk 0 of two frames can
        // be mapped together. The loop finishes before a free lane is taken: the chunk may hold
        // lane 1 while lane 0 is already free.
        if (lane.mapped && lane.chunkID == handle.chunkID && lane.frameTag == handle.frameTag)
        {
            record.lane = i;
            return &m_Lanes[i];
        }
        if (!lane.mapped && free == -1)
            free = i;
    }
    if (free != -1)
    {
        Lane& lane = m_Lanes[free];
        lane.mapped = true;
        lane.chunkID = handle.chunkID;
        lane.frameTag = handle.frameTag;
        record.lane = free;
        return &lane;
    }
    // The record's lane stays -1, so the clean-up in GetChunk leaves the lanes of the other chunks
    // alone.
    ErrorString(
        "DynamicVBO: every buffer lane has a chunk mapped - release a chunk before asking for another");
    return nullptr;
}

void* GenericDynamicVBO::AcquireVertexMemory(uint32_t bytes, DynamicVBOChunkHandle& handle)
{
    DynamicVBOChunkRecord* record = GetChunkRecord(handle, true);
    Lane* lane = LaneOf(*record, handle);
    if (lane == nullptr)
        return nullptr;
    VertexBuffer* buffer = nullptr;
    void* memory =
        AcquireMemory(bytes, static_cast<uint32_t>(record->stride), lane->vertexBuffers,
                      lane->vertexWriteOffset, lane->currentVertexBuffer, m_MinimumVertexBufferSize, buffer);
    if (buffer != nullptr)
        record->vertexBuffer = buffer;
    return memory;
}

void* GenericDynamicVBO::AcquireIndexMemory(uint32_t bytes, DynamicVBOChunkHandle& handle)
{
    DynamicVBOChunkRecord* record = GetChunkRecord(handle, true);
    Lane* lane = LaneOf(*record, handle);
    if (lane == nullptr)
        return nullptr;
    IndexBuffer* buffer = nullptr;
    // Stride 2 aligns the offset to a 16-bit index.
    void* memory = AcquireMemory(bytes, 2u, lane->indexBuffers, lane->indexWriteOffset,
                                 lane->currentIndexBuffer, m_MinimumIndexBufferSize, buffer);
    if (buffer != nullptr)
        record->indexBuffer = buffer;
    return memory;
}

void GenericDynamicVBO::ReleaseChunkPlatform(DynamicVBOChunkHandle& handle, uint32_t vertexCount,
                                             uint32_t indexCount)
{
    DynamicVBOChunkRecord* record = GetChunkRecord(handle, false);
    if (record == nullptr)
        return;
    if (record->lane < 0 || record->lane >= kLaneCount)
    {
        // No memory was acquired: nothing is mapped, nothing to draw from.
        record->vertexOffset = 0;
        record->indexOffset = 0;
        return;
    }
    Lane& lane = m_Lanes[record->lane];
    const uint32_t vertexBytes = static_cast<uint32_t>(record->stride) * vertexCount;
    // The write offset has stayed at this chunk's aligned start since the acquire, so it is stored
    // before being advanced. A chunk at 120 with 10 vertices of 24 bytes moves the lane to 360.
    record->vertexOffset = static_cast<int32_t>(lane.vertexWriteOffset);
    lane.vertexWriteOffset += vertexBytes;
    record->indexOffset = static_cast<int32_t>(lane.indexWriteOffset);
    lane.indexWriteOffset += indexCount * 2;
    if (record->vertexBuffer != nullptr)
        m_Device.EndBufferWrite(record->vertexBuffer, vertexBytes);
    if (record->indexBuffer != nullptr)
        m_Device.EndBufferWrite(record->indexBuffer, indexCount * 2);
    // From here another chunk may take the lane. The record keeps its buffers and offsets for
    // drawing.
    lane.mapped = false;
}

void GenericDynamicVBO::DrawChunkPlatform(const DynamicVBOChunkHandle& handle,
                                          const VertexChannelBindings& bindings, uint32_t channelMask,
                                          VertexDeclaration* declaration, DrawBuffersRange& range,
                                          uint32_t stride)
{
    // A zero stride is rejected because the offset conversion below divides by it.
    const DynamicVBOChunkRecord* record = GetChunkRecord(handle, false);
    if (record == nullptr || stride == 0)
        return;
    VertexStreamSource streams[kMaxStreams];
    int streamCount = 0;
    streams[streamCount++] = {record->vertexBuffer, stride};
    // Rounded up to the vertex that starts at or after the byte position.
    const uint32_t offset = static_cast<uint32_t>(record->vertexOffset);
    if (record->hasIndices)
    {
        range.firstIndexByte += record->indexOffset;
        // Offset 120 plus a range start of 48 bytes at stride 24 gives (120 + 24 + 48 - 1) / 24 =
        // 7.
        range.baseVertex =
            static_cast<int32_t>((offset + stride + static_cast<uint32_t>(range.baseVertex) - 1) / stride);
    }
    else
        range.firstVertex =
            static_cast<int32_t>((offset + stride + static_cast<uint32_t>(range.firstVertex) - 1) / stride);
    // Channels the draw asks for that the bindings have no source for. Each gets a default stream
    // until the stream array is full or the device has none to offer.
    const uint32_t missing = channelMask & ~bindings.sourceMask;
    for (int channel = 0; channel < kChannelCount && streamCount < kMaxStreams; ++channel)
    {
        if ((missing & (1u << channel)) == 0)
            continue;
        const int kind = channel == kChannelNormal || channel == kChannelTangent ? 1 : 0;
        const std::pair<VertexBuffer*, int> stream =
            m_Device.GetDefaultVertexStream(kind, record->vertexCount);
        if (stream.first == nullptr)
            break;
        streams[streamCount++] = {stream.first, static_cast<uint32_t>(stream.second)};
    }
    m_Device.DrawBuffers(record->hasIndices ? record->indexBuffer : nullptr, streams, streamCount, &range, 1,
                         declaration, bindings);
}

void GenericDynamicVBO::EndFrame(uint16_t frame)
{
    ResetRenderThreadChunkIDs();
    // Just the low bit of the frame number matters: ending frame 6 clears the even array and keeps
    // records already made for frame 7.
    Records().arrays[frame & 1].clear();
    Records().arrays[2].clear();
    for (Lane& lane : m_Lanes)
    {
        // -1 means no buffer exists yet and has to survive, since AcquireMemory would otherwise
        // index an empty list.
        if (lane.currentVertexBuffer != -1)
            lane.currentVertexBuffer = 0;
        if (lane.currentIndexBuffer != -1)
            lane.currentIndexBuffer = 0;
        lane.vertexWriteOffset = 0;
        lane.indexWriteOffset = 0;
        lane.mapped = false;
    }
}
