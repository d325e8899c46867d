#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "Runtime/Serialize/Transfer/StreamReaderBase.h"

template <size_t kSize> struct ByteSwapper;
template <> struct ByteSwapper<1>
{
    static uint8_t Swap(uint8_t value) { return value; }
};
template <> struct ByteSwapper<2>
{
    static uint16_t Swap(uint16_t value) { return __builtin_bswap16(value); }
};
template <> struct ByteSwapper<4>
{
    static uint32_t Swap(uint32_t value) { return __builtin_bswap32(value); }
};
template <> struct ByteSwapper<8>
{
    static uint64_t Swap(uint64_t value) { return __builtin_bswap64(value); }
};

// Reverses the bytes of a plain value of 1, 2, 4 or 8 bytes.
template <class T> void SwapEndianBytes(T& value)
{
    using Word = decltype(ByteSwapper<sizeof(T)>::Swap(0));
    Word word;
    std::memcpy(&word, &value, sizeof(T));
    word = ByteSwapper<sizeof(T)>::Swap(word);
    std::memcpy(&value, &word, sizeof(T));
}

// Reads a stream stored in the other byte order: every multi-byte value is
// read at the cursor and its bytes reversed; strings and byte arrays are read
// byte by byte and kept in stream order.
class SwappedStreamRead : public StreamReaderBase<SwappedStreamRead>
{
public:
    explicit SwappedStreamRead(uint32_t flags = kTransferOtherByteOrder, MemoryLabel label = kMemDynamicArray)
        : StreamReaderBase(flags, label)
    {
    }

    template <class T> void TransferBasicData(T& data)
    {
        if constexpr (std::is_same_v<T, bool>)
        {
            uint8_t value = 0;
            m_Cache.ReadValue(value);
            data = value != 0;
        }
        else
        {
            m_Cache.ReadValue(data);
            SwapEndianBytes(data);
        }
    }

    void TransferSInt32(int32_t& data) { TransferBasicData(data); }
    void TransferUInt32(uint32_t& data) { TransferBasicData(data); }
    void TransferSInt64(int64_t& data) { TransferBasicData(data); }
    void TransferUInt64(uint64_t& data) { TransferBasicData(data); }
    void ReadUInt16Swapped(uint16_t& data) { TransferBasicData(data); }

    void ReadBytes(char* destination, size_t size)
    {
        CacheCursorReadRun run(m_Cache);
        for (size_t i = 0; i < size; ++i)
        {
            uint8_t byte;
            run.ReadByte(byte);
            destination[i] = static_cast<char>(byte);
        }
    }
    // Element by element as TransferBasicData reads them, with the read
    // position in a register across the loop.
    template <class T> void ReadBasicDataArray(T* data, size_t count)
    {
        CacheCursorReadRun run(m_Cache);
        for (size_t i = 0; i < count; ++i)
        {
            if constexpr (std::is_same_v<T, bool>)
            {
                uint8_t value = 0;
                run.ReadValue(value);
                data[i] = value != 0;
            }
            else
            {
                T value;
                run.ReadValue(value);
                SwapEndianBytes(value);
                data[i] = value;
            }
        }
    }

    void TransferPPtrInstanceID(int32_t& instanceID);
};
