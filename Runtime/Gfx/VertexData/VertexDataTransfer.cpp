// The serialized form of VertexData: the channel mask, the vertex count, the
// channel records (8; older files hold 0 or 6) and the data block as typeless
// bytes. The layout is rebuilt from the records on reading; stored offsets
// are not trusted.
#include "Runtime/Gfx/VertexData/VertexData.h"

#include <algorithm>
#include <type_traits>

#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Strings/StringFormat.h"
#include "Runtime/Serialize/SerializeTraits.h"
#include "Runtime/Serialize/TransferInstantiation.h"

namespace
{
constexpr int kOldChannelCount = 6;
constexpr int kOldTangentRecord = 5;

// The stream number indexes m_Streams and the stream masks, so it has to be checked before either
// is touched. The limit of 4 components also keeps strides within a byte.
bool IsRecordValid(const ChannelInfo& record)
{
    return record.stream < kMaxVertexStreams && record.format < kChannelFormatCount && record.dimension <= 4;
}
} // namespace

// Expects m_CurrentChannels and m_VertexCount to have been read already. Records are first brought
// to the eight-channel numbering, then the layout is rebuilt from them, and last the stored size
// is checked against that layout before a block is allocated.
template <class TransferFunction> void VertexData::ReadChannels(TransferFunction& transfer)
{
    dynamic_array<ChannelInfo> records(kMemTempAlloc);
    transfer.Transfer(records, "m_Channels");

    ChannelInfo channels[kShaderChannelCount] = {};
    switch (records.size())
    {
    case 0:
        // The older six-channel numbering had the tangent in bit 5.
        m_CurrentChannels = (m_CurrentChannels & 0x1F) |
                            ((m_CurrentChannels & 0x20) != 0 ? uint32_t(kShaderChannelMaskTangent) : 0u);
        break;
    case kOldChannelCount:
        for (int i = 0; i < kOldTangentRecord; ++i)
            channels[i] = records[i];
        // The first five records keep their index; the sixth moves from 5 to 7, as 5 now means a
        // uv set.
        channels[kShaderChannelTangent] = records[kOldTangentRecord];
        if (channels[kShaderChannelColor].IsValid() &&
            channels[kShaderChannelColor].GetFormat() == ChannelFormat::UNorm8)
            channels[kShaderChannelColor].dimension = 4;
        break;
    case kShaderChannelCount:
        for (int i = 0; i < kShaderChannelCount; ++i)
            channels[i] = records[i];
        break;
    default:
        ErrorString("Unknown shader channel count");
        // The empty mask makes the rebuilt layout empty, while the size and data that follow are
        // still transferred.
        m_CurrentChannels = 0;
        break;
    }

    bool valid = true;
    uint32_t present = 0;
    StreamChannelMasks streams = {};
    ChannelFormatList formats = {};
    for (int i = 0; i < kShaderChannelCount; ++i)
    {
        const ChannelInfo& record = channels[i];
        if (!record.IsValid())
            continue;
        if (!IsRecordValid(record))
        {
            valid = false;
            continue;
        }
        // When records are present, the channel set comes from them and not from the stored mask.
        present |= 1u << i;
        streams.masks[record.stream] |= 1u << i;
        formats.entries[i] = {record.format, record.dimension};
    }

    // Saved because BuildLayout replaces m_DataSize with the size of the new layout.
    const uint8_t* oldData = m_Data;
    const uint32_t oldDataSize = m_DataSize;
    std::fill(m_Channels, m_Channels + kShaderChannelCount, ChannelInfo());
    if (present != 0)
        BuildLayout(m_VertexCount, present, ~present, streams, formats);
    else
        BuildLayout(m_VertexCount, m_CurrentChannels, ~m_CurrentChannels, kSingleStreamLayout,
                    kDefaultChannelFormats);
    const uint32_t layoutSize = m_DataSize;
    // Stored offsets are not used, but one past its stream's vertex marks a
    // record that does not describe this block.
    for (int i = 0; i < kShaderChannelCount && valid; ++i)
        if ((present & (1u << i)) != 0 &&
            channels[i].offset + channels[i].GetElementSize() > m_Streams[channels[i].stream].stride)
            valid = false;

    int32_t storedSize = 0;
    transfer.TransferTypeless(&storedSize, "m_DataSize", 0);
    if (!valid)
    {
        ErrorString("Vertex data holds a channel record with an invalid stream, offset, format or dimension");
        // The data transfer still follows the size on a refusal, matching the order used for
        // writing. ClearAll then leaves no channels, vertices or block.
        transfer.TransferTypelessData(storedSize, nullptr);
        ClearAll();
        return;
    }
    // A converting read of data without the field leaves the block as it is,
    // as long as it still holds the rebuilt layout.
    if constexpr (std::is_same_v<TransferFunction, ConvertingRead>)
    {
        if (storedSize == 0 && oldData != nullptr && oldDataSize >= layoutSize)
        {
            // Puts back the size of the block that is being kept.
            m_DataSize = oldDataSize;
            return;
        }
    }
    // A larger stored size is accepted, a smaller one would let vertex access run past the block.
    // The second test refuses a saturated layout size, which a stored size of -1 would otherwise
    // match after the cast.
    if (static_cast<uint32_t>(storedSize) < layoutSize || (layoutSize == 0xFFFFFFFFu && m_VertexCount != 0))
    {
        ErrorString(
            FormatString("Vertex data of %d bytes is smaller than its layout of %u vertices needs (%u bytes)",
                         storedSize, m_VertexCount, layoutSize)
                .c_str());
        transfer.TransferTypelessData(storedSize, nullptr);
        ClearAll();
        return;
    }
    FreeData();
    // Must be set before AllocateZeroedBlock, which sizes the block from it.
    m_DataSize = static_cast<uint32_t>(storedSize);
    if (m_DataSize != 0)
        AllocateZeroedBlock();
    transfer.TransferTypelessData(storedSize, m_Data);
}

template <class TransferFunction> void VertexData::Transfer(TransferFunction& transfer)
{
    if constexpr (std::is_same_v<TransferFunction, PPtrRemap>)
        return;
    // The mask and count come first because ReadChannels builds the layout from them.
    transfer.Transfer(m_CurrentChannels, "m_CurrentChannels");
    transfer.Transfer(m_VertexCount, "m_VertexCount");
    if constexpr (TransferFunction::kIsReading)
    {
        ReadChannels(transfer);
    }
    else
    {
        dynamic_array<ChannelInfo> records(kMemTempAlloc);
        // All eight records are written, absent ones as zeros, so reading takes the
        // kShaderChannelCount case.
        records.assign(m_Channels, m_Channels + kShaderChannelCount);
        transfer.Transfer(records, "m_Channels");
        // A layout without a block is written with size 0, whatever m_DataSize says.
        int32_t size = m_Data != nullptr ? static_cast<int32_t>(m_DataSize) : 0;
        transfer.TransferTypeless(&size, "m_DataSize", 0);
        transfer.TransferTypelessData(size, m_Data);
    }
}

ORVEX_INSTANTIATE_TRANSFER(VertexData);
