#pragma once

#include <cstdint>
#include <map>
#include <tuple>

#include "Runtime/Meshes/VertexData/VertexData.h"

class GfxDevice;
class VertexDeclaration;
class VertexBuffer;
class IndexBuffer;

// The buffers a renderer draws a mesh with: the index buffer, up to four
// vertex streams and the declaration that maps them to shader channels.
struct MeshBuffers
{
    struct Stream
    {
        VertexBuffer* buffer;
        uint32_t stride;
    };
    IndexBuffer* indexBuffer = nullptr;
    int32_t vertexStreamCount = 0;
    Stream vertexStreams[kMaxVertexStreams] = {};
    VertexDeclaration* vertexDecl = nullptr;
};

// One registered vertex layout of meshes, with the device declarations made
// for it. Main thread.
class MeshVertexFormat
{
public:
    MeshVertexFormat(const VertexChannelsLayout& layout, uint32_t id);

    const VertexChannelsLayout& GetLayout() const { return m_Layout; }
    uint32_t GetID() const { return m_ID; }
    uint32_t GetAvailableChannels() const { return m_AvailableChannels; }
    uint32_t GetStreamCount() const { return m_StreamCount; }

    // The device declaration for the requested channels: this layout's
    // channels, then the second layout's in the streams after this layout's,
    // then the requested channels neither has, each in a default stream of its
    // own (AddDefaultStreamsToMeshBuffers appends those streams in the same
    // order). At most four streams. Cached per device and request.
    VertexDeclaration* GetVertexDeclaration(GfxDevice& device, uint32_t requestedChannels,
                                            const MeshVertexFormat* secondLayout);

private:
    VertexChannelsLayout m_Layout;
    uint32_t m_ID;
    uint32_t m_AvailableChannels;
    uint32_t m_StreamCount;
    typedef std::tuple<const GfxDevice*, uint32_t, const MeshVertexFormat*> Request;
    std::map<Request, VertexDeclaration*> m_Declarations;
    bool m_HasLastRequest = false;
    Request m_LastRequest;
    VertexDeclaration* m_LastDeclaration = nullptr;
};

// The process's registry of mesh vertex layouts: the same layout always
// gives the same record, new ones get the next running ID. Main thread.
class MeshVertexFormatManager
{
public:
    MeshVertexFormatManager() = default;
    ~MeshVertexFormatManager();
    MeshVertexFormatManager(const MeshVertexFormatManager&) = delete;
    MeshVertexFormatManager& operator=(const MeshVertexFormatManager&) = delete;

    MeshVertexFormat* GetMeshVertexFormat(const VertexChannelsLayout& layout);

private:
    std::map<VertexChannelsLayout, MeshVertexFormat*> m_Formats;
    uint32_t m_NextID = 1;
};

MeshVertexFormatManager& GetMeshVertexFormatManager();

// Appends the device's default streams for the requested channels that the
// available channels lack (channel order, at most four streams in all).
void AddDefaultStreamsToMeshBuffers(GfxDevice& device, MeshBuffers& buffers, uint32_t vertexCount,
                                    uint32_t requestedChannels, uint32_t availableChannels);
