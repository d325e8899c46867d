#include "Runtime/Network/NetworkViewID.h"

#include "Platform/NetKit/BitStream.h"

#include <cstdio>

std::string NetworkViewID::ToString() const
{
    char buffer[128];
    if (m_Type == 1)
        std::snprintf(buffer, sizeof(buffer), "SceneID: %u Level Prefix: %u", m_ID, m_LevelPrefix);
    else
        std::snprintf(buffer, sizeof(buffer), "AllocatedID: %u", m_ID);
    return buffer;
}

namespace
{
// The low bitCount bits of value, byte by byte from the least significant:
// whole bytes most significant bit first, then the remaining bits.
void WriteField(uint32_t value, size_t bitCount, netkit::BitStream& stream)
{
    const uint8_t bytes[4] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
                              static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)};
    stream.WriteBits(bytes, bitCount, true);
}

bool ReadField(uint32_t& value, size_t bitCount, netkit::BitStream& stream)
{
    uint8_t bytes[4] = {0, 0, 0, 0};
    if (!stream.ReadBits(bytes, bitCount))
        return false;
    value = bytes[0] | (static_cast<uint32_t>(bytes[1]) << 8) | (static_cast<uint32_t>(bytes[2]) << 16) |
            (static_cast<uint32_t>(bytes[3]) << 24);
    return true;
}
} // namespace

void WriteViewID(const NetworkViewID& viewID, netkit::BitStream& stream)
{
    if (viewID.m_Type != 0)
    {
        if (viewID.m_ID < 1024 && viewID.m_LevelPrefix < 16)
        {
            stream.Write0();
            stream.Write0();
            WriteField(viewID.m_LevelPrefix, 4, stream);
            WriteField(viewID.m_ID, 10, stream);
        }
        else
        {
            stream.Write1();
            stream.Write0();
            stream.Write0();
            WriteField(viewID.m_LevelPrefix, 15, stream);
            WriteField(viewID.m_ID, 14, stream);
        }
    }
    else if (viewID.m_ID < 16384)
    {
        stream.Write0();
        stream.Write1();
        WriteField(viewID.m_ID, 14, stream);
    }
    else
    {
        stream.Write1();
        stream.Write0();
        stream.Write1();
        WriteField(viewID.m_ID, 29, stream);
    }
}

bool ReadViewID(NetworkViewID& viewID, netkit::BitStream& stream)
{
    viewID = NetworkViewID();
    bool longForm = false;
    if (!stream.ReadBit(longForm))
        return false;
    if (longForm)
    {
        bool zero = false;
        bool allocated = false;
        if (!stream.ReadBit(zero) || !stream.ReadBit(allocated))
            return false;
        if (allocated)
            return ReadField(viewID.m_ID, 29, stream);
        viewID.m_Type = 1;
        return ReadField(viewID.m_LevelPrefix, 15, stream) && ReadField(viewID.m_ID, 14, stream);
    }
    bool allocated = false;
    if (!stream.ReadBit(allocated))
        return false;
    if (allocated)
        return ReadField(viewID.m_ID, 14, stream);
    viewID.m_Type = 1;
    return ReadField(viewID.m_LevelPrefix, 4, stream) && ReadField(viewID.m_ID, 10, stream);
}
