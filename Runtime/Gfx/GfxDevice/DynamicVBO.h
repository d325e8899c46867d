#pragma once

#include <cstdint>

#include "Runtime/Gfx/GfxDevice/GfxDeviceTypes.h"

struct ChunkDrawRange;
struct DynamicVBOChunkRecord;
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
// one on first use (GfxDevice::CreateDynamicVBO) and owns it.
class DynamicVBO
{
public:
    virtual ~DynamicVBO() = default;
    virtual bool GetChunk(uint32_t vertexStride, uint32_t vertexCount, uint32_t indexCount,
                          GfxPrimitiveType topology, DynamicVBOChunkHandle& handle) = 0;
    virtual void ReleaseChunk(DynamicVBOChunkHandle& handle, uint32_t actualVertexCount,
                              uint32_t actualIndexCount) = 0;
    virtual void DrawChunk(const DynamicVBOChunkHandle& handle, const VertexChannelBindings& bindings,
                           uint32_t channelMask, VertexDeclaration* declaration, const ChunkDrawRange* range) = 0;
    // Recycles chunk records and buffer space at the end of a frame.
    virtual void EndFrame(uint16_t frame) = 0;
    virtual DynamicVBOChunkRecord* GetChunkRecord(const DynamicVBOChunkHandle& handle, bool create)
    {
        (void)handle, (void)create;
        return nullptr;
    }
};
