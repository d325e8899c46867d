#pragma once

#include <cstring>
#include <vector>

#include "Runtime/Gfx/GfxDevice/DynamicVBO.h"
#include "Testing/Graphics/RecordingGfxDevice.h"

// A recording device whose dynamic vertex buffer hands out real memory and
// keeps a copy of each chunk's geometry at every draw.
class ChunkCaptureDevice : public RecordingGfxDevice
{
public:
    struct Chunk
    {
        uint32_t stride = 0;
        GfxPrimitiveType topology = kPrimitiveTriangles;
        std::vector<uint8_t> vertices;
        std::vector<uint16_t> indices;
        uint32_t vertexCount = 0;
        uint32_t indexCount = 0;
    };
    struct Draw
    {
        int chunk;
        uint32_t channelMask;
        bool hasRange;
        ChunkDrawRange range;
    };

    class CaptureVBO : public DynamicVBO
    {
    public:
        explicit CaptureVBO(ChunkCaptureDevice& device) : m_Device(device) {}
        bool GetChunk(uint32_t stride, uint32_t vertexCount, uint32_t indexCount, GfxPrimitiveType topology,
                      DynamicVBOChunkHandle& handle) override
        {
            if (!m_Device.chunksAvailable)
                return false;
            Chunk chunk;
            chunk.stride = stride;
            chunk.topology = topology;
            chunk.vertices.assign(size_t(stride) * vertexCount, 0);
            chunk.indices.assign(indexCount, 0);
            m_Device.chunks.push_back(std::move(chunk));
            handle.chunkID = static_cast<int32_t>(m_Device.chunks.size() - 1);
            handle.vertexPointer = m_Device.chunks.back().vertices.data();
            handle.indexPointer = indexCount != 0 ? m_Device.chunks.back().indices.data() : nullptr;
            return true;
        }
        void ReleaseChunk(DynamicVBOChunkHandle& handle, uint32_t vertexCount, uint32_t indexCount) override
        {
            if (handle.chunkID < 0 || static_cast<size_t>(handle.chunkID) >= m_Device.chunks.size())
                return;
            m_Device.chunks[handle.chunkID].vertexCount = vertexCount;
            m_Device.chunks[handle.chunkID].indexCount = indexCount;
        }
        void DrawChunk(const DynamicVBOChunkHandle& handle, const VertexChannelBindings&,
                       uint32_t channelMask, VertexDeclaration*, const ChunkDrawRange* range) override
        {
            m_Device.draws.push_back(Draw{handle.chunkID, channelMask, range != nullptr,
                                          range != nullptr ? *range : ChunkDrawRange()});
        }
        void EndFrame(uint16_t) override {}

    private:
        ChunkCaptureDevice& m_Device;
    };

    ~ChunkCaptureDevice() override { DestroyDynamicVBO(); }
    DynamicVBO* CreateDynamicVBO() override { return new CaptureVBO(*this); }

    template <class Vertex> const Vertex* VerticesOf(int chunk) const
    {
        return reinterpret_cast<const Vertex*>(chunks[static_cast<size_t>(chunk)].vertices.data());
    }

    std::vector<Chunk> chunks;
    std::vector<Draw> draws;
    bool chunksAvailable = true;
};
