#pragma once

#include <cstdint>

#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Gfx/GfxDevice/DynamicVBO.h"

class GfxDevice;

// The dynamic vertex buffer of the real devices, over the device's own vertex
// and index buffers. Usage mode 1 gives every chunk a buffer of exactly its
// size; mode 2 packs chunks back to back (each aligned to its stride) into
// buffers that grow by powers of two from the minimum sizes. Chunk records
// live in three process-wide arrays: main-thread chunks of even and of odd
// frames, and render-thread chunks, so EndFrame of one frame keeps the next
// frame's chunks. Owner thread only (see DynamicVBO).
//
// A chunk keeps its buffers mapped from GetChunk to ReleaseChunk, and a
// buffer is mapped for one chunk at a time: chunks mapped together (the
// batches of two geometry-job fences in flight) are written into separate
// lanes, each with buffers and write offsets of its own. A chunk asked for
// while every lane has one mapped is refused.
class GenericDynamicVBO : public DynamicVBO
{
public:
    static constexpr int kLaneCount = 2;

    struct Lane
    {
        dynamic_array<VertexBuffer*> vertexBuffers = dynamic_array<VertexBuffer*>(kMemRenderer);
        dynamic_array<IndexBuffer*> indexBuffers = dynamic_array<IndexBuffer*>(kMemRenderer);
        uint32_t vertexWriteOffset = 0;
        uint32_t indexWriteOffset = 0;
        int64_t currentVertexBuffer = -1;
        int64_t currentIndexBuffer = -1;
        // A chunk's memory is mapped in this lane's buffers: that chunk's ID and frame tag.
        bool mapped = false;
        int32_t chunkID = -1;
        int32_t frameTag = 0;
    };

    GenericDynamicVBO(GfxDevice& device, int usageMode, uint32_t minimumVertexBufferSize,
                      uint32_t minimumIndexBufferSize);
    ~GenericDynamicVBO() override;

    void EndFrame(uint16_t frame) override;
    DynamicVBOChunkRecord* GetChunkRecord(const DynamicVBOChunkHandle& handle, bool create) override;

    int usageMode() const { return m_UsageMode; }
    const Lane& lane(int index) const { return m_Lanes[index]; }
    // The first lane's, where chunks mapped one at a time go.
    const dynamic_array<VertexBuffer*>& vertexBuffers() const { return m_Lanes[0].vertexBuffers; }
    const dynamic_array<IndexBuffer*>& indexBuffers() const { return m_Lanes[0].indexBuffers; }
    uint32_t vertexWriteOffset() const { return m_Lanes[0].vertexWriteOffset; }
    uint32_t indexWriteOffset() const { return m_Lanes[0].indexWriteOffset; }

protected:
    void* AcquireVertexMemory(uint32_t bytes, DynamicVBOChunkHandle& handle) override;
    void* AcquireIndexMemory(uint32_t bytes, DynamicVBOChunkHandle& handle) override;
    void DrawChunkPlatform(const DynamicVBOChunkHandle& handle, const VertexChannelBindings& bindings,
                           uint32_t channelMask, VertexDeclaration* declaration, DrawBuffersRange& range,
                           uint32_t stride) override;
    void ReleaseChunkPlatform(DynamicVBOChunkHandle& handle, uint32_t vertexCount,
                              uint32_t indexCount) override;

private:
    // The record's lane: the one its chunk already has mapped (also when the
    // handle asked again before releasing), else the first unmapped one;
    // null when every lane is mapped for other chunks.
    Lane* LaneOf(DynamicVBOChunkRecord& record, const DynamicVBOChunkHandle& handle);
    template <class Buffer>
    void* AcquireMemory(uint32_t bytes, uint32_t stride, dynamic_array<Buffer*>& buffers, uint32_t& offset,
                        int64_t& current, uint32_t minimumSize, Buffer*& recordBuffer);

    GfxDevice& m_Device;
    int m_UsageMode;
    Lane m_Lanes[kLaneCount];
    uint32_t m_MinimumVertexBufferSize;
    uint32_t m_MinimumIndexBufferSize;
};

// The minimum buffer sizes and usage mode of each back end's dynamic buffer.
struct DynamicVBOSettings
{
    int usageMode;
    uint32_t minimumVertexBufferSize;
    uint32_t minimumIndexBufferSize;
};
// OpenGL ES with buffer range mapping: mode 2, 1 MiB, 64 KiB; without: mode 1.
DynamicVBOSettings GetDynamicVBOSettingsGLES(bool hasMapBufferRange);
// Metal: mode 2, 4 MiB, 64 KiB.
DynamicVBOSettings GetDynamicVBOSettingsMetal();
