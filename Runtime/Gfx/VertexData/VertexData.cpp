/*
 * Computes how vertex channels are packed into streams, owns the block that holds them, and
 * converts values between layouts. BuildLayout is the base: it rewrites the channel and stream
 * records and the sizes but leaves the block alone, so its caller has to supply a matching block
 * afterwards. Resize and CopyFrom do that, moving values through ConvertChannels, which handles
 * one channel at a time. Blocks start zeroed, so whatever a conversion does not write reads as
 * zero. The ownership flag travels with the data pointer and decides whether FreeData returns the
 * memory or just forgets it.
 */
#include "Runtime/Gfx/VertexData/VertexData.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Math/FloatToHalf.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"

namespace
{
// Vector loads may run this far past the last vertex.
constexpr uint32_t kBlockPadding = 16;
constexpr size_t kBlockAlignment = 32;
constexpr uint32_t kStreamAlignment = 16;
// 1/127, so byte 127 reads as 1 and byte -127 as -1.
const float kSNorm8Scale = 0.007874016f;

// Rounds up to the next multiple of 16: 120 becomes 128, and 128 stays 128. The sum is made in 64
// bits so that adding 15 cannot wrap.
uint32_t AlignStreamOffset(uint64_t offset)
{
    return static_cast<uint32_t>((offset + kStreamAlignment - 1) & ~uint64_t(kStreamAlignment - 1));
}

// The padding is zeroed along with the data, so loads that run past the last vertex read defined
// bytes.
uint8_t* AllocateBlock(uint32_t dataSize)
{
    void* block = MemoryManagerAllocate(size_t(dataSize) + kBlockPadding, kBlockAlignment, kMemVertexData,
                                        kAllocateOptionNone, __FILE__, __LINE__);
    std::memset(block, 0, size_t(dataSize) + kBlockPadding);
    return static_cast<uint8_t*>(block);
}

float ReadComponent(ChannelFormat format, const uint8_t* source)
{
    switch (format)
    {
    case ChannelFormat::Float32:
    {
        // Elements sit at byte offsets with no promise of float alignment, so the value is copied
        // out with memcpy, not read through a cast pointer.
        float value;
        std::memcpy(&value, source, 4);
        return value;
    }
    case ChannelFormat::Float16:
    {
        uint16_t half;
        std::memcpy(&half, source, 2);
        return HalfToFloat(half);
    }
    case ChannelFormat::UNorm8:
        return static_cast<float>(*source) / 255.0f;
    case ChannelFormat::SNorm8:
        return static_cast<float>(static_cast<int8_t>(*source)) * kSNorm8Scale;
    }
    return 0.0f;
}

uint8_t FloatToUNorm8(float value)
{
    // Written as a negated comparison so that NaN, which fails every comparison, also ends up as 0
    // and never reaches the integer cast.
    if (!(value >= 0.0f))
        return 0;
    if (value > 1.0f)
        return 255;
    // Adding one half before truncating rounds to nearest: 0.5 gives 127.5 + 0.5 = 128.
    return static_cast<uint8_t>(value * 255.0f + 0.5f);
}

// Values below -1 are clamped to -1 (byte -127), symmetric with +1 (127).
int8_t FloatToSNorm8(float value)
{
    // NaN takes this branch too and becomes -127.
    if (!(value >= -1.0f))
        return -127;
    if (value > 1.0f)
        return 127;
    // The cast alone would truncate towards zero and round negative values wrongly. For -0.25 the
    // sum is -31.75 + 0.5 = -31.25, which floor takes to -32, while truncation would give -31.
    return static_cast<int8_t>(std::floor(value * 127.0f + 0.5f));
}

// The pairs with a rule: everything to Float32, Float32 to the byte formats.
bool IsSupportedConversion(ChannelFormat from, ChannelFormat to)
{
    if (to == ChannelFormat::Float32)
        return true;
    return from == ChannelFormat::Float32 && (to == ChannelFormat::UNorm8 || to == ChannelFormat::SNorm8);
}

// Moves one channel for all vertices. The data pointers already point at the channel's element in
// vertex 0, so each step adds only the stride. Equal formats are copied as raw bytes, which keeps
// them bit-exact; differing formats go through float one component at a time. Components the
// source lacks become zero, and surplus source components are dropped.
void ConvertOneChannel(uint32_t vertexCount, const ChannelInfo& source, const uint8_t* sourceData,
                       uint32_t sourceStride, const ChannelInfo& destination, uint8_t* destinationData,
                       uint32_t destinationStride)
{
    const uint32_t sourceSize = source.GetElementSize();
    const uint32_t destinationSize = destination.GetElementSize();
    if (source.format == destination.format)
    {
        const uint32_t common = std::min(sourceSize, destinationSize);
        // Widening three floats to four gives common 12 and rest 4, so the fourth component is set
        // to zero.
        const uint32_t rest = destinationSize - common;
        for (uint32_t v = 0; v < vertexCount; ++v)
        {
            const uint8_t* in = sourceData + size_t(v) * sourceStride;
            uint8_t* out = destinationData + size_t(v) * destinationStride;
            if (common == 12 && rest == 0)
            {
                float values[3];
                std::memcpy(values, in, 12);
                std::memcpy(out, values, 12);
            }
            else
            {
                std::memcpy(out, in, common);
                if (rest != 0)
                    std::memset(out + common, 0, rest);
            }
        }
        return;
    }
    // On a refused pair the destination is left as it was, which in a freshly allocated block
    // means zero.
    if (!IsSupportedConversion(source.GetFormat(), destination.GetFormat()))
    {
        ErrorString("Unsupported conversion of vertex formats");
        return;
    }
    const int sourceComponentSize = GetChannelFormatSize(source.format);
    const int destinationComponentSize = GetChannelFormatSize(destination.format);
    const int common = std::min<int>(source.dimension, destination.dimension);
    for (uint32_t v = 0; v < vertexCount; ++v)
    {
        const uint8_t* in = sourceData + size_t(v) * sourceStride;
        uint8_t* out = destinationData + size_t(v) * destinationStride;
        for (int c = 0; c < common; ++c)
        {
            const float value = ReadComponent(source.GetFormat(), in + c * sourceComponentSize);
            switch (destination.GetFormat())
            {
            case ChannelFormat::Float32:
                std::memcpy(out + c * 4, &value, 4);
                break;
            case ChannelFormat::UNorm8:
                out[c] = FloatToUNorm8(value);
                break;
            case ChannelFormat::SNorm8:
                out[c] = static_cast<uint8_t>(FloatToSNorm8(value));
                break;
            // Not reached: IsSupportedConversion admits no pair that converts into Float16.
            case ChannelFormat::Float16:
                break;
            }
        }
        // The count is never negative, because common is the smaller of the two dimensions.
        std::memset(out + common * destinationComponentSize, 0,
                    size_t(destination.dimension - common) * destinationComponentSize);
    }
}
} // namespace

const StreamChannelMasks kSingleStreamLayout = {{0xFF, 0, 0, 0}};
// 0x83 puts position, normal and tangent in stream 0; 0x7C puts colour and the four uv sets in
// stream 1. With the default formats the strides are 40 and 36 bytes.
const StreamChannelMasks kSkinnedStreamLayout = {{0x83, 0x7C, 0, 0}};

// Indexed by ShaderChannel. All eight channels together take 12 + 12 + 4 + 4 * 8 + 16 = 76 bytes
// per vertex.
const ChannelFormatList kDefaultChannelFormats = {{
    {uint8_t(ChannelFormat::Float32), 3},
    {uint8_t(ChannelFormat::Float32), 3},
    {uint8_t(ChannelFormat::UNorm8), 4},
    {uint8_t(ChannelFormat::Float32), 2},
    {uint8_t(ChannelFormat::Float32), 2},
    {uint8_t(ChannelFormat::Float32), 2},
    {uint8_t(ChannelFormat::Float32), 2},
    {uint8_t(ChannelFormat::Float32), 4},
}};

int GetChannelFormatSize(ChannelFormat format)
{
    static const int kSizes[kChannelFormatCount] = {4, 2, 1, 1};
    const int index = static_cast<int>(format);
    // The underlying type is unsigned, so only the upper bound needs a test. A size of 0 makes a
    // channel of unknown format take no room in a stride.
    return index < kChannelFormatCount ? kSizes[index] : 0;
}

VertexData::~VertexData()
{
    FreeData();
}

// A wrapped array is forgotten, not freed. Ownership then returns to true, ready for a block
// allocated by this class. Channels, streams and m_DataSize keep their values, which
// AllocateZeroedBlock relies on.
void VertexData::FreeData()
{
    if (m_OwnsData && m_Data != nullptr)
        MemoryManagerFree(m_Data, kMemVertexData);
    m_Data = nullptr;
    m_OwnsData = true;
}

void VertexData::AllocateZeroedBlock()
{
    FreeData();
    m_Data = AllocateBlock(m_DataSize);
}

void VertexData::ClearAll()
{
    FreeData();
    std::fill(m_Channels, m_Channels + kShaderChannelCount, ChannelInfo());
    for (VertexStream& stream : m_Streams)
        stream = VertexStream();
    m_VertexSize = 0;
    m_CurrentChannels = 0;
    m_VertexCount = 0;
    m_DataSize = 0;
}

// A channel named in both addChannels and removeChannels stays, since the add is applied last.
// Added channels take their format from the list even if they were already present; the others
// keep the format in m_Channels. The stream masks must not overlap, because a channel has room for
// just one stream and offset.
void VertexData::BuildLayout(uint32_t vertexCount, uint32_t addChannels, uint32_t removeChannels,
                             const StreamChannelMasks& streams, const ChannelFormatList& formats)
{
    const uint32_t channels = ((m_CurrentChannels & ~removeChannels) | addChannels) & kShaderChannelsAll;
    // Collected again from the streams, so a channel that no stream mask takes is dropped from the
    // layout.
    m_CurrentChannels = 0;
    m_VertexCount = vertexCount;
    m_VertexSize = 0;
    uint64_t runningOffset = 0;
    for (int s = 0; s < kMaxVertexStreams; ++s)
    {
        VertexStream& stream = m_Streams[s];
        stream = VertexStream();
        stream.channelMask = channels & streams.masks[s];
        if (stream.channelMask == 0)
            continue;
        m_CurrentChannels |= stream.channelMask;
        uint32_t stride = 0;
        for (int i = 0; i < kShaderChannelCount; ++i)
        {
            if ((stream.channelMask & (1u << i)) == 0)
                continue;
            ChannelInfo& channel = m_Channels[i];
            channel.stream = static_cast<uint8_t>(s);
            // Channels are packed in index order without gaps. Eight channels of at most four
            // 4-byte components take 128 bytes, so offsets and strides fit in a byte as long as
            // dimensions stay within 4.
            channel.offset = static_cast<uint8_t>(stride);
            if ((addChannels & (1u << i)) != 0)
            {
                channel.format = formats.entries[i].format;
                channel.dimension = formats.entries[i].dimension;
            }
            stride += channel.GetElementSize();
        }
        stream.stride = static_cast<uint8_t>(stride);
        // Only the start of a stream is aligned; nothing is added after the last one. With
        // kSkinnedStreamLayout, default formats, all channels and 3 vertices, stream 0 takes 120
        // bytes, stream 1 starts at 128, and the data size is 128 + 3 * 36 = 236.
        const uint32_t offset = AlignStreamOffset(runningOffset);
        stream.offset = offset;
        runningOffset = uint64_t(offset) + uint64_t(stride) * vertexCount;
        m_VertexSize += stride;
    }
    // Absent channels go back to all zero bytes, since layouts are compared as raw memory.
    for (int i = 0; i < kShaderChannelCount; ++i)
        if ((m_CurrentChannels & (1u << i)) == 0)
            m_Channels[i] = ChannelInfo();
    // Callers keep counts at 65535 vertices; a loaded count is checked against
    // the stored size before any block is sized from it.
    m_DataSize = runningOffset > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<uint32_t>(runningOffset);
}

// Added channels and vertices come out as zero, colours included; InitNewVertices is what turns
// new colours white.
void VertexData::Resize(uint32_t vertexCount, uint32_t addChannels, uint32_t removeChannels,
                        const StreamChannelMasks& streams, const ChannelFormatList& formats)
{
    // BuildLayout overwrites these records in place, so the old layout is saved first to let the
    // old block still be read.
    ChannelInfo oldChannels[kShaderChannelCount];
    VertexStream oldStreams[kMaxVertexStreams];
    std::memcpy(oldChannels, m_Channels, sizeof(oldChannels));
    std::copy(m_Streams, m_Streams + kMaxVertexStreams, oldStreams);
    const uint32_t oldMask = m_CurrentChannels;
    const uint32_t oldCount = m_VertexCount;
    const uint32_t oldSize = m_DataSize;
    uint8_t* oldData = m_Data;
    const bool ownedOldData = m_OwnsData;

    BuildLayout(vertexCount, addChannels, removeChannels, streams, formats);

    // The new layout is kept without a block, so a later Resize can still retain its channels.
    if (vertexCount == 0)
    {
        FreeData();
        return;
    }
    const bool sameLayout = std::memcmp(oldChannels, m_Channels, sizeof(oldChannels)) == 0 &&
                            std::equal(oldStreams, oldStreams + kMaxVertexStreams, m_Streams);
    // The block can grow or shrink in place only if every byte keeps its meaning. The comparison
    // includes stream offsets, so with several streams a changed vertex count usually moves the
    // later ones and leads to the conversion below. A wrapped array is never handed to the memory
    // manager.
    if (oldData != nullptr && ownedOldData && sameLayout)
    {
        m_Data = static_cast<uint8_t*>(MemoryManagerReallocate(oldData, size_t(m_DataSize) + kBlockPadding,
                                                               kBlockAlignment, kMemVertexData,
                                                               kAllocateOptionNone, __FILE__, __LINE__));
        // Clearing starts at the old data end, so the old padding is cleared as well. Growing one
        // 76-byte stream from 3 to 5 vertices clears bytes 228 up to 396.
        if (m_DataSize + kBlockPadding > oldSize)
            std::memset(m_Data + oldSize, 0, size_t(m_DataSize) + kBlockPadding - oldSize);
        return;
    }
    m_Data = AllocateBlock(m_DataSize);
    m_OwnsData = true;
    if (oldData != nullptr)
    {
        // Limited to channels present both before and after, and to the vertices both blocks hold.
        ConvertChannels(std::min(oldCount, vertexCount), oldMask & m_CurrentChannels, oldStreams, oldChannels,
                        oldData, m_Streams, m_Channels, m_Data);
        // Freed only now, because the conversion reads from it. An array that belongs to a caller
        // stays with the caller.
        if (ownedOldData)
            MemoryManagerFree(oldData, kMemVertexData);
    }
}

void VertexData::InitNewVertices(uint32_t firstVertex, uint32_t count, uint32_t channelMask)
{
    if (m_Data == nullptr || firstVertex >= m_VertexCount)
        return;
    // Cannot underflow, as firstVertex was found to be below m_VertexCount; a range that runs past
    // the end is cut short.
    count = std::min(count, m_VertexCount - firstVertex);
    for (int i = 0; i < kShaderChannelCount; ++i)
    {
        if ((channelMask & m_CurrentChannels & (1u << i)) == 0)
            continue;
        const ChannelInfo& channel = m_Channels[i];
        const VertexStream& stream = m_Streams[channel.stream];
        const uint8_t fill = i == kShaderChannelColor ? 0xFF : 0x00;
        uint8_t* element = m_Data + stream.offset + channel.offset + size_t(firstVertex) * stream.stride;
        for (uint32_t v = 0; v < count; ++v, element += stream.stride)
            std::memset(element, fill, channel.GetElementSize());
    }
}

// Each component is reversed on its own, so component order is unchanged. A second call would undo
// the first, so it has to run exactly once per foreign-order read.
void VertexData::SwapByteOrder()
{
    if (m_Data == nullptr)
        return;
    for (const VertexStream& stream : m_Streams)
    {
        if (stream.stride == 0)
            continue;
        for (uint32_t v = 0; v < m_VertexCount; ++v)
        {
            uint8_t* vertex = m_Data + stream.offset + size_t(v) * stream.stride;
            for (int i = 0; i < kShaderChannelCount; ++i)
            {
                if ((stream.channelMask & (1u << i)) == 0)
                    continue;
                const ChannelInfo& channel = m_Channels[i];
                const int size = GetChannelFormatSize(channel.format);
                // Single-byte components read the same in either byte order.
                if (size < 2)
                    continue;
                uint8_t* component = vertex + channel.offset;
                for (int c = 0; c < channel.dimension; ++c, component += size)
                    std::reverse(component, component + size);
            }
        }
    }
}

void VertexData::Swap(VertexData& other)
{
    std::swap(m_Channels, other.m_Channels);
    std::swap(m_Streams, other.m_Streams);
    std::swap(m_VertexSize, other.m_VertexSize);
    std::swap(m_Data, other.m_Data);
    std::swap(m_CurrentChannels, other.m_CurrentChannels);
    std::swap(m_VertexCount, other.m_VertexCount);
    std::swap(m_DataSize, other.m_DataSize);
    // The flag must move with m_Data, or one record would free a caller's array and the other
    // would leak its block.
    std::swap(m_OwnsData, other.m_OwnsData);
}

// The source must be a different record, because this one is emptied before the source is read.
// The copy owns its block even when the source wraps an array.
void VertexData::CopyFrom(const VertexData& source)
{
    ClearAll();
    BuildLayout(source.m_VertexCount, source.m_CurrentChannels, 0, source.GetStreamChannelMasks(),
                source.GetChannelFormats());
    if (source.m_Data == nullptr)
        return;
    AllocateZeroedBlock();
    // The sizes can differ because a loaded record keeps its stored size, which may exceed what
    // the layout needs. The channels are then copied one by one into the tighter block.
    if (m_DataSize == source.m_DataSize)
        std::memcpy(m_Data, source.m_Data, m_DataSize);
    else
        ConvertChannels(m_VertexCount, m_CurrentChannels, source.m_Streams, source.m_Channels, source.m_Data,
                        m_Streams, m_Channels, m_Data);
}

ChannelFormatList VertexData::GetChannelFormats() const
{
    ChannelFormatList list;
    for (int i = 0; i < kShaderChannelCount; ++i)
        list.entries[i] = {m_Channels[i].format, m_Channels[i].dimension};
    return list;
}

StreamChannelMasks VertexData::GetStreamChannelMasks() const
{
    StreamChannelMasks masks;
    for (int s = 0; s < kMaxVertexStreams; ++s)
        masks.masks[s] = m_Streams[s].channelMask;
    return masks;
}

// The array must outlive its use here, and methods that edit vertices write straight into it.
// Three Float32 components give a stride of 12, so 100 vertices describe 1200 bytes.
void VertexData::WrapExternalArray(void* array, uint32_t vertexCount, int channel, ChannelFormat format,
                                   int dimension)
{
    ClearAll();
    ChannelInfo& info = m_Channels[channel];
    info = ChannelInfo{0, 0, static_cast<uint8_t>(format), static_cast<uint8_t>(dimension)};
    m_Streams[0].channelMask = 1u << channel;
    m_Streams[0].stride = static_cast<uint8_t>(info.GetElementSize());
    m_CurrentChannels = 1u << channel;
    m_VertexCount = vertexCount;
    m_VertexSize = info.GetElementSize();
    m_DataSize = vertexCount * info.GetElementSize();
    m_Data = static_cast<uint8_t*>(array);
    m_OwnsData = false;
}

StrideIterator VertexData::MakeStrideIterator(int channel, uint32_t firstVertex) const
{
    // The range test comes first because HasChannel shifts by the channel number, and a negative
    // shift is undefined.
    if (channel < 0 || channel >= kShaderChannelCount || !HasChannel(channel) || m_Data == nullptr)
        return {nullptr, 1};
    const ChannelInfo& info = m_Channels[channel];
    const VertexStream& stream = m_Streams[info.stream];
    return {m_Data + stream.offset + info.offset + size_t(firstVertex) * stream.stride, stream.stride};
}

// The two blocks must not overlap, since elements are moved with memcpy. Channels missing on
// either side are skipped, leaving their destination bytes alone.
void ConvertChannels(uint32_t vertexCount, uint32_t channelMask, const VertexStream* sourceStreams,
                     const ChannelInfo* sourceChannels, const uint8_t* sourceData,
                     const VertexStream* destinationStreams, const ChannelInfo* destinationChannels,
                     uint8_t* destinationData)
{
    for (int i = 0; i < kShaderChannelCount; ++i)
    {
        if ((channelMask & (1u << i)) == 0)
            continue;
        const ChannelInfo& source = sourceChannels[i];
        const ChannelInfo& destination = destinationChannels[i];
        if (!source.IsValid() || !destination.IsValid())
            continue;
        const VertexStream& sourceStream = sourceStreams[source.stream];
        const VertexStream& destinationStream = destinationStreams[destination.stream];
        ConvertOneChannel(vertexCount, source, sourceData + sourceStream.offset + source.offset,
                          sourceStream.stride, destination,
                          destinationData + destinationStream.offset + destination.offset,
                          destinationStream.stride);
    }
}

// Adds no channels and resizes nothing: a channel is copied only if the mask and both records have
// it.
void CopyChannels(uint32_t vertexCount, uint32_t channelMask, const VertexData& source,
                  VertexData& destination)
{
    if (source.GetDataPtr() == nullptr || destination.GetDataPtr() == nullptr)
        return;
    vertexCount = std::min({vertexCount, source.GetVertexCount(), destination.GetVertexCount()});
    ConvertChannels(vertexCount, channelMask & source.GetChannelMask() & destination.GetChannelMask(),
                    source.GetStreams(), source.GetChannels(), source.GetDataPtr(), destination.GetStreams(),
                    destination.GetChannels(), destination.GetDataPtr());
}

// With the default formats, position, normal and colour get offsets 0, 12 and 24 and a stride of
// 28. Offsets of unmasked channels are not written.
uint32_t ComputeVertexStride(uint32_t channelMask, const ChannelFormatList& formats, uint8_t* offsets)
{
    uint32_t stride = 0;
    for (int i = 0; i < kShaderChannelCount; ++i)
    {
        if ((channelMask & (1u << i)) == 0)
            continue;
        if (offsets != nullptr)
            offsets[i] = static_cast<uint8_t>(stride);
        stride += uint32_t(GetChannelFormatSize(formats.entries[i].format)) * formats.entries[i].dimension;
    }
    return stride;
}

uint32_t BuildMergedSingleStreamChannelInfo(uint32_t maskA, const ChannelFormatList& formatsA, uint32_t maskB,
                                            const ChannelFormatList& formatsB, ChannelInfo* out)
{
    uint32_t stride = 0;
    const uint32_t mask = maskA | maskB;
    for (int i = 0; i < kShaderChannelCount; ++i)
    {
        if ((mask & (1u << i)) == 0)
            continue;
        // Where both masks hold a channel, the format from A wins and the channel is placed once.
        const ChannelFormatList::Entry& entry =
            (maskA & (1u << i)) != 0 ? formatsA.entries[i] : formatsB.entries[i];
        out[i] = ChannelInfo{0, static_cast<uint8_t>(stride), entry.format, entry.dimension};
        stride += uint32_t(GetChannelFormatSize(entry.format)) * entry.dimension;
    }
    return stride;
}

uint32_t BuildSingleStreamChannelInfo(uint32_t channelMask, const ChannelFormatList& formats,
                                      ChannelInfo* out)
{
    // With an empty second mask each entry comes from the first list, so passing formats twice has
    // no effect.
    return BuildMergedSingleStreamChannelInfo(channelMask, formats, 0, formats, out);
}
