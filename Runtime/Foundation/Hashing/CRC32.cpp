#include "Runtime/Foundation/Hashing/CRC32.h"

#include <array>
#include <cstring>

namespace
{
// Eight tables let the loop take eight bytes per step ("slicing by 8"); table 0
// is the classic byte-at-a-time table and every result equals its.
using CRC32Tables = std::array<std::array<uint32_t, 256>, 8>;

constexpr CRC32Tables MakeCRC32Tables()
{
    CRC32Tables tables{};
    for (uint32_t i = 0; i < 256; ++i)
    {
        uint32_t value = i;
        for (int bit = 0; bit < 8; ++bit)
            value = (value & 1u) ? (value >> 1) ^ 0xEDB88320u : value >> 1;
        tables[0][i] = value;
    }
    for (uint32_t i = 0; i < 256; ++i)
        for (int t = 1; t < 8; ++t)
            tables[t][i] = (tables[t - 1][i] >> 8) ^ tables[0][tables[t - 1][i] & 0xFFu];
    return tables;
}

constexpr CRC32Tables kCRC32Tables = MakeCRC32Tables();
} // namespace

uint32_t CRC32Update(uint32_t crc, const void* bytes, size_t length)
{
    const uint8_t* data = static_cast<const uint8_t*>(bytes);
    static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the eight-byte step reads little-endian words");
    while (length >= 8)
    {
        uint32_t low, high;
        memcpy(&low, data, 4);
        memcpy(&high, data + 4, 4);
        low ^= crc;
        crc = kCRC32Tables[7][low & 0xFFu] ^ kCRC32Tables[6][(low >> 8) & 0xFFu] ^
              kCRC32Tables[5][(low >> 16) & 0xFFu] ^ kCRC32Tables[4][low >> 24] ^
              kCRC32Tables[3][high & 0xFFu] ^ kCRC32Tables[2][(high >> 8) & 0xFFu] ^
              kCRC32Tables[1][(high >> 16) & 0xFFu] ^ kCRC32Tables[0][high >> 24];
        data += 8;
        length -= 8;
    }
    for (size_t i = 0; i < length; ++i)
        crc = kCRC32Tables[0][(crc ^ data[i]) & 0xFFu] ^ (crc >> 8);
    return crc;
}
