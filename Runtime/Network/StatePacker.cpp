#include "Runtime/Network/StatePacker.h"

#include "Platform/NetKit/BitStream.h"

#include <bit>
#include <cstring>

void StatePacker::SerializeBytes(uint8_t* bigEndian, size_t count)
{
    if (m_IsReading)
    {
        uint8_t read[8];
        if (m_Stream->ReadBits(read, count * 8))
            std::memcpy(bigEndian, read, count);
        else
            m_ReadOk = false;
        return;
    }
    m_Stream->WriteBits(bigEndian, count * 8);
    m_IsDifferent = true;
}

void StatePacker::Serialize(bool& value)
{
    if (m_IsReading)
    {
        bool bit = false;
        if (m_Stream->ReadBit(bit))
            value = bit;
        else
            m_ReadOk = false;
        return;
    }
    if (value)
        m_Stream->Write1();
    else
        m_Stream->Write0();
    m_IsDifferent = true;
}

void StatePacker::Serialize(char& value)
{
    uint8_t byte = static_cast<uint8_t>(value);
    SerializeBytes(&byte, 1);
    value = static_cast<char>(byte);
}

void StatePacker::Serialize(int16_t& value)
{
    const uint16_t bits = static_cast<uint16_t>(value);
    uint8_t bytes[2] = {static_cast<uint8_t>(bits >> 8), static_cast<uint8_t>(bits)};
    SerializeBytes(bytes, 2);
    value = static_cast<int16_t>((bytes[0] << 8) | bytes[1]);
}

void StatePacker::Serialize(int32_t& value)
{
    const uint32_t bits = static_cast<uint32_t>(value);
    uint8_t bytes[4] = {static_cast<uint8_t>(bits >> 24), static_cast<uint8_t>(bits >> 16),
                        static_cast<uint8_t>(bits >> 8), static_cast<uint8_t>(bits)};
    SerializeBytes(bytes, 4);
    value = static_cast<int32_t>((static_cast<uint32_t>(bytes[0]) << 24) | (static_cast<uint32_t>(bytes[1]) << 16) |
                                 (static_cast<uint32_t>(bytes[2]) << 8) | bytes[3]);
}

void StatePacker::Serialize(float& value, float)
{
    int32_t bits = std::bit_cast<int32_t>(value);
    Serialize(bits);
    value = std::bit_cast<float>(bits);
}

void StatePacker::Serialize(NetworkViewID& value)
{
    if (!m_IsReading)
    {
        // A refused ID goes out as the unassigned one, so that the
        // fields after it stay where the reader expects them.
        if (!WriteViewID(value, *m_Stream))
            WriteViewID(NetworkViewID(), *m_Stream);
        m_IsDifferent = true;
        return;
    }
    NetworkViewID read;
    if (ReadViewID(read, *m_Stream))
        value = read;
    else
        m_ReadOk = false;
}

void StatePacker::Serialize(std::string& value)
{
    if (!m_IsReading)
    {
        m_Stream->WriteString(value);
        m_IsDifferent = true;
        return;
    }
    if (!m_Stream->ReadString(value))
        value.clear();
}
