#pragma once

#include <cstdint>

#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Gfx/GfxDevice/DynamicVBO.h"

class GfxDeviceClient;

// The device client's DynamicVBO. While the client serializes, chunks are
// filled in staging memory on the calling thread and sent to the render
// thread as kGfxCmdDynamicVBOChunkFill (vertices and indices streamed); each draw is sent as
// kGfxCmdDynamicVBODrawChunk, and the worker repeats both on the real device's buffer with the
// same chunk handle. Otherwise every operation goes to the real device's
// buffer at once.
//
// Staging memory lives only from GetChunk to ReleaseChunk. A chunk whose
// release sent nothing (no vertices, or no indices after indices were asked
// for) is unknown to the real buffer: its draws send nothing.
//
// Threading: used by the thread that drives the client.
class ThreadedDynamicVBO : public DynamicVBO
{
public:
    explicit ThreadedDynamicVBO(GfxDeviceClient* client);
    ~ThreadedDynamicVBO() override;

    bool GetChunk(uint32_t vertexStride, uint32_t vertexCount, uint32_t indexCount, GfxPrimitiveType topology,
                  DynamicVBOChunkHandle& handle) override;
    void ReleaseChunk(DynamicVBOChunkHandle& handle, uint32_t actualVertexCount,
                      uint32_t actualIndexCount) override;
    void DrawChunk(const DynamicVBOChunkHandle& handle, const VertexChannelBindings& bindings,
                   uint32_t channelMask, VertexDeclaration* declaration,
                   const ChunkDrawRange* range) override;
    // The real buffer recycles its chunks through the client's kGfxCmdDynamicVBOEndFrame.
    void EndFrame(uint16_t frame) override;

    // Staging sizes in bytes (tests).
    size_t GetVertexStagingSize() const { return m_VertexStaging.size(); }
    size_t GetIndexStagingSize() const { return m_IndexStaging.size() * 2; }
    bool GetLastChunkResult() const { return m_LastResult; }

private:
    DynamicVBO* RealBuffer() const;
    bool IsUnsent(const DynamicVBOChunkHandle& handle) const;
    void FreeStaging();

    GfxDeviceClient* m_Client;
    // (Not brace-initialised: a label would become the only element.)
    dynamic_array<uint8_t> m_VertexStaging = dynamic_array<uint8_t>(kMemTempAlloc);
    dynamic_array<uint16_t> m_IndexStaging = dynamic_array<uint16_t>(kMemTempAlloc);
    uint32_t m_ActualVertexCount = 0;
    uint32_t m_ActualIndexCount = 0;
    uint32_t m_Stride = 0;
    uint32_t m_Topology = 0;
    bool m_LastResult = false;
    // Chunks of the current frame released without a command.
    dynamic_array<DynamicVBOChunkHandle> m_UnsentChunks =
        dynamic_array<DynamicVBOChunkHandle>(kMemDynamicArray);
};
