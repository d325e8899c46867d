#include "Runtime/Camera/MeshVertexFormat.h"

#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Gfx/GfxDevice/GfxDevice.h"

namespace
{
// Channels fed by a default stream: normals and tangents get the unit
// vector stream, every other channel the opaque white one.
int DefaultStreamKind(int channel)
{
    return channel == kShaderChannelNormal || channel == kShaderChannelTangent ? 1 : 0;
}
} // namespace

MeshVertexFormat::MeshVertexFormat(const VertexChannelsLayout& layout, uint32_t id)
    : m_Layout(layout), m_ID(id), m_AvailableChannels(0), m_StreamCount(0)
{
    for (int i = 0; i < kShaderChannelCount; ++i)
    {
        if (!layout.channels[i].IsValid())
            continue;
        m_AvailableChannels |= 1u << i;
        // The count is the highest stream in use plus one, gaps included: channels in streams 0
        // and 2 give 3.
        if (layout.channels[i].stream + 1u > m_StreamCount)
            m_StreamCount = layout.channels[i].stream + 1u;
    }
}

// For example, a layout with one stream keeps stream 0, a second layout's stream 0 becomes stream
// 1, and a requested channel that neither has gets stream 2. Where both layouts have a channel,
// this one wins.
VertexDeclaration* MeshVertexFormat::GetVertexDeclaration(GfxDevice& device, uint32_t requestedChannels,
                                                          const MeshVertexFormat* secondLayout)
{
    const auto key = std::make_tuple(static_cast<const GfxDevice*>(&device), requestedChannels, secondLayout);
    // Renderers ask the same question frame after frame.
    if (m_HasLastRequest && key == m_LastRequest)
        return m_LastDeclaration;
    auto found = m_Declarations.find(key);
    if (found != m_Declarations.end())
    {
        m_HasLastRequest = true;
        m_LastRequest = key;
        m_LastDeclaration = found->second;
        return found->second;
    }

    VertexChannelsLayout layout;
    uint32_t streams = m_StreamCount;
    uint32_t covered = 0;
    for (int i = 0; i < kShaderChannelCount; ++i)
    {
        if ((requestedChannels & m_AvailableChannels & (1u << i)) == 0)
            continue;
        layout.channels[i] = m_Layout.channels[i];
        covered |= 1u << i;
    }
    if (secondLayout != nullptr)
    {
        for (int i = 0; i < kShaderChannelCount; ++i)
        {
            const ChannelInfo& channel = secondLayout->m_Layout.channels[i];
            if ((requestedChannels & ~covered & (1u << i)) == 0 || !channel.IsValid())
                continue;
            // A channel that would land past the last stream is left out: with three streams here,
            // the second layout's stream 0 fits as 3, its stream 1 does not.
            if (streams + channel.stream >= kMaxVertexStreams)
                continue;
            layout.channels[i] = channel;
            layout.channels[i].stream = static_cast<uint8_t>(streams + channel.stream);
            covered |= 1u << i;
        }
        // Advances by the full count even if few channels were taken, so default streams start
        // behind all of the second layout's streams.
        streams += secondLayout->m_StreamCount;
    }
    for (int i = 0; i < kShaderChannelCount && streams < kMaxVertexStreams; ++i)
    {
        if ((requestedChannels & ~covered & (1u << i)) == 0)
            continue;
        layout.channels[i] = ChannelInfo{static_cast<uint8_t>(streams++), 0, uint8_t(ChannelFormat::UNorm8), 4};
    }
    VertexDeclaration* declaration = device.GetVertexDeclaration(layout);
    m_Declarations.emplace(key, declaration);
    m_HasLastRequest = true;
    m_LastRequest = key;
    m_LastDeclaration = declaration;
    return declaration;
}

MeshVertexFormatManager::~MeshVertexFormatManager()
{
    // The manager owns the formats; pointers it handed out are valid until here.
    for (auto& entry : m_Formats)
        ORVEX_DELETE(entry.second, kMemVertexData);
}

MeshVertexFormat* MeshVertexFormatManager::GetMeshVertexFormat(const VertexChannelsLayout& layout)
{
    auto found = m_Formats.find(layout);
    if (found != m_Formats.end())
        return found->second;
    MeshVertexFormat* format = ORVEX_NEW(MeshVertexFormat, kMemVertexData)(layout, m_NextID++);
    m_Formats.emplace(layout, format);
    return format;
}

MeshVertexFormatManager& GetMeshVertexFormatManager()
{
    static MeshVertexFormatManager s_Manager;
    return s_Manager;
}

void AddDefaultStreamsToMeshBuffers(GfxDevice& device, MeshBuffers& buffers, uint32_t vertexCount,
                                    uint32_t requestedChannels, uint32_t availableChannels)
{
    // Requested 1011 and available 0001 in binary leave 1010, so channels 1 and 3 get streams, in
    // that order.
    const uint32_t missing = requestedChannels & ~availableChannels & kShaderChannelsAll;
    for (int i = 0; i < kShaderChannelCount && buffers.vertexStreamCount < kMaxVertexStreams; ++i)
    {
        if ((missing & (1u << i)) == 0)
            continue;
        const std::pair<VertexBuffer*, int> stream =
            device.GetDefaultVertexStream(DefaultStreamKind(i), static_cast<int>(vertexCount));
        // Stops instead of skipping, because a skipped stream would shift the later ones against
        // the declaration's numbering.
        if (stream.first == nullptr)
            return;
        buffers.vertexStreams[buffers.vertexStreamCount++] = {stream.first, static_cast<uint32_t>(stream.second)};
    }
}
