#pragma once

#include <map>
#include <set>
#include <vector>

#include "Runtime/Gfx/DynamicVBO/GenericDynamicVBO.h"
#include "Testing/Graphics/RecordingGfxDevice.h"

// A recording device whose buffers are CPU memory, keeping every draw with
// the index and vertex bytes it drew from. Its dynamic vertex buffer is the
// real one (mode 2, 1 MiB and 64 KiB minimums) over that memory.
class MemoryGfxDevice : public RecordingGfxDevice
{
public:
    struct Draw
    {
        IndexBuffer* indexBuffer;
        VertexStreamSource stream;
        int streamCount;
        DrawBuffersRange range;
        int rangeCount;
        VertexDeclaration* declaration;
    };
    void* BeginBufferWrite(GfxBuffer* buffer, size_t offset, size_t size) override
    {
        RecordingGfxDevice::BeginBufferWrite(buffer, offset, size);
        if (failMapping)
            return nullptr;
        if (!m_Mapped.insert(buffer).second)
            ++mappedTwice;
        std::vector<uint8_t>& memory = m_Memory[buffer];
        memory.resize(buffer->size);
        return offset + size <= memory.size() ? memory.data() + offset : nullptr;
    }
    void UpdateBuffer(GfxBuffer* buffer, int usageMode, int value, size_t size, const void* data,
                      uint32_t updateFlags) override
    {
        RecordingGfxDevice::UpdateBuffer(buffer, usageMode, value, size, data, updateFlags);
        std::vector<uint8_t>& memory = m_Memory[buffer];
        memory.resize(size);
        if (data != nullptr)
            std::memcpy(memory.data(), data, size);
    }
    void EndBufferWrite(GfxBuffer* buffer, size_t bytesWritten) override
    {
        m_Mapped.erase(buffer);
        RecordingGfxDevice::EndBufferWrite(buffer, bytesWritten);
    }
    void DeleteBuffer(GfxBuffer* buffer) override
    {
        m_Mapped.erase(buffer);
        m_Memory.erase(buffer);
        RecordingGfxDevice::DeleteBuffer(buffer);
    }
    void DrawBuffers(IndexBuffer* indexBuffer, const VertexStreamSource* streams, int streamCount,
                     const DrawBuffersRange* ranges, int rangeCount, VertexDeclaration* declaration,
                     const VertexChannelBindings& channels) override
    {
        RecordingGfxDevice::DrawBuffers(indexBuffer, streams, streamCount, ranges, rangeCount, declaration,
                                        channels);
        draws.push_back(Draw{indexBuffer, streamCount > 0 ? streams[0] : VertexStreamSource{}, streamCount,
                             ranges[0], rangeCount, declaration});
        drawnRanges.push_back(std::vector<DrawBuffersRange>(ranges, ranges + rangeCount));
    }
    DynamicVBO* CreateDynamicVBO() override { return new GenericDynamicVBO(*this, 2, 1048576, 65536); }

    const uint16_t* Indices(IndexBuffer* buffer, size_t byteOffset)
    {
        return reinterpret_cast<const uint16_t*>(m_Memory[buffer].data() + byteOffset);
    }
    std::vector<uint8_t>& Memory(GfxBuffer* buffer) { return m_Memory[buffer]; }
    // The indices of a recorded indexed draw.
    std::vector<uint16_t> DrawnIndices(const Draw& draw)
    {
        const uint16_t* first = Indices(draw.indexBuffer, size_t(draw.range.firstIndexByte));
        return std::vector<uint16_t>(first, first + draw.range.indexCount);
    }
    // The bytes of a vertex of a recorded draw (base or first vertex counted in).
    const uint8_t* DrawnVertex(const Draw& draw, uint32_t vertex)
    {
        const uint32_t first = static_cast<uint32_t>(draw.indexBuffer != nullptr ? draw.range.baseVertex
                                                                                 : draw.range.firstVertex);
        return m_Memory[draw.stream.buffer].data() + size_t(first + vertex) * draw.stream.stride;
    }

    std::vector<Draw> draws;
    std::vector<std::vector<DrawBuffersRange>> drawnRanges;
    // Every BeginBufferWrite answers null.
    bool failMapping = false;
    // BeginBufferWrite calls on a buffer already mapped: a GL buffer maps once.
    int mappedTwice = 0;

private:
    std::map<GfxBuffer*, std::vector<uint8_t>> m_Memory;
    std::set<GfxBuffer*> m_Mapped;
};
