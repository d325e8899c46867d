#pragma once

// The networking kit's bit stream, as the legacy network layer uses it: bits
// follow one another without byte alignment, each byte filled from its most
// significant bit. Reads that need more bits than remain fail and leave their
// destination unchanged. Multi-byte numbers go in network byte order.
//
// Strings go through the kit's string coding: a 16-bit length (at most
// kMaxStringLength), then the bytes; both ends of a connection use this one.
//
// Threading: whatever thread owns the stream.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

// The stream grows its byte vector before every write, and a shifted write
// touches only bytes that growth holds. Once the callers' small streams are
// inlined, some optimisers lose track of that and warn about the vector's own
// growth; the bounds warnings are off for this header's code.
#pragma GCC diagnostic push
#if defined(__clang__)
#pragma clang diagnostic ignored "-Wunknown-warning-option"
#endif
#pragma GCC diagnostic ignored "-Wstringop-overflow"
#pragma GCC diagnostic ignored "-Wstringop-overread"
#pragma GCC diagnostic ignored "-Warray-bounds"

namespace netkit
{
// A peer's identifier: a 64-bit value and the index of its system (65535 unassigned).
struct PeerGUID
{
    static constexpr uint64_t kUnassignedValue = ~uint64_t(0);

    uint64_t value = 0;
    uint16_t systemIndex = 65535;

    bool operator==(const PeerGUID& other) const { return value == other.value; }
    bool operator!=(const PeerGUID& other) const { return value != other.value; }
    bool IsUnassigned() const { return value == kUnassignedValue; }
    // The decimal value, or "UNASSIGNED_PEER_GUID" for the unassigned GUID.
    std::string ToString() const;
};

inline const PeerGUID kUnassignedPeerGUID{PeerGUID::kUnassignedValue, 65535};

class BitStream
{
public:
    static constexpr size_t kMaxStringLength = 4096;

    BitStream() = default;
    // A stream that reads a copy of the bytes.
    BitStream(const uint8_t* data, size_t byteCount) { SetData(data, byteCount); }

    // Replaces the contents with a copy of the bytes and rewinds the reader.
    void SetData(const uint8_t* data, size_t byteCount)
    {
        m_Data.assign(data, data + byteCount);
        m_BitCount = byteCount * 8;
        m_ReadPosition = 0;
    }
    // The first bitCount bits of the bytes, left-aligned.
    void SetData(const uint8_t* data, size_t byteCount, size_t bitCount)
    {
        SetData(data, byteCount);
        m_BitCount = bitCount < byteCount * 8 ? bitCount : byteCount * 8;
    }
    void Reset()
    {
        m_Data.clear();
        m_BitCount = 0;
        m_ReadPosition = 0;
    }
    void ResetReadPointer() { m_ReadPosition = 0; }
    void SetReadOffset(size_t bit) { m_ReadPosition = bit < m_BitCount ? bit : m_BitCount; }
    // Skips bits; false (and no move) when fewer remain.
    bool IgnoreBits(size_t count)
    {
        if (GetNumberOfUnreadBits() < count)
            return false;
        m_ReadPosition += count;
        return true;
    }
    bool IgnoreBytes(size_t count) { return IgnoreBits(count * 8); }

    void Write0() { WriteBit(false); }
    void Write1() { WriteBit(true); }
    void Write(bool bit) { WriteBit(bit); }
    bool ReadBit(bool& bit)
    {
        if (m_ReadPosition >= m_BitCount)
            return false;
        bit = (m_Data[m_ReadPosition >> 3] >> (7 - (m_ReadPosition & 7))) & 1;
        ++m_ReadPosition;
        return true;
    }
    bool Read(bool& bit) { return ReadBit(bit); }

    // Integers of 8 to 64 bits, most significant byte first.
    template <class T>
    requires(std::is_integral_v<T> && !std::is_same_v<T, bool>) void Write(T value)
    {
        uint8_t bytes[sizeof(T)];
        auto bits = static_cast<std::make_unsigned_t<T>>(value);
        for (size_t i = 0; i < sizeof(T); ++i)
            bytes[i] = static_cast<uint8_t>(bits >> (8 * (sizeof(T) - 1 - i)));
        WriteBits(bytes, sizeof(T) * 8);
    }
    template <class T>
    requires(std::is_integral_v<T> && !std::is_same_v<T, bool>) bool Read(T& value)
    {
        uint8_t bytes[sizeof(T)];
        if (!ReadBits(bytes, sizeof(T) * 8))
            return false;
        std::make_unsigned_t<T> bits = 0;
        for (size_t i = 0; i < sizeof(T); ++i)
            bits = static_cast<std::make_unsigned_t<T>>((uint64_t(bits) << 8) | bytes[i]);
        value = static_cast<T>(bits);
        return true;
    }

    // Writes the first bitCount bits of data; with rightAligned the bits of
    // the last, partial byte are its low bits.
    void WriteBits(const uint8_t* data, size_t bitCount, bool rightAligned = true)
    {
        if (bitCount == 0)
            return;
        m_Data.resize((m_BitCount + bitCount + 7) / 8, 0);
        const size_t wholeBytes = bitCount / 8;
        const size_t shift = m_BitCount & 7;
        uint8_t* out = m_Data.data() + (m_BitCount >> 3);
        if (shift == 0)
        {
            std::memcpy(out, data, wholeBytes);
            out += wholeBytes;
        }
        else
        {
            for (size_t i = 0; i < wholeBytes; ++i)
            {
                const uint8_t byte = data[i];
                out[0] |= static_cast<uint8_t>(byte >> shift);
                out[1] = static_cast<uint8_t>(byte << (8 - shift));
                ++out;
            }
        }
        m_BitCount += wholeBytes * 8;
        const size_t rest = bitCount % 8;
        if (rest != 0)
        {
            uint8_t last = data[wholeBytes];
            if (rightAligned)
                last = static_cast<uint8_t>(last << (8 - rest));
            last &= static_cast<uint8_t>(0xFF00u >> rest);
            out[0] |= static_cast<uint8_t>(last >> shift);
            if (shift + rest > 8)
                out[1] = static_cast<uint8_t>(last << (8 - shift));
            m_BitCount += rest;
        }
    }
    // Reads bitCount bits into data, the last partial byte right-aligned.
    bool ReadBits(uint8_t* data, size_t bitCount)
    {
        if (m_BitCount - m_ReadPosition < bitCount)
            return false;
        const size_t wholeBytes = bitCount / 8;
        const size_t shift = m_ReadPosition & 7;
        const uint8_t* in = m_Data.data() + (m_ReadPosition >> 3);
        const uint8_t* end = m_Data.data() + m_Data.size();
        if (shift == 0)
        {
            std::memcpy(data, in, wholeBytes);
            in += wholeBytes;
        }
        else
        {
            for (size_t i = 0; i < wholeBytes; ++i)
            {
                data[i] = static_cast<uint8_t>((in[0] << shift) | (in[1] >> (8 - shift)));
                ++in;
            }
        }
        m_ReadPosition += wholeBytes * 8;
        const size_t rest = bitCount % 8;
        if (rest != 0)
        {
            unsigned top = static_cast<uint8_t>(in[0] << shift);
            if (shift + rest > 8 && in + 1 < end)
                top |= in[1] >> (8 - shift);
            data[wholeBytes] = static_cast<uint8_t>((top & 0xFF) >> (8 - rest));
            m_ReadPosition += rest;
        }
        return true;
    }

    // Whole bytes at the current bit position.
    void WriteBytes(const uint8_t* data, size_t byteCount) { WriteBits(data, byteCount * 8); }
    bool ReadBytes(uint8_t* data, size_t byteCount) { return ReadBits(data, byteCount * 8); }
    // Appends the used bits of another stream.
    void Write(const BitStream& other) { WriteBits(other.m_Data.data(), other.m_BitCount, false); }

    void WriteString(const std::string& text)
    {
        const size_t length = text.size() < kMaxStringLength ? text.size() : kMaxStringLength;
        Write(static_cast<uint16_t>(length));
        WriteBits(reinterpret_cast<const uint8_t*>(text.data()), length * 8);
    }
    // False (and the reader where it was) for a short stream or a length over the limit.
    bool ReadString(std::string& text)
    {
        const size_t start = m_ReadPosition;
        uint16_t length = 0;
        if (!Read(length))
            return false;
        if (length > kMaxStringLength || GetNumberOfUnreadBits() < size_t(length) * 8)
        {
            m_ReadPosition = start;
            return false;
        }
        std::string bytes(length, '\0');
        ReadBits(reinterpret_cast<uint8_t*>(bytes.data()), size_t(length) * 8);
        text = std::move(bytes);
        return true;
    }

    size_t GetNumberOfBitsUsed() const { return m_BitCount; }
    size_t GetNumberOfBytesUsed() const { return (m_BitCount + 7) / 8; }
    size_t GetNumberOfUnreadBits() const { return m_BitCount - m_ReadPosition; }
    size_t GetReadOffset() const { return m_ReadPosition; }
    const std::vector<uint8_t>& GetData() const { return m_Data; }

private:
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

#pragma GCC diagnostic pop
