#pragma once

// The networking kit's bit stream, as the legacy network layer uses it: bits
// follow one another without byte alignment, each byte filled from its most
// significant bit. Reads that need more bits than remain fail and leave their
// destination unchanged.
//
// Strings go through the kit's string coding: a 16-bit length (at most
// kMaxStringLength), then the bytes; both ends of a connection use this one.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace netkit
{
// A peer's identifier: a 64-bit value and the index of its system (65535 unassigned).
struct PeerGUID
{
    uint64_t value = 0;
    uint16_t systemIndex = 65535;
};

class BitStream
{
public:
    static constexpr size_t kMaxStringLength = 4096;

    void Write0() { WriteBit(false); }
    void Write1() { WriteBit(true); }
    bool ReadBit(bool& bit)
    {
        if (m_ReadPosition >= m_BitCount)
            return false;
        bit = (m_Data[m_ReadPosition >> 3] >> (7 - (m_ReadPosition & 7))) & 1;
        ++m_ReadPosition;
        return true;
    }

    // Writes the first bitCount bits of data; with rightAligned the bits of
    // the last, partial byte are its low bits.
    void WriteBits(const uint8_t* data, size_t bitCount, bool rightAligned = true)
    {
        for (size_t i = 0; i < bitCount; ++i)
            WriteBit(SourceBit(data, i, bitCount, rightAligned));
    }
    // Reads bitCount bits into data (zeroed first), the last partial byte right-aligned.
    bool ReadBits(uint8_t* data, size_t bitCount)
    {
        if (m_BitCount - m_ReadPosition < bitCount)
            return false;
        const size_t bytes = (bitCount + 7) / 8;
        for (size_t i = 0; i < bytes; ++i)
            data[i] = 0;
        for (size_t i = 0; i < bitCount; ++i)
        {
            bool bit = false;
            ReadBit(bit);
            const size_t byte = i / 8;
            const size_t bitsInByte = (byte == bytes - 1 && bitCount % 8 != 0) ? bitCount % 8 : 8;
            if (bit)
                data[byte] |= static_cast<uint8_t>(1u << (bitsInByte - 1 - i % 8));
        }
        return true;
    }

    void WriteString(const std::string& text)
    {
        const size_t length = text.size() < kMaxStringLength ? text.size() : kMaxStringLength;
        const uint8_t header[2] = {static_cast<uint8_t>(length >> 8), static_cast<uint8_t>(length)};
        WriteBits(header, 16);
        WriteBits(reinterpret_cast<const uint8_t*>(text.data()), length * 8);
    }
    bool ReadString(std::string& text)
    {
        const size_t start = m_ReadPosition;
        uint8_t header[2];
        if (!ReadBits(header, 16))
            return false;
        const size_t length = (static_cast<size_t>(header[0]) << 8) | header[1];
        std::string bytes(length, '\0');
        if (length > kMaxStringLength || !ReadBits(reinterpret_cast<uint8_t*>(bytes.data()), length * 8))
        {
            m_ReadPosition = start;
            return false;
        }
        text = std::move(bytes);
        return true;
    }

    size_t GetNumberOfBitsUsed() const { return m_BitCount; }
    size_t GetReadOffset() const { return m_ReadPosition; }
    const std::vector<uint8_t>& GetData() const { return m_Data; }

private:
    static bool SourceBit(const uint8_t* data, size_t i, size_t bitCount, bool rightAligned)
    {
        const size_t byte = i / 8;
        const size_t lastByte = (bitCount - 1) / 8;
        if (rightAligned && byte == lastByte && bitCount % 8 != 0)
            return (data[byte] >> (bitCount % 8 - 1 - i % 8)) & 1;
        return (data[byte] >> (7 - i % 8)) & 1;
    }
    void WriteBit(bool bit)
    {
        if ((m_BitCount & 7) == 0)
            m_Data.push_back(0);
        if (bit)
            m_Data.back() |= static_cast<uint8_t>(0x80u >> (m_BitCount & 7));
        ++m_BitCount;
    }

    std::vector<uint8_t> m_Data;
    size_t m_BitCount = 0;
    size_t m_ReadPosition = 0;
};
} // namespace netkit
