// The chunk protocol shared by every dynamic vertex buffer: handles, records,
// quad conversion and draw ranges. The buffer memory is the derived class's.
#include "Runtime/Gfx/GfxDevice/DynamicVBO.h"

#include <atomic>

#include "Runtime/Foundation/Threads/Thread.h"
#include "Runtime/Gfx/GraphicsCaps/GraphicsCaps.h"

using namespace dynamic_vbo_counters;

// Tells whether a handle may still be used. An ID of -1 means no chunk was ever assigned. Handles
// of a render-thread buffer, or with a negative tag, skip the frame comparison; any other handle
// is valid just in the frame whose number it carries.
bool IsValidChunk(DynamicVBO& vbo, const DynamicVBOChunkHandle& handle)
{
    if (handle.chunkID == -1)
        return false;
    if (vbo.IsRenderThreadBuffer() || handle.frameTag < 0)
        return true;
    return handle.frameTag == GetDynamicVBOChunkFrame();
}

// Starts a new frame: main-thread chunk IDs begin at 0 again, which is why a handle needs its
// frame tag as well as its ID. Returns the number of the frame that ended, since fetch_add yields
// the old value.
uint32_t AdvanceDynamicVBOFrame()
{
    s_MainThreadChunkID.store(0, std::memory_order_seq_cst);
    // Unsigned: wraps from 0xFFFFFFFF to 0.
    return s_FrameNumber.fetch_add(1, std::memory_order_relaxed);
}

int32_t GetDynamicVBOChunkFrame()
{
    // Dropping the top bit keeps the tag non-negative, because a negative tag marks a
    // render-thread chunk. Frame 0x80000005, for example, gives tag 5.
    return static_cast<int32_t>(s_FrameNumber.load(std::memory_order_relaxed) & 0x7FFFFFFFu);
}

uint32_t GetDynamicVBOFrameNumber()
{
    return s_FrameNumber.load(std::memory_order_relaxed);
}

void SetDynamicVBOFrameNumber(uint32_t frame)
{
    s_FrameNumber.store(frame, std::memory_order_relaxed);
}

void ResetRenderThreadChunkIDs()
{
    s_RenderThreadChunkID = 0;
}

// The constructing thread decides for good whether this is a render-thread buffer, so create the
// object on the thread that will use it.
DynamicVBO::DynamicVBO() : m_QuadIndices(kMemTempAlloc), m_RenderThread(!CurrentThread::IsMainThread()) {}

DynamicVBO::~DynamicVBO() = default;

// Prepares the record, then obtains vertex and index memory for the caller to fill. On false both
// pointers of the handle are null; on true the chunk has to be passed to ReleaseChunk before it is
// drawn.
bool DynamicVBO::GetChunk(uint32_t vertexStride, uint32_t vertexCount, uint32_t indexCount,
                          GfxPrimitiveType topology, DynamicVBOChunkHandle& handle)
{
    // 1. A stale handle (another frame's) gets a new chunk.
    if (handle.chunkID == -1 || (!m_RenderThread && handle.frameTag >= 0 &&
                                 (handle.frameTag & 0x7FFFFFFF) != GetDynamicVBOChunkFrame()))
        handle = NewChunkHandle(*this);
    // 2.
    DynamicVBOChunkRecord* record = GetChunkRecord(handle, true);
    // Filled in before any memory is requested, because AcquireVertexMemory reads the stride from
    // the record. Lane -1 makes the derived class look its lane up again.
    if (record != nullptr)
    {
        record->hasIndices = indexCount != 0;
        record->stride = static_cast<int32_t>(vertexStride);
        record->vertexCount = static_cast<int32_t>(vertexCount);
        record->indexCount = static_cast<int32_t>(indexCount);
        record->topology = topology;
        record->lane = -1;
    }
    // 3.
    bool failed = false;
    uint32_t indexBytes = indexCount * 2;
    // Without native quads the caller writes its indices to a CPU array, and ReleaseChunk later
    // turns them into triangles. Setting indexBytes to 0 keeps step 5 from requesting device
    // memory for them now.
    if (topology == kPrimitiveQuads && !GetGraphicsCaps().hasNativeQuads)
    {
        m_QuadIndices.resize_uninitialized(indexCount);
        handle.indexPointer = m_QuadIndices.data();
        failed = indexCount > 0 && m_QuadIndices.data() == nullptr;
        indexBytes = 0;
    }
    // 4.
    const uint32_t vertexBytes = vertexStride * vertexCount;
    // Zero bytes is not a failure; the request is just skipped.
    if (!failed && vertexBytes != 0)
    {
        handle.vertexPointer = AcquireVertexMemory(vertexBytes, handle);
        failed = handle.vertexPointer == nullptr;
    }
    // 5.
    if (!failed && indexBytes != 0)
    {
        handle.indexPointer = AcquireIndexMemory(indexBytes, handle);
        failed = handle.indexPointer == nullptr;
    }
    // 6.
    if (failed)
    {
        // Vertex memory may already be mapped when the index request fails. Releasing with zero
        // counts unmaps it and frees the lane without using up buffer space.
        ReleaseChunkPlatform(handle, 0, 0);
        handle.vertexPointer = nullptr;
        handle.indexPointer = nullptr;
    }
    m_LastChunkSucceeded = !failed;
    return !failed;
}

void DynamicVBO::ReleaseChunk(DynamicVBOChunkHandle& handle, uint32_t actualVertexCount,
                              uint32_t actualIndexCount)
{
    DynamicVBOChunkRecord* record = GetChunkRecord(handle, false);
    if (record == nullptr)
        return;
    // The caller may have written less than it asked for, so from here on the actual counts drive
    // both drawing and the write offsets.
    record->vertexCount = static_cast<int32_t>(actualVertexCount);
    record->indexCount = static_cast<int32_t>(actualIndexCount);
    if (record->topology == kPrimitiveQuads && !GetGraphicsCaps().hasNativeQuads)
    {
        const uint32_t n = record->hasIndices ? actualIndexCount : actualVertexCount;
        if (n >= 4)
        {
            // Leftover elements that do not fill a quad are dropped: 10 vertices give 2 quads.
            // Each quad needs 6 indices of 2 bytes, so 2 quads request 24 bytes.
            const uint32_t quads = n / 4;
            uint16_t* out = static_cast<uint16_t*>(AcquireIndexMemory(quads * 12, handle));
            if (out != nullptr)
            {
                // The quad indices are only readable when the chunk had them
                // and its array still holds them.
                const bool fromArray = record->hasIndices && m_QuadIndices.size() >= quads * 4;
                for (uint32_t q = 0; q < quads; ++q)
                {
                    uint16_t v[4];
                    // With no indices to read, the vertices are taken in order. Quad 1 is 4, 5, 6,
                    // 7 and becomes the triangles 4, 5, 6 and 4, 6, 7.
                    for (uint32_t k = 0; k < 4; ++k)
                        v[k] = fromArray ? m_QuadIndices[q * 4 + k] : static_cast<uint16_t>(q * 4 + k);
                    out[0] = v[0], out[1] = v[1], out[2] = v[2];
                    out[3] = v[0], out[4] = v[2], out[5] = v[3];
                    out += 6;
                }
                record->indexCount = static_cast<int32_t>(quads * 6);
            }
            else
                record->indexCount = 0;
        }
        else if (n != 0)
            record->indexCount = 0;
        // The record becomes an indexed triangle list even if the conversion produced nothing; its
        // index count is then 0 and DrawChunk skips it.
        if (n != 0)
        {
            record->topology = kPrimitiveTriangles;
            record->hasIndices = 1;
        }
        m_QuadIndices.clear();
    }
    // Passes the record's counts, not the parameters, since the conversion may have replaced the
    // index count.
    ReleaseChunkPlatform(handle, static_cast<uint32_t>(record->vertexCount),
                         static_cast<uint32_t>(record->indexCount));
}

void DynamicVBO::DrawChunk(const DynamicVBOChunkHandle& handle, const VertexChannelBindings& bindings,
                           uint32_t channelMask, VertexDeclaration* declaration, const ChunkDrawRange* range)
{
    const DynamicVBOChunkRecord* record = GetChunkRecord(handle, false);
    if (record == nullptr)
        return;
    if ((record->hasIndices && record->indexCount == 0) || record->vertexCount == 0)
        return;
    DrawBuffersRange draw = {};
    draw.topology = record->topology;
    draw.vertexCount = range != nullptr ? range->vertexCount : record->vertexCount;
    draw.instanceCount = 0;
    if (record->hasIndices)
    {
        draw.firstIndexByte = range != nullptr ? range->firstIndexByte : 0;
        draw.indexCount = range != nullptr ? range->indexCount : record->indexCount;
        // Despite the field's name this is still a byte position. DrawChunkPlatform adds the
        // chunk's offset and divides by the stride to get a vertex number; firstVertex below works
        // the same way.
        draw.baseVertex = range != nullptr ? range->firstVertexByte : 0;
    }
    else
        draw.firstVertex = range != nullptr ? range->firstVertexByte : 0;
    const uint32_t stride = static_cast<uint32_t>(range != nullptr ? range->stride : record->stride);
    DrawChunkPlatform(handle, bindings, channelMask, declaration, draw, stride);
}
