/*
 * Turns mesh vertex layouts into what a device needs to draw: a declaration mapping shader
 * channels to streams, and the matching list of bound streams. The manager interns each layout as
 * one MeshVertexFormat, which caches declarations per device. GetMeshBuffers binds the mesh's own
 * streams, then the additional mesh's, then the device's default streams, and asks the format for
 * the declaration. BuildDeclarationLayout numbers streams on its own in that same order, so it and
 * AddDefaultStreamsToMeshBuffers must change together or channels read the wrong buffer.
 */
#include "Runtime/Gfx/VertexData/MeshVertexFormat.h"

#include <algorithm>
#include <cstdio>

#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Gfx/GfxDevice/GfxDevice.h"
#include "Runtime/Gfx/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Gfx/GraphicsCaps/GraphicsCaps.h"
#include "Runtime/Gfx/VertexData/SharedMeshData.h"
#include "Runtime/Gfx/VertexData/SharedMeshRenderingData.h"

namespace
{
// Bits 3 to 6, the same range IsTexCoord tests.
constexpr uint32_t kTexCoordChannels = 0x78;

bool IsTexCoord(int channel)
{
    return channel >= kShaderChannelTexCoord0 && channel <= kShaderChannelTexCoord3;
}

// The result also indexes the two-element arrays of both default-stream loops, so it has to stay 0
// or 1.
int DefaultStreamKind(int channel)
{
    return channel == kShaderChannelNormal || channel == kShaderChannelTangent ? kDefaultStreamNormalTangent
                                                                               : kDefaultStreamWhite;
}

// Where a channel reads its default stream's 8-byte record: the normal and
// the colour the first four bytes, the others the second four.
uint8_t DefaultStreamOffset(int channel)
{
    return channel == kShaderChannelNormal || channel == kShaderChannelColor ? 0 : 4;
}

// An absent texture coordinate set is fed by a lower one that is present.
bool HasLowerTexCoord(uint32_t available, int channel)
{
    // For channel 5 the last term is 0x1F; with 0x78 that leaves bits 3 and 4, the sets below it.
    return IsTexCoord(channel) && (available & kTexCoordChannels & ((1u << channel) - 1)) != 0;
}
} // namespace

MeshVertexFormat::MeshVertexFormat(const VertexChannelsLayout& layout, uint32_t id)
    : m_Layout(layout), m_ID(id), m_ChannelMask(0), m_StreamCount(0)
{
    for (int i = 0; i < kShaderChannelCount; ++i)
    {
        if (!layout.channels[i].IsValid())
            continue;
        m_ChannelMask |= 1u << i;
        // Highest stream number plus one, so gaps count: channels in streams 0 and 2 give 3. A
        // second format's streams are numbered from here.
        m_StreamCount = std::max<uint32_t>(m_StreamCount, layout.channels[i].stream + 1u);
    }
}

VertexDeclaration* MeshVertexFormat::GetVertexDeclaration(uint32_t requestedChannels,
                                                          const MeshVertexFormat* secondFormat)
{
    if (!IsGfxDevice())
        return nullptr;
    // Only this overload looks at m_UseRealDevice; GetMeshBuffers names the current device itself.
    GfxDevice& device = m_UseRealDevice ? GetRealGfxDevice() : GetGfxDevice();
    return GetVertexDeclaration(device, requestedChannels, secondFormat);
}

VertexDeclaration* MeshVertexFormat::GetVertexDeclaration(GfxDevice& device, uint32_t requestedChannels,
                                                          const MeshVertexFormat* secondFormat)
{
    const uint32_t deviceRequired = GetGraphicsCaps().requiredVertexChannels;
    // The second format's channels count as available: its streams are bound.
    const uint32_t available = m_ChannelMask | (secondFormat != nullptr ? secondFormat->m_ChannelMask : 0);
    // Drops requested channels that nothing could feed, so such requests share one cache entry.
    // Requesting 0x07 from a format with 0x01 on a device that requires 0x02 gives 0x07 & 0x7B =
    // 0x03. Texture coordinates stay in because a lower set may feed them.
    const uint32_t mask = requestedChannels & (available | deviceRequired | kTexCoordChannels);
    // The mask fills the low half and the second format's ID the high half. Manager IDs start at
    // 1, so a high half of 0 can only mean no second format.
    const uint64_t key = uint64_t(mask) | (secondFormat != nullptr ? uint64_t(secondFormat->m_ID) << 32 : 0);

    DeviceCache* cache = nullptr;
    for (DeviceCache& entry : m_Caches)
    {
        if (entry.device == &device)
        {
            cache = &entry;
            break;
        }
    }
    if (cache == nullptr)
    {
        m_Caches.push_back(DeviceCache{&device, {}});
        // Taken after push_back, which may move the entries.
        cache = &m_Caches.back();
    }
    std::vector<CachedDeclaration>& declarations = cache->declarations;
    auto position =
        std::lower_bound(declarations.begin(), declarations.end(), key,
                         [](const CachedDeclaration& entry, uint64_t k) { return entry.key < k; });
    if (position != declarations.end() && position->key == key)
        return position->declaration;

    VertexDeclaration* declaration =
        device.GetVertexDeclaration(BuildDeclarationLayout(mask, secondFormat, deviceRequired));
    // Inserting at the lower bound keeps the vector sorted by key, which the binary search relies
    // on.
    declarations.insert(position, CachedDeclaration{key, declaration});
    return declaration;
}

VertexChannelsLayout MeshVertexFormat::BuildDeclarationLayout(uint32_t mask,
                                                              const MeshVertexFormat* secondFormat,
                                                              uint32_t deviceRequired) const
{
    VertexChannelsLayout channels = m_Layout;
    uint32_t streamCount = m_StreamCount;
    if (secondFormat != nullptr)
    {
        for (int i = 0; i < kShaderChannelCount; ++i)
        {
            ChannelInfo channel = secondFormat->m_Layout.channels[i];
            if (!channel.IsValid())
                continue;
            // With two streams in this layout, the second format's stream 0 becomes stream 2, the
            // slot where GetMeshBuffers appends it.
            channel.stream = static_cast<uint8_t>(channel.stream + streamCount);
            channels.channels[i] = channel;
        }
        streamCount += secondFormat->m_StreamCount;
    }

    VertexChannelsLayout result;
    const ChannelInfo* lastTexCoord = nullptr;
    int defaultStreams[2] = {-1, -1};
    // Stops after the highest bit of the mask: 0x05 visits channels 0 to 2, and an empty mask
    // visits none.
    for (int i = 0; i < kShaderChannelCount && (1u << i) <= mask; ++i)
    {
        const ChannelInfo& channel = channels.channels[i];
        // Noted before the mask test, so a set that is present but not requested can still feed a
        // higher one: mask 0x10 with only channel 3 present gives channel 4 the record of channel
        // 3.
        if (IsTexCoord(i) && channel.IsValid())
            lastTexCoord = &channel;
        if ((mask & (1u << i)) == 0)
            continue;
        if (channel.IsValid())
        {
            result.channels[i] = channel;
        }
        else if (IsTexCoord(i) && lastTexCoord != nullptr)
        {
            result.channels[i] = *lastTexCoord;
        }
        else if ((deviceRequired & (1u << i)) != 0)
        {
            // A kind gets its stream number at the first channel that needs it. After one mesh
            // stream, a missing normal takes stream 1 and a missing colour stream 2; a missing
            // tangent then reuses stream 1 at offset 4.
            int& stream = defaultStreams[DefaultStreamKind(i)];
            if (stream < 0)
                stream = static_cast<int>(streamCount++);
            result.channels[i] = ChannelInfo{static_cast<uint8_t>(stream), DefaultStreamOffset(i),
                                             static_cast<uint8_t>(ChannelFormat::UNorm8), 4};
        }
    }
    return result;
}

void MeshVertexFormat::ForgetDevice(const GfxDevice& device)
{
    // Drops only the cached pointers; the declarations themselves are not destroyed here.
    std::erase_if(m_Caches, [&](const DeviceCache& cache) { return cache.device == &device; });
}

namespace
{
// Null until GetMeshVertexFormatManager first runs and again once the manager is destroyed, so a
// device going away neither creates the manager nor reaches a dead one.
MeshVertexFormatManager* s_LiveManager = nullptr;
}

MeshVertexFormatManager::~MeshVertexFormatManager()
{
    s_LiveManager = nullptr;
    for (auto& entry : m_Formats)
        ORVEX_DELETE(entry.second, kMemVertexData);
}

MeshVertexFormat* MeshVertexFormatManager::GetMeshVertexFormat(const VertexChannelsLayout& layout)
{
    auto found = m_Formats.find(layout);
    if (found != m_Formats.end())
        return found->second;
    // Records stay until the manager is destroyed, so callers may keep the pointer. The
    // pre-increment leaves ID 0 unused, as the declaration key needs.
    MeshVertexFormat* format = ORVEX_NEW(MeshVertexFormat, kMemVertexData)(layout, ++m_LastID);
    m_Formats.emplace(layout, format);
    return format;
}

MeshVertexFormat* MeshVertexFormatManager::GetMeshVertexFormat(uint32_t channelMask)
{
    return GetMeshVertexFormat(GetDefaultLayout(channelMask));
}

VertexChannelsLayout MeshVertexFormatManager::GetDefaultLayout(uint32_t channelMask)
{
    static const uint8_t kFormats[kShaderChannelCount] = {0, 0, 2, 0, 0, 0, 0, 0};
    static const uint8_t kDimensions[kShaderChannelCount] = {3, 3, 4, 2, 2, 2, 2, 4};
    VertexChannelsLayout layout;
    uint32_t offset = 0;
    for (int i = 0; i < kShaderChannelCount; ++i)
    {
        if ((channelMask & (1u << i)) == 0)
            continue;
        // Mask 0x0B puts the position at 0, the normal at 12 and the first texture coordinates at
        // 24. With all eight channels the tangent starts at 60, so the offset fits its byte.
        layout.channels[i] = ChannelInfo{0, static_cast<uint8_t>(offset), kFormats[i], kDimensions[i]};
        offset += layout.channels[i].GetElementSize();
    }
    return layout;
}

void MeshVertexFormatManager::ForgetDevice(const GfxDevice& device)
{
    for (auto& entry : m_Formats)
        entry.second->ForgetDevice(device);
}

MeshVertexFormatManager& GetMeshVertexFormatManager()
{
    static MeshVertexFormatManager s_Manager;
    s_LiveManager = &s_Manager;
    return s_Manager;
}

void ForgetMeshVertexDeclarations(const GfxDevice& device)
{
    if (s_LiveManager != nullptr)
        s_LiveManager->ForgetDevice(device);
}

bool AddDefaultStreamsToMeshBuffers(GfxDevice& device, MeshBuffers& buffers, uint32_t vertexCount,
                                    uint32_t requiredChannels, uint32_t availableChannels)
{
    const uint32_t missing =
        requiredChannels & ~availableChannels & GetGraphicsCaps().requiredVertexChannels & kShaderChannelsAll;
    // The first pass only counts the kinds needed, so a refusal leaves the buffers untouched:
    // three bound streams plus two kinds make five and fail.
    bool kinds[2] = {false, false};
    int needed = 0;
    for (int i = 0; i < kShaderChannelCount; ++i)
    {
        if ((missing & (1u << i)) == 0 || HasLowerTexCoord(availableChannels, i) ||
            kinds[DefaultStreamKind(i)])
            continue;
        kinds[DefaultStreamKind(i)] = true;
        ++needed;
    }
    if (buffers.vertexStreamCount + needed > kMaxVertexStreams)
        return false;
    // The second pass uses the same flags to append each kind once, so they must start clear.
    for (int kind = 0; kind < 2; ++kind)
        kinds[kind] = false;
    for (int i = 0; i < kShaderChannelCount; ++i)
    {
        const int kind = DefaultStreamKind(i);
        if ((missing & (1u << i)) == 0 || HasLowerTexCoord(availableChannels, i) || kinds[kind])
            continue;
        kinds[kind] = true;
        const std::pair<VertexBuffer*, int> stream =
            device.GetDefaultVertexStream(kind, static_cast<int>(vertexCount));
        buffers.vertexStreams[buffers.vertexStreamCount++] = {stream.first,
                                                              static_cast<uint32_t>(stream.second)};
    }
    return true;
}

bool AddDefaultStreamsForDrawRange(GfxDevice& device, MeshBuffers& buffers, const DrawBuffersRange& range,
                                   uint32_t requiredChannels, uint32_t availableChannels)
{
    // One past the highest vertex the range can reach, since default streams are read with the
    // same vertex numbers: first 10, count 20 and base 100 need 130 records.
    const uint32_t vertexCount =
        static_cast<uint32_t>(range.firstVertex + range.vertexCount + range.baseVertex);
    return AddDefaultStreamsToMeshBuffers(device, buffers, vertexCount, requiredChannels, availableChannels);
}

namespace
{
// Appends the present streams in slot order, up to the first empty slot.
// Returns how many were appended, or -1 when they do not fit.
int AppendStreams(MeshBuffers& out, const SharedMeshRenderingData& data)
{
    int appended = 0;
    for (int s = 0; s < kMaxVertexStreams && data.vertexBuffers[s] != nullptr; ++s)
    {
        // Streams appended before the overflow remain in `out`; the caller has to discard them.
        if (out.vertexStreamCount >= kMaxVertexStreams)
            return -1;
        out.vertexStreams[out.vertexStreamCount++] = {data.vertexBuffers[s], data.vertexStrides[s]};
        ++appended;
    }
    return appended;
}

// Returns false so that callers can report, clear and leave in one statement. An overlong mesh
// name is cut at the buffer's end.
bool RefuseStreamOverflow(MeshBuffers& out, const MeshRenderNodeData& data, const char* meshName)
{
    char message[512];
    if (meshName != nullptr)
        std::snprintf(
            message, sizeof(message),
            "Mesh '%s' needs more than 4 vertex streams (its own, additional and default streams); it is "
            "not drawn.",
            meshName);
    else
        std::snprintf(
            message, sizeof(message),
            "Mesh (instance ID %d) needs more than 4 vertex streams (its own, additional and default "
            "streams); it is not drawn.",
            static_cast<int>(data.meshInstanceID));
    ReportLogMessage(message, 0, __FILE__, __LINE__, kLogModeError, data.meshInstanceID);
    out = MeshBuffers();
    return false;
}
} // namespace

bool GetMeshBuffers(const MeshRenderNodeData& data, uint32_t requiredChannels, MeshBuffers& out,
                    bool skipDeclaration, const char* meshName)
{
    const SharedMeshRenderingData* rendering = data.renderingData;
    if (rendering == nullptr || rendering->vertexFormat == nullptr || data.sharedMesh == nullptr ||
        data.sharedMesh->GetVertexCount() == 0)
    {
        out = MeshBuffers();
        return false;
    }
    out = MeshBuffers();
    uint32_t available = rendering->vertexFormat->GetAvailableChannels();
    out.indexBuffer = rendering->indexBuffer;
    // Cannot overflow: `out` is empty and the mesh has at most kMaxVertexStreams slots.
    AppendStreams(out, *rendering);
    if (data.stream0Override != nullptr)
    {
        // Only the buffer is swapped. The stride and channel layout remain those of the mesh's
        // stream 0, so the override must share them.
        out.vertexStreams[0].buffer = data.stream0Override;
        out.vertexStreamCount = std::max(out.vertexStreamCount, 1);
    }

    const MeshVertexFormat* secondFormat = nullptr;
    if (data.additionalRenderingData != nullptr)
    {
        const int appended = AppendStreams(out, *data.additionalRenderingData);
        if (appended < 0)
            return RefuseStreamOverflow(out, data, meshName);
        // The second format counts only if its streams were bound; otherwise the declaration would
        // refer to slots that hold nothing.
        if (appended > 0 && data.additionalRenderingData->vertexFormat != nullptr)
        {
            available |= data.additionalRenderingData->vertexFormat->GetAvailableChannels();
            secondFormat = data.additionalRenderingData->vertexFormat;
        }
    }

    if (!skipDeclaration && IsGfxDevice())
    {
        GfxDevice& device = GetGfxDevice();
        // Takes the same requested and available channels as the declaration below, which keeps
        // the default stream numbers equal to the slots filled here.
        if (!AddDefaultStreamsToMeshBuffers(device, out, data.sharedMesh->GetVertexCount(), requiredChannels,
                                            available))
            return RefuseStreamOverflow(out, data, meshName);
        out.vertexDecl =
            rendering->vertexFormat->GetVertexDeclaration(device, requiredChannels, secondFormat);
    }
    return out.indexBuffer != nullptr || out.vertexStreamCount > 0;
}
