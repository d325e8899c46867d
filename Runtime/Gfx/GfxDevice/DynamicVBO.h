#pragma once

#include <atomic>
#include <cstdint>

#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Gfx/GfxDevice/GfxDeviceTypes.h"

// What GetChunk reserved and ReleaseChunk recorded for one chunk ID.
struct DynamicVBOChunkRecord
{
    uint8_t hasIndices = 0;
    int32_t stride = 0;
    int32_t vertexCount = 0;
    int32_t indexCount = 0;
    GfxPrimitiveType topology = static_cast<GfxPrimitiveType>(-1);
    VertexBuffer* vertexBuffer = nullptr;
    IndexBuffer* indexBuffer = nullptr;
    int32_t vertexOffset = 0;
    int32_t indexOffset = 0;
    // The set of buffers the chunk's memory came from (GenericDynamicVBO);
    // -1 until its memory is acquired.
    int32_t lane = -1;
};

// A part of a chunk to draw: the stride passed on as the stream stride, the
// first vertex and first index as byte offsets into the chunk, and counts.
struct ChunkDrawRange
{
    int32_t stride = 0;
    int32_t firstVertexByte = 0;
    int32_t vertexCount = 0;
    int32_t firstIndexByte = 0;
    int32_t indexCount = 0;
};
struct VertexChannelBindings;
class VertexDeclaration;

// A write handle into a chunk of a DynamicVBO. A fresh handle has no chunk.
struct DynamicVBOChunkHandle
{
    void* vertexPointer = nullptr;
    void* indexPointer = nullptr;
    int32_t chunkID = -1;
    // Negative: a chunk of a render-thread buffer; otherwise the frame it was made in.
    int32_t frameTag = 0;
};

// Per-device buffers for geometry built anew every frame. The device creates
// one on first use (GfxDevice::CreateDynamicVBO) and owns it. A chunk lives
// from GetChunk to the end of its frame; ReleaseChunk comes before DrawChunk.
// Used by the thread that owns the device; chunk handles may be made on
// other threads (the main-thread chunk ID counter is atomic).
class DynamicVBO
{
public:
    DynamicVBO();
    virtual ~DynamicVBO();
    virtual bool GetChunk(uint32_t vertexStride, uint32_t vertexCount, uint32_t indexCount,
                          GfxPrimitiveType topology, DynamicVBOChunkHandle& handle);
    virtual void ReleaseChunk(DynamicVBOChunkHandle& handle, uint32_t actualVertexCount,
                              uint32_t actualIndexCount);
    virtual void DrawChunk(const DynamicVBOChunkHandle& handle, const VertexChannelBindings& bindings,
                           uint32_t channelMask, VertexDeclaration* declaration, const ChunkDrawRange* range);
    // Recycles chunk records and buffer space at the end of a frame.
    virtual void EndFrame(uint16_t frame) = 0;
    virtual DynamicVBOChunkRecord* GetChunkRecord(const DynamicVBOChunkHandle& handle, bool create)
    {
        (void)handle, (void)create;
        return nullptr;
    }

    bool IsRenderThreadBuffer() const { return m_RenderThread; }
    bool lastGetChunkSucceeded() const { return m_LastChunkSucceeded; }

protected:
    virtual void* AcquireVertexMemory(uint32_t bytes, DynamicVBOChunkHandle& handle)
    {
        return (void)bytes, (void)handle, nullptr;
    }
    virtual void* AcquireIndexMemory(uint32_t bytes, DynamicVBOChunkHandle& handle)
    {
        return (void)bytes, (void)handle, nullptr;
    }
    virtual void DrawChunkPlatform(const DynamicVBOChunkHandle& handle, const VertexChannelBindings& bindings,
                                   uint32_t channelMask, VertexDeclaration* declaration,
                                   DrawBuffersRange& range, uint32_t stride)
    {
        (void)handle, (void)bindings, (void)channelMask, (void)declaration, (void)range, (void)stride;
    }
    virtual void ReleaseChunkPlatform(DynamicVBOChunkHandle& handle, uint32_t vertexCount,
                                      uint32_t indexCount)
    {
        (void)handle, (void)vertexCount, (void)indexCount;
    }

    // Quad indices of a chunk on devices without native quads, until release.
    dynamic_array<uint16_t> m_QuadIndices;
    bool m_LastChunkSucceeded = false;
    bool m_RenderThread = false;
};

namespace dynamic_vbo_counters
{
// The frame number (all 32 bits; stamps carry the low 31), the chunk counter
// of the current frame, and the counter of buffers made off the main thread.
// Each on a cache line of its own: threads taking handles all write the chunk
// counter, and the frame number they read beside it must not travel with it.
// Here rather than in the source so that taking a handle, which every thread
// filling a buffer does, is inline.
alignas(64) inline std::atomic<uint32_t> s_FrameNumber{0};
alignas(64) inline std::atomic<int32_t> s_MainThreadChunkID{0};
alignas(64) inline int32_t s_RenderThreadChunkID = 0;
constexpr int32_t kRenderThreadFrameTag = static_cast<int32_t>(0x80000000u);
} // namespace dynamic_vbo_counters

// A fresh handle of the buffer: render-thread buffers count their own IDs and
// tag the handle negative; others take the next ID of the current frame.
inline DynamicVBOChunkHandle NewChunkHandle(DynamicVBO& vbo)
{
    using namespace dynamic_vbo_counters;
    DynamicVBOChunkHandle handle;
    if (vbo.IsRenderThreadBuffer())
    {
        handle.chunkID = s_RenderThreadChunkID++;
        handle.frameTag = kRenderThreadFrameTag;
    }
    else
    {
        handle.chunkID = s_MainThreadChunkID.fetch_add(1, std::memory_order_seq_cst);
        handle.frameTag = static_cast<int32_t>(s_FrameNumber.load(std::memory_order_relaxed) & 0x7FFFFFFFu);
    }
    return handle;
}
// False for no chunk; render-thread chunks are always valid, others only in
// the frame they were made in.
bool IsValidChunk(DynamicVBO& vbo, const DynamicVBOChunkHandle& handle);
// Called once per frame by the player loop at the end of the frame: resets
// the frame's chunk counter to 0 and returns the frame number, then advances
// it (handed on to GfxDevice::DynamicVBOEndFrame).
uint32_t AdvanceDynamicVBOFrame();
// The current chunk frame: the low 31 bits of the frame number.
int32_t GetDynamicVBOChunkFrame();
// The whole 32-bit frame number, and setting it (start-up and tests).
uint32_t GetDynamicVBOFrameNumber();
void SetDynamicVBOFrameNumber(uint32_t frame);
// Resets the render-thread chunk ID counter (render-thread buffers' EndFrame).
void ResetRenderThreadChunkIDs();
