#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "Runtime/Foundation/Memory/MemoryLabel.h"

// The vertices of a mesh: up to eight channels (position, normal, colour, four
// uv sets, tangent), each with its own component format and dimension, packed
// into up to four interleaved streams that share one data block.
//
// Threading: no lock of its own. Inside shared mesh data it is edited by the
// main thread only while that record is unshared, and only read once shared.

enum ShaderChannel : int32_t
{
    kShaderChannelNone = -1,
    kShaderChannelVertex = 0,
    kShaderChannelNormal = 1,
    kShaderChannelColor = 2,
    kShaderChannelTexCoord0 = 3,
    kShaderChannelTexCoord1 = 4,
    kShaderChannelTexCoord2 = 5,
    kShaderChannelTexCoord3 = 6,
    kShaderChannelTangent = 7,
    kShaderChannelCount = 8,
};

enum ShaderChannelMask : uint32_t
{
    kShaderChannelMaskVertex = 1u << kShaderChannelVertex,
    kShaderChannelMaskNormal = 1u << kShaderChannelNormal,
    kShaderChannelMaskColor = 1u << kShaderChannelColor,
    kShaderChannelMaskTexCoord0 = 1u << kShaderChannelTexCoord0,
    kShaderChannelMaskTangent = 1u << kShaderChannelTangent,
    kShaderChannelsAll = 0xFFu,
};

// Size of one component.
enum class ChannelFormat : uint8_t
{
    Float32 = 0,
    Float16 = 1,
    UNorm8 = 2,
    SNorm8 = 3,
};
constexpr int kChannelFormatCount = 4;
constexpr int kMaxVertexStreams = 4;

// Bytes per component; 0 for a number outside the table.
int GetChannelFormatSize(ChannelFormat format);
inline int GetChannelFormatSize(uint8_t format)
{
    return GetChannelFormatSize(static_cast<ChannelFormat>(format));
}

// Where one channel lives. A channel with dimension 0 is absent and all four
// bytes are 0.
struct ChannelInfo
{
    uint8_t stream = 0;
    uint8_t offset = 0;
    uint8_t format = 0;
    uint8_t dimension = 0;

    bool IsValid() const { return dimension != 0; }
    ChannelFormat GetFormat() const { return static_cast<ChannelFormat>(format); }
    uint32_t GetElementSize() const
    {
        return static_cast<uint32_t>(GetChannelFormatSize(format)) * dimension;
    }
    bool operator==(const ChannelInfo&) const = default;

    static const char* GetTypeString() { return "ChannelInfo"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(stream, "stream");
        transfer.Transfer(offset, "offset");
        transfer.Transfer(format, "format");
        transfer.Transfer(dimension, "dimension");
    }
};
static_assert(sizeof(ChannelInfo) == 4);

struct VertexStream
{
    uint32_t channelMask = 0;
    uint32_t offset = 0;
    uint8_t stride = 0;

    bool operator==(const VertexStream& other) const
    {
        return channelMask == other.channelMask && offset == other.offset && stride == other.stride;
    }
};

// The 8 channel records of a layout, compared as 32 raw bytes: the key of
// vertex-format registries and vertex-declaration caches.
struct VertexChannelsLayout
{
    ChannelInfo channels[kShaderChannelCount];

    VertexChannelsLayout() = default;
    explicit VertexChannelsLayout(const ChannelInfo* records)
    {
        std::memcpy(channels, records, sizeof(channels));
    }
    bool operator<(const VertexChannelsLayout& other) const
    {
        return std::memcmp(channels, other.channels, sizeof(channels)) < 0;
    }
    bool operator==(const VertexChannelsLayout& other) const
    {
        return std::memcmp(channels, other.channels, sizeof(channels)) == 0;
    }
};
static_assert(sizeof(VertexChannelsLayout) == 32);

// Which channels each stream takes.
struct StreamChannelMasks
{
    uint32_t masks[kMaxVertexStreams];
};
extern const StreamChannelMasks kSingleStreamLayout;
extern const StreamChannelMasks kSkinnedStreamLayout;

struct ChannelFormatList
{
    struct Entry
    {
        uint8_t format;
        uint8_t dimension;
    };
    Entry entries[kShaderChannelCount];
};
extern const ChannelFormatList kDefaultChannelFormats;

// (pointer, stride) of a channel; (none, 1) for an absent channel.
struct StrideIterator
{
    uint8_t* data;
    uint32_t stride;
};

class VertexData
{
public:
    VertexData() = default;
    ~VertexData();
    VertexData(const VertexData&) = delete;
    VertexData& operator=(const VertexData&) = delete;

    // Recomputes channels, streams, sizes and counts; touches no data.
    void BuildLayout(uint32_t vertexCount, uint32_t addChannels, uint32_t removeChannels,
                     const StreamChannelMasks& streams, const ChannelFormatList& formats);
    // New layout and a block that keeps the surviving channels' values.
    void Resize(uint32_t vertexCount, uint32_t addChannels, uint32_t removeChannels,
                const StreamChannelMasks& streams, const ChannelFormatList& formats);
    // Default values for [first, first + count): zero, opaque white for colours.
    void InitNewVertices(uint32_t firstVertex, uint32_t count, uint32_t channelMask);
    // Byte-reverses float and half components after a read of the other byte order.
    void SwapByteOrder();
    void Swap(VertexData& other);
    // Becomes a copy of source (starting empty).
    void CopyFrom(const VertexData& source);
    // Frees the block and keeps the layout.
    void FreeData();

    ChannelFormatList GetChannelFormats() const;
    StreamChannelMasks GetStreamChannelMasks() const;

    // Describes a caller's tightly packed array as the only channel of stream 0.
    // The record does not own the array.
    void WrapExternalArray(void* array, uint32_t vertexCount, int channel, ChannelFormat format,
                           int dimension);

    StrideIterator MakeStrideIterator(int channel, uint32_t firstVertex = 0) const;

    bool HasChannel(int channel) const { return (m_CurrentChannels & (1u << channel)) != 0; }
    const ChannelInfo& GetChannel(int channel) const { return m_Channels[channel]; }
    const ChannelInfo* GetChannels() const { return m_Channels; }
    const VertexStream& GetStream(int stream) const { return m_Streams[stream]; }
    const VertexStream* GetStreams() const { return m_Streams; }
    uint32_t GetChannelMask() const { return m_CurrentChannels; }
    uint32_t GetVertexCount() const { return m_VertexCount; }
    uint32_t GetDataSize() const { return m_DataSize; }
    uint64_t GetVertexSize() const { return m_VertexSize; }
    uint8_t* GetDataPtr() { return m_Data; }
    const uint8_t* GetDataPtr() const { return m_Data; }
    VertexChannelsLayout GetLayout() const { return VertexChannelsLayout(m_Channels); }

    static const char* GetTypeString() { return "VertexData"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);

private:
    template <class TransferFunction> void ReadChannels(TransferFunction& transfer);
    // Refuses what was read: no channels, no block.
    void ClearAll();
    void AllocateZeroedBlock();

    ChannelInfo m_Channels[kShaderChannelCount] = {};
    VertexStream m_Streams[kMaxVertexStreams] = {};
    uint64_t m_VertexSize = 0;
    uint8_t* m_Data = nullptr;
    uint32_t m_CurrentChannels = 0;
    uint32_t m_VertexCount = 0;
    uint32_t m_DataSize = 0;
    // False for a record that wraps a caller's array.
    bool m_OwnsData = true;
};

// Converts the masked channels of vertexCount vertices from one layout to another.
void ConvertChannels(uint32_t vertexCount, uint32_t channelMask, const VertexStream* sourceStreams,
                     const ChannelInfo* sourceChannels, const uint8_t* sourceData,
                     const VertexStream* destinationStreams, const ChannelInfo* destinationChannels,
                     uint8_t* destinationData);
// The same between two records, over min of their vertex counts.
void CopyChannels(uint32_t vertexCount, uint32_t channelMask, const VertexData& source,
                  VertexData& destination);

// Packed stride of the masked channels in channel order; writes each masked
// channel's offset into offsets[channel] when offsets is given.
uint32_t ComputeVertexStride(uint32_t channelMask, const ChannelFormatList& formats, uint8_t* offsets);
// Writes {stream 0, running offset, format, dimension} for each masked channel
// (others untouched) and returns the stride.
uint32_t BuildSingleStreamChannelInfo(uint32_t channelMask, const ChannelFormatList& formats,
                                      ChannelInfo* out);
uint32_t BuildMergedSingleStreamChannelInfo(uint32_t maskA, const ChannelFormatList& formatsA, uint32_t maskB,
                                            const ChannelFormatList& formatsB, ChannelInfo* out);
