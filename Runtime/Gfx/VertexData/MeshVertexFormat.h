#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "Runtime/Gfx/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Gfx/VertexData/VertexData.h"

class GfxDevice;
class SharedMeshData;
class SharedMeshRenderingData;
class VertexBuffer;
class VertexDeclaration;

// The buffers a renderer draws a mesh with: the index buffer, up to four
// vertex streams and the declaration that maps them to shader channels.
struct MeshBuffers
{
    using Stream = VertexStreamSource;
    IndexBuffer* indexBuffer = nullptr;
    int32_t vertexStreamCount = 0;
    Stream vertexStreams[kMaxVertexStreams] = {};
    VertexDeclaration* vertexDecl = nullptr;
};

// Default-stream kinds of the device (GfxDevice::GetDefaultVertexStream):
// kind 1 holds the normal (0, 0, 1, 0) then the tangent (1, 0, 0, 0), kind 0
// opaque white then zeros, both as four 8-bit normalised values per record.
enum DefaultVertexStreamKind
{
    kDefaultStreamWhite = 0,
    kDefaultStreamNormalTangent = 1,
};

// One vertex layout of meshes, shared by every mesh of that layout, with the
// device declarations made for it. Declarations are made once per (device,
// requested mask, second format) and then found by binary search on a 64-bit
// key; nothing is ever removed. Main thread and render jobs; the caches are
// filled on the main thread when nodes are prepared.
class MeshVertexFormat
{
public:
    MeshVertexFormat(const VertexChannelsLayout& layout, uint32_t id);

    const VertexChannelsLayout& GetLayout() const { return m_Layout; }
    uint32_t GetID() const { return m_ID; }
    uint32_t GetAvailableChannels() const { return m_ChannelMask; }
    uint32_t GetStreamCount() const { return m_StreamCount; }
    bool GetUseRealDevice() const { return m_UseRealDevice; }
    void SetUseRealDevice(bool useReal) { m_UseRealDevice = useReal; }

    // The declaration for the requested channels, made on the real device or
    // the current one (by GetUseRealDevice). Null without a device.
    VertexDeclaration* GetVertexDeclaration(uint32_t requestedChannels, const MeshVertexFormat* secondFormat);
    // The same on the given device: this layout's channels, then the second
    // format's in the streams after this layout's (its channels replace this
    // layout's), an absent texture coordinate set fed by the last present one,
    // and channels the device requires in its default streams (one stream per
    // kind, numbered after the mesh's streams in channel order, as
    // AddDefaultStreamsToMeshBuffers appends them).
    VertexDeclaration* GetVertexDeclaration(GfxDevice& device, uint32_t requestedChannels,
                                            const MeshVertexFormat* secondFormat);
    // The channel records the declaration above is made from (no cache).
    VertexChannelsLayout BuildDeclarationLayout(uint32_t mask, const MeshVertexFormat* secondFormat,
                                                uint32_t deviceRequiredChannels) const;
    // Drops the declarations of a device that goes away.
    void ForgetDevice(const GfxDevice& device);

private:
    struct CachedDeclaration
    {
        uint64_t key;
        VertexDeclaration* declaration;
    };
    // Declarations belong to the device that made them: a device made later
    // (a re-created device, a test's device) gets a cache of its own.
    struct DeviceCache
    {
        const GfxDevice* device;
        std::vector<CachedDeclaration> declarations;
    };

    VertexChannelsLayout m_Layout;
    uint32_t m_ID;
    uint32_t m_ChannelMask;
    uint32_t m_StreamCount;
    bool m_UseRealDevice = false;
    std::vector<DeviceCache> m_Caches;
};

// The process's registry of mesh vertex layouts: the same layout always gives
// the same record, new ones get the next running ID (first 1). Created on
// first use, destroyed at process exit.
class MeshVertexFormatManager
{
public:
    MeshVertexFormatManager() = default;
    ~MeshVertexFormatManager();
    MeshVertexFormatManager(const MeshVertexFormatManager&) = delete;
    MeshVertexFormatManager& operator=(const MeshVertexFormatManager&) = delete;

    MeshVertexFormat* GetMeshVertexFormat(const VertexChannelsLayout& layout);
    // The record of the default layout of a channel mask (one stream, channels
    // in channel order at running offsets: position float x3, normal float x3,
    // colour 8-bit x4, texture coordinates float x2, tangent float x4).
    MeshVertexFormat* GetMeshVertexFormat(uint32_t channelMask);

    static VertexChannelsLayout GetDefaultLayout(uint32_t channelMask);
    void ForgetDevice(const GfxDevice& device);

private:
    std::map<VertexChannelsLayout, MeshVertexFormat*> m_Formats;
    uint32_t m_LastID = 0;
};

MeshVertexFormatManager& GetMeshVertexFormatManager();
// Called when a device is destroyed: no format keeps its declarations (a
// later device at the same address must not find them). Nothing after the
// manager itself is gone.
void ForgetMeshVertexDeclarations(const GfxDevice& device);

// Appends the device's default streams for the channels that are required,
// unavailable and required by the device: one stream per kind, in channel
// order. A texture coordinate set fed by a lower available set needs none.
// Returns false, writing nothing, when the streams would exceed four.
bool AddDefaultStreamsToMeshBuffers(GfxDevice& device, MeshBuffers& buffers, uint32_t vertexCount,
                                    uint32_t requiredChannels, uint32_t availableChannels);
// The same sized for a draw range: first vertex + vertex count + base vertex.
bool AddDefaultStreamsForDrawRange(GfxDevice& device, MeshBuffers& buffers, const DrawBuffersRange& range,
                                   uint32_t requiredChannels, uint32_t availableChannels);

// What a mesh render node draws with (in the queue's data buffer): the mesh's
// shared geometry and GPU buffers and those of the additional-streams mesh,
// each with one reference held by the node, the renderer's instance ID and an
// override buffer for vertex stream 0 (null from mesh renderers).
struct MeshRenderNodeData
{
    SharedMeshData* sharedMesh = nullptr;
    SharedMeshData* additionalSharedMesh = nullptr;
    SharedMeshRenderingData* renderingData = nullptr;
    SharedMeshRenderingData* additionalRenderingData = nullptr;
    int32_t rendererInstanceID = 0;
    VertexBuffer* stream0Override = nullptr;
    // Names the mesh in the stream-overflow error.
    int32_t meshInstanceID = 0;
};

// Assembles the buffers of one mesh draw: the mesh's index buffer and
// streams, the additional mesh's streams, then (unless skipDeclaration) the
// default streams and the declaration. A mesh without vertex format or
// vertices clears `out` and gives false. More than four streams are refused:
// an error naming the mesh (meshName, else its instance ID), `out` cleared,
// false. Otherwise true when there is an index buffer or a stream.
bool GetMeshBuffers(const MeshRenderNodeData& data, uint32_t requiredChannels, MeshBuffers& out,
                    bool skipDeclaration, const char* meshName = nullptr);
