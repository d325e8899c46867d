/*
 * Turns view IDs into log text and into a compact bit form of 16 or 32 bits. The writer takes the
 * short layout when the fields fit and the long one otherwise. The reader learns the layout from
 * the leading bits alone, so writer and reader must agree on the flag bits, the field widths and
 * the field order. A length is checked before fields are read, and a range before anything is
 * written.
 */
#include "Runtime/Network/NetworkViewID.h"

#include "Platform/NetKit/BitStream.h"

#include <cstdio>

#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Strings/StringFormat.h"

std::string NetworkViewID::ToString() const
{
    // The longest text, two ten-digit numbers with their labels, takes 44 characters, so nothing
    // is cut.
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
    // Shifts fix the byte order whatever the machine's own is: 1000 (0x3E8) in 10 bits goes out as
    // the byte 0xE8, then the two bits 11.
    const uint8_t bytes[4] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
                              static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)};
    stream.WriteBits(bytes, bitCount, true);
}

bool ReadField(uint32_t& value, size_t bitCount, netkit::BitStream& stream)
{
    // A 10-bit field fills only the first two bytes; the zeros keep the other two from adding to
    // the value.
    uint8_t bytes[4] = {0, 0, 0, 0};
    if (!stream.ReadBits(bytes, bitCount))
        return false;
    value = bytes[0] | (static_cast<uint32_t>(bytes[1]) << 8) | (static_cast<uint32_t>(bytes[2]) << 16) |
            (static_cast<uint32_t>(bytes[3]) << 24);
    return true;
}
} // namespace

bool HasCompressedForm(const NetworkViewID& viewID)
{
    // Any non-zero type counts as a scene ID. The level prefix is not tested for an allocated ID,
    // because that form does not carry it.
    if (viewID.m_Type != 0)
        return viewID.m_ID < kMaxCompressedSceneID && viewID.m_LevelPrefix < kMaxCompressedLevelPrefix;
    return viewID.m_ID < kMaxCompressedAllocatedID;
}

bool WriteViewID(const NetworkViewID& viewID, netkit::BitStream& stream)
{
    if (!HasCompressedForm(viewID))
    {
        const EngineString message = FormatString(
            "View ID %s cannot be sent: scene IDs stop at %u, level prefixes at %u and allocated IDs at %u",
            viewID.ToString().c_str(), kMaxCompressedSceneID - 1, kMaxCompressedLevelPrefix - 1,
            kMaxCompressedAllocatedID - 1);
        ReportLogMessage(message.c_str(), 0, "", 0, kLogModeError, 0);
        return false;
    }
    if (viewID.m_Type != 0)
    {
        // Both fields must fit: ID 1000 with prefix 3 takes 2 + 4 + 10 = 16 bits, while the same
        // ID with prefix 16 takes the 32-bit layout.
        if (viewID.m_ID < 1024 && viewID.m_LevelPrefix < 16)
        {
            stream.Write0();
            stream.Write0();
            WriteField(viewID.m_LevelPrefix, 4, stream);
            WriteField(viewID.m_ID, 10, stream);
        }
        else
        {
            // The long layouts have three flag bits: long, not the widest, then the kind (0 scene,
            // 1 allocated). The short ones leave out the middle bit.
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
    return true;
}

bool ReadViewID(NetworkViewID& viewID, netkit::BitStream& stream)
{
    viewID = NetworkViewID();
    // The shortest layout is 16 bits, so after this test the flag reads and a short layout's
    // fields cannot run out.
    if (stream.GetNumberOfUnreadBits() < 16)
        return false;
    bool longForm = false;
    stream.ReadBit(longForm);
    size_t fieldBits = 14;
    bool widest = false;
    if (longForm)
    {
        stream.ReadBit(widest);
        fieldBits = 29;
        // Two flag bits are gone by now: a long layout still needs its kind bit and 29 bits of
        // fields, the widest 62 bits to make 64.
        if (stream.GetNumberOfUnreadBits() < (widest ? 62u : 30u))
            return false;
    }
    bool allocated = false;
    stream.ReadBit(allocated);
    viewID.m_Type = allocated ? 0 : 1;
    // The widest form carries nothing beyond its kind; no writer makes it.
    if (widest)
        return true;
    if (allocated)
        return ReadField(viewID.m_ID, fieldBits, stream);
    if (longForm)
        return ReadField(viewID.m_LevelPrefix, 15, stream) && ReadField(viewID.m_ID, 14, stream);
    return ReadField(viewID.m_LevelPrefix, 4, stream) && ReadField(viewID.m_ID, 10, stream);
}
